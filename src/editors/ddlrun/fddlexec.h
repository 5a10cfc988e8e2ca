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
// the main window is disabled. Statements run synchronously; the window is
// painted and its buttons work between statements, and Esc cancels the
// running statement.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QEventLoop;
class QPushButton;
class TfrmObject;
class TqxMemo;

class TfrmDDLExec : public QDialog
{
    Q_OBJECT
public:
    // Consumes ASQL: afterwards it holds the statements that were not run.
    static void ShowWindow(TfrmObject *AOwner, QStringList &ASQL);
    // The same with each statement run by Run instead of on the session
    // (statements that must run on a connection of their own).
    static void ShowWindow(TfrmObject *AOwner, QStringList &ASQL, std::function<void(const QString &)> Run);
    // Returns once no script window is open any more (waits in an event
    // loop until the user closes it).
    static void WaitProc();
    // The open script window, if any (at most one is open; a closed one
    // waiting for its deletion does not count).
    static TfrmDDLExec *Current();
    // Failures of the current (or last) run.
    static int ErrorCount();
    // The statements of the current (or last) run that failed, each with
    // the server's message.
    static QList<QPair<QString, QString>> Failures();
    // For a caller that undoes a whole run the user went on with past a
    // failure: says so in the log of the open window and in a message, so
    // nobody takes the statements that succeeded for applied.
    static void NoteRolledBack();

    TqxMemo *txtLog = nullptr;
    QPushButton *btnOK = nullptr;      // "継続(&U)"
    QPushButton *btnCancel = nullptr;  // "中止(&A)", then "終了(&X)"
    QCheckBox *chkErrorStop = nullptr;

    bool EndProc() const { return FEndProc; }
    bool Waiting() const { return FWaitLoop != nullptr; }

signals:
    // The window was closed (it is deleted afterwards).
    void closed();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    explicit TfrmDDLExec(QWidget *parent = nullptr);
    ~TfrmDDLExec() override;
    void ExecScript();
    // Appends a line to the log; `show`: lets it be painted now.
    void AddLog(const QString &line, bool show = true);
    void Finish();

    enum class Decision { None, Continue, Abort };
    TfrmObject *FOwner = nullptr;
    std::function<void(const QString &)> FRun;
    QStringList FSQL;
    bool FEndProc = false;
    bool FRunning = false;
    bool FClosed = false;
    Decision FDecision = Decision::None;
    QEventLoop *FWaitLoop = nullptr;
};
