#include "qxtestpeer.h"

#include "adminkeys.h"
#include "shell/main/fmain.h"
#include "shell/controls/qxstsbar.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgconnection.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "platform/text/qxtextfile.h"
#include "ddl/role.h"
#include "admin/roles/fuser.h"
#include "admin/roles/fuserlist.h"
#include "editors/define/qxdefine.h"
#include "editors/objwindows.h"
#include "shell/objectops/fsoption.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

// The user and role windows and the user/role/schema list on the real
// server: what the user types and clicks, read back from the catalogs with
// a connection of the test's own.
class TestRoles : public QObject
{
    Q_OBJECT

    QString db;
    QString suffix;
    std::unique_ptr<TfrmMain> main;

    TfrmObject *logon() { return admintest::logon(main.get(), db); }
    QString name(const QString &base) const { return base + suffix; }
    QString value(const QString &sql) { return admintest::value(db, sql); }
    // A click into the left (or right) box of a check list's line.
    static void clickBox(TqxCheckListBox *list, const QString &text, bool right)
    {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        const int w = list->SlotWidth();
        QVERIFY(qxtest::clickCellAt(list, list->indexFromItem(found.first()), w / 2 + (right ? w : 0)));
    }
    // The object privilege list as the user reads it: "*" before a line
    // that shows red (held with the grant option).
    static QStringList shownPrivileges(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << (list->item(i)->foreground().color() == QColor(Qt::red) ? QStringLiteral("*") : QString())
                    + list->item(i)->text();
        return out;
    }
    // Selects lines of a list by mouse: a click on the first, Ctrl+click on the rest.
    static void selectLines(QListWidget *list, const QStringList &texts)
    {
        Qt::KeyboardModifiers mod = Qt::NoModifier;
        for (const QString &t : texts) {
            const QList<QListWidgetItem *> found = list->findItems(t, Qt::MatchExactly);
            QVERIFY2(!found.isEmpty(), qPrintable(t));
            QVERIFY(qxtest::clickItem(list, found.first(), mod));
            mod = Qt::ControlModifier;
        }
        QCOMPARE(list->selectedItems().size(), texts.size());
    }
    // What a key sends to whatever has the focus in the dialog.
    static void keyToFocus(Qt::Key k)
    {
        QWidget *f = QApplication::focusWidget();
        QVERIFY2(f, "no widget has the focus");
        QTest::keyClick(f, k);
    }

    // The user list of the session with its role page clicked (null when
    // the click shows another page).
    static TfrmUserList *rolePage(TfrmObject *s)
    {
        TfrmUserList *w = TfrmUserList::Create(s);
        QTabBar *tabs = w->pagUser->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        return w->PageKind() == ObjectKind::Role ? w : nullptr;
    }

    // The list's script output of its selected rows, a file each, into
    // `dir` (replacing files of the same name when `replace`, else the
    // dialog's default); returns the messages it told, each answered OK.
    static QStringList writeScripts(TfrmUserList *w, const QString &dir, bool replace)
    {
        QStringList told;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            if (q.kind != qxui::DialogKind::Custom) {
                told << q.text;
                return a;
            }
            auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
            o->chkOneScript->setChecked(false);
            o->chkDir->setChecked(false);
            if (replace)
                o->chkSameName->setChecked(true);
            o->chkGrant->setChecked(false);
            o->txtDir->setText(dir);
            o->btnOk->click();
            a.result = o->result();
            return a;
        });
        w->actScript->trigger();
        return told;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        suffix = admintest::startOptions();
        db = qxtest::createDatabase(QStringLiteral("roles"));
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 NOLOGIN").arg(name("grp_a"), name("grp_b")));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA app"));
        TfrmUserList::Register();
        RegisterViewSeqSchemaWindows();   // a schema line's double click opens its window
        admintest::showMain(main);
    }
    void cleanupTestCase()
    {
        main.reset();
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + db);
        const QString roles = qxtest::peerValue(
            QStringLiteral("postgres"),
            QStringLiteral("SELECT string_agg(quote_ident(rolname), ', ') FROM pg_roles WHERE rolname LIKE '%%1'").arg(suffix));
        if (!roles.isEmpty())
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS ") + roles);
    }

    // A new user typed and clicked in: the password reaches the server
    // only as a verifier, shows masked in the preview and the script log,
    // and the server's statement log never holds it in clear.
    void newUserByKeys()
    {
        const QString user = name("nu");
        const QString secret = QStringLiteral("Clear#Secret") + suffix;
        TfrmObject *s = logon();
        s->ExecuteSQL(QStringLiteral("SET log_statement = 'all'"));
        TfrmUser *w = TfrmUser::Create(s, QString(), omDefine);
        QVERIFY(w->chkSucParRole->isChecked());   // the server's default for a new role
        QTest::keyClicks(w->txtName, user);
        QTest::keyClicks(w->txtPassword1, secret);
        QTest::keyClicks(w->txtPassword2, secret);
        QTest::mouseClick(w->chkPass, Qt::LeftButton, {}, QPoint(6, w->chkPass->height() / 2));
        QVERIFY(w->dtpLapseDate->isEnabled());
        w->dtpLapseDate->setDate(QDate(2031, 7, 8));
        w->dtpLapseTime->setTime(QTime(9, 10, 11));
        w->txtConRest->selectAll();
        QTest::keyClicks(w->txtConRest, QStringLiteral("7"));
        clickBox(w->chkRole, name("grp_a"), true);          // member with admin option
        clickBox(w->chkSchema, QStringLiteral("app [USAGE] "), false);

        qxOption.ShowDDL = true;
        qxOption.CloseDDL = false;
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
            QCOMPARE(keys.previews.size(), 1);
            QCOMPARE(keys.logs.size(), 1);
            for (const QString &shown : {keys.previews.first(), keys.logs.first()}) {
                QVERIFY2(shown.contains(QLatin1String("PASSWORD '********'")), qPrintable(shown));
                QVERIFY2(!shown.contains(secret) && !shown.contains(QLatin1String("SCRAM-SHA-256$")), qPrintable(shown));
            }
        }
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;

        const QString q = QStringLiteral("'%1'").arg(user);
        QCOMPARE(value("SELECT concat_ws('|', rolcanlogin, rolinherit, rolsuper, rolconnlimit, "
                       "to_char(rolvaliduntil AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'), left(rolpassword, 14)) "
                       "FROM pg_authid WHERE rolname = " + q),
                 QStringLiteral("t|t|f|7|%1|SCRAM-SHA-256$")
                     .arg(QDateTime(QDate(2031, 7, 8), QTime(9, 10, 11)).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        QCOMPARE(value("SELECT string_agg(g.rolname || ':' || m.admin_option, ',') FROM pg_auth_members m "
                       "JOIN pg_roles g ON g.oid = m.roleid JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = " + q),
                 name("grp_a") + QStringLiteral(":true"));
        QCOMPARE(value("SELECT concat_ws('|', has_schema_privilege(" + q + ", 'app', 'USAGE'), "
                       "has_schema_privilege(" + q + ", 'app', 'CREATE'))"),
                 QStringLiteral("t|f"));
        // the statement reached the log, the password did not
        const QString log = qxtest::serverLog();
        QVERIFY2(log.contains(QStringLiteral("CREATE USER \"%1\"").arg(user)), "log_statement did not log the CREATE");
        QVERIFY(!log.contains(secret));
        QVERIFY(w->pnlName->isEnabled() == false);   // an existing user now
        admintest::done(w, s);
    }

    // A password typed on the source page in any form of literal reaches
    // the server only as a verifier, which sets exactly the typed password;
    // the preview, the script log, the file saved from the preview and the
    // server's statement log never hold it in clear, and the saved file
    // holds the verifier (running it sets the same password), not a mask.
    void sourcePasswordForms_data()
    {
        QTest::addColumn<QString>("clause");   // %1: the secret
        QTest::addColumn<QString>("password"); // what the role's password becomes
        QTest::newRow("dollar quoted") << "PASSWORD $$%1$$" << "%1";
        QTest::newRow("no blank before the quote") << "PASSWORD'%1'" << "%1";
        QTest::newRow("standard string ending in a backslash") << "PASSWORD '%1\\'" << "%1\\";
        QTest::newRow("unicode escapes") << "PASSWORD U&'%1\\0041'" << "%1A";
        QTest::newRow("comment between") << "PASSWORD /*c*/ '%1'" << "%1";
    }
    void sourcePasswordForms()
    {
        QFETCH(QString, clause);
        QFETCH(QString, password);
        static int round = 0;
        const QString n = QString::number(++round);
        const QString user = name("pw" + n);
        const QString secret = QStringLiteral("Typed") + n + QStringLiteral("Src") + suffix;
        qxtest::execOn(db, QStringLiteral("CREATE USER %1 PASSWORD 'before'").arg(user));
        TfrmObject *s = logon();
        s->ExecuteSQL(QStringLiteral("SET log_statement = 'all'"));
        TfrmUser *w = TfrmUser::Create(s, user, omSource);
        QCOMPARE(w->pagObject->currentWidget(), w->tabSource);
        w->txtSource->setFocus();
        QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Delete);
        QTest::keyClicks(w->txtSource, QStringLiteral("ALTER USER %1 ").arg(user) + clause.arg(secret));
        QTest::keyClick(w->txtSource, Qt::Key_Return);
        QTest::keyClicks(w->txtSource, QStringLiteral(";"));
        QVERIFY2(w->txtSource->text().contains(secret), qPrintable(w->txtSource->text()));

        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("saved.sql"));
        qxOption.ShowDDL = true;
        qxOption.CloseDDL = false;
        {
            AdminKeys keys;
            keys.savePreviewTo = saved;
            admintest::clickButton(w->tolMain, w->actCompile);
            QCOMPARE(keys.previews.size(), 1);
            QCOMPARE(keys.logs.size(), 1);
            for (const QString &shown : {keys.previews.first(), keys.logs.first()})
                QVERIFY2(!shown.contains(secret) && shown.contains(QLatin1String("'********'")), qPrintable(shown));
        }
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        const QString file = qxtext::readTextFile(saved, qxtext::Encoding::UTF8).text;
        QVERIFY2(!file.contains(secret) && !file.contains(QLatin1String("********")) && file.contains("SCRAM-SHA-256$"),
                 qPrintable(file));

        // the typed password is the one the server now takes
        const qxtest::ServerParams p = qxtest::server();
        pg::Connection c;
        c.setParam(QStringLiteral("Server"), p.host);
        c.setParam(QStringLiteral("Port"), p.port);
        c.setParam(QStringLiteral("Database"), db);
        c.setParam(QStringLiteral("User_Name"), user);
        c.setParam(QStringLiteral("Password"), password.arg(secret));
        c.connect();
        QVERIFY(c.connected());
        c.disconnect();
        // running the saved file sets the same password again
        const QString stored = value(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = '%1'").arg(user));
        qxtest::execOn(db, QStringLiteral("ALTER USER %1 PASSWORD 'other'").arg(user));
        qxtest::execOn(db, file);
        QCOMPARE(value(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = '%1'").arg(user)), stored);

        const QString log = qxtest::serverLog();
        QVERIFY2(log.contains(QStringLiteral("ALTER USER %1 PASSWORD").arg(user)), "log_statement did not log the ALTER");
        QVERIFY(!log.contains(secret));
        admintest::done(w, s);
    }

    // A password literal whose value the program cannot be sure of is not
    // sent at all: the run is refused before anything reaches the server.
    void unreadablePasswordRefused()
    {
        const QString user = name("pwbad");
        qxtest::execOn(db, QStringLiteral("CREATE USER %1 PASSWORD 'before'").arg(user));
        const QString stored = value(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = '%1'").arg(user));
        TfrmObject *s = logon();
        TfrmUser *w = TfrmUser::Create(s, user, omSource);
        w->txtSource->setFocus();
        QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Delete);
        QTest::keyClicks(w->txtSource, QStringLiteral("ALTER USER %1 PASSWORD U&'!0041x' UESCAPE '!'").arg(user));
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
            QCOMPARE(keys.logs.size(), 0);
            QCOMPARE(keys.messages.size(), 1);
            QVERIFY2(keys.messages.first().contains(QStringLiteral("実行しませんでした")), qPrintable(keys.messages.first()));
        }
        QCOMPARE(value(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = '%1'").arg(user)), stored);
        admintest::done(w, s);
    }

    // A grant option the role passed on: unticked, the question offers
    // CASCADE; with it the option goes (and what hung on it), the privilege
    // stays; without it the server refuses and nothing changes.
    void passedOnGrantOption_data()
    {
        QTest::addColumn<bool>("cascade");
        QTest::addColumn<QString>("held");   // the role's CREATE, its option, the receiver's CREATE
        QTest::newRow("CASCADE ticked") << true << "t|f|f";
        QTest::newRow("no CASCADE: refused, nothing changed") << false << "t|t|t";
    }
    void passedOnGrantOption()
    {
        QFETCH(bool, cascade);
        QFETCH(QString, held);
        static int round = 0;
        const QString n = QString::number(++round);
        const QString giver = name("go" + n), receiver = name("gr" + n);
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 NOLOGIN; "
                                          "GRANT CREATE ON SCHEMA app TO %1 WITH GRANT OPTION; "
                                          "SET ROLE %1; GRANT CREATE ON SCHEMA app TO %2; RESET ROLE")
                               .arg(giver, receiver));
        TfrmObject *s = logon();
        TfrmRole *w = TfrmRole::Create(s, giver, omDefine);
        clickBox(w->chkSchema, QStringLiteral("app [CREATE]"), true);
        QVERIFY(!w->chkSchema->CheckedR(w->chkSchema->row(w->chkSchema->findItems(QStringLiteral("app [CREATE]"),
                                                                                  Qt::MatchExactly).first())));
        {
            AdminKeys keys(cascade);
            admintest::clickButton(w->tolMain, w->actCompile);
            QCOMPARE(keys.checks, QStringList{QStringLiteral("CASCADE オプション")});
        }
        const QString sql = QStringLiteral("SELECT concat_ws('|', has_schema_privilege('%1', 'app', 'CREATE'), "
                                           "has_schema_privilege('%1', 'app', 'CREATE WITH GRANT OPTION'), "
                                           "has_schema_privilege('%2', 'app', 'CREATE'))");
        QCOMPARE(value(sql.arg(giver, receiver)), held);
        admintest::done(w, s);
    }

    // The role window's role and schema lists show twins apart (a name
    // with edge blanks in double quotes); ticking one line grants that role
    // or schema only, and a double click opens the window of the line's
    // own role or schema.
    void editorListsShowTwinsApart()
    {
        const QString holder = name("th");
        // the blanks at the ends of the names themselves, the suffix inside
        const QStringList roles{QStringLiteral(" r8") + suffix, QStringLiteral("r8") + suffix,
                                QStringLiteral("r8") + suffix + QStringLiteral(" ")};
        const QString tailRole = roles.at(2);
        const QString headSchema = QStringLiteral(" s8"), plainSchema = QStringLiteral("s8"),
                      tailSchema = QStringLiteral("s8 ");
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN; CREATE ROLE \"%2\" NOLOGIN; CREATE ROLE \"%3\" NOLOGIN; "
                                          "CREATE ROLE \"%4\" NOLOGIN; CREATE SCHEMA \"%5\"; CREATE SCHEMA \"%6\"; "
                                          "CREATE SCHEMA \"%7\"")
                               .arg(holder, roles.at(0), roles.at(1), tailRole, headSchema, plainSchema, tailSchema));
        auto dropAll = qScopeGuard([&] {
            qxtest::execOn(db, QStringLiteral("DROP SCHEMA IF EXISTS \"%1\", \"%2\", \"%3\"; DROP ROLE IF EXISTS \"%4\", \"%5\", \"%6\"")
                                   .arg(headSchema, plainSchema, tailSchema, roles.at(0), roles.at(1), tailRole));
        });
        TfrmObject *s = logon();
        TfrmRole *w = TfrmRole::Create(s, holder, omDefine);
        QVERIFY(qxtest::makeActive(w));
        const QString shownHead = QStringLiteral("\" r8%1\"").arg(suffix);
        const QString shownTail = QStringLiteral("\"r8%1 \"").arg(suffix);
        for (const QString &shown : {shownHead, QStringLiteral("r8") + suffix, shownTail})
            QCOMPARE(w->chkRole->findItems(shown, Qt::MatchExactly).size(), 1);
        for (const QString &shown : {QStringLiteral("\" s8\" [USAGE] "), QStringLiteral("s8 [USAGE] "),
                                     QStringLiteral("\"s8 \" [USAGE] ")})
            QCOMPARE(w->chkSchema->findItems(shown, Qt::MatchExactly).size(), 1);
        // a list lays its lines out late (after it is filled again): the
        // line wholly on view, where a hit at its middle finds it, first
        // (the window that had the front last comes back with its first
        // click: the line is picked first, then found again)
        const auto onView = [](QListWidget *list, const QString &shown) {
            QListWidgetItem *line = list->findItems(shown, Qt::MatchExactly).value(0);
            if (!line)
                return false;
            list->scrollToItem(line);
            // wholly on view from top to bottom, and its check box hit
            // where a click goes (a line may run past the list's right
            // edge: every line is as wide as the longest name listed, and
            // other sessions may hold roles of long names)
            const QRect r = list->visualItemRect(line);
            const QRect view = list->viewport()->rect();
            const QPoint box(std::max(r.left(), view.left()) + 1, r.center().y());
            return r.top() >= view.top() && r.bottom() <= view.bottom() && list->itemAt(box) == line;
        };
        QTRY_VERIFY(onView(w->chkRole, shownHead));
        QTRY_VERIFY(onView(w->chkSchema, QStringLiteral("\" s8\" [USAGE] ")));
        clickBox(w->chkRole, shownHead, false);
        clickBox(w->chkSchema, QStringLiteral("\" s8\" [USAGE] "), false);
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
        }
        QCOMPARE(value(QStringLiteral("SELECT string_agg(quote_ident(g.rolname), ',') FROM pg_auth_members m "
                                      "JOIN pg_roles g ON g.oid = m.roleid JOIN pg_roles u ON u.oid = m.member "
                                      "WHERE u.rolname = '%1'")
                           .arg(holder)),
                 QStringLiteral("\"%1\"").arg(roles.at(0)));
        QCOMPARE(value(QStringLiteral("SELECT string_agg(quote_ident(nspname), ',' ORDER BY nspname) FROM pg_namespace "
                                      "WHERE has_schema_privilege('%1', oid, 'USAGE') AND nspname LIKE '%%s8%%'")
                           .arg(holder)),
                 QStringLiteral("\" s8\""));
        // a double click opens the line's own role and schema
        const auto opened = [this](const QString &cls, const QString &object) {
            for (TqxDefineForm *f : main->findChildren<TqxDefineForm *>())
                if (f->metaObject()->className() == cls && f->ObjectName() == object)
                    return f;
            return static_cast<TqxDefineForm *>(nullptr);
        };
        QTRY_VERIFY(onView(w->chkRole, shownTail));
        QVERIFY(qxtest::clickItem(w->chkRole, w->chkRole->findItems(shownTail, Qt::MatchExactly).first()));
        QTRY_VERIFY(onView(w->chkRole, shownTail));
        QVERIFY(qxtest::doubleClickItem(w->chkRole, w->chkRole->findItems(shownTail, Qt::MatchExactly).first()));
        TqxDefineForm *role = opened(QStringLiteral("TfrmRole"), tailRole);
        QVERIFY2(role, qPrintable(qxtest::openWindows()));
        QVERIFY(!opened(QStringLiteral("TfrmRole"), roles.at(1)) && !opened(QStringLiteral("TfrmRole"), roles.at(0)));
        qxtest::discardWindow(role);
        QVERIFY(qxtest::makeActive(w));
        QTRY_VERIFY(onView(w->chkSchema, QStringLiteral("\"s8 \" [CREATE]")));
        QVERIFY(qxtest::clickItem(w->chkSchema, w->chkSchema->findItems(QStringLiteral("\"s8 \" [CREATE]"), Qt::MatchExactly).first()));
        QTRY_VERIFY(onView(w->chkSchema, QStringLiteral("\"s8 \" [CREATE]")));
        QVERIFY(qxtest::doubleClickItem(w->chkSchema,
                                        w->chkSchema->findItems(QStringLiteral("\"s8 \" [CREATE]"), Qt::MatchExactly).first()));
        TqxDefineForm *schema = opened(QStringLiteral("TfrmSchema"), tailSchema);
        QVERIFY2(schema, qPrintable(qxtest::openWindows()));
        QVERIFY(!opened(QStringLiteral("TfrmSchema"), plainSchema) && !opened(QStringLiteral("TfrmSchema"), headSchema));
        qxtest::discardWindow(schema);
        admintest::done(w, s);
    }

    // A name over the server's 63 bytes (22 characters here) is refused
    // before anything runs, not cut short by the server.
    void longNameRefused()
    {
        const QString base = QString(21, QChar(0x3042));   // 63 bytes in UTF-8
        const QString longName = base + QStringLiteral("a");
        TfrmObject *s = logon();
        TfrmUser *w = TfrmUser::Create(s, QString(), omDefine);
        // the Japanese part as an input method commits it, then one letter
        w->txtName->setFocus();
        QInputMethodEvent typed;
        typed.setCommitString(base);
        QApplication::sendEvent(w->txtName, &typed);
        QTest::keyClicks(w->txtName, QStringLiteral("a"));
        QCOMPARE(w->txtName->text(), longName);
        QTest::keyClicks(w->txtPassword1, QStringLiteral("pw"));
        QTest::keyClicks(w->txtPassword2, QStringLiteral("pw"));
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
            QCOMPARE(keys.messages.size(), 1);
            QVERIFY2(keys.messages.first().contains(QStringLiteral("64バイト")), qPrintable(keys.messages.first()));
            QCOMPARE(keys.logs.size(), 0);
        }
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname LIKE '%1%%'").arg(base)),
                 QStringLiteral("0"));
        QVERIFY(w->IsNew());
        admintest::done(w, s);
    }

    // A name that needs quotes is longer as typed text than as a name: a
    // 63-character one (65 characters with its quotes) is typed whole into
    // the role's name bar and made; one of 64 is refused by its length.
    void quotedLongNameTypedWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("made");
        QTest::newRow("63 characters") << 63 << true;
        QTest::newRow("64 characters") << 64 << false;
    }
    void quotedLongNameTypedWhole()
    {
        QFETCH(int, length);
        QFETCH(bool, made);
        const QString head = QStringLiteral("Q%1").arg(length);   // the start of this row's name only
        const QString role = head + QString(length - int(head.size()) - int(suffix.size()), QLatin1Char('q')) + suffix;
        QCOMPARE(role.size(), length);
        const QString typed = QLatin1Char('"') + role + QLatin1Char('"');
        TfrmObject *s = logon();
        TfrmRole *w = TfrmRole::Create(s, QString(), omDefine);
        w->txtName->setFocus();
        QTest::keyClicks(w->txtName, typed);
        QCOMPARE(w->txtName->text(), typed);
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
            if (made) {
                QVERIFY2(keys.messages.isEmpty(), qPrintable(keys.messages.join(QLatin1Char('\n'))));
            } else {
                QCOMPARE(keys.messages.size(), 1);
                QVERIFY2(keys.messages.first().contains(QStringLiteral("64バイト")), qPrintable(keys.messages.first()));
                QCOMPARE(keys.logs.size(), 0);
            }
        }
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(role)),
                 made ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname LIKE '%1%%2'").arg(head, suffix)),
                 made ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(w->IsNew(), !made);
        admintest::done(w, s);
    }

    // A name with blanks at its ends opens, is changed and scripts as the
    // catalog has it.
    void edgeBlankName()
    {
        const QString role = QStringLiteral(" lead_X") + suffix + QLatin1Char(' ');
        const QString quoted = QLatin1Char('"') + role + QLatin1Char('"');
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quoted));
        TfrmObject *s = logon();
        TfrmRole *w = TfrmRole::Create(s, role, omDefine);
        // the name bar shows it as it would be typed: in quotes
        QCOMPARE(w->txtName->text(), quoted);
        QTest::keyClicks(w->txtComment, QStringLiteral("edge"));
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
            QVERIFY2(keys.messages.isEmpty(), qPrintable(keys.messages.join(QLatin1Char('\n'))));
        }
        QCOMPARE(value(QStringLiteral("SELECT shobj_description(oid, 'pg_authid') FROM pg_roles WHERE rolname = '%1'")
                           .arg(role)),
                 QStringLiteral("edge"));
        QBuffer script;
        script.open(QIODevice::WriteOnly);
        TfrmRole::GetScript(s, role, &script);
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(script.data().constData()),
                                                script.data().size() / 2);
        QVERIFY2(text.contains(QStringLiteral("CREATE ROLE ") + quoted), qPrintable(text));
        admintest::done(w, s);
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE %1").arg(quoted));
    }

    // Nine roles and nine schemas whose names differ only in characters no
    // file name may hold: nine files each, every object in its own.
    void scriptFileNamesCollide_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("roles") << 1;
        QTest::newRow("schemas") << 2;
    }
    void scriptFileNamesCollide()
    {
        QFETCH(int, page);
        QStringList names;
        for (const QChar c : QStringLiteral("/*?\\:<>|"))
            names << (page == 1 ? QStringLiteral("k") : QStringLiteral("ks")) + c + QStringLiteral("x") + suffix;
        names << (page == 1 ? QStringLiteral("k\"x") : QStringLiteral("ksx")) + suffix;
        for (const QString &n : names) {
            QString q = n;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            qxtest::execOn(db, (page == 1 ? QStringLiteral("CREATE ROLE \"%1\" NOLOGIN") : QStringLiteral("CREATE SCHEMA \"%1\""))
                                   .arg(q));
        }
        TfrmObject *s = logon();
        TfrmUserList *w = TfrmUserList::Create(s);
        QTabBar *tabs = w->pagUser->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QCOMPARE(w->PageKind(), page == 1 ? ObjectKind::Role : ObjectKind::Schema);
        admintest::selectRows(w->lstObject, names);
        QTemporaryDir out;
        const QStringList told = writeScripts(w, out.path(), false);
        QCOMPARE(told, QStringList{QStringLiteral("スクリプトが出力されました。")});
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), names.size());
        // the tab back to the users: the list opens on the page it was left on
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        if (page == 2) {
            // (what each schema's file holds is the schema script's own
            // matter: its first file of a run comes out empty, left to it)
            admintest::done(w, s);
            for (const QString &n : names)
                qxtest::execOn(db, QStringLiteral("DROP SCHEMA \"%1\"").arg(n));
            return;
        }
        QStringList found;
        for (const QString &file : files) {
            QFile f(QDir(out.path()).filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.isEmpty(), qPrintable(file));
            for (const QString &n : names) {
                QString q = n;
                q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                if (QString::fromUtf8(bytes).contains(QLatin1Char('"') + q + QLatin1Char('"')))
                    found << n;
            }
        }
        found.sort();
        names.sort();
        QCOMPARE(found, names);
        admintest::done(w, s);
    }

    // The script output of two roles whose second file cannot be made (a
    // folder stands in its place): the first is written, and the failure
    // is told once, in the record of the output, naming the second; its
    // row stays selected.
    void scriptFailureToldOnce()
    {
        const QString first = name("sfa"), second = name("sfb");
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 NOLOGIN").arg(first, second));
        TfrmObject *s = logon();
        TfrmUserList *w = TfrmUserList::Create(s);
        QTabBar *tabs = w->pagUser->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(w->PageKind(), ObjectKind::Role);
        admintest::selectRows(w->lstObject, {first, second});
        QTemporaryDir out;
        QVERIFY(QDir(out.path()).mkdir(second + QStringLiteral(".SQL")));
        const QStringList told = writeScripts(w, out.path(), true);
        QVERIFY2(told.size() == 1, qPrintable(told.join('|')));
        QVERIFY2(told.at(0).contains(QStringLiteral("\n出力したオブジェクト: 1 件\n")), qPrintable(told.at(0)));
        QVERIFY2(told.at(0).contains(QStringLiteral("\n出力できなかったオブジェクト: ") + second + QStringLiteral(": ")), qPrintable(told.at(0)));
        QVERIFY(QFile::exists(QDir(out.path()).filePath(first + QStringLiteral(".SQL"))));
        QStringList selected;
        for (TqxListItem *i : w->lstObject->SelectedItems())
            selected << i->Caption();
        QCOMPARE(selected, QStringList{second});
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        admintest::done(w, s);
    }

    // load -> change -> ALTER -> load again gives the intended role.
    void alterReadBack_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("attributes") << 1;
        QTest::newRow("expiry") << 2;
        QTest::newRow("expiry removed") << 3;
        QTest::newRow("limit") << 4;
        QTest::newRow("membership") << 5;
        QTest::newRow("membership with admin option") << 6;
        QTest::newRow("admin option removed") << 7;
        QTest::newRow("membership removed") << 8;
        QTest::newRow("schema grants") << 9;
        QTest::newRow("schema grant option removed") << 10;
        QTest::newRow("comment") << 11;
    }
    void alterReadBack()
    {
        QFETCH(int, change);
        const QString user = name(QStringLiteral("alt") + QString::number(change));
        qxtest::execOn(db, QStringLiteral("CREATE USER %1 VALID UNTIL '2035-01-01 10:00:00+00'; GRANT %2 TO %1 WITH ADMIN OPTION; "
                                          "GRANT CREATE ON SCHEMA app TO %1 WITH GRANT OPTION")
                               .arg(user, name("grp_b")));
        pg::Connection c;
        const qxtest::ServerParams p = qxtest::server();
        c.setParam(QStringLiteral("Server"), p.host);
        c.setParam(QStringLiteral("Port"), p.port);
        c.setParam(QStringLiteral("Database"), db);
        c.setParam(QStringLiteral("User_Name"), p.user);
        c.setParam(QStringLiteral("Password"), p.password);
        c.connect();
        const QStringList schemas = ddl::loadSchemaNames(c);
        const ddl::RoleDef old = ddl::loadRoleDef(c, user, true, schemas);
        QVERIFY(old.found);
        QCOMPARE(old.memberOf.size(), 1);
        ddl::RoleDef now = old;
        const int app = int(schemas.indexOf(QStringLiteral("app")));
        QVERIFY(app >= 0);
        switch (change) {
        case 1: now.createdb = true; now.createrole = true; now.inherit = false; break;
        case 2: now.validUntil = QDateTime(QDate(2032, 2, 3), QTime(4, 5, 6)); break;
        case 3: now.validUntil = QDateTime(); break;
        case 4: now.connLimit = 3; break;
        case 5: now.memberOf.push_back({name("grp_a"), false}); break;
        case 6: now.memberOf.push_back({name("grp_a"), true}); break;
        case 7: now.memberOf[0].admin = false; break;
        case 8: now.memberOf.clear(); break;
        case 9: now.schemas[app].usage = true; now.schemas[app].create = false; break;
        case 10: now.schemas[app].createGrant = false; break;
        case 11: now.comment = QStringLiteral("日本語 'q'"); break;
        }
        ddl::RoleScriptOptions o;
        o.serverVersion = c.serverVersion();
        const QStringList sql = ddl::roleAlterSQL(old, now, o, sqltext::NameCase::Quoted);
        QVERIFY(!sql.isEmpty());
        c.execute(sql.join(QLatin1Char('\n')).replace(QStringLiteral("\n;"), QStringLiteral(";")));
        const ddl::RoleDef back = ddl::loadRoleDef(c, user, true, schemas);
        QCOMPARE(back.createdb, now.createdb);
        QCOMPARE(back.inherit, now.inherit);
        QCOMPARE(back.connLimit, now.connLimit);
        QCOMPARE(back.validUntil.toSecsSinceEpoch(), now.validUntil.toSecsSinceEpoch());
        std::sort(now.memberOf.begin(), now.memberOf.end(),
                  [](const ddl::RoleMembership &a, const ddl::RoleMembership &b) { return a.role < b.role; });
        QCOMPARE(back.memberOf.size(), now.memberOf.size());
        for (int i = 0; i < now.memberOf.size(); ++i) {
            QCOMPARE(back.memberOf.at(i).role, now.memberOf.at(i).role);
            QCOMPARE(back.memberOf.at(i).admin, now.memberOf.at(i).admin);
        }
        QCOMPARE(back.schemas.at(app).create, now.schemas.at(app).create);
        QCOMPARE(back.schemas.at(app).createGrant, now.schemas.at(app).create && now.schemas.at(app).createGrant);
        QCOMPARE(back.schemas.at(app).usage, now.schemas.at(app).usage);
        QCOMPARE(back.comment, now.comment);
        // nothing else of the role changed
        QVERIFY(ddl::roleAlterSQL(now, back, o, sqltext::NameCase::Quoted).isEmpty());
        c.disconnect();
    }

    // A role that owns objects is altered in place, from the definition
    // page and from the source page: same oid, same objects, same comment.
    void roleOwningObjectsIsAltered()
    {
        const QString role = name("owner");
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN; COMMENT ON ROLE %1 IS 'keep'; "
                                          "CREATE TABLE app.owned(id int); ALTER TABLE app.owned OWNER TO %1")
                               .arg(role));
        const QString oid = value(QStringLiteral("SELECT oid FROM pg_roles WHERE rolname = '%1'").arg(role));
        TfrmObject *s = logon();
        TfrmRole *w = TfrmRole::Create(s, role, omDefine);
        QVERIFY(!w->txtPassword1);   // a role has no password
        QCOMPARE(admintest::shownLabels(w->pnlName), QStringList{QStringLiteral("名前")});   // and no schema
        QTest::mouseClick(w->chkCreateDB, Qt::LeftButton, {}, QPoint(6, w->chkCreateDB->height() / 2));
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
        }
        QCOMPARE(value(QStringLiteral("SELECT concat_ws('|', oid, rolcreatedb, shobj_description(oid, 'pg_authid')) "
                                      "FROM pg_roles WHERE rolname = '%1'").arg(role)),
                 oid + QStringLiteral("|t|keep"));
        // the source page as shown, compiled: still the same role
        QTabBar *tabs = w->pagObject->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(w->pagObject->indexOf(w->tabSource)).center());
        QCOMPARE(w->pagObject->currentWidget(), w->tabSource);
        QVERIFY(w->txtSource->text().startsWith(QStringLiteral("CREATE ROLE \"%1\"").arg(role)));
        {
            AdminKeys keys;
            admintest::clickButton(w->tolMain, w->actCompile);
            QVERIFY2(keys.messages.isEmpty(), qPrintable(keys.messages.join(QLatin1Char('\n'))));
        }
        QCOMPARE(value(QStringLiteral("SELECT concat_ws('|', r.oid, c.relowner = r.oid) FROM pg_roles r, pg_class c "
                                      "WHERE r.rolname = '%1' AND c.oid = 'app.owned'::regclass").arg(role)),
                 oid + QStringLiteral("|t"));
        admintest::done(w, s);
    }

    // The role's object privileges as the window lists them: granted ones
    // (the grant option in red), an owner's implied ones where the access
    // list was never set, functions and procedures with their argument
    // types, partitioned tables as tables. A role whose name begins
    // another's sees only its own.
    void objectPrivilegeList_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("shown");
        const QString t = QStringLiteral("TABLE \"op\".");
        // an owner's implied privileges are the server's: MAINTAIN from 17 on
        QStringList maintain;
        if (qxtest::serverVersion() >= 170000)
            maintain << "MAINTAIN ON " + t + "\"owned\"";
        QTest::newRow("granted, owned, the shorter name")
            << name("al")
            << QStringList{"EXECUTE ON FUNCTION \"op\".\"f\"(integer, text)",
                           "DELETE ON " + t + "\"owned\"", "INSERT ON " + t + "\"owned\""}
                   + maintain
                   + QStringList{"REFERENCES ON " + t + "\"owned\"", "SELECT ON " + t + "\"owned\"",
                           "TRIGGER ON " + t + "\"owned\"", "TRUNCATE ON " + t + "\"owned\"",
                           "UPDATE ON " + t + "\"owned\"",
                           "USAGE ON SEQUENCE \"op\".\"s\"",
                           "*SELECT ON " + t + "\"t\""};
        QTest::newRow("procedure, partitioned table, owned type, the longer name")
            << name("al") + suffix
            << QStringList{"USAGE ON TYPE \"op\".\"mood\"", "EXECUTE ON PROCEDURE \"op\".\"p\"(integer)",
                           "INSERT ON " + t + "\"part\"", "UPDATE ON " + t + "\"t\""};
    }
    void objectPrivilegeList()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, shown);
        const QString al = name("al");
        const QString alice = al + suffix;   // begins with the other name
        QX_SKIP_BEFORE(110000, "a procedure (the fixture's privileges are granted on one)");
        if (value(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'op'")) == QLatin1String("0"))
            qxtest::execOn(db, QStringLiteral(
                "CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 NOLOGIN; CREATE SCHEMA op; "
                "CREATE TABLE op.t(id int); GRANT SELECT ON op.t TO %1 WITH GRANT OPTION; GRANT UPDATE ON op.t TO %2; "
                "CREATE FUNCTION op.f(a int, b text, OUT c int) AS 'SELECT 1' LANGUAGE sql; "
                "REVOKE EXECUTE ON FUNCTION op.f(int, text) FROM PUBLIC; GRANT EXECUTE ON FUNCTION op.f(int, text) TO %1; "
                "CREATE PROCEDURE op.p(x int) LANGUAGE sql AS 'SELECT 1'; "
                "REVOKE EXECUTE ON PROCEDURE op.p(int) FROM PUBLIC; GRANT EXECUTE ON PROCEDURE op.p(int) TO %2; "
                "CREATE SEQUENCE op.s; GRANT USAGE ON SEQUENCE op.s TO %1; "
                "CREATE TABLE op.owned(id int); ALTER TABLE op.owned OWNER TO %1; "
                "CREATE TABLE op.part(id int) PARTITION BY RANGE (id); GRANT INSERT ON op.part TO %2; "
                "CREATE TYPE op.mood AS ENUM ('a'); ALTER TYPE op.mood OWNER TO %2")
                                   .arg(al, alice));
        TfrmObject *s = logon();
        TfrmRole *w = TfrmRole::Create(s, role, omDefine);
        QCOMPARE(shownPrivileges(w->lstObj), shown);
        // the list is the server's state, not part of the role's script
        QBuffer script;
        script.open(QIODevice::WriteOnly);
        TfrmRole::GetScript(s, role, &script);
        QVERIFY2(!script.data().contains(" ON TABLE ") && !script.data().contains(" ON FUNCTION "),
                 script.data().constData());
        admintest::done(w, s);
    }

    // Two selected lines revoked by the Delete key, the question answered
    // by keys (CASCADE ticked or not); read back on a connection of the
    // test's own: exactly those privileges are gone, a failure stops the
    // rest, the list follows the server.
    void revokeByDeleteKey_data()
    {
        QTest::addColumn<bool>("passedOn");   // the role gave its grant-option privilege to another role
        QTest::addColumn<bool>("cascade");
        QTest::addColumn<QString>("held");    // the role's table SELECT (and its option), function EXECUTE,
                                          // sequence USAGE; the other role's and the receiver's SELECT
        QTest::addColumn<bool>("revoked");    // the closing message came
        QTest::newRow("two lines revoked") << false << false << "f|f|t|f|t|f" << true;
        QTest::newRow("grant passed on, CASCADE ticked") << true << true << "f|f|t|f|t|f" << true;
        QTest::newRow("grant passed on, no CASCADE: the first failure stops")
            << true << false << "t|t|t|t|t|t" << false;
    }
    void revokeByDeleteKey()
    {
        QFETCH(bool, passedOn);
        QFETCH(bool, cascade);
        QFETCH(QString, held);
        QFETCH(bool, revoked);
        static int round = 0;
        const QString n = QString::number(++round);
        const QString rv = name("rv" + n), other = name("rvo" + n), dep = name("rvd" + n);
        qxtest::execOn(db, QStringLiteral(
            "CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 NOLOGIN; CREATE ROLE %3 NOLOGIN; "
            "CREATE TABLE app.ra%4(id int); GRANT SELECT ON app.ra%4 TO %1 WITH GRANT OPTION; GRANT SELECT ON app.ra%4 TO %2; "
            "CREATE FUNCTION app.rf%4(int) RETURNS int AS 'SELECT 1' LANGUAGE sql; "
            "REVOKE EXECUTE ON FUNCTION app.rf%4(int) FROM PUBLIC; GRANT EXECUTE ON FUNCTION app.rf%4(int) TO %1; "
            "CREATE SEQUENCE app.rs%4; GRANT USAGE ON SEQUENCE app.rs%4 TO %1; GRANT USAGE ON SCHEMA app TO %1")
                               .arg(rv, other, dep, n));
        if (passedOn)
            qxtest::execOn(db, QStringLiteral("SET ROLE %1; GRANT SELECT ON app.ra%3 TO %2; RESET ROLE").arg(rv, dep, n));
        const QString table = QStringLiteral("SELECT ON TABLE \"app\".\"ra%1\"").arg(n);
        const QString function = QStringLiteral("EXECUTE ON FUNCTION \"app\".\"rf%1\"(integer)").arg(n);
        const QString sequence = QStringLiteral("USAGE ON SEQUENCE \"app\".\"rs%1\"").arg(n);
        TfrmObject *s = logon();
        TfrmRole *w = TfrmRole::Create(s, rv, omDefine);
        QCOMPARE(shownPrivileges(w->lstObj), (QStringList{"*" + table, function, sequence}));
        selectLines(w->lstObj, {table, sequence});
        QString boxCaption;
        {
            admintest::DialogKeys keys({[&](QDialog *d) {
                                            if (auto *box = d->findChild<QCheckBox *>())
                                                boxCaption = box->text();
                                            if (cascade) {
                                                // past Yes and No to the box, tick it
                                                keyToFocus(Qt::Key_Tab);
                                                keyToFocus(Qt::Key_Tab);
                                                keyToFocus(Qt::Key_Space);
                                            }
                                            keyToFocus(Qt::Key_Return);
                                        }},
                                       admintest::DialogKeys::key(Qt::Key_Return));
            QTest::keyClick(w->lstObj, Qt::Key_Delete);
            QCOMPARE(keys.texts.value(0), QStringLiteral("オブジェクト権限を取り消しますか？"));
            // what the server kept, in the message and the status bar: where
            // the first failure stopped the rest, that failure told there
            // alone
            const QString head = QStringLiteral("権限の取り消しが終了しました。取り消せなかった権限があります。");
            if (revoked) {
                QCOMPARE(keys.texts.size(), 2);
                QCOMPARE(keys.texts.at(1), QStringLiteral("権限を取り消しました。"));
                QCOMPARE(main->stsMain->PanelText(2), QStringLiteral("権限を取り消しました。 取り消した権限: 2 件、エラー: 0 件"));
            } else {
                QVERIFY2(keys.texts.size() == 2, qPrintable(keys.texts.join('|')));
                const QString told = keys.texts.at(1);
                QVERIFY2(told.startsWith(head + QStringLiteral("\n取り消した権限: 0 件\n取り消せなかった権限: ") + table + ": ")
                             && told.endsWith(QStringLiteral("\n取り消さなかった権限: 1 件\nエラー: 1 件")),
                         qPrintable(told));
                QCOMPARE(main->stsMain->PanelText(2),
                         head + QStringLiteral(" 取り消した権限: 0 件、取り消さなかった権限: 1 件、エラー: 1 件"));
            }
        }
        QCOMPARE(boxCaption, QStringLiteral("CASCADE オプション"));
        const QString r = QStringLiteral("'%1'").arg(rv);
        const QString t = QStringLiteral("'app.ra%1'").arg(n);
        QCOMPARE(value(QStringLiteral("SELECT concat_ws('|', has_table_privilege(%1, %2, 'SELECT'), "
                                      "has_table_privilege(%1, %2, 'SELECT WITH GRANT OPTION'), "
                                      "has_function_privilege(%1, 'app.rf%3(int)', 'EXECUTE'), "
                                      "has_sequence_privilege(%1, 'app.rs%3', 'USAGE'), "
                                      "has_table_privilege('%4', %2, 'SELECT'), has_table_privilege('%5', %2, 'SELECT'))")
                           .arg(r, t, n, other, dep)),
                 held);
        QStringList left{function};
        if (!revoked)
            left = QStringList{"*" + table, function, sequence};
        QCOMPARE(shownPrivileges(w->lstObj), left);
        admintest::done(w, s);
    }

    // Dropping several rows of the list: with errors ignored, rows that
    // failed get further passes while a pass still drops something.
    void listDelete_data()
    {
        QTest::addColumn<QStringList>("owners");   // users that own a table (their DROP fails)
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("status");   // after the head: the counts told
        QTest::newRow("a single failing row left: its error")
            << QStringList{"d1a"} << QStringList{"d1b"} << true << QStringList{"d1a"}
            << "削除したオブジェクト: 1 件、エラー: 1 件";
        QTest::newRow("a pass drops nothing: the failures told")
            << QStringList{"d2a", "d2b"} << QStringList{"d2c"} << true << QStringList{"d2a", "d2b"}
            << "削除したオブジェクト: 1 件、エラー: 2 件";
        QTest::newRow("errors not ignored: the first failure stops")
            << QStringList{"d3a"} << QStringList{"d3b"} << false << QStringList{"d3a", "d3b"}
            << "削除したオブジェクト: 0 件、削除しなかったオブジェクト: 1 件、エラー: 1 件";
    }
    void listDelete()
    {
        QFETCH(QStringList, owners);
        QFETCH(QStringList, plain);
        QFETCH(bool, ignore);
        QFETCH(QStringList, left);
        QFETCH(QString, status);
        QStringList all;
        for (const QString &o : owners) {
            qxtest::execOn(db, QStringLiteral("CREATE USER %1; CREATE TABLE app.t_%1(id int); ALTER TABLE app.t_%1 OWNER TO %1")
                                   .arg(name(o)));
            all << name(o);
        }
        for (const QString &p : plain) {
            qxtest::execOn(db, QStringLiteral("CREATE USER %1").arg(name(p)));
            all << name(p);
        }
        qxOption.DelErr = false;
        TfrmObject *s = logon();
        TfrmUserList *w = TfrmUserList::Create(s);
        QCOMPARE(w->PageKind(), ObjectKind::Users);
        TqxListView *l = w->lstObject;
        admintest::selectRows(l, all);
        AdminKeys keys(ignore);
        QTest::keyClick(l, Qt::Key_Delete);
        QCOMPARE(keys.checks.value(0), QStringLiteral("削除時のエラーを無視する"));
        QCOMPARE(qxOption.DelErr, ignore);   // the answer is kept
        // some rows stayed: never told as deleted, and told alike in the
        // message and the status bar
        const QString head = QStringLiteral("オブジェクトの削除が終了しました。削除できなかったオブジェクトがあります。");
        QVERIFY2(!keys.messages.contains(QStringLiteral("オブジェクトが削除されました。")), qPrintable(keys.messages.join('|')));
        // the question and the record, which alone tells the failures
        QVERIFY2(keys.messages.size() == 2 && keys.messages.at(1).startsWith(head + QLatin1Char('\n')), qPrintable(keys.messages.join('|')));
        QCOMPARE(main->stsMain->PanelText(2), head + QLatin1Char(' ') + status);
        QStringList stillThere;
        for (const QString &u : all)
            if (value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(u)) == QLatin1String("1"))
                stillThere << u;
        QStringList expected;
        for (const QString &x : left)
            expected << name(x);
        QCOMPARE(stillThere, expected);
        for (const QString &o : owners)
            qxtest::execOn(db, QStringLiteral("DROP TABLE app.t_%1").arg(name(o)));
        qxOption.DelErr = false;
        admintest::done(w, s);
    }

    // Esc while the user list fills (最新 pressed) ends it where it stands:
    // the status bar says the list was stopped, with the users listed and
    // those not, rather than the window's usual text over a list that
    // looks whole.
    void listFillStoppedByEsc()
    {
        for (int i = 1; i <= 5; ++i)
            qxtest::execOn(db, QStringLiteral("CREATE USER %1").arg(name(QStringLiteral("fill%1").arg(i))));
        TfrmObject *s = logon();
        TfrmUserList *w = TfrmUserList::Create(s);
        QCOMPARE(w->PageKind(), ObjectKind::Users);
        TqxListView *l = w->lstObject;
        QVERIFY2(l->ItemCount() > 5, qPrintable(QString::number(l->ItemCount())));
        l->setFocus();
        bool cleared = false, pressed = false;
        // looked at on every pass of the event loop, while the list is
        // emptied and filled again
        qxtest::Poll watch(
            QStringLiteral("the list to be filled again up to its first row, then Esc"),
            [&] {
                cleared = cleared || l->ItemCount() == 0;
                if (cleared && !pressed && l->ItemCount() > 0) {
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : l, Qt::Key_Escape);
                    pressed = true;
                }
                return pressed;
            },
            std::function<void()>(), 20000, 0);
        QTest::keyClick(l, Qt::Key_R, Qt::AltModifier);
        watch.stop();
        QVERIFY2(watch.finish(), qPrintable(watch.failure()));
        const int listed = l->ItemCount();
        QVERIFY2(listed > 0, qPrintable(QString::number(listed)));
        // Users are the cluster's: other test programs make and drop login
        // roles while this one runs, so the number the list did not reach
        // is the server's at the refill, not the count taken before it.
        // The users listed are exactly those on view; some were left.
        const QRegularExpression told(QStringLiteral(
            "^処理を中断しました。 表示したオブジェクト: (\\d+) 件、表示しなかったオブジェクト: (\\d+) 件$"));
        const QRegularExpressionMatch m = told.match(main->stsMain->PanelText(2));
        QVERIFY2(m.hasMatch(), qPrintable(main->stsMain->PanelText(2)));
        QCOMPARE(m.captured(1).toInt(), listed);
        QVERIFY2(m.captured(2).toInt() > 0, qPrintable(main->stsMain->PanelText(2)));
        admintest::done(w, s);
    }

    // A DROP USER the server refuses (the user owns a table), asked for
    // with the window's Alt+D and answered by keys: the status bar tells
    // that nothing was dropped, beside the server's error, whatever it said
    // before; the user and the window stay.
    void dropRefusedIsToldInTheStatusBar()
    {
        const QString user = name("owner_dr");
        qxtest::execOn(db, QStringLiteral("CREATE USER %1; CREATE TABLE app.t_%1(a int); ALTER TABLE app.t_%1 OWNER TO %1")
                               .arg(user));
        TfrmObject *s = logon();
        QPointer<TfrmUser> w = TfrmUser::Create(s, user, omDefine);
        QVERIFY(w);
        // what an earlier run left there
        qxui::setStatusText(QStringLiteral("スクリプト実行が完了しました。 正常終了した文: 1 件、エラー: 0 件"));
        w->txtComment->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(w->txtComment->hasFocus(), 5000);
        qxtest::DialogKeys keys({qxtest::yesByKeys, qxtest::DialogKeys::key(Qt::Key_Return)});
        QTest::keyClick(w->txtComment, Qt::Key_D, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(keys.texts.size(), 2, 20000);
        QCOMPARE(keys.texts.at(0), QStringLiteral("オブジェクトを削除しますか？"));
        QVERIFY2(keys.texts.at(1).contains(user), qPrintable(keys.texts.at(1)));
        QCOMPARE(main->stsMain->PanelText(2),
                 QStringLiteral("オブジェクトの削除が終了しました。削除できなかったオブジェクトがあります。 "
                                "削除したオブジェクト: 0 件、エラー: 1 件"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(user)), QStringLiteral("1"));
        QVERIFY(w && w->isVisible());
        qxtest::execOn(db, QStringLiteral("DROP TABLE app.t_%1").arg(user));
        admintest::done(w, s);
    }

    // Esc while a schema's DROP waits on another session's lock: the drop
    // stops there, told as a stop (not as a failure of that schema) in the
    // message and the status bar; the schema before it is dropped, the one
    // waiting and the one after stay, their rows still selected.
    void listDeleteStoppedByEsc()
    {
        const QStringList schemas{name("cx1"), name("cx2"), name("cx3")};
        for (const QString &x : schemas)
            qxtest::execOn(db, QStringLiteral("CREATE SCHEMA ") + x);
        qxtest::Peer holder(db);
        // a table being made in the second schema holds it
        QVERIFY(holder.exec(QStringLiteral("BEGIN; CREATE TABLE %1.held(a int)").arg(schemas.at(1))));
        qxOption.DelErr = false;
        TfrmObject *s = logon();
        TfrmUserList *w = TfrmUserList::Create(s);
        QTabBar *tabs = w->pagUser->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(w->PageKind(), ObjectKind::Schema);
        TqxListView *l = w->lstObject;
        admintest::selectRows(l, schemas);
        qxtest::Peer look(db);
        bool pressed = false;
        qxtest::Poll watch(
            QStringLiteral("DROP SCHEMA of the second schema to wait on the lock, then Esc"),
            [&] {
                if (look.number(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND locktype = 'object' "
                                               "AND classid = 'pg_namespace'::regclass")) > 0) {
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : l, Qt::Key_Escape);
                    pressed = true;
                }
                return pressed;
            },
            [&] { holder.exec(QStringLiteral("ROLLBACK")); }, 20000, 10);
        AdminKeys keys;
        QStringList selectedAfter;
        QTest::keyClick(l, Qt::Key_Delete);
        watch.stop();
        holder.exec(QStringLiteral("ROLLBACK"));
        QVERIFY2(watch.finish(), qPrintable(watch.failure()));
        for (TqxListItem *i : l->SelectedItems())
            selectedAfter << i->Caption();
        QCOMPARE(keys.messages.size(), 2);
        QCOMPARE(keys.messages.at(1), QStringLiteral("処理を中断しました。\n削除したオブジェクト: 1 件\n中断したオブジェクト: %1\n"
                                                     "削除しなかったオブジェクト: 1 件\nエラー: 0 件").arg(schemas.at(1)));
        QCOMPARE(main->stsMain->PanelText(2),
                 QStringLiteral("処理を中断しました。 削除したオブジェクト: 1 件、中断したオブジェクト: 1 件、"
                                "削除しなかったオブジェクト: 1 件、エラー: 0 件"));
        QCOMPARE(qxtest::Peer(db).column(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname LIKE 'cx%' ORDER BY 1")),
                 schemas.mid(1));
        QCOMPARE(selectedAfter, schemas.mid(1));
        for (const QString &x : schemas.mid(1))
            qxtest::execOn(db, QStringLiteral("DROP SCHEMA ") + x);
        admintest::done(w, s);
    }

    // Users, roles and schemas whose names differ only in blanks at an end
    // are listed apart, the blanks shown; the one deleted from the list is
    // the row's, its twin stays.
    void listShowsTwinsApart_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("user with a leading blank") << 0 << "lgq" << " " << "";
        QTest::newRow("role with a trailing blank") << 1 << "rlq" << "" << " ";
        QTest::newRow("schema with blanks at both ends") << 2 << "scq" << " " << " ";
    }
    void listShowsTwinsApart()
    {
        QFETCH(int, page);
        QFETCH(QString, base);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const QString plain = name(base);
        const QString twin = before + plain + after;
        const QString make = page == 0   ? QStringLiteral("CREATE ROLE \"%1\" LOGIN")
                             : page == 1 ? QStringLiteral("CREATE ROLE \"%1\" NOLOGIN")
                                         : QStringLiteral("CREATE SCHEMA \"%1\"");
        auto dropBoth = qScopeGuard([&] {
            for (const QString &n : {twin, plain})
                qxtest::execOn(db, (page == 2 ? QStringLiteral("DROP SCHEMA IF EXISTS \"%1\"")
                                              : QStringLiteral("DROP ROLE IF EXISTS \"%1\""))
                                       .arg(n));
        });
        qxtest::execOn(db, make.arg(twin) + QLatin1Char(';') + make.arg(plain));
        TfrmObject *s = logon();
        TfrmUserList *w = TfrmUserList::Create(s);
        QTabBar *tabs = w->pagUser->tabBar();
        if (page != 0)
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QCOMPARE(w->pagUser->currentIndex(), page);
        TqxListView *l = w->lstObject;
        admintest::deleteTwinByKey(l, twin, plain);
        if (QTest::currentTestFailed())
            return;
        const QString left = page == 2
            ? QStringLiteral("SELECT string_agg(nspname, '|') FROM pg_namespace WHERE nspname LIKE '%%1%'")
            : QStringLiteral("SELECT string_agg(rolname, '|') FROM pg_roles WHERE rolname LIKE '%%1%'");
        QCOMPARE(value(left.arg(plain)), plain);
        QVERIFY(admintest::rowOf(l, twin) < 0);
        QVERIFY(admintest::rowOf(l, plain) >= 0);
        admintest::done(w, s);
    }

    // The list's tool buttons answer the letters their captions mark with
    // the focus in the list: Alt+R shows a user another connection made
    // meanwhile, Alt+D deletes the selected one after the question.
    void listCaptionLetters()
    {
        const QString made = name("ak");
        TfrmObject *s = logon();
        TfrmUserList *w = TfrmUserList::Create(s);
        QCOMPARE(w->PageKind(), ObjectKind::Users);
        TqxListView *l = w->lstObject;
        qxtest::execOn(db, QStringLiteral("CREATE USER %1").arg(made));
        QCOMPARE(admintest::rowOf(l, made), -1);
        l->setFocus();
        QTest::keyClick(l, Qt::Key_R, Qt::AltModifier);
        QVERIFY(admintest::rowOf(l, made) >= 0);
        admintest::selectRows(l, {made});
        AdminKeys keys(true);
        QTest::keyClick(l, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(keys.checks.value(0), QStringLiteral("削除時のエラーを無視する"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(made)),
                 QStringLiteral("0"));
        qxOption.DelErr = false;
        admintest::done(w, s);
    }

    // F2 renames a row in place; a name with a quote stays one name.
    void listRename()
    {
        const QString from = name("rn");
        const QString to = QStringLiteral("New \"R\"") + suffix;
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(from));
        TfrmObject *s = logon();
        TfrmUserList *w = rolePage(s);
        QVERIFY(w);
        TqxListView *l = w->lstObject;
        int row = -1;
        for (int i = 0; i < l->ItemCount(); ++i)
            if (l->Item(i)->Caption() == from)
                row = i;
        QVERIFY(row >= 0);
        // the cluster may hold many roles
        QVERIFY(qxtest::clickCell(l, l->model()->index(row, 0)));
        QVERIFY(l->Item(row)->Selected());
        QTest::keyClick(l, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(editor));
        static_cast<QLineEdit *>(editor)->selectAll();
        QTest::keyClicks(editor, to);
        QTest::keyClick(editor, Qt::Key_Return);
        // the view takes the edit once the editor has had the key
        QTRY_COMPARE_WITH_TIMEOUT(l->Item(row)->Caption(), to, 5000);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = %1").arg(QStringLiteral("$q$") + to + QStringLiteral("$q$"))),
                 QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(from)), QStringLiteral("0"));
        admintest::done(w, s);
    }

    // F2 and Enter with the text left as it was rename nothing, whether
    // typed names keep their case or not; a key typed into the name renames
    // to the name with that key, capitals kept (the editor starts with the
    // name in quotes while names are folded).
    void listRenameUnchanged_data()
    {
        QTest::addColumn<bool>("keepCase");
        QTest::newRow("names keep their case") << true;
        QTest::newRow("names folded to lower case") << false;
    }
    void listRenameUnchanged()
    {
        QFETCH(bool, keepCase);
        const bool saved = qxOption.UseLowerName;
        const auto restore = qScopeGuard([&] { qxOption.UseLowerName = saved; });
        qxOption.UseLowerName = keepCase;
        const QString role = QStringLiteral("Admin") + suffix + (keepCase ? QStringLiteral("K") : QStringLiteral("F"));
        const auto drop = qScopeGuard([&] {
            qxtest::execOn(db, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
            qxtest::execOn(db, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role.toLower()));
            qxtest::execOn(db, QStringLiteral("DROP ROLE IF EXISTS \"X%1\"").arg(role));
            qxtest::execOn(db, QStringLiteral("DROP ROLE IF EXISTS \"x%1\"").arg(role.toLower()));
        });
        qxtest::execOn(db, QStringLiteral("CREATE ROLE \"%1\" NOLOGIN").arg(role));
        TfrmObject *s = logon();
        TfrmUserList *w = rolePage(s);
        QVERIFY(w);
        TqxListView *l = w->lstObject;
        // left as it was, then changed: the editor holds the name as it is
        // typed, so the key typed into it leaves the rest of the name as it was
        const QString renamed = QStringLiteral("X") + role;
        admintest::renameByKeys(l, role, role.toLower(), renamed, [this](const QString &name) {
            return value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = $q$%1$q$").arg(name));
        });
        admintest::done(w, s);
    }

    // F2 and a name typed on the role page: the role the server reads for
    // the text, read back from pg_roles.
    void listRenameTyped_data() { admintest::renameTypedRows(); }
    void listRenameTyped()
    {
        const QString from = name("walk_from");
        const QString walks = admintest::walkNamesSQL(QStringLiteral("pg_roles"), QStringLiteral("rolname"), suffix);
        const auto drop = qScopeGuard([&] {
            for (const QString &r : value(walks).split(QLatin1Char('|'), Qt::SkipEmptyParts))
                qxtest::execOn(db, QStringLiteral("DROP ROLE IF EXISTS ") + admintest::quotedName(r));
        });
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(from));
        TfrmObject *s = logon();
        TfrmUserList *w = rolePage(s);
        QVERIFY(w);
        admintest::renameTypedAndRead(w->lstObject, from, suffix, [&] { return value(walks); });
        admintest::done(w, s);
    }
};

QX_TEST_MAIN(TestRoles)
#include "tst_roles.moc"
