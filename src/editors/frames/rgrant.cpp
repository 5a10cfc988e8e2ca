/*
 * Shows and edits who holds which privileges on an object. ShowData fills FTable with one row per
 * user and role, overlays the object's ACL and lists the rows; selecting rows sets the check boxes
 * from the table, and clicking a box writes back to it. FTable is the state that counts: the list
 * only displays it, and GetSource and GetSourceReregist build their statements from it, so both
 * need a ShowData first.
 */
#include "editors/frames/rgrant.h"
#include "core/ui/qxnamebox.h"

#include "core/sql/qxsub_text.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/forms/qxforms.h"
#include "platform/base/objectkind.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds the mode buttons, the check list and the grantee list, then connects them. The check list
// starts disabled because its boxes mean nothing until a grantee is selected.
TfraGrant::TfraGrant(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("fraGrant"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);

    rdoShowMode = new QGroupBox(QStringLiteral(" 表示対象 "), pnlTop);
    rdoShowMode->setObjectName(QStringLiteral("rdoShowMode"));
    auto *modeLayout = new QVBoxLayout(rdoShowMode);
    rdoGranted = new QRadioButton(QStringLiteral("権限付与済みのユーザーのみ表示"), rdoShowMode);
    rdoAll = new QRadioButton(QStringLiteral("全てのユーザーを表示"), rdoShowMode);
    rdoGranted->setChecked(true);
    modeLayout->addWidget(rdoGranted);
    modeLayout->addWidget(rdoAll);
    top->addWidget(rdoShowMode);

    grpGrantOption = new QGroupBox(QStringLiteral(" 選択したユーザーの権限 / GRANT OPTION "), pnlTop);
    grpGrantOption->setObjectName(QStringLiteral("grpGrantOption"));
    auto *grpLayout = new QVBoxLayout(grpGrantOption);
    chkGrant = new TqxCheckListBox(grpGrantOption);
    chkGrant->setObjectName(QStringLiteral("chkGrant"));
    chkGrant->setEnabled(false);
    chkGrant->setAllowGrayed(false);
    grpLayout->addWidget(chkGrant);
    top->addWidget(grpGrantOption, 1);
    layout->addWidget(pnlTop);

    lblComment = new QLabel(QStringLiteral("　* : 権限付与済　G : GRANT OPTION　"), this);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    layout->addWidget(lblComment);

    lstGrant = new TqxListView(this);
    lstGrant->setObjectName(QStringLiteral("lstGrant"));
    // Several grantees can be changed at once; chkGrantClick applies the boxes to each selected
    // row.
    lstGrant->setMultiSelect(true);
    lstGrant->setSortID(0);
    ShowNamesWhole(lstGrant, 0);   // the grantees as the catalog holds them
    layout->addWidget(lstGrant, 1);

    // Connected to clicked, not toggled: switching from one radio button to the other toggles both
    // and would reload twice.
    connect(rdoGranted, &QRadioButton::clicked, this, &TfraGrant::rdoShowModeClick);
    connect(rdoAll, &QRadioButton::clicked, this, &TfraGrant::rdoShowModeClick);
    connect(lstGrant->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { lstGrantSelectItem(); });
    connect(lstGrant, &QAbstractItemView::clicked, this, [this] { lstGrantClick(); });
    // Both box columns share one handler, since it reads the left and right state of every
    // privilege anew and need not know which box was clicked.
    chkGrant->OnClickCheckL = [this](QObject *) { chkGrantClick(); };
    chkGrant->OnClickCheckR = [this](QObject *) { chkGrantClick(); };
}

TqxForm *TfraGrant::ownerWindow() const
{
    return HoldingForm(this);
}

// One column for the name and one per privilege, so privilege i stands in column i + 1.
// FTable.privileges must be set before the call. ShowData calls it first with the letters and,
// once the ACL is read, with the keywords.
void TfraGrant::rebuildColumns(bool keywords)
{
    lstGrant->ClearColumns();
    lstGrant->AddColumn(QString::fromUtf8(qxwords::UserName), 200);
    for (const ddl::Privilege &p : FTable.privileges)
        lstGrant->AddColumn(keywords ? p.keyword : QString(p.letter), 90, Qt::AlignHCenter);
}

// Relies on the kind, names, argument types and routine kind that the last ShowData stored.
QString TfraGrant::objectText() const
{
    return ddl::grantObjectText(FObjType, FSchema, FObjName, qxNameCase(), L_strTypLst, FRoutineKind);
}

// Each list item carries the number of its row in the grant table: a header
// click sorts the items, never the table, so an item's place in the list
// says nothing about whose privileges it shows.
int TfraGrant::rowOf(const TqxListItem *item)
{
    // The stored number is the row index plus one: row 0 is kept as 1, and an item with no data
    // gives -1, which the callers reject together with indexes past the end.
    return int(reinterpret_cast<quintptr>(item->Data())) - 1;
}

// Copies a table row into its list item. It must be called after each change to the row, as the
// list does not follow the table by itself.
void TfraGrant::refreshRow(TqxListItem *item)
{
    const int row = rowOf(item);
    if (row < 0 || row >= FTable.rows.size())
        return;
    const ddl::GrantRow &r = FTable.rows.at(row);
    // shown: the current states; kept after them: the states as loaded
    item->setSubItems(r.current + r.loaded);
}

// The order matters: privileges before the columns made from them, rows before the ACL is applied
// to them, the filter after that, and list items last because they store row numbers.
void TfraGrant::ShowData(const QString &Schema, const QString &ObjName, quint32 pintOid,
                         const QString &pstrTypLst, const QString &pstrDataType, QChar routineKind)
{
    TqxForm *owner = ownerWindow();
    if (!owner || !owner->OwnerForm())
        return;
    L_intOID = pintOid;
    L_strTypLst = pstrTypLst;
    FRoutineKind = routineKind;
    FOwnerForm = owner->OwnerForm();
    FSchema = Schema;
    FObjName = ObjName;
    FObjType = owner->ObjType();
    // Kept for types only; the value "p" makes lstGrantSelectItem leave the check boxes disabled.
    if (FObjType == ObjectKind::Type)
        L_strDataType = pstrDataType;

    // Starts from an empty table, so changes made in the frame since the last load are dropped.
    FTable = ddl::GrantTable();
    FTable.objType = FObjType;
    FTable.privileges = ddl::privilegesOf(FObjType);

    lstGrant->BeginUpdate();
    // Ends the list's update on every way out, also when a server call throws.
    struct EndUpdate {
        TqxListView *l;
        ~EndUpdate() { l->EndUpdate(); }
    } end{lstGrant};

    rebuildColumns(false);
    chkGrant->clear();
    for (const ddl::Privilege &p : FTable.privileges)
        chkGrant->addItem(p.text);
    lstGrant->ClearItems();

    const QString me = FOwnerForm->dbsMain.param(QStringLiteral("User_Name"));
    QStringList users, roles;
    FOwnerForm->GetUser(users, true);
    FOwnerForm->GetRole(roles);
    auto addRow = [this](const QString &name, ObjectKind::Code image) {
        ddl::GrantRow r;
        r.name = name;
        r.imageIndex = image;
        FTable.rows << r;
    };
    // The user of this connection gets a different icon from the other users.
    for (const QString &u : users)
        addRow(u, u == me ? ObjectKind::Users : ObjectKind::User);
    for (const QString &r : roles)
        addRow(r, ObjectKind::Role);

    if (!FTable.privileges.isEmpty()) {
        const ddl::ObjectAcl acl = ddl::loadObjectAcl(FOwnerForm->dbsMain, FObjType, Schema, ObjName, pintOid);
        ddl::applyAcl(FTable, acl);
    } else {
        // This kind has no privileges to read, so the rows get empty state lists and their items
        // no further cells.
        for (ddl::GrantRow &r : FTable.rows)
            r.current.clear(), r.loaded.clear();
    }

    rebuildColumns(true);
    if (rdoGranted->isChecked()) {
        // Runs from the end so that a removal does not shift rows still to be checked. The rows
        // leave FTable itself, not just the display, so the statements are built without them in
        // this mode.
        for (int i = FTable.rows.size() - 1; i >= 0; --i)
            if (!FTable.rows.at(i).marked)
                FTable.rows.removeAt(i);
    }
    for (int i = 0; i < FTable.rows.size(); ++i) {
        const ddl::GrantRow &r = FTable.rows.at(i);
        TqxListItem *item = lstGrant->AddItem(r.name, {}, r.imageIndex);
        // Plus one, so that an item without data can be told from row 0; rowOf takes it off again.
        item->setData(reinterpret_cast<void *>(quintptr(i + 1)));
        refreshRow(item);
    }
    // The new items are not selected yet; lstGrantSelectItem enables the boxes again when one is.
    chkGrant->setEnabled(false);
}

// Appends to S and keeps what the caller has already put there.
void TfraGrant::GetSource(QStringList &S) const
{
    S << ddl::grantStatements(FTable, objectText(), qxNameCase());
}

void TfraGrant::GetSourceReregist(QStringList &S) const
{
    S << ddl::reregistStatements(FTable, FSchema, FObjName, qxNameCase());
}

void TfraGrant::rdoShowModeClick()
{
    // The holding window reloads the page shown (asking first when it is
    // modified), which loads the frame again in the new mode.
    if (TqxForm *owner = ownerWindow())
        owner->Reload(this);
}

// Sums up the selected rows in the check boxes: left for holding a privilege, right for the grant
// option. A box is ticked when all rows have it, empty when none has, grey when only some do.
void TfraGrant::lstGrantSelectItem()
{
    // Returns before enabling anything, so the boxes stay disabled as ShowData left them.
    if (L_strDataType == QLatin1String("p"))
        return;
    const QList<TqxListItem *> sel = lstGrant->SelectedItems();
    // the privileges of an object the window may only show are shown, not changed
    const TqxForm *owner = ownerWindow();
    chkGrant->setEnabled(!sel.isEmpty() && (!owner || owner->MayChangeObject()));
    if (sel.isEmpty())
        return;
    const int j = sel.size();
    for (int i = 0; i < FTable.privileges.size(); ++i) {
        int held = 0, option = 0;
        for (TqxListItem *item : sel) {
            const int row = rowOf(item);
            if (row < 0 || row >= FTable.rows.size())
                continue;
            // value(i) gives an empty string for a row with fewer states than privileges, which
            // counts as not held.
            const QString c = FTable.rows.at(row).current.value(i);
            if (!c.isEmpty())
                ++held;
            if (c == QLatin1String("G"))
                ++option;
        }
        // With three rows holding "*", "G" and nothing, held is 2 and option 1, so both boxes turn
        // grey. With "G" in all three both are 3 and ticked, because "G" counts as held too.
        auto state = [j](int n) { return n == 0 ? cbUnchecked : n == j ? cbChecked : cbGrayed; };
        chkGrant->setStateL(i, state(held));
        chkGrant->setStateR(i, state(option));
    }
    // Whether the right boxes may be used depends on the same selection, so it is settled here as
    // well, for changes made by keyboard too.
    lstGrantClick();
}

// When public is selected along with others the right boxes stay enabled for their sake, and
// chkGrantClick keeps public at "*".
void TfraGrant::lstGrantClick()
{
    const QList<TqxListItem *> sel = lstGrant->SelectedItems();
    if (sel.isEmpty())
        return;
    // public alone cannot be given a grant option
    const bool onlyPublic = sel.size() == 1 && sel.first()->Caption() == QLatin1String("public");
    for (int i = 0; i < chkGrant->count(); ++i)
        chkGrant->setItemEnabledR(i, !onlyPublic);
}

// Applies the boxes of all privileges, not just the clicked one, to each selected row. A grey box
// changes nothing, which is what keeps the differing states of a mixed selection when another
// privilege is clicked.
void TfraGrant::chkGrantClick()
{
    if (TqxForm *owner = ownerWindow())
        owner->SetModified(true);
    const QList<TqxListItem *> sel = lstGrant->SelectedItems();
    for (TqxListItem *item : sel) {
        const int row = rowOf(item);
        if (row < 0 || row >= FTable.rows.size())
            continue;
        ddl::GrantRow &r = FTable.rows[row];
        const bool isPublic = r.name == QLatin1String("public");
        for (int i = 0; i < FTable.privileges.size() && i < chkGrant->count(); ++i) {
            switch (chkGrant->StateL(i)) {
            case cbUnchecked:
                r.current[i].clear();
                break;
            case cbChecked:
                // a grant option some of the selected rows hold (right box
                // grey) survives; an unticked right box takes it away
                if (r.current[i].isEmpty() || chkGrant->StateR(i) == cbUnchecked)
                    r.current[i] = QStringLiteral("*");
                break;
            default:
                break;
            }
            // Comes after the left box has been applied, so a ticked right box has the last word
            // and raises "*" or an empty state to "G".
            if (chkGrant->StateR(i) == cbChecked)
                r.current[i] = isPublic ? QStringLiteral("*") : QStringLiteral("G");
        }
        // The table row is complete by now; this brings the list in line with it.
        refreshRow(item);
    }
}
