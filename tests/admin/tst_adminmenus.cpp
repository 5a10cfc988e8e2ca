/*
 * Runs the real main window against a database server and opens administration windows from an
 * object list window, which supplies their connection. For each kind of window the test follows
 * the menu from opening through keyboard use, a message box and a change of window to closing. Two
 * further tests read the rows of the user list and the tool buttons of the role editor. All of
 * them share one main window, so each closes what it opened and flushes the pending deletions
 * before the next one starts.
 */
#include "qxtest.h"

#include "adminkeys.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "admin/monitor/flock.h"
#include "admin/monitor/fsession.h"
#include "shell/forms/qxforms.h"
#include "admin/roles/fuser.h"
#include "admin/roles/fuserlist.h"
#include "admin/tablespace/fstorage.h"
#include "admin/tablespace/ftbs.h"
#include "platform/ui/qxdialogs.h"
#include "qxclick.h"
#include "qxtestpeer.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

// The administration windows' own menus stand in the main window's menu bar
// while the window is the active one, give way to the object list's menu
// when that window is active, and go with the window; the role editor's
// commands show their images beside their captions.
class TestAdminMenus : public QObject
{
    Q_OBJECT

    QString db;
    // Built in initTestCase and released in cleanupTestCase, while the test is still running, and
    // not left to the destruction of the test object.
    std::unique_ptr<TfrmMain> main;

    // Finds the task bar button whose "qxForm" property points to the given window. The result is
    // null when there is none, and the callers use it unchecked.
    QToolButton *taskButton(QObject *window) const
    {
        for (QToolButton *b : main->tolTask->findChildren<QToolButton *>())
            if (b->property("qxForm").value<QObject *>() == window)
                return b;
        return nullptr;
    }

    // Compares the whole caption, the "&" of its key included. Null means that the menu is not in
    // the bar, which the test uses as an answer; it therefore looks the menu up afresh each time
    // instead of keeping a pointer.
    QMenu *barMenu(const QString &caption) const
    {
        for (QAction *a : main->menuBar()->actions())
            if (a->menu() && a->text() == caption)
                return a->menu();
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        admintest::startOptions();
        // The database is made before the main window is shown; every object list window in these
        // tests connects to it.
        db = qxtest::createDatabase(QStringLiteral("admmenus"));
        TfrmSession::Register();
        TfrmLock::Register();
        TfrmUserList::Register();
        TfrmStorage::Register();
        RegisterRoleWindows();
        TfrmTBS::Register();
        admintest::showMain(main);
    }
    void cleanupTestCase() { main.reset(); }

    void menuInTheMainMenuBarWhileActive_data()
    {
        // "kind" picks the window in the switch of the test. All six captions carry &O, which is
        // why the one key Alt+O can open each of them.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("session monitor") << 0 << QStringLiteral("セッション情報(&O)") << QStringList{"切断(&D)"};
        // The lock monitor has no command of its own; its menu holds a single entry saying so and
        // is not left empty.
        QTest::newRow("lock monitor") << 1 << QStringLiteral("ロック情報(&O)") << QStringList{"（機能無し）"};
        QTest::newRow("user list") << 2 << QStringLiteral("ユーザー情報(&O)")
                                   << QStringList{"新規(&N)", "開く(&O)", "スクリプト出力(&S)", "削除(&D)", "バックアップ(&B)"};
        QTest::newRow("tablespace list") << 3 << QStringLiteral("テーブルスペース情報(&O)")
                                         << QStringList{"新規(&N)", "開く(&O)", "スクリプト出力(&S)", "削除(&D)"};
        QTest::newRow("user editor") << 4 << QStringLiteral("USER(&O)") << QStringList{"作成(&C)", "削除(&D)"};
        QTest::newRow("tablespace editor") << 5 << QStringLiteral("TABLESPACE(&O)") << QStringList{"作成(&C)", "削除(&D)"};
    }
    void menuInTheMainMenuBarWhileActive()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, items);
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        // Stays null for a kind without a case, so the check after the switch catches that as well
        // as a window that failed to open.
        TqxForm *w = nullptr;
        switch (kind) {
        case 0: w = TfrmSession::ShowWindow(s); break;
        case 1: w = TfrmLock::ShowWindow(s); break;
        case 2: w = TfrmUserList::Create(s); break;
        case 3: w = TfrmStorage::Create(s); break;
        case 4: w = TfrmUser::Create(s, QString(), omDefine); break;
        case 5: w = TfrmTBS::Create(s, QString(), omDefine); break;
        }
        QVERIFY(w);
        main->ShowChildWindow(w);
        // The menu may reach the bar only after events have run, hence the repeated check instead
        // of a single one.
        QTRY_VERIFY(barMenu(caption));
        QStringList shown;
        // Separators have no caption to compare, so only the commands count, in the order of the
        // menu.
        for (QAction *a : barMenu(caption)->actions())
            if (!a->isSeparator())
                shown << a->text();
        QCOMPARE(shown, items);
        // Opened from the bar with its key, as the user does.
        QTest::keyClick(main.get(), Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(barMenu(caption)->isVisible(), 5000);
        // Escape goes to the menu itself, since an open popup takes the keyboard. It has to be
        // shut before the message box below, which needs its own key.
        QTest::keyClick(barMenu(caption), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!barMenu(caption)->isVisible(), 5000);

        // A message box answered by a key, then the main window back in
        // front as the window manager hands it back: every widget of the
        // main window hears of it, the object list behind included, and the
        // window in front keeps its pressed task button and its menu.
        qxtest::DialogKeys answer({qxtest::DialogKeys::key(Qt::Key_Return)});
        qxui::Dialogs::message(QStringLiteral("処理を完了しました。"));
        QCOMPARE(answer.texts.size(), 1);
        QVERIFY(qxtest::makeActive(main.get()));
        // Lets the handlers of the activation run first; the checks below are about the state they
        // leave behind.
        QApplication::processEvents();
        QVERIFY(taskButton(w)->isChecked());
        QVERIFY(!taskButton(s)->isChecked());
        QVERIFY(barMenu(caption));
        // CurrentForm stays the object list although the administration window is in front.
        QCOMPARE(main->CurrentForm(), s);

        main->ShowChildWindow(s);
        QTRY_VERIFY(!barMenu(caption));
        QVERIFY(main->menuBar()->actions().contains(s->mnuObject->menuAction()));
        main->ShowChildWindow(w);
        QTRY_VERIFY(barMenu(caption));
        // With the modified mark cleared, the editor has no unsaved change to ask about, and
        // CloseWindow can succeed unattended.
        w->SetModified(false);
        QVERIFY(w->CloseWindow());
        // A deletion put off with deleteLater is not carried out by processEvents here, so it is
        // sent explicitly. Only then does the next check see the bar without the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!barMenu(caption));
        // The object list sits inside an MDI subwindow, and it is that frame which is closed. It
        // goes last because the administration window was opened from it.
        QVERIFY(qobject_cast<QMdiSubWindow *>(s->parentWidget())->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The user list's yes/no columns read Japanese whatever the program's
    // locale: the test's own user is a superuser.
    void userListSaysYesAndNo()
    {
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        TfrmUserList *w = TfrmUserList::Create(s);
        QVERIFY(w);
        // The row is found by its caption, the role name, and stays null when the server's list
        // lacks the user.
        TqxListItem *me = nullptr;
        for (int i = 0; i < w->lstObject->ItemCount(); ++i)
            if (w->lstObject->Item(i)->Caption() == p.user)
                me = w->lstObject->Item(i);
        QVERIFY(me);
        // sub-item 1 is "スーパーユーザ", 2 "DB作成権限"
        QCOMPARE(w->lstObject->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("スーパーユーザ"));
        QCOMPARE(me->SubItem(1), QStringLiteral("はい"));
        // Roles belong to the whole server and not to one database, so the process id keeps runs
        // side by side from using the same name.
        const QString noLogin = QStringLiteral("yn_") + QString::number(QCoreApplication::applicationPid());
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER").arg(noLogin));
        w->Reload(w);
        TqxListItem *plain = nullptr;
        for (int i = 0; i < w->lstObject->ItemCount(); ++i)
            if (w->lstObject->Item(i)->Caption() == noLogin)
                plain = w->lstObject->Item(i);
        // The text is taken and the role dropped before anything is compared: a failing QCOMPARE
        // leaves the function at once and would leave the role on the server. A missing row turns
        // into "<missing>" and fails the comparison instead of being dereferenced.
        const QString shown = plain ? plain->SubItem(1) : QStringLiteral("<missing>");
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE %1").arg(noLogin));
        QCOMPARE(shown, QStringLiteral("いいえ"));
        QVERIFY(w->CloseWindow());
        QVERIFY(qobject_cast<QMdiSubWindow *>(s->parentWidget())->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // 作成, 削除, 戻す and 終了 show their images and their captions.
    void editorButtonsShowImages()
    {
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        TfrmUser *w = TfrmUser::Create(s, QString(), omDefine);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QStringList captions;
        for (QAction *a : {w->actCompile, w->actDelete, w->actReload, w->actClose}) {
            // widgetForAction gives the widget the tool bar made for the action; the cast yields
            // null if that is no tool button or the action is not on the bar.
            auto *b = qobject_cast<QToolButton *>(w->tolMain->widgetForAction(a));
            QVERIFY(b);
            QVERIFY2(!b->icon().isNull(), qPrintable(a->text()));
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            QVERIFY(!b->text().isEmpty());
            captions << a->text();
        }
        // The captions were gathered in the order of the loop above, so this checks the texts of
        // the four actions and not their places on the tool bar.
        QCOMPARE(captions, (QStringList{"作成(&C)", "削除(&D)", "戻す(&R)", "終了(&X)"}));
        w->SetModified(false);
        QVERIFY(w->CloseWindow());
        QVERIFY(qobject_cast<QMdiSubWindow *>(s->parentWidget())->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QX_TEST_MAIN(TestAdminMenus)
#include "tst_adminmenus.moc"
