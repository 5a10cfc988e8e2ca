#pragma once
// A result set written into an Excel workbook: records as rows (vertical) or
// as columns (horizontal), with column names, column comments or no titles,
// from a start cell, into a new workbook or a sheet of a template workbook.
//
// Values of the number types become numbers (floats with every digit they
// need), dates, times and timestamps become date cells with a date format,
// and every other column is formatted "@" first and keeps its texts such as
// "007" exactly as the server gave them.
// The workbook is saved under a temporary name and renamed over the target
// only when complete: an existing file survives a failed or cancelled run.

#include "core/options/qxsub_option.h"

#include <QString>
#include <QStringList>

#include <functional>

class TqxGridModel;
namespace xlsx { class Worksheet; }

namespace xlsout {

// The .xlsx sheet size.
constexpr int MaxRows = 1048576;
constexpr int MaxCols = 16384;

struct ResultTarget {
    QString file;
    QString sheet;        // empty: the template's active sheet / "Sheet1"
    QString form;         // template workbook; empty or missing: a new workbook
    int row = 1;          // start cell, 1-based
    int col = 1;
    bool horizontal = false;
    TTitleMode title = tmColumnName;
};

enum class Outcome { Written, Cancelled };

// Writes the rows of an open model. `comment` gives a field's comment title.
// `rowCount` is the number of records known beforehand (the model's rows when
// negative); a result that does not fit the sheet from the start cell is
// refused (qxui::Error) before anything is written. Esc (checked between
// blocks) ends the run with Cancelled and nothing saved.
Outcome WriteResult(TqxGridModel &model, const ResultTarget &target,
                    const std::function<QString(int)> &comment, qint64 rowCount = -1);

// A sheet name Excel accepts: [ ] : * ? / \ removed, cut to 31 characters;
// when `taken` says it is in use, name01, name02, ... (cut so that the
// number fits).
QString CleanSheetName(const QString &name, const std::function<bool(const QString &)> &taken = {});

// A list window's rows as a new workbook at `path` (its folder made):
// `headers` in the first row, below them `count` rows of cells from `cells`.
// With `skipEmpty` an empty cell is left out rather than written as an empty
// text. `setup` prepares the sheet first (column widths).
void WriteRows(const QString &path, const QStringList &headers, int count, const std::function<QStringList(int)> &cells,
               bool skipEmpty, const std::function<void(xlsx::Worksheet &)> &setup = {});

} // namespace xlsout
