#pragma once
// The definition window of a sequence: its values (last value, limits,
// increment, cycle, cache), the column that owns it, its current value with
// a button that advances it, and the privilege and reference pages.
//
// A change of the values is an ALTER SEQUENCE; a change of the last value is
// a setval after the ALTER. The sequence is never dropped to change it: a
// column default that uses it would stop that, and its grants would go.

#include "editors/define/qxdefine.h"
#include "ddl/sequence.h"

class TNameBox;
class QAction;
class QLabel;
class TqxCheckBox;
class TqxNumEdit;

class TfrmSeq : public TqxDefineFormOf<ddl::SequenceDef>
{
    Q_OBJECT
public:
    TfrmSeq(QWidget *AOwner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode);
    // Writes the CREATE script of the sequence into Stream.
    static void GetScript(QWidget *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream);

    void Compile(QObject *Sender) override;
    void ChangedIsNew() override;
    QString DeleteSQL(bool Cascade) const override;

    // The definition as the controls hold it.
    ddl::SequenceDef ControlsDef() const;

    QLabel *pnlCurrent = nullptr;
    QLabel *lblLastNo = nullptr;
    TqxNumEdit *txtLastNo = nullptr;
    TqxNumEdit *txtMin = nullptr;
    TqxCheckBox *chkNoMin = nullptr;
    TqxNumEdit *txtMax = nullptr;
    TqxCheckBox *chkNomax = nullptr;
    TqxNumEdit *txtInc = nullptr;
    TqxCheckBox *chkCycle = nullptr;
    TqxNumEdit *txtCache = nullptr;
    TNameBox *cmbTable = nullptr;
    TNameBox *cmbColumn = nullptr;
    TqxCheckBox *chkOwned = nullptr;
    QAction *actInc = nullptr;

    void actIncExecute();
    void FillTableList();
    void FillColumnList();

protected:
    bool LoadDefine() override;
    bool FoundOnServer() override;
    void SaveControls() override;
    void CheckEntries() override;
    bool IsRecreate() override;
    void GetSourceCreate(QStringList &S) override;
    void GetSourceAlter(QStringList &S) override;
    void GetSourceDrop(QStringList &S) override;

private:
    TfrmSeq(QWidget *AOwner, bool Visible);
    void build();
    void enableControls();
    void markModified();
    bool lastValueChanged() const;

    bool g_blnNextVal = false;
};
