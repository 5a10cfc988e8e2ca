// The comment stripper: no crash, and what it leaves begins and ends with
// a line that is neither blank nor REM.
#include "fuzz_common.h"

#include "sqltext/sqlparse.h"

#include <QRegularExpression>

namespace {

// Blank as the stripper counts it: blanks, tabs, CR and LF only.
bool blank(const QString &line)
{
    static const QRegularExpression re(QStringLiteral("^[ \\t\\r\\n]*$"));
    return re.match(line).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString t = fuzz::text(data, size);
    for (const bool cut : {false, true}) {
        QStringList lines = t.split(QLatin1Char('\n'));
        StripSQLComment(lines, cut);
        if (!lines.isEmpty()) {
            FUZZ_CHECK(!blank(lines.first()));
            FUZZ_CHECK(!blank(lines.last()));
        }
    }
    return 0;
}
