/*
 * Shows a batch of SQL statements in a modal dialog and reports whether the caller may go on and
 * run them. ShowWindow keeps the joined statements in FRunText and puts a password-masked copy in
 * the memo, so the text displayed and the text that runs can differ. btnSaveClick computes the
 * mask again from FRunText to tell whether the memo still holds that copy, and picks the text to
 * write accordingly. FRunText must therefore stay as it is while the dialog is open.
 */
#include "editors/ddlrun/fddlpreview.h"

#include "core/ui/qxbuttonrow.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_sqllines.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxtextfile.h"
#include "shell/forms/qxwinpos.h"
#include "ddl/role.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDDLPreview::TfrmDDLPreview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDDLPreview"));
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    txtLog = new TqxMemo(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    layout->addWidget(txtLog, 1);
    chkModifySource = new QCheckBox(QStringLiteral("ソースを変更可能にする"), this);
    chkModifySource->setObjectName(QStringLiteral("chkModifySource"));
    auto *buttons = NewOkCancelRow(this, btnOK, btnCancel, QStringLiteral("開始(&E)"), QStringLiteral("btnOK"));
    buttons->insertWidget(0, chkModifySource);
    btnSave = new QPushButton(QStringLiteral("&SQL出力"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Inserted at the position of the cancel button, which moves one place on, so the order
    // becomes start, save, cancel.
    buttons->insertWidget(buttons->indexOf(btnCancel), btnSave);
    setTabOrder(btnOK, btnSave);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, [this] { qxui::guarded([this] { btnSaveClick(); }); });
    connect(chkModifySource, &QCheckBox::toggled, this, [this](bool on) { txtLog->setReadOnly(!on); });
}

TfrmDDLPreview::~TfrmDDLPreview() = default;

bool TfrmDDLPreview::ShowWindow(QStringList &ASQL, const QString &Schema, const QString &ObjName)
{
    // The caller's list is left untouched here, so with the option off the statements run exactly
    // as they were built.
    if (!qxOption.ShowDDL)
        return true;
    TfrmDDLPreview dlg(qApp ? qApp->activeWindow() : nullptr);
    dlg.chkModifySource->hide();
    dlg.FSchema = Schema;
    dlg.FObjName = ObjName;
    // the names in their caption form, so that twins and dotted names
    // read apart
    dlg.setWindowTitle(Schema.isEmpty() ? CaptionName(ObjName) + QStringLiteral(" のコンパイル")
                                        : CaptionName(Schema) + QLatin1Char('.') + CaptionName(ObjName)
                                              + QStringLiteral(" のコンパイル"));
    LoadWindowPos(&dlg, QStringLiteral("SQLPREVIEW"));
    ApplyEditorSetting(dlg.txtLog);
    // passwords show masked, while the statements run as they were built;
    // a file saved from here holds what runs (a verifier, never the mask,
    // which would set the password to the mask's asterisks)
    dlg.FRunText = ASQL.join(QLatin1Char('\n'));
    const QString shown = ddl::maskPasswords(dlg.FRunText);
    dlg.txtLog->setText(shown);
    dlg.txtLog->setReadOnly(true);
    const bool ok = qxui::Dialogs::exec(&dlg) == QDialog::Accepted;
    // The memo holds masked text, so it is read back only when it differs from what was put in;
    // copying it back regardless would put the asterisks into the statements that run. On Cancel
    // the list keeps its contents too.
    if (ok && dlg.txtLog->text() != shown)
        ASQL = SqlTextLines(dlg.txtLog->text());
    SaveWindowPos(&dlg, QStringLiteral("SQLPREVIEW"));
    return ok;
}

void TfrmDDLPreview::btnSaveClick()
{
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::SaveFile;
    req.text = QStringLiteral("SQL文の保存");
    req.parent = this;
    req.directory = qxOption.FileDir.isEmpty() ? DocumentDir : qxOption.FileDir;
    // Without a schema the proposal is the bare name: emp.sql, and not .emp.sql; with the schema
    // public it is public.emp.sql.
    const QString base = FSchema.isEmpty() ? FObjName : FSchema + QLatin1Char('.') + FObjName;
    req.fileName = RemoveFileNameChars(base + QStringLiteral(".sql"));
    req.filter = QString::fromUtf8(qxwords::SqlFileFilter);
    const qxui::DialogAnswer ans = qxui::Dialogs::ask(req);
    if (ans.paths.isEmpty())
        return;
    QString path = ans.paths.first();
    // A name without a suffix gets one: report becomes report.sql, while report.txt stays as
    // chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".sql");
    // the text as it runs, unless the user edited it here; a password that
    // is not yet a verifier never goes into a file
    const QString shown = ddl::maskPasswords(FRunText);
    const QString text = txtLog->text() == shown ? ddl::maskClearPasswords(FRunText) : txtLog->text();
    qxtext::writeTextFile(path, qxtext::joinLines(text.split(QLatin1Char(0x0a))), GetFileEncoding(), true);
    // Reached only when the write did not throw, so the message never follows a failed save.
    qxui::Dialogs::message(QStringLiteral("SQL文の保存が完了しました。"), QMessageBox::Information);
}
