/*
 * Lets the user choose an archive and what to take from it, and turns the choices into runs of
 * pg_restore. ShowWindow builds the window, then fills it from the shared record ImpOption in a
 * fixed order, because several setters clear what others fill in. The change handlers keep
 * dependent controls consistent: format, job number and single transaction limit one another, and
 * a new mode, file or session empties the target list. btnExecClick checks the input, asks, writes
 * the controls back to ImpOption and calls ExecRestore, which builds the argument lists from that
 * record and the target list.
 */
#include "datatools/backup/fimp.h"

#include "core/ui/qxnamebox.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "shell/options/qxradiogroup.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/forms/qxforms.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_text.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Handed both to the base constructor and to FindOpen in ShowWindow, so the two places must keep
// using the same text. The visible window title is a separate string.
const QString kCaption = QStringLiteral("リストア");

// Reads back the lists btnExecClick stores, where each entry ends in CR LF. Splitting "a\r\nb\r\n"
// gives "a", "b" and an empty piece, and only that last piece is dropped. Blank entries in between
// stay, so line i of the schema list still matches line i of the table list. An empty text gives
// an empty list.
QStringList lines(const QString &text)
{
    QStringList out = text.split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

// Makes the controls and wiring but loads no options; ShowWindow does that afterwards. The target
// list also has no columns until modeChanged has run.
TfrmImp::TfrmImp(TfrmObject *AOwner) : TfrmToolBase(AOwner, kCaption, QStringLiteral("IMP"), 668, 568)
{
    setObjectName(QStringLiteral("frmImp"));
    setWindowTitle(QStringLiteral("　リストア"));
    build();
    connect(btnExec, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnExecClick(); }); });
    FormCreated();
    SetFormImage(this, 8);
}

void TfrmImp::build()
{
    auto *v = new QVBoxLayout(tabSelect);
    auto *top = new QGridLayout;
    rdoFormat = new TqxRadioGroup(QString::fromUtf8(qxwords::Format),
                                  {QStringLiteral("custom or tar"), QStringLiteral("directory")}, tabSelect, 2);
    rdoFormat->setObjectName(QStringLiteral("rdoFormat"));
    top->addWidget(rdoFormat, 0, 0, 1, 2);
    auto *lblJob = new QLabel(QStringLiteral("ジョブ番号"), tabSelect);
    txtJobNo = new TqxNumEdit(tabSelect);
    txtJobNo->setObjectName(QStringLiteral("txtJobNo"));
    txtJobNo->setAllowMinus(true);
    txtJobNo->setMaxLength(5);
    lblJob->setBuddy(txtJobNo);
    top->addWidget(lblJob, 0, 2);
    top->addWidget(txtJobNo, 0, 3);
    auto *lblRole = new QLabel(QString::fromUtf8(qxwords::RoleName), tabSelect);
    lblRole->setBuddy(cmbRoleName);
    top->addWidget(lblRole, 1, 2);
    top->addWidget(cmbRoleName, 1, 3);
    // the role box is made with the window, before this page's controls:
    // Tab comes to it where it stands, under the job number
    QWidget::setTabOrder(txtJobNo, cmbRoleName);
    v->addLayout(top);
    rdoMode = new TqxRadioGroup(QStringLiteral(" リストア方法 "),
                                {QString::fromUtf8(qxwords::ConnectedDatabase), QString::fromUtf8(qxwords::SchemaSelection),
                                 QString::fromUtf8(qxwords::TableSelection)},
                                tabSelect, 3);
    rdoMode->setObjectName(QStringLiteral("rdoMode"));
    // Set before the signals are connected, so it does not run modeChanged. ShowWindow replaces it
    // with the stored mode and calls modeChanged itself.
    rdoMode->SetItemIndex(1);
    // As high as its buttons, also when the schema group below is hidden.
    rdoMode->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    v->addWidget(rdoMode);
    auto *fileRow = new QHBoxLayout;
    lblImpFile = new QLabel(QString::fromUtf8(qxwords::FileName), tabSelect);
    lblImpFile->setObjectName(QStringLiteral("lblImpFile"));
    txtImpFile = new TqxStrEdit(tabSelect);
    txtImpFile->setObjectName(QStringLiteral("txtImpFile"));
    lblImpFile->setBuddy(txtImpFile);
    btnImpFile = new QToolButton(tabSelect);
    btnImpFile->setObjectName(QStringLiteral("btnImpFile"));
    btnImpFile->setText(QStringLiteral("..."));
    fileRow->addWidget(lblImpFile);
    fileRow->addWidget(txtImpFile, 1);
    fileRow->addWidget(btnImpFile);
    v->addLayout(fileRow);

    grpSchema = new QGroupBox(QStringLiteral(" 対象スキーマ指定 "), tabSelect);
    grpSchema->setObjectName(QStringLiteral("grpSchema"));
    auto *g = new QGridLayout(grpSchema);
    // The restore program matches -n and -t against the names as stored,
    // capitals included: a schema picked from the entries stays whole,
    // blanks at its ends included, and a typed schema or table is the name
    // the server would read for it (a name with capitals or blanks at its
    // ends typed in double quotes).
    cmbSchema = new TNameBox(grpSchema, TNameBox::Keys::Plain);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->setEditable(true);
    cmbSchema->setInsertPolicy(QComboBox::NoInsert);
    // The entries are fetched each time the list is dropped down, so they follow the session the
    // window is on at that moment. With no session the old entries stay.
    cmbSchema->OnDropDown = [this] {
        if (!OwnerForm())
            return;
        QStringList names;
        OwnerForm()->GetSchemaInfo(names, false);
        names.sort();
        SetNames(cmbSchema, names);
    };
    txtFromTable = new QLineEdit(grpSchema);
    txtFromTable->setObjectName(QStringLiteral("txtFromTable"));
    btnAddUser = new QToolButton(grpSchema);
    btnAddUser->setObjectName(QStringLiteral("btnAddUser"));
    btnAddUser->setText(QString::fromUtf8(qxwords::Add));
    btnDelUser = new QToolButton(grpSchema);
    btnDelUser->setObjectName(QStringLiteral("btnDelUser"));
    btnDelUser->setText(QStringLiteral("取消"));
    lstSchema = new TqxListView(grpSchema);
    lstSchema->setObjectName(QStringLiteral("lstSchema"));
    lstSchema->setMultiSelect(true);
    lstSchema->setSortID(0);
    lstSchema->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShowNamesWhole(lstSchema);
    g->addWidget(cmbSchema, 0, 0);
    g->addWidget(txtFromTable, 0, 1);
    g->addWidget(btnAddUser, 0, 2);
    g->addWidget(btnDelUser, 0, 3);
    g->addWidget(lstSchema, 1, 0, 1, 4);
    v->addWidget(grpSchema, 1);
    // Without the schema group the space left stays at the bottom.
    v->addStretch();

    // The check boxes are created here through the addresses of the member pointers. The toggled
    // connection on chkTransaction further down therefore has to come after this call.
    BuildOptionGroups({"リストアするオブジェクト ",
                       {},
                       "リストアから除外するオブジェクト ",
                       {},
                       "クエリー実行",
                       {{&chkClean, "chkClean", "リストア前にオブジェクトをクリア"},
                        {&chkTransaction, "chkTransaction", "単一トランザクション"}},
                       {{&chkNoData, "chkNoData", "テーブル作成失敗のデータはリストアしない"}},
                       {{&chkError, "chkError", "エラー発生時処理を終了"}}});
    FinishOptionPage(QStringLiteral("txtImpPgm"), QStringLiteral("pg_restore"));

    connect(rdoFormat, &TqxRadioGroup::Clicked, this, [this] { formatChanged(); });
    connect(txtJobNo, &QLineEdit::textChanged, this, [this] { jobChanged(); });
    // Same condition as in formatChanged: the job number can be edited only for the file format
    // and without a single transaction. pg_restore does not accept a single transaction together
    // with several jobs.
    connect(chkTransaction, &QCheckBox::toggled, this, [this](bool on) {
        txtJobNo->setEnabled(!on && rdoFormat->ItemIndex() == 0);
    });
    connect(rdoMode, &TqxRadioGroup::Clicked, this, [this] { modeChanged(); });
    // The chosen entries belong to one archive, so any change of the path drops them. Code that
    // sets both must set the path first and add the rows after it, as ShowWindow does.
    connect(txtImpFile, &QLineEdit::textChanged, this, [this] { lstSchema->ClearItems(); });
    connect(btnAddUser, &QToolButton::clicked, this, [this] { btnAddUserClick(); });
    connect(btnDelUser, &QToolButton::clicked, this, [this] {
        for (TqxListItem *item : lstSchema->SelectedItems())
            lstSchema->DeleteItem(item);
    });
    // Asks for a folder in directory format and for a file otherwise, starting from the current
    // text. A cancelled dialog returns no paths and leaves the text alone; a different path also
    // empties the target list through textChanged.
    connect(btnImpFile, &QToolButton::clicked, this, [this] {
        qxui::DialogRequest r;
        r.parent = this;
        if (rdoFormat->ItemIndex() == 1) {
            r.kind = qxui::DialogKind::Folder;
            r.text = QString::fromUtf8(qxwords::ChooseFolder);
            r.directory = txtImpFile->text();
        } else {
            r.kind = qxui::DialogKind::OpenFile;
            r.fileName = txtImpFile->text();
            r.filter = QString::fromUtf8(qxwords::ExportFileFilter);
        }
        const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
        if (!a.paths.isEmpty())
            txtImpFile->setText(QDir::toNativeSeparators(a.paths.first()));
    });
}

// Returns null without an owner. A window already open for the session is returned as it is, with
// the user's input kept and the stored options not loaded again.
TfrmImp *TfrmImp::ShowWindow(TfrmObject *AOwner)
{
    if (!AOwner)
        return nullptr;
    if (TfrmImp *open = FindOpen<TfrmImp>(kCaption, AOwner))
        return open;
    auto *w = new TfrmImp(AOwner);
    const TImpOption &o = ImpOption;
    w->SetUserID(o.UserID);
    w->FillDBNames();
    w->SelectSession(AOwner);   // runs SetFormatItems
    // Must follow SelectSession: that call runs SetFormatItems, which empties the role box and,
    // for the directory format, the job number.
    w->txtJobNo->setText(o.JobNo);
    SetPickedName(w->cmbRoleName, o.RoleName);
    // A stored mode outside 0 to 2 falls back to 0, the whole database. modeChanged is called next
    // because it sets up the columns and clears the list, so it has to run before rows are added.
    w->rdoMode->SetItemIndex(o.Mode >= 0 && o.Mode <= 2 ? o.Mode : 0);
    w->modeChanged();
    w->txtImpFile->setText(o.ImpFile);
    const QStringList schemas = lines(o.SchemaList);
    const QStringList tables = lines(o.TableList);
    for (int i = 0; i < schemas.size(); ++i) {
        // Mode 2 pairs the two stored lists by position. If the table list is shorter, value(i)
        // yields an empty table name instead of reading past the end.
        if (w->rdoMode->ItemIndex() == 2)
            w->lstSchema->AddItem(schemas.at(i), {tables.value(i)});
        else
            w->lstSchema->AddItem(schemas.at(i));
    }
    ShowFlags(w->FlagBoxes(ImpOption));
    w->dataChanged();
    // Run again after the flags are shown, since they may have ticked the transaction box. With a
    // stored job number "4" the box is unticked and disabled here; with a blank one it becomes
    // available.
    w->jobChanged();
    w->SetLogFile(o.LogFile);
    w->txtPgm->setText(o.ImpPgm);
    // A stored path that is no longer a file is replaced by a pg_restore found in the client
    // folder or on the search path. If none is found the stored text stays, and btnExecClick
    // refuses it later through ToolExists.
    if (!QFileInfo(w->txtPgm->text()).isFile()) {
        const QString found = datatools::FindTool(QString(), QStringLiteral("pg_restore"));
        if (!found.isEmpty())
            w->txtPgm->setText(found);
    }
    w->LoadWindowSize();
    w->show();
    w->pagMain->setCurrentWidget(w->tabSelect);
    // Reached only when no path was stored and the search found nothing, so the user is taken
    // straight to the field that has to be filled.
    if (TrimSpace(w->txtPgm->text()).isEmpty()) {
        w->pagMain->setCurrentWidget(w->tabOption);
        w->txtPgm->setFocus();
        ShowMsg(QStringLiteral("pg_restoreが見つかりませんでした。\r\n"
                               "この画面ではpostgreSQL のリストアユーティリティである[pg_restore]を使用します。"
                               "postgreSQLのクライアントをインストールした後、使用ツールに「pg_restore」を選択して下さい。"),
                MB_ICONWARNING);
    }
    return w;
}

void TfrmImp::Register()
{
    // A command that arrives without an owner object is ignored, as there is no session to restore
    // into.
    RegisterMainEntry(QStringLiteral("actAdminImport"), [](const TMainEntryArgs &args) {
        if (args.Owner)
            ShowWindow(args.Owner);
    });
}

// The previous session is not needed: SetFormatItems reads everything it uses from the current
// owner.
void TfrmImp::SessionChanged(TfrmObject *Old)
{
    Q_UNUSED(Old);
    SetFormatItems();
}

// Fits the page to the server version of the session and drops the input that belonged to the
// session before. Without an owner the version counts as 0, which hides every version-dependent
// control.
void TfrmImp::SetFormatItems()
{
    const int ver = OwnerForm() ? OwnerForm()->DBVer : 0;
    rdoFormat->Button(1)->setVisible(ver >= 90100);
    chkSecuritylbl->setVisible(ver >= 90100);
    grpSection->setVisible(ver >= 90200);
    // Starts from the stored format, not from the one on screen, and leaves the record unchanged.
    // A stored 1 with version 90000 shows as 0, yet comes back as 1 when the window moves to a
    // session of 90100 or above, unless a restore was started in between and stored 0.
    int format = ImpOption.Format;
    if (format < 0 || format > 1 || (format == 1 && ver < 90100))
        format = 0;
    rdoFormat->SetItemIndex(format);
    formatChanged();
    lstSchema->ClearItems();
    cmbRoleName->setEditText(QString());
    cmbSchema->setEditText(QString());
}

// Clearing the job number fires textChanged, so jobChanged makes the transaction box available
// again before the field itself is disabled.
void TfrmImp::formatChanged()
{
    const bool directory = rdoFormat->ItemIndex() == 1;
    lblImpFile->setText(directory ? QString::fromUtf8(qxwords::FolderName) : QString::fromUtf8(qxwords::FileName));
    if (directory)
        txtJobNo->clear();
    txtJobNo->setEnabled(!directory && !chkTransaction->isChecked());
}

// The other half of the exclusion between job number and single transaction. Unticking the box
// runs its toggled handler, which enables the job field again if the format allows it; the box can
// be ticked only while the field is blank.
void TfrmImp::jobChanged()
{
    const bool blank = TrimSpace(txtJobNo->text()).isEmpty();
    if (!blank)
        chkTransaction->setChecked(false);
    chkTransaction->setEnabled(blank);
}

// The list is rebuilt from nothing because mode 2 has two columns and the others one; rows of one
// mode would not fit the next. This also means that choosing a mode loses the entries, so callers
// add rows only afterwards.
void TfrmImp::modeChanged()
{
    const int mode = rdoMode->ItemIndex();
    lstSchema->ClearItems();
    lstSchema->ClearColumns();
    grpSchema->setVisible(mode == 1 || mode == 2);
    txtFromTable->setVisible(mode == 2);
    cmbSchema->setEditText(QString());
    txtFromTable->clear();
    if (mode == 2) {
        grpSchema->setTitle(QStringLiteral(" 対象テーブル指定 "));
        lstSchema->AddColumn(QString::fromUtf8(qxwords::Schema), 200);
        lstSchema->AddColumn(QString::fromUtf8(qxwords::Table), 300);
    } else {
        grpSchema->setTitle(QStringLiteral(" 対象スキーマ指定 "));
        lstSchema->AddColumn(QString::fromUtf8(qxwords::Schema), 200);
    }
}

// Adds one target to the list, using the name as read from the input rather than the raw text, so
// that the list holds names in the form pg_restore compares.
void TfrmImp::btnAddUserClick()
{
    const int mode = rdoMode->ItemIndex();
    // The table is read as the schema box reads a typed schema: a text
    // that names nothing is refused, never trimmed into another name.
    const QString schema = PickedName(cmbSchema);
    // Only a box with nothing typed gets this message. Text that is there but yields no name goes
    // on to RefuseTypedName below.
    if (schema.isEmpty() && TrimSpace(TypedText(cmbSchema)).isEmpty()) {
        ShowMsg(QStringLiteral("スキーマ名を指定して下さい。"), MB_ICONWARNING);
        cmbSchema->setFocus();
        return;
    }
    if (RefuseTypedName(cmbSchema))
        return;
    QString table;
    if (mode == 2) {
        if (TrimSpace(txtFromTable->text()).isEmpty()) {
            ShowMsg(QStringLiteral("テーブル名を指定して下さい。"), MB_ICONWARNING);
            txtFromTable->setFocus();
            return;
        }
        const TTypedName typed = ReadTypedName(txtFromTable->text());
        if (!typed.ok()) {
            ShowMsg(typed.problem, MB_ICONWARNING);
            txtFromTable->setFocus();
            return;
        }
        table = typed.name;
    }
    // An entry already in the list is skipped without a message, which avoids a second run for it.
    // In mode 2 both columns must match: public with table a and public with table b are two
    // entries.
    for (int i = 0; i < lstSchema->ItemCount(); ++i) {
        TqxListItem *item = lstSchema->Item(i);
        if (item->Caption() == schema && (mode != 2 || item->SubItem(0) == table))
            return;
    }
    if (mode == 2)
        lstSchema->AddItem(schema, {table});
    else
        lstSchema->AddItem(schema);
}

// One pairing of boxes and fields serves both directions, ShowFlags for loading and StoreFlags for
// saving, so a new check box has to be added only here. The result points into o, which must
// outlive it.
TFlagBoxes TfrmImp::FlagBoxes(TImpOption &o) const
{
    return SharedFlagBoxes(o)
           + TFlagBoxes{{chkClean, &o.Clean}, {chkTransaction, &o.Transaction}, {chkNoData, &o.NoData}, {chkError, &o.Error}};
}

QVector<datatools::TToolTarget> TfrmImp::Targets() const
{
    return ListTargets(lstSchema);
}

// Each failed check ends the method with a message and names the page and control concerned.
// ImpOption is not touched until all checks have passed and the user has agreed, so a refused or
// cancelled start leaves the stored options as they were.
void TfrmImp::btnExecClick()
{
    const int mode = rdoMode->ItemIndex();
    const bool directory = rdoFormat->ItemIndex() == 1;
    const QString file = TrimSpace(txtImpFile->text());
    if (mode < 0)
        return void(Refuse(QStringLiteral("インポート方法を選択して下さい。"), tabSelect, rdoMode));
    if (!directory && file.isEmpty())
        return void(Refuse(QStringLiteral("入力ファイル名を入力して下さい。"), tabSelect, txtImpFile));
    if (directory) {
        if (file.isEmpty())
            return void(Refuse(QStringLiteral("入力フォルダ名を入力して下さい。"), tabSelect, txtImpFile));
        // Only the last part of the path is tested for a dot: "/a.b/dump" passes, "/a/dump.tar" is
        // refused. This comes before the existence test, so a path to an archive file gets the
        // more fitting message.
        if (QFileInfo(txtImpFile->text()).fileName().contains(QLatin1Char('.')))
            return void(Refuse(QString::fromUtf8(qxwords::EnterDirectoryFolder), tabSelect, txtImpFile));
        if (!QFileInfo(txtImpFile->text()).isDir())
            return void(Refuse(QStringLiteral("指定したフォルダは存在しません。"), tabSelect, txtImpFile));
    }
    if (mode == 1 && lstSchema->ItemCount() == 0)
        return void(Refuse(QStringLiteral("対象スキーマを選択して下さい。"), tabSelect, cmbSchema));
    if (mode == 2 && lstSchema->ItemCount() == 0)
        return void(Refuse(QString::fromUtf8(qxwords::ChooseTargetTable), tabSelect, txtFromTable));
    if (TypedNamesRefused())
        return;
    if (chkLog->isChecked() && TrimSpace(txtLogFile->text()).isEmpty())
        return void(Refuse(QString::fromUtf8(qxwords::EnterLogFile), tabOption, txtLogFile));
    // The tool is checked before the run: a missing one would fail every run.
    if (TrimSpace(txtPgm->text()).isEmpty())
        return void(Refuse(QString::fromUtf8(qxwords::ChooseTool), tabOption, txtPgm));
    if (!datatools::ToolExists(txtPgm->text()))
        return void(Refuse(QString::fromUtf8(qxwords::ToolMissing), tabOption, txtPgm));
    // The second button, No, is the default, so pressing Enter by habit does not start a restore.
    if (ShowMsg(QStringLiteral("リストアを開始します。よろしいですか？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
        != IDYES)
        return;

    // A reference to the shared record, not a copy: ExecRestore and the next ShowWindow read what
    // is written here.
    TImpOption &o = ImpOption;
    o.Format = rdoFormat->ItemIndex();
    o.Mode = mode;
    o.ImpFile = txtImpFile->text();
    o.JobNo = txtJobNo->text();
    o.RoleName = PickedRole();
    o.UserID = txtUserID->text();
    o.ImpPgm = txtPgm->text();
    // Writes the form that lines() reads. Tables a and b of schema public become
    // "public\r\npublic\r\n" and "a\r\nb\r\n", the schema repeated so that positions match.
    // Outside mode 2 the table list is stored empty.
    QString schemas, tables;
    for (const datatools::TToolTarget &t : Targets()) {
        schemas += t.first + QStringLiteral("\r\n");
        if (mode == 2)
            tables += t.second + QStringLiteral("\r\n");
    }
    o.SchemaList = schemas;
    o.TableList = tables;
    StoreFlags(FlagBoxes(o));
    o.LogFile = TrimSpace(txtLogFile->text());
    ExecRestore();
}

// Expects ImpOption to be filled already by btnExecClick; mode and targets are read from the
// controls again. The version found by CheckToolVersion goes into the context for the arguments,
// so the check has to come first, and a failed check starts nothing.
void TfrmImp::ExecRestore()
{
    int toolVersion = 0;
    if (!CheckToolVersion(toolVersion, false))
        return;
    // Each inner list holds the arguments of one call of the program, so several targets can lead
    // to several runs, handed to RunTools together with the texts for success and failure.
    const QVector<QStringList> runs =
        datatools::RestoreArguments(ImpOption, Context(rdoMode->ItemIndex(), Targets(), toolVersion));
    RunTools(runs, QStringLiteral("インポートを完了しました。"), QStringLiteral("リストアに失敗しました。"));
}
