/*
 * Shows, edits and scripts one rewrite rule of a table or view. LoadDefine() reads the rule into
 * FLoaded and the controls, CurrentDef() reads the controls back, and GetSourceCreate() turns one
 * of the two into SQL. FLoaded stays the rule as last read, which the drop statements and the
 * check for changes on the server rely on. The relation of an existing rule is kept in FTableName,
 * while a new rule takes it from the table box. GetScript() writes the same kind of script
 * straight from the catalog or the session's cache, without a window.
 */
#include "editors/rule/frule.h"

#include "editors/define/qxdefhelp.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "editors/frames/rcross.h"
#include "platform/ui/qxexcept.h"
#include "core/sql/qxsub_sqllines.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxnamebox.h"
#include "ddl/scriptcache.h"
#include "platform/base/objectkind.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

TfrmRule::TfrmRule(TfrmObject *AOwner, bool Visible)
    : TqxDefineFormOf(AOwner, QStringLiteral("RULE - "), 5, Visible)
{
    SetSizeKey(QStringLiteral("RULE"));
    setObjectName(QStringLiteral("frmRule"));
    SetObjType(ObjectKind::Rule);
    // The cast is unchecked, so the name bar must have a QHBoxLayout. The table's label and box go
    // in at positions 2 and 3, ahead of whatever stood there.
    auto *nl = static_cast<QHBoxLayout *>(pnlName->layout());
    cmbTable = new TNameBox(pnlName);
    cmbTable->setObjectName(QStringLiteral("cmbTable"));
    cmbTable->setEditable(true);
    cmbTable->setAutoSave(true);
    nl->insertWidget(2, new QLabel(QString::fromUtf8(qxwords::Table), pnlName));
    nl->insertWidget(3, cmbTable, 2);
    cmbSchema->setAutoSave(true);
    txtName->setAutoSave(true);
    // Tab goes along the bar as it reads: schema, table, name
    setTabOrder(cmbSchema, cmbTable);
    setTabOrder(cmbTable, txtName);

    auto *l = new QVBoxLayout(tabDefine);
    auto *top = new QHBoxLayout;
    // The button is added to its parent's layout, so each group box must be given one before the
    // first call. Radio buttons with the same parent exclude each other, which keeps the choice of
    // event apart from ALSO or INSTEAD.
    auto radio = [](QWidget *parent, const char *name, const QString &text) {
        auto *r = new TqxRadioButton(parent);
        r->setObjectName(QString::fromLatin1(name));
        r->setText(text);
        parent->layout()->addWidget(r);
        return r;
    };
    auto *grpEvent = new QGroupBox(QStringLiteral("動作イベント"), tabDefine);
    new QHBoxLayout(grpEvent);
    rdoSelect = radio(grpEvent, "rdoSelect", QStringLiteral("SELECT"));
    rdoInsert = radio(grpEvent, "rdoInsert", QStringLiteral("INSERT"));
    rdoUpdate = radio(grpEvent, "rdoUpdate", QStringLiteral("UPDATE"));
    rdoDelete = radio(grpEvent, "rdoDelete", QStringLiteral("DELETE"));
    rdoInsert->setChecked(true);
    auto *grpKind = new QGroupBox(QString::fromUtf8(qxwords::ActionKind), tabDefine);
    new QHBoxLayout(grpKind);
    rdoAlso = radio(grpKind, "rdoAlso", QStringLiteral("ALSO"));
    rdoInstead = radio(grpKind, "rdoInstead", QStringLiteral("INSTEAD"));
    rdoAlso->setChecked(true);
    top->addWidget(grpEvent);
    top->addWidget(grpKind);
    l->addLayout(top);
    l->addWidget(new QLabel(QStringLiteral("SQL条件式"), tabDefine));
    txtWhere = new TqxMemo(tabDefine);
    txtWhere->setObjectName(QStringLiteral("txtWhere"));
    l->addWidget(txtWhere, 1);
    l->addWidget(new QLabel(QStringLiteral("アクションSQL"), tabDefine));
    txtAction = new TqxMemo(tabDefine);
    txtAction->setObjectName(QStringLiteral("txtAction"));
    l->addWidget(txtAction, 2);
    AddCrossPage();

    // clicked comes from the user and not from setChecked(), so filling the window in LoadDefine()
    // does not run rdoEventClick().
    for (TqxRadioButton *r : {rdoSelect, rdoInsert, rdoUpdate, rdoDelete})
        connect(r, &QRadioButton::clicked, this, [this] { rdoEventClick(); });
    for (TqxRadioButton *r : {rdoAlso, rdoInstead})
        connect(r, &QRadioButton::clicked, this, [this] { changed(); });
    // Unlike clicked, textChanged also fires when the program sets the text; changed() sorts those
    // out by FFilling.
    connect(txtWhere, &QsciScintilla::textChanged, this, [this] { changed(); });
    connect(txtAction, &QsciScintilla::textChanged, this, [this] { changed(); });
    connect(txtName, &QLineEdit::textEdited, this, [this] { changed(); });
    // a schema picked from the list or typed and left
    cmbSchema->OnPickedOrLeft([this] { qxui::guarded([this] { schemaChanged(); }); });
}

TfrmRule *TfrmRule::Create(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                           const QString &TableName)
{
    // The table is part of the key, because rules on two tables may have the same name.
    CheckOpened(staticMetaObject, AOwner, ObjectKind::Rule, Schema, ObjectName, TableName);
    // FTableName is set before Open(), since LoadDefine() looks the rule up by it.
    return OpenCreated(new TfrmRule(AOwner, true), [&](TfrmRule *w) {
        // the names as the caller read them from the catalog, blanks and all
        w->FTableName = TableName;
        w->Open(Schema, ObjectName, OpenMode);
    });
}

void TfrmRule::GetScript(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                         const QString &p_strTableName)
{
    // the text an unedited window writes, without building one
    TfrmObject *session = ScriptSession(AOwner);
    // catalog names as the list read them, blanks at either end included
    const QString &schema = Schema, &table = p_strTableName, &name = ObjectName;
    // Without a cache `ahead` is null; the function passed on below can read the definition from
    // the catalog.
    const ddl::RuleDef *ahead = session->ScriptCache ? session->ScriptCache->rule(schema, table, name) : nullptr;
    const ddl::RuleDef def =
        ScriptDefinition(ahead, [&] { return ddl::loadRuleDef(session->dbsMain, schema, table, name); });
    if (def.viewSelect) {
        // a view's own SELECT rule is the view's query
        WriteScriptLines(def.actions.split(QLatin1Char('\n')), Stream);
        return;
    }
    ddl::RuleScriptOptions o;
    o.tablePrefix = SchemaPrefix(schema, qxdef::metaSchema(session), smText);
    WriteScriptLines(ddl::createRuleSQL(def, o, qxNameCase()), Stream);
}

void TfrmRule::changed()
{
    // Texts set while the window is being filled are no edits; without this, merely opening a rule
    // would mark it as modified.
    if (FFilling || ReadOnly())
        return;
    SetModified(true);
    actCompile->setEnabled(MayChangeObject());
}

QString TfrmRule::HistoryTable() const
{
    return RelTable();
}

QString TfrmRule::RelTable() const
{
    // For an existing rule the box only displays the relation, so the name given by the caller or
    // fixed at creation counts.
    return IsNew() ? PickedName(cmbTable) : FTableName;
}

void TfrmRule::fillTables()
{
    if (!OwnerForm())
        return;
    const QString schema = PickedName(cmbSchema);
    QStringList tables, views;
    // A rule can be made on a table or a view, so both are offered, tables first.
    OwnerForm()->GetObject(tables, schema, QStringLiteral("TABLE"));
    OwnerForm()->GetObject(views, schema, QStringLiteral("VIEW"));
    SetNames(cmbTable, tables + views);
    FListedSchema = schema;
    // A flag of its own is needed because an empty FListedSchema could also mean that an empty
    // schema name was listed.
    FListed = true;
}

void TfrmRule::schemaChanged()
{
    // Leaving the box without a change also gets here; the list is then kept and the server is not
    // asked again. An existing rule cannot move to another schema, so nothing is listed for it.
    if (!IsNew() || (FListed && PickedName(cmbSchema) == FListedSchema))
        return;
    fillTables();
}

void TfrmRule::rdoEventClick()
{
    changed();
    // PostgreSQL accepts a SELECT rule only as an unconditional INSTEAD rule named _RETURN, so the
    // controls are forced to that. Choosing another event enables the controls again but leaves
    // the name, the INSTEAD choice and the emptied condition as they are.
    if (rdoSelect->isChecked()) {
        if (IsNew())
            txtName->setText(TypedFormOf(QStringLiteral("_RETURN")));   // read back as that name
        rdoInstead->setChecked(true);
        txtWhere->clear();
        rdoAlso->setEnabled(false);
        txtWhere->setEnabled(false);
    } else {
        rdoAlso->setEnabled(true);
        txtWhere->setEnabled(true);
    }
}

ddl::RuleDef TfrmRule::CurrentDef() const
{
    // An existing rule starts from FLoaded, so whatever has no control here keeps the value read.
    // A new one starts from an empty definition, free of any rule loaded before.
    ddl::RuleDef d = IsNew() ? ddl::RuleDef() : FLoaded;
    d.schema = Schema();
    d.table = RelTable();
    d.name = IsNew() ? ObjectName() : FLoaded.name;
    // The digits are the catalog's event codes, the same ones LoadDefine() compares with: 1
    // SELECT, 2 UPDATE, 3 INSERT, 4 DELETE. INSERT is also the result when no button is checked.
    d.event = rdoSelect->isChecked() ? QLatin1Char('1')
        : rdoUpdate->isChecked()     ? QLatin1Char('2')
        : rdoDelete->isChecked()     ? QLatin1Char('4')
                                     : QLatin1Char('3');
    d.instead = rdoInstead->isChecked();
    // A text of blanks alone counts as none; any other text keeps its leading and trailing blanks.
    d.condition = TrimSpace(txtWhere->text()).isEmpty() ? QString() : txtWhere->text();
    d.actions = TrimSpace(txtAction->text()).isEmpty() ? QString() : txtAction->text();
    // the editor's line ends become LF; a CR inside a literal stays
    d.condition = SqlTextLines(d.condition).join(QLatin1Char('\n'));
    d.actions = SqlTextLines(d.actions).join(QLatin1Char('\n'));
    return d;
}

bool TfrmRule::FoundOnServer()
{
    TfrmObject *s = OwnerForm();
    // The result is only looked at, so FLoaded still holds what the window read before.
    return s && ddl::loadRuleDef(s->dbsMain, Schema(), RelTable(), ObjectName()).found;
}

bool TfrmRule::LoadDefine()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return false;
    // The flag holds until the function returns, by whichever path, and so covers the memo texts
    // set below.
    const TFlagScope filling(FFilling);
    FLoaded = ddl::loadRuleDef(s->dbsMain, Schema(), FTableName, ObjectName());
    if (!FLoaded.found)
        return false;
    SetPickedName(cmbSchema, FLoaded.schema);
    SetPickedName(cmbTable, FLoaded.table);
    // Qt ignores unchecking the checked button of an exclusive group; it is checking the matching
    // one that clears the others. The order of these lines therefore does not matter.
    rdoSelect->setChecked(FLoaded.event == QLatin1Char('1'));
    rdoUpdate->setChecked(FLoaded.event == QLatin1Char('2'));
    rdoInsert->setChecked(FLoaded.event == QLatin1Char('3'));
    rdoDelete->setChecked(FLoaded.event == QLatin1Char('4'));
    rdoInstead->setChecked(FLoaded.instead);
    rdoAlso->setChecked(!FLoaded.instead);
    txtWhere->setText(FLoaded.condition);
    txtAction->setText(FLoaded.actions);
    // a view's own SELECT rule is the view: it is changed in the view window
    const bool readOnly = FLoaded.viewSelect;
    tabDefine->setEnabled(!readOnly);
    actDelete->setEnabled(!readOnly);
    txtSource->setReadOnly(readOnly);
    return true;
}

void TfrmRule::SaveControls()
{
    for (TqxRadioButton *r : {rdoSelect, rdoInsert, rdoUpdate, rdoDelete, rdoAlso, rdoInstead})
        r->Save();
}

void TfrmRule::CheckEntries()
{
    // the view's own rule is never dropped from here
    if (ReadOnly())
        qxui::Abort();
    // The focus goes to the box before Abort(), which ends the check. Only the first missing entry
    // is reported, in the order schema, table, name.
    auto fail = [](const QString &text, QWidget *focus) {
        ShowMsg(text, MB_ICONWARNING);
        focus->setFocus();
        qxui::Abort();
    };
    if (cmbSchema->IsNull())
        fail(QString::fromUtf8(qxwords::EnterSchemaName), cmbSchema);
    if (cmbTable->IsNull())
        fail(QString::fromUtf8(qxwords::EnterTableName), cmbTable);
    if (txtName->IsNull())
        fail(QString::fromUtf8(qxwords::EnterName), txtName);
    // a name typed that names nothing (an unclosed quote ...) is said as
    // such rather than read as no name
    for (TNameBox *box : {cmbSchema, cmbTable})
        if (RefuseNoName(box, QString()))
            qxui::Abort();
}

void TfrmRule::GetSourceCreate(QStringList &S)
{
    ddl::RuleScriptOptions o;
    o.tablePrefix = GetSchemaPrefix(Schema(), qxdef::metaSchema(OwnerForm()));
    // a new rule never replaces one of the same name: the server refuses it
    o.orReplace = !IsNew();
    if (FLoaded.viewSelect && !IsNew()) {
        // shown for reading: the view's query
        S << FLoaded.actions.split(QLatin1Char('\n'));
        return;
    }
    // In smText mode the script shows the rule as it was read, without edits still open in the
    // window; otherwise it comes from the controls.
    S << ddl::createRuleSQL(SourceMode == smText ? FLoaded : CurrentDef(), o, qxNameCase());
}

void TfrmRule::CheckUnchangedSinceRead()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    ddl::RuleScriptOptions o;
    o.tablePrefix = GetSchemaPrefix(Schema(), qxdef::metaSchema(s));
    // The rule is read again under the names it was loaded with, not those in the controls. Both
    // definitions are then compared as SQL made with the same options, so a difference can only
    // come from the definitions themselves.
    const ddl::RuleDef now = ddl::loadRuleDef(s->dbsMain, FLoaded.schema, FLoaded.table, FLoaded.name);
    RefuseWhenChanged(ddl::createRuleSQL(FLoaded, o, qxNameCase()), ddl::createRuleSQL(now, o, qxNameCase()),
                      QStringLiteral("ルール"));
}

void TfrmRule::GetSourceDrop(QStringList &S)
{
    // The drop names the rule as the server knows it, whatever the controls say.
    S << ddl::dropRuleSQL(FLoaded, qxNameCase());
}

void TfrmRule::ChangedIsNew()
{
    if (IsNew()) {
        FWasNew = true;
        setWindowTitle(QStringLiteral("RULE - 新規"));
        SetTaskCaption(QString::fromUtf8(qxwords::New));
        SetWindowObject(TWindowObject());
    } else {
        // This branch also runs when a new rule has just been saved. RelTable() reads FTableName
        // as soon as IsNew() is false, so the picked relation must be stored before the window is
        // labelled. Clearing FWasNew keeps later calls from taking it from the box again.
        if (FWasNew) {
            // just created: from now on the rule is the one made on the
            // schema and relation picked
            FTableName = PickedName(cmbTable);
            FWasNew = false;
        }
        SetPickedName(cmbSchema, Schema());
        SetPickedName(cmbTable, FTableName);
        ShowObject(Schema(), ObjectName(), FTableName);
    }
    // Schema, table and name can be chosen only until the rule exists. The source and
    // cross-reference pages, in turn, have something to show only once it does.
    pnlName->setEnabled(IsNew());
    pagObject->setTabVisible(pagObject->indexOf(tabSource), !IsNew());
    pagObject->setTabVisible(pagObject->indexOf(tabCross), !IsNew());
    actDelete->setEnabled(!IsNew() && !ReadOnly() && MayChangeObject());
    if (IsNew() && OwnerForm()) {
        QStringList list;
        OwnerForm()->GetSchemaInfo(list, false);
        // The order matters: the schema is noted before its list is replaced and picked again
        // afterwards, because fillTables() lists the relations of the picked schema. Only then can
        // the table handed to Create() be selected among them.
        const QString schema = Schema();
        SetNames(cmbSchema, list);
        SetPickedName(cmbSchema, schema);
        fillTables();
        SetPickedName(cmbTable, FTableName);
        cmbTable->setFocus();
    }
}

void TfrmRule::ShowCross()
{
    // The relation goes along with the name, which alone does not identify a rule.
    if (fraCross)
        fraCross->ShowData(Schema(), ObjectName(), RelTable());
}

QString TfrmRule::DeleteSQL(bool Cascade) const
{
    // As in GetSourceDrop(), the statement is built from the rule as read; here the caller also
    // decides on CASCADE.
    return StatementText(ddl::dropRuleSQL(FLoaded, qxNameCase(), Cascade));
}

