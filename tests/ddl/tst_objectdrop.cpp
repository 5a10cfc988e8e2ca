/*
 * Checks the DROP statements of ddl::objectDropSQL in two ways: run on a PostgreSQL server against
 * real objects, and compared as text with forms filled in by hand. For the server rows, init()
 * builds two schemas, the test creates its objects in both, readObjectForm reads what the catalog
 * says of one of them, and the statement made from that form is executed. The counts before and
 * after come from the second connection. cleanup() drops both schemas again, so the rows share
 * only the database and its foreign server.
 */
#include "qxtest.h"
#include "catalogsession.h"

#include "ddl/objectops.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

using sqltext::NameCase;

// The DROP of each kind the object list drops, run on the server: exactly
// the object named goes, byte for byte as the catalog holds its name, and
// its twins (the same name in a schema differing only in case, a name
// differing only in case in the same schema, the other overload) stay, as
// a second connection reads them back.
class TestObjectDrop : public QObject
{
    Q_OBJECT

    QString db;
    pg::Connection conn;   // drops
    // Being a session of its own, it sees only what conn has committed, so its counts show the
    // lasting result of a drop.
    pg::Connection peer;   // reads back

    // Two schemas whose names differ only in case, with quotes, a blank
    // and a dot: a name folded or cut anywhere hits the wrong one.
    const QString schemaA = QStringLiteral("Dr \"S\" 1.x");
    const QString schemaB = QStringLiteral("dr \"s\" 1.x");
    const QString name = QStringLiteral("Ob \"j\".Ä");
    // Differs from name in the ASCII letter and in Ä as well: folding all of name gives exactly
    // this twin, while folding ASCII alone gives ob "j".Ä, which no row creates.
    const QString twin = QStringLiteral("ob \"j\".ä");
    const QString table = QStringLiteral("Tb \"t\"");

    // Wraps in double quotes and doubles those inside: Tb "t" becomes "Tb ""t""". It quotes
    // unconditionally, so the fixtures don't depend on the quoting under test.
    static QString ident(const QString &s) { return QLatin1Char('"') + QString(s).replace("\"", "\"\"") + QLatin1Char('"'); }
    // For names compared as values in catalog queries: only single quotes are doubled, so Tb "t"
    // becomes 'Tb "t"', the bare name as the catalog stores it.
    static QString literal(const QString &s) { return QLatin1Char('\'') + QString(s).replace("'", "''") + QLatin1Char('\''); }

    // The fixture statements with %S the schema, %N the name, %n its twin
    // and %T the table, quoted.
    QString fill(QString sql, const QString &schema) const
    {
        // The replacements are case-sensitive, which keeps %N and %n apart. They run one after
        // another over text that already holds inserted names, so no fixture name may contain one
        // of these markers.
        return sql.replace("%S", ident(schema)).replace("%N", ident(name)).replace("%n", ident(twin)).replace("%T", ident(table));
    }
    // Fills %s and %o with string literals, not identifiers, and reads the single count through
    // peer. An answer that is no number would come out as 0 through toInt().
    int count(const QString &find, const QString &schema, const QString &object)
    {
        return ddltest::value(peer, QString(find).replace("%s", literal(schema)).replace("%o", literal(object))).toInt();
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        db = qxtest::createDatabase(QStringLiteral("objdrop"));
        ddltest::connectTo(conn, db);
        ddltest::connectTo(peer, db);
        // Both belong to the database, not to a schema, so they outlive the CASCADE in cleanup()
        // and are created once. A wrapper without a handler is enough, as the foreign tables are
        // declared but not queried.
        ddltest::exec(conn, "CREATE FOREIGN DATA WRAPPER drop_fdw; CREATE SERVER drop_srv FOREIGN DATA WRAPPER drop_fdw");
    }

    // Each row of the drops starts from the two schemas alone.
    void init()
    {
        // Qt Test calls init() and cleanup() around each data row of each test function; dropText
        // only compares strings and needs no schemas.
        if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("dropsExactlyTheObject"))
            return;
        // The table carries the index, trigger, rule and table constraint rows; tf() is there for
        // the triggers, which need an existing function.
        for (const QString &s : {schemaA, schemaB})
            ddltest::exec(conn, fill("CREATE SCHEMA %S; CREATE TABLE %S.%T (a int);"
                                     "CREATE FUNCTION %S.tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$",
                                     s));
    }
    void cleanup()
    {
        if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("dropsExactlyTheObject"))
            return;
        // Runs after a failed row too, and CASCADE takes the twins and overloads still there.
        // Without it the next init() would fail on a schema that exists already.
        for (const QString &s : {schemaA, schemaB})
            ddltest::exec(conn, fill("DROP SCHEMA IF EXISTS %S CASCADE", s));
    }

    void dropsExactlyTheObject_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("create");
        QTest::addColumn<bool>("onTable");      // a trigger, rule or table constraint
        QTest::addColumn<QString>("arguments"); // a routine's types, as the list shows them
        QTest::addColumn<QString>("find");      // counts the object: %s schema, %o name
        QTest::addColumn<int>("nameCase");

        // Tables, views, indexes and sequences all live in pg_class, where a name is unique within
        // its schema, so this one query serves them all and gives 0 or 1.
        const QString rel = "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE n.nspname = %s AND c.relname = %o";
        // Left open at the end: each routine row appends its quoted list of input types, such as
        // 'integer', so that an overload of the same name is not counted.
        const QString routine = "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                "WHERE n.nspname = %s AND p.proname = %o AND oidvectortypes(p.proargtypes) = ";
        const QString type = "SELECT count(*) FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
                             "WHERE n.nspname = %s AND t.typname = %o";
        // A trigger has no schema of its own in the catalog, so it is found through the schema of
        // its table; the rule query below does the same.
        const QString trigger = "SELECT count(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = %s AND t.tgname = %o";
        // connamespace is filled for table and domain constraints alike, so both rows can use this
        // query without a join to the owner.
        const QString constraint = "SELECT count(*) FROM pg_constraint c JOIN pg_namespace n ON n.oid = c.connamespace "
                                   "WHERE n.nspname = %s AND c.conname = %o";
        const QString rule = "SELECT count(*) FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class "
                             "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = %s AND r.rulename = %o";

        // Sixteen kinds of object in two name cases make 32 rows. The fixture names hold capitals,
        // quotes or blanks, so they need their quotes under NameCase::Lower too.
        for (const NameCase nc : {NameCase::Lower, NameCase::Quoted}) {
            const QString in = nc == NameCase::Lower ? QStringLiteral(", lower") : QStringLiteral(", quoted");
            // The int parameter turns the enumerator into the type of the "code" column; Qt Test
            // requires the streamed type to match the column's.
            auto row = [&](const char *what, int code, const QString &create, bool onTable, const QString &arguments,
                           const QString &find) {
                QTest::newRow(qPrintable(what + in)) << code << create << onTable << arguments << find << int(nc);
            };
            row("table", ObjectKind::Table, "CREATE TABLE %S.%N (a int); CREATE TABLE %S.%n (a int)", false, "", rel);
            row("partitioned table", ObjectKind::Table,
                "CREATE TABLE %S.%N (a int) PARTITION BY RANGE (a); CREATE TABLE %S.%n (a int) PARTITION BY RANGE (a)",
                false, "", rel);
            // Listed under the same kind as a plain table, but the server refuses DROP TABLE for
            // it, so the keyword has to follow the relation's real kind.
            row("foreign table", ObjectKind::Table,
                "CREATE FOREIGN TABLE %S.%N (a int) SERVER drop_srv; CREATE FOREIGN TABLE %S.%n (a int) SERVER drop_srv",
                false, "", rel);
            row("view", ObjectKind::View, "CREATE VIEW %S.%N AS SELECT 1 AS a; CREATE VIEW %S.%n AS SELECT 1 AS a",
                false, "", rel);
            row("materialized view", ObjectKind::View,
                "CREATE MATERIALIZED VIEW %S.%N AS SELECT 1 AS a; CREATE MATERIALIZED VIEW %S.%n AS SELECT 1 AS a",
                false, "", rel);
            // CREATE INDEX takes no schema for the index name: the index lands in the schema of
            // its table, which is where the count looks for it.
            row("index", ObjectKind::Index, "CREATE INDEX %N ON %S.%T (a); CREATE INDEX %n ON %S.%T (a)", false, "", rel);
            // Three functions per schema: the int overload to drop, the text overload that must
            // stay, and the twin. The words "a text" also switch on the last check of the test.
            row("function, one of two overloads", ObjectKind::Function,
                "CREATE FUNCTION %S.%N(a int) RETURNS int LANGUAGE sql AS 'SELECT a';"
                "CREATE FUNCTION %S.%N(a text) RETURNS text LANGUAGE sql AS 'SELECT a';"
                "CREATE FUNCTION %S.%n(a int) RETURNS int LANGUAGE sql AS 'SELECT a'",
                false, "integer", routine + "'integer'");
            // The test recognises this row by its opening words CREATE PROCEDURE and skips it on
            // older servers, so the text must keep starting that way.
            row("procedure", ObjectKind::Function,
                "CREATE PROCEDURE %S.%N(a int) LANGUAGE sql AS 'SELECT 1';"
                "CREATE PROCEDURE %S.%n(a int) LANGUAGE sql AS 'SELECT 1'",
                false, "integer", routine + "'integer'");
            row("aggregate", ObjectKind::Function,
                "CREATE AGGREGATE %S.%N(int) (SFUNC = int4pl, STYPE = int);"
                "CREATE AGGREGATE %S.%n(int) (SFUNC = int4pl, STYPE = int)",
                false, "integer", routine + "'integer'");
            // An aggregate over (*) has no input types in the catalog, so the type list to match
            // is the empty string.
            row("aggregate without arguments", ObjectKind::Function,
                "CREATE AGGREGATE %S.%N(*) (SFUNC = int8inc, STYPE = int8, INITCOND = '0');"
                "CREATE AGGREGATE %S.%n(*) (SFUNC = int8inc, STYPE = int8, INITCOND = '0')",
                false, "", routine + "''");
            row("type", ObjectKind::Type, "CREATE TYPE %S.%N AS ENUM ('x'); CREATE TYPE %S.%n AS ENUM ('x')", false, "",
                type);
            row("trigger", ObjectKind::Trigger,
                "CREATE TRIGGER %N BEFORE INSERT ON %S.%T FOR EACH ROW EXECUTE FUNCTION %S.tf();"
                "CREATE TRIGGER %n BEFORE INSERT ON %S.%T FOR EACH ROW EXECUTE FUNCTION %S.tf()",
                true, "", trigger);
            row("sequence", ObjectKind::Sequence, "CREATE SEQUENCE %S.%N; CREATE SEQUENCE %S.%n", false, "", rel);
            row("table constraint", ObjectKind::Constraint,
                "ALTER TABLE %S.%T ADD CONSTRAINT %N CHECK (a > 0), ADD CONSTRAINT %n CHECK (a > 1)", true, "",
                constraint);
            // onTable is false, so the reference names no table; the domain to alter has to come
            // from the form read from the catalog.
            row("domain constraint", ObjectKind::Constraint,
                "CREATE DOMAIN %S.\"D o\" AS int CONSTRAINT %N CHECK (VALUE > 0) CONSTRAINT %n CHECK (VALUE > 1)", false,
                "", constraint);
            row("rule", ObjectKind::Rule,
                "CREATE RULE %N AS ON UPDATE TO %S.%T DO ALSO NOTIFY r1; CREATE RULE %n AS ON UPDATE TO %S.%T DO ALSO NOTIFY r2",
                true, "", rule);
        }
    }
    void dropsExactlyTheObject()
    {
        QFETCH(int, code);
        QFETCH(QString, create);
        // Servers before 11 have no procedures, so the skip must come before the create statement
        // runs.
        if (create.startsWith(QLatin1String("CREATE PROCEDURE")))
            QX_SKIP_BEFORE(110000, "a procedure");
        QFETCH(bool, onTable);
        QFETCH(QString, arguments);
        QFETCH(QString, find);
        QFETCH(int, nameCase);
        for (const QString &s : {schemaA, schemaB})
            ddltest::exec(conn, fill(create, s));
        // Proves that the query finds the object at all; otherwise the count of 0 after the drop
        // would also pass for a query that matches nothing.
        QCOMPARE(count(find, schemaA, name), 1);

        const ddl::TableObjectRef ref{schemaA, onTable ? table : QString(), name};
        quint32 oid = 0;
        // Overloads share schema and name, so only the oid tells them apart; the argument types
        // select it here. For the other kinds it stays 0.
        if (code == ObjectKind::Function)
            oid = ddltest::value(peer, "SELECT p.oid FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = "
                                           + literal(schemaA) + " AND p.proname = " + literal(name)
                                           + " AND oidvectortypes(p.proargtypes) = " + literal(arguments))
                      .toUInt();
        const ddl::ObjectForm form = ddl::readObjectForm(conn, ObjectKind::Code(code), ref, oid);
        // Without CASCADE (the false) the server rejects the drop if other objects depend on the
        // target, so nothing can vanish along with it unnoticed.
        const QString drop =
            ddl::objectDropSQL(ObjectKind::Code(code), ref, form, false, NameCase(nameCase));
        // An empty text stands for a kind that has no drop, as the Schema row of dropText expects.
        QVERIFY(!drop.isEmpty());
        ddltest::exec(conn, drop);

        QCOMPARE(count(find, schemaA, name), 0);
        QCOMPARE(count(find, schemaA, twin), 1);
        QCOMPARE(count(find, schemaB, name), 1);
        // Counts by name alone, whatever the types: two overloads before the drop, so 1 now means
        // that the text one is left.
        if (create.contains("a text"))
            QCOMPARE(ddltest::value(peer, "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                          "WHERE n.nspname = " + literal(schemaA) + " AND p.proname = " + literal(name)),
                     QStringLiteral("1"));
    }

    // The statements as written, in each name case: a plain lower-case
    // name stands bare only in the lower case; the catalog's kind decides
    // the keyword.
    void dropText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("relkind");
        QTest::addColumn<QString>("prokind");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("cascade");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("quoted");

        QTest::newRow("table with CASCADE")
            << int(ObjectKind::Table) << "" << "" << "r" << "" << "" << true << "DROP TABLE s.o CASCADE"
            << "DROP TABLE \"s\".\"o\" CASCADE";
        QTest::newRow("foreign table") << int(ObjectKind::Table) << "" << "" << "f" << "" << "" << false
                                       << "DROP FOREIGN TABLE s.o" << "DROP FOREIGN TABLE \"s\".\"o\"";
        QTest::newRow("materialized view, no CASCADE for views")
            << int(ObjectKind::View) << "" << "" << "m" << "" << "" << true << "DROP MATERIALIZED VIEW s.o"
            << "DROP MATERIALIZED VIEW \"s\".\"o\"";
        // The type carries its schema pg_catalog from the form, and the quoted case quotes schema
        // and type separately.
        QTest::newRow("procedure") << int(ObjectKind::Function) << "" << "int4" << "" << "p" << "" << true
                                   << "DROP PROCEDURE s.o(pg_catalog.int4) CASCADE"
                                   << "DROP PROCEDURE \"s\".\"o\"(\"pg_catalog\".\"int4\") CASCADE";
        // With no types in the form, an aggregate is written with (*) and not with empty
        // parentheses.
        QTest::newRow("aggregate without arguments")
            << int(ObjectKind::Function) << "" << "" << "" << "a" << "" << false << "DROP AGGREGATE s.o(*)"
            << "DROP AGGREGATE \"s\".\"o\"(*)";
        QTest::newRow("trigger") << int(ObjectKind::Trigger) << "t" << "" << "" << "" << "" << false
                                 << "DROP TRIGGER o ON s.t" << "DROP TRIGGER \"o\" ON \"s\".\"t\"";
        // Dom keeps its quotes in the lower case because of its capital, and the schema is the
        // domain's ds, not the s of the reference.
        QTest::newRow("domain constraint")
            << int(ObjectKind::Constraint) << "" << "" << "" << "" << "Dom" << false
            << "ALTER DOMAIN ds.\"Dom\" DROP CONSTRAINT o" << "ALTER DOMAIN \"ds\".\"Dom\" DROP CONSTRAINT \"o\"";
        QTest::newRow("kind without a drop") << int(ObjectKind::Schema) << "" << "" << "" << "" << "" << false << ""
                                             << "";
    }
    void dropText()
    {
        QFETCH(int, code);
        QFETCH(QString, table);
        QFETCH(QString, arguments);
        QFETCH(QString, relkind);
        QFETCH(QString, prokind);
        QFETCH(QString, domain);
        QFETCH(bool, cascade);
        QFETCH(QString, lower);
        QFETCH(QString, quoted);
        ddl::ObjectForm form;
        // An empty column gives a null QChar, since taking the first character of an empty string
        // would be out of range.
        form.relkind = relkind.isEmpty() ? QChar() : relkind[0];
        if (!prokind.isEmpty()) {
            // a routine is named as the catalog holds it for its oid
            form.routine.found = true;
            form.routine.schema = QStringLiteral("s");
            form.routine.name = QStringLiteral("o");
            form.routine.kind = prokind[0];
            if (!arguments.isEmpty()) {
                // types and modes grow together, one entry each per argument, so that the same
                // index describes the same argument in both.
                form.routine.types << ddl::ObjectRef{QStringLiteral("pg_catalog"), arguments};
                form.routine.modes << QString();
            }
        }
        if (!domain.isEmpty()) {
            form.domainSchema = QStringLiteral("ds");
            form.domain = domain;
            form.domains = 1;
        }
        const ddl::TableObjectRef ref{QStringLiteral("s"), table, QStringLiteral("o")};
        // Same reference and form for both calls, so a difference between the two texts comes from
        // the name case alone.
        QCOMPARE(ddl::objectDropSQL(ObjectKind::Code(code), ref, form, cascade, NameCase::Lower), lower);
        QCOMPARE(ddl::objectDropSQL(ObjectKind::Code(code), ref, form, cascade, NameCase::Quoted), quoted);
    }
};

QX_TEST_MAIN(TestObjectDrop)
#include "tst_objectdrop.moc"
