#pragma once
// The main window's entries of the SQL reference, the user commands, the
// report menu and the Help menu, and the help key. Called once while the
// main window is created, after its menus exist.

class QMainWindow;
class TMainEdit;
class TfrmObject;

// main: the main window, whose actions are found by their object names;
// edit: its edit commands, whose entries follow the registrations.
void InstallShellMenus(QMainWindow *main, TMainEdit *edit);
// A new session window takes the command and report submenus.
void InstallSessionMenus(TfrmObject *form);
