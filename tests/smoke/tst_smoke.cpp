#include "qxtest.h"

#include <QStandardPaths>

// Checks the test harness itself: the home folder is isolated and the test
// server answers.
class TestSmoke : public QObject
{
    Q_OBJECT
private slots:
    void homeIsIsolated()
    {
        QVERIFY(QDir::homePath().startsWith(QDir::tempPath()));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                    .startsWith(qxtest::homeDir()));
    }
    void serverAnswers()
    {
        QX_REQUIRE_SERVER();
        const QString db = qxtest::createDatabase(QStringLiteral("smoke"));
        qxtest::execOn(db, QStringLiteral("CREATE TABLE t(a int)"));
    }
};

QX_TEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
