// The formatter with each layout option: it raises nothing and ends.
#include "fuzz_common.h"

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
    FormatSQL(once, opt);
    return 0;
}
