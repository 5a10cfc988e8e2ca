#pragma once
// The vertical data grid: records as rows, fields as columns, over a
// TqxGridModel. A fixed indicator column on the left (the vertical header)
// marks the current record, its edit or insert state and the selected
// records; the title row shows the field names; every data cell can be
// edited in place.
//
// The selection is the grid's own, not Qt's: the selected records (a
// TBookmarkList of row ids), a range of data columns and a whole-row mode,
// drawn as highlighted cells and copied as a tab-separated block. Keys,
// mouse presses and the wheel move the current cell and change the
// selection; leaving a record posts it (the model writes it back).

#include "qxdbgrid_base.h"

#include <QHeaderView>

class QLineEdit;

// Indicator images, by index.
enum TIndicatorImage {
    imgNone = -1,
    imgArrow = 0,        // the current record while browsing
    imgEdit = 1,         // the current record while edited
    imgInsert = 2,       // the current record while inserted
    imgMultiDot = 3,     // a selected record that is not the current one
    imgMultiArrow = 4,   // the current record, also selected
};

class TqxDBGridV;

// Draws indicator image `image` (6 x 11 pixels) at the right edge of `cell`.
void DrawGridIndicator(QPainter *p, const QRect &cell, int image, const QColor &color);
// The face of an indicator cell: the button colour, edged right and below.
void PaintIndicatorFace(QPainter *p, const QRect &cell, const QPalette &palette);

class TBookmarkList;
// The indicator image of `record` in a grid over `model` whose current
// record is `current`; `bookmarks` counts only when multiSelect is on.
int GridIndicatorImage(const TqxGridModel *model, int record, int current, bool multiSelect,
                       const TBookmarkList *bookmarks);

// Why a cell cannot take typed or pasted values: the grid is read-only, the
// result cannot be written (the model's reason) or the field cannot.
QString GridReadOnlyText(const TqxGridModel *model, bool gridReadOnly, int field);

// The indicator column: one section per record, 11 pixels wide.
class TqxIndicatorHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TqxIndicatorHeader(TqxDBGridV *grid);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    TqxDBGridV *m_grid;
};

class TqxDBGridV : public TqxDBGridBase
{
    Q_OBJECT

public:
    static constexpr int IndicatorWidth = 11;

    explicit TqxDBGridV(QWidget *parent = nullptr);
    ~TqxDBGridV() override;

    // The selection.
    TBookmarkList *SelectedRows() const { return m_bookmarks; }
    int ColStart() const { return m_range.ColStart; }
    int ColEnd() const { return m_range.ColEnd; }
    void SetColStart(int c) { setRangeStart(c); }
    void SetColEnd(int c) { setRangeEnd(c); }
    bool WholeRowSelect() const { return m_range.WholeRowSelect; }
    void SetWholeRowSelect(bool on) { setWholeRecords(on); }
    const TColumnRange &Range() const { return m_range; }
    QPoint SelectedCell() const { return m_selectedCell; }   // grid column, grid row of the last press

    void SetSelectedIndex(int col);

    // Whether a data cell is drawn highlighted.
    bool CellHighlighted(int row, int col) const;

    // The single road by which the current column changes; direction +1,
    // -1 or 0. `mods` is the key state at that moment; `tab` tells that the
    // move comes from Tab (the range then collapses even with Shift).
    void MoveToDataColumn(int col, int direction, Qt::KeyboardModifiers mods, bool tab = false);

    // The mouse press handling; `gridX` counts from the grid's left edge
    // (indicator included), `row` is the model row (-1 none), `col` the data
    // column (-1 for the indicator).
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int gridX, int row, int col,
                       bool doubleClick);
    // The block copy (the copy message).
    void CopyToClipboard() override;
    // The paste command: tabular text becomes new records before the current
    // one, all lines or none (see qxdbgrid_paste.h); false when the text is
    // not tabular (it then belongs in the cell editor).
    bool PasteRecords(const QString &text) override;
    // The Edit commands (EditCopy, EditPaste, EditDelete, EditSelectAll)
    // come from TGridEditCommands.

    // TGridSelectionHost
    void InvalidateRecord(int row) override;

signals:
    void OnCellClick(int col);
    void OnTitleClick(int col);
    void OnColEnter();
    void OnColExit();
    void OnDblClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool event(QEvent *e) override;

private:
    template <class, bool> friend class TqxCellDelegate;
    // Whether the current cell shows its focus frame.
    bool FocusFrameShown() const;
    friend class TqxIndicatorHeader;

    void showModel(TqxGridModel *model) override;
    void rowsArrived() override;
    void applyOptions() override;
    void applyLayout() override;
    void setCurrentCell(int row, int col) override;
    int visibleRecords() const override;
    bool updateRecord() override;
    bool leaveRecord() override;
    void NextRecord(bool select, Qt::KeyboardModifiers mods) override;
    void PriorRecord(bool select, Qt::KeyboardModifiers mods) override;
    void tabMove(bool back) override;
    void moveToField(int field, int direction, Qt::KeyboardModifiers mods) override;
    bool isTabStop(int col) const;
    void keyDown(int key, Qt::KeyboardModifiers mods) override;
    void editorKey(QLineEdit *editor, QKeyEvent *e, bool *handled);

    bool m_inColExit = false;
};
