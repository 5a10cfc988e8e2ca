/*
 * Drives the routine execution window against a live PostgreSQL server: first by comparing the
 * statement and bound values it builds, then by clicking its run button and comparing the
 * messages, the output pane and the rows left in a table. initTestCase makes one database holding
 * the routines and one main window with a session on it, and the slots share both. A slot gets its
 * window from open(), fills it through typeAll(), and closes it so that the next open() starts
 * from an empty one. Tables and functions made by one slot stay in the database for the slots
 * after it.
 */
#include "qxtest.h"
#include "qxclick.h"
#include "sqltest.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "sqltools/procexec/fexecproc.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"

#include <libpq-fe.h>

#include <QStyledItemDelegate>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>

// The execution window on the real server: the call built from the tree
// (every value bound, never part of the statement's text), and runs the
// user's way: values typed into the edit box over the tree, the run button
// clicked, the output read and the effect read back over a connection of
// its own.
class TestExecProc : public QObject
{
    Q_OBJECT

    QString db;
    // Reset in cleanupTestCase only after the session is closed and the pending deletes have run,
    // so the child windows go before the main window does.
    std::unique_ptr<TfrmMain> main;
    // Stays null when initTestCase returns before openSession(), which is why cleanupTestCase
    // tests it.
    TfrmObject *session = nullptr;

    QString value(const QString &sql) { return sqltest::value(db, sql); }
    // Opens the window of the routine whose regprocedure text is given.
    TfrmExecProc *open(const QString &signature)
    {
        // The server resolves the signature, so an overload is chosen by its argument types. The
        // signature is pasted between single quotes and must hold none itself.
        const QString oid = value(QStringLiteral("SELECT CAST('%1' AS regprocedure)::oid").arg(signature));
        // A regnamespace is printed as an identifier, quoted where needed: Other Schema comes back
        // with double quotes around it. Open() is given the bare name, so the quotes are removed
        // below, which works only for schemas whose own name holds none. proname is read raw, so
        // the function named "q" keeps its quotes.
        QString schema = value(QStringLiteral("SELECT pronamespace::regnamespace FROM pg_proc WHERE oid = %1").arg(oid));
        const QString name = value(QStringLiteral("SELECT proname FROM pg_proc WHERE oid = %1").arg(oid));
        TfrmExecProc *w = TfrmExecProc::Open(session, schema.remove(QLatin1Char('"')), name, ObjectKind::Function, oid.toInt());
        // the child window comes up with its frame
        (void)QTest::qWaitFor([w] { return w && w->isVisible(); }, 5000);
        // The pointer is returned whatever the wait gave, null included, so test it before use.
        return w;
    }
    // Clicks the node, types the value into the edit box over it.
    static void typeInto(TfrmExecProc *w, TqxTreeNode *node, const QString &text)
    {
        // A check that fails in here returns from this helper only; the calling slot goes on with
        // the next line.
        QVERIFY(qxtest::clickItem(w->lstParam, node));
        QVERIFY(w->txtParam->isVisible());
        // The box has to open with the value stored in the clicked row, or it is standing for some
        // other row.
        QCOMPARE(w->txtParam->text(), node->SubItems().value(TfrmExecProc::SubValue));
        // Selects the old text so that the first key replaces it. An empty text sends no key at
        // all, so an old value would stay; the rows typed as empty count on starting empty.
        QTest::keyClick(w->txtParam, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtParam, text);
    }
    // Types the values into the argument rows in tree order, moving down
    // with the Down key from the first argument row.
    static void typeAll(TfrmExecProc *w, const QStringList &values)
    {
        // Gathers the rows that take a value: not the top node, and not a composite argument's own
        // row, marked -1, whose fields have rows of their own. For comp(pair, int) that leaves
        // p.a, p.b and n, hence three typed values.
        QList<TqxTreeNode *> rows;
        for (QTreeWidgetItemIterator it(w->lstParam); *it; ++it) {
            auto *n = static_cast<TqxTreeNode *>(*it);
            if (n != w->lstParam->Node(0) && n->SubItems().value(TfrmExecProc::SubComposite) != QLatin1String("-1"))
                rows << n;
        }
        // OUT and TABLE columns have rows too and need an entry each: outs(int) is given 4 and two
        // empty strings, for a, x and y.
        QCOMPARE(rows.size(), values.size());
        if (rows.isEmpty())
            return;
        // Only the first row is clicked. From there the focus stays in the edit box and Down moves
        // it from row to row, so the rest goes in by keyboard alone.
        typeInto(w, rows.first(), values.first());
        for (int i = 1; i < rows.size(); ++i) {
            QTest::keyClick(w->txtParam, Qt::Key_Down);
            // Ends only when the wanted row is selected, so rows must be in the order in which
            // Down walks the tree; a row that Down never reaches would hang the test.
            while (w->lstParam->Selected() != rows.at(i))
                QTest::keyClick(w->txtParam, Qt::Key_Down);   // past a composite row
            QVERIFY(w->txtParam->hasFocus());
            QTest::keyClicks(w->txtParam, values.at(i));
        }
    }
    // Clicks the run button; returns the messages the run showed.
    static QStringList run(TfrmExecProc *w)
    {
        QStringList messages;
        // Set up before the click and in force until run() returns, so a dialog raised by the run
        // is recorded and answered with OK instead of waiting for a user.
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            messages << q.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        // Clicks the button rather than triggering the action, so a disabled action does nothing
        // and the list comes back empty. No key leaves the edit box first, as makeExecSQL does
        // with Up, so the click itself has to take in the value typed last.
        QTest::mouseClick(w->tolMain->widgetForAction(w->actExec), Qt::LeftButton);
        return messages;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("execproc"));
        // Several routines differ only in how their name must be written: q beside "q", and
        // public.lower beside the server's own lower. Each returns a text of its own, so a wrong
        // quote or a missing schema shows in the result. "Other Schema" cannot be written without
        // quotes because of its blank and capitals. keep has an OUT parameter, which procedures
        // accept from PostgreSQL 14, so it is created only there and its data rows are skipped on
        // older servers.
        qxtest::execOn(db, QStringLiteral(R"SQL(
            CREATE SCHEMA "Other Schema";
            CREATE TABLE public.log (v text);
            CREATE TYPE "Other Schema".pair AS (a int, b text);
            CREATE FUNCTION public.f0() RETURNS int LANGUAGE sql AS 'SELECT 7';
            CREATE FUNCTION "Other Schema"."Add"(a int, b text) RETURNS text LANGUAGE sql AS 'SELECT b || a';
            CREATE FUNCTION public.arr(a int[]) RETURNS int[] LANGUAGE sql AS 'SELECT a || 9';
            CREATE FUNCTION public.comp(p "Other Schema".pair, n int) RETURNS text LANGUAGE sql
                AS 'SELECT (p).b || (p).a || n';
            CREATE FUNCTION public.outs(a int, OUT x int, OUT y text) LANGUAGE sql AS 'SELECT a * 2, ''y'' || a';
            CREATE FUNCTION public.rows(n int) RETURNS SETOF int LANGUAGE sql AS 'SELECT generate_series(1, n)';
            CREATE FUNCTION public.tab(n int) RETURNS TABLE (k int, v text) LANGUAGE sql
                AS 'SELECT i, ''v'' || i FROM generate_series(1, n) i';
            CREATE FUNCTION public.nothing(v text) RETURNS void LANGUAGE sql AS 'INSERT INTO public.log VALUES (v)';
            CREATE FUNCTION public.vsum(VARIADIC a int[]) RETURNS int LANGUAGE sql AS 'SELECT sum(x)::int FROM unnest(a) x';
            CREATE FUNCTION public."""q"""() RETURNS text LANGUAGE sql AS 'SELECT ''quoted''';
            CREATE FUNCTION public.q() RETURNS text LANGUAGE sql AS 'SELECT ''plain''';
            CREATE FUNCTION public.lower(text) RETURNS text LANGUAGE sql AS 'SELECT ''own lower of '' || $1';
            CREATE FUNCTION public.poly(anyelement) RETURNS text LANGUAGE sql
                AS 'SELECT pg_typeof($1)::text || '':'' || $1::text';
            CREATE FUNCTION public.polyarr(anyarray) RETURNS text LANGUAGE sql
                AS 'SELECT pg_typeof($1)::text || '':'' || $1::text';
        )SQL") + qxtest::since(140000, QStringLiteral(R"SQL(
            CREATE PROCEDURE public.keep(v text, INOUT n int, OUT doubled int) LANGUAGE plpgsql
                AS $$BEGIN INSERT INTO public.log VALUES (v); n := n + 1; doubled := n * 2; END$$;
        )SQL")));
        main = std::make_unique<TfrmMain>();
        QVERIFY(sqltest::showMain(*main));
        session = sqltest::openSession(*main, db);
        TfrmExecProc::Register();
    }
    void cleanupTestCase()
    {
        if (session)
            session->close();
        // No event loop runs between these lines, so objects waiting for deleteLater() are
        // destroyed here, ahead of the main window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }

    // The statement and the bound values for typed values, routine by
    // routine: names always quoted, always with the schema; an empty scalar
    // is NULL, an array the list between braces; a function's OUT and TABLE
    // columns are no arguments, a procedure's OUT gets a placeholder; a
    // pseudo-type's value carries its own type.
    void makeExecSQL_data()
    {
        // typed holds one entry for each row of the tree, values only what is bound, so the two
        // lists can differ in length.
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("values");   // "<null>" for NULL
        QTest::newRow("no arguments") << "public.f0()" << QStringList() << "SELECT * \n  FROM \"public\".\"f0\"()" << QStringList();
        // The apostrophe is expected back single: a bound value is not escaped, since it never
        // becomes part of the statement.
        QTest::newRow("other schema") << "\"Other Schema\".\"Add\"(int, text)" << QStringList{"1", "it's"}
                                      << "SELECT * \n  FROM \"Other Schema\".\"Add\"(CAST(:P1 AS integer), CAST(:P2 AS text))"
                                      << QStringList{"1", "it's"};
        QTest::newRow("empty is null") << "\"Other Schema\".\"Add\"(int, text)" << QStringList{"", "5"}
                                       << "SELECT * \n  FROM \"Other Schema\".\"Add\"(CAST(:P1 AS integer), CAST(:P2 AS text))"
                                       << QStringList{"<null>", "5"};
        // The result goes through array_to_string with chr(10), one element to a line, which the
        // array case of runs() then sees in the output pane.
        QTest::newRow("array") << "public.arr(int[])" << QStringList{"1,2,3"}
                               << "SELECT array_to_string(r, chr(10))\n  FROM \"public\".\"arr\"(CAST(:P1 AS integer[])) AS r"
                               << QStringList{"{1,2,3}"};
        // Placeholders are numbered across the whole call, not per argument: the fields of p take
        // P1 and P2 inside ROW, and n goes on with P3.
        QTest::newRow("composite") << "public.comp(\"Other Schema\".pair, int)" << QStringList{"1", "a", "2"}
                                   << "SELECT * \n  FROM \"public\".\"comp\"(CAST(ROW(CAST(:P1 AS integer), CAST(:P2 AS text)) AS "
                                      "\"Other Schema\".pair), CAST(:P3 AS integer))"
                                   << QStringList{"1", "a", "2"};
        QTest::newRow("out arguments") << "public.outs(int)" << QStringList{"4", "", ""}
                                       << "SELECT * \n  FROM \"public\".\"outs\"(CAST(:P1 AS integer))" << QStringList{"4"};
        // The VARIADIC keyword hands the array over whole, so one placeholder is enough however
        // many elements were typed.
        QTest::newRow("variadic") << "public.vsum(int[])" << QStringList{"1,2"}
                                  << "SELECT * \n  FROM \"public\".\"vsum\"(VARIADIC CAST(:P1 AS integer[]))" << QStringList{"{1,2}"};
        // The signature names input types only, so doubled is missing from it, yet CALL still
        // needs a third argument: the unbound NULL.
        QTest::newRow("procedure") << "public.keep(text, int)" << QStringList{"v", "1", ""}
                                   << "CALL \"public\".\"keep\"(CAST(:P1 AS text), CAST(:P2 AS integer), NULL)" << QStringList{"v", "1"};
        // The quotes belong to the name, so each is doubled inside the quoted identifier: the name
        // "q" is written with three quotes on either side.
        QTest::newRow("name that looks quoted") << "public.\"\"\"q\"\"\"()" << QStringList()
                                                << "SELECT * \n  FROM \"public\".\"\"\"q\"\"\"()" << QStringList();
        // A plain number is written into the statement instead of being bound, which leaves its
        // type to the server; runs() sees integer:5 for it. The list of bound values is therefore
        // empty.
        QTest::newRow("polymorphic number") << "public.poly(anyelement)" << QStringList{"5"}
                                            << "SELECT * \n  FROM \"public\".\"poly\"(5)" << QStringList();
        // Begins with a digit but is no number as a whole, so it is bound like other text.
        QTest::newRow("polymorphic text") << "public.poly(anyelement)" << QStringList{"5 apples"}
                                          << "SELECT * \n  FROM \"public\".\"poly\"(CAST(:P1 AS text))"
                                          << QStringList{"5 apples"};
        // The part after the double colon becomes the cast, in lower case, and only 2024-01-02 is
        // bound.
        QTest::newRow("polymorphic with its type") << "public.poly(anyelement)" << QStringList{"2024-01-02::DATE"}
                                                   << "SELECT * \n  FROM \"public\".\"poly\"(CAST(:P1 AS date))"
                                                   << QStringList{"2024-01-02"};
    }
    void makeExecSQL()
    {
        QFETCH(QString, signature);
        if (signature.contains(QLatin1String("keep")))
            QX_SKIP_BEFORE(140000, "a procedure with an OUT parameter");
        QFETCH(QStringList, typed);
        QFETCH(QString, sql);
        QFETCH(QStringList, values);
        TfrmExecProc *w = open(signature);
        QVERIFY(w);
        typeAll(w, typed);
        QTest::keyClick(w->txtParam, Qt::Key_Up);   // the last value is stored on leaving it
        const TfrmExecProc::ExecStatement st = w->MakeExecSQL();
        QCOMPARE(st.sql, sql);
        // A missing value prints as <null> and an empty string as nothing, so binding an empty
        // string where NULL is due fails the comparison.
        QStringList got;
        for (const auto &v : st.values)
            got << (v ? *v : QStringLiteral("<null>"));
        QCOMPARE(got, values);
        // The next data row may ask for the same routine, as the two Add rows do, and a window
        // still open would be handed back with its old values.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Real runs: what the output pane shows after the run button, and what
    // the server keeps.
    void runs_data()
    {
        // The expected output is a heading, a RESULT line and then a line for each argument row
        // with the value as it was typed.
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("output");
        QTest::newRow("set-returning") << "public.rows(int)" << QStringList{"3"}
                                       << "【 実行後パラメータ値 】\nRESULT : 1\t2\t3\nn : 3";
        // Columns and records are both joined by tabs, so the records (1, v1) and (2, v2) read as
        // one run of four values. k and v are listed below as rows without a value.
        QTest::newRow("table") << "public.tab(int)" << QStringList{"2", "", ""}
                               << "【 実行後パラメータ値 】\nRESULT : 1\tv1\t2\tv2\nn : 2\nk : \nv : ";
        QTest::newRow("array") << "public.arr(int[])" << QStringList{"1,2"}
                               << "【 実行後パラメータ値 】\nRESULT : 1\n2\n9\na : 1,2";
        // The function joins b, a and n, so x, 1 and 5 give x15; fields swapped on the way would
        // give another text.
        QTest::newRow("composite") << "public.comp(\"Other Schema\".pair, int)" << QStringList{"1", "x", "5"}
                                   << "【 実行後パラメータ値 】\nRESULT : x15\np.a : 1\np.b : x\nn : 5";
        QTest::newRow("out arguments") << "public.outs(int)" << QStringList{"4", "", ""}
                                       << "【 実行後パラメータ値 】\nRESULT : 8\ty4\na : 4\nx : \ny : ";
        QTest::newRow("void") << "public.nothing(text)" << QStringList{"from void"}
                              << "【 実行後パラメータ値 】\nRESULT : \nv : from void";
        // n goes in as 41 and comes back as 42, with doubled 84. Both results stand on the RESULT
        // line, while the line for n keeps the typed 41.
        QTest::newRow("procedure") << "public.keep(text, int)" << QStringList{"from call", "41", ""}
                                   << "【 実行後パラメータ値 】\nRESULT : 42\t84\nv : from call\nn : 41\ndoubled : ";
        // the function chosen runs, not another one the name could reach
        QTest::newRow("name with quotes") << "public.\"\"\"q\"\"\"()" << QStringList()
                                          << "【 実行後パラメータ値 】\nRESULT : quoted";
        QTest::newRow("plain name") << "public.q()" << QStringList() << "【 実行後パラメータ値 】\nRESULT : plain";
        // The argument has no name, so its row is labelled by position, $1.
        QTest::newRow("own schema before pg_catalog") << "public.lower(text)" << QStringList{"ABC"}
                                                      << "【 実行後パラメータ値 】\nRESULT : own lower of ABC\n$1 : ABC";
        QTest::newRow("polymorphic number") << "public.poly(anyelement)" << QStringList{"5"}
                                            << "【 実行後パラメータ値 】\nRESULT : integer:5\n$1 : 5";
        QTest::newRow("polymorphic text stays a value") << "public.poly(anyelement)"
                                                        << QStringList{"x'); DROP TABLE public.log; --"}
                                                        << "【 実行後パラメータ値 】\nRESULT : text:x'); DROP TABLE public.log; --"
                                                           "\n$1 : x'); DROP TABLE public.log; --";
        // The server receives the date alone, but the argument line shows the typed text with its
        // type suffix.
        QTest::newRow("polymorphic with its type") << "public.poly(anyelement)" << QStringList{"2024-01-02::date"}
                                                   << "【 実行後パラメータ値 】\nRESULT : date:2024-01-02\n$1 : 2024-01-02::date";
        QTest::newRow("polymorphic array") << "public.polyarr(anyarray)" << QStringList{"{1,2}::int[]"}
                                           << "【 実行後パラメータ値 】\nRESULT : integer[]:{1,2}\n$1 : {1,2}::int[]";
    }
    void runs()
    {
        QFETCH(QString, signature);
        if (signature.contains(QLatin1String("keep")))
            QX_SKIP_BEFORE(140000, "a procedure with an OUT parameter");
        QFETCH(QStringList, typed);
        QFETCH(QString, output);
        TfrmExecProc *w = open(signature);
        QVERIFY(w);
        typeAll(w, typed);
        QCOMPARE(run(w), QStringList{QStringLiteral("プログラムを実行しました。")});
        QCOMPARE(w->ExecStatus, esEndComplite);
        QCOMPARE(w->txtOutput->toPlainText(), output);
        // Asked after each run: the log table must still exist, which matters most for the row
        // whose value spells out a DROP TABLE.
        QCOMPARE(value(QStringLiteral("SELECT to_regclass('public.log') IS NOT NULL")), QStringLiteral("t"));
        // Both routines insert their first argument into log. Exactly one row is expected, which
        // holds because each runs once here with a text of its own, and makeExecSQL only builds
        // statements. Finding it from another connection shows that the run was committed.
        if (signature.contains(QLatin1String("nothing")) || signature.contains(QLatin1String("keep")))
            QCOMPARE(value(QStringLiteral("SELECT count(*) FROM public.log WHERE v = '%1'").arg(typed.first())),
                     QStringLiteral("1"));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A typed value is a value, whatever it holds: SQL in it is not run,
    // the server refuses it as a value, and the window says so.
    void typedSqlStaysAValue()
    {
        TfrmExecProc *w = open(QStringLiteral("public.rows(int)"));
        QVERIFY(w);
        typeAll(w, {QStringLiteral("1)); DROP TABLE public.log; --")});
        const QStringList messages = run(w);
        QCOMPARE(messages.size(), 1);
        // These words come from the server, so the check needs its messages in English.
        QVERIFY2(messages.first().contains(QStringLiteral("invalid input syntax")), qPrintable(messages.first()));
        QCOMPARE(w->ExecStatus, esEndError);
        QCOMPARE(value(QStringLiteral("SELECT to_regclass('public.log') IS NOT NULL")), QStringLiteral("t"));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One window per routine: the second request brings the first forward.
    // Arguments named alike (" a" and a) read apart, the one with the
    // blank in double quotes; each value reaches its own argument.
    void twinArgumentsApart()
    {
        // The first argument is weighted by ten to tell the two apart: 1 and 2 give 12, and
        // swapped they would give 21.
        qxtest::execOn(db, QStringLiteral("CREATE FUNCTION public.tw8(\" a\" int, a int) RETURNS int LANGUAGE sql "
                                          "AS 'SELECT $1 * 10 + $2'"));
        TfrmExecProc *w = open(QStringLiteral("public.tw8(int,int)"));
        QVERIFY(w);
        QStringList shown;
        for (QTreeWidgetItemIterator it(w->lstParam); *it; ++it) {
            if (*it == w->lstParam->Node(0))
                continue;
            // Reads what is painted in the row rather than the stored text, since the quotes
            // around the name with the blank matter to the user's eye.
            shown << qxtest::paintedText(w->lstParam, w->lstParam->indexFromItem(*it));
        }
        QCOMPARE(shown, (QStringList{"\" a\"", "a"}));
        typeAll(w, {QStringLiteral("1"), QStringLiteral("2")});
        QCOMPARE(run(w), QStringList{QStringLiteral("プログラムを実行しました。")});
        QVERIFY2(w->txtOutput->toPlainText().contains(QLatin1String("12")), qPrintable(w->txtOutput->toPlainText()));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void oneWindowPerRoutine()
    {
        TfrmExecProc *a = open(QStringLiteral("public.rows(int)"));
        TfrmExecProc *b = open(QStringLiteral("public.rows(int)"));
        QCOMPARE(a, b);
        // One close is enough, as a and b were just found to be the same window.
        a->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The .moc include below is needed because the class with Q_OBJECT is defined in this .cpp file.
QX_TEST_MAIN(TestExecProc)
#include "tst_execproc.moc"
