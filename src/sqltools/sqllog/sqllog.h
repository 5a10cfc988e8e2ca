#pragma once
// The SQL history: the texts of recent runs of the SQL editors, kept as
// numbered files "SQLLOG<n>.SQL" (n from 1 to the SQLBuf option) in the
// temporary folder, with the index "SQLLOG.IDX" listing their names, newest
// first. The list of names is the one program-wide SQLLogList, which the
// main window reads at start and writes back at exit.
//
// How a window with an SQL editor uses it (the SQL window, the index
// adviser): it keeps a history position, -1 for "no entry" (a new window),
// 0 for the newest entry, and calls
//   - SaveSQLLogEntry(editor, position) when a run starts: a modified
//     editor's whole text becomes the newest entry (the position becomes 0)
//     and the modified mark is cleared; or BeginSQLLogEntry at the start and
//     EndSQLLogEntry before the run's first message and at its end, so the
//     statement need not wait for the disk;
//   - SQLLogPrev / SQLLogNext (the Previous and Next commands) and
//     SQLLogChoose (the history window) to load an entry into the editor.
// Entry and index files are written in the Encoding option's encoding with
// its byte-order mark (when it has one); readers take files with or without
// one. A name in the index that is not a plain file name (a damaged or
// edited index) reads as an unreadable entry and is never used as a path.
// An entry is read up to qxtext::MaxTextFileBytes. While the index that is
// there could not be read (SQLLogUnreadable), nothing is saved: a save
// gives Off.

#include <QString>
#include <QStringList>

class QWidget;
class TqxMemo;

namespace sqllog {

enum class SaveResult {
    Saved,       // the entry was written and heads the list
    Off,         // SQLBuf is 0: history saving is off
    NoFreeSlot,  // every number up to SQLBuf is taken (SQLBuf was lowered)
    Failed,      // the folder, the file or the index could not be written
};

// "SQLLOG" + n + ".SQL".
QString EntryName(int n);
// The history folder (the TempDir option, or its default), ending in "/".
QString Folder();
// The file of a listed name, or an empty text when the name is not a plain
// file name that stays inside the history folder.
QString EntryPath(const QString &name);

// A save started and perhaps not yet on disk.
struct PendingSave {
    SaveResult result = SaveResult::Off;
    quint64 ticket = 0;    // the writer's number for it; 0 once finished (or never posted)
    QString name;
    QStringList before;    // SQLLogList before and after the save started
    QStringList after;
};

// Starts adding `text` as the newest entry: the oldest name leaves a full
// list, the lowest free number is taken and heads the list at once; the
// file and then the index are written on the history's writer thread,
// saves in the order they started. The result is Saved while pending.
PendingSave StartEntry(const QString &text);
// Waits until the save is written. A failure takes its name out of the list
// again (the list as it was, when nothing changed it meanwhile) and gives
// the reason in `error`. Asking again gives the same result.
SaveResult FinishEntry(PendingSave &save, QString *error = nullptr);
// StartEntry and FinishEntry at once.
SaveResult AddEntry(const QString &text, QString *error = nullptr);

// The text of list entry `index` with LF line ends (the editor's; the file
// holds CR LF); false (and an empty text) when the index is out of range or
// the file cannot be read.
bool ReadEntry(int index, QString &text);
// The text of a history file given by name; false when it cannot be read.
bool ReadEntryFile(const QString &name, QString &text);

} // namespace sqllog

// Editor-level commands. `position` is the window's history position.

// A save an SQL editor's run started (BeginSQLLogEntry) and tells of once its
// files are written (EndSQLLogEntry).
struct SQLLogSaving {
    sqllog::PendingSave save;
    int oldPosition = -1;   // the history position before the save
};
// The first half of SaveSQLLogEntry, for a run that sends its statement
// while the entry is being written: a modified editor's text heads the list
// and the position becomes 0 at once; the modified mark is cleared.
void BeginSQLLogEntry(TqxMemo *editor, int &position, SQLLogSaving &saving);
// The second half: waits for the files and, when they could not be written,
// puts the position back and shows "ファイルのアクセスに失敗しました。…"
// (once, however often it is called). Returns whether an entry was saved.
bool EndSQLLogEntry(SQLLogSaving &saving, int &position);

// Saves the editor's whole text as a new entry when the editor is modified
// and SQLBuf is above 0; a failure shows "ファイルのアクセスに失敗しました。…"
// and the caller goes on with its run. On success the position becomes 0.
// The editor's modified mark is cleared in every case. Returns whether an
// entry was saved.
bool SaveSQLLogEntry(TqxMemo *editor, int &position);
// Loads entry `position` into the editor (an empty editor for -1 or an
// unreadable file); the modified mark and the undo list are cleared and the
// caret goes to the start.
void LoadSQLLogEntry(TqxMemo *editor, int position);
// Previous: one entry older, when there is one. Returns whether it moved.
bool SQLLogPrev(TqxMemo *editor, int &position);
// Next: one entry newer; from the newest entry the editor is emptied and the
// position becomes -1. Returns whether it moved.
bool SQLLogNext(TqxMemo *editor, int &position);
// The history window over `owner`; a chosen entry becomes the position and
// is loaded. Returns whether an entry was chosen.
bool SQLLogChoose(QWidget *owner, TqxMemo *editor, int &position);
