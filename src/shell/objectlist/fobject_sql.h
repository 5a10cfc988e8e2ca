#pragma once
// The object kinds the object list shows, and where its statements take each
// kind's catalog clauses from. The statements themselves are the definition
// library's (ddl/objectlist.h).

#include "ddl/objectlist.h"

#include <QStringList>

namespace objlist {

// The nine kinds the object list shows, in the order of their codes.
const QStringList &ObjectKindNames();

} // namespace objlist
