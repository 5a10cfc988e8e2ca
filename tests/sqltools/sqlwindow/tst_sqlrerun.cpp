// What the SQL window sends for the user, and only once: the Excel output of
// a result page after a command and after a data-changing query, and the
// count each statement of a block reports. Driven the user's way (the
// text typed, the buttons clicked, the dialogs answered by keys); what the
// server was sent is read back from a trigger that notes every statement
// that changes the table, over a connection of its own.
#include "qxtest.h"
#include "../sqltest.h"
#include "../../data/excel/xlsread.h"

#include "sqltools/sqlwindow/fsql.h"

#include "data/excel/fxlssql.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Answers the modal dialogs by keys: the Excel output's dialog gets the file
// name typed into its name box, every other box is read and closed with
// Return.
class Answers : public QObject
{
public:
    explicit Answers(QString file = QString()) : m_file(std::move(file))
    {
        connect(&m_timer, &QTimer::timeout, this, &Answers::poll);
        m_timer.start(10);
    }
    QStringList texts;          // what the message boxes said
    bool refreshTicked = false; // the Excel dialog's refresh box, as shown
    bool refreshEnabled = false;
    bool excelAsked = false;

private:
    void poll()
    {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg == m_last || !dlg->isVisible())
            return;
        m_last = dlg;
        if (auto *x = qobject_cast<TfrmXlsSQL *>(dlg)) {
            excelAsked = true;
            refreshTicked = x->chkRefresh->isChecked();
            refreshEnabled = x->chkRefresh->isEnabled();
            x->txtSaveFile->setFocus();
            QTest::keyClick(x->txtSaveFile, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(x->txtSaveFile, m_file);
            QTest::keyClick(x->txtSaveFile, Qt::Key_Return);
            return;
        }
        QString text;
        for (QLabel *l : dlg->findChildren<QLabel *>())
            text += l->text();
        texts << text;
        QTest::keyClick(dlg, Qt::Key_Return);
    }
    QString m_file;
    QPointer<QDialog> m_last;
    QTimer m_timer;
};

void typeText(TqxMemo *editor, const QString &text)
{
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
}

void clickRun(TfrmSQL *w)
{
    auto *b = w->findChild<QToolButton *>(QStringLiteral("btnExec"));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

void clickExcel(TfraData *f)
{
    auto *b = qobject_cast<QToolButton *>(f->tolLeft->widgetForAction(f->btnExcel));
    QVERIFY(b && b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestSqlRerun : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;
    QTemporaryDir tmp;

    QString value(const QString &sql) { return sqltest::value(db, sql); }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        InstallFormSessionHooks();
        TfrmSQL::Register();
        qxOption.UpdateToCommit = true;
        qxOption.UsePartial = false;
        qxOption.ExcelExt = QStringLiteral(".XLSX");
        qxOption.ExcelDialog = false;
        db = qxtest::createDatabase(QStringLiteral("sqlrerun"));
        // Every statement that changes t leaves a row in sent.
        qxtest::execOn(db, QStringLiteral(R"SQL(
            CREATE TABLE t (i int);
            CREATE TABLE sent (op text);
            CREATE FUNCTION note() RETURNS trigger LANGUAGE plpgsql
                AS $$BEGIN INSERT INTO sent VALUES (TG_OP); RETURN NULL; END$$;
            CREATE TRIGGER t_sent AFTER INSERT OR UPDATE OR DELETE ON t FOR EACH STATEMENT EXECUTE FUNCTION note();
        )SQL"));
        main = std::make_unique<TfrmMain>();
        QVERIFY(sqltest::showMain(*main));
        session = sqltest::openSession(*main, db);
    }
    void cleanupTestCase()
    {
        if (session)
            session->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        qxsubFinalize();
    }

    // The Excel output writes what the page holds and sends a statement
    // again only when it only reads: a command leaves no statement to send,
    // an INSERT ... RETURNING is not sent again even with the refresh box
    // ticked, a SELECT is read again when the box is ticked.
    void excelOutputSendsNoChangeAgain_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<int>("sentByRun");      // statements that changed t during the run
        QTest::addColumn<QString>("message");    // what the output said
        QTest::addColumn<QStringList>("cells");  // A1, A2, A3 of the workbook ("<none>": empty)
        QTest::newRow("insert") << "insert into t values (2)" << false << 1
                                << "SQL が結果を返しませんでした。" << QStringList();
        QTest::newRow("insert with the refresh box ticked") << "insert into t values (2)" << true << 1
                                                            << "SQL が結果を返しませんでした。" << QStringList();
        QTest::newRow("insert returning, refresh ticked") << "insert into t values (2) returning i" << true << 1
                                                          << "ファイルに出力しました。"
                                                          << QStringList{"i", "#2", "<none>"};
        QTest::newRow("select, refresh ticked: read again") << "select i from t order by i" << true << 0
                                                            << "ファイルに出力しました。"
                                                            << QStringList{"i", "#2", "#3"};
    }
    void excelOutputSendsNoChangeAgain()
    {
        QFETCH(QString, sql);
        QFETCH(bool, refresh);
        QFETCH(int, sentByRun);
        QFETCH(QString, message);
        QFETCH(QStringList, cells);
        qxtest::execOn(db, QStringLiteral("TRUNCATE t; TRUNCATE sent;"));
        if (sql.startsWith(QLatin1String("select")))
            qxtest::execOn(db, QStringLiteral("INSERT INTO t VALUES (2); TRUNCATE sent;"));
        qxOption.ExcelRefresh = refresh;
        auto *w = new TfrmSQL(session);
        QPointer<TfrmSQL> guard(w);
        typeText(w->txtSQL, sql);
        {
            Answers a;
            clickRun(w);
        }
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM sent")), QString::number(sentByRun));
        const QString rowsAfterRun = value(QStringLiteral("SELECT count(*) FROM t"));
        // another session changes the table before the output
        if (sql.startsWith(QLatin1String("select")))
            qxtest::execOn(db, QStringLiteral("INSERT INTO t VALUES (3); TRUNCATE sent;"));

        const QString file = tmp.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))
                                          + QStringLiteral(".xlsx"));
        Answers a(file);
        clickExcel(w->fraData);
        QTRY_VERIFY(!a.texts.isEmpty());
        QCOMPARE(a.texts.last(), message);
        if (a.excelAsked) {
            QCOMPARE(a.refreshTicked, refresh);
            // the box cannot be ticked for a statement that is not read again
            QCOMPARE(a.refreshEnabled, sql.startsWith(QLatin1String("select")));
        }
        // nothing changed t again (the SELECT's table was changed only by the
        // other session)
        const bool query = sql.startsWith(QLatin1String("select"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM sent")), QString::number(query ? 0 : sentByRun));
        if (!query)
            QCOMPARE(value(QStringLiteral("SELECT count(*) FROM t")), rowsAfterRun);
        if (cells.isEmpty()) {
            QVERIFY(!QFile::exists(file));
        } else {
            const QJsonObject book = readWorkbook(file);
            const QString sheet = book.value(QStringLiteral("active")).toString();
            QCOMPARE((QStringList{cellText(book, sheet, QStringLiteral("A1")), cellText(book, sheet, QStringLiteral("A2")),
                                  cellText(book, sheet, QStringLiteral("A3"))}),
                     cells);
        }
        QVERIFY(w->CloseWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A block of several statements reports each one's count in a box of
    // its own, as if ";" lines stood between them.
    void blockReportsEveryCount()
    {
        auto *w = new TfrmSQL(session);
        typeText(w->txtSQL, QStringLiteral("create table u (i int); insert into u values (1); "
                                           "insert into u values (2), (3); update u set i = i where i > 1"));
        Answers a;
        clickRun(w);
        QTRY_COMPARE(a.texts.size(), 4);
        const QString box = QStringLiteral(" SQLを実行しました。\r\n(対象：%1 レコード )");
        QCOMPARE(a.texts, QStringList({box.arg(0), box.arg(1), box.arg(2), box.arg(2)}));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM u")), QStringLiteral("3"));
        // a block of one statement: one box
        typeText(w->txtSQL, QStringLiteral("delete from u where i < 3"));
        clickRun(w);
        QTRY_COMPARE(a.texts.size(), 5);
        QCOMPARE(a.texts.last(), QStringLiteral(" SQLを実行しました。\r\n(対象：2 レコード )"));
        qxtest::execOn(db, QStringLiteral("DROP TABLE u"));
        QVERIFY(w->CloseWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QX_TEST_MAIN(TestSqlRerun)
#include "tst_sqlrerun.moc"
