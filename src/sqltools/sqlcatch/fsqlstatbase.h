#pragma once
// What the captured-SQL window and the table access matrix share: a list of
// captured statements with the selected statement shown below it, the role
// box, clearing the statistics, writing the list to Excel or the clipboard,
// copying a statement and handing it to a new SQL window in plan mode.
//
// One such window per session caption and class; it belongs to the main
// window and follows the session box like every tool window. Nothing is read
// by itself: the lists are read on request.

#include "qxsessionform.h"

#include "sqlstat.h"

class QAction;
class QMenu;
class QMenuBar;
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

    void actClearExecute();
    void actExcelExecute();
    void actClipExecute();
    void actCopySQLExecute();
    // A new SQL window on this window's session with the selected statement,
    // in plan mode, run at once.
    void actPlanExecute();

    void LoadWindowSize() override;
    void SaveWindowSize() override;

    QMenuBar *mbrMain = nullptr;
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
    TqxComboBox *cmbUser = nullptr;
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
    void updateActions();
    QString excelStem;
    QVBoxLayout *rootLayout = nullptr;
    QVBoxLayout *topLayout = nullptr;

private:
    QString FRegistryName;
};
