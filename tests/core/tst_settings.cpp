#include "qxtest.h"

#include "qxdialogs.h"
#include "qxmemkeyring.h"
#include "qxmemo.h"
#include "qxsub.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

using qxstore::DataType;
Q_DECLARE_METATYPE(qxtext::Encoding)

namespace {

QString settingsFile()
{
    return qxstore::Store::instance(qxstore::RootKey::CurrentUser).fileName();
}

// A first start of the core on an empty store.
void freshStart()
{
    qxsubFinalize();
    QFile::remove(settingsFile());
    qxsubInitialize();
}

// The end of the program and a new start that reads the file again.
void restart()
{
    qxsubFinalize();
    qxsubInitialize();
}

QString mainKey(const QString &sub = QString())
{
    return sub.isEmpty() ? qxRegistryKey : qxRegistryKey + QLatin1Char('\\') + sub;
}

// Writes one value of the given type into `key`.
void store(const QString &key, const QString &name, DataType type, const QVariant &v)
{
    TqxRegistry r;
    QVERIFY(r.OpenKey(key, true));
    switch (type) {
    case DataType::Integer: r.WriteInteger(name, v.toInt()); break;
    case DataType::String: r.WriteString(name, v.toString()); break;
    case DataType::Binary: r.WriteBinaryData(name, v.toByteArray()); break;
    case DataType::DateTime: r.WriteDateTime(name, v.toDateTime()); break;
    case DataType::Unknown: break;
    }
    r.CloseKey();
}

// A value different from the field's default, for round trips.
QVariant otherValue(const TOptionField &f)
{
    const QVariant def = f.Default();
    switch (f.Kind) {
    case TOptionKind::Integer: return def.toInt() == 4 ? 3 : 4; // also valid for enumerations
    case TOptionKind::Boolean: return !def.toBool();
    case TOptionKind::String: return QStringLiteral("値 ") + f.Name;
    case TOptionKind::StringList: return QStringList{QStringLiteral("db1=/x"), QString(), QStringLiteral("db2=/y")};
    case TOptionKind::DateTime: return QDateTime(QDate(2023, 7, 1), QTime(8, 30));
    case TOptionKind::LongBool: return -1;
    case TOptionKind::Raw: return QStringLiteral("raw ") + f.Name;
    }
    return QVariant();
}

// Whether TRACE still holds a "PlanPass" value.
bool planPassInFile()
{
    TqxRegistry r;
    const bool left = r.OpenKey(mainKey("TRACE"), false) && r.ValueExists("PlanPass");
    r.CloseKey();
    return left;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init() { freshStart(); }
    void cleanupTestCase() { qxsubFinalize(); }

    // --- the readers ------------------------------------------------------
    void readers_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<int>("storedType"); // DataType; Unknown: nothing stored
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("keyOpen");
        QTest::addColumn<QVariant>("def");
        QTest::addColumn<QVariant>("expected");
        const auto I = int(DataType::Integer), S = int(DataType::String), B = int(DataType::Binary),
                   D = int(DataType::DateTime), N = int(DataType::Unknown);
        const QDateTime dt(QDate(2020, 1, 2), QTime(3, 4, 5));
        const QDateTime dtDef(QDate(1999, 9, 9), QTime(9, 9));
        QByteArray eight(8, 0);
        const double half = 0.5;
        memcpy(eight.data(), &half, 8);
        QTest::newRow("int") << "Integer" << I << QVariant(42) << true << QVariant(7) << QVariant(42);
        QTest::newRow("int missing") << "Integer" << N << QVariant() << true << QVariant(7) << QVariant(7);
        QTest::newRow("int from text") << "Integer" << S << QVariant("42") << true << QVariant(7) << QVariant(7);
        QTest::newRow("int no key") << "Integer" << I << QVariant(42) << false << QVariant(7) << QVariant(7);
        QTest::newRow("bool 2") << "Bool" << I << QVariant(2) << true << QVariant(false) << QVariant(true);
        QTest::newRow("bool 0") << "Bool" << I << QVariant(0) << true << QVariant(true) << QVariant(false);
        QTest::newRow("bool from text") << "Bool" << S << QVariant("1") << true << QVariant(false) << QVariant(false);
        QTest::newRow("string") << "String" << S << QVariant("x") << true << QVariant("d") << QVariant("x");
        QTest::newRow("string empty") << "String" << S << QVariant("") << true << QVariant("d") << QVariant("d");
        QTest::newRow("string from int") << "String" << I << QVariant(5) << true << QVariant("d") << QVariant("d");
        QTest::newRow("string no key") << "String" << S << QVariant("x") << false << QVariant("d") << QVariant("d");
        QTest::newRow("float") << "Float" << B << QVariant(eight) << true << QVariant(2.0) << QVariant(0.5);
        QTest::newRow("float 4 bytes") << "Float" << B << QVariant(QByteArray(4, 0)) << true << QVariant(2.0) << QVariant(2.0);
        QTest::newRow("float from int") << "Float" << I << QVariant(1) << true << QVariant(2.0) << QVariant(2.0);
        QTest::newRow("datetime") << "DateTime" << D << QVariant(dt) << true << QVariant(dtDef) << QVariant(dt);
        QTest::newRow("date") << "Date" << D << QVariant(dt) << true << QVariant(dtDef) << QVariant(dt);
        QTest::newRow("time from text") << "Time" << S << QVariant("12:00") << true << QVariant(dtDef) << QVariant(dtDef);
        QTest::newRow("datetime missing") << "DateTime" << N << QVariant() << true << QVariant(dtDef) << QVariant(dtDef);
        QTest::newRow("currency") << "Currency" << B << QVariant(QByteArray::fromHex("5004000000000000")) << true
                                  << QVariant(qint64(1)) << QVariant(qint64(1104));
        QTest::newRow("currency from datetime") << "Currency" << D << QVariant(dt) << true
                                                << QVariant(qint64(1)) << QVariant(qint64(1));
    }
    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(int, storedType);
        QFETCH(QVariant, stored);
        QFETCH(bool, keyOpen);
        QFETCH(QVariant, def);
        QFETCH(QVariant, expected);
        const QString key = QStringLiteral("\\Software\\Test");
        if (DataType(storedType) != DataType::Unknown)
            store(key, QStringLiteral("V"), DataType(storedType), stored);
        TqxRegistry r;
        if (keyOpen)
            QVERIFY(r.OpenKey(key, true));
        const QString n = QStringLiteral("V");
        QVariant got;
        if (reader == "Integer") got = r.GetInteger(n, def.toInt());
        else if (reader == "Bool") got = r.GetBool(n, def.toBool());
        else if (reader == "String") got = r.GetString(n, def.toString());
        else if (reader == "Float") got = r.GetFloat(n, def.toDouble());
        else if (reader == "Date") got = r.GetDate(n, def.toDateTime());
        else if (reader == "Time") got = r.GetTime(n, def.toDateTime());
        else if (reader == "DateTime") got = r.GetDateTime(n, def.toDateTime());
        else if (reader == "Currency") got = r.GetCurrency(n, def.toLongLong());
        QCOMPARE(got, expected);
    }

    // --- core globals -----------------------------------------------------
    void fileEncoding_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<qxtext::Encoding>("enc");
        QTest::newRow("0 SHIFT-JIS") << 0 << qxtext::Encoding::Ansi;
        QTest::newRow("1") << 1 << qxtext::Encoding::UTF7;
        QTest::newRow("2") << 2 << qxtext::Encoding::UTF8;
        QTest::newRow("3") << 3 << qxtext::Encoding::UTF16LE;
        QTest::newRow("4") << 4 << qxtext::Encoding::UTF16BE;
        QTest::newRow("5") << 5 << qxtext::Encoding::Ansi;
        QTest::newRow("257 low byte 1") << 257 << qxtext::Encoding::UTF7;
        QTest::newRow("-1") << -1 << qxtext::Encoding::Ansi;
    }
    void fileEncoding()
    {
        QFETCH(int, option);
        QFETCH(qxtext::Encoding, enc);
        qxOption.Encoding = option;
        QCOMPARE(GetFileEncoding(), enc);
    }

    void folders_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("expected"); // relative to the test folder; "@" = program folder
        QTest::newRow("no documents folder") << QString() << QString() << QStringLiteral("@");
        QTest::newRow("no data folder: no ZARM") << QString() << QStringLiteral("ZARM") << QStringLiteral("@");
        QTest::newRow("documents") << QStringLiteral("Docs") << QString() << QStringLiteral("Docs/");
        QTest::newRow("documents with separator") << QStringLiteral("Docs/") << QString() << QStringLiteral("Docs/");
        QTest::newRow("shared data") << QStringLiteral("share") << QStringLiteral("ZARM") << QStringLiteral("share/ZARM/");
    }
    void folders()
    {
        QFETCH(QString, shell);
        QFETCH(QString, sub);
        QFETCH(QString, expected);
        const QString base = qxtest::homeDir() + QStringLiteral("/folders/");
        const QString got = MakeDataFolder(shell.isEmpty() ? QString() : base + shell, sub, ProgramDir);
        QCOMPARE(got, expected == "@" ? ProgramDir : base + expected);
        QVERIFY(QFileInfo(got).isDir());
    }
    void startupFolders()
    {
        QVERIFY(ProgramDir.endsWith('/'));
        QCOMPARE(DocumentDir, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + '/');
        QCOMPARE(SharedDataDir, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/ZARM/");
        QVERIFY(QFileInfo(SharedDataDir).isDir());
        QVERIFY(DocumentDir.startsWith(qxtest::homeDir()));
    }

    void platformVersion_data()
    {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<int>("major");
        QTest::addColumn<bool>("orLater");
        QTest::addColumn<bool>("expected");
        QTest::newRow("win10 or later") << true << 10 << true << true;
        QTest::newRow("win10 exactly 6") << true << 10 << false << false;
        QTest::newRow("win6 exactly") << true << 6 << false << true;
        QTest::newRow("win5 or later") << true << 5 << true << false;
        QTest::newRow("other system or later") << false << -1 << true << true;
        QTest::newRow("other system exactly 6") << false << -1 << false << false;
    }
    void platformVersion()
    {
        QFETCH(bool, windows);
        QFETCH(int, major);
        QFETCH(bool, orLater);
        QFETCH(bool, expected);
        const TOSVersionInfo saved = OSVersionInfo;
        OSVersionInfo.windows = windows;
        OSVersionInfo.dwMajorVersion = major;
        QCOMPARE(IsVistaOrLater(orLater), expected);
        OSVersionInfo = saved;
    }

    void editorSettings()
    {
        LoadAllOptions();
        qxOption.DataFontName = QStringLiteral("DejaVu Sans Mono");
        qxOption.DataFontSize = 14;
        prpEditor.FontName = QStringLiteral("IPAGothic");
        prpEditor.FontSize = 15;
        QTableWidget grid;
        QPlainTextEdit memo;
        QLabel label;
        const QFont labelFont = label.font();
        ApplyEditorSetting(&grid);
        ApplyEditorSetting(&label);
        ApplyEditorSetting(&memo);
        ApplyEditorSetting(nullptr);
        QCOMPARE(memo.font().family(), QStringLiteral("IPAGothic"));
        QCOMPARE(memo.font().pointSize(), 15);
        TqxMemo sql;
        ApplyEditorSetting(&sql);
        QCOMPARE(sql.MacroList(), &KeyMacroList);
        QCOMPARE(grid.font().family(), qxOption.DataFontName);
        QCOMPARE(grid.font().pointSize(), 14);
        QVERIFY(grid.font().fixedPitch());
        QCOMPARE(label.font(), labelFont);
        // a registered applier (a grid class of a higher library) acts first
        QTableWidget special;
        special.setObjectName(QStringLiteral("special"));
        const QFont specialFont = special.font();
        AddEditorSettingApplier([](QWidget *w) { return w->objectName() == QLatin1String("special"); });
        ApplyEditorSetting(&special);
        QCOMPARE(special.font(), specialFont);
    }

    // --- options ----------------------------------------------------------
    void defaultsFromEmptyStore()
    {
        LoadAllOptions();
        for (const TOptionGroup &g : OptionGroups())
            for (const TOptionField &f : g.Fields)
                QVERIFY2(f.Get() == f.Default(), qPrintable(g.Key + '\\' + f.Name));
        // the defaults that hang on the folders and on each other
        QCOMPARE(qxOption.TempDir, SharedDataDir + "temp/");
        QCOMPARE(qxOption.FileDir, DocumentDir);
        QCOMPARE(qxOption.SaveBeforeSrcDir, SharedDataDir);
        QCOMPARE(ExpOption.ExpFile, DocumentDir + "bkupdat.dmp");
        QCOMPARE(ImpOption.ImpFile, ExpOption.ExpFile);
        QVERIFY(ExpOption.LogFile != ImpOption.LogFile);
        QCOMPARE(ScriptOption.Path, DocumentDir);
        QCOMPARE(qxOption.TimeOracle, QStringLiteral("hh24:mi:ss"));
        QCOMPARE(qxOption.CharacterSet, QStringLiteral("UTF8"));
        QCOMPARE(qxOption.DataFontName, QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(FormatItemTrans, 2);
        QCOMPARE(FormatReserveTrans, 0);
        QCOMPARE(LastAutoSave, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        QCOMPARE(DBTestOption.Session.Data, QVariant(10));
        // every group's key exists after the first start
        TqxRegistry r;
        QVERIFY(r.OpenKey(mainKey(), false));
        for (const char *k : {"PRINTOPTION", "SHORTCUT", "TEXTOUT", "EXPORT", "IMPORT", "EXPORT_DP", "IMPORT_DP",
                              "LOADER", "STATSPACK", "TRACE", "COMP", "PERFORM", "LOCK", "FORMAT", "DBTEST",
                              "RESERVE", "EDITOR"})
            QVERIFY2(r.KeyExists(mainKey(k)), k);
    }

    void saveWritesEveryValueExceptReadOnlyAndPasswords()
    {
        LoadAllOptions();
        // a password set in memory still never reaches the file
        ExpdpOption.Pass = {DataType::String, QStringLiteral("secret1")};
        TrcOption.PlanPass = {DataType::String, QStringLiteral("secret2")};
        DBTestOption.Password = {DataType::String, QStringLiteral("secret3")};
        SaveAllOptions();
        TqxRegistry r;
        for (const TOptionGroup &g : OptionGroups()) {
            // the keys that other units fill are theirs to test
            if (g.Key == QLatin1String("SHORTCUT") || g.Key == QLatin1String("EDITOR")
                || g.Key == QLatin1String("RESERVE"))
                continue;
            QVERIFY(r.OpenKey(mainKey(g.Key), false));
            QStringList expected;
            for (const TOptionField &f : g.Fields)
                if (!(f.Flags & (ofReadOnly | ofSecret)) && (!f.Raw || f.Raw->Type != DataType::Unknown))
                    expected << f.Name;
            QStringList names = r.GetValueNames();
            names.sort(Qt::CaseInsensitive);
            expected.sort(Qt::CaseInsensitive);
            QCOMPARE(names, expected);
        }
        QVERIFY(r.OpenKey(mainKey(), false));
        for (const char *n : {"ExcelExt", "CLOB_TO_CHAR", "CharacterSet"})
            QVERIFY2(!r.ValueExists(n), n);
        QVERIFY(r.ValueExists("TimeFormat"));
        QVERIFY(r.ValueExists("UserUpperName"));
        QVERIFY(!r.ValueExists("TimeOracle"));
        QVERIFY(r.OpenKey(mainKey("EXPORT_DP"), false));
        QVERIFY(!r.ValueExists("Pass"));
        r.CloseKey();
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("secret"));
    }

    void everyValueSurvivesRestart()
    {
        LoadAllOptions();
        std::vector<std::pair<const TOptionField *, QVariant>> set;
        for (const TOptionGroup &g : OptionGroups())
            for (const TOptionField &f : g.Fields) {
                if (f.Flags & ofReadOnly)
                    continue;
                const QVariant v = otherValue(f);
                f.Set(v);
                if (f.Raw)
                    f.Raw->Type = DataType::String;
                set.emplace_back(&f, v);
            }
        SaveAllOptions();
        restart();
        LoadAllOptions();
        for (const auto &[f, v] : set) {
            const QVariant expected = (f->Flags & ofSecret) ? f->Default() : v;
            QVERIFY2(f->Get() == expected, qPrintable(f->Name));
        }
    }

    void timeFormat_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("server");
        QTest::newRow("default notation") << "HH:mm:ss" << "hh24:mi:ss";
        QTest::newRow("nn minutes stay") << "hh:nn:ss" << "hh24:nn:ss";
        QTest::newRow("upper MM") << "HH:MM" << "hh24:mi";
        QTest::newRow("no hours") << "mm:ss" << "mi:ss";
    }
    void timeFormat()
    {
        QFETCH(QString, stored);
        QFETCH(QString, server);
        store(mainKey(), "TimeFormat", DataType::String, stored);
        LoadAllOptions();
        QCOMPARE(qxOption.TimeDelphi, stored);
        QCOMPARE(qxOption.TimeOracle, server);
    }

    void storedOddities()
    {
        qxtest::MemoryKeyring keyring;
        store(mainKey(), "CLOB_TO_CHAR", DataType::Integer, 1);
        store(mainKey(), "OpenMode", DataType::Integer, 4);
        store(mainKey(), "FileDir", DataType::String, QString());
        store(mainKey(), "CharacterSet", DataType::String, "EUC_JP");
        store(mainKey(), "TreeSort", DataType::String, "1");
        store(mainKey("COMP"), "Only1", DataType::Integer, 0);
        // values of the unused groups keep whatever type they have
        store(mainKey("TRACE"), "Sort", DataType::Integer, 3);
        store(mainKey("TRACE"), "Print", DataType::Binary, QByteArray("\x01\x02", 2));
        store(mainKey("TRACE"), "PlanPass", DataType::String, ScramblePassword("tiger"));
        LoadAllOptions();
        QCOMPARE(qxOption.CLOB_TO_CHAR, -1);
        QCOMPARE(qxOption.OpenMode, omGrant);
        QCOMPARE(qxOption.FileDir, DocumentDir);
        QCOMPARE(qxOption.CharacterSet, QStringLiteral("EUC_JP"));
        QCOMPARE(qxOption.TreeSort, 0);
        QCOMPARE(CompFilter.Only1, false);
        QCOMPARE(TrcOption.PlanPass.Data.toString(), QStringLiteral("tiger")); // read for old settings
        QVERIFY(!planPassInFile());
        SaveAllOptions();
        restart();
        TqxRegistry r;
        QVERIFY(r.OpenKey(mainKey(), false));
        QCOMPARE(r.ReadString("CharacterSet"), QStringLiteral("EUC_JP"));
        QCOMPARE(r.ReadInteger("CLOB_TO_CHAR"), 1);
        QCOMPARE(r.ReadInteger("TreeSort"), 0);
        QVERIFY(r.OpenKey(mainKey("TRACE"), false));
        QCOMPARE(r.GetDataType("Sort"), DataType::Integer);
        QCOMPARE(r.ReadInteger("Sort"), 3);
        QCOMPARE(r.ReadBinaryData("Print"), QByteArray("\x01\x02", 2));
        QVERIFY(!r.ValueExists("Explan")); // never stored, not invented
        r.CloseKey();
        LoadAllOptions();
        QCOMPARE(CompFilter.Only1, false); // false is a value, not an empty one
    }

    // The passwords of the old option groups leave the settings file for the
    // keyring on the first load; in memory they are plain.
    void oldPasswordsMoveToKeyring()
    {
        qxtest::MemoryKeyring keyring;
        const QList<std::array<const char *, 3>> old = {
            {"EXPORT_DP", "Pass", "scott"},
            {"IMPORT_DP", "Pass", "imp-pw"},
            {"TRACE", "PlanPass", "tiger"},
            {"DBTEST", "Password", "パス"},
        };
        for (const auto &o : old)
            store(mainKey(o[0]), o[1], DataType::String,
                  ScramblePassword(qxtext::encode(QString::fromUtf8(o[2]), qxtext::Encoding::Ansi)));
        LoadAllOptions();
        QCOMPARE(keyring.secrets, (QMap<QString, QString>{
                                      {"option:EXPORT_DP/Pass", "scott"},
                                      {"option:IMPORT_DP/Pass", "imp-pw"},
                                      {"option:TRACE/PlanPass", "tiger"},
                                      {"option:DBTEST/Password", QStringLiteral("パス")},
                                  }));
        QCOMPARE(ExpdpOption.Pass.Data.toString(), QStringLiteral("scott"));
        QCOMPARE(DBTestOption.Password.Data.toString(), QStringLiteral("パス"));
        restart();
        TqxRegistry r;
        for (const auto &o : old) {
            QVERIFY(r.OpenKey(mainKey(o[0]), false));
            QVERIFY2(!r.ValueExists(o[1]), o[0]);
        }
        r.CloseKey();
        // a second load finds nothing more to move and keeps what is there
        LoadAllOptions();
        QCOMPARE(keyring.secrets.size(), 4);
    }

    // Without a keyring, or when it refuses, the old passwords stay in the
    // file as they were and the user is told that they were not saved: once
    // per run when there is no keyring, for each refusal otherwise.
    void oldPasswordsStayWhenKeyringFails()
    {
        qxui::ScopedResponder ok([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        const QString planPass = ScramblePassword("tiger");
        const QString dbPass = ScramblePassword("db-pw");
        int told = 0;
        auto loadWith = [&](qxkeyring::Keyring &k) {
            freshStart();
            store(mainKey("TRACE"), "PlanPass", DataType::String, planPass);
            store(mainKey("DBTEST"), "Password", DataType::String, dbPass);
            qxkeyring::setKeyring(&k);
            qxui::Dialogs::clearRecorded();
            LoadAllOptions();
            qxkeyring::setKeyring(nullptr);
            QCOMPARE(TrcOption.PlanPass.Data.toString(), QStringLiteral("tiger"));
            SaveAllOptions();
            restart();
            TqxRegistry r;
            QVERIFY(r.OpenKey(mainKey("TRACE"), false));
            QCOMPARE(r.ReadString("PlanPass"), planPass);
            QVERIFY(r.OpenKey(mainKey("DBTEST"), false));
            QCOMPARE(r.ReadString("Password"), dbPass);
            r.CloseKey();
            told = 0;
            for (const auto &req : qxui::Dialogs::recorded())
                told += req.text.contains(QStringLiteral("パスワードは保存され")) ? 1 : 0;
        };
        qxtest::MemoryKeyring none(false);
        loadWith(none);
        QCOMPARE(told, 1);
        loadWith(none);
        QCOMPARE(told, 0); // already told in this run
        qxtest::MemoryKeyring refusing;
        refusing.refuseChanges = true;
        loadWith(refusing);
        QCOMPARE(told, 2);
    }

    // A settings file that cannot be read: the defaults are loaded and the
    // user is told where the old file was kept.
    void damagedFileIsTold()
    {
        qxsubFinalize();
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<registry><key name=\"Software\">");
        f.close();
        qxsubInitialize();
        qxui::ScopedResponder ok([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        qxui::Dialogs::clearRecorded();
        LoadAllOptions();
        QCOMPARE(qxOption.DefTopRecord, 1000);
        QCOMPARE(qxui::Dialogs::recorded().size(), 1);
        QVERIFY(qxui::Dialogs::recorded().first().text.contains(settingsFile() + ".damaged"));
        QFile::remove(settingsFile() + ".damaged");
    }

    void keysOfOtherUnits()
    {
        QStringList calls;
        for (const char *k : {"SHORTCUT", "RESERVE", "EDITOR"}) {
            const QString key = QString::fromLatin1(k);
            RegisterOptionKeyHandler(
                key,
                [&calls, key](TqxRegistry &r) {
                    calls << "load " + key;
                    QCOMPARE(r.CurrentPath(), mainKey(key).mid(1));
                },
                [&calls, key](TqxRegistry &r) {
                    calls << "save " + key;
                    if (key == "SHORTCUT")
                        throw qxstore::ERegistryException("refused");
                    r.WriteInteger("Marker", 1);
                });
        }
        LoadAllOptions();
        formatIndentToSave = 8;
        FormatIndent = formatIndentToSave;
        // one group that cannot be written does not cost the others
        QVERIFY_THROWS_EXCEPTION(qxstore::ERegistryException, SaveAllOptions());
        QCOMPARE(calls, (QStringList{"load SHORTCUT", "load RESERVE", "load EDITOR", "save SHORTCUT",
                                     "save EDITOR", "save RESERVE"}));
        for (const char *k : {"SHORTCUT", "RESERVE", "EDITOR"})
            RegisterOptionKeyHandler(QString::fromLatin1(k), nullptr, nullptr);
        restart();
        LoadAllOptions();
        QCOMPARE(FormatIndent, 8);
        TqxRegistry r;
        QVERIFY(r.OpenKey(mainKey("RESERVE"), false));
        QVERIFY(r.ValueExists("Marker"));
    }

private:
    int formatIndentToSave = 0;
};

QX_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
