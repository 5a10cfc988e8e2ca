// Sessions whose network stalls or whose server ends them: the window keeps
// painting, Esc ends the wait, the session says that the connection and the
// open transaction's work are gone, offers to log on again, and keeps its
// windows. And the main window's commit of a block the server has aborted.
#include "qxtest.h"

#include "fmain.h"
#include "fobject.h"
#include "qxbusy.h"
#include "qxcomctrls.h"
#include "qxdialogs.h"
#include "qxforms.h"
#include "qxrelay.h"
#include "qxstsbar.h"
#include "qxsub.h"

#include <QComboBox>
#include <QMdiArea>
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

// Answers the session's question with `reconnect` and records every box.
struct Answers {
    bool reconnect = false;
    QList<qxui::DialogRequest> questions;   // the Yes/No questions
    QStringList errors;                     // the error boxes
    qxui::ScopedResponder responder{[this](const qxui::DialogRequest &r) {
        qxui::DialogAnswer a;
        if (r.buttons & QMessageBox::Yes) {
            questions << r;
            a.button = reconnect ? QMessageBox::Yes : QMessageBox::No;
        } else {
            if (r.icon == QMessageBox::Critical)
                errors << r.text;
            a.button = QMessageBox::Ok;
        }
        return a;
    }};
};

int countOutside(const QString &db)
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
    return q.fields(0).asInteger();
}

void pressEscapeAt(int ms, QWidget *window)
{
    QTimer::singleShot(ms, window, [window] { QTest::keyClick(window, Qt::Key_Escape); });
}

} // namespace

class TestSessionLoss : public QObject
{
    Q_OBJECT
    QString db;

    TfrmObject *logon(TfrmMain &main, quint16 port = 0)
    {
        const qxtest::ServerParams s = qxtest::server();
        return new TfrmObject(&main, s.host, port ? QString::number(port) : s.port, db,
                              QStringLiteral("public"), s.user, s.password);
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
        QTest::newRow("a statement") << false;
        QTest::newRow("the main window's commit") << true;
    }
    void stalledStatement()
    {
        QFETCH(bool, commit);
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
        relay.stall();
        Heartbeat beat(probe);
        const int paintsBefore = probe->paints;
        pressEscapeAt(300, &main);
        pressEscapeAt(900, &main);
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
        pressEscapeAt(400, &main);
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
