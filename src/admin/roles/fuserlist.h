#pragma once
// The user, role and schema list of one session: users (roles that may log
// in), roles and schemas on three pages of one list, opened in their
// editors, created, renamed in place, dropped, written out as scripts, and
// schemas handed to the backup window.

#include "shell/forms/qxsessionform.h"
#include "platform/base/objectkind.h"

#include <functional>

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class TqxListItem;
class TqxListView;

class TfrmUserList : public TqxSessionForm
{
    Q_OBJECT
public:
    // Opens the list on the session, or brings the open one to the front.
    static TfrmUserList *Create(TfrmObject *AOwner);
    // Registers the object list's and the main window's entries.
    static void Register();

    // The backup window's entry for the selected schemas; without one the
    // backup command stays disabled.
    using TBackupHandler = std::function<void(TfrmObject *Session, const QStringList &Schemas)>;
    static void SetBackupHandler(TBackupHandler Handler);

    void Reload(QObject *Sender) override;

    // The page's kind: 3 users, 68 roles, 4 schemas.
    ObjectKind::Code PageKind() const;

    QToolBar *tolMain = nullptr;
    QTabWidget *pagUser = nullptr;
    TqxListView *lstObject = nullptr;
    QAction *actNew = nullptr, *actOpen = nullptr, *actScript = nullptr, *actDelete = nullptr,
            *actExport = nullptr, *actRefresh = nullptr, *actExit = nullptr;
    QMenu *mnuUser = nullptr;

    void actNewExecute();
    void actOpenExecute();
    void actScriptExecute();
    void actDeleteExecute();
    void actExportExecute();
    void updateActions();

protected:
    explicit TfrmUserList(TfrmObject *AOwner);
    void SessionChanged(TfrmObject *Old) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

private:
    void build();
    void pageChanged();
};
