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
#include <QString>
#include <QStringList>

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

// Alphabetical order without regard to case, then the exchange sort on SEQ:
// for each position i and each later j, the entries swap when SEQ(j) <
// SEQ(i). Equal SEQ values need not keep their alphabetical order.
void SortCommands(QList<QPair<QString, int>> &items);

// Reads one command. Returns false when the file is missing, unreadable,
// refused, or a flag does not convert; `cmd` is then left as it was.
bool ReadCommand(const QString &name, TUserCommand &cmd);
// Writes a command to FilePath(cmd.Name), creating the folder; false on failure.
bool WriteCommand(const TUserCommand &cmd);

// The variables of a statement filled from one object list row: "&NAME" and
// "&0" the object name, "&OWNER" and "&1" the schema, "&TYPE" and "&2" the
// kind, then "&n" for n from the row's sub-item count − 1 down to 3 (the
// larger number first, so "&10" is replaced before "&1"). Matched without
// regard to case. No text of a row can change the statement: in the
// statement's code a name goes in as a quoted identifier, another value as a
// string literal and the kind (one of the program's key words) as it is;
// inside a literal, a quoted name or a comment of the statement the text
// goes in with that quoting's escapes. A text that cannot be placed safely
// (a backslash inside a plain literal, the closing tag inside a dollar-quoted
// body) raises qxui::Error.
QString SubstituteVariables(const QString &sql, const QString &caption, const QStringList &subItems);

// The stored shortcut code: a Windows virtual-key code in the low byte,
// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt. 0 is none.
QKeySequence ShortCutToKey(int code);
int KeyToShortCut(const QKeySequence &key);

} // namespace usercmd
