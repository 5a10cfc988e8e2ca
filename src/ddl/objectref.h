#pragma once
// An object named by schema and name (or, for what is named only within its
// table, by schema, table and name), as the bulk loaders take them, and the
// array parameters that carry such lists to the server.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace pg { class Connection; class Query; }

namespace ddl {

struct ObjectRef {
    QString schema;
    QString name;
};

// Whether `schema` is one of the schemas the server keeps for itself:
// pg_catalog, information_schema, pg_toast, and the TOAST schema of a
// session's temporary tables (pg_toast_temp_ and digits), which the server
// treats as pg_toast. A session's own temporary schema (pg_temp_N) holds the
// user's tables and is not one of them. The name is compared exactly: no
// other schema may begin with "pg_", and "PG_CATALOG" is a schema of its own.
bool isSystemSchema(const QString &schema);

// A constraint, trigger or rule: its name is unique only within its table.
struct TableObjectRef {
    QString schema;
    QString table;
    QString name;
};

// The text form of a text[] value holding `items` (each element quoted, "
// and \ escaped), to be bound as a parameter and cast: CAST(:NAMES AS text[]).
QString textArrayLiteral(const QStringList &items);
// The text form of an oid[] value, to be bound and cast: CAST(:OIDS AS oid[]).
QString oidArrayLiteral(const QVector<quint32> &oids);

// The schemas and the names of `refs` as two text[] literals, element by
// element; the bulk loaders unnest them WITH ORDINALITY to keep the order.
QString schemaArrayLiteral(const QVector<ObjectRef> &refs);
QString nameArrayLiteral(const QVector<ObjectRef> &refs);
QString schemaArrayLiteral(const QVector<TableObjectRef> &refs);
QString tableArrayLiteral(const QVector<TableObjectRef> &refs);
QString nameArrayLiteral(const QVector<TableObjectRef> &refs);

// Runs `sql` with :SCHEMAS bound to `schemas` (CAST(:SCHEMAS AS text[]))
// and hands each row to `row`.
void forEachRowInSchemas(pg::Connection &conn, const QString &sql, const QStringList &schemas,
                         const std::function<void(const pg::Query &)> &row);

} // namespace ddl
