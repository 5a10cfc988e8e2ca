#pragma once
// The cancel side of a wait on the server: the request sent (Esc, or the
// caller's own reason), and the bound on what follows it. The request gets
// the connection's grace time to be answered; once the server has taken it,
// the statement's end gets the grace time again, counted from the answer or
// from the last data that came in (a session's own path can stall while the
// cancel travels freely, and then the end would never come).

#include "platform/pg/pgconnection.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>

namespace pg::detail {

class CancelWatch
{
public:
    explicit CancelWatch(Connection *conn) : m_conn(conn) {}

    // Sends the cancel request and says in the status bar that a second
    // Esc gives the connection up. `byEscape`: the user asked for it (the
    // Esc is taken: it does not also give the connection up).
    void send(bool byEscape);
    bool sent() const { return m_sent; }
    // Data came in from the server.
    void noteInput();
    // Whether the wait after the request has lasted its bound.
    bool timedOut();
    // A request still on its way would stop the session's next statement:
    // its answer is waited for, the grace time at most.
    void awaitAnswer();
    // The statement ended normally: the cancel came too late to stop it.
    // When an Esc asked for the cancel, the Esc is noted again, so that a
    // loop of statements around this one (a batch run, rows made in slices)
    // still stops; a statement that was cancelled leaves it taken.
    void outrun();

private:
    Connection *m_conn;
    bool m_sent = false;
    bool m_byEscape = false;
    QElapsedTimer m_clock;
    std::shared_ptr<std::atomic<int>> m_state;
    qint64 m_answeredAt = -1;
    qint64 m_lastInputAt = -1;
};

} // namespace pg::detail
