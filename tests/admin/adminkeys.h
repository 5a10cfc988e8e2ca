#pragma once
// Answers the dialogs of the administration windows as the user does, with
// real mouse clicks and keys, and keeps what each one showed: the DDL
// preview (started), the script window (its log kept, then closed; one
// stopped at a failure ended there), the
// question with check boxes (the first box ticked when asked, then Yes),
// message boxes (Yes where offered, else Enter).

#include "editors/ddlrun/fddlexec.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "shell/forms/qxforms.h"
#include "core/qxsub.h"
#include "core/sql/qxshownname.h"
#include "core/options/qxsub_option.h"
#include "qxtest.h"
#include "qxclick.h"
#include "admintest.h"
#include "editors/ddlrun/fddlpreview.h"
#include "core/editor/qxmemo.h"

#include <QApplication>
#include <functional>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

class AdminKeys : public QObject
{
public:
    explicit AdminKeys(bool tickFirstBox = false) : m_tick(tickFirstBox)
    {
        connect(&m_timer, &QTimer::timeout, this, &AdminKeys::poll);
        m_timer.start(10);
    }
    QStringList previews;   // texts of the DDL previews
    QStringList logs;       // texts of the script windows
    QStringList messages;   // texts of the message boxes and questions
    QStringList checks;     // captions of the question's check boxes
    // When set, each preview is first saved ("&SQL出力", the path typed
    // into the file dialog) and then started.
    QString savePreviewTo;

private:
    void poll()
    {
        if (TfrmDDLExec *x = TfrmDDLExec::Current(); x && x->Waiting() && x != m_lastExec) {
            // stopped at a failure: its log kept, the run ended (終了, then
            // Yes to the question, from the event loop)
            m_lastExec = x;
            logs << x->txtLog->text();
            QTimer::singleShot(0, x, [x] { QTest::mouseClick(x->btnCancel, Qt::LeftButton); });
            return;
        }
        if (TfrmDDLExec *x = TfrmDDLExec::Current(); x && x->EndProc() && x->isVisible()) {
            if (x != m_lastExec) {
                m_lastExec = x;
                logs << x->txtLog->text();
            }
            // pressed again at the next look while the window is still up:
            // a press made while the run's last wait was ending is swallowed
            QTest::mouseClick(x->btnCancel, Qt::LeftButton);
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *p = qobject_cast<TfrmDDLPreview *>(modal); p && !savePreviewTo.isEmpty() && p != m_saved) {
            m_saved = p;
            // clicked from the event loop: the file dialog it opens waits
            // in a loop of its own, where this timer goes on
            QTimer::singleShot(0, p, [p] { QTest::mouseClick(p->btnSave, Qt::LeftButton); });
            return;
        }
        if (auto *f = qobject_cast<QFileDialog *>(modal); f && f != m_last) {
            m_last = modal;
            auto *edit = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            // the name set, not typed: typing opens the name completer's
            // list, which would take the click
            edit->setText(savePreviewTo);
            auto *box = f->findChild<QDialogButtonBox *>();
            QPushButton *save = box ? box->button(QDialogButtonBox::Save) : nullptr;
            QVERIFY(save);
            QTest::mouseClick(save, Qt::LeftButton);
            return;
        }
        if (modal == m_last)
            return;
        if (auto *p = qobject_cast<TfrmDDLPreview *>(modal)) {
            m_last = modal;
            previews << p->txtLog->text();
            QTest::mouseClick(p->btnOK, Qt::LeftButton);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_last = modal;
            messages << box->text();
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                QTest::mouseClick(yes, Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        if (modal->objectName() == QLatin1String("dlgCheckMessage")) {
            m_last = modal;
            if (auto *l = modal->findChild<QLabel *>(QStringLiteral("Message")))
                messages << l->text();
            const QList<QCheckBox *> boxes = modal->findChildren<QCheckBox *>();
            for (QCheckBox *c : boxes)
                checks << c->text();
            if (m_tick && !boxes.isEmpty() && !boxes.first()->isChecked())
                QTest::mouseClick(boxes.first(), Qt::LeftButton, {}, QPoint(6, boxes.first()->height() / 2));
            auto *bb = modal->findChild<QDialogButtonBox *>();
            QPushButton *yes = bb ? bb->button(QDialogButtonBox::Yes) : nullptr;
            if (yes)
                QTest::mouseClick(yes, Qt::LeftButton);
            else
                QTest::keyClick(modal, Qt::Key_Escape);
        }
    }

    bool m_tick;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    QPointer<TfrmDDLExec> m_lastExec;
    QPointer<QWidget> m_saved;
};

namespace admintest {

// The options as these tests want them (no DDL preview, the script window
// closing by itself); returns the suffix that keeps the test's names of
// roles and tablespaces, which live beyond its database, its own.
inline QString startOptions()
{
    qxsubInitialize();
    qxOption.ShowDDL = false;
    qxOption.CloseDDL = true;
    return QStringLiteral("_") + QString::number(QCoreApplication::applicationPid());
}

// The main window the sessions belong to, shown and active; a question no
// test answers is a failure to see, not a hang.
inline void showMain(std::unique_ptr<TfrmMain> &main)
{
    main = std::make_unique<TfrmMain>();
    main->resize(1100, 800);
    main->show();
    QApplication::setActiveWindow(main.get());
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    qxui::Dialogs::setResponder(nullptr);
}

// The texts of the labels a user sees in a widget, in layout order.
inline QStringList shownLabels(QWidget *w)
{
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisible())
            out << l->text();
    return out;
}

// A session on the test's database.
inline TfrmObject *logon(TfrmMain *main, const QString &db)
{
    return qxtest::logon(main, db);
}

// A mouse click on the tool bar button of an action.
inline void clickButton(QToolBar *bar, QAction *a)
{
    QWidget *b = bar->widgetForAction(a);
    QVERIFY(b && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

inline int rowOf(TqxListView *l, const QString &caption)
{
    for (int i = 0; i < l->ItemCount(); ++i)
        if (l->Item(i)->Caption() == caption)
            return i;
    return -1;
}

// The text the list paints in a cell (what its delegate makes of the
// cell's value).
inline QString shownText(TqxListView *l, int row, int column)
{
    return qxtest::paintedText(l, l->model()->index(row, column));
}

// Selects the rows by mouse: a click on the first, Ctrl+click on the rest.
inline void selectRows(TqxListView *l, const QStringList &captions)
{
    bool first = true;
    for (const QString &c : captions) {
        const int row = rowOf(l, c);
        QVERIFY2(row >= 0, qPrintable(c));
        QVERIFY(qxtest::clickCell(l, l->model()->index(row, 0),
                                  first ? Qt::KeyboardModifiers() : Qt::ControlModifier));
        first = false;
    }
    QCOMPARE(l->SelCount(), int(captions.size()));
}

// A list showing `twin` (a name with blanks at an edge) in double quotes
// and `plain` as it is; the twin's row is clicked and deleted with the
// Delete key, its question answered by keys, and the list says so.
inline void deleteTwinByKey(TqxListView *l, const QString &twin, const QString &plain)
{
    const int twinRow = rowOf(l, twin);
    const int plainRow = rowOf(l, plain);
    QVERIFY(twinRow >= 0 && plainRow >= 0);
    QCOMPARE(shownText(l, twinRow, 0), QLatin1Char('"') + twin + QLatin1Char('"'));
    QCOMPARE(shownText(l, plainRow, 0), plain);
    selectRows(l, {twin});
    AdminKeys keys;
    QTest::keyClick(l, Qt::Key_Delete);
    QCOMPARE(keys.messages.last(), QStringLiteral("オブジェクトが削除されました。"));
}

// F2 on the list's row of `name`: the editor starts with the name as it is
// typed (in double quotes where a bare word would not read back as it);
// Enter with the text left as it was: the row and the server (`count`: how
// many objects have the name it is given) still have `name` and nothing has
// `folded` (its lower-case form). Then F2, "X" typed before the name (after
// an opening quote) and Enter: the row and the server have `renamed`
// instead.
inline void renameByKeys(TqxListView *l, const QString &name, const QString &folded, const QString &renamed,
                         const std::function<QString(const QString &)> &count)
{
    const int row = rowOf(l, name);
    QVERIFY(row >= 0);
    QVERIFY(qxtest::clickCell(l, l->model()->index(row, 0)));
    QTest::keyClick(l, Qt::Key_F2);
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), TypedFormOf(name));
    QTest::keyClick(editor, Qt::Key_Return);
    // the view takes the edit once the editor has had the key
    QTRY_VERIFY_WITH_TIMEOUT(!editor || !editor->isVisible(), 5000);
    QCOMPARE(l->Item(row)->Caption(), name);
    QCOMPARE(count(name), QStringLiteral("1"));
    QCOMPARE(count(folded), QStringLiteral("0"));

    QVERIFY(qxtest::clickCell(l, l->model()->index(row, 0)));
    QTest::keyClick(l, Qt::Key_F2);
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Home);
    if (editor->text().startsWith(QLatin1Char('"')))
        QTest::keyClick(editor, Qt::Key_Right);
    QTest::keyClicks(editor, QStringLiteral("X"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(l->Item(row)->Caption(), renamed, 5000);
    QCOMPARE(count(renamed), QStringLiteral("1"));
    QCOMPARE(count(name), QStringLiteral("0"));
}

// The rows of a rename typed into a list (listed with
// renameTypedAndRead): whether names keep their case (the option
// UseLowerName), the text typed and the name it stands for; "%1" in both
// stands for the test run's suffix. A name in double quotes is that name
// exactly, whichever way names are written; a bare word loses the blanks
// around it and is kept as typed while names keep their case, otherwise
// folded as the server folds it (A to Z, no other letter).
inline void renameTypedRows()
{
    QTest::addColumn<bool>("keepCase");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("renamed");
    QTest::newRow("quoted, names kept") << true << "\"WalkB%1\"" << "WalkB%1";
    QTest::newRow("quoted, names folded") << false << "\"WalkB%1\"" << "WalkB%1";
    QTest::newRow("quote inside, names folded") << false << "\"Wa\"\"lkB%1\"" << "Wa\"lkB%1";
    QTest::newRow("bare, names kept") << true << "WalkB%1" << "WalkB%1";
    QTest::newRow("bare, names folded") << false << "WalkB%1" << "walkb%1";
    QTest::newRow("bare umlaut, names folded") << false << "ÄWalkB%1" << "Äwalkb%1";
    QTest::newRow("blank after bare, names folded") << false << "walkb%1 " << "walkb%1";
    QTest::newRow("blanks around bare, names kept") << true << " WalkB%1 " << "WalkB%1";
}

// F2 on the list's row of `from`, its whole text replaced by the row's
// typed text and Enter, with names written as the row says: the list shows
// the row's name, and `walks` (the names on the server, "|" between them,
// of every object the rename could have made) reads that name alone.
inline void renameTypedAndRead(TqxListView *l, const QString &from, const QString &suffix,
                               const std::function<QString()> &walks)
{
    QFETCH(bool, keepCase);
    QFETCH(QString, typed);
    QFETCH(QString, renamed);
    const bool saved = qxOption.UseLowerName;
    qxOption.UseLowerName = keepCase;
    const auto restore = qScopeGuard([&] { qxOption.UseLowerName = saved; });
    const int row = rowOf(l, from);
    QVERIFY(row >= 0);
    QVERIFY(qxtest::clickCell(l, l->model()->index(row, 0)));
    QTest::keyClick(l, Qt::Key_F2);
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed.arg(suffix));
    QTest::keyClick(editor, Qt::Key_Return);
    // the view takes the edit once the editor has had the key
    QTRY_VERIFY_WITH_TIMEOUT(!editor || !editor->isVisible(), 5000);
    QCOMPARE(l->Item(row)->Caption(), renamed.arg(suffix));
    QCOMPARE(walks(), renamed.arg(suffix));
}

// A statement that reads the names (column `column` of `catalog`), "|"
// between them, that hold "walk" in any letter case and end in `suffix`.
inline QString walkNamesSQL(const QString &catalog, const QString &column, const QString &suffix)
{
    return QStringLiteral("SELECT string_agg(%2, '|') FROM %1 WHERE strpos(lower(replace(%2, '\"', '')), 'walk') > 0 "
                          "AND right(%2, %3) = '%4'")
        .arg(catalog, column)
        .arg(suffix.size())
        .arg(suffix);
}

// The name in double quotes, its quotes doubled.
inline QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Closes a window without its questions, then the session.
inline void done(QWidget *w, TfrmObject *s)
{
    if (auto *f = qobject_cast<TqxForm *>(w)) {
        f->SetModified(false);
        f->close();
    }
    s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace admintest
