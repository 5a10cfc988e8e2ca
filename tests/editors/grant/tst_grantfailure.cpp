// The bulk privilege window when one of its objects fails: a table dropped
// behind the object list's back. The run is told once, in its summary; the
// box answered by a key, the keys typed next reach the window, and the
// server holds the privilege on the table that is still there.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "editors/grant/fgrant.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "shell/controls/qxchklst.h"
#include "shell/objectlist/fproject.h"
#include "shell/objectops/objectops.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_option.h"
#include "core/qxsub.h"
#include "platform/ui/qxdialogs.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>

#include <memory>

class TestGrantFailure : public QObject
{
    Q_OBJECT

    QString db;
    QString grantee;
    std::unique_ptr<TfrmMain> main;
    QPointer<TfrmObject> session;

    // The row `name` of the session's table list, clicked with `mods`.
    bool clickTable(const QString &name, Qt::KeyboardModifiers mods = {})
    {
        TqxListItem *row = qxtest::listRow(session, name);
        return row && qxtest::clickCell(session->lstObject, session->lstObject->model()->index(row->Index(), 0), mods);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        RegisterKeyedEditors();
        RegisterViewSeqSchemaWindows();   // (the list's privilege command among them)
        db = qxtest::createDatabase(QStringLiteral("grantfail"));
        grantee = db + QStringLiteral("_g");
        qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN;"
                                          "CREATE TABLE public.ga (a int); CREATE TABLE public.gb (a int);")
                               .arg(grantee));
        // the tree: schemas first, every schema shown
        QVERIFY(qxtest::setObjectTree(db));
        qxOption.TreeSort = 0;
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        session = qxtest::logon(main.get(), db);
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

    void failureToldOnceInTheSummary()
    {
        qxtest::showNode(session, {"public", "TABLE"});
        QVERIFY(clickTable(QStringLiteral("ga")));
        QVERIFY(clickTable(QStringLiteral("gb"), Qt::ControlModifier));
        QCOMPARE(session->lstObject->SelCount(), 2);
        qxtest::chooseInListMenu(session, {session->actGrant});
        QTRY_VERIFY(main->mdiMain->activeSubWindow()
                    && qobject_cast<TfrmGrant *>(main->mdiMain->activeSubWindow()->widget()));
        QPointer<TfrmGrant> w = qobject_cast<TfrmGrant *>(main->mdiMain->activeSubWindow()->widget());
        const auto close = qScopeGuard([&w] { qxtest::discardWindow(w); });
        QCOMPARE(w->Items().size(), 2);

        TqxListItem *user = nullptr;
        for (int i = 0; i < w->lstUser->ItemCount(); ++i)
            if (w->lstUser->Item(i)->Caption() == grantee)
                user = w->lstUser->Item(i);
        QVERIFY(user);
        QVERIFY(qxtest::clickCell(w->lstUser, w->lstUser->model()->index(user->Index(), 0)));
        int select = -1;
        for (int i = 0; i < w->chkGrant->count(); ++i)
            if (w->chkGrant->item(i)->text().startsWith(QLatin1String("SELECT(")))
                select = i;
        QVERIFY(select >= 0);
        QVERIFY(qxtest::clickCellAt(w->chkGrant, w->chkGrant->model()->index(select, 0), 8));
        QTRY_COMPARE(w->chkGrant->StateL(select), cbChecked);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->chkGrant));

        // the second table goes while the list still shows it
        qxtest::execOn(db, QStringLiteral("DROP TABLE public.gb"));

        // the question answered Yes, every box after it by Return
        qxtest::DialogKeys keys({qxtest::yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(keys.texts.size() >= 2);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(keys.texts.size(), 2);
        QCOMPARE(keys.texts.at(0), QStringLiteral("権限を付与しますか？"));
        const QString summary = keys.texts.at(1);
        QVERIFY2(summary.startsWith(QStringLiteral("権限の付与が終了しました。付与できなかったオブジェクトがあります。")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("public.gb")), qPrintable(summary));

        // the keys go on in the window, where the user left them: Down
        // steps to the next privilege line, Space ticks it
        QVERIFY(qxtest::makeActive(main.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->chkGrant));
        QCOMPARE(w->chkGrant->currentRow(), select);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(w->chkGrant->currentRow(), select + 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(w->chkGrant->StateL(select + 1), cbChecked);
        QCOMPARE(keys.texts.size(), 2);

        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT has_table_privilege('%1', 'public.ga', 'SELECT')::text "
                                                      "|| ' ' || (to_regclass('public.gb') IS NULL)::text")
                                           .arg(grantee)),
                 QStringLiteral("true true"));
    }
};

QX_TEST_MAIN(TestGrantFailure)
#include "tst_grantfailure.moc"
