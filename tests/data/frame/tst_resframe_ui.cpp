/*
 * Calls the paste parser and drives two dialogs through their own widgets, comparing what comes
 * out with fixed expectations. Parsing and the picker's starting split take their cases from
 * tables that Qt Test feeds to the slot of the same name without _data. The memo test lets a
 * responder act as the user inside ShowWindow, while the picker tests build the dialog, fill it
 * and then click or type. Each slot makes its own objects, so none depends on another having run.
 */
#include "qxtest.h"
#include "qxclick.h"

#include "data/fieldlist/ffldlist.h"
#include "data/frame/fmemo.h"
#include "data/grid/qxdbgrid_paste.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"

#include <QListWidget>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QToolButton>

// The parts of the result frame that need no server: reading pasted text,
// the memo dialog and the column picker.
class TestResFrameUi : public QObject
{
    Q_OBJECT

private slots:
    // Pasted text as lines of values.
    void parsePasted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("lines");
        // Holds the values completed before a quote that never closes; parsePasted takes a
        // non-empty list to mean that hasUnfinished must be set.
        QTest::addColumn<QStringList>("unfinished");
        QTest::newRow("two lines, final CR LF") << "a\tb\r\nc\td\r\n"
                                                << QList<QStringList>{{"a", "b"}, {"c", "d"}} << QStringList();
        QTest::newRow("no final line break") << "a\tb\r\nc\td" << QList<QStringList>{{"a", "b"}, {"c", "d"}}
                                             << QStringList();
        QTest::newRow("LF alone ends a line") << "a\nb" << QList<QStringList>{{"a"}, {"b"}} << QStringList();
        QTest::newRow("empty values") << "\t\tx\r\n" << QList<QStringList>{{"", "", "x"}} << QStringList();
        // Inside quotes TAB and CR LF are content, so only the TAB between the two quoted values
        // separates, and the text is one line of two values.
        QTest::newRow("quoted TAB and CR LF") << "\"a\tb\"\t\"l1\r\nl2\"\r\n"
                                              << QList<QStringList>{{"a\tb", "l1\r\nl2"}} << QStringList();
        // A doubled quote gives one quote and keeps the value open, so the TAB after hi still
        // belongs to it; only the TAB before z separates.
        QTest::newRow("doubled quotes, TAB after them") << "\"say \"\"hi\"\"\tthere\"\tz"
                                                        << QList<QStringList>{{"say \"hi\"\tthere", "z"}} << QStringList();
        // A quote opens a quoted value only as its first character; here 5 comes first.
        QTest::newRow("quote inside a value is a character") << "5\" pipe\tx"
                                                             << QList<QStringList>{{"5\" pipe", "x"}} << QStringList();
        QTest::newRow("text after the closing quote ignored") << "\"a\"junk\tb"
                                                              << QList<QStringList>{{"a", "b"}} << QStringList();
        // The first line is complete. In the second, 3 was ended by its TAB and is kept as
        // unfinished, while the value with the open quote is dropped.
        QTest::newRow("unclosed quote") << "1\t2\r\n3\t\"open\tstill\r\nopen"
                                        << QList<QStringList>{{"1", "2"}} << QStringList{"3"};
    }

    void parsePasted()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, lines);
        QFETCH(QStringList, unfinished);
        const TPastedText p = ParsePastedText(text);
        QCOMPARE(QList<QStringList>(p.lines.begin(), p.lines.end()), lines);
        QCOMPARE(p.hasUnfinished, !unfinished.isEmpty());
        QCOMPARE(p.unfinished, unfinished);
    }

    void tabularText()
    {
        QVERIFY(!IsTabularText("abc"));
        QVERIFY(IsTabularText("a\tb"));
        // One line break is enough, even with a single value and no TAB.
        QVERIFY(IsTabularText("a\r\n"));
    }

    // The memo dialog: OK takes the text, Cancel leaves it; its place is kept.
    void memoDialog()
    {
        // The responder captures this by reference, so setting it to false later makes the same
        // responder press Cancel.
        bool ok = true;
        QString shown, title;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            auto *memo = qobject_cast<TfrmMemo *>(r.dialog);
            if (!memo)
                return a;
            title = memo->windowTitle();
            shown = memo->txtComment->text();
            memo->txtComment->setText("edited");
            // The size read back from the registry below is the one set here, before the button
            // closes the dialog.
            memo->resize(500, 300);
            (ok ? memo->btnOk : memo->btnCancel)->click();
            a.result = memo->result();
            return a;
        });
        QString text = "original";
        QCOMPARE(TfrmMemo::ShowWindow(text), 1);
        QCOMPARE(shown, QString("original"));
        QCOMPARE(title, QString("文字列の編集"));
        QCOMPARE(text, QString("edited"));
        ok = false;
        // Cancel is 2 here, not the 0 of QDialog::Rejected.
        QCOMPARE(TfrmMemo::ShowWindow(text), 2);
        QCOMPARE(text, QString("edited"));
        TqxRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly(qxRegistryKey + "\\GUI\\COMMENT"));
        // The fallback of 0 makes a missing value fail.
        QCOMPARE(reg.GetInteger("Width", 0), 500);
        QCOMPARE(reg.GetInteger("Height", 0), 300);
    }

    // The column picker: which side a column starts on, and where moved
    // names go.
    void fieldListSplit_data()
    {
        QTest::addColumn<QStringList>("fieldList");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("available");
        // The expected lists are worked out for these columns, which fieldListSplit repeats in its
        // call to Fill; change both together.
        const QStringList cols{"id", "Name", "note", "when"};
        QTest::newRow("some chosen, column order") << QStringList{"note", "id"} << QStringList{"id", "note"}
                                                   << QStringList{"Name", "when"};
        QTest::newRow("quoted mixed case") << QStringList{"\"Name\""} << QStringList{"Name"}
                                           << QStringList{"id", "note", "when"};
        QTest::newRow("unknown names dropped") << QStringList{"gone", "when"} << QStringList{"when"}
                                               << QStringList{"id", "Name", "note"};
        // Naming all the columns gives the same start as naming none: everything is available and
        // nothing chosen.
        QTest::newRow("all chosen starts empty") << cols << QStringList() << cols;
        QTest::newRow("none chosen") << QStringList() << QStringList() << cols;
    }

    void fieldListSplit()
    {
        QFETCH(QStringList, fieldList);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, available);
        TfrmFieldList dlg;
        dlg.Fill({"id", "Name", "note", "when"}, fieldList);
        QCOMPARE(dlg.Chosen(), chosen);
        QCOMPARE(dlg.Available(), available);
    }

    void fieldListMoves()
    {
        TfrmFieldList dlg;
        // With b chosen, lstAll holds a, c, d, e, so rows 1 and 3 are c and e.
        dlg.Fill({"a", "b", "c", "d", "e"}, {"b"});
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Two names chosen at once go to the end in list order.
        dlg.lstAll->item(3)->setSelected(true);   // e
        dlg.lstAll->item(1)->setSelected(true);   // c
        dlg.btnIns->click();
        QCOMPARE(dlg.Chosen(), (QStringList{"b", "c", "e"}));
        QCOMPARE(dlg.Available(), (QStringList{"a", "d"}));
        // Double-click and Delete move back; the other list grows at its end.
        QVERIFY(qxtest::doubleClickItem(dlg.lstSelect, dlg.lstSelect->item(0)));
        QCOMPARE(dlg.Available(), (QStringList{"a", "d", "b"}));
        // Whatever the double-click left selected would move along with e on Delete.
        dlg.lstSelect->clearSelection();
        dlg.lstSelect->item(1)->setSelected(true);   // e
        dlg.lstSelect->setFocus();
        QTest::keyClick(dlg.lstSelect, Qt::Key_Delete);
        QCOMPARE(dlg.Chosen(), (QStringList{"c"}));
        QCOMPARE(dlg.Available(), (QStringList{"a", "d", "b", "e"}));
        dlg.btnInsAll->click();
        QCOMPARE(dlg.Chosen(), (QStringList{"c", "a", "d", "b", "e"}));
        QVERIFY(dlg.Available().isEmpty());
        // The names come back in the order they had in the chosen list, not in the order given to
        // Fill.
        dlg.btnDelAll->click();
        QVERIFY(dlg.Chosen().isEmpty());
        QCOMPARE(dlg.Available(), (QStringList{"c", "a", "d", "b", "e"}));
    }

    // Column names that differ only in blanks read apart in both lists and
    // are handed back as the catalog has them.
    void fieldListShowsTwinsApart()
    {
        TfrmFieldList dlg;
        dlg.Fill({" a", "a", "a "}, {"a"});
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Asks the delegate for the text, because the quotes are put on for display only; Chosen
        // hands back the bare name.
        const auto painted = [](QListWidget *l) {
            QStringList out;
            const auto *d = qobject_cast<const QStyledItemDelegate *>(l->itemDelegate());
            for (int i = 0; i < l->count(); ++i)
                out << (d ? d->displayText(l->item(i)->data(Qt::DisplayRole), l->locale()) : l->item(i)->text());
            return out;
        };
        QCOMPARE(painted(dlg.lstAll), (QStringList{"\" a\"", "\"a \""}));
        QCOMPARE(painted(dlg.lstSelect), QStringList{"a"});
        QVERIFY(qxtest::doubleClickItem(dlg.lstAll, dlg.lstAll->item(1)));   // "a "
        QCOMPARE(dlg.Chosen(), (QStringList{"a", "a "}));
        QCOMPARE(painted(dlg.lstSelect), (QStringList{"a", "\"a \""}));
    }
};

QX_TEST_MAIN(TestResFrameUi)
#include "tst_resframe_ui.moc"
