#include "qxtest.h"
#include "qxclick.h"
#include "qxmemokeys.h"
#include "core/ui/qxnamebox.h"
#include "sqltest.h"
#include "statdialogs.h"

#include "shell/controls/qxstsbar.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "sqltools/procexec/fexecproc.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "shell/help/qxhhelp.h"
#include "core/editor/qxmemo.h"
#include "core/editor/qxsub_assist.h"
#include "core/editor/qxsub_keys.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "sqltools/source/fsample.h"
#include "sqltools/source/fsource.h"

#include <libpq-fe.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QToolBar>
#include <QTimer>
#include <QMessageBox>

// The function and type source window on the real server, the user's way:
// the text edited with keys, the compile button clicked, the outcome read
// back over a connection of its own (what the compile did not touch stays:
// grants, comments, owner, the objects that depend on it).
class TestSource : public QObject
{
    Q_OBJECT

    QString db;
    QString role;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;

    QString value(const QString &sql) { return sqltest::value(db, sql); }
    TfrmSource *openFunction(const QString &signature)
    {
        const QString oid = value(QStringLiteral("SELECT CAST('%1' AS regprocedure)::oid").arg(signature));
        const QString name = value(QStringLiteral("SELECT proname FROM pg_proc WHERE oid = %1").arg(oid));
        return qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Function, QStringLiteral("public"), name, omSource, false, 0, oid.toInt(), QString()));
    }
    TfrmSource *openType(const QString &name)
    {
        return qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Type, QStringLiteral("public"), name, omSource, false, 0, 0, QString()));
    }
    // Puts the caret at the end of the first line holding `text` with keys.
    static void caretToEndOf(TqxMemo *memo, const QString &text)
    {
        const int line = int(memo->text().split(QLatin1Char('\n')).indexOf(
            QRegularExpression(QStringLiteral(".*") + QRegularExpression::escape(text) + QStringLiteral(".*"))));
        QVERIFY2(line >= 0, qPrintable(text));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < line; ++i)
            QTest::keyClick(memo, Qt::Key_Down);
        QTest::keyClick(memo, Qt::Key_End);
    }
    // Clicks the button of the action; returns the messages shown.
    static QStringList click(QToolBar *bar, QAction *a, QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        QStringList messages;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            messages << q.text;
            qxui::DialogAnswer d;
            d.button = answer;
            d.checkStates = q.checkStates;
            return d;
        });
        QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
        return messages;
    }
    // Types `text` into the editor: ASCII key by key, anything else as the
    // input method commits it.
    static void typeMixed(TqxMemo *memo, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(memo, c.toLatin1());
            } else {
                QInputMethodEvent typed;
                typed.setCommitString(QString(c));
                QApplication::sendEvent(memo, &typed);
            }
        }
    }
    static void discard(TfrmSource *w)
    {
        if (!w)
            return;
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmSource::Register();
        TfrmExecProc::Register();
        db = qxtest::createDatabase(QStringLiteral("source"));
        role = QStringLiteral("source_reader_") + QString::number(QCoreApplication::applicationPid());
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1").arg(role));
        main = std::make_unique<TfrmMain>();
        QVERIFY(sqltest::showMain(*main));
        session = sqltest::openSession(*main, db);
    }
    void cleanupTestCase()
    {
        if (session)
            session->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        qxtest::execOn(db, QStringLiteral("REASSIGN OWNED BY %1 TO CURRENT_USER; DROP OWNED BY %1; DROP ROLE %1").arg(role));
    }

    // A PL/pgSQL function edited and compiled: the new body reaches the
    // server as typed (line ends as LF), and its privileges, comment,
    // owner, security and the view over it stay.
    void functionCompileKeepsTheRest()
    {
        qxtest::execOn(db, QStringLiteral(R"SQL(
            CREATE FUNCTION public.greet(n text) RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER
                SET search_path = pg_catalog AS $$
            BEGIN
              RETURN 'Hello, ' || n;
            END $$;
            COMMENT ON FUNCTION public.greet(text) IS 'あいさつ';
            REVOKE ALL ON FUNCTION public.greet(text) FROM PUBLIC;
            GRANT EXECUTE ON FUNCTION public.greet(text) TO %1;
            ALTER FUNCTION public.greet(text) OWNER TO %1;
            CREATE VIEW public.v_greet AS SELECT public.greet('x') AS g;
        )SQL").arg(role));
        const QString keep = QStringLiteral("SELECT concat_ws('|', obj_description(p.oid, 'pg_proc'), p.proacl::text, "
                                            "pg_get_userbyid(p.proowner), p.prosecdef, p.proconfig::text, p.provolatile, "
                                            "(SELECT count(*) FROM pg_views WHERE viewname = 'v_greet')) "
                                            "FROM pg_proc p WHERE p.oid = 'public.greet(text)'::regprocedure");
        const QString before = value(keep);
        const QString src = value(QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = 'public.greet(text)'::regprocedure"));

        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.greet(text)"));
        QVERIFY(w);
        QString def = value(QStringLiteral("SELECT pg_get_functiondef('public.greet(text)'::regprocedure)"));
        while (def.endsWith(QLatin1Char('\n')))
            def.chop(1);
        QCOMPARE(w->txtSource->text(), def + QStringLiteral("\n;"));
        QVERIFY(!w->actCompile->isEnabled() || !w->Modified());

        caretToEndOf(w->txtSource, QStringLiteral("BEGIN"));
        QTest::keyClicks(w->txtSource, QStringLiteral(" PERFORM 1;"));
        QVERIFY(w->Modified());
        QVERIFY(!w->actExec->isEnabled());
        QCOMPARE(click(w->tolMain, w->actCompile), QStringList{QStringLiteral("コンパイルは正常に終了しました。")});
        QVERIFY(!w->Modified());
        QString want = src;
        want.replace(want.indexOf(QStringLiteral("BEGIN")), 5, QStringLiteral("BEGIN PERFORM 1;"));
        QCOMPARE(value(QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = 'public.greet(text)'::regprocedure")), want);
        QCOMPARE(value(keep), before);
        discard(w);
    }

    // Inside the user's own open block the compile only makes the change
    // pending there: the window says so, another session still sees the old
    // body, and the user's ROLLBACK takes the change away.
    void compileInsideTheUsersBlockIsPending()
    {
        qxtest::execOn(db, QStringLiteral("CREATE FUNCTION public.pend() RETURNS int LANGUAGE sql AS $$\nSELECT 1\n$$;"));
        const QString body = QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = 'public.pend()'::regprocedure");
        const QString before = value(body);
        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.pend()"));
        QVERIFY(w);
        // the topic of the help book for functions
        QCOMPARE(THTMLHelp::ContextOfWidget(w), 10900);
        session->ExecuteSQL(QStringLiteral("BEGIN"));
        struct EndBlock {
            TfrmObject *s;
            ~EndBlock()
            {
                if (s->dbsMain.inTransaction())
                    s->ExecuteSQL(QStringLiteral("ROLLBACK"));
            }
        } endBlock{session};
        caretToEndOf(w->txtSource, QStringLiteral("SELECT 1"));
        QTest::keyClicks(w->txtSource, QStringLiteral(" + 1"));
        QCOMPARE(click(w->tolMain, w->actCompile),
                 QStringList{QStringLiteral("コンパイルは正常に終了しました。\r\n"
                                            "変更は開いているトランザクションの中で保留中です（COMMIT するまで確定しません）。")});
        QVERIFY(session->dbsMain.inTransaction());
        QCOMPARE(value(body), before);
        session->ExecuteSQL(QStringLiteral("ROLLBACK"));
        QCOMPARE(value(body), before);
        discard(w);
    }

    // The help book has a topic for each kind of the window.
    void helpTopics_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("topic");
        QTest::newRow("function") << 52 << 10900;
        QTest::newRow("type") << 55 << 11000;
    }
    void helpTopics()
    {
        QFETCH(int, kind);
        QFETCH(int, topic);
        const std::optional<ObjectKind::Code> code = ObjectKind::fromNumber(kind);
        QVERIFY(code);
        QPointer<TfrmSource> w = qobject_cast<TfrmSource *>(
            session->OpenObject(*code, QStringLiteral("public"), QString(), omSource, false, 0, 0, QString()));
        QVERIFY(w);
        QCOMPARE(THTMLHelp::ContextOfWidget(w->txtSource), topic);
        QFile book(qEnvironmentVariable("QX_SOURCE_DIR") + QStringLiteral("/src/shell/help/book/quillon.html"));
        QVERIFY(book.open(QIODevice::ReadOnly));
        const QRegularExpression section(QStringLiteral("<h2 id=\"h%1\">[^<]+</h2>\\s*<p>[^<]{20,}").arg(topic));
        QVERIFY(section.match(QString::fromUtf8(book.readAll())).hasMatch());
        discard(w);
    }

    // A compile the server refuses changes nothing: the old body stays,
    // the message names the line of the text, the window stays modified.
    void failedCompileKeepsTheOld()
    {
        qxtest::execOn(db, QStringLiteral("CREATE FUNCTION public.stay(a int) RETURNS int LANGUAGE plpgsql AS $$\n"
                                          "BEGIN\n  RETURN a;\nEND $$;"));
        const QString src = value(QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = 'public.stay(int)'::regprocedure"));
        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.stay(int)"));
        QVERIFY(w);
        caretToEndOf(w->txtSource, QStringLiteral("RETURN a;"));
        QTest::keyClicks(w->txtSource, QStringLiteral(" RETURN (;"));
        const int line = int(w->txtSource->text().split(QLatin1Char('\n')).indexOf(
                             QRegularExpression(QStringLiteral(".*RETURN \\(;.*"))))
            + 1;
        const QStringList messages = click(w->tolMain, w->actCompile);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("(%1 行目 ").arg(line)), qPrintable(messages.first()));
        QVERIFY(w->Modified());
        QCOMPARE(value(QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = 'public.stay(int)'::regprocedure")), src);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'idle in transaction' "
                                      "AND datname = current_database()")),
                 QStringLiteral("0"));
        discard(w);
    }

    // A text whose last statement fails: what ended before it (the
    // function, its new comment) is undone, and the message says so and
    // names the statement that failed.
    void failureAfterADoneStatementIsToldUndone()
    {
        qxtest::execOn(db, QStringLiteral("CREATE FUNCTION public.undone(a int) RETURNS int LANGUAGE sql AS $$\n"
                                          "SELECT a $$; COMMENT ON FUNCTION public.undone(int) IS 'old';"));
        const QString comment =
            QStringLiteral("SELECT obj_description('public.undone(int)'::regprocedure, 'pg_proc')");
        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.undone(int)"));
        QVERIFY(w);
        w->txtSource->setFocus();
        w->txtSource->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        QTest::keyClick(w->txtSource, Qt::Key_Return);
        QTest::keyClicks(w->txtSource, QStringLiteral("COMMENT ON FUNCTION public.undone(int) IS 'new';"));
        QTest::keyClick(w->txtSource, Qt::Key_Return);
        QTest::keyClicks(w->txtSource, QStringLiteral("COMMENT ON FUNCTION public.no_such_function() IS 'x';"));
        const QStringList messages = click(w->tolMain, w->actCompile);
        QCOMPARE(messages.size(), 1);
        const QString said = messages.first();
        QVERIFY2(said.contains(QStringLiteral("何も適用されていません。")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("取り消した文: 2 件")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("エラーになった文: COMMENT ON FUNCTION public.no_such_function()")),
                 qPrintable(said));
        // the server's word told once, in the record of what was undone
        QVERIFY2(said.count(QStringLiteral("does not exist")) == 1, qPrintable(said));
        QCOMPARE(value(comment), QStringLiteral("old"));
        const QString status = main->stsMain->PanelText(2);
        QVERIFY2(status.contains(QStringLiteral("何も適用されていません。")), qPrintable(status));
        discard(w);
    }

    // A text of two statements on lines of their own (no ";" line between
    // them) whose second fails: the caret goes to the place the server
    // names, the character it points at, or, where it names none, the
    // failed statement's start; the message says the line and column. The
    // first line of the typed statement holds Japanese, the columns count
    // characters.
    void failurePutsTheCaretWhereTheServerPoints_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("at");   // the text the caret must stand before
        QTest::newRow("a character named") << "COMMENT ON FUNCTION public.two(int) IS '二つ目' oops;" << "oops;";
        QTest::newRow("none named") << "  COMMENT ON FUNCTION public.no_such_function() IS '二つ目';"
                                    << "COMMENT ON FUNCTION public.no_such";
    }
    void failurePutsTheCaretWhereTheServerPoints()
    {
        QFETCH(QString, typed);
        QFETCH(QString, at);
        qxtest::execOn(db, QStringLiteral("CREATE OR REPLACE FUNCTION public.two(a int) RETURNS int LANGUAGE sql AS $$\n"
                                          "SELECT a $$;"));
        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.two(int)"));
        QVERIFY(w);
        w->txtSource->setFocus();
        w->txtSource->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        QTest::keyClick(w->txtSource, Qt::Key_Return);
        QTest::keyClicks(w->txtSource, QStringLiteral("COMMENT ON FUNCTION public.two(int) IS 'one';"));
        QTest::keyClick(w->txtSource, Qt::Key_Return);
        typeMixed(w->txtSource, typed);
        const QStringList lines = w->txtSource->text().split(QLatin1Char('\n'));
        const int line = int(lines.size()) - 1;
        QCOMPARE(lines.at(line), typed);
        const int column = int(typed.indexOf(at));
        // the caret elsewhere before the run
        QTest::keyClick(w->txtSource, Qt::Key_Home, Qt::ControlModifier);
        const QStringList messages = click(w->tolMain, w->actCompile);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("(%1 行目 %2 列目)").arg(line + 1).arg(column + 1)),
                 qPrintable(messages.first()));
        QCOMPARE(w->txtSource->CaretLine(), line);
        QCOMPARE(w->txtSource->CaretColumn(), column);
        QCOMPARE(value(QStringLiteral("SELECT obj_description('public.two(int)'::regprocedure, 'pg_proc') IS NULL")),
                 QStringLiteral("t"));
        discard(w);
    }

    // The window compiles its own function. Under a search path that reads
    // the header's bare "text" as a type of the user's, the text would make
    // a second function beside the window's: nothing of the run stays, the
    // user is told which function it would have made and why, and the
    // window keeps the text.
    void compileNeverMakesASecondFunction()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TYPE public.text AS (a int); "
                                          "CREATE FUNCTION public.k(text) RETURNS int LANGUAGE sql AS 'SELECT 1';"));
        const auto dropAll = qScopeGuard([this] {
            qxtest::execOn(db, QStringLiteral("DROP FUNCTION IF EXISTS public.k(public.text); "
                                              "DROP FUNCTION IF EXISTS public.k(pg_catalog.text); DROP TYPE public.text"));
        });
        const QString oid = value(QStringLiteral("SELECT 'public.k(pg_catalog.text)'::regprocedure::oid"));
        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.k(pg_catalog.text)"));
        QVERIFY(w);
        session->ExecuteSQL(QStringLiteral("SET search_path TO public, pg_catalog"));
        const auto resetPath = qScopeGuard([this] { session->ExecuteSQL(QStringLiteral("RESET search_path")); });
        caretToEndOf(w->txtSource, QStringLiteral("SELECT 1"));
        for (int i = 0; i < int(QStringLiteral("$function$").size()); ++i)
            QTest::keyClick(w->txtSource, Qt::Key_Left);
        QTest::keyClick(w->txtSource, Qt::Key_Backspace);
        QTest::keyClicks(w->txtSource, QStringLiteral("2"));
        QVERIFY2(w->txtSource->text().contains(QStringLiteral("$function$SELECT 2$function$")),
                 qPrintable(w->txtSource->text()));
        const QStringList messages = click(w->tolMain, w->actCompile);
        QCOMPARE(messages.size(), 1);
        const QString said = messages.first();
        QVERIFY2(!said.contains(QStringLiteral("コンパイルは正常に終了しました。")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("public.k(public.text)")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("何も適用されていません。")), qPrintable(said));
        QVERIFY2(main->stsMain->PanelText(2).contains(QStringLiteral("何も適用されていません。")),
                 qPrintable(main->stsMain->PanelText(2)));
        QVERIFY(w->Modified());
        // the window's function as it was, and no second one
        QCOMPARE(value(QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = %1").arg(oid)), QStringLiteral("SELECT 1"));
        QCOMPARE(value(QStringLiteral("SELECT string_agg(oid::text, ',') FROM pg_proc WHERE proname = 'k'")), oid);
        discard(w);
    }

    // An enum given one more label: the type is made again with its
    // comment and its privileges as they were; with a table using it the
    // server refuses and the old type stays.
    void typeCompileKeepsCommentAndGrants()
    {
        qxtest::execOn(db, QStringLiteral(R"SQL(
            CREATE TYPE public."Mood" AS ENUM ('sad', 'ok');
            COMMENT ON TYPE public."Mood" IS '気分';
            REVOKE USAGE ON TYPE public."Mood" FROM PUBLIC;
            GRANT USAGE ON TYPE public."Mood" TO %1;
        )SQL").arg(role));
        // the comment, and who holds USAGE (in any order)
        const QString keep = QStringLiteral("SELECT concat_ws('|', obj_description(t.oid, 'pg_type'), "
                                            "(SELECT string_agg(g, ',' ORDER BY g) FROM (SELECT CASE WHEN a.grantee = 0 "
                                            "THEN 'public' ELSE pg_get_userbyid(a.grantee) END AS g "
                                            "FROM aclexplode(t.typacl) a) x)) "
                                            "FROM pg_type t WHERE t.oid = 'public.\"Mood\"'::regtype");
        const QString before = value(keep);
        QPointer<TfrmSource> w = openType(QStringLiteral("Mood"));
        QVERIFY(w);
        QCOMPARE(w->txtSource->text(), QStringLiteral("CREATE TYPE \"public\".\"Mood\" AS ENUM (\n    'sad',\n    'ok'\n)\n;"));
        caretToEndOf(w->txtSource, QStringLiteral("'ok'"));
        QTest::keyClicks(w->txtSource, QStringLiteral(", 'it''s fine'"));
        QCOMPARE(click(w->tolMain, w->actCompile), QStringList{QStringLiteral("コンパイルは正常に終了しました。")});
        QCOMPARE(value(QStringLiteral("SELECT string_agg(enumlabel, ',' ORDER BY enumsortorder) FROM pg_enum "
                                      "WHERE enumtypid = 'public.\"Mood\"'::regtype")),
                 QStringLiteral("sad,ok,it's fine"));
        QCOMPARE(value(keep), before);

        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.uses_mood (m public.\"Mood\")"));
        caretToEndOf(w->txtSource, QStringLiteral("'sad'"));
        QTest::keyClicks(w->txtSource, QStringLiteral(" 'glad',"));
        const QStringList messages = click(w->tolMain, w->actCompile);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("depend")), qPrintable(messages.first()));
        QCOMPARE(value(QStringLiteral("SELECT string_agg(enumlabel, ',' ORDER BY enumsortorder) FROM pg_enum "
                                      "WHERE enumtypid = 'public.\"Mood\"'::regtype")),
                 QStringLiteral("sad,ok,it's fine"));
        discard(w);
    }

    // An enum's text edited while another session changes the type. A
    // comment and a grant made since are what the type made again keeps
    // (read at the compile, not when the window opened); a label added
    // since refuses the compile, since the DROP would take it away: nothing
    // runs, and the server keeps the other session's type.
    void typeCompileAfterAnotherSessionChangedIt_data()
    {
        QTest::addColumn<QString>("since");
        QTest::addColumn<bool>("refused");
        QTest::newRow("comment and grant made since")
            << QStringLiteral("COMMENT ON TYPE public.\"Kept\" IS '後の注釈'|GRANT USAGE ON TYPE public.\"Kept\" TO %1") << false;
        QTest::newRow("label added since") << QStringLiteral("ALTER TYPE public.\"Kept\" ADD VALUE 'later'") << true;
    }
    void typeCompileAfterAnotherSessionChangedIt()
    {
        QFETCH(QString, since);
        QFETCH(bool, refused);
        qxtest::execOn(db, QStringLiteral("DROP TYPE IF EXISTS public.\"Kept\";"
                                          "CREATE TYPE public.\"Kept\" AS ENUM ('a', 'b');"
                                          "COMMENT ON TYPE public.\"Kept\" IS '前の注釈'"));
        // the comment, and who holds which privilege (in any order)
        const QString attached = QStringLiteral(
            "SELECT concat_ws('|', obj_description(t.oid, 'pg_type'), "
            "(SELECT string_agg(g, ',' ORDER BY g) FROM (SELECT CASE WHEN a.grantee = 0 THEN 'public' "
            "ELSE pg_get_userbyid(a.grantee) END || ':' || a.privilege_type AS g "
            "FROM aclexplode(coalesce(t.typacl, acldefault('T', t.typowner))) a) x)) "
            "FROM pg_type t WHERE t.oid = 'public.\"Kept\"'::regtype");
        const QString labels = QStringLiteral("SELECT string_agg(enumlabel, ',' ORDER BY enumsortorder) FROM pg_enum "
                                              "WHERE enumtypid = 'public.\"Kept\"'::regtype");
        QPointer<TfrmSource> w = openType(QStringLiteral("Kept"));
        QVERIFY(w);
        caretToEndOf(w->txtSource, QStringLiteral("'b'"));
        QTest::keyClicks(w->txtSource, QStringLiteral(", 'c'"));
        for (const QString &sql : since.arg(role).split(QLatin1Char('|')))
            qxtest::execOn(db, sql);
        const QString attachedSince = value(attached);
        const QString labelsSince = value(labels);
        QVERIFY(attachedSince.startsWith(QStringLiteral("前の注釈|")) == refused);

        const QStringList messages = click(w->tolMain, w->actCompile);
        QCOMPARE(messages.size(), 1);
        if (refused) {
            QVERIFY2(messages.first().startsWith(QStringLiteral("画面を開いた後に型の定義が変更されています。")),
                     qPrintable(messages.first()));
            QCOMPARE(value(labels), labelsSince);
            QVERIFY(w->Modified());
            QVERIFY(w->txtSource->text().contains(QStringLiteral("'b', 'c'")));
        } else {
            QCOMPARE(messages.first(), QStringLiteral("コンパイルは正常に終了しました。"));
            QCOMPARE(value(labels), QStringLiteral("a,b,c"));
        }
        QCOMPARE(value(attached), attachedSince);
        discard(w);
    }

    // A new function: the name typed, the template comes on leaving the
    // field; the text replaced and compiled makes the function and closes
    // the window.
    void newFunctionFromTemplate()
    {
        QPointer<TfrmSource> w = qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Function, QStringLiteral("public"), QString(), omSource, false, 0, 0, QString()));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("FUNCTION - 新規"));
        w->txtName->setFocus();
        QTest::keyClicks(w->txtName, QStringLiteral("made"));
        QTest::keyClick(w->txtName, Qt::Key_Tab);
        QVERIFY2(w->txtSource->text().startsWith(QStringLiteral("CREATE FUNCTION \"public\".\"made\"() /* (引数, 引数...) */\n")),
                 qPrintable(w->txtSource->text()));
        QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtSource, QStringLiteral("CREATE FUNCTION public.made() RETURNS int LANGUAGE sql AS 'SELECT 41 + 1'"));
        QCOMPARE(click(w->tolMain, w->actCompile), QStringList{QStringLiteral("コンパイルは正常に終了しました。")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(value(QStringLiteral("SELECT public.made()")), QStringLiteral("42"));
    }

    // A new function's text that makes no function (a plain query) runs,
    // but the window stands for no function: it stays a new one with the
    // text instead of closing.
    void newFunctionTextMakingNoneStaysNew()
    {
        QPointer<TfrmSource> w = qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Function, QStringLiteral("public"), QString(), omSource, false, 0, 0, QString()));
        QVERIFY(w);
        w->txtName->setFocus();
        QTest::keyClicks(w->txtName, QStringLiteral("not_made"));
        QTest::keyClick(w->txtName, Qt::Key_Tab);
        QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtSource, QStringLiteral("SELECT 1"));
        click(w->tolMain, w->actCompile);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("FUNCTION - 新規"));
        QCOMPARE(w->txtSource->text(), QStringLiteral("SELECT 1"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'not_made'")), QStringLiteral("0"));
        discard(w);
    }

    // The window's editor completes names from its session: typed key by
    // key, the point after a schema opens the list of its objects (once: a
    // point inside a literal is text), a row picked by keys goes in, and
    // the compiled function holds the text as typed.
    void sourceEditorCompletes()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA s8; CREATE TABLE s8.tab1 (a int); CREATE TABLE s8.tab2 (a int)"));
        qxOption.CodeAssist = true;
        QPointer<TfrmSource> w = qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Function, QStringLiteral("public"), QString(), omSource, false, 0, 0, QString()));
        QVERIFY(w);
        w->txtName->setFocus();
        QTest::keyClicks(w->txtName, QStringLiteral("pick"));
        QTest::keyClick(w->txtName, Qt::Key_Tab);
        w->txtSource->setFocus();
        QTRY_VERIFY(w->txtSource->hasFocus());
        QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
        int opened = 0;
        const auto type = [&](const QString &keys) {
            for (const QChar c : keys) {
                const bool before = w->txtSource->CodeAssist();
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                opened += !before && w->txtSource->CodeAssist() ? 1 : 0;
            }
        };
        // a body in SQL after RETURN is new in PostgreSQL 14: a quoted
        // body before
        const QString head = QStringLiteral("CREATE FUNCTION pick() RETURNS text LANGUAGE sql ")
                             + qxtest::since(140000, QStringLiteral("RETURN ("), QStringLiteral("AS $$"));
        const QString tail = qxtest::since(140000, QStringLiteral(")"), QStringLiteral("$$"));
        type(head + QStringLiteral("SELECT 's8. x' || count(*) FROM s8."));
        QCOMPARE(opened, 1);
        QVERIFY(w->txtSource->CodeAssist());
        type(QStringLiteral("ta"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!w->txtSource->CodeAssist());
        type(tail);
        QCOMPARE(w->txtSource->text(), head + QStringLiteral("SELECT 's8. x' || count(*) FROM s8.tab1") + tail);
        QCOMPARE(click(w->tolMain, w->actCompile), QStringList{QStringLiteral("コンパイルは正常に終了しました。")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(value(QStringLiteral("SELECT public.pick()")), QStringLiteral("s8. x0"));
        QVERIFY2(value(QStringLiteral("SELECT pg_get_functiondef('public.pick()'::regprocedure)"))
                     .contains(QStringLiteral("FROM s8.tab1")),
                 "the picked table");
        discard(w);
    }

    // An Alt chord that no menu or button of the window takes types nothing
    // into the source (the window has no menu of its own, so Alt+O is one
    // of them) and opens nothing; the keys typed next go on where the caret
    // was.
    void altChordsTypeNothing()
    {
        qxtest::execOn(db, QStringLiteral("CREATE FUNCTION public.alt_f() RETURNS int LANGUAGE sql AS 'SELECT 1'"));
        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.alt_f()"));
        QVERIFY(w);
        const QString before = w->txtSource->text();
        caretToEndOf(w->txtSource, QStringLiteral("SELECT 1"));
        for (const Qt::Key key : {Qt::Key_Q, Qt::Key_J, Qt::Key_K, Qt::Key_O}) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            QVERIFY(!QApplication::activePopupWidget());
            QCOMPARE(w->txtSource->text(), before);
        }
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" -- k"));
        QStringList lines = before.split(QLatin1Char('\n'));
        for (QString &line : lines)
            if (line.contains(QLatin1String("SELECT 1")))
                line += QStringLiteral(" -- k");
        QCOMPARE(w->txtSource->text(), lines.join(QLatin1Char('\n')));
        discard(w);
    }

    // The name line and the schema box of a new function take no letter
    // from an Alt chord either; a plain letter typed next goes in.
    void altChordsTypeNothingIntoTheNames()
    {
        QPointer<TfrmSource> w = qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Function, QStringLiteral("public"), QString(), omSource, false, 0, 0, QString()));
        QVERIFY(w);
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w->txtName);
        QTest::keyClicks(w->txtName, QStringLiteral("mk"));
        for (const Qt::Key key : {Qt::Key_Q, Qt::Key_J, Qt::Key_K})
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QCOMPARE(w->txtName->text(), QStringLiteral("mk"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        QCOMPARE(w->txtName->text(), QStringLiteral("mkx"));

        QTest::mouseClick(w->cmbSchema, Qt::LeftButton, {}, QPoint(8, w->cmbSchema->height() / 2));
        QVERIFY(QApplication::focusWidget() == w->cmbSchema || QApplication::focusWidget() == w->cmbSchema->Editor());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        for (const Qt::Key key : {Qt::Key_Q, Qt::Key_J, Qt::Key_K})
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QCOMPARE(qxtest::shownText(w->cmbSchema), QStringLiteral("public"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        QCOMPARE(qxtest::shownText(w->cmbSchema), QStringLiteral("publicx"));
        QCOMPARE(w->txtName->text(), QStringLiteral("mkx"));
        discard(w);
    }

    // Ctrl+Space on an empty place of an existing function's source lists
    // that function's own arguments first (then the schema's objects).
    void completionOffersTheFunctionsArguments()
    {
        qxtest::execOn(db, QStringLiteral("CREATE FUNCTION public.argf(p_first int, OUT p_out text) LANGUAGE sql "
                                          "AS $$ SELECT 'x' $$"));
        qxOption.CodeAssist = true;
        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.argf(int)"));
        QVERIFY(w);
        caretToEndOf(w->txtSource, QStringLiteral("CREATE OR REPLACE FUNCTION"));
        QTest::keyClick(w->txtSource, Qt::Key_Space, Qt::ControlModifier);
        TqxCodeAssist *list = w->txtSource->CodeAssist();
        QVERIFY(list);
        QVERIFY(list->topLevelItemCount() >= 2);
        QCOMPARE((QStringList{list->topLevelItem(0)->text(0), list->topLevelItem(1)->text(0)}),
                 (QStringList{QStringLiteral("p_first"), QStringLiteral("p_out")}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w->txtSource->CodeAssist());
        discard(w);
    }

    // A function's body is where its code is written: typed key by key
    // inside an existing PL/pgSQL body, Enter keeps the line's indentation,
    // a point after a table's alias or after an argument of a table's row
    // type lists the columns, Ctrl+Space and F6 list the function's
    // arguments and then the schema's tables; inside a literal, a quoted
    // name or a comment of the body nothing opens. The compiled body holds
    // the text as typed.
    void completionInsideTheBody()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.emp9 (empno int PRIMARY KEY, ename text);"
                                          "CREATE FUNCTION public.bodyf(p_row emp9, p_n int) RETURNS int LANGUAGE plpgsql"
                                          " AS $function$\nBEGIN\n    RETURN p_n;\nEND\n$function$"));
        qxOption.CodeAssist = true;
        struct Indent {
            bool was = prpEditor.AutoIndent;
            Indent() { prpEditor.AutoIndent = true; }
            ~Indent() { prpEditor.AutoIndent = was; }
        } indent;
        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.bodyf(public.emp9,int)"));
        QVERIFY(w);
        TqxMemo *m = w->txtSource;
        QVERIFY(m->autoIndent());
        caretToEndOf(m, QStringLiteral("RETURN p_n;"));
        const QStringList lists = qxtest::typeIntoMemo(
            m, QStringLiteral("\nPERFORM 1 FROM emp9 e WHERE e.\x1b" "empno = p_row.\x1b" "empno;\n\x01\x1b\x02\x1b"
                              "PERFORM 'a.', $q$a.$q$ AS \"x.\"; -- a.\n/* a. */"));
        QVERIFY(!m->CodeAssist());
        QVERIFY2(lists.size() == 4, qPrintable(QStringLiteral("lists opened: [%1]; the text: %2")
                                                   .arg(lists.join(QStringLiteral("] ["))).arg(m->text())));
        QCOMPARE(lists.at(0), QStringLiteral("*,empno,ename"));
        QCOMPARE(lists.at(1), QStringLiteral("*,empno,ename"));
        for (int i : {2, 3}) {
            QVERIFY2(lists.at(i).startsWith(QStringLiteral("p_row,p_n,")), qPrintable(lists.at(i)));
            QVERIFY2(lists.at(i).split(QLatin1Char(',')).contains(QStringLiteral("emp9")), qPrintable(lists.at(i)));
        }
        QCOMPARE(click(w->tolMain, w->actCompile), QStringList{QStringLiteral("コンパイルは正常に終了しました。")});
        QCOMPARE(value(QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = 'public.bodyf(public.emp9,int)'::regprocedure")),
                 QStringLiteral("\nBEGIN\n    RETURN p_n;\n    PERFORM 1 FROM emp9 e WHERE e.empno = p_row.empno;\n"
                                "    PERFORM 'a.', $q$a.$q$ AS \"x.\"; -- a.\n    /* a. */\nEND\n"));
        discard(w);
    }

    // A new function's schema and name boxes read what is typed by the one
    // rule: a text that names nothing (a quote not closed, text after the
    // closing quote) is refused with the reason, answered by a key, and
    // nothing is sent.
    void typedNameThatNamesNothingIsRefused_data()
    {
        QTest::addColumn<bool>("inSchema");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("name, quote not closed") << false << "\"refused" << "名前 \"refused の二重引用符が閉じていません。";
        QTest::newRow("name, text after the quote")
            << false << "\"refused\"x" << "名前 \"refused\"x は読めません。二重引用符で囲んだ名前の後には何も書けません。";
        QTest::newRow("schema, quote not closed") << true << "\"public" << "名前 \"public の二重引用符が閉じていません。";
    }
    void typedNameThatNamesNothingIsRefused()
    {
        QFETCH(bool, inSchema);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QPointer<TfrmSource> w = qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Function, QStringLiteral("public"), QString(), omSource, false, 0, 0, QString()));
        QVERIFY(w);
        QVERIFY(qxtest::makeActive(w));
        QLineEdit *box = inSchema ? qxtest::textEdit(w->cmbSchema) : w->txtName;
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        if (inSchema) {
            w->txtName->setFocus();
            QTest::keyClicks(w->txtName, QStringLiteral("refused"));
        }
        w->txtSource->setFocus();
        QTRY_VERIFY(w->txtSource->hasFocus());
        QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
        const QString text = QStringLiteral("CREATE FUNCTION public.refused() RETURNS int LANGUAGE sql RETURN 1");
        QTest::keyClicks(w->txtSource, text);
        qxui::Dialogs::setResponder(nullptr);
        QStringList boxes;
        QTimer answer;
        QPointer<QMessageBox> answered;
        connect(&answer, &QTimer::timeout, [&boxes, &answered] {
            auto *mb = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!mb || !mb->isVisible() || mb == answered)
                return;
            answered = mb;
            boxes << mb->text();
            QTest::keyClick(mb, Qt::Key_Return);
        });
        answer.start(10);
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        answer.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(boxes, QStringList{message});
        QVERIFY(w);
        QCOMPARE(w->txtSource->text(), text);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'refused'")), QStringLiteral("0"));
        discard(w);
    }

    // A new function's window is meant to make one: a text whose OR
    // REPLACE takes the place of a function that exists asks first (No by
    // default: nothing is kept and the window stays with the text); a
    // function of another argument list is a new one and asks nothing.
    void newFunctionOverAnExistingOneAsks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("result");   // public.ex(1)
        const QString same = QStringLiteral("CREATE OR REPLACE FUNCTION ex(a int) RETURNS int LANGUAGE sql AS 'SELECT 2'");
        QTest::newRow("Enter: No") << same << int(Qt::Key_Return) << true << "1";
        QTest::newRow("Yes") << same << int(Qt::Key_Y) << true << "2";
        QTest::newRow("another overload")
            << QStringLiteral("CREATE OR REPLACE FUNCTION public.ex(a text) RETURNS int LANGUAGE sql AS 'SELECT 3'")
            << int(Qt::Key_Return) << false << "1";
    }
    void newFunctionOverAnExistingOneAsks()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(bool, asked);
        QFETCH(QString, result);
        qxtest::execOn(db, QStringLiteral("DROP FUNCTION IF EXISTS public.ex(int); DROP FUNCTION IF EXISTS public.ex(text); "
                                          "CREATE FUNCTION public.ex(a int) RETURNS int LANGUAGE sql AS 'SELECT 1'"));
        QPointer<TfrmSource> w = qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Function, QStringLiteral("public"), QString(), omSource, false, 0, 0, QString()));
        QVERIFY(w);
        w->txtName->setFocus();
        QTest::keyClicks(w->txtName, QStringLiteral("ex"));
        QTest::keyClick(w->txtName, Qt::Key_Tab);
        QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtSource, text);
        // the question answered by the key, every other box by Enter, once each
        qxui::Dialogs::setResponder(nullptr);
        QStringList boxes;
        QTimer answer;
        QPointer<QMessageBox> answered;
        connect(&answer, &QTimer::timeout, [&boxes, &answered, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == answered)
                return;
            answered = box;
            boxes << box->text();
            QTest::keyClick(box, box->text().contains(QStringLiteral("置き換えますか")) ? Qt::Key(key) : Qt::Key_Return);
        });
        answer.start(10);
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        answer.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList questions = boxes.filter(QStringLiteral("置き換えますか"));
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(questions.constFirst().contains(QStringLiteral("public.ex(int4)")), qPrintable(questions.constFirst()));
        QCOMPARE(value(QStringLiteral("SELECT public.ex(1)")), result);
        const bool made = !asked || key == Qt::Key_Y;
        // made: the window closes; refused: it stays with the text
        QCOMPARE(w.isNull(), made);
        if (w) {
            QCOMPARE(w->txtSource->text(), text);
            discard(w);
        }
    }

    // An aggregate opens as CREATE OR REPLACE AGGREGATE built from its
    // catalog row and compiles (a server without OR REPLACE for an aggregate
    // shows it as CREATE AGGREGATE, which cannot replace it); a procedure
    // opens by its oid and runs from the window's execute button with CALL.
    void aggregateAndProcedure()
    {
        qxtest::execOn(db, QStringLiteral(
            "CREATE AGGREGATE public.total(int) (SFUNC = int4pl, STYPE = int, INITCOND = '0');"
            "CREATE TABLE public.calls (n int);")
            + qxtest::since(110000, QStringLiteral(
                "CREATE PROCEDURE public.note(n int) LANGUAGE sql AS 'INSERT INTO public.calls VALUES (n)';")));
        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.total(int)"));
        QVERIFY(w);
        // OR REPLACE for an aggregate is new in PostgreSQL 12
        const bool replaces = qxtest::serverVersion() >= 120000;
        QCOMPARE(w->txtSource->text(),
                 QStringLiteral("CREATE %1AGGREGATE \"public\".\"total\"(integer) (\n    SFUNC = int4pl\n"
                                "  , STYPE = integer\n  , INITCOND = '0'\n)\n;")
                     .arg(replaces ? QStringLiteral("OR REPLACE ") : QString()));
        if (replaces) {
            caretToEndOf(w->txtSource, QStringLiteral("INITCOND"));
            QTest::keyClick(w->txtSource, Qt::Key_Left);
            QTest::keyClick(w->txtSource, Qt::Key_Backspace);
            QTest::keyClicks(w->txtSource, QStringLiteral("100"));
            QCOMPARE(click(w->tolMain, w->actCompile), QStringList{QStringLiteral("コンパイルは正常に終了しました。")});
            QCOMPARE(value(QStringLiteral("SELECT agginitval FROM pg_aggregate WHERE aggfnoid = 'public.total(int)'::regprocedure")),
                     QStringLiteral("100"));
        }
        discard(w);

        QX_SKIP_BEFORE(110000, "a procedure");
        QPointer<TfrmSource> p = openFunction(QStringLiteral("public.note(int)"));
        QVERIFY(p);
        QVERIFY(p->txtSource->text().startsWith(QStringLiteral("CREATE OR REPLACE PROCEDURE public.note(")));
        QVERIFY(p->actExec->isEnabled());
        QTest::mouseClick(p->tolMain->widgetForAction(p->actExec), Qt::LeftButton);
        auto *exec = main->findChild<TfrmExecProc *>();
        QVERIFY(exec);
        QVERIFY(qxtest::clickItem(exec->lstParam, exec->lstParam->Node(1)));
        QTest::keyClicks(exec->txtParam, QStringLiteral("7"));
        QStringList messages;
        {
            qxui::ScopedResponder answer([&](const qxui::DialogRequest &q) {
                messages << q.text;
                qxui::DialogAnswer a;
                a.button = QMessageBox::Ok;
                return a;
            });
            QTest::mouseClick(exec->tolMain->widgetForAction(exec->actExec), Qt::LeftButton);
        }
        QCOMPARE(messages, QStringList{QStringLiteral("プログラムを実行しました。")});
        QCOMPARE(value(QStringLiteral("SELECT string_agg(n::text, ',') FROM public.calls")), QStringLiteral("7"));
        exec->close();
        discard(p);
    }

    // An aggregate changed from its window on every server: where the
    // server cannot replace one (before 12) it is dropped and made again in
    // one transaction, keeping its comment, owner and privileges; compiled
    // twice, the second compile works from what the first made. One that
    // another session made again since the window read it is not dropped:
    // the compile is refused and the other session's aggregate stays.
    void aggregateCompileKeepsTheRest()
    {
        qxtest::execOn(db, QStringLiteral(R"SQL(
            CREATE AGGREGATE public."Sub total"(int) (SFUNC = int4pl, STYPE = int, INITCOND = '0');
            COMMENT ON AGGREGATE public."Sub total"(int) IS '小計';
            REVOKE EXECUTE ON FUNCTION public."Sub total"(int) FROM PUBLIC;
            GRANT EXECUTE ON FUNCTION public."Sub total"(int) TO %1 WITH GRANT OPTION;
            ALTER AGGREGATE public."Sub total"(int) OWNER TO %1;
        )SQL").arg(role));
        const QString signature = QStringLiteral("public.\"Sub total\"(int)");
        // the comment, the owner, and who holds which privilege
        const QString kept = QStringLiteral(
            "SELECT concat_ws('|', obj_description(p.oid, 'pg_proc'), pg_get_userbyid(p.proowner), "
            "(SELECT string_agg(g, ',' ORDER BY g) FROM (SELECT CASE WHEN a.grantee = 0 THEN 'public' "
            "ELSE pg_get_userbyid(a.grantee) END || ':' || a.privilege_type || ':' || a.is_grantable AS g "
            "FROM aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) a) x)) "
            "FROM pg_proc p WHERE p.oid = '%1'::regprocedure").arg(signature);
        const QString initial = QStringLiteral("SELECT agginitval FROM pg_aggregate WHERE aggfnoid = '%1'::regprocedure").arg(signature);
        const QString before = value(kept);
        QCOMPARE(before, QStringLiteral("小計|%1|%1:EXECUTE:true").arg(role));

        QPointer<TfrmSource> w = openFunction(signature);
        QVERIFY(w);
        for (const QString &typed : {QStringLiteral("1"), QStringLiteral("2")}) {
            caretToEndOf(w->txtSource, QStringLiteral("INITCOND"));
            QTest::keyClick(w->txtSource, Qt::Key_Left);
            QTest::keyClicks(w->txtSource, typed);
            QCOMPARE(click(w->tolMain, w->actCompile), QStringList{QStringLiteral("コンパイルは正常に終了しました。")});
            QCOMPARE(value(initial), typed == QLatin1String("1") ? QStringLiteral("01") : QStringLiteral("012"));
            QCOMPARE(value(kept), before);
            QVERIFY(!w->Modified());
        }

        // made again by another session: the window's aggregate is gone.
        // Where it would be dropped the compile stops there; where the text
        // replaces, the other aggregate is replaced only when the user says
        // so (not here)
        qxtest::execOn(db, QStringLiteral("DROP AGGREGATE public.\"Sub total\"(int);"
                                          "CREATE AGGREGATE public.\"Sub total\"(int) (SFUNC = int4pl, STYPE = int, INITCOND = '7')"));
        caretToEndOf(w->txtSource, QStringLiteral("INITCOND"));
        QTest::keyClick(w->txtSource, Qt::Key_Left);
        QTest::keyClicks(w->txtSource, QStringLiteral("3"));
        const QStringList messages = click(w->tolMain, w->actCompile);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(qxtest::serverVersion() >= 120000
                     ? messages.first().startsWith(QStringLiteral("次の関数は既に存在します。置き換えますか？"))
                     : messages.first().contains(QStringLiteral("Sub total")) && messages.first().contains(QStringLiteral("が存在しません。")),
                 qPrintable(messages.first()));
        QCOMPARE(value(initial), QStringLiteral("7"));
        QVERIFY(w->Modified());
        discard(w);
        qxtest::execOn(db, QStringLiteral("DROP AGGREGATE public.\"Sub total\"(int)"));
    }

    // The window's 削除 is told from the record of the drop, as every
    // window's drop is: a function a view uses is refused, its error shown
    // and the status bar says nothing was dropped (not what an earlier run
    // left there); the window stays. With CASCADE ticked both go.
    void deleteToldAsTheServerKeptIt()
    {
        qxtest::execOn(db, QStringLiteral("CREATE FUNCTION public.used_by_view() RETURNS int LANGUAGE sql AS 'SELECT 1';"
                                          "CREATE VIEW public.over_function AS SELECT public.used_by_view() AS v"));
        const QString left = QStringLiteral("SELECT (SELECT count(*) FROM pg_proc WHERE proname = 'used_by_view') || '|' || "
                                            "(SELECT count(*) FROM pg_class WHERE relname = 'over_function')");
        QPointer<TfrmSource> w = openFunction(QStringLiteral("public.used_by_view()"));
        QVERIFY(w);
        qxui::setStatusText(QStringLiteral("スクリプト実行が完了しました。 正常終了した文: 1 件、エラー: 0 件"));
        {
            stattest::Answers keys({{stattest::Answer::Yes}, {}});
            QTest::mouseClick(w->tolMain->widgetForAction(w->actDelete), Qt::LeftButton);
            QCOMPARE(keys.texts.size(), 2);
            QVERIFY2(keys.texts.at(1).contains(QStringLiteral("depend")), qPrintable(keys.texts.at(1)));
        }
        QCOMPARE(main->stsMain->PanelText(2),
                 QStringLiteral("オブジェクトの削除が終了しました。削除できなかったオブジェクトがあります。 "
                                "削除したオブジェクト: 0 件、エラー: 1 件"));
        QCOMPARE(value(left), QStringLiteral("1|1"));
        QVERIFY(w && w->isVisible());
        {
            stattest::Answers keys({{stattest::Answer::Yes, true}, {}});
            QTest::mouseClick(w->tolMain->widgetForAction(w->actDelete), Qt::LeftButton);
            QCOMPARE(keys.texts.size(), 2);
            QCOMPARE(keys.texts.at(1), QStringLiteral("オブジェクトが削除されました。"));
        }
        QCOMPARE(value(left), QStringLiteral("0|0"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // Types named alike: " s8".ty8 beside s8.ty8, and s8." ty8" and
    // s8."ty8 " beside s8.ty8, each with an attribute of its own. The
    // window opened (as the object list opens it) on one of them shows that
    // one under a caption that tells it apart, and its delete, the question
    // answered with a key, drops exactly that type: the twins stay.
    void typeTwinsShownAndDropped_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("head");        // the first line shown
        QTest::addColumn<QString>("attribute");   // the asked type's own
        QTest::addColumn<QString>("caption");     // the caption up to " @ "
        QTest::addColumn<QString>("left");        // the types left, as quote_ident writes them
        QTest::newRow("schema with a leading blank")
            << " s8" << "ty8" << "CREATE TYPE \" s8\".\"ty8\" AS (" << "in_lead_schema" << "TYPE - \" s8\".ty8"
            << "s8.\" ty8\",s8.\"ty8 \",s8.ty8";
        QTest::newRow("name with a leading blank")
            << "s8" << " ty8" << "CREATE TYPE \"s8\".\" ty8\" AS (" << "lead_name" << "TYPE - s8.\" ty8\""
            << "\" s8\".ty8,s8.\"ty8 \",s8.ty8";
        QTest::newRow("name with a trailing blank")
            << "s8" << "ty8 " << "CREATE TYPE \"s8\".\"ty8 \" AS (" << "trail_name" << "TYPE - s8.\"ty8 \""
            << "\" s8\".ty8,s8.\" ty8\",s8.ty8";
    }
    void typeTwinsShownAndDropped()
    {
        QFETCH(QString, schema);
        QFETCH(QString, name);
        QFETCH(QString, head);
        QFETCH(QString, attribute);
        QFETCH(QString, caption);
        QFETCH(QString, left);
        qxtest::execOn(db, QStringLiteral(R"SQL(
            DROP SCHEMA IF EXISTS s8 CASCADE;
            DROP SCHEMA IF EXISTS " s8" CASCADE;
            CREATE SCHEMA s8;
            CREATE SCHEMA " s8";
            CREATE TYPE s8.ty8 AS (plain_name int);
            CREATE TYPE s8." ty8" AS (lead_name int);
            CREATE TYPE s8."ty8 " AS (trail_name int);
            CREATE TYPE " s8".ty8 AS (in_lead_schema int);
        )SQL"));
        const QString types = QStringLiteral(
            "SELECT string_agg(x, ',' ORDER BY x COLLATE \"C\") FROM (SELECT quote_ident(n.nspname) || '.' || "
            "quote_ident(t.typname) AS x FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
            "WHERE n.nspname IN ('s8', ' s8') AND t.typtype = 'c') y");
        QCOMPARE(value(types), QStringLiteral("\" s8\".ty8,s8.\" ty8\",s8.\"ty8 \",s8.ty8"));

        QPointer<TfrmSource> w = qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Type, schema, name, omSource, false, 0, 0, QString()));
        QVERIFY(w);
        const QStringList lines = w->txtSource->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), head);
        QVERIFY2(lines.value(1).trimmed().startsWith(QLatin1Char('"') + attribute + QLatin1Char('"')),
                 qPrintable(w->txtSource->text()));
        QCOMPARE(lines.size(), 4);   // head, the one attribute, ")", ";"
        QVERIFY2(w->windowTitle().startsWith(caption + QStringLiteral(" @ ")), qPrintable(w->windowTitle()));

        {
            // Yes to the question (its default is No), then Return to the report
            stattest::Answers keys({{stattest::Answer::Yes}, {}});
            QTest::mouseClick(w->tolMain->widgetForAction(w->actDelete), Qt::LeftButton);
            QCOMPARE(keys.texts.size(), 2);
            QVERIFY2(keys.texts.at(1).contains(QStringLiteral("オブジェクトが削除されました。")), qPrintable(keys.texts.at(1)));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(value(types), left);
    }

    // A new type's template names the schema picked from the box's list
    // whole, beside its twin "s8".
    void newTypeTemplateKeepsNamesWhole_data()
    {
        QTest::addColumn<QString>("schema");   // picked from the list
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("retyped");   // the name typed again; empty: not
        QTest::addColumn<QString>("head2");
        QTest::newRow("schema with a leading blank picked") << " s8" << "nty" << "CREATE TYPE \" s8\".\"nty\"" << "" << "";
        QTest::newRow("schema with a trailing blank picked") << "s8 " << "nty" << "CREATE TYPE \"s8 \".\"nty\"" << "" << "";
        // a name read from what was typed is quoted once more, never taken
        // as quoted already
        QTest::newRow("schema named with quotes picked") << "\"x\"" << "nty" << "CREATE TYPE \"\"\"x\"\"\".\"nty\""
                                                         << "\"\"\"q\"\"\"" << "CREATE TYPE \"\"\"x\"\"\".\"\"\"q\"\"\"";
        QTest::newRow("name typed with quotes") << "x" << "\"\"\"q\"\"\"" << "CREATE TYPE \"x\".\"\"\"q\"\"\""
                                                << "\"r\"" << "CREATE TYPE \"x\".\"r\"";
    }
    void newTypeTemplateKeepsNamesWhole()
    {
        QFETCH(QString, schema);
        QFETCH(QString, typed);
        QFETCH(QString, head);
        QFETCH(QString, retyped);
        QFETCH(QString, head2);
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS s8; CREATE SCHEMA IF NOT EXISTS \" s8\"; "
                                          "CREATE SCHEMA IF NOT EXISTS \"s8 \"; CREATE SCHEMA IF NOT EXISTS x; "
                                          "CREATE SCHEMA IF NOT EXISTS \"\"\"x\"\"\";"));
        QPointer<TfrmSource> w = qobject_cast<TfrmSource *>(
            session->OpenObject(ObjectKind::Type, QStringLiteral("public"), QString(), omSource, false, 0, 0, QString()));
        QVERIFY(w);
        // entering the box fills its list with the session's schemas
        QVERIFY(qxtest::makeActive(w));
        QTest::mouseClick(qxtest::textEdit(w->cmbSchema), Qt::LeftButton);
        QTRY_VERIFY(w->cmbSchema->count() > 0);
        int entry = -1;
        for (int i = 0; i < w->cmbSchema->count(); ++i)
            if (static_cast<QComboBox *>(w->cmbSchema)->itemData(i).toString() == schema
                || (!static_cast<QComboBox *>(w->cmbSchema)->itemData(i).isValid() && static_cast<QComboBox *>(w->cmbSchema)->itemText(i) == schema))
                entry = i;
        QVERIFY2(entry >= 0, qPrintable(schema));
        w->cmbSchema->showPopup();
        QAbstractItemView *list = w->cmbSchema->view();
        QTRY_VERIFY(list->isVisible());
        QVERIFY(qxtest::clickCell(list, list->model()->index(entry, 0)));
        QTRY_VERIFY(!list->isVisible());
        w->txtName->setFocus();
        QTest::keyClicks(w->txtName, typed);
        QTest::keyClick(w->txtName, Qt::Key_Tab);
        QCOMPARE(w->txtSource->text().split(QLatin1Char('\n')).value(0), head);
        if (!retyped.isEmpty()) {
            w->txtName->setFocus();
            QTest::keyClick(w->txtName, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w->txtName, retyped);
            QTest::keyClick(w->txtName, Qt::Key_Tab);
            QCOMPARE(w->txtSource->text().split(QLatin1Char('\n')).value(0), head2);
        }
        discard(w);
    }

    // The sample button shows the kind's sample file, read-only.
    void sampleWindow()
    {
        ProgramDir = QString::fromLocal8Bit(qgetenv("QX_SOURCE_DIR")) + QStringLiteral("/src/sqltools/source/");
        QPointer<TfrmSource> w = openType(QStringLiteral("Mood"));
        QVERIFY(w);
        QTest::mouseClick(w->tolMain->widgetForAction(w->actSample), Qt::LeftButton);
        QVERIFY(w->SampleWindow);
        QFile f(TfrmSample::SampleFile(ObjectKind::Type));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(w->SampleWindow->txtSample->text(), QString::fromUtf8(f.readAll()));
        QVERIFY(w->SampleWindow->txtSample->isReadOnly());
        discard(w);
    }
};

QX_TEST_MAIN(TestSource)
#include "tst_source.moc"
