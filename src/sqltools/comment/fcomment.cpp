/*
 * Shows the comment lines of the functions selected in the object list, one grid row per line. The
 * constructor copies the selection into ProgramList once; Reload then fetches the sources by OID,
 * has them scanned and fills the grid, hiding in item roles what the visible cells leave out. The
 * delegate reads those roles to colour the comment parts, and ShowSource reads them to open the
 * function at the row's line. Clipboard and Excel output both take their rows from rowCells.
 */
#include "sqltools/comment/fcomment.h"

#include "platform/base/qxwords.h"
#include "sqltools/comment/commentscan.h"
#include "data/excel/xlsresult.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_list.h"
#include "shell/objectlist/fobject_rows.h"
#include "ddl/sqltools.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxsub_copyask.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "sqltools/source/fsource.h"
#include "sqltools/toolui/toolui.h"
#include "platform/xlsx/xlsx.h"
#include "shell/forms/qxwinpos.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int RoleState = Qt::UserRole + 1;   // ColText: the scanner's state at the line's start
constexpr int RoleDepth = Qt::UserRole + 2;
constexpr int RoleSchema = Qt::UserRole + 3;  // ColLine
// Set on ColArgs too, where it holds the object kind's code instead of a name.
constexpr int RoleName = Qt::UserRole + 4;    // ColName
// Doubles as a marker: the delegate compares a cell's text with it to choose red, so Reload has to
// store exactly this string.
const QString kNone = QStringLiteral("（コメントはありません）");

// The text column: comment parts green, the rest black; a function
// without comments in red.
class CommentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the style draw the cell without its text, then draws the text piece by piece from left
    // to right, each piece in its own colour.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        // With the text left in, the style would draw it too, underneath the coloured pieces.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        p->save();
        p->setFont(o.font);
        const QRect r = o.rect.adjusted(3, 0, -3, 0);
        int x = r.left();
        // Draws one piece and moves x on by its width, so the next piece starts where this one
        // ended.
        auto draw = [&](const QString &part, const QColor &color) {
            p->setPen(color);
            p->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, part);
            x += o.fontMetrics.horizontalAdvance(part);
        };
        if (text == kNone) {
            draw(text, Qt::red);
        } else {
            // Tabs are widened before the scan, not after it, because the spans are offsets into
            // the string that is drawn.
            QString line = text;
            line.replace(QLatin1Char('\t'), QStringLiteral("    "));
            const auto spans = comments::commentSpans(line, index.data(RoleState).toInt(), index.data(RoleDepth).toInt());
            int pos = 0;
            for (const auto &s : spans) {
                draw(line.mid(pos, s.first - pos), Qt::black);
                draw(line.mid(s.first, s.second), QColor(0, 128, 0));
                pos = s.first + s.second;
            }
            draw(line.mid(pos), Qt::black);
        }
        p->restore();
    }
};

} // namespace

// Builds the controls first, then collects the programs, and loads last, since Reload needs both
// the grid and ProgramList. Without an owner the list stays empty and Reload sets only the
// captions.
TfrmComment::TfrmComment(TfrmObject *AOwner) : TqxForm(AOwner)
{
    setObjectName(QStringLiteral("frmComment"));
    SetOwnerForm(AOwner);
    build();
    FormCreated();
    CreateTaskButton();
    SetFormImage(this, 88);
    // the argument types as the list shows them, where its layout puts them
    const int argSub = AOwner ? objlist::FunctionArgumentsSubItem(AOwner->g_TreeDispState, qxOption.TreeData) : 0;
    // The selection is read only here. A later refresh fetches the sources of these same OIDs
    // again, whatever is selected in the list by then.
    if (AOwner)
        for (const TqxListItem *item : AOwner->lstObject->SelectedItems()) {
            bool ok = false;
            const quint32 oid = item->SubItem(8).toUInt(&ok);
            // The sources are fetched by OID, so an item without a numeric one stops the
            // construction.
            if (!ok)
                throw qxui::Error(QStringLiteral("'%1' は整数ではありません。").arg(item->SubItem(8)));
            ProgramList.push_back({item->Caption(), item->SubItem(0), item->SubItem(argSub),
                                   ObjectKind::fromNumber(item->ImageIndex(), ObjectKind::Unknown), oid});
        }
    Reload(this);
}

TfrmComment::~TfrmComment() = default;

// Ties the command to a handler that opens a new window each time. It does nothing when the part
// is not a TfrmObject, when nothing is selected, or when the selected item is not a function.
void TfrmComment::Register()
{
    TObjectListPart::RegisterCommand(QStringLiteral("actComment"), [](TObjectListPart *part) {
        auto *s = dynamic_cast<TfrmObject *>(part);
        if (!s || !s->lstObject->Selected() || s->lstObject->Selected()->ImageIndex() != ObjectKind::Function)
            return;
        auto *w = new TfrmComment(s);
        w->show();
        w->Activate();
    });
}

void TfrmComment::build()
{
    resize(720, 460);
    QVBoxLayout *layout = toolui::TopToolBar(this, tolMain);
    actRefresh = qxui::newAction(this, "actRefresh", QString::fromUtf8(qxwords::RefreshCaption), 16);
    actOutput = qxui::newAction(this, "actOutput", QString::fromUtf8(qxwords::OutputPCaption), 36);
    actExcel = qxui::newAction(this, "actExcel", QString::fromUtf8(qxwords::ExcelOutputCaption), 44);
    actCopy = qxui::newAction(this, "actCopy", QString::fromUtf8(qxwords::ClipboardOutputCaption), 21);
    actExit = qxui::newAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    tolMain->addActions({actRefresh, actOutput, actExit});
    // Excel and clipboard output are reached through the menu of the output button, so they are
    // not added to the bar themselves.
    toolui::PopupAction(tolMain, actOutput, {actExcel, actCopy});
    auto *lbl = new QLabel(QStringLiteral("ソースからコメント行のみ抽出し一覧表示します。※不要なコメントの消し忘れや、"
                                          "コメント規約の確認などに使用することができます。"),
                           this);
    lbl->setWordWrap(true);
    layout->addWidget(lbl);
    grdComment = new QTableWidget(this);
    grdComment->setObjectName(QStringLiteral("grdComment"));
    grdComment->setColumnCount(5);
    grdComment->setHorizontalHeaderLabels({QStringLiteral("OID"), QStringLiteral("プログラム名"), QString::fromUtf8(qxwords::Arguments),
                                           QStringLiteral("行番号"), QString::fromUtf8(qxwords::Comment)});
    grdComment->setColumnWidth(ColOid, 0);
    // Hidden but still a column: ShowSource reads the OID from its text, and rowCells, which runs
    // over all columns, puts it in the copied and exported rows.
    grdComment->setColumnHidden(ColOid, true);
    grdComment->setColumnWidth(ColName, 150);
    grdComment->setColumnWidth(ColArgs, 100);
    grdComment->setColumnWidth(ColLine, 50);
    grdComment->horizontalHeader()->setStretchLastSection(true);
    grdComment->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdComment->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdComment->setSelectionMode(QAbstractItemView::SingleSelection);
    grdComment->verticalHeader()->hide();
    // The view does not take ownership of a delegate, so the grid is made its parent to have it
    // deleted along with the grid.
    grdComment->setItemDelegateForColumn(ColText, new CommentDelegate(grdComment));
    grdComment->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grdComment, 1);
    popSource = new QAction(QStringLiteral("ソースを表示(&V)"), this);
    popSource->setObjectName(QStringLiteral("popSource"));
    auto *pop = new QMenu(this);
    pop->addAction(popSource);
    connect(grdComment, &QWidget::customContextMenuRequested, this, [this, pop](const QPoint &pos) {
        // ShowSource works on the current row, so the row under the pointer is made current first.
        // A click below the last row leaves the current row as it was.
        if (QTableWidgetItem *item = grdComment->itemAt(pos))
            grdComment->setCurrentItem(item);
        pop->popup(grdComment->viewport()->mapToGlobal(pos));
    });
    connect(grdComment, &QTableWidget::cellDoubleClicked, this, [this] { ShowSource(); });
    connect(popSource, &QAction::triggered, this, [this] { ShowSource(); });
    // These slots go through qxui::guarded because Qt does not support exceptions leaving a slot.
    // ShowSource guards its own opening call instead.
    connect(actRefresh, &QAction::triggered, this, [this] { qxui::guarded([this] { Reload(this); }); });
    connect(actExcel, &QAction::triggered, this, [this] { qxui::guarded([this] { actExcelExecute(); }); });
    connect(actCopy, &QAction::triggered, this, [this] { qxui::guarded([this] { actCopyExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
}

// Empties the grid and fills it again from freshly fetched sources. If the fetch throws, the grid
// stays empty.
void TfrmComment::Reload(QObject *)
{
    TfrmObject *s = OwnerForm();
    setWindowTitle(QStringLiteral("コメントチェック - ") + (s ? s->SessionCaption() : QString()));
    // The fixed part of the title has 11 characters, so a session caption of two or more passes
    // the limit of 12; the task caption is then the first 10 characters and an ellipsis.
    SetTaskCaption(windowTitle().size() > 12 ? windowTitle().left(10) + QChar(0x2026) : windowTitle());
    qxui::WaitCursor wait;
    grdComment->setRowCount(0);
    if (!s)
        return;
    // Name and arguments are shown only on a program's first row, but the roles are set on every
    // row, so ShowSource works from any of them.
    auto addRow = [this](const Program &p, bool first, const QString &line, const QString &text, int state, int depth) {
        const int r = grdComment->rowCount();
        grdComment->insertRow(r);
        auto cell = [&](int col, const QString &t) {
            auto *it = new QTableWidgetItem(t);
            grdComment->setItem(r, col, it);
            return it;
        };
        cell(ColOid, QString::number(p.oid));
        cell(ColName, first ? p.name : QString())->setData(RoleName, p.name);
        cell(ColArgs, first ? p.arguments : QString())->setData(RoleName, p.code);
        cell(ColLine, line)->setData(RoleSchema, p.schema);
        QTableWidgetItem *t = cell(ColText, text);
        t->setData(RoleState, state);
        t->setData(RoleDepth, depth);
    };
    QVector<quint32> oids;
    for (const Program &p : ProgramList)
        oids << p.oid;
    // The sources are matched to ProgramList by position below, so the OIDs must be passed in the
    // list's order.
    const QStringList sources = ddl::functionSources(s->dbsMain, oids);
    for (int n = 0; n < ProgramList.size(); ++n) {
        const Program &p = ProgramList.at(n);
        const QString &source = sources.at(n);
        const QVector<comments::CommentLine> lines = comments::commentLines(source);
        // A function without comments still gets one row. Its "-" is no number, which tells
        // ShowSource to leave the cursor alone.
        if (lines.isEmpty())
            addRow(p, true, QStringLiteral("-"), kNone, 0, 0);
        for (int i = 0; i < lines.size(); ++i)
            addRow(p, i == 0, QString::number(lines.at(i).number), lines.at(i).text, lines.at(i).startState,
                   lines.at(i).depth);
    }
}

// Opens the current row's function in a source editor and moves to the comment's line. Needs no
// check for missing cells, since Reload fills all five in each row.
void TfrmComment::ShowSource()
{
    const int r = grdComment->currentRow();
    TfrmObject *s = OwnerForm();
    if (r < 0 || !s)
        return;
    const QString name = grdComment->item(r, ColName)->data(RoleName).toString();
    const QString schema = grdComment->item(r, ColLine)->data(RoleSchema).toString();
    const std::optional<ObjectKind::Code> code = ObjectKind::fromNumber(grdComment->item(r, ColArgs)->data(RoleName).toInt());
    if (!code)
        return;
    const quint32 oid = grdComment->item(r, ColOid)->text().toUInt();
    QWidget *w = nullptr;
    // An exception here leaves w null, and the search for an open editor below still runs.
    qxui::guarded([&] { w = s->OpenObject(*code, schema, name, omSource, false, 0, oid, QString()); });
    // an editor already open for it is the one brought forward
    if (!w && frmMain) {
        const auto open = frmMain->findChildren<TfrmSource *>();
        // The owner is compared as well as the OID, because the same OID can stand for different
        // functions in different databases.
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            if ((*it)->L_intOID == oid && (*it)->OwnerForm() == s) {
                w = *it;
                break;
            }
    }
    auto *src = qobject_cast<TfrmSource *>(w);
    bool ok = false;
    const int line = grdComment->item(r, ColLine)->text().toInt(&ok);
    if (src && ok) {
        src->txtSource->setCursorPosition(line - 1, 0);
        src->txtSource->ensureLineVisible(line - 1);
    }
}

// One row as plain text for both outputs. A missing item gives an empty cell, and a CRLF inside a
// cell becomes a space so that it cannot break the row.
QStringList TfrmComment::rowCells(int row) const
{
    QStringList cells;
    for (int c = 0; c < grdComment->columnCount(); ++c)
        cells << (grdComment->item(row, c) ? grdComment->item(row, c)->text() : QString())
                     .replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return cells;
}

void TfrmComment::actCopyExecute()
{
    CopyRowsToClipboard(grdComment->rowCount(), [this](int r) { return rowCells(r); }, [this] {
        if (TfrmObject *s = OwnerForm())
            s->setDefMessage();
    });
}

void TfrmComment::actExcelExecute()
{
    const QString path = AskExcelFile(QStringLiteral("COMMENT"), this);
    // No path, no output: neither the file nor the remembered folder is touched.
    if (path.isEmpty())
        return;
    {
        // Lives only in this block, so the normal cursor is back before the message appears.
        qxui::WaitCursor wait;
        QStringList headers;
        for (int c = 0; c < grdComment->columnCount(); ++c)
            headers << grdComment->horizontalHeaderItem(c)->text();
        xlsout::WriteRows(path, headers, grdComment->rowCount(), [this](int r) { return rowCells(r); }, true,
                          [](xlsx::Worksheet &sheet) { sheet.setColumnWidth(5, 100); });
    }
    ShowMsg(QString::fromUtf8(qxwords::WroteFile), MB_ICONINFORMATION);
    // Reached only when writing did not throw, so a failed export does not change the remembered
    // folder.
    qxOption.ExcelDir = QFileInfo(path).absolutePath();
    if (TfrmObject *s = OwnerForm())
        s->setDefMessage();
}

void TfrmComment::LoadWindowSize()
{
    LoadWindowPos(this, QStringLiteral("COMMENT"));
}

// Must use the same key as LoadWindowSize, or the saved position would not be found again.
void TfrmComment::SaveWindowSize()
{
    SaveWindowPos(this, QStringLiteral("COMMENT"));
}
