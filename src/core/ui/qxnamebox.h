#pragma once
// Names read from the catalog in lists and drop-downs: one way to put them
// in, show them and read the picked one back, for every window.
//
// A drop-down that holds names is a TNameBox. Its entries show their names
// as ShownName writes them and keep the names themselves, byte for byte, as
// their data; PickedName reads that data, and what the user typed (no entry
// shows that text) as NameOfTyped reads it (a text that names nothing
// is refused: RefuseTypedName). A name box's shown text is for
// the eye only: its text readers are deleted, so a window that tries to take
// a name from what the box shows does not compile.
//
// A list or tree whose model holds the names themselves shows them through
// TNameDelegate, so its rows keep the catalog's names.

#include "core/sql/qxshownname.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"

#include <QStringList>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QLineEdit;

// Paints every text of a list, a tree or a drop-down's entry list as
// ShownName writes it (only strings; numbers and dates as they are).
class TNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// Gives the view (each of its columns) that way of showing names.
void ShowNamesWhole(QAbstractItemView *view);
// Gives one column of the view that way of showing names (the view's other
// columns show their texts as they are).
void ShowNamesWhole(QAbstractItemView *view, int column);

// While the option UseLowerName is off, what the user types into the edit
// turns into lower case as the server folds a bare word: A to Z only, and
// nothing inside double quotes (the caret stays where it was); a text put
// in by the program is left as it is.
void LowerCaseTyping(QLineEdit *edit);

// A drop-down of names (schemas, tables, columns, roles ...).
class TNameBox : public TqxComboBox
{
    Q_OBJECT
public:
    // Form: the keys of a definition window's controls (Return and the
    // arrows at either end move the focus, 20 entries shown, no completion
    // of typed text); Plain: a drop-down's own keys.
    enum class Keys { Form, Plain };
    explicit TNameBox(QWidget *parent = nullptr, Keys keys = Keys::Form);

    void setEditable(bool editable);
    // What the user types turns into lower case as LowerCaseTyping says.
    void LowerCaseTyping();
    // Runs `f` when Return is pressed in the box's text (editable box).
    void OnReturn(const std::function<void()> &f);
    // Runs `f` when the box's text is left or Return is pressed in it
    // (editable box).
    void OnEditingFinished(const std::function<void()> &f);
    // Runs `f` when an entry is picked from the list or typed text is left,
    // but not again while it runs: a pick can leave the box while `f` still
    // waits on the server, and a second call would start a read on a
    // connection busy with the first.
    void OnPickedOrLeft(const std::function<void()> &f);
    // Gives the keyboard focus to the box's text with all of it selected.
    void SelectText();
    // The box's text edit as a widget (for its focus and events; null in a
    // list box), not as a text to read.
    QWidget *Editor() const;

    // Not to be read: the text a name box shows is made from a name and
    // stands for no name. Read the box with PickedName, NameAt or
    // ShownIndex.
    QString currentText() const = delete;
    QString itemText(int index) const = delete;
    int findText(const QString &text, Qt::MatchFlags flags = Qt::MatchExactly | Qt::MatchCaseSensitive) const = delete;
    QLineEdit *lineEdit() const = delete;
    QVariant currentData(int role = Qt::UserRole) const = delete;
    QVariant itemData(int index, int role = Qt::UserRole) const = delete;
    QString Text() const = delete;

protected:
    void changeEvent(QEvent *e) override;

private:
    Keys FKeys;
};

// The name an entry of a name box stands for (its data; an entry added
// without data: its text; a choice's entry: none, an empty text).
QString NameAt(const TNameBox *box, int index);
// Puts above the names an entry that stands for no name but for one of the
// window's own choices (`choice`, 0 or more: "(全て)" for every schema). It
// shows `shown` and stays above the names when SetNames refills the box; a
// schema whose name is that text is an entry of its own, which PickedName
// reads as its name.
void AddChoice(TNameBox *box, const QString &shown, int choice);
// The choice the entry the box shows stands for (see AddChoice); -1 when it
// shows a name's entry or a typed text. A typed text that is a choice's
// shown text picks the choice (the first entry shown so).
int PickedChoice(const TNameBox *box);
// Picks the entry of `choice`.
void SetPickedChoice(TNameBox *box, int choice);
// The entry that stands for `name`, or -1.
int NameIndex(const TNameBox *box, const QString &name);
// Appends an entry for `name`.
void AddName(TNameBox *box, const QString &name);
// Replaces the entries by `names`, keeping the text typed in an editable
// box and, in a list box, the name picked when it is still there. Emits no
// signal of the box.
void SetNames(TNameBox *box, const QStringList &names);
// The entry whose shown text the box's text is (the picked one first), or
// -1 when the text is typed.
int ShownIndex(const TNameBox *box);
// The name the box holds: the picked entry's name, else what was typed
// (NameOfTyped); empty while it shows a choice's entry or a typed text that
// names nothing.
QString PickedName(const TNameBox *box);
// Why the text typed into the box names nothing (ReadTypedName's words);
// empty while it shows an entry or a typed text that names something.
QString TypedNameProblem(const TNameBox *box);
// When the box's typed text names nothing, says why (a warning), gives the
// box the focus and returns true; a window asks this before it reads the
// box for a statement or a tool's command line.
bool RefuseTypedName(TNameBox *box);
// The same for a line where a new object's name is typed: when its text
// names nothing (ReadTypedName), says why (a warning), gives the line the
// focus and returns true. A blank line is left to the window's own "enter a
// name" check.
bool RefuseTypedName(QLineEdit *line);
// Why the box names no name, for a window that needs one before a statement
// or a tool's run: ReadTypedName's words while its typed text is not blank
// and names nothing (an unclosed quote ...), `missing` (the window's own
// words) while it names nothing else; empty while it names a name.
QString WhyNoName(const TNameBox *box, const QString &missing);
// When the box names no name, says WhyNoName's words (a warning), gives the
// box the focus and returns true.
bool RefuseNoName(TNameBox *box, const QString &missing);
// The text typed into a box whose typed text is not one name but a text of
// its own form (a setting's "schema.table"); empty while the box shows one
// of its entries, so an entry's shown text is never read this way.
QString TypedText(const TNameBox *box);
// Picks the entry of `name`; with no such entry an editable box shows the
// name as TypedFormOf writes it (so PickedName reads it back whole) and a
// list box is left as it is.
void SetPickedName(TNameBox *box, const QString &name);

// Asks for a name with InputDialog (the check items as it shows them): it
// offers `name` as TypedFormOf writes it, reads what the user typed as
// ReadTypedName reads it and, while that names nothing, says why and asks
// again. True on OK with the name read into `name`; false on Cancel, with
// `name` unchanged.
bool AskName(const QString &caption, const QString &prompt, QString &name, const TqxCheckItems &items = {});

class QListWidget;
class QListWidgetItem;

// Appends to a list an entry for `name`: it shows `shown` (by default the
// name as ShownName writes it) and keeps the name itself, byte for byte, as
// its data (Qt::UserRole), which ItemName reads back.
QListWidgetItem *AddNameItem(QListWidget *list, const QString &name, const QString &shown = QString());
// The name a list entry added by AddNameItem stands for (never its text).
QString ItemName(const QListWidgetItem *item);
