/*
 * Shows the backup window and runs pg_dump with what was chosen in it. ShowWindow fills the window
 * from the global ExpOption and preselects schemas or tables; formatChanged and modeChanged then
 * keep the controls in line with the chosen format and mode. On execution btnExecClick checks the
 * input, writes it back to ExpOption and calls ExecDump, which builds the arguments from there. A
 * dump to a single file is written under a temporary name and replaces the target only after it
 * succeeded. Formats and modes are passed around as radio button indexes.
 */
#include "datatools/backup/fexp.h"

#include "ddl/datatools.h"
#include "datatools/common/listpair.h"
#include "core/ui/qxnamebox.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "shell/options/qxradiogroup.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/forms/qxforms.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxtextfile.h"
#include "core/ui/qxequalentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("バックアップ");

} // namespace

TfrmExp::TfrmExp(TfrmObject *AOwner)
    : TfrmToolBase(AOwner, kCaption, QStringLiteral("EXPORT"), 684, 568)
{
    setObjectName(QStringLiteral("frmExp"));
    setWindowTitle(kCaption);
    build();
    // btnExecClick and ExecDump report failures by throwing qxui::Error, and an exception must not
    // leave a Qt slot, hence the guarded call.
    connect(btnExec, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnExecClick(); }); });
    FormCreated();
    SetFormImage(this, 7);
}

void TfrmExp::build()
{
    // 選択
    auto *v = new QVBoxLayout(tabSelect);
    // The order is fixed: the index is stored in ExpOption.Format and compared as a number
    // throughout, with 0 plain, 1 custom, 2 tar and 3 directory.
    rdoFormat = new TqxRadioGroup(QString::fromUtf8(qxwords::Format),
                                  {QStringLiteral("plain"), QStringLiteral("custom"), QStringLiteral("tar"),
                                   QStringLiteral("directory")},
                                  tabSelect, 4);
    rdoFormat->setObjectName(QStringLiteral("rdoFormat"));
    v->addWidget(rdoFormat);
    auto *grid = new QGridLayout;
    lblExpFile = new QLabel(QString::fromUtf8(qxwords::FileName), tabSelect);
    lblExpFile->setObjectName(QStringLiteral("lblExpFile"));
    txtExpFile = new TqxStrEdit(tabSelect);
    txtExpFile->setObjectName(QStringLiteral("txtExpFile"));
    lblExpFile->setBuddy(txtExpFile);
    btnExpFile = new QToolButton(tabSelect);
    btnExpFile->setObjectName(QStringLiteral("btnExpFile"));
    btnExpFile->setText(QStringLiteral("..."));
    grid->addWidget(lblExpFile, 0, 0);
    grid->addWidget(txtExpFile, 0, 1, 1, 3);
    grid->addWidget(btnExpFile, 0, 4);
    auto *lblCompres = new QLabel(QStringLiteral("圧縮レベル"), tabSelect);
    txtCompres = new TqxNumEdit(tabSelect);
    txtCompres->setObjectName(QStringLiteral("txtCompres"));
    txtCompres->setAllowMinus(true);
    // A single character keeps the compression level at 9 or below.
    txtCompres->setMaxLength(1);
    lblCompres->setBuddy(txtCompres);
    grid->addWidget(lblCompres, 1, 0);
    grid->addWidget(txtCompres, 1, 1);
    auto *lblEncoding = new QLabel(QString::fromUtf8(qxwords::Encoding), tabSelect);
    cmbEncoding = new QComboBox(tabSelect);
    cmbEncoding->setObjectName(QStringLiteral("cmbEncoding"));
    cmbEncoding->setEditable(true);
    EqualEntryFirst(cmbEncoding);
    // A typed encoding stays in the edit field without joining the list; btnExecClick reads it
    // from the current text.
    cmbEncoding->setInsertPolicy(QComboBox::NoInsert);
    cmbEncoding->addItems(datatools::EncodingItems());
    lblEncoding->setBuddy(cmbEncoding);
    grid->addWidget(lblEncoding, 1, 2);
    grid->addWidget(cmbEncoding, 1, 3);
    auto *lblRole = new QLabel(QString::fromUtf8(qxwords::RoleName), tabSelect);
    lblRole->setBuddy(cmbRoleName);
    grid->addWidget(lblRole, 2, 2);
    grid->addWidget(cmbRoleName, 2, 3);
    // the role box is made with the window, before this page's controls:
    // Tab comes to it where it stands, under the encoding
    QWidget::setTabOrder(cmbEncoding, cmbRoleName);
    v->addLayout(grid);
    // The order is the mode number that ShowWindow and the commands pass in: 0 the connected
    // database, 1 chosen schemas, 2 chosen tables.
    rdoMode = new TqxRadioGroup(QStringLiteral("バックアップ方法 "),
                                {QString::fromUtf8(qxwords::ConnectedDatabase), QString::fromUtf8(qxwords::SchemaSelection),
                                 QString::fromUtf8(qxwords::TableSelection)},
                                tabSelect, 3);
    rdoMode->setObjectName(QStringLiteral("rdoMode"));
    v->addWidget(rdoMode);
    lists = new TListPair(tabSelect,
                          {QStringLiteral("lstSelect"), QStringLiteral("lstAll"), QStringLiteral("btnAddAll"),
                           QStringLiteral("btnAdd"), QStringLiteral("btnDel"), QStringLiteral("btnDelAll")},
                          QString::fromUtf8(qxwords::TargetObjects), QString::fromUtf8(qxwords::SelectableObjects));
    lstSelect = lists->lstSelect;
    lstAll = lists->lstAll;
    v->addWidget(lists->panel, 1);

    // オプション
    QGroupBox *grpOther = BuildOptionGroups(
        {"バックアップするオブジェクト ",
         {{&chkBlobs, "chkBlobs", "ラージオブジェクトを含める"}},
         "バックアップから除外するオブジェクト ",
         {{&chkUnlogTbl, "chkUnlogTbl", "Unlogged table data"}},
         "クエリー作成",
         {{&chkDropDataBase, "chkDropDataBase", "DROP DATABASE 構文を含む"},
          {&chkColumnInserts, "chkColumnInserts", "列名インサート使用"},
          {&chkInserts, "chkInserts", "インサートコマンド使用"}},
         {{&chkDollarQuoting, "chkDollarQuoting", "$引用符"}},
         {{&chkOid, "chkOid", "OIDを含める"},
          {&chkQuote, "chkQuote", "識別子に引用符を付与"},
          {&chkSerializable, "chkSerializable", "serializable　トランザクション使用"}}});
    auto *timeRow = new QHBoxLayout;
    auto *lblTime = new QLabel(QStringLiteral("タイムアウトを指定(ミリ秒)"), grpOther);
    txtTimeOut = new TqxNumEdit(grpOther);
    txtTimeOut->setObjectName(QStringLiteral("txtTimeOut"));
    lblTime->setBuddy(txtTimeOut);
    timeRow->addWidget(lblTime);
    timeRow->addWidget(txtTimeOut);
    // The cast holds only as long as BuildOptionGroups gives this group a QVBoxLayout; with
    // another layout type the behaviour would be undefined.
    static_cast<QVBoxLayout *>(grpOther->layout())->addLayout(timeRow);
    FinishOptionPage(QStringLiteral("txtExpPgm"), QStringLiteral("pg_dump"));

    // Connected last because both handlers touch controls from the two pages, such as chkBlobs,
    // which must exist by then. The mode handler is guarded since it queries the database.
    connect(rdoFormat, &TqxRadioGroup::Clicked, this, [this] { formatChanged(); });
    connect(rdoMode, &TqxRadioGroup::Clicked, this, [this] { qxui::guarded([this] { modeChanged(); }); });
    connect(btnExpFile, &QToolButton::clicked, this, [this] {
        qxui::DialogRequest r;
        r.parent = this;
        if (rdoFormat->ItemIndex() == 3) {
            r.kind = qxui::DialogKind::Folder;
            r.text = QString::fromUtf8(qxwords::ChooseFolder);
        } else {
            r.kind = qxui::DialogKind::SaveFile;
            r.fileName = txtExpFile->text();
            r.filter = QString::fromUtf8(qxwords::ExportFileFilter);
        }
        const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
        // A cancelled dialog returns no path and leaves the typed name alone.
        if (!a.paths.isEmpty())
            txtExpFile->setText(QDir::toNativeSeparators(a.paths.first()));
    });
}

// ---------------------------------------------------------------------------
// Opening

TfrmExp *TfrmExp::ShowWindow(TfrmObject *AOwner, int Mode, const QStringList &Schema, const QStringList &Table)
{
    if (!AOwner)
        return nullptr;
    // A window already open for this owner is returned as it is: Mode, Schema and Table are
    // ignored, and what the user has entered there stays.
    if (TfrmExp *open = FindOpen<TfrmExp>(kCaption, AOwner))
        return open;
    auto *w = new TfrmExp(AOwner);
    const TExpOption &o = ExpOption;
    w->SetUserID(o.UserID);
    w->FillDBNames();
    w->SelectSession(AOwner);   // runs SetFormatItems and the mode change
    w->txtExpFile->setText(o.ExpFile);
    w->txtCompres->setText(o.Compres);
    w->cmbEncoding->setEditText(o.Encoding);
    // Set after SelectSession, because SetFormatItems empties the role box and would wipe the
    // stored role.
    SetPickedName(w->cmbRoleName, o.RoleName);
    ShowFlags(w->FlagBoxes(ExpOption));
    // Runs again because the stored level and ticks were filled in without regard to the format.
    // With tar, for example, this clears the compression level and the stored data-only and
    // schema-only ticks.
    w->formatChanged();
    w->txtTimeOut->setText(o.TimeOutMil);
    w->SetLogFile(o.LogFile);
    w->txtPgm->setText(o.ExpPgm);
    w->FindDumpTool();

    // The mode must be settled before the rows are added, since modeChanged clears the lists and
    // sets their columns.
    w->rdoMode->SetItemIndex(Mode);
    w->modeChanged();
    // Schema and Table run in parallel: row i is Schema[i] with Table[i]. A Table list that is too
    // short gives an empty table name instead of failing.
    if (Mode == 1 || Mode == 2) {
        for (int i = 0; i < Schema.size(); ++i) {
            if (Mode == 2)
                w->lstSelect->AddItem(Schema.at(i), {Table.value(i)});
            else
                w->lstSelect->AddItem(Schema.at(i));
        }
    }
    // The argument matches the number of columns modeChanged has set up: schema and table for mode
    // 2, the schema alone otherwise.
    w->lists->Reconcile(Mode == 2 ? 2 : 1);
    if (Mode == 0)
        w->lstSelect->ClearItems();
    // Until this is set, SessionChanged leaves out modeChanged, because the mode is not chosen yet
    // while the window is being filled.
    w->FOpened = true;
    w->LoadWindowSize();
    w->show();
    w->pagMain->setCurrentWidget(w->tabOption);
    // Comes after show and FindDumpTool, so the message appears over the visible window and only
    // when neither the options nor the search gave a program.
    if (TrimSpace(w->txtPgm->text()).isEmpty()) {
        w->txtPgm->setFocus();
        ShowMsg(QStringLiteral("pg_dumpが見つかりませんでした。\r\n"
                               "この画面ではpostgreSQL のバックアップユーティリティである[pg_dump]を使用します。"
                               "postgreSQLのクライアントをインストールした後、使用ツールに「pg_dump」を選択して下さい。"),
                MB_ICONWARNING);
    }
    return w;
}

TfrmExp *TfrmExp::OpenForSchemas(TfrmObject *AOwner, const QStringList &Schemas)
{
    return ShowWindow(AOwner, 1, Schemas, {});
}

void TfrmExp::FindDumpTool()
{
    // A path to an existing file is kept. Otherwise a search result replaces it, but when nothing
    // is found the old text stays, even if it names no file.
    if (!QFileInfo(txtPgm->text()).isFile()) {
        const QString found = datatools::FindTool(QString(), QStringLiteral("pg_dump"));
        if (!found.isEmpty())
            txtPgm->setText(found);
    }
}

void TfrmExp::SessionChanged(TfrmObject *Old)
{
    Q_UNUSED(Old);
    SetFormatItems();
    if (FOpened)
        qxui::guarded([this] { modeChanged(); });
}

void TfrmExp::SetFormatItems()
{
    // Versions are compared as numbers, 90100 for 9.1 and 90200 for 9.2. Without an owner form the
    // version is 0, so the options that need a newer server are hidden.
    const int ver = OwnerForm() ? OwnerForm()->DBVer : 0;
    const bool v91 = ver >= 90100;
    rdoFormat->Button(3)->setVisible(v91);
    for (QCheckBox *c : {chkUnlogTbl, chkSecuritylbl, chkQuote, chkSerializable})
        c->setVisible(v91);
    grpSection->setVisible(ver >= 90200);
    // The stored format may come from a session with a newer server: 3 (directory) with server
    // 90000 falls back to 0, plain, as its button is hidden there. ExpOption itself is not changed
    // by this.
    int format = ExpOption.Format;
    if (format < 0 || format > 3 || (format == 3 && !v91))
        format = 0;
    rdoFormat->SetItemIndex(format);
    cmbRoleName->setEditText(QString());
    formatChanged();
}

// ---------------------------------------------------------------------------
// Dependency rules

void TfrmExp::formatChanged()
{
    const int f = rdoFormat->ItemIndex();
    const bool plain = f == 0;
    // Only custom and directory take a level here. For the others the field is emptied as well as
    // disabled, so that no old level is carried into the options.
    const bool compressible = f == 1 || f == 3;
    if (!compressible)
        txtCompres->clear();
    txtCompres->setEnabled(compressible);
    if (plain) {
        // Enabling comes first, as the three calls below may disable some of these boxes again
        // according to the ticks.
        for (QCheckBox *c : {chkDropDataBase, chkOwner, chkData, chkSchema, chkTablespaces})
            c->setEnabled(true);
        chkBlobs->setChecked(false);
        chkBlobs->setEnabled(false);
        // the ticks of the other boxes still rule
        dataChanged();
        schemaChanged();
        sectionChanged();
    } else {
        // Unticked as well as disabled, since StoreFlags copies the boxes into the options and a
        // tick left on a disabled box would still count.
        for (QCheckBox *c : {chkDropDataBase, chkOwner, chkData, chkSchema, chkTrigger, chkTablespaces}) {
            c->setChecked(false);
            c->setEnabled(false);
        }
        const int mode = rdoMode->ItemIndex();
        // The same condition as at the end of modeChanged; the two must be changed together,
        // because either the format or the mode can change first.
        chkBlobs->setEnabled(mode == 1 || mode == 2);
    }
    lblExpFile->setText(f == 3 ? QString::fromUtf8(qxwords::FolderName) : QString::fromUtf8(qxwords::FileName));
}

bool TfrmExp::ContentChoice() const
{
    // data only and schema only are offered for the plain format
    return rdoFormat->ItemIndex() == 0;
}

void TfrmExp::modeChanged()
{
    qxui::WaitCursor wait;
    // The lists start empty for each mode, so rows to be preselected have to be added after this
    // call, as ShowWindow does.
    lists->Clear();
    const int mode = rdoMode->ItemIndex();
    lists->panel->setVisible(mode == 1 || mode == 2);
    if (mode == 1) {
        lists->SetColumns({{QString::fromUtf8(qxwords::Schema), 200}});
        if (OwnerForm()) {
            pg::Query *q = OwnerForm()->OpenSQL(ddl::backupSchemasSQL());
            lstAll->BeginUpdate();
            for (; !q->eof(); q->next())
                lstAll->AddItem(q->fields(0).asString());
            lstAll->EndUpdate();
        }
    } else if (mode == 2) {
        lists->SetColumns({{QString::fromUtf8(qxwords::Schema), 200}, {QString::fromUtf8(qxwords::Table), 200}});
        if (OwnerForm()) {
            // The query must return the schema in column 0 and the table in column 1, the same
            // order as the list's columns and the rows ShowWindow adds.
            pg::Query *q = OwnerForm()->OpenSQL(ddl::backupTablesSQL());
            lstAll->BeginUpdate();
            for (; !q->eof(); q->next())
                lstAll->AddItem(q->fields(0).asString(), {q->fields(1).asString()});
            lstAll->EndUpdate();
        }
    }
    // Large objects are a choice only when a part of the database goes to a non-plain format.
    // Custom with chosen schemas enables the box; custom with the whole database clears it.
    const bool blobs = rdoFormat->ItemIndex() != 0 && (mode == 1 || mode == 2);
    if (!blobs)
        chkBlobs->setChecked(false);
    chkBlobs->setEnabled(blobs);
}

// Pairs each box with its field in o, for both directions: ShowFlags fills the window from it and
// StoreFlags writes the ticks back. A new option box needs an entry here, or its tick is neither
// restored nor saved. The entries point into o, so o must outlive the result.
TFlagBoxes TfrmExp::FlagBoxes(TExpOption &o) const
{
    return SharedFlagBoxes(o)
           + TFlagBoxes{{chkBlobs, &o.Blobs},           {chkUnlogTbl, &o.UnlogTbl},
                        {chkDropDataBase, &o.DropDataBase}, {chkColumnInserts, &o.ColumnInserts},
                        {chkInserts, &o.Inserts},         {chkDollarQuoting, &o.DollarQuoting},
                        {chkOid, &o.Oid},                 {chkQuote, &o.Quote},
                        {chkSerializable, &o.Serializable}};
}

QVector<datatools::TToolTarget> TfrmExp::Targets() const
{
    return ListTargets(lstSelect);
}

// ---------------------------------------------------------------------------
// Run

void TfrmExp::btnExecClick()
{
    // The checks run in order and the first that fails ends the run by sending the user to the
    // control in question. ExpOption stays untouched until all checks and questions are passed.
    const int mode = rdoMode->ItemIndex();
    const int format = rdoFormat->ItemIndex();
    if (mode < 0)
        return void(Refuse(QStringLiteral("エクスポート方法を選択して下さい。"), tabSelect, rdoMode));
    if (format == 3) {
        if (TrimSpace(txtExpFile->text()).isEmpty())
            return void(Refuse(QStringLiteral("出力フォルダ名を入力して下さい。"), tabSelect, txtExpFile));
        if (QFileInfo(txtExpFile->text()).fileName().contains(QLatin1Char('.')))
            return void(Refuse(QString::fromUtf8(qxwords::EnterDirectoryFolder), tabSelect, txtExpFile));
        QString path = txtExpFile->text();
        // "/tmp/dump//" becomes "/tmp/dump", while the size test keeps a lone "/" from turning
        // into an empty path.
        while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
            path.chop(1);
        txtExpFile->setText(path);
        // The directory format needs a folder that does not exist yet, so an existing one is
        // refused here instead of asking whether to overwrite it.
        if (QFileInfo(path).exists())
            return void(Refuse(QStringLiteral("指定したフォルダは既に存在しています。"), tabSelect, txtExpFile));
    } else if (TrimSpace(txtExpFile->text()).isEmpty()) {
        return void(Refuse(QStringLiteral("出力ファイル名を入力して下さい。"), tabSelect, txtExpFile));
    }
    if ((mode == 1 || mode == 2) && lstSelect->ItemCount() == 0)
        return void(Refuse(QStringLiteral("対象オブジェクトを選択して下さい。"), tabSelect, txtExpFile));
    if (TypedNamesRefused())
        return;
    if (chkLog->isChecked() && TrimSpace(txtLogFile->text()).isEmpty())
        return void(Refuse(QString::fromUtf8(qxwords::EnterLogFile), tabOption, txtLogFile));
    if (TrimSpace(txtPgm->text()).isEmpty())
        return void(Refuse(QString::fromUtf8(qxwords::ChooseTool), tabOption, txtPgm));
    if (!datatools::ToolExists(txtPgm->text()))
        return void(Refuse(QString::fromUtf8(qxwords::ToolMissing), tabOption, txtPgm));

    // No is the default button, so pressing Enter by accident does not start a backup.
    if (ShowMsg(QStringLiteral("バックアップを開始します。よろしいですか？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
        != IDYES)
        return;
    const QFileInfo target(txtExpFile->text());
    // A folder dump has already been checked for an existing target above. In the condition below,
    // each part is evaluated only if the one before it held, so the throw means that the user
    // agreed to create the folder and creating it failed.
    if (format != 3) {
        const QString folder = target.absolutePath();
        if (!QFileInfo(folder).isDir()
            && ShowMsg(QStringLiteral("指定したフォルダが存在しないため、\rフォルダを作成しますがよろしいですか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
                   == IDYES
            && !QDir().mkpath(folder))
            throw qxui::Error(QString::fromUtf8(qxwords::CannotCreateFolderArg).arg(folder));
        if (target.exists()
            && ShowMsg(QStringLiteral("指定したファイルは既に存在しています。上書きしますか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
                   != IDYES) {
            // Declining to overwrite goes back to the file name, with nothing stored or run.
            pagMain->setCurrentWidget(tabSelect);
            txtExpFile->setFocus();
            return;
        }
    }

    // ExecDump takes its settings from ExpOption rather than from the controls, so they all have
    // to be stored before it is called. They also become the initial values of the next window.
    TExpOption &o = ExpOption;
    o.ExpFile = txtExpFile->text();
    o.UserID = txtUserID->text();
    o.Compres = txtCompres->text();
    o.TimeOutMil = txtTimeOut->text();
    o.ExpPgm = txtPgm->text();
    o.Encoding = TrimSpace(cmbEncoding->currentText());
    o.RoleName = PickedRole();
    o.LogFile = TrimSpace(txtLogFile->text());
    o.Format = format;
    StoreFlags(FlagBoxes(o));
    ExecDump();
}

void TfrmExp::ExecDump()
{
    int toolVersion = 0;
    // The dump program refuses a server newer than itself: say so first.
    if (!CheckToolVersion(toolVersion, true))
        return;
    // The tool's version goes into the context because both the OID check and the arguments depend
    // on it.
    const datatools::TToolContext context = Context(rdoMode->ItemIndex(), Targets(), toolVersion);
    // The rows' OIDs asked for where the dump cannot keep them: said before
    // anything runs, never left out of a backup told complete.
    if (ExpOption.Oid && !datatools::DumpKeepsOids(context)) {
        Refuse(QStringLiteral("「OIDを含める」は、PostgreSQL 11以前のサーバを11以前のpg_dumpでバックアップする場合にだけ使えます。")
                   + QStringLiteral("\r\n") + QStringLiteral("「OIDを含める」のチェックを外すか、そのバージョンのツールを選択して下さい。"),
               tabOption, chkOid);
        return;
    }
    QStringList args = datatools::DumpArguments(ExpOption, context);
    const QString done = QStringLiteral("バックアップを完了しました。");
    const QString failed = QStringLiteral("バックアップに失敗しました。");
    // Finds the value after "-f": in {"-F", "c", "-f", "/b/x.dump"} the option is at 2 and at
    // becomes 3. Without "-f" indexOf gives -1 and at is 0; if "-f" comes last, at equals the
    // size. Either way there is no target to redirect.
    const qsizetype at = args.indexOf(QStringLiteral("-f")) + 1;
    if (ExpOption.Format == 3 || at <= 0 || at >= args.size()) {
        // a folder dump: the tool itself refuses a folder that holds files
        RunTools({args}, done, failed);
        return;
    }
    // The dump goes to a file of its own in the same folder and takes the
    // target's name only once it is complete: a failed or stopped dump
    // leaves the backup it would have replaced as it was.
    const QString target = args.at(at);
    // Qt replaces the XXXXXX to get an unused name. Being in the target's folder keeps the file on
    // the same file system, so taking over the name needs no copying. The object deletes its file
    // when it goes out of scope, which cleans up after a failed dump.
    QTemporaryFile part(target + QStringLiteral(".XXXXXX.part"));
    if (!part.open())
        throw qxui::Error(QStringLiteral("ファイル %1 を作成できません。\n%2").arg(part.fileTemplate(), part.errorString()));
    // Closing lets pg_dump open the file itself; the empty file stays on disk and keeps the name
    // taken.
    part.close();
    // QTemporaryFile creates its file for the owner alone, so the permissions of an existing
    // backup are carried over before it is replaced.
    if (QFileInfo::exists(target))
        part.setPermissions(QFile::permissions(target));
    args[at] = part.fileName();
    // The callback refers to part and target on this stack frame, so RunTools must have called it
    // by the time it returns. If the replacement fails, the throw skips the last line and the
    // temporary file is still deleted.
    RunTools({args}, done, failed, [&] {
        try {
            qxtext::replaceFile(part.fileName(), target);
        } catch (const qxtext::FileError &e) {
            throw qxui::Error(e.message());
        }
        // Only now is the file no longer temporary; its removal is switched off after the
        // replacement has succeeded.
        part.setAutoRemove(false);
    });
}

// ---------------------------------------------------------------------------
// Commands

void TfrmExp::Register()
{
    // The schema is passed on even for mode 0, where ShowWindow does not read it.
    RegisterMainEntry(QStringLiteral("actAdminExport"), [](const TMainEntryArgs &args) {
        if (args.Owner)
            ShowWindow(args.Owner, args.Mode, QStringList{args.Schema}, {});
    });
    TObjectListPart::RegisterCommand(QStringLiteral("actExport"), [](TObjectListPart *part) {
        auto *s = dynamic_cast<TfrmObject *>(part);
        QStringList schemas, tables;
        // The selection arrives as two parallel lists, one schema and one table per object, which
        // is the form ShowWindow expects for mode 2.
        if (SelectedObjects(s, schemas, tables))
            ShowWindow(s, 2, schemas, tables);
    });
    TObjectListPart::RegisterCommand(QStringLiteral("actDBExport"), [](TObjectListPart *part) {
        auto *s = dynamic_cast<TfrmObject *>(part);
        TqxTreeNode *node = s ? s->lstTree->Selected() : nullptr;
        if (!node)
            return;
        // The top node stands for the whole database. For a deeper node, its text is passed on as
        // the schema name.
        if (objlist::NodeLevel(node) == 0)
            ShowWindow(s, 0, {}, {});
        else
            ShowWindow(s, 1, {node->Text()}, {});
    });
}
