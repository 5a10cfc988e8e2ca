#pragma once
// The base of the tool windows that carry a session box: a drop-down list
// (cmbDBName) holding a copy of the main window's open sessions, in which
// the user chooses the session the window works on.
//
// Such a window belongs to the main window, not to a session: switching the
// box hands it to another session, and when the set of sessions changes it
// refills the box, keeps its session selected and closes itself once that
// session is gone.
//
// The session of an entry is the object list window attached to it, so two
// sessions with the same caption (the same user, database, server and port)
// stay apart: the window remembers its session, not the text.
//
// Descendants build their controls, put SessionPanel() (the label and the
// box) on their tool bar, call FormCreated() and then SelectSession() with the
// session they were opened for. They re-bind what the base cannot see in
// SessionChanged(); queries registered with BindQuery() are closed and
// re-bound by the base.

#include "shell/forms/qxforms.h"

#include <QPointer>
#include <QVector>

class QComboBox;
class QLabel;
class QWidget;
namespace pg {
class Query;
}

class TqxSessionForm : public TqxForm
{
    Q_OBJECT
public:
    // AOwner: the session the window opens on (an object list window), or
    // the main window (its current session) or another child window (its
    // session). CaptionPrefix: the window caption before the session's, such
    // as "SQL 実行" (the caption reads "SQL 実行 - user @ db/server:port").
    TqxSessionForm(QWidget *AOwner, const QString &CaptionPrefix);
    ~TqxSessionForm() override;

    // The session box and the panel that holds it with its label
    // ("　データベース"); the descendant places the panel.
    QComboBox *cmbDBName = nullptr;
    QWidget *pnlName = nullptr;
    QLabel *lblDBName = nullptr;

    // Copies the main window's sessions into the box (each entry captioned
    // by EntryCaption) and selects the window's own session again; nothing
    // selected when it is not among them.
    void FillDBNames();
    // Selects the entry of Session in the box and makes it the window's
    // session (as a choice of the user would). False when the box does not
    // hold it.
    bool SelectSession(TfrmObject *Session);
    // The session of the box's entry `index` (none for an invalid index).
    TfrmObject *SessionAt(int index) const;
    // The user chose an entry: its session becomes the window's, every
    // registered query is closed and bound to it, SessionChanged runs and the
    // captions follow.
    void cmbDBNameSelect();

    // The set of sessions changed: the box is refilled with the window's
    // session selected again; when the main window has no session left, or
    // the window's session is gone, the window closes. The window stays bound
    // to its session otherwise (nothing is re-run).
    void DBChange(QObject *Sender) override;

    // Where the last selected entry's session is connected (SessionPlace;
    // empty before the first).
    QStringList L_strDBNmBfr;

    // The session caption of kind 0: user " @ " database "/" server ":" port.
    static QString SessionCaption(TfrmObject *Session);
    // Where a session is connected, as its connection holds it: server, port,
    // database and user (empty without a session). Two sessions with the same
    // place work on the same database as the same user.
    static QStringList SessionPlace(TfrmObject *Session);
    // A task-bar caption: longer than 12 characters becomes its first 10
    // and "…".
    static QString ShortCaption(const QString &Caption);
    // The open window of class AClass working on that session and made with
    // that caption prefix, brought to the front; none when there is none.
    // Windows that allow one instance per session call it before they are
    // created.
    static TqxSessionForm *FindOpen(const QMetaObject &AClass, const QString &Prefix, TfrmObject *Session);
    template<class T>
    static T *FindOpen(const QString &Prefix, TfrmObject *Session)
    {
        return static_cast<T *>(FindOpen(T::staticMetaObject, Prefix, Session));
    }

protected:
    // The text of a session's entry in the box; the kind-0 session caption
    // unless a window shows more.
    virtual QString EntryCaption(TfrmObject *Session) const;
    // The window's session changed from Old to OwnerForm() (also on the
    // first selection, with Old none): re-bind what the window holds.
    virtual void SessionChanged(TfrmObject *Old) { Q_UNUSED(Old); }
    // Writes the window caption and the task-bar caption for the session.
    virtual void UpdateCaption();

    // Queries the base closes and binds to the window's session whenever it
    // changes. They must live as long as the window.
    void BindQuery(pg::Query *Query);

    // Fills Box as the session box is filled (a window with a second session
    // box fills that one so too) with Selected's entry selected; the session
    // of an entry is SessionIn(Box, index).
    void FillSessionBox(QComboBox *Box, TfrmObject *Selected) const;
    static TfrmObject *SessionIn(const QComboBox *Box, int index);

    QString FCaptionPrefix;

private:
    QVector<pg::Query *> FQueries;
};
