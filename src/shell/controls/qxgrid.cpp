#include "shell/controls/qxgrid.h"

#include "core/ui/qxstdctl.h"
#include "core/editor/qxsub_keys.h"
#include "core/sql/qxshownname.h"
#include "platform/ui/qxbusy.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

bool isReturn(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

bool isCheckStyle(TqxGridEditStyle s)
{
    return s == geCheckBox || s == geViewCheckBox;
}

// QLineEdit has no "unlimited"; its largest length stands for it.
constexpr int NoLimit = 32767;

template <class T>
void moveItem(T &list, int from, int to)
{
    if (from == to)
        return;
    auto v = list[from];
    if (from < to)
        for (int i = from; i < to; ++i)
            list[i] = list[i + 1];
    else
        for (int i = from; i > to; --i)
            list[i] = list[i - 1];
    list[to] = v;
}

// Where a position follows when the item at `from` moves to `to`.
int followMove(int pos, int from, int to)
{
    if (pos == from)
        return to;
    if (from < to && pos > from && pos <= to)
        return pos - 1;
    if (to < from && pos >= to && pos < from)
        return pos + 1;
    return pos;
}

} // namespace

// ---------------------------------------------------------------------------
// The grid's model: the non-fixed cells as a table, the fixed row and column
// as the headers.

class TqxStringGridModel : public QAbstractTableModel
{
public:
    explicit TqxStringGridModel(TqxStringGrid *grid) : QAbstractTableModel(grid), g(grid) {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : g->FRowCount - g->FFixedRows;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : g->FColCount - g->FFixedCols;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const int c = index.column() + g->FFixedCols;
        if (role == Qt::DisplayRole && isCheckStyle(g->EditStyles(c)))
            return {};  // drawn as a box
        return g->Cells(c, index.row() + g->FFixedRows);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Horizontal)
            return g->FFixedRows > 0 ? g->Cells(section + g->FFixedCols, 0) : QVariant();
        return g->FFixedCols > 0 ? g->Cells(0, section + g->FFixedRows) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void cellChanged(int c, int r)
    {
        const int fr = g->FFixedRows, fc = g->FFixedCols;
        if (r < fr && c >= fc)
            emit headerDataChanged(Qt::Horizontal, c - fc, c - fc);
        else if (c < fc && r >= fr)
            emit headerDataChanged(Qt::Vertical, r - fr, r - fr);
        else if (r >= fr && c >= fc)
            emit dataChanged(index(r - fr, c - fc), index(r - fr, c - fc));
    }
    void allChanged()
    {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    }

private:
    TqxStringGrid *g;
};

// Lets OnSelectCell refuse a new current cell, for moves by the user and by
// the program alike.
class TqxGridSelectionModel : public QItemSelectionModel
{
public:
    TqxGridSelectionModel(TqxStringGrid *grid, QAbstractItemModel *model)
        : QItemSelectionModel(model, grid), g(grid)
    {
    }
    void setCurrentIndex(const QModelIndex &index, SelectionFlags command) override
    {
        if (index.isValid() && index != currentIndex() && !restoring
            && !g->canSelect(index.column() + g->FFixedCols, index.row() + g->FFixedRows))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }
    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        // A refused move leaves the selection with the current cell.
        if ((command & QItemSelectionModel::Select) && currentIndex().isValid()
            && !selection.contains(currentIndex()) && !restoring)
            return;
        QItemSelectionModel::select(selection, command);
    }
    using QItemSelectionModel::select;
    bool restoring = false;

private:
    TqxStringGrid *g;
};

// Check-box columns are drawn as boxes; every cell is offered to OnDrawCell
// after the grid has drawn it. The current cell of the grid with the focus
// has a dotted frame, however the focus came (the style marks it only after
// a key moved the focus, and then faintly).
class TqxStringGridDelegate : public QStyledItemDelegate
{
public:
    explicit TqxStringGridDelegate(TqxStringGrid *grid) : QStyledItemDelegate(grid), g(grid) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        const bool focusMark = cell.state & QStyle::State_HasFocus;
        cell.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(p, cell, index);
        const int c = index.column() + g->FFixedCols;
        const int r = index.row() + g->FFixedRows;
        if (isCheckStyle(g->EditStyles(c)))
            g->DrawCheck(p, c, r, option.rect, !g->ReadOnly());
        if (g->OnDrawCell) {
            p->save();
            g->OnDrawCell(g, c, r, p, option.rect, option.state & QStyle::State_Selected);
            p->restore();
        }
        if (focusMark) {
            p->save();
            QPen pen(option.palette.color(QPalette::Text));
            pen.setStyle(Qt::DotLine);
            p->setPen(pen);
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
            p->restore();
        }
    }
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;  // the grid runs its own editor
    }

private:
    TqxStringGrid *g;
};

// ---------------------------------------------------------------------------
// TqxInplaceEditor

TqxInplaceEditor::TqxInplaceEditor(TqxStringGrid *AOwner)
    : QLineEdit(AOwner->viewport()), FGrid(AOwner)
{
    setObjectName(QStringLiteral("InplaceEditor"));
    setFrame(false);
    // Made when first needed, the editor sits at the end of the window's
    // focus chain: Tab reaches it only through its grid, never from the
    // window's last control.
    setFocusPolicy(Qt::ClickFocus);
    // Drops over the editor land on the grid.
    setAcceptDrops(false);
    OnGetPickListitems = AOwner->OnGetPickListitems;

    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("EditButton"));
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setCursor(Qt::ArrowCursor);
    FButton->hide();
    connect(FButton, &QToolButton::clicked, this, [this] { buttonClicked(); });

    FPickList = new QListWidget(this);
    FPickList->setObjectName(QStringLiteral("PickList"));
    FPickList->setWindowFlags(Qt::Popup);
    FPickList->setFocusPolicy(Qt::StrongFocus);
    FPickList->installEventFilter(this);
    connect(FPickList, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
    connect(this, &QLineEdit::textEdited, this, [this] { textTyped(); });
}

TqxInplaceEditor::~TqxInplaceEditor() = default;

void TqxInplaceEditor::setEditStyle(TEditStyle s)
{
    FEditStyle = s;
    if (s == esSimple) {
        FButton->hide();
        setTextMargins(0, 0, 0, 0);
        return;
    }
    if (s == esEllipsis) {
        FButton->setArrowType(Qt::NoArrow);
        FButton->setText(QStringLiteral("..."));
    } else {
        FButton->setArrowType(Qt::DownArrow);
        FButton->setText(QString());
    }
    FButton->show();
    resizeEvent(nullptr);
}

void TqxInplaceEditor::resizeEvent(QResizeEvent *e)
{
    if (e)
        QLineEdit::resizeEvent(e);
    if (FButton->isHidden())
        return;
    const int w = std::min(height(), 20);
    FButton->setGeometry(width() - w, 0, w, height());
    setTextMargins(0, 0, w, 0);
}

void TqxInplaceEditor::refillPickList()
{
    FPickItems.clear();
    const auto &handler = OnGetPickListitems ? OnGetPickListitems : FGrid->OnGetPickListitems;
    if (handler)
        handler(FGrid->Col(), FGrid->Row(), FPickItems);
}

bool TqxInplaceEditor::ListVisible() const
{
    return FPickList->isVisible();
}

void TqxInplaceEditor::DropDown()
{
    // a cell the window made read-only takes no entry either
    if (FEditStyle != esPickList || ListVisible() || isReadOnly())
        return;
    refillPickList();
    FPickList->clear();
    const bool names = FGrid->NameColumn(FGrid->Col());
    for (const QString &item : std::as_const(FPickItems)) {
        // a name is shown apart from its twins; the entry keeps it whole
        auto *entry = new QListWidgetItem(names ? ShownName(item) : item, FPickList);
        entry->setData(Qt::UserRole, item);
    }
    const int current = int(FPickItems.indexOf(text()));
    FPickList->setCurrentRow(current);
    const int rowHeight = FPickItems.isEmpty() ? fontMetrics().height() : FPickList->sizeHintForRow(0);
    const int rows = std::clamp(int(FPickItems.size()), 1, std::max(1, FDropDownRows));
    const int frame = 2 * FPickList->frameWidth();
    int w = std::max(width(), FPickList->sizeHintForColumn(0) + frame + 20);
    int h = rows * rowHeight + frame;
    // Under the cell, or over it where the screen ends below (a grid at the
    // foot of its window): a list placed off the screen is never drawn, and
    // keys pressed into it would pick entries unseen.
    const QPoint top = mapToGlobal(QPoint(0, 0));
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        const int below = avail.bottom() + 1 - at.y();
        const int above = top.y() - avail.top();
        if (h > below) {
            if (above > below) {
                h = std::min(h, above);
                at.setY(top.y() - h);
            } else {
                h = std::max(below, rowHeight + frame);
            }
        }
        w = std::min(w, avail.width());
        at.setX(std::clamp(at.x(), avail.left(), avail.right() + 1 - w));
        at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - h)));
    }
    FPickList->resize(w, h);
    FPickList->move(at);
    // The list is made as a child of the editor and turned into a window of
    // its own. An editor made while its grid held its painting (a grid
    // cleared and refilled) hands that hold down to the list, and the grid's
    // release later passes windows over: the list would open unpainted for
    // good, its entries picked blind by keys.
    FPickList->setUpdatesEnabled(true);
    FPickList->show();
    FPickList->setFocus();
}

void TqxInplaceEditor::CloseUp(bool accept)
{
    if (!ListVisible())
        return;
    const int index = FPickList->currentRow();
    FPickList->hide();
    setFocus();
    if (!accept || isReadOnly())
        return;
    if (index >= 0 && index < FPickList->count()) {
        setText(FPickList->item(index)->data(Qt::UserRole).toString());
        selectAll();
        textTyped();
    }
    if (FGrid->OnSelectListItems)
        FGrid->OnSelectListItems(FGrid, FGrid->Col(), FGrid->Row(), index);
}

bool TqxInplaceEditor::eventFilter(QObject *o, QEvent *e)
{
    if (o == FPickList && e->type() == QEvent::KeyPress) {
        qxui::KeyQueue typedMeanwhile;   // as in the editor
        auto *k = static_cast<QKeyEvent *>(e);
        if (isReturn(k)) {
            CloseUp(true);
            return true;
        }
        // Tab takes the entry and goes on as Tab does from the cell
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool next = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
            CloseUp(true);
            FGrid->focusNextPrevChild(next);
            return true;
        }
        // The moving keys step from the highlighted entry and highlight the
        // one they reach; a list with none highlighted (opened on a text it
        // does not hold) starts before its first entry. The list view's own
        // steps would start from the entry it keeps current unseen (its
        // first on opening), so Home there would highlight nothing.
        const int key = k->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Home || key == Qt::Key_End
             || key == Qt::Key_PageDown || key == Qt::Key_PageUp)
            && !(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier))) {
            const int count = FPickList->count();
            if (count == 0)
                return true;
            const QList<QListWidgetItem *> selected = FPickList->selectedItems();
            const int from = selected.isEmpty() ? -1 : FPickList->row(selected.first());
            const int rowHeight = std::max(1, FPickList->sizeHintForRow(0));
            const int page = std::max(1, FPickList->viewport()->height() / rowHeight);
            int to = 0;
            switch (key) {
            case Qt::Key_Down: to = from + 1; break;
            case Qt::Key_Up: to = from < 0 ? 0 : from - 1; break;
            case Qt::Key_Home: to = 0; break;
            case Qt::Key_End: to = count - 1; break;
            case Qt::Key_PageDown: to = from < 0 ? 0 : from + page; break;
            default: to = from < 0 ? 0 : from - page; break;
            }
            pickRow(std::clamp(to, 0, count - 1));
            return true;
        }
        if (k->key() == Qt::Key_Escape || (k->key() == Qt::Key_Up && (k->modifiers() & Qt::AltModifier))) {
            CloseUp(false);
            return true;
        }
    }
    return QLineEdit::eventFilter(o, e);
}

void TqxInplaceEditor::pickRow(int row)
{
    FPickList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    if (QListWidgetItem *item = FPickList->item(row))
        FPickList->scrollToItem(item);
}

void TqxInplaceEditor::buttonClicked()
{
    qxui::KeyQueue typedMeanwhile;   // as in the editor: the list may be read now
    if (FEditStyle == esEllipsis) {
        if (FGrid->OnEditButtonClick)
            FGrid->OnEditButtonClick(FGrid);
    } else if (FEditStyle == esPickList) {
        if (ListVisible())
            CloseUp(false);
        else
            DropDown();
    }
}

bool TqxInplaceEditor::proposalStanding() const
{
    // as the type-ahead left it: any key since that changed the text or
    // the selection took the proposal or replaced it
    return !FProposal.isEmpty() && text() == FProposal && hasSelectedText() && selectionStart() == FTyped.size()
        && selectionEnd() == FProposal.size();
}

void TqxInplaceEditor::textTyped()
{
    const int c = FGrid->FEditCol, r = FGrid->FEditRow;
    if (FGrid->OnEditChange && c >= 0 && r >= 0 && text() != FGrid->Cells(c, r))
        FGrid->OnEditChange(FGrid, c, r, text());
}

void TqxInplaceEditor::settleProposal()
{
    if (!proposalStanding() || !FGrid->OnTypedValue || FGrid->FEditCol < 0 || FGrid->FEditRow < 0)
        return;
    bool stands = false;
    FGrid->OnTypedValue(FGrid, FGrid->FEditCol, FGrid->FEditRow, FTyped, stands);
    if (!stands)
        return;
    setText(FTyped);
    FProposal.clear();
    textTyped();
}

void TqxInplaceEditor::focusOutEvent(QFocusEvent *e)
{
    // the line drops its selection as the focus leaves (a click into
    // another cell), and with it the sign of a standing proposal; the
    // focus going to the open list or another window keeps both
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        settleProposal();
    QLineEdit::focusOutEvent(e);
}

void TqxInplaceEditor::InputComplite()
{
    settleProposal();
    const int c = FGrid->Col(), r = FGrid->Row();
    if (text() != FGrid->Cells(c, r))
        FGrid->SetEditText(c, r, text());
}

bool TqxInplaceEditor::typeAhead(const QString &ch)
{
    // A standing proposal's typed part is what the user typed, in the
    // user's own letter case.
    const bool standing = proposalStanding();
    const QString prefix = (standing ? FTyped : hasSelectedText() ? text().left(selectionStart()) : text()) + ch;
    refillPickList();
    // an entry is proposed only where it continues what was typed as typed:
    // in a list of names a."A" is not a."a", and a proposal that merely
    // matched in another case would put the other name into the cell once
    // the typed text is as long as the entry
    const Qt::CaseSensitivity cs = FGrid->WordColumn(FGrid->Col()) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // an entry equal to what was typed comes before a longer one that
    // starts with it (columns ab then a: a typed is a)
    auto hit = std::find_if(FPickItems.cbegin(), FPickItems.cend(),
                            [&](const QString &item) { return item.compare(prefix, cs) == 0; });
    if (hit == FPickItems.cend())
        hit = std::find_if(FPickItems.cbegin(), FPickItems.cend(),
                           [&](const QString &item) { return item.startsWith(prefix, cs); });
    if (hit != FPickItems.cend()) {
        const QString item = *hit;
        setText(item);
        setSelection(int(prefix.size()), int(item.size() - prefix.size()));
        FTyped = prefix;
        FProposal = item;
        textTyped();
        return true;
    }
    // no item: the character goes after what was typed
    if (standing)
        setText(FTyped);
    FProposal.clear();
    return false;
}

bool TqxInplaceEditor::forwardToGrid(QKeyEvent *e)
{
    FGrid->QTableView::keyPressEvent(e);
    e->accept();
    return true;
}

void TqxInplaceEditor::keyPressEvent(QKeyEvent *e)
{
    // A key can wait on the server (the type-ahead reads its list when
    // first asked): the keys typed meanwhile are kept and follow this one
    // in the order they were typed, instead of being lost or typed into a
    // text the waiting key then replaces.
    qxui::KeyQueue typedMeanwhile;
    const TqxGridEditorMode mode = FGrid->GridMode();
    const int key = e->key();
    const bool wholeSelected = text().isEmpty() ? cursorPosition() == 0
                                                : selectionStart() == 0 && selectedText().size() == text().size();

    // In the access mode the keys that leave the cell write the text first.
    if (mode == geAccess) {
        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            InputComplite();
            break;
        default:
            break;
        }
        const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && selStart == 0 && wholeSelected) {
            InputComplite();
            forwardToGrid(e);
            return;
        }
    }

    if (isReturn(e)) {
        if (mode == geAccess) {
            InputComplite();
            FGrid->gridKeyDown(e);
        } else if (mode == geExcel && FEditStyle == esSimple) {
            FGrid->gridKeyDown(e);
        } else if (!(FGrid->Options() & goAlwaysShowEditor)) {
            FGrid->HideEditor();  // Enter closes the editor, keeping the text
        }
        e->accept();
        return;
    }

    if (key == Qt::Key_Down && FEditStyle == esPickList
        && (mode == geExcel || mode == geNormal || (e->modifiers() & Qt::AltModifier))) {
        DropDown();
        e->accept();
        return;
    }

    // The editor's own handling: keys that leave the cell go to the grid.
    const bool forward = FGrid->Options() & goAlwaysShowEditor;
    const bool noSel = !hasSelectedText();
    const bool leftSide = (cursorPosition() == 0 && noSel) || (hasSelectedText() && wholeSelected);
    const bool rightSide = (cursorPosition() == text().size() && noSel) || (hasSelectedText() && wholeSelected);
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        forwardToGrid(e);
        return;
    case Qt::Key_Escape:
        setText(FGrid->Cells(FGrid->FEditCol, FGrid->FEditRow));
        selectAll();
        if (!forward)
            FGrid->HideEditor();
        e->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Home:
        if (forward && leftSide) {
            forwardToGrid(e);
            return;
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_End:
        if (forward && rightSide) {
            forwardToGrid(e);
            return;
        }
        break;
    default:
        break;
    }

    const QString t = e->text();
    if (FEditStyle == esPickList && !isReadOnly() && !t.isEmpty()
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar ch = t.at(0);
        if (ch != QLatin1Char('\b') && ch != QLatin1Char('\t') && ch.unicode() != 27 && ch.unicode() >= 32
            && typeAhead(t)) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TqxInplaceEditor::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Only the left button picks: the right one is the menu's.
    if (FEditStyle != esPickList || isReadOnly() || e->button() != Qt::LeftButton) {
        QLineEdit::mouseDoubleClickEvent(e);
        return;
    }
    // A double click steps to the next item of the list.
    refillPickList();
    if (FPickItems.size() < 2)
        return;
    const int i = int(FPickItems.indexOf(text()));
    setText(FPickItems.at((i + 1) % FPickItems.size()));
    selectAll();
    textTyped();
}

// ---------------------------------------------------------------------------
// TqxStringGrid

TqxStringGrid::TqxStringGrid(QWidget *parent)
    : QTableView(parent), FModel(new TqxStringGridModel(this))
{
    FCells.assign(size_t(FRowCount), QStringList());
    FObjects.assign(size_t(FRowCount), QVariantList());
    for (int r = 0; r < FRowCount; ++r) {
        for (int c = 0; c < FColCount; ++c) {
            FCells[size_t(r)].append(QString());
            FObjects[size_t(r)].append(QVariant());
        }
    }
    FEditStyles.assign(size_t(FColCount), geSimple);

    setModel(FModel);
    setSelectionModel(new TqxGridSelectionModel(this, FModel));
    setItemDelegate(new TqxStringGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int a) { scrollAction(Qt::Vertical, a); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int a) { scrollAction(Qt::Horizontal, a); });
    connect(qApp, &QApplication::focusChanged, this, &TqxStringGrid::focusChanged);

    // A grid always has a current cell: the first one that is not fixed.
    auto *sm = static_cast<TqxGridSelectionModel *>(selectionModel());
    sm->restoring = true;
    setCurrentIndex(FModel->index(0, 0));
    sm->restoring = false;
}

TqxStringGrid::~TqxStringGrid()
{
    disconnect(qApp, &QApplication::focusChanged, this, &TqxStringGrid::focusChanged);
}

void TqxStringGrid::reset(std::function<void()> change)
{
    const bool editing = EditorMode();
    if (editing)
        HideEditor();
    auto *sm = static_cast<TqxGridSelectionModel *>(selectionModel());
    const int col = Col(), row = Row();
    // A reset gives the header default sections; the widths set by the
    // window stay with their column numbers.
    std::vector<int> widths;
    for (int c = 0; c < FModel->columnCount(); ++c)
        widths.push_back(columnWidth(c));
    const int oldFixedCols = FFixedCols;
    FModel->beginReset();
    change();
    FModel->endReset();
    for (int c = 0; c < FModel->columnCount(); ++c) {
        const size_t old = size_t(c + FFixedCols - oldFixedCols);
        if (old < widths.size())
            setColumnWidth(c, widths[old]);
    }
    // The current cell stays where it was, within the new shape.
    if (FRowCount > FFixedRows && FColCount > FFixedCols) {
        const int r = std::clamp(row, FFixedRows, FRowCount - 1);
        const int c = std::clamp(col, FFixedCols, FColCount - 1);
        sm->restoring = true;
        setCurrentIndex(FModel->index(r - FFixedRows, c - FFixedCols));
        sm->restoring = false;
    }
    verticalHeader()->setVisible(FFixedCols > 0);
    horizontalHeader()->setVisible(FFixedRows > 0);
    if (editing && !EditorMode())
        ShowEditor();
}

void TqxStringGrid::setRowCount(int n)
{
    n = std::max(n, std::max(FFixedRows, 1));
    if (n == FRowCount)
        return;
    reset([&] {
        FCells.resize(size_t(n));
        FObjects.resize(size_t(n));
        for (int r = FRowCount; r < n; ++r) {
            QStringList cells;
            QVariantList objects;
            for (int c = 0; c < FColCount; ++c) {
                cells.append(QString());
                objects.append(QVariant());
            }
            FCells[size_t(r)] = cells;
            FObjects[size_t(r)] = objects;
        }
        FRowCount = n;
    });
}

void TqxStringGrid::setColCount(int n)
{
    n = std::max(n, std::max(FFixedCols, 1));
    if (n == FColCount)
        return;
    reset([&] {
        for (int r = 0; r < FRowCount; ++r) {
            QStringList &cells = FCells[size_t(r)];
            QVariantList &objects = FObjects[size_t(r)];
            while (cells.size() < n) {
                cells.append(QString());
                objects.append(QVariant());
            }
            while (cells.size() > n) {
                cells.removeLast();
                objects.removeLast();
            }
        }
        FColCount = n;
        // One style per column; new columns are plain.
        FEditStyles.resize(size_t(n), geSimple);
    });
}

void TqxStringGrid::setFixedRows(int n)
{
    n = std::clamp(n, 0, 1);
    if (n == FFixedRows)
        return;
    if (n >= FRowCount)
        setRowCount(n + 1);
    reset([&] { FFixedRows = n; });
}

void TqxStringGrid::setFixedCols(int n)
{
    n = std::clamp(n, 0, 1);
    if (n == FFixedCols)
        return;
    if (n >= FColCount)
        setColCount(n + 1);
    reset([&] { FFixedCols = n; });
}

int TqxStringGrid::ColWidths(int c) const
{
    if (c < FFixedCols)
        return verticalHeader()->width();
    return columnWidth(c - FFixedCols);
}

void TqxStringGrid::setColWidths(int c, int width)
{
    if (c < FFixedCols)
        verticalHeader()->setFixedWidth(width);
    else if (c < FColCount)
        setColumnWidth(c - FFixedCols, width);
}

void TqxStringGrid::setOptions(TGridOptions o)
{
    const TGridOptions old = FOptions;
    FOptions = o;
    setSelectionBehavior(o & goRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(o & goRangeSelect ? QAbstractItemView::ContiguousSelection
                                       : QAbstractItemView::SingleSelection);
    setTabKeyNavigation(o & goTabs);
    horizontalHeader()->setSectionResizeMode(o & goColSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    if ((!(o & goEditing) || (o & goRowSelect)) && EditorMode())
        HideEditor();
    else if ((o & goAlwaysShowEditor) && !(old & goAlwaysShowEditor) && (hasFocus() || EditorMode()))
        ShowEditor();
}

QString TqxStringGrid::Cells(int ACol, int ARow) const
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount)
        return QString();
    return FCells[size_t(ARow)].at(ACol);
}

void TqxStringGrid::setCells(int ACol, int ARow, const QString &s)
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount)
        return;
    QString &cell = FCells[size_t(ARow)][ACol];
    if (cell == s)
        return;
    cell = s;
    FModel->cellChanged(ACol, ARow);
    // An editor open on the cell shows what the program wrote.
    if (EditorMode() && ACol == FEditCol && ARow == FEditRow && FInplaceEdit->text() != s)
        FInplaceEdit->setText(s);
}

QVariant TqxStringGrid::Objects(int ACol, int ARow) const
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount)
        return {};
    return FObjects[size_t(ARow)].at(ACol);
}

void TqxStringGrid::setObjects(int ACol, int ARow, const QVariant &v)
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount)
        return;
    FObjects[size_t(ARow)][ACol] = v;
}

QStringList TqxStringGrid::Rows(int ARow) const
{
    return ARow >= 0 && ARow < FRowCount ? FCells[size_t(ARow)] : QStringList();
}

void TqxStringGrid::setRows(int ARow, const QStringList &cells)
{
    for (int c = 0; c < FColCount; ++c)
        setCells(c, ARow, c < cells.size() ? cells.at(c) : QString());
}

int TqxStringGrid::Row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + FFixedRows : FFixedRows;
}

int TqxStringGrid::Col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + FFixedCols : FFixedCols;
}

void TqxStringGrid::setRow(int r)
{
    setCurrentCell(Col(), r);
}

void TqxStringGrid::setCol(int c)
{
    setCurrentCell(c, Row());
}

void TqxStringGrid::setCurrentCell(int ACol, int ARow)
{
    if (ARow < FFixedRows || ARow >= FRowCount || ACol < FFixedCols || ACol >= FColCount)
        return;
    setCurrentIndex(FModel->index(ARow - FFixedRows, ACol - FFixedCols));
}

int TqxStringGrid::TopRow() const
{
    return verticalScrollBar()->value() + FFixedRows;
}

int TqxStringGrid::LeftCol() const
{
    return horizontalScrollBar()->value() + FFixedCols;
}

int TqxStringGrid::VisibleRowCount() const
{
    const int h = viewport()->height();
    int n = 0, y = 0;
    for (int r = TopRow() - FFixedRows; r < FModel->rowCount(); ++r) {
        y += rowHeight(r);
        if (y > h)
            break;
        ++n;
    }
    return n;
}

int TqxStringGrid::VisibleColCount() const
{
    const int w = viewport()->width();
    int n = 0, x = 0;
    for (int c = LeftCol() - FFixedCols; c < FModel->columnCount(); ++c) {
        x += columnWidth(c);
        if (x > w)
            break;
        ++n;
    }
    return n;
}

void TqxStringGrid::scrollAction(Qt::Orientation o, int action)
{
    // Page steps move by half the visible rows (columns).
    QScrollBar *sb = o == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    const int visible = o == Qt::Vertical ? VisibleRowCount() : VisibleColCount();
    const int count = o == Qt::Vertical ? FModel->rowCount() : FModel->columnCount();
    const int top = sb->value();
    const int last = std::max(0, count - visible);
    if (action == QAbstractSlider::SliderPageStepAdd)
        sb->setSliderPosition(std::min(top + visible / 2, last));
    else if (action == QAbstractSlider::SliderPageStepSub)
        sb->setSliderPosition(std::max(top - visible / 2, 0));
}

void TqxStringGrid::setGridMode(TqxGridEditorMode m)
{
    if (m == FGridMode)
        return;
    if (m == geAccess)
        setOptions(FOptions | goAlwaysShowEditor);
    else
        setOptions(FOptions & ~goAlwaysShowEditor);
    FGridMode = m;
}

void TqxStringGrid::setNameColumn(int Index, bool names)
{
    const auto at = std::find(FNameColumns.begin(), FNameColumns.end(), Index);
    if (names && at == FNameColumns.end())
        FNameColumns.push_back(Index);
    else if (!names && at != FNameColumns.end())
        FNameColumns.erase(at);
}

bool TqxStringGrid::NameColumn(int Index) const
{
    return std::find(FNameColumns.begin(), FNameColumns.end(), Index) != FNameColumns.end();
}

void TqxStringGrid::setWordColumn(int Index, bool words)
{
    const auto at = std::find(FWordColumns.begin(), FWordColumns.end(), Index);
    if (words && at == FWordColumns.end())
        FWordColumns.push_back(Index);
    else if (!words && at != FWordColumns.end())
        FWordColumns.erase(at);
}

bool TqxStringGrid::WordColumn(int Index) const
{
    return std::find(FWordColumns.begin(), FWordColumns.end(), Index) != FWordColumns.end();
}

TqxGridEditStyle TqxStringGrid::EditStyles(int Index) const
{
    return Index >= 0 && size_t(Index) < FEditStyles.size() ? FEditStyles[size_t(Index)] : geSimple;
}

void TqxStringGrid::setEditStyles(int Index, TqxGridEditStyle s)
{
    if (Index < 0 || size_t(Index) >= FEditStyles.size())
        return;
    FEditStyles[size_t(Index)] = s;
    FModel->allChanged();
}

bool TqxStringGrid::Checked(int ACol, int ARow) const
{
    return isCheckStyle(EditStyles(ACol)) && Cells(ACol, ARow) == QLatin1String("1");
}

void TqxStringGrid::setChecked(int ACol, int ARow, bool on)
{
    if (!isCheckStyle(EditStyles(ACol)))
        return;
    const QString text = on ? QStringLiteral("1") : QString();
    setCells(ACol, ARow, text);
    SetEditText(ACol, ARow, text);
}

void TqxStringGrid::DrawCheck(QPainter *p, int ACol, int ARow, const QRect &R, bool AEnabled) const
{
    QStyle *st = style();
    const int w = st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int h = st->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    QStyleOptionButton b;
    b.initFrom(this);
    b.rect = QRect(R.left() + (R.width() - w) / 2, R.top() + (R.height() - h) / 2, w, h);
    b.state = AEnabled ? QStyle::State_Enabled : QStyle::State_None;
    const int v = Cells(ACol, ARow).trimmed().toInt();
    b.state |= v == 1 ? QStyle::State_On : v == 2 ? QStyle::State_NoChange : QStyle::State_Off;
    p->save();
    st->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, this);
    p->restore();
}

void TqxStringGrid::Clear()
{
    setUpdatesEnabled(false);
    struct Restore {
        QWidget *w;
        ~Restore()
        {
            w->setUpdatesEnabled(true);
            w->update();
        }
    } restore{this};
    for (int r = FFixedRows; r < FRowCount; ++r)
        for (int c = FFixedCols; c < FColCount; ++c)
            FCells[size_t(r)][c].clear();
    FModel->allChanged();
    setCurrentCell(FFixedCols, FFixedRows);
    setRowCount(FFixedRows + 1);
}

void TqxStringGrid::MoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || FromIndex >= FRowCount || ToIndex < 0 || ToIndex >= FRowCount || FromIndex == ToIndex)
        return;
    const int row = followMove(Row(), FromIndex, ToIndex);
    const int col = Col();
    reset([&] {
        moveItem(FCells, FromIndex, ToIndex);
        moveItem(FObjects, FromIndex, ToIndex);
    });
    auto *sm = static_cast<TqxGridSelectionModel *>(selectionModel());
    sm->restoring = true;
    setCurrentCell(col, row);
    sm->restoring = false;
}

void TqxStringGrid::MoveColumn(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || FromIndex >= FColCount || ToIndex < 0 || ToIndex >= FColCount || FromIndex == ToIndex)
        return;
    const int col = followMove(Col(), FromIndex, ToIndex);
    const int row = Row();
    // The width moves with the column (the edit style does not).
    std::vector<int> widths;
    for (int c = 0; c < FColCount; ++c)
        widths.push_back(ColWidths(c));
    moveItem(widths, FromIndex, ToIndex);
    reset([&] {
        for (int r = 0; r < FRowCount; ++r) {
            moveItem(FCells[size_t(r)], FromIndex, ToIndex);
            moveItem(FObjects[size_t(r)], FromIndex, ToIndex);
        }
    });
    for (int c = 0; c < FColCount; ++c)
        setColWidths(c, widths[size_t(c)]);
    auto *sm = static_cast<TqxGridSelectionModel *>(selectionModel());
    sm->restoring = true;
    setCurrentCell(col, row);
    sm->restoring = false;
}

void TqxStringGrid::InsertRow(int Index)
{
    const int col = Col(), row = Row();
    setRowCount(FRowCount + 1);
    const int last = FRowCount - 1;
    for (int c = 0; c < FColCount; ++c) {
        FCells[size_t(last)][c].clear();
        FObjects[size_t(last)][c] = QVariant();
    }
    MoveRow(last, Index);
    auto *sm = static_cast<TqxGridSelectionModel *>(selectionModel());
    sm->restoring = true;
    setCurrentCell(col, row);
    sm->restoring = false;
}

void TqxStringGrid::DeleteRow(int Index)
{
    if (Index < 0 || Index >= FRowCount)
        return;
    MoveRow(Index, FRowCount - 1);
    setRowCount(FRowCount - 1);
    if (Index < FRowCount - 1)
        setRow(Index);
    if (EditorMode()) {
        HideEditor();
        ShowEditor();
    }
}

void TqxStringGrid::InsertCol(int Index)
{
    setColCount(FColCount + 1);
    const int last = FColCount - 1;
    for (int r = 0; r < FRowCount; ++r) {
        FCells[size_t(r)][last].clear();
        FObjects[size_t(r)][last] = QVariant();
    }
    // The column moves; the edit styles stay with the column numbers.
    MoveColumn(last, Index);
    setCol(Index);
}

// ---------------------------------------------------------------------------
// Snapshot

void TqxStringGrid::Save()
{
    FSaveRowCount = FRowCount;
    FSaveRows.assign(FCells.begin(), FCells.end());
}

QString TqxStringGrid::SaveCells(int ACol, int ARow) const
{
    // Callers are meant to stay inside the snapshot; outside it the cell
    // reads empty rather than reading past the rows kept.
    if (ARow < 0 || size_t(ARow) >= FSaveRows.size() || ACol < 0 || ACol >= FSaveRows[size_t(ARow)].size())
        return QString();
    return FSaveRows[size_t(ARow)].at(ACol);
}

QStringList TqxStringGrid::SaveRows(int ARow) const
{
    return ARow >= 0 && size_t(ARow) < FSaveRows.size() ? FSaveRows[size_t(ARow)] : QStringList();
}

bool TqxStringGrid::IsChanged() const
{
    if (FRowCount != FSaveRowCount)
        return true;
    for (int r = 0; r < FRowCount; ++r)
        if (FCells[size_t(r)] != FSaveRows[size_t(r)])
            return true;
    return false;
}

bool TqxStringGrid::IsChangedRow(int ARow) const
{
    if (ARow < 0)
        return true;
    return Rows(ARow) != SaveRows(ARow);
}

bool TqxStringGrid::IsChangedCol(int ACol) const
{
    if (FRowCount != FSaveRowCount || ACol < 0 || ACol >= FColCount || FSaveRows.empty()
        || ACol >= FSaveRows[0].size())
        return true;
    for (int r = 0; r < FRowCount; ++r)
        if (Cells(ACol, r) != SaveCells(ACol, r))
            return true;
    return false;
}

bool TqxStringGrid::IsChangedCell(int ACol, int ARow) const
{
    return Cells(ACol, ARow) != SaveCells(ACol, ARow);
}

bool TqxStringGrid::IsNull(int ACol, int ARow) const
{
    return qxIsBlankText(Cells(ACol, ARow));
}

// ---------------------------------------------------------------------------
// The editor

TqxInplaceEditor *TqxStringGrid::CreateEditor()
{
    auto *e = new TqxInplaceEditor(this);
    e->setDropDownRows(20);
    return e;
}

bool TqxStringGrid::EditorMode() const
{
    return FInplaceEdit && !FInplaceEdit->isHidden();
}

TEditStyle TqxStringGrid::GetEditStyle(int ACol, int) const
{
    switch (EditStyles(ACol)) {
    case geEllipsis:
        return esEllipsis;
    case gePickList:
    case geDropList:
        return esPickList;
    default:
        return esSimple;
    }
}

int TqxStringGrid::GetEditLimit() const
{
    return EditStyles(Col()) == geDropList ? -1 : 0;
}

void TqxStringGrid::setReadOnly(bool on)
{
    if (on && EditorMode())
        HideEditor();
    FReadOnly = on;
    viewport()->update();
}

void TqxStringGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    if (FReadOnly)
        return;
    if (OnBeforeSetEditText)
        OnBeforeSetEditText(this, ACol, ARow, Value);
    setCells(ACol, ARow, Value);
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

void TqxStringGrid::loadEditor()
{
    FEditCol = Col();
    FEditRow = Row();
    const QString text = Cells(FEditCol, FEditRow);
    FInplaceEdit->setEditStyle(FReadOnly ? esSimple : GetEditStyle(FEditCol, FEditRow));
    const int limit = GetEditLimit();
    FInplaceEdit->setMaxLength(NoLimit);
    FInplaceEdit->setText(text);
    FInplaceEdit->setMaxLength(limit > 0 ? std::max(limit, int(text.size())) : NoLimit);
    FInplaceEdit->setReadOnly(FReadOnly);
    if (OnShowEditor)
        OnShowEditor(this, FEditCol, FEditRow, FInplaceEdit);
    if (FReadOnly)
        FInplaceEdit->setReadOnly(true);
    if (EditStyles(FEditCol) == geDropList)
        FInplaceEdit->setMaxLength(NoLimit);
    // A length limit below the stored text must not cut the text: writing
    // it back would lose what the user never touched.
    if (FInplaceEdit->text() != text && text.startsWith(FInplaceEdit->text())
        && FInplaceEdit->maxLength() < text.size()) {
        FInplaceEdit->setMaxLength(int(text.size()));
        FInplaceEdit->setText(text);
    }
}

void TqxStringGrid::placeEditor()
{
    if (!FInplaceEdit || FEditCol < FFixedCols || FEditRow < FFixedRows)
        return;
    FInplaceEdit->setGeometry(visualRect(FModel->index(FEditRow - FFixedRows, FEditCol - FFixedCols)));
}

void TqxStringGrid::ShowEditor()
{
    // Whole-row selection leaves nothing to edit in place; check-box cells
    // are toggled by the grid, not edited as text.
    if (!(FOptions & goEditing) || (FOptions & goRowSelect) || !currentIndex().isValid()
        || isCheckStyle(EditStyles(Col())))
        return;
    // The editor takes the focus the grid holds in its window, also while
    // the window is not active yet (a click that activates it): the keys
    // that follow go to the editor once they reach the window, without
    // waiting for the activation to pass the focus on.
    const QWidget *inWindow = window()->focusWidget();
    const bool focus = hasFocus() || (FInplaceEdit && FInplaceEdit->hasFocus()) || inWindow == this
        || (FInplaceEdit && inWindow == FInplaceEdit);
    if (!FInplaceEdit)
        FInplaceEdit = CreateEditor();
    loadEditor();
    placeEditor();
    FInplaceEdit->show();
    FInplaceEdit->selectAll();
    if (focus)
        FInplaceEdit->setFocus();
}

void TqxStringGrid::commitEditor()
{
    if (FInplaceEdit && EditorMode())
        FInplaceEdit->settleProposal();
    if (FInplaceEdit && FEditCol >= 0 && FEditRow >= 0 && FInplaceEdit->text() != Cells(FEditCol, FEditRow))
        SetEditText(FEditCol, FEditRow, FInplaceEdit->text());
}

void TqxStringGrid::HideEditor()
{
    if (!EditorMode() || FHiding)
        return;
    FHiding = true;
    FInplaceEdit->CloseUp(false);
    commitEditor();
    const bool hadFocus = FInplaceEdit->hasFocus();
    if (hadFocus)
        setFocus();
    FInplaceEdit->hide();
    FEditCol = FEditRow = -1;
    FHiding = false;
}

void TqxStringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (EditorMode())
        HideEditor();
    // The right button makes the cell current for its menu, and edits nothing.
    if (current.isValid() && (FOptions & goAlwaysShowEditor) && !FOtherButtonPress)
        ShowEditor();
}

void TqxStringGrid::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    // An editor that is always shown takes the focus with the grid.
    if (FHiding)
        return;
    // Tab from the control before starts at the first cell Tab stops at,
    // Shift+Tab from the control after at the last one.
    if ((FOptions & goTabs) && (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)) {
        const QModelIndex first = tabStop(QModelIndex(), e->reason() == Qt::TabFocusReason);
        if (first.isValid() && first != currentIndex())
            setCurrentIndex(first);
    }
    // Focus a press gives: the press decides (the left button's opens the
    // editor, another's none). The focus is given before the press is
    // delivered, and a middle press never reaches the grid.
    if ((FOptions & goAlwaysShowEditor) && !EditorMode() && e->reason() == Qt::MouseFocusReason) {
        FFocusedByPress = true;
        return;
    }
    if ((FOptions & goAlwaysShowEditor) && !EditorMode())
        ShowEditor();
    else if ((FOptions & goAlwaysShowEditor) && EditorMode())
        FInplaceEdit->setFocus();
}

void TqxStringGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (EditorMode())
        placeEditor();
}

void TqxStringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (EditorMode())
        placeEditor();
}

bool TqxStringGrid::canSelect(int ACol, int ARow)
{
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, can);
    return can;
}

void TqxStringGrid::commitData(QWidget *editor)
{
    if (FInplaceEdit && (editor == FInplaceEdit || FInplaceEdit->isAncestorOf(editor))) {
        // as when the focus leaves the grid
        if (EditorMode() && (FOptions & goEditing))
            FInplaceEdit->InputComplite();
        return;
    }
    QTableView::commitData(editor);
}

bool TqxStringGrid::owns(const QWidget *w) const
{
    if (!w)
        return false;
    if (w == this || isAncestorOf(w))
        return true;
    const QWidget *list = FInplaceEdit ? FInplaceEdit->PickListWidget() : nullptr;
    return list && (w == list || list->isAncestorOf(w));
}

void TqxStringGrid::focusChanged(QWidget *old, QWidget *now)
{
    const bool wasIn = owns(old), isIn = owns(now);
    if (wasIn && !isIn) {
        FFocusedByPress = false;
        // Leaving the grid keeps what was typed.
        if (EditorMode() && (FOptions & goEditing))
            FInplaceEdit->InputComplite();
    } else if (!wasIn && isIn) {
        bool ignored = true;
        if (OnSelectCell)
            OnSelectCell(this, Col(), Row(), ignored);
        if (FInplaceEdit && OnShowEditor)
            OnShowEditor(this, Col(), Row(), FInplaceEdit);
    }
}

// ---------------------------------------------------------------------------
// Keyboard and mouse

void TqxStringGrid::gridKeyDown(QKeyEvent *e)
{
    if (!isReturn(e))
        return;
    switch (FGridMode) {
    case geAccess:
        if (Col() < FColCount - 1)
            setCol(Col() + 1);
        break;
    case geExcel:
        if (EditStyles(Col()) == geSimple) {
            HideEditor();
            if (e->modifiers() & Qt::ShiftModifier) {
                if (Row() > FFixedRows)
                    setRow(Row() - 1);
            } else if (Row() < FRowCount - 1) {
                setRow(Row() + 1);
            }
        }
        break;
    case geNormal:
        break;
    }
    e->accept();
}

void TqxStringGrid::toggleCheck()
{
    if (FReadOnly || !currentIndex().isValid())
        return;
    setChecked(Col(), Row(), !Checked(Col(), Row()));
}

void TqxStringGrid::keyPressEvent(QKeyEvent *e)
{
    // keys typed while this one waits on the server follow it in order
    qxui::KeyQueue typedMeanwhile;
    if (e->matches(QKeySequence::Copy)) {
        copy();
        e->accept();
        return;
    }
    if (isReturn(e)) {
        gridKeyDown(e);
        if (FGridMode == geAccess)
            return;
        if (FGridMode == geExcel && EditStyles(Col()) == geSimple) {
            HideEditor();
            return;
        }
        // Otherwise Enter opens or closes the editor.
        if (!(FOptions & goAlwaysShowEditor)) {
            if (EditorMode())
                HideEditor();
            else
                ShowEditor();
        }
        return;
    }
    const QString t = e->text();
    if (!t.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const ushort ch = t.at(0).unicode();
        if (ch >= 32 && ch != 127 && isCheckStyle(EditStyles(Col()))) {
            // A check box is toggled by Space alone: a letter meant for the
            // next cell leaves it as it is (and does not jump to a cell the
            // letter begins either).
            if (ch == ' ' && EditStyles(Col()) == geCheckBox)
                toggleCheck();
            e->accept();
            return;
        }
        // Typing into a cell opens the editor with the typed text; a key
        // that reaches the grid while its editor is open (typed before the
        // editor took the focus) goes on into the editor after the keys
        // typed before it.
        if (ch >= 32 && ch != 127 && (FOptions & goEditing)) {
            // a key the editor passed back up (a read-only cell takes none)
            // ends here
            static bool forwarding = false;
            if (forwarding) {
                e->accept();
                return;
            }
            const bool opened = !EditorMode();
            if (opened)
                ShowEditor();
            if (EditorMode()) {
                FInplaceEdit->setFocus();
                if (opened)
                    FInplaceEdit->selectAll();
                QKeyEvent copyEvent(e->type(), e->key(), e->modifiers(), e->text());
                {
                    const QScopedValueRollback<bool> passing(forwarding, true);
                    QApplication::sendEvent(FInplaceEdit, &copyEvent);
                }
                e->accept();
                return;
            }
        }
    }
    if (e->key() == Qt::Key_F2 && (FOptions & goEditing)) {
        ShowEditor();
        e->accept();
        return;
    }
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // as Tab from the grid's focus chain
        e->setAccepted(focusNextPrevChild(e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier)));
        return;
    }
    QTableView::keyPressEvent(e);
}

QModelIndex TqxStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The view's own Tab steps take the grid's Tab stops; past the last one
    // the cell stays (the focus moves on, focusNextPrevChild).
    const QModelIndex at = currentIndex();
    if (!(FOptions & goTabs) || (cursorAction != MoveNext && cursorAction != MovePrevious) || !at.isValid())
        return QTableView::moveCursor(cursorAction, modifiers);
    const QModelIndex to = tabStop(at, cursorAction == MoveNext);
    return to.isValid() ? to : at;
}

QModelIndex TqxStringGrid::tabStop(const QModelIndex &from, bool next)
{
    // Cell by cell, row after row, over hidden cells and the cells
    // OnSelectCell refuses: a refused cell would take the key and leave the
    // current cell where it was.
    const int cols = FModel->columnCount(), cells = cols * FModel->rowCount();
    const int step = next ? 1 : -1;
    int n = from.isValid() ? from.row() * cols + from.column() : next ? -1 : cells;
    for (n += step; cols > 0 && n >= 0 && n < cells; n += step) {
        const int r = n / cols, c = n % cols;
        if (isRowHidden(r) || isColumnHidden(c))
            continue;
        if (canSelect(c + FFixedCols, r + FFixedRows))
            return FModel->index(r, c);
    }
    return {};
}

bool TqxStringGrid::focusNextPrevChild(bool next)
{
    if ((FOptions & goTabs) && currentIndex().isValid()) {
        const QModelIndex to = tabStop(currentIndex(), next);
        if (to.isValid()) {
            const bool inEditor = FInplaceEdit && FInplaceEdit->hasFocus();
            setCurrentIndex(to);  // the editor stores its text as the cell changes
            if (!inEditor && !hasFocus())
                setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // Leaving the grid: what was typed is stored before the focus moves, so
    // that a question the store raises comes while the grid still has it.
    if (EditorMode() && (FOptions & goEditing))
        FInplaceEdit->InputComplite();
    if (QWidget *w = FocusChainBeside(this, next)) {
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void TqxStringGrid::mousePressEvent(QMouseEvent *e)
{
    qxui::KeyQueue typedMeanwhile;   // keys typed while the press waits
    const bool focusedByPress = std::exchange(FFocusedByPress, false);
    const bool left = e->button() == Qt::LeftButton;
    {
        const QScopedValueRollback<bool> otherButton(FOtherButtonPress, !left);
        QTableView::mousePressEvent(e);
    }
    // The right button opens a menu and changes nothing.
    if (!left)
        return;
    const QModelIndex at = indexAt(e->position().toPoint());
    const bool onCurrent = at.isValid() && at == currentIndex();
    // A left press on a cell of a check-box column toggles it.
    if (onCurrent && EditStyles(Col()) == geCheckBox) {
        toggleCheck();
        return;
    }
    if (!onCurrent && !focusedByPress)
        return;
    // The press that makes a cell current opens its editor at once where
    // the editor is always shown, with the focus, whatever became of the
    // focus meanwhile: the keys typed right after the click are the cell's.
    if (FOptions & goAlwaysShowEditor) {
        if (!EditorMode())
            ShowEditor();
        if (EditorMode() && !FInplaceEdit->hasFocus() && (hasFocus() || window()->focusWidget() == this))
            FInplaceEdit->setFocus(Qt::MouseFocusReason);
    }
}

void TqxStringGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    if (i.isValid() && i == currentIndex() && e->button() == Qt::LeftButton) {
        if (EditStyles(Col()) == geCheckBox) {
            toggleCheck();  // every press toggles, the second of a double click too
            return;
        }
        ShowEditor();
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

void TqxStringGrid::copy()
{
    if (EditorMode()) {
        FInplaceEdit->copy();
        return;
    }
    if (currentIndex().isValid())
        QApplication::clipboard()->setText(Cells(Col(), Row()));
}

void RegisterGridEditorSetting()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddEditorSettingApplier([](QWidget *w) {
        auto *grid = qobject_cast<TqxStringGrid *>(w);
        if (!grid)
            return false;
        // only the mode: the grid keeps its font
        grid->setGridMode(geAccess);
        return true;
    });
}
