#pragma once
// The SQL text the result frame sends for the user's query: the sort and
// the row limit added to it, and the aggregates computed over it. The
// user's text is never damaged: a ";" goes only where it ends the
// statement, and keywords count only outside literals, quoted names,
// comments and dollar-quoted bodies.

#include <QString>

namespace qxdata {

// The text with every character that is not SQL code (the inside and the
// quotes of literals, quoted names and dollar-quoted bodies; comments)
// replaced by a blank; same length as `sql`.
QString SqlCodeMask(const QString &sql);

// The text without the ";" that ends the statement (and what follows it
// when that is only blanks and comments); unchanged when no ";" ends it.
QString RemoveEndingSemicolon(const QString &sql);

// Whether the statement has, outside parentheses, a clause that a sort or a
// row limit appended to its text would clash with (ORDER BY, LIMIT, OFFSET,
// FETCH, FOR UPDATE/SHARE), compared without regard to case.
bool HasTopLevelOrderOrLimit(const QString &sql);

// Whether the statement changes data (INSERT, UPDATE, DELETE or MERGE as the
// statement, as a member of its WITH or as the main statement after it, or a
// SELECT ... INTO that creates a table).
// Running it again to sort it would change the data again, and the server
// refuses it as a subquery.
bool IsDataModifyingQuery(const QString &sql);
// Why the frame cannot sort the statement's result; empty when it can.
QString SortRefusal(const QString &sql);

// Whether the text is a query the frame may add a sort or a limit to
// (SELECT, WITH, VALUES, TABLE, or one in parentheses), and changes no data.
bool IsSortableQuery(const QString &sql);

// The text the frame opens: `sql` sorted by the 1-based column number `sort`
// (empty: no sort), descending with `desc`, and limited to `limit` rows
// (empty: all). Appended clauses stand on lines of their own; where the
// query already has its own order or limit, it is wrapped as a subquery.
QString BuildOpenSQL(const QString &sql, const QString &sort, bool desc, const QString &limit);

// "SELECT func(column) FROM (query) AS t" over the whole query.
QString AggregateSQL(const QString &func, const QString &fieldName, const QString &sql);

} // namespace qxdata
