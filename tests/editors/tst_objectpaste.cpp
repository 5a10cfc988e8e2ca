// Paste of copied objects with the real script writers, the DDL preview
// and the script window, checked on the server through a connection of its
// own: a name already taken is refused and asked again (never replaced), a
// table's rows come along with identity and generated columns, a schema
// whose name holds quotes receives what is pasted into it, and what is
// pasted is the object that was copied, read in the database it was copied
// in, or nothing, with a message saying why. The text of literals and
// comments is pasted as it was: only the names in code follow the copy.
#include "qxtestpeer.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/objopsrun.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "editors/keyed_register.h"
#include "shell/objectops/objectops.h"
#include "editors/objwindows.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"
#include "editors/table/ftable.h"
#include "sqltools/source/fsource.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

class TestObjectPaste : public QObject
{
    Q_OBJECT

    QString db;
    QString db2;   // a second database, where copies from the first are pasted
    std::unique_ptr<TfrmMain> main;
    QStringList messages;
    QStringList prompts;   // the name questions: prompt ":" preset

    TfrmObject *logon()
    {
        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        return s;
    }
    static void trigger(TfrmObject *s, QAction *a)
    {
        s->mnuObjectClick();
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        a->trigger();
    }
    // Copies `name` from schema `from` and pastes it into `to`, answering
    // the name questions in turn from `answers` (an empty answer cancels)
    // with the check boxes as given.
    void copyAndPaste(const QString &from, const QString &name, const QString &to, QStringList answers,
                      bool withData = false)
    {
        TfrmObject *s = logon();
        qxtest::showNode(s, {from});
        qxtest::selectRows(s, {name});
        trigger(s, s->actCopy);
        qxtest::showNode(s, {to});
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            if (q.kind != qxui::DialogKind::Input) {
                messages << q.text;
                return a;
            }
            prompts << q.text + QLatin1Char(':') + q.value;
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            if (answer.isEmpty())
                a.button = QMessageBox::Cancel;
            a.value = answer;
            a.checkStates = QList<bool>(q.checkStates.size(), withData);
            return a;
        });
        trigger(s, s->actPaste);
        qxtest::closeSession(s);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        TfrmTable::Register();
        TfrmSource::Register();
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        db = qxtest::createDatabase(QStringLiteral("objpaste"));
        db2 = qxtest::createDatabase(QStringLiteral("objpaste2"));
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase() { main.reset(); }
    void init()
    {
        qxOption.UpdateToCommit = true;
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxOption.TreeSort = 0;
        ScriptOption = TScriptOption();
        messages.clear();
        prompts.clear();
    }

    // A view pasted under the name of an existing view is refused and the
    // name asked again; the existing view is left as it was. Cancelling the
    // second question makes nothing.
    void pasteRefusesAnExistingName_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("made");   // views of the target schema afterwards
        QTest::newRow("another name given") << "pv1" << QStringList{"v", "v_copy"} << QStringList{"v", "v_copy"};
        QTest::newRow("cancelled") << "pv2" << QStringList{"v", ""} << QStringList{"v"};
        QTest::newRow("a table's name") << "pv3" << QStringList{"t", "v_copy"} << QStringList{"v", "v_copy"};
    }
    void pasteRefusesAnExistingName()
    {
        QFETCH(QString, schema);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, made);
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS src;"
                                          "CREATE OR REPLACE VIEW src.v AS SELECT 1 AS one;"
                                          "CREATE SCHEMA %1; CREATE VIEW %1.v AS SELECT 2 AS two;"
                                          "CREATE TABLE %1.t (n int);")
                               .arg(schema));
        copyAndPaste(QStringLiteral("src"), QStringLiteral("v"), schema, answers);
        QCOMPARE(prompts, (QStringList{QStringLiteral("新規オブジェクト名:v"),
                                       QStringLiteral("新規オブジェクト名:") + answers.at(0)}));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first(),
                 QStringLiteral("オブジェクト ") + answers.at(0) + QStringLiteral(" は既に存在します。\r\n別の名前を入力して下さい。"));
        QCOMPARE(qxtest::Peer(db).column(QStringLiteral("SELECT viewname FROM pg_views WHERE schemaname = '%1' ORDER BY 1")
                                     .arg(schema)),
                 made);
        // the existing view is untouched
        QCOMPARE(qxtest::Peer(db).column(QStringLiteral("SELECT two FROM %1.v").arg(schema)), QStringList{"2"});
        if (made.contains(QStringLiteral("v_copy")))
            QCOMPARE(qxtest::Peer(db).column(QStringLiteral("SELECT one FROM %1.v_copy").arg(schema)), QStringList{"1"});
    }

    // A table's rows come along with the table: the identity column that
    // always makes its own value keeps the original's, the generated column
    // is computed by the copy, the other columns are copied as they are.
    void pasteWithDataOfIdentityAndGeneratedColumns()
    {
        // Generated columns are new in PostgreSQL 12: before, the table has
        // its identity columns only.
        const bool generated = qxtest::serverVersion() >= 120000;
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA pd1; CREATE SCHEMA pd2;"
                                          "CREATE TABLE pd1.t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                                          " d int GENERATED BY DEFAULT AS IDENTITY, a int,%1 b text);"
                                          "ALTER TABLE pd1.t DROP COLUMN b; ALTER TABLE pd1.t ADD COLUMN b text;"
                                          "INSERT INTO pd1.t (a, b) VALUES (1, 'x'), (2, NULL), (3, 'z');"
                                          "DELETE FROM pd1.t WHERE a = 2; INSERT INTO pd1.t (a, b) VALUES (4, 'w');")
                               .arg(generated ? QStringLiteral(" g int GENERATED ALWAYS AS (a * 2) STORED,") : QString()));
        copyAndPaste(QStringLiteral("pd1"), QStringLiteral("t"), QStringLiteral("pd2"),
                     {QStringLiteral("t2"), QStringLiteral("t2_pkey")}, true);
        QCOMPARE(messages, QStringList());
        const QString rows = generated ? QStringLiteral("SELECT format('%s|%s|%s|%s|%s', id, d, a, g, b) FROM %1 ORDER BY id")
                                       : QStringLiteral("SELECT format('%s|%s|%s|%s', id, d, a, b) FROM %1 ORDER BY id");
        const QStringList original = qxtest::Peer(db).column(rows.arg(QStringLiteral("pd1.t")));
        QCOMPARE(original, generated ? (QStringList{"1|1|1|2|x", "3|3|3|6|z", "4|4|4|8|w"})
                                     : (QStringList{"1|1|1|x", "3|3|3|z", "4|4|4|w"}));
        QCOMPARE(qxtest::Peer(db).column(rows.arg(QStringLiteral("pd2.t2"))), original);
        // the copy's identity columns go on where the original's stand
        qxtest::execOn(db, "INSERT INTO pd2.t2 (a, b) VALUES (5, 'v')");
        QCOMPARE(qxtest::Peer(db).column(rows.arg(QStringLiteral("pd2.t2")) + " DESC LIMIT 1"),
                 QStringList{generated ? "5|5|5|10|v" : "5|5|5|v"});
        // the copy's columns are still identity and generated ones
        if (generated)
            QCOMPARE(qxtest::Peer(db).column("SELECT attname || ':' || attidentity::text || attgenerated::text FROM pg_attribute "
                                             "WHERE attrelid = 'pd2.t2'::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum"),
                     (QStringList{"id:a", "d:d", "a:", "g:s", "b:"}));
        else
            QCOMPARE(qxtest::Peer(db).column("SELECT attname || ':' || attidentity::text FROM pg_attribute "
                                             "WHERE attrelid = 'pd2.t2'::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum"),
                     (QStringList{"id:a", "d:d", "a:", "b:"}));
    }

    // A schema whose name holds double quotes receives the table, not the
    // schema of the name without them.
    void pasteIntoASchemaNamedWithQuotes()
    {
        qxtest::execOn(db, "CREATE SCHEMA pq; CREATE TABLE pq.t (id int PRIMARY KEY, v text);"
                           "INSERT INTO pq.t VALUES (1, 'one');"
                           "CREATE SCHEMA q; CREATE SCHEMA \"\"\"q\"\"\";");
        copyAndPaste(QStringLiteral("pq"), QStringLiteral("t"), QStringLiteral("\"q\""),
                     {QStringLiteral("t"), QStringLiteral("t_pkey")}, true);
        QCOMPARE(messages, QStringList());
        QCOMPARE(qxtest::Peer(db).column("SELECT schemaname || '.' || tablename FROM pg_tables "
                                 "WHERE schemaname IN ('q', '\"q\"') ORDER BY 1"),
                 QStringList{"\"q\".t"});
        QCOMPARE(qxtest::Peer(db).column("SELECT v FROM \"\"\"q\"\"\".t"), QStringList{"one"});
    }

    // ---- the copy's own database, by keys in the main window ----------------------------

private:
    // Clicks the rows of the list that show `captions` (the first alone, the
    // others with Ctrl), as the user picks them.
    static void clickRows(TfrmObject *s, const QStringList &captions)
    {
        bool first = true;
        for (const QString &c : captions) {
            int row = -1;
            for (int i = 0; i < s->lstObject->ItemCount() && row < 0; ++i)
                if (s->lstObject->Item(i)->Caption() == c)
                    row = i;
            QVERIFY2(row >= 0, qPrintable(c));
            QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(row, 0),
                                      first ? Qt::NoModifier : Qt::ControlModifier));
            first = false;
        }
    }
    // A session of `database` in the main window, on view.
    TfrmObject *logonTo(const QString &database)
    {
        TfrmObject *s = qxtest::logon(main.get(), database);
        s->show();
        return s;
    }
    // The rows `captions` of the node `node` copied with Ctrl+C.
    void copyByKeys(TfrmObject *s, const QStringList &node, const QStringList &captions)
    {
        qxtest::showNode(s, node);
        clickRows(s, captions);
        QTest::keyClick(s->lstObject, Qt::Key_C, Qt::ControlModifier);
    }
    // Ctrl+V on the row `row` of the schema node `schema`.
    static void pasteByKeys(TfrmObject *s, const QString &schema, const QString &row)
    {
        qxtest::showNode(s, {schema});
        clickRows(s, {row});
        QTest::keyClick(s->lstObject, Qt::Key_V, Qt::ControlModifier);
    }
    // A name question answered with `name` typed over the preset name and
    // Enter; `boxes` gets the captions of its check boxes.
    static qxtest::DialogKeys::Step answerName(const QString &name, QStringList *boxes = nullptr)
    {
        return [name, boxes](QDialog *d) {
            if (boxes)
                for (QCheckBox *b : d->findChildren<QCheckBox *>())
                    *boxes << b->text();
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
            if (edit && !name.isEmpty())
                QTest::keyClicks(edit, name);
            QTest::keyClick(edit ? static_cast<QWidget *>(edit) : d, Qt::Key_Return);
        };
    }
    void showMain()
    {
        main->show();
        QVERIFY(qxtest::makeActive(main.get()));
    }

private slots:
    // f(public.text) and a table copied in one database and pasted by keys
    // in a session of another: the copies there are those two, their body
    // and columns read from the first database, not the objects of the same
    // names (or the same OID) the second one holds. The first database's
    // rows cannot be reached from the second: the data box is not offered.
    void pasteMakesTheObjectCopiedInAnotherDatabase()
    {
        const char *common = "CREATE TYPE public.text AS (a int); CREATE SCHEMA xa;";
        qxtest::execOn(db, QString::fromLatin1(common)
                               + "CREATE FUNCTION xa.f(public.text) RETURNS int LANGUAGE sql AS 'SELECT 111';"
                                 "CREATE TABLE xa.tx (a int PRIMARY KEY, b varchar(7)); INSERT INTO xa.tx VALUES (1, 'one');");
        qxtest::execOn(db2, QString::fromLatin1(common)
                                + "CREATE FUNCTION xa.f(public.text) RETURNS int LANGUAGE sql AS 'SELECT 999';"
                                  "CREATE TABLE xa.tx (z int); CREATE SCHEMA dst; CREATE TABLE dst.here (n int);");
        showMain();
        TfrmObject *a = logonTo(db);
        TfrmObject *b = logonTo(db2);
        copyByKeys(a, {QStringLiteral("xa")}, {QStringLiteral("f"), QStringLiteral("tx")});
        QStringList boxes;
        qxtest::DialogKeys keys({answerName(QString()), answerName(QStringLiteral("tx2"), &boxes),
                                 answerName(QStringLiteral("tx2_pkey"))},
                                qxtest::DialogKeys::key(Qt::Key_Return));
        pasteByKeys(b, QStringLiteral("dst"), QStringLiteral("here"));
        QVERIFY2(keys.texts == (QStringList{QStringLiteral("新規オブジェクト名"), QStringLiteral("新規オブジェクト名"),
                                            QStringLiteral("新規インデックス名")}),
                 qPrintable(keys.texts.join(QLatin1Char('|'))));
        QCOMPARE(boxes, QStringList{QStringLiteral("インデックスも含める")});
        qxtest::Peer peer(db2);
        QCOMPARE(peer.column("SELECT prosrc || '|' || proargtypes[0]::regtype::text FROM pg_proc "
                             "WHERE proname = 'f' AND pronamespace = 'dst'::regnamespace"),
                 QStringList{QStringLiteral("SELECT 111|public.text")});
        QCOMPARE(peer.column("SELECT attname || ' ' || format_type(atttypid, atttypmod) FROM pg_attribute "
                             "WHERE attrelid = 'dst.tx2'::regclass AND attnum > 0 ORDER BY attnum"),
                 (QStringList{QStringLiteral("a integer"), QStringLiteral("b character varying(7)")}));
        QCOMPARE(peer.column("SELECT indexname FROM pg_indexes WHERE schemaname = 'dst' AND tablename = 'tx2'"),
                 QStringList{QStringLiteral("tx2_pkey")});
        QCOMPARE(peer.value("SELECT count(*) FROM dst.tx2"), QStringLiteral("0"));
        // the second database's own objects are as they were
        QCOMPARE(peer.value("SELECT prosrc FROM pg_proc WHERE proname = 'f' AND pronamespace = 'xa'::regnamespace"),
                 QStringLiteral("SELECT 999"));
        qxtest::closeSession(b);
        qxtest::closeSession(a);
        main->hide();
    }

    // What cannot be read where it was copied is not pasted, and the
    // paste's message (answered by its key) names it and says why: the
    // object dropped, made again under its name (another object now), or
    // its session's connection gone (the session's own question to log on
    // again answered No first).
    void pasteRefusesWhatIsNoLongerThere_data()
    {
        QTest::addColumn<QString>("after");       // what happens between copy and paste
        QTest::addColumn<QStringList>("says");    // each message in turn: texts it holds, "|" between
        const QString head = QStringLiteral("貼り付けに失敗しました。|貼り付けできなかったオブジェクト: TABLE xr.gone: 貼り付けできません。|");
        const QString missing = head + QStringLiteral("にありません。削除されたか、名前が変わっています。");
        QTest::newRow("dropped") << "DROP TABLE xr.gone" << QStringList{missing};
        QTest::newRow("made again") << "DROP TABLE xr.gone; CREATE TABLE xr.gone (a int, b text)"
                                    << QStringList{missing};
        QTest::newRow("connection gone") << "lost"
                                         << QStringList{QStringLiteral("との接続が失われました。|再接続しますか？"),
                                                        head + QStringLiteral("コピー元のセッション（|）から読めません。")};
    }
    void pasteRefusesWhatIsNoLongerThere()
    {
        QFETCH(QString, after);
        QFETCH(QStringList, says);
        qxtest::execOn(db, "DROP SCHEMA IF EXISTS xr CASCADE; CREATE SCHEMA xr; CREATE TABLE xr.gone (a int, b text)");
        qxtest::execOn(db2, "CREATE SCHEMA IF NOT EXISTS dst; CREATE TABLE IF NOT EXISTS dst.here (n int)");
        showMain();
        TfrmObject *a = logonTo(db);
        TfrmObject *b = logonTo(db2);
        copyByKeys(a, {QStringLiteral("xr"), QStringLiteral("TABLE")}, {QStringLiteral("gone")});
        if (after == QLatin1String("lost"))
            qxtest::execOn(db, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(a->MYSID));
        else
            qxtest::execOn(db, after);
        // the question to log on again answered No (Esc), each message Enter
        qxtest::DialogKeys keys({}, [](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            QTest::keyClick(d, box && box->button(QMessageBox::No) ? Qt::Key_Escape : Qt::Key_Return);
        });
        pasteByKeys(b, QStringLiteral("dst"), QStringLiteral("here"));
        QCOMPARE(keys.texts.size(), says.size());
        for (int i = 0; i < says.size(); ++i)
            for (const QString &part : says.at(i).split(QLatin1Char('|')))
                QVERIFY2(keys.texts.at(i).contains(part), qPrintable(keys.texts.at(i)));
        QCOMPARE(qxtest::Peer(db2).value("SELECT count(*) FROM pg_class WHERE relname = 'gone'"), QStringLiteral("0"));
        qxtest::closeSession(b);
        qxtest::closeSession(a);
        main->hide();
    }

    // Closing the window a copy was made in lets the copy go: the other
    // session's paste is off, and Ctrl+V there makes nothing.
    void pasteIsOffOnceTheCopysWindowCloses()
    {
        qxtest::execOn(db, "CREATE SCHEMA xc; CREATE TABLE xc.t (a int)");
        qxtest::execOn(db2, "CREATE SCHEMA IF NOT EXISTS dst; CREATE TABLE IF NOT EXISTS dst.here (n int)");
        showMain();
        TfrmObject *a = logonTo(db);
        TfrmObject *b = logonTo(db2);
        copyByKeys(a, {QStringLiteral("xc"), QStringLiteral("TABLE")}, {QStringLiteral("t")});
        qxtest::closeSession(a);
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Escape));
        pasteByKeys(b, QStringLiteral("dst"), QStringLiteral("here"));
        QVERIFY(!b->actPaste->isEnabled());
        QCOMPARE(keys.texts, QStringList());
        QCOMPARE(qxtest::Peer(db2).value("SELECT count(*) FROM pg_class WHERE relname = 't'"), QStringLiteral("0"));
        qxtest::closeSession(b);
        main->hide();
    }

    // ---- the text of literals and comments ----------------------------------------------

    // A table pasted by keys under a new name: its comment holds the table's
    // name as text, quoted and bare; the comment is pasted as it was, in
    // either name case.
    void pasteKeepsTheTextOfAComment_data()
    {
        QTest::addColumn<bool>("quoted");   // every name written in quotes
        QTest::newRow("names quoted") << true;
        QTest::newRow("names bare") << false;
    }
    void pasteKeepsTheTextOfAComment()
    {
        QFETCH(bool, quoted);
        const bool kept = qxOption.UseLowerName;
        qxOption.UseLowerName = quoted;
        const QString schema = quoted ? QStringLiteral("s8q") : QStringLiteral("s8b");
        const QString comment = QStringLiteral("from \"%1\".\"t8\" and %1.t8").arg(schema);
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.t8 (a int); COMMENT ON TABLE %1.t8 IS '%2'")
                               .arg(schema, comment));
        showMain();
        TfrmObject *a = logonTo(db);
        copyByKeys(a, {schema}, {QStringLiteral("t8")});
        qxtest::DialogKeys keys({answerName(QStringLiteral("t8c"))}, qxtest::DialogKeys::key(Qt::Key_Return));
        pasteByKeys(a, schema, QStringLiteral("t8"));
        qxOption.UseLowerName = kept;
        QCOMPARE(keys.texts, QStringList{QStringLiteral("新規オブジェクト名")});
        qxtest::Peer peer(db);
        QCOMPARE(peer.value(QStringLiteral("SELECT obj_description('%1.t8c'::regclass, 'pg_class')").arg(schema)), comment);
        QCOMPARE(peer.value(QStringLiteral("SELECT obj_description('%1.t8'::regclass, 'pg_class')").arg(schema)), comment);
        qxtest::closeSession(a);
        main->hide();
    }

    // A view whose query holds a literal with CR LF, pasted by keys into
    // another database: the copy's query is the original's byte for byte,
    // and so is the value it gives.
    void pasteKeepsALineBreakInALiteral()
    {
        qxtest::execOn(db, "CREATE SCHEMA s8v; CREATE VIEW s8v.v8 AS SELECT E'x s8v.y\\r\\nz'::text AS a, 1 AS \"b\r\nc\"");
        qxtest::execOn(db2, "CREATE SCHEMA IF NOT EXISTS dst; CREATE TABLE IF NOT EXISTS dst.here (n int)");
        showMain();
        TfrmObject *a = logonTo(db);
        TfrmObject *b = logonTo(db2);
        copyByKeys(a, {QStringLiteral("s8v")}, {QStringLiteral("v8")});
        qxtest::DialogKeys keys({answerName(QString())}, qxtest::DialogKeys::key(Qt::Key_Return));
        pasteByKeys(b, QStringLiteral("dst"), QStringLiteral("here"));
        QCOMPARE(keys.texts, QStringList{QStringLiteral("新規オブジェクト名")});
        const QString original = qxtest::Peer(db).value("SELECT pg_get_viewdef('s8v.v8'::regclass)");
        QVERIFY(original.contains(QStringLiteral("'x s8v.y\r\nz'")));
        QCOMPARE(qxtest::Peer(db2).value("SELECT pg_get_viewdef('dst.v8'::regclass)"), original);
        QCOMPARE(qxtest::Peer(db2).value("SELECT a FROM dst.v8"), QStringLiteral("x s8v.y\r\nz"));
        qxtest::closeSession(b);
        qxtest::closeSession(a);
        main->hide();
    }

    // A function pasted by keys into another schema: a name in its body's
    // code follows the copy, a string of its body that holds the schema's
    // name does not.
    void pasteKeepsTheStringsOfAFunctionsBody_data()
    {
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("call");   // how the body calls g8, as the script writes the schema
        QTest::newRow("names quoted") << true << "\"s8f\".g8()";
        QTest::newRow("names bare") << false << "s8f.g8()";
    }
    void pasteKeepsTheStringsOfAFunctionsBody()
    {
        QFETCH(bool, quoted);
        QFETCH(QString, call);
        const bool kept = qxOption.UseLowerName;
        qxOption.UseLowerName = quoted;
        const QString body = QStringLiteral("SELECT 'from \"s8f\".\"t8\" and s8f.t8 ' || %1 -- \"s8f\".x s8f.x\n");
        qxtest::execOn(db, QStringLiteral("DROP SCHEMA IF EXISTS s8f CASCADE; DROP SCHEMA IF EXISTS d8f CASCADE;"
                                          "CREATE SCHEMA s8f; CREATE SCHEMA d8f; CREATE TABLE d8f.here (n int);"
                                          "CREATE FUNCTION s8f.g8() RETURNS text LANGUAGE sql AS $$SELECT 'source'::text$$;"
                                          "CREATE FUNCTION d8f.g8() RETURNS text LANGUAGE sql AS $$SELECT 'target'::text$$;"
                                          "CREATE FUNCTION s8f.f8() RETURNS text LANGUAGE sql AS $body$%1$body$")
                               .arg(body.arg(call)));
        showMain();
        TfrmObject *a = logonTo(db);
        copyByKeys(a, {QStringLiteral("s8f")}, {QStringLiteral("f8")});
        qxtest::DialogKeys keys({answerName(QString())}, qxtest::DialogKeys::key(Qt::Key_Return));
        pasteByKeys(a, QStringLiteral("d8f"), QStringLiteral("here"));
        qxOption.UseLowerName = kept;
        QCOMPARE(keys.texts, QStringList{QStringLiteral("新規オブジェクト名")});
        const QString called = QString(call).replace(QStringLiteral("s8f"), QStringLiteral("d8f"));
        qxtest::Peer peer(db);
        QCOMPARE(peer.value("SELECT prosrc FROM pg_proc WHERE oid = 'd8f.f8()'::regprocedure"), body.arg(called));
        QCOMPARE(peer.value("SELECT d8f.f8()"), QStringLiteral("from \"s8f\".\"t8\" and s8f.t8 target"));
        qxtest::closeSession(a);
        main->hide();
    }

    // Of two tables copied, one is dropped before the paste: the paste
    // refuses it and pastes the other; its end is told once, as a paste with
    // a failure, never as complete: the table made by its name in the
    // target schema, the one refused with the reason.
    void pasteThatRefusedOneIsNotToldComplete()
    {
        qxtest::execOn(db, "CREATE SCHEMA xs; CREATE TABLE xs.a_gone (a int); CREATE TABLE xs.b_kept (b int)");
        qxtest::execOn(db2, "CREATE SCHEMA IF NOT EXISTS dst; CREATE TABLE IF NOT EXISTS dst.here (n int)");
        showMain();
        TfrmObject *a = logonTo(db);
        TfrmObject *b = logonTo(db2);
        copyByKeys(a, {QStringLiteral("xs"), QStringLiteral("TABLE")}, {QStringLiteral("a_gone"), QStringLiteral("b_kept")});
        qxtest::execOn(db, "DROP TABLE xs.a_gone");
        // Enter to each message, and to the name question (the name kept)
        qxtest::DialogKeys keys({}, [](QDialog *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
            QTest::keyClick(edit ? static_cast<QWidget *>(edit) : d, Qt::Key_Return);
        });
        pasteByKeys(b, QStringLiteral("dst"), QStringLiteral("here"));
        QVERIFY2(keys.texts.size() == 2, qPrintable(keys.texts.join(QLatin1Char('|'))));
        QCOMPARE(keys.texts.at(0), QStringLiteral("新規オブジェクト名"));
        const QString told = keys.texts.at(1);
        QVERIFY2(told.startsWith(QStringLiteral("貼り付けに失敗しました。\n貼り付けたオブジェクト: TABLE dst.b_kept\n"
                                                "貼り付けできなかったオブジェクト: TABLE xs.a_gone: 貼り付けできません。\n"
                                                "  コピー元のデータベース（"))
                     && told.endsWith(QStringLiteral("）にありません。削除されたか、名前が変わっています。\nエラー: 1 件")),
                 qPrintable(told));
        QCOMPARE(main->stsMain->PanelText(2),
                 QStringLiteral("貼り付けに失敗しました。 貼り付けたオブジェクト: 1 件、エラー: 1 件"));
        QCOMPARE(qxtest::Peer(db2).value("SELECT count(*) FROM pg_tables WHERE schemaname = 'dst' AND tablename = 'b_kept'"),
                 QStringLiteral("1"));
        qxtest::closeSession(b);
        qxtest::closeSession(a);
        main->hide();
    }

    // Three tables copied and pasted into another schema: one dropped since
    // the copy, one pasted, one whose rows break a unique index (invalid in
    // the original, which holds the same key twice). The run of the failing
    // one stops at the failure, is told to go on (Alt+U) and ends undone;
    // its log says once what the server kept. The window closed by its key
    // (Alt+X), the paste is told in one message: the table made, named as
    // made, and each failure under the table, with the server's whole word
    // (its DETAIL too). The keys are back on the list: End there moves to
    // its last row.
    void pasteOfSeveralTablesIsToldOnce()
    {
        qxtest::execOn(db, "CREATE SCHEMA w4; CREATE SCHEMA sales; CREATE TABLE sales.here (n int);"
                           "CREATE TABLE w4.ta (a int); INSERT INTO w4.ta VALUES (7);"
                           "CREATE TABLE w4.tb_gone (a int);"
                           "CREATE TABLE w4.tc_dup (a int); INSERT INTO w4.tc_dup VALUES (1), (1);");
        // (refused by the rows it is built over: left invalid)
        try {
            qxtest::execOn(db, "CREATE UNIQUE INDEX CONCURRENTLY tc_dup_a ON w4.tc_dup (a)");
        } catch (const std::exception &) {
        }
        QCOMPARE(qxtest::Peer(db).value("SELECT indisvalid FROM pg_index WHERE indexrelid = 'w4.tc_dup_a'::regclass"),
                 QStringLiteral("f"));
        showMain();
        TfrmObject *a = logonTo(db);
        copyByKeys(a, {QStringLiteral("w4"), QStringLiteral("TABLE")},
                   {QStringLiteral("ta"), QStringLiteral("tb_gone"), QStringLiteral("tc_dup")});
        qxtest::execOn(db, "DROP TABLE w4.tb_gone");

        // The user at the script window: at the failure Alt+U, at the end
        // Alt+X, each where the keys are, which must be in that window.
        QString log;
        QStringList keysOff;   // a key the script window did not have
        QTimer user;
        QPointer<TfrmDDLExec> closing;
        bool goneOn = false, closed = false;
        QObject::connect(&user, &QTimer::timeout, [&] {
            TfrmDDLExec *w = TfrmDDLExec::Current();
            if (!w || w == closing || QApplication::activeModalWidget())
                return;
            const bool atFailure = w->Waiting() && !goneOn;
            // (the end read once the log has told it whole: its last line
            // counts the errors)
            const bool ended = w->EndProc() && !w->Waiting() && goneOn
                && w->txtLog->text().trimmed().endsWith(QStringLiteral("エラー: 1 件"));
            if (!atFailure && !ended)
                return;
            QVERIFY(qxtest::makeActive(w));
            QWidget *focus = QApplication::focusWidget();
            if (!focus || !w->isAncestorOf(focus)) {
                keysOff << (atFailure ? QStringLiteral("Alt+U") : QStringLiteral("Alt+X"));
                focus = w;
            }
            if (atFailure) {
                goneOn = true;
                QTest::keyClick(focus, Qt::Key_U, Qt::AltModifier);
            } else {
                closing = w;
                closed = true;
                log = w->txtLog->text();
                QTest::keyClick(focus, Qt::Key_X, Qt::AltModifier);
            }
        });
        user.start(10);
        qxtest::DialogKeys keys({answerName(QString()), answerName(QString()), answerName(QString())},
                                qxtest::DialogKeys::key(Qt::Key_Return));
        pasteByKeys(a, QStringLiteral("sales"), QStringLiteral("here"));
        user.stop();
        QVERIFY2(goneOn && closed, qPrintable(keys.texts.join(QLatin1Char('|'))));
        QCOMPARE(keysOff, QStringList());
        QVERIFY2(keys.texts.size() == 4, qPrintable(keys.texts.join(QLatin1Char('|'))));
        QCOMPARE(keys.texts.mid(0, 3), (QStringList{QStringLiteral("新規オブジェクト名"), QStringLiteral("新規オブジェクト名"),
                                                    QStringLiteral("新規インデックス名")}));
        const QStringList told = keys.texts.at(3).split(QLatin1Char('\n'));
        QVERIFY2(told.size() == 7, qPrintable(keys.texts.at(3)));
        QCOMPARE(told.at(0), QStringLiteral("貼り付けに失敗しました。"));
        QCOMPARE(told.at(1), QStringLiteral("貼り付けたオブジェクト: TABLE sales.ta"));
        QCOMPARE(told.at(2), QStringLiteral("貼り付けできなかったオブジェクト: TABLE w4.tb_gone: 貼り付けできません。"));
        QVERIFY2(told.at(3).startsWith(QStringLiteral("  コピー元のデータベース（")), qPrintable(told.at(3)));
        QVERIFY2(told.at(4).startsWith(QStringLiteral("貼り付けできなかったオブジェクト: TABLE sales.tc_dup: "))
                     && told.at(4).contains(QStringLiteral("tc_dup_a")),
                 qPrintable(told.at(4)));
        QCOMPARE(told.at(5), QStringLiteral("  Key (a)=(1) already exists."));
        QCOMPARE(told.at(6), QStringLiteral("エラー: 2 件"));
        // the log: what ended told once, as undone, never as done before
        QVERIFY2(log.count(QStringLiteral("取り消した文: ")) == 1 && !log.contains(QStringLiteral("正常終了した文: ")),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("先に貼り付けたオブジェクトはそのまま残っています: TABLE sales.ta")), qPrintable(log));
        // what the server kept: the first copy with its row, nothing of the third
        qxtest::Peer peer(db);
        QCOMPARE(peer.value("SELECT a FROM sales.ta"), QStringLiteral("7"));
        QCOMPARE(peer.value("SELECT to_regclass('sales.tc_dup') IS NULL"), QStringLiteral("t"));
        // the main window active again, as the window system makes it after
        // the box: the keys are on the list
        QVERIFY(qxtest::makeActive(main.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(a->lstObject));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(a->lstObject->currentIndex().row(), a->lstObject->ItemCount() - 1);
        QVERIFY(a->lstObject->ItemCount() > 1);
        qxtest::closeSession(a);
        main->hide();
    }
};

QX_TEST_MAIN(TestObjectPaste)
#include "tst_objectpaste.moc"
