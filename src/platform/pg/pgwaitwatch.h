#pragma once
// The look at the window that a long wait on the server takes now and then:
// the window is kept painting, a first Esc asks the server to cancel the
// statement, and a second Esc, or the cancel's bound run out (see
// pgcancelwatch.h), gives the connection up.

#include "platform/pg/pgcancelwatch.h"
#include "platform/pg/pgwaithooks.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace pg {

class Connection;

namespace detail {

class WaitWatch
{
public:
    explicit WaitWatch(Connection *conn);

    // Data came from the server (the grace time counts from the last).
    void noteInput() { m_cancel.noteInput(); }
    // Looks at the window when the last look is a while ago; `progress`
    // (when given) writes the progress text while no cancel is pending.
    // Returns true when the connection was given up just now.
    bool look(const std::function<void()> &progress = {});
    // The same look at once, whatever the time since the last: a wait that
    // begins with a window not painted yet paints it while the server
    // starts on the statement, not before the statement goes out.
    bool lookNow(const std::function<void()> &progress = {});
    bool abandoned() const { return m_abandoned; }
    // Whether the user asked for a cancel, and the time since the wait began.
    bool cancelled() const { return m_cancel.sent(); }
    qint64 elapsed() const { return m_clock.elapsed(); }
    // Asks the server to cancel for the caller's own reason (once).
    void cancel()
    {
        if (!m_cancel.sent())
            m_cancel.send(false);
    }
    // Waits for a cancel still on its way (see CancelWatch::awaitAnswer).
    void awaitAnswer() { m_cancel.awaitAnswer(); }
    // The statement ended normally (see CancelWatch::outrun).
    void outrun() { m_cancel.outrun(); }
    // The wait is over: the busy cursor goes.
    void done() { m_busy.reset(); }

private:
    Connection *m_conn;
    QElapsedTimer m_clock;
    qint64 m_lastLook = 0;
    CancelWatch m_cancel;
    std::optional<wait::Busy> m_busy;
    bool m_abandoned = false;
};

} // namespace detail
} // namespace pg
