#pragma once
// Where the tabs of a page control stand among a window's Tab stops.
//
// The controls of a window are Tab stops in the order they were made, and
// a page control's tabs are made before any page's controls, so Tab from
// the control above the pages would stop on the tabs before it reaches the
// page. PageTabsLast puts the tabs after the pages' controls: Tab goes from
// the controls above the pages into the shown page's controls, and after
// the page's last control to the tabs (where the arrow keys choose another
// page), then on to what stands below the pages.

#include <QList>

class QTabWidget;
class QWidget;

namespace qxui {

// Keeps the tab bar of `pages` after the last Tab stop of its pages: set
// whenever `window` (an ancestor of `pages`) is shown and whenever another
// page is chosen, so the controls a page makes when it is first shown come
// before the tabs too.
void PageTabsLast(QTabWidget *pages, QWidget *window);

// Moves the Tab stops inside `part` before those inside `before`, keeping
// their order: for a panel moved into place above another after both were
// made.
void TabStopsBefore(QWidget *part, QWidget *before);

// The page `step` pages (+1 next, -1 prior) from `from` among those on
// view: a page hidden (one a new object does not have yet) or disabled is
// passed over; -1 when there is none that way.
int ShownPageBeside(const QTabWidget *pages, int from, int step);

// Keeps the keys that step between the pages of `pages` (the arrow keys
// and the wheel on its tabs, Ctrl+Tab inside it) to the pages on view:
// left to themselves they would also enter a hidden page.
void KeysToShownPages(QTabWidget *pages);

// Makes Tab go through `controls` one after the other, in the order given
// (the place the user reads them in, where they were made in another).
void TabOrder(const QList<QWidget *> &controls);

} // namespace qxui
