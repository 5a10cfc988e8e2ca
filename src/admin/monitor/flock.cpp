/*
 * Lists the locks held or awaited in one database and marks the waiting ones. The constructor
 * passes its columns to BuildControls, which ends by choosing the session and so reads the list
 * for the first time. A read runs the lock statement for the server's version and turns each
 * result row into one list item. RowColor later judges an item by its text alone, so the order of
 * the columns, the order of the values in LoadRows and the subitem numbers must change together.
 */
#include "admin/monitor/flock.h"

#include "ddl/admin.h"

#include "admin/adminform.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgquery.h"
#include "shell/controls/qxcomctrls.h"
#include "core/sql/qxshownname.h"

#include <QToolButton>
#include <QAction>
#include <QSplitter>

namespace {

const QString kCaption = QStringLiteral("ロック情報");
const QString kWaiting = QStringLiteral("待ち");

} // namespace

TfrmLock::TfrmLock(TfrmObject *AOwner)
    : TfrmMonitor(AOwner, kCaption, QStringLiteral("LOCK"), QStringLiteral("ロック情報(&O)"))
{
    setObjectName(QStringLiteral("frmLock"));
    setProperty("HelpContext", 41100);
    resize(1006, 487);
    // the window's menu has a single entry without work
    actNone = admin::MakeAction(this, "actNone", QStringLiteral("（機能無し）"), -1);
    // Called from this constructor's body, not the base's: it ends in a read through the virtual
    // LoadRows, which reaches this class only once the base part is built.
    BuildControls({}, {actNone}, [this](TqxListView *list) {
        lstLock = list;
        list->setObjectName(QStringLiteral("lstLock"));
        list->AddColumn(QString::fromUtf8(qxwords::ProcessIdHalfWidth), 70);
        list->AddColumn(QStringLiteral("ﾛｯｸ種別"), 100);
        list->AddColumn(QString::fromUtf8(qxwords::UserNameHalfWidth), 90);
        list->AddColumn(QString::fromUtf8(qxwords::DatabaseNameHalfWidth), 120);
        list->AddColumn(QString::fromUtf8(qxwords::TableNameHalfWidth), 120);
        list->AddColumn(QStringLiteral("ﾓｰﾄﾞ"), 160);
        list->AddColumn(QStringLiteral("ﾛｯｸ保持"), 80);
        list->AddColumn(QStringLiteral("経過時間"), 110);
        list->AddColumn(QStringLiteral("ｸｴﾘ"), 140);
        // the processes a waiting lock waits for
        list->AddColumn(QStringLiteral("ﾌﾞﾛｯｸ元ﾌﾟﾛｾｽID"), 110);
    });
    // list and pane without a usable splitter
    splMain->setHandleWidth(0);
    for (int i = 0; i < splMain->count(); ++i)
        splMain->setCollapsible(i, false);
    if (QSplitterHandle *h = splMain->handle(1))
        h->setEnabled(false);
    SetFormImage(this, 6);
}

TfrmLock *TfrmLock::ShowWindow(TfrmObject *AOwner)
{
    return admin::ShowSessionWindow<TfrmLock>(AOwner, kCaption);
}

void TfrmLock::Register()
{
    admin::RegisterSessionCommands(QStringLiteral("actAdminLock"), QStringLiteral("actLock"),
                                   [](TfrmObject *s) { ShowWindow(s); });
}

void TfrmLock::LoadRows()
{
    TfrmObject *session = OwnerForm();
    FQuery->setSQL(ddl::lockMonitorSQL(session->dbsMain.serverVersion()));
    FQuery->paramByName(QStringLiteral("db_name")).setAsString(session->DBName);
    FQuery->open();
    // The statement is taken by position, as the last column of the result, and not by name.
    const int query = FQuery->fieldCount() - 1;
    for (; !FQuery->eof(); FQuery->next()) {
        const auto text = [this](const char *name) { return FQuery->fieldByName(QLatin1String(name)).asString(); };
        const bool granted = FQuery->fieldByName(QStringLiteral("granted")).asBoolean();
        // the table with its schema, each name apart from its twins
        // (" t8", "t8 ", T8 beside t8)
        const QString table = text("relname").isEmpty()
            ? QString()
            : CaptionName(text("nspname")) + QLatin1Char('.') + CaptionName(text("relname"));
        // The caption is the process id, which the own-row test reads back. The values after it
        // count from 0: the held or waiting text is subitem 5, and the statement is subitem 7,
        // which the pane shows.
        lstLock->AddItem(text("pid"),
                         {text("locktype"), text("usename"), text("datname"), table, text("mode"),
                          granted ? QStringLiteral("保持") : kWaiting, text("duration"), FQuery->fields(query).asString(), text("blocking")});
    }
}

QColor TfrmLock::RowColor(TqxListItem *Item) const
{
    // Waiting is tested first, so a waiting lock of the window's own process is red and not blue.
    if (Item->SubItem(5) == kWaiting)
        return WaitRowColor;
    return TfrmMonitor::RowColor(Item);
}
