#include "platform/pg/pgcopy.h"

#include "platform/pg/pgcopyin.h"
#include "platform/pg/pgwait.h"
#include "platform/pg/pgwaitwatch.h"

#include "platform/pg/pglibpq.h"

#include <exception>
#include <vector>

namespace pg {

namespace {

using detail::ResultPtr;

// The piece read from the caller's source for one send.
constexpr qint64 kPiece = 256 * 1024;

const char kCopySavepoint[] = "qx_copy_sp";

// Whether a statement of ours inside the user's block runs under a
// savepoint of its own, so that its failure leaves the block usable.
bool needsSavepoint(Connection *conn)
{
    return conn->statementSavepoints()
           && PQtransactionStatus(detail::HandleAccess::require(*conn)) == PQTRANS_INTRANS;
}

// Ends the savepoint a COPY ran under: kept on success, rolled back to on
// failure.
void endSavepoint(Connection *conn, bool failed)
{
    if (failed)
        detail::runQuiet(conn, QByteArray("ROLLBACK TO SAVEPOINT ") + kCopySavepoint + "; RELEASE SAVEPOINT "
                                   + kCopySavepoint);
    else
        detail::runControl(conn, QByteArray("RELEASE SAVEPOINT ") + kCopySavepoint);
}

// One COPY … TO STDOUT on the wire: sends the statement, waits for its
// answers with the window painting, cancels on Esc, and gives the
// connection up when the end of a cancelled statement does not come within
// the grace time.
class CopyRun
{
public:
    CopyRun(Connection *conn, const QString &sql) : m_conn(conn), m_sql(sql.toUtf8()), m_watch(conn) {}

    // The server sends a message per row: the rows are gathered into pieces
    // of about kPiece bytes before they go to the sink, so that the
    // caller's writes and the look at the window come once a piece, not
    // once a row. What has come is handed on before any wait for more.
    qint64 out(const std::function<void(const char *, int)> &sink)
    {
        begin(PGRES_COPY_OUT);
        if (m_started) {
            std::vector<char> piece;
            piece.reserve(static_cast<size_t>(kPiece));
            const auto handOn = [&] {
                if (piece.empty())
                    return;
                give(sink, piece.data(), piece.size());
                piece.clear();
                look();
            };
            for (;;) {
                char *buf = nullptr;
                const int got = PQgetCopyData(m_c, &buf, 1);
                if (got > 0) {
                    if (piece.size() + size_t(got) > size_t(kPiece))
                        handOn();
                    if (m_thrown) {
                        // the sink gave up: the rest is read and dropped
                    } else if (got >= kPiece) {
                        give(sink, buf, size_t(got));
                        look();
                    } else {
                        piece.insert(piece.end(), buf, buf + got);
                    }
                    PQfreemem(buf);
                } else if (got == 0) {
                    handOn();
                    // libpq keeps answering "no data yet" on a link it has
                    // found broken (and dropped): the loss ends the wait
                    if (PQstatus(m_c) == CONNECTION_BAD)
                        break;
                    waitInput();
                } else {
                    break;   // -1 the end, -2 a failure: the result says which
                }
                if (m_abandoned)
                    break;
            }
            handOn();
        }
        return finish();
    }

private:
    Connection *m_conn;
    QByteArray m_sql;
    PGconn *m_c = nullptr;
    bool m_savepoint = false;
    bool m_started = false;
    bool m_abandoned = false;
    std::exception_ptr m_thrown;
    ResultPtr m_error;
    QString m_clientError;
    detail::WaitWatch m_watch;

    // Hands data to the sink; when the sink throws, the statement is
    // cancelled and the rest of its data dropped.
    void give(const std::function<void(const char *, int)> &sink, const char *data, size_t size)
    {
        if (m_thrown)
            return;
        try {
            sink(data, int(size));
        } catch (...) {
            m_thrown = std::current_exception();
            m_watch.cancel();
        }
    }

    // Sends the statement (under a savepoint of its own inside a block) and
    // reads up to the start of the data.
    void begin(ExecStatusType expected)
    {
        if (needsSavepoint(m_conn)) {
            detail::runControl(m_conn, QByteArray("SAVEPOINT ") + kCopySavepoint);
            m_savepoint = true;
        }
        m_c = detail::HandleAccess::require(*m_conn);
        if (!PQsendQuery(m_c, m_sql.constData())) {
            m_clientError = QString::fromUtf8(PQerrorMessage(m_c)).trimmed();
            return;
        }
        PQsetnonblocking(m_c, 1);
        flush();
        // the window (a log just opened, say) is painted while the server
        // starts on the rows
        if (!m_abandoned && m_watch.lookNow())
            m_abandoned = true;
        waitReady();
        if (m_abandoned)
            return;
        PGresult *raw = PQgetResult(m_c);
        if (!raw) {
            m_clientError = QString::fromUtf8(PQerrorMessage(m_c)).trimmed();
            return;
        }
        ResultPtr res(raw);
        if (PQresultStatus(raw) == expected) {
            m_started = true;
            return;
        }
        // a refusal, or a statement that is not the COPY expected
        if (PQresultStatus(raw) == PGRES_COPY_IN)
            PQputCopyEnd(m_c, "not a copy from the client");
        if (PQresultStatus(raw) == PGRES_FATAL_ERROR)
            m_error = std::move(res);
        else
            m_clientError = QStringLiteral("COPY 文ではありません。");
    }

    // The statement's outcome: its row count, or what went wrong.
    qint64 finish()
    {
        qint64 rows = 0;
        if (!m_abandoned && m_c) {
            for (;;) {
                waitReady();
                if (m_abandoned)
                    break;
                PGresult *raw = PQgetResult(m_c);
                if (!raw)
                    break;
                ResultPtr res(raw);
                const ExecStatusType st = PQresultStatus(raw);
                if (st == PGRES_COMMAND_OK)
                    rows = QByteArray(PQcmdTuples(raw)).toLongLong();
                else if (st == PGRES_COPY_OUT || st == PGRES_COPY_IN)
                    break;   // cannot happen after the data: leave it to the loss check
                else if (st != PGRES_EMPTY_QUERY && !m_error)
                    m_error = std::move(res);
                if (PQstatus(m_c) == CONNECTION_BAD)
                    break;
            }
            m_watch.awaitAnswer();
            if (!m_abandoned && !m_error && !m_thrown && m_clientError.isEmpty() && PQstatus(m_c) != CONNECTION_BAD)
                m_watch.outrun();
            if (!m_abandoned)
                PQsetnonblocking(m_c, 0);
        }
        m_watch.done();
        if (m_abandoned)
            m_conn->throwLost(detail::abandonedError());
        if (m_c)
            detail::throwIfBroken(m_conn, m_c, m_error.get());
        if (m_savepoint)
            endSavepoint(m_conn, m_error || !m_clientError.isEmpty() || m_thrown);
        detail::throwOutcome(m_c, m_thrown, m_error.get(), m_clientError);
        return rows;
    }

    void flush()
    {
        while (!m_abandoned && PQflush(m_c) == 1)
            waitSocket(POLLOUT);
    }

    void waitReady()
    {
        flush();
        while (!m_abandoned && PQisBusy(m_c)) {
            waitSocket(POLLIN);
            if (!PQconsumeInput(m_c))
                return;   // PQgetResult reports the broken connection
        }
    }

    void waitInput()
    {
        waitSocket(POLLIN);
        if (PQstatus(m_c) != CONNECTION_BAD)
            PQconsumeInput(m_c);   // on a broken link each call would add to libpq's message
    }

    void waitSocket(short events)
    {
        pollfd pfd;
        pfd.fd = PQsocket(m_c);
        pfd.events = events;
        pfd.revents = 0;
        if (pfd.fd < 0) {
            look();   // no socket left to wait on: Esc and the grace time still count
            return;
        }
        if (qx_poll(&pfd, 1, 20) > 0 && (pfd.revents & POLLIN))
            m_watch.noteInput();
        if (events & POLLOUT)
            PQflush(m_c);
        look();
    }

    // Paints the window, and acts on Esc: the first cancels, a second (or a
    // cancel left unanswered for the grace time) gives the connection up.
    void look()
    {
        if (m_watch.look())
            m_abandoned = true;
    }
};

} // namespace

qint64 copyOut(Connection *conn, const QString &sql, const std::function<void(const char *, int)> &sink)
{
    return CopyRun(conn, sql).out(sink);
}

qint64 copyIn(Connection *conn, const QString &sql, const std::function<qint64(char *, qint64)> &source)
{
    const bool savepoint = needsSavepoint(conn);
    if (savepoint)
        detail::runControl(conn, QByteArray("SAVEPOINT ") + kCopySavepoint);
    qint64 rows = 0;
    try {
        CopyIn copy(conn);
        copy.begin(sql);
        std::vector<char> buffer(static_cast<size_t>(kPiece));
        for (;;) {
            const qint64 n = source(buffer.data(), kPiece);
            if (n <= 0)
                break;
            copy.put(QByteArray::fromRawData(buffer.data(), int(n)));
        }
        rows = copy.end();
        // a source that throws leaves the COPY to the destructor, which
        // fails it on the server: nothing it sent is kept
    } catch (const ConnectionLost &) {
        throw;
    } catch (...) {
        if (savepoint && conn->connected() && !conn->lost())
            endSavepoint(conn, true);
        throw;
    }
    if (savepoint)
        endSavepoint(conn, false);
    return rows;
}

} // namespace pg
