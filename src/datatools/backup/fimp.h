#pragma once
// The restore window "リストア": restores an archive of the dump program
// into the database of one session with the restore program: the whole
// archive, or chosen schemas or tables, one run per entry. A run that fails
// stops the ones after it. One window per session.

#include "datatools/common/ftoolbase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TNameBox;
class TqxListView;
class TqxNumEdit;
class TqxRadioGroup;
class TqxStrEdit;

class TfrmImp : public TfrmToolBase
{
    Q_OBJECT
public:
    explicit TfrmImp(TfrmObject *AOwner);

    // Opens the window on the session of AOwner; an open window of the
    // session comes to the front instead.
    static TfrmImp *ShowWindow(TfrmObject *AOwner);
    // The main window's restore command.
    static void Register();

    TqxRadioGroup *rdoFormat = nullptr;
    TqxNumEdit *txtJobNo = nullptr;
    TqxRadioGroup *rdoMode = nullptr;
    QLabel *lblImpFile = nullptr;
    TqxStrEdit *txtImpFile = nullptr;
    QToolButton *btnImpFile = nullptr;
    QGroupBox *grpSchema = nullptr;
    TNameBox *cmbSchema = nullptr;
    QLineEdit *txtFromTable = nullptr;
    QToolButton *btnAddUser = nullptr;
    QToolButton *btnDelUser = nullptr;
    TqxListView *lstSchema = nullptr;

    QCheckBox *chkClean = nullptr, *chkTransaction = nullptr;
    QCheckBox *chkNoData = nullptr;
    QCheckBox *chkError = nullptr;

    void btnExecClick();
    void btnAddUserClick();
    QVector<datatools::TToolTarget> Targets() const;
    // The check boxes with their fields of the option record.
    TFlagBoxes FlagBoxes(TImpOption &o) const;

protected:
    void SessionChanged(TfrmObject *Old) override;

private:
    void build();
    void SetFormatItems();
    void formatChanged();
    void jobChanged();
    void modeChanged();
    void ExecRestore();
};
