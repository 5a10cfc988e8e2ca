#include "platform/ui/qxtoolkeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace qxui {

namespace {

// Watches the keys of the whole application and acts on those meant for the
// window's buttons before anyone else sees them: the shortcuts would give
// the main window's menu letters first, and a control with the focus that
// takes the key as input (the SQL editor types the letter) last.
class ToolBarKeyFilter : public QObject
{
public:
    ToolBarKeyFilter(QWidget *window, const QList<QToolBar *> &bars)
        : QObject(window), FWindow(window)
    {
        for (QToolBar *bar : bars)
            FBars << bar;
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(e);
        if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || !o->isWidgetType())
            return false;
        // Only a key for a control of this window (a key nobody takes comes
        // again on its way up to the parents: it is answered the same).
        auto *w = static_cast<QWidget *>(o);
        if (w != FWindow && !FWindow->isAncestorOf(w))
            return false;
        const Target t = owner(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(ke->key()))));
        if (!t.action && !t.button)
            return false;
        // Overriding the shortcuts makes the key come as a key press, which
        // is then taken here before the control with the focus sees it.
        if (type == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        // A held key does not repeat the command.
        if (ke->isAutoRepeat())
            return true;
        // As a click on the button: a button that opens a menu opens it. A
        // button the bar has no room for leaves its action to run alone.
        if (t.button && t.button->isVisible()) {
            if (t.button->isEnabled())
                t.button->click();
        } else if (t.action && t.action->isEnabled()) {
            t.action->trigger();
        }
        return true;
    }

private:
    static bool menuUses(const QMenuBar *menus, const QKeySequence &key)
    {
        if (!menus || !menus->isVisible())
            return false;
        for (const QAction *m : menus->actions())
            if (m->isVisible() && QKeySequence::mnemonic(m->text()) == key)
                return true;
        return false;
    }

    // What answers `key`: a button of a bar, with its action when it was
    // made for one (none for a button the bar holds with a caption of its
    // own).
    struct Target {
        QAction *action = nullptr;
        QAbstractButton *button = nullptr;
    };
    Target owner(const QKeySequence &key) const
    {
        if (key.isEmpty())
            return {};
        for (const QMenuBar *menus : FWindow->findChildren<QMenuBar *>())
            if (menuUses(menus, key))
                return {};
        // The window's own menu standing in the main window's bar keeps
        // its letter too.
        for (const QMenu *m : FWindow->findChildren<QMenu *>()) {
            const QAction *entry = m->menuAction();
            if (!entry->isVisible() || QKeySequence::mnemonic(entry->text()) != key)
                continue;
            for (const QObject *o : entry->associatedObjects())
                if (const auto *bar = qobject_cast<const QMenuBar *>(o); bar && bar->isVisible())
                    return {};
        }
        for (const QToolBar *bar : FBars) {
            if (!bar || !bar->isVisible())
                continue;
            for (QAction *a : bar->actions()) {
                if (!a->isVisible() || a->isSeparator())
                    continue;
                // The caption the button shows: a window may give a button
                // made for an action a caption of its own.
                auto *b = qobject_cast<QAbstractButton *>(bar->widgetForAction(a));
                QKeySequence letter = b ? QKeySequence::mnemonic(b->text()) : QKeySequence();
                if (letter.isEmpty())
                    letter = QKeySequence::mnemonic(a->text());
                if (letter != key)
                    continue;
                auto *made = qobject_cast<QToolButton *>(b);
                return {!b || (made && made->defaultAction() == a) ? a : nullptr, b};
            }
        }
        return {};
    }

    QWidget *FWindow;
    QList<QPointer<QToolBar>> FBars;
};

} // namespace

void ToolBarKeys(QWidget *window, const QList<QToolBar *> &bars)
{
    new ToolBarKeyFilter(window, bars);
}

} // namespace qxui
