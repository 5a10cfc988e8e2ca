/*
 * Checks that settings, word lists, filter history, shortcuts and the work-space list survive
 * being saved and loaded, and that password scrambling and report key lookup give fixed results.
 * Most tests write raw values or fill a global such as prpEditor or WorkSpaceList, run the load
 * and save functions, and then compare the globals, the store or the files. The globals, the store
 * and one temporary folder are shared by all tests, so each test resets or deletes what it depends
 * on. qxsubInitialize has to run once before any of them.
 */
#include "qxtest.h"

#include "core/qxsub.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxxls.h"

#include <Qsci/qscilexersql.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

// Reserved words, filter-condition history, shortcuts, editor settings,
// the work-space list, password scrambling and the report keyword table,
// all against the real settings store and real files.
class TestQxsubSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;

    // Puts raw values into the store without going through the program's own save functions, so
    // tests can plant entries those would not write. The key is created if it is absent.
    static void writeValues(const QString &key, const QList<QPair<QString, QVariant>> &values)
    {
        TqxRegistry reg;
        QVERIFY(reg.OpenKey(key, true));
        for (const auto &v : values) {
            // The type of the QVariant decides the type in the store: text stays text, anything
            // else is written as an integer. Tests use this to plant a value of the wrong type.
            if (v.second.typeId() == QMetaType::QString)
                reg.WriteString(v.first, v.second.toString());
            else
                reg.WriteInteger(v.first, v.second.toInt());
        }
        reg.CloseKey();
    }

    // Removes one subkey below the program's key, so values left by earlier tests or runs cannot
    // show up in the next load. Opening with true creates the parent key if needed.
    static void deleteKey(const QString &name)
    {
        TqxRegistry reg;
        if (reg.OpenKey(QStringLiteral("\\Software\\Varnholt\\ZARM"), true)) {
            reg.DeleteKey(name);
            reg.CloseKey();
        }
    }

private slots:
    void initTestCase()
    {
        qxsubInitialize();
    }
    // Restores both options before every test and data row, because some tests change them: one
    // empties TempDir, another switches Encoding to 3. The folder is only named here, not created.
    void init()
    {
        qxOption.TempDir = m_temp.path() + QStringLiteral("/temp/");
        qxOption.Encoding = 2;
    }

    // The first start holds the built-in words once, sorted; since the exit
    // writes them all into the store, the second start holds each twice.
    void reservedWords()
    {
        // Without the stored list the next load behaves like a first start.
        deleteKey(QStringLiteral("RESERVE"));
        LoadAllOptions();
        QCOMPARE(ReserveWordList.size(), 397);
        QCOMPARE(ReserveWordList.first(), QStringLiteral("ABORT"));
        QCOMPARE(ReserveWordList.last(), QStringLiteral("ZONE"));
        // The editor settings hold a list of their own, which loading must keep equal to the
        // global one.
        QCOMPARE(prpEditor.ReserveWordList, ReserveWordList);
        // a user word survives the exit; a removed built-in word comes back
        ReserveWordList.removeAll(QStringLiteral("SELECT"));
        // Gives the list a word that is not built in, written in lower case, so the order check
        // below also covers mixed case.
        ReserveWordList << QStringLiteral("my_word");
        SaveAllOptions();
        LoadAllOptions();
        // The store holds the 396 built-in words left after SELECT was removed, plus my_word.
        // Loading adds the 397 built-in words again: 397 + 396 + 1 = 794. SELECT therefore appears
        // once, from the built-in set alone, and my_word once, from the store.
        QCOMPARE(ReserveWordList.size(), 397 + 396 + 1);
        QCOMPARE(ReserveWordList.count(QStringLiteral("SELECT")), 1);
        QCOMPARE(ReserveWordList.count(QStringLiteral("my_word")), 1);
        const int i = ReserveWordList.indexOf(QStringLiteral("ABORT"));
        // Sorting puts the two copies of a word side by side.
        QCOMPARE(ReserveWordList.at(i + 1), QStringLiteral("ABORT"));
        for (int k = 1; k < ReserveWordList.size(); ++k)
            QVERIFY(ReserveWordList.at(k - 1).compare(ReserveWordList.at(k), Qt::CaseInsensitive) <= 0);
        // The function appends without looking for words already present, so two calls on an empty
        // list give 2 * 397 = 794.
        QStringList fresh;
        AddDefaultReserveWords(fresh);
        AddDefaultReserveWords(fresh);
        QCOMPARE(fresh.size(), 794);
    }

    void whereHistory()
    {
        QStringList list;
        // no name: nothing read, no folder made
        LoadWhereList(QStringLiteral("public"), QString(), list);
        QVERIFY(list.isEmpty());
        // Holds only while no earlier test has written into the folder. Qt Test runs the slots in
        // the order they are declared, so a test that saves history must stay below this one.
        QVERIFY(!QFileInfo::exists(qxOption.TempDir));

        // 25 conditions are five more than the history keeps; the first 20, "id = 0" to "id = 19",
        // must come back in order.
        QStringList many;
        for (int i = 0; i < 25; ++i)
            many << QStringLiteral("id = %1").arg(i);
        SaveWhereList(QStringLiteral("public"), QStringLiteral("a:b"), many);
        const QString file = qxOption.TempDir + QStringLiteral("public.a%3Ab.ini");
        QVERIFY(QFileInfo::exists(file));
        LoadWhereList(QStringLiteral("public"), QStringLiteral("a:b"), list);
        QCOMPARE(list, many.mid(0, 20));

        // a shorter list leaves the older entries after it
        SaveWhereList(QStringLiteral("public"), QStringLiteral("a:b"),
                      {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        LoadWhereList(QStringLiteral("public"), QStringLiteral("a:b"), list);
        // The three new entries replace numbers 00 to 02 and leave 03 to 19 alone, so there are
        // still 20 and the fourth is the old "id = 3".
        QCOMPARE(list.size(), 20);
        QCOMPARE(list.mid(0, 4), QStringList({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
                                              QStringLiteral("id = 3")}));
    }

    // Every (schema, object) pair has a file of its own, named from both
    // names with the characters a file name cannot hold, "." and "%" written
    // as "%" and their hex code.
    void whereHistoryFileNames_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "public" << "emp" << "public.emp.ini";
        // This row and the next show why dots are encoded: a.b with c and a with b.c would
        // otherwise both become a.b.c.ini and share one history.
        QTest::newRow("dot in the schema") << "a.b" << "c" << "a%2Eb.c.ini";
        QTest::newRow("dot in the object") << "a" << "b.c" << "a.b%2Ec.ini";
        QTest::newRow("colon") << "public" << "a:b" << "public.a%3Ab.ini";
        QTest::newRow("no colon") << "public" << "ab" << "public.ab.ini";
        // Encoded dots and slashes cannot act as a path, so even the schema ".." yields a plain
        // file name inside TempDir.
        QTest::newRow("path characters") << ".." << "/etc\\x" << "%2E%2E.%2Fetc%5Cx.ini";
        // The percent sign is itself encoded, as %25; left as it is, a name that contains "%2E"
        // could not be told from one that contains a dot.
        QTest::newRow("search history") << "%" << "%" << "%25.%25.ini";
        QTest::newRow("quote and bar") << "s" << "\"a|b\"" << "s.%22a%7Cb%22.ini";
    }
    void whereHistoryFileNames()
    {
        QFETCH(QString, schema);
        QFETCH(QString, object);
        QFETCH(QString, file);
        QCOMPARE(WhereIniFileName(schema, object), qxOption.TempDir + file);
        // The saved condition is made of the raw names, so the round trip also shows that
        // characters encoded in the file name stay unchanged in the file's content.
        SaveWhereList(schema, object, {schema + QLatin1Char('|') + object});
        QVERIFY(QFileInfo::exists(qxOption.TempDir + file));
        QStringList list;
        LoadWhereList(schema, object, list);
        QCOMPARE(list.value(0), schema + QLatin1Char('|') + object);
    }

    // An emptied TempDir means the default temporary folder, not the
    // working folder.
    void emptyTempDirFallsBack()
    {
        // The working folder is moved to a new, empty one, where a file written by a relative path
        // would be found. It is set back before the checks, since a failing check returns at once
        // and later tests would run in the wrong folder.
        const QString work = QDir::currentPath();
        QTemporaryDir elsewhere;
        QDir::setCurrent(elsewhere.path());
        qxOption.TempDir.clear();
        SaveWhereList(QStringLiteral("s"), QStringLiteral("t"), {QStringLiteral("x")});
        QDir::setCurrent(work);
        QCOMPARE(TempDirPath(), SharedDataDir + QStringLiteral("temp/"));
        QVERIFY(QFileInfo::exists(SharedDataDir + QStringLiteral("temp/s.t.ini")));
        // An empty listing proves that nothing was written relative to the working folder.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void whereHistoryKeepsOtherSections()
    {
        // The file is written directly here, before any save function had a reason to create the
        // folder.
        QDir().mkpath(qxOption.TempDir);
        qxOption.Encoding = 3; // UTF-16 LE
        const QString file = qxOption.TempDir + QStringLiteral("s.t.ini");
        qxtext::writeTextFile(file,
                              QStringLiteral("[COLWIDTH_V]\r\nname=120\r\n\r\n[WHERE]\r\n00=a = 1\r\n01=b = '表'\r\n"
                                             "03=d = 4\r\n"),
                              qxtext::Encoding::UTF16LE, true);
        QStringList list;
        LoadWhereList(QStringLiteral("s"), QStringLiteral("t"), list);
        // the gap at "02" closes up
        QCOMPARE(list, QStringList({QStringLiteral("a = 1"), QStringLiteral("b = '表'"), QStringLiteral("d = 4")}));
        // Only entry 00 is replaced. Entry 03 and the section for column widths have to stay in
        // the file, as the checks below show.
        SaveWhereList(QStringLiteral("s"), QStringLiteral("t"), {QStringLiteral("new")});
        // UTF8 is passed in, yet the result has to say UTF16LE: the encoding reported is the one
        // found in the file, and saving must not have changed it.
        const qxtext::TextFile back = qxtext::readTextFile(file, qxtext::Encoding::UTF8);
        QCOMPARE(back.encoding, qxtext::Encoding::UTF16LE);
        QVERIFY(back.text.contains(QLatin1String("[COLWIDTH_V]\r\nname=120\r\n")));
        QVERIFY(back.text.contains(QLatin1String("00=new\r\n")));
        QVERIFY(back.text.contains(QLatin1String("03=d = 4")));
        // Section and key are asked for in another case than they are written in, so the lookup
        // has to ignore case.
        QCOMPARE(TqxMemIniFile(file).ReadInteger(QStringLiteral("colwidth_v"), QStringLiteral("NAME"), 0), 120);
    }

    void shortcuts()
    {
        QObject owner;
        // Builds an action the way a main window would hold it: a child of the owner with an
        // object name. The stored shortcuts find their actions by these names.
        auto action = [&](const char *name, const char *keys) {
            auto *a = new QAction(&owner);
            a->setObjectName(QLatin1String(name));
            a->setShortcut(QKeySequence(QLatin1String(keys)));
            return a;
        };
        QAction *commit = action("actDBCommit", "Ctrl+Shift+C");
        QAction *newObj = action("actNew", "Ctrl+N");
        QAction *top = action("actOpenDataTop", "F9");
        QAction *exec = action("actExec", "F5");
        // One entry for each case: an empty text, a valid key, a text that is no key, and an
        // integer instead of a text. The value names differ from the action names: ObjectNew
        // belongs to actNew, DBCommit to actDBCommit.
        writeValues(QStringLiteral("\\Software\\Varnholt\\ZARM\\SHORTCUT"),
                    {{QStringLiteral("DBCommit"), QString()},
                     {QStringLiteral("ObjectNew"), QStringLiteral("Ctrl+Alt+N")},
                     {QStringLiteral("ObjectOpenDataTop"), QStringLiteral("Bogus+Key")},
                     {QStringLiteral("ObjectExec"), 5}});
        // The owner has to be set before loading, because loading is what applies the stored keys
        // to its actions.
        SetShortcutActionOwner(&owner);
        LoadAllOptions();
        QCOMPARE(commit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C"))); // empty: built-in
        QCOMPARE(newObj->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+N")));
        QVERIFY(top->shortcut().isEmpty());                                          // not understood
        QCOMPARE(exec->shortcut(), QKeySequence(QStringLiteral("F5")));             // not a text
        // Gives the action whose key was cleared a valid one, so that the save has something new
        // to write over the bogus text.
        top->setShortcut(QKeySequence(QStringLiteral("Shift+F9")));
        SaveAllOptions();
        // The owner is a local object; the pointer must be withdrawn before it is destroyed, or a
        // later load or save would use a dead object.
        SetShortcutActionOwner(nullptr);
        TqxRegistry reg;
        QVERIFY(reg.OpenKey(QStringLiteral("\\Software\\Varnholt\\ZARM\\SHORTCUT"), false));
        QCOMPARE(reg.ReadString(QStringLiteral("ObjectOpenDataTop")), QStringLiteral("Shift+F9"));
        QCOMPARE(reg.ReadString(QStringLiteral("DBCommit")), QStringLiteral("Ctrl+Shift+C"));
        reg.CloseKey();
        QCOMPARE(ShortcutValueNames().size(), 67);
        // The prefix Object is dropped for the action name, while Tool is kept: ObjectLoad gives
        // actLoad, but ToolOption gives actToolOption.
        QCOMPARE(ShortcutActionName(QStringLiteral("ObjectLoad")), QStringLiteral("actLoad"));
        QCOMPARE(ShortcutActionName(QStringLiteral("ToolOption")), QStringLiteral("actToolOption"));
    }

    void editorSettings()
    {
        deleteKey(QStringLiteral("EDITOR"));
        writeValues(QStringLiteral("\\Software\\Varnholt\\ZARM\\EDITOR"),
                    {{QStringLiteral("FontSize"), QStringLiteral("14")},   // a text: default
                     {QStringLiteral("EOFColor"), 0xFF},
                     {QStringLiteral("CRColor"), int(clNone)},
                     {QStringLiteral("CommentColor"), 0x123456},
                     {QStringLiteral("TabSize"), 4},
                     {QStringLiteral("NextLine"), 0}});
        // Starts from the built-in defaults, so any difference seen after loading must come from
        // the store.
        prpEditor = TqxMemoProp();
        LoadAllOptions();
        // The stored 14 is a text where a number is expected, so it is ignored and the default of
        // 12 stays.
        QCOMPARE(prpEditor.FontSize, 12);
        QCOMPARE(prpEditor.FontName, QStringLiteral("ＭＳ ゴシック"));
        // A mark is shown or hidden by its colour value: 0xFF shows the end-of-file mark and
        // clNone hides the line-end mark. The space mark has no stored value and keeps its
        // default, visible.
        QVERIFY(prpEditor.EofMark.Visible);
        QVERIFY(!prpEditor.RetMark.Visible);
        QVERIFY(prpEditor.SpaceMark.Visible);
        QCOMPARE(prpEditor.TabSpaceCount, 4);
        QVERIFY(!prpEditor.NextLine);
        QCOMPARE(prpEditor.Brackets.size(), 1);
        QCOMPARE(prpEditor.Brackets.first().LeftBracket, QStringLiteral("/*"));
        QCOMPARE(prpEditor.Brackets.first().ItemColor, quint32(0x123456));
        // The lowest byte is red and the highest blue, so 0x123456 becomes red 0x56, green 0x34,
        // blue 0x12. clNone has no colour and gives an invalid QColor.
        QCOMPARE(ColorValueToQColor(0x123456), QColor(0x56, 0x34, 0x12));
        QVERIFY(!ColorValueToQColor(clNone).isValid());

        prpEditor.FontSize = 16;
        prpEditor.SearchBkColor = 0xABCDEF;
        prpEditor.SoftTab = true;
        SaveAllOptions();
        // Wiping the settings between save and load makes sure the values checked next were read
        // from the store and not simply left in memory.
        prpEditor = TqxMemoProp();
        LoadAllOptions();
        QCOMPARE(prpEditor.FontSize, 16);
        QCOMPARE(prpEditor.SearchBkColor, quint32(0xABCDEF));
        QVERIFY(prpEditor.SoftTab);
        QCOMPARE(prpEditor.CommentColor, quint32(0x123456));
        TqxRegistry reg;
        QVERIFY(reg.OpenKey(QStringLiteral("\\Software\\Varnholt\\ZARM\\EDITOR"), false));
        QVERIFY(!reg.ValueExists(QStringLiteral("AutoCursor"))); // fixed settings are not stored
        reg.CloseKey();
    }

    // Every SQL editor takes the shared settings when it is set up.
    void editorTakesSharedSettings()
    {
        // Nothing is loaded here; the values are set in the shared settings by hand and differ
        // from each other, so each one can be traced into the editor.
        prpEditor = TqxMemoProp();
        prpEditor.FontName = QStringLiteral("Monospace");
        prpEditor.FontSize = 15;
        prpEditor.TabSpaceCount = 3;
        prpEditor.LeftbarVisible = false;
        prpEditor.RetMark = {clNone, false};
        prpEditor.ReserveColor = 0x0000FF;
        prpEditor.ReserveWordList = {QStringLiteral("SELECT"), QStringLiteral("FROM")};
        TqxMemo memo;
        // The settings do not reach an editor by themselves; this call copies them to the widget
        // and its lexer.
        ApplyEditorSetting(&memo);
        QCOMPARE(memo.lexer()->font(QsciLexerSQL::Keyword).pointSize(), 15);
        QCOMPARE(memo.tabWidth(), 3);
        // With the left bar turned off, margin 0 must show no line numbers, and a hidden line-end
        // mark must turn off the visible line ends.
        QVERIFY(!memo.marginLineNumbers(0));
        QVERIFY(!memo.eolVisibility());
        QCOMPARE(memo.ReserveWords(), prpEditor.ReserveWordList);
        // 0x0000FF has only its lowest byte set, which is the red part, so keywords have to be
        // pure red.
        QCOMPARE(memo.lexer()->color(QsciLexerSQL::Keyword), QColor(Qt::red));
    }

    void workSpace()
    {
        WorkSpaceList.clear();
        // Twelve entries bring in the two-digit key names 10 and 11. Read in text order these
        // would come before 2, and the title check after loading would fail.
        for (int i = 0; i < 12; ++i) {
            TqxWorkSpace w;
            w.ObjectType = i == 0 ? ObjectKind::Function : (i == 1 ? ObjectKind::Trigger : ObjectKind::Table);
            w.Title = QStringLiteral("t%1").arg(i);
            w.Schema = QStringLiteral("public");
            w.ObjectName = QStringLiteral("o%1").arg(i);
            w.Connect = QStringLiteral("postgres @ db/h:5432");
            // an OID above 2^31-1 keeps every bit through the 32-bit store value
            w.oid = i == 0 ? 3000000000u : quint32(1000 + i);
            w.TableName = QStringLiteral("emp");
            WorkSpaceList << w;
        }
        SaveWorkSpace();
        WorkSpaceList.clear();
        LoadWorkSpace();
        QCOMPARE(WorkSpaceList.size(), 12);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(WorkSpaceList.at(i).Title, QStringLiteral("t%1").arg(i));
        // 3000000000 does not fit a signed 32-bit value and turns into -1294967296 there;
        // converted back to unsigned it must be the same number again.
        QCOMPARE(WorkSpaceList.at(0).oid, 3000000000u);
        QCOMPARE(WorkSpaceList.at(1).TableName, QStringLiteral("emp"));
        // Entry 2 was given OID 1002 and a table name, but it is a table, and for that kind
        // neither value is stored. Both therefore come back empty, while the trigger at 1 keeps
        // its table name.
        QCOMPARE(WorkSpaceList.at(2).oid, 0u);
        QVERIFY(WorkSpaceList.at(2).TableName.isEmpty());
        {
            TqxRegistry reg;
            QVERIFY(reg.OpenKey(QStringLiteral("\\Software\\Varnholt\\ZARM\\WORKSPACE\\2"), false));
            // the kind is stored as its number: a table is 45
            QCOMPARE(reg.GetInteger(QStringLiteral("ObjectType"), 0), 45);
            QVERIFY(!reg.ValueExists(QStringLiteral("oid")));
            QVERIFY(!reg.ValueExists(QStringLiteral("TableName")));
            // a function entry stored without its OID reads 0 (no OID): opened by its name
            QVERIFY(reg.OpenKey(QStringLiteral("\\Software\\Varnholt\\ZARM\\WORKSPACE\\0"), false));
            reg.DeleteValue(QStringLiteral("oid"));
            reg.CloseKey();
        }
        // The list is not cleared first: loading replaces its content, otherwise the entries would
        // now be there twice.
        LoadWorkSpace();
        QCOMPARE(WorkSpaceList.at(0).oid, 0u);
        QCOMPARE(WorkSpaceList.at(1).ObjectType, ObjectKind::Trigger);
        {
            // an entry whose number names no kind (71) is left out; the rest keep their order
            TqxRegistry reg;
            QVERIFY(reg.OpenKey(QStringLiteral("\\Software\\Varnholt\\ZARM\\WORKSPACE\\1"), false));
            reg.WriteInteger(QStringLiteral("ObjectType"), 71);
            reg.CloseKey();
        }
        LoadWorkSpace();
        // One of the twelve entries is skipped, so t2 moves up to index 1 right behind t0, without
        // an empty place in between.
        QCOMPARE(WorkSpaceList.size(), 11);
        QCOMPARE(WorkSpaceList.at(0).Title, QStringLiteral("t0"));
        QCOMPARE(WorkSpaceList.at(1).Title, QStringLiteral("t2"));
        QCOMPARE(WorkSpaceList.at(1).ObjectType, ObjectKind::Table);

        WorkSpaceList.clear();
        // Saving an empty list has to remove the whole key. If it stayed, the next load would
        // bring the old entries back.
        SaveWorkSpace();
        {
            TqxRegistry reg;
            QVERIFY(!reg.KeyExists(QStringLiteral("\\Software\\Varnholt\\ZARM\\WORKSPACE")));
        }
        LoadWorkSpace();
        QVERIFY(WorkSpaceList.isEmpty());
    }

    // The expected length is twice the password padded to at least 64 bytes, plus 4: "abc" gives 2
    // * 64 + 4 = 132, and 70 bytes give 2 * 70 + 4 = 144. An empty password gives an empty text.
    void scramble_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("length");
        QTest::newRow("three letters") << QByteArray("abc") << QByteArray("abc") << 132;
        // Short passwords are filled up with blanks, and unscrambling strips blanks from the end,
        // so the password's own trailing blank cannot be told apart and is lost.
        QTest::newRow("trailing blank lost") << QByteArray("pw ") << QByteArray("pw") << 132;
        QTest::newRow("70 bytes kept") << QByteArray(70, 'x') << QByteArray(70, 'x') << 144;
        const QByteArray high = qxtext::encode(QStringLiteral("パスワード漢字"), qxtext::Encoding::Ansi);
        QTest::newRow("bytes of 0x80 and above") << high << high << 132;
        QByteArray all;
        // The loop counts in an int, because a char could not reach 0x100. It gives 223 bytes from
        // 0x21 to 0xFF, hence a length of 450.
        for (int b = 0x21; b < 0x100; ++b)
            all.append(char(b));
        QTest::newRow("every non-blank byte") << all << all << 2 * all.size() + 4;
        QTest::newRow("empty") << QByteArray() << QByteArray() << 0;
    }
    void scramble()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, expected);
        QFETCH(int, length);
        // Sixteen symbols, so each one carries four bits and a byte needs two of them.
        const QString alphabet = QStringLiteral("=!~#@$;%:&[+.*]^");
        for (int round = 0; round < 20; ++round) {
            const QString s = ScramblePassword(password);
            QCOMPARE(s.size(), length);
            for (QChar c : s)
                QVERIFY(alphabet.contains(c));
            QCOMPARE(UnscramblePassword(s), expected);
        }
        // Five symbols are far fewer than the 132 of the shortest scrambled password, and such a
        // text has to give an empty result.
        QVERIFY(UnscramblePassword(QStringLiteral("=!~#@")).isEmpty());
    }

    // A text scrambled with key position 0 and filler symbols "=", written
    // out by hand from the layout: the key symbol sits in the middle.
    void unscrambleKnownText()
    {
        const QString alphabet = QStringLiteral("=!~#@$;%:&[+.*]^");
        QByteArray plain("A");
        plain.append(QByteArray(63, ' '));
        QString high, low;
        // High halves are put in front and low halves at the end, so the two symbols of a byte lie
        // mirrored around the middle. For "A" (0x41) at i = 1 the high half gives (4 + 1 + 1) % 16
        // = 6, the symbol ";", and the low half (1 + 1 + 1) % 16 = 3, the symbol "#".
        for (int i = 1; i <= 64; ++i) {
            const uchar b = uchar(plain.at(i - 1));
            high.prepend(alphabet.at(((b >> 4) + 1 + i) % 16));
            low.append(alphabet.at(((b & 15) + 1 + i) % 16));
        }
        const QString text = QStringLiteral("=") + high + QStringLiteral("==") + low + QStringLiteral("=");
        // One filler and 64 high symbols come first, so the key symbol has index 65 in a text of
        // 132.
        QCOMPARE(text.at(65), QLatin1Char('='));
        QCOMPARE(UnscramblePassword(text), QByteArray("A"));
    }

    // Column 1 looks a text up among the keys and column 0 among the labels. An unknown text gives
    // rtObject, while an empty one gives rtCreateDate in either column.
    void reportKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("item");
        QTest::newRow("key VIEW") << "VIEW" << 1 << int(rtView);
        QTest::newRow("label view") << "ビュー定義" << 0 << int(rtView);
        QTest::newRow("unknown") << "NOPE" << 1 << int(rtObject);
        QTest::newRow("empty") << "" << 1 << int(rtCreateDate);
        QTest::newRow("empty label") << "" << 0 << int(rtCreateDate);
        // Keys are compared with their case, so "view" counts as unknown although VIEW exists.
        QTest::newRow("lower case") << "view" << 1 << int(rtObject);
        // STORAGE is also the beginning of STORAGETYPE; the two rows make sure that whole keys are
        // compared, not just their beginnings.
        QTest::newRow("STORAGE") << "STORAGE" << 1 << int(rtTableSpace);
        QTest::newRow("STORAGETYPE") << "STORAGETYPE" << 1 << int(rtStorageType);
        QTest::newRow("CONSTVALUE") << "CONSTVALUE" << 1 << int(rtConstValue);
        // A valid label asked for in the key column is not found, so the two columns are not
        // mixed.
        QTest::newRow("label on key column") << "ビュー定義" << 1 << int(rtObject);
    }
    void reportKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(int, item);
        QCOMPARE(int(GetXlsKeyIndex(text, column)), item);
    }
};

QX_TEST_MAIN(TestQxsubSettings)
#include "tst_qxsub_settings.moc"
