/*
 * Checks a generator of table test data by giving it hand-built columns and fixed seeds and
 * comparing the texts, SQL statements and settings files that come back. The value tests build a
 * column with col(), set its rule and pass it to values(), which runs row after row through
 * SetRowValues with a single generator and context. Where a slot ending in _data exists, Qt Test
 * runs it first and then calls the slot of the same name once per table row. The tests share no
 * members. What they do share is the settings folder, where each file test keeps to its own file
 * names, and the process, whose file size limit the last test lowers and puts back.
 */
#include "qxtest.h"

#include "datatools/datagen/datagen.h"
#include "datatools/datagen/datagen_prm.h"
#include "datatools/datagen/datagen_run.h"
#include "platform/pg/pgcopyin.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>
#include <csignal>
#include <sys/resource.h>

// The rules and values of the test-data generator without a server: the
// values a seeded generator gives, the rules a column gets and is offered,
// the statements, and the settings file.
class TestDataGen : public QObject
{
    Q_OBJECT

    static TColParams col(const QString &type, int length = 0, int scale = 0)
    {
        // Callers set the rule, bounds and NULL ratio after the call; whatever they leave alone
        // keeps the default of TColParams. CharUsed is worked out here from the type, so a later
        // change of DataType alone does not refresh it.
        TColParams c;
        c.ColumnName = QStringLiteral("c");
        c.DataType = type;
        c.Length = length;
        c.Scale = scale;
        c.CharUsed = CharTypeNames.contains(type);
        return c;
    }

    // The values of rows 0..n-1 of one column, NULL written as "<NULL>".
    static QStringList values(const TColParams &c, int n, quint64 seed = 7)
    {
        // One generator and one context serve the whole run, so the draws of row 1 follow on from
        // those of row 0. For a given column the list depends on the seed alone, and the default
        // seed makes a failure repeat on the next run.
        TDataGenRandom rnd(seed);
        TDataGenContext ctx;
        QStringList l;
        for (int row = 0; row < n; ++row) {
            // An empty list means the column has nothing to bind, as with a fixed value that goes
            // into the statement text. It is kept apart from an entry that is present but NULL, so
            // a test can tell the two cases from each other.
            const TRowValues v = SetRowValues({c}, row, ctx, rnd, nullptr);
            if (v.isEmpty())
                l << QStringLiteral("<none>");
            else
                l << (v.first() ? QString::fromUtf8(*v.first()) : QStringLiteral("<NULL>"));
        }
        return l;
    }

private slots:
    // Qt Test calls these two by name, once before the first test and once after the last, so the
    // library stays initialized across the tests in between.
    void initTestCase() { qxsubInitialize(); }
    void cleanupTestCase() { qxsubFinalize(); }

    // Sequences: exact values row by row.
    void sequences_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("length");
        // The rule kind goes through the table as an int and is cast back to TSetType in the test,
        // since a column of a test table needs a type known to Qt's meta-type system.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("number") << "integer" << 0 << int(stSeqNum) << false << "" << QStringList{"1", "2", "3"};
        QTest::newRow("zero fill") << "character varying" << 5 << int(stSeqNum) << true << ""
                                   << QStringList{"00001", "00002", "00003"};
        // The fill counts the prefix as part of the length: of 5 characters "A" takes one, which
        // leaves four digits, so row 0 gives A0001 and not A00001.
        QTest::newRow("prefix and fill") << "character" << 5 << int(stSeqNum) << true << "A"
                                         << QStringList{"A0001", "A0002", "A0003"};
        QTest::newRow("prefix only") << "text" << 0 << int(stSeqNum) << false << "K-"
                                     << QStringList{"K-1", "K-2", "K-3"};
        // 2016 is a leap year, so the day after February 28 is the 29th and only then comes March
        // 1.
        QTest::newRow("date") << "date" << 0 << int(stSeqDate) << false << ""
                              << QStringList{"2016-02-28", "2016-02-29", "2016-03-01"};
        // A time column has no day to carry into, so one second after 23:59:59 it starts again at
        // 00:00:00. The date-time row below starts at the same second and must carry into February
        // 29.
        QTest::newRow("time") << "time without time zone" << 0 << int(stSeqTime) << false << ""
                              << QStringList{"23:59:59", "00:00:00", "00:00:01"};
        QTest::newRow("date-time") << "timestamp without time zone" << 0 << int(stSeqDtTm) << false << ""
                                   << QStringList{"2016-02-28 23:59:59", "2016-02-29 00:00:00", "2016-02-29 00:00:01"};
    }
    void sequences()
    {
        QFETCH(QString, type);
        QFETCH(int, length);
        QFETCH(int, kind);
        QFETCH(bool, full);
        QFETCH(QString, prefix);
        QFETCH(QStringList, expected);
        TColParams c = col(type, length);
        c.SetType = TSetType(kind);
        // These two are set for the date and time rows as well, where they must not show in the
        // result: those rows count from DateFrom, by one day or one second per row.
        c.NumFrom = 1;
        c.Marume = 1;
        c.StrFull = full;
        c.FlgPrefix = !prefix.isEmpty();
        c.StrPrefix = prefix;
        c.DateFrom = kind == stSeqDate ? QDateTime(QDate(2016, 2, 28), QTime(0, 0))
                                       : QDateTime(QDate(2016, 2, 28), QTime(23, 59, 59));
        QCOMPARE(values(c, 3), expected);
    }

    // Random values: every value of 2000 rows lies in its range; where the
    // range is small, every value of it comes up.
    void randomRanges_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("scale");
        // from, to and unit are what the column is set to; lo, hi and step are what the results
        // must keep to. The two pairs of bounds differ on purpose, because the upper setting is
        // not itself a value for most scales, and a bound of 0 can mean none.
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("distinct");   // all values seen (0: not checked)
        // The upper bound is left out of the range: 10 to 20 gives 10 to 19 for whole numbers, ten
        // values in all, and up to 19.99 with two decimals.
        QTest::newRow("10..20 scale 0") << "integer" << 0 << 0 << 10.0 << 20.0 << 0.0 << 10.0 << 19.0 << 1.0 << 10;
        QTest::newRow("10..20 scale 2") << "numeric" << 5 << 2 << 10.0 << 20.0 << 0.0 << 10.0 << 19.99 << 0.01 << 0;
        // With a rounding unit of 5 the range 10 to 20 holds just 10 and 15, since 20 is already
        // the excluded upper end.
        QTest::newRow("rounding 5") << "integer" << 0 << 0 << 10.0 << 20.0 << 5.0 << 10.0 << 15.0 << 5.0 << 2;
        // Both bounds at 0 count as no bounds. The range then comes from length and scale: five
        // digits with two of them decimals reach from 0 to 999.99.
        QTest::newRow("numeric(5,2) open") << "numeric" << 5 << 2 << 0.0 << 0.0 << 0.0 << 0.0 << 999.99 << 0.01 << 0;
        QTest::newRow("integer open") << "integer" << 0 << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 2147483646.0 << 1.0 << 0;
        // The range crosses zero and still leaves out its upper end, which gives -3, -2, -1, 0 and
        // 1, five values. A result cut toward zero in the wrong place would lose or double one of
        // them.
        QTest::newRow("negative lower") << "smallint" << 0 << 0 << -3.0 << 2.0 << 0.0 << -3.0 << 1.0 << 1.0 << 5;
        // without bounds the range is the column type's
        QTest::newRow("smallint open") << "smallint" << 0 << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 32766.0 << 1.0 << 0;
        // An upper bound of 0 below a positive lower bound is read as not set, not as an empty
        // range, so the values run from 30000 up to what smallint can hold.
        QTest::newRow("smallint open from 30000") << "smallint" << 0 << 0 << 30000.0 << 0.0 << 0.0 << 30000.0
                                                  << 32767.0 << 1.0 << 0;
        QTest::newRow("integer open from 10") << "integer" << 0 << 0 << 10.0 << 0.0 << 0.0 << 10.0 << 2147483647.0
                                              << 1.0 << 0;
        QTest::newRow("bigint open") << "bigint" << 0 << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 9.2e18 << 1.0 << 0;
        QTest::newRow("numeric(5,2) open from 1") << "numeric" << 5 << 2 << 1.0 << 0.0 << 0.0 << 1.0 << 999.99 << 0.01
                                                  << 0;
        // every hundredth of 0..1 and of 0.5..1.5: no decimal lost or added
        QTest::newRow("0..1 scale 2") << "numeric" << 3 << 2 << 0.0 << 1.0 << 0.0 << 0.0 << 0.99 << 0.01 << 100;
        QTest::newRow("0.5..1.5 scale 2") << "numeric" << 3 << 2 << 0.5 << 1.5 << 0.0 << 0.5 << 1.49 << 0.01 << 100;
        QTest::newRow("-2..-1 scale 1") << "numeric" << 3 << 1 << -2.0 << -1.0 << 0.0 << -2.0 << -1.1 << 0.1 << 10;
        // 15 significant digits, the most the general text has (steps too
        // fine for a double to count)
        QTest::newRow("0..1 scale 15") << "numeric" << 16 << 15 << 0.0 << 1.0 << 0.0 << 0.0 << 1.0 << 0.0 << 0;
        QTest::newRow("12 digits scale 3") << "numeric" << 15 << 3 << 100000000000.0 << 100000000001.0 << 0.0
                                           << 100000000000.0 << 100000000001.0 << 0.0 << 0;
    }
    void randomRanges()
    {
        QFETCH(QString, type);
        QFETCH(int, length);
        QFETCH(int, scale);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, unit);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(double, step);
        QFETCH(int, distinct);
        // Length and scale matter for the numeric rows; the integer rows pass 0 for both and take
        // their limits from the type name.
        TColParams c = col(type, length, scale);
        c.SetType = stRandNum;
        c.NumFrom = from;
        c.NumTo = to;
        c.Marume = unit;
        QSet<QString> seen;
        for (const QString &s : values(c, 2000)) {
            bool ok = false;
            const double v = s.toDouble(&ok);
            QVERIFY2(ok, qPrintable(s));
            // written as the column type reads it: no exponent
            QVERIFY2(!s.contains(QLatin1Char('E')), qPrintable(s));
            QVERIFY2(v >= lo - 1e-9 && v <= hi + 1e-9, qPrintable(s));
            // the general decimal text of the value: no trailing zeros, no
            // point without decimals (whole numbers beyond 15 digits are
            // written with every digit, which the bigint type reads)
            if (std::fabs(v) < 1e15)
                QCOMPARE(s, GeneralFloatText(v));
            if (step > 0) {
                // Counts the steps from the lower bound, which must come out whole: 10.37 in the
                // row with two decimals is 37 steps of 0.01 above 10. The small tolerance takes up
                // the rounding of doubles, and a step of 0 skips the check.
                const double k = (v - lo) / step;
                QVERIFY2(std::fabs(k - std::round(k)) < 1e-6, qPrintable(s));
            }
            seen << s;
        }
        // With 100 possible values 2000 rows give each about 20 draws, so one that never comes up
        // shows a gap in the range. As the seed is fixed, the count is the same on each run.
        if (distinct)
            QCOMPARE(seen.size(), distinct);
    }

    // The random source: every draw within its bounds; every value of a
    // small range about as often as the others, each quarter of a large one
    // too; on ranges that take half of one value of the engine and ranges
    // that take a whole one.
    void randomSource_data()
    {
        QTest::addColumn<qint64>("lo");
        QTest::addColumn<qint64>("hi");
        QTest::newRow("0..2") << qint64(0) << qint64(2);
        QTest::newRow("1..30") << qint64(1) << qint64(30);
        QTest::newRow("-5..5") << qint64(-5) << qint64(5);
        QTest::newRow("0..2^32-1") << qint64(0) << qint64(0xffffffffll);
        QTest::newRow("1..2^32+1") << qint64(1) << qint64(0x100000001ll);
        QTest::newRow("-2^40..2^40") << -(qint64(1) << 40) << (qint64(1) << 40);
        QTest::newRow("whole 64 bits") << std::numeric_limits<qint64>::min() << std::numeric_limits<qint64>::max();
    }
    void randomSource()
    {
        QFETCH(qint64, lo);
        QFETCH(qint64, hi);
        constexpr int count = 8000;
        TDataGenRandom rnd(5);
        // The width is worked out in long double because hi - lo + 1 does not fit a qint64 for the
        // wide rows: over the whole 64 bits it is 2 to the power of 64.
        const long double width = (long double)hi - (long double)lo + 1;
        const bool small = width <= 100;
        QHash<qint64, int> times;
        // Wide ranges are too large to count value by value, so the draws are sorted into four
        // equal parts by (v - lo) * 4 / width. For 0..2^32-1 the value 2^31 gives exactly 2 and
        // lands in the third part. The std::min keeps a quotient rounded up to 4 at the very top
        // inside the array.
        int quarter[4] = {};
        for (int i = 0; i < count; ++i) {
            const qint64 v = rnd.Between(lo, hi);
            QVERIFY2(v >= lo && v <= hi, qPrintable(QString::number(v)));
            if (small)
                ++times[v];
            else
                ++quarter[std::min(3, int(((long double)v - lo) * 4 / width))];
            if (lo == 0) {
                // Below takes an excluded upper bound while Between includes it, hence hi + 1: for
                // 0..2 the call is Below(3). The rows that start at 0 have a small enough hi for
                // the addition not to overflow.
                const qint64 b = rnd.Below(hi + 1);
                QVERIFY2(b >= 0 && b <= hi, qPrintable(QString::number(b)));
            }
        }
        if (small) {
            // As many different values as the range is wide means none is missing, both ends
            // included. The loop then allows a quarter either way: for 1..30 about 267 draws are
            // expected and 201 to 333 pass.
            QCOMPARE(times.size(), int(width));
            for (const int t : times)
                QVERIFY2(std::abs(t - count / width) < 0.25 * count / width, qPrintable(QString::number(t)));
        } else {
            // A quarter of 8000 draws is 2000, and each part must stay within 400 of it.
            for (const int q : quarter)
                QVERIFY2(std::abs(q - count / 4) < count / 20, qPrintable(QString::number(q)));
        }
        // Empty ranges give a fixed answer instead of failing: Below(0) is 0, and Between with its
        // bounds the wrong way round returns the first one.
        QCOMPARE(rnd.Below(0), qint64(0));
        QCOMPARE(rnd.Between(hi, hi - 1), hi);
    }

    // The same seed gives the same rows; another seed other rows.
    void seeded()
    {
        TColParams c = col(QStringLiteral("character varying"), 12);
        c.SetType = stRandStr;
        c.StrType = 2;
        QCOMPARE(values(c, 20, 42), values(c, 20, 42));
        // The two seeds are neighbours, so the generator has to tell seeds apart that differ by
        // only one.
        QVERIFY(values(c, 20, 42) != values(c, 20, 43));
    }

    // Random texts of each kind, by their form.
    void randomTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("length");
        // The maximum length is a text, as in the settings of the column, and an empty one means
        // no limit beyond the column's own length.
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("letters") << 0 << "character varying" << 8 << "" << false << "^[A-Z]{1,8}$";
        QTest::newRow("digits full") << 1 << "character" << 6 << "" << true << "^[0-9]{6}$";
        // The smaller of the two limits holds: the column takes 20 characters, but the setting
        // cuts the texts to 3 at most.
        QTest::newRow("alphanumeric max 3") << 2 << "character varying" << 20 << "3" << false << "^[0-9A-Z]{1,3}$";
        QTest::newRow("full-width") << 3 << "character varying" << 4 << "" << false
                                    << "^[０-９ぁ-んァ-ン\u3000]{1,4}$";
        QTest::newRow("url") << 4 << "character varying" << 30 << "" << false
                             << "^www\\.[a-z]{3,20}(\\.com|\\.co\\.jp|\\.ne\\.jp|\\.ac\\.jp|\\.jp|\\.net)$";
        QTest::newRow("mail") << 5 << "character varying" << 30 << "" << false
                              << "^[a-z]{2,20}@[a-z]{1,19}(\\.com|\\.co\\.jp|\\.ne\\.jp|\\.ac\\.jp|\\.jp|\\.net)$";
        // The three forms split the digits differently but have ten each: 2+4+4, 3+3+4 and 4+2+4.
        // A longer area code therefore goes with a shorter middle group.
        QTest::newRow("telephone") << 6 << "character varying" << 20 << "" << false
                                   << "^(0[346]-\\d{4}-\\d{4}|0\\d{2}-\\d{3}-\\d{4}|0\\d{3}-\\d{2}-\\d{4})$";
        QTest::newRow("postal code") << 7 << "character varying" << 20 << "" << false << "^\\d{3}-\\d{4}$";
        // A text column has no length of its own, so the setting alone bounds the result here.
        QTest::newRow("text, max 5") << 0 << "text" << 0 << "5" << false << "^[A-Z]{1,5}$";
    }
    void randomTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, type);
        QFETCH(int, length);
        QFETCH(QString, digits);
        QFETCH(bool, full);
        QFETCH(QString, pattern);
        TColParams c = col(type, length);
        c.SetType = stRandStr;
        c.StrType = kind;
        c.StrDigit = digits;
        c.StrFull = full;
        const QRegularExpression re(pattern);
        for (const QString &s : values(c, 300)) {
            QVERIFY2(re.match(s).hasMatch(), qPrintable(s));
            // A group after a hyphen must not be all zeros: 03-0000-1234 and 123-0000 fail, while
            // 03-0012-3400 passes. The form patterns above would let such groups through, so this
            // is checked apart.
            if (kind == 6 || kind == 7)
                QVERIFY2(!s.contains(QRegularExpression(QStringLiteral("-0+(-|$)"))), qPrintable(s));
            if (kind == 5) {
                // the letter at the split stands on both sides of the at sign
                const int at = int(s.indexOf(QLatin1Char('@')));
                QCOMPARE(s.at(at - 1), s.at(at + 1));
            }
        }
    }

    // Every character of a random text's alphabet comes out about equally
    // often, at every position of the text, and a character says nothing
    // of the next one (the same character twice in a row once in n).
    void randomTextCharacters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("alphabet");
        QTest::newRow("letters") << 0 << "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        QTest::newRow("digits") << 1 << "0123456789";
        QTest::newRow("alphanumeric") << 2 << "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    }
    void randomTextCharacters()
    {
        QFETCH(int, kind);
        QFETCH(QString, alphabet);
        // The full length is asked for, so each of the 3000 texts has 12 characters and position
        // and neighbour counts can be taken without looking at the length.
        constexpr int length = 12, count = 3000;
        TColParams c = col(QStringLiteral("character"), length);
        c.SetType = stRandStr;
        c.StrType = kind;
        c.StrFull = true;
        const int n = int(alphabet.size());
        QHash<QChar, int> total;
        QVector<QSet<QChar>> atPosition(length);
        int pairs = 0, repeats = 0;
        for (const QString &s : values(c, count)) {
            QCOMPARE(int(s.size()), length);
            for (int i = 0; i < length; ++i) {
                QVERIFY2(alphabet.contains(s.at(i)), qPrintable(s));
                ++total[s.at(i)];
                atPosition[i].insert(s.at(i));
                if (i > 0) {
                    // Only the 11 pairs inside a text are counted, never the last character of one
                    // text against the first of the next; over 3000 texts that makes 33000 pairs.
                    ++pairs;
                    repeats += s.at(i) == s.at(i - 1);
                }
            }
        }
        // With 36000 characters in all, each of the 26 letters should come up about 1385 times,
        // each digit 3600 times and each alphanumeric character 1000 times. A deviation of 15
        // percent is allowed.
        const double expected = double(count) * length / n;
        for (const QChar ch : alphabet)
            QVERIFY2(std::abs(total.value(ch) - expected) < 0.15 * expected,
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(ch).arg(total.value(ch)).arg(expected)));
        // Each position has to show the whole alphabet, which would catch a generator that keeps
        // the first character to letters or a position to a part of the set, even when the totals
        // look even.
        for (int i = 0; i < length; ++i)
            QCOMPARE(int(atPosition.at(i).size()), n);
        // Independent draws repeat the character before them once in n, so for the ten digits the
        // rate should be near 0.1; between 0.07 and 0.13 passes. A source that avoids or favours
        // repeats falls outside, though its totals could still be right.
        const double repeatRate = double(repeats) / pairs;
        QVERIFY2(repeatRate > 0.7 / n && repeatRate < 1.3 / n, qPrintable(QString::number(repeatRate)));
    }

    // Random dates stay real dates within the bounds.
    void randomDates()
    {
        TColParams c = col(QStringLiteral("date"));
        c.SetType = stRandDate;
        c.DateFrom = QDateTime(QDate(2016, 1, 31), QTime(0, 0));
        // Both ends of a date range can come up, unlike the upper bound of a random number. The
        // range starts on the last day of a month and spans a leap February, so days put together
        // from separately drawn parts would give dates that do not exist.
        c.DateTo = QDateTime(QDate(2016, 3, 1), QTime(0, 0));
        QSet<QString> seen;
        for (const QString &s : values(c, 3000)) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            QVERIFY2(d.isValid() && d >= QDate(2016, 1, 31) && d <= QDate(2016, 3, 1), qPrintable(s));
            seen << s;
        }
        QCOMPARE(seen.size(), 31);   // Jan 31, Feb 1..29, Mar 1

        TColParams t = col(QStringLiteral("timestamp without time zone"));
        t.SetType = stRandDtTm;
        // The range holds four seconds around midnight. Drawing the day and the time of day apart
        // would nearly always miss it, for example with 12:00:00 on either day, so the value has
        // to be drawn as one moment.
        t.DateFrom = QDateTime(QDate(2020, 5, 5), QTime(23, 59, 58));
        t.DateTo = QDateTime(QDate(2020, 5, 6), QTime(0, 0, 1));
        for (const QString &s : values(t, 500)) {
            const QDateTime v = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(v.isValid() && v >= t.DateFrom && v <= t.DateTo, qPrintable(s));
        }
    }

    // NULL ratio, choices, fixed values and templates.
    void otherRules()
    {
        // the NULL ratio: an empty text on a character column, NULL on
        // numbers and dates, never NULL on a NOT NULL column
        TColParams n = col(QStringLiteral("character varying"), 10);
        n.SetType = stRandStr;
        // The ratio is a percentage, so 100 turns every row into the NULL case and takes chance
        // out of the check.
        n.NullPar = 100;
        QCOMPARE(values(n, 3), QStringList(3, QString()));
        // The result stays the same as before, because the empty text that stands for NULL on a
        // character column is allowed under NOT NULL too.
        n.NotNull = true;
        QCOMPARE(values(n, 3), QStringList(3, QString()));
        TColParams d = col(QStringLiteral("date"));
        d.SetType = stSeqDate;
        d.DateFrom = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        d.NullPar = 100;
        QCOMPARE(values(d, 2), QStringList(2, QStringLiteral("<NULL>")));
        // On a NOT NULL date column the ratio is passed over and the rule gives its values as if
        // it were 0: the sequence starts at DateFrom with row 0 and skips no day.
        d.NotNull = true;
        QCOMPARE(values(d, 2), (QStringList{"2020-01-01", "2020-01-02"}));
        TColParams i = col(QStringLiteral("smallint"));
        i.SetType = stRandNum;
        i.NullPar = 100;
        QCOMPARE(values(i, 2), QStringList(2, QStringLiteral("<NULL>")));
        i.NotNull = true;
        QVERIFY(!values(i, 50).contains(QStringLiteral("<NULL>")));

        TColParams f = col(QStringLiteral("integer"));
        f.SetType = stVar;
        f.NullPar = 100;
        f.Variable = {QStringLiteral("42")};
        QCOMPARE(values(f, 2), QStringList(2, QStringLiteral("<none>")));   // written into the statement

        TColParams in = col(QStringLiteral("text"));
        in.SetType = stIn;
        // A choice rule with an empty list has nothing to pick from and gives NULL. One choice is
        // then taken for each row, and two must both turn up within 100 rows.
        QCOMPARE(values(in, 2), QStringList(2, QStringLiteral("<NULL>")));
        in.Variable = {QStringLiteral("only")};
        QCOMPARE(values(in, 2), QStringList(2, QStringLiteral("only")));
        in.Variable = {QStringLiteral("A"), QStringLiteral("B")};
        const QStringList both = values(in, 100);
        QCOMPARE(QSet<QString>(both.begin(), both.end()).size(), 2);

        TColParams tp = col(QStringLiteral("character varying"), 4);
        tp.SetType = stTemplate;
        // The text is one entry of the first list, the separator and one of the second, cut to the
        // column's 4 characters. "one" with "x" becomes "one ", its trailing blank kept, "three"
        // becomes "thre", and "four" just fits.
        tp.Template1 = {"one", "two", "three", "four", "five"};
        tp.Template2 = {"x", "y", "z"};
        tp.TemplateSep = QStringLiteral(" ");
        for (const QString &s : values(tp, 100))
            QVERIFY2(QStringList({"one ", "two ", "thre", "four", "five"}).contains(s), qPrintable(s));
        // Only the type changes and the length of 4 stays set, so this also shows that a text
        // column does not cut by length: "three y" comes through whole.
        tp.DataType = QStringLiteral("text");
        const QRegularExpression whole(QStringLiteral("^(one|two|three|four|five) [xyz]$"));
        for (const QString &s : values(tp, 100))
            QVERIFY2(whole.match(s).hasMatch(), qPrintable(s));
    }

    void generalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 15.0 << "15";
        QTest::newRow("negative whole") << -42.0 << "-42";
        QTest::newRow("15 digits") << 999999999999999.0 << "999999999999999";
        QTest::newRow("fraction") << 10.25 << "10.25";
        QTest::newRow("small") << 0.00001 << "0.00001";
        // Plain decimals end at five places: 0.00001 is still written out, while the next smaller
        // power of ten switches to an exponent, written without padding zeros.
        QTest::newRow("smaller") << 0.000001 << "1E-6";
        QTest::newRow("negative") << -3.5 << "-3.5";
        // The text holds 15 significant digits, so a whole number of 16 digits is rounded and goes
        // to exponent form: the digits ...3456 end in ...346.
        QTest::newRow("16 digits") << 1234567890123456.0 << "1.23456789012346E+15";
        QTest::newRow("zero") << 0.0 << "0";
        // exactly halfway at the 15th digit: rounded up, away from zero
        QTest::newRow("half at the 15th digit") << 12345678901234.25 << "12345678901234.3";
        // A quarter is an exact binary fraction, so the double really lies halfway between .2 and
        // .3. Rounding half to even, as printf commonly does, would give .2 here for either sign.
        QTest::newRow("negative half") << -12345678901234.25 << "-12345678901234.3";
        QTest::newRow("scale 2") << 1234.56 << "1234.56";
    }
    void generalText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(GeneralFloatText(value), text);
    }

    // A row as a line of COPY's text form: tab between values, \\N for
    // NULL, an empty text as nothing, and the four characters COPY reads
    // specially escaped wherever they come from (a prefix, a choice); the
    // row's values read back from the line are the ones the run binds.
    void copyLines_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("sequence with a prefix") << "prefix" << QByteArray("a\\tb\\\\7\tx\\ny\n")
                                                << QStringList{"a\tb\\7", "x\ny"};
        // The two columns show both meanings of a ratio of 100: the integer one gives NULL,
        // written as \N, and the text one gives an empty text, written as nothing between the tab
        // and the line end.
        QTest::newRow("NULL and empty text") << "null" << QByteArray("\\N\t\n") << QStringList{"<NULL>", ""};
        QTest::newRow("no choices, carriage return")
            << "nochoice" << QByteArray("\\N\tr\\r\n") << QStringList{"<NULL>", "r\r"};
        QTest::newRow("backslash N as a text") << "backslashN" << QByteArray("7\t\\\\N\n")
                                               << QStringList{"7", "\\N"};
    }
    void copyLines()
    {
        QFETCH(QString, rule);
        QFETCH(QByteArray, line);
        QFETCH(QStringList, values);
        TColParams a = col(QStringLiteral("character varying"), 10);
        TColParams b = col(QStringLiteral("text"));
        // Row 0 of this sequence gives 7, which is the 7 at the end of the prefixed value and the
        // one in the backslash case.
        a.SetType = stSeqNum;
        a.NumFrom = 7;
        a.Marume = 1;
        b.SetType = stIn;
        if (rule == QLatin1String("prefix")) {
            a.FlgPrefix = true;
            // The prefix holds a tab and ends in a backslash right before the number. Unescaped,
            // the tab would split the value into two columns and the backslash would swallow the 7
            // that follows.
            a.StrPrefix = QStringLiteral("a\tb\\");
            b.Variable = {QStringLiteral("x\ny")};
        } else if (rule == QLatin1String("null")) {
            a = col(QStringLiteral("integer"));
            a.SetType = stRandNum;
            a.NullPar = 100;
            b.SetType = stRandStr;
            b.NullPar = 100;
        } else if (rule == QLatin1String("nochoice")) {
            // The copy has to come before b gets its choice: a then keeps an empty list and gives
            // NULL, while b gives the carriage return.
            a = b;
            b.Variable = {QStringLiteral("r\r")};
        } else {
            // This is a text of two characters that looks like COPY's mark for NULL. Its backslash
            // must be doubled in the line, or the server would store NULL in its place.
            b.Variable = {QStringLiteral("\\N")};
        }
        const TColParamsList cols = {a, b};
        TDataGenContext ctx;
        const TDataGenRowWriter writer(cols, ctx);
        // Two generators with the same seed, one for each way of making the row. Both ways must
        // draw the same numbers in the same order for the line and the bound values to agree.
        TDataGenRandom r1(5), r2(5);
        // The buffer is not empty at the start, so the comparison also shows that AppendCopyRow
        // adds to what is there and does not overwrite it.
        QByteArray out("head\n");
        writer.AppendCopyRow(out, 0, r1, nullptr);
        QCOMPARE(out, QByteArray("head\n") + line);
        QStringList got;
        for (const TParamValue &v : SetRowValues(cols, 0, ctx, r2, nullptr))
            got << (v ? QString::fromUtf8(*v) : QStringLiteral("<NULL>"));
        QCOMPARE(got, values);
    }

    // The rows a maker makes on its thread are the rows made one after
    // another with the same seed, over many chunks; a maker dropped after
    // its first chunk of a huge run stops its thread.
    void makerRows()
    {
        TColParams id = col(QStringLiteral("integer"));
        id.SetType = stSeqNum;
        id.NumFrom = 1;
        id.Marume = 1;
        TColParams mail = col(QStringLiteral("character varying"), 40);
        mail.SetType = stRandStr;
        mail.StrType = 5;
        TColParams price = col(QStringLiteral("numeric"), 10, 2);
        price.SetType = stRandNum;
        price.NumTo = 10000;
        // A NULL ratio between 0 and 100 mixes NULL into the rows, so the maker must also agree
        // with the plain loop on whether each price is NULL, and on the draws that follow.
        price.NullPar = 10;
        TColParams made = col(QStringLiteral("date"));
        made.SetType = stRandDate;
        made.DateFrom = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        made.DateTo = QDateTime(QDate(2030, 12, 31), QTime(0, 0));
        const TColParamsList cols = {id, mail, price, made};
        TDataGenContext ctx;
        const TDataGenRowWriter writer(cols, ctx);
        // Sequence, random text, number and date are rules whose values need no table on a server,
        // so the writer reports that it can work on its own; the maker below is given such a
        // writer.
        QVERIFY(writer.SelfContained());
        constexpr int count = 5000;
        QByteArray expected;
        TDataGenRandom rnd(99);
        // The expected bytes come from SetRowValues and appendRow, not from the writer, so the
        // maker is measured against a second way of making the same lines.
        for (int n = 0; n < count; ++n)
            pg::CopyIn::appendRow(expected, SetRowValues(cols, n, ctx, rnd, nullptr));
        // The loop above has moved the generator on by 5000 rows. Without seeding it again the
        // maker would start from a later state and give other random values.
        rnd.Seed(99);
        QByteArray fromMaker;
        int rows = 0, chunks = 0;
        {
            TDataGenMaker maker(writer, rnd, count, nullptr);
            QByteArray lines;
            int n = 0;
            // Take fills in the next chunk of lines and its number of rows, and returns false when
            // no more come. A row is one line, so the line ends in a chunk must match the number
            // it reports.
            while (maker.Take(lines, n)) {
                QCOMPARE(int(lines.count('\n')), n);
                fromMaker += lines;
                rows += n;
                ++chunks;
            }
        }
        QCOMPARE(rows, count);
        // With a single chunk the comparison would say nothing about the joins, where a row could
        // be lost, doubled or made out of order.
        QVERIFY(chunks > 1);
        QCOMPARE(fromMaker, expected);

        // The maker is asked for over two billion rows, and one chunk is taken. It goes out of
        // scope at the end of the test, where its destructor has to stop a thread with nearly all
        // its work still ahead; otherwise the test would not end in reasonable time.
        TDataGenMaker huge(writer, rnd, std::numeric_limits<int>::max(), nullptr);
        QByteArray lines;
        int n = 0;
        QVERIFY(huge.Take(lines, n));
        QVERIFY(n > 0);
    }

    // The rules offered per column type and key, in order.
    void offered_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("notNull");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<int>("mode");   // TDataGenMode
        QTest::addColumn<QStringList>("rules");
        // The first entry leaves the column unspecified and is offered because the column may be
        // NULL. The names of the sequence and random rules follow the type, the remaining ones are
        // the same for number, text and date columns.
        QTest::newRow("nullable integer") << "integer" << false << false << int(TDataGenMode::Normal)
            << QStringList{"未指定", "連番", "固定値", "乱数値(数値)", "選択値", "テンプレート", "リンクテーブル値"};
        QTest::newRow("not null text") << "text" << true << false << int(TDataGenMode::Normal)
            << QStringList{"連番", "固定値", "乱数値(文字)", "選択値", "テンプレート", "リンクテーブル値"};
        // A key column must not repeat a value, and the random, choice and template rules, which
        // can do so, are absent from its list.
        QTest::newRow("primary key") << "integer" << true << true << int(TDataGenMode::Normal)
            << QStringList{"連番", "固定値", "リンクテーブル値"};
        // Parent mode adds the value from the parent table at the end and leaves the order of the
        // others as it is.
        QTest::newRow("primary key, parent mode") << "integer" << true << true << int(TDataGenMode::Parent)
            << QStringList{"連番", "固定値", "リンクテーブル値", "親テーブル値"};
        QTest::newRow("timestamp") << "timestamp without time zone" << false << false << int(TDataGenMode::Normal)
            << QStringList{"未指定", "連番(日時)", "固定値", "乱数値(日時)", "選択値", "テンプレート", "リンクテーブル値"};
        QTest::newRow("date") << "date" << true << false << int(TDataGenMode::Normal)
            << QStringList{"連番(日付)", "固定値", "乱数値(日付)", "選択値", "テンプレート", "リンクテーブル値"};
        QTest::newRow("time") << "time without time zone" << false << false << int(TDataGenMode::Normal)
            << QStringList{"未指定", "連番(時間)", "固定値", "乱数値(時間)", "選択値", "テンプレート", "リンクテーブル値"};
        // an update leaves any column unspecified, a NOT NULL one too
        QTest::newRow("not null text, update") << "text" << true << false << int(TDataGenMode::Update)
            << QStringList{"未指定", "連番", "固定値", "乱数値(文字)", "選択値", "テンプレート", "リンクテーブル値"};
        QTest::newRow("not null date, update") << "date" << true << false << int(TDataGenMode::Update)
            << QStringList{"未指定", "連番(日付)", "固定値", "乱数値(日付)", "選択値", "テンプレート", "リンクテーブル値"};
        // For a type the generator has no rules for, only the unspecified entry is left, even
        // though the column is NOT NULL and the mode would otherwise add the parent table's value.
        QTest::newRow("other type") << "boolean" << true << false << int(TDataGenMode::Parent) << QStringList{"未指定"};
    }
    void offered()
    {
        QFETCH(QString, type);
        QFETCH(bool, notNull);
        QFETCH(bool, primary);
        QFETCH(int, mode);
        QFETCH(QStringList, rules);
        TColParams c = col(type);
        c.NotNull = notNull;
        // Whether a column is a key is not stored in the column but looked up by name in the
        // context, so the key list has to carry the same name as the column.
        TDataGenContext ctx;
        ctx.Mode = TDataGenMode(mode);
        if (primary)
            ctx.Keys.Primary = {c.ColumnName};
        QCOMPARE(OfferedRules(c, ctx), rules);
    }

    // Default rules and the statements made from them.
    void defaultsAndStatements()
    {
        auto make = [](const QString &name, const QString &type, bool notNull, const QString &def = QString()) {
            TColParams c = col(type);
            c.ColumnName = name;
            c.NotNull = notNull;
            c.Default = def;
            return c;
        };
        // Each column stands for one case of the defaults: primary key, unique key, nullable
        // timestamp, a type without rules, nullable text, NOT NULL with a default, NOT NULL date
        // with a quote in its name, and nullable integer. Later lines address them by index, so
        // their order matters.
        TColParamsList cols = {make("id", "integer", true),          make("code", "character varying", true),
                               make("made", "timestamp without time zone", false),
                               make("flag", "boolean", true),        make("note", "text", false),
                               make("qty", "integer", true, "0"),    make("Say \"hi\"", "date", true),
                               make("ref", "integer", false)};
        TDataGenContext ctx;
        ctx.Keys.Primary = {"id"};
        ctx.Keys.Unique = {"code"};
        const QDateTime now(QDate(2021, 3, 4), QTime(5, 6, 7));
        SetDefaultRules(cols, ctx, now);
        QList<int> kinds;
        for (const TColParams &c : cols)
            kinds << int(c.SetType);
        // Both keys get a sequence. The column with a default gets that default as its fixed
        // value, and the NOT NULL date gets random dates. Nullable columns stay unspecified except
        // for the text one, which is filled with random texts.
        QCOMPARE(kinds, (QList<int>{stSeqNum, stSeqNum, stNone, stNone, stRandStr, stVar, stRandDate, stNone}));
        QCOMPARE(cols[0].StrFull, false);
        QCOMPARE(cols[1].StrFull, true);
        QCOMPARE(cols[1].NumFrom, 1.0);
        QCOMPARE(cols[1].Marume, 1.0);
        QCOMPARE(cols[5].Variable, QStringList{"0"});

        // Unspecified columns are left out of the statement. The fixed value stands in the VALUES
        // list as it is and uses up no parameter, so the numbering goes from $3 straight to $4
        // around it. A quote inside a name is doubled.
        QCOMPARE(MakeInsertSQL(cols, ctx, QStringLiteral("\"public\".\"emp\"")),
                 QStringLiteral("INSERT INTO \"public\".\"emp\"(\"id\", \"code\", \"note\", \"qty\", \"Say \"\"hi\"\"\") "
                                "VALUES ($1, $2, $3, 0, $4)"));
        // COPY takes the generated values; the fixed value that is the
        // column's default is left to the server, any other one rules COPY out
        QCOMPARE(MakeCopySQL(cols, ctx, QStringLiteral("\"public\".\"emp\"")),
                 QStringLiteral("COPY \"public\".\"emp\"(\"id\", \"code\", \"note\", \"Say \"\"hi\"\"\") FROM STDIN"));
        // The value 1 no longer equals the column's default. COPY has no place for a fixed value
        // in its column list, so an empty statement comes back, which tells the caller to use
        // another way.
        cols[5].Variable = {QStringLiteral("1")};
        QCOMPARE(MakeCopySQL(cols, ctx, QStringLiteral("t")), QString());
        // The default is put back because the UPDATE statement below expects "qty" = 0.
        cols[5].Variable = {QStringLiteral("0")};
        // a name that looks quoted is a name like any other
        TColParamsList quoted = {make("\"q\"", "integer", true)};
        // The rule is set by hand, as this list does not go through SetDefaultRules and a column
        // without a rule would not appear in the statement.
        quoted[0].SetType = stSeqNum;
        QCOMPARE(MakeInsertSQL(quoted, ctx, QStringLiteral("t")), QStringLiteral("INSERT INTO t(\"\"\"q\"\"\") VALUES ($1)"));
        ctx.Mode = TDataGenMode::Update;
        // The primary key moves from the column list to the WHERE clause and takes the last
        // parameter. Whoever binds a row for an update must therefore put the key's value after
        // the others, although id is the first column.
        QCOMPARE(MakeUpdateSQL(cols, ctx, QStringLiteral("\"public\".\"emp\"")),
                 QStringLiteral("UPDATE \"public\".\"emp\" SET \"code\" = $1, \"note\" = $2, \"qty\" = 0, "
                                "\"Say \"\"hi\"\"\" = $3\nWHERE \"id\" = $4"));

        // parent mode: the foreign key and the columns the parent also has
        ctx.Mode = TDataGenMode::Parent;
        // The two lists go together by position: ref of this table points to pid of the parent.
        // The parent columns are matched by name instead, which is how note finds its partner.
        ctx.Keys.Foreign1 = {"ref"};
        ctx.Keys.Foreign2 = {"pid"};
        ctx.ParentColumns = {"pid", "note"};
        // The defaults are set anew over the earlier ones: ref was unspecified and note had random
        // texts, and both now take their values from the parent, each with the parent's column as
        // its link.
        SetDefaultRules(cols, ctx, now);
        QCOMPARE(int(cols[7].SetType), int(stMaster));
        QCOMPARE(cols[7].LinkColumn, QStringLiteral("pid"));
        QCOMPARE(int(cols[4].SetType), int(stMaster));
        QCOMPARE(cols[4].LinkColumn, QStringLiteral("note"));
    }

    // The settings file: written and read back with CR LF inside values,
    // by name, old date forms, foreign roots and newer versions ignored.
    void settingsRoundTrip()
    {
        TColParamsList cols(3);
        cols[0].ColumnName = QStringLiteral("a");
        cols[0].SetType = stVar;
        // The lines hold quotes, leading blanks and markup characters, all of which must come back
        // unchanged: the lines are SQL, where a lost quote or blank changes the statement.
        cols[0].Variable = {QStringLiteral("(SELECT 'x'"), QStringLiteral("  || \"y\")"), QStringLiteral("<&>")};
        cols[1].ColumnName = QStringLiteral("b");
        cols[1].SetType = stRandDtTm;
        cols[1].NullPar = 30;
        cols[1].NumFrom = -1.5;
        cols[1].Marume = 0.25;
        cols[1].StrFull = true;
        cols[1].FlgPrefix = true;
        cols[1].StrPrefix = QStringLiteral("P");
        cols[1].DateFrom = QDateTime(QDate(2016, 1, 31), QTime(1, 2, 3));
        cols[1].DateTo = QDateTime(QDate(2016, 3, 1), QTime(0, 0));
        cols[2].ColumnName = QStringLiteral("c c");
        cols[2].SetType = stLink;
        cols[2].LinkOwner = QStringLiteral("s");
        cols[2].LinkTable = QStringLiteral("t");
        cols[2].LinkColumn = QStringLiteral("x");
        TDataGenSettings st;
        st.Mode = 2;
        st.Count = 120;
        // XML parsers turn CR LF into a single LF, and bare line breaks in an attribute into
        // blanks. The condition comes back unchanged only if the line breaks are written in a form
        // the parser leaves alone.
        st.UpdWhere = QStringLiteral("id < 10\r\nAND x = 'a'\r\n");
        const QString path = DataGenSettingsPath(QStringLiteral("public"), QStringLiteral("orders"));
        QVERIFY(path.endsWith(QStringLiteral("/DATAGEN/public.orders.prm")));
        QVERIFY(DataGenSettingsPath(QStringLiteral("other"), QStringLiteral("orders")) != path);
        // Schema and table names become part of the file name, so a slash or two dots inside them
        // must not lead out of the settings folder.
        QVERIFY(!DataGenSettingsPath(QStringLiteral(".."), QStringLiteral("/../x")).contains(QStringLiteral("/../")));
        QVERIFY(SaveDataGenSettings(path, st, cols));

        TColParamsList back(3);
        // the columns in another order: the file names them
        back[0].ColumnName = QStringLiteral("c c");
        back[1].ColumnName = QStringLiteral("b");
        back[2].ColumnName = QStringLiteral("a");
        TDataGenSettings sb;
        QVERIFY(LoadDataGenSettings(path, sb, back));
        QCOMPARE(sb.Mode, 2);
        QCOMPARE(sb.Count, 120);
        QCOMPARE(sb.UpdWhere, st.UpdWhere);
        QCOMPARE(back[2].Variable, cols[0].Variable);
        QCOMPARE(int(back[1].SetType), int(stRandDtTm));
        QCOMPARE(back[1].NullPar, 30);
        QCOMPARE(back[1].NumFrom, -1.5);
        QCOMPARE(back[1].Marume, 0.25);
        QVERIFY(back[1].StrFull && back[1].FlgPrefix);
        QCOMPARE(back[1].DateFrom, cols[1].DateFrom);
        QCOMPARE(back[1].DateTo, cols[1].DateTo);
        QCOMPARE(back[0].LinkTable, QStringLiteral("t"));

        // a second save replaces the file
        st.Count = 7;
        QVERIFY(SaveDataGenSettings(path, st, cols));
        QVERIFY(LoadDataGenSettings(path, sb, back));
        QCOMPARE(sb.Count, 7);

        // The file closes when the lambda returns, which writes out what is buffered, so the load
        // that follows each call sees the whole text.
        auto write = [](const QString &p, const QByteArray &text) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        const QString old = DataGenFolder() + QStringLiteral("old.prm");
        // version 1: columns named by their elements, dates in the old form
        write(old, "<?xml version=\"1.0\"?>\r\n<QXDOC QXDOC-VERSION=\"1\">\r\n<DATAGEN MODE=\"1\" COUNTF=\"2\" "
                   "COUNTT=\"x\">\r\n<b SETTYPE=\"7\" DATEFROM=\"2016/01/31 0:00:00\" DATETO=\"2016/3/1\" "
                   "FLGPREFIX=\"false\" STRFULL=\"1\"/>\r\n</DATAGEN>\r\n</QXDOC>\r\n");
        TColParamsList v1(1);
        v1[0].ColumnName = QStringLiteral("b");
        TDataGenSettings s1;
        QVERIFY(LoadDataGenSettings(old, s1, v1));
        // COUNTT holds a letter where a number belongs. It is read as 0 and does not make the file
        // unreadable.
        QCOMPARE(s1.Mode, 1);
        QCOMPARE(s1.CountF, 2);
        QCOMPARE(s1.CountT, 0);
        QCOMPARE(int(v1[0].SetType), int(stRandDate));
        // The old form uses slashes, an hour without a leading zero, and for DATETO a one-digit
        // month and day with no time at all, which is then taken as midnight.
        QCOMPARE(v1[0].DateFrom, QDateTime(QDate(2016, 1, 31), QTime(0, 0)));
        QCOMPARE(v1[0].DateTo, QDateTime(QDate(2016, 3, 1), QTime(0, 0)));
        // Flags are accepted in two spellings, a number as in STRFULL="1" and a word as in
        // FLGPREFIX="false".
        QVERIFY(v1[0].StrFull && !v1[0].FlgPrefix);

        // another root, a newer version or none at all: nothing is taken
        for (const QByteArray &text : {QByteArray("<OTHER QXDOC-VERSION=\"2\"><DATAGEN MODE=\"2\"/></OTHER>"),
                                       QByteArray("<QXDOC QXDOC-VERSION=\"3\"><DATAGEN MODE=\"2\"/></QXDOC>"),
                                       QByteArray("<QXDOC><DATAGEN MODE=\"2\"/></QXDOC>")}) {
            // Each of the three texts carries MODE="2", so a mode still at 0 after the load shows
            // that the refusal came before anything was taken.
            write(old, text);
            TDataGenSettings s;
            TColParamsList none(1);
            QVERIFY(!LoadDataGenSettings(old, s, none));
            QCOMPARE(s.Mode, 0);
        }
    }

    // A bad settings file: a message naming the file and what is wrong,
    // and nothing of it taken, not even what comes before the fault.
    void badSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        // A file that loads as it stands; the cases below each spoil one thing in it. It sets MODE
        // to 2, COUNT to 9 and a rule for column a, so that any of these taken over would show.
        const QByteArray good = "<?xml version=\"1.0\"?>\n<QXDOC QXDOC-VERSION=\"2\">\n<DATAGEN MODE=\"2\" COUNT=\"9\">\n"
                                "<COL0 NAME=\"a\" SETTYPE=\"5\" NUMFROM=\"1\" MARUME=\"0.5\"/>\n</DATAGEN>\n</QXDOC>\n";
        // The text has 151 bytes and is cut after 95, in the middle of the COL0 element. The
        // DATAGEN element with its mode and count is complete by then, so a reader that stores
        // values as it goes would already have changed the settings.
        QTest::newRow("truncated") << good.left(good.size() / 2 + 20) << "XML";
        QTest::newRow("wrong root") << QByteArray(good).replace("QXDOC", "OTHER") << "バージョン";
        // The closing bracket in the search text confines the change to the version on the root
        // element; MODE="2" is followed by a blank and stays as it is.
        QTest::newRow("version 3") << QByteArray(good).replace("\"2\">", "\"3\">") << "バージョン";
        // The length is given explicitly because the data starts with a zero byte, at which a
        // plain string constructor would stop and give an empty array.
        QTest::newRow("binary junk") << QByteArray("\x00\x01\xff\xfe<\x02\x03junk\x7f", 12) << "XML";
        // 1e308 still fits a double and 1e-320 is a tiny number above zero, so reading them as
        // numbers is not enough: values this extreme are refused, and the message names the
        // attribute.
        QTest::newRow("NUMFROM 1e308") << QByteArray(good).replace("NUMFROM=\"1\"", "NUMFROM=\"1e308\"") << "NUMFROM";
        QTest::newRow("MARUME 1e-320") << QByteArray(good).replace("MARUME=\"0.5\"", "MARUME=\"1e-320\"") << "MARUME";
        QTest::newRow("rule kind 99") << QByteArray(good).replace("SETTYPE=\"5\"", "SETTYPE=\"99\"") << "SETTYPE";
        // The elements are opened 20000 times and never closed. The message must speak of the
        // nesting and not of broken XML, so the depth has to be noticed on the way down, before
        // the end of the text is reached.
        QByteArray deep = "<QXDOC QXDOC-VERSION=\"2\"><DATAGEN>";
        for (int i = 0; i < 20000; ++i)
            deep += "<a>";
        QTest::newRow("deeply nested") << deep << "入れ子";
    }
    void badSettingsFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        const QString path = DataGenFolder() + QStringLiteral("bad.prm");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closing writes the buffered text to disk; the load opens the file by its path and would
        // otherwise find it incomplete.
        f.close();
        TColParamsList cols(1);
        cols[0].ColumnName = QStringLiteral("a");
        TDataGenSettings st;
        QString error;
        QVERIFY(!LoadDataGenSettings(path, st, cols, &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(reason), qPrintable(error));
        // The structures must still hold their initial values, as a caller that goes on after the
        // error would otherwise work with settings half from the file and half its own.
        QCOMPARE(st.Mode, 0);
        QCOMPARE(st.Count, 0);
        QCOMPARE(int(cols[0].SetType), int(stNone));
        QFile::remove(path);
    }

    // A save that cannot be written whole (a file size limit standing in
    // for a full disk) says so and leaves the old file byte for byte.
    void saveOnFullDisk()
    {
        const QString path = DataGenFolder() + QStringLiteral("full.prm");
        // Forty columns make a file well over 100 bytes larger than the one with a single column
        // saved first, and the limit set below relies on that difference.
        TColParamsList cols(40);
        for (int i = 0; i < cols.size(); ++i) {
            cols[i].ColumnName = QStringLiteral("column_%1").arg(i);
            cols[i].SetType = stRandStr;
        }
        TDataGenSettings st;
        QVERIFY(SaveDataGenSettings(path, st, cols.mid(0, 1)));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The bytes of the first, small save are the measure for the end of the test, and their
        // number sets the limit.
        const QByteArray before = old.readAll();
        old.close();

        struct rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write fails with an error instead, as it does on a full disk.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered, and a process may raise that again up to its hard limit.
        // The 100 bytes of room let the save begin and then fail partway.
        small.rlim_cur = rlim_t(before.size() + 100);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool saved2 = SaveDataGenSettings(path, st, cols, &error);
        // Limit and handler are put back before any check, because a failed QVERIFY returns from
        // the function at once and would leave the rest of the process with the small limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!saved2);
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The old content must be there unchanged, so a save may not cut or overwrite the existing
        // file before the new text has been written in full.
        QCOMPARE(old.readAll(), before);
        old.close();
        QFile::remove(path);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc makes for it has to be
// included after the definition, in this same file.
QX_TEST_MAIN(TestDataGen)
#include "tst_datagen.moc"
