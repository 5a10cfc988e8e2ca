/*
 * Builds PostgreSQL catalog statements as text and runs a few short reads itself, keeping no state
 * between calls. Values travel as named parameters, while identifiers, which SQL cannot bind, are
 * quoted into the text. The server version decides which catalog columns a statement may name,
 * since one missing column makes the server refuse the whole statement. statisticsViewColumns
 * comes before the two statistics statements, because its select list is pasted into them; the two
 * activity column helpers feed both monitors.
 */
#include "ddl/admin.h"

#include "ddl/tablespace.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

namespace ddl {

// --- server information ------------------------------------------------------

QString settingCategoriesSQL()
{
    return QStringLiteral("SELECT DISTINCT(category) as \"category\" FROM pg_settings ORDER BY category");
}

// There is no ORDER BY, so the server may return the names in any order; a caller that needs them
// sorted has to sort them.
QString databaseNamesSQL()
{
    return QStringLiteral(" SELECT datname FROM pg_database WHERE 0 = 0 AND datistemplate = False");
}

// The owner and the tablespace are outer-joined, so the database's row still comes back when
// either has no match. Dropping datlastsysoid moves the columns after it one place to the left, so
// their positions depend on the version.
QString databaseDetailsSQL(int serverVersion)
{
    // datlastsysoid left the catalog with server version 15
    const bool lastSysOid = serverVersion < 150000;
    return QStringLiteral(" SELECT db.datname, db.oid, db.datdba, au.rolname,")
        + QStringLiteral(" pg_encoding_to_char(db.encoding) as \"encode_name\",")
        + QStringLiteral(" db.datcollate, db.datctype, db.datistemplate, db.datallowconn, db.datconnlimit,")
        + (lastSysOid ? QStringLiteral(" db.datlastsysoid,") : QString())
        + QStringLiteral(" db.datfrozenxid, db.dattablespace, ts.spcname")
        + QStringLiteral(" FROM pg_database db LEFT OUTER JOIN pg_roles au ON db.datdba = au.oid")
        + QStringLiteral(" LEFT OUTER JOIN pg_tablespace ts ON db.dattablespace = ts.oid")
        + QStringLiteral(" WHERE 0 = 0 AND datname = :datname");
}

// The text adds no wildcards: 'work%' finds work_mem but not maintenance_work_mem, which needs
// '%work%'. A setting without a unit has NULL there; that comparison is then unknown and the row
// can still match through the other columns. The category test stands outside the OR group, so it
// must hold as well; '%' lets any category through.
QString settingsSearchSQL()
{
    return QStringLiteral(" SELECT name, vartype, setting, unit, context, category FROM pg_settings WHERE 0 = 0")
        + QStringLiteral(" AND ( UPPER(name) LIKE UPPER(:kensaku) OR UPPER(vartype) LIKE UPPER(:kensaku)")
        + QStringLiteral(" OR UPPER(setting) LIKE UPPER(:kensaku) OR UPPER(unit) LIKE UPPER(:kensaku)")
        + QStringLiteral(" OR UPPER(context) LIKE UPPER(:kensaku) OR UPPER(category) LIKE UPPER(:kensaku) )")
        + QStringLiteral(" AND UPPER(category) LIKE UPPER(:category) ORDER BY name");
}

// The file settings are read by scalar subselects, so one that the role is not shown in
// pg_settings comes back as NULL and the statement still returns its single row.
QString serverVersionInfoSQL()
{
    return QStringLiteral(" SELECT version() , TO_CHAR( pg_conf_load_time() , 'yyyy/mm/dd hh24:mi:ss') as \"conf_load_time\" ,")
        + QStringLiteral(" TO_CHAR( pg_postmaster_start_time() , 'yyyy/mm/dd hh24:mi:ss') as \"postmaster_start_time\" ,")
        + QStringLiteral(" (SELECT setting FROM pg_settings Where name = 'config_file') as \"config_file\" ,")
        + QStringLiteral(" (SELECT setting FROM pg_settings Where name = 'data_directory') as \"data_directory\" ,")
        + QStringLiteral(" (SELECT setting FROM pg_settings Where name = 'external_pid_file') as \"external_pid_file\" ,")
        + QStringLiteral(" (SELECT setting FROM pg_settings Where name = 'hba_file') as \"hba_file\" ,")
        + QStringLiteral(" (SELECT setting FROM pg_settings Where name = 'ident_file') as \"ident_file\" ");
}

// The False is set_config's is_local argument. A change made inside a transaction block is still
// undone if that block rolls back. The statement is a SELECT that returns the new value, so it
// yields a row like any other read.
QString setConfigSQL()
{
    return QStringLiteral("SELECT set_config( :name, :value, False )");
}

// --- statistics --------------------------------------------------------------

StatisticsViewColumns statisticsViewColumns(pg::Connection &conn, const QString &view)
{
    pg::Query q(&conn);
    // attnum above 0 leaves out the system columns, and attisdropped the removed ones, which keep
    // their row in pg_attribute. An unknown view gives no rows, so the names and the select list
    // both stay empty.
    q.setSQL(QStringLiteral(
        " SELECT A.attname as \"col_name\", format_type(A.atttypid, A.atttypmod) as \"col_type\" FROM pg_class C "
        "LEFT JOIN pg_namespace N ON C.relnamespace = N.oid LEFT JOIN pg_attribute A ON C.oid = A.attrelid "
        "WHERE 0 = 0 AND (C.relkind = 'r' OR C.relkind = 'v') AND N.nspname = 'pg_catalog' AND C.relname = :view "
        "AND A.attnum > 0 AND NOT A.attisdropped ORDER BY A.attnum"));
    q.paramByName(QStringLiteral("view")).setAsString(view);
    q.open();
    StatisticsViewColumns out;
    QStringList select;
    for (; !q.eof(); q.next()) {
        const QString name = q.fields(0).asString();
        // The name is added to names as the catalog holds it, and in quoted form to the select
        // list. Both grow by one entry per row, so field i of a statement using the list is
        // names[i].
        const QString quoted = sqltext::quoteCatalogIdent(name, sqltext::NameCase::Quoted);
        out.names << name;
        // format_type spells the type out, as in "timestamp with time zone", so testing the prefix
        // covers the types with and without a zone. The alias gives the formatted column its own
        // name back; without it the server would call the field to_char.
        if (q.fields(1).asString().startsWith(QLatin1String("timestamp")))
            select << QStringLiteral("TO_CHAR( %1 , 'yyyy/mm/dd hh24:mi:ss') AS %1").arg(quoted);
        else
            select << quoted;
    }
    q.close();
    out.selectList = select.join(QStringLiteral(", "));
    return out;
}

// The select list goes into the text unchanged, so it has to be ready SQL, such as the selectList
// of statisticsViewColumns.
QString databaseStatisticsSQL(const QString &selectList)
{
    return QStringLiteral(" SELECT ") + selectList + QStringLiteral(" FROM pg_stat_database WHERE datname = :datname");
}

// The caller binds :kensaku only when find is true, as the parameter does not occur in the text
// otherwise. indexView must be true only for views that have indexrelid and indexrelname, because
// the search names those columns.
QString statisticsViewSQL(const QString &view, const QString &selectList, bool indexView, bool find)
{
    QString sql = QStringLiteral(" SELECT ") + selectList + QStringLiteral(" FROM ")
        + sqltext::quoteCatalogIdent(view, sqltext::NameCase::Lower) + QStringLiteral(" WHERE 0 = 0");
    // The outer brackets hold the OR terms together behind the AND. The oids are cast to text
    // because LIKE does not work on an oid, so '16%' finds relation 16384.
    if (find) {
        sql += QStringLiteral(" and ( ( cast(relid as varchar) like :kensaku )")
            + QStringLiteral(" or ( UPPER(schemaname) like UPPER(:kensaku) )")
            + QStringLiteral(" or ( UPPER(relname) like UPPER(:kensaku) )");
        if (indexView)
            sql += QStringLiteral(" or ( cast(indexrelid as varchar) like :kensaku )")
                + QStringLiteral(" or ( UPPER(indexrelname) like UPPER(:kensaku) )");
        sql += QStringLiteral("  )");
    }
    return sql;
}

// --- session and lock monitors -----------------------------------------------

QString activityPidColumn(int serverVersion)
{
    return serverVersion < 90200 ? QStringLiteral("procpid") : QStringLiteral("pid");
}

QString activityQueryColumn(int serverVersion)
{
    return serverVersion < 90200 ? QStringLiteral("current_query") : QStringLiteral("query");
}

// The number of columns depends on the version: 9 before 9.2, 10 from 9.2 with state added, and 11
// from 9.6, where two wait columns replace waiting. Code that reads by position has to allow for
// this; the query text stays last in each case.
QString sessionMonitorSQL(int serverVersion)
{
    const QString pid = activityPidColumn(serverVersion);
    // Servers from 9.6 on tell what a process waits for instead of whether
    // it waits.
    const QString wait =
        serverVersion >= 90600 ? QStringLiteral("  wait_event_type, wait_event, ") : QStringLiteral("  waiting, ");
    return QStringLiteral("SELECT  ") + pid + QStringLiteral(",  usesysid,   usename,   datid,   datname, ")
        + QStringLiteral("  application_name, ")
        + QStringLiteral("  TO_CHAR( backend_start , 'yyyy/mm/dd hh24:mi:ss') backend_start, ") + wait
        + (serverVersion >= 90200 ? QStringLiteral("  state, ") : QString()) + QLatin1Char(' ')
        + activityQueryColumn(serverVersion)
        + QStringLiteral(" FROM   pg_stat_activity WHERE 0 = 0   AND datname = :datname ORDER BY  ") + pid;
}

// The result has eleven columns on every version, as NULL stands in for blocking on older servers.
// Only the name of the last one changes, from current_query to query.
QString lockMonitorSQL(int serverVersion)
{
    // A wait for another transaction's row is a lock on that transaction's
    // id, which belongs to no database: such a lock counts when the waiting
    // process is connected to the database. What blocks a waiting lock the
    // server tells from 9.6 on.
    const QString blocking = serverVersion >= 90600
        ? QStringLiteral("  CASE WHEN NOT l.granted THEN array_to_string(pg_blocking_pids(l.pid), ', ') END AS blocking, ")
        : QStringLiteral("  NULL AS blocking, ");
    // The joins are outer ones because many locks have no relation, and a lock on a transaction id
    // has no database either; their names come back as NULL. The duration is the age of the
    // holder's or waiter's transaction, not the time spent waiting: one begun 90.5 seconds ago
    // shows 00:01:30.500. Both uses of :db_name take the same value.
    return QStringLiteral("SELECT   l.pid,   l.locktype,   a.usename,   d.datname,   c.relname,   l.mode, ")
        + QStringLiteral("  n.nspname, ")
        + QStringLiteral("  l.granted, ")
        + QStringLiteral("  to_char((current_timestamp - xact_start)::interval(3),'HH24:MI:SS.MS') AS duration, ")
        + blocking + QStringLiteral("  a.") + activityQueryColumn(serverVersion)
        + QStringLiteral(" FROM   pg_locks l   LEFT OUTER JOIN pg_database d  ON l.database = d.oid ")
        + QStringLiteral("  LEFT OUTER JOIN pg_stat_activity a   ON l.pid = a.") + activityPidColumn(serverVersion)
        + QStringLiteral("   LEFT OUTER JOIN pg_class c   ON l.relation = c.oid ")
        + QStringLiteral("   LEFT OUTER JOIN pg_namespace n   ON c.relnamespace = n.oid ")
        + QStringLiteral("WHERE   d.datname = :db_name "
                         "OR (l.database IS NULL AND NOT l.granted AND a.datname = :db_name) "
                         "ORDER BY   l.pid ");
}

QString terminateBackendSQL()
{
    return QStringLiteral("SELECT pg_terminate_backend(CAST(:pid AS integer))");
}

// --- statistics gathering ----------------------------------------------------

QString materializedViewNamesSQL()
{
    // Servers before 9.3 know no relkind 'm', so there the statement returns no rows instead of
    // failing and needs no version check.
    return QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE c.relkind = 'm' AND n.nspname = :SCHEMA");
}

QString analyzeColumnsSQL()
{
    return QStringLiteral("SELECT A.attname FROM pg_class C LEFT JOIN pg_namespace N ON C.relnamespace = N.oid "
                          "LEFT JOIN pg_attribute A ON C.oid = A.attrelid "
                          "WHERE C.relkind IN ('r', 'v', 'p', 'm') AND N.nspname = :SCHEMA AND C.relname = :TBLNAME "
                          "AND A.attnum > 0 AND NOT A.attisdropped ORDER BY A.attnum");
}

// Plain views are left out here although analyzeColumnsSQL lists their columns, since ANALYZE
// gathers nothing for them. The parameters also have other names than in that statement, so the
// bindings cannot be swapped.
QString analyzeTargetSQL()
{
    return QStringLiteral(
        "  SELECT relname, nspname FROM pg_class c LEFT OUTER JOIN pg_namespace ns ON ns.oid = c.relnamespace "
        "WHERE 0 = 0 AND c.relkind IN ('r', 'p', 'm') AND nspname = :SCHEMA_NAME AND relname = :TBL_NAME");
}

// Schema s, table t and columns a and b give ANALYZE s.t (a,b), with each name quoted as nameCase
// asks.
QString analyzeSQL(const ObjectRef &table, const QStringList &columns, sqltext::NameCase nameCase)
{
    QString sql = QStringLiteral("ANALYZE ") + sqltext::quoteCatalogIdent(table.schema, nameCase) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(table.name, nameCase);
    // Without columns the brackets must go too, as an empty pair is a syntax error; the server
    // then analyzes the whole table.
    if (!columns.isEmpty()) {
        QStringList quoted;
        for (const QString &c : columns)
            quoted << sqltext::quoteCatalogIdent(c, nameCase);
        sql += QStringLiteral(" (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return sql;
}

// --- users, roles, schemas and tablespaces -----------------------------------

QString roleListSQL(ObjectKind::Code kind, int serverVersion)
{
    // The backslash makes the underscore literal in LIKE: pg_toast is dropped, while a schema
    // called pgdata stays. pg_catalog matches the pattern as well and is let back in by the second
    // test.
    if (kind == ObjectKind::Schema)
        return QStringLiteral(
            "SELECT NS.nspname, RO.rolname FROM pg_namespace NS LEFT JOIN pg_roles RO ON RO.oid = NS.nspowner "
            "WHERE (NOT(NS.nspname LIKE 'pg\\_%') OR NS.nspname = 'pg_catalog') ORDER BY 1");
    // Any kind other than Schema, Users and User falls through to the list of roles that cannot
    // log in.
    const bool users = kind == ObjectKind::Users || kind == ObjectKind::User;
    // rolcatupdate left the catalog with 9.5, and the NULL holds its place so that later columns
    // do not move. Counting from 0, the expiry time is field 7 for users, and rolreplication is
    // field 8 for users but 7 for roles. A user without an expiry time gets NULL, since joining
    // text to NULL gives NULL.
    QString sql = QStringLiteral("SELECT rolname, oid, rolsuper, rolcreatedb, rolcreaterole, rolinherit")
        + (serverVersion >= 90500 ? QStringLiteral(", NULL") : QStringLiteral(", rolcatupdate"));
    if (users)
        sql += QStringLiteral(", TO_CHAR(rolvaliduntil, 'YYYY/MM/DD') || ' ' || TO_CHAR(rolvaliduntil, 'HH24:MI:SS')");
    if (serverVersion >= 90100)
        sql += QStringLiteral(", rolreplication");
    sql += QStringLiteral(" FROM pg_roles WHERE rolcanlogin = ") + (users ? QStringLiteral("True") : QStringLiteral("False"))
        + QStringLiteral(" ORDER BY rolname");
    return sql;
}

// current_user follows SET ROLE, so the rights are those of the role now in effect, which may
// differ from the one that logged on. With no row, both flags keep their default of false.
CurrentRoleRights currentRoleRights(pg::Connection &conn)
{
    CurrentRoleRights out;
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT rolsuper, rolcreaterole FROM pg_roles WHERE rolname = current_user"));
    q.open();
    if (!q.eof()) {
        out.superuser = q.fields(0).asBoolean();
        out.createRole = q.fields(1).asBoolean();
    }
    return out;
}

// pg_user holds only roles that can log in, so a superuser role without login also gives false.
// The name is compared exactly, in the case the catalog holds.
bool isSuperuser(pg::Connection &conn, const QString &user)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT usesuper FROM pg_user WHERE usename = :USER_NAME"));
    q.paramByName(QStringLiteral("USER_NAME")).setAsString(user);
    q.open();
    return !q.eof() && q.fields(0).asBoolean();
}

QStringList loginRoleNames(pg::Connection &conn)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT rolname FROM pg_roles WHERE rolcanlogin ORDER BY 1"));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

// The -1 keeps a size that was not read apart from the 0 of an empty tablespace. The search is
// sensitive to case here, unlike the settings and statistics searches, and :kensaku exists only
// when find is true.
QString tablespaceListSQL(int serverVersion, bool find)
{
    const QString location = tablespaceLocationExpr(serverVersion);
    // sizes are shown to a superuser only, every other user sees none. The
    // test is on the role the server checks the size against (a superuser
    // may read every one), so no size read is ever refused: one refused
    // would end the user's open transaction.
    QString sql = QStringLiteral("SELECT t.spcname, a.rolname, ") + location
        + QStringLiteral(", CASE WHEN (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) "
                         "THEN pg_tablespace_size(t.oid) ELSE -1 END, "
                         "array_to_string(t.spcacl, ', '), array_to_string(t.spcoptions, ', ') "
                         "FROM pg_tablespace t LEFT OUTER JOIN pg_roles a ON a.oid = t.spcowner WHERE 0 = 0");
    if (find)
        sql += QStringLiteral(" AND (t.spcname LIKE :kensaku OR a.rolname LIKE :kensaku)");
    sql += QStringLiteral(" ORDER BY t.spcname ASC");
    return sql;
}

QString renameSQL(ObjectKind::Code kind, const QString &name, const QString &newName, sqltext::NameCase nameCase)
{
    const char *head = nullptr;
    switch (kind) {
    case ObjectKind::User:
    case ObjectKind::Users:
        head = "ALTER USER ";
        break;
    case ObjectKind::Role:
        head = "ALTER ROLE ";
        break;
    case ObjectKind::Schema:
        head = "ALTER SCHEMA ";
        break;
    case ObjectKind::Tablespace:
        head = "ALTER TABLESPACE ";
        break;
    // Leaving here keeps the null head from reaching QLatin1String below. Callers have to test for
    // the empty text before running it.
    default:
        return QString();
    }
    return QLatin1String(head) + sqltext::quoteCatalogIdent(name, nameCase) + QStringLiteral(" RENAME TO ")
        + sqltext::quoteCatalogIdent(newName, nameCase);
}

} // namespace ddl
