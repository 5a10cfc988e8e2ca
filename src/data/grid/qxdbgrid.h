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

#include "qxdbgrid_model.h"
#include "qxdbgrid_editcmd.h"
#include "qxdbgrid_select.h"

#include <QHeaderView>
#include <QTableView>

class QLineEdit;

enum TDBGridOption {
    dgEditing = 1 << 0,
    dgAlwaysShowEditor = 1 << 1,
    dgTitles = 1 << 2,
    dgIndicator = 1 << 3,
    dgColumnResize = 1 << 4,
    dgColLines = 1 << 5,
    dgRowLines = 1 << 6,
    dgTabs = 1 << 7,
    dgRowSelect = 1 << 8,
    dgAlwaysShowSelection = 1 << 9,
    dgConfirmDelete = 1 << 10,
    dgCancelOnExit = 1 << 11,
    dgMultiSelect = 1 << 12,
};
using TDBGridOptions = int;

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

class TqxDBGridV : public QTableView, public TGridSelectionHost, public TGridEditCommands
{
    Q_OBJECT

public:
    static constexpr int IndicatorWidth = 11;
    static constexpr TDBGridOptions DefaultOptions = 3327;

    explicit TqxDBGridV(QWidget *parent = nullptr);
    ~TqxDBGridV() override;

    // The data to show; not owned (a result frame may show it in two grids).
    void SetDataModel(TqxGridModel *model);
    TqxGridModel *DataModel() const { return m_model; }

    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);

    // The selection.
    TBookmarkList *SelectedRows() const { return m_bookmarks; }
    int ColStart() const { return m_range.ColStart; }
    int ColEnd() const { return m_range.ColEnd; }
    void SetColStart(int c);
    void SetColEnd(int c);
    bool WholeRowSelect() const { return m_range.WholeRowSelect; }
    void SetWholeRowSelect(bool on);
    const TColumnRange &Range() const { return m_range; }
    QPoint SelectedCell() const { return m_selectedCell; }   // grid column, grid row of the last press

    int IndicatorOffset() const { return (m_options & dgIndicator) ? 1 : 0; }
    int TitleOffset() const { return (m_options & dgTitles) ? 1 : 0; }
    int SelectedIndex() const override;                  // current data column
    void SetSelectedIndex(int col);
    int CurrentRecord() const override;         // current model row, -1 none

    // What a cell shows: the indicator image of a record, whether a data
    // cell is drawn highlighted.
    int IndicatorImage(int row) const;
    bool CellHighlighted(int row, int col) const;

    // The single road by which the current column changes; direction +1,
    // -1 or 0. `mods` is the key state at that moment; `tab` tells that the
    // move comes from Tab (the range then collapses even with Shift).
    void MoveToDataColumn(int col, int direction, Qt::KeyboardModifiers mods, bool tab = false);

    // The key handling (also reached from the cell editor and the wheel).
    void KeyDown(int key, Qt::KeyboardModifiers mods);
    // The mouse press handling; `gridX` counts from the grid's left edge
    // (indicator included), `row` is the model row (-1 none), `col` the data
    // column (-1 for the indicator).
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int gridX, int row, int col,
                       bool doubleClick);
    // The block copy (the copy message).
    void CopyToClipboard() override;
    QString CopyText() const;
    // Selects every record and stretches the column range over all columns.
    void SelectAll() override;
    // Light yellow behind every other record (the first, third, ...).
    void SetStripe(bool on)
    {
        m_stripe = on;
        viewport()->update();
    }
    bool Stripe() const { return m_stripe; }
    // Whether typed or pasted values may go into the records.
    bool CanEditModify() const override;
    // The paste command: tabular text becomes new records before the current
    // one, all lines or none (see qxdbgrid_paste.h); false when the text is
    // not tabular (it then belongs in the cell editor).
    bool PasteRecords(const QString &text) override;
    // The delete command on the selected records: asks first (with
    // `confirm`), then deletes them all or none; false when no record is
    // selected (the command then belongs to the cell editor).
    bool ClearRecords(bool confirm = true) override;

    // The open cell editor, or none.
    QLineEdit *CellEditor() const override;
    // The Edit commands (EditCopy, EditPaste, EditDelete, EditSelectAll)
    // come from TGridEditCommands.
    // Moves to record `row` (model row), posting the record left first; false
    // when the record could not be left.
    bool GoToRecord(int row);

    // TGridSelectionHost
    void InvalidateRecord(int row) override;
    void InvalidateRecords() override;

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
    void wheelEvent(QWheelEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool event(QEvent *e) override;

private:
    template <class, bool> friend class TqxCellDelegate;
    // Whether the current cell shows its focus frame.
    bool FocusFrameShown() const;
    friend class TqxIndicatorHeader;

    void applyOptions();
    void applyLayout();
    void setCurrentCell(int row, int col);
    int visibleRows() const;
    bool updateRecord();           // writes an open editor's text into the record
    bool leaveRecord();            // posts the current record before a move; false on failure
    void moveBy(int delta);
    void moveTo(int row);
    void moveWithSelection(int direction, bool select, Qt::KeyboardModifiers mods);
    void NextRecord(bool select, Qt::KeyboardModifiers mods);
    void PriorRecord(bool select, Qt::KeyboardModifiers mods);
    void tabMove(bool back);
    bool isTabStop(int col) const;
    void ClearRecordSelection();
    bool ConfirmDelete();
    bool canAppend() const;
    void keyDown(int key, Qt::KeyboardModifiers mods);
    void editorKey(QLineEdit *editor, QKeyEvent *e, bool *handled);
    // Writes the open editor's text into the record and closes the editor;
    // false when the text was refused (the editor stays).
    bool closeCellEditor() override;
    bool HasActiveData() const override;
    int SelectedRecordCount() const override;
    QLineEdit *OpenCellEditor() override;
    void explainReadOnly(int col) const override;

    TqxGridModel *m_model = nullptr;
    TBookmarkList *m_bookmarks = nullptr;
    TDBGridOptions m_options = DefaultOptions;
    bool m_readOnly = false;
    bool m_stripe = false;
    TColumnRange m_range;
    bool m_selecting = false;
    pg::RowId m_selectionAnchor = 0;
    QPoint m_selectedCell{-1, -1};
    bool m_inColExit = false;
    bool m_pressStartedResize = false;
    TqxIndicatorHeader *m_indicator = nullptr;
};
