/*
 * One constructor builds both dialogs: with withReplace it also makes the replacement field and
 * the two replace buttons, whose pointers stay null in the find dialog. A click on find or replace
 * is passed on as a signal only when there is text to search for, so the receivers never get an
 * empty search from these buttons. Cancel merely hides the window, which is why the entered texts
 * and the check box survive until the next use.
 */
#include "shell/edit/qxfinddlg.h"

#include "platform/base/qxwords.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TqxFindDialog::TqxFindDialog(QWidget *parent, bool withReplace) : QDialog(parent)
{
    setObjectName(withReplace ? QStringLiteral("dlgReplace") : QStringLiteral("dlgFind"));
    setWindowTitle(withReplace ? QStringLiteral("置換") : QString::fromUtf8(qxwords::Search));
    setModal(false);

    auto *fields = new QGridLayout;
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    fields->addWidget(new QLabel(QStringLiteral("検索する文字列(&N):"), this), 0, 0);
    fields->addWidget(txtFind, 0, 1);
    if (withReplace) {
        txtReplace = new QLineEdit(this);
        txtReplace->setObjectName(QStringLiteral("txtReplace"));
        fields->addWidget(new QLabel(QStringLiteral("置換後の文字列(&P):"), this), 1, 0);
        fields->addWidget(txtReplace, 1, 1);
    }
    chkMatchCase = new QCheckBox(QStringLiteral("大文字と小文字を区別する(&C)"), this);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    // Row 2 in both dialogs; the find dialog leaves row 1 empty.
    fields->addWidget(chkMatchCase, 2, 0, 1, 2);

    auto *buttons = new QVBoxLayout;
    btnFindNext = new QPushButton(QStringLiteral("次を検索(&F)"), this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    // Enter in a text field presses this button.
    btnFindNext->setDefault(true);
    buttons->addWidget(btnFindNext);
    connect(btnFindNext, &QPushButton::clicked, this, [this] {
        if (!FindText().isEmpty())
            emit Find();
    });
    if (withReplace) {
        btnReplace = new QPushButton(QStringLiteral("置換して次に(&R)"), this);
        btnReplace->setObjectName(QStringLiteral("btnReplace"));
        btnReplaceAll = new QPushButton(QStringLiteral("すべて置換(&A)"), this);
        btnReplaceAll->setObjectName(QStringLiteral("btnReplaceAll"));
        buttons->addWidget(btnReplace);
        buttons->addWidget(btnReplaceAll);
        connect(btnReplace, &QPushButton::clicked, this, [this] {
            if (!FindText().isEmpty())
                emit Replace(false);
        });
        connect(btnReplaceAll, &QPushButton::clicked, this, [this] {
            if (!FindText().isEmpty())
                emit Replace(true);
        });
    }
    btnCancel = new QPushButton(QString::fromUtf8(qxwords::Cancel), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::hide);
    buttons->addWidget(btnCancel);
    buttons->addStretch();

    auto *top = new QHBoxLayout(this);
    // The stretch of 1 gives the extra width to the fields; the button column keeps its size.
    top->addLayout(fields, 1);
    top->addLayout(buttons);
}

QString TqxFindDialog::FindText() const
{
    return txtFind->text();
}

void TqxFindDialog::SetFindText(const QString &text)
{
    txtFind->setText(text);
    // Selected so that typing replaces the preset text at once.
    txtFind->selectAll();
}

QString TqxFindDialog::ReplaceText() const
{
    // The find dialog has no replacement field and answers an empty string.
    return txtReplace ? txtReplace->text() : QString();
}

bool TqxFindDialog::MatchCase() const
{
    return chkMatchCase->isChecked();
}
