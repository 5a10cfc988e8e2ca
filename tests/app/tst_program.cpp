#include "qxtest.h"

#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The arguments of process `pid` as every local user can read them.
QByteArray commandLineOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An X display on 127.0.0.1 that accepts connections and never answers:
// a program that connects to it waits there.
class SilentDisplay
{
public:
    SilentDisplay()
    {
        for (int n = 40; n < 100 && number < 0; ++n) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(quint16(6000 + n));
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0) {
                m_listen = fd;
                number = n;
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    ~SilentDisplay()
    {
        if (m_peer >= 0)
            ::close(m_peer);
        if (m_listen >= 0)
            ::close(m_listen);
    }
    // True once a client has connected and sent its first bytes.
    bool asked()
    {
        if (m_peer < 0)
            m_peer = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        char c;
        return m_peer >= 0 && ::recv(m_peer, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }
    int number = -1;

private:
    int m_listen = -1;
    int m_peer = -1;
};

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

    // The password is gone before the application object is made: while
    // the program waits inside that step (for a display that accepts its
    // connection and never answers), the process list no longer shows it.
    void passwordGoneBeforeTheApplicationStarts()
    {
        const QString program = qEnvironmentVariable("QX_PROGRAM");
        QVERIFY2(QFile::exists(program), "QX_PROGRAM does not name the built program");
        SilentDisplay display;
        QVERIFY2(display.number >= 0, "no free display port");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral("127.0.0.1:%1").arg(display.number));
        env.remove(QStringLiteral("XAUTHORITY"));
        const QByteArray secret = "Pw0rdTopSecret2";
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, {QStringLiteral("/H=127.0.0.1"), QStringLiteral("/P=1"), QStringLiteral("/U=postgres"),
                          QStringLiteral("/PS=") + QString::fromLatin1(secret), QStringLiteral("/D=demo")});
        QVERIFY(p.waitForStarted(20000));
        // the program is in the middle of making its application object once
        // the display has its connection request
        QTRY_VERIFY_WITH_TIMEOUT(display.asked() || p.state() != QProcess::Running, 30000);
        QCOMPARE(p.state(), QProcess::Running);
        const QByteArray seen = commandLineOf(p.processId());
        QVERIFY2(seen.split('\0').contains("/U=postgres"), seen.constData());
        QVERIFY2(!seen.contains(secret), seen.constData());
        p.kill();
        QVERIFY(p.waitForFinished(20000));
    }
};

QX_TEST_MAIN(TestProgram)
#include "tst_program.moc"
