#include "../admintest.h"

#include "admin/analyze/fanalyze.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTreeWidget>

// The ANALYZE dialog from the object list's command: one table with chosen
// columns, the checks before anything is sent, and a selection of several
// tables where one fails on the way. What was analyzed is read from
// pg_stats over another connection.
class TestAnalyze : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;

    TfrmObject *logon() { return qxtest::logon(main.get(), db); }
    // Shows the schema's objects and selects the named rows.
    static void select(TfrmObject *s, const QString &schema, const QStringList &names)
    {
        qxtest::showNode(s, {schema});
        qxtest::selectRows(s, names);
    }
    QString analyzed(const QString &table)
    {
        return admintest::value(db, QStringLiteral("SELECT coalesce(string_agg(attname::text, ',' ORDER BY attname::text COLLATE \"C\"), '') "
                                                   "FROM pg_stats WHERE schemaname = 'An Schema' AND tablename = '%1'")
                                        .arg(table));
    }
    // The object menu opened on the selected rows with the mouse's right
    // button and "統計情報(&A)" chosen in it with the keyboard.
    static void chooseAnalyze(TfrmObject *s)
    {
        qxtest::chooseInListMenu(s, {s->actAnalyze});
    }
    // A check box is clicked on its box, as a user does.
    static void clickCheck(QCheckBox *box)
    {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }
    static TfrmAnalyze *dialog(QDialog *d)
    {
        return qobject_cast<TfrmAnalyze *>(d);
    }
    // The column list as the user sees it: the names, a ticked one with "*".
    static QString columns(TfrmAnalyze *w)
    {
        QStringList names;
        for (int i = 0; i < w->lstColumn->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = w->lstColumn->topLevelItem(i);
            names << item->text(0) + QLatin1String(item->checkState(0) == Qt::Checked ? "*" : "");
        }
        return names.join(QLatin1Char(','));
    }
    // Ticks the column list's row with the space key.
    static void tickColumn(TfrmAnalyze *w, int row)
    {
        w->lstColumn->setFocus();
        w->lstColumn->setCurrentItem(w->lstColumn->topLevelItem(row));
        QTest::keyClick(w->lstColumn, Qt::Key_Space);
    }
    // Types a table name over the table box's text, clicking into it first.
    static void typeTable(TfrmAnalyze *w, const QString &name)
    {
        QLineEdit *edit = qxtest::textEdit(w->cmbTableName);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, name);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmAnalyze::Register();
        db = qxtest::createDatabase(QStringLiteral("analyze"));
        qxtest::execOn(db, QStringLiteral(
                               "CREATE SCHEMA \"An Schema\";"
                               "CREATE TABLE \"An Schema\".\"T one\"(a int, \"B\" int, c int);"
                               "INSERT INTO \"An Schema\".\"T one\" SELECT i, i, i FROM generate_series(1, 50) i;"
                               "CREATE TABLE \"An Schema\".p(a int) PARTITION BY RANGE (a);"
                               "CREATE TABLE \"An Schema\".p1 PARTITION OF \"An Schema\".p FOR VALUES FROM (0) TO (100);"
                               "INSERT INTO \"An Schema\".p SELECT generate_series(1, 50);"
                               "CREATE MATERIALIZED VIEW \"An Schema\".m AS SELECT 1 AS x;"
                               "CREATE VIEW \"An Schema\".v AS SELECT 1 AS x;"
                               "CREATE TABLE \"An Schema\".s1(a int); CREATE TABLE \"An Schema\".s2(a int);"
                               "CREATE TABLE \"An Schema\".s3(a int); CREATE TABLE \"An Schema\".s4(a int);"
                               "INSERT INTO \"An Schema\".s1 VALUES (1); INSERT INTO \"An Schema\".s2 VALUES (1);"
                               "INSERT INTO \"An Schema\".s3 VALUES (1); INSERT INTO \"An Schema\".s4 VALUES (1);"));
        main = std::make_unique<TfrmMain>();
        main->show();
    }
    void cleanupTestCase()
    {
        main.reset();
        qxsubFinalize();
    }

    // One table: the columns ticked with the keyboard are the ones analyzed;
    // "開始" without a ticked column, or on a view, sends nothing.
    void oneTable()
    {
        TfrmObject *s = logon();
        select(s, QStringLiteral("An Schema"), {QStringLiteral("T one")});
        const auto tick = [](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            QCOMPARE(qxtest::shownText(w->cmbTableName), QStringLiteral("T one"));
            clickCheck(w->chkColumn);
            QCOMPARE(w->lstColumn->topLevelItemCount(), 3);
            QTest::mouseClick(w->btnOk, Qt::LeftButton);   // no column ticked yet
        };
        const auto choose = [](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            w->lstColumn->setFocus();
            for (int i : {0, 1}) {
                w->lstColumn->setCurrentItem(w->lstColumn->topLevelItem(i));
                QTest::keyClick(w->lstColumn, Qt::Key_Space);
            }
            QTest::mouseClick(w->btnOk, Qt::LeftButton);
        };
        const auto view = [](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            clickCheck(w->chkColumn);   // off again
            qxtest::textEdit(w->cmbTableName)->selectAll();
            QTest::keyClicks(qxtest::textEdit(w->cmbTableName), QStringLiteral("v"));
            QTest::mouseClick(w->btnOk, Qt::LeftButton);
        };
        const auto partitioned = [](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            qxtest::textEdit(w->cmbTableName)->selectAll();
            QTest::keyClicks(qxtest::textEdit(w->cmbTableName), QStringLiteral("p"));
            QTest::mouseClick(w->btnOk, Qt::LeftButton);
        };
        const auto ok = admintest::DialogKeys::key(Qt::Key_Return);
        admintest::DialogKeys keys({tick, ok, choose, ok, view, ok, partitioned, ok,
                                    admintest::DialogKeys::key(Qt::Key_Escape)});
        chooseAnalyze(s);
        QCOMPARE(keys.texts.mid(1, 1), QStringList{QStringLiteral("列を指定してください。")});
        QCOMPARE(keys.texts.mid(3, 1), QStringList{QStringLiteral("統計情報の収集が完了しました。")});
        QCOMPARE(keys.texts.mid(5, 1), QStringList{QStringLiteral("指定したテーブルは存在しません。")});
        QCOMPARE(keys.texts.mid(7, 1), QStringList{QStringLiteral("統計情報の収集が完了しました。")});
        QCOMPARE(analyzed(QStringLiteral("T one")), QStringLiteral("B,a"));
        QCOMPARE(analyzed(QStringLiteral("p")), QStringLiteral("a"));
        s->close();
    }

    // Twin columns (" c", c, "c ") read apart in the column list, each
    // with edge blanks in double quotes; the one ticked is the one analyzed.
    void twinColumnsApart()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE \"An Schema\".tw(\" c\" int, c int, \"c \" int);"
                                          "INSERT INTO \"An Schema\".tw SELECT i, i, i FROM generate_series(1, 20) i"));
        TfrmObject *s = logon();
        select(s, QStringLiteral("An Schema"), {QStringLiteral("tw")});
        QStringList shown;
        const auto tick = [&shown](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            clickCheck(w->chkColumn);
            QCOMPARE(w->lstColumn->topLevelItemCount(), 3);
            int tail = -1;
            for (int i = 0; i < 3; ++i) {
                shown << qxtest::paintedText(w->lstColumn, w->lstColumn->model()->index(i, 0));
                if (shown.last() == QLatin1String("\"c \""))
                    tail = i;
            }
            QVERIFY(tail >= 0);
            tickColumn(w, tail);
            QTest::mouseClick(w->btnOk, Qt::LeftButton);
        };
        admintest::DialogKeys keys({tick, admintest::DialogKeys::key(Qt::Key_Return),
                                    admintest::DialogKeys::key(Qt::Key_Escape)});
        chooseAnalyze(s);
        shown.sort();
        QCOMPARE(shown, (QStringList{"\" c\"", "\"c \"", "c"}));
        QCOMPARE(analyzed(QStringLiteral("tw")), QStringLiteral("c "));
        s->close();
    }

    // A table name typed rather than chosen (tables made while the dialog is
    // open are not in its list): the column list follows it when the user
    // moves on with Tab, and a click on "開始" straight from the box never
    // sends the columns ticked for the table named before.
    void typedTable()
    {
        TfrmObject *s = logon();
        select(s, QStringLiteral("An Schema"), {QStringLiteral("T one")});
        QStringList seen;
        const auto retype = [this, &seen](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            qxtest::execOn(db, QStringLiteral(
                                   "CREATE TABLE \"An Schema\".wide(x int, y int); INSERT INTO \"An Schema\".wide VALUES (1, 1);"
                                   "CREATE TABLE \"An Schema\".narrow(k int); INSERT INTO \"An Schema\".narrow VALUES (1);"));
            QCOMPARE(static_cast<QComboBox *>(w->cmbTableName)->findText(QStringLiteral("wide")), -1);
            clickCheck(w->chkColumn);
            tickColumn(w, 1);
            seen << columns(w);
            typeTable(w, QStringLiteral("wide"));
            QTest::keyClick(qxtest::textEdit(w->cmbTableName), Qt::Key_Tab);
            seen << columns(w);
            tickColumn(w, 1);
            seen << columns(w);
            typeTable(w, QStringLiteral("narrow"));
            QTest::mouseClick(w->btnOk, Qt::LeftButton);
        };
        const auto start = [&seen](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            seen << columns(w);
            tickColumn(w, 0);
            QTest::mouseClick(w->btnOk, Qt::LeftButton);
        };
        const auto ok = admintest::DialogKeys::key(Qt::Key_Return);
        admintest::DialogKeys keys({retype, ok, start, ok, admintest::DialogKeys::key(Qt::Key_Escape)});
        chooseAnalyze(s);
        QCOMPARE(seen, (QStringList{QStringLiteral("a,B*,c"), QStringLiteral("x,y"), QStringLiteral("x,y*"),
                                    QStringLiteral("k")}));
        QCOMPARE(keys.texts.mid(1, 1), QStringList{QStringLiteral("列を指定してください。")});
        QCOMPARE(keys.texts.mid(3, 1), QStringList{QStringLiteral("統計情報の収集が完了しました。")});
        QCOMPARE(analyzed(QStringLiteral("narrow")), QStringLiteral("k"));
        QCOMPARE(analyzed(QStringLiteral("wide")), QString());
        s->close();
    }

    // Several objects, the third gone before its turn: the first two are
    // analyzed and leave the selection, the failure is shown and the dialog
    // stays; "開始" again goes on with the rest.
    void selection()
    {
        TfrmObject *s = logon();
        select(s, QStringLiteral("An Schema"),
               {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3"), QStringLiteral("s4")});
        qxtest::execOn(db, QStringLiteral("DROP TABLE \"An Schema\".s3"));
        QStringList selectedAfterFailure;
        const auto start = [](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            QVERIFY(!w->cmbTableName->isEnabled());
            QCOMPARE(qxtest::shownText(w->cmbTableName), QStringLiteral("(複数選択)"));
            QTest::mouseClick(w->btnOk, Qt::LeftButton);
        };
        const auto again = [s, &selectedAfterFailure](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            for (TqxListItem *i : s->lstObject->SelectedItems())
                selectedAfterFailure << i->Caption();
            // the missing table out of the selection, then on
            for (TqxListItem *i : s->lstObject->SelectedItems())
                if (i->Caption() == QLatin1String("s3"))
                    i->setSelected(false);
            QTest::mouseClick(w->btnOk, Qt::LeftButton);
        };
        const auto ok = admintest::DialogKeys::key(Qt::Key_Return);
        admintest::DialogKeys keys({start, ok, again, ok});
        chooseAnalyze(s);
        QCOMPARE(keys.texts.size(), 4);
        // the failure says what the server kept: two analyzed, one failed,
        // one not run; the status bar counts the same
        const QStringList told = keys.texts.at(1).split(QLatin1Char('\n'));
        QCOMPARE(told.size(), 5);
        QCOMPARE(told.at(0), QStringLiteral("統計情報の集計に失敗しました。"));
        QCOMPARE(told.at(1), QStringLiteral("集計した表: An Schema.s1, An Schema.s2"));
        QVERIFY2(told.at(2).startsWith(QStringLiteral("集計できなかった表: An Schema.s3: ")) && told.at(2).contains(QStringLiteral("s3")),
                 qPrintable(told.at(2)));
        QCOMPARE(told.at(3), QStringLiteral("集計しなかった表: An Schema.s4"));
        QCOMPARE(told.at(4), QStringLiteral("エラー: 1 件"));
        QCOMPARE(selectedAfterFailure, (QStringList{QStringLiteral("s3"), QStringLiteral("s4")}));
        QCOMPARE(keys.texts.at(3), QStringLiteral("統計情報の収集が完了しました。\n集計した表: An Schema.s4\nエラー: 0 件"));
        QCOMPARE(frmMain->stsMain->PanelText(2), QStringLiteral("統計情報の収集が完了しました。 集計した表: 1 件、エラー: 0 件"));
        for (const char *t : {"s1", "s2", "s4"})
            QCOMPARE(analyzed(QLatin1String(t)), QStringLiteral("a"));
        QCOMPARE(s->lstObject->SelCount(), 0);
        s->close();
    }

    // Fifteen tables picked in the list with the mouse and Shift+End, and
    // Esc while the fourth waits on another session's lock, pressed once
    // the server has ended that table: the run stops before the fifth and
    // is told as stopped (what was analyzed, what was not) in the message
    // and the status bar, the dialog stays for "開始" to go on, and the
    // eleven rows not analyzed stay selected; the server agrees.
    void escBetweenTablesIsToldAsAStop()
    {
        QStringList names, made;
        for (int i = 1; i <= 15; ++i) {
            names << QStringLiteral("an%1").arg(i, 2, 10, QLatin1Char('0'));
            made << QStringLiteral("CREATE TABLE stopesc.%1(a int) WITH (autovacuum_enabled = off); INSERT INTO stopesc.%1 VALUES (1);")
                        .arg(names.last());
        }
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA stopesc;") + made.join(QString()));
        TfrmObject *s = logon();
        qxtest::showNode(s, {QStringLiteral("stopesc")});
        QCOMPARE(s->lstObject->ItemCount(), 15);
        QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(0, 0)));
        QTest::keyClick(s->lstObject, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(s->lstObject->SelCount(), 15);

        qxtest::Peer holder(db);
        QVERIFY(holder.exec(QStringLiteral("BEGIN; LOCK TABLE stopesc.an04 IN SHARE UPDATE EXCLUSIVE MODE")));
        qxtest::Peer look(db);
        // the fourth waits on the lock; the lock goes; the server ends the
        // fourth (its backend is idle again); then Esc
        int step = 0;
        qxtest::Poll watch(
            QStringLiteral("ANALYZE of stopesc.an04 to wait on the lock, to end once it goes, then Esc"),
            [&] {
                if (step == 0 && look.number(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted "
                                                             "AND relation = 'stopesc.an04'::regclass")) > 0) {
                    holder.exec(QStringLiteral("ROLLBACK"));
                    step = 1;
                } else if (step == 1 && look.number(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state LIKE 'idle%' "
                                                                    "AND query LIKE 'ANALYZE %an04%'")) > 0) {
                    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
                    step = 2;
                }
                return step == 2;
            },
            // checked on every pass of the event loop: the window looks at
            // the keys only briefly between two tables
            [&] { holder.exec(QStringLiteral("ROLLBACK")); }, 20000, 0);
        const auto start = [](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            QTest::mouseClick(w->btnOk, Qt::LeftButton);
        };
        QStringList selectedAfterStop;
        const auto told = [&](QDialog *d) {
            for (TqxListItem *i : s->lstObject->SelectedItems())
                selectedAfterStop << i->Caption();
            QTest::keyClick(d, Qt::Key_Return);
        };
        admintest::DialogKeys keys({start, told, admintest::DialogKeys::key(Qt::Key_Escape)});
        chooseAnalyze(s);
        watch.stop();
        holder.exec(QStringLiteral("ROLLBACK"));
        QVERIFY2(watch.finish(), qPrintable(watch.failure()));
        QCOMPARE(keys.texts.size(), 3);   // the dialog stayed after the message
        QStringList done, notRun;
        for (int i = 0; i < 15; ++i)
            (i < 4 ? done : notRun) << QStringLiteral("stopesc.") + names.at(i);
        QCOMPARE(keys.texts.at(1), QStringLiteral("処理を中断しました。\n集計した表: ") + done.join(QStringLiteral(", "))
                                       + QStringLiteral("\n集計しなかった表: ") + notRun.join(QStringLiteral(", "))
                                       + QStringLiteral("\nエラー: 0 件"));
        QCOMPARE(frmMain->stsMain->PanelText(2),
                 QStringLiteral("処理を中断しました。 集計した表: 4 件、集計しなかった表: 11 件、エラー: 0 件"));
        QCOMPARE(selectedAfterStop, names.mid(4));
        QStringList selectedAtTheEnd;
        for (TqxListItem *i : s->lstObject->SelectedItems())
            selectedAtTheEnd << i->Caption();
        QCOMPARE(selectedAtTheEnd, names.mid(4));
        // the tables with statistics (every table holds a row) are the four
        // analyzed
        QCOMPARE(qxtest::Peer(db).column(QStringLiteral("SELECT tablename::text FROM pg_stats WHERE schemaname = 'stopesc' "
                                                        "ORDER BY 1")),
                 names.mid(0, 4));
        s->close();
    }

    // ANALYZE waiting on another session's lock: the dialog and the status
    // bar say it is at work and how to stop it, the busy cursor shows, and
    // Esc stops it with the failure told; the table is not analyzed.
    void lockWaitShownAndStoppedByEsc()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE \"An Schema\".held(a int); INSERT INTO \"An Schema\".held VALUES (1)"));
        TfrmObject *s = logon();
        select(s, QStringLiteral("An Schema"), {QStringLiteral("held")});
        qxtest::Peer peer(db);
        QVERIFY(peer.exec(QStringLiteral("BEGIN; LOCK TABLE \"An Schema\".held IN SHARE UPDATE EXCLUSIVE MODE")));
        const QString running = QStringLiteral("統計情報を集計しています... [ESC]キーを押すと処理を中断");
        QString label, status;
        bool busyCursor = false;
        // One Esc while it waits (a second one would give the connection
        // up), then its end waited for, 20 s at most; then the lock goes
        // and the test fails
        bool pressed = false;
        qxtest::Poll watch(
            QStringLiteral("ANALYZE to wait on the lock of \"An Schema\".held and to stop at Esc"),
            [&] {
                TfrmAnalyze *w = dialog(qobject_cast<QDialog *>(QApplication::activeModalWidget()));
                if (!w || w->lblMessage->text() != running)
                    return !label.isEmpty();
                if (label.isEmpty()) {
                    label = w->lblMessage->text();
                    status = frmMain->stsMain->PanelText(2);
                    const QCursor *c = QApplication::overrideCursor();
                    busyCursor = c && (c->shape() == Qt::WaitCursor || c->shape() == Qt::BusyCursor);
                }
                if (!pressed) {
                    pressed = true;
                    QTest::keyClick(w, Qt::Key_Escape);
                }
                return false;
            },
            [&] { peer.exec(QStringLiteral("ROLLBACK")); }, 20000, 20);
        const auto start = [](QDialog *d) {
            TfrmAnalyze *w = dialog(d);
            QVERIFY(w);
            QTest::mouseClick(w->btnOk, Qt::LeftButton);
        };
        admintest::DialogKeys keys({start, admintest::DialogKeys::key(Qt::Key_Return),
                                    admintest::DialogKeys::key(Qt::Key_Escape)});
        chooseAnalyze(s);
        watch.stop();
        peer.exec(QStringLiteral("ROLLBACK"));
        QVERIFY2(watch.finish(), qPrintable(watch.failure()));
        QCOMPARE(label, running);
        QCOMPARE(status, running);
        QVERIFY(busyCursor);
        QCOMPARE(keys.texts.size(), 3);
        QVERIFY2(keys.texts.at(1).startsWith(QStringLiteral("統計情報の集計に失敗しました。")), qPrintable(keys.texts.at(1)));
        QCOMPARE(analyzed(QStringLiteral("held")), QString());
        s->close();
    }
};

QX_TEST_MAIN(TestAnalyze)
#include "tst_analyze.moc"
