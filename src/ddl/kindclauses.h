#pragma once
// The FROM and WHERE clauses that list the objects of one kind, as the
// object list reads them (the WHERE clause may be empty), handed to the
// statements that list several kinds at once.

#include "platform/base/objectkind.h"

#include <QString>

#include <functional>
#include <utility>

namespace ddl {

using KindClauses = std::function<std::pair<QString, QString>(ObjectKind::Code)>;

} // namespace ddl
