#include "qxtestpeer.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/keyed_register.h"
#include "editors/rule/frule.h"
#include "editors/trigger/ftrigger.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>

// The rule and trigger windows beside twins: tables " t8", t8 and "t8 " of
// one schema, trigger functions " tf8" and tf8, schemas " s8" and s8. What
// the user picks from a list, or what the object list opens, is the object
// the window reads, changes and drops; the twin stays as it was. Everything
// goes by the user's keys and clicks, and every effect is read back over a
// connection of the test's own.
class TestTwinWindowsRT : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;

    QString value(const QString &sql) { return qxtest::peerValue(db, sql); }
    // Rule `name` of s8.`table`: "event ALSO|INSTEAD" (event as
    // pg_rewrite.ev_type), empty when there is none.
    QString ruleOn(const QString &name, const QString &table)
    {
        return value(QStringLiteral(
                         "SELECT r.ev_type::text || CASE WHEN r.is_instead THEN ' INSTEAD' ELSE ' ALSO' END "
                         "FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class "
                         "JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "WHERE r.rulename = '%1' AND n.nspname = 's8' AND c.relname = '%2'")
                         .arg(name, table));
    }
    // Trigger `name` of s8.`table`: "tgtype [function] [referenced
    // relation]", empty when there is none.
    QString triggerOn(const QString &name, const QString &table)
    {
        return value(QStringLiteral(
                         "SELECT format('%s [%s] [%s]', t.tgtype, p.proname, COALESCE(rc.relname, '')) "
                         "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                         "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_proc p ON p.oid = t.tgfoid "
                         "LEFT JOIN pg_class rc ON rc.oid = t.tgconstrrelid "
                         "WHERE t.tgname = '%1' AND n.nspname = 's8' AND c.relname = '%2' AND NOT t.tgisinternal")
                         .arg(name, table));
    }
    // How many relations have a rule or trigger of that name.
    int count(const QString &catalog, const QString &column, const QString &name)
    {
        return value(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '%3'").arg(catalog, column, name)).toInt();
    }

    template <class W>
    W *open(ObjectKind::Code kind, const QString &schema, const QString &name, const QString &table)
    {
        auto *w = qobject_cast<W *>(session->OpenObject(kind, schema, name, omDefine, false, 0, 0, table));
        if (w) {
            w->show();
            if (!QTest::qWaitForWindowExposed(w) || !qxtest::makeActive(w))
                return nullptr;
        }
        return w;
    }
    static QStringList entries(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        out.sort();
        return out;
    }
    static void typeName(TqxDefineForm *w, const QString &name)
    {
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTest::keyClicks(w->txtName, name);
    }
    static void click(QAbstractButton *b)
    {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    static bool clickAction(TqxDefineForm *w, QAction *a)
    {
        QWidget *b = w->tolMain->widgetForAction(a);
        if (!b || !b->isEnabled())
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }
    // The delete question (No is its default): Tab to Yes, Enter.
    static void yesByKeys(QDialog *d)
    {
        QTest::keyClick(d, Qt::Key_Tab);
        QTest::keyClick(d, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        RegisterKeyedEditors();
        db = qxtest::createDatabase(QStringLiteral("twinrt"));
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA s8; CREATE SCHEMA \" s8\";"
            "CREATE TABLE s8.\" t8\"(a int); CREATE TABLE s8.t8(a int); CREATE TABLE s8.\"t8 \"(a int);"
            "CREATE TABLE \" s8\".t8(a int); CREATE VIEW \" s8\".v8 AS SELECT 1 AS a;"
            "CREATE SCHEMA \" \"; CREATE TABLE \" \".t9(a int); CREATE TABLE \" \".\" \"(a int);"
            "CREATE FUNCTION s8.\" tf8\"() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE FUNCTION s8.tf8() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"));
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        session = qxtest::logon(main.get(), db);
    }
    void cleanupTestCase()
    {
        if (session)
            qxtest::closeSession(session);
        main.reset();
    }

    // A new rule on a table picked from the list (the entries show the
    // twins apart), or on the table whose menu opened the window, is made
    // on exactly that table.
    void ruleNewOnPickedTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("fromTableMenu");
        QTest::addColumn<QString>("name");
        QTest::newRow("leading blank picked") << " t8" << false << "r8a";
        QTest::newRow("trailing blank picked") << "t8 " << false << "r8b";
        QTest::newRow("leading blank, its menu") << " t8" << true << "r8c";
    }
    void ruleNewOnPickedTable()
    {
        QFETCH(QString, table);
        QFETCH(bool, fromTableMenu);
        QFETCH(QString, name);
        auto *w = open<TfrmRule>(ObjectKind::Rule, QStringLiteral("s8"), QString(), fromTableMenu ? table : QString());
        QVERIFY(w);
        QCOMPARE(entries(w->cmbTable), (QStringList{"\" t8\"", "\"t8 \"", "t8"}));
        if (!fromTableMenu)
            QVERIFY(qxtest::pickShown(w->cmbTable, QLatin1Char('"') + table + QLatin1Char('"')));
        QCOMPARE(qxtest::shownText(w->cmbTable), QLatin1Char('"') + table + QLatin1Char('"'));
        typeName(w, name);
        QVERIFY(clickAction(w, w->actCompile));
        QCOMPARE(ruleOn(name, table), QStringLiteral("3 ALSO"));
        QCOMPARE(count("pg_rewrite", "rulename", name), 1);
        QVERIFY(!w->IsNew());
        QVERIFY2(w->windowTitle().startsWith(QStringLiteral("RULE - s8.\"%1\".%2 @ ").arg(table, name)),
                 qPrintable(w->windowTitle()));
        qxtest::discardWindow(w);
    }

    // An existing rule of a table whose twin has a rule of the same name:
    // the window of each has a caption of its own, shows its own rule, a
    // change rewrites that rule and the delete drops it; the twin's stays.
    void ruleExistingBesideTwin_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::newRow("leading blank") << " t8" << "r8e";
        QTest::newRow("trailing blank") << "t8 " << "r8f";
    }
    void ruleExistingBesideTwin()
    {
        QFETCH(QString, table);
        QFETCH(QString, name);
        qxtest::execOn(db, QStringLiteral("CREATE RULE %1 AS ON INSERT TO s8.\"%2\" DO ALSO NOTHING;"
                                          "CREATE RULE %1 AS ON UPDATE TO s8.t8 DO INSTEAD NOTHING;")
                               .arg(name, table));
        const QString twin = QStringLiteral("2 INSTEAD");
        QCOMPARE(ruleOn(name, "t8"), twin);
        auto *w = open<TfrmRule>(ObjectKind::Rule, QStringLiteral("s8"), name, table);
        QVERIFY(w);
        QPointer<TfrmRule> alive(w);
        QVERIFY2(w->windowTitle().startsWith(QStringLiteral("RULE - s8.\"%1\".%2 @ ").arg(table, name)),
                 qPrintable(w->windowTitle()));
        QCOMPARE(qxtest::shownText(w->cmbTable), QLatin1Char('"') + table + QLatin1Char('"'));
        QVERIFY(w->rdoInsert->isChecked());
        QVERIFY(w->rdoAlso->isChecked());

        // the twin's window is another window, not this one brought forward
        auto *other = open<TfrmRule>(ObjectKind::Rule, QStringLiteral("s8"), name, QStringLiteral("t8"));
        QVERIFY(other && other != w);
        QVERIFY(other->rdoUpdate->isChecked());
        QVERIFY(other->windowTitle() != w->windowTitle());
        qxtest::discardWindow(other);
        QVERIFY(qxtest::makeActive(w));

        click(w->rdoInstead);
        QVERIFY(w->Modified());
        QVERIFY(clickAction(w, w->actCompile));
        QCOMPARE(ruleOn(name, table), QStringLiteral("3 INSTEAD"));
        QCOMPARE(ruleOn(name, "t8"), twin);

        {
            qxtest::DialogKeys keys({yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
            QVERIFY(clickAction(w, w->actDelete));
            QCOMPARE(keys.texts, (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
        }
        QCOMPARE(ruleOn(name, table), QString());
        QCOMPARE(ruleOn(name, "t8"), twin);
        QVERIFY(!alive);
    }

    // A new rule named like a rule its table has is refused by the server;
    // the rule there stays as it was.
    void ruleNewNameInUse()
    {
        qxtest::execOn(db, QStringLiteral("CREATE RULE r8u AS ON UPDATE TO s8.\" t8\" DO INSTEAD NOTHING"));
        const QString before = value(QStringLiteral(
            "SELECT pg_get_ruledef(r.oid) FROM pg_rewrite r WHERE r.rulename = 'r8u'"));
        auto *w = open<TfrmRule>(ObjectKind::Rule, QStringLiteral("s8"), QString(), QStringLiteral(" t8"));
        QVERIFY(w);
        typeName(w, QStringLiteral("r8u"));
        // the script window stops at the refusal: its log kept, then Esc
        // and Y to its question, pressed again while the window stays (a
        // key can be lost on a busy machine), for 20 s at most
        QString log;
        QStringList asked;
        QPointer<QMessageBox> lastBox;
        QElapsedTimer sinceKey;
        QTimer force;
        qxtest::Poll answer(
            QStringLiteral("the script window to stop at the refusal and to go at Esc and Y"),
            [&] {
                TfrmDDLExec *x = TfrmDDLExec::Current();
                auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!x && shown && !log.isEmpty()) {
                    // the stop's message: what the server kept
                    if (shown != lastBox)
                        asked << shown->text();
                    lastBox = shown;
                    QTimer::singleShot(0, shown, [shown] {
                        if (qxtest::makeActive(shown))
                            QTest::keyClick(shown, Qt::Key_Return);
                    });
                    return false;
                }
                if (!x)
                    return !log.isEmpty() && asked.size() >= 2 && !shown;   // the stop told and answered
                if (log.isEmpty()) {
                    if (!x->Waiting())
                        return false;
                    log = x->txtLog->text();
                }
                if (sinceKey.isValid() && sinceKey.elapsed() < 300)
                    return false;   // the last key may still be on its way
                sinceKey.start();
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    if (box != lastBox)
                        asked << box->text();
                    lastBox = box;
                    QTimer::singleShot(0, box, [box] {
                        if (qxtest::makeActive(box))
                            QTest::keyClick(box, Qt::Key_Y);
                    });
                } else {
                    QTimer::singleShot(0, x, [x] {
                        if (!QApplication::activeModalWidget())
                            QTest::keyClick(x, Qt::Key_Escape);
                    });
                }
                return false;
            },
            [&] {
                // what the keys did not do, by clicks: the window closed,
                // its question answered Yes
                connect(&force, &QTimer::timeout, this, [] {
                    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                        if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                            yes->click();
                    } else if (TfrmDDLExec *x = TfrmDDLExec::Current()) {
                        QMetaObject::invokeMethod(x, "close", Qt::QueuedConnection);
                    }
                });
                force.start(200);
            });
        QVERIFY(clickAction(w, w->actCompile));
        force.stop();
        QVERIFY2(answer.finish(), qPrintable(answer.failure()));
        QVERIFY2(log.contains(QStringLiteral("CREATE RULE \"r8u\" AS")) && log.contains(QString::fromUtf8(qxwords::EndedWithError)),
                 qPrintable(log));
        // the question, then the stop told: the refused statement undone
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(1).startsWith(QStringLiteral("処理を中断しました。\n実行した文はすべて取り消しました。")),
                 qPrintable(asked.at(1)));
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(value(QStringLiteral("SELECT pg_get_ruledef(r.oid) FROM pg_rewrite r WHERE r.rulename = 'r8u'")),
                 before);
        QCOMPARE(ruleOn("r8u", " t8"), QStringLiteral("2 INSTEAD"));
        QCOMPARE(count("pg_rewrite", "rulename", "r8u"), 1);
        QVERIFY(w->IsNew());
        qxtest::discardWindow(w);
    }

    // A new trigger on a table picked from the list, with a function and a
    // constraint trigger's referenced table picked from theirs: each name is
    // the one picked, blanks and all.
    void triggerNewOnPickedNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("refTable");   // empty: no constraint trigger
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("made");
        // tgtype: BEFORE 2 + INSERT 4; a constraint trigger AFTER, row 1 + INSERT 4
        QTest::newRow("leading blanks") << " t8" << " tf8" << "" << "g8a" << "6 [ tf8] []";
        QTest::newRow("trailing blank") << "t8 " << " tf8" << "" << "g8b" << "6 [ tf8] []";
        QTest::newRow("constraint trigger") << " t8" << "tf8" << "t8 " << "g8c" << "5 [tf8] [t8 ]";
    }
    void triggerNewOnPickedNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, function);
        QFETCH(QString, refTable);
        QFETCH(QString, name);
        QFETCH(QString, made);
        auto *w = open<TfrmTrigger>(ObjectKind::Trigger, QStringLiteral("s8"), QString(), QString());
        QVERIFY(w);
        QCOMPARE(entries(w->cmbTableName), (QStringList{"\" t8\"", "\"t8 \"", "t8"}));
        QVERIFY(qxtest::pickShown(w->cmbTableName, QLatin1Char('"') + table + QLatin1Char('"')));
        typeName(w, name);
        click(w->chkInsert);
        if (!refTable.isEmpty()) {
            click(w->chkConstraint);
            QVERIFY(qxtest::pickShown(w->cmbRefTblNm, QLatin1Char('"') + refTable + QLatin1Char('"')));
        }
        QCOMPARE(entries(w->cmbFncNm), (QStringList{"\" tf8\"", "tf8"}));
        QVERIFY(qxtest::pickShown(w->cmbFncNm, function == QLatin1String("tf8") ? function : QLatin1Char('"') + function + QLatin1Char('"')));
        {
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
            QVERIFY(clickAction(w, w->actCompile));
            QCOMPARE(keys.texts, QStringList{"コンパイルは正常に終了しました。"});
        }
        QCOMPARE(triggerOn(name, table), made);
        QCOMPARE(count("pg_trigger", "tgname", name), 1);
        QVERIFY(!w->IsNew());
        QVERIFY2(w->windowTitle().startsWith(QStringLiteral("TRIGGER - s8.\"%1\".%2 @ ").arg(table, name)),
                 qPrintable(w->windowTitle()));
        qxtest::discardWindow(w);
    }

    // An existing trigger of a table whose twin has a trigger of the same
    // name: the window shows its own trigger (function and referenced table
    // whole), a change rewrites it, the delete drops it; the twin's stays.
    void triggerExistingBesideTwin_data()
    {
        QTest::addColumn<QString>("create");     // %1 the name; the twin on t8 is made too
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("function");   // as its box shows it
        QTest::addColumn<QString>("refTable");   // as its box shows it
        QTest::addColumn<QString>("changed");    // after DELETE is added
        QTest::newRow("leading blank")
            << "CREATE TRIGGER %1 BEFORE INSERT ON s8.\" t8\" EXECUTE FUNCTION s8.\" tf8\"()" << " t8" << "g8e"
            << "\" tf8\"" << "" << "14 [ tf8] []";
        QTest::newRow("trailing blank")
            << "CREATE TRIGGER %1 BEFORE INSERT ON s8.\"t8 \" EXECUTE FUNCTION s8.\" tf8\"()" << "t8 " << "g8f"
            << "\" tf8\"" << "" << "14 [ tf8] []";
        QTest::newRow("constraint trigger")
            << "CREATE CONSTRAINT TRIGGER %1 AFTER INSERT ON s8.\" t8\" FROM s8.\"t8 \" FOR EACH ROW "
               "EXECUTE FUNCTION s8.\" tf8\"()"
            << " t8" << "g8g" << "\" tf8\"" << "\"t8 \"" << "13 [ tf8] [t8 ]";
    }
    void triggerExistingBesideTwin()
    {
        QFETCH(QString, create);
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(QString, function);
        QFETCH(QString, refTable);
        QFETCH(QString, changed);
        qxtest::execOn(db, create.arg(name) + qxtest::forServer(QStringLiteral(
            "; CREATE TRIGGER %1 AFTER UPDATE ON s8.t8 FOR EACH ROW EXECUTE FUNCTION s8.tf8()")).arg(name));
        // AFTER (0) UPDATE 16, row 1
        const QString twin = QStringLiteral("17 [tf8] []");
        QCOMPARE(triggerOn(name, "t8"), twin);
        auto *w = open<TfrmTrigger>(ObjectKind::Trigger, QStringLiteral("s8"), name, table);
        QVERIFY(w);
        QPointer<TfrmTrigger> alive(w);
        QVERIFY2(w->windowTitle().startsWith(QStringLiteral("TRIGGER - s8.\"%1\".%2 @ ").arg(table, name)),
                 qPrintable(w->windowTitle()));
        QCOMPARE(qxtest::shownText(w->cmbTableName), QLatin1Char('"') + table + QLatin1Char('"'));
        QVERIFY(w->chkInsert->isChecked());
        QVERIFY(!w->chkUpdate->isChecked());
        QCOMPARE(qxtest::shownText(w->cmbFncNm), function);
        QCOMPARE(qxtest::shownText(w->cmbRefTblNm), refTable);

        auto *other = open<TfrmTrigger>(ObjectKind::Trigger, QStringLiteral("s8"), name, QStringLiteral("t8"));
        QVERIFY(other && other != w);
        QVERIFY(other->chkUpdate->isChecked());
        qxtest::discardWindow(other);
        QVERIFY(qxtest::makeActive(w));

        click(w->chkDelete);
        QVERIFY(w->Modified());
        {
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
            QVERIFY(clickAction(w, w->actCompile));
            QCOMPARE(keys.texts, QStringList{"コンパイルは正常に終了しました。"});
        }
        QCOMPARE(triggerOn(name, table), changed);
        QCOMPARE(triggerOn(name, "t8"), twin);

        {
            qxtest::DialogKeys keys({yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
            QVERIFY(clickAction(w, w->actDelete));
            QCOMPARE(keys.texts, (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
        }
        QCOMPARE(triggerOn(name, table), QString());
        QCOMPARE(triggerOn(name, "t8"), twin);
        QVERIFY(!alive);
    }

    // The relation list of a new rule or trigger holds the tables and views
    // of the schema in the schema box, read again when another schema is
    // picked; a window opened from a table's menu starts in its schema
    // with the table picked.
    void schemaBoxFillsTheTableList_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("rule") << int(ObjectKind::Rule) << "cmbTable";
        QTest::newRow("trigger") << int(ObjectKind::Trigger) << "cmbTableName";
    }
    void schemaBoxFillsTheTableList()
    {
        QFETCH(int, kind);
        QFETCH(QString, box);
        const QStringList s8Tables{"\" t8\"", "\"t8 \"", "t8"};
        const auto code = ObjectKind::Code(kind);
        // as the object list's "new" opens it: the session's schema
        auto *w = open<TqxDefineForm>(code, QStringLiteral("public"), QString(), QString());
        QVERIFY(w);
        auto *tables = w->findChild<QComboBox *>(box);
        QVERIFY(tables);
        QCOMPARE(entries(tables), QStringList());
        QVERIFY(qxtest::pickShown(w->cmbSchema, QStringLiteral("s8")));
        QCOMPARE(entries(tables), s8Tables);
        QVERIFY(qxtest::pickShown(w->cmbSchema, QStringLiteral("\" s8\"")));
        QCOMPARE(entries(tables), (QStringList{"t8", "v8"}));
        qxtest::discardWindow(w);

        // as a table's own menu opens it
        w = open<TqxDefineForm>(code, QStringLiteral("s8"), QString(), QStringLiteral(" t8"));
        QVERIFY(w);
        tables = w->findChild<QComboBox *>(box);
        QCOMPARE(qxtest::shownText(w->cmbSchema), QStringLiteral("s8"));
        QCOMPARE(entries(tables), s8Tables);
        QCOMPARE(tables->currentText(), QStringLiteral("\" t8\""));
        qxtest::discardWindow(w);
    }

    // A schema named by one blank is a schema like any other: picked in the
    // schema box of a new index, constraint, rule or trigger, its tables
    // are listed (its table named by one blank among them), and a new
    // index made on one of them lands on it.
    void blankSchemaListsItsTables_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("index") << int(ObjectKind::Index) << "cmbTableName";
        QTest::newRow("constraint") << int(ObjectKind::Constraint) << "cmbTableName";
        QTest::newRow("rule") << int(ObjectKind::Rule) << "cmbTable";
        QTest::newRow("trigger") << int(ObjectKind::Trigger) << "cmbTableName";
    }
    void blankSchemaListsItsTables()
    {
        QFETCH(int, kind);
        QFETCH(QString, box);
        const auto code = ObjectKind::Code(kind);
        auto *w = open<TqxDefineForm>(code, QStringLiteral("s8"), QString(), QString());
        QVERIFY(w);
        auto *tables = w->findChild<QComboBox *>(box);
        QVERIFY(tables);
        QVERIFY(qxtest::pickShown(w->cmbSchema, QStringLiteral("\" \"")));
        QCOMPARE(qxtest::shownEntries(tables), (QStringList{"\" \"", "t9"}));
        if (code == ObjectKind::Index) {
            QVERIFY(qxtest::pickShown(tables, QStringLiteral("\" \"")));
            typeName(w, QStringLiteral("ix9"));
            auto *columns = w->findChild<QListWidget *>(QStringLiteral("lstTabCol"));
            QVERIFY(columns);
            const QList<QListWidgetItem *> a = columns->findItems(QStringLiteral("a"), Qt::MatchExactly);
            QVERIFY(a.size() == 1 && qxtest::clickItem(columns, a.first()));
            QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("btnIns")), Qt::LeftButton);
            {
                qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
                QVERIFY(clickAction(w, w->actCompile));
            }
            QCOMPARE(value(QStringLiteral("SELECT format('[%s].[%s]', n.nspname, t.relname) FROM pg_index i "
                                          "JOIN pg_class t ON t.oid = i.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                                          "JOIN pg_class x ON x.oid = i.indexrelid WHERE x.relname = 'ix9'")),
                     QStringLiteral("[ ].[ ]"));
        }
        qxtest::discardWindow(w);
    }
};

QX_TEST_MAIN(TestTwinWindowsRT)
#include "tst_twinwindows_rt.moc"
