#pragma once
// The question the list windows ask before copying their rows to the
// clipboard: with the PasteDialog option on, "copy?" with the check box that
// chooses commas over tabs, whose answer is stored back in PasteColumn.
#include <QString>

class QWidget;

// True when the copy goes ahead; Separator is then "," or a tab as the
// PasteColumn option now says.
bool AskCopySeparator(QString &Separator);

// The save dialog of a list window's Excel output: offered the file made of
// the ExcelDir option, Stem and the ExcelExt option, made unique; the chosen
// path, or empty when the user cancelled.
QString AskExcelFile(const QString &Stem, QWidget *Parent);
