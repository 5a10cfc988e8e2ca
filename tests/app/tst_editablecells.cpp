// Every grid cell a window lets the user edit takes typing, one row per
// window and grid: the window opened as the object list or the main menu
// opens it, the cell scrolled into view and clicked, the text typed by keys
// (a pick-list cell dropped down with Alt+Down and chosen with the arrow
// keys), Enter or Tab, the cell read back, and what the window then sends to
// the server read over a connection of the test's own: a WHERE and an ORDER
// BY for the data page's conditions, INHERITS for a new table's parent, the
// constraint, index, trigger, comment or setting made, the bound value, the
// builder's statement, the saved item of a report definition.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "admin/tablespace/ftbs.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxsub_globals.h"
#include "core/qxsub.h"
#include "data/frame/rdata.h"
#include "data/reports/fxlssetup.h"
#include "data/reports/xlsdef.h"
#include "datatools/datagen/fdatagen.h"
#include "editors/constraint/fconst.h"
#include "editors/define/qxwherepanel.h"
#include "editors/ddlrun/fddlexec.h"
#include "editors/frames/rstorage.h"
#include "editors/index/findex.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "editors/trigger/ftrigger.h"
#include "editors/view/fview.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxgrid.h"
#include "sqltools/builder/ftablelist.h"
#include "sqltools/builder/qxsqlbld.h"
#include "sqltools/common/bindgrid.h"
#include "sqltools/sqlwindow/fsql.h"

#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

// A step of a row that stops the row when it failed (the helpers verify
// inside and return).
#define STEP(call)                                                                                                     \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

namespace {

QModelIndex cellAt(TqxStringGrid *g, int col, int row)
{
    return g->model()->index(row - g->FixedRows(), col - g->FixedCols());
}

// The widget the keys go to, as they go for the user.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// Types `text` key by key where the focus is, as the user's keys go: a key
// that opens an editor sends the next ones there.
void typeKeys(const QString &text)
{
    for (const QChar ch : text)
        QTest::keyClicks(focused(), QString(ch));
}

// Clicks the cell and types `text` by keys where the focus then is (the
// grid, whose first key opens the editor, or the editor already shown over
// the cell, whose text the keys replace), then presses `end`.
void typeInto(TqxStringGrid *g, int col, int row, const QString &text, Qt::Key end = Qt::Key_Return)
{
    QVERIFY(qxtest::clickCell(g, cellAt(g, col, row)));
    QWidget *f = focused();
    QVERIFY2(f == g || f == g->InplaceEditor(), "the click left the focus outside the grid");
    if (f == g->InplaceEditor())
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    typeKeys(text);
    QVERIFY2(g->EditorMode(), qPrintable(QStringLiteral("typing opened no editor over %1,%2").arg(col).arg(row)));
    QTest::keyClick(focused(), end);
}

// Clicks the cell, drops its list down with Alt+Down and moves with the
// arrow keys to the entry painted as `shown`, takes it with Enter, then
// presses `end`.
void pickInto(TqxStringGrid *g, int col, int row, const QString &shown, Qt::Key end = Qt::Key_Return)
{
    QVERIFY(qxtest::clickCell(g, cellAt(g, col, row)));
    if (!g->EditorMode())
        QTest::keyClick(focused(), Qt::Key_F2);
    QVERIFY2(g->EditorMode(), qPrintable(QStringLiteral("no editor over %1,%2").arg(col).arg(row)));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Down, Qt::AltModifier);
    QListWidget *list = g->InplaceEditor()->PickListWidget();
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 5000);
    QStringList entries;
    int at = -1;
    for (int i = 0; i < list->count(); ++i) {
        entries << qxtest::paintedText(list, list->model()->index(i, 0));
        if (entries.last() == shown && at < 0)
            at = i;
    }
    QVERIFY2(at >= 0, qPrintable(QStringLiteral("[%1] is not listed: %2").arg(shown, entries.join(QLatin1Char('|')))));
    for (int i = 0; i < list->count() + 1 && list->currentRow() != at; ++i)
        QTest::keyClick(list, list->currentRow() < at ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(list->currentRow(), at);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 5000);
    QTest::keyClick(g->InplaceEditor(), end);
}

// Drops the box's list down with F4 and picks the entry painted as `shown`
// with the arrow keys.
void chooseInBox(QComboBox *box, const QString &shown)
{
    box->setFocus();
    QVERIFY(qxtest::pickShown(box, shown));
}

void clickAction(QToolBar *bar, QAction *a)
{
    QWidget *b = bar->widgetForAction(a);
    QVERIFY2(b, qPrintable(a->objectName() + QStringLiteral(": no button")));
    QTRY_VERIFY2_WITH_TIMEOUT(b->isVisible() && b->isEnabled(),
        qPrintable(a->objectName() + QStringLiteral(" visible %1, enabled %2").arg(b->isVisible()).arg(b->isEnabled())),
        5000);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Opens a menu by `open` (a click on its button, a right click) and
// clicks `item` in it.
void clickInMenu(const std::function<void()> &open, QAction *item)
{
    bool clicked = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, &t, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || clicked)
            return;
        clicked = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    t.start();
    open();
    QTRY_VERIFY2_WITH_TIMEOUT(clicked, qPrintable(item->text() + QStringLiteral(": no menu dropped down")), 5000);
}

void clickTab(QTabWidget *pages, QWidget *page)
{
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
    QCOMPARE(pages->currentWidget(), page);
}

} // namespace

class TestEditableCells : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;

    QString outside(const QString &sql) { return qxtest::peerValue(db, sql); }
    QString constraintdef(const QString &name)
    {
        return outside(
            QStringLiteral("SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = '%1'").arg(name));
    }

    // The window the object list opens for the object (a new one without
    // a name), shown and active.
    template <class W>
    W *open(ObjectKind::Code kind, const QString &schema, const QString &name, const QString &table = QString(),
        TOpenMode mode = omDefine)
    {
        auto *w = qobject_cast<W *>(session->OpenObject(kind, schema, name, mode, false, 0, 0, table));
        if (w) {
            w->show();
            if (!QTest::qWaitForWindowExposed(w) || !qxtest::makeActive(w))
                return nullptr;
        }
        return w;
    }
    // The compile button clicked, every message box answered by Return.
    static void compile(QToolBar *bar, QAction *act)
    {
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        clickAction(bar, act);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(!TfrmDDLExec::Current(), qPrintable(keys.texts.join(QLatin1Char('\n'))));
    }

    void tableColumns();
    void tableWhere();
    void tableParent();
    void indexColumns();
    void constraintExclude();
    void constraintForeign();
    void viewComment();
    void triggerColumns();
    void bindVariable();
    void builderValue();
    void reportItems();
    void tablespaceSetting();
    void dataChoices();

    using Case = void (TestEditableCells::*)();
    struct Row {
        const char *name;
        Case run;
    };
    // One row per window's editable grid (or its typed fields, where the
    // window has no grid).
    static const std::vector<Row> &rows()
    {
        static const std::vector<Row> all = {
            {"table window: column grid", &TestEditableCells::tableColumns},
            {"index: columns", &TestEditableCells::indexColumns},
            {"view: column comments", &TestEditableCells::viewComment},
            {"trigger: UPDATE OF columns", &TestEditableCells::triggerColumns},
            {"SQL window: bind variables (grdParam)", &TestEditableCells::bindVariable},
            {"SQL window: builder grid", &TestEditableCells::builderValue},
            {"tablespace: settings (grdTbsOption)", &TestEditableCells::tablespaceSetting},
            {"test data: choice values (grdIn)", &TestEditableCells::dataChoices},
            {"table window: data page conditions (grdWhere)", &TestEditableCells::tableWhere},
            {"new table: parent table (grdPartition)", &TestEditableCells::tableParent},
            {"constraint: exclusion elements (grdExclude)", &TestEditableCells::constraintExclude},
            {"constraint: foreign key (grdForeign)", &TestEditableCells::constraintForeign},
            {"report definition: items (grdHeaderCol, grdBodyCol1, grdBodyCol2)", &TestEditableCells::reportItems},
        };
        return all;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        InstallFormSessionHooks();
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxOption.ShowWhereGrid = false;
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        TfrmTable::Register();
        TfrmTBS::Register();
        TfrmSQL::Register();
        TfrmXLSSetup::Register();
        TfrmDataGenerate::Register();
        db = qxtest::createDatabase(QStringLiteral("editcells"));
        qxtest::execOn(db,
            QStringLiteral("CREATE SCHEMA s;"
                           "CREATE TABLE s.w (a int, b text);"
                           "INSERT INTO s.w SELECT i, 'r' || i FROM generate_series(1, 6) i;"
                           "CREATE TABLE s.base (id int, note text);"
                           "CREATE TABLE s.xr (r int4range, q int4range);"
                           "CREATE TABLE s.p (x int, y int, CONSTRAINT p_key UNIQUE (x, y));"
                           "CREATE TABLE s.child (px int, py int);"
                           "CREATE VIEW s.v AS SELECT a, b FROM s.w;"
                           "CREATE FUNCTION s.f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
                           "CREATE TABLE s.k (v int);"
                           "CREATE TABLE s.g (c text);"));
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        session = qxtest::logon(main.get(), db);
    }
    void cleanupTestCase()
    {
        if (session)
            qxtest::closeSession(session);
        main.reset();
    }

    void typedCellReachesTheServer_data()
    {
        QTest::addColumn<int>("which");
        for (size_t i = 0; i < rows().size(); ++i)
            QTest::newRow(rows()[i].name) << int(i);
    }
    void typedCellReachesTheServer()
    {
        QFETCH(int, which);
        (this->*rows()[size_t(which)].run)();
        // every window the row opened goes, unsaved changes and all
        for (QMdiSubWindow *sub : main->mdiMain->subWindowList())
            if (sub->widget() != session)
                qxtest::discardWindow(sub->widget());
    }
};

// A new table: a name, then the column grid typed cell by cell (the type
// picked from its list) and compiled.
void TestEditableCells::tableColumns()
{
    auto *w = open<TfrmTable>(ObjectKind::Table, QStringLiteral("s"), QString());
    QVERIFY(w);
    QTest::mouseClick(w->txtName, Qt::LeftButton);
    QTest::keyClicks(w->txtName, QStringLiteral("typed cols"));
    TqxStringGrid *g = w->grdColumn;
    STEP(typeInto(g, 1, 1, QStringLiteral("Id x")));
    STEP(pickInto(g, 2, 1, QStringLiteral("integer")));
    STEP(typeInto(g, 6, 1, QStringLiteral("it's the key")));
    QCOMPARE(g->Cells(1, 1), QStringLiteral("Id x"));
    QCOMPARE(g->Cells(2, 1), QStringLiteral("integer"));
    QCOMPARE(g->Cells(6, 1), QStringLiteral("it's the key"));
    STEP(compile(w->tolMain, w->actCompile));
    QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod) || ' ' || "
                                    "coalesce(col_description(attrelid, attnum), '-'), ', ') FROM pg_attribute "
                                    "WHERE attrelid = 's.\"typed cols\"'::regclass AND attnum > 0")),
        QStringLiteral("Id x integer it's the key"));
}

// The data page's condition grid: ＝ and LIKE of columns and the sort
// order typed; the run button reads the rows the server returns for them.
void TestEditableCells::tableWhere()
{
    auto *w = open<TfrmTable>(ObjectKind::Table, QStringLiteral("s"), QStringLiteral("w"), QString(), omData);
    QVERIFY(w);
    QCOMPARE(w->pagObject->currentWidget(), w->tabData);
    TqxWherePanel *p = w->pnlWhere;
    if (!p->btnWhere->isChecked())
        QTest::mouseClick(p->btnWhere, Qt::LeftButton);
    QVERIFY(p->grdWhere->isVisible());
    TqxStringGrid *g = p->grdWhere;
    int rowA = -1, rowB = -1;
    for (int r = 1; r < g->RowCount(); ++r) {
        if (g->Cells(0, r) == QLatin1String("a"))
            rowA = r;
        if (g->Cells(0, r) == QLatin1String("b"))
            rowB = r;
    }
    QVERIFY2(rowA > 0 && rowB > 0, "the grid lists no row per column");
    STEP(typeInto(g, 3, rowA, QStringLiteral("2")));      // ≦: a from 2 on
    STEP(typeInto(g, 4, rowA, QStringLiteral("5")));      // ≧: up to 5
    STEP(typeInto(g, 2, rowB, QStringLiteral("'r3'")));   // ＜＞, a literal as the server reads it
    STEP(typeInto(g, 6, rowA, QStringLiteral("1 desc"))); // sort
    QCOMPARE(g->Cells(3, rowA), QStringLiteral("2"));
    QCOMPARE(g->Cells(2, rowB), QStringLiteral("'r3'"));
    {
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::mouseClick(p->btnExec, Qt::LeftButton);
        QVERIFY2(keys.texts.isEmpty(), qPrintable(keys.texts.join(QLatin1Char('\n'))));
    }
    pg::Query *q = w->fraData->qryData();
    QStringList got;
    for (q->first(); !q->eof(); q->next())
        got << q->fields(0).asString();
    QCOMPARE(got, (QStringList{"5", "4", "2"}));
}

// A new table's parent table picked from the partition page's list:
// the table inherits it.
void TestEditableCells::tableParent()
{
    auto *w = open<TfrmTable>(ObjectKind::Table, QStringLiteral("s"), QString());
    QVERIFY(w);
    QTest::mouseClick(w->txtName, Qt::LeftButton);
    QTest::keyClicks(w->txtName, QStringLiteral("heir"));
    TfraStorage *f = w->fraStorage;
    {
        // leaving a changed page asks whether to compile: No, go on editing
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_N));
        STEP(clickTab(w->pagObject, w->tabStorage));
        STEP(chooseInBox(f->cmbStorageType, QStringLiteral("継承")));
        QCOMPARE(f->pagStorage->currentWidget(), f->tabPartition);
        STEP(pickInto(f->grdPartition, 0, 1, QStringLiteral("\"s\".\"base\"")));
        QCOMPARE(f->grdPartition->Cells(0, 1), QStringLiteral("\"s\".\"base\""));
        STEP(clickTab(w->pagObject, w->tabDefine));
    }
    STEP(typeInto(w->grdColumn, 1, 1, QStringLiteral("own")));
    STEP(typeInto(w->grdColumn, 2, 1, QStringLiteral("integer")));
    QCOMPARE(f->grdPartition->Cells(0, 1), QStringLiteral("\"s\".\"base\""));
    STEP(compile(w->tolMain, w->actCompile));
    QCOMPARE(outside(QStringLiteral("SELECT string_agg(inhparent::regclass::text, ',') FROM pg_inherits "
                                    "WHERE inhrelid = 's.heir'::regclass")),
        QStringLiteral("s.base"));
    QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                    "WHERE attrelid = 's.heir'::regclass AND attnum > 0")),
        QStringLiteral("id,note,own"));
}

// A new index: its name typed, a column clicked in the table's list and
// added with the button.
void TestEditableCells::indexColumns()
{
    auto *w = open<TfrmIndex>(ObjectKind::Index, QStringLiteral("s"), QString(), QStringLiteral("w"));
    QVERIFY(w);
    QTest::mouseClick(w->txtName, Qt::LeftButton);
    QTest::keyClicks(w->txtName, QStringLiteral("w_b"));
    const QList<QListWidgetItem *> b = w->lstTabCol->findItems(QStringLiteral("b"), Qt::MatchExactly);
    QCOMPARE(b.size(), 1);
    QVERIFY(qxtest::clickItem(w->lstTabCol, b.first()));
    QTest::mouseClick(w->btnIns, Qt::LeftButton);
    QCOMPARE(w->lstIdxCol->count(), 1);
    STEP(compile(w->tolMain, w->actCompile));
    QCOMPARE(outside(QStringLiteral("SELECT pg_get_indexdef('s.w_b'::regclass)")),
        QStringLiteral("CREATE INDEX w_b ON s.w USING btree (b)"));
}

// The exclusion grid typed across by Tab: each Tab moves to the next cell
// of the grid, and what is typed next lands there, not in the window's
// name boxes.
void TestEditableCells::constraintExclude()
{
    auto *w = open<TfrmConst>(ObjectKind::Constraint, QStringLiteral("s"), QString(), QStringLiteral("xr"));
    QVERIFY(w);
    QTest::mouseClick(w->txtName, Qt::LeftButton);
    QTest::keyClicks(w->txtName, QStringLiteral("xr_ex"));
    QVERIFY(qxtest::pickShown(w->cmbConstType, QStringLiteral("EXCLUDE")));
    QCOMPARE(w->pagType->currentWidget(), w->tabExclude);
    TqxStringGrid *g = w->grdExclude;
    STEP(typeInto(g, 0, 1, QStringLiteral("q"), Qt::Key_Tab));
    QCOMPARE(g->Cells(0, 1), QStringLiteral("q"));
    // a GiST element takes no order, NULL order or operator class: Tab
    // passes over them to its operator
    QCOMPARE(g->Col(), 4);
    QCOMPARE(g->Row(), 1);
    QVERIFY2(focused() == g || focused() == g->InplaceEditor(), "Tab left the grid");
    typeKeys(QStringLiteral("&&"));
    // Tab from the row's last cell goes on to the next row's first
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(g->Cells(4, 1), QStringLiteral("&&"));
    QCOMPARE(g->Row(), 2);
    QCOMPARE(g->Col(), 0);
    QCOMPARE(w->txtName->text(), QStringLiteral("xr_ex"));
    STEP(compile(w->tolMain, w->actCompile));
    QCOMPARE(constraintdef(QStringLiteral("xr_ex")), QStringLiteral("EXCLUDE USING gist (q WITH &&)"));
}

// A new foreign key: the referenced table and key picked in their boxes,
// the table's columns picked in the grid, Tab going down to the next key
// column.
void TestEditableCells::constraintForeign()
{
    auto *w = open<TfrmConst>(ObjectKind::Constraint, QStringLiteral("s"), QString(), QStringLiteral("child"));
    QVERIFY(w);
    QTest::mouseClick(w->txtName, Qt::LeftButton);
    QTest::keyClicks(w->txtName, QStringLiteral("child_fk"));
    QVERIFY(qxtest::pickShown(w->cmbConstType, QStringLiteral("FOREIGN KEY")));
    QCOMPARE(w->pagType->currentWidget(), w->tabForeign);
    QVERIFY(qxtest::pickShown(w->cmbRefSchema, QStringLiteral("s")));
    QVERIFY(qxtest::pickShown(w->cmbRefTable, QStringLiteral("p")));
    QVERIFY(qxtest::pickShown(w->cmbRefIndex, QStringLiteral("p_key")));
    TqxStringGrid *g = w->grdForeign;
    QCOMPARE(g->RowCount(), 3);
    STEP(pickInto(g, 1, 1, QStringLiteral("px"), Qt::Key_Tab));
    QCOMPARE(g->Cells(1, 1), QStringLiteral("px"));
    QCOMPARE(g->Row(), 2);
    QCOMPARE(g->Col(), 1);
    QVERIFY2(focused() == g || focused() == g->InplaceEditor(), "Tab left the grid");
    STEP(pickInto(g, 1, 2, QStringLiteral("py"), Qt::Key_Tab));
    QCOMPARE(g->Cells(1, 2), QStringLiteral("py"));
    QCOMPARE(w->txtName->text(), QStringLiteral("child_fk"));
    STEP(compile(w->tolMain, w->actCompile));
    QCOMPARE(constraintdef(QStringLiteral("child_fk")), QStringLiteral("FOREIGN KEY (px, py) REFERENCES s.p(x, y)"));
}

// The view's column comment typed into its grid.
void TestEditableCells::viewComment()
{
    auto *w = open<TfrmView>(ObjectKind::View, QStringLiteral("s"), QStringLiteral("v"));
    QVERIFY(w);
    TqxStringGrid *g = w->grdColumn;
    QCOMPARE(g->Cells(0, 2), QStringLiteral("b"));
    STEP(typeInto(g, 3, 2, QStringLiteral("it's b")));
    QCOMPARE(g->Cells(3, 2), QStringLiteral("it's b"));
    STEP(compile(w->tolMain, w->actCompile));
    QCOMPARE(outside(QStringLiteral("SELECT col_description('s.v'::regclass, 2)")), QStringLiteral("it's b"));
}

// A new trigger: its name, the UPDATE event and its columns typed, the
// function picked.
void TestEditableCells::triggerColumns()
{
    auto *w = open<TfrmTrigger>(ObjectKind::Trigger, QStringLiteral("s"), QString(), QStringLiteral("w"));
    QVERIFY(w);
    QTest::mouseClick(w->txtName, Qt::LeftButton);
    QTest::keyClicks(w->txtName, QStringLiteral("w_upd"));
    QTest::mouseClick(w->chkUpdate, Qt::LeftButton, {}, QPoint(6, w->chkUpdate->height() / 2));
    QVERIFY(w->chkUpdate->isChecked());
    QVERIFY(w->txtUpdCol->isEnabled());
    QTest::mouseClick(w->txtUpdCol, Qt::LeftButton);
    QTest::keyClicks(w->txtUpdCol, QStringLiteral("b"));
    QVERIFY(qxtest::pickShown(w->cmbFncSkm, QStringLiteral("s")));
    QVERIFY(qxtest::pickShown(w->cmbFncNm, QStringLiteral("f")));
    qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
    STEP(clickAction(w->tolMain, w->actCompile));
    QCOMPARE(outside(QStringLiteral("SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgname = 'w_upd'")),
        qxtest::forServer(QStringLiteral("CREATE TRIGGER w_upd BEFORE UPDATE OF b ON s.w FOR EACH STATEMENT EXECUTE FUNCTION s.f()")));
}

// The SQL window's bind grid: the value typed, the type picked; the
// statement run with them inserts that value.
void TestEditableCells::bindVariable()
{
    auto *w = new TfrmSQL(session);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->txtSQL->setFocus();
    QTest::keyClicks(w->txtSQL, QStringLiteral("insert into s.k values (:val)"));
    auto *run = w->findChild<QToolButton *>(QStringLiteral("btnExec"));
    QVERIFY(run);
    QTest::mouseClick(run, Qt::LeftButton);
    TqxStringGrid *g = w->grdParam;
    QTRY_VERIFY(g->isVisible());
    QCOMPARE(g->Cells(0, 1), QStringLiteral("val"));
    STEP(typeInto(g, 1, 1, QStringLiteral("41")));
    STEP(pickInto(g, 2, 1, QStringLiteral("integer")));
    QCOMPARE(g->Cells(1, 1), QStringLiteral("41"));
    QCOMPARE(g->Cells(2, 1), QStringLiteral("integer"));
    {
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::mouseClick(run, Qt::LeftButton);
    }
    QTRY_COMPARE(outside(QStringLiteral("SELECT string_agg(v::text, ',') FROM s.k")), QStringLiteral("41"));
}

// The SQL window's builder: an INSERT of one table, the value of its
// column typed into the builder's grid and run.
void TestEditableCells::builderValue()
{
    auto *w = new TfrmSQL(session);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (!w->btnShowDesign->isChecked())
        QTest::mouseClick(w->tolOption->widgetForAction(w->btnShowDesign), Qt::LeftButton);
    QVERIFY(w->grdColumn->isVisible());
    // the kind menu: INSERT
    STEP(clickInMenu([w] { QTest::mouseClick(w->btnSQLType, Qt::LeftButton); }, w->mnuSQLInsert));
    // the table picker: schema s, the table k searched and chosen
    {
        qxtest::DialogKeys keys({[](QDialog *d) {
            auto *picker = qobject_cast<TfrmTableList *>(d);
            if (!picker)
                return;
            picker->cmbSchema->setFocus();
            QTest::keyClicks(picker->cmbSchema, QStringLiteral("s"));
            QTest::keyClicks(picker->txtFindTable, QStringLiteral("k"));
            QTest::keyClick(picker->txtFindTable, Qt::Key_Return);
            const QList<QListWidgetItem *> k = picker->lstTable->findItems(QStringLiteral("k"), Qt::MatchExactly);
            if (!k.isEmpty())
                qxtest::clickItem(picker->lstTable, k.first());
            picker->btnSelect->setFocus();
            QTest::keyClick(picker->btnSelect, Qt::Key_Space);
        }});
        // the tool bar's button (the panel is never lower than its tool bar)
        STEP(clickAction(w->tolDesign, w->actInsTable));
    }
    QCOMPARE(w->SQLDesign->Tables().size(), 1);
    QListWidget *columns = w->SQLDesign->Tables().first()->ItemList();
    const QList<QListWidgetItem *> v = columns->findItems(QStringLiteral("v"), Qt::MatchExactly);
    QCOMPARE(v.size(), 1);
    QVERIFY(qxtest::doubleClickItem(columns, v.first()));
    TqxStringGrid *g = w->grdColumn;
    STEP(typeInto(g, 1, 1, QStringLiteral("77")));
    QCOMPARE(g->Cells(1, 1), QStringLiteral("77"));
    QVERIFY2(w->txtSQL->text().simplified().remove(QLatin1Char(' ')).endsWith(QStringLiteral("VALUES(77)")),
        qPrintable(w->txtSQL->text()));
    {
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("btnExec")), Qt::LeftButton);
    }
    QTRY_COMPARE(outside(QStringLiteral("SELECT count(*) FROM s.k WHERE v = 77")), QStringLiteral("1"));
}

// The report definition window from the main menu: a new definition of
// table definitions, one item typed into each of its three grids, saved.
void TestEditableCells::reportItems()
{
    QDir(xlsdef::folder()).removeRecursively();
    QAction *entry = main->findChild<QAction *>(QStringLiteral("actToolReportSetup"));
    QVERIFY(entry);
    bool done = false;
    QStringList seen;
    qxtest::Poll poll(
        QStringLiteral("the report definition window"),
        [&] {
            auto *d = qobject_cast<TfrmXLSSetup *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return false;
            if (done)
                return true;
            done = true;
            [&] {
                QToolBar *bar = d->findChild<QToolBar *>(QStringLiteral("tolCmd"));
                QVERIFY(bar);
                STEP(clickAction(bar, d->actAdd));
                QVERIFY2(
                    d->tabReport->count() == 1 && !d->tabReport->tabText(0).isEmpty(), "the new tab has no caption");
                STEP(chooseInBox(d->cmbDataType, QStringLiteral("テーブル定義")));
                const struct {
                    TqxStringGrid *g;
                    QString row, col, item;
                } typed[3] = {{d->grdHeaderCol, "2", "3", "スキーマ"}, {d->grdBodyCol1, "1", "2", "カラム名"},
                    {d->grdBodyCol2, "1", "1", "制約・索引名"}};
                for (const auto &t : typed) {
                    STEP(typeInto(t.g, 0, 1, t.row));
                    STEP(typeInto(t.g, 1, 1, t.col));
                    STEP(pickInto(t.g, 2, 1, t.item));
                    seen << QStringLiteral("%1 %2 %3").arg(t.g->Cells(0, 1), t.g->Cells(1, 1), t.g->Cells(2, 1));
                }
                for (QLineEdit *e :
                    {static_cast<QLineEdit *>(d->txtBodyTop), static_cast<QLineEdit *>(d->txtBodyCount)}) {
                    QTest::mouseClick(e, Qt::LeftButton);
                    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(e, e == d->txtBodyTop ? QStringLiteral("5") : QStringLiteral("2"));
                }
                // a refusal says why in a message box, answered by Return
                QStringList said;
                QTimer answer;
                connect(&answer, &QTimer::timeout, &answer, [&] {
                    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                        said << box->text();
                        QTest::keyClick(box, Qt::Key_Return);
                    }
                });
                answer.start(20);
                STEP(clickAction(bar, d->actOk));
                QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
            }();
            d->reject();
            return true;
        },
        [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->reject();
        });
    entry->trigger();
    QVERIFY2(poll.finish(), qPrintable(poll.failure()));
    QCOMPARE(seen, (QStringList{"2 3 スキーマ", "1 2 カラム名", "1 1 制約・索引名"}));
    QFile f(xlsdef::fileOf(QStringLiteral("テーブル定義")));
    QVERIFY2(f.open(QIODevice::ReadOnly), "no definition saved");
    QDomDocument doc;
    QVERIFY(doc.setContent(&f));
    QStringList elements;
    const QDomElement x = doc.documentElement().firstChildElement(QStringLiteral("XLSDEF"));
    for (QDomElement e = x.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        elements << QStringLiteral("%1 %2 %3 %4")
                        .arg(e.tagName(), e.attribute("NAME"), e.attribute("ROW"), e.attribute("COL"));
    QCOMPARE(elements, (QStringList{"HEADER SCHEMA 2 3", "BODY COLUMNNAME 1 2", "BODY2 CONSTNAME 1 1"}));
    QCOMPARE(x.attribute(QStringLiteral("BODYTOP")) + QLatin1Char(' ') + x.attribute(QStringLiteral("BODYCOUNT")),
        QStringLiteral("5 2"));
}

// A tablespace's setting typed into its grid.
void TestEditableCells::tablespaceSetting()
{
    qxtest::Tablespace space(db, QStringLiteral("ts cells"));
    auto *w = open<TfrmTBS>(ObjectKind::Tablespace, QString(), space.name());
    QVERIFY(w);
    QTableWidget *g = w->grdTbsOption;
    QVERIFY(qxtest::clickItem(g, g->item(1, 1)));
    typeKeys(QStringLiteral("2.5"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_COMPARE(g->item(1, 1)->text(), QStringLiteral("2.5"));
    STEP(compile(w->tolMain, w->actCompile));
    QCOMPARE(outside(QStringLiteral(
                 "SELECT array_to_string(spcoptions, ',') FROM pg_tablespace WHERE spcname = 'ts cells'")),
        QStringLiteral("seq_page_cost=2.5"));
    qxtest::discardWindow(w);
}

// The test data window's list of values for a column: two values typed
// into its grid (a row added below each), the run fills the table with
// those values only.
void TestEditableCells::dataChoices()
{
    auto w = std::make_unique<TfrmDataGenerate>(session, QStringLiteral("s"), QStringLiteral("g"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QList<QTreeWidgetItem *> c = w->lstColumn->findItems(QStringLiteral("c"), Qt::MatchExactly, 0);
    QCOMPARE(c.size(), 1);
    QVERIFY(qxtest::clickItem(w->lstColumn, c.first()));
    QComboBox *rule = w->cmbSetType;
    const int choice = rule->findText(QStringLiteral("選択値"));
    QVERIFY(choice >= 0);
    rule->setFocus();
    for (int i = 0; i < rule->count() && rule->currentIndex() != choice; ++i)
        QTest::keyClick(rule, rule->currentIndex() < choice ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(w->pagSetType->currentWidget(), w->tabIn);
    QTableWidget *g = w->grdIn;
    const QStringList values{QStringLiteral("it's one"), QStringLiteral(" two ")};
    for (int r = 0; r < values.size(); ++r) {
        QCOMPARE(g->rowCount(), r + 1);
        QVERIFY(qxtest::clickCell(g, g->model()->index(r, 0)));
        typeKeys(values.at(r));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY(g->item(r, 0));
        QTRY_COMPARE(g->item(r, 0)->text(), values.at(r));
    }
    QTest::mouseClick(w->txtCount, Qt::LeftButton);
    QTest::keyClick(w->txtCount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->txtCount, QStringLiteral("20"));
    {
        qxtest::DialogKeys keys({qxtest::yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
        STEP(clickAction(w->tolMain, w->btnExec));
    }
    QCOMPARE(outside(QStringLiteral(
                 "SELECT count(*) || ':' || string_agg(DISTINCT '[' || c || ']', ',' ORDER BY '[' || c || ']') "
                 "FROM s.g")),
        QStringLiteral("20:[ two ],[it's one]"));
}

QX_TEST_MAIN(TestEditableCells)
#include "tst_editablecells.moc"
