#pragma once
// A list or a text box that has the focus shows it, even when it draws no
// focus of its own.
//
// A list, tree or grid marks the focus on its current item, and a text box
// by its caret: with no item in the list, and in a box the user can only
// read (no caret), the user who Tabs to it sees no sign of where the keys
// go. Once installed, every such view of the program that has the focus
// draws a dotted frame inside its area (the mark the data grids put on
// their current cell). The view stays a stop of the window's Tab order,
// with what it answers to (a menu key, a paste, Insert, scrolling keys)
// still at hand, and shows that it is the stop.

namespace qxui {

// Installs the frame for the whole application; the program does it once at
// start-up, after the application object exists. A second call does nothing.
void installFocusFrame();

} // namespace qxui
