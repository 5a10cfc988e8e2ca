#pragma once
// The reasoning of the index adviser, without widgets: names as written in
// SQL, the indexes a plan uses, which statements can be analysed, the index
// proposals built from the columns of the conditions, and the comparison of
// two measured plans.

#include "core/sql/qxshownname.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace adviser {

// A text beginning with a double quote: the quoted text without its quotes,
// doubled quotes undone. Anything else unchanged.
QString ExtractDQuote(const QString &text);
// A name as written in SQL, normalised: one trailing ";" dropped, then a
// quoted name unquoted, any other name lower-cased.
QString EraseStr(const QString &text);
// Whether the text holds the keyword as a word: blanks, line breaks, tabs
// and comment marks separate words, "*" stands alone; compared upper-cased.
bool FindKeyword(const QString &text, const QString &keyword);

// The names of the indexes a plan (one line per row of EXPLAIN) reads:
// index scans (forward, backward and index-only) and bitmap index scans.
QStringList PlanIndexNames(const QStringList &planLines);

enum class StatementKind { None, Select, Insert, Update, Delete, Other };
// Whether a statement of this kind and text can be analysed: SELECT, UPDATE
// or DELETE, without the words CREATE, DROP or INSERT, and not SELECT ...
// INTO.
bool Analysable(StatementKind kind, const QString &text);
// Whether running the statement changes data (EXPLAIN ANALYZE really runs
// it): UPDATE and DELETE, and a query whose text holds a data-modifying
// word (a WITH ... UPDATE, say).
bool ModifiesData(StatementKind kind, const QString &text);

// A table of the statement, known by what the server reads for the name
// written: its oid, schema and name from the catalog.
struct Table {
    QString written;   // as written in the statement
    quint32 oid = 0;   // 0: the name finds no table
    QString schema;    // the catalog's; for an unqualified name, the schema the search path found
    QString name;      // the catalog's
    QString alias;     // as the server reads it; empty without one
    bool qualified = false;
    // The text of its node in both trees: the name, or schema "." name when
    // the statement qualified it, each written so that names holding a dot
    // or a quote read apart. For the eye only.
    QString nodeText() const
    {
        return qualified ? CaptionName(schema) + QLatin1Char('.') + CaptionName(name) : CaptionName(name);
    }
};

// An index that exists on a table.
struct ExistingIndex {
    QString name;
    QString type;     // "UNIQUE INDEX" / "NONUNIQUE INDEX"
    QString params;   // the column list of its definition (SQL text)
    bool btree = true;   // a B-tree index over plain columns: one a proposal can be
};

// The column list of an index definition: what stands between the
// parentheses after "USING <method> (".
QString IndexDefColumns(const QString &indexdef, QString *method = nullptr);

// A condition word of the statement: a column reference (qualified or not)
// or another token of the conditions; OR starts the next group. Names as
// the server reads them; a token that is no name (a literal, an operator,
// an expression) has an empty column name.
struct ConditionWord {
    QString schemaName;  // the table's qualifier; empty without one
    QString tableName;   // the qualifier (a table's name or alias); empty without one
    QString columnName;
    int group = 0;
    bool claimed = false;
};
QVector<ConditionWord> ConditionWords(const QStringList &whereTokens);

struct Proposal {
    int table = 0;      // index into the tables
    QString name;
    QString type;       // "NONUNIQUE INDEX", or the existing index's type
    QString columns;         // as shown: joined by ", ", a name with blanks at an end in quotes
    QStringList columnNames; // the columns themselves, as the statement names them
    bool exists = false;
};

// The proposals for the analysed tables (those for which tableExists says
// so), in the order the trees show them. columnExists(schema, table, column)
// tells whether an unqualified word is a column of the table. existing:
// for each table (same indexes as `tables`) its indexes. Names: "IDX_" and
// the table name, then with 2, 3, ... appended, skipping names of existing
// indexes and earlier proposals. limit: at most that many columns each.
QVector<Proposal> MakeProposals(const QVector<Table> &tables, QVector<ConditionWord> &words, int limit,
                                const std::function<bool(const Table &)> &tableExists,
                                const std::function<bool(const Table &, const QString &)> &columnExists,
                                const QVector<QVector<ExistingIndex>> &existing);

// The column lists of one group's n columns with at most `limit` columns
// each: starting at every column in turn, continuing from the start.
QStringList RotatedColumnLists(const QStringList &columns, int limit);
// The same lists as lists of names.
QVector<QStringList> RotatedColumns(const QStringList &columns, int limit);

// The measured execution time of a plan: the last line holding
// "Execution Time: ", "Execution time: " or "Total runtime: ". number is
// the text up to and including the first blank after the marker, unit the
// rest. False when no line holds a marker or the number is unreadable.
struct PlanTime {
    QString number;
    QString unit;
    qint64 thousandths = 0;   // the number in thousandths of its unit
};
bool ParsePlanTime(const QStringList &planLines, PlanTime &time);
// "-" and how much faster, " ±0", or "+" and how much slower.
QString TimeDifference(const PlanTime &before, const PlanTime &after);

} // namespace adviser
