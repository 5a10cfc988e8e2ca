#include "sqltools/sqlwindow/fsql.h"

#include "platform/base/qxwords.h"
#include "sqltools/common/bindgrid.h"

#include "sqltools/common/sqlbind.h"

#include "sqltools/builder/qxsqlbld.h"

#include "sqltools/explan/rexplan.h"
#include "sqltools/sqlblock/sqlblock.h"
#include "sqltools/sqllog/sqllog.h"

#include "shell/edit/qxmainentry.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"
#include "sqltext/sqllines.h"
#include "sqltext/sqlparse.h"
#include "platform/text/qxtextfile.h"
#include "shell/usercmd/fusrcmd.h"

#include "platform/pg/pgparams.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/ui/qxpagetabs.h"

#include <QAction>
#include <QCloseEvent>
#include <QCollator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kFileFilter = QStringLiteral("SQLファイル(*.sql);;テキストファイル(*.txt);;すべてのファイル(*)");

// The text of a failure as the message box shows it.
QString failureText(std::exception_ptr e)
{
    return CleanMessageText(qxui::exceptionText(e));
}

// What the status bar says of a run that did not complete: stopped by the
// user or failed, and the time it took until then. A failure whose box was
// shown where it happened (a lost connection, by its session) is told here
// by its reason, since no box of the window says it.
QString failureStatus(std::exception_ptr e, qint64 ms)
{
    QString what = QStringLiteral("エラーのため処理を終了しました。");
    try {
        std::rethrow_exception(e);
    } catch (const pg::Error &x) {
        if (x.isCancel())
            what = QString::fromUtf8(qxwords::Interrupted);
        else if (dynamic_cast<const qxui::Reported *>(&x))
            what = CleanMessageText(x.message()).simplified();
    } catch (const qxui::EAbort &) {
        what = QString::fromUtf8(qxwords::Interrupted);
    } catch (...) {
    }
    return what + QString::fromUtf8(qxwords::ElapsedTimeLabel) + qxui::elapsedText(ms);
}

// Whether the failure was told to the user where it happened (a lost
// connection, by its session).
bool alreadyTold(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const qxui::Reported &) {
        return true;
    } catch (...) {
        return false;
    }
}

// What a command did: the rows it touched.
QString commandReport(qint64 count)
{
    return QStringLiteral(" SQLを実行しました。\r\n(対象：%1 レコード )").arg(qMax<qint64>(count, 0));
}

QStringList dropPaths(const QMimeData *data)
{
    QStringList out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl &u : data->urls())
        if (u.isLocalFile())
            out << u.toLocalFile();
    return out;
}

} // namespace

TfrmSQL::TfrmSQL(TfrmObject *AOwner)
    : TqxSessionForm(AOwner, QStringLiteral("SQL 実行"))
{
    setObjectName(QStringLiteral("frmSQL"));
    setProperty("HelpContext", 30100);
    resize(984, 634);
    buildControls();
    BindQuery(&qrySQL);
    FormCreated();
    SetFormImage(this, 10);
    setAcceptDrops(true);
    fraData->SetTableName(QStringLiteral("SQL"));
    FillDBNames();
    SelectSession(AOwner);
    updateActions();
    txtSQL->setFocus();
}

TfrmSQL::~TfrmSQL()
{
    // The frames go with their pages; the designed frame lets its rows go
    // before the queries of this window.
    if (fraData)
        fraData->Close();
}

void TfrmSQL::buildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    actExec = qxui::newAction(this, "actExec", QString::fromUtf8(qxwords::ExecuteCaption), 28);
    actPrev = qxui::newAction(this, "actPrev", QString::fromUtf8(qxwords::PreviousCaption), 29);
    actNext = qxui::newAction(this, "actNext", QString::fromUtf8(qxwords::NextCaption), 30);
    actLog = qxui::newAction(this, "actLog", QString::fromUtf8(qxwords::HistoryCaption), 86);
    actOpen = qxui::newAction(this, "actOpen", QString::fromUtf8(qxwords::OpenCaption), 17);
    actSave = qxui::newAction(this, "actSave", QString::fromUtf8(qxwords::SaveCaption), 18);
    actExit = qxui::newAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    btnShowDesign = qxui::newAction(this, "btnShowDesign", QString::fromUtf8(qxwords::SqlBuilder), 110);
    btnShowDesign->setToolTip(QString::fromUtf8(qxwords::SqlBuilder));
    btnShowDesign->setCheckable(true);
    btnExplan = qxui::newAction(this, "btnExplan", QString::fromUtf8(qxwords::ExplainPlan), 112);
    btnExplan->setToolTip(QString::fromUtf8(qxwords::ExplainPlan));
    btnExplan->setCheckable(true);

    connect(actExec, &QAction::triggered, this, [this] { qxui::guarded([this] { actExecExecute(); }); });
    connect(actOpen, &QAction::triggered, this, [this] { qxui::guarded([this] { actOpenExecute(); }); });
    connect(actSave, &QAction::triggered, this, [this] { qxui::guarded([this] { actSaveExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(actPrev, &QAction::triggered, this, [this] {
        qxui::guarded([this] {
            SQLLogPrev(txtSQL, FLog);
            designReadsText();
        });
        txtSQL->CloseCodeAssist();
    });
    connect(actNext, &QAction::triggered, this, [this] {
        qxui::guarded([this] {
            SQLLogNext(txtSQL, FLog);
            designReadsText();
        });
        txtSQL->CloseCodeAssist();
    });
    connect(actLog, &QAction::triggered, this, [this] {
        qxui::guarded([this] {
            SQLLogChoose(this, txtSQL, FLog);
            designReadsText();
        });
    });
    connect(btnExplan, &QAction::toggled, this, [this] { btnExplanClick(); });
    connect(btnShowDesign, &QAction::toggled, this, [this] { qxui::guarded([this] { btnShowDesignClick(); }); });

    // The window's menu stands in the main window's menu bar while the
    // window is active.
    mnuTool = new QMenu(QStringLiteral("SQL実行(&O)"), this);
    mnuTool->setObjectName(QStringLiteral("mnuTool"));
    mnuTool->addAction(actExec);
    mnuTool->addSeparator();
    mnuTool->addActions({actPrev, actNext, actLog});
    mnuTool->addSeparator();
    mnuTool->addActions({actOpen, actSave});
    MergeMenus({mnuTool});

    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->addActions({actExec, actPrev, actNext, actLog, actExit});
    for (QAction *a : tolCmd->actions())
        if (QWidget *b = tolCmd->widgetForAction(a)) {
            b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
            b->setMinimumWidth(78);
        }
    tolOption = new QToolBar(this);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    tolOption->addActions({actOpen, actSave, btnShowDesign, btnExplan});
    for (QAction *a : {actOpen, actSave})
        if (QWidget *b = tolOption->widgetForAction(a))
            b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
    bars->addWidget(tolCmd);
    bars->addWidget(tolOption);
    bars->addWidget(pnlName, 1);
    root->addLayout(bars);

    splSQL = new QSplitter(Qt::Vertical, this);
    splSQL->setObjectName(QStringLiteral("splSQL"));
    splSQL->setChildrenCollapsible(false);
    root->addWidget(splSQL, 1);

    pnlSQL = new QWidget(splSQL);
    pnlSQL->setObjectName(QStringLiteral("pnlSQL"));
    auto *sqlLay = new QVBoxLayout(pnlSQL);
    sqlLay->setContentsMargins(0, 0, 0, 0);
    splBuild = new QSplitter(Qt::Vertical, pnlSQL);
    splBuild->setObjectName(QStringLiteral("splBuild"));
    sqlLay->addWidget(splBuild);
    pnlBuild = new QWidget(splBuild);
    pnlBuild->setObjectName(QStringLiteral("pnlBuild"));
    pnlBuild->setMinimumHeight(60);
    pnlBuild->hide();
    splParam = new QSplitter(Qt::Horizontal, splBuild);
    splParam->setObjectName(QStringLiteral("splParam"));
    txtSQL = new TqxMemo(splParam);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    buildDesignPanel(pnlBuild);
    qxui::ToolBarKeys(this, {tolCmd, tolOption, tolDesign, tolColumn});
    grdParam = new TqxBindGrid(splParam, [this] { return OwnerForm(); });
    splParam->setStretchFactor(0, 2);
    splParam->setStretchFactor(1, 1);
    // The editor's pane never gets lower than the bind grid's caption and
    // one value row, counted in the grid's own sizes: at large letters a
    // fixed number of pixels left the grid no room for the row to type in.
    pnlSQL->setMinimumHeight(grdParam->horizontalHeader()->sizeHint().height()
                             + grdParam->verticalHeader()->defaultSectionSize() + 2 * grdParam->frameWidth());

    auto *results = new QWidget(splSQL);
    results->setObjectName(QStringLiteral("pnlResult"));
    results->setMinimumHeight(90);
    auto *resLay = new QVBoxLayout(results);
    resLay->setContentsMargins(0, 0, 0, 0);
    pagData = new QTabWidget(results);
    qxui::PageTabsLast(pagData, this);
    pagData->setObjectName(QStringLiteral("pagData"));
    tabData = new QWidget;
    tabData->setObjectName(QStringLiteral("tabData"));
    auto *tabLay = new QVBoxLayout(tabData);
    tabLay->setContentsMargins(0, 0, 0, 0);
    fraData = new TfraData(tabData);
    tabLay->addWidget(fraData);
    pagData->addTab(tabData, QStringLiteral("結果"));
    resLay->addWidget(pagData);
    pagExplan = new QTabWidget(results);
    pagExplan->setObjectName(QStringLiteral("pagExplan"));
    auto *tabExplan = new QWidget;
    tabExplan->setObjectName(QStringLiteral("tabExplan"));
    auto *explanLay = new QVBoxLayout(tabExplan);
    explanLay->setContentsMargins(0, 0, 0, 0);
    fraExplan = new TfraExplan(tabExplan);
    fraExplan->setObjectName(QStringLiteral("fraExplan"));
    // The third column holds the estimated rows.
    fraExplan->SetSections({{QString::fromUtf8(qxwords::Operation), 585, Qt::AlignLeft},
                            {QStringLiteral("COST"), 100, Qt::AlignRight},
                            {QStringLiteral("ROWS"), 80, Qt::AlignRight},
                            {QStringLiteral("WIDTH"), 80, Qt::AlignRight}});
    explanLay->addWidget(fraExplan);
    pagExplan->addTab(tabExplan, QString::fromUtf8(qxwords::ExplainPlan));
    pagExplan->hide();
    qxui::PageTabsLast(pagExplan, this);
    resLay->addWidget(pagExplan);
    splSQL->setStretchFactor(0, 1);
    splSQL->setStretchFactor(1, 3);

    connect(txtSQL, &QsciScintilla::textChanged, this, [this] { updateActions(); });
    // Files dropped on the editor replace its text like files dropped on
    // the window.
    txtSQL->viewport()->installEventFilter(this);
}

void TfrmSQL::Register()
{
    RegisterMainEntry(QStringLiteral("actViewSQL"), [](const TMainEntryArgs &args) {
        if (args.Owner)
            new TfrmSQL(args.Owner);
    });
    usercmd::SQLWindowHook = [](TfrmObject *Owner, const QString &SQL) {
        auto *w = new TfrmSQL(Owner);
        w->txtSQL->setText(SQL);
        w->actExecExecute();
    };
}

void TfrmSQL::updateActions()
{
    const QString text = txtSQL->text();
    actExec->setEnabled(!text.isEmpty() && text != QLatin1String("\r\n") && text != QLatin1String("\n"));
    actSave->setEnabled(!text.isEmpty());
}

void TfrmSQL::setStatus(const QString &text)
{
    if (frmMain && frmMain->stsMain)
        frmMain->stsMain->setPanelText(2, text);
}

void TfrmSQL::showElapsed(qint64 ms)
{
    setStatus(QStringLiteral("処理時間(HH:MM:SS.Ms)：") + qxui::elapsedText(ms));
}

void TfrmSQL::SessionChanged(TfrmObject *Old)
{
    Q_UNUSED(Old);
    // The results of the last run came from the other session: they go.
    clearResults();
    fraData->Close();
    fraData->SetConnection(&OwnerForm()->dbsMain);
    fraExplan->qryPlan->close();
    fraExplan->SetConnection(&OwnerForm()->dbsMain);
    grdParam->ClearTypes();
    // The builder reads the new session's catalog; its tables belong to the
    // old database unless the new session is connected to the same place.
    SQLDesign->SetDatabase(&OwnerForm()->dbsMain);
    if (!SQLDesign->Tables().isEmpty() && !L_strDBNmBfr.isEmpty() && L_strDBNmBfr != SessionPlace(OwnerForm()))
        SQLDesign->RemoveAllTables();
}

void TfrmSQL::clearResults()
{
    for (TfraData *f : std::as_const(fraDatas))
        if (f && f != fraData)
            f->Close();
    fraDatas.clear();
    FSQLCount = 0;
    while (pagData->count() > 1) {
        QWidget *page = pagData->widget(pagData->count() - 1);
        pagData->removeTab(pagData->count() - 1);
        delete page;
    }
    FTab = 0;
}

void TfrmSQL::actExecExecute()
{
    qxui::WaitCursor wait;
    // A changed text becomes the newest history entry; the modified mark
    // goes either way. Its files are written while the statements go out:
    // a failure to write them is told before the run's first message, or at
    // its end, and the run goes on.
    BeginSQLLogEntry(txtSQL, FLog, FLogSaving);
    try {
        runText();
    } catch (...) {
        tellHistory();
        throw;
    }
    tellHistory();
}

void TfrmSQL::tellHistory()
{
    EndSQLLogEntry(FLogSaving, FLog);
}

void TfrmSQL::runText()
{
    clearResults();

    // The selection as it is now: the editor's own "has a selection" flag
    // stays set after the user types over a selection, and the run would
    // then take an empty selection and send nothing.
    const QString selected = txtSQL->selectedText();
    QStringList lines;
    if (qxOption.UsePartial && !selected.isEmpty())
        lines = SqlTextLines(selected);
    else
        lines = SqlTextLines(txtSQL->text());

    QVector<TSQLBlock> blocks = SplitSQLBlocks(lines);
    // Plan mode explains the first block only.
    if (btnExplan->isChecked())
        blocks.resize(qMin<int>(blocks.size(), 1));
    // Every variable of the run is in the grid, with its value, before the
    // first block runs.
    QStringList names;
    for (const TSQLBlock &b : blocks) {
        QStringList body = b.lines;
        TrimRemarkLines(body);
        const QString text = body.join(QLatin1Char('\n'));
        if (text.trimmed().isEmpty() || !sqlbind::UsesParameters(text))
            continue;
        for (const QString &n : pg::translateNamedParams(sqlbind::WithoutFinalSemicolon(text)).names) {
            bool known = false;
            for (const QString &k : std::as_const(names))
                known = known || k.compare(n, Qt::CaseInsensitive) == 0;
            if (!known)
                names << n;
        }
    }
    if (!prepareBindGrid(names)) {
        setStatus(QString::fromUtf8(qxwords::EnterBindValues));
        grdParam->setFocus();
        return;
    }

    if (btnExplan->isChecked()) {
        runPlan(blocks.isEmpty() ? QStringList() : blocks.first().lines);
        txtSQL->CloseCodeAssist();
        return;
    }

    RunState run;
    run.lastEditorLine = txtSQL->lines() - 1;
    FIsSelect = false;
    for (const TSQLBlock &b : blocks)
        if (runBlock(b.lines, b.firstLine, b.endLine, run) == BlockResult::Stop)
            break;
    txtSQL->CloseCodeAssist();
}

void TfrmSQL::runPlan(QStringList lines)
{
    TrimRemarkLines(lines);
    const QString text = sqlbind::WithoutFinalSemicolon(lines.join(QLatin1Char('\n')));
    if (text.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    try {
        fraExplan->SetSQL(text);
        pg::Query &q = *fraExplan->qryPlan;
        q.close();
        q.setParamCreation(sqlbind::UsesParameters(text));
        q.setSQL(text);
        grdParam->Bind(q);
        fraExplan->ShowData();
        showElapsed(timer.elapsed());
    } catch (...) {
        setStatus(failureStatus(std::current_exception(), timer.elapsed()));
        if (alreadyTold(std::current_exception()))
            return;
        tellHistory();
        const QString message = failureText(std::current_exception());
        txtSQL->setFocus();
        SelectErrorPosition(txtSQL, OwnerForm()->dbsMain.param(QStringLiteral("User_Name")), 0,
                            qMax(txtSQL->lines() - 1, 0), message);
        ShowMsg(message, MB_ICONERROR | MB_OK);
    }
}

void TfrmSQL::btnExplanClick()
{
    const bool plan = btnExplan->isChecked();
    pagExplan->setVisible(plan);
    pagData->setVisible(!plan);
    if (plan)
        applyPlanWidths();
    txtSQL->CloseCodeAssist();
}

void TfrmSQL::applyPlanWidths()
{
    // The operation takes what the cost, rows and width columns leave.
    QHeaderView *h = fraExplan->hedPlan;
    if (!h || h->count() < 4)
        return;
    h->resizeSection(0, qMax(width() - 329, 60));
    h->resizeSection(1, 100);
    h->resizeSection(2, 80);
    h->resizeSection(3, 80);
}

void TfrmSQL::resizeEvent(QResizeEvent *e)
{
    TqxSessionForm::resizeEvent(e);
    applyPlanWidths();
}

TfrmSQL::BlockResult TfrmSQL::runBlock(QStringList lines, int firstLine, int endLine, RunState &run)
{
    TrimRemarkLines(lines);
    const QString text = lines.join(QLatin1Char('\n'));
    if (text.trimmed().isEmpty())
        return BlockResult::GoOn;
    // Each statement of the block runs once, on its own, as if the block
    // had been cut at ";" lines: a query gets a page, a command its count,
    // a failure stops the run unless the user goes on.
    const QStringList statements =
        sqlbind::SplitStatements(text, OwnerForm()->dbsMain.standardConformingStrings());
    for (int i = 0; i < statements.size(); ++i) {
        const bool more = i + 1 < statements.size() || endLine < run.lastEditorLine;
        if (runStatement(statements.at(i), firstLine, endLine, more, run) == BlockResult::Stop)
            return BlockResult::Stop;
    }
    return BlockResult::GoOn;
}

TfrmSQL::BlockResult TfrmSQL::runStatement(const QString &sql, int firstLine, int endLine, bool more, RunState &run)
{
    // The first query of the run shows on the designed frame; a statement
    // after a query gets a frame of its own, on a page shown once rows come.
    TfraData *frame = fraData;
    QWidget *page = nullptr;
    if (FIsSelect) {
        page = new QWidget;
        auto *lay = new QVBoxLayout(page);
        lay->setContentsMargins(0, 0, 0, 0);
        frame = new TfraData(page);
        frame->setObjectName(QStringLiteral("fraData%1").arg(FSQLCount));
        lay->addWidget(frame);
        frame->SetConnection(&OwnerForm()->dbsMain);
        frame->SetGridType(fraData->GridType());
        frame->SetTableName(QStringLiteral("SQL"));
        frame->btnUpdate->setChecked(fraData->btnUpdate->isChecked());
    }
    std::unique_ptr<QWidget> pageHold(page);
    fraDatas.resize(FSQLCount + 1);
    fraDatas[FSQLCount] = frame;

    BlockResult result = BlockResult::GoOn;
    bool returnedRows = false;
    try {
        frame->Close();
        pg::Query &q = *frame->qryData();
        q.setParamCreation(sqlbind::UsesParameters(sql));
        frame->SetSQL(sql);
        q.setSQL(sql);
        grdParam->Bind(q);

        QElapsedTimer timer;
        timer.start();
        frame->Prepare();
        try {
            frame->Open();
        } catch (...) {
            // A block that was stopped or failed says so, with the time the
            // run took until then.
            run.elapsedMs += timer.elapsed();
            setStatus(failureStatus(std::current_exception(), run.elapsedMs));
            throw;
        }
        run.elapsedMs += timer.elapsed();
        showElapsed(run.elapsedMs);

        returnedRows = q.returnedRows();
        if (returnedRows) {
            if (FTab > 0)
                pagData->addTab(pageHold.release(), QStringLiteral("結果%1").arg(FTab + 1));
            ++FTab;
        } else {
            const qint64 count = q.rowsAffected();
            frame->Close();
            // A command leaves no result: the frame keeps no statement that
            // its Excel output, sort or refresh could send again.
            frame->SetSQL(QString());
            if (page)
                fraDatas[FSQLCount] = nullptr;
            if (!run.noMoreResultBoxes) {
                tellHistory();
                TqxCheckItems items;
                if (more)
                    items << TqxCheckItem{QStringLiteral("以降の結果ダイアログを表示しない"), &run.noMoreResultBoxes};
                ShowMsgCheck(commandReport(count), MB_ICONINFORMATION | MB_OK, items);
            }
        }
    } catch (const qxui::EAbort &) {
        if (page)
            fraDatas[FSQLCount] = nullptr;
        result = BlockResult::Stop;
    } catch (...) {
        if (page)
            fraDatas[FSQLCount] = nullptr;
        result = BlockResult::Stop;
        // A failure told already (a lost connection, by its session; the
        // status bar has the reason) stops the run without a second box.
        if (!alreadyTold(std::current_exception())) {
            tellHistory();
            const QString message = failureText(std::current_exception());
            txtSQL->setFocus();
            SelectErrorPosition(txtSQL, OwnerForm()->dbsMain.param(QStringLiteral("User_Name")), firstLine, endLine,
                                message);
            TqxCheckItems items;
            if (more)
                items << TqxCheckItem{QStringLiteral("処理を続行する"), &run.continueAfterErrors};
            ShowMsgCheck(message, MB_ICONWARNING | MB_OK, items);
            if (!items.isEmpty() && run.continueAfterErrors)
                result = BlockResult::GoOn;
        }
    }
    if (returnedRows)
        FIsSelect = true;
    ++FSQLCount;
    return result;
}

bool TfrmSQL::prepareBindGrid(const QStringList &names)
{
    // The grid takes a third of the editor's width when it appears. Its share
    // of the splitter is given once it is shown: a splitter keeps no width
    // for a hidden pane, so sizes set before would leave it none.
    const bool appearing = !names.isEmpty() && grdParam->isHidden();
    const int w = qMax(pnlSQL->width() / 3, 150);
    if (appearing)
        for (int c = 0; c < 3; ++c)
            grdParam->setColWidths(c, w / 3 - 2);
    const bool shown = grdParam->ShowNames(names);
    if (appearing && !grdParam->isHidden()) {
        const QList<int> sizes = splParam->sizes();
        if (sizes.size() == 2)
            splParam->setSizes({qMax(sizes.at(0) + sizes.at(1) - w, 50), w});
    }
    return shown;
}

void TfrmSQL::actOpenExecute()
{
    qxui::DialogRequest r;
    r.kind = qxui::DialogKind::OpenFiles;
    r.filter = kFileFilter;
    r.parent = this;
    const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
    if (a.paths.isEmpty())
        return;
    LoadFiles(a.paths);
}

void TfrmSQL::LoadFiles(QStringList Files)
{
    QCollator byName;
    byName.setNumericMode(false);
    std::sort(Files.begin(), Files.end(), [&](const QString &a, const QString &b) { return byName.compare(a, b) < 0; });
    // Every file is read before the editor changes: a file that cannot be
    // read leaves the editor as it was.
    QString text;
    {
        qxui::WaitCursor wait;
        for (const QString &f : std::as_const(Files)) {
            const QString part = qxtext::readTextFile(f, GetFileEncoding()).text;
            if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r')))
                text += QLatin1Char('\n');   // the editor's line end between two files
            text += part;
        }
    }
    txtSQL->setText(text);
    txtSQL->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    txtSQL->setCursorPosition(0, 0);
    designReadsText();
}

void TfrmSQL::actSaveExecute()
{
    qxui::DialogRequest r;
    r.kind = qxui::DialogKind::SaveFile;
    r.filter = kFileFilter;
    r.fileName = QStringLiteral("Script.sql");
    r.parent = this;
    const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
    if (a.paths.isEmpty())
        return;
    qxtext::writeTextFile(a.paths.first(), txtSQL->text(), GetFileEncoding(), false);
    ShowMsg(QString::fromUtf8(qxwords::WroteFile), MB_ICONINFORMATION);
}

void TfrmSQL::dragEnterEvent(QDragEnterEvent *e)
{
    if (!dropPaths(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void TfrmSQL::dropEvent(QDropEvent *e)
{
    const QStringList paths = dropPaths(e->mimeData());
    if (paths.isEmpty())
        return;
    e->acceptProposedAction();
    qxui::guarded([&] { LoadFiles(paths); });
}

bool TfrmSQL::eventFilter(QObject *o, QEvent *e)
{
    if (o == txtSQL->viewport()) {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto *d = static_cast<QDropEvent *>(e);
            if (!dropPaths(d->mimeData()).isEmpty()) {
                d->acceptProposedAction();
                return true;
            }
        } else if (e->type() == QEvent::Drop) {
            auto *d = static_cast<QDropEvent *>(e);
            if (!dropPaths(d->mimeData()).isEmpty()) {
                dropEvent(d);
                return true;
            }
        }
    }
    return TqxSessionForm::eventFilter(o, e);
}

void TfrmSQL::closeEvent(QCloseEvent *e)
{
    TqxSessionForm::closeEvent(e);
    if (!e->isAccepted())
        return;
    clearResults();
    fraData->Close();
    setStatus(QString());
}

QString TfrmSQL::layoutKey() const
{
    return qxRegistryKey + QStringLiteral("\\GUI\\EXECSQL");
}

void TfrmSQL::LoadWindowSize()
{
    TqxRegistry reg;
    if (!reg.KeyExists(layoutKey()) || !reg.OpenKey(layoutKey(), false))
        return;
    QWidget *frame = parentWidget() ? parentWidget() : this;
    if (frame->windowState() == Qt::WindowNoState)
        frame->resize(reg.GetInteger(QStringLiteral("Width"), frame->width()),
                      reg.GetInteger(QStringLiteral("Height"), frame->height()));
    const int height = reg.GetInteger(QStringLiteral("SQLHeight"), -1);
    if (height > 0) {
        const QList<int> sizes = splSQL->sizes();
        const int total = sizes.size() == 2 ? sizes.at(0) + sizes.at(1) : 0;
        if (total > height)
            splSQL->setSizes({height, total - height});
        else
            pnlSQL->resize(pnlSQL->width(), height);
    }
    // The builder panel as it was left: shown or not, and its two heights
    // (at least the splitters' minimums).
    const bool showBuild = reg.GetBool(QStringLiteral("ShowBuild"), false);
    {
        const QSignalBlocker quiet(btnShowDesign);
        btnShowDesign->setChecked(showBuild);
    }
    pnlBuild->setVisible(showBuild);
    const int d = qMax((frame->height() - tolCmd->sizeHint().height()) / 4, 1);
    const int sqlHeight = height > 0 ? height : d;
    const int build = qMax(qMin(reg.GetInteger(QStringLiteral("BuildHeight"), 2 * d), sqlHeight), 60);
    const int design = qMax(qMin(reg.GetInteger(QStringLiteral("DesignHeight"), d), build), 30);
    splBuild->setSizes({build, qMax(sqlHeight - build, 30)});
    splDesign->setSizes({design, qMax(build - design, 30)});
    reg.CloseKey();
}

void TfrmSQL::SaveWindowSize()
{
    WriteWindowSettings(layoutKey(), [this](TqxRegistry &reg) {
        WriteFrameSize(reg, parentWidget() ? parentWidget() : this);
        reg.WriteBool(QStringLiteral("ShowBuild"), btnShowDesign->isChecked());
        reg.WriteInteger(QStringLiteral("SQLHeight"), pnlSQL->height());
        reg.WriteInteger(QStringLiteral("BuildHeight"), pnlBuild->height());
        reg.WriteInteger(QStringLiteral("DesignHeight"), pnlDesign->height());
    });
}
