/*
 * Builds the common frame of the windows that run an external database tool, and carries a run
 * from the option page to the log page. A descendant constructs the frame, adds its own controls
 * to the option layout, then calls FinishOptionPage, which creates the log and tool fields that
 * SetLogFile, CheckToolVersion and RunTools read. Before a run, the typed names and the tool's
 * version are checked, and Context gathers the session's connection data for the argument
 * builders. RunTools then executes the argument lists one after another, feeds their output to the
 * log pane and reports the end. FRunning is the shared state that keeps the window open and the
 * log pane untouched while a run lasts.
 */
#include "datatools/common/ftoolbase.h"

#include "core/ui/qxnamebox.h"

#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "shell/options/qxradiogroup.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "platform/ui/qxtoolkeys.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxfileread.h"
#include "platform/text/qxtextfile.h"
#include "platform/ui/qxpagetabs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns a version packed into one integer into dotted text for the messages of CheckToolVersion.
QString versionText(int v)
{
    // From 100000 up the number has two parts: 150004 gives 15 and 4, so "15.4".
    if (v >= 100000)
        return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000);
    // Below that there are three parts of two digits each: 90603 gives 9, 906 % 100 = 6 and 3, so
    // "9.6.3".
    return QStringLiteral("%1.%2.%3").arg(v / 10000).arg(v / 100 % 100).arg(v % 100);
}

} // namespace

// Creates both buttons and hands them back through the reference parameters. Only the exit button
// is connected here; the caller has to connect exec itself. Adding sessionPanel to the bar moves
// it under the bar's ownership.
QToolBar *BuildToolBar(TqxForm *w, QWidget *sessionPanel, QToolButton *&exec, QToolButton *&exit)
{
    auto *bar = new QToolBar(w);
    bar->setObjectName(QStringLiteral("tolCmd"));
    qxui::ToolBarKeys(w, {bar});
    exec = new QToolButton(bar);
    exec->setObjectName(QStringLiteral("btnExec"));
    exec->setText(QString::fromUtf8(qxwords::ExecuteCaption));
    qxui::setImage(exec, 28);
    exit = new QToolButton(bar);
    exit->setObjectName(QStringLiteral("btnExit"));
    exit->setText(QString::fromUtf8(qxwords::ExitCaption));
    qxui::setImage(exit, 42);
    for (QToolButton *b : {exec, exit}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
    }
    bar->addSeparator();
    bar->addWidget(sessionPanel);
    QObject::connect(exit, &QToolButton::clicked, w, [w] { w->CloseWindow(); });
    return bar;
}

// The layout is created with the group as its parent, so the group owns it and AddCheck can reach
// it through layout().
QGroupBox *NewCheckGroup(QWidget *parent, const char *title)
{
    auto *g = new QGroupBox(QString::fromUtf8(title), parent);
    new QVBoxLayout(g);
    return g;
}

// The group must already have a layout, as one from NewCheckGroup does, because layout() is used
// without a null test. The new box goes below those added earlier.
QCheckBox *AddCheck(QGroupBox *group, const char *name, const char *caption)
{
    auto *c = new QCheckBox(QString::fromUtf8(caption), group);
    c->setObjectName(QLatin1String(name));
    group->layout()->addWidget(c);
    return c;
}

// A box whose state changes here emits toggled, so handlers tied to it, such as dataChanged, run
// while the flags are being loaded. The bool pointers must still point at a living record.
void ShowFlags(const TFlagBoxes &flags)
{
    for (const auto &f : flags)
        f.first->setChecked(*f.second);
}

// Reads the check state only, not whether the box is enabled: a box that is ticked but greyed out
// is stored as true.
void StoreFlags(const TFlagBoxes &flags)
{
    for (const auto &f : flags)
        *f.second = f.first->isChecked();
}

QVector<datatools::TToolTarget> ListTargets(const TqxListView *list)
{
    QVector<datatools::TToolTarget> out;
    for (int i = 0; i < list->ItemCount(); ++i)
        out << datatools::TToolTarget(list->Item(i)->Caption(), list->Item(i)->SubItem(0));
    return out;
}

// Appends to both lists without clearing them, so the caller should pass empty ones. Entry i of
// schemas belongs to entry i of names. A null session counts as no selection, and the lists are
// then left as they were.
bool SelectedObjects(TfrmObject *session, QStringList &schemas, QStringList &names)
{
    if (!session || session->lstObject->SelCount() == 0)
        return false;
    for (TqxListItem *item : session->lstObject->SelectedItems()) {
        schemas << item->SubItem(0);
        names << item->Caption();
    }
    return true;
}

// Sets up the tool bar, the three pages, the role box, the user row and the log pane. The role box
// gets a parent but no layout here, since its place on the selection page is up to the descendant.
// The fields made by FinishOptionPage are still null when this returns.
TfrmToolBase::TfrmToolBase(TfrmObject *AOwner, const QString &CaptionPrefix, const QString &SizeKey, int Width,
                           int Height)
    : TqxSessionForm(AOwner, CaptionPrefix), FSizeKey(SizeKey), FDefWidth(Width), FDefHeight(Height)
{
    resize(Width, Height);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    tolCmd = BuildToolBar(this, pnlName, btnExec, btnExit);
    v->addWidget(tolCmd);

    pagMain = new QTabWidget(this);
    pagMain->setObjectName(QStringLiteral("pagMain"));
    qxui::PageTabsLast(pagMain, this);
    // The pages are created without a parent; addTab below gives them to the tab widget, which
    // then owns them.
    tabSelect = new QWidget;
    tabSelect->setObjectName(QStringLiteral("tabSelect"));
    tabOption = new QWidget;
    tabOption->setObjectName(QStringLiteral("tabOption"));
    tabLog = new QWidget;
    tabLog->setObjectName(QStringLiteral("tabLog"));
    pagMain->addTab(tabSelect, QStringLiteral("選択"));
    pagMain->addTab(tabOption, QString::fromUtf8(qxwords::Options));
    pagMain->addTab(tabLog, QStringLiteral("結果ログ"));
    v->addWidget(pagMain, 1);

    cmbRoleName = new TNameBox(tabSelect, TNameBox::Keys::Plain);
    cmbRoleName->setObjectName(QStringLiteral("cmbRoleName"));
    cmbRoleName->setEditable(true);
    cmbRoleName->setInsertPolicy(QComboBox::NoInsert);
    cmbRoleName->LowerCaseTyping();
    // The role list is read each time the box drops down, so opening the window costs no catalog
    // query for it.
    cmbRoleName->OnDropDown = [this] { FillRoles(); };

    FOptionLayout = new QVBoxLayout(tabOption);
    rdoUserID = new TqxRadioGroup(QStringLiteral(" 接続ユーザーID "),
                                  {QStringLiteral("現行ユーザーIDを使用"), QStringLiteral("ユーザーIDを指定")}, tabOption);
    rdoUserID->setObjectName(QStringLiteral("rdoUserID"));
    auto *userRow = new QHBoxLayout;
    userRow->addWidget(rdoUserID);
    lblUserID = new QLabel(QString::fromUtf8(qxwords::UserId), tabOption);
    txtUserID = new TqxStrEdit(tabOption);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    lblUserID->setBuddy(txtUserID);
    userRow->addWidget(lblUserID);
    userRow->addWidget(txtUserID, 1);
    FOptionLayout->addLayout(userRow);
    // Index 1 is the choice to name a user. Going back to index 0 also empties the field, so no
    // hidden name is left behind for a later switch.
    connect(rdoUserID, &TqxRadioGroup::Clicked, this, [this](int i) {
        txtUserID->setEnabled(i == 1);
        lblUserID->setEnabled(i == 1);
        if (i == 0)
            txtUserID->clear();
    });

    auto *logLay = new QVBoxLayout(tabLog);
    logLay->setContentsMargins(0, 0, 0, 0);
    txtLog = new TqxMemo(tabLog);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    logLay->addWidget(txtLog);
    // The page opened by its tab shows the log file, when there is one.
    connect(pagMain->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        // tabBarClicked comes from the mouse only, not from setCurrentWidget, so RunTools can
        // switch to this page without its output being replaced by the file. The FRunning test
        // does the same for clicks during a run. A click beside the tabs gives index -1, for which
        // widget() returns null and nothing matches.
        if (pagMain->widget(index) == tabLog && isEnabled() && !FRunning)
            reloadLogFromFile();
    });
}

// Adds the log row, the tool row and a closing stretch below whatever is already in the option
// layout. Call it once, after the descendant's own rows: anything added later would land beneath
// the stretch.
void TfrmToolBase::FinishOptionPage(const QString &PgmName, const QString &PgmCaption)
{
    auto *logRow = new QHBoxLayout;
    chkLog = new QCheckBox(QStringLiteral("ログ出力"), tabOption);
    chkLog->setObjectName(QStringLiteral("chkLog"));
    txtLogFile = new TqxStrEdit(tabOption);
    txtLogFile->setObjectName(QStringLiteral("txtLogFile"));
    btnLogFile = new QToolButton(tabOption);
    btnLogFile->setObjectName(QStringLiteral("btnLogFile"));
    btnLogFile->setText(QStringLiteral("..."));
    logRow->addWidget(chkLog);
    logRow->addWidget(txtLogFile, 1);
    logRow->addWidget(btnLogFile);
    FOptionLayout->addLayout(logRow);
    // Unticking the box clears the path as well, which also stops reloadLogFromFile from reading a
    // file, since it returns on an empty path.
    connect(chkLog, &QCheckBox::toggled, this, [this](bool on) {
        txtLogFile->setEnabled(on);
        btnLogFile->setEnabled(on);
        if (!on)
            txtLogFile->clear();
    });
    connect(btnLogFile, &QToolButton::clicked, this, [this] {
        qxui::DialogRequest r;
        r.kind = qxui::DialogKind::SaveFile;
        r.fileName = txtLogFile->text();
        r.filter = QStringLiteral("ログファイル(*.LOG *.log);;すべてのファイル(*.*)");
        r.parent = this;
        const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
        // A cancelled dialog gives no paths, and the typed file name then stays.
        if (!a.paths.isEmpty())
            txtLogFile->setText(a.paths.first());
    });

    auto *pgmRow = new QHBoxLayout;
    auto *lbl = new QLabel(QStringLiteral("使用ツール"), tabOption);
    txtPgm = new TqxStrEdit(tabOption);
    txtPgm->setObjectName(PgmName);
    lbl->setBuddy(txtPgm);
    btnPgm = new QToolButton(tabOption);
    // The button is named after its field: "txtExpPgm" gives btnExpPgm, and any other name gives
    // btnImpPgm.
    btnPgm->setObjectName(PgmName == QLatin1String("txtExpPgm") ? QStringLiteral("btnExpPgm")
                                                               : QStringLiteral("btnImpPgm"));
    btnPgm->setText(QStringLiteral("..."));
    btnPgm->setToolTip(PgmCaption);
    pgmRow->addWidget(lbl);
    pgmRow->addWidget(txtPgm, 1);
    pgmRow->addWidget(btnPgm);
    FOptionLayout->addLayout(pgmRow);
    FOptionLayout->addStretch(1);
    connect(btnPgm, &QToolButton::clicked, this, [this] {
        qxui::DialogRequest r;
        r.kind = qxui::DialogKind::OpenFile;
        r.fileName = txtPgm->text();
        r.filter = QStringLiteral("すべてのファイル(*)");
        r.parent = this;
        const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
        if (!a.paths.isEmpty())
            txtPgm->setText(a.paths.first());
    });
}

// Each specification holds the address of a QCheckBox pointer, and creating the box stores it
// there. That is how the shared members and the descendant's own get filled, so SharedFlagBoxes
// and the connections below are usable only after the groups exist. Call this before
// FinishOptionPage to keep the groups above the log and tool rows.
QGroupBox *TfrmToolBase::BuildOptionGroups(const TOptionGroups &Groups)
{
    const auto group = [this](const char *title, TCheckSpecs boxes) {
        QGroupBox *g = NewCheckGroup(tabOption, title);
        for (const TCheckSpec &b : boxes)
            *b.Box = AddCheck(g, b.Name, b.Caption);
        return g;
    };
    // Appends to a group that already exists, which lets the window's own boxes sit between or
    // after the shared ones.
    const auto add = [](QGroupBox *g, TCheckSpecs boxes) {
        for (const TCheckSpec &b : boxes)
            *b.Box = AddCheck(g, b.Name, b.Caption);
    };
    grpSection = group("セクション", {{&chkPreData, "chkPreData", "pre-data"},
                                      {&chkSecData, "chkSecData", "data"},
                                      {&chkPostData, "chkPostData", "post-data"}});
    grpSection->setObjectName(QStringLiteral("grpSection"));
    QGroupBox *objects =
        group(Groups.ObjectsTitle, {{&chkData, "chkData", "データのみ"}, {&chkSchema, "chkSchema", "スキーマのみ"}});
    add(objects, Groups.Objects);
    QGroupBox *exclude = group(Groups.ExcludeTitle, {{&chkOwner, "chkOwner", "所有権"},
                                                     {&chkGrants, "chkGrants", qxwords::Privileges},
                                                     {&chkTablespaces, "chkTablespaces", qxwords::Tablespace}});
    add(exclude, Groups.Exclude);
    add(exclude, {{&chkSecuritylbl, "chkSecuritylbl", "セキュリティラベル"}});
    QGroupBox *query = group(Groups.QueryTitle, {{&chkCreateDataBase, "chkCreateDataBase", "CREATE DATABASE 構文を含む"}});
    add(query, Groups.Query);
    QGroupBox *disable = group("無効にするコマンド", {{&chkTrigger, "chkTrigger", "トリガ"}});
    add(disable, Groups.Disable);
    QGroupBox *other = group("その他", {{&chkAuthorization, "chkAuthorization", "SET SESSION AUTHORIZATION "}});
    add(other, Groups.Other);

    auto *grid = new QGridLayout;
    QGroupBox *const order[] = {grpSection, objects, exclude, query, disable, other};
    // Three groups to a row: index 4, the disable group, goes to row 4 / 3 = 1 and column 4 % 3 =
    // 1.
    for (int i = 0; i < 6; ++i)
        grid->addWidget(order[i], i / 3, i % 3);
    FOptionLayout->addLayout(grid);

    // Data only starts unticked, and no toggled signal has come yet to make dataChanged set this
    // state.
    chkTrigger->setEnabled(false);
    connect(chkData, &QCheckBox::toggled, this, [this] { dataChanged(); });
    connect(chkSchema, &QCheckBox::toggled, this, [this] { schemaChanged(); });
    for (QCheckBox *c : {chkPreData, chkSecData, chkPostData})
        connect(c, &QCheckBox::toggled, this, [this] { sectionChanged(); });
    return other;
}

// Changes only which boxes are enabled, never what is ticked. Since setEnabled emits no toggled
// signal, the three handlers cannot set each other off. With data only ticked, schema only and the
// sections are locked, and the trigger box opens if ContentChoice allows it.
void TfrmToolBase::dataChanged()
{
    const bool free = ContentChoice();
    const bool section = chkPreData->isChecked() || chkSecData->isChecked() || chkPostData->isChecked();
    if (chkData->isChecked()) {
        chkTrigger->setEnabled(free);
        chkSchema->setEnabled(false);
        for (QCheckBox *c : {chkPreData, chkSecData, chkPostData})
            c->setEnabled(false);
    } else {
        chkTrigger->setEnabled(false);
        // Schema only comes back just when no section is ticked, so clearing data only does not
        // lift a lock that a section still holds.
        chkSchema->setEnabled(free && !section);
        for (QCheckBox *c : {chkPreData, chkSecData, chkPostData})
            c->setEnabled(!chkSchema->isChecked());
    }
}

// Mirror of dataChanged for schema only; the trigger box is left alone because it depends on data
// only.
void TfrmToolBase::schemaChanged()
{
    const bool section = chkPreData->isChecked() || chkSecData->isChecked() || chkPostData->isChecked();
    if (chkSchema->isChecked()) {
        chkData->setEnabled(false);
        for (QCheckBox *c : {chkPreData, chkSecData, chkPostData})
            c->setEnabled(false);
    } else {
        chkData->setEnabled(ContentChoice() && !section);
        for (QCheckBox *c : {chkPreData, chkSecData, chkPostData})
            c->setEnabled(!chkData->isChecked());
    }
}

// A single ticked section is enough to lock both choices. With pre-data and post-data ticked,
// clearing pre-data changes nothing; clearing post-data too frees them again, each only if the
// other is unticked.
void TfrmToolBase::sectionChanged()
{
    const bool section = chkPreData->isChecked() || chkSecData->isChecked() || chkPostData->isChecked();
    if (section) {
        chkData->setEnabled(false);
        chkSchema->setEnabled(false);
    } else if (ContentChoice()) {
        chkData->setEnabled(!chkSchema->isChecked());
        chkSchema->setEnabled(!chkData->isChecked());
    }
}

// A name of blanks only counts as none and selects index 0 with an empty field. Otherwise the name
// is put in untrimmed. The enabled states are set here directly, so they do not depend on
// SetItemIndex raising Clicked.
void TfrmToolBase::SetUserID(const QString &UserID)
{
    const bool given = !TrimSpace(UserID).isEmpty();
    rdoUserID->SetItemIndex(given ? 1 : 0);
    txtUserID->setText(given ? UserID : QString());
    txtUserID->setEnabled(given);
    lblUserID->setEnabled(given);
}

// The box is set before the text because its toggled handler clears the field when it goes off.
// The enabled states are set explicitly since toggled is not emitted when the box already had the
// wanted state.
void TfrmToolBase::SetLogFile(const QString &LogFile)
{
    chkLog->setChecked(!LogFile.isEmpty());
    txtLogFile->setEnabled(chkLog->isChecked());
    btnLogFile->setEnabled(chkLog->isChecked());
    txtLogFile->setText(LogFile);
}

// The page is brought to the front before the focus is set, as a control on a hidden page cannot
// take it. Focus may be null. The constant false lets a caller refuse and return in one statement.
bool TfrmToolBase::Refuse(const QString &Text, QWidget *Page, QWidget *Focus)
{
    ShowMsg(Text, MB_ICONWARNING);
    pagMain->setCurrentWidget(Page);
    if (Focus)
        Focus->setFocus();
    return false;
}

QString TfrmToolBase::ToolUser() const
{
    // A user typed into the field is the name it stands for (blank: none);
    // the session's is the name it logged on with, byte for byte.
    if (rdoUserID->ItemIndex() == 1)
        return NameOfTyped(txtUserID->text());
    return OwnerForm() ? OwnerForm()->dbsMain.param(QStringLiteral("User_Name")) : QString();
}

// Refuse always returns false, so its negation gives the true that callers read as "do not run".
// The role is tested first, and only one problem is shown per call. The user field is looked at
// only while index 1 is chosen.
bool TfrmToolBase::TypedNamesRefused()
{
    // a blank box names no role and a blank field no user, as before
    if (!TrimSpace(TypedText(cmbRoleName)).isEmpty() && !TypedNameProblem(cmbRoleName).isEmpty())
        return !Refuse(TypedNameProblem(cmbRoleName), tabSelect, cmbRoleName);
    if (rdoUserID->ItemIndex() == 1 && !TrimSpace(txtUserID->text()).isEmpty()) {
        const TTypedName user = ReadTypedName(txtUserID->text());
        if (!user.ok())
            return !Refuse(user.problem, tabOption, txtUserID);
    }
    return false;
}

QString TfrmToolBase::PickedRole() const
{
    return PickedName(cmbRoleName);
}

// Without an owner form, the server, port, database and version fields keep the defaults of
// TToolContext. The user comes from ToolUser and may therefore differ from the session's. The
// password is not part of the context; RunTools passes it to RunTool separately.
datatools::TToolContext TfrmToolBase::Context(int Mode, const QVector<datatools::TToolTarget> &Targets,
                                              int ToolVersion) const
{
    datatools::TToolContext c;
    TfrmObject *s = OwnerForm();
    if (s) {
        c.Conn.Server = s->dbsMain.param(QStringLiteral("Server"));
        c.Conn.Port = s->dbsMain.param(QStringLiteral("Port"));
        c.Conn.Database = s->dbsMain.param(QStringLiteral("Database"));
        c.DBVer = s->DBVer;
        c.ServerVersion = s->dbsMain.serverVersion();
    }
    c.Conn.User = ToolUser();
    c.Mode = Mode;
    c.Targets = Targets;
    c.ToolVersion = ToolVersion;
    return c;
}

void TfrmToolBase::FillRoles()
{
    if (!OwnerForm())
        return;
    QStringList users, roles;
    OwnerForm()->GetUser(users, false);
    OwnerForm()->GetRole(roles);
    // the catalog's names as they are: two that differ only in blanks are
    // two roles, each an entry of its own
    QStringList all = users + roles;
    // A name found among both users and roles is listed once. The empty entry is added after the
    // sort, so it stays first and offers "no role".
    all.removeDuplicates();
    all.sort();
    all.prepend(QString());
    SetNames(cmbRoleName, all);
}

// ToolVersion is filled in whatever the result, so the caller can pass it on to Context. The tool
// is acceptable when its major version is at least the server's. For an older tool,
// NewerServerRefused decides between a flat refusal and a question to the user.
bool TfrmToolBase::CheckToolVersion(int &ToolVersion, bool NewerServerRefused)
{
    ToolVersion = datatools::QueryToolVersion(txtPgm->text());
    const int server = OwnerForm() ? OwnerForm()->dbsMain.serverVersion() : 0;
    // A version of 0 on either side leaves nothing to compare, so the run goes ahead; the server's
    // is 0 when there is no owner form.
    if (ToolVersion == 0 || server == 0 || datatools::MajorOf(ToolVersion) >= datatools::MajorOf(server))
        return true;
    const QString text = QStringLiteral("使用ツールのバージョン (%1) がサーバのバージョン (%2) より古いため、")
                             .arg(versionText(ToolVersion), versionText(server));
    if (NewerServerRefused) {
        Refuse(text + QStringLiteral("実行できません。\r\nサーバと同じか新しいバージョンのツールを選択して下さい。"),
               tabOption, txtPgm);
        return false;
    }
    // The second button, No, is the default, so pressing Enter does not start a doubtful run.
    return ShowMsg(text + QStringLiteral("正しく処理できない可能性があります。\r\n続行しますか？"),
                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
           == IDYES;
}

void TfrmToolBase::appendLog(const QString &Line)
{
    txtLog->AppendLine(Line);
}

// Program, user and password are read once at the start, so all runs use the same values even if
// the fields change meanwhile. The result is true only if every run succeeded and Finish, when
// given, threw no qxui::Error.
bool TfrmToolBase::RunTools(const QVector<QStringList> &Runs, const QString &DoneText, const QString &FailedText,
                            const std::function<void()> &Finish)
{
    const QString program = txtPgm->text();
    const QString user = ToolUser();
    TfrmObject *s = OwnerForm();
    // The session's password belongs to the session's user only (not to a
    // user whose name differs from it in blanks).
    const QString password =
        s && user == s->dbsMain.param(QStringLiteral("User_Name")) ? s->dbsMain.param(QStringLiteral("Password"))
                                                                   : QString();
    txtLog->clear();
    pagMain->setCurrentWidget(tabLog);
    FRunning = true;
    btnExec->setEnabled(false);
    // The destructor resets the flag and the button on every way out, exceptions included. It runs
    // at the end of the function, so both stay in the running state during Finish and the closing
    // messages too.
    struct Restore {
        TfrmToolBase *w;
        ~Restore()
        {
            w->FRunning = false;
            w->btnExec->setEnabled(true);
        }
    } restore{this};

    datatools::TToolRunResult last;
    // Index of the run that failed, or -1 while none has.
    int failed = -1;
    for (int i = 0; i < Runs.size(); ++i) {
        if (i > 0) {
            appendLog(QString());
            appendLog(QString(200, QLatin1Char('-')));
        }
        appendLog(datatools::DisplayCommandLine(program, Runs.at(i)));
        appendLog(QString());
        qxui::setStatusText(QStringLiteral("%1 を実行しています... [ESC]キーを押すと処理を中断").arg(QFileInfo(program).fileName()));
        last = datatools::RunTool(program, Runs.at(i), user, password, [this](const QString &l) { appendLog(l); });
        qxui::setStatusText(QString());
        // Later lists are skipped after a failure, and last keeps the result of the failing run
        // for the message below.
        if (!last.Succeeded()) {
            failed = i;
            break;
        }
    }
    // A tool that could not be started has no exit code or output to report, so this returns
    // early, before the log file is written.
    if (!last.Started) {
        ShowMsg(program + QStringLiteral(" の実行に失敗しました。"), MB_ICONWARNING);
        return false;
    }
    // Reached after failed and stopped runs as well as good ones, and before Finish, so the file
    // holds the tools' output whatever Finish does.
    if (chkLog->isChecked())
        writeLogFile();
    // The run's end, told alike in its message and the status bar (the
    // message's lines before the tool's own output).
    const auto tell = [](const QString &text, int icon) {
        // The status bar holds one line, so the text is cut at the first blank line and its
        // remaining breaks become spaces. "A\r\nB\r\n\r\nC" is shown as "A B", while the message
        // box gets it whole.
        qxui::setStatusText(text.section(QStringLiteral("\r\n\r\n"), 0, 0).split(QStringLiteral("\r\n")).join(QLatin1Char(' ')));
        ShowMsg(text, icon);
    };
    if (failed < 0) {
        try {
            if (Finish)
                Finish();
        } catch (const qxui::Error &e) {
            tell(FailedText + QStringLiteral("\r\n") + e.message(), MB_ICONWARNING);
            return false;
        }
        tell(DoneText, MB_ICONINFORMATION);
        return true;
    }
    QString text = FailedText;
    // The index counts from 0 and the message from 1: if the second of three runs fails, failed is
    // 1 and the text says 2 / 3.
    if (Runs.size() > 1)
        text += QStringLiteral("（%1 / %2 回目）").arg(failed + 1).arg(Runs.size());
    // A run the user stopped is reported as such, without exit code or output. Otherwise up to
    // five closing lines follow after a blank line, which is where tell cuts the status text.
    if (last.Stopped) {
        text += QStringLiteral("\r\n処理を中断しました。");
    } else {
        text += QStringLiteral("\r\n終了コード: %1").arg(last.ExitCode);
        const QStringList tail = last.Tail(5);
        if (!tail.isEmpty())
            text += QStringLiteral("\r\n\r\n") + tail.join(QStringLiteral("\r\n"));
    }
    tell(text, MB_ICONWARNING);
    return false;
}

// Writes the whole pane, not just the last run, with bare line feeds and in the system's local
// 8-bit encoding. reloadLogFromFile decodes with the same encoding, so the two must be changed
// together.
void TfrmToolBase::writeLogFile()
{
    const QString path = TrimSpace(txtLogFile->text());
    QString text = txtLog->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    qxtext::writeFileBytes(path, text.toLocal8Bit());
}

// An empty path leaves the pane as it is, so the output of a run without a log file can still be
// read after switching pages.
void TfrmToolBase::reloadLogFromFile()
{
    const QString path = TrimSpace(txtLogFile->text());
    if (path.isEmpty())
        return;
    QByteArray bytes;
    try {
        // The limit is 16 << 20 = 16777216 bytes.
        bytes = qxtext::readFileBytes(path, MaxLogFileBytes);
    } catch (const qxtext::FileReadError &e) {
        // Before the first run there is no log yet: nothing to say. Anything
        // else at the path is named, and the pane stays as it was.
        if (e.problem() != qxtext::ReadProblem::Missing)
            ShowMsg(e.message(), MB_ICONWARNING);
        return;
    }
    txtLog->setText(QString::fromLocal8Bit(bytes));
}

// While FRunning is set, RunTools is still on the call stack and will write to the log pane, the
// button and the flag, so the window must not go away under it.
void TfrmToolBase::closeEvent(QCloseEvent *e)
{
    // The run still uses the window: stop the tool, close afterwards.
    if (FRunning) {
        StopExternalTool();
        e->ignore();
        return;
    }
    TqxSessionForm::closeEvent(e);
}

// Falls back to the given width and height when the key is absent or cannot be opened. A stored
// size of zero or less leaves the window as it is.
void LoadToolWindowSize(QWidget *w, const QString &key, int width, int height)
{
    TqxRegistry reg;
    const QString path = qxRegistryKey + QStringLiteral("\\GUI\\") + key;
    const bool has = reg.KeyExists(path) && reg.OpenKey(path, false);
    // Inside an MDI area the frame around the form is what has a size of its own, so the subwindow
    // is resized instead of the form. SaveToolWindowSize picks its widget the same way, which
    // keeps saved and restored sizes comparable.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w;
    // Resizing a maximized or minimized frame would disturb that state, so the size is applied
    // only in the normal one.
    const bool normal = !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    const int cx = has ? reg.GetInteger(QStringLiteral("Width"), width) : width;
    const int cy = has ? reg.GetInteger(QStringLiteral("Height"), height) : height;
    if (normal && cx > 0 && cy > 0)
        frame->resize(cx, cy);
}

void SaveToolWindowSize(QWidget *w, const QString &key)
{
    WriteWindowSettings(qxRegistryKey + QStringLiteral("\\GUI\\") + key, [w](TqxRegistry &reg) {
        WriteFrameSize(reg, qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w);
    });
}

void TfrmToolBase::LoadWindowSize()
{
    LoadToolWindowSize(this, FSizeKey, FDefWidth, FDefHeight);
}

void TfrmToolBase::SaveWindowSize()
{
    SaveToolWindowSize(this, FSizeKey);
}
