#include "datatools/datagen/datagen_run.h"

#include "platform/pg/pgbatch.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgcopyin.h"
#include "platform/pg/pgerror.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace {

// Rows sent together one statement each (one round trip for the group).
constexpr int kGroupRows = 256;
// Rows of one COPY at most: a COPY refused is written again row by row, so
// the rows of one are held until the server has taken them.
constexpr int kCopyRows = 10000;
// Lines handed to the COPY together, and made together by the maker.
constexpr int kCopyChunkBytes = 64 * 1024;
// Chunks the maker makes ahead of the one being sent.
constexpr size_t kChunksAhead = 4;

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

qint64 TDataGenRun::toCommitPoint() const
{
    if (m_commitEvery <= 0)
        return std::numeric_limits<qint64>::max();
    return m_commitEvery - m_count % m_commitEvery;
}

bool TDataGenRun::atCommitPoint() const
{
    return m_commitEvery > 0 && m_count > 0 && m_count % m_commitEvery == 0;
}

void TDataGenRun::endBatch()
{
    if (!m_batchOpen)
        return;
    m_conn->commit();
    m_batchOpen = false;
    m_batchRows = 0;
}

void TDataGenRun::commitPoint()
{
    endBatch();
    if (m_hooks.Log)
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
    m_copyText.clear();
    m_copySent = 0;
    m_copyCount = 0;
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
    if (m_copyCount == 0)
        return true;
    const int rows = std::exchange(m_copyCount, 0);
    const qsizetype sent = std::exchange(m_copySent, 0);
    bool ok = false;
    if (m_copy) {
        try {
            m_copy->put(unsent(sent));
            m_copy->end();
            ok = true;
        } catch (const pg::Error &e) {
            if (e.isCancel() || m_conn->lost()) {
                m_copyText.resize(0);
                throw;
            }
        }
        m_copy.reset();
    }
    if (ok) {
        // emptied, its memory kept for the next COPY's lines
        m_copyText.resize(0);
        if (m_copySavepoint)
            m_conn->commit();
        m_copySavepoint = false;
        m_batchRows += rows;
        m_count += rows;
        if (atCommitPoint())
            commitPoint();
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
    const QByteArray text = std::exchange(m_copyText, {});
    m_queue.clear();
    m_queue.reserve(rows);
    for (const char *p = text.constData(), *end = p + text.size(); p < end;) {
        const char *eol = std::find(p, end, '\n');
        m_queue << CopyLineValues(p, eol);
        p = eol + 1;
    }
    return flush();
}

QByteArray TDataGenRun::unsent(qsizetype sent) const
{
    // no copy: CopyIn::put hands the bytes on before it returns
    return QByteArray::fromRawData(m_copyText.constData() + sent, m_copyText.size() - sent);
}

int TDataGenRun::copyRoom() const
{
    const qint64 room = std::min<qint64>(kCopyRows, toCommitPoint()) - m_copyCount;
    return int(std::max<qint64>(room, 1));
}

bool TDataGenRun::copyAdded(int rows)
{
    m_copyCount += rows;
    if (m_copy && m_copyText.size() - m_copySent >= kCopyChunkBytes) {
        try {
            m_copy->put(unsent(m_copySent));
            m_copySent = m_copyText.size();
        } catch (const pg::Error &e) {
            // the COPY failed already: its rows go row by row at its end
            m_copy.reset();
            if (e.isCancel() || m_conn->lost())
                throw;
        }
    }
    // the COPY ends where the count would reach a commit point if every
    // row of it goes in
    if (m_copyCount < std::min<qint64>(kCopyRows, toCommitPoint()))
        return true;
    return endCopy();
}

bool TDataGenRun::CopyRows(const QByteArray &lines, int rows)
{
    const char *p = lines.constData();
    const char *const end = p + lines.size();
    while (rows > 0) {
        if (!m_copySql.isEmpty()) {
            if (!m_batchOpen)
                beginBatch();
            if (m_copyCount == 0)
                startCopy();
        }
        // as many lines as the open COPY takes
        const int take = m_copySql.isEmpty() ? 1 : std::min(rows, copyRoom());
        const char *q = p;
        if (take == rows) {
            q = end;
        } else {
            for (int i = 0; i < take; ++i)
                q = std::find(q, end, '\n') + 1;
        }
        rows -= take;
        if (m_copySql.isEmpty()) {
            if (!Row(CopyLineValues(p, q - 1)))
                return false;
        } else {
            m_copyText.append(p, q - p);
            if (!copyAdded(take))
                return false;
        }
        p = q;
    }
    return true;
}

bool TDataGenRun::Row(const TRowValues &values)
{
    if (!m_batchOpen)
        beginBatch();
    if (!m_copySql.isEmpty()) {
        if (m_copyCount == 0)
            startCopy();
        pg::CopyIn::appendRow(m_copyText, values);
        return copyAdded(1);
    }
    m_queue << values;
    if (m_queue.size() < std::min<qint64>(kGroupRows, toCommitPoint()))
        return true;
    return flush();
}

bool TDataGenRun::flush()
{
    // The rows held never reach past the next commit point: a commit point
    // is only ever met after the last of them, or after a failing one.
    while (!m_queue.isEmpty()) {
        if (!m_batchOpen)
            beginBatch();
        const QVector<TRowValues> rows = std::exchange(m_queue, {});
        QString error;
        const int failedAt = execRows(rows, &error);
        if (failedAt < 0) {
            m_batchRows += rows.size();
            m_count += rows.size();
            if (atCommitPoint())
                commitPoint();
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
        // A failed row that leaves the count on a commit point meets it
        // again: the batch holds nothing new, the line is logged once more.
        if (atCommitPoint())
            commitPoint();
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
    // the rows since the last commit point
    if (m_count > 0 && !atCommitPoint())
        commitPoint();
    else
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

// --- the rows made on a thread of their own -----------------------------------

TDataGenMaker::TDataGenMaker(const TDataGenRowWriter &writer, TDataGenRandom &rnd, int count, std::function<void()> idle)
    : m_idle(std::move(idle))
{
    m_thread = std::thread([this, &writer, &rnd, count] { make(writer, rnd, count); });
}

TDataGenMaker::~TDataGenMaker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void TDataGenMaker::make(const TDataGenRowWriter &writer, TDataGenRandom &rnd, int count)
{
    try {
        for (int n = 0; n < count;) {
            Chunk chunk;
            chunk.lines.reserve(kCopyChunkBytes + 4096);
            while (n < count && chunk.lines.size() < kCopyChunkBytes) {
                if (m_stop.load(std::memory_order_relaxed))
                    return;
                writer.AppendCopyRow(chunk.lines, n++, rnd, nullptr);
                ++chunk.rows;
            }
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_chunks.size() < kChunksAhead; });
            if (m_stop)
                return;
            m_chunks.push_back(std::move(chunk));
            m_changed.notify_all();
        }
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
    m_changed.notify_all();
}

bool TDataGenMaker::Take(QByteArray &lines, int &rows)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_chunks.empty()) {
            Chunk chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            m_changed.notify_all();
            lines = std::move(chunk.lines);
            rows = chunk.rows;
            return true;
        }
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
        if (m_done)
            return false;
        // a short wait at a time: the window keeps painting meanwhile
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return !m_chunks.empty() || m_done; })
            && m_idle) {
            lock.unlock();
            m_idle();
            lock.lock();
        }
    }
}
