#pragma once
// The report-definition editor ("レポート定義"): one tab per definition file;
// the kind of report, its name, the template workbook, where the body starts,
// how many records a body block holds, separate files or sheets, and the
// cells of the header and the two body areas. Modal; when it closes the main
// window rebuilds its report menu.

#include "shell/forms/qxforms.h"
#include "data/reports/xlsdef.h"

class QAction;
class QButtonGroup;
class QGroupBox;
class QTabBar;
class QToolBar;
class QToolButton;
class TqxComboBox;
class TqxNumEdit;
class TqxStrEdit;
class TqxStringGrid;

class TfrmXLSSetup : public TqxForm
{
    Q_OBJECT
public:
    explicit TfrmXLSSetup(QWidget *AOwner);

    // Shows the editor modally; afterwards the report menu is rebuilt.
    static void ShowWindow();
    // Called after the editor closes (the main window rebuilds its menus).
    static void SetReportListHook(std::function<void()> hook);
    // Makes the main window's "レポート定義の登録(&R)" open the editor (at
    // start-up, before the main window exists).
    static void Register();

    void LoadReportList();
    void LoadDefinition();
    void CheckDefinition();
    void SaveDefinition();
    void LoadLayout();
    void SaveLayout();
    bool CloseQuery() override;

    bool Changed() const { return FChanged; }
    // The kind shown (-1: none), as an index of the three kinds.
    int KindIndex() const;

    QToolBar *tolCmd = nullptr;
    QAction *actOk = nullptr;
    QAction *actAdd = nullptr;
    QAction *actDelete = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actExit = nullptr;
    QTabBar *tabReport = nullptr;
    TqxComboBox *cmbDataType = nullptr;
    TqxStrEdit *txtName = nullptr;
    TqxStrEdit *txtXlsFile = nullptr;
    QToolButton *btnXLSFile = nullptr;
    TqxNumEdit *txtBodyTop = nullptr;
    TqxNumEdit *txtBodyCount = nullptr;
    QGroupBox *rdoOutputType = nullptr;
    QButtonGroup *grpOutputType = nullptr;
    TqxStringGrid *grdHeaderCol = nullptr;
    TqxStringGrid *grdBodyCol1 = nullptr;
    TqxStringGrid *grdBodyCol2 = nullptr;
    // per grid: add, delete, up, down
    QVector<QAction *> gridActions[3];

    void cmbDataTypeSelect();
    void btnXLSFileClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void switchPage(int delta) override;

private:
    TqxStringGrid *makeGrid(QGroupBox *group, const QString &name, int index, int itemWidth);
    void clearGrid(TqxStringGrid *g);
    void addRow(TqxStringGrid *g, const xlsdef::Item &item);
    QVector<xlsdef::Item> rowsOf(TqxStringGrid *g) const;
    QVector<TqxRepData> itemsFor(int grid) const;
    void gridAction(int grid, int what);
    void updateActions();
    void setChanged();
    bool tabChanging(int to);
    // The definition a tab shows: its file's name (empty for one added and
    // not saved yet), kept apart from the caption.
    QString tabName(int tab) const;
    static QString tabCaption(const QString &name);
    void captionNewTab(int tab);

    bool FChanged = false;
    bool FLoading = false;
    int FTab = -1;
    int FKindSnapshot = -2;
};
