/*
 * Drives the controls of qxstdctl.h with values set by code and with simulated keys, and checks
 * what they show, what they report and where the focus goes. Tests of arrows, Enter, Tab and
 * AutoSave put the control into a Form, which gives it a neighbour on either side to receive the
 * focus; the others use a control on its own. Change tracking is checked against a snapshot:
 * Save() takes it and IsChanged() compares the present value with it. Each test builds its own
 * controls, so none depends on what another one left behind.
 */
#include "qxtest.h"

#include "core/ui/qxstdctl.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A form with a plain button before and after the control under test, shown
// and active so that focus moves are real.
struct Form {
    // The layout makes the buttons and the control children of this window, which deletes them
    // with itself. A control passed in must therefore come from new; one on the stack would be
    // destroyed twice.
    QWidget w;
    QPushButton *before;
    QPushButton *after;
    explicit Form(QWidget *control)
    {
        auto *l = new QVBoxLayout(&w);
        before = new QPushButton(QStringLiteral("before"));
        after = new QPushButton(QStringLiteral("after"));
        l->addWidget(before);
        l->addWidget(control);
        l->addWidget(after);
        w.show();
        // This is only a request to the window system, which may grant it later. A test has to
        // wait with active() before it relies on hasFocus().
        QApplication::setActiveWindow(&w);
    }
    // Gives false when the window is still inactive after QTest's default wait, so a QVERIFY
    // around it stops the test before any focus check can mislead.
    bool active() { return QTest::qWaitForWindowActive(&w); }
};

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data runs first and fills the
// table from which its partner is called once per row.
class TestStdCtl : public QObject
{
    Q_OBJECT
private slots:
    void strEditChangeAndNull()
    {
        TqxStrEdit e;
        QVERIFY(!e.IsChanged());  // the snapshot starts empty
        e.setText(QStringLiteral("Emp"));
        e.Save();
        e.setText(QStringLiteral("Dept"));
        QVERIFY(e.IsChanged());
        e.setText(QStringLiteral("Emp"));
        QVERIFY(!e.IsChanged());
        // The comparison is exact: a change of case counts, and so does the trailing blank below.
        e.setText(QStringLiteral("emp"));
        QVERIFY(e.IsChanged());
        e.setText(QStringLiteral("Emp "));
        QVERIFY(e.IsChanged());

        // Blanks and tabs alone count as null, although the text itself is not empty.
        e.setText(QStringLiteral(" \t "));
        QVERIFY(e.IsNull());
        // A full-width blank is text, not a blank.
        e.setText(QStringLiteral("\u3000"));
        QVERIFY(!e.IsNull());
        e.setText(QString());
        QVERIFY(e.IsNull());
    }

    void numFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowMinus");
        QTest::addColumn<QString>("shown");
        // Of several points the last one stays: the letter and the first point go, and 1, 2, 3,
        // point, 4 remain.
        QTest::newRow("letters and points") << "1a2.3.4" << false << "123.4";
        QTest::newRow("pasted two points") << "3.14.15" << false << "314.15";
        QTest::newRow("minus not allowed") << "-5" << false << "5";
        // A minus typed in the middle moves to the front: after "12-" the field holds "-12", and
        // the 3 then lands behind the 2.
        QTest::newRow("minus anywhere") << "12-3" << true << "-123";
        QTest::newRow("minus alone") << "-" << true << "-";
        QTest::newRow("two minus") << "--1" << true << "-1";
        QTest::newRow("full-width digits dropped") << "１2" << false << "2";
        QTest::newRow("comma dropped") << "1,234" << false << "1234";
        QTest::newRow("empty") << "" << true << "";
    }
    void numFilter()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allowMinus);
        QFETCH(QString, shown);
        TqxNumEdit e;
        e.setAllowMinus(allowMinus);
        QStringList changes;
        // Records each text the signal carries, so that an unfiltered text passing through for a
        // moment is caught too, not just a wrong final one.
        connect(&e, &QLineEdit::textChanged, &e, [&](const QString &t) { changes.append(t); });
        e.setText(typed);
        QCOMPARE(e.text(), shown);
        // The form only ever sees the filtered text.
        for (const QString &c : changes)
            QCOMPARE(c, shown);

        // Typing goes through the same filter (QTest types Latin-1 only).
        bool latin = true;
        // One character outside ASCII is enough to skip the typing half, so the full-width row is
        // checked through setText() only.
        for (QChar c : typed)
            latin = latin && c.unicode() < 128;
        if (latin) {
            TqxNumEdit t;
            t.setAllowMinus(allowMinus);
            QTest::keyClicks(&t, typed);
            QCOMPARE(t.text(), shown);
        }
    }

    void numValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("asFloat");
        QTest::addColumn<int>("asInt");
        // A half goes to the even neighbour, 2.5 to 2 and 3.5 to 4, so both rows are needed to
        // tell this from plain rounding up or down.
        QTest::newRow("half to even down") << "2.5" << 2.5 << 2;
        QTest::newRow("half to even up") << "3.5" << 3.5 << 4;
        QTest::newRow("below half") << "3.49" << 3.49 << 3;
        QTest::newRow("negative half") << "-2.5" << -2.5 << -2;
        QTest::newRow("empty") << "" << 0.0 << 0;
        QTest::newRow("point only") << "." << 0.0 << 0;
        QTest::newRow("minus only") << "-" << 0.0 << 0;
        QTest::newRow("trailing point") << "7." << 7.0 << 7;
        // The integer reading stops at INT_MAX instead of wrapping round, while the floating-point
        // one keeps the whole number.
        QTest::newRow("too large for int") << "99999999999" << 99999999999.0 << INT_MAX;
    }
    void numValues()
    {
        QFETCH(QString, text);
        QFETCH(double, asFloat);
        QFETCH(int, asInt);
        TqxNumEdit e;
        // Has to come before setText(), or the filter would strip the minus and the negative rows
        // would read as positive.
        e.setAllowMinus(true);
        e.setText(text);
        QCOMPARE(e.ValueFloat(), asFloat);
        QCOMPARE(e.ValueInt(), asInt);
    }

    // Writing 0 leaves an empty field empty; other values and non-empty
    // fields show the number.
    void numWrite()
    {
        TqxNumEdit e;
        e.setValueInt(0);
        QCOMPARE(e.text(), QString());
        e.setValueFloat(0.0);
        QCOMPARE(e.text(), QString());
        e.setValueInt(7);
        QCOMPARE(e.text(), QStringLiteral("7"));
        e.setValueInt(0);
        QCOMPARE(e.text(), QStringLiteral("0"));
        e.setValueFloat(2.25);
        QCOMPARE(e.text(), QStringLiteral("2.25"));
        // Small and large values must be written without an exponent, since the filter drops
        // letters and signs: "1e-05" would turn into "105".
        e.setValueFloat(1e-5);
        QCOMPARE(e.text(), QStringLiteral("0.00001"));
        QCOMPARE(e.ValueFloat(), 1e-5);
        e.setValueFloat(1e20);
        QCOMPARE(e.text(), QStringLiteral("100000000000000000000"));
        // Not a number is written as 0. The field holds text at this point, so the rule that
        // leaves an empty field empty does not apply.
        e.setValueFloat(std::nan(""));
        QCOMPARE(e.text(), QStringLiteral("0"));
        // Without AllowMinus a negative number loses its sign in the filter.
        e.setValueInt(-5);
        QCOMPARE(e.text(), QStringLiteral("5"));
    }

    void arrowsLeaveAtTheEdges()
    {
        auto *e = new TqxStrEdit;
        Form f(e);
        QVERIFY(f.active());
        e->setText(QStringLiteral("abc"));
        e->setFocus();
        // The caret stands one place before the end of "abc": the first Right moves it to 3, and
        // only the second, at the edge, leaves the field.
        e->setCursorPosition(2);
        QTest::keyClick(e, Qt::Key_Right);
        QVERIFY(e->hasFocus());
        QCOMPARE(e->cursorPosition(), 3);
        QTest::keyClick(e, Qt::Key_Right);
        QVERIFY(f.after->hasFocus());

        e->setFocus();
        e->setSelection(2, -2);  // caret at 0 with a selection: stays
        QCOMPARE(e->cursorPosition(), 0);
        // This Left only gives up the selection; the next one finds a bare caret at 0 and moves to
        // the button before.
        QTest::keyClick(e, Qt::Key_Left);
        QVERIFY(e->hasFocus());
        QTest::keyClick(e, Qt::Key_Left);
        QVERIFY(f.before->hasFocus());

        e->setFocus();
        e->setCursorPosition(1);
        // Down and Up leave from any caret position, here from the middle of the text, unlike Left
        // and Right.
        QTest::keyClick(e, Qt::Key_Down);
        QVERIFY(f.after->hasFocus());
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Up);
        QVERIFY(f.before->hasFocus());

        e->setWantArrow(false);
        e->setFocus();
        e->setCursorPosition(3);
        // The caret is at the end, where Right left the field above; with WantArrow off the focus
        // stays.
        QTest::keyClick(e, Qt::Key_Right);
        QVERIFY(e->hasFocus());
    }

    void enterAndTab()
    {
        auto *e = new TqxStrEdit;
        Form f(e);
        QVERIFY(f.active());
        int returns = 0;
        connect(e, &QLineEdit::returnPressed, e, [&] { ++returns; });
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        QVERIFY(f.after->hasFocus());
        QCOMPARE(returns, 0);  // swallowed

        // With WantReturns off the key is an ordinary Return again: returnPressed is emitted and
        // the focus does not move.
        e->setWantReturns(false);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        QVERIFY(e->hasFocus());
        QCOMPARE(returns, 1);

        e->setWantTabs(true);
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(e->hasFocus());
        e->setWantTabs(false);
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(f.after->hasFocus());
    }

    void checkBoxEnterMovesOn()
    {
        auto *c = new TqxCheckBox(QStringLiteral("NOT NULL"));
        Form f(c);
        QVERIFY(f.active());
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Return);
        QVERIFY(f.after->hasFocus());
        // Enter must only move the focus; the box keeps its state.
        QVERIFY(!c->isChecked());
    }

    void comboArrows()
    {
        auto *c = new TqxComboBox;
        c->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        Form f(c);
        QVERIFY(f.active());
        // A drop-down list leaves on Left and Right at once and keeps its item.
        c->setFocus();
        // The middle item is chosen so that a step in either direction would show as a changed
        // index.
        c->setCurrentIndex(1);
        QTest::keyClick(c, Qt::Key_Right);
        QVERIFY(f.after->hasFocus());
        QCOMPARE(c->currentIndex(), 1);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Left);
        QVERIFY(f.before->hasFocus());
        QCOMPARE(c->currentIndex(), 1);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Down);
        QVERIFY(c->hasFocus());
        QCOMPARE(c->currentIndex(), 2);
        QTest::keyClick(c, Qt::Key_Up);
        QCOMPARE(c->currentIndex(), 1);

        // Editable: the caret decides.
        c->setEditable(true);
        // Turning a combo box editable normally gives it a completer, which could fill in text the
        // user did not type.
        QVERIFY(!c->completer());
        c->setFocus();
        c->lineEdit()->setText(QStringLiteral("xy"));
        c->lineEdit()->setCursorPosition(1);
        QTest::keyClick(c, Qt::Key_Right);
        QVERIFY(c->hasFocus());
        QTest::keyClick(c, Qt::Key_Right);
        QVERIFY(f.after->hasFocus());
        c->setFocus();
        c->lineEdit()->setCursorPosition(1);
        QTest::keyClick(c, Qt::Key_Left);
        QVERIFY(c->hasFocus());
        QTest::keyClick(c, Qt::Key_Left);
        QVERIFY(f.before->hasFocus());
        // Enter moves on without adding the text as an item.
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Return);
        QVERIFY(f.after->hasFocus());
        // An editable QComboBox by default inserts its text as a new item on Return, so a count of
        // 4 would mean the key got through.
        QCOMPARE(c->count(), 3);
    }

    void comboChangeTracking()
    {
        TqxComboBox c;
        c.addItems({QStringLiteral("a"), QStringLiteral("b")});
        // Adding items to an empty drop-down list selects the first, so the snapshot is taken with
        // "a" shown.
        c.Save();
        QVERIFY(!c.IsChanged());
        c.setCurrentIndex(1);
        QVERIFY(c.IsChanged());
        c.setEditable(true);
        c.setEditText(QStringLiteral("  "));
        QVERIFY(c.IsNull());
    }

    void checkAndRadioSnapshots()
    {
        TqxCheckBox c;
        c.setTristate(true);
        QVERIFY(!c.IsChanged());
        // The snapshot keeps all three states: partially checked differs from unchecked here and
        // from checked below.
        c.setCheckState(Qt::PartiallyChecked);
        QVERIFY(c.IsChanged());
        c.Save();
        c.setCheckState(Qt::Checked);
        QVERIFY(c.IsChanged());
        c.setCheckState(Qt::PartiallyChecked);
        QVERIFY(!c.IsChanged());

        TqxRadioButton r;
        QVERIFY(!r.IsChanged());
        r.setChecked(true);
        QVERIFY(r.IsChanged());
        r.Save();
        QVERIFY(!r.IsChanged());
    }

    // With AutoSave the snapshot is retaken on every focus entry, so a visit
    // without edits answers unchanged even when the value differs from the
    // loaded one.
    void autoSaveOnFocus()
    {
        auto *e = new TqxNumEdit;
        Form f(e);
        QVERIFY(f.active());
        e->setText(QStringLiteral("10"));
        e->Save();
        e->setText(QStringLiteral("20"));
        QVERIFY(e->IsChanged());
        e->setAutoSave(true);
        e->setFocus();
        QVERIFY(!e->IsChanged());
        // The selection matters for the typing that follows: "3" replaces "20" instead of being
        // added to it, and differs from the snapshot of "20".
        QCOMPARE(e->selectedText(), QStringLiteral("20"));  // whole text selected on entry
        QTest::keyClicks(e, QStringLiteral("3"));
        QVERIFY(e->IsChanged());
    }

    void enabledColour()
    {
        TqxStrEdit e;
        const QColor base = QApplication::palette().color(QPalette::Base);
        const QColor face = QApplication::palette().color(QPalette::Button);
        e.setEnabled(false);
        // A disabled field takes the button colour as its background; enabling it must bring the
        // normal one back.
        QCOMPARE(e.palette().color(QPalette::Disabled, QPalette::Base), face);
        e.setEnabled(true);
        QCOMPARE(e.palette().color(QPalette::Active, QPalette::Base), base);
    }

    void listBoxSelectAll()
    {
        TqxListBox l;
        l.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        l.selectAll();
        // In the selection mode the list starts with, selectAll() selects nothing; only a mode for
        // several items lets it take all three.
        QCOMPARE(l.selectedItems().size(), 0);
        l.setSelectionMode(QAbstractItemView::ExtendedSelection);
        l.selectAll();
        QCOMPARE(l.selectedItems().size(), 3);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in a source file, not in a
// header.
QX_TEST_MAIN(TestStdCtl)
#include "tst_stdctl.moc"
