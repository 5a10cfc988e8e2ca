#pragma once
// The statements of the administration windows: the server information, the
// statistics, the session and lock monitors, statistics gathering, the user,
// role, schema and tablespace lists. Where a window runs a statement on its
// own bound query (so that Esc, painting and a change of session keep working
// as for every other read of the window) the function returns the text and
// names the parameters the caller binds; where a window reads a value once,
// the function runs the read on the given connection.

#include "ddl/objectref.h"
#include "platform/base/objectkind.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>

namespace pg { class Connection; }

namespace ddl {

// --- server information ------------------------------------------------------

// The categories of the server's settings, each once ("category").
QString settingCategoriesSQL();
// The databases that are not templates, one name per row.
QString databaseNamesSQL();
// One database's properties by :datname (the columns by name; the last
// system oid only where the server still has it, before 15).
QString databaseDetailsSQL(int serverVersion);
// The settings whose name, type, value, unit, context or category holds
// :kensaku and whose category holds :category (both LIKE patterns, matched
// without regard to case), by name: name, vartype, setting, unit, context,
// category.
QString settingsSearchSQL();
// The server's version, start and configuration load times and its files.
QString serverVersionInfoSQL();
// Sets the setting :name to :value for the session (not only for the
// current transaction).
QString setConfigSQL();

// --- statistics --------------------------------------------------------------

// A statistics view of pg_catalog: its columns by name, and the select list
// that reads them with time stamps as "yyyy/mm/dd hh24:mi:ss".
struct StatisticsViewColumns {
    QStringList names;
    QString selectList;
};
StatisticsViewColumns statisticsViewColumns(pg::Connection &conn, const QString &view);
// The row of pg_stat_database of :datname through the select list.
QString databaseStatisticsSQL(const QString &selectList);
// The rows of a statistics view; with `find`, those whose relation (and,
// for an index view, index) oid or name holds :kensaku (a LIKE pattern).
QString statisticsViewSQL(const QString &view, const QString &selectList, bool indexView, bool find);

// --- session and lock monitors -----------------------------------------------

// The columns of pg_stat_activity that changed their names with 9.2.
QString activityPidColumn(int serverVersion);
QString activityQueryColumn(int serverVersion);
// The server processes connected to :datname, by process id.
QString sessionMonitorSQL(int serverVersion);
// The locks of :db_name, and the waits for other transactions' ids of the
// processes connected to it, by process id.
QString lockMonitorSQL(int serverVersion);
// Ends the server process :pid; one row, true when there was one to end.
QString terminateBackendSQL();

// --- statistics gathering ----------------------------------------------------

// The materialized views of :SCHEMA (they take statistics like tables).
QString materializedViewNamesSQL();
// The live columns of :SCHEMA.:TBLNAME (a table, view, partitioned table or
// materialized view), in column order.
QString analyzeColumnsSQL();
// One row when :SCHEMA_NAME.:TBL_NAME is a table, partitioned table or
// materialized view.
QString analyzeTargetSQL();
// ANALYZE of the table, of the given columns only when there are any.
QString analyzeSQL(const ObjectRef &table, const QStringList &columns, sqltext::NameCase nameCase);

// --- users, roles, schemas and tablespaces -----------------------------------

// The rows of the user list: `kind` is ObjectKind::Users (roles that can log
// in), ObjectKind::Role (those that cannot) or ObjectKind::Schema.
QString roleListSQL(ObjectKind::Code kind, int serverVersion);
// The rights of the logged-on user to change roles.
struct CurrentRoleRights {
    bool superuser = false;
    bool createRole = false;
};
CurrentRoleRights currentRoleRights(pg::Connection &conn);
// Whether `user` is a superuser (false when there is no such user).
bool isSuperuser(pg::Connection &conn, const QString &user);
// The roles that can log in, in name order.
QStringList loginRoleNames(pg::Connection &conn);
// The tablespaces with owner, location, size (-1 where the logged-on user
// may not read it), access list and options, in name order; with `find`,
// those whose name or owner holds :kensaku (a LIKE pattern).
QString tablespaceListSQL(int serverVersion, bool find);
// ALTER ... RENAME TO of a user (ObjectKind::User or Users), role, schema or
// tablespace; empty for another kind.
QString renameSQL(ObjectKind::Code kind, const QString &name, const QString &newName, sqltext::NameCase nameCase);

} // namespace ddl
