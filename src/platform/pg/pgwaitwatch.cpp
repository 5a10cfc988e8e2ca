#include "platform/pg/pgwaitwatch.h"

#include "platform/pg/pgconnection.h"

namespace pg::detail {

namespace {
// Time between two looks at the window (painting, Esc).
constexpr qint64 kLookMs = 40;
} // namespace

WaitWatch::WaitWatch(Connection *conn) : m_conn(conn), m_cancel(conn)
{
    m_clock.start();
}

bool WaitWatch::look(const std::function<void()> &progress)
{
    if (m_abandoned || m_clock.elapsed() - m_lastLook < kLookMs)
        return false;
    m_lastLook = m_clock.elapsed();
    if (!m_busy)
        m_busy.emplace();
    if (!m_cancel.sent() && progress)
        progress();
    const bool escape = wait::escapePressed();
    // a stop asked by a window cancels as a first Esc would, and no more
    const bool stop = wait::takeStop();
    if (!m_cancel.sent()) {
        if (escape || stop)
            m_cancel.send(escape);
    } else if (escape || m_cancel.timedOut()) {
        wait::clearEscape();
        m_abandoned = true;
        m_conn->abandon();
        return true;
    }
    return false;
}

bool WaitWatch::lookNow(const std::function<void()> &progress)
{
    m_lastLook = m_clock.elapsed() - kLookMs;
    return look(progress);
}

} // namespace pg::detail
