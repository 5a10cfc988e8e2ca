/*
 * Formats values for display with fixed patterns and literals, so the result does not depend on
 * the locale. The functions share no state; dateTimeText joins the results of dateText and
 * timeText, and fileSizeText uses grouped for its byte and KB ranges.
 */
#include "platform/text/qxjpformat.h"

#include "platform/base/qxwords.h"

#include <QDateTime>
#include <QFileInfo>

namespace qxjp {

namespace {

// Digits grouped by three with commas, whatever the system's separators.
QString grouped(qint64 n)
{
    // The sign is set aside and commas go in from the right, so positions still to come do not
    // shift: 1234567 becomes "1234,567", then "1,234,567".
    QString digits = QString::number(n < 0 ? -n : n);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QString timeText(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("H:mm:ss")) : QString();
}

QString dateTimeText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    return dateText(dateTime.date()) + QLatin1Char(' ') + timeText(dateTime.time());
}

QString fileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return grouped(bytes) + QString::fromUtf8(qxwords::BytesSuffix);
    // Kilobytes round up, so 1025 bytes show as "2 KB" and 1048575 as "1,024 KB".
    if (bytes < 1024 * 1024)
        return grouped((bytes + 1023) / 1024) + QStringLiteral(" KB");
    const double mb = double(bytes) / (1024.0 * 1024.0);
    if (mb < 1024.0)
        return QString::number(mb, 'f', 1) + QStringLiteral(" MB");
    return QString::number(mb / 1024.0, 'f', 1) + QStringLiteral(" GB");
}

QString fileKindText(const QString &fileName, bool isFolder)
{
    if (isFolder)
        return QStringLiteral("ファイル フォルダー");
    // Only the part after the last dot counts: "a.tar.gz" gives "GZ ファイル".
    const QString ext = QFileInfo(fileName).suffix();
    if (ext.isEmpty())
        return QStringLiteral("ファイル");
    return ext.toUpper() + QStringLiteral(" ファイル");
}

QString yesNoText(bool value)
{
    return value ? QStringLiteral("はい") : QStringLiteral("いいえ");
}

} // namespace qxjp
