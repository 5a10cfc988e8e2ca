#include "datatools/datagen/datagen_run.h"

#include "platform/pg/pgbatch.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgcopyin.h"
#include "platform/pg/pgerror.h"

#include <utility>

namespace {

// Rows sent together one statement each (one round trip for the group).
constexpr int kGroupRows = 256;
// Rows of one COPY at most: a COPY refused is written again row by row, so
// the rows of one are held until the server has taken them.
constexpr int kCopyRows = 10000;
// Lines handed to the COPY together.
constexpr int kCopyChunkBytes = 64 * 1024;

} // namespace

TDataGenRun::TDataGenRun(pg::Connection *connection, int commitEvery, TDataGenRunHooks hooks)
    : m_conn(connection), m_commitEvery(std::max(0, commitEvery)), m_hooks(std::move(hooks))
{
    m_inBlock = m_conn->inTransaction();
}

TDataGenRun::~TDataGenRun()
{
    try {
        if (m_batchOpen)
            rollbackBatch();
    } catch (...) {
        // the session is gone or its block failed: nothing left to clean
    }
}

void TDataGenRun::Prepare(const QString &sql, const QString &copySql)
{
    m_sql = sql;
    m_copySql = copySql;
}

int TDataGenRun::execRows(const QVector<TRowValues> &rows, QString *error)
{
    QVector<pg::BatchItem> items;
    items.reserve(rows.size());
    for (const TRowValues &v : rows)
        items.append(pg::BatchItem{0, v});
    // the rows under a savepoint of their own: a failure takes back only them
    m_conn->startTransaction();
    int failedAt = -1;
    try {
        pg::runBatch(m_conn, {m_sql}, items, nullptr, &failedAt);
    } catch (const pg::ConnectionLost &) {
        throw;
    } catch (const pg::Error &e) {
        if (m_conn->lost())
            throw;
        m_conn->rollback();
        if (e.isCancel())
            throw;   // Esc: the run stops
        *error = e.fullText();
        return std::max(failedAt, 0);
    }
    m_conn->commit();
    return -1;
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
    m_conn->startTransaction();
    m_batchOpen = true;
    m_batchRows = 0;
}

void TDataGenRun::endBatch()
{
    if (!m_batchOpen)
        return;
    m_conn->commit();
    m_batchOpen = false;
    const bool wrote = m_batchRows > 0;
    m_confirmed += m_batchRows;
    m_batchRows = 0;
    if (wrote && m_hooks.Log)
        m_hooks.Log(m_inBlock ? QString::number(m_count) + QStringLiteral(" 件のデータを登録（トランザクション内・未確定）")
                              : QString::number(m_count) + QStringLiteral(" 件のデータを確定"));
}

void TDataGenRun::rollbackBatch()
{
    if (!m_batchOpen)
        return;
    m_batchOpen = false;
    m_count -= m_batchRows;
    m_batchRows = 0;
    m_copyRows.clear();
    m_copyData.clear();
    if (m_copy) {
        m_copy->abort();
        m_copy.reset();
    }
    if (m_copySavepoint) {
        m_copySavepoint = false;
        m_conn->rollback();
    }
    m_conn->rollback();
}

void TDataGenRun::startCopy()
{
    // A COPY after others of the batch runs under a savepoint, so that its
    // failure takes back only its own rows.
    m_copySavepoint = m_batchRows > 0;
    if (m_copySavepoint)
        m_conn->startTransaction();
    m_copy = std::make_unique<pg::CopyIn>(m_conn);
    try {
        m_copy->begin(m_copySql);
    } catch (const pg::Error &e) {
        // the server refused the COPY itself: the rows go row by row, where
        // the failure is reported against a row
        m_copy.reset();
        if (e.isCancel() || m_conn->lost())
            throw;
    }
}

bool TDataGenRun::endCopy()
{
    if (m_copyRows.isEmpty())
        return true;
    QVector<TRowValues> rows = std::exchange(m_copyRows, {});
    const QByteArray data = std::exchange(m_copyData, {});
    bool ok = false;
    if (m_copy) {
        try {
            m_copy->put(data);
            m_copy->end();
            ok = true;
        } catch (const pg::Error &e) {
            if (e.isCancel() || m_conn->lost())
                throw;
        }
        m_copy.reset();
    }
    if (ok) {
        if (m_copySavepoint)
            m_conn->commit();
        m_copySavepoint = false;
        m_batchRows += rows.size();
        m_count += rows.size();
        return true;
    }
    // Taken back: under its savepoint, or as the whole batch, which held
    // nothing else; then row by row.
    if (m_copySavepoint) {
        m_conn->rollback();
    } else {
        m_conn->rollback();
        m_conn->startTransaction();
    }
    m_copySavepoint = false;
    m_queue = std::move(rows);
    return flush();
}

bool TDataGenRun::Row(const TRowValues &values)
{
    if (!m_batchOpen)
        beginBatch();
    if (!m_copySql.isEmpty()) {
        if (m_copyRows.isEmpty())
            startCopy();
        m_copyRows << values;
        pg::CopyIn::appendRow(m_copyData, values);
        if (m_copy && m_copyData.size() >= kCopyChunkBytes) {
            try {
                m_copy->put(std::exchange(m_copyData, {}));
            } catch (const pg::Error &e) {
                // the COPY failed already: its rows go row by row at its end
                m_copy.reset();
                if (e.isCancel() || m_conn->lost())
                    throw;
            }
        }
        const bool batchFull = m_commitEvery > 0 && m_batchRows + m_copyRows.size() >= m_commitEvery;
        if (!batchFull && m_copyRows.size() < kCopyRows)
            return true;
        if (!endCopy())
            return false;
        if (batchFull)
            endBatch();
        return true;
    }
    m_queue << values;
    const bool batchFull = m_commitEvery > 0 && m_batchRows + m_queue.size() >= m_commitEvery;
    if (m_queue.size() < kGroupRows && !batchFull)
        return true;
    if (!flush())
        return false;
    if (m_commitEvery > 0 && m_batchRows >= m_commitEvery)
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
            m_batchRows += rows.size();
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
                m_batchRows += good.size();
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
    // a failure answered No still keeps the rows before it
    if (!m_copySql.isEmpty())
        endCopy();
    else
        flush();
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
