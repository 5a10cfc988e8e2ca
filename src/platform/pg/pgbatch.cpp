/*
 * Streams prepared executions to the server and matches the answers to them by order alone. A loop
 * alternates between queueing work and reading what has come, and a queue of expected answers,
 * filled by the sender and emptied by the reader, links the two. The first failure, whether from
 * the server, the client library or the callback, stops further sending, but the answers still due
 * are read before it is thrown, so that the session is usable again. Without pipeline mode the
 * same loop runs with one request outstanding at a time.
 */
#include "platform/pg/pgbatch.h"

#include "platform/pg/pgparams.h"
#include "platform/pg/pgwait.h"
#include "platform/pg/pgwaithooks.h"
#include "platform/pg/pgwaitwatch.h"

#include "platform/pg/pglibpq.h"

#include <QElapsedTimer>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace pg {

namespace {

using detail::ResultPtr;

// Executions queued per pass before the answers that came are read.
constexpr int kSendChunk = 256;

// What the stream waits for, in the order the server answers.
struct Pending {
    enum Kind { Prepare, Execute, Sync } kind;
    int item;   // the item executed, or the first item of a prepared text
};

// Serves a single run: the positions and flags are not reset. The items and the callback are held
// by reference, so the caller's objects must outlive run().
class BatchRun
{
public:
    BatchRun(Connection *conn, const QStringList &statements, const QVector<BatchItem> &items,
             const std::function<void(int, const BatchOutcome &)> &onDone)
        : m_conn(conn), m_items(items), m_onDone(onDone)
    {
        for (const QString &s : statements)
            m_texts.push_back(translateNamedParams(s).text.toUtf8());
    }

    void run(int *failedItem)
    {
        if (failedItem)
            *failedItem = -1;
        // An empty batch ends before the handle is asked for, so it does not touch the connection.
        if (m_items.isEmpty())
            return;
        m_c = detail::HandleAccess::require(*m_conn);
#ifdef LIBPQ_HAS_PIPELINING
        // If the mode is refused, the run falls back to one request at a time. Sending must not
        // block in a pipeline: with the server stuck writing answers nobody reads and the client
        // stuck writing requests, both would wait forever.
        m_pipelined = PQenterPipelineMode(m_c) == 1;
        if (m_pipelined)
            PQsetnonblocking(m_c, 1);
#endif
        for (;;) {
            send();
            if (m_abandoned || PQstatus(m_c) == CONNECTION_BAD)
                break;
            read();
            if (m_abandoned || PQstatus(m_c) == CONNECTION_BAD)
                break;
            if (finished())
                break;
            // More to queue and room to queue it: no reason to wait.
            const bool canQueue = m_pipelined && !m_flushPending && !m_syncSent;
            // Waiting makes sense only when an answer is due, none is complete and nothing more
            // can be queued. While a flush is pending, more executions would only pile up in
            // libpq's buffer.
            if (!m_pending.empty() && PQisBusy(m_c) && !canQueue)
                wait();
            else
                maybeYield();
            if (m_abandoned)
                break;
        }
        // Every item ran although a cancel was asked for: the request may
        // still be on its way (it would stop the session's next statement),
        // and an Esc that asked for it still stops the loop around the batch.
        const bool outrun = m_watch.cancelled() && !m_abandoned && !stopped() && PQstatus(m_c) != CONNECTION_BAD;
        if (outrun) {
            m_watch.awaitAnswer();
            m_watch.outrun();
        }
        // The progress shown in the status bar gives way to how it ended.
        if (m_statusShown)
            wait::setLoopEnd(m_watch.cancelled() && !outrun ? LoopEnd::Cancelled
                             : stopped() || PQstatus(m_c) == CONNECTION_BAD ? LoopEnd::Failed
                                                                           : LoopEnd::Done,
                             m_done, m_watch.elapsed());
        if (m_abandoned)
            m_conn->throwLost(detail::abandonedError());
        detail::throwIfBroken(m_conn, m_c, m_error.get());
#ifdef LIBPQ_HAS_PIPELINING
        // Pipeline mode can be left only once all answers are consumed, which finished() has
        // ensured by waiting for the sync.
        if (m_pipelined) {
            PQexitPipelineMode(m_c);
            PQsetnonblocking(m_c, 0);
        }
#endif
        // Set after the exits for a lost connection, so an abandoned run leaves the caller's index
        // at -1.
        if (failedItem)
            *failedItem = m_failedItem;
        detail::throwOutcome(m_c, m_thrown, m_error.get(), m_clientError);
    }

private:
    bool stopped() const { return m_error || m_thrown || !m_clientError.isEmpty(); }

    bool finished() const
    {
        if (!m_pending.empty())
            return false;
        // In a pipeline the sync is the last request, also after a failure; without one there is
        // no sync to wait for.
        return m_pipelined ? m_syncSent : (stopped() || m_next >= m_items.size());
    }

    void sendFailed()
    {
        // The first failure is kept. m_next still names the item being sent, as it advances only
        // after a successful send.
        if (m_clientError.isEmpty())
            m_clientError = QString::fromUtf8(PQerrorMessage(m_c)).trimmed();
        if (m_failedItem < 0)
            m_failedItem = m_next;
    }

    // Queues the next executions (one at a time without a pipeline).
    void send()
    {
        int sent = 0;
        // With 600 items in a pipeline, three passes queue 256, 256 and 88, and the last one adds
        // the sync. Without a pipeline the queue must be empty before the next request.
        while (!stopped() && m_next < m_items.size() && sent < kSendChunk && (m_pipelined || m_pending.empty())) {
            const BatchItem &item = m_items[m_next];
            const QByteArray &text = m_texts.at(size_t(item.statement));
            // Only the latest text stays prepared, so items using texts 0, 1, 0 cause three
            // prepares; items grouped by text cause fewer.
            if (item.statement != m_prepared) {
                // The unnamed statement: a text prepared anew replaces it,
                // and nothing is left on the server to clean up.
                if (!PQsendPrepare(m_c, "", text.constData(), 0, nullptr)) {
                    sendFailed();
                    break;
                }
                m_pending.push_back({Pending::Prepare, m_next});
                m_prepared = item.statement;
                if (!m_pipelined)
                    break;
            }
            m_values.clear();
            // A null pointer binds SQL NULL. The pointers lead into the item's own values, which
            // stay alive during the call.
            for (const Value &v : item.params)
                m_values.push_back(v ? v->constData() : nullptr);
            if (!PQsendQueryPrepared(m_c, "", int(m_values.size()), m_values.data(), nullptr, nullptr, 0)) {
                sendFailed();
                break;
            }
            m_pending.push_back({Pending::Execute, m_next});
            ++m_next;
            ++sent;
        }
#ifdef LIBPQ_HAS_PIPELINING
        // A failed run needs the sync as well: the server skips everything after an error until it
        // meets one.
        if (m_pipelined && !m_syncSent && (stopped() || m_next >= m_items.size())) {
            if (PQpipelineSync(m_c))
                m_pending.push_back({Pending::Sync, -1});
            else
                sendFailed();
            m_syncSent = true;
        }
        if (m_pipelined)
            m_flushPending = PQflush(m_c) == 1;
#endif
    }

    // Takes every answer that has come.
    void read()
    {
        if (!PQconsumeInput(m_c))
            return;   // the caller sees the broken connection
        // PQgetResult would block while libpq is busy, hence the check before each call. A prepare
        // or an execution gives its result and then a null, and the null removes its entry; the
        // sync gives one result without a null and is removed by that.
        while (!m_pending.empty() && !PQisBusy(m_c)) {
            PGresult *raw = PQgetResult(m_c);
            const Pending at = m_pending.front();
            if (!raw) {
                // The end of one statement's answers.
                if (at.kind == Pending::Sync)
                    break;
                m_pending.pop_front();
                continue;
            }
            ResultPtr res(raw);
            switch (PQresultStatus(raw)) {
#ifdef LIBPQ_HAS_PIPELINING
            case PGRES_PIPELINE_SYNC:
                m_pending.pop_front();
                break;
            // A skipped execution: the null that follows removes its entry.
            case PGRES_PIPELINE_ABORTED:
                break;
#endif
            case PGRES_TUPLES_OK:
            case PGRES_COMMAND_OK:
                // A prepare also answers COMMAND_OK, so the kind is checked. After a throwing
                // callback, executions already queued may still succeed on the server, but they
                // are not reported.
                if (at.kind == Pending::Execute && !stopped())
                    done(at.item, raw);
                break;
            case PGRES_FATAL_ERROR:
            case PGRES_NONFATAL_ERROR:
            case PGRES_BAD_RESPONSE:
                if (!stopped()) {
                    m_error = std::move(res);
                    m_failedItem = at.item;
                }
                break;
            default:
                break;
            }
            if (PQstatus(m_c) == CONNECTION_BAD)
                return;
        }
    }

    void done(int item, const PGresult *res)
    {
        BatchOutcome out;
        // PQcmdTuples gives the count as text, "3" for "INSERT 0 3", and an empty text for
        // commands without a count, which becomes 0.
        out.rowsAffected = QByteArray(PQcmdTuples(const_cast<PGresult *>(res))).toLongLong();
        if (PQntuples(res) > 0) {
            const int n = PQnfields(res);
            out.row.reserve(n);
            for (int i = 0; i < n; ++i)
                out.row.append(PQgetisnull(res, 0, i) ? Value()
                                                      : Value(QByteArray(PQgetvalue(res, 0, i), PQgetlength(res, 0, i))));
        }
        ++m_done;
        try {
            if (RowStore *rows = m_items[item].rows)
                keepRows(*rows, res);
            if (m_onDone)
                m_onDone(item, out);
        } catch (...) {
            // Held until the stream is drained; unwinding here would leave the session in pipeline
            // mode with unread answers.
            m_thrown = std::current_exception();
            m_failedItem = item;
        }
    }

    static void keepRows(RowStore &rows, const PGresult *res)
    {
        rows.clear();
        rows.setFields(detail::fieldDefsOf(res));
        const int n = PQnfields(res);
        std::vector<const char *> values(size_t(n), nullptr);
        std::vector<int> lengths(size_t(n), 0);
        for (int r = 0, count = PQntuples(res); r < count; ++r) {
            for (int i = 0; i < n; ++i) {
                lengths[size_t(i)] = PQgetlength(res, r, i);
                // NULL and an empty text both have length 0, so only then is the null flag asked
                // for.
                values[size_t(i)] = lengths[size_t(i)] == 0 && PQgetisnull(res, r, i) ? nullptr : PQgetvalue(res, r, i);
            }
            rows.appendRow(values.data(), lengths.data());
        }
    }

    // Waits a little for the server, keeping the window alive.
    void wait()
    {
        pollfd pfd;
        pfd.fd = PQsocket(m_c);
        // POLLOUT is asked for only with unsent data; a socket is nearly always writable, and the
        // poll would otherwise return at once and spin.
        pfd.events = short(POLLIN | (m_flushPending ? POLLOUT : 0));
        pfd.revents = 0;
        if (pfd.fd >= 0 && qx_poll(&pfd, 1, 20) > 0 && (pfd.revents & POLLIN))
            m_watch.noteInput();
        maybeYield();
    }

    void maybeYield()
    {
        if (m_watch.look([this] {
                wait::setProgress(m_done, m_items.size());
                m_statusShown = true;
            }))
            m_abandoned = true;
    }

    Connection *m_conn;
    const QVector<BatchItem> &m_items;
    const std::function<void(int, const BatchOutcome &)> &m_onDone;
    std::vector<QByteArray> m_texts;
    std::vector<const char *> m_values;
    std::deque<Pending> m_pending;
    PGconn *m_c = nullptr;
    bool m_pipelined = false;
    bool m_syncSent = false;
    bool m_flushPending = false;
    bool m_abandoned = false;
    bool m_statusShown = false;
    int m_next = 0;
    int m_done = 0;
    int m_prepared = -1;
    int m_failedItem = -1;
    ResultPtr m_error;
    QString m_clientError;
    std::exception_ptr m_thrown;
    // Initialised from m_conn, which must therefore stay declared before it.
    detail::WaitWatch m_watch{m_conn};
};

} // namespace

void runBatch(Connection *conn, const QStringList &statements, const QVector<BatchItem> &items,
              const std::function<void(int, const BatchOutcome &)> &onDone, int *failedItem)
{
    BatchRun(conn, statements, items, onDone).run(failedItem);
}

} // namespace pg
