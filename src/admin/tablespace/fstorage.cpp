/*
 * Shows the tablespaces of one session's server in a list and runs commands on the selected rows.
 * Search, refresh, a new size unit and a change of session all go through Reload, which hands the
 * text of the search box to LoadTablespaces for a fresh query. The commands ask OwnerForm for the
 * session when they run and do nothing without one. They work from the row itself: the caption is
 * the tablespace name and the first sub-item its owner, so the order of the columns, the query's
 * fields and the sub-items must stay in step.
 */
#include "admin/tablespace/fstorage.h"

#include "core/ui/qxnamebox.h"
#include "ddl/admin.h"
#include "admin/common/adminlist.h"
#include "editors/define/qxdefhelp.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "ddl/tablespace.h"
#include "admin/tablespace/ftbs.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/base/objectkind.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Given to the base class by the constructor and to FindOpen by Create; the two must use the same
// text for an open list to be found again.
const QString kPrefix = QStringLiteral("テーブルスペース情報");

} // namespace

TfrmStorage::TfrmStorage(TfrmObject *AOwner) : TqxSessionForm(AOwner, kPrefix)
{
    setObjectName(QStringLiteral("frmStorage"));
    setProperty("HelpContext", 40500);
    resize(942, 538);
    // Comes before the steps that deal with sessions: Reload reads txtFind and cmbSize and fills
    // lstTbs, so these must exist before anything can call it.
    build();
    FormCreated();
    SetFormImage(this, ObjectKind::Tablespace);
    FillDBNames();
    SelectSession(AOwner);
}

TfrmStorage *TfrmStorage::Create(TfrmObject *AOwner)
{
    if (auto *open = FindOpen<TfrmStorage>(kPrefix, AOwner)) {
        // asked for again, the open list comes to the front with the
        // tablespaces as they are now: one made since it was read shows
        open->Reload(open);
        return open;
    }
    return new TfrmStorage(AOwner);
}

void TfrmStorage::Register()
{
    adminlist::RegisterEntries(QStringLiteral("actAdminStorage"), QStringLiteral("actStorage"),
                               [](TfrmObject *s) { Create(s); });
    TfrmTBS::Register();
}

void TfrmStorage::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    actNew = qxui::newAction(this, "actNew", QString::fromUtf8(qxwords::NewCaption), ObjectKind::Tablespace);
    actOpen = qxui::newAction(this, "actOpen", QString::fromUtf8(qxwords::OpenCaption), 17);
    actScript = qxui::newAction(this, "actScript", QString::fromUtf8(qxwords::ScriptOutputCaption), 18);
    actDelete = qxui::newAction(this, "actDelete", QString::fromUtf8(qxwords::DeleteCaption), 41);
    actRefresh = qxui::newAction(this, "actRefresh", QString::fromUtf8(qxwords::RefreshCaption), 16);
    actExit = qxui::newAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    actFind = qxui::newAction(this, "actFind", QString::fromUtf8(qxwords::Search), 23);

    tolMain = new QToolBar(this);
    tolMain->setObjectName(QStringLiteral("tolMain"));
    tolMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tolMain->addActions({actNew, actOpen, actDelete, actRefresh, actExit});
    tolMain->addSeparator();
    tolMain->addWidget(pnlName);
    tolMain->addWidget(new QLabel(QStringLiteral(" サイズ "), tolMain));
    cmbSize = new QComboBox(tolMain);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    // These texts are also the unit argument of UsageText, which compares them literally; a text
    // it does not know is worked out as MB.
    cmbSize->addItems({QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
    // MB to begin with. Chosen before the change signal is connected further down, so it does not
    // start a Reload on a half-built window.
    cmbSize->setCurrentIndex(1);
    tolMain->addWidget(cmbSize);
    qxui::ToolBarKeys(this, {tolMain});
    root->addWidget(tolMain);

    auto *find = new QHBoxLayout;
    find->setContentsMargins(0, 0, 0, 0);
    txtFind = new TqxStrEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    // Enter searches, as the button beside it does
    txtFind->setWantReturns(false);
    auto *btnFind = new QToolButton(this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    // The button takes its caption, image and click from actFind, so connecting the action once is
    // enough.
    btnFind->setDefaultAction(actFind);
    btnFind->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    find->addWidget(txtFind, 1);
    find->addWidget(btnFind);
    root->addLayout(find);

    lstTbs = new TqxListView(this);
    lstTbs->setObjectName(QStringLiteral("lstTbs"));
    adminlist::SetUpList(lstTbs, true);
    lstTbs->AddColumn(QStringLiteral("ﾃｰﾌﾞﾙｽﾍﾟｰｽ名"), 180);
    lstTbs->AddColumn(QString::fromUtf8(qxwords::Owner), 100);
    lstTbs->AddColumn(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ"), 240);
    lstTbs->AddColumn(QStringLiteral("使用量"), 100, Qt::AlignRight);
    lstTbs->AddColumn(QStringLiteral("ｱｸｾｽ権限"), 120);
    lstTbs->AddColumn(QStringLiteral("ｵﾌﾟｼｮﾝ"), 120);
    // The rows keep the catalog's names; the name and the owner are shown
    // so that two differing only in blanks at an end read apart.
    for (int column : {0, 1})
        ShowNamesWhole(lstTbs, column);
    root->addWidget(lstTbs, 1);

    mnuStorage = new QMenu(QStringLiteral("テーブルスペース情報(&O)"), this);
    mnuStorage->setObjectName(QStringLiteral("mnuStorage"));
    mnuStorage->addActions({actNew, actOpen, actScript});
    mnuStorage->addSeparator();
    mnuStorage->addAction(actDelete);
    MergeMenus({mnuStorage});
    auto *pop = new QMenu(lstTbs);
    pop->addActions({actNew, actDelete});
    pop->addSeparator();
    pop->addAction(actOpen);
    pop->addSeparator();
    pop->addAction(actScript);
    addActions({actNew, actOpen, actScript, actDelete, actRefresh, actExit});

    connect(actNew, &QAction::triggered, this, [this] { qxui::guarded([this] { actNewExecute(); }); });
    connect(actOpen, &QAction::triggered, this, [this] { qxui::guarded([this] { actOpenExecute(); }); });
    connect(actScript, &QAction::triggered, this, [this] { qxui::guarded([this] { actScriptExecute(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { qxui::guarded([this] { actDeleteExecute(); }); });
    // Refresh drops the search and lists everything. Clearing the box does not raise
    // returnPressed, so the list is read once, by the call that follows.
    connect(actRefresh, &QAction::triggered, this, [this] {
        txtFind->clear();
        qxui::guarded([this] { Reload(this); });
    });
    connect(actFind, &QAction::triggered, this, [this] { qxui::guarded([this] { Reload(this); }); });
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { qxui::guarded([this] { Reload(this); }); });
    LowerCaseTyping(txtFind);
    connect(cmbSize, &QComboBox::currentIndexChanged, this, [this] { qxui::guarded([this] { Reload(this); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(lstTbs, &QAbstractItemView::doubleClicked, this, [this] { qxui::guarded([this] { actOpenExecute(); }); });
    connect(lstTbs->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    connect(lstTbs, &QWidget::customContextMenuRequested, this, [this, pop](const QPoint &p) {
        updateActions();
        pop->popup(lstTbs->viewport()->mapToGlobal(p));
    });
    adminlist::WireListKeys(lstTbs, [this] { actOpenExecute(); }, [this] { actDeleteExecute(); });
    // Decides whether a row's name may be edited in place.
    lstTbs->OnEditing = [this](TqxListView *, TqxListItem *item, bool &allow) {
        TfrmObject *s = OwnerForm();
        // Refused until proven otherwise, so the early return below needs no answer of its own.
        allow = false;
        if (!s || !item || item->ImageIndex() != ObjectKind::Tablespace)
            return;
        // the owner or a superuser may rename it
        allow = item->SubItem(0) == s->dbsMain.param(QStringLiteral("User_Name"));
        // The superuser check is made only when the user is not the owner, which the row itself
        // tells. If the check throws, the assignment never happens and the edit stays refused.
        if (!allow)
            qxui::guarded([&] { allow = isSuperUser(); });
    };
    lstTbs->OnEdited = [this](TqxListView *, TqxListItem *item, QString &text) {
        if (TfrmObject *s = OwnerForm())
            adminlist::RenameRow(s, item, text, ObjectKind::Tablespace);
    };
    updateActions();
}

// The three actions that work on selected rows follow the selection; the others stay enabled. The
// methods behind them test the selection again, because double click and the list keys call them
// without passing through the actions.
void TfrmStorage::updateActions()
{
    const bool any = lstTbs->SelCount() > 0;
    actOpen->setEnabled(any);
    actScript->setEnabled(any);
    actDelete->setEnabled(any);
}

bool TfrmStorage::isSuperUser()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return false;
    return ddl::isSuperuser(s->dbsMain, s->dbsMain.param(QStringLiteral("User_Name")));
}

// The search text and the unit carry over to the new session; only the rows are replaced.
void TfrmStorage::SessionChanged(TfrmObject *Old)
{
    Q_UNUSED(Old);
    Reload(this);
}

// Without a session this returns at once, leaving the caption and the rows as they are. The search
// text is taken as it stands in the box, so changing the size unit also applies a text typed but
// not yet confirmed with Enter.
void TfrmStorage::Reload(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!OwnerForm())
        return;
    qxui::WaitCursor wait;
    UpdateCaption();
    LoadTablespaces(txtFind->text());
}

QString TfrmStorage::UsageText(qint64 bytes, const QString &unit)
{
    // Tested before the unit, or a size that may not be read would appear as -1 in bytes.
    if (bytes < 0)
        return QString::fromUtf8(qxwords::Hidden);
    // Bytes are printed as the exact whole number, without going through double.
    if (unit == QLatin1String("B"))
        return QString::number(bytes);
    // MB is the last branch and so serves every other text too. 1572864 bytes give 1.5 in MB and
    // 1536.0 in KB.
    const double div = unit == QLatin1String("GB") ? 1024.0 * 1024.0 * 1024.0
        : unit == QLatin1String("KB")              ? 1024.0
                                                   : 1024.0 * 1024.0;
    const double v = double(bytes) / div;
    // An exact zero is kept apart from a size too small for one decimal. 50000 bytes in MB are
    // about 0.048 and read as under 0.1; without these two steps both would print as 0.0.
    if (v == 0)
        return QStringLiteral("0");
    if (v < 0.1)
        return QStringLiteral("0.1未満");
    return QString::number(v, 'f', 1);
}

void TfrmStorage::LoadTablespaces(const QString &Search)
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    pg::Connection &c = s->dbsMain;
    lstTbs->BeginUpdate();
    // Ends the update on every way out, an exception from the query included; otherwise the list
    // would stay in its updating state.
    struct Done {
        TqxListView *l;
        ~Done() { l->EndUpdate(); }
    } done{lstTbs};
    // Emptied before the query runs, so a failing query leaves an empty list and not the rows of
    // an earlier search or session.
    lstTbs->ClearItems();
    pg::Query q(&c);
    // The second argument says whether the statement has the search parameter. It must agree with
    // the test below, which binds that parameter only for a non-empty text; "abc" is bound as
    // "%abc%".
    q.setSQL(ddl::tablespaceListSQL(c.serverVersion(), !Search.isEmpty()));
    if (!Search.isEmpty())
        q.paramByName(QStringLiteral("kensaku")).setAsString(QLatin1Char('%') + Search + QLatin1Char('%'));
    q.open();
    const QString unit = cmbSize->currentText();
    // Field 0 becomes the caption and fields 1 to 5 the sub-items, in the order of the columns
    // made in build. OnEditing relies on the owner being sub-item 0.
    for (q.first(); !q.eof(); q.next())
        lstTbs->AddItem(q.fields(0).asString(),
                        {q.fields(1).asString(), q.fields(2).asString(), UsageText(q.fields(3).asLargeInt(), unit),
                         q.fields(4).asString(), q.fields(5).asString()},
                        ObjectKind::Tablespace);
    // The old selection went with the old rows, so the actions are set again here without counting
    // on a selection signal.
    updateActions();
}

// The empty name stands for a tablespace yet to be made. It opens on its definition whatever the
// stored OpenMode says, since it has no source to show.
void TfrmStorage::actNewExecute()
{
    if (TfrmObject *s = OwnerForm())
        TfrmTBS::Create(s, QString(), omDefine);
}

void TfrmStorage::actOpenExecute()
{
    TfrmObject *s = OwnerForm();
    if (!s || lstTbs->SelCount() == 0)
        return;
    adminlist::OpenSelected(lstTbs, [s](TqxListItem *item) {
        TfrmTBS::Create(s, item->Caption(), qxOption.OpenMode);
        return true;
    });
}

void TfrmStorage::actScriptExecute()
{
    if (TfrmObject *s = OwnerForm(); s && lstTbs->SelCount() > 0)
        adminlist::WriteScripts(s, lstTbs, [](TqxListItem *) { return ObjectKind::Tablespace; }, false);
}

void TfrmStorage::actDeleteExecute()
{
    TfrmObject *s = OwnerForm();
    if (!s || lstTbs->SelCount() == 0)
        return;
    // a plain question: whether a failing row stops the rest follows the
    // stored option, which this list does not offer to change
    if (ShowMsg(QString::fromUtf8(qxwords::DeleteObject), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // PostgreSQL refuses DROP TABLESPACE inside a transaction block, so the drops are sent through
    // this object. The lambda below holds a reference to it, so it must live until DropSelected
    // returns.
    adminlist::OutsideBlock outside(s);
    // every selected row is asked of the server, its own tablespaces too:
    // what it refuses is shown (or, with errors ignored, passed over while
    // other rows still go)
    const TRunRecord dropped = adminlist::DropSelected(
        s, lstTbs, qxOption.DelErr,
        [](TqxListItem *item) { return ddl::tablespaceDropSQL(item->Caption(), qxNameCase()).constFirst(); },
        [&outside](const QString &sql) { outside.exec(sql); });
    dropped.tell();
    updateActions();
}

// The key must be the one SaveWindowSize writes under, or the stored size is not found.
void TfrmStorage::LoadWindowSize()
{
    qxdef::loadSize(this, QStringLiteral("STORAGE"));
}

void TfrmStorage::SaveWindowSize()
{
    qxdef::saveSize(this, QStringLiteral("STORAGE"));
}
