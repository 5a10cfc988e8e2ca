#pragma once
// What the server reported about itself when the session started (and again
// whenever it changed): no statement needed to ask for it.

#include <QString>

namespace pg {

class Connection;

// The value of a setting the server reports to its clients
// ("server_encoding", "DateStyle", ...); empty when not connected or not
// reported.
QString serverParameter(const Connection &connection, const char *name);

} // namespace pg
