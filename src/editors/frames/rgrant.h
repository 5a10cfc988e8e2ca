#pragma once
// The privilege frame: for one table, view, function, type or sequence, which
// users and roles hold which privileges, edited for one or several grantees
// at once, and the REVOKE / GRANT statements for what changed. The frame
// reads the access list itself and runs no statement: the window that holds
// it puts the statements into its own DDL.

#include "ddl/acl.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QRadioButton;
class TfrmObject;
class TqxCheckListBox;
class TqxForm;
class TqxListItem;
class TqxListView;

class TfraGrant : public QWidget
{
    Q_OBJECT
public:
    explicit TfraGrant(QWidget *AOwner = nullptr);

    // Loads the grid for the object of the holding window's kind. Functions
    // are found by oid (typLst: their argument type list; routineKind: the
    // routine's pg_proc kind letter, 'p' for a procedure); a type whose kind
    // letter is "p" cannot be edited.
    void ShowData(const QString &Schema, const QString &ObjName, quint32 pintOid = 0,
                  const QString &pstrTypLst = QString(), const QString &pstrDataType = QString(),
                  QChar routineKind = QLatin1Char('f'));
    // The statements for every changed cell, each followed by a ";" line.
    void GetSource(QStringList &S) const;
    // A statement for every cell of every row shown, for the object as a TYPE.
    void GetSourceReregist(QStringList &S) const;

    // Controls.
    QGroupBox *rdoShowMode = nullptr;
    QRadioButton *rdoGranted = nullptr;   // "権限付与済みのユーザーのみ表示"
    QRadioButton *rdoAll = nullptr;       // "全てのユーザーを表示"
    QGroupBox *grpGrantOption = nullptr;
    TqxCheckListBox *chkGrant = nullptr;
    QLabel *lblComment = nullptr;
    TqxListView *lstGrant = nullptr;

    const ddl::GrantTable &Table() const { return FTable; }

    // Event handlers (also called by tests as a user's action would).
    void rdoShowModeClick();
    void lstGrantSelectItem();
    void lstGrantClick();
    void chkGrantClick();

private:
    TqxForm *ownerWindow() const;
    void rebuildColumns(bool keywords);
    static int rowOf(const TqxListItem *item);
    void refreshRow(TqxListItem *item);
    QString objectText() const;

    TfrmObject *FOwnerForm = nullptr;
    ObjectKind::Code FObjType = ObjectKind::None;
    QString FSchema;
    QString FObjName;
    quint32 L_intOID = 0;
    QString L_strTypLst;
    QChar FRoutineKind = QLatin1Char('f');
    QString L_strDataType;
    ddl::GrantTable FTable;
};
