#pragma once
// A TCP relay between the program and the test server, for the network
// faults a test needs: it forwards bytes both ways until stall() is called;
// from then on it accepts connections but forwards nothing (a server that
// has gone quiet, or a network that drops everything), until resume().
// reset() breaks the links open now as a network that resets them does.
// It runs on a thread of its own, so a test's main thread may block on it.

#include <QString>

#include <atomic>
#include <thread>

namespace qxtest {

class TcpRelay
{
public:
    // Relays to the test server (127.0.0.1 and its port).
    TcpRelay();
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    quint16 port() const { return m_port; }
    void stall() { m_forwarding = false; }
    // Stalls only the connections open now; those made later (a cancel
    // request, say) are still relayed. Returns once the relay has done it.
    void stallOpen();
    // Stalls the connections accepted from now on (a cancel request on its
    // way, say); those open now are still relayed.
    void stallNew() { m_stallNew = true; }
    // Resets the connections open now: the program's end of each gets a TCP
    // reset (whatever was still in flight is dropped), the server's end is
    // closed. Later connections are relayed. Returns once the relay has done
    // it, so it may be called from the thread the program waits on.
    void reset();
    // Ends every kind of stall.
    void resume();
    // Connections accepted so far (a stalled log-on counts once it is accepted).
    int accepted() const { return m_accepted; }

private:
    void loop();
    // Wakes the relay's thread and waits until it has done what was asked.
    void ask(std::atomic<int> &asked, const std::atomic<int> &done, const char *failure);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    quint16 m_upstream = 0;
    std::atomic<bool> m_forwarding{true};
    std::atomic<bool> m_stallNew{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_stallOpenAsked{0};
    std::atomic<int> m_stallOpenDone{0};
    std::atomic<int> m_resumeAsked{0};
    std::atomic<int> m_resetAsked{0};
    std::atomic<int> m_resetDone{0};
    std::thread m_thread;
};

} // namespace qxtest
