// Saved connection profiles: their order, key names and matching, and the
// port check of the log-on dialog.
#include "qxtest.h"

#include "shell/logon/flogon_rules.h"

// Checks the rules behind saved log-on profiles by calling them directly with strings and lists,
// without building a dialog. Most slots are paired with a _data slot: Qt Test runs the test slot
// once per row that the _data slot adds, and QFETCH reads the row's columns by name, so names and
// types must agree on both sides. The password key test has no table; it compares keys with one
// another rather than with a literal, so it fixes which parts make a key differ and not how the
// key is written.
class TestLogon : public QObject
{
    Q_OBJECT
private slots:
    void reconcileOrder_data();
    void reconcileOrder();
    void lowestFreeKey_data();
    void lowestFreeKey();
    void sameProfile_data();
    void sameProfile();
    void portRange_data();
    void portRange();
    void passwordKeyFollowsIdentity();
};

void TestLogon::reconcileOrder_data()
{
    QTest::addColumn<QStringList>("sort");
    QTest::addColumn<QStringList>("subkeys");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("sort order kept")
        << QStringList{"DB002", "DB000", "DB001"} << QStringList{"DB000", "DB001", "DB002"}
        << QStringList{"DB002", "DB000", "DB001"};
    // The order names DB001, which has no subkey any more. Such a line must drop out, or the list
    // would offer a profile without data.
    QTest::newRow("deleted by hand disappears")
        << QStringList{"DB002", "DB000", "DB001"} << QStringList{"DB000", "DB002"}
        << QStringList{"DB002", "DB000"};
    // DB001 is the one key with a place in the order, so it leads; DB000 and DB005 follow as the
    // subkey list gives them.
    QTest::newRow("added by hand comes last, in store order")
        << QStringList{"DB001"} << QStringList{"DB000", "DB001", "DB005"}
        << QStringList{"DB001", "DB000", "DB005"};
    QTest::newRow("no sort value") << QStringList{} << QStringList{"DB000", "DB001"}
                                   << QStringList{"DB000", "DB001"};
    QTest::newRow("no profiles") << QStringList{"DB000"} << QStringList{} << QStringList{};
    // Of the two DB001 lines the later one counts, which leaves DB000, DB001. Keeping the first
    // place would give DB001, DB000.
    QTest::newRow("duplicate line kept once, at its last place")
        << QStringList{"DB001", "DB000", "DB001"} << QStringList{"DB000", "DB001"}
        << QStringList{"DB000", "DB001"};
    // "db001" finds the subkey DB001, and the result keeps the spelling of the order line. Callers
    // must therefore compare key names without case.
    QTest::newRow("key names without case")
        << QStringList{"db001", "DB000"} << QStringList{"DB000", "DB001"}
        << QStringList{"db001", "DB000"};
}

void TestLogon::reconcileOrder()
{
    QFETCH(QStringList, sort);
    QFETCH(QStringList, subkeys);
    QFETCH(QStringList, expected);
    QCOMPARE(logon::ReconcileProfileOrder(sort, subkeys), expected);
}

void TestLogon::lowestFreeKey_data()
{
    QTest::addColumn<QStringList>("subkeys");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << "DB000";
    QTest::newRow("next") << QStringList{"DB000", "DB001"} << "DB002";
    // The lowest unused number is taken, not the highest plus one: 0, 2 and 3 are in use, so the
    // answer is 1.
    QTest::newRow("gap reused") << QStringList{"DB000", "DB002", "DB003"} << "DB001";
    QTest::newRow("first gap") << QStringList{"DB001"} << "DB000";
    // "DBX" carries no number and takes no place, but "db001" occupies 1 despite its case. With
    // DB000 that makes 2 the next free number.
    QTest::newRow("other keys ignored") << QStringList{"DB000", "DBX", "db001"} << "DB002";
    // Fills DB000 to DB999. Three digits are a minimum width, so the next number is written in
    // full as DB1000.
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << QStringLiteral("DB%1").arg(i, 3, 10, QLatin1Char('0'));
    QTest::newRow("past three digits") << many << "DB1000";
}

void TestLogon::lowestFreeKey()
{
    QFETCH(QStringList, subkeys);
    QFETCH(QString, expected);
    QCOMPARE(logon::LowestFreeProfileKey(subkeys), expected);
}

void TestLogon::sameProfile_data()
{
    // user, database, schema, host, port of the second profile; the first is
    // postgres / db1 / public / Host1 / 5432.
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<bool>("same");
    QTest::newRow("identical") << QStringList{"postgres", "db1", "public", "Host1", "5432"} << true;
    // The host is the one field compared without case; the rows below show that user and database
    // names must match exactly.
    QTest::newRow("host case differs") << QStringList{"postgres", "db1", "public", "HOST1", "5432"} << true;
    QTest::newRow("user case differs") << QStringList{"Postgres", "db1", "public", "Host1", "5432"} << false;
    QTest::newRow("database case differs") << QStringList{"postgres", "DB1", "public", "Host1", "5432"} << false;
    QTest::newRow("schema differs") << QStringList{"postgres", "db1", "sales", "Host1", "5432"} << false;
    QTest::newRow("port differs") << QStringList{"postgres", "db1", "public", "Host1", "5433"} << false;
}

void TestLogon::sameProfile()
{
    QFETCH(QStringList, other);
    QFETCH(bool, same);
    QCOMPARE(logon::SameProfile("postgres", "db1", "public", "Host1", "5432", other[0], other[1],
                                other[2], other[3], other[4]),
             same);
}

void TestLogon::portRange_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << "0" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("65535") << "65535" << true;
    QTest::newRow("65536") << "65536" << false;
    // The text starts with digits, so reading a leading number is not enough: the whole text has
    // to be one.
    QTest::newRow("not a number") << "54x" << false;
    // Empty text is refused like a bad number. A caller that words a missing port differently must
    // test for it first.
    QTest::newRow("empty") << "" << false;
}

void TestLogon::portRange()
{
    QFETCH(QString, port);
    QFETCH(bool, accepted);
    QCOMPARE(logon::PortInRange(port), accepted);
}

void TestLogon::passwordKeyFollowsIdentity()
{
    // The server's case does not make another entry; a reused key name for
    // another user does.
    const QString key = logon::PasswordKey("DB000", "postgres", "Host1", "5432", "db1", "public");
    // This agrees with SameProfile: a profile found under another spelling of its host must also
    // find its password.
    QCOMPARE(logon::PasswordKey("DB000", "postgres", "host1", "5432", "db1", "public"), key);
    QVERIFY(logon::PasswordKey("DB000", "admin", "Host1", "5432", "db1", "public") != key);
    QVERIFY(logon::PasswordKey("DB001", "postgres", "Host1", "5432", "db1", "public") != key);
}

QX_TEST_MAIN(TestLogon)
#include "tst_logon.moc"
