// Where the keys go once a window has opened from the object list, and once
// a run started in a window has ended.
//
// A window opened by a double click, by Enter or by the object menu has the
// focus on its first control: what the user types lands there and the
// window's Alt+letters reach the window, not the main window's menus.
//
// A compile (its script window closed by its key), a trigger's own run and
// a grant give the focus back to the control the user left: Down there
// moves in that control and leaves the main window's session box alone (on
// the box, Down switches the session). Each run's effect is read back from
// the server.
#include "qxtestpeer.h"
#include "qxclick.h"
#include "qxgridinput.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/objopsrun.h"
#include "editors/grant/fgrant.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "editors/trigger/ftrigger.h"
#include "editors/view/fview.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxgrid.h"
#include "shell/objectlist/fproject.h"
#include "shell/objectops/objectops.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_option.h"
#include "core/qxsub.h"
#include "platform/ui/qxdialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

// The control as the user names it: a grid's in-place editor by its grid,
// a part of a control by the control.
QString nameOf(QWidget *w)
{
    if (!w)
        return QStringLiteral("<no focus>");
    if (auto *e = qobject_cast<TqxInplaceEditor *>(w))
        return e->Grid()->objectName();
    for (QWidget *x = w; x; x = x->parentWidget()) {
        const QString n = x->objectName();
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")))
            return n;
        if (x->isWindow())
            break;
    }
    return QStringLiteral("<%1>").arg(QString::fromLatin1(w->metaObject()->className()));
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// Closes the script window by its key once its run has ended.
class RunWindowKeys : public QObject
{
public:
    RunWindowKeys()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            TfrmDDLExec *w = TfrmDDLExec::Current();
            if (!w || !w->EndProc() || w == m_closing)
                return;
            m_closing = w;
            ++closed;
            QTimer::singleShot(0, this, [w = QPointer<TfrmDDLExec>(w)] {
                if (w && qxtest::makeActive(w))
                    QTest::keyClick(focused() && w->isAncestorOf(focused()) ? focused() : w.data(), Qt::Key_X,
                                    Qt::AltModifier);
            });
        });
        m_timer.start(10);
    }
    int closed = 0;

private:
    QTimer m_timer;
    QPointer<TfrmDDLExec> m_closing;
};

} // namespace

class TestRunFocus : public QObject
{
    Q_OBJECT

    QString db;
    QString grantee;
    std::unique_ptr<TfrmMain> main;
    QPointer<TfrmObject> session;
    QPointer<TfrmObject> other;

    QString value(const QString &sql) { return qxtest::peerValue(db, sql); }

    // The row `name` of the node `node` clicked in the session's list.
    QModelIndex clickRow(const QStringList &node, const QString &name)
    {
        qxtest::showNode(session, node);
        TqxListItem *row = qxtest::listRow(session, name);
        if (!row) {
            qWarning("no row %s", qPrintable(name));
            return {};
        }
        const QModelIndex at = session->lstObject->model()->index(row->Index(), 0);
        if (!qxtest::clickCell(session->lstObject, at))
            return {};
        return at;
    }
    // The object `name` of `node` opened from the list the way `how` says;
    // `w` gets the window that came up.
    void openFromList(const QString &how, const QStringList &node, const QString &name, QPointer<QWidget> &w)
    {
        QWidget *before = main->mdiMain->activeSubWindow() ? main->mdiMain->activeSubWindow()->widget() : nullptr;
        const QModelIndex at = clickRow(node, name);
        QVERIFY(at.isValid());
        QTRY_COMPARE(focused(), static_cast<QWidget *>(session->lstObject));
        if (how == QLatin1String("double click"))
            QVERIFY(qxtest::doubleClickCell(session->lstObject, at));
        else if (how == QLatin1String("Enter"))
            QTest::keyClick(focused(), Qt::Key_Return);
        else {
            qxtest::chooseInListMenu(session, {session->actOpenDefine});
            // the menu gone, the main window is the active one again
            QVERIFY(qxtest::makeActive(main.get()));
        }
        QTRY_VERIFY(main->mdiMain->activeSubWindow() && main->mdiMain->activeSubWindow()->widget() != before
                    && main->mdiMain->activeSubWindow()->widget() != session);
        w = main->mdiMain->activeSubWindow()->widget();
    }
    // Down where the focus is: the session box does not move (it would
    // switch to the other session).
    void downKeepsTheSession()
    {
        const int at = main->cmbDBName->currentIndex();
        QVERIFY2(at >= 0 && at + 1 < main->cmbDBName->count(), "the session box could not move down");
        QTest::keyClick(focused(), Qt::Key_Down);
        QCOMPARE(main->cmbDBName->currentIndex(), at);
    }
    // A click on the window's tool button for `action`.
    static void clickTool(QWidget *w, QAction *action)
    {
        for (QToolBar *bar : w->findChildren<QToolBar *>())
            if (QWidget *b = bar->widgetForAction(action)) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        QFAIL("no button for the action");
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("runfocus"));
        grantee = db + QStringLiteral("_g");
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN;"
                                          "CREATE TABLE public.t (a int);"
                                          "CREATE TABLE public.o1 (a int); CREATE TABLE public.o2 (a int);"
                                          "CREATE VIEW public.ov AS SELECT 1 AS one;"
                                          "CREATE VIEW public.v AS SELECT 1 AS one;"
                                          "CREATE FUNCTION public.tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
                                          "CREATE TRIGGER tg BEFORE INSERT ON public.t FOR EACH ROW EXECUTE PROCEDURE public.tf();")
                               .arg(grantee));
        // the tree: schemas first, every schema shown
        QVERIFY(qxtest::setObjectTree(db));
        qxOption.TreeSort = 0;
        qxOption.ShowDDL = false;
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        // the session worked in comes first in the session box, another after it
        session = qxtest::logon(main.get(), db);
        other = qxtest::logon(main.get(), db);
        session->show();
        QVERIFY(qxtest::makeActive(session));
    }
    void cleanupTestCase()
    {
        main.reset();
        if (grantee.isEmpty())
            return;
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(grantee));
    }
    void init()
    {
        qxOption.CloseDDL = false;
        main->mdiMain->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(session->parentWidget()));
    }

    // The window that comes up has the keys: its first control has the
    // focus, what is typed lands there, and Alt+C is the window's
    // "作成(&C)", which runs what was typed (the script window closed by
    // its key).
    void openedWindowHasTheKeys_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("node");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("check");
        const QString columns = QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                               "WHERE attrelid = 'public.%1'::regclass AND attnum > 0 AND NOT attisdropped");
        QTest::newRow("table, double click") << "double click" << QStringList{"public", "TABLE"} << "o1" << "grdColumn"
                                             << columns.arg("o1");
        QTest::newRow("table, Enter") << "Enter" << QStringList{"public", "TABLE"} << "o2" << "grdColumn"
                                      << columns.arg("o2");
        QTest::newRow("view, object menu") << "menu" << QStringList{"public", "VIEW"} << "ov" << "txtComment"
                                           << "SELECT obj_description('public.ov'::regclass, 'pg_class')";
    }
    void openedWindowHasTheKeys()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, node);
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, check);
        QPointer<QWidget> w;
        openFromList(how, node, name, w);
        QVERIFY(w);
        const auto close = qScopeGuard([&w] { qxtest::discardWindow(w); });
        QTRY_VERIFY2(focused() && w->isAncestorOf(focused()), qPrintable(nameOf(focused())));
        QCOMPARE(nameOf(focused()), first);

        QTest::keyClicks(focused(), QStringLiteral("x"));
        if (first == QLatin1String("grdColumn"))
            QTest::keyClick(focused(), Qt::Key_Return);
        RunWindowKeys runKeys;
        QTest::keyClick(focused(), Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(runKeys.closed, 1);
        QTRY_VERIFY(!TfrmDDLExec::Current());
        QVERIFY(qxtest::makeActive(main.get()));
        QCOMPARE(value(check), QStringLiteral("x"));
        QTRY_COMPARE(nameOf(focused()), first);
    }

    // A change typed into a window and run by the window's key or button;
    // the run's end answered by keys. The focus is back on the control the
    // user left, and the server has the change.
    void focusComesBackAfterTheRun_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("left");
        QTest::newRow("table: a column added, Alt+C") << "table" << "grdColumn";
        QTest::newRow("view: a comment typed, 作成 clicked") << "view" << "txtComment";
        QTest::newRow("trigger: an argument typed, Alt+C") << "trigger" << "txtParam";
        QTest::newRow("grant: SELECT ticked, Alt+E") << "grant" << "chkGrant";
        QTest::newRow("paste: a table copied, Ctrl+V in the list") << "paste" << "lstObject";
    }
    void focusComesBackAfterTheRun()
    {
        QFETCH(QString, what);
        QFETCH(QString, left);
        RunWindowKeys runKeys;
        QPointer<QWidget> w;
        const auto close = qScopeGuard([&w] { qxtest::discardWindow(w); });
        QString check;
        QString expect;
        int runWindows = 1;
        if (what == QLatin1String("table")) {
            openFromList(QStringLiteral("Enter"), {"public", "TABLE"}, QStringLiteral("t"), w);
            QVERIFY(w);
            auto *table = qobject_cast<TfrmTable *>(w);
            QVERIFY(table);
            qxtest::typeIntoCell(table->grdColumn, 1, 2, QStringLiteral("b"));
            qxtest::typeIntoCell(table->grdColumn, 2, 2, QStringLiteral("int"));
            QTest::keyClick(focused(), Qt::Key_C, Qt::AltModifier);
            check = QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                   "WHERE attrelid = 'public.t'::regclass AND attnum > 0 AND NOT attisdropped");
            expect = QStringLiteral("a,b");
        } else if (what == QLatin1String("view")) {
            openFromList(QStringLiteral("double click"), {"public", "VIEW"}, QStringLiteral("v"), w);
            QVERIFY(w);
            auto *view = qobject_cast<TfrmView *>(w);
            QVERIFY(view);
            QTest::mouseClick(view->txtComment, Qt::LeftButton);
            QTRY_COMPARE(nameOf(focused()), QStringLiteral("txtComment"));
            QTest::keyClicks(focused(), QStringLiteral("vc"));
            clickTool(view, view->actCompile);
            check = QStringLiteral("SELECT obj_description('public.v'::regclass, 'pg_class')");
            expect = QStringLiteral("vc");
        } else if (what == QLatin1String("trigger")) {
            openFromList(QStringLiteral("Enter"), {"public", "TRIGGER"}, QStringLiteral("tg"), w);
            QVERIFY(w);
            auto *trigger = qobject_cast<TfrmTrigger *>(w);
            QVERIFY(trigger);
            QTest::mouseClick(trigger->txtParam, Qt::LeftButton);
            QTRY_COMPARE(nameOf(focused()), QStringLiteral("txtParam"));
            QTest::keyClicks(focused(), QStringLiteral("'p'"));
            runWindows = 0;
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
            QTest::keyClick(focused(), Qt::Key_C, Qt::AltModifier);
            QTRY_COMPARE(keys.texts.size(), 1);
            QCOMPARE(keys.texts, QStringList{QStringLiteral("コンパイルは正常に終了しました。")});
            check = QStringLiteral("SELECT pg_get_triggerdef(oid) LIKE '%tf(''p'')' FROM pg_trigger WHERE tgname = 'tg'");
            expect = QStringLiteral("t");
        } else if (what == QLatin1String("paste")) {
            QVERIFY(clickRow({"public", "TABLE"}, QStringLiteral("t")).isValid());
            QTest::keyClick(focused(), Qt::Key_C, Qt::ControlModifier);
            // the new name typed over the one offered; any message after
            // the run closed by Return
            qxtest::DialogKeys keys({[](QDialog *d) {
                                        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
                                        QVERIFY(edit);
                                        QTest::keyClicks(edit, QStringLiteral("tp"));
                                        QTest::keyClick(edit, Qt::Key_Return);
                                    }},
                                    qxtest::DialogKeys::key(Qt::Key_Return));
            QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
            QTRY_COMPARE(runKeys.closed, 1);
            QCOMPARE(keys.texts.value(0), QStringLiteral("新規オブジェクト名"));
            check = QStringLiteral("SELECT to_regclass('public.tp') IS NOT NULL");
            expect = QStringLiteral("t");
        } else {
            QVERIFY(clickRow({"public", "TABLE"}, QStringLiteral("t")).isValid());
            qxtest::chooseInListMenu(session, {session->actGrant});
            QTRY_VERIFY(main->mdiMain->activeSubWindow()
                        && qobject_cast<TfrmGrant *>(main->mdiMain->activeSubWindow()->widget()));
            w = main->mdiMain->activeSubWindow()->widget();
            auto *grant = qobject_cast<TfrmGrant *>(w);
            TqxListItem *user = nullptr;
            for (int i = 0; i < grant->lstUser->ItemCount(); ++i)
                if (grant->lstUser->Item(i)->Caption() == grantee)
                    user = grant->lstUser->Item(i);
            QVERIFY(user);
            QVERIFY(qxtest::clickCell(grant->lstUser, grant->lstUser->model()->index(user->Index(), 0)));
            int select = -1;
            for (int i = 0; i < grant->chkGrant->count(); ++i)
                if (grant->chkGrant->item(i)->text().startsWith(QLatin1String("SELECT(")))
                    select = i;
            QVERIFY(select >= 0);
            QVERIFY(qxtest::clickCellAt(grant->chkGrant, grant->chkGrant->model()->index(select, 0), 8));
            QTRY_COMPARE(grant->chkGrant->StateL(select), cbChecked);
            QTRY_COMPARE(nameOf(focused()), QStringLiteral("chkGrant"));
            runWindows = 0;
            qxtest::DialogKeys keys({qxtest::yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
            QTest::keyClick(focused(), Qt::Key_E, Qt::AltModifier);
            QTRY_COMPARE(keys.texts.size(), 2);
            QCOMPARE(keys.texts, (QStringList{QStringLiteral("権限を付与しますか？"), QStringLiteral("権限を付与しました。")}));
            check = QStringLiteral("SELECT has_table_privilege('%1', 'public.t', 'SELECT')").arg(grantee);
            expect = QStringLiteral("t");
        }
        QTRY_COMPARE(runKeys.closed, runWindows);
        QTRY_VERIFY(!TfrmDDLExec::Current());
        // the script window or the last box gone, the main window is the
        // active one again, as the window manager makes it
        QVERIFY(qxtest::makeActive(main.get()));
        QTRY_COMPARE(nameOf(focused()), left);
        QWidget *holder = what == QLatin1String("paste") ? static_cast<QWidget *>(session) : w.data();
        QVERIFY(holder && holder->isAncestorOf(focused()));
        downKeepsTheSession();
        QCOMPARE(value(check), expect);
    }
};

QX_TEST_MAIN(TestRunFocus)
#include "tst_runfocus.moc"
