#pragma once
// What the data-access layer's own files share over libpq: waiting on the
// connection's socket and owning a result.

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

} // namespace pg::detail
