/*
 * Runs the main window through start, use and close, and checks what it leaves in the global
 * options, the status bar and the files on disk. A window's constructor loads the settings and the
 * history index, and an accepted close() saves them, so tests edit the globals between those two
 * points and then read the files or build a second window. QTest calls init() before each test
 * function and data row, which restarts the qxsub layer with no settings file and no temp folder.
 * Helpers at the top give file paths and raw bytes, and hooks or responders stand in for dialogs.
 */
#include "qxtest.h"
#include "qxfilerights.h"

#include "shell/main/fmain.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxfonts.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcutEvent>

namespace {

// Counts the paint events that reach a window or any widget in it.
class PaintCounter : public QObject
{
public:
    // The filter sits on the application object, so paints of child widgets are seen without a
    // filter on each of them.
    explicit PaintCounter(QWidget *window) : FWindow(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget check must come before the cast, since any QObject can arrive here. window()
        // yields the top-level ancestor, so a child's paint counts while that of a separate dialog
        // does not.
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == FWindow)
            ++Count;
        // Returning false lets the event go on to its receiver; true would swallow it and nothing
        // would be painted.
        return false;
    }

private:
    QWidget *FWindow;
};

QString settingsFile()
{
    return qxstore::Store::instance(qxstore::RootKey::CurrentUser).fileName();
}

QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened gives "<missing>", which keeps it apart from an empty file and
    // shows up plainly in a failed comparison. An unreadable file gives the same text.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // The folder may be gone, because init() removes temp with all its contents.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString historyIndex()
{
    // Built from SharedDataDir on each call, so ask for it only while the qxsub layer is
    // initialised.
    return SharedDataDir + QStringLiteral("temp/SQLLOG.IDX");
}

} // namespace

// The main window: start (title, settings, history index), the services other
// windows call, and the shutdown that saves everything for the next start.
class TestMain : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        qxsubFinalize();
        // Removed while the layer is down, so that the initialise that follows finds no settings
        // from an earlier test.
        QFile::remove(settingsFile());
        qxsubInitialize();
        QDir(SharedDataDir + QStringLiteral("temp")).removeRecursively();
    }
    void cleanupTestCase() { qxsubFinalize(); }

    void startAndShutdownKeepSettings()
    {
        {
            TfrmMain w;
            QCOMPARE(frmMain, &w);
            QCOMPARE(w.windowTitle(), QStringLiteral("Quillon for Symfoware"));
            QCOMPARE(qxui::Dialogs::title(), QStringLiteral("Quillon for Symfoware"));
            QCOMPARE(qxOption.ExcelExt, QStringLiteral(".XLSX"));
            QCOMPARE(ExcelFileFilter, QStringLiteral("Excelファイル(*.xlsx)"));
            QVERIFY(SQLLogList.isEmpty());
            w.show();
            // The values differ from the defaults on purpose: SQLBuf starts at 32, so a 77 seen
            // after the restart can only have been saved and loaded.
            qxOption.SQLBuf = 77;
            qxOption.TimeDelphi = QStringLiteral("hh:nn");
            FormatIndent = 2;
            SQLLogList = QStringList{QStringLiteral("SQLLOG001.sql"), QStringLiteral("履歴2.sql")};
            w.actFileExit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Q")));
            QVERIFY(w.close());
        }
        // This check is needed because fileBytes() returns "<missing>" for an absent file, which
        // would also pass the "ExcelExt" check further down. In the expected history bytes the
        // literal is split before 2.sql, as the hex escape would otherwise take the 2 as another
        // digit.
        QVERIFY(QFileInfo::exists(settingsFile()));
        // the missing temporary folder was created; the index is CR LF lines
        // in the Japanese code page
        QCOMPARE(fileBytes(historyIndex()), QByteArray("SQLLOG001.sql\r\n\x97\x9a\x97\xf0" "2.sql\r\n"));
        // ExcelExt is set at each start but is not stored.
        QVERIFY(!fileBytes(settingsFile()).contains("ExcelExt"));

        qxsubFinalize();
        qxsubInitialize();
        QCOMPARE(qxOption.SQLBuf, 32); // nothing read before the main window
        TfrmMain again;
        QCOMPARE(qxOption.SQLBuf, 77);
        // The test set only TimeDelphi. The Oracle form is derived from it at load: hh:nn becomes
        // hh24:nn.
        QCOMPARE(qxOption.TimeOracle, QStringLiteral("hh24:nn"));
        QCOMPARE(FormatIndent, 2);
        QCOMPARE(SQLLogList, (QStringList{QStringLiteral("SQLLOG001.sql"), QStringLiteral("履歴2.sql")}));
        QCOMPARE(again.actFileExit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Q")));
    }

    void historyIndexKeepsItsEncoding()
    {
        // a marked UTF-16 index is read in it and written back in it
        const QByteArray utf16 = QByteArray::fromHex("fffe") + QByteArray::fromHex("6129" "0d000a00");
        // utf16 is the mark FF FE and one line: 61 29 is U+2961, low byte first, then CR LF. The
        // file gets a second line, "b". Once the test drops that entry, close() must write exactly
        // utf16 again, mark included.
        writeBytes(historyIndex(), utf16 + QByteArray::fromHex("6200" "0d000a00"));
        {
            TfrmMain w;
            QCOMPARE(SQLLogList, (QStringList{QStringLiteral("⥡"), QStringLiteral("b")}));
            SQLLogList.removeLast();
            QVERIFY(w.close());
        }
        QCOMPARE(fileBytes(historyIndex()).toHex(), utf16.toHex());
    }

    // A settings file and a history index that are there but cannot be read
    // (no read right, as for another user's files) are not missing files:
    // the start says so for each, runs on defaults, and neither a change of
    // the options nor a new history list is written over them at the close.
    void unreadableSettingsAndHistoryAreKept()
    {
        qxsubFinalize();
        // The stored 5 differs both from the default and from the 77 set later, so an overwritten
        // file cannot look unchanged.
        const QByteArray settings = "<?xml version=\"1.0\"?><registry><key name=\"Software\"><key name=\"Varnholt\">"
                                    "<key name=\"ZARM\"><key name=\"Option\"><value name=\"SQLBuf\" type=\"integer\" "
                                    "data=\"5\"/></key></key></key></key></registry>";
        const QByteArray index = "SQLLOG1.SQL\r\nSQLLOG2.SQL\r\n";
        qxsubInitialize();   // (the history's folder comes from the settings)
        // Kept in a variable because the path is needed again after the layer has been shut down.
        const QString indexFile = historyIndex();
        writeBytes(indexFile, index);
        qxsubFinalize();
        writeBytes(settingsFile(), settings);
        // The files stay writable and lose only the read right. A plain save would therefore
        // succeed, and unchanged bytes show that the program held back by itself.
        for (const QString &f : {settingsFile(), indexFile})
            QVERIFY(QFile::setPermissions(f, QFile::WriteOwner));
        QStringList warnings;
        {
            qxtest::WithoutFileRightsOverride asAUser;
            // If the process could still read the file, the rest would prove nothing, so the test
            // stops here.
            QVERIFY2(!QFile(settingsFile()).open(QIODevice::ReadOnly), "the test cannot take the read right away");
            // Installed before qxsubInitialize() so that messages from the layer's start and from
            // the window's constructor are both caught. Every dialog is answered with OK, but only
            // warnings are recorded.
            qxui::ScopedResponder responder([&](const qxui::DialogRequest &r) {
                if (r.icon == QMessageBox::Warning)
                    warnings << r.text;
                qxui::DialogAnswer a;
                a.button = QMessageBox::Ok;
                return a;
            });
            qxsubInitialize();
            {
                TfrmMain w;
                w.show();
                QVERIFY(SQLLogList.isEmpty());
                qxOption.SQLBuf = 77;
                SQLLogList = QStringList{QStringLiteral("SQLLOG9.SQL")};
                QVERIFY(w.close());
            }
            // Finalised while the files are still unreadable, so a write at this late stage would
            // be noticed too.
            qxsubFinalize();
        }
        // Exactly one warning for each file, the settings first and the history second.
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings[0].contains(QDir::toNativeSeparators(settingsFile())), qPrintable(warnings[0]));
        QVERIFY2(warnings[1].contains(QDir::toNativeSeparators(indexFile)), qPrintable(warnings[1]));
        // The read right must come back first, or fileBytes() would report "<missing>".
        for (const QString &f : {settingsFile(), indexFile})
            QVERIFY(QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(fileBytes(settingsFile()), settings);
        QCOMPARE(fileBytes(indexFile), index);
        qxsubInitialize();
    }

    void failedSettingsSaveStillWritesHistory()
    {
        TfrmMain w;
        QFile::remove(settingsFile());
        // A folder of that name cannot be opened as a file, so saving the settings fails. The
        // close must still be accepted and the history written.
        QVERIFY(QDir().mkpath(settingsFile())); // a folder in the settings file's place
        SQLLogList = QStringList{QStringLiteral("SQLLOG009.sql")};
        QVERIFY(w.close());
        QCOMPARE(fileBytes(historyIndex()), QByteArray("SQLLOG009.sql\r\n"));
        // The QFile::remove() in init() cannot delete a folder, so it has to be cleared here or
        // later tests would inherit it.
        QDir(settingsFile()).removeRecursively();
    }

    void refusingChildStopsShutdown()
    {
        TfrmMain w;
        struct Stubborn : QWidget {
            bool allow = false;
            void closeEvent(QCloseEvent *e) override { allow ? e->accept() : e->ignore(); }
        };
        auto *child = new Stubborn;
        // The MDI area takes ownership of the child, so the test does not delete it.
        w.mdiMain->addSubWindow(child)->show();
        QVERIFY(!w.close());
        // A refused close must save nothing. init() removed the folder, so an index found here
        // could only come from this window.
        QVERIFY(!QFileInfo::exists(historyIndex()));
        child->allow = true;
        QVERIFY(w.close());
        QVERIFY(QFileInfo::exists(historyIndex()));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected"); // user, password, database, host, port, schema
        QTest::newRow("all") << QStringList{"/U=Scott", "/PS=Tiger", "/D=db", "/H=srv", "/P=5433", "/S=Sch"}
                             << QStringList{"Scott", "Tiger", "db", "srv", "5433", "Sch"};
        QTest::newRow("lower-case prefixes keep value case") << QStringList{"/u=Alice", "/ps=PaSs", "/s=MySchema"}
                                                             << QStringList{"Alice", "PaSs", "", "", "", "MySchema"};
        // /PS= and /P= share their first letters; the equals sign is what separates them.
        QTest::newRow("/PS= is no port") << QStringList{"/PS=5432"} << QStringList{"", "5432", "", "", "", ""};
        QTest::newRow("later wins") << QStringList{"/D=first", "/D=second"} << QStringList{"", "", "second", "", "", ""};
        QTest::newRow("values not trimmed") << QStringList{"/U= bob "} << QStringList{" bob ", "", "", "", "", ""};
        // /USER=x begins with /U but not with /U=, and U=me lacks the slash, so neither sets a
        // user.
        QTest::newRow("others ignored") << QStringList{"-platform", "/X=1", "U=me", "/USER=x"}
                                        << QStringList{"", "", "", "", "", ""};
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        const TCommandLine c = TfrmMain::ParseCommandLine(args);
        QCOMPARE((QStringList{c.User, c.Password, c.Database, c.Host, c.Port, c.Schema}), expected);
    }

    void firstShowStartsLogOn()
    {
        QStringList calls;
        PaintCounter *paints = nullptr;
        int paintedBefore = -1;
        // The hook is static and captures locals of this test by reference, so it must be cleared
        // before the function returns.
        TfrmMain::SetLogonHook([&](const QString &h, const QString &p, const QString &d, const QString &s,
                                   const QString &u, const QString &pw, bool autoPass) {
            calls << QStringList{h, p, d, s, u, pw, autoPass ? "auto" : "dialog"}.join('|');
            paintedBefore = paints ? paints->Count : -1;
        });
        {
            TfrmMain w;
            PaintCounter counter(&w);
            paints = &counter;
            w.show();
            // The log-on comes after show() has returned, so the event loop has to run while
            // waiting. Six empty strings and the mode, joined, give six bars followed by "dialog".
            QTRY_COMPARE(calls.size(), 1);
            // the test's own arguments carry no user: the dialog opens
            QCOMPARE(calls.first(), QStringLiteral("||||||dialog"));
            // ... and only once the main window is on the screen
            QVERIFY2(paintedBefore > 0, "the log-on dialog was asked for before the main window was painted");
            // The counter dies with this block but the hook outlives it, so the pointer is dropped
            // early.
            paints = nullptr;
            w.hide();
            const int painted = counter.Count;
            w.show(); // only the first show reads the command line
            // painted again, and what that paint would have started has run
            QTRY_VERIFY(counter.Count > painted);
            QCoreApplication::processEvents();
            QCOMPARE(calls.size(), 1);
        }
        TfrmMain::SetLogonHook(nullptr);
    }

    void loopMessage_data()
    {
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("text");
        // With nothing counted the number is left out, but the blank before [ESC] stays.
        QTest::newRow("0 0") << 0 << 0 << QStringLiteral(" [ESC]キーを押すと処理を中断");
        QTest::newRow("no total") << 5 << 0 << QStringLiteral("5件処理中... [ESC]キーを押すと処理を中断");
        // A total below zero is treated like no total: only the running count is shown.
        QTest::newRow("negative total") << 5 << -1 << QStringLiteral("5件処理中... [ESC]キーを押すと処理を中断");
        QTest::newRow("count of total") << 3 << 10 << QStringLiteral("3 / 10 [ESC]キーを押すと処理を中断");
    }
    void loopMessage()
    {
        QFETCH(int, now);
        QFETCH(int, max);
        QFETCH(QString, text);
        TfrmMain w;
        w.SetLoopMessage(now, max);
        QCOMPARE(w.stsMain->PanelText(2), text);
        // The message belongs to panel 2; the other two must stay untouched.
        QCOMPARE(w.stsMain->PanelText(0), QString());
        QCOMPARE(w.stsMain->PanelText(1), QString());
    }

    void sessionsAndDefMessage()
    {
        TfrmMain w;
        w.stsMain->setPanelText(2, QStringLiteral("before"));
        w.SetDefMessage(); // no session: the panel keeps its text
        QCOMPARE(w.stsMain->PanelText(2), QStringLiteral("before"));
        QVERIFY(!w.CurrentForm());

        QWidget a, b;
        // Only b is handed to the main window, so the counts below must come from looking inside
        // it for this list.
        auto *list = new QListWidget(&b);
        list->setObjectName(QStringLiteral("lstObject"));
        // With this mode each setSelected() adds to the selection; in single selection the last
        // would replace the others.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        for (int i = 0; i < 12; ++i)
            list->addItem(QString::number(i));
        // the session pointers are only carried, never used by the main window
        auto *formA = reinterpret_cast<TfrmObject *>(&a);
        auto *formB = reinterpret_cast<TfrmObject *>(&b);
        w.AddDBForm(QStringLiteral("u @ db1/h:5432"), formA, &a);
        w.AddDBForm(QStringLiteral("u @ db2/h:5432"), formB, &b);
        w.cmbDBName->setCurrentIndex(1);
        QCOMPARE(w.CurrentForm(), formB);
        QCOMPARE(w.GetDBForm(QStringLiteral("u @ db1/h:5432")), formA); // not the current one
        // Session names are compared with case, and an unknown name gives a null pointer.
        QCOMPARE(w.GetDBForm(QStringLiteral("U @ db1/h:5432")), nullptr);
        w.SetDefMessage();
        QCOMPARE(w.stsMain->PanelText(2), QStringLiteral("12個のオブジェクトがあります。"));
        for (int i : {1, 4, 7})
            list->item(i)->setSelected(true);
        w.SetDefMessage();
        QCOMPARE(w.stsMain->PanelText(2), QStringLiteral("12個中 3個のオブジェクトを選択中。"));
        // The session is found by its pointer, and its entry leaves the combo box with it.
        w.RemoveDBForm(formB);
        QCOMPARE(w.cmbDBName->count(), 1);
        QCOMPARE(w.cmbDBName->itemText(0), QStringLiteral("u @ db1/h:5432"));
    }

    void windowsFontNamesMapToInstalledFaces()
    {
        // Called directly because this test creates no main window.
        InstallFontSubstitutions();
        for (const char *name : {"ＭＳ ゴシック", "MS UI Gothic", "FixedSys"}) {
            const QFont f(QString::fromUtf8(name));
            QVERIFY2(QFontMetrics(f).inFont(QChar(0x65E5)), name); // renders Japanese
        }
        // fixed pitch stays fixed pitch: Latin letters of one width
        for (const char *name : {"ＭＳ ゴシック", "FixedSys"}) {
            // A narrow and a wide letter have equal advances only in a fixed-pitch face. MS UI
            // Gothic is proportional, so it is not in this list.
            const QFontMetrics fm{QFont(QString::fromUtf8(name))};
            QVERIFY2(fm.horizontalAdvance(QLatin1Char('i')) == fm.horizontalAdvance(QLatin1Char('W')), name);
        }
    }

    void shortcutsIgnoredWhileModelessDialogActive()
    {
        TfrmMain w;
        auto *act = new QAction(&w);
        act->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
        // An application-wide shortcut would fire whichever window is active, so holding it back
        // is up to the program.
        act->setShortcutContext(Qt::ApplicationShortcut);
        w.addAction(act);
        int fired = 0;
        connect(act, &QAction::triggered, [&fired] { ++fired; });
        QDialog find(&w);
        auto *findAct = new QAction(&find);
        int findFired = 0;
        connect(findAct, &QAction::triggered, [&findFired] { ++findFired; });
        w.show();

        // Sent straight to the action, which keeps the test independent of real key presses and
        // keyboard focus.
        QShortcutEvent ev(act->shortcut(), 0);
        QApplication::setActiveWindow(&w);
        QCoreApplication::sendEvent(act, &ev);
        QCOMPARE(fired, 1);

        find.show(); // modeless
        QApplication::setActiveWindow(&find);
        // Makes sure the dialog really became active; otherwise the next check would not test the
        // intended case.
        QCOMPARE(QApplication::activeWindow(), &find);
        QCoreApplication::sendEvent(act, &ev);
        QCOMPARE(fired, 1);
        // The same event now goes to an action owned by the dialog, so ownership decides, not the
        // key.
        QCoreApplication::sendEvent(findAct, &ev); // the dialog's own keys pass
        QCOMPARE(findFired, 1);

        find.hide();
        QApplication::setActiveWindow(&w);
        // With the dialog hidden the shortcut works again, and the count moves from 1 to 2.
        QCoreApplication::sendEvent(act, &ev);
        QCOMPARE(fired, 2);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QX_TEST_MAIN(TestMain)
#include "tst_main.moc"
