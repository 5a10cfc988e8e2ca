#pragma once
// The control a user left, given back once what took the focus away is
// over: a run window that disabled the main window while it ran (a disabled
// window forgets its focus, and once enabled again it would hand the focus
// to its first control, the toolbar's session box, where Down switches the
// session), or a command that cleared the focus to end an edit in progress.
//
// The control is taken where the user left it: the focus, or, while no
// window is active (a dialog that has just closed), the control the active
// child window (or the fallback window) keeps for its next activation. It is
// given back in its child window, made the active one again; a control that
// has gone, or can no longer take the focus, leaves it to the control that
// window gives the focus to (ReturnControl).
//
// A child window of the main window forgets its focus when another one
// becomes active, and, made active again, would hand the keys to its first
// control in tab order (the object list's view-mode tool buttons, where Down
// does nothing and Space switches the tree's order). The main window's
// keeper (KeepInWindow) therefore notes, for every child window, the control
// the user was in when the window was left, and gives it back whenever the
// window is made active again: by a click on its task button, Ctrl+Tab, the
// Window menu, or another window closing over it.

#include <QPointer>
#include <QWidget>

class TFocusReturn
{
public:
    // Takes the control now; `Fallback` is the window whose kept control
    // counts when no control has the focus, also when the focus is in
    // `Besides` (a window of the program's own, not where the user works).
    explicit TFocusReturn(QWidget *Fallback = nullptr, QWidget *Besides = nullptr);

    // Gives the focus back (nothing when neither the control nor its
    // window is there any more). While its window is not the active one
    // (a dialog or the run window still over it), the control becomes the
    // one the window gives the focus to once it is active again.
    void Restore() const;

    // The first control of `Window` in tab order that a user types into
    // (an edit, a box, a list, a tree, a grid), visible and enabled; with
    // none, its first button that takes the focus by Tab, but never a tool
    // button (null when it has none).
    static QWidget *FirstControl(QWidget *Window);
    // The control `Window` gives the focus to when it is made active again:
    // the one the user left it in (or the one the window chose with
    // KeepControl before the user went anywhere in it), else the control
    // the window itself keeps, else its first control (FirstControl). Null
    // when none of them can take the focus now.
    static QWidget *ReturnControl(QWidget *Window);
    // Makes `Control` the one its window gives the focus to when it is next
    // made active: a window's own starting place (the object list's tree),
    // set while it is built, before it is shown.
    static void KeepControl(QWidget *Control);
    // Whether `w` can take the focus now: visible, enabled and taking it.
    static bool CanTakeFocus(const QWidget *w);

    // Keeps the keys in the window the user works in when the control that
    // has them is disabled (a new object's name box once a run has made
    // the object): the first enabled control of that control's window takes
    // the focus, never the next control of the top-level window (in the
    // main window, the tool bar's session box, where Down switches the
    // session). `Main`, made the active window again with its kept control
    // gone or disabled (the run window or a message over it meanwhile),
    // gives the focus to its active child window's kept control, or to that
    // window's first control. A child window of `Main` made active gives the
    // focus back to the control it was left in (ReturnControl). Installed
    // once, for the program's main window, before its child windows open.
    static void KeepInWindow(QWidget *Main);

private:
    QPointer<QWidget> FControl;
    // The child window (or top-level window) the control sits in.
    QPointer<QWidget> FWindow;
};
