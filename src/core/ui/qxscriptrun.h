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

#include "core/ui/qxrunrecord.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QCloseEvent;
class QEventLoop;
class QPushButton;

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
