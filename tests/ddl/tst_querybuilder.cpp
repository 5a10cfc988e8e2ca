#include "qxtest.h"

#include "ddl/querybuilder.h"

// The query builder's statement as its writer makes it from a design, before
// any formatting: which tables stand in FROM and how, where join lines and
// grid rows go, and how catalog names are quoted. The builder's own tests run
// the written statements on the server in the session's name case; these
// take the lower-case rule, where a name is bare only when it is a plain
// lower-case identifier, and names no server could hold by mistake.
Q_DECLARE_METATYPE(ddl::QueryDesign)

namespace {

using ddl::QueryCompare;
using ddl::QueryJoin;
using ddl::QueryKind;

ddl::QueryTable table(const QString &schema, const QString &name, const QString &alias = QString())
{
    return ddl::QueryTable{schema, name, alias};
}

ddl::QueryJoinLine line(int from, const QString &fromColumn, QueryCompare compare, int to, const QString &toColumn,
                        QueryJoin join = QueryJoin::Inner)
{
    return ddl::QueryJoinLine{from, to, fromColumn, toColumn, compare, join};
}

// A row of the output list.
ddl::QueryColumn shown(const QString &expression, const QString &alias = QString())
{
    return ddl::QueryColumn{expression, alias, true, QString(), ddl::QueryGrouping::None, QString(), false};
}

// A row of INSERT or UPDATE: the column, its value, a condition.
ddl::QueryColumn value(const QString &expression, const QString &value, const QString &condition = QString())
{
    return ddl::QueryColumn{expression, value, false, QString(), ddl::QueryGrouping::None, condition, false};
}

ddl::QueryDesign design(QueryKind kind, const QVector<ddl::QueryTable> &tables)
{
    ddl::QueryDesign d;
    d.kind = kind;
    d.defaultSchema = QStringLiteral("public");
    d.nameCase = sqltext::NameCase::Lower;
    d.tables = tables;
    return d;
}

} // namespace

class TestQueryBuilder : public QObject
{
    Q_OBJECT

private slots:
    void statement_data()
    {
        QTest::addColumn<ddl::QueryDesign>("design");
        QTest::addColumn<QStringList>("lines");

        {
            // The alias "s" names the table; the schema s stays its qualifier.
            ddl::QueryDesign d = design(QueryKind::Select, {table("s", "t", "s"), table("public", "u")});
            d.joins << line(0, "id", QueryCompare::Equal, 1, "t_id");
            d.columns << shown("s.id");
            QTest::newRow("alias equal to its schema's name, a table of the session's schema")
                << d << QStringList{"SELECT", "  s.id", "FROM", "  s.t s,", "  u", "WHERE", "  s.id = u.t_id"};
        }
        {
            // A schema that differs from the session's only in case is
            // another schema: its table keeps its qualifier.
            ddl::QueryDesign d = design(QueryKind::Select, {table("Public", "u"), table("PUBLIC", "v")});
            d.columns << shown("u.id");
            QTest::newRow("a schema named as the session's in another case")
                << d << QStringList{"SELECT", "  u.id", "FROM", "  \"Public\".u,", "  \"PUBLIC\".v"};
        }
        {
            // Blanks at a name's ends, a dot and a quote are all part of the
            // name; the alias box's own blanks are not.
            ddl::QueryDesign d = design(QueryKind::Select, {table(" s.1 ", "t\"q", "  x "), table("public", " lead")});
            d.joins << line(0, "a b", QueryCompare::GreaterOrEqual, 1, "Id");
            d.columns << shown("x.\"a b\"");
            QTest::newRow("edge blanks, dots and quotes in catalog names")
                << d
                << QStringList{"SELECT", "  x.\"a b\"", "FROM", "  \" s.1 \".\"t\"\"q\" x,", "  \" lead\"", "WHERE",
                               "  x.\"a b\" >= \" lead\".\"Id\""};
        }
        {
            // a LEFT JOIN b, then c joined with b on c's optional side: b is
            // the optional one, so c comes in by RIGHT JOIN; the inner line
            // stays a WHERE condition
            ddl::QueryDesign d =
                design(QueryKind::Select, {table("public", "t1", "a"), table("public", "t2", "b"), table("public", "t3", "c")});
            d.joins << line(0, "id", QueryCompare::Equal, 1, "a_id", QueryJoin::LeftOuter)
                    << line(2, "id", QueryCompare::Equal, 1, "c_id", QueryJoin::LeftOuter)
                    << line(0, "x", QueryCompare::NotEqual, 2, "x");
            d.columns << shown("a.id");
            QTest::newRow("outer joins chained through three tables")
                << d
                << QStringList{"SELECT", "  a.id", "FROM",
                               "  t1 a LEFT JOIN t2 b ON a.id = b.a_id RIGHT JOIN t3 c ON c.id = b.c_id", "WHERE",
                               "  a.x != c.x"};
        }
        {
            ddl::QueryDesign d = design(QueryKind::Select, {table("public", "t1", "a")});
            ddl::QueryColumn key = shown("a.k");
            key.grouping = ddl::QueryGrouping::GroupBy;
            key.condition = QStringLiteral("<> 0");
            ddl::QueryColumn sum = shown("a.v", "total");
            sum.aggregate = QStringLiteral("SUM");
            sum.descending = true;
            ddl::QueryColumn count;
            count.expression = QStringLiteral("COUNT(*)");
            count.grouping = ddl::QueryGrouping::Having;
            count.condition = QStringLiteral("> 1");
            ddl::QueryColumn filter;
            filter.expression = QStringLiteral("a.v");
            filter.condition = QStringLiteral("IS NOT NULL");
            d.columns << key << sum << count << filter;
            d.orderBy << 1 << 0;
            QTest::newRow("output, grouping, both condition lists and sort keys")
                << d
                << QStringList{"SELECT", "  a.k,", "  SUM(a.v) total", "FROM", "  t1 a", "WHERE", "  a.v IS NOT NULL",
                               "GROUP BY a.k", "HAVING", "  a.k <> 0 AND ", "  COUNT(*) > 1",
                               "ORDER BY total DESC,a.k"};
        }
        {
            ddl::QueryDesign d = design(QueryKind::CreateView, {table("", "(SELECT 1 AS n)", "q")});
            d.viewName = QStringLiteral("Big View");
            d.columns << shown("q.n");
            QTest::newRow("a view over a subquery")
                << d << QStringList{"CREATE VIEW \"Big View\" AS ", "SELECT", "  q.n", "FROM", "  (SELECT 1 AS n) q"};
        }
        {
            // the alias that only repeats the name is left out
            ddl::QueryDesign d = design(QueryKind::Select, {table("public", "t", "t"), table("public", "T", "T")});
            d.columns << shown("t.a");
            QTest::newRow("alias equal to the table's name")
                << d << QStringList{"SELECT", "  t.a", "FROM", "  t,", "  \"T\""};
        }
        {
            ddl::QueryDesign d = design(QueryKind::Insert, {table("S", "t"), table("public", "other")});
            d.columns << value("id", "1") << value("name", QString()) << value("note", "'x'");
            QTest::newRow("insert into the first table, the columns that have a value")
                << d << QStringList{"INSERT INTO \"S\".t", "  (id, note)", "  VALUES(1, 'x')"};
        }
        {
            ddl::QueryDesign d = design(QueryKind::Update, {table("s", "t", "z")});
            d.columns << value("z.n", "2") << value("z.m", "z.n + 1") << value("z.id", QString(), "= 1");
            QTest::newRow("update with an alias")
                << d << QStringList{"UPDATE s.t z SET", "  z.n = 2,", "  z.m = z.n + 1", "WHERE", "  z.id = 1"};
        }
        {
            // Without an alias a column of a DELETE or UPDATE's own table
            // stands bare; a line that reaches another table names both
            // tables (bare, it would compare id with itself on every row).
            ddl::QueryDesign d = design(QueryKind::Delete, {table("public", "t"), table("public", "u")});
            d.joins << line(0, "id", QueryCompare::Less, 1, "id") << line(0, "id", QueryCompare::Equal, 7, "id")
                    << line(0, "id", QueryCompare::NotEqual, 0, "n");
            QTest::newRow("delete; a line to another table names both; a line to no table is left out")
                << d << QStringList{"DELETE FROM t", "WHERE", "  t.id < u.id AND ", "  id != n"};
        }
        {
            ddl::QueryDesign d =
                design(QueryKind::Update, {table("s", "t q"), table("public", "u", "x"), table("public", " v")});
            d.joins << line(1, "id", QueryCompare::Equal, 0, "id") << line(2, "a", QueryCompare::Equal, 1, "b");
            d.columns << value("n", "0");
            QTest::newRow("update; lines to other tables name each table, an alias where it has one")
                << d
                << QStringList{"UPDATE s.\"t q\" SET", "  n = 0", "WHERE", "  x.id = \"t q\".id AND ",
                               "  \" v\".a = x.b"};
        }
    }

    void statement()
    {
        QFETCH(ddl::QueryDesign, design);
        QFETCH(QStringList, lines);
        QCOMPARE(ddl::querySQL(design).split(QLatin1Char('\n')), lines);
    }
};

QX_TEST_MAIN(TestQueryBuilder)
#include "tst_querybuilder.moc"
