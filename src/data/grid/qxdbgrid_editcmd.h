#pragma once
// The Edit commands of a data grid (Copy, Paste, Delete, Select All), written
// once for the vertical grid and its transposed twin over what each grid
// offers: its cell editor, its selected records, the block copy, the paste
// and delete of records and the reason a result is read-only. The main
// window's menu and keys, the grid's keys and its cell editor's keys all
// reach these.

class QKeyEvent;
class QLineEdit;
class QString;

class TGridEditCommands
{
public:
    virtual ~TGridEditCommands() = default;

    // - Copy: the selected records as a block; without selected records the
    //   editor's selected text, or without an editor the current value.
    // - Paste: tabular text becomes records (the editor's text is written
    //   first); other text goes into the cell, whose editor opens for it.
    // - Delete: the selected records, after asking; without selected records
    //   the editor's selected text.
    // - Select All: the editor's whole text first, then every record.
    void EditCopy();
    void EditPaste();
    void EditDelete();
    void EditSelectAll();

    // The open cell editor, or none.
    virtual QLineEdit *CellEditor() const = 0;

protected:
    // The Copy, Paste and Select All keys, on the grid or in its cell
    // editor: true when `e` is one of them (the command has then run).
    bool EditCommandKey(QKeyEvent *e);

    // What the commands need of the grid.
    virtual bool HasActiveData() const = 0;       // a result is open
    virtual int SelectedRecordCount() const = 0;
    virtual int SelectedIndex() const = 0;        // the current field
    virtual bool CanEditModify() const = 0;
    virtual void CopyToClipboard() = 0;
    virtual bool PasteRecords(const QString &text) = 0;
    virtual bool ClearRecords(bool confirm) = 0;
    virtual void SelectAll() = 0;
    // Posts the editor's text and closes it; false when the record keeps it.
    virtual bool closeCellEditor() = 0;
    // Opens the editor on the current cell; the editor, or none.
    virtual QLineEdit *OpenCellEditor() = 0;
    // Says why the field cannot be changed.
    virtual void explainReadOnly(int field) const = 0;
};
