// bench_parse LINES [strict|tolerant]
//   parses the benchmark script of LINES lines statement by statement (the
//   comments stripped first) and prints, as key=value: the time, the number
//   of statements, how many came out as each kind, how many parsed fully and
//   how many raised a parse error.
#include "sqltext/sqlparse.h"
#include "sqlscript.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = app.arguments().value(1, QStringLiteral("10000")).toInt();
    const bool strict = app.arguments().value(2) == QLatin1String("strict");
    // Strict mode is chosen by a non-empty error text, tolerant by none.
    const QString errorText = strict ? QStringLiteral("parse error") : QString();
    const QString script = benchScript(lines);
    const QStringList statements = benchStatements(script);
    int kinds[6] = {0, 0, 0, 0, 0, 0};
    int full = 0, failures = 0;
    QElapsedTimer t;
    t.start();
    for (const QString &s : statements) {
        QStringList lines = s.split(QLatin1Char('\n'));
        StripSQLComment(lines, true);
        TqxParseList cols, tabs, ord;
        QStringList where, group, having;
        try {
            const TqxSQLType kind = ParseSQL(lines.join(QLatin1Char('\n')), &cols, &tabs, &ord, &where,
                                             &group, &having, errorText);
            ++kinds[int(kind)];
            ++full;
        } catch (const ESQLParseError &) {
            ++failures;   // UNION raises in both modes; the callers go on with what was read
        }
    }
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%s text_bytes=%lld parse_ms=%.2f statements=%d none=%d select=%d insert=%d update=%d delete=%d "
                "create_view=%d parsed_fully=%d failed=%d\n",
                strict ? "strict" : "tolerant", (long long)script.toUtf8().size(), ms, int(statements.size()), kinds[0], kinds[1], kinds[2],
                kinds[3], kinds[4], kinds[5], full, failures);
    return 0;
}
