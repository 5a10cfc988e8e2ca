#pragma once
// Reading the server's statement statistics (the pg_stat_statements
// extension) for the captured-SQL window and the table access matrix.
//
// The extension may live in any schema; its view changed its time columns
// over the years (total_time until 12, total_exec_time and total_plan_time
// from 13), so what is read is chosen by the columns the view has. Rows
// whose role no longer exists are kept (with an empty role name).

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg {
class Connection;
}

namespace sqlstat {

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
StatView FindStatView(pg::Connection &conn);

// What to tell when the extension is missing: how to enable it.
QString NotInstalledText();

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
QVector<StatRow> ReadStatements(pg::Connection &conn, const StatView &view, const QString &database,
                                const QString &exactRole = QString());

// Whether a row passes the captured-SQL window's filter: the search text
// (trimmed) is contained, without regard to case, in the role, database,
// calls, time, rows or statement text; the role text (unless it is empty
// or "(全て)") is contained in the role name, without regard to case.
bool RowMatches(const StatRow &row, const QString &search, const QString &role);

// Clears the statistics of `database` (of the whole server when the
// function cannot be told a database). Throws pg::Error.
void ResetStatements(pg::Connection &conn, const StatView &view, const QString &database);

// Whether an error of the reset still means the statistics were cleared
// (drivers that cannot read a void result report such errors afterwards).
bool ResetErrorMeansDone(const QString &errorText);

// The table access matrix: whether `statement` names `table`, compared with
// ASCII letters upper-cased: the name enclosed in blanks or line breaks, in
// double quotes, or after "." and before a blank or line break.
bool MentionsTable(const QString &statement, const QString &table);

struct CrudMarks {
    bool c = false, r = false, u = false, d = false;
    bool any() const { return c || r || u || d; }
};
// The statement's kinds by the words INSERT, SELECT, UPDATE and DELETE
// anywhere in its text (ASCII letters upper-cased).
CrudMarks StatementMarks(const QString &statement);

} // namespace sqlstat
