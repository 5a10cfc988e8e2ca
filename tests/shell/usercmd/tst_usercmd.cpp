#include "qxtest.h"
#include "qxclick.h"

#include "shell/main/fmain.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "shell/usercmd/fusrcmd.h"
#include "shell/usercmd/qxdoc.h"
#include "shell/usercmd/usercmd.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QMenu>

// The shared file envelope, the command files, their order in the menus,
// the variables of a statement, and the editor.
class TestUserCommand : public QObject
{
    Q_OBJECT

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray commandXml(int seq, const QByteArray &version = "2", int shortcut = 0,
                                 const QByteArray &sql = "SELECT 1")
    {
        const QByteArray v = version.isNull() ? QByteArray() : " QXDOC-VERSION=\"" + version + "\"";
        return "<?xml version=\"1.0\"?><QXDOC" + v + "><USERCMD SEQ=\"" + QByteArray::number(seq)
               + "\" NAME=\"x\" SHORTCUT=\"" + QByteArray::number(shortcut)
               + "\" DIALOG=\"0\" SQLWINDOW=\"0\" ERROR=\"1\" SQL=\"" + sql + "\"/></QXDOC>";
    }
    static void clearCommands()
    {
        QDir(usercmd::Folder()).removeRecursively();
    }
    static QStringList menuCaptions(QMenu *menu)
    {
        QStringList r;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                break;
            r << a->text();
        }
        return r;
    }

    std::unique_ptr<TfrmMain> main;

private slots:
    void initTestCase()
    {
        qxsubInitialize();
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase() { main.reset(); }
    void cleanup()
    {
        clearCommands();
        qxui::Dialogs::setResponder(nullptr);
        qxui::Dialogs::clearRecorded();
    }

    // Which documents a reader takes: the root must be QXDOC and the
    // version 2 or lower; a version that is missing or not a number is
    // refused like a newer one.
    void envelope_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("status");
        const int ok = int(qxdoc::ReadStatus::Ok), refused = int(qxdoc::ReadStatus::Refused);
        QTest::newRow("version 2") << QByteArray("<QXDOC QXDOC-VERSION=\"2\"><USERCMD SEQ=\"5\"/></QXDOC>") << ok;
        QTest::newRow("version 1") << QByteArray("<QXDOC QXDOC-VERSION=\"1\"><USERCMD SEQ=\"5\"/></QXDOC>") << ok;
        QTest::newRow("version 2.0") << QByteArray("<QXDOC QXDOC-VERSION=\"2.0\"><USERCMD SEQ=\"5\"/></QXDOC>") << ok;
        QTest::newRow("version 2.1") << QByteArray("<QXDOC QXDOC-VERSION=\"2.1\"><USERCMD/></QXDOC>") << refused;
        QTest::newRow("version 3") << QByteArray("<QXDOC QXDOC-VERSION=\"3\"><USERCMD/></QXDOC>") << refused;
        QTest::newRow("no version") << QByteArray("<QXDOC><USERCMD SEQ=\"5\"/></QXDOC>") << refused;
        QTest::newRow("version not a number") << QByteArray("<QXDOC QXDOC-VERSION=\"two\"><USERCMD/></QXDOC>") << refused;
        QTest::newRow("root in lower case") << QByteArray("<qxdoc QXDOC-VERSION=\"2\"><USERCMD/></qxdoc>") << refused;
        QTest::newRow("other root") << QByteArray("<XLSDEF QXDOC-VERSION=\"2\"><USERCMD/></XLSDEF>") << refused;
        QTest::newRow("not xml") << QByteArray("<QXDOC QXDOC-VERSION=\"2\"><USERCMD") << int(qxdoc::ReadStatus::NotXml);
        // 256 KB of nesting: refused by its depth before the document is
        // built (building it took minutes)
        QByteArray deep = "<QXDOC QXDOC-VERSION=\"2\"><USERCMD SEQ=\"5\">";
        const qsizetype head = deep.size();
        while (deep.size() < 256 * 1024)
            deep += "<a>";
        QTest::newRow("deeply nested") << deep << int(qxdoc::ReadStatus::NotXml);
        QByteArray closed = deep;
        for (qsizetype i = 0; i < (deep.size() - head) / 3; ++i)
            closed += "</a>";
        closed += "</USERCMD></QXDOC>";
        QTest::newRow("deeply nested, well-formed") << closed << int(qxdoc::ReadStatus::NotXml);
    }
    void envelope()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, status);
        const QString path = qxtest::homeDir() + QStringLiteral("/env.xml");
        writeFile(path, xml);
        QDomElement body;
        QCOMPARE(int(qxdoc::Read(path, QStringLiteral("USERCMD"), &body)), status);
        if (status == int(qxdoc::ReadStatus::Ok))
            QCOMPARE(qxdoc::IntAttr(body, QStringLiteral("SEQ")), 5);
        QCOMPARE(int(qxdoc::Read(path + QStringLiteral(".none"), QStringLiteral("USERCMD"), &body)),
                 int(qxdoc::ReadStatus::Unreadable));
    }

    // The main window's command menu takes a file without a version (or
    // with one that is not a number) as version 0, with its own number and
    // shortcut, as it takes a file of version 2; the object list's menu
    // repeats it. The runner does not take it, and the editor lists it with
    // number 0 and says it does not support it: first in the editor's list,
    // it stops the editor while the list is read. A version above 2 is
    // refused by the menu too.
    void fileVersions_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("menuTakes");
        QTest::addColumn<bool>("othersTake");
        QTest::newRow("version 2") << QByteArray("2") << true << true;
        QTest::newRow("no version") << QByteArray() << true << false;
        QTest::newRow("version not a number") << QByteArray("two") << true << false;
        QTest::newRow("version 3") << QByteArray("3") << false << false;
    }
    void fileVersions()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, menuTakes);
        QFETCH(bool, othersTake);
        const QKeySequence ctrlK(Qt::CTRL | Qt::Key_K);
        writeFile(usercmd::Folder() + QStringLiteral("ANT.cmd"), commandXml(5));
        writeFile(usercmd::Folder() + QStringLiteral("MID.cmd"), commandXml(7, version, 0x4000 | 'K'));
        usercmd::SetCommandList();
        // by number: ANT (5) before MID (7); a refused file has number 0
        const QStringList order = menuTakes ? QStringList{"ANT", "MID"} : QStringList{"MID", "ANT"};
        QCOMPARE(menuCaptions(main->mnuCommandMenu), order);
        QAction *mid = main->mnuCommandMenu->actions().at(order.indexOf(QStringLiteral("MID")));
        QCOMPARE(mid->shortcut(), menuTakes ? ctrlK : QKeySequence());
        QCOMPARE(mid->data().toInt(), menuTakes ? 7 : 0);

        TUserCommand cmd;
        QCOMPARE(usercmd::ReadCommand(QStringLiteral("MID"), cmd), othersTake);
        TfrmUserCommand dlg;
        if (othersTake) {
            dlg.LoadCommandList();
            QCOMPARE(dlg.lstCommand->count(), 2);
            QCOMPARE(dlg.lstCommand->item(1)->text(), QStringLiteral("MID"));
            dlg.lstCommand->setCurrentRow(1);
            dlg.ShowCommand();
            QCOMPARE(dlg.txtSeq->text(), QStringLiteral("7"));
            QCOMPARE(dlg.hotCommand->keySequence(), ctrlK);
            return;
        }
        try {
            dlg.LoadCommandList();
            QFAIL("the editor took the file");
        } catch (const qxui::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("このバージョンのファイルには対応していません。"));
        }
        QCOMPARE(dlg.lstCommand->item(0)->text(), QStringLiteral("MID"));
    }

    // The Help menu's web-page submenu: the maker's home page, the page of
    // useful functions and the FAQ, in this order; an entry chosen with its
    // key opens its page in the browser.
    void homePageMenu()
    {
        qxtest::UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        struct Unset {
            ~Unset() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
        } unset;
        QMenu *help = main->findChild<QMenu *>(QStringLiteral("mnuHelp"));
        QMenu *pages = main->findChild<QMenu *>(QStringLiteral("mnuHomePage"));
        QVERIFY(help && pages);
        QVERIFY(help->actions().contains(pages->menuAction()));
        QVERIFY(pages->menuAction()->isVisible() && pages->menuAction()->isEnabled());
        QStringList captions, names;
        for (QAction *a : pages->actions()) {
            captions << a->text();
            names << a->objectName();
        }
        QCOMPARE(captions, (QStringList{"Quillon ホームページ(&P)", "Quillon 便利機能紹介(&T)", "Quillon FAQ(&F)"}));
        QCOMPARE(names, (QStringList{"actHelpHomePageTop", "actHelpHomePageTech", "actHelpHomePageFAQ"}));

        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QVERIFY(qxtest::makeActive(main.get()));
        QList<QUrl> opened;
        for (const Qt::Key key : {Qt::Key_P, Qt::Key_T, Qt::Key_F}) {
            help->popup(QPoint(0, 0));
            QVERIFY(QTest::qWaitForWindowExposed(help));
            help->setActiveAction(pages->menuAction());
            QTest::keyClick(help, Qt::Key_Right);
            QTRY_VERIFY(pages->isVisible());
            catcher.urls.clear();
            QTest::keyClick(pages, key);
            QTRY_COMPARE(catcher.urls.size(), 1);
            QTRY_VERIFY(!help->isVisible());
            opened << catcher.urls.first();
        }
        QCOMPARE(opened, (QList<QUrl>{QUrl("https://quillon.example/"), QUrl("https://quillon.example/features/"),
                                      QUrl("https://quillon.example/faq/")}));
        main->hide();
    }

    // Alphabetical first, then the exchange sort on SEQ.
    void sortOrder_data()
    {
        QTest::addColumn<QList<int>>("seqs");   // of A, B, C
        QTest::addColumn<QStringList>("order");
        QTest::newRow("2 1 1") << QList<int>{2, 1, 1} << QStringList{"B", "C", "A"};
        QTest::newRow("1 1 0") << QList<int>{1, 1, 0} << QStringList{"C", "B", "A"};
        QTest::newRow("0 0 0") << QList<int>{0, 0, 0} << QStringList{"A", "B", "C"};
    }
    void sortOrder()
    {
        QFETCH(QList<int>, seqs);
        QFETCH(QStringList, order);
        // The files are written in another order and case, so the order
        // cannot come from the folder.
        writeFile(usercmd::Folder() + QStringLiteral("C.cmd"), commandXml(seqs.at(2)));
        writeFile(usercmd::Folder() + QStringLiteral("a.CMD"), commandXml(seqs.at(0)));
        writeFile(usercmd::Folder() + QStringLiteral("B.cmd"), commandXml(seqs.at(1)));
        writeFile(usercmd::Folder() + QStringLiteral("notes.txt"), "not a command");
        usercmd::SetCommandList();
        QStringList expected = order;
        expected.replaceInStrings(QStringLiteral("A"), QStringLiteral("a"));
        QCOMPARE(menuCaptions(main->mnuCommandMenu), expected);
        TfrmUserCommand dlg;
        dlg.LoadCommandList();
        QStringList listed;
        for (int i = 0; i < dlg.lstCommand->count(); ++i)
            listed << dlg.lstCommand->item(i)->text();
        QCOMPARE(listed, expected);
        // the setup entry stays behind the separator
        QCOMPARE(main->mnuCommandMenu->actions().last(), main->actToolCommandSetup);
    }

    // The variables of a statement for one list row.
    void substitute_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("subItems");
        QTest::addColumn<QString>("expected");
        QStringList twelve{"public", "TABLE"};
        for (int i = 3; i <= 12; ++i)
            twelve << QStringLiteral("v%1").arg(i);   // "&n" is "v" + n
        QTest::newRow("owner and name") << "SELECT count(*) FROM &OWNER.&NAME" << "t1" << twelve
                                        << "SELECT count(*) FROM \"public\".\"t1\"";
        QTest::newRow("any case") << "&name/&Owner/&tYpE" << "t1" << twelve << "\"t1\"/\"public\"/TABLE";
        QTest::newRow("numbers 0 1 2") << "&0 &1 &2" << "t1" << twelve << "\"t1\" \"public\" TABLE";
        QTest::newRow("values as literals") << "&3 &4" << "t1" << twelve << "'v3' 'v4'";
        QTest::newRow("&10 before &1") << "&10|&11|&1" << "t1" << twelve << "'v10'|'v11'|\"public\"";
        // The digit left over is written against the name: one identifier.
        QTest::newRow("&12 is &1 and a 2") << "&12" << "t1" << twelve << "\"public2\"";
        QTest::newRow("last sub item has none") << "&3|&4" << "t1" << QStringList{"s", "VIEW", "x", "last"}
                                                << "'x'|&4";
        QTest::newRow("lone ampersands") << "a & b && &x" << "t1" << twelve << "a & b && &x";
        QTest::newRow("hostile name") << "DROP TABLE &OWNER.&NAME" << "a\"; drop table x; --" << twelve
                                      << "DROP TABLE \"public\".\"a\"\"; drop table x; --\"";
        QTest::newRow("quoted-looking name") << "&NAME" << "\"t\"" << twelve << "\"\"\"t\"\"\"";
        QTest::newRow("variable inside a name") << "&NAME &OWNER" << "x&1" << QStringList{"&NAME", "TABLE", "v"}
                                                << "\"x&1\" \"&NAME\"";
        QTest::newRow("quote in a value") << "&3" << "t1" << QStringList{"s", "TABLE", "it's", "last"} << "'it''s'";
        QTest::newRow("in a literal") << "SELECT 'seen &NAME', '&3'" << "it's" << QStringList{"s", "T", "a'b", "z"}
                                      << "SELECT 'seen it''s', 'a''b'";
        QTest::newRow("in an escape literal") << "SELECT E'&NAME'" << "a\\'b" << twelve << "SELECT E'a\\\\''b'";
        QTest::newRow("in a quoted name") << "SELECT * FROM \"&OWNER\".\"&NAME\"" << "a\"b" << twelve
                                          << "SELECT * FROM \"public\".\"a\"\"b\"";
        QTest::newRow("after a closed literal") << "SELECT 'x''y', &NAME" << "t" << twelve << "SELECT 'x''y', \"t\"";
        QTest::newRow("in a line comment") << "-- &NAME\nSELECT 1" << "a\ndrop table x" << twelve
                                           << "-- a drop table x\nSELECT 1";
        QTest::newRow("in a block comment") << "/* &NAME */ SELECT 1" << "*/ drop table x /*" << twelve
                                            << "/* * / drop table x / * */ SELECT 1";
        QTest::newRow("in dollar quotes") << "DO $f$ BEGIN RAISE NOTICE '%', '&NAME'; END $f$" << "t1" << twelve
                                          << "DO $f$ BEGIN RAISE NOTICE '%', 't1'; END $f$";
        QTest::newRow("odd kind is a literal") << "&TYPE" << "t1" << QStringList{"s", "x'; drop", "v"}
                                               << "'x''; drop'";
    }
    void substitute()
    {
        QFETCH(QString, sql);
        QFETCH(QString, caption);
        QFETCH(QStringList, subItems);
        QFETCH(QString, expected);
        QCOMPARE(usercmd::SubstituteVariables(sql, caption, subItems), expected);
    }

    // Where the statement itself decides how a row's text goes in: names of
    // the list's name columns, words written against a variable, the
    // server's standard_conforming_strings, dollar bodies and constants, and
    // the attacks that once changed a statement.
    void placement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("subItems");
        QTest::addColumn<QList<int>>("names");   // name sub-items
        QTest::addColumn<int>("scs");            // -1 not known, 0 off, 1 on
        QTest::addColumn<QString>("expected");
        // An index row: OID, tablespace, size, then its table and the table's schema.
        const QStringList index{"sales", "INDEX", "16384", "pg_default", "8", "orders", "sales", "me", ""};
        const QList<int> indexNames{0, 3, 5, 6, 7};
        const QStringList table{"public", "TABLE", "v3"};
        const QString victim = "x'; drop table victim; --";
        QTest::newRow("name columns are identifiers") << "REINDEX TABLE &7.&6" << "orders_pkey" << index << indexNames
                                                      << -1 << "REINDEX TABLE \"sales\".\"orders\"";
        QTest::newRow("other columns stay literals") << "SELECT &3, &5" << "i" << index << indexNames << -1
                                                     << "SELECT '16384', '8'";
        QTest::newRow("words after a name") << "CREATE TABLE &OWNER.&NAME_BAK (LIKE &OWNER.&NAME)" << "T" << table
                                            << QList<int>{0} << -1
                                            << "CREATE TABLE \"public\".\"T_bak\" (LIKE \"public\".\"T\")";
        QTest::newRow("words before a name") << "old_&NAME, &OWNER_&NAME" << "t" << table << QList<int>{0} << -1
                                             << "\"old_t\", \"public_t\"";
        QTest::newRow("comment ended by CR") << "COMMENT ON TABLE &OWNER.&NAME --note\rIS 'for &NAME'" << victim
                                            << table << QList<int>{0} << -1
                                            << "COMMENT ON TABLE \"public\".\"x'; drop table victim; --\" --note\r"
                                               "IS 'for x''; drop table victim; --'";
        QTest::newRow("star before a variable in a comment")
            << "/* *&NAME */ SELECT 1" << "/; DROP TABLE x; SELECT 1 --" << table << QList<int>{0} << -1
            << "/* * /; DROP TABLE x; SELECT 1 -- */ SELECT 1";
        QTest::newRow("literal in a DO body") << "DO $$ BEGIN RAISE NOTICE '&NAME'; END $$"
                                              << "n'; DROP TABLE x; RAISE NOTICE '" << table << QList<int>{0} << -1
                                              << "DO $$ BEGIN RAISE NOTICE 'n''; DROP TABLE x; RAISE NOTICE '''; END $$";
        QTest::newRow("code in a function body")
            << "CREATE FUNCTION f() RETURNS void LANGUAGE sql AS $f$ DELETE FROM &OWNER.&NAME $f$" << "a b"
            << table << QList<int>{0} << -1
            << "CREATE FUNCTION f() RETURNS void LANGUAGE sql AS $f$ DELETE FROM \"public\".\"a b\" $f$";
        QTest::newRow("dollar constant with a non-ASCII tag")
            << QString::fromUtf8("COMMENT ON TABLE t IS $\xC3\x97$about &NAME$\xC3\x97$") << victim << table
            << QList<int>{0} << -1
            << QString::fromUtf8("COMMENT ON TABLE t IS $\xC3\x97$about x'; drop table victim; --$\xC3\x97$");
        // A plain literal that takes a backslash becomes an escape literal,
        // which reads the same whichever setting the statement runs under.
        QTest::newRow("backslash with standard strings") << "SELECT '&NAME'" << "a\\'" << table << QList<int>{0} << 1
                                                         << "SELECT E'a\\\\'''";
        QTest::newRow("backslash without standard strings") << "SELECT '&NAME'" << "a\\'" << table << QList<int>{0}
                                                            << 0 << "SELECT E'a\\\\'''";
        // The kind is a whole key word: what follows it at once cannot join
        // it and turn a constant into code.
        QTest::newRow("kind before a dollar quote") << "SELECT &2$q$ ; DROP TABLE x; $q$" << "t" << table
                                                    << QList<int>{0} << -1 << "SELECT TABLE $q$ ; DROP TABLE x; $q$";
        QTest::newRow("kind before a parameter") << "SELECT &TYPE$1" << "t" << table << QList<int>{0} << -1
                                                 << "SELECT TABLE $1";
        // A routine's body is read again at each call, under the caller's
        // standard_conforming_strings: a value with a backslash goes into
        // an escape literal, which reads the same either way.
        QTest::newRow("backslash into a literal of a body")
            << "CREATE FUNCTION f() RETURNS text LANGUAGE sql AS $f$ SELECT 'x\\y=&NAME' $f$" << "a\\b" << table
            << QList<int>{0} << 1 << "CREATE FUNCTION f() RETURNS text LANGUAGE sql AS $f$ SELECT E'x\\\\y=a\\\\b' $f$";
        QTest::newRow("backslash into a literal of a body, escapes on")
            << "DO $$ BEGIN RAISE NOTICE '%', 'x\\\\y=&NAME'; END $$" << "a\\b" << table << QList<int>{0} << 0
            << "DO $$ BEGIN RAISE NOTICE '%', E'x\\\\y=a\\\\b'; END $$";
        QTest::newRow("body literal without a backslash stays plain")
            << "DO $$ BEGIN RAISE NOTICE '%', 'x\\y=&NAME'; END $$" << "ab" << table << QList<int>{0} << 1
            << "DO $$ BEGIN RAISE NOTICE '%', 'x\\y=ab'; END $$";
    }
    void placement()
    {
        QFETCH(QString, sql);
        QFETCH(QString, caption);
        QFETCH(QStringList, subItems);
        QFETCH(QList<int>, names);
        QFETCH(int, scs);
        QFETCH(QString, expected);
        const QSet<int> nameSet(names.begin(), names.end());
        const std::optional<bool> setting = scs < 0 ? std::nullopt : std::optional<bool>(scs == 1);
        QCOMPARE(usercmd::SubstituteVariables(sql, caption, subItems, nameSet, setting), expected);
    }

    // The statement is read once with each variable as a token of its own,
    // and the result must read as the same tokens with every value inside
    // its own: a value that would end the quoting it stands in, join the
    // token before it or take a backslash of the statement as its own is
    // refused, empty values included. Each row either comes out as given or
    // is refused (an empty `expected`).
    void valuesKeepTheirPlace_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("row");   // the caption, then the sub-items ("&3" needs four)
        QTest::addColumn<int>("scs");           // standard_conforming_strings: 1 on, 0 off
        QTest::addColumn<QString>("expected");
        const QString attack = QStringLiteral("x'; DROP TABLE t; RAISE NOTICE '");
        const QString dollarCommand = QStringLiteral("SELECT $c$ $&OWNERc$; DO $$ BEGIN RAISE NOTICE '&NAME'; END $$; -- $c$");
        QTest::newRow("empty value ends a dollar constant")
            << dollarCommand << QStringList{attack, "", "TABLE"} << 1 << QString();
        QTest::newRow("value inside a dollar constant")
            << dollarCommand << QStringList{attack, "s", "TABLE"} << 1
            << "SELECT $c$ $sc$; DO $$ BEGIN RAISE NOTICE '" + attack + "'; END $$; -- $c$";
        QTest::newRow("empty value makes the closing tag")
            << "SELECT $q$ $&3q$; DROP TABLE t; -- $q$" << QStringList{"t", "s", "TABLE", "", "last"} << 1 << QString();
        const QString copy = QStringLiteral("COPY t TO 'C:\\dump\\&NAME.csv'");
        QTest::newRow("backslash of the statement before a quote")
            << copy << QStringList{"'; DROP TABLE t; --", "s", "TABLE"} << 1 << QString();
        QTest::newRow("backslash of the statement before a quote, setting off")
            << copy << QStringList{"'; DROP TABLE t; --", "s", "TABLE"} << 0 << QString();
        QTest::newRow("statement switching the setting off")
            << "SET standard_conforming_strings = off; COPY t TO 'C:\\dump\\&NAME.csv'"
            << QStringList{"'; DROP TABLE t; --", "s", "TABLE"} << 1 << QString();
        QTest::newRow("backslash of the statement before a plain value")
            << copy << QStringList{"orders", "s", "TABLE"} << 1 << "COPY t TO 'C:\\dump\\orders.csv'";
        // an escape of the statement just before the value would take the
        // value's first characters in
        QTest::newRow("backslash of the statement before a plain value, setting off")
            << copy << QStringList{"nabc", "s", "TABLE"} << 0 << QString();
        QTest::newRow("hex escape before a value")
            << "SELECT E'\\x4&3'" << QStringList{"t", "s", "TABLE", "1abc", "last"} << 1 << QString();
        QTest::newRow("octal escape before a value")
            << "SELECT E'\\1&3'" << QStringList{"t", "s", "TABLE", "23", "last"} << 1 << QString();
        QTest::newRow("complete escape before a value")
            << "SELECT E'\\x41&3'" << QStringList{"t", "s", "TABLE", "1abc", "last"} << 1 << "SELECT E'\\x411abc'";
        QTest::newRow("value in a U& literal")
            << "SELECT U&'&3' UESCAPE '!'" << QStringList{"t", "s", "TABLE", "!0041", "last"} << 1 << QString();
        QTest::newRow("value straight after a literal")
            << "SELECT 'a'&3" << QStringList{"t", "s", "TABLE", "val", "last"} << 1 << QString();
        QTest::newRow("value straight after a literal, attacking")
            << "INSERT INTO notes VALUES ('a'&3)" << QStringList{"t", "s", "TABLE", "'); DROP TABLE t; --", "last"} << 1
            << QString();
        QTest::newRow("empty value straight after a literal")
            << "SELECT 'a'&3" << QStringList{"t", "s", "TABLE", "", "last"} << 1 << QString();
        QTest::newRow("value after a literal and a blank")
            << "SELECT 'a' &3" << QStringList{"t", "s", "TABLE", "val", "last"} << 1 << "SELECT 'a' 'val'";
        QTest::newRow("name straight after a quoted name")
            << "SELECT \"a\"&NAME" << QStringList{"b", "s", "TABLE"} << 1 << QString();
        QTest::newRow("empty value in code") << "SELECT &3, 1" << QStringList{"t", "s", "TABLE", "", "last"} << 1
                                             << "SELECT '', 1";
        QTest::newRow("empty value in a literal") << "SELECT 'a&3b'" << QStringList{"t", "s", "TABLE", "", "last"} << 1
                                                  << "SELECT 'ab'";
        QTest::newRow("empty name in code") << "DROP TABLE &OWNER.&NAME" << QStringList{"t", "", "TABLE"} << 1
                                            << "DROP TABLE \"\".\"t\"";
        QTest::newRow("empty value in a comment")
            << "SELECT 1 /* &3*/ + 2" << QStringList{"t", "s", "TABLE", "", "last"} << 1 << "SELECT 1 /* */ + 2";
        QTest::newRow("backslash value in a plain literal, setting on")
            << "SELECT '&NAME'" << QStringList{"a\\", "s", "TABLE"} << 1 << "SELECT E'a\\\\'";
        // "\'" at the end of the text closes the literal with standard
        // strings on and escapes the quote with them off: the statement (or
        // the body, read again at each call) reads two ways, whichever
        // setting the session has
        const QString closedOnce = QStringLiteral("DELETE FROM victim WHERE note = '&NAME\\'");
        QTest::newRow("literal closed under one setting only, setting off")
            << closedOnce << QStringList{"a\\", "s", "TABLE"} << 0 << QString();
        QTest::newRow("literal closed under one setting only, setting on")
            << closedOnce << QStringList{"a\\", "s", "TABLE"} << 1 << QString();
        QTest::newRow("literal closed under one setting only, in a body")
            << "DO $$ BEGIN RAISE NOTICE '&NAME\\'$$" << QStringList{"a\\", "s", "TABLE"} << 1 << QString();
        // Strings on consecutive lines are one literal, read the way its
        // first piece is: an E before a later piece would end it there, and
        // an E before the first would make the others read escapes.
        QTest::newRow("backslash value in a string continuing another")
            << "SELECT 'x'\n'&NAME'" << QStringList{"a\\b", "s", "TABLE"} << 1 << QString();
        QTest::newRow("backslash value in a string continuing another, setting off")
            << "SELECT 'x'\n'&NAME'" << QStringList{"a\\b", "s", "TABLE"} << 0 << QString();
        QTest::newRow("backslash value in a string another continues")
            << "SELECT '&NAME' -- note\n'a\\tb'" << QStringList{"x\\y", "s", "TABLE"} << 1 << QString();
        QTest::newRow("backslash value continuing an escape literal")
            << "SELECT E'x\\t'\n'&NAME'" << QStringList{"a\\b'", "s", "TABLE"} << 1 << "SELECT E'x\\t'\n'a\\\\b'''";
        QTest::newRow("value in a string continuing another")
            << "SELECT 'x'\n'&NAME'" << QStringList{"a'b", "s", "TABLE"} << 1 << "SELECT 'x'\n'a''b'";
        QTest::newRow("value in a string continuing a U& literal")
            << "SELECT U&'x'\n'&NAME' UESCAPE '!'" << QStringList{"!0041", "s", "TABLE"} << 1 << QString();
    }
    void valuesKeepTheirPlace()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, row);
        QFETCH(int, scs);
        QFETCH(QString, expected);
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(qxui::Error,
                                     usercmd::SubstituteVariables(sql, row.first(), row.mid(1), {0}, scs == 1));
        } else {
            QCOMPARE(usercmd::SubstituteVariables(sql, row.first(), row.mid(1), {0}, scs == 1), expected);
        }
    }

    // A routine's body written as a quoted literal is read as the server
    // reads it: its quoting undone, the values placed by the body's own
    // tokens, the result quoted again, the statement's own characters
    // written as they were. The same value in a $$ body stays in its
    // literal too. What cannot be read one way only is refused (an empty
    // `expected`), and so is a value holding a NUL.
    void quotedBodies_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("scs");   // -1 not known, 0 off, 1 on
        QTest::addColumn<QString>("expected");
        const QString v = QStringLiteral("x'; DROP TABLE victim; RAISE NOTICE '");
        const QString placed = QStringLiteral("''x''''; DROP TABLE victim; RAISE NOTICE ''''''");
        for (const int scs : {-1, 0, 1}) {
            const QByteArray at = scs < 0 ? " (setting not known)" : scs ? " (setting on)" : " (setting off)";
            QTest::newRow("DO '...'" + at) << "DO 'BEGIN RAISE NOTICE ''&NAME''; END'" << v << scs
                                           << "DO 'BEGIN RAISE NOTICE " + placed + "; END'";
            QTest::newRow("DO E'...'" + at) << "DO E'BEGIN RAISE NOTICE \\'&NAME\\'; END'" << v << scs
                                            << "DO E'BEGIN RAISE NOTICE \\'x''''; DROP TABLE victim; RAISE NOTICE ''''\\'; END'";
            QTest::newRow("DO LANGUAGE plpgsql '...'" + at)
                << "DO LANGUAGE plpgsql 'BEGIN RAISE NOTICE ''&NAME''; END'" << v << scs
                << "DO LANGUAGE plpgsql 'BEGIN RAISE NOTICE " + placed + "; END'";
            QTest::newRow("plpgsql function AS '...'" + at)
                << "CREATE FUNCTION f() RETURNS void LANGUAGE plpgsql AS 'BEGIN RAISE NOTICE ''&NAME''; END'" << v << scs
                << "CREATE FUNCTION f() RETURNS void LANGUAGE plpgsql AS 'BEGIN RAISE NOTICE " + placed + "; END'";
            QTest::newRow("sql function AS '...'" + at)
                << "CREATE FUNCTION f() RETURNS text LANGUAGE sql AS 'SELECT ''&NAME'''" << v << scs
                << "CREATE FUNCTION f() RETURNS text LANGUAGE sql AS 'SELECT " + placed + "'";
            QTest::newRow("$$ body" + at) << "DO $$BEGIN RAISE NOTICE '&NAME'; END$$" << v << scs
                                          << "DO $$BEGIN RAISE NOTICE 'x''; DROP TABLE victim; RAISE NOTICE '''; END$$";
        }
        QTest::newRow("name in the code of a quoted body")
            << "DO 'BEGIN PERFORM count(*) FROM &OWNER.&NAME; END'" << v << 1
            << "DO 'BEGIN PERFORM count(*) FROM \"public\".\"x''; DROP TABLE victim; RAISE NOTICE ''\"; END'";
        QTest::newRow("constant before the body stays a literal")
            << "CREATE FUNCTION f(a text DEFAULT '&NAME') RETURNS text LANGUAGE sql AS 'SELECT a'" << v << 1
            << "CREATE FUNCTION f(a text DEFAULT 'x''; DROP TABLE victim; RAISE NOTICE ''') RETURNS text LANGUAGE sql "
               "AS 'SELECT a'";
        QTest::newRow("body in a body")
            << "DO $$BEGIN CREATE FUNCTION g() RETURNS text LANGUAGE sql AS 'SELECT ''&NAME'''; END$$" << v << 1
            << "DO $$BEGIN CREATE FUNCTION g() RETURNS text LANGUAGE sql AS 'SELECT " + placed + "'; END$$";
        // a backslash goes into the body's literal as E'...', and the body
        // then into E'...' itself
        QTest::newRow("backslash into a quoted body") << "DO 'BEGIN RAISE NOTICE ''&NAME''; END'" << "a\\b" << 1
                                                      << "DO E'BEGIN RAISE NOTICE E''a\\\\\\\\b''; END'";
        QTest::newRow("backslash into a quoted body, setting not known")
            << "DO 'BEGIN RAISE NOTICE ''&NAME''; END'" << "a\\b" << -1 << QString();
        QTest::newRow("backslash of a plain body") << "DO 'BEGIN RAISE NOTICE ''a\\b&NAME''; END'" << "x" << 1 << QString();
        QTest::newRow("escape taking in the variable") << "DO E'BEGIN RAISE NOTICE ''\\&NAME''; END'" << v << 1 << QString();
        QTest::newRow("byte escape in the body") << "DO E'BEGIN RAISE NOTICE ''\\101&NAME''; END'" << "x" << 1 << QString();
        QTest::newRow("body continued on the next line")
            << "DO 'BEGIN RAISE NOTICE '''\n'&NAME''; END'" << v << 1 << QString();
        QTest::newRow("function body continued on the next line")
            << "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS 'SELECT '\n'&NAME'" << "1; DROP TABLE victim; SELECT 1"
            << 1 << QString();
        QTest::newRow("body of another language") << "DO LANGUAGE plperl 'my $x = ''&NAME'';'" << "x" << 1 << QString();
        QTest::newRow("NUL in a value") << "DELETE FROM victim -- &NAME\nWHERE false" << QString::fromUtf16(u"a\0b", 3)
                                        << 1 << QString();
        QTest::newRow("NUL in a value of a literal") << "SELECT '&NAME'" << QString(QChar(0)) << 1 << QString();
    }
    void quotedBodies()
    {
        QFETCH(QString, sql);
        QFETCH(QString, value);
        QFETCH(int, scs);
        QFETCH(QString, expected);
        const std::optional<bool> setting = scs < 0 ? std::nullopt : std::optional<bool>(scs == 1);
        const QStringList row{"public", "TABLE", "v"};
        if (expected.isEmpty())
            QVERIFY_THROWS_EXCEPTION(qxui::Error, usercmd::SubstituteVariables(sql, value, row, {0}, setting));
        else
            QCOMPARE(usercmd::SubstituteVariables(sql, value, row, {0}, setting), expected);
    }

    // A function's argument list goes into code as its types read from the
    // catalog, each "schema"."name" quoted whole, never from the list's text:
    // "a.b" (one name holding a dot) and a.b (schema a), or "int4,text" and
    // int4,text, show the same text. Each argument that is not an input one
    // keeps its place with the key word of its mode, so the list is the
    // function's own signature. In a literal it is the text shown. A row
    // whose types cannot be read (no reader, the reader failing) gives no
    // statement (an empty `expected`).
    void argumentList_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("types");   // mode, schema, name, ...; "!" no reader, "?" failing
        QTest::addColumn<QString>("expected");
        const QString comment = QStringLiteral("COMMENT ON FUNCTION &OWNER.&NAME(&3) IS 'seen'");
        QTest::newRow("name with a dot") << comment << "a.b" << QStringList{"", "public", "a.b"}
                                         << "COMMENT ON FUNCTION \"public\".\"f\"(\"public\".\"a.b\") IS 'seen'";
        QTest::newRow("schema and name") << comment << "a.b" << QStringList{"", "a", "b"}
                                         << "COMMENT ON FUNCTION \"public\".\"f\"(\"a\".\"b\") IS 'seen'";
        QTest::newRow("name with a comma") << comment << "int4,text" << QStringList{"", "public", "int4,text"}
                                           << "COMMENT ON FUNCTION \"public\".\"f\"(\"public\".\"int4,text\") IS 'seen'";
        QTest::newRow("two types") << comment << "int4,text"
                                   << QStringList{"", "pg_catalog", "int4", "", "pg_catalog", "text"}
                                   << "COMMENT ON FUNCTION \"public\".\"f\"(\"pg_catalog\".\"int4\",\"pg_catalog\".\"text\") "
                                      "IS 'seen'";
        QTest::newRow("arguments of every mode")
            << comment << "int4,text,int4,_int4"
            << QStringList{"INOUT", "pg_catalog", "int4", "OUT", "pg_catalog", "text", "", "pg_catalog", "int4",
                           "VARIADIC", "pg_catalog", "_int4"}
            << "COMMENT ON FUNCTION \"public\".\"f\"(INOUT \"pg_catalog\".\"int4\",OUT \"pg_catalog\".\"text\","
               "\"pg_catalog\".\"int4\",VARIADIC \"pg_catalog\".\"_int4\") IS 'seen'";
        QTest::newRow("a mode that is no key word") << comment << "int4"
                                                    << QStringList{"OUT) IS 'x'; DROP TABLE t; --", "pg_catalog", "int4"}
                                                    << QString();
        QTest::newRow("no arguments") << comment << "" << QStringList{}
                                      << "COMMENT ON FUNCTION \"public\".\"f\"() IS 'seen'";
        QTest::newRow("a type name that is an attack")
            << comment << "x" << QStringList{"", "s\"", "int4) IS 'x'; DROP TABLE t; --"}
            << "COMMENT ON FUNCTION \"public\".\"f\"(\"s\"\"\".\"int4) IS 'x'; DROP TABLE t; --\") IS 'seen'";
        QTest::newRow("no reader") << comment << "int4,text" << QStringList{"!"} << QString();
        QTest::newRow("types that cannot be read") << comment << "int4,text" << QStringList{"?"} << QString();
        QTest::newRow("in a literal") << "SELECT 'args: &3'" << "a.b,int4,text" << QStringList{"!"}
                                      << "SELECT 'args: a.b,int4,text'";
    }
    void argumentList()
    {
        QFETCH(QString, sql);
        QFETCH(QString, shown);
        QFETCH(QStringList, types);
        QFETCH(QString, expected);
        const QStringList subItems{"public", "FUNCTION", shown, "int4"};
        usercmd::ArgumentTypes reader;
        if (types == QStringList{"?"})
            reader = []() -> QVector<usercmd::ArgumentType> { throw qxui::Error(QStringLiteral("gone")); };
        else if (types != QStringList{"!"})
            reader = [types] {
                QVector<usercmd::ArgumentType> r;
                for (int i = 0; i + 2 < types.size(); i += 3)
                    r.append({types.at(i), types.at(i + 1), types.at(i + 2)});
                return r;
            };
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(qxui::Error,
                                     usercmd::SubstituteVariables(sql, "f", subItems, {0}, true, {2}, reader));
        } else {
            QCOMPARE(usercmd::SubstituteVariables(sql, "f", subItems, {0}, true, {2}, reader), expected);
        }
        // The list's columns say where the argument list stands.
        QCOMPARE(usercmd::TypeListSubItems({"オブジェクト名", "スキーマ", "タイプ", "引数", "戻り値"}), QSet<int>{2});
    }

    // A text that cannot be placed inside the statement's quoting safely
    // stops the row instead of going in.
    void substituteRefuses_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("caption");
        QTest::newRow("backslash in a plain literal") << "SELECT '&NAME'" << "a\\";
        QTest::newRow("closing tag in dollar quotes") << "DO $$ BEGIN PERFORM '&NAME'; END $$" << "x$$; drop table t; --";
        QTest::newRow("tag made with the text after the variable")
            << "DO $$ BEGIN PERFORM '&NAME$'; END $$" << "x$";
        QTest::newRow("non-ASCII tag in a constant")
            << QString::fromUtf8("COMMENT ON TABLE t IS $\xC3\x97$about &NAME$\xC3\x97$")
            << QString::fromUtf8("q$\xC3\x97$; DROP TABLE x; --");
        QTest::newRow("body of another language")
            << "CREATE FUNCTION f() RETURNS int LANGUAGE plpython3u AS $$ return '&NAME' $$" << "t";
        QTest::newRow("dollar text inside a body") << "DO $$ BEGIN EXECUTE $q$ DROP TABLE &NAME $q$; END $$" << "t";
        QTest::newRow("backslash of the statement before the value") << "SELECT E'\\&NAME'" << "'; drop table x; --";
        QTest::newRow("statement read two ways") << "SELECT 'a\\', &NAME, 'b'" << "t";
    }
    void substituteRefuses()
    {
        QFETCH(QString, sql);
        QFETCH(QString, caption);
        QVERIFY_THROWS_EXCEPTION(qxui::Error, usercmd::SubstituteVariables(sql, caption, {"s", "TABLE", "v"}));
    }

    // Any statement text comes back from its file as it was saved, control
    // characters that XML cannot hold included; the file stays readable.
    void commandRoundTrip_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("line breaks") << "SELECT 1\r\nFROM t\n\r--x";
        QTest::newRow("form feed") << "SELECT 1;\f\r\nSELECT 2";
        QTest::newRow("escape and other controls") << QString("SELECT '\x1b[1m' || '\x01\x7f'");
        QTest::newRow("tab and Japanese") << QString::fromUtf8("SELECT\t'\xE5\x90\x8D\xE5\x89\x8D'");
        QTest::newRow("nul") << QString("SELECT 1") + QChar(0) + QString("2");
        QTest::newRow("lone surrogate") << QString("SELECT '") + QChar(0xD800) + QString("'");
    }
    void commandRoundTrip()
    {
        QFETCH(QString, sql);
        TUserCommand c;
        c.Name = QStringLiteral("ROUND");
        c.Seq = 7;
        c.SQL = sql;
        QVERIFY(usercmd::WriteCommand(c));
        TUserCommand back;
        QVERIFY(usercmd::ReadCommand(QStringLiteral("ROUND"), back));
        QCOMPARE(back.SQL, sql);
        QCOMPARE(usercmd::ReadSeq(QStringLiteral("ROUND")), 7);
    }

    // A typed name becomes a file name of the command folder only.
    void cleanName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "COUNT ROWS" << "COUNT ROWS";
        QTest::newRow("leaves the folder") << "../../etc/PASSWD" << "....etcPASSWD";
        QTest::newRow("windows path") << "C:\\TEMP\\X" << "CTEMPX";
        QTest::newRow("reserved characters") << "A*B?C\"D<E>F|G" << "ABCDEFG";
        QTest::newRow("only dots") << ".." << "";
        QTest::newRow("blanks and dots at the ends") << "  NAME. " << "NAME";
    }
    void cleanName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(usercmd::CleanName(typed), stored);
        if (!stored.isEmpty())
            QCOMPARE(QFileInfo(usercmd::Folder() + stored + ".cmd").absolutePath(),
                     QFileInfo(usercmd::Folder()).absolutePath());
    }

    // Stored shortcut codes: virtual key in the low byte, 0x2000 Shift,
    // 0x4000 Ctrl, 0x8000 Alt.
    void shortcutCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("Ctrl+K") << (0x4000 | 0x4B) << QKeySequence(Qt::CTRL | Qt::Key_K);
        QTest::newRow("Shift+Alt+F5") << (0x2000 | 0x8000 | 0x74) << QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_F5);
        QTest::newRow("Ctrl+1") << (0x4000 | 0x31) << QKeySequence(Qt::CTRL | Qt::Key_1);
        QTest::newRow("Delete") << 0x2E << QKeySequence(Qt::Key_Delete);
        QTest::newRow("none") << 0 << QKeySequence();
    }
    void shortcutCodes()
    {
        QFETCH(int, code);
        QFETCH(QKeySequence, key);
        QCOMPARE(usercmd::ShortCutToKey(code), key);
        QCOMPARE(usercmd::KeyToShortCut(key), code);
    }

    // The editor, driven as the user does: a name typed in lower case is
    // stored in upper case; the SQL keeps its line breaks; the menus show it
    // with its shortcut once the editor has closed.
    void editorAddsCommand()
    {
        qxui::ScopedResponder answer([](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            a.result = r.kind == qxui::DialogKind::Custom ? QDialog::Rejected : 0;
            return a;
        });
        TfrmUserCommand dlg;
        dlg.LoadCommandList();
        QCOMPARE(dlg.lstCommand->count(), 0);
        dlg.show();
        dlg.txtName->setFocus();
        QTest::keyClicks(dlg.txtName, QStringLiteral("count rows"));
        QCOMPARE(dlg.txtName->text(), QStringLiteral("COUNT ROWS"));
        dlg.txtSeq->setText(QStringLiteral("3"));
        dlg.hotCommand->setKeySequence(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        dlg.chkError->setChecked(true);
        const QString sql = QStringLiteral("SELECT count(*)\r\n  FROM &OWNER.&NAME\r\n");
        dlg.txtSQL->setText(sql);
        QVERIFY(dlg.actAdd->isEnabled());
        dlg.actAdd->trigger();
        QVERIFY(QFile::exists(usercmd::Folder() + QStringLiteral("COUNT ROWS.cmd")));
        TUserCommand cmd;
        QVERIFY(usercmd::ReadCommand(QStringLiteral("COUNT ROWS"), cmd));
        QCOMPARE(cmd.SQL, sql);
        QCOMPARE(cmd.Seq, 3);
        QCOMPARE(cmd.ShortCut, 0x2000 | 0x4000 | 'R');
        QVERIFY(cmd.Error && !cmd.Dialog && !cmd.SQLWindow);
        QCOMPARE(dlg.lstCommand->count(), 1);
        QVERIFY(!dlg.Modified());

        // A second command of the same name (any case) is refused.
        dlg.txtName->setText(QStringLiteral("count rows"));
        dlg.lstCommand->setCurrentRow(-1);
        dlg.actAdd->trigger();
        QCOMPARE(qxui::Dialogs::recorded().last().text, QStringLiteral("同名のコマンドが既に存在しています。"));
        dlg.close();

        usercmd::SetCommandList();
        QCOMPARE(menuCaptions(main->mnuCommandMenu), QStringList{QStringLiteral("COUNT ROWS")});
        QCOMPARE(main->mnuCommandMenu->actions().first()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    }

    // The editor's Alt+letters run its buttons wherever the focus is and
    // type nothing: Alt+A in the name adds the command, Alt+S in the
    // statement saves the statement typed since, Alt+X closes the editor.
    void editorButtonsByAltLetters()
    {
        qxui::ScopedResponder answer([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        TfrmUserCommand dlg;
        dlg.LoadCommandList();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(qxtest::makeActive(&dlg));
        QTest::mouseClick(dlg.txtName, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.txtName));
        QTest::keyClicks(dlg.txtName, QStringLiteral("rows"));
        QTest::mouseClick(dlg.txtSQL->viewport(), Qt::LeftButton);
        QTRY_VERIFY(dlg.txtSQL->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("SELECT 1"));
        QTest::mouseClick(dlg.txtName, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.txtName));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(dlg.txtName->text(), QStringLiteral("ROWS"));
        TUserCommand cmd;
        QVERIFY(usercmd::ReadCommand(QStringLiteral("ROWS"), cmd));
        QCOMPARE(cmd.SQL, QStringLiteral("SELECT 1"));

        QTest::mouseClick(dlg.txtSQL->viewport(), Qt::LeftButton);
        QTRY_VERIFY(dlg.txtSQL->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" + 2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(dlg.txtSQL->text(), QStringLiteral("SELECT 1 + 2"));
        QVERIFY(usercmd::ReadCommand(QStringLiteral("ROWS"), cmd));
        QCOMPARE(cmd.SQL, QStringLiteral("SELECT 1 + 2"));
        QCOMPARE(usercmd::FileNames().size(), 1);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(dlg.txtSQL->text(), QStringLiteral("SELECT 1 + 2"));
    }

    // Files the editor cannot show: it says why and shows nothing.
    void editorUnreadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("not xml") << QByteArray("SELECT 1") << "指定されたファイルの形式を認識できません。";
        QTest::newRow("newer version") << commandXml(1, "3") << "このバージョンのファイルには対応していません。";
    }
    void editorUnreadable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // B cannot be read, so it counts as number 0: A is 0 too and comes first.
        writeFile(usercmd::Folder() + QStringLiteral("A.cmd"), commandXml(0, "2", 0, "SELECT 'a'"));
        writeFile(usercmd::Folder() + QStringLiteral("B.cmd"), bytes);
        qxui::ScopedResponder answer([](const qxui::DialogRequest &) { return qxui::DialogAnswer{}; });
        TfrmUserCommand dlg;
        dlg.LoadCommandList();
        QCOMPARE(dlg.lstCommand->count(), 2);
        dlg.lstCommand->setCurrentRow(1);
        QCOMPARE(dlg.txtSQL->text(), QStringLiteral("SELECT 'a'"));
        QVERIFY(!qxui::guarded([&] { dlg.lstCommandClick(); }));
        QCOMPARE(qxui::Dialogs::recorded().last().text, message);
        QCOMPARE(dlg.txtSQL->text(), QString());
        // running it does nothing either
        TUserCommand cmd;
        QVERIFY(!usercmd::ReadCommand(QStringLiteral("B"), cmd));
    }

    // Deleting asks first; Yes removes the file and the entry.
    void editorDeletes()
    {
        writeFile(usercmd::Folder() + QStringLiteral("A.cmd"), commandXml(1));
        QMessageBox::StandardButton reply = QMessageBox::No;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = reply;
            return a;
        });
        TfrmUserCommand dlg;
        dlg.LoadCommandList();
        dlg.actDelete->trigger();
        QCOMPARE(qxui::Dialogs::recorded().last().text, QStringLiteral("選択中のコマンドを削除しますか？"));
        QCOMPARE(dlg.lstCommand->count(), 1);
        reply = QMessageBox::Yes;
        dlg.actDelete->trigger();
        QCOMPARE(dlg.lstCommand->count(), 0);
        QVERIFY(usercmd::FileNames().isEmpty());
    }

    // What the editor will not save.
    void editorRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "" << "SELECT 1" << "名前を入力して下さい。";
        QTest::newRow("name of path characters only") << "/\\:" << "SELECT 1" << "名前を入力して下さい。";
        QTest::newRow("blank SQL") << "X" << " \r\n " << "ＳＱＬ文を入力して下さい。";
    }
    void editorRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, sql);
        QFETCH(QString, message);
        qxui::ScopedResponder answer([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        TfrmUserCommand dlg;
        dlg.LoadCommandList();
        dlg.txtName->setText(name);
        dlg.txtSQL->setText(sql);
        dlg.actAdd->trigger();
        QCOMPARE(qxui::Dialogs::recorded().last().text, message);
        QVERIFY(usercmd::FileNames().isEmpty());
    }

    // Changing another command with unsaved changes asks first; Cancel keeps
    // the changed one shown and nothing is written.
    void editorAsksBeforeSwitching()
    {
        writeFile(usercmd::Folder() + QStringLiteral("A.cmd"), commandXml(1, "2", 0, "SELECT 'a'"));
        writeFile(usercmd::Folder() + QStringLiteral("B.cmd"), commandXml(2, "2", 0, "SELECT 'b'"));
        QList<QMessageBox::StandardButton> answers{QMessageBox::Cancel, QMessageBox::No};
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
            return a;
        });
        TfrmUserCommand dlg;
        dlg.LoadCommandList();
        QCOMPARE(dlg.txtSQL->text(), QStringLiteral("SELECT 'a'"));
        dlg.txtSQL->setText(QStringLiteral("SELECT 'changed'"));
        QVERIFY(dlg.Modified());
        dlg.lstCommand->setCurrentRow(1);
        dlg.lstCommandClick();
        QCOMPARE(dlg.lstCommand->currentRow(), 0);
        QCOMPARE(dlg.txtSQL->text(), QStringLiteral("SELECT 'changed'"));
        dlg.lstCommand->setCurrentRow(1);
        dlg.lstCommandClick();   // No: B is shown, A stays as it was
        QCOMPARE(dlg.txtSQL->text(), QStringLiteral("SELECT 'b'"));
        TUserCommand a;
        QVERIFY(usercmd::ReadCommand(QStringLiteral("A"), a));
        QCOMPARE(a.SQL, QStringLiteral("SELECT 'a'"));
    }

    // Report menu entries: tag 0 for the object-list kind, an unknown kind
    // and an unreadable file; otherwise OUTPUTTYPE + 1.
    void reportMenu()
    {
        const QString folder = SharedDataDir + QStringLiteral("xlsdef/");
        QDir(folder).removeRecursively();
        writeFile(folder + "b.def", "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF TYPE=\"VIEW\" OUTPUTTYPE=\"1\"/></QXDOC>");
        writeFile(folder + "A.def", "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF TYPE=\"OBJECT\" OUTPUTTYPE=\"1\"/></QXDOC>");
        writeFile(folder + "c.def", "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF TYPE=\"view\" OUTPUTTYPE=\"3\"/></QXDOC>");
        writeFile(folder + "D.def", "<QXDOC><XLSDEF TYPE=\"VIEW\" OUTPUTTYPE=\"1\"/></QXDOC>");
        writeFile(folder + "E.def", "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF TYPE=\"VIEW\"/></QXDOC>");
        usercmd::SetReportList();
        QStringList captions;
        QList<int> tags;
        for (QAction *a : main->mnuReportMenu->actions()) {
            if (a->isSeparator())
                break;
            captions << a->text();
            tags << a->data().toInt();
        }
        QCOMPARE(captions, (QStringList{"A", "b", "c", "D", "E"}));
        QCOMPARE(tags, (QList<int>{0, 2, 0, 0, 1}));
        QCOMPARE(main->mnuReportMenu->actions().last(), main->actToolReportSetup);
    }
};

QX_TEST_MAIN(TestUserCommand)
#include "tst_usercmd.moc"
