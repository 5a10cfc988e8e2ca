#include "qxclick.h"
#include "qxtest.h"

#include <QHeaderView>
#include <QListWidget>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>

// A row far below what a short list shows is clicked where the user clicks
// it: scrolled to first, whatever the height of a row on this machine.
class TestQxClick : public QObject
{
    Q_OBJECT

    // A list of `rows` lines in a viewport a few lines high.
    static void fill(QListWidget &list, int rows)
    {
        for (int i = 0; i < rows; ++i)
            list.addItem(QStringLiteral("line %1").arg(i));
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.resize(160, 4 * list.sizeHintForRow(0) + 2 * list.frameWidth());
        list.show();
    }

private slots:
    void rowsBelowTheViewAreScrolledToAndClicked_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 0;
        QTest::newRow("below the view") << 150;
        QTest::newRow("last") << 199;
    }
    void rowsBelowTheViewAreScrolledToAndClicked()
    {
        QFETCH(int, row);
        QListWidget list;
        fill(list, 200);
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(qxtest::clickItem(&list, list.item(row)));
        QCOMPARE(list.selectedItems(), QList<QListWidgetItem *>{list.item(row)});
        // and back up to another with Ctrl held: both are chosen
        QVERIFY(qxtest::clickItem(&list, list.item(100), Qt::ControlModifier));
        QCOMPARE(list.selectedItems().size(), 2);
        QVERIFY(list.item(100)->isSelected() && list.item(row)->isSelected());
    }

    // A double click reaches the view as one: the row is activated once.
    void doubleClickActivatesTheRow()
    {
        QListWidget list;
        fill(list, 50);
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QList<int> activated;
        connect(&list, &QListWidget::itemDoubleClicked, &list,
                [&](QListWidgetItem *item) { activated << list.row(item); });
        QVERIFY(qxtest::doubleClickItem(&list, list.item(40)));
        QCOMPARE(activated, QList<int>{40});
    }

    // A row indicator of a grid below the view: the grid scrolls to it.
    void headerSectionBelowTheView()
    {
        QStandardItemModel model(100, 3);
        QTableView grid;
        grid.setModel(&model);
        grid.resize(300, 150);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(qxtest::clickSection(grid.verticalHeader(), 80));
        QVERIFY(grid.selectionModel()->isRowSelected(80, QModelIndex()));
    }

    // A row that is not there to click fails, and says so; no click lands.
    void rowsThatCannotBeShownAreRefused()
    {
        QListWidget list;
        fill(list, 10);
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.item(5)->setHidden(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not on view"));
        QVERIFY(!qxtest::clickItem(&list, list.item(5)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no such cell"));
        QVERIFY(!qxtest::clickCell(&list, QModelIndex()));
        QVERIFY(list.selectedItems().isEmpty());
    }
};

QX_TEST_MAIN(TestQxClick)
#include "tst_qxclick.moc"
