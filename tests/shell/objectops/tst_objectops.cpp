// The object list's operations on the real server: copy and paste into
// another schema, drop (dependencies, kinds, failures, auto-commit off),
// rename through the list's in-place editor, index rebuild, full-text
// search and DDL script output to files.
#include "qxtestpeer.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/objopsrun.h"
#include "shell/main/fmain.h"
#include "shell/logon/flogon.h"
#include "core/ui/qxstdctl.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_rows.h"
#include "shell/objectops/fgrep.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"
#include "objlisttest.h"
#include "data/nametable/fnametbl.h"
#include "data/frame/rdata.h"
#include "editors/table/ftable.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "platform/text/qxtextfile.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QMessageBox>

#include <cerrno>
#include <cstring>

namespace {

// Script writers of this test, in the layout the definition windows write:
// names quoted, an index as "CREATE INDEX name" then "ON schema.table ...",
// key constraints inside CREATE TABLE, every statement ended by a ";" line.
void writeLines(QIODevice *stream, const QStringList &lines)
{
    const bool memory = qobject_cast<QBuffer *>(stream) != nullptr;
    stream->write(qxtext::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                 memory ? qxtext::Encoding::UTF16LE : GetFileEncoding()));
}

QString qq(const QString &s, const QString &n)
{
    return sqltext::quoteCatalogIdent(s, qxNameCase()) + QLatin1Char('.') + sqltext::quoteCatalogIdent(n, qxNameCase());
}

void registerTestWriters()
{
    RegisterOutputScript(ObjectKind::Table, [](TfrmObject *o, const QString &schema, const QString &name, QIODevice *stream,
                                const QString &, const QString &, quint32, const QString &) {
        if (name == QLatin1String("unreadable"))
            throw qxui::Error(QStringLiteral("定義を読めません"));
        QStringList cols;
        pg::Query *q = o->OpenSQL(QStringLiteral(
                                      "SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                                      "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                                      "WHERE n.nspname = :S AND c.relname = :N AND a.attnum > 0 AND NOT a.attisdropped "
                                      "ORDER BY a.attnum"),
                                  {schema, name});
        if (q->eof())
            return;
        for (; !q->eof(); q->next())
            cols << QStringLiteral("  ") + sqltext::quoteCatalogIdent(q->fields(0).asString(), qxNameCase())
                    + QLatin1Char(' ') + q->fields(1).asString();
        q = o->OpenSQL(QStringLiteral("SELECT co.conname, pg_get_constraintdef(co.oid) FROM pg_constraint co "
                                      "JOIN pg_class c ON c.oid = co.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                                      "WHERE n.nspname = :S AND c.relname = :N AND co.contype IN ('p', 'u') ORDER BY 1"),
                       {schema, name});
        for (; !q->eof(); q->next())
            cols << QStringLiteral("  CONSTRAINT ") + sqltext::quoteCatalogIdent(q->fields(0).asString(), qxNameCase())
                    + QLatin1Char(' ') + q->fields(1).asString();
        QStringList out;
        out << QStringLiteral("CREATE TABLE ") + qq(schema, name) + QStringLiteral(" (") << cols.join(",\r\n")
            << QStringLiteral(")") << QStringLiteral(";");
        if (ScriptOption.Index) {
            q = o->OpenSQL(QStringLiteral(
                               "SELECT ic.relname, regexp_replace(pg_get_indexdef(i.indexrelid), '^.* USING ', 'USING ') "
                               "FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_class c ON c.oid = i.indrelid "
                               "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = :S AND c.relname = :N "
                               "AND NOT EXISTS (SELECT 1 FROM pg_constraint co WHERE co.conindid = i.indexrelid) ORDER BY 1"),
                           {schema, name});
            for (; !q->eof(); q->next())
                out << QStringLiteral("CREATE INDEX ")
                        + sqltext::quoteCatalogIdent(q->fields(0).asString(), qxNameCase())
                    << QStringLiteral("ON ") + qq(schema, name) + QLatin1Char(' ') + q->fields(1).asString()
                    << QStringLiteral(";");
        }
        q->close();
        writeLines(stream, out);
    });
    RegisterOutputScript(ObjectKind::View, [](TfrmObject *o, const QString &schema, const QString &name, QIODevice *stream,
                                const QString &, const QString &, quint32, const QString &) {
        if (name == QLatin1String("unreadable"))
            throw qxui::Error(QStringLiteral("定義を読めません"));
        pg::Query *q = o->OpenSQL(QStringLiteral("SELECT pg_get_viewdef(c.oid) FROM pg_class c JOIN pg_namespace n "
                                                 "ON n.oid = c.relnamespace WHERE n.nspname = :S AND c.relname = :N"),
                                  {schema, name});
        if (q->eof())
            return;
        const QString def = q->fields(0).asString().trimmed();
        q->close();
        writeLines(stream, {QStringLiteral("CREATE VIEW ") + qq(schema, name) + QStringLiteral(" AS"), def,
                            QStringLiteral(";")});
    });
}


qxui::DialogAnswer yes()
{
    qxui::DialogAnswer a;
    a.button = QMessageBox::Yes;
    return a;
}

} // namespace

using namespace objlisttest;

class TestObjectOps : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    QList<qxui::DialogRequest> asked;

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
    int count(const QString &sql) { return qxtest::Peer(db).number(sql); }
    // A responder that fills the script output dialog with `fill` and starts
    // it, records every request and answers the rest with Yes.
    qxui::ScopedResponder scriptDialog(const std::function<void(TfrmScriptOption *)> &fill)
    {
        return qxui::ScopedResponder([this, fill](const qxui::DialogRequest &q) {
            asked << q;
            if (q.kind != qxui::DialogKind::Custom)
                return yes();
            auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
            fill(o);
            qxui::DialogAnswer a;
            a.result = o->result();
            return a;
        });
    }
    QStringList messages() const
    {
        QStringList m;
        for (const auto &r : asked)
            if (r.kind == qxui::DialogKind::Message)
                m << r.text;
        return m;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        TfrmNameTable::Register();
        registerTestWriters();
        db = qxtest::createDatabase(QStringLiteral("objops"));
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase()
    {
        main.reset();
        // the role the script tests grant to holds grants only in this database
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS objops_r"));
    }
    void init()
    {
        qxOption.UpdateToCommit = true;
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxOption.DelErr = false;
        qxOption.TreeSort = 0;
        qxOption.Encoding = 2;
        ScriptOption = TScriptOption();
        asked.clear();
    }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // ---- statements and text rewriting, no server ----------------------------------------

    void firstLineKeepsItsTail_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("table") << 45 << R"(CREATE TABLE "src"."t" ()" << R"(CREATE TABLE "dst"."n" ()";
        QTest::newRow("typed table keeps OF") << 45 << R"(CREATE TABLE "src"."t" OF "src"."ty")"
                                              << R"(CREATE TABLE "dst"."n" OF "src"."ty")";
        QTest::newRow("view keeps AS") << 47 << R"(CREATE VIEW "src"."v" AS)" << R"(CREATE VIEW "dst"."n" AS)";
        // a paste makes a new object: never "OR REPLACE" over one
        QTest::newRow("function, bare names") << 52 << "CREATE OR REPLACE FUNCTION src.f(a integer)"
                                              << R"(CREATE FUNCTION "dst"."n"(a integer))";
        QTest::newRow("view written to replace") << 47 << R"(CREATE OR REPLACE VIEW "src"."v" AS)"
                                                 << R"(CREATE VIEW "dst"."n" AS)";
        QTest::newRow("rule written to replace") << 127 << R"(CREATE  or  replace RULE "r" AS)"
                                                 << R"(CREATE RULE "n" AS)";
        QTest::newRow("trigger takes the name only") << 57 << R"(CREATE TRIGGER "tg")" << R"(CREATE TRIGGER "n")";
        QTest::newRow("name that looks like a keyword") << 58 << R"(CREATE SEQUENCE "src"."TABLE")"
                                                        << R"(CREATE SEQUENCE "dst"."n")";
    }
    void firstLineKeepsItsTail()
    {
        QFETCH(int, code);
        QFETCH(QString, line);
        QFETCH(QString, expected);
        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(code);
        QVERIFY(kind);
        QCOMPARE(objops::RewriteFirstLine(*kind, line, "src", "t", "dst", "n"), expected);
    }

    // Names from the catalog are never taken as already quoted: a schema
    // literally named "q" and a table literally named "t" (quotes included)
    // stay those names, not q and t.
    void catalogNamesThatLookQuoted()
    {
        QCOMPARE(objops::RewriteFirstLine(ObjectKind::Table, R"(CREATE TABLE "src"."t" ()", "src", "t", R"("q")", R"("t")"),
                 QString(R"(CREATE TABLE """q"""."""t""" ()"));
        QCOMPARE(objops::RewriteFirstLine(ObjectKind::Trigger, R"(CREATE TRIGGER "tg")", "src", "tg", "dst", R"("tg")"),
                 QString(R"(CREATE TRIGGER """tg""")"));
    }

    void fileNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../x.SQL";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("backslash") << "..\\..\\x.SQL";
        QTest::newRow("dots only") << "..";
        QTest::newRow("control") << "a\nb.SQL";
    }
    void fileNamesStayInTheFolder()
    {
        QFETCH(QString, name);
        const QString safe = objops::SafeFileName(name);
        QVERIFY(!safe.isEmpty());
        QVERIFY(!safe.contains('/') && !safe.contains('\\') && !safe.contains('\n'));
        QVERIFY(safe != "." && safe != "..");
    }

    // ---- copy and paste -------------------------------------------------------------------

    void pasteTableWithDataAndView()
    {
        qxtest::execOn(db, "CREATE SCHEMA src; CREATE SCHEMA dst;"
                           "CREATE TABLE src.t (id int PRIMARY KEY, v text);"
                           "CREATE INDEX t_v ON src.t (v);"
                           "INSERT INTO src.t VALUES (1, 'a'), (2, 'b'), (3, 'c');"
                           "CREATE VIEW src.vw AS SELECT id FROM src.t WHERE id > 1;");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"src"});
        qxtest::selectRows(s, {"t", "vw", "t_v"});
        {
            qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
                asked << q;
                return qxui::DialogAnswer{};
            });
            trigger(s, s->actCopy);
        }
        // the index was left out with a warning, but named on the clipboard
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages().first().startsWith("コピーできないオブジェクトが選択されていました。"));
        QVERIFY(QGuiApplication::clipboard()->text().split("\r\n").contains("t_v"));

        qxtest::showNode(s, {"dst"});
        asked.clear();
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            a.value = q.value == "t" ? "t2" : q.value == "vw" ? "vw2" : q.value == "t_v" ? "t2_v" : "t2_pkey";
            a.checkStates = q.checkStates;   // both ticked: indexes and data
            return a;
        });
        trigger(s, s->actPaste);
        QCOMPARE(count("SELECT count(*) FROM dst.t2"), 3);
        QCOMPARE(count("SELECT count(*) FROM pg_indexes WHERE schemaname = 'dst' AND tablename = 't2' "
                       "AND indexname IN ('t2_v', 't2_pkey')"),
                 2);
        QCOMPARE(count("SELECT count(*) FROM dst.vw2"), 2);
        // the originals are untouched
        QCOMPARE(count("SELECT count(*) FROM pg_indexes WHERE schemaname = 'src'"), 2);
        // the new-name questions: table (with its two boxes), its indexes, the view
        QStringList prompts;
        for (const auto &q : asked)
            if (q.kind == qxui::DialogKind::Input)
                prompts << q.text + ":" + q.value + ":" + QString::number(q.checkItems.size());
        QCOMPARE(prompts, (QStringList{"新規オブジェクト名:t:2", "新規インデックス名:t_pkey:0",
                                       "新規インデックス名:t_v:0", "新規オブジェクト名:vw:0"}));
        qxtest::closeSession(s);
    }

    // A paste stopped by an object whose script cannot be read still lists
    // the copies it made before it. (A table's copy is written from its
    // definition: the view's writer is the one that fails here.)
    void pasteStoppedHalfWayListsWhatItMade()
    {
        qxtest::execOn(db, "CREATE SCHEMA hw1; CREATE SCHEMA hw2; CREATE TABLE hw2.other (n int);"
                           "CREATE TABLE hw1.a (id int); CREATE VIEW hw1.unreadable AS SELECT 1 AS id;");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"hw1"});
        qxtest::selectRows(s, {"a", "unreadable"});
        trigger(s, s->actCopy);
        qxtest::showNode(s, {"hw2"});
        QVERIFY(qxtest::listRow(s, "other"));
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            a.value = q.value + "2";
            a.checkStates = QList<bool>(q.checkStates.size(), false);
            return a;
        });
        trigger(s, s->actPaste);
        QVERIFY(!messages().isEmpty());   // the unreadable one was reported
        QCOMPARE(count("SELECT count(*) FROM pg_tables WHERE schemaname = 'hw2' AND tablename = 'a2'"), 1);
        QVERIFY(qxtest::listRow(s, "a2"));
        qxtest::closeSession(s);
        qxtest::execOn(db, "DROP VIEW hw1.unreadable");   // later searches read every view
    }

    // A paste whose index cannot be made (its new name is taken) after the
    // table was: the user stops the script window at the failure. The
    // table is not left half made (the object's script is undone as a
    // whole), the paste ends there and one message and the status bar say
    // what was pasted, what failed (named as it was to be made, with the
    // server's word) and what was not pasted.
    void pasteThatFailsIsToldAndLeavesNothingHalfMade()
    {
        qxtest::execOn(db, "CREATE SCHEMA pf1; CREATE SCHEMA pf2; CREATE TABLE pf2.other (n int);"
                           "CREATE INDEX taken ON pf2.other (n); CREATE TABLE pf1.t (id int); CREATE INDEX t_i ON pf1.t (id);"
                           "CREATE TABLE pf1.u (id int);");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"pf1", "TABLE"});
        qxtest::selectRows(s, {"t", "u"});
        trigger(s, s->actCopy);
        qxtest::showNode(s, {"pf2"});
        QVERIFY(qxtest::listRow(s, "other"));
        const auto typeName = [](const QString &name) {
            return [name](QDialog *d) {
                auto *edit = d->findChild<QLineEdit *>();
                QVERIFY(edit);
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, name);
                QTest::keyClick(edit, Qt::Key_Return);
            };
        };
        // Yes to the question of the stop, Enter to every message
        const qxtest::DialogKeys::Step answer = [](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            QTest::keyClick(d, box && box->button(QMessageBox::Yes) ? Qt::Key_Y : Qt::Key_Return);
        };
        qxtest::DialogKeys keys({typeName("t2"), typeName("taken")}, answer);
        bool stopped = false;
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            TfrmDDLExec *x = TfrmDDLExec::Current();
            if (x && x->Waiting() && !stopped) {
                stopped = true;
                QTest::mouseClick(x->btnCancel, Qt::LeftButton, {}, x->btnCancel->rect().center());
            }
        });
        user.start(10);
        trigger(s, s->actPaste);
        user.stop();
        QVERIFY(stopped);
        QVERIFY2(keys.texts.size() == 4, qPrintable(keys.texts.join('|')));
        QCOMPARE(keys.texts.at(2), QString("処理を中断しますか？"));
        QVERIFY2(keys.texts.at(3) == "貼り付けに失敗しました。\n貼り付けたオブジェクト: なし\n貼り付けできなかったオブジェクト: TABLE pf2.t2: "
                                     "CREATE INDEX \"taken\" ON \"pf2\".\"t2\" USING btree (id): relation \"taken\" already exists\n"
                                     "貼り付けなかったオブジェクト: TABLE pf1.u\nエラー: 1 件",
                 qPrintable(keys.texts.at(3)));
        QCOMPARE(main->stsMain->PanelText(2), QString("貼り付けに失敗しました。 貼り付けたオブジェクト: 0 件、"
                                                      "貼り付けなかったオブジェクト: 1 件、エラー: 1 件"));
        // nothing of it stays, nor of what was not pasted
        QCOMPARE(count("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = 'pf2' AND c.relname NOT IN ('other', 'taken')"),
                 0);
        QVERIFY(!qxtest::listRow(s, "t2"));
        qxtest::closeSession(s);
    }

    // Cancelling a name question stops the paste; the options the paste set
    // are the user's again afterwards.
    void pasteCancelRestoresOptions()
    {
        qxtest::execOn(db, "CREATE SCHEMA pc; CREATE TABLE pc.a (id int); CREATE TABLE pc.b (id int);");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"pc", "TABLE"});
        qxtest::selectRows(s, {"a", "b"});
        trigger(s, s->actCopy);
        ScriptOption.Insert = true;
        ScriptOption.Owner = 2;
        ScriptOption.Index = false;
        int questions = 0;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            if (q.kind == qxui::DialogKind::Input)
                ++questions;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Cancel;
            return a;
        });
        trigger(s, s->actPaste);
        QCOMPARE(questions, 1);
        QCOMPARE(ScriptOption.Insert, true);
        QCOMPARE(ScriptOption.Owner, 2);
        QCOMPARE(ScriptOption.Index, false);
        qxtest::closeSession(s);
    }

    // ---- drop ------------------------------------------------------------------------------

    void dropDependentsInPasses_data()
    {
        QTest::addColumn<bool>("autoCommit");
        QTest::newRow("auto-commit") << true;
        QTest::newRow("auto-commit off") << false;
    }
    void dropDependentsInPasses()
    {
        QFETCH(bool, autoCommit);
        const QString sc = autoCommit ? "dp1" : "dp2";
        qxtest::execOn(db, QString("CREATE SCHEMA %1; CREATE TABLE %1.base (id int); "
                                   "CREATE VIEW %1.dep AS SELECT id FROM %1.base;")
                               .arg(sc));
        qxOption.UpdateToCommit = autoCommit;
        TfrmObject *s = logon();
        qxtest::showNode(s, {sc});
        s->lstObject->setSortID(1);
        qxtest::selectRows(s, {"base", "dep"});
        QVERIFY(qxtest::listRow(s, "base")->Index() < qxtest::listRow(s, "dep")->Index());
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            qxui::DialogAnswer a = yes();
            if (q.kind == qxui::DialogKind::CheckMessage)
                a.checkStates = {true, false};
            return a;
        });
        trigger(s, s->actDelete);
        QCOMPARE(asked.first().checkItems, (QStringList{"削除時のエラーを無視する", "CASCADE オプション"}));
        QCOMPARE(messages(), QStringList{"オブジェクトが削除されました。"});
        QVERIFY(!qxtest::listRow(s, "base") && !qxtest::listRow(s, "dep"));
        QVERIFY(qxOption.DelErr);
        if (!autoCommit) {
            QVERIFY(s->dbsMain.inTransaction());
            s->dbsMain.execute("COMMIT");
        }
        QCOMPARE(count(QString("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = '%1'").arg(sc)),
                 0);
        qxtest::closeSession(s);
    }

    void dropWithCascade()
    {
        qxtest::execOn(db, "CREATE SCHEMA dc; CREATE TABLE dc.base (id int); "
                           "CREATE VIEW dc.dep AS SELECT id FROM dc.base;");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"dc", "TABLE"});
        qxtest::selectRows(s, {"base"});
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            qxui::DialogAnswer a = yes();
            if (q.kind == qxui::DialogKind::CheckMessage)
                a.checkStates = {true};
            return a;
        });
        trigger(s, s->actDelete);
        // one row: no "ignore errors" box
        QCOMPARE(asked.first().checkItems, QStringList{"CASCADE オプション"});
        QCOMPARE(count("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = 'dc'"),
                 0);
        qxtest::closeSession(s);
    }

    // Aggregates, procedures and one of two overloads, each with its own
    // statement; a row that fails is named in the message.
    void dropKindsAndReportFailures()
    {
        QX_SKIP_BEFORE(110000, "a procedure");
        qxtest::execOn(db, "CREATE SCHEMA dk;"
                           "CREATE FUNCTION dk.f(a int) RETURNS int LANGUAGE sql AS 'SELECT a';"
                           "CREATE FUNCTION dk.f(a text) RETURNS text LANGUAGE sql AS 'SELECT a';"
                           "CREATE PROCEDURE dk.p(a int) LANGUAGE sql AS 'SELECT 1';"
                           "CREATE AGGREGATE dk.agg(int) (SFUNC = int4pl, STYPE = int);"
                           "CREATE TABLE dk.kept (id int); CREATE VIEW public.dk_user AS SELECT id FROM dk.kept;");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"dk", "FUNCTION"});
        s->lstObject->clearSelection();
        TqxListItem *intOverload = nullptr;
        const int argSub = objlist::FunctionArgumentsSubItem(s->g_TreeDispState, qxOption.TreeData);
        for (int i = 0; i < s->lstObject->ItemCount(); ++i) {
            TqxListItem *it = s->lstObject->Item(i);
            if (it->Caption() == "f" && it->SubItem(argSub) == "int4") {
                intOverload = it;
                it->setSelected(true);
            }
            if (it->Caption() == "p" || it->Caption() == "agg")
                it->setSelected(true);
        }
        QVERIFY(intOverload);
        QCOMPARE(s->lstObject->SelCount(), 3);
        {
            qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
                asked << q;
                return yes();
            });
            trigger(s, s->actDelete);
        }
        QCOMPARE(count("SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                       "WHERE n.nspname = 'dk'"),
                 1);
        QCOMPARE(count("SELECT count(*) FROM pg_proc WHERE proname = 'f' AND proargtypes[0] = 'text'::regtype"), 1);
        QCOMPARE(messages(), QStringList{"オブジェクトが削除されました。"});

        // the table that another schema's view needs fails; the other goes
        qxtest::execOn(db, "CREATE TABLE dk.free (id int)");
        qxtest::showNode(s, {"dk", "TABLE"});
        qxtest::selectRows(s, {"kept", "free"});
        asked.clear();
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            qxui::DialogAnswer a = yes();
            if (q.kind == qxui::DialogKind::CheckMessage)
                a.checkStates = {true, false};
            return a;
        });
        trigger(s, s->actDelete);
        // the second pass finds the failing table the only row left: what
        // the server kept is told, with its refusal, once
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages().first().startsWith("オブジェクトの削除が終了しました。削除できなかったオブジェクトがあります。\n"
                                              "削除したオブジェクト: 1 件\n"));
        QVERIFY2(messages().first().contains("dk.kept: cannot drop table dk.kept"), qPrintable(messages().first()));
        QVERIFY(qxtest::listRow(s, "kept") && qxtest::listRow(s, "kept")->Selected());
        QVERIFY(!qxtest::listRow(s, "free"));

        // nothing dropped: no success message, the failure named
        asked.clear();
        qxtest::selectRows(s, {"kept"});
        qxOption.DelErr = true;
        qxui::ScopedResponder single([&](const qxui::DialogRequest &q) {
            asked << q;
            qxui::DialogAnswer a = yes();
            a.checkStates = {false};   // no CASCADE
            return a;
        });
        trigger(s, s->actDelete);
        QCOMPARE(messages().size(), 1);
        QVERIFY(!messages().first().contains("オブジェクトが削除されました。"));
        qxtest::closeSession(s);
    }

    // A domain's CHECK constraint is dropped through its domain; a table's
    // constraint of the same schema stays.
    void dropDomainConstraint()
    {
        qxtest::execOn(db, "CREATE SCHEMA dd; CREATE DOMAIN dd.pos AS int CONSTRAINT pos_ck CHECK (VALUE > 0);"
                           "CREATE TABLE dd.t (id int CONSTRAINT t_ck CHECK (id > 0));");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"dd", "CONSTRAINT"});
        qxtest::selectRows(s, {"pos_ck"});
        asked.clear();
        {
            qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
                asked << q;
                return yes();
            });
            trigger(s, s->actDelete);
        }
        QCOMPARE(messages(), QStringList{"オブジェクトが削除されました。"});
        QCOMPARE(count("SELECT count(*) FROM pg_constraint WHERE conname = 'pos_ck'"), 0);
        QCOMPARE(count("SELECT count(*) FROM pg_constraint WHERE conname = 't_ck'"), 1);
        QVERIFY(!qxtest::listRow(s, "pos_ck"));
        qxtest::closeSession(s);
    }

    // ---- rename ----------------------------------------------------------------------------

    void renameInTheList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("check");
        QTest::newRow("table") << "TABLE" << "rn_t" << "SELECT count(*) FROM pg_class WHERE relname = 'renamed'";
        QTest::newRow("constraint") << "CONSTRAINT" << "rn_t_ck"
                                    << "SELECT count(*) FROM pg_constraint WHERE conname = 'renamed'";
        QTest::newRow("trigger") << "TRIGGER" << "rn_trg" << "SELECT count(*) FROM pg_trigger WHERE tgname = 'renamed'";
    }
    void renameInTheList()
    {
        QFETCH(QString, kind);
        QFETCH(QString, from);
        QFETCH(QString, check);
        qxtest::execOn(db, "DROP TABLE IF EXISTS public.rn_t, public.renamed;"
                           "CREATE TABLE public.rn_t (id int CONSTRAINT rn_t_ck CHECK (id > 0));"
                           "CREATE OR REPLACE FUNCTION public.rn_f() RETURNS trigger LANGUAGE plpgsql "
                           "AS 'BEGIN RETURN NEW; END';"
                           "CREATE TRIGGER rn_trg BEFORE INSERT ON public.rn_t FOR EACH ROW EXECUTE FUNCTION public.rn_f();");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"public", kind});
        qxtest::selectRows(s, {from});
        trigger(s, s->actRename);
        auto *editor = s->lstObject->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText("renamed");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(qxtest::listRow(s, "renamed"));
        QCOMPARE(count(check), 1);
        qxtest::closeSession(s);
    }

    // A name typed in double quotes is that name exactly, and the row shows
    // it without the quotes; a key word typed bare is quoted for the server
    // even with the upper-case names option off.
    void renameTypedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("in quotes") << "\"Quoted Name\"" << "Quoted Name";
        QTest::newRow("key word") << "user" << "user";
    }
    void renameTypedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        qxtest::execOn(db, "DROP TABLE IF EXISTS public.rq_t, public.\"Quoted Name\", public.\"user\";"
                           "CREATE TABLE public.rq_t (id int);");
        const bool kept = qxOption.UseLowerName;
        qxOption.UseLowerName = false;
        TfrmObject *s = logon();
        qxtest::showNode(s, {"public", "TABLE"});
        qxtest::selectRows(s, {"rq_t"});
        trigger(s, s->actRename);
        auto *editor = s->lstObject->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(qxtest::listRow(s, name));
        QVERIFY(!qxtest::listRow(s, "rq_t"));
        QCOMPARE(count(QString("SELECT count(*) FROM pg_class WHERE relname = '%1'").arg(name)), 1);
        qxOption.UseLowerName = kept;
        qxtest::closeSession(s);
    }

    // Outside the session's schema the caption cannot be edited.
    void renameOnlyInSessionSchema()
    {
        qxtest::execOn(db, "CREATE SCHEMA ro; CREATE TABLE ro.t (id int);");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"ro", "TABLE"});
        qxtest::selectRows(s, {"t"});
        trigger(s, s->actRename);
        QVERIFY(!s->lstObject->viewport()->findChild<QLineEdit *>());
        qxtest::closeSession(s);
    }

    // ---- index rebuild -------------------------------------------------------------------------

    void reindexReportsFailure()
    {
        qxtest::execOn(db, "CREATE SCHEMA ri; CREATE TABLE ri.t (a int, b int); CREATE INDEX ri_a ON ri.t (a);"
                           "CREATE INDEX ri_b ON ri.t (b);");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"ri", "INDEX"});
        // the first index goes away behind the list's back
        qxtest::execOn(db, "DROP INDEX ri.ri_a");
        qxtest::selectRows(s, {"ri_a", "ri_b"});
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            qxui::DialogAnswer a = yes();
            if (q.kind == qxui::DialogKind::CheckMessage)
                a.checkStates = {false};
            return a;
        });
        trigger(s, s->actIndexFragment);
        QCOMPARE(asked.first().checkItems, QStringList{"エラーを無視する"});
        // the failure told once, in the record
        const QStringList m = messages();
        QVERIFY2(m.size() == 1, qPrintable(m.join('|')));
        QVERIFY2(m[0].startsWith("再構築に失敗しました。\n正常終了した文: 0 件\n"), qPrintable(m[0]));
        QVERIFY2(m[0].contains("REINDEX INDEX \"ri\".\"ri_a\": "), qPrintable(m[0]));

        // ignoring errors: the rest runs, and the failure is told
        asked.clear();
        qxtest::selectRows(s, {"ri_a", "ri_b"});
        qxui::ScopedResponder r2([&](const qxui::DialogRequest &q) {
            asked << q;
            qxui::DialogAnswer a = yes();
            a.checkStates = {true};
            return a;
        });
        trigger(s, s->actIndexFragment);
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages().first().startsWith("再構築に失敗しました。\n正常終了した文: 1 件\n"), qPrintable(messages().first()));
        qxtest::closeSession(s);
    }

    // Runs of several rows without the script window, answered by keys: a
    // drop of two whose first fails (another schema's view needs it) and an
    // index rebuild of two whose first REINDEX fails, with the box to ignore
    // errors ticked or not. The message and the status bar tell the same
    // record of what the server kept — done, failed, not run — and nothing
    // is called done; the failure is told there alone, no box after it, and
    // the keys typed next go to the list. The second object is dropped or
    // rebuilt exactly when it is told done, as a second connection sees.
    void runsOfSeveralRowsTellWhatTheServerKept_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("ignore");
        QTest::newRow("drop, errors not ignored") << "drop" << false;
        QTest::newRow("drop, errors ignored") << "drop" << true;
        QTest::newRow("rebuild, errors not ignored") << "rebuild" << false;
        QTest::newRow("rebuild, errors ignored") << "rebuild" << true;
    }
    void runsOfSeveralRowsTellWhatTheServerKept()
    {
        QFETCH(QString, command);
        QFETCH(bool, ignore);
        const bool drop = command == QLatin1String("drop");
        qxtest::execOn(db, "DROP SCHEMA IF EXISTS rk CASCADE; DROP VIEW IF EXISTS public.rk_user; CREATE SCHEMA rk;"
                           "CREATE FUNCTION rk.f(int) RETURNS int LANGUAGE sql IMMUTABLE AS 'SELECT $1';"
                           "CREATE TABLE rk.a(x int); INSERT INTO rk.a VALUES (1), (2);"
                           "CREATE UNIQUE INDEX rk_a ON rk.a (rk.f(x)); CREATE TABLE rk.b(x int); CREATE INDEX rk_b ON rk.b(x);"
                           "CREATE OR REPLACE FUNCTION rk.f(int) RETURNS int LANGUAGE sql IMMUTABLE AS 'SELECT 0';"
                           "CREATE VIEW public.rk_user AS SELECT x FROM rk.a");
        const QString fileOfB = "SELECT relfilenode FROM pg_class WHERE oid = 'rk.rk_b'::regclass";
        qxtest::Peer peer(db);
        const QString before = peer.value(fileOfB);
        main->show();
        const auto hide = qScopeGuard([this] { main->hide(); });
        QVERIFY(qxtest::makeActive(main.get()));
        TfrmObject *s = logon();
        qxtest::showNode(s, {"rk", drop ? "TABLE" : "INDEX"});
        qxtest::selectRows(s, drop ? QStringList{"a", "b"} : QStringList{"rk_a", "rk_b"});
        s->lstObject->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s->lstObject));
        // the question: its first box (ignore errors) clicked to the wanted
        // state, then Alt+Y; every message after it by Enter
        const qxtest::DialogKeys::Step ask = [ignore](QDialog *d) {
            const QList<QCheckBox *> boxes = d->findChildren<QCheckBox *>();
            QVERIFY(!boxes.isEmpty());
            if (boxes.first()->isChecked() != ignore)
                QTest::mouseClick(boxes.first(), Qt::LeftButton, {}, QPoint(6, boxes.first()->height() / 2));
            QCOMPARE(boxes.first()->isChecked(), ignore);
            QTest::keyClick(d, Qt::Key_Y, Qt::AltModifier);
        };
        qxtest::DialogKeys keys({ask}, qxtest::DialogKeys::key(Qt::Key_Return));
        trigger(s, drop ? s->actDelete : s->actIndexFragment);
        const QString status = main->stsMain->PanelText(2);
        const QString head = drop ? "オブジェクトの削除が終了しました。削除できなかったオブジェクトがあります。" : "再構築に失敗しました。";
        const QString done = drop ? "削除したオブジェクト" : "正常終了した文";
        const QString failed = drop ? "削除できなかったオブジェクト: rk.a: cannot drop table rk.a because other objects depend on it"
                                    : "エラーになった文: REINDEX INDEX \"rk\".\"rk_a\": could not create unique index \"rk_a\"";
        const QString notRun = drop ? "削除しなかったオブジェクト" : "実行しなかった文";
        // the question and the record, nothing more: also where the run
        // ended at the failure (a drop with errors ignored too, whose
        // second pass finds the failing table the only row left)
        QVERIFY2(keys.texts.size() == 2, qPrintable(keys.texts.join('|')));
        QStringList told = keys.texts.at(1).split('\n');
        QCOMPARE(told.at(0), head);
        QCOMPARE(told.at(1), done + (ignore ? ": 1 件" : ": 0 件"));
        QVERIFY2(told.at(2).startsWith(failed), qPrintable(told.at(2)));
        // the server's detail under it, as the record is its one telling:
        // the view in the way, the key found twice
        qsizetype at = 3;
        QStringList reason;
        while (at < told.size() && told.at(at).startsWith("  "))
            reason << told.at(at++);
        QVERIFY2(reason.join('\n').contains(drop ? "rk_user" : "is duplicated"), qPrintable(keys.texts.at(1)));
        QVERIFY2(told.size() == at + (ignore ? 1 : 2), qPrintable(keys.texts.at(1)));
        if (!ignore)
            QCOMPARE(told.at(at), notRun + ": 1 件");
        QCOMPARE(told.last(), QString("エラー: 1 件"));
        QCOMPARE(status, head + " " + done + (ignore ? ": 1 件、エラー: 1 件" : ": 0 件、" + notRun + ": 1 件、エラー: 1 件"));
        // the next keys reach the list: Home, then Down to its second row
        // (a drop that took one of the two leaves it one); the main window
        // made active again, as the window system does after a box
        QVERIFY(qxtest::makeActive(main.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s->lstObject));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(s->lstObject->currentIndex().row(), std::min(1, s->lstObject->ItemCount() - 1));
        QCOMPARE(keys.texts.size(), 2);
        // what the server kept
        if (drop)
            QCOMPARE(peer.number("SELECT count(*) FROM pg_tables WHERE schemaname = 'rk'"), ignore ? 1 : 2);
        else
            QCOMPARE(peer.value(fileOfB) != before, ignore);
        qxtest::closeSession(s);
    }

    // ---- full-text search ------------------------------------------------------------------------

    void searchModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("charCase");
        QTest::addColumn<QStringList>("expected");
        // the list shows gs's tables filtered to "g_a%"; g_a selected
        QTest::newRow("selected") << 0 << "needle" << false << QStringList{"g_a"};
        QTest::newRow("shown, case-insensitive") << 1 << "NEEDLE" << false << QStringList{"g_a", "g_ab"};
        QTest::newRow("shown, case matters") << 1 << "Needle" << true << QStringList{"g_ab"};
        QTest::newRow("kind re-read") << 2 << "needle" << false << QStringList{"g_a", "g_ab", "g_c"};
        QTest::newRow("everything") << 3 << "needle" << false << QStringList{"g_a", "g_ab", "g_c", "g_view"};
    }
    void searchModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, word);
        QFETCH(bool, charCase);
        QFETCH(QStringList, expected);
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS gs;"
                           "CREATE TABLE IF NOT EXISTS gs.g_a (needle int);"
                           "CREATE TABLE IF NOT EXISTS gs.g_ab (\"Needle\" int);"
                           "CREATE TABLE IF NOT EXISTS gs.g_c (needle_too int);"
                           "CREATE TABLE IF NOT EXISTS gs.g_none (hay int);"
                           "CREATE OR REPLACE VIEW public.g_view AS SELECT 1 AS needle;");
        TfrmObject *s = logon();
        s->cmbFind->setCurrentText("g_a%");
        qxtest::showNode(s, {"gs", "TABLE"});
        QCOMPARE(s->lstObject->ItemCount(), 2);
        qxtest::selectRows(s, {"g_a"});
        QString presetText;
        int presetMode = -1;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *g = qobject_cast<TfrmGrep *>(q.dialog);
                presetText = g->txtGrepWord->text();
                presetMode = g->rdoObjectGroup->checkedId();
                g->txtGrepWord->setText(word);
                g->rdoObjectGroup->button(mode)->setChecked(true);
                g->chkCharCase->setChecked(charCase);
                g->btnOk->click();
                qxui::DialogAnswer a;
                a.result = g->result();
                return a;
            }
            return yes();
        });
        trigger(s, s->actGrep);
        // preset: the find box text and mode 0 for a selection
        QCOMPARE(presetText, QString("g_a%"));
        QCOMPARE(presetMode, 0);
        QStringList found;
        for (int i = 0; i < s->lstObject->ItemCount(); ++i)
            found << s->lstObject->Item(i)->Caption();
        found.sort();
        QStringList g;
        for (const QString &f : found)
            if (f.startsWith("g_"))
                g << f;
        QVERIFY2(g == expected, qPrintable(g.join(',')));
        QCOMPARE(messages(), QStringList{"検索を完了しました。"});
        if (mode == 3)
            QCOMPARE(objlist::NodeLevel(s->lstTree->Selected()), 0);
        qxtest::closeSession(s);
    }

    void searchNeedsAText()
    {
        TfrmGrep g;
        int warned = 0;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            warned += q.text == "検索する文字列を指定して下さい。";
            return qxui::DialogAnswer{};
        });
        g.btnOkClick();
        QCOMPARE(warned, 1);
        QCOMPARE(g.result(), int(QDialog::Rejected));
    }

    // ---- printing -----------------------------------------------------------------------------

    // One section per selected row, titled schema.name; the index of a
    // primary key is left to its constraint; the rows are deselected.
    void printSections()
    {
        qxtest::execOn(db, "CREATE SCHEMA pr; CREATE TABLE pr.t (id int PRIMARY KEY, v text);"
                           "CREATE INDEX t_v ON pr.t (v);");
        TfrmObject *s = logon();
        QStringList titles;
        QList<QStringList> sources;
        int begun = 0, ended = 0;
        objops::SetPrintHooks({[](const QString &, const std::function<void()> &proc) { proc(); },
                               [&] { ++begun; }, [&] { ++ended; },
                               [&](const QString &title, const QStringList &source, bool reset) {
                                   titles << title;
                                   sources << source;
                                   QVERIFY(reset);
                               }});
        qxtest::showNode(s, {"pr"});
        qxtest::selectRows(s, {"t", "t_pkey", "t_v"});
        QCOMPARE(qxtest::listRow(s, "t_pkey")->ImageIndex(), 46);
        trigger(s, s->actPrint);
        InstallObjectOpsRunner();
        QCOMPARE(titles, (QStringList{"pr.t", "pr.t_v"}));
        QVERIFY(sources.first().first().startsWith("CREATE TABLE \"pr\".\"t\""));
        QCOMPARE(begun, 1);
        QCOMPARE(ended, 1);
        QCOMPARE(s->lstObject->SelCount(), 0);
        qxtest::closeSession(s);
    }

    // ---- launchers ------------------------------------------------------------------------------

    // The log-on dialog comes filled with this session's server, port,
    // database and user, the schema of the node, and no password.
    void logonForSchemaNode()
    {
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS lg");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"lg"});
        s->popTreePopup();
        QVERIFY(s->actLogon->isVisible());
        QStringList fields;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            if (auto *d = qobject_cast<TfrmLogon *>(q.dialog))
                fields = QStringList{d->txtHost->text(), d->txtDatabase->text(), d->txtSchema->text(),
                                     d->txtUserID->text(), d->txtPassword->text()};
            return qxui::DialogAnswer{};   // cancelled
        });
        s->actLogon->setEnabled(true);
        s->actLogon->trigger();
        const qxtest::ServerParams p = qxtest::server();
        QCOMPARE(fields, (QStringList{p.host, db, "lg", p.user, ""}));
        qxtest::closeSession(s);
    }

    // ---- script-name table window ----------------------------------------------------------

    // "設定" of the script output dialog opens the window on the typed table;
    // registering a missing table creates it and fills it with one row per
    // object of its schema (overloads each with a row), and the dialog then
    // shows the table the window registered.
    // The name-table box drops down the tables of the log-on schema, read
    // as it drops down (a table made after the dialog opened is there), and
    // keeps what the user typed.
    void nameTableListDropsDown()
    {
        TfrmObject *s = logon();
        TfrmScriptOption d(s);
        d.show();
        qxtest::execOn(db, "CREATE TABLE public.\"Nt List\" (id int); CREATE SCHEMA IF NOT EXISTS ntl;"
                           "CREATE TABLE ntl.elsewhere (id int)");
        d.cmbNameTable->setFocus();
        QTest::keyClicks(d.cmbNameTable, QStringLiteral("ntl.x"));
        QTest::keyClick(d.cmbNameTable, Qt::Key_F4);
        QTRY_VERIFY(d.cmbNameTable->view()->isVisible());
        QVERIFY2(static_cast<QComboBox *>(d.cmbNameTable)->findText(QStringLiteral("Nt List")) >= 0, qPrintable(QString::number(d.cmbNameTable->count())));
        QCOMPARE(static_cast<QComboBox *>(d.cmbNameTable)->findText(QStringLiteral("elsewhere")), -1);
        QCOMPARE(qxtest::shownText(d.cmbNameTable), QStringLiteral("ntl.x"));
        d.cmbNameTable->hidePopup();
        d.close();
        qxtest::closeSession(s);
        qxtest::execOn(db, "DROP TABLE public.\"Nt List\"; DROP SCHEMA ntl CASCADE");
    }

    void nameTableCreateAndFill()
    {
        qxtest::execOn(db, "CREATE SCHEMA nt2; CREATE SCHEMA nt3;"
                           "CREATE TABLE nt2.a (id int PRIMARY KEY, v text);"
                           "CREATE INDEX a_v ON nt2.a (v);"
                           "CREATE VIEW nt2.w AS SELECT id FROM nt2.a;"
                           "CREATE SEQUENCE nt2.s;"
                           "CREATE FUNCTION nt2.f(int) RETURNS int LANGUAGE sql AS 'SELECT 1';"
                           "CREATE FUNCTION nt2.f(text) RETURNS int LANGUAGE sql AS 'SELECT 2';"
                           "CREATE FUNCTION nt2.tf() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END';"
                           "CREATE TRIGGER tg BEFORE INSERT ON nt2.a FOR EACH ROW EXECUTE FUNCTION nt2.tf();"
                           "CREATE TABLE nt3.other (id int);");
        TfrmObject *s = logon();
        TfrmScriptOption d(s);
        d.cmbNameTable->setCurrentText("nt2.names");
        QVERIFY(d.btnNameTable->isEnabled());
        int rowsShown = -1;
        QString caption, boxes;
        bool initBefore = true, initAfter = false;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *w = qobject_cast<TfrmNameTable *>(q.dialog);
                boxes = qxtest::shownText(w->cmbSchema) + "|" + qxtest::shownText(w->cmbName);
                initBefore = w->mnuInitData->isEnabled();
                w->btnCommit->trigger();
                rowsShown = w->fraData->Active() ? int(w->fraData->qryData()->recordCount()) : -1;
                initAfter = w->mnuInitData->isEnabled();
                caption = w->windowTitle();
                return qxui::DialogAnswer{};
            }
            qxui::DialogAnswer a = yes();
            a.checkStates = q.checkStates;   // only the table's own schema
            return a;
        });
        d.btnNameTable->click();
        QCOMPARE(boxes, QString("nt2|names"));
        QVERIFY(!initBefore && initAfter);   // initial data only while a table is loaded
        QCOMPARE(messages(), (QStringList{"表またはビューが存在しません。", "テーブルが見つかりません。新規作成しますか？"}));
        QStringList checks;
        for (const auto &q : asked)
            if (q.kind == qxui::DialogKind::CheckMessage)
                checks << q.text + ":" + q.checkItems.join(',');
        QCOMPARE(checks, QStringList{"初期データを登録しますか？:全オブジェクトを登録する(非チェック時は所有オブジェクトのみ)"});
        QVERIFY2(caption.startsWith("スクリプト名テーブル編集 - nt2.names @ " + db + "/"), qPrintable(caption));

        QStringList rows = qxtest::Peer(db).column("SELECT owner || '|' || object_name || '|' || object_type || '|' || "
                                                   "script_name FROM nt2.names ORDER BY 1");
        rows.sort();
        QCOMPARE(rows, (QStringList{"nt2|a_pkey|CONSTRAINT|a_pkey.SQL", "nt2|a_pkey|INDEX|a_pkey.SQL",
                                    "nt2|a_v|INDEX|a_v.SQL", "nt2|a|TABLE|a.SQL", "nt2|f|FUNCTION|f.SQL",
                                    "nt2|f|FUNCTION|f.SQL", "nt2|names|TABLE|names.SQL", "nt2|s|SEQUENCE|s.SQL",
                                    "nt2|tf|FUNCTION|tf.SQL", "nt2|tg|TRIGGER|tg.SQL", "nt2|w|VIEW|w.SQL"}));
        QCOMPARE(rowsShown, rows.size());
        QCOMPARE(TfrmScriptOption::NameTableOf(db), QString("nt2.names"));
        QCOMPARE(qxtest::shownText(d.cmbNameTable), QString("nt2.names"));
        qxtest::closeSession(s);
    }

    // The register button's outcomes: missing names warn without touching
    // the server; "No" to creating still registers the name; a table of
    // another layout is refused and not registered.
    void nameTableRegister_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");   // messages after the window opened
        QTest::addColumn<QString>("stored");
        QTest::newRow("no name") << "nt4" << "" << QStringList{"名前を入力して下さい。"} << "";
        QTest::newRow("no schema") << "" << "n" << QStringList{"スキーマ名を入力して下さい。"} << "";
        QTest::newRow("no to creating") << "nt4" << "missing"
                                        << QStringList{"テーブルが見つかりません。新規作成しますか？"} << "nt4.missing";
        QTest::newRow("other layout") << "nt4" << "wrong" << QStringList{"テーブルレイアウトが一致しません。"} << "";
        QTest::newRow("view of the layout") << "nt4" << "names_v" << QStringList{} << "nt4.names_v";
    }
    void nameTableRegister()
    {
        QFETCH(QString, schema);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        QFETCH(QString, stored);
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS nt4; CREATE TABLE IF NOT EXISTS nt4.wrong (a int);"
                           "CREATE OR REPLACE VIEW nt4.names_v AS SELECT 'x'::varchar AS owner, 'y'::varchar AS "
                           "object_name, 'TABLE'::varchar AS object_type, 'y.sql'::varchar AS script_name;");
        ScriptOption.NameTable.clear();
        TfrmObject *s = logon();
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            if (q.kind == qxui::DialogKind::Custom) {
                auto *w = qobject_cast<TfrmNameTable *>(q.dialog);
                w->cmbSchema->setCurrentText(schema);
                w->cmbName->setCurrentText(name);
                w->btnCommit->trigger();
                return qxui::DialogAnswer{};
            }
            asked << q;
            qxui::DialogAnswer a;
            a.button = QMessageBox::No;
            return a;
        });
        TfrmNameTable::ShowWindow(s);
        QCOMPARE(messages(), expected);
        QCOMPARE(TfrmScriptOption::NameTableOf(db), stored);
        QCOMPARE(count("SELECT count(*) FROM pg_class WHERE relname = 'missing'"), 0);
        qxtest::closeSession(s);
    }

    // Names that are not plain: a schema with a single quote fills the table
    // with its own objects only (the schema is a value, not SQL text), and a
    // table name with a dot and quotes is created, registered and found again
    // by the script output, which takes each file name from it.
    void nameTableOddNames()
    {
        qxtest::execOn(db, "CREATE SCHEMA \"o'q\"; CREATE TABLE \"o'q\".t1 (id int);"
                           "CREATE TABLE IF NOT EXISTS public.keep (id int);");
        const QString table = "n.\"x\"; DROP TABLE public.keep; --";
        TfrmObject *s = logon();
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *w = qobject_cast<TfrmNameTable *>(q.dialog);
                w->cmbSchema->setCurrentText("o'q");
                w->cmbName->setCurrentText(table);
                w->btnCommit->trigger();
                return qxui::DialogAnswer{};
            }
            return yes();
        });
        TfrmNameTable::ShowWindow(s);
        QVERIFY2(!messages().join('\n').contains("ERROR"), qPrintable(messages().join('\n')));
        QCOMPARE(count("SELECT count(*) FROM public.keep"), 0);   // still there
        QString sch, tbl;
        TfrmNameTable::SplitName(TfrmScriptOption::NameTableOf(db), sch, tbl);
        QCOMPARE(sch, QString("o'q"));
        QCOMPARE(tbl, table);
        const QString qualified = sqltext::quoteCatalogIdent("o'q", sqltext::NameCase::Quoted) + "."
            + sqltext::quoteCatalogIdent(table, sqltext::NameCase::Quoted);
        QCOMPARE(count("SELECT count(*) FROM " + qualified), 2);   // t1 and the name table itself
        qxtest::execOn(db, "UPDATE " + qualified + " SET script_name = 'T_ONE.sql' WHERE object_name = 't1'");

        QTemporaryDir tmp;
        qxtest::showNode(s, {"o'q"});
        qxtest::selectRows(s, {"t1"});
        asked.clear();
        QString shownTable;
        qxui::ScopedResponder r2([&](const qxui::DialogRequest &q) {
            asked << q;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
                o->txtDir->setText(tmp.path());
                shownTable = qxtest::shownText(o->cmbNameTable);
                o->btnOk->click();
                qxui::DialogAnswer a;
                a.result = o->result();
                return a;
            }
            return yes();
        });
        trigger(s, s->actScript);
        QCOMPARE(shownTable, TfrmScriptOption::NameTableOf(db));
        QCOMPARE(messages(), QStringList{"スクリプトが出力されました。"});
        QVERIFY(QFile::exists(tmp.path() + "/T_ONE.sql"));
        qxtest::closeSession(s);
    }

    // ---- script output -----------------------------------------------------------------------------

    void scriptOutput_data()
    {
        QTest::addColumn<bool>("oneScript");
        QTest::addColumn<bool>("dir");
        QTest::addColumn<int>("grantMode");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QStringList>("files");   // relative paths, sorted

        QTest::newRow("grants in own file, utf-8") << false << true << 0 << 2 << QStringList{
            "so/TABLE/..evil.SQL", "so/TABLE/顧客.SQL", "so/VIEW/v.SQL"};
        QTest::newRow("grants in own file, shift-jis") << false << false << 0 << 0 << QStringList{
            "..evil.SQL", "v.SQL", "顧客.SQL"};
        QTest::newRow("grant folder") << false << false << 1 << 2 << QStringList{
            "..evil.SQL", "so/GRANT/..evil.SQL", "so/GRANT/v.SQL", "so/GRANT/顧客.SQL", "v.SQL", "顧客.SQL"};
        QTest::newRow("grant file, shift-jis") << false << true << 2 << 0 << QStringList{
            "so/TABLE/..evil.SQL", "so/TABLE/顧客.SQL", "so/VIEW/v.SQL", "so/_GRANT.SQL"};
        QTest::newRow("one script") << true << false << 2 << 0 << QStringList{"all.sql"};
    }
    void scriptOutput()
    {
        QFETCH(bool, oneScript);
        QFETCH(bool, dir);
        QFETCH(int, grantMode);
        QFETCH(int, encoding);
        QFETCH(QStringList, files);
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS so;"
                           "CREATE TABLE IF NOT EXISTS so.\"顧客\" (id int GENERATED BY DEFAULT AS IDENTITY);"
                           "CREATE TABLE IF NOT EXISTS so.\"../evil\" (id int);"
                           "CREATE OR REPLACE VIEW so.v AS SELECT 1 AS one;"
                           "DO $$ BEGIN CREATE ROLE objops_r; EXCEPTION WHEN duplicate_object THEN NULL; END $$;"
                           "GRANT SELECT ON so.\"顧客\" TO objops_r; GRANT SELECT, INSERT ON so.v TO objops_r;"
                           "GRANT USAGE ON SEQUENCE so.\"顧客_id_seq\" TO objops_r;");
        qxOption.Encoding = encoding;
        QTemporaryDir tmp;
        const QString out = tmp.path() + "/out";
        TfrmObject *s = logon();
        qxtest::showNode(s, {"so"});
        qxtest::selectRows(s, {"顧客", "../evil", "v"});
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
                o->chkOneScript->setChecked(oneScript);
                o->chkDir->setChecked(dir);
                o->chkSameName->setChecked(true);
                o->txtDir->setText(oneScript ? out + "/all.sql" : out);   // no trailing separator
                o->chkGrant->setChecked(true);
                o->rdoGrant->findChild<QRadioButton *>(QString("rdoGrant%1").arg(grantMode))->setChecked(true);
                o->findChild<QRadioButton *>("rdoOwner0")->setChecked(true);
                o->btnOk->click();
                qxui::DialogAnswer a;
                a.result = o->result();
                return a;
            }
            return yes();
        });
        if (oneScript)
            QDir().mkpath(out);
        trigger(s, s->actScript);
        QCOMPARE(messages(), QStringList{"スクリプトが出力されました。"});
        QVERIFY(!oneScript ? ScriptOption.Path.endsWith('/') : true);

        // every file inside the chosen folder, and only the expected ones
        QStringList got;
        QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            QVERIFY2(f.startsWith(out + "/"), qPrintable(f));
            got << f.mid(out.size() + 1);
        }
        got.sort();
        QCOMPARE(got, files);

        // one encoding per file: the DDL and its GRANT lines decode alike
        const qxtext::Encoding enc = encoding == 2 ? qxtext::Encoding::UTF8 : qxtext::Encoding::Ansi;
        QString all;
        for (const QString &f : files) {
            QFile file(out + "/" + f);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QCOMPARE(qxtext::encode(qxtext::decode(bytes, enc), enc), bytes);
            all += qxtext::decode(bytes, enc);
        }
        QVERIFY(all.contains("CREATE TABLE \"so\".\"顧客\""));
        QVERIFY(all.contains("GRANT SELECT ON TABLE \"so\".\"顧客\" TO \"objops_r\""));
        // (its identity's sequence is the table's, its grant too)
        QVERIFY(all.contains("GRANT USAGE ON SEQUENCE \"so\".\"顧客_id_seq\" TO \"objops_r\""));
        QVERIFY(all.contains("GRANT INSERT ON TABLE \"so\".\"v\" TO \"objops_r\""));
        QVERIFY(all.contains("CREATE VIEW \"so\".\"v\" AS"));
        if (grantMode == 0 && !oneScript) {
            QFile f(out + "/" + files.filter("顧客").first());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = qxtext::decode(f.readAll(), enc);
            QVERIFY(text.indexOf("CREATE TABLE") < text.indexOf("GRANT SELECT"));
        }
        qxtest::closeSession(s);
    }

    // A selection far larger than one read-ahead of definitions: every table
    // is written once, whole (its key, index and grant with it), and a table
    // referring to one in another part of the selection comes after it.
    void scriptOutputOfManyTables()
    {
        QString ddl = "CREATE SCHEMA IF NOT EXISTS so_many;"
                      "DO $$ BEGIN CREATE ROLE objops_r; EXCEPTION WHEN duplicate_object THEN NULL; END $$;";
        QStringList names;
        for (int i = 1; i <= 250; ++i) {
            const QString t = QString("t%1").arg(i, 3, 10, QChar('0'));
            names << t;
            ddl += QString("CREATE TABLE IF NOT EXISTS so_many.%1 (id int PRIMARY KEY, v varchar(20) DEFAULT 'v%2'%3);"
                           "CREATE INDEX IF NOT EXISTS %1_v ON so_many.%1 (v);"
                           "GRANT SELECT ON so_many.%1 TO objops_r;")
                       .arg(t).arg(i)
                       .arg(i == 1 ? QString(", parent int REFERENCES so_many.t250") : QString());
        }
        // t250 first: t001 refers to it.
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS so_many;"
                           "CREATE TABLE IF NOT EXISTS so_many.t250 (id int PRIMARY KEY, v varchar(20) DEFAULT 'v250');"
                           + ddl);
        qxOption.Encoding = 2;
        QTemporaryDir tmp;
        const QString out = tmp.path() + "/all.sql";
        TfrmObject *s = logon();
        qxtest::showNode(s, {"so_many"});
        s->lstObject->selectAll();
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
                o->chkOneScript->setChecked(true);
                o->chkSameName->setChecked(true);
                o->txtDir->setText(out);
                o->chkGrant->setChecked(true);
                o->chkIndex->setChecked(true);
                o->btnOk->click();
                qxui::DialogAnswer a;
                a.result = o->result();
                return a;
            }
            return yes();
        });
        trigger(s, s->actScript);
        QCOMPARE(messages(), QStringList{"スクリプトが出力されました。"});
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (int i = 1; i <= 250; ++i) {
            const QString t = names[i - 1];
            const QString create = QString("CREATE TABLE \"so_many\".\"%1\"").arg(t);
            QCOMPARE(text.count(create), 1);
            QCOMPARE(text.count(QString("%1_v").arg(t)), 1);   // its index
            QCOMPARE(text.count(QString("ON TABLE \"so_many\".\"%1\" TO \"objops_r\"").arg(t)), 1);
        }
        QVERIFY(text.indexOf("CREATE TABLE \"so_many\".\"t250\"") < text.indexOf("CREATE TABLE \"so_many\".\"t001\""));
        qxtest::closeSession(s);
    }

    // A script that could not be read stops the output with its error; the
    // completion message is not shown.
    void scriptOutputReportsAFailedRead()
    {
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS sf; CREATE TABLE IF NOT EXISTS sf.unreadable (id int);");
        QTemporaryDir tmp;
        TfrmObject *s = logon();
        qxtest::showNode(s, {"sf"});
        qxtest::selectRows(s, {"unreadable"});
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
                o->chkOneScript->setChecked(false);
                o->txtDir->setText(tmp.path());
                o->chkGrant->setChecked(false);
                o->btnOk->click();
                qxui::DialogAnswer a;
                a.result = o->result();
                return a;
            }
            return yes();
        });
        trigger(s, s->actScript);
        QCOMPARE(messages(), QStringList{"定義を読めません"});
        qxtest::closeSession(s);
    }

    // A disk that fills while a long script is written (a size limit here):
    // the user reads why the file could not be written and that the output
    // stopped, not the completion message, and no file cut short is left: a
    // new one is not there, an old one written over or appended to is as it
    // was found. The table's script goes out through this test's writer,
    // which, as any writer may, does not look at what each write took: the
    // system takes the first part of it and says nothing of the rest.
    void scriptOutputOnAFullDisk_data()
    {
        QTest::addColumn<bool>("oneScript");
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<QByteArray>("before");   // the file's bytes before the output; empty: no file
        const QByteArray old("-- kept\r\nCREATE TABLE sfull.old (k int);\r\n");
        QTest::newRow("a file per object") << false << true << QByteArray();
        QTest::newRow("a file per object, written over") << false << true << old;
        QTest::newRow("a file per object, appended to") << false << false << old;
        QTest::newRow("one file") << true << true << QByteArray();
        QTest::newRow("one file, written over") << true << true << old;
    }
    void scriptOutputOnAFullDisk()
    {
        QFETCH(bool, oneScript);
        QFETCH(bool, sameName);
        QFETCH(QByteArray, before);
        // a script far longer than the limit, written in one piece
        QStringList cols;
        for (int i = 0; i < 1000; ++i)
            cols << QStringLiteral("column_with_a_long_name_%1 int").arg(i);
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS sfull; CREATE TABLE IF NOT EXISTS sfull.big ("
                               + cols.join(QStringLiteral(", ")) + ");");
        QTemporaryDir tmp;
        const QString file = tmp.filePath(oneScript ? QStringLiteral("all.sql") : QStringLiteral("big.SQL"));
        if (!before.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(before), before.size());
        }
        TfrmObject *s = logon();
        qxtest::showNode(s, {"sfull"});
        qxtest::selectRows(s, {"big"});
        const auto r = scriptDialog([&](TfrmScriptOption *o) {
            o->chkOneScript->setChecked(oneScript);
            o->chkDir->setChecked(false);
            o->chkSameName->setChecked(sameName);
            o->txtDir->setText(oneScript ? file : tmp.path());
            o->chkGrant->setChecked(false);
            o->btnOk->click();
        });
        {
            const qxtest::FileSizeLimit full(8192);
            trigger(s, s->actScript);
        }
        QCOMPARE(messages(), QStringList{QStringLiteral("ファイルに書き込めません: %1\n%2\n\nスクリプトの出力を中止しました。")
                                             .arg(QDir::toNativeSeparators(file),
                                                  QString::fromLocal8Bit(std::strerror(EFBIG)))});
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
                 before.isEmpty() ? QStringList() : QStringList{QFileInfo(file).fileName()});
        if (!before.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        // with room, the same output is written whole
        asked.clear();
        trigger(s, s->actScript);
        QCOMPARE(messages(), QStringList{QStringLiteral("スクリプトが出力されました。")});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        QVERIFY(written.size() > 8192);
        QVERIFY(written.startsWith(sameName ? QByteArray("SET ") : before));
        QVERIFY(written.endsWith("  \"column_with_a_long_name_999\" integer\r\n)\r\n;\r\n"));
        qxtest::closeSession(s);
    }

    // A script output that fails part-way (a full disk at the second of two
    // tables): the rows said not written are the rows left selected. Into
    // one file nothing of the run stays (the file is put back), so both
    // rows stay selected; with a file per object the first table's file is
    // written and its row leaves the selection.
    void scriptOutputFailingKeepsTheRowsNotWrittenSelected_data()
    {
        QTest::addColumn<bool>("oneScript");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("toldWritten");
        QTest::newRow("one file") << true << QStringList{"a_small", "big"} << "出力したオブジェクト: 0 件";
        QTest::newRow("a file per object") << false << QStringList{"big"} << "出力したオブジェクト: 1 件";
    }
    void scriptOutputFailingKeepsTheRowsNotWrittenSelected()
    {
        QFETCH(bool, oneScript);
        QFETCH(QStringList, selected);
        QFETCH(QString, toldWritten);
        QStringList cols;
        for (int i = 0; i < 1000; ++i)
            cols << QStringLiteral("column_with_a_long_name_%1 int").arg(i);
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS spart; CREATE TABLE IF NOT EXISTS spart.a_small (id int);"
                           "CREATE TABLE IF NOT EXISTS spart.big (" + cols.join(QStringLiteral(", ")) + ");");
        QTemporaryDir tmp;
        TfrmObject *s = logon();
        qxtest::showNode(s, {"spart"});
        qxtest::selectRows(s, {"a_small", "big"});
        const auto r = scriptDialog([&](TfrmScriptOption *o) {
            o->chkOneScript->setChecked(oneScript);
            o->chkDir->setChecked(false);
            o->chkSameName->setChecked(true);
            o->txtDir->setText(oneScript ? tmp.filePath(QStringLiteral("all.sql")) : tmp.path());
            o->chkGrant->setChecked(false);
            o->btnOk->click();
        });
        {
            const qxtest::FileSizeLimit full(8192);
            trigger(s, s->actScript);
        }
        // the failure told once, in the record
        const QStringList told = messages();
        QVERIFY2(told.size() == 1, qPrintable(told.join('|')));
        QVERIFY2(told.at(0).contains(QLatin1Char('\n') + toldWritten + QLatin1Char('\n')), qPrintable(told.at(0)));
        QVERIFY2(told.at(0).contains(QStringLiteral("big: ファイルに書き込めません")), qPrintable(told.at(0)));
        // with the system's reason under it, the one place it is told
        QVERIFY2(told.at(0).contains(QStringLiteral("\n  ") + QString::fromLocal8Bit(std::strerror(EFBIG)) + QLatin1Char('\n')),
                 qPrintable(told.at(0)));
        QStringList rows;
        for (TqxListItem *i : s->lstObject->SelectedItems())
            rows << i->Caption();
        QCOMPARE(rows, selected);
        qxtest::closeSession(s);
    }

    // A row of a kind without a script writer gets no file (not an empty
    // one) and is named after the completion message.
    void scriptOutputNamesWhatItCannotWrite()
    {
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS sn; CREATE TABLE IF NOT EXISTS sn.t (id int);"
                           "CREATE SEQUENCE IF NOT EXISTS sn.sq;");
        QVERIFY(!HasOutputScript(ObjectKind::Sequence));   // this program registers tables and views only
        QTemporaryDir tmp;
        TfrmObject *s = logon();
        qxtest::showNode(s, {"sn"});
        qxtest::selectRows(s, {"t", "sq"});
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
                o->chkOneScript->setChecked(false);
                o->chkDir->setChecked(false);
                o->txtDir->setText(tmp.path());
                o->chkGrant->setChecked(false);
                o->btnOk->click();
                qxui::DialogAnswer a;
                a.result = o->result();
                return a;
            }
            return yes();
        });
        trigger(s, s->actScript);
        QCOMPARE(messages(), QStringList{"スクリプトが出力されました。\n\n"
                                         "次のオブジェクトはスクリプトを出力できないため、出力されていません。\nsn.sq"});
        QVERIFY(QFile::exists(tmp.path() + "/t.SQL"));
        QVERIFY(!QFile::exists(tmp.path() + "/sq.SQL"));
        qxtest::closeSession(s);
    }

    // Object names that make the same file name ("a/b" and "ab", names
    // differing in case only) each get a file of their own in one output,
    // their privileges too; none overwrites another.
    void scriptOutputNamesEachFileOnce_data()
    {
        QTest::addColumn<int>("grantMode");
        QTest::addColumn<QStringList>("files");
        // (which table gets which name follows the output's order: compared
        // without regard to case)
        QTest::newRow("grants in the script") << 0 << QStringList{"ab.sql", "ab_2.sql", "ab_3.sql"};
        QTest::newRow("grant folder") << 1 << QStringList{"ab.sql", "ab_2.sql", "ab_3.sql", "sc/grant/ab.sql",
                                                         "sc/grant/ab_2.sql", "sc/grant/ab_3.sql"};
    }
    void scriptOutputNamesEachFileOnce()
    {
        QFETCH(int, grantMode);
        QFETCH(QStringList, files);
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS sc;"
                           "CREATE TABLE IF NOT EXISTS sc.\"a/b\" (slash int);"
                           "CREATE TABLE IF NOT EXISTS sc.ab (plain int);"
                           "CREATE TABLE IF NOT EXISTS sc.\"AB\" (upper int);"
                           "DO $$ BEGIN CREATE ROLE objops_r; EXCEPTION WHEN duplicate_object THEN NULL; END $$;"
                           "GRANT SELECT ON sc.\"a/b\", sc.ab, sc.\"AB\" TO objops_r;");
        QTemporaryDir tmp;
        TfrmObject *s = logon();
        qxtest::showNode(s, {"sc"});
        qxtest::selectRows(s, {"a/b", "ab", "AB"});
        const auto r = scriptDialog([&](TfrmScriptOption *o) {
            o->chkOneScript->setChecked(false);
            o->chkDir->setChecked(false);
            o->chkSameName->setChecked(true);
            o->txtDir->setText(tmp.path());
            o->chkGrant->setChecked(true);
            o->rdoGrant->findChild<QRadioButton *>(QString("rdoGrant%1").arg(grantMode))->setChecked(true);
            o->btnOk->click();
        });
        trigger(s, s->actScript);
        QCOMPARE(messages(), QStringList{"スクリプトが出力されました。"});
        QStringList got;
        QDirIterator it(tmp.path(), QDir::Files, QDirIterator::Subdirectories);
        QString all, grants;
        while (it.hasNext()) {
            const QString f = it.next();
            got << f.mid(tmp.path().size() + 1).toCaseFolded();
            QFile file(f);
            QVERIFY(file.open(QIODevice::ReadOnly));
            (f.contains("/GRANT/") ? grants : all) += qxtext::decode(file.readAll(), qxtext::Encoding::UTF8);
        }
        got.sort();
        QCOMPARE(got, files);
        // each table's script and privileges are in the files once, whole
        for (const QString &column : QStringList{"slash", "plain", "upper"})
            QCOMPARE(all.count(QString("\"%1\" integer").arg(column)), 1);
        for (const QString &table : QStringList{"\"a/b\"", "\"ab\"", "\"AB\""})
            QCOMPARE((grantMode == 1 ? grants : all).count("GRANT SELECT ON TABLE \"sc\"." + QString(table) + " TO \"objops_r\""),
                     1);
        qxtest::closeSession(s);
    }

    // Text the chosen encoding cannot hold stops the output with a message
    // naming the object; no file keeps a "?" in its place.
    void scriptOutputRefusesTextTheEncodingCannotHold_data()
    {
        QTest::addColumn<bool>("oneScript");
        QTest::newRow("a file per object") << false;
        QTest::newRow("one file") << true;
    }
    void scriptOutputRefusesTextTheEncodingCannotHold()
    {
        QFETCH(bool, oneScript);
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS se;"
                           "CREATE TABLE IF NOT EXISTS se.\"象\" (id int);"
                           "CREATE TABLE IF NOT EXISTS se.\"象🐘\" (id int);");
        qxOption.Encoding = 0;   // Shift-JIS
        QTemporaryDir tmp;
        TfrmObject *s = logon();
        qxtest::showNode(s, {"se"});
        qxtest::selectRows(s, {"象🐘"});
        const auto r = scriptDialog([&](TfrmScriptOption *o) {
            o->chkOneScript->setChecked(oneScript);
            o->chkDir->setChecked(false);
            o->chkSameName->setChecked(true);
            o->txtDir->setText(oneScript ? tmp.path() + "/all.sql" : tmp.path());
            o->chkGrant->setChecked(false);
            o->btnOk->click();
        });
        trigger(s, s->actScript);
        QCOMPARE(messages(), QStringList{"オブジェクト se.象🐘 のスクリプトには、出力ファイルの文字コードで表せない文字があります: 🐘"
                                         "\n\nスクリプトの出力を中止しました。"});
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());

        // what the encoding holds is written
        asked.clear();
        qxtest::selectRows(s, {"象"});
        trigger(s, s->actScript);
        QCOMPARE(messages(), QStringList{"スクリプトが出力されました。"});
        QFile f(tmp.path() + (oneScript ? "/all.sql" : "/象.SQL"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(qxtext::decode(f.readAll(), qxtext::Encoding::Ansi).contains("CREATE TABLE \"se\".\"象\""));
        qxtest::closeSession(s);
    }

    // The output needs a folder: an empty box is refused in the dialog and
    // nothing is written.
    void scriptOutputNeedsAFolder()
    {
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS sd; CREATE TABLE IF NOT EXISTS sd.t (id int);");
        TfrmObject *s = logon();
        qxtest::showNode(s, {"sd"});
        qxtest::selectRows(s, {"t"});
        int accepted = -1;
        const auto r = scriptDialog([&](TfrmScriptOption *o) {
            o->chkOneScript->setChecked(false);
            o->txtDir->selectAll();
            QTest::keyClick(o->txtDir, Qt::Key_Delete);
            QTest::keyClicks(o->txtDir, "   ");
            QTest::mouseClick(o->btnOk, Qt::LeftButton);
            accepted = o->result();
        });
        trigger(s, s->actScript);
        QCOMPARE(messages(), QStringList{"出力先を入力して下さい。"});
        QVERIFY(accepted != QDialog::Accepted);
        QVERIFY(!QFile::exists("/t.SQL"));
        qxtest::closeSession(s);
    }

    // The one file is a file and the scripts of a file each go into a
    // folder: a box naming the other kind is refused in the dialog, before
    // anything runs, and nothing is written.
    void scriptOutputTargetKind_data()
    {
        QTest::addColumn<bool>("oneScript");
        QTest::addColumn<QString>("target");   // "%1": a folder that exists
        QTest::addColumn<QString>("message");
        const QString folderGiven = "出力ファイルにフォルダが指定されています。ファイル名を入力して下さい。";
        QTest::newRow("one file, a folder that exists") << true << "%1" << folderGiven;
        QTest::newRow("one file, a folder that exists, with its separator") << true << "%1/" << folderGiven;
        QTest::newRow("one file, a new folder's path") << true << "%1/new/" << folderGiven;
        QTest::newRow("a file per object, a file that exists") << false << "%1/file.txt"
                                                                << "出力先にファイルが指定されています。フォルダを入力して下さい。";
    }
    void scriptOutputTargetKind()
    {
        QFETCH(bool, oneScript);
        QFETCH(QString, target);
        QFETCH(QString, message);
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS sd; CREATE TABLE IF NOT EXISTS sd.t (id int);");
        QTemporaryDir tmp;
        {
            QFile f(tmp.path() + "/file.txt");
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TfrmObject *s = logon();
        qxtest::showNode(s, {"sd"});
        qxtest::selectRows(s, {"t"});
        int accepted = -1;
        const auto r = scriptDialog([&](TfrmScriptOption *o) {
            o->chkOneScript->setFocus();
            if (o->chkOneScript->isChecked() != oneScript)
                QTest::keyClick(o->chkOneScript, Qt::Key_Space);
            QCOMPARE(o->chkOneScript->isChecked(), oneScript);
            o->txtDir->setFocus();
            QTest::keyClick(o->txtDir, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(o->txtDir, Qt::Key_Delete);
            QTest::keyClicks(o->txtDir, target.arg(tmp.path()));
            QTest::mouseClick(o->btnOk, Qt::LeftButton);
            accepted = o->result();
        });
        trigger(s, s->actScript);
        QCOMPARE(messages(), QStringList{message});
        QVERIFY(accepted != QDialog::Accepted);
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"file.txt"});
        QFile f(tmp.path() + "/file.txt");
        QCOMPARE(f.size(), qint64(0));
        qxtest::closeSession(s);
    }

    // The dialog's boxes depend on each other; a folder gets its separator;
    // each database keeps its own name table.
    void scriptOptionDialog()
    {
        ScriptOption.NameTable = QStringList{"dbA=s.names"};
        TfrmScriptOption d(nullptr);
        QCOMPARE(d.windowTitle(), QString("スクリプト出力オプション"));
        QCOMPARE(d.btnOk->text(), QString("OK"));
        QVERIFY(!d.cmbNameTable->isEnabled());
        d.cmbNameTable->setCurrentText("s.names");
        QVERIFY(!d.btnNameTable->isEnabled());   // no session: no name table window
        d.chkDir->setChecked(true);
        d.chkOneScript->setChecked(true);
        QVERIFY(!d.chkDir->isEnabled() && !d.chkDir->isChecked());
        d.chkOneScript->setChecked(false);
        QVERIFY(d.chkDir->isEnabled());
        d.chkGrant->setChecked(false);
        QVERIFY(!d.rdoGrant->isEnabled());
        d.chkGrant->setChecked(true);
        QVERIFY(d.rdoGrant->isEnabled());
        d.txtDir->setText("  /tmp/out ");
        d.StoreControls();
        QCOMPARE(ScriptOption.Path, QString("/tmp/out/"));
        QCOMPARE(ScriptOption.NameTable, QStringList{"dbA=s.names"});   // no session: untouched
        QCOMPARE(TfrmScriptOption::NameTableOf("dbA"), QString("s.names"));
        QCOMPARE(TfrmScriptOption::NameTableOf("dbB"), QString());
        TfrmScriptOption::SetNameTableOf("dbB", "t.other");
        QCOMPARE(TfrmScriptOption::NameTableOf("dbA"), QString("s.names"));
        QCOMPARE(TfrmScriptOption::NameTableOf("dbB"), QString("t.other"));
    }

    // Without a written ACL the owner's default privileges are written; a
    // function's grants name its argument types; public is PUBLIC.
    void grantTextOfDefaults()
    {
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS gt; CREATE TABLE IF NOT EXISTS gt.t (id int);"
                           "CREATE OR REPLACE FUNCTION gt.f(a int, b text) RETURNS int LANGUAGE sql AS 'SELECT 1';");
        TfrmObject *s = logon();
        const QString owner = s->dbsMain.param("User_Name");
        const QString o = sqltext::quoteCatalogIdent(owner, qxNameCase());
        ScriptOption.Owner = 0;
        QStringList lines = objops::GrantLines(s, "gt", "t", 1, "TABLE", QString());
        QStringList expected;
        for (const char *p : {"DELETE", "INSERT", "REFERENCES", "SELECT", "TRIGGER", "TRUNCATE", "UPDATE"})
            expected << QString("GRANT %1 ON TABLE \"gt\".\"t\" TO %2").arg(p, o) << ";";
        // the owner's MAINTAIN (new in PostgreSQL 17) is carried too, after the others
        if (qxtest::serverVersion() >= 170000)
            expected << QString("GRANT MAINTAIN ON TABLE \"gt\".\"t\" TO %1").arg(o) << ";";
        QCOMPARE(lines, expected);
        pg::Query *q = s->OpenSQL("SELECT 'gt.f(int,text)'::regprocedure::oid");
        const QString oid = q->fields(0).asString();
        q->close();
        lines = objops::GrantLines(s, "gt", "f", 1, "FUNCTION", oid);
        QCOMPARE(lines, (QStringList{"GRANT EXECUTE ON FUNCTION \"gt\".\"f\"(a integer, b text) TO PUBLIC", ";",
                                     QString("GRANT EXECUTE ON FUNCTION \"gt\".\"f\"(a integer, b text) TO %1").arg(o),
                                     ";"}));
        // schema prefix only outside the session schema
        ScriptOption.Owner = 1;
        lines = objops::GrantLines(s, "gt", "t", 1, "TABLE", QString());
        QVERIFY(lines.first().contains("ON TABLE \"gt\".\"t\""));
        qxtest::execOn(db, "CREATE TABLE IF NOT EXISTS public.gt_pub (id int)");
        lines = objops::GrantLines(s, "public", "gt_pub", 1, "TABLE", QString());
        QVERIFY2(lines.first().contains("ON TABLE \"gt_pub\" TO"), qPrintable(lines.first()));
        // the statements run as written
        s->ExecuteSQL(lines, false);
        qxtest::closeSession(s);
    }

    // A privilege another role gave is written in that role's name, and the
    // written statements give the same access list again.
    void grantTextOfAnotherGrantor()
    {
        const QString alice = QStringLiteral("gt_alice_%1").arg(QCoreApplication::applicationPid());
        const QString bob = QStringLiteral("gt_bob_%1").arg(QCoreApplication::applicationPid());
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS gt; CREATE TABLE gt.g (id int);"
                                          "CREATE ROLE %1; CREATE ROLE %2; GRANT USAGE ON SCHEMA gt TO %1;"
                                          "GRANT SELECT ON gt.g TO %1 WITH GRANT OPTION;"
                                          "SET ROLE %1; GRANT SELECT ON gt.g TO %2; RESET ROLE")
                               .arg(alice, bob));
        TfrmObject *s = logon();
        ScriptOption.Owner = 0;
        const QStringList lines = objops::GrantLines(s, "gt", "g", 1, "TABLE", QString());
        const int at = lines.indexOf(QStringLiteral("GRANT SELECT ON TABLE \"gt\".\"g\" TO \"%1\"").arg(bob));
        QVERIFY2(at >= 2, qPrintable(lines.join('|')));
        QCOMPARE(lines.at(at - 2), QStringLiteral("SET ROLE \"%1\"").arg(alice));
        QCOMPARE(lines.at(at + 2), QStringLiteral("RESET ROLE"));
        auto acl = [&] {
            pg::Query *q = s->OpenSQL("SELECT relacl::text FROM pg_class WHERE oid = 'gt.g'::regclass");
            const QString t = q->fields(0).asString();
            q->close();
            return t;
        };
        const QString before = acl();
        s->ExecuteSQL(QStringLiteral("REVOKE ALL ON gt.g FROM %1 CASCADE").arg(alice));
        s->ExecuteSQL(lines, false);
        QCOMPARE(acl(), before);
        qxtest::closeSession(s);
        qxtest::execOn(db, QStringLiteral("DROP TABLE gt.g; DROP OWNED BY %1, %2; DROP ROLE %1; DROP ROLE %2").arg(alice, bob));
    }

    // A table's privileges carry those on its identities' sequences, which
    // the table's script makes (they get no script of their own), named as
    // the table is, and on its serial's sequence, named as the script makes
    // it; written after the privileges were taken, they give each sequence
    // its access list again. One at the defaults writes nothing.
    void grantTextOfIdentitySequences()
    {
        const QString role = QStringLiteral("gt_seq_%1").arg(QCoreApplication::applicationPid());
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS gt; CREATE ROLE %1;"
                                          "CREATE TABLE gt.idn (id int GENERATED ALWAYS AS IDENTITY,"
                                          "  k int GENERATED BY DEFAULT AS IDENTITY, d int GENERATED BY DEFAULT AS IDENTITY, sr serial);"
                                          "ALTER SEQUENCE gt.idn_k_seq RENAME TO \"K seq\";"
                                          "GRANT USAGE ON SEQUENCE gt.idn_id_seq TO %1;"
                                          "GRANT SELECT ON SEQUENCE gt.\"K seq\" TO %1 WITH GRANT OPTION;"
                                          "GRANT UPDATE ON SEQUENCE gt.idn_sr_seq TO %1")
                                   .arg(role));
        struct Drop {
            QString db, role;
            ~Drop() { qxtest::execOn(db, QStringLiteral("DROP TABLE gt.idn; DROP ROLE %1").arg(role)); }
        } drop{db, role};
        TfrmObject *s = logon();
        ScriptOption.Owner = 0;
        QStringList lines = objops::GrantLines(s, "gt", "idn", 1, "TABLE", QString());
        const QString text = lines.join('\n');
        QVERIFY2(lines.contains(QStringLiteral("GRANT USAGE ON SEQUENCE \"gt\".\"idn_id_seq\" TO \"%1\"").arg(role))
                     && lines.contains(QStringLiteral("GRANT SELECT ON SEQUENCE \"gt\".\"K seq\" TO \"%1\" WITH GRANT OPTION")
                                           .arg(role))
                     && lines.contains(QStringLiteral("GRANT UPDATE ON SEQUENCE \"gt\".\"idn_sr_seq\" TO \"%1\"").arg(role))
                     && !text.contains(QLatin1String("idn_d_seq")),
                 qPrintable(text));
        const QString acls = QStringLiteral("SELECT string_agg(relname || ':' || coalesce(relacl::text, '-'), ' ' ORDER BY relname) "
                                            "FROM pg_class WHERE relnamespace = 'gt'::regnamespace AND relkind = 'S'");
        const QString before = qxtest::peerValue(db, acls);
        qxtest::execOn(db, QStringLiteral("REVOKE ALL ON SEQUENCE gt.idn_id_seq, gt.\"K seq\", gt.idn_sr_seq FROM %1").arg(role));
        QVERIFY(qxtest::peerValue(db, acls) != before);
        s->ExecuteSQL(lines, false);
        QCOMPARE(qxtest::peerValue(db, acls), before);
        // without the schema prefix the sequences are named as the table
        ScriptOption.Owner = 2;
        lines = objops::GrantLines(s, "gt", "idn", 1, "TABLE", QString());
        QVERIFY2(lines.contains(QStringLiteral("GRANT USAGE ON SEQUENCE \"idn_id_seq\" TO \"%1\"").arg(role)),
                 qPrintable(lines.join('\n')));
        qxtest::closeSession(s);
    }

    // A role's privileges (the user list's script output): each object once,
    // every overload of a routine with its own arguments, a procedure as a
    // PROCEDURE, names quoted whole; run after the privileges were taken,
    // they give every access list back as it was.
    void grantTextOfARole()
    {
        QX_SKIP_BEFORE(110000, "a procedure");
        const QString role = QStringLiteral("Gt Role_%1").arg(QCoreApplication::applicationPid());
        const QString r = QLatin1Char('"') + role + QLatin1Char('"');
        qxtest::execOn(db, QStringLiteral(
                               "CREATE ROLE %1; CREATE SCHEMA \"Gt R\"; CREATE TABLE \"Gt R\".\"Tab\" (id int);"
                               "CREATE SEQUENCE \"Gt R\".s; CREATE TYPE \"Gt R\".\"E\" AS ENUM ('a');"
                               "CREATE FUNCTION \"Gt R\".f(a int) RETURNS int LANGUAGE sql AS 'SELECT 1';"
                               "CREATE FUNCTION \"Gt R\".f(a text) RETURNS int LANGUAGE sql AS 'SELECT 2';"
                               "CREATE PROCEDURE \"Gt R\".p() LANGUAGE sql AS 'SELECT 1';"
                               "GRANT SELECT, UPDATE ON \"Gt R\".\"Tab\" TO %1;"
                               "GRANT INSERT ON \"Gt R\".\"Tab\" TO %1 WITH GRANT OPTION;"
                               "GRANT USAGE ON SEQUENCE \"Gt R\".s TO %1; GRANT USAGE ON TYPE \"Gt R\".\"E\" TO %1;"
                               "GRANT EXECUTE ON FUNCTION \"Gt R\".f(int), \"Gt R\".f(text) TO %1;"
                               "GRANT EXECUTE ON PROCEDURE \"Gt R\".p() TO %1")
                               .arg(r));
        // the role is the cluster's: it goes also when a check fails
        struct Drop {
            QString db, role;
            ~Drop() { qxtest::execOn(db, QStringLiteral("DROP SCHEMA \"Gt R\" CASCADE; DROP ROLE %1").arg(role)); }
        } drop{db, r};
        TfrmObject *s = logon();
        ScriptOption.Owner = 0;
        const QStringList lines = objops::GrantLines(s, role, "%", 2, QString(), QString());
        const QString to = QStringLiteral(" TO ") + r;
        for (const QString &want : {QStringLiteral("GRANT SELECT ON TABLE \"Gt R\".\"Tab\"") + to,
                                    QStringLiteral("GRANT INSERT ON TABLE \"Gt R\".\"Tab\"") + to + " WITH GRANT OPTION",
                                    QStringLiteral("GRANT USAGE ON SEQUENCE \"Gt R\".\"s\"") + to,
                                    QStringLiteral("GRANT USAGE ON TYPE \"Gt R\".\"E\"") + to,
                                    QStringLiteral("GRANT EXECUTE ON FUNCTION \"Gt R\".\"f\"(a integer)") + to,
                                    QStringLiteral("GRANT EXECUTE ON FUNCTION \"Gt R\".\"f\"(a text)") + to,
                                    QStringLiteral("GRANT EXECUTE ON PROCEDURE \"Gt R\".\"p\"()") + to})
            QVERIFY2(lines.count(want) == 1, qPrintable(want + QStringLiteral("\n---\n") + lines.join('\n')));
        // every statement one line and a ";", nothing but the role's own
        QCOMPARE(lines.size() % 2, 0);
        for (int i = 0; i < lines.size(); i += 2) {
            QVERIFY2(lines.at(i).contains(to), qPrintable(lines.at(i)));
            QCOMPARE(lines.at(i + 1), QStringLiteral(";"));
        }
        const QString acls = QStringLiteral(
            "SELECT string_agg(x, ' | ' ORDER BY x) FROM ("
            "SELECT c.relname || ':' || c.relacl::text AS x FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = 'Gt R' UNION ALL "
            "SELECT p.oid::regprocedure::text || ':' || p.proacl::text FROM pg_proc p JOIN pg_namespace n "
            "ON n.oid = p.pronamespace WHERE n.nspname = 'Gt R' UNION ALL "
            "SELECT t.typname || ':' || t.typacl::text FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
            "WHERE n.nspname = 'Gt R' AND t.typacl IS NOT NULL) a");
        const QString before = qxtest::peerValue(db, acls);
        QVERIFY(before.contains(role));
        qxtest::execOn(db, QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA \"Gt R\" FROM %1;"
                                          "REVOKE ALL ON ALL SEQUENCES IN SCHEMA \"Gt R\" FROM %1;"
                                          "REVOKE ALL ON ALL ROUTINES IN SCHEMA \"Gt R\" FROM %1;"
                                          "REVOKE ALL ON TYPE \"Gt R\".\"E\" FROM %1")
                               .arg(r));
        QVERIFY(!qxtest::peerValue(db, acls).contains(role));
        s->ExecuteSQL(lines, false);
        QCOMPARE(qxtest::peerValue(db, acls), before);
        qxtest::closeSession(s);
    }

    // The name table gives the file name; a name leading out of the folder
    // is cleaned; the table's name cannot carry SQL.
    void nameTableFileNames()
    {
        qxtest::execOn(db, "CREATE SCHEMA IF NOT EXISTS nt; CREATE TABLE IF NOT EXISTS nt.a (id int);"
                           "CREATE TABLE IF NOT EXISTS nt.b (id int);"
                           "CREATE TABLE IF NOT EXISTS public.names (owner varchar(255), object_name varchar(255), "
                           "object_type varchar(255), script_name varchar(255));"
                           "INSERT INTO public.names VALUES ('nt', 'a', 'TABLE', 'A_FILE.sql'), "
                           "('nt', 'b', 'TABLE', '../../escaped.sql');");
        QTemporaryDir tmp;
        const QString out = tmp.path() + "/out";
        TfrmObject *s = logon();
        qxtest::showNode(s, {"nt", "TABLE"});
        qxtest::selectRows(s, {"a", "b"});
        QString tableName = "names";
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
                o->txtDir->setText(out);
                o->cmbNameTable->setCurrentText(tableName);
                o->btnOk->click();
                qxui::DialogAnswer a;
                a.result = o->result();
                return a;
            }
            return yes();
        });
        trigger(s, s->actScript);
        QVERIFY(QFile::exists(out + "/A_FILE.sql"));
        QVERIFY(QFile::exists(out + "/....escaped.sql"));
        QVERIFY(!QFile::exists(tmp.path() + "/escaped.sql"));
        QCOMPARE(TfrmScriptOption::NameTableOf(db), QString("names"));

        // a name that is not a table keeps the dialog open with the warning
        asked.clear();
        tableName = "names; DROP TABLE nt.a";
        qxtest::selectRows(s, {"a"});
        trigger(s, s->actScript);
        QVERIFY(messages().first().startsWith("名前TBL名が無効です。"));
        QCOMPARE(count("SELECT count(*) FROM pg_class WHERE relname = 'a' AND relnamespace = 'nt'::regnamespace"), 1);
        qxtest::closeSession(s);
    }

    // (Last: it gives tables the table window's writer and window.)
    // Copy and paste with the keys the menu shows, in the list of a session
    // window of the main window, with the table window's own script writer:
    // Ctrl+C copies the objects, not their names as text; Ctrl+V in another
    // schema makes the copy under the names the user confirmed, its indexes
    // included, and the list shows the new table at once.
    void pasteWithKeysThroughTheList()
    {
        qxtest::execOn(db, "CREATE SCHEMA kc1; CREATE SCHEMA kc2; CREATE TABLE kc2.other (n int);"
                           "CREATE TABLE kc1.t (id int PRIMARY KEY, v text);"
                           "CREATE INDEX t_v ON kc1.t (v);"
                           "INSERT INTO kc1.t VALUES (1, 'a'), (2, 'b');");
        TfrmTable::Register();   // the real table script, as the program writes it
        struct Back {
            ~Back() { registerTestWriters(); }
        } back;
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        objops::ClearCopyBuffer();
        QGuiApplication::clipboard()->clear();
        TfrmObject *s = logon();
        qxtest::showNode(s, {"kc1", "TABLE"});
        qxtest::selectRows(s, {"t"});
        s->lstObject->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(s->lstObject), 2000);
        QTest::keyClick(s->lstObject, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(objops::HasCopyBuffer());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("t"));

        qxtest::showNode(s, {"kc2"});
        QVERIFY(qxtest::listRow(s, "other") && !qxtest::listRow(s, "t2"));
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            a.value = q.value == "t" ? "t2" : q.value == "t_v" ? "t2_by_v" : q.value == "t_pkey" ? "t2_key" : q.value;
            a.checkStates = q.checkStates;   // indexes and data
            return a;
        });
        s->lstObject->setFocus();
        QTest::keyClick(s->lstObject, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(count("SELECT count(*) FROM kc2.t2"), 2);
        QCOMPARE(count("SELECT count(*) FROM pg_indexes WHERE schemaname = 'kc2' AND tablename = 't2' "
                       "AND indexname IN ('t2_by_v', 't2_key')"),
                 2);
        QCOMPARE(count("SELECT count(*) FROM pg_indexes WHERE schemaname = 'kc2'"), 2);
        QVERIFY(qxtest::listRow(s, "t2"));
        qxtest::closeSession(s);
        main->hide();
    }
};

QX_TEST_MAIN(TestObjectOps)
#include "tst_objectops.moc"
