#pragma once
// The object list window of one database session. Creating it logs on,
// closing it logs off; while it is open it is the session every child window
// of that connection works on (the services are those of TObjectSession).
// The tree and list of the window are built on top of this by the object
// list; this unit makes the window a session: the connect sequence, the
// entry in the main window's session list and task bar, activation, and the
// orderly close.

#include "shell/objectlist/fobject_list.h"
#include "shell/objectlist/fobject_session.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// How the session window reaches its child windows (the child-window base
// registers these at start-up): the session a window works on, the window's
// close query, and the "sessions changed" notification.
struct TSessionChildHooks {
    std::function<TfrmObject *(QWidget *)> OwnerOf;
    std::function<bool(QWidget *)> CloseQuery;
    std::function<void(QWidget *)> DBChange;
};
void SetSessionChildHooks(TSessionChildHooks Hooks);

// The log-in schema of a session: Schema when Schemas holds it as written;
// else the schema the server reads for it typed as a word
// (sqltext::nameAsRead: AAA is aaa, but Äb is not äb: no case-blind match);
// else (empty or missing) CurrentSchema(), the server's current_schema();
// else the first entry of Schemas.
QString ResolveLogonSchema(const QString &Schema, const QStringList &Schemas,
                           const std::function<QString()> &CurrentSchema);
// Tells every child window of the main window that the set of sessions
// changed (synchronously, in window order).
void BroadcastDBChange();

class TfrmObject : public QWidget, public TObjectSession, public TObjectListPart
{
    Q_OBJECT
public:
    // Connects and registers the session with the main window; any failure
    // raises and leaves nothing behind in the main window.
    TfrmObject(QWidget *AOwner, const QString &Host, const QString &Port, const QString &SID,
               const QString &Schema, const QString &UserID, const QString &Password);
    ~TfrmObject() override;

    // user " @ " database "/" server ":" port, from the connection's parameters.
    QString SessionCaption() const;
    QToolButton *TaskButton() const { return FTaskButton; }
    QVBoxLayout *Body() const { return FBody; }

    // Close-query of the window: asks the child windows of this session,
    // then, when the session's block holds work not committed, the user
    // (commit, discard, or keep the session).
    bool FormCloseQuery();
    void FormActivate();
    void ShowTaskWindow();

    QWidget *FieldWindow = nullptr;

    // The schema display mode is the object list's (index of cmbTree).
    using TObjectListPart::Disp;

    // The stored-function execution window (registered by the library that
    // has it): opens the window for one function of this session.
    using TExecProcProc = std::function<void(TfrmObject *Owner, const QString &Schema,
                                             const QString &ObjectName, ObjectKind::Code ObjectType, quint32 Oid)>;
    static TExecProcProc ExecProcHook;

    // Object list services.
    pg::Connection *ListConnection() const override;
    void ListSchemaInfo(QStringList &schemas) override;
    int ListDBVer() const override { return DBVer; }
    QString ListDBName() const override { return DBName; }
    QString ListSessionCaption() const override { return SessionCaption(); }
    void ListOpenObject(ObjectKind::Code ObjectType, const QString &Schema, const QString &ObjectName, int OpenMode,
                        bool ShowRefObject, int DefTopRecord, quint32 p_intOID,
                        const QString &p_strTblNm) override;
    void ListExecProc(const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType, quint32 Oid) override;
    bool ListCanExecProc() const override { return bool(ExecProcHook); }
    bool ListCanOpenObject(ObjectKind::Code ObjectType) const override { return HasOpenObject(ObjectType); }

protected:
    TfrmObject *SessionForm() override { return this; }
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;

private:
    void Connect(const QString &Host, const QString &Port, const QString &SID, QString Schema,
                 const QString &UserID, const QString &Password);
    void Register();
    // Asks about work of the open block not committed; false keeps the window.
    bool AskUncommittedWork();
    // Shows (or takes away) the object menu in the main window's menu bar.
    void MergeObjectMenu(bool merged);
    void Unregister();
    void FormClose();

    QPointer<QToolButton> FTaskButton;
    QVBoxLayout *FBody = nullptr;
    bool FRegistered = false;
    bool FClosed = false;
    // The schemas read while logging on, handed to the first tree fill of
    // the same log-on instead of a second read.
    QStringList FLogonSchemas;
    bool FHaveLogonSchemas = false;
};
