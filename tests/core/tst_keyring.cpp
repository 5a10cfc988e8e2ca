// The keyring layer: the system keyring either keeps a secret or says it
// cannot, and never leaves it in a file; an installed keyring replaces it.
#include "qxtest.h"

#include "qxkeyring.h"
#include "qxmemkeyring.h"

#include <QDirIterator>

class TestKeyring : public QObject
{
    Q_OBJECT
private slots:
    void systemKeyringKeepsOrRefuses();
    void installedKeyringReplacesSystem();
};

void TestKeyring::systemKeyringKeepsOrRefuses()
{
    const QString secret = QStringLiteral("s3cret-%1").arg(QCoreApplication::applicationPid());
    qxkeyring::SystemKeyring k(QStringLiteral("quillon-test-%1").arg(QCoreApplication::applicationPid()));
    const auto st = k.write(QStringLiteral("DB000"), secret);
    if (st == qxkeyring::Status::Ok) {
        QString back;
        QCOMPARE(k.read(QStringLiteral("DB000"), &back), qxkeyring::Status::Ok);
        QCOMPARE(back, secret);
        QCOMPARE(k.remove(QStringLiteral("DB000")), qxkeyring::Status::Ok);
        QCOMPARE(k.read(QStringLiteral("DB000"), &back), qxkeyring::Status::NotFound);
    } else {
        QVERIFY(st == qxkeyring::Status::Unavailable || st == qxkeyring::Status::Failed);
    }
    // Either way no file under the (test) home holds the secret.
    QDirIterator it(qxtest::homeDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            QVERIFY2(!f.readAll().contains(secret.toUtf8()), qPrintable(f.fileName()));
    }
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

QX_TEST_MAIN(TestKeyring)
#include "tst_keyring.moc"
