/*
 * Tests comment detection at two levels: table-driven cases run commentLines() on short strings,
 * and one end-to-end case drives the window over functions created in a real database.
 * initTestCase() builds the database, the main window and the session that the end-to-end case
 * needs. There, openOver() selects functions and triggers the comment action, and rows() flattens
 * the resulting grid into strings to compare. The same rows are then followed into the source
 * window, the clipboard and a workbook.
 */
#include "qxtest.h"
#include "qxclick.h"
#include "sqltest.h"

#include "sqltools/comment/commentscan.h"
#include "sqltools/comment/fcomment.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "sqltools/source/fsource.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

// The comment check: the scanner on its own, and the window opened from
// the object list's selection on the real server.
class TestComment : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    // Not owned here; cleanupTestCase() closes it before main is reset, and it stays null if setup
    // stops early.
    TfrmObject *session = nullptr;

    // Opens the comment check over the functions of the schema node whose
    // names are given, selected in the object list as the user does.
    TfrmComment *openOver(const QString &schema, const QStringList &names)
    {
        TqxTreeNode *root = session->lstTree->Node(0);
        TqxTreeNode *node = nullptr;
        for (int i = 0; root && i < root->Count(); ++i)
            if (root->Child(i)->Text() == schema)
                node = root->Child(i);
        if (!node)
            return nullptr;
        {
            // Signals are blocked so that changing the current item sets off no handler of the
            // tree; the list is filled by the explicit ShowObject() below, after the block has
            // ended.
            const QSignalBlocker block(session->lstTree);
            session->lstTree->setCurrentItem(node);
        }
        session->ShowObject(false);
        session->lstObject->clearSelection();
        // A name not in the list is skipped silently, so a missing function shows up only as
        // missing rows.
        for (const QString &n : names)
            for (int i = 0; i < session->lstObject->ItemCount(); ++i)
                if (session->lstObject->Item(i)->Caption() == n)
                    session->lstObject->Item(i)->setSelected(true);
        session->mnuObjectClick();
        if (!session->actComment->isEnabled())
            return nullptr;
        session->actComment->trigger();
        // Earlier comment windows may still be children of main; the last one found is taken as
        // the one just opened.
        const auto all = main->findChildren<TfrmComment *>();
        TfrmComment *w = all.isEmpty() ? nullptr : all.last();
        (void)QTest::qWaitFor([w] { return w && w->isVisible(); }, 5000);
        return w;
    }
    // One string per grid row, "name|line|text". A cell without an item becomes an empty string,
    // so the field count stays at three.
    static QStringList rows(const QTableWidget *g)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c : {int(TfrmComment::ColName), int(TfrmComment::ColLine), int(TfrmComment::ColText)})
                cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmComment::Register();
        TfrmSource::Register();
        db = qxtest::createDatabase(QStringLiteral("comment"));
        // check_function_bodies must be off before a_open is created: its comment never closes,
        // and the plpgsql validator would otherwise reject the body.
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA chk;"
            "SET check_function_bodies = off;"
            "CREATE FUNCTION chk.a_open() RETURNS int LANGUAGE plpgsql AS $$\nBEGIN\n  /* left open\n  RETURN 1;\nEND $$;"
            "CREATE FUNCTION chk.b_plain() RETURNS int LANGUAGE sql AS $$\nSELECT 1\n$$;"
            "CREATE FUNCTION chk.c_noted(x text) RETURNS text LANGUAGE sql AS $$\nSELECT '--' || x -- the note\n$$;"));
        main = std::make_unique<TfrmMain>();
        QVERIFY(sqltest::showMain(*main));
        session = sqltest::openSession(*main, db);
        session->show();
    }
    void cleanupTestCase()
    {
        if (session)
            session->close();
        // Deletions deferred by close() run here, while main still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }

    // Which lines count as comment lines.
    void scanner_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("dashes in a literal") << "SELECT '--x'\nFROM t" << QList<int>();
        QTest::newRow("comment after a literal") << "SELECT 'a' -- b\nFROM t" << QList<int>{1};
        QTest::newRow("quoted name") << "SELECT \"/*x\"\nFROM t" << QList<int>();
        // The lines holding the opening and closing marks count too, hence 2 to 4.
        QTest::newRow("block over lines") << "a\n/*\nb\n*/\nc" << QList<int>{2, 3, 4};
        QTest::newRow("nested block") << "/* a /* b */\nstill\n*/ x\ny" << QList<int>{1, 2, 3};
        // Unlike a quoted literal, a dollar-quoted body is scanned for comments.
        QTest::newRow("dollar body") << "AS $$\nBEGIN -- note\nEND $$" << QList<int>{2};
        QTest::newRow("literal over lines") << "SELECT 'a\n-- not\n' x" << QList<int>();
        QTest::newRow("line comment ends at the line") << "-- a\nb" << QList<int>{1};
    }
    void scanner()
    {
        QFETCH(QString, source);
        QFETCH(QList<int>, lines);
        QList<int> got;
        for (const comments::CommentLine &l : comments::commentLines(source))
            got << l.number;
        QCOMPARE(got, lines);
    }

    // From the object list: a function leaving a comment open does not
    // make the next function's lines comments; a function without comments
    // has its one row; a double click opens the source at the line; the
    // clipboard and the workbook get the rows.
    void fromTheObjectList()
    {
        TfrmComment *w = openOver(QStringLiteral("chk"), {QStringLiteral("a_open"), QStringLiteral("b_plain"),
                                                          QStringLiteral("c_noted")});
        QVERIFY(w);
        const QStringList got = rows(w->grdComment);
        QCOMPARE(got.size(), 5);
        QCOMPARE(got.at(0), QStringLiteral("a_open|6|  /* left open"));
        // The name appears only on a function's first row.
        QCOMPARE(got.at(1), QStringLiteral("|7|  RETURN 1;"));
        // The unclosed comment runs to the end of the definition, taking in the closing dollar
        // tag, and stops there.
        QCOMPARE(got.at(2), QStringLiteral("|8|END $function$"));
        QCOMPARE(got.at(3), QStringLiteral("b_plain|-|（コメントはありません）"));
        QCOMPARE(got.at(4), QStringLiteral("c_noted|5|SELECT '--' || x -- the note"));

        // double click: the source window at that line
        QVERIFY(qxtest::doubleClickItem(w->grdComment, w->grdComment->item(4, TfrmComment::ColText)));
        const auto sources = main->findChildren<TfrmSource *>();
        QCOMPARE(sources.size(), 1);
        int line = -1, col = -1;
        sources.first()->txtSource->getCursorPosition(&line, &col);
        QCOMPARE(line, 4);
        sources.first()->close();

        // These options are global and keep their values after this test.
        qxOption.PasteDialog = false;
        qxOption.PasteColumn = 0;
        QStringList messages;
        {
            // The responder answers dialogs only within this block; the export below installs its
            // own.
            qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
                messages << q.text;
                qxui::DialogAnswer a;
                a.button = QMessageBox::Ok;
                return a;
            });
            w->actCopy->trigger();
        }
        QCOMPARE(messages, QStringList{QStringLiteral("クリップボードに出力しました。")});
        const QStringList clip = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        // Five rows and one more piece, as a line break after the last row gives. Index 3 matches
        // the grid's row 3, so no heading line comes first.
        QCOMPARE(clip.size(), 6);
        QVERIFY2(clip.at(3).contains(QStringLiteral("\tb_plain\t")) && clip.at(3).endsWith(QStringLiteral("\t-\t（コメントはありません）")),
                 qPrintable(clip.at(3)));

        QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/comment.xlsx");
        {
            qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
                qxui::DialogAnswer a;
                // Only the save dialog needs a path; other requests just get Ok.
                if (q.kind == qxui::DialogKind::SaveFile)
                    a.paths = QStringList{path};
                a.button = QMessageBox::Ok;
                return a;
            });
            w->actExcel->trigger();
        }
        QProcess py;
        // Reads the file back with openpyxl, independently of the code that wrote it. Cells count
        // from 1 and row 1 holds the headings, so grid row 3 is sheet row 5.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
                                                       "print(ws.cell(1,2).value, ws.cell(5,2).value, ws.cell(5,5).value)"),
                  path});
        QVERIFY(py.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
                 QStringLiteral("プログラム名 b_plain （コメントはありません）"));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QX_TEST_MAIN(TestComment)
#include "tst_comment.moc"
