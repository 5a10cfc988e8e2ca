#include "qxtestpeer.h"
#include "qxclick.h"
#include "qxfilerights.h"

#include "../datatoolstest.h"

#include "datatools/common/listpair.h"
#include "core/ui/qxnamebox.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "datatools/loader/fcopylog.h"
#include "datatools/loader/floader.h"
#include "shell/options/qxradiogroup.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QAction>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

using dttest::click;
using dttest::clickTab;
using dttest::typeInto;

// The loader driven the user's way: a table whose name holds a quote and a
// blank is unloaded into a file in a folder whose name holds a quote and
// SQL, emptied by another session and loaded again; the rows come
// back with NULLs and empty strings kept apart, in each format that can keep
// them apart. Every run shows each COPY with the rows it copied or its error
// in the run's log window, which behaves as the script-run window: the main
// window disabled while it is open, the run waiting for it to be closed, a
// run without errors closing it by itself, a failure stopping the run while
// its stop box is ticked. A load of anything but a regular file is refused
// at once, naming the table, the path and what is there. A table or schema
// beside a twin that differs only in blanks at an end is listed apart,
// picked and handed over whole: its rows, not its twin's, are copied.
class TestLoader : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<QTemporaryDir> tmp;
    QString folder;
    const QString table = QStringLiteral("it's \"q\" t");
    // NULLs and empty strings of the fixture, counted apart.
    QString nullsAndEmpties()
    {
        return dttest::value(db, QStringLiteral(
            "SELECT count(*) FILTER (WHERE a IS NULL) || ' ' || count(*) FILTER (WHERE a = '') || ' ' || "
            "count(*) FILTER (WHERE b IS NULL) || ' ' || count(*) FILTER (WHERE b = '') FROM ld.\"it's \"\"q\"\" t\""));
    }

    QString tableRows()
    {
        return dttest::value(db, QStringLiteral(
            "SELECT string_agg(id || ':' || coalesce(quote_literal(a), 'NULL') || ':' || coalesce(quote_literal(b), 'NULL'), "
            "',' ORDER BY id) FROM ld.\"it's \"\"q\"\" t\""));
    }
    // Picks schema.table in the unload page's list of tables, scrolled into
    // view and clicked, and moves it over.
    static void pickTable(TfrmLoader *w, const QString &schema, const QString &name)
    {
        int index = -1;
        for (int i = 0; i < w->lstAllTo->ItemCount() && index < 0; ++i)
            if (w->lstAllTo->Item(i)->Caption() == schema && w->lstAllTo->Item(i)->SubItem(0) == name)
                index = i;
        QVERIFY2(index >= 0, qPrintable(name));
        const int picked = w->lstSelectTo->ItemCount();
        QVERIFY(qxtest::clickCell(w->lstAllTo, w->lstAllTo->model()->index(index, 0)));
        click(w->listsTo->btnAdd);
        QCOMPARE(w->lstSelectTo->ItemCount(), picked + 1);
    }
    // What psql's \copy writes on the test database.
    QByteArray psqlCopy(const QString &command)
    {
        const qxtest::ServerParams p = qxtest::server();
        QProcess psql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
        psql.setProcessEnvironment(env);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("psql.dat"));
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                                            command.arg(QuoteLiteral(file)), QStringLiteral("-h"), p.host,
                                            QStringLiteral("-p"), p.port, QStringLiteral("-U"), p.user,
                                            QStringLiteral("-d"), db});
        if (!psql.waitForFinished(60000) || psql.exitCode() != 0)
            return "psql failed: " + psql.readAllStandardError();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("no file from psql");
    }

    // A session on the test database in the main window.
    TfrmObject *logon(TfrmMain &main) const { return qxtest::logon(&main, db); }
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
    // The load page filled the user's way: the file, the schema, the table.
    static void fillLoad(TfrmLoader *w, const QString &file, const QString &name)
    {
        clickTab(w->pagLoader, w->tabLoad);
        typeInto(w->txtDataFile, file);
        typeInto(qxtest::textEdit(w->cmbSchemaFrom), QStringLiteral("ld"));
        // typed in double quotes, the name exactly (blanks at its ends too)
        typeInto(qxtest::textEdit(w->cmbTableFrom),
                 QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
    }
    // The run's log window: a window of its own (the main window and the
    // loader are disabled while it is open).
    static TfrmCopyLog *copyLog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *log = qobject_cast<TfrmCopyLog *>(w))
                return log;
        return nullptr;
    }
    // The outcome of each COPY in a run's log, by the file it names: the
    // outcome line, and for an error the lines of its message; "(end)" the
    // lines that tell the run's end.
    static QMap<QString, QString> logOutcomes(const QString &text)
    {
        QMap<QString, QString> out;
        const QStringList lines = text.split(QLatin1Char('\n'));
        QString file;
        for (int i = 0; i < lines.size(); ++i) {
            const QString &l = lines.at(i);
            if (l.startsWith(QLatin1String("-- ")))
                file = l.mid(3);
            else if (l.startsWith(QStringLiteral("《正常終了》")))
                out.insert(file, l);
            else if (l.startsWith(QStringLiteral("《エラー》")))
                out.insert(file, QStringList(lines.mid(i, lines.indexOf(QString(), i) - i)).join(QLatin1Char('\n')));
        }
        // the end: from the line that tells how the run ended
        qsizetype end = lines.size();
        while (end > 0 && !lines.at(end - 1).startsWith(QStringLiteral("スクリプト実行"))
               && !lines.at(end - 1).startsWith(QStringLiteral("処理を中断")))
            --end;
        QStringList tail = end > 0 ? lines.mid(end - 1) : QStringList();
        while (!tail.isEmpty() && tail.last().isEmpty())
            tail.removeLast();
        out.insert(QStringLiteral("(end)"), tail.join(QLatin1Char('\n')));
        return out;
    }
    // Whether a run's end (its log's, or its message) says how it ended
    // (`head`) and counts `errors`.
    static bool endTells(const QString &end, const QString &head, int errors)
    {
        return end.startsWith(head + QLatin1Char('\n')) && end.endsWith(QStringLiteral("\nエラー: %1 件").arg(errors));
    }
    // The files a run's log names, in its order.
    static QStringList loggedFiles(const QString &text)
    {
        QStringList files;
        for (const QString &l : text.split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String("-- ")))
                files << l.mid(3);
        return files;
    }
    // The user at the run's log window while a run goes on: notes what the
    // windows show when the run starts, when it stops at a failure and when
    // it ends with the window left open, and clicks there: `atStop` as the
    // test says, "終了(&X)" at the end. With `untick` the
    // user clicks the stop box while the run goes on until it shows
    // unticked. A stop with no `atStop` is answered with "中止(&A)" and
    // noted, so that the test fails instead of waiting.
    struct LogUser {
        const Answers *answers = nullptr;
        std::function<void(TfrmCopyLog *)> atStop;
        bool untick = false;
        bool tickedAtStart = false;
        std::function<void()> whileStopped;   // reads the state at a stop
        bool seenRunning = false;
        bool mainEnabledWhileRunning = true;
        bool tiedToMain = false;   // parent or transient parent: the main window
        int stops = 0;
        bool unexpectedStop = false;
        QString stopLog;
        bool endedOpen = false;
        bool mainEnabledAtEnd = true;
        QStringList messagesAtEnd;
        QString endLog;
        QTimer timer;

        explicit LogUser(const Answers *a = nullptr) : answers(a)
        {
            QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
            timer.start(0);
        }
        void look()
        {
            TfrmCopyLog *log = copyLog();
            if (!log || !log->isVisible())
                return;
            if (!seenRunning && !log->EndProc()) {
                seenRunning = true;
                mainEnabledWhileRunning = frmMain && frmMain->isEnabled();
                tiedToMain = frmMain && (log->parentWidget() == frmMain
                                         || (log->windowHandle() && frmMain->windowHandle()
                                             && log->windowHandle()->transientParent() == frmMain->windowHandle()));
                tickedAtStart = log->chkErrorStop->isChecked();
            } else if (untick && !log->EndProc() && !log->Waiting() && log->chkErrorStop->isChecked()) {
                click(log->chkErrorStop);
            } else if (log->Waiting()) {
                ++stops;
                stopLog = log->txtLog->text();
                if (whileStopped)
                    whileStopped();
                if (atStop) {
                    atStop(log);
                } else {
                    unexpectedStop = true;
                    click(log->btnCancel);
                }
            } else if (log->EndProc()) {
                endedOpen = true;
                mainEnabledAtEnd = frmMain && frmMain->isEnabled();
                if (answers)
                    messagesAtEnd = answers->texts;
                endLog = log->txtLog->text();
                QCOMPARE(log->btnCancel->text(), QStringLiteral("終了(&X)"));
                click(log->btnCancel);
            }
        }
    };

    // The cases of names beside a twin that differs only in blanks at an
    // end: the schema and table as the catalog holds them, as the lists
    // paint them, and the target and its twin as SQL names.
    static void twinNames()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownSchema");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("twin");
        QTest::newRow("leading blank") << "ld7" << " lead" << "ld7" << "\" lead\"" << "ld7.\" lead\"" << "ld7.lead";
        QTest::newRow("trailing blank") << "ld7" << "trail " << "ld7" << "\"trail \"" << "ld7.\"trail \"" << "ld7.trail";
        QTest::newRow("schema with a leading blank") << " ld7e" << "t" << "\" ld7e\"" << "t" << "\" ld7e\".t" << "ld7e.t";
        QTest::newRow("schema named by a blank") << " " << "t" << "\" \"" << "t" << "\" \".t" << "ld7e.t";
    }
    // The target holds 5 and 6, its twin 1 and 2.
    void fillTwins(const QString &target, const QString &twin)
    {
        qxtest::execOn(db, QStringLiteral("TRUNCATE %1, %2; INSERT INTO %1 VALUES (5), (6); INSERT INTO %2 VALUES (1), (2);")
                               .arg(target, twin));
    }
    QString values(const QString &table)
    {
        return dttest::value(db, QStringLiteral("SELECT string_agg(a::text, ',' ORDER BY a) FROM %1").arg(table));
    }
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("no file ") + path.toUtf8();
    }

    // A table another session holds locked, so that a COPY of it waits on
    // the server. Once the COPY waits there, the user's click runs
    // (`whileWaiting`, with the run's log as it stood then); then the lock
    // is released and the COPY goes on.
    struct LockedTable {
        qxtest::Peer peer;
        QString table;
        std::function<void()> whileWaiting;
        bool locked = false;
        bool done = false;
        // Looks for the program's statement waiting on the lock; when none
        // waits within 20 s of the lock's taking, the lock is let go (the
        // program goes on) and failure() says what was awaited.
        qxtest::Poll poll;

        LockedTable(const QString &db, const QString &sqlName)
            : peer(db), table(sqlName),
              poll(QStringLiteral("a statement of the program to wait on the lock of %1").arg(sqlName),
                   [this] { return look(); }, [this] { peer.exec(QStringLiteral("COMMIT")); })
        {
            locked = peer.exec(QStringLiteral("BEGIN; LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
        }
        QString failure() const { return poll.failure(); }
        bool look()
        {
            if (peer.number(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = %1::regclass")
                                .arg(QuoteLiteral(table))) <= 0)
                return false;
            done = true;
            if (whileWaiting)
                whileWaiting();
            peer.exec(QStringLiteral("COMMIT"));
            return true;
        }
    };

    // The lines of an unloaded file ("no file" when there is none), to set
    // against the rows on the server.
    static QString linesIn(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::number(f.readAll().count('\n')) : QStringLiteral("no file");
    }
    // Tables "<stem>, 1st" (5 rows), "<stem>.gone" and " <stem> last" (7
    // rows) of ld, and the loader window of `main` on the three, set to
    // unload them as text into `out`; "<stem>.gone" is dropped once the
    // window holds it. Null when the window does not hold the three.
    TfrmLoader *unloadOfThree(TfrmMain &main, const QString &stem, const QTemporaryDir &out)
    {
        const QString first = stem + QStringLiteral(", 1st");
        const QString gone = stem + QStringLiteral(".gone");
        const QString last = QLatin1Char(' ') + stem + QStringLiteral(" last");
        qxtest::execOn(db, QStringLiteral("DROP TABLE IF EXISTS ld.\"%1\", ld.\"%2\", ld.\"%3\";"
                                          "CREATE TABLE ld.\"%1\"(a int); INSERT INTO ld.\"%1\" SELECT generate_series(1, 5);"
                                          "CREATE TABLE ld.\"%2\"(a int);"
                                          "CREATE TABLE ld.\"%3\"(a int); INSERT INTO ld.\"%3\" SELECT generate_series(1, 7);")
                               .arg(first, gone, last));
        main.show();
        TfrmLoader *w = TfrmLoader::ShowWindow(logon(main), {"ld", "ld", "ld"}, {first, gone, last});
        if (!w || w->lstSelectTo->ItemCount() != 3)
            return nullptr;
        typeInto(w->txtSaveDir, out.path());
        click(w->rdoFormatTo->Button(0));
        qxtest::execOn(db, QStringLiteral("DROP TABLE ld.\"%1\"").arg(gone));
        return w;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmLoader::Register();
        qxOption.CloseDDL = true;
        db = qxtest::createDatabase(QStringLiteral("loader"));
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA ld; CREATE TABLE ld.victim(a int);"
            "CREATE TABLE ld.\"it's \"\"q\"\" t\"(id int PRIMARY KEY, a text, b text);"
            // names that differ only in blanks at their ends
            "CREATE SCHEMA ld7; CREATE TABLE ld7.\" lead\"(a int); CREATE TABLE ld7.lead(a int);"
            "CREATE TABLE ld7.\"trail \"(a int); CREATE TABLE ld7.trail(a int);"
            "CREATE SCHEMA \" ld7e\"; CREATE TABLE \" ld7e\".t(a int); CREATE SCHEMA ld7e; CREATE TABLE ld7e.t(a int);"
            "CREATE SCHEMA \" \"; CREATE TABLE \" \".t(a int);"));
        // The server process writes the files: the folders are open to it.
        tmp = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qxloader-XXXXXX"));
        QVERIFY(tmp->isValid());
        folder = tmp->filePath(QStringLiteral("it's'; DROP TABLE ld.victim; --"));
        QVERIFY(QDir().mkpath(folder));
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(tmp->path(), open));
        QVERIFY(QFile::setPermissions(folder, open));
    }
    void cleanupTestCase() { qxsubFinalize(); }

    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("text") << 0;
        QTest::newRow("csv") << 1;
    }
    void roundTrip()
    {
        QFETCH(int, format);
        qxtest::execOn(db, QStringLiteral(
            "TRUNCATE ld.\"it's \"\"q\"\" t\";"
            "INSERT INTO ld.\"it's \"\"q\"\" t\" VALUES (1, 'x', NULL), (2, '', NULL), (3, NULL, ''),"
            "(4, E'tab\\there', E'back\\\\slash'), (5, E'line\\nbreak', 'quote''s');"));
        const QString rows = tableRows();
        QVERIFY2(rows.startsWith(QStringLiteral("1:'x':NULL,2:'':NULL,3:NULL:'',")), qPrintable(rows));
        QCOMPARE(nullsAndEmpties(), QStringLiteral("1 1 2 1"));
        const QString file = folder + QStringLiteral("/ld.it's q t.dat");
        QFile::remove(file);

        TfrmMain main;
        main.show();
        TfrmLoader *w = TfrmLoader::ShowWindow(logon(main), {}, {});
        QVERIFY(w);
        QCOMPARE(w->pagLoader->currentWidget(), w->tabUnload);

        // the table picked in the available list and moved over
        pickTable(w, QStringLiteral("ld"), table);
        if (QTest::currentTestFailed())
            return;

        typeInto(w->txtSaveDir, folder);
        click(w->rdoFormatTo->Button(format));
        if (format == 1) {
            QVERIFY(w->grpCSVTo->isVisible());
            QVERIFY(w->chkHeaderTo->isChecked());
        }
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts, (QStringList{"データベースの内容をファイルに書き込みます。よろしいですか？",
                                                 "処理を完了しました。"}));
        }
        QCOMPARE(w->txtSaveDir->text(), folder + QLatin1Char('/'));
        QVERIFY2(QFileInfo(file).size() > 0, qPrintable(file));
        QCOMPARE(dttest::value(db, QStringLiteral("SELECT count(*) FROM ld.victim")), QStringLiteral("0"));

        // emptied by another session, then loaded from the file
        qxtest::execOn(db, QStringLiteral("TRUNCATE ld.\"it's \"\"q\"\" t\""));
        clickTab(w->pagLoader, w->tabLoad);
        typeInto(w->txtDataFile, file);
        typeInto(qxtest::textEdit(w->cmbSchemaFrom), QStringLiteral("ld"));
        typeInto(qxtest::textEdit(w->cmbTableFrom), table);
        click(w->rdoFormatFrom->Button(format));
        if (format == 1) {
            QVERIFY(w->chkForceNotNull->isChecked());
            click(w->chkForceNotNull);   // NULLs stay NULLs
        }
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts, QStringList{"ファイルの内容をデータベースに読み込みます。よろしいですか？"});
        }
        QCOMPARE(tableRows(), rows);
        QCOMPARE(nullsAndEmpties(), QStringLiteral("1 1 2 1"));
        QCOMPARE(LoadOption.FormatFrom, format);
        QCOMPARE(LoadOption.DataFile, file);
    }

    // Before PostgreSQL 12 a table may have OIDs: ticked, they are written
    // to the file and loaded back for such a table, and left out for the
    // tables without them (which the server refuses OIDS for), one run
    // holding both.
    void oidsOfTablesThatHaveThem()
    {
        if (qxtest::serverVersion() >= 120000)
            QSKIP("no table has OIDs from PostgreSQL 12 on");
        qxtest::execOn(db, QStringLiteral("DROP TABLE IF EXISTS ld.with_oids, ld.without_oids;"
                                          "CREATE TABLE ld.with_oids(a text) WITH OIDS;"
                                          "INSERT INTO ld.with_oids VALUES ('x'), ('y');"
                                          "CREATE TABLE ld.without_oids(a text); INSERT INTO ld.without_oids VALUES ('z');"));
        const QString withOids =
            dttest::value(db, QStringLiteral("SELECT string_agg(oid || ':' || a, ',' ORDER BY a) FROM ld.with_oids"));
        QTemporaryDir out;
        QVERIFY(out.isValid());

        TfrmMain main;
        main.show();
        TfrmLoader *w = TfrmLoader::ShowWindow(logon(main), {}, {});
        QVERIFY(w);
        pickTable(w, QStringLiteral("ld"), QStringLiteral("with_oids"));
        pickTable(w, QStringLiteral("ld"), QStringLiteral("without_oids"));
        if (QTest::currentTestFailed())
            return;
        typeInto(w->txtSaveDir, out.path());
        click(w->rdoFormatTo->Button(0));
        QVERIFY(w->chkOidTo->isEnabled());
        if (!w->chkOidTo->isChecked())
            click(w->chkOidTo);
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts, (QStringList{"データベースの内容をファイルに書き込みます。よろしいですか？",
                                                 "処理を完了しました。"}));
        }
        const auto fileOf = [&](const char *name) {
            QFile f(out.filePath(QLatin1String(name)));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("no file ") + f.fileName();
        };
        QCOMPARE(fileOf("ld.with_oids.dat").split(QLatin1Char('\n'), Qt::SkipEmptyParts).replaceInStrings(
                     QStringLiteral("\t"), QStringLiteral(":")).join(QLatin1Char(',')),
                 withOids);
        QCOMPARE(fileOf("ld.without_oids.dat"), QStringLiteral("z\n"));

        // emptied by another session, then loaded from the file with its OIDs
        qxtest::execOn(db, QStringLiteral("TRUNCATE ld.with_oids"));
        clickTab(w->pagLoader, w->tabLoad);
        typeInto(w->txtDataFile, out.filePath(QStringLiteral("ld.with_oids.dat")));
        typeInto(qxtest::textEdit(w->cmbSchemaFrom), QStringLiteral("ld"));
        typeInto(qxtest::textEdit(w->cmbTableFrom), QStringLiteral("with_oids"));
        click(w->rdoFormatFrom->Button(0));
        QVERIFY(w->chkOidFrom->isEnabled());
        if (!w->chkOidFrom->isChecked())
            click(w->chkOidFrom);
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts, QStringList{"ファイルの内容をデータベースに読み込みます。よろしいですか？"});
        }
        QCOMPARE(dttest::value(db, QStringLiteral("SELECT string_agg(oid || ':' || a, ',' ORDER BY a) FROM ld.with_oids")),
                 withOids);
    }

    // The files are the user's own: an unload into a folder the server
    // cannot enter (the server runs as another system user) writes the same
    // bytes the server's own COPY to a file writes, and loads back.
    void privateFolder()
    {
        qxtest::execOn(db, QStringLiteral(
            "TRUNCATE ld.\"it's \"\"q\"\" t\";"
            "INSERT INTO ld.\"it's \"\"q\"\" t\" VALUES (1, 'x', NULL), (2, '', NULL), (3, NULL, 'ü,\"'),"
            "(4, E'tab\\there', E'back\\\\slash'), (5, E'line\\nbreak', 'quote''s');"));
        const QString rows = tableRows();
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString file = home.path() + QStringLiteral("/ld.it's q t.dat");

        TfrmMain main;
        main.show();
        TfrmLoader *w = TfrmLoader::ShowWindow(logon(main), {QStringLiteral("ld")}, {table});
        QVERIFY(w);
        QCOMPARE(w->lstSelectTo->ItemCount(), 1);
        typeInto(w->txtSaveDir, home.path());
        click(w->rdoFormatTo->Button(1));
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts, (QStringList{"データベースの内容をファイルに書き込みます。よろしいですか？",
                                                 "処理を完了しました。"}));
        }
        // the server's own COPY of the same table with the same options
        const QString ref = folder + QStringLiteral("/ref.dat");
        QFile::remove(ref);
        qxtest::execOn(db, QStringLiteral("COPY ld.\"it's \"\"q\"\" t\" TO %1 CSV HEADER FORCE QUOTE *")
                               .arg(QuoteLiteral(ref)));
        QFile ours(file), theirs(ref);
        QVERIFY2(ours.open(QIODevice::ReadOnly), qPrintable(file));
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        const QByteArray bytes = ours.readAll();
        QVERIFY(bytes.size() > 40);
        QCOMPARE(bytes, theirs.readAll());
        QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});

        qxtest::execOn(db, QStringLiteral("TRUNCATE ld.\"it's \"\"q\"\" t\""));
        clickTab(w->pagLoader, w->tabLoad);
        typeInto(w->txtDataFile, file);
        typeInto(qxtest::textEdit(w->cmbSchemaFrom), QStringLiteral("ld"));
        typeInto(qxtest::textEdit(w->cmbTableFrom), table);
        click(w->rdoFormatFrom->Button(1));
        click(w->chkForceNotNull);   // NULLs stay NULLs
        QVERIFY(!w->chkForceNotNull->isChecked());
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts, QStringList{"ファイルの内容をデータベースに読み込みます。よろしいですか？"});
        }
        QCOMPARE(tableRows(), rows);
    }

    // A partitioned table holds no rows of its own: it is unloaded with its
    // partitions' rows, byte for byte what psql's \copy of a SELECT of it
    // writes with the same options, and loaded back through it (the server
    // puts each row into its partition).
    void partitionedTable_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("options");   // of psql's \copy
        QTest::newRow("text") << 0 << QString();
        QTest::newRow("csv") << 1 << QStringLiteral(" CSV HEADER FORCE QUOTE *");
    }
    void partitionedTable()
    {
        QFETCH(int, format);
        QFETCH(QString, options);
        qxtest::execOn(db, QStringLiteral(
            "DROP TABLE IF EXISTS ld.\"parted t\";"
            "CREATE TABLE ld.\"parted t\" (id int, a text, b text) PARTITION BY RANGE (id);"
            "CREATE TABLE ld.part_low PARTITION OF ld.\"parted t\" FOR VALUES FROM (MINVALUE) TO (100);"
            "CREATE TABLE ld.part_high PARTITION OF ld.\"parted t\" FOR VALUES FROM (100) TO (MAXVALUE);"
            "INSERT INTO ld.\"parted t\" VALUES (1, 'x', NULL), (2, '', NULL), (3, NULL, 'ü,\"'),"
            "(150, E'tab\\there', E'back\\\\slash'), (250, E'line\\nbreak', 'quote''s'), (99, 'edge', '');"));
        const auto rows = [this] {
            return dttest::value(db, QStringLiteral(
                "SELECT string_agg(tableoid::regclass || ':' || id || ':' || coalesce(quote_literal(a), 'NULL') || ':' "
                "|| coalesce(quote_literal(b), 'NULL'), ',' ORDER BY id) FROM ld.\"parted t\""));
        };
        const QString before = rows();
        QVERIFY2(before.startsWith(QStringLiteral("ld.part_low:1:'x':NULL,")), qPrintable(before));
        QVERIFY2(before.contains(QStringLiteral("ld.part_high:150:")), qPrintable(before));
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString file = out.filePath(QStringLiteral("ld.parted t.dat"));

        TfrmMain main;
        main.show();
        TfrmLoader *w = TfrmLoader::ShowWindow(logon(main), {}, {});
        QVERIFY(w);
        pickTable(w, QStringLiteral("ld"), QStringLiteral("parted t"));
        if (QTest::currentTestFailed())
            return;
        typeInto(w->txtSaveDir, out.path());
        click(w->rdoFormatTo->Button(format));
        // the options psql is given are those the page shows
        QVERIFY(w->txtDelimiterTo->text().isEmpty() && w->txtNullTo->text().isEmpty());
        QVERIFY(w->cmbEncodingTo->currentText().isEmpty());
        if (format == 1)
            QVERIFY(w->chkHeaderTo->isChecked() && w->chkForceQuote->isChecked() && w->txtQuoteTo->text().isEmpty()
                    && w->txtEscapeTo->text().isEmpty());
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts, (QStringList{"データベースの内容をファイルに書き込みます。よろしいですか？",
                                                 "処理を完了しました。"}));
        }
        QFile ours(file);
        QVERIFY2(ours.open(QIODevice::ReadOnly), qPrintable(file));
        const QByteArray bytes = ours.readAll();
        QVERIFY(bytes.count('\n') >= 6);
        QCOMPARE(bytes, psqlCopy(QStringLiteral("\\copy (SELECT * FROM ld.\"parted t\") TO %1") + options));

        // emptied by another session, then loaded through the parent
        qxtest::execOn(db, QStringLiteral("TRUNCATE ld.\"parted t\""));
        clickTab(w->pagLoader, w->tabLoad);
        typeInto(w->txtDataFile, file);
        typeInto(qxtest::textEdit(w->cmbSchemaFrom), QStringLiteral("ld"));
        typeInto(qxtest::textEdit(w->cmbTableFrom), QStringLiteral("parted t"));
        click(w->rdoFormatFrom->Button(format));
        if (format == 1 && w->chkForceNotNull->isChecked())
            click(w->chkForceNotNull);   // NULLs stay NULLs
        {
            Answers answers;
            click(w->btnExec);
            QVERIFY2(answers.texts == QStringList{"ファイルの内容をデータベースに読み込みます。よろしいですか？"},
                     qPrintable(answers.texts.join(QLatin1Char('\n'))));
        }
        QCOMPARE(rows(), before);
    }

    // A query unload: only the final terminator found by the lexer is taken
    // off; a query that fails part way leaves no file behind.
    void queryUnload_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("expected");   // the file; empty: the unload fails
        QTest::newRow("terminator, then a comment") << QStringList{"SELECT 'a;b' AS x", ";", "-- trailing comment"}
                                                    << QByteArray("a;b\n");
        QTest::newRow("fails after some rows")
            << QStringList{"SELECT g, 10 / (150000 - g) FROM generate_series(1, 200000) g"} << QByteArray();
    }
    void queryUnload()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, expected);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        TfrmMain main;
        main.show();
        TfrmLoader *w = TfrmLoader::ShowWindow(logon(main), {}, {});
        QVERIFY(w);
        typeInto(w->txtSaveDir, out.path());
        click(w->rdoOutput->Button(2));
        w->txtQuery->setFocus();
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(w->txtQuery, Qt::Key_Return);
            QTest::keyClicks(w->txtQuery, lines.at(i));
        }
        Answers answers;
        LogUser user(&answers);
        click(w->btnExec);
        const QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        // a failure leaves the log open until the user closes it
        QCOMPARE(user.endedOpen, expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(answers.texts.size(), 2);
            QVERIFY2(answers.texts.last().startsWith(QStringLiteral("COPY に失敗しました。")), qPrintable(answers.texts.last()));
            QCOMPARE(files, QStringList());
            return;
        }
        QCOMPARE(answers.texts.last(), QStringLiteral("処理を完了しました。"));
        QCOMPARE(files, QStringList{"query.dat"});
        QFile f(out.filePath(QStringLiteral("query.dat")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
    }

    // Each COPY of a run shows in the run's log window with its file, its
    // statement and its outcome: the rows the server copied, or its error.
    // An unload of several tables, one of them dropped by another session
    // meanwhile, then a load of each file: the counts are those on the
    // server.
    void runLogShowsEachCopy()
    {
        qxtest::execOn(db, QStringLiteral(
            "DROP TABLE IF EXISTS ld.\"many, rows\", ld.\" no rows \", ld.\"gone.t\";"
            "CREATE TABLE ld.\"many, rows\"(a int); INSERT INTO ld.\"many, rows\" SELECT generate_series(1, 1234);"
            "CREATE TABLE ld.\" no rows \"(a text); CREATE TABLE ld.\"gone.t\"(a int);"
            "TRUNCATE ld.\"it's \"\"q\"\" t\";"
            "INSERT INTO ld.\"it's \"\"q\"\" t\" VALUES (1, 'x', NULL), (2, '', NULL), (3, NULL, '');"));
        const QStringList tables{QStringLiteral("many, rows"), QStringLiteral(" no rows "), table};
        const auto ident = [](QString name) {
            return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        };
        const auto count = [this, &ident](const QString &name) {
            return dttest::value(db, QStringLiteral("SELECT count(*) FROM ld.%1").arg(ident(name)));
        };
        QMap<QString, QString> rows;
        for (const QString &t : tables)
            rows.insert(t, count(t));
        QCOMPARE(rows.value(QStringLiteral("many, rows")), QStringLiteral("1234"));
        QTemporaryDir out;
        QVERIFY(out.isValid());
        // the double quotes of a name cannot stand in a file name
        const auto file = [&out](QString name) {
            return out.path() + QStringLiteral("/ld.") + name.remove(QLatin1Char('"')) + QStringLiteral(".dat");
        };

        TfrmMain main;
        main.show();
        TfrmLoader *w = TfrmLoader::ShowWindow(logon(main), {"ld", "ld", "ld", "ld"},
                                               {tables.at(0), QStringLiteral("gone.t"), tables.at(1), tables.at(2)});
        QVERIFY(w);
        QCOMPARE(w->lstSelectTo->ItemCount(), 4);
        typeInto(w->txtSaveDir, out.path());
        click(w->rdoFormatTo->Button(0));
        qxtest::execOn(db, QStringLiteral("DROP TABLE ld.\"gone.t\""));
        QString logged;
        {
            Answers answers;
            LogUser user(&answers);
            user.atStop = [](TfrmCopyLog *log) { click(log->btnOK); };   // 継続
            click(w->btnExec);
            QCOMPARE(user.stops, 1);
            QVERIFY(user.endedOpen);
            logged = user.endLog;
            QCOMPARE(answers.texts.size(), 2);
            QVERIFY2(answers.texts.last().startsWith(QStringLiteral("COPY に失敗しました。\r\n\"ld\".\"gone.t\": ")),
                     qPrintable(answers.texts.last()));
        }
        QMap<QString, QString> outcomes = logOutcomes(logged);
        for (const QString &t : tables)
            QCOMPARE(outcomes.value(file(t)), QStringLiteral("《正常終了》 COPY ") + rows.value(t));
        const QString gone = outcomes.value(file(QStringLiteral("gone.t")));
        QVERIFY2(gone.startsWith(QStringLiteral("《エラー》\n")) && gone.contains(QStringLiteral("gone.t")), qPrintable(gone));
        // a failure is told as one, never as a completed run
        const QString end = outcomes.value(QStringLiteral("(end)"));
        QVERIFY2(endTells(end, QStringLiteral("スクリプト実行が終了しました。一部の表がコピーできませんでした。"), 1)
                     && end.contains(QStringLiteral("\nコピーできなかった表: \"ld\".\"gone.t\": ")),
                 qPrintable(end));
        QCOMPARE(outcomes.size(), 5);

        // each file loaded back into its table, emptied by another session
        for (const QString &t : tables) {
            qxtest::execOn(db, QStringLiteral("TRUNCATE ld.%1").arg(ident(t)));
            fillLoad(w, file(t), t);
            click(w->rdoFormatFrom->Button(0));
            {
                Answers answers;
                click(w->btnExec);
                QCOMPARE(answers.texts, QStringList{"ファイルの内容をデータベースに読み込みます。よろしいですか？"});
            }
            QCOMPARE(count(t), rows.value(t));
            // no error: the log closed by itself
            QVERIFY(copyLog() && !copyLog()->isVisible());
            outcomes = logOutcomes(copyLog()->txtLog->text());
            QCOMPARE(outcomes.value(file(t)), QStringLiteral("《正常終了》 COPY ") + rows.value(t));
            QVERIFY2(endTells(outcomes.value(QStringLiteral("(end)")), QStringLiteral("スクリプト実行が完了しました。"), 0),
                     qPrintable(outcomes.value(QStringLiteral("(end)"))));
            QCOMPARE(outcomes.size(), 2);
        }
    }

    // A table unloaded whole is read as the server holds it, whoever is
    // logged on: one whose policies show the role only one row of two is
    // refused (never written in part) and the run says so, naming it; a
    // table the role may read whole is unloaded beside it, and the
    // session's row security setting is as it was.
    void rowSecurityRefusesPartOfATable()
    {
        const QString role = QStringLiteral("ld_rls_") + QString::number(QCoreApplication::applicationPid());
        qxtest::execOn(db, QStringLiteral(
            "CREATE ROLE %1 LOGIN PASSWORD 'pw';"
            "CREATE TABLE ld.rls_t(id int, who text); INSERT INTO ld.rls_t VALUES (1, '%1'), (2, 'other');"
            "ALTER TABLE ld.rls_t ENABLE ROW LEVEL SECURITY;"
            "CREATE POLICY mine ON ld.rls_t USING (who = current_user);"
            "CREATE TABLE ld.open_t(a int); INSERT INTO ld.open_t SELECT generate_series(1, 3);"
            "GRANT USAGE ON SCHEMA ld TO %1; GRANT SELECT ON ld.rls_t, ld.open_t TO %1;").arg(role));
        const auto dropAll = qScopeGuard([&] {
            qxtest::execOn(db, QStringLiteral("DROP TABLE ld.rls_t, ld.open_t; DROP OWNED BY %1; DROP ROLE %1").arg(role));
        });
        QTemporaryDir out;
        QVERIFY(out.isValid());
        TfrmMain main;
        main.show();
        const qxtest::ServerParams p = qxtest::server();
        auto *session = new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), role, QStringLiteral("pw"));
        TfrmLoader *w = TfrmLoader::ShowWindow(session, {"ld", "ld"}, {"open_t", "rls_t"});
        QVERIFY(w);
        QCOMPARE(w->lstSelectTo->ItemCount(), 2);
        typeInto(w->txtSaveDir, out.path());
        click(w->rdoFormatTo->Button(0));
        {
            Answers answers;
            LogUser user(&answers);
            click(w->btnExec);
            QVERIFY(!user.unexpectedStop);
            QCOMPARE(answers.texts.size(), 2);
            QVERIFY2(answers.texts.last().startsWith(QStringLiteral("COPY に失敗しました。\r\n\"ld\".\"rls_t\": "))
                         && answers.texts.last().contains(QStringLiteral("row-level security")),
                     qPrintable(answers.texts.last()));
        }
        QCOMPARE(linesIn(out.filePath(QStringLiteral("ld.open_t.dat"))), QStringLiteral("3"));
        QCOMPARE(linesIn(out.filePath(QStringLiteral("ld.rls_t.dat"))), QStringLiteral("no file"));
        pg::Query q(&session->dbsMain);
        q.setSQL(QStringLiteral("SELECT current_setting('row_security')"));
        q.open();
        QCOMPARE(q.fields(0).asString(), QStringLiteral("on"));
        q.close();
        qxtest::discardWindow(w);
        qxtest::closeSession(session);
    }

    // The log window of a run without errors: while the run goes on the
    // main window is disabled; with the option to close the script window
    // after a run without errors on it closes by itself, and with it off it
    // stays open with "終了(&X)", the main window still disabled and the
    // loader waiting: its closing message comes once the user has closed it.
    void logWindowAfterARun_data()
    {
        QTest::addColumn<bool>("unload");
        QTest::addColumn<bool>("closeDDL");
        QTest::newRow("load, option on") << false << true;
        QTest::newRow("load, option off") << false << false;
        QTest::newRow("unload, option on") << true << true;
        QTest::newRow("unload, option off") << true << false;
    }
    void logWindowAfterARun()
    {
        QFETCH(bool, unload);
        QFETCH(bool, closeDDL);
        const QString name = QStringLiteral(" run, it's ");
        qxtest::execOn(db, QStringLiteral(
            "DROP TABLE IF EXISTS ld.\" run, it's \"; CREATE TABLE ld.\" run, it's \"(a int, b text);"
            "INSERT INTO ld.\" run, it's \" VALUES (1, 'x'), (2, NULL);"));
        const auto rows = [this] {
            return dttest::value(db, QStringLiteral(
                "SELECT count(*) || ':' || coalesce(string_agg(a || '=' || coalesce(b, 'NULL'), ',' ORDER BY a), '') "
                "FROM ld.\" run, it's \""));
        };
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString file = out.filePath(QStringLiteral("ld. run, it's .dat"));
        if (!unload) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("7\tseven\n8\t\\N\n9\t\n");
        }

        TfrmMain main;
        main.show();
        TfrmLoader *w = unload ? TfrmLoader::ShowWindow(logon(main), {QStringLiteral("ld")}, {name})
                               : TfrmLoader::ShowWindow(logon(main), {}, {});
        QVERIFY(w);
        if (unload) {
            QCOMPARE(w->lstSelectTo->ItemCount(), 1);
            typeInto(w->txtSaveDir, out.path());
            click(w->rdoFormatTo->Button(0));
        } else {
            fillLoad(w, file, name);
            click(w->rdoFormatFrom->Button(0));
        }
        qxOption.CloseDDL = closeDDL;
        Answers answers;
        {
            LogUser user(&answers);
            click(w->btnExec);
            qxOption.CloseDDL = true;
            QVERIFY(user.seenRunning);
            QVERIFY2(!user.mainEnabledWhileRunning, "the main window was usable while the run went on");
            // a click on the disabled main window does not bring it above the log
            QVERIFY2(user.tiedToMain, "the log window is not tied to the main window");
            QCOMPARE(user.endedOpen, !closeDDL);
            if (!closeDDL) {
                QVERIFY2(!user.mainEnabledAtEnd, "the main window was usable while the log was open");
                QCOMPARE(user.messagesAtEnd.size(), 1);   // the question alone: the loader waits
                QCOMPARE(logOutcomes(user.endLog).value(QStringLiteral("(end)")),
                         QStringLiteral("スクリプト実行が完了しました。\nコピーした表: \"ld\".\" run, it's \"\nエラー: 0 件"));
            }
        }
        QVERIFY(copyLog() && !copyLog()->isVisible());
        QVERIFY(main.isEnabled());
        QCOMPARE(logOutcomes(copyLog()->txtLog->text()).value(file),
                 QStringLiteral("《正常終了》 COPY ") + (unload ? QStringLiteral("2") : QStringLiteral("3")));
        if (unload) {
            QCOMPARE(answers.texts, (QStringList{"データベースの内容をファイルに書き込みます。よろしいですか？",
                                                 "処理を完了しました。"}));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("1\tx\n2\t\\N\n"));
            QCOMPARE(rows(), QStringLiteral("2:1=x,2=NULL"));
        } else {
            QCOMPARE(answers.texts, QStringList{"ファイルの内容をデータベースに読み込みます。よろしいですか？"});
            QCOMPARE(rows(), QStringLiteral("5:1=x,2=NULL,7=seven,8=NULL,9="));
        }
    }

    // "エラー発生時に処理を中断する", ticked when a run starts, stops the run
    // at a failure with copies left: "継続(&U)" goes on with them, "中止(&A)"
    // and Yes to its question end the run there, with what was copied kept.
    // Unticked, the run goes on by itself. An unload of three tables, the
    // second dropped by another session before the run.
    void errorStop_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("stops");
        QTest::addColumn<bool>("lastWritten");
        QTest::newRow("ticked, continue") << "continue" << 1 << true;
        QTest::newRow("ticked, abort") << "abort" << 1 << false;
        QTest::newRow("unticked") << "untick" << 0 << true;
    }
    void errorStop()
    {
        QFETCH(QString, choice);
        QFETCH(int, stops);
        QFETCH(bool, lastWritten);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        TfrmMain main;
        TfrmLoader *w = unloadOfThree(main, QStringLiteral("stop"), out);
        QVERIFY(w);
        const QString first = out.filePath(QStringLiteral("ld.stop, 1st.dat"));
        const QString gone = out.filePath(QStringLiteral("ld.stop.gone.dat"));
        const QString last = out.filePath(QStringLiteral("ld. stop last.dat"));
        Answers answers;
        LogUser user(&answers);
        bool stoppedRight = false;
        bool mainEnabledAtStop = true;
        QString cursorAtStop;
        QString statusAtStop;
        user.whileStopped = [&] {
            // stopped after the failure, before the third table
            stoppedRight = loggedFiles(user.stopLog) == QStringList{first, gone} && QFile::exists(first)
                           && !QFile::exists(last) && copyLog()->btnOK->isEnabled();
            mainEnabledAtStop = main.isEnabled();
            const QCursor *c = QApplication::overrideCursor();
            cursorAtStop = !c ? QStringLiteral("none")
                           : c->shape() == Qt::BusyCursor || c->shape() == Qt::WaitCursor ? QStringLiteral("busy")
                                                                                            : QStringLiteral("other");
            statusAtStop = main.stsMain->PanelText(2);
        };
        if (choice == QLatin1String("untick"))
            user.untick = true;
        else if (choice == QLatin1String("continue"))
            user.atStop = [](TfrmCopyLog *log) { click(log->btnOK); };
        else
            user.atStop = [](TfrmCopyLog *log) { click(log->btnCancel); };
        click(w->btnExec);

        QVERIFY(user.tickedAtStart);   // ticked at each start
        QCOMPARE(user.stops, stops);
        QVERIFY(!user.unexpectedStop);
        if (stops) {
            QVERIFY2(stoppedRight, qPrintable(user.stopLog));
            QVERIFY(!mainEnabledAtStop);
            // waiting for the user, nothing says that a copy runs
            QVERIFY2(cursorAtStop != QLatin1String("busy"), "the busy cursor showed while the run waited at an error");
            QVERIFY2(!statusAtStop.contains(QStringLiteral("コピーしています")), qPrintable(statusAtStop));
        }
        QVERIFY(main.isEnabled());
        QVERIFY(!copyLog()->isVisible());
        QCOMPARE(linesIn(first), dttest::value(db, QStringLiteral("SELECT count(*) FROM ld.\"stop, 1st\"")));
        QCOMPARE(linesIn(last), lastWritten ? dttest::value(db, QStringLiteral("SELECT count(*) FROM ld.\" stop last\""))
                                             : QStringLiteral("no file"));
        QVERIFY(!QFile::exists(gone));
        if (lastWritten) {
            QVERIFY2(answers.texts.last().startsWith(QStringLiteral("COPY に失敗しました。\r\n\"ld\".\"stop.gone\": ")),
                     qPrintable(answers.texts.last()));
            // the run went to its end: the log stayed open on its error
            QVERIFY(user.endedOpen);
            QCOMPARE(loggedFiles(user.endLog), (QStringList{first, gone, last}));
            const QString end = logOutcomes(user.endLog).value(QStringLiteral("(end)"));
            QVERIFY2(endTells(end, QStringLiteral("スクリプト実行が終了しました。一部の表がコピーできませんでした。"), 1), qPrintable(end));
            QCOMPARE(answers.texts.size(), 2);
        } else {
            // ended by the user: the question, then what failed
            QVERIFY(!user.endedOpen);
            QCOMPARE(answers.texts.size(), 3);
            QCOMPARE(answers.texts.at(1), QStringLiteral("処理を中断しますか？"));
            QCOMPARE(answers.texts.at(2), QStringLiteral("処理を中断しました。\nコピーした表: \"ld\".\"stop, 1st\"\n"
                                                         "コピーできなかった表: \"ld\".\"stop.gone\": relation \"ld.stop.gone\" does not exist\n"
                                                         "コピーしなかった表: \"ld\".\" stop last\"\nエラー: 1 件"));
        }
    }

    // A load reads only a regular file, opened without blocking: anything
    // else at the path is refused at once with a message that names the
    // table, the path and what is there, and nothing goes to the server.
    // The log window answers a click while a COPY waits on the server:
    // "エラー発生時に処理を中断する" unticked then lets the run go on past
    // a later failure ("中止(&A)" there: stopWhileACopyWaits). An unload of
    // three tables, the first locked by another session until the click,
    // the second dropped before the run.
    void clickDuringACopy_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::newRow("stop box") << "chkErrorStop";
    }
    void clickDuringACopy()
    {
        QFETCH(QString, clicked);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        TfrmMain main;
        TfrmLoader *w = unloadOfThree(main, QStringLiteral("lock"), out);
        QVERIFY(w);
        const QString first = out.filePath(QStringLiteral("ld.lock, 1st.dat"));
        const QString gone = out.filePath(QStringLiteral("ld.lock.gone.dat"));
        const QString last = out.filePath(QStringLiteral("ld. lock last.dat"));
        Answers answers;
        LogUser user(&answers);
        LockedTable lock(db, QStringLiteral("ld.\"lock, 1st\""));
        QVERIFY(lock.locked);
        QStringList filesAtClick;
        bool tickedAfterClick = true;
        bool openAfterClick = true;
        lock.whileWaiting = [&] {
            TfrmCopyLog *log = copyLog();
            QVERIFY(log && log->isVisible() && !log->EndProc());
            filesAtClick = loggedFiles(log->txtLog->text());
            auto *button = log->findChild<QAbstractButton *>(clicked);
            QVERIFY(button);
            click(button);
            tickedAfterClick = log->chkErrorStop->isChecked();
            openAfterClick = log->isVisible();
        };
        click(w->btnExec);

        QVERIFY2(lock.done, qPrintable(lock.failure()));
        QCOMPARE(filesAtClick, QStringList{first});   // the click came while the first COPY waited
        QVERIFY(!user.unexpectedStop);
        QCOMPARE(user.stops, 0);
        QVERIFY(main.isEnabled());
        QVERIFY(!copyLog()->isVisible());
        // the COPY that ran at the click is complete
        QCOMPARE(linesIn(first), dttest::value(db, QStringLiteral("SELECT count(*) FROM ld.\"lock, 1st\"")));
        QVERIFY(!QFile::exists(gone));
        QVERIFY(!tickedAfterClick);
        QVERIFY(openAfterClick);
        // past the failure without a stop, to the end
        QCOMPARE(linesIn(last), dttest::value(db, QStringLiteral("SELECT count(*) FROM ld.\" lock last\"")));
        QVERIFY(user.endedOpen);
        QCOMPARE(loggedFiles(user.endLog), (QStringList{first, gone, last}));
        const QString end = logOutcomes(user.endLog).value(QStringLiteral("(end)"));
        QVERIFY2(endTells(end, QStringLiteral("スクリプト実行が終了しました。一部の表がコピーできませんでした。"), 1), qPrintable(end));
    }

    // 中止 and Yes to its question (answered by key) while a COPY waits on a
    // table another session holds locked: the COPY is cancelled on the
    // server and the run ends there, the lock still held; after the lock is
    // released the table (a load) holds none of the file's rows, or no file
    // is left (an unload); the main window takes a click at once, and a
    // message says the run was stopped and what it did. The table is
    // " t8", beside its twin t8. Stopped between two copies (an unload of
    // " t8", then t8), the run ends there too and says so: " t8" copied,
    // t8 not.
    void stopWhileACopyWaits_data()
    {
        QTest::addColumn<bool>("unload");
        QTest::addColumn<bool>("between");
        QTest::newRow("load") << false << false;
        QTest::newRow("unload") << true << false;
        QTest::newRow("unload, between two copies") << true << true;
    }
    void stopWhileACopyWaits()
    {
        QFETCH(bool, unload);
        QFETCH(bool, between);
        qxtest::execOn(db, QStringLiteral("DROP TABLE IF EXISTS ld.\" t8\", ld.t8;"
                                          "CREATE TABLE ld.\" t8\"(a int); CREATE TABLE ld.t8(a int);"
                                          "INSERT INTO ld.t8 VALUES (9);")
                               + (unload ? QStringLiteral("INSERT INTO ld.\" t8\" SELECT generate_series(1, 5);") : QString()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = unload ? dir.filePath(QStringLiteral("ld. t8.dat")) : dir.filePath(QStringLiteral("in.dat"));
        if (!unload) {
            QFile in(file);
            QVERIFY(in.open(QIODevice::WriteOnly));
            in.write("1\n2\n3\n");
        }
        TfrmMain main;
        main.show();
        TfrmLoader *w = !unload ? TfrmLoader::ShowWindow(logon(main), {}, {})
                        : between ? TfrmLoader::ShowWindow(logon(main), {"ld", "ld"}, {" t8", "t8"})
                                  : TfrmLoader::ShowWindow(logon(main), {"ld"}, {" t8"});
        QVERIFY(w);
        if (unload) {
            QCOMPARE(w->lstSelectTo->ItemCount(), between ? 2 : 1);
            typeInto(w->txtSaveDir, dir.path());
            click(w->rdoFormatTo->Button(0));
        } else {
            fillLoad(w, file, QStringLiteral(" t8"));
        }

        qxtest::Peer peer(db);
        if (!between)
            QVERIFY(peer.exec(QStringLiteral("BEGIN; LOCK TABLE ld.\" t8\" IN ACCESS EXCLUSIVE MODE")));
        const QString waiting = QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = 'ld.\" t8\"'::regclass");
        // the run's question, 処理を中断しますか？ and the stop's message, by key
        qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_Y), qxtest::DialogKeys::key(Qt::Key_Y)},
                                qxtest::DialogKeys::key(Qt::Key_Return));
        int pid = -1;
        bool released = false;
        QElapsedTimer clock;
        clock.start();
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            TfrmCopyLog *log = copyLog();
            if (between) {
                // the first copy's end is logged: the click comes while the
                // log is painted, before the next COPY goes out
                if (pid < 0 && log && log->isVisible() && !log->EndProc()
                    && log->txtLog->text().contains(QStringLiteral("《正常終了》 COPY"))) {
                    pid = 0;
                    click(log->btnCancel);
                }
            } else if (pid < 0 && log && log->isVisible() && !log->EndProc() && peer.number(waiting) > 0) {
                pid = peer.number(QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted AND relation = 'ld.\" t8\"'::regclass"));
                click(log->btnCancel);
            }
            // a run that does not stop gets the lock after a while, so that
            // the test fails instead of waiting
            if (!released && clock.elapsed() > 15000) {
                released = true;
                peer.exec(QStringLiteral("COMMIT"));
            }
        });
        user.start(between ? 0 : 10);
        click(w->btnExec);
        user.stop();
        const bool endedUnderLock = !released;
        const QString stateAtEnd = peer.value(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid));
        const int waitingAtEnd = peer.number(waiting);
        if (!released && !between)
            QVERIFY(peer.exec(QStringLiteral("COMMIT")));

        if (between) {
            QCOMPARE(pid, 0);
            // the first copy is whole, the second never ran
            QCOMPARE(linesIn(file), QStringLiteral("5"));
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ld.t8.dat"))));
            QVERIFY(main.isEnabled());
            QVERIFY(!copyLog()->isVisible());
            QCOMPARE(keys.texts.size(), 3);
            QCOMPARE(keys.texts.at(1), QStringLiteral("処理を中断しますか？"));
            QCOMPARE(keys.texts.at(2), QStringLiteral("処理を中断しました。\nコピーした表: \"ld\".\" t8\"\n"
                                                      "コピーしなかった表: \"ld\".\"t8\"\nエラー: 0 件"));
            return;
        }
        QVERIFY(pid > 0);
        QVERIFY2(endedUnderLock, "the run went on until the lock was released");
        QCOMPARE(waitingAtEnd, 0);
        QVERIFY2(stateAtEnd != QLatin1String("active"), qPrintable(stateAtEnd));
        // nothing of the COPY once the lock is gone
        if (unload)
            QVERIFY2(!QFile::exists(file), qPrintable(file));
        else
            QCOMPARE(dttest::value(db, QStringLiteral("SELECT count(*) FROM ld.\" t8\"")), QStringLiteral("0"));
        QCOMPARE(dttest::value(db, QStringLiteral("SELECT string_agg(a::text, ',') FROM ld.t8")), QStringLiteral("9"));
        // the main window takes a click at once: its loader turns the page
        QVERIFY(main.isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!copyLog()->isVisible());
        clickTab(w->pagLoader, unload ? w->tabLoad : w->tabUnload);
        // the question, then what was done and what was not
        QCOMPARE(keys.texts.size(), 3);
        QCOMPARE(keys.texts.at(1), QStringLiteral("処理を中断しますか？"));
        const QString told = keys.texts.at(2);
        QVERIFY2(told.startsWith(QStringLiteral("処理を中断しました。")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("コピーした表: なし")), qPrintable(told));
        // the COPY cancelled on the server is told as stopped, not failed
        QVERIFY2(told.contains(QStringLiteral("中断した表: \"ld\".\" t8\"")), qPrintable(told));
        QVERIFY2(told.endsWith(QStringLiteral("エラー: 0 件")), qPrintable(told));
    }

    void loadReadsOnlyAFile_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("said");
        QTest::newRow("nothing there") << "missing" << QStringLiteral("ありません");
        QTest::newRow("named pipe") << "fifo" << QStringLiteral("名前付きパイプ");
        QTest::newRow("link to /dev/zero") << "zero" << QStringLiteral("デバイス");
        QTest::newRow("folder") << "folder" << QStringLiteral("フォルダ");
        QTest::newRow("no read right") << "0200" << QString::fromLocal8Bit(std::strerror(EACCES));
    }
    void loadReadsOnlyAFile()
    {
        QFETCH(QString, shape);
        QFETCH(QString, said);
        qxtest::execOn(db, QStringLiteral(
            "TRUNCATE ld.\"it's \"\"q\"\" t\"; INSERT INTO ld.\"it's \"\"q\"\" t\" VALUES (1, 'kept', NULL);"));
        const QString before = tableRows();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("in, it's.dat"));
        const qxtest::OddFile odd(shape, path, "7\tread\tanyway\n");
        QVERIFY(odd.ok());

        TfrmMain main;
        main.show();
        TfrmLoader *w = TfrmLoader::ShowWindow(logon(main), {}, {});
        QVERIFY(w);
        fillLoad(w, path, table);
        // a reader that went on reading what never ends is stopped as the
        // user would stop it, so that the test fails instead of hanging
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] { qxui::noteEscape(); });
        stop.start(10000);
        Answers answers;
        LogUser user(&answers);
        {
            qxtest::WithoutFileRightsOverride asAUser;
            click(w->btnExec);
        }
        QVERIFY(user.endedOpen);
        QCOMPARE(answers.texts.size(), 2);
        const QString failed = answers.texts.last();
        QVERIFY2(failed.startsWith(QStringLiteral("COPY に失敗しました。\r\n\"ld\".\"it's \"\"q\"\" t\": ")), qPrintable(failed));
        QVERIFY2(failed.contains(QDir::toNativeSeparators(path)), qPrintable(failed));
        QVERIFY2(failed.contains(said), qPrintable(failed));
        QCOMPARE(tableRows(), before);
        const QString logged = logOutcomes(user.endLog).value(path);
        QVERIFY2(logged.startsWith(QStringLiteral("《エラー》\n")) && logged.contains(said), qPrintable(logged));
    }

    // A name picked from the drop-downs is the one copied, whole, beside a
    // twin that differs only in blanks at an end: both are listed and read
    // apart; the unload page's column mode reads the picked table's columns
    // and rows, the load page loads into the picked table. The server is
    // read back by a connection of the test's own.
    void pickedNamesAreWhole_data() { twinNames(); }
    void pickedNamesAreWhole()
    {
        QFETCH(QString, schema);
        QFETCH(QString, name);
        QFETCH(QString, shownSchema);
        QFETCH(QString, shownName);
        QFETCH(QString, target);
        QFETCH(QString, twin);
        fillTwins(target, twin);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        TfrmMain main;
        main.show();
        TfrmLoader *w = TfrmLoader::ShowWindow(logon(main), {}, {});
        QVERIFY(w);

        // unload, column mode
        click(w->rdoOutput->Button(1));
        QStringList entries;
        QVERIFY(dttest::pickShown(w->cmbSchemaTo, shownSchema, &entries));
        // the closed box shows the name as the list does; the one it
        // stands for is the catalog's, whole
        QCOMPARE(qxtest::shownText(w->cmbSchemaTo), shownSchema);
        QCOMPARE(PickedName(w->cmbSchemaTo), schema);
        QVERIFY2(entries.removeDuplicates() == 0, qPrintable(entries.join(QLatin1Char('|'))));
        QVERIFY(dttest::pickShown(w->cmbTableTo, shownName, &entries));
        QCOMPARE(qxtest::shownText(w->cmbTableTo), shownName);
        QCOMPARE(PickedName(w->cmbTableTo), name);
        QVERIFY2(entries.removeDuplicates() == 0, qPrintable(entries.join(QLatin1Char('|'))));
        QCOMPARE(w->lstAllTo->ItemCount(), 1);
        click(w->listsTo->btnAddAll);
        typeInto(w->txtSaveDir, out.path());
        click(w->rdoFormatTo->Button(0));
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts.last(), QStringLiteral("処理を完了しました。"));
        }
        QCOMPARE(fileBytes(out.filePath(schema + QLatin1Char('.') + name + QStringLiteral(".dat"))), QByteArray("5\n6\n"));

        // load
        const QString in = out.filePath(QStringLiteral("three.dat"));
        {
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("10\n11\n12\n") == 9);
        }
        clickTab(w->pagLoader, w->tabLoad);
        typeInto(w->txtDataFile, in);
        QVERIFY(dttest::pickShown(w->cmbSchemaFrom, shownSchema));
        QVERIFY(dttest::pickShown(w->cmbTableFrom, shownName, &entries));
        QCOMPARE(qxtest::shownText(w->cmbTableFrom), shownName);
        QCOMPARE(PickedName(w->cmbTableFrom), name);
        QVERIFY2(entries.removeDuplicates() == 0, qPrintable(entries.join(QLatin1Char('|'))));
        click(w->rdoFormatFrom->Button(0));
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts, QStringList{"ファイルの内容をデータベースに読み込みます。よろしいですか？"});
        }
        QCOMPARE(values(target), QStringLiteral("5,6,10,11,12"));
        QCOMPARE(values(twin), QStringLiteral("1,2"));
    }

    // Typed letters in the schema and table boxes turn into lower case only
    // while the name-case option is off; with it on they stay as typed, and
    // the box stands for the name as typed.
    void typedCaseFollowsOption_data()
    {
        QTest::addColumn<bool>("useLowerName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("schema");
        QTest::newRow("option off") << false << "LD7" << "ld7" << "ld7";
        QTest::newRow("option on") << true << "LD7" << "LD7" << "LD7";
        // the server folds A to Z only, and nothing in double quotes
        QTest::newRow("off, letter beyond Z") << false << "ÄD7" << "Äd7" << "Äd7";
        QTest::newRow("off, quoted") << false << "\"LD7\"" << "\"LD7\"" << "LD7";
    }
    void typedCaseFollowsOption()
    {
        QFETCH(bool, useLowerName);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, schema);
        TfrmMain main;
        main.show();
        TfrmLoader *w = TfrmLoader::ShowWindow(logon(main), {}, {});
        QVERIFY(w);
        // set once the main window has read the stored options
        const bool was = qxOption.UseLowerName;
        qxOption.UseLowerName = useLowerName;
        auto restore = qScopeGuard([was] { qxOption.UseLowerName = was; });
        click(w->rdoOutput->Button(1));
        for (TNameBox *box : {w->cmbSchemaTo, w->cmbSchemaFrom}) {
            if (box == w->cmbSchemaFrom)
                clickTab(w->pagLoader, w->tabLoad);
            box->setFocus();
            qxtest::textEdit(box)->selectAll();
            QTest::keyClicks(qxtest::textEdit(box), typed);
            QCOMPARE(qxtest::shownText(box), shown);
            QCOMPARE(PickedName(box), schema);
        }
    }

    // The object list's load command hands the selected row over whole: the
    // unload writes that table's rows, not its twin's.
    void objectListRowIsWhole_data() { twinNames(); }
    void objectListRowIsWhole()
    {
        QFETCH(QString, schema);
        QFETCH(QString, name);
        QFETCH(QString, shownSchema);
        QFETCH(QString, shownName);
        QFETCH(QString, target);
        QFETCH(QString, twin);
        fillTwins(target, twin);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        TfrmMain main;
        main.show();
        main.resize(1100, 800);
        TfrmObject *s = logon(main);
        s->parentWidget()->showMaximized();
        qxtest::showNode(s, {schema});
        TqxListItem *row = qxtest::listRow(s, name);
        QVERIFY(row);
        QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(row->Index(), 0)));
        QCOMPARE(s->lstObject->SelCount(), 1);
        QAction *load = s->findChild<QAction *>(QStringLiteral("actLoad"));
        QVERIFY(load);
        load->trigger();
        auto *w = main.findChild<TfrmLoader *>();
        QVERIFY(w);
        QCOMPARE(w->lstSelectTo->ItemCount(), 1);
        QCOMPARE(w->lstSelectTo->Item(0)->Caption(), schema);
        QCOMPARE(w->lstSelectTo->Item(0)->SubItem(0), name);
        // the row is painted so that it reads apart from its twin
        const QStringList shown{shownSchema, shownName};
        for (int column = 0; column < 2; ++column) {
            const QModelIndex cell = w->lstSelectTo->model()->index(0, column);
            const auto *d = qobject_cast<const QStyledItemDelegate *>(w->lstSelectTo->itemDelegateForIndex(cell));
            QVERIFY(d);
            QCOMPARE(d->displayText(cell.data(), w->locale()), shown.at(column));
        }
        typeInto(w->txtSaveDir, out.path());
        click(w->rdoFormatTo->Button(0));
        {
            Answers answers;
            click(w->btnExec);
            QCOMPARE(answers.texts.last(), QStringLiteral("処理を完了しました。"));
        }
        QCOMPARE(fileBytes(out.filePath(schema + QLatin1Char('.') + name + QStringLiteral(".dat"))), QByteArray("5\n6\n"));
        QCOMPARE(values(twin), QStringLiteral("1,2"));
    }
};

QX_TEST_MAIN(TestLoader)
#include "tst_loader.moc"
