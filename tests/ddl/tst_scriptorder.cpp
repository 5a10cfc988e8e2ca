#include "qxtest.h"

#include "ddl/scriptorder.h"

#include <QSet>

Q_DECLARE_METATYPE(ddl::DependencyEdge)
Q_DECLARE_METATYPE(QVector<ObjectKind::Code>)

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

    // Foreign keys may be given up to break a cycle (they are added after
    // both tables); nothing else may.
    void orderWithKeys_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<ddl::DependencyEdge>>("edges");
        QTest::addColumn<QVector<int>>("expected");
        // a_view (0) over c_two (2); b_one (1) and c_two reference each other:
        // the cycle is broken at b_one, whose only wait is a key, not at the view
        QTest::newRow("key cycle behind a view")
            << 3 << QVector<ddl::DependencyEdge>{{2, 0, QString()}, {1, 2, QStringLiteral("c_to_b")}, {2, 1, QStringLiteral("b_to_c")}}
            << QVector<int>{1, 2, 0};
        // the same pair held by a key and by a column's type: the type holds
        QTest::newRow("a key beside a harder edge")
            << 2 << QVector<ddl::DependencyEdge>{{1, 0, QStringLiteral("k")}, {1, 0, QString()}, {0, 1, QStringLiteral("j")}}
            << QVector<int>{1, 0};
        // a base type (0) after its input function (1), which needs only its shell
        QTest::newRow("shell edges are no edges")
            << 2 << QVector<ddl::DependencyEdge>{{0, 1, QString(), true}, {1, 0, QString()}} << QVector<int>{1, 0};
    }
    void orderWithKeys()
    {
        QFETCH(int, count);
        QFETCH(QVector<ddl::DependencyEdge>, edges);
        QFETCH(QVector<int>, expected);
        QCOMPARE(ddl::orderByDependencies(count, edges), expected);
    }

    // With the rows, what checks or acts on them (triggers, rules, foreign
    // keys and constraints never validated, as objects of their own) comes
    // after every table, however early its own dependencies let it go.
    void sections_data()
    {
        QTest::addColumn<QVector<ObjectKind::Code>>("codes");
        QTest::addColumn<QVector<bool>>("keyOrNotValid");   // of the constraints
        QTest::addColumn<Edges>("edges");
        QTest::addColumn<QVector<int>>("expected");
        using K = QVector<ObjectKind::Code>;
        const QVector<bool> none(4, false);
        // a_table (0), its trigger (1), b_table (2): the trigger after b
        QTest::newRow("a trigger after every table, not only its own")
            << K{ObjectKind::Table, ObjectKind::Trigger, ObjectKind::Table} << none << Edges{{0, 1}}
            << QVector<int>{0, 2, 1};
        // a rule on z (2) named first, a view over z (1) stays with the tables
        QTest::newRow("a rule last, a view ahead")
            << K{ObjectKind::Rule, ObjectKind::View, ObjectKind::Table} << none << Edges{{2, 0}, {2, 1}}
            << QVector<int>{2, 1, 0};
        // constraints of their own: a foreign key (0) goes last, a checked
        // key (1) stays where its table lets it; the trigger (3) on b (2)
        // after the key that came first in the list
        QTest::newRow("a foreign key of its own last, a checked key ahead")
            << K{ObjectKind::Constraint, ObjectKind::Constraint, ObjectKind::Table, ObjectKind::Trigger}
            << QVector<bool>{true, false, false, false} << Edges{{2, 1}, {2, 3}} << QVector<int>{2, 1, 0, 3};
        QTest::newRow("a constraint never validated last")
            << K{ObjectKind::Constraint, ObjectKind::Table} << QVector<bool>{true, false} << Edges{}
            << QVector<int>{1, 0};
        QTest::newRow("nothing that acts on rows: the dependency order")
            << K{ObjectKind::View, ObjectKind::Table, ObjectKind::Sequence} << none << Edges{{1, 0}, {2, 1}}
            << QVector<int>{2, 1, 0};
    }
    void sections()
    {
        QFETCH(QVector<ObjectKind::Code>, codes);
        QFETCH(QVector<bool>, keyOrNotValid);
        QFETCH(Edges, edges);
        QFETCH(QVector<int>, expected);
        QVector<bool> last;
        for (int i = 0; i < codes.size(); ++i)
            last << ddl::checksOrActsOnRows(codes.at(i), keyOrNotValid.at(i));
        QCOMPARE(ddl::orderInSections(ddl::orderByDependencies(int(codes.size()), edges), last), expected);
    }
};

QX_TEST_MAIN(TestScriptOrder)
#include "tst_scriptorder.moc"
