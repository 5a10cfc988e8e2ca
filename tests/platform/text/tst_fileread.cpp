#include "qxtest.h"
#include "qxfilerights.h"

#include "platform/text/qxfileread.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

using qxtext::ReadProblem;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// The one way the program reads a whole file it expects to be a plain file:
// a regular file up to the reader's bound, and nothing else.
class TestFileRead : public QObject
{
    Q_OBJECT
    QString dir;

private slots:
    void init()
    {
        dir = qxtest::homeDir() + QStringLiteral("/read/");
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
    }

    // What is not a regular file within the bound is refused at once, with
    // the kind a caller tells apart and a message that names the path.
    void refused_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("said");
        QTest::newRow("nothing there") << "missing" << int(ReadProblem::Missing) << QStringLiteral("ありません");
        QTest::newRow("folder on the way missing") << "nodir" << int(ReadProblem::Missing) << QStringLiteral("ありません");
        QTest::newRow("named pipe") << "fifo" << int(ReadProblem::NotRegular) << QStringLiteral("名前付きパイプ");
        QTest::newRow("link to /dev/zero") << "zero" << int(ReadProblem::NotRegular) << QStringLiteral("デバイス");
        QTest::newRow("folder") << "folder" << int(ReadProblem::NotRegular) << QStringLiteral("フォルダ");
        QTest::newRow("one byte over the bound") << "over" << int(ReadProblem::TooLarge) << QStringLiteral("上限 1 KB");
        QTest::newRow("no read right") << "0200" << int(ReadProblem::Unreadable) << QString::fromLocal8Bit(std::strerror(EACCES));
    }
    void refused()
    {
        QFETCH(QString, shape);
        QFETCH(int, problem);
        QFETCH(QString, said);
        const QString path =
            dir + (shape == QLatin1String("nodir") ? QStringLiteral("none/file.sql") : QStringLiteral("file.sql"));
        const qxtest::OddFile odd(shape, path, "select 1;");
        if (shape == QLatin1String("over"))
            writeFile(path, QByteArray(1025, 'x'));
        else if (shape != QLatin1String("nodir"))
            QVERIFY(odd.ok());
        qxtest::WithoutFileRightsOverride asAUser;
        const auto refuses = [&](const char *how, const std::function<qint64()> &read) {
            try {
                const qint64 got = read();
                QFAIL(qPrintable(QStringLiteral("%1: read %2 bytes").arg(QLatin1String(how)).arg(got)));
            } catch (const qxtext::FileReadError &e) {
                QCOMPARE(int(e.problem()), problem);
                QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
                QVERIFY2(e.message().contains(said), qPrintable(e.message()));
            }
        };
        refuses("whole", [&] { return qint64(qxtext::readFileBytes(path, 1024).size()); });
        // opened to be read in pieces: the same refusals, without a bound
        if (!QTest::currentTestFailed() && problem != int(ReadProblem::TooLarge))
            refuses("in pieces", [&] { return qint64(qxtext::openRegularFile(path)->readAll().size()); });
    }

    // A regular file within the bound comes back byte for byte, also
    // through a link and at exactly the bound.
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("throughLink");
        QByteArray all(1024, Qt::Uninitialized);
        for (int i = 0; i < all.size(); ++i)
            all[i] = char(i * 7);
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("exactly the bound, every byte value") << all << false;
        QTest::newRow("through a link") << QByteArray("select 1;\r\n") << true;
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, throughLink);
        const QString file = dir + QStringLiteral("file.sql");
        writeFile(file, bytes);
        QString path = file;
        if (throughLink) {
            path = dir + QStringLiteral("link.sql");
            QVERIFY(QFile::link(file, path));
        }
        QCOMPARE(qxtext::readFileBytes(path, 1024), bytes);
        QCOMPARE(qxtext::openRegularFile(path)->readAll(), bytes);
    }
};

QX_TEST_MAIN(TestFileRead)
#include "tst_fileread.moc"
