#include "qxtest.h"

#include <QFile>
#include <QProcess>

namespace {

// The arguments of process `pid` as every local user can read them.
QByteArray commandLineOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The program as it runs: what other users of the machine can see of it.
class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    // A password given with /PS= is gone from the process list a moment
    // after the start; the other switches stay as they were typed.
    void passwordLeavesTheProcessList_data()
    {
        QTest::addColumn<QString>("passwordSwitch");
        QTest::newRow("/PS=") << QStringLiteral("/PS=Pw0rdTopSecret1");
        QTest::newRow("/ps=, lower case") << QStringLiteral("/ps=Pw0rdTopSecret1");
    }
    void passwordLeavesTheProcessList()
    {
        QFETCH(QString, passwordSwitch);
        const QString program = qEnvironmentVariable("QX_PROGRAM");
        QVERIFY2(QFile::exists(program), "QX_PROGRAM does not name the built program");
        // A port where no server listens: the log-on fails and the program
        // waits with its message, still running.
        const QStringList args{QStringLiteral("/H=127.0.0.1"), QStringLiteral("/P=1"), QStringLiteral("/D=demo"),
                               QStringLiteral("/U=postgres"), passwordSwitch, QStringLiteral("/S=public")};
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, args);
        QVERIFY(p.waitForStarted(20000));
        const QByteArray secret = "Pw0rdTopSecret1";
        QByteArray seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen = commandLineOf(p.processId()), !seen.isEmpty() && !seen.contains(secret)),
                                 30000);
        QCOMPARE(p.state(), QProcess::Running);
        const QList<QByteArray> parts = seen.split('\0');
        QVERIFY2(parts.contains("/U=postgres") && parts.contains("/S=public") && parts.contains("/D=demo"),
                 seen.constData());
        QVERIFY2(parts.contains(passwordSwitch.left(4).toLatin1()), seen.constData());
        p.kill();
        QVERIFY(p.waitForFinished(20000));
    }
};

QX_TEST_MAIN(TestProgram)
#include "tst_program.moc"
