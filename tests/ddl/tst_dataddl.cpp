/*
 * Builds statement texts and their parameter lists from fixed inputs and compares them with
 * literals, so no connection is opened. target() describes one table of four columns.
 * rowStatements_data() pairs a kind word with the text and parameters expected, and
 * rowStatements() uses that word to choose the row builder. The remaining slots hand a query text,
 * name lists or filters to a builder directly. The slots share no changing state and may run in
 * any order. Placeholders are numbered in the order of the parameter vector, :p1 being its first
 * element, so text and vector must be changed together.
 */
#include "qxtest.h"

#include "ddl/data.h"
#include "ddl/sqltools.h"
#include "ddl/userquery.h"

// The statements the data windows and the SQL tools write, as text: the
// write-back of a posted grid record, the statements written around a
// query of the user's (sort and limit, count, aggregate, EXPLAIN) and the
// column picker's outlines. The
// names are hostile (edge blanks, dots, commas, quotes, "%2", a key word);
// each must stay one whole quoted name. The server side is in the grid's
// and the frame's database tests.
class TestDataDdl : public QObject
{
    Q_OBJECT

    // " s.1 "."t"q,x" (id, "Name ", a"b, %2); id is the key
    static ddl::RowTarget target(sqltext::NameCase nameCase, bool key)
    {
        // serverFilled and the value vectors run parallel to columns, while keyColumns holds
        // indexes into it. A column added here therefore needs a further entry in the flags and in
        // the rows that the tests pass.
        ddl::RowTarget t;
        t.schema = QStringLiteral(" s.1 ");
        t.table = QStringLiteral("t\"q,x");
        t.columns = {QStringLiteral("id"), QStringLiteral("Name "), QStringLiteral("a\"b"), QStringLiteral("%2")};
        // With key false the list stays empty, which is what makes the builders fall back to
        // comparing the full old row, or to no statement for the read by key.
        if (key)
            t.keyColumns = {0};
        // Index 2, the column a"b, counts as generated: an insert leaves it out even when a value
        // was typed for it.
        t.serverFilled = {false, false, true, false};
        // Without a key, two rows may agree in all their columns, so a delete has to settle on one
        // of them by its physical address.
        t.pickOneOfEqual = !key;
        t.nameCase = nameCase;
        return t;
    }

    static pg::Value v(const char *s) { return pg::Value(QByteArray(s)); }

    // format('%L', col) = format('%L', CAST(:pN AS text)) COLLATE "C"
    static QString exact(const QString &col, int n)
    {
        // format('%L') writes NULL as the bare word NULL and a text as a quoted literal, so two
        // NULLs compare as true where a plain = would give NULL. It also works for types without
        // an = operator, such as json. COLLATE "C" keeps the column's own collation out of the
        // comparison.
        return QStringLiteral("format('%L', ") + col + QStringLiteral(") = format('%L', CAST(:p") + QString::number(n)
            + QStringLiteral(" AS text)) COLLATE \"C\"");
    }

private slots:
    void rowStatements_data()
    {
        QTest::addColumn<QString>("kind");
        // The enum travels as an int and rowStatements() casts it back, so it needs no metatype of
        // its own.
        QTest::addColumn<int>("nameCase");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QVector<pg::Value>>("params");

        // The inner quote is doubled, while the dot, the comma and the edge blanks stay inside the
        // quotes: t"q,x becomes "t""q,x".
        const QString table = QStringLiteral("\" s.1 \".\"t\"\"q,x\"");
        // In the Lower case id stands bare because it needs no quotes; the three others do. The
        // generated column is in the list too, so the value the server computed comes back.
        const QString back = QStringLiteral(" RETURNING id, \"Name \", \"a\"\"b\", \"%2\"");
        const int lower = int(sqltext::NameCase::Lower);
        const int quoted = int(sqltext::NameCase::Quoted);
        // Old and new row differ in column 1 alone (n to m), so SET names just that column. The
        // key is compared twice, plainly as :p2, which can use the key's index, and exactly as
        // :p3; :p4 is the old n. Columns that are not written stay out of the condition, so a
        // change to "%2" by somebody else does not block this update.
        QTest::newRow("update by key: the key, then the old values of the key and the written column")
            << "update" << lower << true
            << "UPDATE " + table + " SET \"Name \" = :p1 WHERE id = :p2 AND " + exact("id", 3) + " AND "
                   + exact("\"Name \"", 4) + back
            << QVector<pg::Value>{v("m"), v("1"), v("1"), v("n")};
        QTest::newRow("update, every name quoted")
            << "update" << quoted << true
            << "UPDATE " + table + " SET \"Name \" = :p1 WHERE \"id\" = :p2 AND " + exact("\"id\"", 3) + " AND "
                   + exact("\"Name \"", 4) + " RETURNING \"id\", \"Name \", \"a\"\"b\", \"%2\""
            << QVector<pg::Value>{v("m"), v("1"), v("1"), v("n")};
        // Old values of the four columns, numbered in column order, the generated one included.
        // Joining with + keeps the name %2 literal; arg() would take it for a place marker.
        const QString all = exact("id", 1) + " AND " + exact("\"Name \"", 2) + " AND " + exact("\"a\"\"b\"", 3)
            + " AND " + exact("\"%2\"", 4);
        // A ctid is unique within one physical table only, so tableoid goes with it for the case
        // that the rows lie in partitions or child tables. LIMIT 1 leaves other equal rows alone.
        QTest::newRow("delete without a key: one of equal rows by its address")
            << "delete" << lower << false
            << "DELETE FROM " + table + " WHERE (tableoid, ctid) = (SELECT tableoid, ctid FROM " + table + " WHERE "
                   + all + " LIMIT 1)"
            << QVector<pg::Value>{v("1"), v("n"), pg::Value(), v("z")};
        QTest::newRow("still there without a key: every column")
            << "still there" << lower << false << "SELECT 1 FROM " + table + " WHERE " + all + " LIMIT 1"
            << QVector<pg::Value>{v("1"), v("n"), pg::Value(), v("z")};
        QTest::newRow("read by key") << "read by key" << lower << true
                                     << "SELECT id, \"Name \", \"a\"\"b\", \"%2\" FROM " + table + " WHERE id = :p1 AND "
                                            + exact("id", 2)
                                     << QVector<pg::Value>{v("1"), v("1")};
        // An empty statement text is the sign that no such read is possible.
        QTest::newRow("read by key without a key: nothing") << "read by key" << lower << false << QString()
                                                            << QVector<pg::Value>{};
        // Four values arrive and all are flagged as typed, but the "g" for a"b is dropped. The
        // placeholders count written columns, not table positions, so the fourth column gets :p3.
        QTest::newRow("insert: a generated column is left to the server")
            << "insert" << lower << true
            << "INSERT INTO " + table + " (id, \"Name \", \"%2\") VALUES (:p1, :p2, :p3)" + back
            << QVector<pg::Value>{v("1"), v("m"), pg::Value()};
        // PostgreSQL accepts no empty column list, so an insert without a typed value needs this
        // form of its own.
        QTest::newRow("insert of nothing typed: the defaults")
            << "insert nothing" << lower << true << "INSERT INTO " + table + " DEFAULT VALUES" + back
            << QVector<pg::Value>{};
    }
    void rowStatements()
    {
        QFETCH(QString, kind);
        QFETCH(int, nameCase);
        QFETCH(bool, key);
        QFETCH(QString, expected);
        QFETCH(QVector<pg::Value>, params);
        const ddl::RowTarget t = target(sqltext::NameCase(nameCase), key);
        // The old row as it was loaded; its third value, left unset, puts the comparison of a
        // missing value to the test.
        const QVector<pg::Value> old{v("1"), v("n"), pg::Value(), v("z")};
        ddl::RowStatement st;
        // A kind word not named in these branches ends in the last one, the insert with nothing
        // typed.
        if (kind == "update")
            st = ddl::rowUpdateSQL(t, old, {v("1"), v("m"), pg::Value(), v("z")});
        else if (kind == "delete")
            st = ddl::rowDeleteSQL(t, old);
        else if (kind == "still there")
            st = ddl::rowStillThereSQL(t, old, {});
        else if (kind == "read by key")
            st = ddl::rowReadByKeySQL(t, old);
        else if (kind == "insert")
            st = ddl::rowInsertSQL(t, {v("1"), v("m"), v("g"), pg::Value()}, {true, true, true, true});
        else
            st = ddl::rowInsertSQL(t, old, {false, false, false, false});
        QCOMPARE(st.sql, expected);
        QCOMPARE(st.params, params);
    }

    // An UPDATE that changes nothing writes nothing.
    void updateOfNothing()
    {
        const ddl::RowTarget t = target(sqltext::NameCase::Lower, true);
        const QVector<pg::Value> row{v("1"), v("n"), pg::Value(), v("z")};
        // The same row is passed as old and new, so no column differs. The empty text spares the
        // caller an UPDATE without a SET list, which the server would reject.
        QVERIFY(ddl::rowUpdateSQL(t, row, row).sql.isEmpty());
    }

    // The text sent for a sort and a limit (the server side is in the
    // frame's database test).
    void orderedQuery_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<bool>("desc");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("expected");
        // sort is a column number kept as text, and an empty sort or limit means none. The
        // semicolon has to go, since an ORDER BY after it would start a second statement.
        QTest::newRow("final semicolon") << "SELECT a FROM t;" << "1" << false << ""
                                         << "SELECT a FROM t\r\n ORDER BY 1\r\n";
        QTest::newRow("sort and limit") << "SELECT a FROM t;\r\n" << "2" << true << "100"
                                        << "SELECT a FROM t\r\n ORDER BY 2 DESC\r\nLIMIT 100\r\n";
        // Cutting at the first semicolon in the text would break this query; the one inside the
        // literal must not count as an end.
        QTest::newRow("semicolon in a literal stays") << "SELECT ';' FROM t" << "1" << false << ""
                                                      << "SELECT ';' FROM t\r\n ORDER BY 1\r\n";
        // The comment is kept, so ORDER BY must begin on a new line or it would become part of the
        // comment.
        QTest::newRow("comment after the semicolon") << "SELECT 1; -- x" << "1" << false << ""
                                                     << "SELECT 1 -- x\r\n ORDER BY 1\r\n";
        // A second ORDER BY at the same level is a syntax error, hence the subquery. Column number
        // 1 still means the same column, as SELECT * passes the columns through in order.
        QTest::newRow("own order is wrapped") << "select a from t order by a;" << "1" << false << ""
                                              << "SELECT * FROM (\r\nselect a from t order by a\r\n) AS t\r\n ORDER BY 1\r\n";
        // With neither sort nor limit the text comes back unchanged, its semicolon included.
        QTest::newRow("nothing to add") << "SELECT a FROM t;" << "" << false << "" << "SELECT a FROM t;";
        // SHOW takes no ORDER BY, so the sort asked for is dropped and not put into the text.
        QTest::newRow("not a query") << "SHOW search_path" << "1" << false << "" << "SHOW search_path";
    }
    void orderedQuery()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sort);
        QFETCH(bool, desc);
        QFETCH(QString, limit);
        QFETCH(QString, expected);
        QCOMPARE(ddl::orderedQuerySQL(sql, sort, desc, limit), expected);
    }

    // Over the query's whole result: its ";" goes, and a closing line
    // comment cannot swallow the parenthesis.
    void overTheQuery()
    {
        QCOMPARE(ddl::aggregateOverQuerySQL("SUM", "n", "SELECT n FROM t; -- c", sqltext::NameCase::Quoted),
                 QString("SELECT SUM(\"n\") FROM (SELECT n FROM t -- c\r\n) AS t"));
        // The column name arrives raw and is quoted by the builder; its inner quote is doubled to
        // match the alias inside the query.
        QCOMPARE(ddl::aggregateOverQuerySQL("MAX", " a.b\"c", "SELECT 1 AS \" a.b\"\"c\"", sqltext::NameCase::Lower),
                 QString("SELECT MAX(\" a.b\"\"c\") FROM (SELECT 1 AS \" a.b\"\"c\"\r\n) AS t"));
        // The input has the form orderedQuerySQL() returns. The LIMIT stays inside the subquery,
        // so the count is at most 100, and the line break already at the end is not doubled.
        QCOMPARE(ddl::countOverQuerySQL("SELECT a FROM t\r\n ORDER BY 1\r\nLIMIT 100\r\n"),
                 QString("SELECT count(*) FROM (SELECT a FROM t\r\n ORDER BY 1\r\nLIMIT 100\r\n) AS t"));
        QCOMPARE(ddl::countOverQuerySQL("SELECT a FROM t; -- the end"),
                 QString("SELECT count(*) FROM (SELECT a FROM t -- the end\r\n) AS t"));
    }

    void explain()
    {
        // The prefix is put before a query that is otherwise untouched. Nothing follows it, so the
        // closing comment does no harm, and the semicolon belongs to a name. EXPLAIN ANALYZE
        // really runs the query, unlike the two other forms.
        const QString sql = QStringLiteral("SELECT * FROM \"t;\" -- x");
        QCOMPARE(ddl::explainSQL(ddl::Explain::Text, sql), "EXPLAIN (FORMAT TEXT) " + sql);
        QCOMPARE(ddl::explainSQL(ddl::Explain::VerboseJson, sql), "EXPLAIN (VERBOSE, FORMAT JSON) " + sql);
        QCOMPARE(ddl::explainSQL(ddl::Explain::Analyze, sql), "EXPLAIN ANALYZE " + sql);
    }

    // The picker's outlines keep the names it wrote as they are.
    void pickerOutlines()
    {
        // Names come in already quoted, some with an alias in front, and are just joined; quoting
        // them again would double their quotes.
        const QString t = QStringLiteral("\" s.1 \".\"t,\"\"x\"");
        const QStringList cols{QStringLiteral("a.\" b \""), QStringLiteral("\"c,d\"")};
        QCOMPARE(ddl::pickerSelectText(cols, {t + " a", "u"}), "SELECT a.\" b \",\"c,d\" FROM " + t + " a,u");
        QCOMPARE(ddl::pickerSelectText({}, {t}), "SELECT * FROM " + t);
        QCOMPARE(ddl::pickerInsertText(t, cols), "INSERT INTO " + t + " (a.\" b \",\"c,d\") VALUES()");
        QCOMPARE(ddl::pickerInsertText(t, {}), "INSERT INTO " + t + " VALUES()");
        // The place after each equals sign stays blank for a value, with the comma already set
        // between two columns.
        QCOMPARE(ddl::pickerUpdateText(t, cols), "UPDATE " + t + " SET\r\na.\" b \"= ,\r\n\"c,d\"= ");
    }

    void nameTableOfSchemas()
    {
        // The table name is passed ready quoted. The schemas travel as one array parameter, so the
        // text is the same for one schema or for fifty.
        QCOMPARE(ddl::nameTableOfSchemasSQL("\" n.t \""),
                 QString(" SELECT owner,       object_name,       object_type,       script_name FROM \" n.t \""
                         " WHERE owner = ANY (CAST(:SCHEMAS AS text[]))"));
    }

    // The where panel's query: the relation and the shown fields quoted in
    // full, each filled condition ANDed beside its column, the user's free
    // condition after them, the sort keys in the name case.
    void filteredSelect()
    {
        // After the column name come the values for =, <>, lower bound, upper bound and LIKE. They
        // go into the text as typed, so a string brings its own quotes. Both bounds (2 and 5) give
        // BETWEEN, an upper bound alone (9) gives <=, and LIKE is written ahead of the range.
        const QVector<ddl::ColumnFilter> filters{
            {QStringLiteral(" a.b "), QStringLiteral("1"), QString(), QStringLiteral("2"), QStringLiteral("5"), QString()},
            {QStringLiteral("C,\"d\""), QString(), QStringLiteral("'x'"), QString(), QStringLiteral("9"), QStringLiteral("'%'")}};
        // The flag beside a sort key means descending. The field e is quoted in the select list
        // but bare in ORDER BY, because just the sort keys follow the name case.
        QCOMPARE(ddl::filteredSelectSQL({QStringLiteral(" a.b "), QStringLiteral("e")}, QStringLiteral("s "),
                                        QStringLiteral("t.\"u"), filters, QStringLiteral("e > 0"),
                                        {{QStringLiteral("e"), true}, {QStringLiteral(" a.b "), false}},
                                        sqltext::NameCase::Lower),
                 QStringLiteral("SELECT \" a.b \", \"e\" FROM \"s \".\"t.\"\"u\""
                                " WHERE \" a.b \" = 1 AND \" a.b \" BETWEEN 2 AND 5"
                                " AND \"C,\"\"d\"\"\" <> 'x' AND \"C,\"\"d\"\"\" LIKE '%' AND \"C,\"\"d\"\"\" <= 9"
                                "  AND e > 0 ORDER BY e DESC,\" a.b \""));
        // No fields gives *, and a free condition made of blanks counts as none, so no WHERE is
        // left dangling.
        QCOMPARE(ddl::filteredSelectSQL({}, QStringLiteral("s"), QStringLiteral("t"), {}, QStringLiteral("  "), {},
                                        sqltext::NameCase::Quoted),
                 QStringLiteral("SELECT * FROM \"s\".\"t\""));
    }
};

QX_TEST_MAIN(TestDataDdl)
#include "tst_dataddl.moc"
