// The table window's column grid under the mouse: a right click leaves the
// key (主キー) and 必須 boxes as they were, a left click toggles one, and
// compiled, the server holds what the left click alone changed; middle
// presses on a name open no cell and put nothing into it.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/table/ftable.h"
#include "shell/controls/qxgrid.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_option.h"
#include "core/qxsub.h"
#include "platform/ui/qxdialogs.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>

#include <memory>

class TestTableClicks : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;

    // A right click on the cell as the user makes it: the press, the
    // release and the menu request of the window system; a menu that opens
    // is closed by Esc (the grid has none of its own). False when the cell
    // cannot be shown.
    static bool rightClick(TqxStringGrid *g, int col, int row)
    {
        const QRect cell = qxtest::shownCell(g, g->model()->index(row - g->FixedRows(), col - g->FixedCols()));
        if (cell.isEmpty())
            return false;
        const QPoint at = cell.center();
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, g->viewport()->mapToGlobal(at));
        QApplication::sendEvent(g->viewport(), &menuEvent);
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            QTest::keyClick(menu, Qt::Key_Escape);
        return !QApplication::activePopupWidget();
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("tblclicks"));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA app;"
                                          "CREATE TABLE app.t (id int PRIMARY KEY, a int, b int NOT NULL);"));
        main = std::make_unique<TfrmMain>();
        main->resize(1000, 700);
        main->show();
        QVERIFY(qxtest::makeActive(main.get()));
        session = qxtest::logon(main.get(), db);
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxui::Dialogs::setResponder(nullptr);
    }
    void cleanupTestCase()
    {
        main.reset();
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
    }

    void rightClickLeavesTheBoxes()
    {
        auto *w = static_cast<TfrmTable *>(
            session->OpenObject(ObjectKind::Table, QStringLiteral("app"), QStringLiteral("t"), omDefine, false, 0, 0, QString()));
        QVERIFY(w);
        QVERIFY(qxtest::makeActive(w));
        TqxStringGrid *g = w->grdColumn;
        enum { key = 0, notNull = 4 };
        const QStringList before{g->Cells(key, 1) + g->Cells(notNull, 1), g->Cells(key, 2) + g->Cells(notNull, 2),
                                 g->Cells(key, 3) + g->Cells(notNull, 3)};
        // id: key and 必須; a: neither; b: 必須 alone
        QCOMPARE(before, (QStringList{"11", "", "1"}));
        for (const int row : {1, 2, 3})
            for (const int col : {int(key), int(notNull)}) {
                const QString was = g->Cells(col, row);
                QVERIFY(rightClick(g, col, row));
                QCOMPARE(g->Cells(col, row), was);
            }
        QVERIFY(!w->Modified());

        // the left button toggles: a gets 必須
        QVERIFY(qxtest::clickCell(g, g->model()->index(2 - g->FixedRows(), notNull - g->FixedCols())));
        QCOMPARE(g->Cells(notNull, 2), QStringLiteral("1"));

        // compiled by the button, every box answered by Return
        QStringList boxes;
        QTimer answering;
        connect(&answering, &QTimer::timeout, [&boxes] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || boxes.contains(box->text()))
                return;
            boxes << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        answering.start(10);
        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        answering.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(qxtest::peerValue(db, QStringLiteral(
                                           "SELECT string_agg(attname || '=' || attnotnull::text || '/' || "
                                           "  (SELECT count(*) FROM pg_constraint c WHERE c.conrelid = a.attrelid "
                                           "   AND c.contype = 'p' AND a.attnum = ANY (c.conkey))::text, ' ' ORDER BY attnum) "
                                           "FROM pg_attribute a WHERE attrelid = 'app.t'::regclass AND attnum > 0")),
                 QStringLiteral("id=true/1 a=true/0 b=true/0"));
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Two middle clicks on the name of column b, each on whatever lies
    // under the pointer then (as the user's lands): no editor opens there,
    // so the selection the middle button pastes goes nowhere, and the
    // current cell stays. A right press on the name makes it current, for
    // the menu, and opens no editor either; nor do two middle clicks on it
    // then, from another control of the window (the first press gives the
    // grid the focus). The window has nothing to send.
    void middlePressesOpenNoCell()
    {
        auto *w = static_cast<TfrmTable *>(
            session->OpenObject(ObjectKind::Table, QStringLiteral("app"), QStringLiteral("t"), omDefine, false, 0, 0, QString()));
        QVERIFY(w);
        QVERIFY(qxtest::makeActive(w));
        TqxStringGrid *g = w->grdColumn;
        enum { name = 1 };
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection())
            clipboard->setText(QStringLiteral("pg_class"), QClipboard::Selection);
        const QRect cell = qxtest::shownCell(g, g->model()->index(3 - g->FixedRows(), name - g->FixedCols()));
        QVERIFY(!cell.isEmpty());
        const QPoint at = cell.center();
        QWidget *vp = g->viewport();
        const auto middleTwice = [&] {
            for (int i = 0; i < 2; ++i) {
                QWidget *under = vp->childAt(at);
                QWidget *target = under ? under : vp;
                QTest::mouseClick(target, Qt::MiddleButton, {}, target->mapFrom(vp, at));
                QVERIFY2(!vp->childAt(at), "an editor opened on the cell pressed");
            }
        };

        const int row = g->Row(), col = g->Col();
        QVERIFY(row != 3 || col != name);
        middleTwice();
        QCOMPARE(g->Row(), row);
        QCOMPARE(g->Col(), col);

        QVERIFY(rightClick(g, name, 3));
        QCOMPARE(g->Row(), 3);
        QCOMPARE(g->Col(), int(name));
        QVERIFY(!g->EditorMode());

        QTest::mouseClick(w->txtComment, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtComment));
        middleTwice();
        QVERIFY(!g->EditorMode());

        QCOMPARE(g->Cells(name, 3), QStringLiteral("b"));
        QVERIFY(!g->IsChanged());
        QVERIFY(!w->Modified());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QX_TEST_MAIN(TestTableClicks)
#include "tst_tableclicks.moc"
