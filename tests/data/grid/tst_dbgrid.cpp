/*
 * Sends simulated input to a grid at the end of a chain of connection, query and model, then
 * compares the current cell, the column range, the selected records, the model's state and, for
 * edits, what a query of its own reads from the server. The database is made once; before each
 * test init refills table g with five records and opens a new chain, and cleanup takes it down
 * from the grid back to the connection. Tests that need other SQL call openGrid again, which
 * replaces the whole chain. Records and columns count from 0, so record 1 has a = 2.
 */
#include "qxtest.h"
#include "qxclick.h"

#include "data/grid/qxdbgrid.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxdialogs.h"

#include <QVBoxLayout>
#include <QClipboard>
#include <QLineEdit>
#include <QScopeGuard>

#include <memory>

using Rows = QList<int>;
using Keys = QList<QPair<int, Qt::KeyboardModifiers>>;

// The vertical grid driven by mouse, keys and wheel, offscreen, over a real
// result: where the current cell goes, what the selection becomes, and what
// a block copy puts on the clipboard.
class TestDBGrid : public QObject
{
    Q_OBJECT

    QString m_db;
    // Declared from what is used to what uses it: the query is given the connection, the model the
    // query, the grid the model. Members are destroyed in reverse order, so the grid goes first.
    std::unique_ptr<pg::Connection> m_conn;
    std::unique_ptr<pg::Query> m_query;
    std::unique_ptr<TqxGridModel> m_model;
    std::unique_ptr<TqxDBGridV> m_grid;

    void openGrid(const QString &sql)
    {
        // Taken down from the grid backwards, so that nothing is left pointing at a freed object;
        // the old connection goes last, when the new one is assigned.
        m_grid.reset();
        m_model.reset();
        m_query.reset();
        m_conn = std::make_unique<pg::Connection>();
        const auto s = qxtest::server();
        m_conn->setParam("Server", s.host);
        m_conn->setParam("Port", s.port);
        m_conn->setParam("Database", m_db);
        m_conn->setParam("User_Name", s.user);
        m_conn->setParam("Password", s.password);
        m_conn->connect();
        m_query = std::make_unique<pg::Query>(m_conn.get());
        m_query->setSQL(sql);
        m_model = std::make_unique<TqxGridModel>();
        m_model->setQuery(m_query.get());
        m_grid = std::make_unique<TqxDBGridV>();
        m_grid->SetOptions(TqxDBGridV::DefaultOptions | dgMultiSelect);
        m_grid->SetDataModel(m_model.get());
        m_grid->resize(700, 300);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        m_model->Open();
        m_grid->setFocus();
    }

    // Reads the first field of the first record over the grid's own connection, so a grid must
    // have been opened and the SQL must give a record. Being the same session, it also sees
    // changes not yet committed.
    QString scalar(const QString &sql)
    {
        pg::Query q(m_conn.get());
        q.setSQL(sql);
        q.open();
        return q.fields(0).asString();
    }

    void pressCell(int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QVERIFY(qxtest::clickCell(m_grid.get(), m_model->index(row, col), mods, b));
    }

    // A record's indicator is its section of the vertical header, not a cell, so it is addressed
    // by record alone.
    void pressIndicator(int row, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton,
                        int x = 5)
    {
        QVERIFY(qxtest::clickSection(m_grid->verticalHeader(), row, mods, b, x));
    }

    // The list holds record ids, not positions; RowOf turns each into its present row. The list's
    // order is kept, so comparisons check the order as well. The grid has no list once its model
    // is gone, so this needs a model.
    Rows selectedRows() const
    {
        Rows out;
        TBookmarkList *l = m_grid->SelectedRows();
        for (int i = 0; i < l->Count(); ++i)
            out << m_model->RowOf(l->Items(i));
        return out;
    }

    // The open cell editor (closed ones are gone once deferred deletes ran).
    QLineEdit *editor() const
    {
        // A closed editor is deleted here, so tests call editor() afresh after a key that may
        // close it instead of keeping the pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QLineEdit *e : m_grid->findChildren<QLineEdit *>("InplaceEditor"))
            if (e->isVisible())
                return e;
        return nullptr;
    }

    // Not screen coordinates: x is the record and y the column, so QPoint(3, 2) is column 2 of
    // record 3. Ranges are packed likewise, as ColStart and ColEnd.
    QPoint current() const { return QPoint(m_grid->currentIndex().row(), m_grid->currentIndex().column()); }

    // Positive steps turn the wheel towards the user, that is down; 120 is Qt's angle for one
    // notch. Several steps go out as one event, so tests that want separate moves call this
    // repeatedly. The test slot of the same name takes no arguments.
    void wheel(int steps, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF pos(50, 50);
        QWheelEvent ev(pos, m_grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                       mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_grid->viewport(), &ev);
    }

    // Records 0 and 1 selected, current cell (1, 1), range 1..1, whole rows off.
    void selectTwo()
    {
        // A plain press on a cell selects nothing; the Shift press then selects from record 0,
        // current until then, through record 1.
        pressCell(0, 1);
        pressCell(1, 1, Qt::ShiftModifier);
        QCOMPARE(selectedRows(), Rows({0, 1}));
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        m_db = qxtest::createDatabase("dbgrid");
        // h has one record, so joining it to g on true still gives five records, but from two
        // tables, which makes a result that cannot be edited.
        qxtest::execOn(m_db, "CREATE TABLE g(a int PRIMARY KEY, b text, c text, d text, e text);"
                             "CREATE TABLE h(id int, v text); INSERT INTO h VALUES (1, 'h');");
    }

    void init()
    {
        // Tests change and delete records, so the five are put back each time. Record 1 (a = 2)
        // holds the awkward values: a CR LF, double quotes and a TAB.
        qxtest::execOn(m_db, "TRUNCATE g; INSERT INTO g VALUES (1, 'b1', 'c1', 'd1', 'e1'),"
                             " (2, E'x\\r\\ny', 'say \"hi\"', E't\\tab', 'e2'), (3, 'b3', 'c3', 'd3', 'e3'),"
                             " (4, 'b4', 'c4', 'd4', 'e4'), (5, 'b5', 'c5', 'd5', 'e5')");
        openGrid("SELECT a, b, c, d, e FROM g ORDER BY a");
        qxui::Dialogs::clearRecorded();
    }

    void cleanup()
    {
        // Same order as in openGrid. A pointer a test has already emptied, as
        // modelGoneBeforeTheGrid does with the model, can be reset again.
        m_grid.reset();
        m_model.reset();
        m_query.reset();
        m_conn.reset();
    }

    // Presses on record 3 after records 0 and 1 were selected with the
    // current cell at (1, 1).
    void pressTable_data()
    {
        // cell is (record, column) and range is (ColStart, ColEnd); mods and button travel as int
        // and are turned back into Qt types by the test.
        QTest::addColumn<bool>("indicator");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<QPoint>("range");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<bool>("wholeRows");
        const int L = Qt::LeftButton, R = Qt::RightButton;
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        QTest::newRow("plain data cell") << false << none << L << QPoint(3, 2) << QPoint(2, 2) << Rows{} << false;
        QTest::newRow("plain indicator") << true << none << L << QPoint(3, 1) << QPoint(1, 1) << Rows{3} << true;
        // Ctrl adds record 3 to the earlier two. Whole rows comes out on for a cell and off for an
        // indicator, the opposite of the plain presses.
        QTest::newRow("ctrl data cell") << false << ctrl << L << QPoint(3, 2) << QPoint(2, 2) << Rows{0, 1, 3} << true;
        QTest::newRow("ctrl indicator") << true << ctrl << L << QPoint(3, 1) << QPoint(1, 1) << Rows{0, 1, 3} << false;
        // Shift selects from the record that was current, 1, through 3, so record 0 drops out; the
        // range runs from the old column 1 to the pressed column 2.
        QTest::newRow("shift data cell") << false << shift << L << QPoint(3, 2) << QPoint(1, 2) << Rows{1, 2, 3} << false;
        QTest::newRow("shift indicator") << true << shift << L << QPoint(3, 1) << QPoint(1, 1) << Rows{1, 2, 3} << true;
        QTest::newRow("right data cell") << false << none << R << QPoint(3, 2) << QPoint(2, 2) << Rows{} << false;
        QTest::newRow("right indicator keeps all") << true << none << R << QPoint(1, 1) << QPoint(1, 1) << Rows{0, 1}
                                                   << false;
    }

    void pressTable()
    {
        QFETCH(bool, indicator);
        QFETCH(int, mods);
        QFETCH(int, button);
        QFETCH(QPoint, cell);
        QFETCH(QPoint, range);
        QFETCH(Rows, selected);
        QFETCH(bool, wholeRows);
        selectTwo();
        if (indicator)
            pressIndicator(3, Qt::KeyboardModifiers(mods), Qt::MouseButton(button));
        else
            pressCell(3, 2, Qt::KeyboardModifiers(mods), Qt::MouseButton(button));
        QCOMPARE(current(), cell);
        QCOMPARE(QPoint(m_grid->ColStart(), m_grid->ColEnd()), range);
        QCOMPARE(selectedRows(), selected);
        QCOMPARE(m_grid->WholeRowSelect(), wholeRows);
        if (button == Qt::RightButton)
            QVERIFY(!editor());
    }

    void keys_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<QPoint>("range");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<bool>("wholeRows");
        const auto none = Qt::NoModifier;
        const auto shift = Qt::ShiftModifier;
        const auto ctrl = Qt::ControlModifier;
        // Three steps from column 1 stretch the range to 1..4, and the record itself becomes
        // selected.
        QTest::newRow("shift+right three times") << QPoint(1, 1) << Keys{{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}}
                                                 << QPoint(1, 4) << QPoint(1, 4) << Rows{1} << false;
        QTest::newRow("ctrl+right") << QPoint(1, 1) << Keys{{Qt::Key_Right, ctrl}} << QPoint(1, 4) << QPoint(4, 4)
                                    << Rows{} << true;
        QTest::newRow("enter in last column") << QPoint(1, 4) << Keys{{Qt::Key_Return, none}} << QPoint(1, 4)
                                              << QPoint(4, 4) << Rows{1} << false;
        // The current record goes 1, 2, 3, 2. The selection shrinks on the way back because it
        // runs from the starting record 1 to the current one.
        QTest::newRow("shift+down twice, back once") << QPoint(1, 1) << Keys{{Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_Up, shift}}
                                                     << QPoint(2, 1) << QPoint(1, 1) << Rows{1, 2} << false;
        QTest::newRow("shift+up from below") << QPoint(3, 1) << Keys{{Qt::Key_Up, shift}, {Qt::Key_Up, shift}}
                                             << QPoint(1, 1) << QPoint(1, 1) << Rows{1, 2, 3} << false;
        QTest::newRow("plain down clears") << QPoint(1, 1) << Keys{{Qt::Key_Down, shift}, {Qt::Key_Down, none}}
                                           << QPoint(3, 1) << QPoint(1, 1) << Rows{} << false;
        QTest::newRow("tab from last column") << QPoint(1, 4) << Keys{{Qt::Key_Tab, none}} << QPoint(2, 0)
                                              << QPoint(0, 0) << Rows{2} << false;
        QTest::newRow("shift+tab back over the record") << QPoint(2, 0) << Keys{{Qt::Key_Backtab, shift}}
                                                        << QPoint(1, 4) << QPoint(4, 4) << Rows{1} << false;
        // Only the selection is cleared: the cell stays on record 2, where Shift+Down took it.
        QTest::newRow("esc clears") << QPoint(1, 1) << Keys{{Qt::Key_Down, shift}, {Qt::Key_Escape, none}}
                                    << QPoint(2, 1) << QPoint(1, 1) << Rows{} << false;
        QTest::newRow("page down clears") << QPoint(0, 1) << Keys{{Qt::Key_Down, shift}, {Qt::Key_PageDown, none}}
                                          << QPoint(4, 1) << QPoint(1, 1) << Rows{} << false;
        // With Ctrl, End and Home go to the last and first record and keep column 2; without it,
        // in the next case, they go to the last and first column and select the record.
        QTest::newRow("ctrl+end, ctrl+home") << QPoint(2, 2) << Keys{{Qt::Key_End, ctrl}, {Qt::Key_Home, ctrl}}
                                             << QPoint(0, 2) << QPoint(2, 2) << Rows{} << false;
        QTest::newRow("end, home: columns") << QPoint(2, 2) << Keys{{Qt::Key_End, none}, {Qt::Key_Home, none}}
                                            << QPoint(2, 0) << QPoint(0, 0) << Rows{2} << false;
    }

    void keys()
    {
        QFETCH(QPoint, start);
        QFETCH(Keys, keys);
        QFETCH(QPoint, cell);
        QFETCH(QPoint, range);
        QFETCH(Rows, selected);
        QFETCH(bool, wholeRows);
        pressCell(start.x(), start.y());
        QCOMPARE(current(), start);
        for (const auto &k : keys)
            QTest::keyClick(m_grid.get(), Qt::Key(k.first), k.second);
        QCOMPARE(current(), cell);
        QCOMPARE(QPoint(m_grid->ColStart(), m_grid->ColEnd()), range);
        QCOMPARE(selectedRows(), selected);
        QCOMPARE(m_grid->WholeRowSelect(), wholeRows);
    }

    // The wheel moves like an unmodified arrow key: one record, selection
    // cleared, a new record at the end, an untouched one dropped going back.
    void wheel()
    {
        pressCell(1, 1);
        QTest::keyClick(m_grid.get(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(selectedRows(), Rows({1, 2}));
        // Shift is held, but must not extend the selection as it does with Shift+Down: record 2
        // goes to 3 and the selection is emptied.
        wheel(1, Qt::ShiftModifier);
        QCOMPARE(current(), QPoint(3, 1));
        QCOMPARE(selectedRows(), Rows());
        // The first step reaches the last record, 4; the second goes past it and starts record 5,
        // making six rows.
        wheel(1);
        wheel(1);
        QCOMPARE(m_model->rowCount(), 6);
        QCOMPARE(current(), QPoint(5, 1));
        QCOMPARE(m_model->State(), TDataSetState::dsInsert);
        QCOMPARE(m_grid->IndicatorImage(5), int(imgInsert));
        m_grid->SelectedRows()->SetCurrentRowSelected(true);   // a new record has no place to select yet
        QCOMPARE(m_grid->SelectedRows()->Count(), 0);
        wheel(1);   // nothing typed: no second new record
        QCOMPARE(m_model->rowCount(), 6);
        // Leaving the new record with nothing typed drops it, so the count returns to five and the
        // state to dsBrowse.
        wheel(-1);
        QCOMPARE(m_model->rowCount(), 5);
        QCOMPARE(current(), QPoint(4, 1));
        QCOMPARE(m_model->State(), TDataSetState::dsBrowse);
    }

    void blockCopy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        // The range 2..1 is copied in column order, 1 then 2. In record 1 the value with the CR LF
        // is quoted and its break written as LF alone, and inner quotes are doubled; each record
        // ends with CR LF.
        QTest::newRow("two records, reversed range")
            << "range" << QString("b1\tc1\r\n\"x\ny\"\t\"say \"\"hi\"\"\"\r\n");
        // A single record gets no final line break.
        QTest::newRow("one record, whole row") << "row" << QString("1\tb1\tc1\td1\te1");
        // The hidden field keeps its place as an empty value, hence the leading TAB, so the other
        // columns stay aligned.
        QTest::newRow("field 0 hidden, whole rows") << "hidden" << QString("\tb1\tc1\td1\te1\r\n\tb3\tc3\td3\te3\r\n");
        QTest::newRow("no record selected: the cell as it is") << "cell" << QString("t\tab");
    }

    void blockCopy()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        if (how == "range") {
            pressCell(0, 2);
            pressCell(1, 1, Qt::ShiftModifier);
            QCOMPARE(QPoint(m_grid->ColStart(), m_grid->ColEnd()), QPoint(2, 1));
        } else if (how == "row") {
            pressIndicator(0);
        } else if (how == "hidden") {
            m_grid->setColumnHidden(0, true);
            pressIndicator(0);
            pressIndicator(2, Qt::ControlModifier);
        } else {
            pressCell(1, 3);
            QCOMPARE(selectedRows(), Rows());
        }
        // Emptied so that text from an earlier case cannot pass for this copy.
        QApplication::clipboard()->clear();
        QTest::keyClick(m_grid.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), text);
    }

    // What is drawn highlighted and which indicator image each record gets.
    void highlightAndIndicator()
    {
        pressCell(0, 3);
        pressCell(1, 1, Qt::ShiftModifier);
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(m_grid->CellHighlighted(0, c), c >= 1 && c <= 3);
            QCOMPARE(m_grid->CellHighlighted(1, c), c >= 1 && c <= 3);
            QVERIFY(!m_grid->CellHighlighted(2, c));
        }
        // Both records are selected; the dot marks the one that is not current and the arrow the
        // current one, record 1.
        QCOMPARE(m_grid->IndicatorImage(0), int(imgMultiDot));
        QCOMPARE(m_grid->IndicatorImage(1), int(imgMultiArrow));
        QCOMPARE(m_grid->IndicatorImage(2), int(imgNone));
        pressIndicator(0);
        for (int c = 0; c < 5; ++c)
            QVERIFY(m_grid->CellHighlighted(0, c));
        QCOMPARE(m_grid->IndicatorImage(0), int(imgMultiArrow));
        pressCell(2, 2);
        QCOMPARE(m_grid->IndicatorImage(2), int(imgArrow));
        // The current cell of an unselected record: only its own column.
        QVERIFY(m_grid->CellHighlighted(2, 2));
        QVERIFY(!m_grid->CellHighlighted(2, 1));
        QTest::keyClicks(m_grid.get(), "z");
        QCOMPARE(m_grid->IndicatorImage(2), int(imgEdit));
    }

    // Typing, Enter, Down posts; Esc first resets the cell, then the record.
    void editingThroughTheCellEditor()
    {
        pressCell(0, 1);
        QTest::keyClicks(m_grid.get(), "n");   // the first key opens the editor, which takes the rest
        QVERIFY(editor());
        QTest::keyClicks(editor(), "ew");
        QCOMPARE(editor()->text(), QString("new"));
        // Return hands the value to the model and steps one column right, but the record is still
        // being edited; nothing is posted until Down leaves it.
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(current(), QPoint(0, 2));
        QCOMPARE(m_model->State(), TDataSetState::dsEdit);
        QTest::keyClick(m_grid.get(), Qt::Key_Down);
        QCOMPARE(m_model->State(), TDataSetState::dsBrowse);
        QCOMPARE(scalar("SELECT b FROM g WHERE a = 1"), QString("new"));

        pressCell(2, 1);
        QTest::keyClicks(m_grid.get(), "z");
        QVERIFY(editor());
        QTest::keyClicks(editor(), "zz");
        QCOMPARE(editor()->text(), QString("zzz"));
        QCOMPARE(m_grid->IndicatorImage(2), int(imgEdit));
        // The first Esc puts the old text back with the editor still open; the second closes it
        // and ends the edit of the record, so nothing reaches the server.
        QTest::keyClick(editor(), Qt::Key_Escape);
        QCOMPARE(editor()->text(), QString("b3"));
        QTest::keyClick(editor(), Qt::Key_Escape);
        QVERIFY(!editor());
        QCOMPARE(m_model->State(), TDataSetState::dsBrowse);
        QCOMPARE(m_model->ValueText(2, 1), QString("b3"));
        QCOMPARE(scalar("SELECT b FROM g WHERE a = 3"), QString("b3"));
    }

    // A value is edited whole: line breaks, tabs and any length survive.
    void editorKeepsWholeValue()
    {
        // The same character as in the SQL, U+3042. 40000 is above QLineEdit's default maximum of
        // 32767, so an editor left at that would cut the value.
        const QString longText(40000, QChar(0x3042));
        qxtest::execOn(m_db, QString("UPDATE g SET c = repeat('あ', 40000) WHERE a = 1"));
        // Reopened because init read the records before the UPDATE.
        openGrid("SELECT a, b, c, d, e FROM g ORDER BY a");
        pressCell(1, 1);
        QTest::keyClick(m_grid.get(), Qt::Key_F2);
        QVERIFY(editor());
        QCOMPARE(editor()->text(), QString("x\r\ny"));
        // Moves to the end without selecting, so the typed key is appended and does not replace
        // the value.
        editor()->end(false);
        QTest::keyClicks(editor(), "z");
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(m_model->ValueText(1, 1), QString("x\r\nyz"));

        pressCell(0, 2);
        QTest::keyClick(m_grid.get(), Qt::Key_F2);
        QCOMPARE(editor()->text(), longText);
        editor()->end(false);
        QTest::keyClicks(editor(), "!");
        QTest::keyClick(editor(), Qt::Key_Down);
        QCOMPARE(scalar("SELECT length(c) || '/' || (c = repeat('あ', 40000) || '!') FROM g WHERE a = 1"), QString("40001/true"));
        // Record 1 was left by a press on record 0, not by a key, and its edit is posted all the
        // same.
        QCOMPARE(scalar("SELECT b FROM g WHERE a = 2"), QString("x\r\nyz"));
    }

    void confirmedDeleteEmptiesSelection_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rowsLeft");
        // Two of the five records are selected, so OK leaves 3 and Cancel 5.
        QTest::newRow("ok") << int(QMessageBox::Ok) << 3;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << 5;
    }

    void confirmedDeleteEmptiesSelection()
    {
        QFETCH(int, answer);
        QFETCH(int, rowsLeft);
        pressIndicator(1);
        pressIndicator(3, Qt::ControlModifier);
        QCOMPARE(selectedRows(), Rows({1, 3}));
        qxui::ScopedResponder r([answer](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::StandardButton(answer);
            return a;
        });
        QTest::keyClick(m_grid.get(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(qxui::Dialogs::recorded().size(), 1);
        QCOMPARE(qxui::Dialogs::recorded().first().text, QString("選択されたレコードをすべて削除してよいですか？"));
        QCOMPARE(scalar("SELECT count(*) FROM g"), QString::number(rowsLeft));
        QCOMPARE(m_model->rowCount(), rowsLeft);
        QCOMPARE(selectedRows().size(), rowsLeft == 5 ? 2 : 0);
    }

    // Select-all joins an earlier selection, keeps the data set's order and
    // stretches the range over every column.
    void selectAllKeepsOrder()
    {
        pressIndicator(4);
        pressIndicator(1, Qt::ControlModifier);
        // Record 4 was selected first, yet the list gives 1 before 4: it follows the data set, not
        // the order of the presses.
        QCOMPARE(selectedRows(), Rows({1, 4}));
        int at = -1;
        // For a record not in the list Find returns false and sets the place to insert it: 2 goes
        // between 1 and 4, at index 1. IndexOf gives -1 instead.
        QVERIFY(!m_grid->SelectedRows()->Find(m_model->RowIdAt(2), at));
        QCOMPARE(at, 1);   // where it would go
        QCOMPARE(m_grid->SelectedRows()->IndexOf(m_model->RowIdAt(2)), -1);
        QCOMPARE(m_grid->SelectedRows()->IndexOf(m_model->RowIdAt(4)), 1);
        m_grid->SelectAll();
        QCOMPARE(selectedRows(), Rows({0, 1, 2, 3, 4}));
        QCOMPARE(QPoint(m_grid->ColStart(), m_grid->ColEnd()), QPoint(0, 4));
        QVERIFY(m_grid->CopyText().startsWith("1\tb1\tc1\td1\te1\r\n2\t"));
        QVERIFY(m_grid->CopyText().endsWith("5\tb5\tc5\td5\te5\r\n"));
    }

    // A record deleted by other means than the selection leaves it at once:
    // a later copy does not visit it.
    void deletedRecordLeavesSelection()
    {
        pressIndicator(1);
        pressIndicator(3, Qt::ControlModifier);
        // Taken before the Delete, after which this record moves from row 3 to row 2; the id still
        // finds it.
        const pg::RowId third = m_model->RowIdAt(3);
        m_model->Delete(1);
        QCOMPARE(m_grid->SelectedRows()->Count(), 1);
        QCOMPARE(m_grid->SelectedRows()->Items(0), third);
        QCOMPARE(m_grid->CopyText(), QString("4\tb4\tc4\td4\te4"));
    }

    // A model that goes while the grid still shows it (its owner went
    // first, as when a window closes after a failure) leaves the grid
    // without one: the focus leaving the grid as its window goes finds no
    // model, and the record selection went with it.
    void modelGoneBeforeTheGrid()
    {
        pressIndicator(1);
        QCOMPARE(selectedRows(), Rows({1}));
        m_model.reset();
        QVERIFY(!m_grid->SelectedRows());
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // sendEvent and repaint act at once, so a use of the missing model would show here and not
        // in a later test.
        QApplication::sendEvent(m_grid.get(), &out);
        m_grid->repaint();
        QVERIFY(!m_grid->SelectedRows());
    }

    // Columns whose names read alike head their columns apart (" a" and
    // "a " in quotes beside a and A), and a value typed under " a" lands in
    // " a", read back over another connection.
    void columnHeadersShowNamesApart()
    {
        // The four text columns hold different values, so a write to the wrong one would show in
        // the joined result at the end. The second record gives Down somewhere to go, which posts
        // the first.
        qxtest::execOn(m_db, "CREATE TABLE tw(id int PRIMARY KEY, \" a\" text, a text, \"a \" text, \"A\" text);"
                             "INSERT INTO tw VALUES (1, 's', 'p', 't', 'u'), (2, 's', 'p', 't', 'u')");
        // A failed check returns early; the guard drops the table even then.
        auto drop = qScopeGuard([this] { qxtest::execOn(m_db, "DROP TABLE tw"); });
        openGrid("SELECT * FROM tw ORDER BY id");
        QStringList headers;
        for (int c = 1; c < m_model->columnCount(); ++c)
            headers << m_grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"\" a\"", "a", "\"a \"", "A"}));
        pressCell(0, 1);
        QTest::keyClicks(m_grid.get(), "n");
        QVERIFY(editor());
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClick(m_grid.get(), Qt::Key_Down);
        QCOMPARE(m_model->State(), TDataSetState::dsBrowse);
        QCOMPARE(scalar("SELECT concat_ws('|', \" a\", a, \"a \", \"A\") FROM tw WHERE id = 1"), QString("n|p|t|u"));
    }

    // Typing into a result that cannot be edited says why and changes nothing.
    void readOnlyResultTellsWhy()
    {
        openGrid("SELECT g.a, h.v FROM g JOIN h ON true ORDER BY g.a");
        qxui::ScopedResponder r([](const qxui::DialogRequest &) { return qxui::DialogAnswer(); });
        // Starts the count after the reopening, so the one dialog expected is the answer to the
        // key.
        qxui::Dialogs::clearRecorded();
        pressCell(0, 1);
        QTest::keyClicks(m_grid.get(), "x");
        QCOMPARE(qxui::Dialogs::recorded().size(), 1);
        QVERIFY(qxui::Dialogs::recorded().first().text.contains("編集できません"));
        QCOMPARE(m_model->State(), TDataSetState::dsBrowse);
        QVERIFY(!editor());
        // Nor does Down at the end add a record.
        QTest::keyClick(m_grid.get(), Qt::Key_End, Qt::ControlModifier);
        // On a writable result this step past the last record would start a new one, as in
        // wheel().
        QTest::keyClick(m_grid.get(), Qt::Key_Down);
        QCOMPARE(m_model->rowCount(), 5);
    }

    // Tab in a result nothing can be typed into walks every field shown and
    // wraps to the next record (and Shift+Tab back), as in a writable one.
    void tabInReadOnlyResult()
    {
        openGrid("SELECT g.a, h.v FROM g JOIN h ON true ORDER BY g.a");
        qxui::ScopedResponder r([](const qxui::DialogRequest &) { return qxui::DialogAnswer(); });
        // Two columns are shown, so the second Tab already leaves record 0 for record 1.
        pressCell(0, 0);
        QTest::keyClick(m_grid.get(), Qt::Key_Tab);
        QCOMPARE(current(), QPoint(0, 1));
        QTest::keyClick(m_grid.get(), Qt::Key_Tab);
        QCOMPARE(current(), QPoint(1, 0));
        QTest::keyClick(m_grid.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(current(), QPoint(0, 1));
        QCOMPARE(m_model->rowCount(), 5);
        QCOMPARE(m_model->State(), TDataSetState::dsBrowse);
        // past its last cell Tab goes on to the control after the grid, and
        // Shift+Tab before its first cell to the control before
        QWidget frame;
        auto *l = new QVBoxLayout(&frame);
        auto *before = new QLineEdit(&frame);
        // Made a child between the two line edits, because Qt's tab order follows the order in
        // which widgets join the window.
        m_grid->setParent(&frame);
        auto *after = new QLineEdit(&frame);
        // m_grid owns the grid, so it must leave the frame before the frame is destroyed and
        // deletes its children. Declared after frame, the guard runs first.
        const auto back = qScopeGuard([this] { m_grid->setParent(nullptr); });
        l->addWidget(before);
        l->addWidget(m_grid.get());
        l->addWidget(after);
        frame.show();
        QVERIFY(qxtest::makeActive(&frame));
        // The last cell: record 4 of five, column 1 of two.
        pressCell(4, 1);
        QTest::keyClick(m_grid.get(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QCOMPARE(current(), QPoint(4, 1));
        pressCell(0, 0);
        QTest::keyClick(m_grid.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), before);
        QCOMPARE(m_model->rowCount(), 5);
    }
};

QX_TEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
