#pragma once
// What every window that runs a script and logs it shares: its foot, and the
// question asked when it is closed before the run's end.

#include "core/ui/qxbuttonrow.h"
#include "platform/base/qxwords.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The caption of the button that ends a run before its end.
inline constexpr char ScriptRunAbortCaption[] = "中止(&A)";
// Asked when a run's window is closed while the run goes on.
inline constexpr char ScriptRunAskStop[] = "処理を中断しますか？";

// The foot of a script-run window: the box "エラー発生時に処理を中断する"
// (chkErrorStop, ticked), "継続(&U)" (btnOK, disabled until a run stops at
// a failure) and "中止(&A)" (btnCancel). Enter goes to the log above, never
// to a button.
inline QHBoxLayout *NewScriptRunRow(QWidget *Dialog, QCheckBox *&ErrorStop, QPushButton *&Continue,
                                    QPushButton *&Abort)
{
    QHBoxLayout *row = NewOkCancelRow(Dialog, Continue, Abort, QStringLiteral("継続(&U)"), QStringLiteral("btnOK"),
                                      QString::fromUtf8(ScriptRunAbortCaption));
    ErrorStop = new QCheckBox(QStringLiteral("エラー発生時に処理を中断する"), Dialog);
    ErrorStop->setObjectName(QStringLiteral("chkErrorStop"));
    ErrorStop->setChecked(true);
    row->insertWidget(0, ErrorStop);
    Continue->setDefault(false);
    Continue->setAutoDefault(false);
    Continue->setEnabled(false);
    Abort->setAutoDefault(false);
    return row;
}

// Lays out a script-run window: its caption and first size, the log the
// caller made (named txtLog here) filling it and the foot of
// NewScriptRunRow below.
inline void BuildScriptRunWindow(QDialog *Dialog, QWidget *Log, QCheckBox *&ErrorStop, QPushButton *&Continue,
                                 QPushButton *&Abort)
{
    Dialog->setWindowTitle(QString::fromUtf8(qxwords::ScriptRun));
    Dialog->resize(640, 420);
    auto *layout = new QVBoxLayout(Dialog);
    Log->setObjectName(QStringLiteral("txtLog"));
    layout->addWidget(Log, 1);
    layout->addLayout(NewScriptRunRow(Dialog, ErrorStop, Continue, Abort));
}
