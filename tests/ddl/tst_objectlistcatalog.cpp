#include "qxtest.h"
#include "catalogsession.h"

#include "ddl/objectlist.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

#include <QRandomGenerator>

// The object list's list of every kind, run on the server over a schema that
// holds each kind the list shows and the objects it must leave out: the rows
// are compared with what the catalog holds, written out by hand.
class TestObjectListCatalog : public QObject
{
    Q_OBJECT

    QString db;
    QString owner; // a second role owns some objects (role names are global to the cluster)
    pg::Connection conn;

    void exec(const QString &sql) { ddltest::exec(conn, sql); }

    // The rows of the statement as "KIND|name|schema|table|owner|comment",
    // argument type rows as "#ARGTYPE|type|schema", sorted.
    QStringList rows(const QString &sql)
    {
        pg::Query q(&conn);
        q.setParamCreation(false);
        q.setSQL(sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            if (q.fields(0).asString() == ddl::ObjectListArgumentTypeRow) {
                out << QStringList{q.fields(0).asString(), q.fields(1).asString(), q.fields(2).asString()}.join('|');
                continue;
            }
            QString owner = q.fields(8).asString();
            if (owner == this->owner)
                owner = QStringLiteral("<owner>");
            out << QStringList{q.fields(0).asString(), q.fields(1).asString(), q.fields(2).asString(),
                               q.fields(5).asString(), owner, q.fields(9).asString()}
                       .join('|');
        }
        out.sort();
        return out;
    }

    // What schema k holds, as the list must show it (user "me"), on the
    // test server: what its version lacks is not there.
    static QStringList schemaK()
    {
        const int version = qxtest::serverVersion();
        QStringList all = {
            "#ARGTYPE|_rg|k",               // the multirange constructors' arguments
            "#ARGTYPE|float8|pg_catalog",   // the range type's constructors
            "#ARGTYPE|int4|pg_catalog",     // f, ag
            "#ARGTYPE|numeric|pg_catalog",  // f's OUT argument
            "#ARGTYPE|rg|k",                // the multirange constructor
            "#ARGTYPE|t|k",                 // pr's argument: a table's row type
            "#ARGTYPE|text|pg_catalog",
            "CONSTRAINT|dm_pos|k|||",       // a domain's check: no table
            "CONSTRAINT|t_n_check|k|t|me|check comment",
            "CONSTRAINT|t_pkey|k|t|me|",
            "CONSTRAINT|t_v_key|k|t|me|",
            "CONSTRAINT|u_id_fkey|k|u|me|",
            "CONSTRAINT|u_x_excl|k|u|me|",
            "FUNCTION|ag|k||me|",
            "FUNCTION|f|k||<owner>|function comment",
            "FUNCTION|pr|k||me|",
            "FUNCTION|rg_multirange|k||me|",
            "FUNCTION|rg_multirange|k||me|",
            "FUNCTION|rg_multirange|k||me|",
            "FUNCTION|rg|k||me|",
            "FUNCTION|rg|k||me|",
            "FUNCTION|trgf|k||me|",
            "INDEX|p1_d_idx|k||me|",
            "INDEX|p_d|k||me|",
            "INDEX|t_pkey|k||me|",
            "INDEX|t_v_key|k||me|",
            "INDEX|t_v_lower|k||me|index comment",
            "INDEX|u_x_excl|k||me|",
            "RULE|r|k|t|me|rule comment",
            "SEQUENCE|s|k||<owner>|sequence comment",
            "TABLE|ft|k||me|",
            "TABLE|p1|k||me|",
            "TABLE|p|k||me|",
            "TABLE|t|k||me|table comment",
            "TABLE|u|k||me|",
            "TRIGGER|ctr|k|t|me|",          // a constraint trigger is the user's
            "TRIGGER|ptr|k|p|me|",          // not its clone on the partition
            "TRIGGER|tr|k|t|me|trigger comment",
            "TRIGGER|vtr|k|v|me|",
            "TYPE|comp|k||me|",
            "TYPE|dm|k||me|",
            "TYPE|en|k||me|enum comment",
            "TYPE|rg|k||me|",
            "TYPE|shell_t|k||me|",
            "VIEW|mv|k||me|",
            "VIEW|v|k||me|view comment",
        };
        QStringList missing;
        if (version < 140000)   // multiranges
            missing << "#ARGTYPE|_rg|k" << "#ARGTYPE|rg|k" << "FUNCTION|rg_multirange|k||me|";
        if (version < 130000)
            missing << "TRIGGER|ptr|k|p|me|";
        if (version < 110000)
            missing << "#ARGTYPE|t|k" << "FUNCTION|pr|k||me|" << "INDEX|p1_d_idx|k||me|" << "INDEX|p_d|k||me|";
        all.removeIf([&](const QString &r) { return missing.contains(r); });
        return all;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        db = qxtest::createDatabase(QStringLiteral("objlistcat"));
        owner = QStringLiteral("objlist_owner_%1").arg(QRandomGenerator::global()->bounded(1000000));
        ddltest::connectTo(conn, db);
        exec(QStringLiteral("CREATE ROLE %1").arg(owner));
        exec(QStringLiteral(R"SQL(
CREATE SCHEMA k; CREATE SCHEMA k2; SET search_path = k;
CREATE TABLE t (id int PRIMARY KEY, v text UNIQUE, n int CHECK (n > 0));
CREATE TABLE u (id int REFERENCES t (id), x int, EXCLUDE USING btree (x WITH =));
CREATE TABLE p (id int, d date) PARTITION BY RANGE (d);
CREATE TABLE p1 PARTITION OF p FOR VALUES FROM ('2020-01-01') TO ('2021-01-01');
CREATE INDEX t_v_lower ON t (lower(v));
CREATE VIEW v AS SELECT id FROM t;
CREATE MATERIALIZED VIEW mv AS SELECT id FROM t;
CREATE SEQUENCE s;
CREATE FUNCTION f(a int, INOUT b text, OUT c numeric) RETURNS record LANGUAGE sql AS 'SELECT b, 1::numeric';
CREATE FUNCTION trgf() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END';
CREATE AGGREGATE ag(int) (SFUNC = int4pl, STYPE = int);
CREATE TYPE comp AS (a int, b text);
CREATE TYPE en AS ENUM ('a', 'b');
CREATE TYPE rg AS RANGE (subtype = float8);
CREATE DOMAIN dm AS int CONSTRAINT dm_pos CHECK (VALUE > 0);
CREATE TYPE shell_t;
CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION trgf();
CREATE CONSTRAINT TRIGGER ctr AFTER INSERT ON t FROM u FOR EACH ROW EXECUTE FUNCTION trgf();
CREATE TRIGGER vtr INSTEAD OF INSERT ON v FOR EACH ROW EXECUTE FUNCTION trgf();
CREATE RULE r AS ON UPDATE TO t DO ALSO NOTHING;
CREATE FOREIGN DATA WRAPPER objlist_fdw;
CREATE SERVER objlist_srv FOREIGN DATA WRAPPER objlist_fdw;
CREATE FOREIGN TABLE ft (a int) SERVER objlist_srv;
COMMENT ON TABLE t IS 'table comment';
COMMENT ON COLUMN t.v IS 'column comment';
COMMENT ON INDEX t_v_lower IS 'index comment';
COMMENT ON VIEW v IS 'view comment';
COMMENT ON SEQUENCE s IS 'sequence comment';
COMMENT ON FUNCTION f(int, text) IS 'function comment';
COMMENT ON TYPE en IS 'enum comment';
COMMENT ON TRIGGER tr ON t IS 'trigger comment';
COMMENT ON RULE r ON t IS 'rule comment';
COMMENT ON CONSTRAINT t_n_check ON t IS 'check comment';
CREATE TABLE k2.ax_yb (a int);
CREATE TABLE k2.axzyb (a int);
CREATE SCHEMA empty_s;
CREATE SCHEMA "Wé ""q"" 日本"; SET search_path = "Wé ""q"" 日本";
CREATE TABLE "表 ""A""" (id int CONSTRAINT "主キー" PRIMARY KEY);
CREATE TYPE "Comp ""c""" AS (a int);
CREATE DOMAIN "Dom" AS text CONSTRAINT "Dom_Chk" CHECK (VALUE <> '');
CREATE FOREIGN TABLE "Ft" (a int CONSTRAINT ft_a_check CHECK (a > 0)) SERVER objlist_srv;
CREATE TABLE "Part" (id int, d int) PARTITION BY LIST (d);
CREATE TABLE "Part_2" PARTITION OF "Part" FOR VALUES IN (2) PARTITION BY LIST (id);
CREATE TABLE "Part_2a" PARTITION OF "Part_2" FOR VALUES IN (1);
ALTER TABLE "Part" ADD CONSTRAINT "Part_Ck" CHECK (id > 0);
CREATE RULE "規則" AS ON DELETE TO "表 ""A""" DO INSTEAD NOTHING;
COMMENT ON TYPE "Comp ""c""" IS 'コメント';
COMMENT ON CONSTRAINT "Dom_Chk" ON DOMAIN "Dom" IS 'domain check';
)SQL"));
        // what older servers lack: an index of a partitioned table and a
        // procedure (11), a row trigger BEFORE on a partitioned table (13)
        exec(qxtest::since(110000, QStringLiteral("SET search_path = k; CREATE INDEX p_d ON p (d);"
                                                  "CREATE PROCEDURE pr(x t) LANGUAGE sql AS 'SELECT 1';"),
                           QStringLiteral("SELECT 1")));
        exec(qxtest::since(130000, qxtest::forServer(QStringLiteral("SET search_path = k;"
                                                  "CREATE TRIGGER ptr BEFORE INSERT ON p FOR EACH ROW EXECUTE FUNCTION trgf();")),
                           QStringLiteral("SELECT 1")));
        exec(QStringLiteral("ALTER SEQUENCE k.s OWNER TO %1; ALTER FUNCTION k.f(int, text) OWNER TO %1").arg(owner));
    }

    void cleanupTestCase()
    {
        conn.disconnect();
        qxtest::execOn(db, QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(owner));
    }

    // The rows of each kind, and only those: the server's own triggers
    // (foreign keys', partition clones), array and row types, a view's
    // "_RETURN" rule and the constraint of a constraint trigger stay out.
    void everyKind_data()
    {
        QTest::addColumn<QString>("schemaCondition");
        QTest::addColumn<QString>("findPattern");
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<QStringList>("expected");
        const QString k = ddl::objectListSchemaCondition(QStringLiteral("k"), 0, {});
        // the catalog SQL of the test server's own version
        const int version = qxtest::serverVersion();
        QTest::newRow("every kind") << k << QStringLiteral("%") << version << schemaK();
        // servers before 13 tell a cloned trigger only by its dependency
        QTest::newRow("server 12") << k << QStringLiteral("%") << qMin(version, 120000) << schemaK();
        QStringList withT;
        for (const QString &r : schemaK()) {
            const QString name = r.section('|', 1, 1);
            if (!r.startsWith('#') && name.startsWith('t'))
                withT << r;
        }
        // the name condition holds for every kind; the argument types of no
        // function listed are sent
        QTest::newRow("names from t") << k << QStringLiteral("t%") << version << withT;
        // "_" of a find text is the character, not any character
        QTest::newRow("find text with _")
            << ddl::objectListSchemaCondition(std::nullopt, 2, {QStringLiteral("k"), QStringLiteral("k2")})
            << ddl::objectListFindPattern(QStringLiteral(" x_y "), true) << version
            << QStringList{QStringLiteral("TABLE|ax_yb|k2||me|")};
        QTest::newRow("other schema") << ddl::objectListSchemaCondition(QStringLiteral("k2"), 0, {})
                                      << QStringLiteral("%") << version
                                      << QStringList{QStringLiteral("TABLE|ax_yb|k2||me|"),
                                                     QStringLiteral("TABLE|axzyb|k2||me|")};
        QTest::newRow("empty schema") << ddl::objectListSchemaCondition(QStringLiteral("empty_s"), 0, {})
                                      << QStringLiteral("%") << version << QStringList();
        // Names with quotes, case and Japanese kept as they are; the
        // constraints of a foreign table, of a partitioned table and of the
        // partitions that inherit it, and of a domain; a composite type.
        const QString q = ddl::objectListSchemaCondition(QStringLiteral("Wé \"q\" 日本"), 0, {});
        const QStringList quoted = {
            QStringLiteral("CONSTRAINT|Dom_Chk|Wé \"q\" 日本|||domain check"),
            QStringLiteral("CONSTRAINT|Part_Ck|Wé \"q\" 日本|Part_2a|me|"),
            QStringLiteral("CONSTRAINT|Part_Ck|Wé \"q\" 日本|Part_2|me|"),
            QStringLiteral("CONSTRAINT|Part_Ck|Wé \"q\" 日本|Part|me|"),
            QStringLiteral("CONSTRAINT|ft_a_check|Wé \"q\" 日本|Ft|me|"),
            QStringLiteral("CONSTRAINT|主キー|Wé \"q\" 日本|表 \"A\"|me|"),
            QStringLiteral("INDEX|主キー|Wé \"q\" 日本||me|"),
            QStringLiteral("RULE|規則|Wé \"q\" 日本|表 \"A\"|me|"),
            QStringLiteral("TABLE|Ft|Wé \"q\" 日本||me|"),
            QStringLiteral("TABLE|Part_2a|Wé \"q\" 日本||me|"),
            QStringLiteral("TABLE|Part_2|Wé \"q\" 日本||me|"),
            QStringLiteral("TABLE|Part|Wé \"q\" 日本||me|"),
            QStringLiteral("TABLE|表 \"A\"|Wé \"q\" 日本||me|"),
            QStringLiteral("TYPE|Comp \"c\"|Wé \"q\" 日本||me|コメント"),
            QStringLiteral("TYPE|Dom|Wé \"q\" 日本||me|"),
        };
        QTest::newRow("quoted names") << q << QStringLiteral("%") << version << quoted;
        // the name condition holds for a domain's constraint as for the domain
        QTest::newRow("names from D") << q << QStringLiteral("D%") << version
                                      << QStringList{quoted.first(), quoted.last()};
    }

    void everyKind()
    {
        QFETCH(QString, schemaCondition);
        QFETCH(QString, findPattern);
        QFETCH(int, serverVersion);
        QFETCH(QStringList, expected);
        const QString me = ddltest::value(conn, QStringLiteral("SELECT current_user"));
        for (QString &e : expected)
            e.replace(QStringLiteral("|me|"), QLatin1Char('|') + me + QLatin1Char('|'));
        expected.sort();
        try {
            QCOMPARE(rows(ddl::objectListAllKindsSQL(schemaCondition, findPattern, serverVersion)), expected);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestObjectListCatalog)
#include "tst_objectlistcatalog.moc"
