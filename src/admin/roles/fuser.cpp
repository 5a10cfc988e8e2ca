/*
 * Defines one login user or one role without login in a window, and writes the script of either
 * without a window. Loading fills the controls from the server and keeps the definition read in
 * FLoaded; saving gathers the controls into a second definition and builds a create statement for
 * a new role, or an alter script from the difference between the two. FFilling marks changes made
 * by the program, so that they do not count as edits. Object privileges stand outside this cycle:
 * they are revoked at once, one statement each.
 */
#include "admin/roles/fuser.h"

#include "ddl/admin.h"
#include "admin/common/adminlist.h"
#include "platform/base/qxwords.h"
#include "shell/forms/qxwinpos.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "platform/pg/pgquery.h"
#include "core/sql/qxsub_sqllex.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxchklst.h"
#include "platform/ui/qxexcept.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "platform/base/objectkind.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <exception>

namespace {
// These endings are for display only. The schema name is kept with the item and read back by
// ItemName, so it is never cut out of the shown text.
const QString kCreate = QStringLiteral(" [CREATE]");
const QString kUsage = QStringLiteral(" [USAGE] ");
// an object privilege entry: the privilege as the revoke statement names it
constexpr int kPrivilegeRole = Qt::UserRole + 1;

QString kindText(bool login)
{
    return login ? QStringLiteral("USER - ") : QStringLiteral("ROLE - ");
}
} // namespace

// FLogin is set before build() runs, because build() decides by it which controls are created.
TfrmUser::TfrmUser(QWidget *AOwner, bool Login, bool Visible)
    : TqxDefineForm(AOwner, kindText(Login), 6, Visible), FLogin(Login)
{
    SetSizeKey(Login ? QStringLiteral("USER") : QStringLiteral("ROLE"));
    SetObjType(Login ? ObjectKind::Users : ObjectKind::Role);
    build();
    // The window's menu, in the main menu bar while the window is active.
    auto *menu = new QMenu(QStringLiteral("USER(&O)"), this);
    menu->setObjectName(QStringLiteral("mnuUser"));
    menu->addActions({actCompile, actDelete});
    MergeMenus({menu});
}

// The common way in for users and roles. The check for an opened window comes before anything is
// built. Any mode other than the source mode opens the definition page.
TfrmUser *TfrmUser::CreateKind(TfrmObject *AOwner, const QString &ObjectName, TOpenMode OpenMode, bool Login)
{
    CheckOpened(Login ? staticMetaObject : TfrmRole::staticMetaObject, AOwner,
                Login ? ObjectKind::Users : ObjectKind::Role, QString(), ObjectName);
    TfrmUser *w = Login ? new TfrmUser(AOwner, true, true) : new TfrmRole(AOwner, true);
    // From here until Open returns, an exception would leave a half-built window behind; it is
    // discarded and the error goes on to the caller.
    try {
        w->setObjectName(Login ? QStringLiteral("frmUser") : QStringLiteral("frmRole"));
        w->CreateTaskButton();
        w->FormCreated();
        SetFormImage(w, Login ? ObjectKind::User : ObjectKind::Role);
        w->txtName->setText(ObjectName);
        w->fillLists();
        w->Open(QString(), ObjectName, OpenMode == omSource ? omSource : omDefine);
    } catch (...) {
        w->DiscardFailedOpen();
        throw;
    }
    return w;
}

TfrmUser *TfrmUser::Create(TfrmObject *AOwner, const QString &ObjectName, TOpenMode OpenMode)
{
    return CreateKind(AOwner, ObjectName, OpenMode, true);
}

TfrmRole *TfrmRole::Create(TfrmObject *AOwner, const QString &ObjectName, TOpenMode OpenMode)
{
    // The cast holds because CreateKind builds a TfrmRole whenever Login is false.
    return static_cast<TfrmRole *>(CreateKind(AOwner, ObjectName, OpenMode, false));
}

// Reads the definition and writes its create script to the stream. Without a session, or when the
// role is not found, it aborts and writes nothing.
void TfrmUser::ScriptOf(TfrmObject *AOwner, const QString &ObjectName, QIODevice *Stream, bool Login)
{
    // what an unedited window shows on its source page, without building one
    TfrmObject *session = SessionOf(AOwner);
    if (!session)
        qxui::Abort();
    const ddl::RoleDef def = ddl::loadRoleDef(session->dbsMain, ObjectName, Login,
                                              ddl::loadSchemaNames(session->dbsMain));
    if (!def.found)
        qxui::Abort();
    // No password verifier is put into the options here, unlike in GetSourceCreate on the
    // definition page.
    ddl::RoleScriptOptions o;
    o.serverVersion = session->dbsMain.serverVersion();
    WriteScriptLines(ddl::roleCreateSQL(def, o, qxNameCase()), Stream);
}

void TfrmUser::GetScript(TfrmObject *AOwner, const QString &ObjectName, QIODevice *Stream)
{
    ScriptOf(AOwner, ObjectName, Stream, true);
}

void TfrmRole::GetScript(TfrmObject *AOwner, const QString &ObjectName, QIODevice *Stream)
{
    ScriptOf(AOwner, ObjectName, Stream, false);
}

void TfrmUser::build()
{
    adminlist::NameOnly(this);

    auto *v = new QVBoxLayout(tabDefine);
    auto *top = new QHBoxLayout;
    // The password, expiry and connection limit controls exist only for a user. For a role their
    // pointers lead to no control, so code that touches them has to stay behind a test of FLogin.
    if (FLogin) {
        auto *g = new QGridLayout;
        txtPassword1 = new TqxStrEdit(tabDefine);
        txtPassword1->setObjectName(QStringLiteral("txtPassword1"));
        txtPassword1->setEchoMode(QLineEdit::Password);
        txtPassword2 = new TqxStrEdit(tabDefine);
        txtPassword2->setObjectName(QStringLiteral("txtPassword2"));
        txtPassword2->setEchoMode(QLineEdit::Password);
        chkPass = new TqxCheckBox(QStringLiteral("パスワード有効期限"), tabDefine);
        chkPass->setObjectName(QStringLiteral("chkPass"));
        dtpLapseDate = new QDateEdit(tabDefine);
        dtpLapseDate->setObjectName(QStringLiteral("dtpLapseDate"));
        dtpLapseDate->setCalendarPopup(true);
        dtpLapseDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        dtpLapseTime = new QTimeEdit(tabDefine);
        dtpLapseTime->setObjectName(QStringLiteral("dtpLapseTime"));
        dtpLapseTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        txtConRest = new TqxNumEdit(tabDefine);
        txtConRest->setObjectName(QStringLiteral("txtConRest"));
        // The minus sign is needed because -1 is PostgreSQL's value for no connection limit.
        txtConRest->setAllowMinus(true);
        g->addWidget(new QLabel(QString::fromUtf8(qxwords::Password), tabDefine), 0, 0);
        g->addWidget(txtPassword1, 0, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("(確認入力)"), tabDefine), 1, 0);
        g->addWidget(txtPassword2, 1, 1, 1, 2);
        g->addWidget(chkPass, 2, 0, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("アカウント失効"), tabDefine), 3, 0);
        g->addWidget(dtpLapseDate, 3, 1);
        g->addWidget(dtpLapseTime, 3, 2);
        g->addWidget(new QLabel(QString::fromUtf8(qxwords::ConnectionLimit), tabDefine), 4, 0);
        g->addWidget(txtConRest, 4, 1);
        top->addLayout(g, 1);
    }
    auto *grp = new QGroupBox(QStringLiteral("ロール特権"), tabDefine);
    grp->setObjectName(QStringLiteral("grpPrivilege"));
    auto *gl = new QVBoxLayout(grp);
    // Makes one privilege box. The clicked signal comes from the user and not from setChecked, so
    // loading a definition does not mark the window modified through these boxes.
    auto check = [&](const char *name, const QString &caption) {
        auto *c = new TqxCheckBox(caption, grp);
        c->setObjectName(QString::fromLatin1(name));
        gl->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] { markModified(); });
        return c;
    };
    chkSuperUser = check("chkSuperUser", QString::fromUtf8(qxwords::Superuser));
    chkCreateDB = check("chkCreateDB", QStringLiteral("データベース作成権限"));
    chkCreateRole = check("chkCreateRole", QStringLiteral("ロール作成権限"));
    chkSucParRole = check("chkSucParRole", QStringLiteral("親ロール継承"));
    chkCatupdate = check("chkCatupdate", QStringLiteral("システムカタログ更新権限"));
    chkReplication = check("chkReplication", QString::fromUtf8(qxwords::StreamingReplication));
    top->addWidget(grp, 1);
    v->addLayout(top);

    auto *lists = new QHBoxLayout;
    auto makeList = [&](const char *name, const QString &caption) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(caption, tabDefine));
        auto *l = new TqxCheckListBox(tabDefine);
        l->setObjectName(QString::fromLatin1(name));
        box->addWidget(l, 1);
        lists->addLayout(box, 1);
        // Both columns of boxes count as edits: the left one is the membership or right itself,
        // the right one its admin or grant option.
        l->OnClickCheckL = [this](QObject *) { markModified(); };
        l->OnClickCheckR = [this](QObject *) { markModified(); };
        // a line whose option is ticked reads red
        connect(l, &QListWidget::itemChanged, this, [l] {
            // Setting a colour raises itemChanged again. This comes to rest because an item
            // reports no change when it already holds the value.
            for (int i = 0; i < l->count(); ++i)
                l->item(i)->setForeground(l->CheckedR(i) ? QBrush(Qt::red) : QBrush());
        });
        return l;
    };
    chkRole = makeList("chkRole", QStringLiteral("ロール / Admin Option"));
    chkSchema = makeList("chkSchema", QStringLiteral("スキーマ / Grant Option"));
    {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(QStringLiteral("オブジェクト権限"), tabDefine));
        lstObj = new QListWidget(tabDefine);
        lstObj->setObjectName(QStringLiteral("lstObj"));
        lstObj->setSelectionMode(QAbstractItemView::ExtendedSelection);
        lstObj->setContextMenuPolicy(Qt::CustomContextMenu);
        box->addWidget(lstObj, 1);
        lists->addLayout(box, 1);
        mnuObj = new QMenu(lstObj);
        mnuObj->setObjectName(QStringLiteral("mnuObj"));
        actRevoke = mnuObj->addAction(QStringLiteral("取消(&R)"));
        actRevoke->setObjectName(QStringLiteral("actRevoke"));
        actRevoke->setEnabled(false);
        connect(actRevoke, &QAction::triggered, this, [this] { qxui::guarded([this] { RevokeSelected(); }); });
        // The revoke action is open only while something is selected. The Delete key does not pass
        // through the action, so RevokeSelected also handles an empty selection.
        connect(lstObj, &QListWidget::itemSelectionChanged, this,
                [this] { actRevoke->setEnabled(!lstObj->selectedItems().isEmpty()); });
        connect(lstObj, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &p) { mnuObj->popup(lstObj->viewport()->mapToGlobal(p)); });
        lstObj->installEventFilter(this);
    }
    v->addLayout(lists, 1);

    auto *cl = new QHBoxLayout;
    cl->addWidget(new QLabel(QString::fromUtf8(qxwords::Comment), tabDefine));
    txtComment = new TqxStrEdit(tabDefine);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    cl->addWidget(txtComment, 1);
    v->addLayout(cl);

    connect(txtName, &QLineEdit::textChanged, this, [this] { markModified(); });
    connect(txtComment, &QLineEdit::textChanged, this, [this] { markModified(); });
    // This runs in addition to the handler set in check(), which marks the window modified. The
    // right follows in both directions: clearing the superuser box clears it too, and setChecked
    // raises no click of its own.
    connect(chkSuperUser, &QCheckBox::clicked, this, [this](bool on) {
        // the catalog-update right follows the superuser box
        chkCatupdate->setChecked(on);
        applyRights();
    });
    if (FLogin) {
        for (QLineEdit *e : {static_cast<QLineEdit *>(txtPassword1), static_cast<QLineEdit *>(txtPassword2),
                             static_cast<QLineEdit *>(txtConRest)})
            connect(e, &QLineEdit::textChanged, this, [this] { markModified(); });
        // Besides marking the edit, the date and time pickers must be opened or closed, which
        // applyRights does from the state of this box.
        connect(chkPass, &QCheckBox::clicked, this, [this] {
            markModified();
            applyRights();
        });
        // Unlike clicked, these signals also come when the program sets a value; markModified
        // ignores them while FFilling is set.
        connect(dtpLapseDate, &QDateEdit::dateChanged, this, [this] { markModified(); });
        connect(dtpLapseTime, &QTimeEdit::timeChanged, this, [this] { markModified(); });
    }
    connect(chkRole, &QListWidget::itemDoubleClicked, this, [this] { qxui::guarded([this] { chkRoleDblClick(); }); });
    connect(chkSchema, &QListWidget::itemDoubleClicked, this,
            [this] { qxui::guarded([this] { chkSchemaDblClick(); }); });
}

void TfrmUser::ChangedIsNew()
{
    TqxDefineForm::ChangedIsNew();
    // a new role has no source yet
    pagObject->setTabVisible(pagObject->indexOf(tabSource), !IsNew());
    if (IsNew())
        txtName->setFocus();
}

int TfrmUser::serverVersion() const
{
    TfrmObject *s = OwnerForm();
    // Without a session the scripts are written as for version 15.
    return s ? s->dbsMain.serverVersion() : 150000;
}

void TfrmUser::markModified()
{
    if (FFilling)
        return;
    SetModified(true);
}

// Fills the role and schema lists with unticked lines; LoadDefine ticks them afterwards. Without a
// session the lists stay as they are.
void TfrmUser::fillLists()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    // The rollback puts back the former value and not simply false. LoadDefine calls this with the
    // flag already set and goes on filling, so the flag must survive the return.
    const QScopedValueRollback<bool> filling(FFilling, true);
    const QStringList roles = ddl::loadNonLoginRoles(session->dbsMain);
    chkRole->clear();
    for (const QString &r : roles)
        // a role is no member of itself
        if (FLogin || r != ObjectName())
            AddNameItem(chkRole, r);
    // The order of FSchemas ties the list lines to their schemas, so list and member are renewed
    // together.
    FSchemas = ddl::loadSchemaNames(session->dbsMain);
    chkSchema->clear();
    for (const QString &s : FSchemas) {
        AddNameItem(chkSchema, s, ShownName(s) + kCreate);
        AddNameItem(chkSchema, s, ShownName(s) + kUsage);
    }
    const int v = session->dbsMain.serverVersion();
    // The replication attribute exists from 9.1 on, and the catalog-update attribute was dropped
    // in 9.5. A hidden box keeps its state and is still read by ControlsDef.
    chkReplication->setVisible(v >= 90100);
    chkCatupdate->setVisible(v < 90500);
}

// Asks the server anew and leaves FLoaded and the controls untouched.
bool TfrmUser::FoundOnServer()
{
    TfrmObject *session = OwnerForm();
    return session && ddl::loadRoleDef(session->dbsMain, ObjectName(), FLogin, FSchemas).found;
}

// Reads the role and sets the controls from it. It returns false without a session or when the
// server no longer has the role; in the latter case the lists have already been refilled and
// FLoaded replaced.
bool TfrmUser::LoadDefine()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return false;
    const QScopedValueRollback<bool> filling(FFilling, true);
    // The lists come first: the ticks below need their lines, and the definition is loaded with
    // the FSchemas renewed here.
    fillLists();
    // This copy is what GetSourceAlter later compares the controls with.
    FLoaded = ddl::loadRoleDef(session->dbsMain, ObjectName(), FLogin, FSchemas);
    if (!FLoaded.found)
        return false;
    chkSuperUser->setChecked(FLoaded.superuser);
    chkCreateDB->setChecked(FLoaded.createdb);
    chkCreateRole->setChecked(FLoaded.createrole);
    chkSucParRole->setChecked(FLoaded.inherit);
    chkReplication->setChecked(FLoaded.replication);
    chkCatupdate->setChecked(FLoaded.catupdate);
    if (FLogin) {
        // The fields start empty since the stored password is not shown. Empty and unchanged means
        // that the password stays as it is.
        txtPassword1->clear();
        txtPassword2->clear();
        txtConRest->setText(QString::number(FLoaded.connLimit));
        chkPass->setChecked(FLoaded.validUntil.isValid());
        // Without an expiry the pickers show the present moment. That value has no effect, since
        // ControlsDef reads the pickers only when the box is ticked.
        const QDateTime at = FLoaded.validUntil.isValid() ? FLoaded.validUntil : QDateTime::currentDateTime();
        dtpLapseDate->setDate(at.date());
        // Milliseconds are dropped: 10:15:30.250 is set as 10:15:30.
        dtpLapseTime->setTime(QTime(at.time().hour(), at.time().minute(), at.time().second()));
    }
    // Each line is cleared first and then ticked if the role is among the memberships, compared by
    // the stored name and not by the shown one.
    for (int i = 0; i < chkRole->count(); ++i) {
        chkRole->setCheckedL(i, false);
        chkRole->setCheckedR(i, false);
        for (const ddl::RoleMembership &m : FLoaded.memberOf)
            if (m.role == ItemName(chkRole->item(i))) {
                chkRole->setCheckedL(i, true);
                chkRole->setCheckedR(i, m.admin);
            }
    }
    // The second condition keeps both lines of a schema within the list. A grant option is ticked
    // only together with its right: usageGrant without usage leaves the right-hand box empty.
    for (int i = 0; i < FLoaded.schemas.size() && 2 * i + 1 < chkSchema->count(); ++i) {
        const ddl::RoleSchemaGrant &g = FLoaded.schemas.at(i);
        chkSchema->setCheckedL(2 * i, g.create);
        chkSchema->setCheckedR(2 * i, g.create && g.createGrant);
        chkSchema->setCheckedL(2 * i + 1, g.usage);
        chkSchema->setCheckedR(2 * i + 1, g.usage && g.usageGrant);
    }
    txtComment->setText(FLoaded.comment);
    ObjectPrivilegeText();
    return true;
}

// Reads the object privileges again. The list is cleared before the tests, so a new role or a
// window without a session shows an empty one.
void TfrmUser::ObjectPrivilegeText()
{
    lstObj->clear();
    TfrmObject *session = OwnerForm();
    if (!session || IsNew() || ObjectName().isEmpty())
        return;
    const auto privileges = ddl::loadRoleObjectPrivileges(session->dbsMain, ObjectName(), qxNameCase());
    for (const ddl::RoleObjectPrivilege &p : privileges) {
        auto *item = new QListWidgetItem(p.text, lstObj);
        item->setData(Qt::UserRole, p.grantOption);
        // The revoke takes its privilege from this entry and not from the visible text.
        item->setData(kPrivilegeRole, p.text);
        // the whole line, which the narrow list may cut off
        item->setToolTip(p.grantOption ? p.text + QStringLiteral("\nWITH GRANT OPTION") : p.text);
        if (p.grantOption)
            item->setForeground(Qt::red);
    }
}

// Revokes the selected object privileges right away, independent of saving the window, and then
// reads the list again. On a failure the earlier revokes stay in force, so the list is read again
// in that case too.
void TfrmUser::RevokeSelected()
{
    TfrmObject *session = OwnerForm();
    if (!session || IsNew())
        return;
    QStringList chosen;   // in list order, whatever order they were picked in
    for (int i = 0; i < lstObj->count(); ++i)
        if (lstObj->item(i)->isSelected())
            chosen << lstObj->item(i)->data(kPrivilegeRole).toString();
    if (chosen.isEmpty())
        return;
    // The message box writes the state of its check box into this variable; it applies to each of
    // the statements.
    bool cascade = false;
    if (ShowMsgCheck(QString::fromUtf8(qxwords::RevokeObjectPrivileges), MB_YESNO | MB_ICONQUESTION,
                     {TqxCheckItem{QString::fromUtf8(qxwords::CascadeOption), &cascade}})
        != IDYES)
        return;
    // One record of the revoke: the message and the status bar are written
    // from it.
    static const TRunRecord::Words words{qxwords::PrivilegesRevoked,
                                         "権限の取り消しが終了しました。取り消せなかった権限があります。", "取り消した権限",
                                         "元に戻した権限", "取り消せなかった権限", "中断した権限", "取り消さなかった権限", false};
    TRunRecord record(words);
    try {
        qxui::WaitCursor wait;
        // one statement each, straight on the session: a failure stops the
        // rest, what went before stays revoked
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            try {
                session->ExecuteSQL(ddl::revokeObjectPrivilegeSQL(chosen.at(i), ObjectName(), cascade, qxNameCase()));
            } catch (const std::exception &e) {
                // With five chosen and the third failing, i is 2: two are in Done, this one is in
                // Failed, and mid(3) puts the last two into NotRun.
                record.Failed << TRunRecord::failureLine(chosen.at(i), e);
                record.NotRun = chosen.mid(i + 1);
                throw;
            }
            record.Done << chosen.at(i);
        }
    } catch (...) {
        // The failure is held on to because reading the list again may throw as well, and that
        // second error is dropped.
        const std::exception_ptr failure = std::current_exception();
        try {
            ObjectPrivilegeText();
        } catch (...) {
            // the revoke's own error is the one to show
        }
        record.tellStatus();
        // What was revoked before the failure stays revoked: the record
        // says so and tells the failure itself, once; otherwise the
        // server's whole word is the one box.
        if (chosen.size() > 1 && record.Ran()) {
            ShowMsg(record.text(), MB_ICONWARNING);
            return;
        }
        // Reached when only one privilege was chosen or the record does not count as run; the
        // error then goes to the caller, where guarded takes it.
        std::rethrow_exception(failure);
    }
    ObjectPrivilegeText();
    record.tellStatus();
    ShowMsg(QString::fromUtf8(qxwords::PrivilegesRevoked), MB_ICONINFORMATION);
}

bool TfrmUser::eventFilter(QObject *watched, QEvent *event)
{
    // A Delete with a modifier, the keypad's own included, is left to the base class.
    if (watched == lstObj && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        qxui::guarded([this] { RevokeSelected(); });
        return true;
    }
    return TqxDefineForm::eventFilter(watched, event);
}

// Sets the defaults for a new role, notes the present values of the controls with Save and then
// opens or closes them by the user's rights. The defaults must come before Save, or they would
// look like edits in the later IsChanged tests.
void TfrmUser::SaveControls()
{
    TfrmObject *session = OwnerForm();
    if (IsNew()) {
        // a new role starts from the server's defaults: only INHERIT
        FFilling = true;
        for (TqxCheckBox *c : {chkSuperUser, chkCreateDB, chkCreateRole, chkCatupdate, chkReplication})
            c->setChecked(false);
        // A role created in PostgreSQL inherits the rights of its parent roles unless told
        // otherwise.
        chkSucParRole->setChecked(true);
        if (FLogin) {
            txtConRest->setText(QStringLiteral("-1"));
            chkPass->setChecked(false);
            dtpLapseDate->setDate(QDate::currentDate());
            dtpLapseTime->setTime(QTime::currentTime());
        }
        FFilling = false;
        // A new role has nothing on the server, so an earlier definition must not remain as the
        // one to compare with.
        FLoaded = ddl::RoleDef();
        FLoaded.login = FLogin;
    }
    for (TqxCheckBox *c : {chkSuperUser, chkCreateDB, chkCreateRole, chkSucParRole, chkCatupdate, chkReplication})
        c->Save();
    if (FLogin) {
        txtPassword1->Save();
        txtPassword2->Save();
        chkPass->Save();
        txtConRest->Save();
    }
    chkRole->Save();
    chkSchema->Save();
    txtComment->Save();
    actDelete->setEnabled(!IsNew());

    // the rights of the logged-on user decide what may be changed
    FSuper = FCreateRole = false;
    if (session) {
        const ddl::CurrentRoleRights rights = ddl::currentRoleRights(session->dbsMain);
        FSuper = rights.superuser;
        FCreateRole = rights.createRole;
    }
    applyRights();
}

// Sets which controls can be used, from the rights read in SaveControls and the present state of
// the boxes. It runs again when the superuser or the expiry box is clicked, as other controls
// depend on those two.
void TfrmUser::applyRights()
{
    const bool rights = FSuper || FCreateRole;
    TfrmObject *session = OwnerForm();
    // The name is compared with the user name of the session's connection settings.
    const bool self = session && ObjectName() == session->dbsMain.param(QStringLiteral("User_Name"));
    if (FLogin) {
        // a user may change his own password
        txtPassword1->setEnabled(rights || self);
        txtPassword2->setEnabled(rights || self);
        chkPass->setEnabled(rights);
        txtConRest->setEnabled(rights);
        // The pickers need the right to change the role and also a ticked expiry box.
        dtpLapseDate->setEnabled(rights && chkPass->isChecked());
        dtpLapseTime->setEnabled(rights && chkPass->isChecked());
    }
    // These two are open to a superuser only; the right to create roles is not enough.
    chkSuperUser->setEnabled(FSuper);
    chkReplication->setEnabled(FSuper);
    chkCreateDB->setEnabled(rights);
    chkCreateRole->setEnabled(rights);
    chkSucParRole->setEnabled(rights);
    // Needs both a superuser at work and a role that is itself ticked as superuser, in line with
    // the click handler that couples the two boxes.
    chkCatupdate->setEnabled(FSuper && chkSuperUser->isChecked());
}

// Gathers the controls into a definition of the same form as the one read from the server, so that
// the two can be compared. It changes nothing and does not contain the password, which goes its
// own way through typedVerifier.
ddl::RoleDef TfrmUser::ControlsDef() const
{
    ddl::RoleDef d;
    d.found = true;
    d.login = FLogin;
    d.name = ObjectName();
    d.superuser = chkSuperUser->isChecked();
    d.createdb = chkCreateDB->isChecked();
    d.createrole = chkCreateRole->isChecked();
    d.inherit = chkSucParRole->isChecked();
    d.replication = chkReplication->isChecked();
    d.catupdate = chkCatupdate->isChecked();
    if (FLogin) {
        const QString limit = txtConRest->text().trimmed();
        // An empty field or a lone minus sign means no limit: both give -1, while "10" gives 10.
        d.connLimit = limit.isEmpty() || limit == QLatin1String("-") ? -1 : limit.toInt();
        // With the box off validUntil stays invalid, which is how a definition says that there is
        // no expiry.
        if (chkPass->isChecked()) {
            // the pickers unchanged keep the expiry as read, to the second
            const QDateTime typed(dtpLapseDate->date(), dtpLapseTime->time());
            d.validUntil = FLoaded.validUntil.isValid() && typed == FLoaded.validUntil ? FLoaded.validUntil : typed;
        }
    }
    // Only ticked roles are taken, so a membership missing here but present in FLoaded is one that
    // was removed.
    for (int i = 0; i < chkRole->count(); ++i)
        if (chkRole->CheckedL(i))
            d.memberOf.push_back({ItemName(chkRole->item(i)), chkRole->CheckedR(i)});
    // Unlike the roles, a schema is entered even if none of its boxes is ticked. The lines are
    // counted as fillLists laid them out.
    for (int i = 0; i < FSchemas.size() && 2 * i + 1 < chkSchema->count(); ++i) {
        ddl::RoleSchemaGrant g;
        g.schema = FSchemas.at(i);
        g.create = chkSchema->CheckedL(2 * i);
        g.createGrant = chkSchema->CheckedR(2 * i);
        g.usage = chkSchema->CheckedL(2 * i + 1);
        g.usageGrant = chkSchema->CheckedR(2 * i + 1);
        d.schemas << g;
    }
    d.comment = txtComment->text();
    return d;
}

// Checks the entries and stops at the first wrong one: a message, the focus on the field in
// question, then an abort that ends the caller's work too. The password and limit tests apply only
// to a user and only on the definition page.
void TfrmUser::CheckEntries()
{
    if (txtName->IsNull()) {
        ShowMsg(QString::fromUtf8(qxwords::EnterName), MB_ICONWARNING);
        txtName->setFocus();
        qxui::Abort();
    }
    adminlist::CheckNameLength(this, OwnerForm());
    if (!FLogin || pagObject->currentWidget() != tabDefine)
        return;
    // An empty password is refused for a new user, or when the field was changed and then emptied.
    // For an existing user an untouched empty field passes, and the password is kept.
    if (txtPassword1->IsNull() && (IsNew() || txtPassword1->IsChanged())) {
        ShowMsg(QStringLiteral("パスワードを入力して下さい。"), MB_ICONWARNING);
        if (txtPassword1->isEnabled())
            txtPassword1->setFocus();
        qxui::Abort();
    }
    if (txtPassword2->IsNull() && (IsNew() || txtPassword2->IsChanged())) {
        ShowMsg(QStringLiteral("パスワードを入力して下さい。"), MB_ICONWARNING);
        txtPassword2->setFocus();
        qxui::Abort();
    }
    // This also catches a confirmation never typed: for an existing user with only the first field
    // filled, the second is empty but unchanged, so it passes the test above and fails here.
    if (txtPassword1->text() != txtPassword2->text()
        && (IsNew() || txtPassword1->IsChanged() || txtPassword2->IsChanged())) {
        ShowMsg(QStringLiteral("パスワードが一致しません。"), MB_ICONWARNING);
        txtPassword2->setFocus();
        qxui::Abort();
    }
    // The value is written back so that the field shows the limit that will be used.
    if (txtConRest->text().trimmed() == QLatin1String("-"))
        txtConRest->setText(QStringLiteral("-1"));
    bool ok = false;
    const QString limit = txtConRest->text().trimmed();
    // An empty field passes and becomes -1 in ControlsDef. Text such as "1.5", or a number too
    // large for an int, leaves ok false.
    if (!limit.isEmpty())
        limit.toInt(&ok);
    if (!limit.isEmpty() && !ok) {
        ShowMsg(QStringLiteral("接続制限数は整数を入力して下さい。"), MB_ICONWARNING);
        txtConRest->setFocus();
        qxui::Abort();
    }
}

bool TfrmUser::IsRecreate()
{
    // an existing role is never made again: it is altered
    return IsNew();
}

// Gives the verifier for a newly typed password, or a null string if there is none to set: for a
// role without login, in text mode, or when the field is empty or unchanged. The statements thus
// carry the verifier and not the typed text.
QString TfrmUser::typedVerifier()
{
    if (!FLogin || SourceMode == smText || txtPassword1->IsNull() || !txtPassword1->IsChanged())
        return QString();
    TfrmObject *session = OwnerForm();
    if (!session)
        return QString();
    return ddl::passwordVerifier(session->dbsMain, ObjectName(), txtPassword1->text());
}

void TfrmUser::GetSourceCreate(QStringList &S)
{
    ddl::RoleScriptOptions o;
    o.serverVersion = serverVersion();
    // the source page shows what the server holds: no password there
    if (pagObject->currentWidget() == tabDefine)
        o.passwordVerifier = typedVerifier();
    S << ddl::roleCreateSQL(ControlsDef(), o, qxNameCase());
}

// Builds the script that leads from the loaded definition to the one in the controls. FLoaded must
// therefore still be what the last load read.
void TfrmUser::GetSourceAlter(QStringList &S)
{
    ddl::RoleScriptOptions o;
    o.serverVersion = serverVersion();
    const ddl::RoleDef now = ControlsDef();
    // PostgreSQL refuses to withdraw a grant or admin option on which other grants depend unless
    // CASCADE is given, so the question comes only when an option is taken away. Declining it
    // aborts before any statement is added.
    if (ddl::roleRevokesOption(FLoaded, now) && !adminlist::AskRevokeCascade(&o.cascade))
        qxui::Abort();
    o.passwordVerifier = typedVerifier();
    S << ddl::roleAlterSQL(FLoaded, now, o, qxNameCase());
}

// Prepares the text of the source page for running: the script is turned into one that alters the
// existing role, and clear passwords in it are replaced by verifiers. Without a session the lines
// stay unchanged.
void TfrmUser::PrepareSourceRun(QStringList &Lines)
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    Lines = ddl::roleSourceAsAlter(Lines, ObjectName(), FLogin, qxNameCase());
    // The lines are joined first because a password clause may run across a line end. The
    // session's setting for standard strings decides whether a backslash in a literal is an
    // escape.
    const QString text = ddl::encryptPasswordClauses(
        Lines.join(QLatin1Char('\n')),
        [&](const QString &role, const QString &clear) {
            // The role matters because an MD5 verifier is salted with its name. A clause that
            // comes without a role name is taken to be about the window's own role.
            return ddl::passwordVerifier(session->dbsMain, role.isEmpty() ? ObjectName() : role, clear);
        },
        session->dbsMain.standardConformingStrings());
    Lines = text.split(QLatin1Char('\n'));
}

// DROP ROLE knows no CASCADE in PostgreSQL, so the argument has no effect. The list of statements
// must not be empty, as its first entry is taken unchecked.
QString TfrmUser::DeleteSQL(bool Cascade) const
{
    Q_UNUSED(Cascade);
    return ddl::roleDropSQL(ObjectName(), FLogin, qxNameCase()).constFirst();
}

// Opens the role on the current line. currentRow is -1 when there is none, and then nothing
// happens.
void TfrmUser::chkRoleDblClick()
{
    if (TfrmObject *s = OwnerForm(); s && chkRole->currentRow() >= 0)
        s->OpenObject(ObjectKind::Role, QString(), ItemName(chkRole->item(chkRole->currentRow())),
                      qxOption.OpenMode, false, 0, 0, QString());
}

// Both lines of a schema carry the same stored name, so either one opens that schema.
void TfrmUser::chkSchemaDblClick()
{
    if (TfrmObject *s = OwnerForm(); s && chkSchema->currentRow() >= 0)
        s->OpenObject(ObjectKind::Schema, QString(), ItemName(chkSchema->item(chkSchema->currentRow())),
                      qxOption.OpenMode, false, 0, 0, QString());
}

// Ties the object kinds to the functions that open their window and write their script; until it
// has run, those kinds are not connected to the windows defined here.
void RegisterRoleWindows()
{
    // Both user codes lead to the same window and script; roles without login are registered
    // separately below.
    for (ObjectKind::Code code : {ObjectKind::User, ObjectKind::Users}) {
        RegisterOpenObject(code, [](TfrmObject *Owner, const QString &, const QString &ObjectName, TOpenMode OpenMode,
                                    int, quint32, const QString &) -> QWidget * {
            return TfrmUser::Create(Owner, ObjectName, OpenMode);
        });
        RegisterOutputScript(code, [](TfrmObject *Owner, const QString &, const QString &ObjectName, QIODevice *Stream,
                                      const QString &, const QString &, quint32, const QString &) {
            TfrmUser::GetScript(Owner, ObjectName, Stream);
        });
    }
    RegisterOpenObject(ObjectKind::Role, [](TfrmObject *Owner, const QString &, const QString &ObjectName, TOpenMode OpenMode, int,
                              quint32, const QString &) -> QWidget * {
        return TfrmRole::Create(Owner, ObjectName, OpenMode);
    });
    RegisterOutputScript(ObjectKind::Role, [](TfrmObject *Owner, const QString &, const QString &ObjectName, QIODevice *Stream,
                                const QString &, const QString &, quint32, const QString &) {
        TfrmRole::GetScript(Owner, ObjectName, Stream);
    });
}
