#include "qxtest.h"

#include "datatools/compare/compare.h"
#include "platform/pg/pgconnection.h"
#include "core/qxsub.h"
#include "core/options/qxsub_optrec.h"
#include "platform/base/objectkind.h"

#include <QMap>
#include <QScopeGuard>

// The comparison of two databases on the server: every object is paired
// or found on one side, and a change of definition, index, body, grant or
// aggregate makes its pair differ.
class TestCompareDb : public QObject
{
    Q_OBJECT

    QString db1, db2;
    QString reader;
    pg::Connection conn1, conn2;

    static void open(pg::Connection &c, const QString &db)
    {
        const qxtest::ServerParams p = qxtest::server();
        c.setParam(QStringLiteral("Server"), p.host);
        c.setParam(QStringLiteral("Port"), p.port);
        c.setParam(QStringLiteral("Database"), db);
        c.setParam(QStringLiteral("User_Name"), p.user);
        c.setParam(QStringLiteral("Password"), p.password);
        c.connect();
    }

    static QString fixture()
    {
        return QStringLiteral(R"SQL(
            CREATE SCHEMA cmp;
            CREATE TABLE cmp.t1 (a int PRIMARY KEY, b int NOT NULL DEFAULT 0, c text);
            CREATE TABLE cmp.t2 (id int PRIMARY KEY, t1 int REFERENCES cmp.t1 (a), note text CHECK (note <> ''));
            CREATE INDEX t2_note ON cmp.t2 (note);
            CREATE SEQUENCE cmp.s1 START 10;
            CREATE VIEW cmp.v1 AS SELECT a, b FROM cmp.t1;
            CREATE MATERIALIZED VIEW cmp.mv AS SELECT a FROM cmp.t1 WITH NO DATA;
            CREATE TABLE cmp.parted (id int, at date) PARTITION BY RANGE (at);
            CREATE TABLE cmp.parted_2020 PARTITION OF cmp.parted FOR VALUES FROM ('2020-01-01') TO ('2021-01-01');
            CREATE FUNCTION cmp.f1(x int) RETURNS int LANGUAGE sql AS $$SELECT x + 1$$;
            CREATE FUNCTION cmp.f1(x text) RETURNS text LANGUAGE sql AS $$SELECT x$$;
            CREATE FUNCTION cmp.trg() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;
            CREATE TRIGGER t1_trg BEFORE INSERT ON cmp.t1 FOR EACH ROW EXECUTE FUNCTION cmp.trg();
            CREATE RULE t2_rule AS ON DELETE TO cmp.t2 DO ALSO NOTIFY t2_gone;
            CREATE AGGREGATE cmp.total(int) (SFUNC = int4pl, STYPE = int, INITCOND = '0');
            CREATE TYPE cmp.mood AS ENUM ('sad', 'ok');
            CREATE TYPE cmp.pair AS (a int, b text);
            CREATE TABLE cmp.t_gone (x int);
            CREATE SCHEMA "Mixed";
            CREATE TABLE "Mixed"."Tab" (k int);
        )SQL") + newerObjects();
    }
    // What only PostgreSQL 11 onwards has: an index on a partitioned table,
    // a procedure. Left out on 10.
    static QString newerObjects()
    {
        if (qxtest::serverVersion() < 110000)
            return QString();
        return QStringLiteral(R"SQL(
            CREATE INDEX parted_at ON cmp.parted (at);
            CREATE PROCEDURE cmp.p1(INOUT n int) LANGUAGE plpgsql AS $$BEGIN n := n + 1; END$$;
        )SQL");
    }

    // Verdicts by name of the objects of `codes` in the schemas k (side 1)
    // and m (side 2) of the first database; none when the run stopped.
    QMap<QString, QString> schemasKandM(const QVector<ObjectKind::Code> &codes)
    {
        compare::Request r;
        r.side1 = {&conn1, QStringLiteral("k"), QStringLiteral("public")};
        r.side2 = {&conn1, QStringLiteral("m"), QStringLiteral("public")};
        r.codes = codes;
        bool stopped = true;
        QMap<QString, QString> got;
        for (const compare::CompRow &row : compare::Compare(r, {}, {}, &stopped))
            got.insert(row.name, compare::VerdictText(row.verdict));
        return stopped ? QMap<QString, QString>() : got;
    }
    void dropSchemasKandM() { qxtest::execOn(db1, QStringLiteral("DROP SCHEMA k CASCADE; DROP SCHEMA m CASCADE")); }

    // Verdicts by "KIND name(supplement)".
    QMap<QString, QString> run(const compare::Place &schema1, const compare::Place &schema2, QVector<compare::CompRow> *all = nullptr,
                               const std::function<void(const QString &)> &progress = {})
    {
        compare::Request r;
        r.side1 = {&conn1, schema1, QStringLiteral("public")};
        r.side2 = {&conn2, schema2, QStringLiteral("public")};
        r.options = TScriptOption();
        r.options.Grant = true;
        bool stopped = true;
        const QVector<compare::CompRow> rows = compare::Compare(r, [] { return false; }, progress, &stopped);
        if (stopped)
            QTest::qFail("the run stopped", __FILE__, __LINE__);
        QMap<QString, QString> out;
        for (const compare::CompRow &row : rows)
            out.insert(row.kind + QLatin1Char(' ') + row.name + QLatin1Char('(') + row.sup1 + QLatin1Char(')'),
                       compare::VerdictText(row.verdict));
        if (all)
            *all = rows;
        return out;
    }

private slots:
    // Overloads whose argument types are named alike (a type of the
    // schema's own named as a built-in one) each pair with their own
    // counterpart: f(k.text) with f(m.text), f(pg_catalog.text) with
    // f(pg_catalog.text), whatever order the catalog lists them in.
    void overloadsOfTypesNamedAlike()
    {
        qxtest::execOn(db1, QStringLiteral(R"SQL(
            CREATE SCHEMA k; CREATE SCHEMA m;
            CREATE TYPE k.text AS (a int); CREATE TYPE m.text AS (a int);
            CREATE FUNCTION k.f(k.text) RETURNS int LANGUAGE sql AS $$SELECT 1$$;
            CREATE FUNCTION k.f(pg_catalog.text) RETURNS int LANGUAGE sql AS $$SELECT 2$$;
            CREATE FUNCTION m.f(pg_catalog.text) RETURNS int LANGUAGE sql AS $$SELECT 2$$;
            CREATE FUNCTION m.f(m.text) RETURNS int LANGUAGE sql AS $$SELECT 1$$;
        )SQL"));
        auto drop = qScopeGuard([this] { dropSchemasKandM(); });
        compare::Request r;
        r.side1 = {&conn1, QStringLiteral("k"), QStringLiteral("public")};
        r.side2 = {&conn1, QStringLiteral("m"), QStringLiteral("public")};
        r.codes = {ObjectKind::Function};
        bool stopped = true;
        QStringList verdicts;
        for (const compare::CompRow &row : compare::Compare(r, {}, {}, &stopped))
            verdicts << row.name + QLatin1Char(' ') + compare::VerdictText(row.verdict);
        QVERIFY(!stopped);
        QCOMPARE(verdicts, QStringList({QStringLiteral("f 内容一致"), QStringLiteral("f 内容一致")}));
    }

    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        reader = QStringLiteral("cmp_reader_") + QString::number(QCoreApplication::applicationPid());
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1").arg(reader));
        db1 = qxtest::createDatabase(QStringLiteral("cmp_one"));
        db2 = qxtest::createDatabase(QStringLiteral("cmp_two"));
        qxtest::execOn(db1, fixture());
        qxtest::execOn(db2, fixture());
        open(conn1, db1);
        open(conn2, db2);
    }
    void cleanupTestCase()
    {
        conn1.disconnect();
        conn2.disconnect();
        for (const QString &db : {db1, db2})
            if (!db.isEmpty())
                qxtest::execOn(db, QStringLiteral("DROP OWNED BY %1").arg(reader));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(reader));
    }

    // The same schema on both sides: every object of every kind paired and
    // equal, partitioned tables and indexes, materialized views,
    // procedures and aggregates among them; "(全て)" takes no system schema.
    void identicalSchemaAllEqual()
    {
        QVector<compare::CompRow> rows;
        const QMap<QString, QString> got = run(compare::AllSchemas, compare::AllSchemas, &rows);
        for (auto it = got.cbegin(); it != got.cend(); ++it)
            QVERIFY2(it.value() == QStringLiteral("内容一致"), qPrintable(it.key() + QStringLiteral(": ") + it.value()));
        QStringList keys{"TABLE t1()",          "TABLE parted()",    "TABLE parted_2020()", "INDEX t2_note()",
                         "VIEW v1()",           "VIEW mv()",         "FUNCTION f1(int4)",   "FUNCTION f1(text)",
                         "FUNCTION total(int4)", "TYPE mood()",      "TYPE pair()",         "TRIGGER t1_trg(t1)",
                         "RULE t2_rule(t2)",    "SEQUENCE s1()",     "TABLE Tab()"};
        if (!newerObjects().isEmpty())
            keys << QStringLiteral("INDEX parted_at()") << QStringLiteral("FUNCTION p1(int4)");
        for (const QString &key : keys)
            QVERIFY2(got.contains(key), qPrintable(key));
        for (const compare::CompRow &row : rows)
            QVERIFY2(row.schema == QLatin1String("cmp") || row.schema == QLatin1String("Mixed"), qPrintable(row.schema));
    }

    // A mixed-case schema compared on its own: its name is used as typed.
    void mixedCaseSchemaByName()
    {
        const QMap<QString, QString> got = run(QStringLiteral("Mixed"), QStringLiteral("Mixed"));
        QCOMPARE(got.value(QStringLiteral("TABLE Tab()")), QStringLiteral("内容一致"));
        QCOMPARE(got.size(), 1);
    }

    // A schema and objects named with blanks at either end are compared by
    // their names as stored: equal, never a comparison error.
    void blankEdgedNamesCompareEqual()
    {
        const QString objects = QStringLiteral(
            "CREATE SCHEMA \" sp \"; CREATE TABLE \" sp \".\" t \" (\" k \" int PRIMARY KEY, v text); "
            "CREATE VIEW \" sp \".\" v \" AS SELECT \" k \" FROM \" sp \".\" t \"; "
            "CREATE FUNCTION \" sp \".\" f \"(x int) RETURNS int LANGUAGE sql AS $$SELECT x$$;");
        qxtest::execOn(db1, objects);
        qxtest::execOn(db2, objects);
        const QMap<QString, QString> got = run(QStringLiteral(" sp "), QStringLiteral(" sp "));
        QCOMPARE(got.value(QStringLiteral("TABLE  t ()")), QStringLiteral("内容一致"));
        QCOMPARE(got.value(QStringLiteral("VIEW  v ()")), QStringLiteral("内容一致"));
        for (auto it = got.cbegin(); it != got.cend(); ++it)
            QVERIFY2(it.value() == QStringLiteral("内容一致"), qPrintable(it.key() + QStringLiteral(": ") + it.value()));
        for (const QString &db : {db1, db2})
            qxtest::execOn(db, QStringLiteral("DROP SCHEMA \" sp \" CASCADE"));
    }

    // The same table in two schemas of one database compares without its
    // schema: equal.
    void twoSchemasOfOneDatabase()
    {
        qxtest::execOn(db1, QStringLiteral("CREATE SCHEMA cmp_b; CREATE TABLE cmp_b.t1 (a int PRIMARY KEY, b int NOT NULL "
                                           "DEFAULT 0, c text); CREATE TABLE cmp_b.only_b (z int);"));
        compare::Request r;
        r.side1 = {&conn1, QStringLiteral("cmp"), QStringLiteral("public")};
        r.side2 = {&conn1, QStringLiteral("cmp_b"), QStringLiteral("public")};
        r.codes = {ObjectKind::Table};
        r.options.Owner = 0;   // the run itself leaves the schema out
        bool stopped = true;
        QMap<QString, QString> got;
        for (const compare::CompRow &row : compare::Compare(r, {}, {}, &stopped))
            got.insert(row.name, compare::VerdictText(row.verdict) + QLatin1Char(' ') + row.schema);
        QCOMPARE(got.value(QStringLiteral("t1")), QStringLiteral("内容一致 cmp"));
        QCOMPARE(got.value(QStringLiteral("only_b")), QStringLiteral("比較先２にのみ存在 cmp_b"));
        QCOMPARE(got.value(QStringLiteral("t2")), QStringLiteral("比較先１にのみ存在 cmp"));
        qxtest::execOn(db1, QStringLiteral("DROP SCHEMA cmp_b CASCADE"));
    }

    // Two schemas of one database whose objects name their own schema
    // (keys, serial defaults, partitions, views, triggers, owned sequences,
    // domains, rules) compare alike, kind by kind.
    void schemasNamingThemselves()
    {
        const QString objects = QStringLiteral(R"SQL(
            CREATE SCHEMA %1;
            CREATE TYPE %1.posint_base AS (a int);
            CREATE TABLE %1.parent (id int PRIMARY KEY);
            CREATE TABLE %1.child (id serial PRIMARY KEY, p int REFERENCES %1.parent (id));
            CREATE TABLE %1.parted (id int, at date) PARTITION BY RANGE (at);
            CREATE TABLE %1.parted_1 PARTITION OF %1.parted FOR VALUES FROM ('2020-01-01') TO ('2021-01-01');
            CREATE VIEW %1.v AS SELECT c.id FROM %1.child c JOIN %1.parent p ON p.id = c.p;
            CREATE FUNCTION %1.tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;
            CREATE FUNCTION %1.twice(x %1.posint_base) RETURNS int LANGUAGE sql AS $$SELECT 2$$;
            CREATE TRIGGER trg BEFORE INSERT ON %1.child FOR EACH ROW EXECUTE FUNCTION %1.tf();
            CREATE SEQUENCE %1.owned OWNED BY %1.parent.id;
            CREATE DOMAIN %1.posint AS int DEFAULT 1 NOT NULL CHECK (VALUE > 0);
            CREATE TABLE %1.uses (v %1.posint);
            CREATE RULE r AS ON DELETE TO %1.parent DO ALSO DELETE FROM %1.child WHERE p = OLD.id;
        )SQL");
        qxtest::execOn(db1, objects.arg(QStringLiteral("k")) + objects.arg(QStringLiteral("k2")));
        struct Drop {
            QString db;
            ~Drop() { qxtest::execOn(db, QStringLiteral("DROP SCHEMA k CASCADE; DROP SCHEMA k2 CASCADE")); }
        } drop{db1};
        compare::Request r;
        r.side1 = {&conn1, QStringLiteral("k"), QStringLiteral("public")};
        r.side2 = {&conn1, QStringLiteral("k2"), QStringLiteral("public")};
        r.options.Grant = true;
        bool stopped = true;
        QStringList seen;
        for (const compare::CompRow &row : compare::Compare(r, {}, {}, &stopped)) {
            seen << row.kind + QLatin1Char(' ') + row.name;
            QVERIFY2(row.verdict == compare::Verdict::Equal,
                     qPrintable(row.kind + QLatin1Char(' ') + row.name + QStringLiteral(": ") + compare::VerdictText(row.verdict)));
        }
        for (const char *key : {"TABLE child", "TABLE parted_1", "VIEW v", "TRIGGER trg", "TYPE posint",
                                "TYPE posint_base", "TABLE uses", "RULE r", "FUNCTION twice"})
            QVERIFY2(seen.contains(QString::fromUtf8(key)), key);
    }

    // A view whose table alias is the name of one of the two schemas reads
    // the same in both places: equal; a real difference in such a view is
    // still found.
    void aliasNamedAsASchema()
    {
        qxtest::execOn(db1, QStringLiteral(R"SQL(
            CREATE SCHEMA k; CREATE SCHEMA m;
            CREATE TABLE k.t (a int, b int); CREATE TABLE m.t (a int, b int);
            CREATE TABLE k.k (a int); CREATE TABLE m.k (a int);
            CREATE VIEW k.own AS SELECT k.a FROM k.t k;
            CREATE VIEW m.own AS SELECT k.a FROM m.t k;
            CREATE VIEW k.other AS SELECT m.a FROM k.t m;
            CREATE VIEW m.other AS SELECT m.a FROM m.t m;
            CREATE VIEW k.joined AS SELECT k.a, x.b FROM k.t k JOIN (SELECT m.b FROM k.t m) x ON x.b = k.a;
            CREATE VIEW m.joined AS SELECT k.a, x.b FROM m.t k JOIN (SELECT m.b FROM m.t m) x ON x.b = k.a;
            CREATE VIEW k.unaliased AS SELECT k.a FROM k.k;
            CREATE VIEW m.unaliased AS SELECT k.a FROM m.k;
            CREATE VIEW k.differs AS SELECT k.a FROM k.t k WHERE k.b > 1;
            CREATE VIEW m.differs AS SELECT k.a FROM m.t k WHERE k.b > 2;
        )SQL"));
        const auto drop = qScopeGuard([this] { dropSchemasKandM(); });
        const QMap<QString, QString> got = schemasKandM({ObjectKind::View});
        const QMap<QString, QString> expected = {
            {QStringLiteral("own"), QStringLiteral("内容一致")},
            {QStringLiteral("other"), QStringLiteral("内容一致")},
            {QStringLiteral("joined"), QStringLiteral("内容一致")},
            {QStringLiteral("unaliased"), QStringLiteral("内容一致")},
            {QStringLiteral("differs"), QStringLiteral("内容不一致")},
        };
        QCOMPARE(got, expected);
    }

    // Routine bodies written as BEGIN ATOMIC ... END and rules whose
    // statements give a table an alias that is one schema's name: the same
    // objects in both schemas are equal, in every statement form (SELECT,
    // UPDATE, INSERT ... SELECT, DELETE ... USING, MERGE, WITH, several in
    // one body), with the alias quoted, after AS, or only in an inner query;
    // a real difference in such a body is still found.
    void aliasNamedAsASchemaInBodies()
    {
        // BEGIN ATOMIC bodies are new in 14 and MERGE in 15: an older server
        // is given what it takes (the rule only before 14), the rest as it is.
        const int version = qxtest::serverVersion();
        QString sql = QStringLiteral("CREATE SCHEMA k; CREATE SCHEMA m;");
        for (const QString &s : {QStringLiteral("k"), QStringLiteral("m")}) {
            sql += QStringLiteral("CREATE TABLE %1.t (a int, b int); CREATE TABLE %1.u (a int, b int);"
                                  "CREATE RULE r AS ON DELETE TO %1.u DO ALSO DELETE FROM %1.t k USING %1.t x "
                                  "WHERE k.a = x.b AND k.b = old.b;")
                       .arg(s);
            if (version >= 140000)
                sql += QStringLiteral(R"SQL(
            CREATE FUNCTION %1.fa() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT k.a FROM %1.t k LIMIT 1; END;
            CREATE PROCEDURE %1.pa() LANGUAGE sql BEGIN ATOMIC UPDATE %1.t k SET a = k.a; END;
            CREATE PROCEDURE %1.pother() LANGUAGE sql BEGIN ATOMIC UPDATE %1.t m SET a = m.b; END;
            CREATE PROCEDURE %1.pdelete() LANGUAGE sql
              BEGIN ATOMIC DELETE FROM %1.t x USING %1.u "k" WHERE x.a = "k".a; END;
            CREATE PROCEDURE %1.pmany() LANGUAGE sql BEGIN ATOMIC
              INSERT INTO %1.t (a) SELECT k.a FROM %1.u k;
              WITH w AS (SELECT k.b FROM %1.u k) SELECT k.b FROM w k;
              SELECT x.a FROM %1.t x WHERE x.a IN (SELECT k.b FROM %1.u k);
              DELETE FROM %1.t k USING %1.u x WHERE k.a = x.a; END;
            CREATE FUNCTION %1.fdiffers() RETURNS int LANGUAGE sql
              BEGIN ATOMIC SELECT k.a FROM %1.t k WHERE k.b > %2 LIMIT 1; END;
            )SQL").arg(s, s == QLatin1String("k") ? QStringLiteral("1") : QStringLiteral("2"));
            if (version >= 150000)
                sql += QStringLiteral(R"SQL(
            CREATE PROCEDURE %1.pmerge() LANGUAGE sql BEGIN ATOMIC
              MERGE INTO %1.t AS k USING %1.u s ON s.a = k.a
                WHEN MATCHED THEN UPDATE SET b = k.b + s.b WHEN NOT MATCHED THEN INSERT (a) VALUES (s.a); END;
            )SQL").arg(s);
        }
        qxtest::execOn(db1, sql);
        const auto drop = qScopeGuard([this] { dropSchemasKandM(); });
        const QMap<QString, QString> got = schemasKandM({ObjectKind::Function, ObjectKind::Rule});
        const QString equal = QStringLiteral("内容一致");
        QMap<QString, QString> expected = {{QStringLiteral("r"), equal}};
        if (version >= 140000) {
            for (const char *name : {"fa", "pa", "pother", "pdelete", "pmany"})
                expected.insert(QString::fromLatin1(name), equal);
            expected.insert(QStringLiteral("fdiffers"), QStringLiteral("内容不一致"));
        }
        if (version >= 150000)
            expected.insert(QStringLiteral("pmerge"), equal);
        QCOMPARE(got, expected);
    }

    // Names the server writes before a "." that are no schema, in a place
    // named like them: a routine's parameter under the routine's name in a
    // body written in SQL (a function named as its schema), the rows of a
    // trigger's condition and of a rule in a schema named new or old. Each
    // side is the same objects in its own schema (the first one's against
    // m): equal; an object with a real difference (a constant, the row
    // read, the parameter used) differs.
    void namesWrittenBeforeADot_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("objects");   // %1 the schema, %2 a constant, %3 a row
        QTest::addColumn<QStringList>("differing");
        const QString routines = QStringLiteral(R"SQL(
            CREATE TABLE %1.t (a int, b int);
            CREATE FUNCTION %1.k(p int) RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT t.a FROM %1.t WHERE t.b = p; END;
            CREATE FUNCTION %1.k(p int, q int) RETURNS int LANGUAGE sql RETURN (SELECT t.a FROM %1.t WHERE t.b = p + q);
            CREATE PROCEDURE %1.k(p int, "Q" text) LANGUAGE sql
              BEGIN ATOMIC INSERT INTO %1.t VALUES (p, length("Q")); UPDATE %1.t SET a = p WHERE t.b = length("Q"); END;
            CREATE FUNCTION %1.k(p text) RETURNS int LANGUAGE sql
              BEGIN ATOMIC SELECT t.a FROM %1.t WHERE t.b = length(p) + %2; END;
            CREATE FUNCTION %1.k(p int, q int, r int) RETURNS int LANGUAGE sql
              BEGIN ATOMIC SELECT t.a FROM %1.t WHERE t.b = %3; END;
            )SQL");
        const QString rows = QStringLiteral(R"SQL(
            CREATE TABLE %1.t (a int, b int);
            CREATE FUNCTION %1.tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;
            CREATE TRIGGER same BEFORE UPDATE ON %1.t FOR EACH ROW
              WHEN (new.a IS DISTINCT FROM old.a AND old.* IS DISTINCT FROM new.*) EXECUTE FUNCTION %1.tf();
            CREATE TRIGGER differs BEFORE UPDATE ON %1.t FOR EACH ROW WHEN (%3.a > 0) EXECUTE FUNCTION %1.tf();
            CREATE RULE same AS ON UPDATE TO %1.t WHERE new.a > 0 DO ALSO INSERT INTO %1.t VALUES (new.a, old.b);
            CREATE RULE many AS ON INSERT TO %1.t
              DO INSTEAD (INSERT INTO %1.t VALUES (new.b, new.a); NOTIFY x; UPDATE %1.t SET b = new.b WHERE t.a = new.a);
            CREATE RULE manyif AS ON INSERT TO %1.t WHERE new.a < 0
              DO INSTEAD (INSERT INTO %1.t VALUES (new.b, new.a); UPDATE %1.t SET b = new.b WHERE t.a = new.a);
            CREATE RULE differs AS ON UPDATE TO %1.t DO ALSO INSERT INTO %1.t VALUES (%3.a, 0);
            CREATE RULE constant AS ON DELETE TO %1.t DO ALSO NOTIFY x%2;
            )SQL");
        QTest::newRow("function named as its schema")
            << "k" << routines << QStringList{"FUNCTION k(text)", "FUNCTION k(int4,int4,int4)"};
        QTest::newRow("schema new") << "new" << rows << QStringList{"TRIGGER differs(t)", "RULE differs(t)", "RULE constant(t)"};
        QTest::newRow("schema old") << "old" << rows << QStringList{"TRIGGER differs(t)", "RULE differs(t)", "RULE constant(t)"};
    }
    void namesWrittenBeforeADot()
    {
        QFETCH(QString, schema);
        QFETCH(QString, objects);
        QFETCH(QStringList, differing);
        // the first schema's objects use the constant 1 and the row new (the
        // parameter p), the other's 2 and old (q)
        const bool routine = schema == QLatin1String("k");
        if (routine && qxtest::serverVersion() < 140000)
            QSKIP(qPrintable(QStringLiteral("routine bodies in SQL (BEGIN ATOMIC, RETURN) are new in PostgreSQL 14; "
                                            "the server is %1").arg(qxtest::serverMajor())));
        qxtest::execOn(db1, QStringLiteral("CREATE SCHEMA %1; CREATE SCHEMA m;").arg(schema)
                                + objects.arg(schema, QStringLiteral("1"), routine ? QStringLiteral("p") : QStringLiteral("new"))
                                + objects.arg(QStringLiteral("m"), QStringLiteral("2"), routine ? QStringLiteral("q") : QStringLiteral("old")));
        const auto drop = qScopeGuard([&] {
            qxtest::execOn(db1, QStringLiteral("DROP SCHEMA %1 CASCADE; DROP SCHEMA m CASCADE").arg(schema));
        });
        compare::Request r;
        r.side1 = {&conn1, schema, QStringLiteral("public")};
        r.side2 = {&conn1, QStringLiteral("m"), QStringLiteral("public")};
        r.codes = {ObjectKind::Function, ObjectKind::Trigger, ObjectKind::Rule};
        bool stopped = true;
        QMap<QString, QString> got, expected;
        for (const compare::CompRow &row : compare::Compare(r, {}, {}, &stopped)) {
            const QString key = row.kind + QLatin1Char(' ') + row.name + QLatin1Char('(') + row.sup1 + QLatin1Char(')');
            got.insert(key, compare::VerdictText(row.verdict));
            expected.insert(key, QStringLiteral("内容一致"));
        }
        QVERIFY(!stopped);
        for (const QString &key : differing)
            expected.insert(key, QStringLiteral("内容不一致"));
        QCOMPARE(got, expected);
        QVERIFY2(got.size() >= differing.size() + 2, qPrintable(QStringList(got.keys()).join(QLatin1Char(','))));
        // the rules of several actions, the conditional one too, are compared
        if (!routine)
            QVERIFY2(got.contains(QStringLiteral("RULE many(t)")) && got.contains(QStringLiteral("RULE manyif(t)")),
                     qPrintable(QStringList(got.keys()).join(QLatin1Char(','))));
    }

    // What the comparison must see: parameter names and defaults, VARIADIC,
    // a rule's word holding the schema's name, a domain's check, a domain on
    // one side; a sequence that only stands elsewhere keeps its definition
    // equal and shows both values.
    void headersRulesDomainsSequences()
    {
        const QString base = QStringLiteral(R"SQL(
            CREATE SCHEMA keep;
            CREATE TABLE keep.t (id int);
            CREATE FUNCTION keep.f(%1 int, %2 int DEFAULT %3) RETURNS int LANGUAGE sql AS $$SELECT 1$$;
            CREATE FUNCTION keep.g(%4 int[]) RETURNS int LANGUAGE sql AS $$SELECT 1$$;
            CREATE RULE r AS ON DELETE TO keep.t DO ALSO NOTIFY %5;
            CREATE DOMAIN keep.d AS int CHECK (VALUE > %6);
            CREATE SEQUENCE keep.s;
        )SQL");
        auto fill = [&base](const QStringList &v) {
            QString sql = base;
            for (int i = 0; i < v.size(); ++i)
                sql.replace(QLatin1Char('%') + QString::number(i + 1), v.at(i));
            return sql;
        };
        qxtest::execOn(db1, fill({"a", "b", "1", "VARIADIC a", "keeps", "0"})
                               + QStringLiteral("CREATE DOMAIN keep.only1 AS text; SELECT setval('keep.s', 5);"));
        qxtest::execOn(db2, fill({"p", "q", "99", "a", "s", "1"}));
        struct Drop {
            QString db1, db2;
            ~Drop()
            {
                qxtest::execOn(db1, QStringLiteral("DROP SCHEMA keep CASCADE"));
                qxtest::execOn(db2, QStringLiteral("DROP SCHEMA keep CASCADE"));
            }
        } drop{db1, db2};
        QVector<compare::CompRow> rows;
        const QMap<QString, QString> got = run(QStringLiteral("keep"), QStringLiteral("keep"), &rows);
        const QMap<QString, QString> expected = {
            {QStringLiteral("FUNCTION f(int4,int4)"), QStringLiteral("内容不一致")},
            {QStringLiteral("FUNCTION g(_int4)"), QStringLiteral("内容不一致")},
            {QStringLiteral("RULE r(t)"), QStringLiteral("内容不一致")},
            {QStringLiteral("TYPE d()"), QStringLiteral("内容不一致")},
            {QStringLiteral("TYPE only1()"), QStringLiteral("比較先１にのみ存在")},
            {QStringLiteral("TABLE t()"), QStringLiteral("内容一致")},
            {QStringLiteral("SEQUENCE s(現在値 5)"), QStringLiteral("内容一致")},
        };
        QCOMPARE(got, expected);
        for (const compare::CompRow &row : rows)
            if (row.kind == QLatin1String("SEQUENCE"))
                QCOMPARE(row.sup2, QStringLiteral("現在値 -"));
    }

    // Changes on side 2 found as different or one-sided; the rest equal;
    // an object whose script cannot be written (gone meanwhile) is an
    // error, never equal.
    void changesFound()
    {
        qxtest::execOn(db2, QStringLiteral(R"SQL(
            ALTER TABLE cmp.t1 ALTER COLUMN c TYPE varchar(20);
            CREATE INDEX t1_c ON cmp.t1 (c);
            CREATE OR REPLACE FUNCTION cmp.f1(x int) RETURNS int LANGUAGE sql AS $$SELECT x + 2$$;
            GRANT SELECT ON cmp.t2 TO %1;
            GRANT EXECUTE ON FUNCTION cmp.f1(text) TO %1;
            DROP AGGREGATE cmp.total(int);
            CREATE AGGREGATE cmp.total(int) (SFUNC = int4pl, STYPE = int, INITCOND = '1');
            CREATE AGGREGATE cmp.extra(int) (SFUNC = int4pl, STYPE = int);
        )SQL").arg(reader));
        bool dropped = false;
        const QMap<QString, QString> got = run(QStringLiteral("cmp"), QStringLiteral("cmp"), nullptr, [&](const QString &) {
            // after the lists are read, before the scripts are
            if (!dropped)
                qxtest::execOn(db2, QStringLiteral("DROP TABLE cmp.t_gone"));
            dropped = true;
        });
        const QMap<QString, QString> changed = {
            {QStringLiteral("TABLE t1()"), QStringLiteral("内容不一致")},
            {QStringLiteral("INDEX t1_c()"), QStringLiteral("比較先２にのみ存在")},
            {QStringLiteral("FUNCTION f1(int4)"), QStringLiteral("内容不一致")},
            {QStringLiteral("FUNCTION f1(text)"), QStringLiteral("内容不一致")},
            {QStringLiteral("TABLE t2()"), QStringLiteral("内容不一致")},
            {QStringLiteral("FUNCTION total(int4)"), QStringLiteral("内容不一致")},
            {QStringLiteral("FUNCTION extra(int4)"), QStringLiteral("比較先２にのみ存在")},
            {QStringLiteral("TABLE t_gone()"), QStringLiteral("比較エラー")},
        };
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            QVERIFY2(got.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(": ") + got.value(it.key())));
        for (auto it = got.cbegin(); it != got.cend(); ++it)
            if (!changed.contains(it.key()))
                QVERIFY2(it.value() == QStringLiteral("内容一致"), qPrintable(it.key() + QStringLiteral(": ") + it.value()));
        QVERIFY(got.contains(QStringLiteral("VIEW v1()")));
    }
};

QX_TEST_MAIN(TestCompareDb)
#include "tst_compare_db.moc"
