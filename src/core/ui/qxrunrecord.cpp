/*
 * Turns the record of a run over several steps into the text that tells how it ended. A record is
 * filled by its caller, by noteError as errors come in, or at once by stoppedAt. From then on
 * lines() reads its fields together with the Words table chosen at construction, and the status
 * bar text and the full message both start from those lines. The order and the conditions of the
 * lines therefore matter beyond lines() itself.
 */
#include "core/ui/qxrunrecord.h"

#include "core/sql/qxsub_text.h"
#include "core/ui/qxsub_msg.h"
#include "platform/base/qxwords.h"
#include "platform/pg/pgerror.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"

#include <algorithm>

// Each table is filled by position in the order of Words' fields, so two swapped strings would
// still compile and label the steps wrongly.
const TRunRecord::Words TRunRecord::Statements{qxwords::ScriptRunDone,
                                              "スクリプト実行が終了しました。一部の文がエラーになりました。", "正常終了した文", "取り消した文", "エラーになった文", "中断した文",
                                              "実行しなかった文", false};
const TRunRecord::Words TRunRecord::Copies{qxwords::ScriptRunDone,
                                          "スクリプト実行が終了しました。一部の表がコピーできませんでした。", "コピーした表", "取り消した表", "コピーできなかった表", "中断した表",
                                          "コピーしなかった表", true};
const TRunRecord::Words TRunRecord::Drops{qxwords::ObjectDeleted,
                                          "オブジェクトの削除が終了しました。削除できなかったオブジェクトがあります。",
                                          "削除したオブジェクト", "取り消したオブジェクト", "削除できなかったオブジェクト",
                                          "中断したオブジェクト", "削除しなかったオブジェクト", false};
const TRunRecord::Words TRunRecord::Opens{"オブジェクトを開きました。", "オブジェクトを開く処理が終了しました。開けなかったオブジェクトがあります。",
                                          "開いたオブジェクト", "閉じたオブジェクト", "開けなかったオブジェクト",
                                          "中断したオブジェクト", "開かなかったオブジェクト", false};
// (a copy fails whole, never row by row)
const TRunRecord::Words TRunRecord::Rows{"コピーが完了しました。", "コピーが終了しました。", "コピーした行", "取り消した行",
                                         "", "中断した行", "コピーしなかった行", false};
// The empty word for a failed step also switches off the error count, see countsErrors.
const TRunRecord::Words TRunRecord::RowsWritten{"", "", "出力した行", "", "", "", "出力しなかった行", false};
const TRunRecord::Words TRunRecord::Listed{"", "", "表示したオブジェクト", "", "", "", "表示しなかったオブジェクト", false};
const TRunRecord::Words TRunRecord::Scripts{qxwords::ScriptWritten,
                                            "スクリプトの出力が終了しました。出力できなかったオブジェクトがあります。",
                                            "出力したオブジェクト", "取り消したオブジェクト", "出力できなかったオブジェクト",
                                            "中断したオブジェクト", "出力しなかったオブジェクト", false};

namespace {
QString labelled(const char *label, const QString &what)
{
    return QString::fromUtf8(label) + QStringLiteral(": ") + what;
}
QString counted(qint64 n)
{
    return QStringLiteral("%1 件").arg(n);
}
} // namespace

// A kind that counts adds `more` to the list, so 3 listed steps and 40 counted ones give 43; a
// kind that names its steps ignores `more`.
QString TRunRecord::steps(const QStringList &l, qint64 more) const
{
    if (!words->Named)
        return counted(l.size() + more);
    return l.isEmpty() ? QStringLiteral("なし") : l.join(QStringLiteral(", "));
}

bool TRunRecord::countsErrors() const
{
    return *words->Failed != 0;
}

// A stop outranks failures and failures outrank an undone run when the headline is chosen. The
// headline stays at index 0 and, for an undone run, the rollback sentence at index 1, because
// statusText picks them by position.
QStringList TRunRecord::lines() const
{
    QStringList out;
    // how it ended: a run that failed somewhere or was stopped is never
    // called complete
    if (Stopped)
        out << QString::fromUtf8(qxwords::Interrupted);
    else if (!Failed.isEmpty())
        out << QString::fromUtf8(words->EndedWithErrors);
    else if (Undone)
        out << QStringLiteral("スクリプト実行が終了しました。");
    else
        out << QString::fromUtf8(words->Complete);
    if (Undone) {
        // (what the command did before this run stays: said as it is)
        const QString nothing = Kept.isEmpty() ? QStringLiteral("何も適用されていません。") : QString();
        // The errors are given as the cause of the rollback only when the run was not also
        // stopped; the parentheses make `nothing` follow either sentence.
        out << (!Stopped && !Failed.isEmpty() ? QStringLiteral("エラーがあった為、スクリプト全体を取り消しました。")
                                              : QStringLiteral("実行した文はすべて取り消しました。"))
                + nothing;
        if (!Kept.isEmpty())
            out << Kept;
        out << labelled(words->Undone, steps(Done, DoneCount));
    } else {
        out << labelled(words->Done, steps(Done, DoneCount));
    }
    // One entry can itself span several lines, as failureLine keeps the error's further lines.
    for (const QString &f : Failed)
        out << labelled(words->Failed, f);
    if (!Cancelled.isEmpty())
        out << labelled(words->Cancelled, Cancelled);
    // (what was left is not told when it is not known)
    if ((Stopped || !NotRun.isEmpty() || NotRunCount > 0) && NotRunCount >= 0)
        out << labelled(words->NotRun, steps(NotRun, NotRunCount));
    if (countsErrors())
        out << QString::fromUtf8(qxwords::ScriptRunErrors).arg(Errors());
    return out;
}

QString TRunRecord::statusText() const
{
    // the lines above, each list counted
    const QStringList all = lines();
    QString head = all.at(0);
    // Index 1 exists here, since lines() puts the rollback sentence right after the headline
    // whenever Undone is set.
    if (Undone)
        head += all.at(1);
    QStringList counts;
    counts << labelled(Undone ? words->Undone : words->Done, counted(Done.size() + DoneCount));
    if (!Cancelled.isEmpty())
        counts << labelled(words->Cancelled, counted(1));
    // Has to stay the same test as in lines(), or the status bar and the message would disagree.
    // It also keeps a NotRunCount of -1 out of the sum below.
    if ((Stopped || !NotRun.isEmpty() || NotRunCount > 0) && NotRunCount >= 0)
        counts << labelled(words->NotRun, counted(NotRun.size() + NotRunCount));
    if (countsErrors())
        counts << QString::fromUtf8(qxwords::ScriptRunErrors).arg(Errors());
    return head + QLatin1Char(' ') + counts.join(QStringLiteral("、"));
}

void TRunRecord::tellStatus() const
{
    qxui::setStatusText(statusText());
}

QString TRunRecord::messageText(bool whole) const
{
    const QString told = Bad() || whole ? text() : QString::fromUtf8(words->Complete);
    return Note.isEmpty() ? told : told + QLatin1Char('\n') + Note;
}

void TRunRecord::tell(bool whole) const
{
    tellStatus();
    qxui::Dialogs::message(messageText(whole), Bad() ? QMessageBox::Warning : QMessageBox::Information);
}

// With 5 steps and `handled` 2, the first 2 go to Done and the other 3 to NotRun. `handled` must
// not be negative: -1 would make mid return the whole list both times.
TRunRecord TRunRecord::stoppedAt(const Words &words, const QStringList &steps, qsizetype handled)
{
    TRunRecord r(words);
    r.Done = steps.mid(0, handled);
    r.NotRun = steps.mid(handled);
    r.Stopped = true;
    return r;
}

TRunRecord TRunRecord::stoppedAt(const Words &words, qint64 total, qint64 handled, const QString &note)
{
    TRunRecord r(words);
    r.Note = note;
    r.DoneCount = handled;
    // 100 rows with 30 handled leave 70, and a `handled` above `total` leaves 0 rather than a
    // negative number, which would read as "not known".
    r.NotRunCount = total < 0 ? -1 : std::max<qint64>(0, total - handled);
    r.Stopped = true;
    return r;
}

QString TRunRecord::firstLine(const QString &text)
{
    return TrimSpace(text).section(QLatin1Char('\n'), 0, 0);
}

QString TRunRecord::failureLine(const QString &step, const QString &error)
{
    // The error's first line goes with the step; its other lines (the
    // server's detail and hint, the system's reason a file could not be
    // written) follow under it, as the record is often the only place the
    // failure is told.
    const QStringList all = TrimSpace(CleanMessageText(error)).split(QLatin1Char('\n'));
    // split keeps empty parts, so there is a first element even when the error text is empty.
    QString out = step.isEmpty() ? all.at(0) : firstLine(step) + QStringLiteral(": ") + all.at(0);
    for (qsizetype i = 1; i < all.size(); ++i) {
        const QString more = TrimSpace(all.at(i));
        if (!more.isEmpty())
            out += QStringLiteral("\n  ") + more;
    }
    return out;
}

QString TRunRecord::failureLine(const QString &step, const std::exception &e)
{
    return failureLine(step, qxui::exceptionText(e));
}

// Only records the outcome: a caller looping over steps has to look at Stopped itself to end the
// loop. A cancelled step does not enter Failed, so it is not counted as an error.
void TRunRecord::noteError(const QString &step, const std::exception &e)
{
    const auto *server = dynamic_cast<const pg::Error *>(&e);
    if ((server && server->isCancel()) || dynamic_cast<const qxui::EAbort *>(&e)) {
        Cancelled = firstLine(step);
        Stopped = true;
        return;
    }
    Failed << failureLine(step, e);
}

