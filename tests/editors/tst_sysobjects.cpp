// Objects of the schemas the server keeps for itself (pg_catalog,
// information_schema, pg_toast) are shown and never changed: their
// definition windows take no change by key or click and run nothing, and
// their rows take no typed value on a data page in update mode. What the
// server received is read from its statement log, what it holds from a
// connection of the test's own. An ordinary table beside them stays
// editable. The object list's commands that act on a row without opening
// its window (drop, rename, paste into a schema) send nothing for a system
// object either, while an ordinary table still drops.
#include "qxtestpeer.h"

#include "core/editor/qxmemo.h"
#include "core/options/qxsub_option.h"
#include "core/qxsub.h"
#include "core/ui/qxstdctl.h"
#include "data/frame/rdata.h"
#include "data/grid/qxdbgrid.h"
#include "editors/ddlrun/fddlexec.h"
#include "editors/define/qxdefine.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxgrid.h"
#include "shell/objectops/objectops.h"
#include "sqltools/source/fsource.h"

#include <QRegularExpression>
#include <QToolBar>

namespace {

// What a definition window's row of the test touches, as the user would
// change the object there.
enum Probe {
    RequiredCell,   // the table's 必須 box of its second column: a click, then Space
    UniqueBox,      // the index's UNIQUE box: a click, then Space
    CommentLine,    // the comment line: letters typed
    SourceText,     // the source page's text: letters typed
    UsageBox,       // the schema's public USAGE box: a click, then Space
};

} // namespace

class TestSystemObjects : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;
    QStringList told;

    QString outside(const QString &sql) { return qxtest::peerValue(db, sql); }

    // The statements the server logged after `from` (a length of the log)
    // that change `schema`.`name`, or with no schema the schema `name`
    // (each name quoted or not): rows written, the object altered, dropped,
    // granted or commented on.
    static QStringList writesSince(int from, const QString &schema, const QString &name)
    {
        const QString object = schema.isEmpty()
            ? QStringLiteral("(?i:SCHEMA)\\s+\"?%1\"?(\\W|$)").arg(QRegularExpression::escape(name))
            : QStringLiteral("\"?%1\"?\\s*\\.\\s*\"?%2\"?(\\W|$)")
                  .arg(QRegularExpression::escape(schema), QRegularExpression::escape(name));
        const QRegularExpression names(object);
        const QRegularExpression writes(QStringLiteral("^(INSERT|UPDATE|DELETE|MERGE|ALTER|DROP|CREATE|COMMENT|GRANT|"
                                                       "REVOKE|TRUNCATE|COPY)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression statement(QStringLiteral("(?:statement|execute [^:]*):\\s*(.*)$"));
        QStringList found;
        for (const QString &line : qxtest::serverLog().mid(from).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = statement.match(line);
            if (!m.hasMatch())
                continue;
            const QString sql = m.captured(1).trimmed();
            if (writes.match(sql).hasMatch() && names.match(sql).hasMatch())
                found << sql;
        }
        return found;
    }
    // Every row of a relation as text, in one value: equal when nothing in
    // it changed.
    QString rowsOf(const QString &schema, const QString &name)
    {
        return outside(QStringLiteral("SELECT md5(coalesce(string_agg(x::text, '|' ORDER BY x::text), '')) FROM %1.%2 x")
                           .arg(schema, name));
    }
    QString toastOfBig()
    {
        return outside(QStringLiteral("SELECT t.relname FROM pg_class c JOIN pg_class t ON t.oid = c.reltoastrelid "
                                      "WHERE c.oid = 'app.big'::regclass"));
    }
    static QAction *action(QWidget *w, const char *name)
    {
        return w->findChild<QAction *>(QLatin1String(name));
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmTable::Register();
        RegisterKeyedEditors();
        RegisterViewSeqSchemaWindows();
        TfrmSource::Register();
        objops::RegisterObjectOperations();
        db = qxtest::createDatabase(QStringLiteral("sysobj"));
        // every statement of the program's session reaches the log
        qxtest::execOn(db, QStringLiteral(
            "ALTER DATABASE \"%1\" SET log_statement = 'all';"
            "CREATE SCHEMA app;"
            "CREATE TABLE app.items (id int PRIMARY KEY, name text, note text);"
            "INSERT INTO app.items VALUES (1, 'a', 'x'), (2, 'b', 'y');"
            "COMMENT ON TABLE app.items IS 'items';"
            // a value kept out of line, in the table's TOAST table
            "CREATE TABLE app.big (id int PRIMARY KEY, t text);"
            "ALTER TABLE app.big ALTER COLUMN t SET STORAGE EXTERNAL;"
            "INSERT INTO app.big VALUES (1, repeat('z', 20000));"
            "CREATE TABLE app.gone (id int);").arg(db));
        // the tree shows an ordinary schema and a system one, the database
        // node listing the objects of both
        QVERIFY(qxtest::setObjectTree(db, 0, QStringLiteral("app\ninformation_schema\n")));
        qxOption.ShowLevel0 = true;
        main = std::make_unique<TfrmMain>();
        session = qxtest::logon(main.get(), db);
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanupTestCase() { main.reset(); }
    void init()
    {
        told.clear();
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxui::Dialogs::setResponder([this](const qxui::DialogRequest &r) {
            told << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
    }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // A definition window of a system object shows it with nothing to
    // change: what the user touches stays as loaded, 作成 and 削除 are off
    // and Alt+C, Alt+D run nothing; the server gets no statement for it and
    // the object stands as it was. An ordinary table's 必須 box, touched
    // the same way, makes a change to compile.
    void definitionWindows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("probe");
        QTest::addColumn<bool>("editable");
        // what the server holds of the object, read before and after
        QTest::addColumn<QString>("state");
        QTest::newRow("system catalog table") << int(ObjectKind::Table) << "pg_catalog" << "pg_class"
            << int(RequiredCell) << false
            << "SELECT string_agg(attname || attnotnull, ',' ORDER BY attnum) FROM pg_attribute "
               "WHERE attrelid = 'pg_catalog.pg_class'::regclass AND attnum > 0";
        QTest::newRow("system index") << int(ObjectKind::Index) << "pg_catalog" << "pg_class_oid_index"
            << int(UniqueBox) << false << "SELECT pg_get_indexdef('pg_catalog.pg_class_oid_index'::regclass)";
        QTest::newRow("information_schema view") << int(ObjectKind::View) << "information_schema" << "tables"
            << int(CommentLine) << false
            << "SELECT coalesce(obj_description('information_schema.tables'::regclass), '-') "
               "|| md5(pg_get_viewdef('information_schema.tables'::regclass))";
        QTest::newRow("system schema") << int(ObjectKind::Schema) << QString() << "pg_catalog" << int(UsageBox)
            << false << "SELECT nspacl::text FROM pg_namespace WHERE nspname = 'pg_catalog'";
        QTest::newRow("system function") << int(ObjectKind::Function) << "pg_catalog" << "now" << int(SourceText)
            << false << "SELECT md5(pg_get_functiondef('pg_catalog.now()'::regprocedure))";
        QTest::newRow("ordinary table") << int(ObjectKind::Table) << "app" << "items" << int(RequiredCell) << true
            << "SELECT string_agg(attname || attnotnull, ',' ORDER BY attnum) FROM pg_attribute "
               "WHERE attrelid = 'app.items'::regclass AND attnum > 0";
    }
    void definitionWindows()
    {
        QFETCH(int, kind);
        QFETCH(QString, schema);
        QFETCH(QString, name);
        QFETCH(int, probe);
        QFETCH(bool, editable);
        QFETCH(QString, state);
        const QString before = outside(state);
        const int logFrom = int(qxtest::serverLog().size());
        const quint32 oid = kind == ObjectKind::Function
            ? outside(QStringLiteral("SELECT 'pg_catalog.now()'::regprocedure::oid")).toUInt()
            : 0;
        auto *w = qobject_cast<TqxForm *>(session->OpenObject(ObjectKind::Code(kind), schema, name,
                                                               kind == ObjectKind::Function ? omSource : omDefine,
                                                               false, 0, oid, QString()));
        QVERIFY(w);
        QVERIFY(qxtest::makeActive(w));
        QVERIFY(told.isEmpty());

        switch (Probe(probe)) {
        case RequiredCell: {
            auto *t = qobject_cast<TfrmTable *>(w);
            TqxStringGrid *g = t->grdColumn;
            // relname NOT NULL; the ordinary table's name nullable
            const QModelIndex required = g->model()->index(2 - g->FixedRows(), 4 - g->FixedCols());
            const QString loaded = g->Cells(4, 2);
            QCOMPARE(loaded, editable ? QString() : QStringLiteral("1"));
            // the click ticks an ordinary table's box, Space unticks it
            QVERIFY(qxtest::clickCell(g, required));
            QCOMPARE(g->Cells(4, 2), editable ? QStringLiteral("1") : loaded);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QCOMPARE(g->Cells(4, 2), loaded);
            break;
        }
        case UniqueBox:
        case UsageBox: {
            QCheckBox *box = w->findChild<TqxCheckBox *>(probe == UniqueBox ? QStringLiteral("chkUnique")
                                                                            : QStringLiteral("chkUsage"));
            QVERIFY(box && box->isChecked());
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            QVERIFY(box->isChecked());
            box->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QVERIFY(box->isChecked());
            break;
        }
        case CommentLine: {
            auto *comment = w->findChild<TqxStrEdit *>(QStringLiteral("txtComment"));
            QVERIFY(comment);
            const QString loaded = comment->text();
            QTest::mouseClick(comment, Qt::LeftButton);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
            QCOMPARE(comment->text(), loaded);
            break;
        }
        case SourceText: {
            auto *source = w->findChild<TqxMemo *>(QStringLiteral("txtSource"));
            QVERIFY(source);
            const QString loaded = source->text();
            source->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
            QCOMPARE(source->text(), loaded);
            break;
        }
        }

        QAction *compile = action(w, "actCompile");
        QAction *drop = action(w, "actDelete");
        QVERIFY(compile && drop);
        QCOMPARE(w->Modified(), editable);
        QCOMPARE(compile->isEnabled(), editable);
        QCOMPARE(drop->isEnabled(), editable);
        if (!editable) {
            for (const Qt::Key key : {Qt::Key_C, Qt::Key_D})
                QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!TfrmDDLExec::Current());
            QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
            const QStringList sent = writesSince(logFrom, schema, name);
            QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char('\n'))));
            // closing asks nothing of a window that may change nothing
            QVERIFY(w->close());
            QVERIFY(told.isEmpty());
        } else {
            qxtest::discardWindow(w);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(outside(state), before);
    }

    // On the data page in update mode a value typed into a row of a system
    // table and Down write nothing: the grid says why, no statement reaches
    // the server and the rows stay as they were. An ordinary table's row
    // takes the value.
    void dataPages_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("editable");
        QTest::newRow("pg_description") << "pg_catalog" << "pg_description" << 3 << false;
        QTest::newRow("TOAST table") << "pg_toast" << QString() << 1 << false;
        QTest::newRow("ordinary table") << "app" << "items" << 1 << true;
    }
    void dataPages()
    {
        QFETCH(QString, schema);
        QFETCH(QString, name);
        QFETCH(int, column);
        QFETCH(bool, editable);
        if (name.isEmpty())
            name = toastOfBig();
        qxOption.UpdateMode = true;
        const QString before = rowsOf(schema, name);
        const int logFrom = int(qxtest::serverLog().size());
        auto *w = static_cast<TfrmTable *>(session->OpenObject(ObjectKind::Table, schema, name, omData, false, 0, 0,
                                                               QString()));
        QVERIFY(w);
        QCOMPARE(w->pagObject->currentWidget(), w->tabData);
        TfraData *frame = w->fraData;
        QTRY_VERIFY_WITH_TIMEOUT(frame->Active() && frame->Model()->rowCount() > 0, 10000);
        QVERIFY(frame->btnUpdate->isChecked());
        TqxDBGridV *g = frame->grdData1;
        QVERIFY(qxtest::clickCell(g, frame->Model()->index(0, column)));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList sent = writesSince(logFrom, schema, name);
        if (editable) {
            QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
            QCOMPARE(sent.size(), 1);
            QVERIFY(sent.first().startsWith(QLatin1String("UPDATE")));
            QVERIFY(rowsOf(schema, name) != before);
        } else {
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().contains(schema), qPrintable(told.first()));
            QCOMPARE(frame->Model()->State(), TDataSetState::dsBrowse);
            QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char('\n'))));
            QCOMPARE(rowsOf(schema, name), before);
        }
        qxtest::discardWindow(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Rows of the object list clicked (the others with Ctrl) and a key
    // pressed on the list. A selection of system objects alone takes no
    // Del or F2: nothing is asked, edited or sent. A selection mixing an
    // ordinary table with a system one is refused whole, in one message
    // naming the system object: the ordinary table is not dropped either.
    // An ordinary table alone drops as before.
    void listCommands_data()
    {
        QTest::addColumn<QString>("logonSchema");
        QTest::addColumn<QStringList>("node");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("key");
        // what the one message must name; none: no message but the
        // confirmation of an ordinary drop
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("after");   // empty: as before
        const QString views = QStringLiteral(
            "SELECT count(*) FROM pg_views WHERE schemaname = 'information_schema' AND viewname = 'tables'");
        const QString tables = QStringLiteral(
            "SELECT string_agg(schemaname || '.' || tablename, ',' ORDER BY tablename) FROM pg_tables "
            "WHERE (schemaname, tablename) IN (('app', 'items'), ('information_schema', 'sql_features'))");
        QTest::newRow("system view, Del") << "public" << QStringList{"information_schema", "VIEW"}
                                          << QStringList{"tables"} << int(Qt::Key_Delete) << QString() << views
                                          << QString();
        QTest::newRow("system view, F2 in a session of its schema")
            << "information_schema" << QStringList{"information_schema", "VIEW"} << QStringList{"tables"}
            << int(Qt::Key_F2) << QString() << views << QString();
        QTest::newRow("ordinary and system tables, Del")
            << "public" << QStringList{} << QStringList{"items", "sql_features"} << int(Qt::Key_Delete)
            << "information_schema.sql_features" << tables << QString();
        QTest::newRow("ordinary table, Del") << "public" << QStringList{"app", "TABLE"} << QStringList{"gone"}
                                             << int(Qt::Key_Delete) << QString()
                                             << "SELECT to_regclass('app.gone') IS NOT NULL" << "f";
    }
    void listCommands()
    {
        QFETCH(QString, logonSchema);
        QFETCH(QStringList, node);
        QFETCH(QStringList, rows);
        QFETCH(int, key);
        QFETCH(QString, refused);
        QFETCH(QString, state);
        QFETCH(QString, after);
        const QString before = outside(state);
        const int logFrom = int(qxtest::serverLog().size());
        const qxtest::ServerParams p = qxtest::server();
        auto *s = logonSchema == QLatin1String("public")
            ? session
            : new TfrmObject(main.get(), p.host, p.port, db, logonSchema, p.user, p.password);
        s->show();
        QVERIFY(qxtest::makeActive(s));
        qxtest::showNode(s, node);
        for (int i = 0; i < rows.size(); ++i) {
            TqxListItem *row = qxtest::listRow(s, rows.at(i));
            QVERIFY2(row, qPrintable(rows.at(i)));
            QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(row->Index(), 0),
                                      i == 0 ? Qt::NoModifier : Qt::ControlModifier));
        }
        QCOMPARE(s->lstObject->SelCount(), rows.size());
        QTest::keyClick(s->lstObject, Qt::Key(key));
        if (key == Qt::Key_F2) {
            QVERIFY(!s->lstObject->IsEditing());
            // what would have been the new name, typed and entered
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (after.isEmpty()) {
            if (refused.isEmpty()) {
                QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
            } else {
                QCOMPARE(told.size(), 1);
                QVERIFY2(told.first().contains(refused), qPrintable(told.first()));
            }
            QStringList sent;
            for (const QString &r : rows)
                sent << writesSince(logFrom, r == QLatin1String("items") ? QStringLiteral("app")
                                                                          : QStringLiteral("information_schema"), r);
            QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char('\n'))));
            QCOMPARE(outside(state), before);
        } else {
            QCOMPARE(outside(state), after);
        }
        if (s != session)
            qxtest::closeSession(s);
    }

    // An object copied from the list and Ctrl+V with a system schema's node
    // chosen in the tree: the paste is refused in one message naming the
    // schema, and nothing is made there.
    void pasteIntoSystemSchema()
    {
        const QString made = QStringLiteral(
            "SELECT count(*) FROM pg_class WHERE relnamespace = 'information_schema'::regnamespace "
            "AND relname LIKE 'items%'");
        session->show();
        QVERIFY(qxtest::makeActive(session));
        qxtest::showNode(session, {QStringLiteral("app"), QStringLiteral("TABLE")});
        TqxListItem *row = qxtest::listRow(session, QStringLiteral("items"));
        QVERIFY(row);
        QVERIFY(qxtest::clickCell(session->lstObject, session->lstObject->model()->index(row->Index(), 0)));
        QTest::keyClick(session->lstObject, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(objops::HasCopyBuffer());
        qxtest::showNode(session, {QStringLiteral("information_schema")});
        const int logFrom = int(qxtest::serverLog().size());
        session->lstObject->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(session->lstObject), 2000);
        QTest::keyClick(session->lstObject, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QLatin1String("information_schema")), qPrintable(told.first()));
        const QStringList sent = writesSince(logFrom, QStringLiteral("information_schema"), QStringLiteral("items"));
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char('\n'))));
        QCOMPARE(outside(made), QStringLiteral("0"));
        objops::ClearCopyBuffer();
    }
};

QX_TEST_MAIN(TestSystemObjects)
#include "tst_sysobjects.moc"
