#include "editors/ddlrun/objopsrun.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/fddlpreview.h"
#include "data/fprint.h"
#include "shell/objectops/objectops.h"
#include "platform/ui/qxexcept.h"

void InstallObjectOpsRunner()
{
    objops::SetRunScriptProc([](TfrmObject *Owner, QStringList &Lines, const QString &Schema,
                                const QString &ObjectName, bool AllOrNothing, const QString &Kept, TRunRecord *Told) {
        if (!TfrmDDLPreview::ShowWindow(Lines, Schema, ObjectName))
            return objops::TRunEnd::NotStarted;
        // A run that did not get to its end (stopped by the user, or at a
        // failure) or in which a statement failed is not reported as done:
        // the script window, or the message of its stop or of its undoing,
        // has told what the server kept.
        bool ended = true;
        QString unrun;   // why the run could not start (its transaction), if so
        try {
            if (AllOrNothing)
                TfrmDDLExec::RunInTransaction(Owner, Lines, true, {}, Kept, !Told);
            else
                TfrmDDLExec::ShowWindow(Owner, Lines);
        } catch (const qxui::EAbort &) {
            ended = false;
        } catch (const std::exception &e) {
            ended = false;
            unrun = TRunRecord::failureLine(QString(), e);
        } catch (...) {
            ended = false;
        }
        TfrmDDLExec::WaitProc();
        if (Told) {
            *Told = TfrmDDLExec::Record();
            if (!Told->Ran() && !unrun.isEmpty())
                Told->Failed << unrun;
        }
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
