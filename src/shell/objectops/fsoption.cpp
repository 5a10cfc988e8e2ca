/*
 * Edits the global ScriptOption in a dialog, either as plain settings or, with an owner window, as
 * the start of a script output. The constructor builds the controls and fills them from
 * ScriptOption, UpdateEnabled keeps dependent controls in step, and btnOkClick checks the input
 * before accepting. ShowWindow copies the controls back only after that, so a cancelled dialog
 * leaves the options alone, apart from the name table, which its own button stores at once. Name
 * tables are kept as "database=table" lines, one looked up per database.
 */
#include "shell/objectops/fsoption.h"

#include "ddl/data.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "core/ui/qxbuttonrow.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/qxsub.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds a titled box with one radio button per entry of items. The ids in the group are the
// positions in items, so an option's stored number is directly the index of its button. The group
// is a child of the box and goes with it.
QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &title, const QStringList &items,
                      QButtonGroup **group)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto *lay = new QVBoxLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i], box);
        r->setObjectName(QLatin1String(name) + QString::number(i));
        (*group)->addButton(r, i);
        lay->addWidget(r);
    }
    return box;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// An index without a button leaves the group as it is, so a stored number out of range checks
// nothing; radioIndex then supplies the fallback when the controls are stored.
void setRadio(QButtonGroup *group, int index)
{
    if (QAbstractButton *b = group->button(index))
        b->setChecked(true);
}

int radioIndex(QButtonGroup *group, int fallback)
{
    const int id = group->checkedId();
    return id < 0 ? fallback : id;
}

// Holds the one callback that opens the name table window, shared by all dialogs. It is empty
// until SetNameTableWindow is called, and callers test it before use, since calling an empty
// std::function throws.
std::function<void(TfrmObject *)> &nameTableWindow()
{
    static std::function<void(TfrmObject *)> show;
    return show;
}

} // namespace

void TfrmScriptOption::SetNameTableWindow(std::function<void(TfrmObject *)> show)
{
    nameTableWindow() = std::move(show);
}

// Returns what follows "database=" in the first line that starts with it, or an empty string when
// there is none. For "sales" the line "sales=public.names" gives "public.names".
QString TfrmScriptOption::NameTableOf(const QString &database)
{
    // The "=" belongs to the prefix so that "sales" does not match a line of "sales2".
    const QString prefix = database + QLatin1Char('=');
    for (const QString &line : ScriptOption.NameTable)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

// Turns a real table name into the form the setting uses. A name that ShownName leaves unchanged
// and that has no dot or double quote stays bare; others are put in double quotes with inner
// quotes doubled. my.table becomes "my.table" in quotes, so its dot is not taken for the one
// between schema and table.
QString TfrmScriptOption::NameTablePart(const QString &name)
{
    if (ShownName(name) == name && !name.contains(QLatin1Char('.')) && !name.contains(QLatin1Char('"')))
        return name;
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString TfrmScriptOption::NameTableText() const
{
    // An index of 0 or more means the box stands on a list entry, whose real name has to be put
    // into the setting's form. Typed text is already in that form and must not be quoted a second
    // time.
    const int shown = ShownIndex(cmbNameTable);
    if (shown >= 0)
        return NameTablePart(NameAt(cmbNameTable, shown));
    // Typed: the setting's own form, as typed. Its reader takes a part in
    // double quotes whole and one without them without the blanks around it.
    return TypedText(cmbNameTable);
}

// Replaces the first line of the database, the same one NameTableOf finds, or appends a line when
// there is none. An empty table leaves "database=", which reads back as empty.
void TfrmScriptOption::SetNameTableOf(const QString &database, const QString &table)
{
    const QString prefix = database + QLatin1Char('=');
    for (int i = 0; i < ScriptOption.NameTable.size(); ++i)
        if (ScriptOption.NameTable[i].startsWith(prefix)) {
            ScriptOption.NameTable[i] = prefix + table;
            return;
        }
    ScriptOption.NameTable << prefix + table;
}

// AOwner decides the dialog's role. With it the dialog starts an output: it has a start button,
// offers the name table and checks the target on OK. Without it the dialog only edits the options,
// and the name table controls stay disabled.
TfrmScriptOption::TfrmScriptOption(TfrmObject *AOwner, QWidget *parent) : QDialog(parent), FOwner(AOwner)
{
    setObjectName(QStringLiteral("frmScriptOption"));
    setWindowTitle(AOwner ? QStringLiteral("スクリプト出力") : QStringLiteral("スクリプト出力オプション"));
    auto *lay = new QVBoxLayout(this);

    chkOneScript = check(this, "chkOneScript", QStringLiteral("同時に出力するスクリプトを一つにまとめる"));
    chkDir = check(this, "chkDir", QStringLiteral("タイプに応じたサブフォルダを作成する"));
    chkSameName = check(this, "chkSameName", QStringLiteral("すでに同じファイルが存在する場合は上書きする"));
    lay->addWidget(chkOneScript);
    lay->addWidget(chkDir);
    lay->addWidget(chkSameName);

    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(new QLabel(QString::fromUtf8(qxwords::OutputTarget), this));
    txtDir = new QLineEdit(this);
    txtDir->setObjectName(QStringLiteral("txtDir"));
    dirRow->addWidget(txtDir, 1);
    btnDialog = new QPushButton(QStringLiteral("..."), this);
    btnDialog->setObjectName(QStringLiteral("btnDialog"));
    dirRow->addWidget(btnDialog);
    lay->addLayout(dirRow);

    auto *nameRow = new QHBoxLayout;
    auto *lblName = new QLabel(QStringLiteral("名前TBL"), this);
    nameRow->addWidget(lblName);
    // The session's tables are read when the list drops down, not each
    // time the dialog opens: most runs name no table at all.
    auto *names = new TNameBox(this);
    names->setWantArrow(false);
    names->setWantReturns(false);
    // Set only with an owner, because the handler reads the tables through FOwner.
    if (AOwner)
        names->OnDropDown = [this, names] {
            QStringList tables;
            try {
                FOwner->GetObject(tables, FOwner->dbsMain.param(QStringLiteral("MetaDefSchema")), QStringLiteral("TABLE"));
            } catch (...) {
                // The list stays empty; a name can still be typed.
                return;
            }
            SetNames(names, tables);
        };
    cmbNameTable = names;
    cmbNameTable->setObjectName(QStringLiteral("cmbNameTable"));
    cmbNameTable->setEditable(true);
    nameRow->addWidget(cmbNameTable, 1);
    btnNameTable = new QPushButton(QString::fromUtf8(qxwords::Settings), this);
    btnNameTable->setObjectName(QStringLiteral("btnNameTable"));
    nameRow->addWidget(btnNameTable);
    lay->addLayout(nameRow);
    lblName->setEnabled(AOwner != nullptr);

    rdoOwner = radioGroup(this, "rdoOwner", QStringLiteral(" スキーマ名の出力 "),
                          {QStringLiteral("常に出力する"), QStringLiteral("オブジェクト所有者と違うスキーマの場合に出力する"),
                           QString::fromUtf8(qxwords::NoOutput)},
                          &FOwnerGroup);
    lay->addWidget(rdoOwner);
    chkIndex = check(this, "chkIndex", QStringLiteral("テーブルスクリプトに従属インデックスも追加する"));
    chkInsert = check(this, "chkInsert", QStringLiteral("テーブルスクリプト出力時、データも出力(INSERT文)"));
    const QStringList where = {QStringLiteral("自身のスクリプトに追加"), QStringLiteral("別フォルダに出力"),
                               QStringLiteral("別ファイルに出力")};
    rdoInsert = radioGroup(this, "rdoInsert", QString(), where, &FInsertGroup);
    chkStorage = check(this, "chkStorage", QStringLiteral("テーブルスクリプトに領域情報も追加する"));
    chkListViewCol = check(this, "chkListViewCol", QStringLiteral("ビューのスクリプト出力時、項目名を出力する"));
    chkGrant = check(this, "chkGrant", QStringLiteral("オブジェクト権限を出力する"));
    rdoGrant = radioGroup(this, "rdoGrant", QString(), where, &FGrantGroup);
    chkNullLine = check(this, "chkNullLine", QStringLiteral("空白行を出力しない"));
    for (QWidget *c : std::initializer_list<QWidget *>{chkIndex, chkInsert, rdoInsert, chkStorage, chkListViewCol,
                                                       chkGrant, rdoGrant, chkNullLine})
        lay->addWidget(c);

    lay->addLayout(NewOkCancelRow(this, btnOk, btnCancel, AOwner ? QString::fromUtf8(qxwords::Start) : QStringLiteral("OK")));

    // The connections come after all controls are created, because UpdateEnabled touches many of
    // them, not just the sender.
    connect(chkOneScript, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(chkInsert, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(chkGrant, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { qxui::guarded([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmbNameTable, &QComboBox::currentTextChanged, this, [this] { UpdateEnabled(); });
    connect(btnNameTable, &QPushButton::clicked, this, [this] { qxui::guarded([this] { btnNameTableClick(); }); });
    connect(btnDialog, &QPushButton::clicked, this, [this] { qxui::guarded([this] { btnDialogClick(); }); });

    // Has to come last: it fills every control made above and sets their first enabled state.
    LoadControls();
}

QString TfrmScriptOption::database() const
{
    return FOwner ? FOwner->dbsMain.param(QStringLiteral("Database")) : QString();
}

// Derives the enabled states from the current ticks, text and owner. It can be called at any time
// and any number of times, and runs after each change that affects them.
void TfrmScriptOption::UpdateEnabled()
{
    const bool one = chkOneScript->isChecked();
    // Subfolders make no sense with a single file, so the tick is removed as well as disabled.
    // chkDir is not connected to this method, so the change does not call it again.
    if (one)
        chkDir->setChecked(false);
    chkDir->setEnabled(!one);
    // ShowWindow reads this state later: a disabled box means that no name table is handed to the
    // caller.
    cmbNameTable->setEnabled(!one && FOwner);
    btnNameTable->setEnabled(FOwner && nameTableWindow() && !NameTableText().isEmpty());
    rdoInsert->setEnabled(chkInsert->isChecked());
    rdoGrant->setEnabled(chkGrant->isChecked());
}

void TfrmScriptOption::LoadControls()
{
    const TScriptOption &o = ScriptOption;
    chkOneScript->setChecked(o.OneScript);
    // Both options may be set in the stored data; the single file wins, as in UpdateEnabled.
    chkDir->setChecked(o.Dir && !o.OneScript);
    chkSameName->setChecked(o.SameName);
    txtDir->setText(o.Path);
    if (FOwner)
        cmbNameTable->setCurrentText(NameTableOf(database()));
    else
        cmbNameTable->setCurrentText(QString());
    setRadio(FOwnerGroup, o.Owner);
    chkIndex->setChecked(o.Index);
    chkInsert->setChecked(o.Insert);
    setRadio(FInsertGroup, o.InsertMode);
    chkStorage->setChecked(o.Storage);
    chkListViewCol->setChecked(o.ViewCol);
    chkGrant->setChecked(o.Grant);
    setRadio(FGrantGroup, o.GrantMode);
    chkNullLine->setChecked(o.NullLine);
    // Called explicitly because a check box emits toggled only when its state changes. Options
    // that equal the initial state would otherwise leave the dependent controls unadjusted.
    UpdateEnabled();
}

// Writes all controls into the global options. Called by the ShowWindow functions after the dialog
// was accepted, so with an owner the target has already passed the checks of btnOkClick.
void TfrmScriptOption::StoreControls()
{
    TScriptOption &o = ScriptOption;
    o.OneScript = chkOneScript->isChecked();
    o.Dir = chkDir->isChecked();
    o.SameName = chkSameName->isChecked();
    QString path = txtDir->text();
    // A folder is trimmed and ends with a separator, so a file name can be appended directly: "
    // C:/out " is stored as "C:/out/". The path of a single file is kept as typed.
    if (!o.OneScript) {
        path = path.trimmed();
        if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
            path += QLatin1Char('/');
    }
    o.Path = path;
    // Without an owner there is no database name to file the table under, so the stored lines stay
    // untouched.
    if (FOwner)
        SetNameTableOf(database(), NameTableText());
    // With no button checked the owner mode falls back to 1, the schema name only where it differs
    // from the object's owner; the two placement modes below fall back to 0, the object's own
    // script.
    o.Owner = radioIndex(FOwnerGroup, 1);
    o.Index = chkIndex->isChecked();
    o.Insert = chkInsert->isChecked();
    o.InsertMode = radioIndex(FInsertGroup, 0);
    o.Storage = chkStorage->isChecked();
    o.ViewCol = chkListViewCol->isChecked();
    o.Grant = chkGrant->isChecked();
    o.GrantMode = radioIndex(FGrantGroup, 0);
    o.NullLine = chkNullLine->isChecked();
}

// Checks the target and then the name table. Each failure shows a message, puts the focus on the
// field concerned and returns without accepting, so the dialog stays open and nothing is stored.
// The target checks apply only with an owner, since plain option editing writes no scripts.
void TfrmScriptOption::btnOkClick()
{
    // An output needs somewhere to go: an empty box would write into the
    // root folder.
    if (FOwner && txtDir->text().trimmed().isEmpty()) {
        ShowMsg(chkOneScript->isChecked() ? QStringLiteral("出力ファイルを入力して下さい。")
                                          : QStringLiteral("出力先を入力して下さい。"),
                MB_ICONWARNING);
        txtDir->setFocus();
        return;
    }
    // The one file is opened, the scripts of a folder are written into it:
    // a folder given for the file (or a file for the folder) is said here,
    // before anything runs, not by the run failing to open it.
    if (FOwner && chkOneScript->isChecked()) {
        const QString file = txtDir->text();
        if (file.endsWith(QLatin1Char('/')) || file.endsWith(QLatin1Char('\\')) || QFileInfo(file).isDir()) {
            ShowMsg(QStringLiteral("出力ファイルにフォルダが指定されています。ファイル名を入力して下さい。"), MB_ICONWARNING);
            txtDir->setFocus();
            return;
        }
    } else if (FOwner) {
        const QFileInfo folder(txtDir->text().trimmed());
        // Only an existing file is refused. A folder that does not exist yet passes this check.
        if (folder.exists() && !folder.isDir()) {
            ShowMsg(QStringLiteral("出力先にファイルが指定されています。フォルダを入力して下さい。"), MB_ICONWARNING);
            txtDir->setFocus();
            return;
        }
    }
    const QString table = NameTableText();
    // A disabled box is not checked, because its table will not be used in this run.
    if (FOwner && cmbNameTable->isEnabled() && !table.isEmpty()) {
        try {
            // Runs a select on the table just to see whether the server accepts it. The result is
            // closed unread; a pg::Error means the name cannot be used.
            pg::Query *q = FOwner->OpenSQL(ddl::nameTableSelectSQL(QuoteQualifiedName(table, qxNameCase())));
            q->close();
        } catch (const pg::Error &e) {
            ShowMsg(QStringLiteral("名前TBL名が無効です。\n") + CleanMessageText(e.message()), MB_ICONWARNING);
            cmbNameTable->setFocus();
            return;
        }
    }
    accept();
}

// Hands over to the registered window and takes back what it leaves in the settings. The order
// matters: the box's text is stored first, so it returns unchanged if the window registers nothing
// else. This writes ScriptOption directly, so it remains even when the dialog is cancelled
// afterwards.
void TfrmScriptOption::btnNameTableClick()
{
    if (!FOwner || !nameTableWindow())
        return;
    SetNameTableOf(database(), NameTableText());
    nameTableWindow()(FOwner);
    // The window may have registered another table for the database.
    cmbNameTable->setCurrentText(NameTableOf(database()));
}

// Asks for a file or a folder depending on the single file option, and puts the first path of the
// answer into the box. An answer without paths leaves the box as it was.
void TfrmScriptOption::btnDialogClick()
{
    qxui::DialogRequest r;
    r.parent = this;
    if (chkOneScript->isChecked()) {
        QString name = txtDir->text();
        // In folder mode the path was stored with a trailing separator. Without it the last folder
        // name serves as the proposed file name: "C:/out/" becomes "C:/out".
        while (name.endsWith(QLatin1Char('\\')) || name.endsWith(QLatin1Char('/')))
            name.chop(1);
        r.kind = qxui::DialogKind::SaveFile;
        r.fileName = name;
        r.filter = QString::fromUtf8(qxwords::SqlFileFilter);
    } else {
        r.kind = qxui::DialogKind::Folder;
        r.text = QString::fromUtf8(qxwords::ChooseOutput);
        r.directory = txtDir->text();
    }
    const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
    if (!a.paths.isEmpty())
        txtDir->setText(a.paths.first());
}

// Runs the dialog for an output of AOwner. The two results are set only when it returns true; on
// Cancel they keep the caller's values.
bool TfrmScriptOption::ShowWindow(TfrmObject *AOwner, QString &ScriptPath, QString &NameTable)
{
    TfrmScriptOption dlg(AOwner, AOwner);
    if (qxui::Dialogs::exec(&dlg) != QDialog::Accepted)
        return false;
    // Must precede reading ScriptOption.Path, which holds the completed path only after this call.
    dlg.StoreControls();
    ScriptPath = ScriptOption.Path;
    // Empty when all scripts go into one file, even though the table entered stays stored for the
    // database.
    NameTable = dlg.cmbNameTable->isEnabled() ? dlg.NameTableText() : QString();
    return true;
}

// Edits the options alone. With no owner the dialog does no target or name table check and leaves
// the stored name tables as they are.
bool TfrmScriptOption::ShowWindow()
{
    TfrmScriptOption dlg(nullptr);
    if (qxui::Dialogs::exec(&dlg) != QDialog::Accepted)
        return false;
    dlg.StoreControls();
    return true;
}
