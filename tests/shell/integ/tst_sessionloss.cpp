// Sessions whose network stalls or whose server ends them: the window keeps
// painting, Esc ends the wait, the session says that the connection and the
// open transaction's work are gone, offers to log on again, and keeps its
// windows. And the main window's commit of a block the server has aborted.
#include "qxtest.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxbusy.h"
#include "shell/options/foption.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/forms/qxforms.h"
#include "qxrelay.h"
#include "qxresolver.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QPointer>
#include <QTimer>
#include <QTreeWidgetItem>

namespace {

// Counts how often it is painted: the window is alive while it goes up.
class PaintProbe : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Repaints the probe every 20 ms while it lives.
struct Heartbeat {
    explicit Heartbeat(PaintProbe *probe)
    {
        QObject::connect(&timer, &QTimer::timeout, probe, [probe] { probe->update(); });
        timer.start(20);
    }
    QTimer timer;
};

// Answers the session's question with `reconnect` (or `button` when set)
// and records every box; `drive` works a program dialog.
struct Answers {
    bool reconnect = false;
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    std::function<void(QDialog *)> drive;
    QList<qxui::DialogRequest> questions;   // the Yes/No questions
    QStringList errors;                     // the error boxes
    QStringList warnings;                   // the warning boxes
    qxui::ScopedResponder responder{[this](const qxui::DialogRequest &r) {
        qxui::DialogAnswer a;
        if (r.kind == qxui::DialogKind::Custom) {
            if (drive)
                drive(r.dialog);
            a.result = r.dialog->result();
        } else if (r.buttons & QMessageBox::Yes) {
            questions << r;
            a.button = button != QMessageBox::NoButton ? button : reconnect ? QMessageBox::Yes : QMessageBox::No;
        } else {
            if (r.icon == QMessageBox::Critical)
                errors << r.text;
            if (r.icon == QMessageBox::Warning)
                warnings << r.text;
            a.button = QMessageBox::Ok;
        }
        return a;
    }};
};

// Works the options dialog as a user: the last page's tab, a click on the
// auto-commit box, a click on OK.
void clickAutoCommitBox(QDialog *d)
{
    auto *dlg = qobject_cast<TfrmOption *>(d);
    QVERIFY(dlg);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    QTabBar *bar = dlg->pagOption->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(dlg->pagOption->count() - 1).center());
    QTest::mouseClick(dlg->chkUpdateToCommit, Qt::LeftButton, Qt::NoModifier, QPoint(6, dlg->chkUpdateToCommit->height() / 2));
    QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
}

// One value read by a connection of its own (what other sessions see).
QString outside(const QString &db, const QString &sql)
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
    q.setSQL(sql);
    q.open();
    return q.fields(0).asString();
}

QString rowsOn(const QString &db)
{
    return outside(db, QStringLiteral("SELECT coalesce(string_agg(id::text, ',' ORDER BY id), '') FROM t"));
}

int countOutside(const QString &db)
{
    return outside(db, QStringLiteral("SELECT count(*) FROM t")).toInt();
}

// Presses Esc on `window` `presses` times, each once the probe has been
// painted six more times after `begun` turned true: the wait is ended after
// it has shown that it keeps painting, not at a time, which a loaded machine
// stretches.
class EscapeAfterPaints : public QObject
{
public:
    EscapeAfterPaints(PaintProbe *probe, QWidget *window, int presses, std::function<bool()> begun = {})
    {
        QObject::connect(&m_timer, &QTimer::timeout, this, [=] {
            if (m_from < 0) {
                if (begun && !begun())
                    return;
                m_from = probe->paints;
            }
            if (probe->paints < m_from + 6)
                return;
            QTest::keyClick(window, Qt::Key_Escape);
            m_from = probe->paints;
            if (++m_pressed == presses)
                m_timer.stop();
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
    int m_from = -1;
    int m_pressed = 0;
};

} // namespace

class TestSessionLoss : public QObject
{
    Q_OBJECT
    QString db;

    TfrmObject *logon(TfrmMain &main, quint16 port = 0, const QString &database = QString(),
                      const QString &host = QString())
    {
        const qxtest::ServerParams s = qxtest::server();
        return new TfrmObject(&main, host.isEmpty() ? s.host : host, port ? QString::number(port) : s.port,
                              database.isEmpty() ? db : database, QStringLiteral("public"), s.user, s.password);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        InstallFormSessionHooks();
        db = qxtest::createDatabase(QStringLiteral("sessloss"));
        qxtest::execOn(db, QStringLiteral("CREATE TABLE t(id int)"));
    }
    void cleanupTestCase() { qxsubFinalize(); }
    void init() { qxtest::execOn(db, QStringLiteral("TRUNCATE t")); }
    void cleanup()
    {
        qxOption.UpdateToCommit = true;
        qxui::clearEscape();
    }

    // A statement over a network that has stopped: the window keeps
    // painting, the first Esc sends the cancel, the second gives the
    // connection up. The session reports the loss once (the work is gone;
    // for a COMMIT its outcome cannot be known), keeps its window, and the
    // next use offers the log-on again, which works once the network is back.
    void stalledStatement_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("cancelAnswered");
        QTest::newRow("a statement") << false << false;
        QTest::newRow("the main window's commit") << true << false;
        // The cancel request gets through and is answered, the statement's
        // end never comes: one Esc is enough, the grace time ends the wait.
        QTest::newRow("a statement, cancel answered") << false << true;
        QTest::newRow("the main window's commit, cancel answered") << true << true;
    }
    void stalledStatement()
    {
        QFETCH(bool, commit);
        QFETCH(bool, cancelAnswered);
        qxtest::TcpRelay relay;
        TfrmMain main;
        qxOption.UpdateToCommit = false;
        main.show();
        auto *probe = new PaintProbe(&main);
        probe->setGeometry(0, 0, 20, 20);
        probe->show();
        QPointer<TfrmObject> session = logon(main, relay.port());
        session->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1)"));

        Answers answers;
        if (cancelAnswered) {
            session->dbsMain.setCancelGrace(500);
            relay.stallOpen();
        } else {
            relay.stall();
        }
        Heartbeat beat(probe);
        const int paintsBefore = probe->paints;
        EscapeAfterPaints escape(probe, &main, cancelAnswered ? 1 : 2);
        QVERIFY(!qxui::guarded([&] {
            if (commit)
                main.actDBCommitExecute();
            else
                session->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (2)"));
        }));
        QVERIFY2(probe->paints > paintsBefore + 5, "the window was not painted while it waited");

        QCOMPARE(answers.questions.size(), 1);
        const QString told = answers.questions[0].text;
        QVERIFY(told.contains(QStringLiteral("再接続しますか")));
        if (commit)
            QVERIFY2(told.contains(QStringLiteral("コミットされたかどうかは確認できません")), qPrintable(told));
        else
            QVERIFY2(told.contains(QStringLiteral("作業は失われています")), qPrintable(told));
        QCOMPARE(answers.errors, QStringList());   // told once, by the question
        QVERIFY(!main.stsMain->PanelText(2).contains(QStringLiteral("COMMIT しました")));
        QVERIFY(session);
        QCOMPARE(main.cmbDBName->count(), 1);
        QVERIFY(!session->dbsMain.connected());

        // A later command asks again; with the network back, yes logs on
        // again and the command runs in a fresh block.
        QCoreApplication::processEvents();
        relay.resume();
        answers.reconnect = true;
        session->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (3)"));
        QCOMPARE(answers.questions.size(), 2);
        QVERIFY(answers.questions[1].text.contains(QStringLiteral("接続されていません")));
        QVERIFY(session->dbsMain.connected());
        QVERIFY(session->dbsMain.inTransaction());
        QCOMPARE(session->MYSID, session->dbsMain.backendPid());
        if (!commit)
            QCOMPARE(countOutside(db), 0);
        QVERIFY(session->close());
    }

    // A log-on to a server that takes the connection but never answers:
    // Esc ends it and nothing is left behind.
    void stalledLogOn()
    {
        qxtest::TcpRelay relay;
        relay.stall();
        TfrmMain main;
        main.show();
        auto *probe = new PaintProbe(&main);
        probe->setGeometry(0, 0, 20, 20);
        probe->show();
        Heartbeat beat(probe);
        const int paintsBefore = probe->paints;
        // Esc once the log-on waits on the stalled server
        EscapeAfterPaints escape(probe, &main, 1, [&relay] { return relay.accepted() > 0; });
        try {
            logon(main, relay.port());
            QFAIL("logged on through a stalled network");
        } catch (const pg::Error &e) {
            QVERIFY(e.isCancel());
        }
        QVERIFY(probe->paints > paintsBefore + 5);
        QCOMPARE(main.cmbDBName->count(), 0);
        QVERIFY(main.mdiMain->subWindowList().isEmpty());
    }

    // A listing of the object list over a network that has stopped: the
    // user clicks the table node, the first Esc sends the cancel, the second
    // gives the connection up. The loss is told then, by the session's
    // question, and the status bar says why instead of counting an empty
    // list; nothing waits for the next listing to say it.
    void stalledListing_data()
    {
        QTest::addColumn<bool>("block");
        QTest::newRow("auto-commit") << false;
        QTest::newRow("inside a block") << true;
    }
    void stalledListing()
    {
        QFETCH(bool, block);
        qxtest::execOn(db, QStringLiteral("CREATE TABLE IF NOT EXISTS listed(id int)"));
        qxtest::TcpRelay relay;
        TfrmMain main;
        qxOption.UpdateToCommit = !block;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QPointer<TfrmObject> session = logon(main, relay.port());
        TqxTreeNode *schema = session->lstTree->Node(0)->FindName(QStringLiteral("public"), false);
        QVERIFY(schema);
        TqxTreeNode *tables = schema->FindName(QStringLiteral("TABLE"), false);
        QVERIFY(tables);
        session->lstTree->scrollToItem(tables);
        const QPoint at = session->lstTree->visualItemRect(tables).center();

        Answers answers;
        relay.stall();
        QTimer::singleShot(300, session, [session] {
            QTest::keyClick(session->lstTree, Qt::Key_Escape);
            QTimer::singleShot(700, session, [session] { QTest::keyClick(session->lstTree, Qt::Key_Escape); });
        });
        QTest::mouseClick(session->lstTree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE_WITH_TIMEOUT(answers.questions.size(), 1, 20000);
        const QString told = answers.questions[0].text;
        QVERIFY2(told.contains(QStringLiteral("接続が失われました")), qPrintable(told));
        QCOMPARE(answers.errors, QStringList());
        QVERIFY(!session->dbsMain.connected());
        const QString status = main.stsMain->PanelText(2);
        QVERIFY2(!status.contains(QStringLiteral("個のオブジェクトがあります")), qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("接続を切断しました")), qPrintable(status));

        // With the network back, the next listing offers the log-on again;
        // once logged on, the table is listed.
        QCoreApplication::processEvents();
        relay.resume();
        answers.reconnect = true;
        qxui::guarded([&] { session->ShowObject(false); });
        QCOMPARE(answers.questions.size(), 2);
        QVERIFY(answers.questions[1].text.contains(QStringLiteral("接続されていません")));
        QVERIFY(session->dbsMain.connected());
        QVERIFY(qxui::guarded([&] { session->ShowObject(false); }));
        QStringList listed;
        for (int i = 0; i < session->lstObject->ItemCount(); ++i)
            listed << session->lstObject->Item(i)->Caption();
        QVERIFY2(listed.contains(QStringLiteral("listed")), qPrintable(listed.join(',')));
        QVERIFY(session->close());
    }

    // Auto-commit switched on in the options dialog while the middle one of
    // three sessions has lost its connection: the other two commit their
    // blocks, the lost one is named with the reason, and switching off again
    // opens a block on every live session.
    void autoCommitSwitchWithALostSession()
    {
        const QStringList dbs = {db, qxtest::createDatabase(QStringLiteral("sesslossb")),
                                 qxtest::createDatabase(QStringLiteral("sesslossc"))};
        for (int i = 1; i < dbs.size(); ++i)
            qxtest::execOn(dbs[i], QStringLiteral("CREATE TABLE t(id int)"));
        TfrmMain main;
        qxOption.UpdateToCommit = false;
        main.show();
        QList<QPointer<TfrmObject>> sessions;
        for (int i = 0; i < dbs.size(); ++i) {
            sessions << logon(main, 0, dbs[i]);
            sessions.last()->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (%1)").arg(i + 1));
        }
        qxtest::execOn(db, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(sessions[1]->MYSID));

        Answers answers;
        answers.drive = clickAutoCommitBox;
        main.actToolOption->trigger();
        QVERIFY(qxOption.UpdateToCommit);
        QCOMPARE(rowsOn(dbs[0]), QStringLiteral("1"));
        QCOMPARE(rowsOn(dbs[1]), QString());
        QCOMPARE(rowsOn(dbs[2]), QStringLiteral("3"));
        QVERIFY(!sessions[0]->dbsMain.inTransaction() && !sessions[2]->dbsMain.inTransaction());
        // The loss was told (with the offer to log on again), and the
        // summary names the one session left unswitched.
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY2(answers.questions[0].text.contains(QStringLiteral("COMMIT の完了を確認する前に失われました")),
                 qPrintable(answers.questions[0].text));
        QCOMPARE(answers.warnings.size(), 1);
        QVERIFY2(answers.warnings[0].contains(sessions[1]->SessionCaption()), qPrintable(answers.warnings[0]));
        QVERIFY(!answers.warnings[0].contains(sessions[0]->SessionCaption()));
        QVERIFY(!answers.warnings[0].contains(sessions[2]->SessionCaption()));

        // Off again: the lost session is named at once, without a question.
        answers.warnings.clear();
        main.actToolOption->trigger();
        QVERIFY(!qxOption.UpdateToCommit);
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY(sessions[0]->dbsMain.inTransaction() && sessions[2]->dbsMain.inTransaction());
        QCOMPARE(answers.warnings.size(), 1);
        QVERIFY(answers.warnings[0].contains(sessions[1]->SessionCaption()));
        for (const QPointer<TfrmObject> &session : std::as_const(sessions))
            QVERIFY(session->close());
        QCOMPARE(answers.questions.size(), 1);   // nothing written: nothing to ask
    }

    // Logging off a session whose block holds work not committed asks
    // first, with auto-commit on (a block the user began) or off: Cancel
    // keeps the session and its work, No discards it, Yes commits it.
    void logOffAsksAboutUncommittedWork_data()
    {
        QTest::addColumn<bool>("autoCommit");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("committed");
        QTest::newRow("off, cancel") << false << int(QMessageBox::Cancel) << "";
        QTest::newRow("off, discard") << false << int(QMessageBox::No) << "";
        QTest::newRow("off, commit") << false << int(QMessageBox::Yes) << "1";
        QTest::newRow("on, a block begun by the user, commit") << true << int(QMessageBox::Yes) << "1";
        QTest::newRow("on, a block begun by the user, discard") << true << int(QMessageBox::No) << "";
    }
    void logOffAsksAboutUncommittedWork()
    {
        QFETCH(bool, autoCommit);
        QFETCH(int, answer);
        QFETCH(QString, committed);
        TfrmMain main;
        qxOption.UpdateToCommit = autoCommit;
        main.show();
        QPointer<TfrmObject> session = logon(main);
        if (autoCommit)
            session->ExecuteSQL(QStringLiteral("BEGIN"));
        session->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
        Answers answers;
        answers.button = QMessageBox::StandardButton(answer);
        // Log-off by its menu entry, chosen with the keyboard.
        main.activateWindow();
        QMenu *menu = nullptr;
        for (QObject *o : main.actDBLogoff->associatedObjects())
            if (!menu)
                menu = qobject_cast<QMenu *>(o);
        QVERIFY(menu);
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->setActiveAction(main.actDBLogoff);
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY2(answers.questions[0].text.contains(QStringLiteral("コミットしていない変更")),
                 qPrintable(answers.questions[0].text));
        QCOMPARE(rowsOn(db), committed);
        if (answer == QMessageBox::Cancel) {
            QVERIFY(session && session->dbsMain.inTransaction());
            QCOMPARE(main.cmbDBName->count(), 1);
            answers.button = QMessageBox::No;
            QVERIFY(session->close());
        }
        QTRY_VERIFY_WITH_TIMEOUT(main.cmbDBName->count() == 0, 10000);
        QCOMPARE(rowsOn(db), committed);
    }

    // A host name whose lookup stalls: the window keeps painting, one Esc
    // ends the log-on and nothing is left behind; with the lookup answering,
    // the log-on under the same name reaches the server at the address found.
    void slowHostLookup()
    {
        const QString address = qxtest::server().host;
        qxtest::TestResolver resolver(address, true);
        TfrmMain main;
        main.show();
        auto *probe = new PaintProbe(&main);
        probe->setGeometry(0, 0, 20, 20);
        probe->show();
        Heartbeat beat(probe);
        const int paintsBefore = probe->paints;
        // Esc a while after the lookup has begun.
        QTimer waitForLookup;
        int waited = 0;
        QObject::connect(&waitForLookup, &QTimer::timeout, &main, [&] {
            if (resolver.asked() > 0 && ++waited == 15) {
                waitForLookup.stop();
                QTest::keyClick(&main, Qt::Key_Escape);
            }
        });
        waitForLookup.start(20);
        const QString name = QStringLiteral("slow-lookup.invalid");
        try {
            logon(main, 0, QString(), name);
            QFAIL("logged on while the host lookup stalled");
        } catch (const pg::Error &e) {
            QVERIFY(e.isCancel());
        }
        QVERIFY(probe->paints > paintsBefore + 5);
        QCOMPARE(main.cmbDBName->count(), 0);
        QVERIFY(main.mdiMain->subWindowList().isEmpty());
        resolver.release();
        QTRY_COMPARE_WITH_TIMEOUT(resolver.answered(), 1, 30000);

        QPointer<TfrmObject> session = logon(main, 0, QString(), name);
        QCOMPARE(session->dbsMain.param(QStringLiteral("Server")), name);
        const QString sql = QStringLiteral("SELECT host(inet_server_addr()) FROM pg_stat_activity WHERE pid = pg_backend_pid()");
        pg::Query *q = session->OpenSQL(sql);
        QCOMPARE(q->fields(0).asString(), address);
        QVERIFY(session->close());
    }

    // The server ends the session's backend: the next refill reports the
    // loss of the open work and logs on again; the commit that follows
    // commits the new, empty block and nothing of the lost work.
    void terminatedBackendThenRefillAndCommit()
    {
        TfrmMain main;
        qxOption.UpdateToCommit = false;
        main.show();
        TfrmObject *session = logon(main);
        QTreeWidgetItem *root = session->lstTree->topLevelItem(0);
        QVERIFY(root && root->childCount() > 0);
        session->lstTree->setCurrentItem(root->child(0));
        session->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
        const int oldPid = session->MYSID;
        qxtest::execOn(db, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(oldPid));

        Answers answers;
        answers.reconnect = true;
        QVERIFY(!qxui::guarded([&] { main.mnuReloadClick(); }));
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY(answers.questions[0].text.contains(QStringLiteral("接続が失われました")));
        QCOMPARE(answers.errors, QStringList());
        QVERIFY(session->dbsMain.connected());
        QVERIFY(session->MYSID != oldPid);
        QVERIFY(session->dbsMain.inTransaction());

        QCoreApplication::processEvents();
        session->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (2)"));
        QVERIFY(qxui::guarded([&] { main.actDBCommitExecute(); }));
        QVERIFY(main.stsMain->PanelText(2).contains(QStringLiteral("COMMIT しました")));
        QCOMPARE(answers.questions.size(), 1);
        QCOMPARE(countOutside(db), 1);   // the second row only
        QVERIFY(session->close());
    }

    // A statement that cannot be protected by a savepoint (SET TRANSACTION
    // late in the block) aborts the block; the main window's commit then
    // reports the rollback, shows no commit message and opens a new block.
    void commitOfAnAbortedBlock()
    {
        TfrmMain main;
        qxOption.UpdateToCommit = false;
        TfrmObject *session = logon(main);
        session->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
        QVERIFY_THROWS_EXCEPTION(pg::Error,
                                 session->ExecuteSQL(QStringLiteral("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE")));
        Answers answers;
        QVERIFY(!qxui::guarded([&] { main.actDBCommitExecute(); }));
        QCOMPARE(answers.errors.size(), 1);
        QVERIFY(answers.errors[0].contains(QStringLiteral("ロールバック")));
        QVERIFY(!main.stsMain->PanelText(2).contains(QStringLiteral("COMMIT しました")));
        QCOMPARE(countOutside(db), 0);
        // Still inside a block, and a healthy one.
        QVERIFY(session->dbsMain.inTransaction());
        session->ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (2)"));
        QVERIFY(qxui::guarded([&] { main.actDBRollbackExecute(); }));
        QCOMPARE(countOutside(db), 0);
        QVERIFY(session->close());
    }
};

QX_TEST_MAIN(TestSessionLoss)
#include "tst_sessionloss.moc"
