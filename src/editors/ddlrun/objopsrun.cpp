#include "editors/ddlrun/objopsrun.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/fddlpreview.h"
#include "data/fprint.h"
#include "shell/objectops/objectops.h"

void InstallObjectOpsRunner()
{
    objops::SetRunScriptProc([](TfrmObject *Owner, QStringList &Lines, const QString &Schema,
                                const QString &ObjectName, bool AllOrNothing, const QString &Kept) {
        if (!TfrmDDLPreview::ShowWindow(Lines, Schema, ObjectName))
            return objops::TRunEnd::NotStarted;
        // A run that did not get to its end (stopped by the user, or at a
        // failure) or in which a statement failed is not reported as done:
        // the script window, or the message of its stop or of its undoing,
        // has told what the server kept.
        bool ended = true;
        try {
            if (AllOrNothing)
                TfrmDDLExec::RunInTransaction(Owner, Lines, true, {}, Kept);
            else
                TfrmDDLExec::ShowWindow(Owner, Lines);
        } catch (...) {
            ended = false;
        }
        TfrmDDLExec::WaitProc();
        return ended && TfrmDDLExec::ErrorCount() == 0 ? objops::TRunEnd::Done : objops::TRunEnd::Failed;
    });
    objops::SetPrintHooks({[](const QString &Title, const std::function<void()> &Proc) {
                               TfrmPrint::ShowWindow(Title, Proc);
                           },
                           [] { TfrmPrint::BeginPrint(); }, [] { TfrmPrint::EndPrint(); },
                           [](const QString &Title, const QStringList &Source, bool Reset) {
                               TfrmPrint::PrintSource(Title, Source, Reset);
                           }});
}
