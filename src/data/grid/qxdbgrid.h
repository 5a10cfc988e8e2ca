#pragma once
// The vertical data grid: records as rows, fields as columns, over a
// TqxGridModel (the data grid of qxdbgrid_base.h with its records running
// down). A fixed indicator column on the left (the vertical header) marks
// the current record, its edit or insert state and the selected records;
// the title row shows the field names.

#include "data/grid/qxdbgrid_base.h"

#include <QHeaderView>

class QLineEdit;

// Indicator images, by index.
enum TIndicatorImage {
    imgNone = -1,
    imgArrow = 0,        // the current record while browsing
    imgEdit = 1,         // the current record while edited
    imgInsert = 2,       // the current record while inserted
    imgMultiDot = 3,     // a selected record that is not the current one
    imgMultiArrow = 4,   // the current record, also selected
};

// Draws indicator image `image` (6 x 11 pixels) at the right edge of `cell`.
void DrawGridIndicator(QPainter *p, const QRect &cell, int image, const QColor &color);
// The face of an indicator cell: the button colour, edged right and below.
void PaintIndicatorFace(QPainter *p, const QRect &cell, const QPalette &palette);

class TBookmarkList;
// The indicator image of `record` in a grid over `model` whose current
// record is `current`; `bookmarks` counts only when multiSelect is on.
int GridIndicatorImage(const TqxGridModel *model, int record, int current, bool multiSelect,
                       const TBookmarkList *bookmarks);

// Why a cell cannot take typed or pasted values: the grid is read-only, the
// result cannot be written (the model's reason) or the field cannot.
QString GridReadOnlyText(const TqxGridModel *model, bool gridReadOnly, int field);

// The indicator header: one section per record. Down the left of the
// vertical grid it is a fixed column; along the top of the horizontal grid
// a row whose section borders resize the record columns.
class TqxIndicatorHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TqxIndicatorHeader(TqxDBGridBase *grid);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    // The record under `pos`, or -1 where the press belongs to the header
    // itself (a section border that resizes).
    int recordAt(const QPoint &pos) const;
    // A press or double click on a record's section; false when it
    // belongs to the header itself.
    bool press(QMouseEvent *e, bool doubleClick);

    TqxDBGridBase *m_grid;
};

class TqxDBGridV : public TqxDBGridBase
{
    Q_OBJECT

public:
    explicit TqxDBGridV(QWidget *parent = nullptr) : TqxDBGridBase(TGridOrientation::Vertical, parent) {}
};
