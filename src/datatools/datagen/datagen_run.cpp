#include "datagen_run.h"

#include "pgconnection.h"
#include "pgerror.h"

#include <libpq-fe.h>

#include <atomic>

namespace {

const QString BatchSavepoint = QStringLiteral("qx_datagen_batch");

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

bool TDataGenRun::execRow(const TRowValues &values, QString *error)
{
    PGconn *c = m_conn->requireHandle();
    std::vector<const char *> ptrs(size_t(values.size()), nullptr);
    std::vector<int> lengths(size_t(values.size()), 0);
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i)) {
            ptrs[size_t(i)] = values.at(i)->constData();
            lengths[size_t(i)] = int(values.at(i)->size());
        }
    }
    ResultGuard g{PQexecPrepared(c, m_name.constData(), int(values.size()), ptrs.data(), lengths.data(), nullptr, 0)};
    const ExecStatusType st = PQresultStatus(g.r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return true;
    const pg::Error e = pg::Error::fromResult(g.r, QString::fromUtf8(PQerrorMessage(c)));
    if (PQstatus(c) == CONNECTION_BAD)
        m_conn->throwLost(e);
    *error = e.fullText();
    return false;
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
    QString error;
    if (execRow(values, &error)) {
        m_pending << values;
        ++m_count;
    } else {
        ++m_failed;
        // The batch is aborted: roll it back and write its good rows again.
        QVector<TRowValues> good = m_pending;
        rollbackBatch();
        beginBatch();
        for (const TRowValues &v : good) {
            QString again;
            if (execRow(v, &again)) {
                m_pending << v;
                ++m_count;
                continue;
            }
            // a row that went in before fails now (a value computed by the
            // server changed): it is reported like any failing row
            ++m_failed;
            if (m_hooks.Log) {
                for (const QString &l : again.split(QLatin1Char('\n')))
                    m_hooks.Log(l);
                m_hooks.Log(QStringLiteral("値: ") + ValuesText(v));
            }
            QVector<TRowValues> kept = m_pending;
            rollbackBatch();
            beginBatch();
            for (const TRowValues &k : kept) {
                QString e2;
                if (execRow(k, &e2)) {
                    m_pending << k;
                    ++m_count;
                }
            }
        }
        if (m_hooks.Log) {
            for (const QString &l : error.split(QLatin1Char('\n')))
                m_hooks.Log(l);
            m_hooks.Log(QStringLiteral("値: ") + ValuesText(values));
        }
        if (!m_hooks.AskContinue || !m_hooks.AskContinue(error))
            return false;
    }
    if (m_commitEvery > 0 && m_pending.size() >= m_commitEvery)
        endBatch();
    return true;
}

void TDataGenRun::Finish()
{
    endBatch();
}

void TDataGenRun::Abort()
{
    rollbackBatch();
}

QString TDataGenRun::ValuesText(const TRowValues &values)
{
    QStringList l;
    for (const TParamValue &v : values)
        l << (v ? QString::fromUtf8(*v) : QStringLiteral("NULL"));
    return QLatin1Char('(') + l.join(QStringLiteral(", ")) + QLatin1Char(')');
}
