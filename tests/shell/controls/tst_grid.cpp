#include "qxtest.h"
#include "qxclick.h"

#include "shell/controls/qxgrid.h"
#include "core/qxsub.h"
#include "platform/ui/qxbusy.h"
#include "qxgridinput.h"

#include <QLineEdit>
#include <QTableWidget>

#include <QClipboard>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(TqxGridEditorMode)
Q_DECLARE_METATYPE(TqxGridEditStyle)

namespace {

// A column list as the table window shows it: a header row, three columns
// (name, type, NOT NULL as a check box) and three rows.
struct Columns {
    QWidget frame;   // declared first: the grid leaves it before it goes
    TqxStringGrid g;
    QLineEdit *before = nullptr, *after = nullptr;
    QStringList log;
    Columns()
    {
        g.setFixedCols(0);
        g.setColCount(3);
        g.setRowCount(4);
        g.setHeader({QStringLiteral("列名"), QStringLiteral("型"), QStringLiteral("NOT NULL")});
        g.setRows(1, {QStringLiteral("id"), QStringLiteral("integer"), QStringLiteral("1")});
        g.setRows(2, {QStringLiteral("name"), QStringLiteral("text"), QString()});
        g.setRows(3, {QStringLiteral("memo"), QStringLiteral("text"), QString()});
        g.setEditStyles(2, geCheckBox);
        g.setOptions(goEditing);
        g.OnBeforeSetEditText = [this](TqxStringGrid *, int c, int r, const QString &v) {
            log << QStringLiteral("before %1,%2=%3").arg(c).arg(r).arg(v);
        };
        g.OnSetEditText = [this](TqxStringGrid *, int c, int r, const QString &v) {
            log << QStringLiteral("set %1,%2=%3").arg(c).arg(r).arg(v);
        };
    }
    void show()
    {
        g.resize(400, 200);
        g.show();
        QApplication::setActiveWindow(&g);
        QVERIFY(QTest::qWaitForWindowActive(&g));
        g.setFocus();
    }
    // The grid in a window between two boxes, made before the grid's
    // editor, so that the editor comes last in the window's focus chain.
    void showFramed()
    {
        auto *l = new QVBoxLayout(&frame);
        before = new QLineEdit(&frame);
        before->setObjectName(QStringLiteral("before"));
        l->addWidget(before);
        g.setParent(&frame);
        l->addWidget(&g);
        after = new QLineEdit(&frame);
        after->setObjectName(QStringLiteral("after"));
        l->addWidget(after);
        frame.resize(400, 300);
        frame.show();
        QVERIFY(qxtest::makeActive(&frame));
    }
    bool clickCell(int c, int r) { return qxtest::clickCell(&g, g.model()->index(r - g.FixedRows(), c - g.FixedCols())); }
};

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT
private slots:
    void neverSaved()
    {
        Columns f;
        QVERIFY(f.g.IsChanged());
        QCOMPARE(f.g.SaveRowCount(), 0);
        // Exactly the cells with text count as changed.
        for (int r = 0; r < f.g.RowCount(); ++r)
            for (int c = 0; c < f.g.ColCount(); ++c)
                QCOMPARE(f.g.IsChangedCell(c, r), !f.g.Cells(c, r).isEmpty());
        QVERIFY(f.g.IsChangedCol(0));
    }

    void changeTracking()
    {
        Columns f;
        f.g.Save();
        QCOMPARE(f.g.SaveRowCount(), 4);
        QVERIFY(!f.g.IsChanged());
        f.g.setCells(1, 2, QStringLiteral("varchar"));
        QVERIFY(f.g.IsChanged());
        QVERIFY(f.g.IsChangedRow(2));
        QVERIFY(!f.g.IsChangedRow(1));
        QVERIFY(f.g.IsChangedCol(1));
        QVERIFY(!f.g.IsChangedCol(0));
        QVERIFY(f.g.IsChangedCell(1, 2));
        QVERIFY(!f.g.IsChangedCell(0, 2));
        QCOMPARE(f.g.SaveCells(1, 2), QStringLiteral("text"));
        // Case counts.
        f.g.setCells(1, 2, QStringLiteral("Text"));
        QVERIFY(f.g.IsChangedCell(1, 2));
        f.g.setCells(1, 2, QStringLiteral("text"));
        QVERIFY(!f.g.IsChanged());

        // A row added and deleted again before asking: unchanged.
        f.g.InsertRow(2);
        QVERIFY(f.g.IsChanged());
        QVERIFY(f.g.IsChangedCol(0));  // the row count differs
        QVERIFY(f.g.IsChangedRow(4));  // beyond the snapshot
        QVERIFY(f.g.IsChangedCell(0, 4));  // memo moved down past the snapshot
        f.g.DeleteRow(2);
        QVERIFY(!f.g.IsChanged());
        QVERIFY(!f.g.IsChangedCol(2));

        // Columns outside the grid or the snapshot count as changed.
        QVERIFY(f.g.IsChangedCol(3));
        QVERIFY(f.g.IsChangedCol(-1));
        QVERIFY(f.g.IsChangedRow(-1));
        f.g.setColCount(4);
        QVERIFY(f.g.IsChanged());
        QVERIFY(f.g.IsChangedCol(3));
        QVERIFY(!f.g.IsChangedCell(3, 1));  // empty against empty
        QVERIFY(f.g.IsNull(3, 1));
        f.g.setCells(3, 1, QStringLiteral(" \t"));
        QVERIFY(f.g.IsNull(3, 1));
        QVERIFY(f.g.IsChangedCell(3, 1));
    }

    // Reading the snapshot outside its rows and columns is safe and empty.
    void saveCellsGuarded_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::newRow("row beyond") << 0 << 4;
        QTest::newRow("far row") << 0 << 100000;
        QTest::newRow("column beyond") << 3 << 1;
        QTest::newRow("negative row") << 0 << -1;
        QTest::newRow("negative column") << -1 << 1;
    }
    void saveCellsGuarded()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        Columns f;
        QCOMPARE(f.g.SaveCells(col, row), QString());  // before any Save
        f.g.Save();
        QCOMPARE(f.g.SaveCells(col, row), QString());
        // Shrinking the grid after Save keeps the snapshot readable.
        f.g.setRowCount(2);
        QCOMPARE(f.g.SaveCells(0, 3), QStringLiteral("memo"));
        QCOMPARE(f.g.SaveCells(col, row), QString());
    }

    void checkedCells_data()
    {
        QTest::addColumn<TqxGridEditStyle>("style");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checked");
        QTest::newRow("check 1") << geCheckBox << "1" << true;
        QTest::newRow("check 2 is greyed, not checked") << geCheckBox << "2" << false;
        QTest::newRow("check empty") << geCheckBox << "" << false;
        QTest::newRow("check 1 with blank") << geCheckBox << "1 " << false;
        QTest::newRow("view check 1") << geViewCheckBox << "1" << true;
        QTest::newRow("simple 1") << geSimple << "1" << false;
        QTest::newRow("pick 1") << gePickList << "1" << false;
    }
    void checkedCells()
    {
        QFETCH(TqxGridEditStyle, style);
        QFETCH(QString, text);
        QFETCH(bool, checked);
        Columns f;
        f.g.setEditStyles(1, style);
        f.g.setCells(1, 1, text);
        QCOMPARE(f.g.Checked(1, 1), checked);
        f.log.clear();
        f.g.setChecked(1, 1, !checked);
        if (style == geCheckBox || style == geViewCheckBox) {
            QCOMPARE(f.g.Cells(1, 1), checked ? QString() : QStringLiteral("1"));
            QCOMPARE(f.log, (QStringList{QStringLiteral("before 1,1=%1").arg(f.g.Cells(1, 1)),
                                         QStringLiteral("set 1,1=%1").arg(f.g.Cells(1, 1))}));
        } else {
            QCOMPARE(f.g.Cells(1, 1), text);  // other styles: nothing
            QVERIFY(f.log.isEmpty());
        }
    }

    void editStylesFollowColumnNumbers()
    {
        Columns f;
        QCOMPARE(f.g.EditStyles(3), geSimple);
        f.g.setEditStyles(3, geCheckBox);  // beyond the last column: ignored
        QCOMPARE(f.g.EditStyles(3), geSimple);
        f.g.setColCount(4);
        QCOMPARE(f.g.EditStyles(3), geSimple);
        f.g.setEditStyles(1, geCheckBox);
        f.g.setColWidths(1, 150);
        f.g.setColWidths(2, 60);
        // The new column 1 takes the style of column number 1; the old
        // column 1 (now 2) takes the style of number 2.
        f.g.InsertCol(1);
        QCOMPARE(f.g.ColCount(), 5);
        QCOMPARE(f.g.Col(), 1);
        QCOMPARE(f.g.EditStyles(1), geCheckBox);
        QCOMPARE(f.g.Cells(1, 1), QString());
        QCOMPARE(f.g.Cells(2, 1), QStringLiteral("integer"));
        QCOMPARE(f.g.EditStyles(2), geCheckBox);
        QCOMPARE(f.g.EditStyles(4), geSimple);
        // Widths, unlike styles, move with their columns.
        QCOMPARE(f.g.ColWidths(2), 150);
        QCOMPARE(f.g.ColWidths(3), 60);
        f.g.setColCount(2);
        f.g.setColCount(3);
        QCOMPARE(f.g.EditStyles(2), geSimple);  // dropped with its column
    }

    void rows()
    {
        Columns f;
        f.g.setColWidths(1, 150);
        f.g.setCurrentCell(1, 2);
        f.g.InsertRow(1);
        QCOMPARE(f.g.RowCount(), 5);
        QCOMPARE(f.g.Rows(1), (QStringList{QString(), QString(), QString()}));
        QCOMPARE(f.g.Cells(0, 2), QStringLiteral("id"));
        QCOMPARE(f.g.Row(), 2);  // the current cell does not move
        QCOMPARE(f.g.ColWidths(1), 150);  // nor do the column widths
        f.g.MoveRow(4, 2);
        QCOMPARE(f.g.Cells(0, 2), QStringLiteral("memo"));
        QCOMPARE(f.g.Cells(0, 3), QStringLiteral("id"));
        f.g.DeleteRow(1);
        QCOMPARE(f.g.RowCount(), 4);
        QCOMPARE(f.g.Cells(0, 1), QStringLiteral("memo"));
        QCOMPARE(f.g.Row(), 1);
        f.g.Clear();
        QCOMPARE(f.g.RowCount(), 2);
        QCOMPARE(f.g.Header().at(0), QStringLiteral("列名"));  // fixed cells stay
        QCOMPARE(f.g.Cells(0, 1), QString());
        QCOMPARE(f.g.Row(), 1);
        QCOMPARE(f.g.Col(), 0);
    }

    // Enter by grid mode, from a start cell: where the current cell goes.
    void enterByMode_data()
    {
        QTest::addColumn<TqxGridEditorMode>("mode");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("endCol");
        QTest::addColumn<int>("endRow");
        QTest::newRow("access moves right") << geAccess << 0 << 1 << false << 1 << 1;
        QTest::newRow("access stays in last column") << geAccess << 2 << 2 << false << 2 << 2;
        QTest::newRow("excel moves down") << geExcel << 0 << 1 << false << 0 << 2;
        QTest::newRow("excel stays in last row") << geExcel << 1 << 3 << false << 1 << 3;
        QTest::newRow("excel shift moves up") << geExcel << 0 << 3 << true << 0 << 2;
        QTest::newRow("excel shift stays in row 1") << geExcel << 0 << 1 << true << 0 << 1;
        QTest::newRow("excel check column stays") << geExcel << 2 << 1 << false << 2 << 1;
        QTest::newRow("normal stays") << geNormal << 0 << 1 << false << 0 << 1;
    }
    void enterByMode()
    {
        QFETCH(TqxGridEditorMode, mode);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(bool, shift);
        QFETCH(int, endCol);
        QFETCH(int, endRow);
        Columns f;
        f.show();
        f.g.setGridMode(mode);
        QCOMPARE(bool(f.g.Options() & goAlwaysShowEditor), mode == geAccess);
        f.g.setCurrentCell(col, row);
        QWidget *target = f.g.EditorMode() ? static_cast<QWidget *>(f.g.InplaceEditor()) : &f.g;
        QTest::keyClick(target, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(f.g.Col(), endCol);
        QCOMPARE(f.g.Row(), endRow);
        QCOMPARE(f.g.Cells(2, 1), QStringLiteral("1"));  // Enter never toggles a box
    }

    // The editor writes its text through SetEditText when the user moves on.
    void editorCommits()
    {
        Columns f;
        f.show();
        f.g.setGridMode(geExcel);
        f.g.setCurrentCell(1, 2);
        // The first key opens the editor with that key; the rest go to it.
        QTest::keyClick(&f.g, 'v');
        QVERIFY(f.g.EditorMode());
        QVERIFY(f.g.InplaceEditor()->hasFocus());
        QStringList typing;
        f.g.OnEditChange = [&](TqxStringGrid *, int c, int r, const QString &v) {
            typing << QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(v);
        };
        QTest::keyClicks(f.g.InplaceEditor(), QStringLiteral("ar"));
        QCOMPARE(f.g.Cells(1, 2), QStringLiteral("text"));  // not yet stored
        // but told as it is typed, so that a window counts it as an edit
        QCOMPARE(typing, (QStringList{"1,2=va", "1,2=var"}));
        QTest::keyClicks(f.g.InplaceEditor(), QStringLiteral("char"));
        QTest::keyClick(f.g.InplaceEditor(), Qt::Key_Return);
        QCOMPARE(f.g.Cells(1, 2), QStringLiteral("varchar"));
        QCOMPARE(f.g.Row(), 3);
        QCOMPARE(f.log, (QStringList{"before 1,2=varchar", "set 1,2=varchar"}));
        f.g.OnEditChange = nullptr;
        QVERIFY(!f.g.EditorMode());

        // Esc throws the typing away.
        f.log.clear();
        QTest::keyClicks(&f.g, QStringLiteral("x"));
        QTest::keyClick(f.g.InplaceEditor(), Qt::Key_Escape);
        QVERIFY(!f.g.EditorMode());
        QCOMPARE(f.g.Cells(1, 3), QStringLiteral("text"));
        QVERIFY(f.log.isEmpty());
    }

    // Before a window takes its snapshot, ExitActiveControl hands the text
    // being typed in a cell to the grid (with its events), and so for the
    // cell editor of a plain item view; the editor keeps the focus.
    void exitActiveControlCommitsCellEdits()
    {
        Columns f;
        f.show();
        f.g.setCurrentCell(1, 2);
        QTest::keyClick(&f.g, 'v');
        QTest::keyClicks(f.g.InplaceEditor(), QStringLiteral("archar"));
        QCOMPARE(f.g.Cells(1, 2), QStringLiteral("text"));
        ExitActiveControl();
        QCOMPARE(f.g.Cells(1, 2), QStringLiteral("varchar"));
        QCOMPARE(f.log, (QStringList{"before 1,2=varchar", "set 1,2=varchar"}));
        QVERIFY(f.g.InplaceEditor()->hasFocus());

        QTableWidget table(2, 2);
        table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("old")));
        table.show();
        QApplication::setActiveWindow(&table);
        QVERIFY(QTest::qWaitForWindowActive(&table));
        table.setFocus();
        table.setCurrentCell(0, 0);
        table.editItem(table.item(0, 0));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("new"));
        ExitActiveControl();
        QCOMPARE(table.item(0, 0)->text(), QStringLiteral("new"));
    }

    // The program's own registration (the main window's creation) makes
    // ApplyEditorSetting switch a string grid to geAccess, leaving its font.
    void editorSettingSwitchesToAccessMode()
    {
        qxsubInitialize();
        RegisterGridEditorSetting();
        TqxStringGrid g;
        const QFont font = g.font();
        QCOMPARE(g.GridMode(), geNormal);
        ApplyEditorSetting(&g);
        QCOMPARE(g.GridMode(), geAccess);
        QCOMPARE(g.font(), font);
    }

    void accessModeArrows()
    {
        Columns f;
        f.show();
        f.g.setGridMode(geAccess);
        f.g.setCurrentCell(1, 1);
        QVERIFY(f.g.EditorMode());
        TqxInplaceEditor *e = f.g.InplaceEditor();
        QVERIFY(e->hasFocus());
        // Whole text selected: Left commits and moves to the left cell.
        e->setText(QStringLiteral("bigint"));
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Left);
        QCOMPARE(f.g.Col(), 0);
        QCOMPARE(f.g.Cells(1, 1), QStringLiteral("bigint"));
        // The editor follows the current cell.
        QVERIFY(f.g.EditorMode());
        QCOMPARE(f.g.InplaceEditor()->text(), QStringLiteral("id"));
        // Down commits and moves down.
        e->setText(QStringLiteral("key"));
        QTest::keyClick(e, Qt::Key_Down);
        QCOMPARE(f.g.Row(), 2);
        QCOMPARE(f.g.Cells(0, 1), QStringLiteral("key"));
        // Losing the focus writes what was typed.
        QLineEdit other;
        other.show();
        e->setText(QStringLiteral("label"));
        QApplication::setActiveWindow(&other);
        other.setFocus();
        QTRY_COMPARE(f.g.Cells(0, 2), QStringLiteral("label"));
    }

    void checkBoxToggles()
    {
        Columns f;
        f.show();
        f.g.setCurrentCell(2, 2);
        QTest::keyClick(&f.g, Qt::Key_Space);
        QCOMPARE(f.g.Cells(2, 2), QStringLiteral("1"));
        QTest::keyClicks(&f.g, QStringLiteral("x"));
        QCOMPARE(f.g.Cells(2, 2), QStringLiteral("1"));  // a letter leaves the box
        QVERIFY(!f.g.EditorMode());  // check cells are not edited as text
        // A click toggles the clicked box.
        QVERIFY(f.clickCell(2, 3));
        QCOMPARE(f.g.Row(), 3);
        QCOMPARE(f.g.Cells(2, 3), QStringLiteral("1"));
        // A press outside every cell toggles nothing.
        QTest::mouseClick(f.g.viewport(), Qt::LeftButton, {}, QPoint(390, 190));
        QCOMPARE(f.g.Cells(2, 3), QStringLiteral("1"));
        // A view-only box is never toggled by the grid.
        f.g.setEditStyles(2, geViewCheckBox);
        QTest::keyClick(&f.g, Qt::Key_Space);
        QVERIFY(f.clickCell(2, 3));
        QCOMPARE(f.g.Cells(2, 3), QStringLiteral("1"));
    }

    // Only the left button changes a cell: a click or a double click of the
    // right or the middle button on a check box leaves it as it was, a press
    // of either opens no cell's editor, and a double click with them on a
    // pick-list cell does not step its entry. The right button makes the
    // cell current (for its menu), the middle one not even that. The left
    // button still does all of it.
    void otherButtonsChangeNothing_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<bool>("moves");
        QTest::newRow("right") << Qt::RightButton << false << true;
        QTest::newRow("middle") << Qt::MiddleButton << false << false;
        QTest::newRow("left") << Qt::LeftButton << true << true;
    }
    void otherButtonsChangeNothing()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, changes);
        QFETCH(bool, moves);
        Columns f;
        f.g.setEditStyles(1, gePickList);
        f.g.setGridMode(geAccess);
        f.g.OnGetPickListitems = [](int, int, QStringList &items) {
            items = QStringList{QStringLiteral("integer"), QStringLiteral("text")};
        };
        f.showFramed();
        const auto at = [&f](int c, int r) {
            return qxtest::shownCell(&f.g, f.g.model()->index(r - f.g.FixedRows(), c - f.g.FixedCols())).center();
        };
        // the boxes of rows 1 (checked) and 2 (not), each clicked once
        // and then double clicked (a press, a release, the second press
        // and its release): four presses in all
        const int firstRow = f.g.Row();
        for (const int r : {1, 2}) {
            const QString before = f.g.Cells(2, r);
            const QString toggled = before.isEmpty() ? QStringLiteral("1") : QString();
            QTest::mouseClick(f.g.viewport(), button, {}, at(2, r));
            QCOMPARE(f.g.Row(), moves ? r : firstRow);
            QCOMPARE(f.g.Cells(2, r), changes ? toggled : before);
            QTest::mouseClick(f.g.viewport(), button, {}, at(2, r));
            QTest::mouseDClick(f.g.viewport(), button, {}, at(2, r));
            QTest::mouseRelease(f.g.viewport(), button, {}, at(2, r));
            QCOMPARE(f.g.Cells(2, r), changes ? toggled : before);
        }
        // the name cell of row 3 pressed: its editor opens for the left
        // button alone (the grid shows its editor always)
        QTest::mouseClick(f.g.viewport(), button, {}, at(0, 3));
        const bool onName = f.g.Col() == 0 && f.g.Row() == 3;
        QCOMPARE(onName, moves);
        QCOMPARE(onName && f.g.EditorMode(), changes);
        // the type cell of row 3 ("text"), its editor opened by a left click
        QVERIFY(f.clickCell(1, 3));
        QTRY_VERIFY(f.g.EditorMode() && f.g.InplaceEditor()->hasFocus());
        TqxInplaceEditor *e = f.g.InplaceEditor();
        const QPoint mid = e->rect().center();
        QTest::mouseDClick(e, button, {}, mid);
        QTest::mouseRelease(e, button, {}, mid);
        QCOMPARE(e->text(), changes ? QStringLiteral("integer") : QStringLiteral("text"));
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(f.g.Cells(1, 3), changes ? QStringLiteral("integer") : QStringLiteral("text"));
    }

    // On a check box only Space toggles: a letter, a digit or a character
    // typed for the next cell leaves the box and the current cell as they
    // are, and a view-only box takes no key at all.
    void checkBoxKeys_data()
    {
        QTest::addColumn<TqxGridEditStyle>("style");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");   // the box of row 2, unchecked before
        QTest::newRow("space") << geCheckBox << int(Qt::Key_Space) << " " << "1";
        QTest::newRow("letter") << geCheckBox << int(Qt::Key_C) << "c" << "";
        QTest::newRow("capital") << geCheckBox << int(Qt::Key_N) << "N" << "";
        QTest::newRow("digit one") << geCheckBox << int(Qt::Key_1) << "1" << "";
        QTest::newRow("punctuation") << geCheckBox << int(Qt::Key_Period) << "." << "";
        QTest::newRow("kana") << geCheckBox << int(Qt::Key_unknown) << "あ" << "";
        QTest::newRow("space on a view-only box") << geViewCheckBox << int(Qt::Key_Space) << " " << "";
        QTest::newRow("letter on a view-only box") << geViewCheckBox << int(Qt::Key_X) << "x" << "";
    }
    void checkBoxKeys()
    {
        QFETCH(TqxGridEditStyle, style);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, after);
        for (const TqxGridEditorMode mode : {geNormal, geAccess}) {
            Columns f;
            f.g.setEditStyles(2, style);
            f.g.setGridMode(mode);
            f.show();
            QVERIFY(f.clickCell(2, 2));
            QCOMPARE(f.g.Cells(2, 2), style == geCheckBox ? QStringLiteral("1") : QString());
            QVERIFY(f.clickCell(2, 2));   // a second click toggles it back
            QCOMPARE(f.g.Cells(2, 2), QString());
            f.log.clear();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QCOMPARE(f.g.Cells(2, 2), after);
            QCOMPARE(f.log.isEmpty(), after.isEmpty());
            QCOMPARE(f.g.Col(), 2);
            QCOMPARE(f.g.Row(), 2);
            QVERIFY(!f.g.EditorMode());
        }
    }

    // Keys reach the cell in the order typed, however fast: where the
    // editor is open, a key that reached the grid (typed before the editor
    // took the focus) goes into it after the keys before it; keys typed
    // while a key waits for the cell's list go in after that key, also
    // where the wait lets the window system deliver them meanwhile.
    void keysKeepTheirOrder_data()
    {
        QTest::addColumn<bool>("queued");  // delivered by the window system, else sent to the grid
        QTest::addColumn<int>("gap");      // milliseconds between keys
        QTest::addColumn<int>("waitMs");   // the first list read's wait
        QTest::newRow("to the grid, no delay") << false << 0 << 0;
        QTest::newRow("to the grid, 3 ms") << false << 3 << 0;
        QTest::newRow("to the grid while the list is read") << false << 0 << 150;
        QTest::newRow("queued ahead of a list read") << true << 0 << 150;
        QTest::newRow("queued every 3 ms into a list read") << true << 3 << 150;
        QTest::newRow("queued every 20 ms into a list read") << true << 20 << 150;
    }
    void keysKeepTheirOrder()
    {
        QFETCH(bool, queued);
        QFETCH(int, gap);
        QFETCH(int, waitMs);
        Columns f;
        f.g.setEditStyles(1, gePickList);
        f.g.setGridMode(geAccess);
        bool read = false;
        f.g.OnGetPickListitems = [&](int, int, QStringList &items) {
            if (!read && waitMs > 0) {
                // as a catalog read waits on the server
                qxui::BusyScope busy;
                QElapsedTimer t;
                t.start();
                while (t.elapsed() < waitMs)
                    qxui::pump();
            }
            read = true;
            items = QStringList{"index_am_handler", "inet", "int4", "int4multirange", "integer"};
        };
        f.show();
        QVERIFY(f.clickCell(1, 2));
        QTRY_VERIFY(f.g.EditorMode() && f.g.InplaceEditor()->hasFocus());
        if (queued) {
            qxtest::typeQueued(&f.g, QStringLiteral("int4\n"), gap);
        } else {
            QTest::keyClicks(&f.g, QStringLiteral("int4"), Qt::NoModifier, gap);
            QTest::keyClick(f.g.InplaceEditor(), Qt::Key_Return);
        }
        QTRY_COMPARE(f.g.Col(), 2);
        QCOMPARE(f.g.Cells(1, 2), QStringLiteral("int4"));
        QVERIFY(read);
    }

    // A click on a cell of a grid whose editor is always shown opens the
    // editor with the click and makes it the window's focus at once, also
    // where the window is not active yet: the keys typed after the click
    // reach it as soon as they reach the window.
    void clickOpensEditorAtOnce()
    {
        Columns f;
        f.g.setGridMode(geAccess);
        f.showFramed();
        QLineEdit other;
        other.show();
        QVERIFY(qxtest::makeActive(&other));
        const QRect cell = f.g.visualRect(f.g.model()->index(2 - f.g.FixedRows(), 1 - f.g.FixedCols()));
        QTest::mouseClick(f.g.viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(f.g.EditorMode());
        QCOMPARE(f.g.Row(), 2);
        QCOMPARE(f.frame.focusWidget(), static_cast<QWidget *>(f.g.InplaceEditor()));
        QVERIFY(qxtest::makeActive(&f.frame));
        QVERIFY(f.g.InplaceEditor()->hasFocus());
    }

    // The type-ahead proposes an entry only where it continues what was
    // typed, in the typed letter case, and never puts another name into
    // the cell (a."A" for a typed a."a", the builder's field list); a word
    // column (ASC, COUNT) matches in any case. The list is asked before
    // each search; Enter stores the entry shown.
    void pickListTypeAhead_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("words");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");     // the editor's text after the keys
        QTest::addColumn<QString>("proposed");  // the proposed rest, selected
        QTest::addColumn<QString>("stored");    // the cell after Enter
        const QStringList fields{QStringLiteral("a.*"), QStringLiteral("a.\"A\""), QStringLiteral("a.\"a\"")};
        QTest::newRow("a name typed whole beside its case twin")
            << fields << false << "a.\"a\"" << "a.\"a\"" << "" << "a.\"a\"";
        QTest::newRow("the twin typed whole") << fields << false << "a.\"A\"" << "a.\"A\"" << "" << "a.\"A\"";
        QTest::newRow("a name but its closing quote")
            << fields << false << "a.\"a" << "a.\"a\"" << "\"" << "a.\"a\"";
        QTest::newRow("continued in its own case") << QStringList{"ABC", "abd"} << false << "ab" << "abd" << "d" << "abd";
        QTest::newRow("another case is not proposed") << QStringList{"Customer"} << false << "cust" << "cust" << ""
                                                      << "cust";
        QTest::newRow("as long as an entry of another case")
            << QStringList{"Customer"} << false << "customer" << "customer" << "" << "customer";
        QTest::newRow("no entry") << QStringList{"ABC"} << false << "x" << "x" << "" << "x";
        QTest::newRow("word column, any case") << QStringList{"ABC", "abd"} << true << "ab" << "ABC" << "C" << "ABC";
        QTest::newRow("word typed whole becomes the listed word")
            << QStringList{"", "GROUP BY", "HAVING"} << true << "group by" << "GROUP BY" << "" << "GROUP BY";
        // an entry equal to what was typed wins over a longer one before it
        QTest::newRow("entry typed whole beside a longer one listed first")
            << QStringList{"ab", "a"} << false << "a" << "a" << "" << "a";
        QTest::newRow("word typed whole beside a longer one listed first")
            << QStringList{"DESC", "DES"} << true << "des" << "DES" << "" << "DES";
        QTest::newRow("typed on past the equal entry") << QStringList{"abc", "a", "ab"} << false << "ab" << "ab"
                                                       << "" << "ab";
    }
    void pickListTypeAhead()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, words);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, proposed);
        QFETCH(QString, stored);
        Columns f;
        f.g.setEditStyles(1, gePickList);
        f.g.setWordColumn(1, words);
        int asked = 0;
        f.g.OnGetPickListitems = [&](int, int, QStringList &list) {
            ++asked;
            list = items;
        };
        f.show();
        QVERIFY(f.clickCell(1, 1));
        QTest::keyClick(&f.g, Qt::Key_F2);
        TqxInplaceEditor *e = f.g.InplaceEditor();
        QTRY_VERIFY(e && e->isVisible() && e->hasFocus());
        QCOMPARE(e->EditStyle(), esPickList);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        asked = 0;
        QTest::keyClicks(e, typed);
        QCOMPARE(asked, int(typed.size()));
        QCOMPARE(e->text(), shown);
        QCOMPARE(e->selectedText(), proposed);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(f.g.Cells(1, 1), stored);
    }

    // The entry a pick-list cell proposes is the cell's text: Enter, Tab
    // and a click into another cell store it, in every keyboard mode and
    // with the editor always shown or not; typing on replaces the proposed
    // rest, Backspace drops it.
    void pickListTakesProposal_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("alwaysShown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leave");   // 0 Enter, 1 Tab, 2 a click into another cell
        QTest::addColumn<QString>("stored");
        // "char" is a value of its own (OnTypedValue), as a type name the
        // server reads is in a type cell: it stays, however the cell is left,
        // unless the proposal was taken by a key (→ stands for Right)
        QTest::newRow("access keys, Enter") << int(geAccess) << true << "tex" << 0 << "text";
        QTest::newRow("access keys, Tab") << int(geAccess) << true << "character v" << 1 << "character varying";
        QTest::newRow("access keys, click away") << int(geAccess) << true << "tex" << 2 << "text";
        QTest::newRow("spreadsheet keys, Enter") << int(geExcel) << false << "tex" << 0 << "text";
        QTest::newRow("spreadsheet keys, Tab") << int(geExcel) << false << "character v" << 1 << "character varying";
        QTest::newRow("plain keys, Enter") << int(geNormal) << false << "tex" << 0 << "text";
        QTest::newRow("plain keys, editor always shown, click away") << int(geNormal) << true << "tex" << 2 << "text";
        QTest::newRow("typed on past the entries") << int(geAccess) << true << "texx" << 1 << "texx";
        QTest::newRow("proposal dropped by Backspace") << int(geAccess) << true << "tex\b" << 0 << "tex";
        QTest::newRow("a value of its own, access keys, Enter") << int(geAccess) << true << "char" << 0 << "char";
        QTest::newRow("a value of its own, access keys, Tab") << int(geAccess) << true << "char" << 1 << "char";
        QTest::newRow("a value of its own, click away") << int(geAccess) << true << "char" << 2 << "char";
        QTest::newRow("a value of its own, spreadsheet keys, Tab") << int(geExcel) << false << "char" << 1 << "char";
        QTest::newRow("a value of its own, plain keys, Enter") << int(geNormal) << false << "char" << 0 << "char";
        QTest::newRow("a value of its own, proposal taken with Right")
            << int(geAccess) << true << QStringLiteral("char\u2192") << 0 << "character";
    }
    void pickListTakesProposal()
    {
        QFETCH(int, mode);
        QFETCH(bool, alwaysShown);
        QFETCH(QString, typed);
        QFETCH(int, leave);
        QFETCH(QString, stored);
        Columns f;
        f.g.setGridMode(TqxGridEditorMode(mode));
        f.g.setOptions(alwaysShown ? TGridOptions(goEditing | goAlwaysShowEditor) : TGridOptions(goEditing));
        f.g.setEditStyles(1, gePickList);
        f.g.OnGetPickListitems = [](int, int, QStringList &items) {
            items = {QStringLiteral("character"), QStringLiteral("character varying"), QStringLiteral("text")};
        };
        f.g.OnTypedValue = [](TqxStringGrid *, int c, int r, const QString &typed, bool &stands) {
            QCOMPARE(c, 1);
            QCOMPARE(r, 1);
            stands = typed == QLatin1String("char");
        };
        f.showFramed();
        QVERIFY(f.clickCell(1, 1));
        if (!f.g.EditorMode())
            QTest::keyClick(&f.g, Qt::Key_F2);
        TqxInplaceEditor *e = f.g.InplaceEditor();
        QTRY_VERIFY(e->isVisible() && e->hasFocus());
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar ch : typed) {
            if (ch == QLatin1Char('\b'))
                QTest::keyClick(e, Qt::Key_Backspace);
            else if (ch == QChar(0x2192))
                QTest::keyClick(e, Qt::Key_Right);
            else
                QTest::keyClicks(e, QString(ch));
        }
        if (leave == 0)
            QTest::keyClick(e, Qt::Key_Return);
        else if (leave == 1)
            QTest::keyClick(e, Qt::Key_Tab);
        else
            QVERIFY(f.clickCell(0, 2));
        QCOMPARE(f.g.Cells(1, 1), stored);
        QVERIFY(f.log.contains(QStringLiteral("set 1,1=%1").arg(stored)));
        if (leave == 1)
            QCOMPARE(QApplication::focusWidget(), f.after);
    }

    // A list opened on a cell whose text it does not hold has no entry
    // highlighted; the first Down highlights the first entry, the next the
    // second, and Return takes it. Tab in the open list takes the entry and
    // leaves the grid as Tab does from the cell.
    void pickListFirstDown_data()
    {
        QTest::addColumn<QString>("text");   // the cell's text
        QTest::addColumn<int>("downs");
        QTest::addColumn<bool>("tab");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty cell, one Down") << QString() << 1 << false << "integer";
        QTest::newRow("empty cell, two Downs") << QString() << 2 << false << "text";
        QTest::newRow("unlisted text, one Down") << "xyz" << 1 << false << "integer";
        QTest::newRow("listed text, one Down") << "text" << 1 << false << "date";
        QTest::newRow("empty cell, one Down, Tab") << QString() << 1 << true << "integer";
    }
    void pickListFirstDown()
    {
        QFETCH(QString, text);
        QFETCH(int, downs);
        QFETCH(bool, tab);
        QFETCH(QString, stored);
        Columns f;
        f.g.setRows(1, {QStringLiteral("id"), text, QString()});
        f.g.setGridMode(geAccess);
        f.g.setEditStyles(1, geDropList);
        f.g.OnGetPickListitems = [](int, int, QStringList &items) {
            items = {QStringLiteral("integer"), QStringLiteral("text"), QStringLiteral("date")};
        };
        f.showFramed();
        QVERIFY(f.clickCell(1, 1));
        TqxInplaceEditor *e = f.g.InplaceEditor();
        QTRY_VERIFY(e && e->isVisible() && e->hasFocus());
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        QListWidget *list = e->PickListWidget();
        QTRY_VERIFY(list->isVisible() && list->hasFocus());
        QVERIFY(QTest::qWaitForWindowExposed(list));
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().first()->text(), stored);
        QTest::keyClick(list, tab ? Qt::Key_Tab : Qt::Key_Return);
        QVERIFY(!list->isVisible());
        if (tab) {
            QCOMPARE(QApplication::focusWidget(), f.after);
        } else {
            QCOMPARE(e->text(), stored);
            QTest::keyClick(e, Qt::Key_Return);
        }
        QCOMPARE(f.g.Cells(1, 1), stored);
    }

    // The moving keys of an open list highlight the entry they reach, each
    // from the one highlighted before (none on a text the list does not
    // hold): Home, Down, Down is the third entry. Return takes the entry.
    void pickListKeys_data()
    {
        QTest::addColumn<QString>("text");   // the cell's text
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("stored");
        const int home = Qt::Key_Home, end = Qt::Key_End, down = Qt::Key_Down, up = Qt::Key_Up,
                  pgDown = Qt::Key_PageDown, pgUp = Qt::Key_PageUp;
        QTest::newRow("Home") << QString() << QList<int>{home} << "one";
        QTest::newRow("Home, Down, Down") << QString() << QList<int>{home, down, down} << "three";
        QTest::newRow("End") << QString() << QList<int>{end} << "five";
        QTest::newRow("End, Up") << QString() << QList<int>{end, up} << "four";
        QTest::newRow("Up on none") << QString() << QList<int>{up} << "one";
        // a page holds the five entries: a page on reaches the list's end
        QTest::newRow("Down, PageDown") << QString() << QList<int>{down, pgDown} << "five";
        QTest::newRow("End, PageUp") << QString() << QList<int>{end, pgUp} << "one";
        QTest::newRow("listed text, Home, Down") << "three" << QList<int>{home, down} << "two";
        QTest::newRow("listed text, Down past the end") << "five" << QList<int>{down} << "five";
        QTest::newRow("listed text, Up") << "three" << QList<int>{up} << "two";
    }
    void pickListKeys()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, keys);
        QFETCH(QString, stored);
        Columns f;
        f.g.setRows(1, {QStringLiteral("id"), text, QString()});
        f.g.setGridMode(geAccess);
        f.g.setEditStyles(1, geDropList);
        f.g.OnGetPickListitems = [](int, int, QStringList &items) {
            items = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
                     QStringLiteral("five")};
        };
        f.showFramed();
        QVERIFY(f.clickCell(1, 1));
        TqxInplaceEditor *e = f.g.InplaceEditor();
        QTRY_VERIFY(e && e->isVisible() && e->hasFocus());
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        QListWidget *list = e->PickListWidget();
        QTRY_VERIFY(list->isVisible() && list->hasFocus());
        QVERIFY(QTest::qWaitForWindowExposed(list));
        for (const int k : keys)
            QTest::keyClick(list, Qt::Key(k));
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().first()->text(), stored);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(f.g.Cells(1, 1), stored);
    }

    // A cell the window made read-only takes nothing from its list: no
    // type-ahead, no list, no stepping by a double click.
    void pickListReadOnlyCell()
    {
        Columns f;
        f.g.setGridMode(geAccess);
        f.g.setEditStyles(1, gePickList);
        f.g.setRows(1, {QString(), QString(), QString()});
        f.g.OnGetPickListitems = [](int, int, QStringList &items) {
            items = {QStringLiteral("integer"), QStringLiteral("text")};
        };
        f.g.OnShowEditor = [](TqxStringGrid *g, int c, int r, TqxInplaceEditor *e) {
            e->setReadOnly(c == 1 && g->Cells(0, r).isEmpty());
        };
        f.showFramed();
        QVERIFY(f.clickCell(1, 1));
        TqxInplaceEditor *e = f.g.InplaceEditor();
        QTRY_VERIFY(e && e->isVisible() && e->hasFocus());
        QVERIFY(e->isReadOnly());
        QTest::keyClicks(e, QStringLiteral("int"));
        QCOMPARE(e->text(), QString());
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(!e->ListVisible());
        QTest::mouseDClick(e, Qt::LeftButton);
        QCOMPARE(e->text(), QString());
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(f.g.Cells(1, 1), QString());
        QVERIFY(f.log.isEmpty());
    }

    void pickListSelection()
    {
        Columns f;
        f.show();
        f.g.setEditStyles(1, gePickList);
        f.g.OnGetPickListitems = [](int, int, QStringList &items) {
            items = {QStringLiteral("integer"), QStringLiteral("text"), QStringLiteral("date")};
        };
        QList<int> chosen;
        f.g.OnSelectListItems = [&](TqxStringGrid *, int c, int r, int index) {
            QCOMPARE(c, 1);
            QCOMPARE(r, 2);
            chosen << index;
        };
        f.g.setCurrentCell(1, 2);
        f.g.ShowEditor();
        TqxInplaceEditor *e = f.g.InplaceEditor();
        QTest::keyClick(e, Qt::Key_Down);  // geNormal: Down drops the list
        QVERIFY(e->ListVisible());
        QCOMPARE(e->PickListWidget()->currentRow(), 1);
        QTest::keyClick(e->PickListWidget(), Qt::Key_Down);
        QTest::keyClick(e->PickListWidget(), Qt::Key_Return);
        QVERIFY(!e->ListVisible());
        QCOMPARE(e->text(), QStringLiteral("date"));
        QCOMPARE(chosen, QList<int>{2});
        // A double click steps to the next item.
        QTest::mouseDClick(e, Qt::LeftButton);
        QCOMPARE(e->text(), QStringLiteral("integer"));
    }

    // A length set by OnShowEditor holds, except in drop-list columns, and
    // never cuts a longer stored text.
    void editLimits()
    {
        Columns f;
        f.show();
        f.g.OnShowEditor = [](TqxStringGrid *, int, int, TqxInplaceEditor *e) { e->setMaxLength(3); };
        f.g.setCurrentCell(0, 1);
        f.g.ShowEditor();
        QCOMPARE(f.g.InplaceEditor()->maxLength(), 3);
        f.g.HideEditor();
        f.g.setCurrentCell(0, 2);  // "name" is longer than 3
        f.g.ShowEditor();
        QCOMPARE(f.g.InplaceEditor()->text(), QStringLiteral("name"));
        f.g.HideEditor();
        QCOMPARE(f.g.Cells(0, 2), QStringLiteral("name"));
        f.g.setEditStyles(1, geDropList);
        f.g.setCurrentCell(1, 1);
        f.g.ShowEditor();
        QVERIFY(f.g.InplaceEditor()->maxLength() > 1000);
    }

    void ellipsisButton()
    {
        Columns f;
        f.show();
        f.g.setEditStyles(1, geEllipsis);
        int clicks = 0;
        f.g.OnEditButtonClick = [&](QObject *sender) {
            QCOMPARE(sender, &f.g);
            ++clicks;
        };
        f.g.setCurrentCell(1, 1);
        f.g.ShowEditor();
        QCOMPARE(f.g.InplaceEditor()->EditStyle(), esEllipsis);
        auto *button = f.g.InplaceEditor()->findChild<QToolButton *>(QStringLiteral("EditButton"));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        // A plain column hides the button again.
        f.g.setCurrentCell(0, 1);
        f.g.ShowEditor();
        QVERIFY(!button->isVisible());
    }

    // In the access mode the editor comes with the focus, and row selection
    // never shows one.
    void accessEditorFollowsFocus()
    {
        Columns f;
        f.g.setGridMode(geAccess);
        QVERIFY(!f.g.EditorMode());
        f.show();
        QTRY_VERIFY(f.g.EditorMode());
        QVERIFY(f.g.InplaceEditor()->hasFocus());
        f.g.setCurrentCell(1, 2);
        QVERIFY(f.g.InplaceEditor()->hasFocus());
        QCOMPARE(f.g.InplaceEditor()->text(), QStringLiteral("text"));
        f.g.setOptions(f.g.Options() | goRowSelect);
        QVERIFY(!f.g.EditorMode());
        QVERIFY(f.g.hasFocus());
    }

    void selectCellAndShowEditorOnEntry()
    {
        Columns f;
        QStringList calls;
        bool allow = true;
        f.g.OnSelectCell = [&](TqxStringGrid *, int c, int r, bool &can) {
            calls << QStringLiteral("select %1,%2").arg(c).arg(r);
            can = allow;
        };
        f.g.OnShowEditor = [&](TqxStringGrid *, int c, int r, TqxInplaceEditor *) {
            calls << QStringLiteral("show %1,%2").arg(c).arg(r);
        };
        f.g.setCurrentCell(1, 1);
        allow = false;
        f.g.setCurrentCell(0, 3);  // refused
        QCOMPARE(f.g.Row(), 1);
        allow = true;
        f.show();
        f.g.ShowEditor();
        f.g.HideEditor();
        calls.clear();
        QLineEdit other;
        other.show();
        QApplication::setActiveWindow(&other);
        other.setFocus();
        QApplication::setActiveWindow(&f.g);
        f.g.setFocus();
        QTRY_COMPARE(calls, (QStringList{"select 1,1", "show 1,1"}));
    }

    // Tab and Shift+Tab in a window: with goTabs they step cell by cell,
    // row after row, over every cell OnSelectCell refuses (the type column
    // and the last row's box here), from the grid and from its open editor
    // alike; past the last cell (before the first), and at once without
    // goTabs, they go to the control after (before) the grid, though the
    // editor, made late, is the last stop of the window's chain. A text
    // typed into the cell is stored on the way out, and the next key lands
    // in the control Tab went to. Tab from the box before starts at the
    // first cell, Shift+Tab from the box after at the last.
    void tabThroughCellsAndOut_data()
    {
        QTest::addColumn<bool>("tabs");
        QTest::addColumn<bool>("editorShown");
        QTest::addColumn<bool>("back");
        QTest::addColumn<QStringList>("visited");   // the cells, then the control
        const QStringList forward{"2,1", "0,2", "2,2", "0,3", "after"};
        QTest::newRow("cells, Tab") << true << false << false << forward;
        QTest::newRow("cells, Shift+Tab") << true << false << true << QStringList{"before"};
        QTest::newRow("editor, Tab") << true << true << false << forward;
        QTest::newRow("editor, Shift+Tab") << true << true << true << QStringList{"before"};
        QTest::newRow("no cell steps, grid, Tab") << false << false << false << QStringList{"after"};
        QTest::newRow("no cell steps, editor, Tab") << false << true << false << QStringList{"after"};
        QTest::newRow("no cell steps, editor, Shift+Tab") << false << true << true << QStringList{"before"};
    }
    void tabThroughCellsAndOut()
    {
        QFETCH(bool, tabs);
        QFETCH(bool, editorShown);
        QFETCH(bool, back);
        QFETCH(QStringList, visited);
        Columns f;
        f.g.OnSelectCell = [](TqxStringGrid *, int c, int r, bool &can) { can = c != 1 && !(c == 2 && r == 3); };
        TGridOptions o = goEditing;
        if (tabs)
            o |= goTabs;
        if (editorShown)
            o |= goAlwaysShowEditor;
        f.g.setOptions(o);
        f.showFramed();
        QVERIFY(f.clickCell(0, 1));
        QCOMPARE(f.g.EditorMode(), editorShown);
        // a text typed into the first cell and left open
        if (!editorShown)
            QTest::keyClick(&f.g, Qt::Key_F2);
        QTest::keyClick(f.g.InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.g.InplaceEditor(), QStringLiteral("ident"));
        if (!editorShown)
            QTest::keyClick(f.g.InplaceEditor(), Qt::Key_Return);
        QCOMPARE(f.g.Cells(0, 1), editorShown ? QStringLiteral("id") : QStringLiteral("ident"));
        QStringList got;
        for (int i = 0; i < visited.size(); ++i) {
            QWidget *target = QApplication::focusWidget();
            QVERIFY(target == &f.g || f.g.isAncestorOf(target));
            QTest::keyClick(target, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *now = QApplication::focusWidget();
            if (now == f.before || now == f.after)
                got << now->objectName();
            else
                got << QStringLiteral("%1,%2").arg(f.g.Col()).arg(f.g.Row());
        }
        QCOMPARE(got, visited);
        QCOMPARE(f.g.Cells(0, 1), QStringLiteral("ident"));
        // the next key lands where Tab went, and nowhere else
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Z"));
        QLineEdit *to = visited.last() == QLatin1String("after") ? f.after : f.before;
        QCOMPARE(to->text(), QStringLiteral("Z"));
        QCOMPARE((to == f.after ? f.before : f.after)->text(), QString());
        QCOMPARE(f.g.Cells(0, 1), QStringLiteral("ident"));
        // Tab from the window's last control goes round to its first, not
        // into the grid's editor at the chain's end
        f.after->setFocus();
        QTest::keyClick(f.after, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.before);
        if (!tabs)
            return;
        // entering again: Tab from before starts at the first cell the grid
        // stops at, Shift+Tab from after at the last one
        f.g.setCurrentCell(2, 2);
        QTest::keyClick(f.before, Qt::Key_Tab);
        QVERIFY(f.g.hasFocus() || f.g.isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(QStringLiteral("%1,%2").arg(f.g.Col()).arg(f.g.Row()), QStringLiteral("0,1"));
        f.after->setFocus();
        QTest::keyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(f.g.hasFocus() || f.g.isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(QStringLiteral("%1,%2").arg(f.g.Col()).arg(f.g.Row()), QStringLiteral("0,3"));
    }

    // The current cell of the grid with the focus is marked, whether the
    // focus came by a click or by Tab (the style alone marks it only after a
    // key, and faintly): the cell is drawn otherwise while the grid has the
    // focus than once the focus has gone to the box after it.
    void currentCellShowsFocus_data()
    {
        QTest::addColumn<bool>("byTab");
        QTest::newRow("clicked") << false;
        QTest::newRow("Tab from the box before") << true;
    }
    void currentCellShowsFocus()
    {
        QFETCH(bool, byTab);
        Columns f;
        f.showFramed();
        if (byTab) {
            QTest::mouseClick(f.before, Qt::LeftButton);
            QTest::keyClick(f.before, Qt::Key_Tab);
        } else {
            QVERIFY(f.clickCell(1, 2));
        }
        QTRY_VERIFY(f.g.hasFocus());
        QVERIFY(!f.g.EditorMode());
        const QModelIndex at = f.g.currentIndex();
        QVERIFY(at.isValid());
        const QRect cell = f.g.visualRect(at);
        const QImage focused = f.g.viewport()->grab(cell).toImage();
        QTest::mouseClick(f.after, Qt::LeftButton);
        QTRY_VERIFY(f.after->hasFocus());
        QCOMPARE(f.g.currentIndex(), at);
        QVERIFY2(f.g.viewport()->grab(cell).toImage() != focused, "the current cell looks the same without the focus");
    }

    // Page steps of the scroll bar move by half the visible rows.
    void pageDownHalfPage()
    {
        TqxStringGrid g;
        g.setRowCount(101);
        g.resize(300, 10 * g.verticalHeader()->defaultSectionSize() + g.horizontalHeader()->sizeHint().height() + 4);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const int visible = g.VisibleRowCount();
        QVERIFY(visible >= 4);
        QCOMPARE(g.TopRow(), 1);
        g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(g.TopRow(), 1 + visible / 2);
        g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(g.TopRow(), 1);
        g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(g.TopRow(), 1);
    }

    void copyCurrentCell()
    {
        Columns f;
        f.g.setCurrentCell(1, 3);
        f.g.copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("text"));
    }
};

QX_TEST_MAIN(TestGrid)
#include "tst_grid.moc"
