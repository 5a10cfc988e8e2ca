#include "qxtest.h"

#include "platform/pg/pgbatch.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgcopy.h"
#include "platform/pg/pgquery.h"
#include "platform/pg/pgquerygroup.h"
#include "platform/ui/qxbusy.h"
#include "qxrelay.h"
#include "qxresolver.h"

#include "platform/pg/pglibpq.h"   // the layer's own test reads libpq's view of the connection

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <stdexcept>

// The data-access layer against the real test server.
class TestPg : public QObject
{
    Q_OBJECT

    QString m_db;

    std::unique_ptr<pg::Connection> connect(const QString &db = QString(), quint16 port = 0)
    {
        auto c = std::make_unique<pg::Connection>();
        const auto s = qxtest::server();
        c->setParam("Server", s.host);
        c->setParam("Port", port ? QString::number(port) : s.port);
        c->setParam("Database", db.isEmpty() ? m_db : db);
        c->setParam("User_Name", s.user);
        c->setParam("Password", s.password);
        c->setParam("ApplicationName", "tst_pg");
        c->connect();
        return c;
    }

    static QString scalar(pg::Connection *c, const QString &sql)
    {
        pg::Query q(c);
        q.setSQL(sql);
        q.open();
        return q.fields(0).asString();
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        m_db = qxtest::createDatabase("pg");
        qxtest::execOn(m_db, "CREATE TABLE t(id int PRIMARY KEY, name text CONSTRAINT t_name_uq UNIQUE)");
    }

    void connectFailure()
    {
        pg::Connection c;
        c.setParam("Server", qxtest::server().host);
        c.setParam("Port", qxtest::server().port);
        c.setParam("Database", "no_such_database_here");
        c.setParam("User_Name", qxtest::server().user);
        c.setParam("Password", qxtest::server().password);
        try {
            c.connect();
            QFAIL("connected to a missing database");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), QString("08001"));
            QVERIFY(e.message().contains("no_such_database_here"));
        }
        QVERIFY(!c.connected());
    }

    void valuesAndKinds()
    {
        auto c = connect();
        pg::Query q(c.get());
        q.setSQL("SELECT NULL::text AS n, ''::text AS e, 42 AS i, 9000000000::bigint AS b, "
                 "1.5::float8 AS f, 12.50::numeric AS num, true AS ok, "
                 "'2024-02-03 04:05:06.789+00'::timestamptz AS ts, '\\x00ff'::bytea AS bin, "
                 "ARRAY[1,2] AS arr, id FROM (SELECT 1 AS id) s");
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QVERIFY(q.fieldByName("n").isNull());
        QVERIFY(!q.fieldByName("e").isNull());
        QCOMPARE(q.fieldByName("e").asString(), QString(""));
        QCOMPARE(q.fieldByName("i").asInteger(), 42);
        QCOMPARE(q.fieldByName("i").kind(), pg::FieldKind::Integer);
        QCOMPARE(q.fieldByName("b").asLargeInt(), Q_INT64_C(9000000000));
        QCOMPARE(q.fieldByName("b").kind(), pg::FieldKind::LargeInt);
        QCOMPARE(q.fieldByName("f").asFloat(), 1.5);
        QCOMPARE(q.fieldByName("num").asString(), QString("12.50"));
        QCOMPARE(q.fieldByName("num").kind(), pg::FieldKind::Numeric);
        QVERIFY(q.fieldByName("ok").asBoolean());
        QCOMPARE(q.fieldByName("ts").kind(), pg::FieldKind::DateTime);
        QCOMPARE(q.fieldByName("ts").asDateTime().toUTC(),
                 QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6, 789), Qt::UTC));
        QCOMPARE(q.fieldByName("bin").asBytes(), QByteArray("\x00\xff", 2));
        QCOMPARE(q.fieldByName("arr").kind(), pg::FieldKind::Array);
        QVERIFY_THROWS_EXCEPTION(pg::Error, q.fieldByName("missing"));
        // past the last column: an error, never a read beyond the row
        QVERIFY_THROWS_EXCEPTION(pg::Error, q.fields(q.fieldCount()));
        QVERIFY_THROWS_EXCEPTION(pg::Error, q.fields(-1));
        const pg::Field beyond(&q.rows(), 0, q.fieldCount() + 5);
        QVERIFY(!beyond.valid());
        QVERIFY_THROWS_EXCEPTION(pg::Error, beyond.asString());
        QVERIFY_THROWS_EXCEPTION(pg::Error, beyond.isNull());
        QVERIFY_THROWS_EXCEPTION(pg::Error, beyond.fieldName());
        // a name looked up without raising: no field, reads as NULL
        QVERIFY(q.findField("missing").isNull());
        q.close();
        QVERIFY_THROWS_EXCEPTION(pg::Error, q.fields(0));
    }

    void namedParameters()
    {
        auto c = connect();
        pg::Query q(c.get());
        q.setSQL("SELECT :a::text || ':b' || :A::text || $$:c$$ AS r -- :d");
        QCOMPARE(q.paramCount(), 1);
        q.paramByName("a").setAsString("x");
        q.open();
        QCOMPARE(q.fields(0).asString(), QString("x:bx:c"));
        // A NULL value goes out as NULL.
        q.setSQL("SELECT :v::text IS NULL");
        q.paramByName("v").setNull();
        q.open();
        QVERIFY(q.fields(0).asBoolean());
        // Parameter creation off: the text goes out as written, several
        // statements included.
        q.setParamCreation(false);
        q.setSQL("CREATE TEMP TABLE p(a text); INSERT INTO p VALUES (':name'); SELECT a FROM p");
        QCOMPARE(q.paramCount(), 0);
        q.open();
        QCOMPARE(q.fields(0).asString(), QString(":name"));
    }

    void serverErrors()
    {
        auto c = connect();
        pg::Query q(c.get());
        q.setSQL("SELECT 1 FROM nowhere WHERE");
        try {
            q.open();
            QFAIL("no error");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), QString("42601"));
            QVERIFY(e.isSyntaxError() && !e.isUniqueViolation() && !e.isConnectionLost());
            QCOMPARE(e.position(), 28);
        }
        // with parameters the position points into the text as written
        q.setSQL(QString::fromUtf8("SELECT '\xF0\xA0\xAE\xB7', :first_value, :second, nosuch"));
        q.paramByName("first_value").setAsString("a");
        q.paramByName("second").setAsString("b");
        try {
            q.open();
            QFAIL("no error");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), QString("42703"));
            QCOMPARE(e.position(), 37);
        }
        q.setSQL("INSERT INTO t VALUES (1, 'a'), (2, 'a')");
        try {
            q.execSQL();
            QFAIL("no error");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), QString("23505"));
            QVERIFY(e.isUniqueViolation() && !e.isSyntaxError());
            QCOMPARE(e.constraintName(), QString("t_name_uq"));
            QCOMPARE(e.tableName(), QString("t"));
            QVERIFY(!e.detail().isEmpty());
            QVERIFY(QString::fromUtf8(e.what()).contains(e.detail()));
        }
        // The connection takes the next statement.
        QCOMPARE(scalar(c.get(), "SELECT 7"), QString("7"));
        // Notices are collected.
        c->execute("DO $$ BEGIN RAISE NOTICE 'hello %', 1; END $$");
        QVERIFY(c->takeNotices().join('\n').contains("hello 1"));
    }

    void fetchIsIncremental()
    {
        auto c = connect();
        pg::Query q(c.get());
        qint64 firstCall = -1;
        int calls = 0;
        q.onRowsArrived = [&](qint64 n) {
            if (firstCall < 0)
                firstCall = n;
            ++calls;
            // Rows are readable while the fetch goes on.
            QCOMPARE(q.rows().text(0, 0), QString("1"));
        };
        q.setSQL("SELECT g, repeat('x', g % 7) FROM generate_series(1, 200000) g");
        q.open();
        QCOMPARE(firstCall, 1);
        QVERIFY(calls >= 1);
        QCOMPARE(q.recordCount(), 200000);
        q.last();
        QCOMPARE(q.fields(0).asInteger(), 200000);
        QCOMPARE(q.fields(1).asString(), QString(200000 % 7, 'x'));
    }

    // Rows read in batches: every row once, in order, no batch over its
    // size (nor over a few MB of values), the fields known in each batch;
    // the rows are let go after each batch. Inside the user's block a batch
    // that throws stops the statement: the error comes out, the block and
    // its work stay usable.
    void rowsInBatches()
    {
        auto c = connect();
        pg::Query q(c.get());
        q.setSQL("SELECT g, CASE WHEN g > 2400 THEN repeat('y', 100000) ELSE 'v' || g END AS v "
                 "FROM generate_series(1, 2500) g");
        QList<qint64> sizes;
        qint64 next = 1, largest = 0;
        bool inOrder = true;
        q.openInBatches(1000, [&] {
            sizes << q.recordCount();
            qint64 bytes = 0;
            for (q.first(); !q.eof(); q.next()) {
                const QString v = q.fieldByName("v").asString();
                inOrder = inOrder && q.fields(0).asLargeInt() == next && v.startsWith(next > 2400 ? "y" : "v");
                bytes += v.size();
                ++next;
            }
            largest = std::max(largest, bytes);
        });
        QVERIFY(inOrder);
        QCOMPARE(next, 2501);
        // 1000, 1000, then the rest in more than one batch: the last hundred
        // rows hold 10 MB
        QVERIFY2(sizes.size() >= 4 && sizes.at(0) == 1000 && sizes.at(1) == 1000, qPrintable(QString::number(sizes.size())));
        QVERIFY2(largest <= (4 << 20) + 100000, qPrintable(QString::number(largest)));
        QCOMPARE(q.recordCount(), 0);

        c->execute("BEGIN");
        c->execute("CREATE TEMP TABLE b(a int); INSERT INTO b VALUES (1)");
        int batches = 0;
        try {
            q.openInBatches(10, [&] {
                if (++batches == 2)
                    throw std::runtime_error("refused");
            });
            QFAIL("not stopped");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString(e.what()), QString("refused"));
        }
        QCOMPARE(batches, 2);
        QVERIFY(c->inTransaction());
        c->execute("INSERT INTO b VALUES (2)");
        QCOMPARE(scalar(c.get(), "SELECT string_agg(a::text, ',' ORDER BY a) FROM b"), QString("1,2"));
        c->execute("ROLLBACK");
    }

    // Esc (noted by the busy loop) and cancel() stop a running statement with
    // 57014; the session, and an open block with its work, stay usable.
    void cancel_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("cancel()") << false;
    }
    void cancel()
    {
        QFETCH(bool, byEscape);
        auto c = connect();
        c->execute("BEGIN");
        c->execute("CREATE TEMP TABLE k(a int); INSERT INTO k VALUES (1)");
        pg::Query q(c.get());
        q.setSQL("SELECT pg_sleep(30)");
        QTimer::singleShot(300, [&] {
            if (byEscape)
                qxui::noteEscape();
            else
                q.cancel();
        });
        QElapsedTimer t;
        t.start();
        try {
            q.open();
            QFAIL("not cancelled");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), QString("57014"));
            QVERIFY(e.isCancel());
        }
        QVERIFY(t.elapsed() < 20000);
        qxui::clearEscape();
        QCOMPARE(scalar(c.get(), "SELECT count(*) FROM k"), QString("1"));
        c->execute("ROLLBACK");
    }

    // Esc during a statement asks the server to cancel it. When the statement
    // ends normally all the same (the cancel came too late), the Esc still
    // counts for the loop around it (rows made in slices, a script): it is
    // not lost. A statement that was cancelled has used it up, so the loop's
    // own clean-up (a ROLLBACK, say) is not cancelled in turn.
    void escapeOutrunByTheStatementsEnd_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("outrun");
        for (const char *kind : {"query", "batch", "copy out", "copy in"}) {
            QTest::newRow(qPrintable(QString("%1, ended normally").arg(kind))) << QString(kind) << true;
            QTest::newRow(qPrintable(QString("%1, cancelled").arg(kind))) << QString(kind) << false;
        }
    }
    void escapeOutrunByTheStatementsEnd()
    {
        QFETCH(QString, kind);
        QFETCH(bool, outrun);
        qxtest::TcpRelay relay;
        auto c = connect(QString(), relay.port());
        // the statement outruns a cancel request held on its way (within the
        // time the program waits for a cancelled statement's end); one that
        // reaches the server stops a statement that would run for minutes
        c->setCancelGrace(5000);
        const QString sleep = outrun ? "pg_sleep(0.6)" : "pg_sleep(120)";
        if (kind == "copy in")
            c->execute(qxtest::forServer("CREATE TEMP TABLE slow (a int); "
                                         "CREATE FUNCTION pg_temp.wait() RETURNS trigger LANGUAGE plpgsql AS "
                                         "$$ BEGIN PERFORM " + sleep + "; RETURN NEW; END $$; "
                                         "CREATE TRIGGER wait BEFORE INSERT ON slow FOR EACH ROW EXECUTE FUNCTION pg_temp.wait()"));
        if (outrun)
            relay.stallNew();
        bool cancelled = false;
        {
            qxui::BusyScope loop;
            QTimer::singleShot(150, [] { qxui::noteEscape(); });
            try {
                if (kind == "query") {
                    c->execute("SELECT " + sleep);
                } else if (kind == "batch") {
                    pg::runBatch(c.get(), {"SELECT " + sleep}, {pg::BatchItem{}}, [](int, const pg::BatchOutcome &) {});
                } else if (kind == "copy out") {
                    QByteArray out;
                    pg::copyOut(c.get(), "COPY (SELECT " + sleep + ") TO STDOUT",
                                [&out](const char *d, int n) { out.append(d, n); });
                    QCOMPARE(out, QByteArray("\n"));
                } else {
                    // the row is taken at once; the server stores it slowly
                    bool sent = false;
                    QCOMPARE(pg::copyIn(c.get(), "COPY slow FROM STDIN",
                                        [&sent](char *buf, qint64) -> qint64 {
                                            if (sent)
                                                return 0;
                                            sent = true;
                                            buf[0] = '7';
                                            buf[1] = '\n';
                                            return 2;
                                        }),
                             qint64(1));
                }
            } catch (const pg::Error &e) {
                QVERIFY2(e.isCancel(), qPrintable(e.message()));
                cancelled = true;
            }
            QCOMPARE(cancelled, !outrun);
            QCOMPARE(qxui::escapeSeen(), outrun);
        }
        qxui::clearEscape();
        // the session goes on either way (a request still held is dropped
        // with the relay: let through now, it could stop this statement)
        QCOMPARE(scalar(c.get(), "SELECT 1"), QString("1"));
    }

    // A failed statement inside the user's block does not abort the block.
    void statementSavepoint()
    {
        auto c = connect();
        c->execute("BEGIN");
        c->execute("CREATE TEMP TABLE s(a int)");
        c->execute("INSERT INTO s VALUES (1)");
        QVERIFY_THROWS_EXCEPTION(pg::Error, c->execute("INSERT INTO s VALUES ('x')"));
        c->execute("INSERT INTO s VALUES (2)");
        QCOMPARE(scalar(c.get(), "SELECT string_agg(a::text, ',' ORDER BY a) FROM s"), QString("1,2"));
        QVERIFY(c->inTransaction());
        c->execute("COMMIT");
        QVERIFY(!c->inTransaction());
    }

    // startTransaction opens a block when idle and a savepoint inside one;
    // commit and rollback end only what was started. Seen from a second
    // connection.
    void transactions()
    {
        qxtest::execOn(m_db, "CREATE TABLE tx(a int)");
        auto c = connect();
        auto other = connect();
        auto seen = [&] { return scalar(other.get(), "SELECT coalesce(string_agg(a::text, ',' ORDER BY a), '') FROM tx"); };

        // Outside a block.
        c->startTransaction();
        QVERIFY(c->inTransaction());
        c->execute("INSERT INTO tx VALUES (1)");
        QCOMPARE(seen(), QString(""));
        c->commit();
        QVERIFY(!c->inTransaction());
        QCOMPARE(seen(), QString("1"));
        c->startTransaction();
        c->execute("INSERT INTO tx VALUES (2)");
        c->rollback();
        QVERIFY(!c->inTransaction());
        QCOMPARE(seen(), QString("1"));

        // Inside the user's block: a window's commit does not commit the
        // user's pending work, its rollback does not discard it.
        c->execute("BEGIN");
        c->execute("INSERT INTO tx VALUES (3)");
        c->startTransaction();
        c->execute("INSERT INTO tx VALUES (4)");
        c->commit();
        QVERIFY(c->inTransaction());
        QCOMPARE(seen(), QString("1"));
        c->startTransaction();
        c->execute("INSERT INTO tx VALUES (5)");
        c->rollback();
        QVERIFY(c->inTransaction());
        c->execute("COMMIT");
        QCOMPARE(seen(), QString("1,3,4"));
    }

    // The session's own block (auto-commit off): the main window's commit
    // and rollback end the whole block, levels a window began inside it
    // included; a commit of a block the server aborted is a failure.
    void sessionBlock()
    {
        qxtest::execOn(m_db, "CREATE TABLE sb(a int)");
        auto c = connect();
        auto other = connect();
        auto seen = [&] { return scalar(other.get(), "SELECT coalesce(string_agg(a::text, ',' ORDER BY a), '') FROM sb"); };

        c->beginBlock();
        QVERIFY(c->inTransaction());
        c->execute("INSERT INTO sb VALUES (1)");
        QCOMPARE(seen(), QString(""));
        c->commitBlock();
        QVERIFY(!c->inTransaction());
        QCOMPARE(seen(), QString("1"));

        c->beginBlock();
        c->execute("INSERT INTO sb VALUES (2)");
        c->startTransaction();   // a window's level inside the block
        c->execute("INSERT INTO sb VALUES (3)");
        c->rollbackBlock();
        QVERIFY(!c->inTransaction());
        QCOMPARE(seen(), QString("1"));
        // the window's level went with the block: its end touches nothing
        c->execute("INSERT INTO sb VALUES (4)");
        c->commit();
        QCOMPARE(seen(), QString("1,4"));

        c->beginBlock();
        c->execute("INSERT INTO sb VALUES (5)");
        c->setStatementSavepoints(false);
        QVERIFY_THROWS_EXCEPTION(pg::Error, c->execute("SELECT 1/0"));
        try {
            c->commitBlock();
            QFAIL("an aborted block committed");
        } catch (const pg::Error &e) {
            QVERIFY2(!e.isConnectionLost(), qPrintable(e.message()));
        }
        QVERIFY(!c->inTransaction());
        QVERIFY(c->connected());
        QCOMPARE(seen(), QString("1,4"));
    }

    // Statements typed by the user inside their own block: each runs as
    // typed, a failing one leaves the block usable, and the block commits
    // at the end. "!" marks a statement that must fail.
    void statementsInsideTheUserBlock_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("committed");
        QTest::newRow("commit and begin in one text")
            << QStringList{"INSERT INTO ub VALUES (1); COMMIT; BEGIN", "INSERT INTO ub VALUES (2)"} << "1,2";
        QTest::newRow("set transaction first in the block")
            << QStringList{"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE",
                           "DO $$ BEGIN IF current_setting('transaction_isolation') <> 'serializable' "
                           "THEN RAISE 'isolation not set'; END IF; END $$",
                           "INSERT INTO ub VALUES (1)"}
            << "1";
        QTest::newRow("failing prepare")
            << QStringList{"INSERT INTO ub VALUES (1)", "!PREPARE p1 AS SELECT nosuch FROM ub",
                           "INSERT INTO ub VALUES (2)"}
            << "1,2";
        QTest::newRow("prepare and execute")
            << QStringList{"PREPARE p2(int) AS INSERT INTO ub VALUES ($1)", "EXECUTE p2(5)"} << "5";
        QTest::newRow("failing savepoint commands")
            << QStringList{"INSERT INTO ub VALUES (1)", "!SAVEPOINT", "!RELEASE SAVEPOINT nosuch",
                           "!ROLLBACK TO SAVEPOINT nosuch", "INSERT INTO ub VALUES (2)"}
            << "1,2";
        QTest::newRow("the user's savepoints")
            << QStringList{"INSERT INTO ub VALUES (1)", "SAVEPOINT a", "INSERT INTO ub VALUES (2)",
                           "ROLLBACK TO SAVEPOINT a", "INSERT INTO ub VALUES (3)", "RELEASE SAVEPOINT a",
                           "!INSERT INTO ub VALUES ('x')", "INSERT INTO ub VALUES (4)"}
            << "1,3,4";
    }
    void statementsInsideTheUserBlock()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, committed);
        qxtest::execOn(m_db, "DROP TABLE IF EXISTS ub; CREATE TABLE ub(a int)");
        auto c = connect();
        c->execute("BEGIN");
        for (const QString &sql : statements) {
            const bool mustFail = sql.startsWith('!');
            bool failed = false;
            try {
                c->execute(mustFail ? sql.mid(1) : sql);
            } catch (const pg::Error &e) {
                failed = true;
                if (!mustFail)
                    QFAIL(qPrintable(sql + ": " + e.message()));
            }
            QVERIFY2(failed == mustFail, qPrintable(sql));
            QVERIFY2(PQtransactionStatus(pg::detail::HandleAccess::handle(*c)) == PQTRANS_INTRANS, qPrintable("block not healthy after " + sql));
        }
        c->execute("COMMIT");
        auto other = connect();
        QCOMPARE(scalar(other.get(), "SELECT string_agg(a::text, ',' ORDER BY a) FROM ub"), committed);
    }

    // COMMIT of a block the server has already aborted rolls back; that is
    // reported as a failure wherever the COMMIT is sent.
    void commitOfAnAbortedBlock_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("COMMIT") << "COMMIT";
        QTest::newRow("END") << "end";
        QTest::newRow("Connection::commit") << "";
    }
    void commitOfAnAbortedBlock()
    {
        QFETCH(QString, how);
        qxtest::execOn(m_db, "DROP TABLE IF EXISTS ab; CREATE TABLE ab(a int)");
        auto c = connect();
        c->setStatementSavepoints(false);
        if (how.isEmpty())
            c->startTransaction();
        else
            c->execute("BEGIN");
        c->execute("INSERT INTO ab VALUES (1)");
        QVERIFY_THROWS_EXCEPTION(pg::Error, c->execute("INSERT INTO ab VALUES ('x')"));
        try {
            c->execute("SELECT 1");
            QFAIL("a statement ran in an aborted block");
        } catch (const pg::Error &e) {
            QVERIFY(e.isInFailedTransaction() && !e.isConnectionLost());
        }
        try {
            if (how.isEmpty())
                c->commit();
            else
                c->execute(how);
            QFAIL("the rolled-back commit passed for done");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), QString("40000"));
            QVERIFY(e.message().contains("ロールバック"));
        }
        QVERIFY(!c->inTransaction());
        QCOMPARE(scalar(c.get(), "SELECT count(*) FROM ab"), QString("0"));
        // A commit that does commit still passes.
        c->execute("BEGIN");
        c->execute("INSERT INTO ab VALUES (2)");
        c->execute("COMMIT");
        QCOMPARE(scalar(c.get(), "SELECT count(*) FROM ab"), QString("1"));
    }

    // A text that ends the block it was sent in and fails inside the block
    // it began: that block is left usable, as a savepoint at its start
    // would leave it, with its characteristics; what the text committed
    // stays committed, and the work of a block the text did not begin is
    // never thrown away.
    void blockBegunInTheText_data()
    {
        QTest::addColumn<bool>("inBlock");      // the text is sent inside a block
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("isolation");  // of the block afterwards
        QTest::addColumn<QString>("committed");  // seen by another connection at the end
        QTest::newRow("commit, begin, failing")
            << true << "COMMIT; BEGIN; INSERT INTO bt VALUES (2); INSERT INTO bt VALUES ('x')"
            << "read committed" << "1,3";
        QTest::newRow("rollback, start with an isolation level")
            << true << "ROLLBACK; START TRANSACTION ISOLATION LEVEL REPEATABLE READ; INSERT INTO bt VALUES (2); SELECT 1/0"
            << "repeatable read" << "3";
        QTest::newRow("commit and chain") << true << "commit and chain; INSERT INTO bt VALUES (2); SELECT 1/0"
                                          << "read committed" << "1,3";
        QTest::newRow("end, then begin behind a comment")
            << true << "END; /* next */ BEGIN ISOLATION LEVEL SERIALIZABLE; SELECT 1/0" << "serializable" << "1,3";
        QTest::newRow("begun outside any block") << false << "BEGIN; INSERT INTO bt VALUES (2); SELECT 1/0"
                                                 << "read committed" << "1,3";
        QTest::newRow("failing in the block it was sent in")
            << true << "INSERT INTO bt VALUES (2); SELECT 1/0" << "read committed" << "1,3";
    }
    void blockBegunInTheText()
    {
        QFETCH(bool, inBlock);
        QFETCH(QString, text);
        QFETCH(QString, isolation);
        QFETCH(QString, committed);
        if (QTest::currentDataTag() == QLatin1String("commit and chain"))
            QX_SKIP_BEFORE(120000, "COMMIT AND CHAIN");
        qxtest::execOn(m_db, "DROP TABLE IF EXISTS bt; CREATE TABLE bt(a int)");
        auto c = connect();
        if (inBlock)
            c->execute("BEGIN");
        c->execute("INSERT INTO bt VALUES (1)");
        QVERIFY_THROWS_EXCEPTION(pg::Error, c->execute(text));
        QCOMPARE(PQtransactionStatus(pg::detail::HandleAccess::handle(*c)), PQTRANS_INTRANS);
        QCOMPARE(scalar(c.get(), "SHOW transaction_isolation"), isolation);
        c->execute("INSERT INTO bt VALUES (3)");
        c->execute("COMMIT");
        auto other = connect();
        QCOMPARE(scalar(other.get(), "SELECT string_agg(a::text, ',' ORDER BY a) FROM bt"), committed);
    }

    // Host names are looked up beside the window: the log-on goes to the
    // address found while the name stays the host's (certificate and
    // password-file checks use it); a lookup that stalls is ended by Esc,
    // the window painted meanwhile; a name without an address fails.
    void hostNameLookup_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("state");
        QTest::newRow("found") << "found" << "";
        QTest::newRow("stalls, Esc") << "stall" << "57014";
        QTest::newRow("no address") << "none" << "08001";
    }
    void hostNameLookup()
    {
        QFETCH(QString, how);
        QFETCH(QString, state);
        const QString name = "db-host.invalid";
        const QString address = qxtest::server().host;   // the server listens on an address
        qxtest::TestResolver resolver(address, how == "stall", how == "none" ? "no such host" : "");
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            if (how == "stall" && ticks == 10)
                qxui::noteEscape();
        });
        tick.start(20);
        pg::Connection c;
        const auto s = qxtest::server();
        c.setParam("Server", name);
        c.setParam("Port", s.port);
        c.setParam("Database", m_db);
        c.setParam("User_Name", s.user);
        c.setParam("Password", s.password);
        c.setConnectTimeout(600);
        try {
            c.connect();
            QVERIFY2(state.isEmpty(), "connected");
            QCOMPARE(QString::fromUtf8(PQhost(pg::detail::HandleAccess::handle(c))), name);
            QCOMPARE(QString::fromUtf8(PQhostaddr(pg::detail::HandleAccess::handle(c))), address);
            QCOMPARE(scalar(&c, "SELECT host(inet_server_addr())"), address);
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), state);
            if (how == "none")
                QVERIFY2(e.message().contains(name), qPrintable(e.message()));
        }
        QCOMPARE(resolver.asked(), 1);
        if (how == "stall") {
            QVERIFY(ticks >= 10);
            QVERIFY(!c.connected());
        }
        qxui::clearEscape();
    }

    // The session asks the system to notice a dead peer.
    void keepalives()
    {
        auto c = connect();
        QHash<QByteArray, QByteArray> used;
        PQconninfoOption *opts = PQconninfo(pg::detail::HandleAccess::handle(*c));
        for (PQconninfoOption *o = opts; o && o->keyword; ++o)
            if (o->val)
                used.insert(o->keyword, o->val);
        PQconninfoFree(opts);
        QCOMPARE(used.value("keepalives"), QByteArray("1"));
        QVERIFY(used.value("keepalives_idle").toInt() > 0);
        QVERIFY(used.value("keepalives_interval").toInt() > 0);
        QVERIFY(used.value("keepalives_count").toInt() > 0);
        QVERIFY(used.value("tcp_user_timeout").toInt() > 0);
    }

    // A server that takes the TCP connection but never answers the log-on:
    // Esc abandons the attempt, and without Esc the connect timeout does.
    void stalledLogOn_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("timeout") << false;
    }
    void stalledLogOn()
    {
        QFETCH(bool, byEscape);
        qxtest::TcpRelay relay;
        relay.stall();
        pg::Connection c;
        const auto s = qxtest::server();
        c.setParam("Server", s.host);
        c.setParam("Port", QString::number(relay.port()));
        c.setParam("Database", m_db);
        c.setParam("User_Name", s.user);
        c.setParam("Password", s.password);
        c.setConnectTimeout(byEscape ? 600 : 1);
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        if (byEscape)
            QTimer::singleShot(300, [] { qxui::noteEscape(); });
        try {
            c.connect();
            QFAIL("connected through a stalled relay");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), QString(byEscape ? "57014" : "08001"));
            if (!byEscape)
                QVERIFY2(e.message().contains(QString::number(relay.port())), qPrintable(e.message()));
        }
        QCOMPARE(relay.accepted(), 1);
        QVERIFY(!c.connected());
        // The window's timers kept running while the log-on waited.
        QVERIFY(ticks > 3);
        qxui::clearEscape();
    }

    // A stop asked by a window while a statement or a COPY waits (the
    // script-run window closed by the user) cancels it on the server as a
    // first Esc does: the statement fails as cancelled and the connection
    // goes on. Asked after an Esc, while the cancel's end is still on its
    // way, it changes nothing: unlike a second Esc it never gives the
    // connection up.
    void stopAskedByAWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("afterEscape");
        QTest::newRow("statement") << "statement" << false;
        QTest::newRow("copy out") << "copy out" << false;
        QTest::newRow("statement, after an Esc") << "statement" << true;
    }
    void stopAskedByAWindow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, afterEscape);
        qxtest::TcpRelay relay;
        auto c = connect(QString(), relay.port());
        c->setCancelGrace(10000);
        const int pid = c->backendPid();
        if (afterEscape) {
            // the session's path stalls once the statement is there, the
            // Esc's cancel gets through, its end waits on the stalled path
            QTimer::singleShot(150, [&relay] { relay.stallOpen(); });
            QTimer::singleShot(300, [] { qxui::noteEscape(); });
            QTimer::singleShot(600, [] { qxui::askStop(); });
            QTimer::singleShot(900, [&relay] { relay.resume(); });
        } else {
            QTimer::singleShot(300, [] { qxui::askStop(); });
        }
        try {
            if (kind == QLatin1String("statement"))
                c->execute("SELECT pg_sleep(20)");
            else
                pg::copyOut(c.get(), "COPY (SELECT pg_sleep(20)) TO STDOUT", [](const char *, int) {});
            QFAIL("the statement ran to its end");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), QString("57014"));
        }
        QVERIFY(!c->lost());
        QCOMPARE(c->backendPid(), pid);
        QCOMPARE(scalar(c.get(), "SELECT 1"), QString("1"));
        // a stop asked with no wait running is nothing
        qxui::askStop();
        QVERIFY(!qxui::takeStop());
        qxui::clearEscape();
    }

    // A connection that stops answering in the middle of a statement, or
    // whose backend is ended: the statement fails, the connection is marked
    // lost and its handler told once; a later use fails at once; connecting
    // again brings it back.
    void lostConnection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("state");
        QTest::newRow("cancel not answered") << "grace" << "08006";
        QTest::newRow("second Esc") << "escape" << "08006";
        QTest::newRow("cancel answered, its end stalled") << "answered" << "08006";
        QTest::newRow("backend terminated") << "terminate" << "57P01";
    }
    void lostConnection()
    {
        QFETCH(QString, how);
        QFETCH(QString, state);
        qxtest::TcpRelay relay;
        auto c = connect(QString(), relay.port());
        c->setCancelGrace(how == "grace" || how == "answered" ? 300 : 600000);
        QList<bool> told;
        c->setLostHandler([&](bool first) {
            told << first;
            return false;
        });
        c->execute("BEGIN");
        c->execute("CREATE TEMP TABLE lc(a int)");
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        const int pid = c->backendPid();
        QString sql = "INSERT INTO lc VALUES (1)";
        if (how == "terminate") {
            qxtest::execOn(m_db, QString("SELECT pg_terminate_backend(%1)").arg(c->backendPid()));
        } else if (how == "answered") {
            // The statement reaches the server, then the session's path
            // stalls; the cancel request still gets through and is answered.
            sql = "SELECT pg_sleep(60)";
            QTimer::singleShot(150, [&relay] { relay.stallOpen(); });
            QTimer::singleShot(400, [] { qxui::noteEscape(); });
        } else {
            relay.stall();
            QTimer::singleShot(200, [] { qxui::noteEscape(); });
            if (how == "escape")
                QTimer::singleShot(700, [] { qxui::noteEscape(); });
        }
        try {
            c->execute(sql);
            QFAIL("the statement passed on a dead connection");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), state);
        }
        if (how != "terminate")
            QVERIFY(ticks > 3);
        if (how == "answered") {
            // The server did cancel: the backend no longer runs the statement.
            auto other = connect();
            QTRY_VERIFY_WITH_TIMEOUT(
                scalar(other.get(), QString("SELECT coalesce(max(state), 'gone') FROM pg_stat_activity WHERE pid = %1")
                                        .arg(pid))
                    != "active",
                30000);
        }
        QVERIFY(c->lost());
        QVERIFY(!c->connected());
        QVERIFY(!c->inTransaction());
        QCOMPARE(told, QList<bool>{true});
        // Later uses fail at once (no wait on the dead peer) and tell the handler again.
        try {
            c->execute("SELECT 1");
            QFAIL("a lost connection ran a statement");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), QString("08003"));
            QVERIFY(e.isConnectionLost() && !e.isCancel());
        }
        QVERIFY_THROWS_EXCEPTION(pg::Error, c->commit());
        QCOMPARE(told, (QList<bool>{true, false, false}));
        relay.resume();
        qxui::clearEscape();
        c->connect();
        QVERIFY(!c->lost());
        QCOMPARE(scalar(c.get(), "SELECT 1"), QString("1"));
    }

    // A COPY whose link breaks while the data flows ends as a reset SELECT
    // does: within a bound, with the connection-lost error, the connection
    // marked lost and the handler told once. A reset link ends it at once;
    // a link gone quiet ends with Esc and the cancel's grace time. Nothing
    // piles up meanwhile: the rows handed on are counted, not kept.
    void copyOnABrokenLink_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        for (const char *kind : {"copy out", "copy in"})
            for (const char *fault : {"reset", "stall"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(kind, fault))) << QString(kind) << QString(fault);
    }
    void copyOnABrokenLink()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        qxtest::TcpRelay relay;
        auto c = connect(QString(), relay.port());
        c->setCancelGrace(300);
        QList<bool> told;
        c->setLostHandler([&](bool first) {
            told << first;
            return false;
        });
        if (kind == "copy in")
            c->execute("CREATE TEMP TABLE taken (a int, b text)");
        const auto residentBytes = [] {
            QFile f("/proc/self/statm");
            if (!f.open(QIODevice::ReadOnly))
                return qint64(0);
            return f.readAll().split(' ').value(1).toLongLong() * 4096;
        };
        const qint64 before = residentBytes();
        constexpr qint64 kBreakAt = 4 * 1024 * 1024;
        qint64 moved = 0;
        bool broken = false;
        // Breaks the link once the data flows; a quiet link waits for Esc.
        const auto breakLink = [&] {
            if (broken || moved < kBreakAt)
                return;
            broken = true;
            if (fault == "reset") {
                relay.reset();
            } else {
                relay.stall();
                QTimer::singleShot(200, [] { qxui::noteEscape(); });
            }
        };
        QElapsedTimer t;
        t.start();
        try {
            qxui::BusyScope loop;
            if (kind == "copy out") {
                pg::copyOut(c.get(),
                            "COPY (SELECT g, repeat('x', 200) FROM generate_series(1, 100000000) g) TO STDOUT",
                            [&](const char *, int n) {
                                moved += n;
                                breakLink();
                            });
            } else {
                const QByteArray line = "1\t" + QByteArray(200, 'x') + "\n";
                pg::copyIn(c.get(), "COPY taken FROM STDIN", [&](char *buf, qint64 size) -> qint64 {
                    breakLink();
                    qint64 n = 0;
                    while (n + line.size() <= size) {
                        memcpy(buf + n, line.constData(), size_t(line.size()));
                        n += line.size();
                    }
                    moved += n;
                    return n;
                });
            }
            QFAIL("the COPY ended normally on a broken link");
        } catch (const pg::Error &e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.sqlState() + ": " + e.message()));
            QVERIFY2(e.message().size() < 1000, qPrintable(e.message().left(1000)));
        }
        qxui::clearEscape();
        QVERIFY(broken);
        // a bound, not a speed: a loaded machine under the sanitizers takes tens of
        // seconds to stream the rows before the reset; the fault looped for ever
        QVERIFY2(t.elapsed() < 90000, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(residentBytes() - before < 200 * 1024 * 1024,
                 qPrintable(QString("%1 bytes more").arg(residentBytes() - before)));
        QVERIFY(c->lost());
        QVERIFY(!c->connected());
        QCOMPARE(told, QList<bool>{true});
        relay.resume();
    }

    // Queries opened together: each gets its own rows (NULL apart from the
    // empty text); the group goes out as one exchange, so the statements
    // share one transaction start. A failure in the middle (at run time, at
    // parse time, or Esc) names the failed query, leaves every query
    // closed, and leaves the connection usable; inside the user's block the
    // block and the work in it stay as they were.
    void queriesOpenedTogether_data()
    {
        QTest::addColumn<QString>("middle");
        QTest::addColumn<bool>("inBlock");
        QTest::addColumn<QString>("state");   // empty: no failure
        QTest::addColumn<int>("position");    // of the error in the middle query as written
        for (const bool inBlock : {false, true}) {
            const QString where = inBlock ? " inside the user's block" : " auto-commit";
            QTest::newRow(qPrintable("all pass" + where)) << "SELECT :NUMBER::text AS n, '' AS e, NULL::text AS z" << inBlock << "" << 0;
            QTest::newRow(qPrintable("run-time failure" + where)) << "SELECT 1 / (:NUMBER - 2)" << inBlock << "22012" << 0;
            QTest::newRow(qPrintable("parse failure" + where)) << "SELECT :NUMBER, nosuch FROM t" << inBlock << "42703" << 17;
            QTest::newRow(qPrintable("Esc" + where)) << "SELECT pg_sleep(:NUMBER * 15)" << inBlock << "57014" << 0;
        }
    }
    void queriesOpenedTogether()
    {
        QFETCH(QString, middle);
        QFETCH(bool, inBlock);
        QFETCH(QString, state);
        QFETCH(int, position);
        qxtest::execOn(m_db, "DROP TABLE IF EXISTS og; CREATE TABLE og(a int)");
        auto c = connect();
        if (inBlock) {
            c->execute("BEGIN");
            c->execute("INSERT INTO og VALUES (1)");
        }
        pg::GroupQuery first("SELECT now()::text, generate_series(1, :COUNT)");
        first.paramByName("COUNT").setAsInteger(3);
        pg::GroupQuery mid(middle);
        mid.paramByName("NUMBER").setAsInteger(2);
        pg::GroupQuery last("SELECT now()::text, :NAME::text");
        last.paramByName("NAME").setAsString("名前");
        if (state == "57014")
            QTimer::singleShot(300, [] { qxui::noteEscape(); });
        int failed = -2;
        try {
            pg::openTogether(c.get(), {&first, &mid, &last}, &failed);
            QVERIFY2(state.isEmpty(), "the failure was not reported");
        } catch (const pg::Error &e) {
            QCOMPARE(e.sqlState(), state);
            QCOMPARE(e.position(), position);
        }
        qxui::clearEscape();
        if (state.isEmpty()) {
            QCOMPARE(failed, -1);
            QCOMPARE(first.recordCount(), 3);
            QStringList series;
            for (first.first(); !first.eof(); first.next())
                series << first.fields(1).asString();
            QCOMPARE(series, QStringList({"1", "2", "3"}));
            QCOMPARE(mid.fields(0).asString(), QString("2"));
            QVERIFY(!mid.fields(1).isNull());
            QVERIFY(mid.fields(2).isNull());
            QCOMPARE(mid.fieldByName("e").asString(), QString());
            QCOMPARE(last.fields(1).asString(), QString("名前"));
            first.first();
            QCOMPARE(last.fields(0).asString(), first.fields(0).asString());
        } else {
            QCOMPARE(failed, 1);
            for (pg::GroupQuery *q : {&first, &mid, &last}) {
                QVERIFY(!q->active());
                QVERIFY(q->eof());
            }
        }
        QCOMPARE(scalar(c.get(), "SELECT 7"), QString("7"));
        if (inBlock) {
            QVERIFY(PQtransactionStatus(pg::detail::HandleAccess::handle(*c)) == PQTRANS_INTRANS);
            c->execute("INSERT INTO og VALUES (2)");
            c->execute("COMMIT");
            auto other = connect();
            QCOMPARE(scalar(other.get(), "SELECT string_agg(a::text, ',' ORDER BY a) FROM og"), QString("1,2"));
        }
        QVERIFY(!c->inTransaction());
    }

    void wrappedTextIsOneStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("inBlock");   // sent inside the user's open block
        QTest::newRow("EXPLAIN of two statements") << "EXPLAIN select 1; insert into once values (5)" << true << false;
        QTest::newRow("EXPLAIN of two statements, in a block")
            << "EXPLAIN select 1; insert into once values (5)" << true << true;
        QTest::newRow("count around a text that closes its parenthesis")
            << "SELECT count(*) FROM (select 1) x; insert into once values (5); select (1) AS t" << true << false;
        QTest::newRow("one statement with its semicolon") << "EXPLAIN insert into once values (5);" << false << false;
        QTest::newRow("semicolons in a literal, a name and a comment")
            << "EXPLAIN select ';' AS a /* ; */, \"b;\" FROM (select 1 AS \"b;\") s" << false << true;
        QTest::newRow("a parameter") << "EXPLAIN select * from once where i = :v" << false << false;
    }
    // A statement the program writes around a text goes out as one
    // statement: a text of several is refused before anything is sent, so
    // none of it runs; one statement runs as usual.
    void wrappedTextIsOneStatement()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QFETCH(bool, inBlock);
        qxtest::execOn(m_db, "CREATE TABLE IF NOT EXISTS once (i int); CREATE TABLE IF NOT EXISTS once_hits (n int);"
                             "CREATE OR REPLACE FUNCTION once_hit() RETURNS trigger LANGUAGE plpgsql AS "
                             "$$BEGIN INSERT INTO once_hits VALUES (1); RETURN NULL; END$$;"
                             "DROP TRIGGER IF EXISTS once_hits ON once;"
                             "CREATE TRIGGER once_hits AFTER INSERT ON once FOR EACH STATEMENT "
                             "EXECUTE FUNCTION once_hit(); TRUNCATE once, once_hits");
        auto c = connect();
        if (inBlock)
            c->startTransaction();
        pg::Query q(c.get());
        q.setSingleStatement(true);
        q.setSQL(text);
        if (q.paramCount() > 0)
            q.paramByName("v").setAsInteger(1);
        bool severalRefused = false;
        try {
            q.open();
        } catch (const pg::Error &e) {
            QVERIFY2(e.isSeveralStatements(), qPrintable(e.message()));
            severalRefused = true;
        }
        QCOMPARE(severalRefused, refused);
        if (!refused)
            QVERIFY(q.recordCount() > 0);   // the plan's lines
        // The session goes on as before: the user's block open and usable.
        QCOMPARE(c->inTransaction(), inBlock);
        QCOMPARE(scalar(c.get(), "SELECT 7"), QString("7"));
        if (inBlock)
            c->rollback();
        auto other = connect();
        QCOMPARE(scalar(other.get(), "SELECT count(*) FROM once"), QString("0"));
        QCOMPARE(scalar(other.get(), "SELECT count(*) FROM once_hits"), QString("0"));
    }

    void emptyCommand()
    {
        auto c = connect();
        pg::Query q(c.get());
        q.setSQL("  ");
        try {
            q.open();
            QFAIL("an empty statement was sent");
        } catch (const pg::Error &e) {
            QVERIFY(e.isSyntaxError());
            QCOMPARE(e.message(), pg::Error::emptyStatement().message());
        }
    }
};

QX_TEST_MAIN(TestPg)
#include "tst_pg.moc"
