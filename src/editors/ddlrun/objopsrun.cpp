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
        try {
            TfrmDDLExec::ShowWindow(Owner, Lines);
        } catch (...) {
            // An abandoned run: the script window has shown its end.
        }
        TfrmDDLExec::WaitProc();
        return true;
    });
    objops::SetPrintHooks({[](const QString &Title, const std::function<void()> &Proc) {
                               TfrmPrint::ShowWindow(Title, Proc);
                           },
                           [] { TfrmPrint::BeginPrint(); }, [] { TfrmPrint::EndPrint(); },
                           [](const QString &Title, const QStringList &Source, bool Reset) {
                               TfrmPrint::PrintSource(Title, Source, Reset);
                           }});
}
