#include "qxtest.h"

#include "shell/main/fmain.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "platform/text/qxtextfile.h"
#include "shell/template/ftmplate.h"
#include "shell/template/tpldata.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

// The SQL reference: reading the files, the tree and its filter, the
// entries collected through references, and the window.
class TestTemplate : public QObject
{
    Q_OBJECT

    // Written as a user's file would be: CR LF, references in other case,
    // an entry before the first category, a cycle, a self-reference, a
    // title without its closing bracket and an empty category.
    static QString fixture()
    {
        return QStringLiteral("【 TOP 】\r\n"
                              "top body\r\n"
                              "%%%Query\r\n"
                              "【 SELECT 】\r\n"
                              "SELECT <select_list> FROM t <nowhere>\r\n"
                              "【 select_list 】\r\n"
                              "* | <EXPR>\r\n"
                              "【 expr 】\r\n"
                              "a + b\r\n"
                              "【 INSERT 】\r\n"
                              "INSERT INTO t <Select>\r\n"
                              "【 lower 】\r\n"
                              "select * from t\r\n"
                              "%%%Loop\r\n"
                              "【 A 】\r\n"
                              "refers <B>\r\n"
                              "【 B 】\r\n"
                              "refers <a>\r\n"
                              "【 SELF 】\r\n"
                              "see <self> and <SELF> again\r\n"
                              "【 no closing\r\n"
                              "body of untitled\r\n"
                              "%%%Empty\r\n");
    }
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray utf8Bom(const QString &text) { return QByteArray("\xEF\xBB\xBF") + text.toUtf8(); }

    // The tree as "caption" and "-caption" lines.
    static QStringList outline(const QList<tpl::Node> &tree)
    {
        QStringList r;
        for (const tpl::Node &n : tree) {
            r << n.caption;
            for (const tpl::Node &c : n.children)
                r << QLatin1Char('-') + c.caption;
        }
        return r;
    }
    static int titleLine(const tpl::Reference &ref, const QString &title)
    {
        for (const auto &e : ref.Index())
            if (e.first == title)
                return e.second;
        return -1;
    }

    QString dir;

private slots:
    void initTestCase()
    {
        qxsubInitialize();
        dir = qxtest::homeDir() + QStringLiteral("/tpl/");
        QDir().mkpath(dir);
        TfrmTemplate::SetTemplateDir(dir);
    }

    // The encodings a reference file comes in: a byte-order mark decides,
    // otherwise the Japanese code page.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8 with mark") << utf8Bom(QStringLiteral("%%%分類\r\n【 検索 】\r\nSELECT 1\r\n"));
        QTest::newRow("UTF-16 LE with mark")
            << (QByteArray("\xFF\xFE") + qxtext::encode(QStringLiteral("%%%分類\r\n【 検索 】\r\nSELECT 1\r\n"),
                                                          qxtext::Encoding::UTF16LE));
        // "%%%分類", "【 検索 】" in Shift-JIS, without a mark
        QTest::newRow("Shift-JIS") << QByteArray::fromHex("252525 95aa 97de 0d0a 8179 20 8c9f 8df5 20 817a 0d0a")
                                          + QByteArray("SELECT 1\r\n");
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir + QStringLiteral("enc.tpl.txt");
        writeBytes(path, bytes);
        tpl::Reference ref;
        ref.SetLines(tpl::ReadFile(path));
        QCOMPARE(outline(ref.Tree(QString())), (QStringList{QStringLiteral("分類"), QStringLiteral("-検索")}));
        QCOMPARE(ref.ShownText(1), QStringLiteral("【 検索 】\nSELECT 1"));
        QVERIFY_THROWS_EXCEPTION(qxtext::FileError, tpl::ReadFile(dir + QStringLiteral("missing.tpl")));
    }

    void tree()
    {
        tpl::Reference ref;
        ref.SetLines(qxtext::splitLines(fixture()));
        QCOMPARE(outline(ref.Tree(QString())),
                 (QStringList{"TOP", "Query", "-SELECT", "-select_list", "-expr", "-INSERT", "-lower", "Loop", "-A",
                              "-B", "-SELF", "-", "Empty"}));
    }

    // What an entry shows: itself, then what it refers to, depth first,
    // each entry once; title lines are marked.
    void shown_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("references in any case") << "SELECT"
            << QStringList{"#【 SELECT 】", "SELECT <select_list> FROM t <nowhere>", "#【 select_list 】", "* | <EXPR>",
                           "#【 expr 】", "a + b"};
        QTest::newRow("cycle shown once") << "A" << QStringList{"#【 A 】", "refers <B>", "#【 B 】", "refers <a>"};
        QTest::newRow("self-reference") << "SELF" << QStringList{"#【 SELF 】", "see <self> and <SELF> again"};
        QTest::newRow("no closing bracket") << "" << QStringList{"#【 no closing", "body of untitled"};
        QTest::newRow("last entry of a category") << "lower" << QStringList{"#【 lower 】", "select * from t"};
    }
    void shown()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, lines);
        tpl::Reference ref;
        ref.SetLines(qxtext::splitLines(fixture()));
        QStringList got;
        for (const tpl::ShownLine &l : ref.Shown(titleLine(ref, entry)))
            got << (l.title ? QStringLiteral("#") : QString()) + l.text;
        QCOMPARE(got, lines);
    }

    // The filter keeps the entries whose shown text, references included,
    // holds the word in that case; top-level nodes and categories stay.
    void filter_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("SELECT") << " SELECT "
                                << QStringList{"TOP", "Query", "-SELECT", "-INSERT", "Loop", "Empty"};
        QTest::newRow("select") << "select"
                                << QStringList{"TOP", "Query", "-SELECT", "-select_list", "-INSERT", "-lower", "Loop",
                                               "Empty"};
        QTest::newRow("nothing") << "zzz" << QStringList{"TOP", "Query", "Loop", "Empty"};
    }
    void filter()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, tree);
        tpl::Reference ref;
        ref.SetLines(qxtext::splitLines(fixture()));
        QCOMPARE(outline(ref.Tree(word)), tree);
    }

    // Titles that appear twice: a reference names the first; an entry that
    // is the second of its title passes over references to it. The filter
    // keeps exactly the entries whose shown text holds the word.
    void filterWithARepeatedTitle_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("in the shared entry") << "yword" << QStringList{"D", "-X", "-Y", "-x"};
        QTest::newRow("in the second of a title") << "second" << QStringList{"D", "-x"};
        QTest::newRow("in the first of a title") << "first" << QStringList{"D", "-X", "-Y"};
    }
    void filterWithARepeatedTitle()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, tree);
        tpl::Reference ref;
        ref.SetLines(qxtext::splitLines(QStringLiteral("%%%D\r\n"
                                                       "【 X 】\r\nfirst refers <Y>\r\n"
                                                       "【 Y 】\r\nyword <x>\r\n"
                                                       "【 x 】\r\nsecond refers <y>\r\n")));
        QCOMPARE(outline(ref.Tree(word)), tree);
        QCOMPARE(ref.ShownText(5), QStringLiteral("【 x 】\nsecond refers <y>\n【 Y 】\nyword <x>"));
    }

    // A word over several lines: inside one entry it is found as a one-line
    // word is (the entries that show that entry keep it); one that goes on
    // into the title of the entry shown next is found where the entries
    // meet in that order.
    void filterMultiLineWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("inside a referred entry") << "three\nfour" << QStringList{"D", "-A", "-B"};
        QTest::newRow("into the next title") << QString::fromUtf8("two <B>\n【 B") << QStringList{"D", "-A"};
        QTest::newRow("over a whole title line") << QString::fromUtf8("two <B>\n【 B 】\nthree")
                                                 << QStringList{"D", "-A"};
        QTest::newRow("over two entries in no order shown") << "one\nthree" << QStringList{"D"};
        QTest::newRow("after the last line") << QString::fromUtf8("alone\n【 ") << QStringList{"D"};
    }
    void filterMultiLineWord()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, tree);
        tpl::Reference ref;
        ref.SetLines(qxtext::splitLines(QString::fromUtf8("%%%D\r\n"
                                                          "【 A 】\r\none\r\ntwo <B>\r\n"
                                                          "【 B 】\r\nthree\r\nfour\r\n"
                                                          "【 C 】\r\nalone\r\n")));
        QCOMPARE(outline(ref.Tree(word)), tree);
    }

    // The filter with a word over several lines, on a long chain of entries
    // each referring to the next (the shape that once made the search grow
    // with the square of the file), keeps the whole chain. How its time
    // grows with the file is measured by the growth benchmark.
    void filterMultiLineWordOnALongChain()
    {
        const int entries = 2048;
        QStringList lines{QStringLiteral("%%%chain")};
        for (int i = 0; i < entries; ++i)
            lines << QStringLiteral("【 e%1 】").arg(i) << QStringLiteral("see <e%1> here").arg(i + 1);
        lines << QStringLiteral("needle") << QStringLiteral("hay");
        tpl::Reference ref;
        ref.SetLines(lines);
        const QList<tpl::Node> tree = ref.Tree(QStringLiteral("needle\nhay"));
        QVERIFY(!tree.isEmpty());
        QCOMPARE(tree.first().children.size(), entries);
    }

    // Long chains of references (each entry refers to the next), open or
    // closed into a cycle: the entries are collected without running out
    // of stack, and the filter keeps every entry that reaches the word.
    void longChains_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cycle");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("kept");   // entries the filter keeps: -1 all, else only that one
        QTest::newRow("deep chain, word at its end") << 60000 << false << "needle" << -1;
        QTest::newRow("chain, word at its start") << 4000 << false << "first" << 0;
        QTest::newRow("cycle, word at its start") << 4000 << true << "first" << -1;
    }
    void longChains()
    {
        QFETCH(int, length);
        QFETCH(bool, cycle);
        QFETCH(QString, word);
        QFETCH(int, kept);
        QStringList lines{QStringLiteral("%%%chain")};
        for (int i = 0; i < length; ++i) {
            lines << QStringLiteral("【 e%1 】").arg(i);
            if (i == 0)
                lines << QStringLiteral("first");
            if (i + 1 < length)
                lines << QStringLiteral("see <E%1>").arg(i + 1);
            else
                lines << (cycle ? QStringLiteral("see <e0>") : QStringLiteral("needle"));
        }
        tpl::Reference ref;
        ref.SetLines(lines);
        // the first entry shows the whole chain, each entry once
        const QList<tpl::ShownLine> shown = ref.Shown(1);
        int titles = 0;
        for (const tpl::ShownLine &l : shown)
            titles += l.title ? 1 : 0;
        QCOMPARE(titles, length);
        QCOMPARE(shown.last().text, cycle ? QStringLiteral("see <e0>") : QStringLiteral("needle"));
        const QList<tpl::Node> tree = ref.Tree(word);
        QCOMPARE(tree.size(), 1);
        if (kept < 0) {
            QCOMPARE(tree.first().children.size(), length);
        } else {
            QCOMPARE(tree.first().children.size(), 1);
            QCOMPARE(tree.first().children.first().caption, QStringLiteral("e%1").arg(kept));
        }
    }

    // The window: the last version in name order is read; the search word
    // filters the tree and the first caption holding it is shown; another
    // version with an empty search box rebuilds the tree and leaves the
    // editor's text.
    void window()
    {
        writeBytes(dir + QStringLiteral("B1.tpl"), utf8Bom(fixture()));
        writeBytes(dir + QStringLiteral("a9.tpl"), utf8Bom(QStringLiteral("%%%Other\r\n【 X 】\r\nx\r\n")));
        TfrmTemplate *w = TfrmTemplate::ShowWindow(QStringLiteral(" select "));
        QCOMPARE(w->windowTitle(), QStringLiteral("SQL リファレンス"));
        QCOMPARE(w->cmbVersion->currentText(), QStringLiteral("B1"));
        QCOMPARE(w->txtFind->text(), QStringLiteral("SELECT"));
        QCOMPARE(w->lstTemplate->topLevelItemCount(), 4);
        QCOMPARE(w->lstTemplate->currentItem()->text(0), QStringLiteral("SELECT"));
        const QString shown = w->txtSQL->text();
        QVERIFY2(shown.startsWith(QStringLiteral("【 SELECT 】")) && shown.contains(QStringLiteral("【 expr 】")),
                 qPrintable(shown));

        w->txtFind->setText(QString());
        w->txtFind->Save();
        w->cmbVersion->setCurrentIndex(w->cmbVersion->findText(QStringLiteral("a9")));
        w->cmbVersionChange();
        QCOMPARE(w->lstTemplate->topLevelItemCount(), 1);
        QCOMPARE(w->lstTemplate->topLevelItem(0)->child(0)->text(0), QStringLiteral("X"));
        QCOMPARE(w->txtSQL->text(), shown);

        // Selecting a category empties the editor.
        w->lstTemplate->setCurrentItem(w->lstTemplate->topLevelItem(0));
        w->lstTemplateChange();
        QCOMPARE(w->txtSQL->text(), QString());
        // A version whose file went away leaves the tree as it was.
        QFile::remove(dir + QStringLiteral("a9.tpl"));
        QVERIFY_THROWS_EXCEPTION(qxtext::FileError, w->cmbVersionChange());
        QCOMPARE(w->lstTemplate->topLevelItemCount(), 1);
        w->close();
        QFile::remove(dir + QStringLiteral("B1.tpl"));
    }

    // Ctrl+J in the main window opens the reference; pressed there again it
    // brings that window to the front instead of opening a second one.
    void ctrlJBringsTheOpenWindowForward()
    {
        writeBytes(dir + QStringLiteral("B1.tpl"), utf8Bom(fixture()));
        auto shown = [] {
            QList<TfrmTemplate *> r;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *t = qobject_cast<TfrmTemplate *>(w); t && t->isVisible())
                    r << t;
            return r;
        };
        QVERIFY(shown().isEmpty());
        {
            TfrmMain main;
            main.show();
            main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main));
            // (enabled with a session; the reference needs none)
            main.actViewTemplate->setEnabled(true);
            QTest::keyClick(&main, Qt::Key_J, Qt::ControlModifier);
            QCOMPARE(shown().size(), 1);
            TfrmTemplate *first = shown().first();
            QVERIFY(QTest::qWaitForWindowActive(first));
            main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main));
            QTest::keyClick(&main, Qt::Key_J, Qt::ControlModifier);
            QCOMPARE(shown(), QList<TfrmTemplate *>{first});
            QVERIFY(QTest::qWaitForWindowActive(first));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown().isEmpty());
        QFile::remove(dir + QStringLiteral("B1.tpl"));
    }

    // Without a reference file the window is not shown.
    void noFile()
    {
        QVERIFY_THROWS_EXCEPTION(qxtext::FileError, TfrmTemplate::ShowWindow(QString()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TfrmTemplate *>(w) || !w->isVisible());
    }

    // The reference file the program ships reads and its references resolve.
    void shippedReference()
    {
        const QString path = qEnvironmentVariable("QX_SOURCE_DIR") + QStringLiteral("/src/shell/template/reference/PG15.tpl");
        QVERIFY(QFile::exists(path));
        tpl::Reference ref;
        ref.SetLines(tpl::ReadFile(path));
        QVERIFY(ref.Index().size() > 20);
        const QString select = ref.ShownText(titleLine(ref, QStringLiteral("SELECT")));
        QVERIFY(select.contains(QStringLiteral("【 select_list 】")));
        QVERIFY(select.contains(QStringLiteral("【 join_type 】")));
    }
};

QX_TEST_MAIN(TestTemplate)
#include "tst_template.moc"
