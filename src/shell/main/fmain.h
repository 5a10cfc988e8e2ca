#pragma once
// The program's single main window: an MDI frame whose child windows are the
// object list windows (one per database session) and the windows opened on
// them. Every window reaches it through frmMain for the current session, a
// session by caption, an open child window by class, session and the object
// it shows, and the status texts.
//
// Start: the constructor sets the title, installs the application hook,
// loads every setting and the SQL history index (SQLLOG.IDX). The command
// line is read once, right after the window is first shown; the log-on it
// asks for goes to the log-on hook.
// Shutdown: closing asks every child window (a refusal stops it), then
// saves the settings and the history index; a failing step does not skip
// the others.

#include "platform/text/qxtextfile.h"
#include "shell/forms/qxforms.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QComboBox;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class TqxStatusBar;
class TfrmObject;
class QDockWidget;
class TqxListView;
class TMainEdit;

// The file-dialog filter of every Excel output.
extern QString ExcelFileFilter;

// The switches of the command line ("/U=", "/PS=", "/D=", "/H=", "/P=",
// "/S="; prefixes compared without regard to case, values as typed).
struct TCommandLine {
    QString User;
    QString Password;
    QString Database;
    QString Host;
    QString Port;
    QString Schema;
};

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The log-on that the command line asks for: with an empty UserID the
    // log-on dialog opens filled with the last log-on (AutoPass false);
    // with a user the session opens without the dialog (AutoPass true).
    using TLogonHook = std::function<void(const QString &Host, const QString &Port, const QString &DBName,
                                          const QString &Schema, const QString &UserID,
                                          const QString &Password, bool AutoPass)>;
    static void SetLogonHook(TLogonHook hook);

    static TCommandLine ParseCommandLine(const QStringList &arguments);
    // The program's own command line, parsed from the application's
    // arguments on the first call and kept: the program blanks the password
    // in its argument memory right after this first call, so later calls
    // give what was read then.
    static const TCommandLine &StartCommandLine();

    // The current session's object list window (none when no session is
    // selected in cmbDBName).
    TfrmObject *CurrentForm() const;
    // The object list window whose session caption equals ServerName
    // (exact comparison); the current session first.
    TfrmObject *GetDBForm(const QString &ServerName) const;
    // The open child window of class AClass (or derived) that works on
    // Session and shows Object (its catalog names, kept on the window: never
    // its caption, which two objects may share in looks), searched from the
    // newest; brought to the front when ShowWindow. The empty key finds the
    // session's window of that class that shows no object (a tool window).
    TqxForm *FindWindow(const QMetaObject &AClass, TfrmObject *Session, const TWindowObject &Object,
                        bool ShowWindow);
    template <class T>
    T *FindWindow(TfrmObject *Session, const TWindowObject &Object, bool ShowWindow)
    {
        return static_cast<T *>(FindWindow(T::staticMetaObject, Session, Object, ShowWindow));
    }
    // The current session's object counts into status panel 2.
    void SetDefMessage();
    // A progress text into status panel 2, painted at once.
    void SetLoopMessage(int NowCount, int MaxCount);
    // Excel output is always written as .xlsx workbooks.
    void SetExcelExt();

    // Sessions in cmbDBName: the item text is the session caption, the item
    // keeps the object list window (Form) and its window (Window).
    void AddDBForm(const QString &Caption, TfrmObject *Form, QWidget *Window);
    void RemoveDBForm(TfrmObject *Form);
    QWidget *DBFormWindow(int index) const;

    // Components other windows use.
    QMdiArea *mdiMain = nullptr;
    QComboBox *cmbDBName = nullptr;
    TqxStatusBar *stsMain = nullptr;
    QToolBar *tolTask = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *mnuWindow = nullptr;
    QAction *actFileExit = nullptr;

    // Layout, session list and transaction actions (fmain_layout.cpp,
    // fmain_sessions.cpp).
    QAction *actDBCommit = nullptr, *actDBRollback = nullptr, *actDBLogon = nullptr,
            *actDBLogoff = nullptr;
    QAction *actEditUndo = nullptr, *actEditCut = nullptr, *actEditCopy = nullptr,
            *actEditPaste = nullptr;
    QAction *actViewSQL = nullptr, *actViewScript = nullptr, *actViewField = nullptr,
            *actViewTemplate = nullptr, *actViewComp = nullptr, *actViewSQLCatch = nullptr,
            *actViewSQLCRUD = nullptr, *actToolIndexAdviser = nullptr;
    QAction *actAdminUser = nullptr, *actAdminStorage = nullptr, *actAdminSession = nullptr,
            *actAdminLock = nullptr, *actAdminDatabase = nullptr, *actAdminPerform = nullptr,
            *actAdminExport = nullptr, *actAdminImport = nullptr, *actAdminLoad = nullptr;
    QAction *actToolCommandSetup = nullptr, *actToolReportSetup = nullptr, *actToolOption = nullptr,
            *actToolEditorOption = nullptr, *actToolScriptOption = nullptr;
    QAction *actWindowCascade = nullptr, *actWindowTileH = nullptr, *actWindowTileV = nullptr,
            *actWindowMinimizeAll = nullptr, *actWindowClose = nullptr;
    QMenu *mnuView = nullptr, *mnuToolBar = nullptr, *mnuTool = nullptr,
          *mnuCommandMenu = nullptr, *mnuReportMenu = nullptr;
    QAction *mnuWorkSpace = nullptr, *mnuTaskBar = nullptr, *mnuStsbar = nullptr,
            *mnuDispList = nullptr, *mnuDispReport = nullptr, *mnuReload = nullptr;
    QToolButton *btnNewTable = nullptr, *btnNewIndex = nullptr, *btnNewView = nullptr,
                *btnNewFunc = nullptr, *btnNewType = nullptr, *btnNewTrigger = nullptr,
                *btnNewSeq = nullptr, *btnNewConst = nullptr, *btnNewRule = nullptr;

    // A tool bar of the control bar by name (pnlDB, pnlEdit, pnlTool,
    // pnlAdmin, pnlTool2, pnlNewObj).
    QToolBar *ToolBar(const char *name) const;
    void LoadLayout();
    void SaveLayout();
    void ResetToolBars();
    void mnuToolClick(QAction *item);
    void mnuDisplayClick();

    // The session list: what is enabled with and without sessions, and the
    // current session's window in front. Runs when the user picks a session
    // and after sessions open or close.
    void cmbDBNameChange();
    // The session of item `index` of cmbDBName.
    TfrmObject *DBForm(int index) const;
    // Selects that session's item (found by the session it keeps, as equal
    // captions are possible) without running cmbDBNameChange; nothing when
    // it is not in the list.
    void SelectSession(TfrmObject *session);
    void actWindowCloseExecute();
    void actWindowCascadeExecute();
    void actWindowTileHExecute();
    void actWindowTileVExecute();
    void actWindowMinimizeAllExecute();
    // Brings a child window (or the MDI window holding it) to the front.
    void ShowChildWindow(QWidget *window);
    // A child window became the active one: its session becomes the
    // current one (without running cmbDBNameChange) and its task button
    // the only one pressed.
    void ChildWindowActivated(QWidget *window);
    // A child window's own menus stand in this window's menu bar, before the
    // Tool menu, while that child window is the active one (Merged), and go
    // again when another one is.
    void MergeChildMenus(const QList<QMenu *> &Menus, bool Merged);
    // After the shortcut keys changed: every session window copies the
    // shortcuts of this window's actions, in child order.
    void SetShortCut();

    // The editor pop-up menu that every SQL editor shows; its commands act
    // on the focused editor.
    QMenu *popEditor = nullptr;
    // The Edit, Admin and Help menus with their commands (edit/qxmainedit.h).
    TMainEdit *Edit = nullptr;
    // Tool menu: the options and editor options dialogs.
    void actToolOptionExecute();
    void actToolEditorOptionExecute();

    // Ends the current session's transaction; with auto-commit off the
    // session opens the next one at once.
    void actDBCommitExecute();
    void actDBRollbackExecute();
    void actDBLogonExecute();
    // Closes the current session's window; a failure leaves it open.
    void actDBLogoffExecute();
    // F5: the active window re-reads what it shows.
    void mnuReloadClick();
    // After the options changed: when auto-commit was switched, every
    // session commits (now on) or opens a transaction (now off), in list
    // order; a server error ends the loop and is raised.
    void UpdateToCommitChanged(bool before);

    // The work-space strip of favourite objects (a dock at the bottom by
    // default). ShowWorkSpace refills it from the stored entries of the open
    // sessions, leaving out EraseForm (a session window about to close).
    void ShowWorkSpace(TfrmObject *EraseForm);
    TqxListView *lstWorkSpace = nullptr;
    QDockWidget *splWorkSpace = nullptr;
    QMenu *popWorkSpace = nullptr;
    QAction *mnuWorkSpaceOpenDefine = nullptr, *mnuWorkSpaceOpenSource = nullptr,
            *mnuWorkSpaceOpenData = nullptr, *mnuWorkSpaceOpenDataTop = nullptr,
            *mnuWorkSpaceExec = nullptr, *mnuWorkSpaceRename = nullptr, *mnuWorkSpaceDelete = nullptr,
            *mnuWorkSpaceTop = nullptr, *mnuWorkSpaceBottom = nullptr, *mnuWorkSpaceLeft = nullptr,
            *mnuWorkSpaceRight = nullptr, *mnuWorkSpaceIcon = nullptr, *mnuWorkSpaceList = nullptr;
    QMenu *mnuWorkSpaceAlign = nullptr;
    // Opens the selected rows of the strip on the page `mode` (-1: the
    // OpenMode option); `execute`: run functions instead.
    void OpenWorkSpace(int mode, bool execute);
    void mnuWorkSpaceOpenDataClick(bool withCount);
    void popWorkSpacePopup();
    void SetWorkSpaceAlign(Qt::DockWidgetArea area);
    // 0 large icons, 1 small icons, 2 list (titles only), 3 details.
    void SetWorkSpaceStyle(int style);
    int WorkSpaceStyle() const { return FWorkSpaceStyle; }
    // Enter and Delete in the strip; false when the key is not taken.
    bool WorkSpaceKey(int key);
    // The strip's part of the layout under GUI\MAIN: WorkSpace, WorkSpaceStyle,
    // WorkSpaceAlign (1 top, 2 bottom, 3 left, 4 right) and WorkSpaceSize.
    void LoadWorkSpaceLayout(class TqxRegistry &reg);
    // The strip's size before the user sized it: one row of large icons
    // with their titles.
    int DefaultWorkSpaceSize() const;
    void SaveWorkSpaceLayout(class TqxRegistry &reg);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

protected:
    QMenu *createPopupMenu() override;

private:
    void FormCreate();
    void CreateLayout();
    void CreateWorkSpace();
    void CreateEditorMenu();
    void CreateShortcutActions();
    QAction *NewAction(const char *name, const QString &caption);
    void FormPaint();
    void EndTransaction(bool commit);
    bool FormCloseQuery();
    void FormClose();
    void LoadSQLLog();
    void SaveSQLLog();
    void InstallAppHook();
    void RemoveAppHook();

    class TAppHook;
    TAppHook *FAppHook = nullptr;
    bool FPainted = false;
    TCommandLine FCommandLine;
    // the encoding SQLLOG.IDX was read in, kept for writing it back
    qxtext::Encoding FSQLLogEncoding = qxtext::Encoding::Ansi;
    bool FSQLLogPreamble = false;
    int FWorkSpaceStyle = 0;
    int FWorkSpaceSize = 0;
};

extern TfrmMain *frmMain;
