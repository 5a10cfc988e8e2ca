// The SQL builder's design and its conversions to and from statement text,
// over a fixture schema on the real server: every generated statement is
// also prepared (or, for CREATE VIEW, run and rolled back) there.

#include <QRandomGenerator>
#include <QRegularExpression>

#include <libpq-fe.h>

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "sqltools/builder/qxsqlbld_model.h"
#include "core/qxsub.h"
#include "qxtestpeer.h"
#include "../sqltest.h"
#include "sqlbuildtest.h"

namespace {

// Takes the one-letter join code of the test tables. Anything but L or R gives an inner join, so a
// mistyped code shows up as a wrong statement, not as an error here. joinName below is the way
// back.
TqxSQLBuildJoinType joinOf(const QString &k)
{
    return k == QLatin1String("L") ? jtLeftOuter : k == QLatin1String("R") ? jtRightOuter : jtInner;
}

QString joinName(TqxSQLBuildJoinType t)
{
    return t == jtLeftOuter ? QStringLiteral("L") : t == jtRightOuter ? QStringLiteral("R") : QStringLiteral("I");
}

// Finds the enumerator by asking the model for the sign of each value from ctEQ to ctNE, so the
// test tables use the model's own signs, such as ">=" or "!=". The loop needs these enumerators to
// be contiguous. An unknown sign falls back to ctEQ without complaint.
TqxSQLBuildConnectType signOf(const QString &s)
{
    for (int t = ctEQ; t <= ctNE; ++t)
        if (TqxSQLBuildModel::ConnectSign(TqxSQLBuildConnectType(t)) == s)
            return TqxSQLBuildConnectType(t);
    return ctEQ;
}

} // namespace

// Qt Test runs initTestCase first, then each test slot once per row of its matching _data slot,
// and cleanupTestCase last. The tests share one connection, one catalog and one fixture database,
// while each test makes its own TqxSQLBuildModel, so no design passes from one test to the next.
// Statements written from a design are described, rolled back or only read rows, which keeps the
// row counts the later tests rely on.
class TestSqlBuildModel : public QObject
{
    Q_OBJECT

    QString db;
    // roles belong to the whole cluster: one of its own per run
    const QString reader = QStringLiteral("qx_bld_reader_%1").arg(QRandomGenerator::global()->bounded(1000000));
    // Declared before the catalog, which is built on a pointer to it: members are destroyed in
    // reverse order, so the catalog goes while the connection object still exists.
    pg::Connection conn;
    // Null until initTestCase has run. The models borrow the raw pointer and this member keeps
    // ownership. Tests about aliases, places or table counts leave Catalog unset.
    std::unique_ptr<TqxPgBuildCatalog> catalog;

    // Runs a complete statement text with no parameters to fill, which may hold several statements
    // separated by semicolons. A refusal by the server comes out as pg::Error, and the callers
    // that expect one catch it.
    void exec(const QString &sql)
    {
        pg::Query q(&conn);
        q.setParamCreation(false);
        q.setSQL(qxtest::forServer(sql));
        q.execSQL();
    }

    // Looks a box up as a statement would refer to it: by its alias, or by its table name when it
    // has none. A table that has an alias is not found under its own name. The first match in box
    // order wins, the model keeps ownership, and null means no such box.
    TqxBuildTable *byAlias(TqxSQLBuildModel &m, const QString &alias)
    {
        for (const auto &t : m.Tables())
            if (t->AliasText == alias || (t->AliasText.isEmpty() && t->TableName == alias))
                return t.get();
        return nullptr;
    }

    // Builds a design: tables "name alias;name alias", lines
    // "a.col|=|b.col|L;...", rows "c0|c1|c2|c3|c4|c5|c6".
    void build(TqxSQLBuildModel &m, int kind, const QString &view, const QString &tables,
               const QString &lines, const QStringList &rows)
    {
        // Catalog and kind go in before the first AddTable: the kind decides whether a second
        // table is accepted, and the catalog supplies the columns of each box as it is added.
        m.Catalog = catalog.get();
        m.SQLType = TqxSQLType(kind);
        m.ViewName = view;
        for (const QString &t : tables.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // The last blank parts name from alias, so "Sch 1.Mixed Case Mc" gives the table "Sch
            // 1.Mixed Case" and the alias "Mc". A text ending in ")" is handed over whole, since
            // the blanks inside it belong to the expression.
            const int blank = t.lastIndexOf(QLatin1Char(' '));
            // "name alias" or a name alone (the name may hold blanks when an
            // alias follows it)
            if (blank > 0 && !t.endsWith(QLatin1Char(')')))
                m.AddTable(t.left(blank), t.mid(blank + 1));
            else
                m.AddTable(t, QString());
        }
        for (const QString &l : lines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList p = l.split(QLatin1Char('|'));
            // Each end of a line is split at the dot, so neither the alias nor the column may
            // contain one here. Column names are given bare: "Mc.Key Col" yields "Mc" and "Key
            // Col", and the quoting is left to the model.
            const QStringList from = p.at(0).split(QLatin1Char('.')), to = p.at(2).split(QLatin1Char('.'));
            // Both ends must name boxes added above, as byAlias answers null for an unknown alias
            // and nothing checks it in between.
            TqxBuildConnect *c = m.AddConnect(byAlias(m, from.at(0)), byAlias(m, to.at(0)),
                                              from.at(1), to.at(1));
            c->ConnectType = signOf(p.at(1));
            c->JoinType = joinOf(p.at(3));
        }
        m.Rows.clear();
        // The seven cells are, in order: the expression, its output name (or the value, for INSERT
        // and UPDATE), the mark "1" for the select list, sort direction, sort position, aggregate
        // or GROUP BY or HAVING, and the condition. Empty cells must keep their bars, because the
        // split goes by position.
        for (const QString &r : rows)
            m.Rows.append(r.split(QLatin1Char('|')));
        // The grid ends in one empty row, and other code here counts on it: describe leaves the
        // last row out, and the size checks after a removal include it.
        m.Rows.append(TqxSQLBuildModel::EmptyRow());
    }

    // The statement is valid on the server.
    void provePrepared(const QString &sql)
    {
        // Describing CREATE VIEW would not make the server check the query inside it, so the
        // statement is really run. The rollback afterwards leaves no view behind in the fixture.
        if (sql.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)) {
            exec(QStringLiteral("BEGIN"));
            try {
                exec(sql);
            } catch (const pg::Error &e) {
                // The rollback has to come before QFAIL, which returns at once. Left out, the
                // shared connection would stay in an aborted transaction and the server would
                // refuse the statements of the tests that follow.
                exec(QStringLiteral("ROLLBACK"));
                QFAIL(qPrintable(QStringLiteral("server refused: ") + e.message() + QLatin1Char('\n') + sql));
            }
            exec(QStringLiteral("ROLLBACK"));
            return;
        }
        try {
            // Has the server check tables, columns and types without running the statement, so the
            // INSERT, UPDATE and DELETE texts leave the fixture rows as they are.
            conn.describe(sql);
        } catch (const pg::Error &e) {
            // QFAIL records the failure and leaves this helper; the slot that called it carries on
            // with its next line.
            QFAIL(qPrintable(e.message() + QLatin1Char('\n') + sql));
        }
    }

    // The rows of a query, each as its fields joined by "|", sorted.
    QStringList rowsOf(const QString &sql)
    {
        pg::Query q(&conn);
        q.setParamCreation(false);
        q.setSQL(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList f;
            // A null field gets a marker of its own so that it differs from an empty string when
            // two results are compared.
            for (int i = 0; i < q.fieldCount(); ++i)
                f << (q.fields(i).isNull() ? QStringLiteral("<null>") : q.fields(i).asString());
            out << f.join(QLatin1Char('|'));
        }
        // Without ORDER BY the server may return rows in any order, and a rewritten join can
        // change it. Sorting makes the comparison one of content; duplicates stay and are counted.
        out.sort();
        return out;
    }

    // Flattens a design into lines that a test table can list: boxes as "schema.table|alias", then
    // join lines, then grid rows. Names are written without quotes, so schema "a.b" with table
    // "t.1" reads "a.b.t.1".
    QStringList describe(const TqxSQLBuildModel &m)
    {
        QStringList out;
        for (const auto &t : m.Tables())
            out << t->TableSchema + QLatin1Char('.') + t->TableName + QLatin1Char('|') + t->AliasText;
        // Join lines show table names, not aliases, and end in the join letter, as in "t1.id =
        // t2.t1_id L". L keeps all rows of the From side, R those of the To side.
        for (const auto &c : m.Connects())
            out << c->FromTable->TableName + QLatin1Char('.') + c->FromColumn + QLatin1Char(' ')
                    + TqxSQLBuildModel::ConnectSign(c->ConnectType) + QLatin1Char(' ')
                    + c->ToTable->TableName + QLatin1Char('.') + c->ToColumn + QLatin1Char(' ')
                    + joinName(c->JoinType);
        // Stops one short of the end to leave out the empty last row. With no rows at all the
        // bound is -1 and the loop does not run.
        for (int i = 0; i < m.Rows.size() - 1; ++i)
            out << m.Rows[i].join(QLatin1Char('|'));
        return out;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("sqlbld"));
        // Set before connecting. The expected designs further down have an unqualified t1 come out
        // as "public.t1".
        conn.setParam(QStringLiteral("MetaDefSchema"), QStringLiteral("public"));
        sqltest::connectTo(conn, db);
        // The row counts in roundTripKeepsTheRows_data are worked out from these numbers. Among
        // the 30 rows of t1 each x of 0, 1 and 2 occurs ten times, and qty in t2 runs from 30 down
        // to 1. In s8.p column "A" is 1 in both rows but column a in the first only, so a mix-up
        // of the two changes a count. Changing the data here means working those counts out again.
        exec(QStringLiteral(
            "CREATE TABLE t1 (id int PRIMARY KEY, x int, price numeric, name text);"
            "CREATE TABLE t2 (id int PRIMARY KEY, t1_id int, qty int);"
            "CREATE SCHEMA \"Sch 1\";"
            "CREATE TABLE \"Sch 1\".\"Mixed Case\" (\"Key Col\" int PRIMARY KEY, \"q\"\"uote\" text);"
            "CREATE TABLE \"表1\" (\"列1\" int);"
            "CREATE TABLE keep (n int); INSERT INTO keep VALUES (1), (2);"
            "CREATE SCHEMA \"a.b\"; CREATE TABLE \"a.b\".\"t.1\" (c int PRIMARY KEY);"
            "CREATE TABLE \"x.y\" (c int);"
            // 30 rows, x = id % 3; t2 one row per t1 row, qty = 31 - id
            "INSERT INTO t1 SELECT i, i % 3, i, 'n' || i FROM generate_series(1, 30) i;"
            "INSERT INTO t2 SELECT i, i, 31 - i FROM generate_series(1, 30) i;"
            "CREATE TABLE flags (id int, on_ boolean); INSERT INTO flags VALUES (1, true), (2, false);"
            // column twins told apart by case only
            "CREATE SCHEMA s8; CREATE TABLE s8.p (a int, \"A\" int); CREATE TABLE s8.q (x int);"
            "INSERT INTO s8.p VALUES (1, 1), (2, 1); INSERT INTO s8.q VALUES (1);"));
        // One catalog serves the whole run. Tables created later, as in boxColumnsAndNotes, must
        // still be found through it.
        catalog = std::make_unique<TqxPgBuildCatalog>(&conn);
    }

    void cleanupTestCase()
    {
        try {
            // DROP OWNED takes away the grant on t1 first, because the server refuses to drop a
            // role that still holds privileges. The role would outlive the test database, so it
            // has to go while the connection is open.
            exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(reader));
        } catch (const pg::Error &) {
            // the role test did not get as far as making it
        }
        conn.disconnect();
    }

    // The sql column holds the text in the form flatSQL gives, which is why a cell typed as "IN
    // (1, 2)" is expected as "IN(1,2)". Each row is used in both directions, so its text must also
    // read back to an equal design.
    void designToSQL_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("sql");

        // An inner line is written as a comma list with its comparison in WHERE, not as JOIN ...
        // ON.
        QTest::newRow("inner join") << int(sqltSelect) << "" << "t1 a;t2 b" << "a.id|=|b.t1_id|I"
            << QStringList{"a.\"x\"||1||||"}
            << "SELECT a.\"x\" FROM \"t1\" a,\"t2\" b WHERE a.\"id\" = b.\"t1_id\"";
        QTest::newRow("left join") << int(sqltSelect) << "" << "t1 a;t2 b" << "a.id|=|b.t1_id|L"
            << QStringList{"a.\"x\"||1||||"}
            << "SELECT a.\"x\" FROM \"t1\" a LEFT JOIN \"t2\" b ON a.\"id\" = b.\"t1_id\"";
        QTest::newRow("right join") << int(sqltSelect) << "" << "t1 a;t2 b" << "a.id|>=|b.t1_id|R"
            << QStringList{"a.\"x\"||1||||"}
            << "SELECT a.\"x\" FROM \"t1\" a RIGHT JOIN \"t2\" b ON a.\"id\" >= b.\"t1_id\"";
        // FROM follows the order of the boxes, a before b, while the line runs from b to a. R
        // keeps the rows of its To side, here a, so with a written first it has to become LEFT
        // JOIN. The comparison keeps the order in which the line was drawn.
        QTest::newRow("left join drawn from the optional box") << int(sqltSelect) << "" << "t1 a;t2 b"
            << "b.t1_id|=|a.id|R" << QStringList{"a.\"x\"||1||||"}
            << "SELECT a.\"x\" FROM \"t1\" a LEFT JOIN \"t2\" b ON b.\"t1_id\" = a.\"id\"";
        // Outer pairs stay in FROM with their ON, the box joined by an inner line follows after a
        // comma, and WHERE takes the line's comparison before the conditions of the rows.
        QTest::newRow("outer and inner lines with a condition") << int(sqltSelect) << "" << "t1 a;t2 b;t1 c"
            << "a.id|=|b.t1_id|L;a.x|!=|c.id|I" << QStringList{"a.\"x\"||1||||> 1"}
            << "SELECT a.\"x\" FROM \"t1\" a LEFT JOIN \"t2\" b ON a.\"id\" = b.\"t1_id\",\"t1\" c "
               "WHERE a.\"x\" != c.\"id\" AND a.\"x\" > 1";
        // A condition on a GROUP BY row goes to HAVING, not WHERE. The COUNT(*) row lacks the "1"
        // mark, so it adds its condition without showing up in the select list.
        QTest::newRow("aggregates, group by and having") << int(sqltSelect) << "" << "t1 a" << ""
            << QStringList{"a.\"price\"|total|1|||SUM|", "a.\"name\"||1|||GROUP BY|<> 'z'",
                           "COUNT(*)|||||HAVING|> 1"}
            << "SELECT SUM(a.\"price\") total,a.\"name\" FROM \"t1\" a GROUP BY a.\"name\" "
               "HAVING a.\"name\" <> 'z' AND COUNT(*) > 1";
        QTest::newRow("count star") << int(sqltSelect) << "" << "t1 a" << ""
            << QStringList{"*||1|||COUNT|"} << "SELECT COUNT(*) FROM \"t1\" a";
        // Position decides the order, not the row: name has 1, x has 2, and the row with a
        // direction but no position comes last. An ascending sort is written without a keyword,
        // and a column with an output name is sorted by that name, here k.
        QTest::newRow("order by positions") << int(sqltSelect) << "" << "t1 a" << ""
            << QStringList{"a.\"x\"||1|降順|2||", "a.\"name\"||1||1||", "a.\"id\"|k|1|昇順|||"}
            << "SELECT a.\"x\",a.\"name\",a.\"id\" k FROM \"t1\" a ORDER BY a.\"name\",a.\"x\" DESC,k";
        QTest::newRow("between") << int(sqltSelect) << "" << "t1 a" << ""
            << QStringList{"a.\"x\"||1||||BETWEEN 1 AND 5"}
            << "SELECT a.\"x\" FROM \"t1\" a WHERE a.\"x\" BETWEEN 1 AND 5";
        // The row for "x" has no value, so it is missing from both the column list and VALUES,
        // which keeps the two lists the same length.
        QTest::newRow("insert") << int(sqltInsert) << "" << "t1" << ""
            << QStringList{"\"id\"|1|||||", "\"x\"||||||", "\"name\"|'x'|||||"}
            << "INSERT INTO \"t1\"(\"id\",\"name\") VALUES(1,'x')";
        // A row with a value feeds SET and a row with a condition feeds WHERE; "id" has no value
        // and so is not assigned.
        QTest::newRow("update") << int(sqltUpdate) << "" << "t1" << ""
            << QStringList{"\"x\"|2|||||", "\"id\"||||||= 1"}
            << "UPDATE \"t1\" SET \"x\" = 2 WHERE \"id\" = 1";
        QTest::newRow("delete") << int(sqltDelete) << "" << "t1" << ""
            << QStringList{"\"id\"||||||IN (1, 2)"} << "DELETE FROM \"t1\" WHERE \"id\" IN(1,2)";
        QTest::newRow("create view") << int(sqltCreateView) << "Big View" << "t1 a" << ""
            << QStringList{"a.\"x\"||1||||"} << "CREATE VIEW \"Big View\" AS SELECT a.\"x\" FROM \"t1\" a";
        // Quotes appear where PostgreSQL needs them to keep a name: "Mc" would fold to mc without
        // them, while the alias j can stand bare. A quote inside a name is doubled.
        QTest::newRow("mixed case, blanks, quotes, Japanese") << int(sqltSelect) << ""
            << "Sch 1.Mixed Case Mc;表1 j" << "Mc.Key Col|=|j.列1|I"
            << QStringList{"\"Mc\".\"q\"\"uote\"||1||||"}
            << "SELECT \"Mc\".\"q\"\"uote\" FROM \"Sch 1\".\"Mixed Case\" \"Mc\",\"表1\" j "
               "WHERE \"Mc\".\"Key Col\" = j.\"列1\"";
        // A "." inside a schema or table name is part of the name, in the
        // box, the text and the text read back.
        QTest::newRow("dots inside names") << int(sqltSelect) << ""
            << "\"a.b\".\"t.1\" d;\"x.y\" e" << "d.c|=|e.c|I"
            << QStringList{"d.\"c\"||1||||"}
            << "SELECT d.\"c\" FROM \"a.b\".\"t.1\" d,\"x.y\" e WHERE d.\"c\" = e.\"c\"";
        // A row's condition stays one condition of the AND list.
        QTest::newRow("OR typed into a row") << int(sqltSelect) << "" << "t1 a" << ""
            << QStringList{"a.\"id\"||1||||> 3", "a.\"x\"||1||||= 1 OR a.\"x\" = 2"}
            << "SELECT a.\"id\",a.\"x\" FROM \"t1\" a WHERE a.\"id\" > 3 AND(a.\"x\" = 1 OR a.\"x\" = 2)";
        // The appended "= false" must apply to the whole comparison. Without parentheses the text
        // would read a.x = 1 = false, which the server refuses because "=" does not chain. The
        // select list needs none.
        QTest::newRow("expression that binds loosely") << int(sqltSelect) << "" << "t1 a" << ""
            << QStringList{"a.\"x\" = 1|f|1||||= false"}
            << "SELECT a.\"x\" = 1 f FROM \"t1\" a WHERE(a.\"x\" = 1) = FALSE";
        // Without an alias a column is qualified by the table name alone, and the schema appears
        // in FROM only.
        QTest::newRow("dotted names without aliases") << int(sqltSelect) << ""
            << "\"a.b\".\"t.1\";\"x.y\"" << ""
            << QStringList{"\"t.1\".\"c\"||1||||", "\"x.y\".\"c\"||1||||"}
            << "SELECT \"t.1\".\"c\",\"x.y\".\"c\" FROM \"a.b\".\"t.1\",\"x.y\"";
    }

    void designToSQL()
    {
        QFETCH(int, kind);
        QFETCH(QString, view);
        QFETCH(QString, tables);
        QFETCH(QString, lines);
        QFETCH(QStringList, rows);
        QFETCH(QString, sql);
        TqxSQLBuildModel m;
        build(m, kind, view, tables, lines, rows);
        const QString text = m.DesignToSQL();
        QCOMPARE(flatSQL(text), sql);
        // The text goes to the server as the model wrote it, not in its flattened form, so its
        // real line breaks and spacing are tested too.
        provePrepared(text);

        // design -> SQL -> design -> SQL is stable
        TqxSQLBuildModel back;
        back.Catalog = catalog.get();
        back.SQLToDesign(text, QxBuilderParseErrorText());
        QCOMPARE(int(back.SQLType), kind);
        // Must pass before the loop below, which reaches into the lines of the second design by
        // the count of the first.
        QCOMPARE(back.Connects().size(), m.Connects().size());
        // The join type has to survive together with the direction of the line. In the row drawn
        // from the optional box, the text says LEFT JOIN with b's column first in ON, and it must
        // read back as R.
        for (size_t i = 0; i < m.Connects().size(); ++i)
            QCOMPARE(back.Connects()[i]->JoinType, m.Connects()[i]->JoinType);
        QCOMPARE(flatSQL(back.DesignToSQL()), sql);
    }

    void sortCellsRenumbered()
    {
        TqxSQLBuildModel m;
        build(m, sqltSelect, QString(), QStringLiteral("t1 a"), QString(),
              {QStringLiteral("a.\"x\"||1|降順|2||"), QStringLiteral("a.\"name\"||1||1||"),
               QStringLiteral("a.\"id\"||1||1st||"), QStringLiteral("a.\"price\"||1|昇順|||")});
        // DesignToSQL also rewrites the sort cells of the grid. Positions 2, 1, "1st" and none
        // become 3, 1, 2 and 4, and a missing direction is filled in as ascending.
        m.DesignToSQL();
        // "1st" counts as 1 and, equal to the row above, keeps its order;
        // a direction without a position goes last.
        QCOMPARE(m.Rows[0][gcSort] + m.Rows[0][gcSortNo], QStringLiteral("降順3"));
        QCOMPARE(m.Rows[1][gcSort] + m.Rows[1][gcSortNo], QStringLiteral("昇順1"));
        QCOMPARE(m.Rows[2][gcSort] + m.Rows[2][gcSortNo], QStringLiteral("昇順2"));
        QCOMPARE(m.Rows[3][gcSort] + m.Rows[3][gcSortNo], QStringLiteral("昇順4"));
    }

    // The design column lists what describe returns, so box order, line order and row order all
    // count. Expressions are expected as typed, without added quotes.
    void sqlToDesign_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("design");

        // PostgreSQL does not know the "(+)" marker, so the model translates it: on b's side it
        // makes b the optional table, hence L. The text written back then has to pass the server
        // as an ordinary outer join.
        QTest::newRow("(+) marks an outer join") << "SELECT a.x FROM t1 a, t2 b WHERE a.id = b.id (+) AND a.x > 1"
            << int(sqltSelect)
            << QStringList{"public.t1|a", "public.t2|b", "t1.id = t2.id L", "a.x||1||||> 1"};
        QTest::newRow("(+) on the left side") << "SELECT a.x FROM t1 a, t2 b WHERE a.id (+) = b.id"
            << int(sqltSelect) << QStringList{"public.t1|a", "public.t2|b", "t1.id = t2.id R", "a.x||1||||"};
        QTest::newRow("left join") << "select a.x from t1 a left join t2 b on a.id = b.t1_id where a.x > 1"
            << int(sqltSelect)
            << QStringList{"public.t1|a", "public.t2|b", "t1.id = t2.t1_id L", "a.x||1||||> 1"};
        QTest::newRow("right outer join") << "SELECT a.x FROM t1 AS a RIGHT OUTER JOIN t2 b ON a.id < b.t1_id"
            << int(sqltSelect) << QStringList{"public.t1|a", "public.t2|b", "t1.id < t2.t1_id R", "a.x||1||||"};
        // "<>" and "!=" mean the same and share one connect type, whose sign is "!=".
        QTest::newRow("inner join") << "SELECT a.x FROM t1 a INNER JOIN t2 b ON a.id <> b.t1_id"
            << int(sqltSelect) << QStringList{"public.t1|a", "public.t2|b", "t1.id != t2.t1_id I", "a.x||1||||"};
        QTest::newRow("between") << "SELECT x FROM t1 WHERE x BETWEEN 1 AND 5" << int(sqltSelect)
            << QStringList{"public.t1|", "x||1||||BETWEEN 1 AND 5"};
        QTest::newRow("count star") << "SELECT COUNT(*) FROM t1" << int(sqltSelect)
            << QStringList{"public.t1|", "*||1|||COUNT|"};
        // The HAVING condition lands on the existing row for name instead of a new one, and
        // SUM(price) is taken apart into the expression price and the cell SUM.
        QTest::newRow("group by and having")
            << "SELECT name, SUM(price) total FROM t1 GROUP BY name HAVING name <> 'a'" << int(sqltSelect)
            << QStringList{"public.t1|", "name||1|||GROUP BY|<> 'a'", "price|total|1|||SUM|"};
        QTest::newRow("order by") << "SELECT a.x, a.name FROM t1 a ORDER BY a.name DESC, a.x" << int(sqltSelect)
            << QStringList{"public.t1|a", "a.x||1|昇順|2||", "a.name||1|降順|1||"};
        QTest::newRow("insert") << "INSERT INTO t1 (id, name) VALUES (1, 'x')" << int(sqltInsert)
            << QStringList{"public.t1|", "id|1|||||", "name|'x'|||||"};
        // Rows from SET come first and the WHERE condition follows in a row of its own, as id is
        // not among the assigned columns.
        QTest::newRow("update") << "UPDATE t1 SET x = 2 WHERE id = 1" << int(sqltUpdate)
            << QStringList{"public.t1|", "x|2|||||", "id||||||= 1"};
        QTest::newRow("delete") << "DELETE FROM t1 WHERE id = 1" << int(sqltDelete)
            << QStringList{"public.t1|", "id||||||= 1"};
        QTest::newRow("create view") << "CREATE VIEW v1 AS SELECT a.x FROM t1 a" << int(sqltCreateView)
            << QStringList{"public.t1|a", "a.x||1||||"};
        QTest::newRow("quoted names") << "SELECT \"Mc\".\"Key Col\" FROM \"Sch 1\".\"Mixed Case\" \"Mc\""
            << int(sqltSelect) << QStringList{"Sch 1.Mixed Case|Mc", "\"Mc\".\"Key Col\"||1||||"};
        // Table and alias are folded to lower case for the boxes, while the cell keeps A.X as
        // typed; the server folds it again when the text is run.
        QTest::newRow("unquoted names fold as the server folds them")
            << "SELECT A.X FROM Public.T1 A WHERE A.X > 1" << int(sqltSelect)
            << QStringList{"public.t1|a", "A.X||1||||> 1"};
        QTest::newRow("dotted names") << "SELECT d.c FROM \"a.b\".\"t.1\" d, \"x.y\"" << int(sqltSelect)
            << QStringList{"a.b.t.1|d", "public.x.y|", "d.c||1||||"};
    }

    void sqlToDesign()
    {
        QFETCH(QString, sql);
        QFETCH(int, kind);
        QFETCH(QStringList, design);
        TqxSQLBuildModel m;
        m.Catalog = catalog.get();
        m.SQLToDesign(sql, QxBuilderParseErrorText());
        QCOMPARE(int(m.SQLType), kind);
        QCOMPARE(describe(m), design);
        // every box found its table, and the text written back runs
        for (const auto &t : m.Tables())
            QVERIFY2(t->Note.isEmpty(), qPrintable(t->TableName + QLatin1String(": ") + t->Note));
        // Proves the reverse direction as well: what was read must be written back as a statement
        // the server accepts.
        provePrepared(m.DesignToSQL());
    }

    // These texts have no faithful design, so refusing them protects the user's statement from
    // being changed on the way back. An OR in the ON of an inner join is accepted elsewhere, since
    // moving it to WHERE gives the same rows; for an outer join it would not.
    void refusedTexts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("union") << "SELECT x FROM t1 UNION SELECT id FROM t2";
        QTest::newRow("full join") << "SELECT a.x FROM t1 a FULL JOIN t2 b ON a.id = b.id";
        QTest::newRow("using") << "SELECT x FROM t1 JOIN t2 USING (id)";
        QTest::newRow("unbalanced") << "SELECT (x FROM t1";
        // an outer join whose ON holds more than join lines: moved into
        // WHERE it would filter the whole result
        QTest::newRow("outer join with a filter in ON")
            << "SELECT a.id FROM t1 a LEFT JOIN t2 b ON a.id = b.t1_id AND b.qty > 5";
        QTest::newRow("outer join with an OR in ON")
            << "SELECT a.id FROM t1 a LEFT JOIN t2 b ON a.id = b.t1_id OR a.x = b.qty";
        QTest::newRow("outer join on a column of no box")
            << "SELECT a.id FROM t1 a LEFT JOIN t2 b ON a.id = b.nosuch";
        // INSERT, UPDATE and DELETE hold one table: the line to the second
        // would be written back as "id = id"
        QTest::newRow("update from a second table") << "UPDATE t1 SET x = 0 FROM t2 WHERE t1.id = t2.id";
        QTest::newRow("delete using a second table") << "DELETE FROM t1 USING t2 WHERE t1.id = t2.id";
    }

    void refusedTexts()
    {
        QFETCH(QString, sql);
        TqxSQLBuildModel m;
        m.Catalog = catalog.get();
        try {
            m.SQLToDesign(sql, QxBuilderParseErrorText());
            QFAIL("the text was taken");
        } catch (const ESQLParseError &e) {
            // The exception must carry exactly the text the caller passed to SQLToDesign. An
            // exception of another type is not caught here and does not count as a refusal.
            QCOMPARE(e.message(), QxBuilderParseErrorText());
        }
    }

    void commentOnlyKeepsKind()
    {
        TqxSQLBuildModel m;
        m.Catalog = catalog.get();
        m.SQLType = sqltUpdate;
        // With nothing but comments there is no statement to tell the kind from, so the earlier
        // choice of UPDATE stays. The result is an empty design with its one empty row.
        m.SQLToDesign(QStringLiteral("-- nothing here\n/* still nothing */"), QxBuilderParseErrorText());
        QCOMPARE(int(m.SQLType), int(sqltUpdate));
        QVERIFY(m.Tables().empty());
        QCOMPARE(m.Rows.size(), 1);
    }

    // INSERT, UPDATE and DELETE name one table, and so does a design of no
    // kind yet: of three tables added one by one the design takes the first
    // only; SELECT and CREATE VIEW take all three.
    void tablesEachKindTakes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("boxes");
        QTest::newRow("no kind") << int(sqltNone) << 1;
        QTest::newRow("SELECT") << int(sqltSelect) << 3;
        QTest::newRow("INSERT") << int(sqltInsert) << 1;
        QTest::newRow("UPDATE") << int(sqltUpdate) << 1;
        QTest::newRow("DELETE") << int(sqltDelete) << 1;
        QTest::newRow("CREATE VIEW") << int(sqltCreateView) << 3;
    }
    void tablesEachKindTakes()
    {
        QFETCH(int, kind);
        QFETCH(int, boxes);
        TqxSQLBuildModel m;
        m.SQLType = TqxSQLType(kind);
        // The first table must be taken for each kind in the list, even for sqltNone. Later
        // refusals show as a null pointer from AddTable, with the boxes already there left alone.
        QVERIFY(m.AddTable(QStringLiteral("t1")));
        for (const QString &t : {QStringLiteral("t2"), QStringLiteral("t3")})
            QCOMPARE(m.AddTable(t) != nullptr, boxes > 1);
        QCOMPARE(int(m.Tables().size()), boxes);
    }

    void aliasSeries()
    {
        TqxSQLBuildModel m;
        QStringList seen;
        // The result of AddTable is used unchecked, so this also needs a fresh model to start with
        // a kind that takes several tables; otherwise the second call would return null.
        for (int i = 0; i < 27; ++i)
            seen << m.AddTable(QStringLiteral("t1"))->AliasText;
        QCOMPARE(seen.first(), QStringLiteral("a"));
        QCOMPARE(seen.at(25), QStringLiteral("z"));
        QCOMPARE(seen.at(26), QStringLiteral("aa"));
        for (int i = 0; i < 25; ++i)
            m.AddTable(QStringLiteral("t1"));
        // After 27 boxes the last alias is "aa", and 25 more lead to "az". The series then goes on
        // with "aaa", not "ba": each new round puts one more "a" in front.
        QCOMPARE(m.Tables().back()->AliasText, QStringLiteral("az"));
        QCOMPARE(m.AddTable(QStringLiteral("t1"))->AliasText, QStringLiteral("aaa"));
        // a box freed makes its alias the next one again
        m.RemoveTable(m.Tables()[1].get());
        // The lowest free alias is used, not the one after the last: with "b" released it comes
        // back although "aaa" is in use.
        QCOMPARE(m.NextAlias(), QStringLiteral("b"));
    }

    // A statement read into the design and written back (as any change of
    // a cell does) returns the same rows: the conditions of ON and WHERE
    // keep their precedence.
    void roundTripKeepsTheRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("count");   // rows of the statement
        // The OR has to be put in parentheses once the join comparison moves into the same WHERE.
        // Ten rows have x = 1 and ten x = 2, giving 20; without parentheses the x = 2 part would
        // pair with all 30 rows of b and give 310.
        QTest::newRow("JOIN and a WHERE with OR")
            << "SELECT a.id FROM t1 a JOIN t2 b ON a.id = b.t1_id WHERE a.x = 1 OR a.x = 2" << 20;
        // qty below 3 leaves two rows of b. For qty 1 there are ten rows with x = 1 plus the row
        // with id 30, and for qty 2 the ten rows with x = 2, which already include id 29: 11 + 10
        // = 21.
        QTest::newRow("OR inside ON")
            << "SELECT a.id, b.id FROM t1 a JOIN t2 b ON a.id = b.t1_id OR a.x = b.qty WHERE b.qty < 3" << 21;
        // c.x = 0 leaves the ten b rows whose id divides by 3. Each matches two rows of a, id and
        // 31 - id, which are never equal because 31 is odd.
        QTest::newRow("two ONs, one with OR")
            << "SELECT a.id FROM t1 a JOIN t2 b ON a.id = b.t1_id OR a.id = b.qty JOIN t1 c ON c.id = b.t1_id "
               "WHERE c.x = 0" << 20;
        // qty above 20 means ids 1 to 10. Four of these have x = 1 (1, 4, 7 and 10), so 6 remain.
        // NOT must cover the first comparison alone.
        QTest::newRow("NOT")
            << "SELECT a.id FROM t1 a JOIN t2 b ON a.id = b.t1_id WHERE NOT a.x = 1 AND b.qty > 20" << 6;
        // The join comparison belongs to the first branch only: 10 rows from it, and from the
        // second ten rows with x = 2 times the two b rows with qty 29 and 30.
        QTest::newRow("mixed AND and OR")
            << "SELECT a.id FROM t1 a, t2 b WHERE a.id = b.t1_id AND a.x = 1 OR a.x = 2 AND b.qty > 28" << 30;
        // AND binds tighter: ten rows with x = 1, plus 23, 26 and 29. Grouped as (x = 1 OR x = 2)
        // AND id > 20 it would be 6.
        QTest::newRow("OR then AND")
            << "SELECT a.id FROM t1 a WHERE a.x = 1 OR a.x = 2 AND a.id > 20" << 13;
        // Both columns have rows of their own in the grid, yet the condition spans them and cannot
        // be shared out cell by cell. It yields ten rows with x = 1 plus ids 27 and 30.
        QTest::newRow("conditions into select-list rows")
            << "SELECT a.x, a.id FROM t1 a WHERE a.x = 1 OR a.id > 25 AND a.x = 0" << 12;
        // The group x = 1 has exactly ten rows and fails "> 10", so the group x = 2 is the one
        // left.
        QTest::newRow("HAVING with OR")
            << "SELECT a.x, COUNT(*) FROM t1 a GROUP BY a.x HAVING a.x = 1 AND COUNT(*) > 10 OR a.x = 2" << 1;
        // The condition is the column itself, with no operator to put in the condition cell, and
        // must still survive the trip.
        QTest::newRow("bare condition on a select-list column")
            << "SELECT f.id, f.on_ FROM flags f WHERE f.on_" << 1;
        QTest::newRow("parentheses that are no call")
            << "SELECT (a.x + 1) * (a.id) AS v FROM t1 a WHERE a.id < 3" << 2;
        // a quoted name is that name exactly, an unquoted one folded: "A"
        // and a are two columns, P and p one alias
        QTest::newRow("join on the quoted twin")
            << "SELECT * FROM s8.p JOIN s8.q ON p.\"A\" = q.x" << 2;
        // Unquoted, P.A folds to column a, which is 1 in one row. Taken as "A" it would match both
        // rows.
        QTest::newRow("join on the folded name")
            << "SELECT * FROM s8.p JOIN s8.q ON P.A = Q.X" << 1;
        QTest::newRow("condition on the quoted twin of a listed column")
            << "SELECT p.\"a\", p.\"A\" FROM s8.p WHERE p.\"A\" = 1" << 2;
    }
    void roundTripKeepsTheRows()
    {
        QFETCH(QString, sql);
        QFETCH(int, count);
        const QStringList rows = rowsOf(sql);
        // Checked against a known count so that two empty or equally wrong results cannot pass as
        // a match.
        QCOMPARE(rows.size(), count);
        TqxSQLBuildModel m;
        m.Catalog = catalog.get();
        m.SQLToDesign(sql, QxBuilderParseErrorText());
        const QString written = m.DesignToSQL();
        // Compares the rows, not the text, because the model is free to write the statement
        // differently.
        QCOMPARE(rowsOf(written), rows);
        // and once more: the written text reads back to itself
        TqxSQLBuildModel again;
        again.Catalog = catalog.get();
        again.SQLToDesign(written, QxBuilderParseErrorText());
        QCOMPARE(flatSQL(again.DesignToSQL()), flatSQL(written));
    }

    void placement_data()
    {
        // Places start at 16 with steps of 150 across and 176 down. At a width of 200 the place at
        // 166 still counts though little room is left beside it, while 316 lies outside and starts
        // a new row. The first place of a row is used even on a narrow surface.
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("places");
        QTest::newRow("wide") << 1024 << QList<QPoint>{{16, 16}, {166, 16}, {316, 16}};
        QTest::newRow("between 166 and 315") << 200 << QList<QPoint>{{16, 16}, {166, 16}, {16, 192}};
        QTest::newRow("narrower than 166") << 150 << QList<QPoint>{{16, 16}, {16, 192}, {16, 368}};
    }

    void placement()
    {
        QFETCH(int, width);
        QFETCH(QList<QPoint>, places);
        TqxSQLBuildModel m;
        // The width must be set before the boxes are added, as each box gets its place when it is
        // created.
        m.SurfaceWidth = width;
        for (const QPoint &p : places)
            QCOMPARE(m.AddTable(QStringLiteral("t1"))->Rect.topLeft(), p);
    }

    // Boxes the user moved: a place left free is taken again, a box dragged
    // over a later place keeps the next box off it.
    void placementAroundMovedBoxes()
    {
        TqxSQLBuildModel m;
        m.SurfaceWidth = 1024;
        for (int i = 0; i < 3; ++i)
            m.AddTable(QStringLiteral("t1"));
        m.Tables()[1]->Rect.moveTo(600, 400);
        m.Tables()[0]->Rect.moveTo(470, 20);
        // The first three boxes took 16, 166 and 316. Moving the first two away frees 16 and 166,
        // which are filled again from the left before anything further along.
        QCOMPARE(m.AddTable(QStringLiteral("t1"))->Rect.topLeft(), QPoint(16, 16));
        QCOMPARE(m.AddTable(QStringLiteral("t1"))->Rect.topLeft(), QPoint(166, 16));
        // 316 is taken; 466 meets the box dragged to 470
        QCOMPARE(m.AddTable(QStringLiteral("t1"))->Rect.topLeft(), QPoint(616, 16));
        // a box removed frees its place
        m.RemoveTable(m.Tables()[2].get());
        QCOMPARE(m.AddTable(QStringLiteral("t1"))->Rect.topLeft(), QPoint(316, 16));
    }

    // The boxes of a long FROM list go row by row: seven places a row on a
    // surface 1024 wide (16, 166, ... 916), the rows 176 apart.
    void placementOfALongText()
    {
        QString sql = QStringLiteral("SELECT a1.id FROM ");
        for (int i = 1; i <= 30; ++i)
            sql += QStringLiteral("t1 a%1%2").arg(i).arg(i < 30 ? QStringLiteral(", ") : QString());
        TqxSQLBuildModel m;
        m.SurfaceWidth = 1024;
        m.SQLToDesign(sql, QxBuilderParseErrorText());
        QCOMPARE(int(m.Tables().size()), 30);
        // Seven boxes fit a row, so index 6 ends the first and index 7 opens the second. Index 29
        // is 4 * 7 + 1: the second place in the fifth row, at 16 + 4 * 176 = 720.
        QCOMPARE(m.Tables()[6]->Rect.topLeft(), QPoint(916, 16));
        QCOMPARE(m.Tables()[7]->Rect.topLeft(), QPoint(16, 192));
        QCOMPARE(m.Tables()[29]->Rect.topLeft(), QPoint(166, 720));
        // a box added by hand afterwards takes the next free place
        QCOMPARE(m.AddTable(QStringLiteral("t1"))->Rect.topLeft(), QPoint(316, 720));
    }

    void boxColumnsAndNotes()
    {
        // a partitioned table's primary key is new in PostgreSQL 11
        const bool partedKey = qxtest::serverVersion() >= 110000;
        // %1 is the role and %2 the key clause, which stays empty on servers before 11. The
        // foreign data wrapper has no handler, so the foreign table has columns to list but could
        // not be read. The role is granted t1 and nothing on secret, which gives the two cases at
        // the end of this test.
        exec(QStringLiteral(
            "CREATE TABLE parted (k int%2, v text) PARTITION BY RANGE (k);"
            "CREATE MATERIALIZED VIEW mv AS SELECT 1 AS one, 2 AS two;"
            "CREATE FOREIGN DATA WRAPPER qx_fdw; CREATE SERVER qx_srv FOREIGN DATA WRAPPER qx_fdw;"
            "CREATE FOREIGN TABLE ft (fa int, fb text) SERVER qx_srv;"
            "CREATE TABLE secret (s int); REVOKE ALL ON secret FROM PUBLIC;"
            "CREATE ROLE %1; GRANT SELECT ON t1 TO %1;").arg(reader, partedKey ? QStringLiteral(" PRIMARY KEY") : QString()));
        TqxSQLBuildModel m;
        m.Catalog = catalog.get();
        QCOMPARE(m.AddTable(QStringLiteral("parted"))->Items, (QStringList{"*", "k", "v"}));
        // PrimaryKey runs parallel to Items, so index 0 belongs to the "*" entry and is false; the
        // column k is at index 1.
        QCOMPARE(m.Tables().back()->PrimaryKey, (QVector<bool>{false, partedKey, false}));
        QCOMPARE(m.AddTable(QStringLiteral("mv"))->Items, (QStringList{"*", "one", "two"}));
        QCOMPARE(m.AddTable(QStringLiteral("ft"))->Items, (QStringList{"*", "fa", "fb"}));
        // An unknown table still gets a box, and the reason is put into its Note instead of being
        // thrown.
        QVERIFY(m.AddTable(QStringLiteral("nosuch"))->Note.contains(QStringLiteral("ありません")));
        // names as the object list and the table list hand them over
        TqxBuildTable *dotted = m.AddTable(TqxSQLBuildModel::TableText(QStringLiteral("a.b"), QStringLiteral("t.1")));
        // TableText must quote names that contain dots, so that AddTable splits schema from table
        // at the right one: "a.b" and "t.1", not "a" and "b.t.1".
        QCOMPARE(dotted->TableSchema + QLatin1Char('|') + dotted->TableName, QStringLiteral("a.b|t.1"));
        QCOMPARE(dotted->Items, (QStringList{"*", "c"}));
        QCOMPARE(m.AddTable(TqxSQLBuildModel::TableText(QString(), QStringLiteral("x.y")))->Items,
                 (QStringList{"*", "c"}));

        // A user who may not read the table sees why its box stays empty.
        exec(QStringLiteral("SET ROLE ") + reader);
        // The two boxes are added while the reader role is in force, because the catalog is asked
        // at that moment. The pointers stay valid when another box follows, as the model holds its
        // boxes by smart pointer.
        TqxBuildTable *secret = m.AddTable(QStringLiteral("secret"));
        TqxBuildTable *t1 = m.AddTable(QStringLiteral("t1"));
        // Reset before the checks: a failed QCOMPARE returns at once and would leave the shared
        // connection in the restricted role for the tests after it.
        exec(QStringLiteral("RESET ROLE"));
        QCOMPARE(secret->Items, QStringList{"*"});
        QVERIFY(secret->Note.contains(QStringLiteral("権限")));
        QVERIFY(t1->Note.isEmpty());
        QCOMPARE(t1->Items, (QStringList{"*", "id", "x", "price", "name"}));
        QCOMPARE(t1->PrimaryKey.at(1), true);
    }

    void subqueryIsDescribedNotRun_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("idle session") << false;
        QTest::newRow("inside the user's transaction") << true;
    }

    void subqueryIsDescribedNotRun()
    {
        QFETCH(bool, inTransaction);
        if (inTransaction)
            exec(QStringLiteral("BEGIN"));
        TqxSQLBuildModel m;
        m.Catalog = catalog.get();
        // A DELETE with RETURNING is chosen because running it would leave a trace. Its column
        // names, including the computed one, must come from a description of the statement.
        TqxBuildTable *box = m.AddTable(QStringLiteral("(DELETE FROM keep RETURNING n, n * 2 AS twice)"));
        QCOMPARE(box->Items, (QStringList{"*", "n", "twice"}));
        // a text the server refuses leaves the box with "*" and the user's
        // transaction usable
        TqxBuildTable *bad = m.AddTable(QStringLiteral("(SELECT nosuch FROM keep)"));
        QCOMPARE(bad->Items, QStringList{"*"});
        if (inTransaction) {
            // still open and not aborted: a statement runs in it
            QVERIFY(conn.inTransaction());
            // In an aborted transaction the server would refuse this SELECT and exec would throw.
            // COMMIT alone would not show it, since it then ends the transaction with a quiet
            // rollback.
            exec(QStringLiteral("SELECT 1"));
            // Committed on purpose: had the DELETE been run, its effect would now be permanent and
            // visible to the second connection. A rollback would hide it.
            exec(QStringLiteral("COMMIT"));
        }
        // nothing was deleted: counted over a second connection
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT count(*) FROM keep")), QStringLiteral("2"));
    }

    void removingABox()
    {
        TqxSQLBuildModel m;
        build(m, sqltSelect, QString(), QStringLiteral("t1 a;t2 b"), QStringLiteral("a.id|=|b.t1_id|I"),
              {QStringLiteral("a.\"x\"||1||||"), QStringLiteral("b.\"qty\"||1||||"),
               QStringLiteral("ab.\"x\"||1||||")});
        m.RemoveTable(m.Tables()[0].get());
        // Lines hold pointers to their boxes, so a line must go together with either of its ends.
        QVERIFY(m.Connects().empty());
        // Two rows and the empty one remain. The row of alias a is gone, while "ab" only begins
        // with the same letter and must stay, so the whole qualifier has to be compared.
        QCOMPARE(m.Rows.size(), 3);
        QCOMPARE(m.Rows[0][gcExpr], QStringLiteral("b.\"qty\""));
        QCOMPARE(m.Rows[1][gcExpr], QStringLiteral("ab.\"x\""));

        TqxSQLBuildModel u;
        build(u, sqltUpdate, QString(), QStringLiteral("t1"), QString(),
              {QStringLiteral("\"x\"|2|||||"), QStringLiteral("\"id\"||||||= 1")});
        u.RemoveTable(u.Tables()[0].get());
        // In an UPDATE the columns carry no qualifier, so the rows cannot be matched by alias.
        // With its single table removed they all go, leaving the empty row.
        QCOMPARE(u.Rows.size(), 1);
    }

    void renamingAnAlias()
    {
        TqxSQLBuildModel m;
        build(m, sqltSelect, QString(), QStringLiteral("t1 a"), QString(),
              {QStringLiteral("a.id||1||||= data.id"), QStringLiteral("A.NAME||1||||")});
        // Replaces the alias where it stands as a whole qualifier. A plain text replacement of
        // "a." would turn data.id into datx.id.
        m.RenameAlias(QStringLiteral("a"), QStringLiteral("x"));
        QCOMPARE(m.Rows[0][gcExpr], QStringLiteral("x.id"));
        // another table's name that ends in the alias is not the alias
        QCOMPARE(m.Rows[0][gcCond], QStringLiteral("= data.id"));
        // the server reads A as a; "A" is another name
        QCOMPARE(m.Rows[1][gcExpr], QStringLiteral("x.NAME"));
        TqxSQLBuildModel q;
        build(q, sqltSelect, QString(), QStringLiteral("t1 a"), QString(),
              {QStringLiteral("a.id||1||||= \"A\".id"), QStringLiteral("\"a\".x||1||||")});
        q.RenameAlias(QStringLiteral("a"), QStringLiteral("x"));
        QCOMPARE(q.Rows[0][gcExpr], QStringLiteral("x.id"));
        QCOMPARE(q.Rows[0][gcCond], QStringLiteral("= \"A\".id"));
        // "a" in quotes and a without them are the same name to the server, so this one is renamed
        // too, and x needs no quotes.
        QCOMPARE(q.Rows[1][gcExpr], QStringLiteral("x.x"));
    }
};

// The class with Q_OBJECT lives in this source file, so the generated moc code is included here,
// after the class is complete.
QX_TEST_MAIN(TestSqlBuildModel)
#include "tst_sqlbuildmodel.moc"
