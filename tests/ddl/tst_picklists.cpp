#include "qxtest.h"
#include "catalogsession.h"

#include "ddl/picklists.h"
#include "ddl/typednames.h"
#include "platform/pg/pgconnection.h"

using sqltext::NameCase;

// The definition windows' pick lists and defaults read from a schema whose
// contents are known: names kept byte for byte, only the kinds each list
// offers, in the order the windows show them.
class TestPickLists : public QObject
{
    Q_OBJECT

    QString db;
    pg::Connection conn;
    const QString role = QStringLiteral("Pick \"Ro le\"");

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        db = qxtest::createDatabase(QStringLiteral("picklists"));
        ddltest::connectTo(conn, db);
        ddltest::exec(conn, QStringLiteral(
            "CREATE SCHEMA \"Pk \"\"S\"\"\"; CREATE SCHEMA b;"
            "CREATE TABLE \"Pk \"\"S\"\"\".\"T a\" (a int, gone int, b varchar(5), c numeric(4,1), PRIMARY KEY (c, a));"
            "ALTER TABLE \"Pk \"\"S\"\"\".\"T a\" DROP COLUMN gone;"
            "CREATE INDEX \"Ix 1\" ON \"Pk \"\"S\"\"\".\"T a\" (c, lower(b));"
            "CREATE TABLE \"Pk \"\"S\"\"\".p (a int) PARTITION BY RANGE (a);"
            "CREATE TABLE b.plain (a int);"
            "CREATE FOREIGN DATA WRAPPER pick_fdw; CREATE SERVER pick_srv FOREIGN DATA WRAPPER pick_fdw;"
            "CREATE FOREIGN TABLE \"Pk \"\"S\"\"\".f (a int) SERVER pick_srv;"
            "CREATE VIEW \"Pk \"\"S\"\"\".v AS SELECT 1 AS a;"
            "CREATE MATERIALIZED VIEW \"Pk \"\"S\"\"\".m AS SELECT 1 AS a;"
            "CREATE FUNCTION \"Pk \"\"S\"\"\".\"Trg 2\"() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE FUNCTION \"Pk \"\"S\"\"\".atrg() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE FUNCTION \"Pk \"\"S\"\"\".notrg() RETURNS int LANGUAGE sql AS 'SELECT 1';"
            "CREATE FUNCTION b.btrg() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TYPE b.mood AS ENUM ('x'); CREATE DOMAIN public.inte AS integer;"));
        qxtest::execOn(db, QStringLiteral("CREATE ROLE \"Pick \"\"Ro le\"\"\""));
    }
    void cleanupTestCase()
    {
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS \"Pick \"\"Ro le\"\"\""));
    }

    // Tables and partitioned tables of every user schema, no view, foreign
    // table or the server's own tables, by schema then name.
    void qualifiedTables()
    {
        QCOMPARE(ddl::qualifiedTableTexts(conn, NameCase::Lower),
                 (QStringList{"\"Pk \"\"S\"\"\".\"T a\"", "\"Pk \"\"S\"\"\".p", "b.plain"}));
        QCOMPARE(ddl::qualifiedTableTexts(conn, NameCase::Quoted),
                 (QStringList{"\"Pk \"\"S\"\"\".\"T a\"", "\"Pk \"\"S\"\"\".\"p\"", "\"b\".\"plain\""}));
    }

    // A text typed into a type cell is a type where the server reads it as
    // one in a column definition (the server is asked too, so that each
    // row's answer is the server's): its grammar's spellings, names through
    // the search path or with their schema, arrays and modifiers.
    void typedTypes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("isType");
        const struct {
            const char *typed;
            bool isType;
        } rows[] = {
            {"int4", true}, {"INT4", true}, {"int", true}, {"integer", true}, {"bool", true},
            {"double precision", true}, {"double", false}, {"character v", false}, {"tex", false}, {"numer", false},
            {"character varying(10)", true}, {"varchar(10)", true}, {"national character varying(3)", true},
            {"bit varying(5)", true}, {"float(24)", true}, {"numeric(10,2)", true},
            {"timestamp", true}, {"timestamp(3) with time zone", true}, {"timestamp with", false},
            {"timestamptz", true}, {"time", true}, {"interval day to second(3)", true}, {"interval day to", false},
            {"int4[]", true}, {"text[][]", true}, {"int array", true}, {"int4[", false},
            {"serial", true}, {"bigserial", true},
            {"\"int4\"", true}, {"\"integer\"", false}, {"pg_catalog.int4", true},
            {"b.mood", true}, {"b.\"mood\"", true}, {"mood", false}, {"b.mo", false}, {"inte", true},
            {"int4; select", false},
        };
        for (const auto &r : rows)
            QTest::newRow(r.typed) << QString::fromUtf8(r.typed) << r.isType;
    }
    void typedTypes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, isType);
        bool taken = true;
        try {
            ddltest::exec(conn, QStringLiteral("CREATE TEMP TABLE typed_t (c %1); DROP TABLE typed_t").arg(typed));
        } catch (const std::exception &) {
            taken = false;
        }
        QCOMPARE(taken, isType);
        static const ddl::KnownTypes known = ddl::knownTypes(conn);
        QVERIFY(known.read);
        QCOMPARE(ddl::readsAsColumnType(typed, known), isType);
    }

    void triggerRelationKind_data()
    {
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("kind");
        QTest::newRow("table") << "T a" << "TABLE";
        QTest::newRow("partitioned table") << "p" << "TABLE";
        QTest::newRow("foreign table") << "f" << "TABLE";
        QTest::newRow("view") << "v" << "VIEW";
        QTest::newRow("materialized view: no trigger") << "m" << "";
        QTest::newRow("index: no trigger") << "Ix 1" << "";
        QTest::newRow("name in another case") << "t a" << "";
    }
    void triggerRelationKind()
    {
        QFETCH(QString, relation);
        QFETCH(QString, kind);
        QCOMPARE(ddl::triggerRelationKind(conn, {QStringLiteral("Pk \"S\""), relation}), kind);
    }

    void namesAndColumns()
    {
        const QString schema = QStringLiteral("Pk \"S\"");
        // trigger functions of the schema only, by name
        QCOMPARE(ddl::triggerFunctionNames(conn, schema), (QStringList{"Trg 2", "atrg"}));
        // primary key columns in column order, not key order; the dropped
        // column is no column
        QCOMPARE(ddl::primaryKeyColumnNames(conn, {schema, "T a"}), (QStringList{"a", "c"}));
        QCOMPARE(ddl::columnTypes(conn, ObjectKind::Table, {schema, "T a"}),
                 (QVector<QPair<QString, QString>>{
                     {"a", "integer"}, {"b", "character varying(5)"}, {"c", "numeric(4,1)"}}));
        QCOMPARE(ddl::columnTypes(conn, ObjectKind::View, {schema, "m"}),
                 (QVector<QPair<QString, QString>>{{"a", "integer"}}));
        // an index's columns, its expression under the server's name for it
        QCOMPARE(ddl::columnTypes(conn, ObjectKind::Index, {schema, "Ix 1"}),
                 (QVector<QPair<QString, QString>>{{"c", "numeric(4,1)"}, {"lower", "text"}}));
        // a table asked for as an index has none
        QVERIFY(ddl::columnTypes(conn, ObjectKind::Index, {schema, "T a"}).isEmpty());
        const QStringList roles = ddl::roleNames(conn);
        QVERIFY(roles.contains(role));
        QStringList sorted = roles;
        std::sort(sorted.begin(), sorted.end(), [](const QString &x, const QString &y) {
            return x.toUtf8() < y.toUtf8();
        });
        QCOMPARE(roles, sorted);
        QCOMPARE(ddl::databaseTablespace(conn), QStringLiteral("pg_default"));
    }
};

QX_TEST_MAIN(TestPickLists)
#include "tst_picklists.moc"
