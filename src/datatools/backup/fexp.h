#pragma once
// The backup window "バックアップ": backs up the database of one session,
// chosen schemas or chosen tables with the dump program. The options become
// an argument list (see toolargs.h); the program's output streams into the
// log pane, its exit code decides whether the run succeeded, and the log may
// be written to a file afterwards. One window per session.

#include "datatools/common/ftoolbase.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TListPair;
class TqxListView;
class TqxNumEdit;
class TqxRadioGroup;
class TqxStrEdit;

class TfrmExp : public TfrmToolBase
{
    Q_OBJECT
public:
    explicit TfrmExp(TfrmObject *AOwner);

    // Opens the window on the session of AOwner in Mode (0 database, 1
    // schemas, 2 tables) with the preset target rows (line i of Schema with
    // line i of Table in mode 2); rows the database does not hold are
    // dropped. An open window of the session comes to the front instead.
    static TfrmExp *ShowWindow(TfrmObject *AOwner, int Mode, const QStringList &Schema,
                               const QStringList &Table);
    // Backs up the given schemas of the session (the user, role and schema
    // list hands its selection over through this).
    static TfrmExp *OpenForSchemas(TfrmObject *AOwner, const QStringList &Schemas);
    // The main window's and the object list's backup commands.
    static void Register();

    TqxRadioGroup *rdoFormat = nullptr;
    QLabel *lblExpFile = nullptr;
    TqxStrEdit *txtExpFile = nullptr;
    QToolButton *btnExpFile = nullptr;
    TqxNumEdit *txtCompres = nullptr;
    QComboBox *cmbEncoding = nullptr;
    TqxRadioGroup *rdoMode = nullptr;
    TListPair *lists = nullptr;
    TqxListView *lstSelect = nullptr;
    TqxListView *lstAll = nullptr;

    QCheckBox *chkBlobs = nullptr, *chkUnlogTbl = nullptr;
    QCheckBox *chkDropDataBase = nullptr, *chkColumnInserts = nullptr, *chkInserts = nullptr;
    QCheckBox *chkDollarQuoting = nullptr;
    QCheckBox *chkOid = nullptr, *chkQuote = nullptr, *chkSerializable = nullptr;
    TqxNumEdit *txtTimeOut = nullptr;

    // Checks, asks, stores the options and runs the dump.
    void btnExecClick();
    // The target rows: schema, and table in mode 2.
    QVector<datatools::TToolTarget> Targets() const;
    // The check boxes with their fields of the option record.
    TFlagBoxes FlagBoxes(TExpOption &o) const;

protected:
    void SessionChanged(TfrmObject *Old) override;
    bool ContentChoice() const override;

private:
    void build();
    void SetFormatItems();
    void FindDumpTool();
    void formatChanged();
    void modeChanged();
    void ExecDump();
    bool FOpened = false;
};
