#pragma once
// The letter a tool button's caption marks ("実行(&E)") as the button's key.
//
// A tool button made for an action shows the caption without its mark and
// takes no key from it, although the caption promises Alt with the letter.
// ToolBarKeys gives the buttons of a window's tool bars that key while the
// focus is anywhere in the window: in an editor, a grid, a line edit or a
// combo box alike.

#include <QList>

class QToolBar;
class QWidget;

namespace qxui {

// The buttons of `bars` answer Alt with the letter their caption marks while
// the focus is in `window`, ahead of the control with the focus and of the
// main window's menu bar: the window the user works in answers first, so
// "実行(&E)" runs although the main window's "編集(&E)" has the letter too,
// and the main window's menus keep every letter no button uses. A letter of
// the window's own menu bar stays that menu's. Of two buttons with one letter
// the first (in the order of `bars`, then along the bar) has it, and while
// its action is disabled the letter does nothing. Captions, visibility and
// state are read when the key comes.
void ToolBarKeys(QWidget *window, const QList<QToolBar *> &bars);

} // namespace qxui
