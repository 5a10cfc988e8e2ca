#include "qxtest.h"

#include "sqltext/sqllex.h"

#include <libpq-fe.h>

#include <memory>

// The shared SQL lexer against the server itself: for every text of a corpus
// of tricky ones, the statements the lexer finds are the ones the server
// runs when it is sent the whole text, the comments the lexer finds are
// ignored by the server (the text without them gives the same results), and
// a literal the lexer finds holds what the server returns for it.
class TestPgSqlLex : public QObject
{
    Q_OBJECT

    QString m_db;

    using Conn = std::unique_ptr<qxtest::Peer>;

    Conn connect(bool standardConformingStrings)
    {
        Conn c = std::make_unique<qxtest::Peer>(m_db);
        if (!standardConformingStrings)
            c->exec(QStringLiteral("SET standard_conforming_strings = off; SET escape_string_warning = off"));
        return c;
    }

    // Every result of the text, one line per result: the rows' values.
    static QStringList results(PGconn *c, const QString &text)
    {
        QStringList out;
        if (!PQsendQuery(c, text.toUtf8().constData()))
            return {QStringLiteral("send failed")};
        while (PGresult *r = PQgetResult(c)) {
            QString line = QString::fromLatin1(PQresStatus(PQresultStatus(r))) + QLatin1Char(':');
            if (PQresultStatus(r) == PGRES_FATAL_ERROR)
                line += QString::fromUtf8(PQresultErrorMessage(r));
            for (int row = 0; row < PQntuples(r); ++row)
                for (int col = 0; col < PQnfields(r); ++col)
                    line += QLatin1Char('[') + QString::fromUtf8(PQgetvalue(r, row, col)) + QLatin1Char(']');
            out << line;
            PQclear(r);
        }
        return out;
    }

    // The value the server gives a literal as the lexer reads it, where the
    // lexer alone can tell it: standard and dollar-quoted literals, and
    // escape literals whose only escapes are \' and \\.
    static bool decode(const QString &text, const pg::SqlTok &t, QString *value)
    {
        const QString body = text.mid(t.bodyPos, t.bodyEnd() - t.bodyPos);
        if (t.kind == pg::SqlToken::DollarString) {
            *value = body;
            return true;
        }
        if (t.kind != pg::SqlToken::String || t.bodyPos - t.pos > 2
            || (t.bodyPos - t.pos == 2 && text.at(t.pos).toUpper() != QLatin1Char('E')
                && text.at(t.pos).toUpper() != QLatin1Char('N')))
            return false;
        QString v;
        for (int i = 0; i < body.size(); ++i) {
            const QChar ch = body.at(i);
            if (t.backslashes && ch == QLatin1Char('\\')) {
                if (i + 1 >= body.size() || (body.at(i + 1) != QLatin1Char('\'') && body.at(i + 1) != QLatin1Char('\\')))
                    return false;
                v += body.at(++i);
            } else if (ch == QLatin1Char('\'')) {
                v += ch;
                ++i;   // the doubled quote
            } else {
                v += ch;
            }
        }
        *value = v;
        return true;
    }

    // The last piece of the literal whose first piece is toks[i]: the
    // strings that continue it.
    static int lastPiece(const QVector<pg::SqlTok> &toks, int i)
    {
        int last = i;
        for (int k = i + 1; k < toks.size(); ++k) {
            const pg::SqlToken kind = toks.at(k).kind;
            if (kind == pg::SqlToken::String && toks.at(k).continues)
                last = k;
            else if (kind != pg::SqlToken::Space && kind != pg::SqlToken::LineComment)
                break;
        }
        return last;
    }

    // The value of the literal that begins at toks[i], its continuing
    // strings joined, where the lexer alone can tell it.
    static bool literalAt(const QString &text, const QVector<pg::SqlTok> &toks, int i, QString *value)
    {
        if (toks.at(i).kind != pg::SqlToken::String && toks.at(i).kind != pg::SqlToken::DollarString)
            return false;
        const int last = lastPiece(toks, i);
        QString v;
        for (int k = i; k <= last; ++k) {
            const pg::SqlTok &t = toks.at(k);
            if (t.kind == pg::SqlToken::Space || t.kind == pg::SqlToken::LineComment)
                continue;
            QString piece;
            if (!t.closed || !decode(text, t, &piece))
                return false;
            v += piece;
        }
        *value = v;
        return true;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        m_db = qxtest::createDatabase("sqllex");
    }

    void agreesWithServer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scs");   // standard_conforming_strings
        QTest::addColumn<int>("statements");
        auto row = [](const char *name, const QString &text, int statements, bool scs = true) {
            QTest::newRow(name) << text << scs << statements;
        };
        row("line comment ended by a lone CR", "SELECT 1 AS a -- note\rLIMIT 0;SELECT 2 AS b", 2);
        row("semicolon after a comment ended by CR", "SELECT 2 AS v --\r;SELECT 3", 2);
        row("operator running into a comment", "SELECT 1+-- c\r2 AS v;SELECT 1/*x*/+2", 2);
        row("semicolons in literals", "SELECT 'a;b' AS v; SELECT 'it''s;' AS v", 2);
        row("escape literal with an escaped quote", "SELECT E'a\\';b' AS v; SELECT e'\\\\' AS w; SELECT 2", 3);
        row("national literal", "SELECT N'n;x' AS v; SELECT 2", 2);
        row("quoted names", "SELECT 1 AS \"x\"\"; y\"; SELECT 2 AS \"--\"", 2);
        row("Unicode literal and name", "SELECT U&'d\\0061t;a' AS v; SELECT \"a;b\" FROM (SELECT 1 AS U&\"a;b\") s", 2);
        row("Unicode literal ends at its quote", "SELECT U&'\\005C' AS v; SELECT ';'", 2);
        row("dollar tag with a non-ASCII character",
            QString::fromUtf8("SELECT $\xC3\x97$x;y$\xC3\x97$ AS v; SELECT 3"), 2);
        row("dollar tag with a letter of another script",
            QString::fromUtf8("SELECT $\xE3\x81\x82$;'$\xE3\x81\x82$ AS v; SELECT 4"), 2);
        row("dollar tags inside a dollar body", "SELECT $a$ $b$ ; $$ $a$ AS v; SELECT $_1$;$_1$ AS w", 2);
        row("dollar body ends at the first copy of its tag", "SELECT $ab$x$ab$ AS v, $b$$ab$$b$ AS w", 1);
        row("$ in a name starts no quote", "SELECT a$b$ FROM (SELECT 1 AS a$b$) s; SELECT 2 AS c$", 2);
        row("nested block comments", "SELECT 1 /* a /* nested ; */ still ; */ AS v; SELECT 2", 2);
        row("comment marks inside literals", "SELECT '/*' AS v; SELECT '--' AS w; SELECT 3 /* ; */", 3);
        row("empty statements", "SELECT 1;;SELECT 2;", 2);
        row("form feed and tab are blanks", "SELECT\f1 AS v;\f\tSELECT 2", 2);
        row("literal continued on the next line", "SELECT 'a;'\n'b' AS v; SELECT 2", 2);
        row("literal continued across line comments", "SELECT 'a;' -- x\n-- y\n'b;' AS v; SELECT 2", 2);
        row("continued escape literal holds a semicolon", "SELECT E'a'\n'\\'; SELECT 1' AS v; SELECT 2", 2);
        row("continued escape literal after a comment", "SELECT E'a' -- x\n'\\';' AS v; SELECT 2", 2);
        row("DO block with semicolons",
            "DO $$BEGIN RAISE NOTICE ';'; PERFORM 1; END$$; DO $f$BEGIN PERFORM $$;$$; END$f$; SELECT 1", 3);
        row("function body of several statements",
            "CREATE OR REPLACE FUNCTION pg_temp.f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT 2; END;"
            "SELECT pg_temp.f() AS v", 2);
        row("CASE ... END inside a function body",
            "create function pg_temp.g(x int) returns int language sql\nbegin atomic\n"
            "  select case when x > 0 then 1 else 0 end;\n  select case x when 1 then 2 end;\nend;\n"
            "select pg_temp.g(1) as v; drop function pg_temp.g(int)", 3);
        row("procedure body, comment before ATOMIC",
            "CREATE PROCEDURE pg_temp.p() BEGIN /* ; */ ATOMIC SELECT 1; END; DROP PROCEDURE pg_temp.p()", 2);
        row("BEGIN ends no statement outside a routine", "BEGIN; SELECT 1 AS v; END", 3);
        row("rule with a list of actions",
            "CREATE TEMP TABLE IF NOT EXISTS ruled (i int); "
            "CREATE OR REPLACE RULE r AS ON INSERT TO ruled DO ALSO (NOTIFY ch_a; NOTIFY ch_b); "
            "SELECT 3 AS c", 3);
        row("plain literal without standard strings", "SELECT 'a\\';b' AS v; SELECT 2", 2, false);
        row("backslash before the end without standard strings", "SELECT 'a\\\\' AS v; SELECT ';'", 2, false);
        row("escape literal ends at a doubled backslash", "SELECT E'a\\\\';SELECT 2", 2);
    }
    void agreesWithServer()
    {
        QFETCH(QString, text);
        QFETCH(bool, scs);
        QFETCH(int, statements);
        if (text.contains(QLatin1String("atomic"), Qt::CaseInsensitive))
            QX_SKIP_BEFORE(140000, "a routine body written BEGIN ATOMIC");
        Conn c = connect(scs);

        const QVector<pg::SqlStatement> found = pg::splitSqlStatements(text, scs);
        QCOMPARE(found.size(), statements);

        // The whole text, as the server splits it.
        const QStringList whole = results(c->get(), text);
        for (const QString &r : whole)
            QVERIFY2(!r.startsWith(QLatin1String("PGRES_FATAL_ERROR")), qPrintable(r));

        // Each statement the lexer found, on its own.
        QStringList pieces;
        for (const pg::SqlStatement &s : found)
            pieces << results(c->get(), text.mid(s.pos, s.len));
        QCOMPARE(pieces, whole);

        // Without the comments the lexer found (each becomes a blank).
        QString bare;
        const QVector<pg::SqlTok> toks = pg::sqlTokens(text, scs);
        for (const pg::SqlTok &t : toks)
            bare += (t.kind == pg::SqlToken::LineComment || t.kind == pg::SqlToken::BlockComment)
                ? QStringLiteral(" ") : text.mid(t.pos, t.len);
        QCOMPARE(results(c->get(), bare), whole);

        // Every literal the lexer can decode is what the server returns for
        // it (a literal with the strings that continue it).
        for (int i = 0; i < toks.size(); ++i) {
            QString value;
            if (toks.at(i).continues || !literalAt(text, toks, i, &value))
                continue;
            const int last = lastPiece(toks, i);
            const QString alone = QStringLiteral("SELECT ") + text.mid(toks.at(i).pos, toks.at(last).end() - toks.at(i).pos);
            QCOMPARE(results(c->get(), alone), QStringList{QStringLiteral("PGRES_TUPLES_OK:[") + value + QLatin1Char(']')});
        }
    }

    // Two literals with only blanks and line comments between them, a line
    // end among them, are one to the server; the second is read the way the
    // first is (an escape literal's continuation takes backslash escapes).
    // The value of the first literal of `SELECT text`, as the lexer reads it,
    // is what the server returns.
    void continuedLiterals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");   // as the server returns it
        QTest::newRow("next line") << "'a'\n'b'" << "ab";
        QTest::newRow("line comment between, on a line of its own") << "'a'\n-- c\n'b'" << "ab";
        QTest::newRow("line comment on the first literal's line") << "'a' -- c\n'b'" << "ab";
        QTest::newRow("comment right behind the quote") << "'a'--c\n'b'" << "ab";
        QTest::newRow("several comments and blank lines") << "'a' -- c\n\n  -- d\n\t'b'\n-- e\r'c'" << "abc";
        QTest::newRow("comment ended by a lone CR") << "'a'\r-- c\r'b'" << "ab";
        QTest::newRow("same line: no continuation") << "'a' 'b'" << QString();
        QTest::newRow("block comment: no continuation") << "'a'\n/* c */\n'b'" << QString();
        QTest::newRow("block comment on the first line") << "'a' /* c */\n'b'" << QString();
        QTest::newRow("comment holding the second literal") << "'a'\n-- c 'b'" << "a";
        QTest::newRow("escape literal continued, the quote escaped")
            << "E'a'\n-- c\n'\\'; SELECT 1'" << "a'; SELECT 1";
        QTest::newRow("escape literal continued, a backslash") << "e'a\\\\'\n'\\\\'" << "a\\\\";
        QTest::newRow("national literal continued") << "N'a'\n-- c\n'b'" << "ab";
    }
    void continuedLiterals()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        Conn c = connect(true);
        const QString sql = QStringLiteral("SELECT ") + text;
        const QStringList server = results(c->get(), sql);
        QCOMPARE(server.size(), 1);
        if (value.isEmpty()) {
            // two constants in a row: the server refuses them
            QVERIFY2(server.first().startsWith(QLatin1String("PGRES_FATAL_ERROR")), qPrintable(server.first()));
        } else {
            QCOMPARE(server.first(), QStringLiteral("PGRES_TUPLES_OK:[") + value + QLatin1Char(']'));
        }
        const QVector<pg::SqlTok> toks = pg::sqlTokens(sql);
        int first = 0;
        while (first < toks.size() && toks.at(first).kind != pg::SqlToken::String)
            ++first;
        QVERIFY(first < toks.size());
        QString got;
        QVERIFY(literalAt(sql, toks, first, &got));
        const int last = lastPiece(toks, first);
        if (value.isEmpty()) {
            // the lexer keeps the next literal apart
            QCOMPARE(last, first);
            int next = first + 1;
            while (next < toks.size() && toks.at(next).kind != pg::SqlToken::String)
                ++next;
            QVERIFY(next < toks.size());
            QVERIFY(!toks.at(next).continues);
        } else {
            QCOMPARE(got, value);
            // nothing but blanks and comments after it
            for (int k = last + 1; k < toks.size(); ++k)
                QVERIFY2(toks.at(k).kind == pg::SqlToken::Space || toks.at(k).kind == pg::SqlToken::LineComment,
                         qPrintable(sql.mid(toks.at(k).pos, toks.at(k).len)));
        }
    }

    // Where the server refuses a text it names the token it stopped at:
    // the lexer reads the same token. A dollar quote begins right behind a
    // number or a parameter; a number or parameter with name characters
    // behind it is one token the server refuses ("trailing junk"), which the
    // lexer may read as a number and a name, but no "$" or letter in it
    // begins a quote or prefixes a literal.
    void tokenTheServerNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");
        QTest::newRow("dollar quote behind a number") << "SELECT 0$a$ X $a$" << "$a$ X $a$";
        QTest::newRow("dollar quote behind a decimal") << "SELECT 1.5$a$ X $a$" << "$a$ X $a$";
        QTest::newRow("dollar quote behind a signed exponent") << "SELECT 1e+5$a$ X $a$" << "$a$ X $a$";
        QTest::newRow("dollar quote behind a parameter") << "SELECT $1$a$ X $a$" << "$a$ X $a$";
        QTest::newRow("unsigned exponent and a $") << "SELECT 1e5$a$ X $a$" << "1e5$a$";
        QTest::newRow("decimal exponent and a $") << "SELECT 1.5e3$a$ X $a$" << "1.5e3$a$";
        QTest::newRow("hexadecimal-looking number") << "SELECT 0x1F$a$ X $a$" << "0x1F$a$";
        QTest::newRow("underscore in a number") << "SELECT 1_000$a$ X $a$" << "1_000$a$";
        QTest::newRow("letters behind a number") << "SELECT 0abc$a$ X $a$" << "0abc$a$";
        QTest::newRow("letters behind a parameter") << "SELECT $1a$b$ X $b$" << "$1a$b$";
        QTest::newRow("E behind a number") << "SELECT 1e'\\'; SELECT 2'" << "1e";
        QTest::newRow("E behind a parameter") << "SELECT $1e'\\'; SELECT 2'" << "$1e";
    }
    void tokenTheServerNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, token);
        // before 15 the server reads a number or parameter with name
        // characters behind it as two tokens and names the next one
        if (token != QLatin1String("$a$ X $a$"))
            QX_SKIP_BEFORE(150000, "the refusal of a number or parameter with trailing junk");
        Conn c = connect(true);
        const QStringList r = results(c->get(), text);
        QVERIFY(!r.isEmpty());
        QVERIFY2(r.first().startsWith(QLatin1String("PGRES_FATAL_ERROR"))
                     && r.first().contains(QStringLiteral("at or near \"") + token + QLatin1Char('"')),
                 qPrintable(r.first()));
        const int at = int(text.indexOf(token));
        const int end = at + int(token.size());
        QVector<pg::SqlTok> inside;
        bool endsThere = false;
        for (const pg::SqlTok &t : pg::sqlTokens(text)) {
            if (t.pos >= at && t.pos < end)
                inside << t;
            endsThere = endsThere || t.end() == end;
        }
        QVERIFY(!inside.isEmpty());
        QCOMPARE(inside.first().pos, at);
        QVERIFY(endsThere);
        if (inside.size() > 1)
            for (const pg::SqlTok &t : inside)
                QVERIFY2(t.kind == pg::SqlToken::Number || t.kind == pg::SqlToken::Param || t.kind == pg::SqlToken::Word,
                         qPrintable(text.mid(t.pos, t.len)));
    }

    // A bit string ends at its first quote, as the server reads it: a quote
    // right after it opens a literal of its own (B'01''10' is two literals,
    // which the server refuses as two constants in a row).
    void bitStringsEndAtTheirQuote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("strings");
        QTest::newRow("binary") << "B'01''10'" << QStringList{"B'01'", "'10'"};
        QTest::newRow("hex, lower case") << "x'1F''2e'" << QStringList{"x'1F'", "'2e'"};
        QTest::newRow("plain literal still doubles") << "'a''b'" << QStringList{"'a''b'"};
        QTest::newRow("Unicode literal still doubles") << "U&'a''b'" << QStringList{"U&'a''b'"};
    }
    void bitStringsEndAtTheirQuote()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, strings);
        QStringList found;
        for (const pg::SqlTok &t : pg::sqlTokens(text))
            if (t.kind == pg::SqlToken::String)
                found << text.mid(t.pos, t.len);
        QCOMPARE(found, strings);
        // the server sees the same split: two constants in a row are refused,
        // one literal is taken
        Conn c = connect(true);
        const QStringList r = results(c->get(), QStringLiteral("SELECT ") + text);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().startsWith(QLatin1String("PGRES_FATAL_ERROR")), strings.size() > 1);
    }

    // Texts that end inside something report it, so a script is not cut
    // in the middle of a body.
    void unclosed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("literal") << "SELECT 'abc" << int(pg::SqlToken::String);
        QTest::newRow("escape literal") << "SELECT E'abc\\'" << int(pg::SqlToken::String);
        QTest::newRow("quoted name") << "SELECT \"abc" << int(pg::SqlToken::QuotedName);
        QTest::newRow("nested comment") << "SELECT /* /* */" << int(pg::SqlToken::BlockComment);
        QTest::newRow("dollar body") << "SELECT $x$ $X$" << int(pg::SqlToken::DollarString);
    }
    void unclosed()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        const QVector<pg::SqlTok> toks = pg::sqlTokens(text);
        QVERIFY(!toks.isEmpty());
        QCOMPARE(int(toks.last().kind), kind);
        QVERIFY(!toks.last().closed);
        QCOMPARE(toks.last().end(), int(text.size()));
    }
};

QX_TEST_MAIN(TestPgSqlLex)
#include "tst_pgsqllex.moc"
