#pragma once
// The horizontal data grid: the transposed twin of the vertical grid over
// the same model. Each record is a column and each field a row; a fixed
// title column on the left shows the field names, a fixed indicator row on
// top marks the current record and the selected records. The selection
// (TBookmarkList and a range of field rows) and the block copy are the
// vertical grid's own code with rows and columns exchanged; every record
// column has one shared width.

#include "qxdbgrid.h"

#include <QHeaderView>
#include <QTableView>

class QLineEdit;
class QTransposeProxyModel;
class TqxDBGridH;

// The indicator row: one section per record.
class TqxIndicatorRow : public QHeaderView
{
    Q_OBJECT
public:
    explicit TqxIndicatorRow(TqxDBGridH *grid);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    TqxDBGridH *m_grid;
};

class TqxDBGridH : public TqxDBGridBase
{
    Q_OBJECT

public:
    explicit TqxDBGridH(QWidget *parent = nullptr);
    ~TqxDBGridH() override;

    // The selection: the selected records and the range of field rows.
    TBookmarkList *SelectedCols() const { return m_bookmarks; }
    int RowStart() const { return m_range.ColStart; }
    int RowEnd() const { return m_range.ColEnd; }
    void SetRowStart(int r) { setRangeStart(r); }
    void SetRowEnd(int r) { setRangeEnd(r); }
    // Whole-column mode: the selected records take part with all their
    // fields. Each grid keeps its own (the result frame hands it over to its
    // vertical grid's whole-row mode when it switches views).
    bool WholeColSelect() const { return m_range.WholeRowSelect; }
    void SetWholeColSelect(bool on) { setWholeRecords(on); }

    void SetSelectedIndex(int field);
    void SetCurrentRecord(int row);
    QPoint SelectedCell() const { return m_selectedCell; }   // record, field of the last press

    // The width of every record column.
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int w);
    // The width of grid column `gridCol` (0 is the title column).
    int GetColWidth(int gridCol) const;
    int TitleColumnWidth() const;

    bool CellHighlighted(int record, int field) const;

    // Moves to field row `field` (the row hooks of the vertical grid's
    // column moves, with rows).
    void MoveToDataRow(int field, Qt::KeyboardModifiers mods, bool tab = false);
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int record, int field, bool indicator);

    void CopyToClipboard() override;
    bool PasteRecords(const QString &text) override;
    // The Edit commands (EditCopy, EditPaste, EditDelete, EditSelectAll)
    // come from TGridEditCommands.

    // TGridSelectionHost
    void InvalidateRecord(int row) override;

signals:
    void OnCellClick(int field);
    void OnTitleClick(int field);
    void OnDblClick();

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    template <class, bool> friend class TqxCellDelegate;
    // Whether the current cell shows its focus frame.
    bool FocusFrameShown() const;
    friend class TqxIndicatorRow;
    void showModel(TqxGridModel *model) override;
    void rowsArrived() override;
    void applyOptions() override { applyLayout(); }
    void applyLayout() override;
    bool updateRecord() override;
    bool leaveRecord() override;
    void moveTo(int record) override;
    void NextRecord(bool select, Qt::KeyboardModifiers mods) override;
    void PriorRecord(bool select, Qt::KeyboardModifiers mods) override;
    void tabMove(bool back) override;
    void moveToField(int field, int direction, Qt::KeyboardModifiers mods) override;
    int visibleRecords() const override;
    void keyDown(int key, Qt::KeyboardModifiers mods) override;
    void editorKey(QLineEdit *editor, QKeyEvent *e, bool *handled);
    void setCurrentCell(int record, int field) override;

    QTransposeProxyModel *m_proxy = nullptr;
    int m_defaultColWidth = 64;
    bool m_inResize = false;
    bool m_reverting = false;
};
