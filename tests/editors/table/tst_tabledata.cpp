// A table's rows written as INSERT statements by the object list's script
// output, through its option dialog: the file holds exactly the statements
// the rows call for, however many batches the rows are read in, and an
// output that fails part-way leaves no file that looks complete.
#include "qxtestpeer.h"

#include "editors/ddlrun/objopsrun.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "platform/text/qxtextfile.h"
#include "editors/table/ftable.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Rows of the table beyond the first five: enough for the reading to hand
// them over in several batches.
constexpr int kRows = 2505;

// The data script of dt.awk as the rules make it: one statement per row, its
// ";" on a line of its own, lines ending in CR LF; NULL as NULL, the empty
// text as '', a quote doubled, a backslash doubled inside E'..', bytea as a
// hex literal, the generated column as DEFAULT and OVERRIDING SYSTEM VALUE
// for the always-identity column; a line break inside a value stays as it
// is; a line is broken after a value (and its comma) once it passes 70
// characters. The statement's head alone is 54 characters.
QString expectedData()
{
    const QString h = QStringLiteral("INSERT INTO \"dt\".\"awk\" OVERRIDING SYSTEM VALUE VALUES(");
    // a generated column is new in PostgreSQL 12: before, the fixture's
    // column is a plain one, and its NULL is written as NULL
    const QString g = qxtest::since(120000, QStringLiteral("DEFAULT"), QStringLiteral("NULL"));
    QString s;
    s += h + QStringLiteral("'1',NULL,NULL,%1)\r\n;\r\n").arg(g);
    s += h + QStringLiteral("'2','',E'\\\\x'::bytea,\r\n%1)\r\n;\r\n").arg(g);
    s += h + QStringLiteral("'3',E'it''s \"q\" \\\\ back',\r\nE'\\\\x00ff27'::bytea,%1)\r\n;\r\n").arg(g);
    s += h + QStringLiteral("'4','line1\nline2\r\nline3',\r\nNULL,%1)\r\n;\r\n").arg(g);
    s += h + QStringLiteral("'5','日本語のテキスト',NULL,\r\n%1)\r\n;\r\n").arg(g);
    for (int i = 6; i <= kRows; ++i)
        // from four digits on, "'1000',NULL,NULL," reaches 71 characters
        s += h + QStringLiteral("'%1',NULL,NULL,%2%3)\r\n;\r\n").arg(i).arg(i >= 1000 ? QStringLiteral("\r\n") : QString(), g);
    // then the identity's sequence where the rows left it
    s += QStringLiteral("SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence('\"dt\".\"awk\"', 'id'), %1, true)\r\n;\r\n")
             .arg(kRows);
    return s;
}

// Every script file begins as a dump does: function bodies are not checked
// while the file runs. An empty line follows.
const QString kScriptHead = QStringLiteral("SET check_function_bodies = false;\r\n\r\n");

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

// A click on a check box's or a radio button's mark (the middle of a wide
// button can lie past its text, where a click does nothing).
void clickMark(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

QStringList filesUnder(const QString &dir)
{
    QStringList got;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        got << it.next().mid(dir.size() + 1);
    got.sort();
    return got;
}

} // namespace

class TestTableData : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    QStringList messages;

    TfrmObject *logon()
    {
        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        return s;
    }
    // Selects the schema's node and the table's row as the user's clicks do.
    static void selectTable(TfrmObject *s, const QString &schema, const QString &table)
    {
        qxtest::showNode(s, {schema});
        qxtest::selectRows(s, {table});
    }
    // Runs the script output of the selection, the option dialog answered
    // with clicks and keys: data asked for in `insertMode` (0: in the
    // table's script, 1: a file per table, 2: one file for all), into the
    // folder `out` (or the one file `out` with `oneScript`).
    void runOutput(TfrmObject *s, int insertMode, bool oneScript, const QString &out)
    {
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            qxui::DialogAnswer a;
            if (q.kind != qxui::DialogKind::Custom) {
                messages << q.text;
                a.button = QMessageBox::Ok;
                return a;
            }
            auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
            o->show();
            if (o->chkOneScript->isChecked() != oneScript)
                clickMark(o->chkOneScript);
            if (!o->chkSameName->isChecked())
                clickMark(o->chkSameName);
            if (o->chkDir->isChecked())
                clickMark(o->chkDir);
            if (o->chkGrant->isChecked())
                clickMark(o->chkGrant);
            if (!o->chkInsert->isChecked())
                clickMark(o->chkInsert);
            auto *mode = o->rdoInsert->findChild<QRadioButton *>(QStringLiteral("rdoInsert%1").arg(insertMode));
            if (mode)
                clickMark(mode);
            o->txtDir->selectAll();
            QTest::keyClick(o->txtDir, Qt::Key_Delete);
            QTest::keyClicks(o->txtDir, out);
            QTest::keyClick(o->btnOk, Qt::Key_Space);
            a.result = o->result();
            if (!mode || !mode->isChecked() || o->chkInsert->isChecked() != true)
                a.result = QDialog::Rejected;
            return a;
        });
        s->mnuObjectClick();
        QVERIFY(s->actScript->isEnabled());
        s->actScript->trigger();
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("tbldata"));
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA dt;"
            "CREATE TABLE dt.awk (id int GENERATED ALWAYS AS IDENTITY, t text, b bytea,"
            "  g int%2);"
            "INSERT INTO dt.awk (t, b) VALUES (NULL, NULL), ('', ''::bytea),"
            "  (E'it''s \"q\" \\\\ back', '\\x00ff27'::bytea), (E'line1\\nline2\\r\\nline3', NULL),"
            "  ('日本語のテキスト', NULL);"
            "INSERT INTO dt.awk (t, b) SELECT NULL, NULL FROM generate_series(6, %1);")
                               .arg(kRows)
                               .arg(qxtest::since(120000, QStringLiteral(" GENERATED ALWAYS AS (id * 2) STORED"))));
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase() { main.reset(); }
    void init()
    {
        qxOption.Encoding = 2;   // UTF-8
        qxOption.TreeSort = 0;
        ScriptOption = TScriptOption();
        messages.clear();
    }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // Wherever the rows go, they are the statements the rules make, byte for
    // byte, after the table's own script where they share its file.
    void rowsAsStatements_data()
    {
        QTest::addColumn<int>("insertMode");
        QTest::addColumn<bool>("oneScript");
        QTest::addColumn<QString>("file");       // under the output folder
        QTest::addColumn<bool>("dataOnly");      // the file holds the rows alone
        QTest::newRow("a file per table") << 1 << false << QStringLiteral("dt/DATA/awk.SQL") << true;
        QTest::newRow("one file for all") << 2 << false << QStringLiteral("_DATA.SQL") << true;
        QTest::newRow("in the table's script") << 0 << false << QStringLiteral("awk.SQL") << false;
        QTest::newRow("one script") << 0 << true << QStringLiteral("all.sql") << false;
    }
    void rowsAsStatements()
    {
        QFETCH(int, insertMode);
        QFETCH(bool, oneScript);
        QFETCH(QString, file);
        QFETCH(bool, dataOnly);
        QTemporaryDir tmp;
        TfrmObject *s = logon();
        selectTable(s, QStringLiteral("dt"), QStringLiteral("awk"));
        runOutput(s, insertMode, oneScript, oneScript ? tmp.path() + QStringLiteral("/all.sql") : tmp.path());
        QCOMPARE(messages, QStringList{QStringLiteral("スクリプトが出力されました。")});
        const QString data = QString::fromUtf8(readFile(tmp.path() + QLatin1Char('/') + file));
        const QString expected = expectedData();
        if (dataOnly) {
            QCOMPARE(data, kScriptHead + expected);
        } else {
            QVERIFY2(data.startsWith(kScriptHead + QLatin1String("CREATE TABLE \"dt\".\"awk\"")), qPrintable(data.left(200)));
            QVERIFY2(data.endsWith(expected), qPrintable(data.right(300)));
            QCOMPARE(data.count(QLatin1String("INSERT INTO")), kRows);
        }
        qxtest::closeSession(s);
    }

    // A write refused part-way through the rows (a full disk) is reported,
    // and no file stays behind that could be taken for the whole table; the
    // session reads on as before, and the same output then succeeds.
    void failurePartWayLeavesNoFile_data()
    {
        QTest::addColumn<int>("insertMode");
        QTest::addColumn<bool>("oneScript");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("before");   // the file there before (replaced or appended to); empty: none
        QTest::newRow("a file per table") << 1 << false << QStringLiteral("dt/DATA/awk.SQL") << QByteArray();
        QTest::newRow("a file per table, the old one kept") << 1 << false << QStringLiteral("dt/DATA/awk.SQL")
                                                            << QByteArray("-- the rows of an earlier output\r\n");
        QTest::newRow("one file for all, kept as it was") << 2 << false << QStringLiteral("_DATA.SQL")
                                                          << QByteArray("-- other tables\r\n");
        QTest::newRow("in the table's script") << 0 << false << QStringLiteral("awk.SQL") << QByteArray();
        QTest::newRow("one script") << 0 << true << QStringLiteral("all.sql") << QByteArray();
    }
    void failurePartWayLeavesNoFile()
    {
        QFETCH(int, insertMode);
        QFETCH(bool, oneScript);
        QFETCH(QString, file);
        QFETCH(QByteArray, before);
        QTemporaryDir tmp;
        const QString path = tmp.path() + QLatin1Char('/') + file;
        if (!before.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        TfrmObject *s = logon();
        selectTable(s, QStringLiteral("dt"), QStringLiteral("awk"));
        const QString out = oneScript ? tmp.path() + QStringLiteral("/all.sql") : tmp.path();
        {
            // room for a few batches of rows, not for all of them
            const qxtest::FileSizeLimit limit(96 * 1024);
            runOutput(s, insertMode, oneScript, out);
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("ファイルに書き込めません: ")), qPrintable(messages.first()));
        if (before.isEmpty())
            QCOMPARE(filesUnder(tmp.path()), QStringList());
        else
            QCOMPARE(readFile(path), before);

        // the session is fit for the next statement
        messages.clear();
        ScriptOption = TScriptOption();
        runOutput(s, insertMode, oneScript, out);
        QCOMPARE(messages, QStringList{QStringLiteral("スクリプトが出力されました。")});
        QVERIFY(QString::fromUtf8(readFile(path)).endsWith(expectedData()));
        qxtest::closeSession(s);
    }

    // The reading failing part-way on the server (a value it cannot put
    // into text) is reported, and the rows read before it leave no file.
    void serverFailurePartWayLeavesNoFile()
    {
        // An enum label taken out of the catalog behind the rows' back: the
        // rows before the last one are sent, the last one cannot be.
        qxtest::execOn(db, QStringLiteral(
            "CREATE TYPE dt.mood AS ENUM ('ok', 'gone');"
            "CREATE TABLE dt.broken (id int, m dt.mood);"
            "INSERT INTO dt.broken SELECT i, 'ok' FROM generate_series(1, 2500) i;"
            "INSERT INTO dt.broken VALUES (2501, 'gone');"
            "DELETE FROM pg_enum WHERE enumtypid = 'dt.mood'::regtype AND enumlabel = 'gone';"));
        QTemporaryDir tmp;
        TfrmObject *s = logon();
        selectTable(s, QStringLiteral("dt"), QStringLiteral("broken"));
        runOutput(s, 1, false, tmp.path());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first() != QStringLiteral("スクリプトが出力されました。"), qPrintable(messages.first()));
        QCOMPARE(filesUnder(tmp.path()), QStringList());
        qxtest::closeSession(s);
        qxtest::execOn(db, QStringLiteral("DROP TABLE dt.broken; DROP TYPE dt.mood;"));
    }
};

QX_TEST_MAIN(TestTableData)
#include "tst_tabledata.moc"
