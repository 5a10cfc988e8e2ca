#pragma once
// The print dialog and the print pipeline every window prints through.
//
// A window hands a title and a print procedure to ShowWindow. The procedure
// records pages (BeginPrint, PrintSource once or more, EndPrint); the dialog
// then prints them or shows them in the preview, whose Print action leads
// back into the dialog. The last entry of the printer list prints to a PDF
// file, whose name is asked for when printing starts.

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfrmPrint : public QDialog
{
    Q_OBJECT
public:
    using PrintProc = std::function<void()>;

    // The dialog loop: dialog, preview, print. Nothing happens without a
    // procedure.
    static void ShowWindow(const QString &Title, const PrintProc &printProc);
    static void BeginPrint();
    static void EndPrint();
    // Lays `Source` out on pages: word wrap, tab stops, the font and margins
    // of the print options, the title centred above and the page number
    // centred below each page. Each call starts on a new page; with
    // ResetPageNumber its pages are numbered from 1.
    static void PrintSource(const QString &Title, const QStringList &Source, bool ResetPageNumber);

    explicit TfrmPrint(QWidget *parent = nullptr);

    // Reached by tests and by the dialog loop.
    void SelectPrinter();
    void LoadPrintOption();
    void SavePrintOption();
    void ApplyPrinterSetting();
    void PrintPages();

    QComboBox *cmbPrinterName;
    QPushButton *btnProperty;
    QRadioButton *rdoRangeAll;
    QRadioButton *rdoRangeSelect;
    QLineEdit *txtRangeFrom;
    QLineEdit *txtRangeTo;
    QLabel *lblRange;
    QSpinBox *txtCopies;
    QCheckBox *chkCollate;
    QGroupBox *grpOrientation;
    QRadioButton *rdoPortrait;
    QRadioButton *rdoLandscape;
    QListWidget *lstFontName;
    QLineEdit *txtFontSize;
    QSpinBox *txtTopMargin;
    QSpinBox *txtBottomMargin;
    QSpinBox *txtLeftMargin;
    QSpinBox *txtRightMargin;
    QPushButton *btnOk;
    QPushButton *btnPreview;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

private:
    void btnOkClick();
    void btnPropertyClick();
    void updateEnabled();
    int orientationItem() const;

    QString FTitle;
};
