#pragma once
// The statements the program writes around a query of the user's: the sort
// and the row limit added to it, a count or an aggregate over its result,
// and the EXPLAIN of it. The user's text is never damaged: a ";" goes only
// where it ends the statement, and keywords count only outside literals,
// quoted names, comments and dollar-quoted bodies. The caller sends each of
// these as exactly one statement (Query::setSingleStatement), so a second
// statement hidden in the user's text is refused by the server instead of
// being run inside the wrapper.

#include "sqltext/sqlquote.h"

#include <QString>

namespace ddl {

// The text without the ";" that ends the statement (and what follows it
// when that is only blanks and comments); unchanged when no ";" ends it.
QString removeEndingSemicolon(const QString &sql);

// Whether the statement has, outside parentheses, a clause that a sort or a
// row limit appended to its text would clash with (ORDER BY, LIMIT, OFFSET,
// FETCH, FOR UPDATE/SHARE), compared without regard to case.
bool hasTopLevelOrderOrLimit(const QString &sql);

// Whether the statement changes data (INSERT, UPDATE, DELETE or MERGE as the
// statement, as a member of its WITH or as the main statement after it, or a
// SELECT ... INTO that creates a table). Running it again to sort it would
// change the data again, and the server refuses it as a subquery.
bool isDataModifyingQuery(const QString &sql);

// Whether the text is a query a sort or a limit may be added to (SELECT,
// WITH, VALUES, TABLE, or one in parentheses), and changes no data.
bool isSortableQuery(const QString &sql);

// The query sorted by the 1-based column number `sort` (empty: no sort),
// descending with `desc`, and limited to `limit` rows (empty: all). Appended
// clauses stand on lines of their own; where the query already has its own
// order or limit, it is wrapped as a subquery. A text that is not a sortable
// query, or with neither a sort nor a limit, comes back unchanged.
QString orderedQuerySQL(const QString &sql, const QString &sort, bool desc, const QString &limit);

// "SELECT func(column) FROM (query) AS t" over the query's whole result;
// the column goes by the name the result gives it.
QString aggregateOverQuerySQL(const QString &func, const QString &column, const QString &sql,
                              sqltext::NameCase nameCase);
// The number of rows the query returns.
QString countOverQuerySQL(const QString &sql);

// The EXPLAIN of one statement of the user's.
enum class Explain {
    Text,          // the plan as the server prints it
    VerboseJson,   // the plan with every node's output columns, as JSON
    Analyze,       // the statement run, with the actual figures
};
QString explainSQL(Explain kind, const QString &statement);

} // namespace ddl
