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

} // namespace ddl
