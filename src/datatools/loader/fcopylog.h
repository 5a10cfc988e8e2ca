#pragma once
// The log of a loader run, in a window of its own that behaves as the
// script-run window does: each COPY as it is run, with its file, then its
// outcome — the rows the server copied ("COPY n") or the error — and at the
// end the count of errors.
//
// While the window is open the main window is disabled (it is a window of
// its own, not a child of the loader, so it stays usable) and the loader
// waits for it to be closed. While "エラー発生時に処理を中断する" is ticked
// (it is each time a run starts) a failure stops the run with copies left:
// "継続(&U)" goes on with the next, "中止(&A)" ends the run there (each COPY
// is complete in itself: what was copied stays). A run without errors closes
// the window by itself when the option to close the script window after a
// run without errors is on; otherwise it stays open until the user closes
// it, and the next run of the same loader window starts it afresh.

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QEventLoop;
class QPushButton;
class TqxMemo;

class TfrmCopyLog : public QDialog
{
    Q_OBJECT
public:
    TfrmCopyLog();
    ~TfrmCopyLog() override;

    TqxMemo *txtLog = nullptr;
    QPushButton *btnOK = nullptr;      // "継続(&U)"
    QPushButton *btnCancel = nullptr;  // "中止(&A)", then "終了(&X)"
    QCheckBox *chkErrorStop = nullptr;

    // Empties the log, ticks the stop box, disables the main window and
    // shows the window in front.
    void Start();
    // One COPY about to run: the file it reads or writes, the statement.
    // Between copies (`Between`) the window is painted and its buttons work
    // here; before the first the copy itself paints it while the server
    // starts on the rows.
    void Statement(const QString &File, const QStringList &Lines, bool Between);
    // Its outcome: the rows copied, or what went wrong.
    void Done(qint64 Rows);
    void Failed(const QString &Message);
    // After a failure with copies left: true when the run goes on (the box
    // unticked, or the user chose "継続(&U)"), false when it ends here.
    bool GoOn();
    // Whether the user closed the window before the run's end.
    bool Abandoned() const { return FAbandoned; }
    // The end of the run: how many COPY failed; `Stopped` when the user (or
    // a lost connection) ended the run before its end. Closes the window
    // when nothing failed, the run was not stopped and the option says so.
    void Finish(int Errors, bool Stopped);
    // Returns once the window is closed (waits in an event loop).
    void WaitProc();

    bool EndProc() const { return FEndProc; }
    bool Waiting() const { return FWaitLoop != nullptr; }

signals:
    // The window was closed.
    void closed();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void add(const QString &Line);
    void setMainBusy(bool Busy);

    enum class Decision { None, Continue, Abort };
    bool FEndProc = true;
    bool FAbandoned = false;
    QPointer<QWidget> FMain;   // the main window while it is disabled
    Decision FDecision = Decision::None;
    QEventLoop *FWaitLoop = nullptr;
};
