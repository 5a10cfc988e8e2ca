/*
 * Tests a list view, a tree view and a status bar by calling their methods and by sending real
 * mouse, key and status tip events. The list tests follow rows through sorting, selecting,
 * deleting and editing, and compare what the items report with what the model or the selection
 * model holds, because the view paints from those. Two helpers turn a list into plain strings in
 * row order, so that a whole list can be compared at once. The tree tests cover searching, extra
 * columns, clicks and scrolling, and the last test checks that action hints stay out of the status
 * bar.
 */
#include "qxtest.h"
#include "qxclick.h"

#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"

#include <QAction>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QStatusTipEvent>

#include <algorithm>
#include <vector>

namespace {

// Returns the captions in current row order, which makes the result of a sort directly comparable.
QStringList captions(const TqxListView &lv)
{
    QStringList out;
    for (int i = 0; i < lv.ItemCount(); ++i)
        out.append(lv.Item(i)->Caption());
    return out;
}

// Every row as "caption|sub item|...", read through the items and checked
// against what the view paints (the model's texts).
QStringList rowTexts(const TqxListView &lv)
{
    QStringList out;
    for (int i = 0; i < lv.ItemCount(); ++i) {
        const TqxListItem *it = lv.Item(i);
        // A row without sub items gives its caption alone, while empty sub items in the middle
        // show up as adjacent bars.
        out.append((QStringList{it->Caption()} + it->SubItems()).join(QLatin1Char('|')));
        for (int c = 0; c < lv.model()->columnCount(); ++c) {
            const QString shown = lv.model()->index(i, c).data().toString();
            // Column 0 shows the caption and column c shows sub item c - 1. A mismatch adds an
            // extra line, so the caller's comparison fails and names the cell and the text found
            // there.
            if (shown != (c == 0 ? it->Caption() : it->SubItem(c - 1)))
                out.append(QStringLiteral("painted %1/%2 as %3").arg(i).arg(c).arg(shown));
        }
    }
    return out;
}

} // namespace

// Each test builds its own controls, so no list or tree state passes from one test to the next.
class TestComCtrls : public QObject
{
    Q_OBJECT
private slots:
    // The header click cycle: the caption column starts ascending, so its
    // first click sorts descending; another column starts ascending.
    void columnClickCycle()
    {
        TqxListView lv;
        lv.AddColumn(QStringLiteral("名前"));
        lv.AddColumn(QStringLiteral("種類"));
        lv.AddItem(QStringLiteral("b"), {QStringLiteral("y")});
        lv.AddItem(QStringLiteral("a"), {QStringLiteral("z")});
        lv.AddItem(QStringLiteral("c"), {QStringLiteral("x")});
        QList<int> clicked;
        lv.OnColumnClick = [&](TqxListView *, int col) {
            // The list is already sorted when the handler runs.
            clicked.append(col);
        };
        // The sort ID is the column number counted from 1, with its sign as the direction: 1 is
        // the caption column ascending, -1 the same column descending, 2 the second column
        // ascending.
        QCOMPARE(lv.SortID(), 1);
        lv.ColumnClick(0);
        QCOMPARE(lv.SortID(), -1);
        QCOMPARE(captions(lv), (QStringList{"c", "b", "a"}));
        lv.ColumnClick(0);
        QCOMPARE(captions(lv), (QStringList{"a", "b", "c"}));
        // Moving to another column starts ascending whatever the direction was before. The second
        // column then reads x, y, z, which belongs to c, b, a.
        lv.ColumnClick(1);
        QCOMPARE(lv.SortID(), 2);
        QCOMPARE(captions(lv), (QStringList{"c", "b", "a"}));
        QCOMPARE(clicked, (QList<int>{0, 0, 1}));
    }

    void numericCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // Compared as texts, "950" would come after "1,200"; the expected -1 holds only when the
        // separator is skipped and the values 950 and 1200 are compared.
        QTest::newRow("thousands separator") << "950" << "1,200" << -1;
        QTest::newRow("not a number is 0") << "abc" << "0.5" << -1;
        QTest::newRow("not a number equals 0") << "abc" << "0" << 0;
        // The values differ by 0.003, less than the hundredth that counts as a difference.
        QTest::newRow("below a hundredth is equal") << "1.001" << "1.004" << 0;
        QTest::newRow("a hundredth apart") << "1.00" << "1.01" << -1;
        QTest::newRow("negative") << "-5" << "3" << -1;
        // The difference does not fit in a 32-bit int, so the sign must be settled before any
        // narrowing.
        QTest::newRow("beyond int range keeps order") << "90000000000" << "1" << 1;
        QTest::newRow("empty") << "" << "2" << -1;
        QTest::newRow("surrounding blanks") << " 12 " << "11" << 1;
        QTest::newRow("plus sign") << "+3" << "2" << 1;
        QTest::newRow("leading point") << ".5" << "0.4" << 1;
        QTest::newRow("exponent") << "1e3" << "999" << 1;
        // Read as 12 this would be greater than 1; counted as 0 it is smaller. The next row works
        // the same way, since a reading that stopped at 1.2 would also be greater than 1.
        QTest::newRow("full-width digits are not a number") << "１２" << "1" << -1;
        QTest::newRow("two points are not a number") << "1.2.3" << "1" << -1;
    }
    void numericCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        TqxListView lv;
        lv.AddColumn(QStringLiteral("名前"));
        // Right alignment is what makes the column compare as numbers; with left alignment the
        // same texts compare as texts.
        lv.AddColumn(QStringLiteral("行数"), 50, Qt::AlignRight);
        TqxListItem *x = lv.AddItem(QStringLiteral("x"), {a});
        TqxListItem *y = lv.AddItem(QStringLiteral("y"), {b});
        lv.setSortID(2);
        const int c = lv.CompareItems(x, y);
        // Just the sign of the result matters, so it is reduced to -1, 0 or 1 before the
        // comparison.
        QCOMPARE(c > 0 ? 1 : c < 0 ? -1 : 0, sign);
        // A negative sort ID turns the sign around, and equal values stay equal because -0 is 0.
        lv.setSortID(-2);
        const int d = lv.CompareItems(x, y);
        QCOMPARE(d > 0 ? 1 : d < 0 ? -1 : 0, -sign);
    }

    void numericSortAndHandler()
    {
        TqxListView lv;
        lv.AddColumn(QStringLiteral("名前"));
        lv.AddColumn(QStringLiteral("サイズ"), 50, Qt::AlignRight);
        lv.AddItem(QStringLiteral("big"), {QStringLiteral("1,200")});
        lv.AddItem(QStringLiteral("small"), {QStringLiteral("950")});
        // A missing sub item sorts like 0, so this row comes before 950 and 1,200.
        lv.AddItem(QStringLiteral("none"), {});
        lv.ColumnClick(1);
        QCOMPARE(captions(lv), (QStringList{"none", "small", "big"}));
        // A text column compares texts: "1,200" < "950".
        lv.setColumnAlignment(1, Qt::AlignLeft);
        lv.setSortID(2);
        lv.Sort();
        QCOMPARE(captions(lv), (QStringList{"none", "big", "small"}));
        // The user's handler sees the list's result and may override it.
        lv.OnCompare = [](TqxListView *, TqxListItem *a, TqxListItem *b, int &c) {
            c = -QString::compare(a->Caption(), b->Caption());
        };
        lv.Sort();
        QCOMPARE(captions(lv), (QStringList{"small", "none", "big"}));
        // Out-of-range sort key: the list compares nothing, items stay put.
        lv.OnCompare = nullptr;
        // There are two columns, so key 7 names none of them. Sorting by either real column would
        // move rows, so an unchanged order shows that equal items keep their places.
        lv.setSortID(7);
        lv.Sort();
        QCOMPARE(captions(lv), (QStringList{"small", "none", "big"}));
    }

    // Sorting keeps the selection and the item identities.
    void sortKeepsSelection()
    {
        TqxListView lv;
        lv.setMultiSelect(true);
        lv.AddColumn(QStringLiteral("名前"));
        TqxListItem *b = lv.AddItem(QStringLiteral("b"));
        lv.AddItem(QStringLiteral("c"));
        TqxListItem *a = lv.AddItem(QStringLiteral("a"));
        b->setSelected(true);
        // The default key is the caption ascending, so b, c, a becomes a, b, c: b moves from row 0
        // to row 1 and a from row 2 to row 0, while the item pointers stay valid.
        lv.Sort();
        QCOMPARE(b->Index(), 1);
        QCOMPARE(a->Index(), 0);
        QVERIFY(b->Selected());
        QCOMPARE(lv.SelCount(), 1);
        QCOMPARE(lv.Selected(), b);
    }

    // Rows selected and deselected one range at a time (the way clicks and
    // per-item code select them) in a long list: every shape must finish
    // quickly (a selection that merged each new range with all the ranges
    // before it took minutes here), report only what changed, and leave the
    // view's selection equal to the list's.
    void selectRangesOneAtATime_data()
    {
        QTest::addColumn<int>("step");     // rows from one range's start to the next
        QTest::addColumn<int>("width");    // rows per range
        QTest::addColumn<bool>("backwards");
        QTest::newRow("every row") << 1 << 1 << false;
        QTest::newRow("every other row") << 2 << 1 << false;
        // Selects rows 0 to 2, 5 to 7 and so on, which makes 24000 blocks and 72000 rows.
        QTest::newRow("blocks of three with gaps") << 5 << 3 << false;
        QTest::newRow("every other row from the end") << 2 << 1 << true;
        // Rows 0 to 2, then 2 to 4: neighbouring ranges share a row, which must be counted and
        // reported once.
        QTest::newRow("overlapping ranges") << 2 << 3 << false;
    }
    void selectRangesOneAtATime()
    {
        QFETCH(int, step);
        QFETCH(int, width);
        QFETCH(bool, backwards);
        const int n = 120000;
        TqxListView lv;
        lv.setMultiSelect(true);
        lv.AddColumn(QStringLiteral("名前"));
        lv.AddColumn(QStringLiteral("種類"));
        lv.BeginUpdate();
        for (int i = 0; i < n; ++i)
            lv.AddItem(QStringLiteral("t%1").arg(i), {QStringLiteral("TABLE")});
        lv.EndUpdate();
        QItemSelectionModel *sm = lv.selectionModel();
        // Running totals of the rows that the selection model announces as newly selected and
        // newly deselected.
        qint64 reportedOn = 0, reportedOff = 0;
        // Adds up range heights, which counts each row once as long as a reported range spans the
        // full width of its rows.
        auto rowsOf = [](const QItemSelection &sel) {
            qint64 r = 0;
            for (const QItemSelectionRange &range : sel)
                r += range.height();
            return r;
        };
        connect(sm, &QItemSelectionModel::selectionChanged, &lv,
                [&](const QItemSelection &on, const QItemSelection &off) {
                    reportedOn += rowsOf(on);
                    reportedOff += rowsOf(off);
                });
        std::vector<int> starts;
        for (int top = 0; top < n; top += step)
            starts.push_back(top);
        if (backwards)
            std::reverse(starts.begin(), starts.end());
        auto range = [&](int top) {
            // The end is cut to the last row: with overlapping ranges the last start is 119998,
            // and 119998 + 3 would reach past row 119999. Column 1 is the last column, so the
            // range covers whole rows.
            return QItemSelection(lv.model()->index(top, 0), lv.model()->index(std::min(top + width, n) - 1, 1));
        };
        for (int top : starts)
            sm->select(range(top), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // An independent record of the expected rows, built without the selection model. A row
        // covered by two ranges is still one true entry.
        std::vector<bool> want(size_t(n), false);
        for (int top : starts)
            for (int r = top; r < std::min(top + width, n); ++r)
                want[size_t(r)] = true;
        const int wanted = int(std::count(want.begin(), want.end(), true));
        QCOMPARE(lv.SelCount(), wanted);
        // With overlapping ranges the heights add up to 179999 but only 120000 rows change, so a
        // row that is already selected must not be announced again.
        QCOMPARE(reportedOn, qint64(wanted));
        const QList<TqxListItem *> items = lv.SelectedItems();
        QCOMPARE(items.size(), wanted);
        for (TqxListItem *i : items)
            QVERIFY2(want[size_t(i->Index())], qPrintable(i->Caption()));
        // The per-item answer has to agree with the bulk list, for rows that are selected as well
        // as for rows in a gap.
        QCOMPARE(lv.Item(n - 1)->Selected(), bool(want[size_t(n - 1)]));
        QCOMPARE(lv.Item(1)->Selected(), bool(want[1]));
        // The view paints from its selection model's ranges: the same rows.
        QCoreApplication::processEvents();
        // Samples both ends and the middle instead of asking for all 120000 rows.
        for (int r : {0, 1, 2, 3, 4, 5, n / 2, n / 2 + 1, n - 2, n - 1})
            QCOMPARE(sm->isRowSelected(r, QModelIndex()), bool(want[size_t(r)]));

        // And back, one range at a time.
        for (int top : starts)
            sm->select(range(top), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        // Deselecting the same ranges must bring the count back to zero, and a row in two ranges
        // is reported as leaving just once.
        QCOMPARE(lv.SelCount(), 0);
        QCOMPARE(reportedOff, qint64(wanted));
        QVERIFY(!lv.Selected());
        QCoreApplication::processEvents();
        QVERIFY(!sm->hasSelection());
    }

    // The user's way: Ctrl+click adds and takes away single rows, Shift+click
    // a range from the anchor; a plain click leaves only its row. The rows
    // deleted and inserted afterwards keep the selection on the same items.
    void clickSelection()
    {
        TqxListView lv;
        lv.setMultiSelect(true);
        lv.AddColumn(QStringLiteral("名前"), 200);
        for (int i = 0; i < 12; ++i)
            lv.AddItem(QStringLiteral("r%1").arg(i));
        lv.resize(300, 400);
        lv.show();
        // The clicks need rows that are laid out on screen, so wait until the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&lv));
        auto click = [&](int row, Qt::KeyboardModifiers mods) {
            QVERIFY(qxtest::clickCell(&lv, lv.model()->index(row, 0), mods));
        };
        // Reads the captions in list order, not in the order the rows were clicked.
        auto selected = [&] {
            QStringList out;
            for (TqxListItem *i : lv.SelectedItems())
                out << i->Caption();
            return out;
        };
        click(1, Qt::NoModifier);
        click(3, Qt::ControlModifier);
        click(5, Qt::ControlModifier);
        QCOMPARE(selected(), (QStringList{"r1", "r3", "r5"}));
        click(3, Qt::ControlModifier);   // the view reads the row as selected: Ctrl+click takes it away
        QCOMPARE(selected(), (QStringList{"r1", "r5"}));
        // The anchor is row 3, from the last Ctrl+click, even though that click took the row away.
        // Rows 3 to 8 are added, and Ctrl keeps r1.
        click(8, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(selected(), (QStringList{"r1", "r3", "r4", "r5", "r6", "r7", "r8"}));
        // Deleting r4 moves the rows below it up by one; the selection has to move along with its
        // items.
        lv.DeleteItem(lv.Item(4));
        QCOMPARE(selected(), (QStringList{"r1", "r3", "r5", "r6", "r7", "r8"}));
        // Inserting at the top moves all the old rows down by one, and the new row itself is not
        // selected.
        lv.InsertItem(0)->setCaption(QStringLiteral("new"));
        QCOMPARE(selected(), (QStringList{"r1", "r3", "r5", "r6", "r7", "r8"}));
        QCOMPARE(lv.SelCount(), 6);
        // One row went and one came above this position, so row 10 holds r10 again.
        click(10, Qt::NoModifier);
        QCOMPARE(selected(), (QStringList{"r10"}));
        lv.clearSelection();
        QCOMPARE(lv.SelCount(), 0);
        QVERIFY(!lv.Item(10)->Selected());
    }

    // Rows picked as a range with Shift (a key, a click) stay selected when
    // the program takes single rows out of the selection afterwards (a run
    // over the rows deselects the rows it has done, one by one or together).
    void rangeKeptWhenRowsLeave_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Shift+End") << true;
        QTest::newRow("Shift+click") << false;
    }
    void rangeKeptWhenRowsLeave()
    {
        QFETCH(bool, byKey);
        TqxListView lv;
        lv.setMultiSelect(true);
        lv.AddColumn(QStringLiteral("名前"), 200);
        for (int i = 0; i < 8; ++i)
            lv.AddItem(QStringLiteral("r%1").arg(i));
        lv.resize(300, 400);
        lv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lv));
        // The plain click sets the anchor at row 1; extending to row 7 then selects seven rows.
        QVERIFY(qxtest::clickCell(&lv, lv.model()->index(1, 0)));
        if (byKey)
            QTest::keyClick(&lv, Qt::Key_End, Qt::ShiftModifier);
        else
            QVERIFY(qxtest::clickCell(&lv, lv.model()->index(7, 0), Qt::ShiftModifier));
        QCOMPARE(lv.SelCount(), 7);
        // Takes out one row through the item and two in a single call, so both ways of leaving the
        // range are covered.
        lv.Item(1)->setSelected(false);
        lv.DeselectItems({lv.Item(2), lv.Item(3)});
        QStringList selected;
        for (TqxListItem *i : lv.SelectedItems())
            selected << i->Caption();
        QCOMPARE(selected, (QStringList{"r4", "r5", "r6", "r7"}));
        // what the view paints agrees
        QCoreApplication::processEvents();
        // Rows 1 to 3 have left and row 0 was never in the range, so exactly rows 4 to 7 remain.
        for (int r = 0; r < 8; ++r)
            QCOMPARE(lv.selectionModel()->isRowSelected(r, QModelIndex()), r >= 4);
    }

    void copySelectedCaptions()
    {
        TqxListView lv;
        lv.setMultiSelect(true);
        lv.AddColumn(QStringLiteral("名前"));
        for (const char *s : {"emp", "dept", "bonus", "salgrade"})
            lv.AddItem(QString::fromLatin1(s));
        // Known text is put on the clipboard first, to show that copying with nothing selected
        // leaves it alone.
        QApplication::clipboard()->setText(QStringLiteral("unchanged"));
        lv.copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("unchanged"));
        // The rows are selected out of order on purpose, so that the copied text reveals which
        // order is used.
        lv.Item(3)->setSelected(true);
        lv.Item(0)->setSelected(true);
        lv.Item(2)->setSelected(true);
        lv.copy();
        // List order, CR LF between, none after the last.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("emp\r\nbonus\r\nsalgrade"));
    }

    void selectAll()
    {
        TqxListView lv;
        lv.AddColumn(QStringLiteral("名前"));
        for (int i = 0; i < 5; ++i)
            lv.AddItem(QString::number(i));
        // Without multi-select, selecting all does nothing, not even to a single row.
        lv.selectAll();
        QCOMPARE(lv.SelCount(), 0);
        lv.setMultiSelect(true);
        lv.selectAll();
        QCOMPARE(lv.SelCount(), 5);
        QCOMPARE(lv.SelectedItems().size(), 5);
    }

    // Bulk filling inside an update bracket and deleting rows on the way.
    void bulkFillAndDelete()
    {
        TqxListView lv;
        lv.setMultiSelect(true);
        lv.AddColumn(QStringLiteral("名前"));
        lv.AddColumn(QStringLiteral("OID"), 50, Qt::AlignRight);
        lv.BeginUpdate();
        // The numbers run against the names: t0 gets 20000 and t19999 gets 1, so sorting by the
        // second column reverses the whole list.
        for (int i = 0; i < 20000; ++i)
            lv.AddItem(QStringLiteral("t%1").arg(i), {QString::number(20000 - i)});
        lv.setSortID(2);
        lv.Sort();
        lv.EndUpdate();
        QCOMPARE(lv.model()->rowCount(), 20000);
        QCOMPARE(lv.Item(0)->Caption(), QStringLiteral("t19999"));
        QCOMPARE(lv.Item(19999)->Index(), 19999);
        // After the sort, row i holds number i + 1, so rows 5 and 7 are t19994 and t19992.
        lv.Item(5)->setSelected(true);
        lv.Item(7)->setSelected(true);
        // The selection is read afresh each time because the deleted item is gone. The loop ends
        // only if a deletion does not select another row in its place.
        for (TqxListItem *i = lv.Selected(); i; i = lv.Selected())
            lv.DeleteItem(i);
        QCOMPARE(lv.ItemCount(), 19998);
        QCOMPARE(lv.model()->rowCount(), 19998);
        // With t19994 gone, t19993 and its number 7 move up to row 5; the other deleted row was
        // below it.
        QCOMPARE(lv.Item(5)->Caption(), QStringLiteral("t19993"));
        QCOMPARE(lv.model()->index(5, 1).data().toString(), QStringLiteral("7"));
    }

    // A list keeps each distinct text once for all its rows: a change to one
    // row (a text that others show too, more sub items, a new caption) never
    // shows in another, texts set over and over stay right when the list
    // gives back the space of the old ones, and a row added where one was
    // deleted starts empty.
    void rowTextsKeptApart_data()
    {
        // The number picks the case of the switch in the test, and rows is the whole expected list
        // after that edit.
        QTest::addColumn<int>("edit");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("text the other rows share") << 0 << QStringList{"a|public|TABLE", "b|other|TABLE", "c|public|TABLE"};
        // Writing sub item 4 when there are two fills 2 and 3 with empty texts, hence the three
        // bars before far.
        QTest::newRow("middle row grows") << 1 << QStringList{"a|public|TABLE", "b|public|TABLE|||far", "c|public|TABLE"};
        QTest::newRow("middle row given more sub items")
            << 2 << QStringList{"a|public|TABLE", "b|p|q|r", "c|public|TABLE"};
        // Row 0 takes the caption that row 2 has, then row 2 is renamed; row 0 must keep its c.
        QTest::newRow("captions alike, then one renamed") << 3 << QStringList{"c|public|TABLE", "b|public|TABLE", "z|public|TABLE"};
        // The last three rounds are 29997, 29998 and 29999. They fall on rows 0, 1 and 2, and the
        // middle one has remainder 1 and so gets the extra x.
        QTest::newRow("rows rewritten over and over")
            << 4 << QStringList{"a|public|29997", "b|public|29998|x", "c|public|29999"};
        QTest::newRow("row added after a delete") << 5 << QStringList{"a|public|TABLE", "c|public|TABLE", "|||new"};
    }
    void rowTextsKeptApart()
    {
        QFETCH(int, edit);
        QFETCH(QStringList, rows);
        TqxListView lv;
        // Six columns give sub item 4 a column of its own, so the painted text can be checked too.
        for (const char *c : {"名前", "スキーマ", "タイプ", "4", "5", "6"})
            lv.AddColumn(QString::fromUtf8(c));
        int data = 0;
        for (const char *c : {"a", "b", "c"}) {
            TqxListItem *it = lv.AddItem(QString::fromLatin1(c), {QStringLiteral("public"), QStringLiteral("TABLE")}, 45);
            // The address of data is just a non-null marker. A row added after a delete must show
            // null and image index -1, not what the deleted row had.
            it->setData(&data);
        }
        switch (edit) {
        case 0:
            lv.Item(1)->setSubItem(0, QStringLiteral("other"));
            break;
        case 1:
            lv.Item(1)->setSubItem(4, QStringLiteral("far"));
            break;
        case 2:
            lv.Item(1)->setSubItems({QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")});
            break;
        case 3:
            lv.Item(0)->setCaption(QStringLiteral("c"));
            lv.Item(2)->setCaption(QStringLiteral("z"));
            break;
        case 4:
            // Each row in turn shrinks and grows again past the cells of the
            // row written before it, with a text never seen before.
            for (int k = 0; k < 30000; ++k) {
                QStringList sub{QStringLiteral("public"), QString::number(k)};
                if (k % 3 == 1)
                    sub << QStringLiteral("x");
                // Shrinks the row to one sub item first, so that the next call has to make it grow
                // again.
                lv.Item(k % 3)->setSubItems({QStringLiteral("public")});
                lv.Item(k % 3)->setSubItems(sub);
            }
            break;
        case 5: {
            lv.DeleteItem(lv.Item(1));
            TqxListItem *it = lv.AddItem();
            QCOMPARE(it->Data(), nullptr);
            QCOMPARE(it->ImageIndex(), -1);
            QCOMPARE(it->SubItems(), QStringList());
            it->setSubItem(2, QStringLiteral("new"));
            break;
        }
        }
        QCOMPARE(rowTexts(lv), rows);
    }

    void renameThroughEditHandlers()
    {
        TqxListView lv;
        lv.AddColumn(QStringLiteral("名前"));
        TqxListItem *it = lv.AddItem(QStringLiteral("old"));
        bool allow = false;
        // The handler decides through its last argument whether editing may start; allow is
        // captured by reference, so changing it later takes effect.
        lv.OnEditing = [&](TqxListView *, TqxListItem *, bool &a) { a = allow; };
        // The text can still be changed before it is stored: typing new gives the caption NEW.
        lv.OnEdited = [](TqxListView *, TqxListItem *, QString &s) { s = s.toUpper(); };
        lv.show();
        it->EditCaption();
        QVERIFY(!lv.IsEditing());
        allow = true;
        it->EditCaption();
        QVERIFY(lv.IsEditing());
        // The editor may be registered as the index widget or just be a child of the viewport, so
        // both places are searched.
        auto *editor = qobject_cast<QLineEdit *>(lv.indexWidget(lv.model()->index(0, 0)));
        if (!editor)
            editor = lv.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("new"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The edit may be committed only after control returns to the event loop, so the caption
        // is polled instead of read once.
        QTRY_COMPARE(it->Caption(), QStringLiteral("NEW"));
    }

    void treeFind()
    {
        TqxTreeView tv;
        // Only the addresses of a and b are used, as distinct data pointers to search for.
        int a = 1, b = 2;
        auto *root = new TqxTreeNode(&tv, QStringLiteral("root"));
        auto *tables = new TqxTreeNode(root, QStringLiteral("TABLES"));
        auto *emp = new TqxTreeNode(tables, QStringLiteral("EMP"));
        emp->setData(&a);
        auto *views = new TqxTreeNode(root, QStringLiteral("emp"));
        views->setData(&b);
        // Depth first, and texts compared exactly: EMP is the grandchild,
        // emp the later sibling, and no case of a text finds another.
        QCOMPARE(root->FindName(QStringLiteral("EMP"), true), emp);
        QCOMPARE(root->FindName(QStringLiteral("emp"), true), views);
        // With false the search stops at the direct children, and EMP is one level further down.
        QCOMPARE(root->FindName(QStringLiteral("EMP"), false), nullptr);
        QCOMPARE(root->FindName(QStringLiteral("Emp"), true), nullptr);
        QCOMPARE(root->FindName(QStringLiteral("TABLES"), false), tables);
        QCOMPARE(root->FindName(QStringLiteral("tables"), false), nullptr);
        // The tree offers the same searches as a node, starting from its top level.
        QCOMPARE(tv.FindName(QStringLiteral("EMP"), true), emp);
        QCOMPARE(tv.FindName(QStringLiteral("Emp"), true), nullptr);
        QCOMPARE(root->FindName(QStringLiteral("missing"), true), nullptr);
        // A node without children finds nothing and gives null.
        QCOMPARE(emp->FindName(QStringLiteral("x"), true), nullptr);
        QCOMPARE(root->FindData(&a, false), nullptr);
        QCOMPARE(root->FindData(&a, true), emp);
        QCOMPARE(tv.FindData(&b, true), views);
        // Exact comparison holds for full-width letters too: the lower-case form does not find the
        // upper-case one.
        auto *wide = new TqxTreeNode(root, QStringLiteral("ＡＢＣ"));
        QCOMPARE(root->FindName(QStringLiteral("ａｂｃ"), false), nullptr);
        QCOMPARE(root->FindName(QStringLiteral("ＡＢＣ"), false), wide);
    }

    void treeSubItemsInHeaderColumns()
    {
        TqxTreeView tv;
        auto *n = new TqxTreeNode(&tv, QStringLiteral("Seq Scan"));
        n->setSubItems({QStringLiteral("10.5"), QStringLiteral("100"), QStringLiteral("extra")});
        // Until sections are set there is no header and just one column, although the node already
        // has three sub items.
        QVERIFY(!tv.HeaderControl());
        QCOMPARE(tv.columnCount(), 1);
        tv.setHeaderSections({{QStringLiteral("計画"), 200, Qt::AlignLeft},
                              {QStringLiteral("コスト"), 80, Qt::AlignRight},
                              {QStringLiteral("行数"), 80, Qt::AlignRight}});
        QVERIFY(tv.HeaderControl());
        // Two sub-items fit the two extra sections; the third has no column.
        QCOMPARE(tv.columnCount(), 3);
        // Column 0 is the node's own text, so sub item 0 appears in column 1.
        QCOMPARE(n->text(1), QStringLiteral("10.5"));
        QCOMPARE(n->text(2), QStringLiteral("100"));
        n->setSubItem(1, QStringLiteral("200"));
        QCOMPARE(n->text(2), QStringLiteral("200"));

        QList<int> drawn;
        tv.OnCustomDrawSubItem = [&](TqxTreeView *, TqxTreeNode *node, int index, QPainter *,
                                     const QStyleOptionViewItem &, const QRect &, bool &def) {
            QCOMPARE(node, n);
            drawn.append(index);
            // Turns off the default drawing for sub item 0 and leaves it on for the others.
            def = index != 0;
        };
        tv.resize(400, 200);
        tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tv));
        // Forces a paint now instead of waiting for one.
        tv.grab();
        // The cells may be painted more than once, so the indexes are sorted and repeats dropped.
        // Index 2 must not appear, since that sub item has no column.
        std::sort(drawn.begin(), drawn.end());
        drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
        QCOMPARE(drawn, (QList<int>{0, 1}));
    }

    void treeClickOnEmptySpaceClearsSelection()
    {
        TqxTreeView tv;
        auto *n = new TqxTreeNode(&tv, QStringLiteral("a"));
        tv.resize(200, 300);
        tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tv));
        QVERIFY(qxtest::clickItem(&tv, n));
        QCOMPARE(tv.Selected(), n);
        const QRect r = tv.visualItemRect(n);
        // The click goes to y 250 in a tree 300 high, so the row has to end well above that for
        // the spot to be empty.
        QVERIFY(r.bottom() < 200);
        QTest::mouseClick(tv.viewport(), Qt::LeftButton, {}, QPoint(r.center().x(), 250));
        QCOMPARE(tv.Selected(), nullptr);
        QVERIFY(tv.selectedItems().isEmpty());
    }

    void treeScrollNotifies()
    {
        TqxTreeView tv;
        // 200 rows in a view 100 high leave plenty to scroll.
        for (int i = 0; i < 200; ++i)
            new TqxTreeNode(&tv, QString::number(i));
        int scrolls = 0;
        tv.OnScroll = [&](QObject *sender) {
            QCOMPARE(sender, &tv);
            ++scrolls;
        };
        tv.resize(200, 100);
        tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tv));
        tv.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // The number of notifications is not fixed; at least one has to arrive.
        QVERIFY(scrolls > 0);
    }

    // Hints of actions never reach the status bar; the program's own panel
    // texts do.
    void statusBarShowsNoHints()
    {
        QMainWindow w;
        auto *bar = new TqxStatusBar;
        w.setStatusBar(bar);
        bar->AddPanel(40);
        bar->AddPanel(40);
        bar->AddPanel();
        bar->setPanelText(2, QStringLiteral("接続しました"));
        // A status tip event sent to the main window is the way Qt normally puts a hint into the
        // status bar.
        QStatusTipEvent tip(QStringLiteral("開く|ファイルを開きます"));
        QApplication::sendEvent(&w, &tip);
        QVERIFY(bar->currentMessage().isEmpty());
        QAction act(QStringLiteral("開く"), &w);
        act.setStatusTip(QStringLiteral("ファイルを開きます"));
        // The second route: the action itself sends its status tip to the window.
        act.showStatusText(&w);
        QVERIFY(bar->currentMessage().isEmpty());
        // The text set by the program must still be in its panel after both hints.
        QCOMPARE(bar->PanelText(2), QStringLiteral("接続しました"));
    }
};

QX_TEST_MAIN(TestComCtrls)
#include "tst_comctrls.moc"
