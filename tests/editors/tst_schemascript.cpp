#include "qxtest.h"
#include "qxschemadump.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "editors/keyed_register.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"
#include "editors/objwindows.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "editors/table/ftable.h"
#include "sqltools/source/fsource.h"

#include <libpq-fe.h>

#include <csignal>
#include <sys/resource.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

// The object list's script output with the real script writers: the tables,
// views and sequences of a schema written into one file with their
// privileges, run into an empty database, give the same schema dump as the
// original.
class TestSchemaScript : public QObject
{
    Q_OBJECT

    QString db;
    QStringList copies;
    QString reader;
    QString owner;
    std::unique_ptr<TfrmMain> main;

    static QString dump(const QString &database, const QString &schema)
    {
        const qxtest::ServerParams p = qxtest::server();
        QProcess pr;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
        pr.setProcessEnvironment(env);
        pr.start(QStringLiteral("pg_dump"), {QStringLiteral("--schema-only"), QStringLiteral("-n"), schema,
                                              QStringLiteral("-h"), p.host, QStringLiteral("-p"), p.port,
                                              QStringLiteral("-U"), p.user, database});
        pr.waitForFinished(60000);
        QStringList lines;
        for (const QString &l : QString::fromUtf8(pr.readAllStandardOutput()).split(QLatin1Char('\n')))
            // the dump's random restrict key differs from run to run
            if (!l.startsWith(QLatin1String("-- Dumped")) && !l.startsWith(QLatin1String("\\restrict"))
                && !l.startsWith(QLatin1String("\\unrestrict")))
                lines << l;
        return lines.join(QLatin1Char('\n'));
    }

    // Runs the script output over the rows of the chosen kinds of a schema
    // node into one file; returns the dialog texts the run showed.
    QStringList writeScript(const QString &schema, const QStringList &kinds, bool withIndexes, const QString &file,
                            bool sameName = true)
    {
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        s->show();
        TqxTreeNode *root = s->lstTree->Node(0);
        TqxTreeNode *node = nullptr;
        for (int i = 0; root && i < root->Count(); ++i)
            if (root->Child(i)->Text() == schema)
                node = root->Child(i);
        if (!node)
            return {QStringLiteral("no schema node")};
        {
            const QSignalBlocker block(s->lstTree);
            s->lstTree->setCurrentItem(node);
        }
        s->ShowObject(false);
        s->lstObject->clearSelection();
        for (int i = 0; i < s->lstObject->ItemCount(); ++i) {
            TqxListItem *item = s->lstObject->Item(i);
            if (kinds.contains(item->SubItem(1)))
                item->setSelected(true);
        }
        ScriptOption = TScriptOption();
        ScriptOption.OneScript = true;
        ScriptOption.SameName = sameName;
        ScriptOption.Index = withIndexes;
        ScriptOption.Grant = true;
        ScriptOption.GrantMode = 0;
        ScriptOption.Owner = 0;
        ScriptOption.Path = file;
        QStringList messages;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            qxui::DialogAnswer a;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
                o->btnOk->click();
                a.result = o->result();
                return a;
            }
            messages << q.text;
            a.button = QMessageBox::Ok;
            return a;
        });
        s->mnuObjectClick();
        s->actScript->trigger();
        // the session's search path is its own again
        pg::Query *q = s->OpenSQL(QStringLiteral("SELECT current_setting('search_path')"));
        if (q->fields(0).asString() != QLatin1String("public"))
            messages << QStringLiteral("search path left at ") + q->fields(0).asString();
        q->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return messages;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        TfrmTable::Register();
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        TfrmSource::RegisterScripts();
        qxOption.Encoding = 2;
        reader = QStringLiteral("script_reader_") + QString::number(QCoreApplication::applicationPid());
        owner = QStringLiteral("script_owner_") + QString::number(QCoreApplication::applicationPid());
        db = qxtest::createDatabase(QStringLiteral("schscript"));
        // both made here: the tests that use them may all be skipped, and
        // the cleanup drops them
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1; CREATE ROLE %2").arg(reader, owner));
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase()
    {
        main.reset();
        for (const QString &copy : copies)
            qxtest::execOn(copy, QStringLiteral("REASSIGN OWNED BY %1, %2 TO CURRENT_USER; DROP OWNED BY %1, %2").arg(reader, owner));
        qxtest::execOn(db, QStringLiteral("REASSIGN OWNED BY %1, %2 TO CURRENT_USER; DROP OWNED BY %1, %2; DROP ROLE %1; DROP ROLE %2")
                               .arg(reader, owner));
    }

    void schemaRoundTrip()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        qxtest::execOn(db, QStringLiteral(R"(
            CREATE SCHEMA app;
            CREATE TABLE app.a_parent (id int PRIMARY KEY, code varchar(10) NOT NULL UNIQUE,
                note text DEFAULT 'it''s', at timestamptz DEFAULT now());
            COMMENT ON TABLE app.a_parent IS 'parents';
            COMMENT ON COLUMN app.a_parent.code IS 'コード';
            CREATE TABLE public.region (code text PRIMARY KEY);
            CREATE SEQUENCE public.ticket_no;
            CREATE TABLE app."c Child" (id int PRIMARY KEY, parent int REFERENCES app.a_parent (id) ON DELETE CASCADE,
                region text REFERENCES public.region (code), ticket bigint DEFAULT nextval('public.ticket_no'),
                amount numeric(10,2) CHECK (amount >= 0), "Mixed" text COLLATE "C", at timestamptz);
            CREATE INDEX "b at" ON app."c Child" (at DESC, lower("Mixed"));
            CREATE UNIQUE INDEX b_partial ON app."c Child" (parent) WHERE amount > 100;
            CREATE TABLE app."表" (k int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, v text)
                WITH (fillfactor = 80, %2autovacuum_enabled = false);
            CREATE UNLOGGED TABLE app.scratch (x int);
            CREATE TABLE app.d_serial (id serial PRIMARY KEY, big bigserial);
            ALTER SEQUENCE app.d_serial_id_seq INCREMENT 3 CACHE 5;
            SELECT nextval('app.d_serial_id_seq');
            GRANT SELECT, UPDATE ON app.a_parent TO %1;
            GRANT SELECT ON app."c Child" TO %1 WITH GRANT OPTION;
            REVOKE ALL ON app.scratch FROM PUBLIC;
            CREATE VIEW app.v_sum AS SELECT parent, sum(amount) AS total FROM app."c Child" GROUP BY parent;
            COMMENT ON VIEW app.v_sum IS 'totals';
            GRANT SELECT ON app.v_sum TO %1;
            CREATE SEQUENCE app.ticket START 100 INCREMENT 5 MAXVALUE 100000 CYCLE;
            GRANT USAGE ON SEQUENCE app.ticket TO %1;
        )")
                                   .arg(reader,
                                        // a table's toast_tuple_target is new in 11
                                        qxtest::since(110000, QStringLiteral("toast_tuple_target = 256, "))));
        roundTrip(QStringLiteral("app"), {QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("SEQUENCE")}, true);
    }

    // Index rows written beside their tables (whose scripts leave indexes
    // out): the indexes behind keys and exclusion constraints come with
    // their tables' constraints and are not written again.
    void indexRowsBesideTheirTables()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        qxtest::execOn(db, QStringLiteral(R"(
            CREATE SCHEMA ix;
            CREATE TABLE ix.booking (id int PRIMARY KEY, code text UNIQUE, during int4range,
                EXCLUDE USING gist (during WITH &&));
            CREATE INDEX booking_code_lower ON ix.booking (lower(code));
        )"));
        roundTrip(QStringLiteral("ix"), {QStringLiteral("TABLE"), QStringLiteral("INDEX")}, false);
    }

    // A whole schema whose names sort against the order it must be made
    // in, with what a table keeps beyond its columns: every row of it
    // selected, one file, run with stop-on-error.
    void dependencyOrder()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        const QString outside = QStringLiteral(
            "CREATE FUNCTION public.touch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END';"
            "CREATE FUNCTION public.check_late() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NULL; END';"
            "CREATE TYPE public.z_shape AS (w int, h int);");
        qxtest::execOn(db, outside + QStringLiteral(R"(
            CREATE SCHEMA dep;
            CREATE SEQUENCE dep.z_seq;
            CREATE TABLE dep.z_base (id int PRIMARY KEY DEFAULT nextval('dep.z_seq'), v text, w int);
            -- views named before their table, one over the other
            CREATE VIEW dep.m_view AS SELECT id, v FROM dep.z_base;
            CREATE VIEW dep.a_top AS SELECT id FROM dep.m_view WHERE id > 0;
            CREATE VIEW dep.a_guard WITH (security_barrier) AS SELECT id, w FROM dep.z_base WHERE w > 0
                WITH LOCAL CHECK OPTION;
            -- a trigger and rules named before their table, one rule switched off
            CREATE TRIGGER a_trg BEFORE INSERT ON dep.z_base FOR EACH ROW EXECUTE FUNCTION public.touch();
            CREATE RULE a_rule AS ON DELETE TO dep.z_base DO ALSO NOTIFY z_base_gone;
            CREATE RULE b_quiet AS ON UPDATE TO dep.z_base DO ALSO NOTIFY z_base_changed;
            ALTER TABLE dep.z_base DISABLE RULE b_quiet;
            -- a check not yet validated; what the columns keep beyond their type
            ALTER TABLE dep.z_base ADD CONSTRAINT z_w_pos CHECK (w >= 0) NOT VALID;
            ALTER TABLE dep.z_base ALTER COLUMN v SET STATISTICS 500, ALTER COLUMN v SET STORAGE MAIN%3;
            -- row security with a policy; privileges on a column; a grant by another role
            ALTER TABLE dep.z_base ENABLE ROW LEVEL SECURITY;
            CREATE POLICY z_pol ON dep.z_base FOR SELECT TO %1 USING (w > 0);
            GRANT UPDATE (v) ON dep.z_base TO %1;
            GRANT SELECT ON dep.z_base TO %1 WITH GRANT OPTION;
            GRANT USAGE ON SCHEMA dep TO %1;
            SET ROLE %1;
            GRANT SELECT ON dep.z_base TO %2;
            RESET ROLE;
            -- a foreign key to a table named after it; a constraint row selected with its table
            CREATE TABLE dep.b_ref (id int PRIMARY KEY, base int REFERENCES dep.z_base (id));
            ALTER TABLE dep.b_ref ADD CONSTRAINT b_ref_pos CHECK (id > 0);
            ALTER TABLE dep.b_ref REPLICA IDENTITY FULL;
            ALTER TABLE dep.b_ref OWNER TO %2;
            -- a constraint trigger: a trigger, not a table constraint
            CREATE CONSTRAINT TRIGGER c_late AFTER INSERT ON dep.b_ref DEFERRABLE INITIALLY DEFERRED
                FOR EACH ROW EXECUTE FUNCTION public.check_late();
            -- an inheriting table named before its parent
            CREATE TABLE dep.y_mother (id int NOT NULL, note text CHECK (note <> ''));
            CREATE TABLE dep.c_kid (extra int) INHERITS (dep.y_mother);
            -- a partitioned table after its partitions, with a key, an index and a trigger of its own
            %4
            -- identity options; a typed table
            CREATE TABLE dep.k_ident (id bigint GENERATED BY DEFAULT AS IDENTITY (START WITH 100 INCREMENT BY 10 CACHE 5));
            CREATE TABLE dep.a_box OF public.z_shape (w WITH OPTIONS NOT NULL);
        )").arg(reader, owner,
                // what older servers lack: a column's compression (14), a
                // partitioned table's key, index and default partition (11),
                // its BEFORE row trigger (13)
                qxtest::since(140000, QStringLiteral(", ALTER COLUMN v SET COMPRESSION pglz")),
                qxtest::since(110000, QStringLiteral(
                    "CREATE TABLE dep.p_meas (id int, at date, PRIMARY KEY (id, at)) PARTITION BY RANGE (at);"
                    "CREATE TABLE dep.a_meas_2020 PARTITION OF dep.p_meas FOR VALUES FROM ('2020-01-01') TO ('2021-01-01');"
                    "CREATE TABLE dep.a_meas_other PARTITION OF dep.p_meas DEFAULT;"
                    "CREATE INDEX a_meas_at ON dep.p_meas (at);"),
                    QStringLiteral(
                    "CREATE TABLE dep.p_meas (id int, at date) PARTITION BY RANGE (at);"
                    "CREATE TABLE dep.a_meas_2020 PARTITION OF dep.p_meas FOR VALUES FROM ('2020-01-01') TO ('2021-01-01');"))
                    + qxtest::since(130000, qxtest::forServer(QStringLiteral("CREATE TRIGGER a_meas_trg BEFORE INSERT ON dep.p_meas "
                                                           "FOR EACH ROW EXECUTE FUNCTION public.touch();")))));
        roundTrip(QStringLiteral("dep"),
                  {QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("SEQUENCE"), QStringLiteral("TRIGGER"),
                   QStringLiteral("RULE"), QStringLiteral("CONSTRAINT"), QStringLiteral("INDEX")},
                  true, outside + QStringLiteral("GRANT USAGE ON SCHEMA dep TO %1;").arg(reader));
    }

    // Functions, procedures, aggregates and types with what they keep
    // beyond their text: owner, comments, privileges (PUBLIC's default
    // taken away), security, volatility, parallel safety, cost, rows and
    // settings; overloads; names with blanks, quotes, mixed case and
    // Japanese; a body holding a line that is only ";" and an empty line; a
    // comment holding CR LF.
    void routinesAndTypes()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        qxtest::execOn(db, QStringLiteral(R"SQL(
            CREATE SCHEMA rtn;
            CREATE TYPE rtn.pair AS (a int, "B b" text COLLATE "C", c numeric(10,2));
            COMMENT ON TYPE rtn.pair IS 'ペア';
            COMMENT ON COLUMN rtn.pair.a IS 'first';
            ALTER TYPE rtn.pair OWNER TO %2;
            CREATE TYPE rtn."Mood" AS ENUM ('sad', 'it''s ok', '嬉しい');
            REVOKE USAGE ON TYPE rtn."Mood" FROM PUBLIC;
            GRANT USAGE ON TYPE rtn."Mood" TO %1;
            CREATE TYPE rtn.floatrange AS RANGE (SUBTYPE = float8, SUBTYPE_DIFF = float8mi);
            CREATE TYPE rtn.shell_only;
            CREATE FUNCTION rtn.add(a int, b int DEFAULT 2) RETURNS int LANGUAGE sql IMMUTABLE STRICT
                PARALLEL SAFE COST 5 AS 'SELECT a + b';
            CREATE FUNCTION rtn.add(a text, b text) RETURNS text LANGUAGE sql STABLE AS $$SELECT a || b$$;
            COMMENT ON FUNCTION rtn.add(int, int) IS 'たす';
            ALTER FUNCTION rtn.add(text, text) OWNER TO %2;
            CREATE FUNCTION rtn."Mixed ""Name"""(x int) RETURNS SETOF int LANGUAGE plpgsql STABLE
                SECURITY DEFINER SET search_path = pg_catalog ROWS 10 AS $$
            BEGIN
              -- rtn."Mixed ""Name""" calls nothing

              RETURN NEXT x
            ;
            END $$;
            REVOKE EXECUTE ON FUNCTION rtn."Mixed ""Name"""(int) FROM PUBLIC;
            GRANT EXECUTE ON FUNCTION rtn."Mixed ""Name"""(int) TO %1;
            CREATE FUNCTION rtn.mood_of(p rtn.pair) RETURNS rtn."Mood" LANGUAGE sql
                AS $$SELECT CASE WHEN (p).a > 0 THEN '嬉しい'::rtn."Mood" ELSE 'sad' END$$;
            CREATE AGGREGATE rtn.addall(int) (SFUNC = rtn.add, STYPE = int, INITCOND = '0', PARALLEL = SAFE);
            COMMENT ON AGGREGATE rtn.addall(int) IS 'sum';
        )SQL").arg(reader, owner)
            // procedures are new in PostgreSQL 11
            + qxtest::since(110000, QStringLiteral(R"SQL(
            CREATE PROCEDURE rtn."手続き"(INOUT n int) LANGUAGE plpgsql AS $$BEGIN n := n + 1; END$$;
            COMMENT ON PROCEDURE rtn."手続き"(int) IS E'proc\r\n\r\nwith CR LF';
        )SQL")));
        roundTrip(QStringLiteral("rtn"), {QStringLiteral("FUNCTION"), QStringLiteral("TYPE")}, false,
                  QStringLiteral("SELECT 1"));
    }

    // Whole schemas of the kinds the script output must order and write
    // itself, every row of the schema selected, one file run into an empty
    // database with psql stopping at the first error: the copy dumps as
    // the original.
    void kindsRoundTrip_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("outside");   // what the copy holds beforehand, beside the schema
        QTest::addColumn<QStringList>("writtenOnce");   // patterns (a line each) the script matches exactly once
        // The serial's sequence comes first in the list and its table,
        // waiting for a composite type named last, far behind: how each is
        // written is decided from the whole selection, not from the
        // definitions read ahead beside it.
        QString many = QStringLiteral("CREATE SCHEMA s; CREATE TYPE s.z_comp AS (x int, \"Y y\" text);"
                                      "CREATE TABLE s.b_tab (id serial PRIMARY KEY, c s.z_comp);"
                                      "ALTER SEQUENCE s.b_tab_id_seq INCREMENT 7; SELECT nextval('s.b_tab_id_seq');");
        for (int i = 1; i <= 150; ++i)
            many += QStringLiteral("CREATE FUNCTION s.f_%1() RETURNS int LANGUAGE sql AS 'SELECT %2';")
                        .arg(i, 3, 10, QLatin1Char('0'))
                        .arg(i);
        QTest::newRow("serial beside 150 functions") << QStringLiteral("s") << many << QString()
                                                     << QStringList{QStringLiteral("^CREATE SEQUENCE (IF NOT EXISTS )?\"s\"\\.\"b_tab_id_seq\"")};
        // A function returning the rows of a table named after it, a view
        // over that function, two tables whose foreign keys point at each
        // other.
        QTest::newRow("functions, views and a key cycle")
            << QStringLiteral("o2")
            << QStringLiteral("CREATE SCHEMA o2;"
                              "CREATE TABLE o2.b_one (id int PRIMARY KEY, other int);"
                              "CREATE FUNCTION o2.a_all() RETURNS SETOF o2.b_one LANGUAGE sql STABLE AS 'SELECT * FROM o2.b_one';"
                              "CREATE VIEW o2.\"A view\" AS SELECT id FROM o2.a_all();"
                              "CREATE TABLE o2.c_two (id int PRIMARY KEY, one int CONSTRAINT \"To One\" REFERENCES o2.b_one);"
                              "ALTER TABLE o2.b_one ADD CONSTRAINT b_other FOREIGN KEY (other) REFERENCES o2.c_two;"
                              "COMMENT ON CONSTRAINT b_other ON o2.b_one IS 'closes the cycle';")
            << QString() << QStringList{QStringLiteral("\"b_other\" FOREIGN KEY")};
        // Domains with what they keep: checks (one not validated, one
        // commented), NOT NULL, a default, a collation; used by a table.
        QTest::newRow("domains")
            << QStringLiteral("Mixed Case")
            << QStringLiteral("CREATE SCHEMA \"Mixed Case\";"
                              "CREATE DOMAIN \"Mixed Case\".posint AS int DEFAULT 1 NOT NULL CONSTRAINT \"Pos\" CHECK (VALUE > 0);"
                              "ALTER DOMAIN \"Mixed Case\".posint ADD CONSTRAINT small CHECK (VALUE < 1000) NOT VALID;"
                              "COMMENT ON CONSTRAINT \"Pos\" ON DOMAIN \"Mixed Case\".posint IS 'positive';"
                              "CREATE DOMAIN \"Mixed Case\".\" padded \" AS varchar(20) COLLATE \"C\" CHECK (VALUE <> '');"
                              "COMMENT ON DOMAIN \"Mixed Case\".\" padded \" IS 'text';"
                              "CREATE TABLE \"Mixed Case\".t (a \"Mixed Case\".posint, b \"Mixed Case\".\" padded \");")
            << QString() << QStringList();
        // A base type of a category the object list once left out, made
        // from its shell, its input and output functions and then itself.
        QTest::newRow("base type")
            << QStringLiteral("bt")
            << QStringLiteral("CREATE SCHEMA bt; CREATE TYPE bt.word;"
                              "CREATE FUNCTION bt.word_in(cstring) RETURNS bt.word LANGUAGE internal IMMUTABLE STRICT AS 'textin';"
                              "CREATE FUNCTION bt.word_out(bt.word) RETURNS cstring LANGUAGE internal IMMUTABLE STRICT AS 'textout';"
                              "CREATE TYPE bt.word (INPUT = bt.word_in, OUTPUT = bt.word_out, LIKE = text, CATEGORY = 'S');"
                              "CREATE TABLE bt.t (w bt.word);")
            << QString() << QStringList{QStringLiteral("^CREATE TYPE \"bt\"\\.\"word\"$"), QStringLiteral("^CREATE TYPE \"bt\"\\.\"word\" \\($")};
        // Extensions in the schema: written as themselves, their members
        // left to them.
        QTest::newRow("extensions")
            << QStringLiteral("x")
            << QStringLiteral("CREATE SCHEMA x; CREATE EXTENSION cube SCHEMA x; CREATE EXTENSION citext SCHEMA x;"
                              "CREATE TABLE x.t (c x.cube, n x.citext);"
                              "CREATE FUNCTION x.\"Lower\"(x.citext) RETURNS text LANGUAGE sql AS 'SELECT lower($1::text)';")
            << QString()
            << QStringList{QStringLiteral("^CREATE EXTENSION \"cube\" SCHEMA \"x\" VERSION '"),
                           QStringLiteral("^CREATE EXTENSION \"citext\" SCHEMA \"x\" VERSION '")};
        // What tables and views keep beyond their columns and query: a
        // column grant on a view, a privilege the owner gave up, a view
        // column's default, the index a table is clustered on, a policy's
        // comment, a partition attached with its own column order, a
        // materialized view column's statistics target.
        QTest::newRow("what tables and views keep")
            << QStringLiteral("keep")
            << QStringLiteral("CREATE SCHEMA keep;"
                              "CREATE TABLE keep.t (id int PRIMARY KEY, v text, w int);"
                              "CREATE INDEX t_v ON keep.t (v); ALTER TABLE keep.t CLUSTER ON t_v;"
                              "REVOKE UPDATE ON keep.t FROM CURRENT_USER;"
                              "ALTER TABLE keep.t ENABLE ROW LEVEL SECURITY;"
                              "CREATE POLICY \"P p\" ON keep.t USING (w > 0);"
                              "COMMENT ON POLICY \"P p\" ON keep.t IS 'policy';"
                              "CREATE VIEW keep.v AS SELECT id, v FROM keep.t;"
                              "ALTER VIEW keep.v ALTER COLUMN v SET DEFAULT 'x';"
                              "GRANT SELECT (v), UPDATE (v) ON keep.v TO %OWNER%;"
                              "CREATE TABLE keep.parted (a int, b text) PARTITION BY LIST (a);"
                              "CREATE TABLE keep.part1 (b text, a int);"
                              "ALTER TABLE keep.parted ATTACH PARTITION keep.part1 FOR VALUES IN (1);"
                              "CREATE TABLE keep.k (id int PRIMARY KEY); ALTER TABLE keep.k CLUSTER ON k_pkey;"
                              "CREATE MATERIALIZED VIEW keep.mv AS SELECT id, v FROM keep.t;"
                              "ALTER MATERIALIZED VIEW keep.mv ALTER COLUMN v SET STATISTICS 300;")
            << QString() << QStringList();
        // SQL functions whose bodies read a table, or a view over one,
        // written after them: nothing in the catalog records what such a
        // body reads, so the order cannot put the table first. The file
        // leaves the bodies unchecked until they are called.
        QTest::newRow("a function reading a table")
            << QStringLiteral("fa")
            << QStringLiteral("CREATE SCHEMA fa; CREATE TABLE fa.stock(id int, qty int);"
                              "CREATE FUNCTION fa.available(p int) RETURNS bigint LANGUAGE sql "
                              "AS $$SELECT count(*) FROM fa.stock WHERE id = p$$;")
            << QString() << QStringList();
        QTest::newRow("a function reading a view")
            << QStringLiteral("fv")
            << QStringLiteral("CREATE SCHEMA fv; CREATE TABLE fv.stock(id int, qty int);"
                              "CREATE VIEW fv.z_level AS SELECT id, sum(qty) AS qty FROM fv.stock GROUP BY id;"
                              "CREATE FUNCTION fv.available(p int) RETURNS bigint LANGUAGE sql "
                              "AS $$SELECT qty FROM fv.z_level WHERE id = p$$;")
            << QString() << QStringList();
        // A body written BEGIN ATOMIC is checked whatever the setting; its
        // dependencies are recorded and put the table first.
        QTest::newRow("a BEGIN ATOMIC body")
            << QStringLiteral("fb")
            << QStringLiteral("CREATE SCHEMA fb; CREATE TABLE fb.stock(id int, qty int);"
                              "CREATE FUNCTION fb.available(p int) RETURNS bigint LANGUAGE sql "
                              "BEGIN ATOMIC SELECT count(*) FROM fb.stock WHERE id = p; END;")
            << QString() << QStringList();
        // Names with blanks at either end are names as they stand.
        QTest::newRow("blank-edged names")
            << QStringLiteral(" sp ")
            << QStringLiteral("CREATE SCHEMA \" sp \"; CREATE TABLE \" sp \".\" t \" (\" id \" serial, v text PRIMARY KEY);"
                              "CREATE VIEW \" sp \".\"v \" AS SELECT \" id \" FROM \" sp \".\" t \";"
                              "CREATE SEQUENCE \" sp \".\" q\" START 5;"
                              "CREATE INDEX \" ix \" ON \" sp \".\" t \" (v);"
                              "CREATE TYPE \" sp \".\" e \" AS ENUM ('a');")
            << QString() << QStringList();
    }
    void kindsRoundTrip()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        QFETCH(QString, schema);
        QFETCH(QString, setup);
        QFETCH(QString, outside);
        QFETCH(QStringList, writtenOnce);
        if (setup.contains(QLatin1String("BEGIN ATOMIC")))
            QX_SKIP_BEFORE(140000, "a body written BEGIN ATOMIC");
        qxtest::execOn(db, QString(setup).replace(QStringLiteral("%OWNER%"), owner));
        const QByteArray script = roundTrip(schema,
                                            {QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("SEQUENCE"),
                                             QStringLiteral("FUNCTION"), QStringLiteral("TYPE"), QStringLiteral("INDEX")},
                                            true, outside.isEmpty() ? QStringLiteral("SELECT 1") : outside);
        if (QTest::currentTestFailed())
            return;
        const QString text = QString::fromUtf8(script).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QString &once : writtenOnce) {
            const QRegularExpression re(once, QRegularExpression::MultilineOption);
            int n = 0;
            for (auto m = re.globalMatch(text); m.hasNext(); m.next())
                ++n;
            QVERIFY2(n == 1, qPrintable(once + QStringLiteral(" matched %1 times\n").arg(n) + text));
        }
    }

    // A domain's check has no script of its own: the run names it among
    // the rows it could not write, beside a table's check that it writes.
    void domainCheckNamedAsUnwritten()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA dom;"
                                          "CREATE DOMAIN dom.positive AS int CONSTRAINT positive_check CHECK (VALUE > 0);"
                                          "CREATE TABLE dom.t (a dom.positive, b int CONSTRAINT t_b_check CHECK (b < 9));"));
        QTemporaryDir tmp;
        const QString file = tmp.path() + QStringLiteral("/script.sql");
        const QStringList messages = writeScript(QStringLiteral("dom"), {QStringLiteral("CONSTRAINT")}, false, file);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("スクリプトが出力されました。")), qPrintable(messages.first()));
        QVERIFY2(messages.first().contains(QStringLiteral("\ndom.positive_check")), qPrintable(messages.first()));
        QVERIFY2(!messages.first().contains(QStringLiteral("t_b_check")), qPrintable(messages.first()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("t_b_check"));
    }

    // A file system that takes no more: the output stops with the reason,
    // and no file cut short is left (a new file is removed, one to be
    // replaced or appended to keeps what it held, byte for byte).
    void fullDiskLeavesNoCutFile_data()
    {
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<QByteArray>("before");   // the file's content before the run; empty: none
        QTest::newRow("new file") << true << QByteArray();
        QTest::newRow("file replaced") << true << QByteArray("-- old\r\nCREATE TABLE big.old (k int);\r\n");
        QTest::newRow("file appended to") << false << QByteArray("-- kept\r\n");
    }
    void fullDiskLeavesNoCutFile()
    {
        QFETCH(bool, sameName);
        QFETCH(QByteArray, before);
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS big; "
                                          "CREATE TABLE IF NOT EXISTS big.wide (%1 int)")
                               .arg([] {
                                   QStringList cols;
                                   for (int i = 0; i < 200; ++i)
                                       cols << QStringLiteral("column_with_a_long_name_%1").arg(i);
                                   return cols.join(QStringLiteral(" int, "));
                               }()));
        QTemporaryDir tmp;
        const QString file = tmp.path() + QStringLiteral("/script.sql");
        if (!before.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        QStringList messages;
        {
            const qxtest::FileSizeLimit limit(4096);
            messages = writeScript(QStringLiteral("big"), {QStringLiteral("TABLE")}, false, file, sameName);
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("ファイルに書き込めません")), qPrintable(messages.first()));
        QVERIFY(!messages.first().contains(QStringLiteral("スクリプトが出力されました")));
        if (before.isEmpty()) {
            QVERIFY(!QFileInfo::exists(file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        // with room, the same output is written whole
        QCOMPARE(writeScript(QStringLiteral("big"), {QStringLiteral("TABLE")}, false, file),
                 QStringList{QStringLiteral("スクリプトが出力されました。")});
        QVERIFY(QFileInfo(file).size() > 4096);
    }

private:
    // The script of the schema's rows of those kinds, run into an empty
    // database, gives the same schema dump as the original.
    QByteArray roundTrip(const QString &schema, const QStringList &kinds, bool withIndexes,
                         const QString &outside = QStringLiteral("CREATE TABLE public.region (code text PRIMARY KEY);"
                                                                 " CREATE SEQUENCE public.ticket_no"))
    {
        QTemporaryDir tmp;
        const QString file = tmp.path() + QStringLiteral("/script.sql");
        const QStringList messages = writeScript(schema, kinds, withIndexes, file);
        if (messages != QStringList{QStringLiteral("スクリプトが出力されました。")}) {
            QTest::qFail(qPrintable(messages.join(QLatin1Char('\n'))), __FILE__, __LINE__);
            return {};
        }
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            QTest::qFail("no script file", __FILE__, __LINE__);
            return {};
        }
        const QByteArray script = f.readAll();
        // It begins as a dump does: function bodies are checked when called.
        if (!script.startsWith("SET check_function_bodies = false;\r\n")) {
            QTest::qFail(qPrintable(QStringLiteral("script begins: ") + QString::fromUtf8(script.left(80))), __FILE__,
                         __LINE__);
            return script;
        }

        const QString copy = qxtest::createDatabase(QStringLiteral("schscript_copy"));
        copies << copy;
        // What the schema refers to outside itself (the session's own schema
        // among them) is there; the script runs on a search path without
        // that schema, so every name in it must carry its schema.
        qxtest::execOn(copy,
            QStringLiteral("CREATE SCHEMA ") + sqltext::quoteCatalogIdent(schema, qxNameCase()) + QStringLiteral("; ")
                + outside);
        // As a user runs it: psql stopping at the first error.
        const qxtest::ServerParams p = qxtest::server();
        QProcess psql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=pg_catalog"));
        psql.setProcessEnvironment(env);
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-f"), file,
                                            QStringLiteral("-h"), p.host, QStringLiteral("-p"), p.port,
                                            QStringLiteral("-U"), p.user, QStringLiteral("-d"), copy});
        psql.waitForFinished(120000);
        const QString error = QString::fromUtf8(psql.readAllStandardError());
        if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
            QTest::qFail(qPrintable(error + QStringLiteral("\n") + QString::fromUtf8(script)), __FILE__, __LINE__);
            return script;
        }
        // The first line that differs, with the lines before it.
        const QStringList want = dump(db, schema).split(QLatin1Char('\n')), got = dump(copy, schema).split(QLatin1Char('\n'));
        for (int i = 0; i < std::max(want.size(), got.size()); ++i)
            if (want.value(i) != got.value(i)) {
                QTest::qFail(qPrintable(QStringLiteral("dump line %1\n%2\nexpected: %3\nactual:   %4")
                                            .arg(i + 1)
                                            .arg(want.mid(std::max(0, i - 8), std::min(i, 8)).join(QLatin1Char('\n')),
                                                 want.value(i), got.value(i))),
                             __FILE__, __LINE__);
                return script;
            }
        return script;
    }
};

QX_TEST_MAIN(TestSchemaScript)
#include "tst_schemascript.moc"
