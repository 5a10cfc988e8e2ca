// Report definitions: the input is a definition file. One that reads is
// saved and read again to the same definition: its fields, its kind when it
// has one, and every named item of each area with its place.
#include "fuzz_common.h"

#include "data/reports/xlsdef.h"
#include "platform/ui/qxexcept.h"

namespace {

// Items without a name are not written; the others must come back.
QVector<xlsdef::Item> named(const QVector<xlsdef::Item> &items)
{
    QVector<xlsdef::Item> out;
    for (const xlsdef::Item &it : items)
        if (!it.empty)
            out << it;
    return out;
}

bool sameItems(const QVector<xlsdef::Item> &first, const QVector<xlsdef::Item> &second)
{
    const QVector<xlsdef::Item> a = named(first), b = named(second);
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).name != b.at(i).name || a.at(i).empty != b.at(i).empty || a.at(i).row != b.at(i).row
            || a.at(i).col != b.at(i).col)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = fuzz::inputFile(data, size, QStringLiteral("in.def"));
    xlsdef::Definition def;
    try {
        def = xlsdef::load(in);
    } catch (const xlsdef::FormatError &) {
        return 0;
    }
    const QString out = fuzz::privateHome() + QStringLiteral("/out.def");
    try {
        xlsdef::save(out, def);
    } catch (const qxui::Error &) {
        return 0;
    }
    const xlsdef::Definition back = xlsdef::load(out);
    FUZZ_CHECK(back.xlsFile == def.xlsFile && back.bodyTop == def.bodyTop && back.bodyCount == def.bodyCount
               && back.outputType == def.outputType && back.typeEmpty == def.typeEmpty);
    // A definition without a kind has no kind to keep: the program reads
    // `type` only when one is set (the windows offer a report of their own
    // kind only, the writer takes no kind for none).
    if (!def.typeEmpty)
        FUZZ_CHECK(back.type == def.type);
    FUZZ_CHECK(sameItems(back.header, def.header) && sameItems(back.body, def.body)
               && sameItems(back.body2, def.body2));
    return 0;
}
