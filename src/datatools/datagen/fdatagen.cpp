/*
 * Fills a PostgreSQL table with made-up rows, or overwrites columns of its existing rows,
 * following one rule per column that the user sets in a modal window. FCols holds those rules and
 * is the shared state: the rule editor loads the selected column from it, and StoreRule writes the
 * editor back to it and to the matching line of lstColumn. FChanging holds StoreRule off while
 * code fills the controls. Execute and TestRun expect StoreRule, InputCheck and CheckFixedValues
 * to have run; they turn FCols into SQL and a row writer and feed a TDataGenRun, Execute on the
 * table itself and TestRun on a temporary one shown in a grid.
 */
#include "datatools/datagen/fdatagen.h"

#include "core/ui/qxnamebox.h"

#include "ddl/datatools.h"
#include "datatools/datagen/datagen_catalog.h"
#include "datatools/datagen/datagen_run.h"

#include "editors/define/datagenhook.h"
#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/options/qxreg.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/base/objectkind.h"
#include "platform/ui/qxpagetabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <cmath>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column numbers of lstColumn. Their order has to match the header labels given in
// buildOptionPage, since texts and widths are set by these numbers.
enum ListColumn { colName, colType, colNotNull, colRule, colParam };

// The rule's enum value is the index into SetTypeNames, so that list has to stay in enum order.
// kindOf goes the other way.
QString name(TSetType t) { return SetTypeNames.at(t); }

// The rule box holds texts alone, so its choice is turned back into a rule here. A text that is
// not in SetTypeNames counts as no rule.
TSetType kindOf(const QString &text)
{
    const int i = SetTypeNames.indexOf(text);
    return i < 0 ? stNone : TSetType(i);
}

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

template <class T>
T *named(T *w, const char *objectName)
{
    w->setObjectName(QLatin1String(objectName));
    return w;
}

// The number edits of the number page and the counts: at most 18
// characters; the counts never hold a negative value.
TqxNumEdit *numEdit(QWidget *parent, const char *objectName, bool minus)
{
    auto *e = named(new TqxNumEdit(parent), objectName);
    e->setAllowMinus(minus);
    e->setMaxLength(18);
    return e;
}

// Zero becomes the empty text, so a bound of 0 and a bound not set look alike in the editor, while
// 1500 gives "1500".
QString numText(double v)
{
    return v == 0 ? QString() : QString::number(v, 'g', 18);
}

} // namespace

// Builds both pages first and reads the database after that, because LoadColumns ends in
// ModeChanged, which touches controls of the option page and the rule editor. The rules are not
// set here: LoadSettings does that at the first show.
TfrmDataGenerate::TfrmDataGenerate(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName)
    : TqxForm(AOwner, false), FOwner(AOwner), FSchema(Schema), FTable(ObjectName)
{
    setObjectName(QStringLiteral("frmDataGenerate"));
    setWindowTitle(QStringLiteral("データ生成ツール"));
    resize(820, 860);
    auto *layout = new QVBoxLayout(this);

    tolMain = named(new QToolBar(this), "tolMain");
    tolMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnExec = named(tolMain->addAction(QString::fromUtf8(qxwords::ExecuteCaption)), "btnExec");
    qxui::setImage(btnExec, 28);
    btnTest = named(tolMain->addAction(QStringLiteral("テスト(&T)")), "btnTest");
    qxui::setImage(btnTest, 43);
    btnExit = named(tolMain->addAction(QString::fromUtf8(qxwords::ExitCaption)), "btnExit");
    qxui::setImage(btnExit, 42);
    auto *pnl = new QWidget(tolMain);
    auto *pl = new QHBoxLayout(pnl);
    pl->addWidget(label(QString::fromUtf8(qxwords::Schema), pnl));
    txtSchema = named(new QLineEdit(Schema, pnl), "txtSchema");
    pl->addWidget(txtSchema);
    pl->addWidget(label(QString::fromUtf8(qxwords::Name), pnl));
    txtName = named(new QLineEdit(ObjectName, pnl), "txtName");
    pl->addWidget(txtName);
    // The schema and name boxes are for display. The SQL is made from FSchema and FTable, so edits
    // here would have no effect on the target.
    pnl->setEnabled(false);
    tolMain->addWidget(pnl);
    qxui::ToolBarKeys(this, {tolMain});
    layout->addWidget(tolMain);

    pagMain = named(new QTabWidget(this), "pagMain");
    qxui::PageTabsLast(pagMain, this);
    tabOption = named(new QWidget, "tabOption");
    tabResult = named(new QWidget, "tabResult");
    pagMain->addTab(tabOption, QString::fromUtf8(qxwords::Options));
    pagMain->addTab(tabResult, QStringLiteral(" 結果"));
    layout->addWidget(pagMain, 1);
    buildOptionPage();

    auto *rl = new QVBoxLayout(tabResult);
    txtLog = named(new QPlainTextEdit(tabResult), "txtLog");
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    rl->addWidget(txtLog, 1);
    fraData = named(new TfraData(tabResult), "fraData");
    fraData->SetConnection(&FOwner->dbsMain);
    // The frame shows the rows of a test's temporary table, so its editing, copying and export
    // buttons are taken away; a button the frame does not have is passed over.
    for (QAction *a : {fraData->btnUpdate, fraData->btnExcel, fraData->btnCopy, fraData->btnIns, fraData->btnDel})
        if (a)
            a->setVisible(false);
    fraData->hide();
    rl->addWidget(fraData, 1);
    rl->addWidget(label(QStringLiteral("[ESC]キーを押すと処理を中断"), tabResult));

    connect(btnExec, &QAction::triggered, this, [this] { qxui::guarded([this] { btnExecClick(); }); });
    connect(btnTest, &QAction::triggered, this, [this] { qxui::guarded([this] { btnTestClick(); }); });
    connect(btnExit, &QAction::triggered, this, &QDialog::reject);

    FormCreated();
    SetOwnerForm(AOwner);
    // Read once for the life of the window and handed on by every Context() made later.
    FIsSJIS = DatabaseIsSJIS(&FOwner->dbsMain);
    LoadTemplateList();
    LoadColumns();
}

TfrmDataGenerate::~TfrmDataGenerate()
{
    // An exception that left a destructor would end the program, so closing the frame's query goes
    // through guarded.
    qxui::guarded([this] { fraData->Close(); });
}

// Lays out the mode group, the column list and the rule editor, then connects the signals as the
// last step, so that setting up the controls (checking rdoNormal, for one) runs no handler while
// others are still missing.
void TfrmDataGenerate::buildOptionPage()
{
    auto *ol = new QVBoxLayout(tabOption);
    auto *grp = named(new QGroupBox(QStringLiteral(" データ生成方法 "), tabOption), "grpMode");
    auto *gl = new QGridLayout(grp);
    rdoNormal = named(new QRadioButton(QStringLiteral("通常のデータ生成"), grp), "rdoNormal");
    rdoNormal->setChecked(true);
    gl->addWidget(rdoNormal, 0, 0);
    gl->addWidget(label(QStringLiteral("作成件数"), grp), 0, 1);
    txtCount = numEdit(grp, "txtCount", false);
    gl->addWidget(txtCount, 0, 2);
    rdoParent = named(new QRadioButton(QStringLiteral("親テーブルのデータに従属するデータを作成"), grp), "rdoParent");
    gl->addWidget(rdoParent, 1, 0, 1, 3);
    auto *pr = new QHBoxLayout;
    pr->addWidget(label(QString::fromUtf8(qxwords::ParentTableName), grp));
    cmbMastOwner = named(new TNameBox(grp, TNameBox::Keys::Plain), "cmbMastOwner");
    cmbMastOwner->setEditable(true);
    cmbMastOwner->setInsertPolicy(QComboBox::NoInsert);
    cmbMastTable = named(new TNameBox(grp, TNameBox::Keys::Plain), "cmbMastTable");
    cmbMastTable->setEditable(true);
    cmbMastTable->setInsertPolicy(QComboBox::NoInsert);
    pr->addWidget(cmbMastOwner, 1);
    pr->addWidget(cmbMastTable, 1);
    pr->addWidget(label(QStringLiteral("親テーブル１件あたりの子テーブルの件数"), grp));
    txtCountFrom = numEdit(grp, "txtCountFrom", false);
    pr->addWidget(txtCountFrom);
    pr->addWidget(label(QString::fromUtf8(qxwords::RangeSeparator), grp));
    txtCountTo = numEdit(grp, "txtCountTo", false);
    pr->addWidget(txtCountTo);
    gl->addLayout(pr, 2, 0, 1, 3);
    rdoUpdate = named(new QRadioButton(QStringLiteral("既存データのUPDATE(※主キーのないテーブルには行えません)"), grp),
                      "rdoUpdate");
    gl->addWidget(rdoUpdate, 3, 0, 1, 3);
    gl->addWidget(label(QStringLiteral("条件指定(WHERE句以降を記述)"), grp), 4, 0);
    txtWhere = named(new QPlainTextEdit(grp), "txtWhere");
    txtWhere->setMaximumHeight(60);
    gl->addWidget(txtWhere, 4, 1, 1, 2);
    gl->addWidget(label(QStringLiteral("※マスクデータを作成する場合、該当項目の設定値を「固定値」、内容を'*****'などとし、"), grp),
                  5, 0, 1, 3);
    gl->addWidget(label(QStringLiteral("　その他の項目の設定値は「未指定」としてください。"), grp), 6, 0, 1, 3);
    ol->addWidget(grp);

    auto *split = new QSplitter(Qt::Vertical, tabOption);
    // Has to exist before buildRuleEditor runs, which passes lstColumn to ShowNamesWhole.
    lstColumn = named(new QTreeWidget(split), "lstColumn");
    lstColumn->setRootIsDecorated(false);
    lstColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstColumn->setSelectionMode(QAbstractItemView::SingleSelection);
    lstColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstColumn->setHeaderLabels({QString::fromUtf8(qxwords::ColumnName), QString::fromUtf8(qxwords::DataType), QString::fromUtf8(qxwords::Required),
                                QStringLiteral("設定値"), QString::fromUtf8(qxwords::Parameters)});
    lstColumn->setColumnWidth(colName, 160);
    lstColumn->setColumnWidth(colType, 120);
    lstColumn->setColumnWidth(colRule, 140);
    auto *editor = new QWidget(split);
    buildRuleEditor(editor);
    // the list takes what the editor leaves: a dozen columns at least at
    // the window's first size
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({560, 240});
    split->setChildrenCollapsible(false);
    lstColumn->setMinimumHeight(lstColumn->fontMetrics().height() * 8);
    ol->addWidget(split, 1);

    // The clicked signal comes from the user and not from setChecked. Code that checks one of
    // these buttons, as LoadColumns and LoadSettings do, therefore has to call ModeChanged itself.
    for (QRadioButton *r : {rdoNormal, rdoParent, rdoUpdate})
        connect(r, &QRadioButton::clicked, this, [this] { qxui::guarded([this] { ModeChanged(); }); });
    cmbMastOwner->OnDropDown = [this] { SetNames(cmbMastOwner, SchemaNames()); };
    // The tables offered depend on the schema picked at the moment the list is opened, so they are
    // fetched then and not when the window is built.
    cmbMastTable->OnDropDown = [this] {
        QStringList l;
        FOwner->GetObject(l, PickedName(cmbMastOwner), QStringLiteral("TABLE"));
        SetNames(cmbMastTable, l);
    };
    // The parent's columns are what the "parent value" rule can choose from, so a change of either
    // name, typed or picked, reloads them.
    for (QComboBox *c : {static_cast<QComboBox *>(cmbMastOwner), static_cast<QComboBox *>(cmbMastTable)})
        connect(c, &QComboBox::currentTextChanged, this, [this] { qxui::guarded([this] { ReloadParentColumns(); }); });
    connect(lstColumn, &QTreeWidget::itemSelectionChanged, this,
            [this] { qxui::guarded([this] { lstColumnSelectItem(); }); });
}

// Builds one page per group of rules in pagSetType, with the rule box and the NULL ratio above
// them. Nearly every change of a control ends in StoreRule, which puts the editor's state into the
// selected column; cmbSetTypeSelect decides which page and which options show.
void TfrmDataGenerate::buildRuleEditor(QWidget *host)
{
    auto *el = new QVBoxLayout(host);
    auto *top = new QHBoxLayout;
    lblSetType = label(QStringLiteral("設定値"), host);
    top->addWidget(lblSetType);
    cmbSetType = named(new QComboBox(host), "cmbSetType");
    top->addWidget(cmbSetType, 1);
    lblNull = label(QStringLiteral("NULL比率(%)"), host);
    top->addWidget(lblNull);
    txtNull = named(new QLineEdit(host), "txtNull");
    txtNull->setMaximumWidth(50);
    top->addWidget(txtNull);
    updNull = named(new QSpinBox(host), "updNull");
    updNull->setRange(0, 100);
    updNull->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    top->addWidget(updNull);
    el->addLayout(top);

    pagSetType = named(new QStackedWidget(host), "pagSetType");
    el->addWidget(pagSetType, 1);
    // The page is made without a parent; the stacked widget takes ownership when it is added.
    // Pages are later chosen by pointer, so the order in which they are added does not matter.
    auto page = [this](const char *n) {
        auto *w = named(new QWidget, n);
        pagSetType->addWidget(w);
        return w;
    };
    tabNone = page("tabNone");
    // a control in the grid's row with its caption before it
    const auto captioned = [](QGridLayout *g, int row, const QString &caption, QWidget *w) {
        g->addWidget(label(caption, w->parentWidget()), row, 0);
        g->addWidget(w, row, 1);
    };

    // One page serves both number rules. For a sequence txtMarume is the step and txtNumTo is off;
    // for random numbers it is the rounding unit. cmbSetTypeSelect switches the label to suit.
    tabNumber = page("tabNumber");
    {
        auto *g = new QGridLayout(tabNumber);
        txtNumFrom = numEdit(tabNumber, "txtNumFrom", true);
        captioned(g, 0, QStringLiteral("値範囲"), txtNumFrom);
        g->addWidget(label(QString::fromUtf8(qxwords::RangeSeparator), tabNumber), 0, 2);
        txtNumTo = numEdit(tabNumber, "txtNumTo", true);
        g->addWidget(txtNumTo, 0, 3);
        lblMarume = label(QStringLiteral("丸め単位"), tabNumber);
        g->addWidget(lblMarume, 1, 0);
        txtMarume = numEdit(tabNumber, "txtMarume", true);
        g->addWidget(txtMarume, 1, 1);
        chkNumFull = named(new QCheckBox(QStringLiteral("全桁埋める ( 前ゼロを追加 )"), tabNumber), "chkNumFull");
        g->addWidget(chkNumFull, 2, 0, 1, 2);
        chkPrefix = named(new QCheckBox(QStringLiteral("接頭句をつける"), tabNumber), "chkPrefix");
        g->addWidget(chkPrefix, 3, 0);
        txtPrefix = named(new QLineEdit(tabNumber), "txtPrefix");
        g->addWidget(txtPrefix, 3, 1);
        // Hidden until cmbSetTypeSelect finds a character column with a number sequence. StoreRule
        // reads the hidden state and stores no prefix while the box is hidden.
        chkPrefix->hide();
        txtPrefix->hide();
        g->setRowStretch(4, 1);
    }
    tabString = page("tabString");
    {
        auto *g = new QGridLayout(tabString);
        cmbStrType = named(new QComboBox(tabString), "cmbStrType");
        cmbStrType->addItems(StrTypeNames);
        captioned(g, 0, QStringLiteral("設定内容"), cmbStrType);
        lblStrDigit = label(QStringLiteral("最大桁数"), tabString);
        g->addWidget(lblStrDigit, 1, 0);
        txtStrDigit = named(new QLineEdit(tabString), "txtStrDigit");
        txtStrDigit->setValidator(new QIntValidator(0, 999999, txtStrDigit));
        g->addWidget(txtStrDigit, 1, 1);
        chkStrFull = named(new QCheckBox(QStringLiteral("全桁埋める"), tabString), "chkStrFull");
        g->addWidget(chkStrFull, 2, 0, 1, 2);
        g->setRowStretch(3, 1);
    }
    // Lays out a from row and a to row. The optional c and d go beside them, which the
    // date-and-time page uses to put a time edit next to each date edit.
    auto range = [](QWidget *p, QWidget *a, QWidget *b, QWidget *c = nullptr, QWidget *d = nullptr) {
        auto *g = new QGridLayout(p);
        g->addWidget(label(QStringLiteral("値範囲"), p), 0, 0);
        g->addWidget(a, 0, 1);
        if (c)
            g->addWidget(c, 0, 2);
        g->addWidget(label(QString::fromUtf8(qxwords::RangeSeparator), p), 1, 0);
        g->addWidget(b, 1, 1);
        if (d)
            g->addWidget(d, 1, 2);
        g->setRowStretch(2, 1);
    };
    auto dateEdit = [](QWidget *p, const char *n) {
        auto *e = named(new QDateEdit(QDate::currentDate(), p), n);
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        e->setCalendarPopup(true);
        return e;
    };
    auto timeEdit = [](QWidget *p, const char *n) {
        auto *e = named(new QTimeEdit(QTime::currentTime(), p), n);
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return e;
    };
    tabDate = page("tabDate");
    dtpDateFrom = dateEdit(tabDate, "dtpDateFrom");
    dtpDateTo = dateEdit(tabDate, "dtpDateTo");
    range(tabDate, dtpDateFrom, dtpDateTo);
    tabTime = page("tabTime");
    dtpTimeFrom = timeEdit(tabTime, "dtpTimeFrom");
    dtpTimeTo = timeEdit(tabTime, "dtpTimeTo");
    range(tabTime, dtpTimeFrom, dtpTimeTo);
    tabDateTime = page("tabDateTime");
    dtpDtDateFrom = dateEdit(tabDateTime, "dtpDtDateFrom");
    dtpDtTimeFrom = timeEdit(tabDateTime, "dtpDtTimeFrom");
    dtpDtDateTo = dateEdit(tabDateTime, "dtpDtDateTo");
    dtpDtTimeTo = timeEdit(tabDateTime, "dtpDtTimeTo");
    range(tabDateTime, dtpDtDateFrom, dtpDtDateTo, dtpDtTimeFrom, dtpDtTimeTo);

    tabIn = page("tabIn");
    {
        auto *l = new QVBoxLayout(tabIn);
        l->addWidget(label(QStringLiteral("項目にセットする値の一覧を作成して下さい。"), tabIn));
        // Starts with a single blank row; the itemChanged handler below adds the next one when the
        // last row gets a text.
        grdIn = named(new QTableWidget(1, 1, tabIn), "grdIn");
        grdIn->horizontalHeader()->hide();
        grdIn->horizontalHeader()->setStretchLastSection(true);
        l->addWidget(grdIn, 1);
    }
    tabVar = page("tabVar");
    {
        auto *l = new QVBoxLayout(tabVar);
        l->addWidget(label(QStringLiteral("固定値・SELECT文・FUNCTION名を入力して下さい。"), tabVar));
        txtVar = named(new QPlainTextEdit(tabVar), "txtVar");
        l->addWidget(txtVar, 1);
        l->addWidget(label(QStringLiteral("※１ 文字型の固定値を指定する場合は、値をシングルクォーテーション(')で囲む必要があります"), tabVar));
        l->addWidget(label(QStringLiteral("※２ SELECT 文を指定する場合は、文を ( ) で囲む必要があります。"), tabVar));
    }
    tabTemplate = page("tabTemplate");
    {
        auto *g = new QGridLayout(tabTemplate);
        cmbTemplate1 = named(new QComboBox(tabTemplate), "cmbTemplate1");
        captioned(g, 0, QStringLiteral("テンプレート1"), cmbTemplate1);
        txtTemplateSep = named(new QLineEdit(tabTemplate), "txtTemplateSep");
        captioned(g, 1, QStringLiteral("区切り文字"), txtTemplateSep);
        cmbTemplate2 = named(new QComboBox(tabTemplate), "cmbTemplate2");
        captioned(g, 2, QStringLiteral("テンプレート2"), cmbTemplate2);
        g->setRowStretch(3, 1);
    }
    tabLink = page("tabLink");
    {
        auto *g = new QGridLayout(tabLink);
        cmbLinkOwner = named(new TNameBox(tabLink, TNameBox::Keys::Plain), "cmbLinkOwner");
        cmbLinkOwner->setEditable(true);
        cmbLinkOwner->setInsertPolicy(QComboBox::NoInsert);
        captioned(g, 0, QStringLiteral("リンクテーブル名"), cmbLinkOwner);
        cmbLinkTable = named(new TNameBox(tabLink, TNameBox::Keys::Plain), "cmbLinkTable");
        cmbLinkTable->setEditable(true);
        cmbLinkTable->setInsertPolicy(QComboBox::NoInsert);
        g->addWidget(cmbLinkTable, 0, 2);
        cmbLinkColumn = named(new TNameBox(tabLink, TNameBox::Keys::Plain), "cmbLinkColumn");
        cmbLinkColumn->setEditable(true);
        cmbLinkColumn->setInsertPolicy(QComboBox::NoInsert);
        captioned(g, 1, QString::fromUtf8(qxwords::ColumnName), cmbLinkColumn);
        g->setRowStretch(2, 1);
    }
    tabMaster = page("tabMaster");
    {
        auto *g = new QGridLayout(tabMaster);
        cmbColumn = named(new TNameBox(tabMaster, TNameBox::Keys::Plain), "cmbColumn");
        captioned(g, 0, QString::fromUtf8(qxwords::ColumnName), cmbColumn);
        g->setRowStretch(1, 1);
    }
    // the column list holds the catalog's names, shown so that two differing
    // only in blanks read apart (the name boxes show theirs so by their entries)
    ShowNamesWhole(lstColumn, 0);

    auto store = [this] { qxui::guarded([this] { StoreRule(); }); };
    // The activated signal comes from a pick by the user, not from setCurrentIndex.
    // ClearRuleControls, which sets the index in code, calls cmbSetTypeSelect itself.
    connect(cmbSetType, QOverload<int>::of(&QComboBox::activated), this,
            [this] { qxui::guarded([this] { cmbSetTypeSelect(); }); });
    // Brings the typed ratio into 0 to 100 and copies it to the spin box: "250" becomes 100 in
    // both, "-5" becomes 5. A text that is no number sets the spin box to 0 and stays as typed, so
    // the field can be emptied while editing.
    connect(txtNull, &QLineEdit::textEdited, this, [this, store] {
        bool ok = false;
        const int v = std::min(100, std::abs(txtNull->text().toInt(&ok)));
        {
            // Without the blocker the spin box's valueChanged handler would write its number back
            // into the field, turning a field the user has just emptied into "0".
            const QSignalBlocker b(updNull);
            updNull->setValue(ok ? v : 0);
        }
        if (ok && txtNull->text() != QString::number(v))
            txtNull->setText(QString::number(v));
        store();
    });
    // The way back from the spin box to the text. It cannot loop, since setText does not send
    // textEdited.
    connect(updNull, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, store](int v) {
        txtNull->setText(QString::number(v));
        store();
    });
    // These signals also come when code sets the text, and the store then ends at once as long as
    // FChanging is set.
    for (QLineEdit *e : {static_cast<QLineEdit *>(txtNumFrom), static_cast<QLineEdit *>(txtNumTo),
                         static_cast<QLineEdit *>(txtMarume), txtPrefix, txtTemplateSep})
        connect(e, &QLineEdit::textChanged, this, store);
    connect(txtVar, &QPlainTextEdit::textChanged, this, store);
    connect(txtStrDigit, &QLineEdit::textChanged, this, [this, store] {
        // A length of 0 is taken as no length. Clearing the field sends textChanged again, so the
        // slot runs a second time with the empty text.
        if (txtStrDigit->text() == QLatin1String("0"))
            txtStrDigit->clear();
        store();
    });
    // Keeps options that exclude each other in step: filling to the full length empties and
    // disables the digit count, and a prefix text exists only while its box is ticked.
    auto checkChanged = [this, store] {
        // ClearRuleControls ticks the boxes and then sets the texts that go with them; clearing or
        // storing in between would work on a column that is half loaded.
        if (FChanging)
            return;
        if (chkStrFull->isChecked())
            txtStrDigit->clear();
        lblStrDigit->setEnabled(!chkStrFull->isChecked());
        txtStrDigit->setEnabled(!chkStrFull->isChecked());
        txtPrefix->setEnabled(chkPrefix->isChecked());
        if (!txtPrefix->isEnabled())
            txtPrefix->clear();
        store();
    };
    for (QCheckBox *c : {chkNumFull, chkPrefix, chkStrFull})
        connect(c, &QCheckBox::toggled, this, checkChanged);
    // The kind of string decides whether the length fields show, so a change goes through
    // cmbSetTypeSelect and not straight to StoreRule.
    connect(cmbStrType, QOverload<int>::of(&QComboBox::activated), this,
            [this] { qxui::guarded([this] { cmbSetTypeSelect(); }); });
    for (QDateTimeEdit *e : std::initializer_list<QDateTimeEdit *>{dtpDateFrom, dtpDateTo, dtpTimeFrom, dtpTimeTo,
                                                                   dtpDtDateFrom, dtpDtDateTo, dtpDtTimeFrom,
                                                                   dtpDtTimeTo})
        connect(e, &QDateTimeEdit::dateTimeChanged, this, store);
    // The text signal covers both typing a name and picking one, which the editable link boxes
    // need.
    for (QComboBox *c : {cmbTemplate1, cmbTemplate2, static_cast<QComboBox *>(cmbColumn), static_cast<QComboBox *>(cmbLinkOwner),
                         static_cast<QComboBox *>(cmbLinkTable), static_cast<QComboBox *>(cmbLinkColumn)})
        connect(c, &QComboBox::currentTextChanged, this, store);
    // Keeps one blank row at the end: a text put into row 0 of a one-row grid makes it two rows.
    // While FChanging is set ClearRuleControls sizes the grid itself, so nothing is added.
    connect(grdIn, &QTableWidget::itemChanged, this, [this, store](QTableWidgetItem *item) {
        if (FChanging)
            return;
        if (item->row() == grdIn->rowCount() - 1 && !item->text().isEmpty())
            grdIn->setRowCount(grdIn->rowCount() + 1);
        store();
    });
    cmbLinkOwner->OnDropDown = [this] { SetNames(cmbLinkOwner, SchemaNames()); };
    cmbLinkTable->OnDropDown = [this] {
        QStringList l, v;
        FOwner->GetObject(l, PickedName(cmbLinkOwner), QStringLiteral("TABLE"));
        FOwner->GetObject(v, PickedName(cmbLinkOwner), QStringLiteral("VIEW"));
        SetNames(cmbLinkTable, l + v);
    };
    // Fills the list from the table picked now, then stores the rule, so that the column's rule
    // agrees with what the box holds after its entries were replaced.
    cmbLinkColumn->OnDropDown = [this] {
        SetNames(cmbLinkColumn,
                 LoadColumnNames(&FOwner->dbsMain, PickedName(cmbLinkOwner), PickedName(cmbLinkTable)));
        StoreRule();
    };
}

// Runs the window modally and returns when it is closed. Without an owner nothing happens, since
// the connection and the object lists are reached through it.
void TfrmDataGenerate::ShowWindow(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName)
{
    if (!AOwner)
        return;
    TfrmDataGenerate dlg(AOwner, Schema, ObjectName);
    // The dialog lives on the stack; deleting it on close would free memory that was never
    // allocated with new.
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    qxui::Dialogs::exec(&dlg);
}

// Puts ShowWindow behind the data generation hook, so that whoever calls the hook opens this
// window without naming its class.
void TfrmDataGenerate::Register()
{
    SetDataGenerateHook([](TfrmObject *Owner, const QString &Schema, const QString &ObjectName) {
        ShowWindow(Owner, Schema, ObjectName);
    });
}

namespace {
QString sizeKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\DATAGENERATE");
}
} // namespace

// A maximised or minimised window is left alone. When the key does not exist the size stays as it
// is, and the present width and height are passed as the fallback for a missing value.
void TfrmDataGenerate::LoadWindowSize()
{
    if (windowState() != Qt::WindowNoState)
        return;
    TqxRegistry reg;
    if (!reg.KeyExists(sizeKey()) || !reg.OpenKey(sizeKey(), false))
        return;
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    reg.CloseKey();
}

void TfrmDataGenerate::SaveWindowSize()
{
    // The size of a maximised or minimised window is not stored, so the last normal size stays in
    // the registry.
    if (windowState() != Qt::WindowNoState)
        return;
    WriteWindowSettings(sizeKey(), [this](TqxRegistry &reg) { WriteFrameSize(reg, this); });
}

// Accept, reject and the window's close button all end in done(), which makes it the one place
// where the size has to be saved.
void TfrmDataGenerate::done(int r)
{
    SaveWindowSize();
    TqxForm::done(r);
}

// Loads the settings once, at the first show. Show events can come again later, and LoadSettings
// may ask a question and replaces the rules.
void TfrmDataGenerate::showEvent(QShowEvent *e)
{
    TqxForm::showEvent(e);
    if (FLoaded)
        return;
    // Set before the call, so that a show event arriving while the question is open does not start
    // a second load.
    FLoaded = true;
    qxui::guarded([this] { LoadSettings(); });
}

QStringList TfrmDataGenerate::SchemaNames() const
{
    QStringList l;
    FOwner->GetSchemaInfo(l, false);
    return l;
}

QString TfrmDataGenerate::ParentName() const
{
    return ddl::genTableName({PickedName(cmbMastOwner), PickedName(cmbMastTable)});
}

// Builds the query that finds the rows to update, with their primary key. Text that is blank after
// trimming counts as no condition; otherwise it goes in just as typed. Execute passes the table
// itself, TestRun its temporary copy.
QString TfrmDataGenerate::KeySelect(const QString &from) const
{
    const QString where = txtWhere->toPlainText();
    return ddl::genKeyRowsSQL(from, FKeys.Primary, TrimSpace(where).isEmpty() ? QString() : where);
}

// The parameters of one UPDATE: the generated values first, then the row's key. With three
// generated values and a key of two columns, $1 to $3 are the new values and $4 and $5 pick the
// row, so the statement has to number them in that order.
TRowValues TfrmDataGenerate::UpdateRowValues(const TDataGenRowWriter &writer, const pg::Query &keys, int row,
                                             TDataGenSources &sources)
{
    TRowValues values = writer.Values(row, Random, &sources);
    // Key fields are read by position, which relies on KeySelect listing them first and in the
    // order of FKeys.Primary. A NULL becomes an empty parameter value rather than an empty text.
    for (int k = 0; k < FKeys.Primary.size(); ++k)
        values << (keys.fields(k).isNull() ? TParamValue() : TParamValue(keys.fields(k).asString().toUtf8()));
    return values;
}

TDataGenMode TfrmDataGenerate::Mode() const
{
    if (rdoParent->isChecked())
        return TDataGenMode::Parent;
    if (rdoUpdate->isChecked())
        return TDataGenMode::Update;
    return TDataGenMode::Normal;
}

// A snapshot of the mode, the keys and the parent's columns. A later change of mode is not seen by
// it, so callers build a new one when they need it.
TDataGenContext TfrmDataGenerate::Context() const
{
    TDataGenContext ctx;
    ctx.Mode = Mode();
    ctx.Keys = FKeys;
    ctx.IsSJIS = FIsSJIS;
    // The parent's columns come from the entries of the box, so ReloadParentColumns has to run
    // before a Context is made for a new parent table.
    for (int i = 0; i < cmbColumn->count(); ++i)
        ctx.ParentColumns << NameAt(cmbColumn, i);
    return ctx;
}

QString TfrmDataGenerate::SettingsPath() const
{
    return DataGenSettingsPath(FSchema, FTable);
}

QString TfrmDataGenerate::TargetName() const
{
    return ddl::genTableName({FSchema, FTable});
}

// Reads the table's columns and keys and fills the list. A parent table named by LoadDataGenTable
// is preset and switches the window to the parent mode; without one, just the schema box is preset
// to the table's own schema.
void TfrmDataGenerate::LoadColumns()
{
    qxui::WaitCursor wait;
    FCols.clear();
    lstColumn->clear();
    TDataGenTable t = LoadDataGenTable(&FOwner->dbsMain, FSchema, FTable);
    FCols = t.Columns;
    FKeys = t.Keys;
    // Item i of the list stands for FCols[i]. SelectedColumn, StoreRule, ModeChanged and failAt go
    // from one to the other by index, so neither may be sorted or filtered alone.
    for (const TColParams &c : FCols) {
        auto *item = new QTreeWidgetItem(lstColumn);
        item->setText(colName, c.ColumnName);
        item->setText(colType, c.TypeText);
        item->setText(colNotNull, c.NotNull ? QStringLiteral("Y") : QString());
        item->setTextAlignment(colNotNull, Qt::AlignCenter);
        if (FKeys.Primary.contains(c.ColumnName))
            item->setIcon(colName, qxui::imageIcon(ObjectKind::Index));
    }
    if (!t.ParentTable.isEmpty()) {
        SetPickedName(cmbMastOwner, t.ParentSchema);
        SetPickedName(cmbMastTable, t.ParentTable);
        rdoParent->setChecked(true);
    } else {
        SetPickedName(cmbMastOwner, FSchema);
    }
    // setChecked sends no clicked signal, so the fields that depend on the mode are brought up to
    // date here.
    ReloadParentColumns();
    ModeChanged();
}

// Offers the text files of the template folder by name without the last extension: "a.b.txt" is
// shown as "a.b". The blank first entry stands for no template.
void TfrmDataGenerate::LoadTemplateList()
{
    QStringList names;
    const QDir dir(DataGenFolder());
    for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("*.txt"), QStringLiteral("*.TXT")}, QDir::Files))
        names << fi.completeBaseName();
    for (QComboBox *c : {cmbTemplate1, cmbTemplate2}) {
        const QSignalBlocker b(c);
        c->clear();
        c->addItem(QString());
        c->addItems(names);
    }
}

// Refills the box of parent columns and looks the chosen name up again in the new list. With no
// parent table outside the parent mode the list is emptied without asking the server.
void TfrmDataGenerate::ReloadParentColumns()
{
    const QString current = PickedName(cmbColumn);
    // Refilling changes the box's text, and without the blocker that would store a passing empty
    // name as the selected column's rule.
    const QSignalBlocker b(cmbColumn);
    QStringList names;
    if (Mode() == TDataGenMode::Parent || !PickedName(cmbMastTable).isEmpty())
        names = LoadColumnNames(&FOwner->dbsMain, PickedName(cmbMastOwner), PickedName(cmbMastTable));
    SetNames(cmbColumn, names);
    cmbColumn->setCurrentIndex(NameIndex(cmbColumn, current));
}

// Enables the fields of the chosen mode and drops the rules it cannot serve. The selected column
// is loaded into the editor last, so that it shows the cleared rule and the rules now on offer.
void TfrmDataGenerate::ModeChanged()
{
    const TDataGenMode m = Mode();
    txtCount->setEnabled(m == TDataGenMode::Normal);
    for (QWidget *w : {static_cast<QWidget *>(cmbMastOwner), static_cast<QWidget *>(cmbMastTable),
                       static_cast<QWidget *>(txtCountFrom), static_cast<QWidget *>(txtCountTo)})
        w->setEnabled(m == TDataGenMode::Parent);
    txtWhere->setEnabled(m == TDataGenMode::Update);
    // a parent value has no parent row to come from outside the parent
    // mode: the column is left unspecified rather than given NULL (an update
    // would write NULL over it)
    if (m != TDataGenMode::Parent) {
        for (int i = 0; i < FCols.size(); ++i) {
            if (FCols[i].SetType != stMaster)
                continue;
            FCols[i].ClearRule();
            lstColumn->topLevelItem(i)->setText(colRule, QString());
            lstColumn->topLevelItem(i)->setText(colParam, QString());
        }
    }
    // Has to come before the editor is refreshed, because the rules offered there depend on the
    // parent columns that Context() reads from the box.
    ReloadParentColumns();
    if (SelectedColumn() >= 0)
        lstColumnSelectItem();
}

// The index of the selected list line, valid for FCols as well, or -1 when nothing is selected.
int TfrmDataGenerate::SelectedColumn() const
{
    const QList<QTreeWidgetItem *> sel = lstColumn->selectedItems();
    return sel.isEmpty() ? -1 : lstColumn->indexOfTopLevelItem(sel.first());
}

// Loads the selected column into the editor: the rule box gets the rules this column may have
// under the present mode, then ClearRuleControls fills in the stored values. Without a selection
// the rule box is disabled and the rest is left as it was.
void TfrmDataGenerate::lstColumnSelectItem()
{
    const int i = SelectedColumn();
    lblSetType->setEnabled(i >= 0);
    cmbSetType->setEnabled(i >= 0);
    if (i < 0)
        return;
    const TColParams &c = FCols.at(i);
    {
        const QSignalBlocker b(cmbSetType);
        cmbSetType->clear();
        cmbSetType->addItems(OfferedRules(c, Context()));
    }
    // A first setting. cmbSetTypeSelect, reached through ClearRuleControls, decides again and also
    // turns the ratio off for columns in FKeys.Unique.
    const bool nullable = !c.NotNull && c.SetType != stNone && c.SetType != stVar;
    lblNull->setEnabled(nullable);
    txtNull->setEnabled(nullable);
    updNull->setEnabled(nullable);
    ClearRuleControls();
}

// Empties every rule control and then fills those of the selected column's rule. Emptying first
// keeps values of the column shown before from being stored with this one.
void TfrmDataGenerate::ClearRuleControls()
{
    // Each assignment below sends change signals. With the flag set StoreRule returns at once, so
    // a half-filled editor cannot overwrite the stored rule that is being read.
    FChanging = true;
    // Drops the flag if something below throws; if it stayed set, later edits by the user would be
    // ignored.
    struct Reset { bool &f; ~Reset() { f = false; } } reset{FChanging};
    for (QLineEdit *e : {static_cast<QLineEdit *>(txtNumFrom), static_cast<QLineEdit *>(txtNumTo),
                         static_cast<QLineEdit *>(txtMarume), txtPrefix, txtStrDigit, txtTemplateSep})
        e->clear();
    for (QCheckBox *c : {chkNumFull, chkPrefix, chkStrFull})
        c->setChecked(false);
    txtVar->clear();
    cmbColumn->setCurrentIndex(-1);
    cmbTemplate1->setCurrentIndex(-1);
    cmbTemplate2->setCurrentIndex(-1);
    cmbStrType->setCurrentIndex(0);
    for (QDateEdit *e : {dtpDateFrom, dtpDateTo, dtpDtDateFrom, dtpDtDateTo})
        e->setDate(QDate::currentDate());
    for (QTimeEdit *e : {dtpTimeFrom, dtpTimeTo, dtpDtTimeFrom, dtpDtTimeTo})
        e->setTime(QTime::currentTime());
    grdIn->clearContents();
    grdIn->setRowCount(1);
    for (QComboBox *c : {static_cast<QComboBox *>(cmbLinkOwner), static_cast<QComboBox *>(cmbLinkTable),
                         static_cast<QComboBox *>(cmbLinkColumn)})
        c->setEditText(QString());

    const int i = SelectedColumn();
    if (i < 0) {
        cmbSetType->setCurrentIndex(-1);
        updNull->setValue(0);
        txtNull->setText(QStringLiteral("0"));
    } else {
        const TColParams &c = FCols.at(i);
        // findText gives -1 for a rule this column is not offered. cmbSetTypeSelect then takes it
        // as no rule, and the StoreRule at its end clears it from the column.
        cmbSetType->setCurrentIndex(cmbSetType->findText(name(c.SetType)));
        switch (c.SetType) {
        case stSeqNum:
        case stRandNum:
            txtNumFrom->setText(numText(c.NumFrom));
            txtNumTo->setText(numText(c.NumTo));
            txtMarume->setText(numText(c.Marume));
            chkPrefix->setChecked(c.FlgPrefix);
            txtPrefix->setText(c.FlgPrefix ? c.StrPrefix : QString());
            chkNumFull->setChecked(c.StrFull);
            // A number column cannot keep leading zeros, so filling with them can be chosen for
            // other types alone.
            chkNumFull->setEnabled(!IsNumberType(c.DataType));
            break;
        case stRandStr:
            cmbStrType->setCurrentIndex(c.StrType);
            chkStrFull->setChecked(c.StrFull);
            txtStrDigit->setText(c.StrDigit);
            break;
        case stSeqDate:
        case stSeqTime:
        case stSeqDtTm:
        case stRandDate:
        case stRandTime:
        case stRandDtTm:
            // The date page, the time page and the combined page each have edits of their own. All
            // get the value, so the right one is there whichever page is shown.
            if (c.DateFrom.isValid()) {
                dtpDateFrom->setDate(c.DateFrom.date());
                dtpDtDateFrom->setDate(c.DateFrom.date());
                dtpTimeFrom->setTime(c.DateFrom.time());
                dtpDtTimeFrom->setTime(c.DateFrom.time());
            }
            if (c.DateTo.isValid()) {
                dtpDateTo->setDate(c.DateTo.date());
                dtpDtDateTo->setDate(c.DateTo.date());
                dtpTimeTo->setTime(c.DateTo.time());
                dtpDtTimeTo->setTime(c.DateTo.time());
            }
            break;
        case stIn:
            // One row more than there are values, so that the blank row for the next entry is
            // present.
            grdIn->setRowCount(c.Variable.size() + 1);
            for (int r = 0; r < c.Variable.size(); ++r)
                grdIn->setItem(r, 0, new QTableWidgetItem(c.Variable.at(r)));
            break;
        case stVar:
            txtVar->setPlainText(c.Variable.join(QLatin1Char('\n')));
            break;
        case stTemplate:
            cmbTemplate1->setCurrentIndex(cmbTemplate1->findText(c.TemplateName1, Qt::MatchFixedString));
            cmbTemplate2->setCurrentIndex(cmbTemplate2->findText(c.TemplateName2, Qt::MatchFixedString));
            txtTemplateSep->setText(c.TemplateSep);
            break;
        case stLink:
            // A rule without a link schema is shown with the schema of the table being filled.
            SetPickedName(cmbLinkOwner, c.LinkOwner.isEmpty() ? FSchema : c.LinkOwner);
            SetPickedName(cmbLinkTable, c.LinkTable);
            SetPickedName(cmbLinkColumn, c.LinkColumn);
            break;
        case stMaster:
            cmbColumn->setCurrentIndex(NameIndex(cmbColumn, c.LinkColumn));
            break;
        case stNone:
            break;
        }
        updNull->setValue(c.NullPar);
        txtNull->setText(QString::number(c.NullPar));
    }
    // The controls now agree with the column, so signals may store again; cmbSetTypeSelect then
    // lays out the page and writes the rule back.
    reset.f = false;
    FChanging = false;
    cmbSetTypeSelect();
}

// Shows the page of the chosen rule and sets which options apply, then stores the rule. The layout
// has to come first, because StoreRule takes hidden options as not set.
void TfrmDataGenerate::cmbSetTypeSelect()
{
    const int i = SelectedColumn();
    const QString rule = cmbSetType->currentIndex() < 0 ? QString() : cmbSetType->currentText();
    const TSetType kind = rule.isEmpty() ? stNone : kindOf(rule);
    const TColParams *c = i >= 0 ? &FCols.at(i) : nullptr;
    bool nullOk = true;
    {
        FChanging = true;
        struct Reset { bool &f; ~Reset() { f = false; } } reset{FChanging};
        switch (kind) {
        case stNone:
            nullOk = false;
            pagSetType->setCurrentWidget(tabNone);
            break;
        case stSeqNum:
            pagSetType->setCurrentWidget(tabNumber);
            // A sequence has a start and a step but no end, so the end is emptied and locked.
            txtNumTo->clear();
            txtNumTo->setEnabled(false);
            lblMarume->setText(QStringLiteral("増分値"));
            chkNumFull->setVisible(c && c->DataType != QLatin1String("text"));
            break;
        case stRandNum:
            pagSetType->setCurrentWidget(tabNumber);
            txtNumTo->setEnabled(true);
            lblMarume->setText(QStringLiteral("丸め単位"));
            chkNumFull->setVisible(true);
            break;
        case stRandStr:
            pagSetType->setCurrentWidget(tabString);
            if (cmbStrType->currentIndex() < 0)
                cmbStrType->setCurrentIndex(0);
            break;
        case stSeqDate:
        case stRandDate:
            pagSetType->setCurrentWidget(tabDate);
            // A sequence runs from a start value, so the second edit shows for random dates only;
            // the time and combined pages below follow the same rule.
            dtpDateTo->setVisible(kind == stRandDate);
            break;
        case stSeqTime:
        case stRandTime:
            pagSetType->setCurrentWidget(tabTime);
            dtpTimeTo->setVisible(kind == stRandTime);
            break;
        case stSeqDtTm:
        case stRandDtTm:
            pagSetType->setCurrentWidget(tabDateTime);
            dtpDtDateTo->setVisible(kind == stRandDtTm);
            dtpDtTimeTo->setVisible(kind == stRandDtTm);
            break;
        case stIn:
            pagSetType->setCurrentWidget(tabIn);
            break;
        case stVar:
            nullOk = false;
            pagSetType->setCurrentWidget(tabVar);
            break;
        case stTemplate:
            pagSetType->setCurrentWidget(tabTemplate);
            break;
        case stLink:
            pagSetType->setCurrentWidget(tabLink);
            if (PickedName(cmbLinkOwner).isEmpty())
                SetPickedName(cmbLinkOwner, FSchema);
            break;
        case stMaster:
            pagSetType->setCurrentWidget(tabMaster);
            break;
        }
        // A NULL ratio is refused for NOT NULL columns and also for those in FKeys.Unique, even
        // where the column itself would take NULL.
        if (c && (c->NotNull || FKeys.Unique.contains(c->ColumnName)))
            nullOk = false;
        // A ratio left from another rule would otherwise stay in the disabled fields. Both are set
        // here, as the blocked spin box does not pass its value on to the text.
        if (!nullOk) {
            const QSignalBlocker b(updNull);
            updNull->setValue(0);
            txtNull->setText(QStringLiteral("0"));
        }
        lblNull->setEnabled(nullOk);
        txtNull->setEnabled(nullOk);
        updNull->setEnabled(nullOk);
        // the string kinds with a length, and the prefix of character columns
        const int strType = cmbStrType->currentIndex();
        // String kinds 0 to 3 take a length; for later kinds the length fields are hidden. Filling
        // to the full length is hidden for random strings in a text column too, since PostgreSQL's
        // text has no declared length to fill.
        const bool lengthKind = strType >= 0 && strType <= 3;
        lblStrDigit->setVisible(lengthKind);
        txtStrDigit->setVisible(lengthKind);
        chkStrFull->setVisible(lengthKind && !(kind == stRandStr && c && c->DataType == QLatin1String("text")));
        lblStrDigit->setEnabled(!chkStrFull->isChecked());
        txtStrDigit->setEnabled(!chkStrFull->isChecked());
        if (!txtStrDigit->isEnabled())
            txtStrDigit->clear();
        // The prefix goes with sequences in character columns. A prefix left from an earlier
        // choice is cleared when its box is not ticked.
        const bool prefix = c && IsCharType(c->DataType) && kind == stSeqNum;
        chkPrefix->setVisible(prefix);
        txtPrefix->setVisible(prefix);
        txtPrefix->setEnabled(chkPrefix->isChecked());
        if (!txtPrefix->isEnabled())
            txtPrefix->clear();
    }
    // Outside the block on purpose: FChanging is down again here, and with it still set nothing
    // would be stored.
    StoreRule();
}

// Writes the editor's state into the selected column and renews the rule and parameter texts of
// its list line. Does nothing while code fills the controls or when no column is selected. Rules
// take effect through FCols, so this has to run before they are checked, saved or used.
void TfrmDataGenerate::StoreRule()
{
    const int i = SelectedColumn();
    if (FChanging || i < 0)
        return;
    TColParams &c = FCols[i];
    const QString rule = cmbSetType->currentIndex() < 0 ? QString() : cmbSetType->currentText();
    // Removes the fields of the former rule first; the cases below set just those their own rule
    // uses.
    c.ClearRule();
    QString param;
    const TSetType kind = rule.isEmpty() ? stNone : kindOf(rule);
    const QString dateFmt = QStringLiteral("yyyy/MM/dd"), timeFmt = QStringLiteral("HH:mm:ss");
    switch (kind) {
    case stSeqNum:
    case stRandNum: {
        c.SetType = kind;
        c.NumFrom = txtNumFrom->ValueFloat();
        c.NumTo = kind == stRandNum ? txtNumTo->ValueFloat() : 0;
        c.Marume = txtMarume->ValueFloat();
        // isHidden tells whether the control itself was hidden. isVisible would also be false
        // while the options tab is not in front, and the tick would then be lost.
        c.StrFull = !chkNumFull->isHidden() && chkNumFull->isChecked();
        c.FlgPrefix = !chkPrefix->isHidden() && chkPrefix->isChecked();
        c.StrPrefix = c.FlgPrefix ? txtPrefix->text() : QString();
        if (IsNumberType(c.DataType))
            chkNumFull->setEnabled(false);
        // The list text is put together from the parts that are set: prefix "A", start 100 and
        // step 5 give "A + 100", the range sign and "(5)". A start and end of 0 are left out.
        if (c.FlgPrefix && !c.StrPrefix.isEmpty())
            param += c.StrPrefix + QStringLiteral(" + ");
        if (c.NumFrom != 0 || c.NumTo != 0)
            param += txtNumFrom->text() + QString::fromUtf8(qxwords::RangeSeparator) + txtNumTo->text();
        if (c.Marume != 0)
            param += QLatin1Char('(') + txtMarume->text() + QLatin1Char(')');
        break;
    }
    case stRandStr:
        c.SetType = kind;
        c.StrType = cmbStrType->currentIndex();
        c.StrFull = !chkStrFull->isHidden() && chkStrFull->isChecked();
        c.StrDigit = txtStrDigit->text();
        // Text columns have no length of their own to limit the strings, so a blank field stands
        // for 100. The field stays blank; the 100 is in the stored rule.
        if (IsTextType(c.DataType) && c.StrDigit.trimmed().isEmpty())
            c.StrDigit = QStringLiteral("100");
        param = cmbStrType->currentText();
        break;
    case stSeqDate:
    case stRandDate:
        c.SetType = kind;
        // Dates are kept as midnight of the day, so From and To compare by day alone.
        c.DateFrom = QDateTime(dtpDateFrom->date(), QTime(0, 0));
        c.DateTo = QDateTime(dtpDateTo->date(), QTime(0, 0));
        param = c.DateFrom.toString(dateFmt) + QString::fromUtf8(qxwords::RangeSeparator)
                + (kind == stRandDate ? c.DateTo.toString(dateFmt) : QString());
        break;
    case stSeqTime:
    case stRandTime:
        c.SetType = kind;
        // Times are carried on today's date. Both ends get the same day, so the From and To check
        // in InputCheck compares the times.
        c.DateFrom = QDateTime(QDate::currentDate(), dtpTimeFrom->time());
        c.DateTo = QDateTime(QDate::currentDate(), dtpTimeTo->time());
        param = c.DateFrom.toString(timeFmt) + QString::fromUtf8(qxwords::RangeSeparator)
                + (kind == stRandTime ? c.DateTo.toString(timeFmt) : QString());
        break;
    case stSeqDtTm:
    case stRandDtTm:
        c.SetType = kind;
        c.DateFrom = QDateTime(dtpDtDateFrom->date(), dtpDtTimeFrom->time());
        c.DateTo = QDateTime(dtpDtDateTo->date(), dtpDtTimeTo->time());
        param = c.DateFrom.toString(dateFmt + QLatin1Char(' ') + timeFmt) + QString::fromUtf8(qxwords::RangeSeparator)
                + (kind == stRandDtTm ? c.DateTo.toString(dateFmt + QLatin1Char(' ') + timeFmt) : QString());
        break;
    case stIn: {
        c.SetType = kind;
        QStringList lines;
        // A grid cell nobody has filled has no item and counts as empty. Blank entries at the end
        // are cut, those in between stay: "a", "", "b", "" is stored as "a", "", "b".
        for (int r = 0; r < grdIn->rowCount(); ++r)
            lines << (grdIn->item(r, 0) ? grdIn->item(r, 0)->text() : QString());
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        c.Variable = lines;
        param = TrimSpace(lines.join(QLatin1Char(',')));
        // Trailing commas are taken off the list text alone; the stored values are not touched.
        while (param.endsWith(QLatin1Char(',')))
            param.chop(1);
        break;
    }
    case stVar: {
        c.SetType = kind;
        const QString text = txtVar->toPlainText();
        // Splitting an empty text would give a list with one empty line, so no text is stored as
        // no lines.
        c.Variable = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        param = FixedValueText(c);
        break;
    }
    case stTemplate:
        c.SetType = kind;
        c.TemplateName1 = cmbTemplate1->currentText();
        c.TemplateName2 = cmbTemplate2->currentText();
        c.TemplateSep = txtTemplateSep->text();
        param = c.TemplateName1 + QLatin1Char(' ') + c.TemplateName2;
        break;
    case stMaster:
        c.SetType = kind;
        c.LinkColumn = PickedName(cmbColumn);
        param = c.LinkColumn;
        break;
    case stLink:
        c.SetType = kind;
        c.LinkOwner = PickedName(cmbLinkOwner);
        c.LinkTable = PickedName(cmbLinkTable);
        c.LinkColumn = PickedName(cmbLinkColumn);
        // Built from the back so that missing parts leave no dot behind: "app", "item" and "id"
        // give "app.item.id", and without the schema "item.id".
        param = c.LinkColumn;
        if (!c.LinkTable.isEmpty())
            param = c.LinkTable + QLatin1Char('.') + param;
        if (!c.LinkOwner.isEmpty())
            param = c.LinkOwner + QLatin1Char('.') + param;
        break;
    case stNone:
        break;
    }
    // A disabled ratio is stored as 0 whatever the spin box holds. A ratio of 20 adds " NULL20%"
    // to the list text.
    c.NullPar = updNull->isEnabled() ? updNull->value() : 0;
    if (c.NullPar != 0)
        param += QStringLiteral(" NULL") + QString::number(c.NullPar) + QLatin1Char('%');
    QTreeWidgetItem *item = lstColumn->topLevelItem(i);
    item->setText(colRule, rule);
    item->setText(colParam, param);
}

// Shows the message, takes the user to the place to correct and ends the action. The callers have
// no return after it, so they count on Abort() not coming back. Selecting the column also loads
// its rule into the editor; column -1 leaves the selection as it is.
void TfrmDataGenerate::failAt(const QString &text, QWidget *focus, int column, bool switchPage)
{
    ShowMsg(text, MB_ICONWARNING);
    if (switchPage)
        pagMain->setCurrentWidget(tabOption);
    if (column >= 0) {
        lstColumn->setCurrentItem(lstColumn->topLevelItem(column));
        lstColumn->topLevelItem(column)->setSelected(true);
    }
    if (focus)
        focus->setFocus();
    qxui::Abort();
}

// Checks the fixed values on the connection, as they are SQL written by the user and become part
// of the statement. Columns that do not go into the statement are skipped, and the first bad value
// ends the action.
void TfrmDataGenerate::CheckFixedValues()
{
    const TDataGenContext ctx = Context();
    for (int i = 0; i < FCols.size(); ++i) {
        const TColParams &c = FCols.at(i);
        if (c.SetType != stVar || !ColumnInStatement(c, ctx))
            continue;
        switch (CheckFixedValue(&FOwner->dbsMain, c)) {
        case TFixedValueCheck::Valid:
            break;
        case TFixedValueCheck::NotOneExpression:
            failAt(QStringLiteral("固定値として設定された値が無効です。\r\n一つの式ではありません。"), lstColumn, i);
            break;
        case TFixedValueCheck::Invalid:
            failAt(QStringLiteral("固定値として設定された値が無効です。"), lstColumn, i);
            break;
        }
    }
}

// Checks what can be told without running anything. It reads mostly FCols, so StoreRule has to
// come first. The first problem found ends it through failAt, which means later ones show up at
// the next try.
void TfrmDataGenerate::InputCheck()
{
    const TDataGenMode m = Mode();
    if (m == TDataGenMode::Normal && txtCount->ValueInt() < 1)
        failAt(QStringLiteral("作成件数を入力して下さい。"), txtCount);
    if (m == TDataGenMode::Parent) {
        for (TNameBox *box : {cmbMastOwner, cmbMastTable})
            if (const QString why = WhyNoName(box, QStringLiteral("親テーブルを指定して下さい。")); !why.isEmpty())
                failAt(why, box);
        if (txtCountFrom->ValueInt() < 1)
            failAt(QStringLiteral("作成件数を入力して下さい。"), txtCountFrom);
        if (txtCountTo->ValueInt() < 1)
            failAt(QStringLiteral("作成件数を入力して下さい。"), txtCountTo);
    }
    if (m == TDataGenMode::Update && FKeys.Primary.isEmpty())
        failAt(QStringLiteral("主キーのないテーブルのUPDATEは行えません。"), nullptr);
    // a name typed into the shown column's link boxes that names nothing is
    // said as such (kept with the column, it reads as no name at all)
    const int shown = SelectedColumn();
    // Typed text that names nothing is known to the boxes alone, so this can be checked for the
    // column now shown; the others are judged by their stored names in the loop below.
    if (shown >= 0 && FCols.at(shown).SetType == stLink)
        for (TNameBox *box : {cmbLinkOwner, cmbLinkTable, cmbLinkColumn})
            if (const QString why = WhyNoName(box, QString()); !why.isEmpty())
                failAt(why, box);
    const TDataGenContext ctx = Context();
    bool any = false;
    for (int i = 0; i < FCols.size(); ++i) {
        const TColParams &c = FCols.at(i);
        if (!ColumnInStatement(c, ctx))
            continue;
        any = true;
        auto fail = [&](const QString &text) { failAt(text, lstColumn, i); };
        switch (c.SetType) {
        case stSeqNum:
        case stRandNum:
            if (c.Length > 0) {
                // The upper limit for the digits before the decimal point: length 5 with scale 2
                // gives 10^3 = 1000, so a start of 1500 is refused. Columns without a length are
                // not checked.
                const double l = std::pow(10.0, c.Length - c.Scale);
                if (c.NumFrom > l)
                    fail(QStringLiteral("開始値の値が大きすぎます。"));
                if (c.SetType == stRandNum && c.NumTo > l)
                    fail(QStringLiteral("終了値の値が大きすぎます。"));
            }
            // A sequence with a step of 0 would put the same number into each row.
            if (c.SetType == stSeqNum && c.Marume == 0)
                fail(QStringLiteral("増分値が指定されていません。"));
            if (c.FlgPrefix && c.StrPrefix.isEmpty())
                fail(QStringLiteral("接頭句が指定されていません。"));
            break;
        case stRandStr:
            if (c.StrType < 0)
                fail(QStringLiteral("設定内容が指定されていません。"));
            // An empty length reads as 0 and passes. Text columns are left out, as StoreRule may
            // have given them 100 with no column length to compare with.
            if (!IsTextType(c.DataType) && c.StrDigit.toInt() > c.Length) {
                // The column is selected here and -1 handed to failAt, so that the editor already
                // shows this column's string page when the length field gets the focus.
                lstColumn->setCurrentItem(lstColumn->topLevelItem(i));
                failAt(QStringLiteral("指定した長さが列の長さを超えています。"), txtStrDigit, -1, false);
            }
            break;
        case stRandDate:
        case stRandTime:
        case stRandDtTm:
            if (c.DateFrom > c.DateTo)
                fail(QStringLiteral("From ＞ To の指定はできません。"));
            break;
        case stIn:
            if (c.Variable.isEmpty())
                fail(QStringLiteral("選択値が指定されていません。"));
            break;
        case stVar:
            if (TrimSpace(c.Variable.join(QLatin1Char('\n'))).isEmpty())
                fail(QStringLiteral("固定値が指定されていません。"));
            break;
        case stTemplate:
            if (c.TemplateName1.isEmpty() && c.TemplateName2.isEmpty())
                fail(QStringLiteral("テンプレートファイルが指定されていません。"));
            break;
        case stLink:
            if (c.LinkTable.isEmpty())
                fail(QStringLiteral("リンクテーブルが指定されていません。"));
            if (c.LinkColumn.isEmpty())
                fail(QStringLiteral("リンクテーブル列が指定されていません。"));
            break;
        case stMaster:
            if (c.LinkColumn.isEmpty())
                fail(QStringLiteral("マスターテーブル列が指定されていません。"));
            break;
        default:
            break;
        }
    }
    if (!any)
        failAt(QStringLiteral("いずれかの項目に設定値を指定して下さい。"), lstColumn);
}

// Stores the mode as the number of its enum value, and LoadSettings reads 1 as the parent mode and
// 2 as the update mode. Changing the enum's values would change the meaning of saved files.
void TfrmDataGenerate::SaveSettings()
{
    TDataGenSettings st;
    st.Mode = int(Mode());
    st.Count = txtCount->ValueInt();
    st.MastOwner = PickedName(cmbMastOwner);
    st.MastTable = PickedName(cmbMastTable);
    st.CountF = txtCountFrom->ValueInt();
    st.CountT = txtCountTo->ValueInt();
    const QString where = txtWhere->toPlainText();
    // Line ends are written as CR LF with one more at the end: two lines become "line1", CR LF,
    // "line2", CR LF. LoadSettings takes exactly one end off again, so the text comes back
    // unchanged; an empty condition stays empty.
    st.UpdWhere = where.isEmpty() ? QString() : QString(where).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QString error;
    // a file that cannot be written is said, and the old one stays
    if (!SaveDataGenSettings(SettingsPath(), st, FCols, &error))
        ShowMsg(error, MB_ICONWARNING);
}

// Takes the saved settings if there are some and the user wants them, else the default rules. A
// file that cannot be read also ends in the default rules. Either way each rule is then passed
// through the editor once.
void TfrmDataGenerate::LoadSettings()
{
    bool loaded = false;
    if (QFile::exists(SettingsPath())
        && ShowMsg(QStringLiteral("前回の設定値を読み込みますか？"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        loaded = true;
        TDataGenSettings st;
        st.Mode = int(Mode());
        QString error;
        const bool read = LoadDataGenSettings(SettingsPath(), st, FCols, &error);
        if (!read) {
            // nothing of a bad file is taken: the default rules instead
            ShowMsg(error, MB_ICONWARNING);
            loaded = false;
        } else {
            (st.Mode == 1 ? rdoParent : st.Mode == 2 ? rdoUpdate : rdoNormal)->setChecked(true);
            txtCount->setValueInt(st.Count);
            txtCountFrom->setValueInt(st.CountF);
            txtCountTo->setValueInt(st.CountT);
            SetPickedName(cmbMastOwner, st.MastOwner);
            SetPickedName(cmbMastTable, st.MastTable);
            QString where = st.UpdWhere;
            where.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (where.endsWith(QLatin1Char('\n')))
                where.chop(1);
            txtWhere->setPlainText(where);
            // The parent's columns have to be in their box before the rules pass through the
            // editor, or a saved parent column would not be found there and would be stored as
            // empty.
            ReloadParentColumns();
        }
        // Needed because setChecked sends no clicked signal. It also drops saved parent-value
        // rules when the mode is not the parent mode.
        ModeChanged();
    }
    // The start time for the default rules is cut to the second: 10:20:30.457 becomes 10:20:30.
    if (!loaded)
        SetDefaultRules(FCols, Context(), QDateTime::currentDateTime().addMSecs(-QTime::currentTime().msec()));
    // every rule through the editor, last to first: what it does not offer
    // the column is dropped and the list texts are written
    for (int i = FCols.size() - 1; i >= 0; --i) {
        lstColumn->setCurrentItem(lstColumn->topLevelItem(i));
        lstColumn->topLevelItem(i)->setSelected(true);
        // Called outright, because no selection signal comes when the line was the selected one
        // already. Going from last to first leaves the first column selected at the end.
        lstColumnSelectItem();
        StoreRule();
    }
}

void TfrmDataGenerate::Log(const QString &line)
{
    txtLog->appendPlainText(line);
}

// The order matters: the field being edited is finished and stored, the input checked, the user
// asked, and then the fixed values are tried. Settings are saved before the run, so they are kept
// even if the run fails.
void TfrmDataGenerate::btnExecClick()
{
    ExitActiveControl();
    StoreRule();
    InputCheck();
    const QString ask = Mode() == TDataGenMode::Update ? QStringLiteral("データを更新します。よろしいですか？")
                                                       : QStringLiteral("データを生成します。よろしいですか？");
    if (ShowMsg(ask, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CheckFixedValues();
    SaveSettings();
    fraData->hide();
    txtLog->show();
    pagMain->setCurrentWidget(tabResult);
    Execute();
}

void TfrmDataGenerate::Execute()
{
    const TDataGenMode mode = Mode();
    const bool update = mode == TDataGenMode::Update;
    qxui::BusyScope busy;
    txtLog->clear();
    // Lives as long as the run, since the hook below keeps a reference to it. Once ticked, later
    // failures go on without a question.
    bool ignore = false;
    Log(QStringLiteral("SQL 文の生成中..."));
    const TDataGenContext ctx = Context();
    // Has to come before the writer is built, so that the writer finds the templates' contents in
    // FCols.
    LoadTemplates(FCols, DataGenFolder());
    pg::Connection &conn = FOwner->dbsMain;
    const QString sql = update ? MakeUpdateSQL(FCols, ctx, TargetName()) : MakeInsertSQL(FCols, ctx, TargetName());
    TDataGenSources sources(&conn);
    sources.OpenLinkQueries(FCols);
    const TDataGenRowWriter writer(FCols, ctx);
    TDataGenRunHooks hooks;
    hooks.Log = [this](const QString &l) { Log(l); };
    hooks.AskContinue = [&](const QString &) {
        // Scrolls to the failure just logged, so that it can be read while the question is open.
        txtLog->verticalScrollBar()->setValue(txtLog->verticalScrollBar()->maximum());
        if (ignore)
            return true;
        const QString text = update ? QStringLiteral("データ更新中にエラーが発生しました。\r\n処理を継続しますか？")
                                    : QStringLiteral("データ生成中にエラーが発生しました。\r\n処理を継続しますか？");
        return ShowMsgCheck(text, MB_YESNO | MB_ICONWARNING, {{QStringLiteral("以降のエラーを無視する"), &ignore}}) == IDYES;
    };
    const QString endText = update ? QStringLiteral("データ更新処理が終了しました。")
                                   : QStringLiteral("データ作成処理が終了しました。");
    TDataGenRun run(&conn, qxOption.DataGenCommit, hooks);
    // An update has no COPY form. For inserts MakeCopySQL may also give nothing, and the rows then
    // go as single statements.
    run.Prepare(sql, update ? QString() : MakeCopySQL(FCols, ctx, TargetName()));
    Log(update ? QStringLiteral("データ更新開始") : QStringLiteral("データ生成開始"));
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    // Puts the main window's message back on every way out, exceptions included.
    struct Restore {
        ~Restore()
        {
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } restore;

    bool stopped = false;
    // Esc is looked for before a row when the window was last kept painted
    // some time ago: often enough to answer at once, rarely enough that the
    // look costs the rows nothing
    QElapsedTimer sincePoll;
    auto escape = [&] {
        // The first call finds the timer not started and looks at the key; after that calls within
        // 25 ms return without looking.
        if (sincePoll.isValid() && sincePoll.elapsed() < 25)
            return false;
        sincePoll.start();
        if (!IsEscapePressed())
            return false;
        // Rolls back the open batch before the loops end; batches committed earlier stay in the
        // table.
        run.Abort();
        stopped = true;
        return true;
    };
    // one row made and handed to the run: as COPY text where the rows go so
    QByteArray line;
    // The number n tells the writer which row it is making. It counts from 0 over the run in the
    // normal mode, but starts again at 0 for each parent row in the parent mode.
    auto row = [&](int n) {
        if (!run.UsesCopy())
            return run.Row(writer.Values(n, Random, &sources));
        line.clear();
        writer.AppendCopyRow(line, n, Random, &sources);
        return run.CopyRows(line, 1);
    };
    try {
        // The second thread gets the writer and the random source but not the sources, which work
        // on the connection this thread is using to send. So it serves just writers that need
        // nothing from them.
        if (mode == TDataGenMode::Normal && run.UsesCopy() && writer.SelfContained()) {
            // the rows are made on a thread of their own while the run sends
            // the ones made before
            TDataGenMaker maker(writer, Random, txtCount->ValueInt(), [] { qxui::pump(); });
            int rows = 0;
            while (!escape() && maker.Take(line, rows)) {
                // False means a failure was answered No. Leaving the block then stops the maker,
                // even with rows still waiting.
                if (!run.CopyRows(line, rows))
                    break;
            }
        } else if (mode == TDataGenMode::Normal) {
            const int count = txtCount->ValueInt();
            for (int n = 0; n < count; ++n) {
                if (escape() || !row(n))
                    break;
            }
        } else if (mode == TDataGenMode::Parent) {
            pg::Query master(&conn);
            master.setParamCreation(false);
            master.setSQL(ddl::genAllRowsSQL(ParentName()));
            master.open();
            // The master query is a local of this block and the sources hold a pointer to it, so
            // the pointer is taken back before the block ends.
            sources.SetMaster(&master);
            const int from = txtCountFrom->ValueInt(), to = txtCountTo->ValueInt();
            bool go = true;
            for (; go && !master.eof(); master.next()) {
                if (escape())
                    break;
                for (int i = 1; i <= to; ++i) {
                    // Makes each count between from and to equally likely. With 1 to 3: at i = 2
                    // the loop stops with chance 1/3, leaving one row; at i = 3 with chance 1/2 of
                    // the remaining 2/3, leaving two; else there are three, again 1/3. A to below
                    // from gives to rows.
                    if (i > from && Random.Below(to - i + 2) == 0)
                        break;
                    if (!row(i - 1)) {
                        // The break leaves the children of this parent only; the flag is what ends
                        // the outer loop as well.
                        go = false;
                        break;
                    }
                }
            }
            sources.SetMaster(nullptr);
        } else {
            pg::Query keys(&conn);
            keys.setParamCreation(false);
            // the user's condition stays inside this one statement
            keys.setSingleStatement(true);
            keys.setSQL(KeySelect(TargetName()));
            // A failure here comes mostly from the condition the user typed, so it gets a message
            // of its own after the server's text has been logged line by line. The Abort() then
            // leaves through the handlers below.
            try {
                keys.open();
            } catch (const pg::Error &e) {
                for (const QString &l : e.fullText().split(QLatin1Char('\n')))
                    Log(l);
                ShowMsg(QStringLiteral("エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。"), MB_ICONERROR);
                qxui::Abort();
            }
            for (int n = 0; !keys.eof(); keys.next(), ++n) {
                if (escape())
                    break;
                if (!run.Row(UpdateRowValues(writer, keys, n, sources)))
                    break;
            }
        }
        // After Esc the batch has been rolled back already. When a failure was answered No,
        // stopped is still false, so the good rows before it are finished and kept.
        if (!stopped)
            run.Finish();
    } catch (const pg::Error &e) {
        // Guarded, so that a rollback that fails too does not take the place of the first error.
        qxui::guarded([&] { run.Abort(); });
        // Esc while the server was busy: the statement was cancelled
        if (!e.isCancel() || conn.lost())
            throw;
        stopped = true;
    } catch (...) {
        qxui::guarded([&] { run.Abort(); });
        throw;
    }
    if (stopped) {
        Log(QString());
        Log(QString::fromUtf8(qxwords::Interrupted));
    }
    Log(QString());
    Log(endText);
    txtLog->verticalScrollBar()->setValue(txtLog->verticalScrollBar()->maximum());
}

// Takes the same steps in the same order as btnExecClick, the saving of the settings included, but
// shows the data frame in place of the log.
void TfrmDataGenerate::btnTestClick()
{
    ExitActiveControl();
    StoreRule();
    InputCheck();
    if (ShowMsg(QStringLiteral("データ生成のテストを行い、生成されるデータを表示します。\r\n(実際にテーブルにはデータは生成されません。)よろしいですか？"),
                MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CheckFixedValues();
    SaveSettings();
    txtLog->hide();
    fraData->show();
    TestRun();
}

// Makes up to 100 rows in a temporary table by the same statements as the real run, tries them on
// the table itself and shows them. The variable show turns false on each way that ends without
// data, and the tab is changed at the very end, so a failed test leaves the user on the page they
// were on.
void TfrmDataGenerate::TestRun()
{
    qxui::BusyScope busy;
    const TDataGenMode mode = Mode();
    pg::Connection &conn = FOwner->dbsMain;
    fraData->Close();
    // a template that cannot be read stops the test before anything is made
    LoadTemplates(FCols, DataGenFolder());
    // a temporary table of the table's shape: nothing the test writes can
    // reach the table or outlive the test
    const QString scratch = FTable.left(19) + QDateTime::currentDateTime().toString(QStringLiteral("MMddHHmmss"));
    const QString temp = ddl::scratchTableName(scratch, sqltext::NameCase::Quoted);
    FOwner->ExecuteSQL(ddl::scratchTableSQL(scratch, {FSchema, FTable}, conn.serverVersion(), sqltext::NameCase::Quoted));
    // Drops the temporary table on every way out, early returns and exceptions included. It is
    // declared after the table is made and before the sources and the run, so it acts only on a
    // table that exists and after those have been destroyed.
    struct Drop {
        TfrmObject *owner;
        QString scratch;
        ~Drop()
        {
            qxui::guarded([this] { owner->ExecuteSQL(ddl::dropScratchTableSQL(scratch, sqltext::NameCase::Quoted)); });
        }
    } drop{FOwner, scratch};

    const TDataGenContext ctx = Context();
    TDataGenSources sources(&conn);
    sources.OpenLinkQueries(FCols);
    const TDataGenRowWriter writer(FCols, ctx);
    // Set by the hook below and looked at by the loops, which do not use what Row returns.
    bool failed = false;
    TDataGenRunHooks hooks;
    hooks.AskContinue = [&](const QString &message) {
        failed = true;
        if (mode == TDataGenMode::Update)
            ShowMsg(QStringLiteral("テストに失敗しました。"), MB_ICONERROR);
        else
            ShowMsg(message, MB_ICONERROR);
        return false;
    };
    // With 0 the whole test is one batch, so no commit falls between its rows.
    TDataGenRun run(&conn, 0, hooks);
    bool show = true;
    try {
        if (mode == TDataGenMode::Normal) {
            run.Prepare(MakeInsertSQL(FCols, ctx, temp), MakeCopySQL(FCols, ctx, temp));
            // A count of 5000 is tested with 100 rows, a count of 30 with all 30.
            const int count = std::min(txtCount->ValueInt(), 100);
            for (int n = 0; n < count && !failed; ++n)
                run.Row(writer.Values(n, Random, &sources));
        } else if (mode == TDataGenMode::Parent) {
            run.Prepare(MakeInsertSQL(FCols, ctx, temp), MakeCopySQL(FCols, ctx, temp));
            pg::Query master(&conn);
            master.setParamCreation(false);
            master.setSQL(ddl::genAllRowsSQL(ParentName()));
            master.open();
            sources.SetMaster(&master);
            const int from = txtCountFrom->ValueInt(), to = txtCountTo->ValueInt();
            int made = 0;
            // The limit of 100 holds over all parent rows together, so the inner loop checks it
            // too.
            for (; !master.eof() && made < 100 && !failed; master.next()) {
                if (IsEscapePressed()) {
                    show = false;
                    break;
                }
                for (int i = 1; i <= to && made < 100 && !failed; ++i) {
                    // The same draw as in Execute, so the test shows the spread of child counts
                    // the real run would give.
                    if (i > from && Random.Below(to - i + 2) == 0)
                        break;
                    run.Row(writer.Values(i - 1, Random, &sources));
                    ++made;
                }
            }
            sources.SetMaster(nullptr);
        } else {
            // The update is tested on rows copied from the table. They have to be there before the
            // keys are read, and the user's condition is then applied to this copy and not to the
            // whole table.
            FOwner->ExecuteSQL(ddl::genScratchFillSQL(temp, TargetName(), 100, conn.serverVersion()));
            run.Prepare(MakeUpdateSQL(FCols, ctx, temp));
            pg::Query keys(&conn);
            keys.setParamCreation(false);
            // the user's condition stays inside this one statement
            keys.setSingleStatement(true);
            keys.setSQL(KeySelect(temp));
            keys.open();
            for (int n = 0; !keys.eof() && !failed; keys.next(), ++n) {
                if (IsEscapePressed()) {
                    show = false;
                    break;
                }
                run.Row(UpdateRowValues(writer, keys, n, sources));
            }
        }
        if (show)
            run.Finish();   // the last rows are answered here: a failure shows now
        else
            run.Abort();
        // a failing row ends the insert test without showing data; the
        // update test shows what it did
        if (failed && mode != TDataGenMode::Update)
            show = false;
    } catch (const pg::Error &e) {
        qxui::guarded([&] { run.Abort(); });
        // Esc while the server was busy ends the test without data
        if (!e.isCancel() || conn.lost())
            throw;
        show = false;
    } catch (...) {
        qxui::guarded([&] { run.Abort(); });
        throw;
    }
    // The rows made are tried on the table itself, under a block or
    // savepoint of their own that is rolled back: what the real run would
    // meet (foreign keys, CHECKs, keys the table holds, triggers) refuses
    // them here as well.
    if (show && mode != TDataGenMode::Update) {
        QStringList names;
        for (const TColParams &c : std::as_const(FCols))
            if (!c.Generated)
                names << c.ColumnName;
        conn.startTransaction();
        try {
            conn.execute(ddl::genTryScratchRowsSQL(TargetName(), temp, names, conn.serverVersion()));
        } catch (const pg::Error &e) {
            // Without a connection there is nothing to roll back. On the other ways out the
            // rollback has to run, or the tried rows would stay in an open transaction.
            if (conn.lost())
                throw;
            conn.rollback();
            // Esc ends the test quietly; other errors are shown, and in both cases no data
            // appears.
            if (e.isCancel())
                return;
            ShowMsg(e.fullText(), MB_ICONERROR);
            return;
        }
        conn.rollback();
    }
    if (!show)
        return;
    fraData->SetSQL(ddl::genAllRowsSQL(temp));
    fraData->Prepare();
    // Edits would go to the temporary table and be lost with it, so both grids are made read-only
    // before the data is opened.
    if (fraData->grdData1)
        fraData->grdData1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (fraData->grdData2)
        fraData->grdData2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fraData->Open();
    pagMain->setCurrentWidget(tabResult);
}
