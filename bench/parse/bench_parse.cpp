// bench_parse N   parses a script of N lines statement by statement and
//                 prints the time in ms and the number of statements read
#include "qxsub_parse.h"
#include "sqlscript.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = app.arguments().value(1, QStringLiteral("10000")).toInt();
    const QStringList statements = benchStatements(benchScript(lines));
    QElapsedTimer t;
    t.start();
    int kinds = 0, failures = 0;
    for (const QString &s : statements) {
        QStringList lines = s.split(QLatin1Char('\n'));
        StripSQLComment(lines, true);
        TqxParseList cols, tabs, ord;
        QStringList where, group, having;
        try {
            kinds += ParseSQL(lines.join(QLatin1Char('\n')), &cols, &tabs, &ord, &where, &group,
                              &having, QString()) != sqltNone;
        } catch (const ESQLParseError &) {
            ++failures; // UNION and the like: the tolerant callers go on
        }
    }
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%.2f %d %d %d\n", ms, int(statements.size()), kinds, failures);
    return 0;
}
