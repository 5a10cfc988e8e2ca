/*
 * Splits scripts, given as lists of lines, into statement blocks and checks the result. One
 * data-driven test trims each block's remark lines and joins the rest into a string, so a row
 * states its whole expectation as text. The other checks the line range and cut flag of untrimmed
 * blocks.
 */
#include "qxtest.h"

#include "sqltools/sqlblock/sqlblock.h"

// Statement blocks: cut at ";" lines that stand in code, remark lines
// trimmed from both ends.
class TestSQLBlock : public QObject
{
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QString>("text");     // lines separated by "|"
        QTest::addColumn<QStringList>("blocks"); // each block's trimmed lines joined by "/"
        QTest::newRow("no cut line: one block") << "select 1;|select 2;" << QStringList{"select 1;/select 2;"};
        QTest::newRow("cut lines with blanks and tabs")
            << "a| ; |b|\t;\t|c" << QStringList{"a", "b", "c"};
        QTest::newRow("semicolon at line end stays") << "insert x;|;|y" << QStringList{"insert x;", "y"};
        // The remark words match in any case but only as whole words, so REMARKS stays. The block
        // after the cut holds nothing but a remark and trims to empty.
        QTest::newRow("remarks at both ends, kept inside")
            << "REM head|rem|remark x|a|REM mid|b|REMARKS are words|;|Rem tail" << QStringList{"a/REM mid/b/REMARKS are words", ""};
        // A cut on the last line still yields one more block, an empty one.
        QTest::newRow("REMOVE is no remark") << "REMOVE x|;" << QStringList{"REMOVE x", ""};
        QTest::newRow("cut line inside a literal") << "select 'a|;|b'|;|c" << QStringList{"select 'a/;/b'", "c"};
        QTest::newRow("cut line inside a dollar body")
            << "create function f() returns int as $$|;|select 1$$ language sql|;|d"
            << QStringList{"create function f() returns int as $$/;/select 1$$ language sql", "d"};
        QTest::newRow("cut line inside a block comment") << "/* a|;|*/ select 1|;" << QStringList{"/* a/;/*/ select 1", ""};
        // Read as code, the apostrophe in don't would open a literal and hide the cut below it.
        QTest::newRow("quote in a trailing remark cuts") << "select 1|REM don't|;|x" << QStringList{"select 1", "x"};
        QTest::newRow("line comment does not hide the cut") << "select 1 -- it's|;|x" << QStringList{"select 1 -- it's", "x"};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, blocks);
        QStringList got;
        for (TSQLBlock b : SplitSQLBlocks(text.split(QLatin1Char('|')))) {
            TrimRemarkLines(b.lines);
            got << b.lines.join(QLatin1Char('/'));
        }
        QCOMPARE(got, blocks);
    }

    // Where each block starts and ends in the text (the error locator of
    // the SQL window selects these lines).
    void lineNumbers()
    {
        // Lines count from 0 and endLine is inclusive: the first block spans 0 to 2 with its cut
        // line, the second 3 to 4, ended by the text itself.
        const QVector<TSQLBlock> b = SplitSQLBlocks({"", "a", ";", "b", "c"});
        QCOMPARE(b.size(), 2);
        QCOMPARE(b.at(0).firstLine, 0);
        QCOMPARE(b.at(0).endLine, 2);
        QVERIFY(b.at(0).cut);
        QCOMPARE(b.at(1).firstLine, 3);
        QCOMPARE(b.at(1).endLine, 4);
        QVERIFY(!b.at(1).cut);
    }
};

QX_TEST_MAIN(TestSQLBlock)
#include "tst_sqlblock.moc"
