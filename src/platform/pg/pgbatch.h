#pragma once
// Many executions of a few statements in one stream: each statement text is
// prepared once and then executed for every set of values given for it, the
// values bound as parameters. Where libpq has pipeline mode the executions go
// out without waiting for the answers of those before them, and the answers
// are read as they come, so a thousand rows cost about one round trip
// instead of a thousand. While the stream runs the window keeps painting, Esc
// cancels the statement running on the server (a second Esc, or no answer
// within the connection's grace time, gives the connection up), as with a
// Query.
//
// The stream is meant for a block the caller holds (a transaction or a
// savepoint it started): no execution runs under a savepoint of its own, and
// after a failed execution the server skips the rest of the stream, so the
// caller undoes the block.

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgrowstore.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace pg {

// One execution: which of the texts (an index into the list given to
// runBatch) and its parameter values, in the order the parameters first
// appear in the text.
struct BatchItem {
    int statement = 0;
    QVector<Value> params;
    // When set, every row the execution returned goes into this store (its
    // columns set anew) before onDone is called.
    RowStore *rows = nullptr;
};

// What one execution did: the rows it touched and the first row it
// returned (RETURNING), empty when it returned none.
struct BatchOutcome {
    qint64 rowsAffected = 0;
    QVector<Value> row;
};

// Runs the items in order. `statements` are texts with ":NAME" parameters
// (see pgparams.h). onDone is called for every execution that succeeded, in
// order; when it throws, no further item is sent and its exception is passed
// on once the connection is ready again. A server error ends the stream and
// is thrown as pg::Error; `failedItem` (when given) is then set to the index
// of the item it belongs to, or to -1 when it belongs to none (a statement
// that could not be prepared is reported against the first item that uses
// it). A lost connection is reported as Query reports it.
void runBatch(Connection *conn, const QStringList &statements, const QVector<BatchItem> &items,
              const std::function<void(int item, const BatchOutcome &outcome)> &onDone, int *failedItem = nullptr);

} // namespace pg
