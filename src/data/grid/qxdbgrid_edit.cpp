#include "qxdbgrid_edit.h"

#include "edit/qxedittarget.h"
#include "qxdbgrid.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>

namespace {

// A grid acts through its open cell editor, when there is one; Copy without
// an editor copies the selected block, and Select All selects every record
// once the cell editor's text is wholly selected (or no editor is open).
class TGridTarget : public TEditTarget
{
public:
    TGridTarget(TqxDBGridV *grid, QLineEdit *editor) : FGrid(grid), FEditor(editor) {}
    QWidget *Control() const override { return FGrid; }
    QString SelText() const override { return FEditor ? FEditor->selectedText() : QString(); }
    void Undo() override
    {
        if (FEditor)
            FEditor->undo();
    }
    void Cut() override
    {
        if (FEditor)
            FEditor->cut();
    }
    void Copy() override
    {
        if (FEditor)
            FEditor->copy();
        else
            FGrid->CopyToClipboard();
    }
    void Paste() override
    {
        if (FEditor)
            FEditor->paste();
    }
    void Delete() override
    {
        if (FEditor) {
            FEditor->del();
            return;
        }
        // without a cell editor the command deletes the selected records,
        // asking first as the grid's own delete does
        FGrid->ClearRecords(true);
    }
    void SelectAll() override
    {
        if (FEditor && !(FEditor->selectionStart() == 0 && FEditor->selectedText() == FEditor->text())) {
            FEditor->selectAll();
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        FGrid->SelectAll();
    }
    bool ReplaceSel(const QString &text) override
    {
        if (!FEditor || !FEditor->hasSelectedText() || FEditor->isReadOnly())
            return false;
        FEditor->insert(text);
        return true;
    }

private:
    TqxDBGridV *FGrid;
    QLineEdit *FEditor;
};

} // namespace

void RegisterGridEditTarget()
{
    RegisterEditTarget([](QWidget *focus) -> std::unique_ptr<TEditTarget> {
        for (QWidget *w = focus; w; w = w->parentWidget())
            if (auto *grid = qobject_cast<TqxDBGridV *>(w))
                return std::make_unique<TGridTarget>(grid, qobject_cast<QLineEdit *>(focus));
        return nullptr;
    });
}
