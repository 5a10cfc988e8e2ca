/*
 * Loads cumulative statistics from the server into list views, one page at a time, and keeps saved
 * snapshots of the database counters for comparison. Most user actions end in Reload, which looks
 * at the current tab and hands over to loadDbStat or loadViewPage; both share the one query
 * qryStat, so each closes it before use and again on leaving. The database page merges the live
 * row with history files read through statlog, while the table and index pages run a catalog view
 * with an optional search text. Saving and Excel output take their data from the filled lists, so
 * what a list currently shows decides what is written. A session has to be selected before a load
 * does anything.
 */
#include "admin/stats/fperform.h"
#include "core/ui/qxnamebox.h"

#include "admin/adminform.h"
#include "ddl/admin.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "data/excel/xlsresult.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_copyask.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxnamebox.h"
#include "admin/stats/fstatlist.h"
#include "admin/stats/statlog.h"
#include "platform/text/qxtextfile.h"
#include "platform/xlsx/xlsx.h"
#include "platform/ui/qxpagetabs.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QCheckBox>
#include <QDir>
#include <QHash>

#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("パフォーマンス情報");
const int kFirstHistory = 3;   // the column of the newest history file
const QSize kDesignedSize(1052, 446);

QString guiKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\PERFORM");
}

// Catalog names of a statistics view's columns shown under names of the
// window's own.
QString columnCaption(const QString &name)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("relid"), QStringLiteral("ﾃｰﾌﾞﾙOID")},
        {QStringLiteral("schemaname"), QStringLiteral("ｽｷｰﾏ名")},
        {QStringLiteral("relname"), QString::fromUtf8(qxwords::TableNameHalfWidth)},
        {QStringLiteral("indexrelid"), QStringLiteral("ｲﾝﾃﾞｯｸｽOID")},
        {QStringLiteral("indexrelname"), QStringLiteral("ｲﾝﾃﾞｯｸｽ名")},
    };
    // A name without an entry is returned unchanged, so relid gets its own caption while seq_scan
    // is shown as seq_scan.
    return captions.value(name, name);
}


} // namespace

// The order matters: the description table and the widgets must exist before a load, and qryStat
// must be bound before it runs SQL. FLoading stays true until the start page is set, so choosing
// that tab does not trigger a load by itself. SelectSession comes last, when all that a load
// touches is ready.
TfrmPerform::TfrmPerform(TfrmObject *AOwner) : TqxSessionForm(AOwner, kCaption), qryStat(new pg::Query)
{
    setObjectName(QStringLiteral("frmPerform"));
    setWindowTitle(kCaption);
    setProperty("HelpContext", 51000);
    resize(kDesignedSize);
    GetItemDescTable(ItemList, DescList);
    build();
    BindQuery(qryStat.get());
    FormCreated();
    SetFormImage(this, 107);
    FillDBNames();
    pgcMain->setCurrentWidget(tabDbStat);
    FLoading = false;
    SelectSession(AOwner);
}

// Defined here because the header only forward-declares pg::Query, and the unique_ptr needs the
// complete type to delete it. The query is closed while the window is still whole; the member is
// freed afterwards.
TfrmPerform::~TfrmPerform()
{
    qryStat->close();
}

TfrmPerform *TfrmPerform::ShowWindow(TfrmObject *AOwner)
{
    return admin::ShowSessionWindow<TfrmPerform>(AOwner, kCaption);
}

void TfrmPerform::Register()
{
    admin::RegisterSessionCommands(QStringLiteral("actAdminPerform"), QStringLiteral("actPerform"),
                                   [](TfrmObject *s) { ShowWindow(s); });
}

// Fills two parallel lists: the description at index i belongs to the item name at index i, which
// showHint relies on. Both are cleared first, so a repeated call does not append twice.
void TfrmPerform::GetItemDescTable(QStringList &o_wValueName, QStringList &o_wHint)
{
    const QString nl = QStringLiteral("\r\n");
    // The names must match the column names of pg_stat_database exactly, since they are compared
    // with the names read from the server. A server column without an entry here is still listed,
    // but with no icon and an empty description.
    const QList<QPair<QString, QStringList>> table = {
        {"datid", {"データベースのOIDです。"}},
        {"datname", {"データベースの名前です。"}},
        {"numbackends",
         {"現在データベースに接続しているバックエンドの個数です。", "これは、このビューの中で、現在の状態を反映した値を返す唯一の列です。",
          " 他の列はすべて、最後にリセットされてから累積された値を返します。"}},
        {"xact_commit", {"このデータベースの中でコミットされたトランザクション数です。"}},
        {"xact_rollback", {"このデータベースの中でロールバックされたトランザクション数です。 "}},
        {"blks_read", {"データベース内で読み取られたディスクブロック数です。"}},
        {"blks_hit",
         {"読み取りが不要だったディスクブロック数です。", "バッファキャッシュに既にあることが分かっているために",
          "読み取りが不要だったディスクブロック数です。", "（これにはPostgreSQLのバッファキャッシュにおけるヒットのみが含まれ、",
          "オペレーティングシステムのファイルシステムキャッシュは含まれません）"}},
        {"tup_returned", {"データベース内の問い合わせで返された行数です。"}},
        {"tup_fetched", {"データベース内の問い合わせで取り出された行数です。"}},
        {"tup_inserted", {"データベース内の問い合わせで挿入された行数です。"}},
        {"tup_updated", {"データベース内の問い合わせで更新された行数です。"}},
        {"tup_deleted", {"データベース内の問い合わせで削除された行数です。"}},
        {"conflicts", {"データベース内のリカバリで競合したためキャンセルされた問い合わせ数です。", "（競合はスタンバイサーバ上でのみ起こります。）"}},
        {"temp_files",
         {"データベース内の問い合わせによって書き出された一時ファイルの個数です。", "一時ファイルが作成された理由（ソート処理やハッシュ処理）や",
          "log_temp_filesの設定に関わらず、すべての一時ファイルが計上されます。"}},
        {"temp_bytes",
         {"データベース内の問い合わせによって一時ファイルに書き出されたデータ量です。",
          "一時ファイルが作成された理由やlog_temp_filesの設定に関わらず、", "すべての一時ファイルが計上されます。"}},
        {"deadlocks", {"データベース内で検知されたデッドロック数です。"}},
        {"blk_read_time", {"データベース内でバックエンドによりデータファイルブロックの読み取りに費やされた、ミリ秒単位の時間です。"}},
        {"blk_write_time", {"データベース内でバックエンドによりデータファイルブロックの書き出しに費やされた、ミリ秒単位の時間です。"}},
        {"stats_reset", {"統計情報がリセットされた最終時刻です。"}},
    };
    o_wValueName.clear();
    o_wHint.clear();
    // The pieces of a description become separate lines in the hint box, joined by CRLF.
    for (const auto &row : table) {
        o_wValueName << row.first;
        o_wHint << row.second.join(nl);
    }
}

// Creates the widgets and connects them without loading any data. The handlers that reload, save,
// delete or export run inside qxui::guarded, because an exception must not escape from a Qt slot
// into the event loop.
void TfrmPerform::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    actRefresh = admin::MakeAction(this, "actRefresh", QString::fromUtf8(qxwords::RefreshCaption), 16);
    actLog = admin::MakeAction(this, "actLog", QString::fromUtf8(qxwords::HistoryCaption), 18);
    actSave = admin::MakeAction(this, "actSave", QStringLiteral("データベース統計の保存(&S)"), 18);
    actDelete = admin::MakeAction(this, "actDelete", QStringLiteral("履歴の削除(&D)"), 41);
    actOutput = admin::MakeAction(this, "actOutput", QString::fromUtf8(qxwords::OutputOCaption), 36);
    actExcel = admin::MakeAction(this, "actExcel", QString::fromUtf8(qxwords::ExcelOutputCaption), 44);
    actExit = admin::MakeAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    auto *mnuLog = new QMenu(this);
    mnuLog->setObjectName(QStringLiteral("mnuLog"));
    mnuLog->addActions({actSave, actDelete});
    actLog->setMenu(mnuLog);
    auto *mnuOutput = new QMenu(this);
    mnuOutput->setObjectName(QStringLiteral("mnuOutput"));
    mnuOutput->addAction(actExcel);
    actOutput->setMenu(mnuOutput);
    connect(actRefresh, &QAction::triggered, this, [this] { qxui::guarded([this] { Reload(actRefresh); }); });
    connect(actSave, &QAction::triggered, this, [this] { qxui::guarded([this] { SaveExecute(false); }); });
    connect(actDelete, &QAction::triggered, this, [this] { qxui::guarded([this] { actDeleteExecute(); }); });
    connect(actExcel, &QAction::triggered, this, [this] { qxui::guarded([this] { actExcelExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    tolCmd = admin::MakeToolBar(this, {actRefresh, actLog, actOutput, actExit});
    // These two actions only carry a menu and have no triggered handler of their own, so a plain
    // click has to open the menu at once.
    for (QAction *a : {actLog, actOutput})
        if (auto *b = qobject_cast<QToolButton *>(tolCmd->widgetForAction(a)))
            b->setPopupMode(QToolButton::InstantPopup);
    lblDBName->setText(QString::fromUtf8(qxwords::Database));
    QHBoxLayout *bars = admin::SessionBar(this, tolCmd);
    lblLogCount = new QLabel(QStringLiteral("履歴数"), this);
    lblLogCount->setObjectName(QStringLiteral("lblLogCount"));
    txtLogCount = new QLineEdit(this);
    txtLogCount->setObjectName(QStringLiteral("txtLogCount"));
    // The validator limits typing only; an empty box or 0 still counts as one column through
    // LogCount. Nothing is connected to the box, so a new number takes effect at the next load.
    txtLogCount->setValidator(new QIntValidator(0, 9999, txtLogCount));
    txtLogCount->setMaximumWidth(50);
    lblLogCount->setBuddy(txtLogCount);
    chkInc = new QCheckBox(QStringLiteral("増分値表示"), this);
    chkInc->setObjectName(QStringLiteral("chkInc"));
    // before the stretch that ends the row
    for (QWidget *w : {static_cast<QWidget *>(lblLogCount), static_cast<QWidget *>(txtLogCount),
                       static_cast<QWidget *>(chkInc)})
        bars->insertWidget(bars->count() - 1, w);
    root->addLayout(bars);
    // Connected to clicked, not toggled: setChecked does not emit clicked, so LoadWindowSize and
    // SaveExecute can change the box in code without setting off a reload.
    connect(chkInc, &QCheckBox::clicked, this, [this] { qxui::guarded([this] { Reload(chkInc); }); });

    pgcMain = new QTabWidget(this);
    qxui::PageTabsLast(pgcMain, this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    root->addWidget(pgcMain, 1);
    const auto makeList = [](QWidget *parent, const char *name) {
        auto *l = new TqxListView(parent);
        l->setObjectName(QLatin1String(name));
        admin::MakeReportList(l);
        return l;
    };

    tabDbStat = new QWidget;
    tabDbStat->setObjectName(QStringLiteral("tabDbStat"));
    auto *dl = new QVBoxLayout(tabDbStat);
    dl->setContentsMargins(0, 0, 0, 0);
    auto *spl = new QSplitter(Qt::Vertical, tabDbStat);
    spl->setObjectName(QStringLiteral("splDbStat"));
    spl->setHandleWidth(4);
    lstDbStat = makeList(spl, "lstDbStat");
    lstDbStat->setSortID(0);
    lstDbStat->setImageProvider([](int i) { return qxui::imageIcon(i); });
    txtHint = new QPlainTextEdit(spl);
    txtHint->setObjectName(QStringLiteral("txtHint"));
    txtHint->setReadOnly(true);
    spl->addWidget(lstDbStat);
    spl->addWidget(txtHint);
    spl->setSizes({300, 125});
    dl->addWidget(spl);
    pgcMain->addTab(tabDbStat, QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ統計"));
    // Follows the selection by mouse and by keyboard alike, since it listens to the selection
    // model and not to clicks.
    connect(lstDbStat->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showHint(); });

    // The table holds the addresses of the member pointers, so one loop can create the four pages
    // and store them. Its order is the order of the tabs after the database page.
    const struct {
        QWidget **tab;
        TqxListView **list;
        const char *tabName;
        const char *listName;
        const char *caption;
    } pages[] = {
        {&tabTblIoSTAT, &lstTblIoStat, "tabTblIoSTAT", "lstTblIoStat", "ﾃｰﾌﾞﾙIO統計"},
        {&tabTblAcStat, &lstTblAcStat, "tabTblAcStat", "lstTblAcStat", "ﾃｰﾌﾞﾙｱｸｾｽ統計"},
        {&tabIdxIoSTAT, &lstIdxIoStat, "tabIdxIoSTAT", "lstIdxIoStat", "ｲﾝﾃﾞｯｸｽIO統計"},
        {&tabIdxAcStat, &lstIdxAcStat, "tabIdxAcStat", "lstIdxAcStat", "ｲﾝﾃﾞｯｸｽｱｸｾｽ統計"},
    };
    for (const auto &p : pages) {
        *p.tab = new QWidget;
        (*p.tab)->setObjectName(QLatin1String(p.tabName));
        // Reload casts the layout of these pages to QVBoxLayout and inserts the search panel at
        // position 0, so a page added here has to keep this layout type.
        auto *l = new QVBoxLayout(*p.tab);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        *p.list = makeList(*p.tab, p.listName);
        l->addWidget(*p.list, 1);
        pgcMain->addTab(*p.tab, QString::fromUtf8(p.caption));
    }

    pnlFind = new QWidget(tabTblIoSTAT);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto *fl = new QHBoxLayout(pnlFind);
    fl->setContentsMargins(2, 1, 2, 1);
    txtFind = new QLineEdit(pnlFind);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    LowerCaseTyping(txtFind);
    // The filter lets eventFilter start the search on Return, with the same effect as the button.
    txtFind->installEventFilter(this);
    btnFind = new QToolButton(pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setToolTip(QString::fromUtf8(qxwords::Search));
    qxui::setImage(btnFind, 23);
    fl->addWidget(txtFind, 1);
    fl->addWidget(btnFind);
    connect(btnFind, &QToolButton::clicked, this, [this] { qxui::guarded([this] { Reload(btnFind); }); });

    // Connected only after the tabs were added, because adding the first tab already changes the
    // current page. FLoading covers the rest of the constructor.
    connect(pgcMain, &QTabWidget::currentChanged, this, [this] {
        if (FLoading)
            return;
        // The four table and index pages share one search box; without clearing it, the text typed
        // for one page would silently filter the next.
        txtFind->clear();
        qxui::guarded([this] { Reload(pgcMain); });
    });
}

void TfrmPerform::SessionChanged(TfrmObject *)
{
    // a failing read is shown; the window stays with what it could read
    qxui::guarded([this] { Reload(nullptr); });
}

// Text that is empty or not a number converts to 0 and is raised to 1, so the load keeps the
// newest history file if there is one.
int TfrmPerform::LogCount() const
{
    return std::max(1, txtLogCount->text().toInt());
}

// The name that ties history files to a database, taken from the connection's parameters. Listing,
// dating and saving must all use this same name, or saved files would not be found again. Without
// a session it is empty.
QString TfrmPerform::historyDBName() const
{
    return OwnerForm() ? OwnerForm()->dbsMain.param(QStringLiteral("Database")) : QString();
}

// Falls back to the database list for a page that is none of the four others. A new page needs a
// branch here, in activeNamePart and in Reload.
TqxListView *TfrmPerform::activeList() const
{
    QWidget *page = pgcMain->currentWidget();
    if (page == tabTblIoSTAT)
        return lstTblIoStat;
    if (page == tabTblAcStat)
        return lstTblAcStat;
    if (page == tabIdxIoSTAT)
        return lstIdxIoStat;
    if (page == tabIdxAcStat)
        return lstIdxAcStat;
    return lstDbStat;
}

// Gives the name part offered for the Excel file; its branches must stay in step with activeList
// so that the name fits the exported list.
QString TfrmPerform::activeNamePart() const
{
    QWidget *page = pgcMain->currentWidget();
    if (page == tabTblIoSTAT)
        return QStringLiteral("TBLIOSTAT");
    if (page == tabTblAcStat)
        return QStringLiteral("TBLACSTAT");
    if (page == tabIdxIoSTAT)
        return QStringLiteral("IDXIOSTAT");
    if (page == tabIdxAcStat)
        return QStringLiteral("IDXACSTAT");
    return QStringLiteral("DBSTAT");
}

// The sender is ignored: the current tab alone decides what is loaded. Without a session it
// returns before touching the widgets. Read errors from the server pass through to the caller,
// which is why the handlers wrap the call in qxui::guarded.
void TfrmPerform::Reload(QObject *)
{
    if (!OwnerForm())
        return;
    qxui::WaitCursor wait;
    UpdateCaption();
    QWidget *page = pgcMain->currentWidget();
    const bool db = page == tabDbStat;
    lblLogCount->setVisible(db);
    txtLogCount->setVisible(db);
    chkInc->setVisible(db);
    // History belongs to the database page alone, so its commands are switched off elsewhere.
    actLog->setEnabled(db);
    actSave->setEnabled(db);
    actDelete->setEnabled(db);
    if (db) {
        pnlFind->hide();
        // Emptied before each load so that the warning names only files that failed this time. The
        // message waits until loadDbStat has returned, when its guard has already ended the list
        // update and the user can see the result behind it.
        FSkippedFiles.clear();
        loadDbStat();
        if (!FSkippedFiles.isEmpty())
            ShowMsg(QStringLiteral("次の履歴ファイルは読み込めなかったため、表示していません。\n\n")
                        + FSkippedFiles.join(QStringLiteral("\n\n")),
                    MB_ICONWARNING);
        return;
    }
    // The panel is born on the first table page without a place in its
    // layout: it goes above the list of whichever page shows it.
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    // Changing the parent hides a widget, so the show call below is needed even if the panel was
    // visible on the previous page. The old page's layout drops the panel when it leaves.
    if (pnlFind->parentWidget() != page)
        pnlFind->setParent(page);
    if (layout->indexOf(pnlFind) < 0)
        layout->insertWidget(0, pnlFind);
    pnlFind->setEnabled(true);
    pnlFind->show();
    txtFind->setFocus();
    const QString find = txtFind->text().trimmed();
    if (page == tabTblIoSTAT)
        loadViewPage(lstTblIoStat, QStringLiteral("pg_statio_user_tables"), false, find);
    else if (page == tabTblAcStat)
        loadViewPage(lstTblAcStat, QStringLiteral("pg_stat_user_tables"), false, find);
    else if (page == tabIdxIoSTAT)
        loadViewPage(lstIdxIoStat, QStringLiteral("pg_statio_user_indexes"), true, find);
    else if (page == tabIdxAcStat)
        loadViewPage(lstIdxAcStat, QStringLiteral("pg_stat_user_indexes"), true, find);
}

// Builds a grid with one row per column of pg_stat_database: number, item name, current value,
// then one column per history file. Headers and value columns are built from the same file list in
// the same order, and that must stay so for dates and values to match.
void TfrmPerform::loadDbStat()
{
    TqxListView *list = lstDbStat;
    list->BeginUpdate();
    // A local guard, so the query is closed and the list update ended on an early return or an
    // exception too. Otherwise a failed read would leave the list frozen.
    struct End {
        TqxListView *l;
        pg::Query *q;
        ~End()
        {
            q->close();
            l->EndUpdate();
        }
    } end{list, qryStat.get()};
    list->ClearItems();
    txtHint->clear();

    // the history columns: the newest files, newest first
    const QString folder = statlog::Folder();
    const QString dbName = historyDBName();
    QStringList files = statlog::Files(folder, dbName);
    // Dropping from the front keeps the newest files, which relies on statlog::Files returning the
    // oldest first. With a count of 2, files A, B, C become B, C and, after the reversal, C, B.
    while (files.size() > LogCount())
        files.removeFirst();
    std::reverse(files.begin(), files.end());
    list->ClearColumns();
    list->AddColumn(QStringLiteral("No."), 60);
    list->AddColumn(QString::fromUtf8(qxwords::ColumnName), 280);
    list->AddColumn(QString::fromUtf8(qxwords::CurrentValue), 150, Qt::AlignRight);
    for (const QString &f : files)
        list->AddColumn(statlog::FileNameToDate(f, dbName), 150, Qt::AlignRight);

    qryStat->close();
    // The columns are asked from the connected server, so the rows follow what its version of the
    // view offers.
    const ddl::StatisticsViewColumns view =
        ddl::statisticsViewColumns(*qryStat->connection(), QStringLiteral("pg_stat_database"));
    QStringList current;
    if (!view.names.isEmpty()) {
        qryStat->setSQL(ddl::databaseStatisticsSQL(view.selectList));
        // The statement is limited to the session's database, and only its first record is read.
        // If no record comes back, empty strings are added so that the rows still line up with the
        // names.
        qryStat->paramByName(QStringLiteral("datname")).setAsString(OwnerForm()->DBName);
        qryStat->open();
        for (const QString &name : view.names)
            current << (qryStat->eof() ? QString() : qryStat->fieldByName(name).asString());
        qryStat->close();
    }

    // each history file's values go to the rows of their items
    QList<QStringList> columns{current};
    // Column 0 holds the current values and column k the k-th newest file. Values are looked up by
    // item name, not by position, so a file saved from a server with other columns still fits; an
    // item it lacks stays empty.
    for (const QString &f : files) {
        QHash<QString, QString> values;
        try {
            for (const statlog::Item &i : statlog::Read(folder + f))
                values.insert(i.first, i.second);
        } catch (const qxtext::FileError &e) {
            // a file that cannot be read leaves its column empty; the user
            // is told which and why once the list is shown
            FSkippedFiles << e.message();
        }
        QStringList column;
        for (const QString &name : view.names)
            column << values.value(name);
        // Added for an unreadable file as well; skipping it would shift older values under the
        // wrong date.
        columns << column;
    }
    // Differences are taken between neighbouring columns, so this needs the newest-to-oldest order
    // made above. With values 150, 120 and 100, the first two columns become 30 and 20. Without
    // history there is nothing to subtract and the current values stay absolute.
    if (chkInc->isChecked() && !files.isEmpty())
        statlog::Increment(columns);

    for (int r = 0; r < view.names.size(); ++r) {
        QStringList sub{view.names.at(r)};
        for (const QStringList &c : std::as_const(columns))
            sub << c.value(r);
        // The number is padded to three characters, so that compared as text row 2 ("  2") still
        // comes before row 10 (" 10"). The icon marks items that have a description.
        list->AddItem(QStringLiteral("%1").arg(r + 1, 3), sub, ItemList.contains(view.names.at(r)) ? 118 : -1);
    }
}

// Fills one list from a statistics view. Columns are rebuilt on each load, because the view's
// columns come from the server and may differ between sessions. Index tells apart the index views,
// which have more leading identifying columns, and Find is the search text, empty for no filter.
void TfrmPerform::loadViewPage(TqxListView *List, const QString &View, bool Index, const QString &Find)
{
    List->BeginUpdate();
    struct End {
        TqxListView *l;
        pg::Query *q;
        ~End()
        {
            q->close();
            l->EndUpdate();
        }
    } end{List, qryStat.get()};
    List->ClearItems();
    List->ClearColumns();
    qryStat->close();
    const ddl::StatisticsViewColumns view = ddl::statisticsViewColumns(*qryStat->connection(), View);
    // Identifying columns come first and are left-aligned; the counters after them go to the
    // right. An index view starts with relid, indexrelid, schemaname, relname and indexrelname,
    // hence 5; a table view has only relid, schemaname and relname, hence 3.
    const int left = Index ? 5 : 3;
    for (int i = 0; i < view.names.size(); ++i) {
        List->AddColumn(columnCaption(view.names.at(i)), 120, i >= left ? Qt::AlignRight : Qt::AlignLeft);
        // the schema, table and index names are shown apart from their twins
        static const QStringList names{QStringLiteral("schemaname"), QStringLiteral("relname"),
                                       QStringLiteral("indexrelname")};
        // The else branch clears a delegate left at this position by an earlier load, when another
        // column may have stood there.
        if (names.contains(view.names.at(i)))
            ShowNamesWhole(List, i);
        else
            List->setItemDelegateForColumn(i, nullptr);
    }
    // Without columns there is no select list to build a statement from, so the page stays empty.
    if (view.names.isEmpty())
        return;
    qryStat->setSQL(ddl::statisticsViewSQL(View, view.selectList, Index, !Find.isEmpty()));
    // The parameter exists only if the statement was built with the filter, so both places test
    // the same condition. The percent signs make the text match anywhere in a name: "ord" becomes
    // "%ord%".
    if (!Find.isEmpty())
        qryStat->paramByName(QStringLiteral("kensaku")).setAsString(QLatin1Char('%') + Find + QLatin1Char('%'));
    qryStat->open();
    for (; !qryStat->eof(); qryStat->next()) {
        QStringList sub;
        // Starts at 1 because the first column is the item's caption; sub-item i - 1 therefore
        // belongs to column i.
        for (int i = 1; i < view.names.size(); ++i)
            sub << qryStat->fieldByName(view.names.at(i)).asString();
        List->AddItem(qryStat->fieldByName(view.names.first()).asString(), sub);
    }
}

// Looks up the selected row's item name, which is sub-item 0, in ItemList. With no selection, or
// for an item without a description, the box is emptied.
void TfrmPerform::showHint()
{
    TqxListItem *item = lstDbStat->Selected();
    const int i = item ? ItemList.indexOf(item->SubItem(0)) : -1;
    txtHint->setPlainText(i >= 0 ? DescList.at(i) : QString());
}

// Saves what the list shows and does not query separately: it switches to the database page, turns
// increments off, reloads, and collects the name and current value of each row. A second reload
// then brings in the new file as a history column. AutoSave suppresses both the question and the
// closing message.
void TfrmPerform::SaveExecute(bool AutoSave)
{
    if (!AutoSave
        && ShowMsg(QStringLiteral("現在のデータベース統計を保存しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // the list holds fresh absolute values while it is written
    const bool inc = chkInc->isChecked();
    chkInc->setChecked(false);
    txtFind->clear();
    // Puts the check box back if a reload or the save throws. On the normal path it is already
    // restored below, before the second reload, which needs the user's setting.
    struct Restore {
        TfrmPerform *w;
        bool inc;
        ~Restore() { w->chkInc->setChecked(inc); }
    } restore{this, inc};
    // Changing the tab loads the page through currentChanged, but that signal stays silent if the
    // page is already current, so the explicit reload is needed.
    pgcMain->setCurrentWidget(tabDbStat);
    Reload(actSave);
    QList<statlog::Item> items;
    for (int i = 0; i < lstDbStat->ItemCount(); ++i)
        items << statlog::Item(lstDbStat->Item(i)->SubItem(0), lstDbStat->Item(i)->SubItem(1));
    const QDateTime now = QDateTime::currentDateTime();
    statlog::Save(statlog::Folder(), historyDBName(), items, now);
    chkInc->setChecked(inc);
    Reload(actSave);
    if (!AutoSave)
        ShowMsg(QStringLiteral("保存が完了しました。"), MB_ICONINFORMATION);
    TqxRegistry reg;
    // Reached only when saving did not throw, and for manual saves as well as automatic ones. It
    // records the same time that was given to the history file, under a key separate from the
    // window's settings in guiKey.
    if (reg.OpenKey(qxRegistryKey + QStringLiteral("\\PERFORM"), true)) {
        reg.WriteDateTime(QStringLiteral("LastAutoSave"), now);
        reg.CloseKey();
    }
}

// Lets the user pick from the history files of this database. The captions are built in the order
// of the files, so entry i of one describes entry i of the other; cancelling changes nothing.
void TfrmPerform::actDeleteExecute()
{
    const QString folder = statlog::Folder();
    const QString dbName = historyDBName();
    const QStringList files = statlog::Files(folder, dbName);
    QStringList captions;
    for (const QString &f : files)
        captions << statlog::FileNameToDate(f, dbName);
    QStringList marked;
    if (!TfrmStatList::ShowWindow(frmMain ? static_cast<QWidget *>(frmMain) : this, files, captions, marked))
        return;
    // The folder is joined to the name without a separator, as in loadDbStat, so statlog::Folder
    // has to end with one.
    for (const QString &f : marked)
        QFile::remove(folder + f);
    // Rebuilds the list so that the columns of removed files disappear and older files can move up
    // into the requested count.
    Reload(actDelete);
}

// Exports the active list as it stands, without reloading: a search filter or increment values on
// screen go into the workbook too. An empty path means the user gave no file, and nothing is
// written.
void TfrmPerform::actExcelExecute()
{
    TqxListView *list = activeList();
    const QString path = AskExcelFile(activeNamePart(), this);
    if (path.trimmed().isEmpty())
        return;
    {
        // The inner block ends the wait cursor and resets the main window's message before the
        // completion box opens, and does so on an exception too.
        qxui::WaitCursor wait;
        struct Restore {
            ~Restore()
            {
                if (frmMain)
                    frmMain->SetDefMessage();
            }
        } restore;
        // Captions and values may contain CRLF line breaks; each is turned into one space to keep
        // a cell on a single line.
        const auto oneLine = [](QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral(" ")); };
        QStringList headers;
        for (int c = 0; c < list->ColumnCount(); ++c)
            headers << oneLine(list->Column(c).Caption);
        xlsout::WriteRows(path, headers, list->ItemCount(), [&](int r) {
            TqxListItem *item = list->Item(r);
            // Column 0 is the item's caption and column c is sub-item c - 1, the same offset used
            // when the lists are filled.
            QStringList cells{oneLine(item->Caption())};
            for (int c = 1; c < list->ColumnCount(); ++c)
                cells << oneLine(item->SubItem(c - 1));
            return cells;
        }, false);
    }
    ShowMsg(QString::fromUtf8(qxwords::WroteFile), MB_ICONINFORMATION);
}

// Starts a search on Return or the keypad's Enter in the search box and consumes the key, so it
// goes no further. Other events go to the base class.
bool TfrmPerform::eventFilter(QObject *o, QEvent *e)
{
    if (o == txtFind && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            qxui::guarded([this] { Reload(txtFind); });
            return true;
        }
    }
    return TqxSessionForm::eventFilter(o, e);
}

// Restores the size, the history count and the increment setting. If the key cannot be opened, 10
// columns and absolute values are used, and a stored count below 1 is raised to 1.
void TfrmPerform::LoadWindowSize()
{
    admin::LoadFormSize(this, QStringLiteral("PERFORM"), kDesignedSize);
    TqxRegistry reg;
    int count = 10;
    bool inc = false;
    if (reg.OpenKey(guiKey(), true)) {
        count = std::max(1, reg.GetInteger(QStringLiteral("LogCount"), 10));
        inc = reg.GetBool(QStringLiteral("Inc"), false);
        reg.CloseKey();
    }
    txtLogCount->setText(QString::number(count));
    chkInc->setChecked(inc);
}

// Stores the count through LogCount rather than the raw text, so an empty box is saved as 1.
void TfrmPerform::SaveWindowSize()
{
    admin::SaveFormSize(this, QStringLiteral("PERFORM"));
    WriteWindowSettings(guiKey(), [this](TqxRegistry &reg) {
        reg.WriteInteger(QStringLiteral("LogCount"), LogCount());
        reg.WriteBool(QStringLiteral("Inc"), chkInc->isChecked());
    });
}
