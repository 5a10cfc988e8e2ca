#pragma once
// The command handlers of the object operations and what they share.

#include "ddl/scriptcache.h"
#include "shell/objectops/objectops.h"

#include <QSet>
#include <QString>
#include <QStringList>

class TfrmObject;
class TObjectListPart;
class TqxListItem;

namespace objops {

// The DDL preview and script window (see SetRunScriptProc).
TRunEnd RunScript(TfrmObject *Owner, QStringList &Lines, const QString &Schema, const QString &ObjectName,
                  bool AllOrNothing = false, const QString &Kept = QString(), TRunRecord *Told = nullptr);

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
// The same for rows of the list.
QVector<ddl::ScriptObject> ScriptObjectsOf(const QList<TqxListItem *> &rows);

// "schema \x01 name" of the indexes behind the primary keys, unique and
// exclusion constraints of the rows' schemas (they come with their tables'
// constraints), read in one statement; empty without an index row.
QSet<QString> KeyConstraintIndexes(TfrmObject *session, const QList<TqxListItem *> &rows);

// Reads the definitions the scripts of `objects` need, a few statements per
// kind, and holds them on the session (where every script writer looks
// first) for the life of this scope.
class ScriptsAhead
{
public:
    // `plan`: what the whole output decided, kept by the caller for as long.
    ScriptsAhead(TfrmObject *session, const QVector<ddl::ScriptObject> &objects,
                 const ddl::ScriptPlan *plan = nullptr);
    ~ScriptsAhead();
    ScriptsAhead(const ScriptsAhead &) = delete;
    ScriptsAhead &operator=(const ScriptsAhead &) = delete;

private:
    TfrmObject *m_session;
    ddl::ScriptCache m_cache;
};

} // namespace objops
