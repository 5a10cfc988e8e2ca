#pragma once
// The window that holds the sessions (the program's main window), as the
// session windows, the child-window base and the shell's features reach it.
//
// The main window installs itself as the host while it exists; everything
// below it talks to this interface, so none of them includes the main
// window's class. Without a host (no main window, as in tests that build a
// window on its own) SessionHost() is null and the callers do nothing.

#include <QList>
#include <QString>

#include <functional>

class QMdiArea;
class QMenu;
struct QMetaObject;
class QToolBar;
class QWidget;
class TfrmObject;

class TSessionHost
{
public:
    virtual ~TSessionHost() = default;

    // The host's own window: the parent of the dialogs and tool windows the
    // features open.
    virtual QWidget *HostWindow() const = 0;

    // The sessions, in the order of the session box: their object list
    // windows, captions and frame windows; the current one.
    virtual int SessionCount() const = 0;
    virtual TfrmObject *Session(int index) const = 0;
    virtual QString SessionText(int index) const = 0;
    virtual QWidget *SessionWindow(int index) const = 0;
    virtual TfrmObject *CurrentSession() const = 0;
    // Makes that session the current one, leaving the enabled actions and
    // the front window as they are. Two sessions may show the same caption
    // (the same user, database, server and port), so a session is always
    // chosen as itself, never by its caption.
    virtual void SelectSession(TfrmObject *session) = 0;
    // A session window enters the session box (and becomes the current one)
    // or leaves it (the last one left becomes the current one); the host's
    // commands follow.
    virtual void AddSession(const QString &caption, TfrmObject *form, QWidget *window) = 0;
    virtual void RemoveSession(TfrmObject *form) = 0;

    // The child-window area and the task bar; either may be missing.
    virtual QMdiArea *ChildArea() const = 0;
    virtual QToolBar *TaskBar() const = 0;
    virtual void ShowChildWindow(QWidget *window) = 0;
    // A child window's menus in the host's menu bar while it is active.
    virtual void MergeChildMenus(const QList<QMenu *> &menus, bool merged) = 0;

    // The status texts: the current session's default text, and panel 2.
    virtual void SetDefMessage() = 0;
    virtual void SetStatusText(const QString &text) = 0;

    // The host's menus of the user commands and of the reports.
    virtual QMenu *CommandMenu() const = 0;
    virtual QMenu *ReportMenu() const = 0;
};

// The installed host, or none.
TSessionHost *SessionHost();
// Installs (or, with none, removes) the host.
void SetSessionHost(TSessionHost *host);
// The host's window, or none without a host.
QWidget *SessionHostWindow();

// What the features bring to every session window. The object operations
// keep the copy buffer of objects: whether it holds an entry (the Paste
// command's state) and letting it go when a session window closes. The
// shell's menus install the command and report submenus into a new session
// window. Until a feature sets its part, the buffer is empty and a session
// window gets no submenus.
void SetCopyBufferHooks(std::function<bool()> hasEntry, std::function<void()> clear);
bool SessionCopyBufferHasEntry();
void ClearSessionCopyBuffer();
void SetSessionMenuInstaller(std::function<void(TfrmObject *)> install);
void InstallSessionFeatureMenus(TfrmObject *form);
