#pragma once
// The dependency matrix as a table of texts, without widgets.
//
// Cells are addressed (column, row). Rows 0 and 1 and columns 0 and 1 are
// headers; data cells start at (2, 2). Every cell may carry an object type
// code (the icon drawn with it; 0 for none).
//
// Object matrices: a data row per selected object (column 0 its display
// name and kind, column 1 its schema), a data column per related object
// (row 0 its schema, row 1 its display name and kind), "○" where they are
// related. Columns are kept in ascending ordinal order of schema TAB display
// name; two objects of different kinds with the same key get adjacent
// columns.
//
// Column-by-table matrix: a data column per table, view or index (row 0 its
// name, row 1 its schema and kind), a data row per column name and type
// (ascending ordinal order of name TAB type), "◎" for a primary-key column,
// "○" for another one.

#include "platform/base/objectkind.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class MatrixGrid
{
public:
    MatrixGrid() { clear(); }

    // 2 x 2 empty cells.
    void clear();
    int colCount() const { return m_cols; }
    int rowCount() const { return int(m_cells.size()); }
    QString text(int col, int row) const;
    int object(int col, int row) const;
    void setText(int col, int row, const QString &text);
    void setObject(int col, int row, int code);

    // The name an object shows: name(args) for a function, table.name for a
    // trigger or rule, else the name; each name as a caption shows it, so
    // no two objects read alike (the texts are the matrix's keys too).
    static QString displayName(ObjectKind::Code kind, const QString &name, const QString &detail);

    // Object matrices: appends the row of a selected object; returns its row.
    int addObjectRow(ObjectKind::Code kind, const QString &display, const QString &schema);
    // The column of a related object, inserted in key order when there is
    // none of that key and kind yet; returns its column.
    int relatedColumn(ObjectKind::Code kind, const QString &schema, const QString &display);

    // Column-by-table matrix: appends the column of a table, view or index.
    int addTableColumn(ObjectKind::Code kind, const QString &name, const QString &schema);
    // The row of a column name and type, inserted in key order when new.
    int columnRow(const QString &name, const QString &type);

    // At least 3 x 3; "(未選択)" / "(該当なし)" (kind 41) in empty headers.
    void finish();

    // Every row, its cells joined by `separator`, each line ended by CR LF.
    QString toText(const QString &separator) const;

private:
    void insertColumn(int at);
    void insertRow(int at);

    int m_cols = 2;
    QVector<QStringList> m_cells;        // [row][col]
    QVector<QVector<int>> m_objects;     // [row][col]
};

namespace pg { class Connection; }

namespace matrix {

// One object selected in the object list.
struct Object {
    ObjectKind::Code kind = ObjectKind::None;
    QString schema;
    QString name;
    QString detail;   // the table of a trigger or rule, the argument list of a function
    quint32 oid = 0;  // functions: their oid when the list knows it, else 0
};

// Adds the row of `obj` and marks what it references (referrers false) or
// what references it (referrers true).
void addDependencyRow(MatrixGrid &grid, pg::Connection &conn, const Object &obj, bool referrers);

// Adds the column of a table, view or index and marks its columns; other
// kinds add nothing.
void addColumnsOf(MatrixGrid &grid, pg::Connection &conn, const Object &obj);

// Writes the matrix onto the active sheet of a workbook and saves it as
// `path`: an existing file is opened (its other sheets stay); otherwise the
// template (first with the output's extension, then as named) when there
// is one, its block of rowsPerBlock x colsPerBlock data cells copied down
// and across to the matrix's size; else a new workbook. A1 gets `title`.
// `stop` is asked before each row: when it answers true nothing is saved
// and the function returns false. The file is replaced only by a complete
// new one.
bool writeWorkbook(const MatrixGrid &grid, const QString &path, const QString &templatePath, int rowsPerBlock,
                   int colsPerBlock, const QString &title, const std::function<bool()> &stop = {});

} // namespace matrix
