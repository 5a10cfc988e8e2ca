#pragma once
// DDL scripts as the definition windows build them: a list of lines in which
// every statement is followed by a line that is exactly ";". Blank lines may
// stand anywhere; a line with a blank before or after the semicolon is an
// ordinary statement line.

#include <QString>
#include <QStringList>

namespace ddl {

// Appends one statement (one or more lines) and its ";" line.
void addStatement(QStringList &script, const QString &statement);
void addStatement(QStringList &script, const QStringList &lines);

// Takes the next statement from the top of `script`, removing its lines and
// its ";" line. The statement is its lines joined with LF, the last one
// followed by LF too; empty when the statement had no lines (two ";" lines
// in a row). A ";" line only ends a statement outside a quoted literal, a
// quoted name, a comment or a dollar-quoted body, so a function body that has
// a line of its own with a semicolon stays in one piece.
QString takeStatement(QStringList &script);

// All statements of a script, in order, without the empty ones.
QStringList splitScript(QStringList script);

} // namespace ddl
