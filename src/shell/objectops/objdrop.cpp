// Drop, rename and index rebuild of the object list's rows.
#include "platform/base/qxwords.h"
#include "shell/objectops/objectops.h"
#include "shell/objectops/objectops_p.h"

#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "core/qxsub.h"
#include "platform/base/objectkind.h"
#include "core/sql/qxsub_text.h"
#include "core/sql/qxshownname.h"
#include "core/ui/qxsub_msg.h"
#include "core/ui/qxscriptrun.h"
#include "ddl/objectops.h"

#include <QHash>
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

QString errorText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const pg::Error &x) {
        return CleanMessageText(x.message());
    } catch (const qxui::Error &x) {
        return x.message();
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    }
    return QString();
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

    // One record of the drop: the objects dropped, those still standing
    // with the last error of each, those a stop left untried. The message
    // and the status bar are written from it.
    TRunRecord record(TRunRecord::Drops);
    const auto nameOf = [](const TqxListItem *i) {
        return ShownName(i->SubItem(0)) + QLatin1Char('.') + ShownName(i->Caption());
    };
    // The last error of each row still standing, in the order first met.
    QList<TqxListItem *> failedOrder;
    QHash<TqxListItem *, QString> failed;
    // `stopped`: ended by the user (Esc); `early`: ended before every row
    // was tried (a stop, or a failure not to be ignored)
    const auto tell = [&](bool stopped, bool early) {
        record.Stopped = stopped;
        for (TqxListItem *i : std::as_const(failedOrder))
            record.Failed << nameOf(i) + QStringLiteral(": ") + failed.value(i);
        if (early)
            for (TqxListItem *i = list->Selected(); i; i = list->NextSelected(i))
                if (!failed.contains(i) && nameOf(i) != record.Cancelled)
                    record.NotRun << nameOf(i);
        record.tellStatus();
    };
    bool escaped = false;
    int passTotal = list->SelCount();
    try {
        while (!escaped) {
            int removed = 0;
            const int handled = part->ForEachSelectedRow(
                [&](TqxListItem *item) {
                    // a row whose image names no kind writes no statement and is skipped below
                    const QString stmt = ddl::objectDropSQL(ObjectKind::fromNumber(item->ImageIndex(), ObjectKind::Unknown),
                        refOf(item), formOf(w, item), cascade, qxNameCase());
                    if (stmt.isEmpty()) {
                        // Nothing to send for this kind: the row is left as it is.
                        item->setSelected(false);
                        return;
                    }
                    try {
                        w->ExecuteSQL(stmt);
                    } catch (const pg::Error &e) {
                        if (e.isCancel()) {
                            record.Cancelled = nameOf(item);
                            throw;
                        }
                        if (!failed.contains(item))
                            failedOrder << item;
                        failed.insert(item, errorText(std::current_exception()));
                        if (!multi || !delErr)
                            throw;
                        return;
                    } catch (const qxui::EAbort &) {
                        throw;
                    } catch (...) {
                        if (!failed.contains(item))
                            failedOrder << item;
                        failed.insert(item, errorText(std::current_exception()));
                        if (!multi || !delErr)
                            throw;
                        return;
                    }
                    failed.remove(item);
                    failedOrder.removeOne(item);
                    record.Done << nameOf(item);
                    list->DeleteItem(item);
                    ++removed;
                },
                false, true);
            escaped = handled < passTotal;
            const int left = list->SelCount();
            // Rows that failed because others depended on them get another pass
            // while passes still remove something.
            if (left == 0 || removed == 0)
                break;
            passTotal = left;
        }
    } catch (const qxui::EAbort &) {
        tell(true, true);
        if (record.Ran())
            ShowMsg(record.text(), MB_ICONWARNING);
        throw;
    } catch (...) {
        const bool cancelled = !record.Cancelled.isEmpty();
        tell(cancelled, true);
        if (cancelled || multi) {
            // what the server kept before the run ended here
            ShowMsg(record.text(), MB_ICONWARNING);
            if (cancelled)
                return;
        }
        throw;
    }
    tell(escaped, escaped);
    if (record.Errors() == 0 && !record.Stopped) {
        ShowMsg(QString::fromUtf8(qxwords::ObjectDeleted), MB_ICONINFORMATION);
        return;
    }
    ShowMsg(record.text(), MB_ICONWARNING);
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

    QStringList statements;
    try {
        part->ForEachSelectedRow(
            [&](TqxListItem *item) { statements << ddl::reindexSQL({item->SubItem(0), item->Caption()}, qxNameCase()); },
            true, true);
    } catch (const qxui::EAbort &) {
        throw;
    } catch (...) {
        ShowMsg(QStringLiteral("再構築に失敗しました。"), MB_ICONWARNING);
        throw;
    }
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
        part->ShowObject(false);
        ShowMsg(QString::fromUtf8(words.Complete), MB_ICONINFORMATION);
        return;
    }
    // One record of what the server did with each REINDEX: the message and
    // the status bar are written from it. A failure ends the run there
    // unless the user chose to ignore errors, when the rest still runs; a
    // statement stopped by Esc ends it too.
    TRunRecord record(words);
    std::exception_ptr error;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const QString &stmt = statements.at(i);
        try {
            w->ExecuteSQL(stmt);
            record.Done << stmt;
            continue;
        } catch (const pg::Error &e) {
            if (e.isCancel()) {
                record.Cancelled = stmt;
                record.Stopped = true;
            } else {
                record.Failed << stmt + QStringLiteral(": ") + TrimSpace(CleanMessageText(e.message())).section(QLatin1Char('\n'), 0, 0);
                if (!error)
                    error = std::current_exception();
            }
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
    ShowMsg(record.text(), MB_ICONWARNING);
    // the server's whole word on the failure that ended the run
    if (error && !ignore && !record.Stopped)
        std::rethrow_exception(error);
}

} // namespace objops
