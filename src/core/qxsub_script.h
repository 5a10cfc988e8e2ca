#pragma once
// The text of DDL script files.

#include <QString>
#include <QStringList>

// The text of DDL script lines as a script file holds it: every line ends
// with CR LF. Only the line breaks of the script's own text become CR LF
// (and, with the option NullLine on, only its own empty lines go); a line
// break inside a literal, a quoted name, a comment or a dollar-quoted body
// is kept exactly as the lines hold it, so the file makes the same object.
QString ScriptFileText(const QStringList &lines);
// The same with the choice of dropping empty lines given.
QString ScriptFileText(const QStringList &lines, bool dropEmptyLines);
