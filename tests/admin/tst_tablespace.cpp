#include "qxtestpeer.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"

#include "adminkeys.h"
#include "admin/common/adminlist.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectops/fsoption.h"
#include "platform/pg/pgconnection.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "admin/tablespace/fstorage.h"
#include "admin/tablespace/ftbs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>

// The tablespace window and the tablespace list on the real server, in
// folders of a temporary directory that belong to the server's user.
class TestTablespace : public QObject
{
    Q_OBJECT

    QString db;
    QString suffix;
    std::unique_ptr<TfrmMain> main;
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;

    TfrmObject *logon() { return admintest::logon(main.get(), db); }
    QString name(const QString &base) const { return base + suffix; }
    QString value(const QString &sql) { return admintest::value(db, sql); }
    // An empty folder the server's user owns (the user the data directory
    // belongs to), removed when the test ends.
    QString serverFolder()
    {
        const QString data = value(QStringLiteral("SHOW data_directory"));
        struct stat st {};
        if (::stat(QFile::encodeName(data).constData(), &st) != 0)
            return QString();
        auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qxtbs-XXXXXX"));
        if (!dir->isValid())
            return QString();
        const QString path = dir->path();
        if (::chown(QFile::encodeName(path).constData(), st.st_uid, st.st_gid) != 0)
            return QString();
        dirs.push_back(std::move(dir));
        return path;
    }
    static void clickTab(QTabWidget *pages, QWidget *page)
    {
        QTabBar *tabs = pages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(pages->indexOf(page)).center());
        QCOMPARE(pages->currentWidget(), page);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        suffix = admintest::startOptions();
        db = qxtest::createDatabase(QStringLiteral("tbs"));
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 LOGIN; CREATE ROLE %3 LOGIN PASSWORD 'pw'")
                           .arg(name("tg"), name("tgl"), name("tow")));
        TfrmStorage::Register();
        admintest::showMain(main);
    }
    void cleanupTestCase()
    {
        main.reset();
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + db);
        const QStringList left = qxtest::peerValue(QStringLiteral("postgres"),
                                                   QStringLiteral("SELECT string_agg(quote_ident(spcname), ' ') FROM pg_tablespace "
                                                                  "WHERE spcname LIKE '%%1'")
                                                       .arg(suffix))
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &t : left)
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE IF EXISTS ") + t);
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1, %2, %3, %4")
                                                           .arg(name("tg"), name("tso"), name("tgl"), name("tow")));
    }

    // What a test function left open when it failed part way (its windows
    // and sessions) goes, so the next one starts from the main window alone:
    // a window left open would be brought to the front in place of a new one.
    void cleanup()
    {
        qxui::ScopedResponder no([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::No;
            return a;
        });
        for (QMdiSubWindow *sub : main->mdiMain->subWindowList()) {
            if (auto *f = qobject_cast<TqxForm *>(sub->widget()))
                f->SetModified(false);
            sub->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow *sub : main->mdiMain->subWindowList())
            QVERIFY2(!sub->isVisible(), qPrintable(sub->windowTitle()));
    }

    // Created by keys in a folder of the server's user; its setting and a
    // grant changed; its objects listed with their sizes; two of them, one
    // depending on the other, dropped over two passes.
    void tablespaceWindow()
    {
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        const QString tbs = name("ts_a");
        TfrmObject *s = logon();
        TfrmTBS *w = TfrmTBS::Create(s, QString(), omDefine);
        QCOMPARE(admintest::shownLabels(w->pnlName), QStringList{QStringLiteral("名前")});   // no schema
        QCOMPARE(qxtest::shownText(w->cmbOwner), qxtest::server().user);
        QCOMPARE(w->txtDir->text(), QStringLiteral("/"));   // the server runs on this platform
        QTest::keyClicks(w->txtName, tbs);
        w->txtDir->selectAll();
        QTest::keyClicks(w->txtDir, folder);
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
            QVERIFY2(keys.messages.isEmpty(), qPrintable(keys.messages.join(QLatin1Char('\n'))));
        }
        QCOMPARE(value(QStringLiteral("SELECT pg_tablespace_location(oid) FROM pg_tablespace WHERE spcname = '%1'").arg(tbs)),
                 folder);
        QVERIFY(!w->IsNew());

        // a setting typed into the grid, CREATE with grant option for a role
        QTableWidget *g = w->grdTbsOption;
        QVERIFY(qxtest::doubleClickItem(g, g->item(0, 1)));
        auto *editor = g->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("1.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(g->item(0, 1)->text(), QStringLiteral("1.5"), 5000);
        const QList<QListWidgetItem *> roleLine = w->chkRole->findItems(name("tg"), Qt::MatchExactly);
        QCOMPARE(roleLine.size(), 1);
        QVERIFY(qxtest::clickCellAt(w->chkRole, w->chkRole->indexFromItem(roleLine.first()),
                                    w->chkRole->SlotWidth() * 3 / 2));
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
        }
        QCOMPARE(value(QStringLiteral("SELECT concat_ws('|', array_to_string(spcoptions, ','), "
                                      "(SELECT bool_or(a.is_grantable) FROM aclexplode(spcacl) a "
                                      "WHERE a.grantee = '%2'::regrole AND a.privilege_type = 'CREATE')) "
                                      "FROM pg_tablespace WHERE spcname = '%1'").arg(tbs, name("tg"))),
                 QStringLiteral("random_page_cost=1.5|t"));

        // its objects with their sizes; the table's maps are made now and
        // no autovacuum adds to them before the sizes are compared
        qxtest::execOn(db, QStringLiteral("CREATE TABLE a_parent(id int PRIMARY KEY) WITH (autovacuum_enabled = false) "
                                          "TABLESPACE %1; "
                                          "CREATE TABLE b_child(id int REFERENCES a_parent) TABLESPACE %1; "
                                          "INSERT INTO a_parent SELECT generate_series(1, 2000); "
                                          "CREATE MATERIALIZED VIEW c_mat TABLESPACE %1 AS SELECT 1 AS x")
                               .arg(tbs));
        qxtest::execOn(db, QStringLiteral("VACUUM a_parent"));
        clickTab(w->pagObject, w->tabContents);
        TqxListView *l = w->lstObject;
        const int parent = admintest::rowOf(l, QStringLiteral("a_parent"));
        QVERIFY(parent >= 0);
        QCOMPARE(l->Item(parent)->SubItem(0), QStringLiteral("TABLE"));
        QCOMPARE(l->Item(parent)->SubItem(1), QStringLiteral("public"));
        const qint64 bytes = value(QStringLiteral("SELECT pg_relation_size('a_parent') + pg_relation_size('a_parent', 'fsm') "
                                                  "+ pg_relation_size('a_parent', 'vm')")).toLongLong();
        QVERIFY(bytes > 0);
        QCOMPARE(l->Item(parent)->SubItem(3).trimmed(), QLocale(QLocale::Japanese).toString(double(bytes) / 1024.0, 'f', 0));
        QVERIFY(admintest::rowOf(l, QStringLiteral("b_child")) >= 0);
        QCOMPARE(l->Item(admintest::rowOf(l, QStringLiteral("c_mat")))->SubItem(0), QStringLiteral("MATERIALIZED VIEW"));
        QVERIFY(!w->lblAllUseSize->text().trimmed().isEmpty() && w->lblAllUseSize->text() != QStringLiteral("(非表示)"));

        // the parent fails while the child references it, then goes
        admintest::selectRows(l, {QStringLiteral("a_parent"), QStringLiteral("b_child")});
        {
            AdminKeys keys(true);
            QTest::keyClick(l, Qt::Key_Delete);
            QVERIFY(keys.checks.contains(QStringLiteral("CASCADE オプション")));
            QCOMPARE(keys.messages.last(), QStringLiteral("オブジェクトが削除されました。"));
        }
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname IN ('a_parent', 'b_child')")),
                 QStringLiteral("0"));
        qxtest::execOn(db, QStringLiteral("DROP MATERIALIZED VIEW c_mat"));
        admintest::done(w, s);
    }

    // A new location is tried by the server before anything is dropped: a
    // folder it cannot use leaves the tablespace, its grants and comment
    // as they were; a good one moves it with them.
    void relocation_data()
    {
        QTest::addColumn<bool>("good");
        QTest::newRow("missing folder: nothing changes") << false;
        QTest::newRow("empty folder of the server: moved") << true;
    }
    void relocation()
    {
        QFETCH(bool, good);
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        const QString target = good ? serverFolder() : folder + QStringLiteral("/no/such/folder");
        QVERIFY(!target.isEmpty());
        const QString tbs = name(good ? "ts_mv" : "ts_nomv");
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(tbs, folder));
        // a role the window lists, one it does not (it can log in)
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("GRANT CREATE ON TABLESPACE %1 TO %2 WITH GRANT OPTION; "
                                                                  "GRANT CREATE ON TABLESPACE %1 TO %3; "
                                                                  "COMMENT ON TABLESPACE %1 IS 'kept'")
                                                       .arg(tbs, name("tg"), name("tgl")));
        const QString state = QStringLiteral(
            "SELECT concat_ws('|', pg_tablespace_location(t.oid), shobj_description(t.oid, 'pg_tablespace'), "
            "(SELECT string_agg(a.grantee::regrole || ':' || a.is_grantable, ',' ORDER BY a.grantee::regrole::text) "
            "FROM aclexplode(t.spcacl) a "
            "WHERE a.grantee <> t.spcowner)) FROM pg_tablespace t WHERE t.spcname = '%1'")
                                  .arg(tbs);
        const QString before = value(state);
        TfrmObject *s = logon();
        TfrmTBS *w = TfrmTBS::Create(s, tbs, omDefine);
        w->txtDir->setFocus();
        w->txtDir->selectAll();
        QTest::keyClicks(w->txtDir, target);
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
            if (good) {
                QVERIFY2(keys.messages.isEmpty(), qPrintable(keys.messages.join(QLatin1Char('\n'))));
            } else {
                QCOMPARE(keys.messages.size(), 1);
                QVERIFY2(keys.messages.first().startsWith(QStringLiteral("新しいディレクトリにはテーブルスペースを作成できません。")),
                         qPrintable(keys.messages.first()));
                QCOMPARE(keys.logs.size(), 0);   // nothing ran
            }
        }
        QCOMPARE(value(state), good ? QString(before).replace(folder, target) : before);
        // the trial tablespace is gone either way
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_tablespace WHERE spcname LIKE 'qx\\_location\\_check%'")),
                 QStringLiteral("0"));
        admintest::done(w, s);
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE %1").arg(tbs));
    }

    // A relocation whose GRANT fails after the DROP and the CREATE ran (its
    // role was dropped behind the window's back): the run ends there, the
    // user's 継続 at the failure being no longer asked for; the log, the
    // status bar and the message tell the two done, the GRANT failed and
    // the statements after it not run (never as failures of their own),
    // and the server has the tablespace at its new place without them.
    void relocationStopsAtItsFirstFailure()
    {
        const QString folder = serverFolder();
        const QString target = serverFolder();
        QVERIFY(!folder.isEmpty() && !target.isEmpty());
        const QString tbs = name("ts_half");
        const QString gone = name("tgone");
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(gone));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(tbs, folder));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("GRANT CREATE ON TABLESPACE %1 TO %2;"
                                                                  "GRANT CREATE ON TABLESPACE %1 TO %3;"
                                                                  "COMMENT ON TABLESPACE %1 IS 'kept'")
                                                       .arg(tbs, gone, name("tgl")));
        TfrmObject *s = logon();
        TfrmTBS *w = TfrmTBS::Create(s, tbs, omDefine);
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("REVOKE ALL ON TABLESPACE %1 FROM %2; DROP ROLE %2").arg(tbs, gone));
        w->txtDir->setFocus();
        w->txtDir->selectAll();
        QTest::keyClicks(w->txtDir, target);
        // the user goes on at a failure (継続); the window's log is kept
        // at the run's end and the window closed; messages by Enter
        QString log;
        QStringList messages;
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            if (TfrmDDLExec *x = TfrmDDLExec::Current(); x && x->Waiting()) {
                QTest::mouseClick(x->btnOK, Qt::LeftButton);
            } else if (x && x->EndProc() && x->isVisible()) {
                if (log.isNull())
                    log = x->txtLog->text();
                QTest::mouseClick(x->btnCancel, Qt::LeftButton);
            } else if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                       box && box->isVisible() && (messages.isEmpty() || messages.last() != box->text())) {
                messages << box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        user.start(10);
        admintest::clickButton(w->tolMain, w->actCompile);
        user.stop();
        QStringList end = log.split(QLatin1Char('\n'));
        while (!end.isEmpty() && end.last().isEmpty())
            end.removeLast();
        const QString failed = QStringLiteral("エラーになった文: GRANT CREATE ON TABLESPACE \"%1\" TO \"%2\": "
                                              "role \"%2\" does not exist").arg(tbs, gone);
        QVERIFY2(end.size() >= 5, qPrintable(log));
        QCOMPARE(end.at(end.size() - 5), QStringLiteral("スクリプト実行が終了しました。一部の文がエラーになりました。"));
        QCOMPARE(end.at(end.size() - 4), QStringLiteral("正常終了した文: 2 件"));
        QCOMPARE(end.at(end.size() - 3), failed);
        QCOMPARE(end.at(end.size() - 2), QStringLiteral("実行しなかった文: 2 件"));
        QCOMPARE(end.at(end.size() - 1), QStringLiteral("エラー: 1 件"));
        QVERIFY2(!log.contains(QStringLiteral("前の文が失敗したため")), qPrintable(log));
        QCOMPARE(main->stsMain->PanelText(2), QStringLiteral("スクリプト実行が終了しました。一部の文がエラーになりました。 "
                                                             "正常終了した文: 2 件、実行しなかった文: 2 件、エラー: 1 件"));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("テーブルスペースを削除した後の処理に失敗しました。")),
                 qPrintable(messages.first()));
        // moved, without its comment and the grant the window did not list
        QCOMPARE(value(QStringLiteral("SELECT concat_ws('|', pg_tablespace_location(t.oid), "
                                      "coalesce(shobj_description(t.oid, 'pg_tablespace'), '-'), "
                                      "(SELECT count(*) FROM aclexplode(t.spcacl) a WHERE a.grantee <> t.spcowner)) "
                                      "FROM pg_tablespace t WHERE t.spcname = '%1'").arg(tbs)),
                 target + QStringLiteral("|-|0"));
        admintest::done(w, s);
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE %1").arg(tbs));
    }

    // 作成 on the source page of an existing tablespace: the CREATE of the
    // tablespace itself becomes what it changes (nothing, an owner, the
    // settings); one that asks for another location is refused before
    // anything runs. The rest of the text runs as typed.
    void sourceCreateOfExisting_data()
    {
        QTest::addColumn<QString>("typed");      // %1 the tablespace, %2 its folder, %3 the role
        QTest::addColumn<QString>("refusal");    // the beginning of the message; empty: it runs and says nothing
        QTest::addColumn<QString>("after");      // owner|options|comment
        QTest::newRow("as shown: nothing to change") << QString() << "変更箇所が見つかりませんでした。" << "%4||";
        QTest::newRow("settings and a comment")
            << "CREATE TABLESPACE %1 LOCATION '%2' WITH (seq_page_cost = 3)\n;\nCOMMENT ON TABLESPACE %1 IS 'c'\n;"
            << QString() << "%4|seq_page_cost=3|c";
        QTest::newRow("new owner") << "create tablespace \"%1\" owner %3 location '%2';" << QString() << "%3||";
        QTest::newRow("another location refused")
            << "CREATE TABLESPACE %1 LOCATION '%2/x'\n;\nCOMMENT ON TABLESPACE %1 IS 'no'\n;"
            << "既存のテーブルスペースのディレクトリ" << "%4||";
    }
    void sourceCreateOfExisting()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        static int round = 0;
        const QString tbs = name(QStringLiteral("ts_src") + QString::number(++round));
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        const QString owner = name("tso");
        if (round == 1)
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(owner));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(tbs, folder));
        const QString oid = value(QStringLiteral("SELECT oid FROM pg_tablespace WHERE spcname = '%1'").arg(tbs));
        TfrmObject *s = logon();
        TfrmTBS *w = TfrmTBS::Create(s, tbs, omSource);
        QCOMPARE(w->pagObject->currentWidget(), w->tabSource);
        QVERIFY2(w->txtSource->text().startsWith(QStringLiteral("CREATE TABLESPACE \"%1\"").arg(tbs)),
                 qPrintable(w->txtSource->text()));
        if (!typed.isEmpty()) {
            w->txtSource->setFocus();
            QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w->txtSource, Qt::Key_Delete);
            for (const QString &line : typed.arg(tbs, folder, owner).split(QLatin1Char('\n'))) {
                QTest::keyClicks(w->txtSource, line);
                QTest::keyClick(w->txtSource, Qt::Key_Return);
            }
        }
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
            if (refusal.isEmpty()) {
                QVERIFY2(keys.messages.isEmpty(), qPrintable(keys.messages.join(QLatin1Char('\n'))));
            } else {
                QCOMPARE(keys.messages.size(), 1);
                QVERIFY2(keys.messages.first().startsWith(refusal), qPrintable(keys.messages.first()));
                QCOMPARE(keys.logs.size(), 0);
            }
        }
        QCOMPARE(value(QStringLiteral("SELECT concat_ws('|', oid, pg_get_userbyid(spcowner), coalesce(array_to_string(spcoptions, ','), ''), "
                                      "coalesce(shobj_description(oid, 'pg_tablespace'), '')) FROM pg_tablespace "
                                      "WHERE spcname = '%1'").arg(tbs)),
                 oid + QLatin1Char('|') + QString(after).replace(QStringLiteral("%3"), owner)
                                              .replace(QStringLiteral("%4"), qxtest::server().user));
        admintest::done(w, s);
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE %1").arg(tbs));
    }

    // A location that ends in a blank is the folder it names: the source
    // page writes it whole, and compiling that page unchanged keeps the
    // tablespace where it is.
    void locationEndingInABlank()
    {
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        const QString location = folder + QStringLiteral("/loc ");
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(folder).constData(), &st) == 0);
        QVERIFY(QDir().mkdir(location));
        QVERIFY(::chown(QFile::encodeName(location).constData(), st.st_uid, st.st_gid) == 0);
        const QString tbs = name(QStringLiteral("ts_blank"));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(tbs, location));
        const QString oid = value(QStringLiteral("SELECT oid FROM pg_tablespace WHERE spcname = '%1'").arg(tbs));
        TfrmObject *s = logon();
        TfrmTBS *w = TfrmTBS::Create(s, tbs, omSource);
        QCOMPARE(w->txtDir->text(), location);
        QVERIFY2(w->txtSource->text().contains(QStringLiteral("LOCATION '%1'\n").arg(location)), qPrintable(w->txtSource->text()));
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
            // the same folder: nothing to change, no relocation refused or made
            QCOMPARE(keys.messages, QStringList{QStringLiteral("変更箇所が見つかりませんでした。")});
        }
        QCOMPARE(value(QStringLiteral("SELECT concat_ws('|', oid, pg_tablespace_location(oid)) FROM pg_tablespace "
                                      "WHERE spcname = '%1'").arg(tbs)),
                 oid + QLatin1Char('|') + location);
        admintest::done(w, s);
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE %1").arg(tbs));
    }

    void usageText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("not readable") << qint64(-1) << "MB" << "(非表示)";
        QTest::newRow("50 MiB in GB") << qint64(50) * 1024 * 1024 << "GB" << "0.1未満";
        QTest::newRow("empty in GB") << qint64(0) << "GB" << "0";
        QTest::newRow("1.5 GiB in GB") << qint64(1536) * 1024 * 1024 << "GB" << "1.5";
        QTest::newRow("bytes exact") << qint64(123456789) << "B" << "123456789";
        QTest::newRow("KB") << qint64(10240) << "KB" << "10.0";
    }
    void usageText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QCOMPARE(TfrmStorage::UsageText(bytes, unit), text);
    }

    // F2 and Enter with the text left as it was rename nothing, whether
    // typed names keep their case or not; a key typed into the name renames
    // to the name with that key, capitals kept (the editor starts with the
    // name in quotes while names are folded).
    void storageRenameUnchanged_data()
    {
        QTest::addColumn<bool>("keepCase");
        QTest::newRow("names keep their case") << true;
        QTest::newRow("names folded to lower case") << false;
    }
    void storageRenameUnchanged()
    {
        QFETCH(bool, keepCase);
        const bool saved = qxOption.UseLowerName;
        const auto restore = qScopeGuard([&] { qxOption.UseLowerName = saved; });
        qxOption.UseLowerName = keepCase;
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        const QString tbs = (keepCase ? QStringLiteral("TS8K") : QStringLiteral("TS8F")) + suffix;
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("CREATE TABLESPACE \"%1\" LOCATION '%2'").arg(tbs, folder));
        TfrmObject *s = logon();
        TfrmStorage *w = TfrmStorage::Create(s);
        TqxListView *l = w->lstTbs;
        // left as it was, then changed: the editor holds the name as it is
        // typed, so the key typed into it leaves the rest of the name as it was
        const QString renamed = QStringLiteral("X") + tbs;
        admintest::renameByKeys(l, tbs, tbs.toLower(), renamed, [this](const QString &name) {
            return value(QStringLiteral("SELECT count(*) FROM pg_tablespace WHERE spcname = $q$%1$q$").arg(name));
        });
        admintest::done(w, s);
    }

    // F2 and a name typed in the tablespace list: the tablespace the
    // server reads for the text, read back from pg_tablespace.
    void storageRenameTyped_data() { admintest::renameTypedRows(); }
    void storageRenameTyped()
    {
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        const QString from = name("walk_from");
        const QString walks =
            admintest::walkNamesSQL(QStringLiteral("pg_tablespace"), QStringLiteral("spcname"), suffix);
        const auto drop = qScopeGuard([&] {
            for (const QString &t : value(walks).split(QLatin1Char('|'), Qt::SkipEmptyParts))
                qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE IF EXISTS ")
                                                               + admintest::quotedName(t));
        });
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(from, folder));
        TfrmObject *s = logon();
        TfrmStorage *w = TfrmStorage::Create(s);
        admintest::renameTypedAndRead(w->lstTbs, from, suffix, [&] { return value(walks); });
        admintest::done(w, s);
    }

    // The list: F2 renames in place; the script lands in its own folder
    // under a cleaned name; Delete drops the tablespace while the session
    // has a transaction open, without ending it.
    void storageList()
    {
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        const QString tbs = name("ts_b");
        const QString renamed = QStringLiteral("ts/../B x") + suffix;
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(tbs, folder));
        TfrmObject *s = logon();
        TfrmStorage *w = TfrmStorage::Create(s);
        TqxListView *l = w->lstTbs;
        const int row = admintest::rowOf(l, tbs);
        QVERIFY(row >= 0);
        QCOMPARE(l->Item(row)->SubItem(1), folder);
        QVERIFY(qxtest::clickCell(l, l->model()->index(row, 0)));
        QVERIFY(l->Item(row)->Selected());
        QTest::keyClick(l, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, renamed);
        QTest::keyClick(editor, Qt::Key_Return);
        // the view takes the edit once the editor has had the key
        QTRY_COMPARE_WITH_TIMEOUT(l->Item(row)->Caption(), renamed, 5000);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_tablespace WHERE spcname = $q$%1$q$").arg(renamed)),
                 QStringLiteral("1"));

        // script output: a folder per type, the name kept inside it
        QTemporaryDir out;
        admintest::selectRows(l, {renamed});
        {
            qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
                qxui::DialogAnswer a;
                a.button = QMessageBox::Ok;
                if (q.kind != qxui::DialogKind::Custom)
                    return a;
                auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
                o->chkOneScript->setChecked(false);
                o->chkDir->setChecked(true);
                o->chkSameName->setChecked(true);
                o->txtDir->setText(out.path());
                o->btnOk->click();
                a.result = o->result();
                return a;
            });
            w->actScript->trigger();
        }
        const QStringList files = QDir(out.path() + QStringLiteral("/TABLESPACE")).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile f(out.path() + QStringLiteral("/TABLESPACE/") + files.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(f.readAll());
        QVERIFY2(script.contains(QStringLiteral("LOCATION '%1'").arg(folder)), qPrintable(script));
        QVERIFY(!files.first().contains(QLatin1Char('/')));

        // dropped outside the user's open block, which stays open
        s->dbsMain.startTransaction();
        s->ExecuteSQL(QStringLiteral("CREATE TABLE in_block(id int)"));
        admintest::selectRows(l, {renamed});
        {
            AdminKeys keys;
            QTest::keyClick(l, Qt::Key_Delete);
            QCOMPARE(keys.messages.value(0), QStringLiteral("オブジェクトを削除しますか？"));
            // a plain question: the stored option says whether a failing row
            // stops the rest
            QCOMPARE(keys.checks, QStringList());
            QCOMPARE(keys.messages.last(), QStringLiteral("オブジェクトが削除されました。"));
        }
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_tablespace WHERE spcname = $q$%1$q$").arg(renamed)),
                 QStringLiteral("0"));
        QVERIFY(s->dbsMain.inTransaction());
        s->dbsMain.rollback();
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'in_block'")), QStringLiteral("0"));
        admintest::done(w, s);
    }
    // Enter in the search box searches as the 検索 button does (Return and
    // the keypad's Enter alike), and the focus stays in the box.
    void storageFindByEnter_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void storageFindByEnter()
    {
        QFETCH(int, key);
        TfrmObject *s = logon();
        TfrmStorage *w = TfrmStorage::Create(s);
        auto captions = [w] {
            QStringList out;
            for (int i = 0; i < w->lstTbs->ItemCount(); ++i)
                out << w->lstTbs->Item(i)->Caption();
            return out;
        };
        QVERIFY(captions().contains(QStringLiteral("pg_default")));
        QVERIFY(qxtest::makeActive(w->txtFind));
        QTest::mouseClick(w->txtFind, Qt::LeftButton);
        QTRY_VERIFY(w->txtFind->hasFocus());
        QTest::keyClicks(w->txtFind, QStringLiteral("pg_glob"));
        QTest::keyClick(w->txtFind, Qt::Key(key));
        QCOMPARE(captions(), QStringList{QStringLiteral("pg_global")});
        QVERIFY(w->txtFind->hasFocus());
        QTest::keyClick(w->txtFind, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtFind, QStringLiteral("pg_def"));
        QTest::keyClick(w->txtFind, Qt::Key(key));
        QCOMPARE(captions(), QStringList{QStringLiteral("pg_default")});
        admintest::done(w, s);
    }

    // Logged on as a role that is no superuser but owns a tablespace: no
    // size is shown, not even of its own tablespace. Its delete is a plain
    // question without check boxes, answered by a key; only Yes drops.
    void nonSuperuserOwner_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("Y: dropped") << int(Qt::Key_Y) << true;
        QTest::newRow("N: kept") << int(Qt::Key_N) << false;
        QTest::newRow("Enter on the default No: kept") << int(Qt::Key_Return) << false;
        QTest::newRow("Esc: kept") << int(Qt::Key_Escape) << false;
    }
    void nonSuperuserOwner()
    {
        QFETCH(int, key);
        QFETCH(bool, dropped);
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        static int round = 0;
        const QString tbs = name(QStringLiteral("ts_own") + QString::number(++round));
        const QString owner = name("tow");
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("CREATE TABLESPACE %1 OWNER %2 LOCATION '%3'").arg(tbs, owner, folder));
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), owner, QStringLiteral("pw"));
        QCOMPARE(s->dbsMain.param(QStringLiteral("User_Name")), owner);
        TfrmStorage *w = TfrmStorage::Create(s);
        TqxListView *l = w->lstTbs;
        QVERIFY(admintest::rowOf(l, QStringLiteral("pg_default")) >= 0);
        const int own = admintest::rowOf(l, tbs);
        QVERIFY(own >= 0);
        QCOMPARE(l->Item(own)->SubItem(0), owner);
        for (int i = 0; i < l->ItemCount(); ++i)
            QCOMPARE(l->Item(i)->SubItem(2), QStringLiteral("(非表示)"));

        admintest::selectRows(l, {tbs});
        QStringList boxes;
        QStringList buttons;
        qxtest::DialogKeys keys({[&](QDialog *d) {
                                     for (QCheckBox *c : d->findChildren<QCheckBox *>())
                                         boxes << c->text();
                                     if (auto *m = qobject_cast<QMessageBox *>(d))
                                         for (QAbstractButton *b : m->buttons())
                                             buttons << QString::number(int(m->standardButton(b)), 16);
                                     QTest::keyClick(d, Qt::Key(key));
                                 }},
                                qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::keyClick(l, Qt::Key_Delete);
        QCOMPARE(keys.texts.value(0), QStringLiteral("オブジェクトを削除しますか？"));
        QCOMPARE(boxes, QStringList());
        QCOMPARE(buttons.size(), 2);   // Yes and No, nothing else
        QCOMPARE(keys.texts.mid(1), dropped ? QStringList{QStringLiteral("オブジェクトが削除されました。")} : QStringList());
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_tablespace WHERE spcname = '%1'").arg(tbs)),
                 dropped ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(admintest::rowOf(l, tbs) < 0, dropped);
        admintest::done(w, s);
        if (!dropped)
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE %1").arg(tbs));
    }
    // The list asked for again while it is open (the session's command)
    // comes to the front listing a tablespace made since it opened.
    void reopenedListShowsANewTablespace()
    {
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        const QString tbs = name("ts_d");
        TfrmObject *s = logon();
        TfrmStorage *w = TfrmStorage::Create(s);
        QVERIFY(admintest::rowOf(w->lstTbs, QStringLiteral("pg_default")) >= 0);
        QVERIFY(admintest::rowOf(w->lstTbs, tbs) < 0);
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(tbs, folder));
        QAction *again = s->findChild<QAction *>(QStringLiteral("actStorage"));
        QVERIFY(again && again->isEnabled());
        again->trigger();
        QCOMPARE(main->findChildren<TfrmStorage *>().size(), 1);
        QVERIFY(admintest::rowOf(w->lstTbs, tbs) >= 0);
        admintest::done(w, s);
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE %1").arg(tbs));
    }
    // Tablespaces whose names differ only in blanks at an end are listed
    // apart, the blanks shown; the one deleted from the list is the row's,
    // its twin stays.
    void twinNamesApart_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("blanks at both ends") << "tsqa" << " " << " ";
        QTest::newRow("a trailing blank") << "tsqb" << "" << " ";
        QTest::newRow("a leading blank") << "tsqc" << " " << "";
    }
    void twinNamesApart()
    {
        QFETCH(QString, base);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const QString plain = name(base);
        const QString twin = before + plain + after;
        const QString f1 = serverFolder();
        const QString f2 = serverFolder();
        QVERIFY(!f1.isEmpty() && !f2.isEmpty());
        auto dropBoth = qScopeGuard([&] {
            for (const QString &t : {twin, plain})
                qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE IF EXISTS \"%1\"").arg(t));
        });
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE \"%1\" LOCATION '%2'").arg(twin, f1));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE \"%1\" LOCATION '%2'").arg(plain, f2));
        TfrmObject *s = logon();
        TfrmStorage *w = TfrmStorage::Create(s);
        TqxListView *l = w->lstTbs;
        admintest::deleteTwinByKey(l, twin, plain);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(value(QStringLiteral("SELECT string_agg(spcname, '|') FROM pg_tablespace WHERE spcname LIKE '%%1%'")
                           .arg(plain)),
                 plain);
        QVERIFY(admintest::rowOf(l, plain) >= 0);
        QVERIFY(admintest::rowOf(l, twin) < 0);
        admintest::done(w, s);
    }

    // The tablespace window's role list shows twin roles apart (edge
    // blanks in double quotes); ticking one line grants CREATE to that role
    // only.
    void roleListShowsTwinsApart_data()
    {
        QTest::addColumn<int>("ticked");   // of the leading, plain and trailing twins
        QTest::newRow("the leading blank") << 0;
        QTest::newRow("the trailing blank") << 2;
    }
    void roleListShowsTwinsApart()
    {
        QFETCH(int, ticked);
        const QString plain = name("tq") + QString::number(ticked);
        const QStringList roles{QStringLiteral(" ") + plain, plain, plain + QStringLiteral(" ")};
        const QStringList shown{QStringLiteral("\" %1\"").arg(plain), plain, QStringLiteral("\"%1 \"").arg(plain)};
        const QString tbs = name("ts_q") + QString::number(ticked);
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        auto dropAll = qScopeGuard([&] {
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE IF EXISTS \"%1\"").arg(tbs));
            for (const QString &r : roles)
                qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(r));
        });
        for (const QString &r : roles)
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE \"%1\" NOLOGIN").arg(r));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE \"%1\" LOCATION '%2'").arg(tbs, folder));
        TfrmObject *s = logon();
        TfrmTBS *w = TfrmTBS::Create(s, tbs, omDefine);
        QVERIFY(qxtest::makeActive(w));
        for (const QString &t : shown)
            QCOMPARE(w->chkRole->findItems(t, Qt::MatchExactly).size(), 1);
        // a list lays its lines out late: the line wholly on view, where a
        // hit at its middle finds it, before the click
        QListWidgetItem *line = w->chkRole->findItems(shown.at(ticked), Qt::MatchExactly).value(0);
        QVERIFY(line);
        QTRY_VERIFY([&] {
            w->chkRole->scrollToItem(line);
            const QRect r = w->chkRole->visualItemRect(line);
            return w->chkRole->viewport()->rect().contains(r) && w->chkRole->itemAt(r.center()) == line;
        }());
        QVERIFY(qxtest::clickCellAt(w->chkRole, w->chkRole->indexFromItem(line), w->chkRole->SlotWidth() / 2));
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
        }
        QCOMPARE(value(QStringLiteral("SELECT string_agg(a.grantee::regrole::text, ',') "
                                      "FROM pg_tablespace t CROSS JOIN LATERAL aclexplode(t.spcacl) a "
                                      "WHERE t.spcname = '%1' AND a.privilege_type = 'CREATE' AND a.grantee <> t.spcowner")
                           .arg(tbs)),
                 QStringLiteral("\"%1\"").arg(roles.at(ticked)));
        admintest::done(w, s);
    }

    // The window's 削除 is told as every window's drop: a tablespace that
    // still holds a table is refused by the server, shown as an error, and
    // the status bar says nothing was dropped (not what an earlier run left
    // there); the window stays. Emptied, the tablespace goes.
    void windowDeleteToldAsTheServerKeptIt()
    {
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        const QString tbs = name("ts_w");
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(tbs, folder));
        const auto dropMine = qScopeGuard([&] {
            qxtest::execOn(db, QStringLiteral("DROP TABLE IF EXISTS held_in_ts_w"));
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE IF EXISTS %1").arg(tbs));
        });
        qxtest::execOn(db, QStringLiteral("CREATE TABLE held_in_ts_w (id int) TABLESPACE %1").arg(tbs));
        const QString exists = QStringLiteral("SELECT count(*) FROM pg_tablespace WHERE spcname = '%1'").arg(tbs);
        TfrmObject *s = logon();
        QPointer<TfrmTBS> w = TfrmTBS::Create(s, tbs, omDefine);
        QVERIFY(qxtest::makeActive(w));
        // what an earlier run left there
        qxui::setStatusText(QStringLiteral("スクリプト実行が完了しました。 正常終了した文: 1 件、エラー: 0 件"));
        QList<QMessageBox::Icon> icons;
        const qxtest::DialogKeys::Step told = [&](QDialog *d) {
            if (auto *m = qobject_cast<QMessageBox *>(d))
                icons << m->icon();
            QTest::keyClick(d, Qt::Key_Return);
        };
        {
            qxtest::DialogKeys keys({qxtest::yesByKeys, told});
            admintest::clickButton(w->tolMain, w->actDelete);
            QTRY_COMPARE_WITH_TIMEOUT(keys.texts.size(), 2, 20000);
            QCOMPARE(keys.texts.at(0), QStringLiteral("オブジェクトを削除しますか？"));
            QVERIFY2(keys.texts.at(1).contains(tbs), qPrintable(keys.texts.at(1)));
        }
        QCOMPARE(icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
        QCOMPARE(main->stsMain->PanelText(2),
                 QStringLiteral("オブジェクトの削除が終了しました。削除できなかったオブジェクトがあります。 "
                                "削除したオブジェクト: 0 件、エラー: 1 件"));
        QCOMPARE(value(exists), QStringLiteral("1"));
        QVERIFY(w && w->isVisible());

        qxtest::execOn(db, QStringLiteral("DROP TABLE held_in_ts_w"));
        icons.clear();
        {
            qxtest::DialogKeys keys({qxtest::yesByKeys, told});
            admintest::clickButton(w->tolMain, w->actDelete);
            QTRY_COMPARE_WITH_TIMEOUT(keys.texts.size(), 2, 20000);
            QCOMPARE(keys.texts.at(1), QStringLiteral("オブジェクトが削除されました。"));
        }
        QCOMPARE(icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        QCOMPARE(value(exists), QStringLiteral("0"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY_WITH_TIMEOUT(!w || !w->isVisible(), 5000);
        admintest::done(w, s);
    }

    // The server's own tablespaces are rows like any other: "削除(&D)" is
    // offered for them and the server is asked, and what it refuses is
    // shown. With errors not ignored the first refusal ends the run, so
    // the user's tablespace after it stays; with errors ignored it goes,
    // and the refusal is shown once the built-in row is all that is left.
    void builtInsAskTheServer_data()
    {
        QTest::addColumn<QStringList>("rows");   // "%1": the user's tablespace
        QTest::addColumn<bool>("delErr");
        QTest::addColumn<bool>("userDropped");
        QTest::newRow("pg_default alone") << QStringList{"pg_default"} << false << false;
        QTest::newRow("pg_default first, errors stop the run") << QStringList{"pg_default", "%1"} << false << false;
        QTest::newRow("pg_global first, errors ignored") << QStringList{"pg_global", "%1"} << true << true;
    }
    void builtInsAskTheServer()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, delErr);
        QFETCH(bool, userDropped);
        const QString folder = serverFolder();
        QVERIFY(!folder.isEmpty());
        static int round = 0;
        const QString tbs = name(QStringLiteral("ts_c") + QString::number(++round));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(tbs, folder));
        const auto dropMine = qScopeGuard([&] {
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP TABLESPACE IF EXISTS %1").arg(tbs));
        });
        const bool oldDelErr = qxOption.DelErr;
        qxOption.DelErr = delErr;
        const auto restore = qScopeGuard([&] { qxOption.DelErr = oldDelErr; });
        for (QString &r : rows)
            r.replace(QStringLiteral("%1"), tbs);
        const QString builtIn = rows.first();

        TfrmObject *s = logon();
        TfrmStorage *w = TfrmStorage::Create(s);
        TqxListView *l = w->lstTbs;
        QWidget *button = w->tolMain->widgetForAction(w->actDelete);
        QVERIFY(button);
        admintest::selectRows(l, rows);
        QVERIFY(button->isEnabled());
        {
            // the question answered with Y, the refusal with Enter
            admintest::DialogKeys keys({admintest::DialogKeys::key(Qt::Key_Y)}, admintest::DialogKeys::key(Qt::Key_Return));
            QTest::mouseClick(button, Qt::LeftButton);
            // of several rows, the record of what the server kept tells its
            // refusal too, with no box after it
            QCOMPARE(keys.texts.size(), 2);
            QCOMPARE(keys.texts.first(), QStringLiteral("オブジェクトを削除しますか？"));
            if (rows.size() > 1)
                QVERIFY2(keys.texts.at(1).startsWith(QStringLiteral("オブジェクトの削除が終了しました。削除できなかったオブジェクトがあります。\n"
                                                                    "削除したオブジェクト: %1 件\n").arg(userDropped ? 1 : 0)),
                         qPrintable(keys.texts.at(1)));
            QVERIFY2(keys.texts.last().contains(QStringLiteral("tablespace %1").arg(builtIn)), qPrintable(keys.texts.last()));
        }
        QCOMPARE(value(QStringLiteral("SELECT string_agg(spcname, ',' ORDER BY spcname) FROM pg_tablespace"
                                      " WHERE spcname IN ('%1', '%2')").arg(builtIn, tbs)),
                 userDropped ? builtIn : builtIn + QLatin1Char(',') + tbs);
        const int builtInRow = admintest::rowOf(l, builtIn);
        QVERIFY(builtInRow >= 0);
        QVERIFY(l->Item(builtInRow)->Selected());   // it failed: it stays, selected
        QCOMPARE(admintest::rowOf(l, tbs) < 0, userDropped);
        admintest::done(w, s);
    }
};

QX_TEST_MAIN(TestTablespace)
#include "tst_tablespace.moc"
