// The main window's menus and tool bars: what is enabled without a session,
// the tool bar menu, and the layout kept from one start to the next.
#include "qxtest.h"

#include "shell/main/fmain.h"
#include "platform/ui/qxdialogs.h"
#include "core/options/qxreg.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Settings key under which the main window keeps its state and its bars.
const QString kMain = QStringLiteral("\\Software\\Varnholt\\ZARM\\GUI\\MAIN");

// Finds a tool bar menu entry by the number in its data, so the tests do not depend on captions.
// Gives null when no entry has that number.
QAction *toolItem(TfrmMain &w, int tag)
{
    for (QAction *a : w.mnuToolBar->actions())
        if (a->data().toInt() == tag)
            return a;
    return nullptr;
}

// A separator becomes "-", so comparing the lists also checks where the groups are divided.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList t;
    for (QAction *a : actions)
        t << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return t;
}

qxui::DialogAnswer answer(QMessageBox::StandardButton b)
{
    qxui::DialogAnswer a;
    a.button = b;
    return a;
}

} // namespace

// Builds a real TfrmMain in each test and reads its menus, bars and saved layout. Since the layout
// lives in the settings, init() clears them each time; the layout tests then write them by closing
// a window or by hand and build a window to read them back. Positions mean something only after
// layout, so the tests that compare them wait until the window is exposed.
class TestMainLayout : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The order matters: the settings are shut down before their file is removed and started
        // again after it, so no value held in memory survives into the next test.
        qxsubFinalize();
        QFile::remove(qxstore::Store::instance(qxstore::RootKey::CurrentUser).fileName());
        qxsubInitialize();
    }
    void cleanupTestCase() { qxsubFinalize(); }

    void menusInOrder();
    void nothingSessionBoundWithoutSession();
    void toolBarRows();
    void toolBarMenu();
    void layoutKeptForNextStart();
    void minimisedStartsNormal();
};

void TestMainLayout::menusInOrder()
{
    TfrmMain w;
    QStringList bar;
    for (QAction *a : w.menuBar()->actions())
        bar << a->text();
    // Only the relative order is tested here, so other menus may stand between these; the menus
    // below are compared in full.
    QVERIFY(bar.indexOf("ファイル(&F)") < bar.indexOf("表示(&V)"));
    QVERIFY(bar.indexOf("表示(&V)") < bar.indexOf("ツール(&T)"));
    QVERIFY(bar.indexOf("ツール(&T)") < bar.indexOf("ウィンドウ(&W)"));
    QCOMPARE(texts(w.mnuFile->actions()),
             (QStringList{"コミット(&C)", "ロールバック(&R)", "データベース接続(&L)",
                          "データベース切断(&D)", "-", "終了(&X)"}));
    QCOMPARE(texts(w.mnuToolBar->actions()),
             (QStringList{"標準", "編集", "表示", "ツール", "管理", "新規作成", "-", "位置の初期化"}));
    QCOMPARE(w.mnuReload->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(w.mnuDispReport->isChecked());
}

void TestMainLayout::nothingSessionBoundWithoutSession()
{
    TfrmMain w;
    for (QAction *a : {w.actDBCommit, w.actDBRollback, w.actDBLogoff, w.actViewSQL,
                       w.actToolIndexAdviser, w.actAdminUser, w.actAdminLoad})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    for (QToolButton *b : w.findChildren<QToolButton *>(QRegularExpression("^btnNew")))
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    // Fixes the number of buttons as well, so the loop above cannot pass by finding none.
    QCOMPARE(w.findChildren<QToolButton *>(QRegularExpression("^btnNew")).size(), 9);
    for (QAction *a : {w.actDBLogon, w.actToolCommandSetup, w.actToolScriptOption})
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    // The option dialogs work without a session.
    for (QAction *a : {w.actToolOption, w.actToolEditorOption})
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));

    // The View menu's session entries follow too.
    emit w.mnuView->aboutToShow();
    QVERIFY(!w.mnuReload->isEnabled());
    QVERIFY(!w.mnuDispList->isEnabled());
}

void TestMainLayout::toolBarRows()
{
    TfrmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Bars in the same row share the same top edge, so comparing tops tells the rows apart: pnlDB
    // and pnlEdit, then pnlTool, pnlAdmin and pnlTool2, then pnlNewObj.
    auto top = [&](const char *name) { return w.ToolBar(name)->geometry().top(); };
    QCOMPARE(top("pnlEdit"), top("pnlDB"));
    QVERIFY(top("pnlTool") > top("pnlDB"));
    QCOMPARE(top("pnlAdmin"), top("pnlTool"));
    QCOMPARE(top("pnlTool2"), top("pnlTool"));
    QVERIFY(top("pnlNewObj") > top("pnlTool"));
    QVERIFY(w.ToolBar("pnlDB")->geometry().left() < w.ToolBar("pnlEdit")->geometry().left());
}

void TestMainLayout::toolBarMenu()
{
    TfrmMain w;
    w.show();
    // Number 3 belongs to the bar pnlTool, as the checks below show. Its tick is refreshed by the
    // View menu's signal, which is why that is sent before each look at it.
    QAction *view = toolItem(w, 3);
    emit w.mnuView->aboutToShow();
    QVERIFY(view->isChecked());
    view->trigger(); // unchecks: the bar goes
    QVERIFY(w.ToolBar("pnlTool")->isHidden());
    emit w.mnuView->aboutToShow();
    QVERIFY(!view->isChecked());

    // Resetting asks first; No keeps the bars as they are.
    QAction *reset = toolItem(w, 6);
    {
        // The responder lasts to the end of its block, so the next block can answer Yes.
        qxui::ScopedResponder no([](const qxui::DialogRequest &) { return answer(QMessageBox::No); });
        qxui::Dialogs::clearRecorded();
        reset->trigger();
        QCOMPARE(qxui::Dialogs::recorded().size(), 1);
        QCOMPARE(qxui::Dialogs::recorded().first().text,
                 QStringLiteral("ツールバーの位置を初期化します。よろしいですか？"));
        QVERIFY(w.ToolBar("pnlTool")->isHidden());
        // The entry is a command among ticked ones and must not keep a tick, whichever answer was
        // given.
        QVERIFY(!reset->isChecked());
    }
    {
        qxui::ScopedResponder yes([](const qxui::DialogRequest &) { return answer(QMessageBox::Yes); });
        reset->trigger();
        QVERIFY(!w.ToolBar("pnlTool")->isHidden());
        QVERIFY(!reset->isChecked());
    }
}

void TestMainLayout::layoutKeptForNextStart()
{
    {
        // The block ends the first window before the second is built, so the second can know the
        // layout only from the settings.
        TfrmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setGeometry(40, 50, 900, 700);
        w.ToolBar("pnlAdmin")->hide();
        w.tolTask->hide();
        // The values read below are there after closing; the test makes no separate call to save.
        QVERIFY(w.close());
    }
    TqxRegistry reg;
    QVERIFY(reg.OpenKey(kMain, false));
    QCOMPARE(reg.ReadInteger("WindowState"), 0);
    QCOMPARE(reg.ReadInteger("Width"), 900);
    QCOMPARE(reg.ReadBool("pnlAdminVisible"), false);
    QCOMPARE(reg.ReadBool("pnlDBVisible"), true);
    QCOMPARE(reg.ReadBool("pnlDBFloat"), false);
    QCOMPARE(reg.ReadBool("TaskBar"), false);
    // Only the length of the stored rectangle is checked, since its content depends on where the
    // bar was laid out.
    const QByteArray rect = reg.ReadBinaryData("pnlEditRect");
    QCOMPARE(rect.size(), 16);
    reg.CloseKey();

    TfrmMain again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QVERIFY(again.ToolBar("pnlAdmin")->isHidden());
    QVERIFY(!again.ToolBar("pnlDB")->isHidden());
    QVERIFY(again.tolTask->isHidden());
    QVERIFY(!again.stsMain->isHidden());
    // The size is compared but not the position, which a window manager may change.
    QCOMPARE(again.geometry().size(), QSize(900, 700));
    // The rows come back as they were.
    QCOMPARE(again.ToolBar("pnlEdit")->geometry().top(), again.ToolBar("pnlDB")->geometry().top());
    QVERIFY(again.ToolBar("pnlNewObj")->geometry().top() > again.ToolBar("pnlTool")->geometry().top());
}

void TestMainLayout::minimisedStartsNormal()
{
    TqxRegistry reg;
    QVERIFY(reg.OpenKey(kMain, true));
    // Stores a minimised window by hand. The size must come back but not the state, or the program
    // would start with no window to see.
    reg.WriteInteger("WindowState", 1);
    reg.WriteInteger("Left", 10);
    reg.WriteInteger("Top", 20);
    reg.WriteInteger("Width", 640);
    reg.WriteInteger("Height", 480);
    reg.CloseKey();

    TfrmMain w;
    // Checked without showing the window: state and size are already restored when it is
    // constructed.
    QVERIFY(!(w.windowState() & Qt::WindowMinimized));
    QCOMPARE(w.geometry().size(), QSize(640, 480));
}

QX_TEST_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
