#pragma once
// The tablespace list of one session: every tablespace of the server with
// owner, location, size, privileges and options; opened in the tablespace
// window, created, renamed in place, dropped (outside the user's open
// transaction block) and written out as scripts.

#include "shell/forms/qxsessionform.h"

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class TqxListView;
class TqxStrEdit;

class TfrmStorage : public TqxSessionForm
{
    Q_OBJECT
public:
    static TfrmStorage *Create(TfrmObject *AOwner);
    // Registers the object list's and the main window's entries and the
    // tablespace window.
    static void Register();

    void Reload(QObject *Sender) override;
    void LoadTablespaces(const QString &Search);
    // The usage text of a size in bytes in the unit chosen ("GB", "MB", "KB",
    // "B"); -1: the size may not be read.
    static QString UsageText(qint64 bytes, const QString &unit);

    QToolBar *tolMain = nullptr;
    QComboBox *cmbSize = nullptr;
    TqxStrEdit *txtFind = nullptr;
    TqxListView *lstTbs = nullptr;
    QAction *actNew = nullptr, *actOpen = nullptr, *actScript = nullptr, *actDelete = nullptr,
            *actRefresh = nullptr, *actExit = nullptr, *actFind = nullptr;
    QMenu *mnuStorage = nullptr;

    void actNewExecute();
    void actOpenExecute();
    void actScriptExecute();
    void actDeleteExecute();
    void updateActions();

protected:
    explicit TfrmStorage(TfrmObject *AOwner);
    void SessionChanged(TfrmObject *Old) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

private:
    void build();
    bool isSuperUser();
};
