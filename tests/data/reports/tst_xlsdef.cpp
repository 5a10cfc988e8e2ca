#include "qxtest.h"
#include "qxgridinput.h"

#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "data/reports/fxlssetup.h"
#include "data/reports/xlsdef.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QTabBar>
#include <QToolBar>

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
    // A cell typed into as the user does: clicked, typed, Return.
    static void type(TqxStringGrid *g, int col, int row, const QString &text)
    {
        qxtest::typeIntoCell(g, col, row, text);
    }
    // An item of the "表示項目" column picked from the cell's drop-down list
    // by keys: Alt+Down, Home, Down to the item, Return.
    static void pick(TqxStringGrid *g, int row, const QString &item)
    {
        QVERIFY(qxtest::clickCell(g, g->model()->index(row - 1, 2)));
        QTRY_VERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Down, Qt::AltModifier);
        QListWidget *list = g->InplaceEditor()->PickListWidget();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < list->count() && list->currentItem() && list->currentItem()->text() != item; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->text(), item);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        QCOMPARE(g->Cells(2, row), item);
    }
    // A whole row typed: 行, 桁 and the item picked.
    static void typeRow(TqxStringGrid *g, int row, const QString &r, const QString &c, const QString &item)
    {
        type(g, 0, row, r);
        type(g, 1, row, c);
        pick(g, row, item);
    }
    // An edit's text replaced by keys.
    static void retype(QLineEdit *e, const QString &text)
    {
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, text);
        QCOMPARE(e->text(), text);
    }
    static void click(TfrmXLSSetup &w, QAction *a)
    {
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QWidget *b = nullptr;
        for (QToolBar *bar : w.findChildren<QToolBar *>())
            if (!b)
                b = bar->widgetForAction(a);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void show(TfrmXLSSetup &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(qxtest::makeActive(&w));
    }
    // Answers every real message box with `key` while it lives, keeping the
    // texts the boxes showed.
    static QTimer *answerBoxes(QObject *owner, Qt::Key key, QStringList *texts)
    {
        auto *timer = new QTimer(owner);
        connect(timer, &QTimer::timeout, [key, texts] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || texts->contains(box->text()))
                return;
            *texts << box->text();
            QTest::keyClick(box, key);
        });
        timer->start(10);
        return timer;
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

    // A definition typed into the editor by keys and the mouse is saved as
    // the file layout says and reads back the same; rows without an item
    // are dropped. The new definition's tab shows its name as it is typed;
    // the grid buttons insert, move and delete rows (none on the append row).
    void saveAndReload()
    {
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        show(w);
        QCOMPARE(w.tabReport->count(), 0);
        click(w, w.actAdd);
        QCOMPARE(w.tabReport->count(), 1);
        QCOMPARE(w.tabReport->tabText(0), QStringLiteral("新規"));
        QVERIFY(qxtest::pickShown(w.cmbDataType, QStringLiteral("テーブル定義")));
        QCOMPARE(w.txtName->text(), QStringLiteral("テーブル定義"));
        QCOMPARE(w.tabReport->tabText(0), QStringLiteral("テーブル定義"));
        retype(w.txtName, QStringLiteral("rep&1"));
        QCOMPARE(w.tabReport->tabText(0), QStringLiteral("rep&&1"));   // "&" shown, no mnemonic
        QVERIFY(w.rdoOutputType->isEnabled());
        retype(w.txtBodyTop, QStringLiteral("5"));
        retype(w.txtBodyCount, QStringLiteral("2"));
        QAbstractButton *sheets = w.grpOutputType->button(1);
        QTest::mouseClick(sheets, Qt::LeftButton, {}, QPoint(6, sheets->height() / 2));   // on its circle
        QCOMPARE(w.grpOutputType->checkedId(), 1);

        TqxStringGrid *h = w.grdHeaderCol;
        QAction *add = w.gridActions[0][0], *del = w.gridActions[0][1], *up = w.gridActions[0][2];
        QVERIFY(!add->isEnabled());   // the append row alone
        typeRow(h, 1, QStringLiteral("0012"), QStringLiteral("3"), QStringLiteral("スキーマ"));
        QCOMPARE(h->RowCount(), 3);   // title, the row, the append row
        type(h, 0, 2, QStringLiteral("1"));    // a row without an item
        typeRow(h, 3, QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("テーブル名"));
        QCOMPARE(h->RowCount(), 5);
        QVERIFY(qxtest::clickCell(h, h->model()->index(3, 0)));
        QVERIFY(!add->isEnabled());   // on the append row
        // a row inserted above テーブル名, typed, moved to the top
        QVERIFY(qxtest::clickCell(h, h->model()->index(2, 0)));
        QCOMPARE(h->Row(), 3);
        click(w, add);
        QCOMPARE(h->RowCount(), 6);
        QCOMPARE(h->Row(), 3);
        QCOMPARE(row(h, 4), (QStringList{"2", "4", "テーブル名"}));
        typeRow(h, 3, QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("コメント"));
        QVERIFY(qxtest::clickCell(h, h->model()->index(2, 1)));
        click(w, up);
        QCOMPARE(h->Row(), 2);
        click(w, up);
        QCOMPARE(h->Row(), 1);
        QVERIFY(!up->isEnabled());
        QCOMPARE(row(h, 1), (QStringList{"7", "8", "コメント"}));
        // the row without an item deleted
        QCOMPARE(row(h, 3), (QStringList{"1", "", ""}));
        QVERIFY(qxtest::clickCell(h, h->model()->index(2, 0)));
        click(w, del);
        QCOMPARE(h->RowCount(), 5);
        typeRow(w.grdBodyCol1, 1, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("カラム名"));
        typeRow(w.grdBodyCol2, 1, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("制約・索引名"));
        QVERIFY(w.Changed());
        click(w, w.actOk);
        QVERIFY(!w.Changed());
        QCOMPARE(w.tabReport->tabText(0), QStringLiteral("rep&&1"));

        QFile f(xlsdef::fileOf(QStringLiteral("rep&1")));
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
        QCOMPARE(elements, (QStringList{"HEADER COMMENT 7 8", "HEADER SCHEMA 12 3", "HEADER TABLENAME 2 4",
                                        "BODY COLUMNNAME 1 2", "BODY2 CONSTNAME 1 1"}));

        // read back by the editor
        w.LoadReportList();
        QCOMPARE(w.tabReport->tabText(0), QStringLiteral("rep&&1"));
        QCOMPARE(w.txtName->text(), QStringLiteral("rep&1"));
        QCOMPARE(w.KindIndex(), 1);
        QCOMPARE(row(w.grdHeaderCol, 1), (QStringList{"7", "8", "コメント"}));
        QCOMPARE(row(w.grdHeaderCol, 2), (QStringList{"12", "3", "スキーマ"}));
        QCOMPARE(row(w.grdHeaderCol, 3), (QStringList{"2", "4", "テーブル名"}));
        QCOMPARE(row(w.grdHeaderCol, 4), (QStringList{"", "", ""}));
        QCOMPARE(w.grpOutputType->checkedId(), 1);
        QVERIFY(!w.Changed());

        // a second definition of the same kind gets the kind's name, which
        // no file has; one more of that name would get the next number
        click(w, w.actAdd);
        QCOMPARE(w.tabReport->tabText(1), QStringLiteral("新規"));
        QVERIFY(qxtest::pickShown(w.cmbDataType, QStringLiteral("テーブル定義")));
        QCOMPARE(w.txtName->text(), QStringLiteral("テーブル定義"));
        // the object list kind has no separate files or sheets
        QVERIFY(qxtest::pickShown(w.cmbDataType, QStringLiteral("オブジェクト一覧")));
        QVERIFY(!w.rdoOutputType->isEnabled());
    }

    // The editor's Alt+letters run its buttons wherever the focus is and
    // type nothing: Alt+A adds a definition, Alt+C in the name field and in
    // an open cell registers the definitions; neither gets the letter.
    void buttonsByAltLetters()
    {
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        show(w);
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : static_cast<QWidget *>(&w), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(w.tabReport->count(), 1);
        QVERIFY(qxtest::pickShown(w.cmbDataType, QStringLiteral("テーブル定義")));
        retype(w.txtBodyTop, QStringLiteral("5"));
        retype(w.txtBodyCount, QStringLiteral("2"));
        retype(w.txtName, QStringLiteral("rep1"));
        QTest::keyClick(w.txtName, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(w.txtName->text(), QStringLiteral("rep1"));
        QVERIFY2(!w.Changed(), qPrintable(messages.join(QLatin1Char('|'))));
        QVERIFY(QFile::exists(xlsdef::fileOf(QStringLiteral("rep1"))));

        TqxStringGrid *h = w.grdHeaderCol;
        typeRow(h, 1, QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("スキーマ"));
        QVERIFY(qxtest::clickCell(h, h->model()->index(0, 0)));
        QTRY_VERIFY(h->EditorMode() && h->InplaceEditor()->hasFocus());
        QTest::keyClick(h->InplaceEditor(), Qt::Key_C, Qt::AltModifier);
        QCOMPARE(row(h, 1), (QStringList{"12", "3", "スキーマ"}));
        QVERIFY2(!w.Changed(), qPrintable(messages.join(QLatin1Char('|'))));
        QFile f(xlsdef::fileOf(QStringLiteral("rep1")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&f));
        const QDomElement header = doc.documentElement().firstChildElement("XLSDEF").firstChildElement("HEADER");
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(header.attribute("NAME"), header.attribute("ROW"), header.attribute("COL")),
                 QStringLiteral("SCHEMA 12 3"));

        // Alt+A in the open cell: a second definition, the cell as it was
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(w.tabReport->count(), 2);
        QCOMPARE(w.tabReport->tabText(1), QStringLiteral("新規"));
        QCOMPARE(w.tabReport->tabText(0), QStringLiteral("rep1"));
    }

    // The item list of a table definition's header, opened by Alt+Down:
    // Home, Down, Down highlights its third item (スキーマ, コメント,
    // テーブル名), and Return takes it.
    void itemListHomeThenDowns()
    {
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        show(w);
        click(w, w.actAdd);
        QVERIFY(qxtest::pickShown(w.cmbDataType, QStringLiteral("テーブル定義")));
        TqxStringGrid *h = w.grdHeaderCol;
        QVERIFY(qxtest::clickCell(h, h->model()->index(0, 2)));
        QTRY_VERIFY(h->EditorMode() && h->InplaceEditor()->hasFocus());
        QTest::keyClick(h->InplaceEditor(), Qt::Key_Down, Qt::AltModifier);
        QListWidget *list = h->InplaceEditor()->PickListWidget();
        QTRY_VERIFY(list->isVisible());
        for (const Qt::Key k : {Qt::Key_Home, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
            QTest::keyClick(list, k);
        QTRY_VERIFY(!list->isVisible());
        QTest::keyClick(h->InplaceEditor(), Qt::Key_Return);
        QCOMPARE(h->Cells(2, 1), QStringLiteral("テーブル名"));
    }

    // A new definition's name proposal skips the names of the files there
    // are, in any letter case, and not the new tab's own caption.
    void proposedNameIsFree()
    {
        write(QStringLiteral("テーブル定義"), "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF BODYTOP=\"1\" BODYCOUNT=\"1\" "
                                             "TYPE=\"OBJECT\"/></QXDOC>");
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        show(w);
        click(w, w.actAdd);
        QVERIFY(qxtest::pickShown(w.cmbDataType, QStringLiteral("テーブル定義")));
        QCOMPARE(w.txtName->text(), QStringLiteral("テーブル定義1"));
        QCOMPARE(w.tabReport->tabText(1), QStringLiteral("テーブル定義1"));
        QVERIFY(qxtest::pickShown(w.cmbDataType, QStringLiteral("ビュー定義")));
        QCOMPARE(w.txtName->text(), QStringLiteral("テーブル定義1"));   // a name there is stays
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

    // Keys in a reopened definition: Tab from a header cell goes on to the
    // next grid (not back to 定義タイプ), so a Down typed next cannot switch
    // the kind; a switch of kind that would empty grids holding items is
    // asked first, No (the default, Return) keeps the kind and the items, Y
    // switches and empties them. A cell typed into and not yet confirmed is
    // an edit: 登録 is enabled and saves it.
    void keysKeepTheItems()
    {
        write(QStringLiteral("T"), "<QXDOC QXDOC-VERSION=\"2\"><XLSDEF XLSFILE=\"\" BODYTOP=\"3\" BODYCOUNT=\"1\" "
                                   "OUTPUTTYPE=\"0\" TYPE=\"TABLE\"><HEADER NAME=\"SCHEMA\" ROW=\"2\" COL=\"3\"/>"
                                   "<BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"1\"/></XLSDEF></QXDOC>");
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        show(w);
        TqxStringGrid *h = w.grdHeaderCol;
        QCOMPARE(row(h, 1), (QStringList{"2", "3", "スキーマ"}));
        QVERIFY(!w.Changed());
        // 行 typed, then Tab and Down
        type(h, 0, 1, QStringLiteral("1"));
        QVERIFY(h->InplaceEditor()->hasFocus());
        QTest::keyClick(h->InplaceEditor(), Qt::Key_Tab);
        QWidget *to = QApplication::focusWidget();
        QVERIFY2(to && to != w.cmbDataType, qPrintable(to ? to->objectName() : QString()));
        QVERIFY2(to == w.grdBodyCol1 || w.grdBodyCol1->isAncestorOf(to), qPrintable(to->objectName()));
        QTest::keyClick(to, Qt::Key_Down);
        QCOMPARE(w.KindIndex(), 1);
        QCOMPARE(row(h, 1), (QStringList{"1", "3", "スキーマ"}));
        QCOMPARE(row(w.grdBodyCol1, 1), (QStringList{"1", "1", "カラム名"}));

        // the kind switched by a key on its box: asked, Return answers No
        qxui::Dialogs::setResponder(nullptr);
        QStringList asked;
        QTimer *answering = answerBoxes(&w, Qt::Key_Return, &asked);
        w.cmbDataType->setFocus();
        QTest::keyClick(w.cmbDataType, Qt::Key_Down);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(w.KindIndex(), 1);
        QCOMPARE(row(h, 1), (QStringList{"1", "3", "スキーマ"}));
        QCOMPARE(row(w.grdBodyCol1, 1), (QStringList{"1", "1", "カラム名"}));
        delete answering;
        // Y switches the kind and empties the grids
        asked.clear();
        answering = answerBoxes(&w, Qt::Key_Y, &asked);
        QTest::keyClick(w.cmbDataType, Qt::Key_Down);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(w.KindIndex(), 2);
        QCOMPARE(row(h, 1), (QStringList{"", "", ""}));
        QCOMPARE(row(w.grdBodyCol1, 1), (QStringList{"", "", ""}));
        delete answering;
        // nothing saved yet: the file still holds the old definition
        qxui::Dialogs::setResponder([this](const qxui::DialogRequest &r) {
            messages << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
        w.LoadReportList();
        QCOMPARE(row(h, 1), (QStringList{"2", "3", "スキーマ"}));
        QVERIFY(!w.Changed());

        // 9 typed into 行 and left unconfirmed: 登録 is there and saves it
        qxtest::typeIntoCell(h, 0, 1, QStringLiteral("9"), false);
        QVERIFY(h->InplaceEditor()->hasFocus());
        QCOMPARE(h->InplaceEditor()->text(), QStringLiteral("9"));
        QVERIFY(w.Changed());
        click(w, w.actOk);
        QVERIFY(!w.Changed());
        QFile f(xlsdef::fileOf(QStringLiteral("T")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&f));
        const QDomElement header = doc.documentElement().firstChildElement("XLSDEF").firstChildElement("HEADER");
        QCOMPARE(header.attribute("NAME") + " " + header.attribute("ROW") + " " + header.attribute("COL"),
                 QStringLiteral("SCHEMA 9 3"));
    }

    // A cell that is no number is refused once its row names an item.
    void badCell()
    {
        TfrmXLSSetup w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.LoadReportList();
        show(w);
        click(w, w.actAdd);
        QVERIFY(qxtest::pickShown(w.cmbDataType, QStringLiteral("ビュー定義")));
        retype(w.txtBodyTop, QStringLiteral("1"));
        retype(w.txtBodyCount, QStringLiteral("1"));
        typeRow(w.grdBodyCol1, 1, QStringLiteral("1"), QStringLiteral("abc"), QStringLiteral("連番"));
        messages.clear();
        click(w, w.actOk);   // the check's abort is swallowed by the action
        QCOMPARE(messages, QStringList{"桁の指定が無効です。"});
        QVERIFY(xlsdef::names().isEmpty());
        QCOMPARE(w.grdBodyCol1->Col(), 1);
        QVERIFY(w.Changed());
    }
};

QX_TEST_MAIN(TestXlsDef)
#include "tst_xlsdef.moc"
