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
// has gone, or can no longer take the focus, leaves it to the first control
// of that window.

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

    // The first control of `Window` that takes the focus by Tab, visible
    // and enabled (null when it has none).
    static QWidget *FirstControl(QWidget *Window);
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
    // window's first control. Installed once, for the program's main window.
    static void KeepInWindow(QWidget *Main);

private:
    QPointer<QWidget> FControl;
    // The child window (or top-level window) the control sits in.
    QPointer<QWidget> FWindow;
};
