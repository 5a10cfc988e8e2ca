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

// The comma-separated argument types of the modes Kind selects (0 in, 1 out,
// 2 in-out, 3 variadic, 4 table columns, 5 what a call passes in: in, in-out
// and variadic, the list DROP FUNCTION takes; 6 all), each type with its
// quoted schema and "." unless it lives in pg_catalog or OwnSchema.
QString GetFuncArgumentText(const FncArgArray &Args, int Kind, const QString &OwnSchema);
