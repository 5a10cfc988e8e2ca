// The session window as the object list of a real connection: the tree
// shows the database's schemas, selecting a kind lists its objects, and the
// window leaves the main window's session list when it closes.
#include "qxtest.h"
#include "qxtestpeer.h"

#include "shell/logon/flogon.h"
#include "shell/edit/qxmainentry.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "shell/forms/qxforms.h"
#include "shell/controls/qxstsbar.h"
#include "platform/pg/pgquery.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "platform/store/qxstore.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QMultiHash>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolBar>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

class TestSessionWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qxsubInitialize();
        InstallFormSessionHooks();
    }
    void cleanupTestCase() { qxsubFinalize(); }
    void treeAndListOfARealSession();
    void commitAndRollbackKeepABlockOpenWithoutAutoCommit_data();
    void commitAndRollbackKeepABlockOpenWithoutAutoCommit();
    void autoCommitSwitchReachesEverySession();
    void commandLineLogonOpensNoDialog();
    void failedLogonReopensTheDialogFilledIn();
    void childWindowsAreAskedAndToldOfSessions();
    void objectMenuFollowsTheActiveSession();
    void activatingAWindowMakesItsSessionCurrent();
    void equalCaptionsEndTheFrontSessionOnly_data();
    void equalCaptionsEndTheFrontSessionOnly();
    void shortcutsReachEverySessionWindow();
    void firstScreenListsTheLogOnSchema();
};

namespace {

QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

TfrmObject *openSession(TfrmMain &main, const QString &db, const QString &schema = QStringLiteral("public"))
{
    const qxtest::ServerParams s = qxtest::server();
    return new TfrmObject(&main, s.host, s.port, db, schema, s.user, s.password);
}

// The rows of t as a separate connection sees them.
int countOnOtherConnection(const QString &db)
{
    const qxtest::ServerParams s = qxtest::server();
    pg::Connection conn;
    conn.setParam(QStringLiteral("Server"), s.host);
    conn.setParam(QStringLiteral("Port"), s.port);
    conn.setParam(QStringLiteral("User_Name"), s.user);
    conn.setParam(QStringLiteral("Password"), s.password);
    conn.setParam(QStringLiteral("Database"), db);
    conn.connect();
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT count(*) FROM t"));
    q.open();
    return q.fields(0).asString().toInt();
}

class ChildForm : public TqxForm
{
public:
    explicit ChildForm(QWidget *owner) : TqxForm(owner, true)
    {
        // something to click into, as the user brings the window forward
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
        FormCreated();
        CreateTaskButton();
    }
    void DBChange(QObject *) override { ++changes; }
    int changes = 0;
    QLineEdit *edit = nullptr;
};

} // namespace

// The object menu stands in the main window's menu bar while a session
// window is the active child window, and only that session's menu; commands
// whose windows are not there are disabled.
void TestSessionWindow::objectMenuFollowsTheActiveSession()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sessmenu"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const auto inBar = [&](TfrmObject *f) { return main.menuBar()->actions().contains(f->mnuObject->menuAction()); };
    TfrmObject *a = openSession(main, db);
    auto *subA = qobject_cast<QMdiSubWindow *>(a->parentWidget());
    QVERIFY(subA);
    main.mdiMain->setActiveSubWindow(subA);
    QVERIFY(inBar(a));
    QCOMPARE(a->mnuObject->title(), QStringLiteral("オブジェクトリスト(&O)"));
    // Before the Tool menu.
    const QList<QAction *> bar = main.menuBar()->actions();
    QVERIFY(bar.indexOf(a->mnuObject->menuAction()) < bar.indexOf(main.mnuTool->menuAction()));

    TfrmObject *b = openSession(main, db);
    main.mdiMain->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(b->parentWidget()));
    QVERIFY(inBar(b));
    QVERIFY(!inBar(a));
    main.mdiMain->setActiveSubWindow(subA);
    QVERIFY(inBar(a));
    QVERIFY(!inBar(b));

    // No execution or editor windows registered here.
    a->mnuObjectClick();
    QVERIFY(!a->actExec->isEnabled());
    QVERIFY(!a->actNewTable->isEnabled());

    QAction *menuOfA = a->mnuObject->menuAction();
    QVERIFY(subA->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!main.menuBar()->actions().contains(menuOfA));
    QVERIFY(b->close());
}

void TestSessionWindow::treeAndListOfARealSession()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sesswin"));
    qxtest::execOn(db, QStringLiteral("CREATE SCHEMA sales; CREATE TABLE sales.orders (id int PRIMARY KEY);"
                                      "CREATE TABLE public.t1 (id int)"));
    const qxtest::ServerParams s = qxtest::server();

    TfrmMain main;
    auto *form = new TfrmObject(&main, s.host, s.port, db, QStringLiteral("sales"), s.user, s.password);
    QCOMPARE(main.cmbDBName->count(), 1);
    QCOMPARE(form->ListDBName(), db);
    QVERIFY(form->ListDBVer() > 0);

    QTreeWidgetItem *root = form->lstTree->topLevelItem(0);
    QVERIFY(root);
    QTreeWidgetItem *sales = childNamed(root, QStringLiteral("sales"));
    QVERIFY(sales);
    QVERIFY(childNamed(root, QStringLiteral("public")));
    // The log-on schema is the session's schema.
    QCOMPARE(objlist::NodeImage(static_cast<TqxTreeNode *>(sales)), int(objlist::ImageSessionSchema));

    QTreeWidgetItem *tables = childNamed(sales, QStringLiteral("TABLE"));
    QVERIFY(tables);
    {
        const QSignalBlocker block(form->lstTree);
        form->lstTree->setCurrentItem(tables);
    }
    form->ShowObject(false);
    QStringList captions;
    for (int i = 0; i < form->lstObject->ItemCount(); ++i)
        captions << form->lstObject->Item(i)->Caption();
    QCOMPARE(captions, QStringList{QStringLiteral("orders")});

    QVERIFY(form->close());
    QCOMPARE(main.cmbDBName->count(), 0);
}

void TestSessionWindow::commitAndRollbackKeepABlockOpenWithoutAutoCommit_data()
{
    QTest::addColumn<bool>("autoCommit");
    QTest::addColumn<bool>("commit");
    QTest::newRow("commit, auto-commit off") << false << true;
    QTest::newRow("rollback, auto-commit off") << false << false;
    QTest::newRow("commit, auto-commit on") << true << true;
    QTest::newRow("rollback, auto-commit on") << true << false;
}

void TestSessionWindow::commitAndRollbackKeepABlockOpenWithoutAutoCommit()
{
    QX_REQUIRE_SERVER();
    QFETCH(bool, autoCommit);
    QFETCH(bool, commit);
    const QString db = qxtest::createDatabase(QStringLiteral("sesstx"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE t (id int)"));
    TfrmMain main;  // reads the options: set them afterwards
    qxOption.UpdateToCommit = autoCommit;
    TfrmObject *form = openSession(main, db);
    QCOMPARE(form->dbsMain.inTransaction(), !autoCommit);
    form->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
    if (commit)
        main.actDBCommitExecute();
    else
        main.actDBRollbackExecute();
    // Without auto-commit the next block is open at once.
    QCOMPARE(form->dbsMain.inTransaction(), !autoCommit);
    QVERIFY(main.stsMain->PanelText(2).contains(commit ? QStringLiteral("COMMIT しました")
                                                       : QStringLiteral("ROLLBACK しました")));

    // What the command ended is what another connection sees.
    const int expected = (commit || autoCommit) ? 1 : 0;
    QCOMPARE(countOnOtherConnection(db), expected);
    QVERIFY(form->close());
    qxOption.UpdateToCommit = true;
}

void TestSessionWindow::autoCommitSwitchReachesEverySession()
{
    QX_REQUIRE_SERVER();
    const QString db1 = qxtest::createDatabase(QStringLiteral("sessac"));
    const QString db2 = qxtest::createDatabase(QStringLiteral("sessac"));
    // The admin entries need their windows as well.
    for (const char *entry : {"actAdminUser", "actAdminSession"})
        RegisterMainEntry(QLatin1String(entry), [](const TMainEntryArgs &) {});
    TfrmMain main;
    qxOption.UpdateToCommit = true;
    QVERIFY(!main.actDBCommit->isEnabled());
    QVERIFY(!main.btnNewTable->isEnabled());
    TfrmObject *a = openSession(main, db1);
    QVERIFY(main.actDBCommit->isEnabled() && main.actDBLogoff->isEnabled() && main.actAdminUser->isEnabled());
    // A new-object button needs the window of its kind as well.
    QVERIFY(!main.btnNewType->isEnabled());
    QStringList opened;
    RegisterOpenObject(ObjectKind::Type, [&](TfrmObject *, const QString &schema, const QString &name, TOpenMode, int, int,
                               const QString &) {
        opened << schema + QLatin1Char('|') + name;
        return nullptr;
    });
    main.cmbDBNameChange();
    QVERIFY(main.btnNewType->isEnabled());
    QVERIFY(!main.btnNewTable->isEnabled());
    main.btnNewType->click();
    QCOMPARE(opened, QStringList{QStringLiteral("public|")});
    RegisterOpenObject(ObjectKind::Type, nullptr);
    TfrmObject *b = openSession(main, db2);
    QCOMPARE(main.cmbDBName->count(), 2);
    QVERIFY(main.actDBRollback->isEnabled() && main.actAdminSession->isEnabled());
    QVERIFY(!a->dbsMain.inTransaction() && !b->dbsMain.inTransaction());

    qxOption.UpdateToCommit = false;
    main.UpdateToCommitChanged(true);
    QVERIFY(a->dbsMain.inTransaction() && b->dbsMain.inTransaction());
    qxOption.UpdateToCommit = true;
    main.UpdateToCommitChanged(false);
    QVERIFY(!a->dbsMain.inTransaction() && !b->dbsMain.inTransaction());
    // Unchanged: nothing is sent.
    main.UpdateToCommitChanged(true);
    QVERIFY(!a->dbsMain.inTransaction());

    // Log-off closes the current session; the other keeps the actions on.
    main.actDBLogoffExecute();
    QCOMPARE(main.cmbDBName->count(), 1);
    QVERIFY(main.actDBCommit->isEnabled());
    main.actDBLogoffExecute();
    QCOMPARE(main.cmbDBName->count(), 0);
    QVERIFY(!main.actDBCommit->isEnabled() && !main.actAdminUser->isEnabled());
    for (const char *entry : {"actAdminUser", "actAdminSession"})
        RegisterMainEntry(QLatin1String(entry), nullptr);
}

void TestSessionWindow::commandLineLogonOpensNoDialog()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sesscl"));
    const qxtest::ServerParams s = qxtest::server();
    TfrmMain main;
    qxui::ScopedResponder answer([](const qxui::DialogRequest &) { return qxui::DialogAnswer(); });
    qxui::Dialogs::clearRecorded();
    QVERIFY(TfrmLogon::ShowWindow(s.host, s.port, db, QStringLiteral("public"), s.user, s.password, true));
    QCOMPARE(qxui::Dialogs::recorded().size(), 0);
    QCOMPARE(main.cmbDBName->count(), 1);
    QVERIFY(main.cmbDBName->itemText(0).contains(db));
    QVERIFY(main.CurrentForm()->close());
}

void TestSessionWindow::failedLogonReopensTheDialogFilledIn()
{
    QX_REQUIRE_SERVER();
    const qxtest::ServerParams s = qxtest::server();
    TfrmMain main;
    QStringList shown;  // fields of the reopened dialog
    int errors = 0;
    qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
        qxui::DialogAnswer a;
        if (r.kind == qxui::DialogKind::Custom) {
            if (auto *dlg = qobject_cast<TfrmLogon *>(r.dialog))
                shown = QStringList{dlg->txtHost->text(), dlg->txtPort->text(), dlg->txtDatabase->text(),
                                    dlg->txtSchema->text(), dlg->txtUserID->text()};
            a.result = QDialog::Rejected;
        } else {
            ++errors;
            a.button = QMessageBox::Ok;
        }
        return a;
    });
    const QString missing = QStringLiteral("qx_no_such_database");
    QVERIFY(!TfrmLogon::ShowWindow(s.host, s.port, missing, QStringLiteral("app"), s.user, s.password, true));
    QCOMPARE(errors, 1);
    QCOMPARE(shown, (QStringList{s.host, s.port, missing, QStringLiteral("app"), s.user}));
    QCOMPARE(main.cmbDBName->count(), 0);
}

void TestSessionWindow::childWindowsAreAskedAndToldOfSessions()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sesschild"));
    TfrmMain main;
    TfrmObject *a = openSession(main, db);
    auto *child = new ChildForm(a);
    QCOMPARE(child->OwnerForm(), a);
    child->SetModified(true);

    QMessageBox::StandardButton reply = QMessageBox::Cancel;
    qxui::ScopedResponder answer([&](const qxui::DialogRequest &) {
        qxui::DialogAnswer r;
        r.button = reply;
        return r;
    });
    // The modified child window keeps its session open.
    QVERIFY(!a->close());
    QCOMPARE(main.cmbDBName->count(), 1);

    TfrmObject *b = openSession(main, db);
    QCOMPARE(child->changes, 1);
    QVERIFY(b->close());
    QCOMPARE(child->changes, 2);

    reply = QMessageBox::No;
    QVERIFY(a->close());
    QCOMPARE(main.cmbDBName->count(), 0);
}

QX_TEST_MAIN(TestSessionWindow)
// The first start: the main window takes the screen, the object list fills
// the child-window area, and the log-on schema's objects are listed without
// the user selecting its node again.
void TestSessionWindow::firstScreenListsTheLogOnSchema()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sessfirst"));
    qxtest::execOn(db, QStringLiteral("CREATE SCHEMA app; CREATE TABLE app.orders (id int); CREATE TABLE app.lines (id int);"
                                      "CREATE VIEW app.open_orders AS SELECT id FROM app.orders;"
                                      "CREATE TABLE public.elsewhere (id int)"));
    // nothing stored yet: a first start
    qxsubFinalize();
    QFile::remove(qxstore::Store::instance(qxstore::RootKey::CurrentUser).fileName());
    qxsubInitialize();
    const qxtest::ServerParams s = qxtest::server();
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QRect screen = main.screen()->availableGeometry();
    const auto fillsScreen = [&] {
        const QRect g = main.frameGeometry();
        return screen.contains(g) && g.width() >= screen.width() - 16 && g.height() >= screen.height() - 40;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(fillsScreen(), qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(main.frameGeometry().width())
                                                            .arg(main.frameGeometry().height()).arg(screen.width()).arg(screen.height())),
                              2000);

    qxui::ScopedResponder answer([](const qxui::DialogRequest &) { return qxui::DialogAnswer(); });
    QVERIFY(TfrmLogon::ShowWindow(s.host, s.port, db, QStringLiteral("app"), s.user, s.password, true));
    auto *form = qobject_cast<TfrmObject *>(main.CurrentForm());
    QVERIFY(form);
    auto *frame = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    QVERIFY(frame);
    QTRY_COMPARE_WITH_TIMEOUT(frame->size(), main.mdiMain->viewport()->size(), 2000);
    QCoreApplication::processEvents();

    QTreeWidgetItem *app = childNamed(form->lstTree->topLevelItem(0), QStringLiteral("app"));
    QCOMPARE(form->lstTree->currentItem(), app);
    QStringList captions;
    for (int i = 0; i < form->lstObject->ItemCount(); ++i)
        captions << form->lstObject->Item(i)->Caption();
    captions.sort();
    QCOMPARE(captions, (QStringList{"lines", "open_orders", "orders"}));
    QVERIFY(form->close());
}

#include "tst_sessionwindow.moc"

namespace {

QMdiSubWindow *subOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
            return sub;
    return nullptr;
}

// The windows whose task buttons are pressed.
QList<QObject *> pressed(const TfrmMain &main)
{
    QList<QObject *> list;
    for (QToolButton *b : main.tolTask->findChildren<QToolButton *>())
        if (b->isChecked())
            list << b->property("qxForm").value<QObject *>();
    return list;
}

} // namespace

// Whichever window the user brings to the front, its session becomes the
// current one (the session list follows) and its task button is the only
// one pressed.
void TestSessionWindow::activatingAWindowMakesItsSessionCurrent()
{
    QX_REQUIRE_SERVER();
    const QString dbA = qxtest::createDatabase(QStringLiteral("sessacta"));
    const QString dbB = qxtest::createDatabase(QStringLiteral("sessactb"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmObject *a = openSession(main, dbA);
    auto *childA = new ChildForm(a);
    TfrmObject *b = openSession(main, dbB);
    auto *childB = new ChildForm(b);
    const QString captionA = a->SessionCaption(), captionB = b->SessionCaption();
    QVERIFY(captionA != captionB);

    const struct {
        QWidget *window;
        TfrmObject *session;
        QString caption;
    } steps[] = {
        {childA, a, captionA}, {childB, b, captionB}, {a, a, captionA}, {b, b, captionB}, {childA, a, captionA},
    };
    for (const auto &step : steps) {
        main.mdiMain->setActiveSubWindow(subOf(step.window));
        QCOMPARE(main.mdiMain->activeSubWindow(), subOf(step.window));
        QCOMPARE(main.CurrentForm(), step.session);
        QCOMPARE(main.cmbDBName->currentText(), step.caption);
        QCOMPARE(pressed(main), QList<QObject *>{step.window});
    }
    // The task button brings its window to the front with its session.
    childB->TaskButton()->click();
    QCOMPARE(main.mdiMain->activeSubWindow(), subOf(childB));
    QCOMPARE(main.CurrentForm(), b);
    QCOMPARE(pressed(main), QList<QObject *>{childB});
}

// Shortcut keys changed in this window reach every session window's copies.
void TestSessionWindow::shortcutsReachEverySessionWindow()
{
    QX_REQUIRE_SERVER();
    const QString dbA = qxtest::createDatabase(QStringLiteral("sesskeya"));
    const QString dbB = qxtest::createDatabase(QStringLiteral("sesskeyb"));
    TfrmMain main;
    TfrmObject *a = openSession(main, dbA);
    TfrmObject *b = openSession(main, dbB);
    const QKeySequence open(QStringLiteral("Ctrl+Shift+O")), del(QStringLiteral("Ctrl+Shift+D")),
        print(QStringLiteral("Ctrl+Shift+P"));
    main.findChild<QAction *>(QStringLiteral("actOpen"))->setShortcut(open);
    main.findChild<QAction *>(QStringLiteral("actEditDelete"))->setShortcut(del);
    main.findChild<QAction *>(QStringLiteral("actPrint"))->setShortcut(print);
    main.SetShortCut();
    for (TfrmObject *s : {a, b}) {
        QCOMPARE(s->actOpen->shortcut(), open);
        QCOMPARE(s->actDelete->shortcut(), del);
        QCOMPARE(s->actPrint->shortcut(), print);
    }
}

namespace {

// Clicks the main window's tool button of `action`, as the user does.
void clickToolButton(TfrmMain &main, QAction *action)
{
    for (QToolBar *bar : main.findChildren<QToolBar *>())
        if (QWidget *button = bar->widgetForAction(action); button && button->isVisible()) {
            QVERIFY(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no tool button for ") + action->text()));
}

// The server's log file, beside its data directory. Read here rather than
// through pg_read_file, which before PostgreSQL 11 reads nothing outside the
// data directory.
QString serverLog(const QString &db)
{
    return qxtest::Peer(db).value(QStringLiteral("SELECT current_setting('data_directory')"))
           + QStringLiteral("/../server.log");
}

// The server's statement log from byte `from` on: the transaction ends
// (COMMIT, ROLLBACK) each backend process was sent, by process id.
QMultiHash<int, QString> transactionEnds(const QString &db, qint64 from)
{
    QFile file(serverLog(db));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from)) {
        qWarning("cannot read the server's log %s", qPrintable(file.fileName()));
        return {};
    }
    const QString log = QString::fromUtf8(file.readAll());
    QMultiHash<int, QString> ends;
    static const QRegularExpression line(
        QStringLiteral("\\[(\\d+)\\] LOG:  (?:statement|execute [^:]*): (COMMIT|ROLLBACK)\\s*$"),
        QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ends.insert(m.captured(1).toInt(), m.captured(2));
    }
    return ends;
}

qint64 logSize(const QString &db)
{
    return QFileInfo(serverLog(db)).size();
}

} // namespace

void TestSessionWindow::equalCaptionsEndTheFrontSessionOnly_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("childInFront");
    for (const char *command : {"COMMIT", "ROLLBACK", "log-off"}) {
        QTest::addRow("%s, session window in front", command) << QString::fromLatin1(command) << false;
        QTest::addRow("%s, its child window in front", command) << QString::fromLatin1(command) << true;
    }
}

// Two log-ons that differ only in their schema show the same caption. With
// auto-commit off each holds an insert of its own; the second one's window
// (or a window of its own) is brought to the front by its task button and
// the main window's command is clicked: the server's statement log shows
// the command on the second session's backend only, and a connection of
// the test's own sees exactly what that command made of it; the first
// session's work stays pending in its block.
void TestSessionWindow::equalCaptionsEndTheFrontSessionOnly()
{
    QX_REQUIRE_SERVER();
    QFETCH(QString, command);
    QFETCH(bool, childInFront);
    const QString db = qxtest::createDatabase(QStringLiteral("sesseq"));
    qxtest::execOn(db, QStringLiteral("CREATE SCHEMA sa; CREATE SCHEMA sb; CREATE TABLE public.t (who text);"
                                      "ALTER DATABASE \"%1\" SET log_statement = 'all'").arg(db));
    TfrmMain main;   // reads the options: set them afterwards
    qxOption.UpdateToCommit = false;
    const auto restore = qScopeGuard([] { qxOption.UpdateToCommit = true; });
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmObject *a = openSession(main, db, QStringLiteral("sa"));
    auto *childA = new ChildForm(a);
    TfrmObject *b = openSession(main, db, QStringLiteral("sb"));
    auto *childB = new ChildForm(b);
    QCOMPARE(a->SessionCaption(), b->SessionCaption());
    const int pidA = a->dbsMain.backendPid(), pidB = b->dbsMain.backendPid();
    QVERIFY(pidA > 0 && pidB > 0 && pidA != pidB);
    a->ExecuteSQL(QStringLiteral("INSERT INTO public.t VALUES ('a')"));
    b->ExecuteSQL(QStringLiteral("INSERT INTO public.t VALUES ('b')"));

    // the first session in front, then the second one's window: a click
    // into a window of its own, or its task button
    QTest::mouseClick(childA->edit, Qt::LeftButton);
    QTRY_COMPARE(main.mdiMain->activeSubWindow(), subOf(childA));
    QCOMPARE(main.CurrentForm(), a);
    QWidget *front = childInFront ? static_cast<QWidget *>(childB) : b;
    if (childInFront) {
        QTest::mouseClick(childB->edit, Qt::LeftButton);
    } else {
        // the task bar lays out its new button when events next run
        QVERIFY(b->TaskButton());
        QTRY_VERIFY(b->TaskButton()->isVisible());
        QTest::mouseClick(b->TaskButton(), Qt::LeftButton);
    }
    QTRY_COMPARE(main.mdiMain->activeSubWindow(), subOf(front));
    QCOMPARE(main.CurrentForm(), b);
    QCOMPARE(main.cmbDBName->currentIndex(), 1);

    const qint64 logFrom = logSize(db);
    QPointer<TfrmObject> gone = b;
    if (command == QLatin1String("log-off")) {
        // the second session's pending insert: discarded, "No"
        qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_N)});
        clickToolButton(main, main.actDBLogoff);
        QTRY_VERIFY(!gone);
        QCOMPARE(keys.texts.size(), 1);
        QCOMPARE(main.cmbDBName->count(), 1);
        QCOMPARE(main.CurrentForm(), a);
        QTRY_COMPARE(qxtest::Peer(db).number(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pidB)), 0);
        QCOMPARE(qxtest::Peer(db).number(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pidA)), 1);
    } else {
        clickToolButton(main, command == QLatin1String("COMMIT") ? main.actDBCommit : main.actDBRollback);
        QVERIFY(main.stsMain->PanelText(2).contains(command + QStringLiteral(" しました")));
    }

    const QMultiHash<int, QString> ends = transactionEnds(db, logFrom);
    QCOMPARE(ends.values(pidA), QStringList());
    const QStringList endsB = ends.values(pidB);
    QVERIFY(!endsB.isEmpty());
    for (const QString &end : endsB)   // a log-off may roll back once more on its way out
        QCOMPARE(end, command == QLatin1String("COMMIT") ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (command != QLatin1String("log-off"))
        QCOMPARE(endsB.size(), 1);
    QCOMPARE(qxtest::Peer(db).column(QStringLiteral("SELECT who FROM public.t")),
             command == QLatin1String("COMMIT") ? QStringList{"b"} : QStringList());
    // the first session's block still holds its insert, and only it
    QVERIFY(a->dbsMain.inTransaction());
    pg::Query *q = a->OpenSQL(QStringLiteral("SELECT string_agg(who, ',' ORDER BY who) FROM public.t"));
    QCOMPARE(q->fields(0).asString(), command == QLatin1String("COMMIT") ? QStringLiteral("a,b") : QStringLiteral("a"));
    q->close();

    qxtest::DialogKeys discard({}, qxtest::DialogKeys::key(Qt::Key_N));
    if (gone)
        QVERIFY(b->close());
    QVERIFY(a->close());
}
