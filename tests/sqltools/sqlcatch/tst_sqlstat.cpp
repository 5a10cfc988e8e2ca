// The text rules of the statement statistics windows and the index adviser
// that need no server: which captured statements name a table and how they
// are marked, positional parameters turned into bind variables, and the
// adviser's reading of plans and statements.
#include "qxtest.h"

#include "sqltools/adviser/adviser.h"
#include "sqltools/sqlcatch/sqlstat.h"
#include "sqltools/common/sqlbind.h"

#include <QHash>

// Checks text rules by feeding literal statements, plans and names to functions of sqlstat,
// sqlbind and adviser, then comparing what comes back. Where a slot has a partner ending in _data,
// Qt Test runs the partner first and then the slot once for each row, and QFETCH picks up the
// values by column name and type. A column renamed or retyped in one half must therefore change in
// the other too. The class has no fields, so no slot depends on what another left behind.
class TestSqlStat : public QObject
{
    Q_OBJECT
private slots:
    void matrixRow_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        // The letters come in the fixed order C, R, U, D, because matrixRow joins them that way.
        QTest::addColumn<QString>("marks");   // "" when the table gives no row, else e.g. "CR"

        QTest::newRow("select with alias") << "SELECT * FROM orders o WHERE o.id = $1" << "orders" << "R";
        QTest::newRow("lower-case name, upper-case text") << "select * from ORDERS where x = 1" << "orders" << "R";
        QTest::newRow("schema-qualified") << "UPDATE schema1.orders SET x = $1" << "orders" << "U";
        QTest::newRow("qualified before a line break") << "DELETE FROM schema1.orders\nWHERE x = 1" << "orders" << "D";
        QTest::newRow("alone on its line") << "SELECT *\nFROM x JOIN\norders\nON true" << "orders" << "R";
        QTest::newRow("after a tab") << "SELECT *\tFROM\torders\tWHERE true" << "orders" << "R";
        QTest::newRow("line break before, blank after") << "SELECT * FROM\norders WHERE true" << "orders" << "R";
        // With quotes the name may end the statement and still count. The unquoted rows below show
        // that a bare name at the end, or with a semicolon or comma right after it, gives no row.
        QTest::newRow("quoted") << "SELECT * FROM \"orders\"" << "orders" << "R";
        QTest::newRow("last word only") << "SELECT * FROM orders" << "orders" << "";
        QTest::newRow("followed by a semicolon") << "SELECT * FROM orders;" << "orders" << "";
        QTest::newRow("followed by a comma") << "SELECT * FROM orders, x WHERE true" << "orders" << "";
        QTest::newRow("part of a longer name") << "SELECT * FROM orders2 WHERE true" << "orders" << "";
        // Marks belong to the whole statement, not to one table's part in it. INSERT gives C and
        // SELECT gives R, so both log, which is only written, and orders, which is only read, show
        // "CR".
        QTest::newRow("insert from select: target")
            << "INSERT INTO log SELECT * FROM orders WHERE id = $1" << "log" << "CR";
        QTest::newRow("insert from select: source")
            << "INSERT INTO log SELECT * FROM orders WHERE id = $1" << "orders" << "CR";
        QTest::newRow("no statement word") << "VACUUM orders FULL" << "orders" << "";
        // Statement words are found inside longer words too: updated_at holds "update", which adds
        // the U to the R of SELECT.
        QTest::newRow("word inside a name counts") << "SELECT updated_at FROM orders WHERE true" << "orders" << "RU";
        // the table is the name the server reads, compared exactly
        QTest::newRow("quoted upper case is another table") << "SELECT * FROM \"T8\" WHERE true" << "t8" << "";
        // The server reads the bare T8 as t8, and the table asked for is T8, so the exact
        // comparison fails.
        QTest::newRow("unquoted upper case reads lower") << "SELECT * FROM T8 WHERE true" << "T8" << "";
        QTest::newRow("quoted upper case names it") << "SELECT * FROM s.\"T8\" WHERE true" << "T8" << "R";
        QTest::newRow("edge blank") << "SELECT * FROM \" t8\" WHERE true" << "t8" << "";
        QTest::newRow("edge blank names its own") << "SELECT * FROM \" t8\" WHERE true" << " t8" << "R";
        // Folding A to Z alone turns ÄB into Äb, which differs from äb. A full Unicode
        // lower-casing would make the two equal and report a wrong table.
        QTest::newRow("non-ASCII is not folded") << "SELECT * FROM ÄB WHERE true" << "äb" << "";
        // The name has a blank on both sides here, so only skipping literals keeps it from
        // matching.
        QTest::newRow("inside a literal") << "SELECT ' orders ' WHERE true" << "orders" << "";
    }
    void matrixRow()
    {
        QFETCH(QString, statement);
        QFETCH(QString, table);
        QFETCH(QString, marks);
        QString got;
        // Marks are asked for only once the table is known to be mentioned. Otherwise got stays a
        // null QString, which compares equal to the "" of the rows.
        if (sqlstat::MentionsTable(statement, table)) {
            const sqlstat::CrudMarks m = sqlstat::StatementMarks(statement);
            // The first operand is made a QString so that each + joins text; two plain C strings
            // cannot be added.
            if (m.any())
                got = QString(m.c ? "C" : "") + (m.r ? "R" : "") + (m.u ? "U" : "") + (m.d ? "D" : "");
        }
        QCOMPARE(got, marks);
    }

    void positionalParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two") << "SELECT * FROM t WHERE a = $1 AND b=$2" << "SELECT * FROM t WHERE a = :p1 AND b=:p2";
        QTest::newRow("cast") << "SELECT $1::int" << "SELECT :p1::int";
        // A blank goes in between the slice's colon and the second variable. Without it the text
        // would be :p1::p2, where the double colon reads as a cast.
        QTest::newRow("slice") << "SELECT a[$1:$2] FROM t" << "SELECT a[:p1: :p2] FROM t";
        // Only the last of the five $1 is a parameter. The others are text inside a literal, a
        // quoted name, a dollar-quoted body and a comment, and must come back untouched.
        QTest::newRow("literal, quoted name, comment, dollar body")
            << "SELECT '$1', \"$1\", $q$ $1 $q$ /* $1 */ FROM t WHERE a = $1"
            << "SELECT '$1', \"$1\", $q$ $1 $q$ /* $1 */ FROM t WHERE a = :p1";
        // The statement already uses p1 as a column name, so the stem changes from p to p_ and the
        // variable becomes :p_1.
        QTest::newRow("stem taken") << "SELECT p1 FROM t WHERE p1 = $1" << "SELECT p1 FROM t WHERE p1 = :p_1";
        QTest::newRow("none") << "SELECT 1" << "SELECT 1";
    }
    void positionalParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(sqlbind::NamePositionalParameters(sql), expected);
    }

    void planIndexNames()
    {
        const QStringList plan{
            "Nested Loop  (cost=0.29..16.32 rows=1 width=8)",
            "  ->  Index Scan using t_a_idx on t  (cost=0.29..8.30 rows=1 width=8)",
            "  ->  Index Only Scan using \"U Idx\" on u  (cost=0.29..8.30 rows=1 width=4)",
            "  ->  Index Scan Backward using t_b_idx on t t2  (cost=0.29..8.30 rows=1 width=8)",
            "        ->  Bitmap Index Scan on w_c_idx  (cost=0.00..4.29 rows=1 width=0)",
            "  ->  Seq Scan on x  (cost=0.00..1.01 rows=1 width=4)",
            // names that hold what the plan's own words are made of
            "  ->  Index Scan using \"a on b\" on t  (cost=0.29..8.30 rows=1 width=8)",
            "        ->  Bitmap Index Scan on \"x \"\"y\"\" (cost\"  (cost=0.00..4.29 rows=1 width=0)",
        };
        // Names come back in plan order, without their outer quotes and with doubled quotes
        // halved. The Nested Loop and Seq Scan lines add nothing. Inside quotes, " on " and "
        // (cost" do not end a name.
        QCOMPARE(adviser::PlanIndexNames(plan),
                 (QStringList{"t_a_idx", "U Idx", "t_b_idx", "w_c_idx", "a on b", "x \"y\" (cost"}));
    }

    void planTime_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // The number is kept as text with its trailing zeros and the blank after it, and the unit
        // keeps a blank before it.
        QTest::addColumn<QString>("beforeNumber");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("difference");
        const QString plan = QStringLiteral("Seq Scan on t  (cost=0.00..1.01 rows=1 width=4)");
        // The difference is after minus before: 0.234 - 1.234 = -1. The Planning Time line comes
        // first in the list and must be passed over.
        QTest::newRow("faster, current spelling")
            << QStringList{plan, "Planning Time: 0.050 ms", "Execution Time: 1.234 ms"}
            << QStringList{plan, "Execution Time: 0.234 ms"} << "1.234 " << " ms" << "-1";
        // 0.350 - 0.100 gives +0.25: a slower plan carries a plus sign, and the closing zero is
        // dropped.
        QTest::newRow("slower, old spelling") << QStringList{plan, "Execution time: 0.100 ms"}
                                              << QStringList{plan, "Execution time: 0.350 ms"} << "0.100 " << " ms"
                                              << "+0.25";
        QTest::newRow("equal, oldest spelling") << QStringList{"Total runtime: 2.000 ms"}
                                                << QStringList{"Total runtime: 2.000 ms"} << "2.000 " << " ms" << " ±0";
    }
    void planTime()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        adviser::PlanTime b, a;
        QVERIFY(adviser::ParsePlanTime(before, b));
        QVERIFY(adviser::ParsePlanTime(after, a));
        QFETCH(QString, beforeNumber);
        QFETCH(QString, unit);
        QFETCH(QString, difference);
        QCOMPARE(b.number, beforeNumber);
        QCOMPARE(b.unit, unit);
        QCOMPARE(adviser::TimeDifference(b, a), difference);
    }

    void noPlanTime()
    {
        adviser::PlanTime t;
        // The cost figures of a plan node must not be taken for a time, so a plan without a time
        // line returns false.
        QVERIFY(!adviser::ParsePlanTime({"Seq Scan on t  (cost=0.00..1.01 rows=1 width=4)"}, t));
    }

    void rotatedColumns_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("lists");
        // Each column leads one list, followed by its successors up to the limit, wrapping past
        // the end: c is followed by a.
        QTest::newRow("three, limit 2") << QStringList{"a", "b", "c"} << 2 << QStringList{"a, b", "b, c", "c, a"};
        QTest::newRow("three, limit 1") << QStringList{"a", "b", "c"} << 1 << QStringList{"a", "b", "c"};
        // A limit above the number of columns is cut to that number, so no column appears twice in
        // a list.
        QTest::newRow("two, limit 5") << QStringList{"a", "b"} << 5 << QStringList{"a, b", "b, a"};
        QTest::newRow("none") << QStringList{} << 2 << QStringList{};
    }
    void rotatedColumns()
    {
        QFETCH(QStringList, columns);
        QFETCH(int, limit);
        QFETCH(QStringList, lists);
        QCOMPARE(adviser::RotatedColumnLists(columns, limit), lists);
    }

    void analysable_data()
    {
        // The kind travels as an int and is cast back to StatementKind at the call.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        using K = adviser::StatementKind;
        QTest::newRow("select") << int(K::Select) << "SELECT * FROM t WHERE a = 1" << true;
        QTest::newRow("update") << int(K::Update) << "UPDATE t SET b = 1 WHERE a = 1" << true;
        QTest::newRow("select into") << int(K::Select) << "SELECT a INTO x FROM t" << false;
        // The kind passed is Select, so the refusal has to come from finding INSERT in the text.
        QTest::newRow("insert in a sub-query")
            << int(K::Select) << "WITH i AS (INSERT INTO t VALUES (1) RETURNING a) SELECT * FROM i" << false;
        QTest::newRow("insert") << int(K::Insert) << "INSERT INTO t VALUES (1)" << false;
        QTest::newRow("none") << int(K::None) << "" << false;
        // "created" contains "create" but is accepted, so whole words count here, unlike in the
        // marks of matrixRow.
        QTest::newRow("word inside a name") << int(K::Select) << "SELECT created FROM t" << true;
    }
    void analysable()
    {
        QFETCH(int, kind);
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        QCOMPARE(adviser::Analysable(adviser::StatementKind(kind), sql), accepted);
    }

    // Which table claims a condition word, without a server: the columns
    // each table has are given.
    void proposalClaims_data()
    {
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<QString>("alias");   // of the second table, t
        QTest::addColumn<QStringList>("proposals");   // "table:columns"
        const QStringList and_{"a", "=", "1", "AND", "d", "=", "2"};
        // Both tables have a, and u comes first, so u takes it along with d. Its two columns are
        // proposed in both rotations, and t is left with nothing.
        QTest::newRow("a shared column goes to the first table") << and_ << "" << QStringList{"u:a, d", "u:d, a"};
        // t does have a column b, yet t.b is dropped because the alias x hides the table name.
        // Only x.c is claimed.
        QTest::newRow("the table name does not claim when the table has an alias")
            << QStringList{"t.b", "=", "1", "AND", "x.c", "=", "2"} << "x" << QStringList{"t:c"};
        QTest::newRow("the alias claims") << QStringList{"x.b", "=", "1"} << "x" << QStringList{"t:b"};
        QTest::newRow("the table name claims without an alias") << QStringList{"t.b", "=", "1"} << ""
                                                                << QStringList{"t:b"};
        // Proposals follow the order of the tables, not of the words: u:d comes first although b
        // is written before d.
        QTest::newRow("or groups per table") << QStringList{"b", "=", "1", "OR", "d", "=", "2"} << ""
                                             << QStringList{"u:d", "t:b"};
    }
    void proposalClaims()
    {
        QFETCH(QStringList, tokens);
        QFETCH(QString, alias);
        QFETCH(QStringList, proposals);
        adviser::Table u, t;
        u.schema = t.schema = QStringLiteral("public");
        u.name = QStringLiteral("u");
        t.name = QStringLiteral("t");
        t.alias = alias;
        // Stands in for the server's catalogue. The lambda below looks columns up here; a table
        // that is not listed would get an empty list and so claim nothing.
        const QHash<QString, QStringList> columns{{"u", {"a", "d"}}, {"t", {"a", "b", "c"}}};
        QVector<adviser::ConditionWord> words = adviser::ConditionWords(tokens);
        const QVector<adviser::Proposal> got = adviser::MakeProposals(
            {u, t}, words, 2, [](const adviser::Table &) { return true; },
            [&](const adviser::Table &table, const QString &c) { return columns.value(table.name).contains(c); },
            {{}, {}});
        QStringList out;
        // p.table is an index into the {u, t} list passed above, so 0 means u.
        for (const adviser::Proposal &p : got)
            out << (p.table == 0 ? "u:" : "t:") + p.columns;
        QCOMPARE(out, proposals);
    }

    void eraseStr_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Orders" << "orders";
        // Quotes keep the capital O; the outer pair is removed and the doubled one inside becomes
        // a single quote.
        QTest::newRow("quoted") << "\"Or\"\"ders\"" << "Or\"ders";
        QTest::newRow("semicolon") << "orders;" << "orders";
        // the server folds A to Z only: Ä is another letter than ä
        QTest::newRow("non-ASCII kept") << "ÄRGER" << "Ärger";
    }
    void eraseStr()
    {
        QFETCH(QString, written);
        QFETCH(QString, name);
        QCOMPARE(adviser::EraseStr(written), name);
    }
};

// The Q_OBJECT class is declared in a .cpp file, so moc's output has to be included after it;
// without that the class's meta-object has no definition.
QX_TEST_MAIN(TestSqlStat)
#include "tst_sqlstat.moc"
