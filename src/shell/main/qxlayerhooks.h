#pragma once
// What the user interface hands down to the libraries below it at start-up,
// after the application object exists: the data-access layer's waits go
// through the busy helper (painting, Esc, wait cursor, status bar).

namespace qxshell {

void installLayerHooks();

} // namespace qxshell
