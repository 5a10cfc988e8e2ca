// bench_format --write N FILE   writes a script of N lines
// bench_format FILE OUT         formats FILE into OUT, prints format_ms=<time of
//                               the formatting alone, without reading and writing>
#include "core/options/qxsub_optrec.h"
#include "sqltext/sqlformat.h"
#include "core/options/qxsub_globals.h"
#include "sqlscript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--write")) {
        QFile f(args.at(3));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(benchScript(args.at(2).toInt()).toUtf8());
        return 0;
    }
    if (args.size() != 3)
        return 2;
    QFile in(args.at(1));
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(in.readAll());
    QElapsedTimer t;
    t.start();
    const QString out = FormatSQL(text);
    const double ms = t.nsecsElapsed() / 1e6;
    QFile o(args.at(2));
    if (!o.open(QIODevice::WriteOnly))
        return 1;
    o.write(out.toUtf8());
    std::printf("format_ms=%.2f\n", ms);
    return 0;
}
