#pragma once
// A run over the rows selected in a list (opening their windows, printing
// them, ...) that Esc ended part-way, told as every run is: from its record.

#include "core/ui/qxrunrecord.h"

#include <QList>

class TqxListItem;

// A run over `rows` (the rows selected when it started, in the order it
// took them) that ended after the first `handled` of them. When rows were
// left, Esc stopped it: it is told as a stop — those rows done, the rest
// not run, each named as the list shows it — in the status bar and a
// message. Returns whether it was told (false when every row was handled).
bool TellRowsStopped(const TRunRecord::Words &words, const QList<TqxListItem *> &rows, qsizetype handled);
