#include "pgcopy.h"

#include "pgcancelwatch.h"
#include "pgwait.h"
#include "pgwaithooks.h"

#include "pglibpq.h"

#include <QElapsedTimer>

#include <exception>
#include <optional>
#include <vector>

namespace pg {

namespace {

using detail::ResultPtr;

// Time between two looks at the window (painting, Esc).
constexpr qint64 kLookMs = 40;
// The piece read from the caller's source for one send.
constexpr qint64 kPiece = 256 * 1024;

const char kCopySavepoint[] = "qx_copy_sp";

// One COPY on the wire: sends the statement, waits for its answers with
// the window painting, cancels on Esc, and gives the connection up when the
// end of a cancelled statement does not come within the grace time.
class CopyRun
{
public:
    CopyRun(Connection *conn, const QString &sql) : m_conn(conn), m_sql(sql.toUtf8()), m_cancel(conn) { m_clock.start(); }

    qint64 out(const std::function<void(const char *, int)> &sink)
    {
        begin(PGRES_COPY_OUT);
        if (m_started) {
            for (;;) {
                char *buf = nullptr;
                const int got = PQgetCopyData(m_c, &buf, 1);
                if (got > 0) {
                    if (!m_thrown) {
                        try {
                            sink(buf, got);
                        } catch (...) {
                            m_thrown = std::current_exception();
                            if (!m_cancel.sent())
                                m_cancel.send();
                        }
                    }
                    PQfreemem(buf);
                    look();
                } else if (got == 0) {
                    waitInput();
                } else {
                    break;   // -1 the end, -2 a failure: the result says which
                }
                if (m_abandoned)
                    break;
            }
        }
        return finish();
    }

    qint64 in(const std::function<qint64(char *, qint64)> &source)
    {
        begin(PGRES_COPY_IN);
        if (m_started) {
            std::vector<char> buffer(static_cast<size_t>(kPiece));
            QByteArray failure;
            for (;;) {
                qint64 n = 0;
                try {
                    n = source(buffer.data(), kPiece);
                } catch (...) {
                    m_thrown = std::current_exception();
                    failure = "the client stopped the copy";
                    break;
                }
                if (n <= 0)
                    break;
                if (!put(buffer.data(), int(n)) || m_cancel.sent())
                    break;
            }
            if (!m_abandoned) {
                if (m_cancel.sent() && failure.isEmpty())
                    failure = "canceled by the user";
                PQputCopyEnd(m_c, failure.isEmpty() ? nullptr : failure.constData());
                flush();
            }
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
    QElapsedTimer m_clock;
    qint64 m_lastLook = 0;
    detail::CancelWatch m_cancel;
    std::optional<wait::Busy> m_busy;

    // Sends the statement (under a savepoint of its own inside a block) and
    // reads up to the start of the data.
    void begin(ExecStatusType expected)
    {
        m_c = m_conn->requireHandle();
        if (m_conn->statementSavepoints() && PQtransactionStatus(m_c) == PQTRANS_INTRANS) {
            detail::runControl(m_conn, QByteArray("SAVEPOINT ") + kCopySavepoint);
            m_savepoint = true;
        }
        if (!PQsendQuery(m_c, m_sql.constData())) {
            m_clientError = QString::fromUtf8(PQerrorMessage(m_c)).trimmed();
            return;
        }
        PQsetnonblocking(m_c, 1);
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
            m_cancel.awaitAnswer();
            if (!m_abandoned)
                PQsetnonblocking(m_c, 0);
        }
        m_busy.reset();
        if (m_abandoned)
            m_conn->throwLost(detail::abandonedError());
        if (m_c && PQstatus(m_c) == CONNECTION_BAD) {
            const Error e = m_error ? Error::fromResult(m_error.get(), QString::fromUtf8(PQerrorMessage(m_c)))
                                    : Error(QString::fromUtf8(PQerrorMessage(m_c)).trimmed(), QStringLiteral("08006"));
            m_conn->throwLost(e);
        }
        const bool failed = m_error || !m_clientError.isEmpty() || m_thrown;
        if (m_savepoint) {
            if (failed)
                detail::runQuiet(m_conn, QByteArray("ROLLBACK TO SAVEPOINT ") + kCopySavepoint + "; RELEASE SAVEPOINT "
                                             + kCopySavepoint);
            else
                detail::runControl(m_conn, QByteArray("RELEASE SAVEPOINT ") + kCopySavepoint);
        }
        if (m_thrown)
            std::rethrow_exception(m_thrown);
        if (m_error)
            throw Error::fromResult(m_error.get(), QString::fromUtf8(PQerrorMessage(m_c)));
        if (!m_clientError.isEmpty())
            throw Error(m_clientError, QStringLiteral("08006"));
        return rows;
    }

    // Sends one piece, waiting while the socket takes no more.
    bool put(const char *data, int size)
    {
        for (;;) {
            const int r = PQputCopyData(m_c, data, size);
            if (r < 0) {
                m_clientError = QString::fromUtf8(PQerrorMessage(m_c)).trimmed();
                return false;
            }
            if (r == 1)
                break;
            waitSocket(POLLOUT);
            if (m_abandoned)
                return false;
        }
        look();
        // what the server sent meanwhile (notices) is taken in; a refusal
        // of a row comes as the statement's result after the end
        PQconsumeInput(m_c);
        return !m_abandoned;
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
        PQconsumeInput(m_c);
    }

    void waitSocket(short events)
    {
        pollfd pfd;
        pfd.fd = PQsocket(m_c);
        pfd.events = events;
        pfd.revents = 0;
        if (pfd.fd < 0)
            return;
        if (qx_poll(&pfd, 1, 20) > 0 && (pfd.revents & POLLIN))
            m_cancel.noteInput();
        if (events & POLLOUT)
            PQflush(m_c);
        look();
    }

    // Paints the window, and acts on Esc: the first cancels, a second (or a
    // cancel left unanswered for the grace time) gives the connection up.
    void look()
    {
        if (m_clock.elapsed() - m_lastLook < kLookMs)
            return;
        if (!m_busy)
            m_busy.emplace();
        const bool escape = wait::escapePressed();
        if (!m_cancel.sent()) {
            if (escape)
                m_cancel.send();
        } else if (escape || m_cancel.timedOut()) {
            wait::clearEscape();
            m_abandoned = true;
            m_conn->abandon();
        }
        m_lastLook = m_clock.elapsed();
    }
};

} // namespace

qint64 copyOut(Connection *conn, const QString &sql, const std::function<void(const char *, int)> &sink)
{
    return CopyRun(conn, sql).out(sink);
}

qint64 copyIn(Connection *conn, const QString &sql, const std::function<qint64(char *, qint64)> &source)
{
    return CopyRun(conn, sql).in(source);
}

} // namespace pg
