// Two overloads whose argument types share a name, f(public.text) beside
// f(pg_catalog.text), in the session's own schema: the object list and the
// dependency matrix show them apart, and every command on one row (drop,
// rename, grant, revoke, comment check, open with its references, run)
// reaches the function that row holds, driven by the user's keys and
// clicks; the other is read back untouched by a connection of the test's
// own.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "editors/ddlrun/objopsrun.h"
#include "editors/grant/fgrant.h"
#include "editors/matrix/fmatrix.h"
#include "editors/frames/rcross.h"
#include "editors/objwindows.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_rows.h"
#include "shell/objectops/objectops.h"
#include "sqltools/comment/fcomment.h"
#include "sqltools/procexec/fexecproc.h"
#include "sqltools/source/fsource.h"
#include "sqltools/sqlwindow/fsql.h"
#include "editors/frames/rgrant.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "platform/ui/qxdialogs.h"
#include "platform/pg/pgquery.h"

#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QTreeWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// The session's schema holds a composite type named text: f(public.text)
// and f(pg_catalog.text) differ only in their type's schema. Each body
// holds a comment of its own; the grantee of the revoke holds EXECUTE on
// both.
const char *FixtureSQL = R"SQL(
DROP SCHEMA public CASCADE;
CREATE SCHEMA public;
CREATE TYPE public.text AS (a int);
CREATE FUNCTION public.f(x public.text) RETURNS int LANGUAGE sql AS $$SELECT 1101 -- composite body
$$;
CREATE FUNCTION public.f(x pg_catalog.text) RETURNS int LANGUAGE sql AS $$SELECT 2202 -- builtin body
$$;
COMMENT ON FUNCTION public.f(public.text) IS 'composite';
COMMENT ON FUNCTION public.f(pg_catalog.text) IS 'builtin';
GRANT EXECUTE ON FUNCTION public.f(public.text), public.f(pg_catalog.text) TO %1;
)SQL";

} // namespace

// The rows share one database, two roles and one main window, made in initTestCase. What a row
// does to the functions is undone by init, which rebuilds the public schema before the next row.
// The functions therefore get new oids each time, so a test looks its oids up itself and must not
// keep them in a member. The tests log on to a session of their own below the main window and
// close it at the end; cleanup catches what an early return leaves open.
class TestFunctionOid : public QObject
{
    Q_OBJECT

    QString db;
    QString granted;   // holds EXECUTE on both functions from the start
    QString grantee;   // is given EXECUTE through the grant window
    // Made after the options and windows are set up and reset in cleanupTestCase, before the
    // database is dropped, so that no session window outlives its database.
    std::unique_ptr<TfrmMain> main;

    // Reads through a Peer on the test database, not through the session under test. A change made
    // in the session therefore shows here only once it is committed, and the session's search path
    // has no effect on the answer.
    QString value(const QString &sql) { return qxtest::Peer(db).value(sql); }
    // What a command could change on a function, read by its oid: name,
    // comment and access list ("" once it is gone).
    QString state(const QString &oid)
    {
        // For the fixture's first function the text starts with "f|composite|" and goes on with
        // the access list. The two coalesce calls matter: in SQL a NULL joined with || makes the
        // whole result NULL, so a function without a comment or with an untouched access list
        // would otherwise look like one that is gone.
        return value(QStringLiteral("SELECT p.proname || '|' || coalesce(obj_description(p.oid, 'pg_proc'), '') || '|' "
                                    "|| coalesce(p.proacl::text, '') FROM pg_proc p WHERE p.oid = %1")
                         .arg(oid));
    }
    // Whether `role` holds an item of the function's access list.
    QString holds(const QString &oid, const QString &role)
    {
        // aclexplode gives one record for each privilege and grantee, and a function has EXECUTE
        // alone, so the tests read "1" for held and "0" for not held. What PUBLIC may do is listed
        // under grantee 0 and is not counted for the role. The role has to exist, as the cast to
        // regrole fails otherwise.
        return value(QStringLiteral("SELECT count(*) FROM pg_proc p, aclexplode(p.proacl) a "
                                    "WHERE p.oid = %1 AND a.grantee = '%2'::regrole")
                         .arg(oid, role));
    }
    // The list's row of the function of this oid.
    static TqxListItem *rowOf(TfrmObject *s, const QString &oid)
    {
        // The oid is compared as text with subitem 8. Caption and name cannot serve here, because
        // both overloads are called f.
        for (int i = 0; i < s->lstObject->ItemCount(); ++i)
            if (s->lstObject->Item(i)->SubItem(8) == oid)
                return s->lstObject->Item(i);
        // No such row gives null, which clickRow turns into false and the callers check with
        // QVERIFY.
        return nullptr;
    }
    static bool clickRow(TfrmObject *s, TqxListItem *row)
    {
        // The null test lets a caller pass the result of rowOf or listRow straight in: a row that
        // is not listed fails the test instead of being dereferenced.
        return row && qxtest::clickCell(s->lstObject, s->lstObject->model()->index(row->Index(), 0));
    }
    template <class W>
    QList<W *> windows() const
    {
        // findChildren searches the whole tree below the main window, so windows of a session are
        // found as well. Hidden ones are left out, which lets a test count the windows the user
        // has in front of them.
        QList<W *> out;
        for (W *w : main->findChildren<W *>())
            if (w->isVisible())
                out << w;
        return out;
    }

    // Runs SET search_path TO public, pg_catalog in an SQL window of the
    // session: a bare "text" now reads as public.text there.
    static void publicBeforeCatalog(TfrmObject *s)
    {
        auto *sql = new TfrmSQL(s);
        QVERIFY(qxtest::makeActive(sql->txtSQL));
        QTest::mouseClick(sql->txtSQL->viewport(), Qt::LeftButton);
        // PostgreSQL searches pg_catalog before the listed schemas unless the path names it.
        // Naming it after public is what makes public.text win over the built-in type; "public"
        // alone would leave a bare "text" as it was.
        QTest::keyClicks(sql->txtSQL, QStringLiteral("SET search_path TO public, pg_catalog"));
        // In place before the click, because a modal dialog holds up the code that opened it until
        // it is answered. The empty list means no special steps, so Enter answers whatever comes
        // up.
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        QToolButton *run = sql->findChild<QToolButton *>(QStringLiteral("btnExec"));
        QVERIFY(run && run->isEnabled());
        QTest::mouseClick(run, Qt::LeftButton);
        // Asked on the session's own connection: search_path belongs to one connection, and a Peer
        // would report its own setting.
        const auto path = [s] {
            pg::Query q(&s->dbsMain);
            q.setSQL(QStringLiteral("SELECT current_setting('search_path')"));
            q.open();
            return q.fields(0).asString();
        };
        // The query is repeated until the new path shows or the wait runs out, so callers go on
        // with the path in force.
        QTRY_COMPARE(path(), QStringLiteral("public, pg_catalog"));
        qxtest::discardWindow(sql);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        RegisterViewSeqSchemaWindows();
        TfrmSource::Register();
        TfrmComment::Register();
        TfrmExecProc::Register();
        // Roles belong to the whole server and not to one database, so the process id keeps two
        // test runs on the same server apart. Process 4711, for example, uses fo_held_4711 and
        // fo_given_4711.
        const QString suffix = QStringLiteral("_") + QString::number(QCoreApplication::applicationPid());
        granted = QStringLiteral("fo_held") + suffix;
        grantee = QStringLiteral("fo_given") + suffix;
        // The roles come before the first init, whose fixture grants EXECUTE to the first of them.
        // They need no log-on, as they appear in access lists and do not open sessions.
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 NOLOGIN").arg(granted, grantee));
        db = qxtest::createDatabase(QStringLiteral("funcoid"));
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    void cleanupTestCase()
    {
        // The order counts. The main window goes first with its sessions, then the database, and
        // the roles last: PostgreSQL refuses to drop a role while an access list in some database
        // still names it.
        main.reset();
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1, %2").arg(granted, grantee));
    }
    void init()
    {
        // The options are global and overloadsReadApart changes TreeData, so they are set afresh
        // before each row, whatever the row before left behind.
        qxOption.UpdateToCommit = true;
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxOption.TreeData = true;
        // No responder stands in for the dialogs, so that questions and messages come up as the
        // user sees them and DialogKeys answers them by keys.
        qxui::Dialogs::setResponder(nullptr);
        // Dropping public with CASCADE also removes the views, procedures and further functions
        // that earlier tests added there. A schema beside public survives this, so a test that
        // makes one has to drop it itself.
        qxtest::execOn(db, QString::fromUtf8(FixtureSQL).arg(granted));
    }

    // The two rows read apart in the argument column of either layout: a
    // type outside pg_catalog with its schema, the session's own included.
    void overloadsReadApart_data()
    {
        QTest::addColumn<bool>("treeData");
        QTest::newRow("detailed") << true;
        QTest::newRow("short") << false;
    }
    void overloadsReadApart()
    {
        QFETCH(bool, treeData);
        // Set before the log-on, so the list is laid out and filled under this setting from the
        // start.
        qxOption.TreeData = treeData;
        // Both type names are written with their schema, so the cast finds the right overload
        // under any search path.
        const QString compositeOid = value(QStringLiteral("SELECT 'public.f(public.text)'::regprocedure::oid"));
        const QString builtinOid = value(QStringLiteral("SELECT 'public.f(pg_catalog.text)'::regprocedure::oid"));
        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        qxtest::showNode(s, {QStringLiteral("public"), QStringLiteral("FUNCTION")});
        // The function counts subitems, while column 0 of the list is the caption, so subitem n
        // stands in column n + 1. The heading is checked next, so a shifted layout fails there and
        // not with a puzzling cell text.
        const int argColumn = objlist::FunctionArgumentsSubItem(s->g_TreeDispState, qxOption.TreeData) + 1;
        QCOMPARE(s->lstObject->Column(argColumn).Caption, QStringLiteral("引数"));
        // Takes the text as painted and not the stored value, since telling the rows apart by eye
        // is the point. A missing row yields "(no row)", which then appears in the failed
        // comparison.
        const auto shown = [&](const QString &oid) {
            TqxListItem *row = rowOf(s, oid);
            return row ? qxtest::paintedText(s->lstObject, s->lstObject->model()->index(row->Index(), argColumn))
                       : QStringLiteral("(no row)");
        };
        QCOMPARE(shown(compositeOid), QStringLiteral("public.text"));
        QCOMPARE(shown(builtinOid), QStringLiteral("text"));
        qxtest::closeSession(s);
    }

    // The dependency matrix of a view over both functions: a column for
    // each, read apart (one column for both before).
    void matrixTellsOverloadsApart()
    {
        // The typed NULLs decide which overload each call binds to, so the view depends on both
        // functions. It has to exist before the VIEW node is shown, since that is when the list is
        // filled.
        qxtest::execOn(db, QStringLiteral("CREATE VIEW public.uses_both AS SELECT public.f(NULL::public.text) AS a, "
                                          "public.f(NULL::pg_catalog.text) AS b"));
        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        qxtest::showNode(s, {QStringLiteral("public"), QStringLiteral("VIEW")});
        QVERIFY(clickRow(s, qxtest::listRow(s, QStringLiteral("uses_both"))));
        s->mnuObjectClick();
        QVERIFY(s->actMatrix->isEnabled());
        s->actMatrix->trigger();
        const QList<TfrmMatrix *> open = windows<TfrmMatrix>();
        QCOMPARE(open.size(), 1);
        TfrmMatrix *m = open.first();
        // The tab is clicked only if another page is in front; the wait below covers both cases.
        if (m->pagMatrix->currentWidget() != m->tabObject1) {
            QTabBar *tabs = m->pagMatrix->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(m->pagMatrix->indexOf(m->tabObject1)).center());
        }
        QTRY_COMPARE(m->pagMatrix->currentWidget(), m->tabObject1);
        QStringList related;
        // The related objects start at column 2, and row 1 of the grid holds their names.
        for (int c = 2; c < m->Grid().colCount(); ++c)
            related << m->Grid().text(c, 1);
        // Sorting takes the column order out of the test: "f(public.text)" comes before "f(text)",
        // and "text" is last.
        related.sort();
        // (and the type public.text, which the view's casts name)
        QCOMPARE(related, (QStringList{QStringLiteral("f(public.text)"), QStringLiteral("f(text)"), QStringLiteral("text")}));
        qxtest::discardWindow(m);
        qxtest::closeSession(s);
    }

    // What a failed row left open goes before the next row.
    void cleanup()
    {
        // The windows are collected first and discarded afterwards, since discarding changes the
        // tree being searched. The guarded pointers turn null if a window goes away together with
        // an earlier one, and such entries are skipped.
        QList<QPointer<QWidget>> left;
        for (QWidget *w : main->findChildren<QWidget *>())
            if (qobject_cast<TfrmComment *>(w) || qobject_cast<TfrmExecProc *>(w) || qobject_cast<TfrmSource *>(w)
                || qobject_cast<TfrmGrant *>(w) || qobject_cast<TfrmMatrix *>(w))
                left << w;
        for (const QPointer<QWidget> &w : left)
            if (w)
                qxtest::discardWindow(w);
        // Sessions come after the windows opened from them, again through guarded pointers.
        QList<QPointer<TfrmObject>> sessions;
        for (TfrmObject *s : main->findChildren<TfrmObject *>())
            sessions << s;
        for (const QPointer<TfrmObject> &s : sessions)
            if (s)
                qxtest::closeSession(s);
    }

    // The source window of one of them, its session's search path changed
    // afterwards in an SQL window (public before pg_catalog: a bare "text"
    // now reads as public.text): its delete and the privilege it takes away
    // reach the function of its oid. The text the window loaded before the
    // change reads as the other function now; compiled, it would replace
    // that one, which is asked first (Enter: No, nothing is kept).
    void sourceWindowReachesItsOwnFunction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("composite");
        // Three actions for both functions make six rows. The two revoke actions differ in the
        // answer to the question whether the other function may be replaced: Enter for refusing, Y
        // for replacing.
        for (const char *action : {"delete", "revoke refusing", "revoke replacing"})
            for (const bool composite : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 f(%2)")
                                             .arg(QLatin1String(action),
                                                  composite ? QStringLiteral("public.text") : QStringLiteral("text"))))
                    << QString::fromLatin1(action) << composite;
    }
    void sourceWindowReachesItsOwnFunction()
    {
        QFETCH(QString, action);
        QFETCH(bool, composite);
        const QString compositeOid = value(QStringLiteral("SELECT 'public.f(public.text)'::regprocedure::oid"));
        const QString builtinOid = value(QStringLiteral("SELECT 'public.f(pg_catalog.text)'::regprocedure::oid"));
        const QString target = composite ? compositeOid : builtinOid;
        const QString other = composite ? builtinOid : compositeOid;
        const QString targetBefore = state(target);
        const QString otherBefore = state(other);
        // The other function's body is kept besides its state, because state holds name, comment
        // and access list and would not show a replaced body.
        const QString otherBody = value(QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = %1").arg(other));

        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        qxtest::showNode(s, {QStringLiteral("public"), QStringLiteral("FUNCTION")});
        QVERIFY(clickRow(s, rowOf(s, target)));
        s->mnuObjectClick();
        QVERIFY(s->actOpenSource->isEnabled());
        s->actOpenSource->trigger();
        const QList<TfrmSource *> open = windows<TfrmSource>();
        QCOMPARE(open.size(), 1);
        QPointer<TfrmSource> w = open.first();
        // Ties the window to its function before the path changes. All that follows relies on the
        // window holding this oid.
        QCOMPARE(QString::number(w->L_intOID), target);
        const bool revoke = action.startsWith(QLatin1String("revoke"));
        if (revoke) {
            // the privilege page, as it opens
            QVERIFY(qxtest::makeActive(w));
            QTabBar *tabs = w->pagObject->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(w->pagObject->indexOf(w->tabGrant)).center());
            QTRY_COMPARE(w->pagObject->currentWidget(), w->tabGrant);
        }

        // the session's search path changed in its SQL window
        const qxtest::DialogKeys::Step enter = qxtest::DialogKeys::key(Qt::Key_Return);
        // The window must be open by now: its text was loaded under the old path, and the test is
        // about that text meeting the new one. From here on a bare "text" in this session means
        // public.text.
        publicBeforeCatalog(s);
        // The SQL window had the focus, so the source window is made the active one again before
        // its buttons are used.
        QVERIFY(qxtest::makeActive(w));
        QStringList said;
        if (action == QLatin1String("delete")) {
            // the question's default is No: Tab to Yes and press it
            const qxtest::DialogKeys::Step yes = [](QDialog *d) {
                QTest::keyClick(d, Qt::Key_Tab);
                QTest::keyClick(d->focusWidget(), Qt::Key_Space);
            };
            // The first dialog gets the Tab and Space that choose Yes, those after it get Enter.
            // The texts are recorded in order: entry 0 is the question, entry 1 the message on the
            // outcome.
            qxtest::DialogKeys keys({yes}, enter);
            QTest::mouseClick(w->tolMain->widgetForAction(w->actDelete), Qt::LeftButton);
            said = keys.texts;
            // value(1) gives an empty string if there was no second dialog, so the check fails
            // with the recorded texts instead of reading past the end.
            QVERIFY2(said.value(1).contains(QStringLiteral("オブジェクトが削除されました。")), qPrintable(said.join(QLatin1Char('|'))));
            QCOMPARE(state(target), QString());
            QCOMPARE(state(other), otherBefore);
        } else {
            // the role's EXECUTE taken away on the page, by clicks
            TfraGrant *f = w->fraGrant;
            // Stays -1 if the role has no row on the page; the check after the loop stops the test
            // before the index is used.
            int at = -1;
            for (int i = 0; i < f->lstGrant->ItemCount(); ++i)
                if (f->lstGrant->Item(i)->Caption() == granted)
                    at = i;
            QVERIFY(at >= 0);
            QVERIFY(qxtest::clickCell(f->lstGrant, f->lstGrant->model()->index(at, 0)));
            int exec = -1;
            for (int i = 0; i < f->chkGrant->count(); ++i)
                if (f->chkGrant->item(i)->text().startsWith(QStringLiteral("EXECUTE")))
                    exec = i;
            QVERIFY(exec >= 0);
            // Half a slot's width from the left is the middle of the first box of the line. A
            // click further right would land in another box or on the text.
            QVERIFY(qxtest::clickCellAt(f->chkGrant, f->chkGrant->indexFromItem(f->chkGrant->item(exec)),
                                        f->chkGrant->SlotWidth() / 2));
            const bool replacing = action == QLatin1String("revoke replacing");
            // the question Y or Enter, every message Enter
            qxtest::DialogKeys keys({}, [replacing](QDialog *d) {
                bool question = false;
                for (QLabel *l : d->findChildren<QLabel *>())
                    question = question || l->text().contains(QStringLiteral("置き換えますか"));
                QTest::keyClick(d, question && replacing ? Qt::Key_Y : Qt::Key_Return);
            });
            QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
            said = keys.texts;
            // the other function is replaced only where the user said so
            const bool asked = !said.filter(QStringLiteral("置き換えますか")).isEmpty();
            // The page's text for the built-in overload writes its type as a bare "text", which
            // now reads as public.text and so names the composite overload: the question comes up.
            // The composite one's text carries the schema and still names itself, so nothing is
            // asked.
            QCOMPARE(asked, !composite);
            if (asked)
                QVERIFY2(said.constFirst().contains(QStringLiteral("public.f(public.text)")), qPrintable(said.constFirst()));
            // kept says whether the compile went through. Composite: not asked, so it did and the
            // role's EXECUTE is gone. Built-in with Y: asked and agreed, gone as well. Built-in
            // with Enter: refused, so the role still holds EXECUTE.
            const bool kept = !asked || replacing;
            QCOMPARE(holds(target, granted), kept ? QStringLiteral("0") : QStringLiteral("1"));
            // The other function keeps its grant in all cases, even when its body is replaced,
            // because CREATE OR REPLACE FUNCTION leaves the access list as it is.
            QCOMPARE(holds(other, granted), QStringLiteral("1"));
            // The comparison is made by the server, which answers "t" or "f". QuoteLiteral is
            // needed because the body goes into the statement as a string.
            QCOMPARE(value(QStringLiteral("SELECT prosrc = %1 FROM pg_proc WHERE oid = %2")
                               .arg(QuoteLiteral(otherBody), other)),
                     asked && replacing ? QStringLiteral("f") : QStringLiteral("t"));
            // A refusal must be complete: name, comment and access list of the window's own
            // function are also as before.
            if (!kept)
                QCOMPARE(state(target), targetBefore);
            // The compile may have closed the window; the guarded pointer is null then and there
            // is nothing to discard.
            if (w)
                qxtest::discardWindow(w);
        }
        qxtest::closeSession(s);
    }

    // The source window of one overload open, the search path changed: the
    // other's row opens a window of its own on its own function, not the
    // first one brought to the front (their argument texts now read alike).
    void sourceWindowsOfOverloadsOpenApart_data()
    {
        QTest::addColumn<bool>("compositeFirst");
        QTest::newRow("f(public.text) first") << true;
        QTest::newRow("f(text) first") << false;
    }
    void sourceWindowsOfOverloadsOpenApart()
    {
        QFETCH(bool, compositeFirst);
        const QString compositeOid = value(QStringLiteral("SELECT 'public.f(public.text)'::regprocedure::oid"));
        const QString builtinOid = value(QStringLiteral("SELECT 'public.f(pg_catalog.text)'::regprocedure::oid"));
        const QString first = compositeFirst ? compositeOid : builtinOid;
        const QString second = compositeFirst ? builtinOid : compositeOid;
        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        qxtest::showNode(s, {QStringLiteral("public"), QStringLiteral("FUNCTION")});
        const auto openSource = [&](const QString &oid) {
            QVERIFY(clickRow(s, rowOf(s, oid)));
            s->mnuObjectClick();
            QVERIFY(s->actOpenSource->isEnabled());
            s->actOpenSource->trigger();
        };
        openSource(first);
        publicBeforeCatalog(s);
        // Created after publicBeforeCatalog, which answers its own dialogs, so the texts gathered
        // here belong to the second opening alone. None is expected.
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        openSource(second);
        QVERIFY2(keys.texts.isEmpty(), qPrintable(keys.texts.join(QLatin1Char('|'))));
        QStringList oids;
        for (TfrmSource *w : windows<TfrmSource>()) {
            // If the second row had brought the first window to the front, one oid would be listed
            // instead of two and the comparison below would fail.
            oids << QString::number(w->L_intOID);
            // each shows its own function's body
            QVERIFY(w->txtSource->text().contains(QString::number(w->L_intOID) == compositeOid
                                                      ? QStringLiteral("composite body")
                                                      : QStringLiteral("builtin body")));
        }
        // Neither the order of the windows nor that of the oids is fixed, so both lists are sorted
        // as text before they are compared.
        oids.sort();
        QStringList both{first, second};
        both.sort();
        QCOMPARE(oids, both);
        qxtest::closeSession(s);
    }

    // The execution window opened from a row: its title writes the argument
    // types as the object list does, a type of the session's schema bare
    // unless pg_catalog has a type of that name (public.text beside text).
    void runWindowTitleTypes_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("shown");
        // The first column is the signature that finds the function on the server, the second the
        // form expected in the title. The last row has a space in its schema name, which needs
        // quotes in the signature and is shown without them.
        QTest::newRow("session schema type") << QStringLiteral("public.g(public.表型)") << QStringLiteral("g(表型)");
        QTest::newRow("catalog's name in the session schema")
            << QStringLiteral("public.f(public.text)") << QStringLiteral("f(public.text)");
        QTest::newRow("catalog type") << QStringLiteral("public.f(pg_catalog.text)") << QStringLiteral("f(text)");
        QTest::newRow("other schema type") << QStringLiteral("public.g(\"O s\".\"表型\")")
                                           << QStringLiteral("g(O s.表型)");
    }
    void runWindowTitleTypes()
    {
        QFETCH(QString, signature);
        QFETCH(QString, shown);
        // The schema "O s" lies outside public and outlives init, hence DROP SCHEMA IF EXISTS
        // before it is made again. The two g functions differ only in the schema of their argument
        // type.
        qxtest::execOn(db, QStringLiteral("CREATE TYPE public.表型 AS (a int);"
                                          "CREATE FUNCTION public.g(x public.表型) RETURNS int LANGUAGE sql AS 'SELECT 1';"
                                          "DROP SCHEMA IF EXISTS \"O s\" CASCADE; CREATE SCHEMA \"O s\";"
                                          "CREATE TYPE \"O s\".\"表型\" AS (a int);"
                                          "CREATE FUNCTION public.g(x \"O s\".\"表型\") RETURNS int LANGUAGE sql AS 'SELECT 2'"));
        const QString oid = value(QStringLiteral("SELECT %1::regprocedure::oid").arg(QuoteLiteral(signature)));
        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        qxtest::showNode(s, {QStringLiteral("public"), QStringLiteral("FUNCTION")});
        QVERIFY(clickRow(s, rowOf(s, oid)));
        s->mnuObjectClick();
        QVERIFY(s->actExec->isEnabled());
        s->actExec->trigger();
        const QList<TfrmExecProc *> open = windows<TfrmExecProc>();
        QCOMPARE(open.size(), 1);
        const QString title = open.first()->windowTitle();
        // The closing bracket is part of the text looked for, and so is the opening one:
        // "public.f(text)" is not found in "public.f(public.text)", so the wrong form cannot pass.
        QVERIFY2(title.contains(QStringLiteral("public.") + shown), qPrintable(title));
        qxtest::discardWindow(open.first());
        qxtest::closeSession(s);
    }

    // A procedure's EXECUTE given and taken away on the source window's
    // privilege page and in the bulk grant window, by clicks and keys: the
    // server refuses FUNCTION for a procedure, so each statement must name it
    // as PROCEDURE. The access list is read back from the server.
    void procedurePrivilegesByKeys_data()
    {
        QTest::addColumn<bool>("sourcePage");   // else the bulk grant window
        QTest::addColumn<bool>("grant");        // else revoke
        QTest::newRow("source page grant") << true << true;
        QTest::newRow("source page revoke") << true << false;
        QTest::newRow("bulk grant") << false << true;
        QTest::newRow("bulk revoke") << false << false;
    }
    void procedurePrivilegesByKeys()
    {
        QFETCH(bool, sourcePage);
        QFETCH(bool, grant);
        // PostgreSQL has procedures from version 11 on; on an older server the CREATE PROCEDURE
        // below would fail.
        QX_SKIP_BEFORE(110000, "a procedure");
        qxtest::execOn(db, QStringLiteral("CREATE PROCEDURE public.pp(x int) LANGUAGE sql AS $$SELECT 1$$;"
                                          "GRANT EXECUTE ON PROCEDURE public.pp(int) TO %1").arg(granted));
        const QString oid = value(QStringLiteral("SELECT 'public.pp(int)'::regprocedure::oid"));
        // A grant needs a role that holds nothing yet, a revoke one that does. The check that
        // follows makes sure of this starting point, so the final count shows a real change: 0 to
        // 1 or 1 to 0.
        const QString role = grant ? grantee : granted;
        QCOMPARE(holds(oid, role), grant ? QStringLiteral("0") : QStringLiteral("1"));

        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        // The procedure is looked for under the same FUNCTION node as the functions.
        qxtest::showNode(s, {QStringLiteral("public"), QStringLiteral("FUNCTION")});
        QVERIFY(clickRow(s, rowOf(s, oid)));
        s->mnuObjectClick();
        // Lives until the end of the test, so the texts of the whole way through either window are
        // there for the check on the server's refusal.
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        // the EXECUTE line of a check list, clicked in its left box
        const auto clickExecute = [](TqxCheckListBox *list) {
            int exec = -1;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text().startsWith(QStringLiteral("EXECUTE(")))
                    exec = i;
            QVERIFY(exec >= 0);
            QVERIFY(qxtest::clickCellAt(list, list->indexFromItem(list->item(exec)), list->SlotWidth() / 2));
        };
        // Gives the first row with this caption or -1, which the callers check before using it as
        // an index.
        const auto rowNamed = [](TqxListView *list, const QString &name) {
            for (int i = 0; i < list->ItemCount(); ++i)
                if (list->Item(i)->Caption() == name)
                    return i;
            return -1;
        };
        if (sourcePage) {
            QVERIFY(s->actOpenSource->isEnabled());
            s->actOpenSource->trigger();
            const QList<TfrmSource *> open = windows<TfrmSource>();
            QCOMPARE(open.size(), 1);
            QPointer<TfrmSource> w = open.first();
            QVERIFY(qxtest::makeActive(w));
            QTabBar *tabs = w->pagObject->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(w->pagObject->indexOf(w->tabGrant)).center());
            QTRY_COMPARE(w->pagObject->currentWidget(), w->tabGrant);
            TfraGrant *f = w->fraGrant;
            // The role has no privilege on the procedure yet, so the page is switched with this
            // button before the role's row is looked for. The click is near the left edge, where a
            // radio button has its circle.
            if (grant)
                QTest::mouseClick(f->rdoAll, Qt::LeftButton, {}, QPoint(8, f->rdoAll->height() / 2));
            const int at = rowNamed(f->lstGrant, role);
            QVERIFY(at >= 0);
            QVERIFY(qxtest::clickCell(f->lstGrant, f->lstGrant->model()->index(at, 0)));
            clickExecute(f->chkGrant);
            // On the source page the ticked box takes effect through the compile button, for a
            // grant as for a revoke.
            QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
            if (w)
                qxtest::discardWindow(w);
        } else {
            QVERIFY(s->actGrant->isEnabled());
            s->actGrant->trigger();
            auto *w = main->FindWindow<TfrmGrant>(s, TWindowObject(), false);
            QVERIFY(w);
            QVERIFY(qxtest::makeActive(w));
            // The two directions take different ways in this window. A grant chooses the role in
            // the user list, ticks EXECUTE and presses the button; a revoke selects the role's
            // existing entry in the list of grants and presses Delete.
            if (grant) {
                const int user = rowNamed(w->lstUser, role);
                QVERIFY(user >= 0);
                QVERIFY(qxtest::clickCell(w->lstUser, w->lstUser->model()->index(user, 0)));
                clickExecute(w->chkGrant);
                QWidget *button = w->findChild<QToolBar *>(QStringLiteral("tolMain"))->widgetForAction(w->actExec);
                QVERIFY(button && button->isEnabled());
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                const int at = rowNamed(w->lstGrant, role);
                QVERIFY(at >= 0);
                QVERIFY(qxtest::clickCell(w->lstGrant, w->lstGrant->model()->index(at, 0)));
                QTest::keyClick(w->lstGrant, Qt::Key_Delete);
            }
            qxtest::discardWindow(w);
        }
        const QString said = keys.texts.join(QLatin1Char('|'));
        // This is the server's complaint when a procedure is addressed as FUNCTION. Should the
        // server word it otherwise, the access list read next still shows that the statement had
        // no effect.
        QVERIFY2(!said.contains(QStringLiteral("is not a function")), qPrintable(said));
        QCOMPARE(holds(oid, role), grant ? QStringLiteral("1") : QStringLiteral("0"));
        qxtest::closeSession(s);
    }

    // Seven actions for both overloads make fourteen rows. Running each action on either function
    // shows that the command does not simply take the first one found by the name f.
    void actionReachesItsOwnFunction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("composite");   // the row of f(public.text), else of f(pg_catalog.text)
        for (const char *action : {"delete", "rename", "grant", "revoke", "comment check", "open", "run"})
            for (const bool composite : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 f(%2)")
                                             .arg(QLatin1String(action),
                                                  composite ? QStringLiteral("public.text") : QStringLiteral("text"))))
                    << QString::fromLatin1(action) << composite;
    }
    // The states of both functions are recorded first, one branch then carries out the action and
    // sets what the target should look like afterwards, and the end compares both with the server.
    // The expected state stays as recorded for comment check, open and run, is empty for delete,
    // and has a new name or access list for the others.
    void actionReachesItsOwnFunction()
    {
        QFETCH(QString, action);
        QFETCH(bool, composite);
        const QString compositeOid = value(QStringLiteral("SELECT 'public.f(public.text)'::regprocedure::oid"));
        const QString builtinOid = value(QStringLiteral("SELECT 'public.f(pg_catalog.text)'::regprocedure::oid"));
        const QString target = composite ? compositeOid : builtinOid;
        const QString other = composite ? builtinOid : compositeOid;
        const QString targetShown = composite ? QStringLiteral("public.text") : QStringLiteral("text");
        const QString ownBody = composite ? QStringLiteral("composite body") : QStringLiteral("builtin body");
        const QString otherBody = composite ? QStringLiteral("builtin body") : QStringLiteral("composite body");
        // Made before the log-on. Each view calls one overload, so a references page that looked
        // up by name would show both views and fail.
        if (action == QLatin1String("open"))
            // a view over each, for the source window's references
            qxtest::execOn(db, QStringLiteral("CREATE VIEW public.uses_composite AS SELECT public.f(NULL::public.text) AS v;"
                                              "CREATE VIEW public.uses_builtin AS SELECT public.f(NULL::pg_catalog.text) AS v"));
        const QString targetBefore = state(target);
        const QString otherBefore = state(other);

        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        qxtest::showNode(s, {QStringLiteral("public"), QStringLiteral("FUNCTION")});
        // the row that holds the function (how the rows read apart is
        // overloadsReadApart's matter)
        TqxListItem *row = rowOf(s, target);
        // Both rows must be present: with the twin missing from the list, an action could hit the
        // right function merely for lack of another.
        TqxListItem *twin = rowOf(s, other);
        QVERIFY(row && twin);

        // every message and question after the steps: Enter
        const qxtest::DialogKeys::Step enter = qxtest::DialogKeys::key(Qt::Key_Return);
        QString targetAfter = targetBefore;
        if (action == QLatin1String("delete")) {
            QVERIFY(clickRow(s, row));
            // the question's default is No: Tab to Yes and press it
            const qxtest::DialogKeys::Step yes = [](QDialog *d) {
                QTest::keyClick(d, Qt::Key_Tab);
                QTest::keyClick(d->focusWidget(), Qt::Key_Space);
            };
            qxtest::DialogKeys keys({yes}, enter);
            QTest::keyClick(s->lstObject, Qt::Key_Delete);
            QVERIFY2(keys.texts.value(1).contains(QStringLiteral("オブジェクトが削除されました。")),
                     qPrintable(keys.texts.join(QLatin1Char('|'))));
            targetAfter = QString();
        } else if (action == QLatin1String("rename")) {
            QVERIFY(clickRow(s, row));
            qxtest::DialogKeys keys({}, enter);
            // F2 starts editing in the list, and the wait makes sure the editor is there before
            // the keys are sent. Control and A select the old name, so that "g" replaces it and is
            // not added to it.
            QTest::keyClick(s->lstObject, Qt::Key_F2);
            QTRY_VERIFY(s->lstObject->IsEditing());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("g"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!s->lstObject->IsEditing());
            QCOMPARE(keys.texts, QStringList());
            // The name is the single letter before the first bar, so dropping one character is
            // enough: "f|composite|..." becomes "g|composite|...". Comment and access list have to
            // survive the renaming.
            targetAfter = QStringLiteral("g") + targetBefore.mid(1);
        } else if (action == QLatin1String("grant") || action == QLatin1String("revoke")) {
            QVERIFY(clickRow(s, row));
            s->mnuObjectClick();
            QVERIFY(s->actGrant->isEnabled());
            s->actGrant->trigger();
            auto *w = main->FindWindow<TfrmGrant>(s, TWindowObject(), false);
            QVERIFY(w);
            QVERIFY(qxtest::makeActive(w));
            // Covers both directions. The first dialog is confirmed with Enter, and the second
            // text must be the message that the privilege was given or taken away.
            qxtest::DialogKeys keys({}, enter);
            if (action == QLatin1String("grant")) {
                int user = -1;
                for (int i = 0; i < w->lstUser->ItemCount(); ++i)
                    if (w->lstUser->Item(i)->Caption() == grantee)
                        user = i;
                QVERIFY(user >= 0);
                QVERIFY(qxtest::clickCell(w->lstUser, w->lstUser->model()->index(user, 0)));
                int exec = -1;
                for (int i = 0; i < w->chkGrant->count(); ++i)
                    if (w->chkGrant->item(i)->text().startsWith(QStringLiteral("EXECUTE(")))
                        exec = i;
                QVERIFY(exec >= 0);
                QVERIFY(qxtest::clickCellAt(w->chkGrant, w->chkGrant->indexFromItem(w->chkGrant->item(exec)),
                                            w->chkGrant->SlotWidth() / 2));
                QWidget *button = w->findChild<QToolBar *>(QStringLiteral("tolMain"))->widgetForAction(w->actExec);
                QVERIFY(button && button->isEnabled());
                QTest::mouseClick(button, Qt::LeftButton);
                QVERIFY2(keys.texts.value(1).contains(QStringLiteral("権限を付与しました。")),
                         qPrintable(keys.texts.join(QLatin1Char('|'))));
                QCOMPARE(holds(target, grantee), QStringLiteral("1"));
            } else {
                // the granted row of the role on the function, found by what
                // it shows: its argument types read apart as in the list
                int at = -1;
                // The role holds EXECUTE on both overloads, so its name alone does not settle the
                // row; the painted argument text in column 4 has to match too. If nothing matches,
                // the failure shows the first row's text.
                for (int i = 0; i < w->lstGrant->ItemCount(); ++i)
                    if (w->lstGrant->Item(i)->Caption() == granted
                        && qxtest::paintedText(w->lstGrant, w->lstGrant->model()->index(i, 4)) == targetShown)
                        at = i;
                QVERIFY2(at >= 0, qPrintable(qxtest::paintedText(w->lstGrant, w->lstGrant->model()->index(0, 4))));
                QVERIFY(qxtest::clickCell(w->lstGrant, w->lstGrant->model()->index(at, 0)));
                QTest::keyClick(w->lstGrant, Qt::Key_Delete);
                QVERIFY2(keys.texts.value(1).contains(QStringLiteral("権限を取り消しました。")),
                         qPrintable(keys.texts.join(QLatin1Char('|'))));
                QCOMPARE(holds(target, granted), QStringLiteral("0"));
            }
            // The exact text of the new access list is not predicted but read back. For the target
            // the proof is therefore the count above together with this inequality; the comparison
            // at the end still guards the twin.
            targetAfter = state(target);
            QVERIFY(targetAfter != targetBefore);
            qxtest::discardWindow(w);
        } else if (action == QLatin1String("comment check")) {
            QVERIFY(clickRow(s, row));
            s->mnuObjectClick();
            QVERIFY(s->actComment->isEnabled());
            s->actComment->trigger();
            const QList<TfrmComment *> open = windows<TfrmComment>();
            QCOMPARE(open.size(), 1);
            // The lines of the grid are joined and searched for the comment each body carries. The
            // own one must be there and the other's absent, so a check that took in both overloads
            // would fail as well.
            QTableWidget *grid = open.first()->grdComment;
            QStringList lines;
            for (int r = 0; r < grid->rowCount(); ++r)
                lines << grid->item(r, TfrmComment::ColText)->text();
            QVERIFY2(lines.join(QLatin1Char('\n')).contains(ownBody), qPrintable(lines.join(QLatin1Char('\n'))));
            QVERIFY(!lines.join(QLatin1Char('\n')).contains(otherBody));
            QCOMPARE(grid->item(0, TfrmComment::ColArgs)->text(), targetShown);
            qxtest::discardWindow(open.first());
        } else {
            // the twin's window first, then the row's: a window of its own,
            // on its own function
            const bool run = action == QLatin1String("run");
            auto openRow = [&](TqxListItem *r) {
                QVERIFY(clickRow(s, r));
                if (run) {
                    s->mnuObjectClick();
                    QVERIFY(s->actExec->isEnabled());
                    s->actExec->trigger();
                } else {
                    s->mnuObjectClick();
                    QVERIFY(s->actOpenSource->isEnabled());
                    s->actOpenSource->trigger();
                }
            };
            qxtest::DialogKeys keys({}, enter);
            // Opening the twin first is the harder order: if windows were matched by name, the
            // second call would find the twin's window and show the wrong function.
            openRow(twin);
            openRow(row);
            // Neither opening may ask or report anything; the Enter given to a dialog only keeps
            // the test from hanging before this check fails.
            QCOMPARE(keys.texts, QStringList());
            keys.texts.clear();
            if (run) {
                // each window runs its own function (no argument given):
                // one answers 1101, the other 2202
                QStringList results;
                // Both windows are run, and their results must be one of each kind. Two windows on
                // the same function would give the same word twice. Output with neither number
                // goes into the list as it is, so that the failure shows it.
                for (TfrmExecProc *w : windows<TfrmExecProc>()) {
                    QVERIFY(qxtest::makeActive(w));
                    QWidget *button = w->tolMain->widgetForAction(w->actExec);
                    QVERIFY(button && button->isEnabled());
                    QTest::mouseClick(button, Qt::LeftButton);
                    const QString out = w->txtOutput->toPlainText();
                    results << (out.contains(QStringLiteral("1101")) ? QStringLiteral("composite")
                                : out.contains(QStringLiteral("2202")) ? QStringLiteral("builtin")
                                                                       : out);
                }
                results.sort();
                QCOMPARE(results, (QStringList{QStringLiteral("builtin"), QStringLiteral("composite")}));
            } else {
                QStringList oids;
                // Keeps the window whose oid is the target's, since its references page is read
                // below; the twin's window is only counted.
                QWidget *own = nullptr;
                for (TfrmSource *w : windows<TfrmSource>()) {
                    oids << QString::number(w->L_intOID);
                    if (QString::number(w->L_intOID) == target) {
                        own = w;
                        QVERIFY(w->txtSource->text().contains(ownBody));
                    }
                }
                oids.sort();
                QStringList both{target, other};
                both.sort();
                QCOMPARE(oids, both);
                QVERIFY(own);
                // its references page: what refers to this function, and
                // only to it
                auto *source = qobject_cast<TfrmSource *>(own);
                QVERIFY(qxtest::makeActive(source));
                QTabBar *tabs = source->pagObject->tabBar();
                const int crossTab = source->pagObject->indexOf(source->tabCross);
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(crossTab).center());
                QTRY_COMPARE(source->pagObject->currentWidget(), source->tabCross);
                // The first top-level item is the root of the references, and its children are the
                // objects that refer to the function. Exactly one view is expected, the one made
                // over this overload.
                QTreeWidgetItem *root = source->fraCross->lstTree2->topLevelItem(0);
                QVERIFY(root);
                QStringList referrers;
                for (int i = 0; i < root->childCount(); ++i)
                    referrers << root->child(i)->text(0);
                QCOMPARE(referrers, QStringList{composite ? QStringLiteral("public.uses_composite")
                                                          : QStringLiteral("public.uses_builtin")});
            }
        }
        // Reached by all actions. The target is compared with what its branch expects, the twin
        // with its state before the action, both read by oid, so a renamed function is still
        // found.
        QCOMPARE(state(target), targetAfter);
        QCOMPARE(state(other), otherBefore);
        qxtest::closeSession(s);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it has to be included here, after the class.
QX_TEST_MAIN(TestFunctionOid)
#include "tst_functionoid.moc"
