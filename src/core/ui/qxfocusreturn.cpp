#include "core/ui/qxfocusreturn.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The child-window frame `w` sits in, if any.
QMdiSubWindow *frameOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(p))
            return frame;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

// The control the user works in: an editor open on a cell of a list or a
// grid is the list's or grid's (the view closes it on a reload, the view
// stays).
QWidget *controlOf(QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow *>(p))
            break;
        if (auto *view = qobject_cast<QAbstractScrollArea *>(p); view && view->viewport()->isAncestorOf(w))
            return view;
    }
    return w;
}

// The window a control belongs to for the user: the child window inside its
// frame, else its top-level window.
QWidget *windowOf(QWidget *w)
{
    if (QMdiSubWindow *frame = frameOf(w); frame && frame->widget())
        return frame->widget();
    return w->window();
}

// The child window active in `top`, if it has a child-window area.
QWidget *activeChild(QWidget *top)
{
    for (QMdiArea *area : top->findChildren<QMdiArea *>())
        if (area->window() == top)
            if (QMdiSubWindow *frame = area->activeSubWindow())
                return frame->widget();
    return nullptr;
}

} // namespace

TFocusReturn::TFocusReturn(QWidget *Fallback, QWidget *Besides)
{
    QWidget *control = QApplication::focusWidget();
    if (control && Besides && (control == Besides || Besides->isAncestorOf(control)))
        control = nullptr;
    QWidget *window = control ? windowOf(control) : nullptr;
    if (!control) {
        QWidget *top = QApplication::activeWindow();
        if (Besides && top == Besides->window())
            top = nullptr;
        if (!top && Fallback)
            top = Fallback->window();
        if (top) {
            // its active child window's kept control, or the window's own
            window = activeChild(top);
            if (!window)
                window = top;
            control = window->focusWidget();
        }
    }
    // The focus on a child window's frame is no place to type: its window
    // stands for it.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(control); frame && frame->widget()) {
        window = frame->widget();
        control = window->focusWidget();
    }
    FControl = controlOf(control);
    FWindow = window;
}

bool TFocusReturn::CanTakeFocus(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

QWidget *TFocusReturn::FirstControl(QWidget *Window)
{
    if (!Window)
        return nullptr;
    // the chain of the top-level window runs through every control once
    for (QWidget *w = Window->nextInFocusChain(); w && w != Window; w = w->nextInFocusChain()) {
        if (!Window->isAncestorOf(w) || !CanTakeFocus(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w->focusProxy())   // its proxy has a place of its own in the chain
            continue;
        return w;
    }
    return nullptr;
}

void TFocusReturn::Restore() const
{
    QWidget *target = CanTakeFocus(FControl) ? FControl.data() : nullptr;
    if (target && FWindow && !FWindow->isAncestorOf(target) && target != FWindow)
        target = nullptr;
    if (!target)
        target = FirstControl(FWindow);
    if (!target)
        return;
    if (QMdiSubWindow *frame = frameOf(target))
        if (QMdiArea *area = frame->mdiArea(); area && area->activeSubWindow() != frame)
            area->setActiveSubWindow(frame);
    // The window is left to become the active one as it does (the window
    // manager makes it so once the window over it has gone): until then the
    // control is the one it gives the focus to.
    target->setFocus(Qt::OtherFocusReason);
}
