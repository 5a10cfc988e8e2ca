/*
 * Fills FunctionDef and TypeDef structures by hand, passes them to the ddl writers and compares
 * the returned lines with literal ones; no connection is involved. The script writers return a
 * flat list in which the closing ";" of a statement is an entry of its own, while the create-lines
 * writers return the CREATE alone, without it. Positions and sizes checked below count on that
 * split. The name options are set once, before the first test, and stay in force for the rest.
 */
#include "qxtest.h"

#include "ddl/function.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "ddl/type.h"

// Pure writers of routines and types: golden texts.
class TestRoutineDdl : public QObject
{
    Q_OBJECT

    static ddl::FunctionDef function()
    {
        // The kind is left unset here; functionScript() fills it for each row. headName has the
        // same spelling as the header inside definition, and that is the part that turns into the
        // script's prefix and name.
        ddl::FunctionDef d;
        d.found = true;
        d.schema = QStringLiteral("My Schema");
        d.name = QStringLiteral("f");
        d.headName = QStringLiteral("\"My Schema\".f");
        // The body calls the function by exactly the text that stands in the header, so replacing
        // every occurrence instead of the first would fail each row. The final newline must not
        // give an empty line before the ";".
        d.definition = QStringLiteral("CREATE OR REPLACE FUNCTION \"My Schema\".f(a integer)\n RETURNS integer\n"
                                      " LANGUAGE sql\nAS $function$SELECT \"My Schema\".f(a - 1)$function$\n");
        d.identityArguments = QStringLiteral("a integer");
        return d;
    }

private slots:
    // Qt Test runs this once before the first test function.
    void initTestCase()
    {
        qxsubInitialize();
        qxOption.UseLowerName = true;   // every name in double quotes
    }

    // The header names the routine with the script's prefix; the body is
    // left as the server keeps it, even where it names the routine.
    void functionScript_data()
    {
        // kind and comment go into the definition, privileges into the script options.
        // publicExecute says whether PUBLIC still has its right to run the routine.
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("privileges");
        QTest::addColumn<bool>("publicExecute");
        QTest::addColumn<QStringList>("want");
        // The four lines of the definition, split at its newlines, then the terminator. Each row
        // starts with these five entries and differs only in what follows them.
        const QStringList create{"CREATE OR REPLACE FUNCTION \"f\"(a integer)", " RETURNS integer", " LANGUAGE sql",
                                 "AS $function$SELECT \"My Schema\".f(a - 1)$function$", ";"};
        // Privileges are asked for, but PUBLIC still has EXECUTE, so there is nothing to revoke.
        QTest::newRow("bare") << QChar('f') << QString() << true << true << create;
        // PUBLIC has lost EXECUTE here, yet no REVOKE is expected because privileges are off. The
        // apostrophe is doubled inside the SQL literal.
        QTest::newRow("comment") << QChar('f') << "it's" << false << false
                                 << create + QStringList{"COMMENT ON FUNCTION \"f\"(a integer) IS 'it''s'", ";"};
        QTest::newRow("public revoked") << QChar('f') << QString() << true << false
                                        << create + QStringList{"REVOKE ALL ON FUNCTION \"f\"(a integer) FROM PUBLIC", ";"};
        // The kind decides only the word in COMMENT ON. The CREATE line still says FUNCTION, since
        // it is taken from the definition text and not built from the kind.
        QTest::newRow("procedure comment") << QChar('p') << "c" << false << true
                                           << create + QStringList{"COMMENT ON PROCEDURE \"f\"(a integer) IS 'c'", ";"};
    }
    void functionScript()
    {
        QFETCH(QChar, kind);
        QFETCH(QString, comment);
        QFETCH(bool, privileges);
        QFETCH(bool, publicExecute);
        QFETCH(QStringList, want);
        ddl::FunctionDef d = function();
        d.kind = kind;
        d.comment = comment;
        // The two move together: in PostgreSQL a routine with the default privileges can be
        // executed by PUBLIC.
        d.aclDefault = publicExecute;
        d.publicExecute = publicExecute;
        QCOMPARE(ddl::functionCreateSQL(d, {QString(), privileges}, sqltext::NameCase::Quoted), want);
    }

    // An aggregate is built from its catalog parts: defaults left out, a
    // no-argument aggregate as (*), its comment and DROP by its signature.
    void aggregate()
    {
        // No definition text is set: the statement is put together from the aggregate's fields
        // alone. The empty arguments give the (*).
        ddl::FunctionDef d;
        d.kind = QLatin1Char('a');
        d.schema = QStringLiteral("s");
        d.name = QStringLiteral("agg");
        d.parallel = QStringLiteral("s");
        d.comment = QStringLiteral("sum");
        d.aggregate.transFn = QStringLiteral("int4pl");
        d.aggregate.transType = QStringLiteral("integer");
        // A flag beside the text can tell an aggregate without an initial value from one whose
        // initial value is an empty string.
        d.aggregate.hasInitVal = true;
        d.aggregate.initVal = QStringLiteral("0");
        d.aggregate.finalFn = QStringLiteral("s.fin");
        // READ_WRITE is not the default of an ordinary aggregate, so the clause has to be written.
        d.aggregate.finalModify = QLatin1Char('w');
        d.aggregate.sortOp = QStringLiteral("OPERATOR(pg_catalog.>)");
        QCOMPARE(ddl::functionCreateSQL(d, {QStringLiteral("\"s\"."), false}, sqltext::NameCase::Quoted),
            (QStringList{"CREATE AGGREGATE \"s\".\"agg\"(*) (", "    SFUNC = int4pl", "  , STYPE = integer",
                "  , FINALFUNC = s.fin", "  , FINALFUNC_MODIFY = READ_WRITE", "  , INITCOND = '0'",
                "  , SORTOP = OPERATOR(pg_catalog.>)", "  , PARALLEL = SAFE", ")", ";",
                "COMMENT ON AGGREGATE \"s\".\"agg\"(*) IS 'sum'", ";"}));
        // An empty prefix drops the schema, and the last argument adds OR REPLACE.
        QCOMPARE(ddl::functionCreateLines(d, QString(), sqltext::NameCase::Quoted, true).first(),
            QStringLiteral("CREATE OR REPLACE AGGREGATE \"agg\"(*) ("));
        // DROP takes no prefix; it qualifies the name with the definition's own schema. The flag
        // adds CASCADE.
        QCOMPARE(ddl::functionDropSQL(d, true, sqltext::NameCase::Quoted),
            QStringLiteral("DROP AGGREGATE \"s\".\"agg\"(*) CASCADE"));
        // The same definition goes on as a hypothetical-set aggregate. Its final function stays
        // set, so a missing FINALFUNC_MODIFY can come only from the changed default.
        d.aggregate.kind = QLatin1Char('h');
        d.aggregate.finalModify = QLatin1Char('w');   // the default of a hypothetical-set aggregate
        d.arguments = QStringLiteral("VARIADIC \"any\" ORDER BY VARIADIC \"any\"");
        const QStringList h = ddl::functionCreateLines(d, QString(), sqltext::NameCase::Quoted);
        QCOMPARE(h.first(), QStringLiteral("CREATE AGGREGATE \"agg\"(VARIADIC \"any\" ORDER BY VARIADIC \"any\") ("));
        QVERIFY(!h.join(QLatin1Char('\n')).contains(QLatin1String("FINALFUNC_MODIFY")));
        // The last entry is the closing parenthesis, with no ";" after it, so the last clause is
        // the second from the end.
        QCOMPARE(h.at(h.size() - 2), QStringLiteral("  , HYPOTHETICAL"));
    }

    // CREATE TYPE of each kind.
    void types_data()
    {
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QStringList>("want");
        // A short attribute name is padded with blanks before its type; one of 28 characters, 30
        // with its quotes, still gets one blank. The collation is written as given, already
        // quoted.
        QTest::newRow("composite") << QChar('c')
                                   << QStringList{"CREATE TYPE \"s\".\"t\" AS (",
                                                  "    \"a\"                           integer,",
                                                  "    \"a_name_of_twenty_eight_chars\" text COLLATE pg_catalog.\"C\"",
                                                  ")"};
        QTest::newRow("enum") << QChar('e') << QStringList{"CREATE TYPE \"s\".\"t\" AS ENUM (", "    'it''s',", "    '嬉しい'", ")"};
        QTest::newRow("range") << QChar('r')
                               << QStringList{"CREATE TYPE \"s\".\"t\" AS RANGE (", "    SUBTYPE = double precision",
                                              "  , SUBTYPE_DIFF = float8mi", "  , MULTIRANGE_TYPE_NAME = s.tm", ")"};
        // Unlike an aggregate, a base type spells out settings such as PREFERRED = false.
        // Alignment, storage and delimiter are not set in types(), so these values come from a
        // fresh TypeDef.
        QTest::newRow("base") << QChar('b')
                              << QStringList{"CREATE TYPE \"s\".\"t\" (", "    INPUT = s.t_in", "  , OUTPUT = s.t_out",
                                             "  , INTERNALLENGTH = 4", "  , PASSEDBYVALUE", "  , ALIGNMENT = int4",
                                             "  , STORAGE = plain", "  , CATEGORY = 'U'", "  , PREFERRED = false",
                                             "  , DEFAULT = '0'", "  , DELIMITER = ','", "  , COLLATABLE = false", ")"};
        // A shell type is the bare statement, with no parentheses.
        QTest::newRow("shell") << QChar('p') << QStringList{"CREATE TYPE \"s\".\"t\""};
    }
    void types()
    {
        QFETCH(QChar, kind);
        QFETCH(QStringList, want);
        // One definition carries the parts of several kinds at once, so each row also shows that
        // the writer uses only those of its own kind.
        ddl::TypeDef d;
        d.kind = kind;
        d.schema = QStringLiteral("s");
        d.name = QStringLiteral("t");
        d.attributes = {{QStringLiteral("a"), QStringLiteral("integer"), QString(), QString()},
                        {QStringLiteral("a_name_of_twenty_eight_chars"), QStringLiteral("text"), QStringLiteral("pg_catalog.\"C\""),
                         QString()}};
        d.labels = QStringList{QStringLiteral("it's"), QStringLiteral("嬉しい")};
        d.range.subtype = QStringLiteral("double precision");
        d.range.subtypeDiff = QStringLiteral("float8mi");
        d.range.multirange = QStringLiteral("s.tm");
        d.base.input = QStringLiteral("s.t_in");
        d.base.output = QStringLiteral("s.t_out");
        d.base.length = 4;
        d.base.byValue = true;
        d.base.category = QStringLiteral("U");
        d.base.hasDefault = true;
        d.base.defaultValue = QStringLiteral("0");
        QCOMPARE(ddl::typeCreateLines(d, QStringLiteral("\"s\"."), sqltext::NameCase::Quoted), want);
    }

    // What a script adds to the CREATE: comments, and with privileges the
    // owner and PUBLIC's USAGE taken away; a multirange is made by its range.
    void typeScript()
    {
        ddl::TypeDef d;
        d.kind = QLatin1Char('c');
        d.schema = QStringLiteral("s");
        d.name = QStringLiteral("t");
        d.attributes = {{QStringLiteral("a"), QStringLiteral("integer"), QString(), QStringLiteral("first")}};
        d.comment = QStringLiteral("type");
        d.owner = QStringLiteral("o");
        d.currentUser = QStringLiteral("me");
        d.aclDefault = false;
        d.publicUsage = false;
        const QStringList s = ddl::typeCreateSQL(d, {QStringLiteral("\"s\"."), true}, sqltext::NameCase::Quoted);
        // The first four entries are the CREATE: its opening line, the single attribute, the
        // closing parenthesis and the ";".
        QCOMPARE(s.mid(4), (QStringList{"COMMENT ON TYPE \"s\".\"t\" IS 'type'", ";",
                                        "COMMENT ON COLUMN \"s\".\"t\".\"a\" IS 'first'", ";",
                                        "ALTER TYPE \"s\".\"t\" OWNER TO \"o\"", ";",
                                        "REVOKE ALL ON TYPE \"s\".\"t\" FROM PUBLIC", ";"}));
        // Without privileges the four entries for owner and REVOKE go, leaving four for the CREATE
        // and four for the two comments.
        QCOMPARE(ddl::typeCreateSQL(d, {QStringLiteral("\"s\"."), false}, sqltext::NameCase::Quoted).size(), 8);
        // The comment and owner are still set and privileges are on, yet a multirange gives a
        // single SQL comment line and no statement.
        d.kind = QLatin1Char('m');
        d.rangeOfMultirange = QStringLiteral("s.r");
        const QStringList m = ddl::typeCreateSQL(d, {QStringLiteral("\"s\"."), true}, sqltext::NameCase::Quoted);
        QCOMPARE(m.size(), 1);
        QVERIFY(m.first().startsWith(QLatin1String("-- ")));
    }

    // A type made again from a text keeps what the type it replaced had and
    // the text did not say: the comments of the type and of the attributes
    // still there by name (never over the text's own), then the owner
    // (another role than the one that ran the text) and PUBLIC's usage
    // taken away. An attribute the text dropped or renamed has nothing to
    // keep.
    void typeKeptOverAText()
    {
        ddl::TypeDef before;
        before.kind = QLatin1Char('c');
        before.schema = QStringLiteral("s");
        before.name = QStringLiteral("t");
        before.attributes = {{QStringLiteral("a"), QStringLiteral("integer"), QString(), QStringLiteral("was a")},
                             {QStringLiteral("b"), QStringLiteral("text"), QString(), QStringLiteral("was b")},
                             {QStringLiteral("gone"), QStringLiteral("text"), QString(), QStringLiteral("was gone")}};
        before.comment = QStringLiteral("it's the type");
        before.owner = QStringLiteral("o");
        before.aclDefault = false;
        before.publicUsage = false;
        // Starting from a copy keeps kind, schema and name equal; only what the text changed is
        // set below.
        ddl::TypeDef after = before;
        // The three cases by name: "a" has lost its comment and gets it back, "b" has its own and
        // keeps it, "new" has no counterpart before.
        after.attributes = {{QStringLiteral("a"), QStringLiteral("integer"), QString(), QString()},
                            {QStringLiteral("b"), QStringLiteral("text"), QString(), QStringLiteral("typed b")},
                            {QStringLiteral("new"), QStringLiteral("text"), QString(), QString()}};
        after.comment.clear();
        after.owner = QStringLiteral("me");
        after.aclDefault = true;
        after.publicUsage = true;
        QCOMPARE(ddl::typeKeepSQL(before, after, QStringLiteral("\"s\"."), sqltext::NameCase::Quoted),
                 (QStringList{"COMMENT ON TYPE \"s\".\"t\" IS 'it''s the type'", ";",
                              "COMMENT ON COLUMN \"s\".\"t\".\"a\" IS 'was a'", ";",
                              "ALTER TYPE \"s\".\"t\" OWNER TO \"o\"", ";",
                              "REVOKE ALL ON TYPE \"s\".\"t\" FROM PUBLIC", ";"}));
        // the text's own comment stands; the role that ran it owns it already
        after.comment = QStringLiteral("typed");
        // With the owner equal and PUBLIC's usage at its default before, neither ALTER nor REVOKE
        // is due. The attributes are unchanged from the first call, so only the comment of "a" is
        // left to restore.
        after.owner = QStringLiteral("o");
        before.aclDefault = true;
        before.publicUsage = true;
        QCOMPARE(ddl::typeKeepSQL(before, after, QStringLiteral("\"s\"."), sqltext::NameCase::Quoted),
                 (QStringList{"COMMENT ON COLUMN \"s\".\"t\".\"a\" IS 'was a'", ";"}));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its moc output is included below, after
// the class it refers to.
QX_TEST_MAIN(TestRoutineDdl)
#include "tst_routineddl.moc"
