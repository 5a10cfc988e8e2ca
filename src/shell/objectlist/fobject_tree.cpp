
// The object list's tree: database, schemas and object kinds in either
// order, the schema display modes, the tool bar above it, its pop-up menu
// and the window's size.
#include "shell/objectlist/fobject_list.h"

#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject_sql.h"
#include "shell/objectlist/fproject.h"
#include "platform/pg/pgconnection.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/qxsub.h"
#include "core/ui/qxnamebox.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Lays its widgets out left to right and starts a new row where the width
// ends; its height follows the number of rows.
class TFlowLayout : public QLayout
{
public:
    explicit TFlowLayout(QWidget *parent) : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    // The layout owns its items, not the widgets inside them: those belong to their parent widget.
    // Taking from index 0 until takeAt gives null also works on an empty layout.
    ~TFlowLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { FItems.append(item); }
    int count() const override { return int(FItems.size()); }
    // An index out of range gives null rather than an assertion, as Qt walks a layout's items
    // until it meets null.
    QLayoutItem *itemAt(int index) const override { return FItems.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same row breaking that setGeometry uses, with apply false so no widget
    // moves. Sharing arrange keeps the promised height equal to the height really used.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    // The widest and the tallest single item, not the sum, so the pane may shrink until each item
    // has a row of its own. The rows this needs are accounted for by heightForWidth.
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem *item : FItems)
            size = size.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    // Places items from left to right and returns the height used, margins included. With no
    // spacing and buttons of 24 by 26 in a width of 60, two buttons fit at x 0 and 24; the third
    // would end at 72, so it goes to x 0, y 26, and the result is 52.
    int arrange(const QRect &rect, bool apply) const
    {
        const QMargins m = contentsMargins();
        const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
        int x = area.x(), y = area.y(), rowHeight = 0;
        for (QLayoutItem *item : FItems) {
            // A hidden widget's item counts as empty and takes no room in the row.
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            // QRect::right() is left + width - 1, hence the + 1: an item that ends exactly at the
            // edge still fits. The test on x keeps an item wider than the whole row where it is,
            // since a new row would not help and would leave an empty one above it.
            if (x + hint.width() > area.right() + 1 && x > area.x()) {
                x = area.x();
                y += rowHeight + spacing();
                rowHeight = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + spacing();
            rowHeight = qMax(rowHeight, hint.height());
        }
        return y + rowHeight - rect.y() + m.bottom();
    }

    QList<QLayoutItem *> FItems;
};

} // namespace

namespace objlist {

namespace {

// Tree nodes keep their image in the node's data so that it can be read
// back whatever icons are installed.
constexpr int ImageRole = Qt::UserRole + 1;

// A null parent makes a top-level node. The image number is stored even when no ImageProvider is
// set, because NodeImage and the pop-up menu read the number, not the icon.
TqxTreeNode *addNode(TqxTreeView *tree, TqxTreeNode *parent, const QString &text, int image)
{
    TqxTreeNode *node = parent ? new TqxTreeNode(parent, text) : new TqxTreeNode(tree, text);
    node->QTreeWidgetItem::setData(0, ImageRole, image);
    if (TObjectListPart::ImageProvider)
        node->setIcon(0, TObjectListPart::ImageProvider(image));
    return node;
}

void setImage(TqxTreeNode *node, int image)
{
    node->QTreeWidgetItem::setData(0, ImageRole, image);
    if (TObjectListPart::ImageProvider)
        node->setIcon(0, TObjectListPart::ImageProvider(image));
}

// Applies the display mode: 1 lets only the session's schema through, 2 only the configured ones.
// Mode 0 lets every schema through, and so does mode 2 with an empty configured list, so that the
// tree is not left without schemas.
bool schemaPasses(const QString &schema, const TreeInput &in)
{
    if (in.disp == 1)
        return schema == in.sessionSchema;
    if (in.disp == 2 && !in.configured.isEmpty()) {
        // the names the dialog saved, each that very schema: T8 is not t8
        return in.configured.contains(schema);
    }
    return true;
}

} // namespace

// Limits the special schemas to the kinds offered for them: pg_toast gets TABLE and INDEX but no
// VIEW, pg_temp only TABLE. Names are compared exactly. Both tree orders ask here, so a pair
// missing in one is missing in the other.
bool SchemaShowsKind(const QString &schema, const QString &kind)
{
    if (schema == QLatin1String("pg_temp"))
        return kind == QLatin1String("TABLE");
    if (schema == QLatin1String("pg_toast") || schema == QLatin1String("pg_toast_temp"))
        return kind == QLatin1String("TABLE") || kind == QLatin1String("INDEX");
    return true;
}

// The null case gives -1 so that popTreePopup can ask without a selected node.
int NodeImage(const TqxTreeNode *node)
{
    return node ? node->data(0, ImageRole).toInt() : -1;
}

// Counts the steps up to the root, starting at -1: null gives -1, the database node 0, its
// children 1 and their children 2. Whether level 1 is a schema or a kind depends on the tree's
// order.
int NodeLevel(const TqxTreeNode *node)
{
    int level = -1;
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        ++level;
    return level;
}

// Rebuilds the whole tree and returns the node to select, which the caller must do itself. In
// schema order that is the session schema's node, or null when the display mode or the schema list
// leaves it out; in kind order it is the database node. Clearing the tree deletes the old nodes,
// so no pointer to one may be kept across this call.
TqxTreeNode *BuildObjectTree(TqxTreeView *tree, const TreeInput &in)
{
    QStringList schemas = in.schemas;
    std::sort(schemas.begin(), schemas.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (in.userFirst) {
        // The result is -1 when the session's schema is not listed and 0 when it already leads;
        // only a later place needs the move. The others keep their order: a, b, me, z becomes me,
        // a, b, z.
        const int at = schemas.indexOf(in.sessionSchema);
        if (at > 0)
            schemas.move(at, 0);
    }
    QStringList kinds;
    const QStringList &all = ObjectKindNames();
    // A kind without a flag counts as shown, so an empty kindShown gives all the kinds and a short
    // one hides only among the first names.
    for (int i = 0; i < all.size(); ++i)
        if (i >= in.kindShown.size() || in.kindShown.at(i))
            kinds << all.at(i);

    tree->clear();
    TqxTreeNode *db = addNode(tree, nullptr, in.databaseText, ImageDatabase);
    TqxTreeNode *select = nullptr;
    const auto schemaImage = [&](const QString &s) {
        return s == in.sessionSchema ? ImageSessionSchema : ImageSchema;
    };

    if (in.order == 0) {
        for (const QString &schema : schemas) {
            if (!schemaPasses(schema, in))
                continue;
            TqxTreeNode *node = addNode(tree, db, schema, ImageSchema);
            for (const QString &kind : kinds)
                if (SchemaShowsKind(schema, kind))
                    addNode(tree, node, kind, GetObjectTypeCode(kind));
            setImage(node, schemaImage(schema));
            // Only the session's schema is opened, together with the database node above it, so
            // that its kinds are in view at once. The other schemas start closed.
            if (schema == in.sessionSchema && !select) {
                db->setExpanded(true);
                node->setExpanded(true);
                select = node;
            }
        }
    } else {
        // A kind node is added before its schemas are tested, so it stays in the tree even when no
        // schema passes.
        for (const QString &kind : kinds) {
            TqxTreeNode *kindNode = addNode(tree, db, kind, GetObjectTypeCode(kind));
            for (const QString &schema : schemas)
                if (schemaPasses(schema, in) && SchemaShowsKind(schema, kind))
                    addNode(tree, kindNode, schema, schemaImage(schema));
        }
        select = db;
    }
    setImage(db, ImageDatabase);
    return select;
}

} // namespace objlist

// A replaceable function, so the icons can come from elsewhere. It may also be empty: each use
// tests it first, and the nodes then carry only their image number.
std::function<QIcon(int)> TObjectListPart::ImageProvider = qxui::imageIcon;
// Starts empty; actAddWorkSpaceExecute tests it before the call.
std::function<void(TObjectListPart *)> TObjectListPart::ShowWorkSpaceHook;

// Builds the pane and connects its signals. The splitter spl1 and the actions put into the pop-up
// menu must exist before this runs. The widgets have Qt parents within the pane and are deleted
// with it.
void TObjectListPart::buildTreePane()
{
    pnlTree = new QWidget(spl1);
    pnlTree->setObjectName(QStringLiteral("pnlTree"));
    pnlTree->setMinimumWidth(30);
    auto *layout = new QVBoxLayout(pnlTree);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The buttons and the display box wrap onto a second row when the pane
    // is too narrow for one, so the display box is never cut off.
    pnlTool = new QWidget(pnlTree);
    pnlTool->setObjectName(QStringLiteral("pnlTool"));
    auto *flow = new TFlowLayout(pnlTool);
    const auto button = [this, flow](const char *name, const QString &hint, int image) {
        auto *b = new QToolButton(pnlTool);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(24, 26);
        if (ImageProvider)
            b->setIcon(ImageProvider(image));
        flow->addWidget(b);
        return b;
    };
    btnTree1 = button("btnTree1", QStringLiteral("スキーマ→オブジェクト順に表示"), 75);
    btnTree2 = button("btnTree2", QStringLiteral("オブジェクト→スキーマ順に表示"), 76);
    // Auto-exclusive buttons under the same parent form one group, so checking one order releases
    // the other. The two level buttons below share the parent but lack the flag, and so switch on
    // and off independently.
    btnTree1->setAutoExclusive(true);
    btnTree2->setAutoExclusive(true);
    btnLevel0 = button("btnLevel0", QStringLiteral("データベース選択時にオブジェクト一覧を表示する"), 94);
    btnLevel1 = button("btnLevel1", QStringLiteral("スキーマ選択時に従属オブジェクトを表示する"), 95);
    // The label and the box stay together on one row.
    auto *display = new QWidget(pnlTool);
    display->setObjectName(QStringLiteral("pnlDisplay"));
    auto *displayLayout = new QHBoxLayout(display);
    displayLayout->setContentsMargins(4, 0, 0, 0);
    displayLayout->setSpacing(4);
    lblOwner = new QLabel(QString::fromUtf8(qxwords::Show), display);
    lblOwner->setObjectName(QStringLiteral("lblOwner"));
    cmbTree = new QComboBox(display);
    cmbTree->setObjectName(QStringLiteral("cmbTree"));
    cmbTree->setMaxVisibleItems(20);
    // The position of each entry is the display mode itself: cmbTreeChange stores the index in
    // Disp and schemaPasses tests for 1 and 2. Reordering the entries would change what each one
    // shows.
    cmbTree->addItems({QStringLiteral("すべてのスキーマ"), QStringLiteral("ログインスキーマ"), QString::fromUtf8(qxwords::Settings)});
    displayLayout->addWidget(lblOwner);
    displayLayout->addWidget(cmbTree);
    flow->addWidget(display);
    layout->addWidget(pnlTool);

    lstTree = new TqxTreeView(pnlTree);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    lstTree->setHeaderHidden(true);
    lstTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Nodes keep the schema names as the catalog gives them (the list's
    // refill reads them back); a schema with blanks at an end shows quoted,
    // apart from its twin.
    ShowNamesWhole(lstTree, 0);
    layout->addWidget(lstTree);

    popTree = new QMenu(lstTree);
    popTree->setObjectName(QStringLiteral("popTree"));
    popTree->addAction(actLogon);
    QAction *mnuTB1 = popTree->addSeparator();
    mnuTB1->setObjectName(QStringLiteral("mnuTB1"));
    popTree->addAction(actNew);
    popTree->addActions({actUser, actStorage, actSession, actLock, actDatabase, actPerform, actDBExport});

    // The list follows the tree after a short delay, so that walking the
    // tree with the arrow keys does not refill the list at every step.
    FTreeChangeTimer = new QTimer(lstTree);
    FTreeChangeTimer->setSingleShot(true);
    FTreeChangeTimer->setInterval(50);
    QObject::connect(FTreeChangeTimer, &QTimer::timeout, lstTree, [this] {
        // A node selected while a refill is still reading waits for it, as
        // does one whose timer comes due while another window's statement on
        // this session is being waited for, or while a command walks the
        // list's rows.
        if (FRefilling || FWalkingRows || ListConnection()->statementRunning()) {
            // The timer is single-shot, so it must be started again here; just returning would
            // lose the change and leave the list on the former node. It tries again every 50 ms
            // until nothing stands in the way.
            FTreeChangeTimer->start();
            return;
        }
        qxui::guarded([this] { lstTreeChange(); });
    });
    // Starting a running timer begins its 50 ms anew. Five arrow steps 20 ms apart thus lead to
    // one refill, 50 ms after the last. The flag is false while code rebuilds the tree, so those
    // changes start nothing.
    QObject::connect(lstTree, &QTreeWidget::currentItemChanged, lstTree, [this] {
        if (FTreeChangeAttached)
            FTreeChangeTimer->start();
    });
    // The entries are shown or hidden for the selected node first, and only then does the menu
    // open.
    QObject::connect(lstTree, &QWidget::customContextMenuRequested, lstTree, [this](const QPoint &pos) {
        popTreePopup();
        popTree->popup(lstTree->viewport()->mapToGlobal(pos));
    });
    QObject::connect(btnTree1, &QToolButton::clicked, btnTree1, [this] { qxui::guarded([this] { btnTreeClick(); }); });
    QObject::connect(btnTree2, &QToolButton::clicked, btnTree2, [this] { qxui::guarded([this] { btnTreeClick(); }); });
    QObject::connect(btnLevel0, &QToolButton::clicked, btnLevel0, [this] { btnLevel0Click(); });
    QObject::connect(btnLevel1, &QToolButton::clicked, btnLevel1, [this] { btnLevel1Click(); });
    // The activated signal comes only from a choice by the user, so the setCurrentIndex that
    // cmbTreeChange uses to go back does not call it again.
    QObject::connect(cmbTree, QOverload<int>::of(&QComboBox::activated), cmbTree,
                     [this](int index) { qxui::guarded([this, index] { cmbTreeChange(index); }); });
}

QString TObjectListPart::SessionSchema() const
{
    // The log-on stores the schema's catalog name there (the one it found,
    // never a quoted form): a name that itself starts with a double quote
    // stays that name.
    return ListConnection()->param(QStringLiteral("MetaDefSchema"));
}

// Gathers all the input before it touches the tree, then rebuilds it and selects a node without
// the list following. ReloadObjectList and btnTreeClick therefore call lstTreeChange themselves
// afterwards.
void TObjectListPart::ShowTree()
{
    objlist::TreeInput in;
    ListSchemaInfo(in.schemas);
    pg::Connection *c = ListConnection();
    in.databaseText = c->param(QStringLiteral("Database"));
    const QString instance = c->param(QStringLiteral("Instance"));
    // Database "sales" with instance "main" reads "sales(main)", and without an instance just
    // "sales". This text is also the first step of the paths ReloadObjectList uses to find nodes
    // again.
    if (!instance.isEmpty())
        in.databaseText += QLatin1Char('(') + instance + QLatin1Char(')');
    in.sessionSchema = SessionSchema();
    in.order = btnTree2->isChecked() ? 1 : 0;
    in.disp = Disp;
    in.configured = objlist::LoadConfiguredSchemas(c->param(QStringLiteral("Database")));
    in.userFirst = qxOption.UserFirst;
    // The flags stand in the order of ObjectKindNames, as BuildObjectTree pairs them by index: the
    // third flag decides on VIEW. A new kind needs its place in both lists.
    in.kindShown = {qxOption.ShowTable, qxOption.ShowIndex, qxOption.ShowView,
                    qxOption.ShowFunc,  qxOption.ShowType,  qxOption.ShowTrigger,
                    qxOption.ShowSeq,   qxOption.ShowConst, qxOption.ShowRule};

    lstTree->setUpdatesEnabled(false);
    // Clearing the tree and selecting a node both change the current item, which would start the
    // timer. Stopping it as well drops a refill still due for a node that is about to be deleted.
    FTreeChangeAttached = false;
    FTreeChangeTimer->stop();
    // The destructor undoes both settings on every way out, an exception included; without it the
    // tree could stay frozen and the list stop following it. It sets the flag to true whatever it
    // was before.
    struct Restore {
        TObjectListPart *p;
        ~Restore()
        {
            p->FTreeChangeAttached = true;
            p->lstTree->setUpdatesEnabled(true);
        }
    } restore{this};
    // This may point to a node that the rebuild deletes, so it is cleared first.
    FRSelected = nullptr;
    TqxTreeNode *select = objlist::BuildObjectTree(lstTree, in);
    if (select) {
        lstTree->setCurrentItem(select);
        lstTree->scrollToItem(select, QAbstractItemView::PositionAtTop);
    } else {
        lstTree->setCurrentItem(nullptr);
        lstTree->clearSelection();
    }
}

namespace {

// A node by its texts from the database node down: the catalog names (and
// kind names) the tree holds, compared exactly.
QStringList pathOf(const QTreeWidgetItem *node)
{
    // The walk goes upwards, so each text is put in front: the TABLE node below schema app in
    // database sales gives sales, app, TABLE. A null node gives an empty path.
    QStringList path;
    for (; node; node = node->parent())
        path.prepend(node->text(0));
    return path;
}

// Goes down one level for each text and takes the first child that matches exactly. The result is
// null as soon as one step is missing, and also for an empty path.
QTreeWidgetItem *nodeAt(const QTreeWidget *tree, const QStringList &path)
{
    QTreeWidgetItem *node = nullptr;
    for (int depth = 0; depth < path.size(); ++depth) {
        QTreeWidgetItem *found = nullptr;
        const int count = node ? node->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem *child = node ? node->child(i) : tree->topLevelItem(i);
            if (child->text(0) == path.at(depth))
                found = child;
        }
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}

} // namespace

// Reads the schemas again and puts the user back in the same place. The rebuild deletes every
// node, so places are remembered as paths of texts, not as pointers.
void TObjectListPart::ReloadObjectList()
{
    // where the user stands, and which nodes are open
    const QStringList current = pathOf(lstTree->currentItem());
    QList<QStringList> opened;
    for (QTreeWidgetItemIterator it(lstTree); *it; ++it)
        if ((*it)->isExpanded())
            opened << pathOf(*it);
    const int scrolled = lstTree->verticalScrollBar()->value();

    // ShowTree switches the following of the tree back on when it returns, so the block below has
    // to switch it off once more, and only after this call.
    ShowTree();
    {
        // the node found again is selected without the list following it
        // at once: the list is read once, below
        const QScopedValueRollback<bool> quiet(FTreeChangeAttached, false);
        // A path whose schema or kind is gone is skipped. Nodes are only opened here, so the
        // session schema's node that ShowTree opened stays open even if the user had closed it.
        for (const QStringList &path : std::as_const(opened))
            if (QTreeWidgetItem *node = nodeAt(lstTree, path))
                node->setExpanded(true);
        // If the former node is gone, the selection made by ShowTree stays.
        if (QTreeWidgetItem *node = current.isEmpty() ? nullptr : nodeAt(lstTree, current)) {
            lstTree->setCurrentItem(node);
            // Restored only now, when the opened nodes have given the tree its length again;
            // earlier the value could be cut to a shorter range. The scrollToItem after it moves
            // the view only if the node is still out of sight.
            lstTree->verticalScrollBar()->setValue(scrolled);
            lstTree->scrollToItem(node);
        }
    }
    lstTreeChange();
}

namespace {

// Inside an MDI area the size and the maximized state belong to the sub-window around the widget,
// so that is what gets read and set. A window without such a parent is its own frame.
QWidget *frameOf(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return sub;
    return w;
}

} // namespace

// Applies what SaveWindowState wrote: state 0 is normal, 1 minimized, 2 maximized. The splitter is
// set in every case, whichever way the frame is handled.
void TObjectListPart::LoadWindowState()
{
    TqxRegistry reg;
    if (!reg.OpenKey(qxRegistryKey + QStringLiteral("\\GUI\\OBJECT"), true))
        return;
    QWidget *frame = frameOf(FWindow);
    auto *sub = qobject_cast<QMdiSubWindow *>(frame);
    // The list includes this window, so a size of 1 means it is alone. A window outside an MDI
    // area also counts as alone.
    bool onlyChild = true;
    if (sub && sub->mdiArea())
        onlyChild = sub->mdiArea()->subWindowList().size() <= 1;
    int state = 0;
    // The saved state is applied only to a lone window. Beside others the frame's present state
    // counts: if it is already maximized, the size step is skipped, otherwise the saved size is
    // used.
    if (onlyChild) {
        state = reg.GetInteger(QStringLiteral("WindowState"), 0);
        // A window closed while minimized comes back in normal state, not as an icon.
        if (state == 1)
            state = 0;
        if (state == 2)
            frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
    } else if (frame->isMaximized()) {
        state = 2;
    }
    // SaveWindowState writes Width only for a window in normal state, so its absence shows that no
    // such size was ever stored.
    if (state == 0 && onlyChild && sub && !reg.ValueExists(QStringLiteral("Width"))) {
        // Never sized by the user: the window fills the child-window area,
        // and keeps filling it as the main window changes size.
        frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
    } else if (state == 0) {
        const int w = reg.GetInteger(QStringLiteral("Width"), frame->width());
        const int h = reg.GetInteger(QStringLiteral("Height"), frame->height());
        frame->resize(w, h);
    }
    const int treeWidth = qMax(30, reg.GetInteger(QStringLiteral("TreeWidth"), pnlTree->width()));
    QList<int> sizes = spl1->sizes();
    // Before the first layout the sizes may be 0, so the total is at least the tree's width plus
    // 100. With 0 and 0 and a tree of 200 the panes get 200 and 100; with 180 and 620 they get 200
    // and 600.
    const int total = qMax(sizes.value(0) + sizes.value(1), treeWidth + 100);
    spl1->setSizes({treeWidth, total - treeWidth});
    pnlTree->resize(treeWidth, pnlTree->height());
    reg.CloseKey();
}

void TObjectListPart::SaveWindowState()
{
    TqxRegistry reg;
    if (!reg.OpenKey(qxRegistryKey + QStringLiteral("\\GUI\\OBJECT"), true))
        return;
    QWidget *frame = frameOf(FWindow);
    int state = 0;
    if (frame->isMinimized())
        state = 1;
    else if (frame->isMaximized())
        state = 2;
    reg.WriteInteger(QStringLiteral("WindowState"), state);
    // A maximized or minimized frame has no size worth keeping, so the last normal size stays
    // stored.
    if (state == 0) {
        reg.WriteInteger(QStringLiteral("Width"), frame->width());
        reg.WriteInteger(QStringLiteral("Height"), frame->height());
    }
    const QList<int> sizes = spl1->sizes();
    reg.WriteInteger(QStringLiteral("TreeWidth"), sizes.isEmpty() ? pnlTree->width() : sizes.first());
    reg.CloseKey();
}

// The clicked signal comes after the button has changed, so the check state is already the new
// one. TreeSort only records the choice; ShowTree reads the order from btnTree2.
void TObjectListPart::btnTreeClick()
{
    if (btnTree1->isChecked()) {
        qxOption.TreeSort = 0;
        btnLevel1->setToolTip(QString::fromUtf8(qxwords::ListOnSchema));
    } else if (btnTree2->isChecked()) {
        qxOption.TreeSort = 1;
        btnLevel1->setToolTip(QString::fromUtf8(qxwords::ListOnObjectType));
    }
    ShowTree();
    // The tree now selects another node (or none): the list and its count
    // follow it, rather than keep the rows of a node that is gone.
    lstTreeChange();
}

// Only stores the option; neither the tree nor the list is rebuilt here.
void TObjectListPart::btnLevel0Click()
{
    qxOption.ShowLevel0 = btnLevel0->isChecked();
}

void TObjectListPart::btnLevel1Click()
{
    qxOption.ShowLevel1 = btnLevel1->isChecked();
}

// Entry 2 opens the project window each time it is chosen, even when it is already the current
// one. Disp still holds the former mode until that window returns true, so the box can go back to
// it.
void TObjectListPart::cmbTreeChange(int index)
{
    if (index == 2 && !TfrmProject::ShowWindow(this, QString())) {
        cmbTree->setCurrentIndex(Disp);
        lstTree->setFocus();
        return;
    }
    Disp = index;
    ShowTree();
    lstTree->setFocus();
}

// The list's part of a node change, reached through the timer when the user moves and directly
// after a rebuild.
void TObjectListPart::lstTreeChange()
{
    mnuObjectClick();
    ShowObject(false);
}

// Fits the menu to the selected node before it opens. With no node selected the image and level
// are both -1, so the entries tied to a node are hidden.
void TObjectListPart::popTreePopup()
{
    FRSelected = lstTree->Selected();
    const int image = objlist::NodeImage(FRSelected);
    const int level = objlist::NodeLevel(FRSelected);
    // Schemas are known by their image, not their level, because they stand at level 1 in one tree
    // order and at level 2 in the other.
    const bool schema = image == objlist::ImageSchema || image == objlist::ImageSessionSchema;
    const bool database = FRSelected && level == 0;
    actLogon->setVisible(schema);
    actNew->setVisible(FRSelected && (level == 1 || level == 2));
    // Both levels below the database can create something, so actNew takes the node's image as its
    // data and icon: a kind node passes its kind code, a schema node its schema image.
    if (FRSelected && (level == 1 || level == 2)) {
        actNew->setData(image);
        if (ImageProvider)
            actNew->setIcon(ImageProvider(image));
    }
    for (QAction *a : {actUser, actStorage, actSession, actLock, actDatabase, actPerform})
        a->setVisible(database);
    actDBExport->setVisible(database || schema);
    // The separator is no member, so it is looked up by the object name given in buildTreePane. It
    // goes with actLogon, the entry above it.
    if (QAction *separator = popTree->findChild<QAction *>(QStringLiteral("mnuTB1")))
        separator->setVisible(schema);
    updateCommandActions();
}

