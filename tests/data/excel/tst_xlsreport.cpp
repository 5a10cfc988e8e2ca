/*
 * Exports table, view and object-list reports from a live PostgreSQL database and checks the
 * resulting workbooks cell by cell. initTestCase builds what the slots share: definition files and
 * a template in a temporary directory, a test database, and one session showing schema rp. Tests
 * of the session menu mark rows with selectRows and then call runReport, which answers the dialogs
 * and records them in m_asked for messages() to filter. Other tests call the report code directly
 * or go through an editor window. Qt runs the slots in declaration order, and definitions written
 * by a late slot stay on disk, so the order matters.
 */
#include "xlsread.h"

#include "data/excel/xlsreport.h"
#include "ddl/depends.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "data/reports/xlsdef.h"
#include "shell/usercmd/fusrcmd.h"
#include "editors/table/ftable.h"
#include "editors/view/fview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMenu>
#include <QTemporaryDir>

#include <memory>

// Definition reports on the real server, started from a session's report
// menu over rows selected in its object list; the workbooks are read back
// with openpyxl.
class TestXlsReport : public QObject
{
    Q_OBJECT

    QString m_db;
    // Owns the main window; resetting it in cleanupTestCase is the only teardown the windows get
    // there.
    std::unique_ptr<TfrmMain> m_main;
    // Not owned here: it is created with m_main as its first argument and is never deleted by this
    // class, so it must not be used after m_main is reset.
    TfrmObject *m_session = nullptr;
    QTemporaryDir m_tmp;
    // Dialogs raised by the latest report run, in order. The responders append to it, and each run
    // clears it first so that counts and first() refer to that run alone.
    QList<qxui::DialogRequest> m_asked;

    // Rows and columns count from 1. A header item is placed on the sheet itself, while a body
    // item is placed within its block: with bodyTop 5, row 1 and column 4 mean cell D5.
    static xlsdef::Item item(TqxRepData name, int row, int col)
    {
        xlsdef::Item i;
        i.name = name;
        i.row = row;
        i.col = col;
        return i;
    }

    void selectSchema(const QString &schema)
    {
        TqxTreeNode *node = m_session->lstTree->Node(0);
        TqxTreeNode *next = nullptr;
        for (int i = 0; node && i < node->Count(); ++i)
            if (node->Child(i)->Text() == schema)
                next = node->Child(i);
        QVERIFY(next);
        {
            // Blocking the tree's signals keeps handlers connected to it from reacting to the new
            // current item. The inner scope ends the block before ShowObject, so the list is
            // loaded by that one explicit call with signals working again.
            const QSignalBlocker block(m_session->lstTree);
            m_session->lstTree->setCurrentItem(next);
        }
        m_session->ShowObject(false);
    }

    void selectRows(const QStringList &captions)
    {
        // Reports work on the selection, so leftovers from an earlier test would add objects to
        // the output. The order of the captions has no effect on the order of the selected rows in
        // the list.
        m_session->lstObject->clearSelection();
        for (const QString &c : captions) {
            bool found = false;
            for (int i = 0; i < m_session->lstObject->ItemCount(); ++i)
                if (m_session->lstObject->Item(i)->Caption() == c) {
                    m_session->lstObject->Item(i)->setSelected(true);
                    found = true;
                }
            QVERIFY2(found, qPrintable(c));
        }
    }

    // Clicks the session's report item of that definition; file and folder
    // dialogs are answered with `path`.
    void runReport(const QString &name, const QString &path)
    {
        // The list is refreshed on each run because a test may have written a definition since the
        // session was opened, as brokenDefinition does; its menu item could not be found
        // otherwise.
        usercmd::SetReportList();
        QAction *item = nullptr;
        for (QAction *a : m_session->mnuReport->actions())
            if (a->text() == name)
                item = a;
        QVERIFY2(item, qPrintable(name));
        QVERIFY(item->isEnabled());
        m_asked.clear();
        // The responder has to be alive while the action is triggered, since the dialogs are
        // answered from inside that call. It captures by reference and ends with this method, so
        // later dialogs no longer reach it.
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            m_asked << q;
            qxui::DialogAnswer a;
            if (q.kind == qxui::DialogKind::SaveFile || q.kind == qxui::DialogKind::Folder)
                a.paths = QStringList{path};
            else
                a.button = QMessageBox::Ok;
            return a;
        });
        item->trigger();
    }

    // Leaves out the file and folder dialogs that m_asked also holds, so a test can compare the
    // complete list of messages and notice an extra or a missing one.
    QStringList messages() const
    {
        QStringList m;
        for (const auto &q : m_asked)
            if (q.kind == qxui::DialogKind::Message)
                m << q.text;
        return m;
    }

    // The table layout: header cells, a body block of two one-row records in
    // rows 5 and 6, constraints and indexes after the columns.
    xlsdef::Definition tableDefinition(int outputType)
    {
        // With outputType 0 each object gets its own workbook in a chosen folder, with 1 each gets
        // its own sheet in a single file. Both variants share this layout, so the cell positions
        // checked for one also hold for the other.
        xlsdef::Definition d;
        d.xlsFile = QStringLiteral("tpl.xlsx");
        d.bodyTop = 5;
        d.bodyCount = 2;
        d.outputType = outputType;
        d.type = rtTable;
        d.typeEmpty = false;
        d.header = {item(rtTableName, 1, 1), item(rtComment, 1, 2), item(rtSchema, 2, 1), item(rtStorageType, 2, 2),
                    item(rtCoverCross, 3, 2), item(rtViewName, 3, 3)};
        // Column 3 is left out because the template merges B5:C5, and a value for C would fall
        // inside the merged cell.
        d.body = {item(rtSeq, 1, 1), item(rtColumnName, 1, 2), item(rtDataType, 1, 4), item(rtDataLength, 1, 5),
                  item(rtDataScale, 1, 6), item(rtNotNull, 1, 7), item(rtDefaultValue, 1, 8),
                  item(rtIsPrimaryKey, 1, 9), item(rtComment, 1, 10)};
        // Constraints and indexes use this second item list but go on in the same run of rows as
        // the columns, so they inherit the template's block formats too.
        d.body2 = {item(rtSeq, 1, 1), item(rtConstName, 1, 2), item(rtConstValue, 1, 4)};
        return d;
    }

    // The template: A5 bold, B5:C5 merged, row 5 30 points high, a header
    // text that stays, and the block's end marked in A6.
    void writeTemplate(const QString &path)
    {
        // The marks sit in different places on purpose: font, merge and height in the block's
        // first row, the text in its second. A copy that took just the first row of the block
        // would lose K6.
        const QString code = QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
ws["E1"] = "表題"
ws["A5"].font = Font(bold=True)
ws.merge_cells("B5:C5")
ws.row_dimensions[5].height = 30
ws["K6"] = "block end"
wb.save(sys.argv[1])
)");
        QString out;
        // The script gets the target path as sys.argv[1]. A non-zero exit code, for example when
        // openpyxl cannot be imported, fails here and not later as a puzzling cell difference.
        QCOMPARE(qxtest::runPython({QStringLiteral("-c"), code, path}, &out), 0);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        qxOption.ExcelExt = QStringLiteral(".XLSX");
        // Set before the first call of xlsdef::folder() or fileOf(), so that definitions are
        // written and looked up under the same setting. The template path below is joined without
        // a separator, so folder() has to end in a slash.
        SharedDataDir = m_tmp.filePath(QStringLiteral("shared")) + QLatin1Char('/');
        QDir().mkpath(xlsdef::folder());
        writeTemplate(xlsdef::folder() + QStringLiteral("tpl.xlsx"));
        xlsdef::save(xlsdef::fileOf(QStringLiteral("TBL")), tableDefinition(0));
        xlsdef::save(xlsdef::fileOf(QStringLiteral("TBL sheets")), tableDefinition(1));

        // This definition and the list below name no template file. The body starts at row 3 with
        // one-row blocks, so the second record is in row 4. rtTableName and rtNotNull are included
        // to show that they stay empty for a view.
        xlsdef::Definition v;
        v.bodyTop = 3;
        v.bodyCount = 1;
        v.type = rtView;
        v.typeEmpty = false;
        v.header = {item(rtViewName, 1, 1), item(rtDDL, 1, 2), item(rtComment, 1, 3), item(rtTableName, 1, 4)};
        v.body = {item(rtSeq, 1, 1), item(rtColumnName, 1, 2), item(rtDataType, 1, 3), item(rtNotNull, 1, 4),
                  item(rtComment, 1, 5)};
        xlsdef::save(xlsdef::fileOf(QStringLiteral("VW")), v);

        xlsdef::Definition l;
        // The list uses type rtObject, so it belongs to neither the table nor the view window and
        // is absent from the menus that windowReports checks.
        l.bodyTop = 3;
        l.bodyCount = 1;
        l.type = rtObject;
        l.typeEmpty = false;
        l.header = {item(rtObjectType, 1, 1), item(rtSchema, 1, 2)};
        // the last item lies outside the one-row layout of a list
        l.body = {item(rtSeq, 1, 1), item(rtObjectName, 1, 2), item(rtSchema, 1, 3), item(rtComment, 1, 5),
                  item(rtObjectName, 2, 1)};
        xlsdef::save(xlsdef::fileOf(QStringLiteral("LIST")), l);

        m_db = qxtest::createDatabase(QStringLiteral("xlsreport"));
        // The data is chosen to tell similar results apart. The key order (line, id) differs from
        // the column order, id and line are not null only through the primary key, the comment on
        // note begins with two blanks before "=", and b_items is created last but sorts before
        // orders.
        qxtest::execOn(m_db,
                       "CREATE SCHEMA rp;"
                       "CREATE TABLE rp.orders(id int, line int, amount numeric(10,2) NOT NULL DEFAULT 0,"
                       "  note varchar(20), PRIMARY KEY (line, id), CONSTRAINT amount_pos CHECK (amount >= 0));"
                       "COMMENT ON TABLE rp.orders IS '注文';"
                       "COMMENT ON COLUMN rp.orders.note IS '  =SUM(A1)';"
                       "CREATE INDEX orders_note ON rp.orders(note);"
                       "CREATE VIEW rp.v_orders AS SELECT id, amount FROM rp.orders;"
                       "COMMENT ON VIEW rp.v_orders IS 'ビュー';"
                       "COMMENT ON TABLE rp.orders IS '注文';"
                       "CREATE TABLE rp.b_items(x int);");
        xlsrep::RegisterReports();
        m_main = std::make_unique<TfrmMain>();
        const qxtest::ServerParams p = qxtest::server();
        // The session opens in public, and selectSchema then moves it to rp. Tests that need
        // another session schema must open a session of their own, as viewReportSchemaPrefix does.
        m_session = new TfrmObject(m_main.get(), p.host, p.port, m_db, QStringLiteral("public"), p.user, p.password);
        m_session->show();
        selectSchema(QStringLiteral("rp"));
    }

    void cleanupTestCase()
    {
        m_main.reset();
    }

    // A references tree A -> B gives "A", LF, two ideographic spaces, "B".
    void crossText()
    {
        ddl::DepNode root;
        ddl::DepNode a;
        a.object = ddl::DepObject{ObjectKind::Table, QStringLiteral("s"), QStringLiteral("A"), {}, {}, 1};
        ddl::DepNode b;
        b.object = ddl::DepObject{ObjectKind::View, QStringLiteral("s"), QStringLiteral("B"), {}, {}, 2};
        a.children.push_back(b);
        root.children.push_back(a);
        QCOMPARE(xlsrep::CrossText(root), QStringLiteral("s.A\n\u3000\u3000s.B"));
        // The root is only a container: its own object is never printed, so a tree without
        // children gives an empty text.
        QCOMPARE(xlsrep::CrossText(ddl::DepNode()), QString());
        // twins read apart: a blank at an end, a "." inside a name
        ddl::DepNode twins;
        // All four nodes are direct children of the root, so none is indented and only the quoting
        // separates them. Unquoted, schema "s.x" with name "B" and schema "s" with name "x.B"
        // would both read s.x.B.
        for (const auto &[schema, name] : {std::pair{"s", "B "}, std::pair{"s", "B"}, std::pair{"s.x", "B"},
                                           std::pair{"s", "x.B"}}) {
            ddl::DepNode n;
            n.object = ddl::DepObject{ObjectKind::View, QString::fromUtf8(schema), QString::fromUtf8(name), {}, {}, 3};
            twins.children.push_back(n);
        }
        QCOMPARE(xlsrep::CrossText(twins), QStringLiteral("s.\"B \"\ns.B\n\"s.x\".B\ns.\"x.B\""));
    }

    // Separate files: one workbook per table and view, the index skipped;
    // every row deselected. The table's workbook repeats the template block
    // with its formats, merges and heights and lists columns, then an empty
    // record before each group of constraints and indexes.
    void separateFilesAndTableLayout()
    {
        const QString out = m_tmp.filePath(QStringLiteral("files"));
        QDir().mkpath(out);
        // a name that is taken gets a number; the file there is left alone
        QFile taken(out + QStringLiteral("/orders.XLSX"));
        // The file is created before the run so that orders.XLSX is taken; the export must then go
        // to orders01.XLSX. v_orders has no clash and keeps its plain name.
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("old");
        taken.close();
        // Three rows are selected but two workbooks are expected, because an index has no report
        // of its own. It still appears inside the workbook of its table.
        selectRows({"orders", "v_orders", "orders_note"});
        runReport(QStringLiteral("TBL"), out);
        QCOMPARE(messages(), QStringList{QStringLiteral("TBL の出力が完了しました。")});
        QCOMPARE(m_session->lstObject->SelCount(), 0);
        QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{"orders.XLSX", "orders01.XLSX", "v_orders.XLSX"}));
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), QByteArray("old"));
        // The chosen folder is remembered with a trailing slash, so a file name can be appended
        // directly, as the check in windowReports does.
        QCOMPARE(qxOption.ExcelDir, out + QLatin1Char('/'));

        const QJsonObject book = readWorkbook(out + QStringLiteral("/orders01.XLSX"));
        const QString s = QStringLiteral("Sheet1");
        QCOMPARE(cellText(book, s, "A1"), QStringLiteral("orders"));
        QCOMPARE(cellText(book, s, "B1"), QStringLiteral("注文"));
        QCOMPARE(cellText(book, s, "A2"), QStringLiteral("rp"));
        QCOMPARE(cellText(book, s, "B2"), QStringLiteral("標準"));
        QCOMPARE(cellText(book, s, "C3"), QStringLiteral("<none>"));   // a view item in a table report
        // The cell holds one reference per line. A direct reference carries no indent, so the line
        // equals the name exactly; comparing whole lines also leaves room for other references.
        QVERIFY(cellText(book, s, "B3").split('\n').contains(QStringLiteral("rp.v_orders")));
        QCOMPARE(cellText(book, s, "E1"), QStringLiteral("表題"));

        // rows 5..13: 4 columns, empty, 2 constraints, empty, 1 index
        const QList<QStringList> rows{
            {"#1", "id", "integer", "<none>", "<none>", "Y", "<none>", "#2", "<none>"},
            {"#2", "line", "integer", "<none>", "<none>", "Y", "<none>", "#1", "<none>"},
            {"#3", "amount", "numeric", "10", "2", "Y", "0", "<none>", "<none>"},
            {"#4", "note", "character varying", "20", "<none>", "<none>", "<none>", "<none>", "  =SUM(A1)"},
        };
        const QStringList cols{"A", "B", "D", "E", "F", "G", "H", "I", "J"};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < cols.size(); ++c)
                QCOMPARE(cellText(book, s, cols.at(c) + QString::number(5 + r)), rows.at(r).at(c));
        QCOMPARE(cellText(book, s, "A9"), QStringLiteral("<none>"));
        // Numbering starts again at 1 after the columns and then runs on through both groups:
        // constraints 1 and 2 in rows 10 and 11, the index 3 in row 13. The empty records in rows
        // 9 and 12 take a row but no number.
        QCOMPARE(cellText(book, s, "A10"), QStringLiteral("#1"));
        QCOMPARE(cellText(book, s, "B10"), QStringLiteral("orders_pkey"));
        QCOMPARE(cellText(book, s, "D10"), QStringLiteral("(line, id)"));
        QCOMPARE(cellText(book, s, "A11"), QStringLiteral("#2"));
        QCOMPARE(cellText(book, s, "B11"), QStringLiteral("amount_pos"));
        QCOMPARE(cellText(book, s, "A12"), QStringLiteral("<none>"));
        QCOMPARE(cellText(book, s, "A13"), QStringLiteral("#3"));
        QCOMPARE(cellText(book, s, "B13"), QStringLiteral("orders_note"));
        QCOMPARE(cellText(book, s, "D13"), QStringLiteral("note"));
        QCOMPARE(cellText(book, s, "A14"), QStringLiteral("<none>"));
        // the comment starting with "=" is a text, not a formula
        const QJsonArray note = book.value(s).toObject().value("cells").toObject().value("J8").toArray();
        QCOMPARE(note.at(1).toString(), QStringLiteral("s"));

        // the block (rows 5-6) repeated at 7, 9, 11 and 13, no further
        const QJsonObject sheet = book.value(s).toObject();
        // The nine records in rows 5 to 13 need five blocks of two rows, the last one half used.
        // The expected merges are in text order, which puts B11 before B5.
        QStringList merged;
        for (const QJsonValue &m : sheet.value("merged").toArray())
            merged << m.toString();
        QCOMPARE(merged, (QStringList{"B11:C11", "B13:C13", "B5:C5", "B7:C7", "B9:C9"}));
        for (int r : {5, 7, 9, 11, 13})
            QCOMPARE(sheet.value("heights").toObject().value(QString::number(r)).toDouble(), 30.0);
        QVERIFY(!sheet.value("heights").toObject().contains("15"));
        for (int r : {6, 8, 10, 12, 14})
            QCOMPARE(cellText(book, s, "K" + QString::number(r)), QStringLiteral("block end"));
        // Row 16 would be the end of a sixth block. Together with the missing height of row 15 it
        // shows that copying stops with the last block in use, while K14 is still written though
        // row 14 has no record.
        QCOMPARE(cellText(book, s, "K16"), QStringLiteral("<none>"));
        QVERIFY(sheet.value("cells").toObject().value("A13").toArray().at(3).toBool());   // bold copied
    }

    // The view report: name, script and comment in the header, one record per
    // column; table-only items stay empty.
    void viewReport()
    {
        const QString file = m_tmp.filePath(QStringLiteral("view.xlsx"));
        // Calls the export directly with a target file, so no menu, selection or dialog takes part
        // and no responder is needed.
        xlsrep::OutputExcelFile(m_session, QStringLiteral("VW"), ObjectKind::View, QStringLiteral("rp"), QStringLiteral("v_orders"), file);
        const QJsonObject book = readWorkbook(file);
        const QString s = QStringLiteral("Sheet1");
        QCOMPARE(cellText(book, s, "A1"), QStringLiteral("v_orders"));
        QVERIFY(cellText(book, s, "B1").startsWith(QStringLiteral("CREATE OR REPLACE VIEW")));
        QVERIFY(cellText(book, s, "B1").contains(QStringLiteral("FROM rp.orders")));
        QCOMPARE(cellText(book, s, "C1"), QStringLiteral("ビュー"));
        QCOMPARE(cellText(book, s, "D1"), QStringLiteral("<none>"));
        QCOMPARE(cellText(book, s, "A3"), QStringLiteral("#1"));
        QCOMPARE(cellText(book, s, "B3"), QStringLiteral("id"));
        QCOMPARE(cellText(book, s, "C3"), QStringLiteral("integer"));
        QCOMPARE(cellText(book, s, "D3"), QStringLiteral("<none>"));
        QCOMPARE(cellText(book, s, "B4"), QStringLiteral("amount"));
        // The view has two columns, in rows 3 and 4, so row 5 must be empty: no constraint or
        // index records follow for a view.
        QCOMPARE(cellText(book, s, "A5"), QStringLiteral("<none>"));
    }

    // The view's script in the report follows the schema prefix option from
    // a session in s8: " s8" is another schema than s8, so "only for other
    // schemas" writes its prefix.
    void viewReportSchemaPrefix_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("begins");
        QTest::newRow("other schema, edge blank") << 1 << " s8" << "CREATE OR REPLACE VIEW \" s8\".\"v8\"";
        QTest::newRow("own schema") << 1 << "s8" << "CREATE OR REPLACE VIEW \"v8\"";
        QTest::newRow("always") << 0 << "s8" << "CREATE OR REPLACE VIEW \"s8\".\"v8\"";
        QTest::newRow("never") << 2 << " s8" << "CREATE OR REPLACE VIEW \"v8\"";
    }
    void viewReportSchemaPrefix()
    {
        QFETCH(int, owner);
        QFETCH(QString, schema);
        QFETCH(QString, begins);
        // Runs once for each data row, so each statement has to be repeatable. The two views share
        // a name and differ only by schema, which leaves the prefix as the part under test.
        qxtest::execOn(m_db, "CREATE SCHEMA IF NOT EXISTS s8; CREATE SCHEMA IF NOT EXISTS \" s8\";"
                             "CREATE OR REPLACE VIEW s8.v8 AS SELECT 1 AS one;"
                             "CREATE OR REPLACE VIEW \" s8\".v8 AS SELECT 2 AS two;");
        const bool lowerName = qxOption.UseLowerName;
        const int ownerOption = ScriptOption.Owner;
        // Both options are global and are put back further down, before the comparison, because a
        // failing QCOMPARE returns at once and would leave them changed for the tests that follow.
        qxOption.UseLowerName = true;   // every name in double quotes
        ScriptOption.Owner = owner;
        const qxtest::ServerParams p = qxtest::server();
        auto *session = new TfrmObject(m_main.get(), p.host, p.port, m_db, QStringLiteral("s8"), p.user, p.password);
        const QString file = m_tmp.filePath(QStringLiteral("prefix.xlsx"));
        // All data rows write to the same path. Removing the file first makes sure a failed export
        // cannot be hidden by the workbook of the row before.
        QFile::remove(file);
        xlsrep::OutputExcelFile(session, QStringLiteral("VW"), ObjectKind::View, schema, QStringLiteral("v8"), file);
        session->close();
        // Deferred deletions normally wait for the event loop, which does not run here. Sending
        // them by hand carries out a deletion that close() has posted while the test's options are
        // still in force.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qxOption.UseLowerName = lowerName;
        ScriptOption.Owner = ownerOption;
        const QString ddl = cellText(readWorkbook(file), QStringLiteral("Sheet1"), "B1");
        // the first line, without the carriage return the cell keeps
        QString first = ddl.section(QLatin1Char('\n'), 0, 0);
        // _x000D_ is how the workbook format escapes a carriage return in text. Both spellings are
        // removed, so the comparison does not depend on which one the reader hands back.
        first.remove(QStringLiteral("_x000D_")).remove(QLatin1Char('\r'));
        QCOMPARE(first, begins);
    }

    // Separate sheets: one sheet per table or view in selection order, named
    // schema "." name, the template sheet gone.
    void separateSheets()
    {
        const QString file = m_tmp.filePath(QStringLiteral("sheets.xlsx"));
        selectRows({"v_orders", "orders_note", "orders"});
        runReport(QStringLiteral("TBL sheets"), file);
        QCOMPARE(messages(), QStringList{QStringLiteral("TBL sheets の出力が完了しました。")});
        const QJsonObject book = readWorkbook(file);
        QStringList sheets;
        for (const QJsonValue &v : book.value("sheets").toArray())
            sheets << v.toString();
        // the list shows its rows sorted: orders before v_orders
        QCOMPARE(sheets, (QStringList{"rp.orders", "rp.v_orders"}));
        // The view's two columns exactly fill the first block: id in row 5 and amount in row 6.
        QCOMPARE(cellText(book, "rp.orders", "B5"), QStringLiteral("id"));
        QCOMPARE(cellText(book, "rp.v_orders", "B6"), QStringLiteral("amount"));
        QCOMPARE(cellText(book, "rp.v_orders", "A1"), QStringLiteral("<none>"));   // no table name for a view
    }

    // The object-list report: one sheet per type and schema, sorted, the
    // template sheet taking the first group and the others placed in front
    // of it; an item outside the list's one-row layout is reported.
    void listReport()
    {
        const QString file = m_tmp.filePath(QStringLiteral("list.xlsx"));
        selectRows({"orders", "v_orders", "orders_note", "b_items"});
        // The type texts are taken from the list, so the test does not depend on their wording.
        // They must be read before the run, which clears the selection.
        QHash<QString, QString> typeOf;
        for (TqxListItem *i : m_session->lstObject->SelectedItems())
            typeOf.insert(i->Caption(), i->SubItem(1));
        QCOMPARE(typeOf.value("orders"), typeOf.value("b_items"));
        runReport(QStringLiteral("LIST"), file);
        // The warning about the one item in row 2 of a one-row layout comes first and the
        // completion message second: such an item is left out but does not stop the report.
        QCOMPARE(messages().size(), 2);
        QVERIFY(messages().at(0).contains(QStringLiteral("1 個")));
        QCOMPARE(messages().at(1), QStringLiteral("LIST の出力が完了しました。"));
        QCOMPARE(m_session->lstObject->SelCount(), 0);

        QStringList groups{typeOf.value("orders") + ".rp", typeOf.value("v_orders") + ".rp",
                           typeOf.value("orders_note") + ".rp"};
        std::sort(groups.begin(), groups.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        const QJsonObject book = readWorkbook(file);
        QStringList sheets;
        for (const QJsonValue &v : book.value("sheets").toArray())
            sheets << v.toString();
        // Traced with sorted groups g0, g1, g2: g0 takes the existing sheet, g1 goes in front of
        // it, then g2 goes directly in front of g0, which gives g1, g2, g0.
        QCOMPARE(sheets, (QStringList{groups.at(1), groups.at(2), groups.at(0)}));
        const QString tables = typeOf.value("orders") + ".rp";
        QCOMPARE(cellText(book, tables, "A1"), typeOf.value("orders"));
        QCOMPARE(cellText(book, tables, "B1"), QStringLiteral("rp"));
        QCOMPARE(cellText(book, tables, "A3"), QStringLiteral("1"));   // a text, as the list numbers
        // orders and b_items have the same type and schema, so they share a sheet. Its rows are
        // sorted by name and numbered within the sheet: b_items 1, orders 2.
        QCOMPARE(cellText(book, tables, "B3"), QStringLiteral("b_items"));
        QCOMPARE(cellText(book, tables, "A4"), QStringLiteral("2"));
        QCOMPARE(cellText(book, tables, "B4"), QStringLiteral("orders"));
        QCOMPARE(cellText(book, tables, "C4"), QStringLiteral("rp"));
        QCOMPARE(cellText(book, tables, "E4"), QStringLiteral("注文"));
        QCOMPARE(cellText(book, tables, "A5"), QStringLiteral("<none>"));
        QCOMPARE(cellText(book, typeOf.value("v_orders") + ".rp", "B3"), QStringLiteral("v_orders"));
    }

    // The table and view windows offer the reports of their kind in their
    // output drop-down; an item writes the window's object.
    void windowReports_data()
    {
        QTest::addColumn<bool>("view");
        QTest::addColumn<QStringList>("offered");
        // These lists match the definitions saved by initTestCase. RANGE, which
        // positionsOffTheSheet writes later, is also of type TABLE, so moving that slot ahead of
        // this one could change what is offered.
        QTest::newRow("table") << false << QStringList{"TBL", "TBL sheets"};
        QTest::newRow("view") << true << QStringList{"VW"};
    }
    void windowReports()
    {
        QFETCH(bool, view);
        QFETCH(QStringList, offered);
        QWidget *w = view ? static_cast<QWidget *>(new TfrmView(m_session, "rp", "v_orders", omDefine))
                          : static_cast<QWidget *>(new TfrmTable(m_session, "rp", "orders", omDefine, 0));
        // Report entries are recognised by the prefix of their object name, since the same menu
        // may hold other actions. They are sorted before the comparison, so the order in the menu
        // is not tested.
        auto *menu = w->findChild<QMenu *>(QStringLiteral("popOutput"));
        QVERIFY(menu);
        QStringList got;
        for (QAction *a : menu->actions())
            if (a->objectName().startsWith(QLatin1String("mnuReport_")))
                got << a->text();
        std::sort(got.begin(), got.end());
        QCOMPARE(got, offered);
        const QString file = m_tmp.filePath(view ? "win_view.xlsx" : "win_table.xlsx");
        m_asked.clear();
        {
            qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
                m_asked << q;
                qxui::DialogAnswer a;
                if (q.kind == qxui::DialogKind::SaveFile)
                    a.paths = QStringList{file};
                return a;
            });
            w->findChild<QAction *>(QStringLiteral("mnuReport_") + offered.first())->trigger();
        }
        // The first dialog must be the save dialog, and its suggested name is the object's name in
        // the remembered folder. The extension is lower case here although ExcelExt is set to
        // .XLSX.
        QCOMPARE(m_asked.first().fileName,
                 qxOption.ExcelDir + (view ? QStringLiteral("v_orders.xlsx") : QStringLiteral("orders.xlsx")));
        QCOMPARE(messages(), QStringList{QStringLiteral("ファイルが出力されました。")});
        const QJsonObject book = readWorkbook(file);
        QCOMPARE(cellText(book, "Sheet1", view ? "A1" : "A1"), view ? QStringLiteral("v_orders") : QStringLiteral("orders"));
        w->close();
        delete w;
    }

    // A definition that is not there, or not ours, is said so; nothing is
    // written and the error is not swallowed.
    void brokenDefinition()
    {
        // The file is well-formed XML with a matching version attribute, so the root element
        // OTHER, where QXDOC is expected, is what makes it foreign.
        QFile f(xlsdef::fileOf(QStringLiteral("BROKEN")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<OTHER QXDOC-VERSION=\"2\"/>");
        f.close();
        const QString file = m_tmp.filePath(QStringLiteral("broken.xlsx"));
        selectRows({"orders"});
        runReport(QStringLiteral("BROKEN"), file);
        QVERIFY(!QFileInfo::exists(file));
        // Comparing the whole list also proves that no completion message follows the error.
        QCOMPARE(messages(), QStringList{QStringLiteral("このバージョンのファイルには対応していません。")});
        try {
            // A report name becomes part of a file path, so one that climbs out of the folder must
            // be refused with an exception. QFAIL is reached only if the call returns.
            xlsrep::ReadLayout(QStringLiteral("../x"));
            QFAIL("a name outside the folder was read");
        } catch (const qxui::Error &) {
        }
    }

    // Positions off Excel's sheet are refused when the definition is read,
    // before a workbook is made; the last row and column are still taken.
    void positionsOffTheSheet_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("accepted");
        // The markers are filled one at a time, lowest number first: body top, block length, then
        // the items. The body text has markers %1 and %2 of its own, so it is completed before it
        // is inserted here.
        const QString head = QStringLiteral("<QXDOC QXDOC-VERSION=\"2\"><XLSDEF XLSFILE=\"\" BODYTOP=\"%1\" BODYCOUNT=\"%2\" "
                                            "OUTPUTTYPE=\"0\" TYPE=\"TABLE\">%3</XLSDEF></QXDOC>");
        const QString body = QStringLiteral("<BODY NAME=\"COLUMNNAME\" ROW=\"%1\" COL=\"%2\"/>");
        // 1048576 rows and 16384 columns are the size of an xlsx sheet. With the body top at 1,
        // item row 1048576 lands exactly on the last row; the next two cases each go one past a
        // limit.
        QTest::newRow("last row and column") << head.arg(1).arg(1).arg(body.arg(1048576).arg(16384)) << true;
        QTest::newRow("row past the sheet") << head.arg(1).arg(1).arg(body.arg(1048577).arg(1)) << false;
        QTest::newRow("column past the sheet") << head.arg(1).arg(1).arg(body.arg(1).arg(16385)) << false;
        QTest::newRow("header column past the sheet")
            << head.arg(1).arg(1).arg(QStringLiteral("<HEADER NAME=\"SCHEMA\" ROW=\"1\" COL=\"20000\"/>")) << false;
        QTest::newRow("body top past the sheet") << head.arg(1048577).arg(1).arg(body.arg(1).arg(1)) << false;
        // The item itself would fit, at row 10 + 100000 - 1 = 100009, so only the block length is
        // wrong. The block's last row, 10 + 2147483647 - 1, exceeds a signed 32-bit integer, so a
        // sum that wrapped to a negative value would slip past a plain upper-limit check.
        QTest::newRow("one block longer than the sheet")
            << head.arg(10).arg(2147483647).arg(body.arg(100000).arg(2)) << false;
    }
    void positionsOffTheSheet()
    {
        QFETCH(QString, xml);
        QFETCH(bool, accepted);
        QFile f(xlsdef::fileOf(QStringLiteral("RANGE")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
        f.close();
        try {
            const xlsrep::Layout l = xlsrep::ReadLayout(QStringLiteral("RANGE"));
            QVERIFY2(accepted, "an off-sheet definition was read");
            // Reached only for the accepted case, whose single item is in column 16384; the widest
            // column must be kept exactly and not cut off.
            QCOMPARE(l.maxCol, 16384);
        } catch (const qxui::Error &e) {
            // An error for the accepted case fails with its own text shown. For the others the
            // text must speak of the range, so a refusal for a different reason, such as malformed
            // XML, does not pass.
            QVERIFY2(!accepted, qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("範囲外")));
        }
    }
};

QX_TEST_MAIN(TestXlsReport)
#include "tst_xlsreport.moc"
