#include "qxtestpeer.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"

#include <QComboBox>
#include <QTreeWidgetItemIterator>

// The life of a session window on the real server: what log-on leaves
// behind (transaction state, schema, session list) and what log-off undoes.
class TestSessionLife : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;

    TfrmObject *logon(const QString &schema, const QString &password = QString())
    {
        const qxtest::ServerParams p = qxtest::server();
        return new TfrmObject(main.get(), p.host, p.port, db, schema, p.user,
                              password.isNull() ? p.password : password);
    }

    // Counts rows of `table` over a connection of its own.
    int countFromOutside(const QString &table)
    {
        return qxtest::Peer(db).number(QStringLiteral("SELECT count(*) FROM ") + table);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("sesslife"));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA aaa; CREATE SCHEMA zzz; CREATE SCHEMA \"Mixed\"; "
                                          "CREATE SCHEMA \"MIXED\"; CREATE SCHEMA \" a\\b c \"; CREATE SCHEMA \"äb\"; "
                                          "CREATE TABLE public.t(a int)"));
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase()
    {
        main.reset();
    }

    void transactionAfterLogon_data()
    {
        QTest::addColumn<bool>("autoCommit");
        QTest::newRow("auto-commit off: inside a block") << false;
        QTest::newRow("auto-commit on: no block") << true;
    }
    void transactionAfterLogon()
    {
        QFETCH(bool, autoCommit);
        qxOption.UpdateToCommit = autoCommit;
        TfrmObject *s = logon(QStringLiteral("public"));
        QCOMPARE(s->dbsMain.inTransaction(), !autoCommit);
        QCOMPARE(main->cmbDBName->count(), 1);
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main->cmbDBName->count(), 0);
        qxOption.UpdateToCommit = true;
    }

    // The log-in schema: a missing or empty one takes the schema of the
    // user's own search path (not the first schema in name order), and a
    // missing one is reported once; a name typed in another letter case is
    // the schema the server reads for it (A to Z folded, no other letter:
    // Äb is not äb). The search path follows.
    void loginSchema_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("messages");
        // the search path as the server shows it: quoted only where a SET
        // would have quoted it
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << "nosuch" << "public" << 1 << "public";
        QTest::newRow("empty") << "" << "public" << 0 << "public";
        QTest::newRow("as typed") << "public" << "public" << 0 << "public";
        QTest::newRow("other case, one match") << "AAA" << "aaa" << 0 << "aaa";
        QTest::newRow("other case, two matches") << "mIxed" << "public" << 1 << "public";
        QTest::newRow("other case beyond A to Z") << "Äb" << "public" << 1 << "public";
        QTest::newRow("exact among two") << "Mixed" << "Mixed" << 0 << "\"Mixed\"";
        QTest::newRow("blanks and a backslash") << " a\\b c " << " a\\b c " << 0 << "\" a\\b c \"";
    }
    void loginSchema()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, messages);
        QFETCH(QString, path);
        int shown = 0;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &) {
            ++shown;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        TfrmObject *s = logon(typed);
        QCOMPARE(shown, messages);
        QCOMPARE(s->dbsMain.param(QStringLiteral("MetaDefSchema")), expected);
        pg::Query *q = s->OpenSQL(QStringLiteral("SELECT current_schema()"));
        QCOMPARE(q->fieldByName(QStringLiteral("current_schema")).asString(), expected);
        q->close();
        q = s->OpenSQL(QStringLiteral("SELECT current_setting('search_path')"));
        QCOMPARE(q->fields(0).asString(), path);
        q->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Logging on reads the schema list once: the tree of that log-on shows
    // the list read to find the log-in schema. A later fill reads it again.
    // The version comes with that list and the search path of a schema
    // found as typed is set by the same statement: neither costs one more.
    void logonReadsSchemasOnce()
    {
        qxtest::execOn(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_stat_statements"));
        const auto calls = [this](const char *pattern) {
            return qxtest::Peer(db).number(QStringLiteral("SELECT coalesce(sum(s.calls), 0) FROM pg_stat_statements s "
                                                          "JOIN pg_database d ON d.oid = s.dbid WHERE d.datname = current_database() "
                                                          "AND s.query ILIKE '") + QLatin1String(pattern) + QLatin1Char('\''));
        };
        const auto schemaListReads = [&] { return calls("SELECT DISTINCT CASE WHEN nspname LIKE%FROM pg_namespace%"); };
        const auto treeTexts = [](TfrmObject *s) {
            QStringList texts;
            for (QTreeWidgetItemIterator it(s->lstTree); *it; ++it)
                texts << (*it)->text(0);
            return texts;
        };
        // counted from here on: a reset of one database's counts needs
        // PostgreSQL 12, and before it a reset would clear every database's
        const int schemaListsBefore = schemaListReads();
        const int versionsBefore = calls("SELECT version()%");
        const int searchPathsBefore = calls("set search_path%");
        TfrmObject *s = logon(QStringLiteral("public"));
        QCOMPARE(schemaListReads() - schemaListsBefore, 1);
        QCOMPARE(calls("SELECT version()%"), versionsBefore);
        QCOMPARE(calls("set search_path%"), searchPathsBefore);
        QCOMPARE(s->DBVer, 999999);
        QVERIFY(treeTexts(s).contains(QStringLiteral("zzz")));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA later_one"));
        s->ShowTree();
        QCOMPARE(schemaListReads() - schemaListsBefore, 2);
        QVERIFY(treeTexts(s).contains(QStringLiteral("later_one")));
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qxtest::execOn(db, QStringLiteral("DROP SCHEMA later_one"));
    }

    // With auto-commit off the log-on opens a block; the user rolling it back
    // keeps the log-in schema's search path, whether the schema was found as
    // typed or in another letter case.
    void searchPathOutlivesRollback_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as typed") << "Mixed" << "Mixed";
        QTest::newRow("other case") << "AAA" << "aaa";
    }
    void searchPathOutlivesRollback()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        qxOption.UpdateToCommit = false;
        TfrmObject *s = logon(typed);
        QVERIFY(s->dbsMain.inTransaction());
        s->ExecuteSQL(QStringLiteral("ROLLBACK"));
        pg::Query *q = s->OpenSQL(QStringLiteral("SELECT current_schema()"));
        QCOMPARE(q->fields(0).asString(), expected);
        q->close();
        qxui::ScopedResponder discard([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::No;
            return a;
        });
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qxOption.UpdateToCommit = true;
    }

    // Logging off with auto-commit off rolls back what the user left open,
    // once the user has said so.
    void rollbackAtClose()
    {
        qxOption.UpdateToCommit = false;
        TfrmObject *s = logon(QStringLiteral("public"));
        s->ExecuteSQL(QStringLiteral("INSERT INTO public.t VALUES (1)"));
        QCOMPARE(countFromOutside(QStringLiteral("public.t")), 0);
        {
            QStringList asked;
            qxui::ScopedResponder discard([&](const qxui::DialogRequest &r) {
                asked << r.text;
                qxui::DialogAnswer a;
                a.button = QMessageBox::No;
                return a;
            });
            s->close();
            QCOMPARE(asked.size(), 1);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(countFromOutside(QStringLiteral("public.t")), 0);
        qxOption.UpdateToCommit = true;

        // With auto-commit on the same statement stays.
        s = logon(QStringLiteral("public"));
        s->ExecuteSQL(QStringLiteral("INSERT INTO public.t VALUES (1)"));
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(countFromOutside(QStringLiteral("public.t")), 1);
    }

    // A log-on that fails leaves no session behind in the main window.
    void failedLogonLeavesNothing()
    {
        const int before = main->cmbDBName->count();
        bool threw = false;
        try {
            std::unique_ptr<TfrmObject> s(logon(QStringLiteral("public"), QStringLiteral("wrong password")));
        } catch (const std::exception &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(main->cmbDBName->count(), before);
        QVERIFY(main->CurrentForm() == nullptr);
    }
};

QX_TEST_MAIN(TestSessionLife)
#include "tst_sessionlife.moc"
