#include "data/excel/xlsresult.h"

#include "data/excel/fxlssql.h"
#include "data/grid/qxdbgrid_model.h"

#include "platform/base/qxwords.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/sql/qxsub_text.h"
#include "platform/xlsx/xlsx.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <QDate>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace xlsout {

namespace {

// How the values of a column go into cells. Only the number types become
// numbers (by Excel's reading of a pasted number, so a value with more
// digits than a double keeps stays text); floats keep every digit they
// need; dates and times become date cells with a date format; every other
// type is formatted "@" and keeps its text exactly ("0012" of a citext,
// "007" of an enum, "0011" of a bit string, "t" of a boolean).
enum class CellKind { Text, Number, Float, Date, Time, DateTime };

CellKind cellKindOf(unsigned typeOid)
{
    switch (typeOid) {
    case 20: case 21: case 23: case 26:   // int8, int2, int4, oid
    case 1700:                            // numeric
        return CellKind::Number;
    case 700: case 701:                   // float4, float8
        return CellKind::Float;
    case 1082:                            // date
        return CellKind::Date;
    case 1083:                            // time (timetz stays text: its offset has no place in a cell)
        return CellKind::Time;
    case 1114: case 1184:                 // timestamp, timestamptz (the session's clock reading)
        return CellKind::DateTime;
    default:
        return CellKind::Text;
    }
}

QString formatOf(CellKind k)
{
    switch (k) {
    case CellKind::Text: return QStringLiteral("@");
    case CellKind::Date: return QStringLiteral("yyyy/mm/dd");
    case CellKind::Time: return QStringLiteral("hh:mm:ss");
    case CellKind::DateTime: return QStringLiteral("yyyy/mm/dd hh:mm:ss");
    default: return QString();
    }
}

// Reads `n` digits at `p`; -1 when they are not all digits.
int digitsAt(QStringView s, qsizetype p, int n)
{
    if (p + n > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[p + i];
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// "HH:MM:SS[.ffffff]" from `p` to the end or a zone offset: the fraction of
// a day; false for anything else (24:00:00 included).
bool parseClock(QStringView s, qsizetype p, double *dayFraction)
{
    const int h = digitsAt(s, p, 2), m = digitsAt(s, p + 3, 2), sec = digitsAt(s, p + 6, 2);
    if (h < 0 || m < 0 || sec < 0 || s[p + 2] != u':' || s[p + 5] != u':' || h > 23 || m > 59 || sec > 59)
        return false;
    qsizetype i = p + 8;
    double frac = 0, scale = 0.1;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        const qsizetype start = i;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, scale /= 10)
            frac += (s[i].unicode() - u'0') * scale;
        if (i == start)
            return false;
    }
    // A zone offset (timestamptz) is the session's: the clock reading stays.
    if (i < s.size() && s[i] != u'+' && s[i] != u'-')
        return false;
    *dayFraction = ((h * 60.0 + m) * 60.0 + sec + frac) / 86400.0;
    return true;
}

// An ISO date ("YYYY-MM-DD", the server's default output) as Excel's day
// number; false outside the days Excel shows without its 1900 leap-year
// quirk (1900-03-01 to 9999-12-31), for BC dates and for infinity.
bool parseDate(QStringView s, double *days)
{
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || s[4] != u'-' || s[7] != u'-')
        return false;
    const QDate date(y, mo, d);
    if (!date.isValid() || date < QDate(1900, 3, 1))
        return false;
    *days = double(QDate(1899, 12, 30).daysTo(date));
    return true;
}

// Writes one value; false when it is to be written as text.
bool writeTyped(xlsx::Worksheet *sheet, int row, int col, CellKind k, const QString &v)
{
    double days = 0, frac = 0;
    switch (k) {
    case CellKind::Number:
        sheet->setPastedValue(row, col, v);
        return true;
    case CellKind::Float: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        sheet->setNumber(row, col, d);
        return true;
    }
    case CellKind::Date:
        if (v.size() != 10 || !parseDate(v, &days))
            return false;
        sheet->setNumber(row, col, days);
        return true;
    case CellKind::Time:
        if (!parseClock(v, 0, &frac))
            return false;
        sheet->setNumber(row, col, frac);
        return true;
    case CellKind::DateTime:
        if (v.size() < 19 || v[10] != u' ' || !parseDate(QStringView(v).left(10), &days) || !parseClock(v, 11, &frac))
            return false;
        sheet->setNumber(row, col, days + frac);
        return true;
    default:
        return false;
    }
}

// A text value: line breaks as a cell holds them (LF).
QString cellTextOf(const QString &value)
{
    if (!value.contains(u'\r'))
        return value;
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return v;
}

// The column width a field asks for, in characters (1 to 255).
int displayWidth(const TqxGridModel &model, int field)
{
    const QString name = model.FieldName(field);
    int w = 10;
    const auto &fields = model.Store().fields();
    const int mod = field < fields.size() ? fields.at(field).typeMod : -1;
    switch (model.Kind(field)) {
    case pg::FieldKind::String: w = mod > 4 ? mod - 4 : 20; break;
    case pg::FieldKind::Integer: w = 11; break;
    case pg::FieldKind::LargeInt: w = 20; break;
    case pg::FieldKind::Float:
    case pg::FieldKind::Numeric: w = mod > 4 ? ((mod - 4) >> 16) + 2 : 15; break;
    case pg::FieldKind::Boolean: w = 5; break;
    case pg::FieldKind::Date: w = 10; break;
    case pg::FieldKind::Time: w = 8; break;
    case pg::FieldKind::DateTime: w = 19; break;
    case pg::FieldKind::Uuid: w = 36; break;
    default: w = 20; break;
    }
    w = std::max<int>(w, name.size());
    return std::clamp(w, 1, 255);
}

void checkFits(const ResultTarget &t, int fields, qint64 records)
{
    const int titles = t.title == tmNone ? 0 : 1;
    const qint64 lastRow = t.horizontal ? qint64(t.row) + fields - 1 : qint64(t.row) + titles + records - 1;
    const qint64 lastCol = t.horizontal ? qint64(t.col) + titles + records - 1 : qint64(t.col) + fields - 1;
    if (lastCol > MaxCols)
        throw qxui::Error(QStringLiteral("Excelの最大列数を超えているため、出力できません。"));
    if (lastRow > MaxRows)
        throw qxui::Error(QString::fromUtf8(qxwords::ExcelRowLimit));
}

// The workbook and sheet to write into, after the template and sheet rules.
std::unique_ptr<xlsx::Workbook> openTarget(const ResultTarget &t, xlsx::Worksheet *&sheet)
{
    std::unique_ptr<xlsx::Workbook> book;
    if (!t.form.isEmpty() && QFileInfo(t.form).isFile()) {
        book = xlsx::Workbook::open(t.form);
        if (!t.sheet.isEmpty()) {
            sheet = book->findSheet(t.sheet);
            if (!sheet)
                sheet = book->addSheet(CleanSheetName(t.sheet, [&](const QString &n) { return book->findSheet(n); }));
        } else {
            sheet = book->activeSheet();
        }
    } else {
        book = std::make_unique<xlsx::Workbook>();
        sheet = book->activeSheet();
        if (!t.sheet.isEmpty())
            sheet->setName(CleanSheetName(t.sheet));
    }
    sheet->activate();
    return book;
}

} // namespace

QString CleanSheetName(const QString &name, const std::function<bool(const QString &)> &taken)
{
    QString s;
    for (QChar c : name)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            s += c;
    // an apostrophe may not stand at either end
    while (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    if (s.trimmed().isEmpty())
        s = QStringLiteral("Sheet");
    if (s.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        s += QLatin1Char('_');
    s = s.left(31);
    if (!taken || !taken(s))
        return s;
    for (int n = 1;; ++n) {
        const QString num = n < 100 ? QString::number(n).rightJustified(2, QLatin1Char('0')) : QString::number(n);
        const QString c = s.left(31 - num.size()) + num;
        if (!taken(c))
            return c;
    }
}

Outcome WriteResult(TqxGridModel &model, const ResultTarget &t, const std::function<QString(int)> &comment,
                    qint64 rowCount)
{
    const int fields = model.columnCount();
    const int records = model.rowCount();
    checkFits(t, fields, std::max<qint64>(rowCount, records));

    xlsx::Worksheet *sheet = nullptr;
    std::unique_ptr<xlsx::Workbook> book = openTarget(t, sheet);
    const int R = t.row, C = t.col;
    const int titles = t.title == tmNone ? 0 : 1;

    std::vector<CellKind> kinds(size_t(std::max(0, fields)));
    const auto &defs = model.Store().fields();
    for (int i = 0; i < fields; ++i)
        kinds[size_t(i)] = i < defs.size() ? cellKindOf(defs.at(i).typeOid) : CellKind::Text;

    // titles and formats
    for (int i = 0; i < fields; ++i) {
        const QString title = t.title == tmComment && comment ? comment(i) : model.FieldName(i);
        const QString format = formatOf(kinds[size_t(i)]);
        if (!t.horizontal) {
            if (titles)
                sheet->setText(R, C + i, title);
            sheet->setColumnWidth(C + i, displayWidth(model, i));
            if (!format.isEmpty())
                sheet->setColumnNumberFormat(C + i, C + i, format);
        } else {
            if (titles)
                sheet->setText(R + i, C, title);
            if (!format.isEmpty())
                sheet->setRowNumberFormat(R + i, R + i, format);
        }
    }
    if (t.horizontal)
        sheet->setColumnWidth(1, 20);

    // data, a cell at a time by its column's kind
    for (int r = 0; r < records; ++r) {
        for (int f = 0; f < fields; ++f) {
            const int row = t.horizontal ? R + f : R + titles + r;
            const int col = t.horizontal ? C + titles + r : C + f;
            const QString v = model.IsNull(r, f) ? QString() : model.ValueText(r, f);
            if (v.isEmpty()) {
                sheet->clearCell(row, col);   // what a template held there goes
                continue;
            }
            const CellKind k = kinds[size_t(f)];
            if (k == CellKind::Text || !writeTyped(sheet, row, col, k, v))
                sheet->setText(row, col, cellTextOf(v));
        }
        if ((r & 4095) == 4095) {
            qxui::setProgress(r + 1, records);
            if (qxui::escapePressed())
                return Outcome::Cancelled;
        }
    }
    if (qxui::escapePressed())
        return Outcome::Cancelled;
    sheet->selectA1();
    book->saveAs(t.file);
    const QStringList cut = book->cutCells();
    if (!cut.isEmpty())
        qxui::Dialogs::message(QStringLiteral("%1 個のセルは長すぎるため %2 文字で切り詰めました（%3 など）。")
                                   .arg(cut.size())
                                   .arg(xlsx::MaxCellText)
                                   .arg(cut.first()),
                               QMessageBox::Warning);
    return Outcome::Written;
}

void WriteRows(const QString &path, const QStringList &headers, int count, const std::function<QStringList(int)> &cells,
               bool skipEmpty, const std::function<void(xlsx::Worksheet &)> &setup)
{
    xlsx::Workbook book;
    xlsx::Worksheet *sheet = book.activeSheet();
    if (setup)
        setup(*sheet);
    for (int c = 0; c < headers.size(); ++c)
        sheet->setText(1, c + 1, headers.at(c));
    for (int r = 0; r < count; ++r) {
        const QStringList row = cells(r);
        for (int c = 0; c < row.size(); ++c)
            if (!skipEmpty || !row.at(c).isEmpty())
                sheet->setText(r + 2, c + 1, row.at(c));
    }
    book.saveAs(path);
}

} // namespace xlsout
