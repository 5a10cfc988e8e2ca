/*
 * Loads domains in two round trips, however many are asked, and turns one loaded definition into
 * SQL text. Both queries share a FROM clause that numbers the requested names, and that number
 * carries each row back to its slot in the result. The first query fills the single-valued
 * properties, the second appends the CHECK constraints.
 */
#include "domain.h"

#include "pgquery.h"
#include "ddlquote.h"


namespace ddl {

QVector<DomainDef> loadDomainDefs(pg::Connection &conn, const QVector<ObjectRef> &domains)
{
    QVector<DomainDef> out(domains.size());
    for (int i = 0; i < domains.size(); ++i) {
        out[i].schema = domains.at(i).schema;
        out[i].name = domains.at(i).name;
    }
    if (domains.isEmpty())
        return out;
    // The typtype test sits in the join, so a table type or enum of the same name yields no row
    // and its slot keeps found false.
    const QString asked = QStringLiteral(
        "FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:NAMES AS text[])) WITH ORDINALITY AS o(nsp, typ, ord) "
        "JOIN pg_namespace n ON n.nspname = o.nsp "
        "JOIN pg_type t ON t.typnamespace = n.oid AND t.typname = o.typ AND t.typtype = 'd' ");
    auto run = [&](pg::Query &q, const QString &sql) {
        q.setSQL(sql);
        q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(domains));
        q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(domains));
        q.open();
    };
    pg::Query q(&conn);
    // typtypmod goes into format_type, so a length or precision survives, as in numeric(10,2). A
    // collation equal to the base type's own comes back empty, and no COLLATE clause is written
    // for it.
    run(q, QStringLiteral(
               "SELECT o.ord, format_type(t.typbasetype, t.typtypmod), "
               "CASE WHEN t.typcollation <> 0 AND t.typcollation <> bt.typcollation "
               "THEN quote_ident(cn.nspname) || '.' || quote_ident(co.collname) ELSE '' END, "
               "COALESCE(pg_get_expr(t.typdefaultbin, 0), t.typdefault, ''), t.typnotnull, COALESCE(d.description, '') ")
               + asked
               + QStringLiteral(
                   "JOIN pg_type bt ON bt.oid = t.typbasetype "
                   "LEFT JOIN pg_collation co ON co.oid = t.typcollation "
                   "LEFT JOIN pg_namespace cn ON cn.oid = co.collnamespace "
                   "LEFT JOIN pg_description d ON d.objoid = t.oid AND d.classoid = CAST('pg_type' AS regclass) "
                   "AND d.objsubid = 0"));
    for (; !q.eof(); q.next()) {
        // WITH ORDINALITY counts from 1: ord 1 belongs to out[0].
        DomainDef &def = out[int(q.fields(0).asLargeInt()) - 1];
        def.found = true;
        def.baseType = q.fields(1).asString();
        def.collation = q.fields(2).asString();
        def.defaultValue = q.fields(3).asString();
        def.notNull = q.fields(4).asBoolean();
        def.comment = q.fields(5).asString();
    }
    q.close();
    // Ordering by name within a domain keeps the script the same from one read to the next.
    run(q, QStringLiteral("SELECT o.ord, c.conname, pg_get_constraintdef(c.oid) ") + asked
               + QStringLiteral("JOIN pg_constraint c ON c.contypid = t.oid AND c.contype = 'c' ORDER BY o.ord, c.conname"));
    for (; !q.eof(); q.next())
        out[int(q.fields(0).asLargeInt()) - 1].checks.push_back({q.fields(1).asString(), q.fields(2).asString()});
    q.close();
    return out;
}

QStringList domainCreateSQL(const DomainDef &def, const QString &prefix)
{
    QStringList s;
    s << QStringLiteral("CREATE DOMAIN ") + prefix + QuoteCatalogIdent(def.name) + QStringLiteral(" AS ") + def.baseType;
    // Already quoted by the query; quoting it again would break the name.
    if (!def.collation.isEmpty())
        s << QStringLiteral("COLLATE ") + def.collation;
    if (!def.defaultValue.isEmpty())
        s << QStringLiteral("DEFAULT ") + def.defaultValue;
    if (def.notNull)
        s << QStringLiteral("NOT NULL");
    for (const DomainCheck &c : def.checks)
        s << QStringLiteral("CONSTRAINT ") + QuoteCatalogIdent(c.name) + QLatin1Char(' ') + c.definition;
    s << QStringLiteral(";");
    if (!def.comment.isEmpty())
        s << QStringLiteral("COMMENT ON DOMAIN ") + prefix + QuoteCatalogIdent(def.name) + QStringLiteral(" IS ")
                 + QuoteLiteral(def.comment)
          << QStringLiteral(";");
    return s;
}

} // namespace ddl
