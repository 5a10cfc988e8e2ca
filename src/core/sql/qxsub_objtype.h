#pragma once
// Object type codes and the arguments of a function.
//
// A kind of database object is named everywhere by one small number, which is
// also the index of its icon in the main image list. The catalog clauses of
// each kind and the argument reads live in the definition library.

#include "ddl/objecttype.h"
#include "platform/base/objectkind.h"

#include <QString>
#include <QVector>

namespace pg {
class Query;
}

// Unknown (255) for a name that is not a kind.
ObjectKind::Code GetObjectTypeCode(const QString &Name);
// The empty text for a kind without a name (Schema, SessionSchema, None, ...).
QString GetObjectTypeName(ObjectKind::Code Code);

// One argument of a function.
using TFuncArgument = ddl::FunctionArgument;
using FncArgArray = QVector<TFuncArgument>;

// Loads the arguments of one function, in their declared order, on the
// connection of the caller's query (which is closed); false when the query
// has no connection. A function that no longer exists gives an empty array.
// Query errors propagate.
bool GetFuncArguments(quint32 FunctionOid, pg::Query *Query, FncArgArray &Args);

