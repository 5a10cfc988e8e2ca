
#include "shell/objectlist/fobject_sql.h"

#include "core/qxsub.h"

#include <QRegularExpression>

namespace objlist {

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

QString aryMode()
{
    return QStringLiteral("CASE   WHEN Prc.proargmodes IS NULL     THEN  ''   ELSE    array_to_string(Prc.proargmodes, '")
           + CrLf + QStringLiteral("') END AS AryMode");
}

// The tablespace of a relation without its own: the database's default. The
// database name is a parameter, so any name (quotes included) works.
QString defaultTablespace(const QString &alias)
{
    return QStringLiteral("(SELECT %1.spcname FROM pg_database D LEFT JOIN pg_tablespace %1 ON D.dattablespace = %1.oid WHERE D.datname = :DBNAME)")
        .arg(alias);
}

QString selectList(const QString &kind, bool detailed)
{
    if (detailed) {
        if (kind == QLatin1String("TABLE"))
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
        if (kind == QLatin1String("INDEX"))
            return QStringLiteral("SELECT 'INDEX' AS OBJECT_TYPE, C.relname AS INDEX_NAME, N.nspname AS INDEX_SCHEMA, 'INDEX' AS OBJECT_TYPE, C.oid AS INDEX_OID, COALESCE(T.spcname , ")
                   + defaultTablespace(QStringLiteral("T"))
                   + QStringLiteral(")  AS tblsp_name, "
                                    "(C.relpages::bigint * 8192) as USE_SIZE, "
                                    "C2.relname AS TABLE_NAME, "
                                    "N2.nspname AS TABLE_SCHEMA, "
                                    "TblRol.rolname AS OWNER, "
                                    "D.description AS COMMENTS ");
        if (kind == QLatin1String("VIEW"))
            return QStringLiteral("SELECT 'VIEW' AS OBJECT_TYPE, TblInf.relname AS TABLE_NAME, TblNsp.nspname AS TABLE_SCHEMA, 'VIEW' AS OBJECT_TYPE, TblInf.oid AS TABLE_OID, TblRol.rolname AS OWNER, obj_description(TblInf.oid, 'pg_class') AS COMMENTS ");
        if (kind == QLatin1String("FUNCTION"))
            return QStringLiteral("SELECT 'FUNCTION', Prc.proname, Nms.nspname, 'FUNCTION', Prc.oid, ") + aryType()
                   + QStringLiteral(", Typ.typname, TblRol.rolname AS OWNER, obj_description(Prc.oid, 'pg_proc') AS Comment, NULL, Prc.oid, NULL, NULL, NULL, ")
                   + aryMode() + QLatin1Char(' ');
        if (kind == QLatin1String("TYPE"))
            return QStringLiteral("SELECT 'TYPE', T.typname, N.nspname, 'TYPE', T.oid, T.typtype, TblRol.rolname AS OWNER, obj_description(T.oid, 'pg_type') AS Comment, NULL,  NULL,  T.oid, NULL,  NULL,  NULL,  NULL,  T.typtype ");
        if (kind == QLatin1String("TRIGGER"))
            return QStringLiteral("SELECT 'TRIGGER', TrgInf.tgname, Nms.nspname, 'TRIGGER', TrgInf.oid, TblInf.relname, Nms.nspname, TrgInf.tgtype AS TrgTim, TrgInf.tgtype AS TrgEve, FncNms.nspname, FncInf.proname, TblRol.rolname AS OWNER, TrgCom.description, TblInf.relname ");
        if (kind == QLatin1String("SEQUENCE"))
            return QStringLiteral("SELECT 'SEQUENCE', C.relname, N.nspname, 'SEQUENCE', C.oid, '' AS LAST_VALUE , '' AS MIN, '' AS MAX, '' AS INQ, '' AS CYCLE, '' AS CHACH, TblRol.rolname AS OWNER, obj_description(C.oid, 'pg_class') AS Comment ");
        if (kind == QLatin1String("CONSTRAINT"))
            return QStringLiteral("SELECT 'CONSTRAINT',           ConInf.conname,           ConNsp.nspname,           'CONSTRAINT',           ConInf.oid,               UPPER(ConInf.contype) ,   TblInf.relname,           TblNsp.nspname,           TblRol.rolname AS OWNER,  obj_description(ConInf.oid, 'pg_constraint') AS Comment, NULL,                     NULL,                     NULL,                     TblInf.relname,           obj_description(ConInf.oid, 'pg_constraint') AS Comment ");
        if (kind == QLatin1String("RULE"))
            return QStringLiteral(" SELECT 'RULE', r.rulename, ns.nspname, 'RULE', r.oid, c.relname, ns.nspname, CASE ev_type WHEN '1' THEN 'SELECT' WHEN '2' THEN 'UPDATE' WHEN '3' THEN 'INSERT' WHEN '4' THEN 'DELETE' ELSE '(Unknown)' END AS ev_typename, CASE is_instead WHEN true THEN 'INSTEAD' ELSE 'ALSO' END AS ev_action, CASE ev_enabled WHEN 'O' THEN 'Origin' WHEN 'D' THEN 'Disable' WHEN 'R' THEN 'Replica' WHEN 'A' THEN 'Always' ELSE '(Unknown)' END AS ev_enabledname,TblRol.rolname AS OWNER,  cm.description, NULL,  c.relname ");
        return {};
    }
    if (kind == QLatin1String("TABLE"))
        return QStringLiteral("SELECT 'TABLE' AS OBJECT_TYPE, TblInf.relname AS TABLE_NAME, TblNsp.nspname AS TABLE_SCHEMA, 'TABLE' AS OBJECT_TYPE, TblRol.rolname AS OWNER, obj_description(TblInf.oid, 'pg_class') AS COMMENTS ");
    if (kind == QLatin1String("INDEX"))
        return QStringLiteral("SELECT 'INDEX' AS OBJECT_TYPE, C.relname AS INDEX_NAME, N.nspname AS INDEX_SCHEMA, 'INDEX' AS OBJECT_TYPE, TblRol.rolname AS OWNER, D.description AS COMMENTS ");
    if (kind == QLatin1String("VIEW"))
        return QStringLiteral("SELECT 'VIEW' AS OBJECT_TYPE, TblInf.relname AS TABLE_NAME, TblNsp.nspname AS TABLE_SCHEMA, 'VIEW' AS OBJECT_TYPE, TblRol.rolname AS OWNER, obj_description(TblInf.oid, 'pg_class') AS COMMENTS ");
    if (kind == QLatin1String("FUNCTION"))
        return QStringLiteral("SELECT 'FUNCTION', Prc.proname, Nms.nspname, 'FUNCTION', ") + aryType()
               + QStringLiteral(", Typ.typname, TblRol.rolname AS OWNER, obj_description(Prc.oid, 'pg_proc') AS Comment, NULL , NULL , Prc.oid, NULL , NULL , NULL , ")
               + aryMode() + QLatin1Char(' ');
    if (kind == QLatin1String("TYPE"))
        return QStringLiteral("SELECT 'TYPE', T.typname, N.nspname, 'TYPE', TblRol.rolname AS OWNER, obj_description(T.oid, 'pg_type') AS Comment, NULL,  NULL,  NULL,  NULL,  T.oid, NULL,  NULL,  NULL,  NULL,  T.typtype ");
    if (kind == QLatin1String("TRIGGER"))
        return QStringLiteral("SELECT 'TRIGGER', TrgInf.tgname, Nms.nspname, 'TRIGGER', TblInf.relname, TblRol.rolname AS OWNER, TrgCom.description, NULL, NULL, NULL, NULL, NULL, NULL, TblInf.relname ");
    if (kind == QLatin1String("SEQUENCE"))
        return QStringLiteral("SELECT 'SEQUENCE', C.relname, N.nspname, 'SEQUENCE', TblRol.rolname AS OWNER, obj_description(C.oid, 'pg_class') AS Comment ");
    if (kind == QLatin1String("CONSTRAINT"))
        return QStringLiteral("SELECT 'CONSTRAINT', ConInf.conname, ConNsp.nspname, 'CONSTRAINT', UPPER(ConInf.contype), TblInf.relname, TblRol.rolname AS OWNER, obj_description(ConInf.oid, 'pg_constraint') AS Comment, NULL, NULL, NULL, NULL, NULL, TblInf.relname ");
    if (kind == QLatin1String("RULE"))
        return QStringLiteral(" SELECT 'RULE', r.rulename, ns.nspname, 'RULE', c.relname,TblRol.rolname AS OWNER,  cm.description, NULL, NULL, NULL, NULL, NULL, NULL, c.relname ");
    return {};
}

// The sixteen shared columns of the all-kinds list, one select list a kind.
QString unionSelectList(const QString &kind)
{
    if (kind == QLatin1String("TABLE"))
        return QStringLiteral("SELECT 'TABLE'      AS OBJECT_TYPE,   TblInf.relname AS OBJECT_NAME,   TblNsp.nspname AS OBJECT_SCHEMA, 'TABLE'      AS OBJECT_TYPE,   TblInf.oid     AS OBJECT_OID,    NULL           AS TABLE_NAME,    NULL           AS ARGUMENT,      NULL           AS RETURN_VALUE,  TblRol.rolname AS OWNER,         obj_description(TblInf.oid, 'pg_class') AS COMMENTS, 0              AS OBJECT_OID,    NULL           AS TYPE_KIND,     NULL           AS DUMMY_COL1,    NULL           AS ARG_TBLNAME,   NULL           AS DEL_ARGUMENT,  NULL           AS TYPE_KIND      ");
    if (kind == QLatin1String("INDEX"))
        return QStringLiteral("SELECT 'INDEX' AS OBJECT_TYPE,   C.relname AS OBJECT_NAME,   N.nspname AS OBJECT_SCHEMA, 'INDEX' AS OBJECT_TYPE,   C.oid     AS OBJECT_OID,    NULL      AS TABLE_NAME,    NULL      AS ARGUMENT,      NULL      AS RETURN_VALUE,  TblRol.rolname AS OWNER,    obj_description(C.oid, 'pg_class') AS COMMENTS, 0         AS OBJECT_OID,    NULL      AS TYPE_KIND,     NULL      AS DUMMY_COL1,    NULL      AS ARG_TBLNAME,   NULL      AS DEL_ARGUMENT,  NULL      AS TYPE_KIND      ");
    if (kind == QLatin1String("VIEW"))
        return QStringLiteral("SELECT 'VIEW'       AS OBJECT_TYPE,   TblInf.relname AS OBJECT_NAME,   TblNsp.nspname AS OBJECT_SCHEMA, 'VIEW'       AS OBJECT_TYPE,   TblInf.oid     AS OBJECT_OID,    NULL           AS TABLE_NAME,    NULL           AS ARGUMENT,      NULL           AS RETURN_VALUE,  TblRol.rolname AS OWNER,         obj_description(TblInf.oid, 'pg_class') AS COMMENTS, 0              AS OBJECT_OID,    NULL           AS TYPE_KIND,     NULL           AS DUMMY_COL1,    NULL           AS ARG_TBLNAME,   NULL           AS DEL_ARGUMENT,  NULL           AS TYPE_KIND      ");
    if (kind == QLatin1String("FUNCTION"))
        return QStringLiteral("SELECT 'FUNCTION'   AS OBJECT_TYPE,   Prc.proname    AS OBJECT_NAME,   Nms.nspname    AS OBJECT_SCHEMA, 'FUNCTION'   AS OBJECT_TYPE,   Prc.oid        AS OBJECT_OID,    NULL           AS TABLE_NAME,    ")
               + aryType()
               + QStringLiteral(" ,      Typ.typname    AS RETURN_VALUE,  TblRol.rolname AS OWNER,         obj_description(Prc.oid, 'pg_proc') AS COMMENTS, Prc.oid        AS OBJECT_OID,    NULL           AS TYPE_KIND,     NULL           AS DUMMY_COL1,    NULL           AS ARG_TBLNAME,   ")
               + QStringLiteral("CASE   WHEN Prc.proargmodes IS NULL     THEN  ''   ELSE    array_to_string(Prc.proargmodes, '")
               + CrLf + QStringLiteral("') END AS DEL_ARGUMENT, NULL AS TYPE_KIND                ");
    if (kind == QLatin1String("TYPE"))
        // typtype is a "char"; the other branches give text, and a UNION of
        // the two is refused, so it goes out as text.
        return QStringLiteral("SELECT 'TYPE'  AS OBJECT_TYPE,   T.typname AS OBJECT_NAME,   N.nspname AS OBJECT_SCHEMA, 'TYPE'  AS OBJECT_TYPE,   T.oid     AS OBJECT_OID,    NULL      AS TABLE_NAME,    NULL      AS ARGUMENT,      NULL      AS RETURN_VALUE,  TblRol.rolname AS OWNER,    obj_description(T.oid, 'pg_type') AS COMMENTS, T.oid     AS OBJECT_OID,    T.typtype::text AS TYPE_KIND,     NULL      AS DUMMY_COL1,    NULL      AS ARG_TBLNAME,   NULL      AS DEL_ARGUMENT,  T.typtype::text AS TYPE_KIND      ");
    if (kind == QLatin1String("TRIGGER"))
        return QStringLiteral("SELECT 'TRIGGER'    AS OBJECT_TYPE,   TrgInf.tgname  AS OBJECT_NAME,   Nms.nspname    AS OBJECT_SCHEMA, 'TRIGGER'    AS OBJECT_TYPE,   TrgInf.oid     AS OBJECT_OID,    TblInf.relname AS TABLE_NAME,    NULL           AS ARGUMENT,      NULL           AS RETURN_VALUE,  TblRol.rolname AS OWNER,         obj_description(TrgInf.oid, 'pg_trigger') AS COMMENTS, 0              AS OBJECT_OID,    NULL           AS TYPE_KIND,     NULL           AS DUMMY_COL1,    TblInf.relname AS ARG_TBLNAME,   NULL           AS DEL_ARGUMENT,  NULL           AS TYPE_KIND      ");
    if (kind == QLatin1String("RULE"))
        return QStringLiteral(" SELECT 'RULE' AS OBJECT_TYPE, r.rulename AS OBJECT_NAME, ns.nspname AS OBJECT_SCHEMA, 'RULE' AS OBJECT_TYPE, r.oid AS OBJECT_OID, c.relname AS TABLE_NAME, NULL AS ARGUMENT, NULL AS RETURN_VALUE, TblRol.rolname AS OWNER, obj_description(r.oid, 'pg_rewrite') AS COMMENTS,  0 AS OBJECT_OID, NULL AS TYPE_KIND, NULL AS DUMMY_COL1, c.relname AS ARG_TBLNAME, NULL AS DEL_ARGUMENT, NULL AS TYPE_KIND ");
    if (kind == QLatin1String("SEQUENCE"))
        return QStringLiteral("SELECT 'SEQUENCE' AS OBJECT_TYPE,   C.relname    AS OBJECT_NAME,   N.nspname    AS OBJECT_SCHEMA, 'SEQUENCE' AS OBJECT_TYPE,   C.oid        AS OBJECT_OID,    NULL         AS TABLE_NAME,    NULL         AS ARGUMENT,      NULL         AS RETURN_VALUE,  TblRol.rolname AS OWNER,       obj_description(C.oid, 'pg_class') AS COMMENTS, 0            AS OBJECT_OID,    NULL         AS TYPE_KIND,     NULL         AS DUMMY_COL1,    NULL         AS ARG_TBLNAME,   NULL         AS DEL_ARGUMENT,  NULL         AS TYPE_KIND      ");
    if (kind == QLatin1String("CONSTRAINT"))
        return QStringLiteral("SELECT 'CONSTRAINT' AS OBJECT_TYPE,   ConInf.conname AS OBJECT_NAME,   ConNsp.nspname AS OBJECT_SCHEMA, 'CONSTRAINT' AS OBJECT_TYPE,   ConInf.oid     AS OBJECT_OID,    TblInf.relname AS OBJECT_TYPE,   NULL           AS ARGUMENT,      NULL           AS RETURN_VALUE,  TblRol.rolname AS OWNER,         obj_description(ConInf.oid, 'pg_constraint') AS COMMENTS, 0              AS OBJECT_OID,    NULL           AS TYPE_KIND,     NULL           AS DUMMY_COL1,    TblInf.relname AS ARG_TBLNAME,   NULL           AS DEL_ARGUMENT,  NULL           AS TYPE_KIND      ");
    return {};
}

// The catalog clauses of a kind. Partitioned tables count as tables: when
// the shared table clause does not list relkind 'p' it is added here.
void kindClauses(const QString &kind, QString &from, QString &where)
{
    GetObjectSQLClause(GetObjectTypeCode(kind), from, where);
    if (kind == QLatin1String("TABLE") && !where.contains(QLatin1String("'p'"))) {
        const int close = where.lastIndexOf(QLatin1Char(')'));
        if (close > 0)
            where.insert(close, QStringLiteral(", 'p'"));
    }
}

// The column of a kind's catalog row that holds the oid of its schema.
QString namespaceOidColumn(const QString &kind)
{
    if (kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW") || kind == QLatin1String("TRIGGER"))
        return QStringLiteral("TblInf.relnamespace");
    if (kind == QLatin1String("INDEX") || kind == QLatin1String("SEQUENCE"))
        return QStringLiteral("C.relnamespace");
    if (kind == QLatin1String("TYPE"))
        return QStringLiteral("T.typnamespace");
    if (kind == QLatin1String("FUNCTION"))
        return QStringLiteral("Prc.pronamespace");
    if (kind == QLatin1String("CONSTRAINT"))
        return QStringLiteral("ConInf.connamespace");
    return QStringLiteral("c.relnamespace"); // RULE
}

// The filter after the kind's own WHERE text: schema, then name.
QString filterText(const QString &kind, const QString &where, const QString &schemaCondition,
                   const QString &findPattern, int dbVer)
{
    const bool first = where.trimmed().isEmpty();
    const QString lead = first ? QStringLiteral("WHERE ") : QStringLiteral("AND   ");
    const QString find = QuoteLiteral(findPattern);
    QString schemaCol, nameCol;
    if (kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW")) {
        schemaCol = QStringLiteral("TblNsp.nspname");
        nameCol = QStringLiteral("TblInf.relname");
    } else if (kind == QLatin1String("INDEX") || kind == QLatin1String("SEQUENCE")) {
        schemaCol = QStringLiteral("N.nspname");
        nameCol = QStringLiteral("C.relname");
    } else if (kind == QLatin1String("TYPE")) {
        schemaCol = QStringLiteral("N.nspname");
        nameCol = QStringLiteral("T.typname");
    } else if (kind == QLatin1String("FUNCTION")) {
        schemaCol = QStringLiteral("Nms.nspname");
        nameCol = QStringLiteral("Prc.proname");
    } else if (kind == QLatin1String("CONSTRAINT")) {
        schemaCol = QStringLiteral("ConNsp.nspname");
        nameCol = QStringLiteral("ConInf.conname");
    } else if (kind == QLatin1String("RULE")) {
        schemaCol = QStringLiteral("ns.nspname");
        nameCol = QStringLiteral("r.rulename");
    }

    QString text = where + QLatin1Char(' ');
    if (kind == QLatin1String("TRIGGER")) {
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
    if (kind == QLatin1String("FUNCTION") && dbVer >= 90500)
        text += QStringLiteral(" AND   Not(Prc.proname = 'nvarchar' AND ('6001' && Prc.proargtypes or '6001' && Prc.proargtypes))");
    return text;
}

// The rows of the types that the arguments of the functions the list shows
// name (see ArgumentTypeRow), padded with NULLs to the list's `columns`
// columns. Only the types that occur are sent, in the list's own round trip.
QString argumentTypeRows(const QString &schemaCondition, const QString &findPattern, int dbVer, int columns)
{
    QString from, where;
    kindClauses(QStringLiteral("FUNCTION"), from, where);
    QString sql = QStringLiteral("SELECT '") + ArgumentTypeRow
                  + QStringLiteral("', ArgTyp.typname, ArgNsp.nspname, ArgTyp.oid::text");
    for (int i = 4; i < columns; ++i)
        sql += QStringLiteral(", NULL");
    return sql
           + QStringLiteral(" FROM pg_type ArgTyp LEFT JOIN pg_namespace ArgNsp ON ArgTyp.typnamespace = ArgNsp.oid"
                            " WHERE ArgTyp.oid IN (SELECT unnest(COALESCE(Prc.proallargtypes, Prc.proargtypes::oid[])) ")
           + from + QLatin1Char(' ') + filterText(QStringLiteral("FUNCTION"), where, schemaCondition, findPattern, dbVer)
           + QLatin1Char(')');
}

// An object's comment read straight from pg_description's index rather
// than through obj_description(), a function the server runs as a query of
// its own for every row: the same text (the index holds at most one
// comment of an object), at a fraction of the cost over thousands of rows.
QString commentsByIndex(QString selectList)
{
    static const QRegularExpression call(QStringLiteral("obj_description\\(([A-Za-z]+\\.oid), '(pg_[a-z]+)'\\)"));
    return selectList.replace(call, QStringLiteral("(SELECT description FROM pg_description WHERE objoid = \\1 "
                                                   "AND classoid = 'pg_catalog.\\2'::regclass AND objsubid = 0)"));
}

} // namespace

const QLatin1String ArgumentTypeRow("#ARGTYPE");

const QStringList &ObjectKindNames()
{
    static const QStringList names = {
        QStringLiteral("TABLE"),   QStringLiteral("INDEX"),    QStringLiteral("VIEW"),
        QStringLiteral("FUNCTION"), QStringLiteral("TYPE"),    QStringLiteral("TRIGGER"),
        QStringLiteral("SEQUENCE"), QStringLiteral("CONSTRAINT"), QStringLiteral("RULE"),
    };
    return names;
}

QString LikeEscape(const QString &text)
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

QString ObjectSchemaCondition(const QString &schemaText, int disp, const QStringList &configured)
{
    if (schemaText == QLatin1String("%")) {
        if (disp == 2 && !configured.isEmpty()) {
            QStringList quoted;
            quoted.reserve(configured.size());
            for (const QString &s : configured)
                quoted << QuoteLiteral(s);
            return QStringLiteral("IN (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        return QStringLiteral("LIKE '%'");
    }
    // The temporary schemas are one node for every session's schema of that
    // prefix; any other schema is meant by its exact name (a_b is not axb).
    if (schemaText == QLatin1String("pg_temp") || schemaText == QLatin1String("pg_toast_temp"))
        return QStringLiteral("LIKE ") + QuoteLiteral(LikeEscape(schemaText) + QLatin1Char('%'));
    return QStringLiteral("= ") + QuoteLiteral(schemaText);
}

QString ObjectFindPattern(const QString &findText, bool findAuto)
{
    const QString t = findText.trimmed();
    if (t.isEmpty())
        return QStringLiteral("%");
    // A text with "%" is the user's own pattern; any other text is a name
    // (or a part of one), whose "_" and "\" stand for themselves.
    if (t.contains(QLatin1Char('%')))
        return t;
    const QString name = LikeEscape(t);
    return findAuto ? QLatin1Char('%') + name + QLatin1Char('%') : name;
}

QString ObjectKindSQL(const QString &kind, bool detailed, const QString &schemaCondition,
                      const QString &findPattern, int dbVer)
{
    QString from, where;
    kindClauses(kind, from, where);
    QString sql = selectList(kind, detailed) + from + QLatin1Char(' ')
                  + filterText(kind, where, schemaCondition, findPattern, dbVer);
    if (kind == QLatin1String("FUNCTION"))
        sql += CrLf + QStringLiteral("UNION ALL") + CrLf
               + argumentTypeRows(schemaCondition, findPattern, dbVer, 15);
    return sql;
}

QString ObjectAllKindsSQL(const QString &schemaCondition, const QString &findPattern, int dbVer)
{
    static const QStringList order = {
        QStringLiteral("TABLE"), QStringLiteral("INDEX"), QStringLiteral("VIEW"),
        QStringLiteral("FUNCTION"), QStringLiteral("TYPE"), QStringLiteral("TRIGGER"),
        QStringLiteral("RULE"), QStringLiteral("SEQUENCE"), QStringLiteral("CONSTRAINT"),
    };
    // One schema: its relations are read from pg_class once, by the
    // schema's oid, and the table, index, view, sequence and composite type
    // branches take them from there rather than each reading all of
    // pg_class again (a table's indexes, row type and sequences live in
    // its schema). The relation branches of several schemas read pg_class
    // themselves.
    const bool oneSchema = schemaCondition.startsWith(QLatin1String("= "));
    static const QRegularExpression triggerViews(QStringLiteral("\\s+LEFT JOIN\\s+pg_tables\\s+AS\\s+TblShe\\s.*VieShe\\.schemaname\\b"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression ownRelations(QStringLiteral("\\b(FROM|JOIN)\\s+pg_class(\\s+AS\\s+(?:TblInf|C)\\s)"));
    QStringList lines;
    if (oneSchema)
        // (the columns named: before PostgreSQL 12 "*" leaves the oid out)
        lines << QStringLiteral("WITH SchCls AS (SELECT oid, relname, relnamespace, reltablespace, relowner, relkind, "
                                "relam FROM pg_class WHERE relnamespace IN (SELECT oid FROM pg_namespace WHERE nspname ")
                     + schemaCondition + QStringLiteral("))");
    for (const QString &kind : order) {
        if (lines.size() > (oneSchema ? 1 : 0))
            lines << QStringLiteral("UNION ALL");
        QString from, where;
        kindClauses(kind, from, where);
        if (oneSchema && kind != QLatin1String("TRIGGER") && kind != QLatin1String("RULE")
            && kind != QLatin1String("CONSTRAINT") && kind != QLatin1String("FUNCTION"))
            from.replace(ownRelations, QStringLiteral("\\1 SchCls\\2"));
        // The trigger clause's joins to pg_tables and pg_views name at most
        // one row each and give this list nothing: left out, the server
        // does not plan the two views' own joins over pg_class.
        if (kind == QLatin1String("TRIGGER"))
            from.remove(triggerViews);
        QString filter = filterText(kind, where, schemaCondition, findPattern, dbVer);
        // A composite type is listed only as a type of its own (relkind
        // 'c'): the row types of the schema's tables, most of its pg_type
        // rows, are dropped before they are joined to its relations.
        if (oneSchema && kind == QLatin1String("TYPE"))
            filter += QStringLiteral(" AND (T.typtype <> 'c' OR T.typrelid IN (SELECT oid FROM SchCls WHERE relkind = 'c'))");
        lines << commentsByIndex(unionSelectList(kind)) + from + QLatin1Char(' ') + filter;
    }
    lines << QStringLiteral("UNION ALL") << argumentTypeRows(schemaCondition, findPattern, dbVer, 16);
    return lines.join(CrLf);
}

bool ObjectSQLNeedsDBName(const QString &kind, bool detailed)
{
    return detailed && (kind == QLatin1String("TABLE") || kind == QLatin1String("INDEX"));
}

QString SequenceValuesSQL(const QString &schema, const QString &name, int serverVersionNum)
{
    if (SequenceValuesSQLHasParams(serverVersionNum))
        return QStringLiteral("SELECT last_value, min_value, max_value, increment_by, "
                              "CASE WHEN cycle THEN 'YES' ELSE 'NO' END CYCLED, cache_size "
                              "FROM pg_sequences WHERE schemaname = :SCHEMA AND sequencename = :NAME");
    return QStringLiteral("SELECT last_value, min_value, max_value, increment_by, "
                          "CASE WHEN is_cycled THEN 'YES' ELSE 'NO' END CYCLED, cache_value FROM ")
           + QuoteCatalogIdent(schema) + QLatin1Char('.') + QuoteCatalogIdent(name);
}

bool SequenceValuesSQLHasParams(int serverVersionNum)
{
    return serverVersionNum >= 100000;
}

} // namespace objlist

