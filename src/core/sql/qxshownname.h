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

// The name a text the user typed stands for, one rule for every box where a
// name is typed (a rename, a name dialog, a new object's name, a name given
// to a tool), read as the server reads one name:
// - blanks (space, tab, line breaks) around the text are no part of it;
// - a text that begins with a double quote is one quoted name: the name
//   inside the quotes exactly, every quote inside doubled ("" stands for
//   one); the quote must be closed, nothing may follow it, and the name
//   inside may not be empty;
// - any other text is a bare word: the name as typed, inner blanks, dots and
//   quotes included, with the letters A to Z in lower case while names are
//   folded (the option UseLowerName off) and as typed while they keep their
//   case. No other letter is folded, as the server folds none.
// A text that names nothing (blank, an unclosed quote, text after the
// closing quote, an empty quoted name) is refused: `problem` tells why, in
// words to show the user, and `name` is empty.
struct TTypedName
{
    QString name;
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};
TTypedName ReadTypedName(const QString &text);
// The name of ReadTypedName; empty for a text it refuses.
QString NameOfTyped(const QString &text);
// A text that ReadTypedName reads back as `name`, under the name-case option
// as it is now: the name as it is where it reads back so (and is no name a
// reader would take for quoted), else in double quotes with its quotes
// doubled; empty for no name. For a box or a dialog that offers a name for
// the user to edit.
QString TypedFormOf(const QString &name);
