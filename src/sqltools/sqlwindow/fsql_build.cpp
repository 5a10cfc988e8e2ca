// The SQL window's builder panel: the design surface with its tool bar
// (statement kind, add and remove tables) over the column grid with its own
// (insert, delete, move rows). The builder writes the statement into the
// window's editor after every change made here and takes the editor's text
// apart when the user comes back to it, so design and text stay in step.

#include "sqltools/sqlwindow/fsql.h"

#include "platform/base/qxwords.h"
#include "sqltools/builder/fsqlbldc.h"
#include "sqltools/builder/ftablelist.h"
#include "sqltools/builder/qxsqlbld.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "core/ui/qxnamebox.h"
#include "core/qxsub.h"
#include "core/ui/qxsub_msg.h"
#include "platform/base/objectkind.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QAction *panelAction(QWidget *owner, const char *name, const QString &caption, int image)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    qxui::setImage(a, image);
    return a;
}

QFont fixedFont(const QString &family, int size)
{
    QFont f;
    if (!family.isEmpty())
        f.setFamily(family);
    if (size > 0)
        f.setPointSize(size);
    f.setFixedPitch(true);
    return f;
}

} // namespace

void TfrmSQL::buildDesignPanel(QWidget *parent)
{
    auto *lay = new QVBoxLayout(parent);
    lay->setContentsMargins(0, 0, 0, 0);
    splDesign = new QSplitter(Qt::Vertical, parent);
    splDesign->setObjectName(QStringLiteral("splDesign"));
    splDesign->setChildrenCollapsible(false);
    lay->addWidget(splDesign);

    actInsTable = panelAction(this, "actInsTable", QStringLiteral("テーブル追加(&I)"), 39);
    actDelTable = panelAction(this, "actDelTable", QStringLiteral("テーブル削除(&D)"), 40);
    connect(actInsTable, &QAction::triggered, this, [this] { qxui::guarded([this] { actInsTableExecute(); }); });
    connect(actDelTable, &QAction::triggered, this, [this] { qxui::guarded([this] { actDelTableExecute(); }); });

    // The surface with its tool bar at the left.
    pnlDesign = new QWidget(splDesign);
    pnlDesign->setObjectName(QStringLiteral("pnlDesign"));
    pnlDesign->setMinimumHeight(30);
    auto *designLay = new QHBoxLayout(pnlDesign);
    designLay->setContentsMargins(0, 0, 0, 0);
    designLay->setSpacing(0);
    tolDesign = new QToolBar(pnlDesign);
    tolDesign->setObjectName(QStringLiteral("tolDesign"));
    tolDesign->setOrientation(Qt::Vertical);
    btnSQLType = new QToolButton(tolDesign);
    btnSQLType->setObjectName(QStringLiteral("btnSQLType"));
    btnSQLType->setText(QStringLiteral("SQLタイプ選択"));
    btnSQLType->setToolTip(QStringLiteral("SQLタイプ選択"));
    btnSQLType->setIcon(qxui::imageIcon(10));
    btnSQLType->setPopupMode(QToolButton::InstantPopup);
    tolDesign->addWidget(btnSQLType);
    tolDesign->addActions({actInsTable, actDelTable});
    if (QWidget *b = tolDesign->widgetForAction(actInsTable))
        b->setObjectName(QStringLiteral("btnInsTable"));
    if (QWidget *b = tolDesign->widgetForAction(actDelTable))
        b->setObjectName(QStringLiteral("btnDelTable"));
    SQLDesign = new TqxSQLDesigner(pnlDesign);
    SQLDesign->setFont(fixedFont(qxOption.DiagramFontName, qxOption.DiagramFontSize));
    designLay->addWidget(tolDesign);
    designLay->addWidget(SQLDesign, 1);
    // never lower than its tool bar: with larger letters a lower panel hid
    // the tool bar's buttons behind its extension arrow
    pnlDesign->setMinimumHeight(std::max(pnlDesign->minimumHeight(), tolDesign->sizeHint().height()));

    popSQLType = new QMenu(btnSQLType);
    popSQLType->setObjectName(QStringLiteral("popSQLType"));
    auto *kinds = new QActionGroup(popSQLType);
    auto kindItem = [&](const char *name, const QString &caption, TqxSQLType kind) {
        QAction *a = popSQLType->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        a->setData(int(kind));
        kinds->addAction(a);
        connect(a, &QAction::triggered, this, [this, kind] { qxui::guarded([&] { SQLTypeChosen(kind); }); });
        return a;
    };
    mnuSQLSelect = kindItem("mnuSQLSelect", QStringLiteral("SELECT"), sqltSelect);
    mnuSQLInsert = kindItem("mnuSQLInsert", QStringLiteral("INSERT"), sqltInsert);
    mnuSQLUpdate = kindItem("mnuSQLUpdate", QStringLiteral("UPDATE"), sqltUpdate);
    mnuSQLDelete = kindItem("mnuSQLDelete", QStringLiteral("DELETE"), sqltDelete);
    mnuSQLCreate = kindItem("mnuSQLCreate", QStringLiteral("CREATE VIEW"), sqltCreateView);
    connect(popSQLType, &QMenu::aboutToShow, this, [this] {
        for (QAction *a : popSQLType->actions())
            a->setChecked(a->data().toInt() == int(SQLDesign->SQLType()));
    });
    btnSQLType->setMenu(popSQLType);

    popSQLDesign = new QMenu(SQLDesign);
    popSQLDesign->setObjectName(QStringLiteral("popSQLDesign"));
    popSQLDesign->addActions({actInsTable, actDelTable});
    SQLDesign->Surface()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SQLDesign->Surface(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateDesignActions();
        popSQLDesign->popup(SQLDesign->Surface()->mapToGlobal(pos));
    });

    // The column grid with its tool bar at the left.
    auto *pnlColumn = new QWidget(splDesign);
    pnlColumn->setObjectName(QStringLiteral("pnlColumn"));
    auto *columnLay = new QHBoxLayout(pnlColumn);
    columnLay->setContentsMargins(0, 0, 0, 0);
    columnLay->setSpacing(0);
    tolColumn = new QToolBar(pnlColumn);
    tolColumn->setObjectName(QStringLiteral("tolColumn"));
    tolColumn->setOrientation(Qt::Vertical);
    btnInsColumn = panelAction(this, "btnInsColumn", QString::fromUtf8(qxwords::AddColumn), 39);
    btnDelColumn = panelAction(this, "btnDelColumn", QString::fromUtf8(qxwords::DeleteColumn), 40);
    btnUpColumn = panelAction(this, "btnUpColumn", QString::fromUtf8(qxwords::MoveUp), 35);
    btnDownColumn = panelAction(this, "btnDownColumn", QString::fromUtf8(qxwords::MoveDown), 36);
    int which = 0;
    for (QAction *a : {btnInsColumn, btnDelColumn, btnUpColumn, btnDownColumn}) {
        a->setToolTip(a->text());
        tolColumn->addAction(a);
        if (QWidget *b = tolColumn->widgetForAction(a))
            b->setObjectName(a->objectName());
        connect(a, &QAction::triggered, this, [this, which] { qxui::guarded([&] { columnButton(which); }); });
        ++which;
    }
    grdColumn = new TqxStringGrid(pnlColumn);
    grdColumn->setObjectName(QStringLiteral("grdColumn"));
    columnLay->addWidget(tolColumn);
    columnLay->addWidget(grdColumn, 1);

    // Linking the grid gives it its shape and its column styles.
    SQLDesign->SetGrid(grdColumn);
    SQLDesign->SetSQLText(txtSQL);
    grdColumn->setHeader({QStringLiteral("項目名/式"), QString::fromUtf8(qxwords::Alias), QString::fromUtf8(qxwords::Show),
                          QStringLiteral("ソート"), QString::fromUtf8(qxwords::SortOrder), QStringLiteral("グルーピング"),
                          QStringLiteral("抽出条件")});
    const int widths[] = {191, 161, 34, 60, 74, 92, 114};
    for (int c = 0; c < 7; ++c)
        grdColumn->setColWidths(c, widths[c]);
    grdColumn->setOptions(grdColumn->Options() | goEditing | goColSizing);
    grdColumn->setGridMode(geAccess);
    const QFont gridFont = fixedFont(qxOption.GridFontName, qxOption.GridFontSize);
    grdColumn->setFont(gridFont);
    grdColumn->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height() + 6);
    // However far the splitter is pulled, the grid keeps its captions and two
    // rows in view, measured in its own fonts (a fixed height in pixels leaves
    // no room for the rows once the fonts are larger).
    pnlColumn->setMinimumHeight(grdColumn->horizontalHeader()->sizeHint().height()
                                + 2 * grdColumn->verticalHeader()->defaultSectionSize() + 2 * grdColumn->frameWidth());
    grdColumn->Save();

    SQLDesign->OnConnectDblClick = [](TqxSQLDesigner *d, TqxSQLBuildConnect *c) {
        qxui::guarded([&] {
            if (TfrmSQLBldConnect::ShowWindow(d, c)) {
                d->RepaintLines();
                d->DesignToSQL();
            }
        });
    };
    SQLDesign->OnDragOver = [this](const QMimeData *data) { return designAccepts(data); };
    SQLDesign->OnDragDrop = [this](const QMimeData *data) {
        bool added = false;
        qxui::guarded([&] { added = designDrop(data); });
        return added;
    };
    SQLDesign->OnChanged = [this] { updateDesignActions(); };

    splDesign->setStretchFactor(0, 1);
    splDesign->setStretchFactor(1, 1);
    updateDesignActions();
}

void TfrmSQL::updateDesignActions()
{
    if (!SQLDesign)
        return;
    const TqxSQLType kind = SQLDesign->SQLType();
    actInsTable->setEnabled(SQLDesign->Tables().isEmpty() || kind == sqltSelect || kind == sqltCreateView);
    actDelTable->setEnabled(SQLDesign->Selected() != nullptr);
}

void TfrmSQL::btnShowDesignClick()
{
    const bool show = btnShowDesign->isChecked();
    const QList<int> outer = splSQL->sizes();
    if (show) {
        // The window's working height in quarters: three for the SQL panel
        // (two of them the builder's, one its surface), one for the results.
        const int q = qMax((height() - tolCmd->height()) / 4, 1);
        pnlBuild->show();
        const int total = outer.size() == 2 ? outer.at(0) + outer.at(1) : 4 * q;
        splSQL->setSizes({qMin(3 * q, total - 90), qMax(total - 3 * q, 90)});
        splBuild->setSizes({2 * q, q});
        splDesign->setSizes({q, q});
    } else {
        const int panel = pnlBuild->height();
        pnlBuild->hide();
        if (outer.size() == 2)
            splSQL->setSizes({qMax(outer.at(0) - panel, pnlSQL->minimumHeight()), outer.at(1) + panel});
    }
    if (show)
        SQLDesign->SQLToDesign();
    txtSQL->CloseCodeAssist();
}

void TfrmSQL::designReadsText()
{
    if (SQLDesign && btnShowDesign->isChecked())
        SQLDesign->SQLToDesign();
}

void TfrmSQL::actInsTableExecute()
{
    if (!OwnerForm())
        return;
    // The design first takes up a text typed since it was last written.
    SQLDesign->SQLToDesign();
    QStringList names;
    TfrmTableList::ShowWindow(OwnerForm(), names);
    addDesignTables(names);
}

void TfrmSQL::addDesignTables(const QStringList &names)
{
    const TqxSQLType kind = SQLDesign->SQLType();
    const bool oneTable = TqxSQLBuildModel::OneTable(kind);
    if (!SQLDesign->TakesTable())
        return;
    bool added = false;
    struct Write {
        TfrmSQL *w;
        bool &added;
        ~Write()
        {
            // What was added stays, even when a later name failed.
            if (added)
                w->SQLDesign->DesignToSQL();
        }
    } write{this, added};
    for (const QString &name : names) {
        SQLDesign->AddTable(name);
        added = true;
        if (oneTable)
            break;
    }
}

void TfrmSQL::actDelTableExecute()
{
    if (TqxSQLBuildTable *box = SQLDesign->Selected())
        SQLDesign->DeleteTable(box);
}

void TfrmSQL::SQLTypeChosen(TqxSQLType kind)
{
    // The kind applies to the statement the editor holds now.
    SQLDesign->SQLToDesign();
    const TqxSQLType from = SQLDesign->SQLType();
    // Switching between SELECT and CREATE VIEW keeps the tables and columns.
    auto keepDesign = [this](TqxSQLType to) {
        SQLDesign->SetSQLDesign(true);
        struct Lower {
            TqxSQLDesigner *d;
            ~Lower() { d->SetSQLDesign(false); }
        } lower{SQLDesign};
        SQLDesign->SetSQLType(to);
    };
    switch (kind) {
    case sqltInsert:
    case sqltUpdate:
    case sqltDelete:
        SQLDesign->SetSQLType(kind);
        break;
    case sqltSelect:
        if (from == sqltCreateView)
            keepDesign(sqltSelect);
        else
            SQLDesign->SetSQLType(sqltSelect);
        SQLDesign->DesignToSQL();
        break;
    case sqltCreateView: {
        QString name = SQLDesign->ViewName();
        // what is typed is read as every name box reads a typed name
        if (!AskName(QString(), QString::fromUtf8(qxwords::ViewName), name))
            return;
        SQLDesign->SetViewName(name);
        if (from == sqltSelect)
            keepDesign(sqltCreateView);
        else
            SQLDesign->SetSQLType(sqltCreateView);
        SQLDesign->DesignToSQL();
        break;
    }
    default:
        break;
    }
    updateDesignActions();
}

void TfrmSQL::columnButton(int which)
{
    TqxStringGrid *g = grdColumn;
    g->setFocus();
    // A value being typed is the grid's before the rows move.
    g->HideEditor();
    const int row = g->Row();
    const int last = g->RowCount() - 1;
    auto swapRows = [g](int a, int b) {
        const QStringList upper = g->Rows(a);
        g->setRows(a, g->Rows(b));
        g->setRows(b, upper);
    };
    switch (which) {
    case 0:   // insert an empty row at the current one; the text waits for its cells
        g->InsertRow(qMax(row, 1));
        return;
    case 1:   // delete the current row; the trailing empty row is only emptied
        if (row < last)
            g->DeleteRow(row);
        if (g->Row() == g->RowCount() - 1)
            for (int c = 0; c < g->ColCount(); ++c)
                g->setCells(c, g->Row(), QString());
        g->viewport()->update();
        break;
    case 2:   // up
        if (row <= 1)
            return;
        swapRows(row, row - 1);
        g->setRow(row - 1);
        break;
    case 3:   // down, never into the trailing empty row
        if (row >= g->RowCount() - 2)
            return;
        swapRows(row, row + 1);
        g->setRow(row + 1);
        break;
    default:
        return;
    }
    SQLDesign->DesignToSQL();
}

bool TfrmSQL::designAccepts(const QMimeData *data) const
{
    TqxDraggedRows rows;
    if (!TqxListView::DraggedRows(data, rows))
        return false;
    return (OwnerForm() && rows.List == OwnerForm()->lstObject)
        || (frmMain && frmMain->lstWorkSpace && rows.List == frmMain->lstWorkSpace);
}

bool TfrmSQL::designDrop(const QMimeData *data)
{
    if (!designAccepts(data))
        return false;
    TqxDraggedRows rows;
    TqxListView::DraggedRows(data, rows);
    const bool fromWorkSpace = frmMain && rows.List == frmMain->lstWorkSpace;
    const QString session = OwnerForm()->SessionCaption();
    QStringList names;
    for (const TqxDraggedRow &r : std::as_const(rows.Rows)) {
        // the builder takes tables and views (the row image is the kind)
        if (r.ImageIndex != ObjectKind::Table && r.ImageIndex != ObjectKind::View)
            continue;
        if (fromWorkSpace) {
            // Work-space rows name their session; another database's table
            // means nothing on this one.
            if (r.SubItems.value(2) != session)
                continue;
            names << TqxSQLBuildModel::TableText(r.SubItems.value(1), r.SubItems.value(0));
        } else {
            names << TqxSQLBuildModel::TableText(r.SubItems.value(0), r.Caption);
        }
    }
    if (names.isEmpty())
        return false;
    SQLDesign->SQLToDesign();
    // INSERT, UPDATE and DELETE take one table: a drop that would bring a
    // second one adds none and says why (the picker takes the first only,
    // but of a drop the user sees no order).
    const TqxSQLType kind = SQLDesign->SQLType();
    if (TqxSQLBuildModel::OneTable(kind) && (!SQLDesign->TakesTable() || names.size() > 1)) {
        ShowMsg(QStringLiteral("INSERT、UPDATE、DELETE に追加できるテーブルは1つだけです。"), MB_OK | MB_ICONWARNING);
        return false;
    }
    const qsizetype before = SQLDesign->Tables().size();
    addDesignTables(names);
    return SQLDesign->Tables().size() > before;
}
