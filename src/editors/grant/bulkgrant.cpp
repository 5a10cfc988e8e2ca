/*
 * Turns the wanted privilege state of one grantee into GRANT and REVOKE statements for one object,
 * and reduces an access list to rows and held flags. Keywords from an access list become line
 * indexes through lineOf, and linesOf decides which lines an object takes. For a change, tableFor
 * loads a table with the grantee's single row, the caller edits its cells, and
 * ddl::grantStatements writes the statements from it. A cell is empty for not held, "*" for held
 * and "G" for held with the grant option. No state is kept between calls.
 */
#include "editors/grant/bulkgrant.h"

#include "core/sql/qxsub_text.h"
#include "ddl/objectops.h"
#include "platform/base/objectkind.h"
#include "platform/base/qxwords.h"

namespace bulkgrant {

namespace {

// Indexed by Line, so the order must follow the enum. The part before "(" is also the keyword
// matched against access lists, so it must stay the exact SQL word.
const char *const kLines[LineCount] = {
    qxwords::DeletePrivilege,   "EXECUTE(プログラム実行権)", qxwords::InsertPrivilege,
    qxwords::ReferencesPrivilege, qxwords::SelectPrivilege,    qxwords::TriggerPrivilege,
    qxwords::TruncatePrivilege, qxwords::UpdatePrivilege,      "USAGE(関数作成権)",
};

const QString kPublic = QStringLiteral("public");

// A table of the privileges of the item's kind with one row, the grantee's,
// loaded from the access list.
ddl::GrantTable tableFor(const Item &item, const ddl::ObjectAcl &acl, const QString &grantee)
{
    // applyAcl comes last: the privileges and the grantee's row tell it which cells there are to
    // load.
    ddl::GrantTable t;
    t.objType = item.type;
    t.privileges = ddl::privilegesOf(item.type);
    ddl::GrantRow row;
    row.name = grantee;
    t.rows << row;
    ddl::applyAcl(t, acl);
    return t;
}

// A line number is not a column number: the table has only the columns of its kind, so the keyword
// links the two. -1 when the kind lacks the privilege.
int privilegeIndex(const ddl::GrantTable &t, int line)
{
    const QString kw = lineKeyword(line);
    for (int i = 0; i < t.privileges.size(); ++i)
        if (t.privileges.at(i).keyword == kw)
            return i;
    return -1;
}

// Drops only entries that are exactly ";", since the caller sends each entry as a statement of its
// own.
QStringList withoutTerminators(const QStringList &script)
{
    QStringList out;
    for (const QString &s : script)
        if (s != QLatin1String(";"))
            out << s;
    return out;
}

} // namespace

QString lineText(int line)
{
    return line >= 0 && line < LineCount ? QString::fromUtf8(kLines[line]) : QString();
}

QString lineKeyword(int line)
{
    const QString t = lineText(line);
    // "EXECUTE(プログラム実行権)" has its "(" at 7, which leaves "EXECUTE". Without a "(" indexOf gives -1
    // and left(-1) returns the whole text.
    return t.left(t.indexOf(QLatin1Char('('))).trimmed();
}

int lineOf(const QString &keyword)
{
    for (int i = 0; i < LineCount; ++i)
        if (lineKeyword(i) == keyword)
            return i;
    return -1;
}

QString Item::itemText() const
{
    return sqltext::quoteCatalogIdent(schema, qxNameCase()) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(name, qxNameCase());
}

QString Item::objectText() const
{
    // For a function this depends on argDel and routineKind, which must have been read by oid
    // beforehand.
    return ddl::grantObjectText(type, schema, name, qxNameCase(), argDel, routineKind);
}

QVector<int> linesOf(const Item &item, int dbVer)
{
    switch (item.type) {
    case ObjectKind::Table:
    case ObjectKind::View:
        return {Delete, Insert, References, Select, Trigger, Truncate, Update};
    case ObjectKind::Function:
        return {Execute};
    case ObjectKind::Type:
        // 90200 stands for 9.2: at 90100 a type has no lines, from 90200 on it has Usage unless it
        // is a pseudo-type.
        if (dbVer < 90200 || item.typeKind == QLatin1String("p"))
            return {};
        return {Usage};
    case ObjectKind::Sequence:
        return {Select, Update, Usage};
    default:
        return {};
    }
}

QVector<GrantedRow> grantedRows(const ddl::ObjectAcl &acl, const QVector<int> &lines)
{
    QVector<GrantedRow> rows;
    for (const ddl::AclEntry &e : acl.entries) {
        const int line = lineOf(e.keyword);
        if (line < 0 || !lines.contains(line))
            continue;
        bool merged = false;
        for (GrantedRow &r : rows)
            if (r.grantee == e.grantee && r.line == line) {
                // Two grantors may give the same privilege: SELECT once without and once with the
                // option becomes one row with grantable true.
                r.grantable = r.grantable || e.grantable;
                merged = true;
            }
        if (!merged)
            rows.push_back({e.grantee, line, e.grantable});
    }
    return rows;
}

Held heldBy(const ddl::ObjectAcl &acl, const QString &grantee, const QVector<int> &lines)
{
    Held h;
    for (const ddl::AclEntry &e : acl.entries) {
        if (e.grantee != grantee)
            continue;
        const int line = lineOf(e.keyword);
        // Also keeps -1 from being used as an index into the fixed arrays.
        if (line < 0 || !lines.contains(line))
            continue;
        h.privilege[line] = true;
        h.option[line] = h.option[line] || e.grantable;
    }
    return h;
}

int stateOf(int count, int total)
{
    // Of 3 objects, 0 give 0, 2 give 2 (grey) and 3 give 1. With a total of 0 this test comes
    // first, so nothing is shown checked.
    if (count <= 0)
        return 0;
    return count >= total ? 1 : 2;
}

QStringList changeStatements(const Item &item, const ddl::ObjectAcl &acl, const QString &grantee,
                             const QVector<LineChange> &changes, int dbVer)
{
    const QVector<int> lines = linesOf(item, dbVer);
    ddl::GrantTable t = tableFor(item, acl, grantee);
    ddl::GrantRow &row = t.rows[0];
    for (const LineChange &c : changes) {
        if (!lines.contains(c.line))
            continue;
        const int i = privilegeIndex(t, c.line);
        if (i < 0)
            continue;
        const QString cur = row.current.value(i);
        // The option goes with the privilege, whatever c.right says.
        if (c.left == 0) {
            row.current[i].clear();
            continue;
        }
        if (c.left == 2 && cur.isEmpty())
            continue;   // grey: an object without the privilege stays without
        // With left 1 and right 2, a "G" cell stays "G", while a "*" or empty one becomes "*".
        bool option = c.right == 1 || (c.right == 2 && cur == QLatin1String("G"));
        // PostgreSQL does not let PUBLIC hold grant options.
        if (grantee == kPublic)
            option = false;
        row.current[i] = option ? QStringLiteral("G") : QStringLiteral("*");
    }
    return withoutTerminators(ddl::grantStatements(t, item.objectText(), qxNameCase()));
}

QStringList revokeStatements(const Item &item, const ddl::ObjectAcl &acl, const QString &grantee,
                             const QString &keyword, bool cascade)
{
    // CASCADE only when the user asked for it: taking away what the grantee
    // passed on to others is the user's decision, not ours.
    ddl::GrantTable t = tableFor(item, acl, grantee);
    const int i = privilegeIndex(t, lineOf(keyword));
    QStringList out;
    if (i >= 0) {
        // Only this cell changes, so the grantee's other privileges on the object stay as loaded.
        t.rows[0].current[i].clear();
        out = withoutTerminators(ddl::grantStatements(t, item.objectText(), qxNameCase(), cascade));
    }
    if (out.isEmpty()) {
        // not (or no longer) held as far as the list tells: a plain REVOKE
        // still says so, or does nothing, as the server decides
        out << ddl::revokeSQL(keyword, item.objectText(), grantee, cascade, qxNameCase());
    }
    return out;
}

ddl::ObjectAcl loadAcl(pg::Connection &conn, const Item &item)
{
    return ddl::loadObjectAcl(conn, item.type, item.schema, item.name, item.oid);
}

} // namespace bulkgrant
