#include "constraint.h"

#include "pgconnection.h"
#include "pgquery.h"
#include "qxsub_text.h"
#include "sqlparts.h"

namespace ddl {

namespace {
QString quotedList(const QStringList &names)
{
    QStringList q;
    for (const QString &n : names)
        q << QuoteCatalogIdent(n);
    return q.join(QStringLiteral(", "));
}

QString qualifiedIfNeeded(const QString &schema, const QString &name)
{
    if (schema.isEmpty() || schema == QLatin1String("pg_catalog"))
        return name;
    return QuoteCatalogIdent(schema) + QLatin1Char('.') + name;
}
} // namespace

QString ExcludeElement::sql() const
{
    QString s = column.isEmpty() ? expression.trimmed() : QuoteCatalogIdent(column);
    if (!opclass.trimmed().isEmpty())
        s += QLatin1Char(' ') + opclass.trimmed();
    const bool desc = order.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    if (desc)
        s += QStringLiteral(" DESC");
    const QString n = nulls.trimmed().toUpper();
    // only what differs from the order's own NULLS placement
    if (n == QLatin1String("FIRST") && !desc)
        s += QStringLiteral(" NULLS FIRST");
    else if (n == QLatin1String("LAST") && desc)
        s += QStringLiteral(" NULLS LAST");
    if (!op.trimmed().isEmpty())
        s += QStringLiteral(" WITH ") + op.trimmed();
    return s;
}

QString referentialAction(QChar code)
{
    switch (code.toLatin1()) {
    case 'r':
        return QStringLiteral("RESTRICT");
    case 'c':
        return QStringLiteral("CASCADE");
    case 'n':
        return QStringLiteral("SET NULL");
    case 'd':
        return QStringLiteral("SET DEFAULT");
    default:
        return QStringLiteral("NO ACTION");
    }
}

QStringList indexKeyColumns(pg::Connection &conn, const QString &schema, const QString &index)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral(
                 "SELECT a.attname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                 "JOIN pg_index i ON i.indexrelid = c.oid "
                 "CROSS JOIN LATERAL generate_series(1, %1) AS s(k) "
                 "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[s.k - 1] "
                 "WHERE n.nspname = :SCHEMA AND c.relname = :NAME ORDER BY s.k")
                 .arg(conn.serverVersion() >= 110000 ? QStringLiteral("i.indnkeyatts")
                                                     : QStringLiteral("i.indnatts")));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("NAME")).setAsString(index);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

ConstraintDef loadConstraintDef(pg::Connection &conn, const QString &schema, const QString &table,
                                const QString &name)
{
    ConstraintDef def;
    def.schema = schema;
    def.table = table;
    def.name = name;
    const int ver = conn.serverVersion();
    const QString nkeys = ver >= 110000 ? QStringLiteral("i.indnkeyatts") : QStringLiteral("i.indnatts");
    pg::Query q(&conn);
    q.setSQL(QStringLiteral(
        "SELECT co.oid, co.contype::text, COALESCE(pg_get_expr(co.conbin, co.conrelid), ''), "
        "COALESCE(fn.nspname, ''), COALESCE(ft.relname, ''), COALESCE(ci.relname, ''), "
        "co.confupdtype::text, co.confdeltype::text, co.confmatchtype::text, "
        "co.condeferrable, co.condeferred, co.convalidated, co.connoinherit, "
        "co.conindid, COALESCE(ts.spcname, ''), COALESCE(am.amname, ''), "
        "COALESCE(pg_get_expr(i.indpred, i.indrelid), '') "
        "FROM pg_constraint co JOIN pg_class t ON t.oid = co.conrelid "
        "JOIN pg_namespace n ON n.oid = t.relnamespace "
        "LEFT JOIN pg_class ft ON ft.oid = co.confrelid "
        "LEFT JOIN pg_namespace fn ON fn.oid = ft.relnamespace "
        "LEFT JOIN pg_class ci ON ci.oid = co.conindid "
        "LEFT JOIN pg_index i ON i.indexrelid = co.conindid "
        "LEFT JOIN pg_am am ON am.oid = ci.relam "
        "LEFT JOIN pg_tablespace ts ON ts.oid = ci.reltablespace "
        "WHERE n.nspname = :SCHEMA AND t.relname = :TABLE AND co.conname = :NAME"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("TABLE")).setAsString(table);
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    if (q.eof())
        return def;
    def.found = true;
    def.oid = q.fields(0).asLargeInt();
    def.kind = q.fields(1).asString().front();
    def.check = q.fields(2).asString();
    def.refSchema = q.fields(3).asString();
    def.refTable = q.fields(4).asString();
    auto code = [&](int i) {
        const QString s = q.fields(i).asString();
        return s.isEmpty() ? QLatin1Char(' ') : s.front();
    };
    def.onUpdate = code(6);
    def.onDelete = code(7);
    def.match = code(8);
    def.deferrable = q.fields(9).asBoolean();
    def.initiallyDeferred = q.fields(10).asBoolean();
    def.notValid = !q.fields(11).asBoolean();
    def.noInherit = q.fields(12).asBoolean();
    const qint64 indexOid = q.fields(13).asLargeInt();
    const QString indexName = q.fields(5).asString();
    const QString tablespace = q.fields(14).asString();
    const QString method = q.fields(15).asString();
    const QString predicate = q.fields(16).asString();

    if (def.kind == QLatin1Char('f')) {
        def.refIndex = indexName;
        pg::Query k(&conn);
        k.setSQL(QStringLiteral(
            "SELECT a.attname, fa.attname FROM pg_constraint co "
            "CROSS JOIN LATERAL generate_subscripts(co.conkey, 1) AS s(i) "
            "JOIN pg_attribute a ON a.attrelid = co.conrelid AND a.attnum = co.conkey[s.i] "
            "JOIN pg_attribute fa ON fa.attrelid = co.confrelid AND fa.attnum = co.confkey[s.i] "
            "WHERE co.oid = :OID ORDER BY s.i"));
        k.paramByName(QStringLiteral("OID")).setAsInteger(def.oid);
        k.open();
        for (; !k.eof(); k.next()) {
            def.fkColumns << k.fields(0).asString();
            def.refColumns << k.fields(1).asString();
        }
        return def;
    }
    if (def.kind != QLatin1Char('p') && def.kind != QLatin1Char('u') && def.kind != QLatin1Char('x'))
        return def;

    def.tablespace = tablespace;
    def.method = method;
    def.predicate = predicate;
    // the index's elements in key order; for an exclusion constraint with
    // its operator class, order and exclusion operator each
    pg::Query k(&conn);
    k.setSQL(QStringLiteral(
                 "SELECT s.k, %1, COALESCE(a.attname, ''), pg_get_indexdef(i.indexrelid, s.k::int, false), "
                 "COALESCE(oc.opcname, ''), COALESCE(ocn.nspname, ''), i.indoption[s.k - 1]::int, "
                 "COALESCE(op.oprname, ''), COALESCE(opn.nspname, '') "
                 "FROM pg_index i CROSS JOIN LATERAL generate_series(1, i.indnatts) AS s(k) "
                 "LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[s.k - 1] "
                 "AND i.indkey[s.k - 1] <> 0 "
                 "LEFT JOIN pg_opclass oc ON oc.oid = i.indclass[s.k - 1] "
                 "LEFT JOIN pg_namespace ocn ON ocn.oid = oc.opcnamespace "
                 "LEFT JOIN pg_constraint co ON co.oid = :CONOID "
                 "LEFT JOIN pg_operator op ON op.oid = co.conexclop[s.k] "
                 "LEFT JOIN pg_namespace opn ON opn.oid = op.oprnamespace "
                 "WHERE i.indexrelid = :IDX ORDER BY s.k")
                 .arg(nkeys));
    k.paramByName(QStringLiteral("CONOID")).setAsInteger(def.oid);
    k.paramByName(QStringLiteral("IDX")).setAsInteger(indexOid);
    k.open();
    for (; !k.eof(); k.next()) {
        const int pos = k.fields(0).asInteger();
        const bool key = pos <= k.fields(1).asInteger();
        const QString column = k.fields(2).asString();
        if (!key) {
            def.include << column;
            continue;
        }
        if (def.kind != QLatin1Char('x')) {
            def.columns << column;
            continue;
        }
        ExcludeElement e;
        e.column = column;
        if (column.isEmpty())
            e.expression = k.fields(3).asString();
        e.opclass = qualifiedIfNeeded(k.fields(5).asString(), QuoteCatalogIdent(k.fields(4).asString(), false));
        const int option = k.fields(6).asInteger();
        const bool desc = option & 1, nullsFirst = option & 2;
        e.order = desc ? QStringLiteral("DESC") : QStringLiteral("ASC");
        e.nulls = nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST");
        const QString op = k.fields(7).asString();
        const QString opSchema = k.fields(8).asString();
        e.op = opSchema.isEmpty() || opSchema == QLatin1String("pg_catalog")
            ? op
            : QStringLiteral("OPERATOR(") + QuoteCatalogIdent(opSchema) + QLatin1Char('.') + op + QLatin1Char(')');
        def.elements << e;
    }
    return def;
}

QStringList createConstraintSQL(const ConstraintDef &def, const ConstraintScriptOptions &opts)
{
    QStringList s;
    s << QStringLiteral("ALTER TABLE ") + opts.tablePrefix + QuoteCatalogIdent(def.table)
             + QStringLiteral(" ADD CONSTRAINT ") + QuoteCatalogIdent(def.name);
    const QString include =
        def.include.isEmpty() ? QString() : QStringLiteral(" INCLUDE (") + quotedList(def.include) + QLatin1Char(')');
    switch (def.kind.toLatin1()) {
    case 'p':
        s << QStringLiteral("PRIMARY KEY (") + quotedList(def.columns) + QLatin1Char(')') + include;
        break;
    case 'u':
        s << QStringLiteral("UNIQUE (") + quotedList(def.columns) + QLatin1Char(')') + include;
        break;
    case 'c': {
        QString text = def.check;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        s << QStringLiteral("CHECK ") + parenthesise(text) + (def.noInherit ? QStringLiteral(" NO INHERIT") : QString());
        break;
    }
    case 'f': {
        QString line = QStringLiteral("FOREIGN KEY (") + quotedList(def.fkColumns) + QStringLiteral(") REFERENCES ")
            + QuoteCatalogIdent(def.refSchema) + QLatin1Char('.') + QuoteCatalogIdent(def.refTable) + QLatin1Char('(')
            + quotedList(def.refColumns) + QLatin1Char(')');
        if (def.match == QLatin1Char('f'))
            line += QStringLiteral(" MATCH FULL");
        else if (def.match == QLatin1Char('p'))
            line += QStringLiteral(" MATCH PARTIAL");
        line += QStringLiteral(" ON UPDATE ") + referentialAction(def.onUpdate);
        line += QStringLiteral(" ON DELETE ") + referentialAction(def.onDelete);
        s << line;
        break;
    }
    case 'x': {
        QStringList items;
        for (const ExcludeElement &e : def.elements)
            if (!e.column.trimmed().isEmpty() || !e.expression.trimmed().isEmpty())
                items << e.sql();
        s << QStringLiteral("EXCLUDE USING ") + def.method.toLower() + QStringLiteral(" (")
                 + items.join(QStringLiteral(", ")) + QLatin1Char(')') + include;
        break;
    }
    default:
        break;
    }
    const bool indexed = def.kind == QLatin1Char('p') || def.kind == QLatin1Char('u') || def.kind == QLatin1Char('x');
    if (indexed && opts.usingIndex && !def.tablespace.isEmpty())
        s << QStringLiteral("USING INDEX") << QStringLiteral("TABLESPACE ") + QuoteCatalogIdent(def.tablespace);
    if (def.kind == QLatin1Char('x') && !def.predicate.trimmed().isEmpty())
        s << QStringLiteral("WHERE ") + parenthesise(def.predicate);
    QString tail;
    if (def.deferrable)
        tail += QStringLiteral(" DEFERRABLE");
    if (def.deferrable && def.initiallyDeferred)
        tail += QStringLiteral(" INITIALLY DEFERRED");
    if (def.notValid && (def.kind == QLatin1Char('f') || def.kind == QLatin1Char('c')))
        tail += QStringLiteral(" NOT VALID");
    s.last() += tail;
    s << QStringLiteral(";");
    return s;
}

QStringList dropConstraintSQL(const ConstraintDef &def)
{
    return {QStringLiteral("ALTER TABLE ") + QuoteCatalogIdent(def.schema) + QLatin1Char('.')
                + QuoteCatalogIdent(def.table) + QStringLiteral(" DROP CONSTRAINT ") + QuoteCatalogIdent(def.name),
            QStringLiteral(";")};
}

} // namespace ddl
