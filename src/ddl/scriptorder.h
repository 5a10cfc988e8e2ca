#pragma once
// The order in which the scripts of many objects are written into one run,
// so that every object is created after what it refers to: tables before
// their indexes, constraints, triggers and rules and before the views over
// them, parents before children, views after the views they read, a table
// after the tables its foreign keys reference, a table after the sequences
// and types its columns use. Read from pg_depend for the whole selection at
// once.

#include <QPair>
#include <QString>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

// One object to write, as the object list names it: its type code (45
// table, 46 index, 47 view, 52 function, 55 type, 57 trigger, 58 sequence,
// 66 constraint, 127 rule), schema and name, the table a constraint,
// trigger or rule belongs to, and a function's oid.
struct OrderObject {
    int code = 0;
    QString schema;
    QString name;
    QString table;
    qint64 oid = -1;
};

// Positions 0..count-1 ordered so that for every edge (before, after)
// `before` comes first; among the positions free to go, the smallest first,
// so objects without dependencies keep their order. A cycle is broken at
// its smallest position.
QVector<int> orderByDependencies(int count, const QVector<QPair<int, int>> &edges);

// The edges (before, after) between `objects` (by position) that the
// server's dependency records give: a dependency of a part of a table (a
// column default, a constraint, a trigger, a rule, a policy, an index)
// counts for the part and for the table.
QVector<QPair<int, int>> dependencyEdges(pg::Connection &conn, const QVector<OrderObject> &objects);

// The positions of `objects` in the order to write them.
QVector<int> scriptOrder(pg::Connection &conn, const QVector<OrderObject> &objects);

} // namespace ddl
