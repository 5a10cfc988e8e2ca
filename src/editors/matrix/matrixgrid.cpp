/*
 * Builds the dependency and column matrices as cells of text, and puts them out as delimited text
 * or as an Excel sheet. The functions in namespace matrix read one object at a time from the
 * database and place it through the grid's find-or-insert methods. Texts and kind codes lie in two
 * parallel tables of the same shape, so a row or column is inserted into both together. finish()
 * belongs after the last addition, because it fills the headers that the additions left empty.
 */
#include "editors/matrix/matrixgrid.h"

#include "core/sql/qxshownname.h"
#include "ddl/depends.h"
#include "ddl/picklists.h"
#include "platform/pg/pgquery.h"
#include "platform/xlsx/xlsx.h"
#include "platform/base/objectkind.h"

#include <QFileInfo>
#include <QSet>

#include <memory>

namespace {
const QChar kTab = QLatin1Char('\t');
}

void MatrixGrid::clear()
{
    // m_cols, the length of each row and the shape of m_objects must agree from here on; the
    // bounds checks of the accessors rely on it.
    m_cols = 2;
    m_cells = QVector<QStringList>(2, QStringList{QString(), QString()});
    m_objects = QVector<QVector<int>>(2, QVector<int>(2, 0));
}

QString MatrixGrid::text(int col, int row) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_cols)
        return QString();
    return m_cells.at(row).at(col);
}

int MatrixGrid::object(int col, int row) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_cols)
        return 0;
    return m_objects.at(row).at(col);
}

void MatrixGrid::setText(int col, int row, const QString &text)
{
    // A position outside the grid is ignored and creates no cell, so a row or column has to be
    // inserted before its texts are set.
    if (row >= 0 && row < rowCount() && col >= 0 && col < m_cols)
        m_cells[row][col] = text;
}

void MatrixGrid::setObject(int col, int row, int code)
{
    if (row >= 0 && row < rowCount() && col >= 0 && col < m_cols)
        m_objects[row][col] = code;
}

QString MatrixGrid::displayName(ObjectKind::Code kind, const QString &name, const QString &detail)
{
    // With plain names, function f with arguments "integer" reads f(integer), and trigger trg on
    // table t reads t.trg. The argument list goes in as it is, while the table name is captioned
    // like the object's own.
    switch (kind) {
    case ObjectKind::Function:
        return CaptionName(name) + QLatin1Char('(') + detail + QLatin1Char(')');
    case ObjectKind::Trigger:
    case ObjectKind::Rule:
        return CaptionName(detail) + QLatin1Char('.') + CaptionName(name);
    default:
        return ShownName(name);
    }
}

void MatrixGrid::insertColumn(int at)
{
    // Cells from `at` onwards move one to the right in each row, so a column number taken earlier
    // may be out of date afterwards. `at` equal to m_cols appends.
    for (int r = 0; r < rowCount(); ++r) {
        m_cells[r].insert(at, QString());
        m_objects[r].insert(at, 0);
    }
    ++m_cols;
}

void MatrixGrid::insertRow(int at)
{
    // The new row takes its width from m_cols, which keeps the tables rectangular.
    QStringList cells;
    for (int c = 0; c < m_cols; ++c)
        cells << QString();
    m_cells.insert(at, cells);
    m_objects.insert(at, QVector<int>(m_cols, 0));
}

int MatrixGrid::addObjectRow(ObjectKind::Code kind, const QString &display, const QString &schema)
{
    // Rows are appended without a search: they keep the order of the calls, and an object added
    // twice gets two rows.
    const int row = rowCount();
    insertRow(row);
    setText(0, row, display);
    setObject(0, row, kind);
    setText(1, row, schema);
    return row;
}

int MatrixGrid::relatedColumn(ObjectKind::Code kind, const QString &schema, const QString &display)
{
    // The tab keeps the two parts apart: schema "a" with name "bc" does not match schema "ab" with
    // name "c".
    const QString key = schema + kTab + display;
    for (int c = 2; c < m_cols; ++c)
        if (object(c, 1) == kind && text(c, 0) + kTab + text(c, 1) == key)
            return c;
    // before the first column whose key is not smaller, so an object of
    // another kind with the same key sits just before the existing one
    int at = m_cols;
    for (int c = 2; c < m_cols; ++c)
        if (QString::compare(text(c, 0) + kTab + text(c, 1), key, Qt::CaseSensitive) >= 0) {
            at = c;
            break;
        }
    // With keys a TAB x in column 2 and a TAB z in column 3, the key a TAB y stops the scan at 3.
    // The column of z moves to 4 together with its marks.
    insertColumn(at);
    setText(at, 0, schema);
    setText(at, 1, display);
    setObject(at, 1, kind);
    return at;
}

int MatrixGrid::addTableColumn(ObjectKind::Code kind, const QString &name, const QString &schema)
{
    // Table columns stay in the order of the calls. The name stands above the schema here, the
    // reverse of relatedColumn(), and the kind is in row 1 in both.
    const int col = m_cols;
    insertColumn(col);
    setText(col, 0, name);
    setText(col, 1, schema);
    setObject(col, 1, kind);
    return col;
}

int MatrixGrid::columnRow(const QString &name, const QString &type)
{
    const QString key = name + kTab + type;
    int at = -1;
    // One pass both finds and places the key, because the rows are kept sorted: the first larger
    // key proves that this one is new. The type is part of the key, so id as bigint and id as
    // integer get two rows, bigint first.
    for (int r = 2; r < rowCount(); ++r) {
        const int cmp = QString::compare(text(0, r) + kTab + text(1, r), key, Qt::CaseSensitive);
        if (cmp == 0)
            return r;
        if (cmp > 0) {
            at = r;
            break;
        }
    }
    if (at < 0)
        at = rowCount();
    insertRow(at);
    setText(0, at, name);
    setText(1, at, type);
    return at;
}

void MatrixGrid::finish()
{
    // The padding comes before the messages, since setText() would ignore a cell that does not
    // exist yet. A grid that is still 2 x 2 grows to 3 x 3 and gets both messages.
    while (m_cols < 3)
        insertColumn(m_cols);
    while (rowCount() < 3)
        insertRow(rowCount());
    if (text(0, 2).isEmpty()) {
        setText(0, 2, QStringLiteral("(未選択)"));
        setObject(0, 2, 41);
    }
    if (text(2, 1).isEmpty()) {
        setText(2, 1, QStringLiteral("(該当なし)"));
        setObject(2, 1, 41);
    }
}

QString MatrixGrid::toText(const QString &separator) const
{
    // The last line is ended too: a cleared grid with a tab as separator gives two lines, each a
    // tab and CR LF.
    QString out;
    for (const QStringList &row : m_cells)
        out += row.join(separator) + QStringLiteral("\r\n");
    return out;
}

namespace matrix {

namespace {

const QSet<ObjectKind::Code> kAllKinds = {ObjectKind::Table, ObjectKind::Index, ObjectKind::View, ObjectKind::Function,
                                          ObjectKind::Type, ObjectKind::Trigger, ObjectKind::Sequence, ObjectKind::Rule};

} // namespace

void addDependencyRow(MatrixGrid &grid, pg::Connection &conn, const Object &obj, bool referrers)
{
    // The row is added before the oid is looked up, so an object that is not found still shows,
    // without marks.
    const int row = grid.addObjectRow(obj.kind, MatrixGrid::displayName(obj.kind, obj.name, obj.detail), ShownName(obj.schema));
    ddl::DepObject root;
    root.type = obj.kind;
    root.schema = obj.schema;
    root.name = obj.name;
    if (obj.kind == ObjectKind::Trigger || obj.kind == ObjectKind::Rule)
        root.table = obj.detail;
    // a function is known by its oid alone
    root.oid = obj.kind == ObjectKind::Function ? obj.oid
                                                : ddl::findObjectOid(conn, obj.kind, obj.schema, obj.name, root.table);
    if (root.oid == 0)
        return;
    const ddl::DepNode tree = ddl::buildDependencyTree(conn, root, referrers, 1, kAllKinds);
    // Only the root's direct children are marked. Inserting their columns moves no rows, so `row`
    // stays valid through the loop.
    for (const ddl::DepNode &child : tree.children) {
        const ddl::DepObject &o = child.object;
        const QString detail = o.type == ObjectKind::Function ? o.args : o.table;
        const int col = grid.relatedColumn(o.type, ShownName(o.schema), MatrixGrid::displayName(o.type, o.name, detail));
        grid.setText(col, row, QStringLiteral("○"));
    }
}

void addColumnsOf(MatrixGrid &grid, pg::Connection &conn, const Object &obj)
{
    if (obj.kind != ObjectKind::Table && obj.kind != ObjectKind::Index && obj.kind != ObjectKind::View)
        return;
    const int col = grid.addTableColumn(obj.kind, ShownName(obj.name), ShownName(obj.schema));
    const ddl::ObjectRef ref{obj.schema, obj.name};
    // An index has no key lookup, so its columns all get the plain mark.
    const QStringList keys = obj.kind != ObjectKind::Index ? ddl::primaryKeyColumnNames(conn, ref) : QStringList();
    for (const auto &column : ddl::columnTypes(conn, obj.kind, ref)) {
        const int row = grid.columnRow(ShownName(column.first), column.second);
        // The keys are compared with the catalog name, not with the shown form used for the row.
        // columnRow() may move rows but never columns, so `col` stays valid.
        grid.setText(col, row, keys.contains(column.first) ? QStringLiteral("◎") : QStringLiteral("○"));
    }
}

bool writeWorkbook(const MatrixGrid &grid, const QString &path, const QString &templatePath, int rowsPerBlock,
                   int colsPerBlock, const QString &title, const std::function<bool()> &stop)
{
    std::unique_ptr<xlsx::Workbook> book;
    if (QFileInfo::exists(path)) {
        book = xlsx::Workbook::open(path);
    } else {
        // the template with the output's extension first, then as named;
        // only workbooks this program can read count as templates
        QString found;
        if (!templatePath.isEmpty()) {
            const QFileInfo t(templatePath);
            // For the output out.xlsm and the template dir/base.xlsx, dir/base.xlsm is tried
            // first.
            const QString sameExt = t.path() + QLatin1Char('/') + t.completeBaseName() + QLatin1Char('.')
                                    + QFileInfo(path).suffix();
            for (const QString &candidate : {sameExt, templatePath}) {
                const QString suffix = QFileInfo(candidate).suffix().toLower();
                if (QFileInfo::exists(candidate) && (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))) {
                    found = candidate;
                    break;
                }
            }
        }
        if (found.isEmpty()) {
            book = std::make_unique<xlsx::Workbook>();
        } else {
            book = xlsx::Workbook::open(found);
            xlsx::Worksheet *ws = book->activeSheet();
            const int R = qMax(1, rowsPerBlock);
            const int C = qMax(1, colsPerBlock);
            const int n = grid.rowCount() - 2;
            const int m = grid.colCount() - 2;
            // The block count is rounded up: 25 data rows in blocks of 10 give (25 + 9) / 10 = 3.
            // A matrix without data still keeps one block.
            const int down = qMax(1, (n + R - 1) / R);
            const int across = qMax(1, (m + C - 1) / C);
            // With R = 10 the block in sheet rows 3 to 12 is repeated at row 13, then at 23,
            // including the two header columns. The copies across come second and take the full
            // height, so they carry the copies made here with them.
            for (int k = 1; k < down; ++k)
                ws->copyRange(3, 1, R + 2, C + 2, R * k + 3, 1);
            for (int k = 1; k < across; ++k)
                ws->copyRange(1, 3, R * down + 2, C + 2, 1, C * k + 3);
        }
    }
    xlsx::Worksheet *ws = book->activeSheet();
    // rows go in as texts (a name of digits stays a name), a block at a time
    QVector<QVariantList> block;
    int blockTop = 1;
    for (int r = 0; r < grid.rowCount(); ++r) {
        // Leaving here drops the workbook unsaved, so nothing is written to `path`.
        if (stop && stop())
            return false;
        QVariantList cells;
        for (int c = 0; c < grid.colCount(); ++c)
            cells << QVariant(grid.text(c, r));
        block << cells;
        // 1200 rows go out as 500 at sheet row 1, 500 at row 501, and the remaining 200 after the
        // loop at row 1001.
        if (block.size() >= 500) {
            ws->writeRange(blockTop, 1, block);
            blockTop += block.size();
            block.clear();
        }
    }
    if (!block.isEmpty())
        ws->writeRange(blockTop, 1, block);
    // The title is set after the blocks, because the first block also writes the grid's corner
    // cell to A1.
    ws->setText(1, 1, title);
    ws->activate();
    ws->selectA1();
    book->saveAs(path);
    return true;
}

} // namespace matrix
