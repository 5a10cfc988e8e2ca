#include "qxtest.h"

#include "editors/define/qxdefhelp.h"
#include "shell/forms/qxwinpos.h"
#include "core/qxsub.h"

#include <QMdiArea>
#include <QMdiSubWindow>

// Window places kept under the GUI key: a window inside the child-window
// area comes back with its frame where and as large as it was; a maximised
// one does not overwrite the place it had.
class TestWinPos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qxsubInitialize(); }

    void frameComesBack()
    {
        QMdiArea area;
        area.resize(1000, 800);
        area.show();
        auto *inner = new QWidget;
        QMdiSubWindow *sub = area.addSubWindow(inner);
        sub->show();
        sub->setGeometry(40, 30, 420, 310);
        SaveWindowPos(inner, QStringLiteral("WINPOS_TEST"));

        sub->showMaximized();
        SaveWindowPos(inner, QStringLiteral("WINPOS_TEST"));   // ignored
        sub->showNormal();
        sub->setGeometry(0, 0, 200, 150);

        auto *again = new QWidget;
        QMdiSubWindow *sub2 = area.addSubWindow(again);
        sub2->show();
        LoadWindowPos(again, QStringLiteral("WINPOS_TEST"));
        QCOMPARE(sub2->geometry(), QRect(40, 30, 420, 310));

        // the size-only helper reads the same frame size
        auto *third = new QWidget;
        QMdiSubWindow *sub3 = area.addSubWindow(third);
        sub3->show();
        qxdef::loadSize(third, QStringLiteral("WINPOS_TEST"));
        QCOMPARE(sub3->size(), QSize(420, 310));
    }
};

QX_TEST_MAIN(TestWinPos)
#include "tst_winpos.moc"
