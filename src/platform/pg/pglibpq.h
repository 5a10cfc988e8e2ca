#pragma once
// What the data-access layer's own files share over libpq: waiting on the
// connection's socket and owning a result.

#include <QByteArray>
#include <libpq-fe.h>

#include <memory>

#ifdef _WIN32
#include <winsock2.h>
#define qx_poll WSAPoll
#else
#include <poll.h>
#define qx_poll poll
#endif

namespace pg::detail {

struct ResultDeleter { void operator()(PGresult *r) const { PQclear(r); } };
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// The session's standard_conforming_strings as the server reported it
// (whether a backslash in a plain '...' literal is an ordinary character);
// true without a connection.
inline bool standardConformingStrings(const PGconn *conn)
{
    const char *v = conn ? PQparameterStatus(conn, "standard_conforming_strings") : nullptr;
    return !v || qstrcmp(v, "off") != 0;
}

} // namespace pg::detail
