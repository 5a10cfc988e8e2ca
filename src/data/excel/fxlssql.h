#pragma once
// The options of a result's Excel output: output file, sheet, template
// workbook, start cell, direction, titles and whether to read the data again
// first. "開始" checks the entries and stores them as options; "キャンセル"
// stores nothing.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmXlsSQL : public QDialog
{
    Q_OBJECT

public:
    // Fills the controls from the options; the caller sets txtSaveFile.
    explicit TfrmXlsSQL(QWidget *AOwner = nullptr);

    void btnOkClick();
    void btnCancelClick();
    void btnSaveFileClick();
    void btnFormFileClick();

    // The chosen start cell, 1-based.
    int StartRow() const;
    int StartCol() const;

    QLineEdit *txtSaveFile = nullptr;
    QPushButton *btnSaveFile = nullptr;
    QLineEdit *txtSheet = nullptr;
    QLineEdit *txtFormFile = nullptr;
    QPushButton *btnFormFile = nullptr;
    QComboBox *cmbColumn = nullptr;
    QLineEdit *txtRow = nullptr;
    QButtonGroup *rdoExcel = nullptr;       // 0 vertical, 1 horizontal
    QButtonGroup *rdoExcelTitle = nullptr;  // 0 names, 1 comments, 2 none
    QCheckBox *chkRefresh = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The file filter of the Excel file dialogs.
QString ExcelDialogFilter();
