// The index adviser over names that read alike. Columns (" c", c and
// "c "): the proposal names the column the statement wrote, shown so the
// twins read apart, and the index made from it through the script window is
// on that column. Tables ("a.b".c beside a."b.c", s8."T8" beside s8.t8, a
// session's temporary table over a table of its schema): each table the
// statement reads is a node of its own, its existing indexes are its own,
// and 作成 makes the index on that table. All read back over a second
// connection.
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
#include "core/options/qxsub_option.h"

#include <QClipboard>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

namespace {

using advisertest::createProposal;
using advisertest::dump;

// The statement pasted into the editor over what it held (pasted, so that
// no completion list comes up while it is typed), then 解析 clicked with no
// dialog expected.
void analysePasted(TfrmIndexAdviser *w, const QString &sql)
{
    w->txtSQL->setFocus();
    QTest::keyClick(w->txtSQL, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->txtSQL, Qt::Key_Delete);
    QApplication::clipboard()->setText(sql);
    QTest::keyClick(w->txtSQL, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->txtSQL->text(), sql);
    stattest::Answers keys;
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("btnExec")), Qt::LeftButton);
    QCOMPARE(keys.texts, QStringList());
}

// Every index of the schemas named: "schema|table|definition", in order.
const QString kIndexesOf = QStringLiteral(
    "SELECT schemaname || '|' || tablename || '|' || indexdef FROM pg_indexes "
    "WHERE schemaname = ANY ('%1'::text[]) ORDER BY 1");

} // namespace

class TestAdviserTwins : public QObject
{
    Q_OBJECT
    QString m_db;
    TfrmMain *m_main = nullptr;
    TfrmIndexAdviser *m_w = nullptr;

private slots:
    void initTestCase()
    {
        qxsubInitialize();
        InstallFormSessionHooks();
        TfrmIndexAdviser::Register();
        QX_REQUIRE_SERVER();
        m_db = qxtest::createDatabase(QStringLiteral("advisertwins"));
        qxtest::execOn(m_db, QStringLiteral("CREATE TABLE tw (\" c\" int, c int, \"c \" int)"));
        qxtest::execOn(m_db, QStringLiteral(
            "CREATE SCHEMA \"a.b\"; CREATE SCHEMA a; CREATE SCHEMA s8;"
            "CREATE TABLE \"a.b\".c (k int, v int); CREATE TABLE a.\"b.c\" (k int, v int);"
            "CREATE TABLE s8.\"T8\" (a int); CREATE TABLE s8.t8 (a int); CREATE INDEX t8_a ON s8.t8 (a);"
            "CREATE TABLE tt (a int)"));
        m_main = new TfrmMain;
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        sqltest::openSession(*m_main, m_db);
        m_main->actToolIndexAdviser->trigger();
        m_w = m_main->findChild<TfrmIndexAdviser *>();
        QVERIFY(m_w);
    }
    void cleanupTestCase()
    {
        delete m_main;
        qxsubFinalize();
    }

    void proposalMakesTheIndexOnTheColumnWritten_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("shown");   // the proposal's column list
        QTest::addColumn<QString>("made");    // pg_get_indexdef of the index made
        QTest::newRow("leading blank") << "SELECT * FROM tw WHERE \" c\" = 1" << "\" c\""
                                       << "CREATE INDEX \"IDX_tw\" ON public.tw USING btree (\" c\")";
        QTest::newRow("trailing blank") << "SELECT * FROM tw WHERE \"c \" = 1" << "\"c \""
                                        << "CREATE INDEX \"IDX_tw\" ON public.tw USING btree (\"c \")";
        QTest::newRow("two columns") << "SELECT * FROM tw WHERE \"c \" = 1 AND \" c\" = 2" << "\"c \", \" c\""
                                     << "CREATE INDEX \"IDX_tw\" ON public.tw USING btree (\"c \", \" c\")";
    }
    void proposalMakesTheIndexOnTheColumnWritten()
    {
        QFETCH(QString, sql);
        QFETCH(QString, shown);
        QFETCH(QString, made);
        qxtest::execOn(m_db, QStringLiteral("DROP INDEX IF EXISTS \"IDX_tw\""));
        qxOption.ShowDDL = true;
        m_w->txtSQL->setFocus();
        QTest::keyClick(m_w->txtSQL, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_w->txtSQL, Qt::Key_Delete);
        QTest::keyClicks(m_w->txtSQL, sql);
        m_w->txtColCount->setFocus();
        QTest::keyClick(m_w->txtColCount, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m_w->txtColCount, QStringLiteral("2"));
        {
            stattest::Answers keys;
            QTest::mouseClick(m_w->findChild<QToolButton *>(QStringLiteral("btnExec")), Qt::LeftButton);
            QCOMPARE(keys.texts, QStringList());
        }
        QVERIFY(m_w->lstNewIndex->topLevelItemCount() > 0 && m_w->lstNewIndex->Node(0)->Count() > 0);
        const QString listed = m_w->lstNewIndex->Node(0)->Child(0)->SubItems().value(1);
        createProposal(m_w, QStringLiteral("tw"), QStringLiteral("IDX_tw"));
        QCOMPARE(sqltest::readBack(m_db, QStringLiteral("SELECT pg_get_indexdef(indexrelid) FROM pg_index "
                                                        "WHERE indrelid = 'public.tw'::regclass")),
                 QStringList{made});
        QCOMPARE(listed, shown);
    }

    // The table's existing indexes named alike (" i8", i8, "i8 ") are
    // listed apart, each as its name in double quotes; Delete on one drops
    // that index only.
    void existingTwinIndexesApart()
    {
        qxtest::execOn(m_db, QStringLiteral("DROP INDEX IF EXISTS \"IDX_tw\"; CREATE INDEX \" i8\" ON tw(c); "
                                            "CREATE INDEX i8 ON tw(c); CREATE INDEX \"i8 \" ON tw(c)"));
        m_w->txtSQL->setFocus();
        QTest::keyClick(m_w->txtSQL, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_w->txtSQL, Qt::Key_Delete);
        QTest::keyClicks(m_w->txtSQL, QStringLiteral("SELECT * FROM tw WHERE c = 1"));
        {
            stattest::Answers keys;
            QTest::mouseClick(m_w->findChild<QToolButton *>(QStringLiteral("btnExec")), Qt::LeftButton);
            QCOMPARE(keys.texts, QStringList());
        }
        QTreeWidgetItem *root = m_w->lstIndex->topLevelItem(0);
        QVERIFY(root);
        QStringList shown;
        QTreeWidgetItem *tail = nullptr;
        for (int i = 0; i < root->childCount(); ++i) {
            shown << root->child(i)->text(0);
            if (root->child(i)->text(0) == QLatin1String("\"i8 \""))
                tail = root->child(i);
        }
        shown.sort();
        QCOMPARE(shown, (QStringList{"\" i8\"", "\"i8 \"", "i8"}));
        m_w->lstIndex->setFocus();
        QVERIFY(qxtest::clickItem(m_w->lstIndex, tail));
        QCOMPARE(m_w->lstIndex->currentItem(), tail);
        {
            stattest::Answers keys({{stattest::Answer::Yes}, {}});
            QTest::keyClick(m_w->lstIndex, Qt::Key_Delete);
            QCOMPARE(keys.texts.size(), 2);
        }
        QCOMPARE(sqltest::readBack(m_db, QStringLiteral("SELECT string_agg(quote_ident(c.relname), ',' ORDER BY c.relname) "
                                                        "FROM pg_index x JOIN pg_class c ON c.oid = x.indexrelid "
                                                        "WHERE x.indrelid = 'public.tw'::regclass")),
                 QStringList{"\" i8\",i8"});
    }

    // "a.b".c and a."b.c" read as two tables, each node written so the two
    // read apart; 作成 on the proposal of one makes the index on that one.
    void dottedPairApart_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<QString>("made");
        const QString aliases = QStringLiteral("SELECT * FROM \"a.b\".c x, a.\"b.c\" y WHERE x.k=1 AND y.v=2");
        const QString qualified =
            QStringLiteral("SELECT * FROM \"a.b\".c, a.\"b.c\" WHERE \"a.b\".c.k = 1 AND a.\"b.c\".v = 2");
        const QString onBc = QStringLiteral("a|b.c|CREATE INDEX \"IDX_b.c\" ON a.\"b.c\" USING btree (v)");
        const QString onC = QStringLiteral("a.b|c|CREATE INDEX \"IDX_c\" ON \"a.b\".c USING btree (k)");
        QTest::newRow("y.v") << aliases << "a.\"b.c\"" << "IDX_b.c" << onBc;
        QTest::newRow("x.k") << aliases << "\"a.b\".c" << "IDX_c" << onC;
        QTest::newRow("a.\"b.c\".v") << qualified << "a.\"b.c\"" << "IDX_b.c" << onBc;
        QTest::newRow("\"a.b\".c.k") << qualified << "\"a.b\".c" << "IDX_c" << onC;
    }
    void dottedPairApart()
    {
        QFETCH(QString, sql);
        QFETCH(QString, root);
        QFETCH(QString, proposal);
        QFETCH(QString, made);
        qxtest::execOn(m_db, QStringLiteral("DROP INDEX IF EXISTS a.\"IDX_b.c\"; DROP INDEX IF EXISTS \"a.b\".\"IDX_c\""));
        qxOption.ShowDDL = true;
        analysePasted(m_w, sql);
        QCOMPARE(dump(m_w->lstIndex), (QStringList{"\"a.b\".c>(インデックスがありません)", "a.\"b.c\">(インデックスがありません)"}));
        QCOMPARE(dump(m_w->lstNewIndex), (QStringList{"\"a.b\".c>IDX_c|NONUNIQUE INDEX|k|未作成",
                                                      "a.\"b.c\">IDX_b.c|NONUNIQUE INDEX|v|未作成"}));
        createProposal(m_w, root, proposal);
        QCOMPARE(sqltest::readBack(m_db, kIndexesOf.arg(QStringLiteral("{a,a.b}"))), QStringList{made});
    }

    // s8."T8" and s8.t8 in one statement, in either order: t8's index on a
    // is its own, so the proposal on t8.a is that index, made already, and
    // 作成 makes nothing.
    void caseTwinsOwnIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("T8 first") << "SELECT * FROM s8.\"T8\" x, s8.t8 y WHERE y.a = 1";
        QTest::newRow("t8 first") << "SELECT * FROM s8.t8 y, s8.\"T8\" x WHERE y.a = 1";
    }
    void caseTwinsOwnIndexes()
    {
        QFETCH(QString, sql);
        analysePasted(m_w, sql);
        // whether the plan reads t8_a is the planner's choice
        QStringList existing = dump(m_w->lstIndex).replaceInStrings(QRegularExpression(QStringLiteral("\\|未?使用\\|")),
                                                                     QStringLiteral("|"));
        existing.sort();
        QCOMPARE(existing, (QStringList{"s8.T8>(インデックスがありません)", "s8.t8>t8_a|NONUNIQUE INDEX|a|s8"}));
        QCOMPARE(dump(m_w->lstNewIndex), QStringList{"s8.t8>t8_a|NONUNIQUE INDEX|a|作成済"});
        QTreeWidgetItem *made = m_w->lstNewIndex->topLevelItem(0)->child(0);
        m_w->lstNewIndex->setFocus();
        QVERIFY(qxtest::clickItem(m_w->lstNewIndex, made));
        QCOMPARE(m_w->lstNewIndex->currentItem(), made);
        QVERIFY(!m_w->btnCreate->isEnabled());
        QTest::mouseClick(m_w->btnCreate, Qt::LeftButton);
        QCOMPARE(sqltest::readBack(m_db, kIndexesOf.arg(QStringLiteral("{s8}"))),
                 QStringList{"s8|t8|CREATE INDEX t8_a ON s8.t8 USING btree (a)"});
    }

    // An unqualified name is the table the server reads for it: the
    // session's temporary table tt before public.tt. 作成 makes the index
    // on the temporary table; public.tt keeps none.
    void unqualifiedAsTheServerReadsIt()
    {
        TfrmObject *session = m_w->OwnerForm();
        QVERIFY(session);
        session->dbsMain.execute(QStringLiteral("CREATE TEMPORARY TABLE tt (a int, b int)"));
        qxOption.ShowDDL = true;
        analysePasted(m_w, QStringLiteral("SELECT * FROM tt WHERE b = 1"));
        QCOMPARE(dump(m_w->lstNewIndex), QStringList{"tt>IDX_tt|NONUNIQUE INDEX|b|未作成"});
        createProposal(m_w, QStringLiteral("tt"), QStringLiteral("IDX_tt"));
        QCOMPARE(sqltest::readBack(m_db, QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = 'tt' "
                                                        "AND schemaname = 'public'")),
                 QStringList{"0"});
        QCOMPARE(sqltest::readBack(m_db, QStringLiteral("SELECT x.relname || ' ' || pg_get_indexdef(i.indexrelid, 1, false) "
                                                        "FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                                                        "JOIN pg_class x ON x.oid = i.indexrelid "
                                                        "WHERE c.relname = 'tt' AND c.relpersistence = 't'")),
                 QStringList{"IDX_tt b"});
        session->dbsMain.execute(QStringLiteral("DROP TABLE pg_temp.tt"));
    }

    // A proposal renamed: what is typed names the index as every box reads
    // a typed name (a name in double quotes stands for what is inside), and
    // 作成 makes the index under that name.
    void renamedProposal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("made");   // the index's name in the catalog
        QTest::newRow("quoted, trailing blank") << "\"Ix \"" << "\"Ix \"" << "Ix ";
        QTest::newRow("quoted, a quote inside") << "\"I\"\"x\"" << "I\"x" << "I\"x";
        QTest::newRow("bare, upper case") << "Ix" << "Ix" << "Ix";
    }
    void renamedProposal()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, made);
        qxtest::execOn(m_db, QStringLiteral("DROP INDEX IF EXISTS \"IDX_tw\", \" i8\", i8, \"i8 \", \"Ix \", \"I\"\"x\", \"Ix\""));
        qxOption.ShowDDL = true;
        analysePasted(m_w, QStringLiteral("SELECT * FROM tw WHERE c = 1"));
        QCOMPARE(dump(m_w->lstNewIndex), QStringList{"tw>IDX_tw|NONUNIQUE INDEX|c|未作成"});
        const QModelIndex node = m_w->lstNewIndex->model()->index(0, 0, m_w->lstNewIndex->model()->index(0, 0));
        {
            stattest::Answers keys({{stattest::Answer::TypeText, false, typed}});
            m_w->lstNewIndex->setFocus();
            QVERIFY(qxtest::doubleClickCell(m_w->lstNewIndex, node));
            QCOMPARE(keys.texts.size(), 1);
        }
        QCOMPARE(dump(m_w->lstNewIndex), QStringList{"tw>" + shown + "|NONUNIQUE INDEX|c|未作成"});
        createProposal(m_w, QStringLiteral("tw"), shown);
        QCOMPARE(sqltest::readBack(m_db, QStringLiteral("SELECT c.relname FROM pg_index x JOIN pg_class c ON c.oid = x.indexrelid "
                                                        "WHERE x.indrelid = 'public.tw'::regclass")),
                 QStringList{made});
    }
};

QX_TEST_MAIN(TestAdviserTwins)
#include "tst_advisertwins.moc"
