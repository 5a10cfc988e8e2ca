// Where the keys are when the object list is the active window again.
//
// The first object list shown after the log-on has the keys in its tree:
// Down walks the tree. A table opened from the list by Enter, then the list
// made active again by the table window's 終了 (clicked, or its Alt+X), by
// Ctrl+Tab or by the Window menu: the keys are back in the list, on the row
// that was opened, so Down moves to the row below, and Space leaves the
// tree's order (the view-mode buttons above the tree) as it was.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "core/options/qxreg.h"
#include "core/options/qxsub_option.h"
#include "core/qxsub.h"
#include "editors/define/qxdefine.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "platform/ui/qxdialogs.h"
#include "shell/objectlist/fobject_list.h"
#include "shell/objectlist/fproject.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

// The control as the user names it: a part of a control by the control.
QString nameOf(QWidget *w)
{
    for (QWidget *x = w; x; x = x->parentWidget()) {
        const QString n = x->objectName();
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")))
            return n;
        if (x->isWindow())
            break;
    }
    return w ? QStringLiteral("<%1>").arg(QString::fromLatin1(w->metaObject()->className()))
             : QStringLiteral("<no focus>");
}

} // namespace

class TestObjectListFocus : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    QPointer<TfrmObject> session;

    QWidget *active() const
    {
        QMdiSubWindow *sub = main->mdiMain->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    // The caption of the list's current row.
    QString currentRow() const
    {
        const int row = session->lstObject->currentIndex().row();
        return row < 0 ? QString() : session->lstObject->Item(row)->Caption();
    }
    // A refill of the list for a tree node the user moved to, still to come.
    bool listFollowsLater() const
    {
        for (QTimer *t : session->lstTree->findChildren<QTimer *>())
            if (t->isActive())
                return true;
        return false;
    }
    // Space where the keys are: the tree's order stays as the user set it.
    void spaceKeepsTheTreeOrder()
    {
        const bool schemaFirst = session->btnTree1->isChecked();
        const bool kindFirst = session->btnTree2->isChecked();
        QTest::keyClick(focused(), Qt::Key_Space);
        QCOMPARE(session->btnTree1->isChecked(), schemaFirst);
        QCOMPARE(session->btnTree2->isChecked(), kindFirst);
        QCOMPARE(qxOption.TreeSort, 0);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("listfocus"));
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.t1 (a int); CREATE TABLE public.t2 (a int);"
                                          "CREATE TABLE public.t3 (a int); CREATE TABLE public.t4 (a int);"));
        // the tree: schemas first, every schema shown
        QVERIFY(qxtest::setObjectTree(db));
        qxOption.TreeSort = 0;
        qxOption.OpenMode = omDefine;
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QVERIFY(qxtest::makeActive(main.get()));
    }
    void cleanupTestCase()
    {
        main.reset();
        if (!db.isEmpty())
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
    }

    // The log-on shows the first object list with the keys in its tree:
    // Down takes the tree to another node.
    void firstListHasTheKeysInItsTree()
    {
        session = qxtest::logon(main.get(), db);
        QVERIFY(session);
        QTRY_COMPARE(active(), static_cast<QWidget *>(session));
        QTRY_VERIFY2(focused() == session->lstTree, qPrintable(nameOf(focused())));
        QTreeWidgetItem *before = session->lstTree->currentItem();
        QTest::keyClick(focused(), Qt::Key_Down);
        QVERIFY(session->lstTree->currentItem());
        QVERIFY(session->lstTree->currentItem() != before);
        QCOMPARE(focused(), static_cast<QWidget *>(session->lstTree));
        spaceKeepsTheTreeOrder();
        // the list follows the tree a moment later: the rows the next case
        // opens are those it shows then
        QTRY_VERIFY(!listFollowsLater());
    }

    // A table opened from the list by Enter; the list made active again
    // the way the row says. The keys are back on the row that was opened.
    void listHasTheKeysAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("終了 clicked") << "click";
        QTest::newRow("Alt+X") << "Alt+X";
        QTest::newRow("Ctrl+Tab") << "Ctrl+Tab";
        QTest::newRow("Window menu") << "menu";
    }
    void listHasTheKeysAgain()
    {
        QFETCH(QString, how);
        QVERIFY(session);
        main->ShowChildWindow(session);
        QVERIFY(qxtest::makeActive(main.get()));
        qxtest::showNode(session, {QStringLiteral("public"), QStringLiteral("TABLE")});
        QStringList rows;
        for (int i = 0; i < session->lstObject->ItemCount(); ++i)
            rows << session->lstObject->Item(i)->Caption();
        QCOMPARE(rows, (QStringList{"t1", "t2", "t3", "t4"}));
        QVERIFY(qxtest::clickCell(session->lstObject, session->lstObject->model()->index(1, 0)));
        QTRY_COMPARE(focused(), static_cast<QWidget *>(session->lstObject));
        QCOMPARE(currentRow(), QStringLiteral("t2"));

        // a question nobody asked for is answered, and fails the test
        qxtest::DialogKeys unasked({}, qxtest::DialogKeys::key(Qt::Key_Escape));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<TfrmTable *>(active()));
        QPointer<QWidget> table = active();
        const auto close = qScopeGuard([&table] { qxtest::discardWindow(table); });
        QTRY_VERIFY2(focused() && table->isAncestorOf(focused()), qPrintable(nameOf(focused())));

        auto *def = qobject_cast<TqxDefineForm *>(table);
        if (how == QLatin1String("click")) {
            QWidget *exit = def->tolMain->widgetForAction(def->actClose);
            QVERIFY(exit);
            QTest::mouseClick(exit, Qt::LeftButton);
            QTRY_VERIFY(!table);
        } else if (how == QLatin1String("Alt+X")) {
            QTest::keyClick(focused(), Qt::Key_X, Qt::AltModifier);
            QTRY_VERIFY(!table);
        } else if (how == QLatin1String("Ctrl+Tab")) {
            // the list was opened first: it is the next one round
            QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
        } else {
            QMenuBar *bar = main->menuBar();
            const QRect entry = bar->actionGeometry(main->mnuWindow->menuAction());
            QVERIFY(!entry.isEmpty());
            QTest::mouseClick(bar, Qt::LeftButton, {}, entry.center());
            QTRY_VERIFY(main->mnuWindow->isVisible());
            // the first window opened is the object list
            QTest::keyClick(main->mnuWindow, Qt::Key_1);
            QTRY_VERIFY(!main->mnuWindow->isVisible());
        }
        QTRY_COMPARE(active(), static_cast<QWidget *>(session));
        QTRY_VERIFY2(focused() == session->lstObject, qPrintable(nameOf(focused())));
        QCOMPARE(currentRow(), QStringLiteral("t2"));
        QTest::keyClick(focused(), Qt::Key_Down);
        QCOMPARE(currentRow(), QStringLiteral("t3"));
        spaceKeepsTheTreeOrder();
        QCOMPARE(unasked.texts, QStringList());
    }

    // The user moves the tree and, before the list has followed it, opens
    // the rows the list still shows: every row selected opens, the list
    // follows the tree only after them (a refill under the walk would free
    // the rows it goes through).
    void rowsOpenedBeforeTheListFollowsTheTree()
    {
        QVERIFY(session);
        main->ShowChildWindow(session);
        QVERIFY(qxtest::makeActive(main.get()));
        qxtest::showNode(session, {QStringLiteral("public"), QStringLiteral("TABLE")});
        QCOMPARE(session->lstObject->ItemCount(), 4);
        QVERIFY(qxtest::clickCell(session->lstObject, session->lstObject->model()->index(0, 0)));
        QTRY_COMPARE(focused(), static_cast<QWidget *>(session->lstObject));
        QTest::keyClick(session->lstObject, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(session->lstObject->SelCount(), 4);
        const QList<QMdiSubWindow *> before = main->mdiMain->subWindowList();

        qxtest::DialogKeys unasked({}, qxtest::DialogKeys::key(Qt::Key_Escape));
        QTreeWidgetItem *node = session->lstTree->currentItem();
        QTest::keyClick(session->lstTree, Qt::Key_Down);
        QVERIFY(session->lstTree->currentItem() != node);
        QVERIFY(listFollowsLater());
        QTest::keyClick(session->lstObject, Qt::Key_Return);

        QStringList opened;
        QList<QPointer<QWidget>> windows;
        for (QMdiSubWindow *sub : main->mdiMain->subWindowList())
            if (!before.contains(sub))
                if (auto *t = qobject_cast<TfrmTable *>(sub->widget())) {
                    opened << t->ObjectName();
                    windows << t;
                }
        const auto close = qScopeGuard([&windows] {
            for (const QPointer<QWidget> &w : windows)
                qxtest::discardWindow(w);
        });
        opened.sort();
        QCOMPARE(opened, (QStringList{"t1", "t2", "t3", "t4"}));
        // and then the list follows the tree
        QTRY_VERIFY(!listFollowsLater());
        QCOMPARE(unasked.texts, QStringList());
    }
};

QX_TEST_MAIN(TestObjectListFocus)
#include "tst_objectlistfocus.moc"
