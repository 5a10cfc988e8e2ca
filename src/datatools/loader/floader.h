#pragma once
// The loader window "ロード": moves table data between the session's
// database and data files on the user's machine with COPY through the
// session's connection. The page "DB→ファイル" unloads whole tables, chosen
// columns of one table or a query's result; the page "ファイル→DB" loads
// one file into a table or chosen columns of it. The statements run on the
// session, in the session's own transaction state. One window per session.

#include "shell/forms/qxsessionform.h"

#include <QStringList>
#include <QVector>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class TListPair;
class TfrmCopyLog;
class TNameBox;
class TqxListView;
class TqxMemo;
class TqxRadioGroup;
class TqxStrEdit;
namespace pg {
class Query;
}

class TfrmLoader : public TqxSessionForm
{
    Q_OBJECT
public:
    explicit TfrmLoader(TfrmObject *AOwner);
    ~TfrmLoader() override;

    // Opens the window on the session of AOwner with the preset tables of
    // the unload page (line i of Schema with line i of Table); an open
    // window of the session comes to the front instead.
    static TfrmLoader *ShowWindow(TfrmObject *AOwner, const QStringList &Schema, const QStringList &Table);
    // The main window's and the object list's load commands.
    static void Register();

    QToolBar *tolCmd = nullptr;
    QToolButton *btnExec = nullptr;
    QToolButton *btnExit = nullptr;
    QTabWidget *pagLoader = nullptr;
    QWidget *tabUnload = nullptr;
    QWidget *tabLoad = nullptr;

    TqxStrEdit *txtSaveDir = nullptr;
    QToolButton *btnExpFile = nullptr;
    TqxRadioGroup *rdoOutput = nullptr;
    QGroupBox *grpColumnTo = nullptr;
    TNameBox *cmbSchemaTo = nullptr;
    TNameBox *cmbTableTo = nullptr;
    QStackedWidget *pagOutput = nullptr;
    TListPair *listsTo = nullptr;
    TqxListView *lstSelectTo = nullptr;
    TqxListView *lstAllTo = nullptr;
    TqxMemo *txtQuery = nullptr;
    TqxRadioGroup *rdoFormatTo = nullptr;
    QComboBox *cmbEncodingTo = nullptr;
    QLabel *lblEncodingTo = nullptr;
    TqxStrEdit *txtDelimiterTo = nullptr;
    TqxStrEdit *txtNullTo = nullptr;
    QCheckBox *chkOidTo = nullptr;
    QGroupBox *grpCSVTo = nullptr;
    QCheckBox *chkHeaderTo = nullptr;
    QCheckBox *chkForceQuote = nullptr;
    TqxStrEdit *txtQuoteTo = nullptr;
    TqxStrEdit *txtEscapeTo = nullptr;

    TqxStrEdit *txtDataFile = nullptr;
    QToolButton *btnDataFile = nullptr;
    TqxRadioGroup *rdoInput = nullptr;
    QGroupBox *grpColumnFrom = nullptr;
    TNameBox *cmbSchemaFrom = nullptr;
    TNameBox *cmbTableFrom = nullptr;
    QWidget *pagInput = nullptr;
    TListPair *listsFrom = nullptr;
    TqxListView *lstSelectFrom = nullptr;
    TqxListView *lstAllFrom = nullptr;
    TqxRadioGroup *rdoFormatFrom = nullptr;
    QComboBox *cmbEncodingFrom = nullptr;
    QLabel *lblEncodingFrom = nullptr;
    TqxStrEdit *txtDelimiterFrom = nullptr;
    TqxStrEdit *txtNullFrom = nullptr;
    QCheckBox *chkOidFrom = nullptr;
    QGroupBox *grpCSVFrom = nullptr;
    QCheckBox *chkHeaderFrom = nullptr;
    QCheckBox *chkForceNotNull = nullptr;
    TqxStrEdit *txtQuoteFrom = nullptr;
    TqxStrEdit *txtEscapeFrom = nullptr;

    std::unique_ptr<pg::Query> qrySQL;
    // The columns of one ordinary table in column order, with their types.
    QString g_strColumSQL;

    // Runs the page shown: checks, asks, stores the options, runs.
    void btnExecClick();
    // One COPY of a run: the statement, the client's file it reads or
    // writes, and the table it copies as the user is told of it (when the
    // statement's first line does not name it).
    struct TCopyJob {
        QStringList Statement;
        QString File;
        QString Target;
        // A table unloaded whole (not the user's own query): read with row
        // security off, so a role whose policies hide rows is refused
        // rather than given part of the table.
        bool WholeTable = false;
    };
    // The copies a run of the page would make (after the checks).
    QVector<TCopyJob> UnloadScript();
    TCopyJob LoadScript();

    void LoadWindowSize() override;
    void SaveWindowSize() override;

protected:
    void SessionChanged(TfrmObject *Old) override;

private:
    void build();
    QWidget *buildUnloadPage();
    QWidget *buildLoadPage();
    void SetVersionItems();
    void ReadTableList();
    void GetColumnList(bool Load);
    void outputChanged();
    void inputChanged();
    bool checkUnload();
    bool checkLoad();
    void ExecUnload();
    void ExecLoad();
    // Runs the copies in order (an unload writes each file under a name of
    // its own in the same folder and gives it its name only once it is
    // complete, so a failed unload leaves no file and the file it would
    // have replaced as it was); shows each copy with its rows or its error
    // in the run's log window (which may stop the run at a failure, see
    // fcopylog.h), waits for that window to be closed and tells the user
    // which failed. True when every copy ran and none failed.
    bool RunScript(const QVector<TCopyJob> &Jobs, bool Unload);
    bool FOpened = false;
    TfrmCopyLog *FLog = nullptr;
};
