#pragma once
// The one record of a run over several steps — statements of a script,
// objects of a list, rows of a grid, tables of a load, the rows a list is
// filled with — and the one way such a run is told: the status bar and the
// message are written from the record, so a run stopped part-way or failed
// somewhere is never told as done. The script-run windows end their log
// from it as well (qxscriptrun.h).

#include <QString>
#include <QStringList>

#include <exception>

// What the server (or the run) did with each of its steps — done and kept,
// done and later undone (the caller rolled the whole run back), failed,
// cancelled on the server, not run — and how the run ended. The end of the
// run's log, the message that tells a run whose window has gone or whose
// work was undone, and the status bar are all written from it, so they tell
// the same. The statements of a script are counted, the tables of the
// loader named.
struct TRunRecord {
    // The words of one kind of run: how a run that got to its end is told
    // (every step done; some failed), what its steps are called when they
    // ended, were undone, failed, were cancelled on the server or were not
    // run, and whether the record names them or counts them. A kind whose
    // steps cannot fail one by one (no word for a failed step) counts no
    // errors.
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
    // Rows of a list or a result copied (to the clipboard or a file).
    static const Words Rows;
    // Rows of a grid or a result written into a workbook.
    static const Words RowsWritten;
    // The rows a list or a tree is filled with, as read from the server.
    static const Words Listed;

    explicit TRunRecord(const Words &AWords = Statements) : words(&AWords) {}

    const Words *words;
    QStringList Done;        // the steps that ended well
    QStringList Failed;      // each step that failed, with the server's word
    QString Cancelled;       // the step cancelled on the server, if any
    QStringList NotRun;      // the steps never sent
    // Steps counted rather than named (the rows of a grid or a list, many
    // and each without a name worth telling), added to the counts of the
    // lists above; only for kinds whose words count their steps.
    // NotRunCount < 0: how many were left is not known (a reading stopped
    // before its end).
    qint64 DoneCount = 0;
    qint64 NotRunCount = 0;
    // The run ended before its end (the user stopped it, or the link went).
    bool Stopped = false;
    // The caller rolled the whole run back: whatever ended is undone.
    bool Undone = false;
    // What stays of the work the same command did before this run, when
    // this run is undone (the objects a paste made before the one that
    // failed): told in place of "nothing of it was applied". Empty: the
    // run was all there was.
    QString Kept;
    // What the message tells after the record's lines: what became of the
    // run's output ("the file is as it was"), what the run left aside.
    // Not in the status bar.
    QString Note;

    int Errors() const { return int(Failed.size()); }
    // Whether any step was sent or left (a run that took place).
    bool Ran() const
    {
        return !Done.isEmpty() || !Failed.isEmpty() || !Cancelled.isEmpty() || !NotRun.isEmpty() || DoneCount > 0
            || NotRunCount != 0;
    }
    // Whether the run is told with the warning icon: a step failed, the
    // run was stopped or its work undone.
    bool Bad() const { return Errors() > 0 || Undone || Stopped; }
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
    // the warning icon when a step failed or the run was stopped — then the
    // note.
    void tell(bool whole = false) const;
    // The text of tell()'s message.
    QString messageText(bool whole = false) const;

    // A run over `steps` that Esc ended after the first `handled` of them:
    // those done, the rest not run.
    static TRunRecord stoppedAt(const Words &words, const QStringList &steps, qsizetype handled);
    // The same over `total` steps counted, not named (`total` < 0: how many
    // there were is not known), with `note` after its lines.
    static TRunRecord stoppedAt(const Words &words, qint64 total, qint64 handled, const QString &note = QString());

    // A step or an error as the record names it: its first line, the
    // blanks around it trimmed.
    static QString firstLine(const QString &text);
    // One failed step as the record lists it: "step: the first line of the
    // error" (the error's line alone when no step is named), then each
    // further line of the error, indented, on a line of its own.
    static QString failureLine(const QString &step, const QString &error);
    static QString failureLine(const QString &step, const std::exception &e);
    // A step that ended in `e`: cancelled on the server (Esc) or given up
    // (the silent abort) ends the run there, as a stop; any other error is
    // a failure of that step.
    void noteError(const QString &step, const std::exception &e);

private:
    QString steps(const QStringList &l, qint64 more) const;
    bool countsErrors() const;
};
