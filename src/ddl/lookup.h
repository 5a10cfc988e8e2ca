#pragma once
// Names offered in the definition windows' pick lists, read from the catalog
// as stored (never trimmed), in name order.

#include "ddl/objectref.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg {
class Connection;
}

namespace ddl {

// The tables of a schema, partitioned tables included.
QStringList tableNames(pg::Connection &conn, const QString &schema);
// Which of the tables are partitioned tables (which hold no rows of their
// own: COPY reads their partitions' rows only through a query), in the
// order given, read in one statement; a name not found is no partitioned
// table.
QVector<bool> partitionedTables(pg::Connection &conn, const QVector<ObjectRef> &tables);
// Which of the tables have OIDs of their own (made WITH OIDS, before
// PostgreSQL 12, which has no such tables), in the order given; a name not
// found has none. COPY's OIDS option is refused for any other table.
QVector<bool> tablesWithOids(pg::Connection &conn, const QVector<ObjectRef> &tables);
// The oid of the session's own temporary table of that name (0: none):
// CREATE TEMPORARY TABLE puts a table in the session's temporary schema,
// whatever schema a window names, and no other session sees it.
quint32 sessionTemporaryTable(pg::Connection &conn, const QString &name);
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
