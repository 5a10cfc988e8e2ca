#include "view.h"

#include "pgquery.h"
#include "qxsub_text.h"

namespace ddl {

namespace {

const QStringList &timeTypes()
{
    static const QStringList t = {
        QStringLiteral("time with time zone"),         QStringLiteral("time with time zone[]"),
        QStringLiteral("time without time zone"),      QStringLiteral("time without time zone[]"),
        QStringLiteral("timestamp with time zone"),    QStringLiteral("timestamp with time zone[]"),
        QStringLiteral("timestamp without time zone"), QStringLiteral("timestamp without time zone[]"),
    };
    return t;
}

QString kindWord(const ViewDef &def)
{
    return def.materialized ? QStringLiteral("MATERIALIZED VIEW") : QStringLiteral("VIEW");
}

} // namespace

ViewDef loadViewDef(pg::Connection &conn, const QString &schema, const QString &name)
{
    return loadViewDefs(conn, {ObjectRef{schema, name}}).constFirst();
}

QStringList viewColumnListLines(const QStringList &columns)
{
    QStringList out;
    QString line = QStringLiteral("    (");
    for (int i = 0; i < columns.size(); ++i) {
        line += QuoteCatalogIdent(columns.at(i)) + QLatin1Char(',');
        if (line.length() > 70 && i < columns.size() - 1) {
            out << line;
            line = QStringLiteral("    ");
        }
    }
    line.chop(1);
    out << line + QLatin1Char(')');
    return out;
}

QStringList viewCreateSQL(const ViewDef &def, const ViewScriptOptions &o)
{
    QStringList s;
    const QString target = o.prefix + QuoteCatalogIdent(def.name);
    const QString head = def.materialized ? QStringLiteral("CREATE MATERIALIZED VIEW ")
                                          : QStringLiteral("CREATE OR REPLACE VIEW ");
    QStringList names;
    for (const ViewColumn &c : def.columns)
        names << c.name;
    // the check option follows the query; the other options go in WITH
    QStringList with;
    QString checkOption;
    for (const QString &opt : def.options) {
        if (opt.startsWith(QLatin1String("check_option=")))
            checkOption = opt.mid(13).toUpper();
        else
            with << opt;
    }
    const QString withText = with.isEmpty() ? QString() : QStringLiteral("WITH (") + with.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (o.columnList && !names.isEmpty()) {
        s << head + target;
        s << viewColumnListLines(names);
        if (!withText.isEmpty())
            s << withText;
        s << QStringLiteral("AS");
    } else {
        s << head + target + (withText.isEmpty() ? QString() : QLatin1Char(' ') + withText) + QStringLiteral(" AS");
    }
    QString body = def.definition;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The server's text ends the query with ";"; the statement's own ";"
    // line follows, so the query's is dropped (and a check option or a
    // materialized view's data clause goes before the end).
    while (!body.isEmpty() && body.back().isSpace())
        body.chop(1);
    if (body.endsWith(QLatin1Char(';')))
        body.chop(1);
    if (!checkOption.isEmpty() && !def.materialized)
        body += QStringLiteral("\n  WITH ") + checkOption + QStringLiteral(" CHECK OPTION");
    if (def.materialized)
        body += def.populated ? QStringLiteral("\n  WITH DATA") : QStringLiteral("\n  WITH NO DATA");
    s << body.split(QLatin1Char('\n'));
    s << QStringLiteral(";");
    if (!def.comment.isEmpty())
        s << QStringLiteral("COMMENT ON ") + kindWord(def) + QLatin1Char(' ') + target + QStringLiteral(" IS ")
                 + QuoteLiteral(def.comment)
          << QStringLiteral(";");
    for (const ViewColumn &c : def.columns)
        if (!c.name.isEmpty() && !c.comment.isEmpty())
            s << QStringLiteral("COMMENT ON COLUMN ") + target + QLatin1Char('.') + QuoteCatalogIdent(c.name)
                     + QStringLiteral(" IS ") + QuoteLiteral(c.comment)
              << QStringLiteral(";");
    return s;
}

QStringList viewCommentSQL(const ViewDef &before, const ViewDef &after, const QString &prefix)
{
    QStringList s;
    const QString target = prefix + QuoteCatalogIdent(after.name);
    if (after.comment != before.comment)
        s << QStringLiteral("COMMENT ON ") + kindWord(after) + QLatin1Char(' ') + target + QStringLiteral(" IS ")
                 + QuoteLiteral(after.comment)
          << QStringLiteral(";");
    for (int i = 0; i < after.columns.size(); ++i) {
        const ViewColumn &c = after.columns.at(i);
        const QString old = i < before.columns.size() ? before.columns.at(i).comment : QString();
        if (!c.name.isEmpty() && c.comment != old)
            s << QStringLiteral("COMMENT ON COLUMN ") + target + QLatin1Char('.') + QuoteCatalogIdent(c.name)
                     + QStringLiteral(" IS ") + QuoteLiteral(c.comment)
              << QStringLiteral(";");
    }
    return s;
}

QString viewDropSQL(const ViewDef &def)
{
    return QStringLiteral("DROP ") + kindWord(def) + QLatin1Char(' ') + QuoteCatalogIdent(def.schema)
           + QLatin1Char('.') + QuoteCatalogIdent(def.name);
}

QVector<ViewDef> loadViewDefs(pg::Connection &conn, const QVector<ObjectRef> &views)
{
    QVector<ViewDef> out(views.size());
    for (int i = 0; i < views.size(); ++i) {
        out[i].schema = views.at(i).schema;
        out[i].name = views.at(i).name;
    }
    if (views.isEmpty())
        return out;
    // The asked names as two arrays, unnested with their position: each row
    // says which asked view it belongs to, so one statement serves them all
    // (and a name asked twice is filled twice).
    const QString asked = QStringLiteral(
        "FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:NAMES AS text[])) WITH ORDINALITY AS o(nsp, rel, ord) "
        "JOIN pg_namespace n ON n.nspname = o.nsp "
        "JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.rel AND c.relkind IN ('v', 'm') ");
    const QString schemas = schemaArrayLiteral(views);
    const QString names = nameArrayLiteral(views);
    auto at = [&](const pg::Query &q) -> ViewDef * {
        const qint64 i = q.fields(0).asLargeInt() - 1;
        return i >= 0 && i < out.size() ? &out[int(i)] : nullptr;
    };

    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT o.ord, c.relkind, pg_get_viewdef(c.oid), d.description, "
                            "CASE WHEN c.relkind = 'm' THEN c.relispopulated ELSE true END, "
                            "array_to_string(c.reloptions, chr(1)) ")
             + asked
             + QStringLiteral("LEFT JOIN pg_description d ON d.objoid = c.oid "
                              " AND d.classoid = 'pg_class'::regclass AND d.objsubid = 0 "
                              "ORDER BY o.ord"));
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemas);
    q.paramByName(QStringLiteral("NAMES")).setAsString(names);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        ViewDef *def = at(q);
        if (!def)
            continue;
        def->found = true;
        def->materialized = q.fields(1).asString() == QLatin1String("m");
        def->definition = q.fields(2).asString();
        def->comment = q.fields(3).asString();
        def->populated = q.fields(4).asBoolean();
        const QString options = q.fields(5).asString();
        def->options = options.isEmpty() ? QStringList() : options.split(QChar(1));
    }

    pg::Query c(&conn);
    c.setSQL(QStringLiteral("SELECT o.ord, a.attname, format_type(a.atttypid, NULL), "
                            "format_type(a.atttypid, a.atttypmod), a.atttypmod, d.description ")
             + asked
             + QStringLiteral("JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                              "LEFT JOIN pg_description d ON d.objoid = c.oid "
                              " AND d.classoid = 'pg_class'::regclass AND d.objsubid = a.attnum "
                              "ORDER BY o.ord, a.attnum"));
    c.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemas);
    c.paramByName(QStringLiteral("NAMES")).setAsString(names);
    c.open();
    for (c.first(); !c.eof(); c.next()) {
        ViewDef *def = at(c);
        if (!def || !def->found)
            continue;
        ViewColumn col;
        col.name = c.fields(1).asString();
        const QString type = c.fields(2).asString();
        const int typmod = c.fields(4).asInteger();
        if (timeTypes().contains(type)) {
            col.type = c.fields(3).asString();
        } else if (PgIntervalTypes.contains(type)) {
            col.type = GetIntervalTypeText(type, typmod);
            col.length = GetTypeModText(type, typmod);
        } else {
            col.type = type;
            col.length = GetTypeModText(type, typmod);
        }
        col.comment = c.fields(5).asString();
        def->columns << col;
    }
    return out;
}

} // namespace ddl
