#pragma once
// The dependency trees of one object, read from pg_depend: what it
// references (what it depends on) and what references it, each followed to a
// given depth. Objects of kinds that are not shown (and the server's own
// links, such as a table's column defaults or a view's select rule) are left
// out; a node already on the path from the root is listed but not followed
// again, so a cycle ends.
//
// Kinds are object type codes: 45 table, 46 index, 47 view, 52 function,
// 55 type, 57 trigger, 58 sequence, 127 rule. Partitioned and foreign tables
// count as tables, materialized views as views, partitioned indexes as
// indexes.

#include "platform/base/objectkind.h"

#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

namespace pg { class Connection; }

namespace ddl {

struct DepObject {
    ObjectKind::Code type = ObjectKind::None;
    QString schema;
    QString name;
    QString table;   // of a trigger or rule
    QString args;    // of a function: argument type names joined by ",", a type outside pg_catalog with its schema
    quint32 oid = 0; // views: the relation's oid; 0: none
};

struct DepNode {
    DepObject object;
    QVector<DepNode> children;
};

// "schema.name", "schema.table.name" for triggers and rules,
// "schema.name(args)" for functions; names unquoted.
QString makeNodeText(ObjectKind::Code type, const QString &schema, const QString &name, const QString &table,
                     const QString &args);

// The object's oid by its kind, schema, name and (for a trigger or rule)
// table; 0 when there is none. A function is known by its oid alone: never
// looked up by its name and argument text, which read as another overload
// under another search path; 0 for it.
quint32 findObjectOid(pg::Connection &conn, ObjectKind::Code type, const QString &schema, const QString &name,
                      const QString &table);

// Builds the tree below `root` (whose oid must be set) to `maxLevel` levels
// (at least one), showing only the kinds in `shown`. referrers: the objects
// that reference the root instead of those it references. `stop` is asked
// before each query; when it answers true the tree ends where it is.
DepNode buildDependencyTree(pg::Connection &conn, const DepObject &root, bool referrers, int maxLevel,
                            const QSet<ObjectKind::Code> &shown, const std::function<bool()> &stop = {});

} // namespace ddl
