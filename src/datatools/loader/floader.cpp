/*
 * Copies data between tables and the user's files with COPY, one page of the window for each
 * direction. The run button validates the page, asks the user, stores the fields in LoadOption and
 * builds one or more TCopyJob entries, which RunScript executes in order over the session's
 * connection while the log window shows them. The radio index on a page (0 tables, 1 columns, and
 * for an unload 2 query) decides which controls show and what the builders read. A change of
 * session resets both pages to table mode and reads the table list anew.
 */
#include "datatools/loader/floader.h"

#include "core/ui/qxnamebox.h"

#include "ddl/catalogpath.h"
#include "ddl/datatools.h"
#include "datatools/common/ftoolbase.h"
#include "datatools/common/listpair.h"
#include "datatools/common/toolargs.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "datatools/loader/copyfiles.h"
#include "datatools/loader/fcopylog.h"
#include "ddl/lookup.h"
#include "shell/options/qxradiogroup.h"
#include "platform/pg/pgcopy.h"
#include "platform/pg/pgquery.h"
#include "sqltext/sqllex.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/forms/qxforms.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxfileread.h"
#include "platform/text/qxtextfile.h"
#include "platform/ui/qxpagetabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSaveFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Besides being the title, this is what ShowWindow uses to find a loader already open for a
// session.
const QString kCaption = QStringLiteral("ロード");

// An editable schema or table box whose entries are read as it drops down;
// typed letters turn into lower case as the name-case option says.
TNameBox *newNameBox(QWidget *parent, const char *name)
{
    auto *box = new TNameBox(parent, TNameBox::Keys::Plain);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->LowerCaseTyping();
    return box;
}

// The suffix keeps the object names of the two list pairs apart: "To" gives lstSelectTo, lstAllTo
// and so on. The names are handed over by position, so their order matters.
QStringList pairNames(const char *suffix)
{
    const QString s = QString::fromLatin1(suffix);
    return {QStringLiteral("lstSelect") + s, QStringLiteral("lstAll") + s, QStringLiteral("btnAddAll") + s,
            QStringLiteral("btnAdd") + s,    QStringLiteral("btnDel") + s, QStringLiteral("btnDelAll") + s};
}

// Puts a label in column col and its edit in col + 1, so a caller has to keep two grid columns
// free. A maxLength of 0 leaves the edit's own limit; the delimiter, quote and escape fields pass
// 1.
TqxStrEdit *field(QWidget *parent, QGridLayout *grid, int row, int col, const char *name, const char *caption,
                  int maxLength = 0)
{
    auto *l = new QLabel(QString::fromUtf8(caption), parent);
    auto *e = new TqxStrEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    l->setBuddy(e);
    grid->addWidget(l, row, col);
    grid->addWidget(e, row, col + 1);
    return e;
}

// Spans the label and edit columns that field() uses, so the check boxes line up with the fields
// in the same grid.
QCheckBox *check(QWidget *parent, QGridLayout *grid, int row, int col, const char *name, const char *caption)
{
    auto *c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QLatin1String(name));
    grid->addWidget(c, row, col, 1, 2);
    return c;
}

// Reads the column names back from the chosen side of a list pair. Only the caption counts, and
// the order of the rows becomes the column order of the COPY.
QStringList listColumn(const TqxListView *list)
{
    QStringList out;
    for (int i = 0; i < list->ItemCount(); ++i)
        out << list->Item(i)->Caption();
    return out;
}

// The table (or query) of a failed COPY, from its first line.
QString copyTarget(const QString &statement)
{
    // Only the first line is looked at, so COPY "s"."t" gives "s"."t"; 5 is the length of the
    // keyword with its blank.
    QString first = TRunRecord::firstLine(statement);
    if (first.startsWith(QLatin1String("COPY ")))
        first = first.mid(5);
    return first;
}

} // namespace

// The column query's text is stored before build() wires up the table boxes, whose handlers run it
// through GetColumnList.
TfrmLoader::TfrmLoader(TfrmObject *AOwner) : TqxSessionForm(AOwner, kCaption), qrySQL(new pg::Query)
{
    setObjectName(QStringLiteral("frmLoader"));
    setWindowTitle(kCaption);
    g_strColumSQL = ddl::loaderColumnsSQL();
    build();
    BindQuery(qrySQL.get());
    FormCreated();
    SetFormImage(this, 9);
}

// FLog stays null until the first run, and deleting null does nothing.
TfrmLoader::~TfrmLoader()
{
    delete FLog;   // a window of its own, not a child
}

// Stacks the tool bar above the two pages. btnExecClick later tells the direction by comparing the
// current page with tabUnload, so the page pointers have to be kept.
void TfrmLoader::build()
{
    resize(743, 620);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    tolCmd = BuildToolBar(this, pnlName, btnExec, btnExit);
    v->addWidget(tolCmd);
    pagLoader = new QTabWidget(this);
    qxui::PageTabsLast(pagLoader, this);
    pagLoader->setObjectName(QStringLiteral("pagLoader"));
    tabUnload = buildUnloadPage();
    tabLoad = buildLoadPage();
    pagLoader->addTab(tabUnload, QStringLiteral("DB→ファイル"));
    pagLoader->addTab(tabLoad, QStringLiteral("ファイル→DB"));
    v->addWidget(pagLoader, 1);
    connect(btnExec, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnExecClick(); }); });
}

// Creates the page and wires its handlers. The fields do not get their values here; ShowWindow
// fills them once both pages exist.
QWidget *TfrmLoader::buildUnloadPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabUnload"));
    auto *v = new QVBoxLayout(page);
    auto *dirRow = new QHBoxLayout;
    auto *lblDir = new QLabel(QStringLiteral(" 保存先"), page);
    txtSaveDir = new TqxStrEdit(page);
    txtSaveDir->setObjectName(QStringLiteral("txtSaveDir"));
    lblDir->setBuddy(txtSaveDir);
    btnExpFile = new QToolButton(page);
    btnExpFile->setObjectName(QStringLiteral("btnExpFile"));
    btnExpFile->setText(QStringLiteral("..."));
    dirRow->addWidget(lblDir);
    dirRow->addWidget(txtSaveDir, 1);
    dirRow->addWidget(btnExpFile);
    v->addLayout(dirRow);
    // The order of these entries is the mode number that outputChanged, checkUnload and
    // UnloadScript test: 0 whole tables, 1 columns of one table, 2 a query.
    rdoOutput = new TqxRadioGroup(QStringLiteral("出力形式"),
                                  {QString::fromUtf8(qxwords::TableSelection), QStringLiteral("カラム指定"), QStringLiteral("クエリ作成")},
                                  page, 3);
    rdoOutput->setObjectName(QStringLiteral("rdoOutput"));
    v->addWidget(rdoOutput);
    grpColumnTo = new QGroupBox(QStringLiteral("カラム指定"), page);
    grpColumnTo->setObjectName(QStringLiteral("grpColumnTo"));
    auto *gc = new QHBoxLayout(grpColumnTo);
    cmbSchemaTo = newNameBox(grpColumnTo, "cmbSchemaTo");
    cmbTableTo = newNameBox(grpColumnTo, "cmbTableTo");
    gc->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), grpColumnTo));
    gc->addWidget(cmbSchemaTo, 1);
    gc->addWidget(new QLabel(QString::fromUtf8(qxwords::Table), grpColumnTo));
    gc->addWidget(cmbTableTo, 1);
    v->addWidget(grpColumnTo);
    // Page 0 holds the pair of lists and serves both the table and the column mode, page 1 holds
    // the query text; outputChanged switches by these indexes.
    pagOutput = new QStackedWidget(page);
    pagOutput->setObjectName(QStringLiteral("pagOutput"));
    listsTo = new TListPair(pagOutput, pairNames("To"), QString::fromUtf8(qxwords::TargetObjects),
                            QString::fromUtf8(qxwords::SelectableObjects));
    lstSelectTo = listsTo->lstSelect;
    lstAllTo = listsTo->lstAll;
    pagOutput->addWidget(listsTo->panel);
    txtQuery = new TqxMemo(pagOutput);
    txtQuery->setObjectName(QStringLiteral("txtQuery"));
    pagOutput->addWidget(txtQuery);
    v->addWidget(pagOutput, 1);

    auto *bottom = new QGridLayout;
    // The index goes unchanged into CopyOptions::Format, so the entries have to stay in the order
    // of the ddl format numbers, with CSV at ddl::CopyCSV.
    rdoFormatTo = new TqxRadioGroup(QString::fromUtf8(qxwords::Format),
                                    {QStringLiteral("TEXT"), QStringLiteral("CSV"), QStringLiteral("BINARY")}, page, 3);
    rdoFormatTo->setObjectName(QStringLiteral("rdoFormatTo"));
    bottom->addWidget(rdoFormatTo, 0, 0, 1, 2);
    lblEncodingTo = new QLabel(QString::fromUtf8(qxwords::Encoding), page);
    cmbEncodingTo = new QComboBox(page);
    cmbEncodingTo->setObjectName(QStringLiteral("cmbEncodingTo"));
    cmbEncodingTo->addItems(datatools::EncodingItems());
    lblEncodingTo->setBuddy(cmbEncodingTo);
    bottom->addWidget(lblEncodingTo, 1, 0);
    bottom->addWidget(cmbEncodingTo, 1, 1);
    txtDelimiterTo = field(page, bottom, 2, 0, "txtDelimiterTo", "列の区切り文字", 1);
    txtNullTo = field(page, bottom, 3, 0, "txtNullTo", "NULL値を表す文字列");
    chkOidTo = check(page, bottom, 4, 0, "chkOidTo", "OIDをコピーする");
    grpCSVTo = new QGroupBox(QStringLiteral("CSVパラメータ"), page);
    grpCSVTo->setObjectName(QStringLiteral("grpCSVTo"));
    auto *csv = new QGridLayout(grpCSVTo);
    chkHeaderTo = check(grpCSVTo, csv, 0, 0, "chkHeaderTo", "ヘッダ行を出力");
    chkForceQuote = check(grpCSVTo, csv, 1, 0, "chkForceQuote", "非NULL値を引用符で囲む");
    txtQuoteTo = field(grpCSVTo, csv, 2, 0, "txtQuoteTo", "引用符用文字", 1);
    txtEscapeTo = field(grpCSVTo, csv, 3, 0, "txtEscapeTo", "引用符の前の文字", 1);
    bottom->addWidget(grpCSVTo, 0, 2, 5, 1);
    v->addLayout(bottom);

    connect(rdoOutput, &TqxRadioGroup::Clicked, this, [this] { qxui::guarded([this] { outputChanged(); }); });
    // Hiding the group does not empty its fields; checkUnload therefore skips the quote and escape
    // tests unless CSV is chosen.
    connect(rdoFormatTo, &TqxRadioGroup::Clicked, this,
            [this](int i) { grpCSVTo->setVisible(i == ddl::CopyCSV); });
    // The entries are the catalog's names whole: the one picked is the one
    // copied, also beside another that differs only in blanks at its ends.
    cmbSchemaTo->OnDropDown = [this] {
        QStringList names;
        if (OwnerForm())
            OwnerForm()->GetSchemaInfo(names, false);
        SetNames(cmbSchemaTo, names);
    };
    // Reads the tables of the schema chosen at the moment the box drops down; without a session
    // there are no names to offer.
    cmbTableTo->OnDropDown = [this] {
        QStringList names;
        if (OwnerForm())
            OwnerForm()->GetObject(names, PickedName(cmbSchemaTo), QStringLiteral("TABLE"));
        SetNames(cmbTableTo, names);
    };
    // A new schema makes the table and its columns stale. Emptying the table box fires its own
    // handler, which does nothing for an empty text.
    connect(cmbSchemaTo, &QComboBox::currentTextChanged, this, [this] {
        cmbTableTo->setEditText(QString());
        listsTo->Clear();
    });
    // Runs for typed text as well as for a picked entry, so the columns are read again as the name
    // grows. Table mode takes its names from the list instead, hence the test for index 1.
    connect(cmbTableTo, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!t.isEmpty() && rdoOutput->ItemIndex() == 1)
            qxui::guarded([this] { GetColumnList(false); });
    });
    connect(btnExpFile, &QToolButton::clicked, this, [this] {
        qxui::DialogRequest r;
        r.kind = qxui::DialogKind::Folder;
        r.text = QString::fromUtf8(qxwords::ChooseOutput);
        r.parent = this;
        const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
        // With no path in the answer the folder already entered stays.
        if (!a.paths.isEmpty())
            txtSaveDir->setText(a.paths.first());
    });
    return page;
}

// Mirrors the unload page with two differences: there is no query mode, and the target is one
// table in either mode, so the schema and table boxes stay in view.
QWidget *TfrmLoader::buildLoadPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabLoad"));
    auto *v = new QVBoxLayout(page);
    auto *fileRow = new QHBoxLayout;
    auto *lblFile = new QLabel(QStringLiteral("データファイル"), page);
    txtDataFile = new TqxStrEdit(page);
    txtDataFile->setObjectName(QStringLiteral("txtDataFile"));
    lblFile->setBuddy(txtDataFile);
    btnDataFile = new QToolButton(page);
    btnDataFile->setObjectName(QStringLiteral("btnDataFile"));
    btnDataFile->setText(QStringLiteral("..."));
    fileRow->addWidget(lblFile);
    fileRow->addWidget(txtDataFile, 1);
    fileRow->addWidget(btnDataFile);
    v->addLayout(fileRow);
    rdoInput = new TqxRadioGroup(QStringLiteral("入力形式"), {QString::fromUtf8(qxwords::TableSelection), QStringLiteral("カラム指定")},
                                 page, 2);
    rdoInput->setObjectName(QStringLiteral("rdoInput"));
    v->addWidget(rdoInput);
    grpColumnFrom = new QGroupBox(QString::fromUtf8(qxwords::TableSelection), page);
    grpColumnFrom->setObjectName(QStringLiteral("grpColumnFrom"));
    auto *gc = new QHBoxLayout(grpColumnFrom);
    cmbSchemaFrom = newNameBox(grpColumnFrom, "cmbSchemaFrom");
    cmbTableFrom = newNameBox(grpColumnFrom, "cmbTableFrom");
    gc->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), grpColumnFrom));
    gc->addWidget(cmbSchemaFrom, 1);
    gc->addWidget(new QLabel(QString::fromUtf8(qxwords::Table), grpColumnFrom));
    gc->addWidget(cmbTableFrom, 1);
    v->addWidget(grpColumnFrom);
    listsFrom = new TListPair(page, pairNames("From"), QString::fromUtf8(qxwords::TargetObjects),
                              QString::fromUtf8(qxwords::SelectableObjects));
    lstSelectFrom = listsFrom->lstSelect;
    lstAllFrom = listsFrom->lstAll;
    // The list panel itself takes the role of the page, and inputChanged shows it only in column
    // mode.
    pagInput = listsFrom->panel;
    pagInput->setObjectName(QStringLiteral("pagInput"));
    // This pair only lists columns, so its heading is set once; the unload pair changes its
    // headings with the mode.
    listsFrom->SetColumns({{QStringLiteral("カラム"), 400}});
    v->addWidget(pagInput, 1);
    v->addStretch(0);

    auto *bottom = new QGridLayout;
    rdoFormatFrom = new TqxRadioGroup(QString::fromUtf8(qxwords::Format),
                                      {QStringLiteral("TEXT"), QStringLiteral("CSV"), QStringLiteral("BINARY")}, page, 3);
    rdoFormatFrom->setObjectName(QStringLiteral("rdoFormatFrom"));
    bottom->addWidget(rdoFormatFrom, 0, 0, 1, 2);
    lblEncodingFrom = new QLabel(QString::fromUtf8(qxwords::Encoding), page);
    cmbEncodingFrom = new QComboBox(page);
    cmbEncodingFrom->setObjectName(QStringLiteral("cmbEncodingFrom"));
    cmbEncodingFrom->addItems(datatools::EncodingItems());
    lblEncodingFrom->setBuddy(cmbEncodingFrom);
    bottom->addWidget(lblEncodingFrom, 1, 0);
    bottom->addWidget(cmbEncodingFrom, 1, 1);
    txtDelimiterFrom = field(page, bottom, 2, 0, "txtDelimiterFrom", "列の区切り文字", 1);
    txtNullFrom = field(page, bottom, 3, 0, "txtNullFrom", "NULL値を表す文字列");
    chkOidFrom = check(page, bottom, 4, 0, "chkOidFrom", "OIDをコピーする");
    grpCSVFrom = new QGroupBox(QStringLiteral("CSVパラメータ"), page);
    grpCSVFrom->setObjectName(QStringLiteral("grpCSVFrom"));
    auto *csv = new QGridLayout(grpCSVFrom);
    chkHeaderFrom = check(grpCSVFrom, csv, 0, 0, "chkHeaderFrom", "先頭行を無視");
    chkForceNotNull = check(grpCSVFrom, csv, 1, 0, "chkForceNotNull", "NULL値を空文字として読み込む");
    txtQuoteFrom = field(grpCSVFrom, csv, 2, 0, "txtQuoteFrom", "引用符用文字", 1);
    txtEscapeFrom = field(grpCSVFrom, csv, 3, 0, "txtEscapeFrom", "引用符の前の文字", 1);
    bottom->addWidget(grpCSVFrom, 0, 2, 5, 1);
    v->addLayout(bottom);

    connect(rdoInput, &TqxRadioGroup::Clicked, this, [this] { inputChanged(); });
    connect(rdoFormatFrom, &TqxRadioGroup::Clicked, this,
            [this](int i) { grpCSVFrom->setVisible(i == ddl::CopyCSV); });
    cmbSchemaFrom->OnDropDown = [this] {
        QStringList names;
        if (OwnerForm())
            OwnerForm()->GetSchemaInfo(names, false);
        SetNames(cmbSchemaFrom, names);
    };
    cmbTableFrom->OnDropDown = [this] {
        QStringList names;
        if (OwnerForm())
            OwnerForm()->GetObject(names, PickedName(cmbSchemaFrom), QStringLiteral("TABLE"));
        SetNames(cmbTableFrom, names);
    };
    connect(cmbSchemaFrom, &QComboBox::currentTextChanged, this, [this] {
        cmbTableFrom->setEditText(QString());
        listsFrom->Clear();
    });
    // The columns are read here only in column mode; in table mode LoadScript asks for them itself
    // when FORCE NOT NULL needs them.
    connect(cmbTableFrom, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!t.isEmpty() && rdoInput->ItemIndex() == 1)
            qxui::guarded([this] { GetColumnList(true); });
    });
    connect(btnDataFile, &QToolButton::clicked, this, [this] {
        qxui::DialogRequest r;
        r.kind = qxui::DialogKind::OpenFile;
        // The dialog is given the file already entered, and an answer without a path leaves the
        // field alone.
        r.fileName = txtDataFile->text();
        r.filter = QStringLiteral("データファイル(*.DAT *.dat);;すべてのファイル(*.*)");
        r.parent = this;
        const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
        if (!a.paths.isEmpty())
            txtDataFile->setText(a.paths.first());
    });
    return page;
}

// ---------------------------------------------------------------------------
// Opening and the session

TfrmLoader *TfrmLoader::ShowWindow(TfrmObject *AOwner, const QStringList &Schema, const QStringList &Table)
{
    // Without a session form there is nothing to copy from or to, so callers must be ready for
    // null.
    if (!AOwner)
        return nullptr;
    // A loader already open for this session is returned as it stands: its fields are not reset,
    // and Schema and Table are not added to its list.
    if (TfrmLoader *open = FindOpen<TfrmLoader>(kCaption, AOwner))
        return open;
    auto *w = new TfrmLoader(AOwner);
    // LoadOption holds the fields of the last confirmed run. The modes are stored there too but
    // not restored, since SetVersionItems sets both pages back to table mode.
    const TLoadOption &o = LoadOption;
    w->txtSaveDir->setText(o.SaveDir);
    // An index outside 0 to 2 falls back to 0, TEXT: a stored 1 gives CSV, a stored 7 gives TEXT.
    w->rdoFormatTo->SetItemIndex(o.FormatTo >= 0 && o.FormatTo <= 2 ? o.FormatTo : 0);
    // The Clicked handler applies the same rule later on; here the group has to match the restored
    // format before the window shows.
    w->grpCSVTo->setVisible(w->rdoFormatTo->ItemIndex() == ddl::CopyCSV);
    // The box is not editable, so a stored encoding that is not among its entries leaves the
    // selection as it was.
    w->cmbEncodingTo->setCurrentText(o.EncodingTo);
    w->txtDelimiterTo->setText(o.DelimiterTo);
    w->txtNullTo->setText(o.NullTo);
    w->chkOidTo->setChecked(o.OidTo);
    w->chkHeaderTo->setChecked(o.HeaderTo);
    w->chkForceQuote->setChecked(o.ForceQuote);
    w->txtQuoteTo->setText(o.QuoteTo);
    w->txtEscapeTo->setText(o.EscapeTo);
    w->txtDataFile->setText(o.DataFile);
    w->rdoFormatFrom->SetItemIndex(o.FormatFrom >= 0 && o.FormatFrom <= 2 ? o.FormatFrom : 0);
    w->grpCSVFrom->setVisible(w->rdoFormatFrom->ItemIndex() == ddl::CopyCSV);
    w->cmbEncodingFrom->setCurrentText(o.EncodingFrom);
    w->txtDelimiterFrom->setText(o.DelimiterFrom);
    w->txtNullFrom->setText(o.NullFrom);
    w->chkOidFrom->setChecked(o.OidFrom);
    w->chkHeaderFrom->setChecked(o.HeaderFrom);
    w->chkForceNotNull->setChecked(o.ForceNotNull);
    w->txtQuoteFrom->setText(o.QuoteFrom);
    w->txtEscapeFrom->setText(o.EscapeFrom);
    w->pagLoader->setCurrentWidget(w->tabUnload);
    w->FillDBNames();
    w->SelectSession(AOwner);   // version items and the table list
    w->FOpened = true;
    // Added after SelectSession, because setting up the session also prepares the list these rows
    // go into. The schema is the caption and the table the first sub-item, the layout UnloadScript
    // reads back; value(i) gives an empty name if Table is the shorter list.
    for (int i = 0; i < Schema.size(); ++i)
        w->lstSelectTo->AddItem(Schema.at(i), {Table.value(i)});
    w->listsTo->Reconcile(2);
    w->LoadWindowSize();
    w->show();
    return w;
}

void TfrmLoader::Register()
{
    // The main window's entry opens the loader with no tables chosen, and does nothing without a
    // session.
    RegisterMainEntry(QStringLiteral("actAdminLoad"), [](const TMainEntryArgs &args) {
        if (args.Owner)
            ShowWindow(args.Owner, {}, {});
    });
    // The object list's command hands over the selected objects; when SelectedObjects returns
    // false no window opens.
    TObjectListPart::RegisterCommand(QStringLiteral("actLoad"), [](TObjectListPart *part) {
        auto *s = dynamic_cast<TfrmObject *>(part);
        QStringList schemas, tables;
        if (SelectedObjects(s, schemas, tables))
            ShowWindow(s, schemas, tables);
    });
}

// The version items come first because they put the unload page in table mode, and the list read
// next is laid out for that mode.
void TfrmLoader::SessionChanged(TfrmObject *Old)
{
    Q_UNUSED(Old);
    SetVersionItems();
    qxui::guarded([this] { ReadTableList(); });
}

void TfrmLoader::SetVersionItems()
{
    // With no session both numbers are 0, which hides the encoding boxes and disables the OID
    // boxes. They serve different tests: DBVer decides on the encoding, the connection's server
    // version on the OIDs.
    TfrmObject *s = OwnerForm();
    const int ver = s ? s->DBVer : 0;
    const int server = s ? s->dbsMain.serverVersion() : 0;
    for (QWidget *w : {static_cast<QWidget *>(cmbEncodingTo), static_cast<QWidget *>(lblEncodingTo),
                       static_cast<QWidget *>(cmbEncodingFrom), static_cast<QWidget *>(lblEncodingFrom)})
        w->setVisible(ver >= 90100);
    // Tables have no OIDs from release 12 on: nothing to copy.
    chkOidTo->setEnabled(server > 0 && server < 120000);
    // Disabling leaves the tick itself alone, so a tick restored from LoadOption can stay on a
    // disabled box; the script builders test isEnabled() as well.
    chkOidFrom->setEnabled(server > 0 && server < 120000);
    // Names picked in the old session may not exist in the new one, so both pages return to table
    // mode. The controls are then set by hand to what outputChanged shows for mode 0, leaving the
    // table list to SessionChanged.
    rdoOutput->SetItemIndex(0);
    rdoInput->SetItemIndex(0);
    grpColumnTo->hide();
    chkOidTo->show();
    pagOutput->setCurrentIndex(0);
    inputChanged();
    cmbSchemaFrom->setEditText(QString());
    cmbTableFrom->setEditText(QString());
}

void TfrmLoader::ReadTableList()
{
    qxui::WaitCursor wait;
    // The two headings are set on each read because column mode uses the same pair with a single
    // one.
    listsTo->SetColumns({{QString::fromUtf8(qxwords::Schema), 200}, {QString::fromUtf8(qxwords::Table), 200}});
    if (!OwnerForm())
        return;
    // Field 0 is the schema and field 1 the table, matching the two headings. The query object
    // comes from the session form, so it is read but not deleted here.
    pg::Query *q = OwnerForm()->OpenSQL(ddl::allTablesSQL());
    lstAllTo->BeginUpdate();
    for (; !q->eof(); q->next())
        lstAllTo->AddItem(q->fields(0).asString(), {q->fields(1).asString()});
    lstAllTo->EndUpdate();
}

void TfrmLoader::GetColumnList(bool Load)
{
    qxui::WaitCursor wait;
    TListPair *pair = Load ? listsFrom : listsTo;
    // The old columns go first, so a missing session or a failed query cannot leave another
    // table's columns to choose from.
    pair->Clear();
    if (!OwnerForm())
        return;
    const QString schema = Load ? PickedName(cmbSchemaFrom) : PickedName(cmbSchemaTo);
    const QString table = Load ? PickedName(cmbTableFrom) : PickedName(cmbTableTo);
    // The names travel as the query's two values, schema before table. Of each row listColumn
    // later reads back only the caption, the column name.
    pg::Query *q = OwnerForm()->OpenSQL(g_strColumSQL, {schema, table});
    pair->lstAll->BeginUpdate();
    for (; !q->eof(); q->next())
        pair->lstAll->AddItem(q->fields(0).asString(), {q->fields(1).asString()});
    pair->lstAll->EndUpdate();
}

// The three branches each set the group, the OID box and the stacked page in full, because the
// mode being left is not known here.
void TfrmLoader::outputChanged()
{
    const int mode = rdoOutput->ItemIndex();
    if (mode == 0) {
        grpColumnTo->hide();
        chkOidTo->show();
        pagOutput->setCurrentIndex(0);
        ReadTableList();
    } else if (mode == 1) {
        {
            // Blocked so that clearing the boxes does not run their handlers, which would clear
            // the lists in between or read columns for a name about to go.
            const QSignalBlocker b1(cmbSchemaTo), b2(cmbTableTo);
            cmbSchemaTo->clear();
            cmbTableTo->clear();
            cmbSchemaTo->setEditText(QString());
            cmbTableTo->setEditText(QString());
        }
        // The shared list pair changes from schema and table to a single heading before columns
        // are read into it.
        listsTo->SetColumns({{QStringLiteral("カラム"), 400}});
        grpColumnTo->show();
        chkOidTo->show();
        pagOutput->setCurrentIndex(0);
    } else {
        // A query's result has no OIDs, so the box goes out of view; UnloadScript passes the query
        // mode on when it makes the option lines.
        chkOidTo->hide();
        grpColumnTo->hide();
        // The query starts empty when this mode is picked, so text typed earlier is not kept.
        txtQuery->clear();
        pagOutput->setCurrentIndex(1);
    }
}

void TfrmLoader::inputChanged()
{
    {
        // With the signals blocked the schema handler does not clear the list, so column mode
        // clears it explicitly below.
        const QSignalBlocker b1(cmbSchemaFrom), b2(cmbTableFrom);
        cmbSchemaFrom->setEditText(QString());
        cmbTableFrom->setEditText(QString());
    }
    const bool columns = rdoInput->ItemIndex() == 1;
    if (columns)
        listsFrom->Clear();
    // In table mode there are no columns to choose and the panel is hidden, while the schema and
    // table boxes stay in use under another title.
    pagInput->setVisible(columns);
    grpColumnFrom->setTitle(columns ? QStringLiteral("カラム指定") : QString::fromUtf8(qxwords::TableSelection));
}

// ---------------------------------------------------------------------------
// Running

namespace {

// Returns false in every case, so a check can end with return refuse(...). The page is brought to
// the front before the focus is set, as a field on a hidden page could not show it.
bool refuse(QTabWidget *pages, QWidget *page, QWidget *focus, const QString &text)
{
    ShowMsg(text, MB_ICONWARNING);
    pages->setCurrentWidget(page);
    focus->setFocus();
    return false;
}

// A blank field passes, since it means the server's default: an empty text and "," are accepted,
// "あ" is refused.
bool notOneByte(const TqxStrEdit *e)
{
    return !TrimSpace(e->text()).isEmpty() && !loader::IsSingleByte(e->text());
}

} // namespace

void TfrmLoader::btnExecClick()
{
    // Both branches go the same way: check the fields, ask, store them, run. LoadOption is written
    // only after the user has said yes, so a refused run leaves the remembered values as they
    // were.
    if (pagLoader->currentWidget() == tabUnload) {
        if (!checkUnload())
            return;
        // MB_DEFBUTTON2 makes No the default, so a stray Enter does not start writing files.
        if (ShowMsg(QStringLiteral("データベースの内容をファイルに書き込みます。よろしいですか？"),
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
            != IDYES)
            return;
        TfrmObject *s = OwnerForm();
        // the folder is the user's own, on this machine
#ifdef Q_OS_WIN
        const bool slashFolder = false;
#else
        const bool slashFolder = true;
#endif
        // Completed before it is stored and before ExecUnload, as UnloadScript joins file names
        // straight onto this text: /tmp/out becomes /tmp/out/, and table a of schema public then
        // goes to /tmp/out/public.a.dat.
        txtSaveDir->setText(loader::CompleteFolder(txtSaveDir->text(), slashFolder, s ? s->DBVer : 0));
        TLoadOption &o = LoadOption;
        o.SaveDir = txtSaveDir->text();
        o.Output = rdoOutput->ItemIndex();
        o.FormatTo = rdoFormatTo->ItemIndex();
        o.EncodingTo = cmbEncodingTo->currentText();
        o.DelimiterTo = txtDelimiterTo->text();
        o.NullTo = txtNullTo->text();
        o.OidTo = chkOidTo->isChecked();
        o.HeaderTo = chkHeaderTo->isChecked();
        o.ForceQuote = chkForceQuote->isChecked();
        o.QuoteTo = txtQuoteTo->text();
        o.EscapeTo = txtEscapeTo->text();
        ExecUnload();
    } else {
        if (!checkLoad())
            return;
        // COPY adds the rows to those the table already has, so the question defaults to No here
        // as well.
        if (ShowMsg(QStringLiteral("ファイルの内容をデータベースに読み込みます。よろしいですか？"),
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
            != IDYES)
            return;
        TLoadOption &o = LoadOption;
        o.DataFile = txtDataFile->text();
        o.Input = rdoInput->ItemIndex();
        o.FormatFrom = rdoFormatFrom->ItemIndex();
        o.EncodingFrom = cmbEncodingFrom->currentText();
        o.DelimiterFrom = txtDelimiterFrom->text();
        o.NullFrom = txtNullFrom->text();
        o.OidFrom = chkOidFrom->isChecked();
        o.HeaderFrom = chkHeaderFrom->isChecked();
        o.ForceNotNull = chkForceNotNull->isChecked();
        o.QuoteFrom = txtQuoteFrom->text();
        o.EscapeFrom = txtEscapeFrom->text();
        ExecLoad();
    }
}

// Stops at the first problem, in the order folder, source, characters, so the user gets one
// message at a time. The source tests follow the mode, as the controls of the other modes may be
// hidden.
bool TfrmLoader::checkUnload()
{
    const int mode = rdoOutput->ItemIndex();
    const bool csv = rdoFormatTo->ItemIndex() == ddl::CopyCSV;
    QTabWidget *p = pagLoader;
    if (TrimSpace(txtSaveDir->text()).isEmpty())
        return refuse(p, tabUnload, txtSaveDir, QStringLiteral("保存先ディレクトリ名を入力して下さい。"));
    // The focus goes to the list of available objects, where the user has to choose, not to the
    // empty selection.
    if (mode == 0 && lstSelectTo->ItemCount() == 0)
        return refuse(p, tabUnload, lstAllTo, QStringLiteral("オブジェクトを選択して下さい。"));
    if (mode == 1) {
        // WhyNoName gives an empty text when the box holds a usable name, otherwise the message to
        // show.
        if (const QString why = WhyNoName(cmbSchemaTo, QStringLiteral("スキーマを選択して下さい。")); !why.isEmpty())
            return refuse(p, tabUnload, cmbSchemaTo, why);
        if (const QString why = WhyNoName(cmbTableTo, QString::fromUtf8(qxwords::ChooseTable)); !why.isEmpty())
            return refuse(p, tabUnload, cmbTableTo, why);
    }
    if (mode == 1 && lstSelectTo->ItemCount() == 0)
        return refuse(p, tabUnload, lstAllTo, QString::fromUtf8(qxwords::ChooseColumn));
    if (mode == 2 && TrimSpace(txtQuery->text()).isEmpty())
        return refuse(p, tabUnload, txtQuery, QStringLiteral("クエリを入力して下さい。"));
    if (notOneByte(txtDelimiterTo))
        return refuse(p, tabUnload, txtDelimiterTo, QStringLiteral("列の区切り文字は1バイト文字を入力して下さい。"));
    // The quote and escape fields count only for CSV; with another format they are hidden, and the
    // user could not see what was refused.
    if (csv && notOneByte(txtQuoteTo))
        return refuse(p, tabUnload, txtQuoteTo, QStringLiteral("引用符用文字は1バイト文字を入力して下さい。"));
    if (csv && notOneByte(txtEscapeTo))
        return refuse(p, tabUnload, txtEscapeTo, QStringLiteral("引用符の前の文字は1バイト文字を入力して下さい。"));
    return true;
}

// Needs a schema and a table in both modes, unlike the unload check, because a load goes into one
// table either way. Whether the file can be read is found out only by loadFrom.
bool TfrmLoader::checkLoad()
{
    const int mode = rdoInput->ItemIndex();
    const bool csv = rdoFormatFrom->ItemIndex() == ddl::CopyCSV;
    QTabWidget *p = pagLoader;
    if (TrimSpace(txtDataFile->text()).isEmpty())
        return refuse(p, tabLoad, txtDataFile, QStringLiteral("データファイルを選択して下さい。"));
    if (const QString why = WhyNoName(cmbSchemaFrom, QStringLiteral("スキーマを選択して下さい。")); !why.isEmpty())
        return refuse(p, tabLoad, cmbSchemaFrom, why);
    if (const QString why = WhyNoName(cmbTableFrom, QString::fromUtf8(qxwords::ChooseTable)); !why.isEmpty())
        return refuse(p, tabLoad, cmbTableFrom, why);
    if (mode == 1 && lstSelectFrom->ItemCount() == 0)
        return refuse(p, tabLoad, lstAllFrom, QString::fromUtf8(qxwords::ChooseColumn));
    if (notOneByte(txtDelimiterFrom))
        return refuse(p, tabLoad, txtDelimiterFrom, QStringLiteral("列の区切り文字は1バイト文字を入力して下さい。"));
    if (csv && notOneByte(txtQuoteFrom))
        return refuse(p, tabLoad, txtQuoteFrom, QStringLiteral("引用符用文字は1バイト文字を入力して下さい。"));
    if (csv && notOneByte(txtEscapeFrom))
        return refuse(p, tabLoad, txtEscapeFrom, QStringLiteral("引用符の前の文字は1バイト文字を入力して下さい。"));
    return true;
}

// Reads the controls and turns them into jobs, one for each table or a single one for a query. No
// data is copied yet, though the catalog is asked which tables are partitioned or have OIDs.
QVector<TfrmLoader::TCopyJob> TfrmLoader::UnloadScript()
{
    TfrmObject *s = OwnerForm();
    const int ver = s ? s->DBVer : 0;
    const int server = s ? s->dbsMain.serverVersion() : 0;
    const int mode = rdoOutput->ItemIndex();
    ddl::CopyOptions o;
    o.Format = rdoFormatTo->ItemIndex();
    o.Encoding = cmbEncodingTo->currentText();
    o.Delimiter = txtDelimiterTo->text();
    o.Null = txtNullTo->text();
    // From release 12 on the box is disabled, and a tick left in it must not count.
    o.Oids = chkOidTo->isEnabled() && chkOidTo->isChecked();
    o.Header = chkHeaderTo->isChecked();
    o.Quote = txtQuoteTo->text();
    o.Escape = txtEscapeTo->text();
    o.ForceQuote = chkForceQuote->isChecked();
    const QStringList options = ddl::copyOptionLines(o, true, mode == 2, ver, server);
    const QString dir = txtSaveDir->text();
    QVector<TCopyJob> script;
    if (mode == 0 || mode == 1) {
        QVector<ddl::ObjectRef> tables;
        // Table mode takes schema and table from each chosen row; column mode yields exactly one
        // table, named in the boxes.
        if (mode == 0)
            for (int i = 0; i < lstSelectTo->ItemCount(); ++i)
                tables.push_back({lstSelectTo->Item(i)->Caption(), lstSelectTo->Item(i)->SubItem(0)});
        else
            tables.push_back({PickedName(cmbSchemaTo), PickedName(cmbTableTo)});
        // An empty list stands for the whole table, so table mode passes no columns on.
        const QStringList columns = mode == 1 ? listColumn(lstSelectTo) : QStringList();
        // A partitioned table is read through a query (its partitions'
        // rows, in the same file format); it has no OIDs to copy.
        const QVector<bool> partitioned = s ? ddl::partitionedTables(s->dbsMain, tables) : QVector<bool>(tables.size());
        // The options for a partitioned table are made as for a query even though the user chose a
        // table, since its statement is one.
        const QStringList queryOptions = ddl::copyOptionLines(o, true, true, ver, server);
        // Nor has a table made without OIDs, which COPY refuses OIDS for.
        const QVector<bool> withOids =
            o.Oids && s ? ddl::tablesWithOids(s->dbsMain, tables) : QVector<bool>(tables.size(), o.Oids);
        // The choice is made for each table: if only the first of two tables has OIDs, the first
        // gets options and the second optionsWithoutOids, instead of the second copy being
        // refused.
        ddl::CopyOptions noOids = o;
        noOids.Oids = false;
        const QStringList optionsWithoutOids = ddl::copyOptionLines(noOids, true, false, ver, server);
        // tables, partitioned and withOids belong together by index, so they must keep the same
        // order.
        for (int i = 0; i < tables.size(); ++i) {
            const ddl::ObjectRef &t = tables.at(i);
            const QString file = loader::UnloadFileName(dir, t.schema, t.name);
            // The target is named here because targetOf would otherwise take it from the first
            // line of the statement, and this one wraps the table in a SELECT. The final true sets
            // WholeTable, which makes RunScript hold a WholeRowsRead during the copy.
            if (partitioned.value(i))
                script.push_back({ddl::copySelectToStatement(t, columns, queryOptions), file,
                    sqltext::quoteCatalogIdent(t.schema, sqltext::NameCase::Quoted) + QLatin1Char('.')
                        + sqltext::quoteCatalogIdent(t.name, sqltext::NameCase::Quoted), true});
            else
                script.push_back({ddl::copyTableToStatement(t, columns, withOids.value(i) ? options : optionsWithoutOids),
                                  file, QString(), true});
        }
    } else {
        // How backslashes in literals are read decides where a literal ends, and so whether a
        // semicolon belongs to it or closes the query.
        const bool scs = s ? s->dbsMain.standardConformingStrings() : true;
        // A query has no table to name its file, so query.dat goes through GetUniqueFileName,
        // while a table's file keeps its fixed name and replaces an earlier one.
        script.push_back({ddl::copyQueryToStatement(ddl::copyQueryLines(txtQuery->text(), scs), options),
                          GetUniqueFileName(dir + QStringLiteral("query.dat")), QString()});
    }
    return script;
}

// Makes the single job of a load; the file is only named here and opened later by loadFrom.
TfrmLoader::TCopyJob TfrmLoader::LoadScript()
{
    TfrmObject *s = OwnerForm();
    const int ver = s ? s->DBVer : 0;
    const int server = s ? s->dbsMain.serverVersion() : 0;
    const int mode = rdoInput->ItemIndex();
    const QString schema = PickedName(cmbSchemaFrom);
    const QString table = PickedName(cmbTableFrom);
    ddl::CopyOptions o;
    o.Format = rdoFormatFrom->ItemIndex();
    o.Encoding = cmbEncodingFrom->currentText();
    o.Delimiter = txtDelimiterFrom->text();
    o.Null = txtNullFrom->text();
    // OIDS only into a table that has OIDs: COPY refuses it for any other
    o.Oids = chkOidFrom->isEnabled() && chkOidFrom->isChecked()
             && (!s || ddl::tablesWithOids(s->dbsMain, {{schema, table}}).value(0));
    o.Header = chkHeaderFrom->isChecked();
    o.Quote = txtQuoteFrom->text();
    o.Escape = txtEscapeFrom->text();
    o.ForceNotNull = chkForceNotNull->isChecked();
    const QStringList columns = mode == 1 ? listColumn(lstSelectFrom) : QStringList();
    // FORCE NOT NULL needs its columns by name. In column mode these are the chosen ones; in table
    // mode they are read from the catalog, so the option covers the whole table.
    if (o.Format == ddl::CopyCSV && o.ForceNotNull) {
        if (mode == 1) {
            o.NotNullColumns = columns;
        } else if (s) {
            pg::Query *q = s->OpenSQL(g_strColumSQL, {schema, table});
            for (; !q->eof(); q->next())
                o.NotNullColumns << q->fields(0).asString();
        }
    }
    // The option lines are made here, after NotNullColumns is filled, as lines made earlier would
    // lack the names.
    return {ddl::copyTableFromStatement({schema, table}, columns, ddl::copyOptionLines(o, false, false, ver, server)),
            txtDataFile->text(), QString()};
}

void TfrmLoader::ExecUnload()
{
    // RunScript returns true only for a run without errors or a stop whose end was not already
    // told, so this message does not follow a failure.
    if (RunScript(UnloadScript(), true))
        ShowMsg(QStringLiteral("処理を完了しました。"), MB_ICONINFORMATION);
}

void TfrmLoader::ExecLoad()
{
    // The result is left unused: a successful load is told by the log alone, failures by
    // RunScript.
    RunScript({LoadScript()}, false);
}

namespace {

// One unload: the data into a file of its own beside the target, which
// takes the target's name once every byte is written. Returns the rows.
qint64 unloadInto(pg::Connection *conn, const QString &sql, const QString &path)
{
    // If copyOut throws, this object goes away uncommitted: the partial data is dropped and a file
    // already at path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw qxtext::FileError(QStringLiteral("ファイルを作成できません: %1\n%2").arg(path, file.errorString()));
    // the disk keeps up while the rows come, so the commit's sync at the
    // end is short
    qxtext::WriteBehind behind(file);
    const qint64 rows = pg::copyOut(conn, sql, [&](const char *data, int size) {
        // fromRawData does not copy, so the bytes have to be written out before this callback
        // returns.
        qxtext::writeAll(&file, QByteArray::fromRawData(data, size), path);
        behind.wrote();
    });
    // Reached only after copyOut has returned without an error, so a cancelled copy does not take
    // the target's name.
    behind.commit(path);
    return rows;
}

// One load. Only a regular file is read, opened without blocking: a named
// pipe would hold the program in its opening and a device never ends. What
// is refused is refused before the statement goes to the server.
qint64 loadFrom(pg::Connection *conn, const QString &sql, const QString &path)
{
    const std::unique_ptr<QFile> file = qxtext::openRegularFile(path);
    // The data is asked for piece by piece, up to size bytes at a time. A read of 0 means the end
    // of the file; a negative one is an error and must not pass for the end, so it throws.
    return pg::copyIn(conn, sql, [&](char *buffer, qint64 size) {
        const qint64 got = file->read(buffer, size);
        if (got < 0)
            throw qxtext::FileError(QString::fromUtf8(qxwords::CannotReadFile).arg(path, file->errorString()));
        return got;
    });
}

// What shows while one COPY runs, and only then (not while the log waits
// for the user at a failure): the table in the status bar with the way to
// stop it and, for an unload, the wait cursor.
class Copying
{
public:
    // Cursor is true for an unload only; for a load FWait stays empty and the cursor is left
    // alone.
    Copying(const QString &Target, bool Cursor)
    {
        if (Cursor)
            FWait.emplace();
        qxui::setStatusText(Target + QStringLiteral(" をコピーしています... [ESC]キーを押すと処理を中断"));
    }
    // Also runs when a copy throws, and before the catch block does, so the status text is gone by
    // the time the log waits in GoOn.
    ~Copying() { qxui::setStatusText(QString()); }
    // A copy's destructor would clear the status text while the first object is still in use.
    Copying(const Copying &) = delete;
    Copying &operator=(const Copying &) = delete;

private:
    std::optional<qxui::WaitCursor> FWait;
};

} // namespace

// Runs the jobs one after another and returns true only if all went through and the user has not
// been told of the end yet. A job that fails does not undo earlier ones. An early end of the loop
// goes through stop(), so the record accounts for the jobs that never ran.
bool TfrmLoader::RunScript(const QVector<TCopyJob> &Jobs, bool Unload)
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return false;
    // Made at the first run and kept for later ones; the destructor deletes it.
    if (!FLog)
        FLog = new TfrmCopyLog();
    FLog->Start();
    // what the run did with each table: its log's end, the message of a
    // run whose window has gone, the status bar and the failure message
    // are written from it
    TRunRecord record(TRunRecord::Copies);
    const auto targetOf = [](const TCopyJob &job) {
        return job.Target.isEmpty() ? copyTarget(job.Statement.join(QLatin1Char('\n'))) : job.Target;
    };
    bool lost = false;
    // firstNotRun is i when the current job was not started and i + 1 when it was. With five jobs
    // and a stop after a failure at index 2, indexes 3 and 4 go into NotRun, while index 2 is in
    // Failed.
    const auto stop = [&](int firstNotRun) {
        record.Stopped = true;
        for (int i = firstNotRun; i < Jobs.size(); ++i)
            record.NotRun << targetOf(Jobs.at(i));
    };
    for (int i = 0; i < Jobs.size(); ++i) {
        const TCopyJob &job = Jobs.at(i);
        // Tested twice for each job: here for what the user did during the previous copy, and
        // again after Statement, which lets the buttons work between copies.
        if (FLog->Abandoned()) {
            stop(i);
            break;
        }
        const QString sql = job.Statement.join(QLatin1Char('\n'));
        const QString target = targetOf(job);
        FLog->Statement(job.File, job.Statement, i > 0);
        if (FLog->Abandoned()) {
            stop(i);
            break;
        }
        const auto failed = [&](const QString &why) {
            record.Failed << TRunRecord::failureLine(target, why);
        };
        try {
            qint64 rows = 0;
            {
                // The inner block ends the status text, the wait cursor and the WholeRowsRead
                // before the outcome is logged. Being declared later, whole is destroyed ahead of
                // shown.
                Copying shown(target, Unload);
                std::optional<ddl::WholeRowsRead> whole;
                if (Unload && job.WholeTable)
                    whole.emplace(s->dbsMain);
                rows = Unload ? unloadInto(&s->dbsMain, sql, job.File) : loadFrom(&s->dbsMain, sql, job.File);
            }
            FLog->Done(rows);
            record.Done << target;
            // Skips the question after the catch blocks, which is for failed jobs only.
            continue;
        } catch (const pg::ConnectionLost &e) {
            // the user was told when the link was found lost
            FLog->Failed(CleanMessageText(e.fullText()));
            failed(e.message());
            // Keeps the end of the run from showing the failure a second time. The remaining jobs
            // need the same connection and are not tried.
            lost = true;
            stop(i + 1);
            break;
        } catch (const pg::Error &e) {
            FLog->Failed(CleanMessageText(e.fullText()));
            // A cancel counts as Cancelled rather than Failed, but only while the connection is
            // alive; one that comes with a lost link is recorded as a failure below.
            if (e.isCancel() && !s->dbsMain.lost()) {
                // stopped by the user: the rest is not copied
                record.Cancelled = target;
                stop(i + 1);
                break;
            }
            failed(e.message());
            // The remaining jobs would fail on the same dead connection, so the run ends without
            // asking.
            if (s->dbsMain.lost()) {
                stop(i + 1);
                break;
            }
        } catch (const qxtext::FileError &e) {
            FLog->Failed(e.message());
            // A file message can hold a line break, as the one in unloadInto does, and the failure
            // list wants one line for each job.
            failed(e.message().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
        // with the stop box ticked a failure waits for the user's word
        // on the copies left
        if (i + 1 < Jobs.size() && !FLog->GoOn()) {
            // The question is not put after the last job, where nothing is left to decide. Job i
            // is already in Failed, so the rest starts at i + 1.
            stop(i + 1);
            break;
        }
    }
    // closed by the user before the run's end (while a COPY waited, between
    // two, or at a failure): the message of the end tells it
    const bool told = FLog->Finish(record);
    // The loader stays here until the log is closed, and only then shows a message of its own.
    FLog->WaitProc();
    // told means the end of the run has already been reported, lost that the user knows of the
    // broken connection; another message would repeat it.
    if (told || lost)
        return false;
    // A run without errors can still have been stopped with jobs left, which is no success.
    if (record.Errors() == 0)
        return !record.Stopped;
    // Reached with at least one error; the failure lines collected in the record follow the
    // heading.
    ShowMsg((QStringList{QStringLiteral("COPY に失敗しました。")} + record.Failed).join(QStringLiteral("\r\n")), MB_ICONWARNING);
    return false;
}

void TfrmLoader::LoadWindowSize()
{
    // The default size repeats the one in build(). The key has to be the same as in
    // SaveWindowSize, or the saved size would not be found again.
    LoadToolWindowSize(this, QStringLiteral("LOADER"), 743, 620);
}

void TfrmLoader::SaveWindowSize()
{
    SaveToolWindowSize(this, QStringLiteral("LOADER"));
}
