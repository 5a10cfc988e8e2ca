#include "data/grid/qxdbgrid_edit.h"

#include "shell/edit/qxedittarget.h"
#include "data/grid/qxdbgrid_base.h"

#include <QLineEdit>

namespace {

// A data grid (either orientation) and its cell editor: Copy, Paste, Delete and
// Select All are the grid's own Edit commands, which look at the open cell
// editor and the selected records themselves, so the menu and the keys act
// alike; Undo and Cut work on the editor's text only.
class TGridTarget : public TEditTarget
{
public:
    explicit TGridTarget(TqxDBGridBase *grid) : FGrid(grid) {}
    QWidget *Control() const override { return FGrid; }
    QString SelText() const override
    {
        QLineEdit *e = FGrid->CellEditor();
        return e ? e->selectedText() : QString();
    }
    void Undo() override
    {
        if (QLineEdit *e = FGrid->CellEditor())
            e->undo();
    }
    void Cut() override
    {
        if (QLineEdit *e = FGrid->CellEditor())
            e->cut();
    }
    void Copy() override { FGrid->EditCopy(); }
    void Paste() override { FGrid->EditPaste(); }
    void Delete() override { FGrid->EditDelete(); }
    void SelectAll() override { FGrid->EditSelectAll(); }
    bool ReplaceSel(const QString &text) override
    {
        QLineEdit *e = FGrid->CellEditor();
        if (!e || !e->hasSelectedText() || e->isReadOnly())
            return false;
        e->insert(text);
        return true;
    }

private:
    TqxDBGridBase *FGrid;
};

} // namespace

void RegisterGridEditTarget()
{
    RegisterEditTarget([](QWidget *focus) -> std::unique_ptr<TEditTarget> {
        for (QWidget *w = focus; w; w = w->parentWidget()) {
            if (auto *grid = qobject_cast<TqxDBGridBase *>(w))
                return std::make_unique<TGridTarget>(grid);
        }
        return nullptr;
    });
}
