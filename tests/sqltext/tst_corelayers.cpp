// The libraries below the user interface on their own: quoting with the
// name case passed in, the lexer, the statement reader and the formatter
// with their options passed in, and the DDL writers taking the case they are
// given rather than a setting of the program.

#include "ddl/schema.h"
#include "ddl/sequence.h"
#include "sqltext/sqlformat.h"
#include "sqltext/sqllex.h"
#include "sqltext/sqlparse.h"
#include "sqltext/sqlquote.h"
#include "sqltext/texthelp.h"

#include <QtTest>

using sqltext::NameCase;
Q_DECLARE_METATYPE(NameCase)

class TestCoreLayers : public QObject
{
    Q_OBJECT
private slots:
    void quoteIdent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<NameCase>("nameCase");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("catalog");
        QTest::newRow("lower, bare") << "orders" << NameCase::Lower << "orders" << "orders";
        QTest::newRow("lower, all quoted") << "orders" << NameCase::Quoted << "\"orders\"" << "\"orders\"";
        QTest::newRow("mixed case") << "Orders" << NameCase::Lower << "\"Orders\"" << "\"Orders\"";
        QTest::newRow("key word") << "user" << NameCase::Lower << "\"user\"" << "\"user\"";
        QTest::newRow("hyphen") << "a-b" << NameCase::Lower << "\"a-b\"" << "\"a-b\"";
        QTest::newRow("blank") << "a b" << NameCase::Lower << "\"a b\"" << "\"a b\"";
        QTest::newRow("leading digit") << "1st" << NameCase::Lower << "\"1st\"" << "\"1st\"";
        QTest::newRow("Japanese") << "受注" << NameCase::Lower << "受注" << "受注";
        // A name typed in quotes stays as typed; a catalog name that looks
        // quoted is a name like any other.
        QTest::newRow("looks quoted") << "\"t\"" << NameCase::Quoted << "\"t\"" << "\"\"\"t\"\"\"";
        QTest::newRow("quote inside") << "\"a\"b" << NameCase::Lower << "\"\"\"a\"\"b\"" << "\"\"\"a\"\"b\"";
    }

    void quoteIdent()
    {
        QFETCH(QString, name);
        QFETCH(NameCase, nameCase);
        QFETCH(QString, ident);
        QFETCH(QString, catalog);
        QCOMPARE(sqltext::quoteIdent(name, nameCase), ident);
        QCOMPARE(sqltext::quoteCatalogIdent(name, nameCase), catalog);
    }

    // A name written as SQL, read as the server reads it: unquoted parts
    // folded (ASCII letters only), quoted ones exact; anything that is no
    // dotted name reads as none.
    void namesAsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "t8" << QStringList{"t8"};
        QTest::newRow("folded") << "T8" << QStringList{"t8"};
        QTest::newRow("quoted") << "\"T8\"" << QStringList{"T8"};
        QTest::newRow("qualified, blanks and a comment") << " S8 . /* c */ \"T8\" " << QStringList{"s8", "T8"};
        QTest::newRow("dot and blanks inside quotes") << "\" a.b \"" << QStringList{" a.b "};
        QTest::newRow("doubled quote") << "\"a\"\"b\"" << QStringList{"a\"b"};
        QTest::newRow("non-ASCII letters kept") << "Äb" << QStringList{"Äb"};
        QTest::newRow("three parts") << "d.s.t" << QStringList{"d", "s", "t"};
        QTest::newRow("empty quoted") << "\"\"" << QStringList{};
        QTest::newRow("unclosed quote") << "\"t8" << QStringList{};
        QTest::newRow("trailing dot") << "s8." << QStringList{};
        QTest::newRow("expression") << "t8 + 1" << QStringList{};
        QTest::newRow("two words") << "t8 x" << QStringList{};
        QTest::newRow("literal") << "'t8'" << QStringList{};
        QTest::newRow("Unicode escape form") << "U&\"t\\0038\"" << QStringList{};
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void namesAsRead()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(sqltext::namesAsRead(text), names);
    }

    // One word of SQL, read as the server reads it, whatever reads it (the
    // statement reader, the comparison, the user commands): the first
    // token of the text, with what follows it (a UESCAPE clause).
    void tokenNameAsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("folded A to Z only") << "ÄbT8" << "Äbt8";
        QTest::newRow("quoted exact") << "\"T8 \"" << "T8 ";
        QTest::newRow("doubled quote") << "\"a\"\"b\"" << "a\"b";
        QTest::newRow("unclosed") << "\"t8" << "";
        QTest::newRow("empty quoted") << "\"\"" << "";
        QTest::newRow("Unicode escapes") << "U&\"d\\0061t\\+000061\"" << "data";
        QTest::newRow("Unicode escape, lower-case prefix") << "u&\"\\0054\"" << "T";
        QTest::newRow("escaped escape and quote") << "U&\"a\\\\b\"\"c\"" << "a\\b\"c";
        QTest::newRow("surrogate pair") << "U&\"\\D83D\\DE00\"" << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("UESCAPE") << "U&\"d!0061t\" UESCAPE '!'" << "dat";
        QTest::newRow("UESCAPE after a comment") << "U&\"d!0061t\" /* x */ uescape '!'" << "dat";
        QTest::newRow("backslash kept under UESCAPE") << "U&\"a\\b\" UESCAPE '!'" << "a\\b";
        QTest::newRow("bad escape") << "U&\"d\\00zz\"" << "";
        QTest::newRow("lone surrogate") << "U&\"\\D83D\"" << "";
        QTest::newRow("bad UESCAPE") << "U&\"a\" UESCAPE '+'" << "";
        QTest::newRow("literal") << "'t8'" << "";
        QTest::newRow("number") << "8" << "";
    }
    void tokenNameAsRead()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        const QVector<pg::SqlTok> tokens = pg::sqlTokens(text);
        QVERIFY(!tokens.isEmpty());
        QCOMPARE(sqltext::nameAsRead(text, tokens.first()), name);
    }

    void literalAndTypeTexts()
    {
        QCOMPARE(sqltext::quoteLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
        QCOMPARE(sqltext::quoteLiteral(QStringLiteral("C:\\tmp")), QStringLiteral("E'C:\\\\tmp'"));
        QCOMPARE(sqltext::typeModText(QStringLiteral("numeric"), (10 << 16 | 2) + 4), QStringLiteral("10,2"));
        QCOMPARE(sqltext::typeModText(QStringLiteral("character varying"), 24), QStringLiteral("20"));
        QCOMPARE(sqltext::typeModText(QStringLiteral("timestamp without time zone"), 3), QStringLiteral("3"));
        QCOMPARE(sqltext::intervalTypeText(QStringLiteral("interval[]"), 6 << 16 | 0xFFFF),
                 QStringLiteral("interval YEAR TO MONTH[]"));
        QCOMPARE(sqltext::displayWidth(QStringLiteral("ab受注")), 6);
        QCOMPARE(sqltext::removeFileNameChars(QStringLiteral("..")), QStringLiteral("__"));
    }

    // The lexer splits where the server would: not at a ";" inside a
    // literal, a comment or a dollar body.
    void lexerSplitsStatements()
    {
        const QString text = QStringLiteral("select ';' -- a;b\n; select $x$;$x$ /* ; */;\nselect 3");
        QStringList got;
        for (const pg::SqlStatement &st : pg::splitSqlStatements(text))
            got << text.mid(st.pos, st.len).trimmed();
        QCOMPARE(got, (QStringList{QStringLiteral("select ';' -- a;b"), QStringLiteral("select $x$;$x$ /* ; */"),
                                   QStringLiteral("select 3")}));
    }

    // The formatter lays out with the options it is given (keywords told by
    // the built-in list), lines ending CR LF.
    void formatterTakesItsOptions_data()
    {
        QTest::addColumn<int>("reserveTrans");
        QTest::addColumn<int>("andPos");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper keywords, AND in front")
            << 0 << 0 << "SELECT a\r\n      ,b\r\n  FROM t\r\n WHERE x = 1\r\n   AND y = 2";
        QTest::newRow("lower keywords, AND at the end")
            << 1 << 1 << "select a\r\n      ,b\r\n  from t\r\n where x = 1 and\r\n       y = 2";
    }
    void formatterTakesItsOptions()
    {
        QFETCH(int, reserveTrans);
        QFETCH(int, andPos);
        QFETCH(QString, expected);
        TqxFormatOptions o;
        o.ReserveTrans = reserveTrans;
        o.AndPos = andPos;
        QCOMPARE(FormatSQL(QStringLiteral("Select a, b From t Where x = 1 And y = 2"), o), expected);
    }

    // The statement reader names the tables with their aliases.
    void readerFindsTables()
    {
        TqxParseList columns, tables, orderBy;
        QStringList where, groupBy, having;
        QCOMPARE(ParseSQL(QStringLiteral("select u.a from s.t u, v where u.a = 1"), &columns, &tables, &orderBy,
                          &where, &groupBy, &having, QString()),
                 sqltSelect);
        QCOMPARE(tables.Count(), 2);
        QCOMPARE(tables.GetObjectName(0), QStringLiteral("s.t"));
        QCOMPARE(tables.GetAlias(0), QStringLiteral("u"));
        QCOMPARE(tables.GetObjectName(1), QStringLiteral("v"));
    }

    // The writers quote in the case they are given.
    void ddlTakesTheCaseGiven()
    {
        QCOMPARE(ddl::schemaDropSQL(QStringLiteral("sales"), false, NameCase::Quoted).value(0),
                 QStringLiteral("DROP SCHEMA \"sales\""));
        QCOMPARE(ddl::schemaDropSQL(QStringLiteral("sales"), false, NameCase::Lower).value(0),
                 QStringLiteral("DROP SCHEMA sales"));
        QCOMPARE(ddl::schemaDropSQL(QStringLiteral("Sales"), false, NameCase::Lower).value(0),
                 QStringLiteral("DROP SCHEMA \"Sales\""));
    }

    // A writer quotes in the case it is given: every name in double quotes,
    // or a plain lower-case name bare and any other quoted.
    void ddlWriterQuotesInTheCaseGiven()
    {
        ddl::SequenceDef seq;
        seq.schema = QStringLiteral("s");
        seq.name = QStringLiteral("n");
        QCOMPARE(ddl::sequenceDropSQL(seq, NameCase::Quoted).value(0), QStringLiteral("DROP SEQUENCE \"s\".\"n\""));
        QCOMPARE(ddl::sequenceDropSQL(seq, NameCase::Lower).value(0), QStringLiteral("DROP SEQUENCE s.n"));
        seq.name = QStringLiteral("N");
        QCOMPARE(ddl::sequenceDropSQL(seq, NameCase::Lower).value(0), QStringLiteral("DROP SEQUENCE s.\"N\""));
    }
};

QTEST_GUILESS_MAIN(TestCoreLayers)
#include "tst_corelayers.moc"
