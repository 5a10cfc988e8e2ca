/*
 * Runs the window that defines one index and writes index scripts without opening it. LoadDefine
 * reads the index into FLoaded and fills the controls; CurrentDef goes the other way and builds a
 * definition from what the controls hold. The statement methods hand these two definitions to the
 * ddl functions, so FLoaded stands for the server's state and CurrentDef for the wanted one. User
 * edits meet in changed(), which FFilling silences during a load. SaveControls has to run after
 * the controls are filled, because CurrentDef compares the expression text with the copy taken
 * there.
 */
#include "editors/index/findex.h"

#include "editors/define/qxdefhelp.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "editors/frames/rstorage.h"
#include "data/fprint.h"
#include "platform/ui/qxexcept.h"
#include "platform/text/qxtextfile.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxpagetabs.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_globals.h"
#include "platform/ui/qxdialogs.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_sqllines.h"
#include "core/sql/qxsub_text.h"
#include "ddl/picklists.h"
#include "ddl/scriptcache.h"
#include "ddl/sqlparts.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QToolBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The position is the type number that GetIndexType returns: 0 for an index on columns, 1 for one
// on expressions.
const char *const TfrmIndex::IndexTypeNames[2] = {"テーブル索引", "ファンクション索引"};

namespace {
// Each entry of lstIdxCol carries its key in two parts, the column name under this role and the
// key's further text under the next. CurrentDef rebuilds the keys from these roles, so the entry's
// visible text may be formatted freely.
constexpr int KeyColumnRole = Qt::UserRole;
constexpr int KeyTextRole = Qt::UserRole + 1;

// A key whose column is shown as id and whose text is DESC reads "id DESC"; with an empty text it
// reads "id", without a trailing blank.
QString keyDisplay(const ddl::IndexKey &k)
{
    const QString column = ShownName(k.column);
    return k.text.isEmpty() ? column : column + QLatin1Char(' ') + k.text;
}
} // namespace

// The controls are built and given their first entries before the signals are connected, so this
// first filling does not reach changed().
TfrmIndex::TfrmIndex(TfrmObject *AOwner, bool Visible)
    : TqxDefineFormOf(AOwner, QStringLiteral("INDEX - "), 3, Visible)
{
    SetSizeKey(QStringLiteral("INDEX"));
    setObjectName(QStringLiteral("frmIndex"));
    SetObjType(ObjectKind::Index);
    auto *grid = new QGridLayout(tabDefine);
    int row = 0;
    grid->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), tabDefine), row, 0);
    cmbTableOwner = new TNameBox(tabDefine);
    cmbTableOwner->setObjectName(QStringLiteral("cmbTableOwner"));
    cmbTableOwner->setEditable(true);
    // Disabled because it merely mirrors the schema: the cmbSchema handler below, LoadDefine and
    // ChangedIsNew set it.
    cmbTableOwner->setEnabled(false);
    grid->addWidget(cmbTableOwner, row, 1);
    lblTableName = new QLabel(QString::fromUtf8(qxwords::Table), tabDefine);
    lblTableName->setObjectName(QStringLiteral("lblTableName"));
    grid->addWidget(lblTableName, row, 2);
    cmbTableName = new TNameBox(tabDefine);
    cmbTableName->setObjectName(QStringLiteral("cmbTableName"));
    cmbTableName->setEditable(true);
    grid->addWidget(cmbTableName, row, 3);
    ++row;
    grid->addWidget(new QLabel(QString::fromUtf8(qxwords::TypeLabel), tabDefine), row, 0);
    cmbIndexType = new TqxComboBox(tabDefine);
    cmbIndexType->setObjectName(QStringLiteral("cmbIndexType"));
    cmbIndexType->setEditable(false);
    // The entry's data equals its position. LoadDefine selects by position while GetIndexType
    // reads the data, so the two must stay the same.
    for (int i = 0; i < 2; ++i)
        cmbIndexType->addItem(QString::fromUtf8(IndexTypeNames[i]), i);
    grid->addWidget(cmbIndexType, row, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(qxwords::AccessMethod), tabDefine), row, 2);
    cmbMethod = new TNameBox(tabDefine);
    cmbMethod->setObjectName(QStringLiteral("cmbMethod"));
    cmbMethod->setEditable(false);
    // Provisional entries; LoadDefine and ChangedIsNew replace them with the methods read from the
    // server.
    SetNames(cmbMethod, {QStringLiteral("btree"), QStringLiteral("hash")});
    cmbMethod->setCurrentIndex(0);
    grid->addWidget(cmbMethod, row, 3);
    ++row;
    auto *checks = new QHBoxLayout;
    chkUnique = new TqxCheckBox(tabDefine);
    chkUnique->setObjectName(QStringLiteral("chkUnique"));
    chkUnique->setText(QStringLiteral("重複不可"));
    chkHash = new TqxCheckBox(tabDefine);
    chkHash->setObjectName(QStringLiteral("chkHash"));
    chkHash->setText(QStringLiteral("ハッシュ"));
    checks->addWidget(chkUnique);
    checks->addWidget(chkHash);
    checks->addStretch(1);
    grid->addLayout(checks, row, 0, 1, 4);
    ++row;

    // One page for each index type. Switching the type changes the visible page, and what was
    // entered on the other one stays in its controls.
    pagIndexType = new QStackedWidget(tabDefine);
    pagIndexType->setObjectName(QStringLiteral("pagIndexType"));
    tabNormal = new QWidget;
    tabNormal->setObjectName(QStringLiteral("tabNormal"));
    auto *nl = new QGridLayout(tabNormal);
    // Sets lstIdxCol and lstTabCol, which the tab order and the connections further down use, so
    // it has to come before them.
    qxdef::addColumnLists(nl, tabNormal, lstIdxCol, lstTabCol);
    auto *buttons = new QVBoxLayout;
    btnIns = new QToolButton(tabNormal);
    btnIns->setObjectName(QStringLiteral("btnIns"));
    btnIns->setToolTip(QString::fromUtf8(qxwords::Add));
    qxui::setImage(btnIns, 32);
    btnDel = new QToolButton(tabNormal);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnDel->setToolTip(QString::fromUtf8(qxwords::Delete));
    qxui::setImage(btnDel, 33);
    buttons->addStretch(1);
    buttons->addWidget(btnIns);
    buttons->addWidget(btnDel);
    buttons->addStretch(1);
    nl->addLayout(buttons, 1, 1);
    // the buttons stand between the two lists
    qxui::TabOrder({lstIdxCol, btnIns, btnDel, lstTabCol});
    pagIndexType->addWidget(tabNormal);
    tabFunc = new QWidget;
    tabFunc->setObjectName(QStringLiteral("tabFunc"));
    auto *fl = new QVBoxLayout(tabFunc);
    txtFunc = new TqxMemo(tabFunc);
    txtFunc->setObjectName(QStringLiteral("txtFunc"));
    fl->addWidget(txtFunc);
    pagIndexType->addWidget(tabFunc);
    grid->addWidget(pagIndexType, row, 0, 1, 4);
    grid->setRowStretch(row, 1);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("条件(WHERE)"), tabDefine), row, 0);
    txtWhere = new TqxStrEdit(tabDefine);
    txtWhere->setObjectName(QStringLiteral("txtWhere"));
    grid->addWidget(txtWhere, row, 1, 1, 3);

    tabStorage = new QWidget;
    tabStorage->setObjectName(QStringLiteral("tabStorage"));
    auto *sl = new QVBoxLayout(tabStorage);
    fraStorage = new TfraStorage(tabStorage);
    fraStorage->setObjectName(QStringLiteral("fraStorage"));
    sl->addWidget(fraStorage);
    // only the tablespace box of the frame applies to an index
    fraStorage->cmbStorageType->hide();
    for (QLabel *l : fraStorage->findChildren<QLabel *>())
        if (l->buddy() == fraStorage->cmbStorageType || l->text().contains(QString::fromUtf8(qxwords::Kind)))
            l->hide();
    pagObject->addTab(tabStorage, QString::fromUtf8(qxwords::StorageInfo));

    AddOutputActions();
    tolMain->addAction(actPrint);
    tolMain->addAction(actSave);
    connect(btnIns, &QToolButton::clicked, this, [this] { btnInsClick(); });
    connect(btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
    // the lists' double clicks are the buttons' commands, and go with them
    connect(lstTabCol, &QListWidget::itemDoubleClicked, this, [this] {
        if (btnIns->isEnabled())
            btnInsClick();
    });
    connect(lstIdxCol, &QListWidget::itemDoubleClicked, this, [this] {
        if (btnDel->isEnabled())
            btnDelClick();
    });
    // activated comes from a user's choice and not from setCurrentIndex, which is why LoadDefine
    // calls cmbIndexTypeChange itself.
    connect(cmbIndexType, QOverload<int>::of(&QComboBox::activated), this, [this] {
        cmbIndexTypeChange();
        changed();
    });
    // A PostgreSQL hash index cannot be unique, so ticking one box clears the other. clicked is
    // not emitted by setChecked, so the two handlers do not set each other off.
    connect(chkUnique, &QCheckBox::clicked, this, [this](bool on) {
        if (on && chkHash->isChecked()) {
            chkHash->setChecked(false);
            SetPickedName(cmbMethod, QStringLiteral("btree"));
        }
        changed();
    });
    // Keeps the method box in step with the check box: on picks hash, off goes back to btree.
    connect(chkHash, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            chkUnique->setChecked(false);
        SetPickedName(cmbMethod, on ? QStringLiteral("hash") : QStringLiteral("btree"));
        changed();
    });
    // The opposite direction: the method box leads and the check box follows. Picking hash ticks
    // chkHash and clears chkUnique; picking another method unticks chkHash and leaves chkUnique as
    // it is.
    connect(cmbMethod, QOverload<int>::of(&QComboBox::activated), this, [this] {
        chkHash->setChecked(PickedName(cmbMethod) == QLatin1String("hash"));
        if (chkHash->isChecked())
            chkUnique->setChecked(false);
        changed();
    });
    // Typing a table name marks the edit at each change of the text, but the columns are read from
    // the server when a name is picked or the box is left, not letter by letter.
    connect(cmbTableName, &QComboBox::currentTextChanged, this, [this] { changed(); });
    cmbTableName->OnPickedOrLeft([this] { qxui::guarded([this] { LoadTableColumns(); }); });
    // the table's schema is the index's
    connect(cmbSchema, &QComboBox::currentTextChanged, this, [this] {
        SetPickedName(cmbTableOwner, Schema());
        changed();
    });
    // a new index's table is one of the chosen schema
    connect(cmbSchema, QOverload<int>::of(&QComboBox::activated), this, [this] {
        qxui::guarded([this] {
            if (!IsNew() || !OwnerForm())
                return;
            QStringList list;
            OwnerForm()->GetObject(list, Schema(), QStringLiteral("TABLE"));
            SetNames(cmbTableName, list);
            LoadTableColumns();
        });
    });
    // textEdited reports typing alone, so setText in LoadDefine passes it by. The textChanged and
    // currentTextChanged signals also fire when the program fills a control; for those changed()
    // needs its FFilling test.
    connect(txtName, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(txtFunc, &QsciScintilla::textChanged, this, [this] { changed(); });
    connect(txtWhere, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(fraStorage->cmbTBS, &QComboBox::currentTextChanged, this, [this] { changed(); });
    cmbIndexTypeChange();
}

// The check for an open window comes first, before a new one is built. FTableName is stored ahead
// of Open so that it is in place when ChangedIsNew picks it in the table box.
TfrmIndex *TfrmIndex::Create(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                             const QString &TableName)
{
    CheckOpened(staticMetaObject, AOwner, ObjectKind::Index, Schema, ObjectName);
    return OpenCreated(new TfrmIndex(AOwner, true), [&](TfrmIndex *w) {
        w->FTableName = TableName;
        w->Open(Schema, ObjectName, OpenMode);
    });
}

void TfrmIndex::GetScript(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream)
{
    // the text an unedited window writes, without building one
    TfrmObject *session = ScriptSession(AOwner);
    // catalog names as the list read them, blanks at either end included
    const QString &schema = Schema, &name = ObjectName;
    // ahead is nullptr when the session keeps no script cache. The lambda gives ScriptDefinition
    // the means to read the definition from the server.
    const ddl::IndexDef *ahead = session->ScriptCache ? session->ScriptCache->index(schema, name) : nullptr;
    const ddl::IndexDef def = ScriptDefinition(ahead, [&] { return ddl::loadIndexDef(session->dbsMain, schema, name); });
    // The tablespace follows the script option, the same rule GetSourceCreate applies in smText
    // mode, so both ways give the same text.
    ddl::IndexScriptOptions o;
    o.tablePrefix = SchemaPrefix(schema, qxdef::metaSchema(session), smText);
    o.tablespace = ScriptOption.Storage;
    WriteScriptLines(ddl::createIndexSQL(def, o, qxNameCase()), Stream);
}

// Common end of the edit handlers. During a load it returns at once, otherwise filling the
// controls would mark a freshly read index as modified.
void TfrmIndex::changed()
{
    if (FFilling)
        return;
    SetModified(true);
    actCompile->setEnabled(MayChangeObject());
    // output shows the index as it is on the server
    actPrint->setEnabled(false);
    actSave->setEnabled(false);
}

// With nothing selected the index counts as type 0, a column index.
int TfrmIndex::GetIndexType() const
{
    return cmbIndexType->currentIndex() < 0 ? 0 : cmbIndexType->currentData().toInt();
}

void TfrmIndex::cmbIndexTypeChange()
{
    if (GetIndexType() == 0) {
        lblTableName->setText(QString::fromUtf8(qxwords::Table));
        pagIndexType->setCurrentWidget(tabNormal);
    } else {
        pagIndexType->setCurrentWidget(tabFunc);
    }
}

// Fills lstTabCol with the columns of the chosen table. The table box reports leaving as well as
// picking, so the same table often arrives twice; FColumnsOf ends such a call before it queries
// the server or touches the chosen keys.
void TfrmIndex::LoadTableColumns()
{
    // the names whole: a table picked from the list is that table, not
    // its twin without the blanks
    const QString schema = Schema();
    const QString table = PickedName(cmbTableName);
    // PostgreSQL names cannot contain a NUL character, so it separates the two parts without
    // ambiguity: schema "a" with table "bc" and schema "ab" with table "c" give different keys.
    const QString key = schema + QChar(0) + table;
    if (key == FColumnsOf)
        return;
    FColumnsOf = key;
    lstTabCol->clear();
    lstTabCol->addItems(qxdef::relationColumns(OwnerForm(), schema, table));
    // key columns of another table mean nothing here
    if (lstIdxCol->count() > 0) {
        lstIdxCol->clear();
        changed();
    }
}

// Appends the selected table columns in the order of the table list, not in the order they were
// clicked, and skips those already chosen. With id, name and code all selected and name already a
// key, the result is name, id, code.
void TfrmIndex::btnInsClick()
{
    for (int i = 0; i < lstTabCol->count(); ++i) {
        QListWidgetItem *t = lstTabCol->item(i);
        if (!t->isSelected())
            continue;
        bool present = false;
        // Compares the column name kept in the role, not the visible text, so a key shown as "name
        // DESC" still counts as the column name.
        for (int j = 0; j < lstIdxCol->count(); ++j)
            present = present || lstIdxCol->item(j)->data(KeyColumnRole).toString() == t->text();
        if (present)
            continue;
        // Passing the list to the constructor appends the item. Its empty key text means a plain
        // column without further options.
        auto *item = new QListWidgetItem(ShownName(t->text()), lstIdxCol);
        item->setData(KeyColumnRole, t->text());
        item->setData(KeyTextRole, QString());
        changed();
    }
}

void TfrmIndex::btnDelClick()
{
    // The window counts as edited only when removeItems reports true.
    if (qxdef::removeItems(lstIdxCol, false))
        changed();
}

QString TfrmIndex::listText() const
{
    return qxdef::itemTexts(lstIdxCol).join(QLatin1Char('\n'));
}

QString TfrmIndex::tablespaceText() const
{
    // the name whole, blanks at its edges included; the database's
    // default tablespace is no explicit one
    const QString t = PickedName(fraStorage->cmbTBS);
    // With pg_default as the database's default, a box showing pg_default gives an empty string
    // and one showing fast gives "fast". LoadDefine shows the default's name for an index without
    // a tablespace of its own, so an untouched box leads back to the empty value.
    return t == FDefaultTBS ? QString() : t;
}

ddl::IndexDef TfrmIndex::CurrentDef() const
{
    // An existing index starts from its loaded definition, so properties without a control here
    // keep their values. A new one starts empty.
    ddl::IndexDef d = IsNew() ? ddl::IndexDef() : FLoaded;
    d.schema = Schema();
    d.name = ObjectName();
    d.table = PickedName(cmbTableName);
    d.method = PickedName(cmbMethod);
    d.unique = chkUnique->isChecked();
    // The page of the chosen type supplies the keys. For an expression index whose text was not
    // edited, the branch below is skipped and the loaded keys stay: parsing the text again would
    // turn a key with a column name into plain text and make an unchanged index look changed.
    if (GetIndexType() == 0) {
        d.expression = false;
        d.keys.clear();
        for (int i = 0; i < lstIdxCol->count(); ++i)
            d.keys << ddl::IndexKey{lstIdxCol->item(i)->data(KeyColumnRole).toString(),
                                    lstIdxCol->item(i)->data(KeyTextRole).toString()};
    } else if (IsNew() || txtFunc->text() != FtxtFuncSave || FLoaded.keys.isEmpty() || !FLoaded.expression) {
        // lines joined with ", " unless one already ends with a comma
        QString text;
        // (a line break inside a literal is the literal's own)
        for (QString line : SqlCodeLines(txtFunc->text())) {
            // The lines "lower(a)" and "upper(b)" become "lower(a), upper(b)"; if the first
            // already ends with a comma, the second follows it directly. Blank lines add nothing.
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            if (!text.isEmpty() && !text.endsWith(QLatin1Char(',')))
                text += QStringLiteral(", ");
            text += line;
        }
        d.expression = true;
        d.keys.clear();
        // Each piece becomes a key with an empty column name and the expression as its text. Empty
        // pieces, such as one after a trailing comma, are dropped.
        for (const QString &e : ddl::splitTopLevel(text))
            if (!e.isEmpty())
                d.keys << ddl::IndexKey{QString(), e};
    }
    d.predicate = txtWhere->text().trimmed();
    d.tablespace = tablespaceText();
    return d;
}

// Asks the server anew under the names now in the window and leaves FLoaded alone. Without an
// owner window there is no connection to ask, and the answer is false.
bool TfrmIndex::FoundOnServer()
{
    TfrmObject *s = OwnerForm();
    return s && ddl::loadIndexDef(s->dbsMain, Schema(), ObjectName()).found;
}

// Returns false before touching a control when there is no owner window or the index is not found.
// FFilling is held until the method returns, so signals raised by the filling do not count as
// edits.
bool TfrmIndex::LoadDefine()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return false;
    const TFlagScope filling(FFilling);
    FLoaded = ddl::loadIndexDef(s->dbsMain, Schema(), ObjectName());
    if (!FLoaded.found)
        return false;
    // The list has to be in place before the loaded method can be looked up in it.
    SetNames(cmbMethod, ddl::indexMethods(s->dbsMain));
    cmbMethod->setCurrentIndex(NameIndex(cmbMethod, FLoaded.method));
    chkUnique->setChecked(FLoaded.unique);
    chkHash->setChecked(FLoaded.method == QLatin1String("hash"));
    SetPickedName(cmbTableOwner, Schema());
    SetPickedName(cmbTableName, FLoaded.table);
    cmbIndexType->setCurrentIndex(FLoaded.expression ? 1 : 0);
    // Forgetting the last table forces the columns to be read again, even when a reload finds the
    // same table.
    FColumnsOf.clear();
    LoadTableColumns();
    lstIdxCol->clear();
    txtFunc->clear();
    // Expression elements become one editable text. A key that is a plain column is written
    // through k.sql, so that its name appears as SQL inside that text.
    if (FLoaded.expression) {
        QStringList elements;
        for (const ddl::IndexKey &k : FLoaded.keys)
            elements << (k.column.isEmpty() ? k.text : k.sql(qxNameCase()));
        txtFunc->setText(elements.join(QStringLiteral(", ")));
    } else {
        for (const ddl::IndexKey &k : FLoaded.keys) {
            auto *item = new QListWidgetItem(keyDisplay(k), lstIdxCol);
            item->setData(KeyColumnRole, k.column);
            item->setData(KeyTextRole, k.text);
        }
    }
    txtWhere->setText(FLoaded.predicate);
    fraStorage->Init(Schema(), ObjectName());
    fraStorage->pagStorage->setCurrentWidget(fraStorage->tabDefault);
    // The default is read before the box is set, because it is what the box shows for an index
    // without an explicit tablespace.
    FDefaultTBS = ddl::databaseTablespace(s->dbsMain);
    QStringList spaces;
    s->GetTBS(spaces);
    SetNames(fraStorage->cmbTBS, spaces);
    SetPickedName(fraStorage->cmbTBS, FLoaded.tablespace.isEmpty() ? FDefaultTBS : FLoaded.tablespace);
    cmbIndexTypeChange();
    actDelete->setEnabled(MayChangeObject());
    actPrint->setEnabled(true);
    actSave->setEnabled(true);
    return true;
}

// Takes the state against which later edits are measured. FtxtFuncSave matters to CurrentDef: as
// long as the expression text equals it, the loaded keys are used unparsed.
void TfrmIndex::SaveControls()
{
    cmbIndexType->Save();
    chkUnique->Save();
    chkHash->Save();
    cmbTableOwner->Save();
    cmbTableName->Save();
    fraStorage->cmbTBS->Save();
    FlstIdxColSave = listText();
    FtxtFuncSave = txtFunc->text();
}

void TfrmIndex::CheckEntries()
{
    // an index of a TOAST table is the server's own: never changed from here
    if (!MayChangeObject())
        qxui::Abort();
    TqxDefineForm::CheckEntries();
    // the tablespace box is read for the statement from every page but the
    // source
    if (pagObject->currentWidget() != tabSource && !fraStorage->Check())
        RefusedOnPage(tabStorage, fraStorage->cmbTBS);
    // Shows the warning, then names the definition page and the control the refusal concerns.
    auto fail = [this](const QString &text, QWidget *focus) {
        ShowMsg(text, MB_ICONWARNING);
        RefusedOnPage(tabDefine, focus);
    };
    if (pagObject->currentWidget() != tabDefine)
        return;
    if (cmbTableName->IsNull())
        fail(lblTableName->text() + QStringLiteral("名を入力して下さい。"), cmbTableName);
    // a table typed that names nothing (an unclosed quote ...) is said as
    // such rather than read as no table
    if (RefuseNoName(cmbTableName, QString()))
        RefusedOnPage(tabDefine, cmbTableName);
    // The type decides what must be filled: a column index needs at least one key, and exactly one
    // with hash, since PostgreSQL hash indexes take a single column. An expression index needs a
    // text that is not blank.
    if (GetIndexType() == 0) {
        if (lstIdxCol->count() == 0)
            fail(QStringLiteral("インデックス列を指定して下さい。"), lstTabCol);
        if (PickedName(cmbMethod) == QLatin1String("hash") && lstIdxCol->count() > 1)
            fail(QStringLiteral("ハッシュ使用時は1項目のみ指定して下さい。"), lstIdxCol);
    } else if (TrimSpace(txtFunc->text()).isEmpty()) {
        fail(QStringLiteral("式列を指定して下さい。"), txtFunc);
    }
}

// A new index has no loaded definition to compare with, so it is settled before indexNeedsRecreate
// is asked.
bool TfrmIndex::IsRecreate()
{
    if (IsNew())
        return true;
    return ddl::indexNeedsRecreate(FLoaded, CurrentDef());
}

// Reads the index again under its loaded name, not the one now typed, and compares both
// definitions as CREATE INDEX text. Both texts are made with the same options, so a difference
// comes from the definitions themselves.
void TfrmIndex::CheckUnchangedSinceRead()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    ddl::IndexScriptOptions o;
    o.tablePrefix = GetSchemaPrefix(Schema(), qxdef::metaSchema(s));
    const ddl::IndexDef now = ddl::loadIndexDef(s->dbsMain, FLoaded.schema, FLoaded.name);
    RefuseWhenChanged(ddl::createIndexSQL(FLoaded, o, qxNameCase()), ddl::createIndexSQL(now, o, qxNameCase()),
                      QStringLiteral("インデックス"));
}

// In smText mode the statement shows the index as loaded, and the script option decides on the
// tablespace. In the other modes it is built from the controls and includes the tablespace
// setting.
void TfrmIndex::GetSourceCreate(QStringList &S)
{
    ddl::IndexScriptOptions o;
    o.tablePrefix = GetSchemaPrefix(Schema(), qxdef::metaSchema(OwnerForm()));
    o.tablespace = SourceMode != smText || ScriptOption.Storage;
    S << ddl::createIndexSQL(SourceMode == smText ? FLoaded : CurrentDef(), o, qxNameCase());
}

void TfrmIndex::GetSourceAlter(QStringList &S)
{
    S << ddl::alterIndexSQL(FLoaded, CurrentDef(), qxNameCase());
}

// Uses the loaded definition, so a name edited in the window does not redirect the drop to another
// index.
void TfrmIndex::GetSourceDrop(QStringList &S)
{
    S << ddl::dropIndexSQL(FLoaded, qxNameCase());
}

// Sets the window up for a new or an existing index. A new one has nothing on the server yet, so
// its source page is hidden, delete, print and save are off, and the choices are read from the
// server here instead of in LoadDefine.
void TfrmIndex::ChangedIsNew()
{
    TqxDefineForm::ChangedIsNew();
    pagObject->setTabVisible(pagObject->indexOf(tabSource), !IsNew());
    actDelete->setEnabled(!IsNew() && MayChangeObject());
    actPrint->setEnabled(!IsNew());
    actSave->setEnabled(!IsNew());
    if (IsNew()) {
        cmbIndexType->setCurrentIndex(0);
        SetPickedName(cmbTableOwner, Schema());
        if (TfrmObject *s = OwnerForm()) {
            QStringList list;
            s->GetSchemaInfo(list, false);
            const QString schema = Schema();
            {
                // Refilling the box can move its selection and would run the currentTextChanged
                // handler, marking the new window as edited. The schema was read beforehand for
                // the same reason and is picked again afterwards.
                const QSignalBlocker block(cmbSchema);
                SetNames(cmbSchema, list);
                SetPickedName(cmbSchema, schema);
            }
            list.clear();
            s->GetObject(list, schema, QStringLiteral("TABLE"));
            SetNames(cmbTableName, list);
            SetNames(cmbMethod, ddl::indexMethods(s->dbsMain));
            SetPickedName(cmbMethod, QStringLiteral("btree"));
            QStringList spaces;
            s->GetTBS(spaces);
            SetNames(fraStorage->cmbTBS, spaces);
            // An empty box means no explicit tablespace. With FDefaultTBS cleared, a tablespace
            // the user picks is written out, even if it is the database's default.
            fraStorage->cmbTBS->setCurrentText(QString());
            FDefaultTBS.clear();
        }
        // the table the window was opened for, as its caller named it
        SetPickedName(cmbTableName, FTableName);
        if (OwnerForm())
            LoadTableColumns();
        txtName->setFocus();
    }
}

bool TfrmIndex::CanDelete() const
{
    return !IsNew() && MayChangeObject();
}

// Needs just the schema and the name, taken from the window. The argument is ignored, so the
// statement is the same for either value.
QString TfrmIndex::DeleteSQL(bool) const
{
    ddl::IndexDef d;
    d.schema = Schema();
    d.name = ObjectName();
    return StatementText(ddl::dropIndexSQL(d, qxNameCase()));
}

