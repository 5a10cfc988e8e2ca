#include "qxtest.h"
#include "../dbsession.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "data/grid/qxdbgrid_model.h"
#include "data/grid/qxdbgrid_paste.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"

#include <memory>

// The grid's data set against the real server: editing, inserting and
// deleting records written back to their table, and what must never happen
// to the user's data on the way.
class TestGridModel : public QObject
{
    Q_OBJECT

    QString m_db;

    std::unique_ptr<pg::Connection> connect() { return datatest::connectTo(m_db); }

    // What another session sees.
    QString scalar(const QString &sql) { return datatest::otherSessionValue(m_db, sql); }

    struct Open {
        std::unique_ptr<pg::Connection> conn;
        std::unique_ptr<pg::Query> query;
        std::unique_ptr<TqxGridModel> model;
    };
    Open open(const QString &sql)
    {
        Open o;
        o.conn = connect();
        o.query = std::make_unique<pg::Query>(o.conn.get());
        o.query->setSQL(sql);
        o.model = std::make_unique<TqxGridModel>();
        o.model->setQuery(o.query.get());
        o.model->Open();
        return o;
    }

    static int col(TqxGridModel &m, const QString &name)
    {
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.FieldName(c) == name)
                return c;
        return -1;
    }

    // Expects Post to fail with a message and the record to stay as typed.
    static QString postFails(TqxGridModel &m)
    {
        try {
            m.Post();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        m_db = qxtest::createDatabase("grid");
        qxtest::execOn(m_db,
                       "CREATE TABLE pk(id int PRIMARY KEY, name text, note text);"
                       "INSERT INTO pk VALUES (1, 'one', 'a'), (2, 'two', 'b'), (3, 'three', 'c');"
                       "CREATE TABLE dup(a int, b text);"
                       "INSERT INTO dup VALUES (1, 'same'), (1, 'same'), (2, 'other');"
                       "CREATE TABLE part(a int, b text, hidden text);"
                       "INSERT INTO part VALUES (1, 'x', 'h1'), (1, 'x', 'h2');"
                       "CREATE TABLE ins(id serial PRIMARY KEY, ident int GENERATED ALWAYS AS IDENTITY,"
                       "  d text DEFAULT 'def', t timestamptz DEFAULT '2020-01-02 03:04:05+00', name text);"
                       "CREATE TABLE other(id int, x text); INSERT INTO other VALUES (1, 'o');"
                       "CREATE TABLE rt(marker int, n text, e text, bin bytea, num numeric, ts timestamptz,"
                       "  jp text, ctl text, js json, x xml, arr int[], pt point);"
                       "INSERT INTO rt VALUES (1, NULL, '', '\\x00ff0a5c27', 123456789012345678.901234567890,"
                       "  '2024-02-29 23:59:59.123456+09', '日本語のテキスト', E'a\\tb\\r\\nc\\nd', '{\"k\": [1, 2]}',"
                       "  '<a>1</a>', '{1,NULL,3}', '(1.5,2)');"
                       "CREATE TABLE eq(n numeric, f float8, v text);"
                       "INSERT INTO eq VALUES (1.0, 0, 'a'), (1.00, 0, 'a'), (2, 0, 'b'), (2, '-0', 'b');"
                       "CREATE SCHEMA \"Sch:1\"; CREATE TABLE \"Sch:1\".\"Weird \"\"T\"\" :p1\"(\"Key:p1\" int PRIMARY KEY, \"列\" text);"
                       "INSERT INTO \"Sch:1\".\"Weird \"\"T\"\" :p1\" VALUES (1, 'x');"
                       "CREATE TABLE u(id int PRIMARY KEY, v text NOT NULL);"
                       "INSERT INTO u VALUES (1, 'u1'), (2, 'u2');"
                       "CREATE TABLE sj(id int PRIMARY KEY, name text);"
                       "CREATE TABLE side(id int); INSERT INTO side VALUES (1);"
                       "CREATE VIEW sj_view AS SELECT id, name FROM sj;"
                       "CREATE TABLE sj_part(id int" + qxtest::since(110000, " PRIMARY KEY") + ", name text) PARTITION BY RANGE (id);"
                       "CREATE TABLE sj_part1 PARTITION OF sj_part FOR VALUES FROM (0) TO (2);"
                       "CREATE TABLE sj_part2 PARTITION OF sj_part FOR VALUES FROM (2) TO (100);"
                       + qxtest::since(120000,   // nondeterministic collations are new in 12
                                       "CREATE COLLATION nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);",
                                       "CREATE COLLATION nocase FROM \"C\";") +
                       "CREATE TABLE ci_all(v text COLLATE nocase, n int);"
                       "CREATE TABLE ci_part(v text COLLATE nocase, n int, hidden int);"
                       "CREATE TABLE bp_all(v bpchar, n int);"
                       "CREATE TABLE bp_part(v bpchar, n int, hidden int);"
                       "CREATE TABLE filled(id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, n int,"
                       "  twice int" + qxtest::since(120000, " GENERATED ALWAYS AS (n * 2) STORED") +
                       ", byd int GENERATED BY DEFAULT AS IDENTITY);"
                       "INSERT INTO filled(n) VALUES (1);"
                       "CREATE TABLE kc(id int PRIMARY KEY, a text, b text);"
                       "CREATE TABLE prot_rule(id int PRIMARY KEY, v text);"
                       "CREATE RULE keep_all AS ON DELETE TO prot_rule DO INSTEAD NOTHING;"
                       "CREATE TABLE prot_trig(v text);"
                       "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NULL; END';"
                       "CREATE TRIGGER keep_all BEFORE DELETE OR UPDATE ON prot_trig FOR EACH ROW EXECUTE FUNCTION refuse();");
    }

    // Edit, insert, delete and cancel on a table with a primary key.
    void primaryKeyTable()
    {
        auto o = open("SELECT id, name, note FROM pk ORDER BY id");
        TqxGridModel &m = *o.model;
        QVERIFY(m.CanModify());
        QCOMPARE(m.rowCount(), 3);

        m.SetEditText(1, 1, "zwei");
        QCOMPARE(m.State(), TDataSetState::dsEdit);
        m.Post();
        QCOMPARE(m.State(), TDataSetState::dsBrowse);
        QCOMPARE(scalar("SELECT name FROM pk WHERE id = 2"), QString("zwei"));
        QCOMPARE(scalar("SELECT count(*) FROM pk WHERE name IN ('one', 'three')"), QString("2"));

        // Esc: the edit is discarded, the server never sees it.
        m.SetEditText(0, 1, "gone");
        m.Cancel();
        QCOMPARE(m.ValueText(0, 1), QString("one"));
        QCOMPARE(scalar("SELECT name FROM pk WHERE id = 1"), QString("one"));

        const int row = m.Append();
        m.SetEditText(row, 0, "4");
        m.SetEditText(row, 1, "four");
        m.Post();
        QCOMPARE(scalar("SELECT name || '/' || coalesce(note, '<null>') FROM pk WHERE id = 4"), QString("four/<null>"));

        m.Delete(0);
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(scalar("SELECT count(*) FROM pk WHERE id = 1"), QString("0"));
        QCOMPARE(m.ValueText(0, 1), QString("zwei"));

        // An inserted record nothing was typed into goes when it is left.
        const int r2 = m.Insert(1);
        QCOMPARE(m.rowCount(), 4);
        m.CheckBrowseMode();
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(r2, 1);
        QCOMPARE(scalar("SELECT count(*) FROM pk"), QString("3"));

        // Running the query again writes the record being edited first.
        m.SetEditText(0, 2, "kept");
        m.Open();
        QCOMPARE(scalar("SELECT note FROM pk WHERE id = 2"), QString("kept"));
        QCOMPARE(m.State(), TDataSetState::dsBrowse);
    }

    // Without a key, two rows equal in every column are interchangeable:
    // editing or deleting one touches exactly one of them.
    void keylessIdenticalRows()
    {
        auto o = open("SELECT a, b FROM dup ORDER BY a");
        TqxGridModel &m = *o.model;
        QVERIFY(m.CanModify());
        m.SetEditText(0, 1, "changed");
        m.Post();
        QCOMPARE(scalar("SELECT count(*) FROM dup WHERE b = 'changed'"), QString("1"));
        QCOMPARE(scalar("SELECT count(*) FROM dup WHERE b = 'same'"), QString("1"));
        QCOMPARE(m.ValueText(1, 1), QString("same"));

        m.Delete(1);
        QCOMPARE(scalar("SELECT count(*) FROM dup WHERE b = 'same'"), QString("0"));
        QCOMPARE(scalar("SELECT count(*) FROM dup"), QString("2"));
    }

    // Names are written exactly as the catalog spells them, whatever they hold.
    void quotedNames()
    {
        auto o = open("SELECT \"Key:p1\" AS k, \"列\" AS v FROM \"Sch:1\".\"Weird \"\"T\"\" :p1\"");
        TqxGridModel &m = *o.model;
        m.SetEditText(0, 1, "y");
        m.Post();
        m.SetEditText(0, 0, "2");
        m.Post();
        QCOMPARE(scalar("SELECT \"Key:p1\" || \"列\" FROM \"Sch:1\".\"Weird \"\"T\"\" :p1\""), QString("2y"));
    }

    // Values equal for their type but not the same (1.0 and 1.00, 0 and
    // -0) tell rows apart: the edited row is the one changed.
    void equalButNotSameValues()
    {
        auto o = open("SELECT n, f, v FROM eq ORDER BY n::text COLLATE \"C\", f::text COLLATE \"C\" DESC");
        TqxGridModel &m = *o.model;
        QCOMPARE(m.ValueText(1, 0), QString("1.00"));
        m.SetEditText(1, 2, "z");
        m.Post();
        QCOMPARE(scalar("SELECT n::text FROM eq WHERE v = 'z'"), QString("1.00"));
        QCOMPARE(m.ValueText(3, 1), QString("-0"));
        m.SetEditText(3, 2, "y");
        m.Post();
        QCOMPARE(scalar("SELECT f::text FROM eq WHERE v = 'y'"), QString("-0"));
        QCOMPARE(scalar("SELECT count(*) FROM eq WHERE v IN ('a', 'b')"), QString("2"));
    }

    // When the result lacks a column, equal-looking rows may differ in it:
    // the statement would touch two rows, so it is rolled back and the user
    // told; the typed value stays in the grid.
    void ambiguousRowsRefused()
    {
        auto o = open("SELECT a, b FROM part");
        TqxGridModel &m = *o.model;
        m.SetEditText(0, 1, "y");
        const QString msg = postFails(m);
        QVERIFY2(msg.contains("2 行"), qPrintable(msg));
        QCOMPARE(scalar("SELECT count(*) FROM part WHERE b = 'x'"), QString("2"));
        QCOMPARE(m.State(), TDataSetState::dsEdit);
        QCOMPARE(m.ValueText(0, 1), QString("y"));

        qxui::ScopedResponder answer([](const qxui::DialogRequest &) { return qxui::DialogAnswer(); });
        QVERIFY(!m.setData(m.index(1, 0), "x"));   // still on the failed record: it must post first
        m.Cancel();
        QCOMPARE(m.ValueText(0, 1), QString("x"));
    }

    // Another session changed the row after it was read: nothing matches,
    // the post is rolled back, the user is told and keeps what was typed.
    void rowChangedByAnotherSession()
    {
        auto o = open("SELECT a, b FROM dup WHERE a = 2");
        TqxGridModel &m = *o.model;
        qxtest::execOn(m_db, "UPDATE dup SET b = 'theirs' WHERE a = 2");
        m.SetEditText(0, 1, "mine");
        const QString msg = postFails(m);
        QVERIFY2(msg.contains("他のセッション"), qPrintable(msg));
        QCOMPARE(scalar("SELECT b FROM dup WHERE a = 2"), QString("theirs"));
        QCOMPARE(m.ValueText(0, 1), QString("mine"));
        QCOMPARE(m.State(), TDataSetState::dsEdit);
        QVERIFY(!o.conn->inTransaction());

        // A row deleted meanwhile on a keyed table: the same.
        auto k = open("SELECT id, v FROM u WHERE id = 2");
        qxtest::execOn(m_db, "DELETE FROM u WHERE id = 2");
        k.model->SetEditText(0, 1, "late");
        QVERIFY(postFails(*k.model).contains("他のセッション"));
        QCOMPARE(scalar("SELECT count(*) FROM u"), QString("1"));
    }

    // Values of every awkward kind survive a post of the row untouched,
    // byte for byte, also when they are what finds the row (no key).
    void untouchedValuesRoundTrip()
    {
        const QString before = scalar("SELECT concat_ws('|', coalesce(n, '<null>'), '[' || e || ']', encode(bin, 'hex'),"
                                      " num::text, ts::text, jp, encode(convert_to(ctl, 'UTF8'), 'hex'), js::text,"
                                      " x::text, arr::text, pt::text) FROM rt");
        auto o = open("SELECT * FROM rt");
        TqxGridModel &m = *o.model;
        QVERIFY(m.CanModify());
        const QVector<pg::Value> read = m.Store().values(m.RowIdAt(0));
        const int n = col(m, "n"), e = col(m, "e"), bin = col(m, "bin");
        QVERIFY(m.IsNull(0, n));
        QVERIFY(!m.IsNull(0, e));
        QCOMPARE(m.EditText(0, bin), QString("00FF0A5C27"));
        QCOMPARE(m.ValueText(0, col(m, "num")), QString("123456789012345678.901234567890"));

        // Opening editors on NULL and on the empty text changes nothing.
        m.SetEditText(0, n, "");
        m.SetEditText(0, e, "");
        m.SetEditText(0, bin, "00FF0A5C27");
        QCOMPARE(m.State(), TDataSetState::dsBrowse);

        m.SetEditText(0, col(m, "marker"), "2");
        m.Post();
        QCOMPARE(scalar("SELECT marker FROM rt"), QString("2"));
        const QString after = scalar("SELECT concat_ws('|', coalesce(n, '<null>'), '[' || e || ']', encode(bin, 'hex'),"
                                     " num::text, ts::text, jp, encode(convert_to(ctl, 'UTF8'), 'hex'), js::text,"
                                     " x::text, arr::text, pt::text) FROM rt");
        QCOMPARE(after, before);
        QVERIFY(before.contains("<null>|[]|00ff0a5c27|123456789012345678.901234567890"));
        // The grid holds what it read, apart from the edited column.
        const QVector<pg::Value> now = m.Store().values(m.RowIdAt(0));
        for (int c = 0; c < read.size(); ++c)
            if (c != col(m, "marker"))
                QVERIFY2(now[c] == read[c], qPrintable(m.FieldName(c)));

        // bytea is edited as the hexadecimal digits of its bytes.
        m.SetEditText(0, bin, "DEADBEEF");
        m.Post();
        QCOMPARE(scalar("SELECT encode(bin, 'hex') FROM rt"), QString("deadbeef"));
        QVERIFY_THROWS_EXCEPTION(qxui::Error, m.SetEditText(0, bin, "XYZ"));
        // NULL and the empty text stay apart when written.
        m.SetEditText(0, e, "x");
        m.SetEditText(0, n, "y");
        m.Post();
        m.SetEditText(0, e, "");
        m.Post();
        QCOMPARE(scalar("SELECT '[' || e || ']' FROM rt"), QString("[]"));
        m.SetEditText(0, bin, "");
        m.Post();
        QCOMPARE(scalar("SELECT bin FROM rt"), QString("<null>"));
    }

    // An inserted record shows what the server filled in.
    void insertShowsServerValues()
    {
        auto o = open("SELECT id, ident, d, t, name FROM ins");
        TqxGridModel &m = *o.model;
        const int row = m.Append();
        m.SetEditText(row, 4, "first");
        m.Post();
        QCOMPARE(m.ValueText(row, 0), QString("1"));
        QCOMPARE(m.ValueText(row, 1), QString("1"));
        QCOMPARE(m.ValueText(row, 2), QString("def"));
        QVERIFY(m.ValueText(row, 3).startsWith("2020-01-0"));
        QCOMPARE(scalar("SELECT count(*) FROM ins WHERE name = 'first' AND d = 'def'"), QString("1"));
        // Editing it again finds it by the key the server gave.
        m.SetEditText(row, 4, "again");
        m.Post();
        QCOMPARE(scalar("SELECT name FROM ins WHERE id = 1"), QString("again"));
    }

    void joinIsReadOnly()
    {
        auto o = open("SELECT p.id, o.x FROM pk p JOIN other o ON o.id = 2 OR true");
        TqxGridModel &m = *o.model;
        QVERIFY(!m.CanModify());
        QVERIFY(m.ReadOnlyReason().contains("結合"));
        QVERIFY(!(m.flags(m.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY_THROWS_EXCEPTION(qxui::Error, m.SetEditText(0, 1, "no"));
        QVERIFY_THROWS_EXCEPTION(qxui::Error, m.Append());

        auto e = open("SELECT id, name || '!' AS shout FROM pk");
        QVERIFY(!e.model->CanModify());
    }

    // With auto-commit off the post runs inside the user's block, under a
    // savepoint: a failing post leaves the block usable and the user's own
    // earlier, uncommitted row in place.
    void failedPostKeepsUserBlock()
    {
        auto o = open("SELECT id, v FROM u ORDER BY id");
        pg::Connection &c = *o.conn;
        c.execute("BEGIN");
        c.execute("INSERT INTO u VALUES (10, 'my pending row')");
        TqxGridModel &m = *o.model;
        m.SetEditText(0, 0, "10");   // collides with the pending row's key
        QVERIFY(!postFails(m).isEmpty());
        QVERIFY(c.inTransaction());
        pg::Query q(&c);
        q.setSQL("SELECT v FROM u WHERE id = 10");
        q.open();
        QCOMPARE(q.fields(0).asString(), QString("my pending row"));
        // A good post now joins the block; it is not committed by itself.
        m.Cancel();
        m.SetEditText(0, 1, "in block");
        m.Post();
        QVERIFY(c.inTransaction());
        QCOMPARE(scalar("SELECT v FROM u WHERE id = 1"), QString("u1"));
        c.execute("ROLLBACK");
        QCOMPARE(scalar("SELECT count(*) FROM u WHERE id = 10"), QString("0"));
    }

    // A result is editable only when its columns come from one reference to
    // one table; then a post changes the row the user sees, and nothing else.
    void oneTableReference_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("param");      // value of :id, or none
        QTest::addColumn<QString>("refusal");    // part of the reason; empty: editable
        const QString selfJoin = QStringLiteral("自己結合");
        QTest::newRow("self-join, key from one side, name from the other")
            << "SELECT a.id, b.name FROM sj a JOIN sj b ON b.id = a.id + 1 ORDER BY a.id" << "" << selfJoin;
        QTest::newRow("self-join inside a subquery")
            << "SELECT x.id, x.name FROM (SELECT a.id, b.name FROM sj a JOIN sj b ON b.id = a.id + 1 OFFSET 0) x ORDER BY 1"
            << "" << selfJoin;
        QTest::newRow("self-join under a sort on the other side")
            << "SELECT a.id, b.name FROM sj a JOIN sj b ON b.id = a.id + 1 ORDER BY b.name DESC" << "" << selfJoin;
        QTest::newRow("same column twice") << "SELECT id, name, id AS again FROM sj ORDER BY id" << "" << "2回";
        QTest::newRow("self-join, every column from one side")
            << "SELECT b.id, b.name FROM sj a JOIN sj b ON b.id = a.id + 1 ORDER BY b.id" << "" << "";
        QTest::newRow("join with another table, columns of one")
            << "SELECT s.id, s.name FROM sj s JOIN side ON true ORDER BY s.id" << "" << "";
        QTest::newRow("filtered by a parameter") << "SELECT id, name FROM sj WHERE id >= :id ORDER BY id" << "2" << "";
        QTest::newRow("plain") << "SELECT name, id FROM sj ORDER BY id" << "" << "";
        QTest::newRow("view") << "SELECT id, name FROM sj_view ORDER BY id" << "" << "";
        QTest::newRow("partitioned table") << "SELECT id, name FROM sj_part ORDER BY id" << "" << "";
        QTest::newRow("self-join of a partitioned table")
            << "SELECT a.id, b.name FROM sj_part a JOIN sj_part b ON b.id = a.id + 1 ORDER BY a.id" << "" << selfJoin;
    }

    void oneTableReference()
    {
        QFETCH(QString, sql);
        QFETCH(QString, param);
        QFETCH(QString, refusal);
        if (sql.contains("sj_part"))
            QX_SKIP_BEFORE(110000, "a key of a partitioned table");
        qxtest::execOn(m_db, "TRUNCATE sj, sj_part; INSERT INTO sj VALUES (1, 'one'), (2, 'two'), (3, 'three');"
                             "INSERT INTO sj_part SELECT * FROM sj");
        const QString table = sql.contains("sj_part") ? "sj_part" : "sj";
        Open o;
        o.conn = connect();
        o.query = std::make_unique<pg::Query>(o.conn.get());
        o.query->setSQL(sql);
        if (!param.isEmpty())
            o.query->paramByName("id").setAsString(param);
        o.model = std::make_unique<TqxGridModel>();
        o.model->setQuery(o.query.get());
        o.model->Open();
        TqxGridModel &m = *o.model;
        const int id = col(m, "id"), name = col(m, "name");
        QVERIFY(m.rowCount() > 0);
        const QString shownId = m.ValueText(0, id);
        const QString rows = "SELECT string_agg(id || '=' || name, ',' ORDER BY id) FROM " + table;
        const QString before = scalar(rows);

        if (!refusal.isEmpty()) {
            QVERIFY(!m.CanModify());
            QVERIFY2(m.ReadOnlyReason().contains(refusal), qPrintable(m.ReadOnlyReason()));
            QVERIFY(!(m.flags(m.index(0, name)) & Qt::ItemIsEditable));
            QVERIFY_THROWS_EXCEPTION(qxui::Error, m.SetEditText(0, name, "edited"));
            QVERIFY_THROWS_EXCEPTION(qxui::Error, m.Delete(0));
            QCOMPARE(scalar(rows), before);
            return;
        }
        QVERIFY2(m.CanModify(), qPrintable(m.ReadOnlyReason()));
        m.SetEditText(0, name, "edited");
        m.Post();
        QCOMPARE(scalar("SELECT string_agg(id::text, ',') FROM " + table + " WHERE name = 'edited'"), shownId);
        QCOMPARE(scalar("SELECT count(*) FROM " + table + " WHERE name IN ('one', 'two', 'three')"), QString("2"));
    }

    // Without a key, the row is found by its old values exactly, to the byte:
    // rows that only compare equal (a case-insensitive collation, bpchar
    // trailing blanks) are other rows. Editing and then deleting the second
    // row leaves the first as it was.
    void keylessExactMatch_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("first");    // the untouched row's v
        QTest::addColumn<QString>("second");   // the edited row's v
        // The untouched row is written first, so a loose match meets it first.
        QTest::newRow("nondeterministic collation, every column shown") << "ci_all" << "a" << "A";
        QTest::newRow("nondeterministic collation, a column not shown") << "ci_part" << "a" << "A";
        QTest::newRow("bpchar trailing blank, every column shown") << "bp_all" << "x" << "x ";
        QTest::newRow("bpchar trailing blank, a column not shown") << "bp_part" << "x" << "x ";
    }

    void keylessExactMatch()
    {
        QFETCH(QString, table);
        QFETCH(QString, first);
        QFETCH(QString, second);
        if (table.startsWith(QLatin1String("ci_")))
            QX_SKIP_BEFORE(120000, "a nondeterministic collation");
        qxtest::execOn(m_db, QString("TRUNCATE %1; INSERT INTO %1(v, n) VALUES ('%2', 1), ('%3', 1)").arg(table, first, second));
        auto o = open(QString("SELECT v, n FROM %1 ORDER BY v::text COLLATE \"C\", octet_length(v)").arg(table));
        TqxGridModel &m = *o.model;
        QVERIFY2(m.CanModify(), qPrintable(m.ReadOnlyReason()));
        const int edited = m.ValueText(0, 0) == second ? 0 : 1;
        QCOMPARE(m.ValueText(edited, 0), second);
        m.SetEditText(edited, 1, "2");
        m.Post();
        // Read back by the value's own text, blanks kept, compared byte for byte.
        const QString byValue = QString("SELECT string_agg(n::text, ',') FROM %1 WHERE format('%s', v) = '%2' COLLATE \"C\"");
        QCOMPARE(scalar(byValue.arg(table, second)), QString("2"));
        QCOMPARE(scalar(byValue.arg(table, first)), QString("1"));
        m.Delete(edited);
        QCOMPARE(scalar(QString("SELECT count(*) FROM %1").arg(table)), QString("1"));
        QCOMPARE(scalar(QString("SELECT format('%L', v) || '=' || n FROM %1").arg(table)),
                 QString("'%1'=1").arg(first));
    }

    // Generated and identity ALWAYS columns take no value: the grid says why
    // and leaves them to the server, also for a new record.
    void serverFilledColumnsReadOnly()
    {
        QX_SKIP_BEFORE(120000, "a generated column");
        auto o = open("SELECT id, n, twice, byd FROM filled ORDER BY id");
        TqxGridModel &m = *o.model;
        QVERIFY(m.CanModify());
        const int id = col(m, "id"), n = col(m, "n"), twice = col(m, "twice"), byd = col(m, "byd");
        QVERIFY(!m.CanModifyColumn(id));
        QVERIFY(!m.CanModifyColumn(twice));
        QVERIFY(m.CanModifyColumn(n));
        QVERIFY(m.CanModifyColumn(byd));
        QVERIFY(!(m.flags(m.index(0, twice)) & Qt::ItemIsEditable));
        QVERIFY(!(m.flags(m.index(0, id)) & Qt::ItemIsEditable));
        QVERIFY(m.flags(m.index(0, n)) & Qt::ItemIsEditable);
        QVERIFY2(m.ReadOnlyReason(twice).contains("twice") && m.ReadOnlyReason(twice).contains("生成列"),
                 qPrintable(m.ReadOnlyReason(twice)));
        QVERIFY2(m.ReadOnlyReason(id).contains("識別列"), qPrintable(m.ReadOnlyReason(id)));
        QVERIFY(m.ReadOnlyReason(n).isEmpty());
        QVERIFY_THROWS_EXCEPTION(qxui::Error, m.SetEditText(0, twice, "100"));
        QVERIFY_THROWS_EXCEPTION(qxui::Error, m.SetEditText(0, id, "100"));
        QCOMPARE(m.State(), TDataSetState::dsBrowse);

        // The columns the user may write are written; the server's own come back.
        m.SetEditText(0, n, "5");
        m.SetEditText(0, byd, "50");
        m.Post();
        QCOMPARE(m.ValueText(0, twice), QString("10"));
        QCOMPARE(scalar("SELECT n || '/' || twice || '/' || byd FROM filled WHERE id = 1"), QString("5/10/50"));

        const int row = m.Append();
        QVERIFY_THROWS_EXCEPTION(qxui::Error, m.SetEditText(row, id, "7"));
        m.SetEditText(row, n, "7");
        m.Post();
        QCOMPARE(m.ValueText(row, twice), QString("14"));
        QCOMPARE(scalar(QString("SELECT n FROM filled WHERE id = %1").arg(m.ValueText(row, id))), QString("7"));

        // A pasted line's values for them are skipped, the others land.
        QCOMPARE(PasteRecords(m, m.rowCount(), "99\t8\t99\t80\r\n"), 1);
        QCOMPARE(scalar("SELECT count(*) FROM filled WHERE id = 99 OR twice = 99"), QString("0"));
        QCOMPARE(scalar("SELECT twice || '/' || byd FROM filled WHERE n = 8"), QString("16/80"));
    }

    // Another session changed the keyed row after it was read: the post
    // writes nothing and offers the row as it is now, the typed value kept
    // on top of it; a column the user did not write is never overwritten.
    void keyedRowChangedElsewhere()
    {
        qxtest::execOn(m_db, "TRUNCATE kc; INSERT INTO kc VALUES (1, 'a0', 'b0'), (2, 'a2', 'b2')");
        auto o = open("SELECT id, a, b FROM kc ORDER BY id");
        TqxGridModel &m = *o.model;

        // Their change is to another column than mine: both stay.
        qxtest::execOn(m_db, "UPDATE kc SET b = 'b2-theirs' WHERE id = 2");
        m.SetEditText(1, 1, "a2-mine");
        m.Post();
        QCOMPARE(scalar("SELECT a || '/' || b FROM kc WHERE id = 2"), QString("a2-mine/b2-theirs"));

        // Their change is to the column I write.
        qxtest::execOn(m_db, "UPDATE kc SET a = 'a-theirs', b = 'b-theirs' WHERE id = 1");
        QStringList asked;
        QMessageBox::StandardButton reply = QMessageBox::No;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            asked << r.text;
            qxui::DialogAnswer a;
            a.button = reply;
            return a;
        });
        m.SetEditText(0, 1, "a-mine");
        QVERIFY_THROWS_EXCEPTION(qxui::EAbort, m.Post());
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains("他のセッションで変更"), qPrintable(asked[0]));
        QCOMPARE(scalar("SELECT a || '/' || b FROM kc WHERE id = 1"), QString("a-theirs/b-theirs"));
        QCOMPARE(m.State(), TDataSetState::dsEdit);
        QCOMPARE(m.ValueText(0, 1), QString("a-mine"));
        QCOMPARE(m.ValueText(0, 2), QString("b0"));
        QVERIFY(!o.conn->inTransaction());

        // Reloaded: their values shown, mine on top, still to be posted.
        reply = QMessageBox::Yes;
        QVERIFY_THROWS_EXCEPTION(qxui::EAbort, m.Post());
        QCOMPARE(asked.size(), 2);
        QCOMPARE(scalar("SELECT a || '/' || b FROM kc WHERE id = 1"), QString("a-theirs/b-theirs"));
        QCOMPARE(m.State(), TDataSetState::dsEdit);
        QCOMPARE(m.ValueText(0, 1), QString("a-mine"));
        QCOMPARE(m.ValueText(0, 2), QString("b-theirs"));
        m.Post();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(scalar("SELECT a || '/' || b FROM kc WHERE id = 1"), QString("a-mine/b-theirs"));
        // Esc after a reload goes back to the row as reloaded.
        qxtest::execOn(m_db, "UPDATE kc SET a = 'a-again' WHERE id = 1");
        m.SetEditText(0, 1, "a-mine2");
        QVERIFY_THROWS_EXCEPTION(qxui::EAbort, m.Post());
        m.Cancel();
        QCOMPARE(m.ValueText(0, 1), QString("a-again"));
    }

    // A delete the table's rule or trigger kept from happening is not taken
    // for another session's doing: the server changed no row.
    void deleteKeptByServer_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("DO INSTEAD NOTHING rule, keyed") << "prot_rule";
        QTest::newRow("BEFORE DELETE trigger, keyless") << "prot_trig";
    }

    void deleteKeptByServer()
    {
        QFETCH(QString, table);
        qxtest::execOn(m_db, QString("TRUNCATE %1; INSERT INTO %1 SELECT %2'kept'").arg(table, table == "prot_rule" ? "1, " : ""));
        auto o = open(QString("SELECT * FROM %1").arg(table));
        TqxGridModel &m = *o.model;
        QVERIFY(m.CanModify());
        QString msg;
        try {
            m.Delete(0);
        } catch (const qxui::Error &e) {
            msg = e.message();
        }
        QVERIFY2(msg.contains("サーバーはどの行も削除しませんでした"), qPrintable(msg));
        QVERIFY2(!msg.contains("他のセッション"), qPrintable(msg));
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(scalar(QString("SELECT v FROM %1").arg(table)), QString("kept"));
    }
};

QX_TEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
