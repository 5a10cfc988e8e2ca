/*
 * Drives the result frame's Excel export against a live PostgreSQL database and compares the saved
 * workbook, cell by cell, with expected values. One connection and one temporary folder serve the
 * whole run, while the owner window and its frame are built by a case and destroyed after it. Most
 * cases go through runExport, which triggers the button, fills the options dialog from inside a
 * scripted responder and records the requests raised, so messages() can be compared afterwards.
 * The size-limit and cancel cases call xlsout::WriteResult directly. The export options are
 * global, so init() puts the shared ones back before a case starts.
 */
#include "xlsread.h"

#include "data/excel/fxlssql.h"
#include "data/excel/xlsresult.h"
#include "data/frame/rdata.h"
#include "platform/pg/pgconnection.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "platform/xlsx/xlsx.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

// The Excel button of the result frame on the real server: the options
// dialog as the user fills it, the workbook read back with openpyxl.
class TestXlsResult : public QObject
{
    Q_OBJECT

    QString m_db;
    // Declared before m_owner, so it is destroyed after it: members go in reverse order, and the
    // frame inside m_owner holds a raw pointer to this connection.
    std::unique_ptr<pg::Connection> m_conn;
    std::unique_ptr<QWidget> m_owner;
    // Not owned here: m_owner deletes it as a child widget. Valid from makeFrame() until
    // cleanup().
    TfraData *m_frame = nullptr;
    // Shared by all cases, so file names have to differ unless a case wants to meet an existing
    // file.
    QTemporaryDir m_tmp;
    // The requests of the latest export in the order they were raised, the options dialog
    // included.
    QList<qxui::DialogRequest> m_asked;

    // The values every case writes: a number, Japanese text, a text with
    // leading zeros, a number of 17 digits, line breaks, a tab and quotes,
    // and NULL.
    const QString m_sql = QStringLiteral(
        "SELECT * FROM (VALUES "
        "(1, '日本語'::text, '007'::varchar(10), 12345678901234567::numeric, E'line1\\r\\nline2', NULL::text), "
        "(2, 'tab', '0123', 42.5, E'a\\tb \"q\"', 'x')) AS v(id, name, code, big, note, nul) ORDER BY id");

    // Builds the window around the frame. The grid is a sibling of the frame under the same owner,
    // and both are found or freed through that owner, so a case needs no teardown of its own.
    TfraData *makeFrame()
    {
        m_owner = std::make_unique<QWidget>();
        // a view window's frame: titles of mode 1 come from its column grid
        m_owner->setObjectName(QStringLiteral("frmView1"));
        auto *l = new QVBoxLayout(m_owner.get());
        auto *grid = new TqxStringGrid(m_owner.get());
        grid->setObjectName(QStringLiteral("grdColumn"));
        grid->setColCount(4);
        grid->setRowCount(3);
        grid->setHeader({QStringLiteral("項目名"), QStringLiteral("型"), QStringLiteral("長さ"), QStringLiteral("コメント")});
        // The grid lists "code" before "id", the reverse of the query, and leaves out the other
        // four fields. Comment titles therefore have to be matched by name, and a field without an
        // entry falls back to its own name.
        grid->setRows(1, {QStringLiteral("code"), QStringLiteral("varchar"), QStringLiteral("10"), QStringLiteral("コード")});
        grid->setRows(2, {QStringLiteral("id"), QStringLiteral("integer"), QString(), QStringLiteral("番号")});
        l->addWidget(grid);
        m_frame = new TfraData(m_owner.get());
        l->addWidget(m_frame);
        m_frame->SetConnection(m_conn.get());
        m_owner->show();
        return m_frame;
    }

    // A file in the test folder that holds "old" (empty when it could not
    // be written), and what a file holds now.
    QString oldFile(const QString &name)
    {
        const QString file = m_tmp.filePath(name);
        QFile f(file);
        // The conditional applies to the whole && expression, so a failed open or a short write
        // gives the empty string. The QFile destructor closes the file, so the three bytes are
        // written out before the caller uses the path.
        return f.open(QIODevice::WriteOnly) && f.write("old") == 3 ? file : QString();
    }
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        // The marker keeps a missing file distinct from an empty one, so a comparison with "old"
        // fails with a telling value.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    void openFrame(const QString &sql)
    {
        m_frame->SetSQL(sql);
        m_frame->Prepare();
        m_frame->Open();
    }

    // Runs the Excel button; the dialog is filled by `fill` and "開始" pressed.
    void runExport(const std::function<void(TfrmXlsSQL *)> &fill, QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        // Starting empty lets a case call runExport several times and compare messages() for the
        // latest run alone.
        m_asked.clear();
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            m_asked << q;
            qxui::DialogAnswer a;
            // The options dialog is answered here rather than shown to a user. The fill step runs
            // first, then the click makes the dialog check its input; the result it is left with
            // goes back as the answer, so a refused input does not count as accepted.
            if (q.kind == qxui::DialogKind::Custom) {
                auto *d = qobject_cast<TfrmXlsSQL *>(q.dialog);
                if (d) {
                    fill(d);
                    d->btnOk->click();
                    a.result = d->result();
                }
            } else {
                // The same button answers each request that is not a custom dialog, whether it is
                // the overwrite question or the closing success message.
                a.button = answer;
            }
            return a;
        });
        qxui::guarded([&] { m_frame->btnExcel->trigger(); });
    }

    // Leaves out the options dialog itself, which is also in m_asked. Comparing the whole list
    // therefore also proves that no further message appeared.
    QStringList messages() const
    {
        QStringList m;
        for (const auto &q : m_asked)
            if (q.kind == qxui::DialogKind::Message)
                m << q.text;
        return m;
    }

    // Row and column both count from 1: ref(4, 3) is "C4".
    static QString ref(int row, int col) { return xlsx::columnName(col) + QString::number(row); }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        // The upper-case extension is visible later in the file name that the plain save dialog
        // proposes.
        qxOption.ExcelExt = QStringLiteral(".XLSX");
        m_db = qxtest::createDatabase(QStringLiteral("xlsresult"));
        m_conn = std::make_unique<pg::Connection>();
        const auto s = qxtest::server();
        m_conn->setParam("Server", s.host);
        m_conn->setParam("Port", s.port);
        m_conn->setParam("Database", m_db);
        m_conn->setParam("User_Name", s.user);
        m_conn->setParam("Password", s.password);
        m_conn->connect();
        // Types needed by valuesKeepTheirKind. The enum labels look like numbers on purpose, to
        // show that the column's type decides and not the look of the text.
        qxtest::execOn(m_db, QStringLiteral("CREATE EXTENSION citext; CREATE TYPE digits AS ENUM ('007', '1');"));
    }

    // A successful export stores the dialog's choices in qxOption, so without this a start cell
    // such as C4 would carry over into the next case. ExcelTop and ExcelLeft count from 0, so 0
    // and 0 mean A1.
    void init()
    {
        // False selects the options dialog that runExport fills; plainSaveDialog switches it to
        // true.
        qxOption.ExcelDialog = false;
        qxOption.ExcelRefresh = false;
        qxOption.ExcelSheet.clear();
        qxOption.ExcelForm.clear();
        qxOption.ExcelTop = 0;
        qxOption.ExcelLeft = 0;
        qxOption.ExcelDir = m_tmp.path();
    }

    // Deleting the window takes the frame with it while the shared connection stays open for the
    // next case.
    void cleanup()
    {
        m_owner.reset();
        m_frame = nullptr;
    }

    // Every value lands in its own cell, in the direction and with the
    // titles asked for, from the start cell; text columns are formatted "@".
    void directionsAndTitles_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        for (bool h : {false, true})
            for (int t : {0, 1, 2}) {
                const QByteArray name = QByteArray(h ? "horizontal" : "vertical") + " titles " + QByteArray::number(t);
                QTest::newRow(name.constData()) << h << t << 1 << 1;
            }
        // The last two values are row, then column: 4 and 3 give C4, and 3 and 2 in the next line
        // give B3.
        QTest::newRow("vertical from C4") << false << 0 << 4 << 3;
        QTest::newRow("horizontal from B3 without titles") << true << 2 << 3 << 2;
    }
    void directionsAndTitles()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, title);
        QFETCH(int, row);
        QFETCH(int, col);
        makeFrame();
        openFrame(m_sql);
        // Direction, title mode and row together make the name unique among the data rows. A
        // repeated name would raise the overwrite question and break the exact message comparison
        // below.
        const QString file = m_tmp.filePath(QStringLiteral("dir_%1_%2_%3.xlsx").arg(horizontal).arg(title).arg(row));
        runExport([&](TfrmXlsSQL *d) {
            d->txtSaveFile->setText(file);
            d->rdoExcel->button(horizontal ? 1 : 0)->setChecked(true);
            d->rdoExcelTitle->button(title)->setChecked(true);
            d->txtRow->setText(QString::number(row));
            // The combo box counts from 0 while col counts from 1, so column C (3) is index 2. The
            // row field takes the 1-based number as text.
            d->cmbColumn->setCurrentIndex(col - 1);
        });
        QCOMPARE(messages(), QStringList{QStringLiteral("ファイルに出力しました。")});
        const QJsonObject book = readWorkbook(file);
        QCOMPARE(book.value("sheets").toArray().size(), 1);
        const QString sheet = book.value("active").toString();

        const QStringList names{"id", "name", "code", "big", "note", "nul"};
        const QStringList comments{"番号", "name", "コード", "big", "note", "nul"};
        // A leading "#" is how cellText marks a numeric cell. The 17-digit value has none: it is
        // above 2^53, so a double would change its last digit, and it is expected as text. The CR
        // LF of the query is read back as a single line feed.
        const QList<QStringList> records{
            {"#1", "日本語", "007", "12345678901234567", "line1\nline2", "<none>"},
            {"#2", "tab", "0123", "#42.5", "a\tb \"q\"", "x"}};
        // Modes 0 and 1 put one title before the records, mode 2 none. This also feeds the cell
        // count below: 6 titles plus 2 records of 6 fields less the one NULL is 17 cells, or 11
        // without titles.
        const int titles = title == 2 ? 0 : 1;
        // Maps a record and field to a cell, swapping the axes for horizontal output. Vertical
        // from C4 with titles, at(-1, 0) is row 4 + 1 - 1, so C4 itself. Horizontal from B3
        // without titles, at(1, 2) is row 3 + 2 and column 2 + 0 + 1, so C5.
        auto at = [&](int record, int field) {   // record -1: the title
            const int r = horizontal ? row + field : row + titles + record;
            const int c = horizontal ? col + titles + record : col + field;
            return ref(r, c);
        };
        for (int f = 0; f < names.size(); ++f) {
            if (title == 0)
                QCOMPARE(cellText(book, sheet, at(-1, f)), names.at(f));
            if (title == 1)
                QCOMPARE(cellText(book, sheet, at(-1, f)), comments.at(f));
            for (int k = 0; k < records.size(); ++k)
                QCOMPARE(cellText(book, sheet, at(k, f)), records.at(k).at(f));
        }
        // nothing before the start cell or after the last record
        QCOMPARE(book.value(sheet).toObject().value("cells").toObject().size(),
                 names.size() * titles + 2 * names.size() - 1);
        // the text column keeps the text format
        QCOMPARE(cellFormat(book, sheet, at(0, 2)), QStringLiteral("@"));
        QCOMPARE(cellFormat(book, sheet, at(1, 2)), QStringLiteral("@"));
        QVERIFY(cellFormat(book, sheet, at(0, 0)) != QLatin1String("@"));
        // the options were stored
        QCOMPARE(qxOption.ExcelMode, horizontal ? 1 : 0);
        QCOMPARE(int(qxOption.ExcelTitle), title);
        // The dialog's 1-based position is stored 0-based: C4 becomes 3 and 2.
        QCOMPARE(qxOption.ExcelTop, row - 1);
        QCOMPARE(qxOption.ExcelLeft, col - 1);
    }

    // Each value keeps what it is: digit strings of types that are not
    // numbers stay texts with their leading zeros, dates and times become
    // date cells, floats keep every digit, in either direction.
    void valuesKeepTheirKind_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("vertical") << false;
        QTest::newRow("horizontal") << true;
    }
    void valuesKeepTheirKind()
    {
        QFETCH(bool, horizontal);
        struct Case {
            const char *expr;
            const char *type;    // the Python type openpyxl reads
            const char *value;   // its repr (dates: isoformat)
            bool textFormat;     // formatted "@"
        };
        // The "@" format follows the column's type, while the cell's kind also depends on the
        // value. A date before 1900, infinity, NaN or an integer too long for a double is
        // therefore text without "@". The order of the entries is the order of the fields in the
        // query, which the comparison loop relies on.
        const Case cases[] = {
            {"'0012'::citext", "str", "'0012'", true},
            {"'007'::digits", "str", "'007'", true},
            {"B'0011'", "str", "'0011'", true},
            {"'0042'::varchar", "str", "'0042'", true},
            {"true", "str", "'t'", true},
            {"'1 day'::interval", "str", "'1 day'", true},
            {"'2024-02-29'::date", "datetime", "2024-02-29T00:00:00", false},
            {"'2024-02-29 13:45:30.5'::timestamp", "datetime", "2024-02-29T13:45:30.500000", false},
            {"'2024-01-02 03:04:05+00'::timestamptz", "datetime", "2024-01-02T03:04:05", false},
            {"'13:45:30'::time", "time", "13:45:30", false},
            {"'1899-12-31'::date", "str", "'1899-12-31'", false},
            {"'infinity'::date", "str", "'infinity'", false},
            // every digit on every server (those before 12 round unless
            // the session asks for them)
            {"0.1::float8 + 0.2::float8", "float", "0.30000000000000004", false},
            {"123456789.12345679::float8", "float", "123456789.12345679", false},
            {"'NaN'::float8", "str", "'NaN'", false},
            {"42", "int", "42", false},
            {"12.5::numeric", "float", "12.5", false},
            {"12345678901234567::int8", "str", "'12345678901234567'", false},
        };
        // Each expression gets a distinct alias from its position, c0, c1 and so on, so the result
        // has one uniquely named field per case.
        QStringList exprs;
        for (const Case &c : cases)
            exprs << QString::fromLatin1(c.expr) + QStringLiteral(" AS c") + QString::number(exprs.size());
        makeFrame();
        // Has to run on the frame's own connection, because the time zone belongs to the session.
        // Without it the timestamptz case would depend on the server's zone: under UTC+9 it would
        // show 12:04:05 instead of 03:04:05.
        pg::Query tz(m_conn.get());
        tz.setSQL(QStringLiteral("SET TIME ZONE 'UTC'"));
        tz.execSQL();
        openFrame(QStringLiteral("SELECT ") + exprs.join(QStringLiteral(", ")));
        const QString file = m_tmp.filePath(QStringLiteral("kinds_%1.xlsx").arg(horizontal));
        runExport([&](TfrmXlsSQL *d) {
            d->txtSaveFile->setText(file);
            d->rdoExcel->button(horizontal ? 1 : 0)->setChecked(true);
            d->rdoExcelTitle->button(2)->setChecked(true);   // no titles
        });
        QCOMPARE(messages(), QStringList{QStringLiteral("ファイルに出力しました。")});

        // type, value and format of every cell of the first row or column
        QString out;
        // readWorkbook does not fit here, since Python's json.dumps cannot serialise datetime
        // values. The script prints one line per cell instead. Horizontal output lays the fields
        // down column A, vertical output along row 1.
        const QString code = QStringLiteral(R"(
import sys, openpyxl, datetime
ws = openpyxl.load_workbook(sys.argv[1]).active
cells = ws['A'] if sys.argv[2] == '1' else ws[1]
for c in cells:
    v = c.value
    shown = v.isoformat() if isinstance(v, (datetime.datetime, datetime.time)) else repr(v)
    print(type(v).__name__ + '|' + shown + '|' + c.number_format + '|' + str(c.is_date))
)");
        QCOMPARE(qxtest::runPython({QStringLiteral("-c"), code, file, horizontal ? "1" : "0"}, &out), 0);
        const QStringList lines = out.trimmed().split(QLatin1Char('\n'));
        // Checked before the loop, which indexes cases by line number and would otherwise run past
        // the array.
        QCOMPARE(lines.size(), int(std::size(cases)));
        for (int i = 0; i < lines.size(); ++i) {
            const Case &c = cases[i];
            const QStringList got = lines[i].split(QLatin1Char('|'));
            QVERIFY2(got.size() == 4, qPrintable(lines[i]));
            const QString what = QString::fromLatin1(c.expr) + QStringLiteral(": ") + lines[i];
            QVERIFY2(got[0] == QLatin1String(c.type), qPrintable(what));
            QVERIFY2(got[1] == QLatin1String(c.value), qPrintable(what));
            // Comparing two booleans checks both ways: "@" must be present where expected and
            // absent elsewhere. The date check below works alike.
            QVERIFY2((got[2] == QLatin1String("@")) == c.textFormat, qPrintable(what));
            // QByteArray makes these comparisons by content; comparing the raw char pointers would
            // not.
            const bool date = QByteArray(c.type) == "datetime" || QByteArray(c.type) == "time";
            QVERIFY2((got[3] == QLatin1String("True")) == date, qPrintable(what));
        }
    }

    // A template keeps its other sheets; a sheet it has is written into, a
    // sheet it lacks is added; a missing template gives a new workbook.
    void templateAndSheets_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QString>("target");
        QTest::newRow("template sheet by name") << "Data" << true << QStringList{"Cover", "Data"} << "Data";
        // a new sheet goes in front of the active one, as Excel adds it
        QTest::newRow("sheet the template lacks") << "New" << true << QStringList{"New", "Cover", "Data"} << "New";
        QTest::newRow("no sheet name: the active sheet") << "" << true << QStringList{"Cover", "Data"} << "Cover";
        QTest::newRow("no template, named sheet") << "結果" << false << QStringList{"結果"} << "結果";
        // The characters / : [ ] are not allowed in an Excel sheet name and are dropped, which
        // leaves "abc1".
        QTest::newRow("no template, name cleaned") << "a/b:c[1]" << false << QStringList{"abc1"} << "abc1";
    }
    void templateAndSheets()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, withTemplate);
        QFETCH(QStringList, sheets);
        QFETCH(QString, target);
        const QString form = m_tmp.filePath(QStringLiteral("form.xlsx"));
        {
            xlsx::Workbook b;
            b.activeSheet()->setName(QStringLiteral("Data"));
            // Row 10, column 10 is J10, well away from the exported cells, so its survival shows
            // that the template's content was kept.
            b.activeSheet()->setText(10, 10, QStringLiteral("keep"));
            // added in front of Data and active: the sheets are Cover, Data
            b.addSheet(QStringLiteral("Cover"))->setText(1, 1, QStringLiteral("表紙"));
            b.saveAs(form);
        }
        makeFrame();
        openFrame(QStringLiteral("SELECT 5 AS n"));
        // Turns the row's tag into a file name. The colon has to go as well, since Windows does
        // not allow it: "name: the" becomes "name__the".
        const QString file = m_tmp.filePath(QStringLiteral("tpl_%1.xlsx").arg(QTest::currentDataTag()).replace(' ', '_').replace(':', '_'));
        runExport([&](TfrmXlsSQL *d) {
            d->txtSaveFile->setText(file);
            d->txtSheet->setText(sheet);
            d->txtFormFile->setText(withTemplate ? form : QString());
            d->rdoExcel->button(0)->setChecked(true);
            d->rdoExcelTitle->button(0)->setChecked(true);
        });
        QCOMPARE(messages(), QStringList{QStringLiteral("ファイルに出力しました。")});
        const QJsonObject book = readWorkbook(file);
        QStringList got;
        for (const QJsonValue &v : book.value("sheets").toArray())
            got << v.toString();
        QCOMPARE(got, sheets);
        QCOMPARE(cellText(book, target, "A1"), QStringLiteral("n"));
        QCOMPARE(cellText(book, target, "A2"), QStringLiteral("#5"));
        if (withTemplate) {
            // When Cover is the target, the title "n" replaces its text in A1, so B1 is checked to
            // be still empty instead. For another target the text in A1 must be untouched.
            QCOMPARE(cellText(book, "Cover", target == "Cover" ? "B1" : "A1"),
                     target == "Cover" ? QStringLiteral("<none>") : QStringLiteral("表紙"));
            QCOMPARE(cellText(book, "Data", "J10"), QStringLiteral("keep"));
        }
    }

    // The dialog refuses a bad start row and a template that is not there,
    // and asks before overwriting; what it refuses is neither stored nor
    // written, and an existing file is kept.
    void dialogChecks()
    {
        makeFrame();
        openFrame(QStringLiteral("SELECT 1 AS n"));
        const QString file = oldFile(QStringLiteral("exists.xlsx"));
        QVERIFY(!file.isEmpty());
        // Differs from the 0 set by init(), so the check after the three refused runs can tell
        // that the option was left alone.
        qxOption.ExcelTop = 7;

        // Set by the third fill step, so it proves that the options dialog was really raised in
        // that run.
        bool stillOpen = false;
        runExport([&](TfrmXlsSQL *d) {
            d->txtSaveFile->setText(file);
            d->txtRow->setText(QStringLiteral("0"));
        });
        // The target file exists already, yet this is the sole message: the input is checked
        // before the overwrite question is asked. The same holds for the missing template.
        QCOMPARE(messages(), QStringList{QStringLiteral("行は 1 ～ 65536 の範囲で指定して下さい。")});

        runExport([&](TfrmXlsSQL *d) {
            d->txtSaveFile->setText(file);
            d->txtFormFile->setText(m_tmp.filePath(QStringLiteral("nothere.xlsx")));
        });
        QCOMPARE(messages(), QStringList{m_tmp.filePath(QStringLiteral("nothere.xlsx")) + QStringLiteral(" が存在しません。")});

        runExport([&](TfrmXlsSQL *d) { d->txtSaveFile->setText(file); stillOpen = true; }, QMessageBox::No);
        QVERIFY(stillOpen);
        QCOMPARE(messages(), QStringList{file + QStringLiteral(" はすでに存在します。\n上書きしますか？")});
        QCOMPARE(qxOption.ExcelTop, 7);
        QCOMPARE(contents(file), QByteArray("old"));

        // Yes overwrites
        runExport([&](TfrmXlsSQL *d) { d->txtSaveFile->setText(file); d->txtRow->setText("1"); }, QMessageBox::Yes);
        // The overwrite question comes first in this run, so the success message is the last entry
        // and not the sole one.
        QCOMPARE(messages().last(), QStringLiteral("ファイルに出力しました。"));
        QCOMPARE(cellText(readWorkbook(file), "Sheet1", "A2"), QStringLiteral("#1"));
    }

    // A result that does not fit the sheet is refused before anything is
    // written; the file that was there stays as it was.
    void tooLargeIsRefused_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("message");
        // A sheet has 1048576 rows and 16384 columns. Three records from row 1048575 would need
        // row 1048577, and three from column 16383 would need column 16385, even without a title.
        QTest::newRow("vertical past the last row") << false << 1048575 << 1 << "Excelの最大行数を超えているため、出力できません。";
        QTest::newRow("horizontal past the last column") << true << 1 << 16383 << "Excelの最大列数を超えているため、出力できません。";
    }
    void tooLargeIsRefused()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, message);
        makeFrame();
        openFrame(QStringLiteral("SELECT g FROM generate_series(1, 3) g"));
        const QString file = oldFile(QStringLiteral("big.xlsx"));
        QVERIFY(!file.isEmpty());
        // The target is filled in directly because the dialog accepts start rows up to 65536 and
        // could not reach this limit.
        xlsout::ResultTarget t;
        t.file = file;
        t.row = row;
        t.col = col;
        t.horizontal = horizontal;
        try {
            xlsout::WriteResult(*m_frame->Model(), t, {});
            // Reached if WriteResult returns normally. QFAIL records the failure and returns from
            // the test, so it is not caught below.
            QFAIL("not refused");
        } catch (const qxui::Error &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(contents(file), QByteArray("old"));
    }

    // Esc during the output saves nothing: the file that was there stays and
    // no success is reported.
    void escapeLeavesNoFile()
    {
        makeFrame();
        openFrame(QStringLiteral("SELECT g FROM generate_series(1, 10000) g"));
        const QString file = oldFile(QStringLiteral("esc.xlsx"));
        QVERIFY(!file.isEmpty());
        xlsout::ResultTarget t;
        t.file = file;
        qxui::BusyScope busy;
        // Esc is noted before the call because WriteResult runs on this thread and leaves the test
        // no chance to press a key meanwhile.
        qxui::noteEscape();
        QCOMPARE(xlsout::WriteResult(*m_frame->Model(), t, {}), xlsout::Outcome::Cancelled);
        QCOMPARE(contents(file), QByteArray("old"));
        // The wildcard would also list a partial or temporary file named after the target, so
        // nothing of that kind may remain beside the original.
        QCOMPARE(QDir(m_tmp.path()).entryList({QStringLiteral("*esc*")}, QDir::Files), QStringList{"esc.xlsx"});
        // The note outlives the call, so it is cleared here to keep it from reaching a later
        // export.
        qxui::clearEscape();
    }

    // With the plain save dialog the output starts at A1 of a new workbook;
    // a closed query is opened first.
    void plainSaveDialog()
    {
        qxOption.ExcelDialog = true;
        // The plain dialog asks for nothing but a file, so direction and titles have to come from
        // the stored options.
        qxOption.ExcelMode = 0;
        qxOption.ExcelTitle = tmColumnName;
        makeFrame();
        m_frame->SetSQL(QStringLiteral("SELECT 'a' AS x UNION ALL SELECT 'b'"));
        // Open() is left out on purpose; the Active() check below then shows that the button
        // opened the query.
        m_frame->Prepare();
        const QString file = m_tmp.filePath(QStringLiteral("plain.xlsx"));
        m_asked.clear();
        {
            // runExport answers with a button or a dialog result, whereas a save dialog needs a
            // path, so this case installs its own responder.
            qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
                m_asked << q;
                qxui::DialogAnswer a;
                if (q.kind == qxui::DialogKind::SaveFile)
                    a.paths = QStringList{file};
                return a;
            });
            qxui::guarded([&] { m_frame->btnExcel->trigger(); });
        }
        QVERIFY(m_frame->Active());
        // The proposed name joins ExcelDir, "result" and ExcelExt. The answer picks another name,
        // plain.xlsx, and that is the file read back.
        QCOMPARE(m_asked.first().fileName, m_tmp.path() + QStringLiteral("/result.XLSX"));
        const QJsonObject book = readWorkbook(file);
        QCOMPARE(cellText(book, "Sheet1", "A1"), QStringLiteral("x"));
        QCOMPARE(cellText(book, "Sheet1", "A3"), QStringLiteral("b"));
    }
};

// The .moc include that follows is required because the Q_OBJECT class is defined in a .cpp file.
QX_TEST_MAIN(TestXlsResult)
#include "tst_xlsresult.moc"
