// The workbook reader and writer, as the report writer uses a template: the
// input is the file. Each sheet is read, a range copied over the columns and
// rows a template may describe, a text and a number written, a sheet added
// and written, and the workbook saved and opened again: it has the same
// sheets, and every cell of the range reads back as it was before the save.
#include "fuzz_common.h"

#include "platform/xlsx/xlsx.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int Rows = 8, Cols = 8;

bool sameCell(const xlsx::CellValue &a, const xlsx::CellValue &b)
{
    return a.kind == b.kind && a.text == b.text
        && (a.number == b.number || (std::isnan(a.number) && std::isnan(b.number)));
}

QVector<xlsx::CellValue> cells(xlsx::Worksheet *s)
{
    QVector<xlsx::CellValue> v;
    for (int r = 1; r <= Rows; ++r)
        for (int c = 1; c <= Cols; ++c)
            v << s->cell(r, c);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = fuzz::inputFile(data, size, QStringLiteral("in.xlsx"));
    const QString out = fuzz::privateHome() + QStringLiteral("/out.xlsx");
    // What is written: the input's last bytes as a text (any character,
    // control characters included) and as a number.
    const size_t tail = size < 24 ? size : 24;
    const QString text = fuzz::text(data + size - tail, tail);
    double number = 0;
    if (size >= sizeof number)
        std::memcpy(&number, data + size - sizeof number, sizeof number);
    if (!std::isfinite(number))
        number = double(size);

    std::unique_ptr<xlsx::Workbook> book;
    try {
        book = xlsx::Workbook::open(in);
    } catch (const xlsx::Error &) {
        return 0;
    }
    QStringList names;
    QVector<QVector<xlsx::CellValue>> before;
    try {
        for (int i = 0; i < book->sheetCount(); ++i) {
            xlsx::Worksheet *s = book->sheet(i);
            for (int r = 1; r <= 4; ++r)
                s->rowHeight(r);
            s->columnWidth(1);
            s->copyRange(1, 1, 3, 3, 5, 2);
            s->mergedRanges();
            s->setText(Rows, 1, text);
            s->setNumber(Rows, 2, number);
        }
        xlsx::Worksheet *added = book->addSheet();
        added->setText(1, 1, text);
        added->setNumber(2, 1, number);
        for (int i = 0; i < book->sheetCount(); ++i)
            before << cells(book->sheet(i));
        names = book->sheetNames();
        book->saveAs(out);
    } catch (const xlsx::Error &) {
        // A template that cannot be worked on or saved is refused with a
        // message; that is all that is asked of it.
        return 0;
    }
    std::unique_ptr<xlsx::Workbook> back = xlsx::Workbook::open(out);
    FUZZ_CHECK(back->sheetNames() == names);
    for (int i = 0; i < back->sheetCount(); ++i) {
        const QVector<xlsx::CellValue> after = cells(back->sheet(i));
        for (int k = 0; k < after.size(); ++k)
            FUZZ_CHECK(sameCell(after.at(k), before.at(i).at(k)));
    }
    return 0;
}
