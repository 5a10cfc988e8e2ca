// Every command the object list offers on a row, on objects whose names read
// alike: schema "a.b" with c beside schema a with "b.c", T8 beside t8, " t8"
// beside t8, a schema named % or s_8 beside sx8, Äb beside äb, and f of a
// type public.text beside f of the built-in text. The row is picked in the
// list the user sees (its schema's node clicked, the row clicked), the
// command given by its key or from the object menu, its dialogs answered
// by keys; a connection of the test's own then reads the object the row
// stands for and its twin: the command reached its own object and the twin
// is as it was.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "editors/ddlrun/objopsrun.h"
#include "editors/grant/fgrant.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "sqltools/comment/fcomment.h"
#include "sqltools/source/fsource.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fproject.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"
#include "shell/controls/qxchklst.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "core/options/qxreg.h"
#include "platform/text/qxtextfile.h"
#include "platform/ui/qxdialogs.h"
#include "sqltext/sqlquote.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>

namespace {

// The objects of every case, made anew before each one.
const char *const kFixture = R"SQL(
SET client_min_messages TO warning;
DROP SCHEMA IF EXISTS "a.b", a, s8, "S8", "%", s_8, sx8 CASCADE;
DROP TYPE IF EXISTS public.text CASCADE;
DROP FUNCTION IF EXISTS public.f(pg_catalog.text), public.rn8(pg_catalog.text);
CREATE SCHEMA "a.b"; CREATE SCHEMA a; CREATE SCHEMA s8; CREATE SCHEMA "%"; CREATE SCHEMA s_8; CREATE SCHEMA sx8; CREATE SCHEMA "S8";

CREATE TABLE "a.b".c (k int); CREATE TABLE a."b.c" (k int);
CREATE VIEW "a.b".v AS SELECT 1 AS k; CREATE VIEW a."b.v" AS SELECT 2 AS k;
CREATE SEQUENCE "a.b".q; CREATE SEQUENCE a."b.q";
CREATE TYPE "a.b".ty AS (x int); CREATE TYPE a."b.ty" AS (x int);

CREATE TABLE s8."T8" (a int); CREATE TABLE s8.t8 (a int); CREATE TABLE s8." t8" (a int);
CREATE MATERIALIZED VIEW s8."M8" AS SELECT 1 AS a; CREATE MATERIALIZED VIEW s8.m8 AS SELECT 2 AS a;
CREATE INDEX "I8" ON s8.t8 (a); CREATE INDEX i8 ON s8.t8 (a);
CREATE FUNCTION s8.tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;
CREATE TRIGGER "G8" BEFORE INSERT ON s8.t8 FOR EACH ROW EXECUTE FUNCTION s8.tf();
CREATE TRIGGER g8 BEFORE UPDATE ON s8.t8 FOR EACH ROW EXECUTE FUNCTION s8.tf();
CREATE SEQUENCE s8." q8"; CREATE SEQUENCE s8.q8;
ALTER TABLE s8." t8" ADD CONSTRAINT k8 CHECK (a > 0); ALTER TABLE s8.t8 ADD CONSTRAINT k8 CHECK (a > 0);
CREATE RULE r8 AS ON INSERT TO s8." t8" DO ALSO NOTHING; CREATE RULE r8 AS ON INSERT TO s8.t8 DO ALSO NOTHING;
CREATE TABLE s8."Äb" (a int); CREATE TABLE s8."äb" (a int);
CREATE DOMAIN s8."Äd" AS int; CREATE DOMAIN s8."äd" AS int;
CREATE FUNCTION s8."Äf"() RETURNS int LANGUAGE sql AS 'SELECT 1 -- own8';
CREATE FUNCTION s8."äf"() RETURNS int LANGUAGE sql AS 'SELECT 2 -- twin8';

CREATE TABLE "%".p8 (a int); CREATE TABLE s_8.p8 (a int); CREATE TABLE sx8.p8 (a int);
CREATE VIEW "%".pv AS SELECT 1 AS a; CREATE VIEW sx8.pv AS SELECT 2 AS a;
CREATE FUNCTION "%".pf() RETURNS int LANGUAGE sql AS 'SELECT 1 -- own8';
CREATE FUNCTION sx8.pf() RETURNS int LANGUAGE sql AS 'SELECT 2 -- twin8';

CREATE TYPE public.text AS (a int);
CREATE FUNCTION public.f(public.text) RETURNS int LANGUAGE sql AS 'SELECT 1 -- own8';
CREATE FUNCTION public.f(pg_catalog.text) RETURNS int LANGUAGE sql AS 'SELECT 2 -- twin8';
)SQL";

// The quoting here is for the outer literal: a name already written as SQL passes through as data,
// so "a.b".c is asked for as '"a.b".c'::regclass and the server splits it at the right dot.
QString lit(const QString &s)
{
    return sqltext::quoteLiteral(s);
}

// Statements that read the OID of one object, its names written as SQL
// writes them (the server reads them, not the program under test).
QString rel(const QString &sql) { return QStringLiteral("SELECT %1::regclass::oid").arg(lit(sql)); }
// regprocedure needs the argument types in parentheses, and they are what separates overloads:
// public.f(public.text) and public.f(pg_catalog.text) give two OIDs.
QString fn(const QString &sql) { return QStringLiteral("SELECT %1::regprocedure::oid").arg(lit(sql)); }
// Composite types and domains are looked up as regtype because stateSql reads them from pg_type. A
// composite type also has a pg_class row, with another OID, which regclass would give instead.
QString typ(const QString &sql) { return QStringLiteral("SELECT %1::regtype::oid").arg(lit(sql)); }
// Trigger names are unique only within their table, so the table is part of the lookup. The table
// is written as SQL writes it, quotes included, while the trigger's name is compared as plain text
// with the catalog: pass G8, not "G8".
QString trg(const QString &table, const QString &name)
{
    return QStringLiteral("SELECT oid FROM pg_trigger WHERE tgrelid = %1::regclass AND tgname = %2").arg(lit(table), lit(name));
}
// Two tables of the fixture have a constraint k8, so the name alone would find both. As in trg,
// the table is in SQL form and the name is the bare catalog text.
QString con(const QString &table, const QString &name)
{
    return QStringLiteral("SELECT oid FROM pg_constraint WHERE conrelid = %1::regclass AND conname = %2")
        .arg(lit(table), lit(name));
}
// Rules are looked up like constraints: r8 exists on both s8." t8" and s8.t8, and ev_class picks
// the one that belongs to the given table.
QString rul(const QString &table, const QString &name)
{
    return QStringLiteral("SELECT oid FROM pg_rewrite WHERE ev_class = %1::regclass AND rulename = %2")
        .arg(lit(table), lit(name));
}

// What the catalog holds of the object with this OID: its name and access
// list; empty when it is gone.
QString stateSql(const QString &kind, const QString &oid)
{
    // The access list is NULL until a privilege is first granted or revoked, and NULL joined to a
    // text gives NULL. Without coalesce an object with untouched privileges would read like one
    // that is gone; with it the state is "f|".
    if (kind == QLatin1String("FUNCTION"))
        return QStringLiteral("SELECT proname || '|' || coalesce(proacl::text, '') FROM pg_proc WHERE oid = %1").arg(oid);
    if (kind == QLatin1String("TYPE"))
        return QStringLiteral("SELECT typname || '|' || coalesce(typacl::text, '') FROM pg_type WHERE oid = %1").arg(oid);
    // Triggers, constraints and rules have no access list, so their state is the bare name.
    // Callers that cut at the first '|' still get the whole name from it.
    if (kind == QLatin1String("TRIGGER"))
        return QStringLiteral("SELECT tgname FROM pg_trigger WHERE oid = %1").arg(oid);
    if (kind == QLatin1String("CONSTRAINT"))
        return QStringLiteral("SELECT conname FROM pg_constraint WHERE oid = %1").arg(oid);
    if (kind == QLatin1String("RULE"))
        return QStringLiteral("SELECT rulename FROM pg_rewrite WHERE oid = %1").arg(oid);
    // The remaining kinds, TABLE, VIEW, SEQUENCE and INDEX, are rows of pg_class, materialized
    // views among them. A new kind kept in another catalog needs its own branch above, or its OID
    // would be looked for in the wrong table.
    return QStringLiteral("SELECT relname || '|' || coalesce(relacl::text, '') FROM pg_class WHERE oid = %1").arg(oid);
}

using qxtest::yesByKeys;

// Cuts a window title at its last " @ ", so a title such as TABLE - "a.b".c @ x gives TABLE -
// "a.b".c. Searching from the end keeps an earlier " @ " that belongs to the object's name; a
// title without the mark is returned whole.
QString captionHead(const QWidget *w)
{
    const QString t = w->windowTitle();
    const int at = t.lastIndexOf(QStringLiteral(" @ "));
    return at < 0 ? t : t.left(at);
}

} // namespace

// One main window serves the whole run, while the cases that need a session log on one of their
// own and close it. The fixture is rebuilt before each data row, so a delete, rename or grant does
// not carry over to the next. Objects are followed by OID, which stays the same through a rename,
// and the catalog is read over a connection apart from the session being driven.
class TestObjectListTwins : public QObject
{
    Q_OBJECT

    QString db, grantee;
    // Held by pointer so that cleanupTestCase can destroy the window, before it drops the database
    // the sessions were logged on to.
    std::unique_ptr<TfrmMain> main;

    // Makes a new Peer for this one query. Being another connection, it sees a change of the
    // session only after the commit, so a value read here is what the server really keeps.
    QString peer(const QString &sql) { return qxtest::Peer(db).value(sql); }

    // Opens a session window in the main window. The caller must end it with qxtest::closeSession;
    // the cases hold the result in a QPointer and close it from a scope guard, so that a failed
    // check does not leave it open.
    TfrmObject *logon(const QString &schema)
    {
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, schema, p.user, p.password);
        s->show();
        return s;
    }

    // The node at `path` clicked (its list filled as the click fills it)
    // and the row of the object `oid` stands for clicked: the row of that
    // schema, table and name, and for a function the row of that OID.
    QModelIndex clickRow(TfrmObject *s, const QStringList &path, const QString &kind, const QString &schema,
                         const QString &table, const QString &name, const QString &oid)
    {
        // The list is read by fixed columns: the caption is the object's name, SubItem(0) its
        // schema, SubItem(8) a function's OID and SubItem(11) the table of a trigger, constraint
        // or rule. If the list's columns move, these numbers must follow.
        qxtest::showNode(s, path);
        TqxListView *list = s->lstObject;
        // a schema's node lists that schema's objects and no other's
        QStringList strangers;
        // The first step of the path is the schema's name. Were it used as a LIKE pattern, % would
        // match every schema and s_8 would match sx8 too, and rows of other schemas would turn up
        // here.
        for (int i = 0; i < list->ItemCount(); ++i)
            if (list->Item(i)->SubItem(0) != path.first())
                strangers << list->Item(i)->SubItem(0) + QLatin1Char('.') + list->Item(i)->Caption();
        // A list with foreign rows fails the case even when the wanted row is there too. The
        // invalid index makes the caller's QVERIFY stop, and the warning names the rows that do
        // not belong.
        if (!strangers.isEmpty()) {
            qWarning("the node %s lists %s", qPrintable(path.join(QLatin1Char('/'))), qPrintable(strangers.join(QLatin1Char(' '))));
            return {};
        }
        for (int i = 0; i < list->ItemCount(); ++i) {
            TqxListItem *row = list->Item(i);
            // Both comparisons are exact, in case and in blanks: T8 is not t8, and " t8" is not
            // "t8". Trimming or folding here would let the twin's row be clicked.
            if (row->SubItem(0) != schema || row->Caption() != name)
                continue;
            // The table is given for triggers, constraints and rules and left empty for the other
            // kinds. It is what tells k8 of " t8" from k8 of t8, which agree in schema and
            // caption.
            if (!table.isEmpty() && row->SubItem(11) != table)
                continue;
            // Overloads agree in schema and caption, so f(public.text) and f(pg_catalog.text) can
            // be told apart here by OID alone. Both sides are the OID as decimal text.
            if (kind == QLatin1String("FUNCTION") && row->SubItem(8) != oid)
                continue;
            // This is a plain model index, good until the list is filled again. Callers use it at
            // once, to place the object menu on the row.
            const QModelIndex at = list->model()->index(i, 0);
            if (!qxtest::clickCell(list, at))
                return {};
            return at;
        }
        qWarning("no row of %s.%s", qPrintable(schema), qPrintable(name));
        return {};
    }

    // The object menu of the list brought up as the menu key does, and
    // its entry chosen by its underlined letter.
    bool menuCommand(TfrmObject *s, const QModelIndex &at, Qt::Key letter)
    {
        // The event goes to the viewport because an item view takes its context menu events there,
        // and the cell's rectangle is in viewport coordinates as well. The global position is
        // worked out from the same point.
        QWidget *vp = s->lstObject->viewport();
        const QPoint pos = qxtest::shownCell(s->lstObject, at).center();
        QContextMenuEvent ev(QContextMenuEvent::Keyboard, pos, vp->mapToGlobal(pos));
        QApplication::sendEvent(vp, &ev);
        // The letter is sent only once the menu is up. After five seconds without a menu the
        // result is false, and no key goes astray to another window.
        if (!QTest::qWaitFor([&] { return s->mnuObject->isVisible(); }, 5000))
            return false;
        // The chosen command can run, dialogs included, before keyClick returns, so a caller that
        // expects dialogs must set up its DialogKeys before calling this. True means that the key
        // was sent, not that an entry took it.
        QTest::keyClick(s->mnuObject, letter);
        return true;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        // The commands and editor windows are registered before the main window and any session
        // exist, so no case can give a command ahead of its registration.
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        TfrmTable::Register();
        TfrmSource::Register();
        TfrmComment::Register();
        db = qxtest::createDatabase(QStringLiteral("twins"));
        // A role belongs to the whole server, not to one database. Its name is built from the
        // database's name, and cleanupTestCase has to drop it separately.
        grantee = db + QStringLiteral("_g");
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(sqltext::quoteCatalogIdent(grantee, sqltext::NameCase::Quoted)));
        QVERIFY(qxtest::setObjectTree(db));
        // No responder stands in for the user: the dialogs come up as real windows and the
        // DialogKeys objects of the cases answer them.
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    void cleanupTestCase()
    {
        // The window goes first, so that its sessions are ended before their database is dropped.
        main.reset();
        // The name is still empty when initTestCase ended before creating the database; then there
        // is neither a database nor a role to drop.
        if (db.isEmpty())
            return;
        // A database cannot be dropped over a connection to itself, so this runs in postgres.
        // FORCE ends connections that are still open, which would otherwise make the drop fail.
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
        // The role comes after the database: the server refuses to drop a role that access lists
        // still mention, and those of the grant cases disappear with the database.
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(grantee));
    }
    // Runs before each data row, not just once per test function. It puts back the options that
    // cases change, such as UseLowerName and the script options, and makes the objects anew.
    void init()
    {
        qxOption.UpdateToCommit = true;
        qxOption.UseLowerName = true;
        qxOption.TreeSort = 0;
        qxOption.TreeData = false;
        qxOption.ShowLevel1 = true;
        qxOption.Encoding = 2;
        ScriptOption = TScriptOption();
        // Public itself is not dropped by the fixture, so what a case left there is removed by
        // name. Dropping public.text with CASCADE takes the function that uses it, under whatever
        // name; the overload on the built-in text has to be dropped as f and as rn8, since a
        // rename may have come before.
        qxtest::execOn(db, QString::fromUtf8(kFixture));
    }

    // This runs before init has made the objects for a row, and init gives them new OIDs each
    // time. So the table carries statements that read the OIDs, and the test runs them once the
    // objects are there.
    void rowCommandReachesItsOwnObject_data()
    {
        QTest::addColumn<QStringList>("node");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("own");    // the statement that reads its OID
        QTest::addColumn<QString>("twin");
        QTest::addColumn<QString>("expect");   // caption, privilege line or text written
        QTest::addColumn<QString>("reject");   // a text that names the twin

        // The last two arguments depend on the action. Delete and rename leave both out, since
        // their result is read from the catalog; open and grant give only the text to expect;
        // comment and script also give a text that must not appear.
        const auto add = [](const char *tag, const QStringList &node, const char *action, const char *kind,
                            const QString &schema, const QString &table, const QString &name, const QString &own,
                            const QString &twin, const QString &expect = {}, const QString &reject = {}) {
            QTest::newRow(tag) << node << QString::fromLatin1(action) << QString::fromLatin1(kind) << schema << table
                               << name << own << twin << expect << reject;
        };
        const QString ab = QStringLiteral("a.b");

        // "a.b".c beside a."b.c"
        const QString abc = rel("\"a.b\".c"), a_bc = rel("a.\"b.c\"");
        // Joined by a bare dot, both tables read a.b.c. The caption is expected to quote just the
        // part that needs it, "a.b".c, while a script quotes both parts, "a.b"."c".
        add("table a.b/c open", {ab, "TABLE"}, "open", "TABLE", ab, {}, "c", abc, a_bc, "TABLE - \"a.b\".c");
        add("table a.b/c delete", {ab, "TABLE"}, "delete", "TABLE", ab, {}, "c", abc, a_bc);
        add("table a/b.c delete", {"a", "TABLE"}, "delete", "TABLE", "a", {}, "b.c", a_bc, abc);
        add("table a.b/c rename", {ab, "TABLE"}, "rename", "TABLE", ab, {}, "c", abc, a_bc);
        add("table a.b/c grant", {ab, "TABLE"}, "grant", "TABLE", ab, {}, "c", abc, a_bc, "SELECT");
        add("table a.b/c script", {ab, "TABLE"}, "script", "TABLE", ab, {}, "c", abc, a_bc, "\"a.b\".\"c\"",
            "\"a\".\"b.c\"");
        const QString abv = rel("\"a.b\".v"), a_bv = rel("a.\"b.v\"");
        add("view a/b.v open", {"a", "VIEW"}, "open", "VIEW", "a", {}, "b.v", a_bv, abv, "VIEW - a.\"b.v\"");
        add("view a.b/v delete", {ab, "VIEW"}, "delete", "VIEW", ab, {}, "v", abv, a_bv);
        add("view a/b.v rename", {"a", "VIEW"}, "rename", "VIEW", "a", {}, "b.v", a_bv, abv);
        add("view a.b/v grant", {ab, "VIEW"}, "grant", "VIEW", ab, {}, "v", abv, a_bv, "SELECT");
        add("view a/b.v script", {"a", "VIEW"}, "script", "VIEW", "a", {}, "b.v", a_bv, abv, "\"a\".\"b.v\"",
            "\"a.b\".\"v\"");
        const QString abq = rel("\"a.b\".q"), a_bq = rel("a.\"b.q\"");
        add("sequence a.b/q delete", {ab, "SEQUENCE"}, "delete", "SEQUENCE", ab, {}, "q", abq, a_bq);
        add("sequence a/b.q grant", {"a", "SEQUENCE"}, "grant", "SEQUENCE", "a", {}, "b.q", a_bq, abq, "USAGE");
        const QString abty = typ("\"a.b\".ty"), a_bty = typ("a.\"b.ty\"");
        add("type a.b/ty open", {ab, "TYPE"}, "open", "TYPE", ab, {}, "ty", abty, a_bty, "TYPE - \"a.b\".ty");
        add("type a/b.ty delete", {"a", "TYPE"}, "delete", "TYPE", "a", {}, "b.ty", a_bty, abty);
        add("type a.b/ty rename", {ab, "TYPE"}, "rename", "TYPE", ab, {}, "ty", abty, a_bty);
        add("type a/b.ty grant", {"a", "TYPE"}, "grant", "TYPE", "a", {}, "b.ty", a_bty, abty, "USAGE");
        add("type a.b/ty script", {ab, "TYPE"}, "script", "TYPE", ab, {}, "ty", abty, a_bty, "\"a.b\".\"ty\"",
            "\"a\".\"b.ty\"");

        // T8 beside t8
        const QString T8 = rel("s8.\"T8\""), t8 = rel("s8.t8");
        // Folding T8 to lower case anywhere between the row and the statement would delete t8
        // instead. Rows start from both sides of the pair, so a mistake in either direction shows.
        add("table T8 delete", {"s8", "TABLE"}, "delete", "TABLE", "s8", {}, "T8", T8, t8);
        add("table t8 rename", {"s8", "TABLE"}, "rename", "TABLE", "s8", {}, "t8", t8, T8);
        add("table T8 grant", {"s8", "TABLE"}, "grant", "TABLE", "s8", {}, "T8", T8, t8, "SELECT");
        add("table T8 script", {"s8", "TABLE"}, "script", "TABLE", "s8", {}, "T8", T8, t8, "\"s8\".\"T8\"",
            "\"s8\".\"t8\"");
        const QString M8 = rel("s8.\"M8\""), m8 = rel("s8.m8");
        // Materialized views are listed under the VIEW node and carry the kind VIEW, though the
        // server has statements of their own for them.
        add("materialized view M8 open", {"s8", "VIEW"}, "open", "VIEW", "s8", {}, "M8", M8, m8, "VIEW - s8.M8");
        add("materialized view m8 delete", {"s8", "VIEW"}, "delete", "VIEW", "s8", {}, "m8", m8, M8);
        add("materialized view M8 rename", {"s8", "VIEW"}, "rename", "VIEW", "s8", {}, "M8", M8, m8);
        add("materialized view M8 grant", {"s8", "VIEW"}, "grant", "VIEW", "s8", {}, "M8", M8, m8, "SELECT");
        add("materialized view m8 script", {"s8", "VIEW"}, "script", "VIEW", "s8", {}, "m8", m8, M8, "\"s8\".\"m8\"",
            "\"s8\".\"M8\"");
        const QString I8 = rel("s8.\"I8\""), i8 = rel("s8.i8");
        add("index I8 open", {"s8", "INDEX"}, "open", "INDEX", "s8", {}, "I8", I8, i8, "INDEX - s8.I8");
        add("index i8 delete", {"s8", "INDEX"}, "delete", "INDEX", "s8", {}, "i8", i8, I8);
        add("index I8 rename", {"s8", "INDEX"}, "rename", "INDEX", "s8", {}, "I8", I8, i8);
        // CREATE INDEX takes no schema before the index's name, so the script is searched for the
        // quoted name alone. Both indexes are on s8.t8, and the table's name would not tell them
        // apart.
        add("index I8 script", {"s8", "INDEX"}, "script", "INDEX", "s8", {}, "I8", I8, i8, "\"I8\"", "\"i8\"");
        const QString G8 = trg("s8.t8", "G8"), g8 = trg("s8.t8", "g8");
        // These twins share one table and differ in the trigger's name. The constraints and rules
        // further down are the reverse: one name on two tables.
        add("trigger G8 open", {"s8", "TRIGGER"}, "open", "TRIGGER", "s8", "t8", "G8", G8, g8, "TRIGGER - s8.t8.G8");
        add("trigger g8 delete", {"s8", "TRIGGER"}, "delete", "TRIGGER", "s8", "t8", "g8", g8, G8);
        add("trigger G8 rename", {"s8", "TRIGGER"}, "rename", "TRIGGER", "s8", "t8", "G8", G8, g8);
        add("trigger G8 script", {"s8", "TRIGGER"}, "script", "TRIGGER", "s8", "t8", "G8", G8, g8, "\"G8\"", "\"g8\"");

        // " t8" beside t8
        const QString bt8 = rel("s8.\" t8\"");
        // A name trimmed of its leading blank would reach t8, an existing table, so the mistake
        // would raise no error on the server. Hence the twin is compared as well as the object
        // itself.
        add("table \" t8\" open", {"s8", "TABLE"}, "open", "TABLE", "s8", {}, " t8", bt8, t8, "TABLE - s8.\" t8\"");
        add("table \" t8\" delete", {"s8", "TABLE"}, "delete", "TABLE", "s8", {}, " t8", bt8, t8);
        add("table \" t8\" rename", {"s8", "TABLE"}, "rename", "TABLE", "s8", {}, " t8", bt8, t8);
        add("table t8 script", {"s8", "TABLE"}, "script", "TABLE", "s8", {}, "t8", t8, bt8, "\"s8\".\"t8\"",
            "\"s8\".\" t8\"");
        const QString bq8 = rel("s8.\" q8\""), q8 = rel("s8.q8");
        add("sequence \" q8\" open", {"s8", "SEQUENCE"}, "open", "SEQUENCE", "s8", {}, " q8", bq8, q8,
            "SEQUENCE - s8.\" q8\"");
        add("sequence q8 delete", {"s8", "SEQUENCE"}, "delete", "SEQUENCE", "s8", {}, "q8", q8, bq8);
        add("sequence \" q8\" rename", {"s8", "SEQUENCE"}, "rename", "SEQUENCE", "s8", {}, " q8", bq8, q8);
        add("sequence \" q8\" script", {"s8", "SEQUENCE"}, "script", "SEQUENCE", "s8", {}, " q8", bq8, q8,
            "\"s8\".\" q8\"", "\"s8\".\"q8\"");
        const QString bk8 = con("s8.\" t8\"", "k8"), k8 = con("s8.t8", "k8");
        // With k8 on both tables, the table is the only difference: it is in the expected caption,
        // and the script must name " t8" and not t8.
        add("constraint of \" t8\" open", {"s8", "CONSTRAINT"}, "open", "CONSTRAINT", "s8", " t8", "k8", bk8, k8,
            "CONSTRAINT - s8.\" t8\".k8");
        add("constraint of \" t8\" delete", {"s8", "CONSTRAINT"}, "delete", "CONSTRAINT", "s8", " t8", "k8", bk8, k8);
        add("constraint of t8 rename", {"s8", "CONSTRAINT"}, "rename", "CONSTRAINT", "s8", "t8", "k8", k8, bk8);
        add("constraint of \" t8\" script", {"s8", "CONSTRAINT"}, "script", "CONSTRAINT", "s8", " t8", "k8", bk8, k8,
            "\"s8\".\" t8\"", "\"s8\".\"t8\"");
        const QString br8 = rul("s8.\" t8\"", "r8"), r8 = rul("s8.t8", "r8");
        add("rule of \" t8\" open", {"s8", "RULE"}, "open", "RULE", "s8", " t8", "r8", br8, r8, "RULE - s8.\" t8\".r8");
        add("rule of t8 delete", {"s8", "RULE"}, "delete", "RULE", "s8", "t8", "r8", r8, br8);
        add("rule of \" t8\" script", {"s8", "RULE"}, "script", "RULE", "s8", " t8", "r8", br8, r8, "\"s8\".\" t8\"",
            "\"s8\".\"t8\"");

        // a schema named % or s_8 beside sx8
        const QString pct = rel("\"%\".p8"), s_8 = rel("s_8.p8"), sx8 = rel("sx8.p8");
        // The path stops at the schema, so the list holds its objects of every kind. This is where
        // clickRow's look for rows of other schemas matters most; the next rows ask the same of
        // the TABLE node.
        add("schema % lists its own", {"%"}, "open", "TABLE", "%", {}, "p8", pct, sx8, "TABLE - %.p8");
        add("schema % table delete", {"%", "TABLE"}, "delete", "TABLE", "%", {}, "p8", pct, sx8);
        add("schema % table rename", {"%", "TABLE"}, "rename", "TABLE", "%", {}, "p8", pct, sx8);
        add("schema % table grant", {"%", "TABLE"}, "grant", "TABLE", "%", {}, "p8", pct, sx8, "SELECT");
        add("schema % table script", {"%", "TABLE"}, "script", "TABLE", "%", {}, "p8", pct, sx8, "\"%\".\"p8\"",
            "\"sx8\".\"p8\"");
        add("schema s_8 lists its own", {"s_8"}, "delete", "TABLE", "s_8", {}, "p8", s_8, sx8);
        add("schema s_8 table open", {"s_8", "TABLE"}, "open", "TABLE", "s_8", {}, "p8", s_8, sx8, "TABLE - s_8.p8");
        const QString pctv = rel("\"%\".pv"), sx8v = rel("sx8.pv");
        add("schema % view delete", {"%", "VIEW"}, "delete", "VIEW", "%", {}, "pv", pctv, sx8v);
        const QString pctf = fn("\"%\".pf()"), sx8f = fn("sx8.pf()");
        add("schema % function delete", {"%", "FUNCTION"}, "delete", "FUNCTION", "%", {}, "pf", pctf, sx8f);
        // The function bodies carry the marks own8 and twin8 as SQL comments. Finding one and not
        // the other shows whose source was read, even where both functions have the same name.
        add("schema % function comment", {"%", "FUNCTION"}, "comment", "FUNCTION", "%", {}, "pf", pctf, sx8f, "own8",
            "twin8");

        // Äb beside äb
        const QString Ab = rel("s8.\"Äb\""), ab8 = rel("s8.\"äb\"");
        // Lower-casing by Unicode rules turns Äb into äb, which is the other table. Ä is outside
        // the letters A to Z, so it must come through unchanged.
        add("table Äb delete", {"s8", "TABLE"}, "delete", "TABLE", "s8", {}, "Äb", Ab, ab8);
        add("table äb rename", {"s8", "TABLE"}, "rename", "TABLE", "s8", {}, "äb", ab8, Ab);
        add("table Äb script", {"s8", "TABLE"}, "script", "TABLE", "s8", {}, "Äb", Ab, ab8, "\"s8\".\"Äb\"",
            "\"s8\".\"äb\"");
        const QString Ad = typ("s8.\"Äd\""), ad = typ("s8.\"äd\"");
        add("domain Äd open", {"s8", "TYPE"}, "open", "TYPE", "s8", {}, "Äd", Ad, ad, "TYPE - s8.Äd");
        add("domain äd delete", {"s8", "TYPE"}, "delete", "TYPE", "s8", {}, "äd", ad, Ad);
        add("domain Äd rename", {"s8", "TYPE"}, "rename", "TYPE", "s8", {}, "Äd", Ad, ad);
        add("domain Äd grant", {"s8", "TYPE"}, "grant", "TYPE", "s8", {}, "Äd", Ad, ad, "USAGE");
        add("domain äd script", {"s8", "TYPE"}, "script", "TYPE", "s8", {}, "äd", ad, Ad, "\"s8\".\"äd\"",
            "\"s8\".\"Äd\"");
        const QString Af = fn("s8.\"Äf\"()"), af = fn("s8.\"äf\"()");
        add("function Äf open", {"s8", "FUNCTION"}, "open", "FUNCTION", "s8", {}, "Äf", Af, af, "FUNCTION - s8.Äf");
        add("function Äf delete", {"s8", "FUNCTION"}, "delete", "FUNCTION", "s8", {}, "Äf", Af, af);
        add("function äf rename", {"s8", "FUNCTION"}, "rename", "FUNCTION", "s8", {}, "äf", af, Af);
        add("function Äf grant", {"s8", "FUNCTION"}, "grant", "FUNCTION", "s8", {}, "Äf", Af, af, "EXECUTE");
        add("function Äf comment", {"s8", "FUNCTION"}, "comment", "FUNCTION", "s8", {}, "Äf", Af, af, "own8", "twin8");
        add("function Äf script", {"s8", "FUNCTION"}, "script", "FUNCTION", "s8", {}, "Äf", Af, af, "own8", "twin8");

        // f(public.text) beside f(pg_catalog.text)
        const QString fp = fn("public.f(public.text)"), fc = fn("public.f(pg_catalog.text)");
        const QString pub = QStringLiteral("public");
        // Two functions named f stand in this schema, so the caption is expected with its argument
        // types. The caption of Äf above, which has no arguments, is expected without a list.
        add("function f(public.text) open", {pub, "FUNCTION"}, "open", "FUNCTION", pub, {}, "f", fp, fc,
            "FUNCTION - public.f(public.text)");
        add("function f(public.text) delete", {pub, "FUNCTION"}, "delete", "FUNCTION", pub, {}, "f", fp, fc);
        add("function f(pg_catalog.text) delete", {pub, "FUNCTION"}, "delete", "FUNCTION", pub, {}, "f", fc, fp);
        add("function f(public.text) rename", {pub, "FUNCTION"}, "rename", "FUNCTION", pub, {}, "f", fp, fc);
        add("function f(public.text) grant", {pub, "FUNCTION"}, "grant", "FUNCTION", pub, {}, "f", fp, fc, "EXECUTE");
        add("function f(public.text) comment", {pub, "FUNCTION"}, "comment", "FUNCTION", pub, {}, "f", fp, fc, "own8",
            "twin8");
        add("function f(public.text) script", {pub, "FUNCTION"}, "script", "FUNCTION", pub, {}, "f", fp, fc, "own8",
            "twin8");
    }
    // Reads the OIDs and states of both objects, clicks the row, gives the command and checks its
    // effect on the object by OID. The branches for the actions all lead to the last line, which
    // compares the twin with its state from before.
    void rowCommandReachesItsOwnObject()
    {
        QFETCH(QStringList, node);
        QFETCH(QString, action);
        QFETCH(QString, kind);
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(QString, own);
        QFETCH(QString, twin);
        QFETCH(QString, expect);
        QFETCH(QString, reject);

        // The statements of a function are still built from the argument
        // types the list shows, which name both overloads alike.
        const QString ownOid = peer(own), twinOid = peer(twin);
        // A lookup that found nothing gives text that converts to 0 and stops the case here.
        // Otherwise the state of a missing object would be empty, just what the delete branch
        // takes for success.
        QVERIFY2(ownOid.toUInt() > 0 && twinOid.toUInt() > 0, qPrintable(ownOid + QLatin1Char(' ') + twinOid));
        const QString ownBefore = peer(stateSql(kind, ownOid)), twinBefore = peer(stateSql(kind, twinOid));

        // logged on to the object's schema: the list renames there only
        QPointer<TfrmObject> s = logon(schema);
        // A failed check returns from the function at once, so closing is left to a guard. Guards
        // run in reverse order: a grant or comment window opened further down is discarded before
        // its session closes. The QPointer is null if the session has already gone.
        const auto closeSession = qScopeGuard([&] {
            if (s)
                qxtest::closeSession(s);
        });
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QVERIFY(qxtest::makeActive(s));
        const QModelIndex at = clickRow(s, node, kind, schema, table, name, ownOid);
        QVERIFY(at.isValid());
        TqxListView *list = s->lstObject;

        QString ownAfter;
        if (action == QLatin1String("open")) {
            QTest::keyClick(list, Qt::Key_Return);
            QMdiSubWindow *sub = main->mdiMain->activeSubWindow();
            QPointer<QWidget> w = sub ? sub->widget() : nullptr;
            // If Enter opened nothing, the active window is still the list itself, so being
            // different from the session is part of the check.
            QVERIFY(w && w != s);
            const QString caption = captionHead(w);
            // The caption is copied first and the window discarded before the comparison, so a
            // wrong caption does not leave an editor open for the following rows.
            qxtest::discardWindow(w);
            QCOMPARE(caption, expect);
            ownAfter = peer(stateSql(kind, ownOid));
            QCOMPARE(ownAfter, ownBefore);
        } else if (action == QLatin1String("delete")) {
            {
                // The first dialog, the question, is answered by yesByKeys and later ones by
                // Return. The object has to exist before the key is sent, as the dialogs come up
                // while Delete is being handled.
                qxtest::DialogKeys keys({yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
                QTest::keyClick(list, Qt::Key_Delete);
                // Index 0 is the question and index 1 the message after it. value() gives an empty
                // string when there was no second dialog, so the case fails on the comparison and
                // not on a bad index.
                QCOMPARE(keys.texts.value(1), QStringLiteral("オブジェクトが削除されました。"));
            }
            QCOMPARE(peer(stateSql(kind, ownOid)), QString());
        } else if (action == QLatin1String("rename")) {
            QTest::keyClick(list, Qt::Key_F2);
            QLineEdit *editor = nullptr;
            // The editor is a child of the viewport that exists only while a name is being edited,
            // so it is waited for and picked up inside the condition.
            QVERIFY(QTest::qWaitFor([&] { return (editor = list->viewport()->findChild<QLineEdit *>()) != nullptr; }, 5000));
            // Select the old name first, so that the typed one replaces it.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QStringLiteral("rn8"));
            {
                // No dialog is expected. If one comes up, Return closes it so that the test does
                // not hang, and its text is then reported by the check below.
                qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
                QTest::keyClick(editor, Qt::Key_Return);
                QTRY_VERIFY(!list->IsEditing());
                QVERIFY2(keys.texts.isEmpty(), qPrintable(keys.texts.join(QLatin1Char('\n'))));
            }
            // The state is name and access list joined by '|', so "rn8|" is cut to rn8. The object
            // is found by its OID, which shows that this very one was renamed and not its twin.
            QTRY_COMPARE(peer(stateSql(kind, ownOid)).section(QLatin1Char('|'), 0, 0), QStringLiteral("rn8"));
        } else if (action == QLatin1String("grant")) {
            QVERIFY(menuCommand(s, at, Qt::Key_G));
            QPointer<TfrmGrant> w = main->FindWindow<TfrmGrant>(s, TWindowObject(), false);
            QVERIFY(w);
            const auto closeGrant = qScopeGuard([&] { qxtest::discardWindow(w); });
            int row = -1;
            for (int i = 0; i < w->lstUser->ItemCount(); ++i)
                if (w->lstUser->Item(i)->Caption() == grantee)
                    row = i;
            QVERIFY(row >= 0);
            QVERIFY(qxtest::clickCell(w->lstUser, w->lstUser->model()->index(row, 0)));
            int line = -1;
            for (int i = 0; i < w->chkGrant->count(); ++i)
                if (w->chkGrant->item(i)->text().startsWith(expect + QLatin1Char('(')))
                    line = i;
            QVERIFY(line >= 0 && w->chkGrant->ItemEnabledL(line));
            // The click lands half a slot from the cell's edge, on the check box and not on the
            // text. The state read next confirms that it set the privilege.
            QVERIFY(qxtest::clickCellAt(w->chkGrant, w->chkGrant->indexFromItem(w->chkGrant->item(line)),
                                        w->chkGrant->SlotWidth() / 2));
            QCOMPARE(w->chkGrant->StateL(line), cbChecked);
            QWidget *exec = w->findChild<QToolBar *>(QStringLiteral("tolMain"))->widgetForAction(w->actExec);
            QVERIFY(exec);
            {
                qxtest::DialogKeys keys({yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
                QTest::mouseClick(exec, Qt::LeftButton);
                QCOMPARE(keys.texts.value(1), QStringLiteral("権限を付与しました。"));
            }
            // In an access list an entry reads role=letters/grantor, so the role's name followed
            // by '=' shows that it now holds a privilege on this object.
            QVERIFY2(peer(stateSql(kind, ownOid)).contains(grantee + QLatin1Char('=')), qPrintable(peer(stateSql(kind, ownOid))));
        } else if (action == QLatin1String("comment")) {
            QVERIFY(menuCommand(s, at, Qt::Key_O));
            QPointer<TfrmComment> w = main->findChild<TfrmComment *>();
            QVERIFY(w);
            const auto closeComment = qScopeGuard([&] { qxtest::discardWindow(w); });
            QStringList lines;
            // Cells without an item are passed over. The texts are joined so that one search
            // covers every row of the grid.
            for (int r = 0; r < w->grdComment->rowCount(); ++r)
                if (QTableWidgetItem *it = w->grdComment->item(r, TfrmComment::ColText))
                    lines << it->text();
            const QString all = lines.join(QLatin1Char('\n'));
            QVERIFY2(all.contains(expect) && !all.contains(reject), qPrintable(all));
        } else if (action == QLatin1String("script")) {
            // The directory is removed with this object at the end of the branch, so the file has
            // to be read before that.
            QTemporaryDir out;
            QVERIFY(out.isValid());
            const QString file = out.path() + QStringLiteral("/all.sql");
            ScriptOption.OneScript = true;
            ScriptOption.Path = file;
            ScriptOption.Owner = 0;   // every name with its schema
            {
                // The first dialog should be the script options, started by its OK button. For a
                // dialog of another class the cast gives null, and the click goes to the dialog
                // itself instead of through a null pointer.
                const auto start = [](QDialog *d) {
                    auto *o = qobject_cast<TfrmScriptOption *>(d);
                    QTest::mouseClick(o ? static_cast<QWidget *>(o->btnOk) : d, Qt::LeftButton);
                };
                qxtest::DialogKeys keys({start}, qxtest::DialogKeys::key(Qt::Key_Return));
                QVERIFY(menuCommand(s, at, Qt::Key_S));
                QCOMPARE(keys.texts.value(1), QStringLiteral("スクリプトが出力されました。"));
            }
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Decoded before the search, because names such as Äb are more than one byte per
            // letter in the file.
            const QString text = qxtext::decode(f.readAll(), qxtext::Encoding::UTF8);
            QVERIFY2(text.contains(expect) && !text.contains(reject), qPrintable(text));
        } else {
            // Catches a misspelt action in the data table, which would otherwise pass without
            // giving a command.
            QFAIL("unknown action");
        }
        // Reached after each action. The twin's name and access list must be as they were, so a
        // command that changed both objects, or the wrong one, fails here.
        QCOMPARE(peer(stateSql(kind, twinOid)), twinBefore);
    }
    // A new name typed in the list's rename is read as the server reads a
    // word: bare letters A to Z folded while names are kept in lower case
    // (no other letter: RÄ8 is rÄ8, not rä8), a quoted name exactly.
    void renameReadsTheTypedWord_data()
    {
        QTest::addColumn<bool>("keepCase");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("bare, folded") << false << "RÄ8" << "rÄ8";
        QTest::newRow("quoted, folded option") << false << "\"RÄ8\"" << "RÄ8";
        QTest::newRow("bare, case kept") << true << "RÄ8" << "RÄ8";
    }
    void renameReadsTheTypedWord()
    {
        QFETCH(bool, keepCase);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        // The flag goes in as it is: with UseLowerName true the typed RÄ8 is expected unchanged,
        // with false it becomes rÄ8.
        qxOption.UseLowerName = keepCase;
        // The OID is read before the rename, since afterwards the old name no longer finds the
        // table.
        const QString oid = peer(rel("s8.\"äb\""));
        QPointer<TfrmObject> s = logon(QStringLiteral("s8"));
        const auto closeSession = qScopeGuard([&] {
            if (s)
                qxtest::closeSession(s);
        });
        QVERIFY(qxtest::makeActive(s));
        const QModelIndex at = clickRow(s, {"s8", "TABLE"}, "TABLE", "s8", {}, QStringLiteral("äb"), oid);
        QVERIFY(at.isValid());
        QTest::keyClick(s->lstObject, Qt::Key_F2);
        QLineEdit *editor = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (editor = s->lstObject->viewport()->findChild<QLineEdit *>()) != nullptr; }, 5000));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!s->lstObject->IsEditing());
        QCOMPARE(keys.texts, QStringList());
        QTRY_COMPARE(peer(stateSql("TABLE", oid)).section(QLatin1Char('|'), 0, 0), name);
        // The neighbour Äb is looked up under its old name and must still have it.
        QCOMPARE(peer(stateSql("TABLE", peer(rel("s8.\"Äb\"")))).section(QLatin1Char('|'), 0, 0), QStringLiteral("Äb"));
    }

    // With the configured schemas shown, the tree shows those schemas: s8
    // configured, "S8" is not shown.
    void configuredSchemasAreThoseNames()
    {
        const auto configure = [this](int disp, const QString &schemas) {
            QVERIFY(qxtest::setObjectTree(db, disp, schemas));
        };
        configure(2, QStringLiteral("s8\r\n"));
        // init does not touch this setting, so the case has to put it back itself. The session's
        // guard is declared later and runs earlier, so the session is closed by then.
        const auto back = qScopeGuard([&] { configure(0, QString()); });
        QPointer<TfrmObject> s = logon(QStringLiteral("s8"));
        const auto closeSession = qScopeGuard([&] {
            if (s)
                qxtest::closeSession(s);
        });
        QStringList nodes;
        // An empty tree gives no root; the loop is then skipped and the comparison fails with an
        // empty list instead of a crash.
        TqxTreeNode *root = s->lstTree->Node(0);
        for (int i = 0; root && i < root->Count(); ++i)
            nodes << root->Child(i)->Text();
        QCOMPARE(nodes, QStringList{QStringLiteral("s8")});
    }

    // The log-on schema is the schema of that very name, or the one the
    // server reads for it as a word (A to Z folded, no other letter): a name
    // that differs in any other way is another schema, and the session goes
    // to the server's current schema instead.
    void logonSchemaIsThatName()
    {
        const auto current = [] { return QStringLiteral("public"); };
        const QStringList schemas{QStringLiteral("public"), QStringLiteral("äb"), QStringLiteral("t8"), QStringLiteral("T8")};
        // Neither Äb nor a folded form of it is in the list: folding A to Z leaves Ä alone, so äb
        // is no match and the current schema is taken.
        QCOMPARE(ResolveLogonSchema(QStringLiteral("Äb"), schemas, current), QStringLiteral("public"));
        QCOMPARE(ResolveLogonSchema(QStringLiteral("S8"), {QStringLiteral("public"), QStringLiteral("s8")}, current),
                 QStringLiteral("s8"));
        // Folding applies to the name asked for, not to those in the list: s8 stays s8 and does
        // not find "S8".
        QCOMPARE(ResolveLogonSchema(QStringLiteral("s8"), {QStringLiteral("public"), QStringLiteral("S8")}, current),
                 QStringLiteral("public"));
        // T8 and t8 are both in the list, and the exact name has to win before folding is tried.
        QCOMPARE(ResolveLogonSchema(QStringLiteral("T8"), schemas, current), QStringLiteral("T8"));
        QCOMPARE(ResolveLogonSchema(QStringLiteral("t8"), schemas, current), QStringLiteral("t8"));
    }

    // The find box lower-cases what is typed while names are kept in lower
    // case, and keeps it as typed otherwise.
    void findBoxTyping_data()
    {
        QTest::addColumn<bool>("keepCase");
        QTest::addColumn<QString>("text");
        QTest::newRow("option off") << false << "ab8";
        QTest::newRow("option on") << true << "Ab8";
    }
    void findBoxTyping()
    {
        QFETCH(bool, keepCase);
        QFETCH(QString, text);
        qxOption.UseLowerName = keepCase;
        // Set before the log-on, so that the session's window is built with the find box, which is
        // checked to be visible below.
        qxOption.Find = true;
        QPointer<TfrmObject> s = logon(QStringLiteral("s8"));
        const auto closeSession = qScopeGuard([&] {
            if (s)
                qxtest::closeSession(s);
        });
        QVERIFY(qxtest::makeActive(s));
        QLineEdit *find = qxtest::textEdit(s->cmbFind);
        QVERIFY(find && find->isVisible());
        QTest::mouseClick(find, Qt::LeftButton);
        // Typed key by key and not set as a text, because the lower-casing under test belongs to
        // typing: Ab8 becomes ab8 with the option off and stays Ab8 with it on.
        QTest::keyClicks(find, QStringLiteral("Ab8"));
        QCOMPARE(find->text(), text);
    }
};

QX_TEST_MAIN(TestObjectListTwins)
#include "tst_objectlisttwins.moc"
