#pragma once
// The drop of the rows selected in a list, shared by the object list and the
// administration lists: one statement per row, in passes, told from one
// record of the run.

#include "core/ui/qxrunrecord.h"

#include <QString>

#include <functional>

class TqxListItem;
class TqxListView;

struct TListDrop {
    // The statement that drops a row's object; an empty one leaves the row
    // alone (it is unselected). A statement that cannot be made (it throws)
    // is a failure of that row.
    std::function<QString(TqxListItem *)> statement;
    // Runs one statement on the server.
    std::function<void(const QString &)> exec;
    // The row's object as the record names it.
    std::function<QString(const TqxListItem *)> name;
    // Why a row's object may not be dropped at all (empty: it may). When
    // any selected row is refused, the drop sends nothing: a drop of
    // several rows never half-happens for it. The record names each
    // refused row with its reason as a failure and the others as not run.
    std::function<QString(const TqxListItem *)> refusal;
    // A failing row is passed over and the others still go, while other
    // rows are still selected; otherwise the failure ends the drop.
    bool ignoreErrors = false;
    // Called once the drop has ended (also by a failure or a stop), before
    // it is told, when any row was dropped: what the drop took with it can
    // be read again. The rows not dropped are still selected then.
    std::function<void()> dropped;
};

// Drops the selected rows of `list` in list order, removing each row
// dropped. With failures ignored, the rows still standing are tried again
// in further passes while a pass drops something (an object others
// depended on may go once they have gone). Esc between two rows, or a
// statement cancelled on the server, stops the drop: the rows not dropped
// stay selected. Returns the record of the drop (dropped, failed,
// cancelled, not run, stopped), its line already in the status bar, for the
// caller to tell. A failure that ends the drop of one row is thrown (the
// server's whole word); of several rows it is told by the record alone,
// then the drop ends with the silent abort.
TRunRecord DropListRows(TqxListView *list, const TListDrop &drop);
