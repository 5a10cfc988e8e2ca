#pragma once
// The log of a loader run, in a window of its own that behaves as the
// script-run window does: each COPY as it is run, with its file, then its
// outcome — the rows the server copied ("COPY n") or the error — and at the
// end the count of errors.
//
// While the window is open the main window is disabled (it is a window of
// its own, not a child of the loader, so it stays usable, and it stays
// above the main window) and the loader waits for it to be closed. Its box
// and buttons answer while a COPY runs; what they ask holds for the copies
// left. While "エラー発生時に処理を中断する" is ticked
// (it is each time a run starts) a failure stops the run with copies left:
// "継続(&U)" goes on with the next, "中止(&A)" ends the run there (each COPY
// is complete in itself: what was copied stays). "中止(&A)" while a COPY
// runs cancels that COPY on the server (see qxscriptrun.h): none of it
// stays. Ended so, or between two copies, the run is told in a message:
// what was copied, what failed and what was not copied. A run
// without errors closes the window by itself when the option to close the
// script window after a run without errors is on; otherwise it stays open
// until the user closes it, and the next run of the same loader window
// starts it afresh.

#include "core/ui/qxscriptrun.h"

#include <QStringList>

class TqxMemo;

class TfrmCopyLog : public TScriptRunWindow
{
    Q_OBJECT
public:
    TfrmCopyLog();
    ~TfrmCopyLog() override;

    TqxMemo *txtLog = nullptr;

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

protected:
    void AddLine(const QString &Line) override;

private:
    explicit TfrmCopyLog(TqxMemo *Log);
};
