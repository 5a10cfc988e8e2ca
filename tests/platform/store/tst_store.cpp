#include "qxtest.h"
#include "qxfilerights.h"

#include "platform/store/qxstore.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>

using namespace qxstore;

namespace {

QString userFile()
{
    return Store::instance(RootKey::CurrentUser).fileName();
}

// Forgets the in-memory tree and the file: the next use starts empty.
void wipe()
{
    Store::instance(RootKey::CurrentUser).unload();
    QFile::remove(userFile());
    const QFileInfo fi(userFile());
    for (const QString &n : QDir(fi.absolutePath()).entryList({fi.fileName() + QStringLiteral(".damaged*")}))
        QFile::remove(fi.absolutePath() + QLatin1Char('/') + n);
}

int fileMode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A settings file whose keys nest `depth` levels deep.
QByteArray nestedFile(int depth)
{
    QByteArray b = "<?xml version=\"1.0\"?><registry>";
    for (int i = 0; i < depth; ++i)
        b += "<key name=\"k\">";
    for (int i = 0; i < depth; ++i)
        b += "</key>";
    return b + "</registry>";
}

} // namespace

// The settings store: typed values in a key tree, kept in a private file that
// survives a restart of the program byte for byte.
class TestStore : public QObject
{
    Q_OBJECT
private slots:
    void init() { wipe(); }

    void valuesSurviveRestart()
    {
        const QString text = QStringLiteral("一行目\r\n二行目\ttab \x01 ") + QChar(0xD800) + QStringLiteral(" <&\">");
        const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 30, 500));
        {
            Registry r;
            QVERIFY(r.OpenKey(QStringLiteral("\\Software\\Varnholt\\ZARM\\GUI\\MAIN"), true));
            r.WriteInteger(QStringLiteral("Width"), -852);
            r.WriteBool(QStringLiteral("Float"), true);
            r.WriteString(QStringLiteral("Text"), text);
            r.WriteString(QStringLiteral("Empty"), QString());
            r.WriteBinaryData(QStringLiteral("Rect"), QByteArray::fromHex("0b00000002000000ffffffff18000000"));
            r.WriteDateTime(QStringLiteral("When"), when);
            r.WriteFloat(QStringLiteral("Ratio"), 0.1);
            r.WriteCurrency(QStringLiteral("Money"), Q_INT64_C(-123456789012));
            r.CloseKey();
        }
        const QFileInfo fi(userFile());
        QVERIFY(fi.exists());
        QCOMPARE(fi.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(!QFileInfo::exists(fi.absolutePath() + QStringLiteral("/registry.xml.tmp")));

        Store::instance(RootKey::CurrentUser).unload(); // a new start reads the file
        Registry r;
        // names compare without regard to case
        QVERIFY(r.OpenKey(QStringLiteral("\\software\\VARNHOLT\\zarm\\gui\\main"), false));
        QCOMPARE(r.ReadInteger(QStringLiteral("width")), -852);
        QCOMPARE(r.GetDataType(QStringLiteral("Float")), DataType::Integer);
        QCOMPARE(r.ReadInteger(QStringLiteral("Float")), 1);
        QCOMPARE(r.ReadString(QStringLiteral("Text")), text);
        QCOMPARE(r.GetDataType(QStringLiteral("Empty")), DataType::String);
        QCOMPARE(r.ReadString(QStringLiteral("Empty")), QString());
        QCOMPARE(r.ReadBinaryData(QStringLiteral("Rect")).toHex(), QByteArray("0b00000002000000ffffffff18000000"));
        QCOMPARE(r.ReadDateTime(QStringLiteral("When")), when);
        QCOMPARE(r.ReadFloat(QStringLiteral("Ratio")), 0.1);
        QCOMPARE(r.ReadCurrency(QStringLiteral("Money")), Q_INT64_C(-123456789012));
        QCOMPARE(r.GetValueNames(), (QStringList{"Width", "Float", "Text", "Empty", "Rect", "When", "Ratio", "Money"}));
        // a value of another type is refused, not converted
        QVERIFY_THROWS_EXCEPTION(ERegistryException, r.ReadInteger(QStringLiteral("Text")));
        QVERIFY_THROWS_EXCEPTION(ERegistryException, r.ReadString(QStringLiteral("Width")));
        QVERIFY_THROWS_EXCEPTION(ERegistryException, r.ReadDateTime(QStringLiteral("Rect"))); // 16 bytes
        QVERIFY_THROWS_EXCEPTION(ERegistryException, r.ReadInteger(QStringLiteral("Missing")));
    }

    // A value written again unchanged leaves the file alone (a save waits for
    // the disk); a changed one, or one of another type, is saved.
    void unchangedWritesSaveNothing()
    {
        const QString key = QStringLiteral("\\Software\\Varnholt\\ZARM\\GUI\\LOG");
        const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 30, 500));
        const auto writeAll = [&](int width) {
            Registry r;
            QVERIFY(r.OpenKey(key, true));
            r.WriteInteger(QStringLiteral("Width"), width);
            r.WriteString(QStringLiteral("Text"), QStringLiteral("a\r\nb <&>"));
            r.WriteDateTime(QStringLiteral("When"), when);
            r.WriteFloat(QStringLiteral("Ratio"), 0.1);
            r.CloseKey();
        };
        const auto inode = [] {
            struct stat st;
            return ::stat(QFile::encodeName(userFile()).constData(), &st) == 0 ? qint64(st.st_ino) : qint64(-1);
        };
        writeAll(640);
        const qint64 first = inode();
        QVERIFY(first != -1);
        // the same values after a restart, read back from the file
        Store::instance(RootKey::CurrentUser).unload();
        writeAll(640);
        QCOMPARE(inode(), first);
        writeAll(641);
        const qint64 second = inode();
        QVERIFY(second != first);
        {
            Registry r;
            QVERIFY(r.OpenKey(key, false));
            r.WriteString(QStringLiteral("Width"), QStringLiteral("641"));
            r.CloseKey();
        }
        QVERIFY(inode() != second);
        Store::instance(RootKey::CurrentUser).unload();
        Registry r;
        QVERIFY(r.OpenKey(key, false));
        QCOMPARE(r.GetDataType(QStringLiteral("Width")), DataType::String);
    }

    void dateTimeValues_data()
    {
        QTest::addColumn<QDateTime>("dt");
        QTest::addColumn<double>("value");
        QTest::newRow("origin") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        QTest::newRow("noon") << QDateTime(QDate(1900, 1, 1), QTime(12, 0)) << 2.5;
        QTest::newRow("before origin") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
    }
    void dateTimeValues()
    {
        QFETCH(QDateTime, dt);
        QFETCH(double, value);
        QCOMPARE(toDateTimeValue(dt), value);
        QCOMPARE(fromDateTimeValue(value), dt);
    }

    // The stored form holds any double; only days of the years 1 to 9999
    // are dates. Anything else reads as no date (and, through the
    // registry, as an error the option readers turn into their default),
    // never as an overflowing day count.
    void dateTimeOutOfRange_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QDateTime>("dt");   // invalid: no date
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QDateTime();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QDateTime();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QDateTime();
        QTest::newRow("huge") << 1e300 << QDateTime();
        QTest::newRow("huge negative") << -1e300 << QDateTime();
        QTest::newRow("beyond a 64-bit day count") << 1e19 << QDateTime();
        QTest::newRow("year 10000") << 2958466.0 << QDateTime();
        QTest::newRow("before year 1") << -693594.0 << QDateTime();
        QTest::newRow("last day") << 2958465.5 << QDateTime(QDate(9999, 12, 31), QTime(12, 0));
        QTest::newRow("first day") << -693593.0 << QDateTime(QDate(1, 1, 1), QTime(0, 0));
        QTest::newRow("first day, evening") << -693593.75 << QDateTime(QDate(1, 1, 1), QTime(18, 0));
    }
    void dateTimeOutOfRange()
    {
        QFETCH(double, value);
        QFETCH(QDateTime, dt);
        QCOMPARE(fromDateTimeValue(value), dt);
        Registry r;
        QVERIFY(r.OpenKey(QStringLiteral("\\Dates"), true));
        QByteArray bytes(8, '\0');
        std::memcpy(bytes.data(), &value, 8);   // the stored form is little-endian, as this machine
        r.WriteBinaryData(QStringLiteral("When"), bytes);
        if (dt.isValid())
            QCOMPARE(r.ReadDateTime(QStringLiteral("When")), dt);
        else
            QVERIFY_THROWS_EXCEPTION(ERegistryException, r.ReadDateTime(QStringLiteral("When")));
    }

    void keyTree()
    {
        Registry r;
        QVERIFY(!r.OpenKey(QStringLiteral("\\A\\B"), false)); // missing, not created
        QVERIFY(!r.hasCurrentKey());
        QVERIFY(r.OpenKey(QStringLiteral("\\A\\B\\C"), true));
        QVERIFY(r.OpenKey(QStringLiteral("\\A"), false));
        QVERIFY(r.OpenKey(QStringLiteral("B2"), true)); // relative to the open key
        QCOMPARE(r.CurrentPath(), QStringLiteral("A\\B2"));
        r.WriteString(QStringLiteral("v"), QStringLiteral("x"));
        QVERIFY(r.OpenKey(QStringLiteral("\\A"), false));
        QCOMPARE(r.GetKeyNames(), (QStringList{"B", "B2"}));
        QVERIFY(r.HasSubKeys());
        QVERIFY(r.KeyExists(QStringLiteral("\\A\\B\\C")));
        QVERIFY(r.DeleteKey(QStringLiteral("\\A\\B"))); // with everything under it
        QVERIFY(!r.KeyExists(QStringLiteral("\\A\\B\\C")));
        QVERIFY(!r.KeyExists(QStringLiteral("\\A\\B")));
        QVERIFY(r.OpenKey(QStringLiteral("\\A\\B2"), false));
        QVERIFY(r.ValueExists(QStringLiteral("V")));
        QVERIFY(r.DeleteValue(QStringLiteral("V")));
        QVERIFY(!r.ValueExists(QStringLiteral("v")));
        r.CloseKey();
        QVERIFY_THROWS_EXCEPTION(ERegistryException, r.WriteInteger(QStringLiteral("x"), 1)); // no key open
    }

    void machineTreeIsReadOnly()
    {
        QTemporaryDir sys;
        QDir().mkpath(sys.filePath(QStringLiteral("Quillon")));
        QFile f(sys.filePath(QStringLiteral("Quillon/machine.xml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><registry><key name=\"SOFTWARE\"><key name=\"Client\">"
                "<value name=\"\" type=\"string\" data=\"/opt/client\"/></key></key></registry>");
        f.close();
        const QByteArray oldDirs = qgetenv("XDG_CONFIG_DIRS");
        qputenv("XDG_CONFIG_DIRS", sys.path().toLocal8Bit());
        Store::instance(RootKey::LocalMachine).unload();

        Registry m(RootKey::LocalMachine);
        QVERIFY(m.OpenKey(QStringLiteral("\\SOFTWARE\\Client"), false));
        QCOMPARE(m.ReadString(QString()), QStringLiteral("/opt/client"));
        QVERIFY_THROWS_EXCEPTION(ERegistryException, m.WriteString(QStringLiteral("x"), QStringLiteral("y")));
        QVERIFY(!m.OpenKey(QStringLiteral("\\SOFTWARE\\New"), true));
        QVERIFY(!m.DeleteKey(QStringLiteral("\\SOFTWARE\\Client")));
        m.CloseKey();

        qputenv("XDG_CONFIG_DIRS", oldDirs);
        Store::instance(RootKey::LocalMachine).unload();
    }

    // A file that cannot be read as settings is moved aside whole, private to
    // the user, and the program starts from the defaults; the next save
    // writes a sound file next to it.
    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("size"); // > 0: a file of that size, zero-filled
        const QByteArray sound = "<?xml version=\"1.0\"?><registry><key name=\"A\">"
                                 "<value name=\"v\" type=\"integer\" data=\"7\"/></key></registry>";
        QByteArray noise(4096, Qt::Uninitialized);
        QRandomGenerator gen(20240601);
        for (char &c : noise)
            c = char(gen.bounded(256));
        QTest::newRow("empty") << QByteArray() << qint64(0);
        QTest::newRow("truncated") << sound.left(sound.size() - 20) << qint64(0);
        QTest::newRow("random bytes") << noise << qint64(0);
        QTest::newRow("another document") << QByteArray("<html><body/></html>") << qint64(0);
        QTest::newRow("20000 levels deep") << nestedFile(20000) << qint64(0);
        QTest::newRow("65 MB") << sound << (qint64(65) << 20);
    }
    void damagedFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, size);
        QDir().mkpath(QFileInfo(userFile()).absolutePath());
        {
            QFile f(userFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            if (size > 0)
                QVERIFY(f.resize(size));
            f.close();
            // as a user might have left it: readable by everyone
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const QByteArray before = readAll(userFile());

        Registry r;
        QVERIFY(!r.OpenKey(QStringLiteral("\\A"), false));
        QVERIFY(!r.OpenKey(QStringLiteral("\\k"), false));
        const QString aside = userFile() + QStringLiteral(".damaged");
        QCOMPARE(Store::instance(RootKey::CurrentUser).setAsidePath(), aside);
        QCOMPARE(fileMode(aside), 0600);
        QVERIFY(readAll(aside) == before);

        QVERIFY(r.OpenKey(QStringLiteral("\\A"), true));
        r.WriteInteger(QStringLiteral("v"), 8);
        r.CloseKey();
        Store::instance(RootKey::CurrentUser).unload();
        QVERIFY(r.OpenKey(QStringLiteral("\\A"), false));
        QCOMPARE(r.ReadInteger(QStringLiteral("v")), 8);
        QVERIFY(Store::instance(RootKey::CurrentUser).setAsidePath().isEmpty());
        QVERIFY(readAll(aside) == before); // the new save left the copy alone
    }

    // A settings file that is there but cannot be read is not an absent
    // file: the store starts from the defaults, says why (naming the file),
    // and saves nothing over it in that run, however much is written.
    void unreadableFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("no read right") << QStringLiteral("0200");
        QTest::newRow("named pipe") << QStringLiteral("fifo");
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
        QTest::newRow("folder") << QStringLiteral("folder");
    }
    void unreadableFileIsLeftAlone()
    {
        QFETCH(QString, shape);
        const QString path = userFile();
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray saved = "<?xml version=\"1.0\"?><registry><key name=\"Profiles\">"
                                 "<value name=\"Host\" type=\"string\" data=\"db.example\"/></key></registry>";
        std::unique_ptr<qxtest::HeldPipe> pipe;
        if (shape == QLatin1String("0200")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(saved);
            f.close();
            QVERIFY(f.setPermissions(QFile::WriteOwner));
        } else if (shape == QLatin1String("fifo")) {
            pipe = std::make_unique<qxtest::HeldPipe>(path);
            QVERIFY(pipe->ok());
        } else if (shape == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QVERIFY(QDir().mkdir(path));
        }
        {
            qxtest::WithoutFileRightsOverride asAUser;
            if (shape == QLatin1String("0200"))
                QVERIFY2(!QFile(path).open(QIODevice::ReadOnly), "the test cannot take the read right away");
            Registry r;
            QVERIFY(!r.OpenKey(QStringLiteral("\\Profiles"), false));
            const QString why = Store::instance(RootKey::CurrentUser).unreadableReason();
            QVERIFY2(why.contains(QDir::toNativeSeparators(path)), qPrintable(why));
            QVERIFY(Store::instance(RootKey::CurrentUser).setAsidePath().isEmpty());
            // the run goes on with defaults; what it writes stays in memory
            QVERIFY(r.OpenKey(QStringLiteral("\\Profiles"), true));
            r.WriteString(QStringLiteral("Host"), QStringLiteral("defaults"));
            r.CloseKey();
            QVERIFY(r.DeleteKey(QStringLiteral("\\Profiles")));
            Store::instance(RootKey::CurrentUser).unload();
        }
        const QFileInfo after(path);
        if (shape == QLatin1String("0200")) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
            QCOMPARE(readAll(path), saved);
        } else if (shape == QLatin1String("fifo")) {
            QVERIFY(!after.isFile() && !after.isSymLink() && after.exists());
        } else if (shape == QLatin1String("zero")) {
            QCOMPARE(after.symLinkTarget(), QStringLiteral("/dev/zero"));
        } else {
            QVERIFY(after.isDir());
        }
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".damaged")));
        pipe.reset();
        if (after.isDir())
            QVERIFY(QDir(path).removeRecursively());
        wipe();
        // once nothing is there, a load is a plain first start again
        Registry r;
        QVERIFY(r.OpenKey(QStringLiteral("\\Profiles"), true));
        r.WriteString(QStringLiteral("Host"), QStringLiteral("new"));
        r.CloseKey();
        QVERIFY(Store::instance(RootKey::CurrentUser).unreadableReason().isEmpty());
        QVERIFY(QFileInfo(path).isFile());
    }

    // A second damaged file does not replace the copy of the first.
    void earlierDamagedCopyIsKept()
    {
        QDir().mkpath(QFileInfo(userFile()).absolutePath());
        for (const QByteArray &junk : {QByteArray("first"), QByteArray("second")}) {
            QFile f(userFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
            f.close();
            Store::instance(RootKey::CurrentUser).unload();
            Registry r;
            QVERIFY(!r.OpenKey(QStringLiteral("\\A"), false));
        }
        QCOMPARE(readAll(userFile() + QStringLiteral(".damaged")), QByteArray("first"));
        QCOMPARE(readAll(userFile() + QStringLiteral(".damaged-2")), QByteArray("second"));
    }

    // Keys nest as deep as the reader accepts and no deeper, so that every
    // file the store writes can be read back.
    void keyDepthIsBounded()
    {
        Registry r;
        const QString deepest = QStringLiteral("\\k").repeated(512);
        QVERIFY(r.OpenKey(deepest, true));
        r.WriteInteger(QStringLiteral("v"), 1);
        QVERIFY(!r.OpenKey(deepest + QStringLiteral("\\k"), true));
        r.CloseKey();
        Store::instance(RootKey::CurrentUser).unload();
        QVERIFY(r.OpenKey(deepest, false));
        QCOMPARE(r.ReadInteger(QStringLiteral("v")), 1);
        QVERIFY(Store::instance(RootKey::CurrentUser).setAsidePath().isEmpty());
    }

    // Very many values in one key: all come back, in order, found by name
    // without regard to case, also after values before them were deleted.
    // (How fast this loads is measured by bench/settings.)
    void manyValuesInOneKey()
    {
        const int n = 100000;
        {
            Registry r;
            QVERIFY(r.OpenKey(QStringLiteral("\\Big"), true));
            for (int i = 0; i < n; ++i)
                r.WriteInteger(QStringLiteral("Value%1").arg(i), i);
            r.CloseKey();
        }
        Store::instance(RootKey::CurrentUser).unload();
        Registry r;
        QVERIFY(r.OpenKey(QStringLiteral("\\big"), false));
        const QStringList names = r.GetValueNames();
        QCOMPARE(names.size(), n);
        QCOMPARE(names.first(), QStringLiteral("Value0"));
        QCOMPARE(names.last(), QStringLiteral("Value99999"));
        QCOMPARE(r.ReadInteger(QStringLiteral("VALUE54321")), 54321);
        QVERIFY(r.DeleteValue(QStringLiteral("value10")));
        QVERIFY(r.DeleteValue(QStringLiteral("Value0")));
        QVERIFY(!r.ValueExists(QStringLiteral("Value10")));
        QCOMPARE(r.ReadInteger(QStringLiteral("Value11")), 11);
        QCOMPARE(r.ReadInteger(QStringLiteral("Value99999")), 99999);
        r.WriteInteger(QStringLiteral("value99999"), -1); // replaces, keeps its place and name
        QCOMPARE(r.GetValueNames().last(), QStringLiteral("Value99999"));
        QCOMPARE(r.ReadInteger(QStringLiteral("Value99999")), -1);
        QCOMPARE(r.GetValueNames().size(), n - 2);
    }

    void unwritableFileIsReported()
    {
        Registry r;
        QVERIFY(r.OpenKey(QStringLiteral("\\A"), true));
        // a folder put where the file should be after the load: the save
        // cannot replace it
        QVERIFY(QDir().mkpath(userFile()));
        r.WriteInteger(QStringLiteral("x"), 1);
        QVERIFY_THROWS_EXCEPTION(ERegistryException, r.CloseKey());
        QDir(userFile()).removeRecursively();
    }

    // A save on a full disk fails, says what failed and why, and leaves the
    // settings saved before byte for byte (and still private).
    void fullDiskKeepsTheOldFile()
    {
        {
            Registry r;
            QVERIFY(r.OpenKey(QStringLiteral("\\A"), true));
            r.WriteString(QStringLiteral("kept"), QStringLiteral("old value"));
            r.CloseKey();
        }
        const QByteArray before = readAll(userFile());
        QVERIFY(before.contains("old value"));
        QString message;
        {
            Registry r;
            QVERIFY(r.OpenKey(QStringLiteral("\\A"), true));
            for (int i = 0; i < 200; ++i)
                r.WriteString(QStringLiteral("v%1").arg(i), QString(40, QLatin1Char('x')));
            const qxtest::FileSizeLimit limit(before.size() + 200);
            try {
                r.CloseKey();
            } catch (const ERegistryException &e) {
                message = QString::fromUtf8(e.what());
            }
            // read before the key closes again without the limit
            QVERIFY2(message.contains(userFile()), qPrintable(message));
            QVERIFY2(!message.contains(QStringLiteral("Unknown error")), qPrintable(message));
            QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(message));
            QCOMPARE(readAll(userFile()), before);
            QCOMPARE(fileMode(userFile()), 0600);
            QCOMPARE(QDir(QFileInfo(userFile()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QFileInfo(userFile()).fileName()});
        }
        Store::instance(RootKey::CurrentUser).unload();
    }
};

QX_TEST_MAIN(TestStore)
#include "tst_store.moc"
