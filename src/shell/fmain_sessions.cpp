// The main window's sessions: the session list and what it enables.
#include "fmain.h"

#include "qxsub.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>

namespace {

// The walk starts at the widget itself, so a frame passed in yields itself; a null widget or one
// outside a frame yields null.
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
    // Only a minimized frame is restored; calling showNormal on a maximized one would shrink it.
    if (sub->isMinimized())
        sub->showNormal();
    mdiMain->setActiveSubWindow(sub);
    sub->raise();
}

// Works in two stages: a non-empty list enables the session commands, but the admin actions and
// the window switch also need CurrentForm(). With two sessions listed and none current, the admin
// actions stay disabled.
void TfrmMain::cmbDBNameChange()
{
    const bool any = cmbDBName->count() > 0;
    for (QToolButton *b : {btnNewTable, btnNewIndex, btnNewView, btnNewFunc, btnNewType,
                           btnNewTrigger, btnNewSeq, btnNewConst, btnNewRule})
        b->setEnabled(any);
    for (QAction *a : {actDBCommit, actDBRollback, actDBLogoff, actViewSQL, actViewScript,
                       actViewTemplate, actViewComp, actViewField, actViewSQLCatch,
                       actViewSQLCRUD, actToolIndexAdviser})
        a->setEnabled(any);
    // The admin windows need a current session.
    const QList<QAction *> admin = {actAdminUser,    actAdminStorage, actAdminSession,
                                    actAdminLock,    actAdminDatabase, actAdminPerform,
                                    actAdminExport,  actAdminImport,  actAdminLoad};
    // Disabled first, so that the early return below leaves them off.
    for (QAction *a : admin)
        a->setEnabled(false);
    actToolCommandSetup->setEnabled(true);
    // These do not depend on `any`: external commands stay available with an empty list.
    for (QAction *a : mnuCommandMenu->actions())
        a->setEnabled(true);

    if (!CurrentForm())
        return;
    for (QAction *a : admin)
        a->setEnabled(true);
    ShowChildWindow(DBFormWindow(cmbDBName->currentIndex()));
}

// Each item's user data holds the object's address as an integer, so it must be stored from a
// TfrmObject pointer. An index without data, such as -1, reads as 0 and gives null.
TfrmObject *TfrmMain::DBForm(int index) const
{
    return reinterpret_cast<TfrmObject *>(cmbDBName->itemData(index, Qt::UserRole).value<quintptr>());
}

void TfrmMain::SelectSession(const QString &caption)
{
    // Selecting by program leaves the enabled actions and the front window
    // as they are.
    const QSignalBlocker block(cmbDBName);
    // A caption not in the list makes findText return -1, which clears the selection.
    cmbDBName->setCurrentIndex(cmbDBName->findText(caption, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
