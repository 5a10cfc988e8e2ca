#pragma once
// The storage frame of the table, index and constraint windows: storage kind
// (plain, inheriting, temporary), tablespace, ON COMMIT of a new temporary
// table, parent tables and the autovacuum parameters of a table and of its
// TOAST table. It reads its values from the catalogs and writes CREATE
// clauses and ALTER statements; the holding window runs them.

#include "ddl/storage.h"
#include "platform/base/objectkind.h"

#include <QWidget>

#include <optional>

class TNameBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TqxCheckBox;
class TqxComboBox;
class TqxForm;
class TqxNumEdit;
class TqxRadioButton;
class TqxStringGrid;

enum TStorageType { ptNormal, ptPartition, ptTemp };
extern const char *const StorageTypeNames[3];

class TfraStorage : public QWidget
{
    Q_OBJECT
public:
    explicit TfraStorage(QWidget *AOwner = nullptr);

    QString TableName;
    bool IsInit = false;

    void Init(const QString &Schema, const QString &ObjectName);
    // Shows the storage the owner window read with its definition (the
    // window's one read of the catalog; nothing is read again here).
    void ShowDefine(const ddl::StorageDef &loaded);
    void Save();
    // Whether any setting differs from the last Save.
    bool IsChanged() const;
    // A change that needs the object made again (the ON COMMIT choice of a
    // temporary table); a new tablespace is moved by ALTER instead.
    bool IsCreate() const;
    // False, once it has said what is wrong with it, for a tablespace typed
    // that names nothing (an unclosed quote ...), so the statement never goes
    // without the clause the user meant; the owner shows the frame's page. A
    // blank box names no tablespace and passes.
    bool Check();
    TStorageType GetStorageType() const;

    void GetSourceCreate(QStringList &Source);

    // The storage settings as the controls hold them now, and as loaded.
    ddl::StorageDef CurrentDef() const;
    const ddl::StorageDef &LoadedDef() const { return FLoaded; }

    // Controls.
    TqxComboBox *cmbStorageType = nullptr;
    QStackedWidget *pagStorage = nullptr;
    QWidget *tabDefault = nullptr;
    QWidget *tabTemporary = nullptr;
    QWidget *tabPartition = nullptr;
    TNameBox *cmbTBS = nullptr;
    TqxCheckBox *chkAutoVacuum = nullptr;
    QGroupBox *grpAutoVacuum = nullptr;
    QGroupBox *rdoVacuumTarget = nullptr;
    QRadioButton *rdoTargetTable = nullptr;
    QRadioButton *rdoTargetToast = nullptr;
    TqxCheckBox *chkEnabled = nullptr;
    TqxCheckBox *chkToastEnabled = nullptr;
    QVector<TqxNumEdit *> txtTable;  // the nine parameters after "enabled", in order
    QVector<TqxNumEdit *> txtToast;
    QVector<QLabel *> lblParams;
    QGroupBox *grpOnCommit = nullptr;
    TqxRadioButton *rdoTransaction = nullptr;
    TqxRadioButton *rdoSession = nullptr;
    QToolButton *btnPartIns = nullptr;
    QToolButton *btnPartDel = nullptr;
    TqxStringGrid *grdPartition = nullptr;

    // Handlers.
    void cmbStorageTypeChange();
    void chkAutoVacuumClick();
    void rdoVacuumTargetClick();
    void btnPartInsClick();
    void btnPartDelClick();

private:
    TqxForm *owner() const;
    void setModified();
    QString tableText() const;
    bool gateOpen() const;

    std::optional<ObjectKind::Code> FObjType; // unset until the first Init
    QString FSchema;
    QString FObjectName;
    ddl::StorageDef FLoaded;
};
