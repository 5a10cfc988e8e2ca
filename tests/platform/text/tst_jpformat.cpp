/*
 * Compares the qxjp text functions with fixed Japanese strings, after initTestCase has made
 * British English the default locale for the whole run. The size cases are rows that sizes_data
 * feeds to sizes one at a time; the other tests hold their values inline.
 */
#include "qxtest.h"

#include "platform/text/qxjpformat.h"

#include <QDateTime>
#include <QLocale>

// Dates, sizes, file kinds and yes/no come out as a Japanese system shows
// them, also when the program runs under an English locale.
class TestJpFormat : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the first test, so a formatter that fell back on the default locale
    // would give day-first dates and fail.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void dateTimes()
    {
        const QDateTime at(QDate(2026, 12, 13), QTime(9, 5, 7));
        QCOMPARE(qxjp::dateText(at.date()), QStringLiteral("2026/12/13"));
        QCOMPARE(qxjp::timeText(at.time()), QStringLiteral("9:05:07"));
        QCOMPARE(qxjp::dateTimeText(at), QStringLiteral("2026/12/13 9:05:07"));
        // Month and day are padded to two digits, whereas the hour above stays a bare 9.
        QCOMPARE(qxjp::dateTimeText(QDateTime(QDate(2026, 1, 2), QTime(23, 59, 0))),
                 QStringLiteral("2026/01/02 23:59:00"));
        // A default-built QDateTime is invalid and must give empty text.
        QCOMPARE(qxjp::dateTimeText(QDateTime()), QString());
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << QStringLiteral("0 バイト");
        QTest::newRow("small") << qint64(172) << QStringLiteral("172 バイト");
        QTest::newRow("just below 1 KB") << qint64(1023) << QStringLiteral("1,023 バイト");
        QTest::newRow("1 KB") << qint64(1024) << QStringLiteral("1 KB");
        // One byte over 1 KB already counts as 2: KB round up, not to the nearest.
        QTest::newRow("rounded up") << qint64(1025) << QStringLiteral("2 KB");
        // 1,024,000 bytes is still below 1 MB (1,048,576), so it stays in KB.
        QTest::newRow("grouped") << qint64(1000 * 1024) << QStringLiteral("1,000 KB");
        QTest::newRow("MB") << qint64(3 * 1024 * 1024 + 512 * 1024) << QStringLiteral("3.5 MB");
        // The qint64 comes first so that the product, 5,368,709,120, is computed in 64 bits; it
        // would overflow an int.
        QTest::newRow("GB") << qint64(5) * 1024 * 1024 * 1024 << QStringLiteral("5.0 GB");
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(qxjp::fileSizeText(bytes), text);
    }

    void kindsAndYesNo()
    {
        QCOMPARE(qxjp::fileKindText(QStringLiteral("a.sql"), false), QStringLiteral("SQL ファイル"));
        QCOMPARE(qxjp::fileKindText(QStringLiteral("notes.Txt"), false), QStringLiteral("TXT ファイル"));
        QCOMPARE(qxjp::fileKindText(QStringLiteral("README"), false), QStringLiteral("ファイル"));
        // The folder flag outranks the suffix: no "D" kind appears.
        QCOMPARE(qxjp::fileKindText(QStringLiteral("scripts.d"), true), QStringLiteral("ファイル フォルダー"));
        QCOMPARE(qxjp::yesNoText(true), QStringLiteral("はい"));
        QCOMPARE(qxjp::yesNoText(false), QStringLiteral("いいえ"));
    }
};

QX_TEST_MAIN(TestJpFormat)
#include "tst_jpformat.moc"
