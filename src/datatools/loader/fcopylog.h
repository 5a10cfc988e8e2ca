#pragma once
// The log of a loader run, in a window of its own as the script runs show
// theirs: each COPY as it is run, with its file, then its outcome — the
// rows the server copied ("COPY n") or the error — and at the end the count
// of errors. It stays open after the run until the user closes it; the next
// run of the same loader window starts it afresh.

#include <QDialog>
#include <QStringList>

class QPushButton;
class TqxMemo;

class TfrmCopyLog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCopyLog(QWidget *parent);

    TqxMemo *txtLog = nullptr;
    QPushButton *btnClose = nullptr;   // "終了(&X)"

    // Empties the log and shows the window in front.
    void Start();
    // One COPY about to run: the file it reads or writes, the statement.
    void Statement(const QString &File, const QStringList &Lines);
    // Its outcome: the rows copied, or what went wrong.
    void Done(qint64 Rows);
    void Failed(const QString &Message);
    // The end of the run: how many COPY failed; `Stopped` when the user (or
    // a lost connection) ended the run before its end.
    void Finish(int Errors, bool Stopped);

private:
    void add(const QString &Line);
};
