#include "ddl/datatools.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

namespace ddl {

namespace {

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// --- test data generator -----------------------------------------------------

QVector<GenColumn> loadGenColumns(pg::Connection &conn, const ObjectRef &table)
{
    const int ver = conn.serverVersion();
    const QString identity = ver >= 100000 ? QStringLiteral("a.attidentity <> ''") : QStringLiteral("false");
    const QString generated = ver >= 120000 ? QStringLiteral("a.attgenerated <> ''") : QStringLiteral("false");
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT a.attname, format_type(a.atttypid, NULL), format_type(a.atttypid, a.atttypmod), "
                            "a.attnotnull, pg_get_expr(d.adbin, d.adrelid), (%1) OR (%2), %2 "
                            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                            "WHERE n.nspname = :SCHEMA AND c.relname = :TBLNAME AND a.attnum > 0 "
                            "AND NOT a.attisdropped ORDER BY a.attnum")
                 .arg(identity, generated));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(table.schema);
    q.paramByName(QStringLiteral("TBLNAME")).setAsString(table.name);
    q.open();
    QVector<GenColumn> out;
    for (; !q.eof(); q.next()) {
        GenColumn c;
        c.name = q.fields(0).asString();
        c.typeName = q.fields(1).asString();
        c.typeText = q.fields(2).asString();
        c.notNull = q.fields(3).asBoolean();
        c.defaultExpr = q.fields(4).asString();
        c.serverValue = q.fields(5).asBoolean();
        c.generated = q.fields(6).asBoolean();
        out << c;
    }
    return out;
}

QVector<GenKeyConstraint> loadGenKeyConstraints(pg::Connection &conn, const ObjectRef &table)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral(
        "SELECT co.conname, co.contype, "
        "(SELECT string_agg(a.attname, E'\\n' ORDER BY k.i) FROM unnest(co.conkey) WITH ORDINALITY k(n, i) "
        " JOIN pg_attribute a ON a.attrelid = co.conrelid AND a.attnum = k.n), "
        "pn.nspname, pc.relname, "
        "(SELECT string_agg(a.attname, E'\\n' ORDER BY k.i) FROM unnest(co.confkey) WITH ORDINALITY k(n, i) "
        " JOIN pg_attribute a ON a.attrelid = co.confrelid AND a.attnum = k.n) "
        "FROM pg_constraint co JOIN pg_class c ON c.oid = co.conrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_class pc ON pc.oid = co.confrelid LEFT JOIN pg_namespace pn ON pn.oid = pc.relnamespace "
        "WHERE n.nspname = :SCHEMA AND c.relname = :TBLNAME AND co.contype IN ('p', 'u', 'f') "
        "ORDER BY co.conname"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(table.schema);
    q.paramByName(QStringLiteral("TBLNAME")).setAsString(table.name);
    q.open();
    QVector<GenKeyConstraint> out;
    for (; !q.eof(); q.next()) {
        GenKeyConstraint k;
        k.name = q.fields(0).asString();
        const QString kind = q.fields(1).asString();
        k.kind = kind.isEmpty() ? QChar() : kind.at(0);
        k.columns = lines(q.fields(2).asString());
        k.parentSchema = q.fields(3).asString();
        k.parentTable = q.fields(4).asString();
        k.parentColumns = lines(q.fields(5).asString());
        out << k;
    }
    return out;
}

QString databaseEncoding(pg::Connection &conn)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = current_database()"));
    q.open();
    return q.eof() ? QString() : q.fields(0).asString();
}

QString scratchTableSQL(const QString &scratch, const ObjectRef &target, int serverVersion, sqltext::NameCase nameCase)
{
    return QStringLiteral("CREATE TEMP TABLE ") + sqltext::quoteCatalogIdent(scratch, nameCase) + QStringLiteral(" (LIKE ")
        + sqltext::quoteCatalogIdent(target.schema, nameCase) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(target.name, nameCase)
        + QStringLiteral(" INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING INDEXES")
        + (serverVersion >= 100000 ? QStringLiteral(" INCLUDING IDENTITY)") : QStringLiteral(")"));
}

QString scratchTableName(const QString &scratch, sqltext::NameCase nameCase)
{
    return QStringLiteral("pg_temp.") + sqltext::quoteCatalogIdent(scratch, nameCase);
}

QString dropScratchTableSQL(const QString &scratch, sqltext::NameCase nameCase)
{
    return QStringLiteral("DROP TABLE IF EXISTS ") + scratchTableName(scratch, nameCase);
}

// --- loader ------------------------------------------------------------------

QString loaderColumnsSQL()
{
    return QStringLiteral("SELECT A.attname, T.typname "
                          "FROM pg_class C LEFT JOIN pg_namespace N ON C.relnamespace = N.oid "
                          "LEFT JOIN pg_attribute A   ON C.oid = A.attrelid "
                          "LEFT JOIN pg_type T        ON A.atttypid = T.oid "
                          "WHERE  C.relkind IN ('r', 'p') "
                          "AND    N.nspname = :SCHEMA "
                          "AND    C.relname = :TABLE "
                          "AND    A.attnum > 0 "
                          "AND    A.attisdropped = False "
                          "ORDER BY A.attnum");
}

QString allTablesSQL()
{
    return QStringLiteral("SELECT schemaname, tablename FROM pg_tables ORDER BY 1,2");
}

// --- backup ------------------------------------------------------------------

// "_" stands for any character in LIKE: escaped, so that a schema of the
// user's named "pgdata" is not taken for one of the server's own.
QString backupSchemasSQL()
{
    return QStringLiteral(
        "SELECT nspname FROM pg_namespace WHERE (NOT(nspname LIKE 'pg\\_%') OR nspname = 'pg_catalog') ORDER BY 1");
}

QString backupTablesSQL()
{
    return QStringLiteral("SELECT schemaname, tablename FROM   pg_tables "
                          "WHERE (NOT(schemaname LIKE 'pg\\_%') OR schemaname = 'pg_catalog') "
                          "ORDER BY schemaname, tablename");
}

} // namespace ddl
