// The workbook reader, as the report writer uses a template: the input is
// the file. Each sheet is read, a range copied over the columns and rows a
// template may describe, a sheet added, and the workbook saved and opened
// again.
#include "fuzz_common.h"

#include "platform/xlsx/xlsx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = fuzz::inputFile(data, size, QStringLiteral("in.xlsx"));
    const QString out = fuzz::privateHome() + QStringLiteral("/out.xlsx");
    try {
        auto book = xlsx::Workbook::open(in);
        for (int i = 0; i < book->sheetCount(); ++i) {
            xlsx::Worksheet *s = book->sheet(i);
            for (int r = 1; r <= 4; ++r) {
                s->rowHeight(r);
                for (int c = 1; c <= 4; ++c)
                    s->cell(r, c);
            }
            s->columnWidth(1);
            s->copyRange(1, 1, 3, 3, 5, 2);
            s->mergedRanges();
        }
        book->addSheet();
        book->saveAs(out);
        xlsx::Workbook::open(out);
    } catch (const xlsx::Error &) {
    }
    return 0;
}
