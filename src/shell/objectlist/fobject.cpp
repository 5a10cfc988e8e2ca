#include "shell/objectlist/fobject.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject_host.h"
#include "ddl/catalogpath.h"
#include "ddl/objectlist.h"
#include "core/sql/qxsub_text.h"

#include "core/qxsub.h"
#include "core/ui/qxfocusreturn.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"

#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TSessionChildHooks &hooks()
{
    static TSessionChildHooks h;
    return h;
}

QList<QWidget *> childForms()
{
    QList<QWidget *> out;
    TSessionHost *host = SessionHost();
    if (!host || !host->ChildArea())
        return out;
    for (QMdiSubWindow *sub : host->ChildArea()->subWindowList(QMdiArea::CreationOrder))
        out << (sub->widget() ? sub->widget() : sub);
    return out;
}

QString cutCaption(const QString &s)
{
    return s.size() > 12 ? s.left(10) + QStringLiteral("…") : s;
}

void setStatus(const QString &text)
{
    if (TSessionHost *host = SessionHost())
        host->SetStatusText(text);
}

} // namespace

QString ResolveLogonSchema(const QString &Schema, const QStringList &Schemas,
                           const std::function<QString()> &CurrentSchema)
{
    if (!Schema.isEmpty() && Schemas.contains(Schema))
        return Schema;
    // else the schema the server reads for the text typed as a word: A to Z
    // folded, no other letter ("AAA" is aaa, "Äb" is not äb)
    const QString read = sqltext::nameAsRead(Schema);
    if (!read.isEmpty() && Schemas.contains(read))
        return read;
    const QString current = CurrentSchema ? CurrentSchema() : QString();
    if (!current.isEmpty())
        return current;
    // No schema of the search path exists: the first one in name order.
    return Schemas.isEmpty() ? Schema : Schemas.first();
}

void SetSessionChildHooks(TSessionChildHooks Hooks)
{
    hooks() = std::move(Hooks);
}

void BroadcastDBChange()
{
    const TSessionChildHooks &h = hooks();
    if (!h.DBChange)
        return;
    for (QWidget *w : childForms())
        if (!qobject_cast<TfrmObject *>(w))
            h.DBChange(w);
}

TfrmObject::TfrmObject(QWidget *AOwner, const QString &Host, const QString &Port, const QString &SID,
                       const QString &Schema, const QString &UserID, const QString &Password)
    : QWidget(nullptr)
{
    Q_UNUSED(AOwner);
    setObjectName(QStringLiteral("frmObject"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The tree, the list and the find box fill the window.
    CreateObjectListControls(this);
    FBody = qobject_cast<QVBoxLayout *>(layout());
    // The window starts with the keys in its tree, where the user picks the
    // schema and kind to list (not on the view-mode buttons above it).
    TFocusReturn::KeepControl(lstTree);

    // Whatever happens: the cursor and the status text come back.
    struct Final {
        Final()
        {
            if (qApp)
                QApplication::setOverrideCursor(Qt::BusyCursor);
        }
        ~Final()
        {
            if (qApp)
                QApplication::restoreOverrideCursor();
            if (TSessionHost *host = SessionHost())
                host->SetDefMessage();
        }
    } final;
    setStatus(QStringLiteral("データベースに接続中です．．．"));

    Connect(Host, Port, SID, Schema, UserID, Password);
    try {
        // The list restores its size onto the child-window frame: the window
        // has to be in the main window's child-window area first.
        Register();
        InitObjectList();
        // only the fill of this log-on takes the list read while logging on
        FHaveLogonSchemas = false;
        FLogonSchemas.clear();
        if (ShowWorkSpaceHook)
            ShowWorkSpaceHook(nullptr);
    } catch (...) {
        // Registered but not complete: take the session out again, tell the
        // other windows, and close the connection.
        Unregister();
        dbsMain.disconnect();
        throw;
    }
}

TfrmObject::~TfrmObject()
{
    if (!FClosed)
        FormClose();
    // the session's picker goes first, while it can still tell this session
    // it is gone
    delete FieldWindow;
}

QString TfrmObject::SessionCaption() const
{
    return GetRecParamCaption(MakeRecParam(dbsMain.param(QStringLiteral("Server")),
                                           dbsMain.param(QStringLiteral("Database")),
                                           dbsMain.param(QStringLiteral("MetaDefSchema")),
                                           dbsMain.param(QStringLiteral("Port")),
                                           dbsMain.param(QStringLiteral("User_Name")),
                                           dbsMain.param(QStringLiteral("Password")), QString(),
                                           QString(), QString()),
                              0, false);
}

TfrmObject::TExecProcProc TfrmObject::ExecProcHook;

pg::Connection *TfrmObject::ListConnection() const
{
    return const_cast<pg::Connection *>(&dbsMain);
}

void TfrmObject::ListSchemaInfo(QStringList &schemas)
{
    if (FHaveLogonSchemas) {
        FHaveLogonSchemas = false;
        schemas = std::move(FLogonSchemas);
        FLogonSchemas.clear();
        return;
    }
    GetSchemaInfo(schemas, true);
}

void TfrmObject::ListOpenObject(ObjectKind::Code ObjectType, const QString &Schema, const QString &ObjectName, int OpenMode,
                                bool ShowRefObject, int DefTopRecord, quint32 p_intOID, const QString &p_strTblNm)
{
    OpenObject(ObjectType, Schema, ObjectName, TOpenMode(OpenMode), ShowRefObject, DefTopRecord, p_intOID,
               p_strTblNm);
}

void TfrmObject::ListExecProc(const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType, quint32 Oid)
{
    if (ExecProcHook)
        ExecProcHook(this, Schema, ObjectName, ObjectType, Oid);
}

void TfrmObject::Connect(const QString &Host, const QString &Port, const QString &SID, QString Schema,
                         const QString &UserID, const QString &Password)
{
    dbsMain.setParam(QStringLiteral("Server"), Host);
    dbsMain.setParam(QStringLiteral("Database"), SID);
    dbsMain.setParam(QStringLiteral("MetaDefSchema"), Schema);
    dbsMain.setParam(QStringLiteral("Port"), Port);
    dbsMain.setParam(QStringLiteral("User_Name"), UserID);
    dbsMain.setParam(QStringLiteral("Password"), Password);
    dbsMain.setParam(QStringLiteral("ApplicationName"),
                     QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    dbsMain.setParam(QStringLiteral("CharacterSet"),
                     qxOption.CharacterSet.isEmpty() ? QStringLiteral("UTF8") : qxOption.CharacterSet);
    setWindowTitle(QStringLiteral("オブジェクトリスト - ") + SessionCaption());

    dbsMain.connect();
    DBName = SID;
    // the server told its process id when the connection started: no
    // statement needed to ask for it again
    MYSID = dbsMain.backendPid();
    if (MYSID <= 0)
        MYSID = GetMySID();

    // The log-in schema: the schema as written; else the one schema that
    // matches it without regard to case; else (none given, or not found)
    // the schema the user's own search path leads to. A schema that was
    // asked for and is not there is reported. The schema list comes with
    // the server version, in one statement.
    QStringList schemas;
    const QString asked = Schema;
    const bool pathSet = ReadLogonInfo(schemas, Schema);
    const QString resolved = ResolveLogonSchema(Schema, schemas, [this] {
        try {
            pg::Query *q = OpenSQL(ddl::currentSchemaSQL());
            const QString current = q->eof() ? QString() : q->fields(0).asString();
            q->close();
            return current;
        } catch (const pg::Error &) {
            return QString();
        }
    });
    if (!Schema.trimmed().isEmpty() && resolved != Schema && resolved != sqltext::nameAsRead(Schema))
        ShowMsg(QStringLiteral("ログインスキーマ「") + Schema + QStringLiteral("」が見つかりません。「") + resolved
                    + QStringLiteral("」に接続します。"),
                48);
    if (resolved != Schema) {
        Schema = resolved;
        dbsMain.setParam(QStringLiteral("MetaDefSchema"), Schema);
    }
    FLogonSchemas = schemas;
    FHaveLogonSchemas = true;
    // The search path is set before the block the log-on opens, so a
    // rollback of the user's work never takes it back.
    if (!pathSet || Schema != asked) {
        try {
            ExecuteSQL(ddl::setSearchPathSQL(Schema, qxNameCase()));
        } catch (const pg::Error &) {
            // The server's default search path stays.
        }
    }
    if (!qxOption.UpdateToCommit)
        dbsMain.beginBlock();
    EnableLossReport();
}

void TfrmObject::Register()
{
    TSessionHost *host = SessionHost();
    if (!host)
        return;
    // The window lives in the main window's child-window area.
    if (QMdiArea *area = host->ChildArea()) {
        QMdiSubWindow *sub = area->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    }
    // The object menu stands in the main window's menu bar while this
    // window is the active child window.
    if (QMdiArea *area = host->ChildArea()) {
        connect(area, &QMdiArea::subWindowActivated, this,
                [this](QMdiSubWindow *active) { MergeObjectMenu(active && active->widget() == this); });
        MergeObjectMenu(area->activeSubWindow() && area->activeSubWindow()->widget() == this);
    }
    InstallSessionFeatureMenus(this);
    const QString caption = SessionCaption();
    FRegistered = true;
    host->AddSession(caption, this, parentWidget() ? parentWidget() : this);
    BroadcastDBChange();

    qxui::setWindowImage(this, 94);
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->setWindowIcon(windowIcon());
    if (QToolBar *taskBar = host->TaskBar()) {
        auto *b = new QToolButton;
        qxui::setImage(b, 94);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setText(cutCaption(caption));
        b->setToolTip(windowTitle());
        b->setCheckable(true);
        b->setChecked(true);
        b->setAutoExclusive(true);
        b->setProperty("qxForm", QVariant::fromValue<QObject *>(this));
        connect(b, &QToolButton::clicked, this, &TfrmObject::ShowTaskWindow);
        taskBar->addWidget(b);
        FTaskButton = b;
    }
}

void TfrmObject::Unregister()
{
    MergeObjectMenu(false);
    if (FTaskButton)
        delete FTaskButton.data();
    TSessionHost *host = SessionHost();
    if (!FRegistered || !host)
        return;
    FRegistered = false;
    host->RemoveSession(this);
    BroadcastDBChange();
    // Out of the child-window area without deleting this window twice.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        setParent(nullptr);
        sub->deleteLater();
    }
}

void TfrmObject::MergeObjectMenu(bool merged)
{
    if (TSessionHost *host = SessionHost())
        host->MergeChildMenus({mnuObject}, merged);
}

bool TfrmObject::FormCloseQuery()
{
    const TSessionChildHooks &h = hooks();
    if (h.OwnerOf && h.CloseQuery) {
        const QList<QWidget *> forms = childForms();
        for (auto it = forms.crbegin(); it != forms.crend(); ++it)
            if (*it != this && h.OwnerOf(*it) == this && !h.CloseQuery(*it))
                return false;
    }
    return AskUncommittedWork();
}

bool TfrmObject::AskUncommittedWork()
{
    if (!dbsMain.hasPendingWork())
        return true;
    const QString text = QString::fromUtf8(qxwords::DatabasePrefix) + dbsMain.param(QStringLiteral("User_Name"))
        + QStringLiteral(" @ ") + dbsMain.param(QStringLiteral("Database"))
        + QStringLiteral(" ] のトランザクションにはコミットしていない変更があります。\n"
                         "コミットしてからログオフしますか？\n\n"
                         "[いいえ] を選ぶと変更を破棄（ROLLBACK）してログオフします。");
    switch (qxui::Dialogs::message(text, QMessageBox::Question,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                   QMessageBox::Cancel, this)) {
    case QMessageBox::Yes:
        // A commit that fails (or rolls back an aborted block) keeps the
        // session open, so the user sees what became of the work.
        return qxui::guarded([this] { dbsMain.commitBlock(); });
    case QMessageBox::No:
        // Ending the connection discards the block all the same.
        try {
            if (dbsMain.inTransaction())
                dbsMain.rollbackBlock();
        } catch (const std::exception &) {
        }
        return true;
    default:
        return false;
    }
}

void TfrmObject::FormClose()
{
    FClosed = true;
    // The copied objects belong to no window in particular; closing any
    // object list window lets them go.
    ClearSessionCopyBuffer();
    // Logging off a lost session only lets it go.
    DisableLossReport();
    MergeObjectMenu(false);
    setStatus(QString());
    if (ShowWorkSpaceHook)
        ShowWorkSpaceHook(this);
    if (dbsMain.connected()) {
        try {
            CloseObjectList();
        } catch (...) {
            // The window's layout is not worth keeping the session open.
        }
    }
    if (!qxOption.UpdateToCommit && dbsMain.connected()) {
        try {
            qryObject.close();
            dbsMain.rollbackBlock();
        } catch (const pg::Error &) {
            // Logging off goes on.
        }
    }
    qryExec.close();
    qryObject.close();
    qryObject2.close();
    dbsMain.disconnect();
    if (FRegistered && SessionHost()) {
        FRegistered = false;
        SessionHost()->RemoveSession(this);
        BroadcastDBChange();
    }
    if (FTaskButton)
        FTaskButton->deleteLater();
}

void TfrmObject::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    if (!FClosed)
        FormClose();
    e->accept();
}

void TfrmObject::FormActivate()
{
    TSessionHost *host = SessionHost();
    if (!host)
        return;
    host->SelectSession(this);
    // the status bar counts the list now in front
    host->SetDefMessage();
    if (FTaskButton)
        FTaskButton->setChecked(true);
}

void TfrmObject::ShowTaskWindow()
{
    if (TSessionHost *host = SessionHost())
        host->ShowChildWindow(this);
}

bool TfrmObject::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::WindowActivate: {
        // Every widget of the main window hears this when the main window
        // comes back (a message box closed, another program left): only the
        // list that is in front may then become the current session, or the
        // session box and the task bar would name a window behind it.
        auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
        QMdiArea *area = frame ? frame->mdiArea() : nullptr;
        if (!area || area->activeSubWindow() == frame)
            FormActivate();
        break;
    }
    case QEvent::WindowTitleChange:
        if (FTaskButton) {
            FTaskButton->setText(windowTitle());
            FTaskButton->setToolTip(windowTitle());
        }
        break;
    default:
        break;
    }
    return QWidget::event(e);
}
