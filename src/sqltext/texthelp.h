#pragma once
// Small text rules shared by the user interface and the DDL writers.

#include <QString>

namespace sqltext {

// Display columns: 1 per character in U+0020..U+007E or U+FF61..U+FF9F, 2 for
// every other character (a character outside the basic plane counts once).
int displayWidth(const QString &s);
// FileName without / * ? \ : < > " | and NUL (and never "." or ".." as a
// whole, so a name made from an object name stays inside its folder).
QString removeFileNameChars(const QString &fileName);
// The value of an ASCII hex digit (0-9, a-f, A-F); -1 for any other
// character, so a caller reading a smaller base compares it with the base.
int hexDigitValue(QChar c);

} // namespace sqltext
