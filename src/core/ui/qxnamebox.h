#pragma once
// Names read from the catalog in lists and drop-downs: one way to put them
// in, show them and read the picked one back, for every window.
//
// A drop-down's entry shows its name as ShownName writes it and keeps the
// name itself, byte for byte, as the entry's data; PickedName reads that
// data, so no window takes a name from a box's text. What the user typed
// (no entry shows that text) is read as NameOfTyped reads it.
//
// A list or tree whose model holds the names themselves shows them through
// TNameDelegate, so its rows keep the catalog's names.

#include "core/sql/qxshownname.h"

#include <QStringList>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QComboBox;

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

// The name an entry of a name box stands for (its data; an entry added
// without data: its text).
QString NameAt(const QComboBox *box, int index);
// The entry that stands for `name`, or -1.
int NameIndex(const QComboBox *box, const QString &name);
// Appends an entry for `name`.
void AddName(QComboBox *box, const QString &name);
// Replaces the entries by `names`, keeping the text typed in an editable
// box and, in a list box, the name picked when it is still there. Emits no
// signal of the box.
void SetNames(QComboBox *box, const QStringList &names);
// The entry whose shown text the box's text is (the picked one first), or
// -1 when the text is typed.
int ShownIndex(const QComboBox *box);
// The name the box holds: the picked entry's name, else what was typed
// (NameOfTyped).
QString PickedName(const QComboBox *box);
// Picks the entry of `name`; with no such entry an editable box shows the
// name as ShownName writes it (so PickedName reads it back whole) and a
// list box is left as it is.
void SetPickedName(QComboBox *box, const QString &name);
