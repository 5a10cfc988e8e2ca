#include "qxtest.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <libpq-fe.h>
#include <zip.h>

// The client and archive libraries are opened on their first call, not when
// a program starts: the program comes up to its log-on dialog without them.
class TestLazyLib : public QObject
{
    Q_OBJECT

    static bool mapped(const char *library)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            qFatal("cannot read /proc/self/maps");
        return maps.readAll().contains(library);
    }

private slots:
    // Both in one function: the order matters (nothing called yet, then a
    // call into each).
    void openedOnFirstCall()
    {
        QVERIFY2(!mapped("/libpq.so"), "libpq was loaded before anything called it");
        QVERIFY2(!mapped("/libzip.so"), "libzip was loaded before anything called it");

        // libpq answers through the program's functions: its version, and a
        // connection that cannot be made reports why.
        QVERIFY(PQlibVersion() >= 100000);
        QVERIFY(mapped("/libpq.so"));
        const char *const keys[] = {"host", "port", "connect_timeout", nullptr};
        const char *const values[] = {"/nonexistent-socket-dir", "1", "1", nullptr};
        PGconn *conn = PQconnectdbParams(keys, values, 0);
        QVERIFY(conn);
        QCOMPARE(PQstatus(conn), CONNECTION_BAD);
        QVERIFY(QByteArray(PQerrorMessage(conn)).contains("nonexistent-socket-dir"));
        PQfinish(conn);

        // libzip likewise: a missing archive is "no such file".
        QVERIFY(!mapped("/libzip.so"));
        int error = 0;
        QCOMPARE(zip_open("/nonexistent-dir/book.xlsx", ZIP_RDONLY, &error), nullptr);
        QCOMPARE(error, ZIP_ER_NOENT);
        QVERIFY(mapped("/libzip.so"));
    }

    // The program itself: up to the painted log-on dialog, the loader
    // opens neither library.
    void programStartsWithout()
    {
        const QString program = qEnvironmentVariable("QX_PROGRAM");
        QVERIFY2(QFile::exists(program), "QX_PROGRAM does not name the built program");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QX_QUIT_AFTER_PAINT"), QStringLiteral("frmLogon"));
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        p.setProcessEnvironment(env);
        p.start(program, {});
        QVERIFY2(p.waitForFinished(50000), "the program did not quit after painting the log-on dialog");
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(p.readAllStandardOutput().contains("painted=1"), "the log-on dialog was not painted");
        const QByteArray loader = p.readAllStandardError();
        QVERIFY2(loader.contains("file=libQt6Core.so"), "no loader trace: LD_DEBUG was not honoured");
        QVERIFY2(!loader.contains("file=libpq.so"), "libpq was loaded at start");
        QVERIFY2(!loader.contains("file=libzip.so"), "libzip was loaded at start");
    }
};

QX_TEST_MAIN(TestLazyLib)
#include "tst_lazylib.moc"
