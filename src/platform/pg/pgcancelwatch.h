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
    // Esc gives the connection up.
    void send();
    bool sent() const { return m_sent; }
    // Data came in from the server.
    void noteInput();
    // Whether the wait after the request has lasted its bound.
    bool timedOut();
    // A request still on its way would stop the session's next statement:
    // its answer is waited for, the grace time at most.
    void awaitAnswer();

private:
    Connection *m_conn;
    bool m_sent = false;
    QElapsedTimer m_clock;
    std::shared_ptr<std::atomic<int>> m_state;
    qint64 m_answeredAt = -1;
    qint64 m_lastInputAt = -1;
};

} // namespace pg::detail
