#include "../admintest.h"

#include "admin/adminform.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "admin/monitor/flock.h"
#include "admin/monitor/fsession.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxreg.h"
#include "qxwindowcheck.h"
#include "qxclick.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QToolBar>

// The session and lock monitors opened from the main window's admin tool
// bar on a database where one connection holds a lock and another waits
// for it; the rows are compared with pg_stat_activity read over a
// connection of the test's own, and ending a session is checked there too.
class TestMonitor : public QObject
{
    Q_OBJECT

    QString db;

    template<class T>
    T *openFromToolBar(TfrmMain &main, QAction *action)
    {
        QToolBar *bar = main.ToolBar("pnlAdmin");
        QWidget *button = bar ? bar->widgetForAction(action) : nullptr;
        if (!button || !button->isEnabled())
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        auto *sub = main.mdiMain->activeSubWindow();
        return sub ? qobject_cast<T *>(sub->widget()) : nullptr;
    }
    static TqxListItem *rowOf(TqxListView *list, int pid)
    {
        for (int i = 0; i < list->ItemCount(); ++i)
            if (list->Item(i)->Caption().toInt() == pid)
                return list->Item(i);
        return nullptr;
    }
    static QColor colorOf(TqxListView *list, TqxListItem *item)
    {
        // the colour the list's delegate draws the row's text in
        QStyleOptionViewItem option;
        option.initFrom(list);
        const QModelIndex index = list->model()->index(item->Index(), 0);
        auto *d = dynamic_cast<admin::TRowColorDelegate *>(list->itemDelegateForIndex(index));
        if (!d)
            return QColor();
        d->initStyleOption(&option, index);
        return option.palette.color(QPalette::Text);
    }
    // Shows the main window at a size the monitors' lists show their rows
    // in at any font size and logs on to the test's database.
    TfrmObject *showMainWithSession(TfrmMain &main)
    {
        main.resize(1000, 700);
        main.show();
        if (!QTest::qWaitForWindowActive(&main))
            return nullptr;
        const qxtest::ServerParams p = qxtest::server();
        return new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
    }
    static void clickRow(TqxListView *list, TqxListItem *item)
    {
        QVERIFY(item);
        QVERIFY(qxtest::clickCell(list, list->model()->index(item->Index(), 0)));
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmSession::Register();
        TfrmLock::Register();
        db = qxtest::createDatabase(QStringLiteral("monitor"));
        qxtest::execOn(db, QStringLiteral("CREATE TABLE locked(a int); INSERT INTO locked VALUES (1);"));
    }
    void cleanupTestCase() { qxsubFinalize(); }

    void monitorsAndEndingASession()
    {
        TfrmMain main;
        TfrmObject *s = showMainWithSession(main);
        QVERIFY(s);
        const qxtest::ServerParams p = qxtest::server();

        // one connection holds the table, another waits for it
        auto holder = std::make_unique<qxtest::Peer>(db);
        auto waiter = std::make_unique<qxtest::Peer>(db);
        QVERIFY(holder->exec(QStringLiteral("BEGIN; LOCK TABLE locked IN ACCESS EXCLUSIVE MODE")));
        QVERIFY(PQsendQuery(waiter->get(), "SELECT count(*) FROM locked"));
        const int waiterPid = PQbackendPID(waiter->get());
        QTRY_COMPARE(admintest::value(db, QStringLiteral("SELECT wait_event_type FROM pg_stat_activity WHERE pid = %1")
                                              .arg(waiterPid)),
                     QStringLiteral("Lock"));

        // the session monitor: every process of the database, its own row blue
        auto *w = openFromToolBar<TfrmSession>(main, main.actAdminSession);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("セッション情報 - ") + s->SessionCaption());
        const QString expected = admintest::value(
            db, QStringLiteral("SELECT string_agg(pid::text, ',' ORDER BY pid::text) FROM pg_stat_activity "
                               "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        QStringList shown;
        for (int i = 0; i < w->lstSession->ItemCount(); ++i)
            shown << w->lstSession->Item(i)->Caption();
        QCOMPARE(shown.join(QLatin1Char(',')), expected);
        TqxListItem *own = rowOf(w->lstSession, s->MYSID);
        QVERIFY(own);
        QCOMPARE(colorOf(w->lstSession, own), QColor(Qt::blue));
        QCOMPARE(own->SubItem(2), p.user);
        TqxListItem *waiting = rowOf(w->lstSession, waiterPid);
        QVERIFY(waiting);
        QCOMPARE(waiting->SubItem(0), QStringLiteral("active (wait: Lock relation)"));
        QVERIFY(colorOf(w->lstSession, waiting) != QColor(Qt::blue));
        clickRow(w->lstSession, waiting);
        QCOMPARE(w->txtQuery->text(), QStringLiteral("SELECT count(*) FROM locked"));
        QVERIFY(w->actKill->isEnabled());

        // a second open brings the same window to the front
        QCOMPARE(openFromToolBar<TfrmSession>(main, main.actAdminSession), w);
        QCOMPARE(main.findChildren<TfrmSession *>().size(), 1);

        // the lock monitor: the waiting lock in red, on the table
        auto *l = openFromToolBar<TfrmLock>(main, main.actAdminLock);
        QVERIFY(l);
        TqxListItem *wait = nullptr;
        for (int i = 0; i < l->lstLock->ItemCount(); ++i)
            if (l->lstLock->Item(i)->Caption().toInt() == waiterPid && l->lstLock->Item(i)->SubItem(5) == "待ち")
                wait = l->lstLock->Item(i);
        QVERIFY(wait);
        QCOMPARE(wait->SubItem(3), QStringLiteral("public.locked"));
        QCOMPARE(wait->SubItem(4), QStringLiteral("AccessShareLock"));
        QCOMPARE(colorOf(l->lstLock, wait), QColor(Qt::red));
        const int holderPid = PQbackendPID(holder->get());
        TqxListItem *held = rowOf(l->lstLock, holderPid);
        QVERIFY(held);
        QCOMPARE(held->SubItem(5), QStringLiteral("保持"));

        // ending the waiting process: the row chosen, Delete, Yes
        main.mdiMain->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        clickRow(w->lstSession, rowOf(w->lstSession, waiterPid));
        {
            admintest::DialogKeys keys({admintest::DialogKeys::key(Qt::Key_Y)});
            QTest::keyClick(w->lstSession, Qt::Key_Delete);
            QCOMPARE(keys.texts, QStringList{QStringLiteral("指定したセッションを切断しますか？")});
        }
        QTRY_COMPARE(admintest::value(db, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1")
                                              .arg(waiterPid)),
                     QStringLiteral("0"));

        // ending the window's own session asks first; No keeps it
        clickRow(w->lstSession, rowOf(w->lstSession, s->MYSID));
        {
            admintest::DialogKeys keys({admintest::DialogKeys::key(Qt::Key_N)});
            QTest::mouseClick(w->tolCmd->widgetForAction(w->actKill), Qt::LeftButton);
            QCOMPARE(keys.texts.size(), 1);
            QVERIFY2(keys.texts.first().contains(QStringLiteral("このウィンドウが使用しているセッション")),
                     qPrintable(keys.texts.first()));
        }
        QCOMPARE(admintest::value(db, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1")
                                          .arg(s->MYSID)),
                 QStringLiteral("1"));
        QVERIFY(rowOf(w->lstSession, s->MYSID));

        waiter.reset();
        holder.reset();
        // the holder left: "最新(&R)" reads the list again
        QTRY_COMPARE(admintest::value(db, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1")
                                              .arg(holderPid)),
                     QStringLiteral("0"));
        QVERIFY(rowOf(w->lstSession, holderPid));
        QTest::mouseClick(w->tolCmd->widgetForAction(w->actRefresh), Qt::LeftButton);
        QVERIFY(!rowOf(w->lstSession, holderPid));
        // the list read again has no row chosen: nothing to end, no statement
        QVERIFY(!w->lstSession->Selected());
        QVERIFY(!w->actKill->isEnabled());
        QVERIFY(w->txtQuery->text().isEmpty());

        // closing the watched session closes both monitors
        QPointer<TfrmSession> ws(w);
        QPointer<TfrmLock> wl(l);
        QVERIFY(qobject_cast<QMdiSubWindow *>(s->parentWidget())->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ws);
        QVERIFY(!wl);
    }

    // Tables whose names read alike, locked by another connection: the
    // lock monitor shows each with its schema, every name apart from its
    // twins.
    void lockListShowsTablesApart()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA s8; CREATE SCHEMA \" s8\"; CREATE SCHEMA \"s8.a\";"
                                          "CREATE TABLE s8.t8 (a int); CREATE TABLE s8.\" t8\" (a int);"
                                          "CREATE TABLE s8.\"t8 \" (a int); CREATE TABLE s8.\"T8\" (a int);"
                                          "CREATE TABLE \" s8\".t8 (a int); CREATE TABLE s8.\"a.b\" (a int);"
                                          "CREATE TABLE \"s8.a\".b (a int)"));
        TfrmMain main;
        TfrmObject *s = showMainWithSession(main);
        QVERIFY(s);
        auto holder = std::make_unique<qxtest::Peer>(db);
        QVERIFY(holder->exec(QStringLiteral("BEGIN; LOCK TABLE s8.t8, s8.\" t8\", s8.\"t8 \", s8.\"T8\", \" s8\".t8,"
                                            " s8.\"a.b\", \"s8.a\".b IN ROW EXCLUSIVE MODE")));
        const int holderPid = PQbackendPID(holder->get());

        auto *l = openFromToolBar<TfrmLock>(main, main.actAdminLock);
        QVERIFY(l);
        QStringList tables;
        for (int i = 0; i < l->lstLock->ItemCount(); ++i) {
            const TqxListItem *it = l->lstLock->Item(i);
            if (it->Caption().toInt() == holderPid && it->SubItem(0) == QLatin1String("relation"))
                tables << it->SubItem(3);
        }
        tables.sort();
        QCOMPARE(tables, (QStringList{QStringLiteral("\" s8\".t8"), QStringLiteral("\"s8.a\".b"), QStringLiteral("s8.\" t8\""),
                                      QStringLiteral("s8.\"a.b\""), QStringLiteral("s8.\"t8 \""), QStringLiteral("s8.T8"),
                                      QStringLiteral("s8.t8")}));
        holder.reset();
        qobject_cast<QMdiSubWindow *>(s->parentWidget())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A wait for another transaction's row is shown in the lock monitor
    // with the process that blocks it. Ending a session says what came of
    // it: the server's reason when it refuses, that the process had gone,
    // that the window's own session was ended.
    void rowLockWaitAndEndingSessions()
    {
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        const QString plain = QStringLiteral("mon_plain_%1").arg(QCoreApplication::applicationPid());
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'pw'").arg(plain));
        auto *s = new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), plain, QStringLiteral("pw"));

        qxtest::Peer holder(db), waiter(db);
        auto gone = std::make_unique<qxtest::Peer>(db);
        QVERIFY(holder.exec(QStringLiteral("BEGIN; UPDATE locked SET a = a + 1")));
        QVERIFY(PQsendQuery(waiter.get(), "UPDATE locked SET a = a + 10"));
        const int holderPid = PQbackendPID(holder.get()), waiterPid = PQbackendPID(waiter.get()),
                  gonePid = PQbackendPID(gone->get());
        QTRY_COMPARE(admintest::value(db, QStringLiteral("SELECT locktype FROM pg_locks WHERE pid = %1 AND NOT granted")
                                              .arg(waiterPid)),
                     QStringLiteral("transactionid"));

        auto *l = openFromToolBar<TfrmLock>(main, main.actAdminLock);
        QVERIFY(l);
        TqxListItem *wait = nullptr;
        for (int i = 0; i < l->lstLock->ItemCount(); ++i)
            if (l->lstLock->Item(i)->Caption().toInt() == waiterPid && l->lstLock->Item(i)->SubItem(0) == "transactionid")
                wait = l->lstLock->Item(i);
        QVERIFY(wait);
        QCOMPARE(wait->SubItem(4), QStringLiteral("ShareLock"));
        QCOMPARE(wait->SubItem(5), QStringLiteral("待ち"));
        QCOMPARE(wait->SubItem(8), QString::number(holderPid));
        QCOMPARE(colorOf(l->lstLock, wait), QColor(Qt::red));

        auto *w = openFromToolBar<TfrmSession>(main, main.actAdminSession);
        QVERIFY(w);
        const auto endRow = [&](int pid, QList<admintest::DialogKeys::Step> steps) {
            TqxListItem *row = rowOf(w->lstSession, pid);
            if (!row)
                return QStringList{QStringLiteral("no row for %1").arg(pid)};
            clickRow(w->lstSession, row);
            admintest::DialogKeys keys(std::move(steps));
            QTest::keyClick(w->lstSession, Qt::Key_Delete);
            return keys.texts;
        };
        // a superuser's process: the server refuses, and says why in its
        // own words (which differ by version), read from the same refusal
        // asked for on a connection of the test's own as that role
        QString refusal, detail;
        {
            qxtest::Peer asPlain(db);
            QVERIFY(asPlain.exec(QStringLiteral("SET ROLE %1").arg(plain)));
            PGresult *r = PQexec(asPlain.get(), QStringLiteral("SELECT pg_terminate_backend(%1)").arg(holderPid).toUtf8().constData());
            QCOMPARE(PQresultStatus(r), PGRES_FATAL_ERROR);
            refusal = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
            detail = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL));
            PQclear(r);
        }
        QVERIFY(refusal.contains(QLatin1String("superuser"), Qt::CaseInsensitive)
                || detail.contains(QLatin1String("superuser"), Qt::CaseInsensitive));
        QStringList texts = endRow(holderPid, {admintest::DialogKeys::key(Qt::Key_Y),
                                               admintest::DialogKeys::key(Qt::Key_Return)});
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.at(1).startsWith(QStringLiteral("切断に失敗しました。")) && texts.at(1).contains(refusal)
                     && texts.at(1).contains(detail),
                 qPrintable(texts.at(1)));
        QCOMPARE(admintest::value(db, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(holderPid)),
                 QStringLiteral("1"));
        // a process that has ended meanwhile
        gone.reset();
        QTRY_COMPARE(admintest::value(db, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(gonePid)),
                     QStringLiteral("0"));
        texts = endRow(gonePid, {admintest::DialogKeys::key(Qt::Key_Y), admintest::DialogKeys::key(Qt::Key_Return)});
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.at(1).contains(QStringLiteral("既に終了しています")), qPrintable(texts.at(1)));
        QVERIFY(!rowOf(w->lstSession, gonePid));
        // the window's own session: ended, and told so (no reconnection)
        const int own = s->MYSID;
        texts = endRow(own, {admintest::DialogKeys::key(Qt::Key_Y), admintest::DialogKeys::key(Qt::Key_N),
                             admintest::DialogKeys::key(Qt::Key_Return)});
        QVERIFY2(!texts.isEmpty() && texts.last() == QStringLiteral("このウィンドウが使用しているセッションを切断しました。"),
                 qPrintable(texts.join(QLatin1Char('\n'))));
        QTRY_COMPARE(admintest::value(db, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(own)),
                     QStringLiteral("0"));

        holder.exec(QStringLiteral("ROLLBACK"));
        QVERIFY(qobject_cast<QMdiSubWindow *>(s->parentWidget())->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qxtest::execOn(db, QStringLiteral("DROP ROLE %1").arg(plain));
    }

    // Each monitor opened at its own size shows every command of its tool
    // bar on a button of its own beside the database box, draws the
    // statement pane in letters of one width, and "終了(&X)" clicked closes it.
    void defaultSizeAndExit_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("commands");
        QTest::newRow("session monitor") << false << QStringLiteral("SESSION") << QSize(728, 366) << 3;
        QTest::newRow("lock monitor") << true << QStringLiteral("LOCK") << QSize(1006, 487) << 2;
    }
    void defaultSizeAndExit()
    {
        QFETCH(bool, lock);
        QFETCH(QString, key);
        QFETCH(QSize, size);
        QFETCH(int, commands);
        // no size kept from an earlier window
        TqxRegistry().DeleteKey(qxRegistryKey + QStringLiteral("\\GUI\\") + key);
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        QPointer<TfrmMonitor> w = lock ? static_cast<TfrmMonitor *>(openFromToolBar<TfrmLock>(main, main.actAdminLock))
                                       : openFromToolBar<TfrmSession>(main, main.actAdminSession);
        QVERIFY(w);
        QCOMPARE(w->size(), size);
        QCOMPARE(w->tolCmd->actions().size() - 1, commands); // and the separator before the box
        QCOMPARE(qxtest::hiddenCommands(w->tolCmd), QStringList());
        QVERIFY(w->cmbDBName->isVisible());
        QCOMPARE(qxtest::unevenStyles(w->txtQuery), QStringList());

        QTest::mouseClick(w->tolCmd->widgetForAction(w->actExit), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // Before 9.2 the process id and statement columns had other names.
    void columnNames()
    {
        QCOMPARE(TfrmMonitor::PidColumn(90104), QStringLiteral("procpid"));
        QCOMPARE(TfrmMonitor::QueryColumn(90104), QStringLiteral("current_query"));
        QCOMPARE(TfrmMonitor::PidColumn(90200), QStringLiteral("pid"));
        QCOMPARE(TfrmMonitor::QueryColumn(999999), QStringLiteral("query"));
        QCOMPARE(TfrmSession::StateText(90104, QString(), true, QString(), QString()), QStringLiteral("wait"));
        QCOMPARE(TfrmSession::StateText(90104, QString(), false, QString(), QString()), QStringLiteral("not wait"));
    }
};

QX_TEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
