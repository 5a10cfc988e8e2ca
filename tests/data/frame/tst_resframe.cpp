#include "qxtest.h"
#include "qxclick.h"
#include "../dbsession.h"

#include "data/frame/fmemo.h"
#include "data/frame/rdata.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxexcept.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxsub_option.h"
#include "core/editor/qxsub_reserve.h"

#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// The result frame on the real server: what it sends for the user's query,
// what it copies, pastes and deletes, what the aggregates say, and the
// column widths it keeps per table.
class TestResFrame : public QObject
{
    Q_OBJECT

    QString m_db;
    std::unique_ptr<pg::Connection> m_conn;
    std::unique_ptr<QWidget> m_owner;
    TfraData *m_frame = nullptr;
    QLineEdit *m_count = nullptr;

    std::unique_ptr<pg::Connection> connect() { return datatest::connectTo(m_db); }

    // What another session sees.
    QString scalar(const QString &sql) { return datatest::otherSessionValue(m_db, sql); }

    // A frame inside an owner window named like the table window (or any
    // other name), with the count box the table window has.
    TfraData *makeFrame(const QString &ownerName = QStringLiteral("frmTable1"))
    {
        m_owner.reset();
        m_owner = std::make_unique<QWidget>();
        m_owner->setObjectName(ownerName);
        auto *l = new QVBoxLayout(m_owner.get());
        m_count = new QLineEdit(m_owner.get());
        m_count->setObjectName(QStringLiteral("txtRecord"));
        l->addWidget(m_count);
        m_frame = new TfraData(m_owner.get());
        l->addWidget(m_frame);
        m_frame->SetConnection(m_conn.get());
        m_owner->resize(800, 400);
        m_owner->show();
        return m_frame;
    }

    void openFrame(const QString &sql)
    {
        m_frame->SetSQL(sql);
        m_frame->Prepare();
        m_frame->Open();
    }

    QStringList column(int col)
    {
        QStringList out;
        TqxGridModel *m = m_frame->Model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << (m->IsNull(r, col) ? QStringLiteral("<null>") : m->ValueText(r, col));
        return out;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        m_db = qxtest::createDatabase("resframe");
        qxtest::execOn(m_db,
                       "CREATE TABLE items(id int PRIMARY KEY, name text, note text);"
                       "INSERT INTO items VALUES (3, 'c', 'x'), (1, 'a', ';'), (5, 'e', NULL), (2, 'b', 'y'), (4, 'd', 'z');"
                       "CREATE TABLE paste_t(id int PRIMARY KEY, a text, b text DEFAULT 'dflt');"
                       "CREATE TABLE del_t(id int PRIMARY KEY, v text);"
                       "CREATE TABLE empty_t(n int);"
                       "CREATE TABLE h_t(id int PRIMARY KEY, v text);"
                       "CREATE TABLE filled(id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, n int,"
                       "  twice int" + qxtest::since(120000, " GENERATED ALWAYS AS (n * 2) STORED") + ");"
                       "INSERT INTO filled(n) VALUES (1), (2);"
                       "CREATE TABLE par(id int PRIMARY KEY); INSERT INTO par VALUES (10);"
                       "CREATE TABLE child(id int PRIMARY KEY, parent int REFERENCES par DEFERRABLE INITIALLY DEFERRED,"
                       "  n int NOT NULL DEFAULT 0, u int UNIQUE DEFERRABLE INITIALLY DEFERRED);"
                       "CREATE TABLE mine(id int PRIMARY KEY, name text, note text);"
                       "CREATE TABLE ins_t(id int PRIMARY KEY, name text);"
                       "CREATE TABLE near_t(f float8, r real, tag text);");
        m_conn = connect();
    }

    void cleanup()
    {
        m_owner.reset();
        m_frame = nullptr;
    }

    // The user's text comes back intact, a ";" that ends it is dropped only
    // there, and every sorted re-open gives the rows in the asked order.
    void prepareKeepsTheQuery_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QStringList>("asc");    // ids after one click on column 1
        QTest::addColumn<QStringList>("desc");   // ids after the second click
        QTest::addColumn<QString>("note1");      // note of id 1, read back
        const QStringList all{"1", "2", "3", "4", "5"};
        const QStringList rev{"5", "4", "3", "2", "1"};
        QTest::newRow("semicolon ends it") << "SELECT id, note FROM items;" << "" << all << rev << ";";
        QTest::newRow("semicolon in a literal") << "SELECT id, ';' AS note FROM items" << "" << all << rev << ";";
        QTest::newRow("literal and final semicolon")
            << "SELECT id, note || ';' AS note FROM items WHERE note IS DISTINCT FROM 'x;y';" << "" << all << rev << ";;";
        QTest::newRow("semicolon in comments")
            << "SELECT id, note /* ; */ FROM items -- ; here\r\n;  -- and after" << "" << all << rev << ";";
        QTest::newRow("dollar body") << "SELECT id, $q$a;b$q$ AS note FROM items;" << "" << all << rev << "a;b";
        QTest::newRow("lower-case order by")
            << "select id, note from items order by note desc;" << "" << all << rev << ";";
        QTest::newRow("order by in a literal only")
            << "SELECT id, 'order by' AS note FROM items" << "" << all << rev << "order by";
        QTest::newRow("order by in a subquery") << "SELECT id, note FROM items WHERE id IN "
                                                 "(SELECT id FROM items ORDER BY id LIMIT 5)"
                                              << "" << all << rev << ";";
        QTest::newRow("limit line") << "SELECT id, note FROM items;" << "2" << QStringList{"1", "2"}
                                    << QStringList{"5", "4"} << ";";
        QTest::newRow("doubled semicolon") << "SELECT id, note FROM items;;" << "" << all << rev << ";";
        // The server ends a "--" comment at a lone CR: the query's own order
        // and limit stand after it.
        QTest::newRow("comment ended by a lone CR") << "SELECT id, note FROM items -- first rows\rORDER BY id LIMIT 3"
                                                   << "" << QStringList{"1", "2", "3"} << QStringList{"3", "2", "1"}
                                                   << ";";
        QTest::newRow("own limit and the count box") << "SELECT id, note FROM items ORDER BY id LIMIT 3"
                                                     << "2" << QStringList{"1", "2"} << QStringList{"3", "2"} << ";";
    }

    void prepareKeepsTheQuery()
    {
        QFETCH(QString, sql);
        QFETCH(QString, limit);
        QFETCH(QStringList, asc);
        QFETCH(QStringList, desc);
        QFETCH(QString, note1);
        makeFrame();
        m_count->setText(limit);
        openFrame(sql);
        m_frame->SortByColumn(1);
        QCOMPARE(column(0), asc);
        if (asc.first() == "1")
            QCOMPARE(column(1).first(), note1);
        m_frame->SortByColumn(1);
        QCOMPARE(column(0), desc);
        // The third click sorts ascending again, with one ORDER BY appended.
        m_frame->SortByColumn(1);
        QCOMPARE(column(0), asc);
        const QString sent = m_frame->PreparedSQL();
        const int appended = sent.count(QRegularExpression("^ ORDER BY 1\\r?$", QRegularExpression::MultilineOption));
        QCOMPARE(appended, 1);
    }

    // A statement that changes data is opened as written (a limit or a
    // wrapping subquery would be refused by the server, or run it again),
    // and sorting it is refused with the reason; the change happens once.
    void dataModifyingQueryLeftAlone_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert in WITH") << "WITH n AS (INSERT INTO dm_t VALUES (1, 'w') RETURNING id, v) SELECT id, v FROM n";
        QTest::newRow("insert after WITH")
            << "WITH s AS (SELECT 1 AS id) INSERT INTO dm_t SELECT id, 'm' FROM s RETURNING id, v;";
        QTest::newRow("update in WITH, materialized")
            << "with u as materialized (update dm_t set v = 'u' where id = 0 returning id, v) select * from u";
    }
    void dataModifyingQueryLeftAlone()
    {
        QFETCH(QString, sql);
        if (QTest::currentDataTag() == QLatin1String("update in WITH, materialized"))
            QX_SKIP_BEFORE(120000, "a WITH query marked MATERIALIZED");
        qxtest::execOn(m_db, "DROP TABLE IF EXISTS dm_t; CREATE TABLE dm_t(id int PRIMARY KEY, v text);"
                             "INSERT INTO dm_t VALUES (0, 'z')");
        makeFrame();
        m_count->setText("10");
        openFrame(sql);
        QCOMPARE(m_frame->PreparedSQL(), sql);
        QCOMPARE(m_frame->Model()->rowCount(), 1);
        try {
            m_frame->SortByColumn(1);
            QFAIL("sorting a statement that changes data was not refused");
        } catch (const qxui::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("並び替えできません")), qPrintable(e.message()));
        }
        QCOMPARE(m_frame->PreparedSQL(), sql);
        // Edit mode would read the rows again: refused, the rows stay.
        if (m_frame->btnUpdate->isChecked())
            m_frame->btnUpdate->setChecked(false);
        {
            QStringList said;
            qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
                said << r.text;
                return qxui::DialogAnswer{};
            });
            m_frame->btnUpdate->trigger();
            QCOMPARE(said, QStringList{QStringLiteral("この結果セットには書き込み出来ません。")});
        }
        QVERIFY(!m_frame->btnUpdate->isChecked());
        QCOMPARE(m_frame->Model()->rowCount(), 1);
        QVERIFY(!m_frame->RerunSafe());
        pg::Query q(m_conn.get());
        q.setSQL("SELECT count(*) FROM dm_t WHERE id = 1 OR v = 'u'");
        q.open();
        QCOMPARE(q.fields(0).asString(), QStringLiteral("1"));
    }

    // A count box that is no number never reaches the statement.
    void rowLimitMustBeANumber()
    {
        makeFrame();
        m_count->setText("1; DROP TABLE items");
        m_frame->SetSQL("SELECT id FROM items");
        m_frame->Prepare();
        QVERIFY_THROWS_EXCEPTION(qxui::Error, m_frame->Open());
        QCOMPARE(scalar("SELECT count(*) FROM items"), QString("5"));
    }

    // Copy of the whole result: title line by PasteTitle, quoting of TAB,
    // CR LF and quotes, NULL as nothing, every record ended by CR LF.
    void copyWholeResult_data()
    {
        QTest::addColumn<int>("pasteTitle");
        QTest::addColumn<int>("pasteColumn");
        QTest::addColumn<QString>("expected");
        const QString body = "1\ta\tb\r\n"
                             "2\t\"x\ty\"\t\r\n"
                             "3\t\"l1\nl2\nl3\"\t\"say \"\"hi\"\"\"\r\n"
                             "4\t\t\r\n";
        QTest::newRow("names") << 0 << 0 << QString("n\tv\tw\r\n" + body);
        QTest::newRow("comments fall back to names") << 1 << 0 << QString("n\tv\tw\r\n" + body);
        QTest::newRow("no title") << 2 << 0 << body;
        QTest::newRow("comma") << 2 << 1
                               << QString("1,a,b\r\n2,\"x\ty\",\r\n3,\"l1\nl2\nl3\",\"say \"\"hi\"\"\"\r\n4,,\r\n");
    }

    void copyWholeResult()
    {
        QFETCH(int, pasteTitle);
        QFETCH(int, pasteColumn);
        QFETCH(QString, expected);
        makeFrame(QStringLiteral("frmSQL1"));
        qxOption.PasteTitle = TTitleMode(pasteTitle);
        qxOption.PasteColumn = pasteColumn;
        qxOption.PasteDialog = false;
        openFrame("SELECT * FROM (VALUES (1, 'a', 'b'), (2, E'x\\ty', NULL), (3, E'l1\\r\\nl2\\rl3', 'say \"hi\"'),"
                  " (4, '', '')) v(n, v, w) ORDER BY n");
        QStringList told;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            told << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        m_frame->btnCopyClick();
        QCOMPARE(QApplication::clipboard()->text(), expected);
        QCOMPARE(told, QStringList{"クリップボードに出力しました。"});
        qxOption.PasteTitle = tmColumnName;
        qxOption.PasteColumn = 0;
    }

    // The copy dialog's boxes decide the title line and the separator.
    void copyAsksWhenTold()
    {
        makeFrame(QStringLiteral("frmSQL1"));
        qxOption.PasteTitle = tmNone;
        qxOption.PasteDialog = true;
        openFrame("SELECT 1 AS a, 2 AS b");
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            a.button = r.kind == qxui::DialogKind::CheckMessage ? QMessageBox::Yes : QMessageBox::Ok;
            a.checkStates = {true, true};
            return a;
        });
        m_frame->btnCopyClick();
        QCOMPARE(QApplication::clipboard()->text(), QString("a,b\r\n1,2\r\n"));
        QCOMPARE(qxOption.PasteColumn, 1);
        qxOption.PasteDialog = false;
        qxOption.PasteTitle = tmColumnName;
        qxOption.PasteColumn = 0;
    }

    // Pasted lines become records: quoted TAB, CR LF and "", a missing value
    // (the column keeps its default) and an extra one (ignored).
    void bulkPaste()
    {
        makeFrame();
        openFrame("SELECT id, a, b FROM paste_t ORDER BY id");
        QVERIFY(m_frame->Editable());
        const QString text = "1\t\"t\tab\"\t\"two\r\nlines\"\r\n"
                             "2\t\"say \"\"hi\"\"\"\r\n"
                             "3\tx\ty\textra\r\n"
                             "4\t\tz";
        QVERIFY(m_frame->grdData1->PasteRecords(text));
        QCOMPARE(scalar("SELECT string_agg(id || '|' || coalesce(a, '<null>') || '|' || coalesce(b, '<null>'), ';' "
                        "ORDER BY id) FROM paste_t"),
                 QString("1|t\tab|two\r\nlines;2|say \"hi\"|dflt;3|x|y;4||z"));
        QCOMPARE(m_frame->Model()->rowCount(), 4);
    }

    // A line the server refuses in the middle: nothing is inserted, the user
    // learns which line, and the grid shows what the table holds.
    void bulkPasteAllOrNone()
    {
        qxtest::execOn(m_db, "DELETE FROM paste_t; INSERT INTO paste_t VALUES (10, 'old', 'old')");
        makeFrame();
        openFrame("SELECT id, a, b FROM paste_t ORDER BY id");
        QString message;
        try {
            m_frame->grdData1->PasteRecords("11\tn1\tn1\r\n10\tdup\tdup\r\n12\tn3\tn3\r\n");
        } catch (const qxui::Error &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith("2 行目"), qPrintable(message));
        QCOMPARE(scalar("SELECT count(*) FROM paste_t"), QString("1"));
        QCOMPARE(m_frame->Model()->rowCount(), 1);
        QCOMPARE(column(0), QStringList{"10"});

        // A value a column cannot take names the column and the value.
        try {
            m_frame->grdData1->PasteRecords("13\ta\tb\r\nnot-a-number\tb\tc\r\n");
            message.clear();
        } catch (const qxui::Error &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith("2 行目") && message.contains("not-a-number"), qPrintable(message));
        QCOMPARE(scalar("SELECT count(*) FROM paste_t"), QString("1"));
    }

    // Inside the user's own block the paste is a savepoint: a failure leaves
    // the block and the user's earlier work alive.
    void bulkPasteInsideUsersBlock()
    {
        qxtest::execOn(m_db, "DELETE FROM paste_t");
        makeFrame();
        m_conn->execute("BEGIN");
        m_conn->execute("INSERT INTO paste_t VALUES (20, 'mine', 'mine')");
        openFrame("SELECT id, a, b FROM paste_t ORDER BY id");
        QVERIFY_THROWS_EXCEPTION(qxui::Error, m_frame->grdData1->PasteRecords("21\tp\tp\r\n20\tdup\tdup\r\n"));
        QVERIFY(m_frame->grdData1->PasteRecords("22\tq\tq\r\n"));
        m_conn->execute("COMMIT");
        QCOMPARE(scalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM paste_t"), QString("20,22"));
    }

    // Many lines go out as one stream: the server's values come back into
    // every record (a default where the line had no value), and a line far
    // into the stream that the server refuses is the one named, with
    // nothing inserted and the user's block and earlier work kept.
    void bulkPasteLongStream()
    {
        qxtest::execOn(m_db, "DELETE FROM paste_t");
        makeFrame();
        openFrame("SELECT id, a, b FROM paste_t ORDER BY id");
        QString text;
        for (int i = 1; i <= 1500; ++i)
            text += i % 3 == 0 ? QStringLiteral("%1\ta%1\r\n").arg(i) : QStringLiteral("%1\ta%1\tb%1\r\n").arg(i);
        QVERIFY(m_frame->grdData1->PasteRecords(text));
        QCOMPARE(scalar("SELECT count(*) || ' ' || count(*) FILTER (WHERE b = 'dflt') || ' ' || sum(id) "
                        "|| ' ' || count(*) FILTER (WHERE a = 'a' || id) FROM paste_t"),
                 QString("1500 500 1125750 1500"));
        const QStringList b = column(2);
        QCOMPARE(b.size(), 1500);
        QCOMPARE(b.at(2), QString("dflt"));
        QCOMPARE(b.at(1498), QString("b1499"));

        m_conn->execute("BEGIN");
        m_conn->execute("INSERT INTO paste_t VALUES (5000, 'mine', 'mine')");
        openFrame("SELECT id, a, b FROM paste_t ORDER BY id");
        text.clear();
        for (int i = 1; i <= 1500; ++i)
            text += QStringLiteral("%1\tn\tn\r\n").arg(i == 1200 ? 5000 : 10000 + i);
        QString message;
        try {
            m_frame->grdData1->PasteRecords(text);
        } catch (const qxui::Error &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith("1200 行目") && message.contains("列 id の値: 5000"), qPrintable(message));
        m_conn->execute("COMMIT");
        QCOMPARE(scalar("SELECT count(*) || ' ' || count(*) FILTER (WHERE id = 5000 AND a = 'mine') FROM paste_t"),
                 QString("1501 1"));
    }

    // Delete with records selected deletes them all after one question and
    // reads the rows again; without a selection only the current record goes.
    void deleteSelectionOrCurrent()
    {
        qxtest::execOn(m_db, "DELETE FROM del_t; INSERT INTO del_t SELECT g, 'v' || g FROM generate_series(1, 6) g");
        makeFrame();
        openFrame("SELECT id, v FROM del_t ORDER BY id");
        QStringList asked;
        auto answer = std::make_unique<qxui::ScopedResponder>([&](const qxui::DialogRequest &r) {
            asked << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        TBookmarkList *sel = m_frame->grdData1->SelectedRows();
        sel->SelectRow(1, true);
        sel->SelectRow(3, true);
        sel->SelectRow(4, true);
        m_frame->btnDelClick();
        QCOMPARE(asked, QStringList{"レコードを削除しますか？"});
        QCOMPARE(scalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM del_t"), QString("1,3,6"));
        QCOMPARE(column(0), (QStringList{"1", "3", "6"}));

        m_frame->grdData1->setCurrentIndex(m_frame->Model()->index(1, 0));
        m_frame->btnDelClick();
        QCOMPARE(scalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM del_t"), QString("1,6"));

        // Cancel deletes nothing.
        answer.reset();
        answer = std::make_unique<qxui::ScopedResponder>([&](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Cancel;
            return a;
        });
        m_frame->btnDelClick();
        QCOMPARE(scalar("SELECT count(*) FROM del_t"), QString("2"));
    }

    // Aggregates over the whole query (a final ";" included), with the
    // texts of the column menu's answers.
    void aggregates_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("func");
        QTest::addColumn<QString>("expected");
        QTest::newRow("count") << "SELECT id, note FROM items;" << 1 << "COUNT" << "\"note\"列の件数 = 4";
        QTest::newRow("sum") << "SELECT id, note FROM items;  -- all" << 0 << "SUM" << "\"id\"列の合計 = 15";
        QTest::newRow("max") << "SELECT id AS \"Mixed Id\" FROM items" << 0 << "MAX" << "\"Mixed Id\"列の最大 = 5";
        QTest::newRow("min") << "SELECT id FROM items WHERE note <> ';'" << 0 << "MIN" << "\"id\"列の最小 = 2";
        QTest::newRow("count of none") << "SELECT n FROM empty_t;" << 0 << "COUNT" << "\"n\"列の件数 = 0";
        QTest::newRow("sum of none") << "SELECT n FROM empty_t;" << 0 << "SUM" << "レコードがありません";
        QTest::newRow("refused") << "SELECT note FROM items" << 0 << "SUM" << "集計情報を求めることができません。";
    }

    void aggregates()
    {
        QFETCH(QString, sql);
        QFETCH(int, column);
        QFETCH(QString, func);
        QFETCH(QString, expected);
        makeFrame(QStringLiteral("frmSQL1"));
        openFrame(sql);
        m_frame->SelectedColumn = column;
        QStringList told;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            told << r.text;
            return qxui::DialogAnswer();
        });
        try {
            m_frame->ShowAggregate(func);
        } catch (const qxui::EAbort &) {
        }
        QCOMPARE(told, QStringList{expected});
    }

    // Column widths are stored per table in its history file when the query
    // closes and applied when it opens again.
    void columnWidthsPerTable()
    {
        makeFrame();
        m_frame->SetTableName("public", "items");
        openFrame("SELECT id, name, note FROM items");
        m_frame->grdData1->horizontalHeader()->resizeSection(1, 123);
        m_frame->grdData1->setColumnHidden(2, true);
        m_frame->grdData2->SetDefaultColWidth(77);
        m_frame->Close();
        TqxMemIniFile ini(WhereIniFileName("public", "items"));
        QCOMPARE(ini.ReadInteger("COLWIDTH_V", "name", 0), 123);
        QCOMPARE(ini.ReadInteger("COLWIDTH_V", "note", 0), -1);
        QCOMPARE(ini.ReadInteger("COLWIDTH_H", "(ALL)", 0), 77);

        makeFrame();
        m_frame->SetTableName("public", "items");
        openFrame("SELECT id, name, note FROM items");
        QCOMPARE(m_frame->grdData1->horizontalHeader()->sectionSize(1), 123);
        QCOMPARE(m_frame->grdData2->DefaultColWidth(), 77);
        QCOMPARE(m_frame->grdData2->GetColWidth(1), 77);

        // Another table keeps its own widths; a window that is no table
        // window keeps none.
        makeFrame();
        m_frame->SetTableName("public", "paste_t");
        openFrame("SELECT id, a FROM paste_t");
        QVERIFY(m_frame->grdData1->horizontalHeader()->sectionSize(1) != 123);
        makeFrame(QStringLiteral("frmSQL1"));
        m_frame->SetTableName("public", "del_t");
        openFrame("SELECT id, v FROM del_t");
        m_frame->Close();
        QVERIFY(!QFile::exists(WhereIniFileName("public", "del_t")));
    }

    // Switching between the grids keeps the current record, field and the
    // selected records; the horizontal grid copies the same block.
    void gridSwitchKeepsPlace()
    {
        makeFrame();
        openFrame("SELECT id, name, note FROM items ORDER BY id");
        QVERIFY(m_frame->GridType());
        QVERIFY(m_frame->grdData1->isVisible() && !m_frame->grdData2->isVisible());
        m_frame->grdData1->setCurrentIndex(m_frame->Model()->index(2, 1));
        m_frame->grdData1->SelectedRows()->SelectRow(1, true);
        m_frame->grdData1->SelectedRows()->SelectRow(3, true);
        m_frame->grdData1->SetColStart(0);
        m_frame->grdData1->SetColEnd(1);
        const QString copyV = m_frame->grdData1->CopyText();
        QCOMPARE(copyV, QString("2\tb\r\n4\td\r\n"));

        QTest::mouseClick(m_frame->findChild<QToolBar *>("tolLeft")->widgetForAction(m_frame->btnGridType),
                          Qt::LeftButton);
        QVERIFY(!m_frame->GridType());
        QVERIFY(!m_frame->grdData1->isVisible() && m_frame->grdData2->isVisible());
        QCOMPARE(m_frame->grdData2->CurrentRecord(), 2);
        QCOMPARE(m_frame->grdData2->SelectedIndex(), 1);
        QCOMPARE(m_frame->grdData2->SelectedCols()->Count(), 2);
        QVERIFY(m_frame->grdData2->SelectedCols()->RowSelected(1));
        QVERIFY(m_frame->grdData2->SelectedCols()->RowSelected(3));
        QCOMPARE(m_frame->grdData2->CopyText(), copyV);

        // Back again, after a change of the selection in the horizontal grid.
        m_frame->grdData2->SelectedCols()->SelectRow(4, true);
        m_frame->grdData2->SetCurrentRecord(0);
        m_frame->btnGridTypeClick();
        QCOMPARE(m_frame->grdData1->CurrentRecord(), 0);
        QCOMPARE(m_frame->grdData1->SelectedRows()->Count(), 3);
        QVERIFY(m_frame->grdData1->SelectedRows()->RowSelected(4));
    }

    // The memo dialog edits a text cell; Cancel changes nothing.
    void memoEditsTextCell()
    {
        qxtest::execOn(m_db, "DELETE FROM del_t; INSERT INTO del_t VALUES (1, 'before')");
        makeFrame();
        openFrame("SELECT id, v FROM del_t");
        m_frame->grdData1->setCurrentIndex(m_frame->Model()->index(0, 1));
        QString shown;
        bool ok = false;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            auto *memo = qobject_cast<TfrmMemo *>(r.dialog);
            if (!memo)
                return a;
            shown = memo->txtComment->text();
            memo->txtComment->setText("after\r\nline 2");
            (ok ? memo->btnOk : memo->btnCancel)->click();
            a.result = memo->result();
            return a;
        });
        m_frame->EditCell();
        QCOMPARE(shown, QString("before"));
        QCOMPARE(m_frame->Model()->State(), TDataSetState::dsBrowse);
        QCOMPARE(m_frame->Model()->ValueText(0, 1), QString("before"));

        ok = true;
        m_frame->EditCell();
        QCOMPARE(m_frame->Model()->ValueText(0, 1), QString("after\r\nline 2"));
        m_frame->Model()->Post();
        QCOMPARE(scalar("SELECT v FROM del_t WHERE id = 1"), QString("after\r\nline 2"));
    }

    // A line break typed in the string editor opened from a cell is this
    // platform's: the value posted holds a line feed and no carriage return
    // (read back as bytes by another session).
    void memoTypedLineBreakIsLf()
    {
        qxtest::execOn(m_db, "CREATE TABLE memo_lf(id int PRIMARY KEY, v text); INSERT INTO memo_lf VALUES (1, ''), (2, '')");
        makeFrame();
        openFrame("SELECT id, v FROM memo_lf ORDER BY id");
        QVERIFY(m_frame->btnUpdate->isChecked());
        QApplication::setActiveWindow(m_owner.get());
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
        bool asked = false;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            auto *memo = qobject_cast<TfrmMemo *>(r.dialog);
            if (!memo)
                return a;
            asked = true;
            memo->show();
            QApplication::setActiveWindow(memo);
            if (!QTest::qWaitForWindowActive(memo))
                return a;
            QTest::keyClick(memo->txtComment, Qt::Key_A);
            QTest::keyClick(memo->txtComment, Qt::Key_Return);
            QTest::keyClick(memo->txtComment, Qt::Key_B);
            QTest::mouseClick(memo->btnOk, Qt::LeftButton);
            a.result = memo->result();
            return a;
        });
        QVERIFY(qxtest::doubleClickCell(m_frame->grdData1, m_frame->Model()->index(0, 1)));
        QVERIFY(asked);
        QCOMPARE(m_frame->Model()->State(), TDataSetState::dsEdit);
        QTest::keyClick(m_frame->grdData1, Qt::Key_Down);
        QCOMPARE(m_frame->Model()->State(), TDataSetState::dsBrowse);
        // 'a', LF, 'b'
        QCOMPARE(scalar("SELECT encode(convert_to(v, 'UTF8'), 'hex') FROM memo_lf WHERE id = 1"), QString("610a62"));
    }

    // The end of a reading is told in the status bar by what it read: a
    // result without rows says none, not the count of the one shown before.
    void emptyResultToldAsNone()
    {
        qxtest::execOn(m_db, "CREATE TABLE fourteen AS SELECT generate_series(1, 14) AS n; CREATE TABLE none_t(n int)");
        QString status;
        qxui::setStatusSink([&](const QString &t) { status = t; });
        const auto unsink = qScopeGuard([] { qxui::setStatusSink(nullptr); });
        makeFrame();
        openFrame("SELECT n FROM fourteen");
        QVERIFY2(status.startsWith(QStringLiteral("14件処理しました。")), qPrintable(status));
        openFrame("SELECT n FROM none_t");
        QVERIFY2(status.startsWith(QStringLiteral("0件処理しました。")), qPrintable(status));
    }

    // Every button of the frame shows an icon of its own, and the record
    // buttons say what they do.
    void buttonsShowTheirImages()
    {
        makeFrame();
        QStringList missing;
        for (QAction *a : m_frame->tolLeft->actions()) {
            const QVariant image = a->property("ImageIndex");
            if (image.isValid() && qxui::imageKind(image.toInt()) == qxui::ImageKind::Placeholder)
                missing << QStringLiteral("%1 (%2)").arg(a->objectName()).arg(image.toInt());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        const QList<QPair<QAction *, QString>> hints = {{m_frame->btnFirst, "先頭のレコード"},
                                                       {m_frame->btnPrev, "前のレコード"},
                                                       {m_frame->btnNext, "次のレコード"},
                                                       {m_frame->btnLast, "最後のレコード"}};
        for (const auto &h : hints)
            QCOMPARE(m_frame->tolLeft->widgetForAction(h.first)->toolTip(), h.second);
    }

    // The "+" button inserts an empty record and leaves the grid on it, so
    // what the user types there goes into a new row, not into the record
    // the grid stood on; leaving the record posts it.
    void plusButtonInsertsARecord_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("leaveKey");   // the key that goes to the next record
        QTest::newRow("rows grid") << true << int(Qt::Key_Down);
        QTest::newRow("horizontal grid") << false << int(Qt::Key_Right);
    }

    void plusButtonInsertsARecord()
    {
        QFETCH(bool, vertical);
        QFETCH(int, leaveKey);
        qxtest::execOn(m_db, "TRUNCATE ins_t; INSERT INTO ins_t VALUES (1, 'a'), (2, 'b');");
        makeFrame(QStringLiteral("frmSQL1"));
        m_frame->SetGridType(vertical);
        openFrame("SELECT id, name FROM ins_t ORDER BY id");
        QWidget *grid = vertical ? static_cast<QWidget *>(m_frame->grdData1) : m_frame->grdData2;
        QApplication::setActiveWindow(m_owner.get());
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
        grid->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), grid, 2000);

        auto *plus = qobject_cast<QToolButton *>(m_frame->tolLeft->widgetForAction(m_frame->btnIns));
        QVERIFY(plus && plus->isEnabled());
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(m_frame->Model()->rowCount(), 3);
        QCOMPARE(m_frame->Model()->State(), TDataSetState::dsInsert);

        // typed as the user does: every key to the widget that has the focus
        auto type = [](const QString &text) {
            for (const QChar ch : text)
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        type(QStringLiteral("7"));
        type(QStringLiteral("seven"));
        QTest::keyClick(grid, Qt::Key(leaveKey));
        QCOMPARE(m_frame->Model()->State(), TDataSetState::dsBrowse);
        QCOMPARE(scalar("SELECT string_agg(id || ':' || name, ' ' ORDER BY id) FROM ins_t"), QString("1:a 2:b 7:seven"));
    }

    // Edit mode off makes the grids read-only; a result that cannot be
    // written says so and turns edit mode off.
    void editMode()
    {
        makeFrame();
        openFrame("SELECT id, name FROM items");
        QVERIFY(m_frame->btnUpdate->isChecked());
        QVERIFY(m_frame->btnIns->isEnabled());
        m_frame->btnUpdate->trigger();
        QVERIFY(!m_frame->btnUpdate->isChecked());
        QVERIFY(m_frame->Active());
        QVERIFY(!m_frame->btnIns->isEnabled() && !m_frame->btnDel->isEnabled());
        QVERIFY(!m_frame->grdData1->CanEditModify());

        QStringList told;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            told << r.text;
            return qxui::DialogAnswer();
        });
        openFrame("SELECT count(*) FROM items");
        m_frame->btnUpdate->trigger();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith("この結果セットには書き込み出来ません。\n") && told[0].contains("集計"),
                 qPrintable(told[0]));
        QVERIFY(!m_frame->btnUpdate->isChecked());
    }
    // The horizontal grid: the title column fits the widest field name, all
    // record columns share the width the user gave one of them, presses on
    // the indicator row select whole records, and the block copy is one line
    // per record.
    void horizontalGrid()
    {
        makeFrame(QStringLiteral("frmSQL1"));
        m_frame->SetGridType(false);
        openFrame("SELECT * FROM (VALUES (1, NULL::text, 'p'), (2, 'x', 'q'), (3, 'y', 'r'))"
                  " v(a, a_rather_long_field_name_for_the_title_column, c) ORDER BY a");
        TqxDBGridH *g = m_frame->grdData2;
        QVERIFY(g->isVisible());
        const QFontMetrics fm(g->verticalHeader()->font());
        const int widest = fm.horizontalAdvance("a_rather_long_field_name_for_the_title_column") + 4;
        QCOMPARE(g->GetColWidth(0), std::max(64, widest));

        g->horizontalHeader()->resizeSection(1, 100);
        QCOMPARE(g->DefaultColWidth(), 100);
        QCOMPARE(g->GetColWidth(1), 100);
        QCOMPARE(g->GetColWidth(3), 100);

        // NULL edits as the empty text.
        QCOMPARE(m_frame->Model()->EditText(0, 1), QString());

        // A plain press on record 1's indicator, then Shift on record 3's.
        QHeaderView *ind = g->horizontalHeader();
        auto press = [&](int record, Qt::KeyboardModifiers mods) {
            QVERIFY(qxtest::clickSection(ind, record, mods));
        };
        press(0, Qt::NoModifier);
        QCOMPARE(g->SelectedCols()->Count(), 1);
        press(2, Qt::ShiftModifier);
        QCOMPARE(g->CurrentRecord(), 2);
        QCOMPARE(g->SelectedCols()->Count(), 3);
        QVERIFY(g->WholeColSelect());
        QCOMPARE(g->CopyText(), QString("1\t\tp\r\n2\tx\tq\r\n3\ty\tr\r\n"));

        // Fields 0 and 1 of records 1 and 2 only.
        g->SelectedCols()->Clear();
        g->SelectedCols()->SelectRow(0, true);
        g->SelectedCols()->SelectRow(1, true);
        g->SetWholeColSelect(false);
        g->SetRowStart(0);
        g->SetRowEnd(1);
        QCOMPARE(g->CopyText(), QString("1\t\r\n2\tx\r\n"));
    }
    // Keys of the horizontal grid: Left and Right go between records, Up,
    // Down, Enter and Tab between fields (Tab wraps to the next record).
    void horizontalGridKeys_data()
    {
        QTest::addColumn<int>("startField");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("field");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        QTest::newRow("right") << 1 << int(Qt::Key_Right) << none << 2 << 1;
        QTest::newRow("left") << 1 << int(Qt::Key_Left) << none << 0 << 1;
        QTest::newRow("down") << 1 << int(Qt::Key_Down) << none << 1 << 2;
        QTest::newRow("up") << 1 << int(Qt::Key_Up) << none << 1 << 0;
        QTest::newRow("enter") << 1 << int(Qt::Key_Return) << none << 1 << 2;
        QTest::newRow("tab") << 1 << int(Qt::Key_Tab) << none << 1 << 2;
        QTest::newRow("tab past the last field") << 2 << int(Qt::Key_Tab) << none << 2 << 0;
        QTest::newRow("shift tab before the first") << 0 << int(Qt::Key_Backtab) << shift << 0 << 2;
        QTest::newRow("home") << 1 << int(Qt::Key_Home) << none << 1 << 0;
        QTest::newRow("end") << 1 << int(Qt::Key_End) << none << 1 << 2;
        QTest::newRow("ctrl home") << 1 << int(Qt::Key_Home) << ctrl << 0 << 1;
        QTest::newRow("ctrl end") << 1 << int(Qt::Key_End) << ctrl << 2 << 1;
    }

    void horizontalGridKeys()
    {
        QFETCH(int, startField);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, record);
        QFETCH(int, field);
        makeFrame(QStringLiteral("frmSQL1"));
        m_frame->SetGridType(false);
        m_frame->btnUpdate->setChecked(false);
        openFrame("SELECT * FROM (VALUES (1, 'a', 'p'), (2, 'x', 'q'), (3, 'y', 'r')) v(n, t, u) ORDER BY n");
        TqxDBGridH *g = m_frame->grdData2;
        g->setFocus();
        g->SetCurrentRecord(1);
        g->SetSelectedIndex(startField);
        QTest::keyClick(g, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(g->CurrentRecord(), record);
        QCOMPARE(g->SelectedIndex(), field);
    }

    // Pasted lines the server refuses: the message names the line, the
    // column and the value wherever the server's message tells them, and a
    // constraint checked only at the end is not laid on the last line.
    void bulkPasteNamesTheCulprit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("told");     // parts of the message
        QTest::addColumn<QStringList>("notTold");
        QTest::newRow("deferred foreign key, found at the end")
            << "1\t10\t0\t1\r\n2\t99\t0\t2\r\n3\t10\t0\t3\r\n"
            << QStringList{"最後の確定", "違反した行: 2 行目", "列 parent の値: 99"} << QStringList{"3 行目"};
        QTest::newRow("deferred unique, found at the end")
            << "1\t10\t0\t5\r\n2\t10\t0\t6\r\n3\t10\t0\t5\r\n4\t10\t0\t7\r\n"
            << QStringList{"最後の確定", "違反した行: 1, 3 行目", "列 u の値: 5"} << QStringList{"4 行目"};
        QTest::newRow("primary key taken, at once")
            << "5\t10\t0\t50\r\n100\t10\t0\t51\r\n6\t10\t0\t52\r\n"
            << QStringList{"2 行目を貼り付けられませんでした", "列 id の値: 100"} << QStringList{"最後の確定"};
        QTest::newRow("NULL where none may be")
            << "7\t10\t0\t70\r\n8\t10\t\t71\r\n" << QStringList{"2 行目を貼り付けられませんでした", "列 n の値: "}
            << QStringList{"列 id"};
        QTest::newRow("value the column cannot take")
            << "9\t10\tnine\t90\r\n" << QStringList{"1 行目を貼り付けられませんでした", "列 n の値: nine"}
            << QStringList{"列 id"};
    }

    void bulkPasteNamesTheCulprit()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, told);
        QFETCH(QStringList, notTold);
        qxtest::execOn(m_db, "TRUNCATE child; INSERT INTO child VALUES (100, 10, 0, 100)");
        makeFrame();
        openFrame("SELECT id, parent, n, u FROM child ORDER BY id");
        QString message;
        try {
            m_frame->grdData1->PasteRecords(text);
        } catch (const qxui::Error &e) {
            message = e.message();
        }
        for (const QString &part : std::as_const(told))
            QVERIFY2(message.contains(part), qPrintable(part + " / " + message));
        for (const QString &part : std::as_const(notTold))
            QVERIFY2(!message.contains(part), qPrintable(part + " / " + message));
        QCOMPARE(scalar("SELECT string_agg(id::text, ',') FROM child"), QString("100"));
        QCOMPARE(column(0), QStringList{"100"});
    }

    // Typing where no value can go: the grid says why and nothing changes.
    void typingWhereNoValueGoes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("why");
        QTest::newRow("self-join") << "SELECT a.id, b.name FROM items a JOIN items b ON b.id = a.id + 1 ORDER BY 1"
                                   << 1 << "自己結合";
        QTest::newRow("generated column") << "SELECT id, n, twice FROM filled ORDER BY id" << 2 << "生成列";
        QTest::newRow("identity ALWAYS column") << "SELECT id, n, twice FROM filled ORDER BY id" << 0 << "識別列";
        // the server's own catalog, as the SQL window shows it in edit mode
        QTest::newRow("system catalog") << "SELECT * FROM pg_catalog.pg_description" << 3 << "pg_catalog";
    }

    void typingWhereNoValueGoes()
    {
        QFETCH(QString, sql);
        QFETCH(int, column);
        QFETCH(QString, why);
        if (why == QStringLiteral("生成列"))
            QX_SKIP_BEFORE(120000, "a generated column");
        const QString before = scalar("SELECT string_agg(concat_ws('|', id, name, note), ',' ORDER BY id) FROM items")
            + scalar("SELECT string_agg(concat_ws('|', id, n, twice), ',' ORDER BY id) FROM filled");
        makeFrame(QStringLiteral("frmSQL1"));
        openFrame(sql);
        QStringList told;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            told << r.text;
            return qxui::DialogAnswer();
        });
        TqxDBGridV *g = m_frame->grdData1;
        QVERIFY(qxtest::clickCell(g, m_frame->Model()->index(0, column)));
        QTest::keyClicks(g, "5");
        QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(why), qPrintable(told[0]));
        QCOMPARE(m_frame->Model()->State(), TDataSetState::dsBrowse);
        QCOMPARE(scalar("SELECT string_agg(concat_ws('|', id, name, note), ',' ORDER BY id) FROM items")
                     + scalar("SELECT string_agg(concat_ws('|', id, n, twice), ',' ORDER BY id) FROM filled"),
                 before);
    }

    // The row was changed by another session after it was read: leaving the
    // record writes nothing and offers the row as it is now; answered Yes,
    // the other session's values show with the typed one on top, and the
    // next post keeps their change to the other column.
    void changedElsewhereOffersReload()
    {
        qxtest::execOn(m_db, "TRUNCATE mine; INSERT INTO mine VALUES (1, 'n1', 'x1'), (2, 'n2', 'x2')");
        makeFrame(QStringLiteral("frmSQL1"));
        openFrame("SELECT id, name, note FROM mine ORDER BY id");
        qxtest::execOn(m_db, "UPDATE mine SET name = 'theirs', note = 'their note' WHERE id = 1");
        QStringList told;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            told << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
        TqxDBGridV *g = m_frame->grdData1;
        TqxGridModel *m = m_frame->Model();
        QVERIFY(qxtest::clickCell(g, m->index(0, 1)));
        QTest::keyClicks(g, "m");
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : g->findChildren<QLineEdit *>("InplaceEditor"))
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        QTest::keyClicks(editor, "ine");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains("他のセッションで変更"), qPrintable(told[0]));
        QCOMPARE(scalar("SELECT name || '/' || note FROM mine WHERE id = 1"), QString("theirs/their note"));
        QCOMPARE(g->CurrentRecord(), 0);
        QCOMPARE(m->State(), TDataSetState::dsEdit);
        QCOMPARE(m->ValueText(0, 1), QString("mine"));
        QCOMPARE(m->ValueText(0, 2), QString("their note"));

        QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(told.size(), 1);
        QCOMPARE(m->State(), TDataSetState::dsBrowse);
        QCOMPARE(scalar("SELECT name || '/' || note FROM mine WHERE id = 1"), QString("mine/their note"));
        QCOMPARE(scalar("SELECT name || '/' || note FROM mine WHERE id = 2"), QString("n2/x2"));
    }

    // Without a key the row written back is found by its values as read:
    // two rows alike but for floats that differ only in their last digits
    // (a server before 12 rounds both to "0.3" and "1" unless the session
    // asks for every digit) stay two rows. Editing the second row by keys
    // changes it alone, and deleting it by keys leaves the first as it was.
    void keylessRowsApartByEveryDigit()
    {
        qxtest::execOn(m_db, "TRUNCATE near_t; INSERT INTO near_t VALUES "
                             "(0.3, 1, 't'), (0.30000000000000004, 1.0000001, 't')");
        makeFrame(QStringLiteral("frmSQL1"));
        openFrame("SELECT f, r, tag FROM near_t ORDER BY f");
        TqxDBGridV *g = m_frame->grdData1;
        TqxGridModel *m = m_frame->Model();
        QApplication::setActiveWindow(m_owner.get());
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
        QStringList told;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            told << r.text;
            qxui::DialogAnswer a;
            a.button = r.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
            return a;
        });
        const QString rows = QStringLiteral(
            "SELECT string_agg(tag || ':' || (f = 0.3::float8) || (f = 0.30000000000000004::float8)"
            " || (r = 1::real) || (r = 1.0000001::real), ' ' ORDER BY f) FROM near_t");

        QVERIFY(qxtest::clickCell(g, m->index(1, 2)));
        QTest::keyClicks(g, "c");
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : g->findChildren<QLineEdit *>("InplaceEditor"))
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(g, Qt::Key_Up);
        QCOMPARE(m->State(), TDataSetState::dsBrowse);
        QCOMPARE(told, QStringList());
        QCOMPARE(scalar(rows), QString("t:truefalsetruefalse c:falsetruefalsetrue"));

        QVERIFY(qxtest::clickCell(g, m->index(1, 2)));
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(scalar(rows), QString("t:truefalsetruefalse"));
        QCOMPARE(m->rowCount(), 1);
    }

    // Past the last record of a result that can be written, Right, Tab from
    // the last field and a wheel step down append a record (as Down and the
    // wheel do in the vertical grid); the value typed into it reaches the
    // table when the user leaves it. A result in read-only mode appends
    // nothing. The wheel moves between records, one per step.
    void horizontalGridAppends_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("writable");
        for (const char *how : {"right", "tab", "wheel"})
            for (bool writable : {true, false})
                QTest::newRow(QByteArray(how).append(writable ? ", writable" : ", read-only").constData())
                    << QString::fromLatin1(how) << writable;
    }
    void horizontalGridAppends()
    {
        QFETCH(QString, how);
        QFETCH(bool, writable);
        qxtest::execOn(m_db, "TRUNCATE h_t; INSERT INTO h_t VALUES (1, 'a'), (2, 'b'), (3, 'c')");
        makeFrame(QStringLiteral("frmSQL1"));
        m_frame->SetGridType(false);
        m_frame->btnUpdate->setChecked(writable);
        openFrame("SELECT id, v FROM h_t ORDER BY id");
        TqxDBGridH *g = m_frame->grdData2;
        m_owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
        g->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), g);
        auto step = [&](int delta) {
            if (how == QLatin1String("wheel")) {
                const QPointF pos(g->viewport()->width() / 2, 10);
                QWheelEvent ev(pos, g->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120 * delta), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(g->viewport(), &ev);
            } else if (how == QLatin1String("tab")) {
                for (int i = 0; i < 2 * delta; ++i)
                    QTest::keyClick(g, Qt::Key_Tab);
            } else {
                for (int i = 0; i < delta; ++i)
                    QTest::keyClick(g, Qt::Key_Right);
            }
        };
        // One record per step from the first to the last.
        step(1);
        QCOMPARE(g->CurrentRecord(), 1);
        step(1);
        QCOMPARE(g->CurrentRecord(), 2);
        step(1);
        TqxGridModel *m = m_frame->Model();
        if (!writable) {
            QCOMPARE(m->rowCount(), 3);
            QCOMPARE(g->CurrentRecord(), 2);
            QCOMPARE(scalar("SELECT count(*) FROM h_t"), QString("3"));
            return;
        }
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(g->CurrentRecord(), 3);
        QCOMPARE(m->State(), TDataSetState::dsInsert);
        g->SetSelectedIndex(0);
        QTest::keyClicks(g, "4");
        // Left from the start of the typed text leaves the record.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(g->CurrentRecord(), 2);
        QCOMPARE(m->State(), TDataSetState::dsBrowse);
        QCOMPARE(scalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM h_t"), QString("1,2,3,4"));
        // The wheel goes back the other way.
        if (how == QLatin1String("wheel")) {
            step(-1);
            QCOMPARE(g->CurrentRecord(), 1);
        }
    }

    // Typing into a result that cannot be written says why, in either grid.
    void readOnlyResultSaysWhy_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("vertical") << true;
        QTest::newRow("horizontal") << false;
    }
    void readOnlyResultSaysWhy()
    {
        QFETCH(bool, vertical);
        makeFrame(QStringLiteral("frmSQL1"));
        m_frame->SetGridType(vertical);
        m_frame->btnUpdate->setChecked(true);
        openFrame("SELECT count(*) AS n FROM items");
        QVERIFY(!m_frame->Model()->CanModify());
        QStringList told;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            told << r.text;
            return qxui::DialogAnswer();
        });
        QWidget *g = vertical ? static_cast<QWidget *>(m_frame->grdData1) : m_frame->grdData2;
        g->setFocus();
        QTest::keyClicks(g, "9");
        QCOMPARE(told.size(), 1);
        QVERIFY(!told.first().isEmpty());
        QCOMPARE(told.first(), m_frame->Model()->ReadOnlyReason());
        QCOMPARE(m_frame->Model()->State(), TDataSetState::dsBrowse);
    }
};

QX_TEST_MAIN(TestResFrame)
#include "tst_resframe.moc"
