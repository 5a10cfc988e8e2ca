#include "../datatoolstest.h"
#include "qxclick.h"

#include "datatools/datagen/datagen_prm.h"
#include "datatools/datagen/fdatagen.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "editors/table/ftable.h"

#include <QComboBox>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

// The generator window driven the user's way: counts and rules typed and
// chosen with the keyboard and the mouse, runs started with the tool
// buttons and their questions answered; the rows read back by a second
// connection.
class TestDataGenWindow : public QObject
{
    Q_OBJECT

    QString db;
    TfrmMain *main = nullptr;
    TfrmObject *session = nullptr;
    QList<qxui::DialogRequest> asked;

    // A value read by a second connection.
    QString other(const QString &sql) { return dttest::value(db, sql); }
    // Answers every question Yes, keeping what was asked.
    qxui::Dialogs::Responder yesToAll()
    {
        return [this](const qxui::DialogRequest &r) {
            asked << r;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        };
    }

    std::unique_ptr<TfrmDataGenerate> open(const QString &table)
    {
        auto w = std::make_unique<TfrmDataGenerate>(session, QStringLiteral("app"), table);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }
    static void click(QToolBar *bar, QAction *a)
    {
        QWidget *b = bar->widgetForAction(a);
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Clicks the column's line in the column list.
    static void pickColumn(TfrmDataGenerate *w, const QString &name)
    {
        const QList<QTreeWidgetItem *> items = w->lstColumn->findItems(name, Qt::MatchExactly, 0);
        QCOMPARE(items.size(), 1);
        QVERIFY(qxtest::clickItem(w->lstColumn, items.first()));
        QCOMPARE(w->lstColumn->selectedItems().value(0), items.first());
    }
    // Moves the rule combo to `rule` with the arrow keys.
    static void chooseRule(TfrmDataGenerate *w, const QString &rule)
    {
        QComboBox *c = w->cmbSetType;
        const int target = c->findText(rule);
        QVERIFY2(target >= 0, qPrintable(rule));
        c->setFocus();
        while (c->currentIndex() != target) {
            const int before = c->currentIndex();
            QTest::keyClick(c, c->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
            QVERIFY(c->currentIndex() != before);
        }
    }
    // Starts the run with its button and presses Esc once the window has
    // kept painting for a while (its timer fired ten times); the run must
    // end stopped, with its messages in the log, and leave the session
    // usable outside a block (cancelled, not given up).
    void runThenEsc(TfrmDataGenerate *w, QStringList &log)
    {
        int ticks = 0, ticksAtEsc = -1;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(20);
        QTimer esc;
        connect(&esc, &QTimer::timeout, this, [&] {
            if (ticksAtEsc >= 0 || ticks < 10)
                return;
            ticksAtEsc = ticks;
            QTest::keyClick(w, Qt::Key_Escape);
        });
        esc.start(50);
        qxui::ScopedResponder yes(yesToAll());
        click(w->tolMain, w->btnExec);
        tick.stop();
        esc.stop();
        log = w->txtLog->toPlainText().split(QLatin1Char('\n'));
        QVERIFY2(ticksAtEsc >= 10, qPrintable(QString::number(ticksAtEsc)));
        QVERIFY2(log.contains(QStringLiteral("処理を中断しました。")), qPrintable(log.join(QLatin1Char('|'))));
        QCOMPARE(log.last(), QStringLiteral("データ作成処理が終了しました。"));
        QVERIFY(!session->dbsMain.lost());
        QVERIFY(!session->dbsMain.inTransaction());
    }
    static QString ruleOf(TfrmDataGenerate *w, const QString &column, int field)
    {
        const QList<QTreeWidgetItem *> items = w->lstColumn->findItems(column, Qt::MatchExactly, 0);
        return items.isEmpty() ? QString() : items.first()->text(field);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmTable::Register();
        TfrmDataGenerate::Register();
        db = qxtest::createDatabase(QStringLiteral("datagenwin"));
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA app;"
            "CREATE TABLE app.item (id int PRIMARY KEY, name varchar(10) NOT NULL, note text, qty int DEFAULT 0, made date);"
            "CREATE TABLE app.emp (id int PRIMARY KEY, name varchar(10) NOT NULL, note text);"
            "INSERT INTO app.emp VALUES (1, 'a', 'n1'), (2, 'b', 'n2'), (3, 'c', 'n3');"
            "CREATE TABLE app.parent (pid int PRIMARY KEY, label text);"
            "INSERT INTO app.parent VALUES (10, 'x'), (20, 'y'), (30, 'z');"
            "CREATE TABLE app.kid (pid int REFERENCES app.parent, seq int, PRIMARY KEY (pid, seq));"
            "CREATE TABLE app.par8 (\" id\" int PRIMARY KEY, id int);"
            "INSERT INTO app.par8 VALUES (7, 70), (8, 80);"
            "CREATE TABLE app.kid8 (pid int NOT NULL REFERENCES app.par8, seq int, PRIMARY KEY (pid, seq));"
            "CREATE TABLE app.\"\"\"q\"\"\" (id int PRIMARY KEY, v varchar(5));"
            "CREATE TABLE app.q (id int PRIMARY KEY, v varchar(5));"
            "CREATE TABLE app.fixed (id int PRIMARY KEY, v text);"
            "CREATE TABLE app.victim2 (x int);"
            "CREATE TABLE app.locked (id int PRIMARY KEY, v text);"
            "CREATE TABLE app.many (id int PRIMARY KEY, v varchar(20));"
            "CREATE TABLE app.small (id int PRIMARY KEY, s smallint NOT NULL, t text);"
            "CREATE TABLE app.pair2 (a int, b int, PRIMARY KEY (a, b));"
            "CREATE TABLE app.tpl (id int PRIMARY KEY, v text);"
            "CREATE TABLE app.stock (id int PRIMARY KEY, pid int NOT NULL REFERENCES app.parent, qty int NOT NULL, note text);"
            "INSERT INTO app.stock VALUES (1, 10, 5, 'n1'), (2, 20, 6, 'n2'), (3, 30, 7, 'n3');"
            "CREATE TABLE app.child2 (id int PRIMARY KEY, a int NOT NULL, b int NOT NULL CHECK (b <> -1), "
            " FOREIGN KEY (a, b) REFERENCES app.pair2);"
            "CREATE SCHEMA \" \"; CREATE TABLE \" \".t9 (pid int); CREATE TABLE \" \".\" \" (pid int);"));
        main = new TfrmMain;
        main->show();
        const qxtest::ServerParams p = qxtest::server();
        session = new TfrmObject(main, p.host, p.port, db, QStringLiteral("app"), p.user, p.password);
        qxOption.DataGenCommit = 50;
    }
    void cleanupTestCase()
    {
        delete main;
        qxsubFinalize();
    }
    void init()
    {
        asked.clear();
    }

    // The table window's generate command opens the generator for its table.
    void openFromTableWindow()
    {
        auto *t = static_cast<TfrmTable *>(session->OpenObject(ObjectKind::Table, QStringLiteral("app"), QStringLiteral("item"), omDefine,
                                                               false, 0, 0, QString()));
        QVERIFY(t);
        QString opened;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            if (auto *g = qobject_cast<TfrmDataGenerate *>(r.dialog))
                opened = g->txtSchema->text() + QLatin1Char('.') + g->txtName->text() + QLatin1Char('/')
                         + QString::number(g->ColParams().size());
            a.result = QDialog::Rejected;
            a.button = QMessageBox::No;
            return a;
        });
        click(t->tolMain, t->actDataGenerate);
        QCOMPARE(opened, QStringLiteral("app.item/5"));
        t->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // At the size it first opens with, the column list shows a dozen
    // columns' lines, not three.
    void defaultSize()
    {
        qxui::ScopedResponder no([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::No;
            return a;
        });
        auto w = open(QStringLiteral("item"));
        QVERIFY(w);
        const int line = w->lstColumn->visualItemRect(w->lstColumn->topLevelItem(0)).height();
        QVERIFY(line > 0);
        QVERIFY2(w->lstColumn->viewport()->height() >= 12 * line,
                 qPrintable(QStringLiteral("%1 px for lines of %2 px").arg(w->lstColumn->viewport()->height()).arg(line)));
    }

    // Normal mode: the count typed, the run answered; default rules fill the
    // table in batches, then a test run of another rule leaves the table
    // as it was and shows at most 100 rows, and the rules come back from the
    // settings file in the next window.
    void normalRunAndTest()
    {
        QFile::remove(DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("item")));
        auto w = open(QStringLiteral("item"));
        QVERIFY(w);
        w->Random.Seed(11);
        QCOMPARE(ruleOf(w.get(), QStringLiteral("id"), 3), QStringLiteral("連番"));
        QCOMPARE(ruleOf(w.get(), QStringLiteral("qty"), 3), QStringLiteral("固定値"));
        QCOMPARE(ruleOf(w.get(), QStringLiteral("qty"), 4), QStringLiteral("0"));
        QCOMPARE(ruleOf(w.get(), QStringLiteral("made"), 3), QStringLiteral("未指定"));

        QTest::keyClicks(w->txtCount, QStringLiteral("120"));
        qxui::ScopedResponder yes(yesToAll());
        click(w->tolMain, w->btnExec);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, QStringLiteral("データを生成します。よろしいですか？"));
        const QStringList log = w->txtLog->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(log, (QStringList{"SQL 文の生成中...", "データ生成開始", "50 件のデータを確定", "100 件のデータを確定",
                                   "120 件のデータを確定", "", "データ作成処理が終了しました。"}));
        QCOMPARE(other(QStringLiteral("SELECT count(*) || ' ' || min(id) || ' ' || max(id) || ' ' || sum(qty) || ' ' || "
                                      "count(made) || ' ' || bool_and(length(name) BETWEEN 1 AND 10) FROM app.item")),
                 QStringLiteral("120 1 120 0 0 true"));
        QVERIFY(QFile::exists(DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("item"))));

        // the note gets a fixed value, typed into the memo
        w->pagMain->setCurrentWidget(w->tabOption);
        pickColumn(w.get(), QStringLiteral("note"));
        chooseRule(w.get(), QStringLiteral("固定値"));
        QCOMPARE(w->pagSetType->currentWidget(), w->tabVar);
        QTest::keyClicks(w->txtVar, QStringLiteral("'memo',"));
        QCOMPARE(ruleOf(w.get(), QStringLiteral("note"), 4), QStringLiteral("'memo'"));

        // a test of 500 rows shows 100 and writes nothing; the rows are
        // tried on the table itself, so the ids start past its rows
        pickColumn(w.get(), QStringLiteral("id"));
        dttest::typeInto(w->txtNumFrom, QStringLiteral("1000"));
        w->txtCount->selectAll();
        QTest::keyClicks(w->txtCount, QStringLiteral("500"));
        asked.clear();
        click(w->tolMain, w->btnTest);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().text.startsWith(QStringLiteral("データ生成のテストを行い")));
        QCOMPARE(w->pagMain->currentWidget(), w->tabResult);
        QVERIFY(w->fraData->isVisible());
        QCOMPARE(w->fraData->qryData()->recordCount(), 100);
        QCOMPARE(w->fraData->qryData()->fieldByName(QStringLiteral("note")).asString(), QStringLiteral("memo"));
        QCOMPARE(other(QStringLiteral("SELECT count(*) || ' ' || count(note = 'memo' OR NULL) FROM app.item")),
                 QStringLiteral("120 0"));
        pg::Query temp(&session->dbsMain);
        temp.setSQL(QStringLiteral("SELECT count(*) FROM pg_class WHERE relpersistence = 't' AND relkind = 'r'"));
        temp.open();
        QCOMPARE(temp.fields(0).asInteger(), 0);
        temp.close();
        w.reset();

        // the next window offers the settings and takes them
        asked.clear();
        auto again = open(QStringLiteral("item"));
        QVERIFY(again);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, QStringLiteral("前回の設定値を読み込みますか？"));
        QCOMPARE(ruleOf(again.get(), QStringLiteral("note"), 3), QStringLiteral("固定値"));
        QCOMPARE(ruleOf(again.get(), QStringLiteral("note"), 4), QStringLiteral("'memo'"));
        QCOMPARE(again->txtCount->text(), QStringLiteral("500"));
        QVERIFY(again->lstColumn->topLevelItem(0)->isSelected());
    }

    // Parent mode: the single-column foreign key chooses the mode and the
    // parent; two children per parent row, the sequence restarting at each.
    void parentRun()
    {
        auto w = open(QStringLiteral("kid"));
        QVERIFY(w);
        QVERIFY(w->rdoParent->isChecked());
        QCOMPARE(PickedName(w->cmbMastTable), QStringLiteral("parent"));
        QCOMPARE(ruleOf(w.get(), QStringLiteral("pid"), 3), QStringLiteral("親テーブル値"));
        QTest::keyClicks(w->txtCountFrom, QStringLiteral("2"));
        QTest::keyClicks(w->txtCountTo, QStringLiteral("2"));
        qxui::ScopedResponder yes(yesToAll());
        click(w->tolMain, w->btnExec);
        QCOMPARE(other(QStringLiteral("SELECT string_agg(pid || ':' || seq, ',' ORDER BY pid, seq) FROM app.kid")),
                 QStringLiteral("10:1,10:2,20:1,20:2,30:1,30:2"));
    }

    // Parent mode with the parent's key column named " id" (beside a column
    // id): the test run and the run give every child the parent row's
    // value of that column.
    void parentColumnWithBlank()
    {
        auto w = open(QStringLiteral("kid8"));
        QVERIFY(w);
        QVERIFY(w->rdoParent->isChecked());
        QCOMPARE(PickedName(w->cmbMastTable), QStringLiteral("par8"));
        QCOMPARE(ruleOf(w.get(), QStringLiteral("pid"), 3), QStringLiteral("親テーブル値"));
        pickColumn(w.get(), QStringLiteral("pid"));
        QCOMPARE(PickedName(w->cmbColumn), QStringLiteral(" id"));
        QTest::keyClicks(w->txtCountFrom, QStringLiteral("2"));
        QTest::keyClicks(w->txtCountTo, QStringLiteral("2"));
        qxui::ScopedResponder yes(yesToAll());
        click(w->tolMain, w->btnTest);
        QVERIFY(w->fraData->isVisible());
        QCOMPARE(w->fraData->qryData()->recordCount(), 4);
        QStringList shown;
        pg::Query *q = w->fraData->qryData();
        for (q->first(); !q->eof(); q->next())
            shown << q->fieldByName(QStringLiteral("pid")).asString();
        shown.sort();
        QCOMPARE(shown, (QStringList{"7", "7", "8", "8"}));
        click(w->tolMain, w->btnExec);
        QCOMPARE(other(QStringLiteral("SELECT string_agg(pid || ':' || seq, ',' ORDER BY pid, seq) FROM app.kid8")),
                 QStringLiteral("7:1,7:2,8:1,8:2"));
    }

    // A parent table in a schema named by one blank: picked from the parent
    // schema box, the schema lists its tables (none before: a name of
    // blanks counted as no schema).
    void parentInBlankSchema()
    {
        // the settings an earlier run kept are not taken
        qxui::ScopedResponder no([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::No;
            return a;
        });
        auto w = open(QStringLiteral("kid"));
        QVERIFY(w);
        QVERIFY(w->rdoParent->isChecked());
        QVERIFY(qxtest::pickShown(w->cmbMastOwner, QStringLiteral("\" \"")));
        QStringList entries;
        QVERIFY(qxtest::pickShown(w->cmbMastTable, QStringLiteral("t9"), &entries));
        QCOMPARE(entries, (QStringList{"\" \"", "t9"}));
    }

    // Update mode: masking one column of the rows the condition selects;
    // the other rows and columns stay as they were.
    void updateRun()
    {
        auto w = open(QStringLiteral("emp"));
        QVERIFY(w);
        QTest::mouseClick(w->rdoUpdate, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->rdoUpdate->height() / 2));
        QVERIFY(w->rdoUpdate->isChecked());
        QTest::keyClicks(w->txtWhere, QStringLiteral("id <= 2"));
        pickColumn(w.get(), QStringLiteral("name"));
        chooseRule(w.get(), QStringLiteral("固定値"));
        QTest::keyClicks(w->txtVar, QStringLiteral("'*****'"));
        pickColumn(w.get(), QStringLiteral("note"));
        chooseRule(w.get(), QStringLiteral("未指定"));
        qxui::ScopedResponder yes(yesToAll());
        click(w->tolMain, w->btnExec);
        QCOMPARE(asked.last().text, QStringLiteral("データを更新します。よろしいですか？"));
        QCOMPARE(other(QStringLiteral("SELECT string_agg(id || name || note, ',' ORDER BY id) FROM app.emp")),
                 QStringLiteral("1*****n1,2*****n2,3cn3"));

        // a WHERE text that does not hold changes nothing and says so
        asked.clear();
        w->pagMain->setCurrentWidget(w->tabOption);
        QTest::keyClicks(w->txtWhere, QStringLiteral(" AND nosuch = 1"));
        click(w->tolMain, w->btnExec);
        QCOMPARE(asked.last().text, QStringLiteral("エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。"));
        QCOMPARE(other(QStringLiteral("SELECT string_agg(id || name || note, ',' ORDER BY id) FROM app.emp")),
                 QStringLiteral("1*****n1,2*****n2,3cn3"));
    }

    // Masking one column of a table whose other columns are NOT NULL, one of
    // them a foreign key that opened the window in the parent mode: in the
    // update mode every column can be left unspecified, the parent value
    // goes with the parent mode, and only the masked column changes.
    void updateLeavesUnmaskedColumns()
    {
        QFile::remove(DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("stock")));
        auto w = open(QStringLiteral("stock"));
        QVERIFY(w);
        QVERIFY(w->rdoParent->isChecked());
        QCOMPARE(ruleOf(w.get(), QStringLiteral("pid"), 3), QStringLiteral("親テーブル値"));
        QTest::mouseClick(w->rdoUpdate, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->rdoUpdate->height() / 2));
        QVERIFY(w->rdoUpdate->isChecked());
        QCOMPARE(ruleOf(w.get(), QStringLiteral("pid"), 3), QString());
        QTest::keyClicks(w->txtWhere, QStringLiteral("id <= 2"));
        pickColumn(w.get(), QStringLiteral("qty"));
        chooseRule(w.get(), QStringLiteral("未指定"));
        pickColumn(w.get(), QStringLiteral("note"));
        chooseRule(w.get(), QStringLiteral("固定値"));
        QTest::keyClicks(w->txtVar, QStringLiteral("'*****'"));
        QCOMPARE(ruleOf(w.get(), QStringLiteral("qty"), 3), QStringLiteral("未指定"));
        qxui::ScopedResponder yes(yesToAll());
        click(w->tolMain, w->btnExec);
        QCOMPARE(asked.last().text, QStringLiteral("データを更新します。よろしいですか？"));
        const QStringList log = w->txtLog->toPlainText().split(QLatin1Char('\n'));
        QVERIFY2(log.contains(QStringLiteral("2 件のデータを確定")), qPrintable(log.join(QLatin1Char('|'))));
        QCOMPARE(other(QStringLiteral("SELECT string_agg(concat_ws('|', id, pid, qty, note), ',' ORDER BY id) FROM app.stock")),
                 QStringLiteral("1|10|5|*****,2|20|6|*****,3|30|7|n3"));

        // the same rules tried on a copy: the copy's rows show the other
        // columns as the table has them
        asked.clear();
        w->pagMain->setCurrentWidget(w->tabOption);
        pickColumn(w.get(), QStringLiteral("note"));
        w->txtVar->setFocus();
        QTest::keyClick(w->txtVar, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtVar, QStringLiteral("'#'"));
        click(w->tolMain, w->btnTest);
        QCOMPARE(asked.size(), 1);
        pg::Query *shown = w->fraData->qryData();
        QCOMPARE(shown->recordCount(), 3);
        QStringList rows;
        for (shown->first(); !shown->eof(); shown->next())
            rows << QStringList{shown->fieldByName(QStringLiteral("id")).asString(), shown->fieldByName(QStringLiteral("pid")).asString(),
                                shown->fieldByName(QStringLiteral("qty")).asString(), shown->fieldByName(QStringLiteral("note")).asString()}
                        .join(QLatin1Char('|'));
        rows.sort();
        QCOMPARE(rows, (QStringList{"1|10|5|#", "2|20|6|#", "3|30|7|n3"}));
        QCOMPARE(other(QStringLiteral("SELECT string_agg(concat_ws('|', id, pid, qty, note), ',' ORDER BY id) FROM app.stock")),
                 QStringLiteral("1|10|5|*****,2|20|6|*****,3|30|7|n3"));
    }

    // Rows that fail (keys the table already has): the question comes once,
    // its box ignores the later failures, the good rows are written and
    // counted; inside the user's open block they stay the user's to commit.
    void failingRows_data()
    {
        QTest::addColumn<bool>("userBlock");
        QTest::newRow("auto-commit") << false;
        QTest::newRow("user's block") << true;
    }
    void failingRows()
    {
        QFETCH(bool, userBlock);
        qxtest::execOn(db, QStringLiteral("DELETE FROM app.emp WHERE id > 3"));
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            asked << r;
            qxui::DialogAnswer a;
            a.button = r.text.startsWith(QStringLiteral("前回")) ? QMessageBox::No : QMessageBox::Yes;
            if (r.kind == qxui::DialogKind::CheckMessage)
                a.checkStates = {true};
            return a;
        });
        auto w = open(QStringLiteral("emp"));
        QVERIFY(w);
        if (userBlock) {
            // the user's own pending work, which the run must leave alone
            session->dbsMain.execute(QStringLiteral("BEGIN"));
            session->dbsMain.execute(QStringLiteral("INSERT INTO app.emp VALUES (100, 'mine', NULL)"));
        }
        // a fixed value: the check tries it without ending the user's block
        pickColumn(w.get(), QStringLiteral("name"));
        chooseRule(w.get(), QStringLiteral("固定値"));
        QTest::keyClicks(w->txtVar, QStringLiteral("upper('x')"));
        QTest::keyClicks(w->txtCount, QStringLiteral("5"));
        asked.clear();
        click(w->tolMain, w->btnExec);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(1).kind, qxui::DialogKind::CheckMessage);
        QCOMPARE(asked.at(1).text, QStringLiteral("データ生成中にエラーが発生しました。\r\n処理を継続しますか？"));
        QCOMPARE(asked.at(1).checkItems, QStringList{"以降のエラーを無視する"});
        const QStringList log = w->txtLog->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^値: \\(\\d, "))).size(), 3);
        QVERIFY(log.filter(QStringLiteral("emp_pkey")).size() >= 3);
        QCOMPARE(log.last(), QStringLiteral("データ作成処理が終了しました。"));
        if (!userBlock) {
            QVERIFY(log.contains(QStringLiteral("2 件のデータを確定")));
            QCOMPARE(other(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM app.emp")),
                     QStringLiteral("1,2,3,4,5"));
            QCOMPARE(other(QStringLiteral("SELECT string_agg(name, ',' ORDER BY id) FROM app.emp WHERE id > 3")),
                     QStringLiteral("X,X"));
            return;
        }
        QVERIFY(!log.contains(QStringLiteral("2 件のデータを確定")));
        QVERIFY(session->dbsMain.inTransaction());
        QCOMPARE(other(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM app.emp")),
                 QStringLiteral("1,2,3"));
        pg::Query q(&session->dbsMain);
        q.setSQL(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM app.emp"));
        q.open();
        QCOMPARE(q.fields(0).asString(), QStringLiteral("1,2,3,4,5,100"));
        q.close();
        session->dbsMain.execute(QStringLiteral("ROLLBACK"));
        QCOMPARE(other(QStringLiteral("SELECT count(*) FROM app.emp")), QStringLiteral("3"));
    }

    // A table whose name looks like a quoted name: the rows of the run and
    // of the test go to that table, never to the one the quotes would name.
    void quotedTableName()
    {
        QFile::remove(DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("\"q\"")));
        auto w = open(QStringLiteral("\"q\""));
        QVERIFY(w);
        QCOMPARE(w->ColParams().size(), 2);
        QTest::keyClicks(w->txtCount, QStringLiteral("3"));
        qxui::ScopedResponder yes(yesToAll());
        click(w->tolMain, w->btnExec);
        QCOMPARE(other(QStringLiteral("SELECT (SELECT count(*) FROM app.\"\"\"q\"\"\") || '/' || (SELECT count(*) FROM app.q)")),
                 QStringLiteral("3/0"));
        // the test tries its rows on the table itself: keys 1 to 3 are
        // taken in "q" (and free in q)
        w->pagMain->setCurrentWidget(w->tabOption);
        asked.clear();
        click(w->tolMain, w->btnTest);
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(1).text.contains(QStringLiteral("\"q\"_pkey")), qPrintable(asked.at(1).text));
        QCOMPARE(other(QStringLiteral("SELECT (SELECT count(*) FROM app.\"\"\"q\"\"\") || '/' || (SELECT count(*) FROM app.q)")),
                 QStringLiteral("3/0"));
    }

    // A fixed value that is more than one expression is refused with its
    // message and never reaches the server: the user's open block keeps its
    // pending row, nothing is committed or dropped. Answered No, nothing is
    // tried at all.
    void fixedValueOneExpression_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("agree");
        const QString commit = QStringLiteral("'a'; COMMIT; SELECT 1");
        const QString drop = QStringLiteral("'a'; COMMIT; DROP TABLE app.victim2; SELECT 'a'");
        QTest::newRow("commit, Yes") << commit << true;
        QTest::newRow("commit, No") << commit << false;
        QTest::newRow("drop, Yes") << drop << true;
        QTest::newRow("drop, No") << drop << false;
        QTest::newRow("closing parenthesis") << QStringLiteral("'a') , ('b'") << true;
    }
    void fixedValueOneExpression()
    {
        QFETCH(QString, value);
        QFETCH(bool, agree);
        QFile::remove(DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("fixed")));
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            asked << r;
            qxui::DialogAnswer a;
            a.button = agree ? QMessageBox::Yes : QMessageBox::No;
            return a;
        });
        auto w = open(QStringLiteral("fixed"));
        QVERIFY(w);
        session->dbsMain.execute(QStringLiteral("BEGIN"));
        session->dbsMain.execute(QStringLiteral("INSERT INTO app.fixed VALUES (100, 'mine')"));
        pickColumn(w.get(), QStringLiteral("v"));
        chooseRule(w.get(), QStringLiteral("固定値"));
        QTest::keyClicks(w->txtVar, value);
        QTest::keyClicks(w->txtCount, QStringLiteral("2"));
        asked.clear();
        click(w->tolMain, w->btnExec);
        QCOMPARE(asked.value(0).text, QStringLiteral("データを生成します。よろしいですか？"));
        if (agree) {
            QCOMPARE(asked.size(), 2);
            QCOMPARE(asked.at(1).text, QStringLiteral("固定値として設定された値が無効です。\r\n一つの式ではありません。"));
        } else {
            QCOMPARE(asked.size(), 1);
        }
        QVERIFY(session->dbsMain.inTransaction());
        QCOMPARE(other(QStringLiteral("SELECT count(*) || '/' || (to_regclass('app.victim2') IS NOT NULL) FROM app.fixed")),
                 QStringLiteral("0/true"));
        pg::Query q(&session->dbsMain);
        q.setSQL(QStringLiteral("SELECT string_agg(id || v, ',') FROM app.fixed"));
        q.open();
        QCOMPARE(q.fields(0).asString(), QStringLiteral("100mine"));
        q.close();
        session->dbsMain.execute(QStringLiteral("ROLLBACK"));
    }

    // A run that waits on a table another session has locked: the window
    // keeps painting (its timers fire), and Esc cancels the wait on the
    // server, stops the run with its message and leaves the session usable.
    void lockedTableEsc()
    {
        QFile::remove(DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("locked")));
        pg::Connection locker;
        const qxtest::ServerParams p = qxtest::server();
        locker.setParam(QStringLiteral("Server"), p.host);
        locker.setParam(QStringLiteral("Port"), p.port);
        locker.setParam(QStringLiteral("Database"), db);
        locker.setParam(QStringLiteral("User_Name"), p.user);
        locker.setParam(QStringLiteral("Password"), p.password);
        locker.connect();
        locker.execute(QStringLiteral("BEGIN"));
        locker.execute(QStringLiteral("LOCK TABLE app.locked IN ACCESS EXCLUSIVE MODE"));
        auto w = open(QStringLiteral("locked"));
        QVERIFY(w);
        QTest::keyClicks(w->txtCount, QStringLiteral("10"));
        // Esc once the run has been waiting on the lock for a while: the
        // server shows the run's statement waiting
        QStringList log;
        runThenEsc(w.get(), log);
        if (QTest::currentTestFailed())
            return;
        locker.execute(QStringLiteral("ROLLBACK"));
        locker.disconnect();
        QCOMPARE(other(QStringLiteral("SELECT count(*) FROM app.locked")), QStringLiteral("0"));
    }

    // A long run, its rows made on a thread of their own while others are
    // sent: the window keeps painting, and Esc stops it with its message.
    // The batches committed before stay, the open one is rolled back, and
    // the session is left usable outside a block.
    void longRunEsc_data()
    {
        QTest::addColumn<int>("every");
        QTest::newRow("batches of 50") << 50;
        QTest::newRow("one batch") << 0;
    }
    void longRunEsc()
    {
        QFETCH(int, every);
        qxtest::execOn(db, QStringLiteral("TRUNCATE app.many"));
        QFile::remove(DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("many")));
        auto w = open(QStringLiteral("many"));
        QVERIFY(w);
        QCOMPARE(ruleOf(w.get(), QStringLiteral("id"), 3), QStringLiteral("連番"));
        QTest::keyClicks(w->txtCount, QStringLiteral("50000000"));
        const int kept = qxOption.DataGenCommit;
        qxOption.DataGenCommit = every;
        QStringList log;
        runThenEsc(w.get(), log);
        qxOption.DataGenCommit = kept;
        if (QTest::currentTestFailed())
            return;
        // what stays is what the log says was committed
        QString committed = QStringLiteral("0");
        for (const QString &l : log)
            if (l.endsWith(QStringLiteral(" 件のデータを確定")))
                committed = l.section(QLatin1Char(' '), 0, 0);
        if (every == 0)
            QCOMPARE(committed, QStringLiteral("0"));
        else
            QVERIFY2(committed.toInt() > 0, qPrintable(log.join(QLatin1Char('|'))));
        QCOMPARE(other(QStringLiteral("SELECT count(*) || ' ' || coalesce(max(id), 0) FROM app.many")),
                 committed + QLatin1Char(' ') + committed);
    }

    // Default ranges follow the column type, and a NULL ratio on a text
    // column gives empty texts: a smallint column fills without a failed row.
    void smallintAndNullRatio()
    {
        QFile::remove(DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("small")));
        auto w = open(QStringLiteral("small"));
        QVERIFY(w);
        QCOMPARE(ruleOf(w.get(), QStringLiteral("s"), 3), QStringLiteral("乱数値(数値)"));
        pickColumn(w.get(), QStringLiteral("t"));
        QVERIFY(w->txtNull->isEnabled());
        dttest::typeInto(w->txtNull, QStringLiteral("100"));
        QVERIFY(ruleOf(w.get(), QStringLiteral("t"), 4).endsWith(QStringLiteral(" NULL100%")));
        QTest::keyClicks(w->txtCount, QStringLiteral("300"));
        qxui::ScopedResponder yes(yesToAll());
        click(w->tolMain, w->btnExec);
        QCOMPARE(asked.size(), 1);   // the question only: no failed row
        QVERIFY(w->txtLog->toPlainText().contains(QStringLiteral("300 件のデータを確定")));
        QCOMPARE(other(QStringLiteral("SELECT count(*) || ' ' || count(*) FILTER (WHERE t = '') || ' ' || count(t) || ' ' "
                                      "|| (min(s) >= 0) FROM app.small")),
                 QStringLiteral("300 300 300 true"));
    }

    // The test run checks what the table checks: a foreign key to another
    // table refuses the rows the real run would have refused.
    void testRunForeignKey()
    {
        QFile::remove(DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("child2")));
        auto w = open(QStringLiteral("child2"));
        QVERIFY(w);
        QVERIFY(w->rdoNormal->isChecked());
        QTest::keyClicks(w->txtCount, QStringLiteral("5"));
        qxui::ScopedResponder yes(yesToAll());
        asked.clear();
        click(w->tolMain, w->btnTest);
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(1).text.contains(QStringLiteral("pair2")), qPrintable(asked.at(1).text));
        QVERIFY(!w->fraData->qryData()->active() || w->fraData->qryData()->recordCount() == 0);
        QCOMPARE(other(QStringLiteral("SELECT count(*) FROM app.child2")), QStringLiteral("0"));
    }

    // A settings file that is not good says what is wrong with which file,
    // and the window takes the default rules instead.
    void badSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\"?>\n<QXDOC QXDOC-VERSION=\"2\">\n<DATAGEN MODE=\"2\"");
        QTest::newRow("version 3") << QByteArray("<QXDOC QXDOC-VERSION=\"3\"><DATAGEN MODE=\"2\"/></QXDOC>");
    }
    void badSettingsFile()
    {
        QFETCH(QByteArray, text);
        const QString path = DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("emp"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        qxui::ScopedResponder yes(yesToAll());
        auto w = open(QStringLiteral("emp"));
        QVERIFY(w);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).text, QStringLiteral("前回の設定値を読み込みますか？"));
        QVERIFY2(asked.at(1).text.contains(QDir::toNativeSeparators(path)), qPrintable(asked.at(1).text));
        QVERIFY(w->rdoNormal->isChecked());
        QCOMPARE(ruleOf(w.get(), QStringLiteral("id"), 3), QStringLiteral("連番"));
    }

    // A template file that is not there, or is there but is no regular file
    // that can be read, stops the run and the test before a row is made,
    // with a message naming the file; a pipe or a device in its place never
    // holds the window.
    void unreadableTemplate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("named pipe") << QStringLiteral("fifo");
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
        QTest::newRow("link to itself") << QStringLiteral("loop");
        QTest::newRow("no read right") << QStringLiteral("mode000");
        QTest::newRow("missing") << QStringLiteral("missing");
    }
    void unreadableTemplate()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("mode000") && ::geteuid() == 0)
            QSKIP("root reads a file without read rights; the link to itself is refused for root as well");
        const QString path = DataGenFolder() + QStringLiteral("tpl, bad.txt");
        const QByteArray native = QFile::encodeName(path);
        auto clear = [&] {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QDir(path).removeRecursively();
            QFile::remove(path);
        };
        clear();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("one\ntwo\n");
        }
        QFile::remove(DataGenSettingsPath(QStringLiteral("app"), QStringLiteral("tpl")));
        auto w = open(QStringLiteral("tpl"));
        QVERIFY(w);
        pickColumn(w.get(), QStringLiteral("v"));
        chooseRule(w.get(), QStringLiteral("テンプレート"));
        QCOMPARE(w->pagSetType->currentWidget(), w->tabTemplate);
        QComboBox *c = w->cmbTemplate1;
        const int at = c->findText(QStringLiteral("tpl, bad"), Qt::MatchFixedString);
        QVERIFY(at > 0);
        c->setFocus();
        while (c->currentIndex() < at)
            QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(ruleOf(w.get(), QStringLiteral("v"), 3), QStringLiteral("テンプレート"));
        QTest::keyClicks(w->txtCount, QStringLiteral("5"));

        // the file is taken away or put in another thing's place
        clear();
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
        } else if (kind == QLatin1String("loop")) {
            QCOMPARE(::symlink(native.constData(), native.constData()), 0);
        } else if (kind == QLatin1String("mode000")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("one\n");
            f.close();
            QVERIFY(QFile::setPermissions(path, {}));
        }
        qxui::ScopedResponder yes(yesToAll());
        for (QAction *button : {w->btnExec, w->btnTest}) {
            asked.clear();
            w->pagMain->setCurrentWidget(w->tabOption);
            click(w->tolMain, button);
            QCOMPARE(asked.size(), 2);
            QCOMPARE(asked.at(1).icon, QMessageBox::Critical);
            QVERIFY2(asked.at(1).text.contains(QStringLiteral("テンプレートファイルを読み込めません。")), qPrintable(asked.at(1).text));
            QVERIFY2(asked.at(1).text.contains(QDir::toNativeSeparators(path)), qPrintable(asked.at(1).text));
            QCOMPARE(other(QStringLiteral("SELECT count(*) FROM app.tpl")), QStringLiteral("0"));
            QVERIFY(!session->dbsMain.inTransaction());
        }
        pg::Query temp(&session->dbsMain);
        temp.setSQL(QStringLiteral("SELECT count(*) FROM pg_class WHERE relpersistence = 't' AND relkind = 'r'"));
        temp.open();
        QCOMPARE(temp.fields(0).asInteger(), 0);
        temp.close();
        w.reset();
        clear();
    }

    // Validation: a run without a count is refused before anything is asked.
    void validation()
    {
        qxui::ScopedResponder ok([&](const qxui::DialogRequest &r) {
            asked << r;
            qxui::DialogAnswer a;
            a.button = QMessageBox::No;   // the settings of the last run are not loaded
            return a;
        });
        auto w = open(QStringLiteral("emp"));
        QVERIFY(w);
        QCOMPARE(asked.size(), 1);
        asked.clear();
        click(w->tolMain, w->btnExec);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, QStringLiteral("作成件数を入力して下さい。"));
        QCOMPARE(w->pagMain->currentWidget(), w->tabOption);
    }
};

QX_TEST_MAIN(TestDataGenWindow)
#include "tst_datagen_window.moc"
