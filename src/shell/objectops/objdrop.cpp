// Drop, rename and index rebuild of the object list's rows.
#include "platform/base/qxwords.h"
#include "shell/objectops/objectops.h"
#include "shell/objectops/objectops_p.h"

#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxexcept.h"
#include "core/qxsub.h"
#include "platform/base/objectkind.h"
#include "core/sql/qxsub_text.h"
#include "core/sql/qxshownname.h"
#include "core/ui/qxsub_msg.h"
#include "core/ui/qxrunrecord.h"
#include "shell/controls/qxlistdrop.h"
#include "ddl/objectops.h"

#include <QLineEdit>

namespace objops {

namespace {

ddl::TableObjectRef refOf(const TqxListItem *item)
{
    return {item->SubItem(0), item->SubItem(11), item->Caption()};
}

// What the catalog says of the row's object; a constraint name that
// several domains of the schema hold is refused.
ddl::ObjectForm formOf(TfrmObject *session, const TqxListItem *item)
{
    const ObjectKind::Code code = ObjectKind::fromNumber(item->ImageIndex(), ObjectKind::Unknown);
    // a function is the one of the row's oid, whatever its row shows
    const ddl::ObjectForm f = ddl::readObjectForm(session->dbsMain, code, refOf(item), item->SubItem(8).toUInt());
    if (code == ObjectKind::Function && !f.routine.known())
        throw qxui::Error(QStringLiteral("関数 ") + ShownName(item->SubItem(0)) + QLatin1Char('.')
                          + ShownName(item->Caption()) + QString::fromUtf8(qxwords::DoesNotExist));
    if (f.domains > 1)
        throw qxui::Error(QStringLiteral("制約 ") + ShownName(item->Caption())
                          + QStringLiteral(" を持つドメインが複数あるため、どのドメインの制約か特定できません。"));
    return f;
}

} // namespace

namespace {

TfrmObject *sessionOf(TObjectListPart *part)
{
    return dynamic_cast<TfrmObject *>(part);
}

} // namespace

void actDeleteExecute(TObjectListPart *part)
{
    TfrmObject *w = sessionOf(part);
    TqxListView *list = part->lstObject;
    if (!w || list->SelCount() == 0)
        return;
    const bool multi = list->SelCount() > 1;
    bool delErr = qxOption.DelErr;
    bool cascade = false;
    bool tableOrType = false;
    for (TqxListItem *i = list->Selected(); i; i = list->NextSelected(i))
        tableOrType = tableOrType || i->ImageIndex() == ObjectKind::Table || i->ImageIndex() == ObjectKind::Type;
    TqxCheckItems items;
    if (multi)
        items << TqxCheckItem{QString::fromUtf8(qxwords::IgnoreDropErrors), &delErr};
    if (tableOrType)
        items << TqxCheckItem{QString::fromUtf8(qxwords::CascadeOption), &cascade};
    const int answer = ShowMsgCheck(QString::fromUtf8(qxwords::DeleteObject), 292, items);
    if (multi)
        qxOption.DelErr = delErr;
    if (answer != IDYES)
        return;

    // The rows go one statement each, in passes; one record of the drop
    // writes the message and the status bar.
    part->setListChangeAttached(false);
    struct Restore {
        TObjectListPart *p;
        ~Restore() { p->setListChangeAttached(true); }
    } restore{part};
    TListDrop drop;
    drop.statement = [&](TqxListItem *item) {
        // a row whose image names no kind writes no statement and is left alone
        return ddl::objectDropSQL(ObjectKind::fromNumber(item->ImageIndex(), ObjectKind::Unknown), refOf(item),
                                  formOf(w, item), cascade, qxNameCase());
    };
    drop.exec = [w](const QString &stmt) { w->ExecuteSQL(stmt); };
    drop.name = &TObjectListPart::RowObjectName;
    drop.refusal = &TObjectListPart::SystemObjectRefusal;
    drop.ignoreErrors = multi && delErr;
    // What went with a dropped object (a table's indexes, constraints,
    // triggers and rules, whatever CASCADE took) leaves the list too.
    drop.dropped = [part] { part->RereadList(); };
    DropListRows(list, drop).tell();
}

// ---- rename ---------------------------------------------------------------------------------

namespace {

bool renameAllowed(TObjectListPart *part, const TqxListItem *item)
{
    static const QList<ObjectKind::Code> codes = {ObjectKind::Table, ObjectKind::Index, ObjectKind::View, ObjectKind::Function,
                                     ObjectKind::Type, ObjectKind::Trigger, ObjectKind::Sequence,
                                     ObjectKind::Constraint};
    const ObjectKind::Code code = ObjectKind::fromNumber(item->ImageIndex(), ObjectKind::Unknown);
    if (!codes.contains(code) || item->SubItem(0) != part->SessionSchema())
        return false;
    return code != ObjectKind::Constraint || part->ListDBVer() >= 90200;
}

void installRenameHandlers(TObjectListPart *part)
{
    TqxListView *list = part->lstObject;
    if (list->property("qxRenameHandlers").toBool())
        return;
    list->setProperty("qxRenameHandlers", true);
    list->OnEditing = [part](TqxListView *, TqxListItem *item, bool &allow) {
        allow = renameAllowed(part, item);
    };
    list->OnEdited = [part](TqxListView *, TqxListItem *item, QString &text) {
        // The typed text names what the server reads for it (the one rule
        // of ReadTypedName); one that names nothing is refused before any
        // statement. The editor starts with the name as it is typed, so an
        // edit left as it was reads back as the name and renames nothing.
        const TTypedName typed = ReadTypedName(text);
        if (!typed.ok()) {
            text = item->Caption();
            ShowMsg(typed.problem, MB_ICONWARNING);
            return;
        }
        const QString newName = typed.name;
        text = newName;   // the row shows the name, without quotes
        if (newName == item->Caption())
            return;
        TfrmObject *w = sessionOf(part);
        try {
            // a row whose image names no kind writes no statement: its name stays
            const QString stmt = ddl::objectRenameSQL(ObjectKind::fromNumber(item->ImageIndex(), ObjectKind::Unknown),
                refOf(item), formOf(w, item), newName, qxNameCase());
            if (stmt.isEmpty()) {
                text = item->Caption();
                return;
            }
            w->ExecuteSQL(stmt);
        } catch (...) {
            text = item->Caption();
            qxui::showException(std::current_exception());
        }
    };
}

} // namespace

void actRenameExecute(TObjectListPart *part)
{
    installRenameHandlers(part);
    if (TqxListItem *item = part->lstObject->Selected())
        item->EditCaption();
}

// ---- index rebuild ------------------------------------------------------------------------

void actIndexFragmentExecute(TObjectListPart *part)
{
    TfrmObject *w = sessionOf(part);
    TqxListView *list = part->lstObject;
    if (!w || list->SelCount() == 0)
        return;
    bool ignore = false;
    TqxCheckItems items;
    if (list->SelCount() > 1 && !qxOption.ShowDDL)
        items << TqxCheckItem{QString::fromUtf8(qxwords::IgnoreErrors), &ignore};
    if (ShowMsgCheck(QStringLiteral("インデックス再構築を行いますか？"), 36, items) != IDYES)
        return;

    // The statements are made at once (no server is asked); each row
    // leaves the selection once its index is rebuilt, so the rows a stop
    // or a failure leaves are the ones still selected.
    const QList<TqxListItem *> rows = list->SelectedItems();
    QStringList statements;
    for (const TqxListItem *item : rows)
        statements << ddl::reindexSQL({item->SubItem(0), item->Caption()}, qxNameCase());
    if (statements.isEmpty())
        return;

    static const TRunRecord::Words words{"再構築が完了しました。", "再構築に失敗しました。", "正常終了した文", "取り消した文",
                                         "エラーになった文", "中断した文", "実行しなかった文", false};
    if (qxOption.ShowDDL) {
        QStringList script;
        for (const QString &stmt : std::as_const(statements))
            script << stmt << QStringLiteral(";");
        // The script window shows each statement's error and counts them.
        if (RunScript(w, script, QString(), QString::fromUtf8(qxwords::RebuildIndex)) != TRunEnd::Done)
            return;
        list->clearSelection();
        part->ShowObject(false);
        ShowMsg(QString::fromUtf8(words.Complete), MB_ICONINFORMATION);
        return;
    }
    // One record of what the server did with each REINDEX: the message and
    // the status bar are written from it. A failure ends the run there
    // unless the user chose to ignore errors, when the rest still runs; a
    // statement stopped by Esc ends it too.
    TRunRecord record(words);
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const QString &stmt = statements.at(i);
        if (i > 0 && qxui::escapePressed()) {   // Esc between two statements
            record.Stopped = true;
            record.NotRun = statements.mid(i);
            break;
        }
        try {
            w->ExecuteSQL(stmt);
            record.Done << stmt;
            rows.at(i)->setSelected(false);
            continue;
        } catch (const pg::Error &e) {
            record.noteError(stmt, e);
        }
        if (record.Stopped || !ignore) {
            record.NotRun = statements.mid(i + 1);
            break;
        }
    }
    const bool complete = record.Errors() == 0 && !record.Stopped;
    if (complete)
        part->ShowObject(false);   // (its refill writes the status bar too)
    record.tellStatus();
    if (complete) {
        ShowMsg(QString::fromUtf8(words.Complete), MB_ICONINFORMATION);
        return;
    }
    // the failure is told here alone: a box of its own after this one
    // would repeat it and take the keys meant for the list
    ShowMsg(record.text(), MB_ICONWARNING);
}

} // namespace objops
