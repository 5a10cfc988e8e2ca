// Writes a result of ROWS x 10 columns as a workbook the way the result
// export does (tab-separated blocks of under 65,536 characters pasted one
// after the other, a text column formatted "@"), then saves it at the given
// deflate level (the writer's default, 1, when none is given). Prints
//   wall_ms=<time from the first cell to the saved file> file_bytes=<size>
//   bench_xlsx ROWS OUT.xlsx [LEVEL]

#include "platform/xlsx/xlsx.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_xlsx ROWS OUT.xlsx [LEVEL]\n");
        return 2;
    }
    const int rows = std::atoi(argv[1]);
    QElapsedTimer t;
    t.start();
    try {
        xlsx::Workbook book;
        if (argc > 3)
            book.setCompressionLevel(std::atoi(argv[3]));
        xlsx::Worksheet *s = book.activeSheet();
        s->setColumnTextFormat(4, 4);
        QString block;
        int at = 1;
        for (int i = 1; i <= rows; ++i) {
            // The same cells as the reference writer in run.sh.
            QString line;
            line += QString::number(i);
            line += QLatin1String("\tname_") + QString::number(i);
            line += u'\t' + QString::number(i * 0.5);
            line += u'\t' + QString::number(i).rightJustified(6, u'0');
            line += u'\t' + QString::number(i % 97);
            line += QLatin1String("\ttext ") + QString::number(i % 1000) + QLatin1String(" value");
            line += u'\t' + QString::number(i * 3);
            line += QLatin1String("\t2024-01-") + QString::number(i % 28 + 1);
            line += u'\t' + QString::number(-i);
            line += QLatin1String("\tlast\r\n");
            if (block.size() + line.size() >= 65536) {
                at += s->pasteText(at, 1, block);
                block.clear();
            }
            block += line;
        }
        if (!block.isEmpty())
            s->pasteText(at, 1, block);
        const qint64 filled = t.elapsed();
        book.saveAs(QString::fromLocal8Bit(argv[2]));
        if (qEnvironmentVariableIsSet("QX_BENCH_VERBOSE"))
            std::fprintf(stderr, "filled %.3f s, saved %.3f s\n", filled / 1000.0, (t.elapsed() - filled) / 1000.0);
    } catch (const xlsx::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("wall_ms=%.1f file_bytes=%lld\n", t.nsecsElapsed() / 1e6,
                static_cast<long long>(QFileInfo(QString::fromLocal8Bit(argv[2])).size()));
    return 0;
}
