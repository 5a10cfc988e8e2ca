#pragma once
// Dates, times, file sizes, file kinds and yes/no as the program shows them
// to its Japanese users, whatever the locale the system runs under (a
// machine set up in English must not turn "2026/12/13" into "13 Dec 2026").

#include <QString>

class QDate;
class QDateTime;
class QTime;

namespace qxjp {

// "2026/12/13"
QString dateText(const QDate &date);
// "9:05:07" (hours without a leading zero, as the long time format has it)
QString timeText(const QTime &time);
// "2026/12/13 9:05:07"; empty for an invalid value
QString dateTimeText(const QDateTime &dateTime);
// A file's size as the file lists show it: "172 バイト", "1,024 KB", "3.5 MB".
QString fileSizeText(qint64 bytes);
// The kind of a file by its name's extension: "SQL ファイル", "ファイル" when
// it has none; folders are "ファイル フォルダー".
QString fileKindText(const QString &fileName, bool isFolder);
// A Boolean value in a list: "はい" / "いいえ".
QString yesNoText(bool value);

} // namespace qxjp
