#include "pgwaitwatch.h"

#include "pgconnection.h"

namespace pg::detail {

namespace {
// Time between two looks at the window (painting, Esc).
constexpr qint64 kLookMs = 40;
} // namespace

WaitWatch::WaitWatch(Connection *conn) : m_conn(conn)
{
    m_clock.start();
}

bool WaitWatch::look(const std::function<void()> &progress)
{
    if (m_abandoned || m_clock.elapsed() - m_lastLook < kLookMs)
        return false;
    if (!m_busy)
        m_busy.emplace();
    if (!m_cancelAt && progress)
        progress();
    const bool escape = wait::escapePressed();
    if (!m_cancelAt) {
        if (escape) {
            wait::clearEscape();
            m_cancelAt = m_clock.elapsed();
            m_conn->cancel();
            wait::setStatusText(QStringLiteral("サーバーの応答を待っています... もう一度 [ESC]キーを押すと接続を切断します"));
        }
    } else if (escape || m_clock.elapsed() - std::max(*m_cancelAt, m_lastInputAt) >= m_conn->cancelGrace()) {
        wait::clearEscape();
        m_abandoned = true;
        m_conn->abandon();
        m_lastLook = m_clock.elapsed();
        return true;
    }
    m_lastLook = m_clock.elapsed();
    return false;
}

} // namespace pg::detail
