/*
 * Lets the user pick, load, edit, create and fill the table that maps objects to script file
 * names, and stores its name as a setting of the database. Choosing a database makes its session
 * the window's own, splits the stored name into the two name boxes and loads that table into the
 * data frame; changing either name closes the rows until the next load. ReloadTable leaves its
 * outcome in L_enmRelRes, which the database change and the register command read to tell a
 * missing table from a failed load. The frame and the check query hold the session's connection,
 * so both are rebound when the session changes.
 */
#include "data/nametable/fnametbl.h"

#include "ddl/data.h"
#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "shell/objectops/fsoption.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxtoolkeys.h"
#include "core/options/qxreg.h"
#include "core/qxsub.h"
#include "core/ui/qxnamebox.h"
#include "platform/base/objectkind.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString layoutKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\NAMETABLE");
}

} // namespace

// A schema a.b with a table t gives "a.b".t, which splits back into those two names; unquoted,
// a.b.t would not show where the schema ends.
QString TfrmNameTable::JoinName(const QString &schema, const QString &table)
{
    // each part in double quotes where it needs them, so that the split (and
    // QuoteQualifiedName) finds the same two names again
    return TfrmScriptOption::NameTablePart(schema) + QLatin1Char('.') + TfrmScriptOption::NameTablePart(table);
}

void TfrmNameTable::SplitName(const QString &text, QString &schema, QString &table)
{
    // the statements' own reading of the setting (QuoteQualifiedName)
    SplitQualifiedName(text, schema, table);
}

TfrmNameTable::TfrmNameTable(TfrmObject *AOwner) : TqxForm(AOwner, false)
{
    setObjectName(QStringLiteral("frmNameTable"));
    setWindowTitle(QStringLiteral("スクリプト名テーブル"));
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);

    tolMain = new QToolBar(this);
    tolMain->setObjectName(QStringLiteral("tolMain"));
    tolMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCommit = new QAction(QString::fromUtf8(qxwords::RegisterCaption), this);
    btnCommit->setObjectName(QStringLiteral("btnCommit"));
    qxui::setImage(btnCommit, 15);
    popCommit = new QMenu(this);
    popCommit->setObjectName(QStringLiteral("popCommit"));
    mnuInitData = popCommit->addAction(QStringLiteral("初期データ登録"));
    mnuInitData->setObjectName(QStringLiteral("mnuInitData"));
    qxui::setImage(mnuInitData, 39);
    btnCommit->setMenu(popCommit);
    tolMain->addAction(btnCommit);
    // The toolbar has a widget for the action only once the action is added, so this follows
    // addAction. The popup mode splits the button: its face registers the table, its arrow opens
    // the menu.
    btnCommitButton = qobject_cast<QToolButton *>(tolMain->widgetForAction(btnCommit));
    if (btnCommitButton) {
        btnCommitButton->setPopupMode(QToolButton::MenuButtonPopup);
        btnCommitButton->setMinimumWidth(78);
    }
    btnExit = tolMain->addAction(QString::fromUtf8(qxwords::ExitCaption));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    qxui::setImage(btnExit, 42);
    layout->addWidget(tolMain);
    // Alt with a button's letter runs it wherever the focus is in the
    // window, and types nothing
    qxui::ToolBarKeys(this, {tolMain});

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(qxwords::Database), this));
    cmbDBName = new QComboBox(this);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    row->addWidget(cmbDBName, 2);
    row->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), this));
    cmbSchema = new TNameBox(this, TNameBox::Keys::Plain);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->setEditable(true);
    cmbSchema->setInsertPolicy(QComboBox::NoInsert);
    row->addWidget(cmbSchema, 1);
    row->addWidget(new QLabel(QString::fromUtf8(qxwords::Table), this));
    cmbName = new TNameBox(this, TNameBox::Keys::Plain);
    cmbName->setObjectName(QStringLiteral("cmbName"));
    cmbName->setEditable(true);
    cmbName->setInsertPolicy(QComboBox::NoInsert);
    row->addWidget(cmbName, 1);
    layout->addLayout(row);

    fraData = new TfraData(this);
    fraData->setObjectName(QStringLiteral("fraData"));
    layout->addWidget(fraData, 1);

    cmbSchema->LowerCaseTyping();
    cmbName->LowerCaseTyping();
    // The names are asked of the session at each drop-down, so the list follows a change of
    // database, and the table list follows the schema in its box at that moment.
    cmbSchema->OnDropDown = [this] {
        if (!OwnerForm())
            return;
        QStringList schemas;
        OwnerForm()->GetSchemaInfo(schemas, false);
        SetNames(cmbSchema, schemas);
    };
    cmbName->OnDropDown = [this] {
        if (!OwnerForm())
            return;
        QStringList tables;
        OwnerForm()->GetObject(tables, PickedName(cmbSchema), QStringLiteral("TABLE"));
        SetNames(cmbName, tables);
    };
    // This signal also comes when code changes the text, so cmbDBNameChange has to block it while
    // it fills the boxes.
    connect(cmbSchema, &QComboBox::currentTextChanged, this, [this] { nameEdited(); });
    connect(cmbName, &QComboBox::currentTextChanged, this, [this] { nameEdited(); });
    // Qt sends activated for the user's own choice and not for setCurrentIndex, so code that sets
    // the entry has to call cmbDBNameChange itself, as ShowWindow does.
    connect(cmbDBName, QOverload<int>::of(&QComboBox::activated), this,
            [this] { qxui::guarded([this] { cmbDBNameChange(); }); });
    connect(btnCommit, &QAction::triggered, this, [this] { qxui::guarded([this] { btnCommitClick(true); }); });
    connect(mnuInitData, &QAction::triggered, this, [this] { qxui::guarded([this] { mnuInitDataClick(); }); });
    connect(btnExit, &QAction::triggered, this, &QWidget::close);
    connect(fraData, &TfraData::dataOpened, this, [this] { updateActions(); });
    connect(fraData, &TfraData::dataClosed, this, [this] { updateActions(); });

    FormCreated();
    if (AOwner)
        qryCheck.setConnection(&AOwner->dbsMain);
    qryCheck.setParamCreation(true);
    updateActions();
}

TfrmNameTable::~TfrmNameTable() = default;

void TfrmNameTable::ShowWindow(TfrmObject *AOwner)
{
    // The window lives on the stack, so closing it must not delete it; the attribute is switched
    // off for that reason.
    TfrmNameTable dlg(AOwner);
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.CreateTaskButton();
    dlg.fillDBNames();
    if (frmMain) {
        for (int i = 0; i < dlg.cmbDBName->count(); ++i)
            if (frmMain->DBForm(i) == AOwner)
                dlg.cmbDBName->setCurrentIndex(i);
    }
    // An error here is shown; the window opens all the same.
    qxui::guarded([&dlg] { dlg.cmbDBNameChange(); });
    qxui::Dialogs::exec(&dlg);
}

void TfrmNameTable::Register()
{
    TfrmScriptOption::SetNameTableWindow([](TfrmObject *Owner) { ShowWindow(Owner); });
}

QString TfrmNameTable::database() const
{
    return OwnerForm() ? OwnerForm()->dbsMain.param(QStringLiteral("Database")) : QString();
}

QString TfrmNameTable::settingText() const
{
    return JoinName(PickedName(cmbSchema), PickedName(cmbName));
}

void TfrmNameTable::fillDBNames()
{
    // the entries are the main window's sessions in its order; the one
    // kept is the window's own session, not another that reads alike
    const QSignalBlocker block(cmbDBName);
    // On the first fill a session that is not found leaves the entry Qt selected by itself. On a
    // refill the index goes to -1 instead, which is how DBChange learns that the window's session
    // is gone.
    const bool refill = cmbDBName->count() > 0;
    cmbDBName->clear();
    if (!frmMain)
        return;
    int own = -1;
    for (int i = 0; i < frmMain->cmbDBName->count(); ++i) {
        cmbDBName->addItem(frmMain->cmbDBName->itemText(i));
        if (OwnerForm() && frmMain->DBForm(i) == OwnerForm())
            own = i;
    }
    if (own >= 0 || refill)
        cmbDBName->setCurrentIndex(own);
}

void TfrmNameTable::updateCaption()
{
    TfrmObject *s = OwnerForm();
    if (!s) {
        setWindowTitle(QStringLiteral("スクリプト名テーブル"));
        return;
    }
    const pg::Connection &c = s->dbsMain;
    const QString schema = PickedName(cmbSchema);
    const QString name = PickedName(cmbName);
    const TRecParam p = MakeRecParam(c.param(QStringLiteral("Server")), c.param(QStringLiteral("Database")), schema,
                                     c.param(QStringLiteral("Port")), c.param(QStringLiteral("User_Name")), QString(),
                                     name, QString(), QString());
    setWindowTitle(QStringLiteral("スクリプト名テーブル編集 - ") + GetRecParamCaption(p, 3, false));
    SetTaskCaption(ShownName(name));
}

void TfrmNameTable::updateActions()
{
    // Filling needs a loaded table. The frame's dataOpened and dataClosed signals lead here, so
    // the menu entry follows the rows.
    mnuInitData->setEnabled(fraData->Active());
}

void TfrmNameTable::nameEdited()
{
    // A change of either name leaves the loaded table behind.
    if (fraData->Active())
        fraData->Close();
    updateActions();
}

void TfrmNameTable::cmbDBNameChange()
{
    TfrmObject *session = frmMain ? frmMain->DBForm(cmbDBName->currentIndex()) : nullptr;
    if (!session)
        return;
    // The rows and the check query belong to the old session and are closed before the connection
    // under them is exchanged.
    fraData->Close();
    SetOwnerForm(session);
    qryCheck.close();
    qryCheck.setConnection(&session->dbsMain);
    fraData->SetConnection(&session->dbsMain);
    QString schema, table;
    SplitName(TfrmScriptOption::NameTableOf(database()), schema, table);
    {
        // With the signals held, nameEdited does not run on a new schema paired with the old table
        // name.
        const QSignalBlocker b1(cmbSchema), b2(cmbName);
        SetPickedName(cmbSchema, schema);
        SetPickedName(cmbName, table);
    }
    updateCaption();
    ReloadTable();
    // A database without a stored name ends as DEFAULT and opens silently; a load that fails
    // leaves ReloadTable as an exception and does not get here.
    if (L_enmRelRes == NONE)
        ShowMsg(QStringLiteral("表またはビューが存在しません。"), MB_ICONERROR);
}

void TfrmNameTable::ReloadTable()
{
    // DEFAULT stays when a name is blank, when there is no session, or when the lookup itself
    // throws. After that the lookup decides between NONE and SELECT, and a throw while opening the
    // rows turns SELECT into LAYOUT.
    L_enmRelRes = DEFAULT;
    fraData->Close();
    updateCaption();
    const QString schema = PickedName(cmbSchema);
    const QString name = PickedName(cmbName);
    if (schema.isEmpty() || name.isEmpty() || !OwnerForm())
        return;

    qryCheck.close();
    qryCheck.setSQL(ddl::nameTableLookupSQL());
    // The lookup takes the names as parameter values, so they go in unquoted; the select below has
    // the name in its text and needs QuoteQualifiedName.
    qryCheck.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    qryCheck.paramByName(QStringLiteral("TBLNM")).setAsString(name);
    qryCheck.open();
    const bool found = !qryCheck.eof();
    qryCheck.close();
    if (!found) {
        L_enmRelRes = NONE;
        return;
    }
    // Set before the rows are opened; an exception from Prepare or Open replaces it with LAYOUT
    // and is passed on for the caller to report.
    L_enmRelRes = SELECT;
    fraData->SetSQL(ddl::nameTableSelectSQL(QuoteQualifiedName(settingText(), qxNameCase())));
    try {
        fraData->Prepare();
        fraData->Open();
    } catch (...) {
        L_enmRelRes = LAYOUT;
        throw;
    }
}

void TfrmNameTable::btnCommitClick(bool FromButton)
{
    // a typed text that names nothing (an unclosed quote ...) is said as
    // such, a blank box with the window's own words
    if (RefuseNoName(cmbName, QString::fromUtf8(qxwords::EnterName))
        || RefuseNoName(cmbSchema, QString::fromUtf8(qxwords::EnterSchemaName)))
        return;
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    // Of the exceptions in this block, those that leave LAYOUT behind become a message and end the
    // command with the setting unchanged. Others, such as a refused create statement, go on to the
    // guarded caller.
    try {
        ReloadTable();
        if (L_enmRelRes == NONE
            && ShowMsg(QStringLiteral("テーブルが見つかりません。新規作成しますか？"), MB_YESNO | MB_ICONQUESTION)
                   == IDYES) {
            // The second load moves the state from NONE to SELECT and opens the new, empty table;
            // without it mnuInitDataClick would find the frame inactive and return.
            session->ExecuteSQL(ddl::nameTableCreateSQL(QuoteQualifiedName(settingText(), qxNameCase())));
            ReloadTable();
            if (FromButton)
                mnuInitDataClick();
        }
    } catch (...) {
        if (L_enmRelRes == LAYOUT) {
            ShowMsg(QStringLiteral("テーブルレイアウトが一致しません。"), MB_ICONWARNING);
            return;
        }
        throw;
    }
    // Reached when nothing has thrown, also when the user declined to create the table: the name
    // is then stored for a table that does not exist yet.
    TfrmScriptOption::SetNameTableOf(database(), settingText());
}

void TfrmNameTable::mnuInitDataClick()
{
    TfrmObject *session = OwnerForm();
    if (!session || !fraData->Active())
        return;
    // The check box of the message writes its state here through the pointer, so the value counts
    // after the answer is in.
    bool all = false;
    if (ShowMsgCheck(QStringLiteral("初期データを登録しますか？"), MB_YESNO | MB_ICONQUESTION,
                     {{QStringLiteral("全オブジェクトを登録する(非チェック時は所有オブジェクトのみ)"), &all}})
        != IDYES)
        return;
    const QString sql = ddl::nameTableFillSQL(QuoteQualifiedName(settingText(), qxNameCase()), all);
    // Without the tick the statement gets one parameter, the schema in the box; with the tick it
    // is run without parameters.
    if (all)
        session->ExecuteSQL(sql);
    else
        session->ExecuteSQL(sql, {PickedName(cmbSchema)});
    // The rows were inserted through the session and not through the frame, so the frame has to
    // read them again.
    ReloadTable();
}

void TfrmNameTable::Reload(QObject *)
{
    ReloadTable();
}

void TfrmNameTable::DBChange(QObject *)
{
    // The sessions may have been opened, closed or reordered, so the list is rebuilt first and the
    // window closes if its own session is no longer in it.
    fillDBNames();
    if (cmbDBName->count() == 0 || cmbDBName->currentIndex() < 0)
        close();
}

void TfrmNameTable::LoadWindowSize()
{
    TqxRegistry reg;
    if (!reg.KeyExists(layoutKey()) || !reg.OpenKey(layoutKey(), false))
        return;
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    reg.CloseKey();
}

void TfrmNameTable::SaveWindowSize()
{
    // A maximised or minimised window is not recorded, so the stored size stays that of the normal
    // window.
    if (windowState() != Qt::WindowNoState)
        return;
    WriteWindowSettings(layoutKey(), [this](TqxRegistry &reg) { WriteFrameSize(reg, this); });
}

void TfrmNameTable::closeEvent(QCloseEvent *e)
{
    // asked first: a record being edited is written before the rows go
    TqxForm::closeEvent(e);
    if (!e->isAccepted())
        return;
    fraData->Close();
    SaveWindowSize();
}
