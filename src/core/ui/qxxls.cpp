/*
 * Holds the fixed table that pairs report item labels with their file keys, and searches it from
 * either side. A row's position is its TqxRepData value, so the search turns the index it found
 * straight into the enum.
 */
#include "core/ui/qxxls.h"

#include "platform/base/qxwords.h"

namespace {
QString s(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

// Rows must stay in the order of TqxRepData, and the empty ones hold the places of items without
// texts. Leaving one out would shift each later item to its neighbour's texts.
const QString ReportKeyTable[TqxRepDataCount][2] = {
    {s("オブジェクト一覧"), s("OBJECT")},
    {s("テーブル定義"), s("TABLE")},
    {s("ビュー定義"), s("VIEW")},
    {s("インデックス定義"), s("INDEX")},
    {s("オブジェクトタイプ"), s("OBJECT") + s("TYPE")},
    {s(qxwords::SerialNumber), s("SEQ")},
    {s(qxwords::ObjectName), s("OBJECT") + s("NAME")},
    {s(qxwords::Schema), s("SCHEMA")},
    {}, // rtCreateDate
    {}, // rtUpdateDate
    {s(qxwords::Creator), s("MAKER")},
    {s(qxwords::Comment), s("COMMENT")},
    {s(qxwords::TableName), s("TABLE") + s("NAME")},
    {s("格納タイプ"), s("STORAGE") + s("TYPE")},
    {s("表領域名"), s("STORAGE")},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, // rtLogging .. rtWith
    {s("参照"), s("CROSS")},
    {s("被参照"), s("COVERCROSS")},
    {}, // rtRowMovement
    {s(qxwords::ViewName), s("VIEW") + s("NAME")},
    {s("DDL文"), s("DDL")},
    {s("インデックス名"), s("INDEX") + s("NAME")},
    {s("インデックスタイプ"), s("INDEX") + s("TYPE")},
    {s("カラム名"), s("COLUMN") + s("NAME")},
    {s(qxwords::DataType), s("DTYPE")},
    {s(qxwords::Length), s("LENGTH")},
    {s("精度"), s("SCALE")},
    {s(qxwords::Required), s("NOTNULL")},
    {s("デフォルト値"), s("DEFAULT")},
    {s(qxwords::PrimaryKey), s("PK")},
    {s("制約・索引名"), s("CONST") + s("NAME")},
    {s("制約・索引情報"), s("CONST") + s("VALUE")},
    {}, {}, {}, {}, // rtIndexStatus .. rtIndexUsed
};

TqxRepData GetXlsKeyIndex(const QString &text, int column)
{
    if (column < 0 || column > 1)
        return rtObject;
    // "SEQ" in column 1 matches at index 5, which is rtSeq. A result of rtObject doesn't tell a
    // real match from a failed search.
    for (int i = 0; i < TqxRepDataCount; ++i)
        if (ReportKeyTable[i][column] == text)
            return TqxRepData(i);
    return rtObject;
}
