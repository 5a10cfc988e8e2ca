/*
 * Checks the SQL text routines on plain strings, with no server: splitting a statement into its
 * clauses, stripping comments, telling schemas from aliases, reading table names, and the list
 * type that holds the results. Most cases are rows in a data slot, which the slot of the same name
 * reads back one at a time. Two helpers flatten a result into one string, so a row's expected
 * value is readable text and a failure shows all of it. The rows pin exact behaviour, including
 * what is left in the lists when parsing raises, so a change in the parser shows up as a changed
 * row.
 */
#include "qxtest.h"

#include "sqltext/sqlparse.h"

namespace {

// Writes the entries as "(name,alias)" with nothing between them. An empty list gives an empty
// string, while an entry with both parts empty still shows as "(,)", so the two can be told apart.
QString items(const TqxParseList &l)
{
    QStringList out;
    for (int i = 0; i < l.Count(); ++i)
        out << QStringLiteral("(%1,%2)").arg(l.GetObjectName(i), l.GetAlias(i));
    return out.join(QString());
}

// Every result of one ParseSQL call in one line, so a case is one row of a
// table: kind|columns|tables|order by|where|group by|having|view [|raised].
QString parse(const QString &sql, bool strict)
{
    TqxParseList cols, tabs, ord;
    QStringList where, group, having;
    // Starts with a value no row expects: rows without a view end in an empty last field, so they
    // pass only if ParseSQL clears this argument, also on the paths that raise.
    QString view = QStringLiteral("stale");
    QString kind;
    try {
        // The message argument also picks the mode: a text makes the parse strict and becomes the
        // message of the exception, a null string makes it tolerant. Hence "raised:bad" in strict
        // rows and "raised:" in tolerant ones.
        kind = QString::number(ParseSQL(sql, &cols, &tabs, &ord, &where, &group, &having,
                                        strict ? QStringLiteral("bad") : QString(), &view));
    } catch (const ESQLParseError &e) {
        // The lists are not reset here, so a raising row also pins what had been stored before the
        // error.
        kind = QStringLiteral("raised:") + e.message();
    }
    // Eight fields, so seven bars, whatever the statement holds. Pieces of a condition are joined
    // by ";", which shows where the parser split it.
    return QStringList{kind, items(cols), items(tabs), items(ord), where.join(QLatin1Char(';')),
                       group.join(QLatin1Char(';')), having.join(QLatin1Char(';')), view}
        .join(QLatin1Char('|'));
}

// The text with every name the scan takes for a schema in angle brackets.
QString markQualifiers(const QString &sql)
{
    // Marks a copy, because the positions found refer to the unmarked text.
    QString out = sql;
    const QVector<pg::SqlTok> found = SchemaQualifiers(sql);
    // Works from the last name to the first, and puts in ">" before "<", so an insertion never
    // shifts a position still to be used. For "k.f" with the name at 0 to 1, ">" goes in at 1 and
    // "<" at 0, giving "<k>.f". This needs the names in rising order of position.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        out.insert(it->end(), QLatin1Char('>'));
        out.insert(it->pos, QLatin1Char('<'));
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the table for
// the slot they are named after. The lists are local to each run, so no row depends on another.
class TestSqlParse : public QObject
{
    Q_OBJECT
private slots:
    // In the rows below the first field is the statement kind: 1 for SELECT, 2 INSERT, 3 UPDATE, 4
    // DELETE, 5 CREATE VIEW and 0 when none of these is found.
    void parseSql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<QString>("expected");

        // The second word of an item is its alias, so "b x" gives (b,x). In the condition a quoted
        // string and a parenthesised group each stay one piece, blanks included: 'q r' and (d =
        // 1).
        QTest::newRow("select with aliases and conditions")
            << "SELECT a, b x FROM t1 a1, t2 WHERE a1.c >= 'q r' AND (d = 1)" << true
            << "1|(a,)(b,x)|(t1,a1)(t2,)||a1.c;>=;'q r';AND;(d = 1)|||";
        QTest::newRow("function column") << "SELECT count(*) cnt FROM t" << true
                                         << "1|(count(*),cnt)|(t,)|||||";
        QTest::newRow("star") << "SELECT * FROM t" << true << "1|(*,)|(t,)|||||";
        QTest::newRow("AS stays in the name") << "SELECT a AS b FROM t" << true
                                              << "1|(a AS,b)|(t,)|||||";
        // For UPDATE the alias slot carries the assigned expression: "b = c + 1" is stored as (b,c
        // + 1).
        QTest::newRow("update") << "UPDATE t SET a = 1, b = c + 1 WHERE k = 2" << true
                                << "3|(a,1)(b,c + 1)|(t,)||k;=;2|||";
        // INSERT pairs columns and values by position, with the value in the alias slot.
        QTest::newRow("insert with columns") << "INSERT INTO t (a, b) VALUES (1, 'x')" << true
                                             << "2|(a,1)(b,'x')|(t,)|||||";
        // Without a column list there is still one entry for each value, with an empty name.
        QTest::newRow("insert without columns") << "INSERT INTO t VALUES (1, 2)" << true
                                                << "2|(,1)(,2)|(t,)|||||";
        // The column names are stored before the values are looked at, so both remain, unpaired,
        // when the counts turn out to differ.
        QTest::newRow("insert count mismatch") << "INSERT INTO t (a, b) VALUES (1)" << true
                                               << "raised:bad|(a,)(b,)|(t,)|||||";
        QTest::newRow("multi-row values keep the last row")
            << "INSERT INTO t (a) VALUES (1), (2)" << true << "2|(a,2)|(t,)|||||";
        // The join words must not be taken for an alias of t, and the ON condition lands in the
        // same list as a WHERE would.
        QTest::newRow("left outer join")
            << "SELECT a FROM t LEFT OUTER JOIN u ON t.k = u.k" << true
            << "1|(a,)|(t,)(u,)||t.k;=;u.k|||";
        QTest::newRow("inner join with aliases")
            << "SELECT a FROM t x INNER JOIN u y ON x.k <> y.k" << true
            << "1|(a,)|(t,x)(u,y)||x.k;<>;y.k|||";
        QTest::newRow("full join word becomes the alias")
            << "SELECT a FROM t FULL JOIN u ON t.k = u.k" << true
            << "1|(a,)|(t,FULL)(u,)||t.k;=;u.k|||";
        // The sort direction goes into the alias slot, as in (a,DESC). HAVING is split more finely
        // than the select list: count and (*) are two pieces here, but one name in the "function
        // column" row.
        QTest::newRow("group, having, order")
            << "SELECT a FROM t GROUP BY a, b HAVING count(*) > 1 ORDER BY a DESC" << true
            << "1|(a,)|(t,)|(a,DESC)||a;b|count;(*);>;1|";
        QTest::newRow("delete") << "DELETE FROM t WHERE k = 1" << true << "4||(t,)||k;=;1|||";
        QTest::newRow("create view")
            << "CREATE VIEW v AS SELECT a, b FROM t AS x" << true
            << "5|(a,)(b,)|(x,)|||||v";
        // Column a was stored when FROM ended the select list. Table t was still pending when
        // UNION raised, so the table list is empty.
        QTest::newRow("union raises in strict mode")
            << "SELECT a FROM t UNION SELECT b FROM u" << true << "raised:bad|(a,)||||||";
        QTest::newRow("union raises in tolerant mode")
            << "SELECT a FROM t UNION SELECT b FROM u" << false << "raised:|(a,)||||||";
        QTest::newRow("for raises") << "SELECT a FROM t FOR UPDATE" << false
                                    << "raised:|(a,)||||||";
        // WHERE cannot follow the select list directly. It raises while a is still pending, so
        // nothing at all is stored, even in tolerant mode.
        QTest::newRow("where in the select list") << "SELECT a WHERE b" << false
                                                  << "raised:|||||||";
        // t is stored because ORDER BY closed the FROM clause, but the pending sort item a is lost
        // when HAVING raises.
        QTest::newRow("having after order by") << "SELECT a FROM t ORDER BY a HAVING b" << true
                                               << "raised:bad|(a,)|(t,)|||||";
        // Pieces are stored as they end: "a" and "=" are already in the list, while the 1 right
        // before the comma is dropped by the error.
        QTest::newRow("comma in a condition") << "SELECT a FROM t WHERE a = 1, b" << true
                                              << "raised:bad|(a,)|(t,)||a;=|||";
        // In strict mode the open parenthesis swallows FROM, so the rest of the text becomes one
        // column before the error is raised.
        QTest::newRow("unclosed parenthesis strict") << "SELECT (a FROM t" << true
                                                     << "raised:bad|((a FROM t,)||||||";
        // In tolerant mode FROM still ends the select list, so the table is found although the
        // parenthesis is open.
        QTest::newRow("unclosed parenthesis tolerant") << "SELECT (a FROM t" << false
                                                       << "1|((a,)|(t,)|||||";
        QTest::newRow("closing parenthesis alone") << "SELECT a) FROM t" << false
                                                   << "raised:|||||||";
        // Unlike an open parenthesis, an open quote raises in both modes, after the rest of the
        // text has been stored as a column.
        QTest::newRow("unclosed quote") << "SELECT 'a FROM t" << false
                                        << "raised:|('a FROM t,)||||||";
        // The kind stays that of the outer statement. The target table comes first, followed by
        // the tables of the SELECT.
        QTest::newRow("insert select tolerant")
            << "INSERT INTO t SELECT a FROM u x" << false << "2|(a,)|(t,)(u,x)|||||";
        // The strict reading of the same text leaves out both the target and the selected column.
        QTest::newRow("insert select strict")
            << "INSERT INTO t SELECT a FROM u x" << true << "2||(u,x)|||||";
        // Tolerant mode (completion while typing) reads a subquery on its
        // own, so the statement around it goes on.
        QTest::newRow("subquery tolerant")
            << "SELECT x FROM t WHERE y IN ( SELECT z FROM u )" << false
            << "1|(x,)(z,)|(t,)(u,)||y;IN;( SELECT z FROM u )|||";
        // The alias s of the subquery is not listed, but the table read inside it is, and so is
        // its column, after those of the outer select list.
        QTest::newRow("subquery in FROM is no table")
            << "SELECT s.a FROM (SELECT a FROM t) s, u WHERE s.a = u.a" << false
            << "1|(s.a,)(a,)|(t,)(u,)||s.a;=;u.a|||";
        // Entries come in text order: the columns and tables of both bodies, then those of the
        // main SELECT. The name x is listed as a table because the main query reads from it, not
        // because WITH defines it.
        QTest::newRow("CTE")
            << "WITH x AS (SELECT a FROM t), y (b) AS MATERIALIZED (SELECT b FROM v)\n"
               "SELECT x.a, z.b FROM x JOIN u z ON z.k = x.a" << false
            << "1|(a,)(b,)(x.a,)(z.b,)|(t,)(v,)(x,)(u,z)||z.k;=;x.a|||";
        // An unfinished "a." is kept as a column and the missing ")" does not raise, so the table
        // w stands for is already known.
        QTest::newRow("CTE body being typed")
            << "WITH RECURSIVE x AS (SELECT a. FROM t w" << false << "1|(a.,)|(t,w)|||||";
        // The ORDER BY in the window's parentheses neither ends the select list nor adds a sort
        // item. The order list holds just the outer a.
        QTest::newRow("window ORDER BY in the select list")
            << "SELECT a, row_number() OVER (PARTITION BY c ORDER BY b) rn FROM t WHERE c = 1 ORDER BY a"
            << false
            << "1|(a,)(row_number() OVER (PARTITION BY c ORDER BY b),rn)|(t,)|(a,)|c;=;1|||";
        // Inside closed parentheses FROM does not end the select list, and a comma does not raise
        // as it does in a bare condition. The function called in FROM is not listed as a table.
        QTest::newRow("closed groups, IN list and a function in FROM")
            << "SELECT extract(year FROM d) y FROM t, generate_series(1, 3) g WHERE k IN (1, 2)"
            << false << "1|(extract(year FROM d),y)|(t,)||k;IN;(1, 2)|||";
        QTest::newRow("create view with column names, tolerant")
            << "CREATE VIEW v (a, b) AS SELECT a, b FROM t" << false
            << "5|(a,)(b,)|(t,)|||||v";
        // Two names are declared but one column is selected, and one is expected: the columns come
        // from the SELECT, not from the list after the view's name.
        QTest::newRow("create view with column names, strict")
            << "CREATE VIEW v(a, b) AS SELECT a FROM t" << true << "5|(a,)|(t,)|||||v";
        // A doubled quote stays inside the string; so does an escaped one in
        // an E'' string, whose prefix belongs to it.
        QTest::newRow("doubled quote")
            << "SELECT a FROM t WHERE n = 'O''Brien' AND m = \"x\"\"y\"" << true
            << "1|(a,)|(t,)||n;=;'O''Brien';AND;m;=;\"x\"\"y\"|||";
        QTest::newRow("doubled quote tolerant")
            << "SELECT a FROM t WHERE n = 'O''Brien'" << false << "1|(a,)|(t,)||n;=;'O''Brien'|||";
        // The backslash before the quote in E'it\'s' keeps the string open, so the piece ends at
        // the last quote. The prefixes E and B stay attached to their strings.
        QTest::newRow("prefixed strings")
            << "SELECT a FROM t WHERE n = E'it\\'s' OR b = B'01'" << false
            << "1|(a,)|(t,)||n;=;E'it\\'s';OR;b;=;B'01'|||";
        // A quoted name is one part of its dotted name, dots and blanks
        // inside it included.
        QTest::newRow("quoted names with dots")
            << "SELECT * FROM \"a.b\".c, a.\"b.c\" WHERE \"a.b\".c.k = 1 AND a.\"b.c\".v = 2" << true
            << "1|(*,)|(\"a.b\".c,)(a.\"b.c\",)||\"a.b\".c.k;=;1;AND;a.\"b.c\".v;=;2|||";
        // A blank inside quotes does not separate a name from its alias: "q r" x is one name with
        // the alias x.
        QTest::newRow("quoted names with blanks")
            << "SELECT x.\"K\" FROM \"q r\" x, s.\"t u\" WHERE x.\"K\" = 'v w'" << true
            << "1|(x.\"K\",)|(\"q r\",x)(s.\"t u\",)||x.\"K\";=;'v w'|||";
        // A text with none of the known statements is no error, even in strict mode; it gives kind
        // 0 and empty lists.
        QTest::newRow("no statement") << "VACUUM t" << true << "0|||||||";
        QTest::newRow("keyword inside a word") << "xselectx a FROM t" << true
                                               << "1|(x,a)|(t,)|||||";
        // The second SELECT is never reached: column b is missing from the result.
        QTest::newRow("lone semicolon ends the scan")
            << "SELECT a FROM t\n; \r\nSELECT b" << true << "1|(a,)|(t,)|||||";
    }
    // The names and types fetched here must match the columns added in the data slot, or Qt Test
    // aborts the run.
    void parseSql()
    {
        QFETCH(QString, sql);
        QFETCH(bool, strict);
        QFETCH(QString, expected);
        QCOMPARE(parse(sql, strict), expected);
    }

    void stripComment_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QStringList>("expected");

        // The REM line and the blank line at the start are dropped, "-- c" goes but the blank
        // before it stays, and the cut ends the text at the first ";", taking the semicolon, " x"
        // and the line "y" with it.
        QTest::newRow("rem lines, trailing comment, cut")
            << QStringList{"REM x", "", "SELECT a -- c", "FROM t; x", "y"} << true
            << QStringList{"SELECT a ", "FROM t"};
        QTest::newRow("dashes inside a literal") << QStringList{"select 'a--b' from t"} << false
                                                 << QStringList{"select 'a--b' from t"};
        QTest::newRow("block comment in a line") << QStringList{"select /* a */ x"} << false
                                                 << QStringList{"select  x"};
        // The line wholly inside the comment stays as an empty line, since blank lines are dropped
        // at the ends but not in the middle.
        QTest::newRow("block comment over three lines")
            << QStringList{"select a /* one", "two", "three */ from t"} << false
            << QStringList{"select a ", "", " from t"};
        // REM and REMARK count as whole words, in any case and with blanks around them. The first
        // line is dropped from the top and the last two from the bottom.
        QTest::newRow("REMARKS is no REM line, inner REM stays")
            << QStringList{"  REMARK  ", "REMARKS x", "REM y", "rem"} << false
            << QStringList{"REMARKS x"};
        // The semicolons inside single and double quotes are passed over; the cut happens at the
        // one after the closing quote.
        QTest::newRow("semicolon in quotes does not cut")
            << QStringList{"select ';' from \"a;b\";", "next"} << true
            << QStringList{"select ';' from \"a;b\""};
        QTest::newRow("quote after a closed comment")
            << QStringList{"select '/*' || /* x */ 'y' -- z"} << false
            << QStringList{"select '/*' ||  'y' "};
        QTest::newRow("no cut keeps later lines") << QStringList{"a;", "b"} << false
                                                  << QStringList{"a;", "b"};
        // Lines that only become blank or REM lines once their comment is
        // cut are dropped at the ends too, so a second pass changes nothing.
        QTest::newRow("last line only a comment") << QStringList{"SELECT 1", "/* done */"} << false
                                                  << QStringList{"SELECT 1"};
        QTest::newRow("first line REM after its comment")
            << QStringList{"/* head */ REM note", "SELECT 1", "-- tail", "  "} << false << QStringList{"SELECT 1"};
        QTest::newRow("blank middle line stays") << QStringList{"SELECT 1", "/* c */", "FROM t"} << false
                                                 << QStringList{"SELECT 1", "", "FROM t"};
        // What stands before a cut comment meets what follows it.
        QTest::newRow("dashes joined by a cut comment") << QStringList{"SELECT 1 -/* c */- 2", "FROM t"} << false
                                                        << QStringList{"SELECT 1 ", "FROM t"};
        QTest::newRow("comment opened by a cut comment")
            << QStringList{"SELECT 1 //* a */* b */ + 2"} << false << QStringList{"SELECT 1  + 2"};
        QTest::newRow("many comments on one line")
            << QStringList{"SELECT /*1*/a/*2*/,/*3*/b/**/ FROM/* x */t"} << false << QStringList{"SELECT a,b FROMt"};
    }
    void stripComment()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, cut);
        QFETCH(QStringList, expected);
        // Edits the list in place. The fetched lines are this run's own copy, so the row's data is
        // untouched.
        StripSQLComment(lines, cut);
        QCOMPARE(lines, expected);
    }

    // Statements nested in parentheses are read to a bounded depth: far
    // deeper text still returns (no stack runs out), with the tables of the
    // levels it read; a long run of statements one after the other too.
    void deepText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("firstTable");
        QTest::addColumn<int>("tables");   // -1: not counted
        const int levels = 20000;
        // The outer table is expected first, although the subqueries after it may add tables of
        // their own. How many they add depends on the depth limit, so these rows do not pin the
        // count.
        QTest::newRow("closed subqueries") << "SELECT * FROM t0 z WHERE a IN " + QString("(SELECT ").repeated(levels)
                                                  + "1" + QString(")").repeated(levels)
                                           << "(t0,z)" << -1;
        QTest::newRow("unclosed subqueries") << "SELECT * FROM t0 z WHERE a IN " + QString("(SELECT a FROM t ").repeated(levels)
                                             << "(t0,z)" << -1;
        // The parenthesis of x is never closed; the first table comes from the first inner body.
        QTest::newRow("CTE bodies") << "WITH x AS (" + QString("WITH y AS (SELECT 1 FROM t) ").repeated(levels)
                                    << "(t,)" << -1;
        // These statements are not nested, so the depth limit must not drop any: 20000 copies give
        // 20000 entries. A following SELECT must not be taken for the alias of t.
        QTest::newRow("statements one after the other") << QString("SELECT a FROM t ").repeated(levels) << "(t,)"
                                                        << levels;
    }
    void deepText()
    {
        QFETCH(QString, sql);
        QFETCH(QString, firstTable);
        QFETCH(int, tables);
        // Declared outside the try block, so that what was read before an exception can still be
        // checked.
        TqxParseList cols, tabs, ord;
        QStringList where, group, having;
        try {
            ParseSQL(sql, &cols, &tabs, &ord, &where, &group, &having, QString());
        } catch (const ESQLParseError &) {
            // a tolerant reading may give up; it must return
        }
        // Must come before the next check: reading entry 0 of an empty list would throw, whereas a
        // failed QVERIFY ends this test function.
        QVERIFY(tabs.Count() > 0);
        QCOMPARE(QStringLiteral("(%1,%2)").arg(tabs.GetObjectName(0), tabs.GetAlias(0)), firstTable);
        if (tables >= 0)
            QCOMPARE(tabs.Count(), tables);
    }

    // A long line of many comments (the shape that once made the stripper
    // grow with the square of the length) is stripped whole. How its time
    // grows with the length is measured by the growth benchmark.
    void longLineOfComments()
    {
        // Each copy has 8 characters, so the line is 65536 long, and one x from each of the 8192
        // copies is left.
        QStringList lines{QString("/* c */x").repeated(8 * 1024)};
        StripSQLComment(lines, false);
        QCOMPARE(lines, QStringList{QString(8 * 1024, QLatin1Char('x'))});
    }

    // Which first parts of dotted names are schemas and which are a
    // table's alias (here "k", the schema's own name), in every statement
    // form a routine body written as BEGIN ATOMIC ... END, a rule or a view
    // holds, written as the server prints them.
    void schemaQualifiers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The name of the function stands under the schema k, so each body is read after a real
        // use of k as a schema.
        const QString head = QStringLiteral("CREATE OR REPLACE FUNCTION k.f()\n RETURNS integer\n LANGUAGE sql\nBEGIN ATOMIC\n ");
        const QString markedHead = QStringLiteral("CREATE OR REPLACE FUNCTION <k>.f()\n RETURNS integer\n LANGUAGE sql\nBEGIN ATOMIC\n ");
        // Wraps a body between the head and a COMMENT that follows END. There k must be a schema
        // again, whatever alias the body gave it, and the 'k.a' inside the string must stay
        // unmarked. The row is named after the first 40 characters of the body, with line breaks
        // folded to blanks.
        const auto body = [&](const QString &statements, const QString &marked) {
            QTest::addRow("body: %s", qPrintable(statements.left(40).simplified()))
                << head + statements + QStringLiteral("\nEND;\nCOMMENT ON FUNCTION k.f() IS 'k.a';")
                << markedHead + marked + QStringLiteral("\nEND;\nCOMMENT ON FUNCTION <k>.f() IS 'k.a';");
        };
        // The alias is used before FROM declares it, so k.a cannot be judged until the tables of
        // the statement are known.
        body("SELECT k.a\n    FROM k.t k\n   LIMIT 1;", "SELECT k.a\n    FROM <k>.t k\n   LIMIT 1;");
        body("UPDATE k.t k SET a = k.a;", "UPDATE <k>.t k SET a = k.a;");
        // An unquoted K folds to k and so means the alias written as "k".
        body("UPDATE k.t AS \"k\" SET a = K.a;", "UPDATE <k>.t AS \"k\" SET a = K.a;");
        // The target has no alias here; the k declared by the SELECT must not turn k.t into a
        // column of that alias.
        body("INSERT INTO k.t (a)  SELECT k.a\n FROM k.u k;", "INSERT INTO <k>.t (a)  SELECT k.a\n FROM <k>.u k;");
        body("DELETE FROM k.t k\n USING k.u x\n WHERE (k.a = x.a);", "DELETE FROM <k>.t k\n USING <k>.u x\n WHERE (k.a = x.a);");
        // An alias declared in the USING list counts just like one on the DELETE's own table.
        body("DELETE FROM k.t x\n USING k.u \"k\"\n WHERE (x.a = \"k\".a);",
             "DELETE FROM <k>.t x\n USING <k>.u \"k\"\n WHERE (x.a = \"k\".a);");
        body("MERGE INTO k.t k\n USING k.u s\n ON (s.a = k.a)\n WHEN MATCHED\n THEN UPDATE SET b = s.b\n"
             " WHEN NOT MATCHED\n THEN INSERT (a)\n VALUES (s.a);",
             "MERGE INTO <k>.t k\n USING <k>.u s\n ON (s.a = k.a)\n WHEN MATCHED\n THEN UPDATE SET b = s.b\n"
             " WHEN NOT MATCHED\n THEN INSERT (a)\n VALUES (s.a);");
        // k is an alias twice: of k.u inside the subquery and of the subquery itself outside it.
        // The k.a in the ON condition belongs to the outer one.
        body("MERGE INTO k.t x\n USING ( SELECT k.a FROM k.u k) k ON (x.a = k.a)\n WHEN MATCHED THEN DELETE;",
             "MERGE INTO <k>.t x\n USING ( SELECT k.a FROM <k>.u k) k ON (x.a = k.a)\n WHEN MATCHED THEN DELETE;");
        // Names are compared whole: k_1 starts with k but is another name. In the main SELECT k is
        // the alias of the CTE w.
        body("WITH w AS (\n SELECT k_1.a\n FROM k.u k_1\n )\n SELECT k.a\n FROM w k;",
             "WITH w AS (\n SELECT k_1.a\n FROM <k>.u k_1\n )\n SELECT k.a\n FROM w k;");
        // the alias only in an inner query; a real schema next to the alias
        body("SELECT x.a\n FROM k.t x\n WHERE (x.a IN ( SELECT k.b\n FROM k.u k));",
             "SELECT x.a\n FROM <k>.t x\n WHERE (x.a IN ( SELECT k.b\n FROM <k>.u k));");
        // Even with the alias k in scope, a call (k.f), a name of three parts (k.t.b) and a type
        // after "::" (k.d) keep k as a schema; the plain k.a does not.
        body("SELECT k.f(k.a) AS f, k.t.b, (k.a)::k.d AS d\n FROM k.t k;",
             "SELECT <k>.f(k.a) AS f, <k>.t.b, (k.a)::<k>.d AS d\n FROM <k>.t k;");
        // several statements, each with its own tables
        body("UPDATE k.t x SET a = x.b;\n DELETE FROM k.t k WHERE (k.a = 0);\n INSERT INTO k.t AS k (a) VALUES (1)"
             " RETURNING k.a;",
             "UPDATE <k>.t x SET a = x.b;\n DELETE FROM <k>.t k WHERE (k.a = 0);\n INSERT INTO <k>.t AS k (a) VALUES (1)"
             " RETURNING k.a;");
        // outside a body: a rule's action, and a join's column list inside
        // a DELETE's tables
        QTest::newRow("rule: DELETE ... USING")
            << "CREATE RULE r AS\n    ON DELETE TO k.u DO  DELETE FROM k.t k\n   USING k.u x\n  WHERE ((k.a = x.a) AND (k.b = 0));"
            << "CREATE RULE r AS\n    ON DELETE TO <k>.u DO  DELETE FROM <k>.t k\n   USING <k>.u x\n  WHERE ((k.a = x.a) AND (k.b = 0));";
        // USING followed by a parenthesis is the join's column list, not more tables, and the
        // alias k of the joined table must still be seen in WHERE.
        QTest::newRow("join USING inside DELETE ... USING")
            << "DELETE FROM k.t x USING k.u y JOIN k.v k USING (a) WHERE x.a = k.a"
            << "DELETE FROM <k>.t x USING <k>.u y JOIN <k>.v k USING (a) WHERE x.a = k.a";
        QTest::newRow("MERGE alone") << "MERGE INTO k.t AS k USING k.u s ON s.a = k.a WHEN MATCHED THEN DELETE"
                                     << "MERGE INTO <k>.t AS k USING <k>.u s ON s.a = k.a WHEN MATCHED THEN DELETE";

        // What the server writes before a "." that is no schema: a routine's
        // parameter under the routine's name (here the schema's), and the
        // rows of a trigger's condition and of a rule (here in schemas named
        // new and old); a call, a type, a table and a name that is no
        // parameter stay under their schema.
        QTest::newRow("parameter under the routine's name, BEGIN ATOMIC")
            << "CREATE OR REPLACE FUNCTION k.k(p integer, x k.t)\n RETURNS integer\n LANGUAGE sql\nBEGIN ATOMIC\n"
               " SELECT t.a\n    FROM k.t\n   WHERE (t.b = k.p) AND (k.x).a = k.q AND k.p = k.f(k.p);\n"
               " SELECT k.p::k.d FROM k.t WHERE t.a = (k.x).b;\nEND;\nSELECT k.p FROM k.t;"
            << "CREATE OR REPLACE FUNCTION <k>.k(p integer, x <k>.t)\n RETURNS integer\n LANGUAGE sql\nBEGIN ATOMIC\n"
               " SELECT t.a\n    FROM <k>.t\n   WHERE (t.b = k.p) AND (k.x).a = <k>.q AND k.p = <k>.f(k.p);\n"
               " SELECT k.p::<k>.d FROM <k>.t WHERE t.a = (k.x).b;\nEND;\nSELECT <k>.p FROM <k>.t;";
        // The routine "K" differs by case from its schema k. IN is a mode, not a parameter name,
        // and the third parameter has a type but no name, so "K".integer is marked. After the ";"
        // that ends the RETURN the parameters no longer apply, and "K".p is marked too.
        QTest::newRow("parameter under the routine's name, RETURN, quoted, with modes")
            << "CREATE OR REPLACE FUNCTION k.\"K\"(IN p integer, IN \"Q\" integer, integer)\n RETURNS integer\n"
               "RETURN (SELECT t.a FROM k.t WHERE (t.b = \"K\".p) AND t.a = \"K\".\"Q\" AND t.a = \"K\".integer);\n"
               "SELECT \"K\".p FROM k.t"
            << "CREATE OR REPLACE FUNCTION <k>.\"K\"(IN p integer, IN \"Q\" integer, integer)\n RETURNS integer\n"
               "RETURN (SELECT t.a FROM <k>.t WHERE (t.b = \"K\".p) AND t.a = \"K\".\"Q\" AND t.a = <\"K\">.integer);\n"
               "SELECT <\"K\">.p FROM <k>.t";
        // new and old are rows only inside the WHEN condition. The trigger's table before it, the
        // function after it and the next statement all use new as a schema, and so do the call and
        // the type inside the condition.
        QTest::newRow("rows in a trigger's condition")
            << "CREATE TRIGGER tr BEFORE UPDATE ON new.t FOR EACH ROW WHEN ((new.a IS DISTINCT FROM old.a)"
               " AND old.* IS DISTINCT FROM new.* AND new.f(new.a) AND new.a::new.d > 0) EXECUTE FUNCTION new.tf();\n"
               "SELECT new.a FROM new.t"
            << "CREATE TRIGGER tr BEFORE UPDATE ON <new>.t FOR EACH ROW WHEN ((new.a IS DISTINCT FROM old.a)"
               " AND old.* IS DISTINCT FROM new.* AND <new>.f(new.a) AND new.a::<new>.d > 0) EXECUTE FUNCTION <new>.tf();\n"
               "SELECT <new>.a FROM <new>.t";
        // The table old.t is marked both as the rule's target and as the INSERT's, while old.b
        // among the values is the row.
        QTest::newRow("rows in a rule's condition and action")
            << "CREATE RULE ru AS\n    ON UPDATE TO old.t\n   WHERE new.a > 0 DO  INSERT INTO old.t (a, b)\n"
               "  VALUES (new.a, old.b);"
            << "CREATE RULE ru AS\n    ON UPDATE TO <old>.t\n   WHERE new.a > 0 DO  INSERT INTO <old>.t (a, b)\n"
               "  VALUES (new.a, old.b);";
        // The semicolons inside the action's parentheses do not end the rule, so new stays a row
        // through all its statements. After the closing ");" it is a schema again.
        QTest::newRow("rows in a rule's action of several statements")
            << "CREATE RULE ru2 AS\n    ON INSERT TO new.t DO INSTEAD ( INSERT INTO new.t (a, b)\n  VALUES (new.a, new.b);\n"
               " SELECT new.a,\n    new.b FROM new.u;\n\n NOTIFY x;\n);\nSELECT new.a FROM new.u;"
            << "CREATE RULE ru2 AS\n    ON INSERT TO <new>.t DO INSTEAD ( INSERT INTO <new>.t (a, b)\n  VALUES (new.a, new.b);\n"
               " SELECT new.a,\n    new.b FROM <new>.u;\n\n NOTIFY x;\n);\nSELECT <new>.a FROM <new>.u;";
    }
    void schemaQualifiers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(markQualifiers(sql), expected);
    }

    // A table item of the statement (as ParseSQL lists it) read as the names
    // the server reads: ONLY, AS and a closing ";"
    // in any case are key words, never names; quoted names keep their
    // points and case; anything else names no table.
    void tableNamesAsRead_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("names");   // of the first table item
        // Unquoted names come back in lower case, as the server folds them.
        QTest::newRow("bare") << "SELECT * FROM S8.T8 x" << QStringList{"s8", "t8"};
        QTest::newRow("ONLY") << "SELECT * FROM ONLY s8.t x" << QStringList{"s8", "t"};
        QTest::newRow("only and as") << "SELECT * FROM only s8.t as x" << QStringList{"s8", "t"};
        QTest::newRow("AS, quoted names with points") << "SELECT * FROM ONLY \"a.b\".\"C.d\" AS x"
                                                     << QStringList{"a.b", "C.d"};
        // Quotes turn the key words into plain names, which must not be skipped.
        QTest::newRow("quoted key words are names") << "SELECT * FROM \"ONLY\".\"AS\" x"
                                                   << QStringList{"ONLY", "AS"};
        QTest::newRow("semicolon") << "SELECT * FROM s8.t;" << QStringList{"s8", "t"};
        QTest::newRow("three parts") << "SELECT * FROM d.s.t x" << QStringList{"d", "s", "t"};
        // No names are expected, whether the parse lists no table or lists an item that names
        // none.
        QTest::newRow("a function") << "SELECT * FROM generate_series(1, 2) g" << QStringList();
    }
    void tableNamesAsRead()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, names);
        TqxParseList tables;
        // A null pointer stands for each list that is not wanted; the null message makes the
        // reading tolerant.
        ParseSQL(statement, nullptr, &tables, nullptr, nullptr, nullptr, nullptr, QString());
        // Fails if the parse finds no table although names are expected. The next line tests the
        // count again, because entry 0 of an empty list cannot be read.
        QVERIFY(tables.Count() > 0 || names.isEmpty());
        QCOMPARE(tables.Count() > 0 ? TableNamesAsRead(tables.GetObjectName(0)) : QStringList(), names);
    }

    void parseListGrowsAndChecksIndexes()
    {
        TqxParseList l;
        QCOMPARE(l.Capacity(), 0);
        for (int i = 0; i < 13; ++i)
            l.Add(QString::number(i), QString());
        // 0 -> 4 -> 8 -> 12 (below 9: by 4) -> 28 (9 to 64: by 16)
        QCOMPARE(l.Capacity(), 28);
        // Reserving room must keep the 13 entries. The list then fills to 65 without growing, and
        // the 66th entry makes it grow once, by 16.
        l.SetCapacity(65);
        for (int i = l.Count(); i < 66; ++i)
            l.Add(QString::number(i), QString());
        QCOMPARE(l.Capacity(), 65 + 16);
        // Inserting at 0 moves the others up by one, so the old first entry "0" is now at index 1.
        // Delete moves them back.
        l.Insert(0, QStringLiteral("first"), QStringLiteral("f"));
        QCOMPARE(l.GetObjectName(0), QStringLiteral("first"));
        QCOMPARE(l.GetObjectName(1), QStringLiteral("0"));
        QCOMPARE(l.IndexOf(QStringLiteral("first"), QStringLiteral("f")), 0);
        // The search compares case and gives -1 when nothing matches.
        QCOMPARE(l.IndexOf(QStringLiteral("FIRST"), QStringLiteral("f")), -1);
        l.Delete(0);
        QCOMPARE(l.GetObjectName(0), QStringLiteral("0"));
        // Count() is the first index past the end: with 66 entries the valid ones are 0 to 65.
        // Reading, writing and deleting each check their index.
        QVERIFY_THROWS_EXCEPTION(EListError, l.GetAlias(l.Count()));
        QVERIFY_THROWS_EXCEPTION(EListError, l.SetObjectName(-1, QString()));
        QVERIFY_THROWS_EXCEPTION(EListError, l.Delete(l.Count()));
        l.Clear();
        QCOMPARE(l.Count(), 0);
        // Clear gives the storage back as well, so the next Add would grow from 0 again.
        QCOMPARE(l.Capacity(), 0);
    }
};

// The moc file is included after the class because Q_OBJECT is used in a .cpp; without it the
// class's meta-object code would be missing at link time.
QX_TEST_MAIN(TestSqlParse)
#include "tst_sqlparse.moc"
