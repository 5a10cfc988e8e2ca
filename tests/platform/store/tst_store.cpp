#include "qxtest.h"

#include "qxstore.h"

#include <QStandardPaths>
#include <QTemporaryDir>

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
    QFile::remove(userFile() + QStringLiteral(".damaged"));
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

    void damagedFileIsKeptAside()
    {
        QDir().mkpath(QFileInfo(userFile()).absolutePath());
        QFile f(userFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<registry><key name=\"A\">");
        f.close();
        Registry r;
        QVERIFY(!r.OpenKey(QStringLiteral("\\A"), false));
        QVERIFY(QFileInfo::exists(userFile() + QStringLiteral(".damaged")));
    }

    void unwritableFileIsReported()
    {
        // a folder where the file should be: the save cannot replace it
        QVERIFY(QDir().mkpath(userFile()));
        Registry r;
        QVERIFY(r.OpenKey(QStringLiteral("\\A"), true));
        r.WriteInteger(QStringLiteral("x"), 1);
        QVERIFY_THROWS_EXCEPTION(ERegistryException, r.CloseKey());
        QDir(userFile()).removeRecursively();
    }
};

QX_TEST_MAIN(TestStore)
#include "tst_store.moc"
