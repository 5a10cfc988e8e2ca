// Paste of copied objects with the real script writers, the DDL preview
// and the script window, checked on the server through a connection of its
// own: a name already taken is refused and asked again (never replaced), a
// table's rows come along with identity and generated columns, and a schema
// whose name holds quotes receives what is pasted into it.
#include "qxtestpeer.h"

#include "editors/ddlrun/objopsrun.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "editors/keyed_register.h"
#include "shell/objectops/objectops.h"
#include "editors/objwindows.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "editors/table/ftable.h"

#include <QAction>

class TestObjectPaste : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    QStringList messages;
    QStringList prompts;   // the name questions: prompt ":" preset

    TfrmObject *logon()
    {
        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        return s;
    }
    static void trigger(TfrmObject *s, QAction *a)
    {
        s->mnuObjectClick();
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        a->trigger();
    }
    // Copies `name` from schema `from` and pastes it into `to`, answering
    // the name questions in turn from `answers` (an empty answer cancels)
    // with the check boxes as given.
    void copyAndPaste(const QString &from, const QString &name, const QString &to, QStringList answers,
                      bool withData = false)
    {
        TfrmObject *s = logon();
        qxtest::showNode(s, {from});
        qxtest::selectRows(s, {name});
        trigger(s, s->actCopy);
        qxtest::showNode(s, {to});
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            if (q.kind != qxui::DialogKind::Input) {
                messages << q.text;
                return a;
            }
            prompts << q.text + QLatin1Char(':') + q.value;
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            if (answer.isEmpty())
                a.button = QMessageBox::Cancel;
            a.value = answer;
            a.checkStates = QList<bool>(q.checkStates.size(), withData);
            return a;
        });
        trigger(s, s->actPaste);
        qxtest::closeSession(s);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        TfrmTable::Register();
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        db = qxtest::createDatabase(QStringLiteral("objpaste"));
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase() { main.reset(); }
    void init()
    {
        qxOption.UpdateToCommit = true;
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxOption.TreeSort = 0;
        ScriptOption = TScriptOption();
        messages.clear();
        prompts.clear();
    }

    // A view pasted under the name of an existing view is refused and the
    // name asked again; the existing view is left as it was. Cancelling the
    // second question makes nothing.
    void pasteRefusesAnExistingName_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("made");   // views of the target schema afterwards
        QTest::newRow("another name given") << "pv1" << QStringList{"v", "v_copy"} << QStringList{"v", "v_copy"};
        QTest::newRow("cancelled") << "pv2" << QStringList{"v", ""} << QStringList{"v"};
        QTest::newRow("a table's name") << "pv3" << QStringList{"t", "v_copy"} << QStringList{"v", "v_copy"};
    }
    void pasteRefusesAnExistingName()
    {
        QFETCH(QString, schema);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, made);
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS src;"
                                          "CREATE OR REPLACE VIEW src.v AS SELECT 1 AS one;"
                                          "CREATE SCHEMA %1; CREATE VIEW %1.v AS SELECT 2 AS two;"
                                          "CREATE TABLE %1.t (n int);")
                               .arg(schema));
        copyAndPaste(QStringLiteral("src"), QStringLiteral("v"), schema, answers);
        QCOMPARE(prompts, (QStringList{QStringLiteral("新規オブジェクト名:v"),
                                       QStringLiteral("新規オブジェクト名:") + answers.at(0)}));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first(),
                 QStringLiteral("オブジェクト ") + answers.at(0) + QStringLiteral(" は既に存在します。\r\n別の名前を入力して下さい。"));
        QCOMPARE(qxtest::Peer(db).column(QStringLiteral("SELECT viewname FROM pg_views WHERE schemaname = '%1' ORDER BY 1")
                                     .arg(schema)),
                 made);
        // the existing view is untouched
        QCOMPARE(qxtest::Peer(db).column(QStringLiteral("SELECT two FROM %1.v").arg(schema)), QStringList{"2"});
        if (made.contains(QStringLiteral("v_copy")))
            QCOMPARE(qxtest::Peer(db).column(QStringLiteral("SELECT one FROM %1.v_copy").arg(schema)), QStringList{"1"});
    }

    // A table's rows come along with the table: the identity column that
    // always makes its own value keeps the original's, the generated column
    // is computed by the copy, the other columns are copied as they are.
    void pasteWithDataOfIdentityAndGeneratedColumns()
    {
        qxtest::execOn(db, "CREATE SCHEMA pd1; CREATE SCHEMA pd2;"
                           "CREATE TABLE pd1.t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                           " d int GENERATED BY DEFAULT AS IDENTITY, a int,"
                           " g int GENERATED ALWAYS AS (a * 2) STORED, b text);"
                           "ALTER TABLE pd1.t DROP COLUMN b; ALTER TABLE pd1.t ADD COLUMN b text;"
                           "INSERT INTO pd1.t (a, b) VALUES (1, 'x'), (2, NULL), (3, 'z');"
                           "DELETE FROM pd1.t WHERE a = 2; INSERT INTO pd1.t (a, b) VALUES (4, 'w');");
        copyAndPaste(QStringLiteral("pd1"), QStringLiteral("t"), QStringLiteral("pd2"),
                     {QStringLiteral("t2"), QStringLiteral("t2_pkey")}, true);
        QCOMPARE(messages, QStringList());
        const QString rows = QStringLiteral("SELECT format('%s|%s|%s|%s|%s', id, d, a, g, b) FROM %1 ORDER BY id");
        const QStringList original = qxtest::Peer(db).column(rows.arg(QStringLiteral("pd1.t")));
        QCOMPARE(original, (QStringList{"1|1|1|2|x", "3|3|3|6|z", "4|4|4|8|w"}));
        QCOMPARE(qxtest::Peer(db).column(rows.arg(QStringLiteral("pd2.t2"))), original);
        // the copy's identity columns go on where the original's stand
        qxtest::execOn(db, "INSERT INTO pd2.t2 (a, b) VALUES (5, 'v')");
        QCOMPARE(qxtest::Peer(db).column(rows.arg(QStringLiteral("pd2.t2")) + " DESC LIMIT 1"), QStringList{"5|5|5|10|v"});
        // the copy's columns are still identity and generated ones
        QCOMPARE(qxtest::Peer(db).column("SELECT attname || ':' || attidentity::text || attgenerated::text FROM pg_attribute "
                                 "WHERE attrelid = 'pd2.t2'::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum"),
                 (QStringList{"id:a", "d:d", "a:", "g:s", "b:"}));
    }

    // A schema whose name holds double quotes receives the table, not the
    // schema of the name without them.
    void pasteIntoASchemaNamedWithQuotes()
    {
        qxtest::execOn(db, "CREATE SCHEMA pq; CREATE TABLE pq.t (id int PRIMARY KEY, v text);"
                           "INSERT INTO pq.t VALUES (1, 'one');"
                           "CREATE SCHEMA q; CREATE SCHEMA \"\"\"q\"\"\";");
        copyAndPaste(QStringLiteral("pq"), QStringLiteral("t"), QStringLiteral("\"q\""),
                     {QStringLiteral("t"), QStringLiteral("t_pkey")}, true);
        QCOMPARE(messages, QStringList());
        QCOMPARE(qxtest::Peer(db).column("SELECT schemaname || '.' || tablename FROM pg_tables "
                                 "WHERE schemaname IN ('q', '\"q\"') ORDER BY 1"),
                 QStringList{"\"q\".t"});
        QCOMPARE(qxtest::Peer(db).column("SELECT v FROM \"\"\"q\"\"\".t"), QStringList{"one"});
    }
};

QX_TEST_MAIN(TestObjectPaste)
#include "tst_objectpaste.moc"
