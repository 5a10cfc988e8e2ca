// The index adviser over columns named alike (" c", c and "c "): the
// proposal names the column the statement wrote, shown so the twins read
// apart, and the index made from it through the script window is on that
// column, read back over a second connection.
#include "qxtest.h"
#include "qxclick.h"
#include "../sqltest.h"

#include "../statdialogs.h"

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

#include <QTimer>
#include <QToolButton>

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
        QTreeWidgetItem *root = m_w->lstNewIndex->topLevelItem(0);
        QVERIFY(root && root->childCount() > 0);
        QTreeWidgetItem *proposal = root->child(0);
        QCOMPARE(proposal->text(0), QStringLiteral("IDX_tw"));
        const QString listed = m_w->lstNewIndex->Node(0)->Child(0)->SubItems().value(1);
        m_w->lstNewIndex->setFocus();
        QVERIFY(qxtest::clickItem(m_w->lstNewIndex, proposal));
        QVERIFY(m_w->btnCreate->isEnabled());
        {
            // the script window closes once its run has ended
            QTimer closer;
            connect(&closer, &QTimer::timeout, [] {
                TfrmDDLExec *x = TfrmDDLExec::Current();
                if (x && x->EndProc())
                    x->close();
            });
            closer.start(5);
            stattest::Answers keys;
            QTest::mouseClick(m_w->btnCreate, Qt::LeftButton);
            QCOMPARE(keys.texts.size(), 1);   // the preview
        }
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
};

QX_TEST_MAIN(TestAdviserTwins)
#include "tst_advisertwins.moc"
