/*
 * Converts object kinds between their codes and their SQL names, and loads the arguments of a
 * function. Both conversions scan one constant table from the top, so the order of its rows
 * decides which code a shared name yields. The argument loader borrows the connection of the
 * caller's query and leaves the reading to the definition library.
 */
#include "core/sql/qxsub_objtype.h"

#include "ddl/objecttype.h"
#include "platform/pg/pgquery.h"
#include "platform/base/objectkind.h"

namespace {

struct KindName {
    ObjectKind::Code code;
    const char *name;
};

// User comes first so that "USER" maps to it; Users only converts to its name.
const KindName kKinds[] = {
    {ObjectKind::User, "USER"},
    {ObjectKind::Users, "USER"},
    {ObjectKind::Table, "TABLE"},
    {ObjectKind::Index, "INDEX"},
    {ObjectKind::View, "VIEW"},
    {ObjectKind::JavaSource, "JAVA SOURCE"},
    {ObjectKind::JavaClass, "JAVA CLASS"},
    {ObjectKind::JavaResource, "JAVA RESOURCE"},
    {ObjectKind::Procedure, "PROCEDURE"},
    {ObjectKind::Function, "FUNCTION"},
    {ObjectKind::Package, "PACKAGE"},
    {ObjectKind::PackageBody, "PACKAGE BODY"},
    {ObjectKind::Type, "TYPE"},
    {ObjectKind::TypeBody, "TYPE BODY"},
    {ObjectKind::Trigger, "TRIGGER"},
    {ObjectKind::Sequence, "SEQUENCE"},
    {ObjectKind::Cluster, "CLUSTER"},
    {ObjectKind::Synonym, "SYNONYM"},
    {ObjectKind::MaterializedView, "MATERIALIZED VIEW"},
    {ObjectKind::MaterializedViewLog, "MATERIALIZED VIEW LOG"},
    {ObjectKind::RefreshGroup, "REFRESH GROUP"},
    {ObjectKind::DatabaseLink, "DATABASE LINK"},
    {ObjectKind::Library, "LIBRARY"},
    {ObjectKind::Constraint, "CONSTRAINT"},
    {ObjectKind::Profile, "PROFILE"},
    {ObjectKind::Role, "ROLE"},
    {ObjectKind::Tablespace, "TABLESPACE"},
    {ObjectKind::RollbackSegment, "ROLLBACK SEGMENT"},
    {ObjectKind::Directory, "DIRECTORY"},
    {ObjectKind::TablePartition, "TABLE PARTITION"},
    {ObjectKind::IndexPartition, "INDEX PARTITION"},
    {ObjectKind::Rule, "RULE"},
};

} // namespace

// Compares in upper case, so "package body" finds PackageBody, but nothing is trimmed and inner
// blanks must match. Names in the table must stay upper case, or they could never be found.
ObjectKind::Code GetObjectTypeCode(const QString &Name)
{
    const QString upper = Name.toUpper();
    for (const KindName &k : kKinds)
        if (upper == QLatin1String(k.name))
            return k.code;
    return ObjectKind::Unknown;
}

QString GetObjectTypeName(ObjectKind::Code Code)
{
    for (const KindName &k : kKinds)
        if (k.code == Code)
            return QLatin1String(k.name);
    return QString();
}

bool GetFuncArguments(quint32 FunctionOid, pg::Query *Query, FncArgArray &Args)
{
    // Cleared and closed before the connection test, so a false return still leaves an empty array
    // and a closed query, not the arguments of an earlier call.
    Args.clear();
    Query->close();
    if (!Query->connection())
        return false;
    Args = ddl::functionArguments(*Query->connection(), FunctionOid);
    return true;
}
