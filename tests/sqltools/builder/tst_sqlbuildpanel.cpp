// The SQL window's builder panel driven the user's way: the panel button,
// the table picker and the statement-kind menu clicked, the view name typed
// into its box, columns double-clicked and grid rows moved with the grid's
// buttons; the statement the builder writes is run with the window's own run
// button and its effect read back over a second connection. Objects dragged
// out of the session's object list land on the surface: the drag is started
// with real mouse presses and moves on the list, and what it carries is
// dropped on the surface (the offscreen platform runs no drag loop of its
// own, so the drop events are delivered to the surface directly).

#include <QScopeGuard>
#include <QScreen>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

#include "sqltools/builder/ftablelist.h"
#include "sqltools/builder/qxsqlbld.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_workspace.h"
#include "data/frame/rdata.h"
#include "data/grid/qxdbgrid_model.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxgrid.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "qxtest.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"
#include "../sqltest.h"
#include "sqlbuildtest.h"
#include "sqltools/sqlwindow/fsql.h"

namespace {

using sqltest::openSession;

// One value over a second connection.
QString readBack(const QString &db, const QString &sql)
{
    return sqltest::readBack(db, sql).value(0);
}

QWidget *toolButton(QToolBar *bar, QAction *a)
{
    return bar->widgetForAction(a);
}

// Clicks the statement-kind button and, in the menu it drops down, the item.
void chooseKind(TfrmSQL *w, QAction *item)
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
    QTest::mouseClick(w->btnSQLType, Qt::LeftButton);
    QVERIFY2(clicked, "the kind menu did not drop down");
}

// Answers the view-name box: types the name and presses Return, or presses
// Esc when the name is empty.
void answerViewName(const QString &name)
{
    whenShown<QDialog>([name](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>();
        if (name.isEmpty()) {
            QTest::keyClick(d, Qt::Key_Escape);
            return;
        }
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// Answers the table picker: the schema typed into its box when one is
// given, the search text, then every listed name chosen.
// What the last picker showed when it was answered, for a failure message.
QString pickerSeen;

void answerPicker(const QString &search, const QString &schema = QString())
{
    pickerSeen = QStringLiteral("the picker was not answered");
    whenShown<TfrmTableList>([search, schema](TfrmTableList *d) {
        if (!schema.isEmpty()) {
            d->cmbSchema->setFocus();
            QTest::keyClicks(d->cmbSchema, schema);
            QCOMPARE(qxtest::shownText(d->cmbSchema), schema);
        }
        if (!d->btnView->isChecked())
            QTest::mouseClick(d->btnView, Qt::LeftButton);
        QTest::keyClicks(d->txtFindTable, search);
        QTest::keyClick(d->txtFindTable, Qt::Key_Return);
        // every table listed is chosen with the mouse (the first, then the
        // last with Shift) and 選択 is pressed with Space: events that reach
        // the picker's own controls
        const int n = d->lstTable->count();
        if (n > 0)
            QVERIFY(qxtest::clickItem(d->lstTable, d->lstTable->item(0)));
        if (n > 1)
            QVERIFY(qxtest::clickItem(d->lstTable, d->lstTable->item(n - 1), Qt::ShiftModifier));
        QStringList listed;
        for (int i = 0; i < d->lstTable->count(); ++i)
            listed << d->lstTable->item(i)->text();
        QWidget *active = QApplication::activeWindow();
        pickerSeen = QStringLiteral("schema \"%1\", listed [%2], %3 selected, active window %4")
                         .arg(qxtest::shownText(d->cmbSchema), listed.join(QLatin1Char(',')))
                         .arg(d->lstTable->selectedItems().size())
                         .arg(active ? active->objectName() : QStringLiteral("none"));
        d->btnSelect->setFocus();
        QTest::keyClick(d->btnSelect, Qt::Key_Space);
        if (d->isVisible()) {
            pickerSeen += QStringLiteral("; still open after 選択");
            d->reject();
        }
    }, false);
}

// Double-clicks a column of a box (one grid row for it).
void pickColumn(TqxSQLBuildTable *box, const QString &column)
{
    QListWidget *l = box->ItemList();
    const QList<QListWidgetItem *> found = l->findItems(column, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(column));
    QVERIFY(qxtest::doubleClickItem(l, found.first()));
}

// Clicks the run button and answers the message the command leaves.
void runByButton(TfrmSQL *w)
{
    qxui::ScopedResponder ok([](const qxui::DialogRequest &) {
        qxui::DialogAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    });
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("btnExec")), Qt::LeftButton);
}

void clickCell(TqxStringGrid *g, int col, int row)
{
    QVERIFY(qxtest::clickCell(g, g->model()->index(row - g->FixedRows(), col)));
}

// The row of an object: by caption in the object list, by object name (sub
// item 0) in the work-space strip.
TqxListItem *rowNamed(TqxListView *list, const QString &name)
{
    const bool strip = list->objectName() == QLatin1String("lstWorkSpace");
    for (int i = 0; i < list->ItemCount(); ++i)
        if ((strip ? list->Item(i)->SubItem(0) : list->Item(i)->Caption()) == name)
            return list->Item(i);
    return nullptr;
}

// Ctrl+clicks the rows of a list, presses on the first and moves away, as
// a drag begins; what the drag carries is copied into `data` (the offscreen
// platform runs no drag loop: the drop is the caller's).
void dragRows(TqxListView *list, const QStringList &rows, QMimeData *data)
{
    list->clearSelection();
    QVERIFY(!rows.isEmpty());
    auto indexOf = [list](TqxListItem *item) { return list->model()->index(item->Index(), 0); };
    for (const QString &r : rows) {
        TqxListItem *item = rowNamed(list, r);
        QVERIFY2(item, qPrintable(r));
        QVERIFY(qxtest::clickCell(list, indexOf(item), Qt::ControlModifier));
    }
    QCOMPARE(list->SelCount(), rows.size());
    const QRect firstCell = qxtest::shownCell(list, indexOf(rowNamed(list, rows.first())));
    QVERIFY(!firstCell.isEmpty());
    const QPoint first = firstCell.center();
    // The drag object joins the list as a child when it is made (a plain
    // object at that moment: its class is known afterwards).
    struct Catch : QObject {
        QPointer<QObject> child;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::ChildAdded)
                child = static_cast<QChildEvent *>(e)->child();
            return false;
        }
    } watch;
    list->installEventFilter(&watch);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseMove(list->viewport(), first + QPoint(QApplication::startDragDistance() + 5, 10));
    QTest::mouseMove(list->viewport(), first + QPoint(60, 40));
    list->removeEventFilter(&watch);
    auto *drag = qobject_cast<QDrag *>(watch.child.data());
    QVERIFY2(drag && drag->mimeData(), "the list started no drag");
    for (const QString &f : drag->mimeData()->formats())
        data->setData(f, drag->mimeData()->data(f));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, first + QPoint(60, 40));
}

// Answers the next message box with Return, keeping its text in `said`.
void answerMessage(const std::shared_ptr<QStringList> &said)
{
    whenShown<QMessageBox>([said](QMessageBox *b) {
        *said << b->text();
        QTest::keyClick(b, Qt::Key_Return);
    }, false);
}

// Delivers a drag's enter and drop to the builder's surface; whether the
// surface took the drag in.
bool dropOnSurface(TfrmSQL *w, QMimeData *data)
{
    QWidget *surface = w->SQLDesign->Surface();
    const QPoint at(300, 60);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &drop);
    return enter.isAccepted();
}

// Clicks a cell of the grid and drops its list down by Alt+Down: the list
// opens on the screen and is painted (a list left unpainted would still take
// keys, its entries picked blind).
void dropDownPainted(TqxStringGrid *g, int col, const char *what)
{
    clickCell(g, col, 1);
    QTRY_VERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
    TqxInplaceEditor *e = g->InplaceEditor();
    QListWidget *list = e->PickListWidget();
    struct Paints : QObject {
        int n = 0;
        bool eventFilter(QObject *, QEvent *ev) override
        {
            if (ev->type() == QEvent::Paint)
                ++n;
            return false;
        }
    } paints;
    list->viewport()->installEventFilter(&paints);
    const auto quiet = qScopeGuard([&] { list->viewport()->removeEventFilter(&paints); });
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(list->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(list));
    const QRect screen = list->screen()->availableGeometry();
    QVERIFY2(screen.contains(list->frameGeometry()),
             qPrintable(QStringLiteral("list at %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(list->x()).arg(list->y()).arg(list->width()).arg(list->height())
                            .arg(screen.width()).arg(screen.height())));
    QTRY_VERIFY2(paints.n > 0, what);
}

} // namespace

class TestSqlBuildPanel : public QObject
{
    Q_OBJECT

    QString db;
    QString otherDb;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;
    QPointer<TfrmSQL> w;

    QToolButton *panelButton() const
    {
        return qobject_cast<QToolButton *>(toolButton(w->tolOption, w->btnShowDesign));
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        InstallFormSessionHooks();
        TfrmSQL::Register();
        db = qxtest::createDatabase(QStringLiteral("sqlpanel"));
        otherDb = qxtest::createDatabase(QStringLiteral("sqlpanelb"));
        qxtest::execOn(db, QStringLiteral(
            "CREATE TABLE t1 (id serial PRIMARY KEY, x int, name text);"
            "CREATE TABLE t2 (id serial PRIMARY KEY, t1_id int);"
            "CREATE VIEW v1 AS SELECT id, x FROM t1;"
            "CREATE FUNCTION f1() RETURNS int LANGUAGE sql AS 'SELECT 1';"
            "INSERT INTO t1 (x, name) VALUES (1, 'one'), (2, 'two');"
            "CREATE SCHEMA \"a.b\"; CREATE TABLE \"a.b\".\"t.1\" (c int);"
            "INSERT INTO \"a.b\".\"t.1\" VALUES (7), (8), (9);"
            "CREATE TABLE \"d.1 \" (id int, x int); CREATE TABLE d2 (id int, y int);"));
        qxtest::execOn(otherDb, QStringLiteral("CREATE TABLE t1 (id int);"));
        // the size a user gives the window to work in it: the builder's
        // grid shows rows with letters of any size
        main = std::make_unique<TfrmMain>();
        main->resize(1000, 700);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        session = openSession(*main, db);
    }

    void cleanupTestCase()
    {
        main.reset();
        qxsubFinalize();
    }

    void init()
    {
        qxOption.UpdateToCommit = true;
        w = new TfrmSQL(session);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // the panel comes back as the last window left it
        QCOMPARE(w->pnlBuild->isVisible(), w->btnShowDesign->isChecked());
        if (!w->btnShowDesign->isChecked())
            QTest::mouseClick(panelButton(), Qt::LeftButton);
        QVERIFY(w->pnlBuild->isVisible());
        QVERIFY(w->SQLDesign->isVisible() && w->grdColumn->isVisible());
    }

    void cleanup()
    {
        if (w)
            qobject_cast<QMdiSubWindow *>(w->parentWidget())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // SELECT -> CREATE VIEW -> SELECT keeps tables and columns; a cancelled
    // name keeps the kind; UPDATE clears builder and editor; INSERT takes
    // one table from the picker. Each statement is run by the window.
    void kindSwitch()
    {
        answerPicker(QStringLiteral("t1"));
        QTest::mouseClick(toolButton(w->tolDesign, w->actInsTable), Qt::LeftButton);
        QCOMPARE(w->SQLDesign->Tables().size(), 1);
        TqxSQLBuildTable *box = w->SQLDesign->Tables().first();
        pickColumn(box, QStringLiteral("x"));
        QCOMPARE(flatSQL(w->txtSQL->text()), QStringLiteral("SELECT a.\"x\" FROM \"t1\" a"));

        answerViewName(QStringLiteral("v built"));
        chooseKind(w, w->mnuSQLCreate);
        QCOMPARE(w->SQLDesign->SQLType(), sqltCreateView);
        QCOMPARE(flatSQL(w->txtSQL->text()),
                 QStringLiteral("CREATE VIEW \"v built\" AS SELECT a.\"x\" FROM \"t1\" a"));
        runByButton(w);
        QCOMPARE(readBack(db, QStringLiteral("SELECT string_agg(x::text, ',' ORDER BY x) FROM \"v built\"")),
                 QStringLiteral("1,2"));

        chooseKind(w, w->mnuSQLSelect);
        QCOMPARE(w->SQLDesign->Tables().size(), 1);
        QCOMPARE(flatSQL(w->txtSQL->text()), QStringLiteral("SELECT a.\"x\" FROM \"t1\" a"));

        answerViewName(QString());
        chooseKind(w, w->mnuSQLCreate);
        QCOMPARE(w->SQLDesign->SQLType(), sqltSelect);
        QCOMPARE(flatSQL(w->txtSQL->text()), QStringLiteral("SELECT a.\"x\" FROM \"t1\" a"));

        // a name typed in quotes is the name inside them, as every name box
        // reads a typed name
        answerViewName(QStringLiteral(" \"V q\" "));
        chooseKind(w, w->mnuSQLCreate);
        QCOMPARE(flatSQL(w->txtSQL->text()), QStringLiteral("CREATE VIEW \"V q\" AS SELECT a.\"x\" FROM \"t1\" a"));
        chooseKind(w, w->mnuSQLSelect);

        chooseKind(w, w->mnuSQLUpdate);
        QVERIFY(w->SQLDesign->Tables().isEmpty());
        QVERIFY(w->txtSQL->text().isEmpty());
        QCOMPARE(w->grdColumn->Cells(1, 0), QStringLiteral("値"));

        chooseKind(w, w->mnuSQLInsert);
        answerPicker(QStringLiteral("t"));
        QTest::mouseClick(toolButton(w->tolDesign, w->actInsTable), Qt::LeftButton);
        QCOMPARE(w->SQLDesign->Tables().size(), 1);
        QCOMPARE(w->SQLDesign->Tables().first()->TableName(), QStringLiteral("t1"));
        QVERIFY(!w->actInsTable->isEnabled());
        pickColumn(w->SQLDesign->Tables().first(), QStringLiteral("x"));
        clickCell(w->grdColumn, 1, 1);
        QVERIFY(w->grdColumn->EditorMode());
        QTest::keyClicks(w->grdColumn->InplaceEditor(), QStringLiteral("42"));
        QTest::keyClick(w->grdColumn->InplaceEditor(), Qt::Key_Return);
        QCOMPARE(flatSQL(w->txtSQL->text()), QStringLiteral("INSERT INTO \"t1\"(\"x\") VALUES(42)"));
        runByButton(w);
        QCOMPARE(readBack(db, QStringLiteral("SELECT count(*) FROM t1 WHERE x = 42")), QStringLiteral("1"));
    }

    // The field cell typed key by key beside a case twin: the list offers
    // a.*, a."A" and a."a"; a."a" and Enter keep a."a", and the view made
    // from the grid reads that column, not its twin.
    void fieldTypedBesideItsTwin()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE twins (\"A\" int, a int); INSERT INTO twins VALUES (1, 2);"));
        answerPicker(QStringLiteral("twins"));
        QTest::mouseClick(toolButton(w->tolDesign, w->actInsTable), Qt::LeftButton);
        QCOMPARE(w->SQLDesign->Tables().size(), 1);
        clickCell(w->grdColumn, 0, 1);
        QVERIFY(w->grdColumn->EditorMode());
        TqxInplaceEditor *e = w->grdColumn->InplaceEditor();
        QTest::keyClicks(e, QStringLiteral("a.\"a\""));
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(w->grdColumn->Cells(0, 1), QStringLiteral("a.\"a\""));
        answerViewName(QStringLiteral("v twins"));
        chooseKind(w, w->mnuSQLCreate);
        QCOMPARE(flatSQL(w->txtSQL->text()), QStringLiteral("CREATE VIEW \"v twins\" AS SELECT a.\"a\" FROM \"twins\" a"));
        runByButton(w);
        QCOMPARE(readBack(db, QStringLiteral("SELECT a FROM \"v twins\"")), QStringLiteral("2"));
    }

    // The field and sort lists of the grid, low in the window, drop down
    // where they are seen: shown, wholly on the screen and painted; on an
    // empty cell the first Down highlights the field list's first entry. The
    // statement built from the picks runs, its rows as the server sorts.
    void gridListsDrawn()
    {
        answerPicker(QStringLiteral("t1"));
        QTest::mouseClick(toolButton(w->tolDesign, w->actInsTable), Qt::LeftButton);
        QCOMPARE(w->SQLDesign->Tables().size(), 1);
        TqxStringGrid *g = w->grdColumn;
        QStringList picked;
        for (const int col : {0, 3}) {
            dropDownPainted(g, col, col == 0 ? "the field list was never painted" : "the sort list was never painted");
            if (QTest::currentTestFailed())
                return;
            TqxInplaceEditor *e = g->InplaceEditor();
            QListWidget *list = e->PickListWidget();
            QVERIFY(list->count() >= 2);
            // the field list opens on an empty cell with nothing highlighted;
            // the sort list holds the empty entry, highlighted at opening
            if (col == 0) {
                QCOMPARE(list->selectedItems().size(), 0);
                QTest::keyClick(list, Qt::Key_Down);
                QCOMPARE(list->selectedItems().size(), 1);
                QVERIFY(list->item(0)->isSelected());
            } else {
                QVERIFY(list->item(0)->isSelected());
            }
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->selectedItems().size(), 1);
            QVERIFY(list->item(1)->isSelected());
            picked << list->item(1)->text();
            QTest::keyClick(list, Qt::Key_Return);
            QVERIFY(!list->isVisible());
            QTest::keyClick(e, Qt::Key_Return);
            QCOMPARE(g->Cells(col, 1), picked.last());
        }
        QCOMPARE(picked.last(), QStringLiteral("昇順"));
        QCOMPARE(picked.first(), QStringLiteral("a.\"id\""));
        QVERIFY2(flatSQL(w->txtSQL->text()).contains(QStringLiteral("ORDER BY ") + picked.first()),
                 qPrintable(w->txtSQL->text()));
        runByButton(w);
        QCOMPARE(QString::number(w->fraData->Model()->rowCount()), readBack(db, QStringLiteral("SELECT count(*) FROM t1")));
    }

    // A table of a schema whose name holds a "." gets its columns, and the
    // statement names schema and table whole.
    void dottedSchemaFromThePicker()
    {
        answerPicker(QStringLiteral("t"), QStringLiteral("a.b"));
        QTest::mouseClick(toolButton(w->tolDesign, w->actInsTable), Qt::LeftButton);
        QCOMPARE(w->SQLDesign->Tables().size(), 1);
        TqxSQLBuildTable *box = w->SQLDesign->Tables().first();
        QCOMPARE(box->Table()->Items, (QStringList{"*", "c"}));
        pickColumn(box, QStringLiteral("c"));
        QCOMPARE(flatSQL(w->txtSQL->text()), QStringLiteral("SELECT a.\"c\" FROM \"a.b\".\"t.1\" a"));
        runByButton(w);
        QCOMPARE(QString::number(w->fraData->Model()->rowCount()),
                 readBack(db, QStringLiteral("SELECT count(*) FROM \"a.b\".\"t.1\"")));
    }

    // A statement typed with the panel shown is taken apart when the grid
    // is clicked: the grid is cleared and refilled then, and its cell editor
    // is made in that moment. The field and sort lists the editor drops down
    // afterwards are painted like any other.
    void gridListsDrawnAfterTypedStatement()
    {
        w->txtSQL->setFocus();
        QTest::keyClicks(w->txtSQL, QStringLiteral("select a.name from t1 a"));
        TqxStringGrid *g = w->grdColumn;
        for (const int col : {0, 3}) {
            dropDownPainted(g, col, col == 0 ? "the field list was never painted" : "the sort list was never painted");
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(w->SQLDesign->Tables().size(), 1);
            QListWidget *list = g->InplaceEditor()->PickListWidget();
            QTest::keyClick(list, Qt::Key_Escape);
            QVERIFY(!list->isVisible());
        }
        QCOMPARE(g->Cells(0, 1), QStringLiteral("a.name"));
    }

    // Hiding gives the panel's height back to the results; showing it again
    // takes apart what was typed meanwhile.
    void hideTypeAndShow()
    {
        const int sqlShown = w->pnlSQL->height();
        QTest::mouseClick(panelButton(), Qt::LeftButton);
        QVERIFY(!w->pnlBuild->isVisible());
        QVERIFY(w->pnlSQL->height() < sqlShown);
        w->txtSQL->setFocus();
        QTest::keyClick(w->txtSQL, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtSQL, QStringLiteral("select a.name from t1 a where a.x between 1 and 5 order by a.name desc"));
        QTest::mouseClick(panelButton(), Qt::LeftButton);
        QVERIFY(w->pnlBuild->isVisible());
        QCOMPARE(w->SQLDesign->Tables().size(), 1);
        QCOMPARE(w->grdColumn->Rows(1), (QStringList{"a.name", "", "1", "降順", "1", "", ""}));
        QCOMPARE(w->grdColumn->Rows(2), (QStringList{"a.x", "", "", "", "", "", "between 1 and 5"}));
        // the typed text stays until the design changes
        QVERIFY(w->txtSQL->text().startsWith(QLatin1String("select a.name")));
    }

    // The grid's buttons move, insert and delete rows; the select list
    // follows (rows x, name, id; the current row is the one clicked).
    void columnButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("columns");
        QTest::newRow("up") << "btnUpColumn" << 2 << "a.\"name\",a.\"x\",a.\"id\"";
        QTest::newRow("up on the first row") << "btnUpColumn" << 1 << "a.\"x\",a.\"name\",a.\"id\"";
        QTest::newRow("down") << "btnDownColumn" << 2 << "a.\"x\",a.\"id\",a.\"name\"";
        QTest::newRow("down on the last row") << "btnDownColumn" << 3 << "a.\"x\",a.\"name\",a.\"id\"";
        QTest::newRow("down on the empty row") << "btnDownColumn" << 4 << "a.\"x\",a.\"name\",a.\"id\"";
        QTest::newRow("delete") << "btnDelColumn" << 2 << "a.\"x\",a.\"id\"";
        QTest::newRow("delete the empty row") << "btnDelColumn" << 4 << "a.\"x\",a.\"name\",a.\"id\"";
        QTest::newRow("insert") << "btnInsColumn" << 2 << "a.\"x\",a.\"name\",a.\"id\"";
    }

    void columnButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, row);
        QFETCH(QString, columns);
        answerPicker(QStringLiteral("t1"));
        QTest::mouseClick(toolButton(w->tolDesign, w->actInsTable), Qt::LeftButton);
        TqxSQLBuildTable *box = w->SQLDesign->Tables().first();
        for (const char *c : {"x", "name", "id"})
            pickColumn(box, QLatin1String(c));
        QCOMPARE(w->grdColumn->RowCount(), 5);
        clickCell(w->grdColumn, 0, row);
        QCOMPARE(w->grdColumn->Row(), row);
        QTest::mouseClick(w->tolColumn->findChild<QToolButton *>(button), Qt::LeftButton);
        QCOMPARE(flatSQL(w->txtSQL->text()), QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM \"t1\" a"));
        if (button == QLatin1String("btnInsColumn")) {
            // an empty row, and the text waits for its cells
            QCOMPARE(w->grdColumn->RowCount(), 6);
            QCOMPARE(w->grdColumn->Cells(0, 2), QString());
            QCOMPARE(w->grdColumn->Cells(0, 3), QStringLiteral("a.\"name\""));
        }
        runByButton(w);
        QCOMPARE(QString::number(w->fraData->Model()->rowCount()), readBack(db, QStringLiteral("SELECT count(*) FROM t1")));
    }

    // Rows dragged out of the session's object list: tables and views
    // become boxes, anything else is passed over; a drag from another
    // session's list or of plain text is refused.
    void dragFromTheObjectList_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("tables and views, not the function") << "own" << QStringList{"t1", "v1", "f1"}
                                                              << QStringList{"public.t1", "public.v1"};
        QTest::newRow("only a function") << "own" << QStringList{"f1"} << QStringList{};
        QTest::newRow("work-space strip") << "workspace" << QStringList{"t1", "v1", "f1"}
                                          << QStringList{"public.t1", "public.v1"};
        QTest::newRow("another session's list") << "other" << QStringList{"t1"} << QStringList{};
        QTest::newRow("plain text") << "text" << QStringList{} << QStringList{};
    }

    void dragFromTheObjectList()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, boxes);
        // what the drag carries, copied before the drag object goes
        auto data = std::make_unique<QMimeData>();
        TfrmObject *other = nullptr;
        if (source == QLatin1String("text")) {
            data->setText(QStringLiteral("public.t1"));
        } else {
            TfrmObject *from = session;
            if (source == QLatin1String("other"))
                from = other = openSession(*main, otherDb);
            TqxListView *list = from->lstObject;
            // the session's window comes to the front, as the user's click
            // on it would bring it
            main->mdiMain->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(from->parentWidget()));
            if (source == QLatin1String("workspace")) {
                // the rows are the session's favourites first
                list->clearSelection();
                for (const QString &r : rows)
                    rowNamed(list, r)->setSelected(true);
                objlist::AddWorkSpaceEntries(from);
                main->ShowWorkSpace(nullptr);
                list = main->lstWorkSpace;
                QVERIFY(list->isVisible());
            }
            dragRows(list, rows, data.get());
            if (QTest::currentTestFailed())
                return;
        }

        QCOMPARE(dropOnSurface(w, data.get()), source == QLatin1String("own") || source == QLatin1String("workspace"));

        QStringList got;
        for (TqxSQLBuildTable *b : w->SQLDesign->Tables())
            got << b->TableSchema() + QLatin1Char('.') + b->TableName();
        QCOMPARE(got, boxes);
        if (!boxes.isEmpty()) {
            QCOMPARE(flatSQL(w->txtSQL->text()), QStringLiteral("SELECT FROM \"t1\" a,\"v1\" b"));
            pickColumn(w->SQLDesign->Tables().at(1), QStringLiteral("x"));
            runByButton(w);
            // every row of t1 with every row of the view
            QCOMPARE(QString::number(w->fraData->Model()->rowCount()),
                     readBack(db, QStringLiteral("SELECT (SELECT count(*) FROM t1) * (SELECT count(*) FROM v1)")));
        } else {
            QVERIFY(w->txtSQL->text().isEmpty());
        }
        if (other) {
            qobject_cast<QMdiSubWindow *>(other->parentWidget())->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // DELETE and UPDATE name one table: tables dragged out of the object
    // list come one at a time, and a drop that would bring a second says so
    // and adds none (a join line to it would be written as a comparison of
    // the one table's column with itself, true on every row). The one box's
    // statement runs; the rows left are read back.
    void oneTableKindsTakeOneDrop_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("cells");   // column picked|grid column|text typed
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("left");
        QTest::newRow("delete") << "DELETE" << QStringList{"id|6|= 2"}
                                << "DELETE FROM \"d.1 \" WHERE \"id\" = 2" << "1:10,3:30";
        QTest::newRow("update") << "UPDATE" << QStringList{"x|1|0", "id|6|= 2"}
                                << "UPDATE \"d.1 \" SET \"x\" = 0 WHERE \"id\" = 2" << "1:10,2:0,3:30";
    }

    void oneTableKindsTakeOneDrop()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, cells);
        QFETCH(QString, statement);
        QFETCH(QString, left);
        qxtest::execOn(db, QStringLiteral("TRUNCATE \"d.1 \", d2;"
                                          "INSERT INTO \"d.1 \" VALUES (1, 10), (2, 20), (3, 30);"
                                          "INSERT INTO d2 VALUES (1, 0), (2, 0), (3, 0);"));
        const QString oneTable = QStringLiteral("INSERT、UPDATE、DELETE に追加できるテーブルは1つだけです。");
        chooseKind(w, kind == QLatin1String("DELETE") ? w->mnuSQLDelete : w->mnuSQLUpdate);
        QCOMPARE(w->SQLDesign->SQLType(), kind == QLatin1String("DELETE") ? sqltDelete : sqltUpdate);
        main->mdiMain->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(session->parentWidget()));
        auto said = std::make_shared<QStringList>();
        auto drop = [&](const QStringList &rows) {
            QMimeData data;
            dragRows(session->lstObject, rows, &data);
            if (!QTest::currentTestFailed())
                QVERIFY(dropOnSurface(w, &data));
        };

        // two tables at once: neither comes
        answerMessage(said);
        drop({QStringLiteral("d.1 "), QStringLiteral("d2")});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(*said, QStringList{oneTable});
        QVERIFY(w->SQLDesign->Tables().isEmpty());
        QVERIFY(w->txtSQL->text().isEmpty());

        drop({QStringLiteral("d.1 ")});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w->SQLDesign->Tables().size(), 1);
        const QString head = flatSQL(w->txtSQL->text());
        QCOMPARE(head, kind == QLatin1String("DELETE") ? QStringLiteral("DELETE FROM \"d.1 \"")
                                                       : QStringLiteral("UPDATE \"d.1 \" SET"));

        // a second table: it says so, and the design stays as it was
        answerMessage(said);
        drop({QStringLiteral("d2")});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(*said, (QStringList{oneTable, oneTable}));
        QCOMPARE(w->SQLDesign->Tables().size(), 1);
        QCOMPARE(w->SQLDesign->Tables().first()->TableName(), QStringLiteral("d.1 "));
        QCOMPARE(flatSQL(w->txtSQL->text()), head);

        TqxSQLBuildTable *box = w->SQLDesign->Tables().first();
        for (const QString &c : cells) {
            const QStringList p = c.split(QLatin1Char('|'));
            pickColumn(box, p.at(0));
            const int row = w->grdColumn->RowCount() - 2;
            clickCell(w->grdColumn, p.at(1).toInt(), row);
            QVERIFY(w->grdColumn->EditorMode());
            QTest::keyClicks(w->grdColumn->InplaceEditor(), p.at(2));
            QTest::keyClick(w->grdColumn->InplaceEditor(), Qt::Key_Return);
        }
        QCOMPARE(flatSQL(w->txtSQL->text()), statement);
        runByButton(w);
        QCOMPARE(readBack(db, QStringLiteral("SELECT string_agg(id || ':' || x, ',' ORDER BY id) FROM \"d.1 \"")),
                 left);
    }

    // An UPDATE or DELETE typed with a second table (FROM, USING) is not
    // taken apart into two boxes and a join line: written back, the line's
    // columns would lose their tables ("id = id") and the statement would
    // touch every row. The builder says it cannot show the text, and the
    // text stays as typed; run, it touches the rows it names.
    void typedSecondTableIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("left");
        QTest::newRow("delete using") << "DELETE FROM \"d.1 \" USING d2 WHERE \"d.1 \".id = d2.id AND d2.y = 1"
                                      << "1:10,3:30";
        QTest::newRow("update from") << "UPDATE \"d.1 \" SET x = 0 FROM d2 WHERE \"d.1 \".id = d2.id AND d2.y = 1"
                                     << "1:10,2:0,3:30";
    }

    void typedSecondTableIsRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, left);
        qxtest::execOn(db, QStringLiteral("TRUNCATE \"d.1 \", d2;"
                                          "INSERT INTO \"d.1 \" VALUES (1, 10), (2, 20), (3, 30);"
                                          "INSERT INTO d2 VALUES (1, 0), (2, 1), (3, 0);"));
        // pasted (typed, the editor's completion would take part)
        QGuiApplication::clipboard()->setText(sql);
        w->txtSQL->setFocus();
        QTest::keyClick(w->txtSQL, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->txtSQL, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w->txtSQL->text(), sql);
        auto said = std::make_shared<QStringList>();
        answerMessage(said);
        // entering the surface takes the text apart
        QTest::mouseClick(w->SQLDesign->Surface(), Qt::LeftButton, {}, QPoint(500, 300));
        QTRY_COMPARE(*said, QStringList{QStringLiteral("この SQL は、SQLビルダ上に表示する事は出来ません。")});
        QVERIFY(w->SQLDesign->Tables().isEmpty());
        QVERIFY(w->SQLDesign->Connects().empty());
        QCOMPARE(w->txtSQL->text(), sql);
        runByButton(w);
        QCOMPARE(readBack(db, QStringLiteral("SELECT string_agg(id || ':' || x, ',' ORDER BY id) FROM \"d.1 \"")),
                 left);
    }

    // Another session in the window's box takes the tables away; the
    // builder then reads the new session's catalog.
    void anotherSessionRemovesTheTables()
    {
        answerPicker(QStringLiteral("t1"));
        QTest::mouseClick(toolButton(w->tolDesign, w->actInsTable), Qt::LeftButton);
        QCOMPARE(w->SQLDesign->Tables().size(), 1);
        TfrmObject *other = openSession(*main, otherDb);
        // the new session lists its schema after its first paint: that
        // comes first, not while the picker below is open (a loaded
        // machine paints late)
        QTRY_VERIFY(other->lstObject->ItemCount() > 0);
        QTest::keyClick(w->cmbDBName, Qt::Key_Down);
        QCOMPARE(w->OwnerForm(), other);
        QVERIFY(w->SQLDesign->Tables().isEmpty());
        answerPicker(QStringLiteral("t1"));
        QTest::mouseClick(toolButton(w->tolDesign, w->actInsTable), Qt::LeftButton);
        QVERIFY2(w->SQLDesign->Tables().size() == 1,
                 qPrintable(QStringLiteral("%1 tables; picker: %2").arg(w->SQLDesign->Tables().size()).arg(pickerSeen)));
        QCOMPARE(w->SQLDesign->Tables().first()->Table()->Items, (QStringList{"*", "id"}));
        qobject_cast<QMdiSubWindow *>(other->parentWidget())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QX_TEST_MAIN(TestSqlBuildPanel)
#include "tst_sqlbuildpanel.moc"
