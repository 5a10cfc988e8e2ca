#pragma once
// What the window tests share: a session window logged on to the test's
// database, its tree node shown and its rows selected as the user's clicks
// do; a value read back over a connection of the test's own (what the window
// did, seen from outside); and the modal dialogs a window brings up answered
// with keys, as a user would.

#include "core/options/qxreg.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_list.h"
#include "shell/objectlist/fproject.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/forms/qxforms.h"
#include "qxtest.h"
#include "qxclick.h"

#include <libpq-fe.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QMenu>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace qxtest {

// The first value of the first row of `sql` on `db`, read by a connection of
// its own (Peer::value).
inline QString peerValue(const QString &db, const QString &sql)
{
    return Peer(db).value(sql);
}

// A session window of `main` on `db`, schema public, logged on as the test
// server's user.
inline TfrmObject *logon(TfrmMain *main, const QString &db)
{
    const ServerParams p = server();
    return new TfrmObject(main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
}

// How the object tree of a session on `db` opens, as its settings keep it:
// `disp` its order (0: schemas first) and the schemas it shows, each ended
// by a line break (none: every schema). False when the settings cannot be
// written.
inline bool setObjectTree(const QString &db, int disp = 0, const QString &schemas = QString())
{
    TqxRegistry reg;
    if (!reg.OpenKey(objlist::ObjectTreeKey(db), true))
        return false;
    reg.WriteInteger(QStringLiteral("Disp"), disp);
    reg.WriteString(QStringLiteral("Schema"), schemas);
    reg.CloseKey();
    return true;
}

// Closes a session window and lets it go.
inline void closeSession(TfrmObject *s)
{
    s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closes a window without its question about unsaved changes (null: none)
// and lets it go.
inline void discardWindow(QWidget *w)
{
    if (!w)
        return;
    if (auto *f = qobject_cast<TqxForm *>(w))
        f->SetModified(false);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Makes the tree node at `path` (texts below the database node) current and
// fills the list as the user's click does.
inline void showNode(TObjectListPart *s, const QStringList &path)
{
    TqxTreeNode *node = s->lstTree->Node(0);
    for (const QString &t : path) {
        TqxTreeNode *next = nullptr;
        for (int i = 0; node && i < node->Count(); ++i)
            if (node->Child(i)->Text() == t)
                next = node->Child(i);
        node = next;
    }
    QVERIFY2(node, qPrintable(path.join(QLatin1Char('/'))));
    {
        const QSignalBlocker block(s->lstTree);
        s->lstTree->setCurrentItem(node);
    }
    s->ShowObject(false);
}

// The list's row named `caption`; null when there is none.
inline TqxListItem *listRow(TObjectListPart *s, const QString &caption)
{
    for (int i = 0; i < s->lstObject->ItemCount(); ++i)
        if (s->lstObject->Item(i)->Caption() == caption)
            return s->lstObject->Item(i);
    return nullptr;
}

// Selects exactly the list's rows named `captions`.
inline void selectRows(TObjectListPart *s, const QStringList &captions)
{
    s->lstObject->clearSelection();
    for (const QString &c : captions) {
        TqxListItem *r = listRow(s, c);
        QVERIFY2(r, qPrintable(QStringLiteral("no row ") + c));
        r->setSelected(true);
    }
}

// The list's pop-up menu opened with the right mouse button on the first
// selected row, and `path` chosen in it with the keyboard (each submenu
// on the way opened with the Right key, the last entry with Return).
inline void chooseInListMenu(TObjectListPart *s, const QList<QAction *> &path)
{
    TqxListItem *row = s->lstObject->Selected();
    QVERIFY(row);
    const QRect cell = shownCell(s->lstObject, s->lstObject->model()->index(row->Index(), 0));
    QVERIFY(!cell.isEmpty());
    const QPoint at = cell.center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, s->lstObject->viewport()->mapToGlobal(at));
    QApplication::sendEvent(s->lstObject->viewport(), &menuEvent);
    for (int i = 0; i < path.size(); ++i) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY2(path.at(i)->isEnabled(), qPrintable(path.at(i)->text()));
        menu->setActiveAction(path.at(i));
        QTest::keyClick(menu, i + 1 < path.size() ? Qt::Key_Right : Qt::Key_Return);
    }
}

// Answers a question whose default is No (a message box, or a dialog with
// check boxes above its buttons) with Yes, as the user does by keys: Tab
// until Yes has the focus, then Space on it.
inline void yesByKeys(QDialog *d)
{
    QAbstractButton *yes = nullptr;
    if (auto *box = qobject_cast<QMessageBox *>(d))
        yes = box->button(QMessageBox::Yes);
    for (QDialogButtonBox *buttons : d->findChildren<QDialogButtonBox *>())
        if (!yes)
            yes = buttons->button(QDialogButtonBox::Yes);
    for (int i = 0; i < 8 && yes && d->focusWidget() != yes; ++i)
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Tab);
    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Space);
}

// Answers the modal dialogs that come up, one after the other, each by its
// step (which types into it and presses keys), and the ones after the
// steps by `rest` (none: they are left to the test); records the texts of
// the labels each showed. A dialog still up in front 20 s after its answer
// (a key lost) is closed as Esc closes it, with "(not closed by its
// answer)" after its text and a warning naming the open windows: the test
// fails on the texts instead of waiting.
class DialogKeys : public QObject
{
public:
    using Step = std::function<void(QDialog *)>;
    explicit DialogKeys(QList<Step> steps, Step rest = {}) : m_steps(std::move(steps)), m_rest(std::move(rest))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogKeys::poll);
        m_timer.start(10);
    }
    static constexpr int AnswerDeadlineMs = 20000;
    // A step that presses one key on the dialog.
    static Step key(Qt::Key k)
    {
        return [k](QDialog *d) { QTest::keyClick(d, k); };
    }
    QStringList texts;

private:
    void poll()
    {
        if (!m_last || !m_last->isVisible())
            m_answered.invalidate();   // closed: a later showing is another
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dlg && dlg == m_last && dlg->isVisible() && m_answered.isValid()
            && m_answered.elapsed() > AnswerDeadlineMs) {
            m_answered.invalidate();
            texts.last() += QStringLiteral(" (not closed by its answer)");
            qWarning("%s: a dialog was still open %d s after its answer; open windows:\n%s",
                     QTest::currentTestFunction(), AnswerDeadlineMs / 1000, qPrintable(openWindows()));
            QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
            return;
        }
        if (!dlg || dlg == m_last || !dlg->isVisible() || (m_steps.isEmpty() && !m_rest))
            return;
        m_last = dlg;
        m_answered.start();
        QString text;
        for (QLabel *l : dlg->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                text += l->text();
        texts << text;
        const Step step = m_steps.isEmpty() ? m_rest : m_steps.takeFirst();
        // the step runs after this call returns: a step that opens a
        // further box waits in that box's loop, where this timer must fire.
        // The box is active before its step runs, as it is for the user:
        // a step that presses keys where the focus is must not reach the
        // window behind it (a busy machine activates the box later).
        QTimer::singleShot(0, this, [d = QPointer<QDialog>(dlg), step] {
            if (d)
                makeActive(d);
            if (d)
                step(d);
        });
    }
    QList<Step> m_steps;
    Step m_rest;
    QPointer<QDialog> m_last;
    QElapsedTimer m_answered;
    QTimer m_timer;
};

} // namespace qxtest
