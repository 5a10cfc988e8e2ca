// Object windows of names that hold dots and quotes: schema "a.b" with table
// c and schema a with table "b.c" are two objects, and so are trigger "g.h"
// of s8.t8 and trigger h of s8."t8.g". Each opens a window of its own (the
// second open does not bring the first back), the captions and the window
// strip read apart, and the delete of one window drops its own object only,
// read back over a connection of the test's own. The window strip shows
// names that differ in blanks at an end apart too.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "admin/roles/fuser.h"
#include "admin/tablespace/ftbs.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "sqltools/procexec/fexecproc.h"
#include "sqltools/source/fsource.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fproject.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "platform/ui/qxdialogs.h"
#include "sqltext/sqlquote.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QToolBar>

#include <memory>
#include <optional>

namespace {

// One object of a pair: its catalog names (table: of a trigger, constraint
// or rule), the caption its window shows before the session part and the
// label of its button in the window strip.
struct Named {
    // Names are held as the catalog stores them, without SQL quoting; caption and strip hold the
    // text expected on screen. table stays empty for kinds that belong to no table, and schema too
    // for schemas, roles and tablespaces. The rows fill this by position, so the field order
    // matters.
    QString schema, table, name, caption, strip;
};

// Names go into the queries as string values, not as identifiers, so a dot or a double quote in
// them is plain text to compare with nspname, relname and the like.
QString lit(const QString &s)
{
    return sqltext::quoteLiteral(s);
}

// How many objects of the kind have these names, read by a connection of
// the test's own.
QString countSql(ObjectKind::Code kind, const Named &o)
{
    // Tables, views, sequences and indexes share pg_class, so relkind picks the kind. The values
    // go in through one arg() call with several strings, which replaces in a single pass: a name
    // holding text like %2 would not be filled in again.
    const QString rel = QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                       "WHERE n.nspname = %1 AND c.relname = %2 AND c.relkind = '%3'");
    // Tail for objects that hang on a table; it begins with a blank because it is appended to
    // "FROM pg_... x". %1 and %4 are column names, the others quoted values. For trigger h of
    // s8."t8.g" it joins on x.tgrelid and asks for nspname s8, relname t8.g and tgname h, so the
    // table's name is never mixed with the trigger's.
    const QString ofTable = QStringLiteral(" JOIN pg_class c ON c.oid = %1 JOIN pg_namespace n ON n.oid = c.relnamespace "
                                           "WHERE n.nspname = %2 AND c.relname = %3 AND %4 = %5");
    switch (kind) {
    case ObjectKind::Table: return rel.arg(lit(o.schema), lit(o.name), QStringLiteral("r"));
    case ObjectKind::View: return rel.arg(lit(o.schema), lit(o.name), QStringLiteral("v"));
    case ObjectKind::Sequence: return rel.arg(lit(o.schema), lit(o.name), QStringLiteral("S"));
    case ObjectKind::Index: return rel.arg(lit(o.schema), lit(o.name), QStringLiteral("i"));
    case ObjectKind::Constraint:
        return QStringLiteral("SELECT count(*) FROM pg_constraint x")
            + ofTable.arg(QStringLiteral("x.conrelid"), lit(o.schema), lit(o.table), QStringLiteral("x.conname"), lit(o.name));
    case ObjectKind::Trigger:
        return QStringLiteral("SELECT count(*) FROM pg_trigger x")
            + ofTable.arg(QStringLiteral("x.tgrelid"), lit(o.schema), lit(o.table), QStringLiteral("x.tgname"), lit(o.name));
    case ObjectKind::Rule:
        return QStringLiteral("SELECT count(*) FROM pg_rewrite x")
            + ofTable.arg(QStringLiteral("x.ev_class"), lit(o.schema), lit(o.table), QStringLiteral("x.rulename"), lit(o.name));
    // Matches on schema and name without the arguments, so overloads would add up. The tests
    // create one function per name, which keeps the expected counts at 1 and 0.
    case ObjectKind::Function:
        return QStringLiteral("SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                              "WHERE n.nspname = %1 AND p.proname = %2")
            .arg(lit(o.schema), lit(o.name));
    // pg_type holds composite types and domains alike, so the "type" and "domain" rows both count
    // through this case.
    case ObjectKind::Type:
        return QStringLiteral("SELECT count(*) FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
                              "WHERE n.nspname = %1 AND t.typname = %2")
            .arg(lit(o.schema), lit(o.name));
    case ObjectKind::Schema: return QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = %1").arg(lit(o.name));
    case ObjectKind::Role: return QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = %1").arg(lit(o.name));
    case ObjectKind::Tablespace:
        return QStringLiteral("SELECT count(*) FROM pg_tablespace WHERE spcname = %1").arg(lit(o.name));
    // A kind without a query above gives an empty string; a row for a new kind needs a case here
    // first.
    default: return QString();
    }
}

using qxtest::yesByKeys;

// The text a view shows for a cell: what its delegate makes of the cell's
// data (the catalog's name).
QString shown(QAbstractItemView *view, const QModelIndex &index)
{
    return qxtest::paintedText(view, index);
}

// The list's row that shows `text` in its first column.
QModelIndex rowShowing(QAbstractItemView *list, const QString &text)
{
    // Compares the painted text exactly, blanks included, and takes the first match. With no match
    // the index returned is invalid, which callers test before clicking.
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        const QModelIndex at = list->model()->index(i, 0);
        if (shown(list, at) == text)
            return at;
    }
    return {};
}

} // namespace

// Lets addColumn<Named> and QFETCH carry the struct in a QVariant. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Named)

class TestDottedWindows : public QObject
{
    Q_OBJECT

    QString db;
    // Owns the main window for the whole run. cleanupTestCase closes the session before it resets
    // this.
    std::unique_ptr<TfrmMain> main;
    // The session open() works on. sameObjectInTwoSessions points it at a second session for one
    // call and puts it back.
    TfrmObject *session = nullptr;

    // Another connection sees committed work only, so a count of 0 after a delete also shows that
    // the drop was committed, not just issued.
    int count(ObjectKind::Code kind, const Named &o) { return qxtest::Peer(db).number(countSql(kind, o)); }

    // Opens the object's window by the session's open path, the one the
    // object list's Enter and double click take.
    TqxForm *open(ObjectKind::Code kind, const Named &o)
    {
        // A function's schema and name need not be unique, so its oid is looked up and handed over
        // as well. Other kinds pass 0 and are told apart by schema, name and table.
        quint32 oid = 0;
        if (kind == ObjectKind::Function)
            oid = qxtest::Peer(db)
                      .value(QStringLiteral("SELECT p.oid FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                            "WHERE n.nspname = %1 AND p.proname = %2")
                                 .arg(lit(o.schema), lit(o.name)))
                      .toUInt();
        // o.table travels as an argument of its own: trigger "g.h" of t8 and trigger h of "t8.g"
        // would read the same if table and name were joined by a dot. The cast gives null for a
        // null result.
        auto *w = qobject_cast<TqxForm *>(session->OpenObject(kind, o.schema, o.name, omDefine, false, 0, oid, o.table));
        // Null is passed on to the caller, and dottedPairOpensTwoWindows expects it when the
        // object's window is already open. A new window that does not get exposed or active gives
        // null too, so that test also checks which window is in front.
        if (w) {
            w->show();
            if (!QTest::qWaitForWindowExposed(w) || !qxtest::makeActive(w))
                return nullptr;
        }
        return w;
    }
    static QString captionHead(const QWidget *w)
    {
        const QString t = w->windowTitle();
        // Cuts at the last " @ ", so an object name that holds this text itself stays whole. A
        // title without the separator is returned unchanged.
        const int at = t.lastIndexOf(QStringLiteral(" @ "));
        return at < 0 ? t : t.left(at);
    }
    bool sideBySide(QWidget *a, QWidget *b) const
    {
        // Both widgets must sit in visible subwindows of the main window's MDI area. If a and b
        // are the same window only one subwindow matches, found stays at 1 and the result is
        // false.
        int found = 0;
        for (QMdiSubWindow *sub : main->mdiMain->subWindowList())
            if ((sub->widget() == a || sub->widget() == b) && sub->isVisible())
                ++found;
        return found == 2;
    }
    static bool clickDelete(QWidget *w)
    {
        // False means there was no enabled delete action or no visible tool bar button for it;
        // true means only that the click was made. Whether the object is gone is for the caller to
        // check.
        auto *del = w->findChild<QAction *>(QStringLiteral("actDelete"));
        if (!del || !del->isEnabled())
            return false;
        for (QToolBar *bar : w->findChildren<QToolBar *>())
            if (QWidget *b = bar->widgetForAction(del); b && b->isVisible()) {
                // A real click on the button, so the delete takes the user's path, message boxes
                // included. Callers therefore set up their DialogKeys before calling this.
                QTest::mouseClick(b, Qt::LeftButton);
                // Delivers pending deleteLater() calls at once, without waiting for the event loop
                // to get to them. The window itself may be destroyed here, so w is not touched
                // afterwards and callers hold theirs in a QPointer.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return true;
            }
        return false;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        // Set before any window opens. Under these settings the delete checks expect exactly two
        // message boxes and a window that goes away without further input.
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        TfrmTable::Register();
        TfrmSource::Register();
        RegisterRoleWindows();
        TfrmTBS::Register();
        db = qxtest::createDatabase(QStringLiteral("dotwin"));
        // Shared ground for the rows: "a.b" and a for schema pairs, "s8.i" for the index pair, t8
        // and "t8.g" for constraints and triggers, t and "t.x" for rules, and the t8 names with a
        // blank at one end for the strip test. Roles belong to the whole server, not to this
        // database, so ones left by a broken-off run would make CREATE ROLE fail; they are dropped
        // first.
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA \"a.b\"; CREATE SCHEMA a; CREATE SCHEMA s8; CREATE SCHEMA \"s8.i\";"
            "CREATE TABLE s8.t8(a int); CREATE TABLE s8.\"t8.g\"(a int);"
            "CREATE TABLE s8.t(a int); CREATE TABLE s8.\"t.x\"(a int);"
            "CREATE FUNCTION s8.tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TABLE s8.\" t8\"(a int); CREATE TABLE s8.\"t8 \"(a int);"
            "DROP ROLE IF EXISTS \"r8.a\"; DROP ROLE IF EXISTS \"\"\"r8.a\"\"\";"));
        // the object list shows every schema
        QVERIFY(qxtest::setObjectTree(db));
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        session = qxtest::logon(main.get(), db);
    }
    void cleanupTestCase()
    {
        // QtTest runs this even when initTestCase stopped early, so session may be null and db
        // empty. The session goes before the main window that holds it.
        if (session)
            qxtest::closeSession(session);
        main.reset();
        // The role row deletes only its second role, and the first would outlive the test
        // database. IF EXISTS covers runs that never reached that row.
        if (!db.isEmpty())
            qxtest::execOn(db, QStringLiteral("DROP ROLE IF EXISTS \"r8.a\"; DROP ROLE IF EXISTS \"\"\"r8.a\"\"\""));
    }

    // Two objects whose names joined by dots read alike: each opens its own
    // window beside the other's, the captions and strip labels differ, and
    // the delete of the second window drops the second object only.
    void dottedPairOpensTwoWindows_data()
    {
        // The kind travels as an int, which QVariant knows without registration, and is cast back
        // to ObjectKind::Code in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("create");
        QTest::addColumn<Named>("first");
        QTest::addColumn<Named>("second");
        // Joined by dots, both names read a.b.c. The expected captions quote just the part that
        // needs it, "a.b".c against a."b.c", and the strip shows the last part alone: c against
        // "b.c".
        QTest::newRow("table")
            << int(ObjectKind::Table) << "CREATE TABLE \"a.b\".c(x int); CREATE TABLE a.\"b.c\"(x int)"
            << Named{"a.b", "", "c", "TABLE - \"a.b\".c", "c"} << Named{"a", "", "b.c", "TABLE - a.\"b.c\"", "\"b.c\""};
        QTest::newRow("view")
            << int(ObjectKind::View) << "CREATE VIEW \"a.b\".v AS SELECT 1 AS x; CREATE VIEW a.\"b.v\" AS SELECT 2 AS x"
            << Named{"a.b", "", "v", "VIEW - \"a.b\".v", "v"} << Named{"a", "", "b.v", "VIEW - a.\"b.v\"", "\"b.v\""};
        QTest::newRow("sequence")
            << int(ObjectKind::Sequence) << "CREATE SEQUENCE \"a.b\".q; CREATE SEQUENCE a.\"b.q\""
            << Named{"a.b", "", "q", "SEQUENCE - \"a.b\".q", "q"}
            << Named{"a", "", "b.q", "SEQUENCE - a.\"b.q\"", "\"b.q\""};
        // Both read s8.i.j when joined. An index lives in its table's schema, so the second one
        // needs a table in schema "s8.i".
        QTest::newRow("index")
            << int(ObjectKind::Index)
            << "CREATE TABLE s8.ti(x int); CREATE INDEX \"i.j\" ON s8.ti(x);"
               "CREATE TABLE \"s8.i\".ti(x int); CREATE INDEX j ON \"s8.i\".ti(x)"
            << Named{"s8", "", "i.j", "INDEX - s8.\"i.j\"", "\"i.j\""} << Named{"s8.i", "", "j", "INDEX - \"s8.i\".j", "j"};
        // Here the dot moves between table and constraint: s8, t8, g.k and s8, t8.g, k both join
        // to s8.t8.g.k. The table field is what keeps them apart.
        QTest::newRow("constraint")
            << int(ObjectKind::Constraint)
            << "ALTER TABLE s8.t8 ADD CONSTRAINT \"g.k\" CHECK (a > 0); ALTER TABLE s8.\"t8.g\" ADD CONSTRAINT k CHECK (a > 0)"
            << Named{"s8", "t8", "g.k", "CONSTRAINT - s8.t8.\"g.k\"", "\"g.k\""}
            << Named{"s8", "t8.g", "k", "CONSTRAINT - s8.\"t8.g\".k", "k"};
        QTest::newRow("trigger")
            << int(ObjectKind::Trigger)
            << "CREATE TRIGGER \"g.h\" BEFORE INSERT ON s8.t8 FOR EACH ROW EXECUTE FUNCTION s8.tf();"
               "CREATE TRIGGER h BEFORE UPDATE ON s8.\"t8.g\" FOR EACH ROW EXECUTE FUNCTION s8.tf()"
            << Named{"s8", "t8", "g.h", "TRIGGER - s8.t8.\"g.h\"", "\"g.h\""}
            << Named{"s8", "t8.g", "h", "TRIGGER - s8.\"t8.g\".h", "h"};
        // Both join to s8.t.x.r. In this row the first object is the one with the dotted table, so
        // the delete is also tried on the object with the dotted name of its own.
        QTest::newRow("rule")
            << int(ObjectKind::Rule)
            << "CREATE RULE r AS ON INSERT TO s8.\"t.x\" DO ALSO NOTHING;"
               "CREATE RULE \"x.r\" AS ON UPDATE TO s8.t DO ALSO NOTHING"
            << Named{"s8", "t.x", "r", "RULE - s8.\"t.x\".r", "r"}
            << Named{"s8", "t", "x.r", "RULE - s8.t.\"x.r\"", "\"x.r\""};
        // The caption carries the argument types after the name, while the strip label leaves them
        // out.
        QTest::newRow("function")
            << int(ObjectKind::Function)
            << "CREATE FUNCTION \"a.b\".f(integer) RETURNS int LANGUAGE sql AS 'SELECT 1';"
               "CREATE FUNCTION a.\"b.f\"(integer) RETURNS int LANGUAGE sql AS 'SELECT 2'"
            << Named{"a.b", "", "f", "FUNCTION - \"a.b\".f(integer)", "f"}
            << Named{"a", "", "b.f", "FUNCTION - a.\"b.f\"(integer)", "\"b.f\""};
        QTest::newRow("type")
            << int(ObjectKind::Type) << "CREATE TYPE \"a.b\".ty AS (x int); CREATE TYPE a.\"b.ty\" AS (x int)"
            << Named{"a.b", "", "ty", "TYPE - \"a.b\".ty", "ty"} << Named{"a", "", "b.ty", "TYPE - a.\"b.ty\"", "\"b.ty\""};
        // A domain is opened under the Type kind, so its caption is expected to begin with TYPE as
        // well.
        QTest::newRow("domain")
            << int(ObjectKind::Type) << "CREATE DOMAIN \"a.b\".d AS int; CREATE DOMAIN a.\"b.d\" AS int"
            << Named{"a.b", "", "d", "TYPE - \"a.b\".d", "d"} << Named{"a", "", "b.d", "TYPE - a.\"b.d\"", "\"b.d\""};
        // No schema part here, so the pair differs in quotes instead: one name is x8.y, the other
        // has double quotes as its first and last characters. Quoting the second doubles those and
        // adds an outer pair, which gives three on each side.
        QTest::newRow("schema")
            << int(ObjectKind::Schema) << "CREATE SCHEMA \"x8.y\"; CREATE SCHEMA \"\"\"x8.y\"\"\""
            << Named{"", "", "x8.y", "SCHEMA - \"x8.y\"", "\"x8.y\""}
            << Named{"", "", "\"x8.y\"", "SCHEMA - \"\"\"x8.y\"\"\"", "\"\"\"x8.y\"\"\""};
        QTest::newRow("role")
            << int(ObjectKind::Role) << "CREATE ROLE \"r8.a\"; CREATE ROLE \"\"\"r8.a\"\"\""
            << Named{"", "", "r8.a", "ROLE - \"r8.a\"", "\"r8.a\""}
            << Named{"", "", "\"r8.a\"", "ROLE - \"\"\"r8.a\"\"\"", "\"\"\"r8.a\"\"\""};
        // No SQL in this row: the test body makes the two tablespaces from the names in first and
        // second.
        QTest::newRow("tablespace")
            << int(ObjectKind::Tablespace) << ""
            << Named{"", "", "ts8.a", "TABLESPACE - \"ts8.a\"", "\"ts8.a\""}
            << Named{"", "", "\"ts8.a\"", "TABLESPACE - \"\"\"ts8.a\"\"\"", "\"\"\"ts8.a\"\"\""};
    }
    void dottedPairOpensTwoWindows()
    {
        QFETCH(int, kind);
        QFETCH(QString, create);
        QFETCH(Named, first);
        QFETCH(Named, second);
        const auto code = ObjectKind::Code(kind);
        // Declared outside the branch so that both tablespace objects live until the test returns,
        // also when a failed check returns early. For other kinds they stay empty.
        std::optional<qxtest::Tablespace> space1, space2;
        if (code == ObjectKind::Tablespace) {
            space1.emplace(db, first.name);
            space2.emplace(db, second.name);
        } else {
            qxtest::execOn(db, create);
        }
        // Both objects must be there beforehand; otherwise the counts of 0 and 1 after the delete
        // would prove nothing about it.
        QCOMPARE(count(code, first), 1);
        QCOMPARE(count(code, second), 1);

        // QPointer turns null when the window is destroyed, which is how the test later sees that
        // w2 has gone and w1 has not.
        QPointer<TqxForm> w1 = open(code, first);
        QVERIFY(w1);
        QCOMPARE(captionHead(w1), first.caption);
        QPointer<TqxForm> w2 = open(code, second);
        QVERIFY2(w2 && w2 != w1, "the second object's window is the first one brought back");
        QCOMPARE(captionHead(w2), second.caption);
        QVERIFY(sideBySide(w1, w2));
        QVERIFY(w1->TaskButton() && w2->TaskButton());
        QCOMPARE(w1->TaskButton()->text(), first.strip);
        QCOMPARE(w2->TaskButton()->text(), second.strip);

        // each object has one window: opening one again brings its own back
        QCOMPARE(open(code, first), nullptr);
        // open() gave null just above, so the active subwindow is the evidence that first's own
        // window came to the front, and not second's.
        QCOMPARE(main->mdiMain->activeSubWindow() ? main->mdiMain->activeSubWindow()->widget() : nullptr,
                 static_cast<QWidget *>(w1.data()));

        // Opening first again left w1 in front, so w2 has to be made active before its delete
        // button is clicked.
        QVERIFY(qxtest::makeActive(w2));
        {
            // keys has to exist before the click, since the message boxes come up while
            // clickDelete() runs. The texts compared afterwards show that there were exactly two
            // boxes, the question and then the report.
            qxtest::DialogKeys keys({yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
            QVERIFY(clickDelete(w2));
            QCOMPARE(keys.texts, (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
        }
        // Closing may finish only in a later turn of the event loop, so this polls instead of
        // checking once.
        QTRY_VERIFY(!w2);
        QCOMPARE(count(code, second), 0);
        // The core of the test: a delete that mixed up the two names would remove this object, or
        // leave the other one behind.
        QCOMPARE(count(code, first), 1);
        QVERIFY(w1);
        QCOMPARE(captionHead(w1), first.caption);
        // Clears the window away for the next row. The first object itself stays in the database,
        // so later tests must use other names.
        qxtest::discardWindow(w1);
    }

    // Two sessions of one user on one database read alike in every caption:
    // an object opened in each has a window on each session, and the
    // second session's delete drops the object through its own window.
    void sameObjectInTwoSessions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("create");
        QTest::addColumn<Named>("object");
        // Each row has one object, opened twice. A table, a trigger and a function can all be
        // called two, as PostgreSQL does not hold their names in one common namespace.
        QTest::newRow("table") << int(ObjectKind::Table) << "CREATE TABLE s8.two(a int)"
                               << Named{"s8", "", "two", "TABLE - s8.two", "two"};
        QTest::newRow("trigger")
            << int(ObjectKind::Trigger) << "CREATE TRIGGER two BEFORE INSERT ON s8.t8 FOR EACH ROW EXECUTE FUNCTION s8.tf()"
            << Named{"s8", "t8", "two", "TRIGGER - s8.t8.two", "two"};
        QTest::newRow("function") << int(ObjectKind::Function)
                                  << "CREATE FUNCTION s8.two(integer) RETURNS int LANGUAGE sql AS 'SELECT 1'"
                                  << Named{"s8", "", "two", "FUNCTION - s8.two(integer)", "two"};
    }
    void sameObjectInTwoSessions()
    {
        QFETCH(int, kind);
        QFETCH(QString, create);
        QFETCH(Named, object);
        const auto code = ObjectKind::Code(kind);
        qxtest::execOn(db, create);
        TfrmObject *other = qxtest::logon(main.get(), db);
        QVERIFY(other && other != session);
        // A failed QVERIFY returns from the function at once; the guard closes the second session
        // on that path too. It comes after the null check, so other is valid here.
        const auto closeOther = qScopeGuard([other] { qxtest::closeSession(other); });
        QPointer<TqxForm> w1 = open(code, object);
        QVERIFY(w1);
        // open() reads the member session, so it is swapped for this one call. It is put back
        // before the next check, because a failing check returns and would leave the other session
        // in place for the tests that follow.
        TfrmObject *const mine = session;
        session = other;
        QPointer<TqxForm> w2 = open(code, object);
        session = mine;
        QVERIFY2(w2 && w2 != w1, "the other session's window was brought back");
        // The captions are expected to be equal here, so the owner form is what tells the two
        // windows apart.
        QCOMPARE(w1->OwnerForm(), mine);
        QCOMPARE(w2->OwnerForm(), other);
        QCOMPARE(captionHead(w1), object.caption);
        QCOMPARE(captionHead(w2), object.caption);
        QVERIFY(sideBySide(w1, w2));
        QVERIFY(qxtest::makeActive(w2));
        {
            qxtest::DialogKeys keys({yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
            QVERIFY(clickDelete(w2));
            QCOMPARE(keys.texts, (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
        }
        QTRY_VERIFY(!w2);
        // The object is gone for both sessions now, though the delete was made in w2 alone. w1 is
        // still to be discarded.
        QCOMPARE(count(code, object), 0);
        qxtest::discardWindow(w1);
    }

    // The execution windows of functions "a.b".f and a."b.f" (the object
    // list's execute command): one each, side by side, captions apart.
    void executionWindowsOfADottedPair()
    {
        // Named fx because the "function" row leaves "a.b".f behind, and creating a function with
        // the same name and arguments would fail.
        qxtest::execOn(db, QStringLiteral("CREATE FUNCTION \"a.b\".fx(integer) RETURNS int LANGUAGE sql AS 'SELECT 1';"
                                          "CREATE FUNCTION a.\"b.fx\"(integer) RETURNS int LANGUAGE sql AS 'SELECT 2'"));
        const auto oidOf = [this](const QString &schema, const QString &name) {
            return qxtest::Peer(db)
                .value(QStringLiteral("SELECT p.oid FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                      "WHERE n.nspname = %1 AND p.proname = %2")
                           .arg(lit(schema), lit(name)))
                .toUInt();
        };
        QPointer<TfrmExecProc> w1 = TfrmExecProc::Open(session, QStringLiteral("a.b"), QStringLiteral("fx"),
                                                       ObjectKind::Function, oidOf(QStringLiteral("a.b"), QStringLiteral("fx")));
        QVERIFY(w1);
        QPointer<TfrmExecProc> w2 = TfrmExecProc::Open(session, QStringLiteral("a"), QStringLiteral("b.fx"),
                                                       ObjectKind::Function, oidOf(QStringLiteral("a"), QStringLiteral("b.fx")));
        QVERIFY2(w2 && w2 != w1, "the second function's window is the first one brought back");
        QVERIFY(sideBySide(w1, w2));
        // The check ends at the opening parenthesis: that closes the name, so a longer name
        // beginning with fx would not pass, while the argument text after it is left open.
        QVERIFY2(captionHead(w1).startsWith(QStringLiteral("ストアドプログラム実行 - \"a.b\".fx(")), qPrintable(w1->windowTitle()));
        QVERIFY2(captionHead(w2).startsWith(QStringLiteral("ストアドプログラム実行 - a.\"b.fx\"(")), qPrintable(w2->windowTitle()));
        QCOMPARE(w2->TaskButton()->text(), QStringLiteral("\"b.fx\""));
        // opened again: its own window comes back
        QCOMPARE(TfrmExecProc::Open(session, QStringLiteral("a.b"), QStringLiteral("fx"), ObjectKind::Function,
                                    oidOf(QStringLiteral("a.b"), QStringLiteral("fx"))),
                 w1.data());
        qxtest::discardWindow(w1);
        qxtest::discardWindow(w2);
    }

    // The issue's own pair as the user opens it: the TRIGGER node of s8
    // clicked, the row that shows each trigger clicked and Enter pressed.
    // Two windows; the second one's delete leaves the first trigger.
    void triggerPairFromTheObjectList()
    {
        // A table and trigger names of their own, since "g.h" from the trigger row is still on
        // s8.t8.
        qxtest::execOn(db, qxtest::forServer(QStringLiteral(
            "CREATE TABLE s8.\"t8.l\"(a int);"
            "CREATE TRIGGER \"l.m\" BEFORE INSERT ON s8.t8 FOR EACH ROW EXECUTE FUNCTION s8.tf();"
            "CREATE TRIGGER m BEFORE UPDATE ON s8.\"t8.l\" FOR EACH ROW EXECUTE FUNCTION s8.tf()")));
        // The strip is expected to show "l.m" in quotes, whereas the object list shows the bare
        // l.m, which is the text the row is looked up by below.
        const Named first{"s8", "t8", "l.m", "TRIGGER - s8.t8.\"l.m\"", "\"l.m\""};
        const Named second{"s8", "t8.l", "m", "TRIGGER - s8.\"t8.l\".m", "m"};
        // the schema's TRIGGER node, its list filled as the node's click does
        qxtest::showNode(session, {QStringLiteral("s8"), QStringLiteral("TRIGGER")});
        const auto rows = [this] {
            QStringList r;
            for (int i = 0; i < session->lstObject->model()->rowCount(); ++i)
                r << shown(session->lstObject, session->lstObject->model()->index(i, 0));
            return r.join(QLatin1Char('|'));
        };
        // The list may fill after the node is shown, so the row is waited for. If it never comes,
        // the failure message gives the rows that were there.
        QTRY_VERIFY2(rowShowing(session->lstObject, QStringLiteral("l.m")).isValid(), qPrintable(rows()));

        const auto openRow = [this](const QString &shown) -> TqxForm * {
            const QModelIndex at = rowShowing(session->lstObject, shown);
            if (!at.isValid() || !qxtest::clickCell(session->lstObject, at))
                return nullptr;
            // A key press returns no window, so the active subwindow is taken as the one opened.
            // The caption checks that follow make sure it is the right one.
            QTest::keyClick(session->lstObject, Qt::Key_Return);
            QMdiSubWindow *sub = main->mdiMain->activeSubWindow();
            return sub ? qobject_cast<TqxForm *>(sub->widget()) : nullptr;
        };
        QPointer<TqxForm> w1 = openRow(QStringLiteral("l.m"));
        QVERIFY(w1);
        QCOMPARE(captionHead(w1), first.caption);
        // The first trigger's window is in front now; the session window must be active again
        // before its list can take the second click and Enter.
        QVERIFY(qxtest::makeActive(session));
        QPointer<TqxForm> w2 = openRow(QStringLiteral("m"));
        QVERIFY2(w2 && w2 != w1, "the second trigger's window is the first one brought back");
        QCOMPARE(captionHead(w2), second.caption);
        QVERIFY(sideBySide(w1, w2));
        QCOMPARE(w1->TaskButton()->text(), first.strip);
        QCOMPARE(w2->TaskButton()->text(), second.strip);

        QVERIFY(qxtest::makeActive(w2));
        {
            qxtest::DialogKeys keys({yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
            QVERIFY(clickDelete(w2));
            QCOMPARE(keys.texts, (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
        }
        QTRY_VERIFY(!w2);
        QCOMPARE(count(ObjectKind::Trigger, second), 0);
        // The first trigger hangs on another table, and its name ends in the deleted one's: l.m
        // against m. It has to survive.
        QCOMPARE(count(ObjectKind::Trigger, first), 1);
        qxtest::discardWindow(w1);
    }

    // Tables, indexes, views and sequences whose names differ only in
    // blanks at an end: their buttons in the main window's window strip
    // read apart, each as the lists show the name.
    void windowStripShowsTwinsApart_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("create");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("strip");
        // Creates nothing, as initTestCase made all three tables. The expected labels quote a name
        // only where a blank at an end would not be seen, so plain t8 stays bare.
        QTest::newRow("tables") << int(ObjectKind::Table) << "" << QStringList{" t8", "t8", "t8 "}
                                << QStringList{"\" t8\"", "t8", "\"t8 \""};
        QTest::newRow("indexes") << int(ObjectKind::Index)
                                 << "CREATE INDEX \" i8\" ON s8.t8(a); CREATE INDEX i8 ON s8.t8(a)"
                                 << QStringList{" i8", "i8"} << QStringList{"\" i8\"", "i8"};
        QTest::newRow("views") << int(ObjectKind::View)
                               << "CREATE VIEW s8.\" v8\" AS SELECT 1 AS a; CREATE VIEW s8.v8 AS SELECT 1 AS a"
                               << QStringList{" v8", "v8"} << QStringList{"\" v8\"", "v8"};
        QTest::newRow("sequences") << int(ObjectKind::Sequence)
                                   << "CREATE SEQUENCE s8.\" sq8\"; CREATE SEQUENCE s8.sq8"
                                   << QStringList{" sq8", "sq8"} << QStringList{"\" sq8\"", "sq8"};
    }
    void windowStripShowsTwinsApart()
    {
        QFETCH(int, kind);
        QFETCH(QString, create);
        QFETCH(QStringList, names);
        QFETCH(QStringList, strip);
        if (!create.isEmpty())
            qxtest::execOn(db, create);
        QList<QPointer<TqxForm>> windows;
        QStringList labels;
        for (const QString &n : names) {
            // Caption and strip stay empty because open() reads only the schema, table and name;
            // the expected labels come from the strip column.
            QPointer<TqxForm> w = open(ObjectKind::Code(kind), Named{"s8", "", n, "", ""});
            QVERIFY2(w, qPrintable(n));
            QVERIFY(w->TaskButton());
            windows << w;
            labels << w->TaskButton()->text();
        }
        // The windows are still all open at this point, so the labels are those of twins standing
        // side by side. The order is that of names.
        QCOMPARE(labels, strip);
        for (const QPointer<TqxForm> &w : std::as_const(windows))
            qxtest::discardWindow(w);
    }
};

// The Q_OBJECT class is defined in this .cpp, so moc's output for it has to be included here,
// after the full class definition.
QX_TEST_MAIN(TestDottedWindows)
#include "tst_dottedwindows.moc"
