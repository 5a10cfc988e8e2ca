#include "core/ui/qxscriptrun.h"

#include "core/options/qxsub_option.h"
#include "core/ui/qxbuttonrow.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"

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

void TScriptRunWindow::Tell(const TRunRecord &Record, QWidget *Parent)
{
    qxui::Dialogs::message(Record.messageText(true), Record.Bad() ? QMessageBox::Warning : QMessageBox::Information,
                           QMessageBox::Ok, QMessageBox::Ok, Parent);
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
