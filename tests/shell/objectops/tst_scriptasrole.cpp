// Script output with data made by a role that is no superuser: one with
// SELECT on the tables and USAGE on their sequences. The rows it writes are
// the rows the server holds, floats to their last digit; a table whose row
// security would show the role only some of its rows is refused and told,
// never written in part; each sequence stands where it stood, and one the
// role may not even use is named. An object dropped after the list was read
// is told as not written and its row stays selected.
#include "qxtest.h"
#include "qxtestpeer.h"
#include "qxclick.h"

#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_optrec.h"
#include "editors/ddlrun/objopsrun.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"
#include "sqltools/source/fsource.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

const char *const kPassword = "ra pw";

// A click on a check box's or a radio button's mark.
void clickMark(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

QStringList filesUnder(const QString &dir)
{
    QStringList got;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        got << it.next().mid(dir.size() + 1);
    got.sort();
    return got;
}

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(no file)");
}

// The rows of the tables and where their sequences stand, every float with
// every digit whatever the server.
const char *const kRowsSQL = R"(SET extra_float_digits = 3;
SELECT concat_ws(E'\n',
  (SELECT string_agg(concat_ws('|', id, f, r, a, note), ' ' ORDER BY id) FROM ra.nums),
  (SELECT string_agg(concat_ws('|', id, v), ' ' ORDER BY id) FROM ra.ident),
  (SELECT string_agg(concat_ws('|', id, v), ' ' ORDER BY id) FROM ra.hid),
  (SELECT last_value || ' ' || is_called FROM ra.nums_id_seq),
  (SELECT last_value || ' ' || is_called FROM ra.ident_id_seq),
  (SELECT last_value || ' ' || is_called FROM ra.hid_id_seq)))";

} // namespace

class TestScriptAsRole : public QObject
{
    Q_OBJECT

    QString db;
    QString role;
    std::unique_ptr<TfrmMain> main;
    QStringList messages;

    TfrmObject *logonAsRole()
    {
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), role,
                                 QString::fromUtf8(kPassword));
        s->show();
        return s;
    }
    // Runs the script output of the selection, the option dialog answered
    // with clicks and keys: data into each table's own script, into the
    // folder `out` (or the one file `out` with `oneScript`).
    void runOutput(TfrmObject *s, bool oneScript, const QString &out)
    {
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            qxui::DialogAnswer a;
            if (q.kind != qxui::DialogKind::Custom) {
                messages << q.text;
                a.button = q.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
                return a;
            }
            auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
            o->show();
            if (o->chkOneScript->isChecked() != oneScript)
                clickMark(o->chkOneScript);
            if (!o->chkSameName->isChecked())
                clickMark(o->chkSameName);
            if (o->chkDir->isChecked())
                clickMark(o->chkDir);
            if (o->chkGrant->isChecked())
                clickMark(o->chkGrant);
            if (!o->chkInsert->isChecked())
                clickMark(o->chkInsert);
            auto *mode = o->rdoInsert->findChild<QRadioButton *>(QStringLiteral("rdoInsert0"));
            if (mode)
                clickMark(mode);
            auto *owner = o->findChild<QRadioButton *>(QStringLiteral("rdoOwner0"));
            if (owner)
                clickMark(owner);
            o->txtDir->selectAll();
            QTest::keyClick(o->txtDir, Qt::Key_Delete);
            QTest::keyClicks(o->txtDir, out);
            QTest::keyClick(o->btnOk, Qt::Key_Space);
            a.result = o->result();
            if (!mode || !mode->isChecked() || !owner || !owner->isChecked())
                a.result = QDialog::Rejected;
            return a;
        });
        s->mnuObjectClick();
        QVERIFY(s->actScript->isEnabled());
        s->actScript->trigger();
    }
    static QStringList selectedCaptions(TfrmObject *s)
    {
        QStringList out;
        for (const TqxListItem *item : s->lstObject->SelectedItems())
            out << item->Caption();
        return out;
    }
    // The session's own setting, read on the program's connection.
    static QString sessionSetting(TfrmObject *s, const QString &name)
    {
        pg::Query q(&s->dbsMain);
        q.setSQL(QStringLiteral("SELECT current_setting('%1')").arg(name));
        q.open();
        return q.fields(0).asString();
    }
    // Runs `file` with psql into `database`, stopping at the first error.
    static QString runScript(const QString &file, const QString &database)
    {
        const qxtest::ServerParams p = qxtest::server();
        QProcess psql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
        env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=pg_catalog"));
        psql.setProcessEnvironment(env);
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-f"), file,
                                            QStringLiteral("-h"), p.host, QStringLiteral("-p"), p.port,
                                            QStringLiteral("-U"), p.user, QStringLiteral("-d"), database});
        if (!psql.waitForFinished(120000))
            return QStringLiteral("psql did not finish");
        if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
            return QString::fromUtf8(psql.readAllStandardError());
        return QString();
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
        TfrmSource::RegisterScripts();
        role = QStringLiteral("ra_role_") + QString::number(QCoreApplication::applicationPid());
        db = qxtest::createDatabase(QStringLiteral("asrole"));
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, QString::fromUtf8(kPassword)));
        // floats that need every digit (the largest, the smallest, a sum
        // that is not 0.3); a serial and an identity moved on past their
        // rows; a serial whose
        // sequence the role may not use; rows that row security shows the
        // role only in part
        qxtest::execOn(db, QStringLiteral(R"(
            CREATE SCHEMA ra;
            CREATE TABLE ra.nums (id serial, f float8, r real, a float8[], note text);
            INSERT INTO ra.nums (f, r, a, note) VALUES
                (0.1::float8 + 0.2::float8, 1.0000001, '{1.7976931348623157e308,-2.2250738585072014e-308}', 'sum'),
                (1.7976931348623157e308, 3.4028235e38, '{0.30000000000000004}', 'largest'),
                (4.9406564584124654e-324, 1.4e-45, NULL, 'smallest'),
                (0.3, 0.3, '{0.3}', 'plain');
            SELECT nextval('ra.nums_id_seq');
            CREATE TABLE ra.ident (id bigint GENERATED BY DEFAULT AS IDENTITY (START WITH 10 INCREMENT BY 5), v text);
            INSERT INTO ra.ident (v) VALUES ('x'), ('y');
            SELECT nextval('ra.ident_id_seq');
            CREATE TABLE ra.hid (id serial, v text);
            INSERT INTO ra.hid (v) VALUES ('h1'), ('h2');
            CREATE TABLE ra.secret (id int, who text);
            INSERT INTO ra.secret VALUES (1, '%1'), (2, 'someone else');
            ALTER TABLE ra.secret ENABLE ROW LEVEL SECURITY;
            CREATE POLICY mine ON ra.secret USING (who = current_user);
            GRANT USAGE ON SCHEMA ra TO %1;
            GRANT SELECT ON ALL TABLES IN SCHEMA ra TO %1;
            GRANT USAGE ON SEQUENCE ra.nums_id_seq, ra.ident_id_seq TO %1;)")
                               .arg(role));
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase()
    {
        main.reset();
        qxtest::execOn(db, QStringLiteral("DROP SCHEMA IF EXISTS ra CASCADE; DROP OWNED BY ") + role);
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE ") + role);
    }
    void init()
    {
        qxOption.Encoding = 2;   // UTF-8
        qxOption.TreeSort = 0;
        ScriptOption = TScriptOption();
        messages.clear();
    }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // The tables the role may read whole, written into one file and run
    // into an empty database: the same rows, every float digit, and the
    // sequences where they stood; the one the role may not use is named
    // in the output's word and left at its start.
    void roleOutputRunsBack()
    {
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("ra.sql"));
        TfrmObject *s = logonAsRole();
        qxtest::showNode(s, {QStringLiteral("ra")});
        qxtest::selectRows(s, {QStringLiteral("nums"), QStringLiteral("ident"), QStringLiteral("hid")});
        runOutput(s, true, file);
        qxtest::closeSession(s);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("スクリプトが出力されました。")), qPrintable(messages.first()));
        QVERIFY2(messages.first().contains(QStringLiteral("位置を出力していません"))
                     && messages.first().contains(QStringLiteral("hid_id_seq"))
                     && !messages.first().contains(QStringLiteral("nums_id_seq"))
                     && !messages.first().contains(QStringLiteral("ident_id_seq")),
                 qPrintable(messages.first()));

        const QString copy = qxtest::createDatabase(QStringLiteral("asrole_copy"));
        qxtest::execOn(copy, QStringLiteral("CREATE SCHEMA ra"));
        const QString failed = runScript(file, copy);
        QVERIFY2(failed.isEmpty(), qPrintable(failed + QLatin1Char('\n') + readFile(file)));
        const QStringList original = qxtest::peerValue(db, QString::fromUtf8(kRowsSQL)).split(QLatin1Char('\n'));
        const QStringList copied = qxtest::peerValue(copy, QString::fromUtf8(kRowsSQL)).split(QLatin1Char('\n'));
        QCOMPARE(original.size(), 6);
        QCOMPARE(copied.mid(0, 5), original.mid(0, 5));
        // never used where it was made: at its start
        QCOMPARE(copied.at(5), QStringLiteral("1 false"));
    }

    // A table whose policies show the role one row of two is refused by the
    // server and told so, in each way of writing: the files of the tables
    // before it are written, its own is not, a one-file output is left as
    // it was found; the session's own row security setting is as before.
    void rowSecurityTableRefused_data()
    {
        QTest::addColumn<bool>("oneScript");
        QTest::newRow("a file per object") << false;
        QTest::newRow("one file") << true;
    }
    void rowSecurityTableRefused()
    {
        QFETCH(bool, oneScript);
        QTemporaryDir tmp;
        const QString out = oneScript ? tmp.filePath(QStringLiteral("all.sql")) : tmp.path();
        TfrmObject *s = logonAsRole();
        const QString before = sessionSetting(s, QStringLiteral("row_security"));
        qxtest::showNode(s, {QStringLiteral("ra")});
        qxtest::selectRows(s, {QStringLiteral("ident"), QStringLiteral("secret")});
        runOutput(s, oneScript, out);
        QCOMPARE(sessionSetting(s, QStringLiteral("row_security")), before);
        // the record of the output, which tells the server's refusal too:
        // no box after it
        QVERIFY2(messages.size() == 1, qPrintable(messages.join('|')));
        QVERIFY2(messages.at(0).contains(QStringLiteral("出力できなかったオブジェクト: ra.secret: "))
                     && messages.at(0).contains(QStringLiteral("row-level security")),
                 qPrintable(messages.at(0)));
        if (oneScript) {
            QVERIFY2(messages.at(0).contains(QStringLiteral("出力したオブジェクト: 0 件"))
                         && messages.at(0).contains(QStringLiteral("出力ファイルは元のままです。")),
                     qPrintable(messages.at(0)));
            QCOMPARE(filesUnder(tmp.path()), QStringList());
            QCOMPARE(selectedCaptions(s), (QStringList{QStringLiteral("ident"), QStringLiteral("secret")}));
        } else {
            QVERIFY2(messages.at(0).contains(QStringLiteral("出力したオブジェクト: 1 件")), qPrintable(messages.at(0)));
            QCOMPARE(filesUnder(tmp.path()), QStringList{QStringLiteral("ident.SQL")});
            QVERIFY(readFile(tmp.filePath(QStringLiteral("ident.SQL"))).contains(QStringLiteral("INSERT INTO")));
            QCOMPARE(selectedCaptions(s), QStringList{QStringLiteral("secret")});
        }
        qxtest::closeSession(s);
    }

    // An object dropped after the list was read: nothing of it is written,
    // the output says so and its row stays selected, whatever its kind.
    void droppedObjectNotWritten_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("drop");
        QTest::addColumn<bool>("oneScript");
        const QString table = QStringLiteral("CREATE TABLE ra.gone (id int)");
        QTest::newRow("table, a file per object") << table << "gone" << "DROP TABLE ra.gone" << false;
        QTest::newRow("table, one file") << table << "gone" << "DROP TABLE ra.gone" << true;
        QTest::newRow("view") << "CREATE VIEW ra.gone_v AS SELECT 1 AS one" << "gone_v"
                              << "DROP VIEW ra.gone_v" << false;
        QTest::newRow("sequence") << "CREATE SEQUENCE ra.gone_s" << "gone_s" << "DROP SEQUENCE ra.gone_s" << false;
        QTest::newRow("function") << "CREATE FUNCTION ra.gone_f() RETURNS int LANGUAGE sql AS 'SELECT 1'"
                                  << "gone_f" << "DROP FUNCTION ra.gone_f()" << false;
    }
    void droppedObjectNotWritten()
    {
        QFETCH(QString, make);
        QFETCH(QString, caption);
        QFETCH(QString, drop);
        QFETCH(bool, oneScript);
        qxtest::execOn(db, make);
        QTemporaryDir tmp;
        const QString out = oneScript ? tmp.filePath(QStringLiteral("all.sql")) : tmp.path();
        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        qxtest::showNode(s, {QStringLiteral("ra")});
        qxtest::selectRows(s, {caption});
        qxtest::execOn(db, drop);
        runOutput(s, oneScript, out);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("出力したオブジェクト: 0 件"))
                     && messages.first().contains(QStringLiteral("出力できなかったオブジェクト: ra.") + caption
                                                  + QStringLiteral(": オブジェクトが存在しません。")),
                 qPrintable(messages.first()));
        QCOMPARE(filesUnder(tmp.path()), QStringList());
        QCOMPARE(selectedCaptions(s), QStringList{caption});
        qxtest::closeSession(s);
    }
};

QX_TEST_MAIN(TestScriptAsRole)
#include "tst_scriptasrole.moc"
