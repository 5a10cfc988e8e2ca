#include "qxtest.h"

#include "qxdialogs.h"
#include "qxexcept.h"
#include "qxgrid.h"
#include "qxstdctl.h"
#include "qxsub.h"
#include "reports/fxlssetup.h"
#include "reports/xlsdef.h"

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
