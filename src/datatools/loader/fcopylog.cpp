/*
 * Shows a loader run as text: Start empties and opens the window, then each copy calls Statement
 * followed by Done or Failed, while the handling of stop and continue comes from the base class.
 */
#include "datatools/loader/fcopylog.h"

#include "core/editor/qxmemo.h"
#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"

#include <QCoreApplication>

// Delegates so that the base class and txtLog get the same memo.
TfrmCopyLog::TfrmCopyLog() : TfrmCopyLog(new TqxMemo) {}

TfrmCopyLog::TfrmCopyLog(TqxMemo *Log) : TScriptRunWindow(Log), txtLog(Log)
{
    setObjectName(QStringLiteral("frmCopyLog"));
    txtLog->setReadOnly(true);
}

TfrmCopyLog::~TfrmCopyLog() = default;

void TfrmCopyLog::Start()
{
    txtLog->clear();
    StartRun(frmMain);
    show();
    raise();
    activateWindow();
}

void TfrmCopyLog::AddLine(const QString &Line)
{
    txtLog->AppendLine(Line);
}

// Processing events may let the user abandon the run, so the caller has to check Abandoned again
// afterwards.
void TfrmCopyLog::Statement(const QString &File, const QStringList &Lines, bool Between)
{
    AddLine(QStringLiteral("-- ") + File);
    for (const QString &l : Lines)
        AddLine(l);
    // between two copies: painted, and the box and the buttons answer
    if (Between)
        QCoreApplication::processEvents();
}

void TfrmCopyLog::Done(qint64 Rows)
{
    AddLine(QString::fromUtf8(qxwords::EndedNormally) + QStringLiteral(" COPY ") + QString::number(Rows));
    AddLine(QString());
}

void TfrmCopyLog::Failed(const QString &Message)
{
    AddLine(QString::fromUtf8(qxwords::EndedWithError));
    for (const QString &l : Message.split(QLatin1Char('\n')))
        AddLine(l);
    AddLine(QString());
}
