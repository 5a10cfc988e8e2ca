/*
 * These tests drive a TfrmMain and its work-space strip from outside, through public actions, key
 * clicks and popup updates. The first two put entries in the global WorkSpaceList, save them, fill
 * the strip with ShowWorkSpace, and catch what it opens through a callback registered for tables.
 * The third needs no server: it writes a layout from one window, reads the registry values, and
 * checks that new windows start from them. WorkSpaceList, the saved store and the registered
 * callback outlive a single window, so each session test sets its own entries and ends by
 * registering nullptr.
 */
#include "qxtest.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "core/options/qxreg.h"
#include "core/qxsub.h"

#include <QAction>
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
        // The TOpenMode as an int, so it compares directly with int(omSource).
        int mode;
    };
    // Qt Test runs the slots on one object, so records carry over from one test to the next unless
    // cleared.
    QList<Opened> opened;

private slots:
    void stripFollowsSessionAndOpens()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        const QString db = qxtest::createDatabase(QStringLiteral("wsstrip"));
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.\"Orders\"(id int primary key)"));
        // The callback stands in for a real editor: it records the request and returns nullptr, so
        // no object window is built. It captures this, and is replaced by nullptr at the end of
        // the test.
        RegisterOpenObject(ObjectKind::Table, [this](TfrmObject *, const QString &schema, const QString &name, TOpenMode mode,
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
        // The fifth field ties an entry to a session by its caption. The label 注文 differs from the
        // table name Orders, so the checks below can tell the text shown from the name that is
        // opened.
        WorkSpaceList << TqxWorkSpace{ObjectKind::Table, QStringLiteral("注文"), QStringLiteral("public"), QStringLiteral("Orders"),
                                      s->SessionCaption(), 0, QString()}
                      << TqxWorkSpace{ObjectKind::Table, QStringLiteral("other"), QStringLiteral("public"), QStringLiteral("t"),
                                      QStringLiteral("bob @ x/y:1"), 0, QString()};
        SaveWorkSpace();
        main.ShowWorkSpace(nullptr);
        QCOMPARE(main.lstWorkSpace->ItemCount(), 1);
        QCOMPARE(main.lstWorkSpace->Item(0)->Caption(), QStringLiteral("注文"));

        // The menu action works on the selection. The strip holds one row here, so exactly one
        // open is expected.
        main.lstWorkSpace->selectAll();
        main.mnuWorkSpaceOpenSource->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).name, QStringLiteral("Orders"));
        QCOMPARE(opened.at(0).schema, QStringLiteral("public"));
        QCOMPARE(opened.at(0).mode, int(omSource));

        // Brings the menu states up to date before they are read. For a table entry, opening data
        // is enabled and executing is not.
        main.popWorkSpacePopup();
        QVERIFY(main.mnuWorkSpaceOpenData->isEnabled());
        QVERIFY(!main.mnuWorkSpaceExec->isEnabled());

        main.SetWorkSpaceAlign(Qt::LeftDockWidgetArea);
        QCOMPARE(main.dockWidgetArea(main.splWorkSpace), Qt::LeftDockWidgetArea);

        // Closing the session takes its entry off the strip, not out of the store.
        s->close();
        // Delivers pending deferred deletions now, since no event loop runs between these lines.
        // The session pointer must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main.lstWorkSpace->ItemCount(), 0);
        // Reads the entries back from the store, so the count of 2 covers what was saved as well
        // as what is in memory.
        LoadWorkSpace();
        QCOMPARE(WorkSpaceList.size(), 2);
        RegisterOpenObject(ObjectKind::Table, nullptr);
    }

    // Keys, check marks and the refresh after a delete: the strip shows what
    // the store holds.
    void keysMarksAndDelete()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        const QString db = qxtest::createDatabase(QStringLiteral("wskeys"));
        // The size check after the Return key expects 1, so records of an earlier test must go
        // first.
        opened.clear();
        RegisterOpenObject(ObjectKind::Table, [this](TfrmObject *, const QString &schema, const QString &name, TOpenMode mode,
                                      int, int, const QString &) -> QWidget * {
            opened << Opened{45, schema, name, int(mode)};
            return nullptr;
        });
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        WorkSpaceList.clear();
        // No tables a, b and c exist in the new database; the entries are enough because the
        // callback only records names.
        for (const char *t : {"a", "b", "c"})
            WorkSpaceList << TqxWorkSpace{ObjectKind::Table, QString::fromLatin1(t), QStringLiteral("public"),
                                          QString::fromLatin1(t), s->SessionCaption(), 0, QString()};
        SaveWorkSpace();
        main.ShowWorkSpace(nullptr);
        QCOMPARE(main.lstWorkSpace->ItemCount(), 3);

        // Clears first so that exactly one row is selected; otherwise an open or delete could also
        // take a row left selected before.
        const auto selectRow = [&](int i) {
            main.lstWorkSpace->clearSelection();
            main.lstWorkSpace->Item(i)->setSelected(true);
        };
        selectRow(0);
        QTest::keyClick(main.lstWorkSpace, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).name, QStringLiteral("a"));

        // Delete, by key and by menu: store and strip agree, no question.
        selectRow(1);
        QTest::keyClick(main.lstWorkSpace, Qt::Key_Delete);
        QCOMPARE(main.lstWorkSpace->ItemCount(), 2);
        // Rows a, b, c lost b to the key, leaving a, c. Row 0 is therefore a, and deleting it
        // leaves c.
        selectRow(0);
        main.mnuWorkSpaceDelete->trigger();
        QCOMPARE(main.lstWorkSpace->ItemCount(), 1);
        QCOMPARE(main.lstWorkSpace->Item(0)->Caption(), QStringLiteral("c"));
        LoadWorkSpace();
        QCOMPARE(WorkSpaceList.size(), 1);

        // The check marks show the view and the placement.
        main.mnuWorkSpaceList->trigger();
        // The check marks are read only after this call, which is repeated after every change of
        // view or placement.
        main.popWorkSpacePopup();
        QVERIFY(main.mnuWorkSpaceList->isChecked());
        QVERIFY(!main.mnuWorkSpaceIcon->isChecked());
        QVERIFY(!main.lstWorkSpace->isHeaderHidden());
        main.mnuWorkSpaceIcon->trigger();
        main.popWorkSpacePopup();
        QVERIFY(main.mnuWorkSpaceIcon->isChecked());
        QVERIFY(!main.mnuWorkSpaceList->isChecked());
        main.SetWorkSpaceAlign(Qt::RightDockWidgetArea);
        main.popWorkSpacePopup();
        QVERIFY(main.mnuWorkSpaceRight->isChecked());
        QVERIFY(!main.mnuWorkSpaceBottom->isChecked());
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegisterOpenObject(ObjectKind::Table, nullptr);
    }

    // Visibility, view style, placement and size are kept under GUI\MAIN.
    void layoutValues()
    {
        const QString key = qxRegistryKey + QStringLiteral("\\GUI\\MAIN");
        {
            // The inner block destroys this window before the registry is read and before the next
            // window is built.
            TfrmMain main;
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            main.SetWorkSpaceAlign(Qt::LeftDockWidgetArea);
            main.SetWorkSpaceStyle(3);
            main.SaveLayout();
        }
        {
            TqxRegistry reg;
            QVERIFY(reg.OpenKeyReadOnly(key));
            // The stored number is not the Qt enum value: left is kept as 3 and top as 1, while
            // Qt::LeftDockWidgetArea is 1 and Qt::TopDockWidgetArea is 4. The default of -1 makes
            // a missing value fail the check.
            QCOMPARE(reg.GetInteger(QStringLiteral("WorkSpaceAlign"), -1), 3);
            QCOMPARE(reg.GetInteger(QStringLiteral("WorkSpaceStyle"), -1), 3);
            // The default is the opposite of the expected value, so a missing entry cannot pass as
            // true.
            QCOMPARE(reg.GetBool(QStringLiteral("WorkSpace"), false), true);
            QVERIFY(reg.GetInteger(QStringLiteral("WorkSpaceSize"), -1) > 0);
            reg.CloseKey();
        }
        {
            // Neither show nor a load call comes before the checks, so the constructor alone has
            // to restore the layout.
            TfrmMain main;
            QCOMPARE(main.dockWidgetArea(main.splWorkSpace), Qt::LeftDockWidgetArea);
            QCOMPARE(main.WorkSpaceStyle(), 3);
        }
        {
            // Hidden, at the top, as icons.
            TqxRegistry reg;
            QVERIFY(reg.OpenKey(key, true));
            // Written after the previous window is gone and before the next is constructed,
            // because the values are picked up during construction.
            reg.WriteBool(QStringLiteral("WorkSpace"), false);
            reg.WriteInteger(QStringLiteral("WorkSpaceAlign"), 1);
            reg.WriteInteger(QStringLiteral("WorkSpaceStyle"), 0);
            reg.CloseKey();
        }
        TfrmMain main;
        // This window is never shown, so isVisible() would be false whatever was stored;
        // isHidden() does not depend on the window being shown.
        QVERIFY(main.splWorkSpace->isHidden());
        QVERIFY(!main.mnuWorkSpace->isChecked());
        QCOMPARE(main.dockWidgetArea(main.splWorkSpace), Qt::TopDockWidgetArea);
        QCOMPARE(main.WorkSpaceStyle(), 0);
        // Style 0 is the icon view, which has no header; the list view in the test above shows
        // one.
        QVERIFY(main.lstWorkSpace->isHeaderHidden());
    }
};

QX_TEST_MAIN(TestWorkSpaceStrip)
#include "tst_workspacestrip.moc"
