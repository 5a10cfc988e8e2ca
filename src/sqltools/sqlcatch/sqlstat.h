#pragma once
// The server's statement statistics (the pg_stat_statements extension) as
// the captured-SQL window and the table access matrix show them; the reads
// themselves are the definition library's (ddl/sqltools.h).

#include "ddl/sqltools.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace sqlstat {

using StatView = ddl::StatView;
using StatRow = ddl::StatRow;

// What to tell when the extension is missing: how to enable it.
QString NotInstalledText();

// Whether a row passes the captured-SQL window's filter: the search text
// (trimmed) is contained, without regard to case, in the role, database,
// calls, time, rows or statement text; the role, unless it is empty (every
// role), is the row's role, name for name. The caller reads the role from
// its box (a picked role whole, a typed one as the box reads it).
bool RowMatches(const StatRow &row, const QString &search, const QString &role);

// Whether an error of the reset still means the statistics were cleared
// (drivers that cannot read a void result report such errors afterwards).
bool ResetErrorMeansDone(const QString &errorText);

// The table access matrix: whether `statement` names `table`: a name the
// server reads as the table's (an unquoted word with A to Z folded, a quoted
// one exactly), written in double quotes, or enclosed in blanks or line
// breaks, or after "." and before a blank or line break.
bool MentionsTable(const QString &statement, const QString &table);

struct CrudMarks {
    bool c = false, r = false, u = false, d = false;
    bool any() const { return c || r || u || d; }
};
// The statement's kinds by the words INSERT, SELECT, UPDATE and DELETE
// anywhere in its text (ASCII letters upper-cased).
CrudMarks StatementMarks(const QString &statement);

} // namespace sqlstat
