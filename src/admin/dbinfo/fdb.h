#pragma once
// Server information "サーバ情報": the databases of the server with the
// details of the chosen one, the run-time settings (with a text search and a
// category filter; settings a session may set are changed for the window's
// session) and the server version with its times and files. A page is read
// when it is shown or refreshed.

#include "shell/forms/qxsessionform.h"

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TqxListView;

namespace pg {
class Query;
}

class TfrmDB : public TqxSessionForm
{
    Q_OBJECT
public:
    explicit TfrmDB(TfrmObject *AOwner);
    ~TfrmDB() override;

    static TfrmDB *ShowWindow(TfrmObject *AOwner);
    static void Register();

    QAction *actRefresh = nullptr;
    QAction *actExit = nullptr;
    QAction *actChangeParam = nullptr;
    QToolBar *tolCmd = nullptr;
    QTabWidget *pgcMain = nullptr;
    QWidget *tabDatabase = nullptr;
    QWidget *tabParam = nullptr;
    QWidget *tabVersion = nullptr;
    QTreeWidget *lstDbList = nullptr;
    TqxListView *lstDbInfo = nullptr;
    QWidget *pnlFind = nullptr;
    QToolButton *btnFind = nullptr;
    QLineEdit *txtFind = nullptr;
    QLabel *lblCategory = nullptr;
    QComboBox *cmbCategory = nullptr;
    TqxListView *lstParameter = nullptr;
    QMenu *popParameter = nullptr;
    QListWidget *lstVersion = nullptr;
    std::unique_ptr<pg::Query> qryDbList;
    std::unique_ptr<pg::Query> qryParameter;
    std::unique_ptr<pg::Query> qryVersion;

    // Loads the active page (also "最新(&R)", a change of page and the search).
    void Reload(QObject *Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // Changes the selected setting for the window's session, after asking
    // for the new value.
    void actChangeParamExecute();
    void actChangeParamUpdate();

protected:
    void SessionChanged(TfrmObject *Old) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void fillCategories();
    void loadDatabases();
    void loadDatabaseDetails();
    void loadParameters();
    void loadVersion();
    // Ctrl+C on the settings page: number, name, type and value of the row.
    void copyParameter();
    // no page is read until the window has its session
    bool FLoading = true;
};
