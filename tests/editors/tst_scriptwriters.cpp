/*
 * Checks on a live PostgreSQL server that the writers of SQL scripts give exact, known text for
 * objects of an awkwardly named fixture. One database, one main window and one session are set up
 * at the start and shared by the test functions, so a test that alters the fixture puts it back
 * before the next one runs. Text comes from the writers through script() and run(), read either
 * straight from the server or from a ScriptCache hung on the session for a while. The loaders of
 * many objects are held against the loaders of one, and both against values known from the
 * fixture. Script options are globals, reset by init() before each test function and data row.
 */
#include "qxtest.h"

#include "editors/constraint/fconst.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "editors/index/findex.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/qxsub.h"
#include "core/sql/qxsub_text.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "ddl/objscript.h"
#include "ddl/scriptcache.h"
#include "ddl/sequence.h"
#include "ddl/view.h"
#include "editors/rule/frule.h"
#include "editors/schema/fschema.h"
#include "editors/seq/fseq.h"
#include "editors/table/ftable.h"
#include "editors/trigger/ftrigger.h"
#include "editors/view/fview.h"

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
    // The process id, put after the role names. Roles belong to the whole server and not to one
    // database, so two runs at the same time would collide on a fixed name.
    QString suffix;
    // Has to outlive session, which is built on it; cleanupTestCase() closes the session first and
    // destroys this afterwards.
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;

    // With process id 4711, role("sw_r") gives sw_r_4711. It needs suffix, so it is of use once
    // initTestCase() has set that.
    QString role(const char *base) const { return QString::fromLatin1(base) + suffix; }

    // The schema of the keyed fixture and its second table: names that need
    // quoting and escaping in an array literal.
    const QString K = QStringLiteral("k\"\\{1} 表");
    // This and K must match the names in the raw SQL of initTestCase(), where the inner quote is
    // doubled: "t""2\{}" there is t"2\{} here.
    const QString T2 = QStringLiteral("t\"2\\{}");

    // Runs one writer into a memory buffer (UTF-16) and gives the text; a
    // silent abort after writing keeps what was written.
    static QString run(const std::function<void(QIODevice *)> &write)
    {
        // Takes the place of a file. A writer puts UTF-16 into it, whereas a real file gets the
        // encoding of the options, as fileEncoding() shows.
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        // Just the silent abort is caught here. Another exception leaves run() and fails the
        // calling test, so an error from the server is not mistaken for an empty script.
        try {
            write(&b);
        } catch (const qxui::EAbort &) {
        }
        // The buffer counts bytes and fromUtf16 counts code units, hence the division: 12 bytes
        // are 6 units. With nothing written the result is an empty string, which is what the rows
        // for missing objects expect.
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(b.data().constData()), b.data().size() / 2);
    }

    // Where the loader of many objects differs from the loader of one: for
    // each asked object, in the order asked, `fields` of what each read must
    // be the same. Empty when they agree.
    template <class Ref, class Def, class One, class Fields>
    static QString manyDiffersFromOne(const QVector<Ref> &asked, const QVector<Def> &many, One one, Fields fields)
    {
        // Has to come first, because the loop below indexes many by the positions of asked and
        // would run past the end of a shorter list. Seven names asked and six read give "6 read
        // for 7 asked".
        if (many.size() != asked.size())
            return QStringLiteral("%1 read for %2 asked").arg(many.size()).arg(asked.size());
        // Position i of the bulk result is held against a separate load of the object asked at i,
        // so a result in another order shows up as a difference too. The first difference ends the
        // search and its position goes into the message.
        for (int i = 0; i < asked.size(); ++i) {
            const QStringList a = fields(many.at(i)), b = fields(one(asked.at(i)));
            if (a != b)
                return QStringLiteral("#%1 many: %2\n#%1 one:  %3").arg(i).arg(a.join('|'), b.join('|'));
        }
        // Callers test this for emptiness and print it when it is not empty.
        return QString();
    }

    // Picks the writer by the kind column of the test data. The table counts just for constraints,
    // triggers and rules, whose names are unique per table only; the new schema and name count
    // just for views. For a schema the object is given by name and the schema argument is ignored.
    // An unknown kind writes nothing and so looks like a missing object.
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
        // Set before the first call of role(), which the statements below use for creating the
        // roles and granting to them.
        suffix = QStringLiteral("_") + QString::number(QCoreApplication::applicationPid());
        db = qxtest::createDatabase(QStringLiteral("scrw"));
        // The roles have to exist before the fixture's GRANT statements name them. They are
        // created from the postgres database, but the whole server sees them.
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 LOGIN")
                                                       .arg(role("sw_r"), role("sw_u")));
        // Several expected texts hang on details of this fixture. The two nextval calls on the
        // sequence that starts at 7 leave it at 8 and marked as called. The sequence with
        // increment -2 has no START, so the server starts it at -1. The view's comment is an E''
        // string, so its \n becomes a real line feed. The grants give the schema an explicit
        // privilege list, in which the owner's own rights appear as well.
        qxtest::execOn(db, qxtest::forServer(QStringLiteral(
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
            "CREATE RULE rl AS ON DELETE TO \"S q\".t DO ALSO INSERT INTO \"S q\".log VALUES (old.id, 'gone');"))
                               .arg(role("sw_r"), role("sw_u")));
        // Constraints, triggers and rules of the same name on two tables.
        qxtest::execOn(db, QString::fromUtf8(R"SQL(
CREATE SCHEMA "k""\{1} 表";
SET search_path = "k""\{1} 表";
CREATE TABLE t1(a int CONSTRAINT c PRIMARY KEY, b text, CONSTRAINT "u""\{} 一" UNIQUE (b)%1,
  CONSTRAINT ck CHECK (a <> 13) NO INHERIT);
CREATE TABLE "t""2\{}"(a int CONSTRAINT c REFERENCES t1 MATCH FULL ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED,
  b text, r int4range, CONSTRAINT "x 除外" EXCLUDE USING gist (r WITH &&) WHERE (a > 0));
CREATE INDEX "i""\{} 索引" ON "t""2\{}" (lower(b) DESC NULLS LAST, a)%2 WITH (fillfactor = 70) WHERE a > 1;
CREATE UNIQUE INDEX ui ON t1 (b)%3;
CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$;
CREATE TRIGGER "tr ""\{}" BEFORE UPDATE OF b ON t1 FOR EACH ROW WHEN (old.b IS DISTINCT FROM new.b)
  EXECUTE FUNCTION f('x\y', 'it''s');
CREATE TRIGGER "tr ""\{}" AFTER DELETE ON "t""2\{}" REFERENCING OLD TABLE AS gone FOR EACH STATEMENT
  EXECUTE FUNCTION f();
CREATE RULE "r 規則" AS ON INSERT TO t1 WHERE new.a < 0 DO INSTEAD NOTHING;
CREATE RULE "r 規則" AS ON UPDATE TO "t""2\{}" DO ALSO NOTIFY ch;
CREATE VIEW v AS SELECT a FROM t1;
)SQL")
                                     // INCLUDE is new in PostgreSQL 11, NULLS NOT DISTINCT in 15
                                     .arg(qxtest::since(110000, QStringLiteral(" INCLUDE (a)")),
                                          qxtest::since(110000, QStringLiteral(" INCLUDE (r)")),
                                          qxtest::since(150000, QStringLiteral(" NULLS NOT DISTINCT"))));
        main = std::make_unique<TfrmMain>();
        // Answers a dialog with a default answer and logs its text as a warning, so a run needs
        // nobody at the screen and the log tells which message came up.
        qxui::Dialogs::setResponder([](const qxui::DialogRequest &q) {
            qWarning("unexpected dialog: %s", qPrintable(q.text));
            return qxui::DialogAnswer();
        });
        const qxtest::ServerParams p = qxtest::server();
        // The session's own schema is public, not one of the fixture schemas. The row that copies
        // a view into public under owner option 1 depends on this.
        session = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
    }
    void cleanupTestCase()
    {
        // Still null when initTestCase() ended before creating the session, since Qt Test calls
        // the cleanup in that case too.
        if (session)
            session->close();
        main.reset();
        // A role that still holds privileges cannot be dropped. DROP OWNED takes back what was
        // granted to the roles in the database it runs in, so it has to run in the fixture
        // database and before DROP ROLE.
        qxtest::execOn(db, QStringLiteral("DROP OWNED BY %1, %2").arg(role("sw_r"), role("sw_u")));
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("DROP ROLE IF EXISTS %1, %2").arg(role("sw_r"), role("sw_u")));
    }
    // Qt Test calls this before each test function and before each data row. An Owner of 2 set by
    // one row therefore does not reach the next one.
    void init()
    {
        ScriptOption = TScriptOption();
        // 2 stands for UTF-8, as the bytes expected in fileEncoding() show.
        qxOption.Encoding = 2;
    }

    // The lines of each script end with CR LF; a line break inside a
    // literal (the view's comment) stays as the server holds it.
    void texts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("owner");       // ScriptOption.Owner: 0 always, 2 never a schema prefix
        // Whether the column list is written between the view's name and AS.
        QTest::addColumn<bool>("viewCol");
        // Goes to ScriptOption.Storage. The two index rows run with it on and off, and their texts
        // differ in nothing but the schema prefix.
        QTest::addColumn<bool>("storage");
        QTest::addColumn<QString>("copyTo");  // "schema.name" of a view copy
        QTest::addColumn<QString>("expected");

        // Builds the expected text from single lines: {"AS", ";"} becomes "AS\r\n;\r\n", with a
        // line end after the last line as well. An empty list stays an empty string without a line
        // end, which stands for an object that writes nothing. A \n inside one of the lines is
        // left alone.
        auto row = [](const char *tag, const QString &kind, const QString &name, const QString &table, int owner,
                      bool viewCol, bool storage, const QString &copyTo, const QStringList &lines) {
            // The values have to follow the order and types of the addColumn calls above, because
            // Qt Test matches them by position.
            QTest::newRow(tag) << kind << name << table << owner << viewCol << storage << copyTo
                               << (lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        };
        // the SELECT of the view ビュー and of the view v"q as the server gives them:
        // from PostgreSQL 16 on without the table's name before a column
        // where the FROM holds one table only
        const QString t = qxtest::serverVersion() >= 160000 ? QString() : QStringLiteral("t.");
        // This is the server's own text, with its leading blank and indentation, and it quotes a
        // name only where needed: "列 1" but b. The writers' own lines quote b as well. The
        // semicolon is not part of the body; the writer puts it on a line of its own.
        const QStringList viewBody = {
            " SELECT " + t + "id AS \"列 1\",",
            "    " + t + "\"名前\" AS b",
            "   FROM \"S q\".t",
            "  WHERE (" + t + "id > 0)"};
        // The fifth and sixth columns keep the names of the table, so the server gives them no AS,
        // while the renamed ones carry it.
        const QStringList wideViewBody = {
            " SELECT " + t + "id AS a_rather_long_column_name_one,",
            "    " + t + "\"名前\" AS a_rather_long_column_name_two,",
            "    " + t + "\"q\"\"x\" AS \"Mixed Case\",",
            "    " + t + "ts,",
            "    " + t + "iv,",
            "    " + t + "v",
            "   FROM \"S q\".t"};
        // The statements come in a fixed order: the view, then its comment, then the comments of
        // its columns. The first column has no comment and gets no statement. The quote in the
        // comment is doubled again for the literal.
        row("view", "view", "ビュー", "", 0, true, true, "", QStringList{
            "CREATE OR REPLACE VIEW \"S q\".\"ビュー\"",
            "    (\"列 1\",\"b\")",
            "AS"}
            + viewBody + QStringList{
            ";",
            "COMMENT ON VIEW \"S q\".\"ビュー\" IS 'a view''s\ncomment'",
            ";",
            "COMMENT ON COLUMN \"S q\".\"ビュー\".\"b\" IS '名前の列'",
            ";"});
        // Under owner option 2 the prefix goes from the view's name in CREATE and in both COMMENT
        // statements. The FROM inside the body keeps "S q", because that text comes from the
        // server.
        row("view no prefix", "view", "ビュー", "", 2, true, true, "", QStringList{
            "CREATE OR REPLACE VIEW \"ビュー\"",
            "    (\"列 1\",\"b\")",
            "AS"}
            + viewBody + QStringList{
            ";",
            "COMMENT ON VIEW \"ビュー\" IS 'a view''s\ncomment'",
            ";",
            "COMMENT ON COLUMN \"ビュー\".\"b\" IS '名前の列'",
            ";"});
        // A long column list is broken between names. The first line ends after "Mixed Case", at
        // 82 characters with its comma, and the next one goes on with the same indent of four.
        // This view has no comments, so nothing follows the semicolon.
        row("view wrapped columns", "view", "v\"q", "", 0, true, true, "", QStringList{
            "CREATE OR REPLACE VIEW \"S q\".\"v\"\"q\"",
            "    (\"a_rather_long_column_name_one\",\"a_rather_long_column_name_two\",\"Mixed Case\",",
            "    \"ts\",\"iv\",\"v\")",
            "AS"}
            + wideViewBody + QStringList{
            ";"});
        // Without the list AS moves up to the CREATE line. The column names are not lost, since
        // the aliases in the body carry them.
        row("view without column list", "view", "v\"q", "", 0, false, true, "", QStringList{
            "CREATE OR REPLACE VIEW \"S q\".\"v\"\"q\" AS"}
            + wideViewBody + QStringList{
            ";"});
        // PostgreSQL has no OR REPLACE for materialized views, so it is missing here, and the
        // comment needs its own object type. The WITH line goes after the body. The body has no
        // column of the table in it, only count(*), so it is the same on old and new servers.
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
        // The counterpart of the row before: the fixture filled this view, and the script says
        // WITH DATA.
        row("materialized view with data", "view", "mvd", "", 0, true, true, "", {
            "CREATE MATERIALIZED VIEW \"S q\".\"mvd\"",
            "    (\"id\")",
            "AS",
            " SELECT " + t + "id",
            "   FROM \"S q\".t",
            "  WITH DATA",
            ";"});
        // The new name holds a blank and quotes, which are doubled in CREATE and in both comments
        // alike. The body still selects from "S q".t, so the copy reads the same table as the view
        // it came from.
        row("view copy", "view", "ビュー", "", 0, true, true, "public.コピー \"1\"", QStringList{
            "CREATE OR REPLACE VIEW \"public\".\"コピー \"\"1\"\"\"",
            "    (\"列 1\",\"b\")",
            "AS"}
            + viewBody + QStringList{
            ";",
            "COMMENT ON VIEW \"public\".\"コピー \"\"1\"\"\" IS 'a view''s\ncomment'",
            ";",
            "COMMENT ON COLUMN \"public\".\"コピー \"\"1\"\"\".\"b\" IS '名前の列'",
            ";"});
        // the session's schema goes without a prefix under option 1
        row("view copy into the session schema", "view", "ビュー", "", 1, false, true, "public.コピー", QStringList{
            "CREATE OR REPLACE VIEW \"コピー\" AS"}
            + viewBody + QStringList{
            ";",
            "COMMENT ON VIEW \"コピー\" IS 'a view''s\ncomment'",
            ";",
            "COMMENT ON COLUMN \"コピー\".\"b\" IS '名前の列'",
            ";"});
        // A name that is not found gives no text at all, not even a lone semicolon.
        row("missing view", "view", "nosuch", "", 0, true, true, "", {});
        // Limits that equal the defaults of the type are written as NO MAXVALUE and NO MINVALUE,
        // and bigint, the default type, gets no AS line. The blank after NO CYCLE is part of the
        // text and has to stay in the expected value.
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
        // The opposite case: the limits were given explicitly, so they appear as numbers. CYCLE
        // has a blank at its end here too.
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
        // A type other than bigint gets an AS line. The owning column is written with schema and
        // table, each part quoted by itself.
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
        // For a descending sequence the default maximum is -1 and the start follows from it. The
        // minimum is that of smallint, -32768, which counts as a default and so becomes NO
        // MINVALUE.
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
        // START keeps the original 7, while the current position follows as a setval call. After
        // two nextval calls the last value is 8 and is marked as called, so a sequence made from
        // this script goes on with 9. The sequences that were not yet called have no such line.
        // The quoted name stands inside a string literal there.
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
        // A plain key column is quoted by the writer, whereas the expression lower("名前") and the
        // condition are the server's text. The index itself has no schema in front, because
        // PostgreSQL puts an index into the schema of its table.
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
        // The cast to text is added by the server, as length() takes text and the column is a
        // varchar. The fixture's own wording of the condition does not survive.
        row("check", "const", "v ok", "t", 2, true, true, "", {
            "ALTER TABLE \"t\" ADD CONSTRAINT \"v ok\"",
            "CHECK (length((v)::text) > 0)",
            ";"});
        // The fixture names neither the referenced column nor an update action. The primary key id
        // is filled in and the default NO ACTION is written out.
        row("foreign key", "const", "log_id_fkey", "log", 0, true, true, "", {
            "ALTER TABLE \"S q\".\"log\" ADD CONSTRAINT \"log_id_fkey\"",
            "FOREIGN KEY (\"id\") REFERENCES \"S q\".\"t\"(\"id\") ON UPDATE NO ACTION ON DELETE CASCADE",
            ";"});
        // The script uses the older word PROCEDURE although the fixture says FUNCTION; the server
        // takes both. The line with the update columns ends in a blank, and the quote in the
        // second argument is doubled again.
        row("trigger", "trigger", "Tr", "t", 0, true, true, "", {
            "CREATE TRIGGER \"Tr\"",
            "AFTER INSERT OR UPDATE OF \"名前\" ",
            "ON \"S q\".\"t\"",
            "FOR EACH ROW",
            "WHEN (new.id > 0)",
            "EXECUTE PROCEDURE \"S q\".\"trg\"('a', 'b''c')",
            ";"});
        // ALSO is the default and is left out, which leaves a blank after DO. The column list of
        // the INSERT and the cast of 'gone' come from the server's text of the rule.
        row("rule", "rule", "rl", "t", 0, true, true, "", {
            "CREATE OR REPLACE RULE \"rl\" AS",
            "ON DELETE TO \"S q\".\"t\"",
            "DO ",
            "INSERT INTO \"S q\".log (id, msg)",
            "  VALUES (old.id, 'gone'::text)",
            ";"});
        // The rule behind a view gives just its SELECT, with no CREATE RULE around it and no
        // closing semicolon. The first line lacks the leading blank that it has in viewBody, so
        // that list cannot be used here.
        row("view's select rule", "rule", "_RETURN", "ビュー", 0, true, true, "", {
            "SELECT " + t + "id AS \"列 1\",",
            "    " + t + "\"名前\" AS b",
            "   FROM \"S q\".t",
            "  WHERE (" + t + "id > 0)"});
        row("missing rule", "rule", "nosuch", "t", 0, true, true, "", {});
        // %O, %R and %U stand for the connected user and the two test roles, and texts() puts in
        // the real names. A grant of two privileges comes out as two statements, CREATE before
        // USAGE. The owner's rights are written as well, as they are in the privilege list of the
        // schema, and WITH GRANT OPTION follows just the role that got it.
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
        // These names are known only at run time. Rows without a placeholder go through unchanged.
        expected.replace(QStringLiteral("%R"), role("sw_r"))
            .replace(QStringLiteral("%U"), role("sw_u"))
            .replace(QStringLiteral("%O"), qxtest::server().user);
        ScriptOption.Owner = owner;
        ScriptOption.ViewCol = viewCol;
        ScriptOption.Storage = storage;
        // The target is split at its first dot: "public.コピー" gives the schema public and the name
        // コピー. An empty target gives two empty strings, the same as the defaults of script(), and
        // no copy is made.
        const QString text = script(kind, QStringLiteral("S q"), name, table, copyTo.section(QLatin1Char('.'), 0, 0),
                                    copyTo.section(QLatin1Char('.'), 1));
        // Prints the text that came as C++ string literals, one for each line, so it can be
        // compared with or pasted into the rows above. Backslashes are escaped before quotes; the
        // other way round the backslash just put before a quote would be doubled.
        if (text != expected) {
            QString literal;
            for (const QString &l : text.split(QStringLiteral("\r\n")))
                literal += QStringLiteral("\n  \"") + QString(l).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                                                        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
                           + QLatin1Char('"');
            qWarning("%s", qPrintable(literal));
        }
        // A failed comparison leaves the function here, so the second pass with the cache runs
        // only for text that was right when read directly.
        QCOMPARE(text, expected);

        // the same text when the object was read ahead with the others of a
        // script output run
        static const QHash<QString, ObjectKind::Code> codes = {
            {"view", ObjectKind::View},       {"seq", ObjectKind::Sequence}, {"index", ObjectKind::Index},
            {"const", ObjectKind::Constraint}, {"trigger", ObjectKind::Trigger}, {"rule", ObjectKind::Rule}};
        // A schema has no entry and ends here. The rows for missing views, sequences and rules do
        // go on, so an object that was asked for and not found has to give an empty script from
        // the cache as well.
        if (!codes.contains(kind))
            return;
        ddl::ScriptCache cache;
        cache.load(session->dbsMain, {{codes.value(kind), {QStringLiteral("S q"), name}, table}}, qxNameCase());
        // The session holds a bare pointer to a local object. It is set back to null before the
        // comparison below, because a failing QCOMPARE returns at once and would leave the session
        // pointing at a cache that is gone.
        session->ScriptCache = &cache;
        const QString held = script(kind, QStringLiteral("S q"), name, table, copyTo.section(QLatin1Char('.'), 0, 0),
                                    copyTo.section(QLatin1Char('.'), 1));
        session->ScriptCache = nullptr;
        QCOMPARE(held, expected);
    }

    // The loaders of many views and sequences give, for each asked name in
    // the order asked, what the loader of one gives: a name asked twice
    // twice, a missing one not found.
    void bulkLoaders()
    {
        pg::Connection &conn = session->dbsMain;
        const QString S = QStringLiteral("S q");
        // Positions matter to the checks below. 1 and 5 ask for the same view; 2 is a name that
        // does not exist; 6 is an existing name in the wrong schema, which must not be found just
        // because "S q" has an mv.
        const QVector<ddl::ObjectRef> views = {{S, QStringLiteral("mvd")}, {S, QStringLiteral("ビュー")},
                                               {S, QStringLiteral("nosuch")}, {S, QStringLiteral("v\"q")},
                                               {S, QStringLiteral("mv")}, {S, QStringLiteral("ビュー")},
                                               {QStringLiteral("public"), QStringLiteral("mv")}};
        const QVector<ddl::ViewDef> vs = ddl::loadViewDefs(conn, views);
        // Flattens a definition into strings, with flags as words, so that two of them compare
        // with one operator and a difference can be read in the message.
        auto viewFields = [](const ddl::ViewDef &d) {
            QStringList f{d.found ? "found" : "missing", d.materialized ? "materialized" : "",
                          d.populated ? "populated" : "", d.definition, d.comment};
            for (const ddl::ViewColumn &c : d.columns)
                f << c.name << c.type << c.length << c.comment;
            return f;
        };
        QString differs = manyDiffersFromOne(views, vs, [&](const ddl::ObjectRef &r) {
            return ddl::loadViewDef(conn, r.schema, r.name); }, viewFields);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // Schema and name are not among viewFields, so they are checked here. They have to be
        // filled in for the missing entries too, which lets a caller tell what was asked.
        for (int i = 0; i < views.size(); ++i) {
            QCOMPARE(vs.at(i).schema, views.at(i).schema);
            QCOMPARE(vs.at(i).name, views.at(i).name);
        }
        // what the fixture holds
        QVERIFY(!vs.at(2).found && !vs.at(6).found);
        // The comparison above would also pass if both loaders were wrong in the same way, so from
        // here the values are fixed by the fixture: mvd was created with data and mv, checked
        // next, without.
        QVERIFY(vs.at(0).materialized && vs.at(0).populated);
        QVERIFY(vs.at(4).materialized && !vs.at(4).populated);
        QCOMPARE(vs.at(4).comment, QStringLiteral("counts"));
        QCOMPARE(vs.at(1).comment, QStringLiteral("a view's\ncomment"));
        QCOMPARE(vs.at(5).columns.size(), 2);
        QCOMPARE(vs.at(5).columns.at(0).name, QStringLiteral("列 1"));
        QCOMPARE(vs.at(5).columns.at(1).comment, QStringLiteral("名前の列"));
        // Joins type and length with a slash to show which part holds what. The numeric gives
        // "10,2" as its length and the interval gives 2, but the timestamp keeps its precision
        // inside the type name and has an empty length.
        QStringList types;
        for (const ddl::ViewColumn &c : vs.at(3).columns)
            types << c.type + QLatin1Char('/') + c.length;
        QCOMPARE(types, (QStringList{"integer/", "text/", "numeric/10,2", "timestamp(3) with time zone/",
                                     "interval DAY TO SECOND/2", "character varying/20"}));

        // The order is unlike both the order of creation and the alphabet, so a loader that
        // returned rows as the server happens to give them would be noticed.
        const QVector<ddl::ObjectRef> seqs = {{S, QStringLiteral("呼出し")}, {S, QStringLiteral("nosuch")},
                                              {S, QStringLiteral("small")}, {S, QStringLiteral("Owned")},
                                              {S, QStringLiteral("limits")}, {S, QStringLiteral("plain")}};
        const QVector<ddl::SequenceDef> ss = ddl::loadSequenceDefs(conn, seqs, sqltext::NameCase::Quoted);
        auto fields = [](const ddl::SequenceDef &d) {
            return QStringList{d.found ? "found" : "missing", d.schema, d.name, d.dataType, d.start, d.lastValue,
                               d.isCalled ? "called" : "", d.increment, d.minValue, d.maxValue,
                               d.noMin ? "nomin" : "", d.noMax ? "nomax" : "", d.cycle ? "cycle" : "", d.cache,
                               d.ownedTable, d.ownedColumn};
        };
        differs = manyDiffersFromOne(
            seqs, ss,
            [&](const ddl::ObjectRef &r) {
                return ddl::loadSequenceDef(conn, r.schema, r.name, sqltext::NameCase::Quoted);
            },
            fields);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // Start 7 and last value 8 are separate fields, and the flag after them says that 8 was
        // already handed out. The limits are given as numbers even where nomin and nomax mark them
        // as defaults.
        QCOMPARE(fields(ss.at(0)), (QStringList{"found", S, "呼出し", "bigint", "7", "8", "called", "1", "1",
                                               "9223372036854775807", "nomin", "nomax", "", "1", "", ""}));
        QCOMPARE(fields(ss.at(1)).first(), QStringLiteral("missing"));
        // The last value equals the start and the flag for called is empty: this sequence has not
        // handed out a number yet.
        QCOMPARE(fields(ss.at(2)), (QStringList{"found", S, "small", "smallint", "-1", "-1", "", "-2", "-32768",
                                               "-1", "nomin", "nomax", "", "1", "", ""}));
        // The owner is found through OWNED BY and read as table and column. The maximum is that of
        // integer, so it still counts as a default.
        QCOMPARE(fields(ss.at(3)), (QStringList{"found", S, "Owned", "integer", "1", "1", "", "1", "1",
                                               "2147483647", "nomin", "nomax", "", "1", "t", "id"}));
        // Both limits were given in the fixture, so nomin and nomax are empty, unlike in the other
        // sequences.
        QCOMPARE(fields(ss.at(4)), (QStringList{"found", S, "limits", "bigint", "20", "20", "", "5", "10", "1000",
                                               "", "", "cycle", "3", "", ""}));
    }

    // An index reads the same in its table's script (the object list's
    // output with indexes) as in its own: partial, expression, INCLUDE,
    // WITH and NULLS NOT DISTINCT indexes, with and without the schema in
    // front, with a comment; on a copy of the table without its name.
    void indexSameInTableScript_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("index");
        QTest::addColumn<int>("owner");
        QTest::newRow("partial expression") << "S q" << "t" << "ix 1" << 0;
        QTest::newRow("without schema") << "S q" << "t" << "ix 1" << 2;
        QTest::newRow("include with where") << K << T2 << "i\"\\{} 索引" << 0;
        QTest::newRow("nulls not distinct") << K << "t1" << "ui" << 2;
    }
    void indexSameInTableScript()
    {
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, index);
        QFETCH(int, owner);
        ScriptOption.Owner = owner;
        // Gives the index a comment for this row only, with a quote in it to check the escaping.
        // It is removed again at the end, because the fixture is shared.
        qxtest::execOn(db,
            QStringLiteral("COMMENT ON INDEX %1.%2 IS 'the index''s'")
                .arg(
                    sqltext::quoteCatalogIdent(schema, qxNameCase()), sqltext::quoteCatalogIdent(index, qxNameCase())));
        // The index by its own writer, and below it the whole table's script with its last
        // argument asking for the indexes.
        const QString own = run([&](QIODevice *b) { TfrmIndex::GetScript(session, schema, index, b); });
        const QString inTable = run([&](QIODevice *b) { TfrmTable::GetScript(session, schema, table, b, true); });
        // Has to come before the next check. Every string contains the empty string, so an empty
        // script of the index would pass that one unnoticed.
        QVERIFY2(own.contains(QStringLiteral("IS 'the index''s'")), qPrintable(own));
        QVERIFY2(inTable.contains(own), qPrintable(inTable + QStringLiteral("\n--- not holding ---\n") + own));
        // read ahead for a script output run, the same
        ddl::ScriptCache cache;
        // The table and the index are asked for as two objects of one run, as when both are picked
        // for output. Both writers then have to give the same text from this cache as from the
        // server.
        cache.load(session->dbsMain,
            {{ObjectKind::Table, {schema, table}, {}}, {ObjectKind::Index, {schema, index}, {}}}, qxNameCase());
        session->ScriptCache = &cache;
        const QString heldIndex = run([&](QIODevice *b) { TfrmIndex::GetScript(session, schema, index, b); });
        const QString heldTable = run([&](QIODevice *b) { TfrmTable::GetScript(session, schema, table, b, true); });
        session->ScriptCache = nullptr;
        QCOMPARE(heldIndex, own);
        QCOMPARE(heldTable, inTable);
        // on a copy (as the paste writes it) the index is made without a
        // name and without a comment
        ddl::TableScriptOptions withIndexes;
        withIndexes.indexes = true;
        // Turns the loaded table into a definition of "c s"."c t" and looks at the SQL text alone.
        // Nothing is executed, so that schema does not have to exist.
        const QString copy =
            ddl::createSQL(ddl::tableCopyDef(ddl::uneditedTableDef(ddl::loadTableDef(session->dbsMain, schema, table,
                                                                                     qxNameCase()),
                                                                   qxNameCase()),
                                             QStringLiteral("c s"), QStringLiteral("c t"), true, qxNameCase()),
                           qxNameCase(), withIndexes)
                .join(QLatin1Char('\n'));
        // Without a name the server picks one itself, so the copy cannot clash with the index it
        // came from. Of the indexes used here only ui is unique, and its statement has to keep
        // that word.
        QVERIFY2(copy.contains(QStringLiteral("CREATE %1INDEX ON ").arg(index == QLatin1String("ui") ? QStringLiteral("UNIQUE ") : QString())),
                 qPrintable(copy));
        // Looks for the beginning of the comment set above, which must not go along to the copy.
        QVERIFY(!copy.contains(QStringLiteral("the index")));
        qxtest::execOn(db,
            QStringLiteral("COMMENT ON INDEX %1.%2 IS NULL")
                .arg(
                    sqltext::quoteCatalogIdent(schema, qxNameCase()), sqltext::quoteCatalogIdent(index, qxNameCase())));
    }

    // Within a script output run the writers take what was read ahead:
    // one script is the same whichever way it was read, and a definition
    // changed since the run began does not show in it.
    void readAhead()
    {
        const QString S = QStringLiteral("S q");
        // Read straight from the server before the cache exists; these are the texts that the
        // cache has to reproduce later.
        const QString viewBefore = script(QStringLiteral("view"), S, QStringLiteral("ビュー"), QString());
        const QString seqBefore = script(QStringLiteral("seq"), S, QStringLiteral("limits"), QString());
        ddl::ScriptCache cache;
        cache.load(session->dbsMain,
            {{ObjectKind::View, {S, QStringLiteral("ビュー")}, {}},
                {ObjectKind::Sequence, {S, QStringLiteral("limits")}, {}}},
            qxNameCase());
        // Comes after the load on purpose. The increment goes from 5 to 7 and the comment changes,
        // so a writer that still asked the server would give another text than before.
        qxtest::execOn(db, QStringLiteral("COMMENT ON VIEW \"S q\".\"ビュー\" IS 'changed'; "
                                          "ALTER SEQUENCE \"S q\".limits INCREMENT 7"));
        session->ScriptCache = &cache;
        const QString viewHeld = script(QStringLiteral("view"), S, QStringLiteral("ビュー"), QString());
        const QString seqHeld = script(QStringLiteral("seq"), S, QStringLiteral("limits"), QString());
        session->ScriptCache = nullptr;
        // With the cache taken off the session the same call reads the server again. This shows
        // that the change had really arrived and that the held text was not equal by chance.
        const QString viewNow = script(QStringLiteral("view"), S, QStringLiteral("ビュー"), QString());
        // Puts the fixture back before the checks, since a failing check leaves the function and
        // later tests would meet the changed view and sequence.
        qxtest::execOn(db, QStringLiteral("COMMENT ON VIEW \"S q\".\"ビュー\" IS E'a view''s\\ncomment'; "
                                          "ALTER SEQUENCE \"S q\".limits INCREMENT 5"));
        QCOMPARE(viewHeld, viewBefore);
        QCOMPARE(seqHeld, seqBefore);
        QVERIFY2(viewNow.contains(QStringLiteral("IS 'changed'\r\n")), qPrintable(viewNow));
    }

    // The loaders of many indexes, constraints, triggers and rules give, for
    // each asked object in the order asked, what the loader of one gives:
    // names that need escaping, one asked twice, the same constraint,
    // trigger and rule name on two tables each read from its own table,
    // missing ones not found.
    void bulkKeyedLoaders()
    {
        pg::Connection &conn = session->dbsMain;
        const QString S = QStringLiteral("S q");
        const QString ix = QStringLiteral("i\"\\{} 索引");

        // "c" is found because the primary key of t1 has an index of its name. The last two are
        // not: the seventh is a right name in the wrong schema, and t1 is a table and no index.
        const QVector<ddl::ObjectRef> indexes = {{K, ix}, {K, "nosuch"}, {K, "ui"}, {S, "ix 1"}, {K, "c"},
                                                 {K, ix}, {S, ix}, {K, "t1"}};
        // A key is written as column|text with one side empty: the expression gives "|lower(b)
        // DESC NULLS LAST" and a plain column gives "a|". The oid is left out, because the server
        // hands it out and no fixed value could be expected; it is added just for comparing the
        // two loaders.
        auto indexFields = [](const ddl::IndexDef &d) {
            QStringList keys, options;
            for (const ddl::IndexKey &k : d.keys)
                keys << k.column + QLatin1Char('|') + k.text;
            for (auto it = d.options.cbegin(); it != d.options.cend(); ++it)
                options << it.key() + QLatin1Char('=') + it.value();
            return QStringList{d.found ? "found" : "missing", d.schema, d.name, d.table, QString(d.tableKind),
                               d.method, d.unique ? "unique" : "", d.nullsNotDistinct ? "nulls not distinct" : "",
                               d.expression ? "expression" : "", keys.join(','), d.include.join(','), d.predicate,
                               d.tablespace, options.join(',')};
        };
        // each compared with its oid
        auto withOid = [](auto fields) { return [fields](const auto &d) { return fields(d) << QString::number(d.oid); }; };
        const QVector<ddl::IndexDef> is = ddl::loadIndexDefs(conn, indexes);
        QString differs = manyDiffersFromOne(indexes, is, [&](const ddl::ObjectRef &r) {
            return ddl::loadIndexDef(conn, r.schema, r.name); }, withOid(indexFields));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // Expression, INCLUDE column, condition and storage option in one index. The INCLUDE
        // column r must not turn up among the keys.
        QCOMPARE(indexFields(is.at(0)), (QStringList{"found", K, ix, T2, "r", "btree", "", "", "expression",
                                                     "|lower(b) DESC NULLS LAST,a|",
                                                     qxtest::since(110000, QStringLiteral("r")), "(a > 1)", "",
                                                     "fillfactor=70"}));
        QCOMPARE(indexFields(is.at(2)), (QStringList{"found", K, "ui", "t1", "r", "btree", "unique",
                                                     qxtest::since(150000, QStringLiteral("nulls not distinct")),
                                                     "", "b|", "", "", "", ""}));
        QVERIFY(!is.at(1).found && !is.at(6).found && !is.at(7).found);

        // c is a foreign key on one table and a primary key on the other, so mixing up the tables
        // gives a different kind. The fourth entry asks for the unique constraint of t1 on the
        // wrong table, and the eighth names a table that does not exist.
        const QVector<ddl::TableObjectRef> constraints = {
            {K, T2, "c"}, {K, "t1", "c"}, {K, "t1", "u\"\\{} 一"}, {K, T2, "u\"\\{} 一"}, {K, T2, "x 除外"},
            {K, "t1", "ck"}, {S, "log", "log_id_fkey"}, {K, "nosuch", "c"}, {K, T2, "c"}};
        // Update action, delete action and match type are joined into one string of three
        // characters. For the foreign key this is "anf": no action, set null, full.
        auto constraintFields = [](const ddl::ConstraintDef &d) {
            QStringList elements;
            for (const ddl::ExcludeElement &e : d.elements)
                elements << e.sql(sqltext::NameCase::Quoted);
            return QStringList{d.found ? "found" : "missing", d.schema, d.table, d.name, QString(d.kind),
                               d.columns.join(','), d.include.join(','), d.check, d.noInherit ? "no inherit" : "",
                               d.refSchema, d.refTable, d.refIndex, d.fkColumns.join(','), d.refColumns.join(','),
                               QString(d.onUpdate) + d.onDelete + d.match, d.method, elements.join(','),
                               d.predicate, d.deferrable ? "deferrable" : "", d.initiallyDeferred ? "deferred" : "",
                               d.notValid ? "not valid" : "", d.tablespace};
        };
        const QVector<ddl::ConstraintDef> cs = ddl::loadConstraintDefs(conn, constraints, sqltext::NameCase::Quoted);
        differs = manyDiffersFromOne(
            constraints, cs,
            [&](const ddl::TableObjectRef &r) {
                return ddl::loadConstraintDef(conn, r.schema, r.table, r.name, sqltext::NameCase::Quoted);
            },
            withOid(constraintFields));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // The key columns of a foreign key are in fkColumns and not in columns, which is empty
        // here. refIndex is the index of the primary key referred to, which has the name c as
        // well.
        QCOMPARE(constraintFields(cs.at(0)),
                 (QStringList{"found", K, T2, "c", "f", "", "", "", "no inherit", K, "t1", "c", "a", "a", "anf", "gist", "",
                              "", "deferrable", "deferred", "", ""}));
        // The three blanks are the action and match characters of a constraint that is no foreign
        // key; the server's catalog holds blanks there.
        QCOMPARE(constraintFields(cs.at(1)), (QStringList{"found", K, "t1", "c", "p", "a", "", "", "no inherit", "", "", "",
                                                         "", "", "   ", "btree", "", "", "", "", "", ""}));
        QCOMPARE(cs.at(2).columns, QStringList{"b"});
        QCOMPARE(cs.at(2).include, qxtest::serverVersion() >= 110000 ? QStringList{"a"} : QStringList());
        // Takes fields 15 to 17 of the list: method, elements and predicate. The operator class
        // range_ops is written out although the fixture does not name it. A field put in front of
        // these would shift the numbers.
        QCOMPARE(constraintFields(cs.at(4)).mid(15, 3), (QStringList{"gist", "\"r\" range_ops WITH &&", "(a > 0)"}));
        QCOMPARE(cs.at(5).check, QStringLiteral("(a <> 13)"));
        QVERIFY(cs.at(5).noInherit);
        QVERIFY(!cs.at(3).found && !cs.at(7).found);
        // The same constraint asked for twice has to be filled in at both places, not just at the
        // first.
        QCOMPARE(constraintFields(cs.at(8)), constraintFields(cs.at(0)));

        const QString tr = QStringLiteral("tr \"\\{}");
        // The fourth entry asks t1 for "Tr", which exists on another table in another schema only.
        const QVector<ddl::TableObjectRef> triggers = {{K, T2, tr}, {K, "t1", tr}, {S, "t", "Tr"}, {K, "t1", "Tr"},
                                                       {K, "t1", tr}};
        // The five flags become digits in the order insert, update, delete, truncate, row. "01001"
        // is thus an update trigger for each row, and "00100" a delete trigger for the statement.
        auto triggerFields = [](const ddl::TriggerDef &d) {
            return QStringList{d.found ? "found" : "missing", d.schema, d.table, d.name, QString(d.relkind),
                               QString::number(int(d.timing)), QStringLiteral("%1%2%3%4%5").arg(d.onInsert).arg(d.onUpdate).arg(d.onDelete)
                                   .arg(d.onTruncate).arg(d.row),
                               d.updateColumns.join(','), d.when, d.constraint ? "constraint" : "", d.refSchema,
                               d.refTable, d.oldTable, d.newTable, d.funcSchema, d.funcName, d.args.join('|'),
                               QString(d.enabled)};
        };
        const QVector<ddl::TriggerDef> ts = ddl::loadTriggerDefs(conn, triggers);
        differs = manyDiffersFromOne(triggers, ts, [&](const ddl::TableObjectRef &r) {
            return ddl::loadTriggerDef(conn, r.schema, r.table, r.name); }, withOid(triggerFields));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // Timing 1 is AFTER and 0, in the next check, is BEFORE. The transition table named in
        // REFERENCING OLD TABLE is read as oldTable.
        QCOMPARE(triggerFields(ts.at(0)), (QStringList{"found", K, T2, tr, "r", "1", "00100", "", "", "", "", "",
                                                      "gone", "", K, "f", "", "O"}));
        // The arguments are read as plain values: the backslash is single and the quote is no
        // longer doubled. Quoting them again is the work of the script writer.
        QCOMPARE(triggerFields(ts.at(1)), (QStringList{"found", K, "t1", tr, "r", "0", "01001", "b",
                                                      "(old.b IS DISTINCT FROM new.b)", "", "", "", "", "", K, "f",
                                                      "x\\y|it's", "O"}));
        QVERIFY(!ts.at(3).found);
        QCOMPARE(triggerFields(ts.at(4)), triggerFields(ts.at(1)));

        // Both tables have a rule of this name, on different events and with different actions, so
        // an answer from the wrong table is noticed.
        const QString rl = QStringLiteral("r 規則");
        const QVector<ddl::TableObjectRef> rules = {{K, "t1", rl}, {K, T2, rl}, {K, "v", "_RETURN"},
                                                    {K, "v", rl}, {S, "t", "rl"}};
        auto ruleFields = [](const ddl::RuleDef &d) {
            return QStringList{d.found ? "found" : "missing", d.schema, d.table, d.name, QString(d.event),
                               d.instead ? "instead" : "", d.condition, d.actions, d.viewSelect ? "select" : ""};
        };
        const QVector<ddl::RuleDef> rs = ddl::loadRuleDefs(conn, rules);
        differs = manyDiffersFromOne(rules, rs, [&](const ddl::TableObjectRef &r) {
            return ddl::loadRuleDef(conn, r.schema, r.table, r.name); }, withOid(ruleFields));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // In the catalog 3 is the event INSERT and 2, in the next check, is UPDATE. DO INSTEAD
        // NOTHING leaves the actions empty, so the flag is what tells it from a rule without
        // effect.
        QCOMPARE(ruleFields(rs.at(0)), (QStringList{"found", K, "t1", rl, "3", "instead", "(new.a < 0)", "", ""}));
        QCOMPARE(ruleFields(rs.at(1)), (QStringList{"found", K, T2, rl, "2", "", "", "NOTIFY ch", ""}));
        QCOMPARE(ruleFields(rs.at(2)).last(), QStringLiteral("select"));
        QVERIFY(!rs.at(3).found);

        // nothing asked: nothing read
        QVERIFY(ddl::loadIndexDefs(conn, {}).isEmpty());
        QVERIFY(ddl::loadConstraintDefs(conn, {}, sqltext::NameCase::Quoted).isEmpty());
        QVERIFY(ddl::loadTriggerDefs(conn, {}).isEmpty());
        QVERIFY(ddl::loadRuleDefs(conn, {}).isEmpty());
    }

    // A script output run writes each keyed object from what was read ahead,
    // the constraint, trigger or rule of its own table among those of the
    // same name: the same text as read on its own, even once the objects
    // are gone from the server.
    void readAheadKeyed()
    {
        // One object in the two ways it is asked for: kind picks the writer in script() and code
        // picks the loader in the cache. Both have to mean the same type of object.
        struct Obj {
            QString kind;
            ObjectKind::Code code;
            QString table;
            QString name;
        };
        // The constraint, trigger and rule names appear twice with different tables, so a cache
        // that looked them up by schema and name alone would give one of the two the wrong text.
        const QVector<Obj> objs = {
            {"index", ObjectKind::Index, QString(), "i\"\\{} 索引"}, {"index", ObjectKind::Index, QString(), "ui"},
            {"const", ObjectKind::Constraint, "t1", "c"}, {"const", ObjectKind::Constraint, T2, "c"},
            {"const", ObjectKind::Constraint, T2, "x 除外"},
            {"trigger", ObjectKind::Trigger, "t1", "tr \"\\{}"}, {"trigger", ObjectKind::Trigger, T2, "tr \"\\{}"},
            {"rule", ObjectKind::Rule, "t1", "r 規則"}, {"rule", ObjectKind::Rule, T2, "r 規則"},
            {"rule", ObjectKind::Rule, "v", "_RETURN"}};
        QStringList before;
        QVector<ddl::ScriptObject> asked;
        for (const Obj &o : objs) {
            before << script(o.kind, K, o.name, o.table);
            // Without this check an object that was not found at all would give empty text before
            // and after, and the comparison at the end would pass.
            QVERIFY2(!before.last().isEmpty(), qPrintable(o.name));
            asked.push_back({o.code, {K, o.name}, o.table});
        }
        // Fixes the text of c for both tables, a primary key here and a foreign key below, to show
        // that the two really differ.
        QCOMPARE(before.at(2), QStringLiteral("ALTER TABLE \"k\"\"\\{1} 表\".\"t1\" ADD CONSTRAINT \"c\"\r\n"
                                              "PRIMARY KEY (\"a\")\r\n;\r\n"));
        QCOMPARE(before.at(3), QStringLiteral("ALTER TABLE \"k\"\"\\{1} 表\".\"t\"\"2\\{}\" ADD CONSTRAINT \"c\"\r\n"
                                              "FOREIGN KEY (\"a\") REFERENCES \"k\"\"\\{1} 表\".\"t1\"(\"a\") MATCH FULL "
                                              "ON UPDATE NO ACTION ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED\r\n"
                                              ";\r\n"));
        ddl::ScriptCache cache;
        cache.load(session->dbsMain, asked, qxNameCase());
        // Renaming the schema makes every object unreachable under its old name at one stroke, and
        // it can be undone without creating anything again.
        qxtest::execOn(db, QStringLiteral("ALTER SCHEMA \"k\"\"\\{1} 表\" RENAME TO gone"));
        session->ScriptCache = &cache;
        QStringList held;
        for (const Obj &o : objs)
            held << script(o.kind, K, o.name, o.table);
        session->ScriptCache = nullptr;
        // Read without the cache while the schema is still renamed. That it comes out empty shows
        // that the held texts cannot have come from the server.
        const QString notHeld = script(QStringLiteral("const"), K, QStringLiteral("c"), QStringLiteral("t1"));
        // Undone before the checks, so that a failing one does not leave the fixture without its
        // schema.
        qxtest::execOn(db, QStringLiteral("ALTER SCHEMA gone RENAME TO \"k\"\"\\{1} 表\""));
        QCOMPARE(held, before);
        QVERIFY(notHeld.isEmpty());
    }

    // A script written to a file is in the text encoding of the options,
    // without a byte-order mark: Shift-JIS or UTF-8.
    void fileEncoding()
    {
        // 0 is Shift-JIS and 2 is UTF-8. The value 2 comes last, so the option ends as init() sets
        // it.
        for (int encoding : {0, 2}) {
            qxOption.Encoding = encoding;
            QTemporaryFile f;
            QVERIFY(f.open());
            TfrmView::GetScript(session, QStringLiteral("S q"), QStringLiteral("ビュー"), &f);
            f.close();
            // Closing keeps the temporary file, and opening it again reads the same file from its
            // start. It is deleted when f goes out of scope at the end of each round.
            QVERIFY(f.open());
            const QByteArray bytes = f.readAll();
            // The view's name in the expected encoding, as bytes: two for each of its three
            // characters in Shift-JIS and three for each in UTF-8.
            const QByteArray name = encoding == 0 ? QByteArray("\x83\x72\x83\x85\x81\x5B")
                                                  : QByteArray("\xE3\x83\x93\xE3\x83\xA5\xE3\x83\xBC");
            // Testing the very start also covers the byte-order mark, which would come before
            // CREATE. The opening bracket of the column list is there because init() left the
            // script options at their defaults.
            QVERIFY(bytes.startsWith("CREATE OR REPLACE VIEW \"S q\".\"" + name + "\"\r\n    ("));
            QVERIFY(bytes.endsWith(";\r\n"));
        }
    }
};

// The moc output has to be included in this source file, because the class with Q_OBJECT is
// declared here and not in a header.
QX_TEST_MAIN(TestScriptWriters)
#include "tst_scriptwriters.moc"
