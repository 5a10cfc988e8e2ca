/*
 * Fills Excel workbooks from report definitions: a sheet for a table or view, one workbook of such
 * sheets for several objects, or a list of the selected objects grouped by type and schema.
 * ReadLayout turns a definition into a Layout with checked positions, on which the output
 * functions rely. LoadObjectReport reads an object from the catalog, and OutputExcelSheet repeats
 * the template's body block and writes the values over it. ReportClick drives this from the object
 * list, WindowReportClick from one object's window. A workbook is saved as the last step, so an
 * error or Esc before that writes no file for it.
 */
#include "data/excel/xlsreport.h"

#include "core/ui/qxrunrecord.h"

#include "data/excel/fxlssql.h"
#include "data/excel/xlsresult.h"
#include "data/reports/xlsdef.h"

#include "ddl/depends.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgconnection.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/options/qxsub_optrec.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "core/sql/qxshownname.h"
#include "ddl/table.h"
#include "shell/usercmd/fusrcmd.h"
#include "ddl/view.h"
#include "platform/xlsx/xlsx.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

#include <algorithm>
#include <map>
#include <memory>

namespace xlsrep {

namespace {

// The separator of the five fields of a list line while the lines are sorted.
const QString ListSeparator = QStringLiteral("0!\"#$%&0");

// An item without a name becomes rtCreateDate, a value that no output loop here handles, so its
// cell is passed over. It stays in the list and still counts towards the layout's extent.
QVector<TColRec> items(const QVector<xlsdef::Item> &from)
{
    QVector<TColRec> out;
    for (const xlsdef::Item &i : from)
        out.push_back(TColRec{i.row, i.col, i.empty ? rtCreateDate : i.name});
    return out;
}

// The row has no upper limit here because ReadLayout has already refused named items below the
// last sheet row; an unnamed item further down carries a value that is not written.
bool validCell(const TColRec &c)
{
    return c.Row >= 1 && c.Col >= 1 && c.Col <= xlsout::MaxCols;
}

// An empty folder stays empty: adding the slash would turn it into the root folder. Both
// separators are accepted as an ending, so a path is not given a second one.
QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

// A blank option falls back to the user's documents folder. The result ends in a separator unless
// it is empty, so callers append a file name directly.
QString excelDir()
{
    QString dir = qxOption.ExcelDir;
    if (dir.trimmed().isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return withSlash(dir);
}

// Splits a length at its first comma: "10,2" gives "10" as length and "2" as scale. Without a
// comma the whole text is the length and the scale is empty, so "20" gives "20" and "".
QString lengthPart(const QString &length, bool scale)
{
    const int comma = length.indexOf(QLatin1Char(','));
    if (comma < 0)
        return scale ? QString() : length;
    return scale ? length.mid(comma + 1) : length.left(comma);
}

std::unique_ptr<xlsx::Workbook> newBook(const Layout &layout, const QString &target)
{
    return OpenTemplate(layout, target);
}

} // namespace

// Walks the tree depth first, each child directly followed by its own children, so the order of
// the lines together with nLevel is enough to show the tree. The root itself is not listed; only
// what hangs below it is.
void FlattenCrossTree(const ddl::DepNode &node, TAryCross &out, int level)
{
    for (const ddl::DepNode &c : node.children) {
        const ddl::DepObject &o = c.object;
        // each name as the reference trees show it, apart from its twins
        out.push_back(TCrossItem{level, ddl::makeNodeText(o.type, CaptionName(o.schema), CaptionName(o.name),
                                                          CaptionName(o.table), o.args)});
        FlattenCrossTree(c, out, level + 1);
    }
}

// Indents by two full-width spaces (U+3000) for each level below the first: level 1 starts at the
// margin, level 3 after four spaces. A root without children gives an empty text.
QString CrossText(const ddl::DepNode &root)
{
    TAryCross lines;
    FlattenCrossTree(root, lines);
    QStringList out;
    for (const TCrossItem &i : lines)
        out << QString(2 * (i.nLevel - 1), QChar(0x3000)) + i.sText;
    return out.join(QLatin1Char('\n'));
}

// Returns a SubItem index, not a column index. Column 0 is the item's caption, so the search
// starts at 1 and the column at position 3 is returned as 2. The result is -1 when there is no
// list or no such caption.
int FindReportColumn(const TqxListView *list, const QString &caption)
{
    if (!list)
        return -1;
    for (int i = 1; i < list->ColumnCount(); ++i)
        if (list->Column(i).Caption == caption)
            return i - 1;
    return -1;
}

// Loads a definition and returns it with its positions checked and its counts raised to at least
// 1. Later code multiplies and divides by these numbers without checking them again, so a Layout
// for output should come from here.
Layout ReadLayout(const QString &repName)
{
    // The name comes from a menu: it must name a file inside the folder.
    if (!xlsdef::isValidName(repName))
        throw qxui::Error(repName + QStringLiteral(" はレポート定義名として使用できません。"));
    const QString path = xlsdef::fileOf(repName);
    if (!QFileInfo(path).isFile())
        throw qxui::Error(path + QString::fromUtf8(qxwords::DoesNotExist));
    xlsdef::Definition def;
    try {
        def = xlsdef::load(path);
    } catch (const xlsdef::FormatError &e) {
        // An unsupported version is raised as an error with its own text. Any other format problem
        // is told right here and then ends in Abort, which ReportClick does not take for a stop by
        // Esc unless Esc was really seen.
        if (e.versionProblem())
            throw qxui::Error(QString::fromUtf8(qxwords::UnsupportedFileVersion));
        qxui::Dialogs::message(QString::fromUtf8(qxwords::UnknownFileFormat), QMessageBox::Critical);
        qxui::Abort();
    }
    // Every position must lie on Excel's sheet, and one body block must fit
    // below its top: refused here, before any workbook is touched.
    const QString outside = QStringLiteral("レポート定義 %1 の位置がExcelのシートの範囲外です (%2)。");
    if (def.bodyTop > xlsout::MaxRows)
        throw qxui::Error(outside.arg(repName, QStringLiteral("BODYTOP %1").arg(def.bodyTop)));
    // Items without a name are let through wherever they lie, since nothing is written for them.
    for (const auto *list : {&def.header, &def.body, &def.body2})
        for (const xlsdef::Item &i : *list)
            if (!i.empty && (i.row > xlsout::MaxRows || i.col > xlsout::MaxCols))
                throw qxui::Error(outside.arg(repName, QStringLiteral("ROW %1, COL %2").arg(i.row).arg(i.col)));
    Layout l;
    l.name = repName;
    l.xlsFile = def.xlsFile;
    // A block of no rows cannot be repeated, nor can a body start above row 1.
    l.bodyTop = std::max(1, def.bodyTop);
    l.bodyCount = std::max(1, def.bodyCount);
    l.type = def.typeEmpty ? rtCreateDate : def.type;
    l.outputType = def.outputType;
    l.header = items(def.header);
    l.body = items(def.body);
    l.body2 = items(def.body2);
    // Header columns count too, so maxCol can be wider than the body. The limit to MaxCols matters
    // for unnamed items, which the check above does not refuse; maxCol later sizes whole rows of
    // cells.
    for (const auto *list : {&l.header, &l.body, &l.body2})
        for (const TColRec &c : *list)
            l.maxCol = std::max(l.maxCol, std::min(c.Col, xlsout::MaxCols));
    // Only the body lists decide how many sheet rows one record takes: with items on rows 1 and 2,
    // each record takes two rows. Header rows are absolute positions and have no part in it.
    for (const auto *list : {&l.body, &l.body2})
        for (const TColRec &c : *list)
            l.maxRow = std::max(l.maxRow, c.Row);
    // With bodyTop 5, bodyCount 10 and maxRow 2 the block ends on row 5 + 20 - 1 = 24. The sum is
    // made in 64 bits because the numbers come from a file and their product could overflow an
    // int; once it has passed, ReplicateBlock can compute the block's size in int.
    if (qint64(l.bodyTop) + qint64(l.bodyCount) * l.maxRow - 1 > xlsout::MaxRows)
        throw qxui::Error(outside.arg(repName, QStringLiteral("BODYTOP %1, BODYCOUNT %2").arg(l.bodyTop).arg(l.bodyCount)));
    return l;
}

// Prefers a template of the same format as the file to be written: for a template "a.xls" and a
// target "b.xlsx", "a.xlsx" beside it is tried first, and the named file is used only if there is
// none. A name without a separator is looked up in the definitions' folder. An empty result means
// that there is no template file.
QString TemplatePath(const Layout &layout, const QString &targetFile)
{
    QString name = layout.xlsFile.trimmed();
    if (name.isEmpty())
        return QString();
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')))
        name = xlsdef::folder() + name;
    const QFileInfo fi(name);
    const QString ext = QFileInfo(targetFile).suffix();
    if (!ext.isEmpty()) {
        const QString same = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('.') + ext;
        if (QFileInfo(same).isFile())
            return same;
        // a target extension written in another case
        const QString lower = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('.') + ext.toLower();
        if (QFileInfo(lower).isFile())
            return lower;
    }
    return fi.isFile() ? name : QString();
}

// A definition that names no template, or one that does not exist, is no error: the report is then
// written into a new workbook.
std::unique_ptr<xlsx::Workbook> OpenTemplate(const Layout &layout, const QString &targetFile)
{
    const QString path = TemplatePath(layout, targetFile);
    if (path.isEmpty())
        return std::make_unique<xlsx::Workbook>();
    return xlsx::Workbook::open(path);
}

// Copies the template's body block downwards until it covers all records, rounded up to whole
// blocks. The first block is already on the sheet, so 25 records with bodyCount 10 need 3 blocks
// and 2 copies; 0 records or a single block need none. It must run before the values are written,
// or the first block's values would be copied along.
void ReplicateBlock(xlsx::Worksheet &sheet, const Layout &layout, int records)
{
    const int blockRows = layout.bodyCount * layout.maxRow;
    const int pages = (records + layout.bodyCount - 1) / layout.bodyCount;
    const int last = layout.bodyTop + blockRows - 1;
    for (int p = 1; p < pages; ++p) {
        const int dest = layout.bodyTop + p * blockRows;
        // This can refuse what the caller's own check allowed, because a last block that is only
        // partly used is still copied whole.
        if (dest + blockRows - 1 > xlsout::MaxRows)
            throw qxui::Error(QString::fromUtf8(qxwords::ExcelRowLimit));
        // Esc is looked at on every sixteenth block, which keeps the check cheap in a long run of
        // copies.
        if ((p & 15) == 0 && qxui::escapePressed())
            qxui::Abort();
        sheet.copyRange(layout.bodyTop, 1, last, 255, dest, 1);
    }
}

// Returns false when the object is not in the catalog; the report then holds only its schema and
// name. A kind other than View is read as a table. The dependency texts are built only on request,
// since they take further queries.
bool LoadObjectReport(pg::Connection &conn, ObjectKind::Code kind, const QString &schema, const QString &name,
                      const QString &sessionSchema, bool withCross, ObjectReport &out)
{
    out = ObjectReport();
    out.schema = schema;
    out.name = name;
    if (kind == ObjectKind::View) {
        const ddl::ViewDef v = ddl::loadViewDef(conn, schema, name);
        if (!v.found)
            return false;
        out.isView = true;
        out.comment = v.comment;
        for (const ddl::ViewColumn &c : v.columns) {
            ObjectReport::Column col;
            col.name = c.name;
            col.type = c.type;
            col.length = c.length;
            col.comment = c.comment;
            out.columns.push_back(col);
        }
        // the script as the view window writes it for scripts: the schema
        // prefix and the column list as the script options say
        ddl::ViewScriptOptions o;
        // catalog names, compared whole: " s8" is another schema than s8
        const bool prefix = ScriptOption.Owner == 0 || (ScriptOption.Owner == 1 && schema != sessionSchema);
        // Owner 0 writes the schema always, 1 only when it differs from the session's schema, and
        // other values never. An empty schema gives no prefix, so that no lone dot is written.
        o.prefix = prefix && !schema.isEmpty()
            ? sqltext::quoteCatalogIdent(schema, qxNameCase()) + QLatin1Char('.')
            : QString();
        o.columnList = ScriptOption.ViewCol;
        for (const QString &line : ddl::viewCreateSQL(v, o, qxNameCase()))
            out.ddl += line + QStringLiteral("\r\n");
    } else {
        const ddl::TableDef t = ddl::loadTableDef(conn, schema, name, qxNameCase());
        if (!t.found)
            return false;
        out.comment = t.comment;
        out.storageType = t.storage.persistence == QLatin1Char('t') ? QString::fromUtf8(qxwords::TemporaryTable) : QString::fromUtf8(qxwords::Standard);
        out.tablespace = t.storage.tablespace;
        const QStringList key = t.keyColumns();
        for (const ddl::TableColumn &c : t.columns) {
            ObjectReport::Column col;
            col.name = c.name;
            col.type = c.typeName;
            col.length = c.length;
            col.notNull = c.notNull;
            const QString def = c.defaultExpr.trimmed();
            // A default of NULL in any case is the same as having none, so it is shown as empty.
            col.defaultValue = def.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QString() : def;
            col.comment = c.comment;
            // indexOf gives -1 for a column outside the key, so keyPos is 0 there and counts from
            // 1 within the key. For a key (b, a), column a gets 2.
            col.keyPos = int(key.indexOf(c.name)) + 1;
            out.columns.push_back(col);
        }
        for (const ddl::TableConstraint &k : t.constraints) {
            QString params = k.definition;
            // Drops the leading keyword and keeps the rest: "PRIMARY KEY (id)" becomes "(id)". The
            // loop ends at the first match because the text has changed by then and must not be
            // cut again. A definition with none of these heads is kept whole.
            for (const char *head : {"PRIMARY KEY ", "UNIQUE ", "FOREIGN KEY ", "EXCLUDE USING ", "CHECK "})
                if (params.startsWith(QLatin1String(head))) {
                    params = params.mid(int(qstrlen(head)));
                    break;
                }
            out.lines.push_back(ObjectReport::Line{ObjectKind::Constraint, k.name, params});
        }
        // Indexes follow the constraints in the same list, so equal groups lie together.
        // OutputExcelSheet relies on this when it puts an empty record wherever the group changes.
        for (const ddl::TableIndex &ix : t.indexes)
            out.lines.push_back(ObjectReport::Line{ObjectKind::Index, ix.name, ix.columns});
    }
    if (withCross) {
        ddl::DepObject root;
        root.type = out.isView ? ObjectKind::View : ObjectKind::Table;
        root.schema = schema;
        root.name = name;
        root.oid = ddl::findObjectOid(conn, root.type, schema, name, QString());
        const QSet<ObjectKind::Code> kinds{ObjectKind::Table, ObjectKind::Index, ObjectKind::View, ObjectKind::Function,
                              ObjectKind::Type, ObjectKind::Trigger, ObjectKind::Sequence, ObjectKind::Rule};
        const int level = std::max(1, qxOption.CrossLevel);
        // Without an oid there is no root to search from, so both texts stay empty and the report
        // is still made.
        if (root.oid != 0) {
            out.cross = CrossText(ddl::buildDependencyTree(conn, root, false, level, kinds));
            out.coverCross = CrossText(ddl::buildDependencyTree(conn, root, true, level, kinds));
        }
    }
    return true;
}

// Writes one object onto a sheet that still holds the untouched template. The order matters: the
// row limit is checked first, then the block is repeated, then header and body values are written
// over it. An error or Esc can leave the sheet half filled, so the caller must drop the sheet or
// not save the workbook.
void OutputExcelSheet(const Layout &layout, xlsx::Worksheet &sheet, const ObjectReport &object)
{
    // records: the columns, then (tables) one empty record before each group
    // of constraint and index lines
    int columns = object.columns.size();
    int records = 0;
    int groups = 0;
    // Counts runs of equal groups, not distinct ones: two constraints followed by one index make 2
    // groups.
    for (int i = 0; i < object.lines.size(); ++i)
        if (i == 0 || object.lines.at(i).group != object.lines.at(i - 1).group)
            ++groups;
    // A view has at least one record even without columns. A table's columns take no records when
    // the definition has no items for them, so the constraint lines then move up to the top of the
    // body.
    if (object.isView) {
        records = std::max(1, columns);
    } else {
        if (layout.body.isEmpty())
            columns = 0;
        records = columns;
        if (!layout.body2.isEmpty())
            records += object.lines.size() + groups;
    }
    // Once this has passed, records * maxRow fits in an int, which the computation of bodyRows
    // below depends on.
    if (qint64(layout.bodyTop) + qint64(records) * layout.maxRow - 1 > xlsout::MaxRows)
        throw qxui::Error(QString::fromUtf8(qxwords::ExcelRowLimit));
    ReplicateBlock(sheet, layout, records);

    for (const TColRec &h : layout.header) {
        if (!validCell(h))
            continue;
        QString v;
        // The "continue" cases leave the template's cell as it is, for values that do not apply to
        // this kind of object. A value that applies but is empty is still written and replaces
        // what the template had there.
        switch (h.Val) {
        case rtSchema: v = object.schema; break;
        case rtComment: v = object.comment; break;
        case rtTableName: if (object.isView) continue; v = object.name; break;
        case rtStorageType: if (object.isView) continue; v = object.storageType; break;
        case rtTableSpace: if (object.isView) continue; v = object.tablespace; break;
        case rtViewName: if (!object.isView) continue; v = object.name; break;
        case rtDDL: if (!object.isView) continue; v = object.ddl; break;
        case rtCross: v = object.cross; break;
        case rtCoverCross: v = object.coverCross; break;
        default: continue;
        }
        sheet.setText(h.Row, h.Col, v);
    }

    // A table report whose definition has no items for columns or constraint lines consists of its
    // header only.
    if (records == 0) {
        sheet.selectA1();
        return;
    }
    // The values, by row of the body area: only the cells that get a value
    // are held, so a definition that places an item far to the right or far
    // down costs no memory for the cells between.
    const int width = layout.maxCol;
    const int bodyRows = records * layout.maxRow;
    std::map<int, std::vector<std::pair<int, QVariant>>> values;
    // Row and column count from 0 within the body area. Cells outside it are dropped, which also
    // keeps the column index valid when the rows are filled below.
    auto put = [&](int row, int col, const QVariant &v) {
        if (row >= 0 && row < bodyRows && col >= 0 && col < width)
            values[row].emplace_back(col, v);
    };
    for (const TColRec &b : layout.body) {
        if (b.Row < 1 || b.Col < 1)
            continue;
        for (int k = 1; k <= columns; ++k) {
            const ObjectReport::Column &c = object.columns.at(k - 1);
            QVariant v;
            switch (b.Val) {
            case rtSeq: v = k; break;
            case rtColumnName: v = c.name; break;
            case rtDataType: v = c.type; break;
            case rtDataLength: v = lengthPart(c.length, false); break;
            case rtDataScale: v = lengthPart(c.length, true); break;
            // a comment that starts with "=" stays a text (cells are never formulas)
            case rtComment: v = c.comment; break;
            case rtNotNull: if (object.isView) continue; v = c.notNull ? QStringLiteral("Y") : QString(); break;
            case rtDefaultValue: if (object.isView) continue; v = c.defaultValue; break;
            case rtIsPrimaryKey:
                if (object.isView || c.keyPos == 0)
                    continue;
                v = c.keyPos;
                break;
            default: continue;
            }
            // Record k starts (k - 1) * maxRow rows below the body's top. With bodyTop 10 and
            // maxRow 2, an item on row 2 of column 3's record lands on sheet row 10 + 1 + 4 = 15.
            put((b.Row - 1) + (k - 1) * layout.maxRow, b.Col - 1, v);
        }
    }
    if (!object.isView) {
        for (const TColRec &b : layout.body2) {
            if (b.Row < 1 || b.Col < 1)
                continue;
            // The index counts records from 0, so columns + 1 leaves one record empty after the
            // columns, and each change of group leaves another. With 3 columns, 2 constraints, 1
            // index, bodyTop 10 and maxRow 1, the columns are on rows 10 to 12, the constraints on
            // 14 and 15 and the index on 17, which is the last of the 8 records counted above. The
            // count must follow the same rule as that sum, or lines would fall outside the area.
            int index = columns + 1;
            for (int k = 1; k <= object.lines.size(); ++k) {
                const ObjectReport::Line &line = object.lines.at(k - 1);
                if (k > 1 && line.group != object.lines.at(k - 2).group)
                    ++index;
                QVariant v;
                switch (b.Val) {
                case rtSeq: v = k; break;
                case rtConstName: v = line.name; break;
                case rtConstValue: v = line.value; break;
                default: break;
                }
                // An item that has no meaning for these lines leaves v invalid and puts nothing.
                // The index must still advance after it, so the loop is not left early here.
                if (v.isValid())
                    put((b.Row - 1) + index * layout.maxRow, b.Col - 1, v);
                ++index;
            }
        }
    }
    // Written a row at a time (the cells of the body area without a value are
    // cleared, as a block written at once would clear them), with Esc looked at
    // as it goes: a body spread over a large area takes its time.
    QVector<QVariantList> line(1);
    for (int r = 0; r < bodyRows; ++r) {
        if ((r & 63) == 0 && qxui::escapePressed())
            qxui::Abort();
        QVariantList &cells = line[0];
        cells = QVariantList(width);
        const auto it = values.find(r);
        // Values are applied in the order in which they were put, so when two items name the same
        // cell, the later one in the definition wins.
        if (it != values.end())
            for (const auto &[col, v] : it->second)
                cells[col] = v;
        sheet.writeRange(layout.bodyTop + r, 1, line);
    }
    sheet.selectA1();
}

// Writes one sheet for each type and schema and returns the number of body items it could not
// place, for the caller to tell. The rows are taken by value because they are sorted here. Without
// rows the workbook stays as the template has it.
int OutputListSheets(const Layout &layout, xlsx::Workbook &book, QVector<ListRow> rows)
{
    // one record per object: one row, five columns
    QVector<TColRec> body;
    int outside = 0;
    int width = 1;
    for (const TColRec &b : layout.body) {
        if (b.Row != 1 || b.Col < 1 || b.Col > 5) {
            ++outside;
            continue;
        }
        body.push_back(b);
        width = std::max(width, b.Col);
    }
    Layout l = layout;
    // The list has one row per object whatever the definition's items span, so blocks are repeated
    // with a height of bodyCount rows.
    l.maxRow = 1;
    if (rows.isEmpty())
        return outside;

    // sorted as whole lines, type first, with the locale's comparison
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto line = [](const ListRow &r) {
        return r.type + ListSeparator + r.schema + ListSeparator + r.name + ListSeparator + r.maker + ListSeparator
               + r.comment + ListSeparator;
    };
    // Grouping below compares each row only with the one before it, so the sort has to come first
    // to bring rows of the same type and schema together. Rows that compare equal keep the order
    // they had in the list.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ListRow &a, const ListRow &b) { return collator.compare(line(a), line(b)) < 0; });

    struct Group {
        QString key, type, schema, sheet;
        QVector<ListRow> rows;
    };
    QVector<Group> groups;
    for (const ListRow &r : rows) {
        const QString key = RemoveFileNameChars(r.type + QLatin1Char('.') + r.schema);
        if (groups.isEmpty() || groups.last().key != key)
            groups.push_back(Group{key, r.type, r.schema, QString(), {}});
        groups.last().rows.push_back(r);
    }

    // the template sheet takes the first group; every further group gets a
    // copy of it placed in front of it, made before anything is written
    xlsx::Worksheet *tpl = book.activeSheet();
    // Builds the test that CleanSheetName uses to find a free name. The sheet being named is left
    // out of it, so that its present name does not count as taken by another sheet.
    auto takenBesides = [&](xlsx::Worksheet *self) {
        return [&, self](const QString &n) {
            xlsx::Worksheet *s = book.findSheet(n);
            return s && s != self;
        };
    };
    QVector<xlsx::Worksheet *> sheets;
    groups[0].sheet = xlsout::CleanSheetName(groups[0].key, takenBesides(tpl));
    tpl->setName(groups[0].sheet);
    sheets.push_back(tpl);
    // The template sheet is also the first group's sheet, so copying it after its values were
    // written would carry them into the other groups.
    for (int g = 1; g < groups.size(); ++g) {
        xlsx::Worksheet *copy = book.copySheet(tpl, tpl);
        groups[g].sheet = xlsout::CleanSheetName(groups[g].key, takenBesides(copy));
        copy->setName(groups[g].sheet);
        sheets.push_back(copy);
    }

    for (int g = 0; g < groups.size(); ++g) {
        const Group &group = groups.at(g);
        xlsx::Worksheet *sheet = sheets.at(g);
        sheet->activate();
        const int n = group.rows.size();
        if (qint64(l.bodyTop) + n - 1 > xlsout::MaxRows)
            throw qxui::Error(QString::fromUtf8(qxwords::ExcelRowLimit));
        ReplicateBlock(*sheet, l, n);
        // The rows are written as wide as the layout, up to the five list columns, and never
        // narrower than the furthest body item. With a header item in column 4 and body items up
        // to column 3, four columns are written, the fourth without values.
        const int cols = std::min(layout.maxCol, 5);
        QVector<QVariantList> cells(n, QVariantList(std::max(cols, width)));
        for (int k = 1; k <= n; ++k) {
            const ListRow &r = group.rows.at(k - 1);
            for (const TColRec &b : body) {
                QVariant v;
                switch (b.Val) {
                case rtSeq: v = QString::number(k); break;
                case rtObjectName: v = r.name; break;
                case rtSchema: v = r.schema; break;
                case rtMaker: v = r.maker; break;
                case rtComment: v = r.comment; break;
                default: continue;
                }
                // Valid because only items in row 1 and columns 1 to 5 were kept, and the rows
                // were made at least as wide as the furthest of them. The number k starts again at
                // 1 on each sheet.
                cells[k - 1][b.Col - 1] = v;
            }
        }
        sheet->writeRange(l.bodyTop, 1, cells);
        for (const TColRec &h : layout.header) {
            if (!validCell(h))
                continue;
            // A list has no single object, so the group's type and schema are the only header
            // values it fills; other header cells keep the template's content.
            if (h.Val == rtObjectType)
                sheet->setText(h.Row, h.Col, group.type);
            else if (h.Val == rtSchema)
                sheet->setText(h.Row, h.Col, group.schema);
        }
        sheet->selectA1();
    }
    // the saved workbook opens on its first sheet
    book.sheet(0)->activate();
    return outside;
}

namespace {

// Reads the object before the template is opened and saves only after the sheet is complete, so a
// missing object, an error or Esc creates no file.
void outputFile(TfrmObject *owner, const Layout &layout, ObjectKind::Code kind, const QString &schema,
                const QString &name, const QString &fileName)
{
    ObjectReport object;
    // The dependency trees are costly to read, so they are asked for only when the header has a
    // place to show them.
    const bool cross = std::any_of(layout.header.begin(), layout.header.end(),
                                   [](const TColRec &c) { return c.Val == rtCross || c.Val == rtCoverCross; });
    if (!LoadObjectReport(owner->dbsMain, kind, schema, name, owner->SessionSchema(), cross, object))
        throw qxui::Error(schema + QLatin1Char('.') + name + QStringLiteral(" が見つかりません。"));
    std::unique_ptr<xlsx::Workbook> book = newBook(layout, fileName);
    xlsx::Worksheet *sheet = book->activeSheet();
    OutputExcelSheet(layout, *sheet, object);
    book->saveAs(fileName);
}

} // namespace

void OutputExcelFile(TfrmObject *owner, const QString &repName, ObjectKind::Code kind, const QString &schema,
                     const QString &name, const QString &fileName)
{
    outputFile(owner, ReadLayout(repName), kind, schema, name, fileName);
}

namespace {

// A copy of what the run needs from a list row. The item pointer is used later to scroll to the
// row and to end its selection, so the list must keep its items while the run goes on.
struct Selected {
    TqxListItem *item;
    ObjectKind::Code code;
    QString schema, name;
};

// Collects the rows before any work is done, because the run takes rows out of the selection and a
// walk along the selection itself would be disturbed. The kind comes from the row's image number;
// the caption is the name and SubItem(0) the schema.
QVector<Selected> selectedRows(TfrmObject *owner)
{
    QVector<Selected> out;
    for (TqxListItem *i = owner->lstObject->Selected(); i; i = owner->lstObject->NextSelected(i))
        out.push_back(Selected{i, ObjectKind::fromNumber(i->ImageIndex(), ObjectKind::Unknown), i->SubItem(0), i->Caption()});
    return out;
}

// Saves the list first and only then ends the selection and warns about items left out, so a
// failed run leaves the selection as it was for another try.
void OutputListReport(TfrmObject *owner, const QString &repName, const QString &fileName)
{
    QVector<ListRow> rows;
    const int maker = FindReportColumn(owner->lstObject, QString::fromUtf8(qxwords::Creator));
    const int comment = FindReportColumn(owner->lstObject, QString::fromUtf8(qxwords::Comment));
    const QVector<Selected> selected = selectedRows(owner);
    for (const Selected &s : selected) {
        if (s.code == ObjectKind::TablePartition || s.code == ObjectKind::IndexPartition)
            continue;   // partitions are listed with their tables
        rows.push_back(ListRow{s.item->SubItem(1), s.schema, s.name, s.item->SubItem(maker), s.item->SubItem(comment)});
    }
    const Layout layout = ReadLayout(repName);
    std::unique_ptr<xlsx::Workbook> book = newBook(layout, fileName);
    const int outside = OutputListSheets(layout, *book, rows);
    book->saveAs(fileName);
    // the rows leave the selection once their list is saved
    for (const Selected &s : selected)
        s.item->setSelected(false);
    if (outside > 0)
        qxui::Dialogs::message(QStringLiteral("一覧の1行5列の外にある明細項目 %1 個は出力しませんでした。").arg(outside),
                               QMessageBox::Warning);
}

// Returns an empty text when the dialog is cancelled; callers take that as the end of the command.
QString askFile(const QString &proposed)
{
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::SaveFile;
    req.fileName = proposed;
    req.filter = ExcelDialogFilter();
    const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
    return a.paths.isEmpty() ? QString() : a.paths.first();
}

} // namespace

// Runs a report from the object list; the action's text is the definition's name and its data the
// mode. Mode 0 writes a list of the selected objects, mode 1 a file for each table or view into a
// folder, and mode 2 one workbook with a sheet for each. The target is asked for before anything
// is read or changed, so cancelling has no effect.
void ReportClick(TfrmObject *owner, QAction *item)
{
    if (!owner || !item || !owner->lstObject || !owner->lstObject->Selected())
        return;
    const QString repName = item->text();
    // An action without data gives 0 and so writes the list.
    const int mode = item->data().toInt();

    QString file, folder;
    if (mode == 0 || mode == 2) {
        file = askFile(GetUniqueFileName(excelDir() + repName + qxOption.ExcelExt.toLower()));
        if (file.isEmpty())
            return;
    } else {
        qxui::DialogRequest req;
        req.kind = qxui::DialogKind::Folder;
        req.text = QString::fromUtf8(qxwords::ChooseOutput);
        req.directory = excelDir();
        const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
        if (a.paths.isEmpty())
            return;
        folder = withSlash(a.paths.first().trimmed());
    }

    // The selection changes row by row during the run, so the list's change handling is detached.
    // Restore attaches it again in its destructor, which also runs when an exception leaves the
    // function; without it the window would stay detached.
    owner->setListChangeAttached(false);
    struct Restore {
        TfrmObject *o;
        bool told = false;   // the status bar tells the run's end
        ~Restore()
        {
            if (!told)
                o->setDefMessage();
            o->setListChangeAttached(true);
        }
    } restore{owner};
    qxui::BusyScope busy;
    // Forgets an Esc pressed earlier, for instance in the dialog, which would otherwise stop the
    // run at its first check.
    qxui::clearEscape();

    // One record of the run: the message and the status bar are written
    // from it. Esc ends it before the next object, or stops the object
    // being written (its file is not saved); a report that fails for one
    // object is told with the others. The rows written leave the
    // selection; the rows not written stay selected.
    const QByteArray complete = (repName + QStringLiteral(" の出力が完了しました。")).toUtf8();
    const QByteArray withErrors =
        (repName + QStringLiteral(" の出力が終了しました。出力できなかったオブジェクトがあります。")).toUtf8();
    // constData() points into the two byte arrays above, which is why they are named variables: a
    // temporary would be gone at the end of its own statement, and its pointer with it.
    const TRunRecord::Words words{complete.constData(), withErrors.constData(), "出力したオブジェクト",
                                  "取り消したオブジェクト", "出力できなかったオブジェクト", "中断したオブジェクト",
                                  "出力しなかったオブジェクト", false};
    TRunRecord record(words);
    const auto nameOf = [](const Selected &s) { return s.schema + QLatin1Char('.') + s.name; };
    const auto reported = [](const Selected &s) { return s.code == ObjectKind::Table || s.code == ObjectKind::View; };
    if (mode == 1 || mode == 2) {
        std::unique_ptr<xlsx::Workbook> book;
        xlsx::Worksheet *tpl = nullptr;
        const Layout layout = ReadLayout(repName);
        const bool cross = std::any_of(layout.header.begin(), layout.header.end(),
                                       [](const TColRec &c) { return c.Val == rtCross || c.Val == rtCoverCross; });
        if (mode == 2) {
            // This sheet stays unwritten until the end, since the sheet of each object is copied
            // from it. It is deleted just before saving.
            book = newBook(layout, file);
            tpl = book->activeSheet();
        }
        const QVector<Selected> rows = selectedRows(owner);
        QList<TqxListItem *> laidOut;   // one workbook: the rows of its sheets
        qsizetype next = 0;   // the first row not tried
        for (; next < rows.size(); ++next) {
            const Selected &s = rows.at(next);
            // The row at next has not been tried yet, so next is not advanced and the row is
            // counted among those not run.
            if (qxui::escapePressed()) {
                record.Stopped = true;
                break;
            }
            s.item->MakeVisible();
            qxui::setProgress(next + 1, rows.size());
            if (reported(s)) {
                // Declared outside the try so that the handler can remove the sheet of an object
                // that failed halfway; otherwise the saved workbook would contain a partly filled
                // sheet. In mode 1 it stays null.
                xlsx::Worksheet *copy = nullptr;
                try {
                    if (mode == 1) {
                        outputFile(owner, layout, s.code, s.schema, s.name,
                                   GetUniqueFileName(folder + RemoveFileNameChars(s.name) + qxOption.ExcelExt));
                    } else {
                        ObjectReport object;
                        if (!LoadObjectReport(owner->dbsMain, s.code, s.schema, s.name, owner->SessionSchema(), cross,
                                              object))
                            throw qxui::Error(QStringLiteral("見つかりません。"));
                        copy = book->copySheet(tpl, tpl);
                        copy->setName(xlsout::CleanSheetName(RemoveFileNameChars(s.schema + QLatin1Char('.') + s.name),
                                                             [&](const QString &n) {
                                                                 xlsx::Worksheet *o = book->findSheet(n);
                                                                 return o && o != copy;
                                                             }));
                        OutputExcelSheet(layout, *copy, object);
                    }
                } catch (const std::exception &e) {
                    if (copy)
                        book->deleteSheet(copy);
                    // Esc while the object was read or written is a stop
                    record.noteError(nameOf(s), e);
                    if (record.Stopped) {
                        // noteError has already recorded the interrupted object, so next moves
                        // past it; otherwise the loop below would list it a second time as not
                        // run.
                        ++next;
                        break;
                    }
                    continue;   // the row stays selected
                }
                record.Done << nameOf(s);
            }
            if (mode == 1)
                s.item->setSelected(false);
            else
                laidOut << s.item;
        }
        for (qsizetype i = next; i < rows.size(); ++i)
            if (reported(rows.at(i)))
                record.NotRun << nameOf(rows.at(i));
        if (mode == 2) {
            if (record.Stopped) {
                // nothing is saved: every sheet laid out is not written
                record.NotRun = record.Done + record.NotRun;
                record.Done.clear();
                record.Note = QStringLiteral("ファイルは保存していません。");
            } else {
                if (book->sheetCount() < 2)
                    throw qxui::Error(QStringLiteral("出力できるテーブル・ビューが選択されていません。")
                                      + (record.Failed.isEmpty() ? QString() : QStringLiteral("\n") + record.Failed.join(QLatin1Char('\n'))));
                book->deleteSheet(tpl);
                book->sheet(0)->activate();
                book->saveAs(file);
                // Reached only when saveAs has not thrown, so after a failed save the rows are
                // still selected.
                for (TqxListItem *i : std::as_const(laidOut))
                    i->setSelected(false);
            }
        }
    } else if (mode == 0) {
        try {
            OutputListReport(owner, repName, file);
        } catch (const qxui::EAbort &) {
            // Only an Abort that follows Esc is told as a stopped run. One raised for another
            // reason, such as a definition in an unknown format that has already been reported, is
            // passed on.
            if (!qxui::escapeSeen())
                throw;
            record.Stopped = true;
            record.Note = QStringLiteral("ファイルは保存していません。");
        }
    } else {
        return;   // an unknown mode writes nothing
    }
    owner->setDefMessage();
    restore.told = true;
    record.tell();
    // Keeps the folder as the starting point of the next dialog, through excelDir. An exception
    // leaves before this line, so a run that fails that way does not change the option.
    qxOption.ExcelDir = mode == 1 ? folder : withSlash(QFileInfo(file).absolutePath());
}

// Writes the report of a single object shown in a window. Nothing happens without an owner, whose
// connection and session schema are needed to read the object.
void WindowReportClick(const WindowObject &object, ObjectKind::Code code, const QString &repName)
{
    if (!object.owner || repName.isEmpty())
        return;
    const QString file =
        askFile(GetUniqueFileName(excelDir() + RemoveFileNameChars(object.name) + qxOption.ExcelExt.toLower()));
    if (file.isEmpty())
        return;
    {
        // The inner scope ends the busy state before the closing message is shown. An exception
        // skips both the message and the change of folder.
        qxui::BusyScope busy;
        OutputExcelFile(object.owner, repName, code, object.schema, object.name, file);
    }
    qxui::Dialogs::message(QString::fromUtf8(qxwords::FileWritten), QMessageBox::Information);
    qxOption.ExcelDir = withSlash(QFileInfo(file).absolutePath());
}

// Adds an item for each definition of the given kind. The object is passed as a function and asked
// for at the click, so the report is made for what the window shows then, not for what it showed
// when the menu was built.
void AddWindowReportItems(QMenu *menu, TqxRepData kind, const std::function<WindowObject()> &object)
{
    if (!menu)
        return;
    const QStringList names = xlsdef::names();
    // Walks backwards while the items are appended, so the menu shows the names in the reverse of
    // the order that names() gives.
    for (int i = names.size() - 1; i >= 0; --i) {
        const QString name = names.at(i);
        try {
            // Only the type is compared here; the positions are checked when the click runs
            // ReadLayout. A definition with a bad position is therefore offered and refused on
            // use.
            if (xlsdef::load(xlsdef::fileOf(name)).type != kind)
                continue;
        } catch (...) {
            continue;   // a file that cannot be read offers no report
        }
        QAction *a = menu->addAction(name);
        a->setObjectName(QStringLiteral("mnuReport_") + name);
        qxui::setImage(a, 44);
        const ObjectKind::Code code = kind == rtView ? ObjectKind::View : ObjectKind::Table;
        // The captures are copies because the parameters are gone by the time of the click. With
        // the menu as context, the connection ends when the menu is destroyed. guarded keeps
        // exceptions from leaving the slot, which Qt does not support.
        QObject::connect(a, &QAction::triggered, menu, [object, code, name] {
            qxui::guarded([&] { WindowReportClick(object(), code, name); });
        });
    }
}

// Connects the user command menu to this code through a hook, so that the menu's code can call
// ReportClick without naming it. It has to run before a report item is clicked for the click to
// arrive here.
void RegisterReports()
{
    usercmd::ReportClickHook = [](TfrmObject *owner, QAction *item) { ReportClick(owner, item); };
}

} // namespace xlsrep
