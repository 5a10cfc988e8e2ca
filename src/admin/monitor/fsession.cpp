/*
 * Lists the server processes connected to one database and ends a chosen one. Rows come from the
 * activity statement for the server's version, whose column names differ between versions, and the
 * state column is put together by StateText. Toolbar button, menu, context menu and Delete key all
 * lead to actKillExecute, which asks, runs the terminate statement on the window's own session and
 * reads the list again. Ending the window's own process is a case apart, since the statement then
 * destroys the connection it runs on.
 */
#include "admin/monitor/fsession.h"

#include "ddl/admin.h"

#include "admin/adminform.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainedit.h"
#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgerror.h"
#include "platform/pg/pgquery.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "core/ui/qxsub_msg.h"

#include <QToolButton>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace {

const QString kCaption = QStringLiteral("セッション情報");

} // namespace

TfrmSession::TfrmSession(TfrmObject *AOwner)
    : TfrmMonitor(AOwner, kCaption, QStringLiteral("SESSION"), QStringLiteral("セッション情報(&O)"))
{
    setObjectName(QStringLiteral("frmSession"));
    setProperty("HelpContext", 40900);
    resize(728, 366);
    // The action has to exist before BuildControls: it goes into the toolbar and menu there, and
    // the first read already ends in SelectionChanged, which sets its enabled state.
    actKill = admin::MakeAction(this, "actKill", QStringLiteral("切断(&D)"), 41);
    actKill->setStatusTip(QStringLiteral("選択中のセッションをデータベースより切断します。"));
    actKill->setToolTip(actKill->statusTip());
    actKill->setEnabled(false);
    connect(actKill, &QAction::triggered, this, [this] { qxui::guarded([this] { actKillExecute(); }); });

    BuildControls({actKill}, {actKill}, [this](TqxListView *list) {
        lstSession = list;
        list->setObjectName(QStringLiteral("lstSession"));
        list->AddColumn(QString::fromUtf8(qxwords::ProcessIdHalfWidth), 70);
        list->AddColumn(QStringLiteral("状態"), 80);
        list->AddColumn(QStringLiteral("ﾕｰｻﾞｰID"), 70, Qt::AlignRight);
        list->AddColumn(QString::fromUtf8(qxwords::UserNameHalfWidth), 100);
        list->AddColumn(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽID"), 90, Qt::AlignRight);
        list->AddColumn(QString::fromUtf8(qxwords::DatabaseNameHalfWidth), 100);
        list->AddColumn(QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝ名"), 120);
        list->AddColumn(QStringLiteral("開始時間"), 170);
        list->AddColumn(QStringLiteral("クエリ"), 120);
        auto *pop = new QMenu(list);
        pop->setObjectName(QStringLiteral("popSession"));
        pop->addAction(actKill);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [list, pop](const QPoint &pos) { pop->popup(list->viewport()->mapToGlobal(pos)); });
        list->installEventFilter(this);
    });
    SetFormImage(this, 5);
}

TfrmSession *TfrmSession::ShowWindow(TfrmObject *AOwner)
{
    return admin::ShowSessionWindow<TfrmSession>(AOwner, kCaption);
}

void TfrmSession::Register()
{
    admin::RegisterSessionCommands(QStringLiteral("actAdminSession"), QStringLiteral("actSession"),
                                   [](TfrmObject *s) { ShowWindow(s); });
}

QString TfrmSession::StateText(int ServerVersion, const QString &State, bool Waiting, const QString &WaitType,
                               const QString &WaitEvent)
{
    // Versions are numbers such as 90200 for 9.2. A waiting process reads "wait" at 90100, "active
    // (wait)" at 90400 with the state "active", and "active (wait: Lock relation)" at 90600 with
    // the wait type "Lock" and the event "relation".
    if (ServerVersion < 90200)
        return Waiting ? QStringLiteral("wait") : QStringLiteral("not wait");
    if (ServerVersion < 90600)
        return Waiting ? State + QStringLiteral(" (wait)") : State;
    // From 9.6 the waiting flag is not looked at. Other wait types, such as "Client", leave the
    // state as it is.
    if (WaitType == QLatin1String("Lock"))
        return State + QStringLiteral(" (wait: Lock ") + WaitEvent + QLatin1Char(')');
    return State;
}

void TfrmSession::LoadRows()
{
    TfrmObject *session = OwnerForm();
    // (the columns read are those of the server's exact version)
    const int ver = session->dbsMain.serverVersion();
    const QString pid = PidColumn(ver);
    const QString query = QueryColumn(ver);
    FQuery->setSQL(ddl::sessionMonitorSQL(ver));
    FQuery->paramByName(QStringLiteral("datname")).setAsString(session->DBName);
    FQuery->open();
    for (; !FQuery->eof(); FQuery->next()) {
        const auto text = [this](const char *name) { return FQuery->fieldByName(QLatin1String(name)).asString(); };
        // Columns that some server versions lack are looked up with findField and give an empty
        // text when absent; the others go through fieldByName.
        const auto optional = [this](const char *name) {
            const pg::Field f = FQuery->findField(QLatin1String(name));
            return f.valid() ? f.asString() : QString();
        };
        const pg::Field waiting = FQuery->findField(QStringLiteral("waiting"));
        const QString state = StateText(ver, optional("state"), waiting.valid() && waiting.asBoolean(),
                                        optional("wait_event_type"), optional("wait_event"));
        // The statement must stay the eighth value after the process id, subitem 7, because the
        // base class fills the pane from there.
        lstSession->AddItem(FQuery->fieldByName(pid).asString(),
                            {state, text("usesysid"), text("usename"), text("datid"), text("datname"),
                             text("application_name"), text("backend_start"), FQuery->fieldByName(query).asString()});
    }
}

void TfrmSession::SelectionChanged()
{
    TfrmMonitor::SelectionChanged();
    actKillUpdate();
}

void TfrmSession::actKillUpdate()
{
    actKill->setEnabled(lstSession->Selected() != nullptr);
}

void TfrmSession::actKillExecute()
{
    TqxListItem *item = lstSession->Selected();
    TfrmObject *session = OwnerForm();
    if (!item || !session)
        return;
    // The process id is read back from the row's caption, so it is as old as the last read of the
    // list.
    const int pid = admin::RowPid(item->Caption());
    // Ending the window's own process ends the session's connection: the
    // user is told so, and No is the default.
    const bool own = pid != 0 && pid == session->MYSID;
    const int answer =
        own ? ShowMsg(QStringLiteral("選択中のセッションはこのウィンドウが使用しているセッションです。\r\n"
                                     "切断すると、このセッションの接続が失われます。切断しますか？"),
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            : ShowMsg(QStringLiteral("指定したセッションを切断しますか？"), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return;
    // Noted before the statement runs: a different process id afterwards shows that the session
    // has been connected anew in between.
    const int before = session->dbsMain.backendPid();
    bool ended = false;
    QString failure;
    try {
        pg::Query q(&session->dbsMain);
        q.setSQL(ddl::terminateBackendSQL());
        q.paramByName(QStringLiteral("pid")).setAsString(QString::number(pid));
        q.open();
        // false: no server process has that id (any more)
        ended = !q.eof() && q.fields(0).asBoolean();
    } catch (const qxui::EAbort &) {
        // An abort is passed on before the general handler can turn it into a failure message.
        throw;
    } catch (const std::exception &e) {
        // the server's own words, with its detail and hint
        failure = qxui::exceptionText(e);
    }
    // A null text means that nothing was thrown. An error while ending the own process counts as
    // success only if the connection is gone or has another process; otherwise it is reported
    // below like any other failure.
    if (own && !failure.isNull()) {
        // The own process ends with the statement that ends it: the
        // connection's loss is the success. Told once the loss is known
        // (the session may have been connected again meanwhile).
        if (!session->dbsMain.connected() || session->dbsMain.backendPid() != before) {
            ShowMsg(QStringLiteral("このウィンドウが使用しているセッションを切断しました。"), MB_ICONINFORMATION);
            if (!session->dbsMain.connected())
                return;
            // The session now runs in a new process. Its id is renewed before the reload, because
            // RowColor finds the own row by it.
            session->MYSID = session->GetMySID();
            Reload(actKill);
            return;
        }
    }
    if (!failure.isNull()) {
        ShowMsg(QStringLiteral("切断に失敗しました。\n\n") + failure, MB_ICONERROR);
        // The session's process id is asked again here too, so that the blue row matches the
        // process now in use.
        session->MYSID = session->GetMySID();
    } else if (!ended) {
        ShowMsg(QStringLiteral("指定したセッション（プロセスID %1）は既に終了しています。").arg(pid), MB_ICONINFORMATION);
    }
    // Ending another process successfully brings no message of its own, only the list read again.
    Reload(actKill);
}

bool TfrmSession::eventFilter(QObject *o, QEvent *e)
{
    // Only a plain Delete counts; with Shift or Ctrl, or from the keypad, which adds its own
    // modifier, the key goes on to the base class. The key bypasses the action's enabled state, so
    // actKillExecute checks for a selected row itself.
    if (o == lstSession && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete
        && static_cast<QKeyEvent *>(e)->modifiers() == Qt::NoModifier) {
        qxui::guarded([this] { actKillExecute(); });
        return true;
    }
    return TfrmMonitor::eventFilter(o, e);
}
