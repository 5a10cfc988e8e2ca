#pragma once
// The bulk privilege window: grants and revokes privileges for one grantee
// (a user, a role or public) on every object selected in the session's
// object list at once, and lists what every grantee already holds on those
// objects, from which chosen rows can be revoked.
//
// No preview and no script window: each statement is sent on its own through
// the session and takes effect as the session's transaction mode says. The
// selection is read again every time the window becomes active, so the user
// can change it in the object list and come back.

#include "editors/grant/bulkgrant.h"
#include "shell/forms/qxforms.h"

class QAction;
class QMenu;
class TqxCheckListBox;
class TqxListView;

class TfrmGrant : public TqxForm
{
    Q_OBJECT
public:
    explicit TfrmGrant(TfrmObject *AOwner);
    ~TfrmGrant() override;

    // "権限付与 - " and the session caption.
    static QString CaptionFor(TfrmObject *Session);
    // Opens the window for the session, or brings its open one to the front.
    static TfrmGrant *Open(TfrmObject *Session);

    void Compile(QObject *Sender) override;
    // Reads the role lists again and re-lists.
    void Reload(QObject *Sender) override;
    void Activate() override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    TqxListView *lstUser = nullptr;
    TqxCheckListBox *chkGrant = nullptr;
    TqxListView *lstGrant = nullptr;
    QAction *actExec = nullptr;
    QAction *actExit = nullptr;
    QAction *popRevoke = nullptr;
    QMenu *popGrant = nullptr;

    const QVector<bulkgrant::Item> &Items() const { return FItems; }

    // Event handlers (also what the tests drive).
    void ReadObjectSelection();
    void ShowGrantedList();
    void lstUserClick();
    void lstUserChange();
    void lstUserDblClick();
    void RevokeSelected();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void FillGranteeList();
    QString selectedGrantee() const;
    QString fillGrantedList(TfrmObject *s);

    QVector<bulkgrant::Item> FItems;
};
