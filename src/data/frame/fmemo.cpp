/*
 * Opens a modal editor over a string the caller owns and writes the text back when the user
 * accepts it. ShowWindow builds the dialog on the stack; the constructor sets up the editor and
 * restores the stored size and position, and showEvent places the caret once the text is in. After
 * the dialog loop ends, the placement is saved whatever the answer was, then the result code goes
 * back to the caller.
 */
#include "data/frame/fmemo.h"

#include "shell/main/fmain.h"
#include "core/ui/qxbuttonrow.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString windowKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\COMMENT");
}
} // namespace

TfrmMemo::TfrmMemo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMemo"));
    setWindowTitle(QStringLiteral("文字列の編集"));
    qxui::setWindowImage(this, 93);
    auto *layout = new QVBoxLayout(this);
    txtComment = new TqxMemo(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    ApplyEditorSetting(txtComment);
    txtComment->setWrapMode(QsciScintilla::WrapNone);
    layout->addWidget(txtComment, 1);
    layout->addLayout(NewOkCancelRow(this, btnOk, btnCancel));
    // Enter is the memo's own new line, never a button's click
    btnOk->setDefault(false);
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    resize(392, 266 + 40);
    loadPlacement();
}

void TfrmMemo::loadPlacement()
{
    TqxRegistry reg;
    // Without a stored key the default size from the constructor stays and the position is left to
    // Qt.
    if (!reg.OpenKeyReadOnly(windowKey()))
        return;
    const QRect g = geometry();
    const int w = reg.GetInteger(QStringLiteral("Width"), g.width());
    const int h = reg.GetInteger(QStringLiteral("Height"), g.height());
    resize(w, h);
    // The position is restored as a pair; with one half missing the dialog is not moved at all.
    if (reg.ValueExists(QStringLiteral("Left")) && reg.ValueExists(QStringLiteral("Top")))
        move(reg.GetInteger(QStringLiteral("Left"), g.left()), reg.GetInteger(QStringLiteral("Top"), g.top()));
}

void TfrmMemo::savePlacement()
{
    TqxRegistry reg;
    if (!reg.OpenKey(windowKey(), true))
        return;
    const QRect g = geometry();
    reg.WriteInteger(QStringLiteral("Left"), g.left());
    reg.WriteInteger(QStringLiteral("Top"), g.top());
    reg.WriteInteger(QStringLiteral("Width"), g.width());
    reg.WriteInteger(QStringLiteral("Height"), g.height());
}

void TfrmMemo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The caret goes to the end of the text.
    int line = 0, index = 0;
    txtComment->lineIndexFromPosition(txtComment->length(), &line, &index);
    txtComment->setCursorPosition(line, index);
    txtComment->setFocus();
}

int TfrmMemo::ShowWindow(QString &AComment)
{
    TfrmMemo dlg(frmMain);
    dlg.txtComment->setText(AComment);
    int result = qxui::Dialogs::exec(&dlg);
    // Esc or the title bar's close button ends a QDialog with 0, which counts as Cancel here, so
    // callers see just 1 or 2.
    if (result != 1)
        result = 2;
    if (result == 1)
        AComment = dlg.txtComment->text();
    dlg.savePlacement();
    return result;
}
