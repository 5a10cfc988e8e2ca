/*
 * Keeps the selected records as row ids sorted by their present row in the model, and turns such a
 * selection into clipboard text. The grid adds records through SelectRow or SelectRange, while
 * removals in the model arrive as signals, so ids are stored and their rows looked up afresh. Find
 * is the shared lookup; its one-entry cache must be dropped after every change of the list, and
 * each such change is announced by changed().
 */
#include "data/grid/qxdbgrid_select.h"

#include "platform/base/qxwords.h"
#include "platform/ui/qxexcept.h"

#include <algorithm>

TBookmarkList::TBookmarkList(TqxGridModel *model, TGridSelectionHost *host, QObject *parent)
    : QObject(parent), m_model(model), m_host(host)
{
    // A record that leaves the data set leaves the selection at once, so a
    // later copy or delete never visits it.
    connect(model, &TqxGridModel::recordRemoved, this, [this](pg::RowId id) { removeId(id); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { SetLinkActive(m_model->Active()); });
}

// Compares rows, not ids, so m_list must stay in row order. With entries at rows 2, 5 and 9, a
// search for row 6 passes 5, stops before 9 and gives index 2, the place to insert it. The last
// answer is kept, misses included, for repeated questions about one record.
bool TBookmarkList::Find(pg::RowId id, int &index) const
{
    if (m_cacheValid && m_cache == id) {
        index = m_cacheIndex;
        return m_cacheFind;
    }
    const int pos = m_model->RowOf(id);
    int lo = 0, hi = int(m_list.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int p = m_model->RowOf(m_list[size_t(mid)]);
        if (p < pos) {
            lo = mid + 1;
        } else if (p > pos) {
            hi = mid - 1;
        } else {
            found = m_list[size_t(mid)] == id;
            lo = mid;
            break;
        }
    }
    index = lo;
    m_cache = id;
    m_cacheIndex = lo;
    m_cacheFind = found;
    m_cacheValid = true;
    return found;
}

int TBookmarkList::IndexOf(pg::RowId id) const
{
    int i;
    return Find(id, i) ? i : -1;
}

bool TBookmarkList::Contains(pg::RowId id) const
{
    int i;
    return Find(id, i);
}

bool TBookmarkList::RowSelected(int row) const
{
    if (row < 0 || row >= m_model->rowCount() || m_list.empty())
        return false;
    return Contains(m_model->RowIdAt(row));
}

bool TBookmarkList::CurrentRowSelected() const
{
    if (!m_model->Active())
        throw qxui::Error(QString::fromUtf8(qxwords::DatasetClosed));
    return RowSelected(m_host->CurrentRecord());
}

void TBookmarkList::SelectRow(int row, bool value)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const pg::RowId id = m_model->RowIdAt(row);
    // A record being inserted has no place on the server yet.
    if (m_model->State() == TDataSetState::dsInsert && id == m_model->EditRowId())
        return;
    int i;
    // When the state is already as wanted, nothing is repainted or announced. Otherwise i is the
    // entry to erase, or the spot that keeps the row order.
    if (Find(id, i) == value)
        return;
    if (value)
        m_list.insert(m_list.begin() + i, id);
    else
        m_list.erase(m_list.begin() + i);
    invalidateCache();
    m_host->InvalidateRecord(row);
    emit changed();
}

void TBookmarkList::SelectRange(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, m_model->rowCount() - 1);
    if (from > to)
        return;
    const bool skipInserted = m_model->State() == TDataSetState::dsInsert;
    auto wanted = [&](int r) { return !(skipInserted && m_model->RowIdAt(r) == m_model->EditRowId()); };
    if (m_list.empty()) {
        // The usual case (a Shift press or select-all clears first): the ids
        // come in the data set's order already.
        m_list.reserve(size_t(to - from + 1));
        for (int r = from; r <= to; ++r)
            if (wanted(r))
                m_list.push_back(m_model->RowIdAt(r));
    } else {
        // Merges two sorted runs in one pass, which keeps the order Find relies on and adds no id
        // twice. Selected rows 1, 4, 8 with the range 3 to 5 give 1, 3, 4, 5, 8: row 4 is skipped
        // in the old list and taken from the range.
        std::vector<pg::RowId> merged;
        merged.reserve(m_list.size() + size_t(to - from + 1));
        size_t i = 0;
        for (int r = from; r <= to; ++r) {
            const pg::RowId id = m_model->RowIdAt(r);
            while (i < m_list.size() && m_model->RowOf(m_list[i]) < r)
                merged.push_back(m_list[i++]);
            if (i < m_list.size() && m_list[i] == id)
                ++i;
            if (wanted(r))
                merged.push_back(id);
        }
        merged.insert(merged.end(), m_list.begin() + qptrdiff(i), m_list.end());
        m_list.swap(merged);
    }
    invalidateCache();
    m_host->InvalidateRecords();
    emit changed();
}

void TBookmarkList::SetCurrentRowSelected(bool value)
{
    if (!m_model->Active())
        throw qxui::Error(QString::fromUtf8(qxwords::DatasetClosed));
    SelectRow(m_host->CurrentRecord(), value);
}

void TBookmarkList::Clear()
{
    if (m_list.empty())
        return;
    m_list.clear();
    invalidateCache();
    m_host->InvalidateRecords();
    emit changed();
}

void TBookmarkList::removeId(pg::RowId id)
{
    // A linear search, because a removed id may have no row left for Find to compare by.
    auto it = std::find(m_list.begin(), m_list.end(), id);
    if (it == m_list.end())
        return;
    m_list.erase(it);
    invalidateCache();
    emit changed();
}

void TBookmarkList::Delete()
{
    // The list is read again each round, since deleting in the model may shrink it through the
    // signal. The removeId after it then finds nothing, but makes sure that the loop ends.
    while (!m_list.empty()) {
        const pg::RowId id = m_list.back();
        const int row = m_model->RowOf(id);
        if (row < 0) {
            removeId(id);
            continue;
        }
        m_model->Delete(row);   // the record leaves the list through recordRemoved
        removeId(id);
    }
    m_host->InvalidateRecords();
}

void TBookmarkList::Refresh()
{
    m_model->CheckBrowseMode();
    bool removed = false;
    // Backwards, so that an erase does not shift entries still to be looked at.
    for (size_t i = m_list.size(); i-- > 0;) {
        if (m_model->RowOf(m_list[i]) < 0) {
            m_list.erase(m_list.begin() + qptrdiff(i));
            removed = true;
        }
    }
    if (removed) {
        invalidateCache();
        m_host->InvalidateRecords();
        emit changed();
    }
}

// Opening and closing both empty the list, so the argument is not looked at.
void TBookmarkList::SetLinkActive(bool)
{
    if (m_list.empty())
        return;
    m_list.clear();
    invalidateCache();
    emit changed();
}

QString QuoteCopyValue(const QString &text)
{
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('"')))
        return text;
    QString s = text;
    // CR LF must go first: replacing single CRs before it would turn each pair into two line
    // breaks. The text a"b comes out as "a""b".
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString BlockCopyText(const TqxGridModel &model, const TBookmarkList &records, const TColumnRange &range,
                      const std::function<bool(int)> &visible)
{
    const int fields = model.columnCount();
    // A record copied alone gets no line end, so a single plain value holds neither TAB nor line
    // break and IsTabularText does not take it for records when it is pasted.
    const bool many = records.Count() > 1;
    QString out;
    for (int r = 0; r < records.Count(); ++r) {
        const int row = model.RowOf(records.Items(r));
        if (row < 0)
            continue;
        for (int i = 0; i < fields; ++i) {
            if (visible && !visible(i))
                continue;
            if (!range.Contains(i))
                continue;
            if (range.WholeRowSelect ? i > 0 : i > range.Low())
                out += QLatin1Char('\t');
            out += QuoteCopyValue(model.ValueText(row, i));
        }
        if (many)
            out += QLatin1String("\r\n");
    }
    return out;
}
