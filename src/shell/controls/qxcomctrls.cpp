/*
 * A list view for very long lists and a tree view whose nodes have sub items. The list's rows are
 * TqxListItem objects that hold numbers instead of strings: TqxListTexts keeps the distinct texts,
 * and FCells the text numbers of the sub items. TqxListModel reads them for the view, and
 * TqxListSelection keeps the selection as a flag per row. Changes to the rows are bracketed by the
 * model's begin and end calls, which also warn the selection; between BeginUpdate() and
 * EndUpdate() they are gathered into one model reset. Tree nodes copy their sub items into the
 * columns.
 */
#include "shell/controls/qxcomctrls.h"
#include "core/sql/qxshownname.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QCollator>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

// ---------------------------------------------------------------------------
// The list's selection: whole rows, kept as one flag per row, so that
// selecting or deselecting k rows costs about k steps however many separate
// ranges are selected already. The base class merges every new range with
// all ranges before it and compares the old selection with the new one range
// by range, which grows with the square of the number of ranges: a list of
// 100,000 rows selected one row at a time took minutes. Here every change
// reports only the rows it changed; the base class's ranges, which the view
// paints from, are rebuilt in one step (as few coalesced ranges as the
// selection allows) before the view next paints or handles input.

class TqxListSelection : public QItemSelectionModel
{
public:
    TqxListSelection(QAbstractItemModel *model, QObject *parent) : QItemSelectionModel(model, parent) {}

    bool rowSelected(int row) const
    {
        refresh();
        // The flags can be fewer than the model's rows, for instance none after reset(); a row
        // beyond them counts as not selected.
        return row >= 0 && size_t(row) < m_rows.size() && m_rows[size_t(row)];
    }
    int selectedCount() const
    {
        refresh();
        return m_count;
    }
    // The first selected row at or after `from`, or -1.
    int nextSelected(int from) const
    {
        refresh();
        // A negative start counts as 0. Callers walk the selection by passing the last result plus
        // one.
        for (size_t r = size_t(std::max(from, 0)); r < m_rows.size(); ++r)
            if (m_rows[r])
                return int(r);
        return -1;
    }
    // Before the model's rows move: the base class must hold the selection
    // so that it can carry it along; after the move, the flags are read back
    // from it when next needed.
    void rowsMoving() { sync(); }
    // Only marks the flags; refresh() reads them back at the next query. Flags and ranges do not
    // lag at the same time: select() refreshes before it makes the ranges lag, and rowsMoving()
    // syncs before rows move.
    void rowsMoved() { m_stale = true; }

    // Brings the base class's ranges up to date with the flags.
    void sync()
    {
        if (!m_dirty)
            return;
        m_dirty = false;
        // Built from the flags before the base class is cleared. Signals are blocked because
        // select() has already reported these rows, and the qualified calls get past the overrides
        // here, which would only change the flags.
        QItemSelection all = rowRanges();
        const QSignalBlocker quiet(this);
        QItemSelectionModel::select(QItemSelection(), Clear);
        if (!all.isEmpty())
            QItemSelectionModel::select(all, Select);
    }

    void select(const QModelIndex &index, SelectionFlags command) override
    {
        select(index.isValid() ? QItemSelection(index, index) : QItemSelection(), command);
    }

    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        if (command == NoUpdate)
            return;
        refresh();
        const int n = model() ? model()->rowCount() : 0;
        m_rows.resize(size_t(std::max(n, 0)), 0);
        // Every row touched, with its flag before this change.
        std::vector<std::pair<int, char>> before;
        // The one way flags change in this method, so m_count and `before` stay in step with them.
        // A row can be recorded more than once, and its first record holds the flag from before
        // the whole change.
        auto set = [&](int row, char on) {
            char &f = m_rows[size_t(row)];
            if (f == on)
                return;
            before.emplace_back(row, f);
            m_count += on ? 1 : -1;
            f = on;
        };
        // A change marked Current replaces the previous one marked so (a
        // rubber band growing and shrinking, a Shift range moved by the
        // keys): that one is undone first. Any other change keeps it as
        // part of the selection: a row taken out of a range the user
        // picked with Shift leaves the rest of the range selected.
        if (command & Current)
            for (const auto &[row, was] : m_current)
                if (size_t(row) < m_rows.size())
                    set(row, was);
        // Without Current in the command the previous change is simply forgotten, which makes it
        // permanent.
        m_current.clear();
        // Clearing comes after the undo and before the new ranges, so ClearAndSelect works in one
        // call. With row 5 selected and rows 5 to 6 asked for, row 5 is cleared and set again, its
        // first record equals its final flag, and only row 6 is reported.
        if (command & Clear)
            for (size_t r = 0; r < m_rows.size(); ++r)
                if (m_rows[r])
                    set(int(r), 0);
        if (command & (Select | Deselect | Toggle)) {
            std::vector<std::pair<int, int>> spans;   // rows top..bottom of each range
            for (const QItemSelectionRange &range : selection) {
                if (!range.isValid() || range.parent().isValid())
                    continue;
                // The columns of the range are ignored: a single cell stands for its whole row.
                // Rows outside the model are cut off.
                const int top = std::max(range.top(), 0), bottom = std::min(range.bottom(), n - 1);
                if (top <= bottom)
                    spans.emplace_back(top, bottom);
            }
            if (command & Toggle) {
                // A row flips once, however many ranges hold it.
                std::sort(spans.begin(), spans.end());
                std::vector<std::pair<int, int>> merged;
                // With the spans sorted by top, 2 to 4 and 4 to 6 join into 2 to 6, so row 4 flips
                // once instead of twice and back.
                for (const auto &sp : spans)
                    if (!merged.empty() && sp.first <= merged.back().second + 1)
                        merged.back().second = std::max(merged.back().second, sp.second);
                    else
                        merged.push_back(sp);
                spans.swap(merged);
            }
            for (const auto &[top, bottom] : spans)
                for (int row = top; row <= bottom; ++row) {
                    // Taken after the undo and the Clear above, so undoing this change later
                    // brings back the state without these ranges, not the rows the Clear removed.
                    if (command & Current)
                        m_current.emplace_back(row, m_rows[size_t(row)]);
                    set(row, (command & Toggle) ? char(!m_rows[size_t(row)]) : char((command & Select) ? 1 : 0));
                }
        }
        if (before.empty())
            return;
        // What changed, as ranges of rows now selected and now deselected.
        std::stable_sort(before.begin(), before.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QItemSelection selected, deselected;
        const int lastColumn = std::max(0, model()->columnCount() - 1);
        // A spanTop of -1 means no range is open. A range goes on while the rows follow each other
        // with the same new flag: 3 and 4 selected and 5 deselected give one selected range 3 to 4
        // and one deselected range 5 to 5.
        int spanTop = -1, spanBottom = -1;
        char spanOn = 0;
        auto flush = [&] {
            if (spanTop >= 0)
                (spanOn ? selected : deselected)
                    .append(QItemSelectionRange(model()->index(spanTop, 0), model()->index(spanBottom, lastColumn)));
            spanTop = -1;
        };
        for (size_t i = 0; i < before.size(); ++i) {
            if (i > 0 && before[i].first == before[i - 1].first)
                continue;   // the first record holds the flag before the change
            const int row = before[i].first;
            const char now = m_rows[size_t(row)];
            if (now == before[i].second)
                continue;
            if (spanTop < 0 || row != spanBottom + 1 || now != spanOn) {
                flush();
                spanTop = row;
                spanOn = now;
            }
            spanBottom = row;
        }
        flush();
        if (selected.isEmpty() && deselected.isEmpty())
            return;
        m_dirty = true;
        // One queued sync() serves the changes made before the event loop gets to it. When
        // painting or a key has synced earlier, it finds m_dirty false and does nothing.
        if (!m_syncQueued) {
            m_syncQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_syncQueued = false;
                sync();
            }, Qt::QueuedConnection);
        }
        // The base class's ranges still lag here, so a slot that wants the new selection has to
        // ask the flags, through rowSelected() or nextSelected().
        emit selectionChanged(selected, deselected);
    }

    void clear() override
    {
        select(QItemSelection(), Clear);
        clearCurrentIndex();
    }

    void reset() override
    {
        // The flags go without a selectionChanged signal, and with m_dirty false a sync() still
        // queued has nothing to do.
        m_rows.clear();
        m_count = 0;
        m_current.clear();
        m_dirty = false;
        m_stale = false;
        QItemSelectionModel::reset();
    }

private:
    // The selected rows as coalesced ranges of whole rows: one pass over the
    // flags, done once before the view paints, not once per change.
    QItemSelection rowRanges() const
    {
        QItemSelection out;
        const QAbstractItemModel *m = model();
        if (!m)
            return out;
        const int lastColumn = std::max(0, m->columnCount() - 1);
        for (size_t r = 0; r < m_rows.size();) {
            if (!m_rows[r]) {
                ++r;
                continue;
            }
            size_t end = r;
            while (end + 1 < m_rows.size() && m_rows[end + 1])
                ++end;
            out.append(QItemSelectionRange(m->index(int(r), 0), m->index(int(end), lastColumn)));
            r = end + 1;
        }
        return out;
    }

    // After the model's rows moved, the base class carried the selection
    // along: the flags are read back from it.
    void refresh() const
    {
        if (!m_stale)
            return;
        m_stale = false;
        const int n = model() ? model()->rowCount() : 0;
        m_rows.assign(size_t(std::max(n, 0)), 0);
        m_count = 0;
        // The row numbers kept for undoing the last Current change refer to the old order, so they
        // are dropped.
        m_current.clear();
        for (const QItemSelectionRange &range : QItemSelectionModel::selection()) {
            if (!range.isValid() || range.parent().isValid())
                continue;
            for (int row = std::max(range.top(), 0); row <= std::min(range.bottom(), n - 1); ++row)
                if (!m_rows[size_t(row)]) {
                    // Ranges may overlap; testing the flag first keeps a row from being counted
                    // twice.
                    m_rows[size_t(row)] = 1;
                    ++m_count;
                }
        }
    }

    mutable std::vector<char> m_rows;   // per model row: selected
    // Equals the number of set flags, so asking for it needs no scan.
    mutable int m_count = 0;
    mutable std::vector<std::pair<int, char>> m_current;   // the rows of the last Current change, flags before it
    bool m_dirty = false;        // the base class's ranges lag behind the flags
    mutable bool m_stale = false;   // the flags lag behind the base class (rows moved)
    bool m_syncQueued = false;
};

// ---------------------------------------------------------------------------
// The texts of a list's rows. A list of tens of thousands of rows repeats a
// few texts (schema, kind, owner) in every row and holds one or two of its
// own (name, number) per row: each distinct text is kept once, its
// characters in one buffer, and a row refers to it by a 4-byte number. Text
// 0 is the empty text.

class TqxListTexts
{
public:
    TqxListTexts() { clear(); }

    void clear()
    {
        // Swapping with a temporary frees the memory, which clear() on the vector would keep.
        std::vector<char16_t>().swap(m_chars);
        // Text i lies between m_ends[i] and m_ends[i + 1], so two zeros make text 0 empty. After
        // "ab" and "c" the ends are 0, 0, 2, 3: text 1 is characters 0 to 1, text 2 is character
        // 2.
        std::vector<quint32>(2, 0).swap(m_ends);   // text 0: empty
        std::vector<quint32>(16, 0).swap(m_slots);
    }
    quint32 count() const { return quint32(m_ends.size() - 1); }
    QStringView view(quint32 id) const
    {
        // The view points into m_chars: use it before the next intern(), compact() or clear(),
        // which may move or free the characters.
        if (id == 0 || id >= count())
            return {};
        return QStringView(m_chars.data() + m_ends[id], qsizetype(m_ends[id + 1] - m_ends[id]));
    }

    quint32 intern(QStringView s)
    {
        if (s.isEmpty())
            return 0;
        if (m_slots.empty())
            rehash(tableWidth());
        const size_t mask = m_slots.size() - 1;
        // Linear probing: the width is a power of two, so the mask wraps the position round. The
        // search ends because the table is kept at most half full, which leaves free slots.
        for (size_t i = size_t(qHash(s)) & mask;; i = (i + 1) & mask) {
            const quint32 id = m_slots[i];
            if (id == 0) {
                const quint32 added = append(s);
                m_slots[i] = added;
                // count() includes the empty text: in a table of 16 slots the eighth text makes 9
                // * 2 = 18 and doubles the table. The numbers do not change, so `added` stays
                // right.
                if (size_t(count()) * 2 > m_slots.size())
                    rehash(m_slots.size() * 2);
                return added;
            }
            if (view(id) == s)
                return id;
        }
    }

    // Keeps the texts `keep` marks (by number), renumbered in order;
    // `renumber` maps each old number to its new one.
    void compact(const std::vector<char> &keep, std::vector<quint32> &renumber)
    {
        std::vector<char16_t> chars;
        std::vector<quint32> ends(2, 0);
        // Dropped texts map to 0, the empty text, so `keep` must mark each number still in use.
        // With 1 and 3 kept out of 1 to 3, text 1 stays 1 and text 3 becomes 2.
        renumber.assign(m_ends.size() - 1, 0);
        for (quint32 id = 1; id < count(); ++id) {
            if (!keep[id])
                continue;
            const QStringView v = view(id);
            chars.insert(chars.end(), v.utf16(), v.utf16() + v.size());
            renumber[id] = quint32(ends.size() - 1);
            ends.push_back(quint32(chars.size()));
        }
        m_chars.swap(chars);
        m_ends.swap(ends);
        rehash(tableWidth());
    }

    // Gives back the lookup table (a quarter of what a list of unique
    // names costs) once a bulk fill is over; the next new text builds it
    // again.
    void dropIndex() { std::vector<quint32>().swap(m_slots); }

private:
    size_t tableWidth() const
    {
        size_t width = 16;
        while (width < size_t(count()) * 2)
            width *= 2;
        return width;
    }
    quint32 append(QStringView s)
    {
        m_chars.insert(m_chars.end(), s.utf16(), s.utf16() + s.size());
        m_ends.push_back(quint32(m_chars.size()));
        return count() - 1;
    }
    void rehash(size_t width)
    {
        std::vector<quint32>(width, 0).swap(m_slots);
        const size_t mask = width - 1;
        // Text 0 stays out because 0 marks a free slot. The stored texts are distinct, so finding
        // a free slot is enough and nothing is compared.
        for (quint32 id = 1; id < count(); ++id) {
            size_t i = size_t(qHash(view(id))) & mask;
            while (m_slots[i] != 0)
                i = (i + 1) & mask;
            m_slots[i] = id;
        }
    }

    std::vector<char16_t> m_chars;
    std::vector<quint32> m_ends;    // text i: m_chars[m_ends[i] .. m_ends[i + 1])
    std::vector<quint32> m_slots;   // open addressing over the texts (0 free)
};

// ---------------------------------------------------------------------------
// The list's model: a thin table over the view's item vector.

class TqxListModel : public QAbstractTableModel
{
public:
    explicit TqxListModel(TqxListView *view) : QAbstractTableModel(view), v(view) {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(v->FItems.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // At least one column, so the captions show before AddColumn() is called.
        return parent.isValid() ? 0 : std::max(1, int(v->FColumns.size()));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || size_t(index.row()) >= v->FItems.size())
            return {};
        const TqxListItem *item = v->FItems[size_t(index.row())];
        const int col = index.column();
        switch (role) {
        // When captions are names, the editor starts from TypedFormOf() of the caption, while the
        // display shows it as stored.
        case Qt::EditRole:
            if (col == 0 && v->FCaptionsAreNames)
                return TypedFormOf(v->text(item->FCaption));
            return v->text(col == 0 ? item->FCaption : v->cell(item, col - 1));
        case Qt::DisplayRole:
            return v->text(col == 0 ? item->FCaption : v->cell(item, col - 1));
        case Qt::DecorationRole:
            if (col == 0 && item->FImageIndex >= 0 && v->FImageProvider)
                return v->FImageProvider(item->FImageIndex);
            return {};
        case Qt::TextAlignmentRole:
            if (size_t(col) < v->FColumns.size())
                return QVariant::fromValue(v->FColumns[size_t(col)].Alignment | Qt::AlignVCenter);
            return {};
        default:
            return {};
        }
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // An invalid index has row -1, which the cast turns into a huge number, so the size test
        // refuses it as well.
        if (role != Qt::EditRole || index.column() != 0 || size_t(index.row()) >= v->FItems.size())
            return false;
        TqxListItem *item = v->FItems[size_t(index.row())];
        QString text = value.toString();
        // Runs before the caption is stored, so in the handler the item still has its old one.
        // setCaption() then tells the view, which is why no signal is emitted here.
        if (v->OnEdited)
            v->OnEdited(v, item, text);
        item->setCaption(text);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
        // Editable by flag, but the constructor switches the view's own edit triggers off, so
        // editing starts through EditCaption().
        if (index.column() == 0)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || size_t(section) >= v->FColumns.size())
            return {};
        if (role == Qt::DisplayRole)
            return v->FColumns[size_t(section)].Caption;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(v->FColumns[size_t(section)].Alignment | Qt::AlignVCenter);
        return {};
    }

    void beginReset() { beginResetModel(); }
    void endReset()
    {
        endResetModel();
        v->FSelection->rowsMoved();
    }
    void beginInsert(int row)
    {
        // Must come before beginInsertRows(): the base class shifts its ranges along with the
        // rows, and can only shift what sync() has given it. Removing and sorting follow the same
        // order.
        v->FSelection->rowsMoving();
        beginInsertRows({}, row, row);
    }
    void endInsert()
    {
        endInsertRows();
        v->FSelection->rowsMoved();
    }
    void beginRemove(int row)
    {
        v->FSelection->rowsMoving();
        beginRemoveRows({}, row, row);
    }
    void endRemove()
    {
        endRemoveRows();
        v->FSelection->rowsMoved();
    }
    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }
    void columnsChanged() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }
    void beginLayout()
    {
        v->FSelection->rowsMoving();
        emit layoutAboutToBeChanged();
    }
    void endLayout()
    {
        emit layoutChanged();
        v->FSelection->rowsMoved();
    }
    void remap(const std::vector<int> &newRowOfOld)
    {
        // Moves the persistent indexes, the selection's and the current one among them, to the
        // rows' new places. Call it between beginLayout() and endLayout(), after FItems has its
        // new order; the argument gives the new row for each old row.
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex &i : from)
            to.append(index(newRowOfOld[size_t(i.row())], i.column()));
        changePersistentIndexList(from, to);
    }

private:
    TqxListView *v;
};

// ---------------------------------------------------------------------------
// TqxListItem

void TqxListItem::changed()
{
    if (FOwner)
        FOwner->itemChanged(this);
}

QString TqxListItem::Caption() const
{
    return FOwner->text(FCaption);
}

void TqxListItem::setCaption(const QString &s)
{
    // Equal texts share one number, so comparing numbers is comparing texts, and setting the same
    // caption again causes no repaint.
    const quint32 id = FOwner->textId(s);
    if (FCaption == id)
        return;
    FCaption = id;
    changed();
}

QStringList TqxListItem::SubItems() const
{
    QStringList out;
    out.reserve(qsizetype(FCellCount));
    // The owner's FCells is one vector for the whole list; the item's own FCells is the position
    // where its FCellCount cells start.
    for (quint32 i = 0; i < FCellCount; ++i)
        out.append(FOwner->text(FOwner->FCells[FCells + i]));
    return out;
}

QString TqxListItem::SubItem(int i) const
{
    return FOwner->text(FOwner->cell(this, i));
}

void TqxListItem::setSubItems(const QStringList &list)
{
    const quint32 n = quint32(list.size());
    // growCells() adjusts the count and FCellsLive itself. Shrinking leaves the surplus cells
    // where they are and takes them off the live count: going from 3 to 1 sub items lowers it by
    // 2.
    if (n > FCellCount)
        FOwner->growCells(this, n);
    else
        FOwner->FCellsLive -= FCellCount - n;
    FCellCount = n;
    for (quint32 i = 0; i < n; ++i)
        FOwner->FCells[FCells + i] = FOwner->textId(list.at(qsizetype(i)));
    // After the cells are filled, since compaction reads them and may move this item's cells and
    // renumber its texts.
    FOwner->compactIfWasteful();
    changed();
}

void TqxListItem::setSubItem(int i, const QString &s)
{
    if (i < 0)
        return;
    // Cells between the old end and i become empty texts: setting sub item 3 on an item with one
    // gives it four, with 1 and 2 empty.
    if (quint32(i) >= FCellCount)
        FOwner->growCells(this, quint32(i) + 1);
    FOwner->FCells[FCells + quint32(i)] = FOwner->textId(s);
    FOwner->compactIfWasteful();
    changed();
}

void TqxListItem::AddSubItem(const QString &s)
{
    setSubItem(int(FCellCount), s);
}

void TqxListItem::setImageIndex(int i)
{
    if (FImageIndex == i)
        return;
    FImageIndex = i;
    changed();
}

int TqxListItem::Index() const
{
    return FOwner->rowOf(this);
}

bool TqxListItem::Selected() const
{
    return FOwner->FSelection->rowSelected(Index());
}

void TqxListItem::setSelected(bool on)
{
    QItemSelectionModel *sm = FOwner->selectionModel();
    if (!sm)
        return;
    const QModelIndex i = FOwner->FModel->index(Index(), 0);
    // The selection model knows nothing of the view's mode, so in single selection the old row is
    // cleared here.
    if (on && FOwner->selectionMode() == QAbstractItemView::SingleSelection)
        sm->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        sm->select(i, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                          | QItemSelectionModel::Rows);
}

void TqxListItem::MakeVisible()
{
    FOwner->scrollTo(FOwner->FModel->index(Index(), 0));
}

void TqxListItem::EditCaption()
{
    const QModelIndex i = FOwner->FModel->index(Index(), 0);
    FOwner->setCurrentIndex(i);
    // AllEditTriggers forces the editor open although the view's own triggers are off.
    FOwner->edit(i, QAbstractItemView::AllEditTriggers, nullptr);
}

// ---------------------------------------------------------------------------
// TqxListView

TqxListView::TqxListView(QWidget *parent)
    : QTreeView(parent), FModel(new TqxListModel(this)), FSelection(nullptr), FTexts(new TqxListTexts)
{
    setModel(FModel);
    // setSelectionModel() does not delete the model it replaces, so the default one made by
    // setModel() is deleted by hand, after the new one is in place.
    QItemSelectionModel *plain = selectionModel();
    FSelection = new TqxListSelection(FModel, this);
    setSelectionModel(FSelection);
    delete plain;
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting stays off: a click on a header section goes to ColumnClick(), which sorts
    // FItems.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) { ColumnClick(section); });
}

TqxListView::~TqxListView() = default;

int TqxListView::AddColumn(const QString &caption, int width, Qt::Alignment alignment)
{
    FModel->beginReset();
    FColumns.push_back({caption, width, alignment});
    FModel->endReset();
    const int i = int(FColumns.size()) - 1;
    // The header has this section only after the reset has ended, so the width is set last.
    setColumnWidth(i, width);
    return i;
}

void TqxListView::setColumnAlignment(int i, Qt::Alignment alignment)
{
    // Alignment also decides how the column sorts: right-aligned ones compare as numbers. at()
    // throws for a column that does not exist.
    FColumns.at(size_t(i)).Alignment = alignment;
    FModel->columnsChanged();
    viewport()->update();
}

void TqxListView::ClearColumns()
{
    FModel->beginReset();
    FColumns.clear();
    FModel->endReset();
}

// Call before touching FItems. Inside an update the first change opens the model reset that the
// last EndUpdate() closes; later changes find it open. An update without changes therefore resets
// nothing and keeps the selection.
void TqxListView::structureChanging()
{
    FIndexDirty = true;
    if (FUpdateCount > 0 && !FResetPending) {
        FResetPending = true;
        FModel->beginReset();
    }
}

void TqxListView::BeginUpdate()
{
    ++FUpdateCount;
}

void TqxListView::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0) {
        FTexts->dropIndex();
        if (FResetPending) {
            FResetPending = false;
            FModel->endReset();
        }
    }
}

void TqxListView::reindex() const
{
    // Runs when a row number is first asked for after a change, so a series of inserts costs one
    // pass.
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->FIndex = int(i);
    FIndexDirty = false;
}

quint32 TqxListView::textId(QStringView s)
{
    return FTexts->intern(s);
}

QStringView TqxListView::textView(quint32 id) const
{
    return FTexts->view(id);
}

QString TqxListView::text(quint32 id) const
{
    return FTexts->view(id).toString();
}

quint32 TqxListView::cell(const TqxListItem *item, int i) const
{
    // Outside the item's cells the answer is 0, the empty text, so callers need not test the
    // column.
    return i >= 0 && quint32(i) < item->FCellCount ? FCells[item->FCells + quint32(i)] : 0;
}

void TqxListView::growCells(TqxListItem *item, quint32 count)
{
    if (count <= item->FCellCount)
        return;
    const size_t end = size_t(item->FCells) + item->FCellCount;
    // An item with 2 cells at 10, grown to 3 while FCells has 50, is copied to 50 and 51, and
    // FCells ends with 53. An item without cells has no place yet and also starts at the end.
    if (item->FCellCount == 0 || end != FCells.size()) {
        // Not the last in the cells: it moves to the end, its old place
        // waits for the next compaction.
        const size_t at = FCells.size();
        FCells.resize(at + item->FCellCount);
        std::copy_n(FCells.begin() + item->FCells, item->FCellCount, FCells.begin() + ptrdiff_t(at));
        item->FCells = quint32(at);
    }
    FCells.resize(size_t(item->FCells) + count, 0);
    FCellsLive += count - item->FCellCount;
    item->FCellCount = count;
}

void TqxListView::compactIfWasteful()
{
    // Referenced: a caption and the sub items of every row. Only when the
    // stored texts or cells are several times that (a list whose rows are
    // rewritten again and again) is the space given back.
    const size_t refs = FItems.size() + FCellsLive;
    // The 4096 keeps small lists from compacting over and over: with 1,000 live cells nothing
    // happens until the vector passes 6,096.
    const bool cellsWaste = FCells.size() > 2 * FCellsLive + 4096;
    const bool textsWaste = size_t(FTexts->count()) > 2 * refs + 4096;
    if (!cellsWaste && !textsWaste)
        return;
    std::vector<char> keep(FTexts->count(), 0);
    std::vector<quint32> cells;
    cells.reserve(FCellsLive);
    // Copies the cells in row order and marks the texts in use. Only items in FItems are seen, so
    // an item with texts must be in the list before this runs.
    for (TqxListItem *item : FItems) {
        keep[item->FCaption] = 1;
        const quint32 from = quint32(cells.size());
        for (quint32 i = 0; i < item->FCellCount; ++i) {
            const quint32 id = FCells[item->FCells + i];
            keep[id] = 1;
            cells.push_back(id);
        }
        item->FCells = from;
    }
    FCells.swap(cells);
    FCellsLive = FCells.size();
    std::vector<quint32> renumber;
    FTexts->compact(keep, renumber);
    // Until this loop is done the captions and cells still hold the old text numbers, so no text
    // may be read before.
    for (TqxListItem *item : FItems) {
        item->FCaption = renumber[item->FCaption];
        for (quint32 i = 0; i < item->FCellCount; ++i)
            FCells[item->FCells + i] = renumber[FCells[item->FCells + i]];
    }
}

TqxListItem *TqxListView::newItem()
{
    if (!FFree.empty()) {
        TqxListItem *item = FFree.back();
        FFree.pop_back();
        item->FOwner = this;
        return item;
    }
    // A deque does not move its elements when it grows at the end, so the item pointers handed out
    // stay valid.
    FStore.emplace_back(TqxListItem::Key(), this);
    return &FStore.back();
}

void TqxListView::releaseItem(TqxListItem *item)
{
    // The cells stay in FCells as waste for the next compaction. The item stays in FStore for
    // reuse; without an owner, a second DeleteItem() on it returns early.
    FCellsLive -= item->FCellCount;
    item->FOwner = nullptr;
    item->FData = nullptr;
    item->FCaption = 0;
    item->FCells = 0;
    item->FCellCount = 0;
    item->FImageIndex = -1;
    item->FIndex = -1;
    FFree.push_back(item);
}

void TqxListView::releaseAllItems()
{
    // Frees the items themselves, so pointers to them are dead afterwards. Swapping with empty
    // containers gives the memory back.
    std::vector<TqxListItem *>().swap(FItems);
    std::deque<TqxListItem>().swap(FStore);
    std::vector<TqxListItem *>().swap(FFree);
    std::vector<quint32>().swap(FCells);
    FCellsLive = 0;
    FTexts->clear();
}

int TqxListView::rowOf(const TqxListItem *item) const
{
    if (FIndexDirty)
        reindex();
    return item->FIndex;
}

void TqxListView::itemChanged(TqxListItem *item)
{
    if (FResetPending)
        return;
    const int row = rowOf(item);
    if (row >= 0)
        FModel->rowChanged(row);
}

TqxListItem *TqxListView::AddItem()
{
    return InsertItem(int(FItems.size()));
}

TqxListItem *TqxListView::AddItem(const QString &caption, const QStringList &subItems, int imageIndex)
{
    // Filled before the view learns of the row, so it reads the texts once.
    TqxListItem *raw = newItem();
    // textId() and growCells() do not compact. That matters here: compaction looks at the items in
    // FItems, and this one is not there yet.
    raw->FCaption = textId(caption);
    raw->FImageIndex = imageIndex;
    if (!subItems.isEmpty()) {
        growCells(raw, quint32(subItems.size()));
        for (qsizetype i = 0; i < subItems.size(); ++i)
            FCells[raw->FCells + quint32(i)] = textId(subItems.at(i));
    }
    const int row = int(FItems.size());
    if (FUpdateCount > 0) {
        // Appending leaves every other row where it was.
        const bool dirty = FIndexDirty;
        structureChanging();
        FIndexDirty = dirty;
        FItems.push_back(raw);
        raw->FIndex = row;
    } else {
        FModel->beginInsert(row);
        FItems.push_back(raw);
        raw->FIndex = row;
        FModel->endInsert();
    }
    return raw;
}

TqxListItem *TqxListView::InsertItem(int index)
{
    index = std::clamp(index, 0, int(FItems.size()));
    TqxListItem *raw = newItem();
    if (FUpdateCount > 0) {
        structureChanging();
        FItems.insert(FItems.begin() + index, raw);
    } else {
        FModel->beginInsert(index);
        FItems.insert(FItems.begin() + index, raw);
        // Before endInsert(), whose signals can lead to code that asks for row numbers.
        FIndexDirty = true;
        FModel->endInsert();
    }
    return raw;
}

void TqxListView::DeleteItem(TqxListItem *item)
{
    // A null item, another list's item and one already released are ignored.
    if (!item || item->FOwner != this)
        return;
    const int row = rowOf(item);
    if (row < 0 || size_t(row) >= FItems.size() || FItems[size_t(row)] != item)
        return;
    if (FUpdateCount > 0) {
        structureChanging();
        FItems.erase(FItems.begin() + row);
    } else {
        FModel->beginRemove(row);
        FItems.erase(FItems.begin() + row);
        FIndexDirty = true;
        FModel->endRemove();
    }
    // Last, when the model has let go of the row; from here newItem() may hand the same object out
    // again.
    releaseItem(item);
}

void TqxListView::ClearItems()
{
    if (FUpdateCount > 0) {
        structureChanging();
        releaseAllItems();
    } else {
        FModel->beginReset();
        releaseAllItems();
        FModel->endReset();
    }
    FIndexDirty = false;
}

bool TqxListView::MultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection
           || selectionMode() == QAbstractItemView::MultiSelection;
}

void TqxListView::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int TqxListView::SelCount() const
{
    return FSelection->selectedCount();
}

TqxListItem *TqxListView::Selected() const
{
    return NextSelected(nullptr);
}

TqxListItem *TqxListView::NextSelected(TqxListItem *after) const
{
    // Null starts at the first row; passing the last result back walks the selection in row order.
    const int row = FSelection->nextSelected(after ? rowOf(after) + 1 : 0);
    return row < 0 || size_t(row) >= FItems.size() ? nullptr : FItems[size_t(row)];
}

QList<TqxListItem *> TqxListView::SelectedItems() const
{
    QList<TqxListItem *> out;
    out.reserve(FSelection->selectedCount());
    for (int row = FSelection->nextSelected(0); row >= 0 && size_t(row) < FItems.size();
         row = FSelection->nextSelected(row + 1))
        out.append(FItems[size_t(row)]);
    return out;
}

void TqxListView::DeselectItems(const QList<TqxListItem *> &items)
{
    changeSelection(items, false);
}

void TqxListView::SelectItems(const QList<TqxListItem *> &items)
{
    changeSelection(items, true);
}

void TqxListView::changeSelection(const QList<TqxListItem *> &items, bool on)
{
    QItemSelectionModel *sm = selectionModel();
    if (!sm || items.isEmpty())
        return;
    std::vector<int> rows;
    rows.reserve(size_t(items.size()));
    for (const TqxListItem *i : items)
        rows.push_back(rowOf(i));
    std::sort(rows.begin(), rows.end());
    // Neighbouring rows go as one range: one change of the selection.
    QItemSelection sel;
    const int lastColumn = std::max(0, FModel->columnCount() - 1);
    for (size_t k = 0; k < rows.size();) {
        size_t end = k;
        // The test also takes equal rows, so an item may be listed twice: rows 2, 3, 3, 4, 7
        // become 2 to 4 and 7 to 7.
        while (end + 1 < rows.size() && rows[end + 1] <= rows[end] + 1)
            ++end;
        if (rows[k] >= 0)
            sel.append(QItemSelectionRange(FModel->index(rows[k], 0), FModel->index(rows[end], lastColumn)));
        k = end + 1;
    }
    sm->select(sel, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

bool TqxListView::IsEditing() const
{
    return state() == QAbstractItemView::EditingState;
}

void TqxListView::setImageProvider(std::function<QIcon(int)> provider)
{
    FImageProvider = std::move(provider);
    viewport()->update();
}

namespace {

// A number as a right-aligned column shows it: thousands separators (",")
// removed, so the point is the decimal separator; anything that is not a
// number counts as 0. Parsed without building strings: a sort reads every
// row's value.
double columnNumber(QStringView s)
{
    char buf[80];
    size_t n = 0;
    qsizetype i = 0, end = s.size();
    while (i < end && s.at(i).isSpace())
        ++i;
    while (end > i && s.at(end - 1).isSpace())
        --end;
    if (i < end && s.at(i) == QLatin1Char('+'))
        ++i;
    for (; i < end; ++i) {
        const ushort c = s.at(i).unicode();
        if (c == ',')
            continue;
        // A text of 80 or more characters, not counting commas, is taken as 0, as is one with a
        // character outside ASCII.
        if (c >= 128 || n + 1 >= sizeof buf)
            return 0.0;
        buf[n++] = char(c);
    }
    if (n == 0)
        return 0.0;
    double d = 0.0;
    const auto r = std::from_chars(buf, buf + n, d);
    // The whole text has to be a number: " +1,234.5" gives 1234.5, while "12 MB" gives 0. The last
    // test drops "inf" and "nan", which from_chars() reads.
    if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(d))
        return 0.0;
    return d;
}

// (a - b) * 100 to the nearest integer (ties to even). Differences too large
// for an int keep their sign, so the order stays meaningful.
int numberCompare(double a, double b)
{
    // 1.25 against 1.5 gives -25. A difference under half a hundredth gives 0, so 0.001 and 0.004
    // count as equal and keep their order in Sort().
    const double d = std::nearbyint((a - b) * 100.0);
    if (d >= double(INT_MAX))
        return INT_MAX;
    if (d <= double(INT_MIN))
        return INT_MIN;
    return int(d);
}

QCollator textCollator()
{
    QCollator c;
    c.setCaseSensitivity(Qt::CaseSensitive);
    c.setNumericMode(false);
    return c;
}

} // namespace

int TqxListView::CompareItems(TqxListItem *a, TqxListItem *b) const
{
    int compare = 0;
    // FSortID is the column number plus one, negative for descending, and 0 for no sorting; so 1
    // is the caption and a larger k means sub item k - 2.
    const int k = std::abs(FSortID);
    if (FSortID != 0 && k <= int(FColumns.size())) {
        // Descending swaps the operands instead of negating the result, since INT_MIN from
        // numberCompare() has no positive counterpart.
        TqxListItem *x = FSortID > 0 ? a : b;
        TqxListItem *y = FSortID > 0 ? b : a;
        const QStringView A = textView(k == 1 ? x->FCaption : cell(x, k - 2));
        const QStringView B = textView(k == 1 ? y->FCaption : cell(y, k - 2));
        if (FColumns[size_t(k - 1)].Alignment & Qt::AlignRight)
            compare = numberCompare(columnNumber(A), columnNumber(B));
        else
            compare = textCollator().compare(A, B);
    }
    // The handler gets a and b unswapped, with the result already turned for the direction. Sort()
    // calls it the same way.
    if (OnCompare)
        OnCompare(const_cast<TqxListView *>(this), a, b, compare);
    return compare;
}

void TqxListView::Sort()
{
    const size_t n = FItems.size();
    if (n < 2)
        return;
    const int k = std::abs(FSortID);
    const bool active = FSortID != 0 && k <= int(FColumns.size());
    const bool numeric = active && (FColumns[size_t(k - 1)].Alignment & Qt::AlignRight);

    // Sort keys are computed once per distinct text (rows showing the same
    // text share it), so a sort costs n log n cheap comparisons instead of
    // n log n collations or number conversions. Under the C locale the
    // collation is the order of the characters: the texts are compared in
    // place, without keys.
    std::vector<quint32> ids;
    std::vector<double> nums;
    std::vector<QCollatorSortKey> keys;
    std::vector<int> keyOf;     // text number -> its key in `keys`
    const QCollator coll = textCollator();
    const bool plain = coll.locale().language() == QLocale::C;
    if (active) {
        ids.reserve(n);
        for (size_t i = 0; i < n; ++i)
            ids.push_back(k == 1 ? FItems[i]->FCaption : cell(FItems[i], k - 2));
        if (numeric) {
            nums.reserve(n);
            for (size_t i = 0; i < n; ++i)
                nums.push_back(columnNumber(textView(ids[i])));
        } else if (!plain) {
            // Indexed by text number; -1 means no key yet, so a text shared by many rows gets one
            // key.
            keyOf.assign(FTexts->count(), -1);
            for (size_t i = 0; i < n; ++i)
                if (keyOf[ids[i]] < 0) {
                    keyOf[ids[i]] = int(keys.size());
                    keys.push_back(coll.sortKey(text(ids[i])));
                }
        }
    }
    if (!active && !OnCompare)
        return;

    // Row numbers are sorted, not the items, because the sort values are stored by old row and
    // remap() needs the old places.
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    const bool desc = FSortID < 0;
    auto cmp = [&](int i, int j) {
        int c = 0;
        if (active) {
            const size_t x = size_t(desc ? j : i);
            const size_t y = size_t(desc ? i : j);
            if (numeric)
                c = numberCompare(nums[x], nums[y]);
            else if (ids[x] == ids[y])
                c = 0;
            else if (plain)
                c = textView(ids[x]).compare(textView(ids[y]), Qt::CaseSensitive);
            else
                c = keys[size_t(keyOf[ids[x]])].compare(keys[size_t(keyOf[ids[y]])]);
        }
        if (OnCompare)
            OnCompare(this, FItems[size_t(i)], FItems[size_t(j)], c);
        return c < 0;
    };
    // Stable, and descending swaps operands rather than reversing the result, so equal rows keep
    // their order in both directions.
    std::stable_sort(order.begin(), order.end(), cmp);

    // Inside an update the pending reset covers the new order. Otherwise a layout change is
    // reported, which keeps the selection and the current row with their items.
    const bool quiet = FUpdateCount > 0;
    if (quiet)
        structureChanging();
    else
        FModel->beginLayout();
    std::vector<TqxListItem *> sorted;
    sorted.reserve(n);
    std::vector<int> newRowOfOld(n);
    for (size_t i = 0; i < n; ++i) {
        // The inverse of `order`: with order 2, 0, 1 the old rows 0, 1, 2 get the new rows 1, 2,
        // 0.
        newRowOfOld[size_t(order[i])] = int(i);
        sorted.push_back(FItems[size_t(order[i])]);
    }
    FItems.swap(sorted);
    reindex();
    if (!quiet) {
        FModel->remap(newRowOfOld);
        FModel->endLayout();
    }
}

void TqxListView::ColumnClick(int column)
{
    const int k = column + 1;
    // A second click on the same column turns the direction: for column 2, FSortID goes from 3 to
    // -3. Another column starts ascending.
    FSortID = std::abs(FSortID) == k ? -FSortID : k;
    Sort();
    if (OnColumnClick)
        OnColumnClick(this, column);
}

void TqxListView::copy()
{
    if (IsEditing()) {
        // The caption editor owns the copy.
        if (auto *le = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            le->copy();
        return;
    }
    QStringList captions;
    for (TqxListItem *i : SelectedItems())
        captions.append(i->Caption());
    const QString text = captions.join(QStringLiteral("\r\n"));
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TqxListView::selectAll()
{
    if (IsEditing() || !MultiSelect() || FItems.empty())
        return;
    // No Rows flag is needed, as TqxListSelection takes whole rows from any cell.
    selectionModel()->select(QItemSelection(FModel->index(0, 0),
                                            FModel->index(int(FItems.size()) - 1, FModel->columnCount() - 1)),
                             QItemSelectionModel::Select);
}

void TqxListView::clearSelection()
{
    FSelection->select(QItemSelection(), QItemSelectionModel::Clear);
}

bool TqxListView::viewportEvent(QEvent *e)
{
    // Painting and the mouse read the selection through the base class.
    FSelection->sync();
    return QTreeView::viewportEvent(e);
}

void TqxListView::keyPressEvent(QKeyEvent *e)
{
    FSelection->sync();
    if (e == QKeySequence::Copy) {
        copy();
        e->accept();
        return;
    }
    if (e == QKeySequence::SelectAll) {
        selectAll();
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

bool TqxListView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (index.isValid() && index.column() == 0 && size_t(index.row()) < FItems.size()
        && state() != QAbstractItemView::EditingState && OnEditing) {
        bool allow = true;
        // The handler can refuse by setting `allow` to false; then no editor opens.
        OnEditing(this, FItems[size_t(index.row())], allow);
        if (!allow)
            return false;
    }
    // Only captions are editable, so a request for another column goes to the caption of the same
    // row.
    return QTreeView::edit(index.isValid() ? FModel->index(index.row(), 0) : index, trigger, event);
}

namespace {
const QString kDraggedRowsFormat = QStringLiteral("application/x-quillon-list-rows");
}

QMimeData *TqxListView::DragMimeData(const QList<TqxListItem *> &items) const
{
    QModelIndexList rows;
    for (TqxListItem *i : items)
        rows.append(FModel->index(i->Index(), 0));
    QMimeData *data = FModel->mimeData(rows);
    if (!data)
        return nullptr;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // DraggedRows() reads the same fields in the same order with the same integer types, so change
    // both together. The process id and the list address let it tell where the rows come from.
    out << qint64(QCoreApplication::applicationPid()) << quint64(quintptr(this)) << qint32(items.size());
    for (TqxListItem *i : items)
        out << qint32(i->ImageIndex()) << i->Caption() << i->SubItems();
    data->setData(kDraggedRowsFormat, bytes);
    return data;
}

bool TqxListView::DraggedRows(const QMimeData *data, TqxDraggedRows &rows)
{
    rows = TqxDraggedRows();
    if (!data || !data->hasFormat(kDraggedRowsFormat))
        return false;
    QDataStream in(data->data(kDraggedRowsFormat));
    qint64 pid = 0;
    quint64 list = 0;
    qint32 count = 0;
    in >> pid >> list >> count;
    // A list address means something only inside the process that wrote it.
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid() || count < 0)
        return false;
    for (qint32 n = 0; n < count; ++n) {
        TqxDraggedRow r;
        qint32 image = -1;
        in >> image >> r.Caption >> r.SubItems;
        // Data cut short is refused, but `rows` may then hold what was read so far, so look at the
        // result first.
        if (in.status() != QDataStream::Ok)
            return false;
        r.ImageIndex = image;
        rows.Rows.append(r);
    }
    rows.List = reinterpret_cast<const void *>(quintptr(list));
    return true;
}

void TqxListView::startDrag(Qt::DropActions supportedActions)
{
    // Dragging shows only the cursor, no picture of the rows.
    const QList<TqxListItem *> items = SelectedItems();
    if (items.isEmpty())
        return;
    QMimeData *data = DragMimeData(items);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(supportedActions, defaultDropAction());
}

// ---------------------------------------------------------------------------
// TqxTreeNode

TqxTreeNode::TqxTreeNode(TqxTreeView *tree) : QTreeWidgetItem(tree) {}
TqxTreeNode::TqxTreeNode(TqxTreeNode *parent) : QTreeWidgetItem(parent) {}
TqxTreeNode::TqxTreeNode(TqxTreeNode *parent, const QString &text) : QTreeWidgetItem(parent)
{
    setText(text);
}
TqxTreeNode::TqxTreeNode(TqxTreeView *tree, const QString &text) : QTreeWidgetItem(tree)
{
    setText(text);
}

void TqxTreeNode::syncColumns(int from)
{
    // Column 0 is the node's own text, and column c shows sub item c - 1. Going up to the old
    // column count blanks what a longer list left: from 3 sub items to 1, columns 2 and 3 are
    // emptied.
    const int cols = std::max(columnCount(), int(FSubItems.size()) + 1);
    for (int c = from + 1; c < cols; ++c)
        QTreeWidgetItem::setText(c, c - 1 < FSubItems.size() ? FSubItems.at(c - 1) : QString());
}

void TqxTreeNode::setSubItems(const QStringList &list)
{
    FSubItems = list;
    syncColumns(0);
}

void TqxTreeNode::setSubItem(int i, const QString &s)
{
    if (i < 0)
        return;
    // Missing sub items before i are filled with empty texts, so FSubItems and the columns keep
    // the same positions.
    while (FSubItems.size() <= i)
        FSubItems.append(QString());
    FSubItems[i] = s;
    QTreeWidgetItem::setText(i + 1, s);
}

void TqxTreeNode::AddSubItem(const QString &s)
{
    FSubItems.append(s);
    QTreeWidgetItem::setText(int(FSubItems.size()), s);
}

namespace {

// Depth first: a node is tested before its children, and its children before its next sibling, so
// the first match in display order is returned. Items of another class are not tested themselves,
// but a recursive search still goes through their children. The starting item is not tested.
template <class Match>
TqxTreeNode *findNode(const QTreeWidgetItem *parent, bool recurse, const Match &match)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *item = parent->child(i);
        auto *c = dynamic_cast<TqxTreeNode *>(item);
        if (c && match(c))
            return c;
        if (!c) {
            if (recurse)
                if (TqxTreeNode *found = findNode(item, true, match))
                    return found;
            continue;
        }
        if (recurse && c->childCount() > 0)
            if (TqxTreeNode *found = findNode(c, true, match))
                return found;
    }
    return nullptr;
}

} // namespace

TqxTreeNode *TqxTreeNode::FindName(const QString &S, bool ARecurse) const
{
    return findNode(this, ARecurse, [&](TqxTreeNode *n) { return n->text(0) == S; });
}

TqxTreeNode *TqxTreeNode::FindData(const void *P, bool ARecurse) const
{
    return findNode(this, ARecurse, [&](TqxTreeNode *n) { return n->FData == P; });
}

// ---------------------------------------------------------------------------
// TqxTreeView

// Draws sub-items aligned as their header section and lets the tree's
// OnCustomDrawSubItem draw a cell itself.
class TqxTreeDelegate : public QStyledItemDelegate
{
public:
    explicit TqxTreeDelegate(TqxTreeView *tree) : QStyledItemDelegate(tree), t(tree) {}

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int col = index.column();
        // Column 0 keeps the default alignment, and without header sections so do the others.
        if (col > 0 && col < t->FSections.size())
            option->displayAlignment = t->FSections.at(col).Alignment | Qt::AlignVCenter;
        option->textElideMode = Qt::ElideRight;
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int col = index.column();
        if (col > 0 && t->OnCustomDrawSubItem) {
            // Null when the item is not a TqxTreeNode, so the handler has to expect that.
            auto *node = dynamic_cast<TqxTreeNode *>(t->itemFromIndex(index));
            bool defaultDraw = true;
            // Undoes what the handler changes on the painter, so the default drawing and the next
            // cells are not affected.
            painter->save();
            t->OnCustomDrawSubItem(t, node, col - 1, painter, option, option.rect, defaultDraw);
            painter->restore();
            if (!defaultDraw)
                return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    TqxTreeView *t;
};

TqxTreeView::TqxTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setItemDelegate(new TqxTreeDelegate(this));
    setColumnCount(1);
    setHeaderHidden(true);
    // OnScroll is looked at when the bar moves, so it can be set later or changed.
    auto notify = [this] {
        if (OnScroll)
            OnScroll(this);
    };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, notify);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, notify);
}

void TqxTreeView::setHeaderSections(const QList<TqxHeaderSection> &sections)
{
    FSections = sections;
    if (sections.isEmpty()) {
        setColumnCount(1);
        setHeaderHidden(true);
    } else {
        // The columns must exist before widths and alignments are set on them.
        setColumnCount(int(sections.size()));
        QStringList labels;
        for (const TqxHeaderSection &s : sections)
            labels.append(s.Text);
        setHeaderLabels(labels);
        for (int i = 0; i < sections.size(); ++i) {
            setColumnWidth(i, sections.at(i).Width);
            headerItem()->setTextAlignment(i, sections.at(i).Alignment | Qt::AlignVCenter);
        }
        setHeaderHidden(false);
    }
    viewport()->update();
}

TqxTreeNode *TqxTreeView::FindName(const QString &S, bool ARecurse) const
{
    // The invisible root is the parent of the top-level nodes, so these are searched too.
    return findNode(invisibleRootItem(), ARecurse, [&](TqxTreeNode *n) { return n->text(0) == S; });
}

TqxTreeNode *TqxTreeView::FindData(const void *P, bool ARecurse) const
{
    return findNode(invisibleRootItem(), ARecurse, [&](TqxTreeNode *n) { return n->Data() == P; });
}

void TqxTreeView::mousePressEvent(QMouseEvent *e)
{
    QTreeWidget::mousePressEvent(e);
    // A press on empty space leaves no node selected.
    if (e->button() == Qt::LeftButton && !itemAt(e->position().toPoint())) {
        // Clearing the selection alone would leave the old node current, so both are reset.
        clearSelection();
        setCurrentItem(nullptr);
    }
}
