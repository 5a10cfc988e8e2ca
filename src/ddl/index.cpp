#include "index.h"

#include "ddlscript.h"
#include "pgconnection.h"
#include "pgquery.h"
#include "qxsub_text.h"
#include "sqlparts.h"

namespace ddl {

QString IndexKey::sql() const
{
    if (column.isEmpty())
        return text;
    const QString q = QuoteCatalogIdent(column);
    return text.isEmpty() ? q : q + QLatin1Char(' ') + text;
}

QStringList indexDefElements(const QString &indexdef)
{
    const int using_ = findTopLevel(indexdef, QStringLiteral("USING"));
    if (using_ < 0)
        return {};
    const int open = indexdef.indexOf(QLatin1Char('('), using_);
    const int close = matchParen(indexdef, open);
    if (close < 0)
        return {};
    return splitTopLevel(indexdef.mid(open + 1, close - open - 1));
}

QStringList indexMethods(pg::Connection &conn)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT amname FROM pg_am WHERE amtype = 'i' ORDER BY amname"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

IndexDef loadIndexDef(pg::Connection &conn, const QString &schema, const QString &name)
{
    IndexDef def;
    def.schema = schema;
    def.name = name;
    const int ver = conn.serverVersion();
    pg::Query q(&conn);
    q.setSQL(QStringLiteral(
                 "SELECT c.oid, t.relname, t.relkind::text, am.amname, i.indisunique, pg_get_indexdef(c.oid), "
                 "i.indnatts, %1, COALESCE(pg_get_expr(i.indpred, i.indrelid), ''), i.indexprs IS NOT NULL, %2 "
                 "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                 "JOIN pg_index i ON i.indexrelid = c.oid JOIN pg_class t ON t.oid = i.indrelid "
                 "JOIN pg_am am ON am.oid = c.relam "
                 "WHERE c.relkind IN ('i', 'I') AND n.nspname = :SCHEMA AND c.relname = :NAME")
                 .arg(ver >= 110000 ? QStringLiteral("i.indnkeyatts") : QStringLiteral("i.indnatts"),
                      ver >= 150000 ? QStringLiteral("i.indnullsnotdistinct") : QStringLiteral("false")));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    if (q.eof())
        return def;
    def.found = true;
    def.oid = q.fields(0).asLargeInt();
    def.table = q.fields(1).asString();
    def.tableKind = q.fields(2).asString().front();
    def.method = q.fields(3).asString();
    def.unique = q.fields(4).asBoolean();
    const QString indexdef = q.fields(5).asString();
    const int nkeys = q.fields(7).asInteger();
    def.predicate = q.fields(8).asString();
    def.expression = q.fields(9).asBoolean();
    def.nullsNotDistinct = q.fields(10).asBoolean();

    const QStringList elements = indexDefElements(indexdef);
    pg::Query k(&conn);
    k.setSQL(QStringLiteral(
        "SELECT s.k, i.indkey[s.k - 1], COALESCE(a.attname, ''), COALESCE(quote_ident(a.attname), '') "
        "FROM pg_index i CROSS JOIN LATERAL generate_series(1, i.indnatts) AS s(k) "
        "LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[s.k - 1] "
        "AND i.indkey[s.k - 1] <> 0 "
        "WHERE i.indexrelid = :OID ORDER BY s.k"));
    k.paramByName(QStringLiteral("OID")).setAsInteger(def.oid);
    k.open();
    for (; !k.eof(); k.next()) {
        const int pos = k.fields(0).asInteger() - 1;
        const QString column = k.fields(2).asString();
        if (pos >= nkeys) {
            def.include << column;
            continue;
        }
        const QString element = elements.value(pos);
        IndexKey key;
        const QString written = k.fields(3).asString();
        if (k.fields(1).asInteger() != 0 && element.startsWith(written)
            && (element.size() == written.size() || element.at(written.size()) == QLatin1Char(' '))) {
            key.column = column;
            key.text = element.mid(written.size()).trimmed();
        } else {
            key.text = element;
        }
        def.keys << key;
    }

    const StorageDef storage = loadStorageDef(conn, def.oid);
    def.tablespace = storage.tablespace;
    def.options = storage.options;
    return def;
}

static QString qualified(const QString &schema, const QString &name)
{
    return QuoteCatalogIdent(schema) + QLatin1Char('.') + QuoteCatalogIdent(name);
}

static QString optionItems(const RelOptions &options)
{
    QStringList items;
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        items << it.key() + QStringLiteral(" = ") + QuoteLiteral(it.value());
    return items.join(QStringLiteral(", "));
}

QStringList createIndexSQL(const IndexDef &def, const IndexScriptOptions &opts)
{
    QStringList s;
    s << QStringLiteral("CREATE ") + (def.unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ")
             + QuoteCatalogIdent(def.name);
    s << QStringLiteral("ON ") + opts.tablePrefix + QuoteCatalogIdent(def.table);
    s << QStringLiteral("USING ") + (def.method.isEmpty() ? QStringLiteral("btree") : def.method);
    QStringList keys;
    for (const IndexKey &k : def.keys)
        keys << k.sql();
    s << QLatin1Char('(') + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!def.include.isEmpty()) {
        QStringList inc;
        for (const QString &c : def.include)
            inc << QuoteCatalogIdent(c);
        s << QStringLiteral("INCLUDE (") + inc.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (def.nullsNotDistinct)
        s << QStringLiteral("NULLS NOT DISTINCT");
    if (!def.options.isEmpty())
        s << QStringLiteral("WITH (") + optionItems(def.options) + QLatin1Char(')');
    if (opts.tablespace && !def.tablespace.isEmpty())
        s << QStringLiteral("TABLESPACE ") + QuoteCatalogIdent(def.tablespace);
    if (!def.predicate.trimmed().isEmpty())
        s << QStringLiteral("WHERE ") + def.predicate.trimmed();
    s << QStringLiteral(";");
    return s;
}

QStringList dropIndexSQL(const IndexDef &def)
{
    return {QStringLiteral("DROP INDEX ") + qualified(def.schema, def.name), QStringLiteral(";")};
}

bool indexNeedsRecreate(const IndexDef &o, const IndexDef &n)
{
    return o.schema != n.schema || o.table != n.table || o.method != n.method || o.unique != n.unique
        || o.nullsNotDistinct != n.nullsNotDistinct || o.keys != n.keys || o.include != n.include
        || o.predicate.trimmed() != n.predicate.trimmed();
}

QStringList alterIndexSQL(const IndexDef &o, const IndexDef &n)
{
    QStringList s;
    QString name = qualified(o.schema, o.name);
    if (o.name != n.name) {
        addStatement(s, QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" RENAME TO ")
                            + QuoteCatalogIdent(n.name));
        name = qualified(o.schema, n.name);
    }
    if (o.tablespace != n.tablespace)
        addStatement(s, QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" SET TABLESPACE ")
                            + QuoteCatalogIdent(n.tablespace.isEmpty() ? QStringLiteral("pg_default")
                                                                       : n.tablespace));
    RelOptions changed;
    QStringList gone;
    for (auto it = n.options.cbegin(); it != n.options.cend(); ++it)
        if (o.options.value(it.key()) != it.value() || !o.options.contains(it.key()))
            changed.insert(it.key(), it.value());
    for (auto it = o.options.cbegin(); it != o.options.cend(); ++it)
        if (!n.options.contains(it.key()))
            gone << it.key();
    if (!changed.isEmpty())
        addStatement(s, QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" SET (") + optionItems(changed)
                            + QLatin1Char(')'));
    if (!gone.isEmpty())
        addStatement(s, QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" RESET (")
                            + gone.join(QStringLiteral(", ")) + QLatin1Char(')'));
    return s;
}

} // namespace ddl
