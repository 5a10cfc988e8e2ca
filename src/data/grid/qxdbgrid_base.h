#pragma once
// What the vertical data grid and its transposed twin share: the model they
// show (not owned), their options, the record selection with its range of
// fields, and the record moves, deletes and Edit commands that do not depend
// on which way the records run. A record is a model row in both grids; the
// vertical grid shows it as a view row, the transposed one as a view column
// (recordOf/fieldOf map a view index either way).

#include "qxdbgrid_model.h"
#include "qxdbgrid_editcmd.h"
#include "qxdbgrid_select.h"

#include <QTableView>

class QHeaderView;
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

class TqxDBGridBase : public QTableView, public TGridSelectionHost, public TGridEditCommands
{
    Q_OBJECT

public:
    static constexpr TDBGridOptions DefaultOptions = 3327;

    // The data to show; not owned (a result frame may show it in two grids).
    void SetDataModel(TqxGridModel *model);
    TqxGridModel *DataModel() const { return m_model; }

    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }

    // Light yellow behind every other record (the first, third, ...).
    void SetStripe(bool on);
    bool Stripe() const { return m_stripe; }

    int IndicatorOffset() const { return (m_options & dgIndicator) ? 1 : 0; }
    int TitleOffset() const { return (m_options & dgTitles) ? 1 : 0; }
    // The current record (model row, -1 none) and field.
    int CurrentRecord() const override;
    int SelectedIndex() const override;

    // The indicator image of `record` (TIndicatorImage).
    int IndicatorImage(int record) const;

    // The key handling (also reached from the cell editor and the wheel).
    void KeyDown(int key, Qt::KeyboardModifiers mods);
    // The block copy of the selected records, or the current value.
    QString CopyText() const;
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

    // TGridSelectionHost
    void InvalidateRecords() override;

protected:
    // `transposed`: records are the view's columns.
    TqxDBGridBase(bool transposed, QWidget *parent);

    int recordOf(const QModelIndex &i) const { return m_transposed ? i.column() : i.row(); }
    int fieldOf(const QModelIndex &i) const { return m_transposed ? i.row() : i.column(); }

    // What each grid does its own way.
    virtual void showModel(TqxGridModel *model) = 0;   // hands the model to the view
    virtual void rowsArrived() = 0;                     // fetched rows came in
    virtual void applyOptions() = 0;
    virtual void applyLayout() = 0;
    virtual void keyDown(int key, Qt::KeyboardModifiers mods) = 0;
    // Makes (record, field) the current cell; out-of-range records are ignored.
    virtual void setCurrentCell(int record, int field) = 0;
    // Writes an open editor's text into the record (the editor stays).
    virtual bool updateRecord() = 0;
    // Posts the current record before a move; false when it stays.
    virtual bool leaveRecord() = 0;
    // Moves to record `record`, posting the record left first.
    virtual void moveTo(int record);
    // One record on; with `select` and Shift the record selection follows.
    virtual void NextRecord(bool select, Qt::KeyboardModifiers mods) = 0;
    virtual void PriorRecord(bool select, Qt::KeyboardModifiers mods) = 0;
    // Tab and Shift+Tab: the next or prior field the user may type into.
    virtual void tabMove(bool back) = 0;
    // Makes `field` the current field; `direction` (+1, -1, 0) skips hidden
    // fields where the grid hides them.
    virtual void moveToField(int field, int direction, Qt::KeyboardModifiers mods) = 0;
    // How many records the grid shows at once (a page).
    virtual int visibleRecords() const = 0;
    // The keys without Ctrl that both grids handle alike, the arrows turned
    // for the transposed grid (its records run across); false for any other
    // key.
    bool plainKey(int key, Qt::KeyboardModifiers mods);

    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

    void moveBy(int delta);
    // Moves one record in `direction`; with `select` and Shift the record
    // selection grows from where it began or shrinks back towards it.
    void moveWithSelection(int direction, bool select, Qt::KeyboardModifiers mods);
    void ClearRecordSelection();
    bool ConfirmDelete();
    bool canAppend() const;
    // The record keys: Ctrl+Delete (`deleteAllowed` asks when the grid
    // wants that), Insert and Esc.
    bool deleteAllowed();
    void deleteRecords();
    void insertRecord();
    void cancelRecord();
    void setRangeStart(int field);
    void setRangeEnd(int field);
    void setWholeRecords(bool on);

    // TGridEditCommands
    bool closeCellEditor() override;
    bool HasActiveData() const override;
    int SelectedRecordCount() const override;
    QLineEdit *OpenCellEditor() override;
    void explainReadOnly(int field) const override;

    QHeaderView *m_indicator = nullptr;   // the indicator column or row
    TqxGridModel *m_model = nullptr;
    TBookmarkList *m_bookmarks = nullptr;
    TDBGridOptions m_options = DefaultOptions;
    bool m_readOnly = false;
    bool m_stripe = false;
    TColumnRange m_range;
    QPoint m_selectedCell{-1, -1};
    bool m_selecting = false;            // a Shift extension of the record selection is under way
    pg::RowId m_selectionAnchor = 0;     // the record where it began

private:
    const bool m_transposed;
};
