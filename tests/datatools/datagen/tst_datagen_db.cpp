#include "../datatoolstest.h"

#include "datatools/datagen/datagen.h"
#include "datatools/datagen/datagen_catalog.h"
#include "datatools/datagen/datagen_run.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"

#include <QSet>

// The generator against the real server: what it reads of the catalog,
// link tables, and the run's batches, failures and stops, each checked with
// a second connection.
class TestDataGenDb : public QObject
{
    Q_OBJECT

    QString db;
    pg::Connection conn;

    // A value read by a second connection.
    QString other(const QString &sql) { return dttest::value(db, sql); }
    QString mine(const QString &sql)
    {
        pg::Query q(&conn);
        q.setSQL(sql);
        q.open();
        return q.eof() ? QString() : q.fields(0).asString();
    }
    static TRowValues row(std::initializer_list<const char *> v)
    {
        TRowValues r;
        for (const char *s : v)
            r << (s ? TParamValue(QByteArray(s)) : TParamValue());
        return r;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("datagen"));
        const qxtest::ServerParams p = qxtest::server();
        conn.setParam(QStringLiteral("Server"), p.host);
        conn.setParam(QStringLiteral("Port"), p.port);
        conn.setParam(QStringLiteral("Database"), db);
        conn.setParam(QStringLiteral("User_Name"), p.user);
        conn.setParam(QStringLiteral("Password"), p.password);
        conn.connect();
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA s;"
            "CREATE TABLE s.parent (pid int PRIMARY KEY, label text);"
            "CREATE TABLE s.child (gone int, id int GENERATED ALWAYS AS IDENTITY, pid int NOT NULL "
            " REFERENCES s.parent, code varchar(8) UNIQUE, amount numeric(7,2) DEFAULT 1.5, "
            " twice numeric%1, made timestamp, PRIMARY KEY (id));"
            "ALTER TABLE s.child DROP COLUMN gone;"
            "CREATE TABLE s.pair (a int, b int, PRIMARY KEY (a, b));"
            "CREATE TABLE s.two (x int, y int, FOREIGN KEY (x, y) REFERENCES s.pair);"
            "CREATE TABLE s.target (n int PRIMARY KEY CHECK (n <> 5), t text);"
            "CREATE TABLE s.link (v text);"
            "INSERT INTO s.link VALUES ('a'), ('b'), ('c');"
            "CREATE TABLE s.empty (v text);"
            "CREATE TABLE s.gen (n int PRIMARY KEY, t text CHECK (t <> 'bad'));")
                               // a generated column is new in PostgreSQL 12: a plain one before
                               .arg(qxtest::since(120000, QStringLiteral(" GENERATED ALWAYS AS (amount * 2) STORED"))));
    }
    void cleanupTestCase()
    {
        conn.disconnect();
        qxsubFinalize();
    }

    // Columns and keys on a current server: dropped columns skipped,
    // defaults read, identity and generated columns left to the server, the
    // parent of a single-column foreign key found; a two-column key gives no
    // parent.
    void catalog()
    {
        const TDataGenTable t = LoadDataGenTable(&conn, QStringLiteral("s"), QStringLiteral("child"));
        QStringList names, types, defaults;
        QList<bool> server;
        for (const TColParams &c : t.Columns) {
            names << c.ColumnName;
            types << QStringLiteral("%1/%2/%3").arg(c.DataType).arg(c.Length).arg(c.Scale);
            defaults << c.Default;
            server << c.ServerValue;
        }
        QCOMPARE(names, (QStringList{"id", "pid", "code", "amount", "twice", "made"}));
        QCOMPARE(types, (QStringList{"integer/0/0", "integer/0/0", "character varying/8/0", "numeric/7/2",
                                     "numeric/0/0", "timestamp without time zone/0/0"}));
        QCOMPARE(defaults, (QStringList{"", "", "", "1.5", "", ""}));
        QCOMPARE(server, (QList<bool>{true, false, false, false, qxtest::serverVersion() >= 120000, false}));
        QCOMPARE(t.Keys.Primary, QStringList{"id"});
        QCOMPARE(t.Keys.Unique, QStringList{"code"});
        QCOMPARE(t.Keys.Foreign1, QStringList{"pid"});
        QCOMPARE(t.Keys.Foreign2, QStringList{"pid"});
        QCOMPARE(t.ParentSchema, QStringLiteral("s"));
        QCOMPARE(t.ParentTable, QStringLiteral("parent"));

        const TDataGenTable two = LoadDataGenTable(&conn, QStringLiteral("s"), QStringLiteral("two"));
        QVERIFY(two.Keys.Foreign1.isEmpty());
        QVERIFY(two.ParentTable.isEmpty());
        QCOMPARE(LoadDataGenTable(&conn, QStringLiteral("s"), QStringLiteral("pair")).Keys.Primary,
                 (QStringList{"a", "b"}));
        QCOMPARE(LoadColumnNames(&conn, QStringLiteral("s"), QStringLiteral("child")),
                 (QStringList{"id", "pid", "code", "amount", "twice", "made"}));
    }

    // Link tables: the first row reads the first link row; an empty table
    // gives NULL; every value comes from the table.
    void linkTables()
    {
        TColParamsList cols(2);
        cols[0].ColumnName = QStringLiteral("x");
        cols[0].DataType = QStringLiteral("text");
        cols[0].SetType = stLink;
        cols[0].LinkOwner = QStringLiteral("s");
        cols[0].LinkTable = QStringLiteral("link");
        cols[0].LinkColumn = QStringLiteral("v");
        cols[1] = cols[0];
        cols[1].LinkTable = QStringLiteral("empty");
        TDataGenSources src(&conn);
        src.OpenLinkQueries(cols);
        TDataGenRandom rnd(3);
        TDataGenContext ctx;
        QStringList first;
        for (int i = 0; i < 60; ++i) {
            const TRowValues v = SetRowValues(cols, i, ctx, rnd, &src);
            QCOMPARE(v.size(), 2);
            QVERIFY(v[0].has_value());
            first << QString::fromUtf8(*v[0]);
            QVERIFY(!v[1].has_value());
        }
        QCOMPARE(first.first(), QStringLiteral("a"));
        QCOMPARE(QSet<QString>(first.begin(), first.end()), (QSet<QString>{"a", "b", "c"}));
    }

    // Batches: with 50 rows per batch, stopping after 75 rows keeps the 50
    // of the first batch and rolls back the rest; a run to the end logs
    // every batch.
    void commitCadence()
    {
        qxtest::execOn(db, QStringLiteral("TRUNCATE s.target"));
        QStringList log;
        TDataGenRunHooks hooks;
        hooks.Log = [&](const QString &l) { log << l; };
        {
            TDataGenRun run(&conn, 50, hooks);
            run.Prepare(QStringLiteral("INSERT INTO s.target(n, t) VALUES ($1, $2)"),
                        QStringLiteral("COPY s.target(n, t) FROM STDIN"));
            for (int n = 100; n < 175; ++n)
                QVERIFY(run.Row(row({QByteArray::number(n).constData(), "x"})));
            QCOMPARE(other(QStringLiteral("SELECT count(*) FROM s.target")), QStringLiteral("50"));
            run.Abort();
            QCOMPARE(run.Count(), 50);
        }
        QCOMPARE(other(QStringLiteral("SELECT count(*) FROM s.target")), QStringLiteral("50"));
        QCOMPARE(log, QStringList{"50 件のデータを確定"});
        QVERIFY(!conn.inTransaction());

        log.clear();
        qxtest::execOn(db, QStringLiteral("TRUNCATE s.target"));
        {
            TDataGenRun run(&conn, 50, hooks);
            run.Prepare(QStringLiteral("INSERT INTO s.target(n, t) VALUES ($1, $2)"),
                        QStringLiteral("COPY s.target(n, t) FROM STDIN"));
            for (int n = 100; n < 220; ++n)
                QVERIFY(run.Row(row({QByteArray::number(n).constData(), nullptr})));
            run.Finish();
        }
        QCOMPARE(log, (QStringList{"50 件のデータを確定", "100 件のデータを確定", "120 件のデータを確定"}));
        QCOMPARE(other(QStringLiteral("SELECT count(*) || '/' || count(t) FROM s.target")), QStringLiteral("120/0"));

        // 0: one batch, written once at the end
        log.clear();
        qxtest::execOn(db, QStringLiteral("TRUNCATE s.target"));
        {
            TDataGenRun run(&conn, 0, hooks);
            run.Prepare(QStringLiteral("INSERT INTO s.target(n) VALUES ($1)"));
            for (int n = 100; n < 160; ++n)
                QVERIFY(run.Row(row({QByteArray::number(n).constData()})));
            QCOMPARE(other(QStringLiteral("SELECT count(*) FROM s.target")), QStringLiteral("0"));
            run.Finish();
        }
        QCOMPARE(log, QStringList{"60 件のデータを確定"});
        QCOMPARE(other(QStringLiteral("SELECT count(*) FROM s.target")), QStringLiteral("60"));
    }

    // COPY's text form: tabs, line ends, backslashes, an empty text and
    // NULL arrive as they were made.
    void copyValues()
    {
        qxtest::execOn(db, QStringLiteral("TRUNCATE s.target"));
        TDataGenRunHooks hooks;
        {
            TDataGenRun run(&conn, 0, hooks);
            run.Prepare(QStringLiteral("INSERT INTO s.target(n, t) VALUES ($1, $2)"),
                        QStringLiteral("COPY s.target(n, t) FROM STDIN"));
            QVERIFY(run.Row(row({"1", "a\tb\nc\r\\N\\"})));
            QVERIFY(run.Row(row({"2", ""})));
            QVERIFY(run.Row(row({"3", nullptr})));
            QVERIFY(run.Row(row({"4", "日本語 \\."})));
            run.Finish();
            QCOMPARE(run.Count(), 4);
        }
        QCOMPARE(other(QStringLiteral("SELECT string_agg(n || '=' || coalesce(encode(convert_to(t, 'UTF8'), 'escape'), '<null>'), '|' ORDER BY n) FROM s.target")),
                 QStringLiteral("1=a\tb\nc\r\\\\N\\\\|2=|3=<null>|4=\\346\\227\\245\\346\\234\\254\\350\\252\\236 \\\\."));
    }

    // A failing row in the middle of a batch, outside and inside the user's
    // block: the good rows of the batch stay, the failed one is logged with
    // its values, the counts hold what is in the table, and the user's own
    // block and work are untouched.
    void failingRow_data()
    {
        QTest::addColumn<bool>("userBlock");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("every");
        QTest::addColumn<bool>("copy");
        for (const bool copy : {false, true}) {
            const char *how = copy ? "COPY, " : "statements, ";
            QTest::addRow("%sauto-commit, go on", how) << false << true << 3 << copy;
            QTest::addRow("%sauto-commit, stop", how) << false << false << 3 << copy;
            QTest::addRow("%suser's block, go on", how) << true << true << 3 << copy;
            QTest::addRow("%suser's block, stop", how) << true << false << 3 << copy;
            QTest::addRow("%sone batch, go on", how) << false << true << 0 << copy;
            QTest::addRow("%sone batch in the user's block, stop", how) << true << false << 0 << copy;
        }
    }
    void failingRow()
    {
        QFETCH(bool, userBlock);
        QFETCH(bool, goOn);
        QFETCH(int, every);
        QFETCH(bool, copy);
        qxtest::execOn(db, QStringLiteral("TRUNCATE s.target"));
        if (userBlock) {
            conn.execute(QStringLiteral("BEGIN"));
            conn.execute(QStringLiteral("INSERT INTO s.target VALUES (1000, 'mine')"));
        }
        QStringList log;
        QStringList asked;
        TDataGenRunHooks hooks;
        hooks.Log = [&](const QString &l) { log << l; };
        hooks.AskContinue = [&](const QString &m) {
            asked << m;
            return goOn;
        };
        qint64 count = 0, failed = 0;
        {
            TDataGenRun run(&conn, every, hooks);
            QCOMPARE(run.InUserBlock(), userBlock);
            run.Prepare(QStringLiteral("INSERT INTO s.target(n, t) VALUES ($1, $2)"),
                        copy ? QStringLiteral("COPY s.target(n, t) FROM STDIN") : QString());
            bool going = true;
            for (int n = 1; n <= 8 && going; ++n)   // 5 breaks the CHECK
                going = run.Row(row({QByteArray::number(n).constData(), n == 5 ? "bad" : nullptr}));
            run.Finish();   // a stop keeps the rows counted so far
            count = run.Count();
            failed = run.Failed();
        }
        QCOMPARE(asked.size(), 1);
        QCOMPARE(failed, 1);
        QCOMPARE(count, goOn ? 7 : 4);
        const int at = int(log.indexOf(QStringLiteral("値: (5, bad)")));
        QVERIFY2(at > 0, qPrintable(log.join(QLatin1Char('|'))));
        QVERIFY2(log.at(at - 1).contains(QStringLiteral("target_n_check")) || log.join(QString()).contains(QStringLiteral("target_n_check")),
                 qPrintable(log.join(QLatin1Char('|'))));
        const QString rows = goOn ? QStringLiteral("1,2,3,4,6,7,8") : QStringLiteral("1,2,3,4");
        if (userBlock) {
            // nothing is committed: the rows and the user's own are the user's
            QVERIFY(conn.inTransaction());
            QCOMPARE(mine(QStringLiteral("SELECT string_agg(n::text, ',' ORDER BY n) FROM s.target")),
                     rows + QStringLiteral(",1000"));
            QCOMPARE(other(QStringLiteral("SELECT count(*) FROM s.target")), QStringLiteral("0"));
            QVERIFY(!log.join(QLatin1Char('|')).contains(QStringLiteral(" 件のデータを確定")));
            conn.execute(QStringLiteral("COMMIT"));
            QCOMPARE(other(QStringLiteral("SELECT string_agg(n::text, ',' ORDER BY n) FROM s.target")),
                     rows + QStringLiteral(",1000"));
        } else {
            QVERIFY(!conn.inTransaction());
            QCOMPARE(other(QStringLiteral("SELECT string_agg(n::text, ',' ORDER BY n) FROM s.target")), rows);
        }
    }

    // Commit points: a commit whenever the count of rows written reaches a
    // multiple of the setting, looked at after every row, failed ones too;
    // a failed row that leaves the count on a multiple logs the line again.
    // The same on every path the rows go by. Each logged line is checked
    // against what a second connection sees committed at that moment.
    void commitPoints_data()
    {
        QTest::addColumn<int>("path");   // 0 statements, 1 COPY row by row, 2 COPY text in one piece
        QTest::addColumn<int>("every");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<QStringList>("events");   // commits and (!) failed rows, in order
        struct Case {
            const char *name;
            int every, rows;
            QList<int> failing;
            QStringList events;
        };
        const Case cases[] = {
            {"8 rows, the 5th fails", 3, 8, {5}, {"3", "!5", "6", "7"}},
            {"7 rows, the 4th fails on a multiple", 3, 7, {4}, {"3", "!4", "3", "6"}},
            {"the first row fails", 3, 7, {1}, {"!1", "3", "6"}},
            {"the 3rd row fails", 3, 8, {3}, {"!3", "3", "6", "7"}},
            {"the 6th row fails", 3, 8, {6}, {"3", "!6", "6", "7"}},
            {"two fail on a multiple", 3, 8, {4, 5}, {"3", "!4", "3", "!5", "3", "6"}},
            {"one batch", 0, 8, {5}, {"!5", "7"}},
            {"25000 rows, the 15000th fails", 10000, 25000, {15000}, {"10000", "!15000", "20000", "24999"}},
        };
        const char *paths[] = {"statements", "COPY row by row", "COPY text"};
        for (int path = 0; path < 3; ++path)
            for (const Case &c : cases)
                QTest::addRow("%s: %s", paths[path], c.name) << path << c.every << c.rows << c.failing << c.events;
    }
    void commitPoints()
    {
        QFETCH(int, path);
        QFETCH(int, every);
        QFETCH(int, rows);
        QFETCH(QList<int>, failing);
        QFETCH(QStringList, events);
        qxtest::execOn(db, QStringLiteral("TRUNCATE s.gen"));
        QStringList seen;
        TDataGenRunHooks hooks;
        hooks.Log = [&](const QString &l) {
            const QString done = QStringLiteral(" 件のデータを確定");
            if (l.endsWith(done)) {
                const QString n = l.left(l.size() - done.size());
                const QString committed = other(QStringLiteral("SELECT count(*) FROM s.gen"));
                seen << (committed == n ? n : n + QStringLiteral(" (committed: ") + committed + QLatin1Char(')'));
            } else if (l.startsWith(QStringLiteral("値: ("))) {
                seen << QLatin1Char('!') + l.mid(4).section(QLatin1Char(','), 0, 0);
            }
        };
        hooks.AskContinue = [](const QString &) { return true; };
        qint64 count = 0;
        {
            TDataGenRun run(&conn, every, hooks);
            run.Prepare(QStringLiteral("INSERT INTO s.gen(n, t) VALUES ($1, $2)"),
                        path == 0 ? QString() : QStringLiteral("COPY s.gen(n, t) FROM STDIN"));
            QByteArray lines;
            for (int n = 1; n <= rows; ++n) {
                const QByteArray t = failing.contains(n) ? QByteArray("bad") : QByteArray("ok");
                if (path == 2)
                    lines += QByteArray::number(n) + '\t' + t + '\n';
                else
                    QVERIFY(run.Row({TParamValue(QByteArray::number(n)), TParamValue(t)}));
            }
            if (path == 2)
                QVERIFY(run.CopyRows(lines, rows));
            run.Finish();
            count = run.Count();
        }
        QCOMPARE(seen, events);
        QCOMPARE(count, qint64(rows - failing.size()));
        QVERIFY(!conn.inTransaction());
        QCOMPARE(other(QStringLiteral("SELECT count(*) || '/' || count(DISTINCT n) || '/' || min(n) || '/' || max(n) || '/' "
                                      "|| count(*) FILTER (WHERE t <> 'ok') FROM s.gen")),
                 QStringLiteral("%1/%1/%2/%3/0")
                     .arg(rows - failing.size())
                     .arg(failing.contains(1) ? 2 : 1)
                     .arg(failing.contains(rows) ? rows - 1 : rows));
        QStringList failed;
        for (int n : failing)
            failed << QString::number(n);
        QCOMPARE(other(QStringLiteral("SELECT count(*) FROM s.gen WHERE n IN (%1)").arg(failed.join(QLatin1Char(',')))),
                 QStringLiteral("0"));
    }

    // Rows handed over as COPY text in one piece that spans several
    // batches: the batches end where they would row by row, a failing row
    // inside the piece is found, logged with its values as they were made
    // and asked about, and the rows after it go on or stop as answered.
    void copyTextRows_data()
    {
        QTest::addColumn<int>("every");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<QStringList>("commits");
        QTest::newRow("batches of 3, go on") << 3 << true << QStringList{"3", "6", "7"};
        QTest::newRow("batches of 3, stop") << 3 << false << QStringList{"3", "4"};
        QTest::newRow("one batch, go on") << 0 << true << QStringList{"7"};
        QTest::newRow("one batch, stop") << 0 << false << QStringList{"4"};
    }
    void copyTextRows()
    {
        QFETCH(int, every);
        QFETCH(bool, goOn);
        QFETCH(QStringList, commits);
        qxtest::execOn(db, QStringLiteral("TRUNCATE s.target"));
        QStringList log, asked;
        TDataGenRunHooks hooks;
        hooks.Log = [&](const QString &l) { log << l; };
        hooks.AskContinue = [&](const QString &m) {
            asked << m;
            return goOn;
        };
        QByteArray lines;
        for (int n = 1; n <= 8; ++n)   // 5 breaks the CHECK
            lines += QByteArray::number(n) + (n == 5 ? "\ta\\tb\\\\\n" : n == 6 ? "\t\\N\n" : "\tx\n");
        {
            TDataGenRun run(&conn, every, hooks);
            run.Prepare(QStringLiteral("INSERT INTO s.target(n, t) VALUES ($1, $2)"),
                        QStringLiteral("COPY s.target(n, t) FROM STDIN"));
            // one batch is sent at the end: a stop is known there
            QCOMPARE(run.CopyRows(lines, 8), goOn || every == 0);
            run.Finish();
            QCOMPARE(run.Count(), goOn ? 7 : 4);
            QCOMPARE(run.Failed(), 1);
        }
        QCOMPARE(asked.size(), 1);
        QVERIFY2(log.contains(QStringLiteral("値: (5, a\tb\\)")), qPrintable(log.join(QLatin1Char('|'))));
        QStringList logged;
        for (const QString &l : std::as_const(log))
            if (l.endsWith(QStringLiteral(" 件のデータを確定")))
                logged << l.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(logged, commits);
        QVERIFY(!conn.inTransaction());
        QCOMPARE(other(QStringLiteral("SELECT string_agg(n || '=' || coalesce(t, '<null>'), ',' ORDER BY n) FROM s.target")),
                 goOn ? QStringLiteral("1=x,2=x,3=x,4=x,6=<null>,7=x,8=x") : QStringLiteral("1=x,2=x,3=x,4=x"));
    }
};

QX_TEST_MAIN(TestDataGenDb)
#include "tst_datagen_db.moc"
