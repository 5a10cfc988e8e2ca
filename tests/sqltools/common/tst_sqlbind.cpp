// Cutting an editor's text into statement blocks, remark lines, the final
// semicolon, and bind values converted by their type.
#include "qxtest.h"

#include "sqltools/common/sqlbind.h"
#include "sqltools/sqlblock/sqlblock.h"

#include "platform/ui/qxexcept.h"

#include <QLocale>


// Feeds editor text and typed bind values through the conversions that prepare them for the server
// and compares the results, with no connection opened. A slot ending in _data fills a table, and
// the slot of the same name runs once per row, fetching the cells by column name. The text tests
// go from coarse to fine: lines into blocks, remark lines off the ends, then a block into
// statements. Rows do not depend on one another; the only state they share is the default locale,
// set before the first test.
class TestSqlBind : public QObject
{
    Q_OBJECT
private slots:
    // Number and date conversions that consult the default locale would otherwise depend on the
    // settings of the machine running the test.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void splitBlocks_data();
    void splitBlocks();
    void remarkLines_data();
    void remarkLines();
    void trimRemarks();
    void finalSemicolon_data();
    void finalSemicolon();
    void statementsOfABlock_data();
    void statementsOfABlock();
    void parametersOfCreate_data();
    void parametersOfCreate();
    void bindValues_data();
    void bindValues();
    void refusedBindValues_data();
    void refusedBindValues();
};

// Blocks as "first-end:line|line" texts.
static QStringList describe(const QVector<TSQLBlock> &blocks)
{
    QStringList out;
    // Line numbers count from 0, and endLine is inclusive. Flattening a block to text lets a
    // failed comparison print both sides readably.
    for (const TSQLBlock &b : blocks)
        out << QStringLiteral("%1-%2:%3").arg(b.firstLine).arg(b.endLine).arg(b.lines.join(QLatin1Char('|')));
    return out;
}

void TestSqlBind::splitBlocks_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("blocks");
    QTest::newRow("no terminator: one block") << QStringList{"select 1", "from t"} << QStringList{"0-1:select 1|from t"};
    // Only a line holding nothing but the semicolon ends a block, so two finished statements on
    // two lines still travel together.
    QTest::newRow("a line ending in ; stays in its block")
        << QStringList{"select 1;", "select 2;"} << QStringList{"0-1:select 1;|select 2;"};
    QTest::newRow("terminator lines, blanks and tabs around ;")
        << QStringList{"a", ";", "b", " \t; ", "c"} << QStringList{"0-1:a", "2-3:b", "4-4:c"};
    QTest::newRow(";; is no terminator") << QStringList{"a", ";;"} << QStringList{"0-1:a|;;"};
}

void TestSqlBind::splitBlocks()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, blocks);
    QCOMPARE(describe(SplitSQLBlocks(lines)), blocks);
}

void TestSqlBind::remarkLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("remark");
    // Blank lines count as remarks, which is why trimming remark lines also strips blank lines
    // from both ends.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("blanks and tab") << QStringLiteral(" \t ") << true;
    QTest::newRow("REM") << QStringLiteral("REM") << true;
    QTest::newRow("rem and text") << QStringLiteral("  rem some words") << true;
    QTest::newRow("Rem and tab") << QStringLiteral("Rem\tx") << true;
    QTest::newRow("REMARK") << QStringLiteral("remark") << true;
    QTest::newRow("REMARK and text") << QStringLiteral("REMARK x") << true;
    // The keyword must be a whole word, followed by a blank, a tab or the end of the line; a
    // longer word or a glued semicolon makes the line ordinary text.
    QTest::newRow("REMEMBER") << QStringLiteral("REMEMBER x") << false;
    QTest::newRow("REMARKS") << QStringLiteral("REMARKS") << false;
    QTest::newRow("REM; glued") << QStringLiteral("REM;") << false;
    QTest::newRow("a comment") << QStringLiteral("-- REM") << false;
}

void TestSqlBind::remarkLines()
{
    QFETCH(QString, line);
    QFETCH(bool, remark);
    QCOMPARE(IsRemarkLine(line), remark);
}

void TestSqlBind::trimRemarks()
{
    // Trimming works inward from both ends and stops at the first line that is no remark, so the
    // REM between the two SQL lines survives.
    QStringList lines{"", "REM head", "select 1", "REM inside stays", "from t", "remark", "  "};
    TrimRemarkLines(lines);
    QCOMPARE(lines, QStringList({"select 1", "REM inside stays", "from t"}));
    // With nothing but remarks the list has to run empty without reading past its end.
    QStringList only{"REM a", "", "REMARK"};
    TrimRemarkLines(only);
    QVERIFY(only.isEmpty());
}

void TestSqlBind::finalSemicolon_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sent");
    QTest::newRow("query") << QStringLiteral("select 1;") << QStringLiteral("select 1");
    QTest::newRow("blanks after it") << QStringLiteral(" select 1 ; \n") << QStringLiteral("select 1");
    // The semicolon is cut out of the middle here: it is the last one outside comments, though not
    // the last character, and the comment behind it stays.
    QTest::newRow("comment after it") << QStringLiteral("select 1; -- done") << QStringLiteral("select 1 -- done");
    QTest::newRow("inside a literal") << QStringLiteral("select ';'") << QStringLiteral("select ';'");
    QTest::newRow("inside a comment") << QStringLiteral("select 1 -- ;") << QStringLiteral("select 1 -- ;");
    // Semicolons inside the dollar-quoted body belong to the function; only the one after the
    // language clause goes.
    QTest::newRow("function body keeps its own")
        << QStringLiteral("create function f() returns int as $$ begin return 1; end; $$ language plpgsql;")
        << QStringLiteral("create function f() returns int as $$ begin return 1; end; $$ language plpgsql");
    QTest::newRow("upper-case function loses it too")
        << QStringLiteral("CREATE FUNCTION f() RETURNS int AS 'select 1;' LANGUAGE sql;")
        << QStringLiteral("CREATE FUNCTION f() RETURNS int AS 'select 1;' LANGUAGE sql");
}

void TestSqlBind::finalSemicolon()
{
    QFETCH(QString, sql);
    QFETCH(QString, sent);
    QCOMPARE(sqlbind::WithoutFinalSemicolon(sql), sent);
}

void TestSqlBind::statementsOfABlock_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("one statement") << QStringLiteral("select 1;") << QStringList{"select 1"};
    QTest::newRow("two on one line") << QStringLiteral("select k from src; insert into t values (5)")
                                     << QStringList({"select k from src", "insert into t values (5)"});
    QTest::newRow("each line ends in ;")
        << QStringLiteral("select count(*) from d;\ndelete from d where a = 2;")
        << QStringList({"select count(*) from d", "delete from d where a = 2"});
    // Text after a semicolon already belongs to the next statement, so "-- then two" opens the
    // second one. The line break before the closing semicolon is trimmed.
    QTest::newRow("a comment goes with the statement after it")
        << QStringLiteral("select 1; -- then two\nselect 2 -- the end\n;")
        << QStringList({"select 1", "-- then two\nselect 2 -- the end"});
    // Of the five semicolons only the one between the comment and "do" separates statements; a cut
    // at any other would break a token.
    QTest::newRow("; in a literal, a name, a comment and a dollar body")
        << QStringLiteral("select ';' as \"a;\" /* ; */; do $$begin perform 1; end$$")
        << QStringList({"select ';' as \"a;\" /* ; */", "do $$begin perform 1; end$$"});
    // This body has no quotes around it, so the splitter must follow "begin atomic" to its "end";
    // the semicolon after "end" is the first that separates.
    QTest::newRow("function body of several statements")
        << QStringLiteral("create function f() returns int language sql begin atomic select 1; select 2; end; select f()")
        << QStringList({"create function f() returns int language sql begin atomic select 1; select 2; end", "select f()"});
    QTest::newRow("empty statements") << QStringLiteral(";; select 1;;") << QStringList{"select 1"};
    // Comments alone make no statement, although a comment next to a statement is kept with it.
    QTest::newRow("only comments") << QStringLiteral("-- nothing\n/* to run */") << QStringList();
}

void TestSqlBind::statementsOfABlock()
{
    QFETCH(QString, block);
    QFETCH(QStringList, statements);
    QCOMPARE(sqlbind::SplitStatements(block, true), statements);
}

void TestSqlBind::parametersOfCreate_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("uses");
    QTest::newRow("select") << QStringLiteral("select :a") << true;
    // A text starting with CREATE, in either case, takes no parameters, so the ":=" of a function
    // body is not mistaken for one.
    QTest::newRow("create upper") << QStringLiteral("CREATE FUNCTION f() ... x := 1") << false;
    QTest::newRow("create lower") << QStringLiteral("create function") << false;
    // The word must be the very first thing in the text; a single blank before it is enough to
    // have parameters looked for.
    QTest::newRow("leading blank") << QStringLiteral(" create table") << true;
}

void TestSqlBind::parametersOfCreate()
{
    QFETCH(QString, sql);
    QFETCH(bool, uses);
    QCOMPARE(sqlbind::UsesParameters(sql), uses);
}

void TestSqlBind::bindValues_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sent");
    // PostgreSQL's type number, where 0 leaves the type to the server. The cells need their u
    // suffix because QTest insists that a cell's type match its column's.
    QTest::addColumn<uint>("oid");
    QTest::newRow("smallint") << "smallint" << " -32768" << "-32768" << 21u;
    QTest::newRow("integer") << "integer" << "2147483647" << "2147483647" << 23u;
    QTest::newRow("bigint") << "bigint" << "-9223372036854775808" << "-9223372036854775808" << 20u;
    // The digits must pass as text: a double keeps about 17 significant digits and this value has
    // 23.
    QTest::newRow("numeric keeps every digit") << "numeric" << "12345678901234567890.125"
                                               << "12345678901234567890.125" << 1700u;
    QTest::newRow("double precision") << "double precision" << "1.5e3" << "1.5e3" << 701u;
    // The serial range ends at 2^32 - 1, above what a 4-byte integer holds, so the value goes out
    // as bigint (20).
    QTest::newRow("serial top") << "serial" << "4294967295" << "4294967295" << 20u;
    // Blanks are part of a character value and stay, whereas the smallint row loses its leading
    // blank.
    QTest::newRow("varchar unchanged") << "varchar" << " a;b " << " a;b " << 1043u;
    QTest::newRow("text unchanged") << "text" << "" << "" << 25u;
    QTest::newRow("date") << "date" << "2024/02/29" << "2024-02-29" << 1082u;
    // Milliseconds are written even when none were typed.
    QTest::newRow("time") << "time(6) without time zone" << "13:45:10" << "13:45:10.000" << 1083u;
    QTest::newRow("timestamp") << "timestamp(6) without time zone" << "2024-02-29 13:45:10"
                               << "2024-02-29 13:45:10.000" << 1114u;
    QTest::newRow("boolean True") << "boolean" << "True" << "true" << 16u;
    QTest::newRow("boolean FALSE") << "boolean" << "FALSE" << "false" << 16u;
    QTest::newRow("boolean 0") << "boolean" << "0" << "false" << 16u;
    QTest::newRow("boolean 7") << "boolean" << "7" << "true" << 16u;
    QTest::newRow("unknown type: unchanged, server decides") << "point" << "(1,2)" << "(1,2)" << 0u;
    QTest::newRow("no type") << "" << "x" << "x" << 0u;
    QTest::newRow("array literal as written") << "integer[]" << "{1,2}" << "{1,2}" << 0u;
    // Type names are matched by exact case: "Integer" is unknown, so "abc" passes unchecked with
    // type 0 instead of being refused.
    QTest::newRow("case matters") << "Integer" << "abc" << "abc" << 0u;
}

void TestSqlBind::bindValues()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, sent);
    QFETCH(uint, oid);
    const sqlbind::BindValue v = sqlbind::ConvertBindValue(QStringLiteral("x"), type, value);
    QCOMPARE(v.text, sent);
    QCOMPARE(v.typeOid, oid);
}

void TestSqlBind::refusedBindValues_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::newRow("smallint overflow") << "smallint" << "32768";
    QTest::newRow("integer text") << "integer" << "12a";
    // An empty text is refused for a number, neither read as 0 nor passed on, while the text type
    // accepts it.
    QTest::newRow("integer empty") << "integer" << "";
    QTest::newRow("integer fraction") << "integer" << "1.5";
    QTest::newRow("serial negative") << "serial" << "-1";
    // This is 2^32, one past the highest value accepted; bigserial shares the 32-bit limit with
    // serial.
    QTest::newRow("serial above 32 bits") << "bigserial" << "4294967296";
    QTest::newRow("numeric text") << "numeric" << "ten";
    QTest::newRow("date") << "date" << "2023-02-30";
    // PostgreSQL itself reads "yes" as true, but this conversion does not.
    QTest::newRow("boolean") << "boolean" << "yes";
    QTest::newRow("time") << "time(6) without time zone" << "25:00";
}

void TestSqlBind::refusedBindValues()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    try {
        sqlbind::ConvertBindValue(QStringLiteral("qty"), type, value);
        // Reached only when nothing was thrown; QFAIL records the failure and leaves the function.
        // An exception of another type is not caught here and fails the test as well.
        QFAIL("the value was taken");
    } catch (const qxui::Error &e) {
        // The message must name the parameter, so that a user with several values to fill in can
        // tell which one was refused.
        QVERIFY2(e.message().contains(QLatin1String("qty")), qPrintable(e.message()));
    }
}

QX_TEST_MAIN(TestSqlBind)
#include "tst_sqlbind.moc"
