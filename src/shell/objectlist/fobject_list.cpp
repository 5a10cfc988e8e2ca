
// The object list's right-hand list: its refill from the catalogs, its
// columns and their stored widths, and the window parts around it.
#include "shell/objectlist/fobject_list.h"

#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject_host.h"
#include "shell/objectlist/fobject_sql.h"
#include "shell/objectlist/fproject.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxrunrecord.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <optional>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const QString EscText = QString::fromUtf8(qxwords::EscInterruptsTail);

QString guiObjectKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\OBJECT");
}

} // namespace

TObjectListPart::TObjectListPart() = default;
TObjectListPart::~TObjectListPart()
{
    // The list's key filter reaches into this part; the list itself goes only
    // later, with the window's child widgets, and still has events then.
    if (lstObject)
        delete lstObject->findChild<QObject *>(QStringLiteral("listKeys"), Qt::FindDirectChildrenOnly);
}

void TObjectListPart::CreateObjectListControls(QWidget *window)
{
    FWindow = window;
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    spl1 = new QSplitter(Qt::Horizontal, window);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(false);
    layout->addWidget(spl1);
    buildActions();
    buildTreePane();
    buildListPane();
    spl1->setStretchFactor(0, 0);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({259, 600});
}

void TObjectListPart::buildListPane()
{
    pnlObject = new QWidget(spl1);
    pnlObject->setObjectName(QStringLiteral("pnlObject"));
    auto *layout = new QVBoxLayout(pnlObject);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlFind = new QWidget(pnlObject);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    pnlFind->setFixedHeight(24);
    auto *find = new QHBoxLayout(pnlFind);
    find->setContentsMargins(0, 0, 0, 0);
    find->setSpacing(1);
    btnWhere = new QToolButton(pnlFind);
    btnWhere->setObjectName(QStringLiteral("btnWhere"));
    btnWhere->setToolTip(QStringLiteral("オブジェクト名検索"));
    if (ImageProvider)
        btnWhere->setIcon(ImageProvider(23));
    btnGrep = new QToolButton(pnlFind);
    btnGrep->setObjectName(QStringLiteral("btnGrep"));
    btnGrep->setDefaultAction(actGrep);
    cmbFind = new QComboBox(pnlFind);
    cmbFind->setObjectName(QStringLiteral("cmbFind"));
    cmbFind->setEditable(true);
    cmbFind->setMaxVisibleItems(20);
    cmbFind->setCompleter(nullptr);
    cmbFind->setInsertPolicy(QComboBox::NoInsert);
    cmbFind->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    find->addWidget(btnWhere);
    find->addWidget(btnGrep);
    find->addWidget(cmbFind, 1);
    layout->addWidget(pnlFind);

    lstObject = new TqxListView(pnlObject);
    lstObject->setObjectName(QStringLiteral("lstObject"));
    lstObject->setMultiSelect(true);
    // every layout's first column is the objects' names
    lstObject->setCaptionsAreNames(true);
    lstObject->setDragEnabled(true);
    lstObject->setDragDropMode(QAbstractItemView::DragOnly);
    lstObject->setAcceptDrops(false);
    lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    if (ImageProvider)
        lstObject->setImageProvider(ImageProvider);
    layout->addWidget(lstObject, 1);

    QObject::connect(btnWhere, &QToolButton::clicked, btnWhere, [this] { qxui::guarded([this] { btnWhereClick(); }); });
    QObject::connect(cmbFind->lineEdit(), &QLineEdit::returnPressed, cmbFind,
                     [this] { qxui::guarded([this] { txtFindKeyPress(); }); });
    QObject::connect(lstObject->selectionModel(), &QItemSelectionModel::selectionChanged, lstObject, [this] {
        if (FListChangeAttached)
            setDefMessage();
    });
    QObject::connect(lstObject, &QAbstractItemView::doubleClicked, lstObject,
                     [this] { qxui::guarded([this] { actOpenExecute(); }); });
    QObject::connect(lstObject, &QAbstractItemView::clicked, lstObject, [this] { mnuObjectClick(); });
    QObject::connect(lstObject, &QWidget::customContextMenuRequested, lstObject,
                     [this](const QPoint &pos) { lstObjectContextPopup(pos); });

    // Keys of the list and the tree, and the focus of the list, the tree and
    // the find box.
    struct Keys : QObject {
        TObjectListPart *p;
        Keys(TObjectListPart *part, QObject *parent) : QObject(parent), p(part) {}
        // The window's own commands that share their keys with the main
        // window's Edit commands, when those keys are pressed where they
        // apply: copy and paste of objects in the list and in the tree (the
        // paste's target is the tree's schema), drop and rename of the
        // list's rows in the list (keys the user gave 削除 and 名前の変更).
        // They come before the Edit commands, which have nothing to act on
        // there.
        QAction *objectCommand(QObject *o, QKeyEvent *k) const
        {
            if (o == p->lstObject && p->lstObject->IsEditing())
                return nullptr;
            const QKeySequence pressed(k->keyCombination());
            QList<QAction *> commands{p->actCopy, p->actPaste};
            if (o == p->lstObject)
                commands << p->actDelete << p->actRename;
            for (QAction *a : std::as_const(commands))
                if (!a->shortcut().isEmpty() && a->shortcut() == pressed)
                    return a;
            return nullptr;
        }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            const bool view = o == p->lstObject || o == p->lstTree;
            if (view && e->type() == QEvent::ShortcutOverride) {
                if (objectCommand(o, static_cast<QKeyEvent *>(e))) {
                    e->accept();
                    return true;
                }
            }
            if (view && e->type() == QEvent::KeyPress) {
                auto *k = static_cast<QKeyEvent *>(e);
                if (QAction *a = objectCommand(o, k)) {
                    p->mnuObjectClick();
                    if (a->isEnabled())
                        a->trigger();
                    return true;
                }
                if (o != p->lstObject || p->lstObject->IsEditing())
                    return false;
                if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter
                    || k->key() == Qt::Key_Delete) {
                    qxui::guarded([&] { p->lstObjectKeyDown(k->key()); });
                    return true;
                }
            } else if (view && e->type() == QEvent::FocusIn) {
                p->lstObjectEnter();
            } else if (o == p->cmbFind && e->type() == QEvent::FocusIn) {
                p->cmbFindEnter();
            }
            return false;
        }
    };
    auto *keys = new Keys(this, lstObject);
    keys->setObjectName(QStringLiteral("listKeys"));
    lstObject->installEventFilter(keys);
    lstTree->installEventFilter(keys);
    cmbFind->installEventFilter(keys);
    // what is typed into the find box is lower-cased while names are kept
    // in lower case (the option UseLowerName off)
    LowerCaseTyping(cmbFind->lineEdit());
}

void TObjectListPart::setListChangeAttached(bool on)
{
    FListChangeAttached = on;
}

QString objlist::ObjectCountText(int count, int selected)
{
    if (selected == 0)
        return QString::number(count) + QString::fromUtf8(qxwords::ObjectCount);
    return QString::number(count) + QString::fromUtf8(qxwords::OfCount) + QString::number(selected)
        + QString::fromUtf8(qxwords::ObjectsSelected);
}

void TObjectListPart::setDefMessage()
{
    if (!lstObject)
        return;
    // The one status bar shows the count of the list in front, the current
    // session's: a list that changes behind another session's leaves it.
    if (TSessionHost *host = SessionHost()) {
        host->SetDefMessage();
        return;
    }
    qxui::setStatusText(objlist::ObjectCountText(lstObject->ItemCount(), lstObject->SelCount()));
}

void TObjectListPart::InitObjectList()
{
    FQuery = std::make_unique<pg::Query>(ListConnection());
    FSeqQuery = std::make_unique<pg::Query>(ListConnection());

    const bool kindFirst = qxOption.TreeSort == 1;
    btnTree1->setChecked(!kindFirst);
    btnTree2->setChecked(kindFirst);
    btnLevel1->setToolTip(kindFirst ? QString::fromUtf8(qxwords::ListOnObjectType)
                                    : QString::fromUtf8(qxwords::ListOnSchema));
    Disp = 0;
    {
        TqxRegistry reg;
        if (reg.OpenKeyReadOnly(objlist::ObjectTreeKey(ListConnection()->param(QStringLiteral("Database"))))) {
            Disp = reg.GetInteger(QStringLiteral("Disp"), 0);
            reg.CloseKey();
        }
    }
    if (Disp < 0 || Disp > 2)
        Disp = 0;
    cmbTree->setCurrentIndex(Disp);
    ShowTree();
    btnLevel0->setChecked(qxOption.ShowLevel0);
    btnLevel1->setChecked(qxOption.ShowLevel1);
    LoadWindowState();
    pnlFind->setVisible(qxOption.Find);
    lstObject->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstObject->setAllColumnsShowFocus(qxOption.RowSelect);
    QStringList history;
    try {
        LoadWhereList(QStringLiteral("%"), QStringLiteral("%"), history);
    } catch (...) {
        history.clear();
    }
    cmbFind->addItems(history);
    cmbFind->setCurrentIndex(-1);
    cmbFind->setEditText(QString());
    SetShortCut();
    mnuObjectClick();
    // The tree comes up on the log-on schema; its objects are listed at once
    // rather than after the user selects the node again.
    if (lstTree->Selected())
        qxui::guarded([this] { ShowObject(false); });
}

void TObjectListPart::CloseObjectList()
{
    SaveWindowState();
    SaveListColumnWidths();
    TqxRegistry reg;
    if (reg.OpenKey(objlist::ObjectTreeKey(ListConnection()->param(QStringLiteral("Database"))), true)) {
        reg.WriteInteger(QStringLiteral("Disp"), Disp);
        reg.CloseKey();
    }
}

// --- columns -------------------------------------------------------------------------

void TObjectListPart::buildColumns(const objlist::Layout &layout)
{
    const QVector<objlist::ColumnDef> cols = objlist::LayoutColumns(layout);
    TqxRegistry reg;
    const bool open = reg.OpenKey(guiObjectKey(), true);
    // The rows keep the catalog's names as they are (every command reads
    // them from there); the name columns only show them whole.
    for (int i = 0; i < FNameColumns; ++i)
        lstObject->setItemDelegateForColumn(i, nullptr);
    FNameColumns = 0;
    for (const objlist::ColumnDef &c : cols) {
        const int width = open ? reg.GetInteger(c.valueName, c.defaultWidth) : c.defaultWidth;
        const int at = lstObject->AddColumn(c.caption, width, c.alignment);
        if (c.names) {
            ShowNamesWhole(lstObject, at);
            FNameColumns = at + 1;
        }
    }
    if (open)
        reg.CloseKey();
    FViewType = layout.viewType();
    // The widths are written back under the names they were read from.
    FColumnValueNames.clear();
    for (const objlist::ColumnDef &c : cols)
        FColumnValueNames << c.valueName;
}

void TObjectListPart::SaveListColumnWidths()
{
    if (!lstObject || lstObject->ColumnCount() == 0)
        return;
    TqxRegistry reg;
    if (!reg.OpenKey(guiObjectKey(), true))
        return;
    for (int i = 0; i < lstObject->ColumnCount() && i < FColumnValueNames.size(); ++i) {
        const int w = lstObject->header()->sectionSize(i);
        reg.WriteInteger(FColumnValueNames.at(i), w > 0 ? w : lstObject->Column(i).Width);
    }
    reg.CloseKey();
}

// --- refill ----------------------------------------------------------------------------

namespace {

// Whether field 0 of row r is `marker`, read without making a text.
bool rowIs(const pg::Query &q, qint64 r, QLatin1String marker)
{
    int len = 0;
    const char *p = q.rows().data(r, 0, &len);
    return p && len == int(marker.size()) && std::memcmp(p, marker.data(), size_t(len)) == 0;
}

} // namespace

void TObjectListPart::loadTypeTable(const pg::Query &q)
{
    FTypeTable.clear(SessionSchema());
    for (qint64 r = 0; r < q.recordCount(); ++r)
        if (rowIs(q, r, ddl::ObjectListArgumentTypeRow))
            FTypeTable.add(q.rows().text(r, 3), q.rows().text(r, 1), q.rows().text(r, 2),
                           q.rows().text(r, 5) == QLatin1String("t"));
}

void TObjectListPart::RereadList()
{
    // a row as the catalog knows it: kind, schema, name, its table (a
    // trigger's, a rule's, a constraint's) and a function's oid
    const auto key = [](const TqxListItem *i) {
        return QStringList{QString::number(i->ImageIndex()), i->SubItem(0), i->Caption(), i->SubItem(11),
                           i->ImageIndex() == ObjectKind::Function ? i->SubItem(8) : QString()}
            .join(QChar(0));
    };
    QSet<QString> selected;
    for (const TqxListItem *i : lstObject->SelectedItems())
        selected.insert(key(i));
    ShowObject(false);
    if (selected.isEmpty())
        return;
    QList<TqxListItem *> again;
    for (int r = 0; r < lstObject->ItemCount(); ++r)
        if (selected.contains(key(lstObject->Item(r))))
            again << lstObject->Item(r);
    lstObject->SelectItems(again);
}

void TObjectListPart::ShowObject(bool IsGrep)
{
    if (FRefilling)
        return;
    FRefilling = true;
    struct Done {
        bool &f;
        ~Done() { f = false; }
    } done{FRefilling};
    qxui::BusyScope busy;
    if (lstObject->ColumnCount() > 0)
        SaveListColumnWidths();

    setListChangeAttached(false);
    FQuery->close();
    lstObject->BeginUpdate();
    lstObject->ClearItems();
    lstObject->ClearColumns();
    lstObject->EndUpdate();
    setListChangeAttached(true);
    setDefMessage();

    TqxTreeNode *node = lstTree->Selected();
    if (!node)
        return;

    pg::Connection *conn = ListConnection();
    const QString metaDefSchema = conn->param(QStringLiteral("MetaDefSchema"));
    const bool kindFirst = btnTree2->isChecked();
    const int level = objlist::NodeLevel(node);
    // The kind ("%": every kind) and the schema the node stands for: a
    // schema node's text is that schema's name, whatever characters it
    // holds; no schema is every schema shown (all, or the configured ones),
    // a choice of its own.
    QString kind;
    std::optional<QString> schema;
    const auto shownSchemas = [&]() -> std::optional<QString> {
        if (Disp == 1)
            return metaDefSchema;
        return std::nullopt;
    };
    switch (level) {
    case 0:
        if (!qxOption.ShowLevel0)
            return;
        kind = QStringLiteral("%");
        schema = shownSchemas();
        break;
    case 1:
        if (!qxOption.ShowLevel1)
            return;
        if (kindFirst) {
            kind = node->Text();
            schema = shownSchemas();
        } else {
            kind = QStringLiteral("%");
            schema = node->Text();
        }
        break;
    case 2:
        if (kindFirst) {
            kind = node->Parent()->Text();
            schema = node->Text();
        } else {
            kind = node->Text();
            schema = node->Parent()->Text();
        }
        break;
    default:
        return;
    }

    const QStringList configured = objlist::LoadConfiguredSchemas(conn->param(QStringLiteral("Database")));
    const QString schemaCondition = ddl::objectListSchemaCondition(schema, Disp, configured);

    QString findPattern = QStringLiteral("%");
    const QString typed = cmbFind->currentText();
    if (qxOption.Find && !typed.isEmpty() && !IsGrep) {
        findPattern = ddl::objectListFindPattern(typed, qxOption.FindAuto);
        // The history: the text moves to (or is inserted at) the top.
        QStringList items;
        for (int i = 0; i < cmbFind->count(); ++i)
            items << cmbFind->itemText(i);
        const int at = items.indexOf(typed);
        if (at >= 0)
            items.move(at, 0);
        else
            items.prepend(typed);
        cmbFind->clear();
        cmbFind->addItems(items);
        cmbFind->setCurrentIndex(0);
        SaveWhereList(QStringLiteral("%"), QStringLiteral("%"), items);
    }

    g_TreeDispState = kind;
    const objlist::Layout layout = objlist::Layout::forFilter(kind, qxOption.TreeData);
    // (the catalogs read are those of the server's exact version)
    const int serverVersion = conn->serverVersion();
    QString sql;
    if (layout.kind == objlist::LayoutKind::AllKinds)
        sql = ddl::objectListAllKindsSQL(schemaCondition, findPattern, serverVersion);
    else
        sql = ddl::objectListSQL(GetObjectTypeCode(kind), layout.kind == objlist::LayoutKind::Detailed, schemaCondition,
            findPattern, serverVersion);
    buildColumns(layout);

    setListChangeAttached(false);
    qxui::setStatusText(EscText);
    const bool progress = qxOption.Progress;
    if (!progress)
        lstObject->BeginUpdate();

    struct Finish {
        TObjectListPart *p;
        bool progress;
        QString lost;   // why the connection went, when it went during the listing
        // A listing Esc ended part-way: the status bar says so, with how
        // many objects are listed and how many not, rather than a count
        // that reads as the whole schema.
        std::optional<TRunRecord> stopped;
        ~Finish()
        {
            if (!progress)
                p->lstObject->EndUpdate();
            p->FQuery->close();
#ifdef __GLIBC__
            // The statement's rows and the fill's temporaries (megabytes
            // for a large schema) are free now; their pages go back to the
            // system instead of staying with the process.
            malloc_trim(0);
#endif
            // A listing cut short by a lost connection is no empty schema:
            // the status bar keeps why, not a count of nothing.
            if (!lost.isEmpty())
                qxui::setStatusText(lost);
            else if (stopped)
                stopped->tellStatus();
            else
                p->setDefMessage();
            p->setListChangeAttached(true);
        }
    } finish{this, progress, QString(), std::nullopt};

    objlist::SequenceValueReader readSequence = [this, serverVersion](const QString &schema, const QString &name,
                                                                      QStringList &values) {
        pg::Query &q = *FSeqQuery;
        try {
            q.setSQL(ddl::sequenceValuesSQL(schema, name, serverVersion, qxNameCase()));
            if (ddl::sequenceValuesSQLHasParams(serverVersion)) {
                q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
                q.paramByName(QStringLiteral("NAME")).setAsString(name);
            }
            q.open();
            const bool found = q.recordCount() > 0;
            if (found)
                for (int i = 0; i < 6; ++i)
                    values << q.fields(i).asString();
            q.close();
            return found;
        } catch (const std::exception &) {
            q.close();
            return false;
        }
    };
    const objlist::RowFiller filler(layout, FTypeTable, readSequence);

    pg::Query &q = *FQuery;
    q.setSQL(sql);
    if (ddl::objectListNeedsDBName(GetObjectTypeCode(kind), layout.kind == objlist::LayoutKind::Detailed))
        q.paramByName(QStringLiteral("DBNAME")).setAsString(ListDBName());
    // Esc while the server is still working cancels the statement; that
    // ends the refill with nothing listed, told as stopped.
    try {
        q.open();
    } catch (const pg::Error &e) {
        if (!e.isCancel()) {
            // the session has asked about the loss already (its handler)
            if (conn->lost())
                finish.lost = e.message();
            throw;
        }
        finish.stopped = TRunRecord::stoppedAt(TRunRecord::Listed, -1, 0);
        return;
    }
    const bool functions = kind == QLatin1String("FUNCTION") || kind == QLatin1String("%");
    if (functions)
        loadTypeTable(q);

    // The rows go in at once; with progress on the window is repainted
    // now and then so that the count moves and Esc is seen.
    QElapsedTimer paint;
    paint.start();
    const qint64 n = q.recordCount();
    const int fieldCount = q.fieldCount();
    if (progress)
        lstObject->BeginUpdate();
    // (The list keeps each distinct text once: the rows' repeated schema,
    // kind and owner texts cost nothing per row.)
    QStringList fields;
    const pg::RowStore &rows = q.rows();
    const auto isObject = [&](qint64 r) { return !functions || !rowIs(q, r, ddl::ObjectListArgumentTypeRow); };
    qint64 listed = 0;
    for (qint64 r = 0; r < n; ++r) {
        if (paint.elapsed() >= 100) {
            if (progress) {
                lstObject->EndUpdate();
                lstObject->BeginUpdate();
            }
            if (IsEscapePressed()) {
                // the objects read and not listed
                qint64 left = 0;
                for (; r < n; ++r)
                    left += isObject(r) ? 1 : 0;
                finish.stopped = TRunRecord::stoppedAt(TRunRecord::Listed, listed + left, listed);
                break;
            }
            paint.restart();
        }
        if (!isObject(r))
            continue;
        fields.clear();
        for (int f = 0; f < fieldCount; ++f)
            fields << rows.text(r, f);
        const objlist::ObjectRow row = filler.fill(fields);
        lstObject->AddItem(row.caption, row.subItems, row.imageIndex);
        ++listed;
    }
    lstObject->Sort();
    if (progress)
        lstObject->EndUpdate();
}

