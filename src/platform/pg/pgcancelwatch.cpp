/*
 * Sends a cancel request for a running statement and bounds the time spent waiting afterwards;
 * send() must come before timedOut(), since it starts the clock and sets the state that timedOut()
 * reads.
 */
#include "platform/pg/pgcancelwatch.h"

#include "platform/pg/pgwaithooks.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pg::detail {

void CancelWatch::send(bool byEscape)
{
    m_sent = true;
    m_byEscape = byEscape;
    m_clock.start();
    wait::clearEscape();
    m_state = m_conn->cancel();
    wait::setStatusText(QStringLiteral("サーバーの応答を待っています... もう一度 [ESC]キーを押すと接続を切断します"));
}

void CancelWatch::noteInput()
{
    if (m_sent)
        m_lastInputAt = m_clock.elapsed();
}

bool CancelWatch::timedOut()
{
    const qint64 grace = m_conn->cancelGrace();
    if (*m_state != Connection::CancelAnswered)
        return m_clock.elapsed() >= grace;
    const qint64 now = m_clock.elapsed();
    if (m_answeredAt < 0)
        m_answeredAt = now;
    // With a grace of 5000 ms, an answer first seen at 1200 and data last noted at 3000, the bound
    // is reached at 8000; later input pushes it further out.
    return now - std::max(m_answeredAt, m_lastInputAt) >= grace;
}

void CancelWatch::awaitAnswer()
{
    if (!m_sent || !m_state)
        return;
    QElapsedTimer waited;
    waited.start();
    while (*m_state == Connection::CancelPending && waited.elapsed() < m_conn->cancelGrace()) {
        wait::pump();
        // the answer comes on another thread: no need to spin for it
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CancelWatch::outrun()
{
    if (m_sent && m_byEscape)
        wait::noteEscape();
}

} // namespace pg::detail
