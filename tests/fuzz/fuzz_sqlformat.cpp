// The formatter with each layout option: it ends, keeps every token of the
// text (white space and the case of words aside, as an independent reader
// of SQL sees them), and formatting its result again changes nothing.
#include "fuzz_common.h"

#include "../core/sqlcorpus.h"
#include "sqltext/sqlformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the options.
    const uint8_t o = data[0];
    TqxFormatOptions opt;
    opt.ItemReturn = o & 1;
    opt.ReservePos = (o >> 1) & 1;
    opt.CommaPos = (o >> 2) & 1;
    opt.AndPos = (o >> 3) & 1;
    opt.ReserveTrans = ((o >> 4) & 3) % 3;
    opt.ItemTrans = ((o >> 6) & 3) % 3;
    const QString t = fuzz::text(data + 1, size - 1);
    const QString once = FormatSQL(t, opt);
    FUZZ_CHECK(sqlcorpus::sameMeaning(sqlcorpus::tokens(t), sqlcorpus::tokens(once)));
    FUZZ_CHECK(FormatSQL(once, opt) == once);
    return 0;
}
