#pragma once
// Statements of the data-access layer's own (transaction control and
// savepoints), run with the same waiting as the user's statements: the
// window keeps painting, Esc cancels, and a server that stops answering is
// abandoned instead of freezing the program.

#include <QByteArray>
#include <QString>

#include "platform/pg/pgerror.h"

namespace pg {

class Connection;

namespace detail {

// Runs `sql` and returns the command tag of its last result. Throws the
// server's error; a lost connection is reported through Connection::throwLost.
QString runControl(Connection *conn, const QByteArray &sql);
// The same, ignoring the server's errors (a lost connection still throws).
void runQuiet(Connection *conn, const QByteArray &sql);
// The failure of a statement whose end never came after a cancel: the
// connection was given up.
Error abandonedError();

} // namespace detail
} // namespace pg
