#include "qxtest.h"

#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "data/reports/fxlssetup.h"
#include "data/reports/xlsdef.h"

#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QTabBar>

// The report-definition editor on real files in the shared data folder.
class TestXlsDef : public QObject
{
    Q_OBJECT

    QStringList messages;

    static void write(const QString &name, const QByteArray &xml)
    {
        QDir().mkpath(xlsdef::folder());
        QFile f(xlsdef::fileOf(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    static void type(TqxStringGrid *g, int col, int row, const QString &text)
    {
        g->SetEditText(col, row, text);
    }
    static QStringList row(TqxStringGrid *g, int r) { return {g->Cells(0, r), g->Cells(1, r), g->Cells(2, r)}; }

private slots:
    void initTestCase() { qxsubInitialize(); }
    void init()
    {
        QDir(xlsdef::folder()).removeRecursively();
        messages.clear();
        qxui::Dialogs::setResponder([this](const qxui::DialogRequest &r) {
            messages << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
    }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // A definition typed into the editor is saved as the file layout says
    // and reads back the same; rows without an item are dropped.
    void saveAndReload()
    {
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        QCOMPARE(w.tabReport->count(), 0);
        w.actAdd->trigger();
        w.cmbDataType->setCurrentIndex(1);   // テーブル定義
        w.cmbDataTypeSelect();
        QCOMPARE(w.txtName->text(), QStringLiteral("テーブル定義"));
        QVERIFY(w.rdoOutputType->isEnabled());
        w.txtBodyTop->setText(QStringLiteral("5"));
        w.txtBodyCount->setText(QStringLiteral("2"));
        w.grpOutputType->button(1)->click();
        type(w.grdHeaderCol, 0, 1, QStringLiteral("0012"));
        type(w.grdHeaderCol, 1, 1, QStringLiteral("3"));
        type(w.grdHeaderCol, 2, 1, QStringLiteral("スキーマ"));
        type(w.grdHeaderCol, 0, 2, QStringLiteral("1"));    // a row without an item
        type(w.grdHeaderCol, 0, 3, QStringLiteral("2"));
        type(w.grdHeaderCol, 1, 3, QStringLiteral("4"));
        type(w.grdHeaderCol, 2, 3, QStringLiteral("テーブル名"));
        type(w.grdBodyCol1, 0, 1, QStringLiteral("1"));
        type(w.grdBodyCol1, 1, 1, QStringLiteral("2"));
        type(w.grdBodyCol1, 2, 1, QStringLiteral("カラム名"));
        type(w.grdBodyCol2, 0, 1, QStringLiteral("1"));
        type(w.grdBodyCol2, 1, 1, QStringLiteral("1"));
        type(w.grdBodyCol2, 2, 1, QStringLiteral("制約・索引名"));
        QCOMPARE(w.grdHeaderCol->RowCount(), 5);   // title, three rows, the append row
        QVERIFY(w.Changed());
        w.actOk->trigger();
        QVERIFY(!w.Changed());

        QFile f(xlsdef::fileOf(QStringLiteral("テーブル定義")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&f));
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("QXDOC"));
        QCOMPARE(root.attribute("QXDOC-VERSION"), QStringLiteral("2"));
        const QDomElement x = root.firstChildElement("XLSDEF");
        QCOMPARE(x.attribute("TYPE"), QStringLiteral("TABLE"));
        QCOMPARE(x.attribute("BODYTOP"), QStringLiteral("5"));
        QCOMPARE(x.attribute("BODYCOUNT"), QStringLiteral("2"));
        QCOMPARE(x.attribute("OUTPUTTYPE"), QStringLiteral("1"));
        QStringList elements;
        for (QDomElement e = x.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            elements << QStringLiteral("%1 %2 %3 %4").arg(e.tagName(), e.attribute("NAME"), e.attribute("ROW"), e.attribute("COL"));
        QCOMPARE(elements, (QStringList{"HEADER SCHEMA 12 3", "HEADER TABLENAME 2 4", "BODY COLUMNNAME 1 2",
                                        "BODY2 CONSTNAME 1 1"}));

        // read back by the editor
        w.LoadReportList();
        QCOMPARE(w.tabReport->tabText(0), QStringLiteral("テーブル定義"));
        QCOMPARE(w.KindIndex(), 1);
        QCOMPARE(row(w.grdHeaderCol, 1), (QStringList{"12", "3", "スキーマ"}));
        QCOMPARE(row(w.grdHeaderCol, 2), (QStringList{"2", "4", "テーブル名"}));
        QCOMPARE(row(w.grdHeaderCol, 3), (QStringList{"", "", ""}));
        QCOMPARE(w.grpOutputType->checkedId(), 1);
        QVERIFY(!w.Changed());

        // a second definition of the same kind gets the next free name
        w.actAdd->trigger();
        w.cmbDataType->setCurrentIndex(1);
        w.cmbDataTypeSelect();
        QCOMPARE(w.txtName->text(), QStringLiteral("テーブル定義1"));
        // the object list kind has no separate files or sheets
        w.cmbDataType->setCurrentIndex(0);
        w.cmbDataTypeSelect();
        QVERIFY(!w.rdoOutputType->isEnabled());
    }

    // Renaming leaves one file; a change of letter case or blanks keeps it.
    void rename()
    {
        write(QStringLiteral("A"), "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF XLSFILE=\"\" BODYTOP=\"1\" BODYCOUNT=\"1\" "
                                   "OUTPUTTYPE=\"0\" TYPE=\"OBJECT\"/></QXDOC>");
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        w.txtName->setText(QStringLiteral("B"));
        w.actOk->trigger();
        QCOMPARE(xlsdef::names(), QStringList{"B"});
        w.txtName->setText(QStringLiteral("  b "));
        w.actOk->trigger();
        QCOMPARE(xlsdef::names().size(), 1);
    }

    // A save on a full disk says so and leaves the definition saved before
    // byte for byte (it still loads).
    void fullDiskKeepsTheOldFile()
    {
        const QByteArray before = "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF XLSFILE=\"old.xlsx\" BODYTOP=\"1\" "
                                  "BODYCOUNT=\"1\" OUTPUTTYPE=\"0\" TYPE=\"OBJECT\"/></QXDOC>";
        write(QStringLiteral("A"), before);
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        w.show();
        w.txtXlsFile->setFocus();
        w.txtXlsFile->selectAll();
        QTest::keyClicks(w.txtXlsFile, QString(300, QLatin1Char('n')) + QStringLiteral(".xlsx"));
        QVERIFY(w.Changed());
        messages.clear();
        {
            const qxtest::FileSizeLimit limit(before.size() + 16);
            w.actOk->trigger();
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("書き込めません")), qPrintable(messages.first()));
        QFile f(xlsdef::fileOf(QStringLiteral("A")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QDir(xlsdef::folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QVERIFY(w.Changed());
    }

    // What the reader makes of keys it does not know, and of files that are
    // not definitions.
    void oddFiles()
    {
        write(QStringLiteral("odd"), "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF BODYTOP=\"x\" TYPE=\"NOSUCH\">"
                                     "<HEADER NAME=\"NOSUCH\" ROW=\"1\" COL=\"1\"/><HEADER ROW=\"2\" COL=\"2\"/>"
                                     "</XLSDEF></QXDOC>");
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        QCOMPARE(w.KindIndex(), 0);   // an unknown kind reads as the object list
        QCOMPARE(row(w.grdHeaderCol, 1), (QStringList{"1", "1", "オブジェクト一覧"}));
        QCOMPARE(row(w.grdHeaderCol, 2), (QStringList{"2", "2", ""}));
        QCOMPARE(w.txtBodyTop->text(), QStringLiteral("0"));
        // the check refuses a body start of 0
        messages.clear();
        w.txtBodyCount->setText(QStringLiteral("1"));
        bool aborted = false;
        try {
            w.SaveDefinition();
        } catch (const qxui::EAbort &) {
            aborted = true;
        }
        QVERIFY(aborted);
        QCOMPARE(messages, QStringList{"行の指定が無効です。"});

        QFile::remove(xlsdef::fileOf(QStringLiteral("odd")));
        write(QStringLiteral("new"), "<QXDOC QXDOC-VERSION=\"3\"/>");
        bool refused = false;
        try {
            w.LoadReportList();
        } catch (const qxui::Error &e) {
            refused = e.message() == QStringLiteral("このバージョンのファイルには対応していません。");
        }
        QVERIFY(refused);
        write(QStringLiteral("new"), "not xml at all <");
        messages.clear();
        w.LoadReportList();
        QCOMPARE(messages, QStringList{"指定されたファイルの形式を認識できません。"});
        QVERIFY(w.txtName->text().isEmpty());
    }

    // Deeply nested files are refused by the reader, however deep, instead of
    // costing time with each level; a definition nested as written still
    // reads, items outside XLSDEF ignored.
    void nesting_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a definition") << 0 << true;
        QTest::newRow("20000 levels") << 20000 << false;
        QTest::newRow("200000 levels") << 200000 << false;
    }
    void nesting()
    {
        QFETCH(int, levels);
        QFETCH(bool, readable);
        QByteArray xml = "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF BODYTOP=\"3\" TYPE=\"TABLE\">"
                         "<BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"2\"><BODY NAME=\"SEQ\" ROW=\"9\" COL=\"9\"/></BODY>";
        for (int i = 0; i < levels; ++i)
            xml += "<X>";
        for (int i = 0; i < levels; ++i)
            xml += "</X>";
        xml += "</XLSDEF><HEADER NAME=\"SCHEMA\" ROW=\"1\" COL=\"1\"/></QXDOC>";
        write(QStringLiteral("deep"), xml);
        try {
            const xlsdef::Definition def = xlsdef::load(xlsdef::fileOf(QStringLiteral("deep")));
            QVERIFY(readable);
            QCOMPARE(def.bodyTop, 3);
            QCOMPARE(def.type, rtTable);
            QCOMPARE(def.body.size(), 1);
            QCOMPARE(def.body.at(0).name, rtColumnName);
            QCOMPARE(def.body.at(0).col, 2);
            QVERIFY(def.header.isEmpty());
        } catch (const xlsdef::FormatError &e) {
            QVERIFY2(!readable, "a definition was refused");
            QVERIFY(!e.versionProblem());
        }
    }

    // The editor and the report writer take the same names: one with two
    // dots in it is saved and read back; separators are refused by both.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dots inside") << QStringLiteral("v1..2") << true;
        QTest::newRow("japanese") << QStringLiteral("帳票 一覧") << true;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("parent") << QStringLiteral("..") << false;
        QTest::newRow("colon") << QStringLiteral("c:x") << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(xlsdef::isValidName(name), valid);
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        w.actAdd->trigger();
        w.cmbDataType->setCurrentIndex(0);
        w.cmbDataTypeSelect();
        w.txtName->setText(name);
        w.txtBodyTop->setText(QStringLiteral("1"));
        w.txtBodyCount->setText(QStringLiteral("1"));
        messages.clear();
        w.actOk->trigger();
        QCOMPARE(xlsdef::names(), valid ? QStringList{name} : QStringList());
        QCOMPARE(messages.isEmpty(), valid);
    }

    // Ctrl+PgDn and Ctrl+PgUp move between the definitions' tabs wherever the
    // focus is in the editor.
    void ctrlPageKeysSwitchTabs()
    {
        for (const char *n : {"A", "B", "C"})
            write(QString::fromLatin1(n), "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF BODYTOP=\"1\" BODYCOUNT=\"1\" "
                                           "TYPE=\"OBJECT\"/></QXDOC>");
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        w.txtBodyTop->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(w.txtBodyTop->hasFocus(), 5000);
        const QString first = w.tabReport->tabText(0);
        QCOMPARE(w.txtName->text(), first);
        QTest::keyClick(w.txtBodyTop, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.tabReport->currentIndex(), 1);
        QCOMPARE(w.txtName->text(), w.tabReport->tabText(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.tabReport->currentIndex(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(w.tabReport->currentIndex(), 1);
        QCOMPARE(w.txtName->text(), w.tabReport->tabText(1));
    }

    // A cell that is no number is refused once its row names an item.
    void badCell()
    {
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        w.actAdd->trigger();
        w.cmbDataType->setCurrentIndex(2);
        w.cmbDataTypeSelect();
        w.txtBodyTop->setText(QStringLiteral("1"));
        w.txtBodyCount->setText(QStringLiteral("1"));
        type(w.grdBodyCol1, 0, 1, QStringLiteral("1"));
        type(w.grdBodyCol1, 1, 1, QStringLiteral("abc"));
        type(w.grdBodyCol1, 2, 1, QStringLiteral("連番"));
        messages.clear();
        w.actOk->trigger();   // the check's abort is swallowed by the action
        QCOMPARE(messages, QStringList{"桁の指定が無効です。"});
        QVERIFY(xlsdef::names().isEmpty());
        QCOMPARE(w.grdBodyCol1->Col(), 1);
    }
};

QX_TEST_MAIN(TestXlsDef)
#include "tst_xlsdef.moc"
