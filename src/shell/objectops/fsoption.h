#pragma once
// The script output dialog: edits the script options and, opened for a
// session, hands back the output folder (or file) and the script-name table
// of the session's database.

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TNameBox;
class TfrmObject;

class TfrmScriptOption : public QDialog
{
    Q_OBJECT
public:
    // For one session: caption "スクリプト出力", button "開始".
    static bool ShowWindow(TfrmObject *AOwner, QString &ScriptPath, QString &NameTable);
    // Without a session: caption "スクリプト出力オプション", button "OK".
    static bool ShowWindow();

    explicit TfrmScriptOption(TfrmObject *AOwner, QWidget *parent = nullptr);

    QCheckBox *chkOneScript = nullptr;
    QCheckBox *chkDir = nullptr;
    QCheckBox *chkSameName = nullptr;
    QLineEdit *txtDir = nullptr;
    QPushButton *btnDialog = nullptr;
    TNameBox *cmbNameTable = nullptr;
    QPushButton *btnNameTable = nullptr;
    QGroupBox *rdoOwner = nullptr;
    QCheckBox *chkIndex = nullptr;
    QCheckBox *chkInsert = nullptr;
    QGroupBox *rdoInsert = nullptr;
    QCheckBox *chkStorage = nullptr;
    QCheckBox *chkListViewCol = nullptr;
    QCheckBox *chkGrant = nullptr;
    QGroupBox *rdoGrant = nullptr;
    QCheckBox *chkNullLine = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void LoadControls();
    void StoreControls();
    void btnOkClick();
    void btnDialogClick();
    void UpdateEnabled();

    // The script-name table kept for a database ("schema.table"), and
    // setting it.
    static QString NameTableOf(const QString &database);
    static void SetNameTableOf(const QString &database, const QString &table);
    // One name as a name-table setting writes it: as it is, or in double
    // quotes (inner quotes doubled) where the setting would not read back
    // that very name otherwise: a name with blanks or invisible characters
    // at an end, or holding a "." or a double quote.
    static QString NameTablePart(const QString &name);
    // The setting the name-table box stands for: a table picked from its
    // list (one of the log-on schema) in its setting form; else the text
    // as typed.
    QString NameTableText() const;
    // The script-name table window for a session (a higher library brings
    // it at start-up; without it "設定" stays disabled).
    static void SetNameTableWindow(std::function<void(TfrmObject *)> show);
    void btnNameTableClick();

private:
    TfrmObject *FOwner = nullptr;
    QButtonGroup *FOwnerGroup = nullptr;
    QButtonGroup *FInsertGroup = nullptr;
    QButtonGroup *FGrantGroup = nullptr;
    QString database() const;
};
