#pragma once
// The data tools' windows register what opens them: the main window's
// backup, restore and load entries and the object list's commands.
void RegisterDataToolWindows();
