#include "qxtestpeer.h"
#include "qxddlstop.h"
#include "qxclick.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/fddlpreview.h"
#include "editors/ddlrun/objopsrun.h"
#include "shell/objectops/objectops.h"
#include "editors/define/qxdefine.h"
#include "editors/seq/fseq.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "editors/frames/rgrant.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"

#include <QStyledItemDelegate>
#include <QScopeGuard>
#include <QCheckBox>
#include <QHeaderView>
#include <QWindow>
#include <QPushButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenuBar>
#include <QApplication>
#include <QTimer>
#include <QThread>

// A window of the definition pattern whose change is a fixed list of
// statements (the kinds' own windows supply real ones).
class TestEditor : public TqxDefineForm
{
public:
    QStringList alter;
    explicit TestEditor(QWidget *owner) : TqxDefineForm(owner, QStringLiteral("TEST - "), 3)
    {
        SetObjType(ObjectKind::Table);
        AddGrantPage();
        FormCreated();
    }
    void open(const QString &schema, const QString &name) { Open(schema, name, omDefine); }

protected:
    bool LoadDefine() override { return true; }
    bool FoundOnServer() override { return true; }
    void GetSourceCreate(QStringList &S) override { S << QStringLiteral("CREATE TABLE x()") << QStringLiteral(";"); }
    void GetSourceAlter(QStringList &S) override { S << alter; }
};

// The compile of a definition window on the real server: the DDL preview,
// the script-run window and its stop / continue choice, inside the user's
// own block or a transaction of its own; and the privilege frame in a window.
class TestDefWindow : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;

    TfrmObject *logon() { return qxtest::logon(main.get(), db); }
    int countFromOutside(const QString &table)
    {
        return qxtest::Peer(db).number(QStringLiteral("SELECT count(*) FROM ") + table);
    }
    static QStringList fiveWithSecondFailing()
    {
        QStringList s;
        for (int i = 1; i <= 5; ++i) {
            s << (i == 2 ? QStringLiteral("INSERT INTO public.r VALUES ('no number')")
                         : QStringLiteral("INSERT INTO public.r VALUES (%1)").arg(i))
              << QStringLiteral(";");
        }
        return s;
    }
    // Presses `button` of the script window once it waits at a failure.
    static void pressWhenStopped(const char *button)
    {
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, button] {
            TfrmDDLExec *w = TfrmDDLExec::Current();
            if (w && w->Waiting()) {
                timer->stop();
                timer->deleteLater();
                w->findChild<QPushButton *>(QString::fromLatin1(button))->click();
            }
        });
        timer->start(5);
    }
    // Closes the script window once its run has finished (the compiling
    // window waits for that). The run ends before the commit: a close that
    // comes while the commit waits on the server is swallowed like any
    // input then, so it is tried again until the window has gone.
    static void closeWhenFinished()
    {
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer] {
            TfrmDDLExec *w = TfrmDDLExec::Current();
            if (w && w->EndProc())
                w->close();
            if (w && !TfrmDDLExec::Current()) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(5);
    }
    static void closeScriptWindow()
    {
        if (TfrmDDLExec *w = TfrmDDLExec::Current())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        db = qxtest::createDatabase(QStringLiteral("defwin"));
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.r(a int); CREATE TABLE public.u(a int)"));
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase()
    {
        main.reset();
    }
    void cleanup()
    {
        qxtest::execOn(db, QStringLiteral("TRUNCATE public.r, public.u"));
        qxOption.UpdateToCommit = true;
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxui::Dialogs::setResponder(nullptr);
    }

    // Statement 2 of 5 fails. Stop: nothing stays. Continue: the other four
    // are committed and the error is counted. With auto-commit off the
    // user's own uncommitted row survives either way.
    void stopOrContinue_data()
    {
        QTest::addColumn<bool>("autoCommit");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("auto-commit, stop") << true << false;
        QTest::newRow("auto-commit, continue") << true << true;
        QTest::newRow("user's block, stop") << false << false;
        QTest::newRow("user's block, continue") << false << true;
    }
    void stopOrContinue()
    {
        QFETCH(bool, autoCommit);
        QFETCH(bool, goOn);
        qxOption.UpdateToCommit = autoCommit;
        TfrmObject *s = logon();
        if (!autoCommit)
            s->ExecuteSQL(QStringLiteral("INSERT INTO public.u VALUES (42)"));
        auto *w = new TestEditor(s);
        w->open(QStringLiteral("public"), QStringLiteral("r"));
        w->alter = fiveWithSecondFailing();
        w->SetModified(true);
        // "中止(&A)" asks first; Yes abandons the run
        qxui::ScopedResponder yes([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
        pressWhenStopped(goOn ? "btnOK" : "btnCancel");
        if (goOn)
            closeWhenFinished();
        bool aborted = false;
        try {
            w->Compile(w);
        } catch (const qxui::EAbort &) {
            aborted = true;
        }
        QCOMPARE(aborted, !goOn);
        QCOMPARE(TfrmDDLExec::ErrorCount(), 1);
        if (goOn) {
            QVERIFY(!w->Modified());
        } else {
            QVERIFY(w->Modified());   // the change is still to be made
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());

        // what the session itself sees, and what others see
        pg::Query *q = s->OpenSQL(QStringLiteral("SELECT count(*), coalesce(sum(a), 0) FROM public.r"));
        QCOMPARE(q->fields(0).asInteger(), goOn ? 4 : 0);
        QCOMPARE(q->fields(1).asInteger(), goOn ? 13 : 0);
        QCOMPARE(countFromOutside(QStringLiteral("public.r")), goOn && autoCommit ? 4 : 0);
        if (!autoCommit) {
            q = s->OpenSQL(QStringLiteral("SELECT count(*) FROM public.u"));
            QCOMPARE(q->fields(0).asInteger(), 1);
            QVERIFY(s->dbsMain.inTransaction());
            s->dbsMain.execute(QStringLiteral("COMMIT"));
            QCOMPARE(countFromOutside(QStringLiteral("public.r")), goOn ? 4 : 0);
            QCOMPARE(countFromOutside(QStringLiteral("public.u")), 1);
        }
        w->SetModified(false);
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Without "stop at an error" all five are sent and the four good ones
    // committed; with no error and CloseDDL the window closes by itself.
    void runToTheEnd()
    {
        TfrmObject *s = logon();
        auto *w = new TestEditor(s);
        w->open(QStringLiteral("public"), QStringLiteral("r"));
        QStringList script = fiveWithSecondFailing();
        s->dbsMain.startTransaction();
        // the window exists only inside ShowWindow: untick through the first log line
        qxOption.CloseDDL = true;
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, [timer] {
            if (TfrmDDLExec *x = TfrmDDLExec::Current()) {
                x->chkErrorStop->setChecked(false);
                timer->stop();
            }
        });
        timer->start(0);
        TfrmDDLExec *before = TfrmDDLExec::Current();
        QVERIFY(!before);
        // ShowWindow processes events after every log line, so the timer
        // unticks the box before the failing statement runs
        TfrmDDLExec::ShowWindow(s, script);
        s->dbsMain.commit();
        QCOMPARE(TfrmDDLExec::ErrorCount(), 1);
        QVERIFY(script.isEmpty());
        TfrmDDLExec *x = TfrmDDLExec::Current();
        QVERIFY(x);   // a failure keeps the window open
        QVERIFY(x->txtLog->text().contains(QStringLiteral("エラー: 1 件")));
        QVERIFY(x->txtLog->text().contains(QStringLiteral("《エラー》")));
        closeScriptWindow();
        QCOMPARE(countFromOutside(QStringLiteral("public.r")), 4);

        // all good: the window closes by itself
        QStringList good{QStringLiteral("INSERT INTO public.r VALUES (9)"), QStringLiteral(";")};
        s->dbsMain.startTransaction();
        TfrmDDLExec::ShowWindow(s, good);
        s->dbsMain.commit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(countFromOutside(QStringLiteral("public.r")), 5);
        w->SetModified(false);
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new sequence whose CREATE the server refuses (its start below its
    // minimum), the user going on past the failure: the window stays the
    // new one with the user's entries (its caption, 削除 disabled), no
    // message claims an object that is not there, and the corrected entry
    // made by the next 作成 is the sequence the window then stands for.
    void failedNewObjectStaysNew()
    {
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        TfrmObject *s = logon();
        main->show();
        auto *w = new TfrmSeq(s, QString(), QString(), omDefine);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->IsNew());
        QCOMPARE(w->windowTitle(), QStringLiteral("SEQUENCE - 新規"));
        const auto typeInto = [](QWidget *box, const QString &text) {
            QTest::mouseClick(box, Qt::LeftButton);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, text);
        };
        typeInto(w->cmbSchema, QStringLiteral("public"));
        typeInto(w->txtName, QStringLiteral("seqnew"));
        QVERIFY(w->chkNoMin->isChecked());
        QTest::mouseClick(w->chkNoMin, Qt::LeftButton, {}, QPoint(6, w->chkNoMin->height() / 2));
        QVERIFY(w->txtMin->isEnabled());
        typeInto(w->txtMin, QStringLiteral("10"));
        typeInto(w->txtLastNo, QStringLiteral("1"));
        QStringList said;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            said << q.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        const QString made = QStringLiteral("SELECT concat_ws(',', min_value, start_value) FROM pg_sequences "
                                            "WHERE schemaname = 'public' AND sequencename = 'seqnew'");
        // 継続(&U) at the failure, then the finished script window closed
        auto *goOn = new QTimer(this);
        connect(goOn, &QTimer::timeout, [goOn] {
            TfrmDDLExec *x = TfrmDDLExec::Current();
            if (x && x->Waiting()) {
                goOn->stop();
                goOn->deleteLater();
                QTest::mouseClick(x->btnOK, Qt::LeftButton);
            }
        });
        goOn->start(5);
        closeWhenFinished();
        QWidget *compile = w->tolMain->widgetForAction(w->actCompile);
        QTest::mouseClick(compile, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!TfrmDDLExec::Current());
        QCOMPARE(TfrmDDLExec::ErrorCount(), 1);
        QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        QCOMPARE(qxtest::peerValue(db, made), QString());
        QVERIFY(w->IsNew());
        QCOMPARE(w->windowTitle(), QStringLiteral("SEQUENCE - 新規"));
        QVERIFY(!w->actDelete->isEnabled());
        QCOMPARE(w->txtName->text(), QStringLiteral("seqnew"));
        QCOMPARE(w->txtMin->text(), QStringLiteral("10"));

        // the minimum corrected: the next 作成 makes it
        typeInto(w->txtMin, QStringLiteral("1"));
        QVERIFY(compile->isEnabled());
        QTest::mouseClick(compile, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!TfrmDDLExec::Current());
        QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        QCOMPARE(qxtest::peerValue(db, made), QStringLiteral("1,1"));
        QVERIFY(!w->IsNew());
        QVERIFY2(w->windowTitle().startsWith(QStringLiteral("SEQUENCE - public.seqnew @ ")), qPrintable(w->windowTitle()));
        QVERIFY(w->actDelete->isEnabled());
        w->SetModified(false);
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // 作成(&C) clicked on the toolbar: a run without errors whose window
    // closes by itself (CloseDDL) ends the command, and the next click runs
    // again. The script window is closed inside the click, so it is deleted
    // only after the click: the wait for it must end with the close.
    void compileByClickEndsWhenTheWindowCloses()
    {
        qxOption.CloseDDL = true;
        TfrmObject *s = logon();
        auto *w = new TestEditor(s);
        w->open(QStringLiteral("public"), QStringLiteral("r"));
        w->show();
        QWidget *button = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(button);
        // A click that never returns fails the test with the reason rather
        // than waiting for ever.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout,
                [] { qFatal("作成(&C) did not return after its script window closed itself"); });
        for (int i = 1; i <= 2; ++i) {
            w->alter = QStringList{QStringLiteral("INSERT INTO public.r VALUES (%1)").arg(i), QStringLiteral(";")};
            w->SetModified(true);
            QVERIFY(button->isEnabled());
            // The click comes from the running event loop, as a user's does.
            QEventLoop running;
            bool returned = false;
            QTimer::singleShot(0, &running, [&] {
                QTest::mouseClick(button, Qt::LeftButton);
                returned = true;
                running.quit();
            });
            watchdog.start(60000);
            running.exec();
            watchdog.stop();
            QVERIFY(returned);
            QVERIFY(!w->Modified());
            QCOMPARE(countFromOutside(QStringLiteral("public.r")), i);
            QTRY_VERIFY_WITH_TIMEOUT(!TfrmDDLExec::Current(), 10000);
        }
        w->SetModified(false);
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The script window while a statement waits on the server (on a lock
    // another session holds until the click): it stays tied to the main
    // window it disables, and its box and "中止(&A)" answer a click there;
    // what they ask holds for the statements left. Each statement commits
    // by itself, so the rows show which ran: unticked, the run goes on
    // past the failing second (中止 there: stopWhileAStatementWaits).
    void clickWhileAStatementWaits_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("rows");
        QTest::newRow("stop box") << "chkErrorStop" << "INSERT INTO public.r VALUES ('no number')" << "1,3";
    }
    void clickWhileAStatementWaits()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, second);
        QFETCH(QString, rows);
        qxOption.UpdateToCommit = true;
        qxOption.CloseDDL = true;
        TfrmObject *s = logon();
        QStringList script{QStringLiteral("INSERT INTO public.r VALUES (1)"), QStringLiteral(";"), second,
                           QStringLiteral(";"), QStringLiteral("INSERT INTO public.r VALUES (3)"), QStringLiteral(";")};
        qxui::ScopedResponder yes([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
        qxtest::Peer peer(db);
        QVERIFY(peer.exec(QStringLiteral("BEGIN; LOCK TABLE public.r IN ACCESS EXCLUSIVE MODE")));
        bool done = false;
        bool tied = false;
        bool clickable = false;
        bool tickedAfterClick = true;
        bool stopped = false;
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            TfrmDDLExec *w = TfrmDDLExec::Current();
            if (w && w->Waiting()) {
                // the click was lost: end the run rather than wait
                stopped = true;
                w->btnCancel->click();
            }
        });
        // the click while the first statement waits on the lock; when none
        // waits within the deadline, the lock goes and the test fails
        qxtest::Poll waited(
            QStringLiteral("the script's first statement to wait on the lock of public.r"),
            [&] {
                TfrmDDLExec *w = TfrmDDLExec::Current();
                if (!w || w->Waiting()
                    || peer.number(QStringLiteral(
                           "SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = 'public.r'::regclass")) <= 0)
                    return false;
                done = true;
                tied = !main->isEnabled() && w->windowHandle() && main->windowHandle()
                       && w->windowHandle()->transientParent() == main->windowHandle();
                auto *button = w->findChild<QAbstractButton *>(clicked);
                clickable = button && button->isVisible() && button->isEnabled();
                if (clickable)
                    QTest::mouseClick(button, Qt::LeftButton, {},
                                      qobject_cast<QCheckBox *>(button) ? QPoint(6, button->height() / 2)
                                                                        : button->rect().center());
                tickedAfterClick = w->chkErrorStop->isChecked();
                peer.exec(QStringLiteral("COMMIT"));
                return true;
            },
            [&] { peer.exec(QStringLiteral("COMMIT")); });
        user.start(10);
        bool aborted = false;
        try {
            TfrmDDLExec::ShowWindow(s, script);
        } catch (const qxui::EAbort &) {
            aborted = true;
        }
        user.stop();
        peer.exec(QStringLiteral("ROLLBACK"));
        QVERIFY2(done, qPrintable(waited.failure()));
        QVERIFY2(clickable, qPrintable(clicked));
        QVERIFY2(tied, "the script window is not tied to the disabled main window");
        QVERIFY(!stopped);
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT string_agg(a::text, ',' ORDER BY a) FROM public.r")), rows);
        QVERIFY(!tickedAfterClick);
        QVERIFY(!aborted);
        QCOMPARE(TfrmDDLExec::ErrorCount(), 1);
        QVERIFY(script.isEmpty());
        closeScriptWindow();   // a failure keeps it open
        QVERIFY(main->isEnabled());
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // 中止 and Yes to its question (answered by key), each statement
    // committing by itself: the message says what the server kept, counted
    // exactly. While a statement waits on a lock another session holds, it
    // is cancelled on the server and the run ends there, the lock still
    // held (once the lock is released the table has none of it). A
    // statement that got the lock while the question was up ended before
    // the cancel came: it is counted as ended. A stop between two
    // statements ends the run there and is told too. The statements after
    // the stop are not run; the main window takes a click at once (its
    // menu opens).
    void stopWhileAStatementWaits_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("t8");
        QTest::newRow("while it waits") << "waiting"
                                        << "処理を中断しました。\n正常終了した文: 1 件\n"
                                           "中断した文: INSERT INTO public.\" t8\" VALUES (2)\n"
                                           "実行しなかった文: 1 件\nエラー: 0 件"
                                        << 2 << "";
        QTest::newRow("ended as the cancel came") << "ended"
                                                  << "処理を中断しました。\n正常終了した文: 2 件\n"
                                                     "実行しなかった文: 1 件\nエラー: 0 件"
                                                  << 2 << "2";
        QTest::newRow("between two statements") << "between"
                                                << "処理を中断しました。\n正常終了した文: 1 件\n"
                                                   "実行しなかった文: 2 件\nエラー: 0 件"
                                                << 4 << "";
    }
    void stopWhileAStatementWaits()
    {
        QFETCH(QString, when);
        QFETCH(QString, told);
        QFETCH(int, left);
        QFETCH(QString, t8);
        qxOption.UpdateToCommit = true;
        qxOption.CloseDDL = true;
        TfrmObject *s = logon();
        qxtest::execOn(db, QStringLiteral("DROP TABLE IF EXISTS public.\" t8\"; CREATE TABLE public.\" t8\"(a int)"));
        QStringList script{QStringLiteral("INSERT INTO public.u VALUES (1)"), QStringLiteral(";"),
                           QStringLiteral("INSERT INTO public.\" t8\" VALUES (2)"), QStringLiteral(";"),
                           QStringLiteral("INSERT INTO public.u VALUES (3)"), QStringLiteral(";")};
        qxtest::Peer peer(db);
        QVERIFY(peer.exec(QStringLiteral("BEGIN; LOCK TABLE public.\" t8\" IN ACCESS EXCLUSIVE MODE")));
        const QString waiting = QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = 'public.\" t8\"'::regclass");
        int pid = -1;
        bool released = false;
        // 処理を中断しますか？ by key (for "ended", once the waiting
        // statement got the lock and ended on the server), and the stop's
        // message
        QString stateAtYes;
        qxtest::DialogKeys::Step yes = qxtest::DialogKeys::key(Qt::Key_Y);
        if (when == QLatin1String("ended")) {
            yes = [&](QDialog *d) {
                released = peer.exec(QStringLiteral("COMMIT"));
                const QString state = QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid);
                QElapsedTimer ended;
                ended.start();
                while ((stateAtYes = peer.value(state)) == QLatin1String("active") && ended.elapsed() < 10000)
                    QThread::msleep(5);
                QTest::keyClick(d, Qt::Key_Y);
            };
        }
        qxtest::DialogKeys keys({yes}, qxtest::DialogKeys::key(Qt::Key_Return));
        QElapsedTimer clock;
        clock.start();
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            TfrmDDLExec *w = TfrmDDLExec::Current();
            if (when == QLatin1String("between")) {
                // the first statement's end is logged: the click comes
                // while the log is painted, before the next goes out
                if (pid < 0 && w && !w->EndProc() && w->txtLog->text().contains(QStringLiteral("《正常終了》"))) {
                    pid = 0;
                    QTest::mouseClick(w->btnCancel, Qt::LeftButton, {}, w->btnCancel->rect().center());
                }
            } else if (pid < 0 && w && !w->EndProc() && peer.number(waiting) > 0) {
                pid = peer.number(QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted AND relation = 'public.\" t8\"'::regclass"));
                QTest::mouseClick(w->btnCancel, Qt::LeftButton, {}, w->btnCancel->rect().center());
            }
            // a run that does not stop gets the lock after a while, so that
            // the test fails instead of waiting
            if (!released && clock.elapsed() > 15000) {
                released = true;
                peer.exec(QStringLiteral("COMMIT"));
            }
        });
        user.start(when == QLatin1String("between") ? 0 : 10);
        bool aborted = false;
        try {
            TfrmDDLExec::ShowWindow(s, script);
        } catch (const qxui::EAbort &) {
            aborted = true;
        }
        user.stop();
        const bool endedUnderLock = !released;
        const QString stateAtEnd = pid > 0 ? peer.value(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid))
                                           : QString();
        const int waitingAtEnd = peer.number(waiting);
        if (!released)
            QVERIFY(peer.exec(QStringLiteral("COMMIT")));

        QVERIFY(pid >= 0);
        QVERIFY(aborted);
        if (when == QLatin1String("waiting")) {
            QVERIFY2(endedUnderLock, "the run went on until the lock was released");
            QCOMPARE(waitingAtEnd, 0);
            QVERIFY2(stateAtEnd != QLatin1String("active"), qPrintable(stateAtEnd));
        } else if (when == QLatin1String("ended")) {
            QVERIFY2(stateAtYes != QLatin1String("active"), "the statement had not ended when Yes was pressed");
        } else {
            QVERIFY(endedUnderLock);
        }
        QCOMPARE(script.size(), left);   // the statements not run
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT string_agg(a::text, ',') FROM public.\" t8\"")), t8);
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT string_agg(a::text, ',' ORDER BY a) FROM public.u")),
                 QStringLiteral("1"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        // the main window takes a click at once
        QVERIFY(main->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QMenuBar *bar = main->menuBar();
        QAction *first = bar->actions().value(0);
        QVERIFY(first);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(first).center());
        QWidget *menu = QApplication::activePopupWidget();
        QVERIFY2(menu, "the main window's menu did not open");
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 5000);
        // the question, then what ran and what did not
        QCOMPARE(keys.texts.size(), 2);
        QCOMPARE(keys.texts.at(0), QStringLiteral("処理を中断しますか？"));
        QCOMPARE(keys.texts.at(1), told);
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The object list's index rebuild (run through the preview and the
    // script window) stopped while its second REINDEX waits on a lock: the
    // stop's message counts the first as done, and nothing then says that
    // the rebuild was completed.
    void stopOfAnObjectListRun()
    {
        qxOption.ShowDDL = true;
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA rx; CREATE TABLE rx.a(x int); CREATE TABLE rx.b(x int);"
                                          "CREATE INDEX rx_a ON rx.a(x); CREATE INDEX rx_b ON rx.b(x)"));
        TfrmObject *s = logon();
        qxtest::showNode(s, {QStringLiteral("rx"), QStringLiteral("INDEX")});
        qxtest::selectRows(s, {QStringLiteral("rx_a"), QStringLiteral("rx_b")});
        qxtest::Peer peer(db);
        QVERIFY(peer.exec(QStringLiteral("BEGIN; LOCK TABLE rx.b IN ACCESS EXCLUSIVE MODE")));
        const QString waiting = QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = 'rx.b'::regclass");
        // the rebuild's question, the preview's 開始(&E), 処理を中断しますか？,
        // then whatever comes, by key
        const qxtest::DialogKeys::Step start = [](QDialog *d) {
            auto *button = d->findChild<QPushButton *>(QStringLiteral("btnOK"));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        const qxtest::DialogKeys::Step altYes = [](QDialog *d) { QTest::keyClick(d, Qt::Key_Y, Qt::AltModifier); };
        qxtest::DialogKeys keys({altYes, start, qxtest::DialogKeys::key(Qt::Key_Y)},
                                qxtest::DialogKeys::key(Qt::Key_Return));
        qxtest::StopWhenWaiting user(peer, waiting);
        user.start();
        s->mnuObjectClick();
        QVERIFY(s->actIndexFragment->isEnabled());
        s->actIndexFragment->trigger();
        const bool endedUnderLock = user.stopUnderLock();
        QVERIFY(user.clicked());
        QVERIFY2(endedUnderLock, "the run went on until the lock was released");
        QVERIFY2(!keys.texts.contains(QStringLiteral("再構築が完了しました。")), qPrintable(keys.texts.join('|')));
        QCOMPARE(keys.texts.size(), 4);
        QCOMPARE(keys.texts.at(2), QStringLiteral("処理を中断しますか？"));
        QCOMPARE(keys.texts.at(3), QStringLiteral("処理を中断しました。\n正常終了した文: 1 件\n"
                                                  "中断した文: REINDEX INDEX \"rx\".\"rx_b\"\n"
                                                  "実行しなかった文: 0 件\nエラー: 0 件"));
        // the status bar tells the same counts
        QCOMPARE(main->stsMain->PanelText(2), QStringLiteral("処理を中断しました。 正常終了した文: 1 件、中断した文: 1 件、"
                                                             "実行しなかった文: 0 件、エラー: 0 件"));
        qxtest::closeSession(s);
    }

    // An index rebuild of two indexes whose first REINDEX fails (its rows
    // are no longer unique by the index's function). 継続 at the failure,
    // or the stop box unticked with a click while the first REINDEX waits
    // on a lock, runs the second: the log's end and the status bar tell one
    // statement done and one failed, and no message calls the rebuild
    // complete. 中止 and Yes leave the second not run, and the message and
    // the status bar tell that. With auto-commit on and off; the second
    // index is rebuilt (a new file) exactly when it is told done.
    void objectListRunWithAFailure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("autoCommit");
        QTest::newRow("継続, auto-commit on") << "continue" << true;
        QTest::newRow("継続, auto-commit off") << "continue" << false;
        QTest::newRow("stop box off") << "untick" << true;
        QTest::newRow("中止, auto-commit on") << "stop" << true;
        QTest::newRow("中止, auto-commit off") << "stop" << false;
    }
    void objectListRunWithAFailure()
    {
        QFETCH(QString, how);
        QFETCH(bool, autoCommit);
        qxOption.ShowDDL = true;
        qxOption.UpdateToCommit = autoCommit;
        qxtest::execOn(db, QStringLiteral(
            "DROP SCHEMA IF EXISTS ru CASCADE; CREATE SCHEMA ru;"
            "CREATE FUNCTION ru.f(int) RETURNS int LANGUAGE sql IMMUTABLE AS 'SELECT $1';"
            "CREATE TABLE ru.a(x int); INSERT INTO ru.a VALUES (1), (2); CREATE UNIQUE INDEX ru_a ON ru.a (ru.f(x));"
            "CREATE TABLE ru.b(x int); CREATE INDEX ru_b ON ru.b(x);"
            "CREATE OR REPLACE FUNCTION ru.f(int) RETURNS int LANGUAGE sql IMMUTABLE AS 'SELECT 0'"));
        const QString fileOfB = QStringLiteral("SELECT relfilenode FROM pg_class WHERE oid = 'ru.ru_b'::regclass");
        qxtest::Peer peer(db);
        const QString before = peer.value(fileOfB);
        TfrmObject *s = logon();
        // a failed check leaves no block of the session holding the schema
        auto closing = qScopeGuard([s] {
            if (s->dbsMain.inTransaction())
                s->dbsMain.execute(QStringLiteral("ROLLBACK"));
            qxtest::closeSession(s);
        });
        qxtest::showNode(s, {QStringLiteral("ru"), QStringLiteral("INDEX")});
        qxtest::selectRows(s, {QStringLiteral("ru_a"), QStringLiteral("ru_b")});
        // the untick comes while the first REINDEX waits on the peer's lock
        if (how == QLatin1String("untick"))
            QVERIFY(peer.exec(QStringLiteral("BEGIN; LOCK TABLE ru.a IN ACCESS EXCLUSIVE MODE")));
        bool unticked = false, atFailure = false;
        QString log;
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            TfrmDDLExec *w = TfrmDDLExec::Current();
            if (!w)
                return;
            if (how == QLatin1String("untick") && !unticked && !w->EndProc()
                && peer.number(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted "
                                              "AND relation = 'ru.a'::regclass")) > 0) {
                unticked = true;
                QTest::mouseClick(w->chkErrorStop, Qt::LeftButton, {}, QPoint(6, w->chkErrorStop->height() / 2));
                peer.exec(QStringLiteral("COMMIT"));
            } else if (w->Waiting() && !atFailure) {
                atFailure = true;
                QPushButton *b = how == QLatin1String("continue") ? w->btnOK : w->btnCancel;
                QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            } else if (w->EndProc() && log.isNull()) {
                log = w->txtLog->text();
                QTest::mouseClick(w->btnCancel, Qt::LeftButton, {}, w->btnCancel->rect().center());
            }
        });
        user.start(10);
        // the rebuild's question, the preview's 開始(&E), then for 中止
        // 処理を中断しますか？ and the message of the end; whatever else
        // comes, by key
        const qxtest::DialogKeys::Step start = [](QDialog *d) {
            auto *button = d->findChild<QPushButton *>(QStringLiteral("btnOK"));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        const qxtest::DialogKeys::Step altYes = [](QDialog *d) { QTest::keyClick(d, Qt::Key_Y, Qt::AltModifier); };
        qxtest::DialogKeys keys({altYes, start, qxtest::DialogKeys::key(Qt::Key_Y)},
                                qxtest::DialogKeys::key(Qt::Key_Return));
        s->mnuObjectClick();
        QVERIFY(s->actIndexFragment->isEnabled());
        s->actIndexFragment->trigger();
        user.stop();
        peer.exec(QStringLiteral("ROLLBACK"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        const QString status = main->stsMain->PanelText(2);
        QVERIFY2(!keys.texts.contains(QStringLiteral("再構築が完了しました。")), qPrintable(keys.texts.join('|')));
        // the server's whole word: its detail under the first line
        const QString failed = QStringLiteral("エラーになった文: REINDEX INDEX \"ru\".\"ru_a\": "
                                              "could not create unique index \"ru_a\"\n"
                                              "  Key (ru.f(x))=(0) is duplicated.");
        bool rebuilt = false;
        if (how == QLatin1String("stop")) {
            QVERIFY(atFailure);
            QCOMPARE(keys.texts.size(), 4);
            QCOMPARE(keys.texts.at(2), QStringLiteral("処理を中断しますか？"));
            QCOMPARE(keys.texts.at(3), QStringLiteral("処理を中断しました。\n正常終了した文: 0 件\n") + failed
                                           + QStringLiteral("\n実行しなかった文: 1 件\nエラー: 1 件"));
            QCOMPARE(status, QStringLiteral("処理を中断しました。 正常終了した文: 0 件、実行しなかった文: 1 件、エラー: 1 件"));
        } else {
            QVERIFY(how == QLatin1String("untick") ? unticked && !atFailure : atFailure);
            QVERIFY2(keys.texts.size() == 2, qPrintable(keys.texts.join('|')));
            QStringList end = log.split(QLatin1Char('\n'));
            while (!end.isEmpty() && end.last().isEmpty())
                end.removeLast();
            const QString told = QStringList(end.mid(end.size() - 5)).join(QLatin1Char('\n'));
            QVERIFY2(told == QStringLiteral("スクリプト実行が終了しました。一部の文がエラーになりました。\n正常終了した文: 1 件\n")
                                 + failed + QStringLiteral("\nエラー: 1 件"),
                     qPrintable(told));
            QCOMPARE(status, QStringLiteral("スクリプト実行が終了しました。一部の文がエラーになりました。 "
                                            "正常終了した文: 1 件、エラー: 1 件"));
            rebuilt = true;
        }
        // what the server kept: seen by the session, and by others once
        // the user's block is committed
        pg::Query *q = s->OpenSQL(fileOfB);
        QCOMPARE(q->fields(0).asString() != before, rebuilt);
        q->close();
        QCOMPARE(peer.value(fileOfB) != before, rebuilt && autoCommit);
        if (!autoCommit) {
            s->dbsMain.execute(QStringLiteral("COMMIT"));
            QCOMPARE(peer.value(fileOfB) != before, rebuilt);
        }
    }

    // With ShowDDL on, Cancel in the preview sends nothing; "開始(&E)" runs.
    // An empty change says so and shows no preview.
    void preview()
    {
        qxOption.ShowDDL = true;
        TfrmObject *s = logon();
        auto *w = new TestEditor(s);
        w->open(QStringLiteral("public"), QStringLiteral("r"));
        QStringList shown;
        bool readOnly = true;
        int result = QDialog::Rejected;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            if (r.kind == qxui::DialogKind::Custom) {
                auto *p = qobject_cast<TfrmDDLPreview *>(r.dialog);
                shown << p->txtLog->text();
                readOnly = readOnly && p->txtLog->isReadOnly() && p->chkModifySource->isHidden();
                a.result = result;
            }
            return a;
        });
        w->alter = {QStringLiteral("INSERT INTO public.r VALUES (7)"), QStringLiteral(";")};
        w->SetModified(true);
        w->Compile(w);
        QCOMPARE(shown.size(), 1);
        QVERIFY(readOnly);
        QCOMPARE(shown.first(), QStringLiteral("INSERT INTO public.r VALUES (7)\n;"));
        QCOMPARE(countFromOutside(QStringLiteral("public.r")), 0);
        QVERIFY(w->Modified());

        result = QDialog::Accepted;
        w->Compile(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(countFromOutside(QStringLiteral("public.r")), 1);

        qxui::Dialogs::clearRecorded();
        w->alter.clear();
        w->SetModified(true);
        w->Compile(w);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(qxui::Dialogs::recorded().size(), 1);
        QCOMPARE(qxui::Dialogs::recorded().first().text, QStringLiteral("変更箇所が見つかりませんでした。"));
        w->SetModified(false);
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The privilege frame in a window: the check list follows the selected
    // grantee, a click changes the cell, and the statements reach the server.
    void grantFrame()
    {
        const QString me = qxtest::server().user;
        const QString dora = QStringLiteral("dora_%1").arg(QCoreApplication::applicationPid());
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1; GRANT SELECT, UPDATE ON public.r TO %1").arg(dora));
        TfrmObject *s = logon();
        auto *w = new TestEditor(s);
        w->open(QStringLiteral("public"), QStringLiteral("r"));
        w->pagObject->setCurrentWidget(w->tabGrant);
        TfraGrant *f = w->fraGrant;
        // first display mode: only those who hold something
        QStringList names;
        for (int i = 0; i < f->lstGrant->ItemCount(); ++i)
            names << f->lstGrant->Item(i)->Caption();
        QCOMPARE(names, (QStringList{me, dora}));
        QCOMPARE(f->lstGrant->Column(4).Caption, QStringLiteral("SELECT"));
        TqxListItem *item = f->lstGrant->Item(1);
        QCOMPARE(item->SubItem(3), QStringLiteral("*"));
        QCOMPARE(item->SubItem(6), QStringLiteral("*"));

        item->setSelected(true);
        QVERIFY(f->chkGrant->isEnabled());
        QCOMPARE(f->chkGrant->StateL(3), cbChecked);
        QCOMPARE(f->chkGrant->StateL(0), cbUnchecked);
        f->chkGrant->setStateL(6, cbUnchecked);   // UPDATE away
        f->chkGrant->setStateL(0, cbChecked);     // DELETE with grant option
        f->chkGrant->setStateR(0, cbChecked);
        f->chkGrantClick();
        QVERIFY(w->Modified());
        QCOMPARE(item->SubItem(6), QString());
        QCOMPARE(item->SubItem(0), QStringLiteral("G"));
        w->Compile(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // UPDATE, DELETE WITH GRANT OPTION, SELECT
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT concat_ws(',', has_table_privilege('%1', 'public.r', 'UPDATE'), "
                                                      "has_table_privilege('%1', 'public.r', 'DELETE WITH GRANT OPTION'), "
                                                      "has_table_privilege('%1', 'public.r', 'SELECT'))")
                                           .arg(dora)),
                 QStringLiteral("f,t,t"));
        // reloaded after the compile: the new state is the baseline
        QCOMPARE(f->lstGrant->Item(1)->SubItem(0), QStringLiteral("G"));
        QStringList again;
        f->GetSource(again);
        QVERIFY(again.isEmpty());
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qxtest::execOn(db, QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(dora));
    }

    // Grantees named alike (" gz" and gz) read apart in the privilege
    // frame: the one with the blank in double quotes.
    void grantFrameShowsTwinsApart()
    {
        const QString plain = QStringLiteral("gz_%1").arg(QCoreApplication::applicationPid());
        const QString twin = QStringLiteral(" ") + plain;
        qxtest::execOn(db, QStringLiteral("CREATE ROLE \"%1\"; CREATE ROLE \"%2\"; GRANT SELECT ON public.r TO \"%1\", \"%2\"")
                               .arg(twin, plain));
        auto dropBoth = qScopeGuard([&] {
            qxtest::execOn(db, QStringLiteral("DROP OWNED BY \"%1\", \"%2\"; DROP ROLE \"%1\", \"%2\"").arg(twin, plain));
        });
        TfrmObject *s = logon();
        auto *w = new TestEditor(s);
        w->open(QStringLiteral("public"), QStringLiteral("r"));
        w->pagObject->setCurrentWidget(w->tabGrant);
        TqxListView *l = w->fraGrant->lstGrant;
        QStringList shown;
        for (int i = 0; i < l->ItemCount(); ++i)
            if (l->Item(i)->Caption().contains(plain))
                shown << qxtest::paintedText(l, l->model()->index(i, 0));
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("\" %1\"").arg(plain), plain}));
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // After a click on the name header the rows stand in another order; a
    // row clicked and its DELETE box ticked with the mouse must grant to the
    // role the row shows, and every row keeps showing its own cells.
    void grantFrameSorted()
    {
        const qint64 pid = QCoreApplication::applicationPid();
        const QString zed = QStringLiteral("zz_user_%1").arg(pid);   // a log-on role: listed among the users
        const QString abe = QStringLiteral("aa_role_%1").arg(pid);   // listed after them, among the roles
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 LOGIN; CREATE ROLE %2; GRANT UPDATE ON public.u TO %1; "
                                          "GRANT SELECT ON public.u TO %2")
                               .arg(zed, abe));
        TfrmObject *s = logon();
        main->show();
        auto *w = new TestEditor(s);
        w->resize(900, 700);
        w->show();
        w->open(QStringLiteral("public"), QStringLiteral("u"));
        w->pagObject->setCurrentWidget(w->tabGrant);
        TfraGrant *f = w->fraGrant;
        auto captions = [f] {
            QStringList names;
            for (int i = 0; i < f->lstGrant->ItemCount(); ++i)
                names << f->lstGrant->Item(i)->Caption();
            return names;
        };
        const QStringList loaded = captions();
        QVERIFY2(loaded.indexOf(zed) >= 0 && loaded.indexOf(zed) < loaded.indexOf(abe), qPrintable(loaded.join(',')));

        QHeaderView *header = f->lstGrant->header();
        QVERIFY(qxtest::clickSection(header, 0, {}, Qt::LeftButton));
        const QStringList sorted = captions();
        QVERIFY2(sorted.indexOf(abe) < sorted.indexOf(zed), qPrintable(sorted.join(',')));

        const int row = sorted.indexOf(abe);
        QVERIFY(qxtest::clickCell(f->lstGrant, f->lstGrant->model()->index(row, 0)));
        QCOMPARE(f->lstGrant->SelCount(), 1);
        QCOMPARE(f->lstGrant->Selected()->Caption(), abe);
        QCOMPARE(f->chkGrant->StateL(3), cbChecked);     // SELECT: what abe holds
        QCOMPARE(f->chkGrant->StateL(6), cbUnchecked);   // UPDATE: only zed has it

        // the left box of DELETE (the first line)
        QVERIFY(qxtest::clickCellAt(f->chkGrant, f->chkGrant->indexFromItem(f->chkGrant->item(0)),
                                    f->chkGrant->SlotWidth() / 2));
        QCOMPARE(f->chkGrant->StateL(0), cbChecked);
        for (int i = 0; i < f->lstGrant->ItemCount(); ++i) {
            const TqxListItem *item = f->lstGrant->Item(i);
            const QString expected = item->Caption() == abe ? QStringLiteral("*") : QString();
            if (item->Caption() == abe || item->Caption() == zed)
                QCOMPARE(item->SubItem(0), expected);
        }
        w->Compile(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // abe's DELETE, zed's DELETE, zed's UPDATE
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT concat_ws(',', has_table_privilege('%1', 'public.u', 'DELETE'), "
                                                      "has_table_privilege('%2', 'public.u', 'DELETE'), "
                                                      "has_table_privilege('%2', 'public.u', 'UPDATE'))")
                                           .arg(abe, zed)),
                 QStringLiteral("t,f,t"));
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qxtest::execOn(db, QStringLiteral("DROP OWNED BY %1, %2; DROP ROLE %1; DROP ROLE %2").arg(zed, abe));
    }
};

QX_TEST_MAIN(TestDefWindow)
#include "tst_defwindow.moc"
