/*
 * Carries bytes between local clients and the test server on one background thread, in rounds of
 * poll. The connection list lives inside that thread's loop, so it needs no lock: other threads
 * only set atomic flags or raise request counters, which the loop compares with what it has
 * already served. A byte written to a pipe cuts the poll short when a caller waits for an answer
 * or for the thread to end. The sockets block, so the loop reads one only after poll has reported
 * it.
 */
#include "qxrelay.h"

#include "qxtest.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace qxtest {

namespace {

struct Pair {
    int client = -1;
    int server = -1;   // -1 until the first forwarding moment
    bool stalled = false;
};

// Returns a connected socket that the caller must close, or -1; the loop then drops the pair
// unless it is stalled.
int connectUpstream(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Moves what is readable on `from` to `to`; false when `from` closed or failed.
bool pump(int from, int to)
{
    char buf[16384];
    const ssize_t n = ::recv(from, buf, sizeof buf, 0);
    if (n <= 0)
        return false;
    // send may take only part of the buffer: of 16384 bytes with 10000 taken, the next turn sends
    // the 6384 left. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE
    // that would end the test program.
    ssize_t off = 0;
    while (off < n) {
        const ssize_t w = ::send(to, buf + off, size_t(n - off), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        off += w;
    }
    return true;
}

} // namespace

TcpRelay::TcpRelay()
{
    m_upstream = quint16(server().port.toUInt());
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the system choose a free port, which getsockname then reads back.
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0 || ::pipe(m_wake) != 0)
        throw std::runtime_error("the relay cannot listen");
    m_port = ntohs(a.sin_port);
    // Started last, since the loop uses the listening socket and the pipe at once.
    m_thread = std::thread([this] { loop(); });
}

TcpRelay::~TcpRelay()
{
    // Set before the wake byte, so the woken loop sees it; the descriptors are closed only after
    // the join, when nothing polls them any more.
    m_stop = true;
    const char c = 0;
    (void)!::write(m_wake[1], &c, 1);
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void TcpRelay::ask(std::atomic<int> &asked, const std::atomic<int> &done, const char *failure)
{
    // The request's number: for a third reset `asked` becomes 3, and the wait lasts until the loop
    // has raised `done` from 2 to 3, or gives up after at least ten seconds.
    const int n = ++asked;
    const char c = 0;
    (void)!::write(m_wake[1], &c, 1);
    for (int i = 0; i < 10000 && done < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (done < n)
        throw std::runtime_error(failure);
}

void TcpRelay::stallOpen()
{
    ask(m_stallOpenAsked, m_stallOpenDone, "the relay did not stall its connections");
}

void TcpRelay::reset()
{
    ask(m_resetAsked, m_resetDone, "the relay did not reset its connections");
}

void TcpRelay::resume()
{
    m_stallNew = false;
    // Sends no wake byte and does not wait; the loop notices at its next round, which the 20 ms
    // poll timeout brings on even when nothing arrives.
    ++m_resumeAsked;
    m_forwarding = true;
}

void TcpRelay::loop()
{
    std::vector<Pair> pairs;
    int resumed = 0;
    while (!m_stop) {
        if (m_resumeAsked != resumed) {
            resumed = m_resumeAsked;
            for (Pair &p : pairs)
                p.stalled = false;
        }
        if (m_resetDone != m_resetAsked) {
            for (Pair &p : pairs) {
                // a zero linger turns the close into a reset
                const linger hard{1, 0};
                ::setsockopt(p.client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                ::close(p.client);
                if (p.server >= 0)
                    ::close(p.server);
            }
            pairs.clear();
            // Written after the closing, because ask() returns as soon as it sees this number.
            m_resetDone = int(m_resetAsked);
        }
        if (m_stallOpenDone != m_stallOpenAsked) {
            for (Pair &p : pairs)
                p.stalled = true;
            m_stallOpenDone = int(m_stallOpenAsked);
        }
        // Read once per round, so that the poll list and the code that indexes it agree even if
        // stall() is called in between.
        const bool forwarding = m_forwarding;
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listen, POLLIN, 0});
        if (forwarding) {
            for (Pair &p : pairs) {
                if (p.server < 0)
                    p.server = connectUpstream(m_upstream);
                // A stalled pair is not looked at (poll skips a negative fd).
                fds.push_back({p.stalled ? -1 : p.client, POLLIN, 0});
                fds.push_back({p.stalled ? -1 : p.server, POLLIN, 0});
            }
        }
        // While stalled the sockets are not read: whatever arrives waits in
        // the system's buffers, as on a network that has stopped.
        ::poll(fds.data(), nfds_t(fds.size()), 20);
        // Emptied here, or the pipe would stay readable and every later poll would return at once.
        if (fds[0].revents & POLLIN) {
            char drop[64];
            (void)!::read(m_wake[0], drop, sizeof drop);
        }
        // Counted before accept adds a pair, as a new pair has no entries in `fds`.
        const size_t polled = forwarding ? pairs.size() : 0;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd >= 0) {
                pairs.push_back({fd, -1, m_stallNew});
                ++m_accepted;
            }
        }
        if (!forwarding)
            continue;
        std::vector<Pair> keep;
        for (size_t i = polled; i < pairs.size(); ++i)
            keep.push_back(pairs[i]);   // accepted just now: served from the next round
        for (size_t i = 0; i < polled; ++i) {
            // Entries 0 and 1 are the pipe and the listener, so pair 0 has 2 and 3, pair 1 has 4
            // and 5.
            const pollfd &c = fds[2 + 2 * i];
            const pollfd &s = fds[3 + 2 * i];
            bool ok = pairs[i].server >= 0;
            if (pairs[i].stalled) {
                keep.push_back(pairs[i]);
                continue;
            }
            // A hang-up goes through pump too, so bytes that came before it are still forwarded;
            // the pair ends when recv returns 0 or fails.
            if (ok && (c.revents & (POLLIN | POLLHUP | POLLERR)))
                ok = pump(pairs[i].client, pairs[i].server);
            if (ok && (s.revents & (POLLIN | POLLHUP | POLLERR)))
                ok = pump(pairs[i].server, pairs[i].client);
            if (ok) {
                keep.push_back(pairs[i]);
            } else {
                ::close(pairs[i].client);
                if (pairs[i].server >= 0)
                    ::close(pairs[i].server);
            }
        }
        pairs.swap(keep);
    }
    for (Pair &p : pairs) {
        ::close(p.client);
        if (p.server >= 0)
            ::close(p.server);
    }
}

} // namespace qxtest
