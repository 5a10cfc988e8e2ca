/*
 * Reads a role from the catalog into a RoleDef and turns a RoleDef, or the difference between two,
 * back into SQL. The statement builders return a list of lines in which a lone ";" ends each
 * statement, and they take the server version from their options, so they need no connection.
 * Memberships and schema privileges go through one comparison, which both the script and the check
 * for lost options use. Object privileges are read and revoked separately, as ready-made texts.
 * The password functions work on statement text, masking its literals or replacing clear ones with
 * verifiers.
 */
#include "ddl/role.h"

#include "ddl/passwordliteral.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/base/qxerror.h"
#include "ddl/ddlquote.h"


#include <QHash>

#include <cmath>

namespace ddl {

namespace {

// The backslash makes the underscore literal, so pg_toast and pg_temp_1 drop out while a schema
// named "pgdata" stays. pg_catalog is let back in by the second half. The statement using this
// must call pg_namespace "ns".
const char *const kSchemaFilter = "(NOT(ns.nspname LIKE 'pg\\_%') OR ns.nspname = 'pg_catalog')";

// The word carries the login attribute by itself: CREATE USER implies LOGIN and CREATE ROLE
// implies NOLOGIN, which is why no clause for it is written elsewhere.
QString kindWord(bool login)
{
    return login ? QStringLiteral("USER") : QStringLiteral("ROLE");
}

// The server spells a switched-off attribute with a NO prefix: CREATEDB becomes NOCREATEDB.
QString onOff(bool on, const char *word)
{
    return (on ? QString() : QStringLiteral("NO")) + QString::fromLatin1(word);
}

// The attribute clauses of a role, each paired with whether it differs from
// the old value (all of them for a new role).
struct Clause {
    QString text;
    bool changed;
};

QVector<Clause> attributeClauses(const RoleDef *old, const RoleDef &now, int serverVersion)
{
    QVector<Clause> c;
    auto add = [&](bool oldValue, bool newValue, const char *word) {
        // Without an old role each clause counts as changed, including the ones that are off.
        c << Clause{onOff(newValue, word), !old || oldValue != newValue};
    };
    add(old && old->superuser, now.superuser, "SUPERUSER");
    add(old && old->createdb, now.createdb, "CREATEDB");
    add(old && old->createrole, now.createrole, "CREATEROLE");
    add(old && old->inherit, now.inherit, "INHERIT");
    // Servers before 9.1 do not know the REPLICATION attribute and would reject the whole
    // statement.
    if (serverVersion >= 90100)
        add(old && old->replication, now.replication, "REPLICATION");
    return c;
}

// One line of a check list turned into statements: the table of what the
// two boxes are now and what the right box was when loaded. `optionFor` is
// how REVOKE names the option alone ("GRANT OPTION FOR "); CASCADE takes
// along what the grantee passed on with the option, which the server
// otherwise refuses to leave without its source.
void grantLine(QStringList &s, bool hadLeft, bool hadRight, bool left, bool right, const QString &granted,
               const QString &revoked, const QString &grantee, const QString &option, const QString &optionFor,
               bool cascade)
{
    // an option never stands without the privilege it goes with
    hadRight = hadLeft && hadRight;
    right = left && right;
    if (hadLeft == left && hadRight == right)
        return;
    // Only a grantee that held the option can have passed the privilege on, so CASCADE is left out
    // for the others even when asked for.
    const QString tail = QStringLiteral(" FROM ") + grantee + (cascade && hadRight ? QStringLiteral(" CASCADE") : QString());
    // Revoking the privilege takes its option along, so one statement covers both boxes.
    if (!left) {
        s << QStringLiteral("REVOKE ") + revoked + tail << QStringLiteral(";");
        return;
    }
    // Also serves a grantee that already has the bare privilege: granting again with the option
    // adds it. Held (yes, no) and wanted (yes, yes) gives a single GRANT ... WITH GRANT OPTION.
    if (right) {
        s << QStringLiteral("GRANT ") + granted + QStringLiteral(" TO ") + grantee + option << QStringLiteral(";");
        return;
    }
    if (hadRight) {
        // the option alone goes; the privilege stays
        s << QStringLiteral("REVOKE ") + optionFor + revoked + tail << QStringLiteral(";");
        return;
    }
    // Only a newly ticked privilege without its option gets here: the box is on, no option was
    // held, and the unchanged case has already returned.
    s << QStringLiteral("GRANT ") + granted + QStringLiteral(" TO ") + grantee << QStringLiteral(";");
}

// Calls `line` for every membership and schema privilege line of the role
// with what it held (old) and holds now.
void forEachGrantLine(const RoleDef *old, const RoleDef &now, sqltext::NameCase nameCase,
                      const std::function<void(bool hadLeft, bool hadRight, bool left, bool right, const QString &object,
                                               bool membership)> &line)
{
    // Memberships the role has now, whether new or kept; an unchanged one is reported too, and
    // grantLine drops it.
    for (const RoleMembership &m : now.memberOf) {
        bool had = false, hadAdmin = false;
        if (old)
            for (const RoleMembership &o : old->memberOf)
                if (o.role == m.role) {
                    had = true;
                    hadAdmin = o.admin;
                }
        line(had, hadAdmin, true, m.admin, sqltext::quoteCatalogIdent(m.role, nameCase), true);
    }
    // Second pass for memberships that are gone from the new list. They are reported with both
    // boxes off, which turns into a REVOKE.
    if (old)
        for (const RoleMembership &o : old->memberOf) {
            bool still = false;
            for (const RoleMembership &m : now.memberOf)
                still = still || m.role == o.role;
            if (!still)
                line(true, o.admin, false, false, sqltext::quoteCatalogIdent(o.role, nameCase), true);
        }
    // Only schemas listed in `now` are visited; one that appears in `old` alone yields no line, so
    // its privileges stay untouched. CREATE and USAGE are reported as separate lines because each
    // has its own option.
    for (const RoleSchemaGrant &g : now.schemas) {
        RoleSchemaGrant was;
        if (old)
            for (const RoleSchemaGrant &o : old->schemas)
                if (o.schema == g.schema)
                    was = o;
        // The object text holds everything between the verb and TO or FROM ("USAGE ON SCHEMA s"),
        // while for a membership it is just the group's name. That lets both kinds share the same
        // statement pattern.
        const QString on = QStringLiteral(" ON SCHEMA ") + sqltext::quoteCatalogIdent(g.schema, nameCase);
        line(was.create, was.createGrant, g.create, g.create && g.createGrant, QStringLiteral("CREATE") + on, false);
        line(was.usage, was.usageGrant, g.usage, g.usage && g.usageGrant, QStringLiteral("USAGE") + on, false);
    }
}

void membershipAndSchemaLines(QStringList &s, const RoleDef *old, const RoleDef &now, bool cascade,
                              sqltext::NameCase nameCase)
{
    const QString grantee = sqltext::quoteCatalogIdent(now.name, nameCase);
    forEachGrantLine(old, now, nameCase, [&](bool hadLeft, bool hadRight, bool left, bool right, const QString &object,
                                   bool membership) {
        // The same words serve GRANT and REVOKE, so the object is passed twice. Memberships call
        // their option ADMIN, privileges call it GRANT.
        grantLine(s, hadLeft, hadRight, left, right, object, object, grantee,
                  membership ? QStringLiteral(" WITH ADMIN OPTION") : QStringLiteral(" WITH GRANT OPTION"),
                  membership ? QStringLiteral("ADMIN OPTION FOR ") : QStringLiteral("GRANT OPTION FOR "), cascade);
    });
}

QString commentLine(const RoleDef &now, sqltext::NameCase nameCase)
{
    // Setting the comment to NULL is how the server removes one, so an empty text clears it.
    return QStringLiteral("COMMENT ON ROLE ") + sqltext::quoteCatalogIdent(now.name, nameCase) + QStringLiteral(" IS ")
        + (now.comment.isEmpty() ? QStringLiteral("NULL") : QuoteLiteral(now.comment));
}

// CREATE and ALTER ROLE have no clause for rolcatupdate, so the catalog row is written directly.
// The name is compared as a string here and is therefore quoted as a literal, not as an
// identifier.
QString catupdateLine(const RoleDef &now)
{
    return QStringLiteral("UPDATE pg_authid SET rolcatupdate = ") + (now.catupdate ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
        + QStringLiteral(" WHERE rolname = ") + QuoteLiteral(now.name);
}

} // namespace

// The names come back unquoted, as the catalog stores them. These are the roles whose memberships
// loadRoleDef reads, since it skips groups that can log in.
QStringList loadNonLoginRoles(pg::Connection &conn)
{
    QStringList out;
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT rolname FROM pg_roles WHERE NOT rolcanlogin ORDER BY 1"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

// Uses the same filter as the privilege read in loadRoleDef, so the names returned here can be
// passed there as `schemas`.
QStringList loadSchemaNames(pg::Connection &conn)
{
    QStringList out;
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT ns.nspname FROM pg_namespace ns WHERE ") + QLatin1String(kSchemaFilter)
             + QStringLiteral(" ORDER BY 1"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

// Fills the definition in three reads: attributes, memberships, then schema privileges. A name
// that does not exist, or exists with the other login setting, comes back with `found` not set and
// without memberships or schemas.
RoleDef loadRoleDef(pg::Connection &conn, const QString &name, bool login, const QStringList &schemas)
{
    RoleDef def;
    def.name = name;
    def.login = login;
    const bool catupdate = conn.serverVersion() < 90500;
    const bool replication = conn.serverVersion() >= 90100;
    pg::Query q(&conn);
    // Columns the server lacks are replaced by the constant false, which keeps the field positions
    // 0 to 8 the same for every version. No expiry and an infinite one both arrive as NULL.
    q.setSQL(QStringLiteral("SELECT r.rolsuper, r.rolcreatedb, r.rolcreaterole, r.rolinherit, ")
             + (replication ? QStringLiteral("r.rolreplication, ") : QStringLiteral("false, "))
             + (catupdate ? QStringLiteral("r.rolcatupdate, ") : QStringLiteral("false, "))
             + QStringLiteral("r.rolconnlimit, "
                              "CASE WHEN r.rolvaliduntil IS NULL OR NOT isfinite(r.rolvaliduntil) THEN NULL "
                              "ELSE extract(epoch FROM r.rolvaliduntil)::float8 END, "
                              "shobj_description(r.oid, 'pg_authid') "
                              "FROM pg_roles r WHERE r.rolname = :NAME AND r.rolcanlogin = :LOGIN"));
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.paramByName(QStringLiteral("LOGIN")).setAsString(login ? QStringLiteral("true") : QStringLiteral("false"));
    q.open();
    if (q.eof())
        return def;
    def.found = true;
    def.superuser = q.fields(0).asBoolean();
    def.createdb = q.fields(1).asBoolean();
    def.createrole = q.fields(2).asBoolean();
    def.inherit = q.fields(3).asBoolean();
    def.replication = q.fields(4).asBoolean();
    def.catupdate = q.fields(5).asBoolean();
    def.connLimit = q.fields(6).asInteger();
    // A NULL leaves validUntil invalid, which the statement builders write as 'infinity'.
    if (!q.fields(7).isNull()) {
        // to the second, as the window shows and compares it
        const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(std::floor(q.fields(7).asFloat()))).toLocalTime();
        // the last second of 9999 is the old way of saying "never"
        if (at.date() != QDate(9999, 12, 31) || at.time().toString(QStringLiteral("HH:mm:ss")) != QLatin1String("23:59:59"))
            def.validUntil = at;
    }
    def.comment = q.fields(8).asString();
    q.close();

    // Groups that can log in are not read, so a later ALTER script neither shows nor revokes those
    // memberships.
    q.setSQL(QStringLiteral("SELECT g.rolname, m.admin_option FROM pg_auth_members m "
                            "JOIN pg_roles g ON g.oid = m.roleid AND NOT g.rolcanlogin "
                            "JOIN pg_roles u ON u.oid = m.member "
                            "WHERE u.rolname = :NAME ORDER BY 1"));
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // A membership can have several rows, one per grantor. The sort puts them next to each
        // other, so comparing with the last entry is enough, and the admin option counts if any of
        // them carries it.
        if (!def.memberOf.isEmpty() && def.memberOf.last().role == q.fields(0).asString()) {
            def.memberOf.last().admin = def.memberOf.last().admin || q.fields(1).asBoolean();
            continue;
        }
        def.memberOf.push_back({q.fields(0).asString(), q.fields(1).asBoolean()});
    }
    q.close();

    // what the access lists give the role, a NULL list read as the owner's
    // defaults
    q.setSQL(QStringLiteral("SELECT ns.nspname, a.privilege_type, a.is_grantable FROM pg_namespace ns "
                            "CROSS JOIN LATERAL aclexplode(coalesce(ns.nspacl, acldefault('n', ns.nspowner))) a "
                            "JOIN pg_roles r ON r.oid = a.grantee "
                            "WHERE r.rolname = :NAME AND ")
             + QLatin1String(kSchemaFilter));
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    // Collects the rows per schema, as each privilege and each grantor has a row of its own. The
    // join matches the role itself as grantee, so what it gets through PUBLIC or a group does not
    // appear.
    QHash<QString, RoleSchemaGrant> held;
    for (q.first(); !q.eof(); q.next()) {
        RoleSchemaGrant &g = held[q.fields(0).asString()];
        const bool option = q.fields(2).asBoolean();
        if (q.fields(1).asString() == QLatin1String("CREATE")) {
            g.create = true;
            g.createGrant = g.createGrant || option;
        } else if (q.fields(1).asString() == QLatin1String("USAGE")) {
            g.usage = true;
            g.usageGrant = g.usageGrant || option;
        }
    }
    // One entry for each schema asked for, in the caller's order, even where the role holds
    // nothing; privileges on other schemas are dropped.
    for (const QString &s : schemas) {
        RoleSchemaGrant g = held.value(s);
        g.schema = s;
        def.schemas << g;
    }
    return def;
}

// Returns each privilege as the text that follows REVOKE, for instance "SELECT ON TABLE public.t",
// together with whether it can be passed on. Views and foreign tables are called TABLE too,
// because GRANT and REVOKE address them that way.
QVector<RoleObjectPrivilege> loadRoleObjectPrivileges(pg::Connection &conn, const QString &role,
                                                      sqltext::NameCase nameCase)
{
    const int version = conn.serverVersion();
    // the server's own schemas hold nothing a role window should offer to revoke
    const QString mine = QStringLiteral(" NOT (n.nspname LIKE 'pg\\_%' OR n.nspname = 'information_schema') ");
    // every object with its access list, a list never set read as the
    // server's defaults for the kind (the owner's implied privileges)
    QString objects = QStringLiteral(
        "SELECT CASE WHEN c.relkind = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END AS kind, n.nspname, "
        "c.relname AS objname, ''::text AS args, "
        "coalesce(c.relacl, acldefault(CASE WHEN c.relkind = 'S' THEN 's' ELSE 'r' END::\"char\", c.relowner)) AS acl "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S') AND")
        + mine
        + QStringLiteral("UNION ALL SELECT ")
        + (version >= 110000 ? QStringLiteral("CASE WHEN p.prokind = 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END")
                             : QStringLiteral("'FUNCTION'"))
        + QStringLiteral(", n.nspname, p.proname, pg_catalog.oidvectortypes(p.proargtypes), "
                         "coalesce(p.proacl, acldefault('f', p.proowner)) "
                         "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE")
        + mine;
    // pg_type has an access list only from 9.2 on; naming it on an older server would fail the
    // whole union. The branch has to keep the column order of the first SELECT, which gives the
    // union its column names.
    if (version >= 90200)
        // composite types of their own, enums, ranges, domains and base
        // types (not arrays, not the row types of tables)
        objects += QStringLiteral(
                       "UNION ALL SELECT 'TYPE', n.nspname, t.typname, '', coalesce(t.typacl, acldefault('T', t.typowner)) "
                       "FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
                       "LEFT JOIN pg_class tc ON tc.oid = t.typrelid "
                       "WHERE (tc.relkind = 'c' OR t.typtype IN ('e', 'r', 'd') "
                       "OR (t.typtype = 'b' AND t.typcategory <> 'A')) AND")
            + mine;
    pg::Query q(&conn);
    // Grouping merges the same privilege received from several grantors into one row, grantable if
    // any of them gave the option. A role that does not exist makes the subquery NULL and the
    // result empty. The "C" collation keeps the order of privileges independent of the database's
    // locale.
    q.setSQL(QStringLiteral("SELECT o.kind, o.nspname, o.objname, o.args, a.privilege_type, bool_or(a.is_grantable) "
                            "FROM (")
             + objects
             + QStringLiteral(") o CROSS JOIN LATERAL aclexplode(o.acl) a "
                              "WHERE a.grantee = (SELECT r.oid FROM pg_roles r WHERE r.rolname = :NAME) "
                              "GROUP BY 1, 2, 3, 4, 5 "
                              "ORDER BY o.nspname, o.objname, o.kind, o.args, a.privilege_type COLLATE \"C\""));
    q.paramByName(QStringLiteral("NAME")).setAsString(role);
    q.open();
    QVector<RoleObjectPrivilege> out;
    for (q.first(); !q.eof(); q.next()) {
        const QString kind = q.fields(0).asString();
        QString object = kind + QLatin1Char(' ') + sqltext::quoteCatalogIdent(q.fields(1).asString(), nameCase)
            + QLatin1Char('.') + sqltext::quoteCatalogIdent(q.fields(2).asString(), nameCase);
        // Overloads share a name, so the argument types are needed to pick one; a function without
        // arguments still gets "()".
        if (kind == QLatin1String("FUNCTION") || kind == QLatin1String("PROCEDURE"))
            object += QLatin1Char('(') + q.fields(3).asString() + QLatin1Char(')');
        out.push_back({q.fields(4).asString() + QStringLiteral(" ON ") + object, q.fields(5).asBoolean()});
    }
    return out;
}

// The privilege text goes in as it is, so its names must already be quoted, as
// loadRoleObjectPrivileges returns them. Unlike the list builders, this gives one statement
// without a closing ";".
QString revokeObjectPrivilegeSQL(const QString &privilege, const QString &role, bool cascade,
                                 sqltext::NameCase nameCase)
{
    return QStringLiteral("REVOKE ") + privilege + QStringLiteral(" FROM ") + sqltext::quoteCatalogIdent(role, nameCase)
        + (cascade ? QStringLiteral(" CASCADE") : QString());
}

QString passwordVerifier(pg::Connection &conn, const QString &role, const QString &clear)
{
    // SCRAM verifiers are understood from server 10 on; older ones get md5. An md5 verifier is
    // salted with the role's name, so it works for that role only.
    const char *algorithm = conn.serverVersion() >= 100000 ? "scram-sha-256" : "md5";
    try {
        return conn.encryptPassword(clear, role, algorithm);
    } catch (const pg::Error &e) {
        // A lost connection is passed on unchanged so that callers can still recognize it; other
        // failures become a message for the user.
        if (e.isConnectionLost())
            throw;
        throw qxui::Error(QStringLiteral("パスワードを暗号化できませんでした。\n") + e.message());
    }
}

// Counts bytes in the server's encoding, which is what its limit on name length is measured in: a
// name of two kanji counts 6 in a UTF-8 database.
int nameOctets(pg::Connection &conn, const QString &name)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT octet_length(CAST(:NAME AS text))"));
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    return q.fields(0).asInteger();
}

QString validUntilText(const QDateTime &at)
{
    // The fraction of a second is cut off, and the offset valid on that very date is written out,
    // as in "2030-01-02T03:04:05+09:00". Without the offset the server would read the time in its
    // session's time zone.
    QDateTime t = at.toLocalTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

QString maskPasswords(const QString &text)
{
    return replacePasswordLiterals(text, QStringLiteral("'********'"));
}

QString maskClearPasswords(const QString &text)
{
    // Only literals that read as a verifier stay visible. One that cannot be decoded is masked as
    // well, since it may hold clear text.
    return replacePasswordLiterals(text, QStringLiteral("'********'"), [](const PasswordLiteral &p) {
        return !p.decoded || !isPasswordVerifier(p.value);
    });
}

// Rebuilds the text piece by piece, calling `verifier` with the role and the clear password of
// each literal that needs it. Literals outside role statements stay as they are.
QString encryptPasswordClauses(const QString &sql, const std::function<QString(const QString &, const QString &)> &verifier,
                               bool standardConformingStrings)
{
    QString out;
    int from = 0;
    for (const PasswordLiteral &p : findPasswordLiterals(sql, standardConformingStrings)) {
        if (!p.roleStatement)
            continue;
        // An unreadable literal stops the whole text, so the clear password in it is not sent on
        // by mistake.
        if (!p.decoded)
            throw qxui::Error(QStringLiteral("パスワードの文字列を読み取れないため、実行しませんでした。\n"
                                             "パスワードは '...' の形で入力して下さい。"));
        // `from` is the end of the last literal replaced, so skipped ones are copied along with
        // the text around them. In "ALTER ROLE r PASSWORD 'x'" the first 22 characters are copied,
        // the quoted verifier follows, and `from` becomes 25.
        out += QStringView(sql).mid(from, p.pos - from);
        // A value that is a verifier already is kept, because hashing it again would change the
        // password.
        out += QuoteLiteral(isPasswordVerifier(p.value) ? p.value : verifier(p.role, p.value));
        from = p.end();
    }
    out += QStringView(sql).mid(from);
    return out;
}

QStringList roleCreateSQL(const RoleDef &def, const RoleScriptOptions &options, sqltext::NameCase nameCase)
{
    QStringList s;
    s << QStringLiteral("CREATE ") + kindWord(def.login) + QLatin1Char(' ')
             + sqltext::quoteCatalogIdent(def.name, nameCase);
    for (const Clause &c : attributeClauses(nullptr, def, options.serverVersion))
        s << c.text;
    // Password, expiry and connection limit are written for login roles only.
    if (def.login) {
        if (!options.passwordVerifier.isEmpty())
            s << QStringLiteral("PASSWORD ") + QuoteLiteral(options.passwordVerifier);
        s << QStringLiteral("VALID UNTIL ")
                 + (def.validUntil.isValid() ? QuoteLiteral(validUntilText(def.validUntil)) : QStringLiteral("'infinity'"));
        s << QStringLiteral("CONNECTION LIMIT ") + QString::number(def.connLimit);
    }
    s << QStringLiteral(";");
    // Before 9.5 the server switches rolcatupdate on for a new superuser and leaves it off for
    // others, so only a superuser without it needs the correction.
    if (options.serverVersion < 90500 && def.superuser && !def.catupdate)
        s << catupdateLine(def) << QStringLiteral(";");
    // A new role held nothing before, so only GRANT lines can result and CASCADE has no use.
    membershipAndSchemaLines(s, nullptr, def, false, nameCase);
    if (!def.comment.isEmpty())
        s << commentLine(def, nameCase) << QStringLiteral(";");
    return s;
}

// Writes only what differs, so two equal definitions without a new password give an empty list.
// The role is addressed by now.name and a differing old.name is not looked at, so a rename is not
// part of this script.
QStringList roleAlterSQL(const RoleDef &old, const RoleDef &now, const RoleScriptOptions &options,
                         sqltext::NameCase nameCase)
{
    QStringList clauses;
    for (const Clause &c : attributeClauses(&old, now, options.serverVersion))
        if (c.changed)
            clauses << c.text;
    if (now.login) {
        // There is no old password to compare with; a verifier being given is what marks a change.
        if (!options.passwordVerifier.isEmpty())
            clauses << QStringLiteral("PASSWORD ") + QuoteLiteral(options.passwordVerifier);
        if (now.validUntil != old.validUntil)
            clauses << QStringLiteral("VALID UNTIL ")
                           + (now.validUntil.isValid() ? QuoteLiteral(validUntilText(now.validUntil))
                                                       : QStringLiteral("'infinity'"));
        if (now.connLimit != old.connLimit)
            clauses << QStringLiteral("CONNECTION LIMIT ") + QString::number(now.connLimit);
    }
    QStringList s;
    if (!clauses.isEmpty())
        s << QStringLiteral("ALTER ") + kindWord(now.login) + QLatin1Char(' ')
                 + sqltext::quoteCatalogIdent(now.name, nameCase)
          << clauses << QStringLiteral(";");
    if (options.serverVersion < 90500) {
        // Changing SUPERUSER makes the server set rolcatupdate to the same value. Turning it on
        // therefore needs an UPDATE only if catupdate should be off, and turning it off needs
        // none. With SUPERUSER unchanged, the two catupdate values decide.
        if (now.superuser != old.superuser ? (now.superuser && !now.catupdate) : now.catupdate != old.catupdate)
            s << catupdateLine(now) << QStringLiteral(";");
    }
    membershipAndSchemaLines(s, &old, now, options.cascade, nameCase);
    if (now.comment != old.comment)
        s << commentLine(now, nameCase) << QStringLiteral(";");
    return s;
}

// Tells whether the change takes away an option the role held, be it alone or with its privilege.
// These are exactly the lines where grantLine would add CASCADE, so the answer shows whether that
// choice matters.
bool roleRevokesOption(const RoleDef &old, const RoleDef &now)
{
    bool any = false;
    // only which options go counts here, not the statements' texts
    forEachGrantLine(&old, now, sqltext::NameCase::Quoted,
                     [&](bool hadLeft, bool hadRight, bool left, bool right, const QString &, bool) {
                         any = any || (hadLeft && hadRight && !(left && right));
                     });
    return any;
}

QStringList roleDropSQL(const QString &name, bool login, sqltext::NameCase nameCase)
{
    return {QStringLiteral("DROP ") + kindWord(login) + QLatin1Char(' ') + sqltext::quoteCatalogIdent(name, nameCase),
            QStringLiteral(";")};
}

// Turns the script's opening CREATE into ALTER if it names this role; the other lines come back
// unchanged.
QStringList roleSourceAsAlter(const QStringList &lines, const QString &name, bool login, sqltext::NameCase nameCase)
{
    QStringList out = lines;
    const QString head = QStringLiteral("CREATE ") + kindWord(login) + QLatin1Char(' ');
    const QString quoted = sqltext::quoteCatalogIdent(name, nameCase);
    for (QString &l : out) {
        const QString t = l.trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith(head, Qt::CaseInsensitive)) {
            // The name must be the whole rest or be followed by a blank, so for role bob the line
            // "CREATE USER bobby" keeps its CREATE.
            const QString rest = t.mid(head.size()).trimmed();
            // the role is addressed by its name, quoted or as typed
            if (rest == quoted || rest == name || rest.startsWith(quoted + QLatin1Char(' '))
                || rest.startsWith(name + QLatin1Char(' ')))
                l = QStringLiteral("ALTER ") + kindWord(login) + QLatin1Char(' ') + rest;
        }
        // Only the first line that is not blank is considered, whether or not it matched.
        break;
    }
    return out;
}

} // namespace ddl
