#pragma once
// The definition window of one trigger of a table or view. A changed
// trigger is dropped and created again; the window runs its statements
// itself inside a transaction and reports the outcome in a message.

#include "editors/define/qxdefine.h"
#include "ddl/trigger.h"

class TNameBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TqxCheckBox;
class TqxRadioButton;

class TfrmTrigger : public TqxDefineFormOf<ddl::TriggerDef>
{
    Q_OBJECT
public:
    static TfrmTrigger *Create(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName,
                               TOpenMode OpenMode, const QString &TableName);
    static void GetScript(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                          const QString &p_strTableName);

    TfrmTrigger(TfrmObject *AOwner, bool Visible);

    ddl::TriggerDef CurrentDef() const;

    void Compile(QObject *Sender) override;
    // Enables, checks and empties the controls as the choices made so far
    // allow (timing, events, level, constraint trigger, relation kind).
    void SetControlState();
    // "TABLE", "VIEW" or empty: the kind of the relation in the schema.
    QString GetTableType(const QString &Relation, const QString &Schema);

    bool L_blnIsLoad = true;

    TNameBox *cmbTableName = nullptr;
    TqxRadioButton *rdoBefore = nullptr;
    TqxRadioButton *rdoAfter = nullptr;
    TqxRadioButton *rdoInstead = nullptr;
    TqxCheckBox *chkInsert = nullptr;
    TqxCheckBox *chkUpdate = nullptr;
    TqxCheckBox *chkDelete = nullptr;
    TqxCheckBox *chkTruncate = nullptr;
    TqxCheckBox *chkRow = nullptr;
    QLabel *lblUpdCol = nullptr;
    TqxStrEdit *txtUpdCol = nullptr;
    QToolButton *btnField = nullptr;
    QLabel *lblWhen = nullptr;
    TqxStrEdit *txtWhen = nullptr;
    TqxCheckBox *chkConstraint = nullptr;
    QGroupBox *grpConstraint = nullptr;
    QLabel *lblRefSkm = nullptr;
    QLabel *lblRefTblNm = nullptr;
    TNameBox *cmbRefSkm = nullptr;
    TNameBox *cmbRefTblNm = nullptr;
    QGroupBox *grpDefTiming = nullptr;
    TqxCheckBox *chkDeferrable = nullptr;
    TqxRadioButton *rdoSentence = nullptr;
    TqxRadioButton *rdoTran = nullptr;
    TNameBox *cmbFncSkm = nullptr;
    TNameBox *cmbFncNm = nullptr;
    QLabel *lblParam = nullptr;
    TqxStrEdit *txtParam = nullptr;

protected:
    bool LoadDefine() override;
    bool FoundOnServer() override;
    void CheckEntries() override;
    bool IsRecreate() override { return true; }
    void CheckUnchangedSinceRead() override;
    void GetSourceCreate(QStringList &S) override;
    void GetSourceDrop(QStringList &S) override;
    void ChangedIsNew() override;
    bool DeleteOffersCascade() const override { return true; }
    QString DeleteSQL(bool Cascade) const override;
    void ShowCross() override;
    QString HistoryTable() const override;

private:
    void changed();
    void controlChanged();
    void SetFunctionList();
    void SetTableList(TNameBox *box, const QString &Schema, const QString &Kind);
    bool functionExists();
    bool versionHasInstead() const;
    // The relation of the trigger: for a new trigger the one picked in the
    // name bar, for an existing one the one it was opened with and read by
    // (never a box's text read back); its schema is Schema().
    QString RelTable() const;
    // A change of one of the three schema boxes.
    void schemaChanged();
    void refSchemaChanged();
    void functionSchemaChanged();

    QString FTableName;
    // the schema each list was last filled for
    QString FListedSchema, FListedRefSchema, FListedFncSchema;
    bool FWasNew = false;
};
