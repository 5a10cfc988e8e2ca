#pragma once
// The references frame: two trees read from the server's dependency catalog,
// on the left what the object references, on the right what references it,
// each followed to the depth of the CrossLevel option. Eight kind buttons
// filter both trees; a double-click opens the object's own window.

#include "ddl/depends.h"
#include "platform/base/objectkind.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;
class TfrmObject;
class TqxForm;
class TqxTreeNode;
class TqxTreeView;

class TfraCross : public QWidget
{
    Q_OBJECT
public:
    explicit TfraCross(QWidget *AOwner = nullptr);

    // Fills both trees for the object of the holding window's kind. ObjTable:
    // the table of a trigger or rule; ObjPalams: a function's argument types
    // as its node shows them; FunctionOid: the function itself, known by its
    // oid alone.
    void ShowData(const QString &Schema, const QString &ObjName, const QString &ObjTable = QString(),
                  const QString &ObjPalams = QString(), quint32 FunctionOid = 0);

    // The kinds whose button is down.
    QSet<ObjectKind::Code> ShownKinds() const;

    QToolButton *btnTree1Table = nullptr;
    QToolButton *btnTree1Index = nullptr;
    QToolButton *btnTree1View = nullptr;
    QToolButton *btnTree1Func = nullptr;
    QToolButton *btnTree1Type = nullptr;
    QToolButton *btnTree1Trigger = nullptr;
    QToolButton *btnTree1Seq = nullptr;
    QToolButton *btnTree1Rule = nullptr;
    TqxTreeView *lstTree1 = nullptr;   // references
    TqxTreeView *lstTree2 = nullptr;   // referenced by
    QSplitter *splTree = nullptr;
    QMenu *popTree = nullptr;
    QAction *popOpen = nullptr;
    QAction *popExpand = nullptr;
    QAction *popCollapse = nullptr;
    QAction *popExpandAll = nullptr;
    QAction *popCollapseAll = nullptr;

    // Opens the object of the selected node of `tree` (not the root).
    void popOpenClick(TqxTreeView *tree);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    TqxForm *owner() const;
    TqxTreeView *focusedTree() const;
    void addNodes(TqxTreeNode *parent, const ddl::DepNode &node);
    void FrameResize();

    TfrmObject *FOwnerForm = nullptr;
    ObjectKind::Code FObjType = ObjectKind::None;
};
