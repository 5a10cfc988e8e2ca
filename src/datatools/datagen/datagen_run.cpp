#include "datagen_run.h"

#include "pgconnection.h"
#include "pgerror.h"

#include <libpq-fe.h>

#include <atomic>
#include <utility>

namespace {

const QString BatchSavepoint = QStringLiteral("qx_datagen_batch");
// Each group of rows sent together runs under a savepoint of its own, so a
// failing row takes back only its group, never the rows written before it.
const char *const RowsSavepoint = "SAVEPOINT qx_datagen_rows";
const char *const RowsRelease = "RELEASE SAVEPOINT qx_datagen_rows";
const char *const RowsRollback = "ROLLBACK TO SAVEPOINT qx_datagen_rows";

struct ResultGuard {
    PGresult *r;
    ~ResultGuard() { PQclear(r); }
};

} // namespace

TDataGenRun::TDataGenRun(pg::Connection *connection, int commitEvery, TDataGenRunHooks hooks)
    : m_conn(connection), m_commitEvery(std::max(0, commitEvery)), m_hooks(std::move(hooks))
{
    static std::atomic<int> serial{0};
    m_name = "qx_datagen_" + QByteArray::number(++serial);
    m_inBlock = m_conn->inTransaction();
}

TDataGenRun::~TDataGenRun()
{
    try {
        if (m_batchOpen)
            rollbackBatch();
        if (m_prepared && m_conn->connected())
            exec(QStringLiteral("DEALLOCATE ") + QString::fromLatin1(m_name));
    } catch (...) {
        // the session is gone or its block failed: nothing left to clean
    }
}

void TDataGenRun::exec(const QString &sql)
{
    PGconn *c = m_conn->requireHandle();
    ResultGuard g{PQexec(c, sql.toUtf8().constData())};
    const ExecStatusType st = PQresultStatus(g.r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return;
    const pg::Error e = pg::Error::fromResult(g.r, QString::fromUtf8(PQerrorMessage(c)));
    if (PQstatus(c) == CONNECTION_BAD)
        m_conn->throwLost(e);
    throw e;
}

void TDataGenRun::Prepare(const QString &sql)
{
    PGconn *c = m_conn->requireHandle();
    ResultGuard g{PQprepare(c, m_name.constData(), sql.toUtf8().constData(), 0, nullptr)};
    if (PQresultStatus(g.r) != PGRES_COMMAND_OK) {
        const pg::Error e = pg::Error::fromResult(g.r, QString::fromUtf8(PQerrorMessage(c)));
        if (PQstatus(c) == CONNECTION_BAD)
            m_conn->throwLost(e);
        throw e;
    }
    m_prepared = true;
}

int TDataGenRun::execRows(const QVector<TRowValues> &rows, QString *error)
{
    PGconn *c = m_conn->requireHandle();
    auto fail = [&](const PGresult *r) {
        const pg::Error e = pg::Error::fromResult(r, QString::fromUtf8(PQerrorMessage(c)));
        if (PQstatus(c) == CONNECTION_BAD)
            m_conn->throwLost(e);
        *error = e.fullText();
    };
    auto send = [&](const TRowValues &values, bool pipelined) -> PGresult * {
        std::vector<const char *> ptrs(size_t(values.size()), nullptr);
        std::vector<int> lengths(size_t(values.size()), 0);
        for (int i = 0; i < values.size(); ++i) {
            if (values.at(i)) {
                ptrs[size_t(i)] = values.at(i)->constData();
                lengths[size_t(i)] = int(values.at(i)->size());
            }
        }
        if (!pipelined)
            return PQexecPrepared(c, m_name.constData(), int(values.size()), ptrs.data(), lengths.data(), nullptr, 0);
        PQsendQueryPrepared(c, m_name.constData(), int(values.size()), ptrs.data(), lengths.data(), nullptr, 0);
        return nullptr;
    };
    auto ok = [](const PGresult *r) {
        const ExecStatusType st = PQresultStatus(r);
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    };

    auto undo = [&] {
        exec(QString::fromLatin1(RowsRollback));
        exec(QString::fromLatin1(RowsRelease));
    };
    if (PQenterPipelineMode(c) != 1) {
        exec(QString::fromLatin1(RowsSavepoint));
        for (int i = 0; i < rows.size(); ++i) {
            ResultGuard g{send(rows.at(i), false)};
            if (!ok(g.r)) {
                fail(g.r);
                undo();
                return i;
            }
        }
        exec(QString::fromLatin1(RowsRelease));
        return -1;
    }
    // The savepoint, all rows and the release go out together, then every
    // answer comes in; after a failure the server skips the rest.
    PQsendQueryParams(c, RowsSavepoint, 0, nullptr, nullptr, nullptr, nullptr, 0);
    for (const TRowValues &v : rows)
        send(v, true);
    PQsendQueryParams(c, RowsRelease, 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQpipelineSync(c);
    int failedAt = -1;
    bool broken = false;
    bool savepointOk = false;
    // answers: the savepoint, each row, the release
    for (int i = -1; i <= rows.size() && !broken; ++i) {
        ResultGuard g{PQgetResult(c)};
        if (!g.r) {
            broken = true;
            break;
        }
        if (i == -1) {
            savepointOk = ok(g.r);
            if (!savepointOk)
                fail(g.r);
        } else if (i < rows.size() && failedAt < 0 && !ok(g.r) && PQresultStatus(g.r) != PGRES_PIPELINE_ABORTED) {
            failedAt = i;
            fail(g.r);
        }
        ResultGuard end{PQgetResult(c)};   // the end of this command's answers
    }
    if (!broken) {
        ResultGuard sync{PQgetResult(c)};
        broken = PQresultStatus(sync.r) != PGRES_PIPELINE_SYNC;
    }
    if (broken || PQexitPipelineMode(c) != 1) {
        const pg::Error e(QString::fromUtf8(PQerrorMessage(c)), QStringLiteral("08006"));
        m_conn->throwLost(e);
    }
    if (!savepointOk)
        throw pg::Error(*error);   // the block itself cannot take rows
    if (failedAt >= 0)
        undo();
    return failedAt;
}

void TDataGenRun::logFailure(const QString &error, const TRowValues &values)
{
    if (!m_hooks.Log)
        return;
    for (const QString &l : error.split(QLatin1Char('\n')))
        m_hooks.Log(l);
    m_hooks.Log(QStringLiteral("値: ") + ValuesText(values));
}

void TDataGenRun::beginBatch()
{
    exec(m_inBlock ? QStringLiteral("SAVEPOINT ") + BatchSavepoint : QStringLiteral("BEGIN"));
    m_batchOpen = true;
}

void TDataGenRun::endBatch()
{
    if (!m_batchOpen)
        return;
    exec(m_inBlock ? QStringLiteral("RELEASE SAVEPOINT ") + BatchSavepoint : QStringLiteral("COMMIT"));
    m_batchOpen = false;
    const bool wrote = !m_pending.isEmpty();
    m_confirmed += m_pending.size();
    m_pending.clear();
    if (wrote && m_hooks.Log)
        m_hooks.Log(m_inBlock ? QString::number(m_count) + QStringLiteral(" 件のデータを登録（トランザクション内・未確定）")
                              : QString::number(m_count) + QStringLiteral(" 件のデータを確定"));
}

void TDataGenRun::rollbackBatch()
{
    if (!m_batchOpen)
        return;
    m_batchOpen = false;
    m_count -= m_pending.size();
    m_pending.clear();
    if (m_inBlock) {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + BatchSavepoint);
        exec(QStringLiteral("RELEASE SAVEPOINT ") + BatchSavepoint);
    } else {
        exec(QStringLiteral("ROLLBACK"));
    }
}

bool TDataGenRun::Row(const TRowValues &values)
{
    if (!m_batchOpen)
        beginBatch();
    m_queue << values;
    const bool batchFull = m_commitEvery > 0 && m_pending.size() + m_queue.size() >= m_commitEvery;
    if (m_queue.size() < 256 && !batchFull)
        return true;
    if (!flush())
        return false;
    if (m_commitEvery > 0 && m_pending.size() >= m_commitEvery)
        endBatch();
    return true;
}

bool TDataGenRun::flush()
{
    while (!m_queue.isEmpty()) {
        const QVector<TRowValues> rows = std::exchange(m_queue, {});
        QString error;
        const int failedAt = execRows(rows, &error);
        if (failedAt < 0) {
            m_pending += rows;
            m_count += rows.size();
            continue;
        }
        ++m_failed;
        // Only this group was taken back: its rows before the failing one
        // go in again.
        QVector<TRowValues> good = rows.mid(0, failedAt);
        while (!good.isEmpty()) {
            QString again;
            const int bad = execRows(good, &again);
            if (bad < 0) {
                m_pending += good;
                m_count += good.size();
                break;
            }
            // a row that went in before fails now (a value the server
            // computes changed): it is reported like any failing row
            ++m_failed;
            logFailure(again, good.at(bad));
            good.removeAt(bad);
        }
        logFailure(error, rows.at(failedAt));
        if (!m_hooks.AskContinue || !m_hooks.AskContinue(error))
            return false;   // the rows after the failing one are not written
        m_queue = rows.mid(failedAt + 1);
    }
    return true;
}

void TDataGenRun::Finish()
{
    flush();   // a failure answered No still keeps the rows before it
    endBatch();
}

void TDataGenRun::Abort()
{
    m_queue.clear();
    rollbackBatch();
}

QString TDataGenRun::ValuesText(const TRowValues &values)
{
    QStringList l;
    for (const TParamValue &v : values)
        l << (v ? QString::fromUtf8(*v) : QStringLiteral("NULL"));
    return QLatin1Char('(') + l.join(QStringLiteral(", ")) + QLatin1Char(')');
}
