/*
 * Shows what an object references and what references it, as two trees side by side. ShowData
 * takes the window's kind, has ddl::buildDependencyTree read each direction, and addNodes turns
 * the result into tree items. Every item carries its kind, and those below the roots also their
 * names and oid, in data roles; popOpenClick reads these back to open the object, so writer and
 * reader must agree on roles and order. The context menu acts on whichever tree has the focus.
 * ShowData must have run before a node can be opened, because it sets FOwnerForm.
 */
#include "editors/frames/rcross.h"

#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "shell/forms/qxforms.h"
#include "platform/ui/qximages.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxrunrecord.h"
#include "platform/base/objectkind.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {
// The object's kind is the node's image index.
std::optional<ObjectKind::Code> nodeType(const QTreeWidgetItem *n)
{
    // Empty when the stored number is no known kind, so callers have to test the result before
    // using it.
    return ObjectKind::fromNumber(n->data(0, Qt::UserRole).toInt());
}
// Puts the kind in the role nodeType reads (UserRole) and once more in the next one. Roles +2 and
// +3 are taken by the names and the oid, so a new piece of node data needs a higher role.
void setNodeType(QTreeWidgetItem *n, ObjectKind::Code type)
{
    n->setData(0, Qt::UserRole, type);
    n->setData(0, Qt::UserRole + 1, type);
    n->setIcon(0, qxui::imageIcon(type)); // the kind's icon
}

// A node's text, for the eye only (the names travel as the node's data):
// the parts joined by "." as ddl::makeNodeText joins them, each as
// CaptionName writes it, so that t8 and "t8 ", or "a.b".c and a."b.c", read
// apart.
QString nodeText(ObjectKind::Code type, const QString &schema, const QString &name, const QString &table,
                 const QString &args)
{
    return ddl::makeNodeText(type, CaptionName(schema), CaptionName(name), CaptionName(table), args);
}
} // namespace

// Builds the kind buttons, the two tree panels and the menu, then wires them. The trees must exist
// before the last loop, which connects their signals through lstTree1 and lstTree2.
TfraCross::TfraCross(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("fraCross"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grp = new QGroupBox(QStringLiteral(" 表示対象オブジェクト "), this);
    auto *gl = new QHBoxLayout(grp);
    auto *bar = new QToolBar(grp);
    gl->addWidget(bar);
    gl->addStretch(1);
    layout->addWidget(grp);
    // One row per kind button. The first field is the address of the member pointer, so the loop
    // can both create the button and store it. The image number is also the kind's number:
    // ShownKinds reads the button's ImageIndex property back as a kind.
    struct B {
        QToolButton **button;
        const char *name;
        int image;
        const char *hint;
    } buttons[] = {
        {&btnTree1Table, "btnTree1Table", ObjectKind::Table, qxwords::Table},
        {&btnTree1Index, "btnTree1Index", ObjectKind::Index, qxwords::Index},
        {&btnTree1View, "btnTree1View", ObjectKind::View, qxwords::View},
        {&btnTree1Func, "btnTree1Func", ObjectKind::Function, qxwords::Function},
        {&btnTree1Type, "btnTree1Type", ObjectKind::Type, qxwords::TypeLabel},
        {&btnTree1Trigger, "btnTree1Trigger", ObjectKind::Trigger, qxwords::Trigger},
        {&btnTree1Seq, "btnTree1Seq", ObjectKind::Sequence, qxwords::Sequence},
        {&btnTree1Rule, "btnTree1Rule", ObjectKind::Rule, qxwords::Rule},
    };
    for (const B &b : buttons) {
        auto *t = new QToolButton(bar);
        t->setObjectName(QString::fromLatin1(b.name));
        t->setCheckable(true);
        // All buttons start down, so the first load filters out none of the eight kinds.
        t->setChecked(true);
        t->setToolTip(QString::fromUtf8(b.hint));
        t->setText(QString::fromUtf8(b.hint));
        qxui::setImage(t, b.image);
        bar->addWidget(t);
        *b.button = t;
    }

    splTree = new QSplitter(Qt::Horizontal, this);
    splTree->setObjectName(QStringLiteral("splTree"));
    // Makes one titled tree inside the splitter and hands it back through `tree`. Editing is
    // turned off because a double-click is meant to open the object, not to edit the node's text.
    auto makePanel = [this](const QString &name, const QString &title, TqxTreeView **tree, const QString &treeName) {
        auto *panel = new QWidget(splTree);
        panel->setObjectName(name);
        auto *pl = new QVBoxLayout(panel);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->addWidget(new QLabel(title, panel));
        *tree = new TqxTreeView(panel);
        (*tree)->setObjectName(treeName);
        (*tree)->setHeaderHidden(true);
        (*tree)->setEditTriggers(QAbstractItemView::NoEditTriggers);
        (*tree)->setContextMenuPolicy(Qt::CustomContextMenu);
        pl->addWidget(*tree, 1);
        splTree->addWidget(panel);
    };
    makePanel(QStringLiteral("pnlTree1"), QStringLiteral(" 【 参　照 】"), &lstTree1, QStringLiteral("lstTree1"));
    makePanel(QStringLiteral("pnlTree2"), QStringLiteral(" 【 被参照 】"), &lstTree2, QStringLiteral("lstTree2"));
    layout->addWidget(splTree, 1);

    popTree = new QMenu(this);
    popTree->setObjectName(QStringLiteral("popTree"));
    popOpen = popTree->addAction(QStringLiteral("オブジェクト情報を表示"));
    qxui::setImage(popOpen, 17);
    popTree->addSeparator();
    popExpand = popTree->addAction(QStringLiteral("開く"));
    popCollapse = popTree->addAction(QStringLiteral("閉じる"));
    popExpandAll = popTree->addAction(QStringLiteral("全て開く"));
    popCollapseAll = popTree->addAction(QStringLiteral("全て閉じる"));

    // The node the menu acts on: the current item of the focused tree, or null when neither tree
    // has the focus, in which case the expand and collapse actions do nothing.
    auto selected = [this]() -> QTreeWidgetItem * {
        TqxTreeView *t = focusedTree();
        return t ? t->currentItem() : nullptr;
    };
    connect(popOpen, &QAction::triggered, this, [this] {
        if (TqxTreeView *t = focusedTree())
            qxui::guarded([&] { popOpenClick(t); });
    });
    connect(popExpand, &QAction::triggered, this, [selected] {
        if (QTreeWidgetItem *n = selected())
            n->setExpanded(true);
    });
    connect(popCollapse, &QAction::triggered, this, [selected] {
        if (QTreeWidgetItem *n = selected())
            n->setExpanded(false);
    });
    connect(popExpandAll, &QAction::triggered, this, [this, selected] {
        // focusedTree() needs no null test here: selected() returned a node, so a tree has the
        // focus.
        if (QTreeWidgetItem *n = selected())
            focusedTree()->expandRecursively(focusedTree()->indexFromItem(n));
    });
    connect(popCollapseAll, &QAction::triggered, this, [selected] {
        // A std::function, since the lambda has to call itself. Children are closed before their
        // parent, so opening the node again later shows one level and not the whole former branch.
        std::function<void(QTreeWidgetItem *)> collapse = [&](QTreeWidgetItem *n) {
            for (int i = 0; i < n->childCount(); ++i)
                collapse(n->child(i));
            n->setExpanded(false);
        };
        if (QTreeWidgetItem *n = selected())
            collapse(n);
    });
    for (TqxTreeView *tree : {lstTree1, lstTree2}) {
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, tree] {
            qxui::guarded([&] { popOpenClick(tree); });
        });
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &pos) {
            // A right click does not reliably move the current item, so the node under the pointer
            // is made current first; over empty space the former one stays.
            if (QTreeWidgetItem *n = tree->itemAt(pos))
                tree->setCurrentItem(n);
            // The menu actions find their tree through focusedTree(), so the clicked tree must
            // have the focus before the menu opens; otherwise they could act on the other tree.
            tree->setFocus();
            popTree->popup(tree->viewport()->mapToGlobal(pos));
        });
    }
}

TqxForm *TfraCross::owner() const
{
    return HoldingForm(this);
}

// The focus may sit on the tree itself or on a widget inside it, so both are accepted. Null when
// it is elsewhere.
TqxTreeView *TfraCross::focusedTree() const
{
    QWidget *f = QApplication::focusWidget();
    for (TqxTreeView *t : {lstTree1, lstTree2})
        if (f && (f == t || t->isAncestorOf(f)))
            return t;
    return nullptr;
}

// Reads the buttons as they stand at the call. The set is empty when all are up, and a button
// whose number is no known kind is left out.
QSet<ObjectKind::Code> TfraCross::ShownKinds() const
{
    QSet<ObjectKind::Code> kinds;
    for (QToolButton *b : {btnTree1Table, btnTree1Index, btnTree1View, btnTree1Func, btnTree1Type,
                           btnTree1Trigger, btnTree1Seq, btnTree1Rule})
        if (b->isChecked())
            if (const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(b->property("ImageIndex").toInt()))
                kinds.insert(*kind);
    return kinds;
}

// Adds the children of `node` below `parent`, depth first; `node` itself is not added, which is
// why ShowData makes the two roots on its own. The recursion goes as deep as the tree it is given,
// whose depth was limited when it was read.
void TfraCross::addNodes(TqxTreeNode *parent, const ddl::DepNode &node)
{
    for (const ddl::DepNode &c : node.children) {
        const ddl::DepObject &o = c.object;
        auto *child = new TqxTreeNode(parent, nodeText(o.type, o.schema, o.name, o.table, o.args));
        setNodeType(child, o.type);
        // the names themselves travel with the node: its text is for the eye;
        // a function is known by its oid
        child->setData(0, Qt::UserRole + 2, QStringList{o.schema, o.name, o.table, o.args});
        child->setData(0, Qt::UserRole + 3, QVariant::fromValue(o.oid));
        addNodes(child, c);
    }
}

// Reloads both trees from the server. Nothing happens while the frame is not in a window that has
// an owner form. The kind comes from that window, not from the caller.
void TfraCross::ShowData(const QString &Schema, const QString &ObjName, const QString &ObjTable,
                         const QString &ObjPalams, quint32 FunctionOid)
{
    TqxForm *o = owner();
    if (!o || !o->OwnerForm())
        return;
    FOwnerForm = o->OwnerForm();
    FObjType = o->ObjType();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    lstTree1->setUpdatesEnabled(false);
    lstTree2->setUpdatesEnabled(false);
    // Undoes the busy cursor and the paused painting on every way out, an exception from the
    // server calls included. Override cursors stack, so each set needs exactly one restore.
    struct Restore {
        TfraCross *f;
        ~Restore()
        {
            f->lstTree1->setUpdatesEnabled(true);
            f->lstTree2->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{this};
    // Cleared before the reading starts, so a load that fails leaves no nodes of the object shown
    // before.
    lstTree1->clear();
    lstTree2->clear();

    pg::Connection &conn = FOwnerForm->dbsMain;
    ddl::DepObject root;
    root.type = FObjType;
    root.schema = Schema;
    root.name = ObjName;
    root.table = ObjTable;
    root.args = ObjPalams;
    // Functions can share a schema and name and differ only in arguments, so the caller's oid is
    // used; the other kinds are looked up by name, with the table for those that need one.
    root.oid = FObjType == ObjectKind::Function ? FunctionOid
                                                : ddl::findObjectOid(conn, FObjType, Schema, ObjName, ObjTable);
    const QString text = nodeText(FObjType, Schema, ObjName, ObjTable, ObjPalams);
    const QStringList names{Schema, ObjName, ObjTable, ObjPalams};
    const QSet<ObjectKind::Code> kinds = ShownKinds();
    const int level = qxOption.CrossLevel;
    // Esc ends the reading of both trees where it stands
    bool stopped = false;
    // Stays true once Esc was seen. A stop in the first tree therefore also ends the second one at
    // its first check, without another key press.
    auto stop = [&stopped] {
        stopped = stopped || IsEscapePressed();
        return stopped;
    };

    auto *r1 = new TqxTreeNode(lstTree1, text);
    setNodeType(r1, FObjType);
    r1->setData(0, Qt::UserRole + 2, names);
    // The flag gives the direction: false reads what the object references, true (for the second
    // tree) what references it.
    addNodes(r1, ddl::buildDependencyTree(conn, root, false, level, kinds, stop));
    // Has to follow addNodes, as it opens only the nodes that exist by then.
    lstTree1->expandRecursively(lstTree1->indexFromItem(r1));

    auto *r2 = new TqxTreeNode(lstTree2, text);
    setNodeType(r2, FObjType);
    r2->setData(0, Qt::UserRole + 2, names);
    addNodes(r2, ddl::buildDependencyTree(conn, root, true, level, kinds, stop));
    lstTree2->expandRecursively(lstTree2->indexFromItem(r2));
    if (stopped) {
        // the trees hold what was read before Esc, told as partial: the
        // objects shown below the two roots; how many more there were is
        // not known
        qint64 shown = 0;
        // Adds up child counts, so the root is left out: a root with 2 children, one of them with
        // 3 of its own, gives 2 + 3 = 5. An object standing in both trees counts twice.
        const std::function<void(const QTreeWidgetItem *)> count = [&](const QTreeWidgetItem *n) {
            shown += n->childCount();
            for (int i = 0; i < n->childCount(); ++i)
                count(n->child(i));
        };
        count(r1);
        count(r2);
        TRunRecord::stoppedAt(TRunRecord::Listed, -1, shown).tellStatus();
    }
}

// Leaves quietly for no selection, for the root (it has no parent and is the object already shown)
// and before the first ShowData, when FOwnerForm is still null.
void TfraCross::popOpenClick(TqxTreeView *tree)
{
    QTreeWidgetItem *n = tree ? tree->currentItem() : nullptr;
    if (!n || !n->parent() || !FOwnerForm)
        return;
    const std::optional<ObjectKind::Code> kind = nodeType(n);
    if (!kind)
        return;
    const ObjectKind::Code type = *kind;
    // a node is known by the names it carries, never by its text
    const QStringList parts = n->data(0, Qt::UserRole + 2).toStringList();
    // The list is schema, name, table, arguments, in the order addNodes stores them; anything else
    // is not a node this method can open.
    if (parts.size() != 4)
        return;
    const QString schema = parts.at(0), name = parts.at(1);
    QString table = parts.at(2);
    quint32 oid = 0;
    // A function is opened by its oid, and 0 means there is none to open. Only triggers and rules
    // keep the table, as they are named within it: a trigger on `orders` passes "orders", while an
    // index on it passes an empty table.
    if (type == ObjectKind::Function) {
        oid = n->data(0, Qt::UserRole + 3).value<quint32>();
        if (oid == 0)
            return;
        table.clear();
    } else if (type != ObjectKind::Trigger && type != ObjectKind::Rule) {
        table.clear();
    }
    FOwnerForm->OpenObject(type, schema, name, qxOption.OpenMode, true, 0, oid, table);
}

// Each resize splits the width evenly again, so a splitter position the user dragged lasts only
// until the next one.
void TfraCross::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    FrameResize();
}

void TfraCross::FrameResize()
{
    // The odd pixel goes to the right side: width 806 with a handle of 5 leaves 801, giving 400
    // and 401, so the sizes and the handle add up to the full width.
    const int half = (width() - splTree->handleWidth()) / 2;
    splTree->setSizes({half, width() - splTree->handleWidth() - half});
}
