#include "qxtestpeer.h"
#include "qxclick.h"
#include "sqltest.h"

#include "shell/edit/qxmainentry.h"
#include "sqltools/field/ffield.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QTreeWidget>

// The table and column picker on the real server: the kinds it lists, the
// names and skeletons it copies (clicked and keyed the user's way), and the
// skeletons run on the server once their values are filled in.
class TestField : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;

    QString run(const QString &sql) { return qxtest::peerValue(db, sql); }
    static QStringList tables(const TfrmField *w)
    {
        QStringList out;
        for (int i = 0; i < w->lstTable->count(); ++i)
            out << w->lstTable->item(i)->text();
        return out;
    }
    static void clickColumn(TfrmField *w, const QString &name, Qt::KeyboardModifiers mods = {})
    {
        const auto found = w->lstColumn->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        QVERIFY(qxtest::clickItem(w->lstColumn, found.first(), mods));
    }
    static void clickTable(TfrmField *w, const QString &name, Qt::KeyboardModifiers mods = {})
    {
        const auto found = w->lstTable->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        QVERIFY(qxtest::clickItem(w->lstTable, found.first(), mods));
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmField::Register();
        db = qxtest::createDatabase(QStringLiteral("field"));
        qxtest::execOn(db, QStringLiteral(R"SQL(
            CREATE SCHEMA "Pick";
            CREATE TABLE "Pick"."Orders" (id int PRIMARY KEY, "Note" text, qty numeric(8,2));
            CREATE TABLE "Pick".lines (order_id int, item text);
            CREATE TABLE "Pick".meas (at date, v int) PARTITION BY RANGE (at);
            CREATE TABLE "Pick".meas_2020 PARTITION OF "Pick".meas FOR VALUES FROM ('2020-01-01') TO ('2021-01-01');
            CREATE MATERIALIZED VIEW "Pick".totals AS SELECT count(*) AS n FROM "Pick"."Orders";
            CREATE VIEW "Pick".v_orders AS SELECT id FROM "Pick"."Orders";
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
    }

    // Partitioned tables and materialized views are listed with the other
    // kinds (a partition is not); the table asked for is chosen whatever
    // its case; one picker per session.
    void listsEveryKind()
    {
        TMainEntryArgs args;
        args.Owner = session;
        args.Schema = QStringLiteral("Pick");
        args.Table = QStringLiteral("ORDERS");
        RunMainEntry(QStringLiteral("actViewField"), args);
        auto *w = qobject_cast<TfrmField *>(session->FieldWindow);
        QVERIFY(w);
        QCOMPARE(tables(w), (QStringList{"Orders", "lines", "meas", "totals", "v_orders"}));
        QCOMPARE(w->lstTable->currentItem()->text(), QStringLiteral("Orders"));
        QCOMPARE(w->lstColumn->topLevelItemCount(), 3);
        clickTable(w, QStringLiteral("meas"));
        QCOMPARE(w->lstColumn->topLevelItem(1)->text(0), QStringLiteral("v"));
        QTest::mouseClick(w->btnView, Qt::LeftButton);
        QCOMPARE(tables(w), (QStringList{"Orders", "lines", "meas"}));
        QTest::mouseClick(w->btnTable, Qt::LeftButton);   // the last one down stays down
        QVERIFY(w->btnTable->isChecked());
        QTest::mouseClick(w->btnView, Qt::LeftButton);
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(TfrmField::ShowWindow(session, QString(), QString()), w);
    }

    // Names and skeletons copied from the lists; the skeletons, their
    // values filled in, run on the server.
    void copiesAndSkeletons()
    {
        TfrmField *w = TfrmField::ShowWindow(session, QStringLiteral("Pick"), QStringLiteral("Orders"));
        QVERIFY(w);
        clickColumn(w, QStringLiteral("id"));
        clickColumn(w, QStringLiteral("Note"), Qt::ControlModifier);
        QVERIFY2(QTest::qWaitForWindowActive(w), "the picker did not become the active window");
        w->lstColumn->setFocus();
        QTest::keyClick(w->lstColumn, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\"id\",\"Note\""));

        const QString select = w->SelectText();
        QCOMPARE(run(select), QString());   // runs; the table is empty
        QVERIFY2(select.contains(QStringLiteral("\"Pick\".\"Orders\"")), qPrintable(select));
        const QString insert = w->InsertText();
        // the formatter decides the blanks around the empty value list
        const QRegularExpression values(QStringLiteral("VALUES\\s*\\(\\)"));
        QVERIFY2(insert.contains(values), qPrintable(insert));
        QCOMPARE(run(QString(insert).replace(values, QStringLiteral("VALUES(1, 'n')"))), QStringLiteral("ok"));
        const QString update = w->UpdateText();
        QString filled = update;
        filled.replace(QRegularExpression(QStringLiteral("\"id\"\\s*=\\s*")), QStringLiteral("\"id\" = 2"));
        filled.replace(QRegularExpression(QStringLiteral("\"Note\"\\s*=\\s*")), QStringLiteral("\"Note\" = 'm'"));
        QCOMPARE(run(filled), QStringLiteral("ok"));
        QCOMPARE(run(QStringLiteral("SELECT id || \"Note\" FROM \"Pick\".\"Orders\"")), QStringLiteral("2m"));

        // two tables: each asked its alias; columns and FROM carry them
        clickTable(w, QStringLiteral("Orders"));
        clickTable(w, QStringLiteral("lines"), Qt::ControlModifier);
        clickColumn(w, QStringLiteral("Orders.id"));
        clickColumn(w, QStringLiteral("lines.item"), Qt::ControlModifier);
        QStringList prompts;
        QString sql;
        {
            qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
                prompts << q.text;
                qxui::DialogAnswer a;
                a.button = QMessageBox::Ok;
                a.value = q.text.startsWith(QLatin1String("Orders")) ? QStringLiteral("o") : QStringLiteral("l");
                return a;
            });
            sql = w->SelectText();
        }
        QCOMPARE(prompts, (QStringList{"Orders の別名を指定して下さい。", "lines の別名を指定して下さい。"}));
        QVERIFY2(sql.contains(QStringLiteral("o.\"id\"")) && sql.contains(QStringLiteral("l.\"item\"")), qPrintable(sql));
        QCOMPARE(run(sql), QString());
        QVERIFY(!w->popInsert->isEnabled());
        w->close();
    }

    // Names read from the catalog are quoted in full: a table and a column
    // whose names hold double quotes are not taken for the table and the
    // column without them.
    void namesThatLookQuoted()
    {
        qxtest::execOn(db, QStringLiteral(R"SQL(
            CREATE SCHEMA "Quote";
            CREATE TABLE "Quote"."""t""" ("""c""" text, c text);
            CREATE TABLE "Quote".t ("""c""" text, c text);
            INSERT INTO "Quote"."""t""" VALUES ('quoted table, quoted column', 'quoted table');
            INSERT INTO "Quote".t VALUES ('plain table, quoted column', 'plain table');
        )SQL"));
        TfrmField *w = TfrmField::ShowWindow(session, QStringLiteral("Quote"), QStringLiteral("\"t\""));
        QVERIFY(w);
        clickTable(w, QStringLiteral("\"t\""));
        clickColumn(w, QStringLiteral("\"c\""));
        const QString select = w->SelectText();
        QCOMPARE(run(select), QStringLiteral("quoted table, quoted column"));
        clickTable(w, QStringLiteral("t"));
        clickColumn(w, QStringLiteral("c"));
        QCOMPARE(run(w->SelectText()), QStringLiteral("plain table"));
        clickTable(w, QStringLiteral("\"t\""));
        clickColumn(w, QStringLiteral("c"));
        QString update = w->UpdateText();
        update.replace(QRegularExpression(QStringLiteral("=\\s*$")), QStringLiteral("= 'changed'"));
        QCOMPARE(run(update), QStringLiteral("ok"));
        QCOMPARE(run(QStringLiteral("SELECT string_agg(c, ',' ORDER BY c) FROM (SELECT c FROM \"Quote\".\"\"\"t\"\"\" "
                                    "UNION ALL SELECT c FROM \"Quote\".t) s")),
                 QStringLiteral("changed,plain table"));
        w->close();
        qxtest::execOn(db, QStringLiteral("DROP SCHEMA \"Quote\" CASCADE"));
    }
};

QX_TEST_MAIN(TestField)
#include "tst_field.moc"
