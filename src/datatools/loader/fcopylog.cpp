#include "datatools/loader/fcopylog.h"

#include "core/editor/qxmemo.h"
#include "core/options/qxsub_option.h"
#include "core/ui/qxscriptrun.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qxdialogs.h"
#include "shell/main/fmain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>

// No parent: the main window, and the loader in it, are disabled while the
// window is open, and a child window would be disabled with them.
TfrmCopyLog::TfrmCopyLog() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmCopyLog"));
    txtLog = new TqxMemo(this);
    txtLog->setReadOnly(true);
    BuildScriptRunWindow(this, txtLog, chkErrorStop, btnOK, btnCancel);

    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (FWaitLoop) {
            FDecision = Decision::Continue;
            FWaitLoop->quit();
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

TfrmCopyLog::~TfrmCopyLog()
{
    setMainBusy(false);
}

void TfrmCopyLog::setMainBusy(bool Busy)
{
    if (Busy) {
        FMain = frmMain;
        if (FMain) {
            FMain->setEnabled(false);
            FMain->setCursor(Qt::WaitCursor);
        }
    } else if (FMain) {
        FMain->setEnabled(true);
        FMain->unsetCursor();
        FMain = nullptr;
    }
}

void TfrmCopyLog::Start()
{
    txtLog->clear();
    chkErrorStop->setChecked(true);
    btnOK->setEnabled(false);
    btnCancel->setText(QString::fromUtf8(ScriptRunAbortCaption));
    FEndProc = false;
    FAbandoned = false;
    setMainBusy(true);
    show();
    raise();
    activateWindow();
}

void TfrmCopyLog::add(const QString &Line)
{
    txtLog->AppendLine(Line);
}

void TfrmCopyLog::Statement(const QString &File, const QStringList &Lines, bool Between)
{
    add(QStringLiteral("-- ") + File);
    for (const QString &l : Lines)
        add(l);
    // between two copies: painted, and the box and the buttons answer
    if (Between)
        QCoreApplication::processEvents();
}

void TfrmCopyLog::Done(qint64 Rows)
{
    add(QString::fromUtf8(qxwords::EndedNormally) + QStringLiteral(" COPY ") + QString::number(Rows));
    add(QString());
}

void TfrmCopyLog::Failed(const QString &Message)
{
    add(QString::fromUtf8(qxwords::EndedWithError));
    for (const QString &l : Message.split(QLatin1Char('\n')))
        add(l);
    add(QString());
}

bool TfrmCopyLog::GoOn()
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

void TfrmCopyLog::Finish(int Errors, bool Stopped)
{
    add(Stopped ? QStringLiteral("処理を中断しました。") : QString::fromUtf8(qxwords::ScriptRunDone));
    add(QString::fromUtf8(qxwords::ScriptRunErrors).arg(Errors));
    btnCancel->setText(QString::fromUtf8(qxwords::ExitCaption));
    btnCancel->setFocus();
    FEndProc = true;
    if (Errors == 0 && !Stopped && qxOption.CloseDDL)
        close();
}

void TfrmCopyLog::WaitProc()
{
    while (isVisible()) {
        QEventLoop loop;
        connect(this, &TfrmCopyLog::closed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void TfrmCopyLog::reject()
{
    close();
}

void TfrmCopyLog::closeEvent(QCloseEvent *e)
{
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
        if (FWaitLoop)
            FWaitLoop->quit();
    }
    setMainBusy(false);
    e->accept();
    emit closed();
}
