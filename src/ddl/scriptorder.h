#pragma once
// The order in which the scripts of many objects are written into one run,
// so that every object is created after what it refers to: tables before
// their indexes, constraints, triggers and rules and before the views over
// them, parents before children, views after the views they read, a table
// after the tables its foreign keys reference, a table after the sequences
// and types its columns use. Read from pg_depend for the whole selection at
// once.

#include "platform/base/objectkind.h"
#include "sqltext/sqlquote.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

// One object to write, as the object list names it: its type code (45
// table, 46 index, 47 view, 52 function, 55 type, 57 trigger, 58 sequence,
// 66 constraint, 127 rule), schema and name, the table a constraint,
// trigger or rule belongs to, and a function's oid.
struct OrderObject {
    ObjectKind::Code code = ObjectKind::None;
    QString schema;
    QString name;
    QString table;
    quint32 oid = 0;   // 0: none
};

// One edge of the order: `before` is made ahead of `after`. An edge that a
// foreign key of the table `after` makes (it references the table
// `before`) names that key: such an edge may be given up to break a cycle,
// the key then being added after both tables.
struct DependencyEdge {
    int before = -1;
    int after = -1;
    QString foreignKey;
    // `after` is an I/O function of the base type `before`: it needs only
    // the type's shell ahead of it, and the type comes after it. No edge of
    // the order.
    bool shell = false;
};

// Positions 0..count-1 ordered so that for every edge (before, after)
// `before` comes first; among the positions free to go, the smallest first,
// so objects without dependencies keep their order. A cycle is broken at
// the smallest position that waits only for foreign keys, or else at its
// smallest position.
QVector<int> orderByDependencies(int count, const QVector<QPair<int, int>> &edges);
QVector<int> orderByDependencies(int count, const QVector<DependencyEdge> &edges);

// The edges between `objects` (by position) that the server's dependency
// records give, read for the chosen objects only: a dependency of a part of
// a table (a column default, a constraint, a trigger, a rule, a policy, an
// index) or of a type (its row type, its array type, a domain's check)
// counts for the part and for its owner; a sequence owned by a column of a
// table goes before that table.
QVector<DependencyEdge> dependencyEdges(pg::Connection &conn, const QVector<OrderObject> &objects);

// An object of the list that belongs to an extension: the extension makes
// it, so its script is the extension's.
struct ExtensionMember {
    int position = -1;
    QString extension;
    QString schema;    // the extension's schema
    QString version;
};

// CREATE EXTENSION name SCHEMA schema VERSION 'version', then ";".
QStringList extensionCreateSQL(const ExtensionMember &extension, sqltext::NameCase nameCase);

// What a parent makes on its partitions and children, in the schemas asked:
// an index attached to a partitioned index (code 46, no table), a
// constraint inherited from the parent (66), a trigger cloned from the
// parent's (57, servers 13 and later). Its script is the parent's. One
// statement.
struct ChildPart {
    ObjectKind::Code code = ObjectKind::None;
    QString schema;
    QString table;
    QString name;
};
QVector<ChildPart> partsMadeByParents(pg::Connection &conn, const QStringList &schemas);

// An output with rows is written in three sections, as a dump is: first
// what rows cannot break, then every row of every table, then everything
// that checks or acts on rows as they go in. Of the objects themselves the
// last section takes triggers, rules (a view's own select rule is no object
// of the list) and constraints that are foreign keys or were never validated;
// what a table or a materialized view holds of it (its keys, its data) its
// writer hands over apart.
bool checksOrActsOnRows(ObjectKind::Code code, bool foreignOrNotValid);

// `order` (positions in dependency order) in its sections: the positions
// `lastSection` leaves false first, then the others, each part in the order
// given. What comes first never waits for what comes last, so a dependency
// order stays one inside each section.
QVector<int> orderInSections(const QVector<int> &order, const QVector<bool> &lastSection);

// The positions of `objects` in the order to write them; with `edges`, the
// edges they were ordered by; with `members`, the members of extensions among
// `objects` too, by position, read in the same statement. With
// `lastSection` (an output with rows), which positions check or act on
// rows, and the order is that of the sections.
QVector<int> scriptOrder(pg::Connection &conn, const QVector<OrderObject> &objects,
    QVector<DependencyEdge> *edges = nullptr, QVector<ExtensionMember> *members = nullptr,
    QVector<bool> *lastSection = nullptr);

} // namespace ddl
