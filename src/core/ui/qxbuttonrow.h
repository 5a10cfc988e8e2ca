#pragma once
// The row of buttons at the foot of a dialog.

#include "platform/base/qxwords.h"

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// A new row, right-aligned: `Ok` (OkText, object name OkName, the default
// button) and `Cancel` (CancelText, btnCancel), both children of Dialog.
// Further buttons go in with insertWidget/addWidget; the caller wires the
// clicks and adds the row to the dialog's layout.
QHBoxLayout *NewOkCancelRow(QWidget *Dialog, QPushButton *&Ok, QPushButton *&Cancel,
                            const QString &OkText = QStringLiteral("OK"),
                            const QString &OkName = QStringLiteral("btnOk"),
                            const QString &CancelText = QString::fromUtf8(qxwords::Cancel));
// The same row with `Ok` alone, for a dialog that only shows something.
QHBoxLayout *NewOkRow(QWidget *Dialog, QPushButton *&Ok, const QString &OkText = QStringLiteral("OK"),
                      const QString &OkName = QStringLiteral("btnOk"));
