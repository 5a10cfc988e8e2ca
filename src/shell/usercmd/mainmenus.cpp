#include "usercmd/mainmenus.h"

#include "fmain.h"
#include "fobject.h"
#include "help/fsupport.h"
#include "template/ftmplate.h"
#include "usercmd/fusrcmd.h"
#include "qxexcept.h"
#include "help/qxhhelp.h"
#include "qxmemo.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// The text selected in the active SQL editor; empty when the focus is in
// no editor.
QString selectedEditorText()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto *memo = qobject_cast<TqxMemo *>(w))
            return memo->selectedText();
    return QString();
}

} // namespace

void InstallShellMenus(TfrmMain *main)
{
    new THTMLHelp(main);
    main->setProperty("HelpContext", 100);

    QObject::connect(main->actViewTemplate, &QAction::triggered, main,
                     [] { qxui::guarded([] { TfrmTemplate::ShowWindow(selectedEditorText()); }); });
    if (main->actViewTemplate->shortcut().isEmpty())
        main->actViewTemplate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    QObject::connect(main->actToolCommandSetup, &QAction::triggered, main,
                     [] { qxui::guarded([] { TfrmUserCommand::ShowWindow(); }); });
    // The report-definition editor comes with the report writers.
    main->actToolReportSetup->setEnabled(false);

    // Help menu: contents, the web pages, support information.
    QMenu *help = main->findChild<QMenu *>(QStringLiteral("mnuHelp"));
    if (!help) {
        help = new QMenu(QStringLiteral("ヘルプ(&H)"), main);
        help->setObjectName(QStringLiteral("mnuHelp"));
        main->menuBar()->addMenu(help);
    }
    auto *actHelp = new QAction(QStringLiteral("Quillon ヘルプ(&C)"), main);
    actHelp->setObjectName(QStringLiteral("actHelp"));
    actHelp->setStatusTip(QStringLiteral("ヘルプファイルを開きます。"));
    QObject::connect(actHelp, &QAction::triggered, main, [] { THTMLHelp::ShowContents(); });
    help->addAction(actHelp);
    QMenu *homePage = help->addMenu(QStringLiteral("ホームページを開く"));
    homePage->setObjectName(QStringLiteral("mnuHelpHomePage"));
    help->addSeparator();
    auto *actHelpSupport = new QAction(QStringLiteral("サポート情報(&S)..."), main);
    actHelpSupport->setObjectName(QStringLiteral("actHelpSupport"));
    QObject::connect(actHelpSupport, &QAction::triggered, main, [] { TfrmSupport::ShowWindow(); });
    help->addAction(actHelpSupport);

    usercmd::SetCommandList();
    usercmd::SetReportList();
    usercmd::SetHomePage();
}

void InstallSessionMenus(TfrmObject *form)
{
    usercmd::SetObjectCommandList(form);
    usercmd::SetObjectReportList(form);
}
