#pragma once
// Renames in SQL text. A name is renamed only where the text is code: a
// literal or a comment holding the same letters is the user's text and goes
// to the server as it was read, byte for byte. The headers of CREATE
// statements are read here too: where a statement names the object it
// makes, and that name changed to follow a window's name boxes.

#include "sqltext/sqlquote.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <functional>

namespace sqltext {

// ---- names in code ------------------------------------------------------------------------

// Stands for a character that is not code in a rename mask.
constexpr QChar kNotCode(0xFFFF);

// The text as a rename reads it, the same length and positions: every
// character of a literal or a comment (its quotes, tags and marks included)
// is kNotCode, but for the line feeds, which stay, so the mask's lines are
// the text's lines. Quoted names are code. With `routineBodies`, the body of
// CREATE [OR REPLACE] FUNCTION or PROCEDURE written as a dollar-quoted string
// right after AS is read as code (it is the routine's code): only the
// literals and comments inside it are masked, and its tags.
QString renameMask(QStringView text, bool routineBodies = false, bool standardConformingStrings = true);

// Replaces every whole occurrence of `from` in `text` that stands in code,
// as `mask` (renameMask of the text) reads it, by `to`, in the text and the
// mask alike, from `start` on. Whole: a `from` that ends with a name
// character is not followed by one, and one that begins with a name character
// does not follow one, a "." or a double quote. Returns how many were
// replaced.
int replaceInCode(QString &text, QString &mask, const QString &from, const QString &to, int start = 0);

// The characters `from` to `to` of `text` with the case of their code
// changed by `convert` (given each run of code whole, so a mapping may
// change a run's length): the characters of literals and comments (as
// renameMask with routine bodies reads them) and of quoted names, quotes
// included, come back as they are. The whole text is read, so a part that
// begins inside a literal is known as such.
QString convertCodeCase(QStringView text, int from, int to, const std::function<QString(const QString &)> &convert,
                        bool standardConformingStrings = true);

// ---- the header of a text that creates an object ------------------------------------------

// A schema and a name, as the server reads them.
struct QualifiedName {
    QString schema;
    QString name;
};

// Where a statement of a text written as SQL names the object it makes:
// CREATE [OR REPLACE] [TEMP | TEMPORARY] [RECURSIVE | MATERIALIZED | UNLOGGED]
// kind [IF NOT EXISTS] [schema .] name, read past blanks and comments.
struct CreateHeader {
    QString kind;            // VIEW, FUNCTION, PROCEDURE, AGGREGATE, TYPE, ... in capitals
    bool orReplace = false;
    bool temporary = false;
    QualifiedName names;     // as the server reads them; schema "" when unqualified
    int schemaPos = -1;      // where the schema is written (-1: unqualified)
    int schemaLen = 0;
    int namePos = -1;        // where the name is written
    int nameLen = 0;
    int blankAfterDot = -1;  // right after the "." when a blank or the end follows it
};
// The header of every statement of `text` that begins with CREATE and names
// its object, in text order.
QVector<CreateHeader> createHeaders(const QString &text);
// The objects the text's CREATE OR REPLACE statements of one of `kinds`
// name, a temporary one left out, each by its schema ("" when the text
// leaves it to the session's search path) and name.
QVector<QualifiedName> namedForReplace(const QString &text, const QStringList &kinds);
// The same for every CREATE statement of one of `kinds`, with OR REPLACE or
// without.
QVector<QualifiedName> namedByCreate(const QString &text, const QStringList &kinds);
// The text of a new object with its header following the name boxes, from
// `before` to `after` (one of schema and name changed; the new one quoted in
// `nameCase`). Only the first statement's header changes, and only where it
// names the old name whole, as the server would read it: its schema before
// the ".", its name. An empty old name is where the window wrote it:
// "" or nothing after the header's "." (the name), nothing before its
// unqualified name (the schema). Anything else, in the header or after it, in comments
// and literals, stays; a text whose header names no such name comes back as
// it was.
QString renameInCreateText(const QString &text, const QualifiedName &before, const QualifiedName &after,
                           NameCase nameCase);

} // namespace sqltext
