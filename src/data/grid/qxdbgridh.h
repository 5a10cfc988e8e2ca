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

class TqxDBGridH : public QTableView, public TGridSelectionHost, public TGridEditCommands
{
    Q_OBJECT

public:
    explicit TqxDBGridH(QWidget *parent = nullptr);
    ~TqxDBGridH() override;

    void SetDataModel(TqxGridModel *model);
    TqxGridModel *DataModel() const { return m_model; }

    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }

    // The selection: the selected records and the range of field rows.
    TBookmarkList *SelectedCols() const { return m_bookmarks; }
    int RowStart() const { return m_range.ColStart; }
    int RowEnd() const { return m_range.ColEnd; }
    void SetRowStart(int r);
    void SetRowEnd(int r);
    // Whole-column mode: the selected records take part with all their
    // fields. Each grid keeps its own (the result frame hands it over to its
    // vertical grid's whole-row mode when it switches views).
    bool WholeColSelect() const { return m_range.WholeRowSelect; }
    void SetWholeColSelect(bool on);

    int IndicatorOffset() const { return (m_options & dgIndicator) ? 1 : 0; }
    int TitleOffset() const { return (m_options & dgTitles) ? 1 : 0; }
    // The current data row (field) and record (model row, -1 none).
    int SelectedIndex() const override;
    void SetSelectedIndex(int field);
    int CurrentRecord() const override;
    void SetCurrentRecord(int row);
    QPoint SelectedCell() const { return m_selectedCell; }   // record, field of the last press

    // The width of every record column.
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int w);
    // The width of grid column `gridCol` (0 is the title column).
    int GetColWidth(int gridCol) const;
    int TitleColumnWidth() const;

    void SetStripe(bool on)
    {
        m_stripe = on;
        viewport()->update();
    }
    bool Stripe() const { return m_stripe; }

    int IndicatorImage(int record) const;
    bool CellHighlighted(int record, int field) const;

    // Moves to field row `field` (the row hooks of the vertical grid's
    // column moves, with rows).
    void MoveToDataRow(int field, Qt::KeyboardModifiers mods, bool tab = false);
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int record, int field, bool indicator);

    QString CopyText() const;
    void CopyToClipboard() override;
    // Selects every record and stretches the field range over all fields.
    void SelectAll() override;
    bool CanEditModify() const override;
    bool PasteRecords(const QString &text) override;
    bool ClearRecords(bool confirm = true) override;

    // The key handling (also reached from the cell editor and the wheel).
    void KeyDown(int key, Qt::KeyboardModifiers mods);
    // The open cell editor, or none.
    QLineEdit *CellEditor() const override;
    // The Edit commands (EditCopy, EditPaste, EditDelete, EditSelectAll)
    // come from TGridEditCommands.
    // Moves to record `record` (model row), posting the record left first;
    // false when the record could not be left.
    bool GoToRecord(int record);

    // TGridSelectionHost
    void InvalidateRecord(int row) override;
    void InvalidateRecords() override;

signals:
    void OnCellClick(int field);
    void OnTitleClick(int field);
    void OnDblClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    template <class, bool> friend class TqxCellDelegate;
    // Whether the current cell shows its focus frame.
    bool FocusFrameShown() const;
    friend class TqxIndicatorRow;
    void applyLayout();
    bool updateRecord();
    // Writes the open editor's text into the record and closes the editor;
    // false when the text was refused (the editor stays).
    bool closeCellEditor() override;
    bool HasActiveData() const override;
    int SelectedRecordCount() const override;
    QLineEdit *OpenCellEditor() override;
    // Posts the current record before a move; false when it stays.
    bool leaveRecord();
    void moveTo(int record);
    void moveBy(int delta);
    void moveWithSelection(int direction, bool select, Qt::KeyboardModifiers mods);
    void NextRecord(bool select, Qt::KeyboardModifiers mods);
    void PriorRecord(bool select, Qt::KeyboardModifiers mods);
    void tabMove(bool back);
    void ClearRecordSelection();
    bool ConfirmDelete();
    bool canAppend() const;
    int visibleRecords() const;
    void keyDown(int key, Qt::KeyboardModifiers mods);
    void explainReadOnly(int field) const override;
    void editorKey(QLineEdit *editor, QKeyEvent *e, bool *handled);
    void setCurrentCell(int record, int field);

    TqxGridModel *m_model = nullptr;
    QTransposeProxyModel *m_proxy = nullptr;
    TBookmarkList *m_bookmarks = nullptr;
    TDBGridOptions m_options = TqxDBGridV::DefaultOptions;
    bool m_readOnly = false;
    bool m_stripe = false;
    TColumnRange m_range;
    QPoint m_selectedCell{-1, -1};
    bool m_selecting = false;            // a Shift+Left/Right extension is under way
    pg::RowId m_selectionAnchor = 0;     // the record where it began
    int m_defaultColWidth = 64;
    bool m_inResize = false;
    bool m_reverting = false;
    TqxIndicatorRow *m_indicator = nullptr;
};
