#include "qxtest.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "core/editor/qxmemo.h"
#include "core/editor/qxsub_assist.h"

#include <memory>

// Completion against a real catalog: what the dotted name at the caret
// resolves to and what the popup then offers or puts in.
class TestCodeAssistDb : public QObject
{
    Q_OBJECT
    QString m_db;
    std::unique_ptr<pg::Connection> m_conn;
    std::unique_ptr<pg::Query> m_query;
    std::unique_ptr<QWidget> m_host;
    TqxMemo *m_memo = nullptr;

    // Puts `text` in the editor, caret at its end, and asks for completion.
    TqxCodeAssist *complete(const QString &text)
    {
        m_memo->CloseCodeAssist();
        m_memo->setText(text);
        m_memo->SetSelIndex(0, text.size());
        ShowCodeAssist(m_memo, m_host.get(), m_query.get(), QStringLiteral("public"), 150000,
                       false, 10, 10);
        return m_memo->CodeAssist();
    }

    static QStringList rows(TqxCodeAssist *popup, int column)
    {
        QStringList out;
        for (int i = 0; i < popup->topLevelItemCount(); ++i)
            out << popup->topLevelItem(i)->text(column);
        return out;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        m_db = qxtest::createDatabase("assist");
        qxtest::execOn(m_db,
                       "CREATE TABLE emp(empno int PRIMARY KEY, ename varchar(20), sal numeric(10,2), note text);"
                       "CREATE SCHEMA s;"
                       "CREATE TABLE s.\"Sales\"(region text, amount int);"
                       "CREATE VIEW s.v_sales AS SELECT region, amount FROM s.\"Sales\";"
                       // a partitioned table's key needs PostgreSQL 11
                       "CREATE TABLE s.parted(k int" + qxtest::since(110000, " PRIMARY KEY") + ") PARTITION BY RANGE (k);"
                       "CREATE SCHEMA fs;"
                       "CREATE FUNCTION fs.f(a int, INOUT c numeric, OUT b text) LANGUAGE sql"
                       " AS 'SELECT c, a::text';"
                       "CREATE SCHEMA pgadmin;"
                       "CREATE TABLE pgadmin.jobs(id int); CREATE TABLE pgadmin.steps(id int);"
                       "CREATE SCHEMA \"Mixed Case\";"
                       "CREATE TABLE \"Mixed Case\".\"Order\"(id int, \"Total\" numeric);"
                       "CREATE SCHEMA \"with space\"; CREATE TABLE \"with space\".lines(id int);"
                       "CREATE SCHEMA \"quo\"\"te\"; CREATE TABLE \"quo\"\"te\".\"ta\"\"ble\"(id int);"
                       "CREATE SCHEMA \"a.b\"; CREATE TABLE \"a.b\".inside(id int);");
        m_conn = std::make_unique<pg::Connection>();
        m_conn->setParam("Server", qxtest::server().host);
        m_conn->setParam("Port", qxtest::server().port);
        m_conn->setParam("Database", m_db);
        m_conn->setParam("User_Name", qxtest::server().user);
        m_conn->setParam("Password", qxtest::server().password);
        m_conn->connect();
        m_query = std::make_unique<pg::Query>(m_conn.get());
        m_host = std::make_unique<QWidget>();
        m_host->resize(900, 600);
        m_memo = new TqxMemo(m_host.get());
        m_memo->setGeometry(0, 0, 800, 500);
        m_memo->SetReserveWords({QStringLiteral("SELECT"), QStringLiteral("FROM")});
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

    // An alias of the statement lists "*" and the table's columns with
    // their type texts; the primary-key column carries the key image.
    void aliasListsColumns()
    {
        TqxCodeAssist *popup = complete(QStringLiteral("SELECT * FROM emp e WHERE e."));
        QVERIFY(popup);
        QCOMPARE(rows(popup, 0), (QStringList{"*", "empno", "ename", "sal", "note"}));
        QCOMPARE(rows(popup, 1), (QStringList{"", "int4", "varchar(20)", "numeric(10,2)", "text"}));
        QCOMPARE(popup->topLevelItem(1)->data(0, Qt::UserRole + 1).toInt(), 46);
        QCOMPARE(popup->topLevelItem(2)->data(0, Qt::UserRole + 1).toInt(), -1);

        // A lone "." stands for the first table written without an alias.
        popup = complete(QStringLiteral("SELECT * FROM emp WHERE ."));
        QVERIFY(popup);
        QCOMPARE(rows(popup, 0).mid(0, 2), (QStringList{"*", "empno"}));
    }

    // Schema-qualified names: a schema lists its objects (partitioned tables
    // as tables), a single match that the typed word begins goes in at once,
    // a table of a schema lists its columns filtered. A bare word is not
    // taken for a name in another case: "sa" shows "Sales" but puts nothing
    // in, a quoted start puts it in quoted.
    void schemaQualified()
    {
        TqxCodeAssist *popup = complete(QStringLiteral("SELECT * FROM s."));
        QVERIFY(popup);
        const QStringList names = rows(popup, 0), types = rows(popup, 1);
        QCOMPARE(names.mid(0, 3), (QStringList{"Sales", "parted", "v_sales"}));
        QCOMPARE(types.mid(0, 3), (QStringList{"TABLE", "TABLE", "VIEW"}));
        // The key of a partitioned table: its partitioned index and its constraint.
        if (qxtest::serverVersion() >= 110000) {
            QCOMPARE(types.at(names.indexOf("parted_pkey")), QStringLiteral("INDEX"));
            QCOMPARE(types.at(names.lastIndexOf("parted_pkey")), QStringLiteral("CONSTRAINT"));
        }

        popup = complete(QStringLiteral("SELECT * FROM s.sa"));
        QVERIFY(popup);
        QCOMPARE(rows(popup, 0), QStringList{"Sales"});
        QVERIFY(!popup->HasSelectedEntry());
        QCOMPARE(m_memo->text(), QStringLiteral("SELECT * FROM s.sa"));
        QVERIFY(!complete(QStringLiteral("SELECT * FROM s.\"Sa")));
        QCOMPARE(m_memo->text(), QStringLiteral("SELECT * FROM s.\"Sales\""));
        QVERIFY(!complete(QStringLiteral("SELECT * FROM s.v_")));
        QCOMPARE(m_memo->text(), QStringLiteral("SELECT * FROM s.v_sales"));

        popup = complete(QStringLiteral("SELECT s.v_sales.re"));
        QVERIFY(!popup);
        QCOMPARE(m_memo->text(), QStringLiteral("SELECT s.v_sales.region"));
    }

    // Ctrl+Space on an empty place: objects of the log-in schema, then the
    // reserved words; a name that resolves to nothing shows nothing.
    void emptyTokenAndUnknownName()
    {
        TqxCodeAssist *popup = complete(QStringLiteral("SELECT * FROM "));
        QVERIFY(popup);
        QCOMPARE(rows(popup, 0), (QStringList{"emp", "emp_pkey", "emp_pkey", "SELECT", "FROM"}));
        QCOMPARE(rows(popup, 1), (QStringList{"TABLE", "INDEX", "CONSTRAINT", "KEYWORD", "KEYWORD"}));

        QVERIFY(!complete(QStringLiteral("SELECT * FROM emp e WHERE x.")));
        QCOMPARE(m_memo->text(), QStringLiteral("SELECT * FROM emp e WHERE x."));
    }

    // In the source window of an existing function, an empty place offers
    // the function's arguments first, then the objects and the words.
    void functionArguments()
    {
        pg::Query q(m_conn.get());
        q.setSQL(QStringLiteral("SELECT 'fs.f'::regproc::oid"));
        q.open();
        const quint32 oid = q.fields(0).asOid();
        QWidget *host = m_host.get();
        CodeAssistFunctionOid = [host, oid](QWidget *w) { return w == host ? oid : 0u; };
        TqxCodeAssist *popup = complete(QStringLiteral("SELECT "));
        CodeAssistFunctionOid = nullptr;
        QVERIFY(popup);
        QCOMPARE(rows(popup, 0).mid(0, 4), (QStringList{"a", "c", "b", "emp"}));
        QCOMPARE(rows(popup, 1).mid(0, 3), (QStringList{"integer", "numeric", "text"}));
        QCOMPARE(popup->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 80);
        QCOMPARE(popup->topLevelItem(1)->data(0, Qt::UserRole + 1).toInt(), 82);
        QCOMPARE(popup->topLevelItem(2)->data(0, Qt::UserRole + 1).toInt(), 81);
    }

    // Schemas whose names start with "pg" but are no system schemas.
    void schemaStartingWithPg()
    {
        TqxCodeAssist *popup = complete(QStringLiteral("SELECT * FROM pgadmin."));
        QVERIFY(popup);
        QCOMPARE(rows(popup, 0).mid(0, 2), (QStringList{"jobs", "steps"}));
    }

    // Quoted names: the parts are read with their points, blanks and quotes,
    // and a name is put in quoted when it needs it.
    void quotedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("popup");
        QTest::newRow("quoted schema and table: columns") << "SELECT \"Mixed Case\".\"Order\"." << ""
                                                        << QStringList{"*", "id", "Total"};
        QTest::newRow("quoted schema, partial table in another case") << "SELECT * FROM \"Mixed Case\".Or"
                                                      << "SELECT * FROM \"Mixed Case\".Or" << QStringList{"Order"};
        QTest::newRow("quoted schema, quoted partial table") << "SELECT * FROM \"Mixed Case\".\"Or"
                                                             << "SELECT * FROM \"Mixed Case\".\"Order\""
                                                             << QStringList();
        QTest::newRow("schema with a blank") << "SELECT * FROM \"with space\".li"
                                             << "SELECT * FROM \"with space\".lines" << QStringList();
        QTest::newRow("names holding quotes") << "SELECT * FROM \"quo\"\"te\"."
                                              << "SELECT * FROM \"quo\"\"te\".\"ta\"\"ble\"" << QStringList();
        QTest::newRow("schema with a point") << "SELECT * FROM \"a.b\"." << "SELECT * FROM \"a.b\".inside"
                                             << QStringList();
        // A name before "." is read as the server reads it: bare, A to Z
        // folded to lower case; quoted, exactly.
        QTest::newRow("bare table in capitals") << "SELECT EMP." << ""
                                                << QStringList{"*", "empno", "ename", "sal", "note"};
        QTest::newRow("bare schema in capitals")
            << "SELECT * FROM S." << ""
            << QStringList{"Sales", "parted", "v_sales"}
                   + (qxtest::serverVersion() >= 110000 ? QStringList{"parted_pkey", "parted_pkey"} : QStringList());
        QTest::newRow("quoted alias, its bare twin later") << "SELECT * FROM emp \"E\", s.\"Sales\" e WHERE \"E\"." << ""
                                                   << QStringList{"*", "empno", "ename", "sal", "note"};
        QTest::newRow("bare alias, its quoted twin first") << "SELECT * FROM emp \"E\", s.\"Sales\" e WHERE E." << ""
                                                   << QStringList{"*", "region", "amount"};
        QTest::newRow("alias of a table in a schema with a point") << "SELECT * FROM \"a.b\".inside i WHERE i." << ""
                                                                   << QStringList{"*", "id"};
        // ONLY and AS are key words, not parts of the table's name.
        QTest::newRow("alias after ONLY and AS") << "SELECT * FROM ONLY emp AS e WHERE e." << ""
                                                 << QStringList{"*", "empno", "ename", "sal", "note"};
        QTest::newRow("alias after only, a quoted schema with a point, as")
            << "SELECT * FROM only \"a.b\".inside as i WHERE i." << "" << QStringList{"*", "id"};
        QTest::newRow("alias after AS, quoted names in capitals")
            << "SELECT * FROM \"Mixed Case\".\"Order\" AS o WHERE o." << "" << QStringList{"*", "id", "Total"};
        // The aliases of the statement are read past literals and comments
        // as the server reads them: a table after an escape literal and a
        // comment holding a quote, or after a nested comment, has its own.
        QTest::newRow("alias after an escape literal, then a comment with a quote")
            << "SELECT E'\\'' AS q FROM s.\"Sales\" e /* it's */ WHERE e." << "" << QStringList{"*", "region", "amount"};
        QTest::newRow("alias after a nested comment")
            << "SELECT * FROM s.\"Sales\" /* a /* b */ , emp y */ e WHERE e." << "" << QStringList{"*", "region", "amount"};
    }

    // Asked for (Ctrl+Space, F6) with the caret inside a literal of any
    // quoting or a comment, completion offers and puts in nothing: the
    // text there is the user's. The session's standard_conforming_strings
    // decides what a backslash in a plain literal does.
    void nothingInsideLiteralsOrComments_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("conforming");   // standard_conforming_strings
        QTest::addColumn<bool>("offered");
        QTest::newRow("code") << "SELECT * FROM s.v_" << true << true;
        QTest::newRow("after a literal") << "SELECT 'x' || s.v_" << true << true;
        QTest::newRow("literal") << "SELECT 'copy of s.v_" << true << false;
        QTest::newRow("escape literal") << "SELECT E'\\' s.v_" << true << false;
        QTest::newRow("Unicode literal") << "SELECT U&'s.v_" << true << false;
        QTest::newRow("dollar body") << "SELECT $$ s.v_" << true << false;
        QTest::newRow("tagged dollar body") << "SELECT $x$ $$ s.v_" << true << false;
        QTest::newRow("line comment") << "SELECT 1 -- s.v_" << true << false;
        QTest::newRow("nested block comment") << "SELECT /* a /* b */ s.v_" << true << false;
        QTest::newRow("backslash ends no literal, conforming") << "SELECT '\\' || s.v_" << true << true;
        QTest::newRow("backslash escapes, not conforming") << "SELECT '\\' || s.v_" << false << false;
    }
    void quotedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(QStringList, popup);
        TqxCodeAssist *shown = complete(typed);
        if (popup.isEmpty()) {
            QVERIFY(!shown);
            QCOMPARE(m_memo->text(), result);
        } else {
            QVERIFY(shown);
            QCOMPARE(rows(shown, 0), popup);
            if (!result.isEmpty())
                QCOMPARE(m_memo->text(), result);
        }
    }

    void nothingInsideLiteralsOrComments()
    {
        QFETCH(QString, typed);
        QFETCH(bool, conforming);
        QFETCH(bool, offered);
        pg::Query set(m_conn.get());
        set.setSQL(conforming ? QStringLiteral("SET standard_conforming_strings = on")
                              : QStringLiteral("SET standard_conforming_strings = off"));
        set.execSQL();
        QCOMPARE(m_conn->standardConformingStrings(), conforming);
        complete(typed);
        set.setSQL(QStringLiteral("SET standard_conforming_strings = on"));
        set.execSQL();
        QCOMPARE(m_memo->text(), offered ? typed + QStringLiteral("sales") : typed);
        QVERIFY(!m_memo->CodeAssist());
    }

    void cleanupTestCase()
    {
        m_host.reset();
        m_query.reset();
        m_conn.reset();
    }
};

QX_TEST_MAIN(TestCodeAssistDb)
#include "tst_codeassist_db.moc"
