// The main window and a session's object list, walked control by control:
// every command, tool button, tree node and list row shows the icon of its
// image index; nothing on a tool bar is a blank square.
#include "qxtest.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/forms/qxforms.h"
#include "platform/ui/qximages.h"
#include "core/qxsub.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QWidgetAction>

namespace {

// Draws at a fixed size, a pixel ratio of 1.0 and one pixel format, so that two icons can be
// compared with == whatever the screen's scale. QImage compares formats as well as pixels, so
// without the conversion equal pictures could differ.
QImage render(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether an icon draws anything at all at tool-bar size.
bool paints(const QIcon &icon)
{
    if (icon.isNull())
        return false;
    const QImage img = render(icon);
    // One pixel with an alpha above 40 of 255 is enough; fainter traces count as blank. Colour
    // plays no part, so an opaque white square counts as painted.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 40)
                return true;
    return false;
}

bool showsImage(const QIcon &icon, int image)
{
    // Equality alone isn't enough: if the image for the index were itself blank, a blank icon
    // would equal it and pass.
    return paints(icon) && render(icon) == render(qxui::imageIcon(image));
}

QString describe(const QObject *o)
{
    // Names a control in a failure message. Actions get their text as well, which still identifies
    // an entry that has no object name.
    if (auto *a = qobject_cast<const QAction *>(o))
        return QStringLiteral("%1 \"%2\"").arg(a->objectName(), a->text());
    return o->objectName();
}

// Every action of a menu and its submenus; with `submenus` the entries
// that open a submenu too.
void collectMenu(QMenu *menu, QList<QAction *> &out, bool submenus = false)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // An entry that opens a submenu goes in before the submenu's own entries, and only on
        // request. The recursion passes the flag on, so it holds at every depth.
        if (a->menu()) {
            if (submenus)
                out << a;
            collectMenu(a->menu(), out, submenus);
        } else {
            out << a;
        }
    }
}

// Each control on a tool bar: a command's button or a tool button placed on
// the bar. Other widgets (the session combo, labels) are not buttons.
void checkToolBar(QToolBar *bar)
{
    // QVERIFY2 returns from this helper only. The first blank button ends the check of this bar
    // and marks the test as failed, but the caller carries on with its next bar.
    for (QAction *a : bar->actions()) {
        if (a->isSeparator())
            continue;
        // A widget put on a bar is wrapped in a QWidgetAction, whose own icon says nothing about
        // the widget. The button inside is checked instead, and may take its picture from its
        // default action.
        if (auto *wa = qobject_cast<QWidgetAction *>(a)) {
            if (auto *b = qobject_cast<QToolButton *>(wa->defaultWidget()))
                QVERIFY2(paints(b->icon()) || (b->defaultAction() && paints(b->defaultAction()->icon())),
                         qPrintable(bar->objectName() + QStringLiteral(": blank button ") + describe(b)));
            continue;
        }
        QVERIFY2(paints(a->icon()), qPrintable(bar->objectName() + QStringLiteral(": blank button ") + describe(a)));
    }
}

class ImageForm : public TqxForm
{
public:
    // With no controls of its own, the form calls FormCreated() itself once the base class is
    // constructed.
    ImageForm(QWidget *owner, bool mdi) : TqxForm(owner, mdi) { FormCreated(); }
};

} // namespace

// The windows are built once, in initTestCase(), and all tests share them. A test that opens a
// window or changes the tree must therefore leave both usable for the next.
class TestWindowIcons : public QObject
{
    Q_OBJECT
    QString m_db;
    TfrmMain *m_main = nullptr;
    // Created with m_main as its owner; cleanupTestCase() deletes only m_main.
    TfrmObject *m_session = nullptr;

private slots:
    void initTestCase()
    {
        qxsubInitialize();
        InstallFormSessionHooks();
        QX_REQUIRE_SERVER();
        m_db = qxtest::createDatabase(QStringLiteral("icons"));
        // One object of each kind that the object list searches for.
        qxtest::execOn(m_db, qxtest::forServer(QStringLiteral(
            "CREATE SCHEMA app;"
            "CREATE TABLE app.t (id int PRIMARY KEY, n int CHECK (n > 0));"
            "CREATE INDEX t_n ON app.t (n);"
            "CREATE VIEW app.v AS SELECT id FROM app.t;"
            "CREATE SEQUENCE app.s;"
            "CREATE TYPE app.mood AS ENUM ('ok');"
            "CREATE FUNCTION app.f() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END';"
            "CREATE TRIGGER tr BEFORE INSERT ON app.t FOR EACH ROW EXECUTE FUNCTION app.f();"
            "CREATE RULE r AS ON UPDATE TO app.t DO ALSO NOTIFY t;")));
        m_main = new TfrmMain;
        const qxtest::ServerParams s = qxtest::server();
        m_session = new TfrmObject(m_main, s.host, s.port, m_db, QStringLiteral("app"), s.user, s.password);
    }

    void cleanupTestCase()
    {
        // The pointer is still null if initTestCase() ended before making the window; deleting
        // null does nothing.
        delete m_main;
        qxsubFinalize();
    }

    // The main window's commands and the image each one shows.
    void mainWindowCommandsShowTheirImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("image");
        QTest::newRow("commit") << "actDBCommit" << 15;
        QTest::newRow("rollback") << "actDBRollback" << 16;
        QTest::newRow("log on") << "actDBLogon" << 13;
        QTest::newRow("log off") << "actDBLogoff" << 14;
        QTest::newRow("undo") << "actEditUndo" << 19;
        QTest::newRow("cut") << "actEditCut" << 20;
        QTest::newRow("copy") << "actEditCopy" << 21;
        QTest::newRow("paste") << "actEditPaste" << 22;
        QTest::newRow("SQL") << "actViewSQL" << 10;
        QTest::newRow("script") << "actViewScript" << 11;
        QTest::newRow("tables and columns") << "actViewField" << 12;
        QTest::newRow("SQL capture") << "actViewSQLCatch" << 105;
        QTest::newRow("access matrix") << "actViewSQLCRUD" << 106;
        QTest::newRow("users") << "actAdminUser" << 3;
        QTest::newRow("tablespaces") << "actAdminStorage" << 69;
        QTest::newRow("sessions") << "actAdminSession" << 5;
        QTest::newRow("locks") << "actAdminLock" << 6;
        QTest::newRow("server") << "actAdminDatabase" << 1;
        QTest::newRow("performance") << "actAdminPerform" << 107;
        QTest::newRow("backup") << "actAdminExport" << 7;
        QTest::newRow("restore") << "actAdminImport" << 8;
        QTest::newRow("load") << "actAdminLoad" << 9;
        QTest::newRow("cascade") << "actWindowCascade" << 25;
        QTest::newRow("tile horizontally") << "actWindowTileH" << 26;
        QTest::newRow("tile vertically") << "actWindowTileV" << 27;
        QTest::newRow("index adviser") << "actToolIndexAdviser" << 120;
        QTest::newRow("compare") << "actViewComp" << 119;
        // From here on the names belong to buttons, not actions, and are found by the second
        // lookup in the test function.
        QTest::newRow("new table") << "btnNewTable" << 45;
        QTest::newRow("new index") << "btnNewIndex" << 46;
        QTest::newRow("new view") << "btnNewView" << 47;
        QTest::newRow("new function") << "btnNewFunc" << 52;
        QTest::newRow("new type") << "btnNewType" << 55;
        QTest::newRow("new trigger") << "btnNewTrigger" << 57;
        QTest::newRow("new rule") << "btnNewRule" << 127;
        QTest::newRow("new sequence") << "btnNewSeq" << 58;
        QTest::newRow("new constraint") << "btnNewConst" << 66;
    }
    void mainWindowCommandsShowTheirImages()
    {
        QFETCH(QString, name);
        QFETCH(int, image);
        // Only the main window's own actions are searched, so an action of the same name deeper in
        // the tree can't be taken by mistake. The button lookup does go through all levels, since
        // a button may sit on a bar.
        QObject *o = m_main->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        if (!o)
            o = m_main->findChild<QAbstractButton *>(name);
        QVERIFY2(o, qPrintable(name));
        // A missing property reads as 0, and no row expects 0, so a control without an index fails
        // here.
        QCOMPARE(o->property("ImageIndex").toInt(), image);
        const QIcon icon = qobject_cast<QAction *>(o) ? static_cast<QAction *>(o)->icon()
                                                       : static_cast<QAbstractButton *>(o)->icon();
        QVERIFY(showsImage(icon, image));
    }

    void mainWindowHasNoBlankButton()
    {
        QVERIFY(showsImage(m_main->windowIcon(), 0));
        const QList<QToolBar *> bars = m_main->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
        // Keeps the loop from passing merely because few or no bars were found.
        QVERIFY(bars.size() >= 6);
        // The task bar is left out because its buttons stand for open windows; the session's
        // button is looked up on it further down.
        for (QToolBar *bar : bars)
            if (bar != m_main->tolTask)
                checkToolBar(bar);
        // A menu entry with an image shows it.
        QList<QAction *> entries;
        // Entries that open a submenu are left out, as collectMenu() skips them by default.
        // Entries without an ImageIndex are collected but not checked here;
        // everyMenuEntryShowsAnIcon() is the stricter test for those.
        for (QAction *top : m_main->menuBar()->actions())
            if (top->menu())
                collectMenu(top->menu(), entries);
        QVERIFY(!entries.isEmpty());
        for (QAction *a : entries)
            if (a->property("ImageIndex").isValid())
                QVERIFY2(showsImage(a->icon(), a->property("ImageIndex").toInt()), qPrintable(describe(a)));
        // The session's task button and its window.
        QToolButton *task = nullptr;
        // A task button keeps its form in the qxForm property, which is how the session's button
        // is told from those of other windows.
        for (QToolButton *b : m_main->tolTask->findChildren<QToolButton *>())
            if (b->property("qxForm").value<QObject *>() == m_session)
                task = b;
        QVERIFY(task);
        QVERIFY(showsImage(task->icon(), 94));
        QVERIFY(showsImage(m_session->windowIcon(), 94));
    }

    // A child window shows the image of its kind on its frame and its task
    // button; a tool window too, without taking over its owner's icon.
    void childAndToolWindowsShowTheirImage_data()
    {
        QTest::addColumn<bool>("mdi");
        QTest::addColumn<int>("image");
        QTest::newRow("child window, table") << true << 45;
        QTest::newRow("tool window, SQL") << false << 10;
    }
    void childAndToolWindowsShowTheirImage()
    {
        QFETCH(bool, mdi);
        QFETCH(int, image);
        auto *form = new ImageForm(m_main, mdi);
        // The button is made before the image is set, so the checks show that SetFormImage() also
        // updates a button that already exists.
        form->CreateTaskButton();
        SetFormImage(form, image);
        QVERIFY(showsImage(form->windowIcon(), image));
        QVERIFY(form->TaskButton() && showsImage(form->TaskButton()->icon(), image));
        // A child window sits in a frame that has a window icon of its own, so the parent is
        // checked as well as the form.
        if (mdi) {
            QVERIFY(form->parentWidget());
            QVERIFY(showsImage(form->parentWidget()->windowIcon(), image));
        }
        // Checked for both kinds of window: giving a form an image must leave the main window's
        // icon at image 0.
        QVERIFY(showsImage(m_main->windowIcon(), 0));
        // Closes the form so that later tests don't meet an extra window.
        form->close();
    }

    // The session window's buttons and commands.
    void sessionCommandsShowTheirImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("image");
        QTest::newRow("schema first") << "btnTree1" << 75;
        QTest::newRow("kind first") << "btnTree2" << 76;
        QTest::newRow("list on database") << "btnLevel0" << 94;
        QTest::newRow("dependents on schema") << "btnLevel1" << 95;
        QTest::newRow("find") << "btnWhere" << 23;
        QTest::newRow("full-text search button") << "btnGrep" << 24;
        QTest::newRow("log on") << "actLogon" << 13;
        QTest::newRow("user") << "actUser" << 2;
        QTest::newRow("tablespace") << "actStorage" << 69;
        QTest::newRow("sessions") << "actSession" << 5;
        QTest::newRow("locks") << "actLock" << 6;
        QTest::newRow("database") << "actDatabase" << 1;
        QTest::newRow("performance") << "actPerform" << 107;
        QTest::newRow("backup of the database") << "actDBExport" << 7;
        QTest::newRow("new table") << "actNewTable" << 45;
        QTest::newRow("new index") << "actNewIndex" << 46;
        QTest::newRow("new view") << "actNewView" << 47;
        QTest::newRow("new function") << "actNewFunc" << 52;
        QTest::newRow("new type") << "actNewType" << 55;
        QTest::newRow("new trigger") << "actNewTrigger" << 57;
        QTest::newRow("new rule") << "actNewRule" << 127;
        QTest::newRow("new sequence") << "actNewSeq" << 58;
        QTest::newRow("new constraint") << "actNewConst" << 66;
        QTest::newRow("open") << "actOpen" << 17;
        QTest::newRow("open definition") << "actOpenDefine" << 17;
        QTest::newRow("execute") << "actExec" << 28;
        QTest::newRow("script") << "actScript" << 18;
        QTest::newRow("print") << "actPrint" << 98;
        QTest::newRow("cross reference") << "actCross" << 92;
        QTest::newRow("grant") << "actGrant" << 91;
        QTest::newRow("delete") << "actDelete" << 41;
        QTest::newRow("full-text search") << "actGrep" << 24;
        QTest::newRow("backup") << "actExport" << 7;
        QTest::newRow("load") << "actLoad" << 9;
        QTest::newRow("copy") << "actCopy" << 21;
        QTest::newRow("paste") << "actPaste" << 22;
    }
    void sessionCommandsShowTheirImages()
    {
        QFETCH(QString, name);
        QFETCH(int, image);
        // The session's actions keep their image index in data(), not in the ImageIndex property
        // that the main window's use. A name that isn't an action is tried as a button, for which
        // only the picture is compared.
        if (auto *a = m_session->findChild<QAction *>(name)) {
            // As no row expects 0, an action with empty data fails here rather than matching by
            // chance.
            QCOMPARE(a->data().toInt(), image);
            QVERIFY(showsImage(a->icon(), image));
            return;
        }
        auto *b = m_session->findChild<QAbstractButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY(showsImage(b->icon(), image));
    }

    void sessionHasNoBlankButton()
    {
        for (QToolBar *bar : m_session->findChildren<QToolBar *>())
            checkToolBar(bar);
        // Covers buttons anywhere in the window, including those that aren't on a tool bar.
        for (QToolButton *b : m_session->findChildren<QToolButton *>())
            QVERIFY2(paints(b->icon()) || (b->defaultAction() && paints(b->defaultAction()->icon())),
                     qPrintable(describe(b)));
        for (QAction *a : m_session->findChildren<QAction *>()) {
            bool ok = false;
            const int image = a->data().toInt(&ok);
            // Empty data or data that isn't a number clears ok, and a negative index means no
            // image; such actions are passed over.
            if (ok && image >= 0)
                QVERIFY2(showsImage(a->icon(), image), qPrintable(describe(a)));
        }
    }

    // Every image index the main window and a session window give a
    // command, a button or a tree node has an icon of its own, not the
    // stand-in drawn for an index without one.
    void everyImageIndexUsedHasItsOwnIcon()
    {
        QMap<int, QStringList> used;
        // Ignores a missing, non-numeric or negative index, so callers can pass any property or
        // data value as it is.
        auto note = [&](const QObject *o, const QVariant &v) {
            bool ok = false;
            const int image = v.toInt(&ok);
            if (ok && image >= 0)
                used[image] << describe(o);
        };
        for (QWidget *window : {static_cast<QWidget *>(m_main), static_cast<QWidget *>(m_session)}) {
            for (QAction *a : window->findChildren<QAction *>())
                note(a, a->property("ImageIndex"));
            for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
                note(b, b->property("ImageIndex"));
        }
        for (QAction *a : m_session->findChildren<QAction *>())
            if (a->data().typeId() == QMetaType::Int)
                note(a, a->data());
        for (QTreeWidgetItemIterator it(m_session->lstTree); *it; ++it)
            used[objlist::NodeImage(static_cast<TqxTreeNode *>(*it))] << (*it)->text(0);
        // Guards against an almost empty map, with which the loop below would find nothing
        // missing.
        QVERIFY(used.size() > 20);
        QStringList missing;
        // Reports each index once with its first user, in the form "45 (name)", however many
        // controls share it.
        for (auto it = used.cbegin(); it != used.cend(); ++it)
            if (qxui::imageKind(it.key()) == qxui::ImageKind::Placeholder)
                missing << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value().first());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // Every visible entry of the main window's menus (the session's object
    // menu merged in) and of the work-space strip's pop-up shows an icon:
    // the switches with a tick, the entries without a name and those that
    // open a submenu too.
    void everyMenuEntryShowsAnIcon()
    {
        QList<QAction *> entries;
        for (QAction *top : m_main->menuBar()->actions())
            if (top->menu())
                collectMenu(top->menu(), entries, true);
        // Collected directly as well as through the menu bar. An entry gathered twice does no
        // harm, since a blank one is merely listed twice.
        collectMenu(m_session->mnuObject, entries, true);
        QVERIFY(m_main->popWorkSpace);
        collectMenu(m_main->popWorkSpace, entries, true);
        QStringList blank;
        // Asks only that something is painted, not which picture, because entries without an image
        // index are included. Hidden entries may stay blank.
        for (QAction *a : entries)
            if (a->isVisible() && !paints(a->icon()))
                blank << describe(a);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral(", "))));
    }


    // Tree nodes show their node image; each kind's rows the kind's icon.
    void treeNodesAndListRowsShowTheirKinds()
    {
        QStringList kinds;
        for (QTreeWidgetItemIterator it(m_session->lstTree); *it; ++it) {
            auto *node = static_cast<TqxTreeNode *>(*it);
            const int image = objlist::NodeImage(node);
            QVERIFY2(image >= 0 && showsImage(node->icon(0), image), qPrintable(node->text(0)));
            // Under the schema's node each child is a kind, such as TABLE; the names collected
            // show that the tree really was filled.
            if (node->parent() && node->parent()->text(0) == QLatin1String("app"))
                kinds << node->text(0);
        }
        QVERIFY(kinds.contains(QStringLiteral("TABLE")));

        // The image expected for the rows of each kind, keyed by the node's text. These are the
        // numbers the matching "new" commands show above, for example 45 for a table.
        const QHash<QString, int> codes = {{"TABLE", 45}, {"INDEX", 46}, {"VIEW", 47},     {"FUNCTION", 52},
                                           {"TYPE", 55},  {"TRIGGER", 57}, {"SEQUENCE", 58}, {"CONSTRAINT", 66},
                                           {"RULE", 127}};
        int rows = 0;
        for (QTreeWidgetItemIterator it(m_session->lstTree); *it; ++it) {
            if (!(*it)->parent() || (*it)->parent()->text(0) != QLatin1String("app"))
                continue;
            // A kind that isn't in the table gives -1 and is skipped, so a further kind in the
            // tree doesn't fail the test.
            const int code = codes.value((*it)->text(0), -1);
            if (code < 0)
                continue;
            {
                // Selecting the node would otherwise emit the tree's signals, to which the window
                // may react. Blocked, the selection changes silently and the explicit ShowObject()
                // call makes the listing. The inner block ends first, so signals work again by
                // then.
                const QSignalBlocker block(m_session->lstTree);
                m_session->lstTree->setCurrentItem(*it);
            }
            m_session->ShowObject(false);
            QAbstractItemModel *model = m_session->lstObject->model();
            // Without this check an empty list would pass, as the row loop would have nothing to
            // compare.
            QVERIFY2(model->rowCount() > 0, qPrintable((*it)->text(0)));
            for (int r = 0; r < model->rowCount(); ++r) {
                const QModelIndex cell = model->index(r, 0);
                const QIcon icon = qvariant_cast<QIcon>(cell.data(Qt::DecorationRole));
                QVERIFY2(showsImage(icon, code), qPrintable((*it)->text(0) + QLatin1Char(' ') + cell.data().toString()));
                ++rows;
            }
        }
        // Nine kinds with at least one row each give nine or more. The bound also fails a run in
        // which no node matched and the loop checked nothing.
        QVERIFY(rows >= 9);
    }
};

QX_TEST_MAIN(TestWindowIcons)
#include "tst_windowicons.moc"
