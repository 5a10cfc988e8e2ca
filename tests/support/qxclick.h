#pragma once
// Clicks on a row or cell of a list, tree or grid the way a user makes them:
// the row is scrolled into view first, then clicked where it is drawn.
//
// A rectangle a view gives for a row outside its viewport lies outside the
// viewport too, and a click there lands on whatever happens to lie at that
// point; how many rows fit depends on the fonts and the screen of the
// machine, so a test that clicks a row it did not scroll to passes on one
// machine and fails on the next. Every click a test makes on a row goes
// through these helpers. Like the user's click, it makes the clicked
// window the active one when it is not, so the keys that follow reach it.
//
// Each returns false, after a warning that says why, when the cell cannot
// be clicked (no such index, its row hidden, or its centre still outside the
// viewport once scrolled); use them inside QVERIFY.

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace qxtest {

// Makes the window of `w` the active one, as a click on it or the window
// manager would, and waits until it is (false, after a warning, when it
// does not become active). Keys a test sends to "whatever has the focus"
// reach that window only once it is active.
bool makeActive(QWidget *w);

// The part of the cell `index` on view in the view's viewport, after
// scrolling it into view; an empty rectangle when it cannot be shown.
QRect shownCell(QAbstractItemView *view, const QModelIndex &index);

// A mouse click (press and release) at the centre of `index`.
bool clickCell(QAbstractItemView *view, const QModelIndex &index, Qt::KeyboardModifiers mods = {},
               Qt::MouseButton button = Qt::LeftButton);

// A click at `x` pixels from the left edge of the cell, halfway down (the
// check boxes at the start of a check-list line).
bool clickCellAt(QAbstractItemView *view, const QModelIndex &index, int x, Qt::KeyboardModifiers mods = {},
                 Qt::MouseButton button = Qt::LeftButton);

// A double click as the user makes it: a click, then the second press (the
// double-click event) and its release.
bool doubleClickCell(QAbstractItemView *view, const QModelIndex &index, Qt::KeyboardModifiers mods = {});

// A click on a section of a view's header (a grid's row indicator, a
// column caption), the section scrolled into view first: in the middle of
// the section, at `across` pixels from the header's top (left, for a
// vertical header), or halfway across when negative.
bool clickSection(QHeaderView *header, int section, Qt::KeyboardModifiers mods = {},
                  Qt::MouseButton button = Qt::LeftButton, int across = -1);

// The same for the items of the item widgets.
inline bool clickItem(QListWidget *view, QListWidgetItem *item, Qt::KeyboardModifiers mods = {},
                      Qt::MouseButton button = Qt::LeftButton)
{
    return clickCell(view, view->indexFromItem(item), mods, button);
}
inline bool clickItem(QTreeWidget *view, QTreeWidgetItem *item, Qt::KeyboardModifiers mods = {},
                      Qt::MouseButton button = Qt::LeftButton)
{
    return clickCell(view, view->indexFromItem(item), mods, button);
}
inline bool clickItem(QTableWidget *view, QTableWidgetItem *item, Qt::KeyboardModifiers mods = {},
                      Qt::MouseButton button = Qt::LeftButton)
{
    return clickCell(view, view->indexFromItem(item), mods, button);
}
inline bool doubleClickItem(QListWidget *view, QListWidgetItem *item)
{
    return doubleClickCell(view, view->indexFromItem(item));
}
inline bool doubleClickItem(QTableWidget *view, QTableWidgetItem *item)
{
    return doubleClickCell(view, view->indexFromItem(item));
}

// The text a view paints for a cell: what its delegate makes of the cell's
// data (a name as ShownName writes it, for a view that shows names).
QString paintedText(const QAbstractItemView *view, const QModelIndex &index);

// The texts a drop-down's entry list paints, in list order.
QStringList shownEntries(QComboBox *box);

// Drops the box down with F4 and clicks the entry painted as `shown`; true
// when the box, closed again, shows it. False (the list closed again) when no
// entry is painted so. `entries` gets the texts of all the entries as painted.
bool pickShown(QComboBox *box, const QString &shown, QStringList *entries = nullptr);
// As pickShown, the entry painted as `shown` that comes `nth` (from 0) among
// the entries painted so: of entries that read alike, the one meant.
bool pickShownAt(QComboBox *box, const QString &shown, int nth, QStringList *entries = nullptr);

// The text a drop-down shows (closed), as the user reads it; for a name box
// too, whose own readers of that text are closed to the program.
inline QString shownText(const QComboBox *box)
{
    return box->currentText();
}
// The edit of an editable drop-down, to type into (a name box's too).
inline QLineEdit *textEdit(const QComboBox *box)
{
    return box->lineEdit();
}

} // namespace qxtest
