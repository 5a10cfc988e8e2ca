// Runs over the object list's rows stopped by Esc part-way, started from the
// list's pop-up menu on fifteen tables picked with the mouse and Shift+End:
// the DDL script output (one file per table) and a definition report (one
// workbook per table). A stopped run is told as stopped, with what was
// written and what was not, in its message and the status bar; the files on
// disk are the ones it says it wrote, and the rows not written stay
// selected.
#include "qxtest.h"
#include "qxtestpeer.h"
#include "qxclick.h"

#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "data/excel/xlsreport.h"
#include "data/reports/xlsdef.h"
#include "editors/table/ftable.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"
#include "shell/usercmd/fusrcmd.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

xlsdef::Item item(TqxRepData name, int row, int col)
{
    xlsdef::Item i;
    i.name = name;
    i.row = row;
    i.col = col;
    return i;
}

} // namespace

class TestStoppedRuns : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    QTemporaryDir tmp;
    QStringList names;   // the tables, in list order

    // The files in `folder`, by name.
    static QStringList files(const QString &folder)
    {
        QStringList l;
        for (const QString &f : QDir(folder).entryList(QDir::Files, QDir::Name))
            if (!f.startsWith(QLatin1Char('.')))
                l << f.toLower();
        return l;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        TfrmTable::Register();
        xlsrep::RegisterReports();
        qxOption.ExcelExt = QStringLiteral(".xlsx");
        SharedDataDir = tmp.filePath(QStringLiteral("shared")) + QLatin1Char('/');
        QDir().mkpath(xlsdef::folder());
        // a table report, one workbook per table, on a blank workbook
        xlsdef::Definition d;
        d.bodyTop = 3;
        d.bodyCount = 1;
        d.outputType = 0;
        d.type = rtTable;
        d.typeEmpty = false;
        d.header = {item(rtTableName, 1, 1), item(rtSchema, 1, 2)};
        d.body = {item(rtSeq, 1, 1), item(rtColumnName, 1, 2), item(rtDataType, 1, 3)};
        xlsdef::save(xlsdef::fileOf(QStringLiteral("TBL each")), d);

        QStringList made;
        for (int i = 1; i <= 15; ++i) {
            names << QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0'));
            made << QStringLiteral("CREATE TABLE stopout.%1(a int, b text, c date);").arg(names.last());
        }
        db = qxtest::createDatabase(QStringLiteral("stoppedruns"));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA stopout;") + made.join(QString()));
        main = std::make_unique<TfrmMain>();
        main->show();
    }
    void cleanupTestCase()
    {
        main.reset();
        qxsubFinalize();
    }

    void escPartWayIsToldAsAStop_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("suffix");   // of each file written
        // the fourth table's rows are read while another session locks it;
        // Esc once its file is on disk
        QTest::newRow("script output, one file each") << "script" << ".SQL";
        // Esc once three workbooks are on disk
        QTest::newRow("report, one workbook each") << "report" << ".xlsx";
    }
    void escPartWayIsToldAsAStop()
    {
        QFETCH(QString, run);
        QFETCH(QString, suffix);
        ScriptOption = TScriptOption();
        const QString folder = tmp.filePath(run);
        QVERIFY(QDir().mkpath(folder));
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        s->show();
        usercmd::SetReportList();
        qxtest::showNode(s, {QStringLiteral("stopout")});
        QCOMPARE(s->lstObject->ItemCount(), 15);
        QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(0, 0)));
        QTest::keyClick(s->lstObject, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(s->lstObject->SelCount(), 15);

        qxtest::Peer holder(db);
        qxtest::Peer look(db);
        int step = 0;
        const auto pressEsc = [&] {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s->lstObject, Qt::Key_Escape);
            step = 2;
        };
        // the files finished so far (one being written lies aside under
        // another name until it is complete)
        const auto finished = [&] {
            const QStringList all = files(folder);
            return std::count_if(all.cbegin(), all.cend(), [&](const QString &f) { return f.endsWith(suffix.toLower()); });
        };
        std::unique_ptr<qxtest::Poll> watch;
        QList<QAction *> menu;
        QList<qxtest::DialogKeys::Step> answers;
        if (run == QLatin1String("script")) {
            QVERIFY(holder.exec(QStringLiteral("BEGIN; LOCK TABLE stopout.t04 IN ACCESS EXCLUSIVE MODE")));
            watch = std::make_unique<qxtest::Poll>(
                QStringLiteral("the rows of stopout.t04 to wait on the lock, its file to be written once it goes, then Esc"),
                [&] {
                    if (step == 0 && look.number(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted "
                                                                 "AND relation = 'stopout.t04'::regclass")) > 0) {
                        holder.exec(QStringLiteral("ROLLBACK"));
                        step = 1;
                    } else if (step == 1 && finished() >= 4) {
                        pressEsc();
                    }
                    return step == 2;
                },
                // checked on every pass of the event loop: the window looks
                // at the keys only briefly between two tables
                [&] { holder.exec(QStringLiteral("ROLLBACK")); }, 20000, 0);
            menu = {s->actScript};
            // the options typed and ticked: the folder, the rows as INSERT
            // statements in each table's script; then 開始
            answers << [folder](QDialog *d) {
                auto *o = qobject_cast<TfrmScriptOption *>(d);
                QVERIFY(o);
                QVERIFY(!o->chkOneScript->isChecked());
                QTest::mouseClick(o->txtDir, Qt::LeftButton);
                QTest::keyClick(o->txtDir, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(o->txtDir, folder);
                QTest::mouseClick(o->chkInsert, Qt::LeftButton, {}, QPoint(6, o->chkInsert->height() / 2));
                QVERIFY(o->chkInsert->isChecked());
                QTest::mouseClick(o->btnOk, Qt::LeftButton);
            };
        } else {
            watch = std::make_unique<qxtest::Poll>(
                QStringLiteral("three workbooks to be written, then Esc"),
                [&] {
                    if (step == 0 && finished() >= 3)
                        pressEsc();
                    return step == 2;
                },
                std::function<void()>(), 20000, 0);
            QAction *report = nullptr;
            for (QAction *a : s->mnuReport->actions())
                if (a->text() == QLatin1String("TBL each"))
                    report = a;
            QVERIFY(report);
            menu = {s->mnuReport->menuAction(), report};
            // the folder chosen in the folder dialog
            answers << [folder](QDialog *d) {
                auto *f = qobject_cast<QFileDialog *>(d);
                QVERIFY(f);
                auto *edit = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(edit);
                // set, not typed: typing opens the name completer's list
                edit->setText(folder);
                auto *box = f->findChild<QDialogButtonBox *>();
                QVERIFY(box && !box->buttons().isEmpty());
                QPushButton *choose = box->button(QDialogButtonBox::Open);
                QTest::mouseClick(choose ? choose : static_cast<QPushButton *>(box->buttons().first()), Qt::LeftButton);
            };
        }
        QStringList selectedAfterStop;
        answers << [&](QDialog *d) {
            for (TqxListItem *i : s->lstObject->SelectedItems())
                selectedAfterStop << i->Caption();
            QTest::keyClick(d, Qt::Key_Return);
        };
        qxtest::DialogKeys keys(answers);
        qxtest::chooseInListMenu(s, menu);
        watch->stop();
        holder.exec(QStringLiteral("ROLLBACK"));
        QVERIFY2(watch->finish(), qPrintable(watch->failure()));
        QCOMPARE(keys.texts.size(), 2);

        // what the message says was written is what lies on disk; a stopped
        // script output says it leaves no run order of its files
        QString message = keys.texts.at(1);
        if (run == QLatin1String("script")) {
            const QString noOrder =
                QStringLiteral("\n出力が途中で止まったため、ファイルを実行する順序 (_RUN_ORDER.TXT) は出力していません。");
            QVERIFY2(message.endsWith(noOrder), qPrintable(message));
            message.chop(noOrder.size());
            // (the note stands after a blank line)
            while (message.endsWith(QLatin1Char('\n')))
                message.chop(1);
        }
        const QStringList told = message.split(QLatin1Char('\n'));
        QVERIFY2(told.size() >= 4, qPrintable(message));
        QCOMPARE(told.at(0), QStringLiteral("処理を中断しました。"));
        const QRegularExpressionMatch written =
            QRegularExpression(QStringLiteral("^出力したオブジェクト: (\\d+) 件$")).match(told.at(1));
        QVERIFY2(written.hasMatch(), qPrintable(told.at(1)));
        const int n = written.captured(1).toInt();
        QVERIFY2(n >= 3 && n < 15, qPrintable(keys.texts.at(1)));
        QStringList expected;
        for (int i = 0; i < n; ++i)
            expected << (names.at(i) + suffix).toLower();
        QCOMPARE(files(folder), expected);
        QCOMPARE(told.last(), QStringLiteral("エラー: 0 件"));
        QVERIFY2(message.contains(QStringLiteral("出力しなかったオブジェクト: %1 件").arg(15 - n - (told.size() > 4 ? 1 : 0))),
                 qPrintable(message));
        QVERIFY2(frmMain->stsMain->PanelText(2).startsWith(QStringLiteral("処理を中断しました。 出力したオブジェクト: %1 件、").arg(n)),
                 qPrintable(frmMain->stsMain->PanelText(2)));
        // the rows not written are still selected, and only those
        QCOMPARE(selectedAfterStop, names.mid(n));
        QStringList selectedAtTheEnd;
        for (TqxListItem *i : s->lstObject->SelectedItems())
            selectedAtTheEnd << i->Caption();
        QCOMPARE(selectedAtTheEnd, names.mid(n));
        s->close();
    }

    // Esc while the object list fills (the schema's node clicked in the
    // tree) ends the listing where it stands: the status bar says it was
    // stopped, with the objects listed and those not, rather than a count
    // that reads as the whole schema.
    void listFillStoppedByEscIsToldAsPartial()
    {
        // enough objects for the listing to take a while
        const qint64 total = 40000;
        // (made a part at a time: one transaction holds a lock per function)
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA stopfill"));
        for (qint64 from = 1; from <= total; from += 10000)
            qxtest::execOn(db, QStringLiteral("DO $$ BEGIN FOR i IN %1..%2 LOOP "
                                              "EXECUTE format('CREATE FUNCTION stopfill.f%s() RETURNS int LANGUAGE sql "
                                              "AS ''SELECT 1''', i); END LOOP; END $$")
                                   .arg(from)
                                   .arg(from + 9999));
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        s->show();
        TqxTreeNode *node = nullptr;
        for (int i = 0; i < s->lstTree->Node(0)->Count(); ++i)
            if (s->lstTree->Node(0)->Child(i)->Text() == QLatin1String("stopfill"))
                node = s->lstTree->Node(0)->Child(i);
        QVERIFY(node);
        bool pressed = false;
        // looked at on every pass of the event loop: the list looks at the
        // keys only now and then while it fills
        qxtest::Poll watch(
            QStringLiteral("the list to show its first objects, then Esc"),
            [&] {
                if (!pressed && s->lstObject->ItemCount() > 0) {
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s->lstTree,
                                    Qt::Key_Escape);
                    pressed = true;
                }
                return pressed;
            },
            std::function<void()>(), 20000, 0);
        QVERIFY(qxtest::clickItem(s->lstTree, node));
        // the list follows the tree a moment later, and fills in one go
        QTRY_VERIFY_WITH_TIMEOUT(pressed, 20000);
        watch.stop();
        QVERIFY2(watch.finish(), qPrintable(watch.failure()));
        const qint64 listed = s->lstObject->ItemCount();
        QVERIFY2(listed > 0 && listed < total, qPrintable(QString::number(listed)));
        QCOMPARE(frmMain->stsMain->PanelText(2),
                 QStringLiteral("処理を中断しました。 表示したオブジェクト: %1 件、表示しなかったオブジェクト: %2 件")
                     .arg(listed)
                     .arg(total - listed));
        s->close();
    }
};

QX_TEST_MAIN(TestStoppedRuns)
#include "tst_stoppedruns.moc"
