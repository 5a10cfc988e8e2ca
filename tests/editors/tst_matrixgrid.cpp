/*
 * Checks, by exact comparison, how a dependency grid orders its cells, how it is saved as a
 * workbook, and which GRANT and REVOKE texts follow from an access list. The grid cases add rows
 * and columns, call finish() and then read cells, text or a saved file that is opened again from a
 * temporary folder. The privilege cases fill an Item and an ObjectAcl by hand and compare the
 * returned statements in order. Grid calls take the column first and count from 0, while worksheet
 * calls take the row first and count from 1. The cases share no state but the options set once at
 * the start.
 */
#include "qxtest.h"

#include "editors/grant/bulkgrant.h"
#include "editors/matrix/matrixgrid.h"
#include "core/qxsub.h"
#include "core/options/qxsub_optrec.h"
#include "platform/xlsx/xlsx.h"

#include <QFileInfo>
#include <QTemporaryDir>

// The matrix's ordering rules and its workbook output, and the bulk
// privilege window's statements, without a server.
class TestMatrixGrid : public QObject
{
    Q_OBJECT

    static QStringList header(const MatrixGrid &g, int row)
    {
        // Columns 0 and 1 are the row headings, so data columns start at 2. For related objects,
        // header row 0 gives the schema and row 1 the display name.
        QStringList r;
        for (int c = 2; c < g.colCount(); ++c)
            r << g.text(c, row);
        return r;
    }

private slots:
    // Runs once before the cases, so the name setting holds for all of them. The expected texts
    // rely on it: s.t stays bare while "T 1" is quoted.
    void initTestCase()
    {
        qxsubInitialize();
        // names enclosed only where they need it
        qxOption.UseLowerName = false;
    }

    // Related objects' columns stay in ascending order of schema and display
    // name; the same object found again shares its column, another kind with
    // the same key gets its own column just before it.
    void relatedColumns()
    {
        MatrixGrid g;
        const int r1 = g.addObjectRow(ObjectKind::View, QStringLiteral("v"), QStringLiteral("s"));
        // A returned index holds only until the next insertion. t2 gets 2, then t1 sorts before it
        // and takes 2, moving t2 to 3. t1.trg goes between them at 3, and a.z comes before them
        // all at 2 because the schema is compared first.
        QCOMPARE(g.relatedColumn(ObjectKind::Table, QStringLiteral("s"), QStringLiteral("t2")), 2);
        QCOMPARE(g.relatedColumn(ObjectKind::Table, QStringLiteral("s"), QStringLiteral("t1")), 2);
        QCOMPARE(g.relatedColumn(ObjectKind::Trigger, QStringLiteral("s"), QStringLiteral("t1.trg")), 3);
        QCOMPARE(g.relatedColumn(ObjectKind::Table, QStringLiteral("a"), QStringLiteral("z")), 2);
        QCOMPARE(header(g, 1), (QStringList{"z", "t1", "t1.trg", "t2"}));
        QCOMPARE(header(g, 0), (QStringList{"a", "s", "s", "s"}));
        // found again from a second row: same column
        const int r2 = g.addObjectRow(ObjectKind::Table, QStringLiteral("t1"), QStringLiteral("s"));
        // The column was 3 when it was made and has been 4 since a.z went in before it, so a
        // repeated lookup has to search and not remember the old index.
        QCOMPARE(g.relatedColumn(ObjectKind::Trigger, QStringLiteral("s"), QStringLiteral("t1.trg")), 4);
        // a type named like the table: a column of its own, before the table's
        const int typeCol = g.relatedColumn(ObjectKind::Type, QStringLiteral("s"), QStringLiteral("t1"));
        // The type takes index 3 and pushes the table of the same name to 4. The kind numbers in
        // the header cells are what tells the two apart, as both show the text t1.
        QCOMPARE(typeCol, 3);
        QCOMPARE(g.object(3, 1), 55);
        QCOMPARE(g.object(4, 1), 45);
        QCOMPARE(g.relatedColumn(ObjectKind::Table, QStringLiteral("s"), QStringLiteral("t1")), 4);
        // Two heading columns plus z, the type t1, the table t1, t1.trg and t2. The table lookup
        // just above found its column and added none.
        QCOMPARE(g.colCount(), 7);
        // Rows, unlike related columns, keep the order of the calls: v is row 2 and t1 row 3,
        // although t1 would sort first.
        QCOMPARE(r1, 2);
        QCOMPARE(r2, 3);
    }

    // The third argument depends on the kind: an argument list for a function, the owning table
    // for a trigger or rule. For a plain table it leaves no trace in the result.
    void displayNames()
    {
        QCOMPARE(MatrixGrid::displayName(ObjectKind::Function, QStringLiteral("f"), QStringLiteral("int4,text")),
                 QStringLiteral("f(int4,text)"));
        QCOMPARE(MatrixGrid::displayName(ObjectKind::Trigger, QStringLiteral("trg"), QStringLiteral("t")), QStringLiteral("t.trg"));
        QCOMPARE(MatrixGrid::displayName(ObjectKind::Rule, QStringLiteral("r"), QStringLiteral("t")), QStringLiteral("t.r"));
        QCOMPARE(MatrixGrid::displayName(ObjectKind::Table, QStringLiteral("t"), QStringLiteral("x")), QStringLiteral("t"));
        // names that would read alike joined by the marks are quoted: trigger
        // "g.h" on t8 and trigger h on "t8.g", function "f(" and f, edge blanks
        QCOMPARE(MatrixGrid::displayName(ObjectKind::Trigger, QStringLiteral("g.h"), QStringLiteral("t8")),
                 QStringLiteral("t8.\"g.h\""));
        // Without the quotes this trigger and the one before it would both read t8.g.h. Only the
        // part that holds the joining mark is quoted, so ordinary names stay short.
        QCOMPARE(MatrixGrid::displayName(ObjectKind::Trigger, QStringLiteral("h"), QStringLiteral("t8.g")),
                 QStringLiteral("\"t8.g\".h"));
        QCOMPARE(MatrixGrid::displayName(ObjectKind::Function, QStringLiteral("f("), QStringLiteral("int4")),
                 QStringLiteral("\"f(\"(int4)"));
        QCOMPARE(MatrixGrid::displayName(ObjectKind::Table, QStringLiteral("t8 "), QString()), QStringLiteral("\"t8 \""));
    }

    // Column rows are ordered by name and type; a shared name and type is
    // one row; the clipboard text has every cell, headers included.
    void columnRowsAndText()
    {
        // Builds the columns page, where each mark goes to the crossing of a table's column and a
        // row keyed by name and type.
        MatrixGrid g;
        const int a = g.addTableColumn(ObjectKind::Table, QStringLiteral("a"), QStringLiteral("s"));
        g.setText(a, g.columnRow(QStringLiteral("id"), QStringLiteral("integer")), QStringLiteral("◎"));
        g.setText(a, g.columnRow(QStringLiteral("name"), QStringLiteral("text")), QStringLiteral("○"));
        const int b = g.addTableColumn(ObjectKind::Table, QStringLiteral("b"), QStringLiteral("s"));
        // bigint sorts before integer, so this row goes in above the existing id row and moves it
        // down with its mark. A row index must therefore be used at once, as here, and not kept
        // across another columnRow call.
        g.setText(b, g.columnRow(QStringLiteral("id"), QStringLiteral("bigint")), QStringLiteral("◎"));
        g.setText(b, g.columnRow(QStringLiteral("name"), QStringLiteral("text")), QStringLiteral("○"));
        g.finish();
        // On this page the table name is in row 0 and the schema in row 1, the reverse of the
        // related object columns. Empty cells keep their tabs and the last line ends with CR LF
        // too, so each line has the same number of fields.
        QCOMPARE(g.toText(QStringLiteral("\t")),
                 QStringLiteral("\t\ta\tb\r\n"
                                "\t\ts\ts\r\n"
                                "id\tbigint\t\t◎\r\n"
                                "id\tinteger\t◎\t\r\n"
                                "name\ttext\t○\t○\r\n"));
    }

    // With nothing added, finish() supplies one placeholder row and one placeholder column. With
    // the two heading rows and columns that makes 3 by 3, and the texts tell "nothing selected"
    // from "nothing found".
    void emptyMatrix()
    {
        MatrixGrid g;
        g.finish();
        QCOMPARE(g.rowCount(), 3);
        QCOMPARE(g.colCount(), 3);
        QCOMPARE(g.text(0, 2), QStringLiteral("(未選択)"));
        QCOMPARE(g.object(0, 2), 41);
        QCOMPARE(g.text(2, 1), QStringLiteral("(該当なし)"));
        QCOMPARE(g.object(2, 1), 41);
    }

    // 130 data rows on a template of 60-row blocks: the block is copied
    // twice below it (rows 63-122 and 123-182), not a third time; 35 data
    // columns on 30-column blocks: once to the right (columns 33-62).
    void templateReplication()
    {
        QTemporaryDir dir;
        const QString templ = dir.filePath(QStringLiteral("qxmatrix.xlsx"));
        {
            // markers in the block's last column and last row, where the
            // matrix itself writes nothing
            xlsx::Workbook t;
            // The template's block covers sheet rows 3 to 62 and columns 3 to 32. A marker that
            // turns up again 60 rows lower or 30 columns further right therefore proves that the
            // block was copied there.
            t.activeSheet()->setText(3, 32, QStringLiteral("top"));
            t.activeSheet()->setText(62, 32, QStringLiteral("bottom"));
            t.activeSheet()->setText(62, 3, QStringLiteral("corner"));
            t.saveAs(templ);
        }
        MatrixGrid tall;
        for (int i = 0; i < 130; ++i)
            tall.addObjectRow(ObjectKind::Table, QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("s"));
        // A single data column fits in the first 30, so this grid may grow downwards only.
        tall.relatedColumn(ObjectKind::Table, QStringLiteral("s"), QStringLiteral("c"));
        tall.finish();
        const QString out = dir.filePath(QStringLiteral("out.xlsx"));
        // the template is found under the output's extension
        QVERIFY(matrix::writeWorkbook(tall, out, dir.filePath(QStringLiteral("qxmatrix.xls")), 60, 30,
                                      QStringLiteral("OBJECT＼参照")));
        auto book = xlsx::Workbook::open(out);
        xlsx::Worksheet *ws = book->activeSheet();
        // The number of blocks is rounded up: 130 rows need three blocks of 60, the template's own
        // and two copies. Its first row then shows up at 3, 63 and 123, its last at 62, 122 and
        // 182.
        for (int row : {3, 63, 123})
            QCOMPARE(ws->cell(row, 32).text, QStringLiteral("top"));
        for (int row : {62, 122, 182})
            QCOMPARE(ws->cell(row, 32).text, QStringLiteral("bottom"));
        // Row 183 would begin a third copy and column 33 a copy to the right. Both must be empty,
        // which catches a count that is one too high.
        QCOMPARE(ws->cell(183, 32).kind, xlsx::CellValue::Empty);
        QCOMPARE(ws->cell(62, 33).kind, xlsx::CellValue::Empty);
        // the matrix itself: grid row r on sheet row r + 1, title in A1
        QCOMPARE(ws->cell(1, 1).text, QStringLiteral("OBJECT＼参照"));
        // Grid row 2 is the first data row and lands on sheet row 3, so the 130th, grid row 131,
        // is on sheet row 132. Columns move by one as well: grid column 2 is sheet column 3.
        QCOMPARE(ws->cell(3, 1).text, QStringLiteral("t000"));
        QCOMPARE(ws->cell(132, 1).text, QStringLiteral("t129"));
        QCOMPARE(ws->cell(2, 3).text, QStringLiteral("c"));
        QCOMPARE(ws->cell(1, 3).text, QStringLiteral("s"));

        MatrixGrid wide;
        wide.addObjectRow(ObjectKind::Table, QStringLiteral("t"), QStringLiteral("s"));
        // Related columns are sorted as text, so the zero padding keeps c002 before c010 and the
        // columns in number order.
        for (int i = 0; i < 35; ++i)
            wide.relatedColumn(ObjectKind::Table, QStringLiteral("s"), QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')));
        wide.finish();
        const QString out2 = dir.filePath(QStringLiteral("out2.xlsx"));
        QVERIFY(matrix::writeWorkbook(wide, out2, templ, 60, 30, QStringLiteral("x")));
        auto book2 = xlsx::Workbook::open(out2);
        ws = book2->activeSheet();
        // 35 columns need two blocks of 30, so the corner marker of column 3 is repeated at 33 but
        // not at 63. One data row needs no copy downwards, hence the empty cell in row 122.
        QCOMPARE(ws->cell(62, 3).text, QStringLiteral("corner"));
        QCOMPARE(ws->cell(62, 33).text, QStringLiteral("corner"));
        QCOMPARE(ws->cell(62, 63).kind, xlsx::CellValue::Empty);
        QCOMPARE(ws->cell(122, 3).kind, xlsx::CellValue::Empty);
    }

    // An existing output keeps its other sheets; a stop writes nothing and
    // leaves the old file as it was.
    void existingOutputAndStop()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("m.xlsx"));
        {
            xlsx::Workbook b;
            b.activeSheet()->setText(1, 1, QStringLiteral("old"));
            b.addSheet(QStringLiteral("keep"))->setText(5, 5, QStringLiteral("mine"));
            b.saveAs(out);
        }
        MatrixGrid g;
        g.addObjectRow(ObjectKind::Table, QStringLiteral("t"), QStringLiteral("s"));
        g.finish();
        // Reads the file inside a lambda so that its handle is closed before the writer opens the
        // same path.
        const QByteArray before = [&] {
            QFile f(out);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        int asked = 0;
        // The callback lets the first query pass and stops at the second, so the stop comes after
        // work has begun. A writer that asked only once would finish, return true and fail this
        // check.
        QVERIFY(!matrix::writeWorkbook(g, out, QString(), 60, 30, QStringLiteral("x"), [&] { return ++asked == 2; }));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();

        // The same grid and path without a stop, and with an empty template path. The count of two
        // sheets below shows that the matrix took the active sheet's place and did not add a
        // third.
        QVERIFY(matrix::writeWorkbook(g, out, QString(), 60, 30, QStringLiteral("項目＼表")));
        auto book = xlsx::Workbook::open(out);
        QCOMPARE(book->sheetCount(), 2);
        QCOMPARE(book->findSheet(QStringLiteral("keep"))->cell(5, 5).text, QStringLiteral("mine"));
        QCOMPARE(book->activeSheet()->cell(1, 1).text, QStringLiteral("項目＼表"));
        QCOMPARE(book->activeSheet()->cell(3, 1).text, QStringLiteral("t"));
    }

    // The statements of one object for a change of the check list, from its
    // access list as loaded.
    void changeStatements_data()
    {
        // QFETCH looks these columns up by name and type, so both must agree with
        // changeStatements(). left is the box for the privilege and right the one for its grant
        // option: 0 clear, 1 ticked, 2 grey, which means leave as it is.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("acl");      // grantee:keyword:grantor[:G]
        QTest::addColumn<QString>("grantee");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<QStringList>("expected");
        const QString t = QStringLiteral("TABLE s.t");
        QTest::newRow("grant where not held")
            << 45 << QStringList{} << "r" << int(bulkgrant::Select) << 1 << 0
            << QStringList{"GRANT SELECT ON " + t + " TO r"};
        QTest::newRow("already held: nothing, no revoke first")
            << 45 << QStringList{"r:SELECT:o"} << "r" << int(bulkgrant::Select) << 1 << 0 << QStringList{};
        QTest::newRow("grant option added")
            << 45 << QStringList{"r:SELECT:o"} << "r" << int(bulkgrant::Select) << 1 << 1
            << QStringList{"GRANT SELECT ON " + t + " TO r WITH GRANT OPTION"};
        QTest::newRow("grant option only taken away")
            << 45 << QStringList{"r:SELECT:o:G"} << "r" << int(bulkgrant::Select) << 1 << 0
            << QStringList{"REVOKE GRANT OPTION FOR SELECT ON " + t + " FROM r"};
        QTest::newRow("taken away")
            << 45 << QStringList{"r:UPDATE:o"} << "r" << int(bulkgrant::Update) << 0 << 0
            << QStringList{"REVOKE UPDATE ON " + t + " FROM r"};
        // The ticked option on the right does not bring in the privilege itself: with the left box
        // grey, an object where r holds nothing gets no statement.
        QTest::newRow("grey left keeps objects without it")
            << 45 << QStringList{} << "r" << int(bulkgrant::Select) << 2 << 1 << QStringList{};
        QTest::newRow("grey right keeps the option")
            << 45 << QStringList{"r:SELECT:o:G"} << "r" << int(bulkgrant::Select) << 1 << 2 << QStringList{};
        // Kind 52 has no SELECT line, so a tick that applies to other objects of a mixed selection
        // yields nothing here.
        QTest::newRow("line not of the kind")
            << 52 << QStringList{} << "r" << int(bulkgrant::Select) << 1 << 0 << QStringList{};
        // PostgreSQL refuses a grant option for PUBLIC, so the ticked right box is dropped and the
        // plain GRANT remains.
        QTest::newRow("public never with grant option")
            << 45 << QStringList{} << "public" << int(bulkgrant::Insert) << 1 << 1
            << QStringList{"GRANT INSERT ON " + t + " TO PUBLIC"};
        // A PostgreSQL REVOKE removes only what the acting role granted. The grantor here is g and
        // not the owner o, so the statement runs as g, and RESET ROLE puts the session back for
        // whatever follows.
        QTest::newRow("given by another grantor: revoked in its name")
            << 58 << QStringList{"r:USAGE:g"} << "r" << int(bulkgrant::Usage) << 0 << 0
            << QStringList{"SET ROLE g", "REVOKE USAGE ON SEQUENCE s.t FROM r", "RESET ROLE"};
    }
    void changeStatements()
    {
        QFETCH(int, type);
        QFETCH(QStringList, acl);
        QFETCH(QString, grantee);
        QFETCH(int, line);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(QStringList, expected);
        bulkgrant::Item item;
        item.type = ObjectKind::fromNumber(type, ObjectKind::Unknown);
        item.schema = QStringLiteral("s");
        item.name = QStringLiteral("t");
        ddl::ObjectAcl a;
        a.found = true;
        a.owner = QStringLiteral("o");
        a.isDefault = false;
        // The test text has the keyword before the grantor, but an entry takes the grantor first,
        // hence 0, 2, 1. A fourth part, whatever it says, marks the entry as grantable.
        for (const QString &e : acl) {
            const QStringList p = e.split(QLatin1Char(':'));
            a.entries.push_back({p.at(0), p.at(2), p.at(1), p.size() > 3});
        }
        QCOMPARE(bulkgrant::changeStatements(item, a, grantee, {{line, left, right}}, 150000), expected);
    }

    // A revoke from the list adds CASCADE only when asked for.
    void revokeCascade()
    {
        bulkgrant::Item item;
        item.type = ObjectKind::Function;
        item.schema = QStringLiteral("s");
        item.name = QStringLiteral("f");
        item.argDel = QStringLiteral("integer");
        ddl::ObjectAcl a;
        a.found = true;
        a.owner = QStringLiteral("o");
        // r holds EXECUTE from the owner and has passed it on to x. That makes CASCADE matter:
        // without it PostgreSQL rejects the revoke while x's grant depends on it. In both cases
        // one statement is expected, with none for x.
        a.entries.push_back({QStringLiteral("r"), QStringLiteral("o"), QStringLiteral("EXECUTE"), true});
        a.entries.push_back({QStringLiteral("x"), QStringLiteral("r"), QStringLiteral("EXECUTE"), false});
        QCOMPARE(bulkgrant::revokeStatements(item, a, QStringLiteral("r"), QStringLiteral("EXECUTE"), true),
                 QStringList{"REVOKE EXECUTE ON FUNCTION s.f(integer) FROM r CASCADE"});
        QCOMPARE(bulkgrant::revokeStatements(item, a, QStringLiteral("r"), QStringLiteral("EXECUTE"), false),
                 QStringList{"REVOKE EXECUTE ON FUNCTION s.f(integer) FROM r"});
    }

    // A privilege the list does not show as held is still revoked plainly
    // (the server decides), from PUBLIC by its key word, CASCADE as asked.
    void revokeNotHeld()
    {
        bulkgrant::Item item;
        item.type = ObjectKind::Table;
        item.schema = QStringLiteral("s");
        item.name = QStringLiteral("T 1");
        ddl::ObjectAcl a;
        a.found = true;
        a.owner = QStringLiteral("o");
        // The list has no entries, yet a statement is still built. The name public turns into the
        // bare key word, while T 1 and R x need quotes for their capital and blank.
        QCOMPARE(bulkgrant::revokeStatements(item, a, QStringLiteral("public"), QStringLiteral("SELECT"), false),
                 QStringList{"REVOKE SELECT ON TABLE s.\"T 1\" FROM PUBLIC"});
        QCOMPARE(bulkgrant::revokeStatements(item, a, QStringLiteral("R x"), QStringLiteral("UPDATE"), true),
                 QStringList{"REVOKE UPDATE ON TABLE s.\"T 1\" FROM \"R x\" CASCADE"});
    }

    // Which check lines an object offers depends on its kind, on the number passed with it and,
    // for a type, on typeKind.
    void typeLines()
    {
        bulkgrant::Item type;
        type.type = ObjectKind::Type;
        // USAGE on a type appears from 90200 on and is absent at 90100. These two checks must come
        // before typeKind is set, because the same item is used again below.
        QCOMPARE(bulkgrant::linesOf(type, 90200), QVector<int>{bulkgrant::Usage});
        QVERIFY(bulkgrant::linesOf(type, 90100).isEmpty());
        type.typeKind = QStringLiteral("p");
        QVERIFY(bulkgrant::linesOf(type, 150000).isEmpty());
        // PostgreSQL has no privileges on indexes, so the result is an empty list even at the
        // higher number.
        bulkgrant::Item index;
        index.type = ObjectKind::Index;
        QVERIFY(bulkgrant::linesOf(index, 150000).isEmpty());
        QCOMPARE(bulkgrant::lineText(bulkgrant::Usage), QStringLiteral("USAGE(関数作成権)"));
        QCOMPARE(bulkgrant::lineKeyword(bulkgrant::Execute), QStringLiteral("EXECUTE"));
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so its moc file has to be included after it,
// or the build fails.
QX_TEST_MAIN(TestMatrixGrid)
#include "tst_matrixgrid.moc"
