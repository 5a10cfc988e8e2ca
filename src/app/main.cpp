/*
 * Starts and ends the program: it copies and blanks the arguments, builds the application object
 * on the copy, prepares the core's state, lets the windows and callbacks register, then makes the
 * main window and runs the event loop. Shutdown goes the other way: the main window is deleted,
 * then the core's state is finalized, and the application object and the argument copy go last, as
 * locals of main. The exit code is the one the event loop returned.
 */
#include "shell/logon/flogon.h"
#include "data/fprint.h"
#include "shell/help/fsupport.h"
#include "data/reports/fxlssetup.h"
#include "data/excel/xlsreport.h"
#include "data/nametable/fnametbl.h"
#include "editors/objwindows.h"
#include "editors/keyed_register.h"
#include "shell/main/fmain.h"
#include "editors/ddlrun/objopsrun.h"
#include "shell/objectops/objectops.h"
#include "data/grid/qxdbgrid_edit.h"
#include "shell/forms/qxforms.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxfocusframe.h"
#include "shell/controls/qxfonts.h"
#include "core/qxsub.h"
#include "editors/table/ftable.h"
#include "sqltools/source/fsource.h"
#include "sqltools/procexec/fexecproc.h"
#include "sqltools/comment/fcomment.h"
#include "sqltools/field/ffield.h"
#include "sqltools/sqlwindow/fsql.h"
#include "sqltools/execscript/fexecscr.h"
#include "datatools/compare/fcomp.h"
#include "admin/monitor/fsession.h"
#include "admin/monitor/flock.h"
#include "admin/dbinfo/fdb.h"
#include "admin/analyze/fanalyze.h"
#include "admin/stats/fperform.h"
#include "datatools/datatools_register.h"
#include "app/wiring/featurewiring.h"
#include "admin/roles/fuserlist.h"
#include "admin/tablespace/fstorage.h"
#include "sqltools/sqlcatch/fsqlcatch.h"
#include "sqltools/sqlcatch/fsqlcrud.h"
#include "sqltools/adviser/findexadviser.h"
#include "datatools/datagen/fdatagen.h"
#include "app/quitafterpaint.h"
#include "platform/base/qxargv.h"
#include "shell/main/qxlayerhooks.h"

#include <string>
#include <vector>

namespace {

// The program's arguments, copied out of the process's argument memory: the
// application reads its switches from here, the password given with /PS=
// included, while the original is blanked.
class ArgumentCopy
{
public:
    ArgumentCopy(int argc, char **argv) : m_argc(argc)
    {
        for (int i = 0; i < argc; ++i)
            m_strings.emplace_back(argv[i] ? argv[i] : "");
        // Pointers are taken only once the vector of strings is complete. While it grows it may
        // move its strings, and a short string can keep its characters inside the object itself,
        // so a pointer taken in the first loop could dangle.
        for (std::string &s : m_strings)
            m_argv.push_back(s.data());
        // A C argument array ends with a null pointer: for argc 3 this makes m_argv four entries
        // long, with m_argv[3] null.
        m_argv.push_back(nullptr);
    }
    // Returned by reference because Qt's application object keeps a reference to the count and may
    // lower it as it removes switches it handles itself. This object must therefore outlive the
    // application; main declares it first, so it is destroyed later.
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

private:
    int m_argc;
    std::vector<std::string> m_strings;
    std::vector<char *> m_argv;
};

} // namespace

int main(int argc, char **argv)
{
    // Every local user reads the process's arguments (ps, /proc/<pid>/cmdline)
    // for as long as it runs: the password given with /PS= is blanked there
    // before anything else happens, the program going on with a copy.
    ArgumentCopy args(argc, argv);
    // Runs after the copy is complete; the other way round, the copy would hold the blanked value
    // too.
    qxbase::blankSwitchValues(argc, argv, "/PS=");
    qxui::QxApplication app(args.argc(), args.argv());
    // the switches are read once, now
    TfrmMain::StartCommandLine();
    TQuitAfterPaint::Install();
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    InstallFontSubstitutions();
    qxshell::installLayerHooks();
    qxui::installFocusFrame();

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
        // End's destructor calls EndPrint also when PrintSource throws. The inner function borrows
        // Title and Lines by reference, so it may run only while this hook has not yet returned.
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
        // If the main window's constructor throws, the event loop is never entered, rc stays 0 and
        // w stays null, so the delete below does nothing.
        if (qxui::guarded([&] { w = new TfrmMain; })) {
            w->show();
            rc = app.exec();
        }
        delete w;
    }

    qxsubFinalize();
    return rc;
}
