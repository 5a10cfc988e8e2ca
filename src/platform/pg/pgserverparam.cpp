#include "platform/pg/pgserverparam.h"

#include "platform/pg/pglibpq.h"

namespace pg {

QString serverParameter(const Connection &connection, const char *name)
{
    PGconn *c = detail::HandleAccess::handle(connection);
    const char *value = c ? PQparameterStatus(c, name) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace pg
