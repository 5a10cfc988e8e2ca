#pragma once
// The catalog reads of name completion in the SQL editors: what a part of a
// dotted name stands for, the objects of a schema and the columns of a table
// or view, with the names as the catalog stores them; and the objects a name
// picked in an editor stands for, to open them.

#include "platform/base/objectkind.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace pg {
class Connection;
}

namespace ddl {

// What one part of a dotted name is looked up as, in the order completion
// tries them.
enum class CompletionName {
    Table,
    View,
    Schema,   // a schema of the user's, or pg_catalog
    Index,
    Function,
    Type,
    Trigger,
    Sequence,
    Constraint,
    Rule,
};

// Whether `name` exists as `kind` in schema `owner` (a schema is looked up
// by `name` alone).
bool completionNameExists(pg::Connection &conn, CompletionName kind, const QString &owner, const QString &name);

struct CompletionObject {
    QString name;
    QString type;              // "TABLE", "VIEW", "INDEX", "FUNCTION", ...
    ObjectKind::Code code;     // the kind the type names
};
// The tables, views, indexes, functions, types, triggers, sequences,
// constraints and rules of a schema, in that order, each kind by name.
QVector<CompletionObject> completionObjects(pg::Connection &conn, const QString &schema);

struct CompletionColumn {
    QString name;
    QString typeName;          // pg_type.typname
    QVariant length;           // character_maximum_length
    QVariant precision;        // numeric_precision
    QVariant scale;            // numeric_scale
};
// The live columns of a table, partitioned table or view, in column order.
QVector<CompletionColumn> completionColumns(pg::Connection &conn, const QString &schema, const QString &table);
// The primary-key columns of a table, in column order.
QStringList completionKeyColumns(pg::Connection &conn, const QString &schema, const QString &table);

// An object the name picked in an editor stands for.
struct NamedObject {
    ObjectKind::Code code;
    QString schema;
    QString table;   // the table of a trigger, constraint or rule; a table's or view's own name
    quint32 oid = 0; // a function's; 0 for the other kinds
};
// Every table, view, index, function, type, trigger, sequence, constraint
// and rule called `name` in `schema` (a trigger by the schema of its table
// or view), in that order of kinds.
QVector<NamedObject> objectsNamed(pg::Connection &conn, const QString &schema, const QString &name);

} // namespace ddl
