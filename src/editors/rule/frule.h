#pragma once
// The definition window of one rewrite rule of a table or view: event,
// ALSO or INSTEAD, condition and action statements. An existing rule is
// dropped and created again in one transaction, so a failing CREATE leaves
// the old rule in place. A view's own SELECT rule is shown read-only.

#include "editors/define/qxdefine.h"
#include "ddl/rule.h"

class TNameBox;
class TqxRadioButton;

class TfrmRule : public TqxDefineFormOf<ddl::RuleDef>
{
    Q_OBJECT
public:
    static TfrmRule *Create(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName,
                            TOpenMode OpenMode, const QString &TableName);
    static void GetScript(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                          const QString &p_strTableName);

    TfrmRule(TfrmObject *AOwner, bool Visible);

    ddl::RuleDef CurrentDef() const;
    bool ReadOnly() const { return FLoaded.viewSelect && !IsNew(); }

    void rdoEventClick();

    TNameBox *cmbTable = nullptr;
    TqxRadioButton *rdoSelect = nullptr;
    TqxRadioButton *rdoInsert = nullptr;
    TqxRadioButton *rdoUpdate = nullptr;
    TqxRadioButton *rdoDelete = nullptr;
    TqxRadioButton *rdoAlso = nullptr;
    TqxRadioButton *rdoInstead = nullptr;
    TqxMemo *txtWhere = nullptr;
    TqxMemo *txtAction = nullptr;

protected:
    bool LoadDefine() override;
    bool FoundOnServer() override;
    void SaveControls() override;
    void CheckEntries() override;
    bool IsRecreate() override { return true; }
    void CheckUnchangedSinceRead() override;
    void GetSourceCreate(QStringList &S) override;
    void GetSourceDrop(QStringList &S) override;
    void ChangedIsNew() override;
    bool CanDelete() const override { return !IsNew() && !ReadOnly(); }
    bool DeleteOffersCascade() const override { return true; }
    QString DeleteSQL(bool Cascade) const override;
    void ShowCross() override;
    QString HistoryTable() const override;

private:
    void changed();
    // The relation of the rule: for a new rule the one picked in the
    // name bar, for an existing one the one it was opened with and read by
    // (never a box's text read back); its schema is Schema().
    QString RelTable() const;
    // The relation list holds the tables and then the views of the schema
    // in the schema box; it is read again when that schema changes.
    void fillTables();
    void schemaChanged();

    QString FTableName;
    QString FListedSchema;
    bool FListed = false;
    bool FWasNew = false;
};
