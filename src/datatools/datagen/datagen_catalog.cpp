#include "datatools/datagen/datagen_catalog.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

namespace {

// The texts between "(" and the first "," and between that "," and ")" of a
// formatted type ("numeric(10,2)", "character varying(20)").
void typeModifier(const QString &formatted, int &length, int &scale)
{
    length = scale = 0;
    const int open = formatted.indexOf(QLatin1Char('('));
    if (open < 0)
        return;
    const int close = formatted.indexOf(QLatin1Char(')'), open);
    const QString inner = formatted.mid(open + 1, close < 0 ? -1 : close - open - 1);
    const int comma = inner.indexOf(QLatin1Char(','));
    length = (comma < 0 ? inner : inner.left(comma)).trimmed().toInt();
    if (comma >= 0)
        scale = inner.mid(comma + 1).trimmed().toInt();
}

QStringList keyColumns(pg::Query &q)
{
    QStringList l;
    for (const QString &s : q.fields(2).asString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        l << s;
    return l;
}

} // namespace

TDataGenTable LoadDataGenTable(pg::Connection *connection, const QString &schema, const QString &table)
{
    TDataGenTable t;
    const int ver = connection->serverVersion();
    const QString identity = ver >= 100000 ? QStringLiteral("a.attidentity <> ''") : QStringLiteral("false");
    const QString generated = ver >= 120000 ? QStringLiteral("a.attgenerated <> ''") : QStringLiteral("false");
    pg::Query q(connection);
    q.setSQL(QStringLiteral("SELECT a.attname, format_type(a.atttypid, NULL), format_type(a.atttypid, a.atttypmod), "
                            "a.attnotnull, pg_get_expr(d.adbin, d.adrelid), (%1) OR (%2), %2 "
                            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                            "WHERE n.nspname = :SCHEMA AND c.relname = :TBLNAME AND a.attnum > 0 "
                            "AND NOT a.attisdropped ORDER BY a.attnum")
                 .arg(identity, generated));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("TBLNAME")).setAsString(table);
    q.open();
    for (; !q.eof(); q.next()) {
        TColParams c;
        c.ColumnName = q.fields(0).asString();
        c.DataType = q.fields(1).asString();
        c.TypeText = q.fields(2).asString();
        typeModifier(c.TypeText, c.Length, c.Scale);
        if (IsCharType(c.DataType)) {
            c.CharUsed = true;
            c.Scale = 0;
        } else if (!SizedTypeNames.contains(c.DataType)) {
            c.Scale = 0;
        }
        c.NotNull = q.fields(3).asBoolean();
        c.ServerValue = q.fields(5).asBoolean();
        c.Generated = q.fields(6).asBoolean();
        if (!c.ServerValue)
            c.Default = q.fields(4).asString();
        t.Columns << c;
    }
    q.close();

    // Constraints in name order; the columns of each in key order.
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
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("TBLNAME")).setAsString(table);
    q.open();
    for (; !q.eof(); q.next()) {
        const QString kind = q.fields(1).asString();
        const QStringList cols = keyColumns(q);
        if (kind == QLatin1String("p")) {
            t.Keys.Primary = cols;
        } else if (kind == QLatin1String("u")) {
            t.Keys.Unique = cols;   // the last one by name stays
        } else {
            const QStringList parentCols = q.fields(5).asString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (cols.size() == 1 && parentCols.size() == 1) {
                t.Keys.Foreign1 = cols;
                t.Keys.Foreign2 = parentCols;
                t.ParentSchema = q.fields(3).asString();
                t.ParentTable = q.fields(4).asString();
            } else {
                t.Keys.Foreign1.clear();
                t.Keys.Foreign2.clear();
                t.ParentSchema.clear();
                t.ParentTable.clear();
            }
        }
    }
    return t;
}

QStringList LoadColumnNames(pg::Connection *connection, const QString &schema, const QString &table)
{
    pg::Query q(connection);
    q.setSQL(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE n.nspname = :SCHEMA AND c.relname = :TBLNAME AND a.attnum > 0 "
                            "AND NOT a.attisdropped ORDER BY a.attnum"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("TBLNAME")).setAsString(table);
    q.open();
    QStringList l;
    for (; !q.eof(); q.next())
        l << q.fields(0).asString();
    return l;
}

bool DatabaseIsSJIS(pg::Connection *connection)
{
    pg::Query q(connection);
    q.setSQL(QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = current_database()"));
    q.open();
    const QString enc = q.eof() ? QString() : q.fields(0).asString().toUpper();
    return enc == QLatin1String("SJIS") || enc.startsWith(QLatin1String("SHIFT_JIS"));
}
