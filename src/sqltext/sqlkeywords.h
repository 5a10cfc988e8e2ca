#pragma once
// The built-in SQL keywords: the words the editors colour and the formatter
// tells from names. The user's own words (the RESERVE settings) are added
// by the program's settings layer.

#include <QSet>
#include <QString>
#include <QStringList>

// Appends the 397 built-in keywords, in alphabetical order, without clearing
// the list or checking for words already there.
void AddDefaultReserveWords(QStringList &list);

// The built-in keywords in upper case.
const QSet<QString> &BuiltInKeywords();
