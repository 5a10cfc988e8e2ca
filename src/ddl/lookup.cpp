/*
 * Runs small catalog queries and hands back plain lists, flags or an OID. Most lookups go through
 * firstColumn(), which binds the named parameters and collects the first column of the result as
 * text, so no match gives an empty list. The two yes/no lookups over many tables share
 * tablesWhere(), which sends the whole list as arrays and maps the rows back by position. Nothing
 * is cached: each lookup that needs the server queries it again over the caller's connection.
 */
#include "ddl/lookup.h"

#include "platform/pg/pgquery.h"

#include <initializer_list>
#include <utility>

namespace ddl {

namespace {
// The first column of every row of the statement, its :NAME parameters set
// from the pairs.
QStringList firstColumn(pg::Connection &conn, const QString &sql,
                        std::initializer_list<std::pair<const char *, QString>> params = {})
{
    pg::Query q(&conn);
    q.setSQL(sql);
    for (const auto &p : params)
        q.paramByName(QLatin1String(p.first)).setAsString(p.second);
    QStringList out;
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << q.fields(0).asString();
    q.close();
    return out;
}

// The live columns of schema.relation in column order; relkinds: an SQL
// condition on c.relkind, or empty for any relation.
QStringList columnNames(pg::Connection &conn, const QString &schema, const QString &relation, const QString &relkinds)
{
    // The inner arg() builds the relkind test and the outer one puts it before the schema test:
    // "'r', 'p'" becomes "c.relkind IN ('r', 'p') AND n.nspname = ...". relkinds is pasted in as
    // SQL, so pass only constants; the names travel as parameters. System columns have negative
    // attnum, and a dropped column keeps its pg_attribute row, hence the last two conditions.
    return firstColumn(conn,
                       QStringLiteral("SELECT a.attname FROM pg_catalog.pg_class c "
                                      "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                      "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                                      "WHERE %1n.nspname = :SCHEMA AND c.relname = :NAME "
                                      "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum")
                           .arg(relkinds.isEmpty() ? QString() : QStringLiteral("c.relkind IN (%1) AND ").arg(relkinds)),
                       {{"SCHEMA", schema}, {"NAME", relation}});
}
} // namespace

QStringList tableNames(pg::Connection &conn, const QString &schema)
{
    return firstColumn(conn,
                       QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                                      "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                      "WHERE c.relkind IN ('r', 'p') AND n.nspname = :SCHEMA ORDER BY 1"),
                       {{"SCHEMA", schema}});
}

namespace {
// Which of the tables meet `condition` (on pg_class c), in the order given,
// read in one statement; a name not found meets none.
QVector<bool> tablesWhere(pg::Connection &conn, const QVector<ObjectRef> &tables, const QString &condition)
{
    // Every flag starts false and only a returned row sets one, so a table that is missing or
    // fails the condition needs no handling of its own.
    QVector<bool> out(tables.size(), false);
    if (tables.isEmpty())
        return out;
    pg::Query q(&conn);
    // unnest() walks both arrays in step, pairing each schema with its name, and WITH ORDINALITY
    // numbers the pairs from 1. The result carries that number, so row order does not matter and
    // no ORDER BY is needed. The condition is appended as SQL text and must be a constant.
    q.setSQL(QStringLiteral("SELECT o.ord FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:NAMES AS text[])) "
                            "WITH ORDINALITY AS o(nsp, rel, ord) "
                            "JOIN pg_catalog.pg_namespace n ON n.nspname = o.nsp "
                            "JOIN pg_catalog.pg_class c ON c.relnamespace = n.oid AND c.relname = o.rel "
                            "WHERE ") + condition);
    // Both arrays must come from the same list in the same order, or schemas would pair with the
    // wrong names.
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(tables));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(tables));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // Ordinals start at 1 and the vector at 0: ord 3 sets out[2]. A table listed twice has two
        // ordinals, so both its flags are set.
        const qint64 at = q.fields(0).asLargeInt() - 1;
        if (at >= 0 && at < out.size())
            out[int(at)] = true;
    }
    q.close();
    return out;
}
} // namespace

QVector<bool> partitionedTables(pg::Connection &conn, const QVector<ObjectRef> &tables)
{
    return tablesWhere(conn, tables, QStringLiteral("c.relkind = 'p'"));
}

QVector<bool> tablesWithOids(pg::Connection &conn, const QVector<ObjectRef> &tables)
{
    // PostgreSQL 12 dropped the column with the tables' OIDs themselves.
    if (conn.serverVersion() >= 120000)
        return QVector<bool>(tables.size(), false);
    // relhasoids can be named only here, below version 12; a newer server has no such column and
    // would refuse the statement.
    return tablesWhere(conn, tables, QStringLiteral("c.relhasoids"));
}

quint32 sessionTemporaryTable(pg::Connection &conn, const QString &name)
{
    // (a session that made no temporary object has no such schema: 0)
    const QStringList oid = firstColumn(conn,
                                        QStringLiteral("SELECT c.oid FROM pg_catalog.pg_class c "
                                                       "WHERE c.relnamespace = pg_catalog.pg_my_temp_schema() "
                                                       "AND c.relname = :NAME AND c.relkind IN ('r', 'p')"),
                                        {{"NAME", name}});
    // OIDs are unsigned 32-bit numbers, so the text is read with toUInt(); toInt() would fail
    // above 2147483647.
    return oid.isEmpty() ? 0 : oid.first().toUInt();
}

QStringList tableColumnNames(pg::Connection &conn, const QString &schema, const QString &table)
{
    return columnNames(conn, schema, table, QStringLiteral("'r', 'p'"));
}

QStringList relationColumnNames(pg::Connection &conn, const QString &schema, const QString &relation)
{
    return columnNames(conn, schema, relation, QString());
}

QStringList operatorClassNames(pg::Connection &conn, const QString &accessMethod)
{
    return firstColumn(conn,
                       QStringLiteral("SELECT OP.opcname FROM pg_opclass OP JOIN pg_am AM "
                                      "ON AM.oid = OP.opcmethod WHERE AM.amname = :AMNAME ORDER BY 1"),
                       {{"AMNAME", accessMethod}});
}

QStringList operatorNames(pg::Connection &conn)
{
    // Operators are overloaded by operand types, so "+" has many rows in pg_operator; DISTINCT
    // leaves one.
    return firstColumn(conn, QStringLiteral("SELECT DISTINCT oprname FROM pg_operator ORDER BY oprname"));
}

QStringList referenceableIndexNames(pg::Connection &conn, const QString &schema, const QString &table)
{
    // C is the index and C2 its table. Testing the index's schema is enough, as an index always
    // lives in the schema of its table.
    return firstColumn(conn,
                       QStringLiteral("SELECT C.relname FROM pg_class C JOIN pg_namespace N ON C.relnamespace = N.oid "
                                      "JOIN pg_index I ON C.oid = I.indexrelid JOIN pg_am A ON C.relam = A.oid "
                                      "JOIN pg_class C2 ON C2.oid = I.indrelid WHERE C.relkind IN ('i', 'I') "
                                      "AND A.amname IN ('btree', 'hash') AND I.indpred IS NULL AND N.nspname = :SCHEMANAME "
                                      "AND C2.relname = :TBLNAME ORDER BY 1"),
                       {{"SCHEMANAME", schema}, {"TBLNAME", table}});
}

} // namespace ddl
