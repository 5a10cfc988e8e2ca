#pragma once
// The program options dialog: the main options, the SQL formatter settings
// and the shortcut keys of the main window's actions, on eight pages. The
// dialog edits copies in its controls; OK validates, stores every control
// into its option and applies what must change at once (the actions'
// shortcuts, the open object lists); Cancel leaves every option as it was.
// The options reach the settings file when the program exits.

#include "shell/forms/qxforms.h"

#include <QMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QKeySequence;
class QTabWidget;
class QTreeWidgetItem;
class QToolButton;
class QTreeWidget;
class TqxNumEdit;
class TqxRadioGroup;
class TqxMemo;
struct TqxFormatOptions;

class TfrmOption : public TqxForm
{
    Q_OBJECT
public:
    explicit TfrmOption(QWidget *AOwner);
    ~TfrmOption() override;

    // Shows the dialog modally; true when it was closed with OK (the
    // options then hold its values).
    static bool ShowWindow();

    // Page index by caption.
    int PageIndex(const QString &caption) const;

    QTabWidget *pagOption = nullptr;
    // オブジェクトリスト
    TqxRadioGroup *rdoSort = nullptr;
    QToolButton *btnTable = nullptr, *btnIndex = nullptr, *btnView = nullptr, *btnFunc = nullptr,
                *btnType = nullptr, *btnTrigger = nullptr, *btnSeq = nullptr, *btnConst = nullptr,
                *btnRule = nullptr;
    QCheckBox *chkUserFirst = nullptr, *chkData = nullptr, *chkProgress = nullptr, *chkRowSelect = nullptr,
              *chkDelErr = nullptr, *chkFind = nullptr, *chkFindAuto = nullptr;
    // 定義情報
    QComboBox *cmbOpenMode = nullptr;
    QCheckBox *chkShowDDL = nullptr, *chkCloseDDL = nullptr, *chkShowStorageSource = nullptr,
              *chkShowColumnSource = nullptr, *chkBackupData = nullptr, *chkDefaultAutoQuote = nullptr;
    QCheckBox *chkBeforeSource = nullptr, *chkBeforeSrcDialog = nullptr, *chkBeforeSrcRenum = nullptr,
              *chkBeforeSrcHead = nullptr;
    QLineEdit *txtBeforeSource = nullptr;
    QPushButton *btnBeforeSource = nullptr;
    QCheckBox *chkAfterSource = nullptr, *chkAfterSrcDialog = nullptr, *chkAfterSrcRenum = nullptr,
              *chkAfterSrcHead = nullptr;
    QLineEdit *txtAfterSource = nullptr;
    QPushButton *btnAfterSource = nullptr;
    // SQL実行
    QListWidget *lstDiagramFontName = nullptr, *lstGridFontName = nullptr;
    TqxNumEdit *txtDiagramFontSize = nullptr, *txtGridFontSize = nullptr;
    QLabel *lblDiagramSample = nullptr, *lblGridSample = nullptr;
    TqxNumEdit *txtSQLBuf = nullptr;
    QCheckBox *chkUsePartial = nullptr;
    // データ
    QListWidget *lstDataFontName = nullptr;
    TqxNumEdit *txtDataFontSize = nullptr;
    QLabel *lblDataSample = nullptr;
    TqxRadioGroup *rdoDataShowMode = nullptr;
    TqxNumEdit *txtDataColWidthH = nullptr, *txtDataColWidthV = nullptr, *txtDefTopRecord = nullptr;
    QCheckBox *chkShowWhereGrid = nullptr, *chkWhereAutoQuote = nullptr, *chkUpdateMode = nullptr,
              *chkAddStripe = nullptr;
    QComboBox *cmbDateFormat = nullptr, *cmbTimeFormat = nullptr;
    // 整形出力
    TqxNumEdit *txtIndent = nullptr;
    TqxRadioGroup *rdoItemReturn = nullptr, *rdoReservePos = nullptr, *rdoCommaPos = nullptr,
                  *rdoAndPos = nullptr, *rdoReserveTran = nullptr, *rdoItemTran = nullptr;
    TqxMemo *txtFormat = nullptr;
    // キー操作
    QTreeWidget *lstShortCut = nullptr;
    // 外部出力
    QLineEdit *txtExcelDir = nullptr;
    QPushButton *btnExcelDir = nullptr;
    TqxRadioGroup *rdoExcel = nullptr, *rdoExcelTitle = nullptr;
    QCheckBox *chkExcelRefresh = nullptr, *chkExcelDialog = nullptr;
    QLineEdit *txtFormSQL = nullptr, *txtFormMatrix = nullptr;
    QPushButton *btnFormSQL = nullptr, *btnFormMatrix = nullptr;
    TqxNumEdit *txtSQLTop = nullptr, *txtMatrixRow = nullptr, *txtMatrixCol = nullptr;
    QComboBox *cmbSQLLeft = nullptr;
    TqxRadioGroup *rdoPasteColumn = nullptr, *rdoPasteTitle = nullptr;
    QCheckBox *chkPasteDialog = nullptr;
    QLineEdit *txtFileDir = nullptr;
    QPushButton *btnFileDir = nullptr;
    QComboBox *cmbEncoding = nullptr;
    // 詳細設定
    TqxNumEdit *txtCrossLevel = nullptr, *txtDataGenCommit = nullptr;
    QLineEdit *txtTempDir = nullptr;
    QPushButton *btnTempDir = nullptr;
    QCheckBox *chkUseUpperName = nullptr, *chkCodeAssist = nullptr, *chkUpdateToCommit = nullptr;

    QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    QString SampleSQL;
    int PreIndent = 0;

    // Validates and stores (OK); false keeps the dialog open.
    bool FormOk();
    // The shortcut key released on the selected action node.
    void ShortCutKey(int key, Qt::KeyboardModifiers mods);
    // Whether another command of the program already has `keys` (`node`:
    // the tree's entry being given them).
    bool ShortCutTaken(const QKeySequence &keys, const QTreeWidgetItem *node) const;
    // Formats SampleSQL into the preview with the dialog's current values.
    void ShowFormatSample();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildObjectPage();
    void buildDefinePage();
    void buildSQLPage();
    void buildDataPage();
    void buildFormatPage();
    void buildKeyPage();
    void buildOutputPage();
    void buildDetailPage();
    void LoadControls();
    void StoreControls();
    void ApplyShortcuts();
    void ApplyObjectLists(int oldTreeSort);
    TqxFormatOptions DialogFormatOptions() const;
    void fontSizeLeft(TqxNumEdit *size, QLabel *sample);
    QWidget *addPage(const QString &caption);
    bool refuse(const QString &page, QWidget *control, const QString &message);
};
