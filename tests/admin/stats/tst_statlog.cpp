/*
 * Puts empty files with right and near-miss names in one folder and asks statlog which belong to a
 * database and what time a name carries. A second part saves a record twice, reads it back and
 * looks at the raw bytes, and a third subtracts columns of figures. The folder is filled once
 * before the tests and then only read; the saving test writes to folders of its own. The encoding
 * option is global, so that test sets it for each row and puts it back to 2.
 */
#include "qxtest.h"

#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "admin/stats/statlog.h"

#include <QDir>
#include <QFile>

// The history files of the database statistics: which files belong to a
// database, the time stamp of a name, writing and reading back, and the
// difference pass.
class TestStatLog : public QObject
{
    Q_OBJECT

    QString dir;

    void touch(const QString &name)
    {
        QFile f(dir + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase()
    {
        qxsubInitialize();
        dir = qxtest::homeDir() + QStringLiteral("/stat/");
        QDir().mkpath(dir);
        // After "sales" a name needs 12 digits, or 14 with a save number. "sales2202501020304"
        // leaves 13 digits, so it belongs to "sales2"; "sales01202501020304" leaves 14, but month
        // 25; "sales202599999999" has month 99.
        for (const char *n : {"DBSTATsales202501020304.log", "DBSTATsales20250102030401.log",
                              "DBSTATsales2202501020304.log", "DBSTATsalesx202501020304.log",
                              "DBSTATsales202501020304.txt", "DBSTATsales.log", "DBSTATab202512312359.log",
                              "DBSTATsales202599999999.log", "DBSTATsales01202501020304.log"})
            touch(QString::fromLatin1(n));
    }
    void cleanupTestCase() { qxsubFinalize(); }

    void files_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QStringList>("files");
        // The comparison covers the order too: the unnumbered save comes before the numbered one
        // of the same minute.
        QTest::newRow("exact name, numbered save") << QString("sales")
            << QStringList{"DBSTATsales202501020304.log", "DBSTATsales20250102030401.log"};
        QTest::newRow("a name going on in digits") << QString("sales2")
            << QStringList{"DBSTATsales2202501020304.log"};
        QTest::newRow("a name going on in letters") << QString("salesx")
            << QStringList{"DBSTATsalesx202501020304.log"};
        QTest::newRow("cleaned name") << QString("a:b")
            << QStringList{"DBSTATab202512312359.log"};
        QTest::newRow("none") << QString("other") << QStringList{};
    }
    void files()
    {
        QFETCH(QString, db);
        QFETCH(QStringList, files);
        QCOMPARE(statlog::Files(dir, db), files);
    }

    void fileNameToDate_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("date");
        QTest::newRow("plain") << QString("sales") << QString("DBSTATsales202501020304.log") << QString("25/01/02 03:04");
        // The last two digits, 01, are the number of the save and not seconds, so the date is the
        // same as in the plain row.
        QTest::newRow("numbered") << QString("sales") << QString("DBSTATsales20250102030401.log") << QString("25/01/02 03:04");
        // The database name goes in uncleaned. Its backslash and colon are missing from the file
        // name, so they have to be dropped before the digits can be located.
        QTest::newRow("cleaned") << QString("a\\b:") << QString("DBSTATab202512312359.log") << QString("25/12/31 23:59");
    }
    void fileNameToDate()
    {
        QFETCH(QString, db);
        QFETCH(QString, name);
        QFETCH(QString, date);
        QCOMPARE(statlog::FileNameToDate(name, db), date);
    }

    // Saved twice in one minute, in each encoding the option offers; read
    // back as written.
    void saveAndRead_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-8") << 2;
        QTest::newRow("UTF-16") << 3;
        QTest::newRow("ANSI") << 0;
    }
    void saveAndRead()
    {
        QFETCH(int, encoding);
        qxOption.Encoding = encoding;
        const QString folder = qxtest::homeDir() + QStringLiteral("/save%1/").arg(encoding);
        // The colon must vanish from the file name but stay in the value, and the empty last value
        // must come back as an item.
        const QList<statlog::Item> items = {{"datname", "売上:db"}, {"numbackends", "3"}, {"stats_reset", ""}};
        // The 59 seconds do not show in the name: both saves get 202603040506, and the second adds
        // 01 instead of overwriting the first.
        const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 59));
        const QString first = statlog::Save(folder, QStringLiteral("売上:db"), items, at);
        const QString second = statlog::Save(folder, QStringLiteral("売上:db"), items, at);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("DBSTAT売上db202603040506.log"));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("DBSTAT売上db20260304050601.log"));
        QCOMPARE(statlog::Files(folder, QStringLiteral("売上:db")),
                 (QStringList{QFileInfo(first).fileName(), QFileInfo(second).fileName()}));
        QCOMPARE(statlog::Read(second), items);
        // read the same when the option has changed meanwhile
        qxOption.Encoding = encoding == 2 ? 3 : 2;
        if (encoding != 0)
            QCOMPARE(statlog::Read(second), items);
        qxOption.Encoding = 2;
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The length 6 is needed because the UTF-16 bytes contain zeros; without it the QByteArray
        // would end after "3".
        QVERIFY(f.readAll().contains(encoding == 3 ? QByteArray("3\0\r\0\n\0", 6) : QByteArray("3\r\n")));
    }

    void increment_data()
    {
        QTest::addColumn<QList<QStringList>>("columns");
        QTest::addColumn<QList<QStringList>>("expected");
        // Newest column first, each less the next older one: 120-100=20, 100-40=60, and the oldest
        // keeps its 40.
        QTest::newRow("counters") << QList<QStringList>{{"120", "7"}, {"100", "5"}, {"40", "5"}}
                                  << QList<QStringList>{{"20", "2"}, {"60", "0"}, {"40", "5"}};
        // Text that is no whole number counts as 0, the empty one too: "" less "4" gives -4.
        QTest::newRow("not whole numbers") << QList<QStringList>{{"db", "1.5", ""}, {"db", "2026/01/01 00:00:00", "4"}}
                                           << QList<QStringList>{{"0", "0", "-4"}, {"db", "2026/01/01 00:00:00", "4"}};
        QTest::newRow("current only") << QList<QStringList>{{"9"}} << QList<QStringList>{{"9"}};
    }
    void increment()
    {
        QFETCH(QList<QStringList>, columns);
        QFETCH(QList<QStringList>, expected);
        // Works in place, so a column must still hold its original figures when the newer one is
        // reduced by it: were 100 already 60, the first result would be 60 and not 20.
        statlog::Increment(columns);
        QCOMPARE(columns, expected);
    }
};

QX_TEST_MAIN(TestStatLog)
#include "tst_statlog.moc"
