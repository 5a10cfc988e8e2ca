#include "editors/ddlrun/objopsrun.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/fddlpreview.h"
#include "data/fprint.h"
#include "shell/objectops/objectops.h"

void InstallObjectOpsRunner()
{
    objops::SetRunScriptProc([](TfrmObject *Owner, QStringList &Lines, const QString &Schema,
                                const QString &ObjectName) {
        if (!TfrmDDLPreview::ShowWindow(Lines, Schema, ObjectName))
            return false;
        // A run that did not get to its end (stopped by the user, or at a
        // failure) is not reported as done: the script window, or the
        // message of its stop, has told how far it got.
        bool ended = true;
        try {
            TfrmDDLExec::ShowWindow(Owner, Lines);
        } catch (...) {
            ended = false;
        }
        TfrmDDLExec::WaitProc();
        return ended;
    });
    objops::SetPrintHooks({[](const QString &Title, const std::function<void()> &Proc) {
                               TfrmPrint::ShowWindow(Title, Proc);
                           },
                           [] { TfrmPrint::BeginPrint(); }, [] { TfrmPrint::EndPrint(); },
                           [](const QString &Title, const QStringList &Source, bool Reset) {
                               TfrmPrint::PrintSource(Title, Source, Reset);
                           }});
}
