#pragma once
// Internals of the workbook layer, shared by its .cpp files.

#include "platform/xlsx/xlsx.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QTemporaryFile>

#include <map>
#include <memory>
#include <vector>

namespace xlsx {

namespace ns {
inline const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
inline const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString pkgRel = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
inline const QString worksheetType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
inline const QString worksheetContent = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
} // namespace ns

// ---- XML text helpers ---------------------------------------------------

// Escapes a text for element content (attr: also for an attribute value).
// Characters that XML 1.0 cannot carry become Excel's _xHHHH_ escapes.
void appendEscaped(QString &out, QStringView text, bool attr = false);
QString escaped(QStringView text, bool attr = false);
// Undoes the _xHHHH_ escapes of a text read from a workbook.
QString unescapeX(const QString &text);

// One XML part split into its root start tag, the root's direct children
// (kept as their original text) and the closing tag. Parts of a document
// that the layer manages are replaced by name when it is written back;
// everything else goes out as it came in.
struct XmlDoc {
    QString prolog;      // everything up to and including the root start tag
    QString epilog;      // the root end tag and what follows
    QString prefix;      // "x:" when the root is prefixed, else ""
    struct Child { QString name; QString raw; };
    std::vector<Child> children;
    QMap<QString, QString> nsDecl; // prefix -> uri declared on the root

    bool parse(const QString &text);
    int find(const QString &name) const;
    // Replaces (or removes, with an empty text) the child `name`; a child
    // that is missing is inserted at its place in `order`.
    void set(const QString &name, const QString &raw, const QStringList &order);
    QString text() const;
    // The prefix ("r:") under which `uri` is declared on the root, or empty.
    QString prefixOf(const QString &uri) const;
};

// Attribute helpers on a start tag's text.
QString setAttribute(const QString &startTag, const QString &name, const QString &value);
QString removeAttribute(const QString &startTag, const QString &name);

struct Relationship {
    QString id, type, target, mode;
};
QVector<Relationship> parseRels(const QByteArray &data);
QByteArray writeRels(const QVector<Relationship> &rels);
// Resolves a relationship target against the folder of its source part.
QString resolvePart(const QString &sourcePart, const QString &target);
QString relsPartOf(const QString &part); // "xl/worksheets/_rels/sheet1.xml.rels"
QString relativeTarget(const QString &sourcePart, const QString &targetPart);

// ---- Sheet contents -----------------------------------------------------

enum CellType : quint8 {
    CtBlank,    // a formatted cell without a value
    CtNumber,   // v = the number's text
    CtShared,   // v = index into the shared strings
    CtInline,   // v = the text
    CtBool,     // v = "0" / "1"
    CtError,    // v = "#N/A" ...
    CtStr,      // a formula's text result (t="str"), v = the text
    CtRaw,      // anything else: rawAttrs and rawInner are written as read
};

struct Cell {
    int col = 0;
    int style = 0;
    CellType type = CtBlank;
    QString v;
    QString rawAttrs;   // further attributes (and t for CtRaw), leading blank
    QString rawInner;   // children as read: formulas, rich text, ...
    bool hasFormula() const { return !rawInner.isEmpty(); }
};

struct Row {
    int style = -1;
    bool customFormat = false;
    double height = -1;
    QString rawHeight;   // a "ht" the file held that is no height (negative), kept for the save
    bool customHeight = false;
    QString rawAttrs;   // hidden, outlineLevel, ...
    std::vector<Cell> cells; // ascending by column

    Cell *find(int col);
    Cell &touch(int col, int defaultStyle);
    void remove(int first, int last);
    bool isBare() const { return cells.empty() && style < 0 && height < 0 && rawHeight.isEmpty() && rawAttrs.isEmpty(); }
};

struct ColRange {
    int min = 1, max = 1;
    double width = -1;
    bool customWidth = false;
    int style = -1;
    QString rawAttrs;
};

struct SheetData {
    XmlDoc doc;                      // everything but the rows, columns and merges
    std::map<int, Row> rows;         // rows kept in memory
    std::vector<ColRange> cols;      // ascending, not overlapping
    QList<QRect> merges;
    // Rows below spillLimit have been written to `spill` (as <row> XML) and
    // are no longer in memory.
    std::unique_ptr<QTemporaryFile> spill;
    int spillLimit = 0;
    bool spillAllowed = true;

    int columnStyle(int col) const;  // -1 when none
    void splitCols(int first, int last); // ranges start at first and end at last
};

const QStringList &worksheetChildOrder();

// Parses the rows of a <sheetData> element's text into `rows`.
void parseRows(const QString &sheetDataXml, std::map<int, Row> &rows);
// Appends the XML of one row.
void appendRow(QByteArray &out, const QByteArray &px, int r, const Row &row);

// ---- Styles -------------------------------------------------------------

struct Styles {
    XmlDoc doc;
    bool loaded = false;
    bool changed = false;
    QStringList xfs;                 // <xf> elements of cellXfs, as text
    QHash<int, QString> numFmts;     // custom format codes by id
    std::vector<signed char> textCache; // per xf: -1 unknown, 0 no, 1 "@"
    QHash<int, int> textVariant;     // xf -> the same xf with format "@"
    QHash<QPair<int, int>, int> formatVariant; // (xf, format id) -> the same xf with that format
    bool numFmtsChanged = false;     // a format code was added: numFmts is written anew

    void load(const QByteArray &data);
    bool isText(int xf);
    int textStyleOf(int xf);
    // The format id of a format code: a built-in one ("@" is 49, "0" is 1),
    // a custom one the styles hold, or a new custom one.
    int formatId(const QString &code);
    // `xf` with the number format `code` (the same xf when it has it).
    int formatStyleOf(int xf, const QString &code);
    // Appends a copy of `xf` with the number format `id`; its index.
    int withFormat(int xf, int id);
    QByteArray save() const;
};

// ---- Workbook -----------------------------------------------------------

struct DefinedName {
    QString attrs;       // attributes other than localSheetId, leading blank
    Worksheet *local = nullptr;
    QString text;        // the formula, unescaped
};

struct Workbook::Impl {
    Workbook *book = nullptr;
    QStringList order;                    // part names in archive order
    QHash<QString, QByteArray> parts;     // parts kept as they are
    QString wbPart = QStringLiteral("xl/workbook.xml");
    XmlDoc wbDoc;
    QVector<Relationship> wbRels;
    QMap<QString, QString> overrides;     // part name (no leading /) -> content type
    QMap<QString, QString> defaults;      // extension -> content type
    QVector<DefinedName> names;
    Styles styles;
    QString stylesPart;
    QString sstPart;
    QStringList sharedStrings;            // plain texts, read on demand
    bool sstLoaded = false;
    int nextSheetId = 1;
    bool formulasMoved = false;           // copied formulas: values to recalculate
    QStringList cutCells;                 // cells whose text was cut to MaxCellText

    QString sharedString(int index);
    QString uniquePartName(const QString &folder, const QString &base, const QString &ext) const;
    QString newRelId() const;
};

} // namespace xlsx
