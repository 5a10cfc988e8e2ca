#include "qxdbgrid_base.h"
#include "qxdbgrid.h"
#include "qxdbgrid_paste.h"

#include "qxdialogs.h"
#include "qxexcept.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

TqxDBGridBase::TqxDBGridBase(bool transposed, QWidget *parent) : QTableView(parent), m_transposed(transposed)
{
    // The grid keeps its own selection; typing opens the cell editor.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
}

void TqxDBGridBase::SetDataModel(TqxGridModel *model)
{
    if (m_model == model)
        return;
    delete m_bookmarks;
    m_bookmarks = nullptr;
    m_model = model;
    showModel(model);
    if (!model)
        return;
    m_bookmarks = new TBookmarkList(model, this, this);
    connect(model, &TqxGridModel::stateChanged, this, [this] { m_indicator->viewport()->update(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { applyLayout(); });
    connect(model, &TqxGridModel::rowsFetched, this, [this](int) { rowsArrived(); });
    applyLayout();
}

void TqxDBGridBase::SetOptions(TDBGridOptions options)
{
    // Row selection leaves no room for cell editing.
    if (options & dgRowSelect)
        options &= ~(dgEditing | dgAlwaysShowEditor);
    if (options == m_options)
        return;
    const bool dropMulti = (m_options & dgMultiSelect) && !(options & dgMultiSelect);
    m_options = options;
    if (dropMulti && m_bookmarks)
        m_bookmarks->Clear();
    applyOptions();
}

void TqxDBGridBase::SetStripe(bool on)
{
    m_stripe = on;
    viewport()->update();
}

int TqxDBGridBase::CurrentRecord() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? recordOf(i) : -1;
}

int TqxDBGridBase::SelectedIndex() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? fieldOf(i) : 0;
}

void TqxDBGridBase::setRangeStart(int field)
{
    m_range.ColStart = field;
    viewport()->update();
}

void TqxDBGridBase::setRangeEnd(int field)
{
    m_range.ColEnd = field;
    viewport()->update();
}

void TqxDBGridBase::setWholeRecords(bool on)
{
    m_range.WholeRowSelect = on;
    viewport()->update();
}

void TqxDBGridBase::InvalidateRecords()
{
    viewport()->update();
    m_indicator->viewport()->update();
}

int TqxDBGridBase::IndicatorImage(int record) const
{
    return GridIndicatorImage(m_model, record, CurrentRecord(), m_options & dgMultiSelect, m_bookmarks);
}

void TqxDBGridBase::moveTo(int record)
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    record = std::clamp(record, 0, m_model->rowCount() - 1);
    const int cur = CurrentRecord();
    if (record == cur && cur >= 0) {
        // No other record to go to (the last one, moving on): what was typed
        // into this one is posted all the same. A new record nothing was
        // typed into stays as it is.
        if (!updateRecord())
            return;
        if (m_model->State() != TDataSetState::dsInsert || m_model->Modified())
            leaveRecord();
        return;
    }
    const pg::RowId target = m_model->RowIdAt(record);
    if (!leaveRecord())
        return;
    // Leaving may have dropped an inserted record before the target.
    const int now = m_model->RowOf(target);
    setCurrentCell(now >= 0 ? now : std::min(record, m_model->rowCount() - 1), SelectedIndex());
    scrollTo(currentIndex());
}

void TqxDBGridBase::moveBy(int delta)
{
    moveTo(std::max(0, CurrentRecord()) + delta);
}

bool TqxDBGridBase::GoToRecord(int record)
{
    if (!m_model || !m_model->Active() || m_model->rowCount() == 0)
        return false;
    record = std::clamp(record, 0, m_model->rowCount() - 1);
    const pg::RowId target = m_model->RowIdAt(record);
    moveTo(record);
    return m_model->RowOf(target) == CurrentRecord();
}

bool TqxDBGridBase::canAppend() const
{
    return !m_readOnly && (m_options & dgEditing) && m_model->CanModify();
}

void TqxDBGridBase::ClearRecordSelection()
{
    if (!(m_options & dgMultiSelect))
        return;
    m_bookmarks->Clear();
    m_selecting = false;
}

void TqxDBGridBase::moveWithSelection(int direction, bool select, Qt::KeyboardModifiers mods)
{
    const int cur = CurrentRecord();
    if ((m_options & dgMultiSelect) && m_model->Active() && select && (mods & Qt::ShiftModifier) && cur >= 0) {
        if (!m_selecting) {
            m_selectionAnchor = m_model->RowIdAt(cur);
            m_bookmarks->SelectRow(cur, true);
            m_selecting = true;
            moveBy(direction);
            m_bookmarks->SelectRow(CurrentRecord(), true);
            return;
        }
        const int anchor = m_model->RowOf(m_selectionAnchor);
        const bool away = cur == anchor || (direction > 0 ? cur > anchor : cur < anchor);
        if (away) {
            moveBy(direction);
            m_bookmarks->SelectRow(CurrentRecord(), true);
        } else {
            m_bookmarks->SelectRow(cur, false);
            moveBy(direction);
        }
        return;
    }
    ClearRecordSelection();
    moveBy(direction);
}

bool TqxDBGridBase::ConfirmDelete()
{
    if (!(m_options & dgConfirmDelete))
        return true;
    const QString text = m_bookmarks->Count() < 2 ? QStringLiteral("レコードを削除しますか？")
                                                  : QStringLiteral("選択されたレコードをすべて削除してよいですか？");
    return qxui::Dialogs::message(text, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel,
                                  QMessageBox::Ok, this)
        != QMessageBox::Cancel;
}

bool TqxDBGridBase::deleteAllowed()
{
    return !m_readOnly && m_model->rowCount() > 0 && m_model->CanModify() && ConfirmDelete();
}

void TqxDBGridBase::deleteRecords()
{
    if (m_bookmarks->Count() > 0) {
        // The selected records go together or not at all.
        std::vector<pg::RowId> ids;
        for (int i = 0; i < m_bookmarks->Count(); ++i)
            ids.push_back(m_bookmarks->Items(i));
        try {
            DeleteRecords(*m_model, ids);
        } catch (...) {
            m_bookmarks->Clear();
            throw;
        }
        m_bookmarks->Clear();
    } else {
        m_model->Delete(CurrentRecord());
    }
    if (m_model->rowCount() > 0 && CurrentRecord() < 0)
        setCurrentCell(0, SelectedIndex());
    InvalidateRecords();
}

void TqxDBGridBase::insertRecord()
{
    ClearRecordSelection();
    if (!leaveRecord())
        return;
    const int row = m_model->Insert(std::max(0, CurrentRecord()));
    setCurrentCell(row, SelectedIndex());
    scrollTo(currentIndex());
}

void TqxDBGridBase::cancelRecord()
{
    m_model->Cancel();
    ClearRecordSelection();
    if (m_model->rowCount() > 0 && CurrentRecord() < 0)
        setCurrentCell(m_model->rowCount() - 1, SelectedIndex());
    InvalidateRecords();
}

void TqxDBGridBase::KeyDown(int key, Qt::KeyboardModifiers mods)
{
    qxui::guarded([&] { keyDown(key, mods); });
}

bool TqxDBGridBase::plainKey(int key, Qt::KeyboardModifiers mods)
{
    const int fields = m_model->columnCount();
    const bool rowSelect = m_options & dgRowSelect;
    // the arrows along the records and along the fields
    const int priorRecord = m_transposed ? Qt::Key_Left : Qt::Key_Up;
    const int nextRecord = m_transposed ? Qt::Key_Right : Qt::Key_Down;
    const int priorField = m_transposed ? Qt::Key_Up : Qt::Key_Left;
    const int nextField = m_transposed ? Qt::Key_Down : Qt::Key_Right;
    if (key == priorRecord) {
        PriorRecord(true, mods);
    } else if (key == nextRecord) {
        NextRecord(true, mods);
    } else if (key == priorField) {
        if (rowSelect)
            PriorRecord(false, mods);
        else
            moveToField(SelectedIndex() - 1, -1, mods);
    } else if (key == nextField || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (rowSelect)
            NextRecord(false, mods);
        else
            moveToField(SelectedIndex() + 1, +1, mods);
    } else {
        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!(mods & Qt::AltModifier))
                tabMove(key == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            ClearRecordSelection();
            moveBy(key == Qt::Key_PageDown ? visibleRecords() : -visibleRecords());
            break;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (fields == 1 || rowSelect) {
                ClearRecordSelection();
                moveTo(key == Qt::Key_Home ? 0 : m_model->rowCount() - 1);
            } else {
                moveToField(key == Qt::Key_Home ? 0 : fields - 1, key == Qt::Key_Home ? +1 : -1, mods);
            }
            break;
        case Qt::Key_F2:
            edit(currentIndex(), QAbstractItemView::EditKeyPressed, nullptr);
            break;
        default:
            return false;
        }
    }
    return true;
}

void TqxDBGridBase::keyPressEvent(QKeyEvent *e)
{
    // The Edit commands' keys (a main window's own shortcuts reach the same
    // commands before the grid sees the keys).
    if (EditCommandKey(e))
        return;
    switch (e->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Insert: case Qt::Key_Escape: case Qt::Key_F2:
    case Qt::Key_Return: case Qt::Key_Enter:
        KeyDown(e->key(), e->modifiers());
        return;
    case Qt::Key_Tab: case Qt::Key_Backtab:
        if (m_options & dgTabs) {
            KeyDown(e->key(), e->modifiers());
            return;
        }
        break;
    default:
        break;
    }
    if (e->modifiers() & Qt::ControlModifier) {
        KeyDown(e->key(), e->modifiers());
        return;
    }
    // Typed characters open the cell editor.
    QTableView::keyPressEvent(e);
}

void TqxDBGridBase::wheelEvent(QWheelEvent *e)
{
    // One record per wheel step, as the keys that step between records
    // without a modifier: the record selection is cleared and a record is
    // appended past the end when the result can take one.
    const int next = m_transposed ? Qt::Key_Right : Qt::Key_Down;
    const int prior = m_transposed ? Qt::Key_Left : Qt::Key_Up;
    const int steps = e->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(steps); ++i)
        KeyDown(steps < 0 ? next : prior, Qt::NoModifier);
    e->accept();
}

QString TqxDBGridBase::CopyText() const
{
    if (!m_model || !m_model->Active())
        return QString();
    if (m_bookmarks->Count() == 0) {
        const QModelIndex i = currentIndex();
        return i.isValid() ? m_model->ValueText(recordOf(i), fieldOf(i)) : QString();
    }
    return BlockCopyText(*m_model, *m_bookmarks, m_range,
                         [this](int f) { return m_transposed ? !isRowHidden(f) : !isColumnHidden(f); });
}

void TqxDBGridBase::SelectAll()
{
    if (!m_model || !m_model->Active() || !(m_options & dgMultiSelect))
        return;
    m_bookmarks->SelectRange(0, m_model->rowCount() - 1);
    m_range.ColStart = 0;
    m_range.ColEnd = std::max(0, m_model->columnCount() - 1);
    InvalidateRecords();
}

bool TqxDBGridBase::CanEditModify() const
{
    return m_model && m_model->Active() && !m_readOnly && (m_options & dgEditing) && m_model->CanModify();
}

bool TqxDBGridBase::ClearRecords(bool confirm)
{
    if (!CanEditModify() || m_bookmarks->Count() == 0)
        return false;
    if (confirm && !AskDeleteRecords(this))
        return true;
    updateRecord();
    const int field = SelectedIndex();
    DeleteSelection(*m_model, *m_bookmarks);
    if (m_model->rowCount() > 0)
        setCurrentCell(std::clamp(CurrentRecord(), 0, m_model->rowCount() - 1), field);
    InvalidateRecords();
    return true;
}

QLineEdit *TqxDBGridBase::CellEditor() const
{
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    auto *e = qobject_cast<QLineEdit *>(indexWidget(currentIndex()));
    return e && e->isVisible() ? e : nullptr;
}

bool TqxDBGridBase::closeCellEditor()
{
    QLineEdit *e = CellEditor();
    if (!e)
        return true;
    if (!updateRecord())
        return false;
    closeEditor(e, QAbstractItemDelegate::NoHint);
    return true;
}

bool TqxDBGridBase::HasActiveData() const
{
    return m_model && m_model->Active();
}

int TqxDBGridBase::SelectedRecordCount() const
{
    return m_bookmarks ? m_bookmarks->Count() : 0;
}

QLineEdit *TqxDBGridBase::OpenCellEditor()
{
    if (!currentIndex().isValid())
        return nullptr;
    edit(currentIndex(), QAbstractItemView::EditKeyPressed, nullptr);
    return CellEditor();
}

void TqxDBGridBase::explainReadOnly(int field) const
{
    qxui::Dialogs::message(GridReadOnlyText(m_model, m_readOnly, field), QMessageBox::Information, QMessageBox::Ok,
                           QMessageBox::NoButton, const_cast<TqxDBGridBase *>(this));
}
