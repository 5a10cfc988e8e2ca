/*
 * Shows a table's, index's or constraint's storage settings in controls and turns the controls
 * back into a ddl::StorageDef and CREATE clauses. Init has to run first: it fixes the object kind
 * and the storage kinds offered, and ShowDefine then fills the controls and keeps what was loaded
 * in FLoaded. User actions reach the click and change handlers, which switch pages, swap the table
 * and TOAST fields and mark the holding form modified. CurrentDef lays the controls' values over a
 * copy of FLoaded, and GetSourceCreate chooses which of them become clauses. Save sets the
 * baseline that IsChanged and IsCreate compare with.
 */
#include "editors/frames/rstorage.h"

#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "shell/forms/qxforms.h"
#include "shell/controls/qxgrid.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_text.h"
#include "ddl/picklists.h"
#include "platform/base/objectkind.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Indexed by TStorageType, so the order must follow the enum: ptPartition is 1 and gives the
// Inherits text. The same texts are the entries of cmbStorageType and the keys GetStorageType
// compares, so two equal texts would make two kinds indistinguishable.
const char *const StorageTypeNames[3] = {qxwords::Standard, qxwords::Inherits, qxwords::TemporaryTable};

namespace {
// Runs parallel to ddl::vacuumParams(): entry 0 labels the "enabled" setting and entries 1 to 9
// label the number fields. Reordering one list without the other puts values under the wrong
// label.
const char *const kParamLabels[10] = {
    "自動バキュームデーモン", "VACUUMベースの境界値", "ANALYZEベースの境界値", "VACUUMスケール因数",
    "ANALYZEスケール因数", "VACUUMコスト・ディレイ", "VACUUMコスト・リミット", "最小フリーズ年数",
    "最大フリーズ年数", "テーブルフリーズ年数",
};
// Object names of the number fields, without an "enabled" entry, so index i here belongs to label
// i + 1 and parameter i + 1.
const char *const kTableEdits[9] = {
    "txtVacuumThreshold", "txtAnalyzeThreshold", "txtVacuumFactor", "txtAnalyzeFactor", "txtVaccumDelay",
    "txtVacuumLimit", "txtFreezeMin", "txtFreezeMax", "txtFreezeTable",
};
} // namespace

// Builds all three pages at once and connects the signals last. No values are loaded here; the
// pages stay generic until Init and ShowDefine run.
TfraStorage::TfraStorage(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("fraStorage"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("格納方法"), this));
    cmbStorageType = new TqxComboBox(this);
    cmbStorageType->setObjectName(QStringLiteral("cmbStorageType"));
    top->addWidget(cmbStorageType);
    top->addStretch(1);
    layout->addLayout(top);

    // The pages are switched by cmbStorageTypeChange. GetSourceCreate also looks at the current
    // page to decide which clauses apply, so the page and the chosen kind have to change together.
    pagStorage = new QStackedWidget(this);
    pagStorage->setObjectName(QStringLiteral("pagStorage"));
    layout->addWidget(pagStorage, 1);

    // plain storage: tablespace and autovacuum
    tabDefault = new QWidget(pagStorage);
    tabDefault->setObjectName(QStringLiteral("tabDefault"));
    auto *def = new QVBoxLayout(tabDefault);
    auto *tbs = new QHBoxLayout;
    tbs->addWidget(new QLabel(QStringLiteral("表領域"), tabDefault));
    cmbTBS = new TNameBox(tabDefault);
    cmbTBS->setObjectName(QStringLiteral("cmbTBS"));
    cmbTBS->setEditable(true);
    cmbTBS->setMaxVisibleItems(20);
    cmbTBS->setInsertPolicy(QComboBox::InsertAlphabetically);
    tbs->addWidget(cmbTBS, 1);
    def->addLayout(tbs);
    chkAutoVacuum = new TqxCheckBox(tabDefault);
    chkAutoVacuum->setObjectName(QStringLiteral("chkAutoVacuum"));
    chkAutoVacuum->setText(QStringLiteral("自動バキューム"));
    def->addWidget(chkAutoVacuum);
    grpAutoVacuum = new QGroupBox(tabDefault);
    grpAutoVacuum->setObjectName(QStringLiteral("grpAutoVacuum"));
    auto *grid = new QGridLayout(grpAutoVacuum);
    rdoVacuumTarget = new QGroupBox(QStringLiteral("バキューム対象"), grpAutoVacuum);
    rdoVacuumTarget->setObjectName(QStringLiteral("rdoVacuumTarget"));
    auto *tl = new QHBoxLayout(rdoVacuumTarget);
    rdoTargetTable = new QRadioButton(QString::fromUtf8(qxwords::Table), rdoVacuumTarget);
    rdoTargetToast = new QRadioButton(QStringLiteral("トーストテーブル"), rdoVacuumTarget);
    rdoTargetTable->setChecked(true);
    // which table's values are shown, not a value of the table
    for (QRadioButton *r : {rdoTargetTable, rdoTargetToast})
        r->setProperty(TqxForm::ViewChoice, true);
    tl->addWidget(rdoTargetTable);
    tl->addWidget(rdoTargetToast);
    grid->addWidget(rdoVacuumTarget, 0, 0, 1, 3);
    // Row 0 of the grid holds the target choice, so parameter i sits in row i + 1. Column 1 holds
    // the table's control and column 2 the TOAST table's; rdoVacuumTargetClick shows one column at
    // a time.
    for (int i = 0; i < 10; ++i) {
        auto *label = new QLabel(QString::fromUtf8(kParamLabels[i]), grpAutoVacuum);
        lblParams << label;
        grid->addWidget(label, i + 1, 0);
        if (i == 0) {
            // "enabled": grey = not set, ticked = on, unticked = off
            chkEnabled = new TqxCheckBox(grpAutoVacuum);
            chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
            chkEnabled->setTristate(true);
            chkToastEnabled = new TqxCheckBox(grpAutoVacuum);
            chkToastEnabled->setObjectName(QStringLiteral("chkToastEnabled"));
            chkToastEnabled->setTristate(true);
            grid->addWidget(chkEnabled, 1, 1);
            grid->addWidget(chkToastEnabled, 1, 2);
            // The "enabled" row has check boxes and adds nothing to txtTable or txtToast. Those
            // lists therefore start at parameter 1 and end up with nine fields against ten labels.
            continue;
        }
        auto *t = new TqxNumEdit(grpAutoVacuum);
        t->setObjectName(QString::fromLatin1(kTableEdits[i - 1]));
        auto *x = new TqxNumEdit(grpAutoVacuum);
        // Drops the leading "txt" and puts "txtToast" in its place: "txtFreezeMin" becomes
        // "txtToastFreezeMin".
        x->setObjectName(QStringLiteral("txtToast") + QString::fromLatin1(kTableEdits[i - 1]).mid(3));
        grid->addWidget(t, i + 1, 1);
        grid->addWidget(x, i + 1, 2);
        txtTable << t;
        txtToast << x;
    }
    def->addWidget(grpAutoVacuum);
    def->addStretch(1);
    pagStorage->addWidget(tabDefault);

    // temporary table: ON COMMIT
    tabTemporary = new QWidget(pagStorage);
    tabTemporary->setObjectName(QStringLiteral("tabTemporary"));
    auto *tmp = new QVBoxLayout(tabTemporary);
    grpOnCommit = new QGroupBox(QStringLiteral("データ保持期間"), tabTemporary);
    grpOnCommit->setObjectName(QStringLiteral("grpOnCommit"));
    auto *oc = new QVBoxLayout(grpOnCommit);
    rdoTransaction = new TqxRadioButton(grpOnCommit);
    rdoTransaction->setObjectName(QStringLiteral("rdoTransaction"));
    rdoTransaction->setText(QStringLiteral("コミット後にデータ削除"));
    rdoSession = new TqxRadioButton(grpOnCommit);
    rdoSession->setObjectName(QStringLiteral("rdoSession"));
    rdoSession->setText(QStringLiteral("セッション終了後にデータ削除"));
    oc->addWidget(rdoTransaction);
    oc->addWidget(rdoSession);
    tmp->addWidget(grpOnCommit);
    tmp->addStretch(1);
    pagStorage->addWidget(tabTemporary);

    // inheriting table: parents
    tabPartition = new QWidget(pagStorage);
    tabPartition->setObjectName(QStringLiteral("tabPartition"));
    auto *part = new QVBoxLayout(tabPartition);
    auto *bar = new QHBoxLayout;
    // Makes one tool button for the parent grid's bar; the hint serves as both text and tooltip.
    auto partButton = [this](const char *name, const QString &hint, int image) {
        auto *b = new QToolButton(tabPartition);
        b->setObjectName(QLatin1String(name));
        b->setText(hint);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        qxui::setImage(b, image);
        return b;
    };
    btnPartIns = partButton("btnPartIns", QStringLiteral("パーティションの追加"), 39);
    btnPartDel = partButton("btnPartDel", QStringLiteral("パーティションの削除"), 40);
    bar->addWidget(btnPartIns);
    bar->addWidget(btnPartDel);
    bar->addStretch(1);
    part->addLayout(bar);
    grdPartition = new TqxStringGrid(tabPartition);
    grdPartition->setObjectName(QStringLiteral("grdPartition"));
    grdPartition->setColCount(1);
    grdPartition->setFixedCols(0);
    // Row 0 is the header and row 1 the first empty entry. The handlers and CurrentDef rely on
    // parents starting at row 1.
    grdPartition->setRowCount(2);
    grdPartition->setColWidths(0, 389);
    // Rows are at least 18 pixels high and grow with the font: a font height of 10 gives 18, a
    // height of 20 gives 26.
    grdPartition->verticalHeader()->setDefaultSectionSize(qMax(18, grdPartition->fontMetrics().height() + 6));
    grdPartition->setCells(0, 0, QString::fromUtf8(qxwords::ParentTableName));
    // a parent is typed (schema.table as SQL writes it) or picked from the
    // list of the database's tables
    grdPartition->setEditStyles(0, gePickList);
    grdPartition->setOptions(grdPartition->Options() | goEditing);
    grdPartition->setGridMode(geAccess);
    // The object value is a row's tag: 0 marks a row that was not loaded, while ShowDefine tags
    // loaded parents from 1 upwards.
    grdPartition->setObjects(0, 1, 0);
    part->addWidget(grdPartition, 1);
    pagStorage->addWidget(tabPartition);
    pagStorage->setCurrentWidget(tabDefault);

    // activated and clicked fire for user actions and not for setCurrentIndex or setChecked. Code
    // that sets these controls itself must call the handler afterwards, as Init and ShowDefine do.
    connect(cmbStorageType, QOverload<int>::of(&QComboBox::activated), this, [this] { cmbStorageTypeChange(); });
    connect(chkAutoVacuum, &QCheckBox::clicked, this, [this] { chkAutoVacuumClick(); });
    connect(rdoTargetTable, &QRadioButton::clicked, this, [this] { rdoVacuumTargetClick(); });
    connect(rdoTargetToast, &QRadioButton::clicked, this, [this] { rdoVacuumTargetClick(); });
    // Unlike the signals around it, currentTextChanged also fires when code changes the text, so
    // filling the box in ShowDefine can mark the form modified too.
    connect(cmbTBS, &QComboBox::currentTextChanged, this, [this] { setModified(); });
    connect(chkEnabled, &QCheckBox::clicked, this, [this] { setModified(); });
    connect(chkToastEnabled, &QCheckBox::clicked, this, [this] { setModified(); });
    connect(rdoTransaction, &QRadioButton::clicked, this, [this] { setModified(); });
    connect(rdoSession, &QRadioButton::clicked, this, [this] { setModified(); });
    for (TqxNumEdit *e : txtTable + txtToast)
        connect(e, &QLineEdit::textEdited, this, [this] { setModified(); });
    connect(btnPartIns, &QToolButton::clicked, this, [this] { btnPartInsClick(); });
    connect(btnPartDel, &QToolButton::clicked, this, [this] { btnPartDelClick(); });
    // dropping the tablespace list down (by mouse or by key) refills it
    // from the server; the text in the box stays
    cmbTBS->OnDropDown = [this] {
        TqxForm *o = owner();
        if (!o || !o->OwnerForm())
            return;
        QStringList names;
        // If reading the names fails, the handler leaves before SetNames, and the list keeps the
        // entries it had.
        if (!qxui::guarded([&] { o->OwnerForm()->GetTBS(names); }))
            return;
        // each entry shows its name apart from its twins and keeps it whole
        SetNames(cmbTBS, names);
    };
    grdPartition->OnSetEditText = [this](TqxStringGrid *, int, int, const QString &) { setModified(); };
    grdPartition->OnEditChange = [this](TqxStringGrid *, int, int, const QString &) { setModified(); };
    grdPartition->OnGetPickListitems = [this](int ACol, int ARow, QStringList &Items) {
        // Cleared before the checks, so the header row, another column or a frame without an owner
        // gets an empty list rather than stale entries.
        Items.clear();
        TqxForm *o = owner();
        if (ACol != 0 || ARow <= 0 || !o || !o->OwnerForm())
            return;
        Items = ddl::qualifiedTableTexts(o->OwnerForm()->dbsMain, qxNameCase());
    };
}

// Looked up at every use instead of being stored. The result can be null, and callers test it, so
// the frame can also be built and filled without a holding form.
TqxForm *TfraStorage::owner() const
{
    return HoldingForm(this);
}

void TfraStorage::setModified()
{
    if (TqxForm *o = owner())
        o->SetModified(true);
}

QString TfraStorage::tableText() const
{
    return sqltext::quoteCatalogIdent(FSchema, qxNameCase()) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(FObjectName, qxNameCase());
}

// RefuseNoName answers true when it refuses the text, hence the negation. The kind is tested
// first, so for a temporary table the hidden box is not examined and cannot block the user.
bool TfraStorage::Check()
{
    // the temporary kind shows no tablespace box and keeps the one it has
    return GetStorageType() == ptTemp || !RefuseNoName(cmbTBS, QString());
}

TStorageType TfraStorage::GetStorageType() const
{
    // Compares the text, not the index, because Init offers different entries per object: index 1
    // is the temporary kind for a new table but the inheriting kind for an existing ordinary one.
    // An empty selection, as with an index or constraint, falls through to ptNormal.
    const QString t = cmbStorageType->currentText();
    if (t == QString::fromUtf8(StorageTypeNames[ptTemp]))
        return ptTemp;
    if (t == QString::fromUtf8(StorageTypeNames[ptPartition]))
        return ptPartition;
    return ptNormal;
}

// Sets the names and offers the storage kinds that the object can have. It may be called again:
// for a table the list is rebuilt, while for other kinds a later call updates the names and
// returns.
void TfraStorage::Init(const QString &Schema, const QString &ObjectName)
{
    FSchema = Schema;
    FObjectName = ObjectName;
    TableName = ObjectName;
    if (FObjType && *FObjType != ObjectKind::Table)
        return;
    IsInit = true;
    TqxForm *o = owner();
    // Without a holding form the frame behaves as for a new table.
    FObjType = o ? o->ObjType() : ObjectKind::Table;
    const bool isNew = o ? o->IsNew() : true;
    // Matches the text anywhere in the schema name, so a session's own schema such as pg_temp_3
    // counts as temporary.
    const bool tempSchema = FSchema.contains(QLatin1String("pg_temp"));
    cmbStorageType->clear();
    // The plain kind is left out just for an existing table in a temporary schema, whose one entry
    // is then the temporary kind. A new table gets plain, temporary and inheriting; another
    // existing table gets plain and inheriting.
    if (!(FObjType == ObjectKind::Table && !isNew && tempSchema))
        cmbStorageType->addItem(QString::fromUtf8(StorageTypeNames[ptNormal]));
    if (FObjType == ObjectKind::Table) {
        if (isNew)
            cmbStorageType->addItem(QString::fromUtf8(StorageTypeNames[ptTemp])),
                cmbStorageType->addItem(QString::fromUtf8(StorageTypeNames[ptPartition]));
        else if (tempSchema)
            cmbStorageType->addItem(QString::fromUtf8(StorageTypeNames[ptTemp]));
        else
            cmbStorageType->addItem(QString::fromUtf8(StorageTypeNames[ptPartition]));
        cmbStorageType->setCurrentIndex(0);
        cmbStorageTypeChange();
    } else {
        // No kind is selected for an index or constraint; GetStorageType reads that as ptNormal,
        // which leads to the tablespace page.
        cmbStorageType->setCurrentIndex(-1);
    }
}

// Brings the page and the visible groups in line with the selected kind. Init and ShowDefine call
// it as well as the user's choice, so loading also sets the owner's modified flag through the last
// line.
void TfraStorage::cmbStorageTypeChange()
{
    TqxForm *o = owner();
    const bool table = FObjType == ObjectKind::Table;
    btnPartIns->setEnabled(true);
    btnPartDel->setEnabled(true);
    // Hidden first and shown again just for a plain table, so an index or constraint sees the
    // tablespace box without the autovacuum settings.
    grpAutoVacuum->setVisible(false);
    switch (GetStorageType()) {
    case ptNormal:
        pagStorage->setCurrentWidget(tabDefault);
        grpAutoVacuum->setVisible(table);
        chkAutoVacuum->setVisible(table);
        break;
    case ptPartition:
        pagStorage->setCurrentWidget(tabPartition);
        break;
    case ptTemp:
        pagStorage->setCurrentWidget(tabTemporary);
        // An existing table in a temporary schema does not show the ON COMMIT choice; a new table
        // does, whatever its schema.
        grpOnCommit->setVisible((o && o->IsNew()) || !FSchema.contains(QLatin1String("pg_temp")));
        break;
    }
    setModified();
}

// Needs Init before it: until then FObjType is unset and compares unequal to Table, so the table
// controls would be skipped and the kind list would be empty.
void TfraStorage::ShowDefine(const ddl::StorageDef &loaded)
{
    TqxForm *o = owner();
    const bool table = FObjType == ObjectKind::Table;
    FLoaded = loaded;
    // an existing temporary table shows the temporary page
    const TStorageType kind =
        table && o && !o->IsNew() && FLoaded.persistence == QLatin1Char('t') ? ptTemp : ptNormal;
    if (table) {
        const ddl::RelOptions t = FLoaded.vacuumOptions(), x = FLoaded.toastVacuumOptions();
        // Ticked when either the table or its TOAST table has an autovacuum setting of its own.
        // CurrentDef drops both sets when the box is unticked, so a setting on the TOAST table
        // alone must tick it too.
        chkAutoVacuum->setChecked(!t.isEmpty() || !x.isEmpty());
        auto setEnabledBox = [](TqxCheckBox *box, const ddl::RelOptions &opts) {
            const QString k = QStringLiteral("autovacuum_enabled");
            box->setCheckState(!opts.contains(k) ? Qt::PartiallyChecked
                               : ddl::reloptionIsTrue(opts.value(k)) ? Qt::Checked : Qt::Unchecked);
        };
        setEnabledBox(chkEnabled, t);
        setEnabledBox(chkToastEnabled, x);
        const auto &params = ddl::vacuumParams();
        // Starts at 1 because parameter 0 is "enabled", shown by the check boxes above. Parameter
        // i goes to field i - 1, so the parameter list must not be longer than the nine fields
        // plus one. A parameter that is not set gives an empty text.
        for (int i = 1; i < params.size(); ++i) {
            const QString k = QLatin1String(params.at(i).option);
            txtTable[i - 1]->setText(ddl::plainNumberText(t.value(k)));
            txtToast[i - 1]->setText(ddl::plainNumberText(x.value(k)));
        }
        if (!FLoaded.hasToast && rdoTargetToast->isVisible()) {
            rdoTargetToast->hide();
            rdoTargetTable->setChecked(true);
    // which table's values are shown, not a value of the table
    for (QRadioButton *r : {rdoTargetTable, rdoTargetToast})
        r->setProperty(TqxForm::ViewChoice, true);
        }
        // setChecked above emits no clicked signal, so the enabled and visible states are brought
        // up to date here.
        chkAutoVacuumClick();
        // parents: one row each, tagged with its position, and an empty row
        grdPartition->setRowCount(FLoaded.parents.size() + 2);
        // Two parents give four rows: the header, rows 1 and 2 tagged 1 and 2, and the blank row 3
        // tagged 0.
        for (int i = 0; i < FLoaded.parents.size(); ++i) {
            grdPartition->setCells(0, i + 1, FLoaded.parents.at(i));
            grdPartition->setObjects(0, i + 1, i + 1);
        }
        const int last = FLoaded.parents.size() + 1;
        grdPartition->setCells(0, last, QString());
        grdPartition->setObjects(0, last, 0);
        grdPartition->setCurrentCell(0, 1);
    }
    // An empty tablespace is shown only if the object was found; otherwise the box keeps what it
    // holds, such as a name chosen for a new object.
    if (!FLoaded.tablespace.isEmpty() || FLoaded.found)
        SetPickedName(cmbTBS, FLoaded.tablespace);
    // An inheriting table opens on the plain page, with its parents already in the grid. A kind
    // that Init did not offer gives -1, which GetStorageType reads as ptNormal.
    const int idx = cmbStorageType->findText(QString::fromUtf8(StorageTypeNames[kind]));
    cmbStorageType->setCurrentIndex(idx);
    cmbStorageTypeChange();
}

void TfraStorage::chkAutoVacuumClick()
{
    const bool on = chkAutoVacuum->isChecked();
    if (rdoTargetTable->isChecked()) {
        rdoVacuumTarget->setEnabled(on);
        chkEnabled->setEnabled(on);
        for (TqxNumEdit *e : txtTable)
            e->setEnabled(on);
    } else {
        rdoVacuumTarget->setEnabled(on);
        chkToastEnabled->setEnabled(on);
        for (TqxNumEdit *e : txtToast)
            e->setEnabled(on);
    }
    // Must come after the loops: with the TOAST table selected they enable all nine fields, and
    // this call disables the two ANALYZE fields again.
    rdoVacuumTargetClick();
    setModified();
}

// Swaps the two columns, which share the same rows. Hidden fields keep their text, and CurrentDef
// reads both columns, so switching the target loses no input.
void TfraStorage::rdoVacuumTargetClick()
{
    const bool table = rdoTargetTable->isChecked();
    const bool on = chkAutoVacuum->isChecked();
    chkEnabled->setVisible(table);
    chkToastEnabled->setVisible(!table);
    for (int i = 0; i < txtTable.size(); ++i) {
        txtTable[i]->setVisible(table);
        txtToast[i]->setVisible(!table);
        txtTable[i]->setEnabled(on);
        // the TOAST table has no ANALYZE of its own
        const bool analyze = i == 1 || i == 3;
        txtToast[i]->setEnabled(on && !analyze);
    }
    // Labels 2 and 4 are the ANALYZE rows, fields 1 and 3 above; the labels are one ahead because
    // label 0 belongs to "enabled".
    lblParams[2]->setEnabled(table);
    lblParams[4]->setEnabled(table);
}

// Takes the present values as the baseline for IsChanged and IsCreate. A control added to the
// frame has to be added both here and in IsChanged. The table/TOAST choice is absent because it
// selects a view and is no setting.
void TfraStorage::Save()
{
    cmbStorageType->Save();
    rdoTransaction->Save();
    rdoSession->Save();
    cmbTBS->Save();
    chkAutoVacuum->Save();
    chkEnabled->Save();
    chkToastEnabled->Save();
    for (TqxNumEdit *e : txtTable + txtToast)
        e->Save();
    grdPartition->Save();
}

bool TfraStorage::IsChanged() const
{
    bool changed = cmbStorageType->IsChanged() || rdoTransaction->IsChanged() || rdoSession->IsChanged()
                || cmbTBS->IsChanged() || chkAutoVacuum->IsChanged() || chkEnabled->IsChanged()
                || chkToastEnabled->IsChanged() || grdPartition->IsChanged();
    for (const TqxNumEdit *e : txtTable + txtToast)
        changed = changed || e->IsChanged();
    return changed;
}

bool TfraStorage::IsCreate() const
{
    return rdoTransaction->IsChanged() || rdoSession->IsChanged();
}

ddl::StorageDef TfraStorage::CurrentDef() const
{
    // Starts from the loaded definition so that whatever the frame does not edit is carried over
    // unchanged.
    ddl::StorageDef d = FLoaded;
    // a tablespace's name whole, as the catalog or the user gives it (an
    // empty box names none); the temporary kind shows no tablespace box, so
    // the table keeps the one it has
    d.tablespace = GetStorageType() == ptTemp ? FLoaded.tablespace : PickedName(cmbTBS);
    // other storage parameters (fillfactor, ...) stay as they were
    for (const ddl::VacuumParam &p : ddl::vacuumParams()) {
        // All autovacuum parameters are taken out first and put back below from the controls.
        // Without this, clearing a field or unticking the main box would leave the loaded value in
        // place.
        d.options.remove(QLatin1String(p.option));
        d.toastOptions.remove(QLatin1String(p.option));
    }
    if (FObjType == ObjectKind::Table && chkAutoVacuum->isChecked()) {
        const auto &params = ddl::vacuumParams();
        auto put = [&](ddl::RelOptions &opts, TqxCheckBox *enabled, const QVector<TqxNumEdit *> &edits, bool toast) {
            // A grey box means not set, so the option is left out altogether rather than written
            // as false.
            if (enabled->checkState() != Qt::PartiallyChecked)
                opts.insert(QLatin1String(params.at(0).option),
                            enabled->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
            for (int i = 0; i < edits.size(); ++i) {
                // Fields 1 and 3 are the ANALYZE threshold and factor, which do not apply to a
                // TOAST table; text left in them is ignored.
                if (toast && (i == 1 || i == 3))
                    continue;
                const QString v = edits.at(i)->text().trimmed();
                // A blank field means not set. Field i belongs to parameter i + 1: a 50 in field 0
                // is stored under parameter 1.
                if (!v.isEmpty())
                    opts.insert(QLatin1String(params.at(i + 1).option), v);
            }
        };
        put(d.options, chkEnabled, txtTable, false);
        put(d.toastOptions, chkToastEnabled, txtToast, true);
    }
    d.parents.clear();
    // Skips the header row and blank entries and keeps the grid's order: rows "s.a", "  " and
    // "s.b" give the parents s.a and s.b.
    for (int r = 1; r < grdPartition->RowCount(); ++r) {
        const QString c = grdPartition->Cells(0, r).trimmed();
        if (!c.isEmpty())
            d.parents << c;
    }
    // For the other kinds, persistence and onCommit stay as loaded.
    if (GetStorageType() == ptTemp) {
        d.persistence = QLatin1Char('t');
        d.onCommit = rdoTransaction->isChecked() ? ddl::OnCommit::DeleteRows
                   : rdoSession->isChecked()     ? ddl::OnCommit::PreserveRows
                                                 : ddl::OnCommit::None;
    }
    return d;
}

// Storage clauses are written in text mode, or in any mode when the ShowStorageSource option is
// on. Without a holding form the option alone decides.
bool TfraStorage::gateOpen() const
{
    TqxForm *o = owner();
    return (o && o->SourceMode == smText) || qxOption.ShowStorageSource;
}

void TfraStorage::GetSourceCreate(QStringList &Source)
{
    TqxForm *o = owner();
    // Has to precede gateOpen, which reads SourceMode: a call coming from the table leaves text
    // mode, so the gate then depends on ShowStorageSource alone. The owner keeps the new mode
    // after the call.
    if (qxOption.flgCallFromTbl && o)
        o->SourceMode = smShow;
    if (!gateOpen())
        return;
    const bool text = o && o->SourceMode == smText;
    const bool isNew = o && o->IsNew();
    const ddl::StorageDef cur = CurrentDef();
    ddl::StorageDef def = cur;
    ddl::CreateClauseParts parts;
    if (pagStorage->currentWidget() == tabDefault) {
        // an existing object keeps the parents it has; a new one takes the grid's
        def.parents = isNew ? QStringList() : FLoaded.parents;
        // In text mode ScriptOption.Storage decides about the parameters, whether or not the
        // autovacuum box is ticked; in the other modes the box decides. The tablespace follows the
        // same option in text mode, but in either case needs a name in the box.
        parts.with = FObjType == ObjectKind::Table && ((!text && chkAutoVacuum->isChecked()) || (text && ScriptOption.Storage));
        parts.tablespace = (!text || ScriptOption.Storage) && !PickedName(cmbTBS).isEmpty();
        def.onCommit = ddl::OnCommit::None;
    } else if (pagStorage->currentWidget() == tabTemporary && FObjType == ObjectKind::Table) {
        // The temporary page of a table is the one branch that keeps def.onCommit; its parents and
        // tablespace are left out of the clauses.
        def.parents.clear();
        parts.with = false;
        parts.tablespace = false;
    } else {
        def.parents.clear();
        parts.with = false;
        parts.tablespace = false;
        def.onCommit = ddl::OnCommit::None;
    }
    if (FObjType != ObjectKind::Table) {
        parts.with = false;
        def.onCommit = ddl::OnCommit::None;
    }
    Source << ddl::createClauses(def, qxNameCase(), parts);
    // Adds a new object's parents from the grid, whichever page is showing, which is why
    // def.parents was emptied above. It needs a change since the last Save and at least one entry
    // that is not blank.
    if (isNew && grdPartition->IsChanged() && !cur.parents.isEmpty())
        Source << ddl::inheritsClause(cur.parents);
}

void TfraStorage::btnPartInsClick()
{
    grdPartition->setFocus();
    // Rows count from 0, so the old row count is the index of the row being added: with 2 rows the
    // new one is row 2. While blank, it adds no parent to CurrentDef.
    const int r = grdPartition->RowCount();
    grdPartition->setRowCount(r + 1);
    grdPartition->setCells(0, r, QString());
    grdPartition->setObjects(0, r, 0);
    grdPartition->setCurrentCell(0, r);
}

void TfraStorage::btnPartDelClick()
{
    grdPartition->setFocus();
    // Keeps the header and at least one row to type in: with just those two rows nothing is
    // deleted, nor when the header is the current row.
    if (grdPartition->RowCount() > 2 && grdPartition->Row() > 0)
        grdPartition->DeleteRow(grdPartition->Row());
    setModified();
}
