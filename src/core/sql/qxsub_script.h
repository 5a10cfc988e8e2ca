#pragma once
// The text of DDL script files.

#include "platform/text/qxtextfile.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class QIODevice;

// The text of DDL script lines as a script file holds it: every line ends
// with CR LF. Only the line breaks of the script's own text become CR LF
// (and, with the option NullLine on, only its own empty lines go); a line
// break inside a literal, a quoted name, a comment or a dollar-quoted body
// is kept exactly as the lines hold it, so the file makes the same object.
QString ScriptFileText(const QStringList &lines);
// The same with the choice of dropping empty lines given.
QString ScriptFileText(const QStringList &lines, bool dropEmptyLines);

// The same text handed out in pieces, in order, as it is made: `piece` gets
// consecutive parts of exactly what ScriptFileText returns. The lines are not
// joined and the text is not made whole on the way; only a block comment
// that runs over several lines is held until it closes.
void ScriptFilePieces(const QStringList &lines, bool dropEmptyLines, const std::function<void(QStringView)> &piece);

// Writes the file text of `lines` to `device` in `encoding`, the same bytes
// as the whole text encoded at once, a few tens of KB at a time: a large
// object's script is not held a second and a third time (as one text and as
// its bytes) on its way to the file. Empty lines go with the option NullLine.
void WriteScriptFileText(const QStringList &lines, QIODevice *device, qxtext::Encoding encoding);
void WriteScriptFileText(const QStringList &lines, bool dropEmptyLines, QIODevice *device, qxtext::Encoding encoding);

// Starts a script file, as a dump starts its own: function bodies are
// checked when they are called, not when they are made, so a function whose
// body reads a table or a view written after it (nothing in the catalog
// records what such a body reads) is made all the same. A body written
// BEGIN ATOMIC is parsed whatever the setting and keeps its place after what
// it reads. Only a file still empty gets the line: one appended to began
// with it already.
void BeginScriptFile(QIODevice *device, qxtext::Encoding encoding);
