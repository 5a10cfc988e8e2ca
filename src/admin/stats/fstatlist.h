#pragma once
// The dialog "データベース統計履歴の削除": the history files of a database,
// each shown by its time stamp, to tick the ones to delete.

#include <QDialog>

class QListWidget;
class QPushButton;

class TfrmStatList : public QDialog
{
    Q_OBJECT
public:
    TfrmStatList(QWidget *AOwner, const QStringList &Captions);

    // Shows the dialog with one entry per name of Files (captioned by
    // Captions); true on "削除(&D)", with Marked holding the chosen names.
    static bool ShowWindow(QWidget *AOwner, const QStringList &Files, const QStringList &Captions,
                           QStringList &Marked);

    QListWidget *lstFile = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};
