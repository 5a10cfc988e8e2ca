/*
 * Wraps a focused widget in a small adapter that turns generic edit commands into calls on the
 * real control. EditTargetFor asks the factories in the shared list from the newest to the oldest
 * and returns the first adapter made, so the order of registration decides who gets a widget that
 * several kinds could take. An adapter holds a bare pointer and does not own its control, so it
 * must not outlive it; callers get a fresh one for each lookup.
 */
#include "shell/edit/qxedittarget.h"

#include "shell/controls/qxcomctrls.h"
#include "core/editor/qxmemo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <vector>

namespace {

// The SQL editor: undo and redo go through its own request, which a
// read-only editor ignores.
class TMemoTarget : public TEditTarget
{
public:
    explicit TMemoTarget(TqxMemo *m) : FMemo(m) {}
    QWidget *Control() const override { return FMemo; }
    TqxMemo *Editor() const override { return FMemo; }
    bool ReadOnly() const override { return FMemo->isReadOnly(); }
    bool HasSelection() const override { return FMemo->hasSelectedText(); }
    QString SelText() const override { return FMemo->selectedText(); }
    void Undo() override { FMemo->UndoRequest(0); }
    void Redo() override { FMemo->UndoRequest(1); }
    void Cut() override
    {
        if (!ReadOnly())
            FMemo->cut();
    }
    void Copy() override { FMemo->copy(); }
    void Paste() override
    {
        if (!ReadOnly())
            FMemo->paste();
    }
    void Delete() override
    {
        if (!ReadOnly())
            FMemo->removeSelectedText();
    }
    void SelectAll() override { FMemo->selectAll(true); }
    bool ReplaceSel(const QString &text) override
    {
        if (ReadOnly() || !FMemo->hasSelectedText())
            return false;
        FMemo->replaceSelectedText(text);
        return true;
    }

private:
    TqxMemo *FMemo;
};

// A one-line edit box.
class TLineEditTarget : public TEditTarget
{
public:
    // control is the widget Control() answers when the edit field sits inside another one; null
    // means the field itself.
    explicit TLineEditTarget(QLineEdit *e, QWidget *control = nullptr)
        : FEdit(e), FControl(control ? control : e)
    {
    }
    QWidget *Control() const override { return FControl; }
    bool HasSelection() const override { return FEdit->hasSelectedText(); }
    QString SelText() const override { return FEdit->selectedText(); }
    void Undo() override { FEdit->undo(); }
    void Cut() override { FEdit->cut(); }
    void Copy() override { FEdit->copy(); }
    void Paste() override { FEdit->paste(); }
    // del() removes the selection or, when there is none, the character right of the cursor; the
    // multi-line kind does nothing without a selection.
    void Delete() override { FEdit->del(); }
    void SelectAll() override { FEdit->selectAll(); }
    bool ReplaceSel(const QString &text) override
    {
        // insert() would also work without a selection, adding text at the cursor, so the missing
        // selection has to be refused first.
        if (FEdit->isReadOnly() || !FEdit->hasSelectedText())
            return false;
        FEdit->insert(text);
        return true;
    }

private:
    QLineEdit *FEdit;
    QWidget *FControl;
};

// A multi-line edit box (plain or rich text: both have the same interface).
template <class Edit>
class TMultiLineTarget : public TEditTarget
{
public:
    explicit TMultiLineTarget(Edit *e) : FEdit(e) {}
    QWidget *Control() const override { return FEdit; }
    bool HasSelection() const override { return FEdit->textCursor().hasSelection(); }
    QString SelText() const override
    {
        QString t = FEdit->textCursor().selectedText();
        // Qt marks the paragraph breaks in a cursor's selected text with U+2029: lines a and b
        // arrive as one string with that character between them and leave as a, line feed, b.
        t.replace(QChar(0x2029), QLatin1Char('\n'));
        return t;
    }
    void Undo() override { FEdit->undo(); }
    void Cut() override { FEdit->cut(); }
    void Copy() override { FEdit->copy(); }
    void Paste() override { FEdit->paste(); }
    void Delete() override
    {
        // The read-only flag stops the user's input, not edits made through a cursor, so it is
        // tested here. The cursor is a copy, yet its removal acts on the shared document.
        if (!FEdit->isReadOnly())
            FEdit->textCursor().removeSelectedText();
    }
    void SelectAll() override { FEdit->selectAll(); }
    bool ReplaceSel(const QString &text) override
    {
        if (FEdit->isReadOnly() || !HasSelection())
            return false;
        FEdit->insertPlainText(text);
        return true;
    }

private:
    Edit *FEdit;
};
using TPlainEditTarget = TMultiLineTarget<QPlainTextEdit>;
using TTextEditTarget = TMultiLineTarget<QTextEdit>;

// A combo box: an editable one acts through its edit field; a drop-down
// list has no text to edit.
class TComboTarget : public TEditTarget
{
public:
    explicit TComboTarget(QComboBox *c) : FCombo(c) {}
    QWidget *Control() const override { return FCombo; }
    // Empty for a drop-down list, which makes the inherited HasSelection() false there as well.
    QString SelText() const override { return edit() ? edit()->selectedText() : QString(); }
    void Undo() override
    {
        if (edit())
            edit()->undo();
    }
    void Cut() override
    {
        if (edit())
            edit()->cut();
    }
    void Copy() override
    {
        if (edit())
            edit()->copy();
    }
    void Paste() override
    {
        if (edit())
            edit()->paste();
    }
    void Delete() override
    {
        if (edit())
            edit()->del();
    }
    void SelectAll() override
    {
        if (edit())
            edit()->selectAll();
    }
    bool ReplaceSel(const QString &text) override
    {
        if (!edit() || !edit()->hasSelectedText())
            return false;
        edit()->insert(text);
        return true;
    }

private:
    // Asked anew at each use, so a combo box switched between editable and list while the target
    // lives is still handled.
    QLineEdit *edit() const { return FCombo->isEditable() ? FCombo->lineEdit() : nullptr; }
    QComboBox *FCombo;
};

// A list view copies the captions of its selected items and selects all of
// them; it has nothing to undo, cut, paste or delete as text.
class TListViewTarget : public TEditTarget
{
public:
    explicit TListViewTarget(TqxListView *l) : FList(l) {}
    QWidget *Control() const override { return FList; }
    // SelText() is not overridden, so HasSelection() stays false even with items selected and text
    // commands such as case conversion find nothing to change.
    void Copy() override { FList->copy(); }
    void SelectAll() override { FList->selectAll(); }
    TqxListView *ListView() const override { return FList; }

private:
    TqxListView *FList;
};

// Looks at the widget and its direct parent, no further; a null widget gives null.
template <class T>
T *selfOrParent(QWidget *w)
{
    if (auto *t = qobject_cast<T *>(w))
        return t;
    // Scroll areas may hand the focus to their viewport.
    if (w && w->parentWidget())
        return qobject_cast<T *>(w->parentWidget());
    return nullptr;
}

std::vector<TEditTargetFactory> &factories()
{
    // Built on first use, so registration works even from another file's static initialisers, and
    // the built-in kinds are in place before an added one is appended.
    static std::vector<TEditTargetFactory> list = [] {
        std::vector<TEditTargetFactory> l;
        // Asked last to first: the list view, then edit boxes, combo boxes
        // (before edit boxes, which would take the combo's own edit field)
        // and the SQL editor.
        l.push_back([](QWidget *w) -> std::unique_ptr<TEditTarget> {
            if (auto *list = selfOrParent<TqxListView>(w))
                return std::make_unique<TListViewTarget>(list);
            return nullptr;
        });
        l.push_back([](QWidget *w) -> std::unique_ptr<TEditTarget> {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                return std::make_unique<TLineEditTarget>(e);
            if (auto *e = selfOrParent<QPlainTextEdit>(w))
                return std::make_unique<TPlainEditTarget>(e);
            if (auto *e = selfOrParent<QTextEdit>(w))
                return std::make_unique<TTextEditTarget>(e);
            return nullptr;
        });
        l.push_back([](QWidget *w) -> std::unique_ptr<TEditTarget> {
            if (auto *c = qobject_cast<QComboBox *>(w))
                return std::make_unique<TComboTarget>(c);
            // The combo's inner field stands for the whole combo, so Control() answers the box and
            // not the field. Comparing with lineEdit() keeps out a line edit that is merely a
            // child of the combo.
            if (qobject_cast<QLineEdit *>(w))
                if (auto *c = qobject_cast<QComboBox *>(w->parentWidget()))
                    if (c->lineEdit() == w)
                        return std::make_unique<TComboTarget>(c);
            return nullptr;
        });
        l.push_back([](QWidget *w) -> std::unique_ptr<TEditTarget> {
            if (auto *m = selfOrParent<TqxMemo>(w))
                return std::make_unique<TMemoTarget>(m);
            return nullptr;
        });
        return l;
    }();
    return list;
}

} // namespace

void RegisterEditTarget(TEditTargetFactory factory)
{
    // An empty function is dropped here, since calling it during a lookup would throw.
    if (factory)
        factories().push_back(std::move(factory));
}

std::unique_ptr<TEditTarget> EditTargetFor(QWidget *focus)
{
    if (!focus)
        return nullptr;
    auto &list = factories();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto target = (*it)(focus))
            return target;
    return nullptr;
}
