#include "core/sql/qxsub_objtype.h"

#include "core/sql/qxsub_text.h"

#include "ddl/objecttype.h"
#include "platform/pg/pgquery.h"
#include "platform/base/objectkind.h"

#include <QStringList>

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
    Args.clear();
    Query->close();
    if (!Query->connection())
        return false;
    Args = ddl::functionArguments(*Query->connection(), FunctionOid);
    return true;
}

QString GetFuncArgumentText(const FncArgArray &Args, int Kind, const QString &OwnSchema)
{
    auto selected = [Kind](const QString &mode) {
        switch (Kind) {
        case 0: return mode == QLatin1String("i");
        case 1: return mode == QLatin1String("o");
        case 2: return mode == QLatin1String("b");
        case 3: return mode == QLatin1String("v");
        case 4: return mode == QLatin1String("t");
        // The list that identifies a function: what a call passes in. OUT
        // arguments and RETURNS TABLE columns are results, and DROP or
        // ALTER FUNCTION would not find the function with them listed.
        case 5: return mode == QLatin1String("i") || mode == QLatin1String("b")
                    || mode == QLatin1String("v");
        case 6: return mode == QLatin1String("i") || mode == QLatin1String("o")
                    || mode == QLatin1String("b") || mode == QLatin1String("v")
                    || mode == QLatin1String("t");
        default: return false;
        }
    };
    QString out;
    for (const TFuncArgument &a : Args) {
        if (!selected(a.strMode))
            continue;
        if (!out.isEmpty())
            out += QLatin1Char(',');
        if (a.strSchema != QLatin1String("pg_catalog") && a.strSchema != OwnSchema)
            out += sqltext::quoteCatalogIdent(a.strSchema, qxNameCase()) + QLatin1Char('.');
        out += sqltext::quoteCatalogIdent(a.strTypeNaOri, qxNameCase());
    }
    return out;
}
