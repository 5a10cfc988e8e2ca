// Worksheet contents: rows and cells, columns, merged cells, text formats,
// Excel's paste, range copies; and the cell formats of styles.xml.

#include "platform/base/qxwords.h"
#include "platform/xlsx/xlsx_p.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdlib>

namespace xlsx {

// Both limits are inclusive and count from 1, so the last cell of the grid is XFD1048576.
// checkCell(), parseRef() and shiftFormula() hold positions to them.
static constexpr int kMaxRow = 1048576;
static constexpr int kMaxCol = 16384;
// Rows kept in memory before the lower ones are streamed to the spill file,
// and how many of the highest rows stay behind for writes that come back.
static constexpr size_t kSpillAt = 4096;
// Has to stay below kSpillAt: spillIfLarge() subtracts it from the row count, and afterwards reads
// the number of the first row that was kept.
static constexpr size_t kKeepRows = 256;

// Column letters form a base-26 count without a zero digit (A is 1, Z is 26), which is why 1 is
// taken off before each division. For 28: m = 27 % 26 = 1 gives "B", then col = 27 / 26 = 1 gives
// "A", so "AB". Zero or a negative number gives an empty string.
QString columnName(int col)
{
    QString s;
    while (col > 0) {
        const int m = (col - 1) % 26;
        s.prepend(QChar(u'A' + m));
        col = (col - 1) / 26;
    }
    return s;
}

// "AB12" -> row 12, column 28; false when it is no cell reference or one
// outside the sheet's grid. Digits and letters stop counting once the value is
// past the grid, so no length of text can overflow.
static bool parseRef(QStringView ref, int *row, int *col)
{
    // Reads an optional "$", letters, an optional "$" and digits, in that order. For "AB12", A
    // makes c = 1, B makes c = 1 * 26 + 2 = 28, and the digits make r = 12.
    int c = 0, r = 0;
    qsizetype i = 0;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        // The largest value still multiplied is 16384, giving at most 16384 * 26 + 26 = 426010.
        // Further letters are skipped over but leave c beyond the grid, so the check at the end
        // refuses them.
        if (c <= kMaxCol)
            c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        ++i;
    }
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    while (i < ref.size() && ref[i].isDigit()) {
        if (r <= kMaxRow)
            r = r * 10 + (ref[i].unicode() - u'0');
        ++i;
    }
    // The whole text must have been used up, so "A1x" or "A1:B2" fails, and so does a missing
    // column or row, since its count is still 0. The outputs are written only on success.
    if (i != ref.size() || c < 1 || c > kMaxCol || r < 1 || r > kMaxRow)
        return false;
    *row = r;
    *col = c;
    return true;
}

// Makes the text of a number for the file. The shortest form that reads back as the same double is
// used, so 0.1 comes out as "0.1" and not with a tail of rounding digits.
static QString numberText(double v)
{
    if (v == 0)
        return QStringLiteral("0"); // also for -0
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The text a cell can hold: at most MaxCellText code units, never ending
// in the first half of a surrogate pair. A cut is noted on the workbook.
static QString cellText(Workbook::Impl &book, const QString &sheet, int row, int col, QStringView text)
{
    if (text.size() <= MaxCellText)
        return text.toString();
    // If the cut falls between the two halves of a surrogate pair, the first half is dropped as
    // well, and the result is one code unit shorter than the limit.
    qsizetype n = MaxCellText;
    if (text[n - 1].isHighSurrogate())
        --n;
    // The note has the form sheet!cell, built from the name the sheet has at this moment, for
    // instance "Data!AB12".
    book.cutCells << sheet + u'!' + columnName(col) + QString::number(row);
    return text.left(n).toString();
}

// Throws for a position outside the grid. The writing methods call it before they touch a row, so
// a refused cell leaves no empty row or cell behind.
static void checkCell(int row, int col)
{
    if (row < 1 || row > kMaxRow || col < 1 || col > kMaxCol)
        throw Error(QStringLiteral("セルの位置が範囲外です (行 %1, 列 %2)。").arg(row).arg(col));
}

// ---- Row ------------------------------------------------------------------

Cell *Row::find(int col)
{
    // The binary search relies on the cells being sorted by column, which touch() keeps up and
    // parseRows() restores after reading. The pointer returned points into the vector and dies
    // with the next insertion or removal in this row.
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const Cell &c, int v) { return c.col < v; });
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

// Returns the cell of a column and makes it if needed. defaultStyle goes to a new cell only; an
// existing one keeps its own style. The reference holds until the row's vector changes again.
Cell &Row::touch(int col, int defaultStyle)
{
    // Writing from left to right lands here and appends without a search or a shift of later
    // cells. An empty row takes this path too, so back() is not called on an empty vector.
    if (cells.empty() || cells.back().col < col) {
        cells.emplace_back();
        cells.back().col = col;
        cells.back().style = defaultStyle;
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const Cell &c, int v) { return c.col < v; });
    if (it != cells.end() && it->col == col)
        return *it;
    // Inserting at the lower bound keeps the columns ascending. The iterator has to be taken from
    // insert(), because the vector may have moved its storage.
    it = cells.insert(it, Cell());
    it->col = col;
    it->style = defaultStyle;
    return *it;
}

// Both ends of the range are included. The cells that stay keep their order, so the row remains
// sorted, but pointers and references to its cells are no longer valid.
void Row::remove(int first, int last)
{
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [&](const Cell &c) { return c.col >= first && c.col <= last; }),
                cells.end());
}

// ---- reading and writing rows ----------------------------------------------

static QString otherAttributes(const QXmlStreamAttributes &attrs, std::initializer_list<const char *> known)
{
    // Gathers the attributes the caller does not handle itself, each with a leading space, so that
    // the result can be put straight into a start tag when the row or cell is written. Name and
    // value go in through one arg() call, so a "%1" inside a value is not taken for a placeholder.
    QString raw;
    for (const auto &a : attrs) {
        const QString n = a.qualifiedName().toString();
        bool skip = false;
        for (const char *k : known)
            if (n == QLatin1String(k)) {
                skip = true;
                break;
            }
        if (!skip)
            raw += QStringLiteral(" %1=\"%2\"").arg(n, escaped(a.value(), true));
    }
    return raw;
}

// Turns one <c> element into a Cell and appends it to the row. The reader stands on the start tag
// and is left on the end tag. text must be the very string the reader works on, because its
// character offsets are used to cut pieces out of it. Content that fits a plain type is decoded;
// the rest is kept word for word as CtRaw.
static void parseCell(QXmlStreamReader &r, const QString &text, Row &row, int *lastCol)
{
    Cell cell;
    const auto a = r.attributes();
    int rr = 0, cc = 0;
    const QStringView ref = a.value(QLatin1String("r"));
    if (ref.isEmpty()) {
        // A cell without a reference follows the one before it. lastCol is 0 at the start of a
        // row, so the first such cell is in column 1.
        cc = *lastCol + 1;
    } else if (!parseRef(ref, &rr, &cc)) {
        throw Error(QStringLiteral("ワークシートのセル参照 %1 がシートの範囲外か正しくありません。")
                        .arg(ref.left(40).toString()));
    }
    // Reached by counting on from a cell in the last column; a reference that was parsed is
    // already within the grid.
    if (cc > kMaxCol)
        throw Error(QStringLiteral("ワークシートのセルが列の範囲外です (列 %1)。").arg(cc));
    cell.col = cc;
    *lastCol = cc;
    // A missing "s" reads as 0, the default style, and appendRow() leaves the attribute out again
    // for 0.
    cell.style = a.value(QLatin1String("s")).toInt();
    const QString t = a.value(QLatin1String("t")).toString();
    cell.rawAttrs = otherAttributes(a, {"r", "s", "t"});

    // The offset just behind the start tag. Together with the offset behind the end tag it frames
    // the cell's content in text.
    const qsizetype innerStart = r.characterOffset();
    bool raw = false, haveV = false, haveIs = false;
    QString v, isText;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement())
            break; // the end of <c>: children are read whole below
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("v")) {
            v = r.readElementText();
            haveV = true;
        } else if (r.name() == QLatin1String("is")) {
            haveIs = true;
            // A plain <is> may hold several <t> parts, which are joined. The children are read to
            // their own end tags, so the end tag that stops this loop is that of <is>.
            while (!r.atEnd()) {
                r.readNext();
                if (r.isEndElement())
                    break;
                if (!r.isStartElement())
                    continue;
                if (r.name() == QLatin1String("t"))
                    isText += r.readElementText();
                else {
                    raw = true; // rich text or phonetic runs: keep as they are
                    r.skipCurrentElement();
                }
            }
        } else {
            raw = true; // a formula or anything else
            r.skipCurrentElement();
        }
    }
    // Takes the content without the closing tag. In <c r="A1"><v>5</v></c> the content starts at
    // 10, the end offset is 22 and the last "<" before it is at 18, so 8 characters are cut out:
    // <v>5</v>. When the offset has not moved on, inner stays empty.
    const qsizetype end = r.characterOffset();
    QString inner;
    if (end > innerStart)
        inner = text.mid(innerStart, text.lastIndexOf(u'<', end - 1) - innerStart);

    if (!raw) {
        if (haveIs && (t.isEmpty() || t == QLatin1String("inlineStr"))) {
            cell.type = CtInline;
            cell.v = unescapeX(isText);
        } else if (haveIs) {
            // Inline content under some other "t" does not fit CtInline, which would be written
            // back as inlineStr, so the cell is kept raw.
            raw = true;
        } else if (!haveV) {
            // A cell with neither value nor text exists for its style. If it names a type
            // nevertheless, it is kept raw so that the attribute comes back out.
            cell.type = CtBlank;
            if (!t.isEmpty())
                raw = true;
        } else if (t.isEmpty() || t == QLatin1String("n")) {
            cell.type = CtNumber;
            // The number stays text and is not turned into a double here, so an untouched cell is
            // written back with the same digits.
            cell.v = v.trimmed();
        } else if (t == QLatin1String("s")) {
            // The value is the index of a shared string; cell() looks the text up when it is asked
            // for.
            cell.type = CtShared;
            cell.v = v.trimmed();
        } else if (t == QLatin1String("b")) {
            cell.type = CtBool;
            cell.v = v.trimmed();
        } else if (t == QLatin1String("e")) {
            cell.type = CtError;
            cell.v = v;
        } else if (t == QLatin1String("str")) {
            cell.type = CtStr;
            cell.v = unescapeX(v);
        } else {
            raw = true;
        }
    }
    // The type attribute moves into rawAttrs because appendRow() writes no "t" of its own for
    // CtRaw. v is emptied, as the content now lives in rawInner alone.
    if (raw) {
        cell.type = CtRaw;
        if (!t.isEmpty())
            cell.rawAttrs += QStringLiteral(" t=\"%1\"").arg(escaped(t, true));
        cell.rawInner = inner;
        cell.v.clear();
    }
    // Appended without looking at the order, which may break the sorting of the row for a while;
    // parseRows() notices this and sorts.
    row.cells.push_back(std::move(cell));
}

// Sorts a row's cells by column (stable: cells listed twice for one column
// keep the order of the file).
static void sortCells(Row &row)
{
    std::stable_sort(row.cells.begin(), row.cells.end(),
                     [](const Cell &x, const Cell &y) { return x.col < y.col; });
}

// Adds the rows of a <sheetData> text to the map. It serves both the first load in data() and the
// return of streamed rows in unspill(), so it has to understand whatever appendRow() writes.
void parseRows(const QString &text, std::map<int, Row> &rows)
{
    QXmlStreamReader r(text);
    // Rows from the spill file may carry a prefix that is declared nowhere in the text, as
    // unspill() wraps them in a bare <sheetData>. With namespace processing on, the reader would
    // report that as an error.
    r.setNamespaceProcessing(false);
    Row *row = nullptr;
    bool unsorted = false;
    int lastRow = 0, lastCol = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("row")) {
            const auto a = r.attributes();
            const QStringView rText = a.value(QLatin1String("r"));
            // A row without a number follows the last one, and the first such row is 1.
            int n = lastRow + 1;
            if (!rText.isEmpty()) {
                bool ok = false;
                // Read in 64 bits, so a number too large for int is compared with the grid and
                // refused rather than wrapped into a valid row.
                const qlonglong v = rText.toLongLong(&ok);
                if (!ok || v < 1 || v > kMaxRow)
                    throw Error(QStringLiteral("ワークシートの行番号 %1 がシートの範囲外か正しくありません。")
                                    .arg(rText.left(40).toString()));
                n = int(v);
            }
            // Guards the counted case: a row without a number after row 1048576 would be 1048577.
            if (n > kMaxRow)
                throw Error(QStringLiteral("ワークシートの行が範囲外です (行 %1)。").arg(n));
            // The previous row is complete once the next one begins, so this is where it gets
            // sorted. The last row has no successor and is sorted after the loop.
            if (row && unsorted)
                sortCells(*row);
            unsorted = false;
            lastRow = n;
            lastCol = 0;
            // A row number listed twice leads to the same Row, and the new cells are appended to
            // the old ones. The pointer stays valid while other rows are added, since a std::map
            // does not move its elements.
            row = &rows[n];
            if (a.hasAttribute(QLatin1String("s")))
                row->style = a.value(QLatin1String("s")).toInt();
            row->customFormat = a.value(QLatin1String("customFormat")) == QLatin1String("1")
                || a.value(QLatin1String("customFormat")) == QLatin1String("true");
            if (a.hasAttribute(QLatin1String("ht"))) {
                // A height is a size: a negative or unreadable one gives the
                // row no height, and goes back into the file as it was.
                bool ok = false;
                const double ht = a.value(QLatin1String("ht")).toDouble(&ok);
                if (ok && ht >= 0 && std::isfinite(ht))
                    row->height = ht;
                else
                    row->rawHeight = a.value(QLatin1String("ht")).toString();
            }
            row->customHeight = a.value(QLatin1String("customHeight")) == QLatin1String("1")
                || a.value(QLatin1String("customHeight")) == QLatin1String("true");
            // "spans" is on the list but is stored nowhere, so it disappears from the file. It is
            // an optional hint about the columns in use, and cells written later could make it
            // wrong.
            row->rawAttrs = otherAttributes(a, {"r", "spans", "s", "customFormat", "ht", "customHeight"});
        } else if (r.name() == QLatin1String("c") && row) {
            parseCell(r, text, *row, &lastCol);
            // A file may list a row's cells out of order: note it and sort the
            // row once when it ends, not once per cell.
            if (row->cells.size() > 1 && row->cells[row->cells.size() - 2].col >= row->cells.back().col)
                unsorted = true;
        }
    }
    if (row && unsorted)
        sortCells(*row);
    // A syntax error also ends the loop, so it is checked for here. The rows read before the error
    // are already in the map by then.
    if (r.hasError())
        throw Error(QStringLiteral("ワークシートの内容を読み込めません: %1").arg(r.errorString()));
}

// Appends a text as UTF-8 XML content: ASCII goes byte by byte, the rest is
// encoded here, escapes as in appendEscaped().
static void appendEscapedUtf8(QByteArray &out, QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            // In this switch "continue" goes on to the next character, for those already written
            // as an escape, while "break" leads to the plain append below.
            switch (c) {
            case u'&': out.append("&amp;", 5); continue;
            case u'<': out.append("&lt;", 4); continue;
            case u'>': out.append("&gt;", 4); continue;
            case u'_':
                // A literal "_xHHHH_" would read back as an escape.
                if (i + 6 < n && text[i + 1] == u'x' && text[i + 6] == u'_'
                    && std::all_of(text.begin() + i + 2, text.begin() + i + 6, [](QChar h) {
                           return (h >= u'0' && h <= u'9') || (h >= u'a' && h <= u'f') || (h >= u'A' && h <= u'F');
                       })) {
                    // Escapes the underscore alone and lets the rest follow as ordinary
                    // characters: the text "_x0041_" becomes "_x005F_x0041_", which reads back as
                    // the seven characters and not as "A".
                    out.append("_x005F_", 7);
                    continue;
                }
                break;
            default:
                // XML 1.0 does not allow control characters below 0x20 except tab, LF and CR. CR
                // is escaped too, as "_x000D_", because an XML parser would turn a bare one into
                // LF.
                if (c < 0x20 && c != u'\t' && c != u'\n') {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(c));
                    out.append(buf);
                    continue;
                }
            }
            out.append(char(c));
        } else if (c < 0x800) {
            // Two bytes, 5 and 6 bits. U+00E9: 0xE9 >> 6 = 3 gives C3, and 0xE9 & 0x3F = 0x29
            // gives A9.
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            // A surrogate pair is one character beyond U+FFFF and takes four bytes. Encoding the
            // halves one by one would give invalid UTF-8, so the second half is used up here by
            // moving i on.
            const char32_t u = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
            out.append(char(0xF0 | (u >> 18)));
            out.append(char(0x80 | ((u >> 12) & 0x3F)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            // A lone surrogate has no UTF-8 form, and U+FFFE and U+FFFF are not allowed in XML, so
            // they are written as escapes. The escape is 7 characters long and fits the buffer
            // with its terminator.
            char buf[12];
            std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(c));
            out.append(buf);
        } else {
            // Three bytes, 4, 6 and 6 bits. U+3042 gives E3 81 82.
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
}

static const QByteArray &colNameUtf8(int col)
{
    // Built once, at the first call, so that writing a cell costs no string building for its
    // column. The index is the column number itself; entry 0 is empty.
    static std::vector<QByteArray> cache = [] {
        std::vector<QByteArray> v(kMaxCol + 1);
        for (int c = 1; c <= kMaxCol; ++c)
            v[size_t(c)] = columnName(c).toLatin1();
        return v;
    }();
    // qBound() keeps the index inside the table for any column number.
    return cache[size_t(qBound(0, col, kMaxCol))];
}

// Writes one row as XML, the counterpart of parseRows(). px stands directly before each element
// name, so a prefix that is not empty must include its colon. spillIfLarge() uses it for rows that
// may be read back later, so whatever a Row or Cell gains must be written here and read there.
void appendRow(QByteArray &out, const QByteArray &px, int r, const Row &row)
{
    char rn[16];
    // The row number is formatted once and used again in the reference of each cell: "12" goes
    // into r="12" and, behind the column letters, into "AB12".
    const int rl = std::snprintf(rn, sizeof rn, "%d", r);
    out.append('<').append(px).append("row r=\"", 7).append(rn, rl).append('"');
    if (row.style >= 0) {
        out.append(" s=\"", 4).append(QByteArray::number(row.style)).append('"');
        if (row.customFormat)
            out.append(" customFormat=\"1\"");
    }
    // A usable height is written as a number. One that could not be read goes back as the text it
    // had, with the height itself left negative.
    if (row.height >= 0 || !row.rawHeight.isEmpty()) {
        out.append(" ht=\"", 5);
        if (row.height >= 0)
            out.append(numberText(row.height).toLatin1());
        else
            out.append(escaped(row.rawHeight, true).toUtf8());
        out.append('"');
        if (row.customHeight)
            out.append(" customHeight=\"1\"");
    }
    out.append(row.rawAttrs.toUtf8());
    if (row.cells.empty()) {
        out.append("/>", 2);
        return;
    }
    out.append('>');
    for (const Cell &c : row.cells) {
        out.append('<').append(px).append("c r=\"", 5).append(colNameUtf8(c.col)).append(rn, rl).append('"');
        // Style 0 is what a missing attribute means, so it is left out.
        if (c.style > 0)
            out.append(" s=\"", 4).append(QByteArray::number(c.style)).append('"');
        // Numbers and blanks need no type. A raw cell has its "t" in rawAttrs already; writing a
        // second one would make the XML invalid.
        switch (c.type) {
        case CtShared: out.append(" t=\"s\"", 6); break;
        case CtInline: out.append(" t=\"inlineStr\"", 14); break;
        case CtBool: out.append(" t=\"b\"", 6); break;
        case CtError: out.append(" t=\"e\"", 6); break;
        case CtStr: out.append(" t=\"str\"", 8); break;
        default: break;
        }
        if (!c.rawAttrs.isEmpty())
            out.append(c.rawAttrs.toUtf8());
        // Without content the element is closed at once.
        if (c.type == CtBlank || (c.type == CtRaw && c.rawInner.isEmpty())) {
            out.append("/>", 2);
            continue;
        }
        out.append('>');
        if (c.type == CtRaw) {
            // rawInner is XML already and must not be escaped again.
            out.append(c.rawInner.toUtf8());
        } else if (c.type == CtInline) {
            out.append('<').append(px).append("is><", 4).append(px).append('t');
            // Spaces at the ends and line breaks may be dropped by a reader unless the element
            // asks to have them preserved.
            if (!c.v.isEmpty() && (c.v.front().isSpace() || c.v.back().isSpace() || c.v.contains(u'\n')))
                out.append(" xml:space=\"preserve\"");
            out.append('>');
            appendEscapedUtf8(out, c.v);
            out.append("</", 2).append(px).append("t></", 4).append(px).append("is>", 3);
        } else {
            out.append('<').append(px).append("v>", 2);
            appendEscapedUtf8(out, c.v);
            out.append("</", 2).append(px).append("v>", 2);
        }
        out.append("</", 2).append(px).append("c>", 2);
    }
    out.append("</", 2).append(px).append("row>", 4);
}

// ---- SheetData ---------------------------------------------------------------

int SheetData::columnStyle(int col) const
{
    // Takes the style of the first range that contains the column. -1 stands for no range;
    // newCellStyle() treats any negative result as the default style.
    for (const auto &c : cols)
        if (col >= c.min && col <= c.max)
            return c.style;
    return -1;
}

void SheetData::splitCols(int first, int last)
{
    // A range may end at the largest number the file can write ("max" of
    // 2147483647), so the column after one is counted in 64 bits.
    std::vector<ColRange> out;
    // Cuts each range at the column first and behind the column last. With 3 to 5 asked for, a
    // range 1 to 10 becomes 1 to 2, 3 to 5 and 6 to 10. Afterwards no range crosses a border of
    // [first, last], so callers can change those inside without touching the neighbours.
    for (const auto &c : cols) {
        int lo = c.min;
        for (const qint64 cut : {qint64(first), qint64(last) + 1}) {
            // A cut at the start of the range would leave an empty piece in front, so it must lie
            // beyond lo. The second cut works on what the first one left over, as lo has moved on.
            if (cut > lo && cut <= c.max) {
                ColRange part = c;
                part.min = lo;
                part.max = int(cut - 1);
                out.push_back(part);
                lo = int(cut);
            }
        }
        ColRange part = c;
        part.min = lo;
        out.push_back(part);
    }
    // Fill the gaps within [first, last] so that every column there has a range.
    std::vector<ColRange> filled;
    // next is the first column in [first, last] not yet covered. The walk needs the ranges in
    // ascending order: with 1 to 2 and 6 to 10 split for 1 to 8, next is 3 when 6 comes up, so 3
    // to 5 is added with the default values.
    qint64 next = first;
    for (const auto &c : out) {
        if (c.min > next && next <= last) {
            ColRange gap;
            gap.min = int(next);
            gap.max = std::min(c.min - 1, last);
            filled.push_back(gap);
        }
        filled.push_back(c);
        // The maximum keeps next from falling back before first when a range lies wholly to the
        // left.
        next = std::max(next, qint64(c.max) + 1);
    }
    // What remains behind the last range is filled in one piece; with no ranges at all, this is
    // the whole of [first, last].
    if (next <= last) {
        ColRange gap;
        gap.min = int(next);
        gap.max = last;
        filled.push_back(gap);
    }
    std::sort(filled.begin(), filled.end(), [](const ColRange &a, const ColRange &b) { return a.min < b.min; });
    cols = std::move(filled);
}

// ---- Styles ------------------------------------------------------------------

static const QStringList &stylesOrder()
{
    // The schema prescribes this order for the children of the style sheet. save() hands it to the
    // document along with each element it sets.
    static const QStringList o = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                                  "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
    return o;
}

// Reads styles.xml into two lists that can be extended: the cell formats as XML pieces and the
// number formats by id. A format's position in xfs is the style number that cells, rows and
// columns refer to, so entries may be appended but not moved or removed.
void Styles::load(const QByteArray &data)
{
    loaded = true;
    if (!doc.parse(QString::fromUtf8(data)))
        throw Error(QStringLiteral("書式の情報 (styles.xml) を読み込めません。"));
    const int xi = doc.find(QStringLiteral("cellXfs"));
    if (xi >= 0) {
        const QString &raw = doc.children[size_t(xi)].raw;
        QXmlStreamReader r(raw);
        r.setNamespaceProcessing(false);
        r.readNextStartElement(); // cellXfs
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                // "<" cannot stand unescaped inside a start tag, so the last one before the
                // current offset begins the element just read. After skipCurrentElement() the
                // offset is behind its end, and the piece includes any children.
                const qsizetype start = raw.lastIndexOf(u'<', r.characterOffset() - 1);
                r.skipCurrentElement();
                xfs.append(raw.mid(start, r.characterOffset() - start));
            }
        }
    }
    const int ni = doc.find(QStringLiteral("numFmts"));
    if (ni >= 0) {
        QXmlStreamReader r(doc.children[size_t(ni)].raw);
        r.setNamespaceProcessing(false);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("numFmt"))
                numFmts.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(),
                               r.attributes().value(QLatin1String("formatCode")).toString());
        }
    }
    // Style 0 must exist, because textStyleOf() and formatStyleOf() fall back to it for a number
    // that is out of range.
    if (xfs.isEmpty())
        xfs.append(QStringLiteral("<%1xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>").arg(doc.prefix));
    // One entry for each format: -1 means not yet determined, 0 not text, 1 text.
    textCache.assign(size_t(xfs.size()), -1);
}

static int xfNumFmt(const QString &xf)
{
    static const QRegularExpression re(QStringLiteral("\\snumFmtId\\s*=\\s*[\"'](\\d+)[\"']"));
    // Looks at the start tag alone, so attributes of child elements do not count. The space
    // demanded before the name keeps a longer name that merely ends in numFmtId from matching.
    // Without the attribute the result is 0.
    const auto m = re.match(xf.left(xf.indexOf(u'>') + 1));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Tells whether a cell format makes its cells text, which decides if a pasted number stays text.
// Number format 49 is the built-in "@"; a custom format with the code "@" counts as well.
bool Styles::isText(int xf)
{
    if (xf < 0 || xf >= xfs.size())
        return false;
    // A reference, so the answer is stored in the cache for the next call. The type is signed char
    // because plain char may be unsigned, and -1 would then not test as negative.
    signed char &c = textCache[size_t(xf)];
    if (c < 0) {
        const int id = xfNumFmt(xfs[xf]);
        c = (id == 49 || numFmts.value(id) == QLatin1String("@")) ? 1 : 0;
    }
    return c == 1;
}

// Appends a copy of the format xf with another number format and returns its position. The
// existing entry is left alone, since other cells may use it; fonts, fills and the rest come along
// with the copy. xf must be a valid position, which both callers see to.
int Styles::withFormat(int xf, int id)
{
    const QString x = xfs[xf];   // a copy: the list grows below
    const qsizetype tagEnd = x.indexOf(u'>') + 1;
    QString tag = x.left(tagEnd);
    tag = setAttribute(tag, QStringLiteral("numFmtId"), QString::number(id));
    tag = setAttribute(tag, QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    xfs.append(tag + x.mid(tagEnd));
    // Has to grow together with xfs, as isText() uses the same index for both.
    textCache.push_back(id == 49 ? 1 : 0);
    changed = true;
    return int(xfs.size()) - 1;
}

int Styles::textStyleOf(int xf)
{
    if (xf < 0 || xf >= xfs.size())
        xf = 0;
    if (isText(xf))
        return xf;
    // The variant made for a style is remembered, so that formatting thousands of cells of one
    // style adds a single entry to the file.
    const auto it = textVariant.constFind(xf);
    if (it != textVariant.constEnd())
        return *it;
    const int id = withFormat(xf, 49);
    textVariant.insert(xf, id);
    return id;
}

// Returns the id for a format code and registers the code if it is new. "@" and "General" have the
// built-in ids 49 and 0 and need no entry.
int Styles::formatId(const QString &code)
{
    if (code == QLatin1String("@"))
        return 49;
    if (code == QLatin1String("General"))
        return 0;
    // The new id lies above all known ones: with 164 and 170 in use it is 171, and without custom
    // formats it is 164. An entry with an id up to 163 is not reused even if its code matches.
    int top = 163;   // custom formats start at 164
    for (auto it = numFmts.constBegin(); it != numFmts.constEnd(); ++it) {
        if (it.value() == code && it.key() > 163)
            return it.key();
        top = std::max(top, it.key());
    }
    numFmts.insert(top + 1, code);
    numFmtsChanged = true;
    changed = true;
    return top + 1;
}

int Styles::formatStyleOf(int xf, const QString &code)
{
    // Text goes through textStyleOf(), so both ways of asking for it share one variant, and a
    // style that is text already is returned unchanged.
    if (code == QLatin1String("@"))
        return textStyleOf(xf);
    if (xf < 0 || xf >= xfs.size())
        xf = 0;
    const int id = formatId(code);
    if (xfNumFmt(xfs[xf]) == id)
        return xf;
    // The variant depends on the starting style as well as the number format, so both make up the
    // key.
    const auto key = qMakePair(xf, id);
    const auto it = formatVariant.constFind(key);
    if (it != formatVariant.constEnd())
        return *it;
    const int variant = withFormat(xf, id);
    formatVariant.insert(key, variant);
    return variant;
}

QByteArray Styles::save() const
{
    // The method is const, so the changes go into a copy of the document.
    XmlDoc d = doc;
    const QString px = d.prefix;
    // The number formats are written anew only if one was added; otherwise their element stays as
    // it was read. The ids are sorted so that the output does not depend on the order of the
    // container.
    if (numFmtsChanged) {
        QList<int> ids = numFmts.keys();
        std::sort(ids.begin(), ids.end());
        QString n = QStringLiteral("<%1numFmts count=\"%2\">").arg(px).arg(ids.size());
        for (int id : ids)
            n += QStringLiteral("<%1numFmt numFmtId=\"%2\" formatCode=\"%3\"/>")
                     .arg(px)
                     .arg(id)
                     .arg(escaped(numFmts.value(id), true));
        n += QStringLiteral("</%1numFmts>").arg(px);
        d.set(QStringLiteral("numFmts"), n, stylesOrder());
    }
    // The formats must be written in list order, because the position is the style number used by
    // the cells.
    QString x = QStringLiteral("<%1cellXfs count=\"%2\">").arg(px).arg(xfs.size());
    for (const QString &xf : xfs)
        x += xf;
    x += QStringLiteral("</%1cellXfs>").arg(px);
    d.set(QStringLiteral("cellXfs"), x, stylesOrder());
    return d.text().toUtf8();
}

// ---- Worksheet ------------------------------------------------------------------

Worksheet::Worksheet(Workbook *book, const QString &name) : m_book(book), m_name(name) {}
Worksheet::~Worksheet() = default;

static const QStringList &sheetOrder()
{
    // The schema prescribes this order for the children of a worksheet, and Excel may reject a
    // file that departs from it.
    static const QStringList o = {
        "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
        "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
        "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
        "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
        "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
        "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls", "webPublishItems",
        "tableParts", "extLst"};
    return o;
}

// sheetOrder() is static, so code outside this file gets the list through here.
const QStringList &worksheetChildOrder() { return sheetOrder(); }

// Parses the worksheet on first use and returns the same SheetData from then on. Rows, columns and
// merged cells move out of the XML document into their own structures; the other children remain
// in the document as text. The public methods reach the contents through here.
SheetData &Worksheet::data()
{
    if (m_data)
        return *m_data;
    if (m_foreign)
        throw Error(QStringLiteral("シート %1 はワークシートではありません。").arg(m_name));
    auto d = std::make_unique<SheetData>();
    if (!d->doc.parse(QString::fromUtf8(m_original)))
        throw Error(QStringLiteral("ワークシート %1 を読み込めません。").arg(m_name));
    // The recorded extent of the cells would be outdated after the first write outside it. The
    // element is optional.
    d->doc.set(QStringLiteral("dimension"), QString(), sheetOrder());
    const int si = d->doc.find(QStringLiteral("sheetData"));
    if (si >= 0) {
        parseRows(d->doc.children[size_t(si)].raw, d->rows);
        // The rows now live in d->rows, so their text is dropped from the document and not held
        // twice.
        d->doc.set(QStringLiteral("sheetData"), QString(), sheetOrder());
    }
    const int ci = d->doc.find(QStringLiteral("cols"));
    if (ci >= 0) {
        QXmlStreamReader r(d->doc.children[size_t(ci)].raw);
        r.setNamespaceProcessing(false);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("col")) {
                const auto a = r.attributes();
                ColRange c;
                c.min = a.value(QLatin1String("min")).toInt();
                c.max = a.value(QLatin1String("max")).toInt();
                // A range that starts before column 1 or ends before its start is skipped.
                if (c.min < 1 || c.max < c.min)
                    continue;
                if (a.hasAttribute(QLatin1String("width")))
                    c.width = a.value(QLatin1String("width")).toDouble();
                c.customWidth = a.value(QLatin1String("customWidth")) == QLatin1String("1")
                    || a.value(QLatin1String("customWidth")) == QLatin1String("true");
                if (a.hasAttribute(QLatin1String("style")))
                    c.style = a.value(QLatin1String("style")).toInt();
                c.rawAttrs = otherAttributes(a, {"min", "max", "width", "customWidth", "style"});
                d->cols.push_back(c);
            }
        }
        // columnStyle() takes the first match and splitCols() fills gaps from left to right, so
        // the ranges are put in ascending order.
        std::sort(d->cols.begin(), d->cols.end(), [](const ColRange &a, const ColRange &b) { return a.min < b.min; });
        d->doc.set(QStringLiteral("cols"), QString(), sheetOrder());
    }
    const int mi = d->doc.find(QStringLiteral("mergeCells"));
    if (mi >= 0) {
        QXmlStreamReader r(d->doc.children[size_t(mi)].raw);
        r.setNamespaceProcessing(false);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("mergeCell")) {
                const QString ref = r.attributes().value(QLatin1String("ref")).toString();
                const QStringList p = ref.split(u':');
                // Columns are x and rows are y, with both corners included: "A1:C3" becomes the
                // points (1, 1) and (3, 3). A reference that is no pair of valid cells is left
                // out.
                int r1, c1, r2, c2;
                if (p.size() == 2 && parseRef(p[0], &r1, &c1) && parseRef(p[1], &r2, &c2))
                    d->merges.append(QRect(QPoint(c1, r1), QPoint(c2, r2)));
            }
        }
        d->doc.set(QStringLiteral("mergeCells"), QString(), sheetOrder());
    }
    // The source text is given up only after everything has been read. If an exception was thrown
    // above, m_data is still empty and m_original is intact.
    m_original.clear();
    m_data = std::move(d);
    return *m_data;
}

// Rows below spillLimit are back in memory afterwards; streaming stops for
// this sheet, since its writes no longer come in ascending order.
static void unspill(SheetData &d)
{
    if (!d.spill)
        return;
    // After writing, the file position is at the end, so it has to go back before reading.
    d.spill->seek(0);
    const QString text = QStringLiteral("<sheetData>") + QString::fromUtf8(d.spill->readAll())
        + QStringLiteral("</sheetData>");
    d.spill.reset();
    // The limit must be reset, or findRow() and touchRow() would go on treating these rows as
    // streamed. The rows coming back lie below the old limit and those in memory at or above it,
    // so the two sets do not mix.
    d.spillLimit = 0;
    d.spillAllowed = false;
    parseRows(text, d.rows);
}

static Row *findRow(SheetData &d, int r)
{
    // A row below the limit is in the spill file. Even a mere look at one brings the streamed rows
    // back into memory and ends streaming for the sheet.
    if (r < d.spillLimit)
        unspill(d);
    auto it = d.rows.find(r);
    return it == d.rows.end() ? nullptr : &it->second;
}

// Returns the row and creates it if needed, where findRow() would return null. The reference
// survives the adding of other rows, but not spillIfLarge(), which may erase the row.
static Row &touchRow(SheetData &d, int r)
{
    if (r < d.spillLimit)
        unspill(d);
    return d.rows[r];
}

static int newCellStyle(SheetData &d, const Row &row, int col)
{
    // The style of a new cell comes from the row, then the column, then the default 0. A row's
    // style counts only if it is flagged as a format of its own.
    if (row.customFormat && row.style >= 0)
        return row.style;
    const int cs = d.columnStyle(col);
    return cs >= 0 ? cs : 0;
}

// Writes the lowest rows to a temporary file once kSpillAt rows are in memory, so that a long
// export does not keep growing. It erases rows, so callers use it as their last step, when they no
// longer need a Row or Cell reference. The sheet must have been loaded by data() before.
void Worksheet::spillIfLarge()
{
    SheetData &d = *m_data;
    if (!d.spillAllowed || d.rows.size() < kSpillAt)
        return;
    // The file is created at the first spill and kept. Later spills append to it, which keeps its
    // rows ascending, as a write below the limit goes through unspill() first.
    if (!d.spill) {
        d.spill = std::make_unique<QTemporaryFile>();
        if (!d.spill->open())
            throw Error(QString::fromUtf8(qxwords::CannotCreateTempFile));
    }
    QByteArray buf;
    buf.reserve(1 << 21);
    const QByteArray px = d.doc.prefix.toUtf8();
    // At 4096 rows, 3840 are written and the 256 highest remain. The count is above 0 because of
    // the check at the top.
    size_t n = d.rows.size() - kKeepRows;
    auto it = d.rows.begin();
    for (; n > 0; --n) {
        appendRow(buf, px, it->first, it->second);
        it = d.rows.erase(it);
        // Rows are collected and written in blocks of about 1 MiB, so neither the number of writes
        // nor the buffer grows with the number of rows.
        if (buf.size() > (1 << 20)) {
            if (d.spill->write(buf) < 0)
                throw Error(QString::fromUtf8(qxwords::CannotWriteTempFile));
            buf.clear();
        }
    }
    if (d.spill->write(buf) < 0)
        throw Error(QString::fromUtf8(qxwords::CannotWriteTempFile));
    // The first row still in memory. Rows below this number are in the file from now on; since
    // kKeepRows rows stay behind, the iterator is not at the end.
    d.spillLimit = it->first;
}

int Worksheet::index() const
{
    for (int i = 0; i < m_book->sheetCount(); ++i)
        if (m_book->sheet(i) == this)
            return i;
    return -1;
}

void Worksheet::setName(const QString &name)
{
    if (name == m_name)
        return;
    const QString why = checkSheetName(name);
    if (!why.isEmpty())
        throw Error(why);
    Worksheet *other = m_book->findSheet(name);
    // Finding this same sheet is no conflict.
    if (other && other != this)
        throw Error(QString::fromUtf8(qxwords::SheetNameInUse).arg(name));
    // Comes before the assignment because it needs the old name too. If it throws, the sheet keeps
    // its old name.
    m_book->renameReferences(m_name, name);
    m_name = name;
}

void Worksheet::activate() { m_book->m_active = this; }
// Stores the text as an inline string, even if it looks like a number. An existing cell keeps its
// style, and a new one takes that of its row or column. Clearing the raw parts removes a formula
// or rich text that was there before.
void Worksheet::setText(int row, int col, const QString &text)
{
    checkCell(row, col);
    SheetData &d = data();
    Row &r = touchRow(d, row);
    Cell &c = r.touch(col, newCellStyle(d, r, col));
    c.type = CtInline;
    c.v = cellText(m_book->impl(), m_name, row, col, text);
    c.rawInner.clear();
    c.rawAttrs.clear();
    // Must come last, since it may erase the very row that r and c refer to.
    spillIfLarge();
}

void Worksheet::setNumber(int row, int col, double value)
{
    checkCell(row, col);
    // Infinity and NaN have no notation in a cell, so they are refused before anything is changed.
    if (!std::isfinite(value))
        throw Error(QStringLiteral("数値として書き込めない値です。"));
    SheetData &d = data();
    Row &r = touchRow(d, row);
    Cell &c = r.touch(col, newCellStyle(d, r, col));
    c.type = CtNumber;
    c.v = numberText(value);
    c.rawInner.clear();
    c.rawAttrs.clear();
    spillIfLarge();
}

// Empties a cell but keeps its formatting. A row or cell that does not exist is not created.
void Worksheet::clearCell(int row, int col)
{
    checkCell(row, col);
    SheetData &d = data();
    Row *r = findRow(d, row);
    if (!r)
        return;
    if (Cell *c = r->find(col)) {
        c->type = CtBlank;
        c->v.clear();
        c->rawInner.clear();
        c->rawAttrs.clear();
        // A blank cell in the default style carries no information and is removed; c is invalid
        // after this. With any other style it has to stay, because it holds the format.
        if (c->style == 0)
            r->remove(col, col);
    }
}

// Puts values[i][j] into row + i, column + j. The lines may differ in length. Each position is
// checked as its turn comes, so an error at the edge of the grid leaves the cells before it
// written.
void Worksheet::writeRange(int row, int col, const QVector<QVariantList> &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariantList &line = values[i];
        for (int j = 0; j < line.size(); ++j) {
            const QVariant &v = line[j];
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
            case QMetaType::Long: case QMetaType::ULong:
                setNumber(row + i, col + j, v.toDouble());
                break;
            // Follows the same steps as setNumber(), but stores "1" or "0" under the boolean type.
            case QMetaType::Bool: {
                checkCell(row + i, col + j);
                SheetData &d = data();
                Row &r = touchRow(d, row + i);
                Cell &c = r.touch(col + j, newCellStyle(d, r, col + j));
                c.type = CtBool;
                c.v = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
                c.rawInner.clear();
                c.rawAttrs.clear();
                spillIfLarge();
                break;
            }
            default: {
                // A null or empty value clears the cell. Other types are stored as their text, and
                // a string stays text: "12" does not become a number here, unlike in pasteText().
                const QString s = v.isNull() ? QString() : v.toString();
                if (s.isEmpty())
                    clearCell(row + i, col + j);
                else
                    setText(row + i, col + j, s);
            }
            }
        }
    }
}

// Returns the content in decoded form. A missing cell, a blank one and raw content without a
// formula give a default CellValue.
CellValue Worksheet::cell(int row, int col)
{
    CellValue out;
    SheetData &d = data();
    Row *r = findRow(d, row);
    Cell *c = r ? r->find(col) : nullptr;
    if (!c)
        return out;
    switch (c->type) {
    case CtBlank: break;
    case CtNumber: out.kind = CellValue::Number; out.number = c->v.toDouble(); break;
    case CtShared: out.kind = CellValue::Text; out.text = m_book->d->sharedString(c->v.toInt()); break;
    case CtInline: out.kind = CellValue::Text; out.text = c->v; break;
    // Booleans are returned in number, as 1 or 0.
    case CtBool: out.kind = CellValue::Boolean; out.number = c->v.toInt(); break;
    case CtError: out.kind = CellValue::ErrorValue; out.text = c->v; break;
    case CtStr: out.kind = CellValue::Text; out.text = c->v; break;
    case CtRaw: {
        static const QRegularExpression fre(QStringLiteral("<(?:\\w+:)?f\\b[^>]*>(.*?)</(?:\\w+:)?f>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        const auto m = fre.match(c->rawInner);
        if (m.hasMatch()) {
            out.kind = CellValue::Formula;
            // The captured text is still XML. Reading it through the parser resolves the entities,
            // so that A1&amp;B1 comes out as A1&B1.
            QXmlStreamReader x(QStringLiteral("<f>") + m.captured(1) + QStringLiteral("</f>"));
            x.readNextStartElement();
            out.text = x.readElementText();
        }
        break;
    }
    }
    return out;
}

// Excel's reading of a pasted number: an optional sign, digits with an
// optional decimal point, an optional exponent. A value with more significant
// digits than a double keeps (15) stays text, so that no digit of the
// user's data is lost.
static bool pastedNumber(QStringView s, double *value, bool *canonical)
{
    const qsizetype n = s.size();
    // The upper limit keeps the text within the 420-byte buffer used for the conversion below.
    if (n == 0 || n > 400)
        return false;
    qsizetype i = 0;
    if (s[i] == u'+' || s[i] == u'-')
        ++i;
    // sig counts from the first digit other than 0 to the last one. Zeros are held back in
    // trailingZeros until a later digit proves them significant: "1200" gives 2, "1002" gives 1 +
    // (2 + 1) = 4, and "0.0050" gives 1.
    int digits = 0, sig = 0, trailingZeros = 0;
    bool point = false, seenNonZero = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            ++digits;
            if (c != u'0') {
                seenNonZero = true;
                sig += trailingZeros + 1;
                trailingZeros = 0;
            } else if (seenNonZero) {
                ++trailingZeros;
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            // Stops at the first character that is neither a digit nor the first point. It must
            // begin an exponent, so "1.2.3" and "12 kg" are refused below.
            break;
        }
    }
    // A sign or a point alone is no number, but ".5" and "5." are accepted.
    if (digits == 0)
        return false;
    if (i < n) {
        if (s[i] != u'e' && s[i] != u'E')
            return false;
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        // "1e" and "1e+" lack the digits of the exponent and stay text.
        if (i == n)
            return false;
        for (; i < n; ++i)
            if (s[i] < u'0' || s[i] > u'9')
                return false;
    }
    // A 16-digit card or account number stays text, while 12 followed by 18 zeros has two
    // significant digits and passes.
    if (sig > 15)
        return false;
    // Plain integers ("0", "-12", no leading zeros) are written as they came.
    if (!point && digits == n - (s[0] == u'-' ? 1 : 0) && (s[s[0] == u'-' ? 1 : 0] != u'0' || digits == 1)
        && !(digits == 1 && s[0] == u'-' && s[1] == u'0')) {
        *canonical = true;
        *value = 0; // not needed by the caller then
        // "-12" has 2 digits in 3 characters and is kept as typed. "007" has leading zeros and
        // goes on to the conversion, which yields 7; "-0" goes the same way and ends up as "0" in
        // numberText().
        return true;
    }
    // At this point the text consists of digits, signs, a point and an exponent letter, so one
    // byte for each character is enough. strtod() needs the closing zero.
    char buf[420];
    for (qsizetype k = 0; k < n; ++k)
        buf[k] = char(s[k].unicode());
    buf[n] = 0;
    char *end = nullptr;
    const double v = std::strtod(buf, &end);
    // An exponent beyond the range of a double, as in "1e999", gives infinity, and the entry stays
    // text.
    if (!std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Stores one value the way a paste does: as a number if the text reads as one, otherwise as text.
// An empty text clears the cell. pasteText() decides in the same way for a whole block.
void Worksheet::setPastedValue(int row, int col, QStringView text)
{
    checkCell(row, col);
    SheetData &d = data();
    if (text.isEmpty()) {
        clearCell(row, col);
        return;
    }
    Row &r = touchRow(d, row);
    Cell &cell = r.touch(col, newCellStyle(d, r, col));
    cell.rawInner.clear();
    cell.rawAttrs.clear();
    double num;
    bool canonical = false;
    // The style is asked first: in a cell formatted as text, "007" keeps its zeros. That is why
    // the cell, with the style inherited from its row or column, is made before the type is
    // chosen.
    if (!m_book->d->styles.isText(cell.style) && pastedNumber(text, &num, &canonical)) {
        cell.type = CtNumber;
        cell.v = canonical ? text.toString() : numberText(num);
    } else {
        cell.type = CtInline;
        cell.v = cellText(m_book->impl(), m_name, row, col, text);
    }
    spillIfLarge();
}

// Spreads clipboard text over the cells from (row, col): tabs separate columns, line breaks
// separate rows. Returns the number of lines used, so "a", tab, "b", CR LF, "c", CR LF gives 2, as
// a final line break starts no further line; an empty text gives 0. Cells are written while
// parsing, so an error at the edge of the sheet leaves the earlier ones in place.
int Worksheet::pasteText(int row, int col, const QString &text)
{
    checkCell(row, col);
    SheetData &d = data();
    Styles &styles = m_book->d->styles;
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    qsizetype i = 0;
    int r = row, c = col, rowsUsed = 0;
    // The row of the current line, looked up once for each line. Null means that the line has no
    // row yet.
    Row *cur = nullptr;
    QString quoted;
    while (i < n) {
        // One field: a view into the text, or the unquoted copy of a quoted one.
        QStringView field;
        // Only a quote at the very start of a field opens a quoted one, in which tabs and line
        // breaks are content. Without a closing quote, the field runs to the end of the text.
        if (p[i] == u'"') {
            quoted.clear();
            ++i;
            while (i < n) {
                if (p[i] == u'"') {
                    // Two quotes inside a quoted field stand for one: "a""b" gives a"b.
                    if (i + 1 < n && p[i + 1] == u'"') {
                        quoted += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n') {
                    ++i; // a line break inside a cell is LF
                    continue;
                }
                quoted += p[i++];
            }
            // Text after the closing quote belongs to the field as it stands.
            while (i < n && p[i] != u'\t' && p[i] != u'\n' && p[i] != u'\r')
                quoted += p[i++];
            // The view points into quoted, so it is good until the next quoted field clears that
            // string.
            field = quoted;
        } else {
            const qsizetype s = i;
            while (i < n && p[i] != u'\t' && p[i] != u'\n' && p[i] != u'\r')
                ++i;
            // No copy is made for a plain field; the view refers to the pasted text itself.
            field = QStringView(p + s, i - s);
        }
        if (c > kMaxCol || r > kMaxRow)
            throw Error(QStringLiteral("貼り付け先がワークシートの範囲を超えています。"));
        // An empty line also gets here with an empty field, so its row is created and counted.
        if (!cur) {
            cur = &touchRow(d, r);
            rowsUsed = r - row + 1;
        }
        // An empty field empties an existing cell, which keeps its style, and creates none where
        // there was none.
        if (field.isEmpty()) {
            if (Cell *cell = cur->find(c)) {
                cell->type = CtBlank;
                cell->v.clear();
                cell->rawInner.clear();
                cell->rawAttrs.clear();
            }
        } else {
            Cell &cell = cur->touch(c, newCellStyle(d, *cur, c));
            cell.rawInner.clear();
            cell.rawAttrs.clear();
            double num;
            bool canonical = false;
            if (!styles.isText(cell.style) && pastedNumber(field, &num, &canonical)) {
                cell.type = CtNumber;
                cell.v = canonical ? field.toString() : numberText(num);
            } else {
                cell.type = CtInline;
                cell.v = cellText(m_book->impl(), m_name, r, c, field);
            }
        }
        // The text ended with the field, without a separator behind it.
        if (i >= n)
            break;
        if (p[i] == u'\t') {
            ++i;
            ++c;
            continue;
        }
        // End of the line: CR LF, LF or CR.
        if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        ++i;
        ++r;
        c = col;
        // Must be reset before the spill below, which may erase the row it points to.
        cur = nullptr;
        spillIfLarge();
    }
    spillIfLarge();
    return rowsUsed;
}

// Moves the relative cell references of a formula by (dr, dc), as a copy
// does: "$" parts stay, text in quotes stays, function names stay; a
// reference moved off the sheet becomes #REF!.
static QString shiftFormula(const QString &f, int dr, int dc)
{
    if (dr == 0 && dc == 0)
        return f;
    QString out;
    out.reserve(f.size() + 8);
    const qsizetype n = f.size();
    // The characters that can be part of a name. They decide where a token starts and whether
    // something that looks like a cell reference is only a piece of a longer name.
    auto identChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\'; };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            // A text, or a quoted sheet name: copied as it is.
            const qsizetype start = i++;
            while (i < n) {
                if (f[i] == c) {
                    // A doubled quote belongs to the quoted text and does not end it.
                    if (i + 1 < n && f[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out += QStringView(f).mid(start, i - start);
            continue;
        }
        // A reference can begin only with a letter or "$" that does not continue a name or number.
        // In "1E5" the E follows a digit, so it is copied and not read as column E, row 5.
        if (!(c == u'$' || c.isLetter()) || (i > 0 && identChar(f[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        // Try $?COL$?ROW at a token start, not followed by a name character or "(".
        qsizetype j = i;
        const bool absCol = f[j] == u'$';
        if (absCol)
            ++j;
        const qsizetype colStart = j;
        // Three letters are enough for the last column, XFD.
        while (j < n && j - colStart < 3 && f[j].isLetter() && f[j].unicode() < 128)
            ++j;
        const qsizetype colLen = j - colStart;
        bool absRow = false;
        if (j < n && f[j] == u'$') {
            absRow = true;
            ++j;
        }
        const qsizetype rowStart = j;
        while (j < n && f[j].isDigit())
            ++j;
        const qsizetype rowLen = j - rowStart;
        // LOG10( shows why this is needed: LOG is a valid column (8509) and 10 a valid row, and
        // only the bracket reveals the function.
        const bool followed = j < n && (identChar(f[j]) || f[j] == u'(');
        int col = 0, row = 0;
        // The last row has seven digits, so a longer number is no row, and toInt() cannot
        // overflow.
        if (colLen > 0 && rowLen > 0 && rowLen <= 7 && !followed) {
            for (qsizetype k = colStart; k < colStart + colLen; ++k)
                col = col * 26 + (f[k].toUpper().unicode() - u'A' + 1);
            row = QStringView(f).mid(rowStart, rowLen).toInt();
        }
        if (col < 1 || col > kMaxCol || row < 1 || row > kMaxRow) {
            // Not a reference: copy the whole name so its tail is not taken for one.
            qsizetype k = i + 1;
            while (k < n && identChar(f[k]))
                ++k;
            out += QStringView(f).mid(i, k - i);
            i = k;
            continue;
        }
        // Parts marked with "$" stay where they are. Moved by one row and one column, "A1+$B$2"
        // becomes "B2+$B$2". A1 moved up by one row would be in row 0 and becomes #REF!.
        const int newCol = absCol ? col : col + dc;
        const int newRow = absRow ? row : row + dr;
        if (newCol < 1 || newCol > kMaxCol || newRow < 1 || newRow > kMaxRow) {
            out += QStringLiteral("#REF!");
        } else {
            if (absCol)
                out += u'$';
            out += columnName(newCol);
            if (absRow)
                out += u'$';
            out += QString::number(newRow);
        }
        i = j;
    }
    return out;
}

// The formula of a copied cell, moved by (dr, dc). A cell that shares its
// formula with others gets the formula written out, since the copy does not
// share it. Returns false when the formula cannot be rebuilt (a shared
// formula whose first cell was not found); the cell then keeps its value.
static bool moveFormula(SheetData &d, Cell &c, int row, int dr, int dc)
{
    // The groups are the tag with its prefix (1), the attributes (2) and the formula text (4). A
    // self-closing <f/>, as used by cells that share a formula, has an empty text.
    static const QRegularExpression fre(QStringLiteral("<((?:\\w+:)?f)\\b([^>]*?)(/>|>(.*?)</(?:\\w+:)?f>)"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const auto m = fre.match(c.rawInner);
    if (!m.hasMatch())
        return true;
    QString attrs = m.captured(2);
    // Reads one attribute from attrs as it is at the time of the call, and gives an empty string
    // if it is missing. The expressions are compiled once for each name.
    auto attr = [&](const char *name) {
        static QHash<QString, QRegularExpression> cache;
        const QString key = QLatin1String(name);
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.insert(key, QRegularExpression(QStringLiteral("\\s%1=\"([^\"]*)\"").arg(key)));
        const auto a = it->match(attrs);
        return a.hasMatch() ? a.captured(1) : QString();
    };
    QXmlStreamReader x(QStringLiteral("<f>") + m.captured(4) + QStringLiteral("</f>"));
    x.readNextStartElement();
    QString text = x.readElementText();
    const QString tag = m.captured(1);
    if (attr("t") == QLatin1String("shared")) {
        // The cell that defines a shared formula has "ref" and the text; the others name the group
        // by "si" alone and take their formula from it.
        if (attr("ref").isEmpty()) {
            // Find the first cell of the group and move its formula here.
            const QString si = attr("si");
            bool found = false;
            for (auto &[rn, r] : d.rows) {
                for (Cell &o : r.cells) {
                    const auto om = fre.match(o.rawInner);
                    if (!om.hasMatch() || !om.captured(2).contains(QStringLiteral("ref=\""))
                        || !om.captured(2).contains(QStringLiteral("si=\"%1\"").arg(si)))
                        continue;
                    QXmlStreamReader ox(QStringLiteral("<f>") + om.captured(4) + QStringLiteral("</f>"));
                    ox.readNextStartElement();
                    // First gives the formula the source cell had. c.col is already the new
                    // column, so row - dr and c.col - dc lead back to the source. Example: B1
                    // holds A1, and B3, which shares it, is copied to D5 with dr = dc = 2. The
                    // shift is 5 - 2 - 1 = 2 rows and 4 - 2 - 2 = 0 columns, giving A3; the common
                    // shift below then makes it C5.
                    text = shiftFormula(ox.readElementText(), row - dr - rn, c.col - dc - o.col);
                    found = true;
                    break;
                }
                if (found)
                    break;
            }
            if (!found)
                return false;
        }
        // Without the attributes, the copy is an ordinary formula that belongs to no group.
        attrs.clear();
    } else if (attr("t") == QLatin1String("array")) {
        const QStringList p = attr("ref").split(u':');
        int r1, c1, r2, c2;
        // An array formula names the range it fills, which has to move along with the cell.
        if (p.size() == 2 && parseRef(p[0], &r1, &c1) && parseRef(p[1], &r2, &c2))
            attrs = QStringLiteral(" t=\"array\" ref=\"%1%2:%3%4\"")
                        .arg(columnName(c1 + dc)).arg(r1 + dr).arg(columnName(c2 + dc)).arg(r2 + dr);
    }
    // The text was decoded by the parser, so it is escaped again here. Only the <f> element is
    // replaced; a stored result next to it remains in rawInner.
    const QString moved = u'<' + tag + attrs + u'>' + escaped(shiftFormula(text, dr, dc)) + QStringLiteral("</") + tag + u'>';
    c.rawInner.replace(m.capturedStart(), m.capturedLength(), moved);
    return true;
}

// Copies cells with styles, formulas, row heights and merged ranges to a place of the same size.
// All corners, including the far one of the target, are checked before anything changes; a range
// whose end lies before its start copies nothing.
void Worksheet::copyRange(int top, int left, int bottom, int right, int destRow, int destCol)
{
    checkCell(top, left);
    checkCell(bottom, right);
    checkCell(destRow, destCol);
    if (bottom < top || right < left)
        return;
    const int h = bottom - top + 1, w = right - left + 1;
    checkCell(destRow + h - 1, destCol + w - 1);
    SheetData &d = data();

    // The source is copied out completely before the first write, so source and target may
    // overlap.
    struct SrcRow { bool exists; double height; QString rawHeight; bool customHeight; std::vector<Cell> cells; };
    std::vector<SrcRow> src(size_t(h), SrcRow{false, -1, QString(), false, {}});
    for (int k = 0; k < h; ++k) {
        if (Row *r = findRow(d, top + k)) {
            SrcRow &s = src[size_t(k)];
            s.exists = true;
            s.height = r->height;
            s.rawHeight = r->rawHeight;
            s.customHeight = r->customHeight;
            for (const Cell &c : r->cells)
                if (c.col >= left && c.col <= right)
                    s.cells.push_back(c);
        }
    }
    for (int k = 0; k < h; ++k) {
        const SrcRow &s = src[size_t(k)];
        // A row missing in the source creates none in the target. If the target row exists,
        // though, its cells in the range are removed and its height is reset, as a copy of an
        // empty row would do.
        Row *r = s.exists ? &touchRow(d, destRow + k) : findRow(d, destRow + k);
        if (!r)
            continue;
        r->remove(destCol, destCol + w - 1);
        // The height belongs to the whole row, so it changes even if only some of the columns are
        // copied.
        r->height = s.height;
        r->rawHeight = s.rawHeight;
        r->customHeight = s.customHeight;
        for (Cell c : s.cells) {
            // Has to happen before moveFormula(), which expects the cell at its new column.
            c.col += destCol - left;
            if (c.type == CtRaw && c.hasFormula()) {
                m_book->d->formulasMoved = true;
                if (!moveFormula(d, c, destRow + k, destRow - top, destCol - left)) {
                    // Keep what the cell showed.
                    static const QRegularExpression vre(QStringLiteral("<(?:\\w+:)?v>(.*?)</(?:\\w+:)?v>"),
                                                        QRegularExpression::DotMatchesEverythingOption);
                    const auto vm = vre.match(c.rawInner);
                    // Falls back to the stored result: the <v> element is kept whole and the
                    // formula dropped. Without a stored result the cell has no content.
                    c.rawInner = vm.hasMatch() ? vm.captured() : QString();
                }
            }
            // The cell is replaced as a whole, including its style, so the default style passed
            // here has no effect.
            Cell &t = r->touch(c.col, 0);
            t = std::move(c);
        }
    }

    // As in data(), x is the column and y the row.
    const QRect srcRect(QPoint(left, top), QPoint(right, bottom));
    const QRect dstRect(QPoint(destCol, destRow), QPoint(destCol + w - 1, destRow + h - 1));
    // Collected before the target is cleared, because in an overlap that step may remove merges of
    // the source. Only merges lying wholly inside the source are copied.
    QList<QRect> inside;
    for (const QRect &m : d.merges)
        if (srcRect.contains(m))
            inside.append(m.translated(destCol - left, destRow - top));
    // A merged range that merely touches the target goes as well; left in place, it could overlap
    // a copied one, which the file format does not allow.
    d.merges.erase(std::remove_if(d.merges.begin(), d.merges.end(),
                                  [&](const QRect &m) { return m.intersects(dstRect); }),
                   d.merges.end());
    d.merges += inside;

    // A copy straight up or down stays in the same columns, which have their widths already.
    if (destCol != left) {
        std::vector<ColRange> widths;
        for (int c = left; c <= right; ++c) {
            ColRange info;
            for (const auto &cr : d.cols)
                if (c >= cr.min && c <= cr.max)
                    info = cr;
            // Entry i describes column left + i, with default values if no range covers it. The
            // list is made before splitCols() rebuilds d.cols.
            widths.push_back(info);
        }
        d.splitCols(destCol, destCol + w - 1);
        for (auto &cr : d.cols) {
            if (cr.min >= destCol && cr.max <= destCol + w - 1) {
                // After the split every range here is one column wide or
                // lies in a stretch with the same source; take column by column.
                const ColRange &s = widths[size_t(cr.min - destCol)];
                cr.width = s.width;
                cr.customWidth = s.customWidth;
                cr.style = s.style;
                cr.rawAttrs = s.rawAttrs;
            }
        }
    }
    spillIfLarge();
}

// Excel stores a width in characters plus the cell padding, in units of the
// default font's digit width (7 pixels for the default font, 5 of padding).
static double storedWidth(double chars)
{
    // For 10 characters: (70 + 5) / 7 = 10.714, times 256 is 2742.86, cut to 2742, and divided by
    // 256 gives 10.7109375.
    return std::trunc((chars * 7 + 5) / 7 * 256) / 256;
}

static double shownWidth(double stored)
{
    // The reverse of storedWidth(). Rounding to two decimals makes up for the fraction cut off
    // there: 10.7109375 gives 9.9967 and is shown as 10.
    return std::trunc((stored * 7 - 5) / 7 * 100 + 0.5) / 100;
}

void Worksheet::setColumnWidth(int col, double width)
{
    // Row 1 is valid in any case, so this checks the column alone.
    checkCell(1, col);
    // -1 is the one negative value allowed; it takes the width away again, and columnWidth()
    // returns -1 for it.
    if (width > 255 || (width < 0 && width != -1))
        throw Error(QStringLiteral("列幅は 0 ～ 255 の範囲で指定して下さい。"));
    SheetData &d = data();
    // Gives the column a range of its own, so that the others in its former range keep their
    // width.
    d.splitCols(col, col);
    for (auto &c : d.cols) {
        if (c.min == col && c.max == col) {
            c.width = width < 0 ? -1 : storedWidth(width);
            c.customWidth = width >= 0;
        }
    }
}

double Worksheet::columnWidth(int col) const
{
    // data() may have to load the sheet first, which is why the const is cast away. The result is
    // -1 if no range covers the column or its range has no width.
    auto *self = const_cast<Worksheet *>(this);
    for (const auto &c : self->data().cols)
        if (col >= c.min && col <= c.max)
            return c.width < 0 ? -1 : shownWidth(c.width);
    return -1;
}

void Worksheet::setColumnTextFormat(int firstCol, int lastCol)
{
    setColumnNumberFormat(firstCol, lastCol, QStringLiteral("@"));
}

void Worksheet::setColumnNumberFormat(int firstCol, int lastCol, const QString &code)
{
    checkCell(1, firstCol);
    checkCell(1, lastCol);
    SheetData &d = data();
    Styles &st = m_book->d->styles;
    // The cells of streamed rows need the new style too, so they have to be in memory first.
    unspill(d);
    d.splitCols(firstCol, lastCol);
    // The style of the range is meant for cells created later, which inherit it through
    // newCellStyle(). After the split the ranges inside the limits cover the columns asked for and
    // no others.
    for (auto &c : d.cols)
        if (c.min >= firstCol && c.max <= lastCol)
            c.style = st.formatStyleOf(c.style < 0 ? 0 : c.style, code);
    // Existing cells carry their own style and do not follow the column, so they are changed one
    // by one. Each variant keeps the cell's other formatting.
    for (auto &[rn, row] : d.rows)
        for (Cell &c : row.cells)
            if (c.col >= firstCol && c.col <= lastCol)
                c.style = st.formatStyleOf(c.style, code);
}

void Worksheet::setRowNumberFormat(int firstRow, int lastRow, const QString &code)
{
    checkCell(firstRow, 1);
    checkCell(lastRow, 1);
    SheetData &d = data();
    Styles &st = m_book->d->styles;
    for (int r = firstRow; r <= lastRow; ++r) {
        // Creates rows that do not exist yet, since the format has to be stored somewhere.
        Row &row = touchRow(d, r);
        row.style = st.formatStyleOf(row.style < 0 ? 0 : row.style, code);
        // Without this flag newCellStyle() would ignore the row's style, and appendRow() would not
        // mark it as a custom format.
        row.customFormat = true;
        for (Cell &c : row.cells)
            c.style = st.formatStyleOf(c.style, code);
    }
}

void Worksheet::setRowTextFormat(int firstRow, int lastRow)
{
    setRowNumberFormat(firstRow, lastRow, QStringLiteral("@"));
}

double Worksheet::rowHeight(int row)
{
    // Does not create the row; one that does not exist gives -1.
    Row *r = findRow(data(), row);
    return r ? r->height : -1;
}

QList<QRect> Worksheet::mergedRanges() const
{
    // In each QRect x is the column and y the row, counted from 1 with both corners included.
    return const_cast<Worksheet *>(this)->data().merges;
}

// Edits the text of the sheet views directly. Without a <selection> element cell A1 is selected,
// and without topLeftCell the view starts at the top left. A sheet without views is left as it is.
void Worksheet::selectA1()
{
    SheetData &d = data();
    const int vi = d.doc.find(QStringLiteral("sheetViews"));
    if (vi < 0)
        return;
    QString &raw = d.doc.children[size_t(vi)].raw;
    static const QRegularExpression sel(QStringLiteral("<(?:\\w+:)?selection\\b[^>]*/>"));
    static const QRegularExpression view(QStringLiteral("<(?:\\w+:)?sheetView\\b[^>]*>"));
    raw.remove(sel);
    // Matched after the selections are gone, because its positions must fit the changed text. The
    // word boundary in the expression keeps the enclosing <sheetViews> from matching.
    const auto m = view.match(raw);
    if (m.hasMatch())
        raw.replace(m.capturedStart(), m.capturedLength(),
                    removeAttribute(m.captured(), QStringLiteral("topLeftCell")));
}

// Returns an empty string if the name can be used, otherwise the message for the user. Whether
// another sheet has the name already is checked in setName().
QString checkSheetName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("シート名が入力されていません。");
    // Counts UTF-16 code units, so a character outside the basic plane counts as two.
    if (name.size() > 31)
        return QStringLiteral("シート名は 31 文字以内で指定して下さい。");
    for (const QChar c : name)
        if (QStringLiteral(":\\/?*[]").contains(c))
            return QStringLiteral("シート名に次の文字は使えません: : \\ / ? * [ ]");
    // Formulas put apostrophes around sheet names; inside a name they are allowed.
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("シート名の先頭と末尾にアポストロフィは使えません。");
    // Excel keeps this name for itself, in any mix of upper and lower case.
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("シート名 \"History\" は予約されています。");
    return QString();
}

} // namespace xlsx
