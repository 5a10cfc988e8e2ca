/*
 * Editor window for one table constraint of five kinds. LoadDefine reads the server's definition
 * into FLoaded and spreads it over the controls; CurrentDef gathers the controls back into a
 * definition, which the ddl functions turn into SQL. FLoaded stays the baseline: the drop script
 * and the test for changes on the server work from it, not from the controls. The kind and the
 * referential actions travel as list positions that index small letter tables, so those orders
 * must agree. FFilling keeps the signals raised by loading from marking the window as modified.
 * GetScript writes a constraint's text without a window.
 */
#include "editors/constraint/fconst.h"

#include "editors/define/qxdefhelp.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "editors/frames/rstorage.h"
#include "ddl/index.h"
#include "ddl/lookup.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxpagetabs.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_text.h"
#include "ddl/scriptcache.h"
#include "platform/base/objectkind.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// Position i here goes with kKinds[i] and with pages[i] in cmbConstTypeChange: entry 2, FOREIGN
// KEY, is 'f' and tabForeign. A change of order has to be made in all three.
const char *const TfrmConst::ConstTypeNames[5] = {"PRIMARY KEY", "UNIQUE KEY", "FOREIGN KEY", "CHECK", "EXCLUDE"};
// The radio buttons are created in this order and kActions holds the letter for the same position:
// button 2, CASCADE, is 'c'. These texts are not plain ASCII, so they are read with fromUtf8.
const char *const TfrmConst::ActionNames[5] = {"何もしない(NO ACTION)", "遅延不可(RESTRICT)", "連鎖(CASCADE)",
                                               "NULL(SET NULL)", "初期値(SET DEFAULT)"};

namespace {
// The letters PostgreSQL keeps in pg_constraint.contype. CurrentKind goes from position to letter,
// LoadDefine from letter to position.
const char kKinds[] = "pufcx";
// The letters of confdeltype and confupdtype: no action, restrict, cascade, set null, set default.
const char kActions[] = "arcnd";

QToolButton *toolButton(QWidget *parent, const char *name, const QString &hint, int image)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    qxui::setImage(b, image);
    return b;
}

// A cell the user cannot edit is drawn on the button face; the text the
// grid drew stays.
void shadeReadOnly(const TqxStringGrid *g, QPainter *p, const QRect &r)
{
    // Darken keeps the darker value of each colour channel, so dark text shows through the fill. A
    // normal fill would cover what the grid has already drawn.
    p->setCompositionMode(QPainter::CompositionMode_Darken);
    p->fillRect(r, g->palette().color(QPalette::Button));
}

// Radio buttons with the same parent exclude each other, so each group holds one choice, at first
// NO ACTION. actionIndex and setAction count the buttons in the order they are created here.
QGroupBox *actionGroup(QWidget *parent, const char *name, const QString &caption)
{
    auto *g = new QGroupBox(caption, parent);
    g->setObjectName(QString::fromLatin1(name));
    auto *l = new QVBoxLayout(g);
    for (int i = 0; i < 5; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(TfrmConst::ActionNames[i]), g);
        r->setChecked(i == 0);
        l->addWidget(r);
    }
    return g;
}
} // namespace

// Builds the pages of all five kinds up front; a change of kind only switches between them, so
// what was typed on one page is still there on the way back. CurrentDef reads just the fields of
// the kind chosen.
TfrmConst::TfrmConst(TfrmObject *AOwner, bool Visible)
    : TqxDefineFormOf(AOwner, QStringLiteral("CONSTRAINT - "), 5, Visible)
{
    SetSizeKey(QStringLiteral("CONST"));
    setObjectName(QStringLiteral("frmConst"));
    SetObjType(ObjectKind::Constraint);
    // the window has no source page
    pagObject->setTabVisible(pagObject->indexOf(tabSource), false);

    auto *grid = new QGridLayout(tabDefine);
    grid->addWidget(new QLabel(QString::fromUtf8(qxwords::Table), tabDefine), 0, 0);
    cmbTableName = new TNameBox(tabDefine);
    cmbTableName->setObjectName(QStringLiteral("cmbTableName"));
    cmbTableName->setEditable(true);
    grid->addWidget(cmbTableName, 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(qxwords::TypeLabel), tabDefine), 0, 2);
    cmbConstType = new TqxComboBox(tabDefine);
    cmbConstType->setObjectName(QStringLiteral("cmbConstType"));
    cmbConstType->setEditable(false);
    for (const char *n : ConstTypeNames)
        cmbConstType->addItem(QString::fromLatin1(n));
    grid->addWidget(cmbConstType, 0, 3);
    pagType = new QStackedWidget(tabDefine);
    pagType->setObjectName(QStringLiteral("pagType"));
    grid->addWidget(pagType, 1, 0, 1, 4);
    grid->setRowStretch(1, 1);
    // Gives each page an empty QVBoxLayout and puts it on the stack. The foreign key and exclusion
    // parts below cast layout() to QVBoxLayout and depend on this.
    auto page = [this](const char *name) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        new QVBoxLayout(w);
        pagType->addWidget(w);
        return w;
    };
    tabPrimary = page("tabPrimary");
    tabUnique = page("tabUnique");
    tabForeign = page("tabForeign");
    tabCheck = page("tabCheck");
    tabExclude = page("tabExclude");

    // key columns (primary key and unique)
    pnlColumns = new QWidget(tabPrimary);
    // One column picker serves both primary and unique keys. It starts on the primary page, and
    // cmbConstTypeChange moves it to whichever of the two is shown.
    pnlColumns->setObjectName(QStringLiteral("pnlColumns"));
    auto *cl = new QGridLayout(pnlColumns);
    qxdef::addColumnLists(cl, pnlColumns, lstIdxCol, lstTabCol);
    ShowNamesWhole(lstIdxCol);
    auto *bl = new QVBoxLayout;
    btnInsAll = toolButton(pnlColumns, "btnInsAll", QString::fromUtf8(qxwords::AddAll), 31);
    btnIns = toolButton(pnlColumns, "btnIns", QString::fromUtf8(qxwords::Add), 32);
    btnDel = toolButton(pnlColumns, "btnDel", QString::fromUtf8(qxwords::Delete), 33);
    btnDelAll = toolButton(pnlColumns, "btnDelAll", QString::fromUtf8(qxwords::DeleteAll), 34);
    bl->addStretch(1);
    for (QToolButton *b : {btnInsAll, btnIns, btnDel, btnDelAll})
        bl->addWidget(b);
    bl->addStretch(1);
    cl->addLayout(bl, 1, 1);
    // the buttons stand between the two lists
    qxui::TabOrder({lstIdxCol, btnInsAll, btnIns, btnDel, btnDelAll, lstTabCol});
    tabPrimary->layout()->addWidget(pnlColumns);

    // foreign key
    auto *fk = new QGridLayout;
    static_cast<QVBoxLayout *>(tabForeign->layout())->addLayout(fk);
    auto combo = [this](const char *name) {
        auto *c = new TNameBox(tabForeign);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        return c;
    };
    cmbRefSchema = combo("cmbRefSchema");
    cmbRefTable = combo("cmbRefTable");
    cmbRefIndex = combo("cmbRefIndex");
    fk->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), tabForeign), 0, 0);
    fk->addWidget(cmbRefSchema, 0, 1);
    fk->addWidget(new QLabel(QString::fromUtf8(qxwords::Table), tabForeign), 1, 0);
    fk->addWidget(cmbRefTable, 1, 1);
    fk->addWidget(new QLabel(QString::fromUtf8(qxwords::Index), tabForeign), 2, 0);
    fk->addWidget(cmbRefIndex, 2, 1);
    rdoDeleteAction = actionGroup(tabForeign, "rdoDeleteAction", QStringLiteral("削除時のアクション"));
    rdoUpdateAction = actionGroup(tabForeign, "rdoUpdateAction", QStringLiteral("更新時のアクション"));
    fk->addWidget(rdoDeleteAction, 0, 2, 3, 1);
    fk->addWidget(rdoUpdateAction, 0, 3, 3, 1);
    grdForeign = new TqxStringGrid(tabForeign);
    grdForeign->setObjectName(QStringLiteral("grdForeign"));
    grdForeign->setColCount(2);
    grdForeign->setRowCount(2);
    grdForeign->setFixedCols(0);
    grdForeign->setFixedRows(1);
    grdForeign->setHeader({QStringLiteral("参照先項目名"), QStringLiteral("テーブル項目名")});
    // Tab moves from cell to cell inside the grid, as in the key grids of
    // the other definition windows
    grdForeign->setOptions(TGridOptions(goEditing | goAlwaysShowEditor | goTabs));
    grdForeign->setEditStyles(1, geDropList);
    grdForeign->setNameColumn(1);
    // The choices are taken from lstTabCol when a cell asks for them, so they follow the table
    // loaded last and there is no copy to keep up to date.
    grdForeign->OnGetPickListitems = [this](int, int, QStringList &items) { items << qxdef::itemTexts(lstTabCol); };
    grdForeign->OnSelectCell = [this](TqxStringGrid *g, int c, int r, bool &can) {
        // the referenced column is read only; a table column needs one
        can = c == 1 && !g->Cells(0, r).isEmpty();
    };
    grdForeign->OnDrawCell = [](TqxStringGrid *g, int c, int r, QPainter *p, const QRect &rect, bool) {
        if (c == 0 && r >= g->FixedRows())
            shadeReadOnly(g, p, rect);
    };
    grdForeign->OnSetEditText = [this](TqxStringGrid *, int, int, const QString &) { changed(); };
    grdForeign->OnEditChange = [this](TqxStringGrid *, int, int, const QString &) { changed(); };
    tabForeign->layout()->addWidget(grdForeign);

    // check
    txtCheck = new TqxMemo(tabCheck);
    txtCheck->setObjectName(QStringLiteral("txtCheck"));
    tabCheck->layout()->addWidget(txtCheck);

    // exclusion
    auto *xl = new QHBoxLayout;
    xl->addWidget(new QLabel(QString::fromUtf8(qxwords::AccessMethod), tabExclude));
    cmbAccessMethod = new TNameBox(tabExclude);
    cmbAccessMethod->setObjectName(QStringLiteral("cmbAccessMethod"));
    cmbAccessMethod->setEditable(false);
    xl->addWidget(cmbAccessMethod, 1);
    btnGridIns = toolButton(tabExclude, "btnGridIns", QString::fromUtf8(qxwords::Add), 39);
    btnGridDel = toolButton(tabExclude, "btnGridDel", QString::fromUtf8(qxwords::Delete), 40);
    xl->addWidget(btnGridIns);
    xl->addWidget(btnGridDel);
    static_cast<QVBoxLayout *>(tabExclude->layout())->addLayout(xl);
    grdExclude = new TqxStringGrid(tabExclude);
    grdExclude->setObjectName(QStringLiteral("grdExclude"));
    grdExclude->setColCount(5);
    grdExclude->setRowCount(2);
    grdExclude->setFixedCols(0);
    grdExclude->setFixedRows(1);
    grdExclude->setHeader({QString::fromUtf8(qxwords::ColumnName), QStringLiteral("順序"), QStringLiteral("NULL順序"),
                           QStringLiteral("演算子クラス"), QStringLiteral("演算子")});
    const int widths[5] = {120, 58, 91, 169, 132};
    for (int c = 0; c < 5; ++c) {
        grdExclude->setColWidths(c, widths[c]);
        grdExclude->setEditStyles(c, gePickList);
    }
    grdExclude->setNameColumn(0);
    grdExclude->setOptions(TGridOptions(goEditing | goAlwaysShowEditor | goTabs));
    // GiST and hash keys have no order, NULL order or operator class of
    // their own here
    grdExclude->OnSelectCell = [this](TqxStringGrid *g, int c, int r, bool &can) {
        // Columns 1 to 3 are order, NULL order and operator class; the heading row is left out of
        // the test. OnDrawCell below repeats the condition, so the shaded cells are the ones that
        // refuse selection. Change both together.
        can = !(r >= g->FixedRows() && c >= 1 && c <= 3 && ExcludeWithoutOrder());
    };
    grdExclude->OnDrawCell = [this](TqxStringGrid *g, int c, int r, QPainter *p, const QRect &rect, bool) {
        if (r >= g->FixedRows() && c >= 1 && c <= 3 && ExcludeWithoutOrder())
            shadeReadOnly(g, p, rect);
    };
    grdExclude->OnGetPickListitems = [this](int c, int, QStringList &items) {
        qxui::guarded([&] {
            // The last two lists are asked for through the session whenever a cell wants them.
            // Without one they stay empty, while the columns and the fixed choices are still
            // offered.
            TfrmObject *s = OwnerForm();
            switch (c) {
            case 0:
                items << qxdef::itemTexts(lstTabCol);
                break;
            case 1:
                items << QStringLiteral("ASC") << QStringLiteral("DESC");
                break;
            case 2:
                items << QStringLiteral("FIRST") << QStringLiteral("LAST");
                break;
            case 3:
                if (s)
                    items << ddl::operatorClassNames(s->dbsMain, PickedName(cmbAccessMethod));
                break;
            default:
                if (s)
                    items << ddl::operatorNames(s->dbsMain);
                break;
            }
        });
    };
    // With two rows, text in row 1 makes a third, so there is a blank row to go on with. That
    // spare row does not reach the SQL, because CurrentDef skips rows whose first cell is blank.
    grdExclude->OnSetEditText = [this](TqxStringGrid *g, int, int r, const QString &v) {
        // a value in the last row opens a new empty one
        if (r == g->RowCount() - 1 && !v.trimmed().isEmpty())
            g->setRowCount(g->RowCount() + 1);
        changed();
    };
    grdExclude->OnEditChange = [this](TqxStringGrid *, int, int, const QString &) { changed(); };
    tabExclude->layout()->addWidget(grdExclude);

    tabStorage = new QWidget;
    tabStorage->setObjectName(QStringLiteral("tabStorage"));
    auto *sl = new QVBoxLayout(tabStorage);
    fraStorage = new TfraStorage(tabStorage);
    fraStorage->setObjectName(QStringLiteral("fraStorage"));
    sl->addWidget(fraStorage);
    // CurrentDef takes just the tablespace from this frame; the storage type has no part in a
    // constraint's definition here.
    fraStorage->cmbStorageType->hide();
    pagObject->addTab(tabStorage, QString::fromUtf8(qxwords::StorageInfo));

    // activated is emitted for a user's pick, not for setCurrentIndex. That is why LoadDefine and
    // ChangedIsNew call cmbConstTypeChange themselves after setting the index.
    connect(cmbConstType, QOverload<int>::of(&QComboBox::activated), this, [this] {
        qxui::guarded([this] {
            cmbConstTypeChange();
            changed();
        });
    });
    connect(btnIns, &QToolButton::clicked, this, [this] { addColumns(false); });
    connect(btnInsAll, &QToolButton::clicked, this, [this] { addColumns(true); });
    connect(btnDel, &QToolButton::clicked, this, [this] { removeColumns(false); });
    connect(btnDelAll, &QToolButton::clicked, this, [this] { removeColumns(true); });
    // (a key of an object the window may only show stays as it is)
    connect(lstTabCol, &QListWidget::itemDoubleClicked, this, [this] {
        if (MayChangeObject())
            addColumns(false);
    });
    connect(lstIdxCol, &QListWidget::itemDoubleClicked, this, [this] {
        if (MayChangeObject())
            removeColumns(false);
    });
    cmbTableName->OnPickedOrLeft([this] { qxui::guarded([this] { LoadTableColumns(); }); });
    cmbRefIndex->OnPickedOrLeft([this] { qxui::guarded([this] { RefreshForeignGrid(); }); });
    connect(cmbRefTable, QOverload<int>::of(&QComboBox::activated), this, [this] {
        qxui::guarded([this] {
            FillRefIndexes();
            changed();
        });
    });
    connect(cmbRefSchema, QOverload<int>::of(&QComboBox::activated), this, [this] {
        qxui::guarded([this] {
            FillTables(cmbRefTable, PickedName(cmbRefSchema));
            changed();
        });
    });
    // each list as it drops down: the schema in the box may have been typed
    // or preset, never picked
    cmbTableName->OnDropDown = [this] { FillTables(cmbTableName, Schema()); };
    cmbRefTable->OnDropDown = [this] { FillTables(cmbRefTable, PickedName(cmbRefSchema)); };
    cmbRefIndex->OnDropDown = [this] { FillRefIndexes(); };
    connect(cmbAccessMethod, QOverload<int>::of(&QComboBox::activated), this, [this] {
        const int r = grdExclude->RowCount() - 1;
        for (int c = 1; c <= 3; ++c)
            grdExclude->setCells(c, r, QString());
        // off a cell the method leaves without an entry
        if (ExcludeWithoutOrder() && grdExclude->Col() >= 1 && grdExclude->Col() <= 3)
            grdExclude->setCurrentCell(0, grdExclude->Row());
        grdExclude->viewport()->update();
        changed();
    });
    connect(btnGridIns, &QToolButton::clicked, this, [this] {
        grdExclude->setFocus();
        grdExclude->setRowCount(grdExclude->RowCount() + 1);
    });
    connect(btnGridDel, &QToolButton::clicked, this, [this] {
        grdExclude->setFocus();
        // The heading and one body row have to stay: with RowCount 2 the button does nothing. Row
        // 0 is the heading and is not deleted either.
        if (grdExclude->RowCount() > 2 && grdExclude->Row() >= 1) {
            grdExclude->DeleteRow(grdExclude->Row());
            changed();
        }
    });
    // clicked, unlike toggled, is not emitted by setChecked, so setAction can set a loaded action
    // without it counting as an edit.
    for (QGroupBox *g : {rdoDeleteAction, rdoUpdateAction})
        for (QRadioButton *r : g->findChildren<QRadioButton *>())
            connect(r, &QRadioButton::clicked, this, [this] { changed(); });
    // textChanged is emitted for setText in LoadDefine too, and currentTextChanged further down
    // likewise follows changes made by code. changed() tells these from the user's edits by
    // FFilling.
    connect(txtCheck, &QsciScintilla::textChanged, this, [this] { changed(); });
    connect(txtName, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(cmbSchema, QOverload<int>::of(&QComboBox::activated), this, [this] {
        qxui::guarded([this] {
            changed();
            // Only a new constraint can move to another schema's table, so only then are the table
            // list and the columns read again.
            if (!IsNew() || !OwnerForm())
                return;
            FillTables(cmbTableName, Schema());
            LoadTableColumns();
        });
    });
    connect(cmbTableName, &QComboBox::currentTextChanged, this, [this] { changed(); });
    connect(fraStorage->cmbTBS, &QComboBox::currentTextChanged, this, [this] { changed(); });
}

// Opens a window on an existing constraint, or on a new one when ObjectName is empty. The table
// has to be in place before Open: a constraint's name is unique only within its table, and
// LoadDefine asks tableName() which table to look in.
TfrmConst *TfrmConst::Create(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName,
                             const QString &TableName)
{
    CheckOpened(staticMetaObject, AOwner, ObjectKind::Constraint, Schema, ObjectName, TableName);
    return OpenCreated(new TfrmConst(AOwner, true), [&](TfrmConst *w) {
        w->FTableName = TableName;
        SetPickedName(w->cmbTableName, TableName);
        // A new foreign key starts out referring to the schema of its own table. For an existing
        // constraint LoadDefine fills the box from the definition.
        if (ObjectName.isEmpty())
            SetPickedName(w->cmbRefSchema, Schema);
        w->Open(Schema, ObjectName, omDefine);
    });
}

void TfrmConst::GetScript(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                          const QString &p_strTblNm)
{
    // the text an unedited window writes, without building one
    TfrmObject *session = ScriptSession(AOwner);
    // catalog names as the list read them, blanks at either end included
    const QString &schema = Schema, &table = p_strTblNm, &name = ObjectName;
    // Stays null when the session has no script cache. ScriptDefinition gets both this and a
    // loader that reads the single constraint.
    const ddl::ConstraintDef *ahead =
        session->ScriptCache ? session->ScriptCache->constraint(schema, table, name) : nullptr;
    const ddl::ConstraintDef def = ScriptDefinition(
        ahead, [&] { return ddl::loadConstraintDef(session->dbsMain, schema, table, name, qxNameCase()); });
    ddl::ConstraintScriptOptions o;
    o.tablePrefix = SchemaPrefix(schema, qxdef::metaSchema(session), smText);
    // For an existing constraint this comes to the same value as in GetSourceCreate under smText.
    // The two must change together, or a script written from the list would differ from the one
    // the window shows.
    o.usingIndex = qxOption.ShowStorageSource || ScriptOption.Storage;
    WriteScriptLines(ddl::createConstraintSQL(def, o, qxNameCase()), Stream);
}

// Where the edit signals meet. Changes made while FFilling is set come from loading and leave the
// modified state alone. MayChangeObject keeps compiling disabled for an object the window may only
// show, even after an edit signal.
void TfrmConst::changed()
{
    if (FFilling)
        return;
    SetModified(true);
    actCompile->setEnabled(MayChangeObject());
}

QString TfrmConst::HistoryTable() const
{
    return tableName();
}

QString TfrmConst::tableName() const
{
    // an existing constraint's table is the one it was read from
    if (!IsNew() && FLoaded.found)
        return FLoaded.table;
    // Reached by a new constraint, and by an existing one before its first successful load. The
    // box comes first; the table named to Create stands in while the box is empty.
    const QString picked = PickedName(cmbTableName);
    return picked.isEmpty() ? FTableName : picked;
}

// No selection counts as a primary key, which keeps -1 from being used as an index.
// cmbConstTypeChange falls back to the matching page.
QChar TfrmConst::CurrentKind() const
{
    const int i = cmbConstType->currentIndex();
    return i < 0 ? QLatin1Char('p') : QLatin1Char(kKinds[i]);
}

// Gives the position of the checked button, which CurrentDef uses as an index into kActions. With
// none checked the answer is 0, NO ACTION.
int TfrmConst::actionIndex(const QGroupBox *group) const
{
    const auto buttons = group->findChildren<QRadioButton *>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.at(i)->isChecked())
            return i;
    return 0;
}

int TfrmConst::DeleteAction() const { return actionIndex(rdoDeleteAction); }
int TfrmConst::UpdateAction() const { return actionIndex(rdoUpdateAction); }

// Turns a letter into a button: 'n' is at position 3, SET NULL. A letter that is not in kActions,
// as with a constraint that has no referential action, gives -1 and checks button 0. The other
// buttons of the group clear themselves.
void TfrmConst::setAction(QGroupBox *group, QChar code)
{
    const int i = QByteArray(kActions).indexOf(code.toLatin1());
    const auto buttons = group->findChildren<QRadioButton *>();
    buttons.value(i < 0 ? 0 : i)->setChecked(true);
}

// Brings the window in line with the kind selected: the page, the place of the column picker, the
// storage tab and the access methods. It can be called again for the same kind without harm to
// what has been entered.
void TfrmConst::cmbConstTypeChange()
{
    const QChar kind = CurrentKind();
    QWidget *pages[5] = {tabPrimary, tabUnique, tabForeign, tabCheck, tabExclude};
    QWidget *page = pages[cmbConstType->currentIndex() < 0 ? 0 : cmbConstType->currentIndex()];
    pagType->setCurrentWidget(page);
    if (page == tabPrimary || page == tabUnique) {
        if (pnlColumns->parentWidget() != page) {
            // QWidget::setParent hides the widget, so it needs show() once it is in the new page's
            // layout. The test above spares this when the picker is already there.
            pnlColumns->setParent(page);
            page->layout()->addWidget(pnlColumns);
            pnlColumns->show();
        }
    }
    // Primary key, unique and exclusion constraints are backed by an index, and an index has a
    // tablespace. Foreign keys and checks have none, so their storage tab is hidden.
    pagObject->setTabVisible(pagObject->indexOf(tabStorage),
                             kind == QLatin1Char('p') || kind == QLatin1Char('u') || kind == QLatin1Char('x'));
    // Runs on the first switch of a new constraint to EXCLUDE. The count test keeps a method
    // picked earlier from being reset to gist when the user leaves this kind and comes back.
    if (kind == QLatin1Char('x') && IsNew() && cmbAccessMethod->count() == 0 && OwnerForm()) {
        // the methods as the catalog names them
        SetNames(cmbAccessMethod, ddl::indexMethods(OwnerForm()->dbsMain));
        cmbAccessMethod->setCurrentIndex(NameIndex(cmbAccessMethod, QStringLiteral("gist")));
    }
}

bool TfrmConst::ExcludeWithoutOrder() const
{
    const QString method = PickedName(cmbAccessMethod);
    return method == QLatin1String("gist") || method == QLatin1String("hash");
}

// Without a session the box is left as it is. An empty schema sets an empty list and asks the
// session nothing.
void TfrmConst::FillTables(TNameBox *box, const QString &schema)
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    QStringList list;
    if (!schema.isEmpty())
        s->GetObject(list, schema, QStringLiteral("TABLE"));
    SetNames(box, list);
}

void TfrmConst::FillRefIndexes()
{
    // the referenced table's indexes that a key can refer to
    TfrmObject *s = OwnerForm();
    const QString schema = PickedName(cmbRefSchema), table = PickedName(cmbRefTable);
    if (!s)
        return;
    // With the schema or the table not given, the list is emptied, so indexes of a table named
    // earlier are not left on offer.
    SetNames(cmbRefIndex, schema.isEmpty() || table.isEmpty()
                              ? QStringList()
                              : ddl::referenceableIndexNames(s->dbsMain, schema, table));
}

void TfrmConst::LoadTableColumns()
{
    const QString table = PickedName(cmbTableName);
    // The key remembers whose columns the list holds, so leaving the box unchanged costs no query.
    // A PostgreSQL name cannot contain the zero character, which keeps the parts apart: "a" with
    // "bc" and "ab" with "c" give different keys.
    const QString key = Schema() + QChar(0) + table;
    if (key == FColumnsOf)
        return;
    FColumnsOf = key;
    lstTabCol->clear();
    lstTabCol->addItems(qxdef::relationColumns(OwnerForm(), Schema(), table));
}

// Appends in the table's column order, not in the order of selection, and skips names already in
// the key. With b in the key and a, b, c in the table, adding all gives b, a, c. MatchExactly
// respects case, so "Id" and "id" are two columns.
void TfrmConst::addColumns(bool all)
{
    for (int i = 0; i < lstTabCol->count(); ++i) {
        QListWidgetItem *t = lstTabCol->item(i);
        if (!all && !t->isSelected())
            continue;
        if (!lstIdxCol->findItems(t->text(), Qt::MatchExactly).isEmpty())
            continue;
        lstIdxCol->addItem(t->text());
        changed();
    }
}

void TfrmConst::removeColumns(bool all)
{
    if (qxdef::removeItems(lstIdxCol, all))
        changed();
}

void TfrmConst::RefreshForeignGrid()
{
    const QString schema = PickedName(cmbRefSchema);
    const QString index = PickedName(cmbRefIndex);
    // Leaving a box empty does not touch the grid, so the column pairs already chosen survive
    // until another index is named.
    if (schema.isEmpty() || index.isEmpty() || !OwnerForm())
        return;
    const QStringList cols = ddl::indexKeyColumns(OwnerForm()->dbsMain, schema, index);
    // the table columns chosen so far belong to the old key
    grdForeign->setRowCount(qMax(1, int(cols.size())) + 1);
    // Three key columns make four rows with the heading; no columns still leave one blank row. In
    // that row value() gives an empty name, and OnSelectCell then refuses the cell beside it.
    for (int r = 1; r < grdForeign->RowCount(); ++r) {
        grdForeign->setCells(0, r, cols.value(r - 1));
        grdForeign->setCells(1, r, QString());
    }
    changed();
}

ddl::ConstraintDef TfrmConst::CurrentDef() const
{
    const QChar kind = CurrentKind();
    // When the kind is the one loaded, the copy starts from FLoaded, so whatever the cases below
    // do not set is carried over into the script. A new constraint, or another kind, starts from
    // an empty definition.
    ddl::ConstraintDef d = !IsNew() && FLoaded.kind == kind ? FLoaded : ddl::ConstraintDef();
    d.schema = Schema();
    d.name = ObjectName();
    d.table = PickedName(cmbTableName);
    d.kind = kind;
    switch (kind.toLatin1()) {
    case 'p':
    case 'u':
        d.columns = qxdef::itemTexts(lstIdxCol);
        d.tablespace = PickedName(fraStorage->cmbTBS);
        break;
    case 'c':
        d.check = txtCheck->text();
        break;
    case 'f':
        d.refSchema = PickedName(cmbRefSchema);
        d.refTable = PickedName(cmbRefTable);
        d.refIndex = PickedName(cmbRefIndex);
        // Both lists may have come along from FLoaded. Without clearing them, the rows below would
        // be added after the old pairs.
        d.fkColumns.clear();
        d.refColumns.clear();
        for (int r = 1; r < grdForeign->RowCount(); ++r) {
            if (grdForeign->Cells(0, r).isEmpty())
                continue;
            // Both lists grow in the same step so that position i in one belongs to position i in
            // the other. A table column not chosen yet goes in as an empty name and keeps the
            // later pairs aligned.
            d.refColumns << grdForeign->Cells(0, r);
            d.fkColumns << grdForeign->Cells(1, r);
        }
        d.onDelete = QLatin1Char(kActions[DeleteAction()]);
        d.onUpdate = QLatin1Char(kActions[UpdateAction()]);
        break;
    case 'x': {
        d.method = PickedName(cmbAccessMethod);
        d.tablespace = PickedName(fraStorage->cmbTBS);
        // The table's column list decides whether a cell names a column or holds an expression.
        // With a column id, the cell id is taken as that column, while lower(id) matches no name
        // and is kept as an expression.
        const QStringList columns = qxdef::itemTexts(lstTabCol);
        d.elements.clear();
        for (int r = 1; r < grdExclude->RowCount(); ++r) {
            const QString cell = grdExclude->Cells(0, r);
            const QString item = cell.trimmed();
            if (item.isEmpty())
                continue;
            ddl::ExcludeElement e;
            // a table column (its name whole, blanks at either end included),
            // or an expression as the server wrote it
            if (columns.contains(cell))
                e.column = cell;
            else if (columns.contains(StripDoubleQuotes(item)))
                e.column = StripDoubleQuotes(item);
            else
                e.expression = item;
            e.order = grdExclude->Cells(1, r);
            e.nulls = grdExclude->Cells(2, r);
            e.opclass = grdExclude->Cells(3, r);
            e.op = grdExclude->Cells(4, r);
            d.elements << e;
        }
        break;
    }
    default:
        break;
    }
    return d;
}

// Without a session the answer is false, the same as for a constraint that is not there.
bool TfrmConst::FoundOnServer()
{
    TfrmObject *s = OwnerForm();
    return s && ddl::loadConstraintDef(s->dbsMain, Schema(), tableName(), ObjectName(), qxNameCase()).found;
}

bool TfrmConst::LoadDefine()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return false;
    // In force until the method returns, by the early return too, so the texts set below do not
    // pass for edits.
    const TFlagScope filling(FFilling);
    // the table as it was named to the window (or as the constraint was
    // read from it last), byte for byte
    const QString table = tableName();
    // `table` was copied out beforehand because tableName() may answer from FLoaded, which is
    // overwritten here. When the constraint is gone the controls keep their contents, but
    // FLoaded.found is false from now on.
    FLoaded = ddl::loadConstraintDef(s->dbsMain, Schema(), table, ObjectName(), qxNameCase());
    if (!FLoaded.found)
        return false;
    SetPickedName(cmbTableName, FLoaded.table);
    cmbConstType->setCurrentIndex(QByteArray(kKinds).indexOf(FLoaded.kind.toLatin1()));
    // A reload usually meets the same schema and table, and LoadTableColumns would return early
    // with the old list. Clearing the key forces a fresh read.
    FColumnsOf.clear();
    LoadTableColumns();
    lstIdxCol->clear();
    lstIdxCol->addItems(FLoaded.columns);
    // Controls of the other kinds are set as well, from empty values, so nothing of a constraint
    // shown before stays behind on a hidden page.
    txtCheck->setText(FLoaded.kind == QLatin1Char('c') ? FLoaded.check : QString());
    SetPickedName(cmbRefSchema, FLoaded.refSchema);
    SetPickedName(cmbRefTable, FLoaded.refTable);
    SetPickedName(cmbRefIndex, FLoaded.refIndex);
    setAction(rdoDeleteAction, FLoaded.onDelete);
    setAction(rdoUpdateAction, FLoaded.onUpdate);
    // Laid out as in RefreshForeignGrid: a key of two columns gives three rows, and a constraint
    // without any gives the heading and one blank row.
    grdForeign->setRowCount(qMax(1, int(FLoaded.fkColumns.size())) + 1);
    for (int r = 1; r < grdForeign->RowCount(); ++r) {
        grdForeign->setCells(0, r, FLoaded.refColumns.value(r - 1));
        grdForeign->setCells(1, r, FLoaded.fkColumns.value(r - 1));
    }
    cmbAccessMethod->clear();
    if (FLoaded.kind == QLatin1Char('x')) {
        // The constraint's own method is enough here, because ChangedIsNew disables the box for an
        // existing constraint. ExcludeWithoutOrder reads it to decide which grid cells are locked.
        AddName(cmbAccessMethod, FLoaded.method);
        cmbAccessMethod->setCurrentIndex(0);
    }
    // Two elements give three rows; none gives two, the second blank. The cells are all blanked
    // before the elements go in, so texts from an earlier load cannot remain.
    grdExclude->setRowCount(FLoaded.elements.size() + 1 + (FLoaded.elements.isEmpty() ? 1 : 0));
    for (int r = 1; r < grdExclude->RowCount(); ++r)
        for (int c = 0; c < 5; ++c)
            grdExclude->setCells(c, r, QString());
    for (int i = 0; i < FLoaded.elements.size(); ++i) {
        const ddl::ExcludeElement &e = FLoaded.elements.at(i);
        // A column and an expression share the first cell. CurrentDef tells them apart again by
        // looking in lstTabCol, which therefore has to hold this table's columns.
        grdExclude->setRows(i + 1, {e.column.isEmpty() ? e.expression : e.column, e.order, e.nulls, e.opclass, e.op});
    }
    fraStorage->Init(Schema(), ObjectName());
    fraStorage->pagStorage->setCurrentWidget(fraStorage->tabDefault);
    QStringList spaces;
    s->GetTBS(spaces);
    SetNames(fraStorage->cmbTBS, spaces);
    SetPickedName(fraStorage->cmbTBS, FLoaded.tablespace);
    cmbConstTypeChange();
    return true;
}

void TfrmConst::SaveControls()
{
    cmbTableName->Save();
    cmbConstType->Save();
    grdForeign->Save();
    grdExclude->Save();
    fraStorage->cmbTBS->Save();
}

// Looks for empty boxes first, then runs the base class's checks, then tests for texts that name
// nothing, and last for the key columns and the tablespace. Only boxes that the chosen kind uses
// are tested, so leftovers on another kind's page do not hold up the save.
void TfrmConst::CheckEntries()
{
    auto fail = [this](const QString &text, QWidget *focus) {
        ShowMsg(text, MB_ICONWARNING);
        RefusedOnPage(tabDefine, focus);
    };
    const QChar kind = CurrentKind();
    if (cmbTableName->IsNull())
        fail(QStringLiteral("テーブルを設定して下さい。"), cmbTableName);
    if (kind == QLatin1Char('f')) {
        if (cmbRefSchema->IsNull())
            fail(QStringLiteral("スキーマを設定して下さい。"), cmbRefSchema);
        if (cmbRefTable->IsNull())
            fail(QStringLiteral("親テーブルを設定して下さい。"), cmbRefTable);
        if (cmbRefIndex->IsNull())
            fail(QStringLiteral("インデックスを設定して下さい。"), cmbRefIndex);
    }
    TqxDefineForm::CheckEntries();
    // a name typed that names nothing (an unclosed quote ...) is said as
    // such rather than read as no name
    QList<TNameBox *> boxes{cmbTableName};
    if (kind == QLatin1Char('f'))
        boxes << cmbRefSchema << cmbRefTable << cmbRefIndex;
    for (TNameBox *box : boxes)
        if (RefuseNoName(box, QString()))
            RefusedOnPage(tabDefine, box);
    // The focus goes to the table's columns, where the user picks from, not to the key list that
    // is empty.
    if ((kind == QLatin1Char('p') || kind == QLatin1Char('u')) && lstIdxCol->count() == 0)
        fail(QStringLiteral("列を指定して下さい。"), lstTabCol);
    // the kinds made with an index read its tablespace box
    if ((kind == QLatin1Char('p') || kind == QLatin1Char('u') || kind == QLatin1Char('x')) && !fraStorage->Check())
        RefusedOnPage(tabStorage, fraStorage->cmbTBS);
}

// In smText mode the script shows the constraint as it was last read, whatever has been edited
// since. The other modes script what the controls hold now.
void TfrmConst::GetSourceCreate(QStringList &S)
{
    ddl::ConstraintScriptOptions o;
    o.tablePrefix = GetSchemaPrefix(Schema(), qxdef::metaSchema(OwnerForm()));
    // An existing constraint gets the index clause in every mode while ShowStorageSource is on. A
    // new one gets it only in smText mode with ScriptOption.Storage set.
    o.usingIndex = (qxOption.ShowStorageSource && !IsNew()) || (SourceMode == smText && ScriptOption.Storage);
    S << ddl::createConstraintSQL(SourceMode == smText ? FLoaded : CurrentDef(), o, qxNameCase());
}

// Reads the constraint again under the names it was loaded with and compares the two definitions
// as CREATE scripts, so a difference counts when it shows in the SQL. usingIndex is on whatever
// the display options say, so that the index clause is compared too.
void TfrmConst::CheckUnchangedSinceRead()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    ddl::ConstraintScriptOptions o;
    o.tablePrefix = GetSchemaPrefix(Schema(), qxdef::metaSchema(s));
    o.usingIndex = true;
    const ddl::ConstraintDef now =
        ddl::loadConstraintDef(s->dbsMain, FLoaded.schema, FLoaded.table, FLoaded.name, qxNameCase());
    RefuseWhenChanged(ddl::createConstraintSQL(FLoaded, o, qxNameCase()), ddl::createConstraintSQL(now, o, qxNameCase()),
                      QStringLiteral("制約"));
}

// Works from the definition as read, so edits in the controls cannot direct the DROP at another
// table or name.
void TfrmConst::GetSourceDrop(QStringList &S)
{
    S << ddl::dropConstraintSQL(FLoaded, qxNameCase());
}

// Switches the window between a new and an existing constraint. Name, table, kind and access
// method can be set only while it is new; the drop script and tableName() rely on an existing one
// keeping its identity.
void TfrmConst::ChangedIsNew()
{
    if (IsNew()) {
        setWindowTitle(QStringLiteral("CONSTRAINT - 新規"));
        SetTaskCaption(QString::fromUtf8(qxwords::New));
        SetWindowObject(TWindowObject());
    } else {
        ShowObject(Schema(), ObjectName(), tableName());
    }
    pnlName->setEnabled(IsNew());
    cmbTableName->setEnabled(IsNew());
    cmbConstType->setEnabled(IsNew());
    cmbAccessMethod->setEnabled(IsNew());
    actDelete->setEnabled(!IsNew() && MayChangeObject());
    if (IsNew()) {
        if (TfrmObject *s = OwnerForm()) {
            QStringList list;
            s->GetSchemaInfo(list, false);
            // The picks are read before SetNames replaces the lists and put back afterwards, so a
            // schema or table preset by Create is still there once the boxes are filled.
            const QString schema = Schema();
            const QString table = PickedName(cmbTableName);
            const QString refSchema = PickedName(cmbRefSchema);
            {
                // Refilling the schema box is no choice by the user, so its signals are held back
                // until the old pick is in place again.
                const QSignalBlocker block(cmbSchema);
                SetNames(cmbSchema, list);
                SetPickedName(cmbSchema, schema);
            }
            SetNames(cmbRefSchema, list);
            SetPickedName(cmbRefSchema, refSchema);
            list.clear();
            s->GetObject(list, schema, QStringLiteral("TABLE"));
            SetNames(cmbTableName, list);
            SetPickedName(cmbTableName, table);
            QStringList spaces;
            s->GetTBS(spaces);
            SetNames(fraStorage->cmbTBS, spaces);
            fraStorage->cmbTBS->setCurrentText(QString());
            LoadTableColumns();
        }
        cmbConstType->setCurrentIndex(0);
        cmbConstTypeChange();
        cmbTableName->setFocus();
    }
}

// Needs only schema, table and name, so it does not depend on a definition having been loaded,
// unlike GetSourceDrop.
QString TfrmConst::DeleteSQL(bool) const
{
    ddl::ConstraintDef d;
    d.schema = Schema();
    d.table = tableName();
    d.name = ObjectName();
    return StatementText(ddl::dropConstraintSQL(d, qxNameCase()));
}

