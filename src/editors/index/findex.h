#pragma once
// The definition window of one index: a column index (key columns chosen
// from the table's columns) or an expression index (key elements as text),
// its access method, uniqueness, partial-index condition and tablespace.
// What ALTER INDEX can change (tablespace, storage parameters) is altered;
// any other change drops the index and creates it again in one transaction.
// Operator classes, order, NULLS placement, collations and INCLUDE columns
// of an existing index are kept as they are.

#include "editors/define/qxdefine.h"
#include "ddl/index.h"

class TNameBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class TfraStorage;
class TqxCheckBox;
class TqxListBox;

class TfrmIndex : public TqxDefineFormOf<ddl::IndexDef>
{
    Q_OBJECT
public:
    static const char *const IndexTypeNames[2];

    // The visible window; nullptr when the window is open already (it comes
    // to the front) or the index cannot be read.
    static TfrmIndex *Create(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName,
                             TOpenMode OpenMode, const QString &TableName);
    // Writes the CREATE INDEX script of the index into Stream.
    static void GetScript(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream);

    TfrmIndex(TfrmObject *AOwner, bool Visible);

    // The definition as the controls hold it now, and as it was loaded.
    ddl::IndexDef CurrentDef() const;
    int GetIndexType() const;

    void LoadTableColumns();
    void btnInsClick();
    void btnDelClick();
    void cmbIndexTypeChange();

    TNameBox *cmbTableOwner = nullptr;
    TNameBox *cmbTableName = nullptr;
    QLabel *lblTableName = nullptr;
    TqxComboBox *cmbIndexType = nullptr;
    TNameBox *cmbMethod = nullptr;
    TqxCheckBox *chkUnique = nullptr;
    TqxCheckBox *chkHash = nullptr;
    QStackedWidget *pagIndexType = nullptr;
    QWidget *tabNormal = nullptr;
    QWidget *tabFunc = nullptr;
    TqxListBox *lstIdxCol = nullptr;
    TqxListBox *lstTabCol = nullptr;
    QToolButton *btnIns = nullptr;
    QToolButton *btnDel = nullptr;
    TqxMemo *txtFunc = nullptr;
    TqxStrEdit *txtWhere = nullptr;
    QWidget *tabStorage = nullptr;
    TfraStorage *fraStorage = nullptr;

protected:
    bool LoadDefine() override;
    bool FoundOnServer() override;
    void SaveControls() override;
    void CheckEntries() override;
    bool IsRecreate() override;
    void CheckUnchangedSinceRead() override;
    void GetSourceCreate(QStringList &S) override;
    void GetSourceAlter(QStringList &S) override;
    void GetSourceDrop(QStringList &S) override;
    void ChangedIsNew() override;
    bool CanDelete() const override;
    QString DeleteSQL(bool Cascade) const override;

private:
    void changed();
    QString listText() const;
    QString tablespaceText() const;

    QString FTableName;
    QString FlstIdxColSave;
    QString FtxtFuncSave;
    QString FDefaultTBS;
    QString FColumnsOf;   // schema "." table whose columns lstTabCol shows
};
