// Where a place of a script stands, with the bodies of routines written in
// SQL or PL/pgSQL read as the code they are: the server runs them as code,
// so only their own literals, quoted names and comments are text.

#include "sqltext/sqlbody.h"

#include <QtTest>

using pg::SqlToken;
// Runs two data-driven tests over SQL strings that carry a place marker. One expects
// sqlCodeTokenAt to classify the place, with SqlToken::Space as the answer for code; the other
// expects sqlCodeAround to return the enclosing code and the place within it. Each test function
// takes its rows from its _data twin, and unmark turns a marked string into plain text and an
// index before the call. The metatype declaration lets SqlToken travel through a test column.
Q_DECLARE_METATYPE(SqlToken)

namespace {

// The place is marked by "¦" in the text.
QString unmark(const QString &marked, int *pos)
{
    *pos = int(marked.indexOf(QChar(0xA6)));
    // Each text needs a marker, since its index is used unchecked. Once the marker is gone, the
    // index points at the character that followed it: "a.¦;" gives 2, where the semicolon now
    // stands.
    QString s = marked;
    s.remove(*pos, 1);
    return s;
}

// The tag lets a row put a bare $$ inside the body without closing it, and the language stands
// before the body.
const char *const F = "CREATE FUNCTION f(a int) RETURNS int LANGUAGE plpgsql AS $function$\nBEGIN\n  ";
// The leading line break ends a line comment that closes the inserted code, so END stays code.
const char *const G = "\nEND\n$function$";

} // namespace

class TestSqlCodeAt : public QObject
{
    Q_OBJECT
private slots:
    void placeInRoutineBodies_data()
    {
        // Column names and types must match the QFETCH calls, and every row streams its values in
        // this order.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("conforming");   // standard_conforming_strings
        QTest::addColumn<SqlToken>("at");
        // The marker takes two bytes in UTF-8. Decoding makes it the single QChar that unmark
        // searches for.
        const auto body = [](const char *inside) { return QString::fromUtf8(F) + QString::fromUtf8(inside) + QString::fromUtf8(G); };
        // PL/pgSQL in a dollar body: its code, and the user's text inside it
        QTest::newRow("plpgsql body, code") << body("RETURN a.¦;") << true << SqlToken::Space;
        // Both edges belong to the body: directly after the opening $$ here, directly before the
        // closing one in the next row.
        QTest::newRow("plpgsql body, start of the body") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $$¦BEGIN END$$") << true << SqlToken::Space;
        QTest::newRow("plpgsql body, end of the body") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $$BEGIN END¦$$") << true << SqlToken::Space;
        // The end of the comment, just before the line break, still counts as comment.
        QTest::newRow("plpgsql body, line comment") << body("RETURN 1; -- a.¦") << true << SqlToken::LineComment;
        QTest::newRow("plpgsql body, code after a line comment") << body("-- a.\n  RETURN a.¦;") << true << SqlToken::Space;
        QTest::newRow("plpgsql body, block comment") << body("/* a.¦ */ RETURN 1;") << true << SqlToken::BlockComment;
        QTest::newRow("plpgsql body, literal") << body("RAISE NOTICE 'a.¦';") << true << SqlToken::String;
        QTest::newRow("plpgsql body, code after a literal") << body("RAISE NOTICE 'a.', a.¦;") << true << SqlToken::Space;
        QTest::newRow("plpgsql body, nested dollar quote") << body("EXECUTE $q$a.¦$q$;") << true << SqlToken::DollarString;
        // Only $function$ closes the outer body, so this $$ opens a literal within it.
        QTest::newRow("plpgsql body, $$ inside a tagged body") << body("EXECUTE $$a.¦$$;") << true << SqlToken::DollarString;
        QTest::newRow("plpgsql body, quoted name") << body("RETURN \"x.¦\";") << true << SqlToken::QuotedName;
        // The SQL reads E'\'.': the backslash escapes the second quote, so the literal is still
        // open at the place.
        QTest::newRow("plpgsql body, escape literal") << body("RAISE NOTICE E'\\'.¦';") << true << SqlToken::String;
        // The delimiter itself is not part of the body, even where the language is plpgsql.
        QTest::newRow("inside the opening tag") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $func¦tion$ BEGIN END $function$") << true << SqlToken::DollarString;
        // the language, before or after the body, as the server names it
        QTest::newRow("sql after the body") << QStringLiteral("CREATE FUNCTION f(a int) RETURNS int AS $$ SELECT a.¦ $$ LANGUAGE sql") << true << SqlToken::Space;
        // An unquoted language name folds to lower case; a quoted one keeps its case, which is why
        // "SQL" below is not sql.
        QTest::newRow("SQL in capitals") << QStringLiteral("CREATE OR REPLACE FUNCTION f() RETURNS int LANGUAGE SQL AS $$ SELECT a.¦ $$") << true << SqlToken::Space;
        QTest::newRow("quoted plpgsql") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE \"plpgsql\" AS $$ BEGIN a.¦ END $$") << true << SqlToken::Space;
        QTest::newRow("quoted SQL is another language") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE \"SQL\" AS $$ SELECT a.¦ $$") << true << SqlToken::DollarString;
        QTest::newRow("language as a string") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE 'sql' AS $$ SELECT a.¦ $$") << true << SqlToken::Space;
        // Without a LANGUAGE clause nothing says the string is SQL, so it stays a literal.
        QTest::newRow("no language named") << QStringLiteral("CREATE FUNCTION f() RETURNS int AS $$ SELECT a.¦ $$") << true << SqlToken::DollarString;
        QTest::newRow("language c") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE c AS 'x.¦', 'f'") << true << SqlToken::String;
        QTest::newRow("language internal") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE internal AS $$int4.¦$$") << true << SqlToken::DollarString;
        QTest::newRow("another procedural language") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE plperl AS $$ $a.¦ $$") << true << SqlToken::DollarString;
        // The parameter called language must not be taken for the clause; the one after the body
        // decides.
        QTest::newRow("an argument named language") << QStringLiteral("CREATE FUNCTION f(language text) RETURNS text AS $$ SELECT a.¦ $$ LANGUAGE sql") << true << SqlToken::Space;
        QTest::newRow("procedure") << QStringLiteral("CREATE OR REPLACE PROCEDURE p() LANGUAGE sql AS $$ INSERT INTO t SELECT a.¦ $$") << true << SqlToken::Space;
        // An unclosed body runs to the end of the text. It counts as code here because the
        // language came first; in the next row it is still unknown.
        QTest::newRow("body not closed yet") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$\nSELECT a.¦") << true << SqlToken::Space;
        QTest::newRow("body not closed yet, language not read yet") << QStringLiteral("CREATE FUNCTION f() RETURNS int AS $$\nSELECT a.¦") << true << SqlToken::DollarString;
        // a body in a plain literal: its quotes doubled, or escaped
        QTest::newRow("plain body, code") << QStringLiteral("CREATE FUNCTION f() RETURNS int AS 'SELECT a.¦' LANGUAGE sql") << true << SqlToken::Space;
        // Undoing the doubled quotes gives SELECT 'a.', so the place lies in the body's own
        // literal.
        QTest::newRow("plain body, doubled quotes") << QStringLiteral("CREATE FUNCTION f() RETURNS text AS 'SELECT ''a.¦''' LANGUAGE sql") << true << SqlToken::String;
        QTest::newRow("plain body, code after a doubled literal") << QStringLiteral("CREATE FUNCTION f() RETURNS text AS 'SELECT ''a.'' || a.¦' LANGUAGE sql") << true << SqlToken::Space;
        // Two layers apply. The outer literal turns '' into ' and keeps the backslash, giving
        // E'\'.'; there the backslash escapes the quote, so the inner literal is still open.
        QTest::newRow("plain body, escape literal inside") << QStringLiteral("CREATE FUNCTION f() RETURNS text AS 'SELECT E''\\''.¦''' LANGUAGE sql") << true << SqlToken::String;
        QTest::newRow("plain body, after the escape literal") << QStringLiteral("CREATE FUNCTION f() RETURNS text AS 'SELECT E''\\''.'' || a.¦' LANGUAGE sql") << true << SqlToken::Space;
        QTest::newRow("plain body, dollar quote inside") << QStringLiteral("CREATE FUNCTION f() RETURNS text AS 'SELECT $q$a.¦$q$' LANGUAGE sql") << true << SqlToken::DollarString;
        QTest::newRow("plain body, line comment inside") << QStringLiteral("CREATE FUNCTION f() RETURNS text AS 'SELECT 1 -- a.¦\n' LANGUAGE sql") << true << SqlToken::LineComment;
        // The SQL holds a backslash and an n, not a line break. Only after the outer escapes are
        // undone does the comment end before "+ a.".
        QTest::newRow("escape body, its \\n ends a comment") << QStringLiteral("CREATE FUNCTION f() RETURNS int AS E'SELECT 1 -- x\\n + a.¦' LANGUAGE sql") << true << SqlToken::Space;
        QTest::newRow("escape body, \\' opens a literal") << QStringLiteral("CREATE FUNCTION f() RETURNS text AS E'SELECT \\'a.¦\\'' LANGUAGE sql") << true << SqlToken::String;
        // The one row with conforming off: a backslash then escapes in a plain literal too. With
        // it on, the literal would end at the first \' instead.
        QTest::newRow("backslashes escape, not conforming") << QStringLiteral("CREATE FUNCTION f() RETURNS text AS 'SELECT \\'a.¦\\'' LANGUAGE sql") << false << SqlToken::String;
        // The server joins literals separated by a line break into one value; the expected answer
        // for such a split body is String, not code.
        QTest::newRow("plain body continued by a second string") << QStringLiteral("CREATE FUNCTION f() RETURNS int AS 'SELECT a.¦'\n'+1' LANGUAGE sql") << true << SqlToken::String;
        // DO: plpgsql unless it names another language
        QTest::newRow("DO") << QStringLiteral("DO $$ BEGIN PERFORM a.¦; END $$") << true << SqlToken::Space;
        QTest::newRow("DO, its literal") << QStringLiteral("DO $$ BEGIN RAISE NOTICE 'a.¦'; END $$") << true << SqlToken::String;
        QTest::newRow("DO LANGUAGE plpgsql") << QStringLiteral("DO LANGUAGE plpgsql 'BEGIN PERFORM a.¦; END'") << true << SqlToken::Space;
        // The trailing LANGUAGE overrides the plpgsql default of DO.
        QTest::newRow("DO in another language") << QStringLiteral("DO $$ $a.¦ $$ LANGUAGE plperl") << true << SqlToken::DollarString;
        // routines made inside a body; literals that are no body
        QTest::newRow("a function made inside a DO") << QStringLiteral("DO $d$ BEGIN CREATE FUNCTION g() RETURNS int LANGUAGE sql AS $g$ SELECT a.¦ $g$; END $d$") << true << SqlToken::Space;
        // Three levels deep: the DO body, the body of g, then a literal in it.
        QTest::newRow("its literal") << QStringLiteral("DO $d$ BEGIN CREATE FUNCTION g() RETURNS text LANGUAGE sql AS $g$ SELECT 'a.¦' $g$; END $d$") << true << SqlToken::String;
        // The innermost body's language decides, although the DO around it is code.
        QTest::newRow("a body in another language inside a DO") << QStringLiteral("DO $d$ BEGIN CREATE FUNCTION g() RETURNS int LANGUAGE plperl AS $g$ a.¦ $g$; END $d$") << true << SqlToken::DollarString;
        // A CREATE FUNCTION held in a literal is text, so the $g$ string within it is not entered
        // as a body.
        QTest::newRow("a statement in a literal of a body") << body("EXECUTE 'CREATE FUNCTION g() RETURNS int LANGUAGE sql AS $g$ SELECT a.¦ $g$';") << true << SqlToken::String;
        QTest::newRow("a dollar literal, no body") << QStringLiteral("SELECT $$ a.¦ $$") << true << SqlToken::DollarString;
        // The word FUNCTION alone makes no body; this statement creates nothing.
        QTest::newRow("a comment on a function") << QStringLiteral("COMMENT ON FUNCTION f() IS $$ a.¦ $$") << true << SqlToken::DollarString;
        // The semicolon ends the reach of LANGUAGE sql, so the second statement's dollar string is
        // a plain literal.
        QTest::newRow("the next statement") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$ SELECT 1 $$;\nSELECT $$ a.¦ $$") << true << SqlToken::DollarString;
        QTest::newRow("a conflict's DO is no block") << QStringLiteral("INSERT INTO t VALUES (1) ON CONFLICT DO NOTHING; SELECT 'a.¦'") << true << SqlToken::String;
    }
    void placeInRoutineBodies()
    {
        QFETCH(QString, text);
        QFETCH(bool, conforming);
        QFETCH(SqlToken, at);
        int pos = 0;
        // Must precede the comparison, because it fills pos.
        const QString s = unmark(text, &pos);
        QCOMPARE(pg::sqlCodeTokenAt(s, pos, conforming), at);
    }

    // The code around a place: a body's statements with their quotes
    // undone, the place within them; outside any body the whole text.
    void codeAround_data()
    {
        QTest::addColumn<QString>("text");
        // Marked as well, so one string gives both the expected code and the expected index in it.
        QTest::addColumn<QString>("code");   // the place marked
        QTest::newRow("dollar body") << QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$SELECT a.¦$$")
                                     << QStringLiteral("SELECT a.¦");
        // The index shifts as quotes are undone: the place is 18 characters into the body as
        // written, but 16 into the returned code, since two doubled quotes shrink to one each.
        QTest::newRow("doubled quotes") << QStringLiteral("CREATE FUNCTION f() RETURNS text AS 'SELECT ''x'' || e.¦' LANGUAGE sql")
                                        << QStringLiteral("SELECT 'x' || e.¦");
        // The innermost body is returned, not the DO block around it; the place is at 9 in "SELECT
        // b.".
        QTest::newRow("a body inside a body") << QStringLiteral("DO $d$ BEGIN CREATE FUNCTION g() RETURNS int LANGUAGE sql AS $g$SELECT b.¦$g$; END $d$")
                                              << QStringLiteral("SELECT b.¦");
        QTest::newRow("no body") << QStringLiteral("SELECT 'x' || e.¦") << QStringLiteral("SELECT 'x' || e.¦");
    }
    void codeAround()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        int pos = 0, want = 0;
        const QString s = unmark(text, &pos);
        const QString c = unmark(code, &want);
        // No expected index is negative, so a call that leaves this untouched fails the second
        // comparison.
        int at = -1;
        QCOMPARE(pg::sqlCodeAround(s, pos, &at), c);
        QCOMPARE(at, want);
    }
};

// No application object is created; the tests only work on strings.
QTEST_APPLESS_MAIN(TestSqlCodeAt)
#include "tst_sqlcodeat.moc"
