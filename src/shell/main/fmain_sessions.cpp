// The main window's sessions: the session list and what it enables.
#include "shell/main/fmain.h"

#include "shell/logon/flogon.h"
#include "shell/edit/qxmainedit.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxdialogs.h"
#include "shell/forms/qxforms.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {

QMdiSubWindow *subWindowOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
            return sub;
    return nullptr;
}

} // namespace

void TfrmMain::ShowChildWindow(QWidget *window)
{
    QMdiSubWindow *sub = subWindowOf(window);
    if (!sub)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    mdiMain->setActiveSubWindow(sub);
    sub->raise();
}

void TfrmMain::cmbDBNameChange()
{
    const bool any = cmbDBName->count() > 0;
    // A new-object button needs a session and the window of its kind.
    for (QToolButton *b : {btnNewTable, btnNewIndex, btnNewView, btnNewFunc, btnNewType,
                           btnNewTrigger, btnNewSeq, btnNewConst, btnNewRule})
        b->setEnabled(any && HasOpenObject(ObjectKind::fromNumber(b->property("ImageIndex").toInt(), ObjectKind::None)));
    for (QAction *a : {actDBCommit, actDBRollback, actDBLogoff, actViewSQL, actViewScript,
                       actViewTemplate, actViewComp, actViewField, actViewSQLCatch,
                       actViewSQLCRUD, actToolIndexAdviser})
        a->setEnabled(any);
    // The admin windows need a current session.
    const QList<QAction *> admin = {actAdminUser,    actAdminStorage, actAdminSession,
                                    actAdminLock,    actAdminDatabase, actAdminPerform,
                                    actAdminExport,  actAdminImport,  actAdminLoad};
    for (QAction *a : admin)
        a->setEnabled(false);
    actToolCommandSetup->setEnabled(true);
    for (QAction *a : mnuCommandMenu->actions())
        a->setEnabled(true);

    if (CurrentForm()) {
        for (QAction *a : admin)
            a->setEnabled(true);
        btnNewType->setEnabled(CurrentForm()->DBVer >= 80000 && HasOpenObject(ObjectKind::Type));
        ShowChildWindow(DBFormWindow(cmbDBName->currentIndex()));
    }
    // Entries whose window is not registered stay disabled.
    if (Edit)
        Edit->UpdateEntries();
}

TfrmObject *TfrmMain::DBForm(int index) const
{
    return reinterpret_cast<TfrmObject *>(cmbDBName->itemData(index, Qt::UserRole).value<quintptr>());
}

void TfrmMain::SelectSession(TfrmObject *session)
{
    // Selecting by program leaves the enabled actions and the front window
    // as they are.
    if (!session)
        return;
    for (int i = 0; i < cmbDBName->count(); ++i)
        if (DBForm(i) == session) {
            const QSignalBlocker block(cmbDBName);
            cmbDBName->setCurrentIndex(i);
            return;
        }
}

void TfrmMain::EndTransaction(bool commit)
{
    TfrmObject *session = CurrentForm();
    if (!session)
        return;
    try {
        if (commit)
            session->dbsMain.commitBlock();
        else
            session->dbsMain.rollbackBlock();
    } catch (...) {
        // A COMMIT that failed has ended the block all the same (the server
        // rolled it back). Without auto-commit the session must not go on
        // outside a block, committing each statement as it runs.
        if (!qxOption.UpdateToCommit && session->dbsMain.connected() && !session->dbsMain.inTransaction()) {
            try {
                session->dbsMain.beginBlock();
            } catch (const pg::Error &) {
                // The first error is the one to show.
            }
        }
        throw;
    }
    stsMain->setPanelText(2, QStringLiteral("現行データベース [ ") + session->dbsMain.param(QStringLiteral("User_Name"))
                                 + QStringLiteral(" @ ") + session->dbsMain.param(QStringLiteral("Database"))
                                 + (commit ? QStringLiteral(" ] のトランザクションを COMMIT しました。")
                                           : QStringLiteral(" ] のトランザクションを ROLLBACK しました。")));
    // With auto-commit off a session always has a transaction open.
    if (!qxOption.UpdateToCommit)
        session->dbsMain.beginBlock();
}

void TfrmMain::actDBCommitExecute()
{
    EndTransaction(true);
}

void TfrmMain::actDBRollbackExecute()
{
    EndTransaction(false);
}

void TfrmMain::actDBLogonExecute()
{
    TfrmLogon::ShowWindow(QString(), QString(), QString(), QString(), QString(), QString(), false);
}

void TfrmMain::actDBLogoffExecute()
{
    if (!CurrentForm())
        return;
    try {
        QWidget *window = DBFormWindow(cmbDBName->currentIndex());
        ShowChildWindow(window);
        if (QMdiSubWindow *sub = subWindowOf(window))
            sub->close();
        else if (window)
            window->close();
    } catch (...) {
        // A failing log-off leaves the session as it is; nothing to report.
    }
}

void TfrmMain::mnuReloadClick()
{
    QMdiSubWindow *sub = mdiMain->activeSubWindow();
    QWidget *w = sub ? sub->widget() : nullptr;
    // A session window reads its tree again too: schemas made or dropped
    // since (by any session) come and go there, not only in the list.
    if (auto *session = qobject_cast<TfrmObject *>(w))
        session->ReloadObjectList();
    else if (auto *form = qobject_cast<TqxForm *>(w))
        form->Reload(form);
}

void TfrmMain::UpdateToCommitChanged(bool before)
{
    if (qxOption.UpdateToCommit == before)
        return;
    // Auto-commit now on: commit the block each session holds; now off:
    // open one on every session that has none. Every session is switched;
    // one that cannot be (its connection is gone, its block had failed) does
    // not stop the others, and the user is told which and why at the end.
    const bool on = qxOption.UpdateToCommit;
    QList<QPointer<TfrmObject>> sessions;
    for (int i = 0; i < cmbDBName->count(); ++i)
        if (TfrmObject *session = DBForm(i))
            sessions << session;
    QStringList notSwitched;
    for (const QPointer<TfrmObject> &session : std::as_const(sessions)) {
        if (!session)
            continue;
        const QString caption = session->SessionCaption();
        if (session->dbsMain.lost() || !session->dbsMain.connected()) {
            notSwitched << caption + QStringLiteral(": データベースとの接続が失われています。");
            continue;
        }
        try {
            if (on && session->dbsMain.inTransaction())
                session->dbsMain.commitBlock();
            else if (!on && !session->dbsMain.inTransaction())
                session->dbsMain.beginBlock();
        } catch (const std::exception &e) {
            notSwitched << caption + QStringLiteral(": ") + QString::fromUtf8(e.what()).trimmed();
        }
    }
    if (!notSwitched.isEmpty())
        qxui::Dialogs::message((on ? QStringLiteral("次のセッションのトランザクションはコミットできませんでした。\n")
                                   : QStringLiteral("次のセッションではトランザクションを開始できませんでした。\n"))
                                   + notSwitched.join(QLatin1Char('\n')),
                               QMessageBox::Warning);
}
