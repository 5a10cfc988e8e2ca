#pragma once
// The vocabulary of the report definition files: every report data item with
// the label the report-definition editor shows and the key the files carry.

#include <QString>

enum TqxRepData : int {
    rtObject, rtTable, rtView, rtIndex, rtObjectType, rtSeq, rtObjectName, rtSchema,
    rtCreateDate, rtUpdateDate, rtMaker, rtComment, rtTableName, rtStorageType, rtTableSpace,
    rtLogging, rtPctFree, rtPctUsed, rtIniTrans, rtMaxTrans, rtInitExtent, rtNextExtent,
    rtPctIncrease, rtMinExtent, rtMaxExtent, rtFreeLists, rtFreeGroup, rtBufferPool, rtCache,
    rtPartitionKey, rtInherits, rtWith, rtCross, rtCoverCross, rtRowMovement, rtViewName, rtDDL,
    rtIndexName, rtIndexType, rtColumnName, rtDataType, rtDataLength, rtDataScale, rtNotNull,
    rtDefaultValue, rtIsPrimaryKey, rtConstName, rtConstValue, rtIndexStatus, rtIndexMonStart,
    rtIndexMonEnd, rtIndexUsed,
};
constexpr int TqxRepDataCount = rtIndexUsed + 1;

// Column 0 the label, column 1 the key; rows without a label and key hold two
// empty texts.
extern const QString ReportKeyTable[TqxRepDataCount][2];

// The first item whose text in `column` (0 label, 1 key) equals `text`
// exactly; rtObject when none does.
TqxRepData GetXlsKeyIndex(const QString &text, int column);
