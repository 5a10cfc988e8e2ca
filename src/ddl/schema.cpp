/*
 * Reads a schema's owner and access list from the catalogs and writes its CREATE, ALTER and DROP
 * statements. loadSchemaDef and loadSchemaGrantees feed schemaGrantTable; the table, once edited,
 * goes to schemaCreateSQL or schemaAlterSQL, which both leave the GRANT and REVOKE text to
 * grantStatements. The schema's own statements are lists of text pieces, with the closing ";" as a
 * separate piece.
 */
#include "ddl/schema.h"

#include "platform/pg/pgquery.h"
#include "platform/base/objectkind.h"

namespace ddl {

// A privilege's place here is also its cell in a grant row, so schemaGrantTable must make as many
// cells per row as this list has entries.
QVector<Privilege> schemaPrivileges()
{
    return {
        {QLatin1Char('C'), QStringLiteral("CREATE"), QStringLiteral("CREATE")},
        {QLatin1Char('U'), QStringLiteral("USAGE"), QStringLiteral("USAGE")},
    };
}

SchemaDef loadSchemaDef(pg::Connection &conn, const QString &name)
{
    SchemaDef def;
    def.name = name;
    pg::Query q(&conn);
    // A NULL nspacl is replaced by acldefault, so the owner's built-in rights arrive as ordinary
    // items; grantee 0 is PUBLIC. The LEFT JOIN keeps one row for a schema whose list is empty, so
    // its owner is still read.
    q.setSQL(QStringLiteral(
        "SELECT pg_get_userbyid(ns.nspowner), ns.nspacl IS NULL, "
        "CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END, "
        "pg_get_userbyid(a.grantor), a.privilege_type, a.is_grantable "
        "FROM pg_namespace ns LEFT JOIN LATERAL "
        "aclexplode(coalesce(ns.nspacl, acldefault('n', ns.nspowner))) a ON true "
        "WHERE ns.nspname = :SCHEMA"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(name);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        def.found = true;
        def.owner = q.fields(0).asString();
        def.acl.found = true;
        def.acl.owner = def.owner;
        def.acl.isDefault = q.fields(1).asBoolean();
        // That single row of an empty list carries no item: found and owner are set, entries stays
        // empty.
        if (q.fields(4).isNull())
            continue;
        def.acl.entries.push_back({q.fields(2).asString(), q.fields(3).asString(), q.fields(4).asString(),
                                   q.fields(5).asBoolean()});
    }
    return def;
}

SchemaGrantees loadSchemaGrantees(pg::Connection &conn)
{
    SchemaGrantees g;
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT rolname, rolcanlogin FROM pg_roles ORDER BY rolname"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        (q.fields(1).asBoolean() ? g.users : g.roles) << q.fields(0).asString();
    return g;
}

GrantTable schemaGrantTable(const SchemaDef &def, const SchemaGrantees &grantees)
{
    GrantTable t;
    t.objType = ObjectKind::Schema;
    t.privileges = schemaPrivileges();
    auto add = [&t](const QString &name, ObjectKind::Code image) {
        GrantRow r;
        r.name = name;
        r.imageIndex = image;
        r.current = r.loaded = QStringList{QString(), QString()};
        t.rows << r;
    };
    add(QStringLiteral("public"), ObjectKind::User);
    for (const QString &r : grantees.roles)
        add(r, ObjectKind::Role);
    for (const QString &u : grantees.users)
        add(u, ObjectKind::User);
    applyAcl(t, def.acl);
    // Row 0 is public because it was added first. PostgreSQL gives PUBLIC no grant option, so a
    // held cell becomes "*" and an empty one stays empty.
    for (QString &cell : t.rows[0].current)
        if (!cell.isEmpty())
            cell = QStringLiteral("*");
    return t;
}

QString schemaObjectText(const QString &name, sqltext::NameCase nameCase)
{
    return QStringLiteral("SCHEMA ") + sqltext::quoteCatalogIdent(name, nameCase);
}

QStringList schemaCreateSQL(const QString &name, const QString &owner, const GrantTable &grants,
                            sqltext::NameCase nameCase)
{
    QStringList s;
    s << QStringLiteral("CREATE SCHEMA ") + sqltext::quoteCatalogIdent(name, nameCase);
    // the owner is a role name as the catalog holds it: blanks at either end are part of it
    if (!owner.isEmpty())
        s << QStringLiteral("AUTHORIZATION ") + sqltext::quoteCatalogIdent(owner, nameCase);
    s << QStringLiteral(";");
    // every held cell counts as new
    GrantTable fresh = grants;
    // A schema about to be made has no grants yet: with the loaded side blank, a cell holding "*"
    // against "" counts as a change.
    fresh.entries.clear();
    for (GrantRow &row : fresh.rows)
        for (QString &cell : row.loaded)
            cell.clear();
    s << grantStatements(fresh, schemaObjectText(name, nameCase), nameCase);
    return s;
}

QStringList schemaAlterSQL(const QString &name, const QString &oldOwner, const QString &newOwner,
                           const GrantTable &grants, sqltext::NameCase nameCase)
{
    QStringList s;
    // The owner goes first: the server then moves the old owner's access items to the new one, and
    // the grants below act on that list.
    if (newOwner != oldOwner)
        s << QStringLiteral("ALTER SCHEMA ") + sqltext::quoteCatalogIdent(name, nameCase)
          << QStringLiteral("OWNER TO ") + sqltext::quoteCatalogIdent(newOwner, nameCase) << QStringLiteral(";");
    s << grantStatements(grants, schemaObjectText(name, nameCase), nameCase);
    return s;
}

QStringList schemaDropSQL(const QString &name, bool cascade, sqltext::NameCase nameCase)
{
    // Without CASCADE the server refuses to drop a schema that still holds objects.
    return {QStringLiteral("DROP SCHEMA ") + sqltext::quoteCatalogIdent(name, nameCase)
                + (cascade ? QStringLiteral(" CASCADE") : QString()),
            QStringLiteral(";")};
}

} // namespace ddl
