#pragma once
// User commands: named SQL statements kept one per file in the folder
// USERCMD of the shared data folder, run from the Tools menu and from each
// object list window, once or once per selected object.
//
// This unit holds what needs no window: the files, their order, the
// variables a statement takes from a list row, and the shortcut codes the
// files store.

#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct TUserCommand {
    QString Name;
    int Seq = 0;
    int ShortCut = 0;   // the stored shortcut code (see ShortCutToKey)
    bool Dialog = false;
    bool SQLWindow = false;
    bool Error = false;
    QString SQL;
};

namespace usercmd {

// SharedDataDir + "USERCMD/".
QString Folder();
// The command names (file names without ".cmd", matched without regard to
// case), in directory order.
QStringList FileNames();
// The file of a command name.
QString FilePath(const QString &name);

// The name a typed command name is stored under: characters that a file
// name cannot hold or that would lead out of the folder (path separators,
// ":", "*", "?", double quote, "<", ">", "|", control characters) are
// removed, and so are leading and trailing blanks and trailing dots. Empty
// when nothing is left.
QString CleanName(const QString &name);

// The "SEQ" of a command file; 0 when the file cannot be read or is refused.
int ReadSeq(const QString &name);

// What the main window's command menu takes from a command file: its "SEQ"
// and "SHORTCUT", each 0 when missing or when the file cannot be read or is
// refused. The menu alone takes a file without a version (or with one that
// is not a number) as version 0 with its own values; the editor and the
// runner refuse such a file.
struct MenuEntry {
    int Seq = 0;
    int ShortCut = 0;
};
MenuEntry ReadMenuEntry(const QString &name);

// Alphabetical order without regard to case, then the exchange sort on SEQ:
// for each position i and each later j, the entries swap when SEQ(j) <
// SEQ(i). Equal SEQ values need not keep their alphabetical order.
void SortCommands(QList<QPair<QString, int>> &items);

// Reads one command (see qxdoc::Read: a regular file of at most 16 MB).
// Returns false when the file is missing, unreadable, refused, or a flag
// does not convert; `cmd` is then left as it was, and `error`, when given,
// says what was wrong with the file (empty for a flag).
bool ReadCommand(const QString &name, TUserCommand &cmd, QString *error = nullptr);
// Writes a command to FilePath(cmd.Name), creating the folder; false on failure.
bool WriteCommand(const TUserCommand &cmd);

// One argument of the function of a row: its type by its schema and name
// as the catalog holds them, and the key word of its mode in a signature
// ("" for an input argument, "OUT", "INOUT" or "VARIADIC").
struct ArgumentType {
    QString mode;
    QString schema;
    QString name;
};
// The arguments of the function of a row, read when a statement needs
// them; it raises qxui::Error saying why when they cannot be read.
using ArgumentTypes = std::function<QVector<ArgumentType>()>;

// The variables of a statement filled from one object list row: "&NAME" and
// "&0" the object name, "&OWNER" and "&1" the schema, "&TYPE" and "&2" the
// kind, then "&n" for n up to the row's sub-item count − 1 (the longest
// variable wins, so "&10" is not "&1" followed by "0"). Matched without
// regard to case, in one pass: text put in is never read again.
//
// No text of a row can change the statement. The statement is read once by
// the shared SQL lexer, each variable standing as a token of its own, and
// where it stands decides how its value goes in:
//   - in the statement's code, a name (the object name, the schema, and the
//     sub-items listed in `nameSubItems`, 0-based) becomes a quoted
//     identifier, the kind (one of the program's key words) goes in as it
//     is, a function's argument list (the sub-items in `typeListSubItems`)
//     becomes the list of its arguments from `argumentTypes`, each type
//     quoted "schema"."name" (never the list's text, which a type name
//     holding "," or "." makes ambiguous) after the key word of its mode
//     (OUT "pg_catalog"."int4"), so that the list is the signature of the
//     row's own function, any other value a string literal; a
//     variable written against other words or variables ("&NAME_bak")
//     makes one quoted identifier of them all;
//   - inside a literal, a quoted name or a comment of the statement the text
//     goes in with that quoting's escapes (a plain literal that takes a
//     backslash becomes an escape literal, E'...');
//   - inside the body of a DO block or of a function or procedure written
//     in SQL or PL/pgSQL, dollar-quoted or a quoted literal ('...' undone
//     of its doubled quotes, E'...' of its escapes too), the body is read
//     the same way, at every depth; a body in another language takes no
//     value; any other dollar-quoted constant takes the text as it is.
// The result is read again, under either standard_conforming_strings, and
// must read as the statement's own tokens with every value inside its own
// token, empty values included, bodies read as the server reads them. A
// value that holds a NUL or cannot be placed so (the closing tag in a
// dollar-quoted text, a value that would join the literal before it, a
// backslash in a plain literal while the server's
// standard_conforming_strings is not known), a quoted body that cannot be
// read one way only, and a statement or a body read as code that itself
// reads differently under the two settings (a literal ended by "\'" at its
// end is closed under one only), raise qxui::Error.
QString SubstituteVariables(const QString &sql, const QString &caption, const QStringList &subItems,
                            const QSet<int> &nameSubItems = {0},
                            std::optional<bool> standardConformingStrings = std::nullopt,
                            const QSet<int> &typeListSubItems = {}, const ArgumentTypes &argumentTypes = {});

// The sub-items (0-based) of an object list whose columns have these
// captions (the object name first) that hold names: schemas, tables,
// functions, tablespaces, owners.
QSet<int> NameSubItems(const QStringList &columnCaptions);
// The sub-items (0-based) that hold a function's argument list (the
// column "引数").
QSet<int> TypeListSubItems(const QStringList &columnCaptions);

// The stored shortcut code: a Windows virtual-key code in the low byte,
// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt. 0 is none.
QKeySequence ShortCutToKey(int code);
int KeyToShortCut(const QKeySequence &key);

} // namespace usercmd
