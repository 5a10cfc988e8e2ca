#pragma once
// What every window that runs a script and logs it shares: its layout and
// foot, the main window disabled while it is open, the stop at a failure,
// the end of the run, the question asked when it is closed before the
// run's end, and the wait for it to be closed.
//
// The window has no parent: the main window is disabled while it is open,
// and a child would be disabled with it. It is tied to the main window as
// its transient window instead, so it stays above the main window it
// disables. While the program waits on the server it keeps answering its
// own box and buttons (the busy loops let its input through); what they
// ask takes effect at the run's next step, except the window's close: Yes
// to its question while a statement waits cancels that statement on the
// server as Esc does, and the main window stays disabled with the wait
// cursor until the run has ended there; then it is enabled again and a
// message tells the user that the run was stopped and how far it got. A
// close between two statements ends the run there and is told the same
// way: the log has gone with the window. Once the main window is enabled
// again, the control the user left when the run started has the focus
// again (TFocusReturn).

#include "core/ui/qxfocusreturn.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <exception>

class QCheckBox;
class QCloseEvent;
class QEventLoop;
class QPushButton;

// The one record of a run: what the server did with each of its steps —
// done and kept, done and later undone (the caller rolled the whole run
// back), failed, cancelled on the server, not run — and how the run ended.
// The end of the run's log, the message that tells a run whose window has
// gone or whose work was undone, and the status bar are all written from
// it, so they tell the same. The statements of a script are counted, the
// tables of the loader named.
struct TRunRecord {
    // The words of one kind of run: how a run that got to its end is told
    // (every step done; some failed), what its steps are called when they
    // ended, were undone, failed, were cancelled on the server or were not
    // run, and whether the record names them or counts them.
    struct Words {
        const char *Complete;
        const char *EndedWithErrors;
        const char *Done;
        const char *Undone;
        const char *Failed;
        const char *Cancelled;
        const char *NotRun;
        bool Named;
    };
    static const Words Statements;
    static const Words Copies;
    // A drop of several objects from a list, told as the drop's own
    // message tells it.
    static const Words Drops;
    // The scripts of several objects written into files.
    static const Words Scripts;
    // The windows of several objects opened.
    static const Words Opens;

    explicit TRunRecord(const Words &AWords = Statements) : words(&AWords) {}

    const Words *words;
    QStringList Done;        // the steps that ended well
    QStringList Failed;      // each step that failed, with the server's word
    QString Cancelled;       // the step cancelled on the server, if any
    QStringList NotRun;      // the steps never sent
    // The run ended before its end (the user stopped it, or the link went).
    bool Stopped = false;
    // The caller rolled the whole run back: whatever ended is undone.
    bool Undone = false;

    int Errors() const { return int(Failed.size()); }
    // Whether any step was sent or left (a run that took place).
    bool Ran() const { return !Done.isEmpty() || !Failed.isEmpty() || !Cancelled.isEmpty() || !NotRun.isEmpty(); }
    // The lines that tell the run's end: how it ended, then what was
    // done (or undone), what failed, what was cancelled, what was not run,
    // and the number of errors.
    QStringList lines() const;
    QString text() const { return lines().join(QLatin1Char('\n')); }
    // The same on one line, for the status bar (each failure counted, not
    // quoted).
    QString statusText() const;
    // Writes statusText() to the status bar.
    void tellStatus() const;
    // The end of a run without a window of its own, from the record: the
    // status bar, and a message — the kind's completion word alone (with
    // `whole`, every line) when every step ended well, all the lines with
    // the warning icon when a step failed or the run was stopped.
    void tell(bool whole = false) const;

    // A run over `steps` that Esc ended after the first `handled` of them:
    // those done, the rest not run.
    static TRunRecord stoppedAt(const Words &words, const QStringList &steps, qsizetype handled);

    // A run over `total` rows that Esc ended after the first `done` of
    // them, told as a stop in the status bar and a message: the rows done
    // and not done counted under their words, then `note` (what became of
    // the run's output).
    static void tellStopped(const Words &words, qint64 done, qint64 total, const QString &note = QString());
    // Rows of a list or a result copied (to the clipboard or a file).
    static const Words Rows;

    // A step or an error as the record names it: its first line, the
    // blanks around it trimmed.
    static QString firstLine(const QString &text);
    // One failed step as the record lists it: "step: the first line of the
    // error" (the error's line alone when no step is named).
    static QString failureLine(const QString &step, const QString &error);
    static QString failureLine(const QString &step, const std::exception &e);
    // A step that ended in `e`: cancelled on the server (Esc) or given up
    // (the silent abort) ends the run there, as a stop; any other error is
    // a failure of that step.
    void noteError(const QString &step, const std::exception &e);

private:
    QString steps(const QStringList &l) const;
};

// The caption of the button that ends a run before its end.
inline constexpr char ScriptRunAbortCaption[] = "中止(&A)";
// Asked when a run's window is closed while the run goes on.
inline constexpr char ScriptRunAskStop[] = "処理を中断しますか？";

class TScriptRunWindow : public QDialog
{
    Q_OBJECT
public:
    ~TScriptRunWindow() override;

    // The foot: "エラー発生時に処理を中断する" (ticked when a run starts),
    // "継続(&U)" (enabled only while a run waits at a failure) and
    // "中止(&A)" (ends the run; "終了(&X)" once it has ended). Enter goes to
    // the log above, never to a button.
    QPushButton *btnOK = nullptr;      // "継続(&U)"
    QPushButton *btnCancel = nullptr;  // "中止(&A)", then "終了(&X)"
    QCheckBox *chkErrorStop = nullptr;

    // Whether the run has ended (or was never started).
    bool EndProc() const { return FEndProc; }
    // Whether the run waits at a failure for the user's word.
    bool Waiting() const { return FWaitLoop != nullptr; }
    // Whether the user closed the window before the run's end.
    bool Abandoned() const { return FAbandoned; }
    // Whether the user closed it while a statement of the run waited on the
    // server: the statement was asked to stop and the run's end is yet to
    // come (Finish then tells the user).
    bool Stopping() const { return FStopping; }
    // Whether the user closed it while the run waited at a failure.
    bool ClosedAtFailure() const { return FClosedAtFailure; }

    // After a failure with more to run: true when the run goes on (the box
    // unticked, or the user chose "継続(&U)"), false when it ends here (the
    // user chose "中止(&A)" or closed the window).
    bool GoOn();
    // The end of the run, as `Record` tells it: its lines end the log and
    // its status line goes to the status bar. Closes the window when
    // nothing failed, the run was not stopped and the option to close the
    // script window after a run without errors is on. When the user closed
    // the window before the run's end (while a statement waited, between
    // two statements or at a failure) the log has gone with it: the main
    // window is enabled again and, with `Tell`, a message tells the run's
    // end (a caller that undoes the run tells it afterwards, from the
    // record it has marked undone). Returns whether the end is told in a
    // message (the window was closed before the run's end).
    bool Finish(const TRunRecord &Record, bool Tell = true);
    // The message that tells a run's end, over `Parent`.
    static void Tell(const TRunRecord &Record, QWidget *Parent);
    // Returns once the window is closed (waits in an event loop; the
    // window may be deleted meanwhile).
    void WaitProc();

signals:
    // The window was closed.
    void closed();

protected:
    // `Log` is the log the window shows above its foot (named txtLog).
    explicit TScriptRunWindow(QWidget *Log);

    // A line at the end of the log.
    virtual void AddLine(const QString &Line) = 0;
    // The window is closing for good (after the user's Yes when the run
    // had not ended).
    virtual void Closing() {}

    // A run starts: the box ticked, "継続(&U)" disabled, "中止(&A)", and
    // `Main` (the main window) disabled with the wait cursor until the
    // window closes, the window tied to it. The caller shows the window.
    void StartRun(QWidget *Main);
    bool Closed() const { return FClosed; }

    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void setMainBusy(QWidget *Main);

    enum class Decision { None, Continue, Abort };
    bool FEndProc = true;
    bool FAbandoned = false;
    bool FStopping = false;
    bool FClosed = false;
    bool FClosedAtFailure = false;   // closed while the run waited at a failure
    QPointer<QWidget> FMain;   // the main window while it is disabled
    QPointer<QWidget> FMainWindow;   // the main window of the run, for its stop's message
    TFocusReturn FReturnFocus;   // where the user was when the run started
    Decision FDecision = Decision::None;
    QEventLoop *FWaitLoop = nullptr;
};
