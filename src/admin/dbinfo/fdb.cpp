/*
 * Builds and runs a window on one database session with three pages: the server's databases with
 * the details of the chosen one, its settings with a search and a way to change a value, and
 * version data. Reload is the common path: a change of session, page, search or category and the
 * refresh action lead to it, and it reads just the page in front. The databases, their details and
 * the settings share one query object, so each read closes it before giving it new SQL. A setting
 * is changed by a statement run on the session itself, after which the page is read again.
 */
#include "admin/dbinfo/fdb.h"
#include "core/ui/qxnamebox.h"

#include "admin/adminform.h"
#include "ddl/admin.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/ui/qxsub_msg.h"
#include "platform/ui/qxpagetabs.h"
#include "core/ui/qxequalentry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("サーバ情報");
// Both the first entry of the category box and the value loadParameters compares with to drop the
// category filter, so the two must stay the same text.
const QString kAll = QString::fromUtf8(qxwords::All);
// The size the window starts with, and also the default handed to LoadFormSize in LoadWindowSize.
const QSize kDesignedSize(837, 446);

} // namespace

// The order matters: build makes the controls that the later calls fill, and each query is bound
// to the session before fillCategories opens one of them.
TfrmDB::TfrmDB(TfrmObject *AOwner)
    : TqxSessionForm(AOwner, kCaption)
    , qryDbList(new pg::Query)
    , qryParameter(new pg::Query)
    , qryVersion(new pg::Query)
{
    setObjectName(QStringLiteral("frmDB"));
    setWindowTitle(kCaption);
    setProperty("HelpContext", 41200);
    resize(kDesignedSize);
    build();
    BindQuery(qryDbList.get());
    BindQuery(qryParameter.get());
    BindQuery(qryVersion.get());
    FormCreated();
    SetFormImage(this, 1);
    FillDBNames();
    // the categories of the session the window opens on
    fillCategories();
    // Done before FLoading is cleared, because a change of page runs Reload as soon as the flag is
    // false.
    pgcMain->setCurrentWidget(tabDatabase);
    FLoading = false;
    SelectSession(AOwner);
}

TfrmDB::~TfrmDB()
{
    // Closes the queries while the window and its query objects still exist, before the members
    // are destroyed.
    for (pg::Query *q : {qryDbList.get(), qryParameter.get(), qryVersion.get()})
        q->close();
}

TfrmDB *TfrmDB::ShowWindow(TfrmObject *AOwner)
{
    return admin::ShowSessionWindow<TfrmDB>(AOwner, kCaption);
}

void TfrmDB::Register()
{
    admin::RegisterSessionCommands(QStringLiteral("actAdminDatabase"), QStringLiteral("actDatabase"),
                                   [](TfrmObject *s) { ShowWindow(s); });
}

void TfrmDB::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    actRefresh = admin::MakeAction(this, "actRefresh", QString::fromUtf8(qxwords::RefreshCaption), 16);
    actExit = admin::MakeAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    actChangeParam = admin::MakeAction(this, "actChangeParam", QStringLiteral("値を変更する"), -1);
    // Stays disabled until actChangeParamUpdate finds a selected row whose setting may be changed
    // in a session.
    actChangeParam->setEnabled(false);
    // The work runs inside guarded, here and in the other handlers that read or write the
    // database, so that an error is dealt with there and does not pass through Qt's event code.
    connect(actRefresh, &QAction::triggered, this, [this] { qxui::guarded([this] { Reload(actRefresh); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(actChangeParam, &QAction::triggered, this, [this] { qxui::guarded([this] { actChangeParamExecute(); }); });

    tolCmd = admin::MakeToolBar(this, {actRefresh, actExit});
    root->addLayout(admin::SessionBar(this, tolCmd));

    pgcMain = new QTabWidget(this);
    qxui::PageTabsLast(pgcMain, this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    root->addWidget(pgcMain, 1);

    // databases
    tabDatabase = new QWidget;
    tabDatabase->setObjectName(QStringLiteral("tabDatabase"));
    auto *dl = new QHBoxLayout(tabDatabase);
    dl->setContentsMargins(0, 0, 0, 0);
    auto *spl = new QSplitter(Qt::Horizontal, tabDatabase);
    spl->setObjectName(QStringLiteral("splDatabase"));
    lstDbList = new QTreeWidget(spl);
    lstDbList->setObjectName(QStringLiteral("lstDbList"));
    lstDbList->setHeaderHidden(true);
    ShowNamesWhole(lstDbList);   // the nodes hold the catalog's names
    lstDbInfo = new TqxListView(spl);
    lstDbInfo->setObjectName(QStringLiteral("lstDbInfo"));
    admin::MakeReportList(lstDbInfo);
    lstDbInfo->setSortID(0);
    lstDbInfo->AddColumn(QStringLiteral("No."), 40);
    lstDbInfo->AddColumn(QString::fromUtf8(qxwords::ParameterName), 250);
    lstDbInfo->AddColumn(QString::fromUtf8(qxwords::Value), 180);
    spl->setSizes({197, 600});
    dl->addWidget(spl);
    pgcMain->addTab(tabDatabase, QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ情報"));
    // Moving to another node reads its details at once. loadDatabases blocks this signal while it
    // rebuilds the tree.
    connect(lstDbList, &QTreeWidget::currentItemChanged, this,
            [this] { qxui::guarded([this] { loadDatabaseDetails(); }); });

    // settings
    tabParam = new QWidget;
    tabParam->setObjectName(QStringLiteral("tabParam"));
    auto *pl = new QVBoxLayout(tabParam);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(0);
    pnlFind = new QWidget(tabParam);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto *fl = new QHBoxLayout(pnlFind);
    fl->setContentsMargins(2, 2, 2, 2);
    btnFind = new QToolButton(pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setToolTip(QString::fromUtf8(qxwords::Search));
    qxui::setImage(btnFind, 23);
    txtFind = new QLineEdit(pnlFind);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    LowerCaseTyping(txtFind);
    lblCategory = new QLabel(QStringLiteral("カテゴリー"), pnlFind);
    lblCategory->setObjectName(QStringLiteral("lblCategory"));
    cmbCategory = new QComboBox(pnlFind);
    cmbCategory->setObjectName(QStringLiteral("cmbCategory"));
    // Editable, so that a part of a category name can be typed as well; loadParameters searches
    // for the text anywhere in the category.
    cmbCategory->setEditable(true);
    EqualEntryFirst(cmbCategory);
    // Typed search text must not become an entry of the list, which holds just the entry for
    // everything and the server's categories.
    cmbCategory->setInsertPolicy(QComboBox::NoInsert);
    cmbCategory->setMaxVisibleItems(20);
    cmbCategory->setMinimumContentsLength(20);
    LowerCaseTyping(cmbCategory->lineEdit());
    fl->addWidget(btnFind);
    fl->addWidget(txtFind, 1);
    fl->addSpacing(4);
    fl->addWidget(lblCategory);
    fl->addSpacing(2);
    fl->addWidget(cmbCategory);
    pl->addWidget(pnlFind);
    lstParameter = new TqxListView(tabParam);
    lstParameter->setObjectName(QStringLiteral("lstParameter"));
    admin::MakeReportList(lstParameter);
    lstParameter->setSortID(0);
    lstParameter->AddColumn(QStringLiteral("No."), 40);
    lstParameter->AddColumn(QString::fromUtf8(qxwords::ParameterName), 250);
    lstParameter->AddColumn(QString::fromUtf8(qxwords::Type), 100);
    // The column order is a contract: the row's sub-items count from 0 after the number column, so
    // the name is 0, the type 1, the value 2, the unit 3 and the kind of setting 4.
    // actChangeParamUpdate, actChangeParamExecute and copyParameter read by these indexes, and the
    // fields of the settings query must come in the same order.
    lstParameter->AddColumn(QString::fromUtf8(qxwords::Value), 180);
    lstParameter->AddColumn(QStringLiteral("単位"), 40);
    lstParameter->AddColumn(QStringLiteral("設定種別"), 100);
    lstParameter->AddColumn(QStringLiteral("カテゴリー"), 150);
    lstParameter->header()->setStretchLastSection(true);
    pl->addWidget(lstParameter, 1);
    popParameter = new QMenu(lstParameter);
    popParameter->setObjectName(QStringLiteral("popParameter"));
    popParameter->addAction(actChangeParam);
    lstParameter->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstParameter, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Brings the action up to date first, so the menu opens with it enabled or disabled for
        // the row now selected.
        actChangeParamUpdate();
        popParameter->popup(lstParameter->viewport()->mapToGlobal(pos));
    });
    connect(lstParameter->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { actChangeParamUpdate(); });
    connect(lstParameter, &QAbstractItemView::doubleClicked, this, [this] {
        actChangeParamUpdate();
        if (actChangeParam->isEnabled())
            qxui::guarded([this] { actChangeParamExecute(); });
    });
    // The filter handles Enter and copy in the list, and Enter in the two search boxes; see
    // eventFilter.
    lstParameter->installEventFilter(this);
    txtFind->installEventFilter(this);
    cmbCategory->lineEdit()->installEventFilter(this);
    pgcMain->addTab(tabParam, QStringLiteral("設定ﾊﾟﾗﾒｰﾀ"));
    connect(btnFind, &QToolButton::clicked, this, [this] { qxui::guarded([this] { Reload(btnFind); }); });
    // activated comes from a choice by the user and not from setCurrentIndex, so filling the box
    // in fillCategories starts no reload.
    connect(cmbCategory, QOverload<int>::of(&QComboBox::activated), this,
            [this] { qxui::guarded([this] { Reload(cmbCategory); }); });

    // version
    tabVersion = new QWidget;
    tabVersion->setObjectName(QStringLiteral("tabVersion"));
    auto *vl = new QVBoxLayout(tabVersion);
    vl->setContentsMargins(0, 0, 0, 0);
    lstVersion = new QListWidget(tabVersion);
    lstVersion->setObjectName(QStringLiteral("lstVersion"));
    vl->addWidget(lstVersion);
    pgcMain->addTab(tabVersion, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));

    connect(pgcMain, &QTabWidget::currentChanged, this, [this] {
        if (!FLoading)
            qxui::guarded([this] { Reload(pgcMain); });
    });
}

// The session argument is not needed: the loaders ask OwnerForm for the current session.
void TfrmDB::SessionChanged(TfrmObject *)
{
    // a failing read is shown; the window stays with what it could read
    qxui::guarded([this] { Reload(nullptr); });
}

// Fills the category box with main categories, each once and in the order the server returns them.
// A category such as "Resource Usage / Memory" is cut at the slash and trimmed to "Resource
// Usage", so its sub-categories share one entry.
void TfrmDB::fillCategories()
{
    cmbCategory->clear();
    cmbCategory->addItem(kAll);
    qryParameter->close();
    qryParameter->setSQL(ddl::settingCategoriesSQL());
    qryParameter->open();
    QStringList seen;
    for (; !qryParameter->eof(); qryParameter->next()) {
        QString c = qryParameter->fields(0).asString();
        const int slash = c.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            c = c.left(slash).trimmed();
        // Lowered before the check for duplicates, so names that differ just in case also end up
        // as one entry.
        if (!UseLowerName())
            c = c.toLower();
        if (!seen.contains(c)) {
            seen << c;
            cmbCategory->addItem(c);
        }
    }
    qryParameter->close();
    cmbCategory->setCurrentIndex(0);
}

// The argument names what asked for the reload but has no effect; the page in front decides what
// is read. The other pages keep their old content until they are shown, when currentChanged calls
// this again. Without a session nothing is touched.
void TfrmDB::Reload(QObject *)
{
    if (!OwnerForm())
        return;
    qxui::WaitCursor wait;
    UpdateCaption();
    QWidget *page = pgcMain->currentWidget();
    if (page == tabDatabase)
        loadDatabases();
    else if (page == tabVersion)
        loadVersion();
    else if (page == tabParam)
        loadParameters();
}

void TfrmDB::loadDatabases()
{
    // clear and setCurrentItem would otherwise emit currentItemChanged and run loadDatabaseDetails
    // in the middle of the rebuild. With the signals blocked to the end of the method, the details
    // are read by the direct call at the end.
    const QSignalBlocker block(lstDbList);
    lstDbList->clear();
    lstDbInfo->ClearItems();
    auto *root = new QTreeWidgetItem(lstDbList);
    root->setText(0, QStringLiteral("サーバ(") + OwnerForm()->dbsMain.param(QStringLiteral("Server")) + QLatin1Char(')'));
    root->setIcon(0, qxui::imageIcon(5));
    qryDbList->close();
    qryDbList->setSQL(ddl::databaseNamesSQL());
    qryDbList->open();
    const QString own = OwnerForm()->dbsMain.param(QStringLiteral("Database"));
    QTreeWidgetItem *current = nullptr;
    for (; !qryDbList->eof(); qryDbList->next()) {
        auto *node = new QTreeWidgetItem(root);
        node->setText(0, qryDbList->fields(0).asString());
        node->setIcon(0, qxui::imageIcon(1));
        if (!current && node->text(0) == own)
            current = node;
    }
    qryDbList->close();
    root->setExpanded(true);
    // Preselects the session's own database. If it was not among the names, current is null, no
    // node is chosen and the details list stays empty.
    lstDbList->setCurrentItem(current);
    loadDatabaseDetails();
}

void TfrmDB::loadDatabaseDetails()
{
    lstDbInfo->ClearItems();
    QTreeWidgetItem *node = lstDbList->currentItem();
    if (!node || !OwnerForm())
        return;
    // Reuses the query that listed the names, so loadDatabases must have finished reading them
    // before it calls this method.
    qryDbList->close();
    qryDbList->setSQL(ddl::databaseDetailsSQL(OwnerForm()->dbsMain.serverVersion()));
    // The node's caption is the key of the lookup, so it must stay the exact database name. The
    // server node sends its caption too; when no row comes back, the list stays empty.
    qryDbList->paramByName(QStringLiteral("datname")).setAsString(node->text(0));
    qryDbList->open();
    if (!qryDbList->eof()) {
        const struct {
            const char *caption;
            const char *column;
        } rows[] = {
            {"データベース名", "datname"},   {"OID", "oid"},
            {qxwords::Owner, "rolname"},           {"デフォルトテーブル空間", "spcname"},
            {qxwords::Encoding, "encode_name"}, {"コーレーション", "datcollate"},
            {"文字型", "datctype"},          {qxwords::ConnectionLimit, "datconnlimit"},
            {"データベース最終のシステムOID", "datlastsysoid"},
        };
        int n = 0;
        for (const auto &r : rows) {
            // A column that the result does not have is skipped instead of being an error, since
            // the SQL depends on the server version. The number rises just for rows shown, so
            // there are no gaps: without spcname, the encoding becomes number 4 instead of 5.
            const pg::Field f = qryDbList->findField(QLatin1String(r.column));
            if (!f.valid())
                continue;
            lstDbInfo->AddItem(QString::number(++n), {QString::fromUtf8(r.caption), f.asString()});
        }
    }
    qryDbList->close();
}

void TfrmDB::loadParameters()
{
    lstParameter->BeginUpdate();
    // Closes the query and ends the list's update on every way out, including an exception from
    // open or from reading a row; without it the list could be left in its update state.
    struct End {
        TqxListView *l;
        pg::Query *q;
        ~End()
        {
            q->close();
            l->EndUpdate();
        }
    } end{lstParameter, qryDbList.get()};
    lstParameter->ClearItems();
    // The rows are gone, and with them the selection the action would work on.
    actChangeParam->setEnabled(false);
    qryDbList->close();
    qryDbList->setSQL(ddl::settingsSearchSQL());
    const QString find = txtFind->text();
    const QString category = cmbCategory->currentText();
    // Both filters are bound as patterns with a percent sign on each side: "work" becomes
    // "%work%". An empty search text gives "%%", and so do the entry for everything and an emptied
    // category box, which sets no limit.
    qryDbList->paramByName(QStringLiteral("kensaku")).setAsString(QLatin1Char('%') + find + QLatin1Char('%'));
    qryDbList->paramByName(QStringLiteral("category"))
        .setAsString(category == kAll ? QStringLiteral("%%") : QLatin1Char('%') + category + QLatin1Char('%'));
    qryDbList->open();
    int n = 0;
    for (; !qryDbList->eof(); qryDbList->next()) {
        QStringList values;
        // Six fields for the six columns after the number, in the order of the columns.
        for (int i = 0; i < 6; ++i)
            values << qryDbList->fields(i).asString();
        // The number is padded to three characters, "  2" and " 10", so that even a comparison as
        // text keeps the numeric order up to 999.
        lstParameter->AddItem(QStringLiteral("%1").arg(++n, 3), values);
    }
}

void TfrmDB::loadVersion()
{
    lstVersion->clear();
    qryVersion->close();
    qryVersion->setSQL(ddl::serverVersionInfoSQL());
    qryVersion->open();
    // One row is expected and just the first is read; with no row the list stays empty. The empty
    // strings among the items are blank lines between the groups.
    if (!qryVersion->eof()) {
        const auto v = [this](const char *name) { return qryVersion->fieldByName(QLatin1String(name)).asString(); };
        lstVersion->addItems({QStringLiteral("バージョン      ：") + v("version"), QString(),
                              QStringLiteral("サーバの起動時刻：") + v("postmaster_start_time"),
                              QStringLiteral("設定の読込時刻　：") + v("conf_load_time"), QString(),
                              QStringLiteral("Dataディレクトリ：") + v("data_directory"),
                              QStringLiteral("構成設定ファイル：") + v("config_file"),
                              QStringLiteral("接続設定ファイル：") + v("hba_file"),
                              QStringLiteral("UserMapファイル ：") + v("ident_file"),
                              QStringLiteral("拡張設定ファイル：") + v("external_pid_file")});
    }
    qryVersion->close();
}

// Allows a change just for the contexts "user" and "superuser", the ones PostgreSQL lets a running
// session set; "postmaster", for example, needs a server start. With no row selected the context
// is empty and the action is disabled. For "superuser" the server still checks the user's rights
// when the statement runs.
void TfrmDB::actChangeParamUpdate()
{
    TqxListItem *item = lstParameter->Selected();
    const QString context = item ? item->SubItem(4) : QString();
    actChangeParam->setEnabled(context == QLatin1String("user") || context == QLatin1String("superuser"));
}

void TfrmDB::actChangeParamExecute()
{
    // Checked again here because the action can be started from the menu, a double click or Enter,
    // and the selection may have changed since the last update.
    actChangeParamUpdate();
    TqxListItem *item = lstParameter->Selected();
    if (!actChangeParam->isEnabled() || !item || !OwnerForm())
        return;
    // Name and value are copied out of the row before the dialog and the reload, which removes the
    // rows. The dialog starts with the present value and edits the copy; when it returns false,
    // nothing is sent.
    const QString name = item->SubItem(0);
    QString value = item->SubItem(2);
    if (!InputDialog(qxui::Dialogs::title(), name + QStringLiteral("の値を変更します。"), value, {}, false))
        return;
    // for the session, not only the current transaction; both values bound
    OwnerForm()->ExecuteSQL(ddl::setConfigSQL(), {name, value});
    // Reads the values back from the server, so the list shows what the server made of the input.
    // The selection is lost and the action is disabled again.
    Reload(actChangeParam);
}

// Puts one line of number, name, type and value on the clipboard, separated by tabs. The unit, the
// kind of setting and the category are left out.
void TfrmDB::copyParameter()
{
    TqxListItem *item = lstParameter->Selected();
    if (!item)
        return;
    QApplication::clipboard()->setText(item->Caption() + QLatin1Char('\t') + item->SubItem(0) + QLatin1Char('\t')
                                       + item->SubItem(1) + QLatin1Char('\t') + item->SubItem(2));
}

// Returning true ends the handling of a key here; other events and keys go on to the base class.
// Copy in the list is taken just when a row is selected.
bool TfrmDB::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (o == lstParameter) {
            if (k->matches(QKeySequence::Copy)) {
                if (lstParameter->Selected()) {
                    copyParameter();
                    return true;
                }
            } else if (enter) {
                actChangeParamUpdate();
                if (actChangeParam->isEnabled())
                    qxui::guarded([this] { actChangeParamExecute(); });
                // Enter is used up even when the selected setting cannot be changed.
                return true;
            }
        } else if ((o == txtFind || o == cmbCategory->lineEdit()) && enter) {
            qxui::guarded([this, o] { Reload(o); });
            // Stops the key here, since an editable combo box may answer Enter with activated for
            // a matching entry, which would read the settings a second time.
            return true;
        }
    }
    return TqxSessionForm::eventFilter(o, e);
}

void TfrmDB::LoadWindowSize()
{
    // The key "DB" must match the one in SaveWindowSize, or the saved size is not found again.
    admin::LoadFormSize(this, QStringLiteral("DB"), kDesignedSize);
}

void TfrmDB::SaveWindowSize()
{
    admin::SaveFormSize(this, QStringLiteral("DB"));
}
