// The captured-SQL window and the table access matrix on a real server
// whose databases keep statement statistics: statements run over another
// connection show up, the search text and role filter them, the reset
// clears this database's statistics only, a statement with $1 reaches the
// SQL window with its parameter in the bind grid and runs with a typed
// value. Everything is driven by keys and clicks on the real widgets; the
// server's side is read back over a second connection.
#include "qxtest.h"
#include "core/options/qxreg.h"
#include "qxwindowcheck.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"
#include "core/options/qxsub_option.h"
#include "../sqltest.h"

#include "../statdialogs.h"

#include "app/wiring/featurewiring.h"
#include "sqltools/sqlcatch/fsqlcatch.h"
#include "sqltools/sqlcatch/fsqlcrud.h"
#include "sqltools/sqlwindow/fsql.h"

#include "sqltools/explan/rexplan.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "data/grid/qxdbgrid_model.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/forms/qxforms.h"
#include "shell/controls/qxgrid.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"
#include "platform/ui/qxdialogs.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"

#include "platform/pg/pgquery.h"

#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

using sqltest::openSession;
using sqltest::readBack;
using sqltest::resultText;
using sqltest::showMain;
using sqltest::typeIntoCell;

// A database whose statement statistics are kept.
QString statDatabase(const QString &prefix)
{
    const QString db = qxtest::createDatabase(prefix);
    qxtest::execOn(db, QStringLiteral("CREATE EXTENSION pg_stat_statements"));
    return db;
}

// The statistics of `db` that hold `part`, read over a second connection.
QStringList capturedOn(const QString &db, const QString &part)
{
    return readBack(db,
                    QStringLiteral("SELECT s.query FROM pg_stat_statements s JOIN pg_database d ON d.oid = s.dbid"
                                   " WHERE d.datname = %1 AND s.query LIKE %2 ORDER BY 1")
                        .arg(QuoteLiteral(db), QuoteLiteral(QLatin1Char('%') + part + QLatin1Char('%'))));
}

QToolButton *toolButton(QWidget *w, const char *name)
{
    return w->findChild<QToolButton *>(QLatin1String(name));
}

// The list as "caption|sub1|sub2..." per row, for the rows whose last
// column holds `part`.
QStringList rowsWith(TqxListView *list, const QString &part)
{
    QStringList out;
    for (int r = 0; r < list->ItemCount(); ++r) {
        const TqxListItem *it = list->Item(r);
        if (!it->SubItems().isEmpty() && it->SubItems().last().contains(part))
            out << (QStringList{it->Caption()} + it->SubItems()).join(QLatin1Char('|'));
    }
    return out;
}

int rowOf(TqxListView *list, const QString &statement)
{
    for (int r = 0; r < list->ItemCount(); ++r)
        if (list->Item(r)->SubItem(TfrmSQLStatBase::kSQLColumn - 1) == statement)
            return r;
    return -1;
}

QModelIndex rowIndex(TqxListView *list, int row)
{
    return list->model()->index(row, 0);
}

void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Shows the main window, logs on to `db` and opens the tool window of
// `action` (the captured-SQL window or the matrix) on that session.
template <class W>
W *openTool(TfrmMain &main, const QString &db, QAction *action)
{
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return nullptr;
    openSession(main, db);
    action->trigger();
    return main.findChild<W *>();
}

} // namespace

class TestSqlCatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qxsubInitialize();
        InstallFormSessionHooks();
        TfrmSQL::Register();
        TfrmSQLCatch::Register();
        TfrmSQLCRUD::Register();
        WireFeatureCommands();
        qxOption.PasteDialog = false;
    }
    void cleanupTestCase() { qxsubFinalize(); }

    void capturedListFilterAndReset();
    void droppedRoleStillShows();
    void roleFilterNamesOneRole();
    void parameterHandedToTheSqlWindow();
    void matrixMarksCheckedTables();
    void matrixShowsTwinTablesApart();
    void withoutTheExtensionToldHow();
    void outputPutsEachStatementOnOneLine();
    void defaultSizeAndExit_data();
    void defaultSizeAndExit();
};

// Statements run over another connection appear with their calls, the
// search text narrows the list, and the reset (Yes pressed on a question
// whose default is No) empties this database's statistics while another
// database keeps its own.
void TestSqlCatch::capturedListFilterAndReset()
{
    QX_REQUIRE_SERVER();
    const QString db = statDatabase(QStringLiteral("catch"));
    const QString other = statDatabase(QStringLiteral("catchother"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE t (a int)"));
    qxtest::execOn(db, QStringLiteral("INSERT INTO t VALUES (5), (5), (6)"));
    for (int i = 0; i < 3; ++i)
        qxtest::execOn(db, QStringLiteral("SELECT count(*) FROM t WHERE a = %1").arg(i));
    qxtest::execOn(db, QStringLiteral("SELECT max(a) FROM t"));
    qxtest::execOn(other, QStringLiteral("SELECT 4711 AS kept_elsewhere"));

    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    openSession(main, db);
    QVERIFY(main.actViewSQLCatch->isEnabled());
    main.actViewSQLCatch->trigger();
    auto *w = main.findChild<TfrmSQLCatch *>();
    QVERIFY(w);
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("SQLキャッチ - ")));
    const qxtest::ServerParams s = qxtest::server();
    QCOMPARE(qxtest::shownText(w->cmbUser), s.user);

    // Three runs of one statement are one row with its placeholder; the
    // time column shows seconds with six decimals.
    const QStringList rows = rowsWith(w->lstStat, QStringLiteral("FROM t WHERE a ="));
    QCOMPARE(rows.size(), 1);
    const QStringList f = rows.first().split(QLatin1Char('|'));
    QCOMPARE(f.at(0), s.user);
    QCOMPARE(f.at(1), db);
    QCOMPARE(f.at(2), QStringLiteral("3"));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d{6}$")).match(f.at(3)).hasMatch(), qPrintable(f.at(3)));
    QCOMPARE(f.at(4), QStringLiteral("3"));
    QCOMPARE(f.at(5), QStringLiteral("SELECT count(*) FROM t WHERE a = $1"));
    QVERIFY(rowsWith(w->lstStat, QStringLiteral("kept_elsewhere")).isEmpty());

    // The search text, typed in any case, narrows the list (Return runs it).
    retype(w->txtFind, QStringLiteral("MAX(A)"));
    QCOMPARE(w->txtFind->text(), QStringLiteral("max(a)"));
    QCOMPARE(w->lstStat->ItemCount(), 1);
    QCOMPARE(w->lstStat->Item(0)->SubItem(4), QStringLiteral("SELECT max(a) FROM t"));

    // Selecting the row shows its statement below the list.
    QVERIFY(qxtest::clickCell(w->lstStat, rowIndex(w->lstStat, 0)));
    QCOMPARE(w->txtQuery->text(), QStringLiteral("SELECT max(a) FROM t"));

    retype(w->txtFind, QString());
    QVERIFY(w->lstStat->ItemCount() >= 2);
    {
        stattest::Answers answers({{stattest::Answer::Yes}, {}});
        QTest::mouseClick(toolButton(w, "btnClear"), Qt::LeftButton);
        QCOMPARE(answers.texts.size(), 2);
        QCOMPARE(answers.texts.at(0), QStringLiteral("pg_stat_statementsの情報をクリアしますか？"));
        QCOMPARE(answers.texts.at(1), QStringLiteral("クリアしました。"));
    }
    QVERIFY(rowsWith(w->lstStat, QStringLiteral("FROM t")).isEmpty());
    QCOMPARE(capturedOn(db, QStringLiteral("FROM t")), QStringList());
    // another database's statistics stay where the server clears one
    // database's alone (from PostgreSQL 12 on); before, it clears them all
    QCOMPARE(capturedOn(other, QStringLiteral("kept_elsewhere")),
             qxtest::serverVersion() >= 120000 ? QStringList{QStringLiteral("SELECT $1 AS kept_elsewhere")}
                                               : QStringList());

    // No on the question keeps everything.
    qxtest::execOn(db, QStringLiteral("SELECT min(a) FROM t"));
    QTest::mouseClick(toolButton(w, "btnReload"), Qt::LeftButton);
    QCOMPARE(rowsWith(w->lstStat, QStringLiteral("min(a)")).size(), 1);
    {
        stattest::Answers answers;
        QTest::mouseClick(toolButton(w, "btnClear"), Qt::LeftButton);
        QCOMPARE(answers.texts.size(), 1);
    }
    QCOMPARE(capturedOn(db, QStringLiteral("min(a)")).size(), 1);
}

// A statement whose role was dropped afterwards stays listed (with no role
// name) under "(全て)"; while the role exists, typing its name lists its
// statements only.
void TestSqlCatch::droppedRoleStillShows()
{
    QX_REQUIRE_SERVER();
    const QString db = statDatabase(QStringLiteral("catchrole"));
    const QString role = db + QStringLiteral("_r");
    qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'pw1'").arg(role));
    qxtest::execOn(db, QStringLiteral("SELECT 1 AS by_me"));
    {
        pg::Connection conn;
        sqltest::connectTo(conn, db, role, QStringLiteral("pw1"));
        conn.execute(QStringLiteral("SELECT 2 AS by_the_role"));
    }

    TfrmMain main;
    auto *w = openTool<TfrmSQLCatch>(main, db, main.actViewSQLCatch);
    QVERIFY(w);
    QLineEdit *roleEdit = qxtest::textEdit(w->cmbUser);
    QVERIFY(roleEdit);
    // The role box turns what is typed to lower case while the name-case
    // option is off.
    const bool was = qxOption.UseLowerName;
    qxOption.UseLowerName = false;
    auto restore = qScopeGuard([was] { qxOption.UseLowerName = was; });
    retype(roleEdit, role.toUpper());
    QCOMPARE(qxtest::shownText(w->cmbUser), role);
    QCOMPARE(rowsWith(w->lstStat, QStringLiteral("by_me")), QStringList());
    QCOMPARE(rowsWith(w->lstStat, QStringLiteral("by_the_role")).size(), 1);

    qxtest::execOn(db, QStringLiteral("DROP ROLE %1").arg(role));
    // Up to the first entry, "(全て)", then Return.
    roleEdit->setFocus();
    for (int i = w->cmbUser->count(); i > 0; --i)
        QTest::keyClick(w->cmbUser, Qt::Key_Up);
    QCOMPARE(qxtest::shownText(w->cmbUser), QStringLiteral("(全て)"));
    QTest::keyClick(roleEdit, Qt::Key_Return);
    const int row = rowOf(w->lstStat, QStringLiteral("SELECT $1 AS by_the_role"));
    QVERIFY(row >= 0);
    QCOMPARE(w->lstStat->Item(row)->Caption(), QString());
    QCOMPARE(w->lstStat->Item(row)->SubItem(0), db);
    QCOMPARE(w->lstStat->Item(row)->SubItem(1), QStringLiteral("1"));
    QCOMPARE(rowsWith(w->lstStat, QStringLiteral("by_me")).size(), 1);
}

// The role filter names one role, its name compared whole and exactly:
// typed t8 lists the statements of t8 alone, not those of T8, " t8" or
// at8; the entry " t8" picked lists its own. A role named "(全て)" is an
// entry of its own below the box's "(全て)", which stands for every role;
// a typed text that names no role is refused.
void TestSqlCatch::roleFilterNamesOneRole()
{
    QX_REQUIRE_SERVER();
    const QString db = statDatabase(QStringLiteral("catchtwin"));
    const QString t8 = db + QStringLiteral("_t8");
    const QStringList roles{t8, db + QStringLiteral("_T8"), QLatin1Char(' ') + t8, QLatin1Char('a') + t8,
                            QStringLiteral("(全て)")};
    auto dropRoles = qScopeGuard([&] {
        for (const QString &r : roles)
            qxtest::execOn(db, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(r));
    });
    // each role runs a statement of its own (the statistics keep the role
    // that ran it)
    for (int i = 0; i < roles.size(); ++i)
        qxtest::execOn(db, QStringLiteral("CREATE ROLE \"%1\" LOGIN; SET ROLE \"%1\"; SELECT %2 AS by_role_%2; RESET ROLE")
                               .arg(roles.at(i))
                               .arg(i));

    TfrmMain main;
    auto *w = openTool<TfrmSQLCatch>(main, db, main.actViewSQLCatch);
    QVERIFY(w);
    QLineEdit *roleEdit = qxtest::textEdit(w->cmbUser);
    QVERIFY(roleEdit);
    const auto byRole = [w] {
        QStringList out;
        for (const QString &row : rowsWith(w->lstStat, QStringLiteral("AS by_role_")))
            out << row.section(QStringLiteral("AS "), -1);
        out.sort();
        return out;
    };

    retype(roleEdit, t8);
    QCOMPARE(byRole(), QStringList{QStringLiteral("by_role_0")});

    QStringList entries;
    QVERIFY(qxtest::pickShown(w->cmbUser, QLatin1Char('"') + roles.at(2) + QLatin1Char('"'), &entries));
    QTest::keyClick(roleEdit, Qt::Key_Return);
    QCOMPARE(byRole(), QStringList{QStringLiteral("by_role_2")});

    // the first "(全て)" is every role, the second the role of that name
    QCOMPARE(entries.first(), QStringLiteral("(全て)"));
    QVERIFY(qxtest::pickShownAt(w->cmbUser, QStringLiteral("(全て)"), 1));
    QTest::keyClick(roleEdit, Qt::Key_Return);
    QCOMPARE(byRole(), QStringList{QStringLiteral("by_role_4")});
    QVERIFY(qxtest::pickShownAt(w->cmbUser, QStringLiteral("(全て)"), 0));
    QTest::keyClick(roleEdit, Qt::Key_Return);
    QCOMPARE(byRole(), (QStringList{QStringLiteral("by_role_0"), QStringLiteral("by_role_1"), QStringLiteral("by_role_2"),
                                    QStringLiteral("by_role_3"), QStringLiteral("by_role_4")}));

    // a typed text that names no role (its quote not closed) is said as
    // such, the list left as it was: it is not read as every role
    retype(roleEdit, t8);
    QCOMPARE(byRole(), QStringList{QStringLiteral("by_role_0")});
    {
        stattest::Answers answers;
        retype(roleEdit, QLatin1Char('"') + t8);
        QCOMPARE(answers.texts, QStringList{QStringLiteral("名前 \"%1 の二重引用符が閉じていません。").arg(t8)});
    }
    QCOMPARE(byRole(), QStringList{QStringLiteral("by_role_0")});
}

// A captured statement with $1, double-clicked, opens a new SQL window in
// plan mode whose bind grid lists the parameter for its value; with the
// value typed the plan shows, and without plan mode the statement runs and
// counts with that value.
void TestSqlCatch::parameterHandedToTheSqlWindow()
{
    QX_REQUIRE_SERVER();
    const QString db = statDatabase(QStringLiteral("catchplan"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE t (a int)"));
    qxtest::execOn(db, QStringLiteral("INSERT INTO t VALUES (5), (5), (6)"));
    qxtest::execOn(db, QStringLiteral("SELECT count(*) FROM t WHERE a = 6"));

    TfrmMain main;
    // the SQL window opened below shows its parameter grid's rows at any font size
    QVERIFY(showMain(main));
    openSession(main, db);
    main.actViewSQLCatch->trigger();
    auto *w = main.findChild<TfrmSQLCatch *>();
    QVERIFY(w);
    const int row = rowOf(w->lstStat, QStringLiteral("SELECT count(*) FROM t WHERE a = $1"));
    QVERIFY(row >= 0);
    // the row where the user sees it: the window laid out, the row in view
    QTRY_VERIFY(w->lstStat->viewport()->isVisible());
    QVERIFY(qxtest::clickCell(w->lstStat, rowIndex(w->lstStat, row)));
    QTRY_VERIFY(w->actPlan->isEnabled());
    // the second press of the double click, and its release
    const QPoint at = qxtest::shownCell(w->lstStat, rowIndex(w->lstStat, row)).center();
    QTest::mouseDClick(w->lstStat->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w->lstStat->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    QTRY_VERIFY(main.findChild<TfrmSQL *>());
    auto *sql = main.findChild<TfrmSQL *>();
    QCOMPARE(sql->txtSQL->text(), QStringLiteral("SELECT count(*) FROM t WHERE a = :p1"));
    QVERIFY(sql->btnExplan->isChecked());
    QVERIFY(sql->grdParam->isVisible());
    QCOMPARE(sql->grdParam->RowCount(), 2);
    QCOMPARE(sql->grdParam->Cells(0, 1), QStringLiteral("p1"));
    QCOMPARE(main.stsMain->PanelText(2), QStringLiteral("バインド変数値を入力して下さい。"));

    typeIntoCell(sql->grdParam, 1, 1, QStringLiteral("5"));
    QTest::mouseClick(toolButton(sql, "btnExec"), Qt::LeftButton);
    QVERIFY(sql->fraExplan->lstPlan->topLevelItemCount() > 0);

    // Out of plan mode the same value counts the rows.
    sql->btnExplan->trigger();
    QVERIFY(!sql->btnExplan->isChecked());
    QTest::mouseClick(toolButton(sql, "btnExec"), Qt::LeftButton);
    QCOMPARE(resultText(sql->fraData), QStringLiteral("2"));
}

// The matrix: with "*" unchecked and one table checked, 表示 lists each
// statement naming that table, marked by its kind; an INSERT ... SELECT
// gives a row for both tables when both are checked.
void TestSqlCatch::matrixMarksCheckedTables()
{
    QX_REQUIRE_SERVER();
    const QString db = statDatabase(QStringLiteral("crud"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE orders (id int); CREATE TABLE log (id int)"));
    qxtest::execOn(db, QStringLiteral("SELECT * FROM orders o WHERE o.id = 1"));
    qxtest::execOn(db, QStringLiteral("INSERT INTO log SELECT * FROM orders WHERE id = 2"));
    qxtest::execOn(db, QStringLiteral("UPDATE log SET id = 3 WHERE id = 4"));

    TfrmMain main;
    auto *w = openTool<TfrmSQLCRUD>(main, db, main.actViewSQLCRUD);
    QVERIFY(w);
    QCOMPARE(qxtest::shownText(w->cmbSchema), QStringLiteral("public"));
    QCOMPARE(w->lstStat->ItemCount(), 0);
    QListWidget *tables = w->lstTable;
    QCOMPARE(tables->count(), 3);
    QCOMPARE(tables->item(0)->text(), QStringLiteral("*"));
    QCOMPARE(tables->item(1)->text(), QStringLiteral("log"));
    QCOMPARE(tables->item(2)->text(), QStringLiteral("orders"));

    // Space on the current item toggles its check box.
    auto toggle = [&](int i) {
        QVERIFY(qxtest::clickItem(tables, tables->item(i)));
        QTest::keyClick(tables, Qt::Key_Space);
    };
    toggle(0);
    QCOMPARE(tables->item(0)->checkState(), Qt::Unchecked);
    {
        stattest::Answers answers;
        QTest::mouseClick(toolButton(w, "btnReload"), Qt::LeftButton);
        QCOMPARE(answers.texts, QStringList{QStringLiteral("対象テーブルを選択して下さい。")});
    }
    toggle(2);
    QCOMPARE(tables->item(2)->checkState(), Qt::Checked);
    QTest::mouseClick(toolButton(w, "btnReload"), Qt::LeftButton);
    QStringList got;
    for (int r = 0; r < w->lstStat->ItemCount(); ++r) {
        const TqxListItem *it = w->lstStat->Item(r);
        if (!it->SubItem(4).contains(QLatin1String("pg_")))
            got << (QStringList{it->Caption()} + it->SubItems()).join(QLatin1Char('|'));
    }
    got.sort();
    QCOMPARE(got, (QStringList{QStringLiteral("orders|*|*|||INSERT INTO log SELECT * FROM orders WHERE id = $1"),
                               QStringLiteral("orders||*|||SELECT * FROM orders o WHERE o.id = $1")}));

    toggle(1);
    QTest::mouseClick(toolButton(w, "btnReload"), Qt::LeftButton);
    QStringList logRows;
    for (int r = 0; r < w->lstStat->ItemCount(); ++r)
        if (w->lstStat->Item(r)->Caption() == QLatin1String("log"))
            logRows << w->lstStat->Item(r)->SubItems().join(QLatin1Char('|'));
    logRows.sort();
    QCOMPARE(logRows, (QStringList{QStringLiteral("*|*|||INSERT INTO log SELECT * FROM orders WHERE id = $1"),
                                   QStringLiteral("||*||UPDATE log SET id = $1 WHERE id = $2")}));
}

// Tables named alike (" t8" and t8): the table list and the matrix's rows
// show the one with the blank in double quotes, so the two read apart.
void TestSqlCatch::matrixShowsTwinTablesApart()
{
    QX_REQUIRE_SERVER();
    const QString db = statDatabase(QStringLiteral("crudtw"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE \" t8\" (id int); CREATE TABLE t8 (id int)"));
    qxtest::execOn(db, QStringLiteral("SELECT * FROM \" t8\" WHERE id = 1"));

    TfrmMain main;
    auto *w = openTool<TfrmSQLCRUD>(main, db, main.actViewSQLCRUD);
    QVERIFY(w);
    const auto shown = qxtest::paintedText;
    QListWidget *tables = w->lstTable;
    QCOMPARE(tables->count(), 3);
    QCOMPARE(shown(tables, tables->model()->index(1, 0)), QStringLiteral("\" t8\""));
    QCOMPARE(shown(tables, tables->model()->index(2, 0)), QStringLiteral("t8"));
    // " t8" alone ticked
    QVERIFY(qxtest::clickItem(tables, tables->item(0)));
    QTest::keyClick(tables, Qt::Key_Space);
    QVERIFY(qxtest::clickItem(tables, tables->item(1)));
    QTest::keyClick(tables, Qt::Key_Space);
    QCOMPARE(tables->item(1)->checkState(), Qt::Checked);
    QTest::mouseClick(toolButton(w, "btnReload"), Qt::LeftButton);
    QStringList rows;
    for (int r = 0; r < w->lstStat->ItemCount(); ++r)
        if (w->lstStat->Item(r)->SubItem(4).contains(QLatin1String("WHERE id")))
            rows << shown(w->lstStat, w->lstStat->model()->index(r, 0));
    QCOMPARE(rows, QStringList{QStringLiteral("\" t8\"")});
}

// Without the extension neither window opens; the message tells how to
// enable it.
void TestSqlCatch::withoutTheExtensionToldHow()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("nocatch"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    openSession(main, db);
    for (QAction *a : {main.actViewSQLCatch, main.actViewSQLCRUD}) {
        stattest::Answers answers;
        a->trigger();
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.first().contains(QStringLiteral("shared_preload_libraries"))
                     && answers.texts.first().contains(QStringLiteral("CREATE EXTENSION pg_stat_statements")),
                 qPrintable(answers.texts.first()));
    }
    QVERIFY(!main.findChild<TfrmSQLCatch *>());
    QVERIFY(!main.findChild<TfrmSQLCRUD *>());
}

// Excel and clipboard output: a title row (Excel only), then one line per
// row with the statement's line breaks turned into blanks.
void TestSqlCatch::outputPutsEachStatementOnOneLine()
{
    QX_REQUIRE_SERVER();
    const QString db = statDatabase(QStringLiteral("catchout"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE t (a int)"));
    qxtest::execOn(db, QStringLiteral("SELECT a\nFROM t\r\nWHERE a > 100"));

    TfrmMain main;
    auto *w = openTool<TfrmSQLCatch>(main, db, main.actViewSQLCatch);
    QVERIFY(w);
    retype(w->txtFind, QStringLiteral("where a >"));
    QCOMPARE(w->lstStat->ItemCount(), 1);
    const QString calls = w->lstStat->Item(0)->SubItem(1);
    const QString seconds = w->lstStat->Item(0)->SubItem(2);
    const QString line = QStringList{qxtest::server().user, db, calls, seconds, QStringLiteral("0"),
                                     QStringLiteral("SELECT a FROM t WHERE a > $1")}
                             .join(QLatin1Char('\t'));

    qxOption.PasteDialog = false;
    qxOption.PasteColumn = 0;
    {
        stattest::Answers answers;
        w->actClip->trigger();
        QCOMPARE(answers.texts, QStringList{QStringLiteral("クリップボードに出力しました。")});
    }
    QCOMPARE(QApplication::clipboard()->text(), line + QStringLiteral("\r\n"));

    // The save dialog proposes the unique name in the Excel folder; the
    // answer names another file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("catch.xlsx"));
    qxOption.ExcelDir = dir.path() + QLatin1Char('/');
    QStringList asked;
    {
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            asked << (r.kind == qxui::DialogKind::SaveFile ? r.fileName : r.text);
            if (r.kind == qxui::DialogKind::SaveFile)
                a.paths = {file};
            return a;
        });
        w->actExcel->trigger();
    }
    QCOMPARE(asked, (QStringList{dir.path() + QStringLiteral("/SQLCATCH.XLSX"), QStringLiteral("ファイルに出力しました。")}));
    QString out;
    QCOMPARE(qxtest::runPython({qgetenv("QX_SOURCE_DIR") + "/tests/sqltools/explan/readxlsx.py", file}, &out), 0);
    const QStringList lines = out.split(QLatin1Char('\n'));
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.at(0), QStringLiteral("ﾕｰｻﾞｰ\tﾃﾞｰﾀﾍﾞｰｽ\t実行回数\t処理時間(秒)\t影響を受けた行\tSQL"));
    QCOMPARE(lines.at(1), line);
}

// Each window opened at its own size shows every command of its tool bar on
// a button of its own beside the database box, draws the statement pane in
// letters of one width, and "終了(&X)" clicked closes it.
void TestSqlCatch::defaultSizeAndExit_data()
{
    QTest::addColumn<bool>("matrix");
    QTest::newRow("captured SQL") << false;
    QTest::newRow("table access matrix") << true;
}

void TestSqlCatch::defaultSizeAndExit()
{
    QX_REQUIRE_SERVER();
    QFETCH(bool, matrix);
    const QString db = statDatabase(QStringLiteral("catchsize"));
    // no size kept from an earlier window
    TqxRegistry().DeleteKey(qxRegistryKey + (matrix ? QStringLiteral("\\GUI\\SQLCRUD") : QStringLiteral("\\GUI\\SQLCATCH")));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    openSession(main, db);
    (matrix ? main.actViewSQLCRUD : main.actViewSQLCatch)->trigger();
    QPointer<TfrmSQLStatBase> w = matrix ? static_cast<TfrmSQLStatBase *>(main.findChild<TfrmSQLCRUD *>())
                                         : main.findChild<TfrmSQLCatch *>();
    QVERIFY(w);
    QCOMPARE(w->size(), QSize(960, 600));
    QCOMPARE(w->tolMain->actions().size(), 4);
    QCOMPARE(qxtest::hiddenCommands(w->tolMain), QStringList());
    QVERIFY(w->cmbDBName->isVisible());
    QCOMPARE(qxtest::unevenStyles(w->txtQuery), QStringList());

    QTest::mouseClick(w->tolMain->widgetForAction(w->actExit), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
}

QX_TEST_MAIN(TestSqlCatch)
#include "tst_sqlcatch.moc"
