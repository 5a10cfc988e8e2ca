/*
 * Tests, against a running PostgreSQL server, that a table's definition survives being read,
 * altered, re-created and scripted. One scratch database, one role and the connection conn serve
 * the whole run, and init() rebuilds the schemas app and other before each test and data row, so a
 * test may leave them changed. The usual path loads a definition, edits a copy of it, turns the
 * pair into statements with alterSQL or recreateSQL, has run() execute them in one transaction and
 * reads the result back. Results are read either through the loader or with plain catalog queries
 * sent by outside(), which sees committed work alone. Roles and further schemas or databases are
 * beyond what init() resets, so the tests that make roles also drop them.
 */
#include "qxtest.h"
#include "catalogsession.h"
#include "qxschemadump.h"

#include "ddl/ddlscript.h"
#include "ddl/objectops.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "core/qxsub.h"
#include "ddl/table.h"

#include <libpq-fe.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>

// A table's definition read from the server, changed by ALTER or by a
// re-creation, and read back; its script run into an empty database.
class TestTableCatalog : public QObject
{
    Q_OBJECT

    QString db;
    QString reader;   // roles are global to the cluster
    // Opened once in initTestCase and shared by the tests, so session state carries over from one
    // to the next: a test that sends SET ROLE or BEGIN on it has to end that state itself.
    pg::Connection conn;

    void exec(const QString &sql) { ddltest::exec(conn, sql); }
    QString value(const QString &sql) { return ddltest::value(conn, sql); }
    // From a connection of its own: what others see.
    QString outside(const QString &sql, const QString &database = QString())
    {
        // The peer is a temporary made for this one query, with a session apart from conn. A row
        // inserted on conn and not yet committed therefore counts as 0 here while value() already
        // counts it as 1, which loadInsideTheUserBlock relies on.
        return qxtest::Peer(database.isEmpty() ? db : database).value(sql);
    }
    // Runs a script in one transaction, as the table window does; false
    // (and everything rolled back) when a statement fails.
    bool run(QStringList script)
    {
        // PostgreSQL runs DDL inside transactions, so a table dropped or renamed early in the
        // script comes back when a later statement fails. recreateFailingMidway depends on this.
        conn.startTransaction();
        try {
            // The statements go to the server one by one, and the first that throws ends the loop
            // with the rest unsent.
            for (const QString &st : ddl::splitScript(script))
                conn.execute(st);
            // The commit stands inside the try because constraints that are INITIALLY DEFERRED are
            // checked only now: a row breaking one makes the commit itself fail, and that has to
            // count as a failed script too.
            conn.commit();
            return true;
        } catch (const pg::Error &e) {
            // The callers print the script when run() returns false, but the server's reason is
            // known only here.
            qWarning("%s", qPrintable(e.message()));
            // After an error the server refuses further statements until the transaction block is
            // ended, so without this conn would be useless to the checks and tests that follow.
            conn.rollback();
            return false;
        }
    }
    // Gives the table one of each thing the tests look for: a gap in the column numbers, an
    // identity and a serial column, a generated one, grants on the table and on a column, an index
    // on an expression, a view over a view and a foreign key coming in from another schema.
    void fixture()
    {
        // The IF EXISTS drops let the same text serve the first call and the later ones. Dropping
        // dropme leaves number 2 unused, so b stays column 3. The identity hands out ids 1, 2 and
        // 3 to the rows, and the row in other.refs points at id 2. Of the placeholders, %2 is the
        // generation clause and %3 the UPDATE that fills total where the clause cannot be used.
        exec(QStringLiteral(
            "DROP SCHEMA IF EXISTS app CASCADE; DROP SCHEMA IF EXISTS other CASCADE;"
            "CREATE SCHEMA app; CREATE SCHEMA other;"
            "CREATE TABLE app.items (a int, dropme int, b text DEFAULT NULL,"
            "  id int GENERATED ALWAYS AS IDENTITY, s serial, qty numeric(8,2) DEFAULT (1 + 1) NOT NULL,"
            "  total numeric%2, code varchar(10),"
            "  CONSTRAINT items_pk PRIMARY KEY (id), CONSTRAINT qty_pos CHECK (qty > 0));"
            "ALTER TABLE app.items DROP COLUMN dropme;"
            "COMMENT ON TABLE app.items IS 'Items ''here''';"
            "COMMENT ON COLUMN app.items.b IS 'bee';"
            "CREATE INDEX items_lower_b ON app.items (lower(b));"
            "CREATE TABLE other.refs (rid int PRIMARY KEY, item int CONSTRAINT refs_item_fk REFERENCES app.items (id));"
            "CREATE VIEW app.v_items AS SELECT id, b FROM app.items;"
            "CREATE VIEW other.v_v AS SELECT id FROM app.v_items;"
            "GRANT USAGE ON SCHEMA app TO %1; GRANT SELECT ON app.items TO %1;"
            "GRANT UPDATE (code) ON app.items TO %1; GRANT SELECT ON app.v_items TO %1;"
            "INSERT INTO app.items (a, b, qty, code) VALUES (1, 'x', 3, 'c1'), (2, NULL, 4, 'c2'), (3, 'z', 5, NULL);"
            "INSERT INTO other.refs VALUES (1, 2);%3")
                 .arg(reader,
                      // a generated column is new in PostgreSQL 12: a plain one
                      // before, holding the same values
                      qxtest::since(120000, QStringLiteral(" GENERATED ALWAYS AS (qty * 2) STORED")),
                      qxtest::since(120000, QString(), QStringLiteral("UPDATE app.items SET total = qty * 2;"))));
    }
    // The generation expression of app.items.total as the server keeps it;
    // empty where the fixture's column is a plain one.
    static QString totalGenerated() { return qxtest::since(120000, QStringLiteral("(qty * (2)::numeric)")); }

private slots:
    // The order counts: the database has to exist before conn can open, and the role has to exist
    // before the first fixture() grants to it.
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("tblcat"));
        // The name has to be free in the whole cluster, not just in the new database; the random
        // number keeps it apart from a role that another run made.
        reader = QStringLiteral("tbl_reader_%1").arg(QRandomGenerator::global()->bounded(1000000));
        ddltest::connectTo(conn, db);
        exec(QStringLiteral("CREATE ROLE %1").arg(reader));
    }
    // Runs after the last test, so it must cope with whatever schemas that test left, hence IF
    // EXISTS.
    void cleanupTestCase()
    {
        // A role that still holds privileges cannot be dropped. DROP OWNED takes away what was
        // granted to it in this database, and only then does DROP ROLE go through.
        exec(QStringLiteral("DROP SCHEMA IF EXISTS app CASCADE; DROP SCHEMA IF EXISTS other CASCADE; DROP OWNED BY %1; DROP ROLE %1")
                 .arg(reader));
        conn.disconnect();
    }
    // Qt Test calls this before each test function and again before each of its data rows, so each
    // row starts from the same three items.
    void init() { fixture(); }

    // What the loader reads of the fixture.
    void load()
    {
        // Declared outside the try because the checks below use it; QFAIL leaves the function when
        // the load throws.
        ddl::TableDef d;
        try {
            d = ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        } catch (const pg::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(d.found);
        QStringList names;
        for (const ddl::TableColumn &c : d.columns)
            names << c.name + QLatin1Char('@') + QString::number(c.attnum);
        // The numbers are those of pg_attribute: 2 is missing because it belonged to the dropped
        // column, which must not be listed, and the numbers after it are not closed up.
        QCOMPARE(names, (QStringList{"a@1", "b@3", "id@4", "s@5", "qty@6", "total@7", "code@8"}));
        QCOMPARE(d.keyColumns(), QStringList{QStringLiteral("id")});
        QCOMPARE(d.primaryKey()->name, QStringLiteral("items_pk"));
        // Gives a copy of the column, which is enough for reading. A misspelt name is a mistake in
        // the test, as nothing here checks the index found.
        const auto col = [&](const char *n) { return d.columns.at(d.columnIndex(QLatin1String(n))); };
        QCOMPARE(col("b").defaultExpr, QString());   // DEFAULT NULL is no default
        // The default is kept as the expression the server prints; it is not worked out to 2.
        QCOMPARE(col("qty").defaultExpr, QStringLiteral("(1 + 1)"));
        QCOMPARE(col("qty").typeName, QStringLiteral("numeric"));
        // Precision and scale are held together as one text, just as they stand between the
        // parentheses of numeric(8,2).
        QCOMPARE(col("qty").length, QStringLiteral("8,2"));
        QVERIFY(col("qty").notNull);
        // The letter is the server's own code in pg_attribute: a for GENERATED ALWAYS, d for BY
        // DEFAULT.
        QCOMPARE(col("id").identity, QLatin1Char('a'));
        // An identity column is fed by its sequence but has no default expression. One reported
        // here would end up as a DEFAULT clause, which the server rejects beside IDENTITY.
        QCOMPARE(col("id").defaultExpr, QString());
        QCOMPARE(col("id").identitySequence, QStringLiteral("app.items_id_seq"));
        // The server stores the expression with its casts resolved, so qty * 2 reads back as (qty
        // * (2)::numeric).
        QCOMPARE(col("total").generated, totalGenerated());
        // The catalog keeps a generation expression in the same place as defaults, so the loader
        // has to tell the two apart: the text belongs in generated and must not show up here as
        // well.
        QCOMPARE(col("total").defaultExpr, QString());
        QCOMPARE(col("s").ownedSequence, QStringLiteral("app.items_s_seq"));
        QCOMPARE(col("code").length, QStringLiteral("10"));
        QCOMPARE(col("b").comment, QStringLiteral("bee"));
        QCOMPARE(d.comment, QStringLiteral("Items 'here'"));
        // The one entry is the UPDATE granted to the reader on code; the SELECT on the whole table
        // belongs to the table's own list.
        QCOMPARE(col("code").acl.size(), 1);
        // Once something has been granted on the table, the server stores an explicit access list
        // in place of the built-in defaults.
        QVERIFY(!d.aclDefault);
        QCOMPARE(d.indexes.size(), 1);   // the key's index is the constraint's
        QCOMPARE(d.indexes.at(0).name, QStringLiteral("items_lower_b"));
        QCOMPARE(d.indexes.at(0).columns, QStringLiteral("lower(b)"));
        // Views that depend on the table only through another view count as well, and v_items
        // comes before v_v, which reads it, so that making them in list order works.
        QCOMPARE(d.views.size(), 2);
        QCOMPARE(d.views.at(0).name, QStringLiteral("v_items"));
        QCOMPARE(d.views.at(1).name, QStringLiteral("v_v"));
        QCOMPARE(d.incomingKeys.size(), 1);
        QCOMPARE(d.incomingKeys.at(0).schema, QStringLiteral("other"));
        // The two views and the incoming key can be made again by a script, so they are held in
        // lists of their own and do not stand in the way of a re-creation.
        QVERIFY2(d.blockers.isEmpty(), qPrintable(d.blockers.join(QLatin1Char('\n'))));
    }

    // Each index of a table is read with the text the server writes for it
    // and the list of what it indexes, read alone or among other tables.
    void indexesRead_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("comment");
        QTest::newRow("expression") << QString() << "items_lower_b"
                                    << "CREATE INDEX items_lower_b ON app.items USING btree (lower(b))" << "lower(b)"
                                    << QString();
        // In the columns text the INCLUDE column follows the key columns, and the sort order is
        // left out: (a DESC NULLS LAST) INCLUDE (code) is listed as a, code. The name has a space,
        // capitals and a plus sign, so it needs quotes in SQL.
        QTest::newRow("partial, sorted, INCLUDE, quoted name")
            << "CREATE UNIQUE INDEX \"Items A+Code\" ON app.items (a DESC NULLS LAST) INCLUDE (code) WHERE a > 0;"
               "COMMENT ON INDEX app.\"Items A+Code\" IS 'by a'"
            << "Items A+Code"
            << "CREATE UNIQUE INDEX \"Items A+Code\" ON app.items USING btree (a DESC NULLS LAST) INCLUDE (code) WHERE (a > 0)"
            << "a, code" << "by a";
        // The operator class is part of the definition but not of the columns text, where b
        // text_pattern_ops is listed as b. The quotes of "Big C" and the doubled parentheses of
        // the expression are kept as the server writes them.
        QTest::newRow("quoted column, operator expression, operator class")
            << "ALTER TABLE app.items ADD COLUMN \"Big C\" int;"
               "CREATE INDEX ix_mix ON app.items (\"Big C\", (a + 1), b text_pattern_ops)"
            << "ix_mix" << "CREATE INDEX ix_mix ON app.items USING btree (\"Big C\", ((a + 1)), b text_pattern_ops)"
            << "\"Big C\", ((a + 1)), b" << QString();
    }
    void indexesRead()
    {
        QFETCH(QString, setup);
        QFETCH(QString, index);
        QFETCH(QString, definition);
        QFETCH(QString, columns);
        QFETCH(QString, comment);
        // Decided from the statement itself and before it is sent, because a server older than 11
        // would reject the INCLUDE clause as a syntax error.
        if (setup.contains(QLatin1String(" INCLUDE ")))
            QX_SKIP_BEFORE(110000, "an index's INCLUDE");
        if (!setup.isEmpty())
            exec(setup);
        const ddl::ObjectRef items{QStringLiteral("app"), QStringLiteral("items")};
        const ddl::ObjectRef refs{QStringLiteral("other"), QStringLiteral("refs")};
        // Items comes last in both lists, so constLast() picks it from either. In the second list
        // it is read along with refs, whose own index must not be mixed up with those of items.
        for (const QVector<ddl::ObjectRef> &asked : {QVector<ddl::ObjectRef>{items}, QVector<ddl::ObjectRef>{refs, items}}) {
            const ddl::TableDef d = ddl::loadTableDefs(conn, asked, sqltext::NameCase::Quoted).constLast();
            QVERIFY(d.found);
            // Searched by name, since the rows that add an index leave items_lower_b beside it and
            // no order is assumed.
            const auto ix = std::find_if(d.indexes.cbegin(), d.indexes.cend(),
                                         [&](const ddl::TableIndex &x) { return x.name == index; });
            // Has to come before the checks below, which go through the iterator: at cend() there
            // is nothing to read.
            QVERIFY2(ix != d.indexes.cend(), qPrintable(index));
            QCOMPARE(ix->definition, definition);
            QCOMPARE(ix->columns, columns);
            QCOMPARE(ix->comment, comment);
            // The name is held in the index and again in its def, and both must be the bare name,
            // Items A+Code without quotes.
            QCOMPARE(ix->def.name, index);
        }
    }

    // Read inside the user's own block with work pending (auto-commit off):
    // the same definition as outside it, and the block stays open with the
    // work in it, committed only by the user.
    void loadInsideTheUserBlock()
    {
        // Loaded while no block is open, to have something to compare the second load with.
        const ddl::TableDef before =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        // Sent as a plain statement, as a user would type it, so the loader meets a block it did
        // not open itself.
        conn.execute(QStringLiteral("BEGIN"));
        conn.execute(QStringLiteral("INSERT INTO app.items (a, b, qty) VALUES (9, 'in block', 1)"));
        const ddl::TableDef inside =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        QVERIFY(inside.found);
        // Definitions are compared by the scripts they give: the same CREATE text, and below it
        // the same text for the dependents.
        QCOMPARE(ddl::createSQL(inside, sqltext::NameCase::Quoted), ddl::createSQL(before, sqltext::NameCase::Quoted));
        QCOMPARE(ddl::recreateDependents(inside, sqltext::NameCase::Quoted),
            ddl::recreateDependents(before, sqltext::NameCase::Quoted));
        // A loader that ended the transaction, either way, would be caught here. Had it committed,
        // the count of 0 seen from outside would be 1 as well; had it rolled back, the count on
        // conn would be 0.
        QVERIFY(conn.inTransaction());
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM app.items WHERE a = 9")), QStringLiteral("1"));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM app.items WHERE a = 9")), QStringLiteral("0"));
        // The row must still be there to commit, which the last check confirms from another
        // session.
        conn.execute(QStringLiteral("COMMIT"));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM app.items WHERE a = 9")), QStringLiteral("1"));
    }

    // Many tables read at once give what each gives read alone, in the
    // order asked: a table asked again is the same, a name that is no table
    // is not found. One table is found by name in every statement, more
    // are looked up first.
    void loadMany_data()
    {
        QTest::addColumn<int>("count");
        // An index into the list in loadMany(): 0 is app.items, 1 is other.refs and 2 is the name
        // that does not exist, so the row starting at 2 with a count of 1 asks for nothing but the
        // missing table.
        QTest::addColumn<int>("first");   // which of the three kinds comes first
        QTest::newRow("a table alone") << 1 << 0;
        QTest::newRow("no such table alone") << 1 << 2;
        QTest::newRow("looked up first") << 301 << 0;
    }
    void loadMany()
    {
        QFETCH(int, count);
        QFETCH(int, first);
        const QVector<ddl::ObjectRef> kinds{{QStringLiteral("app"), QStringLiteral("items")},
                                           {QStringLiteral("other"), QStringLiteral("refs")},
                                           {QStringLiteral("app"), QStringLiteral("nosuch")}};
        // The expected script of each kind, read in a call of its own. The missing table takes
        // part too: whatever createSQL makes of a definition that was not found must be the same
        // in both ways of reading.
        QVector<QStringList> alone;
        for (const ddl::ObjectRef &r : kinds)
            alone << ddl::createSQL(
                ddl::loadTableDefs(conn, {r}, sqltext::NameCase::Quoted).value(0), sqltext::NameCase::Quoted);
        QVector<ddl::ObjectRef> refs;
        // Goes round the three kinds. With 301 names starting at 0, app.items is asked for 101
        // times and the other two 100 times each, so repeated and missing names are mixed all
        // through the list.
        for (int i = 0; i < count; ++i)
            refs << kinds.at((first + i) % 3);
        const QVector<ddl::TableDef> read = ddl::loadTableDefs(conn, refs, sqltext::NameCase::Quoted);
        QCOMPARE(read.size(), count);
        for (int i = 0; i < count; ++i) {
            // Kind 2 is the table that does not exist. It keeps its place in the answer as a
            // definition with found false; if it were left out, the definitions after it would no
            // longer match the names asked for.
            QCOMPARE(read.at(i).found, (first + i) % 3 != 2);
            // The name is filled in for a missing table too, so a caller can tell which of its
            // names failed.
            QCOMPARE(read.at(i).name, refs.at(i).name);
            QCOMPARE(ddl::createSQL(read.at(i), sqltext::NameCase::Quoted), alone.at((first + i) % 3));
        }
        // Read without the indexes no constraint stands behind: none held,
        // and everything else as read with them (a script that leaves the
        // indexes out is the same).
        const QVector<ddl::TableDef> bare = ddl::loadTableDefs(conn, refs, sqltext::NameCase::Quoted, false, false);
        QCOMPARE(bare.size(), count);
        // Both sides are scripted without indexes, which leaves the indexes out of the comparison
        // and lets a difference in anything else show.
        ddl::TableScriptOptions noIndexes;
        noIndexes.indexes = false;
        for (int i = 0; i < count; ++i) {
            QCOMPARE(bare.at(i).found, read.at(i).found);
            // No index is held for either table. The key of app.items is still in the script
            // compared below, because it is read as a constraint and not as an index.
            QVERIFY(bare.at(i).indexes.isEmpty());
            QCOMPARE(ddl::createSQL(bare.at(i), sqltext::NameCase::Quoted, noIndexes),
                     ddl::createSQL(read.at(i), sqltext::NameCase::Quoted, noIndexes));
        }
        // (app.items has one such index, read when asked for)
        if (read.at(0).found)
            QCOMPARE(read.at(0).indexes.size(), read.at(0).name == QLatin1String("items") ? 1 : 0);
    }

    // Each change goes by ALTER, is applied, and reads back as intended.
    void alterApplied_data()
    {
        // The word picks a branch in alterApplied(), where the edit is made on the loaded
        // definition.
        QTest::addColumn<QString>("change");
        QTest::newRow("add last") << QStringLiteral("add");
        QTest::newRow("type change and rename") << QStringLiteral("retype");
        QTest::newRow("key moved to another column") << QStringLiteral("key");
        QTest::newRow("comment emptied") << QStringLiteral("comment");
        QTest::newRow("NOT NULL set, default dropped") << QStringLiteral("notnull");
        QTest::newRow("column dropped") << QStringLiteral("drop");
    }
    void alterApplied()
    {
        QFETCH(QString, change);
        // The foreign key in other.refs relies on the primary key of items, and the server refuses
        // to drop a key that is still referenced. The tag is wrapped in a QByteArray because
        // comparing two char pointers would compare addresses, not text.
        if (QByteArray(QTest::currentDataTag()) == "key moved to another column")
            exec(QStringLiteral("ALTER TABLE other.refs DROP CONSTRAINT refs_item_fk"));
        const ddl::TableDef before =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        // A copy that shares its data with before until it is first written to; the edits below
        // detach it, so before keeps the state read from the server.
        ddl::TableDef after = before;
        // The return type is spelled out so that the lambda hands back a reference into after.
        // Without it the column would be copied and the edits would be lost.
        auto col = [&](const char *n) -> ddl::TableColumn & { return after.columns[after.columnIndex(QLatin1String(n))]; };
        if (change == QLatin1String("add")) {
            ddl::TableColumn c;
            // Not ASCII and with a space in it, so the name works only if it is quoted and encoded
            // correctly on the way to the server and back.
            c.name = QStringLiteral("新しい 列");
            c.typeName = QStringLiteral("character varying");
            c.length = QStringLiteral("5");
            // The full type text is what gets compared after reading back, so it has to come out
            // as the server spells it; hence the long name character varying above and not
            // varchar.
            c.typeText = ddl::composeType(c.typeName, c.length);
            // Written with its cast, as the server prints it. A plain 'd' would mean the same but
            // would not equal the text read back.
            c.defaultExpr = QStringLiteral("'d'::character varying");
            c.comment = QStringLiteral("new");
            after.columns << c;
        } else if (change == QLatin1String("retype")) {
            // The parts and the full text of a type are separate fields, so a change has to set
            // both.
            col("a").typeName = QStringLiteral("bigint");
            col("a").typeText = QStringLiteral("bigint");
            col("a").name = QStringLiteral("A x");
        } else if (change == QLatin1String("key")) {
            // Index 0 is taken to be items_pk. The column s can carry the key because a serial is
            // NOT NULL and the three rows hold 1, 2 and 3 in it.
            after.constraints[0].definition = QStringLiteral("PRIMARY KEY (s)");
        } else if (change == QLatin1String("comment")) {
            after.comment.clear();
        } else if (change == QLatin1String("notnull")) {
            col("b").defaultExpr.clear();
            // Goes through because none of the three rows has a null in a; the server checks the
            // existing rows when NOT NULL is set.
            col("a").notNull = true;
        } else if (change == QLatin1String("drop")) {
            // Neither view nor the index reads code, so it can be dropped without CASCADE. The
            // grant on the column goes with it.
            after.columns.removeAt(after.columnIndex(QStringLiteral("code")));
        }
        // None of these edits changes the order of the columns, so ALTER must be enough; a
        // needless re-creation would rewrite the table.
        QVERIFY(!ddl::needsRecreate(before, after));
        const QStringList script = ddl::alterSQL(before, after, sqltext::NameCase::Quoted);
        QVERIFY(!script.isEmpty());
        QVERIFY2(run(script), qPrintable(script.join(QLatin1Char('\n'))));
        const ddl::TableDef back =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        // Checked before the loop, which reads both lists by the same index. The comparison goes
        // by position because ALTER keeps the order and puts an added column last.
        QCOMPARE(back.columns.size(), after.columns.size());
        for (int i = 0; i < after.columns.size(); ++i) {
            QCOMPARE(back.columns.at(i).name, after.columns.at(i).name);
            QCOMPARE(back.columns.at(i).typeText, after.columns.at(i).typeText);
            QCOMPARE(back.columns.at(i).notNull, after.columns.at(i).notNull);
            QCOMPARE(back.columns.at(i).defaultExpr, after.columns.at(i).defaultExpr);
            QCOMPARE(back.columns.at(i).comment, after.columns.at(i).comment);
        }
        QCOMPARE(back.comment, after.comment);
        // In the key row both sides must say s: the edited definition has to answer from its
        // changed constraint text, and the server from its catalog.
        QCOMPARE(back.keyColumns(), after.keyColumns());
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM app.items")), QStringLiteral("3"));
        // nothing hanging on the table was lost
        QCOMPARE(back.views.size(), 2);
        // The key row is the exception because the test itself dropped refs_item_fk before
        // loading.
        QCOMPARE(back.incomingKeys.size(), change == QLatin1String("key") ? 0 : 1);
    }

    // Moving a column re-creates the table: rows by column name, sequence
    // values, views, the foreign key from another schema and the grants
    // all survive.
    void recreateKeepsEverything()
    {
        // The three inserts took 1 to 3 from the sequence, and these five calls bring it to 8.
        // That puts it ahead of the highest value stored in s, so a sequence restarted from the
        // rows would give 4 and show up below.
        exec(QStringLiteral("SELECT nextval('app.items_s_seq') FROM generate_series(1, 5)"));
        const ddl::TableDef before =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        ddl::TableDef after = before;
        // The column at index 0 goes to index 2, so a, b, id becomes b, id, a and the rest stays
        // put.
        after.columns.move(0, 2);   // a after id
        // The rename comes on top of the move, so the rows, and the grant on the column, have to
        // be carried from code to a column now called Code, which needs quotes.
        after.columns[after.columnIndex(QStringLiteral("code"))].name = QStringLiteral("Code");
        // ALTER TABLE cannot change the order of existing columns, so this edit needs a new table.
        QVERIFY(ddl::needsRecreate(before, after));
        ddl::RecreateOptions o;
        // Chosen so that the later search for names beginning with items_0101 finds the working
        // table, should it be left behind.
        o.backupName = QStringLiteral("items_0101000000");
        const QStringList script = ddl::recreateSQL(before, after, o, sqltext::NameCase::Quoted);
        // The caller owns the transaction. A COMMIT inside the script would make its first half
        // permanent and leave a later failure with nothing to roll back to.
        QVERIFY(!script.join(QLatin1Char('\n')).contains(QLatin1String("COMMIT"), Qt::CaseInsensitive));
        // With CASCADE the server would silently drop whatever else depends on the table. Without
        // it a dependent the script does not know of makes the statement fail, and everything is
        // rolled back.
        QVERIFY(!script.join(QLatin1Char('\n')).contains(QLatin1String("CASCADE"), Qt::CaseInsensitive));
        QVERIFY2(run(script), qPrintable(script.join(QLatin1Char('\n'))));

        const ddl::TableDef back =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        QStringList names;
        for (const ddl::TableColumn &c : back.columns)
            names << c.name;
        QCOMPARE(names, (QStringList{"b", "id", "a", "s", "qty", "total", "Code"}));
        // The values are id, a, b, s, qty, total and Code, and concat_ws leaves nulls out. Row 2
        // has no b and reads 2:2:2:4.00:8.00:c2, while row 3 ends after its total because its code
        // is null.
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(concat_ws(':', id, a, b, s, qty, total, \"Code\"), ' ' ORDER BY id) FROM app.items")),
                 QStringLiteral("1:1:x:1:3.00:6.00:c1 2:2:2:4.00:8.00:c2 3:3:z:3:5.00:10.00"));
        // sequences carry on where they were
        QCOMPARE(value(QStringLiteral("SELECT nextval('app.items_s_seq')")), QStringLiteral("9"));
        // Gives no id, so the identity's sequence has to supply it. Had that started again at 1,
        // the insert would collide with an existing key; having carried on after 3, it gives the 4
        // checked next.
        exec(QStringLiteral("INSERT INTO app.items (a, qty) VALUES (9, 1)"));
        QCOMPARE(value(QStringLiteral("SELECT max(id) FROM app.items")), QStringLiteral("4"));
        QCOMPARE(back.columns.at(back.columnIndex(QStringLiteral("s"))).ownedSequence, QStringLiteral("app.items_s_seq"));
        QCOMPARE(back.columns.at(back.columnIndex(QStringLiteral("id"))).identity, QLatin1Char('a'));
        QCOMPARE(back.columns.at(back.columnIndex(QStringLiteral("total"))).generated, totalGenerated());
        // what hung on it
        QCOMPARE(back.views.size(), 2);
        QCOMPARE(back.incomingKeys.size(), 1);
        QCOMPARE(back.indexes.size(), 1);
        QCOMPARE(back.comment, QStringLiteral("Items 'here'"));
        QCOMPARE(value(QStringLiteral("SELECT has_table_privilege('%1', 'app.items', 'SELECT')").arg(reader)), QStringLiteral("t"));
        // Asked for under the new name: the grant made on code has to follow the column through
        // its rename.
        QCOMPARE(value(QStringLiteral("SELECT has_column_privilege('%1', 'app.items', 'Code', 'UPDATE')").arg(reader)), QStringLiteral("t"));
        QCOMPARE(value(QStringLiteral("SELECT has_table_privilege('%1', 'app.v_items', 'SELECT')").arg(reader)), QStringLiteral("t"));
        // The name given for the working table must be gone, along with anything whose name was
        // derived from it.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname LIKE 'items_0101%'")), QStringLiteral("0"));
        // The stored reference still finds its item, id 2, so the ids were copied and not handed
        // out afresh.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM other.refs r JOIN app.items i ON i.id = r.item")), QStringLiteral("1"));
    }

    // A re-creation whose copy-back fails leaves everything as it was, as
    // another session sees it.
    void recreateFailingMidway()
    {
        const ddl::TableDef before =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        ddl::TableDef after = before;
        // Changes the order to b, a, id, which forces a re-creation, so the failure comes while
        // the old table is already being replaced.
        after.columns.move(0, 1);
        // A reference into after.columns, good only as long as the list is not resized or moved;
        // the move is therefore done first.
        ddl::TableColumn &b = after.columns[after.columnIndex(QStringLiteral("b"))];
        b.typeName = b.typeText = QStringLiteral("integer");   // 'x' cannot be an integer
        ddl::RecreateOptions o;
        o.backupName = QStringLiteral("items_0101000001");
        // Here false is the result wanted. The failure is the server's, on converting the x of the
        // first row.
        QVERIFY(!run(ddl::recreateSQL(before, after, o, sqltext::NameCase::Quoted)));
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(a || ':' || coalesce(b, '-'), ' ' ORDER BY a) FROM app.items")),
                 QStringLiteral("1:x 2:- 3:z"));
        // The old order with a in front shows that the original table is back and not a half-built
        // new one. NOT attisdropped hides the leftover entry of dropme.
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.items'::regclass AND attnum > 0 AND NOT attisdropped")),
                 QStringLiteral("a,b,id,s,qty,total,code"));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM pg_views WHERE viewname IN ('v_items', 'v_v')")), QStringLiteral("2"));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM pg_constraint WHERE conname = 'refs_item_fk'")), QStringLiteral("1"));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname LIKE 'items_0101%'")), QStringLiteral("0"));
        QCOMPARE(outside(QStringLiteral("SELECT has_column_privilege('%1', 'app.items', 'code', 'UPDATE')").arg(reader)),
                 QStringLiteral("t"));
    }

    // Re-created by its owner, who is no superuser: a grant given by a role
    // the owner belongs to keeps that role as its grantor; one given by a
    // role the owner cannot become is given in the owner's name and named
    // in the list the user sees first, for the table, a column and the view.
    void recreateByOwnerKeepsGrantorsItCan()
    {
        // One number shared by the three names. They differ in their middle part, mem, own and
        // str, which also fixes their sorting order for the expected texts below.
        const QString tag = QString::number(QRandomGenerator::global()->bounded(1000000));
        const QString own = QStringLiteral("rg_own_") + tag, member = QStringLiteral("rg_mem_") + tag,
                      stranger = QStringLiteral("rg_str_") + tag;
        // The owner is made a member of %2 but not of %3, which is the whole difference between
        // the two. Both receive their privileges WITH GRANT OPTION and then grant to the reader
        // after SET ROLE, so each is recorded as the grantor. Going straight from one SET ROLE to
        // the next works because the server checks the role that logged in, not the current one.
        exec(QStringLiteral(
            "CREATE ROLE %1 LOGIN PASSWORD 'rg-pass'; CREATE ROLE %2; CREATE ROLE %3; GRANT %2 TO %1;"
            "GRANT USAGE, CREATE ON SCHEMA app TO %1; GRANT USAGE ON SCHEMA app TO %2, %3;"
            "CREATE TABLE app.g (a int, b int); ALTER TABLE app.g OWNER TO %1;"
            "CREATE VIEW app.gv AS SELECT a, b FROM app.g; ALTER VIEW app.gv OWNER TO %1;"
            "SET ROLE %1;"
            "GRANT SELECT ON app.g TO %2, %3 WITH GRANT OPTION; GRANT UPDATE (b) ON app.g TO %3 WITH GRANT OPTION;"
            "GRANT SELECT ON app.gv TO %3 WITH GRANT OPTION;"
            "SET ROLE %2; GRANT SELECT ON app.g TO %4;"
            "SET ROLE %3; GRANT SELECT ON app.g TO %4; GRANT UPDATE (b) ON app.g TO %4; GRANT SELECT ON app.gv TO %4;"
            "RESET ROLE")
                 .arg(own, member, stranger, reader));
        // Builds one text from three parts, the table, its column b and the view, each listing who
        // granted what to the reader as grantor>privilege. aclexplode turns an access list into
        // one row per grant, and sorting by grantor makes the text predictable.
        const QString grants = QStringLiteral(
            "SELECT concat_ws(' | ',"
            " (SELECT string_agg(pg_get_userbyid(x.grantor) || '>' || x.privilege_type, ',' ORDER BY pg_get_userbyid(x.grantor)) "
            "  FROM pg_class c, aclexplode(c.relacl) x WHERE c.oid = 'app.g'::regclass AND x.grantee = '%1'::regrole),"
            " (SELECT string_agg(pg_get_userbyid(x.grantor) || '>' || x.privilege_type, ',' ORDER BY pg_get_userbyid(x.grantor)) "
            "  FROM pg_attribute a, aclexplode(a.attacl) x WHERE a.attrelid = 'app.g'::regclass AND a.attname = 'b' "
            "  AND x.grantee = '%1'::regrole),"
            " (SELECT string_agg(pg_get_userbyid(x.grantor) || '>' || x.privilege_type, ',' ORDER BY pg_get_userbyid(x.grantor)) "
            "  FROM pg_class c, aclexplode(c.relacl) x WHERE c.oid = 'app.gv'::regclass AND x.grantee = '%1'::regrole))")
                                   .arg(reader);
        // Makes sure the starting point is what the test is about: two different grantors on the
        // table, and the stranger alone on the column and the view.
        QCOMPARE(outside(grants), QStringLiteral("%1>SELECT,%2>SELECT | %2>UPDATE | %2>SELECT").arg(member, stranger));

        // A real login as the owner is needed. SET ROLE on conn would not do, since that session
        // could still change to the stranger, and no grantor would be out of reach.
        pg::Connection owner;
        ddltest::connectTo(owner, db, own, QStringLiteral("rg-pass"));
        const ddl::TableDef before =
            ddl::loadTableDef(owner, QStringLiteral("app"), QStringLiteral("g"), sqltext::NameCase::Quoted);
        // Only the stranger is lost. The owner can become the member with SET ROLE and grant in
        // its name.
        QCOMPARE(before.lostGrantors, QStringList{stranger});
        const QString listed = ddl::recreateDependents(before, sqltext::NameCase::Quoted).join(QLatin1Char('\n'));
        // The text up to TO tells the three grants apart: on the table, on column b and on the
        // view.
        for (const QString &object : {QStringLiteral("\"app\".\"g\" TO"), QStringLiteral("\"app\".\"g\" (\"b\") TO"),
                                      QStringLiteral("\"app\".\"gv\" TO")})
            QVERIFY2(listed.contains(object), qPrintable(listed));
        // The member's grant keeps its grantor, so there is nothing to warn the user about.
        QVERIFY2(!listed.contains(member), qPrintable(listed));
        ddl::TableDef after = before;
        after.columns.move(0, 1);
        ddl::RecreateOptions o;
        o.backupName = QStringLiteral("g_0101000000");
        // The same steps as run(), written out because run() works on conn and these statements
        // have to be the owner's.
        owner.startTransaction();
        try {
            for (const QString &st : ddl::splitScript(ddl::recreateSQL(before, after, o, sqltext::NameCase::Quoted)))
                owner.execute(st);
            owner.commit();
        } catch (const pg::Error &e) {
            owner.rollback();
            QFAIL(qPrintable(e.message()));
        }
        owner.disconnect();
        // The new column order proves that the table was really made again; otherwise unchanged
        // grants would prove nothing.
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.g'::regclass AND attnum > 0 AND NOT attisdropped")),
                 QStringLiteral("b,a"));
        // Compared with the text before, the stranger's place is taken by the owner in all three
        // parts, and the member's grant stands as it was.
        QCOMPARE(outside(grants), QStringLiteral("%1>SELECT,%2>SELECT | %2>UPDATE | %2>SELECT").arg(member, own));
        // The objects go first, then the remaining privileges, then the roles, since the server
        // refuses to drop a role that something still refers to. The schema app is made anew by
        // the next init().
        exec(QStringLiteral("DROP SCHEMA app CASCADE; DROP OWNED BY %1, %2, %3; DROP ROLE %1, %2, %3")
                 .arg(own, member, stranger));
    }

    // The sequences of a table's identity columns are made by the table:
    // its script, run by its owner into an empty database, and a re-creation
    // by its owner give each of them the name and the access list it had —
    // one renamed and granted with the grant option after the owner gave up
    // a privilege of its own, one granted, one left at the defaults. So does
    // a serial's sequence, which the script makes and the re-creation keeps.
    void identitySequencesKeepTheirGrants_data()
    {
        QTest::addColumn<bool>("recreate");
        QTest::newRow("script into an empty database") << false;
        QTest::newRow("re-creation") << true;
    }
    void identitySequencesKeepTheirGrants()
    {
        QFETCH(bool, recreate);
        const QString own = QStringLiteral("sq_own_%1").arg(QRandomGenerator::global()->bounded(1000000));
        // The rename breaks the usual table_column_seq pattern, so the name Idt N cannot be
        // guessed from the column. The sequence of k is left alone and has no access list, which
        // has to stay different from a list spelling out the defaults.
        exec(QStringLiteral(
            "CREATE ROLE %1 LOGIN PASSWORD 'sq-pass'; GRANT USAGE, CREATE ON SCHEMA app TO %1;"
            "CREATE TABLE app.\"Idt\" (a int, id int GENERATED ALWAYS AS IDENTITY,"
            "  n bigint GENERATED BY DEFAULT AS IDENTITY (START WITH 7), k int GENERATED BY DEFAULT AS IDENTITY,"
            "  s serial);"
            "ALTER TABLE app.\"Idt\" OWNER TO %1;"
            "ALTER SEQUENCE app.\"Idt_n_seq\" RENAME TO \"Idt N\";"
            "SET ROLE %1;"
            "GRANT USAGE ON SEQUENCE app.\"Idt_id_seq\" TO %2;"
            "GRANT SELECT ON SEQUENCE app.\"Idt N\" TO %2 WITH GRANT OPTION;"
            "REVOKE UPDATE ON SEQUENCE app.\"Idt N\" FROM %1;"
            "GRANT UPDATE ON SEQUENCE app.\"Idt_s_seq\" TO %2;"
            "RESET ROLE;"
            "INSERT INTO app.\"Idt\" (a) VALUES (1), (2)")
                 .arg(own, reader));
        // Declared before the guard, which holds a reference to it. In the re-creation row it is
        // never assigned, so the guard skips the second database and outside() falls back to db.
        QString empty;
        // the role is the cluster's: it goes also when a check fails
        const auto dropRole = qScopeGuard([&] {
            // The guard runs as a destructor, often while a failed check is leaving the function,
            // and an exception escaping from it would end the whole program.
            try {
                // DROP OWNED reaches only the database it is run in. The schema the role owns in
                // the second database has to go first, or DROP ROLE would be refused.
                if (!empty.isEmpty())
                    qxtest::execOn(empty, QStringLiteral("DROP SCHEMA IF EXISTS app CASCADE"));
                exec(QStringLiteral("DROP TABLE IF EXISTS app.\"Idt\"; DROP OWNED BY %1; DROP ROLE %1").arg(own));
            } catch (const std::exception &e) {
                qWarning("%s", e.what());
            }
        });
        // each identity's and serial's sequence: its name and its access list
        const QString sequences = QStringLiteral(
            "SELECT string_agg(a.attname || ':' || s.relname || ':' || coalesce(s.relacl::text, 'default'), ' ' "
            "  ORDER BY a.attname) "
            "FROM pg_attribute a JOIN pg_class s ON s.oid = pg_get_serial_sequence('app.\"Idt\"', a.attname)::regclass "
            "WHERE a.attrelid = 'app.\"Idt\"'::regclass AND a.attnum > 0");
        // Each entry reads grantee=privileges/grantor, with r for SELECT, w for UPDATE, U for
        // USAGE and a star for the grant option. For Idt N the owner has rU, its w having been
        // revoked, and the reader has r*.
        const QString want = QStringLiteral("id:Idt_id_seq:{%1=rwU/%1,%2=U/%1} k:Idt_k_seq:default n:Idt N:{%1=rU/%1,%2=r*/%1} "
                                            "s:Idt_s_seq:{%1=rwU/%1,%2=w/%1}")
                                 .arg(own, reader);
        QCOMPARE(outside(sequences), want);

        pg::Connection owner;
        QStringList script;
        if (recreate) {
            ddltest::connectTo(owner, db, own, QStringLiteral("sq-pass"));
            const ddl::TableDef before =
                ddl::loadTableDef(owner, QStringLiteral("app"), QStringLiteral("Idt"), sqltext::NameCase::Quoted);
            ddl::TableDef after = before;
            after.columns.move(0, 3);   // a last
            QVERIFY(ddl::needsRecreate(before, after));
            ddl::RecreateOptions o;
            o.backupName = QStringLiteral("Idt_0101000000");
            script = ddl::recreateSQL(before, after, o, sqltext::NameCase::Quoted);
        } else {
            // Read through conn but run by the owner: the script must work for a role with no
            // special rights, whoever produced it.
            script = ddl::createSQL(
                ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("Idt"), sqltext::NameCase::Quoted),
                sqltext::NameCase::Quoted);
            empty = qxtest::createDatabase(QStringLiteral("tblseq"));
            // The script makes the table and what belongs to it, not its schema. Owning the schema
            // lets the owner create the table there and grant on what it made.
            qxtest::execOn(empty, QStringLiteral("CREATE SCHEMA app AUTHORIZATION %1").arg(own));
            ddltest::connectTo(owner, empty, own, QStringLiteral("sq-pass"));
        }
        owner.startTransaction();
        try {
            for (const QString &st : ddl::splitScript(script))
                owner.execute(st);
            owner.commit();
        } catch (const pg::Error &e) {
            owner.rollback();
            // QFAIL returns from the function, and the guard above still drops the role.
            QFAIL(qPrintable(e.message() + QLatin1Char('\n') + script.join(QLatin1Char('\n'))));
        }
        owner.disconnect();
        QCOMPARE(outside(sequences, empty), want);
        // Only the re-creation has a column order to prove: moving a from index 0 to 3 turns a,
        // id, n, k, s into id, n, k, a, s.
        if (recreate)
            QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                            "WHERE attrelid = 'app.\"Idt\"'::regclass AND attnum > 0 AND NOT attisdropped")),
                     QStringLiteral("id,n,k,a,s"));
    }

    // Views over a re-created table, and a view over those, come back with
    // everything they carried: column grants, a protective rule and its
    // comment, options, a column default and comment, an INSTEAD OF
    // trigger, as the dump of the views reads them; and the rule still
    // keeps a DELETE through the view from deleting rows.
    void recreateKeepsWhatTheViewsCarry()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        exec(qxtest::forServer(QStringLiteral(
            "CREATE VIEW app.v WITH (security_barrier = true) AS SELECT id, b, code FROM app.items;"
            "GRANT SELECT (id), UPDATE (b) ON app.v TO %1;"
            "CREATE RULE v_keep AS ON DELETE TO app.v DO INSTEAD NOTHING;"
            "COMMENT ON RULE v_keep ON app.v IS 'keeps the rows';"
            "ALTER VIEW app.v ALTER COLUMN code SET DEFAULT 'c0';"
            "COMMENT ON COLUMN app.v.b IS 'bee';"
            "CREATE FUNCTION app.vf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TRIGGER v_ins INSTEAD OF INSERT ON app.v FOR EACH ROW EXECUTE FUNCTION app.vf();"
            "CREATE VIEW other.vv AS SELECT b FROM app.v; GRANT SELECT (b) ON other.vv TO %1;"
            "CREATE RULE vv_keep AS ON UPDATE TO other.vv DO INSTEAD NOTHING;"))
                 .arg(reader));
        // Covers the two views made here and the two from fixture(), so a change in any of the
        // four shows in the dump.
        const QStringList views{QStringLiteral("-t"), QStringLiteral("app.v"), QStringLiteral("-t"), QStringLiteral("other.vv"),
                                QStringLiteral("-t"), QStringLiteral("app.v_items"), QStringLiteral("-t"), QStringLiteral("other.v_v")};
        const QString before = qxtest::schemaDump(db, views);
        // Looks for each item in the first dump. If one were missing there already, it could be
        // missing from the second too and the two dumps would still be equal.
        for (const char *kept : {"GRANT SELECT(id) ON TABLE app.v", "GRANT UPDATE(b) ON TABLE app.v", "CREATE RULE v_keep",
                                 "COMMENT ON RULE v_keep", "GRANT SELECT(b) ON TABLE other.vv", "CREATE RULE vv_keep",
                                 "CREATE TRIGGER v_ins", "SET DEFAULT 'c0'", "security_barrier='true'"})
            QVERIFY2(before.contains(QLatin1String(kept)), kept);

        const ddl::TableDef def =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        // The rules, the trigger and the grants on the views are things the script can make again,
        // so none of them may be reported as a blocker.
        QVERIFY2(def.blockers.isEmpty(), qPrintable(def.blockers.join(QLatin1Char('\n'))));
        ddl::TableDef after = def;
        after.columns.move(0, 2);
        ddl::RecreateOptions o;
        o.backupName = QStringLiteral("items_0101000002");
        const QStringList script = ddl::recreateSQL(def, after, o, sqltext::NameCase::Quoted);
        QVERIFY2(run(script), qPrintable(script.join(QLatin1Char('\n'))));
        // Moving a from index 0 to 2 gives this order, which shows that the table and its views
        // were really replaced before the dumps are compared.
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.items'::regclass AND attnum > 0 AND NOT attisdropped")),
                 QStringLiteral("b,id,a,s,qty,total,code"));
        QCOMPARE(qxtest::schemaDump(db, views), before);
        // The view is a plain selection from one table, so without its rule the server would pass
        // the DELETE on to app.items.
        exec(QStringLiteral("DELETE FROM app.v"));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM app.items")), QStringLiteral("3"));
    }

    // A table made again unchanged gives the same dump of its schemas:
    // the firing modes of its triggers and rules, a column's options,
    // statistics target and grant, a key checked at the end of the
    // transaction, an unchecked constraint, and the views over it with
    // their column grants and rule all come back as they were.
    void recreateUnchangedKeepsTheDump()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        // The rows with a = 2 and a = 3 break a_small, which is possible only because it is NOT
        // VALID. A re-creation that declared it as a normal CHECK would fail on those rows, or
        // lose the mark. The triggers and rules are set to fire in ways other than the default,
        // which a bare CREATE would not bring back.
        exec(qxtest::forServer(QStringLiteral(
            "CREATE FUNCTION app.tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TRIGGER t_rep BEFORE INSERT ON app.items FOR EACH ROW EXECUTE FUNCTION app.tf();"
            "CREATE TRIGGER t_alw BEFORE UPDATE ON app.items FOR EACH ROW EXECUTE FUNCTION app.tf();"
            "CREATE TRIGGER t_off AFTER DELETE ON app.items FOR EACH ROW EXECUTE FUNCTION app.tf();"
            "ALTER TABLE app.items ENABLE REPLICA TRIGGER t_rep, ENABLE ALWAYS TRIGGER t_alw, DISABLE TRIGGER t_off;"
            "CREATE RULE r_alw AS ON UPDATE TO app.items DO ALSO NOTHING;"
            "CREATE RULE r_rep AS ON INSERT TO app.items DO ALSO NOTHING;"
            "ALTER TABLE app.items ENABLE ALWAYS RULE r_alw, ENABLE REPLICA RULE r_rep;"
            "ALTER TABLE app.items ALTER COLUMN code SET (n_distinct = 50), ALTER COLUMN a SET STATISTICS 200;"
            "ALTER TABLE app.items ADD CONSTRAINT a_small CHECK (a < 2) NOT VALID;"
            "CREATE TABLE app.codes (code varchar(10) PRIMARY KEY); INSERT INTO app.codes VALUES ('c1'), ('c2');"
            "ALTER TABLE app.items ADD CONSTRAINT code_fk FOREIGN KEY (code) REFERENCES app.codes "
            "  DEFERRABLE INITIALLY DEFERRED;"
            "GRANT SELECT (a) ON app.items TO %1;"
            "GRANT SELECT (id) ON app.v_items TO %1;"
            "CREATE RULE v_keep AS ON DELETE TO app.v_items DO INSTEAD NOTHING;"))
                 .arg(reader));
        const QStringList schemas{QStringLiteral("-n"), QStringLiteral("app"), QStringLiteral("-n"), QStringLiteral("other")};
        const QString before = qxtest::schemaDump(db, schemas);
        for (const char *kept : {"ENABLE REPLICA TRIGGER t_rep", "ENABLE ALWAYS TRIGGER t_alw", "DISABLE TRIGGER t_off",
                                 "ENABLE ALWAYS RULE r_alw", "ENABLE REPLICA RULE r_rep", "n_distinct=50", "SET STATISTICS 200",
                                 "NOT VALID", "DEFERRABLE INITIALLY DEFERRED", "GRANT SELECT(a) ON TABLE app.items",
                                 "GRANT SELECT(id) ON TABLE app.v_items", "CREATE RULE v_keep"})
            QVERIFY2(before.contains(QLatin1String(kept)), kept);
        // Taken to prove that a new table was made: with no column moved, its structure cannot
        // show it.
        const QString oid = outside(QStringLiteral("SELECT 'app.items'::regclass::oid"));
        const ddl::TableDef def =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        ddl::RecreateOptions o;
        o.backupName = QStringLiteral("items_0101000004");
        // The same definition is passed as before and after. No difference asks for a re-creation
        // here; recreateSQL is called directly.
        const QStringList script = ddl::recreateSQL(def, def, o, sqltext::NameCase::Quoted);
        QVERIFY2(run(script), qPrintable(script.join(QLatin1Char('\n'))));
        QVERIFY(outside(QStringLiteral("SELECT 'app.items'::regclass::oid")) != oid);
        QCOMPARE(qxtest::schemaDump(db, schemas), before);
    }

    // What hangs on a view over the table and would go with DROP VIEW, or
    // stop it, refuses the re-creation before anything runs, named.
    void blockerOnAView_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("named");
        // The function depends on the view's row type and not on the table, so it is found only if
        // the search goes on from the table to its views.
        QTest::newRow("function of the view's row")
            << QStringLiteral("CREATE FUNCTION app.vrow(app.v_items) RETURNS int LANGUAGE sql AS 'SELECT 1'")
            << QStringLiteral("function app.vrow(app.v_items)");
        // The rule belongs to another table and merely reads the view, but the server still ties
        // it to the view, and a DROP VIEW without CASCADE would be refused.
        QTest::newRow("rule of a table reading the view")
            << QStringLiteral("CREATE TABLE other.log (id int);"
                              "CREATE RULE log_r AS ON INSERT TO other.log DO ALSO SELECT id FROM app.v_items")
            << QStringLiteral("rule log_r on table other.log");
        QTest::newRow("policy reading the view")
            << QStringLiteral("CREATE TABLE other.pt (id int);"
                              "CREATE POLICY pt_p ON other.pt USING (id IN (SELECT id FROM app.v_items))")
            << QStringLiteral("policy pt_p on table other.pt");
    }
    void blockerOnAView()
    {
        QFETCH(QString, setup);
        QFETCH(QString, named);
        exec(setup);
        const ddl::TableDef d =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        // An exact entry of the list, not part of one: the user is to be told the kind, the name
        // and, for a rule or a policy, the table it sits on.
        QVERIFY2(d.blockers.contains(named), qPrintable(d.blockers.join(QLatin1Char('|'))));
    }

    // A table with a foreign key checked at the end of the transaction and
    // an index is re-created with its rows; a constraint never checked
    // against the old rows (which break it) stays unchecked, and every
    // constraint keeps its definition, state and comment.
    void recreateWithDeferredKeyAndUncheckedConstraints()
    {
        // The row with qty -1 will break li_qty, and the one with n = 7 will break li_n, as head
        // holds only 1 and 2. The null in head is allowed by the foreign key.
        exec(QStringLiteral(
            "CREATE TABLE app.head (id int PRIMARY KEY); INSERT INTO app.head VALUES (1), (2);"
            "CREATE TABLE app.\"line item\" (n int, head int CONSTRAINT li_head REFERENCES app.head "
            "  DEFERRABLE INITIALLY DEFERRED, qty int);"
            "CREATE INDEX \"line item_qty\" ON app.\"line item\" (qty);"
            "INSERT INTO app.\"line item\" VALUES (1, 1, 5), (2, 2, -1), (7, NULL, 3);"));
        // added afterwards, never checked against those rows (two of which break them)
        exec(QStringLiteral(
            "ALTER TABLE app.\"line item\" ADD CONSTRAINT li_qty CHECK (qty >= 0) NOT VALID;"
            "ALTER TABLE app.\"line item\" ADD CONSTRAINT li_n FOREIGN KEY (n) REFERENCES app.head NOT VALID;"
            "COMMENT ON CONSTRAINT li_head ON app.\"line item\" IS 'deferred';"
            "COMMENT ON CONSTRAINT li_qty ON app.\"line item\" IS 'unchecked';"));
        // Writes each constraint as name, definition, validated or not, and comment, so one
        // comparison before and after covers all four.
        const QString constraints = QStringLiteral(
            "SELECT string_agg(conname || ':' || pg_get_constraintdef(oid) || ':' || convalidated || ':' "
            "  || coalesce(obj_description(oid, 'pg_constraint'), '-'), ' | ' ORDER BY conname) "
            "FROM pg_constraint WHERE conrelid = 'app.\"line item\"'::regclass AND contype <> 'n'");   // 18's NOT NULL rows are the columns'
        const QString kept = outside(constraints);
        QCOMPARE(kept, QStringLiteral("li_head:FOREIGN KEY (head) REFERENCES app.head(id) DEFERRABLE INITIALLY DEFERRED:true:deferred"
                                      " | li_n:FOREIGN KEY (n) REFERENCES app.head(id) NOT VALID:false:-"
                                      " | li_qty:CHECK ((qty >= 0)) NOT VALID:false:unchecked"));
        const QString oid = outside(QStringLiteral("SELECT 'app.\"line item\"'::regclass::oid"));

        const ddl::TableDef before =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("line item"), sqltext::NameCase::Quoted);
        ddl::TableDef after = before;
        // Turns n, head, qty into qty, n, head.
        after.columns.move(2, 0);   // qty first
        QVERIFY(ddl::needsRecreate(before, after));
        ddl::RecreateOptions o;
        o.backupName = QStringLiteral("line item_0101000000");
        // Rows copied in under a deferred key leave its checks pending until the commit, and
        // PostgreSQL refuses to alter or drop a table that has trigger events pending. Running the
        // whole script in one transaction therefore tests the order of its steps as well as the
        // steps.
        const QStringList script = ddl::recreateSQL(before, after, o, sqltext::NameCase::Quoted);
        QVERIFY2(run(script), qPrintable(script.join(QLatin1Char('\n'))));

        QVERIFY(outside(QStringLiteral("SELECT 'app.\"line item\"'::regclass::oid")) != oid);
        // The values are qty, n and head, and the null head of the last row is left out, giving
        // 3:7. Both rows that break an unchecked constraint are still there.
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(concat_ws(':', qty, n, head), ' ' ORDER BY n) FROM app.\"line item\"")),
                 QStringLiteral("5:1:1 -1:2:2 3:7"));
        QCOMPARE(outside(constraints), kept);
        QCOMPARE(outside(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = 'app' AND tablename = 'line item'")),
                 QStringLiteral("CREATE INDEX \"line item_qty\" ON app.\"line item\" USING btree (qty)"));
    }

    // A table whose policies are forced on its owner keeps every row through
    // its re-creation by that owner, those the policies hide from it too, and
    // comes back with its policies forced as before.
    void recreationKeepsRowsHiddenFromTheOwner()
    {
        const QString owner = QStringLiteral("tc_forced_") + QString::number(QCoreApplication::applicationPid());
        // FORCE makes the policy hold for the owner too, who now sees row 1 and not row 2. A plain
        // copy made by the owner would lose the hidden row without any error.
        exec(QStringLiteral(
            "CREATE ROLE %1; GRANT CREATE, USAGE ON SCHEMA app TO %1;"
            "CREATE TABLE app.forced (id int, who text, v int);"
            "INSERT INTO app.forced VALUES (1, 'seen', 10), (2, 'hidden', 20);"
            "ALTER TABLE app.forced OWNER TO %1;"
            "ALTER TABLE app.forced ENABLE ROW LEVEL SECURITY; ALTER TABLE app.forced FORCE ROW LEVEL SECURITY;"
            "CREATE POLICY seen_only ON app.forced USING (who = 'seen');").arg(owner));
        // Needed both for loading and for running: the policy has to apply to the role that copies
        // the rows, and the connection's own user might not be bound by it.
        exec(QStringLiteral("SET ROLE ") + owner);
        const ddl::TableDef before =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("forced"), sqltext::NameCase::Quoted);
        ddl::TableDef after = before;
        after.columns.move(2, 0);   // v first
        ddl::RecreateOptions o;
        o.backupName = QStringLiteral("forced_0101000000");
        const QStringList script = ddl::recreateSQL(before, after, o, sqltext::NameCase::Quoted);
        // The result is kept and checked only after RESET ROLE. A failed check returns at once and
        // would leave conn in the owner's role for the tests that follow.
        const bool ran = run(script);
        exec(QStringLiteral("RESET ROLE"));
        QVERIFY2(ran, qPrintable(script.join(QLatin1Char('\n'))));
        // Read over another connection and not as the owner, to whom the policy would show only
        // the first row.
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(id || who || v, ',' ORDER BY id) FROM app.forced")),
                 QStringLiteral("1seen10,2hidden20"));
        // Row security enabled, forced, and one policy, put together into one text.
        QCOMPARE(outside(QStringLiteral("SELECT relrowsecurity::text || relforcerowsecurity::text || "
                                        "(SELECT count(*) FROM pg_policy WHERE polrelid = c.oid) "
                                        "FROM pg_class c WHERE oid = 'app.forced'::regclass")),
                 QStringLiteral("truetrue1"));
        exec(QStringLiteral("DROP TABLE app.forced; DROP TABLE IF EXISTS app.forced_0101000000;"
                            "REVOKE ALL ON SCHEMA app FROM %1; DROP ROLE %1").arg(owner));
    }

    // The rows a copy takes are the table's own: a parent's children keep
    // theirs, and a partitioned table gives none (it holds none itself, and
    // its copy has no partition to take them).
    void copyTakesTheTablesOwnRows()
    {
        // A plain SELECT from app.par also returns the row of app.kid, and one from app.pt returns
        // what its partition holds. So the copy of par must take 1p alone, and the copy of pt
        // nothing.
        exec(QStringLiteral(
            "CREATE TABLE app.par (id int, v text); CREATE TABLE app.kid (k int) INHERITS (app.par);"
            "INSERT INTO app.par VALUES (1, 'p'); INSERT INTO app.kid VALUES (2, 'k', 20);"
            "CREATE TABLE app.par_copy (LIKE app.par);"
            "CREATE TABLE app.pt (id int) PARTITION BY RANGE (id);"
            "CREATE TABLE app.pt_1 PARTITION OF app.pt FOR VALUES FROM (0) TO (10);"
            "INSERT INTO app.pt VALUES (1), (2);"
            "CREATE TABLE app.pt_copy (LIKE app.pt) PARTITION BY RANGE (id);"));
        const auto q = sqltext::NameCase::Quoted;
        const QString app = QStringLiteral("app");
        QVERIFY(run(ddl::copyRowsSQL(conn, {app, QStringLiteral("par")}, {app, QStringLiteral("par_copy")}, q)));
        // The script has to run through as well: pt_copy has no partition, so even one row sent to
        // it would raise an error and make run() return false.
        QVERIFY(run(ddl::copyRowsSQL(conn, {app, QStringLiteral("pt")}, {app, QStringLiteral("pt_copy")}, q)));
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(id || v, ',') FROM app.par_copy")), QStringLiteral("1p"));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM app.pt_copy")), QStringLiteral("0"));
    }

    // A window's edit applied to the table as the server holds it: what
    // others added meanwhile (a CHECK, a column's grant and statistics
    // target) survives the re-creation.
    void editAppliedToTheServersState()
    {
        // Three states are in play: shown is what the window loaded, edited is what the user made
        // of it, and live, read further down, is what the server holds by then.
        const ddl::TableDef shown =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        ddl::TableDef edited = shown;
        edited.columns.move(0, 2);   // a after id
        edited.columns[edited.columnIndex(QStringLiteral("b"))].comment = QStringLiteral("edited");
        // Sent from a connection other than conn, between the two loads, as another user's work
        // would be.
        qxtest::execOn(db, QStringLiteral("ALTER TABLE app.items ADD CONSTRAINT qty_max CHECK (qty < 1000);"
                                          "GRANT SELECT (a) ON app.items TO %1;"
                                          "ALTER TABLE app.items ALTER COLUMN a SET STATISTICS 77")
                               .arg(reader));
        const ddl::TableDef live =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        // Starts with an entry in it, so an empty list afterwards shows that rebaseTableEdit
        // cleared it and did not just leave it alone.
        QStringList differences{QStringLiteral("not set")};
        const ddl::TableDef after = ddl::rebaseTableEdit(shown, edited, live, &differences, sqltext::NameCase::Quoted);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('|'))));
        ddl::RecreateOptions o;
        o.backupName = QStringLiteral("items_0101000003");
        // The starting point is live and not shown; built from shown, the script would not know of
        // qty_max, the new grant or the statistics target and would lose them.
        const QStringList script = ddl::recreateSQL(live, after, o, sqltext::NameCase::Quoted);
        QVERIFY2(run(script), qPrintable(script.join(QLatin1Char('\n'))));
        // Five parts: the column order, the constraints, the reader's SELECT on a, the statistics
        // target of a and a comment. The comment is asked for by column number: b is column 1 of
        // the new table, having been column 3 of the old one.
        QCOMPARE(outside(QStringLiteral(
                     "SELECT concat_ws(' | ', "
                     " (SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                     "  WHERE attrelid = 'app.items'::regclass AND attnum > 0 AND NOT attisdropped),"
                     " (SELECT string_agg(conname, ',' ORDER BY conname) FROM pg_constraint WHERE conrelid = 'app.items'::regclass"
                     "  AND contype <> 'n'),"   // 18 keeps a NOT NULL as a row of its own: the column's, not the table's
                     " has_column_privilege('%1', 'app.items', 'a', 'SELECT'),"
                     " (SELECT attstattarget FROM pg_attribute WHERE attrelid = 'app.items'::regclass AND attname = 'a'),"
                     " col_description('app.items'::regclass, 1))")
                         .arg(reader)),
                 QStringLiteral("b,id,a,s,qty,total,code | items_pk,qty_max,qty_pos | t | 77 | edited"));
    }

    // What the window shows that the server no longer holds as shown is
    // named, and the edit is not applied.
    void editOnAnOutOfDatePicture_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("named");
        QTest::newRow("type") << QStringLiteral("ALTER TABLE app.items ALTER COLUMN code TYPE varchar(20)")
                              << QStringLiteral("COLUMN \"code\"");
        QTest::newRow("column comment") << QStringLiteral("COMMENT ON COLUMN app.items.b IS 'other'")
                                        << QStringLiteral("COLUMN \"b\"");
        QTest::newRow("default") << QStringLiteral("ALTER TABLE app.items ALTER COLUMN code SET DEFAULT 'x'")
                                 << QStringLiteral("COLUMN \"code\"");
        QTest::newRow("column added") << QStringLiteral("ALTER TABLE app.items ADD COLUMN extra int")
                                      << QStringLiteral("COLUMN \"extra\"");
        // Named as the window shows it, by the old name a, which is the name the user knows.
        QTest::newRow("column renamed") << QStringLiteral("ALTER TABLE app.items RENAME COLUMN a TO aa")
                                        << QStringLiteral("COLUMN \"a\"");
        // The foreign key goes first because the server would not drop a primary key still
        // referenced. Only the primary key is reported, although the incoming key is gone as well.
        QTest::newRow("key dropped") << QStringLiteral("ALTER TABLE other.refs DROP CONSTRAINT refs_item_fk;"
                                                       "ALTER TABLE app.items DROP CONSTRAINT items_pk")
                                     << QStringLiteral("PRIMARY KEY");
        QTest::newRow("table comment") << QStringLiteral("COMMENT ON TABLE app.items IS 'other'") << QStringLiteral("COMMENT");
        QTest::newRow("storage option") << QStringLiteral("ALTER TABLE app.items SET (fillfactor = 70)")
                                        << QStringLiteral("STORAGE");
        // The views and the foreign key are removed first, as DROP TABLE without CASCADE would be
        // refused. The new table has the same name and also lacks most columns, yet the one entry
        // names the table and no single column.
        QTest::newRow("table made anew") << QStringLiteral("DROP VIEW other.v_v, app.v_items; ALTER TABLE other.refs "
                                                           "DROP CONSTRAINT refs_item_fk; DROP TABLE app.items;"
                                                           "CREATE TABLE app.items (a int)")
                                         << QStringLiteral("TABLE \"app\".\"items\"");
    }
    void editOnAnOutOfDatePicture()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, named);
        const ddl::TableDef shown =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        ddl::TableDef edited = shown;
        // The edit only moves a column and touches none of what the rows change, so a difference
        // is reported even when the edit itself does not clash with it.
        edited.columns.move(0, 2);
        qxtest::execOn(db, meanwhile);
        QStringList differences;
        // Only the list matters here, so the definition returned is not used.
        ddl::rebaseTableEdit(shown, edited,
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted),
            &differences, sqltext::NameCase::Quoted);
        // Compares the whole list: the expected name and nothing beside it.
        QCOMPARE(differences, QStringList{named});
    }

    // Something no script here makes again refuses the re-creation.
    void blockerListed()
    {
        exec(QStringLiteral("CREATE MATERIALIZED VIEW app.mv AS SELECT id FROM app.items;"
                            "CREATE FUNCTION app.f(app.items) RETURNS int LANGUAGE sql AS 'SELECT 1'"));
        const ddl::TableDef d =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        // Exactly two, so the plain views v_items and v_v are not counted among them.
        QVERIFY2(d.blockers.size() == 2, qPrintable(d.blockers.join(QLatin1Char('|'))));
        QVERIFY(d.blockers.join(QLatin1Char(' ')).contains(QLatin1String("mv")));
        QVERIFY(d.blockers.join(QLatin1Char(' ')).contains(QLatin1String("function app.f")));

        // partitions and inheriting tables would go with the parent
        exec(QStringLiteral("CREATE TABLE app.p (k int, v text) PARTITION BY RANGE (k);"
                            "CREATE TABLE app.p1 PARTITION OF app.p FOR VALUES FROM (0) TO (10);"
                            "CREATE TABLE app.kid () INHERITS (app.items)"));
        const ddl::TableDef p =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("p"), sqltext::NameCase::Quoted);
        QVERIFY(p.found);
        // Just the part after PARTITION BY, as the server prints it.
        QCOMPARE(p.partitionKey, QStringLiteral("RANGE (k)"));
        QCOMPARE(p.blockers, QStringList{QStringLiteral("table app.p1")});
        // Loaded again because a definition is a snapshot: d was read before app.kid existed.
        const ddl::TableDef withKid =
            ddl::loadTableDef(conn, QStringLiteral("app"), QStringLiteral("items"), sqltext::NameCase::Quoted);
        QVERIFY(withKid.blockers.contains(QStringLiteral("table app.kid")));
        // and the sequences, indexes and TOAST table of the table itself do not
        const ddl::TableDef plain =
            ddl::loadTableDef(conn, QStringLiteral("other"), QStringLiteral("refs"), sqltext::NameCase::Quoted);
        QVERIFY2(plain.blockers.isEmpty(), qPrintable(plain.blockers.join(QLatin1Char('|'))));
    }

    // The script of every table of a schema, run into an empty database,
    // gives the same schema dump of those tables.
    void scriptRoundTrip()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        // The names have capitals, spaces, a double quote and characters beyond ASCII, so each of
        // them must be quoted correctly wherever it appears: in the foreign key, the index, the
        // grants, the comments and the sequences.
        exec(QStringLiteral(
            "CREATE SCHEMA \"Rt x\";"
            "CREATE TABLE \"Rt x\".\"Mixed \"\"Q\"\" 表\" (\"ID\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
            "  \"名 前\" varchar(20) NOT NULL DEFAULT 'なし', n numeric(10,3), t timestamptz DEFAULT now(),"
            "  arr int[], CONSTRAINT u1 UNIQUE (\"名 前\", n)) WITH (autovacuum_enabled = false);"
            "COMMENT ON TABLE \"Rt x\".\"Mixed \"\"Q\"\" 表\" IS 'テーブル';"
            "COMMENT ON COLUMN \"Rt x\".\"Mixed \"\"Q\"\" 表\".n IS 'ｎ';"
            "CREATE TABLE \"Rt x\".child (id serial PRIMARY KEY, parent bigint REFERENCES \"Rt x\".\"Mixed \"\"Q\"\" 表\" ON DELETE CASCADE,"
            "  g int%2, CHECK (id > 0));"
            "CREATE INDEX child_g ON \"Rt x\".child (g DESC);"
            "GRANT SELECT, INSERT ON \"Rt x\".child TO %1;")
                 .arg(reader, qxtest::since(120000, QStringLiteral(" GENERATED ALWAYS AS (id * 2) STORED"))));
        const QString empty = qxtest::createDatabase(QStringLiteral("tblrt"));
        // The scripts make tables only, so their schema has to be there first.
        qxtest::execOn(empty, QStringLiteral("CREATE SCHEMA \"Rt x\""));
        QStringList script;
        // The order matters: child has a foreign key to the other table, which must exist by then.
        // The name is given bare here, while the SQL above has its double quotes doubled.
        for (const QString &t : {QStringLiteral("Mixed \"Q\" 表"), QStringLiteral("child")})
            script << ddl::createSQL(ddl::loadTableDef(conn, QStringLiteral("Rt x"), t, sqltext::NameCase::Quoted),
                sqltext::NameCase::Quoted);
        for (const QString &st : ddl::splitScript(script))
            qxtest::execOn(empty, st);
        auto dump = [](const QString &database) {
            const qxtest::ServerParams p = qxtest::server();
            QProcess pr;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Passed through the environment so that pg_dump does not stop to ask for it and it
            // does not appear among the arguments.
            env.insert(QStringLiteral("PGPASSWORD"), p.password);
            pr.setProcessEnvironment(env);
            // The schema is given with double quotes inside the argument because pg_dump treats it
            // as a pattern and folds unquoted letters to lower case.
            pr.start(QStringLiteral("pg_dump"), {QStringLiteral("--schema-only"), QStringLiteral("-h"), p.host, QStringLiteral("-p"), p.port,
                                                 QStringLiteral("-U"), p.user, QStringLiteral("-n"), QStringLiteral("\"Rt x\""), database});
            pr.waitForFinished(60000);
            QString out = QString::fromUtf8(pr.readAllStandardOutput());
            // the dump's header names no database; drop the comment lines anyway
            QStringList lines;
            // The restrict and unrestrict lines that newer pg_dump releases write carry a key that
            // differs from run to run, so two dumps of the same schema would not be equal with
            // them left in.
            for (const QString &l : out.split(QLatin1Char('\n')))
                if (!l.startsWith(QLatin1String("--")) && !l.startsWith(QLatin1String("\\restrict"))
                    && !l.startsWith(QLatin1String("\\unrestrict")))
                    lines << l;
            return lines.join(QLatin1Char('\n'));
        };
        const QString a = dump(db), b = dump(empty);
        // If pg_dump could not be started or failed, both texts would be empty and equal; this
        // makes sure there is something to compare.
        QVERIFY(a.contains(QLatin1String("CREATE TABLE")));
        // Cleaned up before the comparison, since a failing QCOMPARE returns at once. This schema
        // is not among those fixture() drops and would otherwise stay in db.
        qxtest::execOn(empty, QStringLiteral("DROP SCHEMA \"Rt x\" CASCADE"));
        exec(QStringLiteral("DROP SCHEMA \"Rt x\" CASCADE"));
        QCOMPARE(b, a);
    }
};

QX_TEST_MAIN(TestTableCatalog)
#include "tst_tablecatalog.moc"
