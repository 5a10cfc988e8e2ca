#include "qxtest.h"

#include "constraint/fconst.h"
#include "fmain.h"
#include "fobject.h"
#include "index/findex.h"
#include "qxdialogs.h"
#include "qxexcept.h"
#include "qxsub.h"
#include "qxsub_option.h"
#include "qxsub_optrec.h"
#include "scriptcache.h"
#include "sequence.h"
#include "view.h"
#include "rule/frule.h"
#include "schema/fschema.h"
#include "seq/fseq.h"
#include "trigger/ftrigger.h"
#include "view/fview.h"

#include <QBuffer>
#include <QTemporaryFile>

// The script writers of the definition windows (view, sequence, index,
// constraint, trigger, rule, schema) on a fixture schema: the exact text
// each writes for the script options, the copy of a view under another
// name, nothing for an object that does not exist, and the encoding of a
// script written to a file.
class TestScriptWriters : public QObject
{
    Q_OBJECT

    QString db;
    QString suffix;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;

    QString role(const char *base) const { return QString::fromLatin1(base) + suffix; }

    // Runs one writer into a memory buffer (UTF-16) and gives the text; a
    // silent abort after writing keeps what was written.
    static QString run(const std::function<void(QIODevice *)> &write)
    {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        try {
            write(&b);
        } catch (const qxui::EAbort &) {
        }
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(b.data().constData()), b.data().size() / 2);
    }

    QString script(const QString &kind, const QString &schema, const QString &name, const QString &table,
                   const QString &newSchema = QString(), const QString &newName = QString())
    {
        return run([&](QIODevice *b) {
            if (kind == QLatin1String("view"))
                TfrmView::GetScript(session, schema, name, b, newSchema, newName);
            else if (kind == QLatin1String("seq"))
                TfrmSeq::GetScript(session, schema, name, b);
            else if (kind == QLatin1String("index"))
                TfrmIndex::GetScript(session, schema, name, b);
            else if (kind == QLatin1String("const"))
                TfrmConst::GetScript(session, schema, name, b, table);
            else if (kind == QLatin1String("trigger"))
                TfrmTrigger::GetScript(session, schema, name, b, table);
            else if (kind == QLatin1String("rule"))
                TfrmRule::GetScript(session, schema, name, b, table);
            else if (kind == QLatin1String("schema"))
                TfrmSchema::GetScript(session, name, b);
        });
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        suffix = QStringLiteral("_") + QString::number(QCoreApplication::applicationPid());
        db = qxtest::createDatabase(QStringLiteral("scrw"));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 LOGIN")
                                                       .arg(role("sw_r"), role("sw_u")));
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA \"S q\"; "
            "GRANT USAGE ON SCHEMA \"S q\" TO PUBLIC; GRANT CREATE ON SCHEMA \"S q\" TO %1; "
            "GRANT USAGE, CREATE ON SCHEMA \"S q\" TO %2 WITH GRANT OPTION; "
            "CREATE TABLE \"S q\".t(id integer PRIMARY KEY, \"名前\" text, \"q\"\"x\" numeric(10,2), "
            " ts timestamp(3) with time zone, iv interval day to second(2), v varchar(20), "
            " CONSTRAINT \"v ok\" CHECK (length(v) > 0)); "
            "CREATE TABLE \"S q\".log(id integer REFERENCES \"S q\".t ON DELETE CASCADE, msg text); "
            "CREATE VIEW \"S q\".\"ビュー\"(\"列 1\", b) AS SELECT id, \"名前\" FROM \"S q\".t WHERE id > 0; "
            "COMMENT ON VIEW \"S q\".\"ビュー\" IS E'a view''s\\ncomment'; "
            "COMMENT ON COLUMN \"S q\".\"ビュー\".b IS '名前の列'; "
            "CREATE VIEW \"S q\".\"v\"\"q\" AS SELECT id AS a_rather_long_column_name_one, "
            " \"名前\" AS a_rather_long_column_name_two, \"q\"\"x\" AS \"Mixed Case\", ts, iv, v FROM \"S q\".t; "
            "CREATE MATERIALIZED VIEW \"S q\".mv AS SELECT count(*) AS n FROM \"S q\".t WITH NO DATA; "
            "COMMENT ON MATERIALIZED VIEW \"S q\".mv IS 'counts'; "
            "CREATE MATERIALIZED VIEW \"S q\".mvd AS SELECT id FROM \"S q\".t WITH DATA; "
            "CREATE SEQUENCE \"S q\".plain; "
            "CREATE SEQUENCE \"S q\".limits INCREMENT 5 MINVALUE 10 MAXVALUE 1000 START 20 CACHE 3 CYCLE; "
            "CREATE SEQUENCE \"S q\".\"Owned\" AS integer OWNED BY \"S q\".t.id; "
            "CREATE SEQUENCE \"S q\".small AS smallint INCREMENT -2; "
            "CREATE SEQUENCE \"S q\".\"呼出し\" START 7; "
            "SELECT nextval('\"S q\".\"呼出し\"'), nextval('\"S q\".\"呼出し\"'); "
            "CREATE INDEX \"ix 1\" ON \"S q\".t (lower(\"名前\"), id DESC) WHERE id > 0; "
            "CREATE FUNCTION \"S q\".trg() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$; "
            "CREATE TRIGGER \"Tr\" AFTER INSERT OR UPDATE OF \"名前\" ON \"S q\".t FOR EACH ROW "
            " WHEN (NEW.id > 0) EXECUTE FUNCTION \"S q\".trg('a', 'b''c'); "
            "CREATE RULE rl AS ON DELETE TO \"S q\".t DO ALSO INSERT INTO \"S q\".log VALUES (old.id, 'gone');")
                               .arg(role("sw_r"), role("sw_u")));
        main = std::make_unique<TfrmMain>();
        qxui::Dialogs::setResponder([](const qxui::DialogRequest &q) {
            qWarning("unexpected dialog: %s", qPrintable(q.text));
            return qxui::DialogAnswer();
        });
        const qxtest::ServerParams p = qxtest::server();
        session = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
    }
    void cleanupTestCase()
    {
        if (session)
            session->close();
        main.reset();
        qxtest::execOn(db, QStringLiteral("DROP OWNED BY %1, %2").arg(role("sw_r"), role("sw_u")));
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("DROP ROLE IF EXISTS %1, %2").arg(role("sw_r"), role("sw_u")));
    }
    void init()
    {
        ScriptOption = TScriptOption();
        qxOption.Encoding = 2;
    }

    void texts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("owner");       // ScriptOption.Owner: 0 always, 2 never a schema prefix
        QTest::addColumn<bool>("viewCol");
        QTest::addColumn<bool>("storage");
        QTest::addColumn<QString>("copyTo");  // "schema.name" of a view copy
        QTest::addColumn<QString>("expected");

        auto row = [](const char *tag, const QString &kind, const QString &name, const QString &table, int owner,
                      bool viewCol, bool storage, const QString &copyTo, const QStringList &lines) {
            QTest::newRow(tag) << kind << name << table << owner << viewCol << storage << copyTo
                               << (lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        };
        row("view", "view", "ビュー", "", 0, true, true, "", {
            "CREATE OR REPLACE VIEW \"S q\".\"ビュー\"",
            "    (\"列 1\",\"b\")",
            "AS",
            " SELECT t.id AS \"列 1\",",
            "    t.\"名前\" AS b",
            "   FROM \"S q\".t",
            "  WHERE (t.id > 0);",
            ";",
            "COMMENT ON VIEW \"S q\".\"ビュー\" IS 'a view''s",
            "comment'",
            ";",
            "COMMENT ON COLUMN \"S q\".\"ビュー\".\"b\" IS '名前の列'",
            ";"});
        row("view no prefix", "view", "ビュー", "", 2, true, true, "", {
            "CREATE OR REPLACE VIEW \"ビュー\"",
            "    (\"列 1\",\"b\")",
            "AS",
            " SELECT t.id AS \"列 1\",",
            "    t.\"名前\" AS b",
            "   FROM \"S q\".t",
            "  WHERE (t.id > 0);",
            ";",
            "COMMENT ON VIEW \"ビュー\" IS 'a view''s",
            "comment'",
            ";",
            "COMMENT ON COLUMN \"ビュー\".\"b\" IS '名前の列'",
            ";"});
        row("view wrapped columns", "view", "v\"q", "", 0, true, true, "", {
            "CREATE OR REPLACE VIEW \"S q\".\"v\"\"q\"",
            "    (\"a_rather_long_column_name_one\",\"a_rather_long_column_name_two\",\"Mixed Case\",",
            "    \"ts\",\"iv\",\"v\")",
            "AS",
            " SELECT t.id AS a_rather_long_column_name_one,",
            "    t.\"名前\" AS a_rather_long_column_name_two,",
            "    t.\"q\"\"x\" AS \"Mixed Case\",",
            "    t.ts,",
            "    t.iv,",
            "    t.v",
            "   FROM \"S q\".t;",
            ";"});
        row("view without column list", "view", "v\"q", "", 0, false, true, "", {
            "CREATE OR REPLACE VIEW \"S q\".\"v\"\"q\" AS",
            " SELECT t.id AS a_rather_long_column_name_one,",
            "    t.\"名前\" AS a_rather_long_column_name_two,",
            "    t.\"q\"\"x\" AS \"Mixed Case\",",
            "    t.ts,",
            "    t.iv,",
            "    t.v",
            "   FROM \"S q\".t;",
            ";"});
        row("materialized view without data", "view", "mv", "", 0, true, true, "", {
            "CREATE MATERIALIZED VIEW \"S q\".\"mv\"",
            "    (\"n\")",
            "AS",
            " SELECT count(*) AS n",
            "   FROM \"S q\".t",
            "  WITH NO DATA",
            ";",
            "COMMENT ON MATERIALIZED VIEW \"S q\".\"mv\" IS 'counts'",
            ";"});
        row("materialized view with data", "view", "mvd", "", 0, true, true, "", {
            "CREATE MATERIALIZED VIEW \"S q\".\"mvd\"",
            "    (\"id\")",
            "AS",
            " SELECT t.id",
            "   FROM \"S q\".t",
            "  WITH DATA",
            ";"});
        row("view copy", "view", "ビュー", "", 0, true, true, "public.コピー \"1\"", {
            "CREATE OR REPLACE VIEW \"public\".\"コピー \"\"1\"\"\"",
            "    (\"列 1\",\"b\")",
            "AS",
            " SELECT t.id AS \"列 1\",",
            "    t.\"名前\" AS b",
            "   FROM \"S q\".t",
            "  WHERE (t.id > 0);",
            ";",
            "COMMENT ON VIEW \"public\".\"コピー \"\"1\"\"\" IS 'a view''s",
            "comment'",
            ";",
            "COMMENT ON COLUMN \"public\".\"コピー \"\"1\"\"\".\"b\" IS '名前の列'",
            ";"});
        // the session's schema goes without a prefix under option 1
        row("view copy into the session schema", "view", "ビュー", "", 1, false, true, "public.コピー", {
            "CREATE OR REPLACE VIEW \"コピー\" AS",
            " SELECT t.id AS \"列 1\",",
            "    t.\"名前\" AS b",
            "   FROM \"S q\".t",
            "  WHERE (t.id > 0);",
            ";",
            "COMMENT ON VIEW \"コピー\" IS 'a view''s",
            "comment'",
            ";",
            "COMMENT ON COLUMN \"コピー\".\"b\" IS '名前の列'",
            ";"});
        row("missing view", "view", "nosuch", "", 0, true, true, "", {});
        row("sequence", "seq", "plain", "", 0, true, true, "", {
            "CREATE SEQUENCE \"S q\".\"plain\"",
            "INCREMENT 1",
            "START 1",
            "NO MAXVALUE",
            "NO MINVALUE",
            "NO CYCLE ",
            "CACHE 1",
            "OWNED BY NONE",
            ";"});
        row("sequence limits", "seq", "limits", "", 2, true, true, "", {
            "CREATE SEQUENCE \"limits\"",
            "INCREMENT 5",
            "START 20",
            "MAXVALUE 1000",
            "MINVALUE 10",
            "CYCLE ",
            "CACHE 3",
            "OWNED BY NONE",
            ";"});
        row("sequence owned", "seq", "Owned", "", 0, true, true, "", {
            "CREATE SEQUENCE \"S q\".\"Owned\"",
            "AS integer",
            "INCREMENT 1",
            "START 1",
            "NO MAXVALUE",
            "NO MINVALUE",
            "NO CYCLE ",
            "CACHE 1",
            "OWNED BY \"S q\".\"t\".\"id\"",
            ";"});
        row("sequence smallint", "seq", "small", "", 0, true, true, "", {
            "CREATE SEQUENCE \"S q\".\"small\"",
            "AS smallint",
            "INCREMENT -2",
            "START -1",
            "NO MAXVALUE",
            "NO MINVALUE",
            "NO CYCLE ",
            "CACHE 1",
            "OWNED BY NONE",
            ";"});
        row("sequence called", "seq", "呼出し", "", 0, true, true, "", {
            "CREATE SEQUENCE \"S q\".\"呼出し\"",
            "INCREMENT 1",
            "START 7",
            "NO MAXVALUE",
            "NO MINVALUE",
            "NO CYCLE ",
            "CACHE 1",
            "OWNED BY NONE",
            ";",
            "SELECT pg_catalog.setval('\"S q\".\"呼出し\"', 8, true)",
            ";"});
        row("missing sequence", "seq", "nosuch", "", 0, true, true, "", {});
        row("index", "index", "ix 1", "", 0, true, true, "", {
            "CREATE INDEX \"ix 1\"",
            "ON \"S q\".\"t\"",
            "USING btree",
            "(lower(\"名前\"), \"id\" DESC)",
            "WHERE (id > 0)",
            ";"});
        row("index no prefix", "index", "ix 1", "", 2, true, false, "", {
            "CREATE INDEX \"ix 1\"",
            "ON \"t\"",
            "USING btree",
            "(lower(\"名前\"), \"id\" DESC)",
            "WHERE (id > 0)",
            ";"});
        row("primary key", "const", "t_pkey", "t", 0, true, true, "", {
            "ALTER TABLE \"S q\".\"t\" ADD CONSTRAINT \"t_pkey\"",
            "PRIMARY KEY (\"id\")",
            ";"});
        row("check", "const", "v ok", "t", 2, true, true, "", {
            "ALTER TABLE \"t\" ADD CONSTRAINT \"v ok\"",
            "CHECK (length((v)::text) > 0)",
            ";"});
        row("foreign key", "const", "log_id_fkey", "log", 0, true, true, "", {
            "ALTER TABLE \"S q\".\"log\" ADD CONSTRAINT \"log_id_fkey\"",
            "FOREIGN KEY (\"id\") REFERENCES \"S q\".\"t\"(\"id\") ON UPDATE NO ACTION ON DELETE CASCADE",
            ";"});
        row("trigger", "trigger", "Tr", "t", 0, true, true, "", {
            "CREATE TRIGGER \"Tr\"",
            "AFTER INSERT OR UPDATE OF \"名前\" ",
            "ON \"S q\".\"t\"",
            "FOR EACH ROW",
            "WHEN (new.id > 0)",
            "EXECUTE PROCEDURE \"S q\".\"trg\"('a', 'b''c')",
            ";"});
        row("rule", "rule", "rl", "t", 0, true, true, "", {
            "CREATE OR REPLACE RULE \"rl\" AS",
            "ON DELETE TO \"S q\".\"t\"",
            "DO ",
            "INSERT INTO \"S q\".log (id, msg)",
            "  VALUES (old.id, 'gone'::text)",
            ";"});
        row("view's select rule", "rule", "_RETURN", "ビュー", 0, true, true, "", {
            "SELECT t.id AS \"列 1\",",
            "    t.\"名前\" AS b",
            "   FROM \"S q\".t",
            "  WHERE (t.id > 0)"});
        row("missing rule", "rule", "nosuch", "t", 0, true, true, "", {});
        row("schema", "schema", "S q", "", 0, true, true, "", {
            "CREATE SCHEMA \"S q\"",
            "AUTHORIZATION \"%O\"",
            ";",
            "GRANT USAGE ON SCHEMA \"S q\" TO PUBLIC",
            ";",
            "GRANT CREATE ON SCHEMA \"S q\" TO \"%R\"",
            ";",
            "GRANT CREATE ON SCHEMA \"S q\" TO \"%O\"",
            ";",
            "GRANT USAGE ON SCHEMA \"S q\" TO \"%O\"",
            ";",
            "GRANT CREATE ON SCHEMA \"S q\" TO \"%U\" WITH GRANT OPTION",
            ";",
            "GRANT USAGE ON SCHEMA \"S q\" TO \"%U\" WITH GRANT OPTION",
            ";"});
        row("missing schema", "schema", "nosuch", "", 0, true, true, "", {});
    }
    void texts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(int, owner);
        QFETCH(bool, viewCol);
        QFETCH(bool, storage);
        QFETCH(QString, copyTo);
        QFETCH(QString, expected);
        expected.replace(QStringLiteral("%R"), role("sw_r"))
            .replace(QStringLiteral("%U"), role("sw_u"))
            .replace(QStringLiteral("%O"), qxtest::server().user);
        ScriptOption.Owner = owner;
        ScriptOption.ViewCol = viewCol;
        ScriptOption.Storage = storage;
        const QString text = script(kind, QStringLiteral("S q"), name, table, copyTo.section(QLatin1Char('.'), 0, 0),
                                    copyTo.section(QLatin1Char('.'), 1));
        if (text != expected) {
            QString literal;
            for (const QString &l : text.split(QStringLiteral("\r\n")))
                literal += QStringLiteral("\n  \"") + QString(l).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                                                        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
                           + QLatin1Char('"');
            qWarning("%s", qPrintable(literal));
        }
        QCOMPARE(text, expected);
    }

    // The loaders of many views and sequences give, for each asked name in
    // the order asked, what the loader of one gives: a name asked twice
    // twice, a missing one not found.
    void bulkLoaders()
    {
        pg::Connection &conn = session->dbsMain;
        const QString S = QStringLiteral("S q");
        const QVector<ddl::ObjectRef> views = {{S, QStringLiteral("mvd")}, {S, QStringLiteral("ビュー")},
                                               {S, QStringLiteral("nosuch")}, {S, QStringLiteral("v\"q")},
                                               {S, QStringLiteral("mv")}, {S, QStringLiteral("ビュー")},
                                               {QStringLiteral("public"), QStringLiteral("mv")}};
        const QVector<ddl::ViewDef> vs = ddl::loadViewDefs(conn, views);
        QCOMPARE(vs.size(), views.size());
        for (int i = 0; i < views.size(); ++i) {
            const ddl::ViewDef one = ddl::loadViewDef(conn, views.at(i).schema, views.at(i).name);
            const ddl::ViewDef &many = vs.at(i);
            QCOMPARE(many.schema, views.at(i).schema);
            QCOMPARE(many.name, views.at(i).name);
            QCOMPARE(many.found, one.found);
            QCOMPARE(many.materialized, one.materialized);
            QCOMPARE(many.populated, one.populated);
            QCOMPARE(many.definition, one.definition);
            QCOMPARE(many.comment, one.comment);
            QCOMPARE(many.columns.size(), one.columns.size());
            for (int c = 0; c < one.columns.size(); ++c) {
                QCOMPARE(many.columns.at(c).name, one.columns.at(c).name);
                QCOMPARE(many.columns.at(c).type, one.columns.at(c).type);
                QCOMPARE(many.columns.at(c).length, one.columns.at(c).length);
                QCOMPARE(many.columns.at(c).comment, one.columns.at(c).comment);
            }
        }
        // what the fixture holds
        QVERIFY(!vs.at(2).found && !vs.at(6).found);
        QVERIFY(vs.at(0).materialized && vs.at(0).populated);
        QVERIFY(vs.at(4).materialized && !vs.at(4).populated);
        QCOMPARE(vs.at(4).comment, QStringLiteral("counts"));
        QCOMPARE(vs.at(1).comment, QStringLiteral("a view's\ncomment"));
        QCOMPARE(vs.at(5).columns.size(), 2);
        QCOMPARE(vs.at(5).columns.at(0).name, QStringLiteral("列 1"));
        QCOMPARE(vs.at(5).columns.at(1).comment, QStringLiteral("名前の列"));
        QStringList types;
        for (const ddl::ViewColumn &c : vs.at(3).columns)
            types << c.type + QLatin1Char('/') + c.length;
        QCOMPARE(types, (QStringList{"integer/", "text/", "numeric/10,2", "timestamp(3) with time zone/",
                                     "interval DAY TO SECOND/2", "character varying/20"}));

        const QVector<ddl::ObjectRef> seqs = {{S, QStringLiteral("呼出し")}, {S, QStringLiteral("nosuch")},
                                              {S, QStringLiteral("small")}, {S, QStringLiteral("Owned")},
                                              {S, QStringLiteral("limits")}, {S, QStringLiteral("plain")}};
        const QVector<ddl::SequenceDef> ss = ddl::loadSequenceDefs(conn, seqs);
        QCOMPARE(ss.size(), seqs.size());
        auto fields = [](const ddl::SequenceDef &d) {
            return QStringList{d.found ? "found" : "missing", d.schema, d.name, d.dataType, d.start, d.lastValue,
                               d.isCalled ? "called" : "", d.increment, d.minValue, d.maxValue,
                               d.noMin ? "nomin" : "", d.noMax ? "nomax" : "", d.cycle ? "cycle" : "", d.cache,
                               d.ownedTable, d.ownedColumn};
        };
        for (int i = 0; i < seqs.size(); ++i)
            QCOMPARE(fields(ss.at(i)), fields(ddl::loadSequenceDef(conn, seqs.at(i).schema, seqs.at(i).name)));
        QCOMPARE(fields(ss.at(0)), (QStringList{"found", S, "呼出し", "bigint", "7", "8", "called", "1", "1",
                                               "9223372036854775807", "nomin", "nomax", "", "1", "", ""}));
        QCOMPARE(fields(ss.at(1)).first(), QStringLiteral("missing"));
        QCOMPARE(fields(ss.at(2)), (QStringList{"found", S, "small", "smallint", "-1", "-1", "", "-2", "-32768",
                                               "-1", "nomin", "nomax", "", "1", "", ""}));
        QCOMPARE(fields(ss.at(3)), (QStringList{"found", S, "Owned", "integer", "1", "1", "", "1", "1",
                                               "2147483647", "nomin", "nomax", "", "1", "t", "id"}));
        QCOMPARE(fields(ss.at(4)), (QStringList{"found", S, "limits", "bigint", "20", "20", "", "5", "10", "1000",
                                               "", "", "cycle", "3", "", ""}));
    }

    // Within a script output run the writers take what was read ahead:
    // one script is the same whichever way it was read, and a definition
    // changed since the run began does not show in it.
    void readAhead()
    {
        const QString S = QStringLiteral("S q");
        const QString viewBefore = script(QStringLiteral("view"), S, QStringLiteral("ビュー"), QString());
        const QString seqBefore = script(QStringLiteral("seq"), S, QStringLiteral("limits"), QString());
        ddl::ScriptCache cache;
        cache.load(session->dbsMain, {{47, {S, QStringLiteral("ビュー")}}, {58, {S, QStringLiteral("limits")}}});
        qxtest::execOn(db, QStringLiteral("COMMENT ON VIEW \"S q\".\"ビュー\" IS 'changed'; "
                                          "ALTER SEQUENCE \"S q\".limits INCREMENT 7"));
        session->ScriptCache = &cache;
        const QString viewHeld = script(QStringLiteral("view"), S, QStringLiteral("ビュー"), QString());
        const QString seqHeld = script(QStringLiteral("seq"), S, QStringLiteral("limits"), QString());
        session->ScriptCache = nullptr;
        const QString viewNow = script(QStringLiteral("view"), S, QStringLiteral("ビュー"), QString());
        qxtest::execOn(db, QStringLiteral("COMMENT ON VIEW \"S q\".\"ビュー\" IS E'a view''s\\ncomment'; "
                                          "ALTER SEQUENCE \"S q\".limits INCREMENT 5"));
        QCOMPARE(viewHeld, viewBefore);
        QCOMPARE(seqHeld, seqBefore);
        QVERIFY2(viewNow.contains(QStringLiteral("IS 'changed'\r\n")), qPrintable(viewNow));
    }

    // A script written to a file is in the text encoding of the options,
    // without a byte-order mark: Shift-JIS or UTF-8.
    void fileEncoding()
    {
        for (int encoding : {0, 2}) {
            qxOption.Encoding = encoding;
            QTemporaryFile f;
            QVERIFY(f.open());
            TfrmView::GetScript(session, QStringLiteral("S q"), QStringLiteral("ビュー"), &f);
            f.close();
            QVERIFY(f.open());
            const QByteArray bytes = f.readAll();
            const QByteArray name = encoding == 0 ? QByteArray("\x83\x72\x83\x85\x81\x5B")
                                                  : QByteArray("\xE3\x83\x93\xE3\x83\xA5\xE3\x83\xBC");
            QVERIFY(bytes.startsWith("CREATE OR REPLACE VIEW \"S q\".\"" + name + "\"\r\n    ("));
            QVERIFY(bytes.endsWith(";\r\n"));
        }
    }
};

QX_TEST_MAIN(TestScriptWriters)
#include "tst_scriptwriters.moc"
