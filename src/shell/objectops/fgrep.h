#pragma once
// The full-text search dialog of the object list: the text to look for in
// the objects' DDL, which objects to search and whether case matters.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TfrmGrep : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGrep(QWidget *parent = nullptr);

    // Shows the dialog with Text and Mode preset. On "開始" writes back the
    // text (upper case when case does not matter), the mode and the case
    // choice and returns true; Cancel writes nothing.
    static bool ShowWindow(QString &Text, int &Mode, bool &CharCase);

    QLineEdit *txtGrepWord = nullptr;
    QGroupBox *rdoObject = nullptr;
    QButtonGroup *rdoObjectGroup = nullptr;
    QCheckBox *chkCharCase = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOkClick();
};
