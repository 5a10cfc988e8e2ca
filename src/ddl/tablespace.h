#pragma once
// A tablespace as its window edits it: owner, location, the two planner
// settings, the CREATE privilege of every role that cannot log in (with its
// grant option) and the comment; the catalog loader, the statements built
// from two such values, and the relations stored in it with their sizes.
//
// CREATE and DROP TABLESPACE cannot run inside a transaction block; the
// window runs these statements outside the user's block.

#include "platform/base/objectkind.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

struct TablespaceGrant {
    QString role;
    bool grantOption = false;
};

struct TablespaceDef {
    bool found = false;
    QString name;
    QString owner;
    QString location;
    QString randomPageCost;   // empty: not set
    QString seqPageCost;
    // Roles that cannot log in holding CREATE, in role name order.
    QVector<TablespaceGrant> grants;
    QString comment;
};

TablespaceDef loadTablespaceDef(pg::Connection &conn, const QString &name);

// The location a new tablespace is proposed with: a folder of the server's
// platform (the server tells through its data directory's form).
QString defaultTablespaceLocation(pg::Connection &conn);
// The location of the pg_tablespace row `t` on a server of `serverVersion`.
QString tablespaceLocationExpr(int serverVersion);
// Whether the session may read any tablespace's size: asked before a size
// is read, as one refused would end the user's open transaction.
QString tablespaceSizeAllowedExpr(int serverVersion);

// The statements below quote every name in `nameCase`.
// CREATE TABLESPACE ... OWNER ... LOCATION ..., then the settings, the
// grants and the comment.
QStringList tablespaceCreateSQL(const TablespaceDef &def, sqltext::NameCase nameCase);
// The statements that turn `old` into `now` where ALTER can (owner,
// settings, grants, comment); a changed location is not among them.
// A grant option taken away goes alone (REVOKE GRANT OPTION FOR), with
// CASCADE when `cascade`: what the role passed on with it goes too.
QStringList tablespaceAlterSQL(const TablespaceDef &old, const TablespaceDef &now, sqltext::NameCase nameCase,
                               bool cascade = false);
// The change takes away a grant option a role held.
bool tablespaceRevokesOption(const TablespaceDef &old, const TablespaceDef &now);
QStringList tablespaceDropSQL(const QString &name, sqltext::NameCase nameCase);
// The GRANTs of the tablespace's privileges the window does not list (to
// roles that can log in and to PUBLIC): a tablespace made again in another
// place gets them back.
QStringList tablespaceUnlistedGrantsSQL(pg::Connection &conn, const QString &name, sqltext::NameCase nameCase);

// The source page's text run against the existing tablespace `current`:
// its CREATE TABLESPACE of that tablespace becomes the changes it means
// (ALTER ... OWNER TO, ALTER ... SET (...)), nothing when it means none; the
// rest stays as typed. A CREATE that asks for what ALTER cannot do (another
// location) or that cannot be read leaves `refusal` set to the reason and
// the lines unchanged: nothing is to run.
QStringList tablespaceSourceAsAlter(const QStringList &lines, const TablespaceDef &current, QString *refusal,
                                    sqltext::NameCase nameCase, bool standardConformingStrings = true);
// The statement lists hold CREATE or DROP TABLESPACE.
bool needsOutsideTransaction(const QStringList &lines);

// One relation stored in a tablespace, of the connected database.
struct StoredObject {
    QString name;
    QString schema;
    QString owner;
    QString kindText;   // TABLE, INDEX, SEQUENCE, VIEW, MATERIALIZED VIEW, ...
    ObjectKind::Code typeCode = ObjectKind::Unknown; // the object type code it opens with
    QChar relkind;
    qint64 bytes = 0;
};
// Relations without a tablespace of their own count in the database's
// default one. Sizes from pg_relation_size (every fork of the relation).
QVector<StoredObject> loadStoredObjects(pg::Connection &conn, const QString &tablespace);
// The size of the whole tablespace over every database; -1 when the
// logged-on user may not read it.
qint64 tablespaceSize(pg::Connection &conn, const QString &name);
// The DROP statement of a stored relation by its own kind; empty for a kind
// that is not dropped from the list (a TOAST table goes with its table).
QString storedObjectDropSQL(const StoredObject &o, bool cascade, sqltext::NameCase nameCase);

} // namespace ddl
