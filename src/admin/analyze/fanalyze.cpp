/*
 * Runs ANALYZE from a modal dialog in one of two modes, fixed by the constructor in L_bOnly: a
 * single table with optional columns, or the rows selected in the object list. The registered
 * command picks the mode from the number of selected rows. The Start button then branches to
 * runOne, which works with the dialog's own query, or to runSelection, which sends its statements
 * through the session window. Reading the columns, checking the table and running the single
 * statement all share qryAnalyze, so it is closed before each new use. FColumnsOf ties the ticked
 * columns to the table they were read for.
 */
#include "admin/analyze/fanalyze.h"
#include "core/ui/qxnamebox.h"

#include "admin/adminform.h"
#include "ddl/admin.h"
#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "core/ui/qxbuttonrow.h"
#include "core/ui/qxrunrecord.h"
#include "core/sql/qxshownname.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_text.h"

#include <QToolButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kFailed = QStringLiteral("統計情報の集計に失敗しました。");
const QString kDone = QStringLiteral("統計情報の収集が完了しました。");
const QString kAsk = QStringLiteral("統計情報を集計しますか。");
// ANALYZE waits for the locks of other sessions' schema changes: the
// dialog and the status bar say it is at work and how to stop it.
const QString kRunning = QStringLiteral("統計情報を集計しています... [ESC]キーを押すと処理を中断");

// While a run lasts the dialog says so; the status bar shows its usual text
// again when the run ends, however.
struct RunningStatus {
    QLabel *label;
    explicit RunningStatus(QLabel *l) : label(l)
    {
        label->setText(kRunning);
        // The statement blocks the event loop, so the label is painted at once; a text merely set
        // would wait until the run is over.
        label->repaint();
        qxui::setStatusText(kRunning);
    }
    ~RunningStatus()
    {
        label->setText(kAsk);
        if (frmMain)
            frmMain->SetDefMessage();
    }
};

} // namespace

// The query works on the session's own connection and the session pointer is only borrowed, so the
// session window must outlive the dialog.
TfrmAnalyze::TfrmAnalyze(TfrmObject *AOwner, const QString &i_sSchema, const QString &i_sTable)
    : TqxForm(AOwner, false), qryAnalyze(new pg::Query(&AOwner->dbsMain)), FSession(AOwner)
{
    setObjectName(QStringLiteral("frmAnalyze"));
    setWindowTitle(QStringLiteral("統計情報"));
    setProperty("HelpContext", 20900);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    build();
    FormCreated();
    L_sSchema = i_sSchema;
    // One of the two names is enough for the single-table mode; both empty means the object list's
    // selection.
    L_bOnly = !i_sSchema.isEmpty() || !i_sTable.isEmpty();
    if (L_bOnly) {
        QStringList tables;
        FSession->GetObject(tables, L_sSchema, QStringLiteral("TABLE"));
        // materialized views take statistics like tables
        pg::Query *q = FSession->OpenSQL(ddl::materializedViewNamesSQL(), {L_sSchema});
        for (; !q->eof(); q->next())
            tables << q->fields(0).asString();
        q->close();
        SetNames(cmbTableName, tables);
        cmbTableName->setCurrentIndex(cmbTableName->count() > 0 ? 0 : -1);
        cmbTableName->setCurrentIndex(NameIndex(cmbTableName, i_sTable));
        cmbTableName->setEnabled(true);
        chkColumn->setEnabled(true);
    } else {
        // This text is for display only: runSelection takes its tables from the object list and
        // never reads the box.
        cmbTableName->setEditText(QStringLiteral("(複数選択)"));
        cmbTableName->setEnabled(false);
        chkColumn->setEnabled(false);
    }
    lstColumn->setEnabled(false);
}

TfrmAnalyze::~TfrmAnalyze()
{
    qryAnalyze->close();
}

void TfrmAnalyze::ShowWindow(TfrmObject *AOwner, const QString &i_sSchema, const QString &i_sTable)
{
    std::unique_ptr<TfrmAnalyze> w(new TfrmAnalyze(AOwner, i_sSchema, i_sTable));
    // The unique_ptr owns the dialog. If closing also deleted it, it would be destroyed twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    qxui::Dialogs::exec(w.get());
}

void TfrmAnalyze::Register()
{
    TObjectListPart::RegisterCommand(QStringLiteral("actAnalyze"), [](TObjectListPart *part) {
        auto *s = dynamic_cast<TfrmObject *>(part);
        if (!s || s->lstObject->SelCount() == 0)
            return;
        if (s->lstObject->SelCount() == 1) {
            TqxListItem *item = s->lstObject->Selected();
            // The row's first subitem is the schema and its caption the table name. Two empty
            // strings, as passed below for several rows, select the other mode.
            ShowWindow(s, item->SubItem(0), item->Caption());
        } else {
            ShowWindow(s, QString(), QString());
        }
    });
}

void TfrmAnalyze::build()
{
    setFixedSize(426, 342);
    auto *root = new QVBoxLayout(this);
    lblMessage = new QLabel(kAsk, this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    root->addWidget(lblMessage);
    auto *row = new QHBoxLayout;
    auto *lbl = new QLabel(QString::fromUtf8(qxwords::Table), this);
    row->addWidget(lbl);
    cmbTableName = new TNameBox(this, TNameBox::Keys::Plain);
    cmbTableName->setObjectName(QStringLiteral("cmbTableName"));
    cmbTableName->setEditable(true);
    cmbTableName->setInsertPolicy(QComboBox::NoInsert);
    cmbTableName->setMaxVisibleItems(20);
    cmbTableName->setFixedWidth(248);
    lbl->setBuddy(cmbTableName);
    cmbTableName->LowerCaseTyping();
    row->addWidget(cmbTableName);
    row->addStretch(1);
    root->addLayout(row);
    chkColumn = new QCheckBox(QStringLiteral("列を指定する"), this);
    chkColumn->setObjectName(QStringLiteral("chkColumn"));
    root->addWidget(chkColumn);
    lstColumn = new QTreeWidget(this);
    lstColumn->setObjectName(QStringLiteral("lstColumn"));
    lstColumn->setRootIsDecorated(false);
    lstColumn->setHeaderLabels({QStringLiteral("列")});
    ShowNamesWhole(lstColumn);   // the items hold the catalog's names
    lstColumn->header()->resizeSection(0, 360);
    lstColumn->setMinimumSize(393, 176);
    root->addWidget(lstColumn, 1);
    root->addLayout(NewOkCancelRow(this, btnOk, btnCancel, QString::fromUtf8(qxwords::Start)));

    // The signal comes from the user's click, not from setChecked. Clearing the tick runs
    // LoadColumns too, which then just empties the list.
    connect(chkColumn, &QCheckBox::clicked, this, [this] {
        lstColumn->setEnabled(chkColumn->isChecked());
        qxui::guarded([this] { LoadColumns(); });
    });
    // This signal is sent for a user's choice only, so the constructor can set the index without
    // starting a query.
    connect(cmbTableName, QOverload<int>::of(&QComboBox::activated), this,
            [this] { qxui::guarded([this] { LoadColumns(); }); });
    // a name typed rather than chosen: the columns follow it once the user
    // leaves the box or presses Enter
    cmbTableName->OnEditingFinished([this] {
        // Without this comparison, merely leaving the box would read the same columns again and
        // lose the ticks.
        if (PickedName(cmbTableName) != FColumnsOf)
            qxui::guarded([this] { LoadColumns(); });
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { qxui::guarded([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAnalyze::LoadColumns()
{
    qxui::WaitCursor wait;
    lstColumn->clear();
    const QString table = PickedName(cmbTableName);
    // Set before the early return, so the mark follows the table named even when the list is left
    // empty. It must change together with the list, because runOne trusts it to decide whether the
    // ticks still apply.
    FColumnsOf = table;
    if (table.isEmpty() || !chkColumn->isChecked())
        return;
    qryAnalyze->close();
    qryAnalyze->setSQL(ddl::analyzeColumnsSQL());
    qryAnalyze->paramByName(QStringLiteral("SCHEMA")).setAsString(L_sSchema);
    qryAnalyze->paramByName(QStringLiteral("TBLNAME")).setAsString(table);
    qryAnalyze->open();
    for (; !qryAnalyze->eof(); qryAnalyze->next()) {
        auto *item = new QTreeWidgetItem(lstColumn, {qryAnalyze->fields(0).asString()});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the item show a check box; each column starts unticked
        // after every read.
        item->setCheckState(0, Qt::Unchecked);
    }
    qryAnalyze->close();
}

void TfrmAnalyze::btnOkClick()
{
    if (L_bOnly)
        runOne();
    else
        runSelection();
}

// Checks the name, then the table, then the columns, and sends the statement only when all three
// hold. A refusal or a failure leaves the dialog open for another try.
void TfrmAnalyze::runOne()
{
    qxui::WaitCursor wait;
    if (RefuseNoName(cmbTableName, QStringLiteral("テーブルを指定してください。")))
        return;
    const QString table = PickedName(cmbTableName);
    // tables, partitioned tables and materialized views take statistics
    qryAnalyze->close();
    qryAnalyze->setSQL(ddl::analyzeTargetSQL());
    qryAnalyze->paramByName(QStringLiteral("SCHEMA_NAME")).setAsString(L_sSchema);
    qryAnalyze->paramByName(QStringLiteral("TBL_NAME")).setAsString(table);
    qryAnalyze->open();
    // One row is enough as proof that the table can be analyzed; its contents are not read.
    const bool exists = !qryAnalyze->eof();
    qryAnalyze->close();
    if (!exists) {
        ShowMsg(QStringLiteral("指定したテーブルは存在しません。"), MB_ICONWARNING);
        return;
    }
    QStringList columns;
    if (chkColumn->isChecked()) {
        // columns ticked for another table are never sent with this one:
        // the list is read again for the table named now, nothing ticked
        if (FColumnsOf != table)
            LoadColumns();
        // After a fresh read nothing is ticked, so a run whose table name had changed ends at the
        // message below and the user chooses again.
        for (int i = 0; i < lstColumn->topLevelItemCount(); ++i)
            if (lstColumn->topLevelItem(i)->checkState(0) == Qt::Checked)
                columns << lstColumn->topLevelItem(i)->text(0);
        // An empty column list stands for the whole table in analyzeSQL, so going on here would
        // analyze more than the user asked for.
        if (columns.isEmpty()) {
            ShowMsg(QStringLiteral("列を指定してください。"), MB_ICONWARNING);
            return;
        }
    }
    const QString sql = ddl::analyzeSQL({L_sSchema, table}, columns, qxNameCase());
    QString failure;
    bool failed = false;
    {
        // The scope ends before any message box opens, so the label and the status bar are back to
        // their usual text by then.
        RunningStatus status(lblMessage);
        try {
            // The finished statement is taken as it stands, without looking for parameters in it,
            // so this must precede setSQL.
            qryAnalyze->setParamCreation(false);
            qryAnalyze->setSQL(sql);
            qryAnalyze->execSQL();
        } catch (...) {
            // The failure is kept as text and shown after the scope; the exception itself can be
            // read only inside this handler.
            failed = true;
            failure = qxui::exceptionText(std::current_exception());
        }
        qryAnalyze->close();
        // Switched back on after success and failure alike, because LoadColumns and the table
        // check reach their values through paramByName on this same query.
        qryAnalyze->setParamCreation(true);
    }
    if (failed) {
        ShowMsg(kFailed + QStringLiteral("\r\n") + failure, MB_ICONWARNING);
        return;
    }
    ShowMsg(kDone, MB_ICONINFORMATION);
}

void TfrmAnalyze::runSelection()
{
    // What the server did with each selected table, counted once: the
    // message and the status bar are written from it. The run ends at the
    // first failure; the rows not done stay selected.
    static const TRunRecord::Words words{"統計情報の収集が完了しました。", "統計情報の集計に失敗しました。",
                                         "集計した表", "取り消した表", "集計できなかった表", "中断した表",
                                         "集計しなかった表", true};
    TRunRecord record(words);
    // The selection is copied before the run because finished rows are deselected on the way; the
    // counts below index into this fixed order.
    const QList<TqxListItem *> rows = FSession->lstObject->SelectedItems();
    const auto nameOf = [](const TqxListItem *item) {
        return CaptionName(item->SubItem(0)) + QLatin1Char('.') + CaptionName(item->Caption());
    };
    bool ended = false;   // every row was tried
    {
        RunningStatus status(lblMessage);
        try {
            const int handled = FSession->ForEachSelectedRow(
                [&](TqxListItem *item) {
                    try {
                        // The empty column list makes the statement cover the whole table.
                        FSession->ExecuteSQL(ddl::analyzeSQL({item->SubItem(0), item->Caption()}, {}, qxNameCase()));
                    } catch (const std::exception &e) {
                        // The table's name is known only here, so the error is recorded with it
                        // and then thrown on to end the loop.
                        record.noteError(nameOf(item), e);
                        throw;
                    }
                    record.Done << nameOf(item);
                },
                true, true);
            // A smaller count means the loop was stopped between two rows without an exception.
            ended = handled == rows.size();
        } catch (const std::exception &e) {
            // An error already recorded for a row arrives here a second time and is not added
            // again; one raised outside a row's statement is recorded without a name.
            if (!record.Stopped && record.Failed.isEmpty())
                record.Failed << TRunRecord::failureLine(QString(), e);
        }
    }
    // Esc between two tables, a cancel or a failure: the tables after the
    // last one tried were never sent, and stay selected
    if (!ended) {
        // The loop ended early and no error was counted, so the run was stopped rather than
        // failed.
        if (record.Errors() == 0)
            record.Stopped = true;
        // Rows are tried in order, so the number tried is also the index of the first one not
        // sent. With five rows, two done and an error on the third, 2 + 1 + 0 gives 3, and the
        // rows at 3 and 4 are listed as not run. A cancelled third row gives 2 + 0 + 1, the same
        // result.
        const qsizetype tried = record.Done.size() + record.Errors() + (record.Cancelled.isEmpty() ? 0 : 1);
        for (qsizetype i = tried; i < rows.size(); ++i)
            record.NotRun << nameOf(rows.at(i));
    }
    record.tell(true);
    // The dialog closes only after a full run. Otherwise it stays open, and pressing Start again
    // takes the rows that are still selected.
    if (ended)
        accept();
}
