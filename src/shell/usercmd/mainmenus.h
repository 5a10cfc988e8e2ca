#pragma once
// The main window's entries of the SQL reference, the user commands, the
// report menu and the Help menu, and the help key. Called once while the
// main window is created, after its menus exist.

class TfrmMain;
class TfrmObject;

void InstallShellMenus(TfrmMain *main);
// A new session window takes the command and report submenus.
void InstallSessionMenus(TfrmObject *form);
