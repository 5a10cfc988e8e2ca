#include "qxtestpeer.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"

#include <QComboBox>
#include <QToolBar>
#include <QToolButton>

// Two sessions on the real server whose lists hold different numbers of
// objects: the one status bar always counts the list the user has in front,
// whichever way it came there and whichever list changed last.
class TestStatusCount : public QObject
{
    Q_OBJECT

    QString dbA, dbB;

    static QString countText(int n) { return QString::number(n) + QStringLiteral("個のオブジェクトがあります。"); }
    static QToolButton *taskButton(TfrmMain &main, TfrmObject *s)
    {
        for (QToolButton *b : main.tolTask->findChildren<QToolButton *>())
            if (b->property("qxForm").value<QObject *>() == s)
                return b;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        dbA = qxtest::createDatabase(QStringLiteral("stsa"));
        dbB = qxtest::createDatabase(QStringLiteral("stsb"));
        QString tables;
        for (int i = 0; i < 7; ++i)
            tables += QStringLiteral("CREATE TABLE t%1(id int);").arg(i);
        qxtest::execOn(dbA, tables);
        qxtest::execOn(dbB, QStringLiteral("CREATE TABLE only_one(id int)"));
    }

    void countOfTheListInFront()
    {
        TfrmMain main;
        main.resize(1000, 760);
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        auto *a = new TfrmObject(&main, p.host, p.port, dbA, QStringLiteral("public"), p.user, p.password);
        qxtest::showNode(a, {QStringLiteral("public")});
        auto *b = new TfrmObject(&main, p.host, p.port, dbB, QStringLiteral("public"), p.user, p.password);
        qxtest::showNode(b, {QStringLiteral("public")});
        const int nA = a->lstObject->ItemCount(), nB = b->lstObject->ItemCount();
        QVERIFY2(nA >= 7 && nA != nB && nB >= 1, qPrintable(QStringLiteral("%1 / %2").arg(nA).arg(nB)));
        const auto shown = [&main] { return main.stsMain->PanelText(2); };
        QTRY_COMPARE_WITH_TIMEOUT(shown(), countText(nB), 5000);

        // the first session's window brought to the front by its task button
        QToolButton *taskA = taskButton(main, a), *taskB = taskButton(main, b);
        QVERIFY(taskA && taskB);
        QTest::mouseClick(taskA, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(main.CurrentForm(), a, 5000);
        QCOMPARE(shown(), countText(nA));

        // the other session's list read again behind it: the count stays
        qxtest::showNode(b, {QStringLiteral("public")});
        QCOMPARE(b->lstObject->ItemCount(), nB);
        QCOMPARE(main.CurrentForm(), a);
        QCOMPARE(shown(), countText(nA));

        // back and forth by the session box's keys
        main.cmbDBName->setFocus();
        QTest::keyClick(main.cmbDBName, Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(main.CurrentForm(), b, 5000);
        QCOMPARE(shown(), countText(nB));
        QTest::keyClick(main.cmbDBName, Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(main.CurrentForm(), a, 5000);
        QCOMPARE(shown(), countText(nA));

        // and by the task button again
        QTest::mouseClick(taskB, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(main.CurrentForm(), b, 5000);
        QCOMPARE(shown(), countText(nB));

        qxtest::closeSession(b);
        qxtest::closeSession(a);
    }
};

QX_TEST_MAIN(TestStatusCount)
#include "tst_statuscount.moc"
