/*
 * Builds the button row in one place: the two-button form takes the finished one-button row and
 * appends Cancel, so both share alignment and default button.
 */
#include "core/ui/qxbuttonrow.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout *NewOkRow(QWidget *Dialog, QPushButton *&Ok, const QString &OkText, const QString &OkName)
{
    auto *row = new QHBoxLayout;
    // The stretch is item 0: a button inserted at index 1 sits just left of Ok.
    row->addStretch(1);
    Ok = new QPushButton(OkText, Dialog);
    Ok->setObjectName(OkName);
    Ok->setDefault(true);
    row->addWidget(Ok);
    return row;
}

QHBoxLayout *NewOkCancelRow(QWidget *Dialog, QPushButton *&Ok, QPushButton *&Cancel, const QString &OkText,
                            const QString &OkName, const QString &CancelText)
{
    QHBoxLayout *row = NewOkRow(Dialog, Ok, OkText, OkName);
    Cancel = new QPushButton(CancelText, Dialog);
    Cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(Cancel);
    return row;
}
