/*
 * Each command chooses between the open cell editor and the selected records, then works through
 * the virtual methods the grid supplies. Commands that write records test for a read-only result
 * first, then close the editor. If it will not close, they stop before any record is touched.
 */
#include "data/grid/qxdbgrid_editcmd.h"

#include "platform/ui/qxexcept.h"
#include "data/grid/qxdbgrid_paste.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

void TGridEditCommands::EditCopy()
{
    if (QLineEdit *e = CellEditor(); e && SelectedRecordCount() == 0) {
        // With no text selected in the editor, this leaves the clipboard as it was.
        e->copy();
        return;
    }
    CopyToClipboard();
}

void TGridEditCommands::EditPaste()
{
    if (!HasActiveData())
        return;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    if (IsTabularText(text)) {
        if (!CanEditModify()) {
            explainReadOnly(SelectedIndex());
            return;
        }
        if (!closeCellEditor())
            return;
        PasteRecords(text);
        return;
    }
    // A plain text goes into the current cell, through its editor.
    QLineEdit *e = CellEditor();
    // An editor already open keeps its cursor and selection, so the text lands there.
    if (!e) {
        e = OpenCellEditor();
        if (e) {
            e->setFocus();
            e->selectAll();   // the pasted text takes the cell's place
        }
    }
    if (e && !e->isReadOnly())
        e->paste();   // an edit like typing: the record enters the edit state
}

void TGridEditCommands::EditDelete()
{
    if (SelectedRecordCount() > 0) {
        if (!CanEditModify()) {
            explainReadOnly(SelectedIndex());
            return;
        }
        if (!closeCellEditor())
            return;
        ClearRecords(true);
        return;
    }
    // With no text selected, del() removes the character right of the cursor.
    if (QLineEdit *e = CellEditor())
        e->del();
}

void TGridEditCommands::EditSelectAll()
{
    QLineEdit *e = CellEditor();
    // In "abc", a selected "bc" starts at 1 and is widened; once "abc" is selected, the next call
    // takes the records.
    if (e && !(e->selectionStart() == 0 && e->selectedText() == e->text())) {
        e->selectAll();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor even when SelectAll throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    SelectAll();
}

bool TGridEditCommands::EditCommandKey(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Copy))
        qxui::guarded([&] { EditCopy(); });
    else if (e->matches(QKeySequence::Paste))
        qxui::guarded([&] { EditPaste(); });
    else if (e->matches(QKeySequence::SelectAll))
        qxui::guarded([&] { EditSelectAll(); });
    else
        return false;
    return true;
}
