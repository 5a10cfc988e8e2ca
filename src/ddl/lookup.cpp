#include "lookup.h"

#include "pgquery.h"

namespace ddl {

namespace {
QStringList firstColumn(pg::Query &q)
{
    QStringList out;
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << q.fields(0).asString();
    q.close();
    return out;
}
} // namespace

QStringList tableNames(pg::Connection &conn, const QString &schema)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE c.relkind IN ('r', 'p') AND n.nspname = :SCHEMA ORDER BY 1"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    return firstColumn(q);
}

QStringList tableColumnNames(pg::Connection &conn, const QString &schema, const QString &table)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT a.attname FROM pg_catalog.pg_class c "
                            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                            "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                            "WHERE c.relkind IN ('r', 'p') AND n.nspname = :SCHEMA AND c.relname = :TABLE "
                            "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("TABLE")).setAsString(table);
    return firstColumn(q);
}

} // namespace ddl
