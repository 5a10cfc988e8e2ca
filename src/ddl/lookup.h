#pragma once
// Names offered in the definition windows' pick lists, read from the catalog
// as stored (never trimmed), in name order.

#include <QString>
#include <QStringList>

namespace pg {
class Connection;
}

namespace ddl {

// The tables of a schema, partitioned tables included.
QStringList tableNames(pg::Connection &conn, const QString &schema);
// The live columns of a table (or partitioned table), in column order.
QStringList tableColumnNames(pg::Connection &conn, const QString &schema, const QString &table);

// The live columns of any relation (table, view, index, ...), in column order.
QStringList relationColumnNames(pg::Connection &conn, const QString &schema, const QString &relation);
// The operator classes of an index access method (by its name as stored).
QStringList operatorClassNames(pg::Connection &conn, const QString &accessMethod);
// The names of all operators, each once.
QStringList operatorNames(pg::Connection &conn);
// The indexes of a table a foreign key can reference: btree or hash, not
// partial (unique or not: the server tells when one is not).
QStringList referenceableIndexNames(pg::Connection &conn, const QString &schema, const QString &table);

} // namespace ddl
