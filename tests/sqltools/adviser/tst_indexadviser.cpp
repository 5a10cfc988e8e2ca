// The index adviser on a real server, driven by keys and clicks: the
// statement typed, the limit typed, 解析 clicked, the two trees read; the
// trial clicked on a proposal with its questions answered by keys while the
// session holds an open block with an uncommitted row, and what the server
// holds afterwards read back over a second connection.
#include "qxtest.h"
#include "qxclick.h"
#include "../sqltest.h"

#include "../statdialogs.h"
#include "advisertest.h"

#include "sqltools/adviser/findexadviser.h"

#include "editors/ddlrun/fddlexec.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/forms/qxforms.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxstsbar.h"
#include "core/options/qxsub_option.h"
#include "platform/text/qxtextfile.h"

#include "platform/pg/pgquery.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

using sqltest::openSession;
using sqltest::readBack;
using advisertest::dump;

// Types the statement and the limit and clicks 解析; returns the texts of
// the dialogs that came up (answered as given).
QStringList analyse(TfrmIndexAdviser *w, const QString &sql, int limit, QList<stattest::Answer> answers = {})
{
    // Select-all and Delete empty the editor first, so the new statement never replaces a
    // selection here; typing over one is left to typedOverSelection.
    w->txtSQL->setFocus();
    QTest::keyClick(w->txtSQL, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->txtSQL, Qt::Key_Delete);
    QTest::keyClicks(w->txtSQL, sql);
    // The limit field keeps its number between runs, so it is selected and typed over each time.
    w->txtColCount->setFocus();
    QTest::keyClick(w->txtColCount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->txtColCount, QString::number(limit));
    // The answers must be in place before the click: the dialogs come up inside the click, and
    // nothing after it could answer them.
    stattest::Answers keys(std::move(answers));
    auto *run = w->findChild<QToolButton *>(QStringLiteral("btnExec"));
    // The text returned here makes a caller that expects no dialogs fail with a readable message
    // instead of crashing on a null pointer.
    if (!run)
        return {QStringLiteral("no run button")};
    // The call returns once the click has been handled, dialogs included, so callers read the two
    // trees straight after it.
    QTest::mouseClick(run, Qt::LeftButton);
    return keys.texts;
}

// Looks only at the second level, the indexes under their tables, and takes the first node whose
// first column equals the name. A failed check returns from this helper alone: the test is marked
// as failed, but the calling function goes on.
void clickNode(TqxTreeView *tree, const QString &name)
{
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !found; ++i)
        for (int c = 0; c < tree->topLevelItem(i)->childCount() && !found; ++c)
            if (tree->topLevelItem(i)->child(c)->text(0) == name)
                found = tree->topLevelItem(i)->child(c);
    QVERIFY2(found, qPrintable(name));
    tree->setFocus();
    QVERIFY(qxtest::clickItem(tree, found));
    // Callers go on to press Delete or the trial button for this node, so the click must really
    // have made it the current one.
    QCOMPARE(tree->currentItem(), found);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one database, one main
// window and one adviser window. What a test leaves behind is seen by the next: IDX_v2 is created
// and dropped again within one test, while the row committed to p stays, which is harmless only
// because that test comes last.
class TestIndexAdviser : public QObject
{
    Q_OBJECT
    QString m_db;
    // Owned by the test and deleted in cleanupTestCase. The adviser window below is found among
    // its children, so it goes with it and must not be deleted separately.
    TfrmMain *m_main = nullptr;
    TfrmIndexAdviser *m_w = nullptr;

private slots:
    void initTestCase()
    {
        qxsubInitialize();
        InstallFormSessionHooks();
        TfrmIndexAdviser::Register();
        QX_REQUIRE_SERVER();
        m_db = qxtest::createDatabase(QStringLiteral("adviser"));
        // Each table serves certain cases: t has no index, w has one that equals a possible
        // proposal, and v has one that already takes the name IDX_v. In p, b repeats every 1000
        // rows, so each value of b matches 20 of the 20000 rows while a and c are unique. x has a
        // unique index and an expression index.
        qxtest::execOn(m_db, QStringLiteral(
            "CREATE TABLE t (a int, b int, c int);"
            "CREATE TABLE u (a int, d int);"
            "CREATE TABLE w (a int, b int); CREATE INDEX w_ab ON w (a, b);"
            "CREATE TABLE v (a int, b int, c int); CREATE INDEX \"IDX_v\" ON v (c);"
            "CREATE TABLE p (a int, b int, c int);"
            "INSERT INTO p SELECT i, i % 1000, i FROM generate_series(1, 20000) i;"
            "CREATE INDEX p_a ON p (a); CREATE INDEX p_b ON p (b);"
            "CREATE TABLE x (a int, b text); CREATE UNIQUE INDEX x_a ON x (a);"
            "CREATE INDEX x_lb ON x (lower(b), a);"));
        // The expected plans depend on fresh statistics, and the index-only scan also profits from
        // the visibility map that VACUUM sets. It is a call of its own because VACUUM cannot run
        // inside a transaction block, which several statements sent as one string would form.
        qxtest::execOn(m_db, QStringLiteral("VACUUM ANALYZE p"));
        m_main = new TfrmMain;
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        openSession(*m_main, m_db);
        QVERIFY(m_main->actToolIndexAdviser->isEnabled());
        m_main->actToolIndexAdviser->trigger();
        // The window exists only after the action has been triggered, and the action is enabled
        // only with the session open, hence the order of these steps.
        m_w = m_main->findChild<TfrmIndexAdviser *>();
        QVERIFY(m_w);
        QVERIFY(m_w->windowTitle().startsWith(QStringLiteral("インデックスアドバイザ - ")));
    }
    void cleanupTestCase()
    {
        // The windows go before the library is finalized. If the setup stopped early the pointer
        // is still null, and deleting null does nothing.
        delete m_main;
        qxsubFinalize();
    }

    void proposals_data();
    void proposals();
    void refusedBeforeAnythingRuns_data();
    void refusedBeforeAnythingRuns();
    void usedAndUnusedIndexes_data();
    void usedAndUnusedIndexes();
    void dataChangeAskedAndUndone();
    void typedOverSelection();
    void createThroughTheScriptWindowThenDrop();
    void refusedDropIsTold();
    void trialKeepsTheUsersBlock();
};

void TestIndexAdviser::proposals_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");
    // The middle part of each expected line. A line reads table>index|kind|columns|state, so the
    // first row's first line is "t>IDX_t|NONUNIQUE INDEX|a, b|未作成".
    const QString n = QStringLiteral("|NONUNIQUE INDEX|");
    // Two columns joined by AND with limit 2 give both orders, since the leading column decides
    // what an index can serve. The second name gets the number 2; the first has none.
    QTest::newRow("and, limit 2") << "SELECT * FROM t WHERE a = 1 AND b = 2" << 2
                                  << QStringList{"t>IDX_t" + n + "a, b|未作成", "t>IDX_t2" + n + "b, a|未作成"};
    // Each side of the OR is a group of its own, so no index combines a and b although the limit
    // would allow it.
    QTest::newRow("or makes groups") << "SELECT * FROM t WHERE a = 1 OR b = 2" << 2
                                     << QStringList{"t>IDX_t" + n + "a|未作成", "t>IDX_t2" + n + "b|未作成"};
    // Unquoted names ignore case, so a and A are one column; counted twice it would give proposals
    // such as "a, a".
    QTest::newRow("a column written twice") << "SELECT * FROM t WHERE a = 1 AND A = 2 AND b = 3" << 2
                                            << QStringList{"t>IDX_t" + n + "a, b|未作成", "t>IDX_t2" + n + "b, a|未作成"};
    // Both x.b and the bare c belong to t. The order follows the statement, not the table, so "b,
    // c" comes first.
    QTest::newRow("alias") << "SELECT * FROM t x WHERE x.b = 2 AND c = 1" << 2
                           << QStringList{"t>IDX_t" + n + "b, c|未作成", "t>IDX_t2" + n + "c, b|未作成"};
    QTest::newRow("alias after AS") << "SELECT * FROM t AS x WHERE x.b = 2" << 2
                                    << QStringList{"t>IDX_t" + n + "b|未作成"};
    // ONLY must not be taken for the table's name, and the schema stays in the table node but not
    // in the index name.
    QTest::newRow("only") << "SELECT * FROM ONLY public.t x WHERE x.b = 2" << 2
                          << QStringList{"public.t>IDX_t" + n + "b|未作成"};
    // The join condition and the WHERE clause both add columns: t gets c from the join and b from
    // the filter. The bare b goes to t because u has no such column. Numbering starts afresh for
    // each table.
    QTest::newRow("join") << "SELECT * FROM u JOIN t ON t.c = u.d WHERE b = 1" << 2
                          << QStringList{"u>IDX_u" + n + "d|未作成", "t>IDX_t" + n + "c, b|未作成",
                                         "t>IDX_t2" + n + "b, c|未作成"};
    // The limit caps the columns in one index, not the number of proposals: three columns with
    // limit 1 give three single-column indexes.
    QTest::newRow("limit 1") << "SELECT * FROM t WHERE a = 1 AND b = 2 AND c = 3" << 1
                             << QStringList{"t>IDX_t" + n + "a|未作成", "t>IDX_t2" + n + "b|未作成",
                                            "t>IDX_t3" + n + "c|未作成"};
    // The order "a, b" is already served by w_ab, which is listed under its own name as 作成済. The
    // other order still gets the unnumbered IDX_w, because a number is added only when the name is
    // taken.
    QTest::newRow("an existing index") << "SELECT * FROM w WHERE a = 1 AND b = 2" << 2
                                       << QStringList{"w>w_ab" + n + "a, b|作成済", "w>IDX_w" + n + "b, a|未作成"};
    // IDX_v exists on column c, which the statement does not use, yet its name is taken, so the
    // numbering begins at 2.
    QTest::newRow("names skip existing ones") << "SELECT * FROM v WHERE a = 1 AND b = 2" << 2
                                              << QStringList{"v>IDX_v2" + n + "a, b|未作成", "v>IDX_v3" + n + "b, a|未作成"};
    QTest::newRow("schema-qualified") << "SELECT * FROM public.t WHERE t.a = 1" << 2
                                      << QStringList{"public.t>IDX_t" + n + "a|未作成"};
    // Only the column in the WHERE clause counts; c, which is merely assigned, is not proposed.
    QTest::newRow("update") << "UPDATE t SET c = 1 WHERE b = 2" << 2 << QStringList{"t>IDX_t" + n + "b|未作成"};
}

void TestIndexAdviser::proposals()
{
    QFETCH(QString, sql);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    // An UPDATE asks first (it really runs); Yes.
    const QStringList texts = analyse(m_w, sql, limit, {{stattest::Answer::Yes}});
    // The prepared Yes stays unused for a SELECT; a count of 0 proves that no question came up.
    QCOMPARE(texts.size(), sql.startsWith(QLatin1String("UPDATE")) ? 1 : 0);
    QCOMPARE(dump(m_w->lstNewIndex), expected);
}

void TestIndexAdviser::refusedBeforeAnythingRuns_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    // This message and the one for the WITH row differ in a single particle (が and は), so the
    // exact comparison also tells which refusal was given.
    const QString refused = QStringLiteral("この SQL を解析することが出来ません。");
    QTest::newRow("select into") << "SELECT a INTO t_copy FROM t" << refused;
    QTest::newRow("a with clause that inserts")
        << "WITH i AS (INSERT INTO t VALUES (99) RETURNING a) SELECT * FROM i"
        << QStringLiteral("この SQL を解析することは出来ません。");
    QTest::newRow("insert") << "INSERT INTO t VALUES (99)" << refused;
}

void TestIndexAdviser::refusedBeforeAnythingRuns()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    const QStringList texts = analyse(m_w, sql, 2);
    QCOMPARE(texts, QStringList{message});
    // Both inserting statements would write a = 99, and SELECT INTO would create t_copy. Both
    // traces are looked for after every row, whichever statement was refused.
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT count(*) FROM t WHERE a = 99")), QStringList{"0"});
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 't_copy'")), QStringList{"0"});
}

void TestIndexAdviser::usedAndUnusedIndexes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");
    const QString n = QStringLiteral("|NONUNIQUE INDEX|");
    // One row of 20000 matches, so the planner prefers p_a. p_b is still listed, as unused: the
    // tree shows all the indexes of the table, not just those in the plan.
    QTest::newRow("index scan") << "SELECT * FROM p WHERE a = 5"
                                << QStringList{"p>p_a" + n + "a|使用|public", "p>p_b" + n + "b|未使用|public"};
    QTest::newRow("index-only scan") << "SELECT a FROM p WHERE a = 5"
                                     << QStringList{"p>p_a" + n + "a|使用|public", "p>p_b" + n + "b|未使用|public"};
    // The 40 matching rows lie scattered through the table, which favours a bitmap scan. There the
    // index is named in a node below the one that reads the table, and it must still count as
    // used.
    QTest::newRow("bitmap scan") << "SELECT * FROM p WHERE b = 3 OR b = 4"
                                 << QStringList{"p>p_a" + n + "a|未使用|public", "p>p_b" + n + "b|使用|public"};
    QTest::newRow("sequential scan") << "SELECT * FROM p WHERE c = 5"
                                     << QStringList{"p>p_a" + n + "a|未使用|public", "p>p_b" + n + "b|未使用|public"};
    // A table without indexes keeps its node and gets a placeholder child in place of an index.
    QTest::newRow("no index") << "SELECT * FROM u WHERE d = 5" << QStringList{"u>(インデックスがありません)"};
    // An expression index shows the index's own columns.
    QTest::newRow("unique and expression") << "SELECT * FROM x WHERE b = 'q'"
                                           << QStringList{"x>x_a|UNIQUE INDEX|a|未使用|public",
                                                          "x>x_lb" + n + "lower, a|未使用|public"};
}

void TestIndexAdviser::usedAndUnusedIndexes()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    QCOMPARE(analyse(m_w, sql, 2), QStringList());
    QCOMPARE(dump(m_w->lstIndex), expected);
}

// A DELETE really runs under EXPLAIN ANALYZE: the adviser asks (No is the
// default and stops everything), and on Yes the rows stay.
void TestIndexAdviser::dataChangeAskedAndUndone()
{
    const QString sql = QStringLiteral("DELETE FROM p WHERE a < 100");
    // Emptied first, so that the count of 0 below shows the declined run listed nothing, rather
    // than showing rows of an earlier analysis.
    m_w->lstIndex->clear();
    QStringList texts = analyse(m_w, sql, 2);
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().contains(QStringLiteral("実際に実行")), qPrintable(texts.first()));
    QCOMPARE(m_w->lstIndex->topLevelItemCount(), 0);
    texts = analyse(m_w, sql, 2, {{stattest::Answer::Yes}});
    QCOMPARE(texts.size(), 1);
    QCOMPARE(dump(m_w->lstIndex).size(), 2);
    // Column a starts at 1, so a < 100 matches 99 rows; all of them must still be there after the
    // DELETE was run and undone.
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT count(*) FROM p WHERE a < 100")), QStringList{"99"});
}

// A statement typed over the selected text is analysed whole: the editor's
// "has a selection" flag outlives the selection typed over.
void TestIndexAdviser::typedOverSelection()
{
    // The analyse helper is not used because it deletes the selection before typing. Text left by
    // an earlier test does not matter, as Ctrl+A selects it together with "SELECT 1".
    m_w->txtSQL->setFocus();
    QTest::keyClicks(m_w->txtSQL, QStringLiteral("SELECT 1"));
    QTest::keyClick(m_w->txtSQL, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m_w->txtSQL, QStringLiteral("SELECT * FROM p WHERE a = 5"));
    // Checked before the run, so that a fault in the editor is not mistaken for one in the
    // adviser.
    QCOMPARE(m_w->txtSQL->text(), QStringLiteral("SELECT * FROM p WHERE a = 5"));
    stattest::Answers keys;
    QTest::mouseClick(m_w->findChild<QToolButton *>(QStringLiteral("btnExec")), Qt::LeftButton);
    QCOMPARE(keys.texts, QStringList());
    QCOMPARE(dump(m_w->lstIndex), (QStringList{"p>p_a|NONUNIQUE INDEX|a|使用|public",
                                               "p>p_b|NONUNIQUE INDEX|b|未使用|public"}));
}

// 作成 shows the statement in the DDL preview (started with Return) and runs
// it in the script window; the analysis then lists the index as existing.
// Delete on the existing index asks (No is the default; Yes pressed) and
// drops it.
void TestIndexAdviser::createThroughTheScriptWindowThenDrop()
{
    // The option is global and stays on after this test; the preview that createProposal answers
    // depends on it.
    qxOption.ShowDDL = true;
    QCOMPARE(analyse(m_w, QStringLiteral("SELECT * FROM v WHERE b = 5"), 2), QStringList());
    QCOMPARE(dump(m_w->lstNewIndex), QStringList{"v>IDX_v2|NONUNIQUE INDEX|b|未作成"});
    advisertest::createProposal(m_w, QStringLiteral("v"), QStringLiteral("IDX_v2"));
    // Read over another connection, so the index must have been committed. The inner quotes are
    // needed because the server folds an unquoted name to lower case.
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT pg_get_indexdef('public.\"IDX_v2\"'::regclass)")),
             QStringList{"CREATE INDEX \"IDX_v2\" ON public.v USING btree (b)"});
    QCOMPARE(dump(m_w->lstNewIndex), QStringList{"v>IDX_v2|NONUNIQUE INDEX|b|作成済"});
    // Either state is accepted: v holds no rows, and whether the planner uses the index for it is
    // the server's choice.
    QVERIFY(dump(m_w->lstIndex).contains("v>IDX_v2|NONUNIQUE INDEX|b|使用|public")
            || dump(m_w->lstIndex).contains("v>IDX_v2|NONUNIQUE INDEX|b|未使用|public"));

    clickNode(m_w->lstIndex, QStringLiteral("IDX_v2"));
    {
        // No answer is given, so the question gets the default No. The braces end this responder
        // before the next one is set up.
        stattest::Answers keys;
        QTest::keyClick(m_w->lstIndex, Qt::Key_Delete);
        QCOMPARE(keys.texts.size(), 1);
    }
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'IDX_v2'")), QStringList{"1"});
    {
        // Yes goes to the question; the empty second answer closes the message that reports the
        // drop.
        stattest::Answers keys({{stattest::Answer::Yes}, {}});
        QTest::keyClick(m_w->lstIndex, Qt::Key_Delete);
        QCOMPARE(keys.texts.size(), 2);
        QCOMPARE(keys.texts.at(1), QStringLiteral("インデックスが削除されました。"));
    }
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'IDX_v2'")), QStringList{"0"});
    // The proposal returns to 未作成 without a new click on 解析, so the drop itself must refresh this
    // tree.
    QCOMPARE(dump(m_w->lstNewIndex), QStringList{"v>IDX_v2|NONUNIQUE INDEX|b|未作成"});
}

// An index the server will not drop (a primary key's): its error is shown,
// the status bar says nothing was dropped (not what an earlier run left
// there), and the index stays listed and on the server.
void TestIndexAdviser::refusedDropIsTold()
{
    qxtest::execOn(m_db, QStringLiteral("CREATE TABLE IF NOT EXISTS k (a int PRIMARY KEY, b int)"));
    QCOMPARE(analyse(m_w, QStringLiteral("SELECT * FROM k WHERE a = 1"), 2), QStringList());
    // value(0) gives an empty string for an empty list, so a missing index fails the check instead
    // of reading out of range. k_pkey is the name PostgreSQL gives the primary key's index by
    // default.
    QVERIFY2(dump(m_w->lstIndex).value(0).startsWith(QStringLiteral("k>k_pkey|")), qPrintable(dump(m_w->lstIndex).join('\n')));
    clickNode(m_w->lstIndex, QStringLiteral("k_pkey"));
    qxui::setStatusText(QStringLiteral("スクリプト実行が完了しました。 正常終了した文: 1 件、エラー: 0 件"));
    {
        // Yes to the question, then the default answer to the error box, whose text must name the
        // index.
        stattest::Answers keys({{stattest::Answer::Yes}, {}});
        QTest::keyClick(m_w->lstIndex, Qt::Key_Delete);
        QCOMPARE(keys.texts.size(), 2);
        QVERIFY2(keys.texts.at(1).contains(QStringLiteral("k_pkey")), qPrintable(keys.texts.at(1)));
    }
    QCOMPARE(m_main->stsMain->PanelText(2),
             QStringLiteral("オブジェクトの削除が終了しました。削除できなかったオブジェクトがあります。 "
                            "削除したオブジェクト: 0 件、エラー: 1 件"));
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'k_pkey'")), QStringList{"1"});
    QVERIFY(dump(m_w->lstIndex).value(0).startsWith(QStringLiteral("k>k_pkey|")));
}

// The trial inside the user's open block: the index is made, measured and
// gone, the statistics report is written in the Encoding option's encoding,
// and the block with its uncommitted row is still open; committing it then
// keeps the row.
void TestIndexAdviser::trialKeepsTheUsersBlock()
{
    TfrmObject *session = m_w->OwnerForm();
    QVERIFY(session);
    // The block is opened on the session's own connection, the one the adviser was opened for, so
    // the trial has to work inside it.
    session->dbsMain.execute(QStringLiteral("BEGIN"));
    // The generated values of a start at 1, so a = -1 marks this row alone, and c = -7 keeps it
    // out of the result of the analysed statement.
    session->dbsMain.execute(QStringLiteral("INSERT INTO p VALUES (-1, -1, -7)"));

    QCOMPARE(analyse(m_w, QStringLiteral("SELECT * FROM p WHERE c = 7"), 2), QStringList());
    QCOMPARE(dump(m_w->lstNewIndex), QStringList{"p>IDX_p|NONUNIQUE INDEX|c|未作成"});
    clickNode(m_w->lstNewIndex, QStringLiteral("IDX_p"));
    QVERIFY(m_w->btnTest->isEnabled());

    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    // With this setting the report is expected to start with the bytes FF FE and to decode as
    // UTF-16LE, which is checked further down.
    qxOption.Encoding = 3;
    QStringList asked;
    {
        // Yes to the question, the check box ticked in the result, the
        // report's name given in the save dialog.
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            // Records the proposed file name for the save dialog and the text for the others, in
            // the order they come up. The three entries are checked by position below.
            asked << (r.kind == qxui::DialogKind::SaveFile ? r.fileName : r.text);
            a.button = r.kind == qxui::DialogKind::Message ? QMessageBox::Yes : QMessageBox::Ok;
            if (r.kind == qxui::DialogKind::CheckMessage)
                a.checkStates = {true};
            // The report goes into the temporary directory instead of under the proposed name, and
            // the directory is removed with its contents when the test ends.
            if (r.kind == qxui::DialogKind::SaveFile)
                a.paths = {report};
            return a;
        });
        QTest::mouseClick(m_w->btnTest, Qt::LeftButton);
    }
    QCOMPARE(asked.size(), 3);
    QVERIFY2(asked.at(0).startsWith(QStringLiteral("作成前と作成後でコストを比較します。")), qPrintable(asked.at(0)));
    QVERIFY2(asked.at(1).contains(QStringLiteral("[インデックス作成前]")) && asked.at(1).contains(QStringLiteral("[インデックス作成後]")),
             qPrintable(asked.at(1)));
    QVERIFY2(QRegularExpression(QStringLiteral("^Index_Adviser_\\d{14}\\.txt$")).match(asked.at(2)).hasMatch(),
             qPrintable(asked.at(2)));
    QFile f(report);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith(QByteArray("\xFF\xFE")));
    // The two mark bytes are cut off before decoding, so that the text begins directly with its
    // first heading.
    const QString text = qxtext::decode(bytes.mid(2), qxtext::Encoding::UTF16LE);
    QVERIFY2(text.startsWith(QStringLiteral("[ SQL ]\r\nSELECT * FROM p WHERE c = 7\r\n")), qPrintable(text.left(80)));
    QVERIFY(text.contains(QStringLiteral("CREATE INDEX \"IDX_p\" ON p(c)")));
    // The second plan reads through the trial index.
    const int after = int(text.indexOf(QStringLiteral("[ インデックス作成後 ]")));
    QVERIFY(after > 0);
    // The search starts at the heading of the second plan, so the name in an earlier CREATE INDEX
    // line does not count.
    QVERIFY2(text.indexOf(QStringLiteral("\"IDX_p\""), after) > after, qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\r\n[ 結果 ]\r\nTotal runtime: ")));

    // The block is open with its row; the index is gone.
    QVERIFY(session->dbsMain.inTransaction());
    // A second connection would not see an index still uncommitted in the block, so this check
    // alone proves little; it is repeated after the COMMIT.
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'IDX_p'")), QStringList{"0"});
    // 0 now and 1 after the COMMIT together show that the trial neither committed the user's block
    // nor rolled its row back.
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT count(*) FROM p WHERE a = -1")), QStringList{"0"});
    session->dbsMain.execute(QStringLiteral("COMMIT"));
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT count(*) FROM p WHERE a = -1")), QStringList{"1"});
    QCOMPARE(readBack(m_db, QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'IDX_p'")), QStringList{"0"});
}

// The .moc file is included below because a class with Q_OBJECT is declared in this .cpp and not
// in a header.
QX_TEST_MAIN(TestIndexAdviser)
#include "tst_indexadviser.moc"
