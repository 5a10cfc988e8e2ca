/*
 * Carries what the monitor windows have in common: a list over a read-only statement pane, the
 * toolbar and menu, the row colours and the cycle of reading. A descendant calls BuildControls
 * from its own constructor; that creates the controls, lets the descendant add its columns and
 * chooses the session, which brings the first read. Reload clears the list, calls the descendant's
 * LoadRows and then restores list, query and pane, also when the read throws.
 */
#include "admin/monitor/fmonitor.h"

#include "ddl/admin.h"

#include "admin/adminform.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "core/editor/qxmemo.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

const QColor TfrmMonitor::OwnRowColor = QColor(0, 0, 255);
const QColor TfrmMonitor::WaitRowColor = QColor(255, 0, 0);

TfrmMonitor::TfrmMonitor(TfrmObject *AOwner, const QString &Caption, const QString &Key,
                         const QString &MenuCaption)
    : TqxSessionForm(AOwner, Caption), FQuery(new pg::Query), FKey(Key), FMenuCaption(MenuCaption)
{
    setWindowTitle(Caption);
    actRefresh = admin::MakeAction(this, "actRefresh", QString::fromUtf8(qxwords::RefreshCaption), 16);
    actExit = admin::MakeAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    connect(actRefresh, &QAction::triggered, this, [this] { qxui::guarded([this] { Reload(actRefresh); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
}

TfrmMonitor::~TfrmMonitor()
{
    // The delegate holds a callback that captures this window, while the list, a child widget, is
    // destroyed only after this body has run; the tie is cut here. The list is null if
    // BuildControls never ran.
    if (auto *d = dynamic_cast<admin::TRowColorDelegate *>(lstMonitor ? lstMonitor->itemDelegate() : nullptr))
        d->Detach();
    FQuery->close();
}

QString TfrmMonitor::PidColumn(int ServerVersion)
{
    return ddl::activityPidColumn(ServerVersion);
}

QString TfrmMonitor::QueryColumn(int ServerVersion)
{
    return ddl::activityQueryColumn(ServerVersion);
}

void TfrmMonitor::BuildControls(const QList<QAction *> &Commands, const QList<QAction *> &MenuItems,
                                const std::function<void(TqxListView *)> &SetupList)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    mnuTool = new QMenu(FMenuCaption, this);
    mnuTool->setObjectName(QStringLiteral("mnuTool"));
    mnuTool->addActions(MenuItems);
    MergeMenus({mnuTool});

    QList<QAction *> buttons = Commands;
    buttons << actRefresh << actExit;
    tolCmd = admin::MakeToolBar(this, buttons);
    root->addLayout(admin::SessionBar(this, tolCmd));

    splMain = new QSplitter(Qt::Vertical, this);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setHandleWidth(4);
    lstMonitor = new TqxListView(splMain);
    // the header and a few rows stay in view whatever the letter size: the
    // query text below gives way first
    lstMonitor->setMinimumHeight(lstMonitor->fontMetrics().height() * 6 + 16);
    admin::MakeReportList(lstMonitor);
    // The descendant also keeps its own pointer to the list here, so that pointer is set before
    // LoadRows and SelectionChanged first run.
    SetupList(lstMonitor);
    lstMonitor->setItemDelegate(
        new admin::TRowColorDelegate(lstMonitor, [this](TqxListItem *item) { return RowColor(item); }));
    txtQuery = new TqxMemo(splMain);
    txtQuery->setObjectName(QStringLiteral("txtQuery"));
    txtQuery->setReadOnly(true);
    txtQuery->setWrapMode(QsciScintilla::WrapNone);
    txtQuery->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtQuery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // its font is the SQL editors' one (FormCreated), of one letter width
    splMain->addWidget(lstMonitor);
    splMain->addWidget(txtQuery);
    splMain->setStretchFactor(0, 1);
    splMain->setStretchFactor(1, 0);
    root->addWidget(splMain, 1);

    connect(lstMonitor->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { qxui::guarded([this] { SelectionChanged(); }); });

    BindQuery(FQuery.get());
    // This is the size the descendant gave with resize before it called BuildControls;
    // LoadWindowSize passes it on together with the key.
    FDesignedSize = size();
    FormCreated();
    FillDBNames();
    // choosing the session binds the query and reads the list
    SelectSession(OwnerForm());
}

void TfrmMonitor::SessionChanged(TfrmObject *)
{
    // a failing read is shown; the window stays with what it could read
    qxui::guarded([this] { Reload(nullptr); });
}

void TfrmMonitor::Reload(QObject *)
{
    // Without a session nothing is cleared, and the rows already shown stay.
    if (!OwnerForm())
        return;
    qxui::WaitCursor wait;
    UpdateCaption();
    // The list read again has no row chosen: the pane and the commands
    // that act on the chosen row follow it.
    struct Resume {
        TfrmMonitor *w;
        ~Resume()
        {
            // This runs on each way out, a throwing LoadRows included: rows added before the
            // failure stay in the list, sorted, and BeginUpdate gets its matching EndUpdate.
            w->FQuery->close();
            w->lstMonitor->Sort();
            w->lstMonitor->EndUpdate();
            w->SelectionChanged();
        }
    } resume{this};
    lstMonitor->BeginUpdate();
    lstMonitor->ClearItems();
    txtQuery->setText(QString());
    LoadRows();
}

QColor TfrmMonitor::RowColor(TqxListItem *Item) const
{
    // An item's caption is its process id, so it can be compared with the id of the session's own
    // process.
    if (OwnerForm() && admin::RowPid(Item->Caption()) == OwnerForm()->MYSID)
        return OwnRowColor;
    // An invalid colour stands for a row with no colour of its own.
    return QColor();
}

void TfrmMonitor::SelectionChanged()
{
    TqxListItem *item = lstMonitor->Selected();
    // Subitem 7 is the statement in both the lock list and the session list. A descendant that
    // orders its values differently has to override this.
    txtQuery->setText(item ? item->SubItem(7) : QString());
}

void TfrmMonitor::LoadWindowSize()
{
    admin::LoadFormSize(this, FKey, FDesignedSize);
}

void TfrmMonitor::SaveWindowSize()
{
    admin::SaveFormSize(this, FKey);
}
