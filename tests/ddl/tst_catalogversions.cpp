#include "qxtest.h"
#include "catalogsession.h"

#include "ddl/acl.h"
#include "ddl/completion.h"
#include "ddl/ddlscript.h"
#include "ddl/objectlist.h"
#include "ddl/table.h"
#include "platform/base/objectkind.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "sqltext/sqlquote.h"

#include <QRandomGenerator>

// The catalog reads where the servers' catalogs differ, on whatever server
// the tests run against: the fixture is written in what PostgreSQL 10
// takes, and what only a newer server has is made where the server has it.
// The expectations are the same on every server.
class TestCatalogVersions : public QObject
{
    Q_OBJECT

    QString db;
    QString reader;   // roles are global to the cluster
    pg::Connection conn;

    void exec(const QString &sql) { ddltest::exec(conn, sql); }
    QString value(const QString &sql) { return ddltest::value(conn, sql); }
    int version() const { return conn.serverVersion(); }

    // Column `column` of every row of `sql`, sorted.
    QStringList column(const QString &sql, int column, int kindColumn = -1, const QString &kind = QString())
    {
        pg::Query q(&conn);
        q.setParamCreation(false);
        q.setSQL(sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            if (kindColumn < 0 || q.fields(kindColumn).asString() == kind)
                out << q.fields(column).asString();
        out.sort();
        return out;
    }

    // Runs a script in one transaction, as the table window does; false
    // (and everything rolled back) when a statement fails.
    bool run(const QStringList &script)
    {
        conn.startTransaction();
        try {
            for (const QString &st : ddl::splitScript(script))
                conn.execute(st);
            conn.commit();
            return true;
        } catch (const pg::Error &e) {
            qWarning("%s", qPrintable(e.message()));
            conn.rollback();
            return false;
        }
    }

    ddl::TableDef items(const QString &name = QStringLiteral("items"))
    {
        return ddl::loadTableDef(conn, QStringLiteral("app"), name, sqltext::NameCase::Quoted);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        db = qxtest::createDatabase(QStringLiteral("catver"));
        reader = QStringLiteral("catver_reader_%1").arg(QRandomGenerator::global()->bounded(1000000));
        ddltest::connectTo(conn, db);
        exec(QStringLiteral("CREATE ROLE %1").arg(reader));
    }
    void cleanupTestCase()
    {
        exec(QStringLiteral("DROP SCHEMA IF EXISTS app CASCADE; DROP OWNED BY %1; DROP ROLE %1").arg(reader));
        conn.disconnect();
    }
    // Two NOT NULL columns (one behind the key), a check, a domain with a
    // NOT NULL of its own, a trigger, and views over the table: v3 reads
    // the table itself and through v1, so it stands two deep.
    void init()
    {
        exec(QStringLiteral(
            "DROP SCHEMA IF EXISTS app CASCADE; CREATE SCHEMA app;"
            "CREATE TABLE app.items (id int NOT NULL, qty int NOT NULL CHECK (qty > 0), note text,"
            "  CONSTRAINT items_pk PRIMARY KEY (id));"
            "CREATE VIEW app.v1 AS SELECT id, qty FROM app.items;"
            "CREATE VIEW app.v2 AS SELECT id FROM app.v1;"
            "CREATE VIEW app.v3 AS SELECT v1.id FROM app.v1 JOIN app.items USING (id);"
            "CREATE DOMAIN app.posint AS int NOT NULL CONSTRAINT posint_check CHECK (VALUE > 0);"
            "CREATE FUNCTION app.trg() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END';"
            "CREATE TRIGGER items_trg BEFORE INSERT ON app.items FOR EACH ROW EXECUTE PROCEDURE app.trg();"));
    }

    // The table reader with views over the table: the columns as the
    // server has them and the views each once, in the order they must be
    // made again (by depth, then by age).
    void tableWithViews()
    {
        const ddl::TableDef def = items();
        QVERIFY(def.found);
        QStringList columns;
        for (const ddl::TableColumn &c : def.columns)
            columns << c.name + (c.notNull ? QStringLiteral(" NOT NULL") : QString()) + c.generated;
        QCOMPARE(columns, (QStringList{"id NOT NULL", "qty NOT NULL", "note"}));
        QStringList views;
        for (const ddl::DependentView &v : def.views)
            views << v.schema + QLatin1Char('.') + v.name;
        QCOMPARE(views, (QStringList{"app.v1", "app.v2", "app.v3"}));
        QCOMPARE(def.blockers, QStringList());
    }

    // A NOT NULL is its column's (or its domain's), whether or not the
    // server keeps it as a constraint of its own (tables from 18, domains
    // from 17): no list shows it as a constraint, and the table's script
    // writes it on the column alone.
    void notNullIsTheColumns()
    {
        const QStringList constraints{"items_pk", "items_qty_check", "posint_check"};
        const ddl::TableDef def = items();
        QStringList read;
        for (const ddl::TableConstraint &c : def.constraints)
            read << c.name + QLatin1Char(' ') + c.type;
        QCOMPARE(read, (QStringList{"items_pk p", "items_qty_check c"}));

        // the object list: every kind, and the constraints alone (both layouts)
        const QString schema = ddl::objectListSchemaCondition(QStringLiteral("app"), 0, {});
        QCOMPARE(column(ddl::objectListAllKindsSQL(schema, QStringLiteral("%"), version()), 1, 0,
                        QStringLiteral("CONSTRAINT")),
                 constraints);
        QCOMPARE(column(ddl::objectListAllKindsSQL(schema, QStringLiteral("%"), version()), 1, 0,
                        QStringLiteral("TRIGGER")),
                 QStringList{"items_trg"});
        for (const bool detailed : {true, false})
            QCOMPARE(column(ddl::objectListSQL(ObjectKind::Constraint, detailed, schema, QStringLiteral("%"), version()), 1),
                     constraints);

        // completion and the lookup of a picked name
        QStringList completed;
        for (const ddl::CompletionObject &o : ddl::completionObjects(conn, QStringLiteral("app")))
            if (o.code == ObjectKind::Constraint)
                completed << o.name;
        completed.sort();
        QCOMPARE(completed, constraints);
        QVERIFY(ddl::objectsNamed(conn, QStringLiteral("app"), QStringLiteral("items_id_not_null")).isEmpty());

        // the script: NOT NULL on the columns, no constraint of that kind
        ddl::TableScriptOptions o;
        o.privileges = false;
        const QString script = ddl::createSQL(def, sqltext::NameCase::Quoted, o).join(QLatin1Char('\n'));
        QVERIFY2(!script.contains(QLatin1String("not_null")) && script.count(QLatin1String("NOT NULL")) == 2,
                 qPrintable(script));
    }

    // A stored generated column depends on the columns it is computed from
    // (the server's own dependency from 12 to 14): nothing of that blocks a
    // re-creation, which makes the column again as it was.
    void generatedColumnRecreated()
    {
        if (version() < 120000)
            QSKIP("generated columns come with PostgreSQL 12");
        exec(QStringLiteral("ALTER TABLE app.items ADD COLUMN total int GENERATED ALWAYS AS (qty * 2) STORED;"
                            "INSERT INTO app.items (id, qty) VALUES (1, 3), (2, 4);"));
        const ddl::TableDef before = items();
        QCOMPARE(before.blockers, QStringList());
        ddl::TableDef after = before;
        after.columns.move(2, 0);   // note first
        QVERIFY(ddl::needsRecreate(before, after));
        ddl::RecreateOptions o;
        o.backupName = QStringLiteral("items_0101000000");
        const QStringList script = ddl::recreateSQL(before, after, o, sqltext::NameCase::Quoted);
        QVERIFY2(run(script), qPrintable(script.join(QLatin1Char('\n'))));
        QCOMPARE(qxtest::Peer(db).value(QStringLiteral(
                     "SELECT string_agg(concat_ws(':', note, id, qty, total), ' ' ORDER BY id) FROM app.items")),
                 QStringLiteral("1:3:6 2:4:8"));
        const ddl::TableDef back = items();
        QCOMPARE(back.columns.at(back.columnIndex(QStringLiteral("total"))).generated, QStringLiteral("(qty * 2)"));
        QCOMPARE(back.views.size(), 3);
    }

    // What each server keeps of a table beyond plain columns is carried by
    // its script with its rows into an empty database, and by a
    // re-creation: generated columns STORED (12) and VIRTUAL (18), NOT NULL
    // constraints with their names, NO INHERIT, comments and NOT VALID
    // (18), a CHECK never checked against a row that breaks it, and WITH
    // OIDS (before 12). Both are read back by the catalogs and the rows.
    void serverPartsCarried()
    {
        exec(qxtest::forServer(QStringLiteral(
            "CREATE TABLE app.kept (id int PRIMARY KEY, a int%1%2, e int, f int NOT NULL)%3;"
            "INSERT INTO app.kept (id, a, %4e, f) VALUES (1, 1, %5NULL, 1), (2, 2, %6 5, 2);"
            "ALTER TABLE app.kept ADD CONSTRAINT e_small CHECK (e < 3) NOT VALID;%7")
                 .arg(qxtest::since(120000, QStringLiteral(", s int GENERATED ALWAYS AS (a + 1) STORED")),
                      qxtest::since(180000, QStringLiteral(", v int GENERATED ALWAYS AS (a * 2) VIRTUAL,"
                                                           " c int CONSTRAINT \"my nn\" NOT NULL, d int NOT NULL NO INHERIT")),
                      qxtest::since(120000, QString(), QStringLiteral(" WITH (OIDS = TRUE, fillfactor = 70)")),
                      qxtest::since(180000, QStringLiteral("c, d, ")), qxtest::since(180000, QStringLiteral("1, 1, ")),
                      qxtest::since(180000, QStringLiteral("2, 2,")),
                      qxtest::since(180000, QStringLiteral(
                          "ALTER TABLE app.kept ADD CONSTRAINT nn_e NOT NULL e NOT VALID;"
                          "COMMENT ON CONSTRAINT nn_e ON app.kept IS 'unchecked';"
                          "COMMENT ON CONSTRAINT \"my nn\" ON app.kept IS 'named';")))));
        // columns by name (a re-creation moves them), constraints, options, rows
        const QString shape = QStringLiteral(
            "SELECT concat_ws(' | ',"
            " (SELECT string_agg(concat_ws(' ', x.attname, format_type(x.atttypid, x.atttypmod), x.attnotnull, %1,"
            "    pg_get_expr(d.adbin, d.adrelid)), ', ' ORDER BY x.attname) FROM pg_attribute x"
            "  LEFT JOIN pg_attrdef d ON d.adrelid = x.attrelid AND d.adnum = x.attnum"
            "  WHERE x.attrelid = 'app.kept'::regclass AND x.attnum > 0 AND NOT x.attisdropped),"
            " (SELECT string_agg(concat_ws(' ', conname, contype, pg_get_constraintdef(oid), convalidated, connoinherit,"
            "    obj_description(oid, 'pg_constraint')), ', ' ORDER BY conname) FROM pg_constraint"
            "  WHERE conrelid = 'app.kept'::regclass),"
            " (SELECT concat_ws(' ', %2, array_to_string(reloptions, ',')) FROM pg_class WHERE oid = 'app.kept'::regclass),"
            " (SELECT string_agg((SELECT string_agg(key || '=' || coalesce(value, '-'), ',' ORDER BY key)"
            "    FROM json_each_text(row_to_json(k))), ' ' ORDER BY k.id) FROM app.kept k))")
                                  .arg(qxtest::since(120000, QStringLiteral("x.attgenerated::text"), QStringLiteral("''")),
                                       qxtest::since(120000, QStringLiteral("''"), QStringLiteral("relhasoids::text")));
        const QString held = value(shape);
        for (const char *part : {"e_small c CHECK ((e < 3)) NOT VALID f", "f integer t", "e=-"})
            QVERIFY2(held.contains(QLatin1String(part)), qPrintable(held));
        if (version() >= 180000)
            for (const char *part : {"v integer f v (a * 2)", "my nn n NOT NULL c t f named",
                                     "nn_e n NOT NULL e NOT VALID f f unchecked", "kept_d_not_null n NOT NULL d NO INHERIT"})
                QVERIFY2(held.contains(QLatin1String(part)), qPrintable(held));
        if (version() < 120000)
            QVERIFY2(held.contains(QLatin1String("| true fillfactor=70 |")), qPrintable(held));

        // the script with the rows (what was not validated after them), run
        // into an empty database
        const ddl::TableDef def = items(QStringLiteral("kept"));
        QVERIFY(def.found);
        ddl::TableScriptOptions o;
        o.afterRows = false;
        QStringList script = ddl::createSQL(def, sqltext::NameCase::Quoted, o);
        ddl::dataScript(conn, def, QStringLiteral("\"app\".\"kept\""), sqltext::NameCase::Quoted,
                        [&](const QStringList &rows) { script << rows; });
        script << ddl::afterRowsSQL(def, sqltext::NameCase::Quoted, o);
        const QString empty = qxtest::createDatabase(QStringLiteral("catverrt"));
        qxtest::execOn(empty, QStringLiteral("CREATE SCHEMA app"));
        for (const QString &st : ddl::splitScript(script))
            qxtest::execOn(empty, st);
        QCOMPARE(qxtest::Peer(empty).value(shape), held);

        // re-created with e first, its rows kept
        ddl::TableDef after = def;
        after.columns.move(after.columnIndex(QStringLiteral("e")), 0);
        QVERIFY(ddl::needsRecreate(def, after));
        ddl::RecreateOptions r;
        r.backupName = QStringLiteral("kept_0101000000");
        const QStringList recreate = ddl::recreateSQL(def, after, r, sqltext::NameCase::Quoted);
        QVERIFY2(run(recreate), qPrintable(recreate.join(QLatin1Char('\n'))));
        QCOMPARE(value(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = 'app.kept'::regclass AND attnum = 1")),
                 QStringLiteral("e"));
        QCOMPARE(value(shape), held);
    }

    // Every privilege the server lists is written again by the script,
    // those newer than the program knows (MAINTAIN from 17) among them.
    void everyPrivilegeCarried()
    {
        exec(QStringLiteral("GRANT ALL ON app.items TO %1").arg(reader));
        const ddl::ObjectAcl acl = ddl::loadObjectAcl(conn, ObjectKind::Table, QStringLiteral("app"), QStringLiteral("items"));
        QVERIFY(acl.found);
        const QStringList server = column(QStringLiteral(
            "SELECT a.privilege_type FROM pg_class c, aclexplode(c.relacl) a "
            "WHERE c.oid = 'app.items'::regclass AND a.grantee = '%1'::regrole").arg(reader), 0);
        QCOMPARE(server.size(), version() >= 170000 ? 8 : 7);
        const QStringList script = ddl::aclScript(ObjectKind::Table, QStringLiteral("TABLE app.items"), acl,
                                                  sqltext::NameCase::Quoted);
        QStringList written;
        for (const QString &s : script)
            if (s.endsWith(QStringLiteral(" ON TABLE app.items TO ") + sqltext::quoteCatalogIdent(reader, sqltext::NameCase::Quoted)))
                written << s.section(QLatin1Char(' '), 1, 1);
        written.sort();
        QCOMPARE(written, server);
    }
};

QTEST_GUILESS_MAIN(TestCatalogVersions)
#include "tst_catalogversions.moc"
