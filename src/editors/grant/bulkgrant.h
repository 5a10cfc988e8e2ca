#pragma once
// The bulk privilege window's model, without widgets: the nine privilege
// lines, which of them apply to an object kind, the rows of the granted
// list, the check states of one grantee over many objects, and the
// statements that carry a change of the check list onto one object.

#include "ddl/acl.h"
#include "platform/base/objectkind.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace bulkgrant {

// The nine lines of the check list, in this fixed order.
enum Line { Delete, Execute, Insert, References, Select, Trigger, Truncate, Update, Usage, LineCount };

// The line's text ("DELETE(データ削除権)", ...) and its keyword (the text
// before "(").
QString lineText(int line);
QString lineKeyword(int line);
// The line of a privilege keyword; -1 for one the window does not show.
int lineOf(const QString &keyword);

// One object selected in the object list.
struct Item {
    ObjectKind::Code type = ObjectKind::None;
    QString schema;
    QString name;
    quint32 oid = 0;     // functions
    QString argDel;      // functions: the argument list as a FUNCTION clause writes it, read by oid
    QString argTypes;    // functions: the argument types as the list shows them
    QChar routineKind = QLatin1Char('f');   // functions: pg_proc's kind letter, read by oid ('p' procedure)
    QString typeKind;    // types: pg_type.typtype

    // quoted schema "." quoted name
    QString itemText() const;
    // "TABLE s.t", "FUNCTION s.f(int4)", ...; empty for a kind without privileges
    QString objectText() const;
};

// The lines that apply to an item; none for kinds without privileges, for a
// pseudo-type and for types on a server older than 9.2.
QVector<int> linesOf(const Item &item, int dbVer);

// One row of the granted list (grantors merged: the grant option counts when
// any grantor gave it).
struct GrantedRow {
    QString grantee;
    int line = 0;
    bool grantable = false;
};
QVector<GrantedRow> grantedRows(const ddl::ObjectAcl &acl, const QVector<int> &lines);

// What one grantee holds of each line: privilege and grant option.
struct Held {
    bool privilege[LineCount] = {};
    bool option[LineCount] = {};
};
Held heldBy(const ddl::ObjectAcl &acl, const QString &grantee, const QVector<int> &lines);

// A check box state as the list shows it: 0 unchecked, 1 checked, 2 grey.
// Counts over `total` objects.
int stateOf(int count, int total);

// The wanted state of one line after the user's change.
struct LineChange {
    int line = 0;
    int left = 0;    // 0 take away, 1 hold, 2 grey: keep as each object has it
    int right = 0;   // 0 no grant option, 1 grant option, 2 grey: keep as each object has it
};

// The statements that bring the grantee's privileges on one object to the
// changes (lines that do not apply to the object are ignored): a GRANT only
// where a privilege is added or its grant option given, a REVOKE only where
// one is taken away, REVOKE GRANT OPTION FOR where only the option goes.
// Items given by another grantor are revoked in that role's name (SET ROLE
// ... RESET ROLE); no ";" lines.
QStringList changeStatements(const Item &item, const ddl::ObjectAcl &acl, const QString &grantee,
                             const QVector<LineChange> &changes, int dbVer);

// The statements that revoke one privilege of one grantee, from every
// grantor that gave it; " CASCADE" on each when cascade.
QStringList revokeStatements(const Item &item, const ddl::ObjectAcl &acl, const QString &grantee,
                             const QString &keyword, bool cascade);

// Reads the access list of an item.
ddl::ObjectAcl loadAcl(pg::Connection &conn, const Item &item);

} // namespace bulkgrant
