#pragma once
// The lines of SQL text as it goes to the server. An editor ends its lines
// with CR LF, LF or CR, as its line-end mode says; those line ends become
// LF. A CR inside a literal, a quoted name, a comment or a dollar body is
// part of the text and stays byte for byte.

#include <QString>
#include <QStringList>

// The text with the line ends in code made LF, split at every LF.
QStringList SqlTextLines(const QString &text);

// The text split at its line ends in code only (CR LF, LF or a lone CR,
// which go): a line break inside a literal, a quoted name, a comment or a
// dollar body stays inside its line, so joining the lines with a blank puts
// a text on one line without touching a literal.
QStringList SqlCodeLines(const QString &text);
