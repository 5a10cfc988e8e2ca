#include "qxtest.h"
#include "catalogsession.h"

#include "ddl/admin.h"
#include "ddl/data.h"
#include "ddl/datatools.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

// The reads and statements of the administration windows, the data tools
// and the data grid, run on the real server and read back over a second
// connection.
class TestAdminCatalog : public QObject
{
    Q_OBJECT

    QString db;
    QString sfx; // role and tablespace names are global to the cluster
    pg::Connection conn;
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    QStringList roles;
    QStringList tablespaces;

    void exec(const QString &sql) { ddltest::exec(conn, sql); }

    // Every row of `sql` as its columns joined by "|".
    QStringList rows(const QString &sql, const QStringList &params = {})
    {
        pg::Query q(&conn);
        q.setSQL(sql);
        for (int i = 0; i < params.size(); i += 2)
            q.paramByName(params.at(i)).setAsString(params.at(i + 1));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cols;
            for (int c = 0; c < q.fieldCount(); ++c)
                cols << q.fields(c).asString();
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

    // An empty folder the server may use for a tablespace (owned by the
    // server's user); empty when none can be made.
    QString serverFolder()
    {
        const QString data = ddltest::value(conn, QStringLiteral("SHOW data_directory"));
        struct stat st {};
        if (::stat(QFile::encodeName(data).constData(), &st) != 0)
            return QString();
        auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qxtbs-XXXXXX"));
        if (!dir->isValid() || ::chown(QFile::encodeName(dir->path()).constData(), st.st_uid, st.st_gid) != 0)
            return QString();
        const QString path = dir->path();
        dirs.push_back(std::move(dir));
        return path;
    }

    quint32 oidOf(const QString &regclass)
    {
        return ddltest::value(conn, QStringLiteral("SELECT CAST(CAST(%1 AS regclass) AS oid)").arg(regclass)).toUInt();
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        db = qxtest::createDatabase(QStringLiteral("admincat"));
        sfx = QStringLiteral("_%1").arg(QRandomGenerator::global()->bounded(1000000));
        ddltest::connectTo(conn, db);
        // a schema of the user's whose name starts with "pg" but not "pg_"
        exec(QStringLiteral("CREATE SCHEMA pgx; CREATE TABLE pgx.t (a int);"
                            "CREATE SCHEMA \"s p\"; CREATE TABLE \"s p\".\"T 1\" (id int, gone int, \"Name x\" text);"
                            "ALTER TABLE \"s p\".\"T 1\" DROP COLUMN gone;"
                            "CREATE TABLE \"s p\".parted (k int, v varchar(5)) PARTITION BY RANGE (k);"
                            "CREATE VIEW \"s p\".v AS SELECT id FROM \"s p\".\"T 1\""));
    }
    void cleanupTestCase()
    {
        conn.disconnect();
        for (const QString &t : std::as_const(tablespaces))
            qxtest::execOn(db, QStringLiteral("DROP TABLESPACE IF EXISTS \"%1\"").arg(t));
        for (const QString &r : std::as_const(roles))
            qxtest::execOn(db, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(r));
    }

    // The backup window offers the user's schemas and their tables, and
    // pg_catalog; the server's own pg_* schemas stay out, while a schema of
    // the user's named "pgx" stays in ("_" is no wildcard there).
    void backupLists()
    {
        try {
            QCOMPARE(rows(ddl::backupSchemasSQL()), QStringList({QStringLiteral("information_schema"),
                                                                QStringLiteral("pg_catalog"), QStringLiteral("pgx"),
                                                                QStringLiteral("public"), QStringLiteral("s p")}));
            QStringList tables;
            for (const QString &r : rows(ddl::backupTablesSQL())) {
                QVERIFY2(!r.startsWith(QLatin1String("pg_toast")), qPrintable(r));
                if (!r.startsWith(QLatin1String("pg_catalog|")) && !r.startsWith(QLatin1String("information_schema|")))
                    tables << r;
            }
            QCOMPARE(tables, QStringList({QStringLiteral("pgx|t"), QStringLiteral("s p|T 1"), QStringLiteral("s p|parted")}));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // The loader lists the live columns of a table or partitioned table in
    // column order with their type names; a view or a missing table has none.
    void loaderColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("dropped column skipped") << QStringLiteral("T 1")
                                                << QStringList({QStringLiteral("id|int4"), QStringLiteral("Name x|text")});
        QTest::newRow("partitioned") << QStringLiteral("parted")
                                     << QStringList({QStringLiteral("k|int4"), QStringLiteral("v|varchar")});
        QTest::newRow("view") << QStringLiteral("v") << QStringList();
        QTest::newRow("missing") << QStringLiteral("t 1") << QStringList();
    }
    void loaderColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        try {
            QCOMPARE(rows(ddl::loaderColumnsSQL(), {QStringLiteral("SCHEMA"), QStringLiteral("s p"), QStringLiteral("TABLE"), table}),
                     expected);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A user, role, schema or tablespace renamed in place: the object is
    // found under the new name, byte for byte, and no longer under the old.
    void renameInPlace_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("create");   // %1: the name
        QTest::addColumn<QString>("catalog");  // counts the rows of name %1
        const QString role = QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'");
        QTest::newRow("user") << int(ObjectKind::Users) << QStringLiteral("CREATE USER \"%1\"") << role;
        QTest::newRow("role") << int(ObjectKind::Role) << QStringLiteral("CREATE ROLE \"%1\"") << role;
        QTest::newRow("schema") << int(ObjectKind::Schema) << QStringLiteral("CREATE SCHEMA \"%1\"")
                                << QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = '%1'");
        QTest::newRow("tablespace") << int(ObjectKind::Tablespace)
                                    << QStringLiteral("CREATE TABLESPACE \"%1\" LOCATION '%2'")
                                    << QStringLiteral("SELECT count(*) FROM pg_tablespace WHERE spcname = '%1'");
    }
    void renameInPlace()
    {
        QFETCH(int, kind);
        QFETCH(QString, create);
        QFETCH(QString, catalog);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString old = QStringLiteral("old_") + tag + sfx;
        const QString now = QStringLiteral("Ne w\"名前 ") + tag + sfx;
        QString quotedNow = now;
        quotedNow.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        try {
            if (kind == ObjectKind::Tablespace) {
                const QString location = serverFolder();
                QVERIFY(!location.isEmpty());
                qxtest::execOn(db, create.arg(old, location));
                tablespaces << old << quotedNow;
            } else {
                exec(create.arg(old));
                if (kind != ObjectKind::Schema)
                    roles << old << quotedNow;
            }
            const QString sql = ddl::renameSQL(ObjectKind::Code(kind), old, now, sqltext::NameCase::Lower);
            exec(sql);
            qxtest::Peer peer(db);
            QCOMPARE(peer.value(catalog.arg(old)), QStringLiteral("0"));
            QCOMPARE(peer.value(catalog.arg(now)), QStringLiteral("1"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QCOMPARE(ddl::renameSQL(ObjectKind::Table, old, now, sqltext::NameCase::Lower), QString());
    }

    // ANALYZE of chosen columns gathers statistics for those columns only;
    // without columns, for every column.
    void analyzeColumns()
    {
        try {
            exec(QStringLiteral("CREATE TABLE \"s p\".\"An a\" (a int, \"Mixed Col\" text, b int);"
                                "INSERT INTO \"s p\".\"An a\" SELECT g, g::text, g FROM generate_series(1, 50) g"));
            const QString stats =
                QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attname::text COLLATE \"C\") FROM pg_stats "
                               "WHERE schemaname = 's p' AND tablename = 'An a'");
            qxtest::Peer peer(db);
            exec(ddl::analyzeSQL({QStringLiteral("s p"), QStringLiteral("An a")}, {QStringLiteral("Mixed Col")},
                                 sqltext::NameCase::Lower));
            QCOMPARE(peer.value(stats), QStringLiteral("Mixed Col"));
            exec(ddl::analyzeSQL({QStringLiteral("s p"), QStringLiteral("An a")}, {}, sqltext::NameCase::Quoted));
            QCOMPARE(peer.value(stats), QStringLiteral("Mixed Col,a,b"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // Who may log in, who is a superuser, what the logged-on user may do.
    void roleReads()
    {
        try {
            const QString login = QStringLiteral("login") + sfx, nologin = QStringLiteral("nologin") + sfx;
            exec(QStringLiteral("CREATE ROLE %1 LOGIN; CREATE ROLE %2 NOLOGIN").arg(login, nologin));
            roles << login << nologin;
            const QStringList logins = ddl::loginRoleNames(conn);
            QVERIFY(logins.contains(login));
            QVERIFY(!logins.contains(nologin));
            const QString me = conn.param(QStringLiteral("User_Name"));
            const bool super = ddltest::value(conn, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"))
                == QLatin1String("t");
            QCOMPARE(ddl::isSuperuser(conn, me), super);
            QCOMPARE(ddl::isSuperuser(conn, login), false);
            QCOMPARE(ddl::isSuperuser(conn, QStringLiteral("no such") + sfx), false);
            QCOMPARE(ddl::currentRoleRights(conn).superuser, super);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // What the grid learns of a result's table before it edits rows: the
    // live columns by number, which of them the server fills, and the
    // primary key in key order.
    void editableTable()
    {
        try {
            // a generated column is new in PostgreSQL 12: a plain one before
            const bool generated = qxtest::serverVersion() >= 120000;
            exec(QStringLiteral("CREATE TABLE \"s p\".ed (a int, b text%1, "
                                "c int GENERATED ALWAYS AS IDENTITY, d int, e int, f int GENERATED BY DEFAULT AS IDENTITY, "
                                "PRIMARY KEY (e, a)); ALTER TABLE \"s p\".ed DROP COLUMN d")
                     .arg(generated ? QStringLiteral(" GENERATED ALWAYS AS (a::text) STORED") : QString()));
            const ddl::EditableTable t = ddl::loadEditableTable(conn, oidOf(QStringLiteral("'\"s p\".ed'")));
            QVERIFY(t.found);
            QCOMPARE(t.schema, QStringLiteral("s p"));
            QCOMPARE(t.name, QStringLiteral("ed"));
            QVERIFY(t.plainTable);
            QStringList cols;
            for (const ddl::EditableColumn &c : t.columns)
                cols << QStringLiteral("%1 %2%3%4").arg(c.attnum).arg(c.name, c.generated ? QStringLiteral(" gen") : QString(),
                                                       c.identityAlways ? QStringLiteral(" always") : QString());
            QCOMPARE(cols, QStringList({QStringLiteral("1 a"), generated ? QStringLiteral("2 b gen") : QStringLiteral("2 b"),
                                        QStringLiteral("3 c always"),
                                        QStringLiteral("5 e"), QStringLiteral("6 f")}));
            QCOMPARE(t.primaryKey, QVector<int>({5, 1}));

            const ddl::EditableTable v = ddl::loadEditableTable(conn, oidOf(QStringLiteral("'\"s p\".v'")));
            QVERIFY(v.found);
            QVERIFY(!v.plainTable);
            QVERIFY(v.primaryKey.isEmpty());
            QVERIFY(!ddl::loadEditableTable(conn, 1).found);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
};

QX_TEST_MAIN(TestAdminCatalog)
#include "tst_admincatalog.moc"
