/*
 * Builds the dialog that collects the settings for writing an SQL result to a workbook, and moves
 * them between its fields and qxOption. The constructor creates the widgets, connects the buttons
 * and then fills the fields from the options. OK checks the input first and stores the options
 * only when everything has passed, so Cancel or a failed check leaves them as they were. Rows and
 * columns count from 0 in the options, but from 1 on screen and in StartRow and StartCol.
 */
#include "data/excel/fxlssql.h"

#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "core/ui/qxbuttonrow.h"
#include "platform/ui/qxdialogs.h"
#include "core/options/qxsub_option.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/xlsx/xlsx.h"

QString ExcelDialogFilter()
{
    return ExcelFileFilter + QString::fromUtf8(qxwords::AllFilesFilterTail);
}

namespace {

QString dropTrailingBackslash(QString s)
{
    if (s.endsWith(QLatin1Char('\\')))
        s.chop(1);
    return s;
}

// Each button's id is its place in items, and the code that loads and stores the options relies on
// those ids, so reordering the captions changes what a choice means. The box belongs to owner and
// the button group to the box, so Qt deletes them along with the dialog.
QButtonGroup *radioGroup(QWidget *owner, const QString &title, const QString &name, const QStringList &items,
                         QBoxLayout *into, bool horizontal)
{
    auto *box = new QGroupBox(title, owner);
    box->setObjectName(name);
    QBoxLayout *l = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    group->setObjectName(name);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), box);
        group->addButton(b, i);
        l->addWidget(b);
    }
    into->addWidget(box);
    return group;
}

} // namespace

TfrmXlsSQL::TfrmXlsSQL(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmXlsSQL"));
    setWindowTitle(QStringLiteral("EXCEL出力(SQL結果)"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    auto *root = new QVBoxLayout(this);

    auto *files = new QGridLayout;
    // Sets the member passed as edit, and the button member too when one is given; the sheet name
    // has nothing to browse for and passes null.
    auto fileRow = [&](int row, const QString &label, const QString &name, QLineEdit *&edit, QPushButton **button) {
        files->addWidget(new QLabel(label, this), row, 0);
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        files->addWidget(edit, row, 1);
        // The button's object name comes from the field's: txtSaveFile loses its first three
        // letters and becomes btnSaveFile. Auto-default is switched off so that Enter in a field
        // doesn't open the picker.
        if (button) {
            *button = new QPushButton(QStringLiteral("..."), this);
            (*button)->setObjectName(QStringLiteral("btn") + name.mid(3));
            (*button)->setAutoDefault(false);
            files->addWidget(*button, row, 2);
        }
    };
    fileRow(0, QStringLiteral("保存ファイル名"), QStringLiteral("txtSaveFile"), txtSaveFile, &btnSaveFile);
    fileRow(1, QStringLiteral("シート名"), QStringLiteral("txtSheet"), txtSheet, nullptr);
    fileRow(2, QString::fromUtf8(qxwords::FormFile), QStringLiteral("txtFormFile"), txtFormFile, &btnFormFile);
    root->addLayout(files);

    auto *middle = new QHBoxLayout;
    auto *start = new QGroupBox(QStringLiteral("開始位置"), this);
    auto *sl = new QHBoxLayout(start);
    sl->addWidget(new QLabel(QString::fromUtf8(qxwords::Digits), start));
    cmbColumn = new QComboBox(start);
    cmbColumn->setObjectName(QStringLiteral("cmbColumn"));
    // Column 1 is added first, so the combo's index is the column number less one. 256 is the
    // column limit of the .xls format.
    for (int c = 1; c <= 256; ++c)
        cmbColumn->addItem(xlsx::columnName(c));
    sl->addWidget(cmbColumn);
    sl->addWidget(new QLabel(QString::fromUtf8(qxwords::Row), start));
    txtRow = new QLineEdit(start);
    txtRow->setObjectName(QStringLiteral("txtRow"));
    sl->addWidget(txtRow);
    middle->addWidget(start);
    rdoExcel = radioGroup(this, QStringLiteral("出力方向"), QStringLiteral("rdoExcel"),
                          {QString::fromUtf8(qxwords::Vertical), QString::fromUtf8(qxwords::Horizontal)}, middle, false);
    rdoExcelTitle = radioGroup(this, QString::fromUtf8(qxwords::ColumnTitleOutput), QStringLiteral("rdoExcelTitle"),
                               {QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QString::fromUtf8(qxwords::NoOutput)},
                               middle, false);
    root->addLayout(middle);

    chkRefresh = new QCheckBox(QString::fromUtf8(qxwords::RereadBeforeOutput), this);
    chkRefresh->setObjectName(QStringLiteral("chkRefresh"));
    root->addWidget(chkRefresh);

    // Creates btnOk and btnCancel, so it has to come before the connections below.
    root->addLayout(NewOkCancelRow(this, btnOk, btnCancel, QString::fromUtf8(qxwords::Start)));

    connect(btnOk, &QPushButton::clicked, this, &TfrmXlsSQL::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmXlsSQL::btnCancelClick);
    connect(btnSaveFile, &QPushButton::clicked, this, &TfrmXlsSQL::btnSaveFileClick);
    connect(btnFormFile, &QPushButton::clicked, this, &TfrmXlsSQL::btnFormFileClick);

    txtSheet->setText(qxOption.ExcelSheet);
    txtFormFile->setText(qxOption.ExcelForm);
    // A stored mode other than 1 selects the first button, so one direction is always chosen.
    if (QAbstractButton *b = rdoExcel->button(qxOption.ExcelMode == 1 ? 1 : 0))
        b->setChecked(true);
    // The stored title mode is used directly as a button id; a number outside 0 to 2 falls back to
    // the first button.
    if (QAbstractButton *b = rdoExcelTitle->button(int(qxOption.ExcelTitle) >= 0 && int(qxOption.ExcelTitle) <= 2
                                                       ? int(qxOption.ExcelTitle) : 0))
        b->setChecked(true);
    chkRefresh->setChecked(qxOption.ExcelRefresh);
    txtRow->setText(QString::number(qxOption.ExcelTop + 1));
    // A stored column outside 0 to 255 falls back to the first column.
    cmbColumn->setCurrentIndex(qxOption.ExcelLeft >= 0 && qxOption.ExcelLeft < 256 ? qxOption.ExcelLeft : 0);
}

// Reads the field as it stands and gives 0 when it holds no number; the range 1 to 65536 is
// certain only after OK has accepted it.
int TfrmXlsSQL::StartRow() const
{
    return txtRow->text().trimmed().toInt();
}

int TfrmXlsSQL::StartCol() const
{
    return cmbColumn->currentIndex() + 1;
}

// Each failed check returns with the dialog still open, so the user can correct the field and
// press OK again.
void TfrmXlsSQL::btnOkClick()
{
    bool ok = false;
    const int row = txtRow->text().trimmed().toInt(&ok);
    // 65536 is the row limit of the .xls format. ok is tested as well, since toInt gives 0 for
    // text that is no number.
    if (!ok || row < 1 || row > 65536) {
        qxui::Dialogs::message(QStringLiteral("行は 1 ～ 65536 の範囲で指定して下さい。"), QMessageBox::Warning,
                               QMessageBox::Ok, QMessageBox::NoButton, this);
        txtRow->setFocus();
        return;
    }
    const QString form = txtFormFile->text();
    // The form file is optional, so an empty field passes; a folder of that name doesn't.
    if (!form.isEmpty() && !QFileInfo(form).isFile()) {
        qxui::Dialogs::message(form + QString::fromUtf8(qxwords::DoesNotExist), QMessageBox::Warning, QMessageBox::Ok,
                               QMessageBox::NoButton, this);
        txtFormFile->setFocus();
        return;
    }
    const QString file = txtSaveFile->text();
    // No is the default button, and any answer but Yes goes back to the dialog without storing
    // anything.
    if (QFileInfo::exists(file)
        && qxui::Dialogs::message(file + QStringLiteral(" はすでに存在します。\n上書きしますか？"), QMessageBox::Warning,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this)
               != QMessageBox::Yes)
        return;
    // From here on nothing can fail, so the options change together. The save file name isn't
    // among them and stays in its field.
    qxOption.ExcelSheet = txtSheet->text();
    qxOption.ExcelForm = form;
    // Anything but id 1 is stored as 0, including the -1 that checkedId gives when no button is
    // checked.
    qxOption.ExcelMode = rdoExcel->checkedId() == 1 ? 1 : 0;
    const int title = rdoExcelTitle->checkedId();
    qxOption.ExcelTitle = title == 1 ? tmComment : title == 2 ? tmNone : tmColumnName;
    qxOption.ExcelRefresh = chkRefresh->isChecked();
    // Row 1 on screen is stored as 0; the constructor adds the one back.
    qxOption.ExcelTop = row - 1;
    qxOption.ExcelLeft = cmbColumn->currentIndex();
    // Comes last, so whoever sees the dialog accepted finds the options already updated.
    accept();
}

void TfrmXlsSQL::btnCancelClick()
{
    reject();
}

void TfrmXlsSQL::btnSaveFileClick()
{
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::SaveFile;
    req.fileName = dropTrailingBackslash(txtSaveFile->text());
    req.filter = ExcelDialogFilter();
    req.parent = this;
    const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
    if (a.paths.isEmpty())
        return;
    QString name = a.paths.first();
    const QString ext = QFileInfo(name).suffix();
    const QString upper = QLatin1Char('.') + ext.trimmed().toUpper();
    // Another ending counts as part of the name and is kept: sales.q1 becomes sales.q1.xlsx when
    // ExcelExt is .xlsx. The comparison ignores case, so A.xls stays as it is.
    if (ext.isEmpty() || (upper != QLatin1String(".XLSX") && upper != QLatin1String(".XLS")))
        name += qxOption.ExcelExt;
    // The name may now differ from the one picked, which is why the check for an existing file is
    // made on OK.
    txtSaveFile->setText(name);
}

void TfrmXlsSQL::btnFormFileClick()
{
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::OpenFile;
    req.fileName = dropTrailingBackslash(txtFormFile->text());
    req.filter = ExcelDialogFilter();
    req.parent = this;
    const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
    // Cancelling the picker gives no path, and the field keeps its text.
    if (!a.paths.isEmpty())
        txtFormFile->setText(a.paths.first());
}
