#pragma once
// Tabular text pasted into a data grid: one new record per line, its fields
// filled in order from the TAB-separated values. A value that begins with a
// double quote runs to the next lone double quote and may hold TABs and line
// breaks ("" inside stands for one quote; what follows the closing quote up
// to the separator is ignored). Lines end at LF or CR LF; a missing final
// line break counts as there.
//
// The lines are written as one unit: all of them or none. A refused value or
// record rolls the whole paste back and names the line and value that
// failed; the rows are then read again, so the grid shows what the database
// holds.

#include "data/grid/qxdbgrid_model.h"
#include "data/grid/qxdbgrid_select.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct TPastedText {
    QVector<QStringList> lines;     // complete lines, values in field order
    QStringList unfinished;         // values of a last line cut short by an unclosed quote
    bool hasUnfinished = false;
};

// Whether pasting `text` into a cell makes records (it holds a TAB or a line
// break) rather than going into the cell editor.
bool IsTabularText(const QString &text);

TPastedText ParsePastedText(const QString &text);

// Inserts the lines before model row `atRow` (clamped) as new records, in one
// batch. On success returns the number of records written and, when the text
// ended in an unclosed quote, leaves one more record in the insert state with
// the values before it. On failure the batch is rolled back, the model reads
// its rows again and a qxui::Error names the line (1-based) and the value.
int PasteRecords(TqxGridModel &model, int atRow, const QString &text);

// Deletes the records of `ids` (last first) in one batch: all or none. On
// failure the batch is rolled back, the rows are read again and the error
// propagates.
void DeleteRecords(TqxGridModel &model, const std::vector<pg::RowId> &ids);

// "レコードを削除しますか？": true when the user agrees.
bool AskDeleteRecords(QWidget *parent);
// Deletes the selected records (DeleteRecords) with the wait cursor; the
// selection is empty afterwards, also after a failure.
void DeleteSelection(TqxGridModel &model, TBookmarkList &selection);
