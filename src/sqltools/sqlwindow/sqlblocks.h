#pragma once
// The text side of running SQL from an editor: cutting the lines into
// statement blocks at lines that hold only ";", trimming remark lines off a
// block, the final ";" of a statement, and the bind-variable values of the
// bind grid converted by their chosen type.

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace sqlblocks {

// One statement block: its lines and where it stands among the lines run.
struct Block {
    QStringList lines;
    int firstLine = 0;   // index of its first line
    int endLine = 0;     // index of the ";" line that ended it, or of the last line
};

// Whether the line, trimmed of blanks and control characters, is exactly ";".
bool IsTerminatorLine(const QString &line);

// Cuts the lines into blocks at terminator lines (never part of a block);
// the lines after the last terminator form the last block, which may be
// empty. Blocks are not trimmed here.
QVector<Block> SplitBlocks(const QStringList &lines);

// A blank line, or one whose first word is REM or REMARK (any case).
bool IsRemarkLine(const QString &line);

// Drops blank and remark lines from both ends of the block; when its first
// or last remaining line begins with "select" (any case), every tab becomes
// a blank.
void TrimRemarks(QStringList &lines);

// The lines of a text as the editor holds them: split at CR LF, LF or CR;
// the piece after the last line end is a line too, even when empty.
QStringList EditorLines(const QString &text);

// The statement without its final ";" when that ";" ends the code (a ";"
// inside a literal, a comment or a dollar body stays), trimmed.
QString WithoutFinalSemicolon(const QString &sql);

// Whether parameter markers are looked for in the block: not when its first
// six characters, upper-cased, are "CREATE" (a function body's ":=" is no
// marker).
bool UsesParameters(const QString &sql);

// The type names the bind grid offers and converts: the names the type table
// knows, each also with "[]".
bool IsBindTypeName(const QString &typeName);

// A bind value converted by its type: the text sent to the server and the
// type's object id (0: left to the server). Raises qxui::Error naming the
// variable when the text does not convert.
struct BindValue {
    QString text;
    unsigned typeOid = 0;
};
BindValue ConvertBindValue(const QString &name, const QString &typeName, const QString &value);

} // namespace sqlblocks
