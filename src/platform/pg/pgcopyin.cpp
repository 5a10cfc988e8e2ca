#include "platform/pg/pgcopyin.h"

#include "platform/pg/pgwait.h"
#include "platform/pg/pgwaitwatch.h"

#include "platform/pg/pglibpq.h"


namespace pg {

namespace {

using detail::ResultPtr;

} // namespace

class CopyIn::Run
{
public:
    explicit Run(Connection *conn) : m_conn(conn) {}

    ~Run()
    {
        if (m_c && PQstatus(m_c) != CONNECTION_BAD)
            PQsetnonblocking(m_c, 0);
    }

    void begin(const QString &sql)
    {
        m_c = detail::HandleAccess::require(*m_conn);
        if (!PQsendQuery(m_c, sql.toUtf8().constData()))
            lostOrThrow();
        PQsetnonblocking(m_c, 1);
        // the window (a log just opened, say) is painted while the server
        // starts on the statement (sent whole: the link was blocking)
        if (m_watch.lookNow()) {
            m_abandoned = true;
            m_c = nullptr;
            lostOrThrow();
        }
        // Until the server takes data it may wait on a lock: painting and Esc.
        for (;;) {
            waitFor(false);
            PGresult *raw = PQgetResult(m_c);
            if (!raw)
                lostOrThrow();
            ResultPtr res(raw);
            const ExecStatusType st = PQresultStatus(raw);
            if (st == PGRES_COPY_IN) {
                m_open = true;
                return;
            }
            if (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR) {
                const Error e = Error::fromResult(raw, QString::fromUtf8(PQerrorMessage(m_c)));
                finishResults();
                throw e;
            }
            // any other answer: not a COPY from the client
            finishResults();
            throw Error(QStringLiteral("COPY FROM STDIN ではない文です。"), QStringLiteral("42601"));
        }
    }

    void put(const QByteArray &data)
    {
        if (data.isEmpty())
            return;
        for (;;) {
            const int r = PQputCopyData(m_c, data.constData(), int(data.size()));
            if (r == 1)
                break;
            if (r < 0)
                failed();
            waitWritable();   // libpq's buffer is full: wait for room
        }
        // What the link takes now goes out; the rest waits for room, while
        // the server stores what it has already.
        int pending;
        while ((pending = PQflush(m_c)) == 1)
            waitWritable();
        if (pending < 0)
            failed();
        // A link reset under the data shows only on reading: libpq drops
        // what it can no longer send and carries on.
        if (!PQconsumeInput(m_c) && PQstatus(m_c) == CONNECTION_BAD)
            failed();
        maybeYield();
        if (m_abandoned)
            m_conn->throwLost(detail::abandonedError());
        // Esc: no more data goes out, and the COPY ends as failed at once
        // (nothing of it is kept) instead of when the cancel gets there.
        if (m_watch.cancelled())
            end("canceled by the user");
    }

    qint64 end(const char *failure)
    {
        m_open = false;
        for (;;) {
            const int r = PQputCopyEnd(m_c, failure);
            if (r == 1)
                break;
            if (r < 0)
                lostOrThrow();
            waitWritable();
        }
        int pending;
        while ((pending = PQflush(m_c)) == 1)
            waitWritable();
        if (pending < 0)
            lostOrThrow();
        return finish(failure);
    }

    bool open() const { return m_open; }

private:
    // Reads the COPY's answers to their end: the rows stored, or the
    // server's error thrown.
    qint64 finish(const char *failure)
    {
        m_open = false;
        ResultPtr error;
        qint64 rows = 0;
        for (;;) {
            waitFor(false);
            PGresult *raw = PQgetResult(m_c);
            if (!raw)
                break;
            ResultPtr res(raw);
            const ExecStatusType st = PQresultStatus(raw);
            if (st == PGRES_COMMAND_OK)
                rows = QByteArray(PQcmdTuples(raw)).toLongLong();
            else if (st == PGRES_COPY_IN)
                PQputCopyEnd(m_c, failure ? failure : "COPY ended");
            else if (!error)
                error = std::move(res);
            if (PQstatus(m_c) == CONNECTION_BAD)
                break;
        }
        detail::throwIfBroken(m_conn, m_c, error.get());
        // The rows were stored although a cancel was asked for while the
        // server took them: the request may still be on its way, and an Esc
        // that asked for it still stops the loop around the COPY.
        if (!error && m_watch.cancelled()) {
            m_watch.awaitAnswer();
            m_watch.outrun();
        }
        detail::throwOutcome(m_c, nullptr, error.get(), QString());
        return rows;
    }

    // The server failed the COPY while data was going out: its answer says why.
    [[noreturn]] void failed()
    {
        finish("COPY ended");
        lostOrThrow();
    }

    [[noreturn]] void lostOrThrow()
    {
        m_open = false;
        if (m_abandoned)
            m_conn->throwLost(detail::abandonedError());
        const Error e(QString::fromUtf8(PQerrorMessage(m_c)).trimmed(), QStringLiteral("08006"));
        if (PQstatus(m_c) == CONNECTION_BAD)
            m_conn->throwLost(e);
        throw e;
    }

    // Reads what is left of a statement's answers.
    void finishResults()
    {
        for (;;) {
            waitFor(false);
            PGresult *raw = PQgetResult(m_c);
            if (!raw)
                return;
            if (PQresultStatus(raw) == PGRES_COPY_IN)
                PQputCopyEnd(m_c, "COPY ended");
            PQclear(raw);
            if (PQstatus(m_c) == CONNECTION_BAD)
                return;
        }
    }

    void waitWritable() { waitFor(true); }

    // Waits until libpq has an answer ready (or, with `write`, until the
    // link takes more), keeping the window alive.
    void waitFor(bool write)
    {
        for (;;) {
            if (m_abandoned)
                lostOrThrow();
            if (PQstatus(m_c) == CONNECTION_BAD)
                return;
            if (!write) {
                if (!PQconsumeInput(m_c))
                    return;   // the caller sees the broken connection
                if (!PQisBusy(m_c))
                    return;
            }
            pollfd pfd;
            pfd.fd = PQsocket(m_c);
            pfd.events = short(write ? (POLLOUT | POLLIN) : POLLIN);
            pfd.revents = 0;
            if (pfd.fd < 0)
                return;
            const int n = qx_poll(&pfd, 1, 20);
            if (n > 0 && (pfd.revents & POLLIN)) {
                m_watch.noteInput();
                if (write && !PQconsumeInput(m_c))
                    return;
            }
            maybeYield();
            if (write && n > 0 && (pfd.revents & (POLLOUT | POLLERR | POLLHUP)))
                return;
        }
    }

    void maybeYield()
    {
        if (m_watch.look()) {
            m_abandoned = true;
            m_c = nullptr;
        }
    }

    Connection *m_conn;
    PGconn *m_c = nullptr;
    bool m_open = false;
    bool m_abandoned = false;
    detail::WaitWatch m_watch{m_conn};
};

CopyIn::CopyIn(Connection *conn) : m_run(std::make_unique<Run>(conn)) {}

CopyIn::~CopyIn()
{
    try {
        abort();
    } catch (...) {
        // the connection is gone: nothing left to end
    }
}

void CopyIn::begin(const QString &sql)
{
    m_run->begin(sql);
}

void CopyIn::put(const QByteArray &data)
{
    if (!m_run->open())
        throw Error(QStringLiteral("COPY が開始されていません。"), QStringLiteral("55000"));
    m_run->put(data);
}

qint64 CopyIn::end()
{
    if (!m_run->open())
        throw Error(QStringLiteral("COPY が開始されていません。"), QStringLiteral("55000"));
    return m_run->end(nullptr);
}

void CopyIn::abort()
{
    if (!m_run->open())
        return;
    try {
        m_run->end("取り消されました");
    } catch (const ConnectionLost &) {
        throw;
    } catch (const Error &) {
        // the failure asked for
    }
}

bool CopyIn::active() const
{
    return m_run->open();
}

void CopyIn::appendRow(QByteArray &data, const QVector<std::optional<QByteArray>> &values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            data += '\t';
        if (values.at(i))
            appendText(data, *values.at(i));
        else
            data += "\\N";
    }
    data += '\n';
}

void CopyIn::appendText(QByteArray &line, const QByteArray &value)
{
    const char *p = value.constData();
    const char *const e = p + value.size();
    while (p < e) {
        const char *q = p;
        while (q < e && *q != '\\' && *q != '\t' && *q != '\n' && *q != '\r')
            ++q;
        line.append(p, int(q - p));
        if (q == e)
            break;
        switch (*q) {
        case '\\': line.append("\\\\", 2); break;
        case '\t': line.append("\\t", 2); break;
        case '\n': line.append("\\n", 2); break;
        default: line.append("\\r", 2); break;
        }
        p = q + 1;
    }
}

} // namespace pg
