#pragma once
// A part of a window that may hold values typed but not yet written (a data
// grid's record being edited). The window settles it before it closes, so
// closing never drops what the user typed.

class TPendingEdit
{
public:
    virtual ~TPendingEdit() = default;
    // Writes what is pending; false (the failure shown) keeps the window open.
    virtual bool SettlePendingEdit() = 0;
};
