/*
 * Builds a checklist with one unticked row per caption and, once accepted, turns the ticked rows
 * back into file names. ShowWindow owns the dialog for the length of the call and matches rows to
 * names by position alone, so Files and Captions must be in the same order. Nothing is deleted
 * here: the caller gets the names.
 */
#include "admin/stats/fstatlist.h"

#include "core/ui/qxbuttonrow.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qximages.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmStatList::TfrmStatList(QWidget *AOwner, const QStringList &Captions) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmStatList"));
    setWindowTitle(QStringLiteral("データベース統計履歴の削除"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    qxui::setWindowImage(this, 86);
    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("削除したい履歴にチェックを入れ、削除ボタンを押してください。"), this));
    lstFile = new QListWidget(this);
    lstFile->setObjectName(QStringLiteral("lstFile"));
    lstFile->setMinimumSize(352, 317);
    for (const QString &c : Captions) {
        auto *item = new QListWidgetItem(c, lstFile);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    root->addWidget(lstFile, 1);
    // Return answers 削除 (the button the dialog has always made its default,
    // the first after the list), Esc answers 閉じる.
    root->addLayout(NewOkCancelRow(this, btnOk, btnCancel, QString::fromUtf8(qxwords::DeleteCaption),
                                   QStringLiteral("btnOk"), QString::fromUtf8(qxwords::CloseCaption)));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmStatList::ShowWindow(QWidget *AOwner, const QStringList &Files, const QStringList &Captions,
                              QStringList &Marked)
{
    auto dlg = std::make_unique<TfrmStatList>(AOwner, Captions);
    if (qxui::Dialogs::exec(dlg.get()) != QDialog::Accepted)
        return false;
    // Emptied only after acceptance, so closing the dialog leaves the caller's list untouched;
    // accepting with no tick gives true and an empty list.
    Marked.clear();
    // The second bound covers fewer names than captions. With Files a, b, c and rows 0 and 2
    // ticked, Marked becomes a, c.
    for (int i = 0; i < dlg->lstFile->count() && i < Files.size(); ++i)
        if (dlg->lstFile->item(i)->checkState() == Qt::Checked)
            Marked << Files.at(i);
    return true;
}
