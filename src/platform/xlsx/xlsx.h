#pragma once
// Excel workbooks (.xlsx) written and read directly, without Excel.
//
// A Workbook is created empty (one sheet "Sheet1") or opened from a file: a
// template, or an earlier output whose other sheets must survive. Everything
// of a workbook that this layer does not interpret (drawings, comments, page
// set-up, data validation, conditional formats, themes, document properties,
// rich text, formulas, ...) is carried over to the saved file as it was.
//
// Sheets are found by name (case-insensitively, as Excel does), added, copied
// before another sheet, renamed and deleted. Cells are addressed 1-based
// (row 1, column 1 = A1). A cell holds a text or a number; writing never
// interprets a text as a formula. pasteText() reads tab-separated text the
// way Excel's paste does: double-quoted fields, line breaks inside a cell,
// numbers becoming numbers except in cells formatted as text ("@").
//
// Rows that are written in ascending order are streamed to a temporary file
// once many have accumulated, so writing a large result needs memory for a
// window of rows only. Saving writes a complete new file next to the target
// and then replaces the target, so a failed save leaves the old file intact.
//
// A cell holds at most MaxCellText characters (UTF-16 code units, as Excel
// counts them). A longer text is cut there, never written as it is (Excel
// would refuse to open the file); the workbook keeps a record of the cut
// cells so that the caller can warn the user.
//
// A saved file keeps the permissions of the file it replaces; a new file
// gets the user's normal file mode.
//
// Failures throw xlsx::Error with a user-visible (Japanese) text.

#include <QIODevice>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <stdexcept>
#include <vector>

namespace xlsx {

// The most characters a cell can hold.
constexpr int MaxCellText = 32767;

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct CellValue {
    enum Kind { Empty, Number, Text, Boolean, Formula, ErrorValue };
    Kind kind = Empty;
    QString text;      // Text: the text; Formula: the formula; ErrorValue: "#N/A" ...
    double number = 0; // Number; Boolean: 0 or 1
};

class Workbook;
struct SheetData;

class Worksheet
{
public:
    ~Worksheet();
    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;

    Workbook &workbook() const { return *m_book; }
    int index() const;
    QString name() const { return m_name; }
    // Renames the sheet; throws when the name breaks Excel's rules (empty,
    // longer than 31 characters, one of : \ / ? * [ ], an apostrophe at
    // either end, "History") or is taken by another sheet.
    void setName(const QString &name);
    void activate();

    // A text longer than MaxCellText is cut (see Workbook::cutCells).
    void setText(int row, int col, const QString &text);
    void setNumber(int row, int col, double value);
    // Clears the value and keeps the cell's format.
    void clearCell(int row, int col);
    // Writes a rectangle of values whose top-left is (row, col): a text
    // becomes a text, a number a number, a bool a boolean; a null or empty
    // element clears its cell. Shorter rows leave the cells right of them as
    // they are.
    void writeRange(int row, int col, const QVector<QVariantList> &values);
    CellValue cell(int row, int col);

    // One value as Excel's paste reads a field: a number becomes a number
    // (unless the cell is formatted "@" or the text has more significant
    // digits than a double keeps), anything else a text; the empty text
    // clears the cell.
    void setPastedValue(int row, int col, QStringView text);

    // Tab-separated text as Excel's paste reads it, from (row, col) on.
    // Returns the number of rows it filled.
    int pasteText(int row, int col, const QString &text);

    // Copies the rectangle (top, left)-(bottom, right) so that its top-left
    // lands on (destRow, destCol): values, cell formats, merged cells lying
    // within the rectangle, row heights and column widths.
    void copyRange(int top, int left, int bottom, int right, int destRow, int destCol);

    // Column width in characters, as Excel's ColumnWidth; -1 for the default.
    void setColumnWidth(int col, double width);
    double columnWidth(int col) const;
    // The number format "@" (text) for whole columns or rows: existing cells
    // and cells written there later.
    void setColumnTextFormat(int firstCol, int lastCol);
    void setRowTextFormat(int firstRow, int lastRow);
    // Any number format (a date format such as "yyyy/mm/dd hh:mm:ss", or
    // "@") for whole columns or rows, as the text format above.
    void setColumnNumberFormat(int firstCol, int lastCol, const QString &code);
    void setRowNumberFormat(int firstRow, int lastRow, const QString &code);
    double rowHeight(int row);            // points; -1 for the default
    QList<QRect> mergedRanges() const;    // x = column, y = row, 1-based

    // Puts the selection and the scroll position back on A1.
    void selectA1();

private:
    friend class Workbook;
    Worksheet(Workbook *book, const QString &name);
    SheetData &data();           // loads the sheet's cells on first use
    void spillIfLarge();

    Workbook *m_book;
    QString m_name;
    QString m_partName;          // "xl/worksheets/sheet1.xml"
    QString m_rawAttrs;          // other attributes of <sheet> in the workbook (state=...)
    QByteArray m_original;       // the part as read, until the sheet is loaded
    bool m_foreign = false;      // a chart or dialog sheet: carried over as it is
    std::unique_ptr<SheetData> m_data;
};

class Workbook
{
public:
    // A new workbook with one empty sheet "Sheet1".
    Workbook();
    // Opens an existing .xlsx file; throws when it cannot be read.
    static std::unique_ptr<Workbook> open(const QString &path);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    int sheetCount() const { return int(m_sheets.size()); }
    Worksheet *sheet(int index) const;
    // The sheet of that name, or nullptr (a missing sheet is not created).
    Worksheet *findSheet(const QString &name) const;
    QStringList sheetNames() const;
    Worksheet *activeSheet() const { return m_active; }

    // Adds an empty sheet before the active sheet and activates it. Without
    // a name it gets the first free "SheetN".
    Worksheet *addSheet(const QString &name = QString());
    // Copies `source` in front of `before` (at the end when nullptr); the
    // copy is named like Excel's ("Name (2)") and becomes the active sheet.
    Worksheet *copySheet(Worksheet *source, Worksheet *before);
    // Deletes a sheet; the last sheet of a workbook cannot be deleted.
    void deleteSheet(Worksheet *sheet);

    // Writes the workbook to `path` (the folder is created when missing).
    // The file is first written completely under a temporary name beside
    // the target and then replaces it.
    void saveAs(const QString &path);
    // The deflate level of the parts saveAs writes (1 fastest .. 9 smallest).
    // Sheet XML is very repetitive: the fastest level compresses it almost as
    // well as the usual 6 at a fraction of the time, so 1 is the default.
    void setCompressionLevel(int level) { m_level = level < 1 ? 1 : level > 9 ? 9 : level; }

    // The cells whose text was cut to MaxCellText since the workbook was
    // created or opened, as "Sheet!B3", in the order they were written.
    QStringList cutCells() const;

    // Internal services for the sheets.
    struct Impl;
    Impl &impl() { return *d; }

private:
    friend class Worksheet;
    void renameReferences(const QString &from, const QString &to);
    void writeSheet(Worksheet *sheet, QIODevice *out);
    std::unique_ptr<Impl> d;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    Worksheet *m_active = nullptr;
    int m_level = 1;
};

// Excel's rules for a sheet name; returns an empty text when `name` is
// acceptable, else the reason.
QString checkSheetName(const QString &name);

// "A", "B", ..., "Z", "AA", ... for 1, 2, ...
QString columnName(int col);

} // namespace xlsx
