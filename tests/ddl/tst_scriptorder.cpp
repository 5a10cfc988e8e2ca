#include "qxtest.h"

#include "scriptorder.h"

#include <QSet>

// The order the script output writes a selection in: whatever depends on
// another object comes after it, objects free of each other keep the list's
// order, and a cycle (two tables whose foreign keys point at each other)
// still gives every object exactly once.
class TestScriptOrder : public QObject
{
    Q_OBJECT

    using Edges = QVector<QPair<int, int>>;

private slots:
    void order_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<Edges>("edges");   // (made first, made after)
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("nothing between them: list order") << 3 << Edges{} << QVector<int>{0, 1, 2};
        // a_view (0) over z_table (2): the table moves up, b (1) stays ahead
        QTest::newRow("view named before its table") << 3 << Edges{{2, 0}} << QVector<int>{1, 2, 0};
        // a_top (0) over m_view (1) over z_base (2)
        QTest::newRow("view over a view over a table") << 3 << Edges{{2, 1}, {1, 0}} << QVector<int>{2, 1, 0};
        // trigger (0) and rule (1) on table (3); the table's sequence (2)
        QTest::newRow("parts of a table after it, the table after its sequence")
            << 4 << Edges{{3, 0}, {3, 1}, {2, 3}} << QVector<int>{2, 3, 0, 1};
        QTest::newRow("an edge given twice and one to itself")
            << 2 << Edges{{1, 0}, {1, 0}, {0, 0}} << QVector<int>{1, 0};
        // 0 and 1 reference each other; 2 is free: the cycle is broken at its first member
        QTest::newRow("cycle") << 3 << Edges{{0, 1}, {1, 0}} << QVector<int>{2, 0, 1};
        QTest::newRow("cycle with a dependent behind it")
            << 4 << Edges{{0, 1}, {1, 0}, {1, 2}} << QVector<int>{3, 0, 1, 2};
        QTest::newRow("positions outside the list are no edges") << 2 << Edges{{5, 0}, {-1, 1}} << QVector<int>{0, 1};
    }
    void order()
    {
        QFETCH(int, count);
        QFETCH(Edges, edges);
        QFETCH(QVector<int>, expected);
        QCOMPARE(ddl::orderByDependencies(count, edges), expected);
    }
};

QX_TEST_MAIN(TestScriptOrder)
#include "tst_scriptorder.moc"
