/*
 * Drives the table and column picker of one session on a live PostgreSQL server and runs the SQL
 * it produces, so that a wrong quote, alias or schema ends in a server error or a wrong row.
 * initTestCase creates the Pick schema, the main window and the session that the slots share. The
 * picker is reused after a close rather than built again, so a slot has to choose the tables and
 * columns it needs. Statements go through run(), apart from the picker's own session, except for
 * the search path, which has to be set on that session.
 */
#include "qxtestpeer.h"
#include "qxclick.h"
#include "sqltest.h"

#include "shell/edit/qxmainentry.h"
#include "sqltools/field/ffield.h"
#include "sqltools/sqlwindow/fsql.h"
#include "core/editor/qxmemo.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "core/ui/qxnamebox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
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

    // The slots count on two answers: "ok" for an INSERT or UPDATE that worked, and an empty
    // string for a query that found no row.
    QString run(const QString &sql) { return qxtest::peerValue(db, sql); }
    static QStringList tables(const TfrmField *w)
    {
        // Keeps the order of the list, so the comparisons check the sorting as well.
        QStringList out;
        for (int i = 0; i < w->lstTable->count(); ++i)
            out << w->lstTable->item(i)->text();
        return out;
    }
    static void clickColumn(TfrmField *w, const QString &name, Qt::KeyboardModifiers mods = {})
    {
        // The match is exact, case and quotes included, so t and "t" are different entries. A
        // failed check returns from this helper only.
        const auto found = w->lstColumn->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        QVERIFY(qxtest::clickItem(w->lstColumn, found.first(), mods));
    }
    // A plain click replaces the selection; Ctrl in mods adds to it.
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
        // Orders and Note have capitals and fail on the server unless quoted. meas_2020 is a
        // partition and must stay out of the list, while its parent meas must be in it.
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
    // kinds (a partition is not); the table asked for is chosen; one picker
    // per session.
    void listsEveryKind()
    {
        TMainEntryArgs args;
        args.Owner = session;
        args.Schema = QStringLiteral("Pick");
        args.Table = QStringLiteral("Orders");
        // Opens the picker by its entry name, so no pointer comes back; the window is found
        // through the session's FieldWindow.
        RunMainEntry(QStringLiteral("actViewField"), args);
        auto *w = qobject_cast<TfrmField *>(session->FieldWindow);
        QVERIFY(w);
        QCOMPARE(tables(w), (QStringList{"Orders", "lines", "meas", "totals", "v_orders"}));
        QCOMPARE(w->lstTable->currentItem()->text(), QStringLiteral("Orders"));
        QCOMPARE(w->lstColumn->topLevelItemCount(), 3);
        // Choosing another table refills the column list: meas has at and v, so index 1 is v.
        clickTable(w, QStringLiteral("meas"));
        QCOMPARE(w->lstColumn->topLevelItem(1)->text(0), QStringLiteral("v"));
        // With the view button up, totals and v_orders both go: a materialized view counts as a
        // view here, and the partitioned meas as a table.
        QTest::mouseClick(w->btnView, Qt::LeftButton);
        QCOMPARE(tables(w), (QStringList{"Orders", "lines", "meas"}));
        QTest::mouseClick(w->btnTable, Qt::LeftButton);   // the last one down stays down
        QVERIFY(w->btnTable->isChecked());
        // Puts the views back, since the same picker serves the later slots.
        QTest::mouseClick(w->btnView, Qt::LeftButton);
        w->close();
        QVERIFY(!w->isVisible());
        // close() only hides the picker, and asking again, even without names, returns the same
        // object.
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
        // Keyboard focus goes only to the active window, and the Ctrl+C below is meant for the
        // column list.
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
        // id and Note are the selected columns, so two values fill the list; qty is left out and
        // stays NULL.
        QCOMPARE(run(QString(insert).replace(values, QStringLiteral("VALUES(1, 'n')"))), QStringLiteral("ok"));
        const QString update = w->UpdateText();
        QString filled = update;
        // The pattern takes in the blanks or line break after the equals sign, so the value lands
        // directly behind it whatever the formatter did.
        filled.replace(QRegularExpression(QStringLiteral("\"id\"\\s*=\\s*")), QStringLiteral("\"id\" = 2"));
        filled.replace(QRegularExpression(QStringLiteral("\"Note\"\\s*=\\s*")), QStringLiteral("\"Note\" = 'm'"));
        QCOMPARE(run(filled), QStringLiteral("ok"));
        // The row went in as 1 and n, and the update makes it 2 and m, so 2m proves both skeletons
        // at once.
        QCOMPARE(run(QStringLiteral("SELECT id || \"Note\" FROM \"Pick\".\"Orders\"")), QStringLiteral("2m"));

        // two tables: each asked its alias; columns and FROM carry them
        clickTable(w, QStringLiteral("Orders"));
        clickTable(w, QStringLiteral("lines"), Qt::ControlModifier);
        // With two tables chosen, the column list puts the table's name in front of each column.
        clickColumn(w, QStringLiteral("Orders.id"));
        clickColumn(w, QStringLiteral("lines.item"), Qt::ControlModifier);
        QStringList prompts;
        QString sql;
        {
            // SelectText() asks for the aliases while it runs, so the answers must be ready before
            // the call; the block ends the responder right after it.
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
        // Orders holds a row by now, but lines is empty, so joining the two finds nothing. An
        // empty answer means that the server accepted the statement.
        QCOMPARE(run(sql), QString());
        // An INSERT writes to a single table, so its menu entry is off while two are chosen.
        QVERIFY(!w->popInsert->isEnabled());
        w->close();
    }

    // Names read from the catalog are quoted in full: a table and a column
    // whose names hold double quotes are not taken for the table and the
    // column without them.
    void namesThatLookQuoted()
    {
        // Three quotes on either side make a name that itself holds quotes, so this creates the
        // tables "t" and t, each with the columns "c" and c. The inserted texts say which table
        // and column they belong to, so a mix-up is readable in the result.
        qxtest::execOn(db, QStringLiteral(R"SQL(
            CREATE SCHEMA "Quote";
            CREATE TABLE "Quote"."""t""" ("""c""" text, c text);
            CREATE TABLE "Quote".t ("""c""" text, c text);
            INSERT INTO "Quote"."""t""" VALUES ('quoted table, quoted column', 'quoted table');
            INSERT INTO "Quote".t VALUES ('plain table, quoted column', 'plain table');
        )SQL"));
        // The name is passed as the catalog holds it: the quotes here are characters of the name,
        // not SQL quoting.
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
        // Only c is selected, so the skeleton ends in an equals sign that waits for its value, and
        // the pattern is tied to the end of the text.
        update.replace(QRegularExpression(QStringLiteral("=\\s*$")), QStringLiteral("= 'changed'"));
        QCOMPARE(run(update), QStringLiteral("ok"));
        // Reads c from both tables: one must hold changed and the other still plain table, so an
        // update that reached the unquoted t would fail here.
        QCOMPARE(run(QStringLiteral("SELECT string_agg(c, ',' ORDER BY c) FROM (SELECT c FROM \"Quote\".\"\"\"t\"\"\" "
                                    "UNION ALL SELECT c FROM \"Quote\".t) s")),
                 QStringLiteral("changed,plain table"));
        w->close();
        qxtest::execOn(db, QStringLiteral("DROP SCHEMA \"Quote\" CASCADE"));
    }

    // A word selected in an SQL window, then 表・列: the picker shows the
    // table the server would read in it (an unquoted name folded to lower
    // case, a quoted one exact, an unqualified one found by the session's
    // search path), never another one; a word that names no table or view
    // selects none.
    void selectedWordNamesTheTable_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("schema");    // the schema shown
        QTest::addColumn<QString>("table");     // the table selected; empty: none
        QTest::addColumn<QString>("columns");   // its columns, as listed
        QTest::newRow("plain word") << "t8" << "s8" << "t8" << "a";
        QTest::newRow("upper case folds") << "T8" << "s8" << "t8" << "a";
        QTest::newRow("quoted keeps its case") << "\"T8\"" << "s8" << "T8" << "b,c";
        QTest::newRow("only in public, by the path") << "p8" << "public" << "p8" << "x";
        QTest::newRow("qualified, folded") << "S8.T8" << "s8" << "t8" << "a";
        QTest::newRow("qualified and quoted") << "s8 . \"T8\"" << "s8" << "T8" << "b,c";
        // public holds only T8 with a capital, and the unquoted word folds to t8. The schema is
        // still shown, but no table is selected in place of the one named.
        QTest::newRow("qualified, none of that case") << "public.t8" << "public" << "" << "";
        QTest::newRow("blanks inside the quotes") << "\" t8\"" << "s8" << " t8" << "d";
        QTest::newRow("dotted name quoted") << "\"t8.g\"" << "s8" << "t8.g" << "e";
        // An empty schema column means that the schema box is not checked; only the empty
        // selection and column list are.
        QTest::newRow("no such table") << "nosuch8" << "" << "" << "";
        QTest::newRow("no name at all") << "t8 + 1" << "" << "" << "";
    }
    void selectedWordNamesTheTable()
    {
        QFETCH(QString, selected);
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, columns);
        // Runs again for each data row, hence IF NOT EXISTS. The table T8 in public has a column z
        // that no row expects, so taking it for the one in s8 shows up in the column list.
        qxtest::execOn(db, QStringLiteral(R"SQL(
            CREATE SCHEMA IF NOT EXISTS s8;
            CREATE TABLE IF NOT EXISTS s8.t8 (a int);
            CREATE TABLE IF NOT EXISTS s8."T8" (b int, c int);
            CREATE TABLE IF NOT EXISTS s8." t8" (d int);
            CREATE TABLE IF NOT EXISTS s8."t8.g" (e int);
            CREATE TABLE IF NOT EXISTS public."T8" (z int);
            CREATE TABLE IF NOT EXISTS public.p8 (x int);
        )SQL"));
        // Has to run on the session's own connection, as a search path set through execOn() would
        // not reach it.
        session->dbsMain.execute(QStringLiteral("SET search_path = s8, public"));
        const auto reset = qScopeGuard([&] { session->dbsMain.execute(QStringLiteral("RESET search_path")); });
        auto *sql = new TfrmSQL(session);
        QPointer<TfrmSQL> guard(sql);
        // Guards run in reverse order, also when a check fails: the SQL window is discarded first,
        // then the search path is reset. The QPointer turns null if the window is already gone.
        const auto close = qScopeGuard([&] { qxtest::discardWindow(guard); });
        sql->txtSQL->setText(selected);
        sql->txtSQL->selectAll(true);
        sql->txtSQL->setFocus();
        // The action below is given no argument, so the word has to come from the editor in use;
        // it must hold the focus before the trigger.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == sql->txtSQL
                                     || QApplication::focusWidget() == sql->txtSQL->viewport(), 5000);
        // the main window's 表・列 (its View menu, the editor's pop-up menu)
        QVERIFY(main->actViewField->isEnabled());
        main->actViewField->trigger();
        // The picker may exist from an earlier row, hidden, so its visibility is awaited and not
        // just the pointer.
        QTRY_VERIFY_WITH_TIMEOUT(session->FieldWindow && session->FieldWindow->isVisible(), 5000);
        auto *w = qobject_cast<TfrmField *>(session->FieldWindow);
        QVERIFY(w);
        if (!schema.isEmpty())
            QCOMPARE(PickedName(w->cmbOwner), schema);
        QStringList chosen;
        for (QListWidgetItem *i : w->lstTable->selectedItems())
            chosen << i->text();
        // A word that names no table must leave nothing selected, not the choice of the row
        // before.
        QCOMPARE(chosen, table.isEmpty() ? QStringList() : QStringList{table});
        QStringList listed;
        for (int i = 0; i < w->lstColumn->topLevelItemCount(); ++i)
            listed << w->lstColumn->topLevelItem(i)->text(0);
        QCOMPARE(listed.join(QLatin1Char(',')), columns);
        // Hides the picker so that the next data row's wait for it to become visible means
        // something.
        w->close();
    }
};

QX_TEST_MAIN(TestField)
#include "tst_field.moc"
