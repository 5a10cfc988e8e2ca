#pragma once
// Message boxes, the input box and the external tool runner of the core.
//
// The message routines take the flag word of the classic message box: the
// button set in the low bits (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore,
// 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel), the icon in 0x10..0x40 (stop,
// question, exclamation, information) and the default button in 0x100..0x300
// (second, third, fourth button). They answer with the classic button
// identifiers below. Every box goes through qxui::Dialogs, so tests answer it.

#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QsciScintilla;

enum : int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFBUTTON4 = 0x300,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// One check box of ShowMsgCheck and InputDialog: its caption and the
// caller's variable that gives its initial state and receives its final one.
struct TqxCheckItem {
    QString caption;
    bool *value = nullptr;
};
using TqxCheckItems = QList<TqxCheckItem>;

// The data-access layer's prefix removed; a text left as ": " (a server error
// without message) becomes "ERROR: SQL構文エラー".
QString CleanMessageText(const QString &text);

int ShowMsg(const QString &text, int flags);
// ShowMsg of Format(fmt, args).
int ShowMsgFmt(const QString &fmt, const QVariantList &args, int flags);
// The message with one check box per item; returns the button (1..7, 8 for
// anything else) and writes every box's state back, whatever was pressed.
int ShowMsgCheck(const QString &text, int flags, const TqxCheckItems &items);
// Asks for one value (at most 9 digits when `numeric`, else at most 255
// characters). True on OK, with `value` and the check states written back;
// false on Cancel, with nothing written.
bool InputDialog(const QString &caption, const QString &prompt, QString &value,
                 const TqxCheckItems &items, bool numeric);

// Format with the classic format specifiers: %s %d %u %x %f %e %g %n %m %%,
// with optional "-", width and ".precision" ("%.2d" gives 03).
QString qxFormat(const QString &fmt, const QVariantList &args);

// The one runner of outside programs. Runs `program` hidden with `arguments`
// as a list (never a command line for a shell) and no standard input, and
// hands what it writes to standard output and standard error to `onLine`,
// line by line as it arrives (lines end in LF or CR LF; a last line without
// an end is handed over too; each stream keeps its own unfinished line). It
// gets the program's environment, or `environment` when one is given. While
// it waits the windows stay painted, the wait cursor shows and the user's
// other input is swallowed; Esc, StopExternalTool or, with `timeoutMs` >= 0,
// that many milliseconds passing stop the tool (it is killed).
struct TqxToolRun {
    bool Started = false;  // the program could be started
    bool Stopped = false;  // it was stopped before it ended by itself
    bool Crashed = false;  // it ended by itself, but not by exiting
    int ExitCode = -1;     // its exit code when it exited by itself, else -1
};
using ToolLineSink = std::function<void(const QString &line)>;
class QProcessEnvironment;
TqxToolRun RunExternalTool(const QString &program, const QStringList &arguments, const ToolLineSink &onLine,
                           const QProcessEnvironment *environment = nullptr, int timeoutMs = -1);
// Stops the tool running now, if any, as Esc does.
void StopExternalTool();

// RunExternalTool with every line also put into `memo` (a new last line each,
// caret at its start). Returns the tool's exit code, ToolNotStarted when it
// could not be started, ToolCrashed when it did not exit normally and
// ToolStopped when Esc stopped it.
enum : int { ToolNotStarted = -1, ToolCrashed = -2, ToolStopped = -3 };
int ExecToolToMemo(const QString &program, const QStringList &arguments, QsciScintilla *memo,
                   const ToolLineSink &onLine = ToolLineSink());

// The path (of an existing file or folder) in the form to put on a tool's
// command line, ending in the folder separator; empty when it does not exist.
QString GetShortPath(const QString &path);
