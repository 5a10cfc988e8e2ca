#pragma once
// The catalog reads and statements of the SQL tools: the statement
// statistics, the column picker, the routine runner, the query builder's
// table boxes and table list, the comment check, the script runner's schema
// switch and the index adviser's trial.

#include "ddl/objectref.h"
#include "platform/base/objectkind.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg {
class Connection;
}

namespace ddl {

// ---- statement statistics (the pg_stat_statements extension) --------------
//
// The extension may live in any schema; its view changed its time columns
// over the years (total_time until 12, total_exec_time and total_plan_time
// from 13), so what is read is chosen by the columns the view has. Rows
// whose role no longer exists are kept (with an empty role name).

struct StatView {
    // The schema of the extension; empty when it is not installed.
    QString schema;
    // The view has total_exec_time and total_plan_time (13 and later).
    bool execAndPlanTime = false;
    // The reset function takes (userid, dbid, queryid), so one database's
    // statements can be cleared alone.
    bool resetPerDatabase = false;
    bool installed() const { return !schema.isEmpty(); }
};

// Looks the extension up on the connection's database. Throws pg::Error.
StatView findStatView(pg::Connection &conn);

struct StatRow {
    QString rolname;
    QString datname;
    QString calls;
    QString seconds;   // total time in seconds, "0.000000"
    QString rows;
    QString query;
};

// The statements captured for `database`, in the server's order; with a
// role name, only that role's (exact match).
QVector<StatRow> readStatements(pg::Connection &conn, const StatView &view, const QString &database,
                                const QString &exactRole = QString());

// Clears the statistics of `database` (of the whole server when the
// function cannot be told a database). Throws pg::Error.
void resetStatements(pg::Connection &conn, const StatView &view, const QString &database);

// The login names of the server, by name.
QStringList userNames(pg::Connection &conn);

// The schema the session works in now (empty when its path finds none).
QString currentSchema(pg::Connection &conn);

// ---- the column picker ------------------------------------------------------

struct PickRelation {
    QString name;
    ObjectKind::Code code;   // Table or View
};
// The tables (plain, partitioned and foreign) and/or the views (plain and
// materialized) of a schema, in the server's order; partitions are reached
// through their partitioned table and are not listed. Nothing is read when
// neither is asked for.
QVector<PickRelation> pickRelations(pg::Connection &conn, const QString &schema, bool tables, bool views);

// The table or view of those the picker lists that a name written as SQL
// stands for in the session, found as the server finds it: `names` are the
// name's parts as sqltext::namesAsRead reads them ([schema,] relation);
// without a schema the session's search path decides. `found` is false
// when the name finds nothing the picker lists (or has more parts).
struct PickNamed {
    bool found = false;
    QString schema;
    QString name;
};
PickNamed pickRelationNamed(pg::Connection &conn, const QStringList &names);

struct PickColumn {
    QString name;
    QString typeName;   // format_type without the modifier
    int typmod = -1;
    QString comment;
};
// The primary-key columns of a table.
QStringList pickKeyColumns(pg::Connection &conn, const QString &schema, const QString &table);
// The live columns of a table or view, in column order, with their comments.
QVector<PickColumn> pickColumns(pg::Connection &conn, const QString &schema, const QString &table);

// The outlines of statements the picker hands the user to finish, over
// names it has written already (quoted, with their schema): a SELECT of
// `columns` (all without any) from `from`, an INSERT into `table` with an
// empty VALUES list, an UPDATE of `table` setting each column to nothing yet.
QString pickerSelectText(const QStringList &columns, const QStringList &from);
QString pickerInsertText(const QString &table, const QStringList &columns);
QString pickerUpdateText(const QString &table, const QStringList &columns);

// ---- the routine runner -----------------------------------------------------

struct RoutineHeader {
    bool found = false;
    QChar kind;            // 'f' function, 'p' procedure, 'a' aggregate, 'w' window
    QString resultType;    // the element type of an array result
    bool returnsArray = false;
    int nameCount = 0;     // how many arguments are named
    int typeCount = 0;     // how many arguments there are, OUT ones included
};
RoutineHeader routineHeader(pg::Connection &conn, quint32 oid);

struct RoutineArgument {
    QString name;          // empty when unnamed
    QString mode;          // "i", "o", "b", "v" or "t"
    QString cast;          // the type as a cast names it
    QString shown;         // the element type of an array
    bool array = false;
    bool composite = false;
    quint32 relid = 0;     // a composite type's relation
    bool pseudo = false;
};
// The arguments of a routine in their declared order, OUT ones included.
QVector<RoutineArgument> routineArguments(pg::Connection &conn, quint32 oid);

struct CompositeAttribute {
    QString name;
    QString cast;          // the type with its modifier
    bool array = false;
    QString shown;         // the element type of an array
};
// The live attributes of a composite type's relation, in order.
QVector<CompositeAttribute> compositeAttributes(pg::Connection &conn, quint32 relid);

// The statement that runs a routine with the argument expressions given:
// CALL for a procedure, otherwise a SELECT of its result, an array result
// as its elements one per line. The routine goes by its catalog names,
// always with its schema.
QString routineCallSQL(const ObjectRef &routine, const QStringList &args, bool procedure, bool returnsArray,
                       sqltext::NameCase nameCase);

// The server's name of the type `typeText` names; empty when there is none.
QString typeNameOf(pg::Connection &conn, const QString &typeText);

// ---- the query builder ------------------------------------------------------

struct BuilderRelation {
    bool found = false;
    QString oid;
    bool readable = false;   // the user may read some of its columns
};
// A table, view, materialized view, foreign or partitioned table by name.
BuilderRelation builderRelation(pg::Connection &conn, const QString &schema, const QString &name);

struct BuilderColumn {
    QString name;
    bool primaryKey = false;
};
// The live columns of the relation, in column order.
QVector<BuilderColumn> builderColumns(pg::Connection &conn, const QString &oid);

struct ListedRelation {
    QString name;
    bool view = false;
};
// The tables (plain, partitioned and foreign) and/or views (plain and
// materialized) of a schema by name; nothing without either.
QVector<ListedRelation> listedRelations(pg::Connection &conn, const QString &schema, bool tables, bool views);

// ---- the comment check ------------------------------------------------------

// The definition text of each function, in the order given; empty for an
// aggregate and for a function that is gone.
QStringList functionSources(pg::Connection &conn, const QVector<quint32> &oids);

// ---- the index adviser ------------------------------------------------------

// The table (plain, partitioned, or a partition) a name the statement wrote
// stands for in the session, found as the server finds it: `names` are the
// name's parts as sqltext::namesAsRead reads them ([[database,] schema,]
// table); without a schema the session's search path decides. `found` is
// false when the name finds no such table.
struct AdvisedTable {
    bool found = false;
    quint32 oid = 0;
    QString schema;
    QString name;
};
AdvisedTable advisedTable(pg::Connection &conn, const QStringList &names);

// The report's line naming a proposed index: its name quoted in
// `nameCase`, on the table as `tableText` writes it, over `columns`.
QString indexReportLine(const QString &indexName, const QString &tableText, const QString &columns,
                        sqltext::NameCase nameCase);

// ---- the source window ------------------------------------------------------

// The text a new function (kind Function) or type (any other kind) starts
// from: its CREATE statement naming schema.name, and commented outlines of
// the forms it may take.
QStringList sourceTemplateLines(ObjectKind::Code kind, const QString &schema, const QString &name,
                                sqltext::NameCase nameCase);

} // namespace ddl
