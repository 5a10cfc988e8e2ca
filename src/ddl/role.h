#pragma once
// A role as the user and role windows edit it: its attributes, expiry and
// connection limit, its memberships in roles that cannot log in, its CREATE
// and USAGE privileges on every schema and its comment; the catalog loader
// and the CREATE / ALTER / DROP statements built from two such values.
//
// A changed role is always altered, never dropped and made again (that
// would lose its settings, comment, memberships, oid and fail while it owns
// objects). Passwords never travel in clear: the writer takes the verifier
// that the client library computes from the typed password, and every text
// shown or logged goes through maskPasswords.

#include "sqltext/sqlquote.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace pg { class Connection; }

namespace ddl {

struct RoleMembership {
    QString role;
    bool admin = false;   // WITH ADMIN OPTION
};

// The CREATE and USAGE privileges of the role on one schema.
struct RoleSchemaGrant {
    QString schema;
    bool create = false;
    bool createGrant = false;   // WITH GRANT OPTION
    bool usage = false;
    bool usageGrant = false;
};

struct RoleDef {
    bool found = false;
    bool login = true;         // a user (may log in) or a role
    QString name;
    bool superuser = false;
    bool createdb = false;
    bool createrole = false;
    bool inherit = true;       // the server's default for a new role
    bool replication = false;
    bool catupdate = false;    // servers before 9.5 only
    int connLimit = -1;
    QDateTime validUntil;      // invalid: the role does not expire
    // Memberships in roles that cannot log in, in role name order.
    QVector<RoleMembership> memberOf;
    // Every listed schema (see loadSchemaNames), in name order.
    QVector<RoleSchemaGrant> schemas;
    QString comment;
};

// The roles that cannot log in and the schemas the windows list (the
// server's own pg_* schemas left out, pg_catalog kept), each in name order.
QStringList loadNonLoginRoles(pg::Connection &conn);
QStringList loadSchemaNames(pg::Connection &conn);

// Reads a user (login) or a role (not login); found false when there is none
// of that kind. `schemas` lists the schemas whose privileges are read.
RoleDef loadRoleDef(pg::Connection &conn, const QString &name, bool login, const QStringList &schemas);

// One privilege the role holds on an object, as REVOKE addresses it
// ("SELECT ON TABLE \"s\".\"t\"", "EXECUTE ON FUNCTION \"s\".\"f\"(integer)").
struct RoleObjectPrivilege {
    QString text;
    bool grantOption = false;   // held WITH GRANT OPTION
};

// The privileges the role holds on tables (partitioned, foreign and
// materialized ones and views alike), sequences, functions and procedures
// (with their argument types) and types, outside the server's own schemas;
// ordered by schema and object, each object's privileges by name. An object
// whose access list was never set counts with its owner's implied
// privileges. The role is matched by its oid in every access-control item,
// never by its name's text; a privilege given by several grantors is one
// item, with the grant option when any of them gave it. The object's names
// are quoted in `nameCase`.
QVector<RoleObjectPrivilege> loadRoleObjectPrivileges(pg::Connection &conn, const QString &role,
                                                      sqltext::NameCase nameCase);
// REVOKE of one such privilege from the role.
QString revokeObjectPrivilegeSQL(const QString &privilege, const QString &role, bool cascade,
                                 sqltext::NameCase nameCase);

// The verifier the server stores for `clear` as the password of `role`
// (SCRAM-SHA-256 from PostgreSQL 10 on, MD5 before), computed by the client
// library: the typed password itself never leaves this program. Throws
// qxui::Error when the library cannot compute it.
QString passwordVerifier(pg::Connection &conn, const QString &role, const QString &clear);

// The length of a name in bytes of the database's encoding, as the server
// counts it against its limit of 63.
int nameOctets(pg::Connection &conn, const QString &name);

// An expiry as VALID UNTIL reads it: ISO 8601 with the offset of the local
// time, so the server reads the same instant whatever its time zone.
QString validUntilText(const QDateTime &at);

// Turns the literal of every PASSWORD clause of a text into '********', for
// previews, logs and error messages.
QString maskPasswords(const QString &text);
// The same for the literals that are not already a stored verifier: what a
// saved script may hold, since running it must set the same password.
QString maskClearPasswords(const QString &text);
// Replaces the password literal of every CREATE / ALTER of a role in `sql`
// that is not yet a stored verifier by what `verifier` makes of it (given
// the role the statement names, empty when it names none, and the typed
// password): a password typed on the source page. A literal whose value
// cannot be read surely (see findPasswordLiterals) throws qxui::Error, so the
// statement is not run at all rather than sent in clear.
QString encryptPasswordClauses(const QString &sql,
                               const std::function<QString(const QString &role, const QString &clear)> &verifier,
                               bool standardConformingStrings = true);

struct RoleScriptOptions {
    int serverVersion = 150000;   // libpq's number (90100, 150004, ...)
    QString passwordVerifier;     // empty: no PASSWORD clause
    // A revoked grant or admin option takes along what the role passed on
    // with it (REVOKE ... CASCADE).
    bool cascade = false;
};

// The statements below quote every name in `nameCase`.
// CREATE USER / CREATE ROLE with every attribute, then the memberships, the
// schema privileges and the comment.
QStringList roleCreateSQL(const RoleDef &def, const RoleScriptOptions &options, sqltext::NameCase nameCase);
// ALTER of the attributes that differ (and the password when a verifier is
// given), GRANT / REVOKE of the changed memberships and schema privileges,
// COMMENT when it changed. Empty when nothing changed.
QStringList roleAlterSQL(const RoleDef &old, const RoleDef &now, const RoleScriptOptions &options,
                         sqltext::NameCase nameCase);
// The change takes away a grant or admin option the role held (alone or
// with its privilege): what the role passed on with it may hang on it, and
// the user is to choose CASCADE.
bool roleRevokesOption(const RoleDef &old, const RoleDef &now);
QStringList roleDropSQL(const QString &name, bool login, sqltext::NameCase nameCase);

// The source page's text run against an existing role: its leading
// CREATE USER / CREATE ROLE of that role becomes ALTER, so the role keeps
// its oid, settings and what it owns. The name is matched as typed or as
// quoted in `nameCase`.
QStringList roleSourceAsAlter(const QStringList &lines, const QString &name, bool login, sqltext::NameCase nameCase);

} // namespace ddl
