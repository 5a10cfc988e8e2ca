#include "qxtest.h"
#include "qxgridinput.h"
#include "qxtestpeer.h"

#include "editors/define/qxwherepanel.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/editor/qxsub_reserve.h"

#include <QClipboard>
#include <QToolButton>

// The condition panel of the data page: the SELECT it builds from the grid,
// the free condition and its history, and the sort cells.
class TestWherePanel : public QObject
{
    Q_OBJECT

    // Rows: a (integer), b (character varying), c (integer).
    static std::unique_ptr<TqxWherePanel> panel()
    {
        auto p = std::make_unique<TqxWherePanel>();
        p->SetObject(QStringLiteral("s"), QStringLiteral("t"));
        p->SetColumns({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                      {QStringLiteral("integer"), QStringLiteral("character varying"), QStringLiteral("integer")});
        show(p.get());
        return p;
    }
    static void show(TqxWherePanel *p)
    {
        p->resize(1200, 320);
        p->show();
        QVERIFY(qxtest::makeActive(p));
    }
    // Types "row,col=text" entries into the grid's cells the user's way: a
    // click on the cell, the keys, Enter.
    static void typeCells(TqxWherePanel *p, const QStringList &cells)
    {
        for (const QString &c : cells) {
            const int comma = c.indexOf(QLatin1Char(',')), eq = c.indexOf(QLatin1Char('='));
            qxtest::typeIntoCell(p->grdWhere, c.mid(comma + 1, eq - comma - 1).toInt(), c.left(comma).toInt(), c.mid(eq + 1));
        }
    }
    static void typeFree(TqxWherePanel *p, const QString &text)
    {
        QLineEdit *e = p->cmbWhere->lineEdit();
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }

private slots:
    void initTestCase() { qxsubInitialize(); }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // cells: "row,col=text" entries; the fields list a and b
    void dataSQL_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("freeText");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("SELECT \"a\", \"b\" FROM \"s\".\"t\"");
        QTest::newRow("nothing") << QStringList() << QString() << head;
        QTest::newRow("between") << QStringList{QStringLiteral("1,3=1"), QStringLiteral("1,4=9")} << QString()
                                 << head + QStringLiteral(" WHERE \"a\" BETWEEN 1 AND 9 ");
        QTest::newRow("lower bound alone") << QStringList{QStringLiteral("1,3=1")} << QString()
                                           << head + QStringLiteral(" WHERE \"a\" >= 1 ");
        QTest::newRow("upper bound alone") << QStringList{QStringLiteral("3,4=5")} << QString()
                                           << head + QStringLiteral(" WHERE \"c\" <= 5 ");
        QTest::newRow("equal, not equal, two rows")
            << QStringList{QStringLiteral("1,1=2"), QStringLiteral("3,2=4")} << QString()
            << head + QStringLiteral(" WHERE \"a\" = 2 AND \"c\" <> 4 ");
        QTest::newRow("LIKE as typed on an integer row") << QStringList{QStringLiteral("1,5=x")} << QString()
                                                        << head + QStringLiteral(" WHERE \"a\" LIKE x ");
        QTest::newRow("free condition alone") << QStringList() << QStringLiteral("a > 3")
                                              << head + QStringLiteral(" WHERE a > 3");
        QTest::newRow("grid and free condition") << QStringList{QStringLiteral("1,1=2")} << QStringLiteral("c is null")
                                                 << head + QStringLiteral(" WHERE \"a\" = 2  AND c is null");
        QTest::newRow("sort cells") << QStringList{QStringLiteral("1,6=2"), QStringLiteral("2,6=1 desc")} << QString()
                                    << head + QStringLiteral(" ORDER BY \"b\" DESC,\"a\"");
        QTest::newRow("DESC alone sorts first") << QStringList{QStringLiteral("1,6=1"), QStringLiteral("3,6=DESC")}
                                                << QString() << head + QStringLiteral(" ORDER BY \"c\" DESC,\"a\"");
    }
    void dataSQL()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, freeText);
        QFETCH(QString, expected);
        auto p = panel();
        typeCells(p.get(), cells);
        typeFree(p.get(), freeText);
        QCOMPARE(p->GetDataSQL({QStringLiteral("a"), QStringLiteral("b")}), expected);
    }

    // The sort cells are rewritten with their place; a column whose name
    // needs quoting is quoted as a whole.
    void sortCellsRewritten()
    {
        auto p = std::make_unique<TqxWherePanel>();
        p->SetObject(QStringLiteral("s"), QStringLiteral("t"));
        p->SetColumns({QStringLiteral("x"), QStringLiteral("Mixed \"q\"")}, {QStringLiteral("integer"), QStringLiteral("integer")});
        show(p.get());
        typeCells(p.get(), {QStringLiteral("1,6=7"), QStringLiteral("2,6= 3 Desc ")});
        QCOMPARE(p->GetDataSQL({}), QStringLiteral("SELECT * FROM \"s\".\"t\" ORDER BY \"Mixed \"\"q\"\"\" DESC,\"x\""));
        QCOMPARE(p->grdWhere->Cells(6, 1), QStringLiteral("2"));
        QCOMPARE(p->grdWhere->Cells(6, 2), QStringLiteral("1 DESC"));
    }

    // A sort cell with anything but a place number and ASC/DESC is refused
    // with a message; nothing is built and the free condition is not kept.
    void sortCellRefused_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::newRow("a word") << QStringLiteral("x");
        QTest::newRow("SQL after the number") << QStringLiteral("1; DROP TABLE t");
        QTest::newRow("expression") << QStringLiteral("1 desc, random()");
    }
    void sortCellRefused()
    {
        QFETCH(QString, cell);
        auto p = panel();
        p->SetObject(QStringLiteral("refused"), QStringLiteral("t"));
        typeCells(p.get(), {QStringLiteral("2,6=") + cell});
        typeFree(p.get(), QStringLiteral("a = 1"));
        QStringList shown;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            shown << q.text;
            return qxui::DialogAnswer();
        });
        QVERIFY_THROWS_EXCEPTION(qxui::EAbort, p->GetDataSQL({}));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(p->cmbWhere->count(), 0);
        QStringList history;
        LoadWhereList(QStringLiteral("refused"), QStringLiteral("t"), history);
        QVERIFY(history.isEmpty());
    }

    void rowLimitZeroRefused()
    {
        auto p = panel();
        p->txtRecord->setText(QStringLiteral("0"));
        QStringList shown;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            shown << q.text;
            return qxui::DialogAnswer();
        });
        QVERIFY_THROWS_EXCEPTION(qxui::EAbort, p->GetDataSQL({}));
        QCOMPARE(shown, QStringList{QStringLiteral("表示件数には1以上の整数を入力して下さい。")});
    }

    // A condition typed again moves to the top instead of appearing twice;
    // 20 are kept, in the file too, and a new panel offers them.
    void freeConditionHistory()
    {
        {
            auto p = std::make_unique<TqxWherePanel>();
            p->SetObject(QStringLiteral("h"), QStringLiteral("t"));
            for (int i = 1; i <= 22; ++i) {
                p->cmbWhere->setCurrentText(QStringLiteral("a = %1").arg(i));
                p->GetDataSQL({});
            }
            p->cmbWhere->setCurrentText(QStringLiteral("a = 10"));
            p->GetDataSQL({});
            QCOMPARE(p->cmbWhere->count(), 20);
            QCOMPARE(p->cmbWhere->itemText(0), QStringLiteral("a = 10"));
            QCOMPARE(p->cmbWhere->itemText(1), QStringLiteral("a = 22"));
            QCOMPARE(p->cmbWhere->itemText(19), QStringLiteral("a = 3"));
        }
        auto again = std::make_unique<TqxWherePanel>();
        again->SetObject(QStringLiteral("h"), QStringLiteral("t"));
        QCOMPARE(again->cmbWhere->count(), 20);
        QCOMPARE(again->cmbWhere->itemText(0), QStringLiteral("a = 10"));
        QCOMPARE(again->cmbWhere->findText(QStringLiteral("a = 10")), 0);
    }

    // Kept entries come back by column name at the next load; character
    // columns get their values quoted, LIKE without wildcard gets "%" both
    // sides; an integer column stays as typed.
    void keptAndQuotedOnReload()
    {
        auto p = panel();
        typeCells(p.get(), {QStringLiteral("2,1=abc"), QStringLiteral("2,5=ab"), QStringLiteral("2,3='x'"),
                            QStringLiteral("1,1=5"), QStringLiteral("3,5=a_c")});
        // reload with b moved first and c gone
        p->SetColumns({QStringLiteral("b"), QStringLiteral("a")}, {QStringLiteral("character varying"), QStringLiteral("integer")});
        QCOMPARE(p->grdWhere->RowCount(), 3);
        QCOMPARE(p->grdWhere->Cells(0, 1), QStringLiteral("b"));
        QCOMPARE(p->grdWhere->Cells(1, 1), QStringLiteral("'abc'"));
        QCOMPARE(p->grdWhere->Cells(5, 1), QStringLiteral("'%ab%'"));
        QCOMPARE(p->grdWhere->Cells(3, 1), QStringLiteral("'x'"));
        QCOMPARE(p->grdWhere->Cells(1, 2), QStringLiteral("5"));
        p->SetColumns({QStringLiteral("c")}, {QStringLiteral("varchar")});
        QCOMPARE(p->grdWhere->Cells(5, 1), QString());   // c's entry was dropped with its row
        typeCells(p.get(), {QStringLiteral("1,5=a_c")});
        p->SetColumns({QStringLiteral("c")}, {QStringLiteral("varchar")});
        QCOMPARE(p->grdWhere->Cells(5, 1), QStringLiteral("'a_c'"));
    }

    // The buttons, clicked: the clipboard button puts the SELECT there,
    // with the value still being typed into its cell (the buttons take no
    // focus from it); clear asks and empties the value and sort cells.
    void buttons()
    {
        auto p = panel();
        p->OnShowFields = [] { return QStringList{QStringLiteral("a")}; };
        typeCells(p.get(), {QStringLiteral("3,6=1")});
        qxtest::typeIntoCell(p->grdWhere, 1, 1, QStringLiteral("1"), false);
        {
            qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_Return)});
            QTest::mouseClick(p->btnExecSQL, Qt::LeftButton);
            QCOMPARE(keys.texts.size(), 1);
        }
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("SELECT \"a\" FROM \"s\".\"t\" WHERE \"a\" = 1  ORDER BY \"c\""));
        {
            qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_Y)});
            QTest::mouseClick(p->btnGrdWhereClear, Qt::LeftButton);
            QCOMPARE(keys.texts, QStringList{QStringLiteral("抽出条件・ソート順をクリアしますか？")});
        }
        QCOMPARE(p->grdWhere->Cells(1, 1), QString());
        QCOMPARE(p->grdWhere->Cells(6, 3), QString());
        QCOMPARE(p->grdWhere->Cells(0, 1), QStringLiteral("a"));
        QTest::mouseClick(p->btnWhere, Qt::LeftButton);
        QVERIFY(p->grdWhere->isHidden());
    }

    // Each condition cell takes the keys typed after the user reaches it
    // (a click, a double click, Down from the row above), and Enter keeps
    // them; the column names stay.
    void cellsTakeTyping_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("how");
        for (int c = 1; c <= 6; ++c)
            for (const char *how : {"click", "double click", "Down"})
                QTest::newRow(qPrintable(QStringLiteral("column %1, %2").arg(c).arg(QLatin1String(how)))) << c << how;
    }
    void cellsTakeTyping()
    {
        QFETCH(int, col);
        QFETCH(QString, how);
        auto p = panel();
        TqxStringGrid *g = p->grdWhere;
        const QModelIndex at = g->model()->index(2 - g->FixedRows(), col - g->FixedCols());
        if (how == QLatin1String("double click")) {
            QVERIFY(qxtest::doubleClickCell(g, at));
        } else if (how == QLatin1String("Down")) {
            QVERIFY(qxtest::clickCell(g, g->model()->index(1 - g->FixedRows(), col - g->FixedCols())));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(g->Row(), 2);
        } else {
            QVERIFY(qxtest::clickCell(g, at));
        }
        QVERIFY(g->EditorMode());
        QWidget *typing = QApplication::focusWidget();
        QCOMPARE(typing, static_cast<QWidget *>(g->InplaceEditor()));
        QTest::keyClicks(typing, QStringLiteral("7"));
        QTest::keyClick(typing, Qt::Key_Return);
        QCOMPARE(g->Cells(col, 2), QStringLiteral("7"));
        QCOMPARE(g->Cells(0, 2), QStringLiteral("b"));
    }
};

QX_TEST_MAIN(TestWherePanel)
#include "tst_wherepanel.moc"
