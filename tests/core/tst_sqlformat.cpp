#include "qxtest.h"

#include "sqltext/sqlformat.h"
#include "core/options/qxsub_optrec.h"
#include "core/editor/qxsub_reserve.h"
#include "sqlcorpus.h"

namespace {

TqxFormatOptions options(const QString &spec)
{
    return sqlcorpus::parseOptions(spec);
}

const QSet<QString> &keywords()
{
    static const QSet<QString> k = [] {
        QStringList words;
        AddDefaultReserveWords(words);
        QSet<QString> set;
        for (const QString &w : words)
            set.insert(w);
        return set;
    }();
    return k;
}

// Line breaks in the table are written as "⏎".
QString crlf(QString s)
{
    return s.replace(QStringLiteral("⏎"), QStringLiteral("\r\n"));
}

// Every combination of the options, with block indents of 4, 2 and 0.
QList<TqxFormatOptions> everyLayout()
{
    QList<TqxFormatOptions> all;
    for (int itemReturn : {0, 1})
        for (int reservePos : {0, 1})
            for (int commaPos : {0, 1})
                for (int andPos : {0, 1})
                    for (int reserveTrans : {0, 1, 2})
                        for (int itemTrans : {0, 1, 2})
                            for (int indent : {4, 2, 0})
                                all.append({indent, itemReturn, reservePos, commaPos, andPos, reserveTrans,
                                            itemTrans});
    return all;
}

QString describe(const TqxFormatOptions &o)
{
    return QStringLiteral("Indent=%1 ItemReturn=%2 ReservePos=%3 CommaPos=%4 AndPos=%5 ReserveTrans=%6 ItemTrans=%7")
        .arg(o.Indent).arg(o.ItemReturn).arg(o.ReservePos).arg(o.CommaPos).arg(o.AndPos).arg(o.ReserveTrans)
        .arg(o.ItemTrans);
}

// Texts in the house layout: input, options, the formatted text.
struct FormatCase {
    const char *name;
    QString input, opts, expected;
};

const QList<FormatCase> &formatCases()
{
    static const char *const e1 = "select a, b from t where x = 1 and y = 2";
    static const QList<FormatCase> cases = {
        {"defaults", e1, "",
         "SELECT a⏎      ,b⏎  FROM t⏎ WHERE x = 1⏎   AND y = 2"},
        {"comma at line end", e1, "CommaPos=1",
         "SELECT a,⏎       b⏎  FROM t⏎ WHERE x = 1⏎   AND y = 2"},
        {"items on one line", e1, "ItemReturn=1",
         "SELECT a, b⏎  FROM t⏎ WHERE x = 1 AND y = 2"},
        {"AND at line end", e1, "AndPos=1",
         "SELECT a⏎      ,b⏎  FROM t⏎ WHERE x = 1 AND⏎       y = 2"},
        {"keywords left-aligned", e1, "ReservePos=1",
         "SELECT a⏎      ,b⏎FROM   t⏎WHERE  x = 1⏎AND    y = 2"},
        {"lower keywords, upper names", e1, "ReserveTrans=1 ItemTrans=0",
         "select A⏎      ,B⏎  from T⏎ where X = 1⏎   and Y = 2"},
        {"insert", "insert into t (a, b) values (1, 2)", "",
         "INSERT INTO t⏎       (a⏎       ,b)⏎VALUES (1⏎       ,2)"},
        {"update", "update t set a = 1, b = 2 where k = 3", "",
         "UPDATE t⏎   SET a = 1⏎      ,b = 2⏎ WHERE k = 3"},
        {"group by", "select a from t group by a, b", "",
         "SELECT a⏎  FROM t⏎ GROUP BY a⏎         ,b"},
        {"order by left-aligned", "select a from t order by a, b desc", "ReservePos=1",
         "SELECT a⏎FROM   t⏎ORDER BY a⏎        ,b DESC"},
        {"block", "BEGIN\nx := 1;\nEND;", "",
         "BEGIN⏎    x := 1;⏎END;"},
        {"declare, if, else", "DECLARE\nn int;\nBEGIN\nIF n > 0 THEN\nn := 1;\nELSE\nn := 2;\nEND IF;\nEND;", "",
         "DECLARE⏎n INT;⏎BEGIN⏎    IF n > 0 THEN⏎        n := 1;⏎    ELSE⏎        n := 2;⏎    END IF; ⏎END;"},
        {"indent 2", "BEGIN\nIF a THEN\nb;\nEND IF;\nEND;", "Indent=2",
         "BEGIN⏎  IF a THEN⏎    b;⏎  END IF; ⏎END;"},
        {"lone semicolon", "select a from t\n;", "",
         "SELECT a⏎  FROM t⏎;"},
        {"semicolon after a SET list", "update t set a = 1;", "",
         "UPDATE t⏎   SET a = 1 ;"},
        {"left outer join", "select a from t left outer join u on t.k = u.k", "",
         "SELECT a⏎  FROM t⏎  LEFT OUTER⏎  JOIN u ON t.k = u.k"},
        {"left join", "select a from t left join u on t.k = u.k", "",
         "SELECT a⏎  FROM t⏎  LEFT JOIN u ON t.k = u.k"},
        {"right join", "select a from t right join u on t.k = u.k", "",
         "SELECT a⏎  FROM t⏎ RIGHT JOIN u ON t.k = u.k"},
        // NATURAL is a word of the table list; the join begins its own line.
        {"natural left join", "select a from t natural left join u where a = 1", "",
         "SELECT a⏎  FROM t NATURAL⏎  LEFT JOIN u⏎ WHERE a = 1"},
        // The subquery's SELECT begins a line at the block indent; behind its
        // ")" the alias and the ON go on in its conditions.
        {"join to a subquery", "select a from t join (select k from u where b > 0) s on t.k = s.k", "",
         "SELECT a⏎  FROM t⏎  JOIN (⏎SELECT k⏎  FROM u⏎ WHERE b > 0)s ON t.k = s.k"},
        // LEFT and RIGHT before "(" call a function: they stay in the select
        // list, and only the LEFT before JOIN starts a join.
        {"functions named left and right", "select left(a, 1), right(b, 2) -left (c, 1) from t left join u on t.k = u.k", "",
         "SELECT LEFT(a, 1)⏎      ,RIGHT(b, 2) -LEFT (c, 1)⏎  FROM t⏎  LEFT JOIN u ON t.k = u.k"},
        {"in list", "select a from t where z in (1, 2)", "",
         "SELECT a⏎  FROM t⏎ WHERE z IN(1 , 2)"},
        {"union", "select a from t union select b from u", "",
         "SELECT a⏎  FROM t⏎ UNION ⏎SELECT b⏎  FROM u"},
        {"for update", "select a from t for update", "",
         "SELECT a⏎  FROM t⏎   FOR UPDATE"},
        {"between", "select a from t where x between 1 and 2 and y = 3", "",
         "SELECT a⏎  FROM t⏎ WHERE x BETWEEN 1 AND 2⏎   AND y = 3"},
        {"comment after a comma", "select a, -- c1\nb from t", "",
         "SELECT a⏎      ,-- c1⏎       b⏎  FROM t"},
        {"literal kept", "select 'a, b' from t where x = 'it''s'", "",
         "SELECT 'a, b'⏎  FROM t⏎ WHERE x = 'it''s'"},
        {"apostrophe in a comment", "select a -- don't\nfrom t where b = 1", "",
         "SELECT a -- don't⏎  FROM t⏎ WHERE b = 1"},
        {"two statements", "select a from t;\nupdate t set a = 1;", "",
         "SELECT a⏎  FROM t;⏎UPDATE t⏎   SET a = 1 ;"},
        {"delete", "delete from t where a = 1", "",
         "DELETE ⏎  FROM t⏎ WHERE a = 1"},
        // Where the input's line already ends after the AND, the next
        // condition still gets a line of its own; a UNION that begins the
        // text opens no empty line.
        {"AND ending an input line", "select a from t where b > 0 and\nc > 0", "AndPos=1",
         "SELECT a⏎  FROM t⏎ WHERE b > 0 AND⏎       c > 0"},
        {"union at the start", "union all select 1", "",
         " UNION ALL⏎SELECT 1"},
        // What a statement does never changes: the INTO of RETURNING ... INTO
        // stays, prefixed strings keep their prefix and backslash escapes,
        // operators stay whole, "- -1" does not become a comment, and a
        // dollar-quoted body is copied as it stands.
        {"returning into", "BEGIN\nINSERT INTO log (msg) VALUES (p) RETURNING id INTO v_id;\nEND;", "",
         "BEGIN⏎    INSERT INTO log⏎           (msg)⏎    VALUES (p) RETURNING id INTO v_id;⏎END;"},
        {"prefixed strings and operators", "select a from t where x = e'a\\' and b' and y = B'01' and z @> '{}' and w - -1 > 0", "",
         "SELECT a⏎  FROM t⏎ WHERE x = e'a\\' and b'⏎   AND y = B'01'⏎   AND z @> '{}'⏎   AND w - - 1 > 0"},
        {"dollar-quoted body", "create function f() returns text language sql as $f$select  'a',\n  1 where x$f$;\nselect 1", "",
         "CREATE FUNCTION f() RETURNS TEXT LANGUAGE sql AS $f$select  'a',\n  1 where x$f$;⏎SELECT 1"},
        // A dollar quote begins right behind a number, a parameter or a
        // quoted name (its text keeps its case); behind a name, or a number
        // with name characters (one token the server refuses), the "$" goes
        // on with that token and quotes nothing.
        {"dollar quote behind a number, a parameter, a quoted name",
         "select 0$a$ X $a$, 1.5$b$ Y $b$, .5$c$ Z $c$, $1$d$ W $d$, \"Q\"$e$ V $e$, 1e+5$f$ U $f$ from T",
         "ReserveTrans=1 ItemTrans=1",
         "select 0$a$ X $a$⏎      ,1.5$b$ Y $b$⏎      ,.5$c$ Z $c$⏎      ,$1$d$ W $d$⏎      ,\"Q\"$e$ V $e$⏎"
         "      ,1e+5$f$ U $f$⏎  from t"},
        {"no dollar quote inside a name or a refused number",
         "select A1$B$, A_1$X$, 1e5$C$, 0x1F$D$, 1_000$E$, 0abc$F$ from T1$X$", "ReserveTrans=1 ItemTrans=1",
         "select a1$b$⏎      ,a_1$x$⏎      ,1e5$c$⏎      ,0x1f$d$⏎      ,1_000$e$⏎      ,0abc$f$⏎  from t1$x$"},
        // An E right behind a number or a parameter is part of that token
        // (which the server refuses) and prefixes no E'...' string: the
        // backslash there escapes nothing. Behind a name's point it does.
        {"E behind a number or a parameter", "select 1e'\\', $1e'\\', 1.e'\\', x.e'\\', 1 from t", "",
         "SELECT 1e'\\'⏎      ,$1e'\\'⏎      ,1.e'\\'⏎      ,x.e'\\', 1 from t"},
        // The sign of an exponent is part of its number, not a minus.
        {"exponent in a condition", "select a from t where b = 5e-1 and c > 1.5E-3 and d = x5e-1", "",
         "SELECT a⏎  FROM t⏎ WHERE b = 5e-1⏎   AND c > 1.5E-3⏎   AND d = x5e - 1"},
        // Strings with only blanks and line comments between them, a line end
        // among them, are one string: copied as they stand, comments and
        // line ends included. A block comment between them joins nothing.
        {"strings continued across line comments",
         "select 'A' -- c\n'B' as X, 'C'\n-- d\n'D' from T", "ReserveTrans=1 ItemTrans=1",
         "select 'A' -- c\n'B' as x⏎      ,'C'\n-- d\n'D'⏎  from t"},
        {"a block comment continues no string", "select 'A' /* c */\n'B' from T", "ReserveTrans=1 ItemTrans=1",
         "select 'A' /* c */⏎       'B'⏎  from t"},
    };
    return cases;
}

} // namespace

class TestSqlFormat : public QObject
{
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("opts");
        QTest::addColumn<QString>("expected");
        for (const FormatCase &c : formatCases())
            QTest::newRow(c.name) << c.input << c.opts << c.expected;
    }
    void format()
    {
        QFETCH(QString, input);
        QFETCH(QString, opts);
        QFETCH(QString, expected);
        QCOMPARE(FormatSQL(input, options(opts), keywords()), crlf(expected));
    }

    // Formatting changes white space and the case of words, never a token:
    // the corpus read by an independent tokenizer before and after.
    void corpusKeepsTokens_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("opts");
        for (const sqlcorpus::Entry &e : sqlcorpus::corpus())
            for (const QString &o : sqlcorpus::optionSets())
                QTest::addRow("%s [%s]", e.name, qPrintable(o)) << e.sql << o;
    }
    void corpusKeepsTokens()
    {
        QFETCH(QString, sql);
        QFETCH(QString, opts);
        const QString formatted = FormatSQL(sql, options(opts), keywords());
        const auto before = sqlcorpus::tokens(sql);
        const auto after = sqlcorpus::tokens(formatted);
        if (!sqlcorpus::sameMeaning(before, after)) {
            int i = 0;
            while (i < before.size() && i < after.size() && before.at(i) == after.at(i))
                ++i;
            QFAIL(qPrintable(QStringLiteral("first difference at token %1\nwas: %2\nnow: %3\nformatted:\n%4")
                                 .arg(i)
                                 .arg(sqlcorpus::describe(before.mid(i, 6)),
                                      sqlcorpus::describe(after.mid(i, 6)), formatted)));
        }
    }

    // In every layout, formatting a formatted text gives the same text:
    // nothing grows or moves from pass to pass. The corpus, the texts of the
    // table above, and the forms that once gained a line break or a blank
    // each time or switched between two layouts (window functions, FILTER
    // (WHERE ...), WITHIN GROUP, PL/pgSQL blocks, CREATE INDEX ... WHERE, a
    // text that begins with UNION, AND at the end of the line, a comment
    // ended by CR LF before AND or OR, an unclosed comment that lost a CR
    // at its end each time, comments around an AND or OR that moved up a
    // line or changed their indent each time, a comment "--+" right behind
    // a keyword that left a blank at the end of the line before).
    void everyLayoutIsAFixedPoint_data()
    {
        QTest::addColumn<QString>("sql");
        for (const sqlcorpus::Entry &e : sqlcorpus::corpus())
            QTest::addRow("%s", e.name) << e.sql;
        for (const FormatCase &c : formatCases())
            QTest::addRow("table: %s", c.name) << c.input;
        QTest::newRow("partial index") << "create index i on t (a) where b > 0";
        QTest::newRow("partial index, several conditions")
            << "create unique index i on s.t using btree (a desc, lower(b)) include (c) where d > 0 and e in (1, 2)";
        QTest::newRow("END IF on one line") << "BEGIN IF a THEN b; END IF; END;";
        QTest::newRow("loops and branches on one line")
            << "BEGIN FOR r IN SELECT * FROM t LOOP x := x + 1; END LOOP; IF a THEN b; ELSIF c THEN d; ELSE e; "
               "END IF; RETURN x; END;";
        QTest::newRow("filter") << "select sum(a) filter (where b > 0) from t";
        QTest::newRow("within group") << "select percentile_cont(0.5) within group (order by a) from t";
        QTest::newRow("window") << "select rank() over (partition by a order by b), sum(c) over (order by d) from t";
        QTest::newRow("union first") << "union all select 1";
        QTest::newRow("union after a line end") << "\n\nunion select 1";
        QTest::newRow("two conditions") << "select a from t where b > 0 and c > 0";
        QTest::newRow("comment before OR, CR LF")
            << "select a from t where (b > 0 -- x\r\nor c > 0) and d = 1 -- y\r\nand e = 2";
        QTest::newRow("unclosed comment ending in CRs") << "/* x\r\r\r";
        QTest::newRow("comment on the line after an AND") << "select a from t where b and\n-- c\nd";
        QTest::newRow("comment behind an AND, a comment after it") << "select a from t where b and -- c\r-- d";
        QTest::newRow("comment behind an OR after a comment line") << "select a from t where b --\nor -- c";
        QTest::newRow("comment behind an empty condition") << "select '' \rand and-- c";
        QTest::newRow("comment behind a comma in a condition") << "select a from t where and, and-- c";
        QTest::newRow("comment of operator characters behind a keyword") << "select a FROM--+\nt where b = 1 and--+\nc = 2";
        QTest::newRow("dollar quotes behind numbers and names")
            << "select 0$a$x$a$, a1$b$, 1e5$c$ x $c$, $1$d$ -- $d$\n, t.a$e$ from t where 1.5$f$ and $f$ > 0";
        QTest::newRow("block comments between keywords") << "union/**/left/**/on";
        QTest::newRow("functions left and right around an operator") << "select left(a,1)-left(b,1) from t";
        QTest::newRow("OUTER as operands") << "SELECT OUTER-OUTER";
        QTest::newRow("LEFT as operands") << "SELECT LEFT/LEFT";
        QTest::newRow("comments behind ORDER BY and a lone AND") << "SELECT,order by--\nAND--";
        QTest::newRow("comments behind ORDER BY and a lone AND, CR LF") << "SELECT,order by--\r\nAND--";
        QTest::newRow("strings continued across comments")
            << "select 'a' -- c\n'b', 'c'\r-- d\r'e' from t where x = 'f'\n  -- g\n\n'h' and y = 'i' /* j */\n'k'";
    }
    void everyLayoutIsAFixedPoint()
    {
        QFETCH(QString, sql);
        for (const TqxFormatOptions &o : everyLayout()) {
            const QString once = FormatSQL(sql, o, keywords());
            const QString twice = FormatSQL(once, o, keywords());
            if (twice != once)
                QFAIL(qPrintable(QStringLiteral("[%1]\nonce:\n%2\ntwice:\n%3")
                                     .arg(describe(o), QString(once).replace(QLatin1Char('\r'), QStringLiteral("⏎")),
                                          QString(twice).replace(QLatin1Char('\r'), QStringLiteral("⏎")))));
        }
    }

    // Random text from pieces of SQL (keywords, names, quoted texts of every
    // kind, operators, comments, line ends glued together or apart): the
    // formatter keeps every token of it. QX_FORMAT_SEED picks other texts.
    void randomTextKeepsTokens()
    {
        const QStringList frag = {"select", "from", "where", "and", "or", "group", "by", "order", "having",
            "insert", "into", "values", "update", "set", "delete", "union", "for", "join", "left", "outer", "on",
            "between", "begin", "end", "if", "then", "else", "loop", "declare", "exception", "when", "is", "create",
            "cursor", "while", "returning", "a", "b1", "t.x", "Zoë", "E", "U&", "x", " 42 ", " 1.5e3 ", " $1 ", "within", "partition", "$$ q -- $$",
            "$t$x$t$", "'s''q'", "E'\\'x'", "\"Q\"\"i\"", "'", "\"", "(", ")", ",", ";", "*", "-", "--c\n", "/*c*/",
            "/* a /* b */ c */", "/", "<", ">", "=", "!", "@", "~", "#", "%", "^", "&", "|", "?", "+", ":", "::", ".",
            "[", "]", " ", " ", " ", "\n", "\r\n", "\t", "  ", "within group (order by ", "partition by", ":=", "=>", "->>",
            "@>", "<@", "~*", "!=", "<>", ">=", "||", "-|-", " not ", " null ", " in ", " like ", " case ", " as ", "elsif",
            "'a'\n'b'", "E'a'\n  'b\\''", "u&\"x\"", "B'1'", "$$", "$a$", "-- x\n", " - -1 ", "*/", "/*", "end if;", "end loop;",
            "'a' -- x\n'b'", "'c'\n-- y\r  'd'", " 0", "1e5", "a1", ".5", "$1"};
        const QByteArray seedText = qgetenv("QX_FORMAT_SEED");
        QRandomGenerator rng(seedText.isEmpty() ? 20240229u : seedText.toUInt());
        const QStringList opts = sqlcorpus::optionSets();
        for (int n = 0; n < 5000; ++n) {
            QString in;
            const int len = 1 + rng.bounded(40);
            for (int i = 0; i < len; ++i)
                in += frag.at(rng.bounded(frag.size()));
            const QString o = opts.at(rng.bounded(opts.size()));
            const QString out = FormatSQL(in, options(o), keywords());
            const auto a = sqlcorpus::tokens(in), b = sqlcorpus::tokens(out);
            if (!sqlcorpus::sameMeaning(a, b))
                QFAIL(qPrintable(QStringLiteral("[%1]\ntext:      %2\nformatted: %3\nwas: %4\nnow: %5")
                                     .arg(o, QString(in).replace(QLatin1Char('\n'), QStringLiteral("⏎")),
                                          QString(out).replace(QStringLiteral("\r\n"), QStringLiteral("⏎")),
                                          sqlcorpus::describe(a), sqlcorpus::describe(b))));
        }
    }
    // A lone CR ends a line as LF does: the operators on either side stay
    // apart (never "??", "<>" or a "--" that would start a comment), and a
    // string after it continues the string before, as on the server.
    void loneCarriageReturn_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("select list") << QStringLiteral("SELECT a ?\r\r? b");
        QTest::newRow("one CR") << QStringLiteral("SELECT a ?\r? b FROM t");
        QTest::newRow("condition") << QStringLiteral("SELECT a FROM t WHERE b <\r> c AND d !\r= e");
        QTest::newRow("minus signs") << QStringLiteral("SELECT 1 -\r-1, 2 /\r* 3");
        QTest::newRow("set list") << QStringLiteral("UPDATE t SET a = b |\r| c");
        QTest::newRow("inside a literal it stays") << QStringLiteral("SELECT 'a\rb', a ?\r? b");
        QTest::newRow("string continued after a CR") << QStringLiteral("SELECT 'a'\r'b' FROM t WHERE c = 'd' \r 'e'");
        QTest::newRow("string continued by an unclosed quote") << QStringLiteral("''x''\r'");
        QTest::newRow("string continued after a CR and a form feed") << QStringLiteral("SELECT 'd'\r\f 'e'");
    }
    void loneCarriageReturn()
    {
        QFETCH(QString, sql);
        for (const QString &o : sqlcorpus::optionSets()) {
            const QString out = FormatSQL(sql, options(o), keywords());
            const auto a = sqlcorpus::tokens(sql), b = sqlcorpus::tokens(out);
            QVERIFY2(sqlcorpus::sameMeaning(a, b),
                     qPrintable(QStringLiteral("[%1]\nformatted: %2\nwas: %3\nnow: %4")
                                    .arg(o, QString(out).replace(QLatin1Char('\r'), QStringLiteral("⏎")),
                                         sqlcorpus::describe(a), sqlcorpus::describe(b))));
        }
    }

    // What the server reads as one token or one string stays so in every
    // layout, and formatting it again changes nothing: strings continued
    // across line comments (and the ones a block comment keeps apart), dollar
    // quotes behind numbers, parameters and names, and code behind a line
    // comment where a word that begins a clause elsewhere follows (it once
    // ran into the comment when another comment came behind it on its line).
    void keepsWhatTheServerReads_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("continued after a comment on the first line") << "select 'a' -- c\n'b' from t";
        QTest::newRow("continued across comment lines and blank lines")
            << "select a from t where b = 'a'\n-- c\n\n  -- d\n'b' and c = 1";
        QTest::newRow("continued in a SET list") << "update t set a = 'x' -- c\n'y', b = 1 where c = 'z'\n--\n'w'";
        QTest::newRow("continued in a VALUES list") << "insert into t values ('x' -- c\n'y', 1)";
        QTest::newRow("continued escape string") << "select E'a\\'' -- c\n'\\'b', 2 from t";
        QTest::newRow("continued after a CR") << "select 'a'\r-- c\r'b', c from t";
        QTest::newRow("continued in a block") << "begin\nx := 'a' -- c\n'b';\nend;";
        QTest::newRow("block comment between strings") << "select 'a' /* c */\n'b', 'c'\n/* d */ 'e' from t";
        QTest::newRow("comment after the last string") << "select 'a' -- c\nfrom t where b = 'x'\n-- y\n";
        QTest::newRow("dollar quotes behind tokens")
            << "select 0$a$ X $a$, $1$b$ Y $b$, 1.5$c$ -- $c$\nfrom t where a1$d$ = 1e5$e$ and \"q\"$f$ Z $f$ = 1";
        QTest::newRow("E strings behind tokens")
            << "select $e'\\'', 1$e'x\\'y', 1e+5.e'\\'', 1e'\\', 1.e'\\', $1e'\\' from t where a = e'\\'' and 1e5.e'\\''";
        QTest::newRow("exponents and minus signs")
            << "select 5e-1 - 1, a from t where b = 5e-1 and c = a5e-1 and d in (1e-2, .5E-1-1) or e<1E-3";
        QTest::newRow("clause word behind a comment, a comment on its line")
            << "update t set a --z\ngroup by -- d\nwhere b = 1";
        QTest::newRow("condition word behind a comment") << "update t set a = 1 and b --z\ngroup-- d\r and c";
        // a ";" between ORDER (or GROUP) and BY ends the statement there
        QTest::newRow("semicolon between ORDER and BY")
            << "select a from t order; by b; select a from t group;by a";
        QTest::newRow("semicolon between ORDER and BY in brackets")
            << "select sum(a)!filter (wh,)ed  -ercerect sum(a)!filter (wgtnohup (order; by  )ufrom t";
    }
    void keepsWhatTheServerReads()
    {
        QFETCH(QString, sql);
        const auto before = sqlcorpus::tokens(sql);
        for (const TqxFormatOptions &o : everyLayout()) {
            const QString once = FormatSQL(sql, o, keywords());
            const auto after = sqlcorpus::tokens(once);
            if (!sqlcorpus::sameMeaning(before, after))
                QFAIL(qPrintable(QStringLiteral("[%1]\nformatted: %2\nwas: %3\nnow: %4")
                                     .arg(describe(o), QString(once).replace(QLatin1Char('\r'), QStringLiteral("⏎")),
                                          sqlcorpus::describe(before), sqlcorpus::describe(after))));
            QCOMPARE(FormatSQL(once, o, keywords()), once);
        }
    }

    // The one-argument form reads the FORMAT settings at every call.
    void formatReadsTheSettings()
    {
        const QString sql = QStringLiteral("select a, b from t");
        QCOMPARE(FormatSQL(sql), crlf(QStringLiteral("SELECT a⏎      ,b⏎  FROM t")));
        FormatCommaPos = 1;
        FormatReserveTrans = 1;
        const QString got = FormatSQL(sql);
        FormatCommaPos = 0;
        FormatReserveTrans = 0;
        QCOMPARE(got, crlf(QStringLiteral("select a,⏎       b⏎  from t")));
    }
};

QX_TEST_MAIN(TestSqlFormat)
#include "tst_sqlformat.moc"
