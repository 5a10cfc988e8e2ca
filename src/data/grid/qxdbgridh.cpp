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

namespace {
bool g_wholeColSelect = false;
}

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
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
    const int image = m_grid->IndicatorImage(logicalIndex);
    if (image < 0)
        return;
    // The vertical grid's images turned to point down, near the left edge.
    painter->save();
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

TqxDBGridH::TqxDBGridH(QWidget *parent) : QTableView(parent)
{
    m_indicator = new TqxIndicatorRow(this);
    setHorizontalHeader(m_indicator);
    setItemDelegate(new TqxGridDelegateH(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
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

void TqxDBGridH::SetDataModel(TqxGridModel *model)
{
    if (m_model == model)
        return;
    delete m_bookmarks;
    m_bookmarks = nullptr;
    m_model = model;
    if (!m_proxy)
        m_proxy = new QTransposeProxyModel(this);
    m_proxy->setSourceModel(model);
    setModel(model ? m_proxy : nullptr);
    if (!model)
        return;
    m_bookmarks = new TBookmarkList(model, this, this);
    connect(model, &TqxGridModel::stateChanged, this, [this] { m_indicator->viewport()->update(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { applyLayout(); });
    connect(model, &TqxGridModel::rowsFetched, this, [this](int) {
        if (!currentIndex().isValid() && m_model->rowCount() > 0)
            setCurrentCell(0, 0);
    });
    applyLayout();
}

void TqxDBGridH::SetOptions(TDBGridOptions options)
{
    if (options & dgRowSelect)
        options &= ~(dgEditing | dgAlwaysShowEditor);
    if (options == m_options)
        return;
    if ((m_options & dgMultiSelect) && !(options & dgMultiSelect) && m_bookmarks)
        m_bookmarks->Clear();
    m_options = options;
    applyLayout();
}

void TqxDBGridH::applyLayout()
{
    m_indicator->setVisible(m_options & dgIndicator);
    verticalHeader()->setVisible(m_options & dgTitles);
    setShowGrid(m_options & (dgColLines | dgRowLines));
    m_indicator->setSectionResizeMode((m_options & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    setTabKeyNavigation(m_options & dgTabs);
    const QFontMetrics fm(font());
    const int rowHeight = fm.height() + 3 + ((m_options & dgRowLines) ? 1 : 0);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    m_indicator->setFixedHeight(QFontMetrics(verticalHeader()->font()).height() + 4);
    // The title column is as wide as the widest field name + 4, at least 64.
    if (m_options & dgTitles)
        verticalHeader()->setFixedWidth(TitleColumnWidth());
    m_inResize = true;
    m_indicator->setDefaultSectionSize(m_defaultColWidth);
    m_inResize = false;
    viewport()->update();
}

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
    m_defaultColWidth = w;
    m_inResize = true;
    // Sections the user did not size follow the default; the one just
    // dragged is put back first so that it follows too.
    const int old = m_indicator->defaultSectionSize();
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
    const int record = gridCol - TitleOffset();
    if (record >= 0 && record < m_indicator->count())
        return m_indicator->sectionSize(record);
    return m_defaultColWidth;
}

void TqxDBGridH::SetRowStart(int r)
{
    m_range.ColStart = r;
    viewport()->update();
}

void TqxDBGridH::SetRowEnd(int r)
{
    m_range.ColEnd = r;
    viewport()->update();
}

bool TqxDBGridH::WholeColSelect()
{
    return g_wholeColSelect;
}

void TqxDBGridH::SetWholeColSelect(bool on)
{
    g_wholeColSelect = on;
}

int TqxDBGridH::SelectedIndex() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : 0;
}

void TqxDBGridH::SetSelectedIndex(int field)
{
    setCurrentCell(CurrentRecord(), field);
}

int TqxDBGridH::CurrentRecord() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

void TqxDBGridH::SetCurrentRecord(int row)
{
    setCurrentCell(row, SelectedIndex());
}

void TqxDBGridH::setCurrentCell(int record, int field)
{
    if (!m_model || record < 0 || record >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    field = std::clamp(field, 0, m_model->columnCount() - 1);
    selectionModel()->setCurrentIndex(m_proxy->index(field, record), QItemSelectionModel::NoUpdate);
}

void TqxDBGridH::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Leaving the record being edited posts it; when that fails the current
    // cell goes back. Only that record counts: a record just inserted before
    // the current one shifts it, and moving onto the new record must not
    // cancel it.
    if (!m_reverting && m_model && previous.isValid() && current.isValid()
        && previous.column() != current.column()
        && (m_model->State() == TDataSetState::dsBrowse || m_model->RowOf(m_model->EditRowId()) != current.column())) {
        if (!qxui::guarded([&] { m_model->CheckBrowseMode(); })) {
            m_reverting = true;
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

int TqxDBGridH::IndicatorImage(int record) const
{
    return GridIndicatorImage(m_model, record, CurrentRecord(), m_options & dgMultiSelect, m_bookmarks);
}

bool TqxDBGridH::CellHighlighted(int record, int field) const
{
    if (!m_model || !m_model->Active())
        return false;
    bool on = (m_options & dgMultiSelect) && m_bookmarks->RowSelected(record);
    if (!on) {
        const QModelIndex cur = currentIndex();
        on = cur.column() == record && cur.row() == field && hasFocus();
        return on;
    }
    TColumnRange r = m_range;
    r.WholeRowSelect = g_wholeColSelect;
    return r.Contains(field);
}

void TqxDBGridH::InvalidateRecord(int)
{
    m_indicator->viewport()->update();
    viewport()->update();
}

void TqxDBGridH::InvalidateRecords()
{
    m_indicator->viewport()->update();
    viewport()->update();
}

void TqxDBGridH::MoveToDataRow(int field, Qt::KeyboardModifiers mods, bool tab)
{
    if (!m_model || m_model->columnCount() == 0)
        return;
    field = std::clamp(field, 0, m_model->columnCount() - 1);
    setCurrentCell(CurrentRecord(), field);
    if (!(mods & Qt::ShiftModifier) || tab)
        m_range.ColStart = field;
    m_range.ColEnd = field;
    if (m_options & dgMultiSelect)
        m_bookmarks->SetCurrentRowSelected(true);
    g_wholeColSelect = mods & Qt::ControlModifier;
    InvalidateRecords();
}

void TqxDBGridH::GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int record, int field,
                               bool indicator)
{
    if (!m_model || !m_model->Active() || record < 0 || record >= m_model->rowCount())
        return;
    if (button == Qt::RightButton && m_bookmarks->Count() > 0 && indicator)
        return;
    const int former = CurrentRecord();
    m_selectedCell = QPoint(record, field);
    if (record != former) {
        setCurrentCell(record, indicator ? SelectedIndex() : field);
        if (CurrentRecord() != record)
            return;   // the record left could not be posted
    } else if (!indicator) {
        setCurrentCell(record, field);
    }
    if (button != Qt::LeftButton || !(m_options & dgMultiSelect)) {
        InvalidateRecords();
        return;
    }
    if (mods & Qt::ControlModifier) {
        if (!indicator)
            MoveToDataRow(field, mods);
        m_bookmarks->SetCurrentRowSelected(!m_bookmarks->CurrentRowSelected());
    } else if (mods & Qt::ShiftModifier) {
        m_bookmarks->Clear();
        m_bookmarks->SelectRange(std::min(former < 0 ? record : former, record), std::max(former, record));
        m_range.ColEnd = SelectedIndex();
        g_wholeColSelect = indicator;
    } else {
        m_bookmarks->Clear();
        if (indicator)
            m_bookmarks->SetCurrentRowSelected(true);
        else
            m_range.ColStart = m_range.ColEnd = field;
        g_wholeColSelect = indicator;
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
    setFocus();
    GridMouseDown(e->button(), e->modifiers(), i.column(), i.row(), false);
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
    if (!m_model || !index.isValid() || m_readOnly || !(m_options & dgEditing)
        || !m_model->CanModifyColumn(index.row()))
        return false;
    return QTableView::edit(index, trigger, event);
}

bool TqxDBGridH::updateRecord()
{
    QWidget *w = indexWidget(currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(w ? w : focusWidget());
    if (!editor || editor->parentWidget() != viewport())
        return true;
    return qxui::guarded([&] {
        static_cast<TqxGridDelegateH *>(itemDelegate())->write(editor, currentIndex());
    });
}

void TqxDBGridH::editorKey(QLineEdit *editor, QKeyEvent *e, bool *handled)
{
    if (e->matches(QKeySequence::Copy) && m_bookmarks->Count() > 0) {
        *handled = true;
        qxui::guarded([&] { CopyToClipboard(); });
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        const QString text = QApplication::clipboard()->text();
        if (IsTabularText(text)) {
            *handled = true;
            if (!qxui::guarded([&] { static_cast<TqxGridDelegateH *>(itemDelegate())->write(editor, currentIndex()); }))
                return;
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            qxui::guarded([&] { PasteRecords(text); });
            return;
        }
    }
    // Enter and the arrows across a wholly selected text leave the cell.
    const bool whole = editor->selectionStart() == 0 && editor->selectedText().size() == editor->text().size();
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter
        || ((key == Qt::Key_Left || key == Qt::Key_Right) && whole)) {
        *handled = true;
        if (!qxui::guarded([&] { static_cast<TqxGridDelegateH *>(itemDelegate())->write(editor, currentIndex()); }))
            return;
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        QKeyEvent copy(QEvent::KeyPress, key == Qt::Key_Return || key == Qt::Key_Enter ? Qt::Key_Down : key,
                       e->modifiers());
        keyPressEvent(&copy);
    } else if (key == Qt::Key_Escape) {
        *handled = true;
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        if (m_model->State() != TDataSetState::dsBrowse)
            m_model->Cancel();
        InvalidateRecords();
    }
}

void TqxDBGridH::keyPressEvent(QKeyEvent *e)
{
    if (!m_model || !m_model->Active()) {
        QTableView::keyPressEvent(e);
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const int records = m_model->rowCount();
    const int fields = m_model->columnCount();
    auto toRecord = [&](int row, bool clear) {
        if (records == 0)
            return;
        if (clear)
            m_bookmarks->Clear();
        setCurrentCell(std::clamp(row, 0, records - 1), SelectedIndex());
        InvalidateRecords();
    };
    const int page = std::max(1, viewport()->width() / std::max(1, m_defaultColWidth));
    if (ctrl) {
        switch (e->key()) {
        case Qt::Key_Left:
            toRecord(std::max(0, columnAt(0)), false);
            return;
        case Qt::Key_Right: {
            const int last = columnAt(viewport()->width() - 1);
            toRecord(last < 0 ? records - 1 : last, false);
            return;
        }
        case Qt::Key_Up:
            m_bookmarks->Clear();
            MoveToDataRow(0, mods);
            return;
        case Qt::Key_Down:
            m_bookmarks->Clear();
            MoveToDataRow(fields - 1, mods);
            return;
        case Qt::Key_Home:
            toRecord(0, true);
            return;
        case Qt::Key_End:
            toRecord(records - 1, true);
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            m_bookmarks->Clear();
            InvalidateRecords();
            return;
        case Qt::Key_Delete:
            if (CanEditModify() && records > 0) {
                qxui::guarded([&] {
                    if (m_bookmarks->Count() > 0) {
                        ClearRecords(true);
                    } else if (qxui::Dialogs::message(QStringLiteral("レコードを削除しますか？"), QMessageBox::Question,
                                                      QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, this)
                               == QMessageBox::Ok) {
                        m_model->Delete(CurrentRecord());
                        if (m_model->rowCount() > 0 && CurrentRecord() < 0)
                            setCurrentCell(0, SelectedIndex());
                        InvalidateRecords();
                    }
                });
            }
            return;
        default:
            break;
        }
    }
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (!(m_options & dgTabs) || (mods & Qt::AltModifier))
            break;
        const bool back = e->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        const int f = SelectedIndex() + (back ? -1 : 1);
        if (f >= 0 && f < fields) {
            MoveToDataRow(f, Qt::NoModifier, true);
        } else if (!back && CurrentRecord() + 1 < records) {
            toRecord(CurrentRecord() + 1, true);
            MoveToDataRow(0, Qt::NoModifier, true);
        } else if (back && CurrentRecord() > 0) {
            toRecord(CurrentRecord() - 1, true);
            MoveToDataRow(fields - 1, Qt::NoModifier, true);
        }
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        toRecord(CurrentRecord() + (e->key() == Qt::Key_PageDown ? page : -page), true);
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (fields == 1 || (m_options & dgRowSelect))
            toRecord(e->key() == Qt::Key_Home ? 0 : records - 1, true);
        else
            MoveToDataRow(e->key() == Qt::Key_Home ? 0 : fields - 1, mods);
        return;
    case Qt::Key_Insert:
        if (CanEditModify()) {
            qxui::guarded([&] {
                m_bookmarks->Clear();
                const int row = m_model->Insert(std::max(0, CurrentRecord()));
                setCurrentCell(row, SelectedIndex());
                InvalidateRecords();
            });
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Records; with Shift the selection follows.
        const int to = CurrentRecord() + (e->key() == Qt::Key_Right ? 1 : -1);
        if (ctrl || to < 0 || to >= m_model->rowCount())
            break;
        const int from = CurrentRecord();
        if ((mods & Qt::ShiftModifier) && (m_options & dgMultiSelect)) {
            m_bookmarks->SelectRow(from, true);
            setCurrentCell(to, SelectedIndex());
            if (CurrentRecord() == to)
                m_bookmarks->SelectRow(to, true);
        } else {
            m_bookmarks->Clear();
            setCurrentCell(to, SelectedIndex());
        }
        InvalidateRecords();
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        MoveToDataRow(SelectedIndex() + (e->key() == Qt::Key_Down ? 1 : -1), mods);
        if (!ctrl)
            g_wholeColSelect = false;
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        MoveToDataRow(SelectedIndex() + 1, mods);
        return;
    case Qt::Key_C:
        if (ctrl) {
            qxui::guarded([&] { CopyToClipboard(); });
            return;
        }
        break;
    case Qt::Key_V:
        if (ctrl) {
            const QString text = QApplication::clipboard()->text();
            if (IsTabularText(text)) {
                qxui::guarded([&] { PasteRecords(text); });
                return;
            }
        }
        break;
    case Qt::Key_Escape:
        if (m_model->State() != TDataSetState::dsBrowse) {
            m_model->Cancel();
            InvalidateRecords();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(e);
}

bool TqxDBGridH::event(QEvent *e)
{
    // Tab moves between field rows instead of leaving the grid.
    if (e->type() == QEvent::KeyPress && (m_options & dgTabs)) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::AltModifier)) {
            keyPressEvent(k);
            return true;
        }
    }
    return QTableView::event(e);
}

QString TqxDBGridH::CopyText() const
{
    if (!m_model || !m_model->Active())
        return QString();
    if (m_bookmarks->Count() == 0) {
        const QModelIndex i = currentIndex();
        return i.isValid() ? m_model->ValueText(i.column(), i.row()) : QString();
    }
    TColumnRange r = m_range;
    r.WholeRowSelect = g_wholeColSelect;
    return BlockCopyText(*m_model, *m_bookmarks, r, [this](int f) { return !isRowHidden(f); });
}

void TqxDBGridH::CopyToClipboard()
{
    if (!m_model || !m_model->Active())
        return;
    updateRecord();
    QApplication::clipboard()->setText(CopyText());
}

bool TqxDBGridH::CanEditModify() const
{
    return m_model && m_model->Active() && !m_readOnly && (m_options & dgEditing) && m_model->CanModify();
}

bool TqxDBGridH::PasteRecords(const QString &text)
{
    if (!IsTabularText(text))
        return false;
    if (!CanEditModify())
        return true;
    updateRecord();
    const int at = std::max(0, CurrentRecord());
    const int field = SelectedIndex();
    m_bookmarks->Clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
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

bool TqxDBGridH::ClearRecords(bool confirm)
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

bool TqxDBGridH::FocusFrameShown() const
{
    return hasFocus();
}
