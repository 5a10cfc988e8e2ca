/*
 * Binds the object list's action names to their handlers and forwards script runs to a single
 * procedure that is installed from outside and looked up at each call.
 */
#include "shell/objectops/objectops.h"
#include "shell/objectops/objectops_p.h"

#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_host.h"

namespace objops {

namespace {

// Setter and runner share this one instance, built on first use, so a procedure can be installed
// even during static initialization.
TRunScriptProc &runScriptProc()
{
    static TRunScriptProc proc;
    return proc;
}

} // namespace

void SetRunScriptProc(TRunScriptProc Proc)
{
    runScriptProc() = std::move(Proc);
}

TRunEnd RunScript(TfrmObject *Owner, QStringList &Lines, const QString &Schema, const QString &ObjectName,
                  bool AllOrNothing, const QString &Kept, TRunRecord *Told)
{
    // Calling an empty std::function throws, so with none installed the caller gets the same
    // answer as for a cancelled preview.
    if (!runScriptProc())
        return TRunEnd::NotStarted;
    return runScriptProc()(Owner, Lines, Schema, ObjectName, AllOrNothing, Kept, Told);
}

void RegisterObjectOperations()
{
    TObjectListPart::RegisterCommand(QStringLiteral("actCopy"), actCopyExecute);
    TObjectListPart::RegisterCommand(QStringLiteral("actPaste"), actPasteExecute);
    TObjectListPart::RegisterCommand(QStringLiteral("actDelete"), actDeleteExecute);
    TObjectListPart::RegisterCommand(QStringLiteral("actRename"), actRenameExecute);
    TObjectListPart::RegisterCommand(QStringLiteral("actIndexFragment"), actIndexFragmentExecute);
    TObjectListPart::RegisterCommand(QStringLiteral("actScript"), actScriptExecute);
    TObjectListPart::RegisterCommand(QStringLiteral("actGrep"), actGrepExecute);
    TObjectListPart::RegisterCommand(QStringLiteral("actPrint"), actPrintExecute);
    TObjectListPart::RegisterCommand(QStringLiteral("actLogon"), actLogonExecute);
    SetCopyBufferHooks(HasCopyBuffer, ClearCopyBuffer);
}

} // namespace objops
