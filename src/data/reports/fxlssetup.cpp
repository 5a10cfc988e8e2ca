/*
 * Edits the report definitions, one file to a tab: kind, name, form file, body position and three
 * grids of items placed by row and column. LoadReportList rebuilds the tabs from the definition
 * names and LoadDefinition fills the fields from the current tab's file; SaveDefinition checks the
 * fields, writes the file and removes that of a former name. FChanged drives the buttons and the
 * question about unsaved edits, FLoading mutes the handlers while code moves tabs or fills fields,
 * and FTab remembers the tab whose data the fields hold. A change of tab or a close asks about
 * pending edits before they are dropped.
 */
#include "data/reports/fxlssetup.h"

#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "shell/edit/qxmainentry.h"
#include "shell/usercmd/fusrcmd.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxtoolkeys.h"
#include "shell/controls/qxgrid.h"
#include "core/options/qxreg.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_text.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The order is that of the entries in cmbDataType, whose index is used directly as an index here.
// Entry 0 is also the kind for which the output type box is disabled.
const TqxRepData kKinds[3] = {rtObject, rtTable, rtView};
std::function<void()> s_reportListHook;

// The grids hold this text and not the key itself; rowsOf turns it back into a key with
// GetXlsKeyIndex on the same column 0.
QString label(TqxRepData d)
{
    return ReportKeyTable[d][0];
}

QString layoutKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\XLSSETUP");
}

// Text that is not a whole number counts as 0, which CheckDefinition refuses: " 12 " gives 12,
// while "", "abc" and "1.5" give 0.
int intOf(const QString &s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

TfrmXLSSetup::TfrmXLSSetup(QWidget *AOwner) : TqxForm(AOwner, false)
{
    setObjectName(QStringLiteral("frmXLSSetup"));
    setWindowTitle(QStringLiteral("レポート定義"));
    resize(592, 426);
    auto *layout = new QVBoxLayout(this);
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto act = [this](const char *name, const QString &caption, const QString &hint, int image) {
        QAction *a = tolCmd->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        qxui::setImage(a, image);
        return a;
    };
    actOk = act("actOk", QString::fromUtf8(qxwords::RegisterCaption), QStringLiteral("レポート定義を登録します。"), 15);
    actAdd = act("actAdd", QString::fromUtf8(qxwords::AddCaption), QStringLiteral("レポートを追加します。"), 39);
    actDelete = act("actDelete", QString::fromUtf8(qxwords::DeleteCaption), QStringLiteral("選択中のレポートを削除します。"), 40);
    actRefresh = act("actRefresh", QString::fromUtf8(qxwords::RevertCaption), QStringLiteral("編集前の状態に戻します。"), 16);
    actExit = act("actExit", QString::fromUtf8(qxwords::ExitCaption), QStringLiteral("編集を中断し画面を閉じます。"), 42);
    layout->addWidget(tolCmd);
    // Alt with a button's letter runs it wherever the focus is in the
    // window, an open cell or the name field included, and types nothing
    qxui::ToolBarKeys(this, {tolCmd});

    tabReport = new QTabBar(this);
    tabReport->setObjectName(QStringLiteral("tabReport"));
    layout->addWidget(tabReport);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("定義タイプ"), this), 0, 0);
    cmbDataType = new TqxComboBox(this);
    cmbDataType->setObjectName(QStringLiteral("cmbDataType"));
    cmbDataType->setMaxVisibleItems(20);
    for (TqxRepData k : kKinds)
        cmbDataType->addItem(label(k));
    // Adding the first entry to an empty combo box selects it, so the selection is taken away
    // again: no kind is chosen until a definition or the user sets one.
    cmbDataType->setCurrentIndex(-1);
    form->addWidget(cmbDataType, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Excel定義名"), this), 0, 2);
    txtName = new TqxStrEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    form->addWidget(txtName, 0, 3);
    form->addWidget(new QLabel(QString::fromUtf8(qxwords::FormFile), this), 1, 0);
    auto *file = new QHBoxLayout;
    txtXlsFile = new TqxStrEdit(this);
    txtXlsFile->setObjectName(QStringLiteral("txtXlsFile"));
    btnXLSFile = new QToolButton(this);
    btnXLSFile->setObjectName(QStringLiteral("btnXLSFile"));
    btnXLSFile->setText(QStringLiteral("..."));
    file->addWidget(txtXlsFile, 1);
    file->addWidget(btnXLSFile);
    form->addLayout(file, 1, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("明細開始位置"), this), 2, 0);
    txtBodyTop = new TqxNumEdit(this);
    txtBodyTop->setObjectName(QStringLiteral("txtBodyTop"));
    form->addWidget(txtBodyTop, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("明細行数"), this), 2, 2);
    txtBodyCount = new TqxNumEdit(this);
    txtBodyCount->setObjectName(QStringLiteral("txtBodyCount"));
    form->addWidget(txtBodyCount, 2, 3);
    rdoOutputType = new QGroupBox(QStringLiteral(" 複数データ出力時 "), this);
    rdoOutputType->setObjectName(QStringLiteral("rdoOutputType"));
    auto *ol = new QHBoxLayout(rdoOutputType);
    grpOutputType = new QButtonGroup(this);
    auto *r0 = new QRadioButton(QStringLiteral("別ファイル"), rdoOutputType);
    auto *r1 = new QRadioButton(QStringLiteral("別シート"), rdoOutputType);
    // The ids 0 and 1 are the values stored as the definition's outputType, so they must keep
    // their meaning for files already written.
    grpOutputType->addButton(r0, 0);
    grpOutputType->addButton(r1, 1);
    r0->setChecked(true);
    ol->addWidget(r0);
    ol->addWidget(r1);
    form->addWidget(rdoOutputType, 3, 0, 1, 4);
    layout->addLayout(form);

    auto *areas = new QHBoxLayout;
    auto *grpHeader = new QGroupBox(QStringLiteral(" 見出部 "), this);
    auto *bodyPanel = new QSplitter(Qt::Vertical, this);
    auto *grpBody1 = new QGroupBox(QStringLiteral(" 明細部1 "), bodyPanel);
    auto *grpBody2 = new QGroupBox(QStringLiteral(" 明細部2 "), bodyPanel);
    grdHeaderCol = makeGrid(grpHeader, QStringLiteral("grdHeaderCol"), 0, 156);
    grdBodyCol1 = makeGrid(grpBody1, QStringLiteral("grdBodyCol1"), 1, 153);
    grdBodyCol2 = makeGrid(grpBody2, QStringLiteral("grdBodyCol2"), 2, 153);
    areas->addWidget(grpHeader, 1);
    areas->addWidget(bodyPanel, 1);
    layout->addLayout(areas, 1);

    // A failed check leaves SaveDefinition by an exception, so the list is not reloaded and the
    // typed values stay. After a successful save the reload gives the tabs their current names and
    // selects the first one.
    connect(actOk, &QAction::triggered, this, [this] {
        qxui::guarded([this] {
            SaveDefinition();
            LoadReportList();
        });
    });
    connect(actAdd, &QAction::triggered, this, [this] {
        qxui::guarded([this] {
            // addTab and setCurrentIndex may both send currentChanged; with FLoading set its
            // handler stays out, and FTab is moved by hand. LoadDefinition then blanks the fields,
            // as the tab has no name in its data. It also resets FChanged, so setChanged has to
            // come last.
            FLoading = true;
            // a definition without a file yet: its tab shows the name being
            // typed, "新規" until there is one
            const int i = tabReport->addTab(QString());
            captionNewTab(i);
            tabReport->setCurrentIndex(i);
            FTab = i;
            FLoading = false;
            LoadDefinition();
            setChanged();
        });
    });
    connect(actDelete, &QAction::triggered, this, [this] {
        qxui::guarded([this] {
            if (tabReport->currentIndex() < 0)
                return;
            if (ShowMsgFmt(QStringLiteral("この%sを削除しますか？"), {QStringLiteral("Excel定義")},
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return;
            QFile::remove(xlsdef::fileOf(tabName(tabReport->currentIndex())));
            LoadReportList();
        });
    });
    connect(actRefresh, &QAction::triggered, this, [this] {
        qxui::guarded([this] {
            if (ShowMsg(QString::fromUtf8(qxwords::RevertAllChanges), MB_YESNO | MB_ICONQUESTION) == IDYES)
                LoadReportList();
        });
    });
    // closing asks about unsaved edits first
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    // The strip has already moved when this signal comes, so FTab is what still tells which tab
    // the fields belong to. It moves on once tabChanging agrees, and then the new tab's file is
    // loaded.
    connect(tabReport, &QTabBar::currentChanged, this, [this](int to) {
        if (FLoading || to == FTab)
            return;
        qxui::guarded([&] {
            if (tabChanging(to)) {
                FTab = to;
                LoadDefinition();
            }
        });
    });
    // activated comes for the user's choice alone, so setting the kind in LoadDefinition does not
    // raise the question about losing the items.
    connect(cmbDataType, QOverload<int>::of(&QComboBox::activated), this, [this] { cmbDataTypeSelect(); });
    for (QLineEdit *e : {static_cast<QLineEdit *>(txtName), static_cast<QLineEdit *>(txtXlsFile),
                         static_cast<QLineEdit *>(txtBodyTop), static_cast<QLineEdit *>(txtBodyCount)})
        connect(e, &QLineEdit::textChanged, this, [this] { setChanged(); });
    // A tab with a name in its data keeps showing that name, the one of its file, while another is
    // typed; a tab without one follows the typing.
    connect(txtName, &QLineEdit::textChanged, this, [this] {
        const int tab = tabReport->currentIndex();
        if (tab >= 0 && tabName(tab).isEmpty())
            captionNewTab(tab);
    });
    connect(grpOutputType, &QButtonGroup::idClicked, this, [this] { setChanged(); });
    connect(btnXLSFile, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnXLSFileClick(); }); });
    updateActions();
}

// Builds one grid with its bar of four actions. The index (0 heading, 1 first body, 2 second body)
// picks the object names, the slot in gridActions and the list of items offered.
TqxStringGrid *TfrmXLSSetup::makeGrid(QGroupBox *group, const QString &name, int index, int itemWidth)
{
    auto *l = new QVBoxLayout(group);
    auto *bar = new QToolBar(group);
    auto *g = new TqxStringGrid(group);
    g->setObjectName(name);
    g->setColCount(3);
    g->setFixedCols(0);
    g->setFixedRows(1);
    // Row 0 is the header and the last row is a blank one for appending, so an empty grid has two
    // rows. The row checks in gridAction and updateActions rely on this.
    g->setRowCount(2);
    g->setHeader({QString::fromUtf8(qxwords::Row), QString::fromUtf8(qxwords::Digits), QStringLiteral("表示項目")});
    g->setColWidths(0, 50);
    g->setColWidths(1, 50);
    g->setColWidths(2, itemWidth);
    g->setEditStyles(2, geDropList);
    // every cell takes typing, the editor always open over the current one
    g->setOptions(g->Options() | goEditing);
    g->setGridMode(geAccess);
    const char *prefix[3] = {"Header", "Body1", "Body2"};
    struct A {
        const char *name;
        const char *caption;
        int image;
    } acts[4] = {{"Add", qxwords::Add, 39}, {"Delete", qxwords::Delete, 40}, {"Up", qxwords::MoveUp, 35}, {"Down", qxwords::MoveDown, 36}};
    for (int w = 0; w < 4; ++w) {
        QAction *a = bar->addAction(QString::fromUtf8(acts[w].caption));
        a->setObjectName(QStringLiteral("act%1%2").arg(QLatin1String(prefix[index]), QLatin1String(acts[w].name)));
        a->setToolTip(a->text());
        qxui::setImage(a, acts[w].image);
        // The position w is at once the place in acts, the place in gridActions and the case
        // number in gridAction; reordering one means reordering all three.
        connect(a, &QAction::triggered, this, [this, index, w] { gridAction(index, w); });
        gridActions[index] << a;
    }
    l->addWidget(bar);
    l->addWidget(g, 1);
    // The list is worked out when it is asked for, so it follows the kind chosen at that moment.
    // The two number columns get an empty list.
    g->OnGetPickListitems = [this, index](int ACol, int, QStringList &Items) {
        Items.clear();
        if (ACol != 2)
            return;
        for (TqxRepData d : itemsFor(index))
            Items << label(d);
    };
    // Text entered in the last row uses up the blank append row, so a new one is added below;
    // blanks alone add nothing.
    g->OnSetEditText = [this](TqxStringGrid *grid, int, int ARow, const QString &Value) {
        if (ARow == grid->RowCount() - 1 && !Value.trimmed().isEmpty())
            grid->setRowCount(grid->RowCount() + 1);
        if (!FLoading && (FChanged || grid->IsChanged()))
            setChanged();
    };
    // a cell being typed into is an edit already: 登録 stores it
    g->OnEditChange = [this](TqxStringGrid *, int, int, const QString &) { setChanged(); };
    // Which row actions are possible depends on the current row, so the buttons are worked out
    // again whenever it moves.
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateActions(); });
    return g;
}

void TfrmXLSSetup::ShowWindow()
{
    // The destructor runs on each way out of this function, also when loading throws, so the
    // report menus are rebuilt in any case. Being declared before the dialog, it is destroyed
    // after it, when the dialog has done its last file work.
    struct Rebuild {
        ~Rebuild()
        {
            if (s_reportListHook)
                s_reportListHook();
        }
    } rebuild;
    // On the stack, so closing must not delete it: SaveLayout still reads the geometry and column
    // widths after exec returns.
    TfrmXLSSetup dlg(frmMain);
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    qxui::setWindowImage(&dlg, 44);
    dlg.LoadLayout();
    dlg.LoadReportList();
    qxui::Dialogs::exec(&dlg);
    dlg.SaveLayout();
}

void TfrmXLSSetup::Register()
{
    // "レポート定義の登録(&R)" of the main window's report menu opens the editor
    RegisterMainEntry(QStringLiteral("actToolReportSetup"), [](const TMainEntryArgs &) { ShowWindow(); });
    // and the report menus follow the definition files afterwards
    SetReportListHook([] { usercmd::SetReportList(); });
}

void TfrmXLSSetup::SetReportListHook(std::function<void()> hook)
{
    s_reportListHook = std::move(hook);
}

// The name is kept as the tab's data because the caption can differ from it: "A&B" is shown from
// the text "A&&B", and a new tab shows a word that is no name. Empty data marks a definition that
// has no file yet.
QString TfrmXLSSetup::tabName(int tab) const
{
    return tabReport->tabData(tab).toString();
}

QString TfrmXLSSetup::tabCaption(const QString &name)
{
    // a tab would take "&" for a mnemonic
    return QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void TfrmXLSSetup::captionNewTab(int tab)
{
    // The name field belongs to the current tab, so its text must not be used for another one;
    // other unnamed tabs get the word for new.
    const QString typed = tab == tabReport->currentIndex() ? txtName->text().trimmed() : QString();
    tabReport->setTabText(tab, typed.isEmpty() ? QString::fromUtf8(qxwords::New) : tabCaption(typed));
}

int TfrmXLSSetup::KindIndex() const
{
    return cmbDataType->currentIndex();
}

// The choices depend on the grid and the kind together; without a kind there is no valid index
// into kKinds and the list is empty.
QVector<TqxRepData> TfrmXLSSetup::itemsFor(int grid) const
{
    const int k = KindIndex();
    if (k < 0)
        return {};
    switch (grid) {
    case 0:
        return xlsdef::headerItems(kKinds[k]);
    case 1:
        return xlsdef::bodyItems(kKinds[k]);
    default:
        return xlsdef::body2Items(kKinds[k]);
    }
}

void TfrmXLSSetup::setChanged()
{
    // Filling the fields sends the same textChanged signals as typing, so a load would otherwise
    // mark itself as an edit.
    if (FLoading)
        return;
    FChanged = true;
    updateActions();
}

void TfrmXLSSetup::updateActions()
{
    const bool tab = tabReport->currentIndex() >= 0;
    // Edits make registering and reverting possible and block adding and deleting, so a pending
    // definition is settled before the tabs are changed that way.
    actOk->setEnabled(FChanged);
    actAdd->setEnabled(!FChanged);
    actDelete->setEnabled(tab && !FChanged);
    actRefresh->setEnabled(FChanged);
    const TqxStringGrid *grids[3] = {grdHeaderCol, grdBodyCol1, grdBodyCol2};
    for (int i = 0; i < 3; ++i) {
        const TqxStringGrid *g = grids[i];
        if (!g || gridActions[i].size() < 4)
            continue;
        const int r = g->Row();
        // With 5 rows, row 0 is the header, 1 to 3 are items and 4 is the append row. On row 4 all
        // four actions are off; among the items Up works on 2 and 3, Down on 1 and 2, so no item
        // trades places with the header or the append row.
        const bool appendRow = r >= g->RowCount() - 1;
        gridActions[i][0]->setEnabled(!appendRow);
        gridActions[i][1]->setEnabled(!appendRow);
        gridActions[i][2]->setEnabled(r > 1 && !appendRow);
        gridActions[i][3]->setEnabled(r >= 1 && r < g->RowCount() - 2);
    }
}

// Carries out the button with position "what" on the current row of one grid. The move cases set
// the current row to where the item went, so pressing again carries the same item further.
void TfrmXLSSetup::gridAction(int grid, int what)
{
    TqxStringGrid *grids[3] = {grdHeaderCol, grdBodyCol1, grdBodyCol2};
    TqxStringGrid *g = grids[grid];
    const int r = g->Row();
    // The header and the append row take no action. As the append row cannot be deleted, a grid
    // keeps its blank last row whatever is removed.
    if (r < 1 || r >= g->RowCount() - 1)
        return;
    switch (what) {
    case 0:
        g->InsertRow(r);
        g->setRow(r);
        break;
    case 1:
        g->DeleteRow(r);
        break;
    case 2:
        if (r > 1) {
            g->MoveRow(r, r - 1);
            g->setRow(r - 1);
        }
        break;
    case 3:
        if (r < g->RowCount() - 2) {
            g->MoveRow(r, r + 1);
            g->setRow(r + 1);
        }
        break;
    }
    setChanged();
}

void TfrmXLSSetup::clearGrid(TqxStringGrid *g)
{
    // Shrinking to two rows keeps whatever was in row 1, so its three cells are blanked as well.
    g->setRowCount(2);
    for (int c = 0; c < 3; ++c)
        g->setCells(c, 1, QString());
    g->Save();
}

void TfrmXLSSetup::addRow(TqxStringGrid *g, const xlsdef::Item &item)
{
    // The item goes into the blank last row and the grid grows by one: with 2 rows the item is
    // written to row 1, the count becomes 3 and row 2 is the new append row. This needs the last
    // row to be free on entry.
    const int r = g->RowCount() - 1;
    g->setRowCount(r + 2);
    g->setCells(0, r, QString::number(item.row));
    g->setCells(1, r, QString::number(item.col));
    g->setCells(2, r, item.empty ? QString() : label(item.name));
}

// Reads the grid back into definition items in their order on screen. A row with a blank item text
// is left out even if it has numbers, which also drops the append row.
QVector<xlsdef::Item> TfrmXLSSetup::rowsOf(TqxStringGrid *g) const
{
    QVector<xlsdef::Item> out;
    for (int r = 1; r < g->RowCount(); ++r) {
        const QString text = g->Cells(2, r).trimmed();
        if (text.isEmpty())
            continue;
        xlsdef::Item it;
        it.name = GetXlsKeyIndex(text, 0);
        it.row = intOf(g->Cells(0, r));
        it.col = intOf(g->Cells(1, r));
        out << it;
    }
    return out;
}

void TfrmXLSSetup::LoadReportList()
{
    // Removing and adding tabs changes the current one several times; with FLoading set none of
    // these steps asks about edits or loads a file. The one load comes at the end, for the first
    // tab, or blanks the fields when there are no definitions. It discards pending edits, which is
    // what the revert button uses it for.
    FLoading = true;
    while (tabReport->count())
        tabReport->removeTab(0);
    for (const QString &n : xlsdef::names())
        tabReport->setTabData(tabReport->addTab(tabCaption(n)), n);
    if (tabReport->count())
        tabReport->setCurrentIndex(0);
    FTab = tabReport->currentIndex();
    FLoading = false;
    LoadDefinition();
}

void TfrmXLSSetup::LoadDefinition()
{
    FLoading = true;
    // The destructor finishes the load on each return and on a throw, so a file that cannot be
    // read does not leave FLoading set and edits unnoticed. Saving the name field records the
    // loaded name, which SaveDefinition later compares to detect a rename. updateActions comes
    // last because it reads the flags set before it.
    struct Done {
        TfrmXLSSetup *w;
        ~Done()
        {
            w->FLoading = false;
            w->txtName->Save();
            w->FChanged = false;
            w->rdoOutputType->setEnabled(w->KindIndex() != 0);
            w->updateActions();
        }
    } done{this};
    // Everything is blanked before the file is read, so a new tab or an unreadable file shows an
    // empty form and not the values of the tab before.
    txtName->clear();
    txtXlsFile->clear();
    txtBodyTop->setText(QStringLiteral("0"));
    txtBodyCount->setText(QStringLiteral("0"));
    grpOutputType->button(0)->setChecked(true);
    cmbDataType->setCurrentIndex(-1);
    FKindSnapshot = -1;
    for (TqxStringGrid *g : {grdHeaderCol, grdBodyCol1, grdBodyCol2})
        clearGrid(g);
    const int tab = tabReport->currentIndex();
    // a new definition's tab left unsaved shows no name it never got
    for (int i = 0; i < tabReport->count(); ++i)
        if (i != tab && tabName(i).isEmpty())
            captionNewTab(i);
    // For a new definition the recorded name is then empty, so its first save has no old file to
    // remove.
    if (tab < 0 || tabName(tab).isEmpty())
        return;
    xlsdef::Definition def;
    try {
        def = xlsdef::load(xlsdef::fileOf(tabName(tab)));
    } catch (const xlsdef::FormatError &e) {
        // A version problem goes on as an exception to the guarded caller; another format problem
        // is reported here and leaves the form blank.
        if (e.versionProblem())
            throw qxui::Error(QString::fromUtf8(qxwords::UnsupportedFileVersion));
        ShowMsg(QString::fromUtf8(qxwords::UnknownFileFormat), MB_ICONERROR);
        return;
    }
    txtName->setText(tabName(tab));
    txtXlsFile->setText(def.xlsFile);
    txtBodyTop->setText(QString::number(def.bodyTop));
    txtBodyCount->setText(QString::number(def.bodyCount));
    // There are buttons for 0 and 1 alone; for another number in the file button() returns null
    // and the default 0 set above stays.
    if (QAbstractButton *b = grpOutputType->button(def.outputType))
        b->setChecked(true);
    // A file without a type, or with one that is not in kKinds, ends with no kind selected, and
    // CheckDefinition then asks for one before saving.
    int kind = -1;
    if (!def.typeEmpty)
        for (int i = 0; i < 3; ++i)
            if (kKinds[i] == def.type)
                kind = i;
    cmbDataType->setCurrentIndex(kind);
    FKindSnapshot = kind;
    for (const xlsdef::Item &it : def.header)
        addRow(grdHeaderCol, it);
    for (const xlsdef::Item &it : def.body)
        addRow(grdBodyCol1, it);
    for (const xlsdef::Item &it : def.body2)
        addRow(grdBodyCol2, it);
    for (TqxStringGrid *g : {grdHeaderCol, grdBodyCol1, grdBodyCol2}) {
        for (int c = 0; c < 3; ++c)
            g->setCells(c, g->RowCount() - 1, QString());
        g->Save();
    }
}

void TfrmXLSSetup::cmbDataTypeSelect()
{
    // Choosing the entry that is already set also sends activated; comparing with the kind last
    // accepted keeps that from clearing the grids.
    const int k = KindIndex();
    if (k == FKindSnapshot)
        return;
    // the items belong to the old kind and go with it: that is asked first
    bool items = false;
    // One cell with content in any column is enough, so a row with numbers but no item text also
    // raises the question. Both inner loops stop at the first hit.
    for (const TqxStringGrid *g : {grdHeaderCol, grdBodyCol1, grdBodyCol2})
        for (int r = g->FixedRows(); r < g->RowCount() && !items; ++r)
            for (int c = 0; c < g->ColCount() && !items; ++c)
                items = !g->IsNull(c, r);
    if (items
        && ShowMsg(QStringLiteral("定義タイプを変更すると、見出部と明細部の項目は消去されます。よろしいですか？"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
            != IDYES) {
        // Puts the old kind back; this does not send activated, so the question is not raised a
        // second time.
        cmbDataType->setCurrentIndex(FKindSnapshot);
        return;
    }
    setChanged();
    for (TqxStringGrid *g : {grdHeaderCol, grdBodyCol1, grdBodyCol2})
        clearGrid(g);
    FKindSnapshot = k;
    // An empty name gets a proposal: the kind's label, then the label with 1, 2 and so on until no
    // tab has it, letter case ignored. With "x" and "X1" taken, the label X is tried, then X1, and
    // X2 is used. A name already typed is left alone.
    if (k >= 0 && txtName->text().isEmpty()) {
        const QString base = label(kKinds[k]);
        QStringList taken;
        for (int i = 0; i < tabReport->count(); ++i)
            if (!tabName(i).isEmpty())
                taken << tabName(i).toLower();
        QString name = base;
        for (int n = 1; taken.contains(name.toLower()); ++n)
            name = base + QString::number(n);
        txtName->setText(name);
    }
    rdoOutputType->setEnabled(k != 0);
}

// Returns if the definition can be stored; otherwise the first problem is shown, the focus goes to
// its field and Abort leaves by an exception. SaveDefinition depends on that: it uses KindIndex as
// an array index without looking again.
void TfrmXLSSetup::CheckDefinition()
{
    auto fail = [](const QString &msg, QWidget *focus) {
        ShowMsg(msg, MB_ICONWARNING);
        if (focus)
            focus->setFocus();
        qxui::Abort();
    };
    if (KindIndex() < 0)
        fail(QStringLiteral("定義タイプを入力して下さい。"), cmbDataType);
    if (txtName->text().trimmed().isEmpty())
        fail(QStringLiteral("Excel定義名を入力して下さい。"), txtName);
    if (intOf(txtBodyTop->text()) <= 0)
        fail(QStringLiteral("行の指定が無効です。"), txtBodyTop);
    if (intOf(txtBodyCount->text()) <= 0)
        fail(QStringLiteral("行の指定が無効です。"), txtBodyCount);
    for (TqxStringGrid *g : {grdHeaderCol, grdBodyCol1, grdBodyCol2}) {
        for (int r = 1; r < g->RowCount(); ++r) {
            // Rows without an item text are not checked, as rowsOf leaves them out of the file
            // too.
            if (g->Cells(2, r).trimmed().isEmpty())
                continue;
            if (intOf(g->Cells(0, r)) <= 0) {
                // The current cell is set before the message, so the grid stands on the wrong
                // number when it gets the focus.
                g->setCurrentCell(0, r);
                fail(QStringLiteral("行の指定が無効です。"), g);
            }
            if (intOf(g->Cells(1, r)) <= 0) {
                g->setCurrentCell(1, r);
                fail(QStringLiteral("桁の指定が無効です。"), g);
            }
        }
    }
}

void TfrmXLSSetup::SaveDefinition()
{
    // Leaving the active control comes before anything is read, so that a value still being typed
    // is part of what is checked and stored.
    ExitActiveControl();
    CheckDefinition();
    xlsdef::Definition def;
    def.xlsFile = txtXlsFile->text();
    def.bodyTop = intOf(txtBodyTop->text());
    def.bodyCount = intOf(txtBodyCount->text());
    // checkedId is -1 when no button is checked; 0 is stored then, the same default the form
    // starts with.
    def.outputType = grpOutputType->checkedId() < 0 ? 0 : grpOutputType->checkedId();
    def.type = kKinds[KindIndex()];
    def.typeEmpty = false;
    def.header = rowsOf(grdHeaderCol);
    def.body = rowsOf(grdBodyCol1);
    def.body2 = rowsOf(grdBodyCol2);
    const QString name = txtName->text().trimmed();
    // a name that would leave the folder is refused
    if (!xlsdef::isValidName(name)) {
        ShowMsg(QStringLiteral("Excel定義名に使用できない文字が含まれています。"), MB_ICONWARNING);
        txtName->setFocus();
        qxui::Abort();
    }
    // If writing throws, the lines below are not reached: the old file stays, the recorded name is
    // unchanged and the edits still count as unsaved.
    xlsdef::save(xlsdef::fileOf(name), def);
    // renamed: the file of the old name goes, once the new one is written;
    // file names here tell letter case apart, so a change of case alone
    // also leaves the old file behind otherwise
    const QString old = TrimSpace(txtName->SaveValue());
    if (!old.isEmpty() && old != name)
        QFile::remove(xlsdef::fileOf(old));
    // The stored name becomes the recorded one, so a further save under it is not taken for a
    // rename.
    txtName->Save();
    FChanged = false;
    updateActions();
}

void TfrmXLSSetup::keyPressEvent(QKeyEvent *e)
{
    // Goes through close() like the exit button, so that Escape does not bypass the question about
    // unsaved edits.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TqxForm::keyPressEvent(e);
}

// The definitions' tab strip is this window's page control: the move goes
// through the same question about unsaved changes as a click on a tab.
void TfrmXLSSetup::switchPage(int delta)
{
    // There is no wrapping: a step before the first or past the last tab moves the focus to the
    // strip and changes nothing else.
    const int to = tabReport->currentIndex() + delta;
    tabReport->setFocus();
    if (to >= 0 && to < tabReport->count())
        tabReport->setCurrentIndex(to);
}

// True tells the caller to load the tab the strip has moved to. Answering No gives true, and the
// pending edits vanish when LoadDefinition overwrites the fields and resets FChanged.
bool TfrmXLSSetup::tabChanging(int to)
{
    if (!FChanged)
        return true;
    const int answer = ShowMsg(QStringLiteral("情報が変更されています。保存しますか？"), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO)
        return true;
    // For Yes and Cancel the strip goes back to the tab being edited, muted so that this move is
    // not taken for another change. If the check in SaveDefinition then fails, the user is still
    // on the tab with the problem.
    FLoading = true;
    tabReport->setCurrentIndex(FTab);
    FLoading = false;
    if (answer == IDYES) {
        // LoadReportList chooses and loads a tab itself, so false is returned below and the caller
        // does not load a second time.
        SaveDefinition();
        LoadReportList();
    }
    Q_UNUSED(to);
    return false;
}

bool TfrmXLSSetup::CloseQuery()
{
    // An open cell or field is left first, so that an edit it still holds can set FChanged before
    // the test.
    ExitActiveControl();
    if (!FChanged)
        return true;
    const int answer = ShowMsg(QStringLiteral("情報が変更されています。保存しますか？"), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        // A failed check keeps the window open on the field concerned. Other exceptions, such as
        // those from writing the file, are not caught here.
        try {
            SaveDefinition();
        } catch (const qxui::EAbort &) {
            return false;
        }
        setResult(QDialog::Accepted);
    } else {
        setResult(QDialog::Rejected);
    }
    // With the edits stored or given up, a further call while closing does not ask again.
    FChanged = false;
    return true;
}

void TfrmXLSSetup::btnXLSFileClick()
{
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::OpenFile;
    req.text = QStringLiteral("フォームファイルの選択");
    req.directory = xlsdef::folder();
    req.fileName = txtXlsFile->text();
    req.filter = ExcelFileFilter + QString::fromUtf8(qxwords::AllFilesFilterTail);
    req.parent = this;
    const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
    // A cancelled dialog returns no path and leaves the field as it is. Setting the text sends
    // textChanged, so a chosen file counts as an edit.
    if (!a.paths.isEmpty())
        txtXlsFile->setText(a.paths.first());
}

void TfrmXLSSetup::LoadLayout()
{
    TqxRegistry reg;
    if (!reg.KeyExists(layoutKey()) || !reg.OpenKey(layoutKey(), false))
        return;
    // The present geometry and column widths serve as defaults, so a value absent from the
    // settings changes nothing.
    const QRect r = geometry();
    setGeometry(reg.GetInteger(QStringLiteral("Left"), r.left()), reg.GetInteger(QStringLiteral("Top"), r.top()),
                reg.GetInteger(QStringLiteral("Width"), r.width()), reg.GetInteger(QStringLiteral("Height"), r.height()));
    const char *names[3] = {"HEADER", "BODY1", "BODY2"};
    TqxStringGrid *grids[3] = {grdHeaderCol, grdBodyCol1, grdBodyCol2};
    // Each width has the grid's word and the column number as its name, from HEADER0 to BODY22
    // (grid BODY2, column 2). SaveLayout has to build the same names in the same grid order.
    for (int g = 0; g < 3; ++g)
        for (int c = 0; c < 3; ++c)
            grids[g]->setColWidths(c, reg.GetInteger(QString::fromLatin1(names[g]) + QString::number(c),
                                                     grids[g]->ColWidths(c)));
    reg.CloseKey();
}

void TfrmXLSSetup::SaveLayout()
{
    WriteWindowSettings(layoutKey(), [this](TqxRegistry &reg) {
        WriteGeometry(reg, geometry());
        const char *names[3] = {"HEADER", "BODY1", "BODY2"};
        TqxStringGrid *grids[3] = {grdHeaderCol, grdBodyCol1, grdBodyCol2};
        for (int g = 0; g < 3; ++g)
            for (int c = 0; c < 3; ++c)
                reg.WriteInteger(QString::fromLatin1(names[g]) + QString::number(c), grids[g]->ColWidths(c));
    });
}
