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
// Appends the statement `head` followed by `text` as a quoted literal (the
// lines addStatement makes of head + QuoteLiteral(text)), its lines made
// straight from the text: a long text (a comment of many lines) is not
// copied whole once more as a literal and as a statement on its way.
void addLiteralStatement(QStringList &script, const QString &head, const QString &text);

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
