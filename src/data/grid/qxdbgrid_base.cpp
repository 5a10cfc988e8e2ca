#include "data/grid/qxdbgrid_base.h"
#include "data/grid/qxcelldelegate.h"
#include "data/grid/qxdbgrid.h"
#include "data/grid/qxdbgrid_paste.h"
#include "core/ui/qxstdctl.h"

#include "core/sql/qxshownname.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTransposeProxyModel>

namespace {

// The override cursor for the span of a long command.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

TqxDBGridBase::TqxDBGridBase(TGridOrientation orientation, QWidget *parent)
    : QTableView(parent), m_orientation(orientation)
{
    // The grid keeps its own selection; typing opens the cell editor.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    m_indicator = new TqxIndicatorHeader(this);
    m_delegate = new TqxCellDelegate(this);
    setItemDelegate(m_delegate);
    setTabKeyNavigation(true);
    QHeaderView *titles;
    if (across()) {
        setHorizontalHeader(m_indicator);
        titles = verticalHeader();
        titles->setSectionResizeMode(QHeaderView::Fixed);
        // Every record column shares one width: the one the user gave last.
        connect(m_indicator, &QHeaderView::sectionResized, this, [this](int, int, int w) {
            if (!m_inResize && w > 0)
                SetDefaultColWidth(w);
        });
        m_indicator->setDefaultSectionSize(m_defaultColWidth);
    } else {
        setVerticalHeader(m_indicator);
        titles = horizontalHeader();
    }
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int field) { emit OnTitleClick(field); });
    applyOptions();
}

TqxDBGridBase::~TqxDBGridBase() = default;

QModelIndex TqxDBGridBase::cellIndex(int record, int field) const
{
    if (!model())
        return QModelIndex();
    return across() ? model()->index(field, record) : model()->index(record, field);
}

QHeaderView *TqxDBGridBase::titleHeader() const
{
    return across() ? verticalHeader() : horizontalHeader();
}

bool TqxDBGridBase::fieldShown(int field) const
{
    return across() ? !isRowHidden(field) && rowHeight(field) > 0
                    : !isColumnHidden(field) && columnWidth(field) > 0;
}

void TqxDBGridBase::SetDataModel(TqxGridModel *model)
{
    if (m_model == model)
        return;
    delete m_bookmarks;
    m_bookmarks = nullptr;
    m_model = model;
    if (across()) {
        if (!m_proxy)
            m_proxy = new QTransposeProxyModel(this);
        m_proxy->setSourceModel(model);
        setModel(model ? m_proxy : nullptr);
    } else {
        setModel(model);
    }
    if (!model)
        return;
    m_bookmarks = new TBookmarkList(model, this, this);
    // (the selection list watches the model: it goes with it)
    connect(model, &QObject::destroyed, this, [this] {
        if (!m_model) {
            delete m_bookmarks;
            m_bookmarks = nullptr;
        }
    });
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

void TqxDBGridBase::applyOptions()
{
    titleHeader()->setVisible(m_options & dgTitles);
    m_indicator->setVisible(m_options & dgIndicator);
    setShowGrid(m_options & (dgColLines | dgRowLines));
    // Fields are resized, not moved: the field range and the block copy
    // count fields in field order. Across, the record columns are resized.
    titleHeader()->setSectionsMovable(false);
    const QHeaderView::ResizeMode resize = (m_options & dgColumnResize) ? QHeaderView::Interactive
                                                                         : QHeaderView::Fixed;
    (across() ? static_cast<QHeaderView *>(m_indicator) : horizontalHeader())->setSectionResizeMode(resize);
    setTabKeyNavigation(m_options & dgTabs);
    applySectionSizes();
    viewport()->update();
}

void TqxDBGridBase::applySectionSizes()
{
    // A row as high as a line of the font, in either orientation.
    const QFontMetrics fm(font());
    const int rowHeight = fm.height() + 3 + ((m_options & dgRowLines) ? 1 : 0);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    if (across()) {
        m_indicator->setFixedHeight(QFontMetrics(verticalHeader()->font()).height() + 4);
        if (m_options & dgTitles)
            verticalHeader()->setFixedWidth(TitleColumnWidth());
        m_inResize = true;
        m_indicator->setDefaultSectionSize(m_defaultColWidth);
        m_inResize = false;
    }
}

void TqxDBGridBase::applyLayout()
{
    applySectionSizes();
    if (across() || !m_model)
        return;
    // A column is as wide as its kind of value usually needs, at least its title.
    const QFontMetrics fm(font());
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
        const int title = QFontMetrics(horizontalHeader()->font()).horizontalAdvance(ShownName(m_model->FieldName(c))) + 8;
        setColumnWidth(c, std::min(std::max(chars * digit + 4, title), 400));
    }
}

int TqxDBGridBase::TitleColumnWidth() const
{
    int w = 64;
    if (!m_model)
        return w;
    const QFontMetrics fm(titleHeader()->font());
    for (int f = 0; f < m_model->columnCount(); ++f)
        w = std::max(w, fm.horizontalAdvance(ShownName(m_model->FieldName(f))) + 4);
    return w;
}

void TqxDBGridBase::SetDefaultColWidth(int w)
{
    if (w <= 0)
        return;
    m_defaultColWidth = w;
    if (!across())
        return;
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

int TqxDBGridBase::GetColWidth(int gridCol) const
{
    if (gridCol == 0 && (m_options & dgTitles))
        return verticalHeader()->width();
    const int record = gridCol - TitleOffset();
    if (record >= 0 && record < m_indicator->count())
        return m_indicator->sectionSize(record);
    return m_defaultColWidth;
}

// The first rows are painted at once, while the rest still arrive.
void TqxDBGridBase::rowsArrived()
{
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentCell(0, 0);
    if (isVisible()) {
        viewport()->repaint();
        m_indicator->viewport()->repaint();
    }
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

void TqxDBGridBase::SetSelectedIndex(int field)
{
    MoveToField(field, 0, QApplication::keyboardModifiers());
}

void TqxDBGridBase::SetCurrentRecord(int record)
{
    setCurrentCell(record, SelectedIndex());
}

void TqxDBGridBase::SetRangeStart(int field)
{
    m_range.ColStart = field;
    viewport()->update();
}

void TqxDBGridBase::SetRangeEnd(int field)
{
    m_range.ColEnd = field;
    viewport()->update();
}

void TqxDBGridBase::SetWholeRecords(bool on)
{
    m_range.WholeRowSelect = on;
    viewport()->update();
}

void TqxDBGridBase::InvalidateRecord(int record)
{
    if (!m_model || record < 0)
        return;
    const QRect r = across() ? QRect(columnViewportPosition(record), 0, columnWidth(record), viewport()->height())
                             : QRect(0, rowViewportPosition(record), viewport()->width(), rowHeight(record));
    viewport()->update(r);
    m_indicator->viewport()->update();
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

bool TqxDBGridBase::CellHighlighted(int record, int field) const
{
    if (!m_model || !m_model->Active())
        return false;
    bool on = (m_options & dgMultiSelect) && m_bookmarks->RowSelected(record);
    if (!on) {
        const QModelIndex cur = currentIndex();
        const bool currentCell = cur.isValid() && recordOf(cur) == record
            && ((m_options & dgRowSelect) || fieldOf(cur) == field);
        on = currentCell && ((m_options & dgAlwaysShowSelection) || hasFocus());
    }
    return on && m_range.Contains(field);
}

bool TqxDBGridBase::FocusFrameShown() const
{
    return (hasFocus() || (m_options & dgAlwaysShowSelection)) && !(m_options & dgRowSelect);
}

int TqxDBGridBase::visibleRecords() const
{
    const int size = m_indicator->defaultSectionSize();
    const int room = across() ? viewport()->width() : viewport()->height();
    return std::max(1, size > 0 ? room / size : 1);
}

// ---- the current cell and the record moves ----

void TqxDBGridBase::setCurrentCell(int record, int field)
{
    if (!m_model || record < 0 || record >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    field = std::clamp(field, 0, m_model->columnCount() - 1);
    const int old = CurrentRecord();
    selectionModel()->setCurrentIndex(cellIndex(record, field), QItemSelectionModel::NoUpdate);
    if (old != record) {
        InvalidateRecord(old);
        InvalidateRecord(record);
    }
}

void TqxDBGridBase::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Leaving a record posts it, the text of its open editor included (the
    // moves of the grid post before they move; this catches the others);
    // when that fails the current cell goes back.
    if (!m_reverting && m_model && previous.isValid() && current.isValid()
        && recordOf(previous) != recordOf(current)) {
        auto *editor = qobject_cast<QLineEdit *>(indexWidget(previous));
        const bool left = qxui::guarded([&] {
            if (editor)
                m_delegate->write(editor, previous);
            // Only the record left is posted (not one just inserted here).
            if (m_model->EditRow() == recordOf(previous))
                m_model->CheckBrowseMode();
        });
        if (!left) {
            m_reverting = true;
            const int back = m_model->RowOf(m_model->EditRowId());
            if (back >= 0)
                selectionModel()->setCurrentIndex(cellIndex(back, fieldOf(previous)), QItemSelectionModel::NoUpdate);
            m_reverting = false;
            return;
        }
    }
    QTableView::currentChanged(current, previous);
    m_indicator->viewport()->update();
}

bool TqxDBGridBase::updateRecord()
{
    // An open editor's text goes into the record (the editor stays).
    QLineEdit *editor = CellEditor();
    if (!editor)
        return true;
    return qxui::guarded([&] { m_delegate->write(editor, currentIndex()); });
}

bool TqxDBGridBase::leaveRecord()
{
    if (!m_model || !updateRecord())
        return false;
    // The editor goes without writing again (its text is in the record).
    if (QLineEdit *editor = CellEditor())
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    return qxui::guarded([&] { m_model->CheckBrowseMode(); });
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

void TqxDBGridBase::NextRecord(bool select, Qt::KeyboardModifiers mods)
{
    // Text typed into the open editor counts as a change of the record.
    if (!updateRecord())
        return;
    const int cur = CurrentRecord();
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
    if (atEnd && CurrentRecord() == m_model->rowCount() - 1 && m_model->State() == TDataSetState::dsBrowse
        && canAppend()) {
        const int row = m_model->Append();
        setCurrentCell(row, SelectedIndex());
        scrollTo(currentIndex());
    }
    InvalidateRecords();
}

void TqxDBGridBase::PriorRecord(bool select, Qt::KeyboardModifiers mods)
{
    if (!updateRecord())
        return;
    const int cur = CurrentRecord();
    if (m_model->State() == TDataSetState::dsInsert && !m_model->Modified() && cur == m_model->rowCount() - 1) {
        // An untouched new record at the end goes.
        closeCellEditor();
        m_model->Cancel();
        setCurrentCell(m_model->rowCount() - 1, SelectedIndex());
        InvalidateRecords();
        return;
    }
    moveWithSelection(-1, select, mods);
}

// ---- the field moves ----

bool TqxDBGridBase::isTabStop(int field) const
{
    return fieldShown(field) && !m_readOnly && m_model->Active() && m_model->CanModifyColumn(field);
}

void TqxDBGridBase::tabMove(bool back)
{
    const int fields = m_model->columnCount();
    if (fields == 0) {
        // nothing to step through (no result yet): Tab goes on, when the
        // user gave it (see keyDown)
        if (hasFocus())
            leaveByTab(back);
        return;
    }
    // Tab goes to the fields the user may type into; where there is none
    // (a read-only result) every field shown is one.
    bool anyStop = false;
    for (int f = 0; f < fields && !anyStop; ++f)
        anyStop = isTabStop(f);
    auto stop = [&](int f) { return anyStop ? isTabStop(f) : fieldShown(f); };
    const int step = back ? -1 : 1;
    for (int f = SelectedIndex() + step; f >= 0 && f < fields; f += step) {
        if (stop(f)) {
            MoveToField(f, 0, Qt::NoModifier, true);
            return;
        }
    }
    // Past the last stop the next record (appended at the end when the
    // result can take one), before the first the record before; when the
    // record could not be left, the cell stays.
    const pg::RowId before = m_model->RowIdAt(std::max(0, CurrentRecord()));
    const int formerCount = m_model->rowCount();
    if (back)
        PriorRecord(false, Qt::NoModifier);
    else
        NextRecord(false, Qt::NoModifier);
    const bool moved = CurrentRecord() >= 0
        && (m_model->RowIdAt(CurrentRecord()) != before || m_model->rowCount() != formerCount);
    const bool atEdge = back ? CurrentRecord() == 0 : CurrentRecord() == m_model->rowCount() - 1;
    if (!moved) {
        // past the last cell of the last record (a result that takes no
        // new record) and before the first, Tab leaves the grid
        if (atEdge)
            leaveByTab(back);
        return;
    }
    for (int f = back ? fields - 1 : 0; f >= 0 && f < fields; f += step) {
        if (stop(f)) {
            MoveToField(f, 0, Qt::NoModifier, true);
            return;
        }
    }
}

void TqxDBGridBase::leaveByTab(bool back)
{
    if (QWidget *to = FocusChainBeside(this, !back))
        to->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void TqxDBGridBase::MoveToField(int field, int direction, Qt::KeyboardModifiers mods, bool tab)
{
    if (!m_model || m_model->columnCount() == 0)
        return;
    if (!updateRecord())
        return;
    const int fields = m_model->columnCount();
    field = std::clamp(field, 0, fields - 1);
    if (direction != 0) {
        while (field >= 0 && field < fields && !fieldShown(field))
            field += direction;
        if (field < 0 || field >= fields)
            return;
    }
    if (field != SelectedIndex()) {
        if (!m_inColExit) {
            m_inColExit = true;
            const int before = SelectedIndex();
            emit OnColExit();
            m_inColExit = false;
            if (SelectedIndex() != before)
                return;
        }
        if (!(m_options & dgAlwaysShowEditor))
            if (QLineEdit *editor = CellEditor())
                closeEditor(editor, QAbstractItemDelegate::NoHint);
        setCurrentCell(std::max(0, CurrentRecord()), field);
        scrollTo(currentIndex());
        emit OnColEnter();
    }
    if (!(mods & Qt::ShiftModifier) || tab)
        m_range.ColStart = field;
    m_range.ColEnd = field;
    m_range.WholeRowSelect = mods & Qt::ControlModifier;
    if (m_model->Active() && CurrentRecord() >= 0)
        m_bookmarks->SelectRow(CurrentRecord(), !(mods & Qt::ControlModifier));
    InvalidateRecords();
}

// ---- the keys ----

void TqxDBGridBase::KeyDown(int key, Qt::KeyboardModifiers mods)
{
    qxui::guarded([&] { keyDown(key, mods); });
}

bool TqxDBGridBase::plainKey(int key, Qt::KeyboardModifiers mods)
{
    const int fields = m_model->columnCount();
    const bool rowSelect = m_options & dgRowSelect;
    // the arrows along the records and along the fields
    const int priorRecord = across() ? Qt::Key_Left : Qt::Key_Up;
    const int nextRecord = across() ? Qt::Key_Right : Qt::Key_Down;
    const int priorField = across() ? Qt::Key_Up : Qt::Key_Left;
    const int nextField = across() ? Qt::Key_Down : Qt::Key_Right;
    if (key == priorRecord) {
        PriorRecord(true, mods);
    } else if (key == nextRecord) {
        NextRecord(true, mods);
    } else if (key == priorField) {
        if (rowSelect)
            PriorRecord(false, mods);
        else
            MoveToField(SelectedIndex() - 1, -1, mods);
    } else if (key == nextField || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (rowSelect)
            NextRecord(false, mods);
        else
            MoveToField(SelectedIndex() + 1, +1, mods);
    } else {
        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // a grid that does not step through its cells by Tab hands it
            // on to the control beside it, also from the cell editor
            if (!(mods & Qt::AltModifier) && (m_options & dgTabs))
                tabMove(key == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
            else if (!(mods & Qt::AltModifier))
                leaveByTab(key == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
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
                MoveToField(key == Qt::Key_Home ? 0 : fields - 1, key == Qt::Key_Home ? +1 : -1, mods);
            }
            break;
        case Qt::Key_F2:
            edit(currentIndex(), QAbstractItemView::EditKeyPressed, nullptr);
            break;
        case Qt::Key_Insert:
            if (CanEditModify())
                insertRecord();
            break;
        case Qt::Key_Escape:
            // An open editor goes without writing; then the record is cancelled.
            if (QLineEdit *editor = CellEditor())
                closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            cancelRecord();
            break;
        default:
            return false;
        }
    }
    return true;
}

void TqxDBGridBase::keyDown(int key, Qt::KeyboardModifiers mods)
{
    if (!m_model || !m_model->Active()) {
        // no result to step through (none run yet): a Tab the user gave the
        // grid goes on. Not the Tab Qt sends on its own when a cell editor
        // is hidden with the focus in it (the model gone): the focus is the
        // editor's then, and moving it would write into no model.
        if (hasFocus() && (key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(mods & (Qt::AltModifier | Qt::ControlModifier)))
            leaveByTab(key == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
        return;
    }
    if (layoutDirection() == Qt::RightToLeft && (key == Qt::Key_Left || key == Qt::Key_Right))
        key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    if (!(mods & Qt::ControlModifier)) {
        plainKey(key, mods);
        return;
    }
    const int priorRecord = across() ? Qt::Key_Left : Qt::Key_Up;
    const int nextRecord = across() ? Qt::Key_Right : Qt::Key_Down;
    const int priorField = across() ? Qt::Key_Up : Qt::Key_Left;
    const int nextField = across() ? Qt::Key_Down : Qt::Key_Right;
    if (key == priorRecord || key == Qt::Key_PageUp) {
        // the first record in view
        ClearRecordSelection();
        const int first = across() ? columnAt(0) : rowAt(0);
        moveTo(std::max(0, first));
    } else if (key == nextRecord || key == Qt::Key_PageDown) {
        // the last record in view
        ClearRecordSelection();
        const int last = across() ? columnAt(viewport()->width() - 1) : rowAt(viewport()->height() - 1);
        moveTo(last >= 0 ? last : m_model->rowCount() - 1);
    } else if (key == priorField) {
        MoveToField(0, +1, mods);
    } else if (key == nextField) {
        MoveToField(m_model->columnCount() - 1, -1, mods);
    } else {
        switch (key) {
        case Qt::Key_Home:
            ClearRecordSelection();
            moveTo(0);
            break;
        case Qt::Key_End:
            ClearRecordSelection();
            moveTo(m_model->rowCount() - 1);
            break;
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
    }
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
    // Delete belongs to the grid (with Ctrl it deletes records); it never
    // opens the cell editor.
    case Qt::Key_Delete:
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

bool TqxDBGridBase::event(QEvent *e)
{
    // Tab belongs to the grid while it moves between cells.
    if (e->type() == QEvent::KeyPress && (m_options & dgTabs)) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::AltModifier)) {
            keyPressEvent(k);
            return true;
        }
    }
    return QTableView::event(e);
}

void TqxDBGridBase::wheelEvent(QWheelEvent *e)
{
    // One record per wheel step, as the keys that step between records
    // without a modifier: the record selection is cleared and a record is
    // appended past the end when the result can take one.
    const int next = across() ? Qt::Key_Right : Qt::Key_Down;
    const int prior = across() ? Qt::Key_Left : Qt::Key_Up;
    const int steps = e->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(steps); ++i)
        KeyDown(steps < 0 ? next : prior, Qt::NoModifier);
    e->accept();
}

void TqxDBGridBase::editorKey(QLineEdit *editor, QKeyEvent *e, bool *handled)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    // The Edit commands' keys act as the commands do.
    if (EditCommandKey(e)) {
        *handled = true;
        return;
    }
    // The key leaves the cell: its text is written, then the grid moves.
    auto leaveThen = [&] {
        *handled = true;
        if (closeCellEditor())
            KeyDown(key, mods);
    };
    switch (key) {
    case Qt::Key_Escape: {
        *handled = true;
        // Esc first gives the cell its value back, then cancels the record.
        const QModelIndex i = currentIndex();
        const QString original = m_model->EditText(recordOf(i), fieldOf(i));
        if (editor->text() != original) {
            editor->setText(original);
            editor->selectAll();
            return;
        }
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
    case Qt::Key_Right: {
        // Across a wholly selected text, or at the text's edge, they leave
        // the cell.
        const bool whole = editor->hasSelectedText() && editor->selectionStart() == 0
            && editor->selectedText().size() == editor->text().size();
        const bool atStart = editor->cursorPosition() == 0 && !editor->hasSelectedText();
        const bool atEnd = editor->cursorPosition() == editor->text().size() && !editor->hasSelectedText();
        if (!(mods & Qt::ShiftModifier) && (whole || (key == Qt::Key_Left ? atStart : atEnd)))
            leaveThen();
        return;
    }
    default:
        return;
    }
}

bool TqxDBGridBase::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!m_model || !index.isValid())
        return false;
    if (trigger == QAbstractItemView::AllEditTriggers || trigger == QAbstractItemView::NoEditTriggers
        || trigger == QAbstractItemView::CurrentChanged)
        return QTableView::edit(index, trigger, event);
    if (!(m_options & dgEditing) || (m_options & dgRowSelect))
        return false;
    // The user means to type: a result that cannot be edited says why.
    if (m_readOnly || !m_model->CanModifyColumn(fieldOf(index))) {
        if (trigger == QAbstractItemView::AnyKeyPressed || trigger == QAbstractItemView::EditKeyPressed)
            explainReadOnly(fieldOf(index));
        return false;
    }
    if (recordOf(index) != CurrentRecord() && !leaveRecord())
        return false;
    return QTableView::edit(index, trigger, event);
}

// ---- the mouse ----

void TqxDBGridBase::GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int record, int field,
                                  bool doubleClick)
{
    qxui::guarded([&] {
        if (!m_model)
            return;
        const bool indicator = field < 0;
        // A right press on the indicator keeps the selection for the
        // context menu opened there.
        if (button == Qt::RightButton && m_bookmarks->Count() > 0 && indicator)
            return;
        if (doubleClick && button == Qt::LeftButton) {
            emit OnDblClick();
            return;
        }
        if (focusPolicy() == Qt::NoFocus || !isEnabled())
            return;
        setFocus(Qt::MouseFocusReason);
        if (record < 0 || record >= m_model->rowCount() || !m_model->Active())
            return;
        const QModelIndex before = currentIndex();
        const int oldRecord = CurrentRecord();
        if (record != oldRecord) {
            const pg::RowId target = m_model->RowIdAt(record);
            moveTo(record);
            if (m_model->RowOf(target) != CurrentRecord())
                return;   // the record could not be left
        } else if (!updateRecord()) {
            return;
        }
        if (!indicator)
            MoveToField(field, 0, mods);
        if (m_options & dgMultiSelect) {
            m_selecting = false;
            if (mods & Qt::ControlModifier) {
                m_bookmarks->SetCurrentRowSelected(!m_bookmarks->CurrentRowSelected());
            } else if (mods & Qt::ShiftModifier) {
                m_bookmarks->Clear();
                const int from = std::min(oldRecord < 0 ? record : oldRecord, CurrentRecord());
                const int to = std::max(oldRecord < 0 ? record : oldRecord, CurrentRecord());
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
        if (button == Qt::LeftButton && !indicator
            && ((before.isValid() && before == currentIndex()) || (m_options & dgAlwaysShowEditor)))
            edit(currentIndex(), QAbstractItemView::SelectedClicked, nullptr);
    });
}

void TqxDBGridBase::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    GridMouseDown(e->button(), e->modifiers(), i.isValid() ? recordOf(i) : -1, i.isValid() ? fieldOf(i) : -1,
                  false);
}

void TqxDBGridBase::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    GridMouseDown(e->button(), e->modifiers(), i.isValid() ? recordOf(i) : -1, i.isValid() ? fieldOf(i) : -1,
                  true);
}

void TqxDBGridBase::mouseMoveEvent(QMouseEvent *) {}

void TqxDBGridBase::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid())
        emit OnCellClick(SelectedIndex());
}

void TqxDBGridBase::focusOutEvent(QFocusEvent *e)
{
    QWidget *to = QApplication::focusWidget();
    const bool toOwnEditor = to && to != this && isAncestorOf(to);
    if (!toOwnEditor && m_model && m_model->Active() && (m_options & dgCancelOnExit)
        && m_model->State() == TDataSetState::dsInsert && !m_model->Modified())
        m_model->Cancel();
    QTableView::focusOutEvent(e);
}

// ---- the record commands ----

bool TqxDBGridBase::ConfirmDelete()
{
    if (!(m_options & dgConfirmDelete))
        return true;
    const QString text = m_bookmarks->Count() < 2 ? QString::fromUtf8(qxwords::DeleteRecord)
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
    InvalidateRecords();
}

void TqxDBGridBase::cancelRecord()
{
    m_model->Cancel();
    ClearRecordSelection();
    if (m_model->rowCount() > 0 && CurrentRecord() < 0)
        setCurrentCell(m_model->rowCount() - 1, SelectedIndex());
    InvalidateRecords();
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
                         [this](int f) { return across() ? !isRowHidden(f) : !isColumnHidden(f); });
}

void TqxDBGridBase::CopyToClipboard()
{
    if (!m_model || !m_model->Active())
        return;
    if (m_bookmarks->Count() == 0 && !currentIndex().isValid())
        return;
    updateRecord();
    QString text;
    {
        WaitCursor wait;
        text = CopyText();
    }
    QApplication::clipboard()->setText(text);
}

bool TqxDBGridBase::PasteRecords(const QString &text)
{
    if (!IsTabularText(text))
        return false;
    if (!CanEditModify())
        return true;
    updateRecord();
    const int at = std::max(0, CurrentRecord());
    const int field = SelectedIndex();
    ClearRecordSelection();
    // Whatever became of the lines, the grid stands where the paste began.
    struct Finish {
        TqxDBGridBase *grid;
        int at, field;
        ~Finish()
        {
            grid->setUpdatesEnabled(true);
            if (grid->m_model->rowCount() > 0)
                grid->setCurrentCell(std::min(at, grid->m_model->rowCount() - 1), field);
            grid->InvalidateRecords();
        }
    } finish{this, at, field};
    WaitCursor wait;
    setUpdatesEnabled(false);
    ::PasteRecords(*m_model, at, text);
    return true;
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

// ---- the cell editor as the Edit commands see it ----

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
