#pragma once
// The question the list windows ask before copying their rows to the
// clipboard: with the PasteDialog option on, "copy?" with the check box that
// chooses commas over tabs, whose answer is stored back in PasteColumn.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// True when the copy goes ahead; Separator is then "," or a tab as the
// PasteColumn option now says.
bool AskCopySeparator(QString &Separator);

// The save dialog of a list window's Excel output: offered the file made of
// the ExcelDir option, Stem and the ExcelExt option, made unique; the chosen
// path, or empty when the user cancelled.
QString AskExcelFile(const QString &Stem, QWidget *Parent);

// What Esc during a copy leaves: the rows copied so far, or the clipboard as
// it was (a part of the list would be taken for the whole).
enum class CopyOnEsc { KeepRows, KeepClipboard };

// A list window's rows to the clipboard: after AskCopySeparator, the cells of
// each of `count` rows (from `cells`) joined by the separator, every line
// ended by CR LF. The windows stay painted and the status bar counts
// meanwhile; Esc stops the copy as `onEsc` says. `restoreStatus` puts the
// status bar back once the rows are read. The user is told when the copy is
// made, and when Esc stopped it (how many rows were copied, or that the
// clipboard was left as it was).
void CopyRowsToClipboard(int count, const std::function<QStringList(int)> &cells,
                         const std::function<void()> &restoreStatus, CopyOnEsc onEsc = CopyOnEsc::KeepRows);
