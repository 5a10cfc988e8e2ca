/*
 * Tests a check list box whose lines each carry two boxes, L and R, through mouse clicks, the
 * space key and direct setter calls. The fixture owns a shown list of three lines and logs its L
 * and R events in the order they arrive, so a test can compare the resulting states as well as the
 * event sequence. Setters change the state they name and raise nothing, while clicks couple the
 * boxes: unticking L clears R, and ticking R ticks L. Snapshot, index and painting behaviour is
 * checked on the same list type.
 */
#include "qxtest.h"
#include "qxclick.h"

#include "shell/controls/qxchklst.h"
#include "platform/ui/qxexcept.h"


namespace {

// A shown list with three privileges whose box events are logged.
struct Fixture {
    TqxCheckListBox list;
    QStringList events;
    Fixture()
    {
        list.addItems({QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE")});
        // Both handlers capture this, so a fixture must stay where it was constructed.
        list.OnClickCheckL = [this](QObject *s) {
            QCOMPARE(s, &list);
            events << QStringLiteral("L");
        };
        list.OnClickCheckR = [this](QObject *s) {
            QCOMPARE(s, &list);
            events << QStringLiteral("R");
        };
        list.resize(200, 120);
        list.show();
    }
    // A click on the left (which 0) or right (1) box of a line.
    bool clickSlot(int row, int which, Qt::MouseButton button = Qt::LeftButton)
    {
        // Aims at the middle of the chosen slot: with a slot width of 20 the left box is hit at x
        // 10 and the right one at x 30.
        return qxtest::clickCellAt(&list, list.indexFromItem(list.item(row)),
                                   which * list.SlotWidth() + list.SlotWidth() / 2, {}, button);
    }
    // QVERIFY returns from this helper only; after a missed click the calling test runs on with
    // the failure recorded.
    void clickL(int row) { QVERIFY(clickSlot(row, 0)); }
    void clickR(int row) { QVERIFY(clickSlot(row, 1)); }
};

} // namespace

class TestChkLst : public QObject
{
    Q_OBJECT
private slots:
    // One user click on a box from a starting pair of states: the new pair
    // and the events in the order raised.
    void toggles_data()
    {
        QTest::addColumn<bool>("allowGrayed");
        QTest::addColumn<bool>("rightBox");
        QTest::addColumn<int>("l0");
        QTest::addColumn<int>("r0");
        QTest::addColumn<int>("l1");
        QTest::addColumn<int>("r1");
        QTest::addColumn<QString>("events");
        // States are written as numbers: 0 is unchecked, 1 checked, 2 greyed.
        QTest::newRow("L unchecked -> checked") << false << false << 0 << 0 << 1 << 0 << "L";
        QTest::newRow("L checked -> unchecked clears R") << false << false << 1 << 1 << 0 << 0 << "L R";
        QTest::newRow("L checked -> unchecked clears grey R") << false << false << 1 << 2 << 0 << 0 << "L R";
        QTest::newRow("L greyed -> checked keeps R") << false << false << 2 << 1 << 1 << 1 << "L";
        QTest::newRow("grey allowed: L unchecked -> greyed") << true << false << 0 << 0 << 2 << 0 << "L";
        QTest::newRow("grey allowed: L greyed -> checked") << true << false << 2 << 0 << 1 << 0 << "L";
        // R is already unchecked, so unticking L raises no R event.
        QTest::newRow("grey allowed: L checked -> unchecked") << true << false << 1 << 0 << 0 << 0 << "L";
        QTest::newRow("R ticks L too") << false << true << 0 << 0 << 1 << 1 << "R L";
        QTest::newRow("R with greyed L checks L") << false << true << 2 << 0 << 1 << 1 << "R L";
        QTest::newRow("R with checked L") << false << true << 1 << 0 << 1 << 1 << "R";
        QTest::newRow("R checked -> unchecked leaves L") << false << true << 1 << 1 << 1 << 0 << "R";
        // A greyed R does not pull L along, unlike a checked one.
        QTest::newRow("grey allowed: R unchecked -> greyed") << true << true << 0 << 0 << 0 << 2 << "R";
    }
    void toggles()
    {
        QFETCH(bool, allowGrayed);
        QFETCH(bool, rightBox);
        QFETCH(int, l0);
        QFETCH(int, r0);
        QFETCH(int, l1);
        QFETCH(int, r1);
        QFETCH(QString, events);
        Fixture f;
        f.list.setAllowGrayed(allowGrayed);
        // Row 1 is the middle line, so there is a neighbour on each side to check afterwards. The
        // program may write a grey state even when allowGrayed is off.
        f.list.setStateL(1, TCheckBoxState(l0));
        f.list.setStateR(1, TCheckBoxState(r0));
        QVERIFY(f.events.isEmpty());  // writing by program raises nothing
        if (rightBox)
            f.clickR(1);
        else
            f.clickL(1);
        QCOMPARE(int(f.list.StateL(1)), l1);
        QCOMPARE(int(f.list.StateR(1)), r1);
        QCOMPARE(f.events.join(QLatin1Char(' ')), events);
        // The neighbours are untouched.
        QCOMPARE(f.list.StateL(0), cbUnchecked);
        QCOMPARE(f.list.StateL(2), cbUnchecked);
    }

    void programWritesDoNotCouple()
    {
        Fixture f;
        // The same change made by a click would tick L as well.
        f.list.setCheckedR(0, true);
        QVERIFY(f.list.CheckedR(0));
        QVERIFY(!f.list.CheckedL(0));
        f.list.setStateL(2, cbGrayed);
        QVERIFY(!f.list.CheckedL(2));  // Checked is true for the checked state only
        QVERIFY(f.events.isEmpty());
    }

    void disabledBoxesAndOtherClicks()
    {
        Fixture f;
        // Disabling L blocks clicks on that box, but not the coupling from R.
        f.list.setItemEnabledL(0, false);
        f.clickL(0);
        QCOMPARE(f.list.StateL(0), cbUnchecked);
        // R still works and still ticks the disabled L.
        f.clickR(0);
        QCOMPARE(f.list.StateL(0), cbChecked);
        QCOMPARE(f.list.StateR(0), cbChecked);
        f.list.setItemEnabledR(1, false);
        f.clickR(1);
        QCOMPARE(f.list.StateR(1), cbUnchecked);
        f.events.clear();
        // The text area, the right button and empty space toggle nothing.
        const QRect r = qxtest::shownCell(&f.list, f.list.indexFromItem(f.list.item(2)));
        QVERIFY(qxtest::clickCellAt(&f.list, f.list.indexFromItem(f.list.item(2)), r.width() - 6));
        QVERIFY(f.clickSlot(2, 0, Qt::RightButton));
        // below the last line, whatever the height of a line
        QVERIFY2(f.list.viewport()->height() - r.bottom() > 4, "no empty space below the last line");
        // Halfway between the last line and the bottom edge: with the line ending at 59 in a
        // viewport 120 high, the click lands at 89.
        const int below = (r.bottom() + f.list.viewport()->height()) / 2;
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, QPoint(5, below));
        QVERIFY(f.events.isEmpty());
        QCOMPARE(f.list.currentRow(), 2);
    }

    void spaceTogglesLeftOfCurrent()
    {
        // Space acts like a click on L: the first press clears both boxes (L, R), the second ticks
        // L alone, which gives the log L, R, L.
        Fixture f;
        f.list.setCurrentRow(1);
        f.list.setStateR(1, cbChecked);
        f.list.setStateL(1, cbChecked);
        QTest::keyClick(&f.list, Qt::Key_Space);
        QCOMPARE(f.list.StateL(1), cbUnchecked);
        QCOMPARE(f.list.StateR(1), cbUnchecked);
        QTest::keyClick(&f.list, Qt::Key_Space);
        QCOMPARE(f.list.StateL(1), cbChecked);
        QCOMPARE(f.list.StateR(1), cbUnchecked);
        QCOMPARE(f.events, (QStringList{"L", "R", "L"}));
    }

    void snapshot()
    {
        TqxCheckListBox l;
        l.addItems({QStringLiteral("SELECT"), QStringLiteral("INSERT")});
        QVERIFY(l.IsChanged());  // never saved: the counts differ
        l.setStateL(0, cbChecked);
        l.Save();
        QVERIFY(!l.IsChanged());
        l.setStateR(1, cbGrayed);
        QVERIFY(l.IsChanged());
        QVERIFY(l.IsChangedLines(1));
        QVERIFY(!l.IsChangedLines(0));
        // The comparison is by value, so putting the old state back makes the list unchanged again
        // without a new save.
        l.setStateR(1, cbUnchecked);
        QVERIFY(!l.IsChanged());
        // Enabling is not part of the snapshot.
        l.setItemEnabledL(0, false);
        QVERIFY(!l.IsChanged());
        // An added item changes the list through the count only.
        l.addItem(QStringLiteral("DELETE"));
        QVERIFY(l.IsChanged());
        // A line with no saved counterpart counts as changed, and so do the indexes -1 and 99,
        // which raise no error here.
        QVERIFY(l.IsChangedLines(2));
        QVERIFY(!l.IsChangedLines(1));
        QVERIFY(l.IsChangedLines(-1));
        QVERIFY(l.IsChangedLines(99));
        QCOMPARE(l.StateL(2), cbUnchecked);
        // Deleting an item takes its states with it.
        delete l.takeItem(0);
        // INSERT has moved up to index 0 and shows its own unchecked state, not the tick SELECT
        // had.
        QCOMPARE(l.StateL(0), cbUnchecked);
        QCOMPARE(l.StateL(1), cbUnchecked);
    }

    void indexErrorsAndData()
    {
        TqxCheckListBox l;
        l.addItem(QStringLiteral("SELECT"));
        QCOMPARE(l.ItemData(0), qintptr(0));
        l.setItemData(0, 42);
        // The item data and the box states are kept apart: ticking L leaves the 42 in place.
        l.setStateL(0, cbChecked);
        QCOMPARE(l.ItemData(0), qintptr(42));
        QVERIFY(l.CheckedL(0));
        try {
            // With one item, index 1 is the first one past the end; the error text carries the
            // offending index.
            l.StateR(1);
            QFAIL("no error for index 1");
        } catch (const qxui::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("リストのインデックスが範囲を超えています (1)"));
        }
        QVERIFY_THROWS_EXCEPTION(qxui::Error, l.setCheckedL(-1, true));
    }

    void autoSaveOnFocus()
    {
        Fixture f;
        f.list.setAutoSave(true);
        f.list.setStateL(0, cbChecked);
        QApplication::setActiveWindow(&f.list);
        QVERIFY(QTest::qWaitForWindowActive(&f.list));
        // The list was never saved explicitly, so its counts differ until a save happens. Dropping
        // the focus first makes setFocus a real focus change.
        f.list.clearFocus();
        f.list.setFocus();
        QVERIFY(!f.list.IsChanged());
    }

    // Disabling an item's left box greys its text; disabling the right box
    // alone leaves the text as it was.
    void disabledLeftGreysText()
    {
        Fixture f;
        // A highlight or a current line would colour the grabbed text, so both are removed before
        // the images are compared.
        f.list.clearSelection();
        f.list.setCurrentRow(-1);
        auto text = [&](int row) {
            QRect r = f.list.visualItemRect(f.list.item(row));
            // Skips the two box slots, so that a change in how the boxes look cannot affect the
            // comparison.
            r.setLeft(r.left() + 2 * f.list.SlotWidth());
            return f.list.viewport()->grab(r).toImage();
        };
        const QImage plain = text(2);
        f.list.setItemEnabledR(2, false);
        QCOMPARE(text(2), plain);
        f.list.setItemEnabledL(2, false);
        QVERIFY(text(2) != plain);
        f.list.setItemEnabledL(2, true);
        // Leaving flat mode must not alter the text area either, so the image still equals the
        // first one.
        f.list.setFlat(false);
        QCOMPARE(text(2), plain);
    }
};

QX_TEST_MAIN(TestChkLst)
#include "tst_chklst.moc"
