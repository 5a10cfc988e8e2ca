#pragma once
// The definition window of a schema: its owner and its two privileges
// (CREATE and USAGE) for public and for every role and user, each with its
// grant option. A change is written as ALTER SCHEMA ... OWNER TO and as the
// GRANT / REVOKE statements of what changed.

#include "editors/define/qxdefine.h"
#include "ddl/schema.h"

class TNameBox;
class QGroupBox;
class TqxCheckBox;
class TqxCheckListBox;

class TfrmSchema : public TqxDefineFormOf<ddl::SchemaDef>
{
    Q_OBJECT
public:
    TfrmSchema(QWidget *AOwner, const QString &ObjectName, TOpenMode OpenMode);
    static void GetScript(QWidget *AOwner, const QString &ObjectName, QIODevice *Stream);

    void Reload(QObject *Sender) override;
    bool DeleteOffersCascade() const override { return true; }
    // the schema is the object: pg_catalog's own window shows it only
    QString OwningSchema() const override { return ObjectName(); }
    QString DeleteSQL(bool Cascade) const override;

    // The grant table the check boxes stand for: public, then the roles,
    // then the users, each with its CREATE and USAGE cells.
    ddl::GrantTable ControlsGrants() const;

    TNameBox *cmbOwner = nullptr;
    QGroupBox *grpPublic = nullptr;
    TqxCheckBox *chkCreate = nullptr;
    TqxCheckBox *chkUsage = nullptr;
    TqxCheckListBox *chkRole = nullptr;
    TqxCheckListBox *chkUser = nullptr;

    void FillOwnerList();
    // Opens the role or user editor of the current line.
    void chkRoleDblClick();
    void chkUserDblClick();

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
    TfrmSchema(QWidget *AOwner, bool Visible);
    void build();
    void fillGrantees();
    void markModified();

};
