#pragma once
// The writing side of a test-data run: one prepared statement executed per
// row with the row's values bound, in batches of `commitEvery` rows (0: one
// batch for the whole run). Rows are sent a few hundred at a time without
// waiting for each answer (the server's pipeline), so a run does not wait
// for one round trip per row; a failure is found when the rows sent with it
// are answered.
//
// Outside a transaction block each batch is a transaction of its own
// (BEGIN ... COMMIT). Inside the user's block (auto-commit off) each batch
// runs under a savepoint that is released at its end, so the user's own
// work is never committed or discarded and the rows stay the user's to
// commit. A failing row takes back only the rows sent with it (under a
// savepoint of their own); those before it are written again, so the counts
// only ever hold rows that are in the table. Stop rolls back the current
// batch alone.

#include "datagen.h"

#include <functional>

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

    // Prepares the statement (throws pg::Error when the server refuses it).
    void Prepare(const QString &sql);
    // Writes one row (or queues it to be sent with the next ones); false
    // when the run is to end (a failure answered No).
    bool Row(const TRowValues &values);
    // Ends the open batch (the last rows of the run).
    void Finish();
    // Rolls back the open batch (Esc, or an error while computing a row).
    void Abort();

    // Rows written and kept: committed, or pending in the user's block.
    qint64 Count() const { return m_count; }
    qint64 Failed() const { return m_failed; }
    // Rows of the batches ended so far.
    qint64 Confirmed() const { return m_confirmed; }
    bool InUserBlock() const { return m_inBlock; }

    // The text of a row's values for the log: (v1, v2, NULL ...).
    static QString ValuesText(const TRowValues &values);

private:
    void exec(const QString &sql);
    // Executes the rows in order under a savepoint; when one fails, all of
    // them are taken back and its index (else -1) is returned with its error.
    int execRows(const QVector<TRowValues> &rows, QString *error);
    // Sends the queued rows; false when the run is to end.
    bool flush();
    void logFailure(const QString &error, const TRowValues &values);
    void beginBatch();
    void endBatch();
    void rollbackBatch();

    pg::Connection *m_conn;
    int m_commitEvery;
    TDataGenRunHooks m_hooks;
    QByteArray m_name;
    bool m_prepared = false;
    bool m_inBlock = false;
    bool m_batchOpen = false;
    QVector<TRowValues> m_pending;   // the good rows of the open batch
    QVector<TRowValues> m_queue;     // rows not sent yet
    qint64 m_count = 0;
    qint64 m_failed = 0;
    qint64 m_confirmed = 0;
};
