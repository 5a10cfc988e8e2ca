#pragma once
// The object comparison: the objects of two places (a session and one of its
// schemas or all of them) listed with whether their definitions are the
// same, differ, or exist on one side only; the result copied, written to a
// workbook, and either side's object opened.

#include "datatools/compare/compare.h"
#include "shell/forms/qxsessionform.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QToolButton;
class TNameBox;
class TqxListView;
class TfrmObject;

class TfrmComp : public TqxSessionForm
{
    Q_OBJECT
public:
    explicit TfrmComp(TfrmObject *AOwner);
    ~TfrmComp() override;

    // The main window's command.
    static void Register();

    // Result columns after the caption (the object name).
    enum { SubSchema, SubKind, SubSup1, SubSup2, SubVerdict, SubOid1, SubOid2 };

    void DBChange(QObject *Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    void btnExecClick();
    void mnuOpenClick();
    void mnuOpen1Click();
    void mnuOpen2Click();
    void actCopyExecute();
    void actExcelExecute();
    void cmbDBName2Change();
    // Side 2's session (side 1's is the window's own, OwnerForm()).
    TfrmObject *OwnerForm2() const;

    QAction *actExec = nullptr;
    QAction *actOutput = nullptr;
    QAction *actExcel = nullptr;
    QAction *actCopy = nullptr;
    QAction *actExit = nullptr;
    QCheckBox *chkEqurl = nullptr;
    QCheckBox *chkNotEqurl = nullptr;
    QCheckBox *chkOnly1 = nullptr;
    QCheckBox *chkOnly2 = nullptr;
    QComboBox *cmbDBName1 = nullptr;   // the base's session box
    QComboBox *cmbDBName2 = nullptr;
    TNameBox *cmbSchema1 = nullptr;
    TNameBox *cmbSchema2 = nullptr;
    QVector<QToolButton *> btnKinds;   // one per kind, in compare::KindCodes() order
    TqxListView *lstComp = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuOpen1 = nullptr;
    QAction *mnuOpen2 = nullptr;

protected:
    void SessionChanged(TfrmObject *Old) override;
    void UpdateCaption() override;

private:
    void build();
    void fillSessions2();
    void fillSchemas(TNameBox *box, TfrmObject *session);
    void runCompare();
    void openRows(bool side1, bool side2);
    void updateActions();
    QStringList rowCells(int row) const;

    QPointer<TfrmObject> FOwnerForm2;
};
