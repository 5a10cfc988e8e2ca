// The keyring layer against a real Secret Service: the test command starts a
// private D-Bus session with a keyring daemon, unlocked with a throwaway
// password, and hands its address over in QX_TEST_KEYRING_BUS. The test talks
// to that session only (never to a desktop's own keyring) and fails when it
// cannot reach it.
#include "qxtest.h"

#include "core/options/qxkeyring.h"
#include "qxmemkeyring.h"

#include <QDirIterator>

namespace {

// Every file under the test's home that holds `needle`.
QStringList filesHolding(const QByteArray &needle)
{
    QStringList found;
    QDirIterator it(qxtest::homeDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            found << f.fileName();
    }
    return found;
}

} // namespace

class TestKeyring : public QObject
{
    Q_OBJECT
private slots:
    void systemKeyringRoundTrip();
    void installedKeyringReplacesSystem();
};

// Store, read, replace, remove: each answered by the service itself.
void TestKeyring::systemKeyringRoundTrip()
{
    if (qEnvironmentVariableIsEmpty("QX_TEST_KEYRING_BUS"))
        QFAIL("no keyring service: run the tests through scripts/test.sh");
    using qxkeyring::Status;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    qxkeyring::SystemKeyring k(QStringLiteral("quillon-test-") + pid);
    const QString key = QStringLiteral("DB000:postgres@host:5432/db/public");
    const QString secret = QStringLiteral("s3cret パス ") + pid;

    QString back = QStringLiteral("untouched");
    QCOMPARE(k.read(key, &back), Status::NotFound);
    QCOMPARE(k.write(key, secret), Status::Ok);
    QCOMPARE(k.read(key, &back), Status::Ok);
    QCOMPARE(back, secret);
    // another key of the same service is another entry
    QCOMPARE(k.read(key + QStringLiteral("x"), &back), Status::NotFound);
    QCOMPARE(k.write(key, secret + QStringLiteral("2")), Status::Ok);
    QCOMPARE(k.read(key, &back), Status::Ok);
    QCOMPARE(back, secret + QStringLiteral("2"));
    // the program's own test home holds no trace of it
    QCOMPARE(filesHolding(secret.toUtf8()), QStringList());
    QCOMPARE(k.remove(key), Status::Ok);
    QCOMPARE(k.read(key, &back), Status::NotFound);
}

void TestKeyring::installedKeyringReplacesSystem()
{
    {
        qxtest::MemoryKeyring mem;
        QCOMPARE(&qxkeyring::keyring(), static_cast<qxkeyring::Keyring *>(&mem));
        QCOMPARE(qxkeyring::keyring().write("a", "1"), qxkeyring::Status::Ok);
        QCOMPARE(mem.secrets.value("a"), QStringLiteral("1"));
    }
    QVERIFY(dynamic_cast<qxkeyring::SystemKeyring *>(&qxkeyring::keyring()));
}

int main(int argc, char **argv)
{
    qxtest::isolateHome();
    // Only the private session of the test command; without it no session at
    // all, so that a desktop's own keyring is never written to.
    const QByteArray bus = qgetenv("QX_TEST_KEYRING_BUS");
    if (bus.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    QApplication app(argc, argv);
    qxtest::installLoopGuard();
    TestKeyring tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_keyring.moc"
