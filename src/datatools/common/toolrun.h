#pragma once
// Runs the dump and restore programs for the windows through the core's
// tool runner (RunExternalTool): an argument list (never a command line for a
// shell), the output of both channels streamed line by line as it arrives,
// the exit code returned, Esc (or StopExternalTool) stopping the tool.
//
// When the session holds a password, the tool gets it through a password
// file of its own run (mode 0600, removed when the run ends) named in the
// child's environment only; the password is never on a command line.

#include <QString>
#include <QStringList>

#include <functional>

namespace datatools {

struct TToolRunResult {
    bool Started = false;   // the program could be started
    bool Stopped = false;   // the user stopped it with Esc
    int ExitCode = -1;      // its exit code (-1 when it crashed or was stopped)
    QStringList Lines;      // everything it printed, line by line
    bool Succeeded() const { return Started && !Stopped && ExitCode == 0; }
    // The last `count` non-empty lines it printed.
    QStringList Tail(int count) const;
};

// Runs `program` with `args`. `onLine` gets each output line as it comes
// (lines end at LF or CR LF; a last line without an end is kept). With a
// non-empty password a password file for `user` is made for the run.
TToolRunResult RunTool(const QString &program, const QStringList &args, const QString &user,
                       const QString &password, const std::function<void(const QString &)> &onLine);

// The tool's version in libpq's form, from its --version; 0 when it cannot
// be told (the program does not start, prints no version or has not ended
// within 15 seconds).
int QueryToolVersion(const QString &program);

// The tool's default path: `configured` when a file is there, else the
// client folder's bin/`name`, else `name` found on the PATH; empty when
// none is found.
QString FindTool(const QString &configured, const QString &name);

// Whether `path` names an executable file.
bool ToolExists(const QString &path);

} // namespace datatools
