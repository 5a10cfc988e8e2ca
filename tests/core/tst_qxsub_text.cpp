/*
 * Runs Qt Test checks that pin down how SQL scripts are split and written, how names are quoted,
 * shown and read back, and how types, captions, file names and object kinds turn into text. Where
 * a slot has a partner ending in _data, the partner fills a table first and the slot then runs
 * once per row, fetching the columns by name. The quoting and name tests share one piece of state,
 * the global qxOption.UseLowerName, which a test sets before the call and cleanup() puts back to
 * true. Several tests never set it, so their expected texts hold only while it is true.
 */
#include "qxtest.h"

#include "platform/base/objectkind.h"
#include "core/sql/qxsub_objtype.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_script.h"
#include "core/sql/qxsub_sqllines.h"
#include "core/sql/qxsub_text.h"
#include "core/sql/qxshownname.h"
#include "platform/text/qxtextfile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

// Identifier quoting, type texts, captions and the small text helpers.
class TestQxsubText : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and after each data row, even a failed one. A
    // row that turned the option off therefore cannot change the quoting that a later test
    // expects, such as quoteQualifiedName, whose results carry quotes around plain lower-case
    // names.
    void cleanup() { qxOption.UseLowerName = true; }

    // A script file ends its own lines with CR LF; line breaks inside a
    // literal, a quoted name, a comment or a dollar body stay as they were,
    // and the option that drops empty lines drops only the script's own.
    void scriptFileText_data()
    {
        // The list holds the script's lines without their ends, and the expected text spells out
        // each end. A break that belongs to the script shows as \r\n and one inside a token as a
        // bare \n, so a mix of both in one row is intended.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("dropEmpty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own lines") << QStringList{"CREATE TABLE t (", "  a int)", ";"} << false
                                   << "CREATE TABLE t (\r\n  a int)\r\n;\r\n";
        // Dropping is switched on here, yet the empty line between BEGIN and RETURN survives
        // because it lies inside the $b$ body. Only the breaks after LANGUAGE plpgsql and after
        // the semicolon are the script's own and get CR LF.
        QTest::newRow("dollar body") << QStringList{"CREATE FUNCTION f() RETURNS int AS $b$", "BEGIN", "", "RETURN 1;",
                                                    "END $b$ LANGUAGE plpgsql", ";"}
                                     << true
                                     << "CREATE FUNCTION f() RETURNS int AS $b$\nBEGIN\n\nRETURN 1;\nEND $b$ LANGUAGE plpgsql\r\n;\r\n";
        // The first item ends in a CR that belongs to the literal. Joined with the LF that
        // follows, it comes out as \r\n, which looks like a script line end but is the literal's
        // own content. The empty second item then adds just \n.
        QTest::newRow("literal keeps its CR LF") << QStringList{"COMMENT ON TABLE t IS 'a\r", "", "b'", ";"} << true
                                                 << "COMMENT ON TABLE t IS 'a\r\n\nb'\r\n;\r\n";
        QTest::newRow("quoted name") << QStringList{"CREATE TABLE \"a", "b\" (x int)", ";"} << false
                                     << "CREATE TABLE \"a\nb\" (x int)\r\n;\r\n";
        QTest::newRow("block comment") << QStringList{"/* one", "", "two */ SELECT 1", "", ";"} << true
                                       << "/* one\n\ntwo */ SELECT 1\r\n;\r\n";
        // The apostrophe in "it's" sits in a line comment and must not open a literal. If it did,
        // the following breaks would come out as bare LF and the empty line would count as part of
        // the text.
        QTest::newRow("line comment ends its line") << QStringList{"SELECT 1 -- it's", "", ";"} << false
                                                    << "SELECT 1 -- it's\r\n\r\n;\r\n";
        // One item may itself hold several lines. The CR LF and the LF in code both become CR LF,
        // while the LF between x and y lies in a literal and stays.
        QTest::newRow("lines holding several lines") << QStringList{"SELECT 1\r\nFROM t\nWHERE 'x\ny'", ";"} << false
                                                     << "SELECT 1\r\nFROM t\r\nWHERE 'x\ny'\r\n;\r\n";
        // An empty last item adds no line of its own even though dropping is off: the text ends
        // after the semicolon's CR LF. An empty item with others after it does give a line, as the
        // next row shows.
        QTest::newRow("trailing empty line") << QStringList{"SELECT 1", ";", ""} << false << "SELECT 1\r\n;\r\n";
        QTest::newRow("empty own lines kept") << QStringList{"", "SELECT 1", "", ";"} << false
                                              << "\r\nSELECT 1\r\n\r\n;\r\n";
        QTest::newRow("empty own lines dropped") << QStringList{"", "SELECT 1", "", ";"} << true << "SELECT 1\r\n;\r\n";
        QTest::newRow("nothing") << QStringList{} << false << "";
        QTest::newRow("literal open over several lines") << QStringList{"SELECT 'a", "", "b", "c' AS x", "", ";"} << true
                                                         << "SELECT 'a\n\nb\nc' AS x\r\n;\r\n";
        QTest::newRow("nested comment over lines") << QStringList{"/* a /* b", "*/ c", "*/ SELECT 1", ";"} << false
                                                   << "/* a /* b\n*/ c\n*/ SELECT 1\r\n;\r\n";
        // The body opened with $f$ ends only at the same tag. The $$ in the middle is plain
        // content, so the break after y remains LF.
        QTest::newRow("body holding another tag") << QStringList{"AS $f$", "x $$ y", "$f$", ";"} << false
                                                  << "AS $f$\nx $$ y\n$f$\r\n;\r\n";
        // The state at the end of the line counts, not whether the line holds a quote: 'a' is
        // closed, 'b is still open, so the break before c' is kept as LF.
        QTest::newRow("two literals on one line, one left open") << QStringList{"SELECT 'a', 'b", "c'", ";"} << false
                                                                 << "SELECT 'a', 'b\nc'\r\n;\r\n";
        // With no closing quote, everything to the end belongs to the literal. The empty line is
        // kept although dropping is on, the semicolon is literal text too, and only the very end
        // of the script gets CR LF.
        QTest::newRow("literal never closed") << QStringList{"SELECT 'a", "", ";"} << true << "SELECT 'a\n\n;\r\n";
        // In an E literal a backslash takes the next character with it, here first the line break
        // and later the quote in c\'. The doubled quote after b does not close it either, so the
        // literal ends at the quote after d and both breaks stay LF.
        QTest::newRow("escape literal over lines") << QStringList{"SELECT E'a\\", "b''", "c\\'d'", ";"} << false
                                                   << "SELECT E'a\\\nb''\nc\\'d'\r\n;\r\n";
        // A CR at the end of an item in code merges with the item's own line end into one CR LF.
        // Written separately it would give \r\r\n, or a blank line too many.
        QTest::newRow("CR ending a line") << QStringList{"SELECT 1\r", "", ";"} << false << "SELECT 1\r\n\r\n;\r\n";
    }
    // The text written into a file is the same text, whether it is made at
    // once or written a piece at a time.
    void scriptFileText()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, dropEmpty);
        QFETCH(QString, expected);
        QCOMPARE(ScriptFileText(lines, dropEmpty), expected);
        // The same row goes through the second route, the writer that works on a device. The
        // buffer stands for the file in memory, and UTF-8 is used so the bytes can be decoded and
        // compared with the same expected text.
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        WriteScriptFileText(lines, dropEmpty, &file, qxtext::Encoding::UTF8);
        QCOMPARE(QString::fromUtf8(file.data()), expected);
    }

    // A script far larger than one write: the file holds the same bytes as
    // the whole text encoded at once, in every encoding (UTF-7 carries its
    // state across characters), characters outside the BMP and a literal
    // that runs over many lines included.
    void scriptFileWrittenInPieces_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("utf-8") << int(qxtext::Encoding::UTF8);
        QTest::newRow("shift-jis") << int(qxtext::Encoding::Ansi);
        QTest::newRow("utf-16") << int(qxtext::Encoding::UTF16LE);
        QTest::newRow("utf-7") << int(qxtext::Encoding::UTF7);
    }
    void scriptFileWrittenInPieces()
    {
        QFETCH(int, code);
        const auto encoding = qxtext::Encoding(code);
        // The lines and the expected text are built side by side by hand, so the expectation does
        // not come from ScriptFileText, the function the writer has to agree with.
        QStringList lines;
        QString expected;
        for (int i = 0; i < 4000; ++i) {
            const QString line = QString("  c%1 varchar(20) DEFAULT '顧客%1',").arg(i);
            lines << line;
            expected += line + "\r\n";
            // Eight times, at 0, 500 and so on up to 3500, a literal stays open over three items.
            // Its inner breaks are expected as \n and only the last as \r\n, which checks that the
            // open-literal state is carried along through a long script. The emoji is a surrogate
            // pair in UTF-16, which must not be torn apart between two writes.
            if (i % 500 == 0) {
                const QString open = QString("  note%1 text DEFAULT 'a\U0001F600").arg(i);
                lines << open << "" << "b'";
                expected += open + "\n\nb'\r\n";
            }
        }
        // a run of characters UTF-7 encodes together, over many tokens
        const QString packed = QString("顧客*").repeated(20000);
        lines << packed << ";";
        expected += packed + "\r\n;\r\n";
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        {
            // The loss object is created before the write and read before its block ends, so the
            // check sees what the writer itself reported. The comparison works both ways:
            // Shift-JIS must report a loss, and the three Unicode encodings must report none.
            qxtext::EncodingLoss loss;
            WriteScriptFileText(lines, false, &file, encoding);
            // Shift-JIS cannot hold the emoji: it is noted as lost.
            QCOMPARE(!loss.lost().isEmpty(), encoding == qxtext::Encoding::Ansi);
        }
        // Bytes are compared rather than decoded text, since two different UTF-7 byte sequences
        // can decode to the same characters. The whole text is encoded here, after the loss object
        // is gone, so its own loss does not mix with the writer's.
        QCOMPARE(file.data(), qxtext::encode(expected, encoding));
    }

    // SQL typed in an editor as it goes to the server: the editor's line
    // ends (CR LF, LF or a lone CR) become LF in code, while a CR inside a
    // literal, a quoted name, a comment or a dollar body stays.
    void sqlTextLines_data()
    {
        // The result is a list to be joined with LF. A line item may therefore still hold a CR, at
        // its end or in its middle, and that CR is part of a token, not a leftover line end.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF line ends") << "SELECT 1\r\nFROM t\r\n;" << QStringList{"SELECT 1", "FROM t", ";"};
        QTest::newRow("CR line ends") << "SELECT 1\rFROM t\r;" << QStringList{"SELECT 1", "FROM t", ";"};
        QTest::newRow("LF line ends") << "SELECT 1\nFROM t" << QStringList{"SELECT 1", "FROM t"};
        QTest::newRow("blank line") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
        // LF splits the list even inside a literal, but the CR before it is kept at the end of the
        // first item, so joining with LF gives back r\r\ns unchanged. The lone CR between u and v
        // does not split at all, whereas the CR LF after the closing quote is a line end and its
        // CR goes.
        QTest::newRow("E literal") << "SELECT E'r\r\ns', E'u\rv'\r\n;"
                                   << QStringList{"SELECT E'r\r", "s', E'u\rv'", ";"};
        QTest::newRow("plain literal") << "SELECT 'a\rb'" << QStringList{"SELECT 'a\rb'"};
        QTest::newRow("quoted name") << "SELECT 1 AS \"x\ry\"" << QStringList{"SELECT 1 AS \"x\ry\""};
        QTest::newRow("block comment") << "/* a\r\nb */\r\nSELECT 1" << QStringList{"/* a\r", "b */", "SELECT 1"};
        // A line comment ends at the line break, so the CR before the LF is not comment content
        // and is dropped. Compare the block comment row, where the CR inside stays.
        QTest::newRow("line comment ends at CR") << "SELECT 1 -- c\r\nFROM t" << QStringList{"SELECT 1 -- c", "FROM t"};
        QTest::newRow("dollar body") << "AS $f$a\r\nb\rc$f$\r\n;" << QStringList{"AS $f$a\r", "b\rc$f$", ";"};
        // A literal still open at the end of the text follows the rule for literals all the same:
        // its CR stays at the end of the first item.
        QTest::newRow("literal never closed") << "SELECT 'a\r\nb" << QStringList{"SELECT 'a\r", "b"};
    }
    void sqlTextLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(SqlTextLines(text), lines);
    }

    // A script written into a file that cannot take it all (a full disk:
    // here a size limit, the system cutting a large write short without an
    // error on the file) stops with the file's name and the reason.
    void scriptFileCutShortThrows()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("out.sql"));
        // Each line takes 37 bytes plus the digits of its number, CR LF included, which makes
        // about 120 KB for 3000 lines. That is far beyond the 10,000 bytes allowed below, so the
        // write cannot fit however it is divided.
        QStringList lines;
        for (int i = 0; i < 3000; ++i)
            lines << QStringLiteral("SELECT %1 AS column_with_a_long_name;").arg(i);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString message;
        {
            // The limit object lives only in this block, and the flush is inside it as well, so
            // bytes that QFile still holds back are pushed out while the limit applies. If nothing
            // throws, message stays empty and both checks after the block fail.
            const qxtest::FileSizeLimit limit(10000);
            try {
                WriteScriptFileText(lines, false, &file, qxtext::Encoding::UTF8);
                file.flush();
            } catch (const qxtext::FileError &e) {
                message = e.message();
            }
        }
        QVERIFY2(message.contains(QStringLiteral("ファイルに書き込めません")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("out.sql")), qPrintable(message));
    }

    // Covers names that may already be quoted by whoever typed them. A text that is one
    // well-formed quoted name without blanks passes through; anything else is quoted as a whole,
    // with its inner quotes doubled, if the option or its characters call for it.
    void quoteIdent_data()
    {
        QTest::addColumn<bool>("upperNames");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // option off: only names that need it are quoted
        QTest::newRow("off lower") << false << "emp" << "emp";
        QTest::newRow("off mixed case") << false << "Emp" << "\"Emp\"";
        QTest::newRow("off hyphen") << false << "my-tab" << "\"my-tab\"";
        QTest::newRow("off blank") << false << "my tab" << "\"my tab\"";
        // The inner quote is doubled and a pair is put around the result, so a"b becomes "a""b".
        // Without the doubling the server would end the name after a.
        QTest::newRow("off inner quote") << false << "a\"b" << "\"a\"\"b\"";
        QTest::newRow("off paren") << false << "f(x)" << "\"f(x)\"";
        QTest::newRow("off wide paren") << false << "a（b）" << "\"a（b）\"";
        QTest::newRow("off at") << false << "a@b" << "\"a@b\"";
        QTest::newRow("off equals") << false << "a=b" << "\"a=b\"";
        QTest::newRow("off leading blank") << false << " emp" << "\" emp\"";
        // With the option off an empty name stays empty and no pair of quotes is made from it.
        // With the option on the same input gives "", as a later row shows.
        QTest::newRow("off empty") << false << "" << "";
        QTest::newRow("off quoted stays") << false << "\"Emp\"" << "\"Emp\"";
        // A blank inside quotes decides the case: this text is not accepted as already quoted, so
        // its quotes count as part of the name, are doubled and get another pair around them. That
        // makes three quotes on each side.
        QTest::newRow("off quoted with blank") << false << "\"a b\"" << "\"\"\"a b\"\"\"";
        // Letters of any script, digits after the first place, the underscore and the dollar sign
        // need no quotes. The next group shows a digit in first place, which does.
        QTest::newRow("off letters of any script") << false << "社員_1$" << "社員_1$";
        // a name that could end the identifier or the statement is quoted
        QTest::newRow("off semicolon") << false << "a;drop/**/table/**/t" << "\"a;drop/**/table/**/t\"";
        QTest::newRow("off digit first") << false << "1abc" << "\"1abc\"";
        // The text begins and ends with a double quote, but the one after x is single, so it
        // closes the name early. Looking only at the first and last character would let the rest
        // through as SQL; instead all three inner quotes are doubled and the whole becomes one
        // name.
        QTest::newRow("off not one quoted name") << false << "\"x\";drop\"" << "\"\"\"x\"\";drop\"\"\"";
        QTest::newRow("off quoted, doubled quote") << false << "\"a\"\"b\"" << "\"a\"\"b\"";
        // key words the server cannot take as a bare name are always quoted
        QTest::newRow("off reserved word") << false << "user" << "\"user\"";
        QTest::newRow("off reserved word, table") << false << "table" << "\"table\"";
        // PostgreSQL has key words that are barred only in some places: left may name a function
        // and int may name a column, but neither works everywhere. Both groups are quoted just
        // like the fully reserved words, while an unreserved word such as data stays bare.
        QTest::newRow("off function-name word") << false << "left" << "\"left\"";
        QTest::newRow("off column-name word") << false << "int" << "\"int\"";
        QTest::newRow("off word that only begins like one") << false << "users" << "users";
        QTest::newRow("off unreserved word") << false << "data" << "data";
        // option on: every name that does not begin with a double quote
        QTest::newRow("on lower") << true << "emp" << "\"emp\"";
        QTest::newRow("on empty") << true << "" << "\"\"";
        QTest::newRow("on quoted stays") << true << "\"Emp\"" << "\"Emp\"";
        QTest::newRow("on quoted with blank") << true << "\"a b\"" << "\"\"\"a b\"\"\"";
    }
    void quoteIdent()
    {
        QFETCH(bool, upperNames);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The row's flag reaches the quoting only through this global, so it has to be set before
        // qxNameCase() is evaluated in the call below.
        qxOption.UseLowerName = upperNames;
        QCOMPARE(sqltext::quoteIdent(name, qxNameCase()), expected);
    }

    // Names read from the catalog: never taken as already quoted.
    void quoteCatalogIdent_data()
    {
        QTest::addColumn<bool>("upperNames");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The difference from quoteIdent is that quotes in the input are content here. The text
        // "t" with its quotes is passed through there but becomes """t""" here, because the
        // catalog gives the name itself and a table can really have quotes in its name.
        QTest::newRow("on plain") << true << "t" << "\"t\"";
        QTest::newRow("on looks quoted") << true << "\"t\"" << "\"\"\"t\"\"\"";
        QTest::newRow("off looks quoted") << false << "\"t\"" << "\"\"\"t\"\"\"";
        // The input holds four quotes. Each is doubled and one pair goes around the whole, which
        // gives three quotes, a, four quotes, b and three quotes.
        QTest::newRow("off looks quoted, doubled") << false << "\"a\"\"b\"" << "\"\"\"a\"\"\"\"b\"\"\"";
        QTest::newRow("off lower stays") << false << "emp" << "emp";
        QTest::newRow("off mixed case") << false << "Emp" << "\"Emp\"";
        QTest::newRow("off statement") << false << "x;drop table t" << "\"x;drop table t\"";
        QTest::newRow("off reserved word") << false << "select" << "\"select\"";
    }
    void quoteCatalogIdent()
    {
        QFETCH(bool, upperNames);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        qxOption.UseLowerName = upperNames;
        QCOMPARE(sqltext::quoteCatalogIdent(name, qxNameCase()), expected);
    }

    // A table name from the settings, with or without its schema, becomes
    // quoted identifiers and nothing else.
    void quoteQualifiedName_data()
    {
        // No row sets the option, so these expectations use its value of true, under which plain
        // lower-case parts are quoted too.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("schema and table") << "public.names" << "\"public\".\"names\"";
        QTest::newRow("table only") << "names" << "\"names\"";
        // Only the first dot outside quotes parts schema from table; later dots belong to the
        // table name, so a.b.c gives "a" and "b.c". In the next row the dot in "My.Schema" is
        // inside quotes and does not split.
        QTest::newRow("first dot splits") << "a.b.c" << "\"a\".\"b.c\"";
        QTest::newRow("quoted parts") << "\"My.Schema\".\"T\"" << "\"My.Schema\".\"T\"";
        QTest::newRow("function call") << "mk()" << "\"mk()\"";
        QTest::newRow("statement, no schema") << "t; CREATE TABLE x(a int)" << "\"t; CREATE TABLE x(a int)\"";
        QTest::newRow("statement in the table part")
            << "s.t; CREATE TABLE x(a int)" << "\"s\".\"t; CREATE TABLE x(a int)\"";
        // a setting names a table with blanks at its ends in double quotes;
        // a part typed without them loses the blanks around it
        QTest::newRow("quoted table, edge blanks") << "s8.\" nt8\"" << "\"s8\".\" nt8\"";
        QTest::newRow("quoted schema, edge blank") << "\" s8\".nt8" << "\" s8\".\"nt8\"";
        // Blanks outside the quotes are dropped and blanks inside them are kept: the parts come
        // out as "s8 " and "nt8 ", each with its trailing blank.
        QTest::newRow("quoted parts, blanks around them") << " \"s8 \" . \"nt8 \" " << "\"s8 \".\"nt8 \"";
        QTest::newRow("typed parts, blanks around them") << " s8 . nt8 " << "\"s8\".\"nt8\"";
        QTest::newRow("quoted, no schema") << "\" nt8\"" << "\" nt8\"";
        // The quote after t closes the name early, so the text is not one quoted name even though
        // it ends in a quote. It is taken literally, with all its quotes doubled, and the
        // statement behind it ends up inside a single identifier.
        QTest::newRow("quote that ends early") << "\"t\"; CREATE TABLE x(a int); --\""
                                             << "\"\"\"t\"\"; CREATE TABLE x(a int); --\"\"\"";
    }
    void quoteQualifiedName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QuoteQualifiedName(text, qxNameCase()), expected);
    }

    // Covers the two ways of splitting: at commas when commaList is true, where the rows leave the
    // delimiter empty, and at the given delimiter otherwise. Each part is then quoted by the rules
    // of the name-case option and joined again with the same separator.
    void quoteIdentList_data()
    {
        QTest::addColumn<bool>("upperNames");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("commaList");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma, blank kept") << false << "a b,C" << true << "" << "\"a b\",\"C\"";
        QTest::newRow("comma, lower stays") << false << "a,b" << true << "" << "a,b";
        // The comma inside the quoted item does not split it. A plain split would give two halves
        // with one quote each.
        QTest::newRow("comma, quoted item") << false << "\"x,y\",z" << true << "" << "\"x,y\",z";
        QTest::newRow("dotted") << false << "s.T" << false << "." << "s.\"T\"";
        QTest::newRow("dotted, option on") << true << "s.t" << false << "." << "\"s\".\"t\"";
        // When the delimiter does not occur, the text comes back as it is, even with the option on
        // and with a blank and capitals in it. A caller that wants a single name quoted cannot
        // rely on this function for it.
        QTest::newRow("no delimiter untouched") << true << "My Type" << false << "." << "My Type";
        // The empty item before the comma is dropped together with its separator, so ",a" gives a
        // and not ",a".
        QTest::newRow("empty first item") << false << ",a" << true << "" << "a";
    }
    void quoteIdentList()
    {
        QFETCH(bool, upperNames);
        QFETCH(QString, text);
        QFETCH(bool, commaList);
        QFETCH(QString, delimiter);
        QFETCH(QString, expected);
        qxOption.UseLowerName = upperNames;
        QCOMPARE(QuoteIdentList(text, commaList, delimiter, qxNameCase()), expected);
    }

    // Covers both directions: making a literal, and taking quotes off. UnquoteIdent reads a name
    // and undoes doubled quotes, whereas StripDoubleQuotes only removes an outer pair and leaves
    // the inside alone.
    void literalsAndUnquoting()
    {
        QCOMPARE(QuoteLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
        QCOMPARE(QuoteLiteral(QString()), QStringLiteral("''"));
        // a backslash means the same whatever standard_conforming_strings is
        QCOMPARE(QuoteLiteral(QStringLiteral("a\\b")), QStringLiteral("E'a\\\\b'"));
        // Both special characters together: the backslash is doubled, which calls for the E
        // prefix, and the quote is doubled as well. The last three quotes are thus the doubled one
        // and the closing one.
        QCOMPARE(QuoteLiteral(QStringLiteral("\\'")), QStringLiteral("E'\\\\'''"));
        // Reading stops at the closing quote, so .x is dropped and the doubled quote becomes a
        // single one. In the next line the closing quote is missing and everything after the
        // opening one is taken.
        QCOMPARE(UnquoteIdent(QStringLiteral("\"A\"\"B\".x")), QStringLiteral("A\"B"));
        QCOMPARE(UnquoteIdent(QStringLiteral("\"open")), QStringLiteral("open"));
        QCOMPARE(UnquoteIdent(QStringLiteral("plain")), QStringLiteral("plain"));
        // The doubled quote inside stays doubled here, unlike with UnquoteIdent. A text that is a
        // single quote gives an empty string, and one with no closing quote is returned unchanged.
        QCOMPARE(StripDoubleQuotes(QStringLiteral("\"a\"\"b\"")), QStringLiteral("a\"\"b"));
        QCOMPARE(StripDoubleQuotes(QStringLiteral("\"")), QString());
        QCOMPARE(StripDoubleQuotes(QStringLiteral("\"ab")), QStringLiteral("\"ab"));
    }

    // An access item reads grantee=privileges/grantor. PostgreSQL leaves the grantee empty for a
    // grant to everyone, which is shown as public, and puts a star after a privilege that may be
    // passed on.
    void splitAclItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("grantee");
        QTest::addColumn<QString>("privileges");
        QTest::newRow("owner grant") << "joe=arwdDxt/postgres" << "joe" << "arwdDxt";
        QTest::newRow("public") << "=r/postgres" << "public" << "r";
        QTest::newRow("grant option") << "alice=r*w/postgres" << "alice" << "r*w";
        QTest::newRow("other grantor") << "bob=r/alice" << "bob" << "r";
        // The = and the / inside the quoted grantee are part of the role name, so the separators
        // have to be looked for outside the quotes. The result is the bare name my=user/x.
        QTest::newRow("quoted grantee") << "\"my=user/x\"=rw/postgres" << "my=user/x" << "rw";
        QTest::newRow("quoted grantor") << "joe=r/\"Big/Boss\"" << "joe" << "r";
        // Without an = there is no grantee part: the result is public, and the privileges are what
        // stands before the slash.
        QTest::newRow("no equals") << "r/postgres" << "public" << "r";
    }
    void splitAclItem()
    {
        QFETCH(QString, item);
        QFETCH(QString, grantee);
        QFETCH(QString, privileges);
        QString g, p;
        // The two results come back through the last two arguments. The second argument is
        // postgres in every row, and the row whose grantor is alice gives no different form of
        // result.
        SplitAclItem(item, QStringLiteral("postgres"), g, p);
        QCOMPARE(g, grantee);
        QCOMPARE(p, privileges);
    }

    // One type and its catalog modifier go through three functions: the full type text, the
    // modifier alone, and the type with its interval fields but without precision. The modifier is
    // packed differently per type, and -1 means there is none.
    void typeTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("typmod");
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("typeMod");
        QTest::addColumn<QString>("intervalType");
        // For numeric the modifier is precision times 65536 plus scale, plus 4. So 655366 less 4
        // is 655362, which is 10 * 65536 + 2. In the next row the scale is 0: the full text still
        // writes (10,0), but the modifier alone is just 10.
        QTest::newRow("numeric 10,2") << "numeric" << 655366 << "numeric(10,2)" << "10,2" << "numeric";
        QTest::newRow("numeric 10,0") << "numeric" << 655364 << "numeric(10,0)" << "10" << "numeric";
        QTest::newRow("numeric none") << "numeric" << -1 << "numeric" << "" << "numeric";
        // Character types also store their length plus 4, so 24 means 20, while bit varying and
        // the time types below store the plain number. For arrays the length goes before the
        // brackets.
        QTest::newRow("varchar array") << "character varying[]" << 24 << "character varying(20)[]" << "20"
                                       << "character varying[]";
        QTest::newRow("bit varying") << "bit varying" << 8 << "bit varying(8)" << "8" << "bit varying";
        // The precision belongs after the first word, not at the end: timestamp(3) with time zone
        // is valid SQL and timestamp with time zone(3) is not.
        QTest::newRow("timestamptz") << "timestamp with time zone" << 3 << "timestamp(3) with time zone"
                                     << "3" << "timestamp with time zone";
        QTest::newRow("time array") << "time without time zone[]" << 0 << "time(0) without time zone[]"
                                    << "0" << "time without time zone[]";
        // The upper 16 bits tell the fields and the lower 16 the precision: 470286339 is 7176 *
        // 65536 + 3. The mask 7176 is 8 + 1024 + 2048 + 4096, the bits for day, hour, minute and
        // second.
        QTest::newRow("interval day to second 3")
            << "interval" << 470286339 << "interval DAY TO SECOND (3)" << "3" << "interval DAY TO SECOND";
        // A lower half of 65535 means that no precision was given. It must not be printed as a
        // number, so the modifier text is empty and the type text ends after the fields.
        QTest::newRow("interval day to second none")
            << "interval" << (7176 * 65536 + 65535) << "interval DAY TO SECOND" << "" << "interval DAY TO SECOND";
        QTest::newRow("interval year to month") << "interval" << (6 * 65536 + 65535)
                                                << "interval YEAR TO MONTH" << "" << "interval YEAR TO MONTH";
        QTest::newRow("interval month with precision (not written by the catalog)")
            << "interval" << (2 * 65536 + 3) << "interval" << "" << "interval";
        // A mask of 32767 has all field bits set and means a plain interval, so no fields are
        // named and only the precision is written, before the array brackets.
        QTest::newRow("interval all fields 6") << "interval[]" << (32767 * 65536 + 6) << "interval (6)[]"
                                               << "6" << "interval[]";
        QTest::newRow("interval second array") << "interval[]" << (4096 * 65536 + 2)
                                               << "interval SECOND (2)[]" << "2" << "interval SECOND[]";
        QTest::newRow("plain name") << "integer" << -1 << "integer" << "" << "integer";
        // A qualified name has each part quoted under the name-case option, but only in the full
        // type text; the interval text returns it as given. The next row, without a dot, loses its
        // quotes instead.
        QTest::newRow("user type, qualified") << "public.MyType" << -1 << "\"public\".\"MyType\"" << ""
                                              << "public.MyType";
        QTest::newRow("user type, quotes removed") << "\"My Type\"" << -1 << "My Type" << "" << "\"My Type\"";
    }
    void typeTexts()
    {
        QFETCH(QString, type);
        QFETCH(int, typmod);
        QFETCH(QString, dataType);
        QFETCH(QString, typeMod);
        QFETCH(QString, intervalType);
        qxOption.UseLowerName = true;
        QCOMPARE(GetDataTypeText(type, typmod, qxNameCase()), dataType);
        QCOMPARE(GetTypeModText(type, typmod), typeMod);
        QCOMPARE(GetIntervalTypeText(type, typmod), intervalType);
    }

    // The three values after the type are the character length, the precision and the scale, in
    // that order. Which of them count depends on the type: varchar uses the first, numeric the
    // other two, and bit takes its length from the second.
    void columnLengthText()
    {
        const QVariant null;
        QCOMPARE(GetColumnLengthText(QStringLiteral("varchar"), 20, null, null), QStringLiteral("20"));
        // A scale without a precision cannot be written as a modifier, so the result is empty
        // rather than a lone 2.
        QCOMPARE(GetColumnLengthText(QStringLiteral("numeric"), null, null, 2), QString());
        QCOMPARE(GetColumnLengthText(QStringLiteral("numeric"), null, 10, null), QStringLiteral("10"));
        QCOMPARE(GetColumnLengthText(QStringLiteral("numeric[]"), null, 10, 2), QStringLiteral("10,2"));
        QCOMPARE(GetColumnLengthText(QStringLiteral("bit"), null, 8, null), QStringLiteral("8"));
        // All three values are filled in, but integer takes no length in SQL, so none of them may
        // show.
        QCOMPARE(GetColumnLengthText(QStringLiteral("integer"), 4, 32, 0), QString());
    }

    // The kind picks the layout, with the database, host and port at the end of each non-empty
    // one. Kind 4 is the one that adds the arguments, and leaves the brackets out when there are
    // none; kinds 0 and 3 get arguments here and must not show them. A number outside 0 to 6 gives
    // an empty caption.
    void captions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("caption");
        QTest::newRow("0") << 0 << "f(a int)" << "postgres @ db1/host1:5432";
        QTest::newRow("1") << 1 << "" << "postgres @ db1/host1:5432:public";
        QTest::newRow("2") << 2 << "" << "public @ db1/host1:5432";
        QTest::newRow("3") << 3 << "a int" << "public.trg @ db1/host1:5432";
        QTest::newRow("4 with args") << 4 << "a int" << "public.trg(a int) @ db1/host1:5432";
        QTest::newRow("4 without args") << 4 << "" << "public.trg @ db1/host1:5432";
        QTest::newRow("5") << 5 << "" << "public.emp.trg @ db1/host1:5432";
        QTest::newRow("6") << 6 << "" << "trg @ db1/host1:5432";
        QTest::newRow("7") << 7 << "" << "";
        QTest::newRow("-1") << -1 << "" << "";
    }
    void captions()
    {
        QFETCH(int, kind);
        QFETCH(QString, params);
        QFETCH(QString, caption);
        // All nine arguments are strings, so two swapped by mistake would still compile. Each has
        // a value of its own here, which makes a swap show up in the caption.
        const TRecParam p = MakeRecParam(QStringLiteral("host1"), QStringLiteral("db1"), QStringLiteral("public"),
                                         QStringLiteral("5432"), QStringLiteral("postgres"),
                                         QStringLiteral("secret"), QStringLiteral("trg"), params,
                                         QStringLiteral("emp"));
        QCOMPARE(p.strPassword, QStringLiteral("secret"));
        const QString full = GetRecParamCaption(p, kind, false);
        QCOMPARE(full, caption);
        QVERIFY(!full.contains(QLatin1String("secret")));
        const QString cut = GetRecParamCaption(p, kind, true);
        // A caption of more than 12 characters is cut to its first 10 and an ellipsis, so kind 0
        // becomes "postgres @" followed by the ellipsis. Up to 12 characters it stays whole, as
        // the empty ones do here.
        QCOMPARE(cut, full.size() > 12 ? full.left(10) + QChar(0x2026) : full);
    }

    // Twins that differ only in blanks get captions of their own; other
    // names are written as they are.
    void captionsOfTwins()
    {
        // Fixes everything but schema, table and object, and uses kind 5, the layout that shows
        // all three names, so a blank in any of them has a place to appear.
        auto caption = [](const QString &schema, const QString &table, const QString &object) {
            return GetRecParamCaption(MakeRecParam(QStringLiteral("h"), QStringLiteral("d"), schema, QStringLiteral("1"),
                                                   QStringLiteral("u"), QString(), object, QString(), table),
                                      5, false);
        };
        QCOMPARE(caption(QStringLiteral("s8"), QStringLiteral(" t8"), QStringLiteral("r8")),
                 QStringLiteral("s8.\" t8\".r8 @ d/h:1"));
        QCOMPARE(caption(QStringLiteral("s8"), QStringLiteral("t8 "), QStringLiteral("r8")),
                 QStringLiteral("s8.\"t8 \".r8 @ d/h:1"));
        QCOMPARE(caption(QStringLiteral(" s8"), QStringLiteral("t8"), QStringLiteral("r8")),
                 QStringLiteral("\" s8\".t8.r8 @ d/h:1"));
        QCOMPARE(caption(QStringLiteral("s8"), QStringLiteral("t8"), QStringLiteral("r8")), QStringLiteral("s8.t8.r8 @ d/h:1"));
    }

    // Names that hold the marks a caption joins its parts with (a dot,
    // " @ ", "/", brackets) or a quote are written in double quotes: pairs
    // whose parts joined by dots read alike get captions of their own.
    void captionsOfDottedNames_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        // This row and the next are a pair: schema a.b with object c, and schema a with object
        // b.c. Joined without quotes both would read a.b.c; quoting the part that holds the dot
        // keeps them apart.
        QTest::newRow("dotted schema") << "u" << "d" << "a.b" << "" << "c" << 3 << "\"a.b\".c @ d/h:1";
        QTest::newRow("dotted table") << "u" << "d" << "a" << "" << "b.c" << 3 << "a.\"b.c\" @ d/h:1";
        QTest::newRow("dotted trigger") << "u" << "d" << "s8" << "t8" << "g.h" << 5 << "s8.t8.\"g.h\" @ d/h:1";
        QTest::newRow("dotted table of a trigger") << "u" << "d" << "s8" << "t8.g" << "h" << 5
                                                   << "s8.\"t8.g\".h @ d/h:1";
        QTest::newRow("inner quote") << "u" << "d" << "s" << "" << "a\"b" << 3 << "s.\"a\"\"b\" @ d/h:1";
        QTest::newRow("bracket") << "u" << "d" << "s" << "" << "f(x" << 3 << "s.\"f(x\" @ d/h:1";
        QTest::newRow("dotted role") << "u" << "d" << "" << "" << "r.a" << 6 << "\"r.a\" @ d/h:1";
        // Again a pair with the next row: user "u @ d" on database e, and user u on database "d @
        // e", would both begin with u @ d @ e if no quotes were written.
        QTest::newRow("user with an at") << "u @ d" << "e" << "" << "" << "" << 0 << "\"u @ d\" @ e/h:1";
        QTest::newRow("database with an at") << "u" << "d @ e" << "" << "" << "" << 0 << "u @ \"d @ e\"/h:1";
        QTest::newRow("database with a slash") << "u" << "d/e" << "" << "" << "" << 0 << "u @ \"d/e\"/h:1";
        QTest::newRow("japanese") << "u" << "d" << QStringLiteral("表") << "" << QStringLiteral("列") << 3
                                  << QStringLiteral("表.列 @ d/h:1");
    }
    void captionsOfDottedNames()
    {
        QFETCH(QString, user);
        QFETCH(QString, database);
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, object);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QCOMPARE(GetRecParamCaption(MakeRecParam(QStringLiteral("h"), database, schema, QStringLiteral("1"), user,
                                                 QString(), object, QString(), table),
                                    kind, false),
                 caption);
    }

    // A type in a list of argument types: overloads whose types share a
    // name read apart, a type of the session's schema is bare where its
    // name reads as that type, and a name holding the list's marks reads
    // as one.
    void argumentTypeCaptions_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("session");         // the session's schema
        QTest::addColumn<bool>("catalogHasName");     // pg_catalog has a type of the name
        QTest::addColumn<QString>("shown");
        QTest::newRow("built in") << "pg_catalog" << "text" << "public" << true << "text";
        QTest::newRow("built-in array") << "pg_catalog" << "_int4" << "public" << true << "_int4";
        // PostgreSQL searches pg_catalog first unless told otherwise, so a bare text means the
        // built-in type even while public is the session's schema. The name therefore has to carry
        // its schema, and catalogHasName is what tells this case from the session's own types
        // below.
        QTest::newRow("its twin in the session's schema") << "public" << "text" << "public" << true << "public.text";
        QTest::newRow("twin's array in the session's schema") << "public" << "_text" << "public" << true << "public._text";
        QTest::newRow("the session's own") << "public" << "表型" << "public" << false << "表型";
        QTest::newRow("the session's own array") << "public" << "_表型" << "public" << false << "_表型";
        QTest::newRow("another schema's") << "other" << "MyT" << "public" << false << "other.MyT";
        QTest::newRow("another session schema's own") << "other" << "MyT" << "other" << false << "MyT";
        QTest::newRow("public from another session") << "public" << "表型" << "other" << false << "public.表型";
        // With no session schema nothing but a built-in type can be bare, so the schema is
        // written.
        QTest::newRow("no session schema") << "public" << "表型" << "" << false << "public.表型";
        // Schemas are compared with case: Public and public are two schemas, and the type is not
        // the session's own.
        QTest::newRow("the session schema's case twin") << "Public" << "t" << "public" << false << "Public.t";
        // A schema whose name differs from pg_catalog by a leading blank is not the catalog. The
        // type gets its schema, in quotes so that the blank can be seen.
        QTest::newRow("schema named like the catalog, blank") << " pg_catalog" << "text" << "public" << true
                                                              << "\" pg_catalog\".text";
        QTest::newRow("dotted schema") << "a.b" << "c" << "public" << false << "\"a.b\".c";
        QTest::newRow("dotted session schema's own") << "a.b" << "c" << "a.b" << false << "c";
        QTest::newRow("dotted type") << "a" << "b.c" << "public" << false << "a.\"b.c\"";
        QTest::newRow("dotted type of the session") << "a" << "b.c" << "a" << false << "\"b.c\"";
        QTest::newRow("comma in the type") << "s" << "x,y" << "public" << false << "s.\"x,y\"";
        // A comma separates the arguments in a list, so a name holding one is quoted even when the
        // schema is left out.
        QTest::newRow("comma in a built-in name") << "pg_catalog" << "x,y" << "public" << true << "\"x,y\"";
        QTest::newRow("trailing blank") << "s" << "t " << "public" << false << "s.\"t \"";
        QTest::newRow("trailing blank, the session's") << "s" << "t " << "s" << false << "\"t \"";
    }
    void argumentTypeCaptions()
    {
        QFETCH(QString, schema);
        QFETCH(QString, name);
        QFETCH(QString, session);
        QFETCH(bool, catalogHasName);
        QFETCH(QString, shown);
        QCOMPARE(CaptionTypeName(schema, name, session, catalogHasName), shown);
    }

    // A name is shown in quotes when it has a blank or an invisible character at an edge, or
    // begins with a quote. Blanks and quotes in the middle do not need it, but once a name is
    // quoted its inner quotes are doubled, as the row with both shows.
    void shownAndTypedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "t8" << "t8";
        QTest::newRow("inner blank") << "t 8" << "t 8";
        QTest::newRow("leading blank") << " t8" << "\" t8\"";
        QTest::newRow("trailing blank") << "t8 " << "\"t8 \"";
        QTest::newRow("one blank") << " " << "\" \"";
        QTest::newRow("tab") << "t8\t" << "\"t8\t\"";
        QTest::newRow("zero width") << QStringLiteral("t8\u200B") << QStringLiteral("\"t8\u200B\"");
        QTest::newRow("leading quote") << "\"x\"" << "\"\"\"x\"\"\"";
        QTest::newRow("inner quote") << "a\"b" << "a\"b";
        QTest::newRow("quote and blank") << " a\"b" << "\" a\"\"b\"";
        QTest::newRow("japanese") << QStringLiteral("表") << QStringLiteral("表");
    }
    // Shown so twins read apart, and the shown text typed back names the
    // same object while names keep their case.
    void shownAndTypedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(ShownName(name), shown);
        QCOMPARE(NameOfTyped(shown), name);
        // Blanks around the quoted form are not part of the name, so the text typed with stray
        // blanks has to give the same name, including the blanks inside the quotes.
        if (shown.startsWith(QLatin1Char('"')))
            QCOMPARE(NameOfTyped(QLatin1Char(' ') + shown + QLatin1Char(' ')), name);
    }

    // The text a box offers for a name reads back as that name under either
    // setting of the name-case option.
    void typedFormReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folded");   // offered while names are folded
        QTest::addColumn<QString>("kept");     // offered while they keep their case
        QTest::newRow("plain") << "t8" << "t8" << "t8";
        // While names are folded, a bare T8 would be read back as t8, so it is offered in quotes.
        // With case kept, the bare text is enough.
        QTest::newRow("capitals") << "T8" << "\"T8\"" << "T8";
        QTest::newRow("umlaut") << "äb" << "äb" << "äb";
        QTest::newRow("leading blank") << " t8" << "\" t8\"" << "\" t8\"";
        QTest::newRow("trailing tab") << "t8\t" << "\"t8\t\"" << "\"t8\t\"";
        QTest::newRow("leading quote") << "\"x" << "\"\"\"x\"" << "\"\"\"x\"";
        QTest::newRow("inner quote") << "a\"b" << "a\"b" << "a\"b";
        QTest::newRow("dotted") << "a.b" << "a.b" << "a.b";
        QTest::newRow("none") << "" << "" << "";
    }
    void typedFormReadsBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, folded);
        QFETCH(QString, kept);
        // Both settings are tried in one row. The option is set before TypedFormOf, which gets
        // only the name, and remains set for reading back, since a text offered under one setting
        // need not read the same under the other.
        for (const bool keepCase : {false, true}) {
            qxOption.UseLowerName = keepCase;
            const QString offered = TypedFormOf(name);
            QCOMPARE(offered, keepCase ? kept : folded);
            // An empty text names nothing, so there is no name to read back; only the offered text
            // is compared for it.
            if (!name.isEmpty())
                QCOMPARE(NameOfTyped(offered), name);
        }
    }

    // One rule for every typed text, read as the server reads one name:
    // blanks around dropped; a text beginning with a double quote is one
    // quoted name (inner quotes doubled, closed, nothing after it, not
    // empty); any other is a bare word, A to Z folded while names are folded
    // (option UseLowerName off). A text that names nothing is refused with a
    // message and no name.
    void typedNames_data()
    {
        QTest::addColumn<bool>("keepCase");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        // The messages are what the user sees. The first two quote the typed text in place of %1,
        // with the blanks around it already dropped, as the row "word after quote" shows.
        const QString unclosed = QStringLiteral("名前 %1 の二重引用符が閉じていません。");
        const QString after = QStringLiteral("名前 %1 は読めません。二重引用符で囲んだ名前の後には何も書けません。");
        const QString blank = QStringLiteral("名前を入力して下さい。");
        // These rows run under both settings, so the setting is written into the row's name to
        // tell them apart in the output. The quoted name comes out the same in both, while the
        // bare ones keep or lose their capitals.
        for (const bool k : {false, true}) {
            const char *o = k ? "kept" : "folded";
            QTest::addRow("quoted capitals, %s", o) << k << "\"T8\"" << "T8" << "";
            QTest::addRow("plain capitals, %s", o) << k << "T8" << (k ? "T8" : "t8") << "";
            // Only A to Z are folded: the B becomes b but the Ä stays. Lowering it with a full
            // Unicode rule would give a different name.
            QTest::addRow("umlaut, %s", o) << k << "ÄB" << (k ? "ÄB" : "Äb") << "";
            QTest::addRow("blank after bare, %s", o) << k << "walkb " << "walkb" << "";
            QTest::addRow("blanks around bare, %s", o) << k << " \tWalkB\r\n" << (k ? "WalkB" : "walkb") << "";
            QTest::addRow("unclosed quote, %s", o) << k << "\"WalkB" << "" << unclosed.arg("\"WalkB");
        }
        QTest::newRow("blanks around quoted") << false << " \" t8\" " << " t8" << "";
        QTest::newRow("quoted blanks kept") << false << "\" t8 \"" << " t8 " << "";
        QTest::newRow("quoted, as pasted") << false << "\"T9\"" << "T9" << "";
        QTest::newRow("doubled inner quote") << false << "\"a\"\"b\"" << "a\"b" << "";
        // Four quotes are an opening one, a doubled one and a closing one, so the name is a single
        // quote character.
        QTest::newRow("only a doubled quote") << false << "\"\"\"\"" << "\"" << "";
        QTest::newRow("inner blank") << false << "My T8" << "my t8" << "";
        QTest::newRow("dotted plain") << false << "a.b" << "a.b" << "";
        QTest::newRow("inner quote of a bare word") << false << "a\"b" << "a\"b" << "";
        // A zero-width space is not a blank to be dropped at the edges. It stays in the name even
        // without quotes, which is why ShownName puts such a name in quotes.
        QTest::newRow("zero width kept") << false << QStringLiteral("t8\u200B") << QStringLiteral("t8\u200B") << "";
        QTest::newRow("lone inner quote") << false << "\"a\"b\"" << "" << after.arg("\"a\"b\"");
        QTest::newRow("two quoted parts") << false << "\"a\".\"b\"" << "" << after.arg("\"a\".\"b\"");
        QTest::newRow("word after quote") << false << " \"a\" b " << "" << after.arg("\"a\" b");
        // The two quotes at the end form one doubled quote that belongs to the name, so nothing
        // closes it. The result is the message about an unclosed quote, not the one about text
        // after the name.
        QTest::newRow("doubled quote unclosed") << false << "\"a\"\"" << "" << unclosed.arg("\"a\"\"");
        QTest::newRow("one quote") << false << "\"" << "" << unclosed.arg("\"");
        QTest::newRow("empty quoted") << false << "\"\"" << "" << QStringLiteral("空の名前 \"\" は使えません。");
        QTest::newRow("blank") << false << " " << "" << blank;
        QTest::newRow("empty") << false << "" << "" << blank;
    }
    void typedNames()
    {
        QFETCH(bool, keepCase);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, problem);
        qxOption.UseLowerName = keepCase;
        const TTypedName read = ReadTypedName(typed);
        QCOMPARE(read.name, name);
        QCOMPARE(read.problem, problem);
        // A refused text has both an empty name and a message, and ok() must agree with the
        // message. NameOfTyped gives the same name without the message, so its callers see a
        // refusal as an empty name.
        QCOMPARE(read.ok(), problem.isEmpty());
        QCOMPARE(NameOfTyped(typed), name);
    }

    // Checks the free name against files that really exist in a temporary folder, so each step
    // creates the name it was just offered before asking again.
    void fileNames()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + QStringLiteral("/a.sql");
        QCOMPARE(GetUniqueFileName(base), base);
        QFile(base).open(QIODevice::WriteOnly);
        QCOMPARE(GetUniqueFileName(base), dir.path() + QStringLiteral("/a01.sql"));
        QFile(dir.path() + QStringLiteral("/a01.sql")).open(QIODevice::WriteOnly);
        QCOMPARE(GetUniqueFileName(base), dir.path() + QStringLiteral("/a02.sql"));
        // Fills the numbers up to 99, padded to two digits like the names looked for. After that
        // the number simply grows to three digits, giving a100.sql, and the search does not stop
        // or start over.
        for (int i = 2; i <= 99; ++i)
            QFile(dir.path() + QStringLiteral("/a%1.sql").arg(i, 2, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
        QCOMPARE(GetUniqueFileName(base), dir.path() + QStringLiteral("/a100.sql"));
        // a point in a folder name is no extension
        QDir(dir.path()).mkpath(QStringLiteral("v.1"));
        QFile(dir.path() + QStringLiteral("/v.1/log")).open(QIODevice::WriteOnly);
        QCOMPARE(GetUniqueFileName(dir.path() + QStringLiteral("/v.1/log")), dir.path() + QStringLiteral("/v.1/log01"));

        // The characters that are not allowed in file names are left out, not replaced, and dots
        // stay. With its slashes gone, a path such as ../../etc/passwd is one plain file name that
        // leads to no other folder.
        QCOMPARE(RemoveFileNameChars(QStringLiteral("public.a:b")), QStringLiteral("public.ab"));
        QCOMPARE(RemoveFileNameChars(QStringLiteral("x/*?\\:<>\"|y")), QStringLiteral("xy"));
        QCOMPARE(RemoveFileNameChars(QStringLiteral("../../etc/passwd")), QStringLiteral("....etcpasswd"));
        // Two dots alone hold no forbidden character, yet they mean the parent folder, so each dot
        // is replaced by an underscore.
        QCOMPARE(RemoveFileNameChars(QStringLiteral("..")), QStringLiteral("__"));
    }

    // The hex text shows the UTF-16 bytes with the low byte first. The byte count cuts a longer
    // text and fills a shorter one with zero bytes, so "a" with 4 gives 61000000; -1 takes
    // everything and 0 nothing. The width counts columns, two for a full-width character and one
    // for a half-width one.
    void smallTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<int>("width");
        QTest::newRow("a/4") << "a" << 4 << "61000000" << 1;
        QTest::newRow("abc/2") << "abc" << 2 << "6100" << 3;
        QTest::newRow("abc/all") << "abc" << -1 << "610062006300" << 3;
        QTest::newRow("kanji") << "漢字" << -1 << "226F575B" << 4;
        QTest::newRow("half-width katakana") << "ｱｲ" << 0 << "" << 2;
        QTest::newRow("tab counts two") << "\t" << -1 << "0900" << 2;
        // The emoji is the pair D83D DE00, written low byte first as 3DD8 and 00DE. Its width is 2
        // for the pair as one wide character, not 2 for each half.
        QTest::newRow("outside the basic plane") << "\U0001F600" << -1 << "3DD800DE" << 2;
    }
    void smallTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QString, hex);
        QFETCH(int, width);
        QCOMPARE(StrToHexBytes(text, maxBytes), hex);
        QCOMPARE(GetDisplayWidth(text), width);
    }

    void textRoutines()
    {
        // The \x01 at the end is not a blank, so trimming stops there and the line feed before it
        // is kept too. At the start the space, tab, CR and LF all go.
        QCOMPARE(TrimSpace(QStringLiteral(" \t\r\nab c\n\x01")), QStringLiteral("ab c\n\x01"));
        // Positions count from 1 and both ends are included, so 2 to 4 of abcdef is bcd. An end
        // before the start gives an empty text.
        QCOMPARE(CopyRange(QStringLiteral("abcdef"), 2, 4), QStringLiteral("bcd"));
        QCOMPARE(CopyRange(QStringLiteral("abcdef"), 4, 3), QString());
        // "表" in the ANSI code page is 0x95 0x5C: its second byte is a
        // backslash that must not be found.
        const QByteArray ansi("\x95\x5C\x5C", 3);
        QCOMPARE(AnsiPosEx(QByteArray("\\"), ansi, 1), 3);
        // The result counts from the start of the whole text, not from where the search began: the
        // b found from position 3 is at 4. A start past the end gives 0, which means not found.
        QCOMPARE(AnsiPosEx(QByteArray("b"), QByteArray("abab"), 3), 4);
        QCOMPARE(AnsiPosEx(QByteArray("b"), QByteArray("abab"), 5), 0);
        // Tells whether a cut after that many bytes would split a character. The a takes one byte
        // and the kanji two, so a cut after 2 bytes falls in its middle and one after 1 byte does
        // not; the half-width kana is one byte.
        QVERIFY(CutByByte(QStringLiteral("a表"), 2));
        QVERIFY(!CutByByte(QStringLiteral("a表"), 1));
        QVERIFY(!CutByByte(QStringLiteral("ｱ"), 1));
        // The comparison keeps case, so b does not match B. The type list below is case-sensitive
        // as well and has an entry for the array form.
        QCOMPARE(StringsIndexOf({QStringLiteral("a"), QStringLiteral("B")}, QStringLiteral("b")), -1);
        QVERIFY(IsInStrArray(QStringLiteral("numeric[]"), PgNumberTypes));
        QVERIFY(!IsInStrArray(QStringLiteral("Numeric"), PgNumberTypes));
    }

    // The default stands in for a missing value and for text that cannot be converted, while
    // convertible text such as "12" is converted.
    void variants()
    {
        QCOMPARE(VarToIntDef(QVariant(), 7), 7);
        QCOMPARE(VarToIntDef(QStringLiteral("x"), 7), 7);
        QCOMPARE(VarToIntDef(QStringLiteral("12"), 7), 12);
        QCOMPARE(VarToFloatDef(QStringLiteral("1.5"), 0), 1.5);
        // This variant has the type double but holds no value. Converting it directly would give
        // 0, so the null check has to come first for the default to be used.
        QCOMPARE(VarToFloatDef(QVariant(QMetaType(QMetaType::Double)), 2.5), 2.5);
        const QDateTime def(QDate(2000, 1, 1), QTime(0, 0));
        QCOMPARE(VarToDateTimeDef(QStringLiteral("nonsense"), def), def);
        QCOMPARE(VarToDateTimeDef(QDateTime(QDate(2024, 5, 6), QTime(7, 8)), def),
                 QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
    }

    // Without a client named in the machine-wide settings, the installation
    // folder of the pg_dump on the PATH is taken.
    void clientPathFromPath()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("pgclient/bin"));
        const QString tool = dir.path() + QStringLiteral("/pgclient/bin/pg_dump");
        QFile f(tool);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // The execute bit makes the small script count as a program; without it a search along the
        // PATH may pass it over.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        // The PATH is replaced, not extended, so a pg_dump installed on the machine running the
        // test cannot be found instead of this one.
        qputenv("PATH", QFile::encodeName(dir.path() + QStringLiteral("/pgclient/bin")));
        // Starts from an empty global, because a folder found earlier is kept and no search would
        // take place.
        ClientInstallPath.clear();
        GetClientPath();
        // The PATH is put back before the first comparison. A failing QCOMPARE leaves the function
        // at once, and a later restore would be skipped, leaving the following tests with the
        // changed PATH.
        qputenv("PATH", oldPath);
        QCOMPARE(ClientInstallPath, dir.path() + QStringLiteral("/pgclient"));
        QVERIFY(QFileInfo::exists(ClientInstallPath + QStringLiteral("/bin/pg_dump")));
        // found once, kept
        GetClientPath();
        QCOMPARE(ClientInstallPath, dir.path() + QStringLiteral("/pgclient"));
        // The folder is deleted when dir goes out of scope, so its path must not stay in the
        // global.
        ClientInstallPath.clear();
    }

    // The object type codes are stored and are the icons' indexes: each kind
    // keeps its number, and the kind names convert both ways (2 and 3 are
    // both "USER", the name gives 2; the schema nodes 4 and 126 have none).
    void objectTypeCodes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("codeOfName");
        // The numbers are written out next to the enumerators on purpose: inserting or reordering
        // an enumerator would shift its value and make its row fail, where comparing the
        // enumerator with itself would not.
        const struct {
            ObjectKind::Code kind;
            int code;
            const char *name;
            int codeOfName;
        } rows[] = {
            {ObjectKind::User, 2, "USER", 2},
            {ObjectKind::Users, 3, "USER", 2},
            {ObjectKind::Schema, 4, "", 255},
            {ObjectKind::Table, 45, "TABLE", 45},
            {ObjectKind::Index, 46, "INDEX", 46},
            {ObjectKind::View, 47, "VIEW", 47},
            {ObjectKind::Procedure, 51, "PROCEDURE", 51},
            {ObjectKind::Function, 52, "FUNCTION", 52},
            {ObjectKind::PackageBody, 54, "PACKAGE BODY", 54},
            {ObjectKind::Type, 55, "TYPE", 55},
            {ObjectKind::Trigger, 57, "TRIGGER", 57},
            {ObjectKind::Sequence, 58, "SEQUENCE", 58},
            {ObjectKind::MaterializedView, 61, "MATERIALIZED VIEW", 61},
            {ObjectKind::MaterializedViewLog, 62, "MATERIALIZED VIEW LOG", 62},
            {ObjectKind::Constraint, 66, "CONSTRAINT", 66},
            {ObjectKind::Role, 68, "ROLE", 68},
            {ObjectKind::Tablespace, 69, "TABLESPACE", 69},
            {ObjectKind::Directory, 72, "DIRECTORY", 72},
            {ObjectKind::TablePartition, 73, "TABLE PARTITION", 73},
            {ObjectKind::IndexPartition, 74, "INDEX PARTITION", 74},
            {ObjectKind::SessionSchema, 126, "", 255},
            {ObjectKind::Rule, 127, "RULE", 127},
        };
        for (const auto &r : rows)
            QTest::newRow(QByteArray::number(r.code).constData())
                << int(r.kind) << r.code << QString::fromLatin1(r.name) << r.codeOfName;
    }
    void objectTypeCodes()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(int, codeOfName);
        QCOMPARE(kind, code);
        // a stored number comes back as its kind
        const std::optional<ObjectKind::Code> read = ObjectKind::fromNumber(code);
        // The optional is checked before it is read below, since reading an empty one is
        // undefined.
        QVERIFY(read.has_value());
        QCOMPARE(int(*read), code);
        QCOMPARE(GetObjectTypeName(*read), name);
        // The kinds without a name are left out here, as an empty name cannot lead back to them.
        // For the others the name is found in capitals and in lower case alike.
        if (!name.isEmpty()) {
            QCOMPARE(int(GetObjectTypeCode(name)), codeOfName);
            QCOMPARE(int(GetObjectTypeCode(name.toLower())), codeOfName);
        }
        // A schema has its kinds but no name in this conversion, so the word SCHEMA must give
        // Unknown and not the number 4.
        QCOMPARE(int(GetObjectTypeCode(QStringLiteral("SCHEMA"))), int(ObjectKind::Unknown));
        QCOMPARE(int(ObjectKind::Unknown), 255);
    }
    // Numbers between and around the kinds name none: a stored entry or a
    // list row carrying one is refused, not read as some kind.
    void numbersThatAreNoKind_data()
    {
        QTest::addColumn<int>("number");
        // The numbers lie just beside kinds in use or outside the range of a byte. The last one,
        // 301, has the low byte 45, so a conversion that cut it to one byte would take it for a
        // table; 256 would become 0 and -1 would become 255 in the same way.
        for (int n : {-1, 1, 5, 44, 71, 75, 125, 128, 254, 256, 45 + 256})
            QTest::newRow(QByteArray::number(n).constData()) << n;
    }
    void numbersThatAreNoKind()
    {
        QFETCH(int, number);
        QVERIFY(!ObjectKind::fromNumber(number).has_value());
        // The form with a second argument returns that value where the other returns an empty
        // optional. The last check makes sure the fallback is not used for a number that does name
        // a kind.
        QCOMPARE(ObjectKind::fromNumber(number, ObjectKind::Unknown), ObjectKind::Unknown);
        QCOMPARE(ObjectKind::fromNumber(int(ObjectKind::Table), ObjectKind::Unknown), ObjectKind::Table);
    }
};

// The generated moc code is included after this because the class with Q_OBJECT is defined in this
// source file and not in a header; without it the slots would have no meta-object and the program
// would not link.
QX_TEST_MAIN(TestQxsubText)
#include "tst_qxsub_text.moc"
