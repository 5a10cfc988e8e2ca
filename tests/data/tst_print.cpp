/*
 * Records text pages through TfrmPrint's static functions, prints them to PDF files and compares
 * the words read back from those files with the input. Most tests follow one path: record() fills
 * the shared page store, print() runs a dialog over it and returns the file, and readPdf() turns
 * that file into pages of positioned words. The page store, the global printer, qxPrintOption and
 * prpEditor are shared by the tests, so initTestCase() has to choose the PDF printer and a known
 * font first. Tests for the page store, the dialog's controls and the preview use those objects
 * directly.
 */
#include "qxtest.h"

#include "data/fpreview.h"
#include "data/fprint.h"
#include "core/editor/qxsub_keys.h"
#include "core/options/qxsub_optrec.h"

#include "platform/print/qxprinter.h"
#include "platform/ui/qxdialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

// Pages are printed to PDF and read back with pdftotext.
class TestPrint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before use, so the first file is p1.pdf and a test that prints twice gets two
    // separate files.
    int m_file = 0;

    // Filled by a brace list in readPdf(), so the order of the members matters: text, top edge,
    // left edge, right edge. Only differences and ratios of the coordinates are used, never their
    // unit.
    struct Word {
        QString text;
        double y;
        double x = 0, xMax = 0;
    };
    using Page = QVector<Word>; // words of one page, top to bottom

    QString nextFile() { return m_dir.filePath(QStringLiteral("p%1.pdf").arg(++m_file)); }

    // Ends the recording on both paths: after a throwing body the exception goes on to the caller,
    // but the recording is not left open for the next test.
    static void record(const std::function<void()> &body)
    {
        TfrmPrint::BeginPrint();
        try {
            body();
        } catch (...) {
            TfrmPrint::EndPrint();
            throw;
        }
        TfrmPrint::EndPrint();
    }

    // Prints the recorded pages to a new PDF file through the dialog's own
    // printing, after `setup` has set the dialog's controls.
    QString print(const std::function<void(TfrmPrint &)> &setup = {})
    {
        const QString file = nextFile();
        // Set before the dialog exists and cleared after printing, because the printer object is
        // global. previewThenPrint() gets its file name through a save dialog instead.
        GlobalPrinter().SetOutputFileName(file);
        TfrmPrint dlg;
        dlg.SelectPrinter();
        dlg.LoadPrintOption();
        // Runs after LoadPrintOption(), which would overwrite the controls it sets, and before
        // ApplyPrinterSetting() and PrintPages(), which have to work with the changed controls.
        if (setup)
            setup(dlg);
        dlg.ApplyPrinterSetting();
        dlg.PrintPages();
        GlobalPrinter().SetOutputFileName(QString());
        return file;
    }

    // The words of every page with their vertical positions.
    static QVector<Page> readPdf(const QString &file)
    {
        QProcess p;
        // Needs pdftotext on the search path. With -bbox it writes XHTML holding a box for each
        // word, and the final "-" sends that to standard output instead of a file.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
        p.waitForFinished(60000);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        QVector<Page> pages;
        // Matches either the start of a page or a whole word. Groups 1 to 4 are xMin, yMin, xMax
        // and the text; for a page start they stay empty.
        static const QRegularExpression tag(
            QStringLiteral("<page |<word xMin=\"([^\"]*)\" yMin=\"([^\"]*)\" xMax=\"([^\"]*)\"[^>]*>([^<]*)</word>"));
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            // A page is added when its tag is met, not with its first word, so a blank page still
            // counts, as an empty list. Of the escaped characters only the ampersand is turned
            // back, so texts under test should keep clear of angle brackets.
            if (m.captured(0).startsWith(QLatin1String("<page")))
                pages.append(Page());
            else if (!pages.isEmpty())
                pages.last().append({m.captured(4).replace(QLatin1String("&amp;"), QLatin1String("&")),
                                     m.captured(2).toDouble(), m.captured(1).toDouble(), m.captured(3).toDouble()});
        }
        return pages;
    }

    static QStringList texts(const Page &page)
    {
        QStringList t;
        for (const Word &w : page)
            t << w.text;
        return t;
    }

    // The body words of a page: without the title (first) and number (last).
    static QStringList body(const Page &page)
    {
        QStringList t = texts(page);
        // Takes off one word at each end, so a title must be a single word for this to leave the
        // body alone. A blank page stays an empty list.
        if (t.size() >= 2) {
            t.removeFirst();
            t.removeLast();
        }
        return t;
    }

    // A blank page gives an empty string, which keeps the list as long as the number of pages.
    static QStringList numbers(const QVector<Page> &pages)
    {
        QStringList n;
        for (const Page &p : pages)
            n << (p.isEmpty() ? QString() : p.last().text);
        return n;
    }

    // Gives L0001, L0002 and so on. Without blanks each line comes back from the PDF as one word,
    // so the size of body() is the number of lines on the page.
    static QStringList lines(int count, const QString &prefix = QStringLiteral("L"))
    {
        QStringList l;
        for (int i = 1; i <= count; ++i)
            l << prefix + QString::number(i).rightJustified(4, u'0');
        return l;
    }

private slots:
    void initTestCase()
    {
        // Starts from default options, so the results do not hang on settings made elsewhere.
        qxPrintOption = TqxPrintOption();
        qxPrintOption.FontName = QStringLiteral("IPAGothic");
        qxPrintOption.FontSize = 10;
        // Takes the last printer in the list to be the PDF one; the next check stops the run if it
        // is not.
        GlobalPrinter().SetPrinterIndex(GlobalPrinter().Printers().size() - 1);
        QVERIFY(GlobalPrinter().IsPdf());
        GlobalPrinter().Refresh();
        QVERIFY(GlobalPrinter().DPI().height() >= 300);
    }

    void pageStoreStateErrors()
    {
        TqxPrintdata &pd = prtData();
        QVERIFY_THROWS_EXCEPTION(TqxPrintdataError, pd.NewPage());
        QVERIFY_THROWS_EXCEPTION(TqxPrintdataError, pd.EndDoc());
        QVERIFY_THROWS_EXCEPTION(TqxPrintdataError, pd.Canvas());
        pd.BeginDoc();
        QVERIFY_THROWS_EXCEPTION(TqxPrintdataError, pd.BeginDoc());
        // Pages cannot be fetched while the document is still open.
        QVERIFY_THROWS_EXCEPTION(TqxPrintdataError, pd.GetPage(0));
        // BeginDoc() has already opened a page, so one NewPage() makes two, with 0 and 1 as the
        // valid indexes.
        pd.NewPage();
        pd.EndDoc();
        QCOMPARE(pd.PageCount(), 2);
        pd.GetPage(1);
        QVERIFY_THROWS_EXCEPTION(TqxPrintdataError, pd.GetPage(2));
        QVERIFY_THROWS_EXCEPTION(TqxPrintdataError, pd.GetPage(-1));
    }

    // Every line printed once, in order; full pages hold the same number of
    // lines; each page carries the title above and its number below.
    void linesFlowOverPages()
    {
        const QStringList source = lines(250);
        record([&] { TfrmPrint::PrintSource(QStringLiteral("T1"), source, false); });
        const QVector<Page> pages = readPdf(print());
        QVERIFY(pages.size() >= 3);
        QStringList all;
        // Measured from the first page rather than fixed, since it depends on font, margins and
        // resolution.
        const int perPage = body(pages[0]).size();
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(texts(pages[i]).first(), QStringLiteral("T1"));
            QCOMPARE(pages[i].last().text, QString::number(i + 1));
            if (i + 1 < pages.size())
                QCOMPARE(body(pages[i]).size(), perPage);
            all += body(pages[i]);
        }
        QCOMPARE(all, source);
        // Division rounded up: with 60 lines to a page, (250 + 59) / 60 = 5 pages, the last one
        // holding 10 lines. One page too many, such as an empty last one, would fail here.
        QCOMPARE(pages.size(), (250 + perPage - 1) / perPage);
    }

    // A line longer than the rest of a page is split inside the line; even
    // a line longer than a whole page ends up on pages, not below one.
    void longLineBreaksInside()
    {
        QString longLine;
        for (int i = 1; i <= 3000; ++i)
            longLine += QStringLiteral("w%1 ").arg(i, 4, 10, QLatin1Char('0'));
        // The ten short lines make the long one start partway down the first page, and END shows
        // that printing goes on properly after it.
        const QStringList source = QStringList{lines(10)} << longLine << QStringLiteral("END");
        record([&] { TfrmPrint::PrintSource(QStringLiteral("T2"), source, false); });
        const QVector<Page> pages = readPdf(print());
        QVERIFY(pages.size() >= 3);
        QString joined;
        for (const Page &p : pages) {
            QCOMPARE(texts(p).first(), QStringLiteral("T2"));
            // Joined without separators, so it does not matter where the lines were broken, while
            // a lost, repeated or misplaced word still shows. The expected text loses its blanks
            // for the same reason.
            joined += body(p).join(QString());
        }
        QString expected = source.join(QString());
        expected.remove(u' ');
        QCOMPARE(joined, expected);
        QCOMPARE(numbers(pages).last(), QString::number(pages.size()));
    }

    // Empty lines at the start of the text are not printed: the first line
    // with text sits where it would without them.
    void leadingEmptyLinesDropped()
    {
        record([&] { TfrmPrint::PrintSource(QStringLiteral("T3"), {QString(), QString(), QStringLiteral("first"), QString(), QStringLiteral("second")}, false); });
        const QVector<Page> with = readPdf(print());
        record([&] { TfrmPrint::PrintSource(QStringLiteral("T3"), {QStringLiteral("first"), QString(), QStringLiteral("second")}, false); });
        const QVector<Page> without = readPdf(print());
        QCOMPARE(with.size(), 1);
        QCOMPARE(texts(with[0]), (QStringList{"T3", "first", "second", "1"}));
        // Equal heights show that the two leading empty lines took no space.
        QCOMPARE(with[0][1].y, without[0][1].y);
        QCOMPARE(with[0][2].y, without[0][2].y); // the inner empty line stays
        QVERIFY(with[0][2].y > with[0][1].y + 1);
    }

    // A recording without text still holds one page, and that page carries neither title nor
    // number.
    void emptyTextLeavesOneBlankPage()
    {
        record([&] { TfrmPrint::PrintSource(QStringLiteral("T4"), {}, true); });
        QCOMPARE(prtData().PageCount(), 1);
        const QVector<Page> pages = readPdf(print());
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].isEmpty());
    }

    // The flag is the last argument of PrintSource(): true starts the numbers at 1 again for the
    // text, false goes on from the text before it in the same recording.
    void numbering_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("restarted") << true << QStringList{"1", "2", "1", "2"};
        QTest::newRow("continued") << false << QStringList{"1", "2", "3", "4"};
    }

    void numbering()
    {
        QFETCH(bool, reset);
        QFETCH(QStringList, expected);
        // Two texts of just under two pages each.
        record([&] {
            TfrmPrint::PrintSource(QStringLiteral("A"), lines(1), reset);
        });
        // Finds how many lines fit on a page by printing 400 of them and counting those on the
        // first page.
        const int perPage = [&] {
            record([&] { TfrmPrint::PrintSource(QStringLiteral("A"), lines(400), reset); });
            return body(readPdf(print())[0]).size();
        }();
        // Replaces the pages recorded for measuring. Each text fills one page and puts three lines
        // on a second, so there are four pages whatever the font, and pages[2] is the first of
        // text B.
        record([&] {
            TfrmPrint::PrintSource(QStringLiteral("A"), lines(perPage + 3, QStringLiteral("A")), reset);
            TfrmPrint::PrintSource(QStringLiteral("B"), lines(perPage + 3, QStringLiteral("B")), reset);
        });
        const QVector<Page> pages = readPdf(print());
        QCOMPARE(numbers(pages), expected);
        QCOMPARE(texts(pages[2]).first(), QStringLiteral("B"));
        QCOMPARE(body(pages[2]).first(), QStringLiteral("B0001")); // a new page for each text
    }

    // The expected lists are for a recording of three pages. An empty bound leaves that end of the
    // range open, and a lower bound of 0 starts at the first page.
    void rangesAndCopies_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("from 2 to the end") << "2" << "" << 1 << false << QStringList{"2", "3"};
        QTest::newRow("from 0 to 1") << "0" << "1" << 1 << false << QStringList{"1"};
        QTest::newRow("collated copies") << "" << "" << 3 << true << QStringList{"1", "2", "3", "1", "2", "3", "1", "2", "3"};
        QTest::newRow("uncollated copies") << "" << "" << 2 << false << QStringList{"1", "1", "2", "2", "3", "3"};
        QTest::newRow("range and copies") << "2" << "2" << 2 << true << QStringList{"2", "2"};
    }

    void rangesAndCopies()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QStringList, expected);
        record([&] {
            // One page for each call, numbered 1 to 3 because the numbering is not restarted. The
            // number printed on a page therefore tells which recorded page it came from.
            for (int i = 0; i < 3; ++i)
                TfrmPrint::PrintSource(QStringLiteral("R"), {QStringLiteral("x")}, false);
        });
        const QVector<Page> pages = readPdf(print([&](TfrmPrint &d) {
            // With both bounds empty the range option stays off, so the whole recording is
            // printed.
            if (!from.isEmpty() || !to.isEmpty())
                d.rdoRangeSelect->setChecked(true);
            d.txtRangeFrom->setText(from);
            d.txtRangeTo->setText(to);
            d.txtCopies->setValue(copies);
            d.chkCollate->setChecked(collate);
        }));
        QCOMPARE(numbers(pages), expected);
    }

    void dialogControls()
    {
        TfrmPrint d;
        QVERIFY(!d.txtRangeFrom->isEnabled());
        d.rdoRangeSelect->setChecked(true);
        QVERIFY(d.txtRangeFrom->isEnabled() && d.txtRangeTo->isEnabled());
        // Collating has a meaning only from two copies on, so the box is enabled by the copy
        // count.
        QVERIFY(!d.chkCollate->isEnabled());
        d.txtCopies->setValue(2);
        QVERIFY(d.chkCollate->isEnabled());
        // Checks both directions: 33 goes from the options to the control, then 20 from the
        // control to the options. The 20 stays for the tests that follow, which compare positions
        // only within a page.
        qxPrintOption.MMTopMargin = 33;
        d.LoadPrintOption();
        QCOMPARE(d.txtTopMargin->value(), 33);
        d.txtTopMargin->setValue(20);
        d.SavePrintOption();
        QCOMPARE(qxPrintOption.MMTopMargin, 20);
    }

    void previewNavigationAndZoom()
    {
        record([&] { TfrmPrint::PrintSource(QStringLiteral("P"), lines(300), false); });
        const int count = prtData().PageCount();
        QVERIFY(count >= 2);
        TfrmPreview pv;
        pv.ShowPage();
        QVERIFY(!pv.actPrevPage->isEnabled());
        QVERIFY(pv.actNextPage->isEnabled());
        // Triggers the action count + 1 times where count - 1 would reach the end; with 5 pages
        // that is 6 instead of 4. The surplus must leave the preview on the last page, which
        // Page() counts from 1.
        for (int i = 1; i < count + 2; ++i)
            pv.actNextPage->trigger();
        QCOMPARE(pv.Page(), count);
        QVERIFY(!pv.actNextPage->isEnabled());
        // The width at the starting rate. The check for twice this width at rate 2.0 takes the
        // preview to open at 1.0, and allows 2 pixels for rounding.
        const int w1 = pv.imgPreview->pixmap().width();
        for (int i = 0; i < 10; ++i)
            pv.actZoomUp->trigger();
        QCOMPARE(pv.Rate(), 2.0);
        QVERIFY(!pv.actZoomUp->isEnabled());
        QVERIFY(qAbs(pv.imgPreview->pixmap().width() - 2 * w1) <= 2);
        // Ten steps are more than the way from the upper limit to the lower one, so the rate has
        // to stop at 0.5.
        for (int i = 0; i < 10; ++i)
            pv.actZoomDown->trigger();
        QCOMPARE(pv.Rate(), 0.5);
        QVERIFY(!pv.actZoomDown->isEnabled());
    }

    // Preview first, Print from the preview back to the dialog, then print:
    // the pages are recorded again for the print.
    void previewThenPrint()
    {
        int recorded = 0;
        int dialogs = 0;
        const QString file = nextFile();
        // Stands in for the user in the whole sequence: the print dialog opens and Preview is
        // clicked, the preview opens and its print action is triggered, the print dialog opens
        // again and OK is clicked, and the request for a file name gets the path that is read back
        // below.
        qxui::ScopedResponder responder([&](const qxui::DialogRequest &req) {
            qxui::DialogAnswer a;
            if (req.kind == qxui::DialogKind::SaveFile) {
                a.paths = QStringList{file};
                return a;
            }
            if (auto *dlg = qobject_cast<TfrmPrint *>(req.dialog)) {
                ++dialogs;
                (dialogs == 1 ? dlg->btnPreview : dlg->btnOk)->click();
                // The click has already set the dialog's result; handing it back lets ShowWindow()
                // go on as if the dialog had been closed by hand.
                a.result = dlg->result();
            } else if (auto *pv = qobject_cast<TfrmPreview *>(req.dialog)) {
                pv->actPrint->trigger();
                a.result = pv->result();
            }
            return a;
        });
        TfrmPrint::ShowWindow(QStringLiteral("P2"), [&] {
            ++recorded;
            record([&] { TfrmPrint::PrintSource(QStringLiteral("P2"), {QStringLiteral("only")}, true); });
        });
        QCOMPARE(dialogs, 2);
        // Once for the preview and once for the print; the single page below shows that the second
        // recording replaced the first instead of adding to it.
        QCOMPARE(recorded, 2);
        const QVector<Page> pages = readPdf(file);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(texts(pages[0]), (QStringList{"P2", "only", "1"}));
    }

    // A tab moves to the next multiple of the SQL editor's tab width, in
    // characters of the print font, at the printer's resolution; it never
    // breaks the line.
    void tabsExpandToTheEditorTabWidth_data()
    {
        QTest::addColumn<int>("tabWidth");
        // The words before the tabs have 1, 3 and 9 letters. At width 4 the next stops are 4, 4
        // and 12, at width 8 they are 8, 8 and 16.
        QTest::addColumn<QList<int>>("columns"); // where the word after the tab starts
        QTest::newRow("4") << 4 << QList<int>{4, 4, 12};
        QTest::newRow("8") << 8 << QList<int>{8, 8, 16};
    }
    void tabsExpandToTheEditorTabWidth()
    {
        QFETCH(int, tabWidth);
        QFETCH(QList<int>, columns);
        const int saved = prpEditor.TabSpaceCount;
        prpEditor.TabSpaceCount = tabWidth;
        qxPrintOption.FontName = QStringLiteral("IPAGothic"); // fixed pitch for the letters
        record([&] {
            TfrmPrint::PrintSource(QStringLiteral("T"),
                                   {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("A\tx1"), QStringLiteral("ABC\tx2"),
                                    QStringLiteral("ABCDEFGHI\tx3")},
                                   true);
        });
        // The width is needed only while recording, so the editor's shared setting is put back
        // before the pages are printed.
        prpEditor.TabSpaceCount = saved;
        const QVector<Page> pages = readPdf(print());
        QCOMPARE(pages.size(), 1);
        const Page &p = pages[0];
        QCOMPARE(texts(p), (QStringList{"T", "ABCDEFGHIJ", "A", "x1", "ABC", "x2", "ABCDEFGHI", "x3", "1"}));
        // The line of ten letters is the ruler: its left edge is column 0 and a tenth of its width
        // is one column.
        const double left = p[1].x, cw = (p[1].xMax - p[1].x) / 10;
        for (int i = 0; i < 3; ++i) {
            // After the title and the ruler the words come in pairs: for i = 2 these are p[6],
            // ABCDEFGHI, and p[7], x3.
            const Word &before = p[2 + 2 * i], &after = p[3 + 2 * i];
            QVERIFY2(qAbs(before.y - after.y) < 1, "the tab broke the line");
            // With a left edge of 50 and columns 5 wide, a word starting at 110 is at column 12.
            // The tolerance of 0.3 takes up rounding but not a shift by a whole column.
            const double column = (after.x - left) / cw;
            QVERIFY2(qAbs(column - columns[i]) < 0.3,
                     qPrintable(QStringLiteral("x%1 at column %2").arg(i + 1).arg(column)));
        }
    }

    // A font name stored empty prints in the default print font.
    void emptyFontNameFallsBack()
    {
        qxPrintOption.FontName.clear();
        record([&] { TfrmPrint::PrintSource(QStringLiteral("T"), {QStringLiteral("plain text")}, true); });
        const QVector<Page> pages = readPdf(print());
        qxPrintOption.FontName = QStringLiteral("IPAGothic");
        QCOMPARE(texts(pages[0]), (QStringList{"T", "plain", "text", "1"}));
        TfrmPrint d;
        // The dialog is loaded from an empty name and then saved; the save must not store the
        // empty name back.
        qxPrintOption.FontName.clear();
        d.LoadPrintOption();
        qxPrintOption.FontName = QStringLiteral("IPAGothic");
        d.SavePrintOption();
        QVERIFY(!qxPrintOption.FontName.isEmpty());
    }

    // The dialog offers no help button while the program has no help.
    void noHelpButtonWithoutHelp()
    {
        TfrmPrint d;
        // A child of a hidden window counts as not visible, so the check on the help button means
        // something only once the dialog is shown. The visible OK button confirms that it is.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!d.btnHelp->isVisible());
        QVERIFY(d.btnOk->isVisible());
    }

    // Covers a title and text outside ASCII. The tab leaves a gap wide enough for the two parts of
    // the line to come back as separate words.
    void japaneseText()
    {
        record([&] { TfrmPrint::PrintSource(QStringLiteral("表定義"), {QStringLiteral("列\t名前")}, true); });
        const QVector<Page> pages = readPdf(print());
        QCOMPARE(texts(pages[0]), (QStringList{"表定義", "列", "名前", "1"}));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source and not in
// a header.
QX_TEST_MAIN(TestPrint)
#include "tst_print.moc"
