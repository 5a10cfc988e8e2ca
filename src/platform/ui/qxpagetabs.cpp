#include "platform/ui/qxpagetabs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QVariant>
#include <QTabBar>
#include <QTabWidget>

#include <cstdlib>

namespace qxui {

namespace {

// The Tab stops inside `part` in the order Tab takes them, a control made
// of parts (a combo box and its line edit, a grid and its editor) once.
// The chain the Tab key follows runs through the whole top-level window,
// round to its start.
QList<QWidget *> stopsOf(QWidget *part)
{
    QList<QWidget *> stops;
    int guard = 0;
    for (QWidget *w = part->nextInFocusChain(); w && w != part && ++guard < 100000; w = w->nextInFocusChain()) {
        if (!part->isAncestorOf(w) || w->focusPolicy() == Qt::NoFocus)
            continue;
        bool inStop = false;
        for (QWidget *a = w->parentWidget(); a && a != part && !inStop; a = a->parentWidget())
            inStop = stops.contains(a);
        if (!inStop)
            stops << w;
    }
    return stops;
}

void moveTabsLast(QTabWidget *pages)
{
    QTabBar *bar = pages->tabBar();
    QWidget *last = nullptr;
    for (QWidget *w : stopsOf(pages))
        if (w != bar && !bar->isAncestorOf(w))
            last = w;
    if (last)
        QWidget::setTabOrder(last, bar);
}

class TabsLast : public QObject
{
public:
    TabsLast(QTabWidget *pages, QWidget *window)
        : QObject(pages), FPages(pages), FWindow(window)
    {
        window->installEventFilter(this);
        // after the page's own handlers, which may make or move its controls
        connect(pages, &QTabWidget::currentChanged, this, [this] { apply(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == FWindow && e->type() == QEvent::Show)
            apply();
        return false;
    }

private:
    void apply()
    {
        if (FPages && FWindow)
            moveTabsLast(FPages);
    }

    QPointer<QTabWidget> FPages;
    QPointer<QWidget> FWindow;
};

// Steps the page control's current page over the pages not on view.
class ShownPagesOnly : public QObject
{
public:
    explicit ShownPagesOnly(QTabWidget *pages) : QObject(pages)
    {
        pages->installEventFilter(this);
        pages->tabBar()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::Wheel)
            return false;
        // none while the page control is being taken down
        auto *pages = qobject_cast<QTabWidget *>(parent());
        if (!pages)
            return false;
        QTabBar *bar = pages->tabBar();
        int step = 0;
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
            if (o == bar && mods == Qt::NoModifier && (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right)) {
                const bool back = (k->key() == Qt::Key_Left) != bar->isRightToLeft();
                step = back ? -1 : 1;
            } else if (o == pages && (mods & Qt::ControlModifier) && pages->count() > 1
                       && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
                // the page control's own Ctrl+Tab, where nothing else took it
                step = k->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1;
                const int to = ShownPageBeside(pages, pages->currentIndex(), step);
                const int round = to >= 0 ? to : ShownPageBeside(pages, step > 0 ? -1 : pages->count(), step);
                if (round >= 0 && round != pages->currentIndex())
                    pages->setCurrentIndex(round);
                return true;
            }
        } else if (e->type() == QEvent::Wheel && o == bar) {
            const QPoint d = static_cast<QWheelEvent *>(e)->angleDelta();
            const int delta = std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
            if (delta == 0)
                return false;
            step = delta > 0 ? -1 : 1;
        }
        if (step == 0)
            return false;
        const int to = ShownPageBeside(pages, pages->currentIndex(), step);
        if (to >= 0)
            pages->setCurrentIndex(to);
        e->accept();
        return true;
    }
};

} // namespace

int ShownPageBeside(const QTabWidget *pages, int from, int step)
{
    if (!pages || step == 0)
        return -1;
    for (int i = from + step; i >= 0 && i < pages->count(); i += step)
        if (pages->isTabVisible(i) && pages->isTabEnabled(i))
            return i;
    return -1;
}

void KeysToShownPages(QTabWidget *pages)
{
    static const char mark[] = "qxShownPagesOnly";
    if (!pages || pages->property(mark).toBool())
        return;
    pages->setProperty(mark, true);
    new ShownPagesOnly(pages);
}

void TabStopsBefore(QWidget *part, QWidget *before)
{
    const QList<QWidget *> stops = stopsOf(part);
    const QList<QWidget *> after = stopsOf(before);
    if (stops.isEmpty() || after.isEmpty())
        return;
    // the stop the part's stops follow: the one before `before`'s first
    QWidget *prev = after.first()->previousInFocusChain();
    int guard = 0;
    while (prev && prev != after.first() && ++guard < 100000
           && (prev->focusPolicy() == Qt::NoFocus || part->isAncestorOf(prev) || part == prev))
        prev = prev->previousInFocusChain();
    if (!prev || prev == after.first())
        return;
    QWidget::setTabOrder(prev, stops.first());
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

void PageTabsLast(QTabWidget *pages, QWidget *window)
{
    // The page control stands where it was made, before its pages'
    // controls, and would hand the focus on to its tabs from there: the tabs
    // are a stop of their own, at their own place.
    pages->setFocusProxy(nullptr);
    pages->setFocusPolicy(Qt::NoFocus);
    new TabsLast(pages, window);
}

void TabOrder(const QList<QWidget *> &controls)
{
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}

} // namespace qxui
