#pragma once
// The control that the main window's Edit commands act on, seen through one
// small interface per kind of control: the SQL editor, edit boxes (single
// and multi-line), combo boxes, list views and, registered by the data
// library, the data grids. The commands ask the target what it allows and
// tell it what to do; none of them tests control types itself.
//
// TargetFor(widget) walks the registered kinds (the later-registered ones
// first, so a grid claims its own cell editor before the edit-box kind
// does) and answers the first target that takes the widget, or none.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TqxMemo;
class TqxListView;

class TEditTarget
{
public:
    virtual ~TEditTarget() = default;

    // The control itself (for focusing it again).
    virtual QWidget *Control() const = 0;
    // The SQL editor behind the target, when the control is one: the editor
    // commands (find, replace, jump, format, indent, comment, macro,
    // definition lookup) work on editors only.
    virtual TqxMemo *Editor() const { return nullptr; }
    // A read-only editor refuses undo, cut, paste and delete.
    virtual bool ReadOnly() const { return false; }
    virtual bool HasSelection() const { return !SelText().isEmpty(); }
    virtual QString SelText() const { return QString(); }

    virtual void Undo() {}
    // Controls without redo undo instead (the classic edit box's behaviour).
    virtual void Redo() { Undo(); }
    virtual void Cut() {}
    virtual void Copy() {}
    virtual void Paste() {}
    virtual void Delete() {}
    virtual void SelectAll() {}
    // Replaces the selected text (case conversion); false when the control
    // has no text selection to replace.
    virtual bool ReplaceSel(const QString &text) { Q_UNUSED(text); return false; }
    // The list view behind the target (rename, the table/column entry).
    virtual TqxListView *ListView() const { return nullptr; }
};

using TEditTargetFactory = std::function<std::unique_ptr<TEditTarget>(QWidget *focus)>;

// Adds a kind of control; asked before the kinds added earlier.
void RegisterEditTarget(TEditTargetFactory factory);
// The target for the focused widget, or none.
std::unique_ptr<TEditTarget> EditTargetFor(QWidget *focus);
