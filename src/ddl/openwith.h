#pragma once
// Opening a catalog query with its :NAME parameters, for the definition
// library's own files.

#include "platform/pg/pgquery.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace ddl {

// Opens `sql` on `q` with its :NAME parameters set from the pairs.
inline void openWith(pg::Query &q, const QString &sql,
                     std::initializer_list<std::pair<const char *, QString>> params = {})
{
    q.setSQL(sql);
    for (const auto &p : params)
        q.paramByName(QLatin1String(p.first)).setAsString(p.second);
    q.open();
}

} // namespace ddl
