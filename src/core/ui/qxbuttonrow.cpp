#include "core/ui/qxbuttonrow.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout *NewOkCancelRow(QWidget *Dialog, QPushButton *&Ok, QPushButton *&Cancel, const QString &OkText,
                            const QString &OkName, const QString &CancelText)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    Ok = new QPushButton(OkText, Dialog);
    Ok->setObjectName(OkName);
    Ok->setDefault(true);
    Cancel = new QPushButton(CancelText, Dialog);
    Cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(Ok);
    row->addWidget(Cancel);
    return row;
}
