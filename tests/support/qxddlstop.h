#pragma once
// A user who stops a script run: once the peer sees the run's statement
// wait on the lock it holds, 中止 of the script window is clicked, once.
// A run that does not stop gets the lock after 15 s (the peer ends its
// transaction), so that the test fails instead of waiting for ever.

#include "editors/ddlrun/fddlexec.h"
#include "qxtest.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace qxtest {

class StopWhenWaiting
{
public:
    // `waiting` counts the run's waiting locks; `release` ends the peer's
    // transaction (ROLLBACK or COMMIT)
    StopWhenWaiting(Peer &peer, QString waiting, QString release = QStringLiteral("ROLLBACK"))
        : m_peer(peer), m_waiting(std::move(waiting)), m_release(std::move(release))
    {
        QObject::connect(&m_user, &QTimer::timeout, [this] {
            TfrmDDLExec *w = TfrmDDLExec::Current();
            if (!m_clicked && w && !w->EndProc() && m_peer.number(m_waiting) > 0) {
                m_clicked = true;
                QTest::mouseClick(w->btnCancel, Qt::LeftButton, {}, w->btnCancel->rect().center());
            }
            if (!m_released && m_clock.elapsed() > 15000) {
                m_released = true;
                m_peer.exec(m_release);
            }
        });
    }

    void start()
    {
        m_clock.start();
        m_user.start(10);
    }
    // Stops watching; true when the run ended while the lock was still held
    // (the peer's transaction is ended now).
    bool stopUnderLock()
    {
        m_user.stop();
        if (m_released)
            return false;
        m_released = m_peer.exec(m_release);
        return true;
    }
    bool clicked() const { return m_clicked; }

private:
    Peer &m_peer;
    const QString m_waiting, m_release;
    QTimer m_user;
    QElapsedTimer m_clock;
    bool m_clicked = false, m_released = false;
};

} // namespace qxtest
