#include "shell/usercmd/mainmenus.h"

#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_host.h"
#include "shell/help/fsupport.h"
#include "shell/template/ftmplate.h"
#include "shell/usercmd/fusrcmd.h"
#include "platform/ui/qxexcept.h"
#include "shell/help/qxhhelp.h"
#include "core/editor/qxmemo.h"
#include "shell/edit/qxmainedit.h"
#include "shell/edit/qxmainentry.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>


void InstallShellMenus(QMainWindow *main, TMainEdit *edit)
{
    // Every session window opened from now on takes the command and report
    // submenus.
    SetSessionMenuInstaller(InstallSessionMenus);
    new THTMLHelp(main);
    main->setProperty("HelpContext", 100);

    QAction *commandSetup =
        main->findChild<QAction *>(QStringLiteral("actToolCommandSetup"), Qt::FindDirectChildrenOnly);
    QObject::connect(commandSetup, &QAction::triggered, main,
                     [] { qxui::guarded([] { TfrmUserCommand::ShowWindow(); }); });
    // The SQL reference, the help book and the support information are
    // entries of the main window's View and Help menus.
    RegisterMainEntry(QStringLiteral("actViewTemplate"),
                      [](const TMainEntryArgs &a) { TfrmTemplate::ShowWindow(a.Text); });
    RegisterMainEntry(QStringLiteral("actHelp"), [](const TMainEntryArgs &) { THTMLHelp::ShowContents(); });
    RegisterMainEntry(QStringLiteral("actHelpSupport"), [](const TMainEntryArgs &) { TfrmSupport::ShowWindow(); });
    if (edit)
        edit->UpdateEntries();

    usercmd::SetCommandList();
    usercmd::SetReportList();
    usercmd::SetHomePage();
}

void InstallSessionMenus(TfrmObject *form)
{
    usercmd::SetObjectCommandList(form);
    usercmd::SetObjectReportList(form);
}
