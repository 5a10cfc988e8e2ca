#include "qxdbgrid.h"
#include "qxcelldelegate.h"
#include "qxdbgrid_paste.h"

#include "qxdialogs.h"
#include "qxexcept.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <limits>

using TqxGridDelegate = TqxCellDelegate<TqxDBGridV, false>;

// ---- the indicator column ----

TqxIndicatorHeader::TqxIndicatorHeader(TqxDBGridV *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedWidth(TqxDBGridV::IndicatorWidth);
}

// The five images, drawn 6 x 11 at the right edge of the cell.
void DrawGridIndicator(QPainter *p, const QRect &cell, int image, const QColor &color)
{
    const int w = 6, h = 11;
    const QRect r(cell.right() - w - 1, cell.top() + (cell.height() - h) / 2, w, h);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(color);
    p->setBrush(color);
    const int cy = r.top() + h / 2;
    switch (image) {
    case imgArrow: {
        const QPoint pts[] = {{r.left() + 1, cy - 4}, {r.left() + 5, cy}, {r.left() + 1, cy + 4}};
        p->drawPolygon(pts, 3);
        break;
    }
    case imgEdit:
        p->drawLine(r.left() + 3, r.top() + 1, r.left() + 3, r.bottom() - 1);
        p->drawLine(r.left() + 1, r.top() + 1, r.left() + 5, r.top() + 1);
        p->drawLine(r.left() + 1, r.bottom() - 1, r.left() + 5, r.bottom() - 1);
        break;
    case imgInsert:
        p->drawLine(r.left() + 3, cy - 3, r.left() + 3, cy + 3);
        p->drawLine(r.left(), cy, r.left() + 6, cy);
        p->drawLine(r.left() + 1, cy - 2, r.left() + 5, cy + 2);
        p->drawLine(r.left() + 1, cy + 2, r.left() + 5, cy - 2);
        break;
    case imgMultiDot:
        p->drawEllipse(QPoint(r.left() + 3, cy), 2, 2);
        break;
    case imgMultiArrow: {
        const QPoint pts[] = {{r.left() + 2, cy - 4}, {r.left() + 6, cy}, {r.left() + 2, cy + 4}};
        p->drawPolygon(pts, 3);
        p->drawLine(r.left(), cy - 4, r.left(), cy + 4);
        break;
    }
    default:
        break;
    }
    p->restore();
}

void PaintIndicatorFace(QPainter *p, const QRect &cell, const QPalette &palette)
{
    p->fillRect(cell, palette.color(QPalette::Button));
    p->save();
    p->setPen(palette.color(QPalette::Mid));
    p->drawLine(cell.topRight(), cell.bottomRight());
    p->drawLine(cell.bottomLeft(), cell.bottomRight());
    p->restore();
}

void TqxIndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    PaintIndicatorFace(painter, rect, palette());
    const int image = m_grid->IndicatorImage(logicalIndex);
    if (image >= 0)
        DrawGridIndicator(painter, rect, image, palette().color(QPalette::ButtonText));
}

void TqxIndicatorHeader::mousePressEvent(QMouseEvent *e)
{
    const int row = logicalIndexAt(e->position().toPoint());
    m_grid->GridMouseDown(e->button(), e->modifiers(), e->position().toPoint().x(), row, -1, false);
}

void TqxIndicatorHeader::mouseReleaseEvent(QMouseEvent *) {}
void TqxIndicatorHeader::mouseMoveEvent(QMouseEvent *) {}

void TqxIndicatorHeader::mouseDoubleClickEvent(QMouseEvent *e)
{
    const int row = logicalIndexAt(e->position().toPoint());
    m_grid->GridMouseDown(e->button(), e->modifiers(), e->position().toPoint().x(), row, -1, true);
}

// ---- the grid ----

TqxDBGridV::TqxDBGridV(QWidget *parent) : TqxDBGridBase(false, parent)
{
    m_indicator = new TqxIndicatorHeader(this);
    setVerticalHeader(m_indicator);
    setItemDelegate(new TqxGridDelegate(this));
    setTabKeyNavigation(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) { emit OnTitleClick(col); });
    applyOptions();
}

TqxDBGridV::~TqxDBGridV() = default;

void TqxDBGridV::showModel(TqxGridModel *model)
{
    setModel(model);
}

// The first rows are painted at once, while the rest still arrive.
void TqxDBGridV::rowsArrived()
{
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
    if (isVisible()) {
        viewport()->repaint();
        m_indicator->viewport()->repaint();
    }
}

void TqxDBGridV::applyOptions()
{
    horizontalHeader()->setVisible(m_options & dgTitles);
    m_indicator->setVisible(m_options & dgIndicator);
    setShowGrid(m_options & (dgColLines | dgRowLines));
    // Columns are resized, not moved: the column range and the block copy
    // count data columns in field order.
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode((m_options & dgColumnResize) ? QHeaderView::Interactive
                                                                           : QHeaderView::Fixed);
    setTabKeyNavigation(m_options & dgTabs);
    viewport()->update();
}

void TqxDBGridV::applyLayout()
{
    const QFontMetrics fm(font());
    const int rowHeight = fm.height() + 3 + ((m_options & dgRowLines) ? 1 : 0);
    m_indicator->setMinimumSectionSize(rowHeight);
    m_indicator->setDefaultSectionSize(rowHeight);
    if (!m_model)
        return;
    // A column is as wide as its kind of value usually needs, at least its title.
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int chars = 20;
        switch (m_model->Kind(c)) {
        case pg::FieldKind::Boolean: chars = 5; break;
        case pg::FieldKind::Integer: chars = 11; break;
        case pg::FieldKind::LargeInt: chars = 20; break;
        case pg::FieldKind::Date: chars = 10; break;
        case pg::FieldKind::DateTime: chars = 22; break;
        case pg::FieldKind::Uuid: chars = 36; break;
        default: break;
        }
        const int title = QFontMetrics(horizontalHeader()->font()).horizontalAdvance(m_model->FieldName(c)) + 8;
        setColumnWidth(c, std::min(std::max(chars * digit + 4, title), 400));
    }
}

void TqxDBGridV::SetSelectedIndex(int col)
{
    MoveToDataColumn(col, 0, QApplication::keyboardModifiers());
}

void TqxDBGridV::InvalidateRecord(int row)
{
    if (!m_model || row < 0)
        return;
    const QRect r(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
    viewport()->update(r);
    m_indicator->viewport()->update();
}

QString GridReadOnlyText(const TqxGridModel *model, bool gridReadOnly, int field)
{
    QString why;
    if (gridReadOnly || !model)
        why = QStringLiteral("この結果は読み取り専用です。");
    else
        why = model->ReadOnlyReason(field);
    if (why.isEmpty() && model && !model->CanModifyColumn(field))
        why = QStringLiteral("この列は変更できません。");
    return why;
}

int GridIndicatorImage(const TqxGridModel *model, int record, int current, bool multiSelect,
                       const TBookmarkList *bookmarks)
{
    if (!model || !model->Active() || record < 0 || record >= model->rowCount())
        return imgNone;
    const bool isCurrent = record == current;
    const bool selected = multiSelect && bookmarks->RowSelected(record);
    if (!isCurrent && !selected)
        return imgNone;
    if (isCurrent && model->State() == TDataSetState::dsEdit)
        return imgEdit;
    if (isCurrent && model->State() == TDataSetState::dsInsert)
        return imgInsert;
    if (selected)
        return isCurrent ? imgMultiArrow : imgMultiDot;
    return imgArrow;
}

bool TqxDBGridV::CellHighlighted(int row, int col) const
{
    if (!m_model || !m_model->Active())
        return false;
    bool on = (m_options & dgMultiSelect) && m_bookmarks->RowSelected(row);
    if (!on) {
        const QModelIndex cur = currentIndex();
        const bool currentCell = cur.row() == row && ((m_options & dgRowSelect) || cur.column() == col);
        on = currentCell && ((m_options & dgAlwaysShowSelection) || hasFocus());
    }
    return on && m_range.Contains(col);
}

int TqxDBGridV::visibleRecords() const
{
    const int h = m_indicator->defaultSectionSize();
    return std::max(1, h > 0 ? viewport()->height() / h : 1);
}

void TqxDBGridV::setCurrentCell(int row, int col)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    col = std::clamp(col, 0, std::max(0, m_model->columnCount() - 1));
    const QModelIndex old = currentIndex();
    selectionModel()->setCurrentIndex(m_model->index(row, col), QItemSelectionModel::NoUpdate);
    if (old.row() != row) {
        InvalidateRecord(old.row());
        InvalidateRecord(row);
    }
}

bool TqxDBGridV::updateRecord()
{
    // An open editor's text goes into the record (the editor stays).
    if (state() != QAbstractItemView::EditingState)
        return true;
    QWidget *w = indexWidget(currentIndex());
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        try {
            static_cast<TqxGridDelegate *>(itemDelegate())->write(e, currentIndex());
        } catch (...) {
            qxui::showException(std::current_exception());
            return false;
        }
    }
    return true;
}

bool TqxDBGridV::leaveRecord()
{
    if (!m_model || !updateRecord())
        return false;
    // The editor goes without writing again (its text is in the record).
    if (state() == QAbstractItemView::EditingState)
        if (QWidget *w = QApplication::focusWidget(); w && w != this && isAncestorOf(w))
            closeEditor(w, QAbstractItemDelegate::NoHint);
    return qxui::guarded([&] { m_model->CheckBrowseMode(); });
}

void TqxDBGridV::NextRecord(bool select, Qt::KeyboardModifiers mods)
{
    const int cur = CurrentRecord();
    const bool atEnd = cur >= m_model->rowCount() - 1;
    if (m_model->State() == TDataSetState::dsInsert && !m_model->Modified()) {
        // An untouched new record: at the end nothing more, elsewhere it goes.
        if (atEnd)
            return;
        m_model->Cancel();
    } else {
        moveWithSelection(+1, select, mods);
    }
    if (atEnd && CurrentRecord() == m_model->rowCount() - 1 && m_model->State() == TDataSetState::dsBrowse
        && canAppend()) {
        const int row = m_model->Append();
        setCurrentCell(row, SelectedIndex());
        scrollTo(currentIndex());
    }
}

void TqxDBGridV::PriorRecord(bool select, Qt::KeyboardModifiers mods)
{
    const int cur = CurrentRecord();
    if (m_model->State() == TDataSetState::dsInsert && !m_model->Modified()
        && cur == m_model->rowCount() - 1) {
        m_model->Cancel();
        setCurrentCell(m_model->rowCount() - 1, SelectedIndex());
        return;
    }
    moveWithSelection(-1, select, mods);
}

bool TqxDBGridV::isTabStop(int col) const
{
    return !isColumnHidden(col) && columnWidth(col) > 0 && !m_readOnly && m_model->Active()
        && m_model->CanModifyColumn(col);
}

void TqxDBGridV::tabMove(bool back)
{
    const int cols = m_model->columnCount();
    if (cols == 0)
        return;
    const int start = SelectedIndex();
    int col = start;
    for (;;) {
        col += back ? -1 : 1;
        if (col >= cols) {
            NextRecord(false, Qt::NoModifier);
            col = 0;
        } else if (col < 0) {
            PriorRecord(false, Qt::NoModifier);
            col = cols - 1;
        }
        if (col == start)
            return;
        if (isTabStop(col))
            break;
    }
    MoveToDataColumn(col, 0, QApplication::keyboardModifiers(), true);
}

void TqxDBGridV::MoveToDataColumn(int col, int direction, Qt::KeyboardModifiers mods, bool tab)
{
    if (!m_model || m_model->columnCount() == 0)
        return;
    if (!updateRecord())
        return;
    const int cols = m_model->columnCount();
    col = std::clamp(col, 0, cols - 1);
    if (direction != 0) {
        while (col >= 0 && col < cols && (isColumnHidden(col) || columnWidth(col) <= 0))
            col += direction;
        if (col < 0 || col >= cols)
            return;
    }
    if (col != SelectedIndex()) {
        if (!m_inColExit) {
            m_inColExit = true;
            const int before = SelectedIndex();
            emit OnColExit();
            m_inColExit = false;
            if (SelectedIndex() != before)
                return;
        }
        if (state() == QAbstractItemView::EditingState && !(m_options & dgAlwaysShowEditor))
            if (QWidget *w = QApplication::focusWidget(); w && w != this && isAncestorOf(w))
                closeEditor(w, QAbstractItemDelegate::NoHint);
        setCurrentCell(std::max(0, CurrentRecord()), col);
        scrollTo(currentIndex());
        emit OnColEnter();
    }
    if (!(mods & Qt::ShiftModifier) || tab)
        m_range.ColStart = col;
    m_range.ColEnd = col;
    m_range.WholeRowSelect = mods & Qt::ControlModifier;
    if (m_model->Active() && CurrentRecord() >= 0)
        m_bookmarks->SelectRow(CurrentRecord(), !(mods & Qt::ControlModifier));
    InvalidateRecords();
}

void TqxDBGridV::keyDown(int key, Qt::KeyboardModifiers mods)
{
    if (!m_model || !m_model->Active())
        return;
    if (layoutDirection() == Qt::RightToLeft && (key == Qt::Key_Left || key == Qt::Key_Right))
        key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    const bool ctrl = mods & Qt::ControlModifier;
    const int cols = m_model->columnCount();
    if (ctrl) {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            ClearRecordSelection();
            moveTo(rowAt(0) >= 0 ? rowAt(0) : 0);
            break;
        case Qt::Key_Down:
        case Qt::Key_PageDown: {
            ClearRecordSelection();
            const int last = rowAt(viewport()->height() - 1);
            moveTo(last >= 0 ? last : m_model->rowCount() - 1);
            break;
        }
        case Qt::Key_Left:
            MoveToDataColumn(0, +1, mods);
            break;
        case Qt::Key_Right:
            MoveToDataColumn(cols - 1, -1, mods);
            break;
        case Qt::Key_Home:
            ClearRecordSelection();
            moveTo(0);
            break;
        case Qt::Key_End:
            ClearRecordSelection();
            moveTo(m_model->rowCount() - 1);
            break;
        case Qt::Key_Delete:
            if (deleteAllowed())
                deleteRecords();
            break;
        case Qt::Key_C:
        case Qt::Key_Insert:
            CopyToClipboard();
            break;
        default:
            break;
        }
        return;
    }
    if (plainKey(key, mods))
        return;
    switch (key) {
    case Qt::Key_Insert:
        if (CanEditModify())
            insertRecord();
        break;
    case Qt::Key_Escape:
        cancelRecord();
        break;
    default:
        break;
    }
}

void TqxDBGridV::moveToField(int field, int direction, Qt::KeyboardModifiers mods)
{
    MoveToDataColumn(field, direction, mods);
}

void TqxDBGridV::keyPressEvent(QKeyEvent *e)
{
    // Delete belongs to the grid (with Ctrl it deletes records); it never
    // opens the cell editor.
    if (e->key() == Qt::Key_Delete) {
        KeyDown(e->key(), e->modifiers());
        return;
    }
    TqxDBGridBase::keyPressEvent(e);
}

bool TqxDBGridV::event(QEvent *e)
{
    // Tab belongs to the grid while it moves between cells.
    if (e->type() == QEvent::KeyPress && (m_options & dgTabs)) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QTableView::event(e);
}

void TqxDBGridV::editorKey(QLineEdit *editor, QKeyEvent *e, bool *handled)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    auto leaveEditor = [&](bool write) {
        if (write && !updateRecord())
            return false;
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    };
    // The Edit commands' keys act as the commands do.
    if (EditCommandKey(e)) {
        *handled = true;
        return;
    }
    // Ctrl+Delete deletes records, as on the grid.
    if (key == Qt::Key_Delete && (mods & Qt::ControlModifier)) {
        *handled = true;
        if (leaveEditor(true))
            KeyDown(key, mods);
        return;
    }
    switch (key) {
    case Qt::Key_Escape:
        *handled = true;
        // Esc first gives the cell its value back, then cancels the record.
        if (editor->text() != m_model->EditText(currentIndex().row(), currentIndex().column())) {
            editor->setText(m_model->EditText(currentIndex().row(), currentIndex().column()));
            editor->selectAll();
            return;
        }
        leaveEditor(false);
        KeyDown(key, mods);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        *handled = true;
        if (leaveEditor(true))
            KeyDown(key, mods);
        return;
    case Qt::Key_Left:
        if (editor->cursorPosition() == 0 && !editor->hasSelectedText() && !(mods & Qt::ShiftModifier)) {
            *handled = true;
            if (leaveEditor(true))
                KeyDown(key, mods);
        }
        return;
    case Qt::Key_Right:
        if (editor->cursorPosition() == editor->text().size() && !editor->hasSelectedText()
            && !(mods & Qt::ShiftModifier)) {
            *handled = true;
            if (leaveEditor(true))
                KeyDown(key, mods);
        }
        return;
    default:
        return;
    }
}

bool TqxDBGridV::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!m_model || !index.isValid())
        return false;
    if (trigger == QAbstractItemView::AllEditTriggers || trigger == QAbstractItemView::NoEditTriggers
        || trigger == QAbstractItemView::CurrentChanged)
        return QTableView::edit(index, trigger, event);
    if (!(m_options & dgEditing) || (m_options & dgRowSelect))
        return false;
    // The user means to type: a result that cannot be edited says why.
    if (m_readOnly || !m_model->CanModifyColumn(index.column())) {
        if (trigger == QAbstractItemView::AnyKeyPressed || trigger == QAbstractItemView::EditKeyPressed)
            explainReadOnly(index.column());
        return false;
    }
    if (index.row() != CurrentRecord() && !leaveRecord())
        return false;
    return QTableView::edit(index, trigger, event);
}

void TqxDBGridV::GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int gridX, int row, int col,
                               bool doubleClick)
{
    qxui::guarded([&] {
        if (!m_model)
            return;
        // A right press in the indicator column keeps the selection for the
        // context menu opened there.
        if (button == Qt::RightButton && m_bookmarks->Count() > 0 && gridX < IndicatorOffset() + 10)
            return;
        if (doubleClick && button == Qt::LeftButton) {
            emit OnDblClick();
            return;
        }
        if (focusPolicy() == Qt::NoFocus || !isEnabled())
            return;
        setFocus(Qt::MouseFocusReason);
        m_selectedCell = QPoint(col < 0 ? (row < 0 ? -1 : 0) : col + IndicatorOffset(),
                                row < 0 ? -1 : row + TitleOffset());
        if (row < 0 || !m_model->Active())
            return;
        const QModelIndex before = currentIndex();
        const int oldRow = CurrentRecord();
        if (row != oldRow) {
            const pg::RowId target = m_model->RowIdAt(row);
            moveTo(row);
            if (m_model->RowOf(target) != CurrentRecord())
                return;   // the record could not be left
        } else if (!updateRecord()) {
            return;
        }
        if (col >= 0)
            MoveToDataColumn(col, 0, mods);
        if (m_options & dgMultiSelect) {
            m_selecting = false;
            const bool indicator = col < 0;
            if (mods & Qt::ControlModifier) {
                m_bookmarks->SetCurrentRowSelected(!m_bookmarks->CurrentRowSelected());
            } else if (mods & Qt::ShiftModifier) {
                m_bookmarks->Clear();
                const int from = std::min(oldRow < 0 ? row : oldRow, CurrentRecord());
                const int to = std::max(oldRow < 0 ? row : oldRow, CurrentRecord());
                m_bookmarks->SelectRange(from, to);
                m_range.ColEnd = SelectedIndex();
                m_range.WholeRowSelect = indicator;
            } else {
                m_bookmarks->Clear();
                if (indicator)
                    m_bookmarks->SetCurrentRowSelected(true);
                m_range.WholeRowSelect = indicator;
            }
        }
        InvalidateRecords();
        // A left press on the current cell (or any, with the editor always
        // shown) opens the editor.
        if (button == Qt::LeftButton && col >= 0
            && ((before.isValid() && before == currentIndex()) || (m_options & dgAlwaysShowEditor)))
            edit(currentIndex(), QAbstractItemView::SelectedClicked, nullptr);
    });
}

void TqxDBGridV::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    const QModelIndex i = indexAt(p);
    const int gridX = p.x() + (m_indicator->isVisible() ? m_indicator->width() : 0);
    GridMouseDown(e->button(), e->modifiers(), gridX, i.isValid() ? i.row() : -1, i.isValid() ? i.column() : -1,
                  false);
}

void TqxDBGridV::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    const QModelIndex i = indexAt(p);
    GridMouseDown(e->button(), e->modifiers(), p.x() + IndicatorOffset() * IndicatorWidth,
                  i.isValid() ? i.row() : -1, i.isValid() ? i.column() : -1, true);
}

void TqxDBGridV::mouseMoveEvent(QMouseEvent *) {}

void TqxDBGridV::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid())
            emit OnCellClick(SelectedIndex());
    }
}

void TqxDBGridV::focusOutEvent(QFocusEvent *e)
{
    QWidget *to = QApplication::focusWidget();
    const bool toOwnEditor = to && to != this && isAncestorOf(to);
    if (!toOwnEditor && m_model && m_model->Active() && (m_options & dgCancelOnExit)
        && m_model->State() == TDataSetState::dsInsert && !m_model->Modified())
        m_model->Cancel();
    QTableView::focusOutEvent(e);
}

void TqxDBGridV::CopyToClipboard()
{
    if (!m_model || !m_model->Active())
        return;
    if (m_bookmarks->Count() == 0 && !currentIndex().isValid())
        return;
    const_cast<TqxDBGridV *>(this)->updateRecord();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text;
    try {
        text = CopyText();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    QApplication::clipboard()->setText(text);
}

bool TqxDBGridV::PasteRecords(const QString &text)
{
    if (!IsTabularText(text))
        return false;
    if (!CanEditModify())
        return true;
    updateRecord();
    const int at = std::max(0, CurrentRecord());
    const int col = SelectedIndex();
    ClearRecordSelection();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    try {
        ::PasteRecords(*m_model, at, text);
    } catch (...) {
        setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        if (m_model->rowCount() > 0)
            setCurrentCell(std::min(at, m_model->rowCount() - 1), col);
        throw;
    }
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    if (m_model->rowCount() > 0)
        setCurrentCell(std::min(at, m_model->rowCount() - 1), col);
    InvalidateRecords();
    return true;
}

bool TqxDBGridV::FocusFrameShown() const
{
    return (hasFocus() || (Options() & dgAlwaysShowSelection)) && !(Options() & dgRowSelect);
}
