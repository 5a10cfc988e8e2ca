#pragma once
// The definition window of a tablespace: owner, location, the two planner
// settings, CREATE for the roles that cannot log in (with grant option) and
// the comment; its CREATE script; and the relations of the connected
// database stored in it, with their sizes, opened or dropped from there.
//
// CREATE and DROP TABLESPACE run outside any transaction block (on a
// connection of their own while the user has one open). A new location is
// applied by dropping and making the tablespace again, and only when it
// holds nothing: the drop never runs while objects are stored in it.

#include "editors/define/qxdefine.h"
#include "ddl/tablespace.h"

#include <functional>

class TNameBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TqxCheckListBox;
class TqxListView;
class TqxStrEdit;

class TfrmTBS : public TqxDefineForm
{
    Q_OBJECT
public:
    static TfrmTBS *Create(TfrmObject *AOwner, const QString &ObjectName, TOpenMode OpenMode);
    static void GetScript(TfrmObject *AOwner, const QString &ObjectName, QIODevice *Stream);
    static void Register();

    void Compile(QObject *Sender) override;
    void Reload(QObject *Sender) override;
    void ChangedIsNew() override;
    ddl::TablespaceDef ControlsDef() const;

    TNameBox *cmbOwner = nullptr;
    TqxStrEdit *txtDir = nullptr;
    QPushButton *btnDir = nullptr;
    QTableWidget *grdTbsOption = nullptr;
    TqxCheckListBox *chkRole = nullptr;
    TqxStrEdit *txtComment = nullptr;
    QWidget *tabContents = nullptr;
    QLabel *lblAllUseSize = nullptr;
    QLabel *lblSelfUseSize = nullptr;
    TqxListView *lstObject = nullptr;
    QAction *actOpenObject = nullptr;
    QAction *actDelObject = nullptr;

    void ShowContents();
    void actOpenObjectExecute();
    void actDelObjectExecute();
    void DeleteTablespace();
    void btnDirClick();

protected:
    TfrmTBS(QWidget *AOwner, bool Visible);
    bool LoadDefine() override;
    bool FoundOnServer() override;
    void SaveControls() override;
    void CheckEntries() override;
    bool IsRecreate() override;
    void GetSourceCreate(QStringList &S) override;
    void GetSourceAlter(QStringList &S) override;

private:
    void build();
    void fillOwners();
    void fillRoles();
    void markModified();
    QString optionText(int row) const;
    // Refuses (message, silent abort) a new location the server would not
    // take, before anything of the tablespace is changed; `run` sends one
    // statement where the compile sends its statements.
    void CheckLocation(const std::function<void(const QString &)> &run);

    ddl::TablespaceDef FLoaded;
    // The grants of a tablespace being moved that the window does not list.
    QStringList FUnlistedGrants;
    QVector<ddl::StoredObject> FObjects;
    bool FFilling = false;
};
