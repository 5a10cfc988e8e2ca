/*
 * Checks that each window's topic number leads to a real section of the help book, and that F1,
 * the Help menu and the support report show what they should. No viewer is started: a handler for
 * file URLs catches each request, and the tests compare the caught URLs with those THTMLHelp
 * builds. The help directory, the caught URLs and the recorded dialogs are shared state, which
 * init() resets before each test function and each data row. The report tests feed a hand-filled
 * TSupportEnv to BuildReport, so their expected lines don't depend on the machine; one separate
 * test compares TSupportEnv::Current() with the running process.
 */
#include "qxtest.h"

#include "shell/main/fmain.h"
#include "shell/help/fsupport.h"
#include "shell/help/qxhhelp.h"
#include "platform/ui/qxdialogs.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "shell/template/ftmplate.h"

#include <libpq-fe.h>

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>

// Help topics, the help book, the Help menu and the support report.
class TestHelp : public QObject
{
    Q_OBJECT

    qxtest::UrlCatcher catcher;
    // Directory of the help book in the source tree, set once in initTestCase(). init() hands it
    // to THTMLHelp again because keyAndMenu() points the help at another directory.
    QString book;

private slots:
    void initTestCase()
    {
        qxsubInitialize();
        book = qEnvironmentVariable("QX_SOURCE_DIR") + QStringLiteral("/src/shell/help/book/");
        THTMLHelp::SetHelpDir(book);
        // From here on QDesktopServices passes file URLs to the catcher's "open" slot instead of
        // the desktop's viewer. cleanupTestCase() takes the handler away again.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init()
    {
        catcher.urls.clear();
        THTMLHelp::SetHelpDir(book);
        qxui::Dialogs::clearRecorded();
    }

    // Every window's topic number, and a section of the help book for it.
    void topics_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("topic");
        const struct {
            const char *w;
            int t;
        } table[] = {
            {"TfrmMain", 100},          {"TfrmLogon", 200},          {"TfrmObject", 10100},
            {"TfrmTable", 10200},       {"TfrmIndex", 10300},        {"TfrmView", 10400},
            {"TfrmTrigger", 11200},     {"TfrmSeq", 11300},          {"TfrmConst", 12100},
            {"TfrmPreview", 12100},     {"TfrmRule", 12200},         {"TfrmExecProc", 20100},
            {"TfrmScriptOption", 20300}, {"TfrmPrint", 20400},       {"TfrmMatrix", 20700},
            {"TfrmGrant", 20800},       {"TfrmAnalyze", 20900},      {"TfrmGrep", 21100},
            {"TfrmDataGenerate", 21200}, {"TfrmProject", 21300},     {"TfrmXlsSQL", 21400},
            {"TfrmSQL", 30100},         {"TfrmExecScript", 30200},   {"TfrmField", 30300},
            {"TfrmTemplate", 30400},    {"TfrmUserList", 40100},     {"TfrmUser", 40200},
            {"TfrmSchema", 40300},      {"TfrmRole", 40400},         {"TfrmStorage", 40500},
            {"TfrmTBS", 40600},         {"TfrmSession", 40900},      {"TfrmLock", 41100},
            {"TfrmDB", 41200},          {"TfrmExp", 41400},          {"TfrmImp", 41500},
            {"TfrmLoader", 41600},      {"TfrmOption", 50100},       {"TfrmEditorOption", 50200},
            {"TfrmNameTable", 50300},   {"TfrmUserCommand", 50400},  {"TfrmXLSSetup", 50500},
            {"TfrmComp", 50600},        {"TfrmDDLExec", 50700},      {"TfrmDDLPreview", 50800},
            {"TfrmPerform", 51000},     {"TfrmSQLBldConnect", 51100}, {"TfrmSQLCatch", 51200},
            {"TfrmSQLCRUD", 51300},     {"TfrmComment", 51501},      {"TfrmIndexAdviser", 51600},
        };
        // Rows are named after the window, not the topic, because two windows may share one:
        // TfrmConst and TfrmPreview both have 12100.
        for (const auto &r : table)
            QTest::newRow(r.w) << QString::fromLatin1(r.w) << r.t;
    }
    void topics()
    {
        QFETCH(QString, window);
        QFETCH(int, topic);
        QCOMPARE(THTMLHelp::ContextOf(window), topic);
        const QUrl url = THTMLHelp::TopicUrl(topic);
        // toLocalFile() leaves out the fragment, so this opens the page itself; the fragment is
        // looked up in its text below.
        QFile f(url.toLocalFile());
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(url.toString()));
        const QString html = QString::fromUtf8(f.readAll());
        // The anchor is a section heading with some text under it.
        const QRegularExpression section(QStringLiteral("<h2 id=\"%1\">[^<]+</h2>\\s*<p>[^<]{20,}").arg(url.fragment()));
        // The heading must carry the fragment as its id and be followed at once by a paragraph
        // that starts with at least 20 characters of plain text. An empty section or a bare
        // heading therefore fails.
        QVERIFY2(section.match(html).hasMatch(), qPrintable(url.fragment()));
        QVERIFY(THTMLHelp::ShowContext(topic));
        // Comparing the whole list also fails when a topic is opened twice. It relies on init()
        // having emptied the list for this row.
        QCOMPARE(catcher.urls, QList<QUrl>{url});
    }

    // F1 asks for the topic of the window the focus is in; the Help menu's
    // first entry opens the contents, and no help book gives a message.
    void keyAndMenu()
    {
        TfrmMain main;
        auto *w = new TfrmTemplate(&main);
        w->show();
        // The key goes to a field inside the window, so the topic has to be found from the focused
        // control's window. TfrmTemplate has topic 30400, hence the fragment h30400 below.
        w->txtFind->setFocus();
        QApplication::setActiveWindow(w);
        QTest::keyClick(w->txtFind, Qt::Key_F1);
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().fragment(), QStringLiteral("h30400"));
        w->close();

        QMenu *help = main.findChild<QMenu *>(QStringLiteral("mnuHelp"));
        QVERIFY(help);
        QCOMPARE(main.menuBar()->actions().last(), help->menuAction());
        QAction *contents = help->actions().first();
        QCOMPARE(contents->text(), QStringLiteral("Quillon ヘルプ(&C)"));
        // Drops the URL left by F1, so that the list holds only what the menu entry opens.
        catcher.urls.clear();
        contents->trigger();
        QCOMPARE(catcher.urls, QList<QUrl>{THTMLHelp::ContentsUrl()});
        QCOMPARE(help->actions().last()->text(), QStringLiteral("サポート情報(&S)..."));

        // A directory without a help book. The next init() puts the real one back.
        THTMLHelp::SetHelpDir(qxtest::homeDir() + QStringLiteral("/nohelp"));
        // Answers the message box with a default answer, so the test doesn't wait for a user. The
        // box is still recorded, and the checks below count it and look for the directory's name
        // in its text.
        qxui::ScopedResponder ok([](const qxui::DialogRequest &) { return qxui::DialogAnswer{}; });
        catcher.urls.clear();
        QVERIFY(!THTMLHelp::ShowContext(10100));
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(qxui::Dialogs::recorded().size(), 1);
        QVERIFY(qxui::Dialogs::recorded().first().text.contains(QStringLiteral("nohelp")));
    }

    // The report's lines from a given environment.
    void report_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QStringList>("pathLines");
        const QString label = QStringLiteral("  PATH環境変数       : ");
        // 23 is the label's width in columns, not its length: 2 spaces, 4 for PATH, 8 for four
        // double-width characters, 7 spaces and 2 for the colon and space. Later entries thus line
        // up under the first.
        const QString indent(23, QLatin1Char(' '));
        // The separator at the end yields a third, empty entry, which is kept as a line of indent
        // only.
        QTest::newRow("three ending in a separator") << "/usr/bin:/bin:" << QChar(':')
                                                     << QStringList{label + "/usr/bin", indent + "/bin", indent};
        // The separator comes from the environment given, not from the platform. With ';' the
        // colons after the drive letters stay part of the entries.
        QTest::newRow("windows") << "C:\\Bin;D:\\Tools" << QChar(';')
                                 << QStringList{label + "C:\\Bin", indent + "D:\\Tools"};
        QTest::newRow("one entry") << "/usr/Local/bin" << QChar(':') << QStringList{label + "/usr/Local/bin"};
    }
    void report()
    {
        QFETCH(QString, path);
        QFETCH(QChar, separator);
        QFETCH(QStringList, pathLines);
        TSupportEnv env;
        env.Version = QStringLiteral("1.2");
        env.ProgramPath = QStringLiteral("/opt/Quillon/quillon");
        env.LibpqPath = QStringLiteral("/usr/lib/libpq.so.5.15");
        // From version 10 on libpq's number is major * 10000 + minor, so 150004 is 15.4.
        env.LibpqVersion = 150004;
        env.OS = QStringLiteral("Debian GNU/Linux 12");
        env.User = QStringLiteral("alice");
        env.Groups = QStringList{"alice", "sudo"};
        env.Path = path;
        env.PathSeparator = separator;
        const QStringList expected = QStringList{
            "【Quillon情報】",
            "  バージョン         : 1.2",
            "  プログラムのパス   : /opt/Quillon/quillon",
            "",
            "【PostgreSQL情報】",
            "  libpqのパス        : /usr/lib/libpq.so.5.15",
            "  libpqのバージョン  : 15.4",
            "",
            "【OS情報】",
            "  OS                 : Debian GNU/Linux 12",
            "  ユーザ             : alice",
            "  ユーザ権限         : alice, sudo",
        } + pathLines;
        QCOMPARE(TfrmSupport::BuildReport(env), expected);
    }

    // What is not known is said so.
    void reportUnknowns()
    {
        TSupportEnv env;
        // Before version 10 the number has three parts of two digits: 90624 is 9, 06 and 24, shown
        // as 9.6.24.
        env.LibpqVersion = 90624;
        env.PathSeparator = QLatin1Char(':');
        const QStringList r = TfrmSupport::BuildReport(env);
        // An unset library path leaves its line empty after the colon, while an unset system or
        // group list reads Unknown.
        QVERIFY(r.contains(QStringLiteral("  libpqのパス        : ")));
        QVERIFY(r.contains(QStringLiteral("  libpqのバージョン  : 9.6.24")));
        QVERIFY(r.contains(QStringLiteral("  OS                 : Unknown")));
        QVERIFY(r.contains(QStringLiteral("  ユーザ権限         : Unknown")));
    }

    // The running system's facts are the real ones.
    void currentEnvironment()
    {
        const TSupportEnv env = TSupportEnv::Current();
        QCOMPARE(env.LibpqVersion, PQlibVersion());
        QVERIFY2(QFile::exists(env.LibpqPath) && env.LibpqPath.contains(QStringLiteral("libpq")),
                 qPrintable(env.LibpqPath));
        QVERIFY(!env.User.isEmpty());
        QVERIFY(!env.Groups.isEmpty());
        QCOMPARE(env.Path, qEnvironmentVariable("PATH"));
        // Expects the colon of Unix-like systems, so this test is tied to them.
        QCOMPARE(env.PathSeparator, QLatin1Char(':'));
        QCOMPARE(env.ProgramPath, QCoreApplication::applicationFilePath());
    }

    // The window: copy to the clipboard, print through the print dialog's
    // library (disabled without it).
    void window()
    {
        qxui::ScopedResponder ok([](const qxui::DialogRequest &) { return qxui::DialogAnswer{}; });
        {
            // This dialog has to be built before PrintHook is set, since it checks the state
            // without the print library. The inner block destroys it before the second dialog is
            // made.
            TfrmSupport dlg;
            QVERIFY(!dlg.actPrint->isEnabled());
        }
        QString printedTitle;
        QStringList printedLines;
        TfrmSupport::PrintHook = [&](const QString &title, const QStringList &lines) {
            printedTitle = title;
            printedLines = lines;
        };
        TfrmSupport dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("サポート情報"));
        // Replaces the generated report with two known lines, so that the clipboard and the print
        // hook can be compared exactly. Both take the text from the edit control, and printing
        // splits it at the line break.
        dlg.txtSupport->setPlainText(QStringLiteral("line 1\nline 2"));
        dlg.actCopy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line 1\nline 2"));
        QCOMPARE(qxui::Dialogs::recorded().last().text, QStringLiteral("クリップボードに出力しました。"));
        QVERIFY(dlg.actPrint->isEnabled());
        dlg.actPrint->trigger();
        QCOMPARE(printedTitle, QStringLiteral("サポート情報"));
        QCOMPARE(printedLines, (QStringList{"line 1", "line 2"}));
        // The hook is static and its lambda refers to this function's local variables, so it must
        // not stay set after they are gone.
        TfrmSupport::PrintHook = nullptr;
    }
};

QX_TEST_MAIN(TestHelp)
#include "tst_help.moc"
