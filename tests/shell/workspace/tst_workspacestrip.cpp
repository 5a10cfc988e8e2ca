#include "qxtest.h"

#include "fmain.h"
#include "fobject.h"
#include "qxcomctrls.h"
#include "qxsub.h"

#include <QDockWidget>

// The main window's work-space strip with a real session: entries show while
// their session is open, open through the session's dispatch, and the strip
// can be placed at each edge.
class TestWorkSpaceStrip : public QObject
{
    Q_OBJECT

    struct Opened {
        int type;
        QString schema, name;
        int mode;
    };
    QList<Opened> opened;

private slots:
    void stripFollowsSessionAndOpens()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        const QString db = qxtest::createDatabase(QStringLiteral("wsstrip"));
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.\"Orders\"(id int primary key)"));
        RegisterOpenObject(45, [this](TfrmObject *, const QString &schema, const QString &name, TOpenMode mode,
                                      int, int, const QString &) -> QWidget * {
            opened << Opened{45, schema, name, int(mode)};
            return nullptr;
        });

        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);

        // An entry of this session and one of a session that is not open.
        WorkSpaceList.clear();
        WorkSpaceList << TqxWorkSpace{45, QStringLiteral("注文"), QStringLiteral("public"), QStringLiteral("Orders"),
                                      s->SessionCaption(), 0, QString()}
                      << TqxWorkSpace{45, QStringLiteral("other"), QStringLiteral("public"), QStringLiteral("t"),
                                      QStringLiteral("bob @ x/y:1"), 0, QString()};
        SaveWorkSpace();
        main.ShowWorkSpace(nullptr);
        QCOMPARE(main.lstWorkSpace->ItemCount(), 1);
        QCOMPARE(main.lstWorkSpace->Item(0)->Caption(), QStringLiteral("注文"));

        main.lstWorkSpace->selectAll();
        main.mnuWorkSpaceOpenSource->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).name, QStringLiteral("Orders"));
        QCOMPARE(opened.at(0).schema, QStringLiteral("public"));
        QCOMPARE(opened.at(0).mode, int(omSource));

        main.popWorkSpacePopup();
        QVERIFY(main.mnuWorkSpaceOpenData->isEnabled());
        QVERIFY(!main.mnuWorkSpaceExec->isEnabled());

        main.SetWorkSpaceAlign(Qt::LeftDockWidgetArea);
        QCOMPARE(main.dockWidgetArea(main.splWorkSpace), Qt::LeftDockWidgetArea);

        // Closing the session takes its entry off the strip, not out of the store.
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main.lstWorkSpace->ItemCount(), 0);
        LoadWorkSpace();
        QCOMPARE(WorkSpaceList.size(), 2);
    }
};

QX_TEST_MAIN(TestWorkSpaceStrip)
#include "tst_workspacestrip.moc"
