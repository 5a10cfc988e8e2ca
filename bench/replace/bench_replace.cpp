// bench_replace ours  LINES [nocase]   Replace All in an editor (offscreen),
//                                      prints replace_ms and count
// bench_replace plain LINES [nocase]   one plain pass over the same text in
//                                      memory (QString::replace), same figures
// The text: LINES lines of SQL, each holding the searched name twice (in
// mixed case for the case-insensitive run).
#include <QMenu>

#include "shell/edit/qxmainedit.h"
#include "core/editor/qxmemo.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

QString benchText(int lines, bool mixedCase)
{
    QString s;
    s.reserve(lines * 64);
    for (int i = 0; i < lines; ++i)
        s += QStringLiteral("SELECT %1.col_%2, note FROM %3 WHERE id = %2;\n")
                 .arg(mixedCase && i % 2 ? QStringLiteral("Orders_Old") : QStringLiteral("orders_old"))
                 .arg(i)
                 .arg(mixedCase && i % 3 ? QStringLiteral("ORDERS_OLD") : QStringLiteral("orders_old"));
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const bool ours = args.at(1) == QLatin1String("ours");
    const int lines = args.at(2).toInt();
    const bool nocase = args.size() > 3 && args.at(3) == QLatin1String("nocase");
    const QString text = benchText(lines, nocase);
    const QString from = QStringLiteral("orders_old");
    const QString to = QStringLiteral("orders_archive_2026");
    const Qt::CaseSensitivity cs = nocase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int count = 0;
    QString result;
    QElapsedTimer t;
    if (ours) {
        TqxMemo memo;
        memo.setText(text);
        memo.show();
        t.start();
        count = TMainEdit::ReplaceAll(&memo, from, to, !nocase);
        const double ms = t.nsecsElapsed() / 1e6;
        result = memo.text();
        std::printf("replace_ms=%.2f\n", ms);
    } else {
        result = text;
        t.start();
        count = int(result.count(from, cs));
        result.replace(from, to, cs);
        std::printf("replace_ms=%.2f\n", t.nsecsElapsed() / 1e6);
    }
    std::printf("count=%d\n", count);
    // both must agree on the result
    QString expected = text;
    expected.replace(from, to, cs);
    return result == expected ? 0 : 3;
}
