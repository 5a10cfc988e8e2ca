#pragma once
// The catalog clauses of each object kind, and the arguments of a function.
//
// The FROM and WHERE clauses of a kind use fixed table aliases; the object
// list, the work space and the completion continue them into their catalog
// queries.

#include "platform/base/objectkind.h"

#include <QString>
#include <QVector>

namespace pg {
class Connection;
}

namespace ddl {

struct ObjectClauses {
    QString from;
    // Empty when the kind has no condition of its own: a caller continues
    // it with "AND ..." when it is not empty and starts one with "WHERE ..."
    // when it is.
    QString where;
};

// The catalog clauses of a kind; both empty for codes without clauses.
// Newer relation kinds count as their nearest kind (partitioned tables and
// indexes, materialized views); the triggers and rules the server makes for
// itself are left out.
ObjectClauses objectClauses(ObjectKind::Code code);

// One argument of a function.
struct FunctionArgument {
    quint32 intOid = 0;        // the type's OID
    QString strMode;           // "i" in, "o" out, "b" in-out, "v" variadic, "t" RETURNS TABLE column
    QString strArgName;        // empty when unnamed
    QString strSchema;         // schema of the type
    QString strTypeNaOri;      // pg_type.typname
    QString strTypeNaCon;      // format_type(oid, null)
    QString strTypeNaConLen;
    int intLength = 0;
};

// The arguments of one function, in their declared order; empty for a
// function that no longer exists. Errors of the reads propagate.
QVector<FunctionArgument> functionArguments(pg::Connection &conn, quint32 functionOid);

} // namespace ddl
