#include "qxgridinput.h"
#include "qxtestpeer.h"
#include "qxclick.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/table/ftable.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_optrec.h"

#include <QToolBar>

#include <memory>

// The type cell of the table window's column grid: the type-ahead offers
// the first listed type that starts with the typed text ("int" offers
// int2vector, "int4" int4multirange, "timestamp" timestamp(6) with time
// zone), but where what the user typed and left with Enter or Tab is a type
// the server reads, that is the column's type on the server; only a text
// that is no type ("tex", "character v") takes the proposal.
class TestTableType : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;
    int tables = 0;

    enum { colName = 1, colType = 2, colLength = 3 };

    QString outside(const QString &sql) { return qxtest::peerValue(db, sql); }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("tbltype"));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA app"));
        // a type of the user's own, found through the search path, that
        // the listed integer starts with (domains are not listed)
        qxtest::execOn(db, QStringLiteral("CREATE DOMAIN public.inte AS integer"));
        main = std::make_unique<TfrmMain>();
        const qxtest::ServerParams p = qxtest::server();
        session = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanupTestCase()
    {
        main.reset();
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
    }
    void init()
    {
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxui::Dialogs::setResponder([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
    }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // A new table with one column: its type typed key by key into the type
    // cell and left with `key`, the table compiled with the window's button.
    void typedTypeIsTheColumnsType_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("cell");     // the type cell after the key
        QTest::addColumn<QString>("onServer"); // format_type of the column
        const int enter = Qt::Key_Return, tab = Qt::Key_Tab;
        QTest::newRow("int4 enter") << "int4" << enter << "int4" << "integer";
        QTest::newRow("int4 tab") << "int4" << tab << "int4" << "integer";
        QTest::newRow("int8 enter") << "int8" << enter << "int8" << "bigint";
        QTest::newRow("int8 tab") << "int8" << tab << "int8" << "bigint";
        QTest::newRow("int enter") << "int" << enter << "int" << "integer";
        QTest::newRow("int tab") << "int" << tab << "int" << "integer";
        QTest::newRow("upper case kept") << "INT4" << enter << "INT4" << "integer";
        QTest::newRow("varchar(10) enter") << "varchar(10)" << enter << "varchar(10)" << "character varying(10)";
        QTest::newRow("varchar(10) tab") << "varchar(10)" << tab << "varchar(10)" << "character varying(10)";
        QTest::newRow("numeric(10,2) enter") << "numeric(10,2)" << enter << "numeric(10,2)" << "numeric(10,2)";
        QTest::newRow("numeric(10,2) tab") << "numeric(10,2)" << tab << "numeric(10,2)" << "numeric(10,2)";
        QTest::newRow("timestamptz enter") << "timestamptz" << enter << "timestamptz" << "timestamp with time zone";
        QTest::newRow("timestamptz tab") << "timestamptz" << tab << "timestamptz" << "timestamp with time zone";
        QTest::newRow("int2 enter") << "int2" << enter << "int2" << "smallint";
        QTest::newRow("timestamp enter") << "timestamp" << enter << "timestamp" << "timestamp without time zone";
        QTest::newRow("timestamp tab") << "timestamp" << tab << "timestamp" << "timestamp without time zone";
        QTest::newRow("time enter") << "time" << enter << "time" << "time without time zone";
        QTest::newRow("bool enter") << "bool" << enter << "bool" << "boolean";
        // the one-byte "char" is listed as char; typed bare it is character(1)
        QTest::newRow("own type enter") << "inte" << enter << "inte" << "inte";
        QTest::newRow("own type tab") << "inte" << tab << "inte" << "inte";
        // no type on its own: the proposal is the type
        QTest::newRow("tex enter") << "tex" << enter << "text" << "text";
        QTest::newRow("character v tab") << "character v" << tab << "character varying" << "character varying";
        QTest::newRow("numer enter") << "numer" << enter << "numeric" << "numeric";
        QTest::newRow("double tab") << "double" << tab << "double precision" << "double precision";
        // the whole name typed is listed as it is
        QTest::newRow("integer typed whole") << "integer" << enter << "integer" << "integer";
        // Right over the proposal takes it
        QTest::newRow("proposal taken with Right") << "int4\x01" << enter << "int4multirange" << "int4multirange";
    }
    void typedTypeIsTheColumnsType()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, cell);
        QFETCH(QString, onServer);
        if (onServer.contains(QLatin1String("multirange")))
            QX_SKIP_BEFORE(140000, "a multirange type");
        const bool takeProposal = typed.endsWith(QChar(1));
        if (takeProposal)
            typed.chop(1);
        const QString table = QStringLiteral("typed%1").arg(++tables);
        TfrmTable *w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QTest::keyClicks(w->txtName, table);
        TqxStringGrid *g = w->grdColumn;
        qxtest::typeIntoCell(g, colName, 1, QStringLiteral("c"));
        if (takeProposal) {
            // typed key by key, the proposal left standing
            QVERIFY(qxtest::clickCell(g, g->model()->index(1 - g->FixedRows(), colType - g->FixedCols())));
            QTest::keyClicks(QApplication::focusWidget(), typed);
        } else {
            qxtest::typeIntoCell(g, colType, 1, typed, false);
        }
        TqxInplaceEditor *e = g->InplaceEditor();
        QVERIFY(e && e->isVisible());
        if (takeProposal)
            QTest::keyClick(e, Qt::Key_Right);
        QTest::keyClick(e, Qt::Key(key));
        QCOMPARE(g->Cells(colType, 1), cell);
        QVERIFY(g->Col() != colType);   // the key left the cell

        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ') "
                                        "FROM pg_attribute WHERE attrelid = 'app.%1'::regclass AND attnum > 0")
                             .arg(table)),
                 QStringLiteral("c ") + onServer);
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // int4 typed at a fast typist's pace into a new table's type cell,
    // while the window reads its type list for the first key: every key
    // reaches the cell in order, Enter takes what was typed, and the
    // server makes the column integer. Keys go to the grid the click made
    // current, or are queued for the window as the window system hands
    // them on (to whatever has the focus when each comes up).
    void typedAtTypistsPace_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<int>("gap");   // milliseconds between keys
        QTest::newRow("to the grid, no delay") << false << 0;
        QTest::newRow("to the grid, 4 ms") << false << 4;
        QTest::newRow("queued, all ahead") << true << 0;
        QTest::newRow("queued, 4 ms") << true << 4;
        QTest::newRow("queued, 15 ms") << true << 15;
    }
    void typedAtTypistsPace()
    {
        QFETCH(bool, queued);
        QFETCH(int, gap);
        const QString table = QStringLiteral("typed%1").arg(++tables);
        TfrmTable *w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QTest::keyClicks(w->txtName, table);
        TqxStringGrid *g = w->grdColumn;
        qxtest::typeIntoCell(g, colName, 1, QStringLiteral("c"));
        QVERIFY(qxtest::clickCell(g, g->model()->index(1 - g->FixedRows(), colType - g->FixedCols())));
        QTRY_VERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
        if (queued) {
            qxtest::typeQueued(g, QStringLiteral("int4\n"), gap);
        } else {
            QTest::keyClicks(g, QStringLiteral("int4"), Qt::NoModifier, gap);
            QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        }
        QTRY_VERIFY(g->Col() != colType);   // Enter left the cell
        QCOMPARE(g->Cells(colType, 1), QStringLiteral("int4"));
        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ') "
                                        "FROM pg_attribute WHERE attrelid = 'app.%1'::regclass AND attnum > 0")
                             .arg(table)),
                 QStringLiteral("c integer"));
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A row without a column name has a read-only type cell: keys typed
    // there, the type-ahead's proposal too, leave it empty.
    void typeCellOfUnnamedRowTakesNoKeys()
    {
        TfrmTable *w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        TqxStringGrid *g = w->grdColumn;
        QVERIFY(qxtest::clickCell(g, g->model()->index(1 - g->FixedRows(), colType - g->FixedCols())));
        TqxInplaceEditor *e = g->InplaceEditor();
        QTRY_VERIFY(e && e->isVisible() && e->hasFocus());
        QTest::keyClicks(e, QStringLiteral("int"));
        QCOMPARE(e->text(), QString());
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(g->Cells(colType, 1), QString());
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A length typed for varchar goes when the type becomes one that takes
    // none: the cell is emptied and the column is made without it.
    void lengthGoesWithTheTypeThatTookIt()
    {
        const QString table = QStringLiteral("typed%1").arg(++tables);
        TfrmTable *w = TfrmTable::Create(session, QStringLiteral("app"), QString(), omDefine, 0);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);
        QTest::keyClicks(w->txtName, table);
        TqxStringGrid *g = w->grdColumn;
        qxtest::typeIntoCell(g, colName, 1, QStringLiteral("c1"));
        qxtest::typeIntoCell(g, colType, 1, QStringLiteral("varchar"));
        qxtest::typeIntoCell(g, colLength, 1, QStringLiteral("10"));
        qxtest::typeIntoCell(g, colType, 1, QStringLiteral("text"));
        QCOMPARE(g->Cells(colLength, 1), QString());
        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(outside(QStringLiteral("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ') "
                                        "FROM pg_attribute WHERE attrelid = 'app.%1'::regclass AND attnum > 0")
                             .arg(table)),
                 QStringLiteral("c1 text"));
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QX_TEST_MAIN(TestTableType)
#include "tst_tabletype.moc"
