#pragma once
// The statistics window "パフォーマンス情報": the cumulative statistics of one
// database on five pages (the database counters and the table and index
// counters). On the database page the user saves the counters into history
// files; the newest ones stand as columns beside the current values, and
// "増分値表示" turns every column into the change since the next older one.
// Every page can be written to an Excel workbook.

#include "shell/forms/qxsessionform.h"

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class TqxListView;

namespace pg {
class Query;
}

class TfrmPerform : public TqxSessionForm
{
    Q_OBJECT
public:
    explicit TfrmPerform(TfrmObject *AOwner);
    ~TfrmPerform() override;

    static TfrmPerform *ShowWindow(TfrmObject *AOwner);
    static void Register();

    QAction *actRefresh = nullptr;
    QAction *actLog = nullptr;
    QAction *actSave = nullptr;
    QAction *actDelete = nullptr;
    QAction *actOutput = nullptr;
    QAction *actExcel = nullptr;
    QAction *actExit = nullptr;
    QToolBar *tolCmd = nullptr;
    QLabel *lblLogCount = nullptr;
    QLineEdit *txtLogCount = nullptr;
    QCheckBox *chkInc = nullptr;
    QTabWidget *pgcMain = nullptr;
    QWidget *tabDbStat = nullptr;
    QWidget *tabTblIoSTAT = nullptr;
    QWidget *tabTblAcStat = nullptr;
    QWidget *tabIdxIoSTAT = nullptr;
    QWidget *tabIdxAcStat = nullptr;
    TqxListView *lstDbStat = nullptr;
    TqxListView *lstTblIoStat = nullptr;
    TqxListView *lstTblAcStat = nullptr;
    TqxListView *lstIdxIoStat = nullptr;
    TqxListView *lstIdxAcStat = nullptr;
    QPlainTextEdit *txtHint = nullptr;
    QWidget *pnlFind = nullptr;
    QLineEdit *txtFind = nullptr;
    QToolButton *btnFind = nullptr;
    std::unique_ptr<pg::Query> qryStat;

    // The items of the database page that carry a description, and the
    // descriptions.
    QStringList ItemList;
    QStringList DescList;
    static void GetItemDescTable(QStringList &o_wValueName, QStringList &o_wHint);

    // Loads the active page.
    void Reload(QObject *Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // Writes the current database counters into a new history file (after
    // asking unless AutoSave).
    void SaveExecute(bool AutoSave);
    // Deletes the history files the user chooses.
    void actDeleteExecute();
    void actExcelExecute();

    // The number of history columns the box asks for (at least 1).
    int LogCount() const;

protected:
    void SessionChanged(TfrmObject *Old) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The history files the last load could not read, each with the reason.
    QStringList FSkippedFiles;
    void build();
    TqxListView *activeList() const;
    QString activeNamePart() const;
    QString historyDBName() const;
    void loadDbStat();
    // A table or index page: the columns from the view's attributes, the
    // values by column name.
    void loadViewPage(TqxListView *List, const QString &View, bool Index, const QString &Find);
    void showHint();
    bool FLoading = true;
};
