/*
 * Reads from PostgreSQL's catalogs who holds which privileges on an object, and writes the
 * statements that change or rebuild those privileges. The loaders return entries that keep the
 * grantor of each item. applyAcl spreads the entries over the cells of a GrantTable, whose loaded
 * and current states grantStatements later compares; aclScript goes from the entries straight to a
 * script for a new object. The grantor has to survive all the way, because a privilege given by
 * another role is revoked or granted under SET ROLE. The statement lists hold each statement and
 * its ";" as separate elements.
 */
#include "ddl/acl.h"

#include "platform/base/qxwords.h"
#include "platform/pg/pgquery.h"
#include "ddl/ddlquote.h"
#include "platform/base/objectkind.h"

#include <QSet>

#include <algorithm>

namespace ddl {

// The keywords must be spelled as the server's aclexplode reports them, since applyAcl and
// aclScript compare them exactly. aclScript also takes this list as the full set an owner of a new
// object starts with.
QVector<Privilege> privilegesOf(ObjectKind::Code objType)
{
    switch (objType) {
    case ObjectKind::Table:
    case ObjectKind::View:
        return {
            {QLatin1Char('d'), QStringLiteral("DELETE"), QString::fromUtf8(qxwords::DeletePrivilege)},
            {QLatin1Char('a'), QStringLiteral("INSERT"), QString::fromUtf8(qxwords::InsertPrivilege)},
            {QLatin1Char('x'), QStringLiteral("REFERENCES"), QString::fromUtf8(qxwords::ReferencesPrivilege)},
            {QLatin1Char('r'), QStringLiteral("SELECT"), QString::fromUtf8(qxwords::SelectPrivilege)},
            {QLatin1Char('t'), QStringLiteral("TRIGGER"), QString::fromUtf8(qxwords::TriggerPrivilege)},
            {QLatin1Char('D'), QStringLiteral("TRUNCATE"), QString::fromUtf8(qxwords::TruncatePrivilege)},
            {QLatin1Char('w'), QStringLiteral("UPDATE"), QString::fromUtf8(qxwords::UpdatePrivilege)},
        };
    case ObjectKind::Function:
        return {{QLatin1Char('X'), QStringLiteral("EXECUTE"), QStringLiteral("EXECUTE(関数実行権)")}};
    case ObjectKind::Type:
        return {{QLatin1Char('U'), QStringLiteral("USAGE"), QStringLiteral("USAGE(関数実行権)")}};
    case ObjectKind::Sequence:
        return {
            {QLatin1Char('r'), QStringLiteral("SELECT"), QString::fromUtf8(qxwords::SelectPrivilege)},
            {QLatin1Char('w'), QStringLiteral("UPDATE"), QString::fromUtf8(qxwords::UpdatePrivilege)},
            {QLatin1Char('U'), QStringLiteral("USAGE"), QStringLiteral("USAGE(関数実行権)")},
        };
    // With an empty list aclScript finds no missing privilege, so it writes no REVOKE ALL for such
    // a kind.
    default:
        return {};
    }
}

QString grantObjectText(ObjectKind::Code objType, const QString &schema, const QString &name,
    sqltext::NameCase nameCase, const QString &argTypes, QChar routineKind)
{
    // Schema and name are quoted separately, so a dot inside either name cannot be read as the
    // separator between them.
    const QString qualified =
        sqltext::quoteCatalogIdent(schema, nameCase) + QLatin1Char('.') + sqltext::quoteCatalogIdent(name, nameCase);
    switch (objType) {
    case ObjectKind::Table:
    case ObjectKind::View:
        return QStringLiteral("TABLE ") + qualified;
    case ObjectKind::Function:
        // argTypes goes in as given, without quoting, so the caller passes text that is already
        // valid SQL. The parentheses are written even when it is empty: schema s, name p, kind 'p'
        // and no arguments give "PROCEDURE s.p()".
        return (routineKind == QLatin1Char('p') ? QStringLiteral("PROCEDURE ") : QStringLiteral("FUNCTION "))
            + qualified + QLatin1Char('(') + argTypes + QLatin1Char(')');
    case ObjectKind::Type:
        return QStringLiteral("TYPE ") + qualified;
    case ObjectKind::Sequence:
        return QStringLiteral("SEQUENCE ") + qualified;
    default:
        return QString();
    }
}

ObjectAcl loadObjectAcl(pg::Connection &conn, ObjectKind::Code objType, const QString &schema,
                        const QString &name, quint32 oid)
{
    // The object, its owner and its list; the list exploded into one row per
    // privilege (a NULL list as the server's defaults for the kind, an empty
    // one as nothing at all). An object without items still gives one row.
    QString object;
    // The code acldefault() expects for the kind, which is not always the catalog's relkind: a
    // sequence is 'S' in pg_class but 's' here, as acldefault() reads 'S' as a foreign server.
    char defaultKind = 'r';
    switch (objType) {
    case ObjectKind::Table:
    case ObjectKind::View:
        // Tables and views share one query that accepts the relkinds of both, so an object is
        // found even when the caller holds the other of the two codes.
        object = QStringLiteral(
            "SELECT c.oid, c.relowner AS owner, c.relacl AS acl FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relkind IN ('r', 'v', 'm', 'f', 'p') AND n.nspname = :SCHEMA AND c.relname = :NAME");
        break;
    case ObjectKind::Sequence:
        defaultKind = 's';
        object = QStringLiteral(
            "SELECT c.oid, c.relowner AS owner, c.relacl AS acl FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relkind = 'S' AND n.nspname = :SCHEMA AND c.relname = :NAME");
        break;
    case ObjectKind::Function:
        defaultKind = 'f';
        // A routine's name can be overloaded, so only its oid identifies it; the schema and name
        // arguments are not used for this kind.
        object = QStringLiteral("SELECT p.oid, p.proowner AS owner, p.proacl AS acl FROM pg_proc p "
                                "WHERE p.oid = :OID");
        break;
    case ObjectKind::Type:
        defaultKind = 'T';
        object = QStringLiteral(
            "SELECT t.oid, t.typowner AS owner, t.typacl AS acl FROM pg_type t "
            "JOIN pg_namespace n ON n.oid = t.typnamespace "
            "WHERE n.nspname = :SCHEMA AND t.typname = :NAME");
        break;
    default:
        // An unsupported kind returns found = false without asking the server.
        return {};
    }
    pg::Query q(&conn);
    // coalesce puts the kind's defaults in place of a NULL list only, while "x.acl IS NULL" tells
    // the caller which case it was. The LEFT JOIN keeps the object's row when the list is empty;
    // an inner join would make such an object look missing. Grantee 0 is the server's mark for
    // PUBLIC and has no role name to look up.
    q.setSQL(QStringLiteral(
                 "SELECT pg_get_userbyid(x.owner), x.acl IS NULL, "
                 "CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END, "
                 "pg_get_userbyid(a.grantor), a.privilege_type, a.is_grantable, current_user::text "
                 "FROM (%1) x LEFT JOIN LATERAL "
                 "aclexplode(coalesce(x.acl, acldefault('%2', x.owner))) a ON true")
                 .arg(object, QString(QLatin1Char(defaultKind))));
    // The parameters set here have to match the placeholders of the query chosen above: :OID for a
    // routine, :SCHEMA and :NAME for the rest.
    if (objType == ObjectKind::Function) {
        q.paramByName(QStringLiteral("OID")).setAsOid(oid);
    } else {
        q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
        q.paramByName(QStringLiteral("NAME")).setAsString(name);
    }
    q.open();
    ObjectAcl acl;
    // Owner, default flag and current user are the same on each row of the object, so setting them
    // again does no harm. No row at all leaves found false.
    for (q.first(); !q.eof(); q.next()) {
        acl.found = true;
        acl.owner = q.fields(0).asString();
        acl.isDefault = q.fields(1).asBoolean();
        acl.currentUser = q.fields(6).asString();
        // A NULL privilege type is the row the LEFT JOIN kept for an object without items: the
        // object counts as found, with no entries.
        if (q.fields(4).isNull())
            continue;
        acl.entries.push_back({q.fields(2).asString(), q.fields(3).asString(), q.fields(4).asString(),
                               q.fields(5).asBoolean()});
    }
    return acl;
}

QVector<ObjectAcl> loadObjectAcls(pg::Connection &conn, ObjectKind::Code objType, const QVector<ObjectRef> &objects)
{
    // Gives each object the same kind and leaves the work to the mixed overload, so both follow
    // the same rules.
    return loadObjectAcls(conn, QVector<ObjectKind::Code>(objects.size(), objType), objects);
}

QVector<ObjectAcl> loadObjectAcls(pg::Connection &conn, const QVector<ObjectKind::Code> &objTypes, const QVector<ObjectRef> &objects)
{
    // Sized up front so that out[i] answers objects[i]; a position no row comes back for keeps
    // found = false.
    QVector<ObjectAcl> out(objects.size());
    // Each object's kind: a sequence ('S', defaults of 's'), a relation
    // (defaults of 'r') or none of these (never found).
    QStringList kinds;
    bool any = false;
    for (int i = 0; i < objects.size(); ++i) {
        // A kind list shorter than the object list yields None for the rest, which becomes "-" and
        // matches nothing in the join.
        const ObjectKind::Code t = objTypes.value(i, ObjectKind::None);
        const bool relation = t == ObjectKind::Table || t == ObjectKind::View;
        kinds << (t == ObjectKind::Sequence ? QStringLiteral("s") : relation ? QStringLiteral("r") : QStringLiteral("-"));
        any = any || relation || t == ObjectKind::Sequence;
    }
    if (!any)
        return out;
    // One row per privilege of each object found (one row with NULLs for an
    // object without items), tagged with the position it was asked at.
    pg::Query q(&conn);
    // unnest with ordinality numbers the requested objects from 1, so an object asked for twice is
    // answered at both positions. Comparing (relkind = 'S') with (kind = 's') rejects a table
    // asked for as a sequence and the reverse. Ordering by the second ordinality keeps the items
    // in the order of the server's list.
    q.setSQL(QStringLiteral(
        "SELECT o.ord, pg_get_userbyid(c.relowner), c.relacl IS NULL, "
        "CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END, "
        "pg_get_userbyid(a.grantor), a.privilege_type, a.is_grantable, current_user::text "
        "FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:NAMES AS text[]), CAST(:KINDS AS text[])) "
        "WITH ORDINALITY AS o(nsp, rel, kind, ord) "
        "JOIN pg_namespace n ON n.nspname = o.nsp "
        "JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.rel "
        " AND c.relkind IN ('r', 'v', 'm', 'f', 'p', 'S') AND (c.relkind = 'S') = (o.kind = 's') AND o.kind <> '-' "
        "LEFT JOIN LATERAL aclexplode(coalesce(c.relacl, acldefault(CAST(o.kind AS \"char\"), c.relowner))) "
        "WITH ORDINALITY a ON true "
        "ORDER BY o.ord, a.ordinality"));
    // The three arrays run in parallel, element i of each describing objects[i]. They must have
    // equal lengths, because unnest fills a shorter one with NULLs and those objects would not be
    // found.
    q.paramByName(QStringLiteral("KINDS")).setAsString(textArrayLiteral(kinds));
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(objects));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(objects));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // Ordinality starts at 1 and the vector at 0: ord 1 fills out[0].
        const qint64 at = q.fields(0).asLargeInt() - 1;
        if (at < 0 || at >= out.size())
            continue;
        ObjectAcl &acl = out[int(at)];
        acl.found = true;
        acl.owner = q.fields(1).asString();
        acl.isDefault = q.fields(2).asBoolean();
        acl.currentUser = q.fields(7).asString();
        // As in loadObjectAcl, a NULL privilege type means the object exists but its list has no
        // items.
        if (q.fields(5).isNull())
            continue;
        acl.entries.push_back({q.fields(3).asString(), q.fields(4).asString(), q.fields(5).asString(),
                               q.fields(6).asBoolean()});
    }
    return out;
}

RoutineGrantName loadRoutineGrantName(pg::Connection &conn, quint32 oid)
{
    const int version = conn.serverVersion();
    pg::Query q(&conn);
    // %2 is the argument text and %1 the routine kind, so the fields arrive as schema, name,
    // arguments, kind. The NOT EXISTS drops a routine with an internal dependency on a type.
    // Servers before 11 have no prokind and no procedures, so the constant 'f' is right for them;
    // the aggkind test needs 9.4 or later.
    q.setSQL(QStringLiteral("SELECT n.nspname, p.proname, %2, %1 "
                            "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                            "WHERE p.oid = CAST(:OID AS oid) AND NOT EXISTS (SELECT 1 FROM pg_depend dt "
                            "WHERE dt.classid = 'pg_proc'::regclass AND dt.objid = p.oid "
                            "AND dt.refclassid = 'pg_type'::regclass AND dt.deptype = 'i')")
                 .arg(version >= 110000 ? QStringLiteral("p.prokind") : QStringLiteral("'f'"),
                      version >= 90400
                          ? QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM pg_aggregate a WHERE a.aggfnoid = p.oid "
                                           "AND a.aggkind <> 'n') THEN oidvectortypes(p.proargtypes) "
                                           "ELSE pg_get_function_identity_arguments(p.oid) END")
                          : QStringLiteral("pg_get_function_identity_arguments(p.oid)")));
    q.paramByName(QStringLiteral("OID")).setAsOid(oid);
    q.open();
    RoutineGrantName out;
    if (q.eof())
        return out;
    out.found = true;
    out.schema = q.fields(0).asString();
    out.name = q.fields(1).asString();
    out.arguments = q.fields(2).asString();
    out.procedure = q.fields(3).asString() == QLatin1String("p");
    return out;
}

QVector<RoleAclObject> loadRoleAclObjects(pg::Connection &conn, const QString &role)
{
    const int version = conn.serverVersion();
    // Types have privileges from server 9.2 on; before that the branch is left out of the union.
    // The relkind 'c' test lets in a free-standing composite type but not the row type that comes
    // with a table, and the category list keeps out array types ('A') among others.
    const QString typeBranch = version >= 90200
        ? QStringLiteral(
              " UNION ALL SELECT 'TYPE', na.nspname, ty.typname, ty.typowner, '', NULL::oid, "
              "aclexplode(coalesce(ty.typacl, acldefault('T', ty.typowner))) FROM pg_type ty "
              "JOIN pg_namespace na ON na.oid = ty.typnamespace LEFT JOIN pg_class cl ON cl.oid = ty.typrelid "
              "WHERE (cl.relkind = 'c' OR ty.typtype IN ('e', 'r', 'd') OR (ty.typtype = 'b' AND ty.typcategory "
              "NOT IN ('A','B','C','D','E','G','I','N','P','R','S','T','V','X')))")
        : QString();
    pg::Query q(&conn);
    // aclexplode stands in the select list here, so an object with an empty list gives no row,
    // which is right because only objects the role holds something on are wanted. An unknown role
    // makes the subquery NULL and the result empty. The backslash in the LIKE pattern makes the
    // underscore literal, so a schema named "pgdata" is not taken for a system one.
    q.setSQL(QStringLiteral("SELECT x.cls, x.nspname, x.objname, pg_get_userbyid(x.owner), x.kind, x.oid, "
                            "CASE WHEN (x.a).grantee = 0 THEN 'public' ELSE pg_get_userbyid((x.a).grantee) END, "
                            "pg_get_userbyid((x.a).grantor), (x.a).privilege_type, (x.a).is_grantable, "
                            "CASE WHEN x.oid IS NULL THEN '' ELSE pg_get_function_identity_arguments(x.oid) END "
                            "FROM ("
                            "SELECT CASE WHEN cl.relkind = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END AS cls, na.nspname, "
                            "cl.relname AS objname, cl.relowner AS owner, '' AS kind, NULL::oid AS oid, "
                            "aclexplode(coalesce(cl.relacl, acldefault(CASE WHEN cl.relkind = 'S' THEN 's' ELSE 'r' "
                            "END::\"char\", cl.relowner))) AS a FROM pg_class cl JOIN pg_namespace na "
                            "ON na.oid = cl.relnamespace WHERE cl.relkind IN ('r', 'v', 'm', 'f', 'p', 'S') "
                            "UNION ALL SELECT 'FUNCTION', na.nspname, pr.proname, pr.proowner, %1, pr.oid, "
                            "aclexplode(coalesce(pr.proacl, acldefault('f', pr.proowner))) FROM pg_proc pr "
                            "JOIN pg_namespace na ON na.oid = pr.pronamespace%2"
                            ") x WHERE (x.a).grantee = (SELECT oid FROM pg_roles WHERE rolname = :UNAME) "
                            "AND x.nspname NOT LIKE 'pg\\_%' AND x.nspname <> 'information_schema' "
                            "ORDER BY 2, 3, 1")
                 .arg(version >= 110000 ? QStringLiteral("pr.prokind::text") : QStringLiteral("'f'"), typeBranch));
    q.paramByName(QStringLiteral("UNAME")).setAsString(role);
    q.open();
    // The rows of one object follow each other (an overload of a routine is
    // an object of its own).
    QVector<RoleAclObject> out;
    QString lastKey;
    for (q.first(); !q.eof(); q.next()) {
        // The kind keeps a table apart from the type of the same name, and the oid one overload
        // from another. The \x01 separators stop different parts from joining into the same key,
        // as "a" + "bc" and "ab" + "c" would.
        const QString key = q.fields(0).asString() + QLatin1Char('\x01') + q.fields(1).asString() + QLatin1Char('\x01')
            + q.fields(2).asString() + QLatin1Char('\x01') + q.fields(5).asString();
        if (out.isEmpty() || key != lastKey) {
            lastKey = key;
            RoleAclObject o;
            o.kind = q.fields(0).asString();
            // Field 4 is an empty string for tables, sequences and types, so only a routine can be
            // marked as a procedure.
            o.procedure = o.kind == QLatin1String("FUNCTION") && q.fields(4).asString() == QLatin1String("p");
            o.schema = q.fields(1).asString();
            o.name = q.fields(2).asString();
            o.owner = q.fields(3).asString();
            o.arguments = q.fields(10).asString();
            out.push_back(o);
        }
        out.last().entries.push_back({q.fields(6).asString(), q.fields(7).asString(), q.fields(8).asString(),
                                      q.fields(9).asBoolean()});
    }
    return out;
}

// A linear search with an exact, case-sensitive comparison. applyAcl relies on -1 to pass over
// grantees that have no row.
int GrantTable::indexOf(const QString &name) const
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).name == name)
            return i;
    return -1;
}

// Call it with fresh rows: cells are padded to the number of privileges but not cleared, so a cell
// no entry covers keeps what it held.
void applyAcl(GrantTable &table, const ObjectAcl &acl)
{
    table.owner = acl.owner;
    // The whole list is kept, including items of grantees without a row, because grantStatements
    // needs it to find grantors and to see who passed a privilege on.
    table.entries = acl.entries;
    const int n = table.privileges.size();
    for (GrantRow &row : table.rows) {
        while (row.current.size() < n)
            row.current << QString();
        while (row.loaded.size() < n)
            row.loaded << QString();
    }
    for (const AclEntry &e : acl.entries) {
        const int r = table.indexOf(e.grantee);
        if (r < 0)
            continue;
        GrantRow &row = table.rows[r];
        for (int i = 0; i < n; ++i) {
            if (table.privileges.at(i).keyword != e.keyword)
                continue;
            // Several grantors may give the same privilege: the strongest wins.
            const QString state = e.grantable ? QStringLiteral("G") : QStringLiteral("*");
            // Once a cell is "G" a later plain grant does not lower it. If alice gave SELECT with
            // the grant option and carol gave it without, the cell ends as "G" whichever entry
            // comes first.
            if (row.current[i] != QLatin1String("G"))
                row.current[i] = state;
            // Both states end up equal, so a row the user leaves alone produces no statement.
            row.loaded[i] = row.current[i];
            row.marked = true;
        }
    }
}

// The text carries no ";", the caller adds it. The server accepts the switch only if the session
// user may act as that role.
QString setRoleSQL(const QString &role, sqltext::NameCase nameCase)
{
    return QStringLiteral("SET ROLE ") + sqltext::quoteCatalogIdent(role, nameCase);
}

QString resetRoleSQL()
{
    return QStringLiteral("RESET ROLE");
}

// True for the switch to a role only; "RESET ROLE" does not match.
bool isRoleSwitch(const QString &statement)
{
    return statement.startsWith(QLatin1String("SET ROLE "));
}

namespace {

// PUBLIC must stay an unquoted keyword, since in quotes the server would look for a role of that
// name.
QString roleText(const QString &name, sqltext::NameCase nameCase)
{
    return name == QLatin1String("public") ? QStringLiteral("PUBLIC") : sqltext::quoteCatalogIdent(name, nameCase);
}

// The revokes of one grantee's privilege, each in the name of the grantor
// that gave it.
struct RevokeGroup {
    // Grantee and keyword are kept beside the statements because grantStatements compares them
    // with the access list to put the groups in order.
    QString grantee;
    QString keyword;
    QStringList statements;
};

// A revoke in the name of each grantor that gave the privilege (with the
// grant option only, when grantOptionOnly). CASCADE only when the caller
// asks for it: what the grantee passed on to others is then taken away
// too, which the user must have chosen; without it the server refuses and
// says why.
RevokeGroup revokeGroup(const GrantTable &t, const GrantRow &row, const QString &keyword,
                        const QString &objectText, bool grantOptionOnly, bool cascade, sqltext::NameCase nameCase)
{
    RevokeGroup g{row.name, keyword, {}};
    const QString head = grantOptionOnly ? QStringLiteral("REVOKE GRANT OPTION FOR ")
                                         : QStringLiteral("REVOKE ");
    QString stmt = head + keyword + QStringLiteral(" ON ") + objectText + QStringLiteral(" FROM ")
                   + roleText(row.name, nameCase);
    if (cascade)
        stmt += QStringLiteral(" CASCADE");

    // Collects each grantor once, and for a grant-option revoke only those that gave the option.
    // If bob holds SELECT plainly from the owner and with the option from carol, going from "G" to
    // "*" yields one REVOKE GRANT OPTION FOR, run as carol.
    QStringList grantors;
    for (const AclEntry &e : t.entries)
        if (e.grantee == row.name && e.keyword == keyword && (!grantOptionOnly || e.grantable)
            && !grantors.contains(e.grantor))
            grantors << e.grantor;
    // The owner and an empty grantor both lead to the plain statement; the flag keeps it from
    // being written twice when the list holds both.
    bool plainDone = false;
    for (const QString &gr : grantors) {
        if (gr == t.owner || gr.isEmpty()) {
            if (!plainDone)
                g.statements << stmt << QStringLiteral(";");
            plainDone = true;
        } else {
            // The owner's REVOKE does not reach what another role granted:
            // revoke it as that role.
            g.statements << setRoleSQL(gr, nameCase) << QStringLiteral(";")
                         << stmt << QStringLiteral(";")
                         << resetRoleSQL() << QStringLiteral(";");
        }
    }
    // No entry names this grantee and privilege, yet the cell changed, so a plain REVOKE is still
    // written rather than dropping the user's change.
    if (grantors.isEmpty())
        g.statements << stmt << QStringLiteral(";");
    return g;
}

} // namespace

// Compares current with loaded cell by cell. Grants go straight to the result, while revokes are
// gathered first, as their order depends on one another.
QStringList grantStatements(const GrantTable &t, const QString &objectText, sqltext::NameCase nameCase, bool cascade)
{
    QStringList out;
    QVector<RevokeGroup> revokes;
    for (const GrantRow &row : t.rows) {
        const bool isPublic = row.name == QLatin1String("public");
        for (int i = 0; i < t.privileges.size(); ++i) {
            // value() gives an empty string past the end, so a row with fewer cells than
            // privileges reads as not holding the rest.
            const QString cur = row.current.value(i);
            const QString old = row.loaded.value(i);
            if (cur == old)
                continue;
            const QString p = t.privileges.at(i).keyword.trimmed();
            const QString grant = QStringLiteral("GRANT ") + p + QStringLiteral(" ON ") + objectText
                                  + QStringLiteral(" TO ") + roleText(row.name, nameCase);
            if (cur.isEmpty()) {
                revokes << revokeGroup(t, row, p, objectText, false, cascade, nameCase);
            } else if (cur == QLatin1String("*")) {
                if (old.isEmpty())
                    out << grant << QStringLiteral(";");
                else // "G" -> "*": only the grant option goes
                    revokes << revokeGroup(t, row, p, objectText, true, cascade, nameCase);
            } else { // "G"
                // For public, going from "*" to "G" writes nothing, because it already holds all
                // it can.
                if (isPublic) {
                    // public cannot hold a grant option
                    if (old.isEmpty())
                        out << grant << QStringLiteral(";");
                } else {
                    // This serves both "" and "*" as the old state: granting again WITH GRANT
                    // OPTION adds the option to a privilege already held.
                    out << grant + QStringLiteral(" WITH GRANT OPTION") << QStringLiteral(";");
                }
            }
        }
    }
    // Revokes after the grants, and a grantee's revoke before that of the
    // role that gave it to them: when the user takes a privilege from both
    // a grantor and the role it passed it on to, the grantor's revoke then
    // needs no CASCADE.
    while (!revokes.isEmpty()) {
        // If every remaining group waits for another, the first one is taken anyway, so each pass
        // removes one group and the loop ends.
        int next = 0;
        for (int k = 0; k < revokes.size(); ++k) {
            // Group k has to wait while another pending group concerns someone who got the same
            // privilege from k's grantee. With SELECT given by the owner to a and by a to b, and
            // both revoked, a's group waits for b's: b is taken first, then a.
            bool gavePending = false;
            for (int m = 0; m < revokes.size() && !gavePending; ++m) {
                if (m == k || revokes.at(m).keyword != revokes.at(k).keyword)
                    continue;
                for (const AclEntry &e : t.entries)
                    if (e.grantee == revokes.at(m).grantee && e.keyword == revokes.at(k).keyword
                        && e.grantor == revokes.at(k).grantee) {
                        gavePending = true;
                        break;
                    }
            }
            if (!gavePending) {
                next = k;
                break;
            }
        }
        // A group goes out whole, so SET ROLE, REVOKE and RESET ROLE stay together.
        out << revokes.takeAt(next).statements;
    }
    return out;
}

// The loaded state plays no part: an empty cell gives a REVOKE even if nothing was ever held. Two
// rows with one privilege give two statements, four elements with the ";" ones. There is no role
// switch and no CASCADE here.
QStringList reregistStatements(const GrantTable &t, const QString &schema, const QString &name,
                               sqltext::NameCase nameCase)
{
    const QString object = QStringLiteral("TYPE ") + sqltext::quoteCatalogIdent(schema, nameCase) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(name, nameCase);
    QStringList out;
    for (const GrantRow &row : t.rows) {
        for (int i = 0; i < t.privileges.size(); ++i) {
            const QString p = t.privileges.at(i).keyword.trimmed();
            const QString cur = row.current.value(i);
            if (cur.isEmpty()) {
                out << QStringLiteral("REVOKE ") + p + QStringLiteral(" ON ") + object
                           + QStringLiteral(" FROM ") + roleText(row.name, nameCase);
            } else {
                QString g = QStringLiteral("GRANT ") + p + QStringLiteral(" ON ") + object
                            + QStringLiteral(" TO ") + roleText(row.name, nameCase);
                // PUBLIC cannot hold a grant option, so a "G" in its row is written as a plain
                // GRANT.
                if (cur == QLatin1String("G") && row.name != QLatin1String("public"))
                    g += QStringLiteral(" WITH GRANT OPTION");
                out << g;
            }
            out << QStringLiteral(";");
        }
    }
    return out;
}

namespace {

// The order in which one grantee's privileges are written.
const QStringList &scriptPrivilegeOrder()
{
    // Built once and shared, so aclGrantScript copies it before adding privileges to it.
    static const QStringList order = {
        QStringLiteral("DELETE"),  QStringLiteral("EXECUTE"),  QStringLiteral("INSERT"),
        QStringLiteral("REFERENCES"), QStringLiteral("SELECT"), QStringLiteral("TRIGGER"),
        QStringLiteral("TRUNCATE"), QStringLiteral("UPDATE"),  QStringLiteral("USAGE"),
    };
    return order;
}

} // namespace

QStringList aclGrantScript(const QString &objectText, const QString &owner, const QVector<AclEntry> &entries,
                           sqltext::NameCase nameCase)
{
    QStringList out;
    // Grantees are collected in order of first appearance, and the sort below has to be stable so
    // that only public moves and the others keep that order.
    QStringList grantees;
    for (const AclEntry &e : entries)
        if (!grantees.contains(e.grantee))
            grantees << e.grantee;
    // Default privileges read public's before the owner's.
    std::stable_sort(grantees.begin(), grantees.end(), [](const QString &a, const QString &b) {
        return a == QLatin1String("public") && b != QLatin1String("public");
    });
    // A privilege of a newer server than the order knows (MAINTAIN from 17
    // on) is written too, after the known ones, in the order the list holds.
    QStringList order = scriptPrivilegeOrder();
    for (const AclEntry &e : entries) {
        // The first word alone is the privilege, so "UPDATE (c)" sorts with "UPDATE" and is not
        // added as an unknown one.
        const QString priv = e.keyword.section(QLatin1Char(' '), 0, 0);
        if (!order.contains(priv))
            order << priv;
    }
    for (const QString &g : grantees) {
        for (const QString &priv : std::as_const(order)) {
            // Going through all entries gives one GRANT per grantor when several gave the same
            // privilege, so each grant is rebuilt under the role that made it.
            for (const AclEntry &e : entries) {
                // a column privilege carries its column: "UPDATE (c)"
                if (e.grantee != g || e.keyword.section(QLatin1Char(' '), 0, 0) != priv)
                    continue;
                QString stmt = QStringLiteral("GRANT ") + e.keyword + QStringLiteral(" ON ") + objectText
                    + QStringLiteral(" TO ") + roleText(g, nameCase);
                if (e.grantable)
                    stmt += QStringLiteral(" WITH GRANT OPTION");
                // An unknown grantor counts as the owner, so its grant is written without a role
                // switch.
                if (!e.grantor.isEmpty() && e.grantor != owner)
                    out << setRoleSQL(e.grantor, nameCase) << QStringLiteral(";") << stmt
                        << QStringLiteral(";") << resetRoleSQL() << QStringLiteral(";");
                else
                    out << stmt << QStringLiteral(";");
            }
        }
    }
    return out;
}

// For column c, the item "bob|alice|UPDATE|g" becomes grantee bob, grantor alice, keyword "UPDATE
// (c)", grantable. Any text in the fourth part means grantable, an empty one does not. An item
// with fewer than four parts is skipped.
QVector<AclEntry> columnAclEntries(const QString &column, const QStringList &items, sqltext::NameCase nameCase)
{
    QVector<AclEntry> entries;
    for (const QString &item : items) {
        const QStringList p = item.split(QLatin1Char('|'));
        if (p.size() >= 4)
            entries.push_back({p.at(0), p.at(1),
                               p.at(2) + QStringLiteral(" (") + sqltext::quoteCatalogIdent(column, nameCase)
                                   + QLatin1Char(')'),
                               !p.at(3).isEmpty()});
    }
    return entries;
}

QStringList aclScript(
    ObjectKind::Code objType, const QString &objectText, const ObjectAcl &acl, sqltext::NameCase nameCase)
{
    QStringList out;
    // An object of another role than the one the script runs as is handed
    // to its owner first; the owner's privileges are then its own.
    if (objType != 55 && !acl.owner.isEmpty() && !acl.currentUser.isEmpty() && acl.owner != acl.currentUser)
        out << QStringLiteral("ALTER ") + objectText + QStringLiteral(" OWNER TO ")
                + sqltext::quoteCatalogIdent(acl.owner, nameCase)
            << QStringLiteral(";");
    // An owner who gave up some of its own privileges: a new object holds
    // them all, so they are taken away before the list is given.
    if (!acl.isDefault && !acl.owner.isEmpty()) {
        // Only the owner's own entries count, whoever granted them. A list that is the server's
        // default never gets here, since its owner has given nothing up.
        QSet<QString> held;
        for (const AclEntry &e : acl.entries)
            if (e.grantee == acl.owner)
                held.insert(e.keyword);
        for (const Privilege &p : privilegesOf(objType))
            if (!held.contains(p.keyword)) {
                // One missing privilege is enough, as REVOKE ALL clears them all. A table owner
                // left with only SELECT already fails at DELETE, the first in the list, so REVOKE
                // ALL is written once and the loop stops; the grants below then give SELECT back.
                out << QStringLiteral("REVOKE ALL ON ") + objectText + QStringLiteral(" FROM ")
                        + sqltext::quoteCatalogIdent(acl.owner, nameCase)
                    << QStringLiteral(";");
                break;
            }
    }
    // This has to come after the owner change and the REVOKE ALL: the grants are made on behalf of
    // acl.owner, and an earlier grant to the owner would be taken away again.
    out << aclGrantScript(objectText, acl.owner, acl.entries, nameCase);
    return out;
}

} // namespace ddl
