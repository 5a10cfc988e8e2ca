#pragma once
// The data tools' windows register what opens them: the main window's
// backup, restore and load entries, the object list's commands and the
// user list's hand-off of schemas to the backup.
void RegisterDataToolWindows();
