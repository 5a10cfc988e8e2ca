/*
 * Drives the workbook layer as an application would and checks the outcome in two ways: by asking
 * the layer for cells, names and heights again, or by saving and letting a Python snippet print
 * what it finds as one JSON object. QtTest runs the private slots, and a slot with a _data partner
 * runs once for each row of its table. Files go into one temporary directory that the whole run
 * shares, so tests use different file names unless overwriting is the point. Input that the layer
 * itself would not write is made by Python first, then opened, changed and saved by the layer.
 * Sheet rows and columns are counted from 1.
 */
#include "qxtest.h"

#include "platform/xlsx/xlsx.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

// Workbooks written by the layer are read back with openpyxl, an independent
// reader; the paste parser and the name rules are checked through the layer.
class TestXlsx : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Builds the path without creating anything. The directory lives as long as the test object,
    // so a file written by one test or data row is still there for the next.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs a Python snippet with the given file names as sys.argv[1:] and
    // returns the JSON object it prints on its last line.
    static QJsonObject python(const QString &code, const QStringList &args)
    {
        // A failing interpreter does not stop the test here. Its output comes back under the key
        // "error", which callers look at before the other keys, so that the Python message is
        // shown instead of a puzzling mismatch.
        QString out;
        const int rc = qxtest::runPython(QStringList{QStringLiteral("-c"), code} + args, &out);
        if (rc != 0) {
            qWarning().noquote() << out;
            return QJsonObject{{QStringLiteral("error"), out}};
        }
        // Trimming removes the newline that print adds, which would otherwise make the last
        // element empty. Output before the last line is ignored. Empty output still splits into
        // one element, so last() is valid and the result is an empty object.
        const QStringList lines = out.trimmed().split(u'\n');
        return QJsonDocument::fromJson(lines.last().toUtf8()).object();
    }

private slots:
    void newWorkbookReadByOpenpyxl()
    {
        xlsx::Workbook book;
        xlsx::Worksheet *s = book.activeSheet();
        QCOMPARE(s->name(), QStringLiteral("Sheet1"));
        s->setName(QStringLiteral("結果"));
        // Columns and rows are given as first and last number, so 2, 2 means B alone. The paste
        // below puts 007 into both B2 and C2: B2 must keep the text, while C2, outside the text
        // formats, must become the number 7.
        s->setColumnTextFormat(2, 2);   // B holds codes
        s->setRowTextFormat(6, 6);      // row 6 holds codes too
        s->setColumnWidth(1, 20);
        s->setText(1, 1, QStringLiteral("名前"));
        s->setText(1, 2, QStringLiteral("コード"));
        s->setText(1, 3, QStringLiteral("値"));
        // The paste starts at row 2, so its five records fill rows 2 to 6. The line break inside
        // the quoted field of the third record must not start a new row. If it did, the last
        // record would miss row 6, whose text format keeps 009 and 011 as they are.
        s->pasteText(2, 1,
                     QStringLiteral("a\t007\t007\r\n"
                                    "\"tab\there\"\t\"say \"\"hi\"\"\"\t-1.5e3\r\n"
                                    "\"line1\r\nline2\"\t12345678901234567890\t12345678901234567890\r\n"
                                    "12a\t\t3.0\r\n"
                                    "009\t010\t011\r\n"));
        s->setNumber(7, 1, 0.1);
        book.addSheet(QStringLiteral("前"));          // before the active sheet
        // With nullptr as the second argument the copy lands behind the existing sheets, and it
        // becomes the active one. The sheet is looked up by its new name, which also shows that
        // findSheet follows a rename.
        xlsx::Worksheet *copy = book.copySheet(book.findSheet(QStringLiteral("結果")), nullptr);
        QCOMPARE(copy->name(), QStringLiteral("結果 (2)"));
        QCOMPARE(book.activeSheet(), copy);
        copy->setName(QStringLiteral("写し"));
        // Adding and deleting a sheet must leave no trace: the list of names is as before, and the
        // saved file must still open on the copy.
        xlsx::Worksheet *gone = book.addSheet(QStringLiteral("消す"));
        book.deleteSheet(gone);
        QCOMPARE(book.sheetNames(), (QStringList{"前", "結果", "写し"}));
        book.saveAs(path(QStringLiteral("out/new.xlsx"))); // the folder is created

        // Each cell is reported as type name, value and number format, because JSON alone would
        // not tell an int from a float. Floats travel as their repr text, so 0.1 is compared
        // exactly as Python prints it.
        const QJsonObject r = python(QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['結果']
cells = {}
for row in ws.iter_rows(min_row=1, max_row=7, max_col=3):
    for c in row:
        cells[c.coordinate] = [type(c.value).__name__, c.value if not isinstance(c.value, float) else repr(c.value), c.number_format]
print(json.dumps({'sheets': wb.sheetnames, 'active': wb.active.title, 'cells': cells,
                  'widthA': ws.column_dimensions['A'].width,
                  'copyA2': wb['写し']['B2'].value}, ensure_ascii=False))
)"), {path(QStringLiteral("out/new.xlsx"))});
        QVERIFY2(!r.contains(QStringLiteral("error")), qPrintable(r.value(QStringLiteral("error")).toString()));
        QCOMPARE(r.value(QStringLiteral("sheets")).toVariant().toStringList(), (QStringList{"前", "結果", "写し"}));
        QCOMPARE(r.value(QStringLiteral("active")).toString(), QStringLiteral("写し"));
        const QJsonObject c = r.value(QStringLiteral("cells")).toObject();
        // Gives the three-element array for one cell: index 0 is the Python type name, 1 the
        // value, 2 the number format. An unknown reference gives an empty array.
        auto cell = [&](const char *ref) { return c.value(QLatin1String(ref)).toArray(); };
        // Text columns and rows keep leading zeros; elsewhere numbers are numbers.
        QCOMPARE(cell("A2")[0].toString(), QStringLiteral("str"));
        QCOMPARE(cell("B2")[1].toString(), QStringLiteral("007"));
        QCOMPARE(cell("B2")[2].toString(), QStringLiteral("@"));
        QCOMPARE(cell("C2")[0].toString(), QStringLiteral("int"));
        QCOMPARE(cell("C2")[1].toInt(), 7);
        QCOMPARE(cell("A6")[1].toString(), QStringLiteral("009"));
        QCOMPARE(cell("C6")[1].toString(), QStringLiteral("011"));
        // Quoted fields: a tab, doubled quotes and a line break stay in one cell.
        QCOMPARE(cell("A3")[1].toString(), QStringLiteral("tab\there"));
        QCOMPARE(cell("B3")[1].toString(), QStringLiteral("say \"hi\""));
        QCOMPARE(cell("C3")[1].toDouble(), -1500.0);
        // The pasted field contained CR LF, but the cell read back holds a single LF.
        QCOMPARE(cell("A4")[1].toString(), QStringLiteral("line1\nline2"));
        // Digits a double cannot hold stay text, also outside text columns.
        QCOMPARE(cell("C4")[1].toString(), QStringLiteral("12345678901234567890"));
        QCOMPARE(cell("A5")[1].toString(), QStringLiteral("12a"));
        // The empty field between two tabs leaves B5 without a value, not with an empty string,
        // although column B has the text format.
        QCOMPARE(cell("B5")[0].toString(), QStringLiteral("NoneType"));
        QCOMPARE(cell("C5")[1].toDouble(), 3.0);
        QCOMPARE(cell("A7")[1].toString(), QStringLiteral("0.1")); // repr of the float
        // The width in the file is about 0.71 more than the 20 that was set, since Excel's stored
        // width includes the cell padding. The tolerance allows for rounding.
        QVERIFY(qAbs(r.value(QStringLiteral("widthA")).toDouble() - 20.71) < 0.01);
        // The key copyA2 carries cell B2 of the copied sheet. The text 007 there shows that the
        // copy kept the string and did not turn it into a number.
        QCOMPARE(r.value(QStringLiteral("copyA2")).toString(), QStringLiteral("007"));
    }

    // A template made by another program: its body block is repeated, a sheet
    // copied, renamed and deleted; what the layer does not interpret survives.
    void templateKeepsWhatItDoesNotTouch()
    {
        const QString tpl = path(QStringLiteral("template.xlsx"));
        // The two formulas in row 3 hold the hard cases for shifting references: a relative A3, an
        // absolute $A$1, the function name LOG10 that looks like a cell, "A3" inside a string, and
        // a reference to another sheet. Only the relative references may change when the row is
        // copied.
        const QJsonObject made = python(QStringLiteral(R"(
import sys, json, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side
from openpyxl.comments import Comment
from openpyxl.worksheet.datavalidation import DataValidation
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '帳票'
ws['A1'] = '定義書'
ws['A1'].font = Font(bold=True, size=14)
ws.merge_cells('A1:C1')
thin = Side(style='thin')
for col in 'ABC':
    ws[col + '3'].fill = PatternFill('solid', fgColor='FFCC00')
    ws[col + '3'].border = Border(top=thin, bottom=thin)
ws['A3'] = 'No'
ws['E3'] = '=A3*2+$A$1+LOG10(A3)'
ws['F3'] = '=CONCATENATE("A3",B3,Sheet2!C3)'
ws.merge_cells('B3:C3')
ws.row_dimensions[3].height = 30
ws.column_dimensions['B'].width = 33
dv = DataValidation(type='list', formula1='"A,B"')
ws.add_data_validation(dv)
dv.add('D3')
ws.page_setup.orientation = 'landscape'
ws.oddHeader.center.text = 'HEAD'
ws.print_area = 'A1:C10'
keep = wb.create_sheet('残す')
keep['A1'] = 1
keep['A2'] = 2
keep['A3'] = '=SUM(A1:A2)'
keep['B1'] = 'memo'
keep['B1'].comment = Comment('注記', 'me')
wb.create_sheet('消す')
wb.save(sys.argv[1])
print(json.dumps({'ok': True}))
)"), {tpl});
        QVERIFY2(made.value(QStringLiteral("ok")).toBool(), qPrintable(made.value(QStringLiteral("error")).toString()));

        auto book = xlsx::Workbook::open(tpl);
        // An unknown sheet name is an ordinary result, reported as a null pointer and not as an
        // exception.
        QVERIFY(book->findSheet(QStringLiteral("ない")) == nullptr);
        xlsx::Worksheet *body = book->findSheet(QStringLiteral("帳票"));
        QVERIFY(body);
        // Repeat the block (row 3) twice below it, then fill the records.
        for (int k = 1; k <= 2; ++k)
            body->copyRange(3, 1, 3, 255, 3 + k, 1);
        // The copies are made first, so rows 4 and 5 start with the same contents as row 3, and
        // the records then replace A and B in all three rows. The formulas in E and F lie outside
        // the written columns and stay. The null string in the third record must leave B5 without
        // a value.
        body->writeRange(3, 1, {{1, QStringLiteral("一")}, {2, QStringLiteral("二")}, {3, QString()}});
        // The template sets a height for row 3 alone, so 30 on row 5 can come only from the range
        // copy.
        QCOMPARE(body->rowHeight(5), 30.0);
        // Here the second argument is a sheet, and the copy is placed in front of it. That is why
        // the saved order begins with the copy.
        xlsx::Worksheet *copy = book->copySheet(book->findSheet(QStringLiteral("残す")), body);
        copy->setName(QStringLiteral("写し"));
        book->deleteSheet(book->findSheet(QStringLiteral("消す")));
        // Copying a sheet makes the copy active, so the body sheet has to be activated again for
        // the file to open on it.
        body->activate();
        const QString out = path(QStringLiteral("report.xlsx"));
        book->saveAs(out);

        const QJsonObject r = python(QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['帳票']
res = {'sheets': wb.sheetnames, 'active': wb.active.title,
       'merged': sorted(str(m) for m in ws.merged_cells.ranges),
       'fill5': ws['A5'].fill.fgColor.rgb, 'border5': ws['A5'].border.top.style,
       'heights': [ws.row_dimensions[r].height for r in (3, 4, 5)],
       'values': [[ws.cell(r, c).value for c in (1, 2)] for r in (3, 4, 5)],
       'title': [ws['A1'].value, ws['A1'].font.b], 'widthB': ws.column_dimensions['B'].width,
       'dv': [str(d.sqref) for d in ws.data_validations.dataValidation],
       'orientation': ws.page_setup.orientation, 'header': ws.oddHeader.center.text,
       'printArea': ws.print_area,
       'formulas': [ws['E4'].value, ws['E5'].value, ws['F5'].value]}
for name in ('残す', '写し'):
    s = wb[name]
    res[name] = [s['A3'].value, s['B1'].comment.text if s['B1'].comment else None]
print(json.dumps(res, ensure_ascii=False))
)"), {out});
        QVERIFY2(!r.contains(QStringLiteral("error")), qPrintable(r.value(QStringLiteral("error")).toString()));
        QCOMPARE(r.value(QStringLiteral("sheets")).toVariant().toStringList(), (QStringList{"写し", "帳票", "残す"}));
        QCOMPARE(r.value(QStringLiteral("active")).toString(), QStringLiteral("帳票"));
        // The names are sorted as strings in Python to give a fixed order. The merge B3:C3 is
        // repeated once per copied row, while the title's A1:C1 lies outside the copied range and
        // appears once.
        QCOMPARE(r.value(QStringLiteral("merged")).toVariant().toStringList(),
                 (QStringList{"A1:C1", "B3:C3", "B4:C4", "B5:C5"}));
        // openpyxl reports colours with an alpha byte in front, so FFCC00 comes back as 00FFCC00.
        QCOMPARE(r.value(QStringLiteral("fill5")).toString(), QStringLiteral("00FFCC00"));
        QCOMPARE(r.value(QStringLiteral("border5")).toString(), QStringLiteral("thin"));
        QCOMPARE(r.value(QStringLiteral("heights")).toArray(), (QJsonArray{30.0, 30.0, 30.0}));
        QCOMPARE(r.value(QStringLiteral("values")).toArray(),
                 (QJsonArray{QJsonArray{1, QStringLiteral("一")}, QJsonArray{2, QStringLiteral("二")},
                             QJsonArray{3, QJsonValue()}}));
        QCOMPARE(r.value(QStringLiteral("title")).toArray(), (QJsonArray{QStringLiteral("定義書"), true}));
        QCOMPARE(r.value(QStringLiteral("widthB")).toDouble(), 33.0);
        // The validation list stays on D3 alone: copying the row does not extend it to D4 and D5.
        QCOMPARE(r.value(QStringLiteral("dv")).toArray(), QJsonArray{QStringLiteral("D3")});
        QCOMPARE(r.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
        QCOMPARE(r.value(QStringLiteral("header")).toString(), QStringLiteral("HEAD"));
        QCOMPARE(r.value(QStringLiteral("printArea")).toArray(), QJsonArray{QStringLiteral("$A$1:$C$10")});
        // Formulas in the repeated block follow their rows.
        QCOMPARE(r.value(QStringLiteral("formulas")).toArray(),
                 (QJsonArray{QStringLiteral("=A4*2+$A$1+LOG10(A4)"), QStringLiteral("=A5*2+$A$1+LOG10(A5)"),
                             QStringLiteral("=CONCATENATE(\"A3\",B5,Sheet2!C5)")}));
        // One expectation serves both the original sheet and its copy. A copied sheet keeps its
        // cells in place, so the formula is unchanged, and the cell comment has to come along too.
        const QJsonArray kept{QStringLiteral("=SUM(A1:A2)"), QStringLiteral("注記")};
        QCOMPARE(r.value(QStringLiteral("残す")).toArray(), kept);
        QCOMPARE(r.value(QStringLiteral("写し")).toArray(), kept);
    }

    // A block whose cells share one formula: the copies get their own.
    void sharedFormulaCopied()
    {
        const QString tpl = path(QStringLiteral("shared.xlsx"));
        // The script is found through QX_SOURCE_DIR, so this variable must be set when the test
        // runs. Without it the path would start at the root directory, and opening the file would
        // fail.
        const QString script = qEnvironmentVariable("QX_SOURCE_DIR") + QStringLiteral("/tests/platform/xlsx/shared_formula.py");
        QString code;
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::ReadOnly));
            code = QString::fromUtf8(f.readAll());
        }
        const QJsonObject made = python(code, {tpl});
        QVERIFY(made.value(QStringLiteral("ok")).toBool());
        auto book = xlsx::Workbook::open(tpl);
        xlsx::Worksheet *s = book->activeSheet();
        // Copies A1:B2 so that its upper left cell lands on A3. Each row moves down by two, so the
        // formula =A2*10 of B2 has to become =A4*10 in B4.
        s->copyRange(1, 1, 2, 2, 3, 1);
        s->setText(1, 3, QStringLiteral("書いた")); // a prefixed part gets prefixed cells
        const QString out = path(QStringLiteral("shared-out.xlsx"));
        book->saveAs(out);
        const QJsonObject r = python(QStringLiteral(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps({'f': [ws['B2'].value, ws['B3'].value, ws['B4'].value, ws['A4'].value, ws['C1'].value]}, ensure_ascii=False))
)"), {out});
        // B2 is checked as well, because giving the copies their own formulas must not alter the
        // source cells. A4 holds 2, the plain number copied from A2.
        QCOMPARE(r.value(QStringLiteral("f")).toArray(),
                 (QJsonArray{QStringLiteral("=A2*10"), QStringLiteral("=A3*10"), QStringLiteral("=A4*10"), 2, QStringLiteral("書いた")}));
    }

    void pasteParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cells"); // "A1=n:7", "B1=t:x", "C1=" (empty)
        QTest::addColumn<int>("rows");
        // A sign, a missing digit on one side of the point and an exponent are accepted, so -.5
        // gives -0.5 and 1. gives 1. An exponent without digits and hexadecimal notation stay
        // text.
        QTest::newRow("numbers") << "007\t+3\t-.5\t1.\t1e3\t1e\t0x10" << QStringList{"A1=n:7", "B1=n:3", "C1=n:-0.5", "D1=n:1", "E1=n:1000", "F1=t:1e", "G1=t:0x10"} << 1;
        // Fifteen significant digits are the most that become a number; a sixteenth makes the
        // field text. Leading zeros do not count: the third value has many places but only the
        // four significant digits 1234, so it is a number.
        QTest::newRow("15 and 16 digits") << "123456789012345\t1234567890123456\t0.000000000000001234" << QStringList{"A1=n:123456789012345", "B1=t:1234567890123456", "C1=n:1.234e-15"} << 1;
        // A3 is listed as empty to show that the final line break neither counts as a row nor
        // writes a cell.
        QTest::newRow("trailing line break adds no row") << "a\r\nb\r\n" << QStringList{"A1=t:a", "A2=t:b", "A3="} << 2;
        QTest::newRow("LF and CR endings") << "a\nb\rc" << QStringList{"A1=t:a", "A2=t:b", "A3=t:c"} << 3;
        // Quotes only group characters and do not force text, so the quoted 1 is still a number.
        QTest::newRow("quoted") << "\"a\tb\"\t\"x\"\"y\"\t\"1\"" << QStringList{"A1=t:a\tb", "B1=t:x\"y", "C1=n:1"} << 1;
        QTest::newRow("text after closing quote") << "\"ab\"cd\tz" << QStringList{"A1=t:abcd", "B1=t:z"} << 1;
        // A quote that is never closed takes in everything up to the end of the text, tabs
        // included. The paste then has a single field, so B1 keeps the "old" written beforehand.
        QTest::newRow("unterminated quote") << "\"ab\tcd" << QStringList{"A1=t:ab\tcd", "B1=t:old"} << 1;
        QTest::newRow("quote inside a field") << "a\"b\tc" << QStringList{"A1=t:a\"b", "B1=t:c"} << 1;
        // An empty field is a write: it clears the "old" in A1 and B1. This differs from a field
        // that is absent, which leaves its cell alone.
        QTest::newRow("empty fields clear") << "\t\tx" << QStringList{"A1=", "B1=", "C1=t:x"} << 1;
    }

    void pasteParsing()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, cells);
        QFETCH(int, rows);
        xlsx::Workbook book;
        xlsx::Worksheet *s = book.activeSheet();
        // Fills A1 to D1 first, so that the expectations can tell a cleared cell from one the
        // paste did not reach.
        s->pasteText(1, 1, QStringLiteral("old\told\told\told"));
        // The return value is the number of rows the text covered, not the number of cells
        // written.
        QCOMPARE(s->pasteText(1, 1, text), rows);
        for (const QString &spec : cells) {
            const QString ref = spec.section(u'=', 0, 0);
            // Takes everything after the first equals sign, so an expected value may contain one
            // itself.
            const QString want = spec.section(u'=', 1);
            // For "B1" this asks for row 1 and column 'B' - 'A' + 1 = 2. The column is read from
            // one character, so the table can name columns A to Z.
            const xlsx::CellValue v = s->cell(ref.mid(1).toInt(), ref[0].unicode() - u'A' + 1);
            if (want.isEmpty())
                QCOMPARE(v.kind, xlsx::CellValue::Empty);
            else if (want.startsWith(QLatin1String("n:"))) {
                QCOMPARE(v.kind, xlsx::CellValue::Number);
                QCOMPARE(v.number, want.mid(2).toDouble());
            } else {
                QCOMPARE(v.kind, xlsx::CellValue::Text);
                QCOMPARE(v.text, want.mid(2));
            }
        }
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "Sheet2" << true;
        // The limit of 31 counts characters, not bytes: this name takes 93 bytes in UTF-8 and is
        // still accepted.
        QTest::newRow("31 chars") << QString(31, u'あ') << true;
        QTest::newRow("32 chars") << QString(32, u'a') << false;
        QTest::newRow("empty") << "" << false;
        for (const char *c : {":", "\\", "/", "?", "*", "[", "]"})
            QTest::newRow(qPrintable(QStringLiteral("char %1").arg(QLatin1String(c)))) << QStringLiteral("a%1b").arg(QLatin1String(c)) << false;
        QTest::newRow("apostrophe inside") << "it's" << true;
        QTest::newRow("apostrophe first") << "'a" << false;
        QTest::newRow("apostrophe last") << "a'" << false;
        // A new workbook already contains Sheet1, and names are compared without regard to case,
        // so this rename collides with it.
        QTest::newRow("taken, other case") << "sheet1" << false;
        // Excel reserves the name History, and the lower-case form is refused as well.
        QTest::newRow("History") << "history" << false;
    }

    void sheetNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        xlsx::Workbook book;
        // A second sheet is renamed so that Sheet1 stays in the book as the name to collide with.
        xlsx::Worksheet *s = book.addSheet(QStringLiteral("Other"));
        bool threw = false;
        try {
            s->setName(name);
        } catch (const xlsx::Error &) {
            threw = true;
        }
        QCOMPARE(!threw, ok);
        // A refused name must leave the sheet under its former name, not half renamed.
        QCOMPARE(s->name(), ok ? name : QStringLiteral("Other"));
    }

    // Writes a workbook of one sheet whose <sheetData> is `rows` (raw XML),
    // or whose sheet part is `fillerMb` megabytes of blanks inside it.
    // `sheetId` and `cols` (raw XML before <sheetData>) shape the sheet further.
    QString craftedBook(const QString &name, const QString &rows, int fillerMb = 0,
                        const QString &sheetId = QStringLiteral("1"), const QString &cols = QString())
    {
        // Any failure below returns an empty string, which callers detect because
        // QFileInfo::exists is false for it.
        const QString file = path(name);
        QString code;
        {
            QFile f(qEnvironmentVariable("QX_SOURCE_DIR") + QStringLiteral("/tests/platform/xlsx/crafted_book.py"));
            if (!f.open(QIODevice::ReadOnly))
                return QString();
            code = QString::fromUtf8(f.readAll());
        }
        // The rows go through a file: they can be longer than one argument may be.
        const QString rowsFile = path(name + QStringLiteral(".rows"));
        {
            // The inner block closes the file, which writes out its buffer, before Python is
            // started to read it.
            QFile f(rowsFile);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return QString();
            f.write(rows.toUtf8());
        }
        const QString colsFile = path(name + QStringLiteral(".cols"));
        {
            QFile f(colsFile);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return QString();
            f.write(cols.toUtf8());
        }
        // Data rows reuse the same file name. Removing the earlier workbook ensures that a script
        // that writes nothing cannot leave the previous row's file to be tested.
        QFile::remove(file);
        const QJsonObject made = python(code, {file, rowsFile, QString::number(fillerMb), sheetId, colsFile});
        if (!made.value(QStringLiteral("ok")).toBool()) {
            qWarning().noquote() << made.value(QStringLiteral("error")).toString();
            return QString();
        }
        return file;
    }

    // Reads the crafted sheet's cell; the error text when the workbook or
    // the sheet is refused.
    static QString readCell(const QString &file, int row, int col, xlsx::CellValue *value = nullptr)
    {
        // Both opening and reading the cell are inside the try, since a damaged sheet may be
        // refused at either point. An empty result means success, and *value is set only in that
        // case.
        try {
            auto book = xlsx::Workbook::open(file);
            const xlsx::CellValue v = book->sheet(0)->cell(row, col);
            if (value)
                *value = v;
            return QString();
        } catch (const xlsx::Error &e) {
            return e.message();
        }
    }

    // A small file that inflates to a huge sheet is refused before the sheet
    // is unpacked; references outside Excel's grid (or too long to be a
    // number) are refused instead of being moved or overflowing.
    void hostileTemplatesRefused_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("fillerMb");
        // The filler is blanks, which compress very well, so 80 MB of sheet fits into a file below
        // the 2 MB checked in the test.
        QTest::newRow("sheet inflating past the limit") << QString() << 80;
        // XFD is column 16384, the last one in Excel's grid, so XFE is the first reference outside
        // it.
        QTest::newRow("column past XFD") << QStringLiteral("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>") << 0;
        QTest::newRow("row past 1048576") << QStringLiteral("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>") << 0;
        QTest::newRow("row number overflowing int")
            << QStringLiteral("<row r=\"99999999999999999999\"><c><v>1</v></c></row>") << 0;
        QTest::newRow("cell reference overflowing int")
            << QStringLiteral("<row r=\"1\"><c r=\"ZZZZZZZZZZZZZZ99999999999999999999\"><v>1</v></c></row>") << 0;
        // A cell without a reference takes the column after the one before it. After XFD1 that
        // would be column 16385, so the limit must hold for counted positions as well as for
        // written ones.
        QTest::newRow("implied column past XFD")
            << QStringLiteral("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>") << 0;
    }

    void hostileTemplatesRefused()
    {
        QFETCH(QString, rows);
        QFETCH(int, fillerMb);
        const QString file = craftedBook(QStringLiteral("hostile.xlsx"), rows, fillerMb);
        QVERIFY(QFileInfo::exists(file));
        // Confirms that the file itself is small, so a refusal cannot be put down to its size on
        // disk.
        QVERIFY(QFileInfo(file).size() < 2 * 1024 * 1024);
        const QString error = readCell(file, 1, 1);
        QVERIFY2(!error.isEmpty(), "the workbook was read");
    }

    // Numbers at the very end of what the file can write are read and
    // worked with without overflowing: a sheetId of 2147483647, a column
    // range up to 2147483647 that a range copy splits, and a row height
    // that is negative (no height: the row reads as having none, and the
    // file keeps the text it had).
    void extremeNumbersRead()
    {
        const QString file = craftedBook(
            QStringLiteral("extreme.xlsx"),
            QStringLiteral("<row r=\"1\" ht=\"-20\" customHeight=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                           "<row r=\"2\" ht=\"15\" customHeight=\"1\"><c r=\"A2\"><v>2</v></c></row>"),
            0, QStringLiteral("2147483647"),
            QStringLiteral("<cols><col min=\"1\" max=\"2147483647\" width=\"20\" customWidth=\"1\"/></cols>"));
        QVERIFY(QFileInfo::exists(file));
        auto book = xlsx::Workbook::open(file);
        xlsx::Worksheet *s = book->sheet(0);
        // A row without a usable height reads as -1, and the written -20 must not come through as
        // a height.
        QCOMPARE(s->rowHeight(1), -1.0);
        QCOMPARE(s->rowHeight(2), 15.0);
        QCOMPARE(s->columnWidth(5), s->columnWidth(1));   // one range up to the last column
        QVERIFY(s->columnWidth(5) > 0);
        // A1:B2 goes to C5:D6, so the 1 from A1 lands in C5 and the 2 from A2 in C6. Row heights
        // and column widths travel with the cells, although the range does not cover whole rows or
        // columns.
        s->copyRange(1, 1, 2, 2, 5, 3);    // rows 5-6, columns C-D
        QCOMPARE(s->rowHeight(5), -1.0);
        QCOMPARE(s->rowHeight(6), 15.0);
        // The new sheet needs an id of its own while 2147483647, the largest int, is taken. Adding
        // one to the highest id in use would overflow.
        book->addSheet(QStringLiteral("Added"));
        const QString out = path(QStringLiteral("extreme-out.xlsx"));
        book->saveAs(out);

        // The heights are read from the raw XML, because the test is about the exact text kept in
        // the file. The sheet's part is recognised by having a row 5, so the snippet does not
        // depend on how parts are named.
        const QJsonObject seen = python(QStringLiteral(R"(
import sys, json, zipfile, openpyxl
import xml.etree.ElementTree as ET
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['S']
z = zipfile.ZipFile(sys.argv[1])
parts = [n for n in z.namelist() if n.startswith('xl/worksheets/') and n.endswith('.xml')]
main = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
hts = {}
for n in parts:
    rows = list(ET.fromstring(z.read(n)).iter(main + 'row'))
    if any(r.get('r') == '5' for r in rows):
        hts = {r.get('r'): r.get('ht') for r in rows if r.get('ht') is not None}
print(json.dumps({'sheets': wb.sheetnames, 'ht': hts,
                  'a1': ws['A1'].value, 'c5': ws['C5'].value, 'c6': ws['C6'].value,
                  'widths': [ws.column_dimensions[c].width for c in ['A', 'C', 'E']]}))
)"), {out});
        QCOMPARE(seen.value(QStringLiteral("sheets")).toArray(), (QJsonArray{QStringLiteral("Added"), QStringLiteral("S")}));
        const QJsonObject ht = seen.value(QStringLiteral("ht")).toObject();
        QCOMPARE(ht.value(QStringLiteral("1")).toString(), QStringLiteral("-20"));
        QCOMPARE(ht.value(QStringLiteral("2")).toString(), QStringLiteral("15"));
        QCOMPARE(ht.value(QStringLiteral("5")).toString(), QStringLiteral("-20"));
        QCOMPARE(ht.value(QStringLiteral("6")).toString(), QStringLiteral("15"));
        QCOMPARE(seen.value(QStringLiteral("a1")).toDouble(), 1.0);
        QCOMPARE(seen.value(QStringLiteral("c5")).toDouble(), 1.0);
        QCOMPARE(seen.value(QStringLiteral("c6")).toDouble(), 2.0);
        // openpyxl files a column range under its first column. A width of 20 at A, C and E
        // therefore means the single range was split into A to B, C to D and the rest from E, each
        // with its width kept.
        for (const QJsonValue &w : seen.value(QStringLiteral("widths")).toArray())
            QCOMPARE(w.toDouble(), 20.0);
    }

    // Cells listed right to left (and rows out of order) are read into their
    // places; a sheet just inside the grid's corners is read.
    void unorderedCellsRead()
    {
        QString rows = QStringLiteral("<row r=\"7\"><c r=\"B7\"><v>72</v></c></row><row r=\"3\">");
        // Each cell's value is its own column number, so a cell put in the wrong place gives
        // itself away.
        for (int c = 8000; c >= 1; --c)
            rows += QStringLiteral("<c r=\"%1%2\"><v>%3</v></c>").arg(xlsx::columnName(c)).arg(3).arg(c);
        rows += QStringLiteral("</row><row r=\"1048576\"><c r=\"XFD1048576\"><v>5</v></c></row>");
        const QString file = craftedBook(QStringLiteral("unordered.xlsx"), rows);
        QVERIFY(QFileInfo::exists(file));
        auto book = xlsx::Workbook::open(file);
        xlsx::Worksheet *s = book->sheet(0);
        // The samples take both ends of the row, the step from Z to AA (26 and 27) and a middle
        // column, instead of all 8000 cells.
        for (int c : {1, 2, 26, 27, 4000, 7999, 8000}) {
            const xlsx::CellValue v = s->cell(3, c);
            QCOMPARE(v.kind, xlsx::CellValue::Number);
            QCOMPARE(v.number, double(c));
        }
        QCOMPARE(s->cell(7, 2).number, 72.0);
        QCOMPARE(s->cell(1048576, 16384).number, 5.0);
        // The column just past the last written one must be empty, which shows that nothing was
        // shifted to the right.
        QCOMPARE(s->cell(3, 8001).kind, xlsx::CellValue::Empty);
    }

    // Enough rows to be streamed to the spill file; a later write into a
    // streamed row brings them back. Every row must still be there, in order.
    void largeWriteStreamsRows()
    {
        xlsx::Workbook book;
        xlsx::Worksheet *s = book.activeSheet();
        s->setColumnTextFormat(2, 2);
        QString block;
        int row = 1;
        for (int r = 1; r <= 20000; ++r) {
            // Column B gets the row number padded to six digits, such as 000010. Its text format
            // keeps the zeros, so both columns identify the row and any loss or swap can be seen.
            block += QStringLiteral("%1\t%2\n").arg(r).arg(r, 6, 10, QLatin1Char('0'));
            if (block.size() > 60000 || r == 20000) {
                // Each block ends in a line break that adds no row, so advancing by the returned
                // count puts the next block directly below. The text is about 249,000 characters
                // in all, which makes four blocks just over 60,000 and a shorter last one.
                row += s->pasteText(row, 1, block);
                block.clear();
            }
        }
        s->setText(10, 3, QStringLiteral("back"));
        const QString out = path(QStringLiteral("large.xlsx"));
        book.saveAs(out);
        // A wrong A or B is reported as the row number and a wrong C as its negative, C being
        // filled in row 10 alone. The list is cut to five entries to keep the message short.
        const QJsonObject r = python(QStringLiteral(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True).active
n = 0; bad = []
for i, (a, b, c) in enumerate(ws.iter_rows(min_row=1, max_col=3, values_only=True), start=1):
    n += 1
    if a != i or b != '%06d' % i: bad.append(i)
    if (c is not None) != (i == 10): bad.append(-i)
print(json.dumps({'rows': n, 'bad': bad[:5]}))
)"), {out});
        QCOMPARE(r.value(QStringLiteral("rows")).toInt(), 20000);
        QCOMPARE(r.value(QStringLiteral("bad")).toArray(), QJsonArray());
    }

    // Overwriting keeps no temporary files behind; a failed save leaves the
    // previous file as it was.
    void saveReplacesCompletely()
    {
        const QString out = path(QStringLiteral("save/book.xlsx"));
        {
            xlsx::Workbook book;
            book.activeSheet()->setText(1, 1, QStringLiteral("first"));
            book.saveAs(out);
        }
        const QByteArray before = [&] { QFile f(out); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        xlsx::Workbook book;
        book.activeSheet()->setText(1, 1, QStringLiteral("second"));
        // The target lies below book.xlsx, which is a file and not a folder, so the folder for it
        // cannot be created and the save has to throw.
        QVERIFY_THROWS_EXCEPTION(xlsx::Error, book.saveAs(path(QStringLiteral("save/book.xlsx/x.xlsx"))));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compares the bytes, so even a rewrite with the same cells but different packing would be
        // noticed.
        QCOMPARE(f.readAll(), before);
        f.close();
        book.saveAs(out);
        QCOMPARE(xlsx::Workbook::open(out)->activeSheet()->cell(1, 1).text, QStringLiteral("second"));
        // Hidden files are listed too, since a leftover temporary file could have a name starting
        // with a dot.
        QCOMPARE(QDir(path(QStringLiteral("save"))).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
        QVERIFY_THROWS_EXCEPTION(xlsx::Error, xlsx::Workbook::open(path(QStringLiteral("missing.xlsx"))));
    }

    // A cell holds at most 32,767 characters: longer texts, from every way
    // of writing one, are cut there (a surrogate pair is not split) and
    // reported; Excel's reader sees the cut text.
    void longTextIsCut()
    {
        const QString big = QString(40000, u'x');
        const QString atLimit = QString(32767, u'y');
        // the pair U+20BB7 would straddle the limit
        const QString pair = QString(32766, u'z') + QString::fromUtf8("\xf0\xa0\xae\xb7") + QStringLiteral("tail");
        xlsx::Workbook book;
        xlsx::Worksheet *s = book.activeSheet();
        s->setText(1, 1, big);
        s->writeRange(2, 1, {{QVariant(big), QVariant(atLimit)}});
        // Gives the long text once plain and once in quotes, because the paste parser handles the
        // two kinds of field differently and both must be cut.
        s->pasteText(3, 1, QStringLiteral("short\t") + big + QStringLiteral("\t\"") + big + QStringLiteral("\""));
        s->setText(4, 1, pair);
        // Cut cells are listed in the order they were written. B2 is missing because its text is
        // exactly at the limit of 32,767, and A3 because it is short.
        QCOMPARE(book.cutCells(), (QStringList{QStringLiteral("Sheet1!A1"), QStringLiteral("Sheet1!A2"),
                                               QStringLiteral("Sheet1!B3"), QStringLiteral("Sheet1!C3"),
                                               QStringLiteral("Sheet1!A4")}));
        const QString out = path(QStringLiteral("long.xlsx"));
        book.saveAs(out);
        // Lengths are counted in UTF-16 units, two bytes each, as QString counts them. Python's
        // len would count a surrogate pair as one character.
        const QJsonObject r = python(QStringLiteral(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
def n(c):
    v = ws[c].value
    return len(v.encode('utf-16-le')) // 2 if v is not None else -1
print(json.dumps({c: n(c) for c in ['A1', 'A2', 'B2', 'A3', 'B3', 'C3', 'A4']}))
)"),
                                     {out});
        QCOMPARE(r.value(QStringLiteral("A1")).toInt(), 32767);
        QCOMPARE(r.value(QStringLiteral("A2")).toInt(), 32767);
        QCOMPARE(r.value(QStringLiteral("B2")).toInt(), 32767);
        QCOMPARE(r.value(QStringLiteral("A3")).toInt(), 5);
        QCOMPARE(r.value(QStringLiteral("B3")).toInt(), 32767);
        QCOMPARE(r.value(QStringLiteral("C3")).toInt(), 32767);
        // The pair would occupy units 32,767 and 32,768. Cutting between them would leave half a
        // character, so the text ends one unit earlier, at 32,766.
        QCOMPARE(r.value(QStringLiteral("A4")).toInt(), 32766);
    }

    // A saved workbook keeps the mode of the file it replaces; a new one
    // gets the mode the user's umask gives new files, not a private one.
    void fileModes_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        // New files start from 0666 with the umask bits removed: 022 leaves 0644, and 002 leaves
        // 0664.
        QTest::newRow("new, umask 022") << false << 022 << 0644;
        QTest::newRow("new, umask 002") << false << 002 << 0664;
        QTest::newRow("replaces 0640") << true << 022 << 0640;
        // Under umask 077 a new file would get 0600, so 0666 can come only from the file being
        // replaced. In the same way the row above would give 0644 if the old mode were ignored.
        QTest::newRow("replaces 0666") << true << 077 << 0666;
    }
    void fileModes()
    {
        QFETCH(bool, existing);
        QFETCH(int, umask);
        QFETCH(int, mode);
        // The row's tag is part of the file name, so each row has its own file and the rows for
        // new files do not find one already there.
        const QString out = path(QStringLiteral("mode/%1.xlsx").arg(QTest::currentDataTag()));
        QDir().mkpath(QFileInfo(out).absolutePath());
        if (existing) {
            xlsx::Workbook().saveAs(out);
            // The mode is set explicitly, because the first save creates the file under whatever
            // umask the test run has.
            QCOMPARE(::chmod(QFile::encodeName(out).constData(), mode_t(mode)), 0);
        }
        // The umask belongs to the whole process, so it is changed just for this save and put back
        // before the checks, which leave the function when they fail. The local variable umask
        // hides the system call, hence the leading colons.
        const mode_t old = ::umask(mode_t(umask));
        xlsx::Workbook book;
        book.activeSheet()->setText(1, 1, QStringLiteral("v"));
        book.saveAs(out);
        ::umask(old);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(out).constData(), &st), 0);
        // The mask drops the file type bits from st_mode and keeps the permission and special
        // bits.
        QCOMPARE(int(st.st_mode & 07777), mode);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so moc's output must be included here, after the
// class is complete. Without it the slots and the meta object would not be linked.
QX_TEST_MAIN(TestXlsx)
#include "tst_xlsx.moc"
