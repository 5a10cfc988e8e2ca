/*
 * Lets the user pick tables, views and columns of a session and puts their names, or a SELECT,
 * INSERT or UPDATE statement made from them, on the clipboard. The session's TfrmObject keeps one
 * such window in FieldWindow; showOn creates or reuses it and sets the schema. The data then flows
 * one way: the schema box, the kind buttons and the table filter fill lstTable, and the rows
 * selected there fill lstColumn. The text builders read those selections back at the moment of
 * copying, so nothing has to be kept in step between them. Which list a plain copy reads depends
 * on FLastList, which eventFilter sets. An empty text means that there is nothing to copy.
 */
#include "sqltools/field/ffield.h"

#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "ddl/sqltools.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_optrec.h"
#include "sqltext/sqlformat.h"
#include "sqltext/sqlquote.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxnamebox.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The constructor reads the window's settings under this key and the destructor writes them, so
// both must go through here.
QString fieldKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\FIELD");
}

// A substring test that ignores case and outer blanks: the filter " Ord " accepts "order_items".
// An empty or blank filter accepts every name.
bool contains(const QString &name, const QLineEdit *filter)
{
    const QString f = filter->text().trimmed().toLower();
    return f.isEmpty() || name.toLower().contains(f);
}

} // namespace

// An empty TableName passes asked as false, so showOn selects whatever row is current instead of
// treating the table as not found.
TfrmField *TfrmField::ShowWindow(TfrmObject *AOwner, const QString &TableSchema, const QString &TableName)
{
    return showOn(AOwner, TableSchema, TableName, !TableName.isEmpty());
}

// Shared by both ShowWindow forms. With asked set, only an exact match of TableName gets selected;
// without it, the list's current row is. Returns null without an owner.
TfrmField *TfrmField::showOn(TfrmObject *AOwner, const QString &TableSchema, const QString &TableName, bool asked)
{
    if (!AOwner)
        return nullptr;
    qxui::WaitCursor wait;
    auto *w = qobject_cast<TfrmField *>(AOwner->FieldWindow);
    if (!w) {
        w = new TfrmField(AOwner);
        AOwner->FieldWindow = w;
    }
    const QString def = AOwner->SessionSchema();
    QStringList schemas;
    AOwner->GetSchemaInfo(schemas, false);
    {
        // Filling the box and setting its index would otherwise run ShowTableList through
        // currentIndexChanged, possibly several times. The signals stay blocked for this scope
        // only, and the one call after it loads the final choice.
        const QSignalBlocker block(w->cmbOwner);
        SetNames(w->cmbOwner, schemas);
        // The session's own schema is the default; a schema passed in then replaces it.
        w->cmbOwner->setCurrentIndex(NameIndex(w->cmbOwner, def));
        if (!TableSchema.isEmpty())
            SetPickedName(w->cmbOwner, TableSchema);
    }
    w->ShowTableList();
    // the table itself, by its name as the catalog holds it; a table asked
    // for and not there selects none (never another one)
    int found = -1;
    for (int i = 0; asked && i < w->lstTable->count(); ++i)
        if (w->lstTable->item(i)->text() == TableName)
            found = i;
    // Rows left selected would add their columns to those of the table asked for, so the selection
    // is emptied first.
    if (found >= 0) {
        w->lstTable->clearSelection();
        w->lstTable->setCurrentRow(found);
    }
    w->show();
    w->raise();
    w->activateWindow();   // keys typed next (the copy key among them) go to the picker
    w->lstTable->setFocus();
    // Giving the list focus can make its first row current. That row must not pass for the table
    // asked for, so both the selection and the current row are dropped, after setFocus.
    if (asked && found < 0) {
        w->lstTable->clearSelection();
        w->lstTable->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    } else if (w->lstTable->currentItem()) {
        // ShowColumnList reads selected rows, not the current one, and a current row need not be
        // selected; hence the explicit selection before the call.
        w->lstTable->currentItem()->setSelected(true);
        w->ShowColumnList();
    }
    return w;
}

TfrmField *TfrmField::ShowWindowNamed(TfrmObject *AOwner, const QString &Text)
{
    if (!AOwner)
        return nullptr;
    // The text stands for what the server would read in it: unquoted
    // parts folded to lower case, quoted ones exact, an unqualified name
    // found by the session's search path. A name that finds no table or
    // view selects none (its schema, when it names one, is shown).
    const QStringList names = sqltext::namesAsRead(Text);
    ddl::PickNamed found;
    {
        qxui::WaitCursor wait;
        found = ddl::pickRelationNamed(AOwner->dbsMain, names);
    }
    if (found.found)
        return showOn(AOwner, found.schema, found.name, true);
    // Passing asked as true with an empty table name is deliberate: no row matches, so none gets
    // selected. For "sales.nosuch" the window opens on schema sales; for a bare "nosuch" it opens
    // on the session's schema.
    return showOn(AOwner, names.size() == 2 ? names.first() : QString(), QString(), true);
}

void TfrmField::Register()
{
    // A text, when given, wins over Schema and Table: it is resolved as the server would read it,
    // while the other two are taken as exact catalog names.
    RegisterMainEntry(QStringLiteral("actViewField"), [](const TMainEntryArgs &a) {
        if (!a.Text.isEmpty())
            ShowWindowNamed(a.Owner, a.Text);
        else
            ShowWindow(a.Owner, a.Schema, a.Table);
    });
}

// The owner is also the Qt parent, so the window is destroyed with it at the latest.
TfrmField::TfrmField(TfrmObject *AOwner) : QDialog(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint), FSession(AOwner)
{
    setObjectName(QStringLiteral("frmField"));
    const pg::Connection &c = AOwner->dbsMain;
    setWindowTitle(QStringLiteral("表・列 - ") + c.param(QStringLiteral("MetaDefSchema")) + QStringLiteral(" @ ")
                   + c.param(QStringLiteral("Database")) + QStringLiteral(" / ") + c.param(QStringLiteral("Server"))
                   + QStringLiteral(" : ") + c.param(QStringLiteral("Port")));
    // The widgets must exist before the saved settings are applied, as lstTable is resized below.
    // The size set next stands when no settings were saved.
    build();
    resize(520, 360);
    TqxRegistry reg;
    if (reg.KeyExists(fieldKey()) && reg.OpenKey(fieldKey(), false)) {
        if (reg.GetInteger(QStringLiteral("WindowState"), 0) == 2) {
            setWindowState(Qt::WindowMaximized);
        } else {
            // Only the size is restored; the place follows the mouse. With the pointer at (500,
            // 300) and a title bar 30 high, the window goes to (470, 270), which leaves the
            // pointer near its upper left corner.
            const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
            move(QCursor::pos() - QPoint(caption, caption));
            resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
        }
        lstTable->setMinimumWidth(0);
        lstTable->resize(reg.GetInteger(QStringLiteral("TableWidth"), lstTable->width()), lstTable->height());
        reg.CloseKey();
    }
}

// Clears the owner's pointer, so that a later showOn makes a new window instead of using a
// destroyed one. The settings can still be read from the widgets here, because Qt deletes child
// widgets only after this body has run.
TfrmField::~TfrmField()
{
    if (FSession && FSession->FieldWindow == this)
        FSession->FieldWindow = nullptr;
    WriteWindowSettings(fieldKey(), [this](TqxRegistry &reg) {
        WriteWindowPlace(reg, this);
        reg.WriteInteger(QStringLiteral("TableWidth"), lstTable->width());
    });
}

// Creates the widgets first and connects the signals last, so that setting the initial states,
// such as the two buttons being down, does not start a query.
void TfrmField::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    popField = new QMenu(this);
    popCopy = popField->addAction(QString::fromUtf8(qxwords::CopyCaption));
    popCopy->setObjectName(QStringLiteral("popCopy"));
    qxui::setImage(popCopy, 21);
    popCopy->setShortcut(QKeySequence::Copy);
    popCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the window itself, and not just to the menu, lets its shortcut work
    // while the menu is closed, wherever the focus is in this window.
    addAction(popCopy);
    popField->addSeparator();
    popSelect = popField->addAction(QStringLiteral("SELECT文生成"));
    popSelect->setObjectName(QStringLiteral("popSelect"));
    popInsert = popField->addAction(QStringLiteral("INSERT文生成"));
    popInsert->setObjectName(QStringLiteral("popInsert"));
    popUpdate = popField->addAction(QStringLiteral("UPDATE文生成"));
    popUpdate->setObjectName(QStringLiteral("popUpdate"));
    btnCopy = new QToolButton(bar);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setText(QString::fromUtf8(qxwords::CopyCaption));
    btnCopy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    qxui::setImage(btnCopy, 21);
    btnCopy->setMenu(popField);
    btnCopy->setPopupMode(QToolButton::MenuButtonPopup);
    // A click on the button leaves the keyboard focus in the list being used.
    btnCopy->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(btnCopy);
    actExit = bar->addAction(QString::fromUtf8(qxwords::ExitCaption));
    actExit->setObjectName(QStringLiteral("actExit"));
    qxui::setImage(actExit, 42);
    qxui::ToolBarKeys(this, {bar});
    layout->addWidget(bar);

    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(4, 0, 4, 0);
    // The buttons start down, so tables and views are both listed at first.
    auto toggle = [this](const char *name, const QString &hint, int image) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setChecked(true);
        qxui::setImage(b, image);
        return b;
    };
    // The object kind's value serves as the image number too.
    btnTable = toggle("btnTable", QString::fromUtf8(qxwords::ShowTables), ObjectKind::Table);
    btnView = toggle("btnView", QString::fromUtf8(qxwords::ShowViews), ObjectKind::View);
    cmbOwner = new TNameBox(this, TNameBox::Keys::Plain);
    cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    cmbOwner->setMaxVisibleItems(20);
    txtFindTable = new QLineEdit(this);
    txtFindTable->setObjectName(QStringLiteral("txtFindTable"));
    txtFindColumn = new QLineEdit(this);
    txtFindColumn->setObjectName(QStringLiteral("txtFindColumn"));
    filters->addWidget(btnTable);
    filters->addWidget(btnView);
    filters->addWidget(cmbOwner, 1);
    filters->addWidget(new QLabel(QString::fromUtf8(qxwords::Search), this));
    filters->addWidget(txtFindTable, 1);
    filters->addWidget(txtFindColumn, 1);
    layout->addLayout(filters);

    auto *split = new QSplitter(Qt::Horizontal, this);
    lstTable = new QListWidget(split);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTable->setSortingEnabled(true);
    ShowNamesWhole(lstTable);   // the items hold the catalog's names
    lstColumn = new QTreeWidget(split);
    lstColumn->setObjectName(QStringLiteral("lstColumn"));
    lstColumn->setRootIsDecorated(false);
    lstColumn->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstColumn->setHeaderLabels({QString::fromUtf8(qxwords::Name), QString::fromUtf8(qxwords::Type)});
    lstColumn->setColumnWidth(0, 180);
    split->addWidget(lstTable);
    split->addWidget(lstColumn);
    split->setSizes({180, 320});
    layout->addWidget(split, 1);
    for (QWidget *l : {static_cast<QWidget *>(lstTable), static_cast<QWidget *>(lstColumn)}) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QWidget::customContextMenuRequested, this,
                [this, l](const QPoint &pos) { popField->popup(l->mapToGlobal(pos)); });
        // eventFilter needs the events of both lists, to follow FLastList and to take the copy
        // key.
        l->installEventFilter(this);
    }

    // Connects a signal to a handler run inside qxui::guarded. The sender is cast to the class
    // that declares the signal, which is QAbstractButton for clicked, so one helper serves buttons
    // and actions. The handler is captured by value because it must outlive build().
    const auto guarded = [this](QObject *sender, auto signal, std::function<void()> f) {
        connect(static_cast<typename QtPrivate::FunctionPointer<decltype(signal)>::Object *>(sender), signal, this,
                [f] { qxui::guarded(f); });
    };
    guarded(btnCopy, &QToolButton::clicked, [this] { copy(CopyText()); });
    guarded(popCopy, &QAction::triggered, [this] { copy(CopyText()); });
    guarded(popSelect, &QAction::triggered, [this] { copy(SelectText()); });
    guarded(popInsert, &QAction::triggered, [this] { copy(InsertText()); });
    guarded(popUpdate, &QAction::triggered, [this] { copy(UpdateText()); });
    // close() ends in closeEvent, so this hides the window.
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    for (QToolButton *b : {btnTable, btnView})
        connect(b, &QToolButton::toggled, this, [this, b](bool on) {
            // one of the two stays down
            if (!on && !btnTable->isChecked() && !btnView->isChecked()) {
                // Pressing the button down again would emit toggled a second time; blocked, the
                // list is reloaded just once, below.
                const QSignalBlocker block(b);
                b->setChecked(true);
            }
            qxui::guarded([this] { ShowTableList(); });
        });
    connect(cmbOwner, &QComboBox::currentIndexChanged, this, [this] { qxui::guarded([this] { ShowTableList(); }); });
    // The filters take effect on Enter, not while typing.
    connect(txtFindTable, &QLineEdit::returnPressed, this, [this] { qxui::guarded([this] { ShowTableList(); }); });
    connect(txtFindColumn, &QLineEdit::returnPressed, this, [this] { qxui::guarded([this] { ShowColumnList(); }); });
    connect(lstTable, &QListWidget::itemSelectionChanged, this, [this] { qxui::guarded([this] { ShowColumnList(); }); });
    // The column's comment is kept in text(2), beyond the two headed columns, and a click shows it
    // as the window's tooltip.
    connect(lstColumn, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { setToolTip(item ? item->text(2) : QString()); });
}

// FLastList changes only when a list gets the focus or the copy key, so it still names the right
// list after the focus has moved to a filter or the menu.
bool TfrmField::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn && (o == lstTable || o == lstColumn))
        FLastList = static_cast<QWidget *>(o);
    // the copy key on a list copies what is selected in it: the list claims
    // the key before any window shortcut (the main window's copy among them)
    // can take it
    if (e->type() == QEvent::ShortcutOverride && (o == lstTable || o == lstColumn)
        && static_cast<QKeyEvent *>(e)->matches(QKeySequence::Copy)) {
        e->accept();
        return true;
    }
    // Once the override above is accepted, Qt delivers the key as an ordinary key press, and the
    // copy is done here. Returning true keeps the list's own copy handling from running as well.
    if (e->type() == QEvent::KeyPress && (o == lstTable || o == lstColumn)
        && static_cast<QKeyEvent *>(e)->matches(QKeySequence::Copy)) {
        FLastList = static_cast<QWidget *>(o);
        qxui::guarded([this] { copy(CopyText()); });
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TfrmField::closeEvent(QCloseEvent *e)
{
    // kept for the session: only hidden
    e->ignore();
    // The settings are not saved at this point but in the destructor.
    hide();
}

// Reloads the tables for the current schema, buttons and filter. The columns are emptied too,
// since they belong to rows that are going away.
void TfrmField::ShowTableList()
{
    qxui::WaitCursor wait;
    lstTable->clear();
    lstColumn->clear();
    if (!FSession)
        return;
    for (const ddl::PickRelation &r : ddl::pickRelations(FSession->dbsMain, PickedName(cmbOwner),
                                                        btnTable->isChecked(), btnView->isChecked())) {
        if (!contains(r.name, txtFindTable))
            continue;
        // Giving the list as parent also inserts the item, and the list sorts it into place.
        auto *item = new QListWidgetItem(r.name, lstTable);
        item->setData(Qt::UserRole, int(r.code));
        if (TObjectListPart::ImageProvider)
            item->setIcon(TObjectListPart::ImageProvider(r.code));
    }
}

// Returns the names in row order. askAliases, columnTexts and SelectText each call this and pair
// tables with aliases by position, so the order must be the same on every call while the selection
// stands.
QStringList TfrmField::selectedTables() const
{
    QStringList out;
    for (int i = 0; i < lstTable->count(); ++i)
        if (lstTable->item(i)->isSelected())
            out << lstTable->item(i)->text();
    return out;
}

// Runs on each selection change and on Enter in the column filter. With several tables the columns
// follow each other table by table, in the order of selectedTables.
void TfrmField::ShowColumnList()
{
    const QStringList tables = selectedTables();
    lstColumn->clear();
    if (tables.isEmpty() || !FSession)
        return;
    qxui::WaitCursor wait;
    // One table: each item holds its column's name, shown through the
    // common name delegate. Several: each item shows its table and column,
    // each name as ShownName writes it, joined by "." (the names
    // themselves are in the item's data).
    if (tables.size() == 1)
        ShowNamesWhole(lstColumn, 0);
    else
        lstColumn->setItemDelegateForColumn(0, nullptr);
    for (const QString &table : tables) {
        // Read once per table, ahead of the loop, to give the key columns an icon.
        const QStringList keys = ddl::pickKeyColumns(FSession->dbsMain, PickedName(cmbOwner), table);
        for (const ddl::PickColumn &c : ddl::pickColumns(FSession->dbsMain, PickedName(cmbOwner), table)) {
            if (!contains(c.name, txtFindColumn))
                continue;
            auto *item = new QTreeWidgetItem(lstColumn);
            item->setText(0, tables.size() > 1 ? ShownName(table) + QLatin1Char('.') + ShownName(c.name) : c.name);
            item->setText(1, GetDataTypeText(c.typeName, c.typmod, qxNameCase()));
            item->setText(2, c.comment);
            // The copy functions read the table and the column from this data, as the visible text
            // may be a joined form such as "orders.id".
            item->setData(0, Qt::UserRole, table);
            item->setData(0, Qt::UserRole + 1, c.name);
            if (keys.contains(c.name) && TObjectListPart::ImageProvider)
                item->setIcon(0, TObjectListPart::ImageProvider(ObjectKind::Index));
        }
    }
    // The INSERT and UPDATE texts are built for exactly one table; InsertText and UpdateText check
    // this again themselves.
    popInsert->setEnabled(tables.size() == 1);
    popUpdate->setEnabled(tables.size() == 1);
}

// Empty for the session's own schema, whose tables are written unqualified. With session schema
// public, picking sales gives "sales." and picking public gives nothing.
QString TfrmField::schemaPrefix() const
{
    const QString schema = PickedName(cmbOwner);
    return FSession && schema != FSession->SessionSchema()
        ? sqltext::quoteCatalogIdent(schema, qxNameCase()) + QLatin1Char('.')
        : QString();
}

// Asks for one alias per table, offering the table's name, and fills the list in the order of
// selectedTables. Fewer than two tables need none: the result is then true with an empty list.
// False means that a dialog was not confirmed, and the callers then return an empty text.
bool TfrmField::askAliases(QStringList &aliases) const
{
    const QStringList tables = selectedTables();
    aliases.clear();
    if (tables.size() < 2)
        return true;
    for (const QString &t : tables) {
        QString alias = t;
        if (!InputDialog(QStringLiteral("別名の指定"), ShownName(t) + QStringLiteral(" の別名を指定して下さい。"), alias, {}, false))
            return false;
        aliases << alias.trimmed();
    }
    return true;
}

// Quotes each selected column and puts its table's alias before it when several tables are
// selected. With orders as "o" and items as "i", the columns id and qty become "o.id" and "i.qty".
QStringList TfrmField::columnTexts(const QStringList &aliases) const
{
    const QStringList tables = selectedTables();
    QStringList out;
    for (int i = 0; i < lstColumn->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lstColumn->topLevelItem(i);
        if (!item->isSelected())
            continue;
        const QString column = sqltext::quoteCatalogIdent(item->data(0, Qt::UserRole + 1).toString(), qxNameCase());
        // value() gives an empty string for a position outside the list, so callers may pass no
        // aliases and a blank alias leaves the column bare.
        const QString alias = aliases.value(int(tables.indexOf(item->data(0, Qt::UserRole).toString())));
        out << (tables.size() > 1 && !alias.isEmpty() ? alias + QLatin1Char('.') + column : column);
    }
    return out;
}

// Copies from the list used last, or nothing if neither has had the focus yet. Table names are
// written without their schema.
QString TfrmField::CopyText()
{
    if (FLastList == lstTable) {
        QStringList names;
        for (const QString &t : selectedTables())
            names << sqltext::quoteCatalogIdent(t, qxNameCase());
        return names.join(QLatin1Char(','));
    }
    if (FLastList == lstColumn) {
        QStringList aliases;
        if (!askAliases(aliases))
            return {};
        return columnTexts(aliases).join(QLatin1Char(','));
    }
    return {};
}

QString TfrmField::SelectText()
{
    const QStringList tables = selectedTables();
    if (tables.isEmpty())
        return {};
    QStringList aliases;
    if (!askAliases(aliases))
        return {};
    QStringList from;
    // Each entry is the table with its schema prefix and, among several tables, its alias:
    // "sales.orders o". The alias must be the one columnTexts puts before the columns, hence the
    // same list for both.
    for (int i = 0; i < tables.size(); ++i)
        from << schemaPrefix() + sqltext::quoteCatalogIdent(tables.at(i), qxNameCase())
                + (tables.size() > 1 && !aliases.value(i).isEmpty() ? QLatin1Char(' ') + aliases.value(i) : QString());
    return FormatSQL(ddl::pickerSelectText(columnTexts(aliases), from));
}

QString TfrmField::InsertText()
{
    const QStringList tables = selectedTables();
    if (tables.size() != 1)
        return {};
    // No aliases are passed, so the columns come out as plain names.
    return FormatSQL(ddl::pickerInsertText(schemaPrefix() + sqltext::quoteCatalogIdent(tables.first(), qxNameCase()),
                                           columnTexts({})));
}

// Follows the same one-table rule as InsertText and differs only in the statement built.
QString TfrmField::UpdateText()
{
    const QStringList tables = selectedTables();
    if (tables.size() != 1)
        return {};
    return FormatSQL(ddl::pickerUpdateText(schemaPrefix() + sqltext::quoteCatalogIdent(tables.first(), qxNameCase()),
                                           columnTexts({})));
}

// An empty text, as after a dismissed alias dialog, leaves the clipboard's present content alone.
void TfrmField::copy(const QString &text)
{
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}
