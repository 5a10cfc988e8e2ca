// The statement reader, tolerant (completion reads the whole editor text
// with it) and strict.
#include "fuzz_common.h"

#include "sqltext/sqlparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString t = fuzz::text(data, size);
    for (const QString &errorText : {QString(), QStringLiteral("x")}) {
        TqxParseList columns, tables, orderBy;
        QStringList where, groupBy, having;
        QString view;
        try {
            ParseSQL(t, &columns, &tables, &orderBy, &where, &groupBy, &having, errorText, &view);
        } catch (const ESQLParseError &) {
        }
    }
    return 0;
}
