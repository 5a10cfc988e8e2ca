#pragma once
// The statement of the visual query builder's design: the tables of the
// design surface (with their aliases), the join lines between their columns
// and the rows of the design grid (output columns, values, conditions,
// grouping and sort keys), written as one SELECT, CREATE VIEW ... AS SELECT,
// INSERT, UPDATE or DELETE. The builder fills a QueryDesign from what the
// user drew and typed; this is the only place the statement's text is made.
//
// Names that come from the catalog (schemas, tables, columns) are quoted in
// full in the name case given; the grid's expressions, values and conditions
// are the user's own text and go in as typed. The text comes out one clause
// item a line, not yet formatted.

#include "sqltext/sqlquote.h"

#include <QString>
#include <QVector>

namespace ddl {

enum class QueryKind { None, Select, CreateView, Insert, Update, Delete };

// One table of the design.
struct QueryTable {
    QString schema;   // as the catalog holds it; empty: unqualified
    QString name;     // as the catalog holds it, or a subquery's whole text in parentheses
    QString alias;    // as the user typed it (blanks around it do not count); empty: none

    bool isSubquery() const;
};

enum class QueryCompare { Equal, Greater, GreaterOrEqual, Less, LessOrEqual, NotEqual };
enum class QueryJoin { Inner, LeftOuter, RightOuter };

// One join line between a column of one table and a column of another.
struct QueryJoinLine {
    int from = -1;                  // position in QueryDesign::tables
    int to = -1;
    QString fromColumn;             // as the catalog holds them
    QString toColumn;
    QueryCompare compare = QueryCompare::Equal;
    QueryJoin join = QueryJoin::Inner;   // an outer line's optional side is `to` (left) or `from` (right)
};

enum class QueryGrouping { None, GroupBy, Having };

// One row of the design grid.
struct QueryColumn {
    QString expression;   // a column reference or any expression, as typed
    QString alias;        // SELECT, CREATE VIEW: the output name; INSERT, UPDATE: the value
    bool shown = false;   // SELECT, CREATE VIEW: part of the output list
    QString aggregate;    // a function the output wraps the expression in ("SUM"), or empty
    QueryGrouping grouping = QueryGrouping::None;   // GroupBy, Having: the condition goes to HAVING
    QString condition;    // what follows the expression in WHERE or HAVING ("= 1"), or empty
    bool descending = false;   // as a sort key
};

struct QueryDesign {
    QueryKind kind = QueryKind::Select;
    QString viewName;        // CREATE VIEW: the name (a quoted one typed is read without its quotes)
    QString defaultSchema;   // the session's schema: a table there goes unqualified
    sqltext::NameCase nameCase = sqltext::NameCase::Lower;
    QVector<QueryTable> tables;      // INSERT, UPDATE, DELETE: the first is the target
    QVector<QueryJoinLine> joins;
    QVector<QueryColumn> columns;
    QVector<int> orderBy;    // positions in `columns`, first key first (SELECT, CREATE VIEW)
};

bool querySelectKind(QueryKind kind);   // SELECT or CREATE VIEW

// The text without the blanks, tabs and line ends at its ends; other white
// space (the ideographic blank) is part of a name and stays.
QString queryTrim(const QString &text);

// "=", ">", ">=", "<", "<=", "!=".
QString queryCompareSign(QueryCompare compare);

// How the statement names a table: its alias (quoted unless plain lower
// case), or without one its quoted name.
QString queryTableAlias(const QueryTable &table, sqltext::NameCase nameCase);
// The quoted schema and "." of a table outside the session's schema
// (compared byte for byte); empty otherwise.
QString querySchemaPrefix(const QueryTable &table, const QString &defaultSchema, sqltext::NameCase nameCase);
// What stands before a column of the table: its alias and "." in SELECT and
// CREATE VIEW and wherever it has an alias; empty otherwise.
QString queryQualifier(const QueryTable &table, QueryKind kind, sqltext::NameCase nameCase);
// A column of the table ("*" stays bare).
QString queryColumnRef(const QueryTable &table, QueryKind kind, const QString &column, sqltext::NameCase nameCase);
// The table as it stands in FROM (or after INSERT INTO, UPDATE, DELETE
// FROM): the qualified name or the subquery, and the alias when it is not
// the name itself.
QString queryFromEntry(const QueryTable &table, const QString &defaultSchema, sqltext::NameCase nameCase);

// Whether an OR stands in the text outside parentheses: such a condition
// goes into parentheses before it joins an AND list.
bool queryHasTopLevelOr(const QString &condition);

// The statement of the design. Inner join lines are conditions of WHERE;
// outer ones become LEFT/RIGHT JOIN ... ON in the FROM list. Grid rows go
// to the output list, WHERE, GROUP BY, HAVING and ORDER BY as the kind of
// statement takes them.
QString querySQL(const QueryDesign &design);

} // namespace ddl
