#include "core/ui/qxfocusreturn.h"

#include "platform/ui/qxbusy.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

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
// stays). Any other control is itself, also where a scroll area holds it
// (the builder's surface holds the alias boxes and column lists of its
// tables): the area is no place to type into.
QWidget *controlOf(QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow *>(p))
            break;
        if (auto *view = qobject_cast<QAbstractItemView *>(p); view && view->viewport()->isAncestorOf(w))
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

// The control a window was left in, kept with the window (a window forgets
// its own as another child window becomes active).
class KeptControl : public QObject
{
public:
    explicit KeptControl(QWidget *Window) : QObject(Window) { setObjectName(QStringLiteral("qxKeptControl")); }
    QPointer<QWidget> control;
};

KeptControl *keptOf(QWidget *Window)
{
    return Window ? Window->findChild<KeptControl *>(QStringLiteral("qxKeptControl"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// Notes `w` (its list or grid, for an editor open on a cell) as the control
// its window was last in.
void keep(QWidget *w)
{
    QWidget *control = controlOf(w);
    QWidget *window = windowOf(control);
    if (!window || window == control)
        return;
    KeptControl *kept = keptOf(window);
    if (!kept)
        kept = new KeptControl(window);
    kept->control = control;
}

bool isToolButton(const QWidget *w)
{
    return qobject_cast<const QToolButton *>(w) != nullptr;
}

// The control `Window` was left in, or the one it keeps itself, while it
// can take the focus; null when neither can.
QWidget *leftIn(QWidget *Window)
{
    if (!Window)
        return nullptr;
    if (KeptControl *kept = keptOf(Window))
        if (QWidget *w = kept->control; TFocusReturn::CanTakeFocus(w) && Window->isAncestorOf(w) && !isToolButton(w))
            return w;
    QWidget *own = Window->focusWidget();
    if (own && Window->isAncestorOf(own) && TFocusReturn::CanTakeFocus(own) && !isToolButton(own))
        return own;
    return nullptr;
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
        // the reason of every focus change, to tell the user's click from
        // the focus passed on by a window that closed
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            // The focus passed on because the control that had it was
            // hidden (its window hidden for a moment, as a maximized child
            // window is when another one becomes active, or closing) is
            // the platform's move to the next stop in tab order: no choice
            // of the user's, and no place to come back to.
            const bool passedOn = old && !old->isVisible()
                                  && (FInReason == Qt::TabFocusReason || FInReason == Qt::BacktabFocusReason);
            if (!passedOn)
                note(now);
            left(old, now);
        });
        for (QMdiArea *area : Main->findChildren<QMdiArea *>())
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *frame) { comeBack(frame); });
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // (sent just before the focus change is told)
        if (e->type() == QEvent::FocusIn && o->isWidgetType()) {
            FInReason = static_cast<QFocusEvent *>(e)->reason();
            if (FInReason == Qt::MouseFocusReason || FInReason == Qt::ShortcutFocusReason) {
                FChosen = static_cast<QWidget *>(o);
                // it counts for the activation the click or key brings
                // about, not for a later one
                QTimer::singleShot(0, this, [this] { FChosen = nullptr; });
            }
        }
        // sent before the window hands the focus to its kept control, or,
        // with none, to its first control
        if (o == FMain && e->type() == QEvent::WindowActivate)
            regain();
        return false;
    }

private:
    // The focus has come to `now`: within the active child window, that is
    // the control the window is left in should another become active. A
    // tool button is no place to come back to: the focus lands on one when
    // the control that had it goes away for a moment (the next stop in tab
    // order), and there Down does nothing and Space presses the button.
    void note(QWidget *now)
    {
        QMdiSubWindow *frame = now ? frameOf(now) : nullptr;
        if (!frame || now == frame || !frame->mdiArea() || frame->mdiArea()->activeSubWindow() != frame
            || isToolButton(now))
            return;
        keep(now);
    }

    // A child window made active (its task button, Ctrl+Tab, the Window
    // menu, the window over it closed): the keys go back to the control
    // it was left in. Sent before the frame would hand them to its first
    // control, so it does not. A control the user has clicked into (or
    // reached by its Alt+letter) to make the window active keeps them, also
    // where the platform has moved them on meanwhile (the window left gets
    // its own control back as a maximized window is restored, the frame
    // made maximized passes them to its next control); the focus passed on
    // by a window that closed is no choice of the user's.
    void comeBack(QMdiSubWindow *frame)
    {
        QWidget *window = frame ? frame->widget() : nullptr;
        if (!window)
            return;
        QWidget *focus = QApplication::focusWidget();
        // (the first window made active after the click is the one it made)
        QWidget *chosen = FChosen;
        FChosen = nullptr;
        if (chosen && chosen != frame && frame->isAncestorOf(chosen)) {
            keep(chosen);
            if (chosen != focus && TFocusReturn::CanTakeFocus(chosen))
                move(chosen);
            return;
        }
        QWidget *target = TFocusReturn::ReturnControl(window);
        if (target && target != focus)
            move(target);
    }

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
        QWidget *own = leftIn(child);
        if (kept && TFocusReturn::CanTakeFocus(kept) && (own || child->isAncestorOf(kept)))
            return;
        move(own ? own : TFocusReturn::FirstControl(child));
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
    // The control the user has just clicked into or reached by its key.
    QPointer<QWidget> FChosen;
    // Why the focus came to the control that has it.
    Qt::FocusReason FInReason = Qt::OtherFocusReason;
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
            control = leftIn(window);
        }
    }
    // The focus on a child window's frame is no place to type: its window
    // stands for it.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(control); frame && frame->widget()) {
        window = frame->widget();
        control = leftIn(window);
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
    QWidget *button = nullptr;
    // the chain of the top-level window runs through every control once
    for (QWidget *w = Window->nextInFocusChain(); w && w != Window; w = w->nextInFocusChain()) {
        if (!Window->isAncestorOf(w) || !CanTakeFocus(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w->focusProxy())   // its proxy has a place of its own in the chain
            continue;
        // a key on a button presses it or does nothing: the keys are meant
        // for a control that is typed into
        if (qobject_cast<QAbstractButton *>(w)) {
            if (!button && !isToolButton(w))
                button = w;
            continue;
        }
        return w;
    }
    return button;
}

QWidget *TFocusReturn::ReturnControl(QWidget *Window)
{
    if (QWidget *w = leftIn(Window))
        return w;
    return FirstControl(Window);
}

void TFocusReturn::KeepControl(QWidget *Control)
{
    if (Control)
        keep(Control);
}

void TFocusReturn::Restore() const
{
    QWidget *target = CanTakeFocus(FControl) ? FControl.data() : nullptr;
    if (target && FWindow && !FWindow->isAncestorOf(target) && target != FWindow)
        target = nullptr;
    if (!target)
        target = ReturnControl(FWindow);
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
