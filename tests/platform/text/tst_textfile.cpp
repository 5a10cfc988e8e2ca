#include "qxtest.h"

#include "platform/text/qxtextfile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#include <unistd.h>

// The disk's answer to a sync, as a test sets it: 0 passes syncs through
// to the system, an errno fails each with it (a write-back that failed).
// Defined here, these take the place of the C library's for the program's
// code and Qt's alike.
static std::atomic<int> syncAnswer{0};
extern "C" int fdatasync(int fd)
{
    if (const int error = syncAnswer.load()) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_fdatasync, fd));
}
extern "C" int fsync(int fd)
{
    if (const int error = syncAnswer.load()) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}
#endif

using qxtext::Encoding;
Q_DECLARE_METATYPE(qxtext::Encoding)

// Text files in every encoding the program writes: the bytes on disk are
// exactly the encoding's (with or without a byte-order mark) and read back to
// the same text.
class TestTextFile : public QObject
{
    Q_OBJECT
private slots:
    void writeAndReadBack_data()
    {
        QTest::addColumn<Encoding>("enc");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QByteArray>("bytes");
        // "a", a kanji, a half-width katakana, a circled digit (only in the
        // Windows variant of Shift-JIS), CR LF
        QTest::newRow("ansi") << Encoding::Ansi << false << QByteArray::fromHex("6193fab187400d0a");
        QTest::newRow("utf7") << Encoding::UTF7 << false << QByteArray("a+ZeX/cSRg\r\n");
        QTest::newRow("utf8") << Encoding::UTF8 << false << QByteArray::fromHex("61e697a5efbdb1e291a00d0a");
        QTest::newRow("utf8 bom") << Encoding::UTF8 << true << QByteArray::fromHex("efbbbf61e697a5efbdb1e291a00d0a");
        QTest::newRow("utf16le") << Encoding::UTF16LE << false << QByteArray::fromHex("6100e56571ff60240d000a00");
        QTest::newRow("utf16le bom") << Encoding::UTF16LE << true << QByteArray::fromHex("fffe6100e56571ff60240d000a00");
        QTest::newRow("utf16be") << Encoding::UTF16BE << false << QByteArray::fromHex("006165e5ff712460000d000a");
        QTest::newRow("utf16be bom") << Encoding::UTF16BE << true << QByteArray::fromHex("feff006165e5ff712460000d000a");
    }
    void writeAndReadBack()
    {
        QFETCH(Encoding, enc);
        QFETCH(bool, bom);
        QFETCH(QByteArray, bytes);
        const QString text = QStringLiteral("a日ｱ①\r\n");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.sql"));
        qxtext::writeTextFile(path, text, enc, bom);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().toHex(), bytes.toHex());

        qxtext::TextFile read = qxtext::readTextFile(path, enc);
        QCOMPARE(read.text, text);
        QCOMPARE(read.encoding, enc);
        QCOMPARE(read.hasPreamble, bom);
        if (bom) {
            // the mark wins over the caller's encoding
            read = qxtext::readTextFile(path, Encoding::Ansi);
            QCOMPARE(read.text, text);
            QCOMPARE(read.encoding, enc);
        }
    }

    void unmappableCharacters()
    {
        // é has no place in the Japanese code page; a surrogate pair is one "?"
        QCOMPARE(qxtext::encode(QStringLiteral("é日\U0001F600x"), Encoding::Ansi),
                 QByteArray("?\x93\xFA?x"));
        // invalid input decodes to U+FFFD and the rest survives
        QCOMPARE(qxtext::decode(QByteArray("a\xFF" "b"), Encoding::Ansi).size(), 3);
        QCOMPARE(qxtext::decode(QByteArray("a\xFF" "b"), Encoding::Ansi).at(2), QLatin1Char('b'));
    }

    // What became "?" is noted by the innermost EncodingLoss living, each
    // character once in the order met; a "?" of the text itself is no loss.
    void lossesAreNoted()
    {
        qxtext::EncodingLoss outer;
        {
            qxtext::EncodingLoss inner;
            qxtext::encode(QStringLiteral("?é日\U0001F600xé"), Encoding::Ansi);
            qxtext::encode(QStringLiteral("\U0001F600ü"), Encoding::UTF7);
            qxtext::encode(QStringLiteral("ß"), Encoding::UTF8);
            QCOMPARE(inner.lost(), QStringLiteral("é\U0001F600"));
        }
        QCOMPARE(outer.lost(), QString());
        qxtext::encode(QStringLiteral("ü"), Encoding::Ansi);
        QCOMPARE(outer.lost(), QStringLiteral("ü"));
    }

    void missingFileThrows()
    {
        QVERIFY_THROWS_EXCEPTION(qxtext::FileError,
                                 qxtext::readTextFile(QStringLiteral("/nonexistent/x.txt"), Encoding::UTF8));
    }

    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("lf, final end") << QStringLiteral("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("cr and empty line") << QStringLiteral("a\r\rb") << QStringList{"a", "", "b"};
        QTest::newRow("empty") << QString() << QStringList();
    }
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(qxtext::splitLines(text), lines);
        QCOMPARE(qxtext::splitLines(qxtext::joinLines(lines)), lines);
    }

    // A checked file the disk cannot take whole leaves no file cut short: a
    // new one is not there, one written over keeps its old bytes, one
    // appended to is cut back to them, and the failure ends with the
    // caller's line. That holds also for a writer that does not count what
    // it wrote: a write the system takes only in part sets no error on the
    // file, and must not pass for written. With room, the same write lands.
    void checkedFileFailure_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("counted");   // the writer looks at what each write took
        QTest::newRow("new file") << false << false << true;
        QTest::newRow("written over") << true << true << true;
        QTest::newRow("appended to") << false << true << true;
        QTest::newRow("new file, count not looked at") << false << false << false;
        QTest::newRow("written over, count not looked at") << true << true << false;
        QTest::newRow("appended to, count not looked at") << false << true << false;
    }
    void checkedFileFailure()
    {
        QFETCH(bool, replace);
        QFETCH(bool, existing);
        QFETCH(bool, counted);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/out.sql"));
        const QByteArray old("old\r\n");
        if (existing) {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(old), old.size());
        }
        const QString note = QStringLiteral("\n\nThe output stopped.");
        const QByteArray big(64 * 1024, 'x');
        const auto write = [&] {
            qxtext::CheckedFile file(path, replace, note);
            if (counted)
                qxtext::writeAll(file.device(), big, path);
            else
                file.device()->write(big);
            file.finish();
        };
        {
            const qxtest::FileSizeLimit limit(4096);
            try {
                write();
                QFAIL("the write past the size limit passed for written");
            } catch (const qxtext::FileError &e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("ファイルに書き込めません: ")), qPrintable(e.message()));
                QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
                QVERIFY2(e.message().endsWith(note), qPrintable(e.message()));
            }
        }
        const auto bytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
        };
        QCOMPARE(bytes(), existing ? old : QByteArray("<none>"));
        // nothing written aside is left beside it
        QCOMPARE(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{QStringLiteral("out.sql")} : QStringList());
        write();
        QCOMPARE(bytes(), existing && !replace ? old + big : big);
    }

    // A long file written aside with its syncs on the way (as an unload
    // writes one): the bytes land whole and in order however the pieces
    // fall against the steps, and a write the disk refuses part way is a
    // failure that leaves the old file as it was, not a file cut short
    // that passes for written.
    void writtenBehind_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("limit");   // a file size limit, 0 for none
        QTest::newRow("empty") << 0 << qint64(0);
        QTest::newRow("one piece") << 100 << qint64(0);
        QTest::newRow("several steps") << 5 * 1024 * 1024 + 333 << qint64(0);
        QTest::newRow("refused past a step") << 5 * 1024 * 1024 + 333 << qint64(3 * 1024 * 1024 + 5);
    }
    void writtenBehind()
    {
        QFETCH(int, size);
        QFETCH(qint64, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.t.dat"));
        const QByteArray old("old rows\n");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(old), old.size());
        }
        QByteArray data(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            data[i] = char('a' + (i * 7 + i / 4099) % 26);
        const auto write = [&] {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            qxtext::WriteBehind behind(file);
            // pieces of an odd size, some below the device's buffer and
            // some above it
            for (int at = 0, n = 0; at < size; ++n) {
                const int piece = qMin(size - at, n % 3 ? 16 * 1024 + 7 : 300 * 1024 + 1);
                qxtext::writeAll(&file, data.mid(at, piece), path);
                behind.wrote();
                at += piece;
            }
            behind.commit(path);
        };
        const auto bytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
        };
        if (limit) {
            const qxtest::FileSizeLimit cap(limit);
            QVERIFY_THROWS_EXCEPTION(qxtext::FileError, write());
            QVERIFY(bytes() == old);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.t.dat")});
            return;
        }
        write();
        QVERIFY(bytes() == data);
    }
    // A sync the disk fails at the end (the write-back of the last piece
    // went wrong) is a failure: the file does not take its name, the old one
    // stays as it was and nothing written aside is left. Each way a file is
    // put in place, the unload's with its syncs on the way (a small file,
    // whose one piece only the end syncs, and one of several steps).
    void failedSyncAtTheEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("size");
        QTest::newRow("whole bytes") << "bytes" << 100;
        QTest::newRow("checked file written over") << "checked" << 100;
        QTest::newRow("written behind, one piece") << "behind" << 100;
        QTest::newRow("written behind, several steps") << "behind" << 3 * 1024 * 1024 + 17;
    }
    void failedSyncAtTheEnd()
    {
#ifdef Q_OS_LINUX
        QFETCH(QString, how);
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.dat"));
        const QByteArray old("old rows\n"), data(size, 'd');
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(old), old.size());
        }
        const auto answer = qScopeGuard([] { syncAnswer = 0; });
        QString message;
        try {
            if (how == QLatin1String("bytes")) {
                syncAnswer = EIO;
                qxtext::writeFileBytes(path, data);
            } else if (how == QLatin1String("checked")) {
                qxtext::CheckedFile file(path, true, QString());
                qxtext::writeAll(file.device(), data, path);
                syncAnswer = EIO;
                file.finish();
            } else {
                QSaveFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                qxtext::WriteBehind behind(file);
                for (int at = 0; at < size; at += 64 * 1024) {
                    qxtext::writeAll(&file, data.mid(at, 64 * 1024), path);
                    behind.wrote();
                }
                syncAnswer = EIO;
                behind.commit(path);
            }
        } catch (const qxtext::FileError &e) {
            message = e.message();
        }
        syncAnswer = 0;
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(message));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.dat")});
#else
        QSKIP("the disk's answer to a sync is set here on Linux only");
#endif
    }

    // The same over a named pipe at the file's name: the commit does not
    // wait on the pipe (nothing opens it) and puts the file written in the
    // pipe's place, whole.
    void writtenBehindOverAPipe()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.t.dat"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const QByteArray data(2 * 1024 * 1024 + 1, 'p');
        QString failure;
        try {
            QSaveFile file(path);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
            qxtext::WriteBehind behind(file);
            for (int at = 0; at < data.size(); at += 64 * 1024) {
                qxtext::writeAll(&file, data.mid(at, 64 * 1024), path);
                behind.wrote();
            }
            behind.commit(path);
        } catch (const qxtext::FileError &e) {
            failure = e.message();
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QVERIFY(f.readAll() == data);
#else
        QSKIP("named pipes are a Unix thing");
#endif
    }
};

QX_TEST_MAIN(TestTextFile)
#include "tst_textfile.moc"
