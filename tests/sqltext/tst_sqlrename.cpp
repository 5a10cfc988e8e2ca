// Renames in SQL text: a name follows its object where it is code and
// nowhere else (every quoting form of the server, comments that nest, line
// breaks inside literals), and the header of a CREATE statement follows a
// window's name boxes.

#include "sqltext/sqlrename.h"

#include <QtTest>

class TestSqlRename : public QObject
{
    Q_OBJECT
private slots:
    // The table's old name (or a routine's old schema) is renamed in code;
    // the same letters in a literal of any form, in a comment, or in a
    // string inside a routine's body stay, byte for byte.
    void renamesCodeOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("bodies");   // routine bodies read as code
        QTest::addColumn<QString>("want");
        const QString t = QStringLiteral("\"s8\".\"t8\"");
        const QString c = QStringLiteral("\"s8\".\"t8c\"");
        const auto row = [&](const char *name, const QString &text, const QString &want) {
            QTest::newRow(name) << text << t << c << false << want;
        };
        row("plain literal", "COMMENT ON TABLE " + t + " IS 'from " + t + " and s8.t8'",
            "COMMENT ON TABLE " + c + " IS 'from " + t + " and s8.t8'");
        row("quote doubled in a literal", "SELECT 'it''s " + t + "' FROM " + t,
            "SELECT 'it''s " + t + "' FROM " + c);
        row("E literal with a backslash quote", "COMMENT ON TABLE " + t + " IS E'it\\'s " + t + "'",
            "COMMENT ON TABLE " + c + " IS E'it\\'s " + t + "'");
        row("E literal ending in a backslash", "SELECT E'\\\\', " + t + ", E'\\\\' || '" + t + "'",
            "SELECT E'\\\\', " + c + ", E'\\\\' || '" + t + "'");
        row("Unicode literal", "SELECT U&'\\0073 " + t + "' FROM " + t, "SELECT U&'\\0073 " + t + "' FROM " + c);
        row("dollar literal", "COMMENT ON TABLE " + t + " IS $$" + t + "$$", "COMMENT ON TABLE " + c + " IS $$" + t + "$$");
        row("tagged dollar literal holding $$", "SELECT $a$ $$ " + t + " $$ $a$, " + t,
            "SELECT $a$ $$ " + t + " $$ $a$, " + c);
        row("quoted name holding a quote and an apostrophe", "SELECT \"a'b\"\"c\", " + t + ", 'x'",
            "SELECT \"a'b\"\"c\", " + c + ", 'x'");
        row("line comment", "SELECT 1 -- " + t + "\nFROM " + t, "SELECT 1 -- " + t + "\nFROM " + c);
        row("nested block comments", "/* a /* " + t + " */ " + t + " */ SELECT " + t,
            "/* a /* " + t + " */ " + t + " */ SELECT " + c);
        row("CR LF inside a literal", "COMMENT ON TABLE " + t + " IS 'x " + t + "\r\nz'\r\n;",
            "COMMENT ON TABLE " + c + " IS 'x " + t + "\r\nz'\r\n;");
        row("literal over lines", "COMMENT ON TABLE " + t + " IS 'a\n" + t + "\n'\n;\nGRANT SELECT ON " + t + " TO r",
            "COMMENT ON TABLE " + c + " IS 'a\n" + t + "\n'\n;\nGRANT SELECT ON " + c + " TO r");
        row("column of the table", "COMMENT ON COLUMN " + t + ".\"a\" IS ''", "COMMENT ON COLUMN " + c + ".\"a\" IS ''");
        QTest::newRow("bare name whole only")
            << "SELECT s8.t8, s8.t8x, xs8.t8, a.s8.t8, 's8.t8'" << "s8.t8" << "s8.t8c" << false
            << "SELECT s8.t8c, s8.t8x, xs8.t8, a.s8.t8, 's8.t8'";
        QTest::newRow("quoted name with a quote inside")
            << "SELECT * FROM \"s\"\"8\".\"t8\" WHERE a = '\"s\"\"8\".\"t8\"'" << "\"s\"\"8\".\"t8\"" << "\"s\"\"8\".\"t9\""
            << false << "SELECT * FROM \"s\"\"8\".\"t9\" WHERE a = '\"s\"\"8\".\"t8\"'";
        // a routine's body is its code: the names there follow, its own
        // literals and comments stay
        const QString function = QStringLiteral(
            "CREATE OR REPLACE FUNCTION \"s8\".f()\n RETURNS text\n LANGUAGE sql\nAS $function$SELECT 'in \"s8\".x' || \"s8\".g()"
            " -- \"s8\".y\n/* \"s8\".z */$function$\n;\nCOMMENT ON FUNCTION \"s8\".f() IS '\"s8\".'");
        QTest::newRow("routine body") << function << "\"s8\"." << "\"s9\"." << true
                                      << QStringLiteral(
                                             "CREATE OR REPLACE FUNCTION \"s9\".f()\n RETURNS text\n LANGUAGE sql\nAS "
                                             "$function$SELECT 'in \"s8\".x' || \"s9\".g() -- \"s8\".y\n/* \"s8\".z */"
                                             "$function$\n;\nCOMMENT ON FUNCTION \"s9\".f() IS '\"s8\".'");
        QTest::newRow("routine body not asked for")
            << function << "\"s8\"." << "\"s9\"." << false
            << QStringLiteral("CREATE OR REPLACE FUNCTION \"s9\".f()\n RETURNS text\n LANGUAGE sql\nAS $function$SELECT "
                              "'in \"s8\".x' || \"s8\".g() -- \"s8\".y\n/* \"s8\".z */$function$\n;\n"
                              "COMMENT ON FUNCTION \"s9\".f() IS '\"s8\".'");
        QTest::newRow("a procedure's tagged body")
            << "CREATE PROCEDURE s8.p() LANGUAGE plpgsql AS $b$BEGIN PERFORM s8.g($$s8.$$); END$b$" << "s8." << "s9."
            << true << "CREATE PROCEDURE s9.p() LANGUAGE plpgsql AS $b$BEGIN PERFORM s9.g($$s8.$$); END$b$";
        // a dollar string that is no body: the link symbol of a C function,
        // a literal of a view
        QTest::newRow("link symbol")
            << "CREATE FUNCTION s8.f() RETURNS int LANGUAGE c AS 'lib', $$s8.sym$$" << "s8." << "s9." << true
            << "CREATE FUNCTION s9.f() RETURNS int LANGUAGE c AS 'lib', $$s8.sym$$";
        QTest::newRow("view's dollar literal") << "CREATE VIEW s8.v AS SELECT $$s8.x$$ AS a" << "s8." << "s9." << true
                                               << "CREATE VIEW s9.v AS SELECT $$s8.x$$ AS a";
        QTest::newRow("literal left open") << "SELECT s8.a, 's8.b" << "s8." << "s9." << true << "SELECT s9.a, 's8.b";
    }
    void renamesCodeOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, bodies);
        QFETCH(QString, want);
        QString mask = sqltext::renameMask(text, bodies);
        // the mask reads as the text, line for line
        QCOMPARE(mask.size(), text.size());
        QCOMPARE(mask.split(QLatin1Char('\n')).size(), text.split(QLatin1Char('\n')).size());
        QString renamed = text;
        sqltext::replaceInCode(renamed, mask, from, to);
        QCOMPARE(renamed, want);
        QCOMPARE(mask.size(), renamed.size());
    }

    // The same, line by line from a line on, as a script of lines is
    // renamed: a line inside a literal that began on an earlier line is no
    // code, and the first line is left alone.
    void renamesLinesAfterTheFirst()
    {
        QStringList lines{"CREATE VIEW \"s8\".\"v\" AS SELECT 'a", "\"s8\".\"v\"'", ";",
                          "COMMENT ON VIEW \"s8\".\"v\" IS '\"s8\".\"v\"'", ";"};
        QStringList code = sqltext::renameMask(lines.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
        for (int i = 1; i < lines.size(); ++i)
            sqltext::replaceInCode(lines[i], code[i], "\"s8\".\"v\"", "\"s8\".\"w\"");
        QCOMPARE(lines, (QStringList{"CREATE VIEW \"s8\".\"v\" AS SELECT 'a", "\"s8\".\"v\"'", ";",
                                     "COMMENT ON VIEW \"s8\".\"w\" IS '\"s8\".\"v\"'", ";"}));
    }

    // The objects a text's CREATE OR REPLACE statements of the kinds asked
    // for name, as the server reads the names; a temporary one, another
    // kind, a plain CREATE and one in a comment or literal are not named.
    void namedForReplace()
    {
        const QString text = QStringLiteral(
            "CREATE OR REPLACE VIEW v1 AS SELECT 'CREATE OR REPLACE VIEW x AS SELECT 1';\n"
            "/* CREATE OR REPLACE VIEW y AS SELECT 1; */ CREATE OR REPLACE TEMP VIEW t AS SELECT 1;\n"
            "CREATE VIEW plain AS SELECT 1; CREATE OR REPLACE FUNCTION s.f() RETURNS int LANGUAGE sql AS 'SELECT 1';\n"
            "create or replace view \"S\" . V2 as select 1");
        QStringList got;
        for (const sqltext::QualifiedName &n : sqltext::namedForReplace(text, {QStringLiteral("VIEW")}))
            got << n.schema + QLatin1Char('|') + n.name;
        QCOMPARE(got, (QStringList{"|v1", "S|v2"}));
    }

    // Renaming inside the text of a new object (a function, a type, a view:
    // one rule for every window): only the header of the first statement
    // changes, where it names the old schema or name whole as the server
    // reads it; a body, a comment or a literal that names it stays.
    void renameInText_data()
    {
        QTest::addColumn<bool>("schema");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("want");
        QTest::newRow("schema") << true << "CREATE TYPE \"public\".\"t\"" << "public" << "App" << "CREATE TYPE \"App\".\"t\"";
        QTest::newRow("schema in comment first") << true << "-- public.t\nCREATE TYPE public.t" << "public" << "s2"
                                                 << "-- public.t\nCREATE TYPE \"s2\".t";
        QTest::newRow("schema in literal only") << true << "SELECT 'public.t'" << "public" << "s2" << "SELECT 'public.t'";
        QTest::newRow("name") << false << "CREATE FUNCTION \"public\".\"f\"()" << "f" << "g"
                              << "CREATE FUNCTION \"public\".\"g\"()";
        QTest::newRow("name in dollar body first") << false << "CREATE FUNCTION s.\"F\"() AS $$ s.\"F\" $$"
                                                   << "F" << "G" << "CREATE FUNCTION s.\"G\"() AS $$ s.\"F\" $$";
        QTest::newRow("name not there") << false << "CREATE FUNCTION s.f()" << "x" << "y" << "CREATE FUNCTION s.f()";
        // a name in Unicode escapes is the name the server reads for it
        QTest::newRow("schema in Unicode escapes") << true << "CREATE TYPE U&\"\\0070ublic\".t" << "public" << "s2"
                                                   << "CREATE TYPE \"s2\".t";
        QTest::newRow("escapes are not the name") << false << "CREATE FUNCTION s.U&\"\\0066\"()" << "\\0066" << "g"
                                                  << "CREATE FUNCTION s.U&\"\\0066\"()";
        // a header that names another object: its body is not the header
        QTest::newRow("view body names the old name") << false << "CREATE VIEW s8.v8_all AS SELECT * FROM s8.v8;"
                                                      << "v8" << "v9" << "CREATE VIEW s8.v8_all AS SELECT * FROM s8.v8;";
        QTest::newRow("function body names the old schema")
            << true << "CREATE FUNCTION f() RETURNS s8.t LANGUAGE sql AS 'SELECT NULL'" << "s8" << "s9"
            << "CREATE FUNCTION f() RETURNS s8.t LANGUAGE sql AS 'SELECT NULL'";
        // the old name in a comment, a literal and the body after the header
        QTest::newRow("view with its name in a literal and a comment")
            << false << "/* s8.v8 */ CREATE OR REPLACE VIEW s8 . v8 AS SELECT 's8.v8' AS a -- s8.v8\nFROM s8.v8 x"
            << "v8" << "v9"
            << "/* s8.v8 */ CREATE OR REPLACE VIEW s8 . \"v9\" AS SELECT 's8.v8' AS a -- s8.v8\nFROM s8.v8 x";
        QTest::newRow("function with its schema in a literal and a comment")
            << true << "-- s8.f\nCREATE OR REPLACE FUNCTION s8.f() RETURNS text LANGUAGE sql AS $b$ SELECT 's8.f' $b$; "
                       "COMMENT ON FUNCTION s8.f() IS 's8.f'"
            << "s8" << "s9"
            << "-- s8.f\nCREATE OR REPLACE FUNCTION \"s9\".f() RETURNS text LANGUAGE sql AS $b$ SELECT 's8.f' $b$; "
               "COMMENT ON FUNCTION s8.f() IS 's8.f'";
    }
    void renameInText()
    {
        QFETCH(bool, schema);
        QFETCH(QString, text);
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QString, want);
        using Name = sqltext::QualifiedName;
        const Name before = schema ? Name{oldName, QStringLiteral("n")} : Name{QStringLiteral("s"), oldName};
        const Name after = schema ? Name{newName, QStringLiteral("n")} : Name{QStringLiteral("s"), newName};
        QCOMPARE(sqltext::renameInCreateText(text, before, after, sqltext::NameCase::Quoted), want);
    }
};

QTEST_GUILESS_MAIN(TestSqlRename)
#include "tst_sqlrename.moc"
