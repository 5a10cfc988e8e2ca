#include "../admintest.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxreg.h"
#include "qxwindowcheck.h"
#include "qxclick.h"
#include "admin/stats/fperform.h"
#include "admin/stats/fstatlist.h"
#include "admin/stats/statlog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTemporaryDir>

#include <sys/stat.h>

// The statistics window opened from the main window's admin tool bar on
// PostgreSQL 15, whose views have columns that older servers lacked in the
// middle: every value must stand under the caption of its own column
// (compared with the view read by column name over another connection).
// Then the history: a save through the tool bar's menu, older files of the
// database (and one of another database whose name begins the same) as
// columns, the increment mode, and deleting a file in the dialog.
class TestPerform : public QObject
{
    Q_OBJECT

    QString db;

    QString viewValue(const QString &view, const QString &column, const QString &where)
    {
        const bool time = column == QLatin1String("stats_reset") || column.startsWith(QLatin1String("last_"))
                          || column == QLatin1String("checksum_last_failure");
        const QString expr = time ? QStringLiteral("TO_CHAR(%1, 'yyyy/mm/dd hh24:mi:ss')").arg(column)
                                  : QStringLiteral("%1::text").arg(column);
        return admintest::value(db, QStringLiteral("SELECT coalesce(%1, '') FROM %2 WHERE %3").arg(expr, view, where));
    }
    static void showPage(TfrmPerform *w, QWidget *page)
    {
        QTabBar *bar = w->pgcMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(w->pgcMain->indexOf(page)).center());
        QCOMPARE(w->pgcMain->currentWidget(), page);
    }
    // Opens the drop-down menu of a tool-bar button with the mouse and
    // chooses the entry with the keyboard.
    static void choose(TfrmPerform *w, QAction *button, QAction *entry)
    {
        QTimer::singleShot(0, w, [entry] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menu->setActiveAction(entry);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(w->tolCmd->widgetForAction(button), Qt::LeftButton);
    }
    static TqxListItem *item(TqxListView *list, const QString &name, int column = 0)
    {
        for (int i = 0; i < list->ItemCount(); ++i)
            if (list->Item(i)->SubItem(column) == name)
                return list->Item(i);
        return nullptr;
    }
    // The text the list paints in a cell of the row of `item`.
    static QString painted(TqxListView *list, TqxListItem *item, int column)
    {
        return qxtest::paintedText(list, list->model()->index(item->Index(), column));
    }
    static QStringList captions(TqxListView *list)
    {
        QStringList out;
        for (int c = 0; c < list->ColumnCount(); ++c)
            out << list->Column(c).Caption;
        return out;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmPerform::Register();
        db = qxtest::createDatabase(QStringLiteral("perform"));
        qxtest::execOn(db, QStringLiteral("CREATE TABLE quiet(a int PRIMARY KEY); INSERT INTO quiet VALUES (1), (2), (3);"
                                          "CREATE TABLE other(a int);"));
    }
    void cleanupTestCase() { qxsubFinalize(); }

    void pagesAndHistory()
    {
        // the table's counters have reached the shared statistics
        QTRY_COMPARE(viewValue(QStringLiteral("pg_stat_user_tables"), QStringLiteral("n_tup_ins"),
                               QStringLiteral("relname = 'quiet'")),
                     QStringLiteral("3"));
        // two earlier saves of this database, one of another
        const QString folder = SharedDataDir + QStringLiteral("stat/");
        QDir().mkpath(folder);
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(folder + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write(QStringLiteral("DBSTAT") + db + QStringLiteral("202501010000.log"), "datname\tx\r\nxact_commit\t100\r\n");
        write(QStringLiteral("DBSTAT") + db + QStringLiteral("202501020000.log"), "xact_commit\t150\r\nnot_an_item\t7\r\n");
        write(QStringLiteral("DBSTAT") + db + QStringLiteral("x202501030000.log"), "xact_commit\t999\r\n");

        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        QTest::mouseClick(main.ToolBar("pnlAdmin")->widgetForAction(main.actAdminPerform), Qt::LeftButton);
        auto *w = qobject_cast<TfrmPerform *>(main.mdiMain->activeSubWindow()->widget());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("パフォーマンス情報 - ") + s->SessionCaption());

        // database page: one row per column of the view, in its order
        const QString names = admintest::value(
            db, QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                               "WHERE attrelid = 'pg_catalog.pg_stat_database'::regclass AND attnum > 0"));
        QStringList shown;
        for (int i = 0; i < w->lstDbStat->ItemCount(); ++i)
            shown << w->lstDbStat->Item(i)->SubItem(0);
        QCOMPARE(shown.join(QLatin1Char(',')), names);
        QCOMPARE(w->lstDbStat->Item(0)->Caption(), QStringLiteral("  1"));
        // the checksum columns came with PostgreSQL 12, in the middle of the view
        const QStringList dbColumns = QStringList{"datid", "datname", "conflicts", "deadlocks"}
                                      + (qxtest::serverVersion() >= 120000
                                                 ? QStringList{"checksum_failures", "checksum_last_failure"}
                                                 : QStringList())
                                      + QStringList{"temp_files", "temp_bytes", "stats_reset"};
        for (const QString &c : dbColumns) {
            TqxListItem *row = item(w->lstDbStat, c);
            QVERIFY2(row, qPrintable(c));
            QCOMPARE(row->SubItem(1), viewValue(QStringLiteral("pg_stat_database"), c,
                                                QStringLiteral("datname = current_database()")));
        }
        // the history columns: this database's files, newest first
        QCOMPARE(captions(w->lstDbStat).mid(1),
                 (QStringList{"項目名", "現在値", "25/01/02 00:00", "25/01/01 00:00"}));
        QCOMPARE(item(w->lstDbStat, QStringLiteral("xact_commit"))->SubItems().mid(2),
                 (QStringList{"150", "100"}));
        // a row's description below the list
        QVERIFY(qxtest::clickCell(w->lstDbStat, w->lstDbStat->model()->index(
                                                     item(w->lstDbStat, QStringLiteral("deadlocks"))->Index(), 1)));
        QCOMPARE(w->txtHint->toPlainText(), QStringLiteral("データベース内で検知されたデッドロック数です。"));

        // the search panel stands above the list of each table and index
        // page, the first one too, never over its column captions
        for (auto [page, list] : {std::pair{w->tabTblIoSTAT, w->lstTblIoStat}, std::pair{w->tabIdxIoSTAT, w->lstIdxIoStat},
                                  std::pair{w->tabTblIoSTAT, w->lstTblIoStat}}) {
            showPage(w, page);
            QVERIFY(w->pnlFind->isVisible());
            QCOMPARE(w->pnlFind->parentWidget(), page);
            QVERIFY2(w->pnlFind->geometry().bottom() < list->geometry().top(),
                     qPrintable(page->objectName()));
        }

        // table access page: each value under its own column's caption
        showPage(w, w->tabTblAcStat);
        const QStringList cols = captions(w->lstTblAcStat);
        QCOMPARE(cols.mid(0, 3), (QStringList{"ﾃｰﾌﾞﾙOID", "ｽｷｰﾏ名", "ﾃｰﾌﾞﾙ名"}));
        // a column PostgreSQL 13 added in the middle of the view
        if (qxtest::serverVersion() >= 130000)
            QVERIFY(cols.contains(QStringLiteral("n_ins_since_vacuum")));
        TqxListItem *quiet = item(w->lstTblAcStat, QStringLiteral("quiet"), 1);
        QVERIFY(quiet);
        const QStringList viewCols = admintest::value(
            db, QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                               "WHERE attrelid = 'pg_catalog.pg_stat_user_tables'::regclass AND attnum > 0"))
                                         .split(QLatin1Char(','));
        QCOMPARE(viewCols.size(), cols.size());
        for (int c = 0; c < viewCols.size(); ++c)
            QCOMPARE(c == 0 ? quiet->Caption() : quiet->SubItem(c - 1),
                     viewValue(QStringLiteral("pg_stat_user_tables"), viewCols.at(c), QStringLiteral("relname = 'quiet'")));
        // a search in any letter case
        QTest::keyClicks(w->txtFind, QStringLiteral("QUI"));
        QTest::keyClick(w->txtFind, Qt::Key_Return);
        QCOMPARE(w->lstTblAcStat->ItemCount(), 1);
        QCOMPARE(w->lstTblAcStat->Item(0)->SubItem(1), QStringLiteral("quiet"));
        // index pages: the index of the key
        showPage(w, w->tabIdxAcStat);
        QVERIFY(item(w->lstIdxAcStat, QStringLiteral("quiet_pkey"), 3));

        // a save through the menu of "履歴(&L)", answered with keys
        showPage(w, w->tabDbStat);
        w->txtLogCount->selectAll();
        QTest::keyClicks(w->txtLogCount, QStringLiteral("2"));
        const QStringList before = statlog::Files(folder, db);
        {
            admintest::DialogKeys keys({admintest::DialogKeys::key(Qt::Key_Y), admintest::DialogKeys::key(Qt::Key_Return)});
            choose(w, w->actLog, w->actSave);
            QCOMPARE(keys.texts, (QStringList{"現在のデータベース統計を保存しますか？", "保存が完了しました。"}));
        }
        QStringList after = statlog::Files(folder, db);
        QCOMPARE(after.size(), 3);
        const QString saved = after.last();
        QVERIFY(!before.contains(saved));
        // the file read back: every item of the page, in its order; it is
        // the newest column now, and the count of columns is the box's
        QFile f(folder + saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), w->lstDbStat->ItemCount());
        QCOMPARE(captions(w->lstDbStat).mid(3),
                 (QStringList{statlog::FileNameToDate(saved, db), "25/01/02 00:00"}));
        for (int i = 0; i < lines.size(); ++i) {
            TqxListItem *row = w->lstDbStat->Item(i);
            QCOMPARE(lines.at(i), row->SubItem(0) + QLatin1Char('\t') + row->SubItem(2));
        }
        QCOMPARE(lines.at(1), QStringLiteral("datname\t") + db);

        // increment mode: each column less the next older one, the oldest as it is
        QTest::mouseClick(w->chkInc, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->chkInc->height() / 2));
        TqxListItem *commits = item(w->lstDbStat, QStringLiteral("xact_commit"));
        const QString savedCommits = lines.at(3).section(QLatin1Char('\t'), 1);
        QCOMPARE(commits->SubItem(3), QStringLiteral("150"));
        QCOMPARE(commits->SubItem(2), QString::number(savedCommits.toLongLong() - 150));
        QCOMPARE(item(w->lstDbStat, QStringLiteral("datname"))->SubItems().mid(1, 2), (QStringList{"0", "0"}));
        QTest::mouseClick(w->chkInc, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->chkInc->height() / 2));

        // deleting the oldest file in the dialog
        {
            admintest::DialogKeys keys({[](QDialog *d) {
                auto *dlg = qobject_cast<TfrmStatList *>(d);
                QVERIFY(dlg);
                QCOMPARE(dlg->lstFile->count(), 3);
                QCOMPARE(dlg->lstFile->item(0)->text(), QStringLiteral("25/01/01 00:00"));
                dlg->lstFile->setFocus();
                dlg->lstFile->setCurrentRow(0);
                QTest::keyClick(dlg->lstFile, Qt::Key_Space);
                QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
            }});
            choose(w, w->actLog, w->actDelete);
            QCOMPARE(keys.texts.size(), 1);
        }
        after = statlog::Files(folder, db);
        QCOMPARE(after, (QStringList{QStringLiteral("DBSTAT") + db + QStringLiteral("202501020000.log"), saved}));
        QVERIFY(QFile::exists(folder + QStringLiteral("DBSTAT") + db + QStringLiteral("x202501030000.log")));

        // the page as a workbook: the captions, then the rows as listed
        const QString book = qxtest::homeDir() + QStringLiteral("/out/dbstat.xlsx");
        QString proposed;
        {
            qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
                qxui::DialogAnswer a;
                a.button = QMessageBox::Ok;
                if (r.kind == qxui::DialogKind::SaveFile) {
                    proposed = r.fileName;
                    a.paths = {book};
                }
                return a;
            });
            choose(w, w->actOutput, w->actExcel);
        }
        QVERIFY2(QFileInfo(proposed).fileName().startsWith(QStringLiteral("DBSTAT")), qPrintable(proposed));
        QString out;
        QCOMPARE(qxtest::runPython({qgetenv("QX_SOURCE_DIR") + "/tests/admin/stats/readsheet.py", book}, &out), 0);
        QStringList expected{captions(w->lstDbStat).join(QLatin1Char('\t'))};
        for (int i = 0; i < w->lstDbStat->ItemCount(); ++i)
            expected << (QStringList{w->lstDbStat->Item(i)->Caption()} + w->lstDbStat->Item(i)->SubItems())
                            .join(QLatin1Char('\t'));
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    }

    // The history dialog answers the keys as it always has: with a file
    // ticked, Return in the list deletes it (削除 is the button Return
    // presses) and Esc closes the dialog without deleting anything.
    void statListKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
    }
    void statListKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, deletes);
        QStringList buttons;
        admintest::DialogKeys keys({[&](QDialog *d) {
            auto *dlg = qobject_cast<TfrmStatList *>(d);
            QVERIFY(dlg);
            buttons = QStringList{dlg->btnOk->text(), dlg->btnCancel->text()};
            dlg->lstFile->setFocus();
            dlg->lstFile->setCurrentRow(1);
            QTest::keyClick(dlg->lstFile, Qt::Key_Space);
            QTest::keyClick(dlg->lstFile, Qt::Key(key));
        }});
        QStringList marked;
        const bool answered = TfrmStatList::ShowWindow(nullptr, {"DBSTATa.log", "DBSTATb.log"},
                                                       {"25/01/01 00:00", "25/01/02 00:00"}, marked);
        QCOMPARE(keys.texts.size(), 1);
        QCOMPARE(buttons, (QStringList{"削除(&D)", "閉じる(&X)"}));
        QCOMPARE(answered, deletes);
        if (deletes)
            QCOMPARE(marked, QStringList{"DBSTATb.log"});
    }

    // A history file that is no regular file or is far too large for one
    // is not read: the window opens at once, says which file it skipped and
    // why, and shows the other files' columns.
    void hostileHistoryFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a FIFO without a writer") << 0 << "通常のファイルではない";
        QTest::newRow("oversized") << 1 << "大きすぎる";
        QTest::newRow("link to /dev/zero") << 2 << "通常のファイルではない";
    }
    void hostileHistoryFiles()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const QString folder = SharedDataDir + QStringLiteral("stat/");
        QDir().mkpath(folder);
        QTemporaryDir aside;
        QVERIFY(aside.isValid());
        // the newest files of the database, so that they are the columns shown
        const QString good = folder + QStringLiteral("DBSTAT") + db + QStringLiteral("209902010000.log");
        const QString bad = folder + QStringLiteral("DBSTAT") + db + QStringLiteral("209902020000.log");
        struct Remove {
            QStringList paths;
            ~Remove()
            {
                for (const QString &p : paths)
                    QFile::remove(p);
            }
        } remove{{good, bad}};
        {
            QFile f(good);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("xact_commit\t42\r\n");
        }
        switch (kind) {
        case 0: {
            const QString fifo = aside.filePath(QStringLiteral("fifo"));
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, bad));
            break;
        }
        case 1: {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray line = QByteArray("xact_commit\t1\r\n").repeated(4096);
            for (int i = 0; i < 40; ++i)   // 2.4 MB
                f.write(line);
            break;
        }
        default:
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), bad));
        }

        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        QPointer<TfrmPerform> w;
        {
            admintest::DialogKeys keys({admintest::DialogKeys::key(Qt::Key_Return)});
            QTest::mouseClick(main.ToolBar("pnlAdmin")->widgetForAction(main.actAdminPerform), Qt::LeftButton);
            w = qobject_cast<TfrmPerform *>(main.mdiMain->activeSubWindow()->widget());
            QCOMPARE(keys.texts.size(), 1);
            QVERIFY2(keys.texts.first().contains(bad) && keys.texts.first().contains(reason), qPrintable(keys.texts.first()));
            QVERIFY(!keys.texts.first().contains(good));
        }
        QVERIFY(w);
        // the readable file's column is there, the skipped one's empty
        TqxListItem *row = item(w->lstDbStat, QStringLiteral("xact_commit"));
        QVERIFY(row);
        const QStringList shown = captions(w->lstDbStat);
        const int skipped = int(shown.indexOf(QStringLiteral("99/02/02 00:00")));
        const int read = int(shown.indexOf(QStringLiteral("99/02/01 00:00")));
        QVERIFY2(skipped > 0 && read > 0, qPrintable(shown.join(QLatin1Char(','))));
        QCOMPARE(row->SubItem(skipped - 1), QString());
        QCOMPARE(row->SubItem(read - 1), QStringLiteral("42"));
        QTest::mouseClick(w->tolCmd->widgetForAction(w->actExit), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opened at its own size, the window shows each of its four commands on
    // a button of its own beside the database box, the history count and the
    // increment box; "終了(&X)" clicked closes it.
    // The table and index pages list tables and indexes whose names differ
    // only in blanks at their ends: each row paints its names apart from
    // its twins' (as the other lists of the program do), and the row holds
    // the name itself.
    void twinsListedApart()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA \"s8 \"; CREATE TABLE \"s8 \".t8(a int); CREATE TABLE \"s8 \".\"t8 \"(a int);"
                                          "CREATE TABLE \"s8 \".\" t8\"(a int); CREATE INDEX i8 ON \"s8 \".t8(a);"
                                          "CREATE INDEX \"i8 \" ON \"s8 \".t8(a);"));
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        QTest::mouseClick(main.ToolBar("pnlAdmin")->widgetForAction(main.actAdminPerform), Qt::LeftButton);
        QPointer<TfrmPerform> w = qobject_cast<TfrmPerform *>(main.mdiMain->activeSubWindow()->widget());
        QVERIFY(w);
        for (auto [page, list] : {std::pair{w->tabTblAcStat, w->lstTblAcStat}, std::pair{w->tabTblIoSTAT, w->lstTblIoStat}}) {
            showPage(w, page);
            QStringList rows;
            for (const QString &t : {QStringLiteral("t8"), QStringLiteral("t8 "), QStringLiteral(" t8")}) {
                TqxListItem *row = item(list, t, 1);
                QVERIFY2(row, qPrintable(t));
                rows << painted(list, row, 1) + QLatin1Char('.') + painted(list, row, 2);
            }
            QCOMPARE(rows, (QStringList{"\"s8 \".t8", "\"s8 \".\"t8 \"", "\"s8 \".\" t8\""}));
        }
        for (auto [page, list] : {std::pair{w->tabIdxAcStat, w->lstIdxAcStat}, std::pair{w->tabIdxIoSTAT, w->lstIdxIoStat}}) {
            showPage(w, page);
            QStringList rows;
            for (const QString &i : {QStringLiteral("i8"), QStringLiteral("i8 ")}) {
                TqxListItem *row = item(list, i, 3);
                QVERIFY2(row, qPrintable(i));
                rows << painted(list, row, 3) + QLatin1Char(' ') + painted(list, row, 4);
            }
            QCOMPARE(rows, (QStringList{"t8 i8", "t8 \"i8 \""}));
        }
        QTest::mouseClick(w->tolCmd->widgetForAction(w->actExit), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    void defaultSizeAndExit()
    {
        // no size kept from an earlier window
        TqxRegistry().DeleteKey(qxRegistryKey + QStringLiteral("\\GUI\\PERFORM"));
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        QTest::mouseClick(main.ToolBar("pnlAdmin")->widgetForAction(main.actAdminPerform), Qt::LeftButton);
        QPointer<TfrmPerform> w = qobject_cast<TfrmPerform *>(main.mdiMain->activeSubWindow()->widget());
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(1052, 446));
        QCOMPARE(qxtest::hiddenCommands(w->tolCmd), QStringList());
        for (QWidget *c : {static_cast<QWidget *>(w->cmbDBName), static_cast<QWidget *>(w->txtLogCount),
                           static_cast<QWidget *>(w->chkInc)})
            QVERIFY2(c->isVisible() && c->mapTo(w, QPoint(c->width(), 0)).x() <= w->width(), qPrintable(c->objectName()));

        QTest::mouseClick(w->tolCmd->widgetForAction(w->actExit), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }
};

QX_TEST_MAIN(TestPerform)
#include "tst_perform.moc"
