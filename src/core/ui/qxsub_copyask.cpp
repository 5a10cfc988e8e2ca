/*
 * Asks the questions that come before a list window's rows leave the program, and carries out the
 * clipboard copy. The copy settles the separator first, then builds the whole text in memory under
 * a busy scope, and touches the clipboard only once the loop has ended. The separator choice lives
 * in qxOption, so what one window picks is what the next one starts from.
 */
#include "core/ui/qxsub_copyask.h"

#include "core/ui/qxrunrecord.h"

#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QStandardPaths>

bool AskCopySeparator(QString &Separator)
{
    if (qxOption.PasteDialog) {
        bool comma = qxOption.PasteColumn == 1;
        const int answer = ShowMsgCheck(QString::fromUtf8(qxwords::CopyResultToClipboard), MB_YESNO | MB_ICONQUESTION,
                                        {{QString::fromUtf8(qxwords::CommaSeparated), &comma}});
        // Stored before the answer is tested: ShowMsgCheck writes the tick back for No as well, so
        // a changed tick outlasts a refused copy.
        qxOption.PasteColumn = comma ? 1 : 0;
        if (answer != IDYES)
            return false;
    }
    Separator = qxOption.PasteColumn == 1 ? QStringLiteral(",") : QStringLiteral("\t");
    return true;
}

QString AskExcelFile(const QString &Stem, QWidget *Parent)
{
    QString ext = qxOption.ExcelExt.toLower();
    if (ext.isEmpty())
        ext = QStringLiteral(".xlsx");
    // with no folder set, the file goes to the user's documents
    QString dir = qxOption.ExcelDir;
    if (dir.trimmed().isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Either slash counts as an end, so no second one is added; C:\out becomes C:\out/ before Stem
    // follows.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::SaveFile;
    req.text = QString::fromUtf8(qxwords::ExcelOutput);
    req.filter = QStringLiteral("Excelファイル (*%1);;すべてのファイル(*.*)").arg(ext);
    req.fileName = GetUniqueFileName(dir + Stem + ext);
    req.directory = qxOption.ExcelDir;
    req.parent = Parent;
    const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
    return a.paths.isEmpty() ? QString() : a.paths.first();
}

void CopyRowsToClipboard(int count, const std::function<QStringList(int)> &cells,
                         const std::function<void()> &restoreStatus, CopyOnEsc onEsc)
{
    QString separator;
    if (!AskCopySeparator(separator))
        return;
    QString text;
    int copied = 0;
    {
        // The block closes the busy scope before a message box opens below, because the scope
        // swallows the user's input.
        qxui::BusyScope busy;
        for (; copied < count; ++copied) {
            // Esc is tested before a row is read, so copied counts whole rows: Esc seen after two
            // of five leaves it at 2.
            if (qxui::escapePressed())
                break;
            qxui::setProgress(copied + 1, count);
            text += cells(copied).join(separator) + QStringLiteral("\r\n");
        }
        if (restoreStatus)
            restoreStatus();
    }
    // Esc part-way is told as a stop: the rows copied and not copied, or
    // that the clipboard was left as it was
    if (copied < count && onEsc == CopyOnEsc::KeepClipboard) {
        TRunRecord::stoppedAt(TRunRecord::Rows, count, 0, QStringLiteral("クリップボードは元のままです。")).tell();
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    if (copied < count)
        TRunRecord::stoppedAt(TRunRecord::Rows, count, copied).tell();
    else
        ShowMsg(QString::fromUtf8(qxwords::WroteClipboard), MB_ICONINFORMATION);
}
