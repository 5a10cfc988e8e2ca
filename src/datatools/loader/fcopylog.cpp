#include "datatools/loader/fcopylog.h"

#include "core/editor/qxmemo.h"
#include "core/ui/qxbuttonrow.h"
#include "platform/base/qxwords.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCopyLog::TfrmCopyLog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCopyLog"));
    setWindowTitle(QString::fromUtf8(qxwords::ScriptRun));
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    txtLog = new TqxMemo(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    layout->addWidget(txtLog, 1);
    layout->addLayout(NewOkRow(this, btnClose, QString::fromUtf8(qxwords::ExitCaption), QStringLiteral("btnClose")));
    // Enter goes to the log, never to the button
    btnClose->setDefault(false);
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmCopyLog::Start()
{
    txtLog->clear();
    show();
    raise();
    activateWindow();
}

void TfrmCopyLog::add(const QString &Line)
{
    txtLog->AppendLine(Line);
}

void TfrmCopyLog::Statement(const QString &File, const QStringList &Lines)
{
    add(QStringLiteral("-- ") + File);
    for (const QString &l : Lines)
        add(l);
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

void TfrmCopyLog::Finish(int Errors, bool Stopped)
{
    add(Stopped ? QStringLiteral("処理を中断しました。") : QString::fromUtf8(qxwords::ScriptRunDone));
    add(QString::fromUtf8(qxwords::ScriptRunErrors).arg(Errors));
    btnClose->setFocus();
}
