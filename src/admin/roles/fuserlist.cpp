/*
 * Lists a session's login users, roles or schemas in one window with a tab for each, and starts
 * the opening, creation, scripting, renaming, deletion and backup of rows. One list control is
 * shared by the three tabs: a tab change moves it to the shown page, and Reload clears and refills
 * it. PageKind turns the current tab into an object kind, which picks the query, the columns, the
 * editor and the DROP statement. A row carries the catalog name as its caption and an object code
 * as its image index, and the actions read these back.
 */
#include "admin/roles/fuserlist.h"

#include "core/ui/qxnamebox.h"
#include "core/ui/qxrunrecord.h"
#include "ddl/admin.h"
#include "ddl/objectref.h"
#include "ddl/role.h"
#include "ddl/schema.h"
#include "admin/common/adminlist.h"
#include "editors/define/qxdefhelp.h"
#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "platform/pg/pgerror.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "platform/text/qxjpformat.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "admin/roles/fuser.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/base/objectkind.h"
#include "platform/ui/qxpagetabs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString kPrefix = QStringLiteral("ユーザー情報");

// One handler serves all windows. Being a function-local static it is built on first use, so it
// can be set before a list window exists.
TfrmUserList::TBackupHandler &backupHandler()
{
    static TfrmUserList::TBackupHandler h;
    return h;
}

// The caption is held as UTF-8 bytes and becomes a QString only when Reload adds the column. A
// column's position in the vector is also the position of its field in the query.
struct Column {
    const char *caption;
    int width;
};

} // namespace

TfrmUserList::TfrmUserList(TfrmObject *AOwner) : TqxSessionForm(AOwner, kPrefix)
{
    setObjectName(QStringLiteral("frmUserList"));
    setProperty("HelpContext", 40100);
    resize(937, 328);
    // The controls must exist before SelectSession, because a change of session leads to Reload,
    // which works on lstObject and pagUser straight away.
    build();
    FormCreated();
    SetFormImage(this, ObjectKind::Users);
    FillDBNames();
    SelectSession(AOwner);
}

// A list already open for this session is handed back instead of a second one. The search uses the
// same kPrefix that the constructor gives the base class, so the two must stay one text.
TfrmUserList *TfrmUserList::Create(TfrmObject *AOwner)
{
    if (auto *open = FindOpen<TfrmUserList>(kPrefix, AOwner))
        return open;
    return new TfrmUserList(AOwner);
}

void TfrmUserList::SetBackupHandler(TBackupHandler Handler)
{
    backupHandler() = std::move(Handler);
}

// Also registers the user and role editors with their script writers, so the caller needs no
// separate call to RegisterRoleWindows.
void TfrmUserList::Register()
{
    adminlist::RegisterEntries(QStringLiteral("actAdminUser"), QStringLiteral("actUser"), [](TfrmObject *s) { Create(s); });
    RegisterRoleWindows();
}

void TfrmUserList::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    actNew = qxui::newAction(this, "actNew", QString::fromUtf8(qxwords::NewCaption), 2);
    actOpen = qxui::newAction(this, "actOpen", QString::fromUtf8(qxwords::OpenCaption), 17);
    actScript = qxui::newAction(this, "actScript", QString::fromUtf8(qxwords::ScriptOutputCaption), 18);
    actDelete = qxui::newAction(this, "actDelete", QString::fromUtf8(qxwords::DeleteCaption), 41);
    actExport = qxui::newAction(this, "actExport", QString::fromUtf8(qxwords::BackupBCaption), 7);
    actExport->setStatusTip(QStringLiteral("選択中のスキーマをバックアップします。"));
    actRefresh = qxui::newAction(this, "actRefresh", QString::fromUtf8(qxwords::RefreshCaption), 16);
    actExit = qxui::newAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);

    tolMain = new QToolBar(this);
    tolMain->setObjectName(QStringLiteral("tolMain"));
    tolMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tolMain->addActions({actNew, actOpen, actDelete, actRefresh, actExit});
    tolMain->addSeparator();
    tolMain->addWidget(pnlName);
    qxui::ToolBarKeys(this, {tolMain});
    root->addWidget(tolMain);

    mnuUser = new QMenu(QStringLiteral("ユーザー情報(&O)"), this);
    mnuUser->setObjectName(QStringLiteral("mnuUser"));
    mnuUser->addActions({actNew, actOpen, actScript, actDelete});
    mnuUser->addSeparator();
    mnuUser->addAction(actExport);
    MergeMenus({mnuUser});
    addActions({actNew, actOpen, actScript, actDelete, actExport, actRefresh, actExit});

    pagUser = new QTabWidget(this);
    qxui::PageTabsLast(pagUser, this);
    pagUser->setObjectName(QStringLiteral("pagUser"));
    // The order of the tabs is fixed by PageKind, which goes by index: 0 users, 1 roles, 2
    // schemas. A tab inserted or moved here needs the same change there.
    for (const auto &[name, caption] : {std::pair{"tabUser", qxwords::User}, std::pair{"tabRole", "ロール"},
                                        std::pair{"tabSchema", qxwords::Schema}}) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(name));
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        pagUser->addTab(page, QString::fromUtf8(caption));
    }
    lstObject = new TqxListView(pagUser->widget(0));
    lstObject->setObjectName(QStringLiteral("lstObject"));
    adminlist::SetUpList(lstObject, true);
    // The rows keep the catalog's names; a role's or schema's name (and a
    // schema's owner) is shown so that two differing only in blanks at an
    // end read apart.
    ShowNamesWhole(lstObject, 0);
    pagUser->widget(0)->layout()->addWidget(lstObject);
    root->addWidget(pagUser, 1);

    connect(actNew, &QAction::triggered, this, [this] { qxui::guarded([this] { actNewExecute(); }); });
    connect(actOpen, &QAction::triggered, this, [this] { qxui::guarded([this] { actOpenExecute(); }); });
    connect(actScript, &QAction::triggered, this, [this] { qxui::guarded([this] { actScriptExecute(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { qxui::guarded([this] { actDeleteExecute(); }); });
    connect(actExport, &QAction::triggered, this, [this] { qxui::guarded([this] { actExportExecute(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { qxui::guarded([this] { Reload(this); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    // Connected only after the tabs are added and lstObject is made: the first addTab already
    // changes the current index, and pageChanged would then use a list that does not exist yet.
    connect(pagUser, &QTabWidget::currentChanged, this, [this] { qxui::guarded([this] { pageChanged(); }); });
    connect(lstObject, &QAbstractItemView::doubleClicked, this, [this] { qxui::guarded([this] { actOpenExecute(); }); });
    // The connection belongs to the selection model the view has now. Giving the list another
    // model would replace it, and the actions would no longer follow the selection.
    connect(lstObject->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    connect(lstObject, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        updateActions();
        mnuUser->popup(lstObject->viewport()->mapToGlobal(p));
    });
    // The keys and the double click call the execute methods directly, past the enabled state of
    // the actions. That is why those methods test the session and the selection again.
    adminlist::WireListKeys(lstObject, [this] { actOpenExecute(); }, [this] { actDeleteExecute(); });
    lstObject->OnEditing = [this](TqxListView *, TqxListItem *, bool &allow) { allow = lstObject->SelCount() > 0; };
    lstObject->OnEdited = [this](TqxListView *, TqxListItem *item, QString &text) {
        if (TfrmObject *s = OwnerForm())
            adminlist::RenameRow(s, item, text, PageKind());
    };
    updateActions();
}

// Gives Users, the kind of the whole page, for the first tab and for an index of -1. The code of a
// single row there is User, so callers that need a row's code must convert it.
ObjectKind::Code TfrmUserList::PageKind() const
{
    switch (pagUser->currentIndex()) {
    case 1:
        return ObjectKind::Role;
    case 2:
        return ObjectKind::Schema;
    default:
        return ObjectKind::Users;
    }
}

void TfrmUserList::updateActions()
{
    const bool any = lstObject->SelCount() > 0;
    actOpen->setEnabled(any);
    actScript->setEnabled(any);
    actDelete->setEnabled(any);
    // Backup needs all three: a selection, the schema page and a handler. The handler is looked up
    // at each update, so one set later takes effect at the next selection change or reload.
    actExport->setEnabled(any && PageKind() == ObjectKind::Schema && backupHandler());
    qxui::setImage(actNew, PageKind() == ObjectKind::Users ? ObjectKind::User : PageKind());
}

void TfrmUserList::SessionChanged(TfrmObject *Old)
{
    Q_UNUSED(Old);
    Reload(this);
}

// Adding the list to the new page's layout takes it out of the old one and gives it a new parent.
// Its rows and columns still belong to the previous tab, so a reload must follow.
void TfrmUserList::pageChanged()
{
    QWidget *page = pagUser->currentWidget();
    page->layout()->addWidget(lstObject);
    Reload(this);
}

void TfrmUserList::Reload(QObject *Sender)
{
    Q_UNUSED(Sender);
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    // a long list keeps the window painted and stops at Esc, the other
    // input swallowed meanwhile
    qxui::BusyScope busy;
    UpdateCaption();
    const ObjectKind::Code kind = PageKind();
    const int ver = session->dbsMain.serverVersion();
    lstObject->BeginUpdate();
    // Its destructor runs on each way out, also when a query error is thrown, so BeginUpdate is
    // always matched. The progress display is reset before the stop record is told, which leaves
    // that record in the status bar.
    struct Done {
        TqxListView *l;
        // A list Esc ended part-way: the status bar says so, with how many
        // rows are listed and how many not.
        std::optional<TRunRecord> stopped;
        ~Done()
        {
            l->EndUpdate();
            adminlist::ShowProgress(0, 0);
            if (stopped)
                stopped->tellStatus();
        }
    } done{lstObject, std::nullopt};
    lstObject->ClearItems();
    lstObject->ClearColumns();

    QVector<Column> columns;
    // Positions of the columns shown as yes or no. They count from the name at 0, so 2 to 6 are
    // the five attributes both the user and the role layout have after name and id.
    QVector<int> booleans;
    const QString sql = ddl::roleListSQL(ObjectKind::Code(kind), ver);
    if (kind == ObjectKind::Schema) {
        columns = {{"スキーマ名", 200}, {qxwords::Owner, 160}};
    } else {
        if (kind == ObjectKind::Users)
            columns = {{qxwords::UserName, 160}, {qxwords::UserId, 90}, {qxwords::Superuser, 120}, {"DB作成権限", 90},
                       {"ロール作成", 100}, {"権限継承", 80}, {"システムカタログ更新", 160}, {"パスワードの有効期限", 160}};
        else
            columns = {{qxwords::RoleName, 160}, {"ロールID", 80}, {qxwords::Superuser, 120}, {"DB作成権限", 100},
                       {"ロール作成", 100}, {"権限継承", 80}, {"システムカタログ更新", 160}};
        // Servers before 9.1 have no replication attribute. The index is taken from the size
        // because the layouts differ: users have eight columns before it, so it is 8, while roles
        // have seven, so it is 7.
        if (ver >= 90100) {
            columns.push_back({qxwords::StreamingReplication, 230});
            booleans << int(columns.size()) - 1;
        }
        booleans << 2 << 3 << 4 << 5 << 6;
    }
    for (const Column &c : columns)
        lstObject->AddColumn(QString::fromUtf8(c.caption), c.width);
    // Column 1 is the owner for schemas but the id for users and roles. As the list is shared, the
    // null delegate puts the column back to the view's default after a visit to the schema page.
    if (kind == ObjectKind::Schema)
        ShowNamesWhole(lstObject, 1);
    else
        lstObject->setItemDelegateForColumn(1, nullptr);

    pg::Query q(&session->dbsMain);
    q.setSQL(sql);
    try {
        q.open();
    } catch (const pg::Error &e) {
        // Esc while the server was still reading: nothing listed
        if (!e.isCancel())
            throw;
        // The total is passed as -1 because the query ended before a row count was known. Errors
        // other than a cancel are thrown on, and the list stays empty.
        done.stopped = TRunRecord::stoppedAt(TRunRecord::Listed, -1, 0);
        updateActions();
        return;
    }
    const ObjectKind::Code rowCode = kind == ObjectKind::Users ? ObjectKind::User : kind;
    for (q.first(); !q.eof(); q.next()) {
        if (IsEscapePressed()) {
            // Tested before the row is added, so the count covers finished rows only: with 500
            // rows read and Esc noticed after 120, the record gets 500 and 120. The rows already
            // listed stay and are still sorted.
            done.stopped = TRunRecord::stoppedAt(TRunRecord::Listed, q.recordCount(), lstObject->ItemCount());
            break;
        }
        QStringList sub;
        for (int i = 1; i < q.fieldCount(); ++i) {
            QString v = q.fields(i).asString();
            // A null is left as its plain text, so an unknown value is not shown as a no.
            if (booleans.contains(i) && !q.fields(i).isNull())
                v = qxjp::yesNoText(q.fields(i).asBoolean());
            sub << v;
        }
        lstObject->AddItem(q.fields(0).asString(), sub, rowCode);
        if (qxOption.Progress) {
            // Painting is held back between BeginUpdate and EndUpdate, so the update is closed for
            // a moment to let the new row appear. It must be reopened, since the destructor of
            // done closes it once more.
            lstObject->EndUpdate();
            qxui::pump();
            lstObject->BeginUpdate();
        }
    }
    q.close();
    lstObject->Sort();

    if (kind == ObjectKind::Users) {
        // the logged-on user's row: the role the connection logged on as,
        // which is the user name exactly as given (the client library
        // folds nothing), so a case twin's row is not marked
        const QString user = UnquoteIdent(session->dbsMain.param(QStringLiteral("User_Name")));
        // The image index doubles as the object code that actScriptExecute reads. 3 is the second
        // of the two user codes, so the marked row is still scripted as a user.
        for (int i = 0; i < lstObject->ItemCount(); ++i)
            if (lstObject->Item(i)->Caption() == user)
                lstObject->Item(i)->setImageIndex(3);
    }
    updateActions();
}

void TfrmUserList::actNewExecute()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    switch (PageKind()) {
    case ObjectKind::Users:
        // An empty name asks the editor for a new object. Users and roles go straight to their own
        // windows, while schemas go through the session's OpenObject.
        TfrmUser::Create(s, QString(), omDefine);
        break;
    case ObjectKind::Role:
        TfrmRole::Create(s, QString(), omDefine);
        break;
    default:
        s->OpenObject(ObjectKind::Schema, QString(), QString(), omDefine, false, 0, 0, QString());
        break;
    }
}

void TfrmUserList::actOpenExecute()
{
    TfrmObject *s = OwnerForm();
    if (!s || lstObject->SelCount() == 0)
        return;
    const ObjectKind::Code kind = PageKind();
    adminlist::OpenSelected(lstObject, [s, kind](TqxListItem *item) {
        const QString name = item->Caption();
        // an editor already open comes to the front and ends the walk
        switch (kind) {
        case ObjectKind::Users:
            TfrmUser::Create(s, name, qxOption.OpenMode);
            return true;
        case ObjectKind::Role:
            TfrmRole::Create(s, name, qxOption.OpenMode);
            return true;
        default:
            return s->OpenObject(ObjectKind::Schema, QString(), name, qxOption.OpenMode, false, 0, 0, QString()) != nullptr;
        }
    });
}

void TfrmUserList::actScriptExecute()
{
    TfrmObject *s = OwnerForm();
    if (!s || lstObject->SelCount() == 0)
        return;
    // The kind is read from each row's image index rather than from PageKind, which would give the
    // page code Users instead of a row's code.
    adminlist::WriteScripts(s, lstObject, [](TqxListItem *item) { return ObjectKind::fromNumber(item->ImageIndex(), ObjectKind::Unknown); },
                            PageKind() != ObjectKind::Schema);
}

void TfrmUserList::actDeleteExecute()
{
    TfrmObject *s = OwnerForm();
    if (!s || lstObject->SelCount() == 0)
        return;
    const ObjectKind::Code kind = PageKind();
    bool cascade = false;
    // Only schemas are offered CASCADE; for users and roles the null pointer leaves the choice out
    // and cascade stays false.
    if (!adminlist::AskDelete(kind == ObjectKind::Schema ? &cascade : nullptr))
        return;
    const TRunRecord dropped = adminlist::DropSelected(s, lstObject, qxOption.DelErr, [kind, cascade](TqxListItem *item) {
        if (kind == ObjectKind::Schema)
            return ddl::schemaDropSQL(item->Caption(), cascade, qxNameCase()).constFirst();
        // The flag tells a user from a role. Only the first statement of the returned list is run,
        // so the list must not be empty and the drop must fit in that one statement.
        return ddl::roleDropSQL(item->Caption(), kind == ObjectKind::Users, qxNameCase()).constFirst();
    }, nullptr, [kind](const TqxListItem *item) {
        // a schema row's caption is the schema's name, as its statement takes it
        return kind == ObjectKind::Schema && ddl::isSystemSchema(item->Caption())
            ? QStringLiteral("システムのスキーマは削除できません。")
            : QString();
    });
    dropped.tell();
    s->ShowTree();
    // a slow read of the tree tells its own end in the status bar: the bar
    // ends with this run's record
    dropped.tellStatus();
    updateActions();
}

void TfrmUserList::actExportExecute()
{
    TfrmObject *s = OwnerForm();
    // Repeats the conditions of updateActions, so the handler is not called when it is unset or
    // when the captions are not schema names.
    if (!s || PageKind() != ObjectKind::Schema || lstObject->SelCount() == 0 || !backupHandler())
        return;
    QStringList schemas;
    for (TqxListItem *item : lstObject->SelectedItems())
        schemas << item->Caption();
    backupHandler()(s, schemas);
}

// Loading and saving must use the same key, or the size stored at one time would not be found at
// the next.
void TfrmUserList::LoadWindowSize()
{
    qxdef::loadSize(this, QStringLiteral("USERLIST"));
}

void TfrmUserList::SaveWindowSize()
{
    qxdef::saveSize(this, QStringLiteral("USERLIST"));
}
