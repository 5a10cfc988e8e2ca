#include "qxgridinput.h"
#include "qxtestpeer.h"
#include "qxddlstop.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"
#include "qxschemadump.h"

#include "data/fieldlist/ffldlist.h"
#include <QListWidget>

#include "editors/ddlrun/fddlexec.h"
#include "shell/main/fmain.h"
#include "editors/define/qxdefine.h"
#include "editors/objwindows.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qximages.h"
#include "editors/frames/rcross.h"
#include "editors/frames/rstorage.h"
#include "core/editor/qxmemo.h"
#include "core/sql/qxshownname.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_optrec.h"
#include "editors/table/ftable.h"
#include "editors/define/qxwherepanel.h"
#include "data/frame/rdata.h"
#include "platform/pg/pgquery.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QPointer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QMessageBox>
#include <QMenu>
#include <QContextMenuEvent>
#include <QInputMethodEvent>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

// The table window on the real server: what it loads into its grid and
// constraint tree, compiles that go by ALTER or by a re-creation, a
// read-only TOAST table, and the script it writes for the object list.
class TestTableWindow : public QObject
{
    Q_OBJECT

    QString db;
    QString otherOwner;
    QStringList roles;   // every role the tests make, dropped at the end
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;
    QStringList asked;

    QString outside(const QString &sql, const QString &database = QString())
    {
        return qxtest::peerValue(database.isEmpty() ? db : database, sql);
    }
    // The first value of `sql` read on the window's own session.
    QString sessionValue(const QString &sql)
    {
        pg::Query q(&session->dbsMain);
        q.setSQL(sql);
        q.open();
        return q.eof() ? QString() : q.fields(0).asString();
    }
    TfrmTable *open(const QString &schema, const QString &name)
    {
        return static_cast<TfrmTable *>(session->OpenObject(ObjectKind::Table, schema, name, omDefine, false, 0, 0, QString()));
    }
    // Types `text` into a cell of a grid as the user does: the cell
    // clicked, the keys, Enter (an empty text: the cell's text selected and
    // deleted); a check-box cell is clicked instead, which toggles it.
    void type(TqxStringGrid *g, int col, int row, const QString &text)
    {
        if (!main->isVisible())
            showMain();
        const QModelIndex at = g->model()->index(row - g->FixedRows(), col - g->FixedCols());
        if (g->EditStyles(col) == geCheckBox) {
            QVERIFY(qxtest::clickCell(g, at));
            return;
        }
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (!text.isEmpty() && ascii) {
            qxtest::typeIntoCell(g, col, row, text);
            return;
        }
        QVERIFY(qxtest::clickCell(g, at));
        QVERIFY(g->EditorMode());
        QTest::keyClick(g->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Delete);
        if (!text.isEmpty()) {
            // Japanese comes as the input method commits it
            QInputMethodEvent typed;
            typed.setCommitString(text);
            QApplication::sendEvent(g->InplaceEditor(), &typed);
        }
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        QCOMPARE(g->Cells(col, row), text);
    }
    // The table app.<name> opened on its source page and compiled as it
    // stands; none when it did not open there or the run did not end.
    TfrmTable *compileSourcePage(const QString &name)
    {
        auto *w = static_cast<TfrmTable *>(session->OpenObject(ObjectKind::Table, QStringLiteral("app"), name, omSource, false, 0, 0,
                                                               QString()));
        if (!w || w->pagObject->currentWidget() != w->tabSource)
            return nullptr;
        w->actCompile->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return TfrmDDLExec::Current() ? nullptr : w;
    }
    // Answers every real message box the window opens with `key` while it
    // lives, keeping the texts the boxes showed.
    static QTimer *answerBoxes(QObject *owner, Qt::Key key, QStringList *texts)
    {
        auto *timer = new QTimer(owner);
        connect(timer, &QTimer::timeout, [key, texts] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || texts->contains(box->text()))
                return;
            *texts << box->text();
            QTest::keyClick(box, key);
        });
        timer->start(10);
        return timer;
    }
    // Clicks the name cell of grid row `row` and moves that column up one
    // row with the window's own button.
    static void moveColumnUp(TfrmTable *w, int row)
    {
        TqxStringGrid *g = w->grdColumn;
        QVERIFY(qxtest::clickCell(g, g->model()->index(row - g->FixedRows(), 1 - g->FixedCols())));
        QToolButton *up = nullptr;
        for (QToolButton *b : w->findChildren<QToolButton *>())
            if (b->defaultAction() == w->actColUp)
                up = b;
        QVERIFY(up && up->isEnabled());
        QTest::mouseClick(up, Qt::LeftButton);
    }
    // Compiles with the window's button, answering every real message box
    // it opens with `key`; `boxes` gets the texts they showed.
    static void compileAnswering(TfrmTable *w, Qt::Key key, QStringList *boxes)
    {
        QTimer *answering = answerBoxes(w, key, boxes);
        qxui::Dialogs::setResponder(nullptr);
        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        answering->stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
    }
    // A click on the tab of one of the window's pages.
    static void clickTab(TfrmTable *w, QWidget *page)
    {
        QTabBar *bar = w->pagObject->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pagObject->indexOf(page)).center());
        QCOMPARE(w->pagObject->currentWidget(), page);
    }
    // Drops the box's list down with F4 and picks `text` in it with keys,
    // as a keyboard user does; the box then shows it.
    static void chooseFromList(QComboBox *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        QAbstractItemView *list = box->view();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 5000);
        const int row = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(row >= 0, qPrintable(QStringLiteral("[%1] is not listed").arg(text)));
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), row);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 5000);
        QCOMPARE(box->currentText(), text);
    }
    void showMain()
    {
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void compile(TfrmTable *w)
    {
        w->Compile(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmTable::Register();
        RegisterViewSeqSchemaWindows();   // a reference node's view opens
        const qint64 pid = QCoreApplication::applicationPid();
        otherOwner = QStringLiteral("os_o_%1").arg(pid);
        roles = QStringList{QStringLiteral("src_r_%1").arg(pid), QStringLiteral("rk_r_%1").arg(pid),
                            QStringLiteral("rk_g_%1").arg(pid), QStringLiteral("sq_r_%1").arg(pid), otherOwner};
        db = qxtest::createDatabase(QStringLiteral("tblwin"));
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA app;"
            "CREATE TABLE app.t (a int, gone int, b varchar(10) DEFAULT 'x', c int NOT NULL,"
            "  CONSTRAINT t_pk PRIMARY KEY (c), CONSTRAINT t_b_key UNIQUE (b));"
            "ALTER TABLE app.t DROP COLUMN gone;"
            "CREATE INDEX t_a ON app.t (a);"
            "COMMENT ON COLUMN app.t.a IS 'aa';"
            "INSERT INTO app.t VALUES (1, 'one', 10), (2, NULL, 20), (3, '', 30);"
            "CREATE VIEW app.v AS SELECT a, b FROM app.t;"
            "CREATE TABLE app.bin (id int, data bytea, s text, d date, ts timestamp);"
            "INSERT INTO app.bin VALUES (1, '\\x00ff27'::bytea, '', '2024-02-29', '2024-02-29 23:59:58'),"
            "  (2, NULL, 'it''s', NULL, NULL);"));
        main = std::make_unique<TfrmMain>();
        const qxtest::ServerParams p = qxtest::server();
        session = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
    }
    void cleanupTestCase()
    {
        main.reset();
        // the roles the tests made hold grants and objects only in this database
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS ") + roles.join(QStringLiteral(", ")));
    }
    void init()
    {
        asked.clear();
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxOption.BackupData = true;
        qxui::Dialogs::setResponder([this](const qxui::DialogRequest &r) {
            asked << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
    }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // Opening a table reads each thing once: the storage page shows the
    // storage the window read with the table (one statement), it does not
    // look the table up and read it again.
    void openReadsStorageOnce()
    {
        // the statistics of this database alone from PostgreSQL 12 on; before,
        // the server clears them all
        qxtest::execOn(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_stat_statements;"
                                          "CREATE TABLE app.once (k int PRIMARY KEY, t text) "
                                          "WITH (autovacuum_vacuum_threshold = 55);")
                               + qxtest::since(120000,
                                               QStringLiteral("SELECT pg_stat_statements_reset(0, (SELECT oid FROM "
                                                              "pg_database WHERE datname = current_database()), 0)"),
                                               QStringLiteral("SELECT pg_stat_statements_reset()")));
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("once"));
        QVERIFY(w);
        const auto calls = [this](const QString &pattern) {
            return outside(QStringLiteral("SELECT coalesce(sum(s.calls), 0) FROM pg_stat_statements s "
                                          "JOIN pg_database d ON d.oid = s.dbid WHERE d.datname = current_database() "
                                          "AND s.query LIKE '%1'").arg(pattern)).toInt();
        };
        QCOMPARE(calls(QStringLiteral("%pg_options_to_table%")), 1);
        QCOMPARE(calls(QStringLiteral("%FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 AND c.relname = $2")), 0);
        bool shown = false;
        for (const TqxNumEdit *e : w->fraStorage->findChildren<TqxNumEdit *>())
            shown = shown || e->text() == QLatin1String("55");
        QVERIFY(shown);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The grid: a dropped column leaves no gap, the key on the third
    // column marks the second row, which is also NOT NULL; the tree lists
    // the constraints with the key first and only the index no constraint
    // stands behind.
    // A constraint dropped from the window's tree (right click, 削除 by
    // keys, Yes) is told from the run as the server kept it: refused (a
    // foreign key elsewhere stands on it) the status bar says nothing was
    // dropped and the constraint stays; dropped, the word says so.
    void constraintDropToldAsTheServerKeptIt()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.kd (k int, CONSTRAINT kd_k_key UNIQUE (k));"
                                          "CREATE TABLE app.kd_ref (k int CONSTRAINT kd_ref_k_fkey REFERENCES app.kd (k));"));
        const auto dropMine = qScopeGuard([&] { qxtest::execOn(db, QStringLiteral("DROP TABLE IF EXISTS app.kd_ref, app.kd")); });
        const QString stands = QStringLiteral("SELECT count(*) FROM pg_constraint WHERE conname = 'kd_k_key'");
        showMain();
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("kd"));
        QVERIFY(w);
        const auto dropByMenu = [&] {
            const QList<QTreeWidgetItem *> found =
                w->lstConst->findItems(QStringLiteral("kd_k_key"), Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            QVERIFY(qxtest::clickItem(w->lstConst, found.first()));
            bool chosen = false;
            QTimer::singleShot(0, this, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                menu->setActiveAction(w->mnuConstDelete);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
            });
            // the right button's menu, at the row clicked
            const QRect cell = w->lstConst->visualItemRect(found.first());
            QVERIFY(!cell.isEmpty());
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, cell.center(),
                                        w->lstConst->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(w->lstConst->viewport(), &menuEvent);
            QTRY_VERIFY_WITH_TIMEOUT(chosen, 5000);
        };
        // what an earlier run left there
        qxui::setStatusText(QStringLiteral("スクリプト実行が完了しました。 正常終了した文: 1 件、エラー: 0 件"));
        asked.clear();
        dropByMenu();
        QTRY_VERIFY_WITH_TIMEOUT(asked.size() >= 2, 5000);
        QCOMPARE(asked.at(0), QStringLiteral("制約を削除しますか？"));
        QVERIFY2(asked.at(1).contains(QStringLiteral("kd_ref_k_fkey")), qPrintable(asked.join(QLatin1Char('|'))));
        QCOMPARE(main->stsMain->PanelText(2),
                 QStringLiteral("オブジェクトの削除が終了しました。削除できなかったオブジェクトがあります。 "
                                "削除したオブジェクト: 0 件、エラー: 1 件"));
        QCOMPARE(outside(stands), QStringLiteral("1"));

        qxtest::execOn(db, QStringLiteral("ALTER TABLE app.kd_ref DROP CONSTRAINT kd_ref_k_fkey"));
        asked.clear();
        dropByMenu();
        QTRY_VERIFY_WITH_TIMEOUT(asked.size() >= 2, 5000);
        QCOMPARE(asked.at(1), QStringLiteral("制約が削除されました。"));
        QCOMPARE(outside(stands), QStringLiteral("0"));
        QVERIFY(w->lstConst->findItems(QStringLiteral("kd_k_key"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void loaded()
    {
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("t"));
        QVERIFY(w);
        TqxStringGrid *g = w->grdColumn;
        QCOMPARE(g->RowCount(), 5);   // header, three columns, the empty row
        QCOMPARE(g->Rows(1), (QStringList{"", "a", "integer", "", "", "", "aa"}));
        QCOMPARE(g->Rows(2), (QStringList{"", "b", "character varying", "10", "", "'x'::character varying", ""}));
        QCOMPARE(g->Rows(3), (QStringList{"1", "c", "integer", "", "1", "", ""}));
        QCOMPARE(g->Rows(4), QStringList(7, QString()));
        QCOMPARE(g->Objects(1, 3).toInt(), 3);
        TqxTreeNode *cons = w->lstConst->Node(0);
        TqxTreeNode *idx = w->lstConst->Node(1);
        QCOMPARE(cons->Count(), 2);
        QCOMPARE(cons->Child(0)->Text(), QStringLiteral("t_pk"));
        QCOMPARE(cons->Child(0)->SubItems(), (QStringList{"PRIMARY KEY", "(c)"}));
        QCOMPARE(cons->Child(1)->SubItems(), (QStringList{"UNIQUE", "(b)"}));
        QCOMPARE(idx->Count(), 1);
        QCOMPARE(idx->Child(0)->Text(), QStringLiteral("t_a"));
        QCOMPARE(idx->Child(0)->SubItems(), (QStringList{"NONUNIQUE INDEX", "a", "app"}));
        // the key box keeps NOT NULL; typing in the last row adds a row
        type(g, 4, 3, QString());
        QCOMPARE(g->Cells(4, 3), QStringLiteral("1"));
        type(g, 1, 4, QStringLiteral("d"));
        QCOMPARE(g->RowCount(), 6);
        QVERIFY(!g->Objects(1, 4).isValid() || g->Objects(1, 4).toInt() == 0);
        // deleting the empty last row does nothing
        g->setCurrentCell(1, 5);
        w->btnColDeleteClick();
        QCOMPARE(g->RowCount(), 6);
        w->SetModified(false);
        w->close();
    }

    // A new table typed as the user does: a name in the name box, then the
    // column grid driven by mouse and keys only (a click on a cell, the
    // typed text, Enter to the next cell, a click on the key box), and the
    // compile button. The server holds the table as typed.
    void newTableTypedIntoTheGrid()
    {
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        TfrmTable *w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QTest::keyClicks(w->txtName, QStringLiteral("typed"));
        TqxStringGrid *g = w->grdColumn;
        auto cell = [g](int c, int r) { return g->model()->index(r - g->FixedRows(), c - g->FixedCols()); };
        // keys go where the focus is, as they do for the user
        auto keys = [](const QString &text) {
            QWidget *f = QApplication::focusWidget();
            QVERIFY(f);
            QTest::keyClicks(f, text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        QVERIFY(qxtest::clickCell(g, cell(1, 1)));
        keys(QStringLiteral("id"));
        keys(QStringLiteral("integer"));
        QCOMPARE(g->Rows(1), (QStringList{"", "id", "integer", "", "", "", ""}));
        QCOMPARE(g->RowCount(), 3);   // typing in the last row added an empty one
        QVERIFY(qxtest::clickCell(g, cell(0, 1)));   // the key box
        QCOMPARE(g->Cells(0, 1), QStringLiteral("1"));

        QVERIFY(qxtest::clickCell(g, cell(1, 2)));
        keys(QStringLiteral("item name"));
        keys(QStringLiteral("varchar"));
        keys(QStringLiteral("20"));
        QCOMPARE(g->Rows(2), (QStringList{"", "item name", "varchar", "20", "", "", ""}));
        QVERIFY(qxtest::clickCell(g, cell(6, 2)));
        keys(QStringLiteral("memo"));
        QCOMPARE(g->Cells(6, 2), QStringLiteral("memo"));

        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod) || "
                                        "CASE WHEN attnotnull THEN ' not null' ELSE '' END || ' ' || "
                                        "coalesce(col_description(attrelid, attnum), '-'), ', ' ORDER BY attnum) "
                                        "FROM pg_attribute WHERE attrelid = 'app.typed'::regclass AND attnum > 0")),
                 QStringLiteral("id integer not null -, item name character varying(20) memo"));
        QCOMPARE(outside(QStringLiteral("SELECT pg_get_constraintdef(oid) FROM pg_constraint "
                                        "WHERE conrelid = 'app.typed'::regclass AND contype = 'p'")),
                 QStringLiteral("PRIMARY KEY (id)"));
        w->close();
        main->hide();
    }

    // The type cell proposes the first type that continues what was typed,
    // and Tab and Enter take the proposal: "character v" becomes
    // "character varying" (so the length cell after it takes a length),
    // "tex" becomes "text".
    void typeCellTakesProposal()
    {
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        TfrmTable *w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QTest::keyClicks(w->txtName, QStringLiteral("proposed"));
        TqxStringGrid *g = w->grdColumn;
        auto cell = [g](int c, int r) { return g->model()->index(r - g->FixedRows(), c - g->FixedCols()); };
        auto keys = [](const QString &text, Qt::Key then) {
            QWidget *f = QApplication::focusWidget();
            QVERIFY(f);
            QTest::keyClicks(f, text);
            QTest::keyClick(QApplication::focusWidget(), then);
        };
        QVERIFY(qxtest::clickCell(g, cell(1, 1)));
        keys(QStringLiteral("a"), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("character v"));
        QCOMPARE(g->InplaceEditor()->text(), QStringLiteral("character varying"));
        QCOMPARE(g->InplaceEditor()->selectedText(), QStringLiteral("arying"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(g->Cells(2, 1), QStringLiteral("character varying"));
        QCOMPARE(g->Col(), 3);   // the length cell, open to a length
        keys(QStringLiteral("5"), Qt::Key_Return);
        QCOMPARE(g->Cells(3, 1), QStringLiteral("5"));
        QVERIFY(qxtest::clickCell(g, cell(1, 2)));
        keys(QStringLiteral("b"), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tex"));
        QCOMPARE(g->InplaceEditor()->text(), QStringLiteral("text"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(g->Cells(2, 2), QStringLiteral("text"));
        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ' "
                                        "ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.proposed'::regclass AND attnum > 0")),
                 QStringLiteral("a character varying(5), b text"));
        w->close();
        main->hide();
    }

    // The reference page, reached by a click on its tab: every node of both
    // trees shows the icon of its object's kind; the view over the table
    // stands among the objects that refer to it.
    void referenceTreesShowKinds()
    {
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("t"));
        QVERIFY(w && w->tabCross && w->fraCross);
        QTabBar *bar = w->pagObject->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pagObject->indexOf(w->tabCross)).center());
        QCOMPARE(w->pagObject->currentWidget(), w->tabCross);
        const auto image = [](const QIcon &i) { return i.pixmap(QSize(16, 16), 1.0).toImage(); };
        QStringList kinds;
        for (QTreeWidget *tree : {static_cast<QTreeWidget *>(w->fraCross->lstTree1), static_cast<QTreeWidget *>(w->fraCross->lstTree2)}) {
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const int kind = (*it)->data(0, Qt::UserRole).toInt();
                QVERIFY2(!(*it)->icon(0).isNull() && image((*it)->icon(0)) == image(qxui::imageIcon(kind)),
                         qPrintable((*it)->text(0)));
                if (tree == w->fraCross->lstTree2)
                    kinds << QStringLiteral("%1 %2").arg(kind).arg((*it)->text(0));
            }
        }
        QVERIFY2(kinds.contains(QStringLiteral("47 app.v")), qPrintable(kinds.join(", ")));
        w->close();
    }

    // The reference trees name every object apart from its twins: views
    // whose names differ only in a blank at an end, and a dotted view name
    // beside a dotted schema name, each read alike before; every node still
    // carries the names themselves.
    void referenceTreesShowTwinsApart()
    {
        qxtest::execOn(db, QStringLiteral(
            "CREATE TABLE app.x8 (a int); CREATE VIEW app.v8 AS SELECT a FROM app.x8;"
            "CREATE VIEW app.\" v8\" AS SELECT a FROM app.x8; CREATE VIEW app.\"a.b\" AS SELECT a FROM app.x8;"
            "CREATE SCHEMA \"app.a\"; CREATE VIEW \"app.a\".b AS SELECT a FROM app.x8;"));
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("x8"));
        QVERIFY(w && w->tabCross && w->fraCross);
        QTabBar *bar = w->pagObject->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pagObject->indexOf(w->tabCross)).center());
        QCOMPARE(w->pagObject->currentWidget(), w->tabCross);
        QTreeWidgetItem *root = w->fraCross->lstTree2->topLevelItem(0);
        QVERIFY(root);
        QStringList shown, names;
        for (int i = 0; i < root->childCount(); ++i) {
            shown << root->child(i)->text(0);
            names << root->child(i)->data(0, Qt::UserRole + 2).toStringList().mid(0, 2).join(QLatin1Char('|'));
        }
        shown.sort();
        names.sort();
        QCOMPARE(shown, (QStringList{"\"app.a\".b", "app.\" v8\"", "app.\"a.b\"", "app.v8"}));
        QCOMPARE(names, (QStringList{"app.a|b", "app| v8", "app|a.b", "app|v8"}));
        w->close();
    }

    // Views named alike (" v9", v9, "v9 ") over one table read apart in
    // the reference tree, each name with edge blanks in double quotes;
    // the node double-clicked opens its own view.
    void referenceTreeShowsTwinsApart()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.x9(a int); CREATE VIEW app.\" v9\" AS SELECT a FROM app.x9; "
                                          "CREATE VIEW app.v9 AS SELECT a FROM app.x9; "
                                          "CREATE VIEW app.\"v9 \" AS SELECT a FROM app.x9"));
        auto dropAll = qScopeGuard([&] { qxtest::execOn(db, QStringLiteral("DROP TABLE app.x9 CASCADE")); });
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("x9"));
        QVERIFY(w && w->tabCross && w->fraCross);
        QVERIFY(qxtest::makeActive(w));
        QTabBar *bar = w->pagObject->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pagObject->indexOf(w->tabCross)).center());
        QCOMPARE(w->pagObject->currentWidget(), w->tabCross);
        QTreeWidget *tree = w->fraCross->lstTree2;
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QVERIFY(root);
        QStringList shown;
        QTreeWidgetItem *tail = nullptr;
        for (int i = 0; i < root->childCount(); ++i) {
            shown << root->child(i)->text(0);
            if (root->child(i)->text(0) == QLatin1String("app.\"v9 \""))
                tail = root->child(i);
        }
        shown.sort();
        QCOMPARE(shown, (QStringList{"app.\" v9\"", "app.\"v9 \"", "app.v9"}));
        QVERIFY(tail);
        tree->scrollToItem(tail);
        QVERIFY(qxtest::doubleClickCell(tree, tree->indexFromItem(tail)));
        TqxDefineForm *view = nullptr;
        for (TqxDefineForm *f : main->findChildren<TqxDefineForm *>())
            if (f->ObjType() == ObjectKind::View)
                view = f;
        QVERIFY2(view, qPrintable(qxtest::openWindows()));
        QCOMPARE(view->ObjectName(), QStringLiteral("v9 "));
        view->close();
        w->close();
    }

    // Opening an open table again brings that window to the front.
    void openedOnce()
    {
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("t"));
        QVERIFY(w);
        QCOMPARE(open(QStringLiteral("app"), QStringLiteral("t")), nullptr);
        w->close();
    }

    // Adding a last column, then retyping and renaming one, goes by ALTER:
    // the view over the table stays, and the window reloads the result.
    void alterThroughWindow()
    {
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("t"));
        TqxStringGrid *g = w->grdColumn;
        type(g, 1, 4, QStringLiteral("d"));
        type(g, 2, 4, QStringLiteral("numeric"));
        type(g, 3, 4, QStringLiteral("6,2"));
        type(g, 6, 4, QStringLiteral("ディー"));
        QVERIFY(w->Modified());
        compile(w);
        QVERIFY(!w->Modified());
        QCOMPARE(outside(QStringLiteral("SELECT format_type(atttypid, atttypmod) || ' ' || col_description(attrelid, attnum) "
                                        "FROM pg_attribute WHERE attrelid = 'app.t'::regclass AND attname = 'd'")),
                 QStringLiteral("numeric(6,2) ディー"));
        QCOMPARE(g->Cells(1, 4), QStringLiteral("d"));
        QCOMPARE(g->Objects(1, 4).toInt(), 4);

        // the view uses a: retype d and rename it instead
        type(g, 3, 4, QString());
        type(g, 2, 4, QStringLiteral("bigint"));
        type(g, 1, 4, QStringLiteral("D d"));
        compile(w);
        QCOMPARE(outside(QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                        "WHERE attrelid = 'app.t'::regclass AND attname = 'D d'")),
                 QStringLiteral("bigint"));
        QVERIFY(asked.filter(QStringLiteral("再作成")).isEmpty());   // nobody was asked about a re-creation
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM app.v")), QStringLiteral("3"));
        w->close();
    }

    // Moving a column re-creates the table after asking with the list of
    // what is made again; rows and the view survive.
    void recreateThroughWindow()
    {
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("t"));
        TqxStringGrid *g = w->grdColumn;
        g->setCurrentCell(1, 3);
        w->actColUpExecute();   // c before b
        QCOMPARE(g->Cells(1, 2), QStringLiteral("c"));
        compile(w);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().contains(QLatin1String("VIEW \"app\".\"v\"")));
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.t'::regclass AND attnum > 0 AND NOT attisdropped")),
                 QStringLiteral("a,c,b,D d"));
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(a || ':' || c || ':' || coalesce(b, '-'), ' ' ORDER BY a) FROM app.t")),
                 QStringLiteral("1:10:one 2:20:- 3:30:"));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM app.v")), QStringLiteral("3"));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = 'app' AND tablename = 't'")),
                 QStringLiteral("3"));
        QCOMPARE(g->Cells(1, 2), QStringLiteral("c"));
        QCOMPARE(g->Objects(1, 2).toInt(), 2);

        // declined: nothing is sent
        g->setCurrentCell(1, 2);
        w->actColDownExecute();
        qxui::Dialogs::setResponder([this](const qxui::DialogRequest &r) {
            asked << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::No;
            return a;
        });
        QVERIFY_THROWS_EXCEPTION(qxui::EAbort, w->Compile(w));
        QVERIFY(w->Modified());
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.t'::regclass AND attnum > 0 AND NOT attisdropped")),
                 QStringLiteral("a,c,b,D d"));
        w->SetModified(false);
        w->close();
    }

    // The source page compiled as it stands re-creates the table from the
    // text; its index, trigger, grant, policy, rule and the serial's value
    // are all there afterwards, and a comment with a line break in it comes
    // back byte for byte. The confirmation names what is made again.
    void sourceCompileKeepsWhatHangsOnIt()
    {
        const QString grantee = QStringLiteral("src_r_%1").arg(QCoreApplication::applicationPid());
        qxtest::execOn(db, qxtest::forServer(QStringLiteral(
            "CREATE ROLE %1;"
            "CREATE TABLE app.src (id serial, a int, b text);"
            "INSERT INTO app.src (a, b) VALUES (1, 'x'), (2, 'y'), (3, 'z');"
            "CREATE INDEX src_a ON app.src (a);"
            "CREATE FUNCTION app.tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TRIGGER src_t BEFORE INSERT ON app.src FOR EACH ROW EXECUTE FUNCTION app.tf();"
            "GRANT SELECT, UPDATE ON app.src TO %1;"
            "ALTER TABLE app.src ENABLE ROW LEVEL SECURITY;"
            "CREATE POLICY src_p ON app.src FOR SELECT TO %1 USING (a > 0);"
            "CREATE RULE src_r AS ON DELETE TO app.src DO INSTEAD NOTHING;"
            "COMMENT ON COLUMN app.src.b IS E'it''s\\nmulti';")).arg(grantee));
        const QString state = QStringLiteral(
            "SELECT concat_ws(' | ',"
            " (SELECT string_agg(indexname, ',') FROM pg_indexes WHERE schemaname = 'app' AND tablename = 'src'),"
            " (SELECT string_agg(tgname, ',') FROM pg_trigger WHERE tgrelid = 'app.src'::regclass AND NOT tgisinternal),"
            " has_table_privilege('%1', 'app.src', 'SELECT'), has_table_privilege('%1', 'app.src', 'UPDATE'),"
            " (SELECT string_agg(policyname, ',') FROM pg_policies WHERE schemaname = 'app' AND tablename = 'src'),"
            " (SELECT relrowsecurity FROM pg_class WHERE oid = 'app.src'::regclass),"
            " (SELECT string_agg(rulename, ',') FROM pg_rules WHERE schemaname = 'app' AND tablename = 'src'),"
            " (SELECT last_value FROM app.src_id_seq),"
            " pg_get_serial_sequence('app.src', 'id'),"
            " encode(convert_to(col_description('app.src'::regclass, 3), 'UTF8'), 'hex'))").arg(grantee);
        const QString before = outside(state);
        QVERIFY2(before.startsWith(QStringLiteral("src_a | src_t | t | t | src_p | t | src_r | 3 | app.src_id_seq | ")),
                 qPrintable(before));
        QVERIFY(before.endsWith(QStringLiteral("69742773") + QStringLiteral("0a") + QStringLiteral("6d756c7469")));

        TfrmTable *w = compileSourcePage(QStringLiteral("src"));
        QVERIFY(w);
        QCOMPARE(asked.size(), 1);
        for (const char *named : {"src_a", "src_t", "POLICY", "RULE", "src_id_seq", "GRANT"})
            QVERIFY2(asked.first().contains(QLatin1String(named)), qPrintable(asked.first()));
        QCOMPARE(outside(state), before);
        QCOMPARE(outside(QStringLiteral("SELECT nextval('app.src_id_seq')")), QStringLiteral("4"));
        w->SetModified(false);
        w->close();
    }

    // A table another role owns, with a serial column, compiled from its
    // source page as it stands: the same table afterwards, as pg_dump
    // writes it (owner, sequence and its owner, default, grant, comment).
    void otherOwnersSerialTableFromSource()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        qxtest::execOn(db, QStringLiteral(
            "CREATE ROLE %1; GRANT CREATE, USAGE ON SCHEMA app TO %1;"
            "CREATE TABLE app.os (id serial PRIMARY KEY, a text);"
            "ALTER TABLE app.os OWNER TO %1;"
            "GRANT SELECT ON app.os TO PUBLIC;"
            "COMMENT ON TABLE app.os IS 'owned';"
            "INSERT INTO app.os (a) VALUES ('x'), ('y');").arg(otherOwner));
        const QString before = qxtest::schemaDump(db, {QStringLiteral("-t"), QStringLiteral("app.os")});
        QVERIFY2(before.contains(QStringLiteral("ALTER SEQUENCE app.os_id_seq OWNED BY app.os.id;"))
                     && before.contains(QStringLiteral("ALTER TABLE app.os OWNER TO %1;").arg(otherOwner)),
                 qPrintable(before));

        const QString oid = outside(QStringLiteral("SELECT 'app.os'::regclass::oid"));
        TfrmTable *w = compileSourcePage(QStringLiteral("os"));
        QVERIFY(w);
        QVERIFY(outside(QStringLiteral("SELECT 'app.os'::regclass::oid")) != oid);   // made again
        QVERIFY2(asked.filter(QStringLiteral("must have same owner")).isEmpty(), qPrintable(asked.join(QLatin1Char('|'))));
        QCOMPARE(qxtest::schemaDump(db, {QStringLiteral("-t"), QStringLiteral("app.os")}), before);
        QCOMPARE(outside(QStringLiteral("SELECT nextval('app.os_id_seq')")), QStringLiteral("3"));
        w->SetModified(false);
        w->close();
    }

    // A column moved with the mouse re-creates the table after the real
    // question, answered with the Y key: the identity column's options and
    // value, a column's statistics target and storage, the trigger's
    // comment, a grant another role gave (with that role as its grantor)
    // and, on the view over it, the INSTEAD OF trigger, the column comment,
    // the column default and the grant are all there afterwards, as
    // another session reads them.
    void recreateKeepsWhatTheViewCarries()
    {
        const QString grantee = QStringLiteral("rk_r_%1").arg(QCoreApplication::applicationPid());
        const QString giver = QStringLiteral("rk_g_%1").arg(QCoreApplication::applicationPid());
        qxtest::execOn(db, qxtest::forServer(QStringLiteral(
            "CREATE ROLE %1; CREATE ROLE %2;"
            "CREATE TABLE app.rk (a int, b int, id int GENERATED BY DEFAULT AS IDENTITY (START WITH 100 INCREMENT BY 5),"
            "  note text);"
            "ALTER TABLE app.rk ALTER COLUMN a SET STATISTICS 321, ALTER COLUMN note SET STORAGE MAIN;"
            "INSERT INTO app.rk (a, b) VALUES (1, 2), (3, 4);"
            "CREATE FUNCTION app.rkf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TRIGGER rk_t BEFORE INSERT ON app.rk FOR EACH ROW EXECUTE FUNCTION app.rkf();"
            "COMMENT ON TRIGGER rk_t ON app.rk IS E'trigger\\nnote';"
            "GRANT USAGE ON SCHEMA app TO %2; GRANT SELECT ON app.rk TO %2 WITH GRANT OPTION;"
            "SET ROLE %2; GRANT SELECT ON app.rk TO %1; RESET ROLE;"
            "CREATE VIEW app.rkv AS SELECT a, b FROM app.rk;"
            "CREATE TRIGGER rkv_t INSTEAD OF INSERT ON app.rkv FOR EACH ROW EXECUTE FUNCTION app.rkf();"
            "COMMENT ON TRIGGER rkv_t ON app.rkv IS 'view trigger';"
            "COMMENT ON COLUMN app.rkv.b IS 'bee';"
            "ALTER VIEW app.rkv ALTER COLUMN b SET DEFAULT 7;"
            "GRANT SELECT ON app.rkv TO %1;")).arg(grantee, giver));
        const QString state = QStringLiteral(
            "SELECT concat_ws(' | ',"
            " (SELECT obj_description(oid, 'pg_trigger') FROM pg_trigger WHERE tgname = 'rk_t'),"
            " (SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgname = 'rkv_t'),"
            " (SELECT obj_description(oid, 'pg_trigger') FROM pg_trigger WHERE tgname = 'rkv_t'),"
            " col_description('app.rkv'::regclass, 2),"
            " (SELECT pg_get_expr(adbin, adrelid) FROM pg_attrdef WHERE adrelid = 'app.rkv'::regclass),"
            " has_table_privilege('%1', 'app.rkv', 'SELECT'),"
            " (SELECT string_agg(pg_get_userbyid(x.grantor) || '>' || x.privilege_type, ',') "
            "  FROM pg_class c, aclexplode(c.relacl) x WHERE c.oid = 'app.rk'::regclass AND x.grantee = '%1'::regrole),"
            " (SELECT seqstart || '/' || seqincrement FROM pg_sequence WHERE seqrelid = pg_get_serial_sequence('app.rk', 'id')::regclass),"
            " (SELECT attidentity::text FROM pg_attribute WHERE attrelid = 'app.rk'::regclass AND attname = 'id'),"
            // the default statistics target is -1, written NULL from 17 on
            " (SELECT string_agg(attname || ':' || coalesce(attstattarget, -1) || ':' || attstorage::text, ',' ORDER BY attname) "
            "  FROM pg_attribute WHERE attrelid = 'app.rk'::regclass AND attname IN ('a', 'note')),"
            " (SELECT string_agg(id::text, ',' ORDER BY id) FROM app.rk))").arg(grantee);
        const QString before = outside(state);
        // the trigger as the server writes it (EXECUTE PROCEDURE before 11)
        QCOMPARE(before, qxtest::forServer(QStringLiteral("trigger\nnote | CREATE TRIGGER rkv_t INSTEAD OF INSERT ON app.rkv FOR EACH ROW "
                                        "EXECUTE FUNCTION app.rkf() | view trigger | bee | 7 | t | %1>SELECT | 100/5 | d"
                                        " | a:321:p,note:-1:m | 100,105").arg(giver)));

        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("rk"));
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        TqxStringGrid *g = w->grdColumn;
        moveColumnUp(w, 2);   // b before a
        QCOMPARE(g->Cells(1, 1), QStringLiteral("b"));

        // the question is the real message box, answered as the user does
        qxui::Dialogs::setResponder(nullptr);
        QString question;
        auto *timer = new QTimer(w);
        connect(timer, &QTimer::timeout, [timer, &question] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            timer->stop();
            question = box->text();
            QTest::keyClick(box, Qt::Key_Y);
        });
        timer->start(10);
        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        timer->stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QVERIFY2(question.contains(QLatin1String("rk_t")) && question.contains(QLatin1String("VIEW \"app\".\"rkv\"")),
                 qPrintable(question));
        // the grantor is kept, so it is not named among what is lost
        QVERIFY2(!question.contains(giver), qPrintable(question));
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.rk'::regclass AND attnum > 0 AND NOT attisdropped")),
                 QStringLiteral("b,a,id,note"));
        QCOMPARE(outside(state), before);
        // the identity carries on from its value, by its own increment
        QCOMPARE(outside(QStringLiteral("SELECT nextval(pg_get_serial_sequence('app.rk', 'id'))")), QStringLiteral("110"));
        w->close();
        main->hide();
    }

    // A column added before others rebuilds the table from the server's
    // state: a CHECK another window added after this one loaded (the
    // window's constraint list does not show it) survives with the rows,
    // the index, the trigger, the view and the comment; afterwards the
    // window lists it.
    void rebuildKeepsWhatWasAddedMeanwhile()
    {
        qxtest::execOn(db, qxtest::forServer(QStringLiteral(
            "CREATE TABLE app.item (id int PRIMARY KEY, name text, qty int);"
            "INSERT INTO app.item VALUES (1, 'bolt', 10), (2, 'nut', 0);"
            "CREATE INDEX item_name ON app.item (name);"
            "CREATE FUNCTION app.itemf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TRIGGER item_t BEFORE INSERT ON app.item FOR EACH ROW EXECUTE FUNCTION app.itemf();"
            "CREATE VIEW app.item_v AS SELECT id, qty FROM app.item;"
            "COMMENT ON TABLE app.item IS 'items';")));
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("item"));
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        // another window adds the CHECK: the server has it, this window not
        qxtest::execOn(db, QStringLiteral("ALTER TABLE app.item ADD CONSTRAINT item_qty CHECK (qty >= 0)"));
        QVERIFY(w->lstConst->findItems(QStringLiteral("item_qty"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        const QString state = QStringLiteral(
            "SELECT concat_ws(' | ',"
            " (SELECT string_agg(conname || ':' || pg_get_constraintdef(oid), ',' ORDER BY conname) FROM pg_constraint "
            "  WHERE conrelid = 'app.item'::regclass AND contype <> 'n'),"   // 18's NOT NULL rows are the columns'
            " (SELECT string_agg(indexname, ',' ORDER BY indexname) FROM pg_indexes WHERE schemaname = 'app' AND tablename = 'item'),"
            " (SELECT string_agg(tgname, ',') FROM pg_trigger WHERE tgrelid = 'app.item'::regclass AND NOT tgisinternal),"
            " (SELECT string_agg(id || ':' || qty, ',' ORDER BY id) FROM app.item_v),"
            " obj_description('app.item'::regclass, 'pg_class'),"
            " (SELECT string_agg(id || ':' || name || ':' || qty, ',' ORDER BY id) FROM app.item))");
        const QString before = outside(state);
        QCOMPARE(before, QStringLiteral("item_pkey:PRIMARY KEY (id),item_qty:CHECK ((qty >= 0)) | item_name,item_pkey | item_t"
                                        " | 1:10,2:0 | items | 1:bolt:10,2:nut:0"));

        // a column added before "name": the new row 2 gets its name and type
        TqxStringGrid *g = w->grdColumn;
        const QModelIndex nameRow = g->model()->index(2 - g->FixedRows(), 1 - g->FixedCols());
        QVERIFY(qxtest::clickCell(g, nameRow));
        QTest::mouseClick(w->btnColInsert, Qt::LeftButton);
        QCOMPARE(g->Cells(1, 3), QStringLiteral("name"));
        qxtest::typeIntoCell(g, 1, 2, QStringLiteral("note"));
        qxtest::typeIntoCell(g, 2, 2, QStringLiteral("text"));

        QStringList boxes;
        compileAnswering(w, Qt::Key_Y, &boxes);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("テーブルを再作成します。")), qPrintable(boxes.first()));
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.item'::regclass AND attnum > 0 AND NOT attisdropped")),
                 QStringLiteral("id,note,name,qty"));
        QCOMPARE(outside(state), before);
        QVERIFY(!w->lstConst->findItems(QStringLiteral("item_qty"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        w->close();
        main->hide();
    }

    // Names with blanks at their edges survive a rebuild made the user's
    // way (a column moved up with the window's button, the question
    // answered with the Y key): the key column keeps its name and its key,
    // the constraint, the index and the table's tablespace theirs, the rows
    // come back and the columns stand in the new order, as another session
    // reads them.
    void rebuildKeepsNamesWithEdgeBlanks()
    {
        // (the guard below drops the schema before the tablespace, which
        // ends after it, is dropped)
        const qxtest::Tablespace tablespace(db, QStringLiteral(" ts %1 ").arg(QCoreApplication::applicationPid()));
        const QString ts = tablespace.name();
        const auto dropAll = qScopeGuard([this] {
            try {
                qxtest::execOn(db, QStringLiteral("DROP SCHEMA IF EXISTS \" s1 \" CASCADE"));
            } catch (const std::exception &e) {
                qWarning("cleanup: %s", e.what());
            } catch (...) {
                qWarning("cleanup failed");
            }
        });
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA \" s1 \";"
            "CREATE TABLE \" s1 \".\" pk t\" (\" id \" int PRIMARY KEY, b text, c int,"
            "  CONSTRAINT \" uq \" UNIQUE (b)) TABLESPACE \"%1\";").arg(ts) + QStringLiteral(
            "CREATE INDEX \" ix \" ON \" s1 \".\" pk t\" (c, \" id \");"
            "INSERT INTO \" s1 \".\" pk t\" VALUES (1, 'one', 10), (2, NULL, 20);"));
        const QString table = QStringLiteral("'\" s1 \".\" pk t\"'::regclass");
        const QString state = QStringLiteral(
            "SELECT concat_ws(' | ',"
            " (SELECT string_agg(quote_ident(conname) || ':' || pg_get_constraintdef(oid), ',' ORDER BY conname)"
            "  FROM pg_constraint WHERE conrelid = %1 AND contype <> 'n'),"   // 18's NOT NULL rows are the columns'
            " (SELECT string_agg(pg_get_indexdef(indexrelid), ',' ORDER BY indexrelid::regclass::text) FROM pg_index"
            "  WHERE indrelid = %1),"
            " (SELECT string_agg(quote_ident(attname) || (CASE WHEN attnotnull THEN '!' ELSE '' END), ',' ORDER BY attnum)"
            "  FROM pg_attribute WHERE attrelid = %1 AND attnum > 0 AND NOT attisdropped),"
            " (SELECT string_agg(concat_ws(':', \" id \", b, c), ',' ORDER BY \" id \") FROM \" s1 \".\" pk t\"),"
            " (SELECT quote_ident(spcname) FROM pg_tablespace t JOIN pg_class c ON c.reltablespace = t.oid WHERE c.oid = %1))")
                                  .arg(table);
        const QString indexes = QStringLiteral(
            "CREATE INDEX \" ix \" ON \" s1 \".\" pk t\" USING btree (c, \" id \"),"
            "CREATE UNIQUE INDEX \" pk t_pkey\" ON \" s1 \".\" pk t\" USING btree (\" id \"),"
            "CREATE UNIQUE INDEX \" uq \" ON \" s1 \".\" pk t\" USING btree (b)");
        const QString keys = QStringLiteral("\" pk t_pkey\":PRIMARY KEY (\" id \"),\" uq \":UNIQUE (b)");
        const QString space = QStringLiteral(" | \"%1\"").arg(ts);
        QCOMPARE(outside(state), keys + " | " + indexes + " | \" id \"!,b,c | 1:one:10,2:20" + space);

        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        TfrmTable *w = open(QStringLiteral(" s1 "), QStringLiteral(" pk t"));
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        TqxStringGrid *g = w->grdColumn;
        QCOMPARE(g->Cells(1, 1), QStringLiteral(" id "));
        moveColumnUp(w, 3);   // c before b
        QCOMPARE(g->Cells(1, 2), QStringLiteral("c"));

        QStringList boxes;
        compileAnswering(w, Qt::Key_Y, &boxes);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("テーブルを再作成します。")), qPrintable(boxes.first()));
        QCOMPARE(outside(state), keys + " | " + indexes + " | \" id \"!,c,b | 1:one:10,2:20" + space);
        QCOMPARE(g->Cells(1, 1), QStringLiteral(" id "));
        w->close();
        main->hide();
    }

    // The storage page's box lists the server's tablespaces as it drops
    // down; of two whose names differ only in blanks at their edges, the
    // one chosen is where the table goes, by ALTER (the table keeps its
    // identity and rows), and switching to the other moves it again.
    // A table holding what its server keeps beyond plain columns, rebuilt
    // the user's way (its last column moved up with the window's button,
    // the question answered by a key): a generated column's default cell
    // takes nothing typed, and after the rebuild the generation (STORED,
    // 18's VIRTUAL), the NOT NULL constraints' names, NO INHERIT and NOT
    // VALID (18), WITH OIDS (before 12) and the rows are as they were.
    // Where the rows carry OIDs the question says first that they change,
    // and No sends nothing.
    void rebuildKeepsWhatTheServerKeeps()
    {
        const int version = session->dbsMain.serverVersion();
        qxtest::execOn(db, QStringLiteral(
            "CREATE TABLE app.kept (id int PRIMARY KEY, a int%1%2, e int)%3;"
            "INSERT INTO app.kept (id, a, %4e) VALUES (1, 1, %5NULL), (2, 2, %6 5);%7")
                               .arg(qxtest::since(120000, QStringLiteral(", s int GENERATED ALWAYS AS (a + 1) STORED"),
                                                  QStringLiteral(", s int")),
                                    qxtest::since(180000, QStringLiteral(", v int GENERATED ALWAYS AS (a * 2) VIRTUAL,"
                                                                         " c int CONSTRAINT \"my nn\" NOT NULL,"
                                                                         " d int NOT NULL NO INHERIT")),
                                    qxtest::since(120000, QString(), QStringLiteral(" WITH OIDS")),
                                    qxtest::since(180000, QStringLiteral("c, d, ")),
                                    qxtest::since(180000, QStringLiteral("1, 1, ")),
                                    qxtest::since(180000, QStringLiteral("2, 2,")),
                                    qxtest::since(180000, QStringLiteral(
                                        "ALTER TABLE app.kept ADD CONSTRAINT nn_e NOT NULL e NOT VALID;"))));
        // the columns by name (the rebuild moves one), constraints, OIDs, rows
        const QString shape = QStringLiteral(
            "SELECT concat_ws(' | ',"
            " (SELECT string_agg(concat_ws(' ', x.attname, x.attnotnull, %1, pg_get_expr(d.adbin, d.adrelid)), ', '"
            "    ORDER BY x.attname) FROM pg_attribute x LEFT JOIN pg_attrdef d ON d.adrelid = x.attrelid AND d.adnum = x.attnum"
            "  WHERE x.attrelid = 'app.kept'::regclass AND x.attnum > 0 AND NOT x.attisdropped),"
            " (SELECT string_agg(concat_ws(' ', conname, pg_get_constraintdef(oid), convalidated), ', ' ORDER BY conname)"
            "  FROM pg_constraint WHERE conrelid = 'app.kept'::regclass),"
            " (SELECT %2 FROM pg_class WHERE oid = 'app.kept'::regclass),"
            " (SELECT string_agg((SELECT string_agg(key || '=' || coalesce(value, '-'), ',' ORDER BY key)"
            "    FROM json_each_text(row_to_json(k))), ' ' ORDER BY k.id) FROM app.kept k))")
                                  .arg(qxtest::since(120000, QStringLiteral("x.attgenerated::text"), QStringLiteral("''")),
                                       qxtest::since(120000, QStringLiteral("''"), QStringLiteral("relhasoids::text")));
        const QString before = outside(shape);
        if (version >= 180000)
            for (const char *part : {"v f v (a * 2)", "my nn NOT NULL c t", "nn_e NOT NULL e NOT VALID f",
                                     "kept_d_not_null NOT NULL d NO INHERIT t"})
                QVERIFY2(before.contains(QLatin1String(part)), qPrintable(before));
        showMain();
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("kept"));
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        TqxStringGrid *g = w->grdColumn;
        QCOMPARE(g->Cells(1, 3), QStringLiteral("s"));
        if (version >= 120000) {
            QVERIFY(qxtest::clickCell(g, g->model()->index(3 - g->FixedRows(), 5 - g->FixedCols())));
            QTest::keyClicks(g->EditorMode() ? static_cast<QWidget *>(g->InplaceEditor()) : g, QStringLiteral("7"));
            if (g->EditorMode())
                QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
            QCOMPARE(g->Cells(5, 3), QString());
        }
        const int last = g->RowCount() - 2;
        QCOMPARE(g->Cells(1, last), QStringLiteral("e"));
        moveColumnUp(w, last);
        QStringList boxes;
        if (version < 120000) {
            compileAnswering(w, Qt::Key_N, &boxes);
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().contains(QStringLiteral("新しいOID")), qPrintable(boxes.first()));
            QCOMPARE(outside(shape), before);
            QVERIFY(w->Modified());
            boxes.clear();
        }
        compileAnswering(w, Qt::Key_Y, &boxes);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("テーブルを再作成します。")), qPrintable(boxes.first()));
        QCOMPARE(outside(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = 'app.kept'::regclass "
                                        "AND attnum = (SELECT max(attnum) FROM pg_attribute WHERE attrelid = 'app.kept'::regclass)")),
                 g->Cells(1, last));
        QVERIFY(g->Cells(1, last) != QLatin1String("e"));
        QCOMPARE(outside(shape), before);
        w->close();
        main->hide();
    }

    // A rebuild makes the table's identity columns anew, and with them their
    // sequences: each comes back under its own name (one renamed too) with
    // the privileges it had, as another session reads them, and carries on
    // from where it stood.
    void rebuildKeepsTheIdentitySequencesGrants()
    {
        const QString grantee = QStringLiteral("sq_r_%1").arg(QCoreApplication::applicationPid());
        qxtest::execOn(db, QStringLiteral(
            "CREATE ROLE %1;"
            "CREATE TABLE app.idt (id int GENERATED ALWAYS AS IDENTITY, n bigint GENERATED BY DEFAULT AS IDENTITY, a int);"
            "ALTER SEQUENCE app.idt_n_seq RENAME TO \"idt N\";"
            "GRANT USAGE ON SEQUENCE app.idt_id_seq TO %1;"
            "GRANT SELECT, UPDATE ON SEQUENCE app.\"idt N\" TO %1 WITH GRANT OPTION;"
            "INSERT INTO app.idt (a) VALUES (1), (2);")
                               .arg(grantee));
        const QString sequences = QStringLiteral(
            "SELECT string_agg(a.attname || ':' || s.relname || ':' || coalesce(s.relacl::text, '-'), ' ' ORDER BY a.attname) "
            "FROM pg_attribute a JOIN pg_class s ON s.oid = pg_get_serial_sequence('app.idt', a.attname)::regclass "
            "WHERE a.attrelid = 'app.idt'::regclass AND a.attidentity <> ''");
        const QString before = outside(sequences);
        QVERIFY2(before.contains(QStringLiteral("id:idt_id_seq:{")) && before.contains(grantee + QStringLiteral("=U/"))
                     && before.contains(QStringLiteral("n:idt N:{")) && before.contains(grantee + QStringLiteral("=r*w*/")),
                 qPrintable(before));
        showMain();
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("idt"));
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        TqxStringGrid *g = w->grdColumn;
        const int last = g->RowCount() - 2;
        QCOMPARE(g->Cells(1, last), QStringLiteral("a"));
        moveColumnUp(w, last);
        QStringList boxes;
        compileAnswering(w, Qt::Key_Y, &boxes);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("テーブルを再作成します。"))
                     && boxes.first().contains(QLatin1String("GRANT (SEQUENCE)")),
                 qPrintable(boxes.first()));
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.idt'::regclass AND attnum > 0 AND NOT attisdropped")),
                 QStringLiteral("id,a,n"));
        QCOMPARE(outside(sequences), before);
        QCOMPARE(outside(QStringLiteral("INSERT INTO app.idt (a) VALUES (3) RETURNING id || ':' || n")), QStringLiteral("3:3"));
        w->close();
        main->hide();
    }

    void tablespaceChosenWhole()
    {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const qxtest::Tablespace plain(db, QStringLiteral("tsq") + pid);
        const qxtest::Tablespace blanks(db, QStringLiteral(" tsq%1 ").arg(pid));
        // (the table goes before the tablespaces, which end after the guard)
        const auto dropTable = qScopeGuard([this] {
            try {
                qxtest::execOn(db, QStringLiteral("DROP TABLE IF EXISTS app.placed"));
            } catch (const std::exception &e) {
                qWarning("cleanup: %s", e.what());
            }
        });
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.placed (a int); INSERT INTO app.placed VALUES (1), (2)"));
        const QString oid = outside(QStringLiteral("SELECT 'app.placed'::regclass::oid"));
        const QString where = QStringLiteral(
            "SELECT concat_ws('|', c.oid, '[' || t.spcname || ']', (SELECT count(*) FROM app.placed)) "
            "FROM pg_class c LEFT JOIN pg_tablespace t ON t.oid = c.reltablespace WHERE c.oid = 'app.placed'::regclass");
        showMain();
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("placed"));
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        clickTab(w, w->tabStorage);
        for (const qxtest::Tablespace *to : {&blanks, &plain, &blanks}) {
            chooseFromList(w->fraStorage->cmbTBS, ShownName(to->name()));
            QStringList boxes;
            compileAnswering(w, Qt::Key_Return, &boxes);
            QCOMPARE(boxes, QStringList());   // nor "変更箇所が見つかりませんでした。"
            QCOMPARE(outside(where), oid + QStringLiteral("|[") + to->name() + QStringLiteral("]|2"));
            QCOMPARE(qxtest::shownText(w->fraStorage->cmbTBS), ShownName(to->name()));
        }
        w->close();
        main->hide();
    }

    // A new table made temporary on the storage page: the kind box offers
    // a new table's three kinds, the temporary one its ON COMMIT choice.
    // The table is made in the session's temporary schema with that choice
    // (a row inserted and committed in that session is gone, or kept), and
    // the window closes after saying where to find it.
    void newTemporaryTable_data()
    {
        QTest::addColumn<bool>("deleteRows");   // コミット後にデータ削除; else セッション終了後
        QTest::addColumn<QString>("rowsAfterCommit");
        QTest::newRow("ON COMMIT DELETE ROWS") << true << "0";
        QTest::newRow("ON COMMIT PRESERVE ROWS") << false << "1";
    }
    void newTemporaryTable()
    {
        QFETCH(bool, deleteRows);
        QFETCH(QString, rowsAfterCommit);
        const QString name = deleteRows ? QStringLiteral("tmp del") : QStringLiteral("tmp keep");
        qxui::Dialogs::setResponder(nullptr);
        showMain();
        QPointer<TfrmTable> w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QTest::keyClicks(w->txtName, name);
        clickTab(w, w->tabStorage);
        TfraStorage *f = w->fraStorage;
        QStringList kinds;
        for (int i = 0; i < f->cmbStorageType->count(); ++i)
            kinds << f->cmbStorageType->itemText(i);
        QCOMPARE(kinds, (QStringList{QStringLiteral("標準"), QStringLiteral("一時表"), QStringLiteral("継承")}));
        chooseFromList(f->cmbStorageType, QStringLiteral("一時表"));
        QCOMPARE(f->pagStorage->currentWidget(), f->tabTemporary);
        QVERIFY(f->grpOnCommit->isVisible());
        TqxRadioButton *choice = deleteRows ? f->rdoTransaction : f->rdoSession;
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
        QVERIFY(choice->isChecked());
        {
            // back to the columns: the question about the change answered
            // No keeps the kind chosen (there are no columns to lose yet)
            qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_N)});
            clickTab(w, w->tabDefine);
            QCOMPARE(keys.texts.size(), 1);
        }
        QCOMPARE(f->cmbStorageType->currentText(), QStringLiteral("一時表"));
        QVERIFY(choice->isChecked());
        qxtest::typeIntoCell(w->grdColumn, 1, 1, QStringLiteral("id"));
        qxtest::typeIntoCell(w->grdColumn, 2, 1, QStringLiteral("integer"));
        {
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
            QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
            QVERIFY(compileButton && compileButton->isEnabled());
            QTest::mouseClick(compileButton, Qt::LeftButton);
            QCOMPARE(keys.texts.size(), 1);
            QVERIFY2(keys.texts.first().startsWith(QStringLiteral("一時表は「pg_temp」スキーマから")),
                     qPrintable(keys.texts.first()));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QVERIFY(!w);   // closed
        // another session sees a temporary table of that name, none in app
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(c.relpersistence::text || ':' || (n.nspname LIKE 'pg\\_temp\\_%')::text, ',') "
                                        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                        "WHERE c.relname = '%1'").arg(name)),
                     QStringLiteral("t:true"));
        // the table lives in the window's session: the rows of a committed
        // insert are read there
        const QString table = QStringLiteral("pg_temp.\"%1\"").arg(name);
        session->ExecuteSQL(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table));
        QCOMPARE(sessionValue(QStringLiteral("SELECT count(*) FROM %1").arg(table)), rowsAfterCommit);
        session->ExecuteSQL(QStringLiteral("DROP TABLE %1").arg(table));
        main->hide();
    }

    // A new temporary table whose CREATE fails (a default its column's type
    // cannot take), the user going on past the failure (継続, Alt+U): no
    // table was made, so nothing says where to find one and the window
    // stays a new one with everything typed; no session has the table.
    void newTemporaryTableThatFails()
    {
        const QString name = QStringLiteral("tmp bad");
        qxui::Dialogs::setResponder(nullptr);
        showMain();
        QPointer<TfrmTable> w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QTest::keyClicks(w->txtName, name);
        clickTab(w, w->tabStorage);
        chooseFromList(w->fraStorage->cmbStorageType, QStringLiteral("一時表"));
        {
            qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_N)});
            clickTab(w, w->tabDefine);
        }
        qxtest::typeIntoCell(w->grdColumn, 1, 1, QStringLiteral("id"));
        qxtest::typeIntoCell(w->grdColumn, 2, 1, QStringLiteral("integer"));
        qxtest::typeIntoCell(w->grdColumn, 5, 1, QStringLiteral("'x'"));
        const QStringList typed = w->grdColumn->Rows(1);
        QCOMPARE(typed, (QStringList{"", "id", "integer", "", "", "'x'", ""}));

        // at the failure the user goes on by key; once the run has ended
        // its log is read and 終了 closes the script window
        bool atFailure = false;
        QString log;
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            TfrmDDLExec *x = TfrmDDLExec::Current();
            if (!x)
                return;
            if (x->Waiting() && !atFailure) {
                atFailure = true;
                QApplication::setActiveWindow(x);
                QTest::keyClick(x, Qt::Key_U, Qt::AltModifier);
            } else if (x->EndProc() && x->isVisible()) {
                if (log.isNull())
                    log = x->txtLog->text();
                // pressed again at the next look while the window is still
                // up: a press made while the run's last wait ends is swallowed
                QTest::mouseClick(x->btnCancel, Qt::LeftButton, {}, x->btnCancel->rect().center());
            }
        });
        user.start(10);
        QStringList told;
        {
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
            QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
            QVERIFY(compileButton && compileButton->isEnabled());
            QTest::mouseClick(compileButton, Qt::LeftButton);
            told = keys.texts;
        }
        user.stop();
        QVERIFY(atFailure);
        QTRY_VERIFY(!TfrmDDLExec::Current());
        QVERIFY2(log.contains(QStringLiteral("エラーになった文: CREATE TEMPORARY TABLE")), qPrintable(log));
        QVERIFY2(told.isEmpty(), qPrintable(told.join('|')));
        QVERIFY(w);   // not closed
        QVERIFY(w->IsNew());
        QVERIFY(w->Modified());
        QCOMPARE(w->txtName->text(), name);
        QCOMPARE(w->grdColumn->Rows(1), typed);
        QCOMPARE(w->fraStorage->cmbStorageType->currentText(), QStringLiteral("一時表"));
        QVERIFY(w->actCompile->isEnabled());
        QVERIFY2(main->stsMain->PanelText(2).contains(QStringLiteral("エラー: 1 件")), qPrintable(main->stsMain->PanelText(2)));
        // neither the window's session nor another has such a table
        const QString tables = QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = '%1'").arg(name);
        QCOMPARE(sessionValue(tables), QStringLiteral("0"));
        QCOMPARE(outside(tables), QStringLiteral("0"));
        // closing asks about what was typed; No lets it go
        qxtest::DialogKeys no({qxtest::DialogKeys::key(Qt::Key_N)});
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(no.texts.size(), 1);
        main->hide();
    }

    // A new table's parents: one typed into 親テーブル名 key by key (a name
    // beside its case twin), one picked from the cell's list with the
    // mouse after 追加; the table is made from the storage page and the
    // server holds both parents, in that order. Leaving the column page on
    // the way, answered No, keeps the column typed, and 作成 usable.
    void newTableInheritsTypedParents()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.\"Par\" (p1 int); CREATE TABLE app.par (p2 text);"));
        qxui::Dialogs::setResponder(nullptr);
        showMain();
        QPointer<TfrmTable> w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QTest::keyClicks(w->txtName, QStringLiteral("child"));
        qxtest::typeIntoCell(w->grdColumn, 1, 1, QStringLiteral("id"));
        qxtest::typeIntoCell(w->grdColumn, 2, 1, QStringLiteral("integer"));
        {
            qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_N)});
            clickTab(w, w->tabStorage);
            QCOMPARE(keys.texts, QStringList{QStringLiteral("情報が変更されています。コンパイルしますか？")});
        }
        QCOMPARE(w->grdColumn->Rows(1), (QStringList{"", "id", "integer", "", "", "", ""}));
        QVERIFY(w->actCompile->isEnabled());
        TfraStorage *f = w->fraStorage;
        chooseFromList(f->cmbStorageType, QStringLiteral("継承"));
        QCOMPARE(f->pagStorage->currentWidget(), f->tabPartition);
        for (QToolButton *b : {f->btnPartIns, f->btnPartDel})
            QVERIFY2(!b->icon().isNull() && !b->toolTip().isEmpty(), qPrintable(b->objectName()));
        TqxStringGrid *g = f->grdPartition;
        // the list offers "app"."Par" first: what is typed stays the name typed
        qxtest::typeIntoCell(g, 0, 1, QStringLiteral("\"app\".\"par\""));
        QTest::mouseClick(f->btnPartIns, Qt::LeftButton);
        QCOMPARE(g->RowCount(), 3);
        QVERIFY(qxtest::clickCell(g, g->model()->index(2 - g->FixedRows(), 0)));
        QVERIFY(g->EditorMode());
        auto *drop = g->InplaceEditor()->findChild<QToolButton *>(QStringLiteral("EditButton"));
        QVERIFY(drop && drop->isVisible());
        QTest::mouseClick(drop, Qt::LeftButton);
        QListWidget *list = g->InplaceEditor()->PickListWidget();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 2000);
        const QList<QListWidgetItem *> found = list->findItems(QStringLiteral("\"app\".\"Par\""), Qt::MatchExactly | Qt::MatchCaseSensitive);
        QStringList listed;
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        QVERIFY2(found.size() == 1, qPrintable(listed.join(QLatin1Char(' '))));
        QVERIFY(qxtest::clickItem(list, found.first()));
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 2000);
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        QCOMPARE(g->Cells(0, 2), QStringLiteral("\"app\".\"Par\""));
        {
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
            QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
            QVERIFY(compileButton && compileButton->isEnabled());
            QTest::mouseClick(compileButton, Qt::LeftButton);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(inhparent::regclass::text, ',' ORDER BY inhseqno) "
                                        "FROM pg_inherits WHERE inhrelid = 'app.child'::regclass")),
                 QStringLiteral("app.par,app.\"Par\""));
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.child'::regclass AND attnum > 0")),
                 QStringLiteral("p2,p1,id"));
        if (w)
            w->close();
        main->hide();
    }

    // 戻す on a new table answered Yes empties what was typed; the window
    // then holds nothing to make and closes without asking.
    void newTableRevertEmpties()
    {
        qxui::Dialogs::setResponder(nullptr);
        showMain();
        QPointer<TfrmTable> w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        qxtest::typeIntoCell(w->grdColumn, 1, 1, QStringLiteral("id"));
        QVERIFY(w->Modified());
        {
            qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_Y)});
            QWidget *revert = w->tolMain->widgetForAction(w->actReload);
            QVERIFY(revert && revert->isEnabled());
            QTest::mouseClick(revert, Qt::LeftButton);
            QCOMPARE(keys.texts, QStringList{QStringLiteral("全ての変更を取り消しますか？")});
        }
        QCOMPARE(w->grdColumn->RowCount(), 2);
        QCOMPARE(w->grdColumn->Cells(1, 1), QString());
        QVERIFY(!w->Modified());
        QVERIFY(!w->actCompile->isEnabled());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w || !w->isVisible(), 2000);
        main->hide();
    }

    // A column named by one blank is a name like any other: the table
    // takes edits on its definition page (a comment on that column, a new
    // last column) and on its storage page (an autovacuum setting) by
    // ALTER, keeping that column, its rows and its identity.
    void columnNamedByABlank_data()
    {
        QTest::addColumn<bool>("storagePage");
        QTest::addColumn<QString>("after");   // columns | comment | options | rows
        QTest::newRow("definition page") << false << "\" \",a,b | one blank | - | (1,x,)";
        QTest::newRow("storage page") << true << "\" \",a | - | autovacuum_vacuum_threshold=77 | (1,x)";
    }
    void columnNamedByABlank()
    {
        QFETCH(bool, storagePage);
        QFETCH(QString, after);
        const QString table = storagePage ? QStringLiteral("blank_s") : QStringLiteral("blank_d");
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.%1 (\" \" int, a text); INSERT INTO app.%1 VALUES (1, 'x')").arg(table));
        const QString state = QStringLiteral(
            "SELECT concat_ws(' | ', c.oid,"
            " (SELECT string_agg(quote_ident(attname), ',' ORDER BY attnum) FROM pg_attribute"
            "  WHERE attrelid = c.oid AND attnum > 0 AND NOT attisdropped),"
            " coalesce(col_description(c.oid, 1), '-'), coalesce(array_to_string(c.reloptions, ','), '-'),"
            " (SELECT string_agg(t::text, ',') FROM app.%1 t)) FROM pg_class c WHERE c.oid = 'app.%1'::regclass")
                                  .arg(table);
        const QString oid = outside(QStringLiteral("SELECT 'app.%1'::regclass::oid").arg(table));
        showMain();
        TfrmTable *w = open(QStringLiteral("app"), table);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        TqxStringGrid *g = w->grdColumn;
        QCOMPARE(g->Cells(1, 1), QStringLiteral(" "));
        if (storagePage) {
            clickTab(w, w->tabStorage);
            TfraStorage *f = w->fraStorage;
            QTest::mouseClick(f->chkAutoVacuum, Qt::LeftButton, {}, QPoint(6, f->chkAutoVacuum->height() / 2));
            QVERIFY(f->chkAutoVacuum->isChecked());
            TqxNumEdit *threshold = f->txtTable.first();
            QTest::mouseClick(threshold, Qt::LeftButton);
            QTest::keyClicks(threshold, QStringLiteral("77"));
        } else {
            qxtest::typeIntoCell(g, 6, 1, QStringLiteral("one blank"));
            qxtest::typeIntoCell(g, 1, 3, QStringLiteral("b"));
            qxtest::typeIntoCell(g, 2, 3, QStringLiteral("integer"));
        }
        QStringList boxes;
        compileAnswering(w, Qt::Key_Return, &boxes);
        QCOMPARE(boxes, QStringList());
        QCOMPARE(outside(state), oid + QStringLiteral(" | ") + after);
        QCOMPARE(g->Cells(1, 1), QStringLiteral(" "));
        w->close();
        main->hide();
    }

    // A rebuild on a table changed since the window loaded it (a column's
    // comment) is refused before anything runs, telling the user to
    // reload; the table stays as it is.
    void rebuildRefusedOnAChangedTable()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.chg (a int, b int); INSERT INTO app.chg VALUES (1, 2)"));
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("chg"));
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        qxtest::execOn(db, QStringLiteral("COMMENT ON COLUMN app.chg.a IS 'set meanwhile'"));
        const QString oid = outside(QStringLiteral("SELECT 'app.chg'::regclass::oid"));

        TqxStringGrid *g = w->grdColumn;
        moveColumnUp(w, 2);   // b before a
        QCOMPARE(g->Cells(1, 1), QStringLiteral("b"));

        QStringList boxes;
        compileAnswering(w, Qt::Key_Return, &boxes);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("最新の情報に更新")) && boxes.first().contains(QStringLiteral("COLUMN \"a\"")),
                 qPrintable(boxes.first()));
        QVERIFY(w->Modified());
        QCOMPARE(outside(QStringLiteral("SELECT 'app.chg'::regclass::oid")), oid);
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.chg'::regclass AND attnum > 0 AND NOT attisdropped")),
                 QStringLiteral("a,b"));
        w->SetModified(false);
        w->close();
        main->hide();
    }

    // Precision of a time type and the fields of an interval, changed from
    // the grid, reach the server as types it accepts, and the fields stay
    // when only the precision changes.
    void timePrecisionAndIntervalFields()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.tm (ts timestamp with time zone, iv interval hour to minute, "
                                          "sec interval day to second(2))"));
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("tm"));
        TqxStringGrid *g = w->grdColumn;
        QCOMPARE(g->Cells(2, 2), QStringLiteral("interval hour to minute"));
        QCOMPARE(g->Cells(2, 3), QStringLiteral("interval day to second"));
        QCOMPARE(g->Cells(3, 3), QStringLiteral("2"));
        type(g, 3, 1, QStringLiteral("6"));
        type(g, 3, 3, QStringLiteral("4"));
        type(g, 2, 2, QStringLiteral("interval day to hour"));
        compile(w);
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(format_type(atttypid, atttypmod), ', ' ORDER BY attnum) "
                                        "FROM pg_attribute WHERE attrelid = 'app.tm'::regclass AND attnum > 0")),
                 QStringLiteral("timestamp(6) with time zone, interval day to hour, interval day to second(4)"));
        w->close();
    }

    // Going on past a failure of a re-creation: nothing is applied, and
    // the user is told so.
    void recreateContinuedIsUndone()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.cont (a int, b int); INSERT INTO app.cont VALUES (1, 2)"));
        auto *w = static_cast<TfrmTable *>(session->OpenObject(ObjectKind::Table, QStringLiteral("app"), QStringLiteral("cont"), omSource,
                                                               false, 0, 0, QString()));
        QVERIFY(w);
        main->show();
        w->show();
        w->txtSource->setFocus();
        QTest::keyClick(w->txtSource, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Return);
        QTest::keyClicks(w->txtSource, QStringLiteral("SELECT no_such_function()"));
        QTest::keyClick(w->txtSource, Qt::Key_Return);
        QTest::keyClicks(w->txtSource, QStringLiteral(";"));
        QTest::keyClick(w->txtSource, Qt::Key_Return);
        QVERIFY2(w->txtSource->text().contains(QStringLiteral("SELECT no_such_function()")), qPrintable(w->txtSource->text()));
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, [timer] {
            TfrmDDLExec *x = TfrmDDLExec::Current();
            if (x && x->Waiting()) {
                x->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();   // 継続
            } else if (x && x->EndProc()) {
                timer->stop();
                x->close();
            }
        });
        timer->start(5);
        QVERIFY_THROWS_EXCEPTION(qxui::EAbort, w->Compile(w));
        timer->stop();
        if (TfrmDDLExec *x = TfrmDDLExec::Current())
            x->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(asked.last().contains(QStringLiteral("何も適用されていません")), qPrintable(asked.join('|')));
        // the table as it was, rows included, and no copy of it left behind
        QCOMPARE(outside(QStringLiteral("SELECT a || ',' || b FROM app.cont")), QStringLiteral("1,2"));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'app' AND tablename LIKE 'cont\\_%'")),
                 QStringLiteral("0"));
        w->SetModified(false);
        w->close();
    }

    // A compile stopped by the user (中止, Yes, by keys) while its second
    // statement, the new column's comment, waits on a lock another session
    // holds: the run is rolled back, in the user's own block (auto-commit
    // off) as without one, before the message, which says that nothing was
    // applied and where the run stopped; another session sees no column.
    void stopUndoesTheCompile_data()
    {
        QTest::addColumn<bool>("autoCommit");
        QTest::newRow("auto-commit off") << false;
        QTest::newRow("auto-commit on") << true;
    }
    void stopUndoesTheCompile()
    {
        QFETCH(bool, autoCommit);
        const QString table = autoCommit ? QStringLiteral("stop_on") : QStringLiteral("stop_off");
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.%1 (a int)").arg(table));
        qxOption.UpdateToCommit = autoCommit;
        auto restore = qScopeGuard([] { qxOption.UpdateToCommit = true; });
        showMain();
        TfrmObject *s = qxtest::logon(main.get(), db);
        QCOMPARE(s->dbsMain.inTransaction(), !autoCommit);
        const int pid = s->dbsMain.backendPid();
        auto *w = static_cast<TfrmTable *>(
            s->OpenObject(ObjectKind::Table, QStringLiteral("app"), table, omDefine, false, 0, 0, QString()));
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        TqxStringGrid *g = w->grdColumn;
        qxtest::typeIntoCell(g, 1, 2, QStringLiteral("d"));
        qxtest::typeIntoCell(g, 2, 2, QStringLiteral("integer"));
        qxtest::typeIntoCell(g, 6, 2, QStringLiteral("dee"));

        // the comment waits: the other session holds the comments' table
        qxtest::Peer peer(db);
        QVERIFY(peer.exec(QStringLiteral("BEGIN; LOCK TABLE pg_catalog.pg_description IN EXCLUSIVE MODE")));
        const QString waits = QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = %1 "
                                             "AND relation = 'pg_catalog.pg_description'::regclass").arg(pid);
        const QString heldOnTable = QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = %1 AND relation = 'app.%2'::regclass")
                                        .arg(pid).arg(table);
        // 処理を中断しますか？ by key; at the stop's message the session
        // holds nothing on the table any more (the run is undone); at the
        // log-off of a session in its own block, No: its block goes
        int heldAtMessage = -1;
        qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_Y),
                                 [&](QDialog *d) {
                                     heldAtMessage = peer.number(heldOnTable);
                                     QTest::keyClick(d, Qt::Key_Return);
                                 },
                                 qxtest::DialogKeys::key(Qt::Key_N)});
        qxtest::StopWhenWaiting user(peer, waits);
        user.start();
        qxui::Dialogs::setResponder(nullptr);
        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        const bool endedUnderLock = user.stopUnderLock();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(user.clicked());
        QVERIFY2(endedUnderLock, "the run went on until the lock was released");
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(keys.texts.size(), 2);
        QCOMPARE(keys.texts.at(0), QStringLiteral("処理を中断しますか？"));
        const QStringList told = keys.texts.at(1).split(QLatin1Char('\n'));
        QCOMPARE(told.size(), 6);
        QCOMPARE(told.at(0), QStringLiteral("処理を中断しました。"));
        QCOMPARE(told.at(1), QStringLiteral("実行した文はすべて取り消しました。何も適用されていません。"));
        QCOMPARE(told.at(2), QStringLiteral("取り消した文: 1 件"));
        QVERIFY2(told.at(3).startsWith(QStringLiteral("中断した文: COMMENT ON COLUMN ")), qPrintable(told.at(3)));
        QCOMPARE(told.at(4), QStringLiteral("実行しなかった文: 0 件"));
        QCOMPARE(told.at(5), QStringLiteral("エラー: 0 件"));
        // the status bar tells the same counts
        QCOMPARE(main->stsMain->PanelText(2), QStringLiteral("処理を中断しました。実行した文はすべて取り消しました。"
                                                             "何も適用されていません。 取り消した文: 1 件、中断した文: 1 件、"
                                                             "実行しなかった文: 0 件、エラー: 0 件"));
        QCOMPARE(heldAtMessage, 0);
        // no column, seen from another session and from the window's own
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'app.%1'::regclass AND attnum > 0 AND NOT attisdropped").arg(table)),
                 QStringLiteral("a"));
        pg::Query q(&s->dbsMain);
        q.setSQL(QStringLiteral("SELECT count(*) FROM pg_attribute WHERE attrelid = 'app.%1'::regclass AND attname = 'd'").arg(table));
        q.open();
        QCOMPARE(q.fields(0).asInteger(), 0);
        q.close();
        QCOMPARE(s->dbsMain.inTransaction(), !autoCommit);   // the user's block goes on
        QVERIFY(w->Modified());   // the change is still to be made
        w->SetModified(false);
        w->close();
        qxtest::closeSession(s);
        main->hide();
    }

    // Two new columns of s8.t8, the second's default failing (1/0): the
    // script window stops at the failure. 中止 and Yes (by keys) undo the
    // whole compile, the first column too, and the message and the status
    // bar say so: what was undone, what failed, what never ran. 継続 keeps
    // the first column: the log and the status bar tell the failure (never
    // a completed run) and no message says otherwise. With auto-commit on
    // and off (the user's block goes on).
    void stopAtAFailureIsTold_data()
    {
        QTest::addColumn<bool>("autoCommit");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("中止, auto-commit on") << true << false;
        QTest::newRow("中止, auto-commit off") << false << false;
        QTest::newRow("継続, auto-commit on") << true << true;
        QTest::newRow("継続, auto-commit off") << false << true;
    }
    void stopAtAFailureIsTold()
    {
        QFETCH(bool, autoCommit);
        QFETCH(bool, goOn);
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS s8; DROP TABLE IF EXISTS s8.t8;"
                                          "CREATE TABLE s8.t8 (a int); INSERT INTO s8.t8 VALUES (1)"));
        qxOption.UpdateToCommit = autoCommit;
        auto restore = qScopeGuard([] { qxOption.UpdateToCommit = true; });
        showMain();
        TfrmObject *s = qxtest::logon(main.get(), db);
        auto *w = static_cast<TfrmTable *>(
            s->OpenObject(ObjectKind::Table, QStringLiteral("s8"), QStringLiteral("t8"), omDefine, false, 0, 0, QString()));
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        TqxStringGrid *g = w->grdColumn;
        qxtest::typeIntoCell(g, 1, 2, QStringLiteral("c1"));
        qxtest::typeIntoCell(g, 2, 2, QStringLiteral("int"));
        qxtest::typeIntoCell(g, 1, 3, QStringLiteral("c2"));
        qxtest::typeIntoCell(g, 2, 3, QStringLiteral("int"));
        qxtest::typeIntoCell(g, 5, 3, QStringLiteral("1/0"));

        // the user at the failure: 継続 or 中止; once a run that went on
        // has ended, its log is read and 終了 closes the window
        bool atFailure = false;
        QString log;
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            TfrmDDLExec *x = TfrmDDLExec::Current();
            if (!x)
                return;
            if (x->Waiting() && !atFailure) {
                atFailure = true;
                QPushButton *b = goOn ? x->btnOK : x->btnCancel;
                QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            } else if (x->EndProc() && log.isNull()) {
                log = x->txtLog->text();
                QTest::mouseClick(x->btnCancel, Qt::LeftButton, {}, x->btnCancel->rect().center());
            }
        });
        user.start(10);
        // 処理を中断しますか？ Yes, the message of the end, and at the
        // log-off of a session in its own block No: its block goes
        qxtest::DialogKeys keys(goOn ? QList<qxtest::DialogKeys::Step>{}
                                     : QList<qxtest::DialogKeys::Step>{qxtest::DialogKeys::key(Qt::Key_Y),
                                                                       qxtest::DialogKeys::key(Qt::Key_Return)},
                                qxtest::DialogKeys::key(Qt::Key_N));
        qxui::Dialogs::setResponder(nullptr);
        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        user.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(atFailure);
        QVERIFY(!TfrmDDLExec::Current());
        const QString status = main->stsMain->PanelText(2);
        const QString columns = QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                               "WHERE attrelid = 's8.t8'::regclass AND attnum > 0 AND NOT attisdropped");
        pg::Query q(&s->dbsMain);
        q.setSQL(columns);
        q.open();
        const QString seenBySession = q.fields(0).asString();
        q.close();
        QCOMPARE(s->dbsMain.inTransaction(), !autoCommit);   // the user's block goes on

        if (goOn) {
            // no message; the log's end and the status bar tell one count
            QVERIFY2(keys.texts.isEmpty(), qPrintable(keys.texts.join('|')));
            QStringList end = log.split(QLatin1Char('\n'));
            while (!end.isEmpty() && end.last().isEmpty())
                end.removeLast();
            end = end.mid(end.size() - 4);
            QCOMPARE(end.value(0), QStringLiteral("スクリプト実行が終了しました。一部の文がエラーになりました。"));
            QCOMPARE(end.value(1), QStringLiteral("正常終了した文: 1 件"));
            QVERIFY2(end.value(2).startsWith(QStringLiteral("エラーになった文: ALTER TABLE "))
                         && end.value(2).contains(QStringLiteral("division by zero")),
                     qPrintable(end.value(2)));
            QCOMPARE(end.value(3), QStringLiteral("エラー: 1 件"));
            QVERIFY2(!log.contains(QStringLiteral("完了しました")), qPrintable(log));
            QCOMPARE(status, QStringLiteral("スクリプト実行が終了しました。一部の文がエラーになりました。 "
                                            "正常終了した文: 1 件、エラー: 1 件"));
            QCOMPARE(seenBySession, QStringLiteral("a,c1"));
            QCOMPARE(outside(columns), autoCommit ? QStringLiteral("a,c1") : QStringLiteral("a"));
            if (!autoCommit) {
                // the user commits the block: the first column is there for all
                s->dbsMain.execute(QStringLiteral("COMMIT"));
                QCOMPARE(outside(columns), QStringLiteral("a,c1"));
            }
            QVERIFY(!w->Modified());
        } else {
            QCOMPARE(keys.texts.size(), 2);
            QCOMPARE(keys.texts.at(0), QStringLiteral("処理を中断しますか？"));
            const QStringList told = keys.texts.at(1).split(QLatin1Char('\n'));
            QCOMPARE(told.size(), 6);
            QCOMPARE(told.at(0), QStringLiteral("処理を中断しました。"));
            QCOMPARE(told.at(1), QStringLiteral("実行した文はすべて取り消しました。何も適用されていません。"));
            QCOMPARE(told.at(2), QStringLiteral("取り消した文: 1 件"));
            QVERIFY2(told.at(3).startsWith(QStringLiteral("エラーになった文: ALTER TABLE "))
                         && told.at(3).contains(QStringLiteral("division by zero")),
                     qPrintable(told.at(3)));
            QCOMPARE(told.at(4), QStringLiteral("実行しなかった文: 0 件"));
            QCOMPARE(told.at(5), QStringLiteral("エラー: 1 件"));
            QCOMPARE(status, QStringLiteral("処理を中断しました。実行した文はすべて取り消しました。何も適用されていません。 "
                                            "取り消した文: 1 件、実行しなかった文: 0 件、エラー: 1 件"));
            QCOMPARE(seenBySession, QStringLiteral("a"));
            QCOMPARE(outside(columns), QStringLiteral("a"));
            QVERIFY(w->Modified());   // the change is still to be made
        }
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(a::text, ',') FROM s8.t8")), QStringLiteral("1"));
        w->SetModified(false);
        w->close();
        qxtest::closeSession(s);
        main->hide();
    }

    // The data page shows the rows its condition panel selects, limited
    // by the row-limit box; a column left out of the list is not fetched.
    void dataPage()
    {
        showMain();
        auto *w = static_cast<TfrmTable *>(session->OpenObject(ObjectKind::Table, QStringLiteral("app"), QStringLiteral("t"), omData, false, 2, 0, QString()));
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QCOMPARE(w->pagObject->currentWidget(), w->tabData);
        QVERIFY(w->fraData->Active());
        QCOMPARE(w->fraData->qryData()->recordCount(), 2);   // the limit of 2 given at opening
        TqxWherePanel *where = w->pnlWhere;
        QTest::mouseClick(where->txtRecord, Qt::LeftButton);
        QTest::keyClick(where->txtRecord, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(where->txtRecord, Qt::Key_Delete);
        QVERIFY(where->txtRecord->text().isEmpty());
        // the sort order and the conditions typed into their cells (rows:
        // a, b, c); the run button reads them, the last one still in its
        // cell's editor
        qxtest::typeIntoCell(where->grdWhere, 6, 1, QStringLiteral("1 desc"));
        w->FShowFld = QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::mouseClick(where->btnExec, Qt::LeftButton);
        pg::Query *q = w->fraData->qryData();
        QCOMPARE(q->fieldCount(), 2);
        QCOMPARE(q->recordCount(), 3);
        q->first();
        QCOMPARE(q->fields(0).asInteger(), 3);
        QCOMPARE(where->grdWhere->Cells(6, 1), QStringLiteral("1 DESC"));
        // the rows by their column names (the columns were moved and added to
        // by the tests before)
        const auto rowOf = [where](const char *name) { return int(where->ColumnNames().indexOf(QLatin1String(name))) + 1; };
        QCOMPARE(rowOf("a"), 1);
        qxtest::typeIntoCell(where->grdWhere, 3, rowOf("a"), QStringLiteral("1"));
        qxtest::typeIntoCell(where->grdWhere, 2, rowOf("c"), QStringLiteral("30"));
        qxtest::typeIntoCell(where->grdWhere, 5, rowOf("b"), QStringLiteral("'%'"), false);
        QTest::mouseClick(where->btnExec, Qt::LeftButton);
        QCOMPARE(w->fraData->SQL(), QStringLiteral("SELECT \"a\", \"b\" FROM \"app\".\"t\" WHERE \"a\" >= 1 AND \"c\" <> 30 "
                                                   "AND \"b\" LIKE '%'  ORDER BY \"a\" DESC"));
        q = w->fraData->qryData();
        QCOMPARE(q->recordCount(), 1);
        q->first();
        QCOMPARE(q->fields(0).asInteger(), 1);
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(a::text, ',') FROM app.t WHERE a >= 1 AND b LIKE '%' AND c <> 30")),
                 QStringLiteral("1"));
        QVERIFY(!w->actDelete->isEnabled());   // not from the data page

        // the column picker: only "b" chosen, and the data page shows it alone
        qxui::Dialogs::setResponder([](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            if (auto *picker = qobject_cast<TfrmFieldList *>(r.dialog)) {
                picker->btnDelAllClick();
                const QList<QListWidgetItem *> b = picker->lstAll->findItems(QStringLiteral("b"), Qt::MatchExactly);
                if (!b.isEmpty())
                    picker->lstAll->setCurrentItem(b.first());
                picker->btnInsClick();
                a.result = QDialog::Accepted;
            }
            return a;
        });
        QVERIFY(w->pnlWhere->btnField->isEnabled());
        w->pnlWhere->btnField->click();
        QCOMPARE(w->FShowFld, QStringList{QStringLiteral("b")});
        QCOMPARE(w->fraData->qryData()->fieldCount(), 1);
        QCOMPARE(w->fraData->qryData()->fields(0).fieldName(), QStringLiteral("b"));
        w->close();
    }

    // Tab from a condition cell of the data page goes on to the rows below
    // the condition panel, with the condition typed kept, and not back to
    // the page tabs; the rows the condition selects are then shown.
    void dataPageTabLeavesTheConditions()
    {
        showMain();
        auto *w = static_cast<TfrmTable *>(session->OpenObject(ObjectKind::Table, QStringLiteral("app"), QStringLiteral("t"), omData, false, 0, 0, QString()));
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QCOMPARE(w->pagObject->currentWidget(), w->tabData);
        TqxWherePanel *where = w->pnlWhere;
        const int a = int(where->ColumnNames().indexOf(QStringLiteral("a"))) + 1;
        QVERIFY(a > 0);
        qxtest::typeIntoCell(where->grdWhere, 1, a, QStringLiteral("2"), false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *to = QApplication::focusWidget();
        QVERIFY(to);
        QVERIFY2(w->fraData->isAncestorOf(to), qPrintable(to->metaObject()->className() + QLatin1Char(' ') + to->objectName()));
        QCOMPARE(w->pagObject->currentWidget(), w->tabData);
        QCOMPARE(where->grdWhere->Cells(1, a), QStringLiteral("2"));
        QTest::mouseClick(where->btnExec, Qt::LeftButton);
        QCOMPARE(w->fraData->qryData()->recordCount(),
                 outside(QStringLiteral("SELECT count(*) FROM app.t WHERE a = 2")).toInt());
        QVERIFY(w->fraData->SQL().contains(QStringLiteral("WHERE \"a\" = 2")));
        w->close();
    }

    // On the 必須 box only Space toggles: letters typed there (meant for the
    // next cell) leave the column as it was. The box is reached with Tab
    // from the column's name, the keys typed, then Tab on to the comment,
    // which is typed and compiled; the server holds the column's NOT NULL
    // as Space alone made it.
    void notNullBoxTakesSpaceOnly_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("notNull");
        QTest::newRow("letters") << "now" << false;
        QTest::newRow("a digit") << "1" << false;
        QTest::newRow("space") << " " << true;
        QTest::newRow("space among letters") << "n n" << true;
    }
    void notNullBoxTakesSpaceOnly()
    {
        QFETCH(QString, keys);
        QFETCH(bool, notNull);
        static int n = 0;
        const QString table = QStringLiteral("ck%1").arg(++n);
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.%1 (id int, c_float8 float8)").arg(table));
        showMain();
        TfrmTable *w = open(QStringLiteral("app"), table);
        QVERIFY(w);
        TqxStringGrid *g = w->grdColumn;
        QVERIFY(qxtest::clickCell(g, g->model()->index(2 - g->FixedRows(), 1 - g->FixedCols())));
        QTRY_VERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(g->Col(), 4);
        QCOMPARE(g->Cells(4, 2), QString());
        QTest::keyClicks(QApplication::focusWidget(), keys);
        QCOMPARE(g->Cells(4, 2), notNull ? QStringLiteral("1") : QString());
        QCOMPARE(g->Col(), 4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(g->Col(), 6);
        QTRY_VERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("note"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QStringList boxes;
        compileAnswering(w, Qt::Key_Return, &boxes);
        QCOMPARE(outside(QStringLiteral("SELECT attnotnull::text || ' ' || coalesce(col_description(attrelid, attnum), '-') "
                                        "FROM pg_attribute WHERE attrelid = 'app.%1'::regclass AND attname = 'c_float8'")
                             .arg(table)),
                 QStringLiteral("%1 note").arg(notNull ? QStringLiteral("true") : QStringLiteral("false")));
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A window that cannot change its table (a TOAST table's) shows its
    // key and 必須 boxes and toggles them by no key and no click.
    void readOnlyBoxesTakeNothing()
    {
        const QString toast = outside(QStringLiteral("SELECT t.relname FROM pg_class c JOIN pg_class t ON t.oid = c.reltoastrelid "
                                                     "WHERE c.oid = 'app.bin'::regclass"));
        showMain();
        TfrmTable *w = open(QStringLiteral("pg_toast"), toast);
        QVERIFY(w);
        TqxStringGrid *g = w->grdColumn;
        for (const int col : {0, 4}) {
            const QString before = g->Cells(col, 1);
            QVERIFY(qxtest::clickCell(g, g->model()->index(1 - g->FixedRows(), col - g->FixedCols())));
            QCOMPARE(g->Col(), col);
            QCOMPARE(g->Cells(col, 1), before);
            for (const QString &keys : {QStringLiteral(" "), QStringLiteral("a")}) {
                QTest::keyClicks(QApplication::focusWidget(), keys);
                QCOMPARE(g->Cells(col, 1), before);
            }
        }
        QVERIFY(!w->Modified());
        QVERIFY(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new table has no source, data, privilege or reference page yet:
    // Ctrl+PageDown/PageUp and the arrow keys on the tabs step between the
    // pages on view only, and no hidden page is ever entered.
    void newTablePagesByKeys()
    {
        showMain();
        TfrmTable *w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QTabWidget *pages = w->pagObject;
        for (QWidget *hidden : {w->tabSource, w->tabData})
            QVERIFY(!pages->isTabVisible(pages->indexOf(hidden)));
        QVERIFY(!w->Modified());   // a page change asks nothing of an untouched window
        QList<QWidget *> entered;
        connect(pages, &QTabWidget::currentChanged, w, [&] { entered << pages->currentWidget(); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(pages->currentWidget(), w->tabStorage);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(pages->currentWidget(), w->tabStorage);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(pages->currentWidget(), w->tabDefine);
        // the tabs, reached with Tab from the page's last control
        QVERIFY(qxtest::makeActive(w->lstConst));
        QTest::mouseClick(w->lstConst->viewport(), Qt::LeftButton, {}, QPoint(5, w->lstConst->viewport()->height() - 3));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->lstConst));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pages->tabBar()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(pages->currentWidget(), w->tabStorage);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(pages->currentWidget(), w->tabStorage);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(pages->currentWidget(), w->tabDefine);
        QCOMPARE(entered, (QList<QWidget *>{w->tabStorage, w->tabDefine, w->tabStorage, w->tabDefine}));
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A partition and an inheritance child take their column order from
    // the parent: a move is refused with the reason before anything is
    // sent (a re-creation would put the columns back in the parent's order
    // under a new table), and the table stays the one it was.
    void childColumnMoveRefused_data()
    {
        QTest::addColumn<QString>("setup");   // %1: the parent, %2: the child
        QTest::addColumn<bool>("up");
        const QString partition = QStringLiteral("CREATE TABLE app.%1 (a int, b text, c int) PARTITION BY LIST (a);"
                                                 "CREATE TABLE app.%2 PARTITION OF app.%1 FOR VALUES IN (1)");
        const QString child = QStringLiteral("CREATE TABLE app.%1 (a int, b text, c int);"
                                             "CREATE TABLE app.%2 (d int) INHERITS (app.%1)");
        QTest::newRow("partition, up") << partition << true;
        QTest::newRow("partition, down") << partition << false;
        QTest::newRow("inheritance child, up") << child << true;
        QTest::newRow("inheritance child, down") << child << false;
    }
    void childColumnMoveRefused()
    {
        QFETCH(QString, setup);
        QFETCH(bool, up);
        static int n = 0;
        const QString parent = QStringLiteral("mp%1").arg(++n), table = parent + QStringLiteral("_c");
        qxtest::execOn(db, setup.arg(parent, table) + QStringLiteral("; INSERT INTO app.%1 (a, b, c) VALUES (1, 'x', 3)").arg(table));
        const QString oid = outside(QStringLiteral("SELECT 'app.%1'::regclass::oid").arg(table));
        const QString columns = QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                               "WHERE attrelid = 'app.%1'::regclass AND attnum > 0 AND NOT attisdropped")
                                    .arg(table);
        const QString order = outside(columns);
        showMain();
        TfrmTable *w = open(QStringLiteral("app"), table);
        QVERIFY(w);
        TqxStringGrid *g = w->grdColumn;
        const QStringList names{g->Cells(1, 1), g->Cells(1, 2), g->Cells(1, 3)};
        QCOMPARE(names, (QStringList{"a", "b", "c"}));
        QStringList boxes;
        qxui::Dialogs::setResponder(nullptr);
        QTimer *answering = answerBoxes(w, Qt::Key_Return, &boxes);
        QVERIFY(qxtest::clickCell(g, g->model()->index(2 - g->FixedRows(), 1 - g->FixedCols())));
        QToolButton *button = nullptr;
        for (QToolButton *b : w->findChildren<QToolButton *>())
            if (b->defaultAction() == (up ? w->actColUp : w->actColDown))
                button = b;
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("親テーブル")), qPrintable(boxes.first()));
        QCOMPARE((QStringList{g->Cells(1, 1), g->Cells(1, 2), g->Cells(1, 3)}), names);
        // the window's compile key, in the grid the box gave the focus back
        // to, finds nothing to do (the window made active again, as the
        // window manager does when the box goes)
        QVERIFY(qxtest::makeActive(g));
        QTRY_VERIFY(g->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answering->stop();
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(outside(QStringLiteral("SELECT 'app.%1'::regclass::oid").arg(table)), oid);
        QCOMPARE(outside(columns), order);
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM app.%1").arg(table)), QStringLiteral("1"));
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A TOAST table opens read-only: no compile, no delete, no question
    // on closing.
    void toastReadOnly()
    {
        const QString toast = outside(QStringLiteral("SELECT t.relname FROM pg_class c JOIN pg_class t ON t.oid = c.reltoastrelid "
                                                     "WHERE c.oid = 'app.bin'::regclass"));
        TfrmTable *w = open(QStringLiteral("pg_toast"), toast);
        QVERIFY(w);
        QVERIFY(!w->MayChangeObject());
        w->SetModified(true);
        QVERIFY(!w->actDelete->isEnabled());
        w->Compile(w);
        QVERIFY(w->close());
        QVERIFY(asked.isEmpty());
    }

    // Whether a window may change its table is the window's own: a TOAST
    // table's window stays read-only after another table's window has read
    // its table again (戻す). Its 作成 and 削除 stay off, its type cell takes
    // no keys, Alt+C runs nothing, and the server's column keeps its type.
    void readOnlyStaysTheWindowsOwn()
    {
        const QString toast = outside(QStringLiteral("SELECT t.relname FROM pg_class c JOIN pg_class t ON t.oid = c.reltoastrelid "
                                                     "WHERE c.oid = 'app.bin'::regclass"));
        const QString typeOnServer = QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                                    "WHERE attrelid = 'pg_toast.%1'::regclass AND attname = 'chunk_id'").arg(toast);
        const QString typeBefore = outside(typeOnServer);
        showMain();
        TfrmTable *ro = open(QStringLiteral("pg_toast"), toast);
        QVERIFY(ro);
        QVERIFY(!ro->actCompile->isEnabled());
        QVERIFY(!ro->actDelete->isEnabled());
        TfrmTable *other = open(QStringLiteral("app"), QStringLiteral("bin"));
        QVERIFY(other && other != ro);
        QVERIFY(qxtest::makeActive(other->grdColumn));
        QWidget *reload = other->tolMain->widgetForAction(other->actReload);
        QVERIFY(reload && reload->isEnabled());
        QTest::mouseClick(reload, Qt::LeftButton);
        QVERIFY(other->MayChangeObject());

        TqxStringGrid *g = ro->grdColumn;
        QVERIFY(qxtest::makeActive(g));
        QVERIFY(!ro->actCompile->isEnabled());
        QVERIFY(!ro->actDelete->isEnabled());
        const QString type = g->Cells(2, 1);
        QVERIFY(!type.isEmpty());
        QVERIFY(qxtest::clickCell(g, g->model()->index(1 - g->FixedRows(), 2 - g->FixedCols())));
        QCOMPARE(g->Col(), 2);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(g->Cells(2, 1), type);
        QVERIFY(!ro->actCompile->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(outside(typeOnServer), typeBefore);
        QVERIFY(ro->close());
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));
        other->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The data page of a table made in its own window reads that table:
    // the name typed, typed anew, the columns typed, 作成; the data tab then
    // shows the table's rows without a message, and 戻す there reads them
    // again.
    void newTableDataPage()
    {
        showMain();
        QPointer<TfrmTable> w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QTest::keyClicks(w->txtName, QStringLiteral("first"));
        QTest::keyClick(w->txtName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtName, QStringLiteral("made here"));
        qxtest::typeIntoCell(w->grdColumn, 1, 1, QStringLiteral("x"));
        qxtest::typeIntoCell(w->grdColumn, 2, 1, QStringLiteral("integer"));
        QStringList boxes;
        compileAnswering(w, Qt::Key_Return, &boxes);
        init();   // compileAnswering left the dialogs to the real boxes
        QVERIFY(w && !w->IsNew());
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'app' AND tablename = 'made here'")),
                 QStringLiteral("1"));
        qxtest::execOn(db, QStringLiteral("INSERT INTO app.\"made here\" VALUES (7)"));
        clickTab(w, w->tabData);
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));
        QVERIFY(w->fraData->Active());
        QCOMPARE(w->fraData->qryData()->recordCount(), 1);
        w->fraData->qryData()->first();
        QCOMPARE(w->fraData->qryData()->fields(0).asInteger(), 7);

        qxtest::execOn(db, QStringLiteral("INSERT INTO app.\"made here\" VALUES (8)"));
        QWidget *reload = w->tolMain->widgetForAction(w->actReload);
        QVERIFY(reload && reload->isEnabled());
        QTest::mouseClick(reload, Qt::LeftButton);
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));
        QCOMPARE(w->fraData->qryData()->recordCount(), 2);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every Tab stop of the column grid shows where the focus is: walked
    // with Tab along a column whose type takes no length, each cell the
    // focus stops at looks otherwise than once the focus has gone on (a
    // steady caret, so the look does not hang on the moment).
    void columnGridTabStopsShowTheFocus()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE app.walk (n int, s varchar(5))"));
        const int flash = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const auto restore = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
        showMain();
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("walk"));
        QVERIFY(w);
        TqxStringGrid *g = w->grdColumn;
        QCOMPARE(g->Cells(1, 1), QStringLiteral("n"));
        QVERIFY(qxtest::clickCell(g, g->model()->index(1 - g->FixedRows(), 1 - g->FixedCols())));
        const auto look = [g](const QModelIndex &at) {
            const QRect r = g->visualRect(at);
            return g->viewport()->grab(r).toImage();
        };
        QList<int> stops;
        while (g->Row() == 1 && stops.size() < 10) {
            const QModelIndex at = g->currentIndex();
            stops << g->Col();
            QCoreApplication::processEvents();
            const QImage focused = look(at);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(g->currentIndex() != at);
            QCoreApplication::processEvents();
            QVERIFY2(look(at) != focused, qPrintable(QStringLiteral("column %1 shows no focus").arg(stops.last())));
        }
        QVERIFY2(stops.contains(2) && stops.last() == 6, qPrintable(QString::number(stops.size())));
        QVERIFY(!w->Modified());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The script the object list writes: the CREATE script in UTF-16 and,
    // with the data option, the rows (empty text stays '', bytea as its
    // bytes, NULL as NULL); run into an empty database it gives the rows.
    void scriptWithData()
    {
        ScriptOption.Insert = true;
        ScriptOption.InsertMode = 0;
        ScriptOption.Owner = 0;
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        session->OutputScript(ObjectKind::Table, QStringLiteral("app"), QStringLiteral("bin"), &buf, QString(), QString(), 0, QString());
        ScriptOption.Insert = false;
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(buf.data().constData()), buf.data().size() / 2);
        QVERIFY2(text.startsWith(QLatin1String("CREATE TABLE \"app\".\"bin\"")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("E'\\\\x00ff27'::bytea")));
        QVERIFY(text.contains(QLatin1String("'',")));
        const QString empty = qxtest::createDatabase(QStringLiteral("tblwinrt"));
        qxtest::execOn(empty, QStringLiteral("CREATE SCHEMA app"));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        QString stmt;
        for (const QString &l : lines) {
            if (l == QLatin1String(";")) {
                qxtest::execOn(empty, stmt);
                stmt.clear();
            } else {
                stmt += l + QLatin1Char('\n');
            }
        }
        const QString rows = QStringLiteral("SELECT string_agg(concat_ws('|', id, encode(data, 'hex'), '[' || s || ']', d, ts), ' / ' ORDER BY id) FROM app.bin");
        QCOMPARE(outside(rows, empty), outside(rows));
        QCOMPARE(outside(rows, empty), QStringLiteral("1|00ff27|[]|2024-02-29|2024-02-29 23:59:58 / 2|[it's]"));
    }

    // Saving the script where it cannot be written whole (a full disk, a
    // folder that takes no file) says why and leaves no file cut short; an
    // old file of that name stays as it was.
    void scriptSaveThatFails_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("target");   // under the temporary folder
        QTest::addColumn<QByteArray>("before"); // the file there before; empty: none
        QTest::newRow("full disk, new file") << true << QStringLiteral("bin.sql") << QByteArray();
        QTest::newRow("full disk, old file kept") << true << QStringLiteral("bin.sql") << QByteArray("-- old\r\n");
        // a file stands where the folder would be
        QTest::newRow("no such folder") << false << QStringLiteral("plain/bin.sql") << QByteArray();
    }
    void scriptSaveThatFails()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, target);
        QFETCH(QByteArray, before);
        QTemporaryDir dir;
        {
            QFile plain(dir.path() + QStringLiteral("/plain"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        const QString file = dir.path() + QLatin1Char('/') + target;
        if (!before.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("bin"));
        QVERIFY(w);
        QStringList shown;
        qxui::Dialogs::setResponder([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            if (r.kind == qxui::DialogKind::SaveFile) {
                a.paths = QStringList{file};
                return a;
            }
            shown << r.text;
            a.button = QMessageBox::Ok;
            return a;
        });
        {
            std::unique_ptr<qxtest::FileSizeLimit> limit(fullDisk ? new qxtest::FileSizeLimit(64) : nullptr);
            w->actSave->trigger();
        }
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("ファイルに書き込めません")), qPrintable(shown.first()));
        QVERIFY(!shown.first().contains(QStringLiteral("スクリプトが出力されました")));
        if (before.isEmpty()) {
            QVERIFY(!QFileInfo::exists(file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("bin")),
                 before.isEmpty() ? QStringList() : QStringList{QStringLiteral("bin.sql")});
        w->close();
    }

    // The copy of the definition kept before a change: when it cannot be
    // written whole the change is not made, the user is told, and no copy
    // cut short is left. A copy larger than one buffer is cut short by the
    // system without an error on the file: the count written is what tells.
    void copyBeforeChangeOnFullDisk_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("commentSize");   // the table's comment, making the copy large
        QTest::newRow("nothing fits") << 64 << 0;
        QTest::newRow("cut short in a large write") << 8192 << 60000;
    }
    void copyBeforeChangeOnFullDisk()
    {
        QFETCH(int, limit);
        QFETCH(int, commentSize);
        qxtest::execOn(db, QStringLiteral("COMMENT ON TABLE app.bin IS %1")
                               .arg(commentSize ? QStringLiteral("'%1'").arg(QString(commentSize, QLatin1Char('c')))
                                                : QStringLiteral("NULL")));
        struct Uncomment {
            QString db;
            ~Uncomment() { qxtest::execOn(db, QStringLiteral("COMMENT ON TABLE app.bin IS NULL")); }
        } uncomment{db};
        asked.clear();
        QTemporaryDir dir;
        qxOption.SaveBeforeSrc = true;
        qxOption.SaveBeforeSrcDir = dir.path() + QLatin1Char('/');
        TfrmTable *w = open(QStringLiteral("app"), QStringLiteral("bin"));
        QVERIFY(w);
        w->window()->show();
        w->show();
        TqxStringGrid *g = w->grdColumn;
        type(g, 6, 3, QStringLiteral("sの説明"));
        QVERIFY(w->Modified());
        {
            const qxtest::FileSizeLimit full(limit);
            QWidget *button = w->tolMain->widgetForAction(w->actCompile);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        qxOption.SaveBeforeSrc = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(asked.filter(QStringLiteral("ファイルに書き込めません")).size() == 1, qPrintable(asked.join(QLatin1Char('|'))));
        QCOMPARE(outside(QStringLiteral("SELECT coalesce(col_description('app.bin'::regclass, 3), '<none>')")),
                 QStringLiteral("<none>"));
        QStringList left;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            left << it.next();
        QCOMPARE(left, QStringList());
        w->SetModified(false);
        w->close();
    }
};

QX_TEST_MAIN(TestTableWindow)
#include "tst_table.moc"
