/*
 * Shows a record set lying on its side: a transposing proxy turns the model's records into view
 * columns and its fields into view rows. Mouse presses and keys first write the text of an open
 * editor into the record, then move the current cell, and after that adjust the bookmark list and
 * the column range, from which the highlighting is drawn. currentChanged posts a record that is
 * left and puts the current cell back when that fails. The record columns share one width, and the
 * header above them serves as the indicator and as the handle for resizing.
 */
#include "qxdbgridh.h"
#include "qxcelldelegate.h"
#include "qxdbgrid_paste.h"

#include "qxdialogs.h"
#include "qxexcept.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTransposeProxyModel>

#include <limits>

// Proxy index: row = field, column = record.
using TqxGridDelegateH = TqxCellDelegate<TqxDBGridH, true>;

// ---- the indicator row ----

TqxIndicatorRow::TqxIndicatorRow(TqxDBGridH *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
}

void TqxIndicatorRow::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    PaintIndicatorFace(painter, rect, palette());
    const int image = m_grid->IndicatorImage(logicalIndex);
    if (image < 0)
        return;
    // The vertical grid's images turned to point down, near the left edge.
    painter->save();
    // The origin sits 7 pixels from the left edge. After the quarter turn the image's x axis runs
    // down the screen, so the 12 pixel square covers about left + 1 to left + 13, and from 8 above
    // the middle to 4 below it.
    const QPoint c(rect.left() + 2 + 5, rect.center().y());
    painter->translate(c);
    painter->rotate(90);
    DrawGridIndicator(painter, QRect(-8, -6, 12, 12), image, palette().color(QPalette::ButtonText));
    painter->restore();
}

void TqxIndicatorRow::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    // Near a section border the press resizes the record columns.
    const int here = logicalIndexAt(pos);
    // For a section from 100 to 180, a press at 103 or less or at 177 or more is left to the
    // header; 104 to 176 picks the record.
    const int left = sectionViewportPosition(here);
    const int right = left + sectionSize(here);
    if (here < 0 || pos.x() <= left + 3 || pos.x() >= right - 3) {
        QHeaderView::mousePressEvent(e);
        return;
    }
    m_grid->GridMouseDown(e->button(), e->modifiers(), here, -1, true);
}

void TqxIndicatorRow::mouseReleaseEvent(QMouseEvent *e)
{
    QHeaderView::mouseReleaseEvent(e);
}

void TqxIndicatorRow::mouseMoveEvent(QMouseEvent *e)
{
    QHeaderView::mouseMoveEvent(e);
}

// ---- the grid ----

TqxDBGridH::TqxDBGridH(QWidget *parent) : TqxDBGridBase(true, parent)
{
    m_indicator = new TqxIndicatorRow(this);
    setHorizontalHeader(m_indicator);
    // updateRecord and currentChanged cast itemDelegate() to this class without a check, so no
    // other kind of delegate may be installed on this grid.
    setItemDelegate(new TqxGridDelegateH(this));
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int field) { emit OnTitleClick(field); });
    // Every record column shares one width: the one the user gave last.
    connect(m_indicator, &QHeaderView::sectionResized, this, [this](int, int, int w) {
        if (m_inResize || w <= 0)
            return;
        SetDefaultColWidth(w);
    });
    m_indicator->setDefaultSectionSize(m_defaultColWidth);
}

TqxDBGridH::~TqxDBGridH() = default;

void TqxDBGridH::showModel(TqxGridModel *model)
{
    // One proxy serves every model shown; only its source changes. Without a model the view is
    // detached from the proxy as well.
    if (!m_proxy)
        m_proxy = new QTransposeProxyModel(this);
    m_proxy->setSourceModel(model);
    setModel(model ? m_proxy : nullptr);
}

void TqxDBGridH::rowsArrived()
{
    // Only a grid without a current cell gets one, so rows that arrive later do not move the user.
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentCell(0, 0);
}

void TqxDBGridH::applyLayout()
{
    m_indicator->setVisible(m_options & dgIndicator);
    verticalHeader()->setVisible(m_options & dgTitles);
    setShowGrid(m_options & (dgColLines | dgRowLines));
    m_indicator->setSectionResizeMode((m_options & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    setTabKeyNavigation(m_options & dgTabs);
    const QFontMetrics fm(font());
    // A font height of 16 gives rows of 19 pixels, or 20 with row lines, the extra pixel being for
    // the line itself.
    const int rowHeight = fm.height() + 3 + ((m_options & dgRowLines) ? 1 : 0);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    m_indicator->setFixedHeight(QFontMetrics(verticalHeader()->font()).height() + 4);
    // The title column is as wide as the widest field name + 4, at least 64.
    if (m_options & dgTitles)
        verticalHeader()->setFixedWidth(TitleColumnWidth());
    // Changing the default size can make the header emit sectionResized; the flag keeps the
    // constructor's handler from taking that for a drag by the user.
    m_inResize = true;
    m_indicator->setDefaultSectionSize(m_defaultColWidth);
    m_inResize = false;
    viewport()->update();
}

// Measured with the header's own font, which may differ from the grid's. A widest name of 50
// pixels gives 54, so the column stays at 64; one of 90 gives 94.
int TqxDBGridH::TitleColumnWidth() const
{
    int w = 64;
    if (!m_model)
        return w;
    const QFontMetrics fm(verticalHeader()->font());
    for (int f = 0; f < m_model->columnCount(); ++f)
        w = std::max(w, fm.horizontalAdvance(m_model->FieldName(f)) + 4);
    return w;
}

void TqxDBGridH::SetDefaultColWidth(int w)
{
    if (w <= 0)
        return;
    // The flag must be up before any section is touched, as each resizeSection below would
    // otherwise call this method again through sectionResized.
    m_defaultColWidth = w;
    m_inResize = true;
    // Sections the user did not size follow the default; the one just
    // dragged is put back first so that it follows too.
    const int old = m_indicator->defaultSectionSize();
    // With an old default of 80 and w = 120, a section at 95 goes back to 80 here and to 120 in
    // the next loop, while one already at 120 is left alone. The header's default changes last,
    // because both loops compare with the old one.
    for (int i = 0; i < m_indicator->count(); ++i)
        if (m_indicator->sectionSize(i) != old && m_indicator->sectionSize(i) != w)
            m_indicator->resizeSection(i, old);
    for (int i = 0; i < m_indicator->count(); ++i)
        if (m_indicator->sectionSize(i) == old)
            m_indicator->resizeSection(i, w);
    m_indicator->setDefaultSectionSize(w);
    m_inResize = false;
}

int TqxDBGridH::GetColWidth(int gridCol) const
{
    if (gridCol == 0 && (m_options & dgTitles))
        return verticalHeader()->width();
    // A column that belongs to no existing record section gets the default width instead of an
    // error.
    const int record = gridCol - TitleOffset();
    if (record >= 0 && record < m_indicator->count())
        return m_indicator->sectionSize(record);
    return m_defaultColWidth;
}

void TqxDBGridH::SetSelectedIndex(int field)
{
    // Without a current record the record passed on is -1, which setCurrentCell ignores, so the
    // field does not change either.
    setCurrentCell(CurrentRecord(), field);
}

void TqxDBGridH::SetCurrentRecord(int row)
{
    setCurrentCell(row, SelectedIndex());
}

void TqxDBGridH::setCurrentCell(int record, int field)
{
    // A bad record is ignored but a bad field is clamped, so callers may pass a field index that
    // is one too far. The move ends up in currentChanged, which can undo it; whoever depends on
    // the move must look at the current cell afterwards.
    if (!m_model || record < 0 || record >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    field = std::clamp(field, 0, m_model->columnCount() - 1);
    // NoUpdate leaves Qt's own selection alone, since what is highlighted here comes from
    // m_bookmarks and m_range.
    selectionModel()->setCurrentIndex(m_proxy->index(field, record), QItemSelectionModel::NoUpdate);
}

void TqxDBGridH::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Leaving a record posts it, the text of its open editor included (the
    // moves of the grid post before they move; this catches the others);
    // when that fails the current cell goes back.
    if (!m_reverting && m_model && previous.isValid() && current.isValid()
        && previous.column() != current.column()) {
        // The editor has to be read before the base class runs, because QTableView's handling of
        // the change commits and closes the editor of the previous cell.
        auto *editor = qobject_cast<QLineEdit *>(indexWidget(previous));
        const bool left = qxui::guarded([&] {
            if (editor)
                static_cast<TqxGridDelegateH *>(itemDelegate())->write(editor, previous);
            // Only the record left is posted (not one just inserted here).
            if (m_model->EditRow() == previous.column())
                m_model->CheckBrowseMode();
        });
        if (!left) {
            m_reverting = true;
            // The row is looked up by id, as the rows may have shifted meanwhile. Setting the
            // index enters this method again; m_reverting makes that inner call skip the posting
            // and go on to the base class, so the outer one just returns.
            const int back = m_model->RowOf(m_model->EditRowId());
            if (back >= 0)
                selectionModel()->setCurrentIndex(m_proxy->index(previous.row(), back), QItemSelectionModel::NoUpdate);
            m_reverting = false;
            return;
        }
    }
    QTableView::currentChanged(current, previous);
    m_indicator->viewport()->update();
    viewport()->update();
}

bool TqxDBGridH::CellHighlighted(int record, int field) const
{
    if (!m_model || !m_model->Active())
        return false;
    // In a selected record the range decides alone, so its current cell stays plain when it lies
    // outside the range. In other records only the current cell is highlighted, and only while the
    // grid has the focus.
    bool on = (m_options & dgMultiSelect) && m_bookmarks->RowSelected(record);
    if (!on) {
        const QModelIndex cur = currentIndex();
        on = cur.column() == record && cur.row() == field && hasFocus();
        return on;
    }
    return m_range.Contains(field);
}

// The record number is not used: the whole viewport and the indicator row are repainted, whichever
// record changed.
void TqxDBGridH::InvalidateRecord(int)
{
    m_indicator->viewport()->update();
    viewport()->update();
}

void TqxDBGridH::MoveToDataRow(int field, Qt::KeyboardModifiers mods, bool tab)
{
    if (!m_model || m_model->columnCount() == 0)
        return;
    // A value that cannot be written keeps the user on the field, with range and selection
    // unchanged.
    if (!updateRecord())
        return;
    field = std::clamp(field, 0, m_model->columnCount() - 1);
    setCurrentCell(CurrentRecord(), field);
    if (!(mods & Qt::ShiftModifier) || tab)
        m_range.ColStart = field;
    // The moving end always follows, the anchor only without Shift or on a Tab move. From field 2,
    // Shift to field 5 gives the range 2 to 5; without Shift it is just 5.
    m_range.ColEnd = field;
    if ((m_options & dgMultiSelect) && CurrentRecord() >= 0)
        m_bookmarks->SetCurrentRowSelected(true);
    m_range.WholeRowSelect = mods & Qt::ControlModifier;
    InvalidateRecords();
}

void TqxDBGridH::GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int record, int field,
                               bool indicator)
{
    if (!m_model || !m_model->Active() || record < 0 || record >= m_model->rowCount())
        return;
    // A right press on the indicator keeps an existing selection, so that it is not lost before
    // something can be done with it.
    if (button == Qt::RightButton && m_bookmarks->Count() > 0 && indicator)
        return;
    // Must be read before the move, because a Shift press selects from the record that was current
    // until now.
    const int former = CurrentRecord();
    m_selectedCell = QPoint(record, field);
    // Posting the record left may shift the rows, so success is judged by the id: the move worked
    // when the target's present row is the current one. The record number is then read again for
    // the steps below.
    if (record != former) {
        // The record left is posted first; when it stays, nothing more.
        const pg::RowId target = m_model->RowIdAt(record);
        moveTo(record);
        if (m_model->RowOf(target) != CurrentRecord())
            return;
        record = CurrentRecord();
        if (!indicator)
            setCurrentCell(record, field);
    } else if (!indicator) {
        if (!updateRecord())
            return;
        setCurrentCell(record, field);
    }
    if (button != Qt::LeftButton || !(m_options & dgMultiSelect)) {
        InvalidateRecords();
        return;
    }
    m_selecting = false;
    if (mods & Qt::ControlModifier) {
        if (!indicator)
            MoveToDataRow(field, mods);
        m_bookmarks->SetCurrentRowSelected(!m_bookmarks->CurrentRowSelected());
    } else if (mods & Qt::ShiftModifier) {
        // The old selection goes first, so only the new stretch remains. With record 7 current, a
        // Shift press on 3 selects 3 to 7; with no current record, only the pressed one is
        // selected.
        m_bookmarks->Clear();
        const int from = former < 0 ? record : former;
        m_bookmarks->SelectRange(std::min(from, record), std::max(from, record));
        m_range.ColEnd = SelectedIndex();
        m_range.WholeRowSelect = indicator;
    } else {
        m_bookmarks->Clear();
        if (indicator)
            m_bookmarks->SetCurrentRowSelected(true);
        else
            m_range.ColStart = m_range.ColEnd = field;
        // A press on the indicator takes whole records, one on a cell only the columns of the
        // range.
        m_range.WholeRowSelect = indicator;
    }
    InvalidateRecords();
}

void TqxDBGridH::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid()) {
        QTableView::mousePressEvent(e);
        return;
    }
    // The base class does not see presses on cells, so the focus is taken here; CellHighlighted
    // needs it to show the current cell.
    setFocus();
    GridMouseDown(e->button(), e->modifiers(), i.column(), i.row(), false);
    // The comparison with i keeps the editor from opening when GridMouseDown was refused and the
    // current cell stayed elsewhere.
    if (e->button() == Qt::LeftButton && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        && currentIndex() == i && (m_options & dgAlwaysShowEditor))
        edit(i, QAbstractItemView::SelectedClicked, e);
}

void TqxDBGridH::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTableView::mouseDoubleClickEvent(e);
    emit OnDblClick();
}

bool TqxDBGridH::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!m_model || !index.isValid() || !(m_options & dgEditing) || (m_options & dgRowSelect))
        return false;
    // The user means to type: a result that cannot be edited says why.
    if (m_readOnly || !m_model->CanModifyColumn(index.row())) {
        // Only typing or the edit key brings up the explanation; a mere click on a field that
        // cannot be edited stays quiet.
        if (trigger == QAbstractItemView::AnyKeyPressed || trigger == QAbstractItemView::EditKeyPressed)
            explainReadOnly(index.row());
        return false;
    }
    // Editing in another record starts only after the present one has been closed and posted.
    if (index.column() != CurrentRecord() && !leaveRecord())
        return false;
    return QTableView::edit(index, trigger, event);
}

// Writes the typed text into the record without posting it, unlike leaveRecord. Returns true when
// no editor is open, so callers can stop on false alone.
bool TqxDBGridH::updateRecord()
{
    // An open editor's text goes into the record (the editor stays).
    QLineEdit *editor = CellEditor();
    if (!editor)
        return true;
    return qxui::guarded([&] {
        static_cast<TqxGridDelegateH *>(itemDelegate())->write(editor, currentIndex());
    });
}

// Closes the editor before posting, so that its text is part of what is posted. False means the
// caller must not leave the record or delete anything.
bool TqxDBGridH::leaveRecord()
{
    if (!m_model || !closeCellEditor())
        return false;
    return qxui::guarded([&] { m_model->CheckBrowseMode(); });
}

void TqxDBGridH::moveTo(int record)
{
    TqxDBGridBase::moveTo(record);
    InvalidateRecords();
}

int TqxDBGridH::visibleRecords() const
{
    // Counts whole columns of the default width: a viewport of 640 with a width of 120 gives 5.
    // The inner max guards the division, the outer one gives a step of at least one record.
    return std::max(1, viewport()->width() / std::max(1, m_defaultColWidth));
}

void TqxDBGridH::NextRecord(bool select, Qt::KeyboardModifiers mods)
{
    // Text typed into the open editor counts as a change of the record.
    if (!updateRecord())
        return;
    const int cur = CurrentRecord();
    // Remembered from before the move, as arriving at the last record must not append one at once.
    // An empty grid counts as at the end too (-1 >= -1), so a first record can be appended.
    const bool atEnd = cur >= m_model->rowCount() - 1;
    if (m_model->State() == TDataSetState::dsInsert && !m_model->Modified()) {
        // An untouched new record: at the end nothing more, elsewhere it goes.
        if (atEnd)
            return;
        closeCellEditor();
        m_model->Cancel();
    } else {
        moveWithSelection(+1, select, mods);
    }
    // dsBrowse is required so that nothing is appended while a record is still being edited or
    // inserted, for example after a refused post.
    if (atEnd && CurrentRecord() == m_model->rowCount() - 1 && m_model->State() == TDataSetState::dsBrowse
        && canAppend()) {
        const int row = m_model->Append();
        setCurrentCell(row, SelectedIndex());
        scrollTo(currentIndex());
    }
    InvalidateRecords();
}

void TqxDBGridH::PriorRecord(bool select, Qt::KeyboardModifiers mods)
{
    if (!updateRecord())
        return;
    const int cur = CurrentRecord();
    // An untouched new record at the end is dropped instead of posted, and the record now last
    // becomes current; that already is the step back.
    if (m_model->State() == TDataSetState::dsInsert && !m_model->Modified() && cur == m_model->rowCount() - 1) {
        closeCellEditor();
        m_model->Cancel();
        setCurrentCell(m_model->rowCount() - 1, SelectedIndex());
        InvalidateRecords();
        return;
    }
    moveWithSelection(-1, select, mods);
}

void TqxDBGridH::tabMove(bool back)
{
    const int fields = m_model->columnCount();
    if (fields == 0)
        return;
    // With 5 fields, Tab on field 4 gives 5 and goes on to field 0 of the next record; back from
    // field 0 gives -1 and goes to field 4 of the record before.
    const int f = SelectedIndex() + (back ? -1 : 1);
    if (f >= 0 && f < fields) {
        MoveToDataRow(f, Qt::NoModifier, true);
        return;
    }
    // Past the last field the next record (appended at the end when the
    // result can take one), before the first the record before.
    const pg::RowId before = m_model->RowIdAt(std::max(0, CurrentRecord()));
    const int formerCount = m_model->rowCount();
    if (back)
        PriorRecord(false, Qt::NoModifier);
    else
        NextRecord(false, Qt::NoModifier);
    // Id and row count are compared because an append or a cancelled record can change either. At
    // the first or last record the field wraps within the same record; when a move elsewhere was
    // refused, the field stays.
    const bool moved = CurrentRecord() >= 0
        && (m_model->RowIdAt(CurrentRecord()) != before || m_model->rowCount() != formerCount);
    const bool atEdge = back ? CurrentRecord() == 0 : CurrentRecord() == m_model->rowCount() - 1;
    if (moved || atEdge)
        MoveToDataRow(back ? fields - 1 : 0, Qt::NoModifier, true);
}

void TqxDBGridH::editorKey(QLineEdit *editor, QKeyEvent *e, bool *handled)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    // The Edit commands' keys act as the commands do.
    if (EditCommandKey(e)) {
        *handled = true;
        return;
    }
    // The key counts as handled even when the editor will not close, so a refused value keeps the
    // editor open and the key does nothing more.
    auto leaveThen = [&] {
        *handled = true;
        if (closeCellEditor())
            KeyDown(key, mods);
    };
    // Left and Right across a wholly selected text leave the cell, and so do
    // they at the text's edge, as in the vertical grid.
    const bool whole = editor->selectionStart() == 0 && editor->selectedText().size() == editor->text().size();
    // In an empty editor selectionStart() is -1 and the text does not count as wholly selected,
    // but both edge tests hold, so either arrow leaves the cell.
    const bool atStart = editor->cursorPosition() == 0 && !editor->hasSelectedText();
    const bool atEnd = editor->cursorPosition() == editor->text().size() && !editor->hasSelectedText();
    switch (key) {
    case Qt::Key_Escape: {
        *handled = true;
        // Esc first gives the cell its value back, then cancels the record.
        const QModelIndex i = currentIndex();
        const QString original = m_model->EditText(i.column(), i.row());
        if (editor->text() != original) {
            editor->setText(original);
            editor->selectAll();
            return;
        }
        // Reached when the text equals the stored value, so nothing typed is lost by closing; the
        // key then goes on to the grid, which cancels the record.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        KeyDown(key, mods);
        return;
    }
    case Qt::Key_Delete:
        if (mods & Qt::ControlModifier)   // deletes records, as on the grid
            leaveThen();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        leaveThen();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // With Shift held the arrows stay in the editor, where they extend the text selection.
        if (!(mods & Qt::ShiftModifier) && (whole || (key == Qt::Key_Left ? atStart : atEnd)))
            leaveThen();
        return;
    default:
        return;
    }
}

void TqxDBGridH::keyDown(int key, Qt::KeyboardModifiers mods)
{
    if (!m_model || !m_model->Active())
        return;
    // Swapped before anything else, so the cases below can treat Left as towards the first record
    // in both layout directions.
    if (layoutDirection() == Qt::RightToLeft && (key == Qt::Key_Left || key == Qt::Key_Right))
        key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    const bool ctrl = mods & Qt::ControlModifier;
    const int records = m_model->rowCount();
    const int fields = m_model->columnCount();
    if (ctrl) {
        switch (key) {
        case Qt::Key_Left:
            moveTo(std::max(0, columnAt(0)));
            break;
        case Qt::Key_Right: {
            // columnAt gives -1 when the columns end before the right edge of the viewport; the
            // last record is then the last one visible.
            const int last = columnAt(viewport()->width() - 1);
            moveTo(last < 0 ? records - 1 : last);
            break;
        }
        case Qt::Key_Up:
            // The selection goes first because MoveToDataRow selects the current record again, as
            // a whole row since Ctrl is among the modifiers.
            ClearRecordSelection();
            MoveToDataRow(0, mods);
            break;
        case Qt::Key_Down:
            ClearRecordSelection();
            MoveToDataRow(fields - 1, mods);
            break;
        case Qt::Key_Home:
            ClearRecordSelection();
            moveTo(0);
            break;
        case Qt::Key_End:
            ClearRecordSelection();
            moveTo(records - 1);
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            ClearRecordSelection();
            InvalidateRecords();
            break;
        // deleteAllowed stands first: when it refuses, the record being edited is neither closed
        // nor posted.
        case Qt::Key_Delete:
            // The record being edited is posted before any goes.
            if (deleteAllowed() && leaveRecord())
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
    // The shared handling comes first; the cases below see only the keys it did not take.
    if (plainKey(key, mods))
        return;
    switch (key) {
    case Qt::Key_Insert:
        if (CanEditModify()) {
            insertRecord();
            InvalidateRecords();
        }
        break;
    case Qt::Key_Escape:
        // The editor is closed without writing its text, and the record is then cancelled whether
        // or not an editor was open.
        if (QLineEdit *editor = CellEditor())
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        cancelRecord();
        break;
    default:
        break;
    }
}

void TqxDBGridH::moveToField(int field, int, Qt::KeyboardModifiers mods)
{
    MoveToDataRow(field, mods);
}

bool TqxDBGridH::event(QEvent *e)
{
    // Tab moves between field rows instead of leaving the grid.
    if (e->type() == QEvent::KeyPress && (m_options & dgTabs)) {
        // Caught at this level because QWidget::event uses Tab to move the focus before
        // keyPressEvent would see it. Combinations with Alt are left alone.
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::AltModifier)) {
            keyPressEvent(k);
            return true;
        }
    }
    return QTableView::event(e);
}

void TqxDBGridH::CopyToClipboard()
{
    if (!m_model || !m_model->Active())
        return;
    // Text still in the open editor goes into the record first, so that the copy can include it.
    updateRecord();
    QApplication::clipboard()->setText(CopyText());
}

bool TqxDBGridH::PasteRecords(const QString &text)
{
    // False hands plain text back to the caller. True means the text was dealt with, also when the
    // grid takes no changes and nothing was pasted.
    if (!IsTabularText(text))
        return false;
    if (!CanEditModify())
        return true;
    updateRecord();
    // Place and field are kept because the paste may read all rows again. An empty grid has the
    // current record -1 and pastes at 0.
    const int at = std::max(0, CurrentRecord());
    const int field = SelectedIndex();
    m_bookmarks->Clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    // Shared by success and failure, so the cursor and screen updates are restored before an error
    // goes on to the caller. The place is clamped: with at = 9 and 6 rows left, row 5 becomes
    // current.
    auto finish = [&] {
        setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        if (m_model->rowCount() > 0)
            setCurrentCell(std::min(at, m_model->rowCount() - 1), field);
        InvalidateRecords();
    };
    try {
        ::PasteRecords(*m_model, at, text);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return true;
}

bool TqxDBGridH::FocusFrameShown() const
{
    return hasFocus();
}
