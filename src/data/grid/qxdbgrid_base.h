#pragma once
// The data grid, over a TqxGridModel: a fixed indicator header marks the
// current record, its edit or insert state and the selected records, the
// title header shows the field names, and every data cell can be edited in
// place. Its records run one of two ways: down (a record is a view row, a
// field a view column) or across (a record is a view column, a field a view
// row; the view then sees the model through a transposing proxy). The
// orientation decides directions only: which header is the indicator, which
// arrow keys step between records and which between fields, how the record
// sections are sized. Keys, moves, posting, the selection, the cell editor,
// copy and paste are one code for both.
//
// The selection is the grid's own, not Qt's: the selected records (a
// TBookmarkList of row ids), a range of fields and a whole-record mode,
// drawn as highlighted cells and copied as a tab-separated block. Keys,
// mouse presses and the wheel move the current cell and change the
// selection; leaving a record posts it (the model writes it back).

#include "data/grid/qxdbgrid_model.h"
#include "data/grid/qxdbgrid_editcmd.h"
#include "data/grid/qxdbgrid_select.h"

#include <QPointer>
#include <QTableView>

class QHeaderView;
class QLineEdit;
class QTransposeProxyModel;
class TqxCellDelegate;
class TqxIndicatorHeader;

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

// Which way the records run.
enum class TGridOrientation {
    Vertical,     // records as rows, fields as columns
    Horizontal,   // records as columns, fields as rows
};

// The selection's accessors under the names an orientation gives them: the
// selected records, the two ends of the field range and the whole-record
// mode.
#define QX_GRID_SELECTION_NAMES(Records, Start, End, SetStart, SetEnd, Whole, SetWhole) \
    TBookmarkList *Records() const { return SelectedRecords(); }                        \
    int Start() const { return Range().ColStart; }                                      \
    int End() const { return Range().ColEnd; }                                          \
    void SetStart(int field) { SetRangeStart(field); }                                  \
    void SetEnd(int field) { SetRangeEnd(field); }                                      \
    bool Whole() const { return Range().WholeRowSelect; }                               \
    void SetWhole(bool on) { SetWholeRecords(on); }

class TqxDBGridBase : public QTableView, public TGridSelectionHost, public TGridEditCommands
{
    Q_OBJECT

public:
    static constexpr TDBGridOptions DefaultOptions = 3327;
    // The breadth of the indicator column of the vertical grid.
    static constexpr int IndicatorWidth = 11;

    ~TqxDBGridBase() override;

    TGridOrientation Orientation() const { return m_orientation; }

    // The data to show; not owned (a result frame may show it in two grids).
    void SetDataModel(TqxGridModel *model);

    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }

    // Light yellow behind every other record (the first, third, ...).
    void SetStripe(bool on);

    int TitleOffset() const { return (m_options & dgTitles) ? 1 : 0; }
    // The current record (model row, -1 none) and field.
    int CurrentRecord() const override;
    int SelectedIndex() const override;
    // Makes `field` the current field as a move of the user's would (the
    // record's editor text is written first, the range follows).
    void SetSelectedIndex(int field);
    // Makes `record` the current record without leaving the one before.
    void SetCurrentRecord(int record);

    // The selection: the selected records, the range of fields and the
    // whole-record mode.
    TBookmarkList *SelectedRecords() const { return m_bookmarks; }
    const TColumnRange &Range() const { return m_range; }
    void SetRangeStart(int field);
    void SetRangeEnd(int field);
    void SetWholeRecords(bool on);
    // The same, records as rows and fields as columns (the vertical grid's
    // names), or records as columns and fields as rows (the horizontal
    // grid's; whole-column mode: the selected records take part with all
    // their fields). Each grid keeps its own selection (the result frame
    // hands it over when it switches views).
    QX_GRID_SELECTION_NAMES(SelectedRows, ColStart, ColEnd, SetColStart, SetColEnd, WholeRowSelect,
                            SetWholeRowSelect)
    QX_GRID_SELECTION_NAMES(SelectedCols, RowStart, RowEnd, SetRowStart, SetRowEnd, WholeColSelect,
                            SetWholeColSelect)

    // Whether the cell of (record, field) is drawn highlighted.
    bool CellHighlighted(int record, int field) const;
    // The indicator image of `record` (TIndicatorImage).
    int IndicatorImage(int record) const;

    // The single road by which the current field changes; direction +1, -1
    // or 0 (skips hidden fields that way). `mods` is the key state at that
    // moment; `tab` tells that the move comes from Tab (the range then
    // collapses even with Shift).
    void MoveToField(int field, int direction, Qt::KeyboardModifiers mods, bool tab = false);
    // A mouse press: on the cell of (record, field), or with `field` -1 on
    // the indicator of `record` (-1 none).
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int record, int field,
                       bool doubleClick);

    // The key handling (also reached from the cell editor and the wheel).
    void KeyDown(int key, Qt::KeyboardModifiers mods);
    // The block copy of the selected records, or the current value.
    QString CopyText() const;
    // The block copy (the copy message).
    void CopyToClipboard() override;
    // The paste command: tabular text becomes new records before the current
    // one, all lines or none (see qxdbgrid_paste.h); false when the text is
    // not tabular (it then belongs in the cell editor).
    bool PasteRecords(const QString &text) override;
    // Selects every record and stretches the field range over all fields.
    void SelectAll() override;
    // Whether typed or pasted values may go into the records.
    bool CanEditModify() const override;
    // The delete command on the selected records: asks first (with
    // `confirm`), then deletes them all or none; false when no record is
    // selected (the command then belongs to the cell editor).
    bool ClearRecords(bool confirm = true) override;
    // The open cell editor, or none.
    QLineEdit *CellEditor() const override;
    // Moves to record `record` (model row), posting the record left first;
    // false when the record could not be left.
    bool GoToRecord(int record);
    // The Edit commands (EditCopy, EditPaste, EditDelete, EditSelectAll)
    // come from TGridEditCommands.

    // The record sections of the horizontal grid: all share one width, the
    // one the user gave last.
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int w);
    // The width of grid column `gridCol` of the horizontal grid (0 is the
    // title column).
    int GetColWidth(int gridCol) const;
    // The horizontal grid's title column: the widest field name + 4, at
    // least 64.
    int TitleColumnWidth() const;

    // TGridSelectionHost
    void InvalidateRecord(int record) override;
    void InvalidateRecords() override;

signals:
    void OnCellClick(int field);
    void OnTitleClick(int field);
    void OnColEnter();
    void OnColExit();
    void OnDblClick();

protected:
    TqxDBGridBase(TGridOrientation orientation, QWidget *parent);

    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool event(QEvent *e) override;

    // TGridEditCommands
    bool closeCellEditor() override;
    bool HasActiveData() const override;
    int SelectedRecordCount() const override;
    QLineEdit *OpenCellEditor() override;
    void explainReadOnly(int field) const override;

private:
    friend class TqxCellDelegate;
    friend class TqxIndicatorHeader;

    bool across() const { return m_orientation == TGridOrientation::Horizontal; }
    int recordOf(const QModelIndex &i) const { return across() ? i.column() : i.row(); }
    int fieldOf(const QModelIndex &i) const { return across() ? i.row() : i.column(); }
    // The view's index of (record, field).
    QModelIndex cellIndex(int record, int field) const;
    // The header that shows the field names.
    QHeaderView *titleHeader() const;
    bool fieldShown(int field) const;
    // Whether the current cell shows its focus frame.
    bool FocusFrameShown() const;

    void applyOptions();
    // The row heights, the indicator and the title column (with the options
    // and the font).
    void applySectionSizes();
    // The sizes again, with the vertical grid's field columns fitted to
    // their kinds of value (a new result).
    void applyLayout();
    void rowsArrived();
    void keyDown(int key, Qt::KeyboardModifiers mods);
    // The keys without Ctrl, the arrows turned to the orientation; false
    // for any other key.
    bool plainKey(int key, Qt::KeyboardModifiers mods);
    void editorKey(QLineEdit *editor, QKeyEvent *e, bool *handled);
    // Makes (record, field) the current cell; out-of-range records are ignored.
    void setCurrentCell(int record, int field);
    // Writes an open editor's text into the record (the editor stays).
    bool updateRecord();
    // Posts the current record before a move; false when it stays.
    bool leaveRecord();
    // Moves to record `record`, posting the record left first.
    void moveTo(int record);
    void moveBy(int delta);
    // One record on; with `select` and Shift the record selection follows.
    void NextRecord(bool select, Qt::KeyboardModifiers mods);
    void PriorRecord(bool select, Qt::KeyboardModifiers mods);
    // Moves one record in `direction`; with `select` and Shift the record
    // selection grows from where it began or shrinks back towards it.
    void moveWithSelection(int direction, bool select, Qt::KeyboardModifiers mods);
    // Tab and Shift+Tab: the next or prior field the user may type into.
    void tabMove(bool back);
    // Tab out of the grid: the control after (before) it in the window.
    void leaveByTab(bool back);
    bool isTabStop(int field) const;
    // How many records the grid shows at once (a page).
    int visibleRecords() const;
    void ClearRecordSelection();
    bool ConfirmDelete();
    bool canAppend() const;
    // The record keys: Ctrl+Delete (`deleteAllowed` asks when the grid
    // wants that), Insert and Esc.
    bool deleteAllowed();
    void deleteRecords();
    void insertRecord();
    void cancelRecord();

    const TGridOrientation m_orientation;
    TqxIndicatorHeader *m_indicator = nullptr;   // the indicator column or row
    QTransposeProxyModel *m_proxy = nullptr;     // across: what the view sees
    TqxCellDelegate *m_delegate = nullptr;
    // The model is its owner's: one that goes without being taken off the
    // grid first leaves none behind (a focus change while the window
    // closes then finds no model, not a dead one).
    QPointer<TqxGridModel> m_model;
    TBookmarkList *m_bookmarks = nullptr;
    TDBGridOptions m_options = DefaultOptions;
    bool m_readOnly = false;
    bool m_stripe = false;
    TColumnRange m_range;
    bool m_selecting = false;            // a Shift extension of the record selection is under way
    pg::RowId m_selectionAnchor = 0;     // the record where it began
    bool m_inColExit = false;
    bool m_reverting = false;            // the current cell goes back to a record that could not be left
    int m_defaultColWidth = 64;
    bool m_inResize = false;
};
