/*
 * Opens the editor windows on one prepared database, works them with simulated input, and then
 * reads the server's catalog to see which object the resulting statement reached. A test's usual
 * path is showMain, a window's Create or the session's OpenObject, picks and typing, clickCompile,
 * catalog comparisons and done. The database, main form and session are set up once and shared, so
 * changes made by one test or data row stay for the next. Tests that watch the twin therefore
 * record its state just before they act, and the rows of a test work on different objects.
 */
#include "qxtest.h"
#include "qxtestpeer.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"

#include "core/editor/qxmemo.h"
#include "core/options/qxsub_globals.h"
#include "core/qxsub.h"
#include "core/sql/qxshownname.h"
#include "core/ui/qxstdctl.h"
#include "editors/constraint/fconst.h"
#include "editors/ddlrun/fddlexec.h"
#include "editors/frames/rstorage.h"
#include "editors/index/findex.h"
#include "editors/keyed_register.h"
#include "editors/table/ftable.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <memory>

// Tables whose names differ only in blanks at their edges (" t8", "t8",
// "t8 " in schema s8, and t8 in schema " s8") through the index, constraint
// and table windows, driven by keys and clicks: what the user picks from a
// list is the object the statement acts on, the twin stays as it was, and
// every list, box and caption tells the twins apart.
class TestTwinWindowsIx : public QObject
{
    Q_OBJECT

    QString db;
    // session stays null until logon has returned, which is how cleanupTestCase tells whether
    // there is one to close.
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;

    // Goes by the database's name and not through session, so the expected values do not come from
    // the windows under test.
    QString outside(const QString &sql) { return qxtest::peerValue(db, sql); }
    // The relation schema.name as a catalog condition on pg_class c.
    static QString relation(const QString &schema, const QString &name)
    {
        // Names go between the single quotes as they are, blanks included, so they must hold no
        // quote of their own. Indexes are rows of pg_class too, so this serves for both tables and
        // indexes. With no match the subquery is NULL, and a comparison with it selects no row.
        return QStringLiteral("(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = '%1' AND c.relname = '%2')")
            .arg(schema, name);
    }
    // "[table]" of the index, its name's blanks in sight; empty when there
    // is no such index.
    QString tableOf(const QString &schema, const QString &index)
    {
        // In pg_index, indexrelid is the index itself and indrelid the table it belongs to. For
        // ix_lead the result is "[ t8]", which cannot be mistaken for "[t8]" in a failure message.
        return outside(QStringLiteral("SELECT '[' || t.relname || ']' FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid "
                                      "WHERE i.indexrelid = %1")
                           .arg(relation(schema, index)));
    }
    // Every index on the table, as the server writes it.
    QString indexesOf(const QString &schema, const QString &table)
    {
        // Sorting by the definition gives a stable text, so two calls can be compared as strings
        // and an index added, dropped or altered in between shows up. The indexes behind UNIQUE
        // constraints are included. string_agg over no rows is NULL, which coalesce turns into
        // '-'.
        return outside(QStringLiteral("SELECT coalesce(string_agg(pg_get_indexdef(indexrelid), ' | ' "
                                      "ORDER BY pg_get_indexdef(indexrelid)), '-') FROM pg_index WHERE indrelid = %1")
                           .arg(relation(schema, table)));
    }

    void showMain()
    {
        // Called before a test opens its editor windows: Qt gives keyboard focus only within an
        // active window, and the tests type and click as a user would.
        main->resize(1000, 700);
        main->show();
        QVERIFY(qxtest::makeActive(main.get()));
    }
    // Replaces a line edit's text as the user does: a click, select all, type.
    static void retype(QLineEdit *edit, const QString &text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        // Without the selection the typed text would be inserted into the old text at the clicked
        // place. An empty text would only select the old one, not remove it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    static bool clickListed(QListWidget *list, const QString &text)
    {
        // Matches the whole text, so "a" does not find a longer column name. Returns false when
        // nothing is found; among duplicates the first is clicked.
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        return !found.isEmpty() && qxtest::clickItem(list, found.first());
    }
    // The window's compile button, clicked; the script window closes by
    // itself once every statement ran.
    static void clickCompile(TqxDefineForm *w)
    {
        // widgetForAction gives null when the action is not on the toolbar. Clicking the real
        // button, and not triggering the action, also covers its enabled state.
        QWidget *button = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // Objects given to deleteLater are otherwise deleted only once control is back in the
        // event loop. Delivering those events here lets a closed script window disappear before
        // the check that none is left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
    }
    static void clickTab(TqxDefineForm *w, QWidget *page)
    {
        QTabBar *bar = w->pagObject->tabBar();
        // The tab is found from its page, so the helper does not depend on the order of the tabs.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pagObject->indexOf(page)).center());
        QCOMPARE(w->pagObject->currentWidget(), page);
    }
    static void done(TqxDefineForm *w)
    {
        // The modified mark is cleared before the close, so the window does not go down with
        // changes pending. The delivered deletions may destroy w, so callers must not touch it
        // afterwards.
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        // The macro may end the set-up early; main and session are then still null, and
        // cleanupTestCase copes with that. The editors are registered before the logon because
        // tests later open windows through the session.
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        RegisterKeyedEditors();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("twinix"));
        // The columns lead, trail and other each exist in one table, so a column list shows which
        // table it was read from. ck8 exists twice with different conditions for the same purpose.
        // src has no blanks in its name and serves as the table that gets the foreign keys.
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA s8; CREATE SCHEMA \" s8\";"
            "CREATE TABLE s8.\" t8\" (a int, lead int);"
            "CREATE TABLE s8.t8 (a int);"
            "CREATE TABLE s8.\"t8 \" (a int, trail int);"
            "CREATE TABLE \" s8\".t8 (a int, other int);"
            "CREATE TABLE s8.src (a int);"
            "ALTER TABLE s8.\" t8\" ADD CONSTRAINT uk_lead UNIQUE (a);"
            "ALTER TABLE s8.t8 ADD CONSTRAINT uk_plain UNIQUE (a);"
            "ALTER TABLE s8.\"t8 \" ADD CONSTRAINT uk_trail UNIQUE (a);"
            "CREATE INDEX ix_lead ON s8.\" t8\" (a) WHERE a > 0;"
            "CREATE INDEX ix_trail ON s8.\"t8 \" (a) WHERE a > 0;"
            "CREATE INDEX ix_plain ON s8.t8 (a) WHERE a > 0;"
            "CREATE INDEX \" ix8\" ON s8.\" t8\" (lead);"
            "CREATE INDEX ix8 ON s8.t8 (a);"
            "ALTER TABLE s8.\" t8\" ADD CONSTRAINT ck8 CHECK (a > 0);"
            "ALTER TABLE s8.t8 ADD CONSTRAINT ck8 CHECK (a <> 0);"));
        main = std::make_unique<TfrmMain>();
        session = qxtest::logon(main.get(), db);
    }
    void cleanupTestCase()
    {
        // The session is closed while the main form it was opened from still exists.
        if (session)
            qxtest::closeSession(session);
        main.reset();
    }
    void init()
    {
        // Runs before each data row as well as each plain test. clickCompile relies on CloseDDL,
        // since it expects no script window to remain. Clearing the responder keeps one test's
        // dialog answers out of the next.
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxui::Dialogs::setResponder(nullptr);
    }

    // A new index on the table picked from the list lands on exactly that
    // table: the list shows the twins apart, the column list is the picked
    // table's, and the twin gets no index.
    void newIndexOnPickedTable_data()
    {
        // The Shown columns hold the text as the boxes display it, quoted when there are edge
        // blanks; schema and table hold the raw catalog names. The table \" t8\" in a list is thus
        // " t8" in pg_class.
        QTest::addColumn<QString>("schemaShown");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("tableShown");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("ownColumn");
        QTest::addColumn<QString>("index");
        QTest::newRow("leading blank") << "s8" << "s8" << "\" t8\"" << " t8" << "lead" << "nx_lead";
        QTest::newRow("trailing blank") << "s8" << "s8" << "\"t8 \"" << "t8 " << "trail" << "nx_trail";
        QTest::newRow("schema with a blank") << "\" s8\"" << " s8" << "t8" << "t8" << "other" << "nx_other";
    }
    void newIndexOnPickedTable()
    {
        QFETCH(QString, schemaShown);
        QFETCH(QString, schema);
        QFETCH(QString, tableShown);
        QFETCH(QString, table);
        QFETCH(QString, ownColumn);
        QFETCH(QString, index);
        // Taken before the window opens. The twin is s8.t8 in each row, also in the third, where
        // the picked table has the same name but lies in schema " s8".
        const QString twin = indexesOf(QStringLiteral("s8"), QStringLiteral("t8"));
        showMain();
        // The empty index name asks for a new index. The window starts in s8, so the third row
        // really has to change the schema.
        TfrmIndex *w = TfrmIndex::Create(session, QStringLiteral("s8"), QString(), omDefine, QString());
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(qxtest::pickShown(w->cmbSchema, schemaShown));
        // Checked for s8 alone, as schema " s8" holds just one table. The expected order is that
        // of the raw names; sorted by the quoted text, "t8 " would come second, before src.
        if (schema == QLatin1String("s8"))
            QCOMPARE(qxtest::shownEntries(w->cmbTableName),
                     (QStringList{"\" t8\"", "src", "t8", "\"t8 \""}));
        QVERIFY(qxtest::pickShown(w->cmbTableName, tableShown));
        QVERIFY2(w->lstTabCol->findItems(ownColumn, Qt::MatchExactly).size() == 1,
                 qPrintable(QStringLiteral("the columns of another table are listed")));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTest::keyClicks(w->txtName, index);
        // Column a exists in all these tables, so the statement would succeed on the wrong one
        // too. That is why the catalog is asked for the index's table below.
        QVERIFY(clickListed(w->lstTabCol, QStringLiteral("a")));
        QTest::mouseClick(w->btnIns, Qt::LeftButton);
        clickCompile(w);
        QCOMPARE(tableOf(schema, index), QLatin1Char('[') + table + QLatin1Char(']'));
        QCOMPARE(indexesOf(QStringLiteral("s8"), QStringLiteral("t8")), twin);
        // After the compile the window must have changed from a new index to an existing one and
        // still show the picked table.
        QVERIFY(!w->IsNew());
        QCOMPARE(qxtest::shownText(w->cmbTableName), tableShown);
        done(w);
    }

    // An existing index of a table with blanks in its name: compiled
    // unchanged nothing is sent; a new condition drops it and creates it
    // again on the same table, and the twin's indexes stay as they were.
    void existingIndexStaysOnItsTable_data()
    {
        // One index per row, because the test changes it for good: it expects the condition a > 0
        // at the start and leaves a > 1.
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("table");
        QTest::newRow("leading blank") << "ix_lead" << " t8";
        QTest::newRow("trailing blank") << "ix_trail" << "t8 ";
    }
    void existingIndexStaysOnItsTable()
    {
        QFETCH(QString, index);
        QFETCH(QString, table);
        const QString s8 = QStringLiteral("s8");
        // The oid identifies the table itself, so the later comparison does not rest on a name
        // that could be read without its blanks.
        const QString tableOid = outside(QStringLiteral("SELECT %1").arg(relation(s8, table)));
        const QString twin = indexesOf(s8, QStringLiteral("t8"));
        showMain();
        TfrmIndex *w = TfrmIndex::Create(session, s8, index, omDefine, QString());
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(qxtest::shownText(w->cmbTableName), ShownName(table));
        // The server writes the condition back with parentheses: a > 0 in CREATE INDEX becomes (a
        // > 0).
        QCOMPARE(w->txtWhere->text(), QStringLiteral("(a > 0)"));
        {
            // the condition typed again as it was: nothing to do
            qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_Return)});
            // keys is created before the click because the message appears, and has to be
            // answered, while the compile is still running.
            retype(w->txtWhere, QStringLiteral("(a > 0)"));
            clickCompile(w);
            // The expected text says that no change was found. Comparing the whole list also makes
            // a further dialog a failure.
            QCOMPARE(keys.texts, QStringList{QStringLiteral("変更箇所が見つかりませんでした。")});
        }
        QCOMPARE(tableOf(s8, index), QLatin1Char('[') + table + QLatin1Char(']'));
        retype(w->txtWhere, QStringLiteral("a > 1"));
        clickCompile(w);
        QCOMPARE(tableOf(s8, index), QLatin1Char('[') + table + QLatin1Char(']'));
        // The index is looked up by name again, since creating it anew gives it a new oid, while
        // its table must keep the one recorded above.
        QCOMPARE(outside(QStringLiteral("SELECT indrelid FROM pg_index WHERE indexrelid = %1").arg(relation(s8, index))),
                 tableOid);
        QVERIFY2(outside(QStringLiteral("SELECT pg_get_indexdef(%1)").arg(relation(s8, index)))
                     .endsWith(QStringLiteral("WHERE (a > 1)")),
                 "the new condition");
        QCOMPARE(indexesOf(s8, QStringLiteral("t8")), twin);
        done(w);
    }

    // A new foreign key references the table picked from the list; the
    // index list offers that table's indexes, not the twin's, and no key
    // references the twin.
    void foreignKeyReferencesPickedTable_data()
    {
        QTest::addColumn<QString>("tableShown");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("leading blank") << "\" t8\"" << " t8" << "uk_lead" << "fk_lead";
        QTest::newRow("trailing blank") << "\"t8 \"" << "t8 " << "uk_trail" << "fk_trail";
    }
    void foreignKeyReferencesPickedTable()
    {
        QFETCH(QString, tableShown);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, name);
        const QString s8 = QStringLiteral("s8");
        showMain();
        // An empty constraint name with table src asks for a new constraint on src.
        TfrmConst *w = TfrmConst::Create(session, s8, QString(), QStringLiteral("src"));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(qxtest::pickShown(w->cmbConstType, QStringLiteral("FOREIGN KEY")));
        QVERIFY(qxtest::pickShown(w->cmbRefSchema, s8));
        QCOMPARE(qxtest::shownEntries(w->cmbRefTable), (QStringList{"\" t8\"", "src", "t8", "\"t8 \""}));
        QVERIFY(qxtest::pickShown(w->cmbRefTable, tableShown));
        const QStringList keys = qxtest::shownEntries(w->cmbRefIndex);
        // uk_plain belongs to s8.t8, so finding it here would mean the list was filled for the
        // twin.
        QVERIFY2(keys.contains(key) && !keys.contains(QStringLiteral("uk_plain")), qPrintable(keys.join(QLatin1Char(' '))));
        QVERIFY(qxtest::pickShown(w->cmbRefIndex, key));
        // The referenced key's column must already be in the grid before anything is typed.
        QCOMPARE(w->grdForeign->Cells(0, 1), QStringLiteral("a"));
        {
            // the table's column, typed into the key grid (the list
            // completes it); the compile takes what the cell's editor holds
            TqxStringGrid *g = w->grdForeign;
            // Grid coordinates count the fixed rows and columns, the model's do not. With one
            // fixed row, for example, grid row 1 is model row 0.
            QVERIFY(qxtest::clickCell(g, g->model()->index(1 - g->FixedRows(), 1 - g->FixedCols())));
            QVERIFY(g->EditorMode());
            QTest::keyClicks(g->InplaceEditor(), QStringLiteral("a"));
            QCOMPARE(g->InplaceEditor()->text(), QStringLiteral("a"));
            QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        }
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTest::keyClicks(w->txtName, name);
        clickCompile(w);
        // confrelid is the referenced table. For the first row the whole value is [ t8] FOREIGN
        // KEY (a) REFERENCES s8.\" t8\"(a): the raw name in brackets, then the server's own quoted
        // form.
        QCOMPARE(outside(QStringLiteral("SELECT '[' || r.relname || '] ' || pg_get_constraintdef(c.oid) "
                                        "FROM pg_constraint c JOIN pg_class r ON r.oid = c.confrelid "
                                        "WHERE c.conname = '%1'").arg(name)),
                 QStringLiteral("[%1] FOREIGN KEY (a) REFERENCES s8.\"%1\"(a)").arg(table));
        QCOMPARE(outside(QStringLiteral("SELECT count(*) FROM pg_constraint WHERE confrelid = %1")
                             .arg(relation(s8, QStringLiteral("t8")))),
                 QStringLiteral("0"));
        done(w);
    }

    // Windows of twins are windows of their own, each with a caption of
    // its own and the object it was opened for: a constraint of the same
    // name on " t8" and on t8, indexes " ix8" and ix8, tables " t8",
    // "t8 " and t8.
    void twinsCaptionedApart()
    {
        const QString s8 = QStringLiteral("s8");
        showMain();
        TfrmConst *lead = TfrmConst::Create(session, s8, QStringLiteral("ck8"), QStringLiteral(" t8"));
        QVERIFY(lead);
        TfrmConst *plain = nullptr;
        // An abort leaves plain null, so the check below fails with its message instead of the
        // exception ending the test. lead has to stay open meanwhile, or two different pointers
        // would prove nothing.
        try {
            plain = TfrmConst::Create(session, s8, QStringLiteral("ck8"), QStringLiteral("t8"));
        } catch (const qxui::EAbort &) {
        }
        QVERIFY2(plain && plain != lead, "the twin's window stands in for the one asked for");
        QVERIFY2(lead->windowTitle().startsWith(QStringLiteral("CONSTRAINT - s8.\" t8\".ck8 @ ")),
                 qPrintable(lead->windowTitle()));
        QVERIFY2(plain->windowTitle().startsWith(QStringLiteral("CONSTRAINT - s8.t8.ck8 @ ")),
                 qPrintable(plain->windowTitle()));
        // The constraints share the name ck8, so only their conditions show which one each window
        // loaded.
        QCOMPARE(lead->txtCheck->text(), QStringLiteral("(a > 0)"));
        QCOMPARE(plain->txtCheck->text(), QStringLiteral("(a <> 0)"));
        done(lead);
        done(plain);

        TfrmIndex *ixLead = TfrmIndex::Create(session, s8, QStringLiteral(" ix8"), omDefine, QString());
        QVERIFY(ixLead);
        TfrmIndex *ixPlain = nullptr;
        try {
            ixPlain = TfrmIndex::Create(session, s8, QStringLiteral("ix8"), omDefine, QString());
        } catch (const qxui::EAbort &) {
        }
        QVERIFY2(ixPlain && ixPlain != ixLead, "the twin's window stands in for the one asked for");
        QVERIFY2(ixLead->windowTitle().startsWith(QStringLiteral("INDEX - s8.\" ix8\" @ ")), qPrintable(ixLead->windowTitle()));
        QVERIFY2(ixPlain->windowTitle().startsWith(QStringLiteral("INDEX - s8.ix8 @ ")), qPrintable(ixPlain->windowTitle()));
        QCOMPARE(qxtest::shownText(ixLead->cmbTableName), QStringLiteral("\" t8\""));
        // \" ix8\" is on column lead, which t8 does not have, so this also shows that the index
        // was read from the right table.
        QCOMPARE(qxdef_keys(ixLead), QStringList{"lead"});
        QCOMPARE(qxtest::shownText(ixPlain->cmbTableName), QStringLiteral("t8"));
        done(ixLead);
        done(ixPlain);

        QStringList captions;
        QList<TqxDefineForm *> tables;
        for (const QString &name : {QStringLiteral(" t8"), QStringLiteral("t8 "), QStringLiteral("t8")}) {
            // The three windows stay open together until the captions are compared, so contains
            // can notice one being handed out twice. The cast gives null for a window of another
            // class.
            auto *t = qobject_cast<TfrmTable *>(
                session->OpenObject(ObjectKind::Table, s8, name, omDefine, false, 0, 0, QString()));
            QVERIFY2(t && !tables.contains(t), qPrintable(name));
            tables << t;
            // Keeps the part before " @ ", for example TABLE - s8.\" t8\", so what follows the
            // separator does not matter.
            captions << t->windowTitle().section(QStringLiteral(" @ "), 0, 0);
        }
        QCOMPARE(captions, (QStringList{"TABLE - s8.\" t8\"", "TABLE - s8.\"t8 \"", "TABLE - s8.t8"}));
        for (TqxDefineForm *t : tables)
            done(t);
    }

    // The table window's tablespace box shows tablespaces whose names
    // differ only in blanks apart; the one picked is where the table goes.
    void tableTablespacePickedWhole()
    {
        // Tablespaces belong to the whole server and not to one database, so the process id keeps
        // simultaneous runs from using the same names.
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const qxtest::Tablespace plain(db, QStringLiteral("tsix") + pid);
        const qxtest::Tablespace blank(db, QStringLiteral(" tsix") + pid);
        // Declared after the two tablespaces and so run before their destructors, also when a
        // check returns early. The table has to leave first, as the server refuses to drop a
        // tablespace in use. Exceptions are caught because one escaping from a destructor would
        // end the program.
        const auto back = qScopeGuard([this] {
            try {
                qxtest::execOn(db, QStringLiteral("ALTER TABLE s8.\" t8\" SET TABLESPACE pg_default"));
            } catch (const std::exception &e) {
                qWarning("cleanup: %s", e.what());
            }
        });
        qxtest::execOn(db, QStringLiteral("ALTER TABLE s8.\" t8\" SET TABLESPACE ") + blank.quoted());
        // reltablespace is 0 for a table in the database's default tablespace, and the join then
        // finds no row. The test moves the table between two others, so a name is expected each
        // time.
        const QString where = QStringLiteral("SELECT '[' || t.spcname || ']' FROM pg_class c JOIN pg_tablespace t "
                                             "ON t.oid = c.reltablespace WHERE c.oid = %1")
                                  .arg(relation(QStringLiteral("s8"), QStringLiteral(" t8")));
        showMain();
        auto *w = qobject_cast<TfrmTable *>(
            session->OpenObject(ObjectKind::Table, QStringLiteral("s8"), QStringLiteral(" t8"), omDefine, false, 0, 0, QString()));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        clickTab(w, w->tabStorage);
        QCOMPARE(qxtest::shownText(w->fraStorage->cmbTBS), ShownName(blank.name()));
        // plain's name has no blanks at its edges and is shown as it is; the other one needs
        // ShownName.
        QVERIFY(qxtest::pickShown(w->fraStorage->cmbTBS, plain.name()));
        QVERIFY(qxtest::shownEntries(w->fraStorage->cmbTBS).contains(ShownName(blank.name())));
        clickCompile(w);
        QCOMPARE(outside(where), QLatin1Char('[') + plain.name() + QLatin1Char(']'));
        // The same window is used for the way back, so it must have taken the first move as its
        // new starting point for this to count as a change.
        QVERIFY(qxtest::pickShown(w->fraStorage->cmbTBS, ShownName(blank.name())));
        clickCompile(w);
        QCOMPARE(outside(where), QLatin1Char('[') + blank.name() + QLatin1Char(']'));
        done(w);
    }

private:
    // Follows the order of the list, so a comparison covers the sequence of the index's columns as
    // well as their names.
    static QStringList qxdef_keys(TfrmIndex *w)
    {
        QStringList out;
        for (int i = 0; i < w->lstIdxCol->count(); ++i)
            out << w->lstIdxCol->item(i)->text();
        return out;
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output is included below, after the
// definition; without it the meta-object that Qt Test uses to find the slots would be undefined.
QX_TEST_MAIN(TestTwinWindowsIx)
#include "tst_twinwindows_ix.moc"
