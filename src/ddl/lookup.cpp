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

QStringList relationColumnNames(pg::Connection &conn, const QString &schema, const QString &relation)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE n.nspname = :SCHEMA AND c.relname = :NAME AND a.attnum > 0 "
                            "AND NOT a.attisdropped ORDER BY a.attnum"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("NAME")).setAsString(relation);
    return firstColumn(q);
}

QStringList operatorClassNames(pg::Connection &conn, const QString &accessMethod)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT OP.opcname FROM pg_opclass OP JOIN pg_am AM "
                            "ON AM.oid = OP.opcmethod WHERE AM.amname = :AMNAME ORDER BY 1"));
    q.paramByName(QStringLiteral("AMNAME")).setAsString(accessMethod);
    return firstColumn(q);
}

QStringList operatorNames(pg::Connection &conn)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT DISTINCT oprname FROM pg_operator ORDER BY oprname"));
    return firstColumn(q);
}

QStringList referenceableIndexNames(pg::Connection &conn, const QString &schema, const QString &table)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT C.relname FROM pg_class C JOIN pg_namespace N ON C.relnamespace = N.oid "
                            "JOIN pg_index I ON C.oid = I.indexrelid JOIN pg_am A ON C.relam = A.oid "
                            "JOIN pg_class C2 ON C2.oid = I.indrelid WHERE C.relkind IN ('i', 'I') "
                            "AND A.amname IN ('btree', 'hash') AND I.indpred IS NULL AND N.nspname = :SCHEMANAME "
                            "AND C2.relname = :TBLNAME ORDER BY 1"));
    q.paramByName(QStringLiteral("SCHEMANAME")).setAsString(schema);
    q.paramByName(QStringLiteral("TBLNAME")).setAsString(table);
    return firstColumn(q);
}

} // namespace ddl
