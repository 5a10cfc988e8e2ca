/*
 * Edits a sequence: its limits, increment, cache, owning column and position. LoadDefine fills the
 * controls from FLoaded, SaveControls makes them the baseline, and ControlsDef reads them back
 * into a definition that is written as a create or compared for an alter. Compile has its own flow
 * here, because the position is set by a separate call inside the transaction and not by the alter
 * text. FFilling keeps the signals of code that fills controls from counting as edits.
 * g_blnNextVal is raised once a sequence was advanced or set, and only then does LoadDefine ask
 * for the current value.
 */
#include "editors/seq/fseq.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/fddlpreview.h"
#include "platform/base/qxwords.h"
#include "shell/forms/qxwinpos.h"
#include "shell/objectlist/fobject.h"
#include "ddl/lookup.h"
#include "ddl/objectops.h"
#include "editors/frames/rcross.h"
#include "editors/frames/rgrant.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_text.h"
#include "ddl/scriptcache.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

TfrmSeq::TfrmSeq(QWidget *AOwner, bool Visible) : TqxDefineFormOf(AOwner, QStringLiteral("SEQUENCE - "), 3, Visible)
{
    SetSizeKey(QStringLiteral("SEQ"), true);
    SetObjType(ObjectKind::Sequence);
    build();
}

TfrmSeq::TfrmSeq(QWidget *AOwner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode)
    : TfrmSeq(AOwner, true)
{
    setObjectName(QStringLiteral("frmSeq"));
    FormCreated();
    SetFormImage(this, ObjectKind::Sequence);
    Open(Schema, ObjectName, OpenMode);
}

void TfrmSeq::GetScript(QWidget *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream)
{
    // the text an unedited window writes, without building one
    TfrmObject *session = ScriptSession(AOwner);
    // catalog names as the list read them, blanks at either end included
    const QString &schema = Schema, &name = ObjectName;
    // A definition held in the script cache is used first; the server is read through the callback
    // given for the case that none is held.
    const ddl::SequenceDef *held = session->ScriptCache ? session->ScriptCache->sequence(schema, name) : nullptr;
    const ddl::SequenceDef def =
        ScriptDefinition(held, [&] { return ddl::loadSequenceDef(session->dbsMain, schema, name, qxNameCase()); });
    const QString prefix = SchemaPrefix(schema, session->SessionSchema(), smText);
    // Written together with the table whose column owns it (a serial): the
    // table's script makes it for the column default and gives it its owner,
    // so this one must work before or after that script.
    // Written on its own ahead of the table whose column owns it, in the
    // same output: that table's script gives it its owner.
    const ddl::ScriptPlan *plan = session->ScriptCache ? session->ScriptCache->plan() : nullptr;
    // The plan lists sequences by schema and name joined with a \x01 character, so the key here
    // must be built the same way. A match is written without its owner, because the owning table
    // does not exist yet at that point of the output.
    if (plan && def.owned() && plan->sequencesAhead.contains(schema + QLatin1Char('\x01') + name)) {
        // A copy is changed because def may stand for a definition that others go on using.
        ddl::SequenceDef free = def;
        free.ownedTable.clear();
        free.ownedColumn.clear();
        WriteScriptLines(ddl::sequenceCreateSQL(free, prefix, qxNameCase()), Stream);
    } else if (held && def.owned() && session->ScriptCache->table(schema, def.ownedTable))
        WriteScriptLines(ddl::sequenceScriptBesideOwner(def, prefix, qxNameCase()), Stream);
    else
        WriteScriptLines(ddl::sequenceCreateSQL(def, prefix, qxNameCase()), Stream);
}

void TfrmSeq::build()
{
    actInc = new QAction(QStringLiteral("加算(&I)"), this);
    actInc->setObjectName(QStringLiteral("actInc"));
    actInc->setToolTip(QStringLiteral("SEQUENCEの現在値に増分値を加算します。"));
    tolMain->insertAction(actReload, actInc);
    AddGrantPage();
    AddCrossPage();

    auto *g = new QGridLayout(tabDefine);
    int r = 0;
    // Makes a number field that reports its edits. Only the cache size refuses a minus sign;
    // positions, limits and the increment may be negative.
    auto num = [this](const char *name, bool minus) {
        auto *e = new TqxNumEdit(tabDefine);
        e->setObjectName(QString::fromLatin1(name));
        e->setAllowMinus(minus);
        connect(e, &QLineEdit::textChanged, this, [this] { markModified(); });
        return e;
    };
    auto check = [this](const char *name, const QString &text) {
        auto *c = new TqxCheckBox(tabDefine);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(text);
        // Qt emits clicked for the user's clicks but not for setChecked, so code that ticks these
        // boxes has to bring the enabled states up to date itself, as build and SaveControls do.
        connect(c, &QCheckBox::clicked, this, [this] {
            enableControls();
            markModified();
        });
        return c;
    };
    g->addWidget(new QLabel(QStringLiteral("現 在 値"), tabDefine), r, 0);
    pnlCurrent = new QLabel(tabDefine);
    pnlCurrent->setObjectName(QStringLiteral("pnlCurrent"));
    pnlCurrent->setFrameShape(QFrame::StyledPanel);
    g->addWidget(pnlCurrent, r++, 1);
    lblLastNo = new QLabel(QStringLiteral("最終番号"), tabDefine);
    g->addWidget(lblLastNo, r, 0);
    txtLastNo = num("txtLastNo", true);
    g->addWidget(txtLastNo, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("範囲(最小)"), tabDefine), r, 0);
    txtMin = num("txtMin", true);
    g->addWidget(txtMin, r, 1);
    chkNoMin = check("chkNoMin", QStringLiteral("NoMinValue"));
    g->addWidget(chkNoMin, r++, 2);
    g->addWidget(new QLabel(QStringLiteral("　　(最大)"), tabDefine), r, 0);
    txtMax = num("txtMax", true);
    g->addWidget(txtMax, r, 1);
    chkNomax = check("chkNomax", QStringLiteral("NoMaxValue"));
    g->addWidget(chkNomax, r++, 2);
    g->addWidget(new QLabel(QStringLiteral("増　　分"), tabDefine), r, 0);
    txtInc = num("txtInc", true);
    g->addWidget(txtInc, r++, 1);
    chkCycle = check("chkCycle", QStringLiteral("繰り返し"));
    g->addWidget(chkCycle, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("キャッシュサイズ"), tabDefine), r, 0);
    txtCache = num("txtCache", false);
    g->addWidget(txtCache, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("関連付け"), tabDefine), r, 0);
    cmbTable = new TNameBox(tabDefine);
    cmbTable->setObjectName(QStringLiteral("cmbTable"));
    cmbTable->setEditable(true);
    g->addWidget(cmbTable, r, 1);
    cmbColumn = new TNameBox(tabDefine);
    cmbColumn->setObjectName(QStringLiteral("cmbColumn"));
    cmbColumn->setEditable(true);
    g->addWidget(cmbColumn, r, 2);
    chkOwned = check("chkOwned", QStringLiteral("NONE"));
    g->addWidget(chkOwned, r++, 3);
    g->setRowStretch(r, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);

    // initial values: those of a new sequence
    FFilling = true;
    txtLastNo->setText(QStringLiteral("1"));
    txtMin->setText(QStringLiteral("1"));
    chkNoMin->setChecked(true);
    txtMax->setText(QStringLiteral("9223372036854775807"));
    chkNomax->setChecked(true);
    txtInc->setText(QStringLiteral("1"));
    txtCache->setText(QStringLiteral("1"));
    chkOwned->setChecked(true);
    FFilling = false;
    enableControls();

    // A table and column picked in one schema mean nothing in another, so both are emptied when
    // the schema changes.
    connect(cmbSchema, &QComboBox::currentTextChanged, this, [this] {
        if (FFilling)
            return;
        cmbTable->setCurrentText(QString());
        cmbColumn->setCurrentText(QString());
    });
    connect(cmbTable, &QComboBox::currentTextChanged, this, [this] {
        if (FFilling)
            return;
        // The old column belongs to the table that was left, so it is cleared before the columns
        // of the new one are read.
        cmbColumn->setCurrentText(QString());
        qxui::guarded([this] { FillColumnList(); });
        markModified();
    });
    connect(cmbColumn, &QComboBox::currentTextChanged, this, [this] { markModified(); });
    // The lists are read when they drop down, so they show what the
    // schema holds now.
    cmbTable->OnDropDown = [this] { qxui::guarded([this] { FillTableList(); }); };
    cmbColumn->OnDropDown = [this] { qxui::guarded([this] { FillColumnList(); }); };
    connect(actInc, &QAction::triggered, this, [this] { qxui::guarded([this] { actIncExecute(); }); });
}

// Advancing is switched off as soon as something is edited, because actIncExecute shows the
// definition again afterwards and refuses to run on a modified window.
void TfrmSeq::markModified()
{
    if (FFilling)
        return;
    SetModified(true);
    actCompile->setEnabled(MayChangeObject());
    actInc->setEnabled(false);
}

// A ticked box stands for having no such value: no minimum, no maximum or no owning column. The
// fields beside it are locked but keep their text.
void TfrmSeq::enableControls()
{
    txtMin->setEnabled(!chkNoMin->isChecked());
    txtMax->setEnabled(!chkNomax->isChecked());
    cmbTable->setEnabled(!chkOwned->isChecked());
    cmbColumn->setEnabled(!chkOwned->isChecked());
}

// One field serves two purposes, hence the changing label: txtLastNo is the start value of a new
// sequence and the last value of an existing one, and ControlsDef reads it accordingly. The
// current value and the source, grant and cross pages need an object on the server, so they are
// hidden for a new one.
void TfrmSeq::ChangedIsNew()
{
    TqxDefineForm::ChangedIsNew();
    const bool isNew = IsNew();
    lblLastNo->setText(isNew ? QStringLiteral("初 期 値") : QStringLiteral("最終番号"));
    pnlCurrent->setVisible(!isNew);
    for (QWidget *page : {tabSource, tabGrant, tabCross})
        pagObject->setTabVisible(pagObject->indexOf(page), !isNew);
    actDelete->setEnabled(!isNew && MayChangeObject());
    actInc->setEnabled(!isNew && !Modified());
    if (isNew && SourceMode == smShow)
        txtName->setFocus();
}

bool TfrmSeq::FoundOnServer()
{
    TfrmObject *session = OwnerForm();
    return session && ddl::loadSequenceDef(session->dbsMain, Schema(), ObjectName(), qxNameCase()).found;
}

// A sequence that is not found returns false before any control is touched, though FLoaded has
// been replaced by then.
bool TfrmSeq::LoadDefine()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return false;
    FLoaded = ddl::loadSequenceDef(session->dbsMain, Schema(), ObjectName(), qxNameCase());
    if (!FLoaded.found)
        return false;
    // Setting the table below would otherwise run its change handler, which clears the column,
    // reads the column list and marks the window modified.
    const TFlagScope filling(FFilling);
    txtLastNo->setText(FLoaded.lastValue);
    txtMin->setText(FLoaded.minValue);
    txtMax->setText(FLoaded.maxValue);
    txtInc->setText(FLoaded.increment);
    chkCycle->setChecked(FLoaded.cycle);
    // A cache of "0" is shown as an empty field. GetSourceAlter allows for this by comparing with
    // the field's saved text and not with FLoaded.
    txtCache->setText(FLoaded.cache == QLatin1String("0") ? QString() : FLoaded.cache);
    chkNomax->setChecked(FLoaded.noMax);
    chkNoMin->setChecked(FLoaded.noMin);

    pnlCurrent->setText(QStringLiteral("(不明)"));
    // The flag does not say which sequence was advanced, so the query can still fail for this one.
    // The failure is swallowed and the placeholder set above stays.
    if (SourceMode == smShow && g_blnNextVal) {
        // currval is known only to the session that advanced the sequence
        try {
            const QString current = ddl::sequenceCurrentValue(session->dbsMain, {Schema(), ObjectName()},
                                                              qxNameCase());
            if (!current.isNull())
                pnlCurrent->setText(current);
        } catch (const std::exception &) {
        }
    }
    SetPickedName(cmbTable, FLoaded.ownedTable);
    SetPickedName(cmbColumn, FLoaded.ownedColumn);
    // The box reads NONE, so it is ticked when no column owns the sequence.
    chkOwned->setChecked(!FLoaded.owned());
    return true;
}

// LoadDefine ticks boxes without a click, so the enabled states are brought into line here. The
// saved values then serve IsChanged and SaveValue, on which lastValueChanged and GetSourceAlter
// depend.
void TfrmSeq::SaveControls()
{
    enableControls();
    txtLastNo->Save();
    txtMin->Save();
    txtMax->Save();
    txtInc->Save();
    chkCycle->Save();
    txtCache->Save();
    chkNomax->Save();
    chkNoMin->Save();
    cmbTable->Save();
    cmbColumn->Save();
    chkOwned->Save();
    actInc->setEnabled(!IsNew());
}

ddl::SequenceDef TfrmSeq::ControlsDef() const
{
    // Starting from the definition as read keeps the values that have no control here, such as the
    // start of an existing sequence.
    ddl::SequenceDef d = FLoaded;
    d.schema = Schema();
    d.name = ObjectName();
    if (IsNew()) {
        // A new sequence starts from an empty definition, so nothing left in FLoaded gets into it.
        // Its one number serves as start and as last value: 100 typed gives 100 for both.
        d = ddl::SequenceDef();
        d.schema = Schema();
        d.name = ObjectName();
        d.start = txtLastNo->text().trimmed();
        d.lastValue = d.start;
    } else {
        d.lastValue = txtLastNo->text().trimmed();
    }
    d.increment = txtInc->text().trimmed();
    d.minValue = txtMin->text().trimmed();
    d.maxValue = txtMax->text().trimmed();
    d.noMin = chkNoMin->isChecked();
    d.noMax = chkNomax->isChecked();
    d.cycle = chkCycle->isChecked();
    d.cache = txtCache->text().trimmed();
    // The table and column boxes may still hold text while they are locked, so the tick decides
    // and not their contents.
    if (chkOwned->isChecked()) {
        d.ownedTable.clear();
        d.ownedColumn.clear();
    } else {
        d.ownedTable = PickedName(cmbTable);
        d.ownedColumn = PickedName(cmbColumn);
    }
    return d;
}

void TfrmSeq::CheckEntries()
{
    TqxDefineForm::CheckEntries();
    if (!chkOwned->isChecked()) {
        // The table is checked before the column, since the column list depends on it. Each
        // refusal puts the focus on the box concerned and aborts, which ends Compile before
        // anything runs.
        if (cmbTable->IsNull()) {
            ShowMsg(QString::fromUtf8(qxwords::ChooseTable), MB_ICONWARNING);
            cmbTable->setFocus();
            qxui::Abort();
        }
        if (cmbColumn->IsNull()) {
            ShowMsg(QString::fromUtf8(qxwords::ChooseColumn), MB_ICONWARNING);
            cmbColumn->setFocus();
            qxui::Abort();
        }
        // a name typed that names nothing (an unclosed quote ...) is said as
        // such rather than read as no name
        for (TNameBox *box : {cmbTable, cmbColumn})
            if (RefuseNoName(box, QString()))
                qxui::Abort();
    }
}

bool TfrmSeq::IsRecreate()
{
    return IsNew() || SourceMode == smText;
}

// An emptied field means that the position is left alone. For a new sequence the number is its
// start value and is already part of the create text.
bool TfrmSeq::lastValueChanged() const
{
    return !IsNew() && txtLastNo->IsChanged() && !txtLastNo->text().trimmed().isEmpty();
}

void TfrmSeq::GetSourceCreate(QStringList &S)
{
    // an existing sequence as it stands (START where it began, its position
    // restored by setval); a new one from the controls
    const ddl::SequenceDef d = IsNew() ? ControlsDef() : FLoaded;
    S << ddl::sequenceCreateSQL(
        d, GetSchemaPrefix(Schema(), OwnerForm() ? OwnerForm()->SessionSchema() : QString()), qxNameCase());
}

// The old side takes its numbers from the saved field texts, so both sides went through the same
// display form. A cache read as "0" is saved as an empty text and read back as empty, which is no
// change; compared with FLoaded it would look like one.
void TfrmSeq::GetSourceAlter(QStringList &S)
{
    ddl::SequenceDef before = FLoaded;
    before.cache = txtCache->SaveValue();
    before.minValue = txtMin->SaveValue();
    before.maxValue = txtMax->SaveValue();
    before.increment = txtInc->SaveValue();
    S << ddl::sequenceAlterSQL(before, ControlsDef(), qxNameCase());
}

void TfrmSeq::GetSourceDrop(QStringList &S)
{
    // never dropped to be changed
    Q_UNUSED(S);
}

// Collects the statements of the page in front, previews them and runs them in one transaction,
// with the history text saved before and after. Entries are checked first, and the active control
// is left before that so that its pending input is taken in.
void TfrmSeq::Compile(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!MayChangeObject())
        return;
    ExitActiveControl();
    CheckEntries();
    RefuseTypedObjectName();
    QWidget *page = pagObject->currentWidget();
    // Remembered now because SetIsNew(false) below changes the answer, while the later steps need
    // to know how the run began.
    const bool exists = !IsNew();
    QStringList list;
    bool setLast = false;
    if (page == tabSource) {
        // the source as typed: for an existing sequence it runs as it stands
        // (an ALTER, a setval ...), nothing is dropped first
        list << SourceLines();
    } else if (page == tabGrant) {
        fraGrant->GetSource(list);
    } else if (!exists) {
        GetSourceCreate(list);
    } else {
        GetSourceAlter(list);
        // Only the definition page can set the position; typed source and grants leave it alone
        // even if the field was changed.
        setLast = lastValueChanged();
    }
    // A changed position alone leaves the list empty, yet there is work to do, so the report of no
    // change is skipped then.
    if (!setLast && ReportNoChange(list, MB_ICONWARNING))
        return;
    const QString value = txtLastNo->text().trimmed();
    QStringList shown = list;
    if (setLast) {
        // The statement is added to the preview copy only. In list it would run a second time,
        // because the callback below sets the value itself.
        shown << ddl::sequenceValueText({Schema(), ObjectName()}, value, qxNameCase()) << QStringLiteral(";");
    }
    if (!TfrmDDLPreview::ShowWindow(shown, Schema(), ObjectName()))
        return;
    TfrmObject *session = OwnerForm();
    if (!session)
        qxui::Abort();
    if (exists)
        session->SaveBeforeSource(Schema(), ObjectName(), ObjectKind::Sequence, 0, QString());
    // Setting the value within the transaction ties it to the alter: if it fails, the other
    // changes are not kept without it.
    TfrmDDLExec::RunInTransaction(session, list, false, [&] {
        if (setLast)
            ddl::setSequenceValue(session->dbsMain, Schema(), ObjectName(), value, qxNameCase());
    });
    if (setLast)
        g_blnNextVal = true;
    // Typed source may run without creating the sequence named in the window. The window then
    // stays one for a new object, and no history is saved for it.
    if (!exists && !FoundOnServer())
        return StayNewAfterRun();
    session->SaveAfterSource(Schema(), ObjectName(), ObjectKind::Sequence, 0, QString());
    SetIsNew(false);
    SetModified(false);
    // The list is empty here when only the position was set. No statements went through the run
    // window, so the definition is shown at once without waiting for it.
    if (list.isEmpty()) {
        ShowDefine();
        return;
    }
    TfrmDDLExec::WaitProc();
    ShowDefineAfterRun();
}

// Repeats the conditions under which the action is enabled, so a trigger in any other state does
// nothing. The flag is raised before ShowDefine so that the reload may ask for the new current
// value.
void TfrmSeq::actIncExecute()
{
    TfrmObject *session = OwnerForm();
    if (!session || IsNew() || Modified())
        return;
    ddl::advanceSequence(session->dbsMain, {Schema(), ObjectName()}, qxNameCase());
    g_blnNextVal = true;
    ShowDefine();
}

// The cascade choice is ignored, and the definition passed on carries only the schema and name.
QString TfrmSeq::DeleteSQL(bool) const
{
    ddl::SequenceDef d;
    d.schema = Schema();
    d.name = ObjectName();
    return StatementText(ddl::sequenceDropSQL(d, qxNameCase()));
}

void TfrmSeq::FillTableList()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    // The names are read before the box is touched, so a failing read leaves its list as it was.
    // The flag then keeps the refill from running the table's change handler, which would clear
    // the chosen column.
    const QStringList tables = ddl::tableNames(session->dbsMain, Schema());
    const TFlagScope filling(FFilling);
    SetNames(cmbTable, tables);
}

void TfrmSeq::FillColumnList()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    // The columns are those of the table picked at this moment; both the drop-down and a change of
    // table lead here.
    const QStringList columns = ddl::tableColumnNames(session->dbsMain, Schema(), PickedName(cmbTable));
    const TFlagScope filling(FFilling);
    SetNames(cmbColumn, columns);
}
