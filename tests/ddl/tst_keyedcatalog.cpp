/*
 * Runs against a live PostgreSQL server and proves that reading an object, dropping it and making
 * it again from what was read leaves the server's own description of it unchanged. initTestCase
 * makes a database with the tables, views and function that the rows refer to. Each test then
 * creates the object of its row, keeps the text of a pg_get_...def function, loads the definition,
 * runs the drop and create scripts and compares the text again. The tests share one connection and
 * one schema and reuse names such as k, so each ends by dropping its object.
 */
#include "qxtest.h"
#include "catalogsession.h"

#include "ddl/constraint.h"
#include "ddl/ddlscript.h"
#include "ddl/index.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "core/qxsub.h"
#include "ddl/rule.h"
#include "ddl/trigger.h"

// Indexes, constraints, triggers and rules of every variety read from the
// server, dropped and made again from what was read: the server's own
// text of the object is the same before and after.
class TestKeyedCatalog : public QObject
{
    Q_OBJECT

    QString db;
    // One connection serves the helpers and the loaders, so they all see the same database. It is
    // opened in initTestCase and must not be used before that.
    pg::Connection conn;

    void exec(const QString &sql) { ddltest::exec(conn, sql); }
    QString value(const QString &sql) { return ddltest::value(conn, sql); }
    void run(const QStringList &script)
    {
        // The writers return script lines, so they are joined into whole statements first and sent
        // one at a time in order; a drop placed before a create has taken effect when the create
        // runs.
        for (const QString &s : ddl::splitScript(script))
            exec(s);
    }

private slots:
    void initTestCase()
    {
        // This stands first because the lines below create a database and connect to it.
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("keyedcat"));
        ddltest::connectTo(conn, db);
        // The rows depend on details here: "Big C" needs quoting, the UNIQUE on s.p is what a
        // foreign key can refer to, and s.pt is partitioned but has no partitions. The foreign
        // data wrapper has no handler, which is enough because s.ft is never read.
        exec(QStringLiteral(
            "CREATE SCHEMA s;"
            "CREATE TABLE s.t(a int, b text, \"Big C\" int, d jsonb, r int4range, bx box);"
            "CREATE TABLE s.p(x int, y int, UNIQUE (x, y));"
            "CREATE TABLE s.log(b text);"
            "CREATE VIEW s.v AS SELECT a, b FROM s.t;"
            "CREATE TABLE s.pt(a int) PARTITION BY RANGE (a);"
            "CREATE FOREIGN DATA WRAPPER keyed_fdw; CREATE SERVER keyed_srv FOREIGN DATA WRAPPER keyed_fdw;"
            "CREATE FOREIGN TABLE s.ft(a int) SERVER keyed_srv;"
            "CREATE FUNCTION s.f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"));
    }

    void index_data()
    {
        // index() searches this text for " INCLUDE " and " ON ONLY " and finds the index name by
        // counting spaces, so a new row needs single spaces between words and an unquoted
        // lower-case name.
        QTest::addColumn<QString>("create");
        QTest::newRow("gin with operator class")
            << "CREATE INDEX gx ON s.t USING gin (d jsonb_path_ops) WITH (fastupdate='off')";
        QTest::newRow("partial expression index with INCLUDE")
            << "CREATE UNIQUE INDEX px ON s.t USING btree (lower(b) COLLATE \"C\" DESC NULLS LAST, ((a + 1))) "
               "INCLUDE (\"Big C\") WHERE (a > 0)";
        // Ranges and boxes both have a built-in default GiST operator class, so this index needs
        // no extension.
        QTest::newRow("gist on two columns")
            << "CREATE INDEX mx ON s.t USING gist (r, bx)";
        QTest::newRow("brin") << "CREATE INDEX bx ON s.t USING brin (a) WITH (pages_per_range='16')";
        QTest::newRow("hash") << "CREATE INDEX hx ON s.t USING hash (b)";
        QTest::newRow("partitioned index") << "CREATE INDEX ptx ON ONLY s.pt USING btree (a DESC)";
    }
    void index()
    {
        QFETCH(QString, create);
        // INCLUDE came with PostgreSQL 11, version number 110000. The check has to precede the
        // CREATE, which an older server would reject as a syntax error.
        if (create.contains(QLatin1String(" INCLUDE ")))
            QX_SKIP_BEFORE(110000, "an index's INCLUDE");
        if (create.contains(QLatin1String(" ON ONLY ")))
            QX_SKIP_BEFORE(110000, "an index of a partitioned table");
        exec(create);
        // Split at spaces, "CREATE UNIQUE INDEX px ON ..." has the name as field 3, and without
        // UNIQUE it is field 2. The second section keeps just the first word of the rest.
        const QString name = create.section(QLatin1Char(' '), create.startsWith("CREATE UNIQUE") ? 3 : 2, -1)
                                 .section(QLatin1Char(' '), 0, 0);
        const QString before = value("SELECT pg_get_indexdef('s." + name + "'::regclass)");
        const ddl::IndexDef def = ddl::loadIndexDef(conn, "s", name);
        // A failed check leaves the function here, so the scripts below are not built from a
        // definition that was not found.
        QVERIFY(def.found);
        run(ddl::dropIndexSQL(def, sqltext::NameCase::Quoted));
        run(ddl::createIndexSQL(def, {"\"s\"."}, sqltext::NameCase::Quoted));
        // The cast to regclass fails if the index is missing, so this also shows that the create
        // script ran and used the right schema and name.
        QCOMPARE(value("SELECT pg_get_indexdef('s." + name + "'::regclass)"), before);
        exec("DROP INDEX s." + name);
    }

    void constraint_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("body");
        QTest::newRow("exclusion with two elements") << "t" << "EXCLUDE USING gist (r WITH &&, bx WITH &&) WHERE ((a > 0))";
        QTest::newRow("deferrable foreign key, MATCH FULL")
            << "t"
            << "FOREIGN KEY (a, \"Big C\") REFERENCES s.p(x, y) MATCH FULL ON UPDATE CASCADE ON DELETE SET NULL "
               "DEFERRABLE INITIALLY DEFERRED NOT VALID";
        QTest::newRow("check of two parts") << "t" << "CHECK (((a > 0) AND (\"Big C\" > 0))) NO INHERIT";
        QTest::newRow("unique with INCLUDE") << "t" << "UNIQUE (b) INCLUDE (a)";
        QTest::newRow("primary key") << "log" << "PRIMARY KEY (b)";
    }
    void constraint()
    {
        QFETCH(QString, table);
        QFETCH(QString, body);
        if (body.contains(QLatin1String(" INCLUDE ")))
            QX_SKIP_BEFORE(110000, "a key's INCLUDE");
        exec("ALTER TABLE s." + table + " ADD CONSTRAINT k " + body);
        // The lookup goes by name alone, without the table. It finds one row because the
        // constraint k of the row before was dropped at the end of its run.
        const QString sql = "SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = 'k'";
        const QString before = value(sql);
        const ddl::ConstraintDef def = ddl::loadConstraintDef(conn, "s", table, "k", sqltext::NameCase::Quoted);
        QVERIFY(def.found);
        // Both writers close their statements with a ";" line, so the two lists can be joined into
        // one script with the drop first.
        QStringList script = ddl::dropConstraintSQL(def, sqltext::NameCase::Quoted);
        script << ddl::createConstraintSQL(def, {"\"s\".", true}, sqltext::NameCase::Quoted);
        run(script);
        QCOMPARE(value(sql), before);
        exec("ALTER TABLE s." + table + " DROP CONSTRAINT k");
    }

    void trigger_data()
    {
        QTest::addColumn<QString>("create");
        // The name says "after insert" while the trigger fires before update, so a loader that
        // searched the definition for such words would read the wrong timing and event.
        QTest::newRow("named log_after_insert, before update of two columns, when, quote argument")
            << "CREATE TRIGGER log_after_insert BEFORE UPDATE OF a, \"Big C\" ON s.t FOR EACH ROW "
               "WHEN ((old.a IS DISTINCT FROM new.a)) EXECUTE FUNCTION s.f('x', 'it''s')";
        QTest::newRow("statement level on a view")
            << "CREATE TRIGGER k AFTER INSERT OR DELETE ON s.v FOR EACH STATEMENT EXECUTE FUNCTION s.f()";
        QTest::newRow("instead of on a view")
            << "CREATE TRIGGER k INSTEAD OF UPDATE ON s.v FOR EACH ROW EXECUTE FUNCTION s.f()";
        QTest::newRow("partitioned table")
            << "CREATE TRIGGER k AFTER INSERT ON s.pt FOR EACH ROW EXECUTE FUNCTION s.f('1')";
        QTest::newRow("foreign table")
            << "CREATE TRIGGER k BEFORE INSERT OR UPDATE ON s.ft FOR EACH ROW EXECUTE FUNCTION s.f()";
        QTest::newRow("deferred constraint trigger")
            << "CREATE CONSTRAINT TRIGGER k AFTER INSERT OR UPDATE ON s.t FROM s.p DEFERRABLE INITIALLY DEFERRED "
               "FOR EACH ROW EXECUTE FUNCTION s.f()";
        QTest::newRow("transition table")
            << "CREATE TRIGGER k AFTER UPDATE ON s.t REFERENCING OLD TABLE AS o NEW TABLE AS n "
               "FOR EACH STATEMENT EXECUTE FUNCTION s.f()";
    }
    void trigger()
    {
        QFETCH(QString, create);
        if (create.contains(QLatin1String(" ON s.pt FOR EACH ROW ")))
            QX_SKIP_BEFORE(110000, "a row trigger of a partitioned table");
        exec(create);
        const QString name = create.contains("log_after_insert") ? "log_after_insert" : "k";
        // The text after the first " ON " starts with the table, as in "s.t FOR EACH ROW". Its
        // first word is "s.t", and mid(2) removes the schema and the dot, leaving "t".
        const QString table = create.section(" ON ", 1).section(QLatin1Char(' '), 0, 0).mid(2);
        const QString sql = "SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgname = '" + name + "'";
        const QString before = value(sql);
        const ddl::TriggerDef def = ddl::loadTriggerDef(conn, "s", table, name);
        QVERIFY(def.found);
        // Equal text before and after does not show that the parts landed in the right fields, so
        // this row checks them one by one. The argument written 'it''s' must arrive as it's, with
        // the quoting undone.
        if (name == QLatin1String("log_after_insert")) {
            QVERIFY(def.timing == ddl::TriggerTiming::Before && def.onUpdate && !def.onInsert && def.row);
            QCOMPARE(def.updateColumns, (QStringList{"a", "Big C"}));
            QCOMPARE(def.args, (QStringList{"x", "it's"}));
        }
        // The trigger's drop is a single statement in a string, so it goes straight to exec, while
        // the create is a list of lines and needs run.
        exec(ddl::dropTriggerSQL(def, sqltext::NameCase::Quoted));
        run(ddl::createTriggerSQL(def, {"\"s\"."}, sqltext::NameCase::Quoted));
        QCOMPARE(value(sql), before);
        exec(ddl::dropTriggerSQL(def, sqltext::NameCase::Quoted));
    }

    void rule_data()
    {
        QTest::addColumn<QString>("create");
        QTest::newRow("parenthesised condition")
            << "CREATE RULE k AS ON UPDATE TO s.t WHERE lower(new.b) = 'a' AND new.a > 0 DO INSTEAD NOTHING";
        // The WHERE belongs to the DELETE action. The rule itself has no condition, and the loader
        // must not take this one for it.
        QTest::newRow("also, action with WHERE")
            << "CREATE RULE k AS ON DELETE TO s.t DO ALSO DELETE FROM s.log WHERE log.b = old.b";
        // The ";" between the actions is not on a line of its own, so run does not cut the rule
        // there.
        QTest::newRow("several actions")
            << "CREATE RULE k AS ON INSERT TO s.t DO INSTEAD (INSERT INTO s.log VALUES (new.b); "
               "INSERT INTO s.log VALUES ('x'))";
    }
    void rule()
    {
        QFETCH(QString, create);
        exec(create);
        const QString sql = "SELECT pg_get_ruledef(oid) FROM pg_rewrite WHERE rulename = 'k'";
        const QString before = value(sql);
        const ddl::RuleDef def = ddl::loadRuleDef(conn, "s", "t", "k");
        QVERIFY(def.found);
        QVERIFY(!def.viewSelect);
        QStringList script = ddl::dropRuleSQL(def, sqltext::NameCase::Quoted);
        script << ddl::createRuleSQL(def, {"\"s\"."}, sqltext::NameCase::Quoted);
        run(script);
        QCOMPARE(value(sql), before);
        exec("DROP RULE k ON s.t");

        // PostgreSQL keeps a view's query as a rule named _RETURN. It is loaded but not dropped,
        // because the server refuses to drop it while the view exists; its actions hold the query,
        // which reads from s.t.
        const ddl::RuleDef view = ddl::loadRuleDef(conn, "s", "v", "_RETURN");
        QVERIFY(view.viewSelect);
        QVERIFY(view.actions.contains("FROM s.t"));
    }
};

QX_TEST_MAIN(TestKeyedCatalog)
#include "tst_keyedcatalog.moc"
