/*
 * Builds and runs a window that lists captured statements of one session's database and shows the
 * selected one below the list. buildBase has to run first, because finishBuild, SessionChanged and
 * refill use the widgets it makes without checking them. SessionChanged empties the list and looks
 * up FView, which refill and the clear command then pass on to the database reads. Selecting a row
 * fills txtQuery, and updateActions keeps the commands in step with the rows and the selection.
 * The plan and adviser windows are reached through two functions shared by the whole program, so
 * this code needs no knowledge of them.
 */
#include "sqltools/sqlcatch/fsqlstatbase.h"
#include "core/ui/qxnamebox.h"

#include "platform/base/qxwords.h"
#include "sqltools/toolui/toolui.h"

#include "ddl/sqltools.h"

#include "shell/edit/qxmainentry.h"
#include "data/excel/xlsresult.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/ui/qxsub_copyask.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "platform/xlsx/xlsx.h"

#include "platform/pg/pgerror.h"
#include "platform/ui/qxtoolkeys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSQLStatBase::TfrmSQLStatBase(TfrmObject *AOwner, const QString &CaptionPrefix, const QString &RegistryName)
    : TqxSessionForm(AOwner, CaptionPrefix), FRegistryName(RegistryName)
{
}

// The order of the steps matters: the actions come first because the menus and the tool bar are
// filled with them, and the list exists before its selection model is connected. topLayout is left
// empty here, placed between the bars and the splitter, for controls that belong above the list.
void TfrmSQLStatBase::buildBase(const QString &menuCaption, const QString &clearCaption, const QString &listName)
{
    rootLayout = new QVBoxLayout(this);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);

    actReload = qxui::newAction(this, "actReload", QString::fromUtf8(qxwords::ViewCaption), 86);
    actClear = qxui::newAction(this, "actClear", QStringLiteral("クリア(&C)"), 41);
    actOutput = qxui::newAction(this, "actOutput", QString::fromUtf8(qxwords::OutputPCaption), 36);
    actExcel = qxui::newAction(this, "actExcel", QString::fromUtf8(qxwords::ExcelOutput), 44);
    actClip = qxui::newAction(this, "actClip", QString::fromUtf8(qxwords::ClipboardOutput), 21);
    actExit = qxui::newAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    actPlan = qxui::newAction(this, "actPlan", QStringLiteral("実行計画(&P)"), 89);
    actCopySQL = qxui::newAction(this, "actCopySQL", QStringLiteral("SQL文をコピー(&C)"), 21);

    // The commands run inside qxui::guarded because an exception must not leave a slot and pass
    // through Qt's event loop. actOutput gets no handler: it just carries the menu of the two
    // output commands.
    connect(actReload, &QAction::triggered, this, [this] { qxui::guarded([this] { Reload(this); }); });
    connect(actClear, &QAction::triggered, this, [this] { qxui::guarded([this] { actClearExecute(); }); });
    connect(actExcel, &QAction::triggered, this, [this] { qxui::guarded([this] { actExcelExecute(); }); });
    connect(actClip, &QAction::triggered, this, [this] { qxui::guarded([this] { actClipExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(actPlan, &QAction::triggered, this, [this] { qxui::guarded([this] { actPlanExecute(); }); });
    connect(actCopySQL, &QAction::triggered, this, [this] { qxui::guarded([this] { actCopySQLExecute(); }); });

    mnuMain = new QMenu(menuCaption, this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuMain->addActions({actReload, actClear});
    mnuMain->addSeparator();
    mnuMain->addActions({actExcel, actClip});
    MergeMenus({mnuMain});

    mnuOutput = new QMenu(this);
    mnuOutput->setObjectName(QStringLiteral("mnuOutput"));
    mnuOutput->addActions({actExcel, actClip});
    actOutput->setMenu(mnuOutput);

    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    tolMain = new QToolBar(this);
    tolMain->setObjectName(QStringLiteral("tolMain"));
    tolMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolMain->addActions({actReload, actClear, actOutput, actExit});
    // Each button is named after its action with the prefix exchanged: mid(3) cuts "act" from
    // "actReload", which gives "btnReload". An action whose name has a prefix of another length
    // would get a wrong button name.
    for (QAction *a : tolMain->actions())
        if (QWidget *b = tolMain->widgetForAction(a)) {
            b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
            b->setMinimumWidth(78);
        }
    // The window's own wording goes on the button alone, while the menu keeps the action's text.
    // widgetForAction finds a button just for an action already added, so this has to follow
    // addActions.
    if (auto *b = qobject_cast<QToolButton *>(tolMain->widgetForAction(actClear)))
        b->setText(clearCaption);
    btnOutput = qobject_cast<QToolButton *>(tolMain->widgetForAction(actOutput));
    // actOutput does nothing when triggered, so a press anywhere on its button has to open the
    // menu at once.
    if (btnOutput)
        btnOutput->setPopupMode(QToolButton::InstantPopup);
    qxui::ToolBarKeys(this, {tolMain});
    bars->addWidget(tolMain);
    bars->addWidget(pnlName, 1);
    rootLayout->addLayout(bars);

    topLayout = new QVBoxLayout;
    topLayout->setContentsMargins(2, 2, 2, 2);
    rootLayout->addLayout(topLayout);

    cmbUser = new TNameBox(this);
    cmbUser->setObjectName(QStringLiteral("cmbUser"));
    // "(全て)" is a choice of the box, not a role's name: a role of that
    // name is an entry of its own
    AddChoice(cmbUser, QString::fromUtf8(qxwords::All), kEveryRole);

    splMain = new QSplitter(Qt::Vertical, this);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setChildrenCollapsible(false);
    rootLayout->addWidget(splMain, 1);
    lstStat = new TqxListView(splMain);
    lstStat->setObjectName(listName);
    lstStat->setSortID(0);
    lstStat->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstStat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstStat->setContextMenuPolicy(Qt::CustomContextMenu);
    txtQuery = new TqxMemo(splMain);
    txtQuery->setObjectName(QStringLiteral("txtQuery"));
    txtQuery->setReadOnly(true);
    // its font is the SQL editors' one (FormCreated), of one letter width
    txtQuery->setWrapMode(QsciScintilla::WrapNone);
    splMain->setStretchFactor(0, 3);
    splMain->setStretchFactor(1, 1);

    popList = new QMenu(this);
    popList->setObjectName(QStringLiteral("popList"));
    popList->addActions({actPlan, actCopySQL});

    // The position arrives in the viewport's coordinates, so it is the viewport that maps it to
    // the screen. Mapping from the list itself would shift the menu by the height of the header.
    connect(lstStat, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popList->popup(lstStat->viewport()->mapToGlobal(p)); });
    connect(lstStat, &QAbstractItemView::doubleClicked, this, [this] {
        if (actPlan->isEnabled())
            actPlan->trigger();
    });
    // Runs for selection by mouse, keyboard and code alike. Column 0 is the row's caption and the
    // sub-items start at column 1, so statement column 5 is SubItem(4). The connection belongs to
    // the present selection model: giving the list another model would need it made again.
    connect(lstStat->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        TqxListItem *it = lstStat->Selected();
        txtQuery->setText(it ? it->SubItem(kSQLColumn - 1) : QString());
        updateActions();
    });
}

// Tells whether the session's database has the statistics extension, and explains how to enable it
// when it has not. An error of the lookup itself is not caught here and goes to the caller.
bool TfrmSQLStatBase::statViewReady(TfrmObject *Session)
{
    {
        // The block ends the wait cursor before the message box below opens.
        qxui::WaitCursor wait;
        if (ddl::findStatView(Session->dbsMain).installed())
            return true;
    }
    ShowMsg(sqlstat::NotInstalledText(), MB_ICONWARNING | MB_OK);
    return false;
}

void TfrmSQLStatBase::registerOpen(const QString &action, TfrmSQLStatBase *(*open)(TfrmObject *))
{
    // The lambda keeps a copy of the function pointer, so it stays valid after this call returns.
    // Without an owner in the arguments the command does nothing.
    RegisterMainEntry(action, [open](const TMainEntryArgs &args) {
        if (args.Owner)
            open(args.Owner);
    });
}

// Needs buildBase to have run, since updateActions reads the actions and popList.
void TfrmSQLStatBase::finishBuild(int image, TfrmObject *Session)
{
    // Taken before the later steps can resize the window, because LoadWindowSize falls back on
    // this size when none is stored.
    FDesignedSize = size();
    FormCreated();
    SetFormImage(this, image);
    FillDBNames();
    SelectSession(Session);
    updateActions();
}

// Empties the list before reading, so a failed read leaves no rows of an earlier one behind. In
// that case `add` is not called and the exception goes on to the caller.
void TfrmSQLStatBase::refill(const QString &role,
                             const std::function<void(const QVector<sqlstat::StatRow> &)> &add)
{
    qxui::WaitCursor wait;
    // The destructor also runs when the read or `add` throws. Without it the list would stay in
    // its update state after an error, and the commands would keep the state they had for the old
    // rows.
    struct Done {
        TfrmSQLStatBase *w;
        ~Done()
        {
            w->lstStat->EndUpdate();
            w->updateActions();
        }
    } done{this};
    lstStat->BeginUpdate();
    lstStat->ClearItems();
    txtQuery->setText(QString());
    add(ddl::readStatements(OwnerForm()->dbsMain, FView,
                            OwnerForm()->dbsMain.param(QStringLiteral("Database")), role));
}

// The output commands need at least one row, the commands of the context menu a selected one. Call
// it after each change of the rows: emptying or filling the list does not have to change the
// selection, so the selection handler alone is not enough.
void TfrmSQLStatBase::updateActions()
{
    const bool rows = lstStat && lstStat->ItemCount() > 0;
    const bool sel = lstStat && lstStat->Selected();
    actOutput->setEnabled(rows);
    actExcel->setEnabled(rows);
    actClip->setEnabled(rows);
    for (QAction *a : popList->actions())
        a->setEnabled(sel);
}

// The rows belong to the database of the session before, so they go at once, and nothing is read
// in their place.
void TfrmSQLStatBase::SessionChanged(TfrmObject *Old)
{
    Q_UNUSED(Old);
    lstStat->ClearItems();
    txtQuery->setText(QString());
    // The new session's database may keep the extension elsewhere (or not
    // at all: reading then fails with the server's message).
    FView = sqlstat::StatView();
    FView.schema = QStringLiteral("public");
    // FView is replaced only after a lookup that succeeded and found the extension. If the lookup
    // throws or finds nothing, the view in schema public set above stays, and the commands still
    // have a name to use.
    qxui::guarded([this] {
        const sqlstat::StatView found = ddl::findStatView(OwnerForm()->dbsMain);
        if (found.installed())
            FView = found;
    });
    updateActions();
}

// Preselects the session's own user. When that name is not in the box, the index is -1 and an
// editable box is emptied too, so that no leftover text is taken for a role by RoleFilter.
void TfrmSQLStatBase::fillRoles()
{
    SetNames(cmbUser, ddl::userNames(OwnerForm()->dbsMain));
    const int i = NameIndex(cmbUser, OwnerForm()->dbsMain.param(QStringLiteral("User_Name")));
    cmbUser->setCurrentIndex(i);
    if (i < 0 && cmbUser->isEditable())
        cmbUser->setEditText(QString());
}

// Compares the choice by its number and not by its text, so a role that is itself called "(全て)"
// still filters by its name.
QString TfrmSQLStatBase::RoleFilter() const
{
    return PickedChoice(cmbUser) == kEveryRole ? QString() : PickedName(cmbUser);
}

QString TfrmSQLStatBase::SelectedSQL() const
{
    TqxListItem *it = lstStat->Selected();
    return it ? it->SubItem(kSQLColumn - 1) : QString();
}

void TfrmSQLStatBase::actClearExecute()
{
    // MB_DEFBUTTON2 makes No the default button, so Enter pressed by habit does not clear the
    // statistics.
    if (ShowMsg(QStringLiteral("pg_stat_statementsの情報をクリアしますか？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
        != IDYES)
        return;
    try {
        qxui::WaitCursor wait;
        ddl::resetStatements(OwnerForm()->dbsMain, FView, OwnerForm()->dbsMain.param(QStringLiteral("Database")));
    } catch (const pg::Error &e) {
        const QString text = e.fullText();
        // Some errors arrive after the statistics were cleared; these fall through to the success
        // message and the reload. Other database errors are shown, and the list stays as it was.
        if (!sqlstat::ResetErrorMeansDone(text)) {
            ShowMsg(QStringLiteral("エラーが発生しました。\r\n") + CleanMessageText(text), MB_ICONERROR | MB_OK);
            return;
        }
    }
    ShowMsg(QStringLiteral("クリアしました。"), MB_ICONINFORMATION | MB_OK);
    Reload(this);
}

void TfrmSQLStatBase::actExcelExecute()
{
    const QString path = toolui::AskExcelPath(excelStem, this);
    if (path.isEmpty())
        return;
    {
        // The block ends the wait cursor and restores the status before the closing message is
        // shown.
        qxui::WaitCursor wait;
        toolui::RestoreStatus restore;
        QStringList headers;
        for (int c = 0; c < lstStat->ColumnCount(); ++c)
            headers << lstStat->Column(c).Caption;
        // The callback is asked for one row at a time by its index. The caption is the first cell
        // and the sub-items follow, in the order of the headers collected above.
        xlsout::WriteRows(path, headers, lstStat->ItemCount(), [this](int r) {
            const TqxListItem *it = lstStat->Item(r);
            QStringList cells{it->Caption()};
            cells += it->SubItems();
            for (QString &c : cells)
                c = toolui::OneLine(c);
            return cells;
        }, false);
    }
    ShowMsg(QString::fromUtf8(qxwords::WroteFile), MB_ICONINFORMATION);
}

void TfrmSQLStatBase::actClipExecute()
{
    CopyRowsToClipboard(lstStat->ItemCount(), [this](int r) {
        const TqxListItem *it = lstStat->Item(r);
        QStringList cells{toolui::OneLine(it->Caption())};
        // Starts at 1 because column 0 is the caption, already in the list: with six columns, c
        // runs from 1 to 5 and reads the sub-items 0 to 4.
        for (int c = 1; c < lstStat->ColumnCount(); ++c)
            cells << toolui::OneLine(it->SubItem(c - 1));
        return cells;
    }, [] {
            if (frmMain)
                frmMain->SetDefMessage();
        });
}

void TfrmSQLStatBase::actCopySQLExecute()
{
    // Without this test an empty text would replace what the clipboard holds.
    if (lstStat->Selected())
        QApplication::clipboard()->setText(SelectedSQL());
}

namespace {
// A static inside a function is made at the first call, so SetPlanWindow works however early in
// the start-up it is called. Until then the function is empty, which OpenInPlanWindow tests, as
// calling an empty std::function throws.
TfrmSQLStatBase::TOpenStatementProc &planWindow()
{
    static TfrmSQLStatBase::TOpenStatementProc p;
    return p;
}
TfrmSQLStatBase::TOpenStatementProc &adviserWindow()
{
    static TfrmSQLStatBase::TOpenStatementProc p;
    return p;
}
} // namespace

void TfrmSQLStatBase::SetPlanWindow(TOpenStatementProc Proc) { planWindow() = std::move(Proc); }
void TfrmSQLStatBase::SetAdviserWindow(TOpenStatementProc Proc) { adviserWindow() = std::move(Proc); }

void TfrmSQLStatBase::OpenInPlanWindow(TfrmObject *Session, const QString &SQL)
{
    if (planWindow())
        planWindow()(Session, SQL);
}

void TfrmSQLStatBase::OpenInAdviser(TfrmObject *Session, const QString &SQL)
{
    if (adviserWindow())
        adviserWindow()(Session, SQL);
}

void TfrmSQLStatBase::actPlanExecute()
{
    if (!lstStat->Selected())
        return;
    OpenInPlanWindow(OwnerForm(), SelectedSQL());
}

void TfrmSQLStatBase::LoadWindowSize()
{
    TqxRegistry reg;
    const QString key = qxRegistryKey + QStringLiteral("\\GUI\\") + FRegistryName;
    // Inside the child-window area the frame around this widget is what gets resized; otherwise it
    // is the widget itself.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    // Without a stored size the window gets the size it was built for: the
    // child-window area would fit a new frame to the window's layout and to
    // the area, which squeezes the tool bar.
    int w = FDesignedSize.width() + frame->sizeHint().width() - sizeHint().width();
    int h = FDesignedSize.height() + frame->sizeHint().height() - sizeHint().height();
    if (reg.KeyExists(key) && reg.OpenKey(key, false)) {
        w = reg.GetInteger(QStringLiteral("Width"), w);
        h = reg.GetInteger(QStringLiteral("Height"), h);
        reg.CloseKey();
    }
    // A maximized or minimized frame keeps its state, and a stored size of zero or less is
    // ignored.
    if (!(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) && w > 0 && h > 0)
        frame->resize(w, h);
}

void TfrmSQLStatBase::SaveWindowSize()
{
    // Stores the size of the same widget that LoadWindowSize resizes. Storing the inner widget's
    // size instead would make the window shrink by its frame each time it is opened.
    WriteWindowSettings(qxRegistryKey + QStringLiteral("\\GUI\\") + FRegistryName, [this](TqxRegistry &reg) {
        WriteFrameSize(reg, qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this);
    });
}
