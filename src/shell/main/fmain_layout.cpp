// The main window's menus and tool bars, their layout saved under GUI\MAIN,
// the View-menu switches and the Window menu.
#include "shell/main/fmain.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectops/fsoption.h"
#include "platform/ui/qxexcept.h"

#include "platform/ui/qxdialogs.h"
#include "platform/ui/qximages.h"
#include "core/options/qxreg.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCursor>
#include <QDataStream>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// LoadLayout and SaveLayout both take the key from here, so what one writes the other finds.
QString mainLayoutKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\MAIN");
}

// A tool bar's place as the settings keep it: left, top, right, bottom, each
// a signed 32-bit little-endian integer.
QByteArray encodeRect(const QRect &r)
{
    // Right and bottom are written as left plus width and top plus height, one past the last
    // pixel, not as QRect::right() and bottom(), which are one less. A bar at left 11, top 2 with
    // size 440 by 28 gives 11, 2, 451, 30.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, so both this function and decodeRect
    // have to set the order.
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint32(r.left()) << qint32(r.top()) << qint32(r.left() + r.width())
        << qint32(r.top() + r.height());
    return bytes;
}

// The inverse of encodeRect: width and height come back as right minus left and bottom minus top,
// so 11 and 451 give the width 440 again. On false *r is left as it was, and LoadLayout relies on
// that to keep a bar's present place. True only says that the length was right; the numbers
// themselves are not checked.
bool decodeRect(const QByteArray &bytes, QRect *r)
{
    // Four 32-bit integers make exactly 16 bytes; a shorter or longer value is refused before
    // anything is read.
    if (bytes.size() != 16)
        return false;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    qint32 left, top, right, bottom;
    in >> left >> top >> right >> bottom;
    *r = QRect(QPoint(left, top), QSize(right - left, bottom - top));
    return true;
}

// ResetToolBars works with name and top: equal tops next to each other in the table make one row,
// and the table order gives the order inside a row.
struct BarReset {
    const char *name;
    int top, left, width;
};
// The designed places: pnlDB and pnlEdit in the first row; pnlTool,
// pnlAdmin and pnlTool2 in the second; pnlNewObj in the third.
const BarReset kResetOrder[] = {
    {"pnlDB", 2, 11, 440},    {"pnlEdit", 2, 302, 105},   {"pnlTool", 30, 11, 72},
    {"pnlAdmin", 30, 96, 146}, {"pnlTool2", 30, 255, 99}, {"pnlNewObj", 58, 11, 218},
};

// The reading and writing orders of the bars' values.
const char *const kLoadOrder[] = {"pnlDB", "pnlEdit", "pnlTool", "pnlAdmin", "pnlNewObj", "pnlTool2"};
// The order matters only on loading, where bars with equal places stay in kLoadOrder; each value
// is stored under its bar's name, so the saving order does not change what is read back.
const char *const kSaveOrder[] = {"pnlDB", "pnlEdit", "pnlTool", "pnlTool2", "pnlAdmin", "pnlNewObj"};

// The images of the main window's actions.
const struct {
    // The object name that NewAction gave the action. A name that fits no action directly under
    // the window is passed over by giveImages, so a misspelt entry shows up only as a missing
    // image.
    const char *name;
    int image;
} kActionImages[] = {
    {"actDBCommit", 15},        {"actDBRollback", 16},      {"actDBLogon", 13},
    {"actDBLogoff", 14},        {"actEditUndo", 19},        {"actEditCut", 20},
    {"actEditCopy", 21},        {"actEditPaste", 22},       {"actEditFind", 23},
    {"actViewSQL", 10},         {"actViewScript", 11},      {"actViewField", 12},
    {"actViewSQLCatch", 105},   {"actViewSQLCRUD", 106},    {"actAdminUser", ObjectKind::Users},
    {"actAdminStorage", ObjectKind::Tablespace},    {"actAdminSession", 5},     {"actAdminLock", 6},
    {"actAdminDatabase", 1},    {"actAdminPerform", 107},   {"actAdminExport", 7},
    {"actAdminImport", 8},      {"actAdminLoad", 9},        {"actWindowCascade", 25},
    {"actWindowTileH", 26},     {"actWindowTileV", 27},     {"actOpen", 17},
    {"actOpenDefine", 17},      {"actExec", 28},            {"actScript", 18},
    {"actPrint", 98},           {"actCross", 92},           {"actGrant", 91},
    {"actDelete", 41},          {"actGrep", 24},            {"actExport", 7},
    {"actLoad", 9},             {"actToolIndexAdviser", 120}, {"actViewComp", 119},
};

// Finds the actions by object name, so it has to run after they are created; CreateLayout calls it
// once its menus and bars are filled.
void giveImages(QMainWindow *w)
{
    qxui::setWindowImage(w, 0);
    // Only the window's own actions: the session windows inside it have
    // actions of the same names.
    for (const auto &e : kActionImages)
        if (auto *a = w->findChild<QAction *>(QLatin1String(e.name), Qt::FindDirectChildrenOnly))
            qxui::setImage(a, e.image);
}

} // namespace

// The window becomes the parent, which makes it the owner and also puts the action among the
// direct children that giveImages searches. An action created with another parent would get no
// image there.
QAction *TfrmMain::NewAction(const char *name, const QString &caption)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    return a;
}

// Looks the bar up by object name on each call and gives null when there is none; the loops over
// the name tables skip such a bar. The search stops at direct children, so a bar of the same name
// inside a child window is not taken by mistake.
QToolBar *TfrmMain::ToolBar(const char *name) const
{
    return findChild<QToolBar *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// Builds the actions first, then puts the same action objects into menus and bars, so that
// enabling or checking one shows in both places. mnuFile, mnuWindow, cmbDBName and the bar pnlDB
// must exist before the call, since they are used here without a null check.
void TfrmMain::CreateLayout()
{
    // File
    actDBCommit = NewAction("actDBCommit", QStringLiteral("コミット(&C)"));
    actDBRollback = NewAction("actDBRollback", QStringLiteral("ロールバック(&R)"));
    actDBLogon = NewAction("actDBLogon", QStringLiteral("データベース接続(&L)"));
    actDBLogoff = NewAction("actDBLogoff", QStringLiteral("データベース切断(&D)"));
    // Edit, View, Admin and Tool entries that the bars and the session rule use.
    actEditUndo = NewAction("actEditUndo", QString::fromUtf8(qxwords::UndoCaption));
    actEditCut = NewAction("actEditCut", QString::fromUtf8(qxwords::CutCaption));
    actEditCopy = NewAction("actEditCopy", QString::fromUtf8(qxwords::CopyCaption));
    actEditPaste = NewAction("actEditPaste", QString::fromUtf8(qxwords::PasteCaption));
    actViewSQL = NewAction("actViewSQL", QStringLiteral("SQL実行(&S)"));
    actViewScript = NewAction("actViewScript", QString::fromUtf8(qxwords::ScriptRun));
    actViewField = NewAction("actViewField", QStringLiteral("表・列"));
    actViewTemplate = NewAction("actViewTemplate", QStringLiteral("SQLリファレンス"));
    actViewComp = NewAction("actViewComp", QStringLiteral("オブジェクト比較(&C)"));
    actToolIndexAdviser = NewAction("actToolIndexAdviser", QString::fromUtf8(qxwords::IndexAdviserCaption));
    // Set by hand because an action without a tool tip of its own shows one made from its caption.
    actToolIndexAdviser->setToolTip(QString::fromUtf8(qxwords::IndexAdviser));
    actToolIndexAdviser->setStatusTip(QStringLiteral("インデックスアドバイザ画面を開きます。"));
    actViewSQLCatch = NewAction("actViewSQLCatch", QStringLiteral("SQLキャッチ(&T)"));
    actViewSQLCRUD = NewAction("actViewSQLCRUD", QStringLiteral("テーブルアクセス表(&A)"));
    actAdminUser = NewAction("actAdminUser", QString::fromUtf8(qxwords::UserInfoCaption));
    actAdminStorage = NewAction("actAdminStorage", QString::fromUtf8(qxwords::TablespaceInfoCaption));
    actAdminSession = NewAction("actAdminSession", QString::fromUtf8(qxwords::SessionInfoCaption));
    actAdminLock = NewAction("actAdminLock", QString::fromUtf8(qxwords::LockInfoCaption));
    actAdminDatabase = NewAction("actAdminDatabase", QString::fromUtf8(qxwords::ServerInfoCaption));
    actAdminPerform = NewAction("actAdminPerform", QString::fromUtf8(qxwords::PerformanceInfoCaption));
    actAdminExport = NewAction("actAdminExport", QString::fromUtf8(qxwords::BackupBCaption));
    actAdminImport = NewAction("actAdminImport", QStringLiteral("リストア(&E)"));
    actAdminLoad = NewAction("actAdminLoad", QStringLiteral("ロード(&O)"));
    actToolCommandSetup = NewAction("actToolCommandSetup", QStringLiteral("ユーザー定義コマンドの登録(&M)"));
    actToolReportSetup = NewAction("actToolReportSetup", QStringLiteral("レポート定義の登録(&R)"));
    actToolOption = NewAction("actToolOption", QStringLiteral("オプション(&P)..."));
    actToolEditorOption = NewAction("actToolEditorOption", QStringLiteral("エディタオプション(&E)..."));
    actToolScriptOption = NewAction("actToolScriptOption", QStringLiteral("スクリプト出力オプション(&S)..."));
    // Window
    actWindowCascade = NewAction("actWindowCascade", QStringLiteral("重ねて表示(&C)"));
    actWindowTileH = NewAction("actWindowTileH", QStringLiteral("上下に並べて表示(&H)"));
    actWindowTileV = NewAction("actWindowTileV", QStringLiteral("左右に並べて表示(&V)"));
    actWindowMinimizeAll = NewAction("actWindowMinimizeAll", QStringLiteral("全てを最小化(&M)"));
    actWindowClose = NewAction("actWindowClose", QStringLiteral("閉じる(&L)"));

    connect(actWindowCascade, &QAction::triggered, this, [this] { actWindowCascadeExecute(); });
    connect(actWindowTileH, &QAction::triggered, this, [this] { actWindowTileHExecute(); });
    connect(actWindowTileV, &QAction::triggered, this, [this] { actWindowTileVExecute(); });
    connect(actWindowMinimizeAll, &QAction::triggered, this, [this] { actWindowMinimizeAllExecute(); });
    connect(actWindowClose, &QAction::triggered, this, [this] { actWindowCloseExecute(); });
    // Server errors of these reach the error display here, not the event loop.
    connect(actDBCommit, &QAction::triggered, this, [this] { qxui::guarded([this] { actDBCommitExecute(); }); });
    connect(actDBRollback, &QAction::triggered, this,
            [this] { qxui::guarded([this] { actDBRollbackExecute(); }); });
    connect(actDBLogon, &QAction::triggered, this, [this] { qxui::guarded([this] { actDBLogonExecute(); }); });
    connect(actDBLogoff, &QAction::triggered, this, [this] { actDBLogoffExecute(); });

    // File menu: commit, rollback, log-on, log-off, exit.
    const QList<QAction *> fileEntries = mnuFile->actions();
    // Taken before anything is inserted, so the four entries and the separator land above what the
    // menu already holds. With an empty menu it is null, and Qt then appends instead.
    QAction *first = fileEntries.isEmpty() ? nullptr : fileEntries.first();
    mnuFile->insertActions(first, {actDBCommit, actDBRollback, actDBLogon, actDBLogoff});
    mnuFile->insertSeparator(first);
    // The user picking a session (not the program selecting one).
    connect(cmbDBName, QOverload<int>::of(&QComboBox::activated), this, [this] { cmbDBNameChange(); });

    // View menu.
    mnuView = new QMenu(QString::fromUtf8(qxwords::ViewCaption), this);
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuView->addActions({actViewSQL, actViewScript, actViewField, actViewTemplate});
    mnuView->addSeparator();
    mnuToolBar = mnuView->addMenu(QStringLiteral("ツールバー"));
    mnuToolBar->setObjectName(QStringLiteral("mnuToolBar"));
    qxui::setImage(mnuToolBar->menuAction(), 232);
    // Each bar's item shows the image of the bar's first command, so the
    // bar is known by it.
    const struct {
        const char *caption;
        // Only the value 6, used by the reset entry below, is told apart in mnuToolClick; a new
        // bar entry must not take it.
        int tag;
        const char *bar;
        int image;
    } toolItems[] = {
        {qxwords::Standard, 1, "pnlDB", 13},      {"編集", 2, "pnlEdit", 19},  {qxwords::Show, 3, "pnlTool", 10},
        {"ツール", 7, "pnlTool2", 119}, {"管理", 4, "pnlAdmin", ObjectKind::Users},
        {"新規作成", 5, "pnlNewObj", ObjectKind::Table},
    };
    for (const auto &t : toolItems) {
        QAction *a = mnuToolBar->addAction(QString::fromUtf8(t.caption));
        // Qt flips the check mark before it sends triggered, so mnuToolClick can read the wanted
        // state straight from the item.
        a->setCheckable(true);
        a->setData(t.tag);
        // This property, not the tag, ties the item to its bar: mnuToolClick and mnuDisplayClick
        // pass it to ToolBar, so it must equal the bar's object name.
        a->setProperty("bar", QLatin1String(t.bar));
        qxui::setImage(a, t.image);
        // The action pointer is captured by value, as the loop variable is gone by the time the
        // user clicks.
        connect(a, &QAction::triggered, this, [this, a] { mnuToolClick(a); });
    }
    mnuToolBar->addSeparator();
    QAction *reset = mnuToolBar->addAction(QStringLiteral("位置の初期化"));
    reset->setCheckable(true);
    // The reset entry carries no "bar" property, which is how mnuDisplayClick knows to leave it
    // out.
    reset->setData(6);
    qxui::setImage(reset, 222);
    connect(reset, &QAction::triggered, this, [this, reset] { mnuToolClick(reset); });

    mnuWorkSpace = mnuView->addAction(QString::fromUtf8(qxwords::Workspace));
    mnuWorkSpace->setObjectName(QStringLiteral("mnuWorkSpace"));
    mnuWorkSpace->setCheckable(true);
    mnuTaskBar = mnuView->addAction(QStringLiteral("タスクバー"));
    mnuTaskBar->setObjectName(QStringLiteral("mnuTaskBar"));
    mnuTaskBar->setCheckable(true);
    // Connected to triggered and not to toggled: triggered comes only from a user's choice, so the
    // setChecked calls in mnuDisplayClick do not run back into the bar. The same holds for the
    // status bar entry.
    connect(mnuTaskBar, &QAction::triggered, this, [this](bool on) { tolTask->setVisible(on); });
    mnuStsbar = mnuView->addAction(QStringLiteral("ステータスバー"));
    mnuStsbar->setObjectName(QStringLiteral("mnuStsbar"));
    mnuStsbar->setCheckable(true);
    qxui::setImage(mnuWorkSpace, 223);
    qxui::setImage(mnuTaskBar, 224);
    qxui::setImage(mnuStsbar, 225);
    connect(mnuStsbar, &QAction::triggered, this, [this](bool on) { stsMain->setVisible(on); });
    mnuView->addSeparator();
    mnuDispList = mnuView->addAction(QStringLiteral("一覧(&L)"));
    mnuDispList->setObjectName(QStringLiteral("mnuDispList"));
    mnuDispReport = mnuView->addAction(QStringLiteral("詳細(&D)"));
    mnuDispReport->setObjectName(QStringLiteral("mnuDispReport"));
    // An action group is exclusive by default, so checking one of the two unchecks the other.
    auto *disp = new QActionGroup(this);
    for (QAction *a : {mnuDispList, mnuDispReport}) {
        a->setCheckable(true);
        disp->addAction(a);
    }
    qxui::setImage(mnuDispList, 226);
    qxui::setImage(mnuDispReport, 227);
    mnuDispReport->setChecked(true);
    mnuDispList->setEnabled(false);
    mnuDispReport->setEnabled(false);
    mnuView->addSeparator();
    mnuReload = mnuView->addAction(QStringLiteral("最新の情報に更新(&R)"));
    mnuReload->setObjectName(QStringLiteral("mnuReload"));
    mnuReload->setShortcut(QKeySequence(Qt::Key_F5));
    // With the application-wide context F5 also works while the focus is in another window of the
    // program, such as a floating bar; the default context covers only the window that the action
    // belongs to.
    mnuReload->setShortcutContext(Qt::ApplicationShortcut);
    // The switches are read anew each time the View menu opens, because bars can also be hidden or
    // shown without it, for instance by LoadLayout or ResetToolBars.
    connect(mnuView, &QMenu::aboutToShow, this, [this] { mnuDisplayClick(); });
    connect(mnuReload, &QAction::triggered, this, [this] { qxui::guarded([this] { mnuReloadClick(); }); });

    // Tool menu.
    mnuTool = new QMenu(QStringLiteral("ツール(&T)"), this);
    mnuTool->setObjectName(QStringLiteral("mnuTool"));
    mnuCommandMenu = mnuTool->addMenu(QString::fromUtf8(qxwords::UserCommands));
    mnuCommandMenu->setObjectName(QStringLiteral("mnuCommandMenu"));
    qxui::setImage(mnuCommandMenu->menuAction(), 28);
    mnuCommandMenu->addSeparator();
    mnuCommandMenu->addAction(actToolCommandSetup);
    mnuReportMenu = mnuTool->addMenu(QStringLiteral("レポート出力"));
    mnuReportMenu->setObjectName(QStringLiteral("mnuReportMenu"));
    qxui::setImage(mnuReportMenu->menuAction(), 44);
    mnuReportMenu->addSeparator();
    mnuReportMenu->addAction(actToolReportSetup);
    mnuTool->addActions({actViewComp, actToolIndexAdviser, actViewSQLCatch, actViewSQLCRUD});
    mnuTool->addSeparator();
    mnuTool->addActions({actToolOption, actToolEditorOption, actToolScriptOption});
    connect(actToolOption, &QAction::triggered, this, [this] { qxui::guarded([this] { actToolOptionExecute(); }); });
    connect(actToolEditorOption, &QAction::triggered, this,
            [this] { qxui::guarded([this] { actToolEditorOptionExecute(); }); });
    // ShowWindow is static and needs nothing from this window, so neither lambda captures it.
    connect(actToolScriptOption, &QAction::triggered, this,
            [] { qxui::guarded([] { TfrmScriptOption::ShowWindow(); }); });

    // Menu bar order: File, (Edit), View, (Admin), Tool, Window, (Help).
    menuBar()->insertMenu(mnuWindow->menuAction(), mnuView);
    menuBar()->insertMenu(mnuWindow->menuAction(), mnuTool);

    // Window menu; the open child windows follow the entries.
    mnuWindow->addActions({actWindowCascade, actWindowTileH, actWindowTileV, actWindowMinimizeAll});
    mnuWindow->addSeparator();
    mnuWindow->addAction(actWindowClose);

    // Tool bars.
    QToolBar *pnlDB = ToolBar("pnlDB");
    // The first entry already in pnlDB, or null when it has none. Log-on and log-off go before it
    // and commit and rollback after the last entry, so the existing content ends up between the
    // two pairs.
    QAction *combo = pnlDB->actions().isEmpty() ? nullptr : pnlDB->actions().first();
    pnlDB->insertActions(combo, {actDBLogon, actDBLogoff});
    pnlDB->addActions({actDBCommit, actDBRollback});

    // Makes a bar that belongs to the window but is not docked yet; ResetToolBars at the end of
    // CreateLayout gives it its place. The object name must match the one in kResetOrder,
    // kLoadOrder and kSaveOrder, or the bar is neither placed nor saved.
    auto bar = [this](const char *name, const QString &caption) {
        auto *b = new QToolBar(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setFloatable(true);
        b->setMovable(true);
        b->setIconSize(QSize(16, 16));
        return b;
    };
    QToolBar *pnlEdit = bar("pnlEdit", QStringLiteral("編集"));
    pnlEdit->addAction(actEditUndo);
    pnlEdit->addSeparator();
    pnlEdit->addActions({actEditCut, actEditCopy, actEditPaste});
    QToolBar *pnlTool = bar("pnlTool", QStringLiteral("ツール"));
    pnlTool->addActions({actViewSQL, actViewScript, actViewField});
    QToolBar *pnlAdmin = bar("pnlAdmin", QStringLiteral("管理"));
    pnlAdmin->addActions({actAdminUser, actAdminStorage, actAdminSession, actAdminLock,
                          actAdminDatabase, actAdminPerform});
    QToolBar *pnlTool2 = bar("pnlTool2", QStringLiteral("ツール"));
    pnlTool2->addActions({actViewComp, actToolIndexAdviser, actViewSQLCatch, actViewSQLCRUD});
    QToolBar *pnlNewObj = bar("pnlNewObj", QStringLiteral("新規オブジェクト"));
    const struct {
        // The address of the window's own field, through which the loop below stores the button it
        // creates; the row order is the order of the buttons on the bar.
        QToolButton **button;
        const char *name;
        const char *hint;
        int image;
    } newButtons[] = {
        {&btnNewTable, "btnNewTable", "新規テーブル", ObjectKind::Table},
        {&btnNewIndex, "btnNewIndex", "新規インデックス", ObjectKind::Index},
        {&btnNewView, "btnNewView", "新規ビュー", ObjectKind::View},
        {&btnNewFunc, "btnNewFunc", "新規ファンクション", ObjectKind::Function},
        {&btnNewType, "btnNewType", "新規タイプ", ObjectKind::Type},
        {&btnNewTrigger, "btnNewTrigger", "新規トリガー", ObjectKind::Trigger},
        {&btnNewSeq, "btnNewSeq", "新規シーケンス", ObjectKind::Sequence},
        {&btnNewConst, "btnNewConst", "新規制約", ObjectKind::Constraint},
        {&btnNewRule, "btnNewRule", "新規ルール", ObjectKind::Rule},
    };
    for (const auto &n : newButtons) {
        auto *b = new QToolButton(pnlNewObj);
        b->setObjectName(QLatin1String(n.name));
        b->setToolTip(QString::fromUtf8(n.hint));
        b->setText(QString::fromUtf8(n.hint));
        b->setIconSize(QSize(16, 16));
        qxui::setImage(b, n.image);
        pnlNewObj->addWidget(b);
        *n.button = b;
        // The session is looked up at the moment of the click, not when the bar is built, so the
        // button follows the current session; without one the click does nothing. The button
        // itself is passed on, as all of them share this handler.
        connect(b, &QToolButton::clicked, this, [this, b] {
            if (TfrmObject *session = CurrentForm())
                qxui::guarded([session, b] { session->actNewExecute(b); });
        });
    }

    pnlDB->setIconSize(QSize(16, 16));
    // Placed after the last NewAction call, because an action that does not exist yet would be
    // left without its image.
    giveImages(this);

    // Right-click on the bars: the tool bar menu.
    for (QToolBar *b : {pnlDB, pnlEdit, pnlTool, pnlAdmin, pnlTool2, pnlNewObj}) {
        // With this policy the bar sends customContextMenuRequested itself instead of passing the
        // right-click on to the main window.
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this,
                [this] { mnuToolBar->exec(QCursor::pos()); });
    }
    // Docks the new bars for the first time. On a first start LoadLayout returns before its own
    // bar part, so this arrangement is the one the user sees.
    ResetToolBars();
}

QMenu *TfrmMain::createPopupMenu()
{
    // The platform's own tool bar menu is replaced by "ツールバー".
    return nullptr;
}

// Adds the bars again one by one in table order; adding a bar that is already docked moves it to
// the end, so after the loop the table order holds. Hidden bars are shown again as well.
void TfrmMain::ResetToolBars()
{
    // Rows as designed: a break before each bar that starts a lower row.
    int row = -1;
    // The tops 2, 2, 30, 30, 30, 58 give a break before pnlTool and another before pnlNewObj,
    // which makes three rows. The starting value -1 keeps a break from being put before the first
    // bar.
    for (const BarReset &r : kResetOrder) {
        QToolBar *b = ToolBar(r.name);
        if (!b)
            continue;
        if (row >= 0 && r.top != row)
            addToolBarBreak(Qt::TopToolBarArea);
        row = r.top;
        addToolBar(Qt::TopToolBarArea, b); // docks a floating bar back too
        b->setVisible(true);
    }
}

// Serves both kinds of entry in the tool bar menu: tag 6 asks and then resets the places, while
// the others show or hide the bar named by their "bar" property.
void TfrmMain::mnuToolClick(QAction *item)
{
    const int tag = item->data().toInt();
    if (tag == 6) {
        if (qxui::Dialogs::message(QStringLiteral("ツールバーの位置を初期化します。よろしいですか？"),
                                   QMessageBox::Information, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes)
            ResetToolBars();
        // The click has checked the entry, which is a command and not a state, so the mark is
        // taken off again whether the user agreed or not.
        item->setChecked(false);
        return;
    }
    if (QToolBar *b = ToolBar(item->property("bar").toString().toLatin1().constData()))
        b->setVisible(item->isChecked());
}

// Brings the View menu in line with what is on screen just before it opens. It only sets check
// marks and enabled states; setChecked sends no triggered, so no bar moves or changes because of
// it.
void TfrmMain::mnuDisplayClick()
{
    const bool any = cmbDBName->count() > 0;
    // Switching the object lists between list and detail view is not there
    // yet: the lists stay in the detail view.
    mnuDispList->setEnabled(false);
    mnuDispReport->setEnabled(false);
    mnuReload->setEnabled(any);
    for (QAction *a : mnuToolBar->actions()) {
        const QString bar = a->property("bar").toString();
        // Skips the separator and the reset entry, which have no bar.
        if (bar.isEmpty())
            continue;
        QToolBar *b = ToolBar(bar.toLatin1().constData());
        a->setChecked(b && b->isVisible());
    }
    mnuTaskBar->setChecked(tolTask->isVisible());
    mnuStsbar->setChecked(stsMain->isVisible());
}

// Needs the bars of CreateLayout, the task and status bars and the work-space dock to exist. The
// bars are first collected, then sorted and only then added, because Qt fills a tool bar area in
// the order of the calls.
void TfrmMain::LoadLayout()
{
    TqxRegistry reg;
    if (!reg.OpenKey(mainLayoutKey(), false)) {
        // The first start: the window takes the screen (maximised where a
        // window manager does that, the screen's free area either way); the
        // layout the user leaves it in is kept for the next start.
        if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        setWindowState(Qt::WindowMaximized);
        // Kept in the field as well as applied to the dock, so that the strip has a known size
        // although no stored one was read.
        FWorkSpaceSize = DefaultWorkSpaceSize();
        resizeDocks({splWorkSpace}, {FWorkSpaceSize}, Qt::Vertical);
        // The bars keep the places that ResetToolBars gave them in CreateLayout.
        return;
    }
    // A minimised window comes back as a normal one.
    const int state = reg.GetInteger(QStringLiteral("WindowState"), 0);
    // SaveLayout writes 0 for normal, 1 for minimised and 2 for maximised; a missing value counts
    // as 0, and everything but 2 takes the normal branch.
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowState(Qt::WindowNoState);
        // Each missing value falls back to the window's present one. After a minimised close the
        // four numbers are those of the last normal close, since SaveLayout writes them only in
        // the normal state.
        const QRect g = geometry();
        setGeometry(reg.GetInteger(QStringLiteral("Left"), g.left()),
                    reg.GetInteger(QStringLiteral("Top"), g.top()),
                    reg.GetInteger(QStringLiteral("Width"), g.width()),
                    reg.GetInteger(QStringLiteral("Height"), g.height()));
    }
    tolTask->setVisible(reg.GetBool(QStringLiteral("TaskBar"), true));
    stsMain->setVisible(reg.GetBool(QStringLiteral("StatusBar"), true));
    LoadWorkSpaceLayout(reg);

    // Bars: the rows follow the stored tops, each row ordered by left.
    struct Placed {
        QToolBar *bar;
        QRect rect;
        bool visible;
    };
    QList<Placed> placed;
    for (const char *name : kLoadOrder) {
        QToolBar *b = ToolBar(name);
        if (!b)
            continue;
        // The present place is the starting value; it stays when nothing is stored or when
        // decodeRect refuses the length.
        QRect r = b->geometry();
        if (reg.ValueExists(QString::fromLatin1(name) + QStringLiteral("Rect"))) {
            try {
                decodeRect(reg.ReadBinaryData(QString::fromLatin1(name) + QStringLiteral("Rect")), &r);
            } catch (...) {
                // A value of another type: the bar keeps its place.
            }
        }
        placed.append({b, r, reg.GetBool(QString::fromLatin1(name) + QStringLiteral("Visible"), true)});
    }
    reg.CloseKey();

    // Tops are grouped in steps of 28 pixels, so 2, 30 and 58 become rows 0, 1 and 2, and a bar at
    // 33 still shares row 1 with one at 30. Within a row the smaller left comes first, and a
    // stable sort leaves bars with equal places in kLoadOrder.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        const int rowA = a.rect.top() / 28, rowB = b.rect.top() / 28;
        return rowA != rowB ? rowA < rowB : a.rect.left() < b.rect.left();
    });
    int row = -1;
    for (const Placed &p : placed) {
        // Must use the same step as the sort, or breaks would fall inside a sorted row. Only a
        // change of row counts: from row 0 to row 10 is one break, so no empty rows appear.
        const int thisRow = p.rect.top() / 28;
        if (row >= 0 && thisRow != row)
            addToolBarBreak(Qt::TopToolBarArea);
        row = thisRow;
        // Docks the bar at the end of the current row. A bar that was floating when saved is
        // placed by its stored screen position: a top of 300 gives row 10, below bars stored at
        // rows 0 to 2.
        addToolBar(Qt::TopToolBarArea, p.bar);
        p.bar->setVisible(p.visible);
    }
}

// Writes what LoadLayout reads, under the same value names, so a renamed value has to change in
// both. When the key cannot be opened nothing is written and the earlier layout stays.
void TfrmMain::SaveLayout()
{
    TqxRegistry reg;
    if (!reg.OpenKey(mainLayoutKey(), true))
        return;
    const Qt::WindowStates st = windowState();
    // The states are flags that can be set together. Minimised is tested first, so a maximised
    // window that was then minimised is stored as 1 and comes back as a normal one.
    const int state = st & Qt::WindowMinimized ? 1 : st & Qt::WindowMaximized ? 2 : 0;
    reg.WriteInteger(QStringLiteral("WindowState"), state);
    // The size of a maximised or minimised window is not the one to restore, so the last normal
    // place already stored is left untouched in those states.
    if (state == 0) {
        const QRect g = geometry();
        reg.WriteInteger(QStringLiteral("Left"), g.left());
        reg.WriteInteger(QStringLiteral("Top"), g.top());
        reg.WriteInteger(QStringLiteral("Width"), g.width());
        reg.WriteInteger(QStringLiteral("Height"), g.height());
    }
    // isHidden tells whether the bar itself was switched off; isVisible would also be false while
    // the main window is not shown, and the bar would then be stored as off.
    reg.WriteBool(QStringLiteral("TaskBar"), !tolTask->isHidden());
    reg.WriteBool(QStringLiteral("StatusBar"), !stsMain->isHidden());
    SaveWorkSpaceLayout(reg);
    for (const char *name : kSaveOrder) {
        QToolBar *b = ToolBar(name);
        if (!b)
            continue;
        const QString n = QString::fromLatin1(name);
        // For a docked bar this is the place inside the main window, the coordinates that the row
        // grouping in LoadLayout expects.
        QRect r = b->geometry();
        // A floating bar is a window of its own, so its position is taken on the screen.
        if (b->isFloating())
            r = QRect(b->window()->pos(), b->size());
        reg.WriteBinaryData(n + QStringLiteral("Rect"), encodeRect(r));
        reg.WriteBool(n + QStringLiteral("Visible"), !b->isHidden());
        reg.WriteBool(n + QStringLiteral("Float"), b->isFloating());
    }
    reg.CloseKey();
}

// ---------------------------------------------------------------------------
// Window menu

void TfrmMain::actWindowCloseExecute()
{
    // Goes through the normal close of the child window, which may refuse it; without an active
    // child window nothing happens.
    if (QMdiSubWindow *sub = mdiMain->activeSubWindow())
        sub->close();
}

void TfrmMain::actWindowCascadeExecute()
{
    // The area arranges its windows in its activation order, which is the
    // user's history for the window that closes (FormCreate): the cascade
    // stays in the order the windows were opened.
    const QMdiArea::WindowOrder order = mdiMain->activationOrder();
    mdiMain->setActivationOrder(QMdiArea::CreationOrder);
    mdiMain->cascadeSubWindows();
    mdiMain->setActivationOrder(order);
}

void TfrmMain::actWindowTileHExecute()
{
    // One above the other, full width.
    const QList<QMdiSubWindow *> subs = mdiMain->subWindowList(QMdiArea::CreationOrder);
    // Also keeps the division below from dividing by zero.
    if (subs.isEmpty())
        return;
    const QSize area = mdiMain->viewport()->size();
    // Whole pixels only: a height of 1000 with three windows gives 333 each, at 0, 333 and 666,
    // and one pixel stays free at the bottom.
    const int h = area.height() / int(subs.size());
    int y = 0;
    for (QMdiSubWindow *s : subs) {
        // A minimised or maximised window is brought back to normal first, so that the geometry
        // set next is the one it is shown with.
        s->showNormal();
        // Qt does not go below a window's minimum size, so with many windows open one may stay
        // taller than h and reach into the next.
        s->setGeometry(0, y, area.width(), h);
        y += h;
    }
}

void TfrmMain::actWindowTileVExecute()
{
    // Side by side, full height.
    const QList<QMdiSubWindow *> subs = mdiMain->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return;
    const QSize area = mdiMain->viewport()->size();
    // The same sharing as in actWindowTileHExecute, along the width: 1000 pixels with four windows
    // give 250 each, at 0, 250, 500 and 750.
    const int w = area.width() / int(subs.size());
    int x = 0;
    for (QMdiSubWindow *s : subs) {
        s->showNormal();
        s->setGeometry(x, 0, w, area.height());
        // Moves on by the computed share and not by the window's real width, so a window held
        // wider by its minimum size does not push the others out of the area.
        x += w;
    }
}

void TfrmMain::actWindowMinimizeAllExecute()
{
    const QList<QMdiSubWindow *> subs = mdiMain->subWindowList(QMdiArea::CreationOrder);
    // Runs from the window opened last to the one opened first. The list is a copy, so activation
    // changes during the loop do not disturb it; with no windows i starts at -1 and the loop is
    // not entered.
    for (int i = int(subs.size()) - 1; i >= 0; --i)
        subs.at(i)->showMinimized();
}
