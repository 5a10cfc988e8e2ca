#include "ddl/objectlist.h"
#include "ddl/objecttype.h"
#include "ddl/readgroup.h"
#include "platform/pg/pgquery.h"

namespace ddl {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The argument type and mode arrays of pg_proc as one OID (or mode letter) a
// line, the form the row filling splits again.
QString aryType()
{
    return QStringLiteral("CASE   WHEN Prc.proallargtypes IS NULL     THEN  array_to_string(Prc.proargtypes, '")
           + CrLf + QStringLiteral("')   ELSE    array_to_string(Prc.proallargtypes, '") + CrLf
           + QStringLiteral("') END AS AryType");
}

// The tablespace of a relation without its own: the database's default. The
// database name is a parameter, so any name (quotes included) works.
QString defaultTablespace(const QString &alias)
{
    return QStringLiteral("(SELECT %1.spcname FROM pg_database D LEFT JOIN pg_tablespace %1 ON D.dattablespace = %1.oid WHERE D.datname = :DBNAME)")
        .arg(alias);
}

QString selectList(ObjectKind::Code kind, bool detailed)
{
    if (detailed) {
        if (kind == ObjectKind::Table)
            return QStringLiteral("SELECT 'TABLE' AS OBJECT_TYPE, TblInf.relname AS TABLE_NAME, TblNsp.nspname AS TABLE_SCHEMA, 'TABLE' AS OBJECT_TYPE, TblInf.oid AS TABLE_OID, COALESCE(TblSpe.spcname, ")
                   + defaultTablespace(QStringLiteral("TblSpe"))
                   + QStringLiteral(")  AS TBS_NAME, "
                                    // relpages * 8192 leaves the integer range at 2 GiB.
                                    "(TblInf.relpages::bigint * 8192) as USE_SIZE, "
                                    "CASE TblInf.relhasindex    WHEN 'TRUE' THEN '○' ELSE '－' END AS TABLE_INDEX, "
                                    "CASE TblInf.relhastriggers WHEN 'TRUE' THEN '○' ELSE '－' END AS TABLE_TRIGGER, "
                                    "CASE TblInf.relhasrules    WHEN 'TRUE' THEN '○' ELSE '－' END AS TABLE_RULES, "
                                    "CASE TblInf.relhassubclass WHEN 'TRUE' THEN '○' ELSE '－' END AS TABLE_INHERITANCE, "
                                    "TblRol.rolname AS OWNER, "
                                    "obj_description(TblInf.oid, 'pg_class') AS COMMENTS ");
        if (kind == ObjectKind::Index)
            return QStringLiteral("SELECT 'INDEX' AS OBJECT_TYPE, C.relname AS INDEX_NAME, N.nspname AS INDEX_SCHEMA, 'INDEX' AS OBJECT_TYPE, C.oid AS INDEX_OID, COALESCE(T.spcname , ")
                   + defaultTablespace(QStringLiteral("T"))
                   + QStringLiteral(")  AS tblsp_name, "
                                    "(C.relpages::bigint * 8192) as USE_SIZE, "
                                    "C2.relname AS TABLE_NAME, "
                                    "N2.nspname AS TABLE_SCHEMA, "
                                    "TblRol.rolname AS OWNER, "
                                    "D.description AS COMMENTS ");
        if (kind == ObjectKind::View)
            return QStringLiteral("SELECT 'VIEW' AS OBJECT_TYPE, TblInf.relname AS TABLE_NAME, TblNsp.nspname AS TABLE_SCHEMA, 'VIEW' AS OBJECT_TYPE, TblInf.oid AS TABLE_OID, TblRol.rolname AS OWNER, obj_description(TblInf.oid, 'pg_class') AS COMMENTS ");
        if (kind == ObjectKind::Function)
            return QStringLiteral("SELECT 'FUNCTION', Prc.proname, Nms.nspname, 'FUNCTION', Prc.oid, ") + aryType()
                   + QStringLiteral(", Typ.typname, TblRol.rolname AS OWNER, obj_description(Prc.oid, 'pg_proc') AS Comment, NULL, Prc.oid, NULL, NULL, NULL ");
        if (kind == ObjectKind::Type)
            return QStringLiteral("SELECT 'TYPE', T.typname, N.nspname, 'TYPE', T.oid, T.typtype, TblRol.rolname AS OWNER, obj_description(T.oid, 'pg_type') AS Comment, NULL,  NULL,  T.oid, NULL,  NULL,  NULL,  NULL,  T.typtype ");
        if (kind == ObjectKind::Trigger)
            return QStringLiteral("SELECT 'TRIGGER', TrgInf.tgname, Nms.nspname, 'TRIGGER', TrgInf.oid, TblInf.relname, Nms.nspname, TrgInf.tgtype AS TrgTim, TrgInf.tgtype AS TrgEve, FncNms.nspname, FncInf.proname, TblRol.rolname AS OWNER, TrgCom.description, TblInf.relname ");
        if (kind == ObjectKind::Sequence)
            return QStringLiteral("SELECT 'SEQUENCE', C.relname, N.nspname, 'SEQUENCE', C.oid, '' AS LAST_VALUE , '' AS MIN, '' AS MAX, '' AS INQ, '' AS CYCLE, '' AS CHACH, TblRol.rolname AS OWNER, obj_description(C.oid, 'pg_class') AS Comment ");
        if (kind == ObjectKind::Constraint)
            return QStringLiteral("SELECT 'CONSTRAINT',           ConInf.conname,           ConNsp.nspname,           'CONSTRAINT',           ConInf.oid,               UPPER(ConInf.contype) ,   TblInf.relname,           TblNsp.nspname,           TblRol.rolname AS OWNER,  obj_description(ConInf.oid, 'pg_constraint') AS Comment, NULL,                     NULL,                     NULL,                     TblInf.relname,           obj_description(ConInf.oid, 'pg_constraint') AS Comment ");
        if (kind == ObjectKind::Rule)
            return QStringLiteral(" SELECT 'RULE', r.rulename, ns.nspname, 'RULE', r.oid, c.relname, ns.nspname, CASE ev_type WHEN '1' THEN 'SELECT' WHEN '2' THEN 'UPDATE' WHEN '3' THEN 'INSERT' WHEN '4' THEN 'DELETE' ELSE '(Unknown)' END AS ev_typename, CASE is_instead WHEN true THEN 'INSTEAD' ELSE 'ALSO' END AS ev_action, CASE ev_enabled WHEN 'O' THEN 'Origin' WHEN 'D' THEN 'Disable' WHEN 'R' THEN 'Replica' WHEN 'A' THEN 'Always' ELSE '(Unknown)' END AS ev_enabledname,TblRol.rolname AS OWNER,  cm.description, NULL,  c.relname ");
        return {};
    }
    if (kind == ObjectKind::Table)
        return QStringLiteral("SELECT 'TABLE' AS OBJECT_TYPE, TblInf.relname AS TABLE_NAME, TblNsp.nspname AS TABLE_SCHEMA, 'TABLE' AS OBJECT_TYPE, TblRol.rolname AS OWNER, obj_description(TblInf.oid, 'pg_class') AS COMMENTS ");
    if (kind == ObjectKind::Index)
        return QStringLiteral("SELECT 'INDEX' AS OBJECT_TYPE, C.relname AS INDEX_NAME, N.nspname AS INDEX_SCHEMA, 'INDEX' AS OBJECT_TYPE, TblRol.rolname AS OWNER, D.description AS COMMENTS ");
    if (kind == ObjectKind::View)
        return QStringLiteral("SELECT 'VIEW' AS OBJECT_TYPE, TblInf.relname AS TABLE_NAME, TblNsp.nspname AS TABLE_SCHEMA, 'VIEW' AS OBJECT_TYPE, TblRol.rolname AS OWNER, obj_description(TblInf.oid, 'pg_class') AS COMMENTS ");
    if (kind == ObjectKind::Function)
        return QStringLiteral("SELECT 'FUNCTION', Prc.proname, Nms.nspname, 'FUNCTION', ") + aryType()
               + QStringLiteral(", Typ.typname, TblRol.rolname AS OWNER, obj_description(Prc.oid, 'pg_proc') AS Comment, NULL , NULL , Prc.oid, NULL , NULL , NULL ");
    if (kind == ObjectKind::Type)
        return QStringLiteral("SELECT 'TYPE', T.typname, N.nspname, 'TYPE', TblRol.rolname AS OWNER, obj_description(T.oid, 'pg_type') AS Comment, NULL,  NULL,  NULL,  NULL,  T.oid, NULL,  NULL,  NULL,  NULL,  T.typtype ");
    if (kind == ObjectKind::Trigger)
        return QStringLiteral("SELECT 'TRIGGER', TrgInf.tgname, Nms.nspname, 'TRIGGER', TblInf.relname, TblRol.rolname AS OWNER, TrgCom.description, NULL, NULL, NULL, NULL, NULL, NULL, TblInf.relname ");
    if (kind == ObjectKind::Sequence)
        return QStringLiteral("SELECT 'SEQUENCE', C.relname, N.nspname, 'SEQUENCE', TblRol.rolname AS OWNER, obj_description(C.oid, 'pg_class') AS Comment ");
    if (kind == ObjectKind::Constraint)
        return QStringLiteral("SELECT 'CONSTRAINT', ConInf.conname, ConNsp.nspname, 'CONSTRAINT', UPPER(ConInf.contype), TblInf.relname, TblRol.rolname AS OWNER, obj_description(ConInf.oid, 'pg_constraint') AS Comment, NULL, NULL, NULL, NULL, NULL, TblInf.relname ");
    if (kind == ObjectKind::Rule)
        return QStringLiteral(" SELECT 'RULE', r.rulename, ns.nspname, 'RULE', c.relname,TblRol.rolname AS OWNER,  cm.description, NULL, NULL, NULL, NULL, NULL, NULL, c.relname ");
    return {};
}

// The catalog clauses of a kind. Partitioned tables count as tables: when
// the shared table clause does not list relkind 'p' it is added here.
void kindClauses(ObjectKind::Code kind, QString &from, QString &where)
{
    const ObjectClauses c = objectClauses(kind);
    from = c.from;
    where = c.where;
    if (kind == ObjectKind::Table && !where.contains(QLatin1String("'p'"))) {
        const int close = where.lastIndexOf(QLatin1Char(')'));
        if (close > 0)
            where.insert(close, QStringLiteral(", 'p'"));
    }
}

// The column of a kind's catalog row that holds the oid of its schema.
QString namespaceOidColumn(ObjectKind::Code kind)
{
    if (kind == ObjectKind::Table || kind == ObjectKind::View || kind == ObjectKind::Trigger)
        return QStringLiteral("TblInf.relnamespace");
    if (kind == ObjectKind::Index || kind == ObjectKind::Sequence)
        return QStringLiteral("C.relnamespace");
    if (kind == ObjectKind::Type)
        return QStringLiteral("T.typnamespace");
    if (kind == ObjectKind::Function)
        return QStringLiteral("Prc.pronamespace");
    if (kind == ObjectKind::Constraint)
        return QStringLiteral("ConInf.connamespace");
    return QStringLiteral("c.relnamespace"); // RULE
}

// The filter after the kind's own WHERE text: schema, then name.
QString filterText(ObjectKind::Code kind, const QString &where, const QString &schemaCondition,
                   const QString &findPattern, int dbVer)
{
    const bool first = where.trimmed().isEmpty();
    const QString lead = first ? QStringLiteral("WHERE ") : QStringLiteral("AND   ");
    const QString find = sqltext::quoteLiteral(findPattern);
    QString schemaCol, nameCol;
    if (kind == ObjectKind::Table || kind == ObjectKind::View) {
        schemaCol = QStringLiteral("TblNsp.nspname");
        nameCol = QStringLiteral("TblInf.relname");
    } else if (kind == ObjectKind::Index || kind == ObjectKind::Sequence) {
        schemaCol = QStringLiteral("N.nspname");
        nameCol = QStringLiteral("C.relname");
    } else if (kind == ObjectKind::Type) {
        schemaCol = QStringLiteral("N.nspname");
        nameCol = QStringLiteral("T.typname");
    } else if (kind == ObjectKind::Function) {
        schemaCol = QStringLiteral("Nms.nspname");
        nameCol = QStringLiteral("Prc.proname");
    } else if (kind == ObjectKind::Constraint) {
        schemaCol = QStringLiteral("ConNsp.nspname");
        nameCol = QStringLiteral("ConInf.conname");
    } else if (kind == ObjectKind::Rule) {
        schemaCol = QStringLiteral("ns.nspname");
        nameCol = QStringLiteral("r.rulename");
    }

    QString text = where + QLatin1Char(' ');
    if (kind == ObjectKind::Trigger) {
        // A trigger belongs to the schema of its relation: a table, a
        // partitioned or foreign table, a view or a materialized view.
        schemaCol = QStringLiteral("Nms.nspname");
        nameCol = QStringLiteral("TrgInf.tgname");
    }
    // The schema is first taken as the oid the object's own row holds, so
    // the server drops the rows of other schemas as it reads the catalog,
    // before any join; the name condition after it says the same.
    text += lead + namespaceOidColumn(kind) + QStringLiteral(" IN (SELECT oid FROM pg_namespace WHERE nspname ")
            + schemaCondition + QStringLiteral(") AND   ") + schemaCol + QLatin1Char(' ') + schemaCondition
            + QLatin1Char(' ') + QStringLiteral("AND   ") + nameCol + QStringLiteral(" LIKE ") + find;
    if (kind == ObjectKind::Function && dbVer >= 90500)
        text += QStringLiteral(" AND   Not(Prc.proname = 'nvarchar' AND ('6001' && Prc.proargtypes or '6001' && Prc.proargtypes))");
    return text;
}

// The select list and FROM of the rows of argument types (see
// ObjectListArgumentTypeRow), padded with NULLs to the list's `columns`
// columns. Column 5 is "t" for a type outside pg_catalog whose name
// pg_catalog has too: written bare, that name would read as pg_catalog's.
QString argumentTypeSelect(int columns)
{
    QString sql = QStringLiteral("SELECT '") + ObjectListArgumentTypeRow
                  + QStringLiteral("', ArgTyp.typname, ArgNsp.nspname, ArgTyp.oid::text, NULL, "
                                   "CASE WHEN ArgNsp.nspname <> 'pg_catalog' AND EXISTS (SELECT 1 FROM pg_type AS CatTyp "
                                   "WHERE CatTyp.typname = ArgTyp.typname "
                                   "AND CatTyp.typnamespace = 'pg_catalog'::regnamespace) THEN 't' END");
    for (int i = 6; i < columns; ++i)
        sql += QStringLiteral(", NULL");
    return sql + QStringLiteral(" FROM pg_type AS ArgTyp LEFT JOIN pg_namespace AS ArgNsp ON ArgTyp.typnamespace = ArgNsp.oid");
}

// Overloads of one name come in the order of their argument types, the same
// on every refill (without it they came in the order the server happened to
// read them, which an update of a function changes).
QString functionOrder()
{
    return QStringLiteral(" ORDER BY Prc.proname, Nms.nspname, array_to_string(Prc.proargtypes::oid[]::regtype[], ',')");
}

// The rows of the types that the arguments of the functions the list shows
// name, padded to the list's `columns` columns. Only the types that occur
// are sent, in the list's own round trip.
QString argumentTypeRows(const QString &schemaCondition, const QString &findPattern,
                         int dbVer, int columns)
{
    QString from, where;
    kindClauses(ObjectKind::Function, from, where);
    return argumentTypeSelect(columns)
           + QStringLiteral(" WHERE ArgTyp.oid IN (SELECT unnest(COALESCE(Prc.proallargtypes, Prc.proargtypes::oid[])) ")
           + from + QLatin1Char(' ') + filterText(ObjectKind::Function, where, schemaCondition, findPattern, dbVer)
           + QLatin1Char(')');
}

// ---- the list of every kind ----------------------------------------------------
//
// The catalogs have no index on the schema alone, so each one is scanned once at
// most, and what can be reached from rows already read goes through an index
// instead of a scan of the whole catalog (whose size is that of the database,
// not of the schema): the schemas' relations are read from pg_class in one
// pass with their comments, and the table, index, view and sequence rows take
// them from there; the composite types made as types are read by their
// relation's row type OID, the constraints by their table's OID and, for a
// domain's, by the domain's OID (a constraint lives in the schema of its table
// or domain); triggers and rules are looked up by their relation's OID, and
// only for the relations that have (or had) any. pg_proc is read once for the
// functions' rows, pg_type once for the schemas' other types (and the
// domains of the constraints, and the array types left out); the types the
// functions' arguments name are looked up by OID, all in one index scan.
// Owners come from the server's role cache rather than a join to pg_roles.
// pg_description is read once for the comments of relations and constraints
// (a schema has several constraints a table, and most have no comment: the
// pass tells which do, and only those are looked up); the other comments come
// from its index. A find pattern of "%" (every name) is no condition at all:
// the server neither plans nor tests it.

// The select list of a constraint's rows in the list of every kind, given
// its table's name and its owner (NULL for a domain's constraint).
QString constraintSelectList(const QString &table, const QString &owner)
{
    return QStringLiteral("SELECT 'CONSTRAINT' AS OBJECT_TYPE, ConInf.conname AS OBJECT_NAME, ConNsp.nspname AS OBJECT_SCHEMA, "
                          "'CONSTRAINT' AS OBJECT_TYPE, ConInf.oid AS OBJECT_OID, %1 AS TABLE_NAME, "
                          "NULL AS ARGUMENT, NULL AS RETURN_VALUE, %2 AS OWNER, "
                          "CASE WHEN ConInf.oid IN (SELECT objoid FROM Dsc WHERE classoid = 'pg_catalog.pg_constraint'::regclass) "
                          "THEN %3 END AS COMMENTS, "
                          "0 AS OBJECT_OID, NULL AS TYPE_KIND, NULL AS DUMMY_COL1, %1 AS ARG_TBLNAME, "
                          "NULL AS DEL_ARGUMENT, NULL AS TYPE_KIND")
        .arg(table, owner, commentOf(QStringLiteral("ConInf.oid"), "pg_constraint"));
}

// The select list of a kind's rows in the list of every kind: sixteen
// columns, those the kind has no value for NULL.
QString allKindsSelectList(ObjectKind::Code kind)
{
    auto comment = [](const char *oid, const char *catalog) {
        return commentOf(QLatin1String(oid), catalog) + QStringLiteral(" AS COMMENTS");
    };
    // A relation's row: the kind, its name, schema and OID, owner and comment.
    auto relation = [&](const char *kindName, const char *rel, const char *nsp) {
        return QStringLiteral("SELECT '%1' AS OBJECT_TYPE, %2.relname AS OBJECT_NAME, %3.nspname AS OBJECT_SCHEMA, "
                              "'%1' AS OBJECT_TYPE, %2.oid AS OBJECT_OID, NULL AS TABLE_NAME, NULL AS ARGUMENT, "
                              "NULL AS RETURN_VALUE, pg_get_userbyid(%2.relowner) AS OWNER, %2.description AS COMMENTS")
                   .arg(QLatin1String(kindName), QLatin1String(rel), QLatin1String(nsp))
               + QStringLiteral(", 0 AS OBJECT_OID, NULL AS TYPE_KIND, NULL AS DUMMY_COL1, NULL AS ARG_TBLNAME, "
                                "NULL AS DEL_ARGUMENT, NULL AS TYPE_KIND");
    };
    switch (kind) {
    case ObjectKind::Table:
        return relation("TABLE", "TblInf", "TblNsp");
    case ObjectKind::Index:
        return relation("INDEX", "C", "N");
    case ObjectKind::View:
        return relation("VIEW", "TblInf", "TblNsp");
    case ObjectKind::Sequence:
        return relation("SEQUENCE", "C", "N");
    case ObjectKind::Function:
        return QStringLiteral("SELECT 'FUNCTION' AS OBJECT_TYPE, Prc.proname AS OBJECT_NAME, Nms.nspname AS OBJECT_SCHEMA, "
                              "'FUNCTION' AS OBJECT_TYPE, Prc.oid AS OBJECT_OID, NULL AS TABLE_NAME, ")
               + aryType()
               + QStringLiteral(", Typ.typname AS RETURN_VALUE, pg_get_userbyid(Prc.proowner) AS OWNER, ")
               + comment("Prc.oid", "pg_proc")
               + QStringLiteral(", Prc.oid AS OBJECT_OID, NULL AS TYPE_KIND, NULL AS DUMMY_COL1, NULL AS ARG_TBLNAME, "
                                "NULL AS DEL_ARGUMENT, NULL AS TYPE_KIND");
    case ObjectKind::Type:
        // typtype is a "char"; the other kinds give text, and a UNION of
        // the two is refused, so it goes out as text.
        return QStringLiteral("SELECT 'TYPE' AS OBJECT_TYPE, T.typname AS OBJECT_NAME, N.nspname AS OBJECT_SCHEMA, "
                              "'TYPE' AS OBJECT_TYPE, T.oid AS OBJECT_OID, NULL AS TABLE_NAME, NULL AS ARGUMENT, "
                              "NULL AS RETURN_VALUE, pg_get_userbyid(T.typowner) AS OWNER, ")
               + comment("T.oid", "pg_type")
               + QStringLiteral(", T.oid AS OBJECT_OID, T.typtype::text AS TYPE_KIND, NULL AS DUMMY_COL1, "
                                "NULL AS ARG_TBLNAME, NULL AS DEL_ARGUMENT, T.typtype::text AS TYPE_KIND");
    case ObjectKind::Trigger:
        return QStringLiteral("SELECT 'TRIGGER' AS OBJECT_TYPE, TrgInf.tgname AS OBJECT_NAME, Nms.nspname AS OBJECT_SCHEMA, "
                              "'TRIGGER' AS OBJECT_TYPE, TrgInf.oid AS OBJECT_OID, TblInf.relname AS TABLE_NAME, "
                              "NULL AS ARGUMENT, NULL AS RETURN_VALUE, pg_get_userbyid(TblInf.relowner) AS OWNER, ")
               + comment("TrgInf.oid", "pg_trigger")
               + QStringLiteral(", 0 AS OBJECT_OID, NULL AS TYPE_KIND, NULL AS DUMMY_COL1, TblInf.relname AS ARG_TBLNAME, "
                                "NULL AS DEL_ARGUMENT, NULL AS TYPE_KIND");
    case ObjectKind::Rule:
        return QStringLiteral("SELECT 'RULE' AS OBJECT_TYPE, r.rulename AS OBJECT_NAME, ns.nspname AS OBJECT_SCHEMA, "
                              "'RULE' AS OBJECT_TYPE, r.oid AS OBJECT_OID, c.relname AS TABLE_NAME, NULL AS ARGUMENT, "
                              "NULL AS RETURN_VALUE, pg_get_userbyid(c.relowner) AS OWNER, ")
               + comment("r.oid", "pg_rewrite")
               + QStringLiteral(", 0 AS OBJECT_OID, NULL AS TYPE_KIND, NULL AS DUMMY_COL1, c.relname AS ARG_TBLNAME, "
                                "NULL AS DEL_ARGUMENT, NULL AS TYPE_KIND");
    case ObjectKind::Constraint:
        return constraintSelectList(QStringLiteral("TblInf.relname"), QStringLiteral("pg_get_userbyid(TblInf.relowner)"));
    default:
        return {};
    }
}

} // namespace

const QLatin1String ObjectListArgumentTypeRow("#ARGTYPE");

QString likeEscape(const QString &text)
{
    QString r;
    r.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('%'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

QString objectListSchemaCondition(const std::optional<QString> &schema, int disp, const QStringList &configured)
{
    if (!schema) {
        if (disp == 2 && !configured.isEmpty()) {
            QStringList quoted;
            quoted.reserve(configured.size());
            for (const QString &s : configured)
                quoted << sqltext::quoteLiteral(s);
            return QStringLiteral("IN (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        return QStringLiteral("IS NOT NULL");
    }
    // The temporary schemas are one node for every session's schema of that
    // prefix (no schema of the user's can be named so: "pg_" is the
    // server's); any other schema is meant by its exact name, whatever
    // characters it holds ("%" is the schema "%", s_8 is not sx8).
    if (*schema == QLatin1String("pg_temp") || *schema == QLatin1String("pg_toast_temp"))
        return QStringLiteral("LIKE ") + sqltext::quoteLiteral(likeEscape(*schema) + QLatin1Char('%'));
    return QStringLiteral("= ") + sqltext::quoteLiteral(*schema);
}

QString objectListFindPattern(const QString &findText, bool findAuto)
{
    const QString t = findText.trimmed();
    if (t.isEmpty())
        return QStringLiteral("%");
    // A text with "%" is the user's own pattern; any other text is a name
    // (or a part of one), whose "_" and "\" stand for themselves.
    if (t.contains(QLatin1Char('%')))
        return t;
    const QString name = likeEscape(t);
    return findAuto ? QLatin1Char('%') + name + QLatin1Char('%') : name;
}

QString objectListSQL(ObjectKind::Code kind, bool detailed, const QString &schemaCondition,
                      const QString &findPattern, int serverVersion)
{
    QString from, where;
    kindClauses(kind, from, where);
    QString sql = selectList(kind, detailed) + from + QLatin1Char(' ')
                  + filterText(kind, where, schemaCondition, findPattern, serverVersion);
    if (kind == ObjectKind::Function)
        sql = QLatin1Char('(') + sql + functionOrder() + QLatin1Char(')') + CrLf + QStringLiteral("UNION ALL") + CrLf
              + argumentTypeRows(schemaCondition, findPattern, serverVersion, 14);
    return sql;
}

QString objectListAllKindsSQL(const QString &schemaCondition, const QString &findPattern, int serverVersion)
{
    // The name condition of a kind's rows ("" for every name).
    const bool anyName = findPattern == QLatin1String("%");
    const QString find = sqltext::quoteLiteral(findPattern);
    auto named = [&](const char *column) {
        return anyName ? QString() : QStringLiteral(" AND %1 LIKE %2").arg(QLatin1String(column), find);
    };
    QString nvarchar;
    if (serverVersion >= 90500)
        nvarchar = QStringLiteral(" AND Not(Prc.proname = 'nvarchar' AND ('6001' && Prc.proargtypes or '6001' && Prc.proargtypes))");
    // (the columns named: before PostgreSQL 12 "*" leaves the oid out)
    const QString head =
        QStringLiteral("WITH Nsp AS (SELECT oid, nspname FROM pg_namespace WHERE nspname ") + schemaCondition
        // The comments of relations and constraints, read in one pass: a
        // schema's tables and their constraints are many, and a lookup by
        // index for each costs more than the pass.
        + QStringLiteral("), Dsc AS (SELECT objoid, classoid, description FROM pg_description "
                         "WHERE classoid IN ('pg_catalog.pg_class'::regclass, 'pg_catalog.pg_constraint'::regclass) "
                         "AND objsubid = 0), "
                         "SchCls AS (SELECT Cls.oid, Cls.relname, Cls.relnamespace, Cls.relowner, Cls.relkind, "
                         "Cls.reltype, Cls.relhastriggers, Cls.relhasrules, Dsc.description FROM pg_class AS Cls "
                         "LEFT JOIN Dsc ON Dsc.objoid = Cls.oid AND Dsc.classoid = 'pg_catalog.pg_class'::regclass "
                         "WHERE Cls.relnamespace IN (SELECT oid FROM Nsp)), "
                         "Prc AS (SELECT oid, proname, pronamespace, proowner, prorettype, proargtypes, proallargtypes, "
                         "proargmodes FROM pg_proc AS Prc WHERE pronamespace IN (SELECT oid FROM Nsp)")
        + named("Prc.proname") + nvarchar
        // The schemas' types, every name, as the domains' constraints come
        // from here too, and every kind: an array type lives in the schema of
        // its element (the server moves the two together), so the arrays to
        // leave out are told by the typarray of these rows.
        + QStringLiteral("), SchTyp AS (SELECT T.oid, T.typname, T.typnamespace, T.typowner, T.typtype, T.typcategory, "
                         "T.typarray FROM pg_type AS T WHERE T.typnamespace IN (SELECT oid FROM Nsp))");

    // A trigger the server cloned from a partitioned table's trigger onto a
    // partition is not the user's own: from 13 on the trigger names its
    // parent, before that only its dependency tells.
    const QString cloned = serverVersion >= 130000
        ? QStringLiteral("TrgInf.tgparentid = 0")
        : QStringLiteral("NOT EXISTS (SELECT 1 FROM pg_depend AS TrgDep WHERE TrgDep.classid = 'pg_trigger'::regclass "
                         "AND TrgDep.objid = TrgInf.oid AND TrgDep.deptype = 'P')");
    const QStringList branches = {
        allKindsSelectList(ObjectKind::Table)
            + QStringLiteral(" FROM SchCls AS TblInf JOIN Nsp AS TblNsp ON TblNsp.oid = TblInf.relnamespace "
                             "WHERE TblInf.relkind IN ('r', 'f', 't', 'p')")
            + named("TblInf.relname"),
        allKindsSelectList(ObjectKind::Index)
            + QStringLiteral(" FROM SchCls AS C JOIN Nsp AS N ON N.oid = C.relnamespace WHERE C.relkind IN ('i', 'I')")
            + named("C.relname"),
        allKindsSelectList(ObjectKind::View)
            + QStringLiteral(" FROM SchCls AS TblInf JOIN Nsp AS TblNsp ON TblNsp.oid = TblInf.relnamespace "
                             "WHERE TblInf.relkind IN ('v', 'm')")
            + named("TblInf.relname"),
        QLatin1Char('(') + allKindsSelectList(ObjectKind::Function)
            + QStringLiteral(" FROM Prc JOIN Nsp AS Nms ON Nms.oid = Prc.pronamespace "
                             "LEFT JOIN pg_type AS Typ ON Typ.oid = Prc.prorettype")
            + functionOrder() + QLatin1Char(')'),
        // Domains, enums, ranges, pseudo-types, and base types of every
        // category outside the system schemas (a type made with CATEGORY =
        // 'S' is as much the user's as one of 'U'), but not the array types
        // the server makes for each type. (Composite types come from
        // pg_class, below.)
        allKindsSelectList(ObjectKind::Type)
            + QStringLiteral(" FROM SchTyp AS T JOIN Nsp AS N ON N.oid = T.typnamespace "
                             "WHERE T.typtype IN ('b', 'd', 'e', 'p', 'r') "
                             "AND (T.typtype <> 'b' OR ((T.typcategory NOT IN ('A','B','C','D','E','G','I','N','P','R','S','T','V','X') "
                             "OR N.nspname NOT IN ('pg_catalog', 'information_schema')) "
                             "AND T.oid NOT IN (SELECT E.typarray FROM SchTyp AS E)))")
            + named("T.typname"),
        // Composite types made as types (not a table's row type): the row
        // types of the schemas' relations of that kind.
        allKindsSelectList(ObjectKind::Type)
            + QStringLiteral(" FROM SchCls AS Cmp JOIN pg_type AS T ON T.oid = Cmp.reltype JOIN Nsp AS N ON N.oid = T.typnamespace "
                             "WHERE Cmp.relkind = 'c' AND T.typtype = 'c'")
            + named("T.typname"),
        // The triggers the server makes for itself (those behind foreign
        // keys, and the clones) cannot be dropped, renamed or written on
        // their own: they are not listed.
        allKindsSelectList(ObjectKind::Trigger)
            + QStringLiteral(" FROM SchCls AS TblInf JOIN pg_trigger AS TrgInf ON TrgInf.tgrelid = TblInf.oid "
                             "JOIN Nsp AS Nms ON Nms.oid = TblInf.relnamespace "
                             "WHERE TblInf.relhastriggers AND NOT TrgInf.tgisinternal AND ")
            + cloned + named("TrgInf.tgname"),
        // A view's "_RETURN" rule is the view itself, not a rule of the user.
        allKindsSelectList(ObjectKind::Rule)
            + QStringLiteral(" FROM SchCls AS c JOIN pg_rewrite AS r ON r.ev_class = c.oid JOIN Nsp AS ns ON ns.oid = c.relnamespace "
                             "WHERE c.relhasrules AND NOT (r.ev_type = '1' AND r.rulename = '_RETURN')")
            + named("r.rulename"),
        allKindsSelectList(ObjectKind::Sequence)
            + QStringLiteral(" FROM SchCls AS C JOIN Nsp AS N ON N.oid = C.relnamespace WHERE C.relkind = 'S'")
            + named("C.relname"),
        // The constraints of the tables (plain, partitioned and foreign: no
        // other relation has any), then those of the domains. A constraint
        // trigger's constraint is the trigger, listed as one; a NOT NULL the
        // server keeps as a constraint (domains from 17, tables from 18) is
        // the column's or the domain's NOT NULL.
        allKindsSelectList(ObjectKind::Constraint)
            + QStringLiteral(" FROM SchCls AS TblInf JOIN pg_constraint AS ConInf ON ConInf.conrelid = TblInf.oid "
                             "JOIN Nsp AS ConNsp ON ConNsp.oid = ConInf.connamespace "
                             "WHERE TblInf.relkind IN ('r', 'p', 'f') AND ConInf.contype NOT IN ('t', 'n')")
            + named("ConInf.conname"),
        constraintSelectList(QStringLiteral("NULL"), QStringLiteral("NULL"))
            + QStringLiteral(" FROM SchTyp AS Dom JOIN pg_constraint AS ConInf ON ConInf.contypid = Dom.oid "
                             "JOIN Nsp AS ConNsp ON ConNsp.oid = ConInf.connamespace "
                             "WHERE Dom.typtype = 'd' AND ConInf.conrelid = 0 AND ConInf.contype NOT IN ('t', 'n')")
            + named("ConInf.conname"),
        argumentTypeSelect(16)
            // (as one array: each type is looked up by its OID)
            + QStringLiteral(" WHERE ArgTyp.oid = ANY (ARRAY(SELECT unnest(COALESCE(Prc.proallargtypes, Prc.proargtypes::oid[])) FROM Prc))"),
    };
    return head + CrLf + branches.join(CrLf + QStringLiteral("UNION ALL") + CrLf);
}

bool objectListNeedsDBName(ObjectKind::Code kind, bool detailed)
{
    return detailed && (kind == ObjectKind::Table || kind == ObjectKind::Index);
}

QString sequenceValuesSQL(const QString &schema, const QString &name, int serverVersion, sqltext::NameCase nameCase)
{
    if (sequenceValuesSQLHasParams(serverVersion))
        return QStringLiteral("SELECT last_value, min_value, max_value, increment_by, "
                              "CASE WHEN cycle THEN 'YES' ELSE 'NO' END CYCLED, cache_size "
                              "FROM pg_sequences WHERE schemaname = :SCHEMA AND sequencename = :NAME");
    return QStringLiteral("SELECT last_value, min_value, max_value, increment_by, "
                          "CASE WHEN is_cycled THEN 'YES' ELSE 'NO' END CYCLED, cache_value FROM ")
           + sqltext::quoteCatalogIdent(schema, nameCase) + QLatin1Char('.') + sqltext::quoteCatalogIdent(name, nameCase);
}

bool sequenceValuesSQLHasParams(int serverVersion)
{
    return serverVersion >= 100000;
}

// ---- copied objects --------------------------------------------------------------------

quint32 copiedObjectOid(pg::Connection &conn, ObjectKind::Code kind, const TableObjectRef &ref, quint32 oid)
{
    // The relations of each kind as the list shows them.
    const auto relation = [](const char *relkinds) {
        return QStringLiteral("SELECT c.oid FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = :SCHEMA AND c.relname = :NAME AND c.relkind IN (%1)")
            .arg(QLatin1String(relkinds));
    };
    QString sql;
    switch (kind) {
    case ObjectKind::Table:
        sql = relation("'r', 'p', 'f', 't'");
        break;
    case ObjectKind::View:
        sql = relation("'v', 'm'");
        break;
    case ObjectKind::Sequence:
        sql = relation("'S'");
        break;
    case ObjectKind::Function:
        sql = QStringLiteral("SELECT p.oid FROM pg_proc AS p JOIN pg_namespace AS n ON n.oid = p.pronamespace "
                             "WHERE p.oid = :OID AND n.nspname = :SCHEMA AND p.proname = :NAME");
        break;
    case ObjectKind::Type:
        sql = QStringLiteral("SELECT t.oid FROM pg_type AS t JOIN pg_namespace AS n ON n.oid = t.typnamespace "
                             "WHERE t.oid = :OID AND n.nspname = :SCHEMA AND t.typname = :NAME");
        break;
    case ObjectKind::Trigger:
        sql = QStringLiteral("SELECT g.oid FROM pg_trigger AS g JOIN pg_class AS c ON c.oid = g.tgrelid "
                             "JOIN pg_namespace AS n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = :SCHEMA AND c.relname = :TABLE AND g.tgname = :NAME");
        break;
    case ObjectKind::Rule:
        sql = QStringLiteral("SELECT r.oid FROM pg_rewrite AS r JOIN pg_class AS c ON c.oid = r.ev_class "
                             "JOIN pg_namespace AS n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = :SCHEMA AND c.relname = :TABLE AND r.rulename = :NAME");
        break;
    default:
        return 0;
    }
    // A function or type is known by its OID alone (overloads share a
    // name): without one there is nothing to find.
    const bool byOid = kind == ObjectKind::Function || kind == ObjectKind::Type;
    if (byOid && oid == 0)
        return 0;
    pg::Query q(&conn);
    q.setSQL(sql);
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(ref.schema);
    q.paramByName(QStringLiteral("NAME")).setAsString(ref.name);
    if (kind == ObjectKind::Trigger || kind == ObjectKind::Rule)
        q.paramByName(QStringLiteral("TABLE")).setAsString(ref.table);
    if (byOid)
        q.paramByName(QStringLiteral("OID")).setAsOid(oid);
    q.open();
    const quint32 found = q.eof() ? 0 : q.fields(0).asOid();
    q.close();
    return oid != 0 && found != oid ? 0 : found;
}

// ---- the session's lookups -------------------------------------------------------

QString serverVersionSQL()
{
    return QStringLiteral("SELECT version()");
}

QString backendPidSQL()
{
    return QStringLiteral("SELECT pg_backend_pid()");
}

QString currentSchemaSQL()
{
    return QStringLiteral("SELECT current_schema()");
}

QString loginRoleNamesSQL()
{
    return QStringLiteral("SELECT rolname FROM pg_roles WHERE rolcanlogin = True ORDER BY 1");
}

QString tablespaceNamesSQL()
{
    return QStringLiteral("SELECT spcname FROM pg_tablespace ORDER BY 1");
}

QString userSchemaNamesSQL()
{
    // The system schemas are those whose names begin with "pg_" literally:
    // the underscore is escaped, so a user schema such as "pgadmin" is listed.
    return QStringLiteral("SELECT nspname FROM pg_namespace WHERE (NOT(nspname LIKE 'pg!_%' ESCAPE '!') "
                          "OR nspname = 'pg_catalog') ORDER BY 1;");
}

QString schemaTreeSQL(const QString &more)
{
    return QStringLiteral(
               "SELECT DISTINCT CASE WHEN nspname LIKE 'pg!_temp%' ESCAPE '!' THEN 'pg_temp' "
               "WHEN nspname LIKE 'pg!_toast!_temp%' ESCAPE '!' THEN 'pg_toast_temp' ELSE nspname END")
           + more
           + QStringLiteral(
               " FROM pg_namespace WHERE (NOT(nspname LIKE 'pg!_%' ESCAPE '!') OR (nspname = 'pg_catalog') "
               "OR (nspname LIKE 'pg!_temp%' ESCAPE '!') OR (nspname = 'pg_toast') "
               "OR (nspname LIKE 'pg!_toast!_temp%' ESCAPE '!')) ORDER BY 1;");
}

QString logonSchemaTreeSQL(bool setSchemaPath)
{
    // The scalar subquery runs once, before the first row.
    return setSchemaPath ? schemaTreeSQL(QStringLiteral(
                               ", version(), (SELECT set_config('search_path', quote_ident(nspname), false) "
                               "FROM pg_namespace WHERE nspname = :SCHEMA)"))
                         : schemaTreeSQL(QStringLiteral(", version()"));
}

QString objectNamesSQL(ObjectKind::Code kind)
{
    QString from, where;
    if (kind == ObjectKind::Table || kind == ObjectKind::View) {
        kindClauses(kind, from, where);
        where = where.isEmpty() ? QStringLiteral("WHERE TblNsp.nspname = :SCHEMA")
                                : where + QStringLiteral(" AND   TblNsp.nspname = :SCHEMA");
        return QStringLiteral(" SELECT  TblInf.relname ") + from + QLatin1Char(' ') + where
               + QStringLiteral(" ORDER BY      TblInf.relname");
    }
    if (kind == ObjectKind::Function) {
        kindClauses(kind, from, where);
        where = where.isEmpty() ? QStringLiteral("WHERE Nms.nspname = :SCHEMA")
                                : where + QStringLiteral(" AND   Nms.nspname = :SCHEMA");
        return QStringLiteral(" SELECT  Prc.proname ") + from + QLatin1Char(' ') + where
               + QStringLiteral(" ORDER BY      Prc.proname");
    }
    return {};
}

QString dataTypeListSQL()
{
    const QString cols = QStringLiteral(
        "SELECT Typ.OID, Typ.typname, Typ.typtype, Typ.typcategory, Typ.typelem, Typ.typarray, "
        "%1 AS OrdNo1, CASE WHEN Typ.typarray = 0 THEN 1 ELSE 0 END AS OrdNo2, Nms.nspname "
        "FROM pg_type AS Typ LEFT JOIN pg_namespace AS Nms ON Typ.typnamespace = Nms.oid ");
    // Partitioned tables (relkind 'p') hide a built-in type of their name like tables do.
    const QString part0 = cols.arg(0) + QStringLiteral(
        "WHERE Nms.nspname IN ('pg_catalog') AND Typ.typtype <> 'd' "
        "AND substring(Typ.typname, 1, 3) <> 'pg_' "
        "AND Typ.typname NOT IN (SELECT Cls.relname FROM pg_class AS Cls WHERE Cls.relkind IN ('r', 'f', 't', 'p')) "
        "AND Typ.typname NOT IN (SELECT Cls.relname FROM pg_class AS Cls WHERE Cls.relkind IN ('v')) "
        "AND Typ.typname NOT IN (SELECT Cls.relname FROM pg_class AS Cls WHERE Cls.relkind = 'S')");
    const QString userTypes = QStringLiteral(
        "SELECT Typ2.typname FROM pg_type AS Typ2 LEFT JOIN pg_class AS Cls ON Typ2.typrelid = Cls.oid "
        "WHERE Cls.relkind = 'c' OR Typ2.typtype = 'e' OR Typ2.typtype = 'r' OR Typ2.typtype = 'p' "
        "OR (Typ2.typtype = 'b' AND Typ2.typcategory NOT IN ('A', 'B', 'C', 'D', 'E', 'G', 'I', 'N', 'P', 'R', 'S', 'T', 'V', 'X'))");
    const QString part1 = cols.arg(1) + QStringLiteral(
        "WHERE Nms.nspname NOT IN ('pg_catalog') AND Typ.typtype <> 'd' "
        "AND substring(Typ.typname, 1, 3) <> 'pg_' "
        "AND (Typ.typname IN (%1) OR substring(Typ.typname, 2) IN (%1))").arg(userTypes);
    QStringList serials;
    for (const char *s : {"smallserial", "serial", "bigserial"})
        serials << QStringLiteral("SELECT '%1'::text, '%1'::name, 0, 0, 'pg_catalog'::name").arg(QLatin1String(s));
    QStringList intervals;
    for (const char *q : {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "YEAR TO MONTH",
                          "DAY TO HOUR", "DAY TO MINUTE", "DAY TO SECOND", "HOUR TO MINUTE",
                          "HOUR TO SECOND", "MINUTE TO SECOND"}) {
        intervals << QStringLiteral("SELECT 'interval %1'::text, 'interval %1'::name, 0, 0, 'pg_catalog'::name")
                         .arg(QLatin1String(q));
        intervals << QStringLiteral("SELECT 'interval %1[]'::text, '_interval %1'::name, 0, 1, 'pg_catalog'::name")
                         .arg(QLatin1String(q));
    }
    return QStringLiteral(
               "SELECT CASE WHEN strpos(TLst.TypNm, '.') > 0 THEN replace(TLst.TypNm, '\"', '') "
               "WHEN TLst.OrdNo1 = 1 THEN replace(TLst.nspname || '.' || TLst.TypNm, '\"', '') "
               "ELSE replace(TLst.TypNm, '\"', '') END "
               "FROM (SELECT DISTINCT format_type(TLst.oid, NULL) AS TypNm, TLst.typname AS RealNm, "
               "TLst.OrdNo1, TLst.OrdNo2, TLst.nspname FROM (%1 UNION ALL %2) AS TLst "
               "UNION ALL %3 UNION ALL %4) AS TLst ORDER BY TLst.OrdNo1, TLst.TypNm")
        .arg(part0, part1, serials.join(QLatin1String(" UNION ALL ")),
             intervals.join(QLatin1String(" UNION ALL ")));
}

QString functionOidSQL(int mode)
{
    if (mode != 0 && mode != 1)
        return {};
    QString from, where;
    kindClauses(ObjectKind::Function, from, where);
    QString s = QStringLiteral(" SELECT Prc.OID") + QStringLiteral(",       Nms.nspname")
                + QStringLiteral(",       Prc.proname") + QLatin1Char(' ') + from + QLatin1Char(' ') + where;
    s += QLatin1Char(' ');
    s += where.trimmed().isEmpty() ? QStringLiteral("WHERE  Nms.nspname   =   :OWNER")
                                   : QStringLiteral("AND    Nms.nspname   =   :OWNER");
    s += QStringLiteral(" AND    Prc.proname   =   :FNCNM");
    if (mode == 0)
        s += QStringLiteral(" AND    Prc.OID       =   :OID");
    else
        s += functionOrder();
    return s;
}

QString scriptNameSQL(const QString &quotedTable)
{
    return QStringLiteral(" SELECT SCRIPT_NAME FROM   ") + quotedTable
           + QStringLiteral(" WHERE  OWNER         = :OWNER AND    OBJECT_NAME   = :OBJECT_NAME"
                            " AND    OBJECT_TYPE   = :OBJECT_TYPE");
}

} // namespace ddl
