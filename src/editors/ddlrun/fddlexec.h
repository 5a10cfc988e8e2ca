#pragma once
// The script-run window: runs a list of DDL statements one at a time on a
// session, logs each statement with its outcome, counts the failures and,
// while "エラー発生時に処理を中断する" is ticked, stops at a failure and lets
// the user choose: "継続(&U)" goes on with the next statement in the same
// transaction (the failed one alone is undone), "中止(&A)" abandons the run
// (the caller then rolls everything back).
//
// The caller opens the transaction and ends it: ShowWindow returns normally
// when the run got to its end (failures included, when the user went on) and
// raises the silent abort when the run was abandoned. While the window exists
// the main window is disabled (the window stays above it). Statements run
// synchronously; the window is painted between statements, its box and
// buttons answer also while a statement runs (what they ask takes effect
// once it has returned), and Esc cancels the running statement; so does a
// close confirmed while it runs, which ends the run there. A run the user
// ended while it went on (a close while a statement ran or between two) is
// told in a message, as is a run the user stopped at a failure: the
// statements that ended, failed, were stopped and were not run, or, when the
// caller rolls the run back (RunInTransaction), that those that ended were
// undone. The log's end, that message and the status bar are written from
// one record of the run (TRunRecord).

#include "core/ui/qxscriptrun.h"

#include <QStringList>

#include <functional>

class TfrmObject;
class TqxMemo;

class TfrmDDLExec : public TScriptRunWindow
{
    Q_OBJECT
public:
    // Consumes ASQL: afterwards it holds the statements that were not run.
    static void ShowWindow(TfrmObject *AOwner, QStringList &ASQL);
    // The same with each statement run by Run instead of on the session
    // (statements that must run on a connection of their own).
    static void ShowWindow(TfrmObject *AOwner, QStringList &ASQL, std::function<void(const QString &)> Run);
    // The same for a run whose later statements only make sense after the
    // earlier ones: it ends at its first failure, and the statements after
    // it are told as not run (ASQL holds them afterwards).
    static void ShowWindowToFirstFailure(TfrmObject *AOwner, QStringList &ASQL,
                                         std::function<void(const QString &)> Run);
    // Runs ASQL as ShowWindow does inside a transaction of its own on the
    // session (a savepoint inside the user's open block): committed when
    // the run got to its end, unless `AllOrNothing` and a statement failed,
    // with `BeforeCommit` run last inside it. Otherwise it is rolled back,
    // and the silent abort raised: a run the user stopped is rolled back
    // before the user is told how it ended, and the message says that
    // nothing of it was applied, or, with `Kept`, what stays of what the
    // same command did before (TRunRecord::Kept). Without `Tell` no message
    // tells the undoing: the caller tells it with the rest of its command,
    // from Record(). Either way the log ends once, with what the server
    // keeps: a run that will be rolled back is told undone, never done
    // first. With no statement to run, BeforeCommit alone runs in the
    // transaction.
    static void RunInTransaction(TfrmObject *AOwner, QStringList &ASQL, bool AllOrNothing,
                                 const std::function<void()> &BeforeCommit = {}, const QString &Kept = QString(),
                                 bool Tell = true);
    // Returns once no script window is open any more (waits in an event
    // loop until the user closes it).
    static void WaitProc();
    // The open script window, if any (at most one is open; a closed one
    // waiting for its deletion does not count).
    static TfrmDDLExec *Current();
    // How many statements of the current (or last) run failed.
    static int ErrorCount();
    // What the server did with each statement of the current (or last) run
    // (see TRunRecord): what its log, its message and the status bar told.
    static const TRunRecord &Record();

    TqxMemo *txtLog = nullptr;

    // (closed() is emitted when the window closes; it is deleted afterwards.)

protected:
    void AddLine(const QString &Line) override;
    void Closing() override;

private:
    TfrmDDLExec();
    explicit TfrmDDLExec(TqxMemo *Log);
    ~TfrmDDLExec() override;
    static void Start(TfrmObject *AOwner, QStringList &ASQL, std::function<void(const QString &)> Run, bool Undone);
    void ExecScript();
    // The end of a run the user stopped (closed the window before its end):
    // `Last` is the statement that ran when the stop came (none between two
    // statements), with the error it ended with (none when it ended well
    // before the cancel came); the statements not run are what FSQL holds.
    // Tells the user (see Finish) and raises the silent abort.
    [[noreturn]] void EndStopped(const QString &Last = QString(), const std::exception *Error = nullptr);
    // Marks the record undone when the caller will roll the run back (see
    // RunInTransaction), before its end is told.
    void NoteUndone();
    // Appends a line to the log; `show`: lets it be painted now.
    void AddLog(const QString &line, bool show = true);

    TfrmObject *FOwner = nullptr;
    std::function<void(const QString &)> FRun;
    QStringList FSQL;
    bool FRunning = false;
    // The caller rolls the run back when it does not get to its end.
    bool FUndone = false;
    // The run ends at its first failure (ShowWindowToFirstFailure).
    bool FToFirstFailure = false;
    // The caller rolls the run back whole when a statement fails, and
    // `FKept` stays of its earlier work then (RunInTransaction).
    bool FAllOrNothing = false;
    QString FKept;
};
