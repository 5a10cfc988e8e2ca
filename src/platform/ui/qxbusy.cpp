#include "platform/ui/qxbusy.h"

#include "platform/base/qxwords.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>

namespace qxui {

namespace {

bool keysQueued(const QEvent *event);
void queueInput(const QEvent *event);
bool answering(QObject *target);

// Swallows keyboard and mouse input while a busy loop runs, noting Esc.
class InputFilter : public QObject
{
public:
    bool escape = false;
    bool stop = false;   // a stop of the wait asked by a window (askStop)

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->key() == Qt::Key_Escape)
                escape = true;
            else if (answering(target))
                return false;
            else if (keysQueued(event))
                queueInput(event);
            else if (keysQueued(nullptr))
                return false;   // a kept key being handed over
            return true;
        }
        case QEvent::InputMethod:
            if (!keysQueued(event) || answering(target))
                return false;
            queueInput(event);
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close:
            return !answering(target);
        case QEvent::ContextMenu:
            // a menu opened now would not answer: it is a window of its own
            return true;
        default:
            return false;
        }
    }
};

struct State {
    int depth = 0;
    InputFilter *filter = nullptr;
    StatusSink sink;
    bool escapeOutside = false; // noted without a scope
    int keyQueues = 0;
    bool replaying = false;
    const QEvent *handing = nullptr;   // the kept key being handed over now
    std::deque<std::unique_ptr<QEvent>> keys;
    QList<QPointer<QWidget>> answering;   // windows that keep answering
};

State &state()
{
    static State s;
    return s;
}

// Whether `event` (any, for none) is to be kept rather than swallowed: not
// the kept key being handed over.
bool keysQueued(const QEvent *event)
{
    const State &s = state();
    return (s.keyQueues > 0 || s.replaying) && (!event || event != s.handing);
}

void queueInput(const QEvent *event)
{
    state().keys.emplace_back(event->clone());
}

// Whether `target` (a widget, or the native window an event reaches first)
// belongs to a window that keeps answering during busy loops. Esc is
// never let through to it: it stays the cancel of the wait.
bool answering(QObject *target)
{
    const QList<QPointer<QWidget>> &windows = state().answering;
    if (windows.isEmpty() || !target)
        return false;
    if (target->isWidgetType()) {
        const QWidget *window = static_cast<QWidget *>(target)->window();
        return std::any_of(windows.begin(), windows.end(), [window](const QPointer<QWidget> &w) { return w == window; });
    }
    if (auto *handle = qobject_cast<QWindow *>(target))
        return std::any_of(windows.begin(), windows.end(),
                           [handle](const QPointer<QWidget> &w) { return w && w->windowHandle() == handle; });
    return false;
}

} // namespace

BusyScope::BusyScope()
{
    State &s = state();
    if (s.depth++ == 0 && qApp) {
        s.escapeOutside = false;
        s.filter = new InputFilter;
        qApp->installEventFilter(s.filter);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

BusyScope::~BusyScope()
{
    State &s = state();
    if (--s.depth == 0 && s.filter) {
        qApp->removeEventFilter(s.filter);
        delete s.filter;
        s.filter = nullptr;
        QApplication::restoreOverrideCursor();
    }
}

BusyPause::BusyPause()
{
    State &s = state();
    m_depth = s.depth;
    m_filter = s.filter;
    if (qApp)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    if (m_depth == 0)
        return;
    if (s.filter && qApp)
        qApp->removeEventFilter(s.filter);
    // Busy scopes opened meanwhile start afresh.
    s.depth = 0;
    s.filter = nullptr;
}

BusyPause::~BusyPause()
{
    if (qApp)
        QApplication::restoreOverrideCursor();
    if (m_depth == 0)
        return;
    State &s = state();
    s.depth = m_depth;
    s.filter = static_cast<InputFilter *>(m_filter);
    if (s.filter && qApp)
        qApp->installEventFilter(s.filter);
}

KeyQueue::KeyQueue()
{
    ++state().keyQueues;
}

KeyQueue::~KeyQueue()
{
    State &s = state();
    if (--s.keyQueues > 0 || s.replaying)
        return;
    // Keys typed while these are handed over queue up behind them.
    s.replaying = true;
    while (!s.keys.empty()) {
        std::unique_ptr<QEvent> e = std::move(s.keys.front());
        s.keys.pop_front();
        s.handing = e.get();
        try {
            if (QWidget *w = QApplication::focusWidget())
                QCoreApplication::sendEvent(w, e.get());
        } catch (...) {
            // The key's own command failed; the keys after it still count.
        }
        s.handing = nullptr;
    }
    s.replaying = false;
}

void keepAnswering(QWidget *window)
{
    QList<QPointer<QWidget>> &windows = state().answering;
    windows.removeIf([window](const QPointer<QWidget> &w) { return w.isNull() || w == window; });
    if (window)
        windows.append(window);
}

void stopAnswering(QWidget *window)
{
    state().answering.removeIf([window](const QPointer<QWidget> &w) { return w.isNull() || w == window; });
}

void pump()
{
    if (qApp)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool escapePressed()
{
    State &s = state();
    if (s.filter || !qApp) {
        pump();
        return s.escapeOutside || (s.filter && s.filter->escape);
    }
    // A loop that runs without a busy scope: look at the pending input the
    // same way for the time of this call, so an Esc waiting in the queue is
    // seen (and no other input starts a command inside the loop).
    InputFilter probe;
    qApp->installEventFilter(&probe);
    pump();
    qApp->removeEventFilter(&probe);
    return s.escapeOutside || probe.escape;
}

bool escapeSeen()
{
    const State &s = state();
    return s.escapeOutside || (s.filter && s.filter->escape);
}

void clearEscape()
{
    State &s = state();
    s.escapeOutside = false;
    if (s.filter)
        s.filter->escape = false;
}

void noteEscape()
{
    State &s = state();
    if (s.filter)
        s.filter->escape = true;
    else
        s.escapeOutside = true;
}

bool busy()
{
    return state().filter != nullptr;
}

void askStop()
{
    if (InputFilter *f = state().filter)
        f->stop = true;
}

bool takeStop()
{
    InputFilter *f = state().filter;
    if (!f || !f->stop)
        return false;
    f->stop = false;
    return true;
}

void setStatusSink(StatusSink sink)
{
    state().sink = std::move(sink);
}

void setStatusText(const QString &text)
{
    if (state().sink)
        state().sink(text);
}

void setProgress(qint64 count, qint64 total)
{
    if (total >= 0)
        setStatusText(QStringLiteral("%1 / %2 [ESC]キーを押すと処理を中断").arg(count).arg(total));
    else
        setStatusText(QStringLiteral("%1件処理中... [ESC]キーを押すと処理を中断").arg(count));
}

QString elapsedText(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

void setLoopEnd(LoopEnd how, qint64 count, qint64 elapsedMs)
{
    QString what;
    switch (how) {
    case LoopEnd::Done:
        what = QStringLiteral("%1件処理しました。").arg(count);
        break;
    case LoopEnd::Cancelled:
        what = QStringLiteral("処理を中断しました（%1件処理済み）。").arg(count);
        break;
    case LoopEnd::Failed:
        what = QStringLiteral("エラーのため処理を終了しました（%1件処理済み）。").arg(count);
        break;
    }
    setStatusText(what + QString::fromUtf8(qxwords::ElapsedTimeLabel) + elapsedText(elapsedMs));
}

} // namespace qxui

qxui::WaitCursor::WaitCursor()
{
    if (qApp)
        QApplication::setOverrideCursor(Qt::BusyCursor);
}

qxui::WaitCursor::~WaitCursor()
{
    if (qApp)
        QApplication::restoreOverrideCursor();
}
