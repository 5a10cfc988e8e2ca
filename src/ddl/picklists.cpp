/*
 * Answers small questions about the catalog, each with one query opened through openWith on the
 * caller's connection, and returns plain texts. Object and schema names travel as parameters,
 * never as part of the SQL. Names come back as the catalog spells them, except from
 * qualifiedTableTexts, which quotes them for use in a script. No matching row gives an empty list
 * or string, not an error.
 */
#include "ddl/picklists.h"

#include "ddl/openwith.h"
#include "platform/pg/pgquery.h"

namespace ddl {

namespace {

// Expects a query that is already open, and reads it from its first row.
QStringList firstColumn(pg::Query &q)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

} // namespace

QStringList qualifiedTableTexts(pg::Connection &conn, sqltext::NameCase nameCase)
{
    pg::Query q(&conn);
    // The underscore is a LIKE wildcard, so it is escaped: pg_toast is left out, but a user schema
    // called pgdata stays in. Relkinds r and p are ordinary and partitioned tables.
    openWith(q, QStringLiteral(
                    "SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                    "WHERE c.relkind IN ('r', 'p') AND n.nspname NOT LIKE 'pg!_%' ESCAPE '!' "
                    "AND n.nspname <> 'information_schema' ORDER BY n.nspname, c.relname"));
    QStringList out;
    // Schema and table are quoted separately, so the dot between them stays outside the quotes.
    for (q.first(); !q.eof(); q.next())
        out << sqltext::quoteCatalogIdent(q.fields(0).asString(), nameCase) + QLatin1Char('.')
                + sqltext::quoteCatalogIdent(q.fields(1).asString(), nameCase);
    return out;
}

QString triggerRelationKind(pg::Connection &conn, const ObjectRef &relation)
{
    pg::Query q(&conn);
    // partitioned and foreign tables count as tables
    openWith(q,
             QStringLiteral("SELECT CASE WHEN c.relkind IN ('r', 'p', 'f', 't') THEN 'TABLE' ELSE 'VIEW' END "
                            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE n.nspname = :OWNER AND c.relname = :TBLNM AND c.relkind IN ('r', 'p', 'f', 't', 'v')"),
             {{"OWNER", relation.schema}, {"TBLNM", relation.name}});
    // A missing relation, or one of a kind the query does not list, such as a materialized view,
    // gives an empty string. ELSE is therefore reached only by plain views.
    return q.eof() ? QString() : q.fields(0).asString();
}

QStringList triggerFunctionNames(pg::Connection &conn, const QString &schema)
{
    pg::Query q(&conn);
    // Goes by the name of the return type, which must be exactly trigger, so event trigger
    // functions are not listed.
    openWith(q,
             QStringLiteral("SELECT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                            "JOIN pg_type t ON t.oid = p.prorettype WHERE n.nspname = :SCHEMA "
                            "AND t.typname = 'trigger' ORDER BY 1"),
             {{"SCHEMA", schema}});
    return firstColumn(q);
}

QStringList primaryKeyColumnNames(pg::Connection &conn, const ObjectRef &table)
{
    pg::Query q(&conn);
    // Sorted by the columns' place in the table, not in the key: PRIMARY KEY (b, a) on a table
    // with columns a, b gives a, b.
    openWith(q,
             QStringLiteral("SELECT a.attname FROM pg_constraint c JOIN pg_class t ON t.oid = c.conrelid "
                            "JOIN pg_namespace n ON n.oid = t.relnamespace "
                            "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = ANY (c.conkey) "
                            "WHERE c.contype = 'p' AND n.nspname = :SCHEMA AND t.relname = :TABLE ORDER BY a.attnum"),
             {{"SCHEMA", table.schema}, {"TABLE", table.name}});
    return firstColumn(q);
}

QVector<QPair<QString, QString>> columnTypes(pg::Connection &conn, ObjectKind::Code code, const ObjectRef &relation)
{
    // Every code but Index looks among tables, views, materialized views, partitioned and foreign
    // tables. The list is fixed text, so it can be put into the SQL directly.
    const QString kinds = code == ObjectKind::Index ? QStringLiteral("'i', 'I'") : QStringLiteral("'r', 'v', 'm', 'p', 'f'");
    pg::Query q(&conn);
    // Positive attnum leaves out system columns such as ctid, and dropped columns keep their
    // catalog row, so they need the second test. The type modifier makes the type text complete,
    // as in character varying(20).
    openWith(q,
             QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                            "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE c.relkind IN (%1) AND a.attnum > 0 AND NOT a.attisdropped "
                            "AND n.nspname = :SCHEMA AND c.relname = :TABLE ORDER BY a.attnum")
                 .arg(kinds),
             {{"SCHEMA", relation.schema}, {"TABLE", relation.name}});
    QVector<QPair<QString, QString>> out;
    for (q.first(); !q.eof(); q.next())
        out << qMakePair(q.fields(0).asString(), q.fields(1).asString());
    return out;
}

QStringList roleNames(pg::Connection &conn)
{
    pg::Query q(&conn);
    // Includes roles that cannot log in, so group roles are listed too.
    openWith(q, QStringLiteral("SELECT rolname FROM pg_roles ORDER BY 1"));
    return firstColumn(q);
}

QString databaseTablespace(pg::Connection &conn)
{
    pg::Query q(&conn);
    // pg_database lists all databases of the server, hence the condition on the connected one.
    openWith(q, QStringLiteral("SELECT t.spcname FROM pg_database d JOIN pg_tablespace t ON t.oid = d.dattablespace "
                               "WHERE d.datname = current_database()"));
    return q.eof() ? QString() : q.fields(0).asString();
}

} // namespace ddl
