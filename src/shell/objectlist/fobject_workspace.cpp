
/*
 * Keeps a saved list of shortcuts to database objects, the work space, and shows it in a list
 * strip. Selected rows of the object list become entries of the shared WorkSpaceList, and
 * FillWorkSpaceList turns those entries into strip rows. Opening, deleting and renaming start from
 * a strip row and read its cells by number, so the cell order set there must stay in step with
 * them. Changes go into WorkSpaceList first and are then saved, as each fill loads the list again.
 */
#include "shell/objectlist/fobject_workspace.h"

#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject_list.h"
#include "shell/objectlist/fobject_sql.h"
#include "ddl/objectlist.h"
#include "platform/pg/pgquery.h"
#include "shell/controls/qxcomctrls.h"
#include "core/qxsub.h"
#include "core/ui/qxnamebox.h"
#include "platform/base/objectkind.h"

namespace objlist {

namespace {

// argumentsSubItem: where the row's list shows a function's argument types.
QString entryTitle(const TqxListItem *row, int argumentsSubItem)
{
    // The title shows the names as lists show them, so twins whose names
    // differ only in blanks at an end get titles that read apart.
    const QString name = ShownName(row->Caption());
    const QString schema = ShownName(row->SubItem(0));
    switch (row->ImageIndex()) {
    case ObjectKind::Function:
        // Function calc with arguments int4, text in schema app reads "calc(int4, text) (app)", so
        // overloads can be told apart.
        return name + QLatin1Char('(') + row->SubItem(argumentsSubItem) + QStringLiteral(") (") + schema
               + QLatin1Char(')');
    case ObjectKind::Trigger:
    case ObjectKind::Constraint:
    case ObjectKind::Rule:
        // These names can repeat from table to table, so the table in cell 11 is part of the
        // title: "trg (app.orders)".
        return name + QStringLiteral(" (") + schema + QLatin1Char('.') + ShownName(row->SubItem(11)) + QLatin1Char(')');
    default:
        return name + QStringLiteral(" (") + schema + QLatin1Char(')');
    }
}

} // namespace

void SetupWorkSpaceColumns(TqxListView *strip)
{
    strip->ClearColumns();
    strip->AddColumn(QStringLiteral("タイトル"), 200);
    strip->AddColumn(QString::fromUtf8(qxwords::ObjectName), 160);
    strip->AddColumn(QString::fromUtf8(qxwords::Schema), 160);
    strip->AddColumn(QString::fromUtf8(qxwords::Database), 160);
    // the object name and schema columns hold the catalog's names
    ShowNamesWhole(strip, 1);
    ShowNamesWhole(strip, 2);
}

// Shows only entries whose connection is among the open captions; the others stay in
// WorkSpaceList, unseen but kept.
void FillWorkSpaceList(TqxListView *strip, const QStringList &openCaptions)
{
    strip->BeginUpdate();
    // Ends the update on every way out, so an exception cannot leave the strip frozen.
    struct End {
        TqxListView *s;
        ~End() { s->EndUpdate(); }
    } end{strip};
    strip->ClearItems();
    LoadWorkSpace();
    for (const TqxWorkSpace &w : WorkSpaceList) {
        if (!openCaptions.contains(w.Connect))
            continue;
        // The OID and table name have no column of their own. They travel as cells 3 and 4 so that
        // a row can be opened or matched with its entry later.
        strip->AddItem(w.Title, {w.ObjectName, w.Schema, w.Connect, QString::number(w.oid), w.TableName},
                       w.ObjectType);
    }
    // The sort column is set to 1 just for this one sort, then the former value is put back
    // without sorting again.
    const int sort = strip->SortID();
    strip->setSortID(1);
    strip->Sort();
    strip->setSortID(sort);
}

// Adds the selected rows and returns how many were new. Rows whose image is no object kind are
// passed over.
int AddWorkSpaceEntries(TObjectListPart *source)
{
    const QString connect = source->ListSessionCaption();
    // The column with the argument types moves with what the object list is showing, so its place
    // is worked out for the present state.
    const int arguments = FunctionArgumentsSubItem(source->g_TreeDispState, qxOption.TreeData);
    int added = 0;
    for (TqxListItem *row : source->lstObject->SelectedItems()) {
        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(row->ImageIndex());
        if (!kind)
            continue;
        const ObjectKind::Code code = *kind;
        const quint32 oid = code == ObjectKind::Function ? row->SubItem(8).toUInt() : 0;
        const QString table = ObjectKind::isTableKeyed(code) ? row->SubItem(11) : QString();
        bool exists = false;
        for (const TqxWorkSpace &w : WorkSpaceList) {
            // Name, schema and connection are not enough for every kind: calc(int4) and calc(text)
            // differ only by OID, and two triggers of one name only by table. The list grows
            // during the loop, so a row added just before is found here too.
            if (w.ObjectType == code && w.ObjectName == row->Caption() && w.Schema == row->SubItem(0)
                && w.Connect == connect && (code != ObjectKind::Function || w.oid == oid)
                && (!ObjectKind::isTableKeyed(code) || w.TableName == table)) {
                exists = true;
                break;
            }
        }
        if (exists)
            continue;
        TqxWorkSpace w;
        w.ObjectType = code;
        w.Title = entryTitle(row, arguments);
        w.ObjectName = row->Caption();
        w.Schema = row->SubItem(0);
        w.Connect = connect;
        w.oid = oid;
        w.TableName = table;
        WorkSpaceList.append(w);
        ++added;
    }
    if (added > 0)
        SaveWorkSpace();
    return added;
}

// Opens each selected row through the given callback. A row whose connection has no session is
// skipped, and with onlyFunctions set so is every row that is not a function.
void OpenWorkSpaceRows(TqxListView *strip, const std::function<TObjectListPart *(const QString &)> &session,
                       const std::function<void(TObjectListPart *, ObjectKind::Code, const QString &, const QString &, quint32,
                                                const QString &)> &open,
                       bool onlyFunctions)
{
    bool reopened = false;
    for (TqxListItem *row : strip->SelectedItems()) {
        TObjectListPart *s = session(row->SubItem(2));
        if (!s)
            continue;
        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(row->ImageIndex());
        if (!kind)
            continue;
        const ObjectKind::Code code = *kind;
        const QString schema = row->SubItem(1);
        const QString name = row->SubItem(0);
        const quint32 oid = row->SubItem(3).toUInt();
        if (code != ObjectKind::Function) {
            if (!onlyFunctions)
                open(s, code, schema, name, oid, row->SubItem(4));
            continue;
        }
        // A stored OID may be out of date, so a function is first looked up by schema, name and
        // OID together, on the connection of its own session.
        pg::Query q(s->ListConnection());
        q.setSQL(ddl::functionOidSQL(0));
        q.paramByName(QStringLiteral("OWNER")).setAsString(schema);
        q.paramByName(QStringLiteral("FNCNM")).setAsString(name);
        q.paramByName(QStringLiteral("OID")).setAsOid(oid);
        q.open();
        const bool found = q.recordCount() > 0;
        q.close();
        if (found) {
            open(s, code, schema, name, oid, row->SubItem(4));
            continue;
        }
        // The function was created again under a new OID: open every
        // function of that name.
        q.setSQL(ddl::functionOidSQL(1));
        q.paramByName(QStringLiteral("OWNER")).setAsString(schema);
        q.paramByName(QStringLiteral("FNCNM")).setAsString(name);
        q.open();
        // All OIDs are read and the query closed before the first window opens, so no result is
        // held while the callback runs.
        QList<quint32> oids;
        for (qint64 i = 0; i < q.recordCount(); ++i) {
            q.setRecNo(i);
            oids << q.fields(0).asOid();
        }
        q.close();
        for (quint32 o : oids)
            open(s, code, schema, name, o, QString());
        reopened = true;
    }
    // Shown once after the loop, however many rows were affected.
    if (reopened)
        ShowMsg(QStringLiteral("OID番号が一致するFUNCTIONが見つからなかった為、") + QStringLiteral("同じ名前のFUNCTIONを全て開きました。")
                    + QStringLiteral("\r\n") + QStringLiteral("FUNCTIONのOID番号が変わっている可能性がある為、")
                    + QStringLiteral("ワークスペースを登録し直して下さい。"),
                48);
}

// Removes the entries behind the selected rows and saves. The strip keeps its rows, so the caller
// has to fill it again.
void DeleteWorkSpaceRows(TqxListView *strip)
{
    for (TqxListItem *row : strip->SelectedItems()) {
        for (int i = 0; i < WorkSpaceList.size(); ++i) {
            const TqxWorkSpace &w = WorkSpaceList.at(i);
            // All six values that identify an entry must agree, with the OID compared as the text
            // in the cell.
            if (w.ObjectType == row->ImageIndex() && w.ObjectName == row->SubItem(0) && w.Schema == row->SubItem(1)
                && w.Connect == row->SubItem(2) && QString::number(w.oid) == row->SubItem(3)
                && w.TableName == row->SubItem(4)) {
                WorkSpaceList.removeAt(i);
                // Leaving at once is needed: w refers to the removed element, and the following
                // ones have moved down by one.
                break;
            }
        }
    }
    SaveWorkSpace();
}

// The same title returns early and saves nothing. Otherwise the entry is updated and saved before
// the strip's row takes the new caption.
void RenameWorkSpaceRow(TqxListItem *item, const QString &title)
{
    if (title == item->Caption())
        return;
    for (TqxWorkSpace &w : WorkSpaceList) {
        if (w.ObjectType == item->ImageIndex() && w.ObjectName == item->SubItem(0) && w.Schema == item->SubItem(1)
            && w.Connect == item->SubItem(2)) {
            w.Title = title;
            SaveWorkSpace();
            break;
        }
    }
    item->setCaption(title);
}

} // namespace objlist

// Adding from the object menu.
void TObjectListPart::actAddWorkSpaceExecute()
{
    if (lstObject->SelCount() == 0)
        return;
    // The entries are added first, whether or not a hook is set; the hook runs only when at least
    // one was new.
    if (objlist::AddWorkSpaceEntries(this) > 0 && ShowWorkSpaceHook)
        ShowWorkSpaceHook(nullptr);
}

