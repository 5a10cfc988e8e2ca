/*
 * Checks the SQL text that the ddl functions build for views, sequences and schemas, and the test
 * that tells the server's own schemas from the user's. Everything runs on definitions filled in by
 * hand, and each result is compared with a literal list of lines in which the closing semicolon is
 * an entry of its own. Qt Test runs initTestCase first, which sets the shared naming option, and
 * then the other slots. A slot with a partner ending in _data runs once per row of that partner
 * and fetches its columns by name, so column names and types must agree on both sides. The
 * expected texts are exact: a changed blank or line break in a writer fails here.
 */
#include "qxtest.h"

#include "ddl/objectref.h"
#include "ddl/schema.h"
#include "ddl/sequence.h"
#include "ddl/view.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"

// Pure writers of views, sequences and schemas: golden texts. And which
// schemas are the server's own, whose objects no window changes.
class TestDdlObjects : public QObject
{
    Q_OBJECT

    static constexpr sqltext::NameCase Quoted = sqltext::NameCase::Quoted;

    // The numbers are padded to two digits, so up to col_99 every name has six characters. The
    // wrap rows count on that: a quoted name with its comma is always 9 characters wide.
    static QStringList cols(int n)
    {
        QStringList c;
        for (int i = 1; i <= n; ++i)
            c << QStringLiteral("col_%1").arg(i, 2, 10, QLatin1Char('0'));
        return c;
    }
    // The common starting point of the sequence tests. Fields not set here keep the defaults of
    // SequenceDef, and the expected texts rest on those: increment 1, start 1, cache 1, no
    // explicit limits, no cycle and no owning column. Changing a default there changes the results
    // here.
    static ddl::SequenceDef loaded()
    {
        ddl::SequenceDef d;
        d.found = true;
        d.schema = QStringLiteral("s");
        d.name = QStringLiteral("seq");
        return d;
    }

private slots:
    // Qt Test calls this slot once, before the first test. The option is global and no test sets
    // it back, so it holds for the whole run.
    void initTestCase()
    {
        qxsubInitialize();
        qxOption.UseLowerName = true;   // every name in double quotes
    }

    // Each name with its comma is appended; a line that passes 70
    // characters ends there unless the name was the last.
    void viewColumnList_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one column") << QStringList{"a"} << QStringList{"    (\"a\")"};
        // Four blanks and the bracket make 5 characters. Seven names bring the line to 5 + 7 * 9 =
        // 68, which is not past 70, so the eighth is still added and the line ends at 77.
        QTest::newRow("wraps after the 8th name (77 characters)")
            << cols(10)
            << QStringList{
                   "    (\"col_01\",\"col_02\",\"col_03\",\"col_04\",\"col_05\",\"col_06\",\"col_07\",\"col_08\",",
                   "    \"col_09\",\"col_10\")"};
        // The same eight names, but the closing bracket takes the place of the last comma. No
        // empty continuation line may follow.
        QTest::newRow("the name past 70 is the last: no wrap")
            << cols(8)
            << QStringList{"    (\"col_01\",\"col_02\",\"col_03\",\"col_04\",\"col_05\",\"col_06\",\"col_07\",\"col_08\")"};
        // A double quote inside a name is doubled, as SQL asks for quoted identifiers.
        QTest::newRow("quotes and Japanese")
            << QStringList{"a\"b", "名前"} << QStringList{"    (\"a\"\"b\",\"名前\")"};
    }
    void viewColumnList()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, lines);
        QCOMPARE(ddl::viewColumnListLines(columns, sqltext::NameCase::Quoted), lines);
    }

    void viewScript()
    {
        ddl::ViewDef v;
        v.schema = QStringLiteral("s");
        v.name = QStringLiteral("v");
        // The definition is given with its own line breaks, indentation and closing semicolon. The
        // writer splits it at the breaks, keeps the indentation and moves the semicolon to a
        // separate entry.
        v.definition = QStringLiteral(" SELECT t.a,\n    t.b\n   FROM t;");
        v.comment = QStringLiteral("it's");
        v.columns.resize(2);
        v.columns[0].name = QStringLiteral("a");
        v.columns[0].comment = QStringLiteral("first");
        // Column b gets no comment, so the script must hold a COMMENT ON COLUMN for a alone.
        v.columns[1].name = QStringLiteral("b");
        // With the flag true the column list is written and AS stands on its own line after it.
        // The apostrophe in the comment is doubled inside the SQL literal.
        QCOMPARE(ddl::viewCreateSQL(v, {QStringLiteral("\"s\"."), true}, sqltext::NameCase::Quoted),
            (QStringList{"CREATE OR REPLACE VIEW \"s\".\"v\"", "    (\"a\",\"b\")", "AS", " SELECT t.a,", "    t.b",
                "   FROM t", ";", "COMMENT ON VIEW \"s\".\"v\" IS 'it''s'", ";",
                "COMMENT ON COLUMN \"s\".\"v\".\"a\" IS 'first'", ";"}));
        // With the flag false there is no column list and AS joins the first line. The empty
        // prefix leaves the name unqualified although v.schema is set: the qualifier comes from
        // the argument.
        QCOMPARE(ddl::viewCreateSQL(v, {QString(), false}, sqltext::NameCase::Quoted).mid(0, 2),
            (QStringList{"CREATE OR REPLACE VIEW \"v\" AS", " SELECT t.a,"}));

        // only changed comments; an emptied one is ''
        ddl::ViewDef after = v;
        after.comment.clear();
        after.columns[1].comment = QStringLiteral("second");
        QCOMPARE(ddl::viewCommentSQL(v, after, QStringLiteral("\"s\"."), sqltext::NameCase::Quoted),
            (QStringList{
                "COMMENT ON VIEW \"s\".\"v\" IS ''", ";", "COMMENT ON COLUMN \"s\".\"v\".\"b\" IS 'second'", ";"}));
        // Equal definitions give an empty list, not a lone semicolon.
        QVERIFY(ddl::viewCommentSQL(v, v, QString(), sqltext::NameCase::Quoted).isEmpty());

        // A materialized view loses OR REPLACE, which PostgreSQL does not offer for it, and an
        // unpopulated one gets WITH NO DATA after the query.
        v.materialized = true;
        v.populated = false;
        const QStringList m = ddl::viewCreateSQL(v, {QString(), false}, sqltext::NameCase::Quoted);
        QCOMPARE(m.mid(0, 5), (QStringList{"CREATE MATERIALIZED VIEW \"v\" AS", " SELECT t.a,", "    t.b",
                                           "   FROM t", "  WITH NO DATA"}));
        // Entries 0 to 4 are the statement compared above, so the comment's statement is read at
        // 6, past the entry at 5.
        QCOMPARE(m.at(6), QStringLiteral("COMMENT ON MATERIALIZED VIEW \"v\" IS 'it''s'"));
    }

    void sequenceCreate()
    {
        ddl::SequenceDef d = loaded();
        d.dataType = QStringLiteral("integer");
        // noMax is still set, so this number must not show up: the expected text says NO MAXVALUE.
        d.maxValue = QStringLiteral("2147483647");
        QCOMPARE(ddl::sequenceCreateSQL(d, QStringLiteral("\"s\"."), sqltext::NameCase::Quoted),
            (QStringList{"CREATE SEQUENCE \"s\".\"seq\"", "AS integer", "INCREMENT 1", "START 1", "NO MAXVALUE",
                "NO MINVALUE", "NO CYCLE ", "CACHE 1", "OWNED BY NONE", ";"}));
        // The type bigint is PostgreSQL's default for sequences and gets no AS line, unlike
        // integer above.
        d.dataType = QStringLiteral("bigint");
        d.noMin = d.noMax = false;
        d.minValue = QStringLiteral("-5");
        d.maxValue = QStringLiteral("9000000000000000000");
        d.cycle = true;
        // An empty cache leaves out the CACHE line when creating. In an ALTER the same emptying is
        // written as CACHE 1.
        d.cache.clear();
        d.ownedTable = QStringLiteral("t");
        d.ownedColumn = QStringLiteral("id");
        // A sequence that has handed out a value needs a setval after the CREATE, with true as its
        // third argument so that the next value is the one after it.
        d.isCalled = true;
        d.lastValue = QStringLiteral("8000000000000000000");
        // The prefix is empty, so the sequence's own name is unqualified, while OWNED BY still
        // takes the schema from the definition.
        QCOMPARE(ddl::sequenceCreateSQL(d, QString(), sqltext::NameCase::Quoted),
            (QStringList{"CREATE SEQUENCE \"seq\"", "INCREMENT 1", "START 1", "MAXVALUE 9000000000000000000",
                "MINVALUE -5", "CYCLE ", "OWNED BY \"s\".\"t\".\"id\"", ";",
                "SELECT pg_catalog.setval('\"seq\"', 8000000000000000000, true)", ";"}));
    }

    void sequenceAlter_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("statements");
        const QString head = QStringLiteral("ALTER SEQUENCE \"s\".\"seq\"");
        QTest::newRow("nothing") << "" << QStringList{};
        // Start and last value lie below the new minimum of 5, so both are moved up to it with
        // START 5 and RESTART 5, though the case changes neither field.
        QTest::newRow("min, max, cycle, cache")
            << "minmax" << QStringList{head, "MAXVALUE 1000", "MINVALUE 5", "START 5", "RESTART 5", "CYCLE ", "CACHE 20", ";"};
        QTest::newRow("cache emptied") << "nocache" << QStringList{head, "CACHE 1", ";"};
        // Only the flag differs. The maximum kept is still the default one, so the limit is in
        // effect the same and no statement is due.
        QTest::newRow("NoMaxValue unticked, maximum kept") << "untick" << QStringList{};
        QTest::newRow("back to no limits")
            << "nolimits" << QStringList{head, "NO MAXVALUE", "NO MINVALUE", ";"};
        QTest::newRow("owned by a column") << "own" << QStringList{head, "OWNED BY \"s\".\"t\".\"id\"", ";"};
        QTest::newRow("owned by none") << "disown" << QStringList{head, "OWNED BY NONE", ";"};
        // A changed last value is no part of the ALTER text.
        QTest::newRow("last value alone: no ALTER") << "last" << QStringList{};
        // the boxes stay ticked, but their limits follow the new direction;
        // the start and the value handed out (5) move inside them
        QTest::newRow("direction flipped, no limits")
            << "flip" << QStringList{head, "INCREMENT -1", "NO MAXVALUE", "NO MINVALUE", "START -1", "RESTART -1", ";"};
        // The maximum of 10 is explicit and unchanged, so it is not repeated, and the start of 10
        // still fits under it. Only the minimum, left to the default, follows the new direction.
        QTest::newRow("direction flipped, explicit maximum kept")
            << "flipmax" << QStringList{head, "INCREMENT -1", "NO MINVALUE", ";"};
    }
    void sequenceAlter()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, statements);
        // Both sides start equal and each branch below changes what its row is about. The empty
        // tag matches no branch and so compares two equal definitions; a new row needs its own
        // branch here.
        ddl::SequenceDef before = loaded(), after = loaded();
        if (change == QLatin1String("minmax")) {
            after.noMin = after.noMax = false;
            after.minValue = QStringLiteral("5");
            after.maxValue = QStringLiteral("1000");
            after.cycle = true;
            after.cache = QStringLiteral("20");
        } else if (change == QLatin1String("nocache")) {
            after.cache.clear();
        } else if (change == QLatin1String("untick")) {
            after.noMax = false;
        } else if (change == QLatin1String("nolimits")) {
            before.noMin = before.noMax = false;
            before.minValue = QStringLiteral("5");
            before.maxValue = QStringLiteral("1000");
        } else if (change == QLatin1String("own")) {
            after.ownedTable = QStringLiteral("t");
            after.ownedColumn = QStringLiteral("id");
        } else if (change == QLatin1String("disown")) {
            before.ownedTable = QStringLiteral("t");
            before.ownedColumn = QStringLiteral("id");
        } else if (change == QLatin1String("last")) {
            after.lastValue = QStringLiteral("500");
        } else if (change == QLatin1String("flip")) {
            // Set on both sides, so the last value itself is no change. The RESTART -1 comes from
            // 5 lying above -1, the default maximum of a descending sequence.
            before.lastValue = after.lastValue = QStringLiteral("5");
            after.increment = QStringLiteral("-1");
        } else if (change == QLatin1String("flipmax")) {
            before.noMax = after.noMax = false;
            before.maxValue = after.maxValue = QStringLiteral("10");
            before.start = after.start = QStringLiteral("10");
            after.increment = QStringLiteral("-1");
        }
        QCOMPARE(ddl::sequenceAlterSQL(before, after, sqltext::NameCase::Quoted), statements);
    }

    void sequenceDefaults_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("inc");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<bool>("noMin");
        QTest::addColumn<bool>("noMax");
        // Going up, the default limits are 1 and the type's maximum; going down, they are the
        // type's minimum and -1. The two flags are judged apart, as the row with maximum 1000
        // shows.
        QTest::newRow("ascending bigint") << "bigint" << "1" << "1" << "9223372036854775807" << true << true;
        QTest::newRow("descending bigint") << "bigint" << "-1" << "-9223372036854775808" << "-1" << true << true;
        QTest::newRow("descending, old servers' minimum")
            << "bigint" << "-1" << "-9223372036854775807" << "-1" << true << true;
        QTest::newRow("maximum 1000") << "bigint" << "1" << "1" << "1000" << true << false;
        QTest::newRow("integer limits") << "integer" << "1" << "1" << "2147483647" << true << true;
        QTest::newRow("descending integer") << "integer" << "-1" << "-2147483648" << "-1" << true << true;
        // one above the type's minimum is a limit of its own below bigint
        QTest::newRow("descending integer, one above the minimum")
            << "integer" << "-1" << "-2147483647" << "-1" << false << true;
        QTest::newRow("descending smallint, one above the minimum")
            << "smallint" << "-1" << "-32767" << "-1" << false << true;
        // Limits are measured against the sequence's own type: bigint's maximum is not integer's
        // default, and 0 is not the ascending minimum of 1.
        QTest::newRow("bigint limit on an integer sequence") << "integer" << "1" << "0" << "9223372036854775807"
                                                             << false << false;
    }
    void sequenceDefaults()
    {
        QFETCH(QString, type);
        QFETCH(QString, inc);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(bool, noMin);
        QFETCH(bool, noMax);
        QCOMPARE(ddl::isDefaultMin(type, inc, min), noMin);
        QCOMPARE(ddl::isDefaultMax(type, inc, max), noMax);
    }

    void schemaStatements()
    {
        ddl::GrantTable t;
        t.privileges = ddl::schemaPrivileges();
        t.owner = QStringLiteral("o");
        // The marks follow the order of the privileges, CREATE and then USAGE: "*" is a plain
        // grant, "G" one with grant option, and empty is none. The public row is empty and yields
        // no GRANT.
        t.rows = {{QStringLiteral("public"), ObjectKind::User, false, {"", ""}, {"", ""}},
                  {QStringLiteral("r"), ObjectKind::Role, false, {"*", "G"}, {"", ""}}};
        QCOMPARE(ddl::schemaCreateSQL(QStringLiteral("sc"), QStringLiteral("o"), t, Quoted),
                 (QStringList{"CREATE SCHEMA \"sc\"", "AUTHORIZATION \"o\"", ";",
                              "GRANT CREATE ON SCHEMA \"sc\" TO \"r\"", ";",
                              "GRANT USAGE ON SCHEMA \"sc\" TO \"r\" WITH GRANT OPTION", ";"}));
        // With an empty grant table only the owner can differ, so one statement remains.
        QCOMPARE(ddl::schemaAlterSQL(QStringLiteral("sc"), QStringLiteral("o"), QStringLiteral("p"), {}, Quoted),
                 (QStringList{"ALTER SCHEMA \"sc\"", "OWNER TO \"p\"", ";"}));
        // an owner named with blanks at either end is written whole, and is
        // another role than the one without them
        QCOMPARE(ddl::schemaCreateSQL(QStringLiteral(" sc "), QStringLiteral(" o "), {}, Quoted),
                 (QStringList{"CREATE SCHEMA \" sc \"", "AUTHORIZATION \" o \"", ";"}));
        QCOMPARE(ddl::schemaAlterSQL(QStringLiteral("sc"), QStringLiteral("o"), QStringLiteral(" o"), {}, Quoted),
                 (QStringList{"ALTER SCHEMA \"sc\"", "OWNER TO \" o\"", ";"}));

        // as loaded: r holds USAGE with grant option, CREATE without; public USAGE
        t.entries = {{QStringLiteral("r"), QStringLiteral("o"), QStringLiteral("USAGE"), true},
                     {QStringLiteral("r"), QStringLiteral("o"), QStringLiteral("CREATE"), false},
                     {QStringLiteral("public"), QStringLiteral("o"), QStringLiteral("USAGE"), false}};
        // The loaded marks must tell the same story as the entries above: public has USAGE only, r
        // has CREATE and a grantable USAGE.
        t.rows[0].loaded = {"", "*"};
        t.rows[0].current = {"*", "*"};      // public gains CREATE
        t.rows[1].loaded = {"*", "G"};
        t.rows[1].current = {"*", "*"};      // only the grant option goes
        // The owner is the same on both sides, so there is no OWNER TO. PUBLIC is written without
        // quotes, being a keyword and not a role name. Going from "G" to "*" takes back the option
        // and leaves USAGE itself.
        QCOMPARE(ddl::schemaAlterSQL(QStringLiteral("sc"), QStringLiteral("o"), QStringLiteral("o"), t, Quoted),
                 (QStringList{"GRANT CREATE ON SCHEMA \"sc\" TO PUBLIC", ";",
                              "REVOKE GRANT OPTION FOR USAGE ON SCHEMA \"sc\" FROM \"r\"", ";"}));
        t.rows[1].current = {"", "G"};       // CREATE taken away: the only REVOKE
        // Puts public back to its loaded state, or its GRANT CREATE from the previous step would
        // show up again.
        t.rows[0].current = t.rows[0].loaded;
        QCOMPARE(ddl::schemaAlterSQL(QStringLiteral("sc"), QStringLiteral("o"), QStringLiteral("o"), t, Quoted),
                 (QStringList{"REVOKE CREATE ON SCHEMA \"sc\" FROM \"r\"", ";"}));
    }

    // The server's own schemas by their exact names; the TOAST schema of a
    // session's temporary tables is one of them, the session's temporary
    // schema (the user's tables) is not, nor a name that only looks alike.
    void systemSchemas_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<bool>("system");
        QTest::newRow("pg_catalog") << "pg_catalog" << true;
        QTest::newRow("information_schema") << "information_schema" << true;
        QTest::newRow("pg_toast") << "pg_toast" << true;
        QTest::newRow("temporary TOAST") << "pg_toast_temp_12" << true;
        QTest::newRow("temporary") << "pg_temp_12" << false;
        QTest::newRow("public") << "public" << false;
        QTest::newRow("other case") << "PG_CATALOG" << false;
        // Names are compared untrimmed and with their case, since a quoted schema name may differ
        // from a system one by just that.
        QTest::newRow("edge blank") << "pg_catalog " << false;
        QTest::newRow("longer") << "information_schema2" << false;
        // The prefix needs digits after it: "pg_toast_temp_12" counts, the bare prefix or one
        // followed by a letter does not.
        QTest::newRow("TOAST prefix only") << "pg_toast_temp_" << false;
        QTest::newRow("TOAST, not digits") << "pg_toast_temp_x" << false;
    }
    void systemSchemas()
    {
        QFETCH(QString, schema);
        QFETCH(bool, system);
        QCOMPARE(ddl::isSystemSchema(schema), system);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the definition it refers to.
QX_TEST_MAIN(TestDdlObjects)
#include "tst_ddlobjects.moc"
