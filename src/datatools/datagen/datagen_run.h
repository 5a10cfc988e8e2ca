#pragma once
// The writing side of a test-data run. Rows go to the server in batches of
// `commitEvery` rows (0: one batch for the whole run). Where the rows can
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

#include "datatools/datagen/datagen.h"

#include <functional>
#include <memory>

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
    // Executes the rows in order under a savepoint; when one fails, all of
    // them are taken back and its index (else -1) is returned with its error.
    int execRows(const QVector<TRowValues> &rows, QString *error);
    // Sends the queued rows one statement each; false when the run is to end.
    bool flush();
    // Ends the COPY of the rows held; a COPY refused goes row by row.
    bool endCopy();
    void startCopy();
    void logFailure(const QString &error, const TRowValues &values);
    void beginBatch();
    void endBatch();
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
    QVector<TRowValues> m_copyRows;  // the rows of the open COPY
    QByteArray m_copyData;           // their lines not handed over yet
    qint64 m_count = 0;
    qint64 m_failed = 0;
    qint64 m_confirmed = 0;
};
