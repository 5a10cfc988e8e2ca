#pragma once
// The writing side of a test-data run. Rows go to the server in batches: a
// batch ends, is committed and its count logged, whenever the count of rows
// written reaches a multiple of `commitEvery`, looked at after every row,
// failed ones too, so a failed row that leaves the count on a multiple logs
// the same count once more (0: one batch for the whole run). Where the rows can
// go as COPY FROM STDIN (every column of the statement is a generated
// value) a batch is one COPY, sent while the next rows are made; a COPY the
// server refuses is taken back and its rows are written again one
// statement each, so the row that fails is found and reported with its
// values. Other statements (fixed values, updates) go out as one prepared
// statement per row, many per round trip.
//
// Outside a transaction block each batch is a transaction of its own
// (BEGIN ... COMMIT). Inside the user's block (auto-commit off) each batch
// runs under a savepoint that is released at its end, so the user's own
// work is never committed or discarded and the rows stay the user's to
// commit. A failing row takes back only the rows sent with it (under a
// savepoint of their own); those before it are written again, so the counts
// only ever hold rows that are in the table. Stop rolls back the current
// batch alone.
//
// Every wait keeps the window painting and answers Esc: the statement on
// the server is cancelled and the wait ends with SQLSTATE 57014, which the
// run passes on for the caller to stop.
//
// TDataGenMaker makes the rows of such a COPY on a thread of its own, a few
// chunks ahead of the ones the run is sending.

#include "datatools/datagen/datagen.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pg { class CopyIn; }

struct TDataGenRunHooks {
    // One line of the log.
    std::function<void(const QString &line)> Log;
    // A row failed (its message and its values are in the log already):
    // true goes on, false ends the run.
    std::function<bool(const QString &message)> AskContinue;
};

class TDataGenRun
{
public:
    TDataGenRun(pg::Connection *connection, int commitEvery, TDataGenRunHooks hooks);
    ~TDataGenRun();
    TDataGenRun(const TDataGenRun &) = delete;
    TDataGenRun &operator=(const TDataGenRun &) = delete;

    // The statement of one row ($1, $2 ... bound in order) and, when the
    // rows can go as COPY, the COPY ... FROM STDIN statement taking the same
    // values in the same order (empty: one statement per row).
    void Prepare(const QString &sql, const QString &copySql = QString());
    // Whether the rows go as COPY (a COPY statement was given).
    bool UsesCopy() const { return !m_copySql.isEmpty(); }
    // Writes one row (or queues it to be sent with the next ones); false
    // when the run is to end (a failure answered No).
    bool Row(const TRowValues &values);
    // The same for `rows` rows given as whole lines of COPY's text form.
    bool CopyRows(const QByteArray &lines, int rows);
    // Ends the open batch (the last rows of the run).
    void Finish();
    // Rolls back the open batch (Esc, or an error while computing a row).
    void Abort();

    // Rows written and kept: committed, or pending in the user's block.
    qint64 Count() const { return m_count; }
    qint64 Failed() const { return m_failed; }
    bool InUserBlock() const { return m_inBlock; }

    // The text of a row's values for the log: (v1, v2, NULL ...).
    static QString ValuesText(const TRowValues &values);

private:
    // Executes the rows in order under a savepoint; when one fails, all of
    // them are taken back and its index (else -1) is returned with its error.
    int execRows(const QVector<TRowValues> &rows, QString *error);
    // Sends the queued rows one statement each; false when the run is to end.
    bool flush();
    // Ends the COPY of the rows held; a COPY refused goes row by row.
    bool endCopy();
    void startCopy();
    // The lines of the open COPY from `sent` on, without copying them.
    QByteArray unsent(qsizetype sent) const;
    // Rows the open COPY takes before it ends (its batch ends, or its size).
    int copyRoom() const;
    // `rows` lines were added to the open COPY: sends them on, and ends the
    // COPY (and its batch) when full.
    bool copyAdded(int rows);
    void logFailure(const QString &error, const TRowValues &values);
    void beginBatch();
    // Commits the open batch (nothing is logged).
    void endBatch();
    // Rows until the count reaches the next multiple of `commitEvery` (no
    // end without one).
    qint64 toCommitPoint() const;
    // Whether the count stands on a commit point: a positive multiple of
    // `commitEvery`.
    bool atCommitPoint() const;
    // Commits the open batch and logs the count.
    void commitPoint();
    void rollbackBatch();

    pg::Connection *m_conn;
    int m_commitEvery;
    TDataGenRunHooks m_hooks;
    QString m_sql;
    QString m_copySql;
    bool m_inBlock = false;
    bool m_batchOpen = false;
    qint64 m_batchRows = 0;          // the good rows of the open batch
    QVector<TRowValues> m_queue;     // rows not sent yet (row by row)
    std::unique_ptr<pg::CopyIn> m_copy;
    bool m_copySavepoint = false;    // the COPY runs under a savepoint of its own
    QByteArray m_copyText;           // the lines of the open COPY, held until it ends
    qsizetype m_copySent = 0;        // how much of them went to the server
    int m_copyCount = 0;             // the rows of the open COPY
    qint64 m_count = 0;
    qint64 m_failed = 0;
};

// Makes rows 0 .. count-1 of a writer, as lines of COPY's text form, on a
// thread of its own, in chunks, a few chunks ahead of the one taken. The writer and the random source are the
// thread's until the maker is destroyed; the destructor stops the thread and
// waits for it (it looks between rows, so that is at once).
class TDataGenMaker
{
public:
    // `idle` is called while Take waits for the thread (to keep the window
    // painting).
    TDataGenMaker(const TDataGenRowWriter &writer, TDataGenRandom &rnd, int count, std::function<void()> idle);
    ~TDataGenMaker();
    TDataGenMaker(const TDataGenMaker &) = delete;
    TDataGenMaker &operator=(const TDataGenMaker &) = delete;

    // The next chunk (whole lines) and its row count; false when every row
    // has been taken. A failure of the thread is thrown here.
    bool Take(QByteArray &lines, int &rows);

private:
    struct Chunk {
        QByteArray lines;
        int rows = 0;
    };
    void make(const TDataGenRowWriter &writer, TDataGenRandom &rnd, int count);

    std::function<void()> m_idle;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Chunk> m_chunks;
    bool m_done = false;
    std::exception_ptr m_error;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
