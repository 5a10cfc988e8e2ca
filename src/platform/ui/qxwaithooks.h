#pragma once
// Connects the data-access layer's waits to the busy helper (qxbusy.h):
// painting, Esc, the wait cursor and the status bar. Called once at start-up,
// after the application object exists.

namespace qxui {

void installWaitHooks();

} // namespace qxui
