#pragma once
// COPY through the client's own connection: COPY … TO STDOUT hands the data
// to the caller as it arrives, COPY … FROM STDIN sends what the caller
// reads. The files are the client's, so no right to the server's file
// system is needed, and the bytes are those the server's own COPY to a file
// writes (the same statement, the same options).
//
// While the data flows the window keeps painting and Esc cancels the
// statement (a second Esc, or no answer within the connection's grace time
// after a cancel, gives the connection up), as with a Query. Inside a block
// of the user's the statement runs under a savepoint of its own, so a
// failed COPY leaves the block usable.

#include "platform/pg/pgconnection.h"

#include <QString>

#include <functional>

namespace pg {

// Runs `sql`, a COPY … TO STDOUT, handing every piece of data to `sink` in
// order. When `sink` throws, the statement is cancelled and the exception
// passed on once the connection is ready again. Returns the rows copied.
// Throws pg::Error for the server's refusal; a lost connection is reported
// as Query reports it.
qint64 copyOut(Connection *conn, const QString &sql, const std::function<void(const char *data, int size)> &sink);

// Runs `sql`, a COPY … FROM STDIN, sending what `source` gives: it fills up
// to `size` bytes of `buffer` and returns how many, 0 at the end. When it
// throws, the COPY is ended as failed (nothing it sent is kept) and the
// exception passed on. Returns the rows copied.
qint64 copyIn(Connection *conn, const QString &sql, const std::function<qint64(char *buffer, qint64 size)> &source);

} // namespace pg
