#pragma once
// The user-command menus of the main window and of every object list
// window, running a command, the report menu, the web-page submenu of the
// Help menu, and the editor of the command files.

#include "shell/usercmd/usercmd.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QKeySequenceEdit;
class QListWidget;
class QToolBar;
class TObjectListPart;
class TfrmObject;
class TqxMemo;
class TqxNumEdit;
class TqxStrEdit;

namespace usercmd {

// Rebuilds the main window's command menu (the entries before its
// separator), then that of every open object list window.
void SetCommandList();
// The object list window's command submenu: a copy of the main window's.
void SetObjectCommandList(TfrmObject *form);

// Rebuilds the main window's report menu from the report definitions
// (xlsdef/*.def of the shared data folder), then that of every open object
// list window.
void SetReportList();
void SetObjectReportList(TfrmObject *form);
// The tag of a report-menu entry: 0 for a definition of the object-list
// kind (or one that cannot be read), otherwise its OUTPUTTYPE + 1.
int ReportTag(const QString &path);

// Rebuilds the Help menu's web-page submenu: one entry per web address the
// program has.
void SetHomePage();

// Reads a command for running; any failure ends with the silent abort.
void GetCommandValue(const QString &AName, bool &Dialog, QString &SQL, bool &Error, bool &SQLWindow);

// Runs the command named by the clicked entry on this session: once, or,
// when the statement takes variables ("&"), once per selected object.
void UserCommandClick(TfrmObject *form, QAction *sender);
// The main window's entry: runs it on the current session; errors are dropped.
void mnuUserCommandClick(QAction *sender);
void mnuReportClick(QAction *sender);

// Opens a new SQL window of the session with the statement and runs it
// (registered by the SQL window's library).
using TSQLWindowProc = std::function<void(TfrmObject *Owner, const QString &SQL)>;
extern TSQLWindowProc SQLWindowHook;
// Writes the report of a report-menu entry for the session's selected
// objects (registered by the report writers' library). Until it is there
// the report entries are disabled.
using TReportClickProc = std::function<void(TfrmObject *Owner, QAction *Item)>;
extern TReportClickProc ReportClickHook;

} // namespace usercmd

class TfrmUserCommand : public QDialog
{
    Q_OBJECT
public:
    // The modal editor; the menus are rebuilt when it closes.
    static void ShowWindow();

    explicit TfrmUserCommand(QWidget *parent = nullptr);

    void LoadCommandList();
    void SortCommandList();
    void ShowCommand();
    void SaveCommand();

    void actSaveExecute();
    void actAddExecute();
    void actDeleteExecute();
    void actRefreshExecute();
    void actExitExecute();
    void lstCommandClick();
    void UpdateActions();

    bool Modified() const { return FModified; }

    QToolBar *tolMain = nullptr;
    QAction *actSave = nullptr, *actAdd = nullptr, *actDelete = nullptr, *actRefresh = nullptr,
            *actExit = nullptr;
    QListWidget *lstCommand = nullptr;
    TqxStrEdit *txtName = nullptr;
    TqxNumEdit *txtSeq = nullptr;
    QKeySequenceEdit *hotCommand = nullptr;
    QCheckBox *chkDialog = nullptr, *chkSQLWindow = nullptr, *chkError = nullptr;
    TqxMemo *txtSQL = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void Changed();
    void SelectRow(int row);
    int FShown = -1;
    bool FModified = false;
    bool FLoading = false;
};
