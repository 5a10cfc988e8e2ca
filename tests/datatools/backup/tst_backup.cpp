#include "qxtestpeer.h"
#include "qxschemadump.h"
#include "qxclick.h"

#include "../datatoolstest.h"

#include "datatools/backup/fexp.h"
#include "datatools/backup/fimp.h"
#include "datatools/common/listpair.h"
#include "core/ui/qxnamebox.h"
#include "datatools/common/toolargs.h"
#include "datatools/common/toolrun.h"
#include "app/wiring/featurewiring.h"
#include "datatools/datatools_register.h"
#include "admin/roles/fuserlist.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/options/qxradiogroup.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/qxsub.h"
#include "core/options/qxsub_optrec.h"

#include <libpq-fe.h>

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using dttest::click;
using dttest::dumpWhole;
using dttest::clickTab;
using dttest::typeInto;

// Backup and restore through the real dump and restore programs of this
// machine, driven the user's way: a schema whose name holds a quote, a
// semicolon and a blank is backed up in the custom format from the object
// list's tree (the session's password reaching the tool through its password
// file only) and the archive restored into a fresh database by the restore
// window; the restored schema dumps the same as the original. A restore of
// three schemas whose second run fails stops there; a table named with capitals
// restores by the name typed with them. A dump against a port where no server
// listens fails and says so. A table or schema beside a twin that differs
// only in blanks at an end is backed up from the object list and restored
// from the restore window's list whole, never its twin.
class TestBackup : public QObject
{
    Q_OBJECT

    QString src;
    QString twins;   // the database of the twins' cases
    QString roles;   // the database of the role and log-on cases
    QTemporaryDir tmp;
    const QString schema = QStringLiteral("we\"ird; sch");

    // pg_dump of one schema (data included), without the lines that differ
    // from one run to the next.
    static QString dumpSchema(const QString &db, const QString &name)
    {
        const qxtest::ServerParams p = qxtest::server();
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
        proc.setProcessEnvironment(env);
        proc.start(QStringLiteral("pg_dump"), {"-h", p.host, "-p", p.port, "-U", p.user, "-n",
                                               datatools::DumpPatternQuote(name), db});
        if (!proc.waitForFinished(60000) || proc.exitCode() != 0)
            return QStringLiteral("<pg_dump failed: %1>").arg(QString::fromLocal8Bit(proc.readAllStandardError()));
        QStringList kept;
        for (const QString &l : QString::fromUtf8(proc.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (!l.startsWith(QLatin1String("\\restrict")) && !l.startsWith(QLatin1String("\\unrestrict")))
                kept << l;
        return kept.join(QLatin1Char('\n'));
    }
    // The whole of an archive restored into `db` by the restore program.
    static void restoreWhole(const QString &db, const QString &archive)
    {
        const qxtest::ServerParams p = qxtest::server();
        TImpOption o;
        o.ImpFile = archive;
        datatools::TToolContext c;
        c.Conn = {p.host, p.port, p.user, db};
        c.DBVer = 999999;
        c.ServerVersion = 150000;
        const datatools::TToolRunResult run = datatools::RunTool(
            QStringLiteral("pg_restore"), datatools::RestoreArguments(o, c).first(), p.user, p.password, {});
        QVERIFY2(run.Succeeded(), qPrintable(run.Lines.join(QLatin1Char('\n'))));
    }
    // The values of column a of `table` on `db`, in order; "gone" when there
    // is no such table.
    static QString values(const QString &db, const QString &table)
    {
        if (dttest::value(db, QStringLiteral("SELECT to_regclass('%1') IS NULL").arg(QString(table).replace('\'', "''")))
            == QLatin1String("t"))
            return QStringLiteral("gone");
        return dttest::value(db, QStringLiteral("SELECT string_agg(a::text, ',' ORDER BY a) FROM %1").arg(table));
    }
    // The backup window on one schema of the source, typed the user's way:
    // the format, the file, no log file; left on the option page.
    TfrmExp *schemaBackup(TfrmMain &main, const QString &schema, int format, const QString &file)
    {
        TfrmExp *w = TfrmExp::ShowWindow(qxtest::logon(&main, src), 1, {schema}, {});
        if (!w)
            return nullptr;
        clickTab(w->pagMain, w->tabSelect);
        click(w->rdoFormat->Button(format));
        typeInto(w->txtExpFile, file);
        clickTab(w->pagMain, w->tabOption);
        if (w->chkLog->isChecked())
            click(w->chkLog);
        return w;
    }
    // Runs the backup with the log on screen only: the message says it ended
    // (failed, when not `allowed`), and the log's first line, the command,
    // holds `logged` as a word of its own.
    static void runLogged(TfrmExp *w, bool allowed, const QString &logged)
    {
        if (w->chkLog->isChecked())
            click(w->chkLog);
        Answers answers;
        click(w->btnExec);
        const QString said = answers.texts.last();
        QVERIFY2(said.startsWith(allowed ? QStringLiteral("バックアップを完了しました。")
                                         : QStringLiteral("バックアップに失敗しました。")),
                 qPrintable(said + w->txtLog->text()));
        const QString log = w->txtLog->text();
        QVERIFY2(log.section(QLatin1Char('\n'), 0, 0).contains(QLatin1Char(' ') + logged + QLatin1Char(' ')),
                 qPrintable(log.left(400)));
    }
    // Answers questions with Yes, notes every message.
    struct Answers {
        QStringList texts;
        qxui::ScopedResponder responder{[this](const qxui::DialogRequest &r) {
            texts << r.text;
            qxui::DialogAnswer a;
            a.button = r.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
            return a;
        }};
    };

    // Names that differ only in blanks at an end, each with rows of its own.
    static void twinCases()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("twin");
        QTest::newRow("leading blank") << "ld7" << " lead" << "ld7.\" lead\"" << "ld7.lead";
        QTest::newRow("trailing blank") << "ld7" << "trail " << "ld7.\"trail \"" << "ld7.trail";
        QTest::newRow("schema with a leading blank") << " ld7e" << "t" << "\" ld7e\".t" << "ld7e.t";
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        QVERIFY(tmp.isValid());
        qxsubInitialize();
        RegisterDataToolWindows();
        WireFeatureCommands();
        src = qxtest::createDatabase(QStringLiteral("bksrc"));
        qxtest::execOn(src, QStringLiteral(
            "CREATE SCHEMA \"we\"\"ird; sch\";"
            "CREATE TABLE \"we\"\"ird; sch\".\"T a\"(id serial PRIMARY KEY, v text, n numeric(8,2) CHECK (n > 0));"
            "INSERT INTO \"we\"\"ird; sch\".\"T a\"(v, n) VALUES ('it''s', 1.5), (NULL, 2), ('', 3);"
            "CREATE INDEX ON \"we\"\"ird; sch\".\"T a\"(v);"
            "CREATE VIEW \"we\"\"ird; sch\".v AS SELECT v FROM \"we\"\"ird; sch\".\"T a\";"
            "CREATE SCHEMA other; CREATE TABLE other.x(a int);"
            "CREATE SCHEMA a; CREATE TABLE a.t(a int); INSERT INTO a.t VALUES (1);"
            "CREATE SCHEMA b; CREATE TABLE b.t(a int); INSERT INTO b.t VALUES (2);"
            "CREATE SCHEMA c; CREATE TABLE c.t(a int); INSERT INTO c.t VALUES (3);"));
        twins = qxtest::createDatabase(QStringLiteral("bktwins"));
        qxtest::execOn(twins, QStringLiteral(
            "CREATE SCHEMA ld7; CREATE TABLE ld7.\" lead\"(a int); CREATE TABLE ld7.lead(a int);"
            "CREATE TABLE ld7.\"trail \"(a int); CREATE TABLE ld7.trail(a int);"
            "CREATE SCHEMA \" ld7e\"; CREATE TABLE \" ld7e\".t(a int); CREATE SCHEMA ld7e; CREATE TABLE ld7e.t(a int);"
            "INSERT INTO ld7.\" lead\" VALUES (5), (6); INSERT INTO ld7.lead VALUES (1), (2);"
            "INSERT INTO ld7.\"trail \" VALUES (5), (6); INSERT INTO ld7.trail VALUES (1), (2);"
            "INSERT INTO \" ld7e\".t VALUES (5), (6); INSERT INTO ld7e.t VALUES (1), (2);"));
        // Roles live beyond the test's databases: made once, their
        // passwords set on every run. Only " t8rb" and " u" may read the
        // schema rb; their twins may not.
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral(
            "DO $$ BEGIN"
            " IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = ' t8rb') THEN CREATE ROLE \" t8rb\" NOLOGIN; END IF;"
            " IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 't8rb') THEN CREATE ROLE t8rb NOLOGIN; END IF;"
            " IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = ' u') THEN CREATE ROLE \" u\" LOGIN; END IF;"
            " IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'u') THEN CREATE ROLE u LOGIN; END IF;"
            " END $$;"
            "ALTER ROLE \" u\" PASSWORD 'pw of lead'; ALTER ROLE u PASSWORD 'pw of plain';"));
        roles = qxtest::createDatabase(QStringLiteral("bkroles"));
        qxtest::execOn(roles, QStringLiteral(
            "CREATE SCHEMA rb; CREATE TABLE rb.t(a int); INSERT INTO rb.t VALUES (7);"
            "GRANT USAGE ON SCHEMA rb TO \" t8rb\", \" u\"; GRANT SELECT ON rb.t TO \" t8rb\", \" u\";"));
    }
    void cleanupTestCase() { qxsubFinalize(); }

    void dumpSchemaAndRestoreIt()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        const QString archive = tmp.filePath(QStringLiteral("out/schema.dmp"));
        const QString logFile = tmp.filePath(QStringLiteral("backup.log"));
        TfrmMain main;
        main.show();
        TfrmObject *s = qxtest::logon(&main, src);
        // the schema's node in the tree, then the tree's backup command
        TqxTreeNode *root = s->lstTree->Node(0);
        TqxTreeNode *node = nullptr;
        for (int i = 0; root && i < root->Count(); ++i)
            if (root->Child(i)->Text() == schema)
                node = root->Child(i);
        QVERIFY(node);
        QVERIFY(qxtest::clickItem(s->lstTree, node));
        QCOMPARE(s->lstTree->Selected(), node);
        QAction *backup = s->findChild<QAction *>(QStringLiteral("actDBExport"));
        QVERIFY(backup && backup->isEnabled());
        backup->trigger();
        auto *w = main.findChild<TfrmExp *>();
        QVERIFY(w);
        QCOMPARE(w->lstSelect->ItemCount(), 1);
        QCOMPARE(w->lstSelect->Item(0)->Caption(), schema);

        // the window opens on its options; the user turns to 選択
        QCOMPARE(w->pagMain->currentWidget(), w->tabOption);
        clickTab(w->pagMain, w->tabSelect);
        click(w->rdoFormat->Button(1));   // custom
        typeInto(w->txtExpFile, archive);
        clickTab(w->pagMain, w->tabOption);
        typeInto(w->txtLogFile, logFile);
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts.first(), QStringLiteral("バックアップを開始します。よろしいですか？"));
            // the folder of the file did not exist
            QVERIFY(answers.texts.at(1).startsWith(QStringLiteral("指定したフォルダが存在しないため、")));
            QCOMPARE(answers.texts.last(), QStringLiteral("バックアップを完了しました。"));
        }
        QVERIFY(QFileInfo(archive).size() > 0);
        QCOMPARE(ExpOption.Format, 1);
        // the log: the command line first, then what the tool printed; the
        // password nowhere
        const QString log = w->txtLog->text();
        QVERIFY2(log.startsWith(w->txtPgm->text() + QLatin1Char(' ')), qPrintable(log.left(200)));
        QVERIFY(!log.contains(qxtest::server().password));
        QFile lf(logFile);
        QVERIFY(lf.open(QIODevice::ReadOnly));
        const QString written = QString::fromLocal8Bit(lf.readAll());
        QString pane = log;
        pane.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(written, pane);
        QVERIFY2(written.contains(QStringLiteral("dumping contents of table")), qPrintable(written));

        // restore into a fresh database through the restore window
        const QString dst = qxtest::createDatabase(QStringLiteral("bkdst"));
        TfrmObject *s2 = qxtest::logon(&main, dst);
        QCOMPARE(main.CurrentForm(), s2);
        QVERIFY(main.actAdminImport->isEnabled());
        main.actAdminImport->trigger();
        auto *r = main.findChild<TfrmImp *>();
        QVERIFY(r);
        QCOMPARE(r->OwnerForm(), s2);
        // the whole archive: the schema with everything in it
        click(r->rdoMode->Button(0));
        QVERIFY(!r->grpSchema->isVisible());
        typeInto(r->txtImpFile, archive);
        {
            Answers answers;
            click(r->btnExec);
            QCOMPARE(answers.texts.first(), QStringLiteral("リストアを開始します。よろしいですか？"));
            QCOMPARE(answers.texts.last(), QStringLiteral("インポートを完了しました。"));
        }
        QCOMPARE(dumpSchema(dst, schema), dumpSchema(src, schema));
        QCOMPARE(dttest::value(dst, QStringLiteral("SELECT count(*) FROM \"we\"\"ird; sch\".\"T a\" WHERE v IS NULL")),
                 QStringLiteral("1"));
        QCOMPARE(dttest::value(dst, QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'other'")),
                 QStringLiteral("0"));
        QCOMPARE(ImpOption.Mode, 0);
    }

    // The backup window's checks before a run, in their order: each stops
    // the run with its message on its page, and the options stay as stored.
    // The schema page of the user list hands the selected schemas to the
    // backup window through its pop-up menu.
    void userListHandsSchemasToBackup()
    {
        TfrmMain main;
        main.show();
        TfrmObject *s = qxtest::logon(&main, src);
        TfrmUserList *list = TfrmUserList::Create(s);
        QVERIFY(list);
        QTabBar *tabs = list->pagUser->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(list->PageKind(), ObjectKind::Schema);
        TqxListView *l = list->lstObject;
        auto rowOf = [l](const QString &caption) {
            for (int i = 0; i < l->ItemCount(); ++i)
                if (l->Item(i)->Caption() == caption)
                    return l->model()->index(i, 0);
            return QModelIndex();
        };
        QVERIFY(qxtest::clickCell(l, rowOf(QStringLiteral("a"))));
        QVERIFY(qxtest::clickCell(l, rowOf(QStringLiteral("c")), Qt::ControlModifier));
        QCOMPARE(l->SelCount(), 2);
        const QPoint c = qxtest::shownCell(l, rowOf(QStringLiteral("c"))).center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, c, l->viewport()->mapToGlobal(c));
        QApplication::sendEvent(l->viewport(), &menuEvent);
        QMenu *menu = list->mnuUser;
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
        QTest::keyClick(menu, Qt::Key_B);   // バックアップ(&B)
        TfrmExp *w = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((w = main.findChild<TfrmExp *>()) != nullptr, 5000);
        QStringList chosen;
        for (int i = 0; i < w->lstSelect->ItemCount(); ++i)
            chosen << w->lstSelect->Item(i)->Caption();
        QCOMPARE(chosen, QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    }

    void backupChecks_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("file");     // below the temporary folder; "-" empty
        QTest::addColumn<QString>("logFile");
        QTest::addColumn<QString>("tool");     // empty: the one found
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("optionPage");
        QTest::newRow("directory named with a dot") << 3 << 0 << "x.d" << "b.log" << ""
                                                    << "directoryはフォルダ名を入力して下さい。" << false;
        QTest::newRow("directory that exists") << 3 << 0 << "" << "b.log" << ""
                                               << "指定したフォルダは既に存在しています。" << false;
        QTest::newRow("no file") << 0 << 0 << "-" << "b.log" << "" << "出力ファイル名を入力して下さい。" << false;
        QTest::newRow("schemas without a target") << 0 << 1 << "x.sql" << "b.log" << ""
                                                  << "対象オブジェクトを選択して下さい。" << false;
        QTest::newRow("log file missing") << 0 << 0 << "x.sql" << "" << ""
                                          << "ログ出力ファイルを入力して下さい。" << true;
        QTest::newRow("tool missing") << 0 << 0 << "x.sql" << "b.log" << "/nonexistent/pg_dump"
                                      << "使用ツールが存在しません。" << true;
    }
    void backupChecks()
    {
        QFETCH(int, format);
        QFETCH(int, mode);
        QFETCH(QString, file);
        QFETCH(QString, logFile);
        QFETCH(QString, tool);
        QFETCH(QString, message);
        QFETCH(bool, optionPage);
        TfrmMain main;   // reads the stored options
        main.show();
        const QString stored = ExpOption.ExpFile;
        TfrmExp *w = TfrmExp::ShowWindow(qxtest::logon(&main, src), mode, {}, {});
        QVERIFY(w);
        clickTab(w->pagMain, w->tabSelect);
        click(w->rdoFormat->Button(format));
        typeInto(w->txtExpFile, file == QLatin1String("-") ? QString() : tmp.filePath(file));
        clickTab(w->pagMain, w->tabOption);
        QVERIFY(w->chkLog->isChecked());
        typeInto(w->txtLogFile, logFile.isEmpty() ? QString() : tmp.filePath(logFile));
        if (!tool.isEmpty())
            typeInto(w->txtPgm, tool);
        clickTab(w->pagMain, w->tabSelect);
        Answers answers;
        click(w->btnExec);
        QCOMPARE(answers.texts, QStringList{message});
        QCOMPARE(w->pagMain->currentWidget(), optionPage ? w->tabOption : w->tabSelect);
        QCOMPARE(ExpOption.ExpFile, stored);
        QVERIFY(w->txtLog->text().isEmpty());
    }

    void restoreStopsAtFailedRun()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();   // the archive restored is made by pg_dump
        // the whole source database as one archive
        const QString archive = tmp.filePath(QStringLiteral("all.dmp"));
        dumpWhole(src, archive);
        if (QTest::currentTestFailed())
            return;

        // The schemas are there (a restore of chosen schemas makes their
        // objects, not the schemas); the second one's table is in the way.
        const QString dst = qxtest::createDatabase(QStringLiteral("bkstop"));
        qxtest::execOn(dst, QStringLiteral("CREATE SCHEMA a; CREATE SCHEMA b; CREATE TABLE b.t(a int); CREATE SCHEMA c;"));
        TfrmMain main;
        main.show();
        TfrmImp *r = TfrmImp::ShowWindow(qxtest::logon(&main, dst));
        QVERIFY(r);
        click(r->rdoMode->Button(1));
        QCOMPARE(r->rdoMode->ItemIndex(), 1);
        QVERIFY(r->grpSchema->isVisible());
        typeInto(r->txtImpFile, archive);
        QCOMPARE(r->lstSchema->ItemCount(), 0);
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("c")}) {
            typeInto(qxtest::textEdit(r->cmbSchema), name);
            click(r->btnAddUser);
        }
        // the same schema twice is listed once
        QCOMPARE(r->lstSchema->ItemCount(), 3);
        clickTab(r->pagMain, r->tabOption);
        click(r->chkError);
        QVERIFY(r->chkError->isChecked());
        click(r->chkLog);   // no log file
        QVERIFY(!r->chkLog->isChecked());
        {
            Answers answers;
            click(r->btnExec);
            const QString failed = answers.texts.last();
            QVERIFY2(failed.startsWith(QStringLiteral("リストアに失敗しました。（2 / 3 回目）\r\n終了コード: 1")),
                     qPrintable(failed));
            QVERIFY2(failed.contains(QStringLiteral("already exists")), qPrintable(failed));
            // the status bar tells the same end
            QCOMPARE(main.stsMain->PanelText(2), QStringLiteral("リストアに失敗しました。（2 / 3 回目） 終了コード: 1"));
        }
        QCOMPARE(dttest::value(dst, QStringLiteral("SELECT count(*) FROM a.t")), QStringLiteral("1"));
        QCOMPARE(dttest::value(dst, QStringLiteral("SELECT count(*) FROM b.t")), QStringLiteral("0"));
        QCOMPARE(dttest::value(dst, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'c'")),
                 QStringLiteral("0"));
        // two command lines, the second after a separator line
        const QStringList log = r->txtLog->text().split(QRegularExpression(QStringLiteral("\r?\n")));
        int commands = 0;
        for (const QString &l : log)
            if (l.startsWith(r->txtPgm->text() + QLatin1Char(' ')))
                ++commands;
        QCOMPARE(commands, 2);
        QVERIFY(log.contains(QString(200, QLatin1Char('-'))));
        QCOMPARE(ImpOption.SchemaList, QStringLiteral("a\r\nb\r\nc\r\n"));
    }

    // A table named with capitals is restored by the name typed with them:
    // the archive holds "Big" and big side by side, and only "Big" comes back.
    void restoreMixedCaseTable()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();   // the archive restored is made by pg_dump
        const QString from = qxtest::createDatabase(QStringLiteral("bkcase"));
        qxtest::execOn(from, QStringLiteral("CREATE SCHEMA \"Mix\";"
                                            "CREATE TABLE \"Mix\".\"Big\"(a int); INSERT INTO \"Mix\".\"Big\" VALUES (1);"
                                            "CREATE TABLE \"Mix\".big(a int); INSERT INTO \"Mix\".big VALUES (2);"));
        const QString archive = tmp.filePath(QStringLiteral("case.dmp"));
        dumpWhole(from, archive);
        if (QTest::currentTestFailed())
            return;
        // a restore of chosen tables makes the tables, not their schema
        const QString dst = qxtest::createDatabase(QStringLiteral("bkcasedst"));
        qxtest::execOn(dst, QStringLiteral("CREATE SCHEMA \"Mix\";"));
        TfrmMain main;
        main.show();
        TfrmImp *r = TfrmImp::ShowWindow(qxtest::logon(&main, dst));
        QVERIFY(r);
        click(r->rdoMode->Button(2));
        QVERIFY(r->txtFromTable->isVisible());
        typeInto(r->txtImpFile, archive);
        typeInto(qxtest::textEdit(r->cmbSchema), QStringLiteral("Mix"));
        typeInto(r->txtFromTable, QStringLiteral("Big"));
        QCOMPARE(qxtest::shownText(r->cmbSchema), QStringLiteral("Mix"));
        QCOMPARE(r->txtFromTable->text(), QStringLiteral("Big"));
        click(r->btnAddUser);
        QCOMPARE(r->lstSchema->ItemCount(), 1);
        QCOMPARE(r->lstSchema->Item(0)->Caption(), QStringLiteral("Mix"));
        QCOMPARE(r->lstSchema->Item(0)->SubItem(0), QStringLiteral("Big"));
        {
            Answers answers;
            click(r->btnExec);
            QCOMPARE(answers.texts.last(), QStringLiteral("インポートを完了しました。"));
        }
        QCOMPARE(dttest::value(dst, QStringLiteral("SELECT string_agg(a::text, ',') FROM \"Mix\".\"Big\"")),
                 QStringLiteral("1"));
        QCOMPARE(dttest::value(dst, QStringLiteral("SELECT string_agg(relname, ',') FROM pg_class"
                                                   " WHERE relnamespace = '\"Mix\"'::regnamespace")),
                 QStringLiteral("Big"));
        QCOMPARE(ImpOption.TableList, QStringLiteral("Big\r\n"));
    }

    // A dump that fails (here: a table locked by another session past the
    // lock timeout) leaves the backup it would have replaced byte for byte
    // and no file of its own; the next dump that succeeds replaces it.
    // Where the pg_dump at hand is older than the server, the backup is
    // refused before it runs, which keeps the old backup the same way.
    void failedDumpKeepsTheOldBackup()
    {
        const QString unfit = qxtest::pgDumpUnfit();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString archive = dir.filePath(QStringLiteral("a.dmp"));
        const QByteArray old(100000, 'o');
        {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(old), qint64(old.size()));
        }
        qxtest::Peer locker(src);
        QVERIFY(locker.exec(QStringLiteral("BEGIN; LOCK TABLE a.t IN ACCESS EXCLUSIVE MODE")));

        TfrmMain main;
        main.show();
        TfrmExp *w = schemaBackup(main, QStringLiteral("a"), 1, archive);
        QVERIFY(w);
        typeInto(w->txtTimeOut, QStringLiteral("200"));
        {
            Answers answers;
            click(w->btnExec);
            const QString said = answers.texts.last();
            QVERIFY2(unfit.isEmpty() ? said.startsWith(QStringLiteral("バックアップに失敗しました。"))
                                     : said.startsWith(QStringLiteral("使用ツールのバージョン ("))
                                           && said.contains(QStringLiteral("より古いため、実行できません。")),
                     qPrintable(answers.texts.join(QLatin1Char('|'))));
        }
        QFile f(archive);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        f.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.dmp"});
        if (!unfit.isEmpty())
            QSKIP(qPrintable(unfit));   // the backup that succeeds is pg_dump's run

        locker.exec(QStringLiteral("ROLLBACK"));
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts.last(), QStringLiteral("バックアップを完了しました。"));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "PGDMP");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.dmp"});
    }

    // The rows' OIDs asked of a dump that cannot keep them (this machine's
    // tool is newer than 11, whose successor dropped the switch) are refused
    // with a word on the option page, the box focused: nothing runs, no file
    // is made, no backup is told complete without them.
    void oidsRefusedWhereTheDumpCannotKeepThem()
    {
        const auto untick = qScopeGuard([] { ExpOption.Oid = false; });
        TfrmMain main;
        main.show();
        const QString file = tmp.filePath(QStringLiteral("oids.dmp"));
        TfrmExp *w = schemaBackup(main, QStringLiteral("a"), 1, file);
        QVERIFY(w);
        QVERIFY(!w->chkOid->isChecked());
        click(w->chkOid);
        QVERIFY(w->chkOid->isChecked());
        Answers answers;
        click(w->btnExec);
        QCOMPARE(answers.texts.size(), 2);
        QCOMPARE(answers.texts.first(), QStringLiteral("バックアップを開始します。よろしいですか？"));
        if (qxtest::pgDumpUnfit().isEmpty()) {
            QVERIFY2(answers.texts.last().startsWith(QStringLiteral("「OIDを含める」は、PostgreSQL 11以前のサーバを")),
                     qPrintable(answers.texts.last()));
            QCOMPARE(QApplication::focusWidget(), w->chkOid);
        } else {
            // a server newer than the tool is refused first, as always
            QVERIFY2(answers.texts.last().startsWith(QStringLiteral("使用ツールのバージョン (")), qPrintable(answers.texts.last()));
        }
        QCOMPARE(w->pagMain->currentWidget(), w->tabOption);
        QVERIFY(w->txtLog->text().isEmpty());
        QVERIFY(!QFileInfo::exists(file));
        w->close();
    }

    // A password in the program's environment is not the session's: the
    // dump logs on with the session's own, whatever PGPASSWORD says.
    void environmentPasswordIsNotUsed()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();   // the backup is pg_dump's run
        const QByteArray saved = qgetenv("PGPASSWORD");
        const bool had = qEnvironmentVariableIsSet("PGPASSWORD");
        qputenv("PGPASSWORD", "someone else's password");
        struct Restore {
            QByteArray saved;
            bool had;
            ~Restore() { had ? qputenv("PGPASSWORD", saved) : qunsetenv("PGPASSWORD"); }
        } restore{saved, had};
        const QString archive = tmp.filePath(QStringLiteral("env/b.sql"));
        QVERIFY(QDir().mkpath(QFileInfo(archive).absolutePath()));
        TfrmMain main;
        main.show();
        TfrmExp *w = schemaBackup(main, QStringLiteral("b"), 0, archive);
        QVERIFY(w);
        Answers answers;
        click(w->btnExec);
        QVERIFY2(answers.texts.last() == QStringLiteral("バックアップを完了しました。"),
                 qPrintable(answers.texts.join(QLatin1Char('|')) + w->txtLog->text()));
        QFile f(archive);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("CREATE TABLE b.t"));
    }

    void dumpToWrongPortFails()
    {
        const qxtest::ServerParams p = qxtest::server();
        TExpOption o;
        o.ExpFile = tmp.filePath(QStringLiteral("never.sql"));
        datatools::TToolContext c;
        c.Conn = {p.host, QStringLiteral("1"), p.user, src};
        QStringList seen;
        const datatools::TToolRunResult r = datatools::RunTool(
            QStringLiteral("pg_dump"), datatools::DumpArguments(o, c), p.user, p.password,
            [&](const QString &l) { seen << l; });
        QVERIFY(r.Started);
        QVERIFY(!r.Succeeded());
        QCOMPARE(r.ExitCode, 1);
        QCOMPARE(seen, r.Lines);
        QVERIFY2(r.Tail(2).join(QString()).contains(QStringLiteral("port 1")), qPrintable(r.Lines.join('\n')));
    }

    // Output lines end at LF or CR LF; the last one is kept without an end.
    void outputLines()
    {
        const datatools::TToolRunResult r = datatools::RunTool(
            QStringLiteral("/usr/bin/printf"), {QStringLiteral("a\\r\\nb\\n\\nc")}, QString(), QString(), {});
        QVERIFY(r.Succeeded());
        QCOMPARE(r.Lines, (QStringList{"a", "b", "", "c"}));
        const datatools::TToolRunResult missing =
            datatools::RunTool(tmp.filePath(QStringLiteral("no-such-tool")), {}, QString(), QString(), {});
        QVERIFY(!missing.Started);
    }

    void escStopsTool()
    {
        QWidget target;
        target.show();
        // One Esc while the tool runs (a second one would be a second word
        // from the user), then its end waited for, 20 s at most; then the
        // tool is stopped and the test fails
        bool returned = false;
        bool pressed = false;
        qxtest::Poll esc(
            QStringLiteral("the tool to stop at Esc"),
            [&] {
                if (returned)
                    return true;
                if (!pressed) {
                    pressed = true;
                    QTest::keyClick(&target, Qt::Key_Escape);
                }
                return false;
            },
            [] { StopExternalTool(); });
        const datatools::TToolRunResult r =
            datatools::RunTool(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, QString(), QString(), {});
        returned = true;
        QVERIFY2(esc.failure().isEmpty(), qPrintable(esc.failure()));
        QVERIFY(r.Started);
        QVERIFY(r.Stopped);
        QVERIFY(!r.Succeeded());
    }

    // The object list's backup command hands the selected row over whole:
    // the archive holds that table, not its twin, as a restore of it into
    // an empty database shows.
    void objectListBackupTakesTheRowWhole_data() { twinCases(); }
    void objectListBackupTakesTheRowWhole()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();   // the backup is pg_dump's run
        QFETCH(QString, schema);
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(QString, twin);
        const QString archive = tmp.filePath(QStringLiteral("twin %1.dmp").arg(QTest::currentDataTag()));
        TfrmMain main;
        main.show();
        main.resize(1100, 800);
        TfrmObject *s = qxtest::logon(&main, twins);
        s->parentWidget()->showMaximized();
        qxtest::showNode(s, {schema});
        TqxListItem *row = qxtest::listRow(s, name);
        QVERIFY(row);
        QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(row->Index(), 0)));
        QCOMPARE(s->lstObject->SelCount(), 1);
        QAction *backup = s->findChild<QAction *>(QStringLiteral("actExport"));
        QVERIFY(backup && backup->isEnabled());
        backup->trigger();
        auto *w = main.findChild<TfrmExp *>();
        QVERIFY(w);
        QCOMPARE(w->lstSelect->ItemCount(), 1);
        QCOMPARE(w->lstSelect->Item(0)->Caption(), schema);
        QCOMPARE(w->lstSelect->Item(0)->SubItem(0), name);
        clickTab(w->pagMain, w->tabSelect);
        click(w->rdoFormat->Button(1));   // custom
        typeInto(w->txtExpFile, archive);
        clickTab(w->pagMain, w->tabOption);
        if (w->chkLog->isChecked())
            click(w->chkLog);
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts.last(), QStringLiteral("バックアップを完了しました。"));
        }
        const QString dst = qxtest::createDatabase(QStringLiteral("bktwindst"));
        qxtest::execOn(dst, QStringLiteral("CREATE SCHEMA ld7; CREATE SCHEMA \" ld7e\"; CREATE SCHEMA ld7e;"));
        restoreWhole(dst, archive);
        QCOMPARE(values(dst, target), QStringLiteral("5,6"));
        QCOMPARE(values(dst, twin), QStringLiteral("gone"));
    }

    // A schema picked from the restore window's drop-down is restored whole:
    // " ld7e" and ld7e are listed apart, and only the picked one's table
    // comes back.
    void restorePicksTheSchemaWhole()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();   // the archive restored is made by pg_dump
        const QString archive = tmp.filePath(QStringLiteral("twins.dmp"));
        dumpWhole(twins, archive);
        if (QTest::currentTestFailed())
            return;
        const QString dst = qxtest::createDatabase(QStringLiteral("bktwinres"));
        qxtest::execOn(dst, QStringLiteral("CREATE SCHEMA \" ld7e\"; CREATE SCHEMA ld7e;"));
        TfrmMain main;
        main.show();
        TfrmImp *r = TfrmImp::ShowWindow(qxtest::logon(&main, dst));
        QVERIFY(r);
        click(r->rdoMode->Button(1));
        typeInto(r->txtImpFile, archive);
        QStringList entries;
        QVERIFY(dttest::pickShown(r->cmbSchema, QStringLiteral("\" ld7e\""), &entries));
        QVERIFY2(entries.contains(QStringLiteral("ld7e")) && entries.removeDuplicates() == 0,
                 qPrintable(entries.join(QLatin1Char('|'))));
        click(r->btnAddUser);
        QCOMPARE(r->lstSchema->ItemCount(), 1);
        QCOMPARE(r->lstSchema->Item(0)->Caption(), QStringLiteral(" ld7e"));
        clickTab(r->pagMain, r->tabOption);
        if (r->chkLog->isChecked())
            click(r->chkLog);
        {
            Answers answers;
            click(r->btnExec);
            QCOMPARE(answers.texts.last(), QStringLiteral("インポートを完了しました。"));
        }
        QCOMPARE(values(dst, QStringLiteral("\" ld7e\".t")), QStringLiteral("5,6"));
        QCOMPARE(values(dst, QStringLiteral("ld7e.t")), QStringLiteral("gone"));
        QCOMPARE(ImpOption.SchemaList, QStringLiteral(" ld7e\r\n"));
    }

    // The role picked from the list is the role both tools run as: " t8rb"
    // and t8rb are entries of their own, and only " t8rb" may read rb. The
    // backup made as " t8rb" is restored as " t8rb", which then owns the
    // table.
    void toolsRunAsThePickedRole_data()
    {
        QTest::addColumn<QString>("shown");    // the entry picked
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("logged");   // as the command line in the log has it
        QTest::addColumn<bool>("allowed");
        QTest::newRow("leading blank") << "\" t8rb\"" << " t8rb" << "--role ' t8rb'" << true;
        QTest::newRow("its twin") << "t8rb" << "t8rb" << "--role t8rb" << false;
    }
    void toolsRunAsThePickedRole()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();   // the backup is pg_dump's run
        QFETCH(QString, shown);
        QFETCH(QString, role);
        QFETCH(QString, logged);
        QFETCH(bool, allowed);
        struct Forget {
            ~Forget() { ExpOption.RoleName.clear(); ImpOption.RoleName.clear(); }
        } forget;
        const QString archive = tmp.filePath(QStringLiteral("role %1.dmp").arg(QTest::currentDataTag()));
        TfrmMain main;
        main.show();
        TfrmExp *w = TfrmExp::ShowWindow(qxtest::logon(&main, roles), 1, {QStringLiteral("rb")}, {});
        QVERIFY(w);
        QCOMPARE(w->lstSelect->ItemCount(), 1);
        clickTab(w->pagMain, w->tabSelect);
        click(w->rdoFormat->Button(1));   // custom
        typeInto(w->txtExpFile, archive);
        QStringList entries;
        QVERIFY(dttest::pickShown(w->cmbRoleName, shown, &entries));
        QVERIFY2(entries.contains(QStringLiteral("\" t8rb\"")) && entries.contains(QStringLiteral("t8rb"))
                     && entries.removeDuplicates() == 0,
                 qPrintable(entries.join(QLatin1Char('|'))));
        QCOMPARE(qxtest::shownText(w->cmbRoleName), shown);
        clickTab(w->pagMain, w->tabOption);
        runLogged(w, allowed, logged);
        if (QTest::currentTestFailed())
            return;
        const QString log = w->txtLog->text();
        QCOMPARE(ExpOption.RoleName, role);
        if (!allowed) {
            QVERIFY2(log.contains(QStringLiteral("permission denied")), qPrintable(log));
            QVERIFY(!QFileInfo::exists(archive));
            return;
        }

        const QString dst = qxtest::createDatabase(QStringLiteral("bkroledst"));
        qxtest::execOn(dst, QStringLiteral("CREATE SCHEMA rb; GRANT USAGE, CREATE ON SCHEMA rb TO \" t8rb\";"));
        TfrmImp *r = TfrmImp::ShowWindow(qxtest::logon(&main, dst));
        QVERIFY(r);
        click(r->rdoMode->Button(1));
        typeInto(r->txtImpFile, archive);
        typeInto(qxtest::textEdit(r->cmbSchema), QStringLiteral("rb"));
        click(r->btnAddUser);
        QCOMPARE(r->lstSchema->ItemCount(), 1);
        QVERIFY(dttest::pickShown(r->cmbRoleName, shown));
        clickTab(r->pagMain, r->tabOption);
        // the table belongs to the role that makes it, without the grants
        // of the original
        click(r->chkOwner);
        click(r->chkGrants);
        if (r->chkLog->isChecked())
            click(r->chkLog);
        {
            Answers answers;
            click(r->btnExec);
            QVERIFY2(answers.texts.last() == QStringLiteral("インポートを完了しました。"),
                     qPrintable(answers.texts.join(QLatin1Char('|')) + r->txtLog->text()));
        }
        QVERIFY2(r->txtLog->text().section(QLatin1Char('\n'), 0, 0).contains(QLatin1Char(' ') + logged + QLatin1Char(' ')),
                 qPrintable(r->txtLog->text().left(400)));
        QCOMPARE(ImpOption.RoleName, role);
        QCOMPARE(dttest::value(dst, QStringLiteral("SELECT tableowner FROM pg_tables WHERE schemaname = 'rb'")), role);
        QCOMPARE(dttest::value(dst, QStringLiteral("SELECT string_agg(a::text, ',') FROM rb.t")), QStringLiteral("7"));
    }

    // A session logged on as " u" runs the dump as " u" with its own
    // password; its twin u, with another password and no right to rb, is
    // a session of its own and dumps as u.
    void dumpRunsAsTheSessionUser_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("logged");   // as the command line in the log has it
        QTest::addColumn<bool>("allowed");
        QTest::newRow("leading blank") << " u" << "pw of lead" << "-U ' u'" << true;
        QTest::newRow("its twin") << "u" << "pw of plain" << "-U u" << false;
    }
    void dumpRunsAsTheSessionUser()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();   // the backup is pg_dump's run
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, logged);
        QFETCH(bool, allowed);
        ExpOption.RoleName.clear();
        ExpOption.UserID.clear();
        const QString file = tmp.filePath(QStringLiteral("user %1.sql").arg(QTest::currentDataTag()));
        const qxtest::ServerParams p = qxtest::server();
        TfrmMain main;
        main.show();
        auto *s = new TfrmObject(&main, p.host, p.port, roles, QStringLiteral("public"), user, password);
        TfrmExp *w = TfrmExp::ShowWindow(s, 1, {QStringLiteral("rb")}, {});
        QVERIFY(w);
        QCOMPARE(w->lstSelect->ItemCount(), 1);
        clickTab(w->pagMain, w->tabSelect);
        click(w->rdoFormat->Button(0));   // plain
        typeInto(w->txtExpFile, file);
        clickTab(w->pagMain, w->tabOption);
        QCOMPARE(w->rdoUserID->ItemIndex(), 0);   // the session's user
        runLogged(w, allowed, logged);
        if (QTest::currentTestFailed())
            return;
        const QString log = w->txtLog->text();
        QVERIFY(!log.contains(password));
        if (!allowed) {
            QVERIFY2(log.contains(QStringLiteral("permission denied")), qPrintable(log));
            return;
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray dump = f.readAll();
        QVERIFY2(dump.contains("COPY rb.t (a) FROM stdin;\n7\n"), dump.constData());
    }
};

QX_TEST_MAIN(TestBackup)
#include "tst_backup.moc"
