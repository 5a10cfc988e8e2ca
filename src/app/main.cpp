#include "flogon.h"
#include "fprint.h"
#include "help/fsupport.h"
#include "reports/fxlssetup.h"
#include "excel/xlsreport.h"
#include "nametable/fnametbl.h"
#include "objwindows.h"
#include "keyed_register.h"
#include "fmain.h"
#include "common/objopsrun.h"
#include "objectops/objectops.h"
#include "grid/qxdbgrid_edit.h"
#include "qxforms.h"
#include "qxexcept.h"
#include "qxdialogs.h"
#include "qxfonts.h"
#include "qxsub.h"
#include "table/ftable.h"
#include "source/fsource.h"
#include "procexec/fexecproc.h"
#include "comment/fcomment.h"
#include "field/ffield.h"
#include "sqlwindow/fsql.h"
#include "explan/explanreg.h"
#include "execscript/fexecscr.h"
#include "compare/fcomp.h"
#include "monitor/fsession.h"
#include "monitor/flock.h"
#include "dbinfo/fdb.h"
#include "analyze/fanalyze.h"
#include "stats/fperform.h"
#include "datatools_register.h"
#include "app/wiring/featurewiring.h"
#include "roles/fuserlist.h"
#include "tablespace/fstorage.h"
#include "sqlcatch/fsqlcatch.h"
#include "sqlcatch/fsqlcrud.h"
#include "adviser/findexadviser.h"
#include "datagen/fdatagen.h"
#include "quitafterpaint.h"
#include "qxlayerhooks.h"

int main(int argc, char **argv)
{
    qxui::QxApplication app(argc, argv);
    TQuitAfterPaint::Install();
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    InstallFontSubstitutions();
    qxshell::installLayerHooks();

    // the core's state exists before any window
    qxsubInitialize();

    int rc = 0;
    {
        qxui::Dialogs::setTitle(QStringLiteral("Quillon for Postgres"));
        // Each library registers its windows and callbacks here, before the
        // main window exists.
        InstallFormSessionHooks();
        TfrmXLSSetup::Register();
        xlsrep::RegisterReports();
        TfrmNameTable::Register();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        TfrmSupport::PrintHook = [](const QString &Title, const QStringList &Lines) {
            TfrmPrint::ShowWindow(Title, [&] {
                TfrmPrint::BeginPrint();
                struct End { ~End() { TfrmPrint::EndPrint(); } } end;
                TfrmPrint::PrintSource(Title, Lines, true);
            });
        };
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        RegisterGridEditTarget();
        TfrmTable::Register();
        TfrmSource::Register();
        TfrmExecProc::Register();
        TfrmComment::Register();
        TfrmField::Register();
        TfrmSQL::Register();
        RegisterViewPlanPage();
        TfrmExecScript::Register();
        TfrmComp::Register();
        TfrmSession::Register();
        TfrmLock::Register();
        TfrmDB::Register();
        TfrmAnalyze::Register();
        TfrmPerform::Register();
        RegisterDataToolWindows();
        TfrmUserList::Register();
        TfrmStorage::Register();
        TfrmSQLCatch::Register();
        TfrmSQLCRUD::Register();
        TfrmIndexAdviser::Register();
        TfrmDataGenerate::Register();
        WireFeatureCommands();
        TfrmMain::SetLogonHook([](const QString &Host, const QString &Port, const QString &DBName,
                                  const QString &Schema, const QString &UserID, const QString &Password,
                                  bool AutoPass) {
            TfrmLogon::ShowWindow(Host, Port, DBName, Schema, UserID, Password, AutoPass);
        });

        TfrmMain *w = nullptr;
        if (qxui::guarded([&] { w = new TfrmMain; })) {
            w->show();
            rc = app.exec();
        }
        delete w;
    }

    qxsubFinalize();
    return rc;
}
