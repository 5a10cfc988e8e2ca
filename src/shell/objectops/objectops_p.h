#pragma once
// The command handlers of the object operations and what they share.

#include "scriptcache.h"

#include <QString>
#include <QStringList>

class TfrmObject;
class TObjectListPart;

namespace objops {

// The DDL preview and script window (see SetRunScriptProc); false when the
// user cancelled the preview or nothing can run the script.
bool RunScript(TfrmObject *Owner, QStringList &Lines, const QString &Schema, const QString &ObjectName);

void actCopyExecute(TObjectListPart *part);
void actPasteExecute(TObjectListPart *part);
void actDeleteExecute(TObjectListPart *part);
void actRenameExecute(TObjectListPart *part);
void actIndexFragmentExecute(TObjectListPart *part);
void actScriptExecute(TObjectListPart *part);
void actGrepExecute(TObjectListPart *part);
void actPrintExecute(TObjectListPart *part);
void actLogonExecute(TObjectListPart *part);
bool HasPrintHooks();

// What the script of an object-list row is read ahead as: its kind's code,
// schema and name, and for constraints, triggers and rules its table.
ddl::ScriptObject ScriptObjectOf(const QString &caption, const QStringList &subItems);

} // namespace objops
