#include "core/ui/qxscriptrun.h"

#include "core/options/qxsub_option.h"
#include "core/ui/qxbuttonrow.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxsub_msg.h"
#include "platform/base/qxwords.h"
#include "platform/pg/pgerror.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

TScriptRunWindow::TScriptRunWindow(QWidget *Log) : QDialog(nullptr)
{
    setWindowTitle(QString::fromUtf8(qxwords::ScriptRun));
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    Log->setParent(this);
    Log->setObjectName(QStringLiteral("txtLog"));
    layout->addWidget(Log, 1);

    QHBoxLayout *row = NewOkCancelRow(this, btnOK, btnCancel, QStringLiteral("継続(&U)"), QStringLiteral("btnOK"),
                                      QString::fromUtf8(ScriptRunAbortCaption));
    chkErrorStop = new QCheckBox(QStringLiteral("エラー発生時に処理を中断する"), this);
    chkErrorStop->setObjectName(QStringLiteral("chkErrorStop"));
    chkErrorStop->setChecked(true);
    row->insertWidget(0, chkErrorStop);
    btnOK->setDefault(false);
    btnOK->setAutoDefault(false);
    btnOK->setEnabled(false);
    btnCancel->setAutoDefault(false);
    layout->addLayout(row);

    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (FWaitLoop) {
            FDecision = Decision::Continue;
            FWaitLoop->quit();
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    // its box and buttons answer while the run waits on the server
    qxui::keepAnswering(this);
}

TScriptRunWindow::~TScriptRunWindow()
{
    qxui::stopAnswering(this);
    setMainBusy(nullptr);
}

void TScriptRunWindow::setMainBusy(QWidget *Main)
{
    if (FMain && FMain != Main) {
        FMain->setEnabled(true);
        FMain->unsetCursor();
        // Disabled, the main window forgot its focus, and would give it to
        // its first control (the session box): the control the user left
        // when the run started takes it again.
        if (!Main)
            FReturnFocus.Restore();
    }
    FMain = Main;
    if (!FMain)
        return;
    FMain->setEnabled(false);
    FMain->setCursor(Qt::WaitCursor);
    // Tied to the main window: a click on it (disabled) does not bring it
    // above this window. Both native windows exist from here on, so the
    // tie holds when the window is shown.
    QWidget *main = FMain->window();
    main->winId();
    winId();
    if (windowHandle() && main->windowHandle())
        windowHandle()->setTransientParent(main->windowHandle());
}

void TScriptRunWindow::StartRun(QWidget *Main)
{
    chkErrorStop->setChecked(true);
    btnOK->setEnabled(false);
    btnCancel->setText(QString::fromUtf8(ScriptRunAbortCaption));
    FEndProc = false;
    FAbandoned = false;
    FStopping = false;
    FClosed = false;
    FClosedAtFailure = false;
    FDecision = Decision::None;
    FMainWindow = Main ? Main->window() : nullptr;
    FReturnFocus = TFocusReturn(Main, this);
    setMainBusy(Main);
}

bool TScriptRunWindow::GoOn()
{
    QCoreApplication::processEvents();   // the box as the user left it
    if (FAbandoned)
        return false;
    if (!chkErrorStop->isChecked())
        return true;
    // Stopped: the user chooses.
    btnOK->setEnabled(true);
    btnOK->setFocus();
    QEventLoop loop;
    FDecision = Decision::None;
    FWaitLoop = &loop;
    loop.exec();
    FWaitLoop = nullptr;
    btnOK->setEnabled(false);
    return FDecision == Decision::Continue && !FAbandoned;
}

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
const TRunRecord::Words TRunRecord::Rows{"コピーが完了しました。", "コピーが終了しました。", "コピーした行", "取り消した行",
                                         "コピーできなかった行", "中断した行", "コピーしなかった行", false};
const TRunRecord::Words TRunRecord::Scripts{qxwords::ScriptWritten,
                                            "スクリプトの出力が終了しました。出力できなかったオブジェクトがあります。",
                                            "出力したオブジェクト", "取り消したオブジェクト", "出力できなかったオブジェクト",
                                            "中断したオブジェクト", "出力しなかったオブジェクト", false};

namespace {
QString labelled(const char *label, const QString &what)
{
    return QString::fromUtf8(label) + QStringLiteral(": ") + what;
}
QString counted(qsizetype n)
{
    return QStringLiteral("%1 件").arg(n);
}
} // namespace

QString TRunRecord::steps(const QStringList &l) const
{
    if (!words->Named)
        return counted(l.size());
    return l.isEmpty() ? QStringLiteral("なし") : l.join(QStringLiteral(", "));
}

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
        out << (!Stopped && !Failed.isEmpty()
                    ? QStringLiteral("エラーがあった為、スクリプト全体を取り消しました。何も適用されていません。")
                    : QStringLiteral("実行した文はすべて取り消しました。何も適用されていません。"));
        out << labelled(words->Undone, steps(Done));
    } else {
        out << labelled(words->Done, steps(Done));
    }
    for (const QString &f : Failed)
        out << labelled(words->Failed, f);
    if (!Cancelled.isEmpty())
        out << labelled(words->Cancelled, Cancelled);
    if (Stopped || !NotRun.isEmpty())
        out << labelled(words->NotRun, steps(NotRun));
    out << QString::fromUtf8(qxwords::ScriptRunErrors).arg(Errors());
    return out;
}

QString TRunRecord::statusText() const
{
    // the lines above, each list counted
    const QStringList all = lines();
    QString head = all.at(0);
    if (Undone)
        head += all.at(1);
    QStringList counts;
    counts << labelled(Undone ? words->Undone : words->Done, counted(Done.size()));
    if (!Cancelled.isEmpty())
        counts << labelled(words->Cancelled, counted(1));
    if (Stopped || !NotRun.isEmpty())
        counts << labelled(words->NotRun, counted(NotRun.size()));
    counts << QString::fromUtf8(qxwords::ScriptRunErrors).arg(Errors());
    return head + QLatin1Char(' ') + counts.join(QStringLiteral("、"));
}

void TRunRecord::tellStatus() const
{
    qxui::setStatusText(statusText());
}

void TRunRecord::tell(bool whole) const
{
    tellStatus();
    const bool bad = Errors() > 0 || Undone || Stopped;
    qxui::Dialogs::message(bad || whole ? text() : QString::fromUtf8(words->Complete),
                           bad ? QMessageBox::Warning : QMessageBox::Information);
}

TRunRecord TRunRecord::stoppedAt(const Words &words, const QStringList &steps, qsizetype handled)
{
    TRunRecord r(words);
    r.Done = steps.mid(0, handled);
    r.NotRun = steps.mid(handled);
    r.Stopped = true;
    return r;
}

void TRunRecord::tellStopped(const Words &words, qint64 done, qint64 total, const QString &note)
{
    const QString head = QString::fromUtf8(qxwords::Interrupted);
    const QString d = labelled(words.Done, counted(done));
    const QString n = labelled(words.NotRun, counted(std::max<qint64>(0, total - done)));
    qxui::setStatusText(head + QLatin1Char(' ') + d + QStringLiteral("、") + n);
    qxui::Dialogs::message(QStringList{head, d, n, note}.join(QLatin1Char('\n')).trimmed(), QMessageBox::Warning);
}

QString TRunRecord::firstLine(const QString &text)
{
    return TrimSpace(text).section(QLatin1Char('\n'), 0, 0);
}

QString TRunRecord::failureLine(const QString &step, const QString &error)
{
    const QString line = firstLine(CleanMessageText(error));
    return step.isEmpty() ? line : firstLine(step) + QStringLiteral(": ") + line;
}

QString TRunRecord::failureLine(const QString &step, const std::exception &e)
{
    return failureLine(step, qxui::exceptionText(e));
}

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

void TScriptRunWindow::Tell(const TRunRecord &Record, QWidget *Parent)
{
    const bool bad = Record.Errors() > 0 || Record.Undone || Record.Stopped;
    qxui::Dialogs::message(Record.text(), bad ? QMessageBox::Warning : QMessageBox::Information, QMessageBox::Ok,
                           QMessageBox::Ok, Parent);
}

bool TScriptRunWindow::Finish(const TRunRecord &Record, bool Tell)
{
    for (const QString &line : Record.lines())
        AddLine(line);
    Record.tellStatus();
    btnCancel->setText(QString::fromUtf8(qxwords::ExitCaption));
    btnCancel->setFocus();
    FEndProc = true;
    if (FAbandoned) {
        // Closed before the run's end: the log is gone, so the user learns
        // here how the run ended and what the server kept.
        FStopping = false;
        qxui::takeStop();   // an ask the wait never took (it ended first) goes
        const QPointer<QWidget> main = FMainWindow;
        setMainBusy(nullptr);
        if (Tell)
            TScriptRunWindow::Tell(Record, main);
        return true;
    }
    if (Record.Errors() == 0 && !Record.Stopped && qxOption.CloseDDL)
        close();
    return false;
}

void TScriptRunWindow::WaitProc()
{
    // Waits for the window to be closed, not for its deletion: when a
    // deferred deletion is carried out depends on the event loops around.
    QPointer<TScriptRunWindow> self(this);
    while (self && !self->FClosed && self->isVisible()) {
        QEventLoop loop;
        connect(self, &TScriptRunWindow::closed, &loop, &QEventLoop::quit);
        connect(self, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void TScriptRunWindow::reject()
{
    close();
}

void TScriptRunWindow::closeEvent(QCloseEvent *e)
{
    if (FClosed) {
        e->accept();
        return;
    }
    if (!FEndProc) {
        const auto answer = qxui::Dialogs::message(QString::fromUtf8(ScriptRunAskStop), QMessageBox::Question,
                                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this);
        if (answer != QMessageBox::Yes) {
            e->ignore();
            return;
        }
        FEndProc = true;
        FAbandoned = true;
        FDecision = Decision::Abort;
        FClosedAtFailure = FWaitLoop != nullptr;
        if (FWaitLoop)
            FWaitLoop->quit();
        // Asked while a statement waits on the server (the wait lets this
        // window's input through): the statement is cancelled there as Esc
        // would cancel it, and the main window stays disabled, with the
        // wait cursor, until the run has ended (Finish).
        if (qxui::busy()) {
            qxui::askStop();
            FStopping = true;
        }
    }
    FClosed = true;
    Closing();
    if (!FStopping)
        setMainBusy(nullptr);
    e->accept();
    emit closed();
}
