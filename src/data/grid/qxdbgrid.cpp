/*
 * Paints the indicator cells of the data grid and turns mouse presses on them into grid actions.
 * For each section the header asks the grid for an image, which GridIndicatorImage picks from the
 * model's state, the current record and the bookmarks, and draws it over the plain cell face.
 * Presses are mapped to a record and handed to the grid's GridMouseDown; along the top, those near
 * a section border stay with QHeaderView, which resizes.
 */
#include "data/grid/qxdbgrid.h"

#include "platform/base/qxwords.h"

#include <QMouseEvent>
#include <QPainter>

// The five images, drawn 6 x 11 at the right edge of the cell.
void DrawGridIndicator(QPainter *p, const QRect &cell, int image, const QColor &color)
{
    const int w = 6, h = 11;
    const QRect r(cell.right() - w - 1, cell.top() + (cell.height() - h) / 2, w, h);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(color);
    p->setBrush(color);
    // With h = 11 this is the middle row, five pixels from the top and five from the bottom.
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
        // One pixel further right than the plain arrow, which leaves the left column free for the
        // bar.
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

QString GridReadOnlyText(const TqxGridModel *model, bool gridReadOnly, int field)
{
    QString why;
    if (gridReadOnly || !model)
        why = QString::fromUtf8(qxwords::ResultReadOnly);
    else
        why = model->ReadOnlyReason(field);
    // The column is asked about only when no broader reason was found, so a read-only result is
    // named before a read-only field.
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
    // The bookmarks are read only with multiSelect on, so they may be null when it is off.
    const bool selected = multiSelect && bookmarks->RowSelected(record);
    if (!isCurrent && !selected)
        return imgNone;
    // Edit and insert state win over selection: a selected current record being edited shows
    // imgEdit, not imgMultiArrow.
    if (isCurrent && model->State() == TDataSetState::dsEdit)
        return imgEdit;
    if (isCurrent && model->State() == TDataSetState::dsInsert)
        return imgInsert;
    if (selected)
        return isCurrent ? imgMultiArrow : imgMultiDot;
    return imgArrow;
}

// ---- the indicator header ----

TqxIndicatorHeader::TqxIndicatorHeader(TqxDBGridBase *grid)
    : QHeaderView(grid->Orientation() == TGridOrientation::Vertical ? Qt::Vertical : Qt::Horizontal, grid)
    , m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    // The grid's orientation must already be set when it creates this header.
    if (orientation() == Qt::Vertical) {
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(TqxDBGridBase::IndicatorWidth);
    } else {
        setSectionResizeMode(QHeaderView::Interactive);
    }
}

void TqxIndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    PaintIndicatorFace(painter, rect, palette());
    const int image = m_grid->IndicatorImage(logicalIndex);
    if (image < 0)
        return;
    const QColor color = palette().color(QPalette::ButtonText);
    if (orientation() == Qt::Vertical) {
        DrawGridIndicator(painter, rect, image, color);
        return;
    }
    // Along the top the images are turned to point down, near the left edge.
    painter->save();
    painter->translate(QPoint(rect.left() + 2 + 5, rect.center().y()));
    painter->rotate(90);
    // The turn maps (x, y) to (-y, x). In this cell the arrow's tip lies at (1, -1) and lands at
    // (1, 1), below its base at y = -3, so it points down.
    DrawGridIndicator(painter, QRect(-8, -6, 12, 12), image, color);
    painter->restore();
}

int TqxIndicatorHeader::recordAt(const QPoint &pos) const
{
    const int here = logicalIndexAt(pos);
    if (orientation() == Qt::Vertical || here < 0)
        return here;
    // Near a section border of the indicator row the press resizes.
    const int start = sectionViewportPosition(here);
    const int end = start + sectionSize(here);
    // A section 64 wide starting at 100 gives -1 up to 103 and from 161 on; 104 to 160 select the
    // record.
    return pos.x() <= start + 3 || pos.x() >= end - 3 ? -1 : here;
}

bool TqxIndicatorHeader::press(QMouseEvent *e, bool doubleClick)
{
    const int record = recordAt(e->position().toPoint());
    // Down the side a press below the last record still goes on with -1: the grid takes the focus
    // but moves to no record.
    if (record < 0 && orientation() == Qt::Horizontal)
        return false;
    // The field -1 tells GridMouseDown that the press was on the indicator.
    m_grid->GridMouseDown(e->button(), e->modifiers(), record, -1, doubleClick);
    return true;
}

void TqxIndicatorHeader::mousePressEvent(QMouseEvent *e)
{
    if (!press(e, false))
        QHeaderView::mousePressEvent(e);
}

void TqxIndicatorHeader::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (!press(e, true))
        QHeaderView::mouseDoubleClickEvent(e);
}

// Across, the drags of the section borders resize the record columns.
void TqxIndicatorHeader::mouseReleaseEvent(QMouseEvent *e)
{
    // Down the side press() takes every press, so the base class has no drag to end.
    if (orientation() == Qt::Horizontal)
        QHeaderView::mouseReleaseEvent(e);
}

void TqxIndicatorHeader::mouseMoveEvent(QMouseEvent *e)
{
    if (orientation() == Qt::Horizontal)
        QHeaderView::mouseMoveEvent(e);
}
