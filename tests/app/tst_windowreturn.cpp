// The window the user came from comes back, with the keys on the control
// left in it; two sessions are open (the session box would switch with
// Down, the other session's list would move with it).
//
// A table window closed by its own key hands over to the window the user
// opened it from, also when another window was opened after it. Ctrl+Tab
// away from the function window and Ctrl+Shift+Tab back put the keys into
// its editor again. The builder's alias box and column list keep the keys
// over a window switch although the builder's surface scrolls them. After
// a run the user went on past a failure (継続) and whose end a message
// told (OK), the keys are in the script window: its Alt+X and Esc close it,
// and then the control the run started from has them again.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "admin/roles/fuser.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxsub_option.h"
#include "core/qxsub.h"
#include "editors/ddlrun/fddlexec.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxchklst.h"
#include "shell/objectlist/fobject_list.h"
#include "sqltools/builder/ftablelist.h"
#include "sqltools/builder/qxsqlbld.h"
#include "sqltools/source/fsource.h"
#include "sqltools/sqlwindow/fsql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

// The control as the user names it: a part of a control by the control.
QString nameOf(QWidget *w)
{
    if (!w)
        return QStringLiteral("<no focus>");
    for (QWidget *x = w; x; x = x->parentWidget()) {
        const QString n = x->objectName();
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")))
            return n;
        if (x->isWindow())
            break;
    }
    return QStringLiteral("<%1>").arg(QString::fromLatin1(w->metaObject()->className()));
}

// The caption of the current row of a session's list.
QString currentRow(TfrmObject *s)
{
    const QModelIndex at = s->lstObject->currentIndex();
    return at.isValid() ? at.data().toString() : QString();
}

} // namespace

class TestWindowReturn : public QObject
{
    Q_OBJECT

    QString db;
    QString roleA;
    QString roleB;
    std::unique_ptr<TfrmMain> main;
    QPointer<TfrmObject> session;
    QPointer<TfrmObject> other;

    QWidget *active() const
    {
        QMdiSubWindow *sub = main->mdiMain->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    // The row `name` of the tables of `s` clicked: its list has the keys.
    void clickTable(TfrmObject *s, const QString &name)
    {
        qxtest::showNode(s, {QStringLiteral("public"), QStringLiteral("TABLE")});
        TqxListItem *row = qxtest::listRow(s, name);
        QVERIFY2(row, qPrintable(name));
        QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(row->Index(), 0)));
        QTRY_COMPARE(focused(), static_cast<QWidget *>(s->lstObject));
        QCOMPARE(currentRow(s), name);
    }
    // The table `name` of `s` opened from its list by Enter; `w` gets the
    // table window, the active one.
    void openTable(TfrmObject *s, const QString &name, QPointer<QWidget> &w)
    {
        clickTable(s, name);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<TfrmTable *>(active()) && active()->isAncestorOf(focused()), 10000);
        w = active();
    }
    // The window shown the way the user would see it after opening it.
    QWidget *shown(QWidget *w)
    {
        if (!w)
            return nullptr;
        w->show();
        if (!QTest::qWaitForWindowExposed(w) || !qxtest::makeActive(w))
            return nullptr;
        return w;
    }
    // Ctrl+Tab, or Ctrl+Shift+Tab as the keyboard sends it (Backtab), where
    // the focus is; the window `to` becomes the active one.
    void switchTo(bool back, QWidget *to)
    {
        QVERIFY(focused());
        if (back)
            QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(active(), to);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        InstallFormSessionHooks();
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        TfrmTable::Register();
        TfrmSource::Register();
        TfrmSQL::Register();
        db = qxtest::createDatabase(QStringLiteral("winreturn"));
        roleA = db + QStringLiteral("_ra");
        roleB = db + QStringLiteral("_rb");
        // the second role is a member of the first: the first made a member
        // of the second fails
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.o1 (a int); CREATE TABLE public.o2 (a int);"
                                          "CREATE TABLE public.o3 (a int, b int, c int);"
                                          "CREATE FUNCTION public.fn() RETURNS int LANGUAGE sql AS 'SELECT 1';"
                                          "CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 NOLOGIN IN ROLE %1;")
                               .arg(roleA, roleB));
        QVERIFY(qxtest::setObjectTree(db));
        qxOption.TreeSort = 0;
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = false;
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        session = qxtest::logon(main.get(), db);
        other = qxtest::logon(main.get(), db);
        QVERIFY(session && other);
    }
    void cleanupTestCase()
    {
        main.reset();
        if (roleA.isEmpty())
            return;
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("DROP ROLE IF EXISTS \"%1\"; DROP ROLE IF EXISTS \"%2\"").arg(roleB, roleA));
    }
    void init()
    {
        main->ShowChildWindow(session);
        QVERIFY(qxtest::makeActive(main.get()));
    }

    // The first session's table o1 opened from its list, then the second
    // session's o2 from the second list, then o1 again from the first
    // list; o1's window closed by its Alt+X. The first list is the active
    // window, with the keys on the row that was opened: Down moves there,
    // the second list and the session box stay as they were.
    void closedWindowHandsBackToTheListItCameFrom()
    {
        QPointer<QWidget> mine, theirs, again;
        const auto close = qScopeGuard([&] {
            qxtest::discardWindow(mine);
            qxtest::discardWindow(theirs);
        });
        openTable(session, QStringLiteral("o1"), mine);
        QVERIFY(mine);
        openTable(other, QStringLiteral("o2"), theirs);
        QVERIFY(theirs);
        // the same table again: its window comes to the front
        openTable(session, QStringLiteral("o1"), again);
        QCOMPARE(again, mine);
        const int sessionItem = main->cmbDBName->currentIndex();
        QCOMPARE(main->CurrentForm(), session.data());
        const QString theirRow = currentRow(other);

        QTest::keyClick(focused(), Qt::Key_X, Qt::AltModifier);
        QTRY_VERIFY(!mine);
        QTRY_COMPARE(active(), static_cast<QWidget *>(session));
        QTRY_VERIFY2(focused() == session->lstObject, qPrintable(nameOf(focused())));
        QCOMPARE(main->cmbDBName->currentIndex(), sessionItem);
        QTest::keyClick(focused(), Qt::Key_Down);
        QCOMPARE(currentRow(session), QStringLiteral("o2"));
        QCOMPARE(currentRow(other), theirRow);
        QCOMPARE(main->cmbDBName->currentIndex(), sessionItem);
    }

    // The function window's editor clicked into; Ctrl+Tab to the next
    // window and back the way the row says: what is typed goes into the
    // editor, at the place left. The windows are maximized, as the session
    // lists open here: the one left is restored as another becomes active,
    // and hands its focus on to its next control meanwhile.
    void functionWindowEditorHasTheKeysAgain_data()
    {
        QTest::addColumn<bool>("back");
        QTest::newRow("back by Ctrl+Shift+Tab") << true;
        QTest::newRow("round by Ctrl+Tab") << false;
    }
    void functionWindowEditorHasTheKeysAgain()
    {
        QFETCH(bool, back);
        const QString oid = qxtest::peerValue(db, QStringLiteral("SELECT 'public.fn()'::regprocedure::oid"));
        QPointer<TfrmSource> w = qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Function, QStringLiteral("public"), QStringLiteral("fn"), omSource,
                                false, 0, oid.toUInt(), QString()));
        QVERIFY(shown(w));
        const auto close = qScopeGuard([&w] { qxtest::discardWindow(w); });
        QTRY_COMPARE(active(), static_cast<QWidget *>(w));
        // the caret at the start of the text, by a click and Ctrl+Home
        QTest::mouseClick(w->txtSource->viewport(), Qt::LeftButton, {}, QPoint(40, 8));
        QTRY_COMPARE(focused(), static_cast<QWidget *>(w->txtSource));
        QTest::keyClick(focused(), Qt::Key_Home, Qt::ControlModifier);
        const QString before = w->txtSource->text();

        // the windows in the order they were opened: the two lists, then
        // this one; Ctrl+Tab goes round to the first list
        switchTo(false, session);
        if (back) {
            switchTo(true, w);
        } else {
            switchTo(false, other);
            switchTo(false, w);
        }
        QTRY_VERIFY2(focused() == w->txtSource, qPrintable(nameOf(focused())));
        QTest::keyClicks(focused(), QStringLiteral("--"));
        QCOMPARE(w->txtSource->text(), QStringLiteral("--") + before);
    }

    // A table box on the builder's surface: its alias box with a letter
    // typed, or its column list with a column clicked. Ctrl+Tab to the
    // next window and Ctrl+Shift+Tab back: the next letter goes into the
    // alias box, Down moves to the next column.
    void builderControlsHaveTheKeysAgain_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("alias box") << "alias";
        QTest::newRow("column list") << "columns";
    }
    void builderControlsHaveTheKeysAgain()
    {
        QFETCH(QString, control);
        // the windows side by side, none maximized: the Window menu's
        // 重ねて表示 by its keys
        QTest::keyClick(focused(), Qt::Key_W, Qt::AltModifier);
        QTRY_VERIFY(main->mnuWindow->isVisible());
        QTest::keyClick(main->mnuWindow, Qt::Key_C);
        QTRY_VERIFY(!main->mnuWindow->isVisible());
        QTRY_VERIFY(!qobject_cast<QMdiSubWindow *>(session->parentWidget())->isMaximized());
        QPointer<TfrmSQL> w = new TfrmSQL(session);
        QVERIFY(shown(w));
        const auto close = qScopeGuard([&w] { qxtest::discardWindow(w); });
        if (!w->btnShowDesign->isChecked())
            QTest::mouseClick(w->tolOption->widgetForAction(w->btnShowDesign), Qt::LeftButton);
        QTRY_VERIFY(w->SQLDesign->isVisible());

        // the table picked in the table list: its name typed, the row
        // clicked and 選択 pressed by Space
        qxtest::DialogKeys picker({[](QDialog *d) {
            auto *list = qobject_cast<TfrmTableList *>(d);
            QVERIFY(list);
            QTest::keyClicks(list->txtFindTable, QStringLiteral("o3"));
            QTest::keyClick(list->txtFindTable, Qt::Key_Return);
            QTRY_COMPARE(list->lstTable->count(), 1);
            QVERIFY(qxtest::clickItem(list->lstTable, list->lstTable->item(0)));
            list->btnSelect->setFocus();
            QTest::keyClick(list->btnSelect, Qt::Key_Space);
        }});
        QTest::mouseClick(w->tolDesign->widgetForAction(w->actInsTable), Qt::LeftButton);
        QTRY_COMPARE(w->SQLDesign->Tables().size(), 1);
        TqxSQLBuildTable *box = w->SQLDesign->Tables().first();
        // the picker gone, the window manager makes the main window active
        QVERIFY(qxtest::makeActive(main.get()));

        QLineEdit *alias = box->AliasEdit();
        QListWidget *columns = box->ItemList();
        QString row;
        if (control == QLatin1String("alias")) {
            QTest::mouseClick(alias, Qt::LeftButton);
            QTRY_COMPARE(focused(), static_cast<QWidget *>(alias));
            QTest::keyClick(alias, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focused(), QStringLiteral("a"));
            QCOMPARE(alias->text(), QStringLiteral("a"));
        } else {
            const QList<QListWidgetItem *> found = columns->findItems(QStringLiteral("a"), Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            QVERIFY(qxtest::clickItem(columns, found.first()));
            QTRY_COMPARE(focused(), static_cast<QWidget *>(columns));
            row = columns->currentItem()->text();
        }

        // the windows in the order they were opened: the two lists, then
        // this one; Ctrl+Tab goes round to the first list
        switchTo(false, session);
        switchTo(true, w);
        if (control == QLatin1String("alias")) {
            QTRY_VERIFY2(focused() == alias, qPrintable(nameOf(focused())));
            QTest::keyClicks(focused(), QStringLiteral("b"));
            QCOMPARE(alias->text(), QStringLiteral("ab"));
        } else {
            QTRY_VERIFY2(focused() == columns, qPrintable(nameOf(focused())));
            QTest::keyClick(focused(), Qt::Key_Down);
            QCOMPARE(columns->currentItem()->text(), QStringLiteral("b"));
        }
    }

    // A role made a member of a role that is a member of it (the GRANT
    // fails) and given a comment: 作成 by Alt+C, 継続 by Alt+U at the
    // failure, the message that the run was undone answered by Return. The
    // main window made active again, as the window manager does once the
    // message has gone: the keys are in the script window, on its 終了;
    // the row's key closes it, and the keys are back in the comment box.
    // The server has neither the membership nor the comment.
    void keysComeBackAfterAContinuedRun_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Alt+X") << int(Qt::Key_X);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void keysComeBackAfterAContinuedRun()
    {
        QFETCH(int, key);
        QPointer<QWidget> w = shown(TfrmRole::Create(session, roleA, omDefine));
        QVERIFY(w);
        const auto close = qScopeGuard([&w] {
            if (TfrmDDLExec *x = TfrmDDLExec::Current())
                x->close();
            qxtest::DialogKeys no({}, qxtest::DialogKeys::key(Qt::Key_N));
            qxtest::discardWindow(w);
        });
        auto *role = qobject_cast<TfrmUser *>(w);
        QVERIFY(role);
        int member = -1;
        for (int i = 0; i < role->chkRole->count(); ++i)
            if (role->chkRole->item(i)->text() == roleB)
                member = i;
        QVERIFY(member >= 0);
        QVERIFY(qxtest::clickCellAt(role->chkRole, role->chkRole->model()->index(member, 0), 8));
        QTRY_VERIFY(role->chkRole->CheckedL(member));
        QTest::mouseClick(role->txtComment, Qt::LeftButton);
        QTRY_COMPARE(focused(), static_cast<QWidget *>(role->txtComment));
        QTest::keyClicks(focused(), QStringLiteral("undone"));

        // 継続 by its key once the run waits at the failure
        bool atFailure = false;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&atFailure] {
            TfrmDDLExec *x = TfrmDDLExec::Current();
            if (!x || !x->Waiting() || atFailure)
                return;
            atFailure = true;
            if (qxtest::makeActive(x))
                QTest::keyClick(focused() && x->isAncestorOf(focused()) ? focused() : x, Qt::Key_U, Qt::AltModifier);
        });
        user.start(10);
        QStringList told;
        {
            qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_Return)});
            QTest::keyClick(focused(), Qt::Key_C, Qt::AltModifier);
            QTRY_COMPARE_WITH_TIMEOUT(keys.texts.size(), 1, 20000);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            told = keys.texts;
        }
        user.stop();
        QVERIFY(atFailure);
        QPointer<TfrmDDLExec> x = TfrmDDLExec::Current();
        QVERIFY(x && x->EndProc());
        QVERIFY(!main->isEnabled());

        // the message was the main window's: the window manager makes the
        // main window active again
        QApplication::setActiveWindow(main.get());
        QTRY_VERIFY2(focused() && x->isAncestorOf(focused()) && focused()->isEnabled(),
                     qPrintable(nameOf(focused())));
        QTRY_VERIFY(x->isActiveWindow());
        QCOMPARE(focused(), static_cast<QWidget *>(x->btnCancel));
        QTest::keyClick(focused(), Qt::Key(key), key == Qt::Key_X ? Qt::AltModifier : Qt::NoModifier);
        QTRY_VERIFY(!TfrmDDLExec::Current());
        QVERIFY(main->isEnabled());
        QVERIFY(qxtest::makeActive(main.get()));
        QTRY_VERIFY2(focused() == role->txtComment, qPrintable(nameOf(focused())));
        QTest::keyClicks(focused(), QStringLiteral("!"));
        QCOMPARE(role->txtComment->text(), QStringLiteral("undone!"));

        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT count(*) FROM pg_auth_members "
                                                      "WHERE member = '%1'::regrole AND roleid = '%2'::regrole")
                                           .arg(roleA, roleB)),
                 QStringLiteral("0"));
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT coalesce(shobj_description('%1'::regrole, 'pg_authid'), '')")
                                           .arg(roleA)),
                 QString());
        QVERIFY2(!told.value(0).isEmpty(), qPrintable(told.join('|')));
    }
};

QX_TEST_MAIN(TestWindowReturn)
#include "tst_windowreturn.moc"
