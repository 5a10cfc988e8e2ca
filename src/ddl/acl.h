#pragma once
// Object privileges: which privileges an object kind has, the access list of
// one object as the server holds it (grantor kept with every item), and the
// REVOKE / GRANT statements that turn one grant table into another.
//
// A grant table has one row per grantee and one cell per privilege of the
// kind; a cell is "" (not held), "*" (held) or "G" (held with grant option).
// The rows keep the state as loaded next to the current one, so the
// statements cover exactly the cells the user changed.

#include "ddl/objectref.h"
#include "platform/base/objectkind.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

struct Privilege {
    QChar letter;     // the letter of the server's access-control items (case matters)
    QString keyword;  // the word in GRANT / REVOKE
    QString text;     // the line of the privilege check list
};

// Object type codes with privileges: 45 table, 47 view, 52 function, 55 type,
// 58 sequence. Any other code has none.
QVector<Privilege> privilegesOf(ObjectKind::Code objType);

// The object as GRANT and REVOKE address it ("TABLE s.t", "FUNCTION s.f(int4)",
// "PROCEDURE s.p()", ...); a view is addressed as TABLE. A routine of kind
// 'p' is a procedure (the server refuses FUNCTION for one); every other
// kind, aggregates included, is addressed as FUNCTION. Empty for a kind
// without privileges.
QString grantObjectText(ObjectKind::Code objType, const QString &schema, const QString &name,
    sqltext::NameCase nameCase, const QString &argTypes = QString(), QChar routineKind = QLatin1Char('f'));

// One privilege of one access-control item.
struct AclEntry {
    QString grantee;    // "public" for the public pseudo-role
    QString grantor;
    QString keyword;    // "SELECT", "EXECUTE", ...
    bool grantable = false;
};

struct ObjectAcl {
    bool found = false;      // the object exists
    QString owner;
    QString currentUser;     // the role that read it (a script run by it makes the object its own)
    bool isDefault = true;   // no explicit list: the entries are the server's defaults
    QVector<AclEntry> entries;
};

// Reads the access list of an object: by schema and name (tables, views,
// materialized, foreign and partitioned tables for 45 and 47; sequences for
// 58; types for 55) or by oid (functions, 52). A NULL list reads as the
// server's defaults for the kind; an empty list as no privileges at all.
ObjectAcl loadObjectAcl(pg::Connection &conn, ObjectKind::Code objType, const QString &schema,
                        const QString &name, quint32 oid = 0);
// The access lists of many relations (45/47) or sequences (58) in one
// statement, in the order asked (found false for a missing object).
QVector<ObjectAcl> loadObjectAcls(pg::Connection &conn, ObjectKind::Code objType, const QVector<ObjectRef> &objects);
// The same for relations and sequences side by side: objTypes[i] is the
// kind of objects[i] (Table/View or Sequence; any other kind is not found).
QVector<ObjectAcl> loadObjectAcls(pg::Connection &conn, const QVector<ObjectKind::Code> &objTypes, const QVector<ObjectRef> &objects);

// How GRANT names a routine: its schema, name and argument types (an
// ordered-set aggregate by its argument types alone: GRANT does not take its
// identity text "x ORDER BY y"), and whether it is a procedure. found is
// false when there is no such routine, and for a routine its type makes for
// itself (a range's constructors): it comes with its type.
struct RoutineGrantName {
    bool found = false;
    QString schema;
    QString name;
    QString arguments;
    bool procedure = false;
};
RoutineGrantName loadRoutineGrantName(pg::Connection &conn, quint32 oid);

// An object outside the server's own schemas on which a role holds
// privileges, with the items of its access list given to the role (a list
// never set counts as the kind's defaults).
struct RoleAclObject {
    QString kind;                // "TABLE" (views too), "SEQUENCE", "FUNCTION" or "TYPE"
    bool procedure = false;      // a FUNCTION that is a procedure
    QString schema;
    QString name;
    QString owner;
    QString arguments;           // a routine's identity arguments
    QVector<AclEntry> entries;
};
// Every such object of the role, in one statement, ordered by schema, name
// and kind.
QVector<RoleAclObject> loadRoleAclObjects(pg::Connection &conn, const QString &role);

struct GrantRow {
    QString name;             // role name, or "public"
    ObjectKind::Code imageIndex = ObjectKind::User; // Users the log-on user, User other users and public, Role roles
    bool marked = false;      // held at least one privilege when loaded
    QStringList current;      // one cell per privilege
    QStringList loaded;
};

struct GrantTable {
    ObjectKind::Code objType = ObjectKind::None;
    QString owner;
    QVector<Privilege> privileges;
    QVector<GrantRow> rows;
    QVector<AclEntry> entries;   // the list as loaded, for grantors and CASCADE

    int indexOf(const QString &name) const;
};

// Sets the cells of the rows from the access list (current and loaded alike)
// and marks the rows that hold something; names are compared exactly.
void applyAcl(GrantTable &table, const ObjectAcl &acl);

// The statements for the changed cells, row by row and privilege by privilege,
// each followed by a ";" line:
// - a privilege taken away: REVOKE (from every grantor that gave it; an item
//   given by someone other than the owner is revoked in that role's name);
// - only the grant option taken away: REVOKE GRANT OPTION FOR;
// - granted: GRANT, with WITH GRANT OPTION for "G" (never for public).
// Grants come first, then the revokes, a grantee's before its grantor's.
// Roles are quoted in `nameCase`; revokes carry CASCADE only when `cascade`
// is set (the user ticked it).
QStringList grantStatements(const GrantTable &table, const QString &objectText, sqltext::NameCase nameCase,
                            bool cascade = false);

// The statements around one given in another role's name: the switch to
// `role` (quoted in `nameCase`) and the one back; whether a statement of
// grantStatements is such a switch.
QString setRoleSQL(const QString &role, sqltext::NameCase nameCase);
QString resetRoleSQL();
bool isRoleSwitch(const QString &statement);

// A statement for every cell of every row from its current state alone
// (GRANT, GRANT ... WITH GRANT OPTION or REVOKE), for the object as a TYPE.
QStringList reregistStatements(const GrantTable &table, const QString &schema, const QString &name,
                               sqltext::NameCase nameCase);

// The GRANT statements that give an object made anew the items of an access
// list: grantee by grantee in the list's order (public first), each
// grantee's privileges in one fixed order, WITH GRANT OPTION where held. An
// item given by someone other than `owner` is granted in that role's name
// (SET ROLE ... RESET ROLE around it: the servers take GRANTED BY only for
// the current user). Each statement is followed by a ";" line.
QStringList aclGrantScript(const QString &objectText, const QString &owner, const QVector<AclEntry> &entries,
                           sqltext::NameCase nameCase);

// The column privileges of a column as the table and view loaders keep them
// ("grantee|grantor|PRIVILEGE|g" items), as entries with the column in the
// keyword ("UPDATE (c)").
QVector<AclEntry> columnAclEntries(const QString &column, const QStringList &items, sqltext::NameCase nameCase);

// The statements that give an object a script makes anew (as
// acl.currentUser) its owner and access list: ALTER ... OWNER TO when
// another role owns it (never for a type, 55), REVOKE ALL from an owner
// that gave up some of its own privileges, then aclGrantScript. objectText
// as GRANT addresses the object ("TABLE s.t", "FUNCTION s.f(int4)").
QStringList aclScript(
    ObjectKind::Code objType, const QString &objectText, const ObjectAcl &acl, sqltext::NameCase nameCase);

} // namespace ddl
