#include "ddl/objecttype.h"

#include "platform/pg/pgquery.h"

#include <QStringList>

#include <initializer_list>

namespace ddl {

namespace {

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

ObjectClauses objectClauses(ObjectKind::Code code)
{
    QString FromClause, WhereClause;
    switch (code) {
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
        // A constraint trigger is listed as the trigger; a NOT NULL the
        // server keeps as a constraint (domains from 17, tables from 18)
        // is its column's or domain's NOT NULL, not a constraint of its own.
        WhereClause = join({"WHERE  ConInf.contype    NOT IN ('t', 'n')"});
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
    return {FromClause, WhereClause};
}

QVector<FunctionArgument> functionArguments(pg::Connection &conn, quint32 FunctionOid)
{
    QVector<FunctionArgument> Args;
    pg::Query q(&conn);
    // The function's definition text is not read here: the server refuses to
    // give it for aggregates, and the arguments of those are wanted too.
    q.setSQL(QStringLiteral(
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
    q.paramByName(QStringLiteral("OID")).setAsOid(FunctionOid);
    q.open();
    QStringList types, modes, names;
    if (!q.eof()) {
        types = splitLines(q.fieldByName(QStringLiteral("AryType")).asString());
        modes = splitLines(q.fieldByName(QStringLiteral("AryMode")).asString());
        names = splitLines(q.fieldByName(QStringLiteral("AryNm")).asString());
    }
    q.close();

    for (int i = 0; i < types.size(); ++i) {
        FunctionArgument a;
        a.intOid = types[i].trimmed().toUInt();
        a.strMode = modes.isEmpty() ? QStringLiteral("i") : modes.value(i);
        a.strArgName = names.value(i);
        Args.append(a);
    }
    if (Args.isEmpty())
        return Args;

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
    q.setSQL(sql);
    for (int i = 0; i < Args.size(); ++i)
        q.paramByName(QStringLiteral("OID%1").arg(i)).setAsOid(Args[i].intOid);
    q.open();
    while (!q.eof()) {
        const int no = q.fields(0).asInteger();
        if (no >= 0 && no < Args.size()) {
            FunctionArgument &a = Args[no];
            a.strSchema = q.fields(1).asString();
            a.strTypeNaOri = q.fields(2).asString();
            a.strTypeNaCon = q.fields(3).asString();
        }
        q.next();
    }
    q.close();
    return Args;
}

} // namespace ddl
