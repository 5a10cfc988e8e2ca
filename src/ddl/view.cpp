/*
 * Loads views and materialized views from the catalog and writes the statements that create,
 * comment, drop and refresh them. loadViewDefs fills one ViewDef for each asked view, and the
 * script functions turn it into lists of lines in which a ";" entry closes each statement. What a
 * view carries besides its definition, such as indexes, owner and grants, is gathered by
 * loadViewDependents and written back by viewDependentsSQL, which expects the view to exist by
 * then. viewDifferences compares two loaded definitions, and viewsReplacedBy finds the existing
 * views a script names for replacement.
 */
#include "ddl/view.h"

#include "platform/pg/pgquery.h"
#include "ddl/catalogpath.h"
#include "ddl/ddlquote.h"
#include "ddl/objectops.h"
#include "sqltext/sqllines.h"

namespace ddl {

namespace {

// The types whose modifier stands inside the name, as in timestamp(3) with time zone. They are
// listed as format_type gives them without a modifier, because loadViewDefs compares that form
// before it takes the full text.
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

// COMMENT ON and ALTER need the word for the right kind: the server refuses COMMENT ON VIEW for a
// materialized view.
QString kindWord(const ViewDef &def)
{
    return def.materialized ? QStringLiteral("MATERIALIZED VIEW") : QStringLiteral("VIEW");
}

} // namespace

ViewDef loadViewDef(pg::Connection &conn, const QString &schema, const QString &name)
{
    // loadViewDefs returns one entry for each asked name even when no view has it, so constFirst()
    // has something to take. Callers tell a missing view by its found flag.
    return loadViewDefs(conn, {ObjectRef{schema, name}}).constFirst();
}

// Needs at least one column: with none, the chop at the end would take the opening parenthesis.
// viewCreateSQL checks for that before it calls.
QStringList viewColumnListLines(const QStringList &columns, sqltext::NameCase nameCase)
{
    QStringList out;
    QString line = QStringLiteral("    (");
    for (int i = 0; i < columns.size(); ++i) {
        line += sqltext::quoteCatalogIdent(columns.at(i), nameCase) + QLatin1Char(',');
        // The width is tested after a name is added, so a line may run past 70 by that name. The
        // last column never starts a new line, since its comma must still be on the current one
        // when chop() replaces it with ")".
        if (line.length() > 70 && i < columns.size() - 1) {
            out << line;
            line = QStringLiteral("    ");
        }
    }
    line.chop(1);
    out << line + QLatin1Char(')');
    return out;
}

QStringList viewCreateSQL(const ViewDef &def, const ViewScriptOptions &o, sqltext::NameCase nameCase)
{
    QStringList s;
    // The prefix goes in as given, so it must bring its own quoting and dot, or be empty for a
    // bare name.
    const QString target = o.prefix + sqltext::quoteCatalogIdent(def.name, nameCase);
    // The server has no OR REPLACE for a materialized view, so that script works only where the
    // name is free.
    const QString head = def.materialized ? QStringLiteral("CREATE MATERIALIZED VIEW ")
                                          : QStringLiteral("CREATE OR REPLACE VIEW ");
    QStringList names;
    for (const ViewColumn &c : def.columns)
        names << c.name;
    // the check option follows the query; the other options go in WITH
    QStringList with;
    QString checkOption;
    // Options arrive as name=value. "check_option=" is 13 characters long, so check_option=local
    // leaves "local", which becomes WITH LOCAL CHECK OPTION after the query.
    for (const QString &opt : def.options) {
        if (opt.startsWith(QLatin1String("check_option=")))
            checkOption = opt.mid(13).toUpper();
        else
            with << opt;
    }
    const QString withText = with.isEmpty() ? QString() : QStringLiteral("WITH (") + with.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (o.columnList && !names.isEmpty()) {
        s << head + target;
        s << viewColumnListLines(names, nameCase);
        if (!withText.isEmpty())
            s << withText;
        s << QStringLiteral("AS");
    } else {
        s << head + target + (withText.isEmpty() ? QString() : QLatin1Char(' ') + withText) + QStringLiteral(" AS");
    }
    QString body = SqlTextLines(def.definition).join(QLatin1Char('\n'));
    // The server's text ends the query with ";"; the statement's own ";"
    // line follows, so the query's is dropped (and a check option or a
    // materialized view's data clause goes before the end).
    while (!body.isEmpty() && body.back().isSpace())
        body.chop(1);
    // The trailing blanks had to go first: in "SELECT 1;\n" the line break would hide the ";" from
    // this test.
    if (body.endsWith(QLatin1Char(';')))
        body.chop(1);
    if (!checkOption.isEmpty() && !def.materialized)
        body += QStringLiteral("\n  WITH ") + checkOption + QStringLiteral(" CHECK OPTION");
    // Written for both states, so a view that held no data when it was loaded is created empty
    // again.
    if (def.materialized)
        body += def.populated ? QStringLiteral("\n  WITH DATA") : QStringLiteral("\n  WITH NO DATA");
    // Split again so that each line of the query is an entry of its own, like the rest of the
    // script.
    s << body.split(QLatin1Char('\n'));
    s << QStringLiteral(";");
    // The comments come after the CREATE because they need the object to exist. An empty one is
    // skipped, as a newly created view has none to clear.
    if (!def.comment.isEmpty())
        s << QStringLiteral("COMMENT ON ") + kindWord(def) + QLatin1Char(' ') + target + QStringLiteral(" IS ")
                 + QuoteLiteral(def.comment)
          << QStringLiteral(";");
    for (const ViewColumn &c : def.columns)
        if (!c.name.isEmpty() && !c.comment.isEmpty())
            s << QStringLiteral("COMMENT ON COLUMN ") + target + QLatin1Char('.')
                    + sqltext::quoteCatalogIdent(c.name, nameCase) + QStringLiteral(" IS ") + QuoteLiteral(c.comment)
              << QStringLiteral(";");
    // what the columns keep beyond the query
    for (const ViewColumn &c : def.columns) {
        // Begun for each column but used only where something is kept: a default for a plain view,
        // a statistics target for a materialized one. A target of 0 is a real setting and is
        // written; -1 stands for the server's default and is not.
        const QString column = QStringLiteral("ALTER ") + kindWord(def) + QLatin1Char(' ') + target
            + QStringLiteral(" ALTER COLUMN ") + sqltext::quoteCatalogIdent(c.name, nameCase);
        if (!c.defaultExpr.isEmpty() && !def.materialized)
            s << column + QStringLiteral(" SET DEFAULT ") + c.defaultExpr << QStringLiteral(";");
        if (c.statistics >= 0 && def.materialized)
            s << column + QStringLiteral(" SET STATISTICS ") + QString::number(c.statistics) << QStringLiteral(";");
    }
    return s;
}

// Writes only the comments that changed. Unlike viewCreateSQL it also writes one that became
// empty, since the old comment would otherwise stay on the view.
QStringList viewCommentSQL(
    const ViewDef &before, const ViewDef &after, const QString &prefix, sqltext::NameCase nameCase)
{
    QStringList s;
    const QString target = prefix + sqltext::quoteCatalogIdent(after.name, nameCase);
    if (after.comment != before.comment)
        s << QStringLiteral("COMMENT ON ") + kindWord(after) + QLatin1Char(' ') + target + QStringLiteral(" IS ")
                 + QuoteLiteral(after.comment)
          << QStringLiteral(";");
    for (int i = 0; i < after.columns.size(); ++i) {
        const ViewColumn &c = after.columns.at(i);
        // Columns are paired by position, not by name. One beyond the end of before counts as
        // having had no comment: with two columns before and three after, the third is written
        // only if its comment isn't empty.
        const QString old = i < before.columns.size() ? before.columns.at(i).comment : QString();
        if (!c.name.isEmpty() && c.comment != old)
            s << QStringLiteral("COMMENT ON COLUMN ") + target + QLatin1Char('.')
                    + sqltext::quoteCatalogIdent(c.name, nameCase) + QStringLiteral(" IS ") + QuoteLiteral(c.comment)
              << QStringLiteral(";");
    }
    return s;
}

// Takes its names from the definition and always gives the schema, so the search path can't lead
// the drop to another view. cascade and ifExists keep their declared defaults.
QString viewDropSQL(const ViewDef &def, sqltext::NameCase nameCase)
{
    return viewDropStatement(sqltext::quoteCatalogIdent(def.schema, nameCase) + QLatin1Char('.')
                                 + sqltext::quoteCatalogIdent(def.name, nameCase),
                             def.materialized);
}

// The view's name goes in as given, so the caller quotes it and adds the schema.
QStringList materializedViewRefreshSQL(const QString &view)
{
    return {QStringLiteral("REFRESH MATERIALIZED VIEW ") + view, QStringLiteral(";")};
}

QString viewDropStatement(const QString &view, bool materialized, bool cascade, bool ifExists)
{
    return dropStatement(materialized ? "MATERIALIZED VIEW" : "VIEW", view, cascade, ifExists);
}

// The result has the size and order of views. Two statements fill it, the views first and then
// their columns, however many views are asked for.
QVector<ViewDef> loadViewDefs(pg::Connection &conn, const QVector<ObjectRef> &views)
{
    QVector<ViewDef> out(views.size());
    // The names are set before anything is read, so an entry for a view that doesn't exist still
    // says which one was asked for.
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
    // ORDINALITY counts from 1 and the vector from 0, so row 1 fills out[0]. The pointer stays
    // valid because out isn't resized after this point.
    auto at = [&](const pg::Query &q) -> ViewDef * {
        const qint64 i = q.fields(0).asLargeInt() - 1;
        return i >= 0 && i < out.size() ? &out[int(i)] : nullptr;
    };

    pg::Query q(&conn);
    // The LEFT JOIN keeps views that have no comment, and objsubid 0 picks the view's own comment
    // rather than a column's. Options are joined with chr(1), because a comma could be part of a
    // value.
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
        // Splitting an empty string would give one empty option, and viewCreateSQL would then
        // write "WITH ()".
        def->options = options.isEmpty() ? QStringList() : options.split(QChar(1));
    }

    pg::Query c(&conn);
    // The type is asked for twice, without and with its modifier, so the loop can choose how to
    // show it. Each privilege becomes grantee|grantor|privilege|g, the last part empty without
    // grant option, and chr(1) stands between entries. The order by attnum matters, since columns
    // are appended as they come and later compared by position.
    c.setSQL(QStringLiteral("SELECT o.ord, a.attname, format_type(a.atttypid, NULL), "
                            "format_type(a.atttypid, a.atttypmod), a.atttypmod, d.description, "
                            "pg_get_expr(ad.adbin, ad.adrelid), COALESCE(a.attstattarget, -1), "
                            "(SELECT string_agg(CASE WHEN x.grantee = 0 THEN 'public' ELSE pg_get_userbyid(x.grantee) END "
                            "  || '|' || pg_get_userbyid(x.grantor) || '|' || x.privilege_type || '|' "
                            "  || CASE WHEN x.is_grantable THEN 'g' ELSE '' END, chr(1) ORDER BY x.n) "
                            " FROM aclexplode(a.attacl) WITH ORDINALITY AS x(grantor, grantee, privilege_type, is_grantable, n)) ")
             + asked
             + QStringLiteral("JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                              "LEFT JOIN pg_description d ON d.objoid = c.oid "
                              " AND d.classoid = 'pg_class'::regclass AND d.objsubid = a.attnum "
                              "LEFT JOIN pg_attrdef ad ON ad.adrelid = c.oid AND ad.adnum = a.attnum "
                              "ORDER BY o.ord, a.attnum"));
    c.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemas);
    c.paramByName(QStringLiteral("NAMES")).setAsString(names);
    c.open();
    for (c.first(); !c.eof(); c.next()) {
        ViewDef *def = at(c);
        // A view the first statement didn't find is passed over here too, so an entry with found
        // unset never has columns.
        if (!def || !def->found)
            continue;
        ViewColumn col;
        col.name = c.fields(1).asString();
        const QString type = c.fields(2).asString();
        const int typmod = c.fields(4).asInteger();
        // For these types the modifier is already part of the text, so length is left unset;
        // timestamp(3) without time zone is kept whole in type.
        if (timeTypes().contains(type)) {
            col.type = c.fields(3).asString();
        } else if (sqltext::typeBaseName(type) == QLatin1String("interval")) {
            // An interval's modifier holds both its fields and its precision, so the type text and
            // the length are each worked out from it.
            col.type = GetIntervalTypeText(type, typmod);
            col.length = GetTypeModText(type, typmod);
        } else {
            col.type = type;
            col.length = GetTypeModText(type, typmod);
        }
        col.comment = c.fields(5).asString();
        col.defaultExpr = c.fields(6).asString();
        col.statistics = c.fields(7).asInteger();
        const QString acl = c.fields(8).asString();
        if (!acl.isEmpty())
            col.acl = acl.split(QChar(1));
        def->columns << col;
    }
    return out;
}

// Looks the view up once by name and then works from its oid. If no view has the name, the result
// comes back as constructed, with no owner.
ViewDependents loadViewDependents(pg::Connection &conn, const QString &schema, const QString &name)
{
    ViewDependents d;
    pg::Query q(&conn);
    q.setSQL(QStringLiteral(
        "SELECT pg_get_userbyid(c.relowner), current_user, c.relacl IS NULL, c.oid "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = :SCHEMA AND c.relname = :NAME AND c.relkind IN ('v', 'm')"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    if (q.eof())
        return d;
    d.owner = q.fields(0).asString();
    d.currentUser = q.fields(1).asString();
    // A null relacl means the privileges were never changed from the default. That must be told
    // apart from an empty list, because both give no rows in the grants query below.
    d.aclDefault = q.fields(2).asBoolean();
    const quint32 oid = q.fields(3).asOid();

    pg::Query i(&conn);
    i.setSQL(QStringLiteral(
        "SELECT ic.relname, pg_get_indexdef(x.indexrelid), COALESCE(obj_description(x.indexrelid, 'pg_class'), '') "
        "FROM pg_index x JOIN pg_class ic ON ic.oid = x.indexrelid WHERE x.indrelid = CAST(:OID AS oid) "
        "ORDER BY ic.relname"));
    i.paramByName(QStringLiteral("OID")).setAsOid(oid);
    i.open();
    for (i.first(); !i.eof(); i.next())
        d.indexes.push_back({i.fields(0).asString(), i.fields(1).asString(), i.fields(2).asString()});

    pg::Query g(&conn);
    // Grantee 0 is everyone and comes back as 'public'. Each entry is grantee, grantor, privilege,
    // then "g" or nothing for the grant option; later code reads these by position.
    g.setSQL(QStringLiteral(
        "SELECT CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END, "
        "pg_get_userbyid(a.grantor), a.privilege_type, a.is_grantable "
        "FROM pg_class c, aclexplode(c.relacl) WITH ORDINALITY a "
        "WHERE c.oid = CAST(:OID AS oid) ORDER BY a.ordinality"));
    g.paramByName(QStringLiteral("OID")).setAsOid(oid);
    g.open();
    for (g.first(); !g.eof(); g.next())
        d.grants.push_back({g.fields(0).asString(), g.fields(1).asString(), g.fields(2).asString(),
                            g.fields(3).asBoolean() ? QStringLiteral("g") : QString()});

    pg::Query cg(&conn);
    // The same parts as for the view's grants but with the column's name in front, so each
    // position is one higher.
    cg.setSQL(QStringLiteral(
        "SELECT x.attname, CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END, "
        "pg_get_userbyid(a.grantor), a.privilege_type, a.is_grantable "
        "FROM pg_attribute x, aclexplode(x.attacl) WITH ORDINALITY a "
        "WHERE x.attrelid = CAST(:OID AS oid) AND x.attnum > 0 AND NOT x.attisdropped "
        "ORDER BY x.attnum, a.ordinality"));
    cg.paramByName(QStringLiteral("OID")).setAsOid(oid);
    cg.open();
    for (cg.first(); !cg.eof(); cg.next())
        d.columnGrants.push_back({cg.fields(0).asString(), cg.fields(1).asString(), cg.fields(2).asString(),
                                  cg.fields(3).asString(), cg.fields(4).asBoolean() ? QStringLiteral("g") : QString()});

    pg::Query v(&conn);
    // A view depends on what it reads through its rewrite rule, so the path goes from pg_depend to
    // the rule and on to the rule's view. The view's own rule refers to it as well, hence the test
    // on r.oid. DISTINCT is needed because each column used has its own dependency row.
    v.setSQL(QStringLiteral(
        "SELECT DISTINCT CASE r.relkind WHEN 'm' THEN 'MATERIALIZED VIEW ' ELSE 'VIEW ' END "
        "|| quote_ident(rn.nspname) || '.' || quote_ident(r.relname) "
        "FROM pg_depend dp JOIN pg_rewrite rw ON rw.oid = dp.objid "
        "JOIN pg_class r ON r.oid = rw.ev_class JOIN pg_namespace rn ON rn.oid = r.relnamespace "
        "WHERE dp.classid = 'pg_rewrite'::regclass AND dp.refclassid = 'pg_class'::regclass "
        "AND dp.refobjid = CAST(:OID AS oid) AND r.oid <> CAST(:OID AS oid) ORDER BY 1"));
    v.paramByName(QStringLiteral("OID")).setAsOid(oid);
    v.open();
    for (v.first(); !v.eof(); v.next())
        d.views << v.fields(0).asString();
    return d;
}

// Writes indexes, then the owner, then privileges. The owner comes before the grants so that they
// are applied to the view under its final owner. The dependent views in deps.views are not part of
// this script.
QStringList viewDependentsSQL(
    const ViewDependents &deps, const QString &schema, const QString &name, sqltext::NameCase nameCase)
{
    QStringList s;
    const QString prefix = sqltext::quoteCatalogIdent(schema, nameCase) + QLatin1Char('.');
    const QString target = prefix + sqltext::quoteCatalogIdent(name, nameCase);
    for (const ViewDependents::Index &ix : deps.indexes) {
        s << ix.definition << QStringLiteral(";");
        if (!ix.comment.isEmpty()) {
            // the index lives in the view's schema
            s << QStringLiteral("COMMENT ON INDEX ") + prefix + sqltext::quoteCatalogIdent(ix.name, nameCase)
                    + QStringLiteral(" IS ") + QuoteLiteral(ix.comment)
              << QStringLiteral(";");
        }
    }
    // A view just created belongs to the current user, so the owner is written only when it was
    // another role. ALTER TABLE accepts both kinds of view.
    if (!deps.owner.isEmpty() && deps.owner != deps.currentUser)
        s << QStringLiteral("ALTER TABLE ") + target + QStringLiteral(" OWNER TO ")
                + sqltext::quoteCatalogIdent(deps.owner, nameCase)
          << QStringLiteral(";");
    if (!deps.aclDefault) {
        bool ownerFull = false;
        QStringList ownerKeywords;
        for (const QStringList &g : deps.grants)
            if (g.value(0) == deps.owner)
                ownerKeywords << g.value(2);
        // With seven or more entries the owner's privileges are left as creation gave them, and
        // those entries are skipped below. With fewer, everything is revoked first and the entries
        // are granted one by one: an owner holding only SELECT gets REVOKE ALL, then GRANT SELECT.
        ownerFull = ownerKeywords.size() >= 7;
        if (!ownerFull)
            s << QStringLiteral("REVOKE ALL ON TABLE ") + target + QStringLiteral(" FROM ")
                    + sqltext::quoteCatalogIdent(deps.owner, nameCase)
              << QStringLiteral(";");
        for (const QStringList &g : deps.grants) {
            if (g.value(0) == deps.owner && ownerFull)
                continue;
            // PUBLIC has to stay a bare keyword; quoted, it would name a role.
            const QString grantee = g.value(0) == QLatin1String("public")
                ? QStringLiteral("PUBLIC")
                : sqltext::quoteCatalogIdent(g.value(0), nameCase);
            s << QStringLiteral("GRANT ") + g.value(2) + QStringLiteral(" ON TABLE ") + target + QStringLiteral(" TO ")
                     + grantee + (g.value(3).isEmpty() ? QString() : QStringLiteral(" WITH GRANT OPTION"))
              << QStringLiteral(";");
        }
    }
    // Stands outside the aclDefault test because column privileges are stored apart from the
    // view's own, and can exist while those are still the default.
    for (const QStringList &g : deps.columnGrants) {
        const QString grantee = g.value(1) == QLatin1String("public")
            ? QStringLiteral("PUBLIC")
            : sqltext::quoteCatalogIdent(g.value(1), nameCase);
        s << QStringLiteral("GRANT ") + g.value(3) + QStringLiteral(" (")
                + sqltext::quoteCatalogIdent(g.value(0), nameCase) + QStringLiteral(") ON TABLE ") + target
                + QStringLiteral(" TO ") + grantee
                + (g.value(4).isEmpty() ? QString() : QStringLiteral(" WITH GRANT OPTION"))
          << QStringLiteral(";");
    }
    return s;
}

// A short list for showing, not for running. A grantee appears once however many privileges it
// holds: SELECT and INSERT for bob give "GRANT bob". The names of grantees are not quoted here,
// unlike those of indexes.
QStringList viewDependentsList(const ViewDependents &deps, sqltext::NameCase nameCase)
{
    QStringList out;
    for (const ViewDependents::Index &ix : deps.indexes)
        out << QStringLiteral("INDEX ") + sqltext::quoteCatalogIdent(ix.name, nameCase);
    QStringList grantees;
    for (const QStringList &g : deps.grants)
        if (g.value(0) != deps.owner && !grantees.contains(g.value(0)))
            grantees << g.value(0);
    if (!deps.aclDefault && !grantees.isEmpty())
        out << QStringLiteral("GRANT ") + grantees.join(QStringLiteral(", "));
    QStringList columnGrantees;
    for (const QStringList &g : deps.columnGrants)
        if (!columnGrantees.contains(g.value(1)))
            columnGrantees << g.value(1);
    if (!columnGrantees.isEmpty())
        out << QStringLiteral("GRANT (COLUMN) ") + columnGrantees.join(QStringLiteral(", "));
    return out;
}

// An empty result means that nothing compared here has changed. Any difference in the view itself
// adds one "VIEW" entry, and a view that is gone ends the comparison there, as it has no columns
// to compare.
QStringList viewDifferences(const ViewDef &shown, const ViewDef &live, sqltext::NameCase nameCase)
{
    QStringList out;
    if (!live.found || live.materialized != shown.materialized || live.definition != shown.definition
        || live.options != shown.options || live.populated != shown.populated) {
        out << QStringLiteral("VIEW");
        if (!live.found)
            return out;
    }
    if (live.comment != shown.comment)
        out << QStringLiteral("COMMENT");
    // Runs to the longer of the two lists, so added and removed columns count as differences. With
    // a and b shown but only a live, position 1 has no live column and gives COLUMN b. The shown
    // name is used where there is one.
    for (int i = 0; i < qMax(shown.columns.size(), live.columns.size()); ++i) {
        const ViewColumn *a = i < shown.columns.size() ? &shown.columns.at(i) : nullptr;
        const ViewColumn *b = i < live.columns.size() ? &live.columns.at(i) : nullptr;
        const bool same = a && b && a->name == b->name && a->type == b->type && a->length == b->length
                       && a->comment == b->comment && a->defaultExpr == b->defaultExpr && a->statistics == b->statistics;
        if (!same)
            out << QStringLiteral("COLUMN ") + sqltext::quoteCatalogIdent(a ? a->name : b->name, nameCase);
    }
    return out;
}

// Keeps only names that are existing plain views. A name that is still free, or that belongs to a
// table or a materialized view, drops out in the join.
QVector<ObjectRef> viewsReplacedBy(pg::Connection &conn, const QString &text)
{
    const QVector<ObjectRef> named = namedForReplace(conn, text, {QStringLiteral("VIEW")});
    QVector<ObjectRef> out;
    if (named.isEmpty())
        return out;
    // read whatever the session's search path makes of a bare type name
    const SystemSearchPath path(conn);
    pg::Query q(&conn);
    // Ordering by the position in the arrays returns the views in the order namedForReplace gave
    // them.
    q.setSQL(QStringLiteral(
        "SELECT n.nspname, c.relname "
        "FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:NAMES AS text[])) WITH ORDINALITY AS o(nsp, rel, ord) "
        "JOIN pg_namespace n ON n.nspname = o.nsp "
        "JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.rel AND c.relkind = 'v' "
        "ORDER BY o.ord"));
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(named));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(named));
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << ObjectRef{q.fields(0).asString(), q.fields(1).asString()};
    return out;
}

} // namespace ddl
