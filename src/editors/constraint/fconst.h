#pragma once
// The definition window of one table constraint: primary key, unique,
// foreign key, check or exclusion. Its DDL is ALTER TABLE ... ADD
// CONSTRAINT; an existing constraint is dropped and added again in one
// transaction, keeping what the window does not show (MATCH, deferral,
// NOT VALID, NO INHERIT, INCLUDE columns, an exclusion's predicate).

#include "editors/define/qxdefine.h"
#include "ddl/constraint.h"

class TNameBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TfraStorage;
class TqxListBox;
class TqxStringGrid;

class TfrmConst : public TqxDefineFormOf<ddl::ConstraintDef>
{
    Q_OBJECT
public:
    static const char *const ConstTypeNames[5];
    static const char *const ActionNames[5];

    static TfrmConst *Create(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName,
                             const QString &TableName);
    static void GetScript(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                          const QString &p_strTblNm);

    TfrmConst(TfrmObject *AOwner, bool Visible);

    ddl::ConstraintDef CurrentDef() const;
    QChar CurrentKind() const;

    void LoadTableColumns();
    void cmbConstTypeChange();
    void RefreshForeignGrid();
    int DeleteAction() const;
    int UpdateAction() const;

    TNameBox *cmbTableName = nullptr;
    TqxComboBox *cmbConstType = nullptr;
    QStackedWidget *pagType = nullptr;
    QWidget *tabPrimary = nullptr;
    QWidget *tabUnique = nullptr;
    QWidget *tabForeign = nullptr;
    QWidget *tabCheck = nullptr;
    QWidget *tabExclude = nullptr;
    QWidget *pnlColumns = nullptr;
    TqxListBox *lstIdxCol = nullptr;
    TqxListBox *lstTabCol = nullptr;
    QToolButton *btnInsAll = nullptr;
    QToolButton *btnIns = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *btnDelAll = nullptr;
    TNameBox *cmbRefSchema = nullptr;
    TNameBox *cmbRefTable = nullptr;
    TNameBox *cmbRefIndex = nullptr;
    QGroupBox *rdoDeleteAction = nullptr;
    QGroupBox *rdoUpdateAction = nullptr;
    TqxStringGrid *grdForeign = nullptr;
    TqxMemo *txtCheck = nullptr;
    TNameBox *cmbAccessMethod = nullptr;
    TqxStringGrid *grdExclude = nullptr;
    QToolButton *btnGridIns = nullptr;
    QToolButton *btnGridDel = nullptr;
    QWidget *tabStorage = nullptr;
    TfraStorage *fraStorage = nullptr;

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
    QString DeleteSQL(bool Cascade) const override;
    QString HistoryTable() const override;

private:
    void changed();
    // The tables of `schema` into a table box (none for no schema).
    void FillTables(TNameBox *box, const QString &schema);
    // The referenced table's indexes into cmbRefIndex.
    void FillRefIndexes();
    // The exclusion's access method takes no order, NULL order or operator
    // class (GiST, hash): those cells are not edited.
    bool ExcludeWithoutOrder() const;
    // The table of the constraint: an existing one's as read, a new one's
    // as picked (or as the window was opened for).
    QString tableName() const;
    void setAction(QGroupBox *group, QChar code);
    int actionIndex(const QGroupBox *group) const;
    void addColumns(bool all);
    void removeColumns(bool all);

    QString FTableName;
    QString FColumnsOf;
};
