/*
 * Runs the catalog-reading functions of ddl against a live PostgreSQL server and compares what
 * they return with literal lists. initTestCase builds one database whose schema s is the fixture
 * for the tests that follow, and they read it over a single shared connection. Most tests flatten
 * each returned record into one string, so a single comparison covers several fields and the
 * number of rows. The _data slots supply rows that the slot of the same name takes in with QFETCH.
 * The expected lists depend on the exact set of fixture objects, so a new object in s can change
 * several of them.
 */
#include "qxtest.h"
#include "catalogsession.h"

#include "ddl/admin.h"
#include "ddl/catalogpath.h"
#include "ddl/completion.h"
#include "ddl/objecttype.h"
#include "ddl/sqltools.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

#include <algorithm>

// The catalog reads of completion and of the SQL tools on the real server:
// a schema holding one object of every listed kind, next to what the server
// makes for itself (the triggers behind a foreign key, a view's _RETURN
// rule, array types, a partition).
class TestToolCatalog : public QObject
{
    Q_OBJECT

    QString db;
    // Opened in initTestCase and closed in cleanupTestCase. Session state such as the search path
    // carries over from one test to the next.
    pg::Connection conn;

    void exec(const QString &sql) { ddltest::exec(conn, sql); }
    QString value(const QString &sql) { return ddltest::value(conn, sql); }
    // Lets the server resolve a signature to its OID. The signature lists input arguments only:
    // s.f has four arguments, but its OUT argument b is left out, giving s.f(int, s.mood, int[]).
    // The text goes between single quotes unescaped, so it must not hold a quote itself.
    quint32 oidOf(const QString &regprocedure)
    {
        return value(QStringLiteral("SELECT '%1'::regprocedure::oid").arg(regprocedure)).toUInt();
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        db = qxtest::createDatabase(QStringLiteral("toolcat"));
        ddltest::connectTo(conn, db);
        // The order of the statements matters: s.mood must exist before s.f uses it, s.t before
        // the foreign key, views, trigger and rule that refer to it, and s.tf before the trigger
        // that runs it. The primary key is named tkey, so an index and a constraint share that
        // name.
        exec(qxtest::forServer(QStringLiteral(
            "CREATE SCHEMA s;"
            "CREATE TYPE s.mood AS ENUM ('sad', 'ok');"
            "CREATE TYPE s.pair AS (x int, y text);"
            "CREATE TABLE s.t(id int CONSTRAINT tkey PRIMARY KEY, \"Big C\" varchar(12), n numeric(8,2)"
            "  CONSTRAINT ck CHECK (n > 0));"
            "COMMENT ON COLUMN s.t.n IS 'amount';"
            "CREATE INDEX tn ON s.t(n);"
            "CREATE TABLE s.child(id int CONSTRAINT fk REFERENCES s.t);"
            "CREATE TABLE s.pt(a int) PARTITION BY RANGE (a);"
            "CREATE TABLE s.pt1 PARTITION OF s.pt FOR VALUES FROM (0) TO (10);"
            "CREATE VIEW s.v AS SELECT id FROM s.t;"
            "CREATE MATERIALIZED VIEW s.mv AS SELECT id FROM s.t;"
            "CREATE SEQUENCE s.sq;"
            "CREATE FUNCTION s.f(a int, OUT b text, INOUT c s.mood, VARIADIC d int[])"
            "  LANGUAGE plpgsql AS $$BEGIN b := 'x'; END$$;"
            "CREATE FUNCTION s.tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TRIGGER trg BEFORE INSERT ON s.t FOR EACH ROW EXECUTE FUNCTION s.tf();"
            "CREATE RULE r AS ON UPDATE TO s.t DO ALSO NOTIFY t;"
            "CREATE AGGREGATE s.total(int) (SFUNC = int4pl, STYPE = int);"
            "CREATE SCHEMA \"Odd Schema\"")));
    }

    // The objects of a schema as completion lists them: each kind by its
    // catalog clauses, newer relation kinds as their nearest kind, nothing
    // the server made for itself.
    void objectsOfSchema()
    {
        QStringList got;
        for (const ddl::CompletionObject &o : ddl::completionObjects(conn, QStringLiteral("s")))
            got << QStringLiteral("%1 %2 %3").arg(o.type, o.name).arg(int(o.code));
        // The comparison is by position, so this also pins the order: grouped by kind, with names
        // sorted inside each group. tkey appears twice, as index 46 and as constraint 66. The
        // materialized view mv comes under VIEW, and the partitioned table pt and its partition
        // pt1 under TABLE.
        const QStringList expected{
            "TABLE child 45", "TABLE pt 45", "TABLE pt1 45", "TABLE t 45",
            "VIEW mv 47", "VIEW v 47",
            "INDEX tkey 46", "INDEX tn 46",
            "FUNCTION f 52", "FUNCTION tf 52", "FUNCTION total 52",
            "TYPE mood 55", "TYPE pair 55",
            "TRIGGER trg 57",
            "SEQUENCE sq 58",
            "CONSTRAINT ck 66", "CONSTRAINT fk 66", "CONSTRAINT tkey 66",
            "RULE r 127",
        };
        QCOMPARE(got, expected);
    }

    void nameExists_data()
    {
        // The enum value travels as an int and is cast back to CompletionName in nameExists.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        using K = ddl::CompletionName;
        QTest::newRow("table") << int(K::Table) << "s" << "t" << true;
        QTest::newRow("partitioned table") << int(K::Table) << "s" << "pt" << true;
        // The name exists in the schema but as another kind, so a match on the name alone is not
        // enough.
        QTest::newRow("view is no table") << int(K::Table) << "s" << "v" << false;
        QTest::newRow("table in another schema") << int(K::Table) << "public" << "t" << false;
        QTest::newRow("materialized view") << int(K::View) << "s" << "mv" << true;
        QTest::newRow("schema") << int(K::Schema) << "" << "s" << true;
        // The name is passed as it stands in the catalog, without SQL quotes.
        QTest::newRow("schema with a blank") << int(K::Schema) << "" << "Odd Schema" << true;
        QTest::newRow("system catalog schema") << int(K::Schema) << "" << "pg_catalog" << true;
        // PostgreSQL has this schema just as it has pg_catalog, yet it does not count as a name
        // here.
        QTest::newRow("other system schema") << int(K::Schema) << "" << "pg_toast" << false;
        QTest::newRow("index") << int(K::Index) << "s" << "tn" << true;
        QTest::newRow("function") << int(K::Function) << "s" << "f" << true;
        QTest::newRow("enum type") << int(K::Type) << "s" << "mood" << true;
        // PostgreSQL creates the array type _mood along with s.mood.
        QTest::newRow("array type") << int(K::Type) << "s" << "_mood" << false;
        // Every table brings a composite type of its own name; that type must not make the table
        // name pass as a type.
        QTest::newRow("table row type") << int(K::Type) << "s" << "t" << false;
        QTest::newRow("trigger") << int(K::Trigger) << "s" << "trg" << true;
        QTest::newRow("sequence") << int(K::Sequence) << "s" << "sq" << true;
        QTest::newRow("constraint") << int(K::Constraint) << "s" << "fk" << true;
        QTest::newRow("rule") << int(K::Rule) << "s" << "r" << true;
        QTest::newRow("a view's own rule") << int(K::Rule) << "s" << "_RETURN" << false;
    }
    void nameExists()
    {
        QFETCH(int, kind);
        QFETCH(QString, owner);
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QCOMPARE(ddl::completionNameExists(conn, ddl::CompletionName(kind), owner, name), exists);
    }

    // Reads the same table through both column readers. They differ in how they name a type:
    // completionColumns gives the catalog's short name, such as int4, and pickColumns the SQL
    // name, such as integer.
    void columnsOfTable()
    {
        QStringList got;
        for (const ddl::CompletionColumn &c : ddl::completionColumns(conn, QStringLiteral("s"), QStringLiteral("t")))
            got << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(c.name, c.typeName, c.length.toString(), c.precision.toString(), c.scale.toString());
        // The fields are name, type, length, precision and scale, with an absent number left
        // blank. varchar(12) has just a length of 12, numeric(8,2) a precision of 8 and a scale of
        // 2, and int4 reports 32 and 0.
        QCOMPARE(got, (QStringList{"id|int4||32|0", "Big C|varchar|12||", "n|numeric||8|2"}));
        QCOMPARE(ddl::completionKeyColumns(conn, QStringLiteral("s"), QStringLiteral("t")), QStringList{"id"});
        // A table that does not exist gives an empty list.
        QVERIFY(ddl::completionColumns(conn, QStringLiteral("s"), QStringLiteral("gone")).isEmpty());

        QStringList picked;
        for (const ddl::PickColumn &c : ddl::pickColumns(conn, QStringLiteral("s"), QStringLiteral("t")))
            picked << QStringLiteral("%1|%2|%3").arg(c.name, c.typeName, c.comment);
        // The type name comes without its length or precision, so varchar(12) reads as character
        // varying. The comment field is filled for n, the one column with a COMMENT ON.
        QCOMPARE(picked, (QStringList{"id|integer|", "Big C|character varying|", "n|numeric|amount"}));
        QCOMPARE(ddl::pickKeyColumns(conn, QStringLiteral("s"), QStringLiteral("t")), QStringList{"id"});
    }

    // Every argument in declared order with its mode, name and type, OUT
    // ones included; a function that is gone has none.
    void functionArguments()
    {
        QStringList got;
        for (const ddl::FunctionArgument &a : ddl::functionArguments(conn, oidOf("s.f(int, s.mood, int[])")))
            got << QStringLiteral("%1 %2 %3.%4 %5").arg(a.strMode, a.strArgName, a.strSchema, a.strTypeNaOri,
                                                          a.strTypeNaCon);
        // The letters are the modes i for IN, o for OUT, b for INOUT and v for VARIADIC. The
        // catalog name of the array type int[] is _int4, while the last field spells it integer[].
        QCOMPARE(got, (QStringList{"i a pg_catalog.int4 integer", "o b pg_catalog.text text",
                                   "b c s.mood s.mood", "v d pg_catalog._int4 integer[]"}));
        // OID 1 stands for a function that does not exist.
        QVERIFY(ddl::functionArguments(conn, 1).isEmpty());
    }

    // The objects a name picked in an editor opens, each with the table it
    // hangs on; what the server makes for itself is none of them.
    void objectsNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");   // code schema table
        QTest::newRow("table") << "t" << QStringList{"45 s t"};
        // The index entry has an empty table field, so its string ends in a blank; the constraint
        // entry names the table s.t.
        QTest::newRow("index and constraint") << "tkey" << QStringList{"46 s ", "66 s t"};
        QTest::newRow("trigger") << "trg" << QStringList{"57 s t"};
        QTest::newRow("rule") << "r" << QStringList{"127 s t"};
        // A relation carries its own name in the table field, as t does in the first row.
        QTest::newRow("materialized view") << "mv" << QStringList{"47 s mv"};
        QTest::newRow("a view's own rule") << "_RETURN" << QStringList();
        QTest::newRow("unknown") << "nothing" << QStringList();
    }
    void objectsNamed()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const ddl::NamedObject &o : ddl::objectsNamed(conn, QStringLiteral("s"), name)) {
            got << QStringLiteral("%1 %2 %3").arg(int(o.code)).arg(o.schema, o.table);
            // These kinds are identified by name and leave the OID at 0; a function carries its
            // OID, as objectsNamedFunction checks.
            QCOMPARE(o.oid, quint32(0));
        }
        QCOMPARE(got, expected);
    }
    // A function name can be overloaded, so the name alone does not identify it and the entry must
    // carry the OID. The aggregate total is reported as a function.
    void objectsNamedFunction()
    {
        const QVector<ddl::NamedObject> f = ddl::objectsNamed(conn, QStringLiteral("s"), QStringLiteral("total"));
        QCOMPARE(f.size(), 1);
        QCOMPARE(int(f.at(0).code), int(ObjectKind::Function));
        QCOMPARE(f.at(0).oid, oidOf("s.total(int)"));
    }

    void relationLists_data()
    {
        QTest::addColumn<bool>("tables");
        QTest::addColumn<bool>("views");
        QTest::addColumn<QStringList>("picked");   // partitions are reached through their table
        QTest::addColumn<QStringList>("listed");
        // The partition pt1 is missing from the picked list but present in the listed one.
        QTest::newRow("tables") << true << false << QStringList{"child 45", "pt 45", "t 45"}
                                << QStringList{"child T", "pt T", "pt1 T", "t T"};
        QTest::newRow("views") << false << true << QStringList{"mv 47", "v 47"} << QStringList{"mv V", "v V"};
        QTest::newRow("both") << true << true << QStringList{"child 45", "mv 47", "pt 45", "t 45", "v 47"}
                              << QStringList{"child T", "mv V", "pt T", "pt1 T", "t T", "v V"};
        QTest::newRow("neither") << false << false << QStringList() << QStringList();
    }
    void relationLists()
    {
        QFETCH(bool, tables);
        QFETCH(bool, views);
        QFETCH(QStringList, picked);
        QFETCH(QStringList, listed);
        QStringList got;
        for (const ddl::PickRelation &r : ddl::pickRelations(conn, QStringLiteral("s"), tables, views))
            got << QStringLiteral("%1 %2").arg(r.name).arg(int(r.code));
        // Sorted here, so this test does not depend on the order in which the rows arrive. The
        // blank after the name sorts before a digit, which puts "pt T" ahead of "pt1 T".
        std::sort(got.begin(), got.end());
        QCOMPARE(got, picked);
        got.clear();
        for (const ddl::ListedRelation &r : ddl::listedRelations(conn, QStringLiteral("s"), tables, views))
            got << r.name + (r.view ? QStringLiteral(" V") : QStringLiteral(" T"));
        std::sort(got.begin(), got.end());
        QCOMPARE(got, listed);
    }

    // Follows the two-step read: the relation is looked up by name, and its OID, held as text, is
    // then the key for reading the columns.
    void builderRelation()
    {
        const ddl::BuilderRelation t = ddl::builderRelation(conn, QStringLiteral("s"), QStringLiteral("t"));
        QVERIFY(t.found);
        QVERIFY(t.readable);
        QCOMPARE(t.oid, value(QStringLiteral("SELECT 's.t'::regclass::oid")));
        QStringList cols;
        for (const ddl::BuilderColumn &c : ddl::builderColumns(conn, t.oid))
            cols << c.name + (c.primaryKey ? QStringLiteral(" PK") : QString());
        QCOMPARE(cols, (QStringList{"id PK", "Big C", "n"}));
        QVERIFY(ddl::builderRelation(conn, QStringLiteral("s"), QStringLiteral("mv")).found);
        // An index sits in pg_class beside tables and views, but it is not a relation to build a
        // query on.
        QVERIFY(!ddl::builderRelation(conn, QStringLiteral("s"), QStringLiteral("tn")).found);
    }

    void routineReads()
    {
        const quint32 f = oidOf("s.f(int, s.mood, int[])");
        const ddl::RoutineHeader h = ddl::routineHeader(conn, f);
        QVERIFY(h.found);
        QCOMPARE(h.kind, QChar('f'));
        // s.f has two output arguments, b and c, so PostgreSQL gives its result type as record.
        QCOMPARE(h.resultType, QStringLiteral("record"));
        // Both counts include the OUT argument: a, b, c and d.
        QCOMPARE(h.nameCount, 4);
        QCOMPARE(h.typeCount, 4);
        QVERIFY(!ddl::routineHeader(conn, 1).found);
        // The kind letter separates an aggregate, a, from a plain function, f.
        QCOMPARE(ddl::routineHeader(conn, oidOf("s.total(int)")).kind, QChar('a'));

        QStringList args;
        for (const ddl::RoutineArgument &a : ddl::routineArguments(conn, f))
            args << QStringLiteral("%1 %2 %3 %4%5").arg(a.mode, a.name, a.cast, a.shown, a.array ? QStringLiteral("[]") : QString());
        QCOMPARE(args, (QStringList{"i a integer integer", "o b text text", "b c s.mood s.mood",
                                    "v d integer[] integer[]"}));

        QStringList attrs;
        // The attributes are read by the OID of the composite type's pg_class entry, hence
        // regclass and not regtype.
        for (const ddl::CompositeAttribute &a :
             ddl::compositeAttributes(conn, value("SELECT 's.pair'::regclass::oid").toUInt()))
            attrs << a.name + QLatin1Char(' ') + a.cast;
        QCOMPARE(attrs, (QStringList{"x integer", "y text"}));
        QCOMPARE(ddl::typeNameOf(conn, QStringLiteral("int4")), QStringLiteral("integer"));
        // An unknown type name gives an empty string.
        QCOMPARE(ddl::typeNameOf(conn, QStringLiteral("nosuchtype")), QString());
    }

    // The source of a function; none for an aggregate or a function gone.
    void functionSources()
    {
        // The request mixes a function, an aggregate, an OID that does not exist and a repeat of
        // the first. The answers keep the positions of the request, so a caller can pair them by
        // index: an entry without source stays as an empty string, and the repeated OID gets the
        // same text again.
        const QStringList got =
            ddl::functionSources(conn, {oidOf("s.tf()"), oidOf("s.total(int)"), 1, oidOf("s.tf()")});
        QCOMPARE(got.size(), 4);
        QVERIFY2(got.at(0).startsWith(QStringLiteral("CREATE OR REPLACE FUNCTION s.tf()")), qPrintable(got.at(0)));
        QCOMPARE(got.at(1), QString());
        QCOMPARE(got.at(2), QString());
        QCOMPARE(got.at(3), got.at(0));
    }

    // The statements are built while the rows are set up and compared as text; none of them is
    // sent to the server.
    void statements_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        using sqltext::NameCase;
        QTest::newRow("path, lower") << ddl::setSearchPathSQL("s", NameCase::Lower) << "set search_path to s";
        QTest::newRow("path, quoted") << ddl::setSearchPathSQL("s", NameCase::Quoted) << "set search_path to \"s\"";
        // NameCase::Lower still quotes a name that needs it, and a quote inside the name is
        // doubled: Odd "Q" becomes "Odd ""Q""".
        QTest::newRow("path, odd name") << ddl::setSearchPathSQL("Odd \"Q\"", NameCase::Lower)
                                        << "set search_path to \"Odd \"\"Q\"\"\"";
        QTest::newRow("analyze") << ddl::analyzeSQL({"s", "Big T"}, {}, NameCase::Quoted) << "ANALYZE \"s\".\"Big T\"";
        QTest::newRow("analyze, lower") << ddl::analyzeSQL({"s", "t"}, {}, NameCase::Lower) << "ANALYZE s.t";
        // Quoting applies to the index name alone; the table and column texts are put in as given.
        QTest::newRow("report line") << ddl::indexReportLine("ix", "s.t", "a, b", NameCase::Quoted)
                                     << "CREATE INDEX \"ix\" ON s.t(a, b)";
        // Arguments are inserted as written, so a placeholder such as :P1 stays unquoted.
        QTest::newRow("call procedure") << ddl::routineCallSQL({"s", "p"}, {"1", ":P1"}, true, false, NameCase::Lower)
                                        << "CALL s.p(1, :P1)";
        // With an array result the elements are joined by chr(10), one to a line.
        QTest::newRow("call, array result") << ddl::routineCallSQL({"s", "f"}, {}, false, true, NameCase::Lower)
                                            << "SELECT array_to_string(r, chr(10))\n  FROM s.f() AS r";
        QTest::newRow("call, odd name") << ddl::routineCallSQL({"s", "F x"}, {"2"}, false, false, NameCase::Quoted)
                                        << "SELECT * \n  FROM \"s\".\"F x\"(2)";
        // Only the first line of the template is compared. Fn is quoted even under Lower, because
        // PostgreSQL would fold the bare name to fn.
        QTest::newRow("function template")
            << ddl::sourceTemplateLines(ObjectKind::Function, "s", "Fn", NameCase::Lower).value(0)
            << "CREATE FUNCTION s.\"Fn\"() /* (引数, 引数...) */";
        QTest::newRow("type template") << ddl::sourceTemplateLines(ObjectKind::Type, "s", "ty", NameCase::Quoted).value(0)
                                       << "CREATE TYPE \"s\".\"ty\"";
    }
    void statements()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    // The script runner's switch: the schema set, then the whole path the
    // session had set back.
    void searchPathRoundTrip()
    {
        // A path of two schemas shows whether the whole list comes back and not just its first
        // entry.
        exec(QStringLiteral("SET search_path TO s, public"));
        const QString before = ddl::searchPath(conn);
        QCOMPARE(before, QStringLiteral("s, public"));
        exec(ddl::setSearchPathSQL(QStringLiteral("Odd Schema"), sqltext::NameCase::Lower));
        // The name comes back without the quotes the statement needed.
        QCOMPARE(ddl::currentSchema(conn), QStringLiteral("Odd Schema"));
        // The saved text is a list. setSearchPathSQL takes one schema name and would quote "s,
        // public" as a single identifier, so going back needs a call of its own.
        ddl::restoreSearchPath(conn, before);
        QCOMPARE(value(QStringLiteral("SHOW search_path")), QStringLiteral("s, public"));
        // With the path restored, the current schema is again its first entry that exists.
        QCOMPARE(ddl::currentSchema(conn), QStringLiteral("s"));
    }

    void cleanupTestCase() { conn.disconnect(); }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included below.
QX_TEST_MAIN(TestToolCatalog)
#include "tst_toolcatalog.moc"
