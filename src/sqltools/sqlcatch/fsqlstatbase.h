#pragma once
// What the captured-SQL window and the table access matrix share: a list of
// captured statements with the selected statement shown below it, the role
// box, clearing the statistics, writing the list to Excel or the clipboard,
// copying a statement and handing it to a new SQL window in plan mode.
//
// One such window per session caption and class; it belongs to the main
// window and follows the session box like every tool window. Nothing is read
// by itself: the lists are read on request.

#include "shell/forms/qxsessionform.h"

#include "sqltools/sqlcatch/sqlstat.h"

#include <functional>

class TNameBox;
class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TqxComboBox;
class TqxListView;
class TqxMemo;

class TfrmSQLStatBase : public TqxSessionForm
{
    Q_OBJECT
public:
    TfrmSQLStatBase(TfrmObject *AOwner, const QString &CaptionPrefix, const QString &RegistryName);

    // The list's statement column (always the last).
    static constexpr int kSQLColumn = 5;

    // The windows a listed statement is handed to: a new SQL window in plan
    // mode, run at once, and the index adviser. They belong to other features,
    // so the program wires them in at start-up; without one the command does
    // nothing.
    using TOpenStatementProc = std::function<void(TfrmObject *Session, const QString &SQL)>;
    static void SetPlanWindow(TOpenStatementProc Proc);
    static void SetAdviserWindow(TOpenStatementProc Proc);
    static void OpenInPlanWindow(TfrmObject *Session, const QString &SQL);
    static void OpenInAdviser(TfrmObject *Session, const QString &SQL);

    void actClearExecute();
    void actExcelExecute();
    void actClipExecute();
    void actCopySQLExecute();
    // A new SQL window on this window's session with the selected statement,
    // in plan mode, run at once.
    void actPlanExecute();

    void LoadWindowSize() override;
    void SaveWindowSize() override;

    QMenu *mnuMain = nullptr;
    QMenu *mnuOutput = nullptr;
    QMenu *popList = nullptr;
    QToolBar *tolMain = nullptr;
    QToolButton *btnOutput = nullptr;
    QAction *actReload = nullptr;
    QAction *actClear = nullptr;
    QAction *actOutput = nullptr;
    QAction *actExcel = nullptr;
    QAction *actClip = nullptr;
    QAction *actExit = nullptr;
    QAction *actPlan = nullptr;
    QAction *actCopySQL = nullptr;
    TNameBox *cmbUser = nullptr;
    TqxListView *lstStat = nullptr;   // lstTrace / lstCRUD
    TqxMemo *txtQuery = nullptr;
    QSplitter *splMain = nullptr;

    sqlstat::StatView FView;

protected:
    // Builds the menu, tool bar, list and statement pane; `top` receives
    // the window's own controls above the list.
    void buildBase(const QString &menuCaption, const QString &clearCaption, const QString &listName);
    void SessionChanged(TfrmObject *Old) override;
    // The selected row's statement (empty without one).
    QString SelectedSQL() const;
    // Fills the role box: "(全て)" and the server's user names.
    void fillRoles();
    // The role whose statements are listed: the role the box names; empty
    // for every role ("(全て)", or nothing typed).
    QString RoleFilter() const;
    static constexpr int kEveryRole = 0;   // the role box's choice "(全て)"
    void updateActions();
    // Ends the construction: the session box filled and Session chosen.
    void finishBuild(int image, TfrmObject *Session);
    // Lists the captured statements of the session's database (of `role`
    // only, when given) again: `add` makes the list's rows of them.
    void refill(const QString &role, const std::function<void(const QVector<sqlstat::StatRow> &)> &add);

    // The window T of Session (its caption starting with `caption`): the
    // open one brought to the front, or one made by `make`; none (after
    // telling how to enable it) when the session's database lacks the
    // statistics extension.
    template<class T>
    static T *OpenWindow(TfrmObject *Session, const QString &caption, T *(*make)(TfrmObject *))
    {
        if (!Session)
            return nullptr;
        if (auto *w = FindOpen<T>(caption, Session))
            return w;
        return statViewReady(Session) ? make(Session) : nullptr;
    }
    // Registers the main window's command `action` to open the window of the
    // active session.
    static void registerOpen(const QString &action, TfrmSQLStatBase *(*open)(TfrmObject *));

    QString excelStem;
    QVBoxLayout *rootLayout = nullptr;
    QVBoxLayout *topLayout = nullptr;

private:
    static bool statViewReady(TfrmObject *Session);
    QString FRegistryName;
    QSize FDesignedSize;
};
