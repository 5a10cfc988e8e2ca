#include "qxtestpeer.h"
#include "qxclick.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "core/sql/qxsub_text.h"
#include "shell/usercmd/fusrcmd.h"
#include "shell/usercmd/usercmd.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>

// Running user commands on the real server: once, and once per selected
// object of the list, with errors ignored or not, and with an object whose
// name is an attack on the statement.
class TestUserCommandDb : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *form = nullptr;
    const QString hostile = QStringLiteral("a\"; drop table x; --");
    const QString hostile2 = QStringLiteral("b'); drop table x; --");

    QString scalar(const QString &sql) { return qxtest::peerValue(db, sql); }
    void addCommand(const QString &name, const QString &sql, bool error)
    {
        TUserCommand c;
        c.Name = name;
        c.SQL = sql;
        c.Error = error;
        QVERIFY(usercmd::WriteCommand(c));
        usercmd::SetCommandList();
    }
    // The object list window's entry of the command, as the user clicks it.
    void run(const QString &name)
    {
        QAction *entry = nullptr;
        for (QAction *a : form->mnuCommand->actions())
            if (a->text() == name)
                entry = a;
        QVERIFY2(entry, qPrintable(name));
        entry->trigger();
    }
    void showTables() { showKind(QStringLiteral("TABLE")); }
    void showKind(const QString &kind)
    {
        TqxTreeNode *node = form->lstTree->Node(0);
        for (const QString &t : {QStringLiteral("public"), kind}) {
            TqxTreeNode *next = nullptr;
            for (int i = 0; node && i < node->Count(); ++i)
                if (node->Child(i)->Text() == t)
                    next = node->Child(i);
            node = next;
        }
        QVERIFY(node);
        {
            const QSignalBlocker block(form->lstTree);
            form->lstTree->setCurrentItem(node);
        }
        form->ShowObject(false);
    }
    // The function list, and the command "SEEN" that comments on a row's
    // routine (function or procedure) with its argument list (`args`: the
    // column's variable).
    void addCommentCommand(int &args)
    {
        showKind(QStringLiteral("FUNCTION"));
        for (int c = 1; c < form->lstObject->ColumnCount(); ++c)
            if (form->lstObject->Column(c).Caption == QStringLiteral("引数"))
                args = c;
        QVERIFY2(args > 2, "the function list shows no argument column");
        // COMMENT ON ROUTINE is new in PostgreSQL 11; before, every
        // routine is a function
        addCommand(QStringLiteral("SEEN"),
                   QStringLiteral("COMMENT ON %1 &OWNER.&NAME(&%2) IS 'seen'")
                       .arg(qxtest::since(110000, QStringLiteral("ROUTINE"), QStringLiteral("FUNCTION")))
                       .arg(args),
                   false);
    }
    void selectRows(const QStringList &captions)
    {
        for (int i = 0; i < form->lstObject->ItemCount(); ++i)
            form->lstObject->Item(i)->setSelected(captions.contains(form->lstObject->Item(i)->Caption()));
        QCOMPARE(form->lstObject->SelCount(), captions.size());
    }
    QStringList selectedRows() const
    {
        QStringList r;
        for (int i = 0; i < form->lstObject->ItemCount(); ++i)
            if (form->lstObject->Item(i)->Selected())
                r << form->lstObject->Item(i)->Caption();
        return r;
    }
    static void answerOk()
    {
        qxui::Dialogs::setResponder([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        qxui::Dialogs::clearRecorded();
    }
    static QList<qxui::DialogRequest> messages() { return qxui::Dialogs::recorded(); }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("usercmd"));
        main = std::make_unique<TfrmMain>();
        const qxtest::ServerParams p = qxtest::server();
        form = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
    }
    void cleanupTestCase()
    {
        qxui::Dialogs::setResponder(nullptr);
        main.reset();
    }
    void init()
    {
        qxtest::execOn(db, QStringLiteral(
            "DROP SCHEMA public CASCADE; CREATE SCHEMA public;"
            "CREATE TABLE public.t1(a int); CREATE TABLE public.t2(a int, c int); CREATE TABLE public.t3(a int);"
            "CREATE TABLE public.x(a int); CREATE TABLE public.log(n int);"
            "CREATE TABLE public.\"a\"\"; drop table x; --\"(a int);"
            "CREATE TABLE public.\"b'); drop table x; --\"(a int);"));
        QDir(usercmd::Folder()).removeRecursively();
        answerOk();
        showTables();
    }

    // One failing row among three. With errors ignored the others run, the
    // failed row stays selected and the end message says that something
    // failed; without, the first failure ends the command and shows the
    // statement that failed under the server's message.
    void perRowErrors_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::newRow("errors ignored") << true;
        QTest::newRow("errors stop") << false;
    }
    void perRowErrors()
    {
        QFETCH(bool, ignore);
        addCommand(QStringLiteral("ADD C"), QStringLiteral("ALTER TABLE &OWNER.&NAME ADD COLUMN c int"), ignore);
        selectRows({QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")});
        QString status;
        qxui::setStatusSink([&](const QString &t) { status = t; });
        const auto unsink = qScopeGuard([] { qxui::setStatusSink(nullptr); });
        run(QStringLiteral("ADD C"));
        const QString hasC = QStringLiteral("SELECT count(*) FROM pg_attribute WHERE attrelid = 'public.%1'::regclass "
                                            "AND attname = 'c'");
        QCOMPARE(scalar(hasC.arg("t1")), QStringLiteral("1"));
        QCOMPARE(scalar(hasC.arg("t3")), ignore ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(messages().size(), 1);
        const qxui::DialogRequest m = messages().first();
        QVERIFY(m.text != QStringLiteral("コマンドを実行しました。"));
        // what the server kept, told alike in the message and the status bar
        const QStringList kept = ignore ? QStringList{QStringLiteral("正常終了した文: 2 件"), QStringLiteral("エラー: 1 件")}
                                        : QStringList{QStringLiteral("正常終了した文: 1 件"),
                                                      QStringLiteral("実行しなかった文: 1 件"), QStringLiteral("エラー: 1 件")};
        for (const QString &k : kept) {
            QVERIFY2(m.text.contains(k), qPrintable(m.text));
            QVERIFY2(status.contains(k), qPrintable(status));
        }
        QVERIFY2(m.text.contains(QStringLiteral("エラーになった文: ALTER TABLE \"public\".\"t2\" ADD COLUMN c int: ")),
                 qPrintable(m.text));
        if (ignore) {
            QCOMPARE(selectedRows(), QStringList{QStringLiteral("t2")});
            QCOMPARE(m.icon, QMessageBox::Warning);
        } else {
            QCOMPARE(selectedRows(), (QStringList{QStringLiteral("t2"), QStringLiteral("t3")}));
            QCOMPARE(m.icon, QMessageBox::Critical);
            QVERIFY2(m.text.contains(QStringLiteral("\r\n\r\nALTER TABLE \"public\".\"t2\" ADD COLUMN c int")),
                     qPrintable(m.text));
            QVERIFY(m.text.contains(QStringLiteral("already exists")) || m.text.contains(QStringLiteral("既に存在")));
        }
    }

    // Esc pressed while the command runs over three rows ends it after the
    // first: the message (answered by Enter) and the status bar say the run
    // was stopped, one statement done and two not run, and the rows not run
    // stay selected.
    void escapeTellsWhatRan()
    {
        addCommand(QStringLiteral("LOG"), QStringLiteral("INSERT INTO public.log SELECT count(*) FROM &OWNER.&NAME"),
                   false);
        selectRows({QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")});
        QString status;
        bool pressed = false;
        qxui::setStatusSink([&](const QString &t) {
            status = t;
            if (!pressed && t.startsWith(QStringLiteral("1 / 3"))) {
                pressed = true;
                QTest::keyClick(form, Qt::Key_Escape);
            }
        });
        const auto unsink = qScopeGuard([] { qxui::setStatusSink(nullptr); });
        qxui::Dialogs::setResponder(nullptr);
        const auto answered = qScopeGuard([] { answerOk(); });
        qxtest::DialogKeys answer({qxtest::DialogKeys::key(Qt::Key_Return)});
        run(QStringLiteral("LOG"));
        const QStringList told = answer.texts;
        QVERIFY(pressed);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM public.log")), QStringLiteral("1"));
        QCOMPARE(told.size(), 1);
        for (const QString &k : {QStringLiteral("処理を中断しました。"), QStringLiteral("正常終了した文: 1 件"),
                                 QStringLiteral("実行しなかった文: 2 件"), QStringLiteral("エラー: 0 件")}) {
            QVERIFY2(told.first().contains(k), qPrintable(told.first()));
            QVERIFY2(status.contains(k), qPrintable(status));
        }
        QCOMPARE(selectedRows(), (QStringList{QStringLiteral("t2"), QStringLiteral("t3")}));
    }

    // The object's name reaches the server as one quoted identifier: the
    // comment lands on that table and the table x survives.
    void hostileName()
    {
        addCommand(QStringLiteral("MARK"), QStringLiteral("COMMENT ON TABLE &OWNER.&NAME IS 'seen &NAME'"), false);
        selectRows({hostile, hostile2, QStringLiteral("t1")});
        run(QStringLiteral("MARK"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'x'")), QStringLiteral("1"));
        QCOMPARE(scalar(QStringLiteral("SELECT obj_description('public.\"a\"\"; drop table x; --\"'::regclass)")),
                 QStringLiteral("seen ") + hostile);
        QCOMPARE(scalar(QStringLiteral("SELECT obj_description('public.\"b''); drop table x; --\"'::regclass)")),
                 QStringLiteral("seen ") + hostile2);
        QCOMPARE(scalar(QStringLiteral("SELECT obj_description('public.t1'::regclass)")), QStringLiteral("seen t1"));
        QVERIFY(selectedRows().isEmpty());
        QCOMPARE(messages().last().text, QStringLiteral("コマンドを実行しました。"));
    }

    // The ways a name once changed a command's statement: a value inside a
    // DO body, a "*" before a variable in a block comment, a "--" comment
    // ended by a lone CR, a dollar tag with a non-ASCII character, an empty
    // value that closes a dollar constant early, a backslash of the
    // statement before the value under a setting the statement switches off,
    // a value straight after a literal. Each row either runs as written (the
    // name inside its quoting) or is refused; every table stays in place.
    // A row of the table list is a table named `name`; one of the function
    // list a function named `name` made by `setup` ("%1" its quoted name),
    // and "&A" and "&R" stand for its argument and result columns.
    void injectionForms_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("setup");   // empty: a table of the table list
        QTest::addColumn<QString>("noted");   // what notes holds afterwards; empty: the row is refused
        const QString times = QString::fromUtf8("\xC3\x97");
        QTest::newRow("literal in a DO body")
            << "DO $$ BEGIN INSERT INTO public.notes VALUES ('&NAME'); END $$"
            << "n'); DROP TABLE x; INSERT INTO public.notes VALUES ('" << QString()
            << "n'); DROP TABLE x; INSERT INTO public.notes VALUES ('";
        QTest::newRow("star before a variable in a comment")
            << "/* *&NAME */ INSERT INTO public.notes VALUES ('seen')" << "/; DROP TABLE x; SELECT 1 --" << QString()
            << "seen";
        QTest::newRow("comment ended by a lone CR")
            << "INSERT INTO public.notes --note\rVALUES ('for &NAME')" << "x'); drop table victim; --" << QString()
            << "for x'); drop table victim; --";
        QTest::newRow("non-ASCII dollar tag")
            << "INSERT INTO public.notes VALUES ($" + times + "$about &NAME$" + times + "$)"
            << "q'); DROP TABLE x; --" << QString() << "about q'); DROP TABLE x; --";
        QTest::newRow("non-ASCII dollar tag closed by the name")
            << "INSERT INTO public.notes VALUES ($" + times + "$about &NAME$" + times + "$)"
            << "q$" + times + "$); DROP TABLE x; --" << QString() << QString();
        const QString dollar = QStringLiteral(
            "INSERT INTO public.notes SELECT $c$ $&Ac$; DO $$ BEGIN INSERT INTO public.notes VALUES ('&NAME'); END $$; -- $c$");
        const QString attack = QStringLiteral("x'); DROP TABLE x; INSERT INTO public.notes VALUES ('");
        QTest::newRow("empty value closing a dollar constant")
            << dollar << attack << "CREATE FUNCTION public.%1() RETURNS int LANGUAGE sql AS 'SELECT 1'" << QString();
        QTest::newRow("value inside a dollar constant")
            << dollar << attack << "CREATE FUNCTION public.%1(int4) RETURNS int LANGUAGE sql AS 'SELECT 1'"
            << " $int4c$; DO $$ BEGIN INSERT INTO public.notes VALUES ('" + attack + "'); END $$; -- ";
        QTest::newRow("backslash before the value, setting switched off")
            << "SET standard_conforming_strings = off; INSERT INTO public.notes VALUES ('C:\\dump\\&NAME.csv'); "
               "RESET standard_conforming_strings"
            << "'); DROP TABLE x; --" << QString() << QString();
        // The value's backslash makes the first piece E'...'; the piece
        // that continues it on the next line would then read its \' as a
        // quote and the rest of the line as statements.
        QTest::newRow("backslash value in a string continued on the next line")
            << "INSERT INTO public.notes SELECT '&NAME'\n'\\' || '; DROP TABLE victim; --'" << "a\\b" << QString()
            << QString();
        // An E before the piece that continues a string would end the
        // literal: the server would refuse the statement.
        QTest::newRow("backslash value in a string continuing another")
            << "INSERT INTO public.notes SELECT 'x'\n'&NAME'" << "a\\b" << QString() << QString();
        QTest::newRow("value in a string continuing another")
            << "INSERT INTO public.notes SELECT 'x'\n'&NAME'" << "a'b" << QString() << "xa'b";
        QTest::newRow("value straight after a literal")
            << "INSERT INTO public.notes VALUES ('a'&R)" << "f9"
            << "CREATE TYPE public.\"'); DROP TABLE x; --\" AS (a int);"
               "CREATE FUNCTION public.%1() RETURNS public.\"'); DROP TABLE x; --\" LANGUAGE sql AS 'SELECT 1'"
            << QString();
    }
    void injectionForms()
    {
        QFETCH(QString, sql);
        QFETCH(QString, name);
        QFETCH(QString, setup);
        QFETCH(QString, noted);
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.victim(a int); CREATE TABLE public.notes(s text);"));
        if (setup.isEmpty())
            qxtest::execOn(db,
                QStringLiteral("CREATE TABLE public.%1(a int)")
                    .arg(sqltext::quoteCatalogIdent(name, sqltext::NameCase::Quoted)));
        else
            qxtest::execOn(db, setup.arg(sqltext::quoteCatalogIdent(name, sqltext::NameCase::Quoted)));
        const QString tables = QStringLiteral("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class "
                                              "WHERE relnamespace = 'public'::regnamespace AND relkind = 'r'");
        const QString before = scalar(tables);
        showKind(setup.isEmpty() ? QStringLiteral("TABLE") : QStringLiteral("FUNCTION"));
        for (int c = 1; c < form->lstObject->ColumnCount(); ++c) {
            if (form->lstObject->Column(c).Caption == QStringLiteral("引数"))
                sql.replace(QStringLiteral("&A"), QStringLiteral("&%1").arg(c));
            if (form->lstObject->Column(c).Caption == QStringLiteral("戻り値"))
                sql.replace(QStringLiteral("&R"), QStringLiteral("&%1").arg(c));
        }
        QVERIFY2(!sql.contains(QStringLiteral("&A")) && !sql.contains(QStringLiteral("&R")),
                 "the function list shows no argument or result column");
        addCommand(QStringLiteral("NOTE"), sql, false);
        selectRows({name});
        run(QStringLiteral("NOTE"));
        QCOMPARE(scalar(tables), before);
        QCOMPARE(scalar(QStringLiteral("SELECT coalesce(string_agg(s, '|'), '') FROM public.notes")), noted);
        if (noted.isEmpty()) {
            QCOMPARE(messages().last().icon, QMessageBox::Critical);
            QVERIFY2(messages().last().text.startsWith(QStringLiteral("置換する値を SQL 文に埋め込めません。")),
                     qPrintable(messages().last().text));
            QCOMPARE(selectedRows(), QStringList{name});
        } else {
            QCOMPARE(messages().last().text, QStringLiteral("コマンドを実行しました。"));
        }
    }

    // A routine's body written as a quoted literal, in every form the
    // server takes, and the $$ body beside them: the object's name reaches
    // the body as data, whichever standard_conforming_strings the session
    // runs with, and the victim table stays. A body inside a body too. A
    // function made by the command is called afterwards on a connection of
    // its own.
    void quotedBodiesOnServer_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("scs");
        const QString insert = QStringLiteral("INSERT INTO public.notes VALUES (''&NAME'')");
        const QStringList commands{
            "DO 'BEGIN " + insert + "; END'",
            "DO E'BEGIN INSERT INTO public.notes VALUES (\\'&NAME\\'); END'",
            "DO LANGUAGE plpgsql 'BEGIN " + insert + "; END'",
            "CREATE FUNCTION public.fb() RETURNS void LANGUAGE plpgsql AS 'BEGIN " + insert + "; END'",
            "CREATE FUNCTION public.fs() RETURNS void LANGUAGE sql AS '" + insert + "'",
            "DO $$BEGIN INSERT INTO public.notes VALUES ('&NAME'); END$$",
            "DO $$BEGIN CREATE FUNCTION public.g() RETURNS void LANGUAGE sql AS '" + insert
                + "'; PERFORM public.g(); END$$",
            "DO 'BEGIN CREATE FUNCTION public.g() RETURNS void LANGUAGE sql AS "
            "''INSERT INTO public.notes VALUES (''''&NAME'''')''; PERFORM public.g(); END'",
        };
        const QStringList names{QStringLiteral("x'); DROP TABLE victim; INSERT INTO public.notes VALUES ('"),
                                QStringLiteral("b\\'); DROP TABLE victim; --")};
        for (const bool scs : {true, false})
            for (int c = 0; c < commands.size(); ++c)
                for (int n = 0; n < names.size(); ++n)
                    QTest::addRow("command %d, name %d, setting %s", c, n, scs ? "on" : "off")
                        << commands.at(c) << names.at(n) << scs;
    }
    void quotedBodiesOnServer()
    {
        QFETCH(QString, sql);
        QFETCH(QString, name);
        QFETCH(bool, scs);
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.victim(a int); INSERT INTO public.victim VALUES (1);"
                                          "CREATE TABLE public.notes(s text); CREATE TABLE public.%1(a int)")
                               .arg(sqltext::quoteCatalogIdent(name, sqltext::NameCase::Quoted)));
        form->ExecuteSQL(scs ? QStringLiteral("RESET standard_conforming_strings")
                             : QStringLiteral("SET standard_conforming_strings = off"));
        QCOMPARE(form->dbsMain.standardConformingStrings(), scs);
        showTables();
        addCommand(QStringLiteral("NOTE"), sql, false);
        selectRows({name});
        run(QStringLiteral("NOTE"));
        form->ExecuteSQL(QStringLiteral("RESET standard_conforming_strings"));
        QCOMPARE(messages().last().text, QStringLiteral("コマンドを実行しました。"));
        const QString made = scalar(QStringLiteral(
            "SELECT coalesce(string_agg(oid::regprocedure::text, ','), '') FROM pg_proc "
            "WHERE pronamespace = 'public'::regnamespace AND proname IN ('fb', 'fs')"));
        if (!made.isEmpty())
            qxtest::execOn(db, QStringLiteral("SELECT %1").arg(made));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM public.victim")), QStringLiteral("1"));
        QCOMPARE(scalar(QStringLiteral("SELECT coalesce(string_agg(s, '|'), '') FROM public.notes")), name);
    }

    // A NUL in a value would end the statement where it stands (the text
    // goes to the server as a C string): the row is refused and nothing is
    // sent. The server gives no name with a NUL, so the row's text is made
    // so in the list.
    void nulInValue()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.victim(a int); INSERT INTO public.victim VALUES (1)"));
        showTables();
        addCommand(QStringLiteral("DEL"), QStringLiteral("DELETE FROM public.victim -- &NAME\nWHERE false"), false);
        selectRows({QStringLiteral("t1")});
        form->lstObject->Selected()->setCaption(QStringLiteral("t1") + QChar(0) + QStringLiteral("x"));
        run(QStringLiteral("DEL"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM public.victim")), QStringLiteral("1"));
        QCOMPARE(messages().last().icon, QMessageBox::Critical);
        QVERIFY2(messages().last().text.contains(QStringLiteral("NUL")), qPrintable(messages().last().text));
    }

    // A function's argument list names the row's own overload, read from
    // the catalog by its OID: a type named "a.b" and the type b of schema
    // a, or a type named "int4,text" and the two types int4 and text, show
    // the same text in the list; the list shows result arguments (OUT, the
    // columns of RETURNS TABLE) too, the same types as another overload's
    // inputs. The row is clicked and the command chosen from the object
    // list's menu with the keyboard; the comment, read on a connection of
    // its own, lands on that overload and the other has none.
    void argumentTypesFromCatalog_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("other");   // empty: no other overload
        QTest::newRow("type named a.b") << "public.d(public.\"a.b\")" << "public.d(a.b)";
        QTest::newRow("type b of schema a") << "public.d(a.b)" << "public.d(public.\"a.b\")";
        QTest::newRow("type named int4,text") << "public.w(public.\"int4,text\")" << "public.w(int4,text)";
        QTest::newRow("OUT argument") << "public.o2(int4)" << "public.o2(int4,int4)";
        QTest::newRow("column of RETURNS TABLE") << "public.t2(int4)" << "public.t2(int4,int4)";
        QTest::newRow("RETURNS TABLE alone") << "public.t3(int4)" << QString();
        QTest::newRow("INOUT and OUT") << "public.io(int4)" << "public.io(int4,text)";
        QTest::newRow("VARIADIC") << "public.va(int4,int4[])" << QString();
        // a procedure's result argument, the same type as another
        // overload's second input
        QTest::newRow("procedure with OUT") << "public.po(int4)" << "public.po(int4,int4)";
    }
    void argumentTypesFromCatalog()
    {
        QFETCH(QString, target);
        QFETCH(QString, other);
        if (target.contains(QLatin1String("po(")))
            QX_SKIP_BEFORE(140000, "a procedure with an OUT parameter");
        qxtest::execOn(db, QStringLiteral(
            "DROP SCHEMA IF EXISTS a CASCADE; CREATE DOMAIN public.\"a.b\" AS int; CREATE SCHEMA a; "
            "CREATE DOMAIN a.b AS int; CREATE TYPE public.\"int4,text\" AS (x int);"
            "CREATE FUNCTION public.d(public.\"a.b\") RETURNS int LANGUAGE sql AS 'SELECT 1';"
            "CREATE FUNCTION public.d(a.b) RETURNS int LANGUAGE sql AS 'SELECT 2';"
            "CREATE FUNCTION public.w(public.\"int4,text\") RETURNS int LANGUAGE sql AS 'SELECT 3';"
            "CREATE FUNCTION public.w(int4, text) RETURNS int LANGUAGE sql AS 'SELECT 4';"
            "CREATE FUNCTION public.o2(a int, OUT b int) LANGUAGE sql AS 'SELECT 1';"
            "CREATE FUNCTION public.o2(int, int) RETURNS int LANGUAGE sql AS 'SELECT 2';"
            "CREATE FUNCTION public.t2(a int) RETURNS TABLE (b int) LANGUAGE sql AS 'SELECT 1';"
            "CREATE FUNCTION public.t2(int, int) RETURNS int LANGUAGE sql AS 'SELECT 2';"
            "CREATE FUNCTION public.t3(a int) RETURNS TABLE (b int) LANGUAGE sql AS 'SELECT 1';"
            "CREATE FUNCTION public.io(INOUT a int, OUT c text) LANGUAGE sql AS 'SELECT 1, CAST(NULL AS text)';"
            "CREATE FUNCTION public.io(int, text) RETURNS int LANGUAGE sql AS 'SELECT 2';"
            "CREATE FUNCTION public.va(a int, VARIADIC b int[]) RETURNS int LANGUAGE sql AS 'SELECT 1';")
            + qxtest::since(140000, QStringLiteral(
                "CREATE PROCEDURE public.po(a int, OUT b int) LANGUAGE sql AS 'SELECT 1';"
                "CREATE PROCEDURE public.po(a int, b int) LANGUAGE sql AS 'SELECT 2';")));
        const QString oid = scalar(QStringLiteral("SELECT '%1'::regprocedure::oid").arg(target));
        int args = -1;
        addCommentCommand(args);
        if (QTest::currentTestFailed())
            return;
        int row = -1;
        for (int i = 0; i < form->lstObject->ItemCount(); ++i)
            if (form->lstObject->Item(i)->SubItem(8) == oid)
                row = i;
        QVERIFY2(row >= 0, qPrintable(target));
        main->resize(1000, 700);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        form->showMaximized();
        QTRY_VERIFY(form->lstObject->viewport()->height() > 0);
        QVERIFY(qxtest::clickCell(form->lstObject, form->lstObject->model()->index(row, 0)));
        QCOMPARE(selectedRows().size(), 1);
        QMenu *menu = form->mnuCommand;
        QAction *entry = menu->actions().value(0);
        QVERIFY(entry && entry->text() == QStringLiteral("SEEN"));
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(messages().last().text, QStringLiteral("コマンドを実行しました。"));
        QCOMPARE(scalar(QStringLiteral("SELECT obj_description('%1'::regprocedure, 'pg_proc')").arg(target)),
                 QStringLiteral("seen"));
        if (!other.isEmpty())
            QCOMPARE(scalar(QStringLiteral("SELECT coalesce(obj_description('%1'::regprocedure, 'pg_proc'), 'none')")
                                .arg(other)),
                     QStringLiteral("none"));
    }

    // Values that name things go in as quoted identifiers: the owner column
    // of the list names a role, and a name written against more text makes
    // one new name.
    void nameVariables()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.\"Mixed Case\"(a int)"));
        showTables();
        int owner = -1;
        for (int c = 1; c < form->lstObject->ColumnCount(); ++c)
            if (form->lstObject->Column(c).Caption == QStringLiteral("作成者"))
                owner = c;
        QVERIFY2(owner > 2, "the table list shows no owner column");
        addCommand(QStringLiteral("COPY"), QStringLiteral("CREATE TABLE &OWNER.&NAME_bak (LIKE &OWNER.&NAME)"), false);
        addCommand(QStringLiteral("OWNER"), QStringLiteral("ALTER TABLE &OWNER.&NAME OWNER TO &%1").arg(owner), false);
        selectRows({QStringLiteral("Mixed Case")});
        run(QStringLiteral("COPY"));
        QCOMPARE(messages().last().text, QStringLiteral("コマンドを実行しました。"));
        selectRows({QStringLiteral("Mixed Case")});
        run(QStringLiteral("OWNER"));
        QCOMPARE(messages().last().text, QStringLiteral("コマンドを実行しました。"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'Mixed Case_bak'")),
                 QStringLiteral("1"));
    }

    // A function's argument list names one overload: the command runs on
    // the overload of the selected row, and only on it.
    void commandOnOneOverload()
    {
        qxtest::execOn(db, QStringLiteral(
            "CREATE FUNCTION public.f(a int4, b text) RETURNS int LANGUAGE sql AS 'SELECT 1';"
            "CREATE FUNCTION public.f(b text) RETURNS int LANGUAGE sql AS 'SELECT 2';"));
        int args = -1;
        addCommentCommand(args);
        if (QTest::currentTestFailed())
            return;
        int row = -1;
        for (int i = 0; i < form->lstObject->ItemCount(); ++i) {
            TqxListItem *item = form->lstObject->Item(i);
            const bool pick = item->Caption() == QStringLiteral("f")
                && item->SubItems().value(args - 1) == QStringLiteral("int4,text");
            item->setSelected(pick);
            if (pick)
                row = i;
        }
        QVERIFY2(row >= 0, "no row of f(int4,text)");
        run(QStringLiteral("SEEN"));
        QCOMPARE(messages().last().text, QStringLiteral("コマンドを実行しました。"));
        QCOMPARE(scalar(QStringLiteral("SELECT obj_description('public.f(int4,text)'::regprocedure, 'pg_proc')")),
                 QStringLiteral("seen"));
        QCOMPARE(scalar(QStringLiteral(
                     "SELECT coalesce(obj_description('public.f(text)'::regprocedure, 'pg_proc'), 'none')")),
                 QStringLiteral("none"));
    }

    // A command without variables runs once, selection or not; one with
    // variables runs only for selected rows.
    void onceOrPerRow()
    {
        addCommand(QStringLiteral("LOG"), QStringLiteral("INSERT INTO public.log VALUES (1)"), false);
        addCommand(QStringLiteral("LOG ROW"), QStringLiteral("INSERT INTO public.log SELECT count(*) FROM &OWNER.&NAME"),
                   false);
        selectRows({});
        // the main window's entry runs on the current session
        QAction *mainEntry = nullptr;
        for (QAction *a : main->mnuCommandMenu->actions())
            if (a->text() == QStringLiteral("LOG"))
                mainEntry = a;
        QVERIFY(mainEntry);
        QCOMPARE(main->CurrentForm(), form);
        mainEntry->trigger();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM public.log")), QStringLiteral("1"));
        QCOMPARE(messages().last().text, QStringLiteral("コマンドを実行しました。"));
        qxui::Dialogs::clearRecorded();
        run(QStringLiteral("LOG ROW"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM public.log")), QStringLiteral("1"));
        QVERIFY(messages().isEmpty());
        selectRows({QStringLiteral("t1"), QStringLiteral("t3")});
        run(QStringLiteral("LOG ROW"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM public.log")), QStringLiteral("3"));
    }

    // A single statement that fails is reported as a failure whether errors
    // are ignored or not.
    void singleFailure_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::newRow("errors ignored") << true;
        QTest::newRow("errors stop") << false;
    }
    void singleFailure()
    {
        QFETCH(bool, ignore);
        addCommand(QStringLiteral("BAD"), QStringLiteral("INSERT INTO public.nosuch VALUES (1)"), ignore);
        run(QStringLiteral("BAD"));
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, QMessageBox::Critical);
        QVERIFY(messages().first().text.endsWith(QStringLiteral("\r\n\r\nINSERT INTO public.nosuch VALUES (1)")));
    }

    // In the SQL window: one window per selected row, each with its own
    // statement; the SQL window reports, so no message here.
    void sqlWindowPerRow()
    {
        QStringList opened;
        usercmd::SQLWindowHook = [&](TfrmObject *owner, const QString &sql) {
            QCOMPARE(owner, form);
            opened << sql;
        };
        TUserCommand c;
        c.Name = QStringLiteral("COUNT");
        c.SQL = QStringLiteral("SELECT count(*) FROM &OWNER.&NAME");
        c.SQLWindow = true;
        QVERIFY(usercmd::WriteCommand(c));
        usercmd::SetCommandList();
        selectRows({QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")});
        run(QStringLiteral("COUNT"));
        usercmd::SQLWindowHook = nullptr;
        QCOMPARE(opened, (QStringList{"SELECT count(*) FROM \"public\".\"t1\"", "SELECT count(*) FROM \"public\".\"t2\"",
                                      "SELECT count(*) FROM \"public\".\"t3\""}));
        QVERIFY(messages().isEmpty());
        QVERIFY(selectedRows().isEmpty());
    }

    // Asking first: No runs nothing.
    void dialogNo()
    {
        TUserCommand c;
        c.Name = QStringLiteral("ASK");
        c.SQL = QStringLiteral("INSERT INTO public.log VALUES (1)");
        c.Dialog = true;
        QVERIFY(usercmd::WriteCommand(c));
        usercmd::SetCommandList();
        qxui::Dialogs::setResponder([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::No;
            return a;
        });
        run(QStringLiteral("ASK"));
        QCOMPARE(messages().last().text, QStringLiteral("ASK を実行しますか？"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM public.log")), QStringLiteral("0"));
    }
};

QX_TEST_MAIN(TestUserCommandDb)
#include "tst_usercmd_db.moc"
