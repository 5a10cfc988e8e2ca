#pragma once
// The dialog of displayed schemas: which schemas of a database the object
// list's tree shows in its "設定" display mode. The ticked schemas are kept
// per database under the OBJECTTREE key, value Schema, one name a line.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class TObjectListPart;

class TfrmProject : public QDialog
{
public:
    // Shows the dialog modally for the database of AOwner (ProjectName is not
    // used); true when the user pressed OK, which has saved the list.
    static bool ShowWindow(TObjectListPart *AOwner, const QString &ProjectName);
    // The same for a database and its schema list.
    static bool ShowWindow(QWidget *parent, const QString &database, const QStringList &schemas);

    explicit TfrmProject(QWidget *parent = nullptr);

    QListWidget *chkUserList;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void btnOkClick();
    void btnCancelClick();

private:
    void LoadDisplaySchemas(const QString &database);
    void SaveDisplaySchemas(const QString &database);
};

namespace objlist {
// The registry path of a database's tree settings.
QString ObjectTreeKey(const QString &database);
// The configured schema names of a database (empty when none are stored; the
// key is not created).
QStringList LoadConfiguredSchemas(const QString &database);
} // namespace objlist

