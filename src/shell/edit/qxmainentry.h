#pragma once
// Entries of the main window's View, Admin, Tool and Help menus that open
// windows of other libraries. Each library registers, at start-up, what an
// entry opens; an entry without a registered window stays disabled.
//
// Entry names are the actions' object names (actViewSQL, actAdminUser,
// actHelpSupport, ...).

#include <QString>

#include <functional>

class TfrmObject;

struct TMainEntryArgs {
    // The current session's object list window (the owner of the window to
    // open); none for the entries that also run without a session.
    TfrmObject *Owner = nullptr;
    QString Schema;
    QString Table;
    // The selected text of the active editor, as written (the SQL
    // reference; the table and column picker, which reads the name in it).
    QString Text;
    int Mode = 0;
};

using TMainEntryProc = std::function<void(const TMainEntryArgs &)>;

// Registers (or, with an empty proc, removes) what an entry opens.
void RegisterMainEntry(const QString &actionName, TMainEntryProc proc);
bool HasMainEntry(const QString &actionName);
// Runs the registered window of the entry; nothing when none is registered.
void RunMainEntry(const QString &actionName, const TMainEntryArgs &args);
