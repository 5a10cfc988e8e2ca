// bench_builder TABLES BYTES
//   lays out in the SQL builder's design a SELECT of TABLES tables in its
//   FROM list, followed by conditions chaining them (a1.id = a2.id AND ...)
//   until the text holds BYTES bytes, and prints as key=value: the text's
//   size, the time to take it apart and place every box, the boxes, the grid
//   rows and the place of the last box. No catalog is asked (the boxes get
//   no columns), so the time is the conversion's and the layout's own.
#include "sqltools/builder/qxsqlbld_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int tables = app.arguments().value(1, QStringLiteral("2700")).toInt();
    const int bytes = app.arguments().value(2, QStringLiteral("32768")).toInt();
    QString sql = QStringLiteral("SELECT a1.id FROM ");
    for (int i = 1; i <= tables; ++i)
        sql += QStringLiteral("t a%1%2").arg(i).arg(i < tables ? QStringLiteral(", ") : QString());
    QString where;
    for (int i = 1; sql.size() + where.size() + 40 < bytes; ++i)
        where += QStringLiteral("%1a%2.id = a%3.id").arg(i > 1 ? QStringLiteral(" AND ") : QString()).arg(i).arg(i % tables + 1);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;

    TqxSQLBuildModel model;
    model.SurfaceWidth = 1024;
    QElapsedTimer t;
    t.start();
    model.SQLToDesign(sql, QxBuilderParseErrorText());
    const double ms = t.nsecsElapsed() / 1e6;
    const QRect last = model.Tables().empty() ? QRect() : model.Tables().back()->Rect;
    std::printf("text_bytes=%lld layout_ms=%.2f boxes=%d rows=%d last_box=%d,%d\n", (long long)sql.toUtf8().size(), ms,
                int(model.Tables().size()), int(model.Rows.size()), last.left(), last.top());
    return 0;
}
