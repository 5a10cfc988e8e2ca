// The keys that take the user from window to window, and the keys that stay
// in the window the user works in, with two sessions open (on the session
// box, Down would switch the session).
//
// The Window menu lists the open child windows in the order they were
// opened, numbered, the active one ticked; its number key shows one.
// Ctrl+Tab goes to the next child window in that order, round from the last
// to the first, Ctrl+Shift+Tab back.
//
// A new constraint, role and table made by keys (作成 first without a name,
// the name typed after the window asks for it, 作成 again, the script window
// closing by itself or closed by its key): the run disables the name box,
// and the keys stay in the window: Down leaves the session alone, and the
// window's Alt+D drops what was made, read back from the server.
#include "qxtestpeer.h"
#include "qxclick.h"
#include "qxgridinput.h"

#include "admin/roles/fuser.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxsub_option.h"
#include "core/qxsub.h"
#include "editors/constraint/fconst.h"
#include "editors/ddlrun/fddlexec.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxgrid.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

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

// Closes each script window by its key once its run has ended.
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

class TestWindowKeys : public QObject
{
    Q_OBJECT

    QString db;
    QString role;
    std::unique_ptr<TfrmMain> main;
    QPointer<TfrmObject> session;
    QPointer<TfrmObject> other;

    QString value(const QString &sql) { return qxtest::peerValue(db, sql); }

    QWidget *active() const
    {
        QMdiSubWindow *sub = main->mdiMain->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    // A window the session opens for `name` of `kind` (new when empty),
    // shown and active.
    QWidget *open(ObjectKind::Code kind, const QString &name, const QString &table = QString())
    {
        QWidget *w = session->OpenObject(kind, QStringLiteral("public"), name, omDefine, false, 0, 0, table);
        return shown(w);
    }
    QWidget *shown(QWidget *w)
    {
        if (!w)
            return nullptr;
        w->show();
        if (!QTest::qWaitForWindowExposed(w) || !qxtest::makeActive(w))
            return nullptr;
        return w;
    }
    // Down where the focus is: the session box does not move.
    void downKeepsTheSession()
    {
        const int at = main->cmbDBName->currentIndex();
        QVERIFY2(at >= 0 && at + 1 < main->cmbDBName->count(), "the session box could not move down");
        QTest::keyClick(focused(), Qt::Key_Down);
        QCOMPARE(main->cmbDBName->currentIndex(), at);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        InstallFormSessionHooks();
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("windowkeys"));
        role = db + QStringLiteral("_r");
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.t (a int);"
                                          "CREATE TABLE public.o1 (a int); CREATE TABLE public.o2 (a int);"
                                          "CREATE TABLE public.o3 (a int);"));
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        // the session worked in comes first in the session box, another after it
        session = qxtest::logon(main.get(), db);
        other = qxtest::logon(main.get(), db);
        QVERIFY(session && other);
        main->ShowChildWindow(session);
        QVERIFY(qxtest::makeActive(session));
    }
    void cleanupTestCase()
    {
        main.reset();
        if (role.isEmpty())
            return;
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
    }
    void cleanup()
    {
        // what a failed case left on the server
        qxtest::execOn(db, QStringLiteral("ALTER TABLE public.t DROP CONSTRAINT IF EXISTS t_check;"
                                          "DROP TABLE IF EXISTS public.made; DROP ROLE IF EXISTS \"%1\"")
                               .arg(role));
    }
    void init()
    {
        // the script window shown, and closed by its key
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = false;
        main->ShowChildWindow(session);
        QVERIFY(qxtest::makeActive(main.get()));
    }

    // Five child windows: the two sessions and three tables opened after
    // them. Ctrl+Tab goes through every window in that order and round,
    // Ctrl+Shift+Tab back; the keys go to the window shown. The Window
    // menu, opened by Alt+W, lists them after its own entries in that
    // order, numbered, the active one ticked; its key 3 shows the third.
    void windowListAndCtrlTab()
    {
        QList<QPointer<QWidget>> tables;
        const auto close = qScopeGuard([&tables] {
            for (const QPointer<QWidget> &w : tables)
                qxtest::discardWindow(w);
        });
        for (const QString &name : {QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3")}) {
            tables << open(ObjectKind::Table, name);
            QVERIFY(tables.last());
        }
        const QList<QWidget *> order{session, other, tables.at(0), tables.at(1), tables.at(2)};
        QTRY_COMPARE(active(), order.at(4));

        // forwards through all and round, then back
        for (int step : {0, 1, 2, 3, 4, 0, 1}) {
            QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
            QTRY_COMPARE(active(), order.at(step));
            QTRY_VERIFY2(focused() && order.at(step)->isAncestorOf(focused()),
                         qPrintable(QStringLiteral("%1: %2").arg(step).arg(nameOf(focused()))));
        }
        for (int step : {0, 4, 3}) {
            QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_COMPARE(active(), order.at(step));
            QTRY_VERIFY2(focused() && order.at(step)->isAncestorOf(focused()),
                         qPrintable(QStringLiteral("%1: %2").arg(step).arg(nameOf(focused()))));
        }
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(active(), order.at(2));
        for (int step : {3, 4, 0, 1}) {
            QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
            QTRY_COMPARE(active(), order.at(step));
        }

        QMenu *menu = main->mnuWindow;
        // from the second session's window (a table window keeps Alt+W
        // for its own button)
        QTRY_VERIFY(focused() && other->isAncestorOf(focused()));
        QTest::keyClick(focused(), Qt::Key_W, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
        QStringList fixed, listed;
        QStringList checked;
        bool afterLine = false;
        const QList<QAction *> entries = menu->actions();
        for (int i = 0; i < entries.size(); ++i) {
            QAction *a = entries.at(i);
            if (a->isSeparator()) {
                // the list follows the last line
                afterLine = i > 0 && i + 1 < entries.size() && entries.at(i - 1) == main->actWindowClose;
                continue;
            }
            (afterLine ? listed : fixed) << a->text();
            if (afterLine && a->isChecked())
                checked << a->text();
        }
        QCOMPARE(fixed, (QStringList{"重ねて表示(&C)", "上下に並べて表示(&H)", "左右に並べて表示(&V)", "全てを最小化(&M)",
                                     "閉じる(&L)"}));
        QStringList expected;
        for (int i = 0; i < order.size(); ++i)
            expected << QStringLiteral("&%1 %2").arg(i + 1).arg(order.at(i)->windowTitle());
        QCOMPARE(listed, expected);
        QCOMPARE(checked, QStringList{expected.at(1)});
        QTest::keyClick(menu, Qt::Key_3);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 5000);
        QTRY_COMPARE(active(), order.at(2));
        QTRY_VERIFY2(focused() && order.at(2)->isAncestorOf(focused()), qPrintable(nameOf(focused())));
    }

    // A new object made by keys; the run disables its name box. The keys
    // stay in the window: on an enabled control of it, Down leaves the
    // session alone, and Alt+D (削除) drops the object, answered Yes by keys.
    void keysStayAfterTheNameBoxIsDisabled_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("exists");
        // the script window closes by itself after a run without errors
        // (the option), or is closed by its key
        QTest::addColumn<bool>("closesItself");
        const QString constraint = QStringLiteral("SELECT count(*) FROM pg_constraint WHERE conname = 't_check' "
                                                  "AND conrelid = 'public.t'::regclass");
        const QString role = QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'");
        const QString table = QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'made' "
                                             "AND relnamespace = 'public'::regnamespace");
        for (bool itself : {true, false}) {
            const char *how = itself ? ", script window closes itself" : ", script window closed by Alt+X";
            QTest::addRow("constraint%s", how) << "constraint" << "t_check" << constraint << itself;
            QTest::addRow("role%s", how) << "role" << QString() << role << itself;
            QTest::addRow("table%s", how) << "table" << "made" << table << itself;
        }
    }
    void keysStayAfterTheNameBoxIsDisabled()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, exists);
        QFETCH(bool, closesItself);
        qxOption.CloseDDL = closesItself;
        if (kind == QLatin1String("role")) {
            name = role;
            exists = exists.arg(role);
        }
        QPointer<QWidget> w;
        const auto close = qScopeGuard([&w] {
            qxtest::DialogKeys no({}, qxtest::DialogKeys::key(Qt::Key_N));
            qxtest::discardWindow(w);
        });
        if (kind == QLatin1String("constraint"))
            w = open(ObjectKind::Constraint, QString(), QStringLiteral("t"));
        else if (kind == QLatin1String("role"))
            w = shown(TfrmRole::Create(session, QString(), omDefine));
        else
            w = open(ObjectKind::Table, QString());
        QVERIFY(w);
        auto *def = qobject_cast<TqxDefineForm *>(w);
        QVERIFY(def);
        QTRY_VERIFY2(focused() && w->isAncestorOf(focused()), qPrintable(nameOf(focused())));

        // what the object needs besides its name
        if (auto *c = qobject_cast<TfrmConst *>(w)) {
            QVERIFY(qxtest::pickShown(c->cmbConstType, QStringLiteral("CHECK")));
            QTest::mouseClick(c->txtCheck->viewport(), Qt::LeftButton);
            QTRY_VERIFY(c->txtCheck->hasFocus());
            QTest::keyClicks(focused(), QStringLiteral("a > 0"));
        } else if (auto *r = qobject_cast<TfrmUser *>(w)) {
            QTest::mouseClick(r->txtComment, Qt::LeftButton);
            QTRY_COMPARE(focused(), static_cast<QWidget *>(r->txtComment));
            QTest::keyClicks(focused(), QStringLiteral("made by keys"));
        } else if (auto *t = qobject_cast<TfrmTable *>(w)) {
            qxtest::typeIntoCell(t->grdColumn, 1, 1, QStringLiteral("c"));
            qxtest::typeIntoCell(t->grdColumn, 2, 1, QStringLiteral("int"));
        }

        // 作成 without a name: the window asks for one, on its name box
        {
            qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_Return)});
            QTest::keyClick(focused(), Qt::Key_C, Qt::AltModifier);
            QTRY_COMPARE(keys.texts, QStringList{QStringLiteral("名前を入力して下さい。")});
        }
        QVERIFY(qxtest::makeActive(main.get()));
        QTRY_COMPARE(focused(), static_cast<QWidget *>(def->txtName));
        QTest::keyClicks(focused(), name);

        RunWindowKeys runKeys;
        QTest::keyClick(focused(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!TfrmDDLExec::Current());
        QCOMPARE(runKeys.closed, closesItself ? 0 : 1);
        QCOMPARE(value(exists), QStringLiteral("1"));
        QVERIFY(!def->IsNew());
        QVERIFY(!def->txtName->isEnabled());
        // the script window gone, the main window is the active one again,
        // as the window manager makes it
        QVERIFY(qxtest::makeActive(main.get()));
        QTRY_VERIFY2(focused() && w->isAncestorOf(focused()) && focused()->isEnabled(), qPrintable(nameOf(focused())));
        QCOMPARE(active(), w.data());
        downKeepsTheSession();
        QVERIFY2(focused() && w->isAncestorOf(focused()), qPrintable(nameOf(focused())));

        qxtest::DialogKeys keys({qxtest::yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::keyClick(focused(), Qt::Key_D, Qt::AltModifier);
        QTRY_COMPARE(value(exists), QStringLiteral("0"));
        QTRY_VERIFY(!w);
    }
};

QX_TEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
