#pragma once
// The definition windows of a user (a role that may log in) and of a role
// (one that cannot): attributes, expiry and connection limit (users only),
// memberships in roles with their admin option, CREATE and USAGE on every
// schema with their grant option, and the comment; beside them the
// privileges the role holds on objects, which may be revoked there.
//
// A change is written as ALTER (never as DROP and CREATE, which would lose
// the role's settings, memberships, oid and fail while it owns objects) and
// runs in one transaction of the session: a failed statement undoes the
// whole run and leaves the window as the user left it. A password is sent
// as the verifier the client library computes from it and shows masked.

#include "editors/define/qxdefine.h"
#include "ddl/role.h"

class QAction;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QMenu;
class QTimeEdit;
class TqxCheckBox;
class TqxCheckListBox;
class TqxNumEdit;
class TqxStrEdit;

class TfrmUser : public TqxDefineForm
{
    Q_OBJECT
public:
    // Opens the window of a user (an empty name: a new one), or brings an
    // open one to the front (and raises the silent abort).
    static TfrmUser *Create(TfrmObject *AOwner, const QString &ObjectName, TOpenMode OpenMode);
    // The CREATE script of the user, without a window.
    static void GetScript(TfrmObject *AOwner, const QString &ObjectName, QIODevice *Stream);

    void ChangedIsNew() override;
    // The role as the controls describe it.
    ddl::RoleDef ControlsDef() const;

    TqxStrEdit *txtPassword1 = nullptr;
    TqxStrEdit *txtPassword2 = nullptr;
    TqxCheckBox *chkPass = nullptr;
    QDateEdit *dtpLapseDate = nullptr;
    QTimeEdit *dtpLapseTime = nullptr;
    TqxNumEdit *txtConRest = nullptr;
    TqxCheckBox *chkSuperUser = nullptr;
    TqxCheckBox *chkCreateDB = nullptr;
    TqxCheckBox *chkCreateRole = nullptr;
    TqxCheckBox *chkSucParRole = nullptr;
    TqxCheckBox *chkCatupdate = nullptr;
    TqxCheckBox *chkReplication = nullptr;
    TqxCheckListBox *chkRole = nullptr;
    TqxCheckListBox *chkSchema = nullptr;
    TqxStrEdit *txtComment = nullptr;
    // The role's object privileges, one per line as REVOKE names them; a
    // line held with the grant option reads red. Not part of the script.
    QListWidget *lstObj = nullptr;
    QMenu *mnuObj = nullptr;
    QAction *actRevoke = nullptr;   // 取消(&R), also the Delete key in lstObj

    void chkRoleDblClick();
    void chkSchemaDblClick();
    // Fills lstObj from the server.
    void ObjectPrivilegeText();
    // Asks, then revokes the selected lines one by one (the first failure
    // stops and is shown); the list is read again either way.
    void RevokeSelected();

protected:
    TfrmUser(QWidget *AOwner, bool Login, bool Visible);
    static TfrmUser *CreateKind(TfrmObject *AOwner, const QString &ObjectName, TOpenMode OpenMode, bool Login);
    static void ScriptOf(TfrmObject *AOwner, const QString &ObjectName, QIODevice *Stream, bool Login);

    bool LoadDefine() override;
    bool FoundOnServer() override;
    void SaveControls() override;
    void CheckEntries() override;
    bool IsRecreate() override;
    bool RunsAllOrNothing() const override { return true; }
    void PrepareSourceRun(QStringList &Lines) override;
    void GetSourceCreate(QStringList &S) override;
    void GetSourceAlter(QStringList &S) override;
    QString DeleteSQL(bool Cascade) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fillLists();
    void applyRights();
    void markModified();
    int serverVersion() const;
    // The verifier of the typed password, or empty when none is to be set.
    QString typedVerifier();

    bool FLogin = true;
    bool FFilling = false;
    bool FSuper = false;        // the logged-on user's rights
    bool FCreateRole = false;
    QStringList FSchemas;
    ddl::RoleDef FLoaded;
};

class TfrmRole : public TfrmUser
{
    Q_OBJECT
public:
    static TfrmRole *Create(TfrmObject *AOwner, const QString &ObjectName, TOpenMode OpenMode);
    static void GetScript(TfrmObject *AOwner, const QString &ObjectName, QIODevice *Stream);

protected:
    TfrmRole(QWidget *AOwner, bool Visible) : TfrmUser(AOwner, false, Visible) {}
    friend class TfrmUser;
};

// Registers both windows and their script writers with the session's
// dispatch (object type codes 2 and 3 users, 68 roles).
void RegisterRoleWindows();
