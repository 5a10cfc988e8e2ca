/*
 * Keeps a drawn query and its SQL text in step in both directions. The designer holds a model of
 * tables, join lines and rows; boxes on a canvas show the tables, a grid shows the rows and a memo
 * the text. DesignToSQL carries grid and model into the text after an edit, while SQLToDesign
 * takes a changed text apart when the surface or grid gets the focus. FSaveSQL is the text both
 * sides last agreed on, and FSQLDesign blocks one direction while the other is running. Database,
 * grid and memo must be set before either direction does anything.
 */
#include "sqltools/builder/qxsqlbld.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ui/qxnamebox.h"

#include "platform/base/qxwords.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxsub_msg.h"

namespace {

// The surface itself: a fixed area of 1024 x 1024 pixels that holds the
// boxes and paints the join lines under them.
class TqxDesignCanvas : public QWidget
{
public:
    // Made without a parent because setWidget on the scroll area takes ownership of it.
    explicit TqxDesignCanvas(TqxSQLDesigner *owner) : QWidget(nullptr), FOwner(owner)
    {
        setObjectName(QStringLiteral("FBackGround"));
        setFixedSize(1024, 1024);
        // Without tracking, move events would arrive only while a button is held, and the hand
        // cursor over a join line would not appear.
        setMouseTracking(true);
        setAcceptDrops(true);
        setAutoFillBackground(true);
    }
    std::function<void(QPainter &, const QRect &)> OnPaint;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        if (OnPaint)
            OnPaint(p, e->rect());
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Giving the designer the focus is more than cosmetic: its focusInEvent reads a text that
        // was changed by hand, so a press on the empty surface brings the drawing up to date.
        FOwner->setFocus(Qt::MouseFocusReason);
        QWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (FOwner->State() != dsNormal)
            return;
        bool hit = false;
        for (const auto &c : FOwner->Connects())
            if (FOwner->HitTest(c.get(), e->pos()))
                hit = true;
        setCursor(hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        // only the left button opens a line's join
        if (e->button() != Qt::LeftButton || !FOwner->OnConnectDblClick)
            return;
        for (const auto &c : FOwner->Connects()) {
            if (FOwner->HitTest(c.get(), e->pos())) {
                FOwner->OnConnectDblClick(FOwner, c.get());
                // The handler may delete the line, which changes the list being walked, so the
                // loop must end here and not go on to the next line.
                return;
            }
        }
    }
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        if (FOwner->OnDragOver && FOwner->OnDragOver(e->mimeData()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent *e) override
    {
        // The question is put again for each move, with the same answer as on entry; without a
        // handler the drag is refused.
        if (FOwner->OnDragOver && FOwner->OnDragOver(e->mimeData()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent *e) override
    {
        if (FOwner->OnDragDrop && FOwner->OnDragDrop(e->mimeData()))
            e->acceptProposedAction();
    }

private:
    TqxSQLDesigner *FOwner;
};

const QString kStar = QStringLiteral("*");

} // namespace

// ---------------------------------------------------------------------------
// TListBoxEx

TListBoxEx::TListBoxEx(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("FItemList"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
}

// The list must sit directly in its box. The cast gives null for another parent, and also while
// the box is being torn down and is no longer more than a plain widget, so callers have to check.
TqxSQLDesigner *TListBoxEx::designer() const
{
    auto *box = qobject_cast<TqxSQLBuildTable *>(parentWidget());
    return box ? box->Designer() : nullptr;
}

void TListBoxEx::mousePressEvent(QMouseEvent *e)
{
    QListWidget::mousePressEvent(e);
    // A press in the list lands on its viewport, which the box's event filter does not watch, so
    // the list has to select its box itself.
    if (auto *box = qobject_cast<TqxSQLBuildTable *>(parentWidget()))
        box->Designer()->SetSelected(box);
    FPressed = e->button() == Qt::LeftButton;
    FDragging = false;
    FPressPos = e->pos();
}

void TListBoxEx::mouseMoveEvent(QMouseEvent *e)
{
    if (FPressed && (e->buttons() & Qt::LeftButton)) {
        // The drag begins once the pointer has gone far enough, measured as the sum of both
        // directions: with a start distance of 10, a move by 6 and 4 is enough. The press has
        // already made the item under it current, and without a current item there is nothing to
        // drag.
        if (!FDragging
            && (e->pos() - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
            FDragging = currentItem() != nullptr;
            if (FDragging)
                viewport()->setCursor(Qt::DragLinkCursor);
        }
        // The list does not see moves during a drag, since it would extend its selection under the
        // pointer. This is not a system drag: the list keeps the mouse, so the release arrives
        // here even above another box or the grid.
        if (FDragging)
            return;
    }
    QListWidget::mouseMoveEvent(e);
}

void TListBoxEx::mouseReleaseEvent(QMouseEvent *e)
{
    const bool dropped = FDragging;
    // The flags are reset before the drop is handled, because ColumnDropped can rewrite the whole
    // text and should find the list at rest.
    FPressed = FDragging = false;
    if (dropped) {
        viewport()->unsetCursor();
        auto *box = qobject_cast<TqxSQLBuildTable *>(parentWidget());
        if (box)
            box->Designer()->ColumnDropped(box, e->globalPosition().toPoint());
    }
    // the view's own press state ends here in either case
    QListWidget::mouseReleaseEvent(e);
}

void TListBoxEx::mouseDoubleClickEvent(QMouseEvent *e)
{
    QListWidget::mouseDoubleClickEvent(e);
    // only the left button puts the column into the grid
    auto *box = qobject_cast<TqxSQLBuildTable *>(parentWidget());
    // Nothing is added while a text is being translated. The false tells ColumnsToGrid to keep the
    // sort and grouping values of the new rows, unlike a drop.
    if (box && e->button() == Qt::LeftButton && !box->Designer()->SQLDesign() && box->Designer()->Grid())
        box->Designer()->ColumnsToGrid(box, false);
}

void TListBoxEx::focusOutEvent(QFocusEvent *e)
{
    QListWidget::focusOutEvent(e);
    // The selection decides what ColumnsToGrid adds, so it is dropped when the user goes
    // elsewhere. A column dragged to the grid is not affected, as the list still has the focus at
    // the release.
    clearSelection();
}

void TListBoxEx::scrollContentsBy(int dx, int dy)
{
    // Join lines end at the height of their column's item, so scrolling the list moves the line
    // ends and the canvas has to be painted again.
    QListWidget::scrollContentsBy(dx, dy);
    if (TqxSQLDesigner *d = designer())
        d->RepaintLines();
}

// ---------------------------------------------------------------------------
// TqxSQLBuildTable

TqxSQLBuildTable::TqxSQLBuildTable(TqxSQLDesigner *owner, TqxBuildTable *table)
    : QFrame(owner->Surface()), FOwner(owner), FTable(table)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(3);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(1);
    FHeaderPanel = new QLabel(this);
    FHeaderPanel->setObjectName(QStringLiteral("FHeaderPanel"));
    // Presses on the header pass through to the box behind it, whose mousePressEvent starts the
    // move. This makes the header the handle for dragging.
    FHeaderPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FHeaderPanel->setAutoFillBackground(true);
    FHeaderPanel->setFixedHeight(FHeaderPanel->fontMetrics().height() + 4);
    FAlias = new QLineEdit(this);
    FAlias->setObjectName(QStringLiteral("FAlias"));
    FItemList = new TListBoxEx(this);
    ShowNamesWhole(FItemList);   // the items hold the catalog's column names
    FNote = new QLabel(this);
    FNote->setObjectName(QStringLiteral("FNote"));
    FNote->setWordWrap(true);
    lay->addWidget(FHeaderPanel);
    lay->addWidget(FAlias);
    lay->addWidget(FItemList, 1);
    lay->addWidget(FNote);
    FAlias->installEventFilter(this);
    FItemList->installEventFilter(this);
    connect(FAlias, &QLineEdit::textChanged, this, [this] { aliasChanged(); });
    Refresh();
    SetHighlighted(false);
}

QString TqxSQLBuildTable::Alias() const
{
    return FOwner->Model().Alias(FTable);
}

void TqxSQLBuildTable::SetAlias(const QString &alias)
{
    // Goes through the edit field on purpose: textChanged then leads to aliasChanged, and the
    // references in the grid are renamed just as if the alias had been typed.
    FAlias->setText(alias);
}

QString TqxSQLBuildTable::GetSchema() const
{
    return FOwner->Model().GetSchema(FTable);
}

QString TqxSQLBuildTable::GetRefName() const
{
    return FOwner->Model().GetRefName(FTable);
}

void TqxSQLBuildTable::Refresh()
{
    // each part as CaptionName writes it, so that "a.b".t and a."b.t", or t8
    // and "t8 ", read apart
    FHeaderPanel->setText(FTable->TableSchema.isEmpty()
                              ? CaptionName(FTable->TableName)
                              : CaptionName(FTable->TableSchema) + QLatin1Char('.') + CaptionName(FTable->TableName));
    {
        // Filling the field from the model is not a rename. Unblocked, it would run aliasChanged
        // and could rewrite the grid and the text.
        const QSignalBlocker block(FAlias);
        FAlias->setText(FTable->AliasText);
    }
    // The name that later edits are compared with has to follow the new field text, or the next
    // rename would look for an outdated alias.
    FPrevAliasName = Alias();
    FAlias->setEnabled(FOwner->Model().SelectKind());
    FItemList->clear();
    for (int i = 0; i < FTable->Items.size(); ++i) {
        auto *item = new QListWidgetItem(FTable->Items.at(i), FItemList);
        // The key flags may be fewer than the items, so the index is checked first; an item
        // without a flag is shown in the normal font.
        if (i < FTable->PrimaryKey.size() && FTable->PrimaryKey.at(i)) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    }
    FNote->setText(FTable->Note);
    FNote->setVisible(!FTable->Note.isEmpty());
}

// Works out the room for header, alias field, five list rows and the note if there is one. With a
// frame of 3, a header of 20, an alias field of 22, rows of 16 and a list frame of 1, the height
// is 6 + 8 + 20 + 1 + 22 + 1 + 80 + 2 = 140. The width follows the wider of header and list, but
// is at least 120.
QSize TqxSQLBuildTable::FittingSize() const
{
    // measured on the box's own widgets, so that every part follows the
    // font the box is shown in
    const QMargins m = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    const int frame = 2 * frameWidth();
    const int listFrame = 2 * FItemList->frameWidth();
    const int rows = FItemList->count();
    // An empty list has no row to measure, so the font height stands in for it.
    const int rowHeight = rows > 0 ? FItemList->sizeHintForRow(0) : FItemList->fontMetrics().height() + 2;
    int height = frame + m.top() + m.bottom() + FHeaderPanel->height() + spacing + FAlias->sizeHint().height()
        + spacing + 5 * rowHeight + listFrame;
    // The box is measured before it is shown, when isVisible would still be false for the note.
    // isHidden reports just what Refresh has set.
    if (!FNote->isHidden())
        height += spacing + FNote->sizeHint().height();
    int list = rows > 0 ? FItemList->sizeHintForColumn(0) + listFrame : 0;
    // The height leaves room for five rows, so from the sixth on the scroll bar takes width away
    // from the names.
    if (rows > 5)
        list += FItemList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FItemList);
    const int header = FHeaderPanel->fontMetrics().horizontalAdvance(FHeaderPanel->text()) + 2 * FHeaderPanel->margin()
        + 2 * FHeaderPanel->frameWidth() + 2;
    const int width = frame + m.left() + m.right() + std::max(header, list);
    return QSize(std::max(120, width), height);
}

void TqxSQLBuildTable::SetHighlighted(bool on)
{
    QPalette pal = FHeaderPanel->palette();
    pal.setColor(QPalette::Window, on ? palette().color(QPalette::Highlight)
                                      : palette().color(QPalette::Button));
    pal.setColor(QPalette::WindowText, on ? palette().color(QPalette::HighlightedText)
                                          : QColor(Qt::black));
    FHeaderPanel->setPalette(pal);
}

void TqxSQLBuildTable::aliasChanged()
{
    // The model gets the typed text first, because Alias reads the effective name from it. When
    // typing turns t1 into t12, the old name t1 is passed on so that the grid's references can be
    // found and replaced.
    FTable->AliasText = FAlias->text();
    const QString now = Alias();
    if (now == FPrevAliasName)
        return;
    const QString old = FPrevAliasName;
    FPrevAliasName = now;
    FOwner->AliasRenamed(this, old);
}

bool TqxSQLBuildTable::eventFilter(QObject *o, QEvent *e)
{
    // The press is noted and then passed on, so that the widget still handles it itself.
    if (e->type() == QEvent::MouseButtonPress)
        FOwner->SetSelected(this);
    // The alias can have changed by other ways since the last edit, so the starting point for a
    // rename is taken anew when the field is entered.
    if (o == FAlias && e->type() == QEvent::FocusIn)
        FPrevAliasName = Alias();
    return QFrame::eventFilter(o, e);
}

void TqxSQLBuildTable::mousePressEvent(QMouseEvent *e)
{
    // Global coordinates are used because the box moves under the pointer, which would shift local
    // ones with each step.
    if (e->button() == Qt::LeftButton)
        FOwner->BeginMove(this, e->globalPosition().toPoint());
}

void TqxSQLBuildTable::mouseMoveEvent(QMouseEvent *e)
{
    if (FOwner->State() == dsMoving)
        FOwner->MoveTo(e->globalPosition().toPoint());
}

void TqxSQLBuildTable::mouseReleaseEvent(QMouseEvent *)
{
    FOwner->EndMove();
}

void TqxSQLBuildTable::moveEvent(QMoveEvent *e)
{
    // Every move or resize is reported so that the table's stored rectangle matches the box; the
    // model uses these rectangles when it looks for a free place.
    QFrame::moveEvent(e);
    FOwner->BoxGeometryChanged(this);
}

void TqxSQLBuildTable::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    FOwner->BoxGeometryChanged(this);
}

// ---------------------------------------------------------------------------
// TqxSQLDesigner

TqxSQLDesigner::TqxSQLDesigner(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("SQLDesign"));
    auto *canvas = new TqxDesignCanvas(this);
    canvas->OnPaint = [this](QPainter &p, const QRect &clip) { paintLines(p, clip); };
    setWidget(canvas);
    // The canvas must keep its fixed size and scroll, not shrink to the viewport.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setSingleStep(32);
    verticalScrollBar()->setSingleStep(32);
    setFocusPolicy(Qt::StrongFocus);
}

TqxSQLDesigner::~TqxSQLDesigner()
{
    // Raised first, so that changed and updateBoxEnabling stay quiet while the parts go away.
    FDestroying = true;
    FSelected = nullptr;
    // The boxes are freed here and not left to the base class, because they call back into the
    // designer and its model, whose members would be gone by then.
    qDeleteAll(FBoxes);
    FBoxes.clear();
    if (FSQLText)
        disconnect(FSQLText, nullptr, this, nullptr);
    // Grid and memo belong to others and may live on. Their callbacks captured this designer, so
    // they are removed before it disappears.
    if (FGrid) {
        FGrid->removeEventFilter(this);
        FGrid->OnSetEditText = nullptr;
        FGrid->OnSelectCell = nullptr;
        FGrid->OnGetPickListitems = nullptr;
        FGrid->OnDrawCell = nullptr;
    }
}

// The designer owns the catalog and the model borrows it. A null connection takes the catalog
// away, and both translations then do nothing.
void TqxSQLDesigner::SetDatabase(pg::Connection *connection)
{
    FDatabase = connection;
    FCatalog = connection ? std::make_unique<TqxPgBuildCatalog>(connection) : nullptr;
    FModel.Catalog = FCatalog.get();
}

// The old memo is disconnected first, or its edits would go on changing the boxes. From then on
// each text change decides whether the boxes may be used.
void TqxSQLDesigner::SetSQLText(TqxMemo *memo)
{
    if (FSQLText)
        disconnect(FSQLText, nullptr, this, nullptr);
    FSQLText = memo;
    if (memo)
        connect(memo, &QsciScintilla::textChanged, this, [this] { updateBoxEnabling(); });
}

// The second column holds the alias in a query and the value in an insert or update, so heading
// and check box style must be set again after each change of statement kind.
void TqxSQLDesigner::titleGrid()
{
    if (!FGrid)
        return;
    const bool select = FModel.SelectKind();
    FGrid->setCells(1, 0, select ? QString::fromUtf8(qxwords::Alias) : QString::fromUtf8(qxwords::Value));
    FGrid->setEditStyles(2, select ? geCheckBox : geViewCheckBox);
}

// Tells how a column is used for the current statement: 1 is typed text, 2 a working check box, 3
// a check box drawn as disabled and 0 a greyed cell. For an UPDATE the columns 0 to 6 give 1, 1,
// 3, 0, 0, 0, 1; an INSERT leaves just the first two for typing.
int TqxSQLDesigner::CellUse(int col) const
{
    const TqxSQLType k = FModel.SQLType;
    const bool select = k == sqltSelect || k == sqltCreateView;
    switch (col) {
    case 0: return 1;
    case 1: return (select || k == sqltInsert || k == sqltUpdate) ? 1 : 0;
    case 2: return select ? 2 : 3;
    case 3:
    case 4:
    case 5: return select ? 1 : 0;
    case 6: return (select || k == sqltUpdate || k == sqltDelete) ? 1 : 0;
    }
    return 0;
}

void TqxSQLDesigner::SetGrid(TqxStringGrid *grid)
{
    if (FGrid)
        FGrid->removeEventFilter(this);
    FGrid = grid;
    if (!grid)
        return;
    grid->setColCount(7);
    grid->setRowCount(2);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    grid->setEditStyles(0, gePickList);
    grid->setEditStyles(3, geDropList);
    grid->setEditStyles(5, geDropList);
    // the sort and grouping lists hold keywords and built-in aggregate
    // names, read alike in any case; the expression list holds names
    grid->setWordColumn(3);
    grid->setWordColumn(5);
    grid->installEventFilter(this);
    grid->OnSetEditText = [this](TqxStringGrid *, int c, int r, const QString &v) {
        gridTextChanged(c, r, v);
    };
    // Editing is one option for the whole grid, so it is switched as the user moves from cell to
    // cell. An editor still open has to be closed before a column that takes no text is entered.
    grid->OnSelectCell = [this](TqxStringGrid *g, int c, int, bool &) {
        const bool edit = CellUse(c) == 1;
        if (!edit)
            g->HideEditor();
        g->setOptions(edit ? (g->Options() | goEditing) : (g->Options() & ~goEditing));
    };
    // The lists are built when they are opened, so the first column offers the columns of the
    // boxes that are on the surface at that moment.
    grid->OnGetPickListitems = [this](int c, int, QStringList &items) {
        items.clear();
        if (c == 0) {
            for (TqxSQLBuildTable *b : qAsConst(FBoxes))
                for (const QString &col : qAsConst(b->Table()->Items))
                    items << ColumnText(b, col);
        } else if (c == 3) {
            items = TqxSQLBuildModel::PickSortType();
        } else if (c == 5) {
            items = TqxSQLBuildModel::PickGroupType();
        }
    };
    // Paints over just the cells that the current statement does not use; the heading row and
    // usable cells keep the grid's own drawing.
    grid->OnDrawCell = [this](TqxStringGrid *g, int c, int r, QPainter *p, const QRect &rect, bool) {
        if (r == 0)
            return;
        const int use = CellUse(c);
        if (use == 1 || use == 2)
            return;
        p->fillRect(rect, g->palette().color(QPalette::Button));
        if (c == 2)
            g->DrawCheck(p, c, r, rect, false);
        else
            p->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, g->Cells(c, r));
    };
    titleGrid();
    grid->Save();
}

QString TqxSQLDesigner::ColumnText(TqxSQLBuildTable *box, const QString &column) const
{
    return FModel.ColumnText(box->Table(), column);
}

// Replaces the model's rows with those of the grid. Grid row 0 is the heading, so grid row 3
// becomes model row 2. Methods that change rows call this first, or they would overwrite what was
// typed.
void TqxSQLDesigner::gridToModel()
{
    if (!FGrid)
        return;
    FModel.Rows.clear();
    for (int r = 1; r < FGrid->RowCount(); ++r) {
        TqxBuildRow row = TqxSQLBuildModel::EmptyRow();
        for (int c = 0; c < gcCount; ++c)
            row[c] = FGrid->Cells(c, r);
        FModel.Rows.append(row);
    }
    // The model keeps at least one row, which ColumnsToGrid relies on when it takes the last row
    // as the starting point.
    if (FModel.Rows.isEmpty())
        FModel.Rows.append(TqxSQLBuildModel::EmptyRow());
}

void TqxSQLDesigner::modelToGrid()
{
    if (!FGrid)
        return;
    FGrid->setRowCount(FModel.Rows.size() + 1);
    for (int r = 0; r < FModel.Rows.size(); ++r)
        for (int c = 0; c < gcCount; ++c)
            FGrid->setCells(c, r + 1, FModel.Rows[r][c]);
}

void TqxSQLDesigner::gridTextChanged(int col, int row, const QString &value)
{
    // Cells are also filled by the code itself during a translation, and that must not start
    // another one.
    if (FSQLDesign || !FGrid || !FGrid->IsChanged())
        return;
    // Columns 3 and 4 belong together for sorting: emptying one empties the other, so that no half
    // of a sort entry stays behind.
    if (col == 3 && value.isEmpty())
        FGrid->setCells(4, row, QString());
    if (col == 4 && value.isEmpty())
        FGrid->setCells(3, row, QString());
    // Filling the last row adds an empty one below, so there is room for the next entry. With a
    // heading and two rows, text in row 2 raises the count from 3 to 4.
    if (row == FGrid->RowCount() - 1 && (!FGrid->Cells(0, row).isEmpty() || !FGrid->Cells(1, row).isEmpty())) {
        FGrid->setRowCount(FGrid->RowCount() + 1);
        // A newly used row of a query is ticked for output, except when the tick itself is what
        // was edited, as that would undo the user's choice.
        if (col != 2 && FModel.SelectKind())
            FGrid->setCells(2, row, QStringLiteral("1"));
    }
    DesignToSQL();
    FGrid->Save();
}

void TqxSQLDesigner::SetSQLType(TqxSQLType type)
{
    if (type == FModel.SQLType)
        return;
    FModel.SQLType = type;
    // A new statement kind starts from an empty design, text included. During a translation the
    // design is just being filled and must not be wiped.
    if (!FSQLDesign)
        resetDesign();
    titleGrid();
    for (TqxSQLBuildTable *b : qAsConst(FBoxes))
        b->AliasEdit()->setEnabled(FModel.SelectKind());
    changed();
}

void TqxSQLDesigner::resetDesign()
{
    // Emptying grid and memo raises their change signals; the flag keeps these from writing a new
    // text. The guard lowers it again even if a step throws.
    FSQLDesign = true;
    struct Lower { bool &f; ~Lower() { f = false; } } lower{FSQLDesign};
    Clear();
    FModel.ClearRows();
    if (FGrid)
        FGrid->Clear();
    if (FSQLText)
        FSQLText->clear();
    // An empty saved text matches the emptied memo, so the next focus finds nothing to translate.
    FSaveSQL.clear();
}

void TqxSQLDesigner::SetSelected(TqxSQLBuildTable *box)
{
    if (box == FSelected)
        return;
    FSelected = box;
    for (TqxSQLBuildTable *b : qAsConst(FBoxes))
        b->SetHighlighted(b == box);
    changed();
}

void TqxSQLDesigner::Clear()
{
    // Deselecting comes first, while the boxes are still listed, so that FSelected does not keep
    // pointing at a box about to be freed.
    SetSelected(nullptr);
    FModel.Clear();
    // The line positions are kept under the address of each join. Left in place, they could be
    // taken for those of a new join made at the same address.
    FLastLines.clear();
    // The member list is emptied before the boxes are hidden, so late geometry events find them
    // missing there and leave their freed tables alone.
    const QList<TqxSQLBuildTable *> boxes = FBoxes;
    FBoxes.clear();
    // Freed once the event at hand is over: the press on a box that gives
    // the surface the focus may be what takes the text apart again.
    for (TqxSQLBuildTable *b : boxes) {
        b->hide();
        b->deleteLater();
    }
    widget()->update();
    changed();
}

TqxSQLBuildTable *TqxSQLDesigner::makeBox(TqxBuildTable *t)
{
    auto *box = new TqxSQLBuildTable(this, t);
    // A box holds its texts at its font: one that needs more room than it
    // was placed with moves to the first place where it meets no other box.
    const QSize fit = box->FittingSize();
    if (t->Rect.width() < fit.width() || t->Rect.height() < fit.height()) {
        QRect r = t->Rect;
        // Each direction grows on its own: 120 x 150 with a need of 160 x 140 becomes 160 x 150.
        r.setSize(r.size().expandedTo(fit));
        const bool meets = std::any_of(FModel.Tables().begin(), FModel.Tables().end(),
                                       [&](const auto &o) { return o.get() != t && o->Rect.intersects(r); });
        t->Rect = meets ? FModel.Place(QRect(QPoint(16, 16), r.size()), t) : r;
    }
    // The box joins FBoxes only after this, so the events from placing it are ignored by
    // BoxGeometryChanged; the stored rectangle is already the same.
    box->setGeometry(t->Rect);
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    box->show();
    FBoxes.append(box);
    changed();
    return box;
}

int TqxSQLDesigner::boxHeight()
{
    // measured on a box of no table, made and freed here: new boxes are
    // placed at the height they will have
    TqxBuildTable none;
    // The table is declared before the probe and so outlives it, as the probe points to it.
    TqxSQLBuildTable probe(this, &none);
    return probe.FittingSize().height();
}

// Adds boxes just for tables that have none, so it can be called at any time without making
// doubles.
void TqxSQLDesigner::syncBoxes()
{
    for (const auto &t : FModel.Tables())
        if (!BoxOf(t.get()))
            makeBox(t.get());
}

TqxSQLBuildTable *TqxSQLDesigner::BoxOf(const TqxBuildTable *t) const
{
    for (TqxSQLBuildTable *b : FBoxes)
        if (b->Table() == t)
            return b;
    return nullptr;
}

TqxSQLBuildTable *TqxSQLDesigner::AddTable(const QString &name)
{
    // An alias is made up only for query kinds; elsewhere the alias field is disabled and stays
    // empty.
    return AddTable(name, FModel.SelectKind() ? FModel.NextAlias() : QString());
}

TqxSQLBuildTable *TqxSQLDesigner::AddTable(const QString &name, const QString &alias)
{
    // The model chooses the place of the new box, so it needs the height and the visible width
    // before the table is added.
    FModel.BoxHeight = boxHeight();
    FModel.SurfaceWidth = viewport()->width();
    TqxBuildTable *t = nullptr;
    try {
        t = FModel.AddTable(name, alias);
    } catch (...) {
        // The model may hold the table already when the error comes, so a box is made for whatever
        // it holds before the error goes on to the caller.
        syncBoxes();   // the box stays on the surface, as the user asked for it
        throw;
    }
    return t ? makeBox(t) : nullptr;
}

void TqxSQLDesigner::DeleteTable(TqxSQLBuildTable *box)
{
    if (!box || !FBoxes.contains(box))
        return;
    if (box == FSelected)
        SetSelected(nullptr);
    // The model must hold the current rows before the table is removed, because they are written
    // back to the grid afterwards.
    gridToModel();
    FModel.RemoveTable(box->Table());
    FBoxes.removeAll(box);
    box->hide();
    // The call can come from an event of this very box, so it is freed later; until then it is out
    // of FBoxes and no longer looked up.
    box->deleteLater();
    modelToGrid();
    widget()->update();
    changed();
    DesignToSQL();
}

void TqxSQLDesigner::RemoveAllTables()
{
    if (FBoxes.isEmpty())
        return;
    // A text typed since the design was last written stays: it is taken
    // apart again when the user comes back to the surface.
    const bool current = FSQLText && FSQLText->text() == FSaveSQL;
    SetSelected(nullptr);
    gridToModel();
    while (!FBoxes.isEmpty()) {
        TqxSQLBuildTable *box = FBoxes.takeLast();
        FModel.RemoveTable(box->Table());
        box->hide();
        box->deleteLater();
    }
    FLastLines.clear();
    modelToGrid();
    widget()->update();
    changed();
    if (current)
        DesignToSQL();
}

void TqxSQLDesigner::changed()
{
    if (OnChanged && !FDestroying)
        OnChanged();
}

// Frees the line and repaints, but leaves the text alone; a caller that wants the SQL to follow
// runs DesignToSQL afterwards. The remembered position goes first, as the line's address is its
// key.
void TqxSQLDesigner::DeleteConnect(TqxSQLBuildConnect *connect)
{
    FLastLines.remove(connect);
    FModel.RemoveConnect(connect);
    widget()->update();
}

void TqxSQLDesigner::DesignToSQL()
{
    if (FSQLDesign || !FDatabase || !FGrid || !FSQLText)
        return;
    FSQLDesign = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The end of the translation sits in a destructor so that cursor and flag are put back when a
    // step throws as well.
    struct Restore {
        TqxSQLDesigner *d;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            if (d->FSQLText) {
                if (!d->FSQLText->text().isEmpty())
                    d->FSQLText->setModified(true);
                d->FSQLText->setCursorPosition(0, 0);
                // Taken after the new text is in place, so that the two are equal and the next
                // focus does not take the designer's own text apart.
                d->FSaveSQL = d->FSQLText->text();
            }
            if (d->FGrid)
                d->FGrid->Save();
            d->FSQLDesign = false;
            // Setting the text raised textChanged while FSaveSQL was still the old one, which
            // disabled boxes. Now that both agree, they are enabled again.
            d->updateBoxEnabling();
        }
    } restore{this};
    gridToModel();
    const QString text = FModel.DesignToSQL();
    // The rows go back to the grid as the model left them, since writing the text may have
    // adjusted them.
    modelToGrid();
    FSQLText->setText(text);
}

void TqxSQLDesigner::SQLToDesign()
{
    // An unchanged text is skipped, so moving the focus around costs nothing and does not rebuild
    // the boxes.
    if (FSQLDesign || !FDatabase || !FGrid || !FSQLText || FSQLText->text() == FSaveSQL)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FSQLDesign = true;
    // Declared before the busy scope and therefore run after it. It makes boxes for the tables the
    // model now holds, fills the grid and sets FSaveSQL, whether the text was read, refused or
    // stopped.
    struct Restore {
        TqxSQLDesigner *d;
        bool stopped = false;
        ~Restore()
        {
            d->FModel.Checkpoint = nullptr;
            d->syncBoxes();
            d->modelToGrid();
            d->titleGrid();
            for (TqxSQLBuildTable *b : qAsConst(d->FBoxes))
                b->AliasEdit()->setEnabled(d->FModel.SelectKind());
            QApplication::restoreOverrideCursor();
            // A layout stopped by Esc leaves the text to be read again the
            // next time the user comes to the surface.
            if (d->FSQLText)
                d->FSaveSQL = stopped ? QString() : d->FSQLText->text();
            if (d->FGrid)
                d->FGrid->Save();
            d->FSQLDesign = false;
            d->updateBoxEnabling();
            d->widget()->update();
            d->changed();
            qxui::setStatusText(QString());
        }
    } restore{this};
    Clear();
    if (FGrid)
        FGrid->Clear();
    FModel.BoxHeight = boxHeight();
    FModel.SurfaceWidth = viewport()->width();
    // A long text (thousands of tables, each box reading its columns) keeps
    // the window painting and stops at Esc, with the design left empty.
    qxui::BusyScope busy;
    // An Esc pressed earlier must not stop this run.
    qxui::clearEscape();
    // Called by the model as it works. Abort leaves by an exception, which the handler below turns
    // into an empty design.
    FModel.Checkpoint = [](qint64 done, qint64 total) {
        qxui::setProgress(done, total);
        if (qxui::escapePressed())
            qxui::Abort();
    };
    try {
        FModel.SQLToDesign(FSQLText->text(), QxBuilderParseErrorText());
    } catch (const ESQLParseError &e) {
        // Tables made before the error are dropped, so no half design is shown. The text still
        // counts as seen, so the same message does not return at each focus; it takes an edit to
        // try again.
        Clear();
        FModel.ClearRows();
        ShowMsg(e.message(), MB_OK | MB_ICONWARNING);
    } catch (const qxui::EAbort &) {
        Clear();
        FModel.ClearRows();
        restore.stopped = true;
    }
}

void TqxSQLDesigner::updateBoxEnabling()
{
    if (FDestroying || !FSQLText)
        return;
    const bool current = FSQLText->text() == FSaveSQL;
    QWidget *focus = QApplication::focusWidget();
    for (TqxSQLBuildTable *b : qAsConst(FBoxes)) {
        // Disabling a widget takes the focus from it. While an alias is typed, each letter
        // rewrites the text, and for a moment it differs from FSaveSQL; without this exception the
        // user would be thrown out of the field.
        if (focus && (focus == b || b->isAncestorOf(focus)))
            continue;
        b->setEnabled(current);
    }
}

void TqxSQLDesigner::focusInEvent(QFocusEvent *e)
{
    QScrollArea::focusInEvent(e);
    SQLToDesign();
}

bool TqxSQLDesigner::eventFilter(QObject *o, QEvent *e)
{
    // the type first: a grid being torn down still sends events here, and
    // reading the guarded pointer then would treat it as a whole grid
    if (e->type() == QEvent::FocusIn && o == FGrid)
        SQLToDesign();
    return QScrollArea::eventFilter(o, e);
}

// Drops are handled by the canvas; the scroll area around it refuses them.
void TqxSQLDesigner::dragEnterEvent(QDragEnterEvent *e) { e->ignore(); }
void TqxSQLDesigner::dragMoveEvent(QDragMoveEvent *e) { e->ignore(); }
void TqxSQLDesigner::dropEvent(QDropEvent *e) { e->ignore(); }

TqxSQLBuildTable *TqxSQLDesigner::BoxAt(const QPoint &globalPos) const
{
    // the topmost box first
    for (int i = FBoxes.size() - 1; i >= 0; --i) {
        TqxSQLBuildTable *b = FBoxes.at(i);
        if (b->isVisible() && b->rect().contains(b->mapFromGlobal(globalPos)))
            return b;
    }
    return nullptr;
}

// Ends a drag that began in a box's list. On a column of another box it makes a join, on the grid
// it adds the selected columns, and on its own box it does nothing.
void TqxSQLDesigner::ColumnDropped(TqxSQLBuildTable *source, const QPoint &globalPos)
{
    TqxSQLBuildTable *target = BoxAt(globalPos);
    if (target && target != source) {
        QListWidget *list = target->ItemList();
        const QPoint local = list->viewport()->mapFromGlobal(globalPos);
        // The header, alias field and note of the target are part of the box but not of its list,
        // so a drop there makes no join.
        if (!list->viewport()->rect().contains(local))
            return;
        QListWidgetItem *to = list->itemAt(local);
        QListWidgetItem *from = source->ItemList()->currentItem();
        if (!to || !from)
            return;   // beside the items: nothing
        if (!to->text().isEmpty() && to->text() != kStar && !from->text().isEmpty()
            && from->text() != kStar) {
            FModel.AddConnect(source->Table(), target->Table(), from->text(), to->text());
            widget()->update();
        }
        DesignToSQL();
        return;
    }
    if (FGrid && !target) {
        const QPoint local = FGrid->viewport()->mapFromGlobal(globalPos);
        if (FGrid->viewport()->rect().contains(local))
            ColumnsToGrid(source, true);
    }
}

void TqxSQLDesigner::ColumnsToGrid(TqxSQLBuildTable *box, bool fromDrop)
{
    if (!FGrid)
        return;
    QStringList cols;
    for (int i = 0; i < box->ItemList()->count(); ++i)
        if (box->ItemList()->item(i)->isSelected())
            cols << box->ItemList()->item(i)->text();
    if (cols.isEmpty())
        return;
    gridToModel();
    // The last row is where the new ones begin. With 3 rows before and 5 after, the loop below
    // covers the rows 2 and 3 and leaves out the final one.
    const int first = FModel.Rows.size() - 1;
    FModel.AddColumnRows(box->Table(), cols);
    if (fromDrop) {
        for (int r = first; r < FModel.Rows.size() - 1; ++r) {
            FModel.Rows[r][gcSort].clear();
            FModel.Rows[r][gcGroup].clear();
        }
    }
    modelToGrid();
    DesignToSQL();
}

void TqxSQLDesigner::BeginMove(TqxSQLBuildTable *box, const QPoint &globalPos)
{
    box->raise();
    setFocus(Qt::MouseFocusReason);
    SetSelected(box);
    FState = dsMoving;
    // Holds the last pointer position, not the first: MoveTo adds the distance since the previous
    // event and then moves this point on.
    FDragStartPos = globalPos;
}

void TqxSQLDesigner::MoveTo(const QPoint &globalPos)
{
    if (FState != dsMoving || !FSelected)
        return;
    const QPoint d = globalPos - FDragStartPos;
    QPoint to = FSelected->pos() + d;
    // The box cannot leave the surface at the left or top. From 10, 50 a move by -30, 5 leads to
    // 0, 55.
    to.setX(qMax(0, to.x()));
    to.setY(qMax(0, to.y()));
    FSelected->move(to);
    FDragStartPos = globalPos;
}

void TqxSQLDesigner::EndMove()
{
    FState = dsNormal;
}

void TqxSQLDesigner::BoxGeometryChanged(TqxSQLBuildTable *box)
{
    if (!FBoxes.contains(box))
        return;   // a box already taken off the design, waiting to be freed
    box->Table()->Rect = box->geometry();
    RepaintLines();
}

void TqxSQLDesigner::RepaintLines()
{
    widget()->update();
}

// Carries a new alias into the rows and then into the text. An empty old name is skipped, as there
// would be no reference to look for.
void TqxSQLDesigner::AliasRenamed(TqxSQLBuildTable *box, const QString &oldAlias)
{
    Q_UNUSED(box)
    if (FSQLDesign || !FGrid || oldAlias.isEmpty())
        return;
    gridToModel();
    FModel.RenameAlias(oldAlias, box->Alias());
    modelToGrid();
    DesignToSQL();
}

// Gives the four points of a join line: box edge, a bend 16 pixels outside it, the bend before the
// other box and its edge. With the first box at 300 and the second at 40 with a width of 150, the
// x values are 300, 284, 206 and 190.
QVector<QPoint> TqxSQLDesigner::CalcLines(TqxSQLBuildConnect *c)
{
    TqxSQLBuildTable *from = BoxOf(c->FromTable);
    TqxSQLBuildTable *to = BoxOf(c->ToTable);
    // Starts from the last known points, so that a column missing from its list keeps the height
    // its line had before. A line without earlier points starts from zero.
    QVector<QPoint> pts = FLastLines.value(c, QVector<QPoint>(4));
    if (!from || !to)
        return pts;
    auto endY = [this](TqxSQLBuildTable *box, const QString &column, int previous) {
        QListWidget *list = box->ItemList();
        const QList<QListWidgetItem *> found = list->findItems(column, Qt::MatchExactly);
        if (found.isEmpty())
            return previous;
        QRect r = list->visualItemRect(found.first());
        const int h = list->viewport()->height();
        // A column scrolled out of view is held at the edge of the list. An item from -40 to -21
        // gives 0 for both values, so the line ends at the list's top edge.
        const int top = qBound(0, r.top(), h), bottom = qBound(0, r.bottom(), h);
        return list->viewport()->mapTo(widget(), QPoint(0, top + (bottom - top) / 2)).y();
    };
    const int fy = endY(from, c->FromColumn, pts[0].y());
    const int ty = endY(to, c->ToColumn, pts[3].y());
    const QRect f = from->geometry(), t = to->geometry();
    if (t.left() < f.left()) {
        pts[0] = QPoint(f.left(), fy);
        pts[3] = QPoint(t.left() + t.width(), ty);
        pts[1] = pts[0] - QPoint(16, 0);
        pts[2] = pts[3] + QPoint(16, 0);
    } else {
        pts[0] = QPoint(f.left() + f.width(), fy);
        pts[3] = QPoint(t.left(), ty);
        pts[1] = pts[0] + QPoint(16, 0);
        pts[2] = pts[3] - QPoint(16, 0);
    }
    FLastLines.insert(c, pts);
    return pts;
}

bool TqxSQLDesigner::HitTest(TqxSQLBuildConnect *c, const QPoint &p)
{
    const QVector<QPoint> pts = CalcLines(c);
    for (int i = 0; i < 3; ++i) {
        const int dx = pts[i + 1].x() - pts[i].x();
        const int dy = pts[i + 1].y() - pts[i].y();
        if (dx == 0 && dy == 0)
            continue;
        const long long cross =
            qAbs(qint64(dy) * (pts[i].x() - p.x()) - qint64(pts[i].y() - p.y()) * dx);
        // Estimates the length of the segment without a square root, as the longer side plus half
        // the shorter: 30 and 40 give 55 where the exact length is 50. The cross product is
        // measured against this length.
        const int adx = qAbs(dx), ady = qAbs(dy);
        if (cross < qMax(adx, ady) + qMin(adx, ady) / 2)
            return true;
    }
    return false;
}

QString TqxSQLDesigner::LineLabel(TqxSQLBuildConnect *c) const
{
    TqxSQLBuildTable *from = BoxOf(c->FromTable);
    TqxSQLBuildTable *to = BoxOf(c->ToTable);
    // The label is read from left to right, so the comparison is turned round when the second
    // table stands on the left. A join stored as greater-than then shows "<".
    const bool mirrored = from && to && to->x() < from->x();
    // Both tables are indexed by ConnectType and must keep its order, the same one the radio
    // buttons of the join dialog follow.
    static const char *const plain[] = {"=", ">", ">=", "<", "<=", "!="};
    static const char *const mirror[] = {"=", "<", "<=", ">", ">=", "!="};
    const QString sign = QString::fromLatin1((mirrored ? mirror : plain)[c->ConnectType]);
    const QString blank = QStringLiteral(" "), mark = QStringLiteral("(+)");
    if (c->JoinType == jtInner)
        return blank + sign + blank;
    // The mark goes to the optional side. A left outer join has it on the right, or on the left
    // when the boxes are mirrored; a right outer join is the reverse.
    const bool markRight = (c->JoinType == jtLeftOuter) != mirrored;
    return markRight ? blank + sign + mark : mark + sign + blank;
}

void TqxSQLDesigner::paintLines(QPainter &p, const QRect &clip)
{
    p.fillRect(clip, palette().color(QPalette::Button));
    p.setPen(Qt::black);
    // The boxes are children of the canvas and are painted after it, so they cover the lines that
    // pass behind them.
    for (const auto &cp : FModel.Connects()) {
        TqxSQLBuildConnect *c = cp.get();
        const QVector<QPoint> pts = CalcLines(c);
        p.drawPolyline(pts.constData(), pts.size());
        const QString label = LineLabel(c);
        const QFontMetrics fm(p.font());
        // The label is centred between the two bends. With bends at 284 and 206 and a label 20
        // wide, it starts at 284 - 39 - 10 = 235.
        const int x = pts[1].x() + (pts[2].x() - pts[1].x()) / 2 - fm.horizontalAdvance(label) / 2;
        const int y = pts[1].y() + (pts[2].y() - pts[1].y()) / 2 - fm.height() / 2;
        p.drawText(QRect(x, y, fm.horizontalAdvance(label) + 2, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                   label);
    }
}
