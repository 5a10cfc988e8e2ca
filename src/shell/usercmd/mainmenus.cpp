#include "usercmd/mainmenus.h"

#include "fmain.h"
#include "fobject.h"
#include "help/fsupport.h"
#include "template/ftmplate.h"
#include "usercmd/fusrcmd.h"
#include "qxexcept.h"
#include "help/qxhhelp.h"
#include "qxmemo.h"
#include "edit/qxmainedit.h"
#include "edit/qxmainentry.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>


void InstallShellMenus(TfrmMain *main)
{
    new THTMLHelp(main);
    main->setProperty("HelpContext", 100);

    QObject::connect(main->actToolCommandSetup, &QAction::triggered, main,
                     [] { qxui::guarded([] { TfrmUserCommand::ShowWindow(); }); });
    // The SQL reference, the help book and the support information are
    // entries of the main window's View and Help menus.
    RegisterMainEntry(QStringLiteral("actViewTemplate"),
                      [](const TMainEntryArgs &a) { TfrmTemplate::ShowWindow(a.Text); });
    RegisterMainEntry(QStringLiteral("actHelp"), [](const TMainEntryArgs &) { THTMLHelp::ShowContents(); });
    RegisterMainEntry(QStringLiteral("actHelpSupport"), [](const TMainEntryArgs &) { TfrmSupport::ShowWindow(); });
    if (main->Edit)
        main->Edit->UpdateEntries();

    usercmd::SetCommandList();
    usercmd::SetReportList();
    usercmd::SetHomePage();
}

void InstallSessionMenus(TfrmObject *form)
{
    usercmd::SetObjectCommandList(form);
    usercmd::SetObjectReportList(form);
}
