#pragma once
// The selection of a data grid, kept apart from the view so that the
// vertical grid and its transposed twin share one: the selected records
// (TBookmarkList, over the model's stable row ids, in the data set's order),
// the range of data columns (ColStart is the anchor, ColEnd the end that
// moves; either may be the smaller) and the whole-row mode. BlockCopyText
// turns a selection into the clipboard text of a block copy.

#include "data/grid/qxdbgrid_model.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// What the bookmark list needs of the grid that owns it.
class TGridSelectionHost
{
public:
    virtual ~TGridSelectionHost() = default;
    virtual int CurrentRecord() const = 0;          // model row of the current record, -1 none
    virtual void InvalidateRecord(int row) = 0;     // repaint one record
    virtual void InvalidateRecords() = 0;           // repaint all of them
};

class TBookmarkList : public QObject
{
    Q_OBJECT

public:
    TBookmarkList(TqxGridModel *model, TGridSelectionHost *host, QObject *parent = nullptr);

    int Count() const { return int(m_list.size()); }
    pg::RowId Items(int index) const { return m_list[size_t(index)]; }
    int IndexOf(pg::RowId id) const;
    // Binary search in the data set's order: true when found; `index` gets
    // the position of the entry or where it would be inserted.
    bool Find(pg::RowId id, int &index) const;
    bool Contains(pg::RowId id) const;
    bool RowSelected(int row) const;

    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    void SelectRow(int row, bool value);
    // Selects every record from `from` to `to` (model rows, both included).
    void SelectRange(int from, int to);
    void Clear();
    // Deletes the selected records on the server, last first; stops at the
    // first failure, which propagates (the rest stay selected).
    void Delete();
    // Drops entries whose records are gone.
    void Refresh();
    // The data set was opened or closed: the selection is emptied.
    void SetLinkActive(bool active);

signals:
    void changed();

private:
    void invalidateCache() const { m_cacheValid = false; }
    void removeId(pg::RowId id);

    TqxGridModel *m_model;
    TGridSelectionHost *m_host;
    std::vector<pg::RowId> m_list;
    mutable pg::RowId m_cache = 0;
    mutable int m_cacheIndex = -1;
    mutable bool m_cacheFind = false;
    mutable bool m_cacheValid = false;
};

// The column part of a selection.
struct TColumnRange {
    int ColStart = 0;
    int ColEnd = 0;
    bool WholeRowSelect = false;
    int Low() const { return ColStart < ColEnd ? ColStart : ColEnd; }
    int High() const { return ColStart < ColEnd ? ColEnd : ColStart; }
    bool Contains(int col) const { return WholeRowSelect || (col >= Low() && col <= High()); }
};

// A value as it goes into a block copy: a text holding TAB, CR, LF or a
// double quote has its line ends turned into LF and is enclosed in double
// quotes with inner quotes doubled; other texts stay as they are.
QString QuoteCopyValue(const QString &text);

// The block copy of the selected records: one line per record in the
// bookmark list's order, fields in field order; `visible` tells whether a
// field is shown (hidden fields count for the range but are skipped). Lines
// end with CR LF only when more than one record is copied.
QString BlockCopyText(const TqxGridModel &model, const TBookmarkList &records, const TColumnRange &range,
                      const std::function<bool(int)> &visible);
