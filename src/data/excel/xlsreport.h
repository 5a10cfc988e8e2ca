#pragma once
// Definition reports: workbooks laid out by a report definition (xlsdef)
// for the objects selected in an object list (one sheet per object type and
// schema), or for tables and views (one workbook per object, or one sheet per
// object in one workbook).
//
// A definition names a template workbook, header cells, the row where the
// body starts and how many records one body block of the template holds.
// The block (rows, formats, merges, row heights) is repeated down the sheet
// until it holds every record; the records are then written in one range.
//
// Table and view reports read their objects through the widget-free
// definitions (ddl::TableDef, ddl::ViewDef, dependency trees), never through
// an editor window.

#include "core/ui/qxxls.h"
#include "platform/base/objectkind.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TfrmObject;
class TqxListView;

namespace ddl { struct DepNode; }
namespace pg { class Connection; }
namespace xlsx { class Worksheet; class Workbook; }

namespace xlsrep {

// One placed item of a definition: a worksheet cell for a header item, the
// row inside one record and the column for a body item.
struct TColRec {
    int Row = 0;
    int Col = 0;
    TqxRepData Val = rtObject;
};

// One line of a dependency tree.
struct TCrossItem {
    int nLevel = 0;   // 1 for a child of the root
    QString sText;
};
using TAryCross = QVector<TCrossItem>;

// Appends every node below `node`, depth first in tree order.
void FlattenCrossTree(const ddl::DepNode &node, TAryCross &out, int level = 1);
// The dependency text of a tree: one line per node below the root, indented
// by two ideographic spaces per level below the first, joined by LF.
QString CrossText(const ddl::DepNode &root);

// The sub-item index (column index less one) of the list's column titled
// `caption`, searched from the second column; -1 when there is none.
int FindReportColumn(const TqxListView *list, const QString &caption);

// A definition as the writers use it.
struct Layout {
    QString name;
    QString xlsFile;
    int bodyTop = 1;
    int bodyCount = 1;
    TqxRepData type = rtObject;
    int outputType = 0;
    QVector<TColRec> header, body, body2;
    int maxCol = 1;   // the largest COL of every item
    int maxRow = 1;   // rows per record: the largest ROW of the body items
};

// Reads the definition of a name. A file of another kind or version throws
// qxui::Error; an unreadable file shows its message and ends silently.
Layout ReadLayout(const QString &repName);
// The template workbook of a layout for a target of that extension, or an
// empty text when there is none (a blank workbook is used then).
QString TemplatePath(const Layout &layout, const QString &targetFile);
// Opens the template, or a new workbook.
std::unique_ptr<xlsx::Workbook> OpenTemplate(const Layout &layout, const QString &targetFile);

// Repeats the body block of the sheet (BODYCOUNT records of maxRow rows,
// columns 1 to 255) below itself until it holds `records` records.
void ReplicateBlock(xlsx::Worksheet &sheet, const Layout &layout, int records);

// What a table or view report shows of one object.
struct ObjectReport {
    bool isView = false;
    QString schema, name, comment;
    QString storageType, tablespace;   // tables
    QString ddl;                       // views: the CREATE script, lines ended by CR LF
    QString cross, coverCross;         // dependency texts
    struct Column {
        QString name, type, length, defaultValue, comment;
        bool notNull = false;
        int keyPos = 0;                // 1-based position in the primary key; 0: not in it
    };
    QVector<Column> columns;
    struct Line {
        ObjectKind::Code group = ObjectKind::Constraint;                // ObjectKind::Constraint constraint, ObjectKind::Index index
        QString name, value;
    };
    QVector<Line> lines;               // tables: constraints, then indexes
};

// Reads a table (kind 45) or view (kind 47); false when there is none. The
// dependency trees are read only when `withCross` (the layout asks for them).
bool LoadObjectReport(pg::Connection &conn, ObjectKind::Code kind, const QString &schema, const QString &name,
                      const QString &sessionSchema, bool withCross, ObjectReport &out);

// Fills one sheet with one table or view.
void OutputExcelSheet(const Layout &layout, xlsx::Worksheet &sheet, const ObjectReport &object);

// One object-list row of the list report.
struct ListRow {
    QString type, schema, name, maker, comment;
};
// Sorts the rows, groups them by type and schema and fills one sheet per
// group, starting from the workbook's active sheet as the template. Returns
// the items that lie outside the one-row, five-column layout (not written).
int OutputListSheets(const Layout &layout, xlsx::Workbook &book, QVector<ListRow> rows);

// The report runs started from a session's menus.
void ReportClick(TfrmObject *owner, QAction *item);
// Writes the report of one table or view into `fileName`.
void OutputExcelFile(TfrmObject *owner, const QString &repName, ObjectKind::Code kind, const QString &schema,
                     const QString &name, const QString &fileName);

// The report items of a table or view window: one item per definition of
// that kind (rtTable or rtView), appended to `menu` in the reverse of the
// folder's file order. An item asks for the file and writes the window's
// object (`object` gives the session, schema and name when clicked).
struct WindowObject {
    TfrmObject *owner = nullptr;
    QString schema, name;
};
void AddWindowReportItems(QMenu *menu, TqxRepData kind, const std::function<WindowObject()> &object);
void WindowReportClick(const WindowObject &object, ObjectKind::Code code, const QString &repName);

// Registers the report runs with the menus.
void RegisterReports();

} // namespace xlsrep
