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

// How a name is shown inside a caption or any text that joins names (a tree
// node's "schema.table", a box's title), where names stand joined by the
// caption's own marks (schema "." table "." name, "(" arguments ")",
// user " @ " database "/" server ":" port): as ShownName shows it, and also
// in double quotes (quotes doubled) when it holds one of those marks or a
// double quote anywhere, so that schema "a.b" with table c and schema a with
// table "b.c" read apart. For the eye only: a caption is never read back.
QString CaptionName(const QString &name);

// A type in a shown list of argument types ("int4,表型,s.t"), so that
// overloads whose types share a name read apart: bare for a type of
// pg_catalog, and for a type of the session's schema `sessionSchema` unless
// pg_catalog has a type of that name too (`catalogHasName`: bare, the name
// reads as pg_catalog's, so public.text beside text); any other with its
// schema. No session schema given: only pg_catalog's types are bare. Each
// part as CaptionName writes it, and also in double quotes when it holds
// the list's ",". For the eye only.
QString CaptionTypeName(const QString &schema, const QString &name, const QString &sessionSchema = QString(),
                        bool catalogHasName = true);

// The name a text the user typed stands for, one rule for every box: a
// text that is one name written in double quotes, every quote inside it
// doubled (as ShownName writes the names it quotes), stands for the name
// inside them, blanks around the quotes aside; any other text is the name as
// typed, blanks and quotes included.
QString NameOfTyped(const QString &text);

// The name a text the user typed as a name of SQL stands for, under the
// name-case option: a text NameOfTyped reads as one quoted name is that name
// exactly; any other, while names are folded (the option UseLowerName off),
// with the letters A to Z in lower case and nothing else, as the server
// folds a word; while names keep their case, as typed.
QString NameOfTypedWord(const QString &text);
