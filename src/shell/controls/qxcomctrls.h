#pragma once
// List and tree controls of the shell.
//
// TqxListView: a details-style list (model/view, so tens of thousands of rows
// fill and sort quickly). Clicking a column header sorts by that column
// (numerically for right-aligned columns); copy() puts the captions of the
// selected items on the clipboard; selectAll() selects every item of a
// multi-selection list. The main window's Copy and Select All commands call
// these two slots on the focused control (Ctrl+C and Ctrl+A do the same).
//
// TqxTreeView / TqxTreeNode: a tree whose nodes carry extra texts (SubItems)
// shown in the columns of the tree's header, sub-item i under section i + 1.
//
// Events that the program adds are public std::function members named On...;
// a handler is "assigned" when the member is non-empty.

#include <QHeaderView>
#include <QIcon>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QTreeWidget>

class QMimeData;

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TqxListView;
class TqxListModel;
class TqxListSelection;
class TqxListTexts;

// One row of a TqxListView. Owned by its list; its address stays the same
// until the row is deleted or the list cleared. The row's texts live in the
// list (see TqxListView): a row is a few numbers, not a set of strings.
class TqxListItem
{
    struct Key {
        friend class TqxListView;

    private:
        Key() {}
    };

public:
    // Made by the list only (the key is its own).
    TqxListItem(Key, TqxListView *owner) : FOwner(owner) {}
    TqxListItem(const TqxListItem &) = delete;
    TqxListItem &operator=(const TqxListItem &) = delete;

    QString Caption() const;
    void setCaption(const QString &s);
    // The sub items as a list (made on each call).
    QStringList SubItems() const;
    void setSubItems(const QStringList &list);
    // The sub-item i, or the empty text when the item has fewer.
    QString SubItem(int i) const;
    // Sets sub-item i, padding with empty texts when needed.
    void setSubItem(int i, const QString &s);
    void AddSubItem(const QString &s);
    int ImageIndex() const { return FImageIndex; }
    void setImageIndex(int i);
    void *Data() const { return FData; }
    void setData(void *p) { FData = p; }

    TqxListView *ListView() const { return FOwner; }
    int Index() const;
    bool Selected() const;
    void setSelected(bool on);
    void MakeVisible();
    // Starts in-place editing of the caption.
    void EditCaption();

private:
    friend class TqxListView;
    friend class TqxListModel;
    void changed();

    TqxListView *FOwner;
    void *FData = nullptr;
    quint32 FCaption = 0;      // text number in the list's texts (0: empty)
    quint32 FCells = 0;        // the first of its sub items' text numbers in the list's cells
    quint32 FCellCount = 0;
    int FImageIndex = -1;
    mutable int FIndex = -1;
};

struct TqxListColumn {
    QString Caption;
    int Width = 50;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

// The rows a drag out of a list carries besides the plain texts: which list
// of this process they come from and, per row, its image index, caption and
// sub items, so that a drop target can tell the lists apart and read the
// rows without reaching into the source.
struct TqxDraggedRow {
    int ImageIndex = -1;
    QString Caption;
    QStringList SubItems;
};
struct TqxDraggedRows {
    const void *List = nullptr;   // compare only, never dereference
    QList<TqxDraggedRow> Rows;
};

class TqxListView : public QTreeView
{
    Q_OBJECT
public:
    // (Sender, Item1, Item2, Compare): called after the list's own comparison
    // with its result, which the handler may change.
    using CompareEvent = std::function<void(TqxListView *, TqxListItem *, TqxListItem *, int &)>;
    using ColumnClickEvent = std::function<void(TqxListView *, int column)>;
    using EditingEvent = std::function<void(TqxListView *, TqxListItem *, bool &allowEdit)>;
    using EditedEvent = std::function<void(TqxListView *, TqxListItem *, QString &text)>;

    explicit TqxListView(QWidget *parent = nullptr);
    ~TqxListView() override;

    // Columns.
    int AddColumn(const QString &caption, int width = 50, Qt::Alignment alignment = Qt::AlignLeft);
    int ColumnCount() const { return int(FColumns.size()); }
    const TqxListColumn &Column(int i) const { return FColumns.at(size_t(i)); }
    void setColumnAlignment(int i, Qt::Alignment alignment);
    void ClearColumns();

    // Items, in list order.
    int ItemCount() const { return int(FItems.size()); }
    TqxListItem *Item(int i) const { return FItems.at(size_t(i)); }
    TqxListItem *AddItem();
    TqxListItem *AddItem(const QString &caption, const QStringList &subItems = {}, int imageIndex = -1);
    TqxListItem *InsertItem(int index);
    void DeleteItem(TqxListItem *item);
    void ClearItems();
    // Bracket bulk changes: rows added, deleted or sorted inside the bracket
    // reach the view once, at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // Selection.
    bool MultiSelect() const;
    void setMultiSelect(bool on);
    int SelCount() const;
    TqxListItem *Selected() const;  // the first selected item, or none
    TqxListItem *NextSelected(TqxListItem *after) const;  // in list order
    QList<TqxListItem *> SelectedItems() const;
    // Takes the rows of `items` (all of this list) out of the selection in
    // one change.
    void DeselectItems(const QList<TqxListItem *> &items);
    // Puts them back into the selection, in one change.
    void SelectItems(const QList<TqxListItem *> &items);
    bool IsEditing() const;

    // Sorting. SortID: 0 none; k > 0 ascending on column k (1 = caption,
    // 2 = the first sub-item, ...); -k descending on column k.
    int SortID() const { return FSortID; }
    void setSortID(int id) { FSortID = id; }
    // Sorts every item with the list's comparison (and OnCompare).
    void Sort();
    // What a click on the header of `column` (0-based) does.
    void ColumnClick(int column);
    // The list's comparison of two items under the current SortID.
    int CompareItems(TqxListItem *a, TqxListItem *b) const;

    // The data a drag of `items` carries (what startDrag hands to the drag).
    QMimeData *DragMimeData(const QList<TqxListItem *> &items) const;
    // The rows of a drag out of a list of this process; false when the data
    // came from elsewhere.
    static bool DraggedRows(const QMimeData *data, TqxDraggedRows &rows);

    // Icons for the items' image indexes.
    void setImageProvider(std::function<QIcon(int)> provider);

    // Whether the items' captions are names (objects', roles', schemas' ...).
    // The in-place editor of such a list starts with the caption's name as
    // it would be typed (TypedFormOf), so that the edited text is read the
    // way every typed name is (ReadTypedName) and a key the user did not
    // press changes nothing; a list of other texts edits the text as it is.
    bool CaptionsAreNames() const { return FCaptionsAreNames; }
    void setCaptionsAreNames(bool on) { FCaptionsAreNames = on; }

    using QTreeView::edit;

    CompareEvent OnCompare;
    ColumnClickEvent OnColumnClick;
    EditingEvent OnEditing;
    EditedEvent OnEdited;

public slots:
    void copy();
    void selectAll() override;

    // Hides the base's: it must clear the list's own selection.
    void clearSelection();

protected:
    bool viewportEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    friend class TqxListItem;
    friend class TqxListModel;
    friend class TqxListSelection;
    void itemChanged(TqxListItem *item);
    void structureChanging();
    void reindex() const;
    int rowOf(const TqxListItem *item) const;
    void changeSelection(const QList<TqxListItem *> &items, bool on);
    TqxListItem *newItem();
    void releaseItem(TqxListItem *item);
    void releaseAllItems();
    // The text number of `s` in the list's texts, and back.
    quint32 textId(QStringView s);
    QString text(quint32 id) const;
    QStringView textView(quint32 id) const;
    // The text number of sub item i of `item` (0 past its last).
    quint32 cell(const TqxListItem *item, int i) const;
    // Gives `item` room for `count` sub items (new ones empty).
    void growCells(TqxListItem *item, quint32 count);
    // Drops texts and cells no row refers to any more, when they have
    // piled up (rows edited over and over).
    void compactIfWasteful();

    TqxListModel *FModel;
    TqxListSelection *FSelection;
    // Rows in list order. Their storage: blocks that never move (addresses
    // handed out stay valid), deleted rows' places reused.
    std::vector<TqxListItem *> FItems;
    std::deque<TqxListItem> FStore;
    std::vector<TqxListItem *> FFree;
    // Every row's texts: each distinct text once, rows hold 4-byte numbers
    // of texts (caption in the row, sub items in FCells).
    std::unique_ptr<TqxListTexts> FTexts;
    std::vector<quint32> FCells;
    size_t FCellsLive = 0;
    std::vector<TqxListColumn> FColumns;
    int FSortID = 1;
    int FUpdateCount = 0;
    bool FResetPending = false;
    mutable bool FIndexDirty = false;
    bool FCaptionsAreNames = false;
    std::function<QIcon(int)> FImageProvider;
};

// ---------------------------------------------------------------------------

class TqxTreeView;

class TqxTreeNode : public QTreeWidgetItem
{
public:
    explicit TqxTreeNode(TqxTreeView *tree);
    explicit TqxTreeNode(TqxTreeNode *parent);
    TqxTreeNode(TqxTreeNode *parent, const QString &text);
    TqxTreeNode(TqxTreeView *tree, const QString &text);

    QString Text() const { return text(0); }
    void setText(const QString &s) { QTreeWidgetItem::setText(0, s); }
    using QTreeWidgetItem::setText;

    void *Data() const { return FData; }
    void setData(void *p) { FData = p; }
    using QTreeWidgetItem::setData;

    // Extra texts drawn in the header's columns (sub-item i under section i + 1).
    const QStringList &SubItems() const { return FSubItems; }
    void setSubItems(const QStringList &list);
    void setSubItem(int i, const QString &s);
    void AddSubItem(const QString &s);

    TqxTreeNode *Parent() const { return static_cast<TqxTreeNode *>(parent()); }
    TqxTreeNode *Child(int i) const { return static_cast<TqxTreeNode *>(child(i)); }
    int Count() const { return childCount(); }

    // The first child (depth first when ARecurse) whose text is exactly S;
    // none when nothing matches. A node's text is what it shows: a window
    // that needs to find an object's node keeps the object in the node's
    // data and finds it by that.
    TqxTreeNode *FindName(const QString &S, bool ARecurse) const;
    // The same walk, matching the node's Data pointer.
    TqxTreeNode *FindData(const void *P, bool ARecurse) const;

private:
    void syncColumns(int from);
    void *FData = nullptr;
    QStringList FSubItems;
};

struct TqxHeaderSection {
    QString Text;
    int Width = 100;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

class TqxTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    // (Sender, Node, Index, painter, option, cell rectangle, DefaultDraw)
    using CustomDrawSubItemEvent = std::function<void(TqxTreeView *, TqxTreeNode *, int, QPainter *,
                                                      const QStyleOptionViewItem &, const QRect &,
                                                      bool &defaultDraw)>;
    using NotifyEvent = std::function<void(QObject *)>;

    explicit TqxTreeView(QWidget *parent = nullptr);

    // The header whose sections carry the node text (section 0) and the
    // sub-items (sections 1..). An empty list detaches it: the tree then
    // draws node texts only.
    void setHeaderSections(const QList<TqxHeaderSection> &sections);
    QList<TqxHeaderSection> HeaderSections() const { return FSections; }
    // The attached header, or none.
    QHeaderView *HeaderControl() const { return FSections.isEmpty() ? nullptr : header(); }

    TqxTreeNode *Node(int topIndex) const { return static_cast<TqxTreeNode *>(topLevelItem(topIndex)); }
    TqxTreeNode *Selected() const { return static_cast<TqxTreeNode *>(currentItem()); }
    TqxTreeNode *NodeAt(const QPoint &viewportPos) const { return static_cast<TqxTreeNode *>(itemAt(viewportPos)); }
    // Top-level search, as TqxTreeNode::FindName / FindData.
    TqxTreeNode *FindName(const QString &S, bool ARecurse) const;
    TqxTreeNode *FindData(const void *P, bool ARecurse) const;

    CustomDrawSubItemEvent OnCustomDrawSubItem;
    NotifyEvent OnScroll;

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    friend class TqxTreeDelegate;
    QList<TqxHeaderSection> FSections;
};
