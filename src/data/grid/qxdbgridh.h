#pragma once
// The horizontal data grid: the vertical grid's records turned to run
// across (the data grid of qxdbgrid_base.h, over the same model). Each
// record is a column and each field a row; a fixed title column on the left
// shows the field names, an indicator row on top marks the current record
// and the selected records; every record column has one shared width.

#include "data/grid/qxdbgrid.h"

class TqxDBGridH : public TqxDBGridBase
{
    Q_OBJECT

public:
    explicit TqxDBGridH(QWidget *parent = nullptr) : TqxDBGridBase(TGridOrientation::Horizontal, parent) {}
};
