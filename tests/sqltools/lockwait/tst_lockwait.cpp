// Waits on the server that the user did not ask for by name: a builder box
// described while another session holds its table, a COPY ... TO STDOUT whose
// rows come slowly. The window keeps being served (a timer fires while the
// server makes us wait), and Esc ends the wait with a message.

#include "qxtestpeer.h"

#include "sqltools/builder/qxsqlbld_model.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "core/qxsub.h"
#include "../sqltest.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

class TestLockWait : public QObject
{
    Q_OBJECT

    QString db;
    pg::Connection conn;
    std::unique_ptr<qxtest::Peer> locker;

    // Runs `wait` while a timer ticks; after `escAfter` ticks the timer
    // presses Esc once (a second Esc would give the connection up) and the
    // wait's end is waited for, 20 s at most: then the lock goes and the
    // test fails. Returns the ticks seen while `wait` ran.
    int withTimer(int escAfter, const std::function<void()> &wait)
    {
        QWidget window;
        window.show();
        int ticks = 0;
        bool returned = false;
        qxtest::Poll esc(
            QStringLiteral("the wait to stop at Esc"),
            [&] {
                if (returned)
                    return true;
                if (++ticks == escAfter)
                    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                return false;
            },
            [this] {
                if (locker)
                    locker->exec(QStringLiteral("ROLLBACK"));
            },
            20000, 10);
        wait();
        returned = true;
        if (!esc.failure().isEmpty())
            QTest::qFail(qPrintable(esc.failure()), __FILE__, __LINE__);
        return ticks;
    }

    void lockTable()
    {
        locker = std::make_unique<qxtest::Peer>(db);
        QVERIFY(locker->exec(QStringLiteral("BEGIN; ALTER TABLE locked ADD COLUMN c int")));
    }

    // The session is usable after the wait was stopped.
    void checkUsable()
    {
        pg::Query q(&conn);
        q.setSQL(QStringLiteral("SELECT count(*) FROM big"));
        q.open();
        QCOMPARE(q.fields(0).asString(), QStringLiteral("3000"));
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("lockwait"));
        conn.setParam(QStringLiteral("MetaDefSchema"), QStringLiteral("public"));
        sqltest::connectTo(conn, db);
        // Bounds every wait of this session, so that a wait Esc cannot end
        // fails the test instead of hanging it.
        conn.execute(QStringLiteral(
            "SET lock_timeout = '30s'; SET statement_timeout = '60s';"
            "CREATE TABLE locked (a int, b text); INSERT INTO locked SELECT g, 'x' FROM generate_series(1, 100) g;"
            "CREATE TABLE big AS SELECT g, repeat('x', 200) AS pad FROM generate_series(1, 3000) g;"));
    }

    void cleanupTestCase()
    {
        locker.reset();
        conn.disconnect();
    }

    void init() { lockTable(); }

    void cleanup()
    {
        locker.reset();   // the uncommitted ALTER TABLE goes with it
    }

    void builderBoxOfALockedTable()
    {
        TqxPgBuildCatalog catalog(&conn);
        TqxSQLBuildModel model;
        model.Catalog = &catalog;
        TqxBuildTable *box = nullptr;
        const int ticks = withTimer(20, [&] { box = model.AddTable(QStringLiteral("(SELECT a, b FROM locked)")); });
        QVERIFY2(ticks >= 20, "the window was not served while the box waited for the lock");
        QVERIFY(box);
        QCOMPARE(box->Note, QStringLiteral("列の読み込みを中止しました。"));
        QVERIFY(!box->Items.contains(QStringLiteral("a")));
        checkUsable();
        // Once the other session lets go, the box gets its columns.
        cleanup();
        TqxBuildTable *again = model.AddTable(QStringLiteral("(SELECT a, b FROM locked)"));
        QVERIFY(again->Items.contains(QStringLiteral("a")) && again->Items.contains(QStringLiteral("b")));
    }

    void copyOut_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a locked table") << QStringLiteral("COPY locked TO STDOUT");
        // The first rows come at once, the rest only after a long pause:
        // the rows are read as they come, not in one blocking read.
        QTest::newRow("rows that come slowly")
            << QStringLiteral("COPY (SELECT g, pad, CASE WHEN g = 2000 THEN pg_sleep(30)::text END FROM big) "
                              "TO STDOUT");
    }

    void copyOut()
    {
        QFETCH(QString, sql);
        pg::Query q(&conn);
        q.setParamCreation(false);
        q.setSQL(sql);
        QString state;
        const int ticks = withTimer(20, [&] {
            try {
                q.execSQL();
                state = QStringLiteral("completed");
            } catch (const pg::Error &e) {
                state = e.sqlState();
            }
        });
        QVERIFY2(ticks >= 20, "the window was not served while COPY waited");
        QCOMPARE(state, QStringLiteral("57014"));
        checkUsable();
    }
};

QX_TEST_MAIN(TestLockWait)
#include "tst_lockwait.moc"
