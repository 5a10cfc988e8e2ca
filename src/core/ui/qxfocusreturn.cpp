#include "core/ui/qxfocusreturn.h"

#include "platform/ui/qxbusy.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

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

// Keeps the keys in the window the user works in (KeepInWindow).
class WindowKeeper : public QObject
{
public:
    explicit WindowKeeper(QWidget *Main) : QObject(Main), FMain(Main)
    {
        setObjectName(QStringLiteral("qxWindowKeeper"));
        Main->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { left(old, now); });
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // sent before the window hands the focus to its kept control, or,
        // with none, to its first control
        if (o == FMain && e->type() == QEvent::WindowActivate)
            regain();
        return false;
    }

private:
    // The focus has left `old`: when that was because `old` was disabled
    // and the focus went nowhere, or out of its window into the rest of
    // the same top-level window, the window's first enabled control takes
    // it once `old` is still disabled after what disabled it (a control
    // disabled only while a command runs gets the focus back from the
    // command).
    void left(QWidget *old, QWidget *now)
    {
        if (FMoving || !old || old->isEnabled() || !old->isVisible())
            return;
        QWidget *window = windowOf(old);
        if (now && (now->window() != old->window() || window == now || window->isAncestorOf(now)))
            return;
        settleLater(old, window, 0);
    }
    void settleLater(QWidget *old, QWidget *window, int ms)
    {
        QTimer::singleShot(ms, this, [this, old = QPointer<QWidget>(old), window = QPointer<QWidget>(window)] {
            settle(old, window);
        });
    }
    void settle(QWidget *old, QWidget *window)
    {
        if (!old || !window || old->isEnabled() || !window->isVisible())
            return;
        // a wait on the server in progress: its command is not over yet
        if (qxui::busy()) {
            settleLater(old, window, 50);
            return;
        }
        QWidget *top = window->window();
        if (!top->isActiveWindow())
            return;   // its activation hands the focus on (regain)
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus->window() != top || window == focus || window->isAncestorOf(focus)))
            return;   // the user has gone on meanwhile
        move(TFocusReturn::FirstControl(window));
    }

    // The main window active again: with no control of its own left to
    // give the focus to (the control it kept disabled meanwhile), or with
    // its active child window's control gone, the child window has it.
    void regain()
    {
        QWidget *child = activeChild(FMain);
        if (!child || !child->isVisible())
            return;
        QWidget *kept = FMain->focusWidget();
        QWidget *own = child->focusWidget();
        const bool ownLeft = own && child->isAncestorOf(own) && TFocusReturn::CanTakeFocus(own);
        if (kept && TFocusReturn::CanTakeFocus(kept) && (ownLeft || child->isAncestorOf(kept)))
            return;
        move(ownLeft ? own : TFocusReturn::FirstControl(child));
    }

    void move(QWidget *target)
    {
        if (!target)
            return;
        FMoving = true;
        target->setFocus(Qt::OtherFocusReason);
        FMoving = false;
    }

    QWidget *FMain;
    bool FMoving = false;
};

} // namespace

void TFocusReturn::KeepInWindow(QWidget *Main)
{
    if (Main && !Main->findChild<QObject *>(QStringLiteral("qxWindowKeeper"), Qt::FindDirectChildrenOnly))
        new WindowKeeper(Main);
}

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
