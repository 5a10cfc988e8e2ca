/*
 * Runs a session's services against a real server, in a scratch database that initTestCase creates
 * and fills once. Qt Test calls that slot first, and the others depend on the name it leaves in
 * m_db and on its fixture objects. Apart from dbVer, which only parses strings, each test builds
 * its own Session, connects it through open() and compares what a service returns with that
 * fixture. The name-table test also changes global options, so it puts them back before it checks
 * anything.
 */
#include "qxtest.h"

#include "shell/objectlist/fobject_session.h"
#include "core/qxsub.h"

#include <QTemporaryDir>

// The session services on the real server (without the window around them).
class Session : public TObjectSession
{
protected:
    // There is no window in these tests, so a service that asks for its form gets null.
    TfrmObject *SessionForm() override { return nullptr; }
};

class TestSession : public QObject
{
    Q_OBJECT
    QString m_db;

    // Needs m_db, so it works only after initTestCase. The parameters are set before connect(),
    // which takes no arguments of its own.
    void open(Session &s)
    {
        const auto sv = qxtest::server();
        s.dbsMain.setParam("Server", sv.host);
        s.dbsMain.setParam("Port", sv.port);
        s.dbsMain.setParam("Database", m_db);
        s.dbsMain.setParam("User_Name", sv.user);
        s.dbsMain.setParam("Password", sv.password);
        s.dbsMain.connect();
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        m_db = qxtest::createDatabase("sess");
        // Order matters here: app.mood and the quoted table must exist before the functions that
        // take them as arguments. public.box shares its name with a built-in type, so it is
        // expected among the tables in lists() but not among the types in dataTypes(). The body of
        // mk() runs only when it is called, so public.pwned appears only if something executes it.
        qxtest::execOn(m_db, "CREATE SCHEMA app; CREATE SCHEMA pgadmin; CREATE TYPE app.mood AS ENUM ('a');"
                             "CREATE TABLE public.box(a int);"
                             "CREATE FUNCTION public.f(a integer, OUT b text, c app.mood) AS 'SELECT ''x''::text' LANGUAGE sql;"
                             // a table named "t" (with the quotes) next to t
                             "CREATE SCHEMA q; CREATE TABLE q.t(a int); CREATE TABLE q.\"\"\"t\"\"\"(b text);"
                             "CREATE FUNCTION q.pick(x q.\"\"\"t\"\"\") RETURNS int AS 'SELECT 1' LANGUAGE sql;"
                             // a script-name table, and a function that would create a table
                             "CREATE TABLE app.script_names(owner varchar(255), object_name varchar(255),"
                             " object_type varchar(255), script_name varchar(255));"
                             "INSERT INTO app.script_names VALUES ('public', 'box', 'TABLE', 'renamed_box');"
                             "CREATE FUNCTION public.mk() RETURNS TABLE(script_name text, owner text,"
                             " object_name text, object_type text) LANGUAGE plpgsql AS"
                             " 'BEGIN CREATE TABLE public.pwned(a int); RETURN; END'");
    }

    void dbVer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ver");
        QTest::addColumn<bool>("linux");
        // Three numeric parts are packed as major * 10000 + minor * 100 + patch: 9 * 10000 + 5 *
        // 100 + 3 = 90503.
        QTest::newRow("9.5.3 linux") << "PostgreSQL 9.5.3 on x86_64-pc-linux-gnu, compiled by gcc, 64-bit" << 90503 << true;
        QTest::newRow("9.2.4 comma") << "PostgreSQL 9.2.4, compiled by Visual C++" << 90204 << false;
        // Text without three numeric parts gives 999999, which compares as newer than any real
        // version.
        QTest::newRow("two parts") << "PostgreSQL 10.4 on x86_64-pc-linux-gnu" << 999999 << true;
        QTest::newRow("beta") << "PostgreSQL 9.6beta1 on x86_64-pc-linux-gnu" << 999999 << true;
        QTest::newRow("empty") << "" << 999999 << false;
    }
    void dbVer()
    {
        QFETCH(QString, text);
        QFETCH(int, ver);
        QFETCH(bool, linux);
        // Starts at the opposite of the expected value, so a parser that leaves the flag untouched
        // fails.
        bool l = !linux;
        QCOMPARE(TObjectSession::ParseDBVer(text, &l), ver);
        QCOMPARE(l, linux);
    }

    void versionAndPid()
    {
        Session s;
        open(s);
        s.ReadServerVersion();
        // Holds for servers from version 10 on, whose version has two parts; a 9.x release would
        // give its packed number instead.
        QCOMPARE(s.DBVer, 999999);
        QCOMPARE(s.GetMySID(), s.dbsMain.backendPid());
        // DBVer is 999999 here, at or above the 90500 limit, so the first text is chosen.
        QCOMPARE(s.VerStr(90500, "new", "old"), QString("new"));
    }

    void scriptChunks()
    {
        Session s;
        open(s);
        s.ExecuteSQL(QString("CREATE TEMP TABLE c(a text)"));
        // Statements are divided by elements holding only a semicolon. Blanks around one, empty
        // elements and a missing final separator are all tolerated, and ':x' inside a literal must
        // stay text instead of becoming a parameter.
        s.ExecuteSQL(QStringList{"INSERT INTO c VALUES (':x');", " ; ", "", ";", "INSERT INTO c VALUES ('2')"}, false);
        QCOMPARE(s.OpenSQL("SELECT string_agg(a, ',' ORDER BY a) FROM c")->fields(0).asString(), QString("2,:x"));
        // With false, the first error is thrown and the rest is not run, which is why 3 is missing
        // from the last result.
        QVERIFY_THROWS_EXCEPTION(pg::Error, s.ExecuteSQL(QStringList{"INSERT INTO c VALUES (1/0)", ";", "INSERT INTO c VALUES ('3')"}, false));
        // With true, the failing statement is passed over and the next one still runs, so 4 is
        // added.
        s.ExecuteSQL(QStringList{"INSERT INTO c VALUES (1/0)", ";", "INSERT INTO c VALUES ('4')"}, true);
        QCOMPARE(s.OpenSQL("SELECT string_agg(a, ',' ORDER BY a) FROM c")->fields(0).asString(), QString("2,4,:x"));
    }

    void lists()
    {
        Session s;
        open(s);
        QStringList l;
        s.GetSchemaInfo(l, false);
        QVERIFY(l.contains("pgadmin"));
        QVERIFY(l.contains("pg_catalog"));
        QVERIFY(!l.contains("pg_toast"));
        s.GetUser(l, true);
        QCOMPARE(l.last(), QString("public"));
        // The list still holds the users from the call before; an unsupported type must throw and
        // also leave it empty.
        QVERIFY_THROWS_EXCEPTION(pg::Error, s.GetObject(l, "public", "CLUSTER"));
        QVERIFY(l.isEmpty());
        s.GetObject(l, "public", "TABLE");
        // An exact match, so another table added to public by the fixture would break it.
        QCOMPARE(l, QStringList{"box"});
    }

    void dataTypes()
    {
        Session s;
        open(s);
        QStringList l;
        s.GetDataType(l, ObjectKind::None);
        // The serial names and the interval form with fields are not catalog types of their own,
        // yet they must be offered, as must arrays of user types.
        for (const char *t : {"integer", "character varying", "double precision", "smallserial", "serial",
                              "bigserial", "interval DAY TO SECOND", "interval DAY TO SECOND[]",
                              "timestamp(6) without time zone", "char", "app.mood", "app.mood[]"})
            QVERIFY2(l.contains(t), t);
        // Pseudo-types cannot be column types. The quoted "char" is the internal one-byte type,
        // distinct from the plain char expected above.
        for (const char *t : {"void", "trigger", "record", "cstring", "box", "\"char\""})
            QVERIFY2(!l.contains(t), t);
        QVERIFY(l.indexOf("app.mood") > l.indexOf("xml"));
    }

    void funcArguments()
    {
        Session s;
        open(s);
        // The regproc cast works only while public.f has a single overload.
        const quint32 oid = s.OpenSQL("SELECT 'public.f'::regproc::oid")->fields(0).asOid();
        FncArgArray args;
        QVERIFY(GetFuncArguments(oid, &s.qryObject, args));
        QCOMPARE(args.size(), 3);
        QCOMPARE(args[0].strMode, QString("i"));
        QCOMPARE(args[1].strMode, QString("o"));
        QCOMPARE(args[1].strTypeNaOri, QString("text"));
        QCOMPARE(args[2].strSchema, QString("app"));
        // A lookup that finds no arguments still returns true, and it must clear the three entries
        // left from the call before.
        QVERIFY(GetFuncArguments(1, &s.qryObject, args));
        QVERIFY(args.isEmpty());

        // the argument of type "t" (quotes in the name): its catalog name,
        // quotes and all, not the table t
        const quint32 pick = s.OpenSQL("SELECT oid FROM pg_proc WHERE proname = 'pick'")->fields(0).asOid();
        QVERIFY(GetFuncArguments(pick, &s.qryObject, args));
        QCOMPARE(args.size(), 1);
        QCOMPARE(args[0].strSchema, QString("q"));
        QCOMPARE(args[0].strTypeNaOri, QString("\"t\""));
    }

    // The script-name table named in the settings reaches SQL only as quoted
    // identifiers: a value that tries to run something fails as an unknown
    // table, and nothing it asked for happens.
    void nameTableIsOnlyAName_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("file"); // empty: the lookup must fail
        QTest::newRow("schema and table") << "app.script_names" << "renamed_box.SQL";
        QTest::newRow("table only") << "script_names" << "renamed_box.SQL";
        QTest::newRow("function that creates a table") << "mk()" << "";
        QTest::newRow("schema-qualified function") << "public.mk()" << "";
        QTest::newRow("second statement") << "script_names; CREATE TABLE public.pwned2(a int)" << "";
        QTest::newRow("quote that ends early") << "\"script_names\" x, mk() y --" << "";
    }
    void nameTableIsOnlyAName()
    {
        QFETCH(QString, value);
        QFETCH(QString, file);
        Session s;
        open(s);
        // With app on the path the unqualified script_names resolves, and with public on it mk()
        // would resolve too if it were ever run as a function.
        s.ExecuteSQL(QString("set search_path to app, public"));
        QTemporaryDir dir;
        qxOption.SaveBeforeSrc = true;
        qxOption.SaveBeforeSrcDir = dir.path() + "/";
        // Entries have the form database=table; the one for another database must be ignored.
        ScriptOption.NameTable = QStringList{"other=x.y", m_db + "=" + value};
        bool failed = false;
        try {
            s.SaveBeforeSource("public", "box", ObjectKind::Table, 0, QString());
        } catch (const pg::Error &) {
            failed = true;
        }
        // Reset before the checks, because a failing QCOMPARE returns from the function at once
        // and would leave the options set for later tests.
        qxOption.SaveBeforeSrc = false;
        ScriptOption.NameTable.clear();
        QCOMPARE(failed, file.isEmpty());
        if (!file.isEmpty())
            QVERIFY(QFileInfo::exists(dir.path() + "/public/TABLE/" + file));
        QCOMPARE(s.OpenSQL("SELECT count(*) FROM pg_class WHERE relname IN ('pwned', 'pwned2')")->fields(0).asInteger(), 0);
    }

    // Literals mean the same text whatever standard_conforming_strings is.
    void literalsWithBackslashes()
    {
        Session s;
        open(s);
        const QStringList texts = {"a\\b", "\\", "it's \\' ; SELECT 1 --", "\\\\x41", "E'\\n'"};
        for (const char *scs : {"on", "off"}) {
            // When this is off, a backslash in a plain literal is an escape: a\b would come back
            // as a and a backspace, and a lone backslash would swallow the closing quote.
            // QuoteLiteral is passed only the text, so its result has to read the same under both
            // settings.
            s.ExecuteSQL(QString("SET standard_conforming_strings = ") + scs);
            for (const QString &t : texts)
                QCOMPARE(s.OpenSQL("SELECT " + QuoteLiteral(t))->fields(0).asString(), t);
        }
        s.ExecuteSQL(QString("SET standard_conforming_strings = on"));
    }

};

QX_TEST_MAIN(TestSession)
#include "tst_session.moc"
