#pragma once
// How a name read from the catalog is shown wherever the user sees it (a
// list, a drop-down, a window's caption), and which name a text typed in
// that form stands for.
//
// A name with blanks (or other invisible characters) at either end, or one
// that starts with a double quote, is shown in double quotes with its quotes
// doubled, so that "lead" and " lead" or "trail" and "trail " read apart.
// Every other name is shown as it is. The name itself is never changed: a
// list keeps it byte for byte and shows it this way.

#include <QString>

QString ShownName(const QString &name);
// A name as a text that joins names with "." shows it (a tree node's
// "schema.table", a box's title): as ShownName writes it, and in double
// quotes (its quotes doubled) when it holds a ".", so that "a.b".c and
// a."b.c" read apart.
QString ShownPart(const QString &name);

// The name a text the user typed stands for: the text without the blanks
// around it and, when it is written in double quotes (as ShownName writes
// such names), the name inside them.
QString NameOfTyped(const QString &text);
