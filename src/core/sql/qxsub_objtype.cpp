#include "core/sql/qxsub_objtype.h"

#include "core/sql/qxsub_text.h"

#include "platform/pg/pgquery.h"
#include "platform/base/objectkind.h"

#include <QStringList>

namespace {

struct KindName {
    int code;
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

// Each fragment preceded by one blank, all on one line.
QString join(std::initializer_list<const char *> fragments)
{
    QString s;
    for (const char *f : fragments) {
        s += QLatin1Char(' ');
        s += QLatin1String(f);
    }
    return s;
}

QStringList splitLines(const QString &s)
{
    if (s.isEmpty())
        return {};
    return s.split(QStringLiteral("\r\n"));
}

} // namespace

quint8 GetObjectTypeCode(const QString &Name)
{
    const QString upper = Name.toUpper();
    for (const KindName &k : kKinds)
        if (upper == QLatin1String(k.name))
            return quint8(k.code);
    return ObjectKind::Unknown;
}

QString GetObjectTypeName(int Code)
{
    for (const KindName &k : kKinds)
        if (k.code == Code)
            return QLatin1String(k.name);
    return QString();
}

void GetObjectSQLClause(int Code, QString &FromClause, QString &WhereClause)
{
    FromClause.clear();
    WhereClause.clear();
    switch (Code) {
    case ObjectKind::Table:
        // Partitioned tables (relkind 'p', PostgreSQL 10 and later) count as tables.
        FromClause = join({"FROM pg_class            AS TblInf",
                           "LEFT JOIN pg_namespace   AS TblNsp", " ON  TblNsp.oid          =   TblInf.relnamespace",
                           "LEFT JOIN pg_tablespace  AS TblSpe", " ON  TblSpe.oid          =   TblInf.reltablespace",
                           "LEFT JOIN pg_roles       AS TblRol", " ON  TblRol.oid          =  TblInf.relowner"});
        WhereClause = join({"WHERE  TblInf.relkind    IN  ('r', 'f', 't', 'p')"});
        break;
    case ObjectKind::Index:
        FromClause = join({"FROM pg_class            AS C",
                           "LEFT JOIN pg_namespace   AS N", " ON  C.relnamespace      =   N.oid",
                           "LEFT JOIN pg_index       AS I", " ON  C.oid               =   I.indexrelid",
                           "LEFT JOIN pg_am          AS AM", " ON  C.relam             =   AM.oid",
                           "LEFT JOIN pg_tablespace  AS T", " ON  C.reltablespace     =   T.oid",
                           "LEFT JOIN pg_class       AS C2", " ON  I.indrelid          =   C2.oid",
                           "LEFT JOIN pg_namespace   AS N2", " ON  C2.relnamespace     =   N2.oid",
                           "LEFT JOIN pg_description AS D", " ON  C.oid               =   D.objoid",
                           "LEFT JOIN pg_roles       AS TblRol", " ON  TblRol.oid          =  C.relowner"});
        // Partitioned indexes (relkind 'I') count as indexes.
        WhereClause = join({"WHERE  C.relkind         IN  ('i', 'I')"});
        break;
    case ObjectKind::View:
        FromClause = join({"FROM pg_class            AS TblInf",
                           "LEFT JOIN pg_namespace   AS TblNsp", " ON  TblNsp.oid          =   TblInf.relnamespace",
                           "LEFT JOIN pg_roles       AS TblRol", " ON  TblRol.oid          =  TblInf.relowner"});
        // Materialized views (relkind 'm') count as views.
        WhereClause = join({"WHERE  TblInf.relkind    IN  ('v', 'm')"});
        break;
    case ObjectKind::Function:
        FromClause = join({"FROM pg_proc             AS Prc",
                           "LEFT JOIN pg_namespace   AS Nms", " ON  Prc.pronamespace    =   Nms.oid",
                           "LEFT JOIN pg_type        AS Typ", " ON  Prc.prorettype      =   Typ.oid",
                           "LEFT JOIN pg_roles       AS TblRol", " ON  TblRol.oid          =  Prc.proowner"});
        break;
    case ObjectKind::Type:
        FromClause = join({"FROM pg_type             AS T",
                           "LEFT JOIN pg_namespace   AS N", " ON  T.typnamespace      =   N.oid",
                           "LEFT JOIN pg_class       AS C", " ON  T.typrelid          =   c.oid",
                           "LEFT JOIN pg_roles       AS TblRol", " ON  TblRol.oid          =  T.typowner"});
        // Domains, and base types of every category outside the system
        // schemas (a type made with CATEGORY = 'S' is as much the user's
        // as one of 'U'), are listed too; the array types the server makes
        // for each type are not.
        WhereClause = join({"WHERE  (", "             C.relkind = 'c'", "         OR  T.typtype = 'e'",
                            "         OR  T.typtype = 'r'", "         OR  T.typtype = 'p'",
                            "         OR  T.typtype = 'd'",
                            "         OR  (", "                   T.typtype     =       'b'",
                            "               AND (T.typcategory NOT IN  ('A','B','C','D','E','G','I','N','P','R','S','T','V','X')",
                            "                    OR N.nspname NOT IN ('pg_catalog', 'information_schema'))",
                            "               AND (T.typelem = 0 OR NOT EXISTS (SELECT 1 FROM pg_type AS E",
                            "                    WHERE E.oid = T.typelem AND E.typarray = T.oid))",
                            "             )", "       )"});
        break;
    case ObjectKind::Trigger:
        FromClause = join({"FROM pg_trigger            AS TrgInf",
                           "LEFT JOIN pg_class         AS TblInf", "  ON  TrgInf.tgrelid       =   TblInf.oid",
                           "LEFT JOIN pg_class         AS RefTblInf", "  ON  TrgInf.tgconstrrelid =   RefTblInf.oid",
                           "LEFT JOIN pg_proc          AS FncInf", "  ON  TrgInf.tgfoid        =   FncInf.oid",
                           "LEFT JOIN pg_namespace     AS Nms", "  ON  TblInf.relnamespace  =   Nms.oid",
                           "LEFT JOIN pg_tables        AS TblShe", "  ON  TblInf.relname       =   TblShe.tablename",
                           "  AND Nms.nspname          =   TblShe.schemaname",
                           "LEFT JOIN pg_views         AS VieShe", "  ON  TblInf.relname       =   VieShe.viewname",
                           "  AND Nms.nspname          =   VieShe.schemaname",
                           "LEFT JOIN pg_namespace     AS FncNms", "  ON  FncInf.pronamespace  =   FncNms.oid",
                           "LEFT JOIN pg_description   AS TrgCom", "  ON  TrgInf.oid           =   TrgCom.Objoid",
                           "LEFT JOIN pg_roles         AS TblRol", " ON  TblRol.oid            =  TblInf.relowner"});
        // The triggers the server makes for itself (those behind foreign
        // keys, and the clones of a partitioned table's trigger on its
        // partitions) cannot be dropped, renamed or written on their own:
        // they are not listed.
        WhereClause = join({"WHERE  NOT TrgInf.tgisinternal",
                            "AND    NOT EXISTS (SELECT 1 FROM pg_depend AS TrgDep",
                            "  WHERE TrgDep.classid = 'pg_trigger'::regclass AND TrgDep.objid = TrgInf.oid",
                            "  AND TrgDep.deptype = 'P')"});
        break;
    case ObjectKind::Sequence:
        FromClause = join({"FROM pg_class            AS C",
                           "LEFT JOIN pg_namespace   AS N", " ON  C.relnamespace      =  N.oid",
                           "LEFT JOIN pg_roles       AS TblRol", " ON  TblRol.oid          =  C.relowner"});
        WhereClause = join({"WHERE  C.relkind         = 'S'"});
        break;
    case ObjectKind::Constraint:
        FromClause = join({"FROM pg_constraint       AS ConInf",
                           "LEFT JOIN pg_namespace   AS ConNsp", " ON  ConNsp.oid          =   ConInf.connamespace",
                           "LEFT JOIN pg_class       AS TblInf", " ON  TblInf.oid          =   ConInf.conrelid",
                           "LEFT JOIN pg_namespace   AS TblNsp", " ON  TblNsp.oid          =   TblInf.relnamespace",
                           "LEFT JOIN pg_roles       AS TblRol", " ON  TblRol.oid          =  TblInf.relowner"});
        WhereClause = join({"WHERE  ConInf.contype    <>  't'"});
        break;
    case ObjectKind::Rule:
        FromClause = join({"FROM pg_rewrite          AS r",
                           "LEFT JOIN pg_class       AS c", " ON  c.oid               =   r.ev_class",
                           "LEFT JOIN pg_namespace   AS ns", " ON  ns.oid              =   c.relnamespace",
                           "LEFT JOIN pg_description AS cm", " ON  r.oid               =   cm.Objoid",
                           "LEFT JOIN pg_roles       AS TblRol", " ON  TblRol.oid          =  c.relowner"});
        // A view's "_RETURN" rule is the view itself, not a rule of the user.
        WhereClause = join({"WHERE  NOT (r.ev_type = '1' AND r.rulename = '_RETURN')"});
        break;
    default:
        break;
    }
}

bool GetFuncArguments(quint32 FunctionOid, pg::Query *Query, FncArgArray &Args)
{
    Args.clear();
    Query->close();
    Query->setParamCreation(true);
    // The function's definition text is not read here: the server refuses to
    // give it for aggregates, and the arguments of those are wanted too.
    Query->setSQL(QStringLiteral(
        " SELECT oid"
        ",       CASE"
        "         WHEN proallargtypes IS NULL"
        "           THEN  array_to_string(proargtypes, '\r\n')"
        "         ELSE    array_to_string(proallargtypes, '\r\n')"
        "       END AS AryType"
        ",       CASE"
        "         WHEN proargmodes IS NULL THEN ''"
        "         ELSE array_to_string(proargmodes, '\r\n')"
        "       END AS AryMode"
        ",       CASE"
        "         WHEN proargnames IS NULL THEN ''"
        "         ELSE array_to_string(proargnames, '\r\n')"
        "       END AS AryNm"
        "        FROM   pg_proc WHERE  oid = :OID ORDER BY     proname"));
    Query->paramByName(QStringLiteral("OID")).setAsOid(FunctionOid);
    Query->open();
    QStringList types, modes, names;
    if (!Query->eof()) {
        types = splitLines(Query->fieldByName(QStringLiteral("AryType")).asString());
        modes = splitLines(Query->fieldByName(QStringLiteral("AryMode")).asString());
        names = splitLines(Query->fieldByName(QStringLiteral("AryNm")).asString());
    }
    Query->close();

    for (int i = 0; i < types.size(); ++i) {
        TFuncArgument a;
        a.intOid = types[i].trimmed().toUInt();
        a.strMode = modes.isEmpty() ? QStringLiteral("i") : modes.value(i);
        a.strArgName = names.value(i);
        Args.append(a);
    }
    if (Args.isEmpty())
        return true;

    // One row per argument, each carrying its position, so that the rows are
    // matched to the arguments by position and not by the order in which the
    // union happens to return them.
    QString sql;
    for (int i = 0; i < Args.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(" UNION ALL");
        sql += QStringLiteral(" SELECT %1 AS ArgNo"
                              "      , NA.nspname"
                              "      , TY.typname"
                              "      , format_type(TY.oid, null)"
                              " FROM pg_type TY"
                              " LEFT JOIN pg_namespace NA ON TY.typnamespace = NA.oid"
                              " WHERE TY.oid = :OID%1")
                   .arg(i);
    }
    Query->setSQL(sql);
    for (int i = 0; i < Args.size(); ++i)
        Query->paramByName(QStringLiteral("OID%1").arg(i)).setAsOid(Args[i].intOid);
    Query->open();
    while (!Query->eof()) {
        const int no = Query->fields(0).asInteger();
        if (no >= 0 && no < Args.size()) {
            TFuncArgument &a = Args[no];
            a.strSchema = Query->fields(1).asString();
            a.strTypeNaOri = Query->fields(2).asString();
            a.strTypeNaCon = Query->fields(3).asString();
        }
        Query->next();
    }
    Query->close();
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
            out += QuoteCatalogIdent(a.strSchema) + QLatin1Char('.');
        out += QuoteCatalogIdent(a.strTypeNaOri);
    }
    return out;
}
