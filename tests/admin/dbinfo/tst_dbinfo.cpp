/*
 * Drives the server information window with simulated mouse and keyboard input against a live
 * PostgreSQL server, and compares what it shows with what SQL queries return. Each test builds its
 * own main window, opens a session on it, clicks the admin tool bar button and takes the TfrmDB
 * out of the active MDI subwindow. The session has to come first, because the button is expected
 * to be enabled by then. The tests share only the database name, set once in initTestCase, so none
 * depends on a window left by another.
 */
#include "../admintest.h"

#include "admin/dbinfo/fdb.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxreg.h"
#include "qxwindowcheck.h"
#include "qxclick.h"

#include <QPointer>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QStyledItemDelegate>
#include <QScopeGuard>

// Server information opened from the main window's admin tool bar: the
// database page, the settings page searched and a setting changed for the
// window's session (checked in pg_stat_activity over another connection),
// and the version page.
class TestDbInfo : public QObject
{
    Q_OBJECT

    QString db;

    // Clicks the tab itself instead of setting the current widget, so the page changes by the
    // user's route. A failing QCOMPARE here returns from this helper only; the calling test runs
    // on, already marked as failed.
    static void showPage(TfrmDB *w, QWidget *page)
    {
        QTabBar *bar = w->pgcMain->tabBar();
        const int i = w->pgcMain->indexOf(page);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
        QCOMPARE(w->pgcMain->currentWidget(), page);
    }
    // Finds a setting by its exact, case-sensitive name in the first subitem. The result is
    // nullptr when the current filter leaves the row out, so callers check it before use.
    static TqxListItem *row(TqxListView *list, const QString &name)
    {
        for (int i = 0; i < list->ItemCount(); ++i)
            if (list->Item(i)->SubItem(0) == name)
                return list->Item(i);
        return nullptr;
    }
    static void clickRow(TqxListView *list, TqxListItem *item, bool twice = false)
    {
        const QModelIndex index = list->model()->index(item->Index(), 1);
        QVERIFY(twice ? qxtest::doubleClickCell(list, index) : qxtest::clickCell(list, index));
    }
    // Replaces the filter by typing. With an empty text the Backspace still clears the box and
    // Return still submits it, which is how the full list is brought back.
    static void search(TfrmDB *w, const QString &text)
    {
        w->txtFind->selectAll();
        QTest::keyClick(w->txtFind, Qt::Key_Backspace);
        QTest::keyClicks(w->txtFind, text);
        QTest::keyClick(w->txtFind, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmDB::Register();
        // The name is taken from the helper's result, not from the literal, and every session
        // below connects to it.
        db = qxtest::createDatabase(QStringLiteral("dbinfo"));
    }
    void cleanupTestCase() { qxsubFinalize(); }

    // Databases named alike (" dq" and dq) read apart in the tree, the one
    // with the blank in double quotes; a click on it shows its own details.
    void twinDatabasesApart()
    {
        // The process id keeps parallel runs on one server apart. With id 4321 the pair is
        // "dq_4321" and " dq_4321".
        const QString plain = QStringLiteral("dq_") + QString::number(QCoreApplication::applicationPid());
        const QString twin = QStringLiteral(" ") + plain;
        // Set up before the databases exist, because a failing QVERIFY returns from the test at
        // once and they must still be dropped; IF EXISTS covers one that was never created. Locals
        // are destroyed in reverse order, so the main window is gone before the drops run.
        auto dropBoth = qScopeGuard([&] {
            for (const QString &d : {twin, plain})
                qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(d));
        });
        // The double quotes around the identifier keep the leading blank, which SQL would
        // otherwise skip.
        for (const QString &d : {twin, plain})
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(d));
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        QWidget *button = main.ToolBar("pnlAdmin")->widgetForAction(main.actAdminDatabase);
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        auto *w = qobject_cast<TfrmDB *>(main.mdiMain->activeSubWindow()->widget());
        QVERIFY(w);
        QTreeWidgetItem *root = w->lstDbList->topLevelItem(0);
        QVERIFY(root);
        QTreeWidgetItem *node = nullptr;
        QStringList shown;
        for (int i = 0; i < root->childCount(); ++i) {
            // The painted text is collected for comparison, while the node is found by its stored
            // text: the quotes belong to the display only, and text(0) keeps the raw name.
            // Searching for the plain name catches both twins, as each contains it.
            const QString text = qxtest::paintedText(w->lstDbList, w->lstDbList->indexFromItem(root->child(i)));
            if (text.contains(plain))
                shown << text;
            if (root->child(i)->text(0) == twin)
                node = root->child(i);
        }
        // Sorting makes the check independent of the tree's order. The double quote sorts before
        // "d", so the quoted twin comes first.
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("\" %1\"").arg(plain), plain}));
        QVERIFY(node);
        QVERIFY(qxtest::clickItem(w->lstDbList, node));
        QVERIFY(w->lstDbInfo->ItemCount() > 0);
        // The details give the name raw, with its blank and without the quotes painted in the
        // tree.
        QCOMPARE(w->lstDbInfo->Item(0)->SubItem(1), twin);
        w->close();
    }

    void pages()
    {
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        QWidget *button = main.ToolBar("pnlAdmin")->widgetForAction(main.actAdminDatabase);
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        auto *w = qobject_cast<TfrmDB *>(main.mdiMain->activeSubWindow()->widget());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("サーバ情報 - ") + s->SessionCaption());

        // the session's database chosen in the tree, its details beside it;
        // a server without datlastsysoid shows no row for it
        QTreeWidgetItem *current = w->lstDbList->currentItem();
        QVERIFY(current);
        QCOMPARE(current->text(0), db);
        QCOMPARE(current->parent()->text(0), QStringLiteral("サーバ(") + p.host + QLatin1Char(')'));
        QStringList details;
        for (int i = 0; i < w->lstDbInfo->ItemCount(); ++i)
            details << w->lstDbInfo->Item(i)->SubItem(0) + QLatin1Char('=') + w->lstDbInfo->Item(i)->SubItem(1);
        // The query builds the same "label=value" list that was joined from the rows, so labels,
        // values and row order are checked in one comparison. The %1 takes the datlastsysoid part,
        // or nothing from server version 15 on, where the column no longer exists.
        const QString expected = admintest::value(
            db, QStringLiteral("SELECT concat_ws(',', 'データベース名=' || datname, 'OID=' || d.oid, "
                               "'所有者=' || rolname, 'デフォルトテーブル空間=' || spcname, "
                               "'エンコーディング=' || pg_encoding_to_char(encoding), 'コーレーション=' || datcollate, "
                               "'文字型=' || datctype, '接続制限数=' || datconnlimit%1) FROM pg_database d "
                               "JOIN pg_roles r ON r.oid = datdba JOIN pg_tablespace t ON t.oid = dattablespace "
                               "WHERE datname = current_database()")
                .arg(qxtest::since(150000, QString(), QStringLiteral(", 'データベース最終のシステムOID=' || datlastsysoid"))));
        QCOMPARE(details.join(QLatin1Char(',')), expected);
        // the root node has no details (with many databases on the server
        // the current one may have pushed it out of view)
        QVERIFY(qxtest::clickItem(w->lstDbList, current->parent()));
        QCOMPARE(w->lstDbInfo->ItemCount(), 0);

        // settings: a search in any letter case
        showPage(w, w->tabParam);
        // Only a floor, since the number of settings differs between server versions.
        QVERIFY(w->lstParameter->ItemCount() > 100);
        search(w, QStringLiteral("APPLICATION_NAME"));
        QCOMPARE(w->txtFind->text(), QStringLiteral("APPLICATION_NAME"));
        TqxListItem *app = row(w->lstParameter, QStringLiteral("application_name"));
        QVERIFY(app);
        // The caption "  1" places the match at the top of the filtered list, and the context
        // "user" means a session may change the setting itself.
        QCOMPARE(app->Caption(), QStringLiteral("  1"));
        QCOMPARE(app->SubItem(4), QStringLiteral("user"));

        // a value holding a quote, typed into the input box, holds for the
        // window's session
        clickRow(w->lstParameter, app);
        QVERIFY(w->actChangeParam->isEnabled());
        // Unescaped, the quote would end the SQL literal and the rest would be read as another
        // statement. At 21 ASCII characters the value also stays below the 64 at which the server
        // cuts application_name, so it can be compared whole.
        const QString value = QStringLiteral("o'brien; drop table x");
        {
            // Must exist before Return is sent: that key press opens the input box, and the answer
            // has to be ready while it is open. The block ends the helper's life before the next
            // dialog check.
            admintest::DialogKeys keys({[&value](QDialog *d) {
                auto *edit = d->findChild<QLineEdit *>();
                QVERIFY(edit);
                edit->selectAll();
                QTest::keyClicks(edit, value);
                QTest::keyClick(edit, Qt::Key_Return);
            }});
            QTest::keyClick(w->lstParameter, Qt::Key_Return);
            QCOMPARE(keys.texts.size(), 1);
            QVERIFY2(keys.texts.first().contains(QStringLiteral("application_nameの値を変更します。")),
                     qPrintable(keys.texts.first()));
        }
        // Asking by the session's backend process id shows that the change reached that very
        // connection, not just the list.
        QCOMPARE(admintest::value(db, QStringLiteral("SELECT application_name FROM pg_stat_activity WHERE pid = %1")
                                          .arg(s->MYSID)),
                 value);
        // Looked up anew, because a refill of the list after the change could leave the earlier
        // pointer dangling.
        app = row(w->lstParameter, QStringLiteral("application_name"));
        QVERIFY(app);
        QCOMPARE(app->SubItem(2), value);

        // a setting only the server's start sets cannot be changed
        search(w, QStringLiteral("max_connections"));
        TqxListItem *fixed = row(w->lstParameter, QStringLiteral("max_connections"));
        QVERIFY(fixed);
        {
            // No dialog is expected. If one did open, Escape would close it instead of leaving the
            // test waiting, and its recorded text would fail the comparison below.
            admintest::DialogKeys keys({admintest::DialogKeys::key(Qt::Key_Escape)});
            clickRow(w->lstParameter, fixed, true);
            QVERIFY(!w->actChangeParam->isEnabled());
            QCOMPARE(keys.texts, QStringList());
        }

        // a category chosen with an empty search: the one autovacuum is in,
        // as the server names it ("Autovacuum" up to 17, "Vacuuming /
        // Automatic Vacuuming" from 18), its first part as the list shows it
        search(w, QString());
        // Taken with the filter empty, as the baseline the category must narrow.
        const int all = w->lstParameter->ItemCount();
        // For "Vacuuming / Automatic Vacuuming" this gives "Vacuuming"; a name without the
        // separator, such as "Autovacuum", comes back whole.
        const QString category = admintest::value(
            db, QStringLiteral("SELECT split_part(category, ' / ', 1) FROM pg_settings WHERE name = 'autovacuum'"));
        QVERIFY(!category.isEmpty());
        const int index = w->cmbCategory->findText(category, Qt::MatchFixedString);
        // Rejects -1, meaning not found, and also the first entry of the box.
        QVERIFY(index > 0);
        w->cmbCategory->setFocus();
        w->cmbCategory->lineEdit()->selectAll();
        QTest::keyClicks(w->cmbCategory->lineEdit(), category);
        QTest::keyClick(w->cmbCategory->lineEdit(), Qt::Key_Return);
        // The expected count matches the category as a case-insensitive substring, so "Vacuuming"
        // also counts every category that merely contains it. Only %1 is replaced by arg(); the
        // lone percent signs stay as wildcards.
        QCOMPARE(w->lstParameter->ItemCount(),
                 admintest::value(db, QStringLiteral("SELECT count(*) FROM pg_settings WHERE category ILIKE '%' || '%1' || '%'")
                                          .arg(category))
                     .toInt());
        QVERIFY(w->lstParameter->ItemCount() < all);

        // version page
        showPage(w, w->tabVersion);
        QCOMPARE(w->lstVersion->count(), 10);
        QCOMPARE(w->lstVersion->item(0)->text(),
                 QStringLiteral("バージョン      ：") + admintest::value(db, QStringLiteral("SELECT version()")));
        QCOMPARE(w->lstVersion->item(5)->text(),
                 QStringLiteral("Dataディレクトリ：") + admintest::value(db, QStringLiteral("SHOW data_directory")));
    }

    // Opened at its own size, the window shows both its commands on buttons
    // of their own beside the database box; "終了(&X)" clicked closes it.
    void defaultSizeAndExit()
    {
        // no size kept from an earlier window
        TqxRegistry().DeleteKey(qxRegistryKey + QStringLiteral("\\GUI\\DB"));
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        QTest::mouseClick(main.ToolBar("pnlAdmin")->widgetForAction(main.actAdminDatabase), Qt::LeftButton);
        // QPointer turns null when the window is destroyed, which is what the last check relies
        // on.
        QPointer<TfrmDB> w = qobject_cast<TfrmDB *>(main.mdiMain->activeSubWindow()->widget());
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(837, 446));
        QCOMPARE(qxtest::hiddenCommands(w->tolCmd), QStringList());
        QVERIFY(w->cmbDBName->isVisible());

        QTest::mouseClick(w->tolCmd->widgetForAction(w->actExit), Qt::LeftButton);
        // Deferred deletions wait for the event loop, which does not get to them inside a running
        // test function, so they are delivered by hand here. Without this the pointer could still
        // be set after the window had closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a source file,
// not in a header.
QX_TEST_MAIN(TestDbInfo)
#include "tst_dbinfo.moc"
