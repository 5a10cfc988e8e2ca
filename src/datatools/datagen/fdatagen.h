#pragma once
// The test-data generator window: the columns of one table or view with one
// rule each (the rule editor below the list), and three ways to run them:
// inserting generated rows (normal), inserting child rows for every row of a
// parent table (parent), or rewriting existing rows by primary key
// (update). The test run does the same into a temporary copy of the table's
// shape and shows what came out; the table itself is not touched.
//
// The rules of a table are kept in its settings file, written before every
// run and test and offered for loading when the window opens.

#include "shell/forms/qxforms.h"

#include "datatools/datagen/datagen.h"
#include "datatools/datagen/datagen_prm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QToolBar;
class QTreeWidget;
class TfraData;
class TNameBox;
class TqxNumEdit;
class TfrmObject;

class TfrmDataGenerate : public TqxForm
{
    Q_OBJECT
public:
    TfrmDataGenerate(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName);
    ~TfrmDataGenerate() override;

    // Opens a new window for the table or view and returns when it closes.
    static void ShowWindow(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName);
    // Makes the table and view windows' generate command open this window.
    static void Register();

    // The random source of the window's runs (tests seed it).
    TDataGenRandom Random;

    TDataGenMode Mode() const;
    const TColParamsList &ColParams() const { return FCols; }
    const TDataGenKeys &Keys() const { return FKeys; }
    QString SettingsPath() const;

    // Loads the settings file when there is one and the user wants it,
    // else assigns the default rules; then every rule goes through the
    // editor. Done once, when the window is first shown.
    void LoadSettings();
    void SaveSettings();

    QToolBar *tolMain = nullptr;
    QAction *btnExec = nullptr;
    QAction *btnTest = nullptr;
    QAction *btnExit = nullptr;
    QLineEdit *txtSchema = nullptr;
    QLineEdit *txtName = nullptr;
    QTabWidget *pagMain = nullptr;
    QWidget *tabOption = nullptr;
    QWidget *tabResult = nullptr;
    QRadioButton *rdoNormal = nullptr;
    QRadioButton *rdoParent = nullptr;
    QRadioButton *rdoUpdate = nullptr;
    TqxNumEdit *txtCount = nullptr;
    TNameBox *cmbMastOwner = nullptr;
    TNameBox *cmbMastTable = nullptr;
    TqxNumEdit *txtCountFrom = nullptr;
    TqxNumEdit *txtCountTo = nullptr;
    QPlainTextEdit *txtWhere = nullptr;
    QTreeWidget *lstColumn = nullptr;

    QLabel *lblSetType = nullptr;
    QComboBox *cmbSetType = nullptr;
    QLabel *lblNull = nullptr;
    QLineEdit *txtNull = nullptr;
    QSpinBox *updNull = nullptr;
    QStackedWidget *pagSetType = nullptr;
    QWidget *tabNone = nullptr, *tabNumber = nullptr, *tabString = nullptr, *tabDate = nullptr, *tabTime = nullptr,
            *tabDateTime = nullptr, *tabIn = nullptr, *tabVar = nullptr, *tabTemplate = nullptr, *tabLink = nullptr,
            *tabMaster = nullptr;
    TqxNumEdit *txtNumFrom = nullptr;
    TqxNumEdit *txtNumTo = nullptr;
    TqxNumEdit *txtMarume = nullptr;
    QLabel *lblMarume = nullptr;
    QCheckBox *chkNumFull = nullptr;
    QCheckBox *chkPrefix = nullptr;
    QLineEdit *txtPrefix = nullptr;
    QComboBox *cmbStrType = nullptr;
    QLabel *lblStrDigit = nullptr;
    QLineEdit *txtStrDigit = nullptr;
    QCheckBox *chkStrFull = nullptr;
    QDateEdit *dtpDateFrom = nullptr, *dtpDateTo = nullptr;
    QTimeEdit *dtpTimeFrom = nullptr, *dtpTimeTo = nullptr;
    QDateEdit *dtpDtDateFrom = nullptr, *dtpDtDateTo = nullptr;
    QTimeEdit *dtpDtTimeFrom = nullptr, *dtpDtTimeTo = nullptr;
    QTableWidget *grdIn = nullptr;
    QPlainTextEdit *txtVar = nullptr;
    QComboBox *cmbTemplate1 = nullptr;
    QComboBox *cmbTemplate2 = nullptr;
    QLineEdit *txtTemplateSep = nullptr;
    TNameBox *cmbLinkOwner = nullptr;
    TNameBox *cmbLinkTable = nullptr;
    TNameBox *cmbLinkColumn = nullptr;
    TNameBox *cmbColumn = nullptr;

    QPlainTextEdit *txtLog = nullptr;
    TfraData *fraData = nullptr;

    void LoadWindowSize() override;
    void SaveWindowSize() override;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void buildOptionPage();
    void buildRuleEditor(QWidget *host);
    void LoadColumns();
    void LoadTemplateList();
    void ReloadParentColumns();
    void ModeChanged();
    TDataGenContext Context() const;
    int SelectedColumn() const;
    void lstColumnSelectItem();
    void ClearRuleControls();
    void cmbSetTypeSelect();
    void StoreRule();
    void InputCheck();
    // Tries every fixed value on the server (after the user has agreed to
    // the run); aborts after the message of the first that fails.
    void CheckFixedValues();
    void failAt(const QString &text, QWidget *focus, int column = -1, bool switchPage = true);
    void btnExecClick();
    void btnTestClick();
    void Execute();
    void TestRun();
    QString TargetName() const;
    QStringList SchemaNames() const;
    // The parent table, quoted.
    QString ParentName() const;
    // The key columns of the rows to update (the WHERE text added).
    QString KeySelect(const QString &from) const;
    // One row's values for the update: the generated ones, then its keys.
    TRowValues UpdateRowValues(const TDataGenRowWriter &writer, const pg::Query &keys, int row,
                               TDataGenSources &sources);
    void Log(const QString &line);

    TfrmObject *FOwner = nullptr;
    QString FSchema;
    QString FTable;
    TColParamsList FCols;
    TDataGenKeys FKeys;
    bool FIsSJIS = false;
    bool FChanging = false;
    bool FLoaded = false;
};
