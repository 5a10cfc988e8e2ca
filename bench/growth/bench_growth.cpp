// bench_growth SHAPE BYTES [REPEAT]
//   runs one piece of text work on a text of about BYTES bytes, REPEAT
//   times (default 1), and prints, as key=value: the time, the size and a
//   figure of the result (so that the work cannot be skipped and the runs
//   at two sizes can be checked). The shapes are the texts that once made
//   this work grow with the square of the length:
//     nested     the tolerant statement reader on SELECT (SELECT (SELECT ... 1)))
//     sequence   the same reader on many statements one after the other
//     comments   the comment stripper on one line of /* c */x/* c */x...
//     reference  the template reference's filter with a word of two lines,
//                on a chain of entries each referring to the next
#include "sqltext/sqlparse.h"
#include "shell/template/tpldata.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString shape = app.arguments().value(1);
    const int size = app.arguments().value(2, QStringLiteral("16384")).toInt();
    const int repeat = qMax(1, app.arguments().value(3, QStringLiteral("1")).toInt());

    QString text;
    QStringList lines;
    if (shape == QLatin1String("nested"))
        text = "SELECT " + QString("(SELECT ").repeated(size / 9) + "1" + QString(")").repeated(size / 9);
    else if (shape == QLatin1String("sequence"))
        text = QString("SELECT a FROM t ").repeated(size / 16);
    else if (shape == QLatin1String("comments"))
        text = QString("/* c */x").repeated(size / 8);
    else if (shape == QLatin1String("reference")) {
        lines << QStringLiteral("%%%chain");
        for (int i = 0; i < size / 32; ++i)
            lines << QStringLiteral("【 e%1 】").arg(i) << QStringLiteral("see <e%1> here").arg(i + 1);
        lines << QStringLiteral("needle") << QStringLiteral("hay");
    } else {
        std::fprintf(stderr, "usage: bench_growth nested|sequence|comments|reference BYTES [REPEAT]\n");
        return 2;
    }

    qint64 figure = 0;
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < repeat; ++r) {
        if (shape == QLatin1String("comments")) {
            QStringList one{text};
            StripSQLComment(one, false);
            figure = one.value(0).size();
        } else if (shape == QLatin1String("reference")) {
            tpl::Reference ref;
            ref.SetLines(lines);
            const QList<tpl::Node> tree = ref.Tree(QStringLiteral("needle\nhay"));
            figure = tree.isEmpty() ? 0 : tree.first().children.size();
        } else {
            TqxParseList cols, tabs, ord;
            QStringList where, group, having;
            try {
                ParseSQL(text, &cols, &tabs, &ord, &where, &group, &having, QString());
            } catch (const ESQLParseError &) {
            }
            figure = tabs.Count() + cols.Count();
        }
    }
    std::printf("shape=%s bytes=%d work_ms=%.2f result=%lld\n", qPrintable(shape), size,
                t.nsecsElapsed() / 1e6, (long long)figure);
    return 0;
}
