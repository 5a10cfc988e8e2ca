/*
 * Stateless helpers for tool windows, each usable alone. Two work on the bar: one builds it into a
 * new layout, the other hangs a menu on an action. The rest serve row output: flattening text,
 * asking for a path from the global options, and resetting the status line at scope end.
 */
#include "sqltools/toolui/toolui.h"

#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxtoolkeys.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace toolui {

QVBoxLayout *TopToolBar(QWidget *window, QToolBar *&toolBar)
{
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar = new QToolBar(window);
    toolBar->setObjectName(QStringLiteral("tolMain"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    qxui::ToolBarKeys(window, {toolBar});
    layout->addWidget(toolBar);
    return layout;
}

void PopupAction(QToolBar *bar, QAction *action, const QList<QAction *> &actions)
{
    auto *menu = new QMenu(bar);
    menu->addActions(actions);
    action->setMenu(menu);
    // The action must already be on the bar; otherwise there is no button here and just the menu
    // is set.
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
        b->setPopupMode(QToolButton::InstantPopup);
}

QString OneLine(QString s)
{
    // The pair goes first, so "a\r\nb" gives one blank, not two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QString AskExcelPath(const QString &Stem, QWidget *Parent)
{
    // The extension brings its own dot: stem "Q1" gives "Q1.XLSX", and the fallback filter
    // "*.xlsx".
    const QString ext = qxOption.ExcelExt.isEmpty() ? QStringLiteral(".XLSX") : qxOption.ExcelExt;
    QString dir = qxOption.ExcelDir;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty folder stays empty, since adding "/" would make it the root.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::SaveFile;
    req.fileName = GetUniqueFileName(dir + Stem + ext);
    const QString filter = ExcelFileFilter.isEmpty() ? QStringLiteral("Excelファイル(*%1)").arg(ext.toLower())
                                                     : ExcelFileFilter;
    req.filter = filter + QString::fromUtf8(qxwords::AllFilesFilterTail);
    req.parent = Parent;
    const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
    // A blank path counts as cancelled; any other is returned untrimmed.
    if (a.paths.isEmpty() || a.paths.first().trimmed().isEmpty())
        return QString();
    return a.paths.first();
}

RestoreStatus::~RestoreStatus()
{
    // The main window may be absent when the guard ends.
    if (frmMain)
        frmMain->SetDefMessage();
}

} // namespace toolui
