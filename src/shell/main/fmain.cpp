#include "shell/main/fmain.h"
#include "platform/base/qxwords.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/usercmd/mainmenus.h"

#include "shell/edit/qxmainedit.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_host.h"
#include "platform/text/qxfileread.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/forms/qxforms.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qximages.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"
#include "core/ui/qxfocusreturn.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcutEvent>
#include <QToolButton>
#include <QTimer>
#include <QToolBar>

#include <functional>

TfrmMain *frmMain = nullptr;
QString ExcelFileFilter;

namespace {

TfrmMain::TLogonHook &logonHook()
{
    static TfrmMain::TLogonHook hook;
    return hook;
}

const char *const kLoopTail = qxwords::EscInterruptsTail;

// Runs one step of the shutdown; its failure is noted and the next step runs.
template <class F>
void closeStep(const char *what, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        qWarning("shutdown: %s failed: %s", what, e.what());
    } catch (...) {
        qWarning("shutdown: %s failed", what);
    }
}

bool isInside(QObject *o, QWidget *window)
{
    for (; o; o = o->parent())
        if (o == window)
            return true;
    return false;
}

// Images of the main window's commands that have none on the tool bars:
// every menu command shows an icon.
void GiveCommandImages(QMainWindow *w)
{
    const struct {
        const char *name;
        int image;
    } images[] = {
        {"actFileExit", 42},          {"actWindowClose", 42},      {"actEditRedo", 200},
        {"actEditDelete", 41},        {"actEditRename", 201},      {"actEditSelectAll", 202},
        {"actEditSelectMode", 203},   {"actEditFindNext", 204},    {"actEditFindPrev", 205},
        {"actEditReplace", 206},      {"actEditJump", 207},        {"actEditFormat", 208},
        {"actEditComment", 93},       {"actEditUpperCase", 209},   {"actEditLowerCase", 210},
        {"actEditIndentF", 211},      {"actEditIndentR", 212},     {"actEditMacroSave", 105},
        {"actEditMacroExec", 28},     {"actEditOpen", 17},         {"actViewTemplate", 213},
        {"actToolCommandSetup", 216}, {"actToolReportSetup", 216}, {"actToolOption", 214},
        {"actToolEditorOption", 215}, {"actToolScriptOption", 216}, {"actWindowMinimizeAll", 217},
        {"actHelp", 213},             {"actHelpSupport", 219},
    };
    for (const auto &e : images)
        if (auto *a = w->findChild<QAction *>(QLatin1String(e.name), Qt::FindDirectChildrenOnly))
            if (!a->property("ImageIndex").isValid())
                qxui::setImage(a, e.image);
    if (auto *m = w->findChild<QMenu *>(QStringLiteral("mnuView")))
        for (QAction *a : m->actions())
            if (a->objectName() == QLatin1String("mnuReload"))
                qxui::setImage(a, 16);
}

} // namespace

// While a modeless dialog (find, replace) is the active window, the
// application's shortcut keys must not reach the main window's actions: the
// keys belong to the dialog. Shortcuts of the dialog itself pass.
class TfrmMain::TAppHook : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeWindow());
        if (!dialog || dialog->isModal() || dialog->windowModality() != Qt::NonModal)
            return false;
        QObject *owner = watched;
        if (auto *action = qobject_cast<QAction *>(watched))
            owner = action->parent();
        return !isInside(owner, dialog);
    }
};

namespace {

// The child windows as the user goes through them: in the order they were
// opened, hidden ones left out.
QList<QMdiSubWindow *> childWindows(QMdiArea *area)
{
    QList<QMdiSubWindow *> list;
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden() && sub->widget())
            list << sub;
    return list;
}

// Makes `Window` the active child window with the keys: on the control it
// was left in, or else on its first control.
void showWindow(TfrmMain *Main, QWidget *Window)
{
    Main->ShowChildWindow(Window);
    if (QWidget *focus = QApplication::focusWidget(); focus && Window->isAncestorOf(focus))
        return;
    if (QWidget *control = TFocusReturn::ReturnControl(Window))
        control->setFocus(Qt::OtherFocusReason);
}

// The entries after the Window menu's own: one per open child window, in
// the order they were opened, numbered (the first nine take their number
// as their key), the active one ticked. Choosing one shows that window.
void fillWindowList(TfrmMain *Main, QMenu *Menu)
{
    static const char listed[] = "qxChildWindowEntry";
    for (QAction *a : Menu->actions())
        if (a->property(listed).toBool()) {
            Menu->removeAction(a);
            a->deleteLater();
        }
    const QList<QMdiSubWindow *> subs = childWindows(Main->mdiMain);
    if (subs.isEmpty())
        return;
    QMdiSubWindow *active = Main->mdiMain->activeSubWindow();
    QAction *line = Menu->addSeparator();
    line->setProperty(listed, true);
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        ++n;
        // an ampersand of the caption is shown, not taken as a key
        QString caption = sub->widget()->windowTitle();
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        const QString text = n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(caption)
                                    : QStringLiteral("%1 %2").arg(n).arg(caption);
        QAction *a = Menu->addAction(text);
        a->setProperty(listed, true);
        a->setCheckable(true);
        a->setChecked(sub == active);
        QPointer<QWidget> window = sub->widget();
        QObject::connect(a, &QAction::triggered, Main, [Main, window] {
            if (window)
                showWindow(Main, window);
        });
    }
}

// Ctrl+Tab goes to the next child window in the order they were opened,
// Ctrl+Shift+Tab to the one before, round from the last to the first,
// whichever control of the main window has the focus.
class ChildWindowKeys : public QObject
{
public:
    explicit ChildWindowKeys(TfrmMain *Main) : QObject(Main), FMain(Main) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !o->isWidgetType())
            return false;
        auto *ke = static_cast<QKeyEvent *>(e);
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
        if (!tab || !(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier)))
            return false;
        if (static_cast<QWidget *>(o)->window() != FMain || QApplication::activePopupWidget())
            return false;
        const QList<QMdiSubWindow *> subs = childWindows(FMain->mdiMain);
        if (subs.size() < 2)
            return false;
        if (type == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        const bool back = ke->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        const int at = subs.indexOf(FMain->mdiMain->activeSubWindow());
        const int n = subs.size();
        const int to = at < 0 ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n;
        showWindow(FMain, subs.at(to)->widget());
        return true;
    }

private:
    TfrmMain *FMain;
};

// The main window as the host of the sessions (fobject_host.h).
class MainSessionHost final : public TSessionHost
{
public:
    TfrmMain *m = nullptr;

    QWidget *HostWindow() const override { return m; }
    int SessionCount() const override { return m->cmbDBName->count(); }
    TfrmObject *Session(int index) const override { return m->DBForm(index); }
    QString SessionText(int index) const override { return m->cmbDBName->itemText(index); }
    QWidget *SessionWindow(int index) const override { return m->DBFormWindow(index); }
    TfrmObject *CurrentSession() const override { return m->CurrentForm(); }
    void SelectSession(TfrmObject *session) override { m->SelectSession(session); }
    void AddSession(const QString &caption, TfrmObject *form, QWidget *window) override
    {
        m->AddDBForm(caption, form, window);
        m->cmbDBName->setCurrentIndex(m->cmbDBName->count() - 1);
        m->cmbDBNameChange();
    }
    void RemoveSession(TfrmObject *form) override
    {
        m->RemoveDBForm(form);
        QComboBox *cmb = m->cmbDBName;
        cmb->setCurrentIndex(cmb->count() > 0 ? cmb->count() - 1 : -1);
        m->cmbDBNameChange();
    }
    QMdiArea *ChildArea() const override { return m->mdiMain; }
    QToolBar *TaskBar() const override { return m->tolTask; }
    void ShowChildWindow(QWidget *window) override { m->ShowChildWindow(window); }
    void MergeChildMenus(const QList<QMenu *> &menus, bool merged) override { m->MergeChildMenus(menus, merged); }
    void SetDefMessage() override { m->SetDefMessage(); }
    void SetStatusText(const QString &text) override
    {
        if (m->stsMain)
            m->stsMain->setPanelText(2, text);
    }
    QMenu *CommandMenu() const override { return m->mnuCommandMenu; }
    QMenu *ReportMenu() const override { return m->mnuReportMenu; }
};

MainSessionHost &sessionHost()
{
    static MainSessionHost host;
    return host;
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    frmMain = this;
    sessionHost().m = this;
    SetSessionHost(&sessionHost());
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    if (EditorPopupMenu() == popEditor)
        SetEditorPopupMenu(nullptr);
    RemoveAppHook();
    qxui::setStatusSink(nullptr);
    if (ShortcutActionOwner() == this)
        SetShortcutActionOwner(nullptr);
    if (frmMain == this) {
        frmMain = nullptr;
        SetSessionHost(nullptr);
        // Session windows still open are destroyed with the child-window area
        // after this body (or later still): they must not refill the
        // work-space strip of a window that is going away.
        TObjectListPart::ShowWorkSpaceHook = nullptr;
    }
}

void TfrmMain::SetLogonHook(TLogonHook hook)
{
    logonHook() = std::move(hook);
}

void TfrmMain::FormCreate()
{
    setObjectName(QStringLiteral("frmMain"));

    // 1. title: the caption of this window and of every message box
    const QString title = QStringLiteral("Quillon") + QStringLiteral(" for Symfoware");
    qxui::Dialogs::setTitle(title);
    setWindowTitle(title);

    mdiMain = new QMdiArea(this);
    mdiMain->setObjectName(QStringLiteral("mdiMain"));
    mdiMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiMain->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A child window that closes hands over to the one the user came from,
    // not to the next one opened (another session's list, say).
    mdiMain->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdiMain);

    actFileExit = new QAction(QString::fromUtf8(qxwords::ExitCaption), this);
    actFileExit->setObjectName(QStringLiteral("actFileExit"));
    connect(actFileExit, &QAction::triggered, this, &QWidget::close);
    mnuFile = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(actFileExit);
    mnuWindow = menuBar()->addMenu(QStringLiteral("ウィンドウ(&W)"));
    mnuWindow->setObjectName(QStringLiteral("mnuWindow"));

    auto *pnlDB = new QToolBar(QString::fromUtf8(qxwords::Database), this);
    pnlDB->setObjectName(QStringLiteral("pnlDB"));
    cmbDBName = new QComboBox(pnlDB);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setToolTip(QStringLiteral("現行データベース"));
    cmbDBName->setMinimumWidth(340);
    cmbDBName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pnlDB->addWidget(cmbDBName);
    addToolBar(Qt::TopToolBarArea, pnlDB);

    tolTask = new QToolBar(this);
    tolTask->setObjectName(QStringLiteral("tolTask"));
    tolTask->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, tolTask);

    // status bar: only panel 2 is ever written
    stsMain = new TqxStatusBar(this);
    stsMain->setObjectName(QStringLiteral("stsMain"));
    stsMain->AddPanel(100);
    stsMain->AddPanel(20);
    stsMain->AddPanel(-1);
    stsMain->Panel(0)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stsMain->Panel(1)->setAlignment(Qt::AlignCenter);
    stsMain->Panel(2)->setMinimumWidth(50);
    setStatusBar(stsMain);
    qxui::setStatusSink([this](const QString &text) {
        if (stsMain)
            stsMain->setPanelText(2, text);
    });

    // 2. the actions, menus and tool bars
    CreateLayout();
    CreateShortcutActions();
    CreateWorkSpace();
    CreateEditorMenu();
    InstallShellMenus(this, Edit);
    // Every SQL editor shows this window's editor menu, and every string
    // grid of a definition window takes the access mode.
    SetEditorPopupMenu(popEditor);
    RegisterGridEditorSetting();
    // A control disabled under the user's hands (a new object's name box
    // once a run has made it) leaves the keys in its own window.
    TFocusReturn::KeepInWindow(this);
    // The Window menu lists the open child windows; Ctrl+Tab goes through them.
    connect(mnuWindow, &QMenu::aboutToShow, this, [this] { fillWindowList(this, mnuWindow); });
    new ChildWindowKeys(this);
    // A child window that becomes active makes its session the current one.
    connect(mdiMain, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (sub)
            ChildWindowActivated(sub->widget());
    });

    // 3. the application hook
    InstallAppHook();

    // 4. every setting, the shortcut keys of this window's actions included
    SetShortcutActionOwner(this);
    LoadAllOptions();

    // 6. the SQL history index
    LoadSQLLog();

    // 9, 10. Excel output and its file filter
    SetExcelExt();
    ExcelFileFilter = qxOption.ExcelExt == QLatin1String(".XLSX")
                          ? QStringLiteral("Excelファイル(*.xlsx)")
                          : QStringLiteral("Excelファイル(*.xls)");

    GiveCommandImages(this);
    resize(852, 729);

    // 7. the saved layout
    LoadLayout();
    // 12. every session action starts disabled
    cmbDBNameChange();
}

void TfrmMain::SetExcelExt()
{
    // workbooks are written directly in the .xlsx format; no other is made
    qxOption.ExcelExt = QStringLiteral(".XLSX");
}

void TfrmMain::InstallAppHook()
{
    if (FAppHook)
        return;
    FAppHook = new TAppHook(this);
    qApp->installEventFilter(FAppHook);
}

void TfrmMain::RemoveAppHook()
{
    if (!FAppHook)
        return;
    qApp->removeEventFilter(FAppHook);
    delete FAppHook;
    FAppHook = nullptr;
}

// ---------------------------------------------------------------------------
// SQL history index

void TfrmMain::LoadSQLLog()
{
    SQLLogList.clear();
    SQLLogUnreadable.clear();
    FSQLLogEncoding = qxtext::Encoding::Ansi;
    FSQLLogPreamble = false;
    try {
        const qxtext::TextFile f =
            qxtext::readTextFile(TempDirPath() + QStringLiteral("SQLLOG.IDX"), qxtext::Encoding::Ansi, MaxSQLLogIndexBytes);
        SQLLogList = qxtext::splitLines(f.text);
        FSQLLogEncoding = f.encoding;
        FSQLLogPreamble = f.hasPreamble;
    } catch (const qxtext::FileReadError &e) {
        if (e.problem() == qxtext::ReadProblem::Missing)
            return; // no index yet: the history starts empty
        // An index that is there but cannot be read is not an empty
        // history: it and its entries are left alone in this run.
        SQLLogUnreadable = e.message();
        qxui::Dialogs::message(QStringLiteral("SQL履歴のインデックスを読み込めません。\n"
                                              "履歴のファイルはそのまま残し、この実行中は SQL履歴を保存しません。\n\n%1")
                                   .arg(SQLLogUnreadable),
                               QMessageBox::Warning);
    }
}

void TfrmMain::SaveSQLLog()
{
    if (!SQLLogUnreadable.isEmpty())
        return; // never written over an index that could not be read
    const QString dir = TempDirPath();
    if (!QDir().mkpath(dir))
        throw qxtext::FileError(QString::fromUtf8(qxwords::CannotCreateFolder).arg(dir));
    qxtext::writeTextFile(dir + QStringLiteral("SQLLOG.IDX"), qxtext::joinLines(SQLLogList),
                          FSQLLogEncoding, FSQLLogPreamble);
}

// ---------------------------------------------------------------------------
// First show: the command line

namespace {

// Waits for the first paint of a window: the window and every widget in it
// are painted in one pass, so the pass that brings the first paint event of
// any of them shows the whole window; `then` runs once that pass is over.
// A window that gets no paint (shown minimized, or wholly covered where the
// window system sends no exposure) still goes on after a while.
class TFirstPaint : public QObject
{
public:
    TFirstPaint(QWidget *window, std::function<void()> then)
        : QObject(window), FWindow(window), FThen(std::move(then))
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(2000, this, [this] { go(); });
    }
    ~TFirstPaint() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == FWindow)
            go();
        return false;
    }

private:
    void go()
    {
        if (FDone)
            return;
        FDone = true;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, FWindow, FThen);
        deleteLater();
    }

    QWidget *FWindow;
    std::function<void()> FThen;
    bool FDone = false;
};

} // namespace

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FPainted) {
        FPainted = true;
        // After the window has been painted, once: the window is on the
        // screen before the log-on dialog is even made.
        new TFirstPaint(this, [this] { qxui::guarded([this] { FormPaint(); }); });
    }
}

TCommandLine TfrmMain::ParseCommandLine(const QStringList &arguments)
{
    TCommandLine c;
    const struct {
        const char *prefix;
        QString TCommandLine::*field;
    } switches[] = {
        {"/U=", &TCommandLine::User},     {"/PS=", &TCommandLine::Password}, {"/D=", &TCommandLine::Database},
        {"/H=", &TCommandLine::Host},     {"/P=", &TCommandLine::Port},      {"/S=", &TCommandLine::Schema},
    };
    for (const QString &arg : arguments) {
        const QString upper = arg.toUpper();
        for (const auto &s : switches) {
            const QLatin1String prefix(s.prefix);
            if (upper.startsWith(prefix))
                c.*(s.field) = arg.mid(prefix.size());
        }
    }
    return c;
}

const TCommandLine &TfrmMain::StartCommandLine()
{
    static const TCommandLine line = ParseCommandLine(QCoreApplication::arguments().mid(1));
    return line;
}

void TfrmMain::FormPaint()
{
    FCommandLine = StartCommandLine();
    const TLogonHook &hook = logonHook();
    if (!hook)
        return;
    const TCommandLine &c = FCommandLine;
    if (c.User.isEmpty()) {
        hook(QString(), QString(), QString(), QString(), QString(), QString(), false);
    } else {
        QCoreApplication::processEvents(); // let the window finish painting first
        hook(c.Host, c.Port, c.Database, c.Schema, c.User, c.Password, true);
    }
}

// ---------------------------------------------------------------------------
// Sessions and child windows

void TfrmMain::AddDBForm(const QString &Caption, TfrmObject *Form, QWidget *Window)
{
    cmbDBName->addItem(Caption);
    const int i = cmbDBName->count() - 1;
    cmbDBName->setItemData(i, QVariant::fromValue(reinterpret_cast<quintptr>(Form)), Qt::UserRole);
    cmbDBName->setItemData(i, QVariant::fromValue<QObject *>(Window), Qt::UserRole + 1);
}

void TfrmMain::RemoveDBForm(TfrmObject *Form)
{
    for (int i = cmbDBName->count() - 1; i >= 0; --i)
        if (cmbDBName->itemData(i, Qt::UserRole).value<quintptr>() == reinterpret_cast<quintptr>(Form))
            cmbDBName->removeItem(i);
}

QWidget *TfrmMain::DBFormWindow(int index) const
{
    return qobject_cast<QWidget *>(cmbDBName->itemData(index, Qt::UserRole + 1).value<QObject *>());
}

TfrmObject *TfrmMain::CurrentForm() const
{
    const int i = cmbDBName->currentIndex();
    if (i < 0)
        return nullptr;
    return reinterpret_cast<TfrmObject *>(cmbDBName->itemData(i, Qt::UserRole).value<quintptr>());
}

TfrmObject *TfrmMain::GetDBForm(const QString &ServerName) const
{
    const int current = cmbDBName->currentIndex();
    if (current >= 0 && cmbDBName->itemText(current) == ServerName)
        return CurrentForm();
    for (int i = cmbDBName->count() - 1; i >= 0; --i)
        if (cmbDBName->itemText(i) == ServerName)
            return reinterpret_cast<TfrmObject *>(cmbDBName->itemData(i, Qt::UserRole).value<quintptr>());
    return nullptr;
}

TqxForm *TfrmMain::FindWindow(const QMetaObject &AClass, TfrmObject *Session, const TWindowObject &Object,
                              bool ShowWindow)
{
    if (!Session)
        return nullptr;
    const QList<QMdiSubWindow *> subs = mdiMain->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
        QMdiSubWindow *sub = *it;
        auto *form = qobject_cast<TqxForm *>(sub->widget());
        if (!form || !form->metaObject()->inherits(&AClass) || form->OwnerForm() != Session
            || form->WindowObject() != Object)
            continue;
        if (ShowWindow) {
            sub->show();
            mdiMain->setActiveSubWindow(sub);
        }
        return form;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Status texts

void TfrmMain::SetDefMessage()
{
    const int current = cmbDBName->currentIndex();
    if (current < 0)
        return;
    QWidget *window = DBFormWindow(current);
    auto *list = window ? window->findChild<QAbstractItemView *>(QStringLiteral("lstObject")) : nullptr;
    int n = 0, m = 0;
    if (list && list->model()) {
        n = list->model()->rowCount(list->rootIndex());
        // The object list counts its selection in one pass over its ranges
        // (the model's own count grows with rows times ranges).
        if (auto *objects = qobject_cast<TqxListView *>(list))
            m = objects->SelCount();
        else if (list->selectionModel())
            m = int(list->selectionModel()->selectedRows().size());
    }
    qxui::setStatusText(objlist::ObjectCountText(n, m));
}

void TfrmMain::SetLoopMessage(int NowCount, int MaxCount)
{
    const QString tail = QString::fromUtf8(kLoopTail);
    QString text;
    if (NowCount == 0 && MaxCount == 0)
        text = tail;
    else if (MaxCount <= 0)
        text = QString::number(NowCount) + QStringLiteral("件処理中...") + tail;
    else
        text = QString::number(NowCount) + QStringLiteral(" / ") + QString::number(MaxCount) + tail;
    qxui::setStatusText(text);
    // the callers' loops do not return to the event loop: paint now
    stsMain->repaint();
}

// ---------------------------------------------------------------------------
// Shutdown

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TfrmMain::FormCloseQuery()
{
    // every child window is asked, the newest first; an object list window
    // closes the windows of its session with it
    const QList<QMdiSubWindow *> subs = mdiMain->subWindowList(QMdiArea::CreationOrder);
    QList<QPointer<QMdiSubWindow>> guarded(subs.crbegin(), subs.crend());
    for (const QPointer<QMdiSubWindow> &sub : guarded) {
        if (!sub)
            continue;
        if (!sub->close())
            return false;
    }
    return true;
}

void TfrmMain::FormClose()
{
    closeStep("application hook", [this] { RemoveAppHook(); });
    closeStep("layout", [this] { SaveLayout(); });
    closeStep("options", [] { SaveAllOptions(); });
    closeStep("SQL history index", [this] { SaveSQLLog(); });
}

// ---------------------------------------------------------------------------
// Activation, shortcuts and the editor menu

void TfrmMain::ChildWindowActivated(QWidget *window)
{
    if (!window)
        return;
    if (auto *session = qobject_cast<TfrmObject *>(window))
        session->FormActivate();
    else if (auto *form = qobject_cast<TqxForm *>(window))
        form->Activate();
    // One pressed task button: the active window's.
    for (QToolButton *b : tolTask->findChildren<QToolButton *>()) {
        const QVariant owner = b->property("qxForm");
        if (owner.isValid())
            b->setChecked(owner.value<QObject *>() == window);
    }
}

void TfrmMain::MergeChildMenus(const QList<QMenu *> &Menus, bool Merged)
{
    QMenuBar *bar = menuBar();
    QAction *before = mnuTool ? mnuTool->menuAction() : nullptr;
    if (before && !bar->actions().contains(before))
        before = nullptr;
    for (QMenu *m : Menus) {
        if (!m)
            continue;
        QAction *entry = m->menuAction();
        const bool present = bar->actions().contains(entry);
        if (Merged && !present)
            bar->insertAction(before, entry);
        else if (!Merged && present)
            bar->removeAction(entry);
    }
}

void TfrmMain::SetShortCut()
{
    for (QMdiSubWindow *sub : mdiMain->subWindowList(QMdiArea::CreationOrder))
        if (auto *session = qobject_cast<TfrmObject *>(sub->widget()))
            session->SetShortCut();
}

void TfrmMain::CreateShortcutActions()
{
    // The object-list commands run in the session windows. This window
    // keeps their shortcut keys (the
    // settings store loads and saves them, the options dialog edits them);
    // SetShortCut hands them to the session windows.
    const struct {
        const char *name;
        const char *caption;
        int image;
    } actions[] = {
        {"actNew", qxwords::NewObjectCaption, -1},
        {"actOpen", qxwords::OpenCaption, 17},
        {"actOpenDefine", qxwords::OpenDefinition, 17},
        {"actOpenSource", qxwords::OpenSource, -1},
        {"actOpenData", qxwords::OpenData, -1},
        {"actOpenDataTop", qxwords::OpenDataCounted, -1},
        {"actExec", qxwords::ExecuteCaption, 28},
        {"actScript", qxwords::ScriptOutputCaption, 18},
        {"actPrint", qxwords::PrintCaption, 98},
        {"actCross", qxwords::CrossReferenceCaption, 92},
        {"actMatrix", qxwords::MatrixCaption, -1},
        {"actGrant", qxwords::PrivilegesCaption, 91},
        {"actAnalyze", qxwords::StatisticsCaption, -1},
        {"actDelete", qxwords::DeleteCaption, 41},
        {"actGrep", qxwords::FullTextSearch, 24},
        {"actExport", qxwords::BackupRCaption, 7},
        {"actLoad", qxwords::LoadCaption, 9},
    };
    for (const auto &a : actions) {
        if (findChild<QAction *>(QLatin1String(a.name), Qt::FindDirectChildrenOnly))
            continue;
        QAction *act = NewAction(a.name, QString::fromUtf8(a.caption));
        act->setData(a.image);
        // not placed on this window: the session windows' copies act
        act->setEnabled(false);
    }
}

void TfrmMain::CreateEditorMenu()
{
    Edit = new TMainEdit(this);
    popEditor = Edit->popEditor;
}
