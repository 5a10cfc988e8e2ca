#pragma once
// What the windows of the SQL tools share: the tool bar at the top of a
// window, and for writing their rows out the cell text on one line, the save
// dialog of the Excel file and the main window's status line put back
// afterwards.

#include <QString>

class QAction;
class QMenu;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace toolui {

// The window's column layout (no margins, no spacing) with its tool bar
// "tolMain" (text beside the images) at the top; the bar goes to `toolBar`.
// Its buttons answer Alt with the letter their captions mark.
QVBoxLayout *TopToolBar(QWidget *window, QToolBar *&toolBar);
// `action` on the bar opens `actions` as its menu on a plain click.
void PopupAction(QToolBar *bar, QAction *action, const QList<QAction *> &actions);

// Line breaks and tabs turned into blanks: one cell of a copied line or of a
// sheet row stays one cell.
QString OneLine(QString s);

// The save dialog of an Excel output: offered the file made of the ExcelDir
// option (the documents folder without one), Stem and the ExcelExt option
// (".XLSX" without one), made unique. The chosen path, or empty when the
// user cancelled.
QString AskExcelPath(const QString &Stem, QWidget *Parent);

// Puts the main window's default status text back when it goes (the copy and
// the output write their progress there).
struct RestoreStatus {
    RestoreStatus() = default;
    RestoreStatus(const RestoreStatus &) = delete;
    RestoreStatus &operator=(const RestoreStatus &) = delete;
    ~RestoreStatus();
};

} // namespace toolui
