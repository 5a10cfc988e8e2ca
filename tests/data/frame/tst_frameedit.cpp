// The result frame's two grids inside a real main window, driven by mouse
// and keys: the Edit menu's and the keyboard's Copy, Paste, Delete and
// Select All with and without the cell editor open, the whole-record modes
// of each frame, and the edit that is posted when the user leaves a record.
// Every change is read back over a second connection.
#include "qxtest.h"
#include "qxclick.h"

#include "shell/edit/qxmainedit.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "data/grid/qxdbgrid_edit.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxdialogs.h"
#include "shell/forms/qxforms.h"
#include "core/qxsub.h"

#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

class FrameForm : public TqxForm
{
public:
    FrameForm(QWidget *owner, pg::Connection *conn, int frames) : TqxForm(owner, true)
    {
        auto *layout = new QVBoxLayout(this);
        for (int i = 0; i < frames; ++i) {
            auto *f = new TfraData(this);
            f->SetConnection(conn);
            layout->addWidget(f);
            this->frames << f;
        }
        FormCreated();
    }
    QList<TfraData *> frames;
};

} // namespace

class TestFrameEdit : public QObject
{
    Q_OBJECT

    QString m_db;
    QStringList m_messages;
    std::unique_ptr<qxui::ScopedResponder> m_responder;
    std::unique_ptr<TfrmMain> m_main;
    FrameForm *m_form = nullptr;

    // What another session sees.
    QString scalar(const QString &sql)
    {
        pg::Connection c;
        const auto s = qxtest::server();
        c.setParam("Server", s.host);
        c.setParam("Port", s.port);
        c.setParam("Database", m_db);
        c.setParam("User_Name", s.user);
        c.setParam("Password", s.password);
        c.connect();
        pg::Query q(&c);
        q.setSQL(sql);
        q.open();
        return q.eof() ? QStringLiteral("<no row>") : q.fields(0).asString();
    }

    // A main window with one session and a form of `frames` result frames,
    // each showing `sql` in the vertical or the horizontal grid.
    void openFrames(const QString &sql, bool vertical, int frames = 1)
    {
        m_main = std::make_unique<TfrmMain>();
        const auto s = qxtest::server();
        auto *session = new TfrmObject(m_main.get(), s.host, s.port, m_db, QStringLiteral("public"), s.user,
                                       s.password);
        m_form = new FrameForm(session, &session->dbsMain, frames);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        for (TfraData *f : m_form->frames) {
            f->SetGridType(vertical);
            f->SetSQL(sql);
            f->Prepare();
            f->Open();
            // The rows have all arrived (until then nothing is written).
            QTRY_VERIFY(f->Model()->CanModify());
        }
    }

    TfraData *frame(int i = 0) const { return m_form->frames.at(i); }
    QAbstractItemView *grid(int i = 0) const
    {
        TfraData *f = frame(i);
        return f->GridType() ? static_cast<QAbstractItemView *>(f->grdData1) : f->grdData2;
    }
    int selectedRecords(int i = 0) const
    {
        TfraData *f = frame(i);
        return (f->GridType() ? f->grdData1->SelectedRows() : f->grdData2->SelectedCols())->Count();
    }
    QString copyText(int i = 0) const
    {
        TfraData *f = frame(i);
        return f->GridType() ? f->grdData1->CopyText() : f->grdData2->CopyText();
    }
    // The view index of (record, field).
    QModelIndex cell(int record, int field, int i = 0) const
    {
        TfraData *f = frame(i);
        return f->GridType() ? f->grdData1->model()->index(record, field)
                             : f->grdData2->model()->index(field, record);
    }

    // The cell editor on (record, field): a press there, then F2.
    void openEditor(int record, int field)
    {
        click(cell(record, field));
        QTest::keyClick(grid(), Qt::Key_F2);
    }

    void click(const QModelIndex &index, Qt::KeyboardModifiers mods = Qt::NoModifier, int i = 0)
    {
        QVERIFY(qxtest::clickCell(grid(i), index, mods));
    }
    // A press on the indicator of `record` (the column left of a vertical
    // grid, the row on top of a horizontal one).
    void clickIndicator(int record, Qt::KeyboardModifiers mods = Qt::NoModifier, int i = 0)
    {
        TfraData *f = frame(i);
        QHeaderView *h = f->GridType() ? f->grdData1->verticalHeader() : f->grdData2->horizontalHeader();
        QVERIFY(qxtest::clickSection(h, record, mods, Qt::LeftButton, f->GridType() ? 5 : -1));
    }

    QLineEdit *cellEditor(int i = 0) const
    {
        TfraData *f = frame(i);
        return f->GridType() ? f->grdData1->CellEditor() : f->grdData2->CellEditor();
    }

    // An Edit command through the main window's menu item or its key, sent
    // to whatever has the focus (the grid or its cell editor).
    void command(const char *action, bool keys)
    {
        if (!keys) {
            QAction *a = m_main->findChild<QAction *>(QLatin1String(action));
            QVERIFY(a);
            a->trigger();
            return;
        }
        QWidget *to = QApplication::focusWidget();
        QVERIFY(to);
        const QByteArray name(action);
        if (name == "actEditCopy")
            QTest::keyClick(to, Qt::Key_C, Qt::ControlModifier);
        else if (name == "actEditPaste")
            QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier);
        else if (name == "actEditSelectAll")
            QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
        else if (name == "actEditDelete")
            QTest::keyClick(to, Qt::Key_Delete, Qt::ControlModifier);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        RegisterGridEditTarget();
        m_db = qxtest::createDatabase(QStringLiteral("frameedit"));
        qxtest::execOn(m_db, QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, name text)"));
    }
    void cleanupTestCase() { qxsubFinalize(); }
    void init()
    {
        qxtest::execOn(m_db, QStringLiteral("TRUNCATE t; INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
        m_messages.clear();
        m_responder = std::make_unique<qxui::ScopedResponder>([this](const qxui::DialogRequest &r) {
            m_messages << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
    }
    void cleanup()
    {
        m_responder.reset();
        m_form = nullptr;
        m_main.reset();
    }

    // Select All, Copy, Paste and Delete on either grid, from the menu or
    // the keys, with the grid focused or its cell editor open.
    void editCommands_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("keys");
        QTest::addColumn<bool>("editor");
        for (bool vertical : {true, false})
            for (bool keys : {false, true})
                for (bool editor : {false, true}) {
                    const QByteArray name = QByteArray(vertical ? "vertical" : "horizontal") + (keys ? ", keys" : ", menu")
                                            + (editor ? ", cell editor open" : ", grid focused");
                    QTest::newRow(name.constData()) << vertical << keys << editor;
                }
    }
    void editCommands()
    {
        QFETCH(bool, vertical);
        QFETCH(bool, keys);
        QFETCH(bool, editor);
        openFrames(QStringLiteral("SELECT id, name FROM t ORDER BY id"), vertical);
        // Focus on the grid, or the editor opened by a press on a cell.
        auto focusGrid = [&] {
            if (editor) {
                openEditor(0, 1);
                QVERIFY(cellEditor());
                QCOMPARE(QApplication::focusWidget(), cellEditor());
                QCOMPARE(cellEditor()->text(), frame()->Model()->ValueText(0, 1));
                cellEditor()->setCursorPosition(0);
            } else {
                grid()->setFocus();
                QTRY_COMPARE(QApplication::focusWidget(), grid());
            }
        };
        focusGrid();
        if (QTest::currentTestFailed())
            return;

        // Select All: the editor's text first, then every record.
        command("actEditSelectAll", keys);
        if (editor) {
            QCOMPARE(cellEditor()->selectedText(), QStringLiteral("a"));   // not yet the records
            QCOMPARE(selectedRecords(), 0);
            command("actEditSelectAll", keys);
        }
        QCOMPARE(selectedRecords(), 3);

        // Copy: the selected records as a block, also from the cell editor.
        QApplication::clipboard()->clear();
        command("actEditCopy", keys);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1\ta\r\n2\tb\r\n3\tc\r\n"));

        // Paste: tabular text becomes records before the current one, not
        // one cell's text.
        focusGrid();
        if (QTest::currentTestFailed())
            return;
        QApplication::clipboard()->setText(QStringLiteral("7\tg\r\n8\th\r\n"));
        command("actEditPaste", keys);
        QCOMPARE(scalar("SELECT string_agg(id || name, ',' ORDER BY id) FROM t"), QStringLiteral("1a,2b,3c,7g,8h"));
        QCOMPARE(frame()->Model()->rowCount(), 5);
        QCOMPARE(frame()->Model()->ValueText(0, 0), QStringLiteral("7"));

        // Delete with records selected: the records (after asking), not a
        // character of the cell.
        focusGrid();
        if (QTest::currentTestFailed())
            return;
        command("actEditSelectAll", keys);
        if (editor)
            command("actEditSelectAll", keys);
        QCOMPARE(selectedRecords(), 5);
        command("actEditDelete", keys);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(scalar("SELECT count(*) FROM t"), QStringLiteral("0"));
    }

    // A plain text pasted into a grid goes into the current cell (the cell
    // editor opens for it when it is closed) and reaches the table when the
    // user leaves the record.
    void plainTextPastesIntoTheCell_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("keys");
        QTest::newRow("vertical, keys") << true << true;
        QTest::newRow("vertical, menu") << true << false;
        QTest::newRow("horizontal, keys") << false << true;
        QTest::newRow("horizontal, menu") << false << false;
    }
    void plainTextPastesIntoTheCell()
    {
        QFETCH(bool, vertical);
        QFETCH(bool, keys);
        openFrames(QStringLiteral("SELECT id, name FROM t ORDER BY id"), vertical);
        click(cell(0, 1));
        QVERIFY(!cellEditor());
        QCOMPARE(QApplication::focusWidget(), grid());
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        command("actEditPaste", keys);
        QVERIFY(cellEditor());
        QCOMPARE(cellEditor()->text(), QStringLiteral("pasted"));
        frame()->btnNext->trigger();
        QCOMPARE(scalar("SELECT name FROM t WHERE id = 1"), QStringLiteral("pasted"));
        QCOMPARE(scalar("SELECT count(*) FROM t"), QStringLiteral("3"));
    }

    // Whole-record mode belongs to one frame: presses in another frame's
    // grid leave it alone, and it survives switching between the views.
    void wholeRecordModeStaysWithItsFrame_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("vertical first") << true;
        QTest::newRow("horizontal first") << false;
    }
    void wholeRecordModeStaysWithItsFrame()
    {
        QFETCH(bool, vertical);
        openFrames(QStringLiteral("SELECT id, name FROM t ORDER BY id"), vertical, 2);
        // Frame 0: a press on record 0's indicator, then Shift on record 1's:
        // both records with all their fields.
        clickIndicator(0, Qt::NoModifier, 0);
        clickIndicator(1, Qt::ShiftModifier, 0);
        const QString whole = QStringLiteral("1\ta\r\n2\tb\r\n");
        QCOMPARE(copyText(0), whole);
        // Frame 1: a plain press on a data cell clears whole-record mode there.
        click(cell(2, 0, 1), Qt::NoModifier, 1);
        click(cell(0, 0, 1), Qt::ShiftModifier, 1);
        QCOMPARE(copyText(1), QStringLiteral("1\r\n2\r\n3\r\n"));
        // Frame 0 still copies whole records.
        QCOMPARE(copyText(0), whole);
        // The other view of frame 0 shows the same selection, whole records
        // included; and back again.
        frame(0)->btnGridType->trigger();
        QCOMPARE(frame(0)->GridType(), !vertical);
        QCOMPARE(selectedRecords(0), 2);
        QCOMPARE(copyText(0), whole);
        frame(0)->btnGridType->trigger();
        QCOMPARE(copyText(0), whole);
        QCOMPARE(copyText(1), QStringLiteral("1\r\n2\r\n3\r\n"));
    }

    // Text typed into a record is posted when the user leaves the record,
    // by the frame's "next" button or by the grid's own key; the record
    // left is not in edit state any more, and Esc then has nothing of it
    // to cancel.
    void pendingEditIsPostedOnLeaving_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("button");
        QTest::newRow("vertical, next button") << true << true;
        QTest::newRow("vertical, Down") << true << false;
        QTest::newRow("horizontal, next button") << false << true;
        QTest::newRow("horizontal, Right") << false << false;
    }
    void pendingEditIsPostedOnLeaving()
    {
        QFETCH(bool, vertical);
        QFETCH(bool, button);
        openFrames(QStringLiteral("SELECT id, name FROM t ORDER BY id"), vertical);
        openEditor(0, 1);
        QLineEdit *e = cellEditor();
        QVERIFY(e);
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("typed"));
        QCOMPARE(frame()->Model()->State(), TDataSetState::dsEdit);
        if (button) {
            QWidget *b = frame()->tolLeft->widgetForAction(frame()->btnNext);
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton);
        } else {
            QTest::keyClick(QApplication::focusWidget(), vertical ? Qt::Key_Down : Qt::Key_Right);
        }
        QCOMPARE(scalar("SELECT name FROM t WHERE id = 1"), QStringLiteral("typed"));
        QCOMPARE(frame()->Model()->State(), TDataSetState::dsBrowse);
        const int current = vertical ? frame()->grdData1->CurrentRecord() : frame()->grdData2->CurrentRecord();
        QCOMPARE(current, 1);
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Escape);
        QCOMPARE(frame()->Model()->ValueText(0, 1), QStringLiteral("typed"));
        QCOMPARE(scalar("SELECT string_agg(name, ',' ORDER BY id) FROM t"), QStringLiteral("typed,b,c"));
    }

    // Text typed into the last record is posted when the user moves on
    // from it, although there is no record to move to: by the key (which
    // then appends a new, empty record), by "次" and by "最後". The value
    // is on the server before the window closes, and closing adds nothing.
    void lastRecordEditIsPosted_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QString>("move");   // key, next, last
        for (bool vertical : {true, false})
            for (const char *move : {"key", "next", "last"})
                QTest::newRow(QByteArray(vertical ? "vertical, " : "horizontal, ").append(move).constData())
                    << vertical << QString::fromLatin1(move);
    }
    void lastRecordEditIsPosted()
    {
        QFETCH(bool, vertical);
        QFETCH(QString, move);
        openFrames(QStringLiteral("SELECT id, name FROM t ORDER BY id"), vertical);
        openEditor(2, 1);
        QLineEdit *e = cellEditor();
        QVERIFY(e);
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("last typed"));
        QCOMPARE(frame()->Model()->State(), TDataSetState::dsEdit);
        if (move == QLatin1String("key")) {
            QTest::keyClick(QApplication::focusWidget(), vertical ? Qt::Key_Down : Qt::Key_Right);
        } else {
            QAction *a = move == QLatin1String("next") ? frame()->btnNext : frame()->btnLast;
            QWidget *b = frame()->tolLeft->widgetForAction(a);
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QCOMPARE(scalar("SELECT name FROM t WHERE id = 3"), QStringLiteral("last typed"));
        QVERIFY(frame()->Model()->State() != TDataSetState::dsEdit);
        QAction *close = m_main->findChild<QAction *>(QStringLiteral("actWindowClose"));
        QVERIFY(close);
        close->trigger();
        QTRY_VERIFY(!m_form->isVisible());
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(scalar("SELECT string_agg(id || name, ',' ORDER BY id) FROM t"), QStringLiteral("1a,2b,3last typed"));
    }

    // A window closed while a record holds typed text writes it first; when
    // it cannot be written the failure is shown and the window stays, the
    // typed text still there.
    void pendingEditIsWrittenOnClose_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fails");
        QTest::newRow("vertical") << true << QStringLiteral("closing") << false;
        QTest::newRow("horizontal") << false << QStringLiteral("closing") << false;
        QTest::newRow("vertical, key taken") << true << QStringLiteral("2") << true;
        QTest::newRow("horizontal, key taken") << false << QStringLiteral("2") << true;
    }
    void pendingEditIsWrittenOnClose()
    {
        QFETCH(bool, vertical);
        QFETCH(QString, typed);
        QFETCH(bool, fails);
        openFrames(QStringLiteral("SELECT id, name FROM t ORDER BY id"), vertical);
        openEditor(0, fails ? 0 : 1);
        QLineEdit *e = cellEditor();
        QVERIFY(e);
        e->selectAll();
        QTest::keyClicks(e, typed);
        QAction *close = m_main->findChild<QAction *>(QStringLiteral("actWindowClose"));
        QVERIFY(close);
        close->trigger();
        if (fails) {
            QCOMPARE(m_messages.size(), 1);
            QVERIFY(m_form->isVisible());
            QCOMPARE(frame()->Model()->State(), TDataSetState::dsEdit);
            QCOMPARE(scalar("SELECT string_agg(id || name, ',' ORDER BY id) FROM t"), QStringLiteral("1a,2b,3c"));
            // Esc lets the record go; then the window closes
            grid()->setFocus();
            QTest::keyClick(grid(), Qt::Key_Escape);
            QCOMPARE(frame()->Model()->State(), TDataSetState::dsBrowse);
            close->trigger();
            QTRY_VERIFY(!m_form->isVisible());
            QCOMPARE(scalar("SELECT string_agg(id || name, ',' ORDER BY id) FROM t"), QStringLiteral("1a,2b,3c"));
            return;
        }
        QTRY_VERIFY(!m_form->isVisible());
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(scalar("SELECT name FROM t WHERE id = 1"), QStringLiteral("closing"));
    }

    // A record another session changed after it was read is not deleted:
    // the user is told and offered the row as it is now; taking it shows
    // their values, and a delete then goes through.
    void changedRowIsNotDeleted_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("vertical") << true;
        QTest::newRow("horizontal") << false;
    }
    void changedRowIsNotDeleted()
    {
        QFETCH(bool, vertical);
        openFrames(QStringLiteral("SELECT id, name FROM t ORDER BY id"), vertical);
        qxtest::execOn(m_db, QStringLiteral("UPDATE t SET name = 'theirs' WHERE id = 2"));
        // (the fixture's answerer goes first: it would undo this one)
        m_responder.reset();
        m_responder = std::make_unique<qxui::ScopedResponder>([this](const qxui::DialogRequest &r) {
            m_messages << r.text;
            qxui::DialogAnswer a;
            a.button = r.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
            return a;
        });
        click(cell(1, 1));
        QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(scalar("SELECT string_agg(id || name, ',' ORDER BY id) FROM t"), QStringLiteral("1a,2theirs,3c"));
        QVERIFY2(!m_messages.filter(QStringLiteral("他のセッションで変更されています")).isEmpty(),
                 qPrintable(m_messages.join(QLatin1Char('|'))));
        QCOMPARE(frame()->Model()->rowCount(), 3);
        QCOMPARE(frame()->Model()->ValueText(1, 1), QStringLiteral("theirs"));
        // the row as it is now goes when the user deletes it again
        m_messages.clear();
        QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(scalar("SELECT string_agg(id || name, ',' ORDER BY id) FROM t"), QStringLiteral("1a,3c"));
        QVERIFY2(m_messages.filter(QStringLiteral("他のセッション")).isEmpty(), qPrintable(m_messages.join(QLatin1Char('|'))));
    }
};

QX_TEST_MAIN(TestFrameEdit)
#include "tst_frameedit.moc"
