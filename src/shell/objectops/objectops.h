#pragma once
// Operations of the object list over its selected rows: copy and paste of
// objects, drop, rename, index rebuild, full-text search over the generated
// DDL and the DDL script output with its GRANT statements.
//
// They write DDL through the session's OutputScript dispatch, so each kind
// is as complete as the script writer registered for it.

#include "platform/base/objectkind.h"

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class TfrmObject;
class TObjectListPart;
class TqxListItem;
struct TRunRecord;

namespace objops {

// Registers the object list commands that this unit brings.
void RegisterObjectOperations();

// Shows a script in the DDL preview and, when the user starts it, runs it in
// the script window of Owner's session and waits until that window closes.
// Returns Done only when every statement ran and ended well, NotStarted
// when the preview was cancelled (or nothing can run scripts), Failed when
// the run was stopped or a statement failed (the script window or its
// message has told the user what the server kept). With `AllOrNothing` the
// script runs in a transaction of its own, rolled back as a whole when a
// statement fails or the run is stopped, and the user is told that it was
// undone; `Kept` then says what stays of what the same command did before
// (TRunRecord::Kept). With `Told` (an all-or-nothing run) the caller tells
// the run's end itself, once, with the end of the rest of its command: no
// message of the run's own tells it (its log does), and `Told` receives the
// run's record. The editors' library provides it; without one, paste runs
// nothing.
enum class TRunEnd { NotStarted, Done, Failed };
using TRunScriptProc =
    std::function<TRunEnd(TfrmObject *Owner, QStringList &Lines, const QString &Schema, const QString &ObjectName,
                          bool AllOrNothing, const QString &Kept, TRunRecord *Told)>;
void SetRunScriptProc(TRunScriptProc Proc);

// The print pipeline (the data library's print dialog): the dialog with a
// procedure that records the pages, and the recording calls.
struct TPrintHooks {
    std::function<void(const QString &Title, const std::function<void()> &PrintProc)> ShowWindow;
    std::function<void()> BeginPrint;
    std::function<void()> EndPrint;
    std::function<void(const QString &Title, const QStringList &Source, bool ResetPageNumber)> PrintSource;
};
void SetPrintHooks(TPrintHooks Hooks);
// Records one section per selected row: its DDL under "schema.name". An
// index that backs a primary key or unique constraint is printed with that
// constraint and left out here.
void PrintSelectedObjects(TObjectListPart *part);

// ---- copy and paste ---------------------------------------------------------------------

// The program's copy buffer of objects: whether it holds an entry; emptying it.
bool HasCopyBuffer();
void ClearCopyBuffer();

// The first line of a pasted object's script with the object moved to
// newSchema under newName. The text after the name stays (a typed table's
// OF clause, a view's AS).
QString RewriteFirstLine(ObjectKind::Code code, const QString &line, const QString &oldSchema, const QString &oldName,
                         const QString &newSchema, const QString &newName);
// ---- script output ------------------------------------------------------------------------

// A file name made from an object name or a name-table entry: the characters
// no file name may hold removed, and never a path, so the file stays in the
// output folder.
QString SafeFileName(const QString &name);

// The GRANT statements of one object (mode 1: schema, name, its type name,
// the function's oid) or of one role (mode 2: schema is the role), one line
// each followed by a ";" line.
QStringList GrantLines(TfrmObject *session, const QString &Schema, const QString &ObjectName, int intMode,
                       const QString &strObjCls, const QString &strOid);
// Appends GrantLines to Stream in the encoding of the DDL files (UTF-16 LE
// for an in-memory buffer).
void OutputGrant(TfrmObject *session, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                 int intMode, const QString &strObjCls, const QString &strOid);

// The DDL of one row as text (what printing and the search read).
QString RowScript(TfrmObject *session, const TqxListItem *item);

} // namespace objops
