/*
 * Lets the user view, create and change one PostgreSQL trigger through a form, and writes its
 * script without a form when only the text is wanted. LoadDefine reads the catalog into FLoaded
 * and from there into the controls; CurrentDef goes the other way, from controls to a definition
 * that is turned into SQL. After a user's choice SetControlState brings the other controls in line
 * with what PostgreSQL accepts. Compile checks the entries and runs the drop and the create in one
 * transaction. FFilling and L_blnIsLoad mark the times when code writes the controls, so that the
 * change handlers stay quiet then.
 */
#include "editors/trigger/ftrigger.h"

#include "editors/ddlrun/fddlpreview.h"
#include "editors/define/qxdefhelp.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "editors/frames/rcross.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxrunrecord.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxnamebox.h"
#include "ddl/picklists.h"
#include "ddl/scriptcache.h"
#include "ddl/sqlparts.h"
#include "platform/base/objectkind.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// Keeps a box's text upper case outside quotes while the user types, with
// the caret where it was.
void upperWhileTyping(TqxStrEdit *box)
{
    // textEdited comes from the user's typing only, so the setText below does not call this
    // handler again.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const QString up = ddl::upperOutsideQuotes(text);
        // Leaving unchanged text alone matters, since setText clears the selection and the undo
        // history of a QLineEdit.
        if (up == text)
            return;
        // setText moves the caret to the end; without the saved position, typing in the middle of
        // the text would jump there after each change.
        const int pos = box->cursorPosition();
        box->setText(up);
        box->setCursorPosition(pos);
    });
}

void setState(QWidget *w, bool enabled)
{
    w->setEnabled(enabled);
}

// Qt ignores setChecked(false) on the checked button of an auto-exclusive radio group. For a radio
// button, check another one of the group first, as SetControlState does with rdoAfter.
void disableAndUncheck(QAbstractButton *b)
{
    b->setEnabled(false);
    b->setChecked(false);
}
} // namespace

// Only builds and connects the controls; nothing is read from the server for the trigger here.
// L_blnIsLoad stays true until Create has finished opening the window, so signals raised up to
// then do not mark it as modified.
TfrmTrigger::TfrmTrigger(TfrmObject *AOwner, bool Visible)
    : TqxDefineFormOf(AOwner, QStringLiteral("TRIGGER - "), 5, Visible)
{
    SetSizeKey(QStringLiteral("TRIGGER"));
    setObjectName(QStringLiteral("frmTrigger"));
    SetObjType(ObjectKind::Trigger);
    // the relation stands in the name bar between schema and name
    auto *nl = static_cast<QHBoxLayout *>(pnlName->layout());
    // The positions 2 and 3 used below count the items the base class has already put in the name
    // bar's layout, which must be a QHBoxLayout for the cast above to hold. A change of that bar
    // has to be followed here.
    cmbTableName = new TNameBox(pnlName);
    cmbTableName->setObjectName(QStringLiteral("cmbTableName"));
    cmbTableName->setEditable(true);
    cmbTableName->setAutoSave(true);
    nl->insertWidget(2, new QLabel(QString::fromUtf8(qxwords::Table), pnlName));
    nl->insertWidget(3, cmbTableName, 2);
    cmbSchema->setAutoSave(true);
    txtName->setAutoSave(true);
    // Tab goes along the bar as it reads: schema, table, name
    setTabOrder(cmbSchema, cmbTableName);
    setTabOrder(cmbTableName, txtName);

    auto *grid = new QGridLayout(tabDefine);
    auto *grpWhen = new QGroupBox(QStringLiteral("起動条件"), tabDefine);
    grpWhen->setObjectName(QStringLiteral("grpWhen"));
    auto *wl = new QGridLayout(grpWhen);
    auto radio = [](QWidget *parent, const char *name, const QString &text) {
        auto *r = new TqxRadioButton(parent);
        r->setObjectName(QString::fromLatin1(name));
        r->setText(text);
        return r;
    };
    auto check = [](QWidget *parent, const char *name, const QString &text) {
        auto *c = new TqxCheckBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(text);
        return c;
    };
    wl->addWidget(new QLabel(QString::fromUtf8(qxwords::Timing), grpWhen), 0, 0);
    // Radio buttons exclude each other among siblings of one parent, so the three timings get a
    // widget of their own. rdoSentence and rdoTran form their separate pair in the same way, under
    // grpDefTiming.
    auto *timing = new QWidget(grpWhen);
    auto *tl = new QHBoxLayout(timing);
    tl->setContentsMargins(0, 0, 0, 0);
    rdoBefore = radio(timing, "rdoBefore", QStringLiteral("前"));
    rdoAfter = radio(timing, "rdoAfter", QStringLiteral("後"));
    rdoInstead = radio(timing, "rdoInstead", QStringLiteral("代替"));
    rdoBefore->setChecked(true);
    tl->addWidget(rdoBefore);
    tl->addWidget(rdoAfter);
    tl->addWidget(rdoInstead);
    tl->addStretch(1);
    wl->addWidget(timing, 0, 1, 1, 3);
    wl->addWidget(new QLabel(QString::fromUtf8(qxwords::Event), grpWhen), 1, 0);
    auto *events = new QHBoxLayout;
    chkInsert = check(grpWhen, "chkInsert", QStringLiteral("INSERT"));
    chkUpdate = check(grpWhen, "chkUpdate", QStringLiteral("UPDATE"));
    chkDelete = check(grpWhen, "chkDelete", QStringLiteral("DELETE"));
    chkTruncate = check(grpWhen, "chkTruncate", QStringLiteral("TRUNCATE"));
    for (QWidget *w : {static_cast<QWidget *>(chkInsert), static_cast<QWidget *>(chkUpdate),
                       static_cast<QWidget *>(chkDelete), static_cast<QWidget *>(chkTruncate)})
        events->addWidget(w);
    events->addStretch(1);
    wl->addLayout(events, 1, 1, 1, 3);
    chkRow = check(grpWhen, "chkRow", QStringLiteral("行トリガー"));
    wl->addWidget(chkRow, 2, 1);
    lblUpdCol = new QLabel(QStringLiteral("変更列"), grpWhen);
    wl->addWidget(lblUpdCol, 3, 0);
    txtUpdCol = new TqxStrEdit(grpWhen);
    txtUpdCol->setObjectName(QStringLiteral("txtUpdCol"));
    wl->addWidget(txtUpdCol, 3, 1, 1, 2);
    btnField = new QToolButton(grpWhen);
    btnField->setObjectName(QStringLiteral("btnField"));
    btnField->setToolTip(QStringLiteral("項目一覧"));
    qxui::setImage(btnField, 12);
    // the session's table and column picker, on the trigger's table
    btnField->setEnabled(HasMainEntry(QStringLiteral("actViewField")));
    // Schema and table are read at the click, not when the window is built, so for a new trigger
    // the picker gets the relation picked at that moment.
    connect(btnField, &QToolButton::clicked, this, [this] {
        TMainEntryArgs args;
        args.Owner = OwnerForm();
        args.Schema = Schema();
        args.Table = RelTable();
        qxui::guarded([&] { RunMainEntry(QStringLiteral("actViewField"), args); });
    });
    wl->addWidget(btnField, 3, 3);
    lblWhen = new QLabel(QStringLiteral("　制限"), grpWhen);
    wl->addWidget(lblWhen, 4, 0);
    txtWhen = new TqxStrEdit(grpWhen);
    txtWhen->setObjectName(QStringLiteral("txtWhen"));
    wl->addWidget(txtWhen, 4, 1, 1, 3);
    grid->addWidget(grpWhen, 0, 0, 1, 2);

    chkConstraint = check(tabDefine, "chkConstraint", QStringLiteral("制約トリガー"));
    grid->addWidget(chkConstraint, 1, 0);
    grpConstraint = new QGroupBox(tabDefine);
    grpConstraint->setObjectName(QStringLiteral("grpConstraint"));
    auto *cl = new QGridLayout(grpConstraint);
    lblRefSkm = new QLabel(QString::fromUtf8(qxwords::Schema), grpConstraint);
    lblRefTblNm = new QLabel(QStringLiteral("制約参照テーブル"), grpConstraint);
    cmbRefSkm = new TNameBox(grpConstraint);
    cmbRefSkm->setObjectName(QStringLiteral("cmbRefSkm"));
    cmbRefSkm->setEditable(true);
    cmbRefSkm->setAutoSave(true);
    cmbRefTblNm = new TNameBox(grpConstraint);
    cmbRefTblNm->setObjectName(QStringLiteral("cmbRefTblNm"));
    cmbRefTblNm->setEditable(true);
    cl->addWidget(lblRefSkm, 0, 0);
    cl->addWidget(cmbRefSkm, 0, 1);
    cl->addWidget(lblRefTblNm, 1, 0);
    cl->addWidget(cmbRefTblNm, 1, 1);
    grid->addWidget(grpConstraint, 2, 0);
    grpDefTiming = new QGroupBox(QStringLiteral("デフォルトタイミング"), tabDefine);
    grpDefTiming->setObjectName(QStringLiteral("grpDefTiming"));
    auto *dl = new QVBoxLayout(grpDefTiming);
    chkDeferrable = check(grpDefTiming, "chkDeferrable", QStringLiteral("制約遅延あり"));
    dl->addWidget(chkDeferrable);
    dl->addWidget(new QLabel(QStringLiteral("制約検査時期"), grpDefTiming));
    rdoSentence = radio(grpDefTiming, "rdoSentence", QStringLiteral("各文実行後"));
    rdoTran = radio(grpDefTiming, "rdoTran", QStringLiteral("トランザクション終了時"));
    rdoSentence->setChecked(true);
    dl->addWidget(rdoSentence);
    dl->addWidget(rdoTran);
    grid->addWidget(grpDefTiming, 2, 1);

    auto *grpFunc = new QGroupBox(QString::fromUtf8(qxwords::Function), tabDefine);
    auto *fl = new QGridLayout(grpFunc);
    fl->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), grpFunc), 0, 0);
    cmbFncSkm = new TNameBox(grpFunc);
    cmbFncSkm->setObjectName(QStringLiteral("cmbFncSkm"));
    cmbFncSkm->setEditable(true);
    cmbFncSkm->setAutoSave(true);
    fl->addWidget(cmbFncSkm, 0, 1);
    fl->addWidget(new QLabel(QString::fromUtf8(qxwords::UsedFunction), grpFunc), 1, 0);
    cmbFncNm = new TNameBox(grpFunc);
    cmbFncNm->setObjectName(QStringLiteral("cmbFncNm"));
    cmbFncNm->setEditable(true);
    fl->addWidget(cmbFncNm, 1, 1);
    lblParam = new QLabel(QString::fromUtf8(qxwords::Arguments), grpFunc);
    fl->addWidget(lblParam, 2, 0);
    txtParam = new TqxStrEdit(grpFunc);
    txtParam->setObjectName(QStringLiteral("txtParam"));
    fl->addWidget(txtParam, 2, 1);
    grid->addWidget(grpFunc, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    AddCrossPage();

    // names keep their case and so do quoted parts of the other boxes;
    // the arguments are literals and stay exactly as typed
    upperWhileTyping(txtUpdCol);
    upperWhileTyping(txtWhen);

    // Connected to clicked rather than toggled: setChecked raises toggled but not clicked, so
    // LoadDefine and SetControlState can set these buttons without calling the handler.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             rdoBefore, rdoAfter, rdoInstead, chkInsert, chkUpdate, chkDelete, chkTruncate, chkRow, chkConstraint,
             chkDeferrable})
        connect(b, &QAbstractButton::clicked, this, [this] { controlChanged(); });
    // No other control depends on the time of the constraint check, so these two only mark the
    // window as changed and skip SetControlState.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{rdoSentence, rdoTran})
        connect(b, &QAbstractButton::clicked, this, [this] { changed(); });
    // Unlike clicked and textEdited, currentTextChanged also fires when code sets the text. The
    // test of FFilling in controlChanged is what keeps such writes from counting as the user's.
    connect(cmbFncNm, &QComboBox::currentTextChanged, this, [this] { controlChanged(); });
    connect(cmbTableName, &QComboBox::currentTextChanged, this, [this] { controlChanged(); });
    for (QLineEdit *e : {static_cast<QLineEdit *>(txtUpdCol), static_cast<QLineEdit *>(txtWhen),
                         static_cast<QLineEdit *>(txtParam), static_cast<QLineEdit *>(txtName)})
        connect(e, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(cmbRefTblNm, &QComboBox::currentTextChanged, this, [this] { changed(); });
    // a schema picked from the list, or typed and left
    const std::pair<TNameBox *, void (TfrmTrigger::*)()> schemaBoxes[] = {
        {cmbSchema, &TfrmTrigger::schemaChanged},
        {cmbRefSkm, &TfrmTrigger::refSchemaChanged},
        {cmbFncSkm, &TfrmTrigger::functionSchemaChanged}};
    for (const auto &[box, handler] : schemaBoxes) {
        // The handler is copied into the lambda under its own name, because C++17 does not let a
        // lambda capture a structured binding directly; the reference itself would end with the
        // loop.
        box->OnPickedOrLeft([this, handler = handler] { qxui::guarded([this, handler] { (this->*handler)(); }); });
    }
}

// Acts for a new trigger only, and only when the schema differs from the one the list was filled
// for, so leaving the box untouched costs no query. The relation name survives the change if the
// new schema has a relation of that name, otherwise it is emptied. SetControlState then refills
// the list and moves FListedSchema on.
void TfrmTrigger::schemaChanged()
{
    const QString schema = PickedName(cmbSchema);
    if (!IsNew() || schema == FListedSchema)
        return;
    changed();
    if (GetTableType(PickedName(cmbTableName), schema).isEmpty())
        cmbTableName->setCurrentText(QString());
    // the relation list follows the schema
    SetControlState();
}

// The referenced relation is independent of the trigger's own kind, so the list is filled without
// a kind. SetTableList also sets FListedRefSchema, which makes a second leave of the same schema
// return early.
void TfrmTrigger::refSchemaChanged()
{
    const QString schema = PickedName(cmbRefSkm);
    if (schema == FListedRefSchema)
        return;
    changed();
    SetTableList(cmbRefTblNm, schema, QString());
    if (GetTableType(PickedName(cmbRefTblNm), schema).isEmpty())
        cmbRefTblNm->setCurrentText(QString());
}

// The list must be refilled before functionExists is asked, since that looks the name up in the
// list and not on the server. With the old list it would judge the name by the former schema.
void TfrmTrigger::functionSchemaChanged()
{
    if (PickedName(cmbFncSkm) == FListedFncSchema)
        return;
    changed();
    SetFunctionList();
    if (!functionExists())
        cmbFncNm->setCurrentText(QString());
}

QString TfrmTrigger::RelTable() const
{
    return IsNew() ? PickedName(cmbTableName) : FTableName;
}

TfrmTrigger *TfrmTrigger::Create(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName,
                                 TOpenMode OpenMode, const QString &TableName)
{
    // The table goes along with schema and name because in PostgreSQL a trigger name is unique
    // only within its table: two tables of one schema may each have a trigger of the same name.
    CheckOpened(staticMetaObject, AOwner, ObjectKind::Trigger, Schema, ObjectName, TableName);
    return OpenCreated(new TfrmTrigger(AOwner, true), [&](TfrmTrigger *w) {
        // the names as the caller read them from the catalog, blanks and all
        w->FTableName = TableName;
        // The controls for INSTEAD OF and constraint triggers are hidden before Open. CurrentDef
        // and CheckEntries later take the hidden state of rdoInstead and chkConstraint as the sign
        // that the server lacks them.
        const bool v91 = w->versionHasInstead();
        w->rdoInstead->setVisible(v91);
        w->chkConstraint->setVisible(v91);
        w->grpConstraint->setVisible(v91);
        w->grpDefTiming->setVisible(v91);
        w->Open(Schema, ObjectName, OpenMode);
        w->L_blnIsLoad = false;
    });
}

void TfrmTrigger::GetScript(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                            const QString &p_strTableName)
{
    // the text an unedited window writes, without building one
    TfrmObject *session = ScriptSession(AOwner);
    // catalog names as the list read them, blanks at either end included
    const QString &schema = Schema, &table = p_strTableName, &name = ObjectName;
    // ahead is null when the session has no script cache. It is handed on together with a loader
    // that reads the same trigger from the catalog.
    const ddl::TriggerDef *ahead = session->ScriptCache ? session->ScriptCache->trigger(schema, table, name) : nullptr;
    const ddl::TriggerDef def =
        ScriptDefinition(ahead, [&] { return ddl::loadTriggerDef(session->dbsMain, schema, table, name); });
    ddl::TriggerScriptOptions o;
    o.tablePrefix = SchemaPrefix(def.schema, qxdef::metaSchema(session), smText);
    o.serverHasInstead = session->DBVer >= 90100;
    WriteScriptLines(ddl::createTriggerSQL(def, o, qxNameCase()), Stream);
}

// 90100 is PostgreSQL 9.1 in the server's numeric form, the first release with triggers on views
// and INSTEAD OF: 90020 gives false, 90100 true. Without an owner form the answer is true.
// GetScript has no window to ask and repeats the limit, so the two must change together.
bool TfrmTrigger::versionHasInstead() const
{
    return !OwnerForm() || OwnerForm()->DBVer >= 90100;
}

// Marks the window as changed by the user and opens the compile action if the object may be
// changed at all. While code fills the controls it does nothing.
void TfrmTrigger::changed()
{
    if (FFilling || L_blnIsLoad)
        return;
    SetModified(true);
    actCompile->setEnabled(MayChangeObject());
}

// The guard is repeated here although changed has it too: that one only ends its own call, and
// SetControlState would still run. As SetControlState may itself empty the relation box, it would
// then be entered again from within.
void TfrmTrigger::controlChanged()
{
    if (FFilling || L_blnIsLoad)
        return;
    changed();
    qxui::guarded([this] { SetControlState(); });
}

QString TfrmTrigger::HistoryTable() const
{
    return RelTable();
}

// An empty result stands for no session and no name as well as for what the lookup answers.
// SetControlState compares it with TABLE and VIEW, so empty counts as neither.
QString TfrmTrigger::GetTableType(const QString &Relation, const QString &Schema)
{
    if (!OwnerForm() || Relation.isEmpty())
        return QString();
    return ddl::triggerRelationKind(OwnerForm()->dbsMain, {Schema, Relation});
}

// An empty Kind lists both, tables first and then views. The schema is noted here for the box
// filled, so whoever fills a list through this method keeps the early return of the schema
// handlers right. Without an owner form neither the list nor the note changes.
void TfrmTrigger::SetTableList(TNameBox *box, const QString &Schema, const QString &Kind)
{
    if (!OwnerForm())
        return;
    QStringList list;
    if (Kind.isEmpty() || Kind == QLatin1String("TABLE"))
        OwnerForm()->GetObject(list, Schema, QStringLiteral("TABLE"));
    if (Kind.isEmpty() || Kind == QLatin1String("VIEW")) {
        QStringList views;
        OwnerForm()->GetObject(views, Schema, QStringLiteral("VIEW"));
        list << views;
    }
    SetNames(box, list);
    if (box == cmbTableName)
        FListedSchema = Schema;
    else if (box == cmbRefTblNm)
        FListedRefSchema = Schema;
}

void TfrmTrigger::SetFunctionList()
{
    if (!OwnerForm())
        return;
    const QString schema = PickedName(cmbFncSkm);
    SetNames(cmbFncNm, ddl::triggerFunctionNames(OwnerForm()->dbsMain, schema));
    // Noted after the list is filled: if reading the names throws, the old schema stays noted and
    // the next leave of the box tries again.
    FListedFncSchema = schema;
}

bool TfrmTrigger::functionExists()
{
    return NameIndex(cmbFncNm, PickedName(cmbFncNm)) >= 0;
}

// The steps depend on their order: each reads check marks that earlier ones may have just changed,
// such as the timing forced in step 1 that steps 2 to 8 go by. The rollback of FFilling restores
// the former value rather than false, so a call from within LoadDefine or ChangedIsNew does not
// end their own filling early.
void TfrmTrigger::SetControlState()
{
    const QScopedValueRollback<bool> filling(FFilling, true);
    // Read once at the start from the name in the box; step 8 may empty the box, but all steps
    // judge by this one answer.
    const QString K = GetTableType(PickedName(cmbTableName), Schema());
    const bool exists = !IsNew();
    const bool constraint = chkConstraint->isChecked();

    // 1. timing
    if (constraint) {
        // PostgreSQL takes constraint triggers only as AFTER. Checking rdoAfter first releases the
        // other two through the radio group; only then can they be left unchecked and shut.
        rdoAfter->setChecked(true);
        rdoAfter->setEnabled(true);
        disableAndUncheck(rdoBefore);
        disableAndUncheck(rdoInstead);
    } else {
        for (QWidget *w : {static_cast<QWidget *>(rdoBefore), static_cast<QWidget *>(rdoAfter),
                           static_cast<QWidget *>(rdoInstead)})
            w->setEnabled(true);
        // The relation of an existing trigger is fixed, and INSTEAD OF belongs to views only, so
        // the choice cannot cross over. One read as AFTER may become BEFORE and back, while one
        // read as INSTEAD OF keeps its timing.
        if (exists) {
            if (rdoBefore->isChecked() || rdoAfter->isChecked())
                rdoInstead->setEnabled(false);
            if (rdoInstead->isChecked()) {
                rdoBefore->setEnabled(false);
                rdoAfter->setEnabled(false);
            }
        }
    }
    // Taken after step 1, which may have moved the timing to AFTER. Step 2 shuts TRUNCATE wherever
    // the trigger is at row level or on a view, since PostgreSQL has TRUNCATE triggers only per
    // statement and not for views.
    const bool instead = rdoInstead->isChecked();
    const bool beforeAfter = !instead;
    // 2. TRUNCATE
    if (constraint || (chkRow->isChecked() && beforeAfter) || instead)
        disableAndUncheck(chkTruncate);
    else if (K == QLatin1String("VIEW"))
        disableAndUncheck(chkTruncate);
    else
        chkTruncate->setEnabled(true);
    // 3. the referenced table of a constraint trigger
    for (QWidget *w : {static_cast<QWidget *>(cmbRefSkm), static_cast<QWidget *>(cmbRefTblNm),
                       static_cast<QWidget *>(lblRefSkm), static_cast<QWidget *>(lblRefTblNm)})
        setState(w, constraint);
    // 4. row level
    if (constraint) {
        // Constraint triggers must be FOR EACH ROW in PostgreSQL, so the mark is set and locked.
        // INSTEAD OF triggers get the same treatment below for the same reason.
        chkRow->setEnabled(false);
        chkRow->setChecked(true);
    } else if (beforeAfter) {
        // Row level and TRUNCATE shut each other out, and the one checked first wins. With the row
        // mark set, step 2 has already cleared TRUNCATE, so the row box stays open; with TRUNCATE
        // set first, the row box is cleared and shut until TRUNCATE is taken off.
        if (chkTruncate->isChecked())
            disableAndUncheck(chkRow);
        else
            chkRow->setEnabled(true);
    } else {
        chkRow->setEnabled(false);
        chkRow->setChecked(true);
    }
    if (exists && K == QLatin1String("VIEW"))
        chkRow->setEnabled(false);
    // 5. deferral
    chkDeferrable->setEnabled(constraint);
    // The time of the check has a meaning only for a deferrable constraint. The marks stay as they
    // are when the buttons are shut; CurrentDef ignores rdoTran unless the trigger is deferrable.
    rdoSentence->setEnabled(constraint && chkDeferrable->isChecked());
    rdoTran->setEnabled(constraint && chkDeferrable->isChecked());
    // 6. UPDATE OF
    const bool updCols = chkUpdate->isChecked() && !instead;
    for (QWidget *w : {static_cast<QWidget *>(txtUpdCol), static_cast<QWidget *>(lblUpdCol)})
        setState(w, updCols);
    // 7. WHEN
    const bool when = constraint || !instead;
    // INSTEAD OF triggers take no WHEN condition. The enabled state counts beyond the display:
    // CurrentDef reads the condition only from an enabled box, so text left in a shut one does not
    // reach the SQL.
    txtWhen->setEnabled(when);
    lblWhen->setEnabled(when);
    chkConstraint->setEnabled(!(exists && K == QLatin1String("VIEW") && !constraint));
    // 8. a relation of the wrong kind is emptied
    const bool dml = chkInsert->isChecked() || chkUpdate->isChecked() || chkDelete->isChecked();
    const bool row = chkRow->isChecked();
    // Works out which kind of relation the choices allow. BEFORE INSERT at row level needs a
    // table, INSTEAD OF needs a view, and BEFORE INSERT per statement sets neither flag, as
    // PostgreSQL takes that on both.
    bool needTable = constraint || chkTruncate->isChecked() || (beforeAfter && row && dml) || (!dml && row && beforeAfter);
    const bool needView = instead && !constraint;
    if (needView)
        needTable = false;
    // With a table picked for AFTER and the timing then set to INSTEAD OF, needView is true while
    // K is TABLE, so the box is emptied for a view to be picked. An existing trigger goes on using
    // FTableName, which this does not touch.
    if ((needTable && K != QLatin1String("TABLE")) || (needView && K != QLatin1String("VIEW")))
        cmbTableName->setCurrentText(QString());
    // 9. arguments go with a function
    const bool function = !PickedName(cmbFncNm).isEmpty();
    // Arguments without a function are cleared, not just shut. They are therefore also lost when
    // functionSchemaChanged empties the function name because the new schema does not have it.
    txtParam->setEnabled(function);
    lblParam->setEnabled(function);
    if (!function)
        txtParam->clear();
    // the relation list follows the kind the trigger needs
    if (IsNew()) {
        // The list offers views for INSTEAD OF, tables where a table is needed, and otherwise
        // both, except on servers before 9.1, whose views cannot have triggers. It is refilled
        // even when the schema is the same, since the kind may have changed.
        const QString kind = needView ? QStringLiteral("VIEW") : needTable ? QStringLiteral("TABLE")
                                                         : versionHasInstead() ? QString()
                                                                               : QStringLiteral("TABLE");
        // blockSignals returns the former state, which is put back afterwards, so a block set by a
        // caller would stay in force.
        const bool blocked = cmbTableName->blockSignals(true);
        SetTableList(cmbTableName, Schema(), kind);
        cmbTableName->blockSignals(blocked);
    }
}

ddl::TriggerDef TfrmTrigger::CurrentDef() const
{
    // An existing trigger starts from what was read, so any member not set below keeps its loaded
    // value. The name too comes from FLoaded, not from the box.
    ddl::TriggerDef d = IsNew() ? ddl::TriggerDef() : FLoaded;
    d.schema = Schema();
    d.table = RelTable();
    d.name = IsNew() ? ObjectName() : FLoaded.name;
    // isHidden is true only for a control hidden itself, as Create does for older servers.
    // isVisible would also be false while another tab is in front, and an INSTEAD OF trigger would
    // then be read as BEFORE.
    d.timing = rdoInstead->isChecked() && !rdoInstead->isHidden() ? ddl::TriggerTiming::InsteadOf
        : rdoAfter->isChecked()                                   ? ddl::TriggerTiming::After
                                                                  : ddl::TriggerTiming::Before;
    d.onInsert = chkInsert->isChecked();
    d.onUpdate = chkUpdate->isChecked();
    d.onDelete = chkDelete->isChecked();
    d.onTruncate = chkTruncate->isChecked();
    // The copy of FLoaded may bring columns along; clearing them first means that a trigger with
    // UPDATE taken off keeps none.
    d.updateColumns.clear();
    if (d.onUpdate) {
        // each column the name the server reads for it: a quoted one as it
        // stands, an unquoted one with A to Z folded and no other letter
        for (const QString &c : ddl::splitTopLevel(txtUpdCol->text()))
            if (!c.isEmpty())
                d.updateColumns << sqltext::nameAsRead(c);
    }
    d.row = chkRow->isChecked();
    d.when = txtWhen->isEnabled() ? txtWhen->text().trimmed() : QString();
    d.constraint = !chkConstraint->isHidden() && chkConstraint->isChecked();
    d.refSchema = PickedName(cmbRefSkm);
    // The chain of conditions makes stale entries harmless to the definition: without the
    // constraint mark there is no referenced table and no deferral, and without deferral rdoTran
    // does not count.
    d.refTable = d.constraint ? PickedName(cmbRefTblNm) : QString();
    d.deferrable = d.constraint && chkDeferrable->isChecked();
    d.initiallyDeferred = d.deferrable && rdoTran->isChecked();
    d.funcSchema = PickedName(cmbFncSkm);
    d.funcName = PickedName(cmbFncNm);
    d.args = ddl::parseTriggerArgs(txtParam->text());
    return d;
}

bool TfrmTrigger::FoundOnServer()
{
    TfrmObject *s = OwnerForm();
    return s && ddl::loadTriggerDef(s->dbsMain, Schema(), RelTable(), ObjectName()).found;
}

// Reads the trigger by FTableName and fills the controls from FLoaded, returning false if there is
// no session or the trigger was not found. FFilling covers the whole run, since writing the combo
// boxes raises the same signals as a user's change.
bool TfrmTrigger::LoadDefine()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return false;
    const QScopedValueRollback<bool> filling(FFilling, true);
    FLoaded = ddl::loadTriggerDef(s->dbsMain, Schema(), FTableName, ObjectName());
    if (!FLoaded.found)
        return false;
    SetPickedName(cmbSchema, FLoaded.schema);
    SetPickedName(cmbTableName, FLoaded.table);
    // These three lines work whichever button was checked before. For an AFTER trigger, clearing a
    // checked rdoBefore is ignored by the radio group, but checking rdoAfter on the next line
    // releases it.
    rdoBefore->setChecked(FLoaded.timing == ddl::TriggerTiming::Before);
    rdoAfter->setChecked(FLoaded.timing == ddl::TriggerTiming::After);
    rdoInstead->setChecked(FLoaded.timing == ddl::TriggerTiming::InsteadOf);
    chkInsert->setChecked(FLoaded.onInsert);
    chkUpdate->setChecked(FLoaded.onUpdate);
    chkDelete->setChecked(FLoaded.onDelete);
    chkTruncate->setChecked(FLoaded.onTruncate);
    chkConstraint->setChecked(FLoaded.constraint);
    chkRow->setChecked(FLoaded.row);
    SetPickedName(cmbRefSkm, FLoaded.refSchema);
    if (FLoaded.constraint)
        SetTableList(cmbRefTblNm, FLoaded.refSchema, QString());
    FListedRefSchema = FLoaded.refSchema;
    SetPickedName(cmbRefTblNm, FLoaded.refTable);
    QStringList cols;
    // The columns are written as SQL identifiers and not as raw names, because CurrentDef reads
    // them back with the server's folding: a column Qty put in without quotes would come back as
    // qty.
    for (const QString &c : FLoaded.updateColumns)
        cols << sqltext::quoteCatalogIdent(c, qxNameCase());
    txtUpdCol->setText(cols.join(QStringLiteral(", ")));
    txtWhen->setText(ddl::upperOutsideQuotes(FLoaded.when));
    SetPickedName(cmbFncSkm, FLoaded.funcSchema);
    // Needs the function's schema in its box, which the line before sets, and comes before the
    // name is picked so that the list belongs to the right schema.
    SetFunctionList();
    SetPickedName(cmbFncNm, FLoaded.funcName);
    txtParam->setText(ddl::formatTriggerArgs(FLoaded.args));
    chkDeferrable->setChecked(FLoaded.deferrable);
    rdoTran->setChecked(FLoaded.initiallyDeferred);
    rdoSentence->setChecked(!FLoaded.initiallyDeferred);
    // Comes last because it derives the state from all the marks and names set above; run earlier,
    // it would judge by a half-filled form.
    SetControlState();
    return true;
}

void TfrmTrigger::CheckEntries()
{
    // Shows the message, puts the focus on the entry at fault and leaves through Abort, which does
    // not return. So the first missing entry ends the check, and the lines after a call of fail
    // may count on the entry being there.
    auto fail = [](const QString &text, QWidget *focus) {
        ShowMsg(text, MB_ICONWARNING);
        focus->setFocus();
        qxui::Abort();
    };
    if (txtName->IsNull())
        fail(QString::fromUtf8(qxwords::EnterName), txtName);
    if (cmbSchema->IsNull())
        fail(QString::fromUtf8(qxwords::EnterSchemaName), cmbSchema);
    // On the source page the text itself is run, so only the name and schema are asked for; the
    // other entries count when the statements are made from the controls.
    if (pagObject->currentWidget() == tabDefine) {
        if (cmbTableName->IsNull())
            fail(QString::fromUtf8(qxwords::EnterTableName), cmbTableName);
        if (!chkInsert->isChecked() && !chkUpdate->isChecked() && !chkDelete->isChecked() && !chkTruncate->isChecked())
            fail(QStringLiteral("トリガーの起動イベントを指定して下さい。"), chkInsert);
        if (!chkConstraint->isHidden() && chkConstraint->isChecked()) {
            if (cmbRefSkm->IsNull())
                fail(QString::fromUtf8(qxwords::EnterSchemaName), cmbRefSkm);
            if (cmbRefTblNm->IsNull())
                fail(QStringLiteral("制約参照テーブル名を入力して下さい。"), cmbRefTblNm);
        }
        if (cmbFncSkm->IsNull())
            fail(QString::fromUtf8(qxwords::EnterSchemaName), cmbFncSkm);
        if (cmbFncNm->IsNull())
            fail(QStringLiteral("ファンクション名を入力して下さい。"), cmbFncNm);
    }
    // a name typed that names nothing (an unclosed quote ...) is said as
    // such rather than read as no name
    QList<TNameBox *> boxes{cmbSchema};
    if (pagObject->currentWidget() == tabDefine) {
        boxes << cmbTableName << cmbFncSkm << cmbFncNm;
        if (!chkConstraint->isHidden() && chkConstraint->isChecked())
            boxes << cmbRefSkm << cmbRefTblNm;
    }
    for (TNameBox *box : boxes)
        if (RefuseNoName(box, QString()))
            qxui::Abort();
}

void TfrmTrigger::GetSourceCreate(QStringList &S)
{
    ddl::TriggerScriptOptions o;
    o.tablePrefix = GetSchemaPrefix(Schema(), qxdef::metaSchema(OwnerForm()));
    o.serverHasInstead = versionHasInstead();
    // In smText mode the script shows the trigger as it was read, without entries not yet
    // compiled; in other modes it follows the controls.
    S << ddl::createTriggerSQL(SourceMode == smText ? FLoaded : CurrentDef(), o, qxNameCase());
}

// Compares what was read with what the server holds now by writing both as SQL with the same
// options, so a difference that does not reach the script is not noticed. The names come from
// FLoaded, the trigger that is about to be dropped.
void TfrmTrigger::CheckUnchangedSinceRead()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    ddl::TriggerScriptOptions o;
    o.tablePrefix = GetSchemaPrefix(Schema(), qxdef::metaSchema(s));
    o.serverHasInstead = versionHasInstead();
    const ddl::TriggerDef now = ddl::loadTriggerDef(s->dbsMain, FLoaded.schema, FLoaded.table, FLoaded.name);
    RefuseWhenChanged(ddl::createTriggerSQL(FLoaded, o, qxNameCase()), ddl::createTriggerSQL(now, o, qxNameCase()),
                      QStringLiteral("トリガー"));
}

// The drop goes by FLoaded, the trigger as the server knows it, and not by the controls. The
// semicolon is a line of its own, which Compile leaves out of the text it records.
void TfrmTrigger::GetSourceDrop(QStringList &S)
{
    S << QLatin1Char(' ') + ddl::dropTriggerSQL(FLoaded, qxNameCase()) << QStringLiteral(";");
}

// Runs either the statements made from the controls or the text of the source page, depending on
// the page in front. All checks, the comparison with the server and the preview come before the
// transaction, so backing out there leaves the trigger untouched. A failure inside it is rolled
// back and reported, and the window keeps the user's entries.
void TfrmTrigger::Compile(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!MayChangeObject())
        return;
    ExitActiveControl();
    CheckEntries();
    RefuseTypedObjectName();
    QWidget *page = pagObject->currentWidget();
    // an existing trigger is dropped and made again from what was read
    if (!IsNew() && (page == tabDefine || page == tabSource))
        CheckUnchangedSinceRead();
    QStringList statements;
    if (page == tabDefine)
        GetSourceCreate(statements);
    else if (page == tabSource)
        statements = SourceLines();
    if (ReportNoChange(statements, MB_ICONWARNING))
        return;
    const QString schema = Schema(), table = RelTable();
    // The source page already shows the user the statements, so the preview is for the definition
    // page only; refusing it ends the run before anything is saved or executed.
    if (page != tabSource && !TfrmDDLPreview::ShowWindow(statements, schema, ObjectName()))
        return;
    TfrmObject *session = OwnerForm();
    if (!session)
        qxui::Abort();
    const bool exists = !IsNew();
    if (exists)
        session->SaveBeforeSource(schema, ObjectName(), ObjType(), 0, FLoaded.table);
    QStringList drop;
    if (exists)
        GetSourceDrop(drop);
    // One record of what the server kept: the message and the status bar
    // are written from it. A failure undoes the old trigger's drop too.
    TRunRecord record;
    // Gives the statement as the record shows it, without the lines holding a lone semicolon: the
    // two lines of GetSourceDrop become just the DROP TRIGGER text, its leading blank trimmed.
    const auto text = [](const QStringList &lines) {
        QStringList kept;
        for (const QString &line : lines)
            if (TrimSpace(line) != QLatin1String(";"))
                kept << line;
        return TrimSpace(kept.join(QLatin1Char('\n')));
    };
    pg::Connection &conn = session->dbsMain;
    conn.startTransaction();
    // Holds the statement being run, so that the catch block can name the one that failed. COMMIT
    // gets its own entry because it can fail by itself after both statements went through.
    QString running;
    try {
        if (exists) {
            running = text(drop);
            session->ExecuteSQL(drop, false);
            record.Done << running;
        }
        running = text(statements);
        session->ExecuteSQL(statements, false);
        record.Done << running;
        running = QStringLiteral("COMMIT");
        conn.commit();
    } catch (const std::exception &e) {
        // nothing of the change stays: the old trigger is still there
        conn.rollbackAfterFailure();
        record.noteError(running, e);
        // Something was undone only if a statement had succeeded. If the drop itself fails, Done
        // is empty and this is false; if the create fails after the drop, Done holds the drop and
        // this is true.
        record.Undone = !record.Done.isEmpty();
        record.tellStatus();
        // (the record names the failure with the server's whole word)
        ShowMsg(record.text(), MB_ICONERROR);
        return;
    }
    ShowCompiled(conn);
    // a text that made no trigger of the window's name leaves the window a
    // new one with the user's entries
    if (!exists && !FoundOnServer())
        return;
    session->SaveAfterSource(schema, ObjectName(), ObjType(), 0, table);
    SetIsNew(false);
    SetModified(false);
    ShowDefine();
}

// Sets the window up for a new or an existing trigger: title, name bar, tabs and actions. FFilling
// is held throughout, since the lists and names written here would otherwise mark the window as
// modified.
void TfrmTrigger::ChangedIsNew()
{
    const QScopedValueRollback<bool> filling(FFilling, true);
    if (IsNew()) {
        FWasNew = true;
        setWindowTitle(QStringLiteral("TRIGGER - 新規"));
        SetTaskCaption(QString::fromUtf8(qxwords::New));
        SetWindowObject(TWindowObject());
    } else {
        // FWasNew is set only while the window is a new one, so for a trigger opened from the
        // catalog FTableName keeps the name given to Create and is not replaced by a box's text.
        if (FWasNew) {
            // just created: from now on the trigger is the one made on the
            // schema and relation picked
            FTableName = PickedName(cmbTableName);
            FWasNew = false;
        }
        SetPickedName(cmbSchema, Schema());
        SetPickedName(cmbTableName, FTableName);
        ShowObject(Schema(), ObjectName(), FTableName);
    }
    // Schema, table and name identify an existing trigger, so they can be edited only while it is
    // new. The source and cross tabs are hidden for a new one, as it is not on the server yet.
    pnlName->setEnabled(IsNew());
    pagObject->setTabVisible(pagObject->indexOf(tabSource), !IsNew());
    pagObject->setTabVisible(pagObject->indexOf(tabCross), !IsNew());
    actDelete->setEnabled(!IsNew() && MayChangeObject());
    if (IsNew() && OwnerForm()) {
        QStringList list;
        OwnerForm()->GetSchemaInfo(list, false);
        // Read before the loop refills the boxes, cmbSchema among them, so that all three start
        // with the same schema.
        const QString schema = Schema();
        for (TNameBox *b : {cmbSchema, cmbRefSkm, cmbFncSkm}) {
            SetNames(b, list);
            SetPickedName(b, schema);
        }
        // Comes after the loop because this list and the next one are filled for the schemas the
        // loop has just picked.
        SetFunctionList();
        SetTableList(cmbRefTblNm, PickedName(cmbRefSkm), QString());
        // A new trigger starts on the table given to Create. SetControlState then fills the
        // relation list and needs this name in place to look up its kind.
        SetPickedName(cmbTableName, FTableName);
        qxui::guarded([this] { SetControlState(); });
        cmbTableName->setFocus();
    }
}

void TfrmTrigger::ShowCross()
{
    if (fraCross)
        fraCross->ShowData(Schema(), ObjectName(), RelTable());
}

// Names the trigger as it was read, so entries changed but not compiled have no effect on what is
// deleted.
QString TfrmTrigger::DeleteSQL(bool Cascade) const
{
    return ddl::dropTriggerSQL(FLoaded, qxNameCase(), Cascade);
}

