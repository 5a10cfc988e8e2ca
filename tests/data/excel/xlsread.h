#pragma once
// Reads a workbook back with openpyxl (an independent reader) into JSON:
// {"sheets": [names in order], "active": name, "<sheet>": {"cells": {"B3":
// [value, type, number format, bold]}, "merged": ["B5:C5"], "heights":
// {"5": 30.0}}}. Empty cells are left out.

#include "qxtest.h"

#include <QJsonDocument>
#include <QJsonObject>

inline QJsonObject readWorkbook(const QString &path)
{
    static const QString code = QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "active": wb.active.title}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                v = c.value
                if isinstance(v, float) and v.is_integer():
                    v = int(v)
                cells[c.coordinate] = [v, c.data_type, c.number_format, bool(c.font and c.font.b)]
    heights = {str(k): d.height for k, d in ws.row_dimensions.items() if d.height is not None}
    out[ws.title] = {"cells": cells, "merged": sorted(str(r) for r in ws.merged_cells.ranges), "heights": heights}
print(json.dumps(out))
)");
    QString out;
    const int rc = qxtest::runPython({QStringLiteral("-c"), code, path}, &out);
    if (rc != 0) {
        qWarning("%s", qPrintable(out));
        return {};
    }
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// A cell's value as text ("<none>" when empty), numbers marked with "#".
inline QString cellText(const QJsonObject &book, const QString &sheet, const QString &ref)
{
    const QJsonValue c = book.value(sheet).toObject().value(QStringLiteral("cells")).toObject().value(ref);
    if (c.isUndefined())
        return QStringLiteral("<none>");
    const QJsonArray a = c.toArray();
    if (a.at(1).toString() == QLatin1String("n"))
        return QLatin1Char('#') + QString::number(a.at(0).toDouble(), 'g', 17);
    return a.at(0).toString();
}

inline QString cellFormat(const QJsonObject &book, const QString &sheet, const QString &ref)
{
    return book.value(sheet).toObject().value(QStringLiteral("cells")).toObject().value(ref).toArray().at(2).toString();
}
