#pragma once
// A schema as its definition window edits it: the owner and the access list
// (grantor kept with every item), and the CREATE SCHEMA, ALTER SCHEMA and
// GRANT / REVOKE statements built from a grant table of its two privileges.

#include "ddl/acl.h"

#include <QString>
#include <QStringList>

namespace pg { class Connection; }

namespace ddl {

// CREATE and USAGE, in this order.
QVector<Privilege> schemaPrivileges();

struct SchemaDef {
    bool found = false;
    QString name;
    QString owner;
    ObjectAcl acl;   // a NULL list reads as the server's default (the owner holds both)
};

SchemaDef loadSchemaDef(pg::Connection &conn, const QString &name);

// The roles a schema's grants are listed for: those without log-in (roles)
// and those with (users), each in name order.
struct SchemaGrantees {
    QStringList roles;
    QStringList users;
};
SchemaGrantees loadSchemaGrantees(pg::Connection &conn);

// The grant table of a schema as read: public, then a row for each of the
// roles and then each of the users, in the order given, every cell as the
// access list holds it ("" / "*" / "G"; public never holds "G").
GrantTable schemaGrantTable(const SchemaDef &def, const SchemaGrantees &grantees);

// Every name below is quoted in `nameCase`.
// "SCHEMA " + the quoted name, as GRANT and REVOKE address it.
QString schemaObjectText(const QString &name, sqltext::NameCase nameCase);

// CREATE SCHEMA ... AUTHORIZATION ..., then a GRANT for every privilege a
// row of `grants` holds (WITH GRANT OPTION where it holds that too).
QStringList schemaCreateSQL(const QString &name, const QString &owner, const GrantTable &grants,
                            sqltext::NameCase nameCase);
// ALTER SCHEMA ... OWNER TO when the owner changed, then the GRANT / REVOKE
// statements of the changed cells.
QStringList schemaAlterSQL(const QString &name, const QString &oldOwner, const QString &newOwner,
                           const GrantTable &grants, sqltext::NameCase nameCase);
QStringList schemaDropSQL(const QString &name, bool cascade, sqltext::NameCase nameCase);

} // namespace ddl
