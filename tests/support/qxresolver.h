#pragma once
// A host-name resolver for tests, installed for the object's lifetime: every
// name gets `address`, or with `error` set no address and that reason. A
// held resolver answers only once released: a lookup that stalls.

#include "platform/pg/pgresolve.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace qxtest {

class TestResolver
{
public:
    TestResolver(const QString &address, bool held, const QString &error = QString())
        : m_state(std::make_shared<State>())
    {
        m_state->held = held;
        const std::shared_ptr<State> state = m_state;
        pg::setResolver([state, address, error](const QString &host) {
            ++state->asked;
            {
                std::unique_lock<std::mutex> lock(state->m);
                state->cv.wait(lock, [&] { return !state->held; });
            }
            pg::HostAddresses r;
            if (error.isEmpty())
                r.addresses << address;
            else
                r.error = error + QStringLiteral(": ") + host;
            ++state->answered;
            return r;
        });
    }
    // Releases a held lookup and waits (with a deadline) until the worker
    // has answered, so no lookup outlives the test.
    ~TestResolver()
    {
        release();
        QTRY_VERIFY_WITH_TIMEOUT(m_state->answered == m_state->asked, 30000);
        pg::setResolver(nullptr);
    }
    TestResolver(const TestResolver &) = delete;
    TestResolver &operator=(const TestResolver &) = delete;

    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(m_state->m);
            m_state->held = false;
        }
        m_state->cv.notify_all();
    }
    int asked() const { return m_state->asked; }
    int answered() const { return m_state->answered; }

private:
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool held = false;
        std::atomic<int> asked{0}, answered{0};
    };
    std::shared_ptr<State> m_state;
};

} // namespace qxtest
