// The index adviser's statement editor completes names as every SQL editor
// does: a statement typed key by key through the lists that "." opens, with
// quoted names that hold points, stands as typed.
#include "qxtest.h"
#include "../sqltest.h"

#include "sqltools/adviser/findexadviser.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/forms/qxforms.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"

class TestAdviserAssist : public QObject
{
    Q_OBJECT

    // The adviser on a new session of `db` in `main` (shown), completion
    // on, its editor focused; null when a step of that failed.
    static TfrmIndexAdviser *openAdviser(TfrmMain &main, const QString &db)
    {
        qxOption.CodeAssist = true;
        if (!sqltest::showMain(main) || !sqltest::openSession(main, db))
            return nullptr;
        main.actToolIndexAdviser->trigger();
        auto *w = main.findChild<TfrmIndexAdviser *>();
        if (!w)
            return nullptr;
        w->txtSQL->setFocus();
        return QTest::qWaitFor([w] { return w->txtSQL->hasFocus(); }) ? w : nullptr;
    }

private slots:
    void initTestCase()
    {
        qxsubInitialize();
        InstallFormSessionHooks();
        TfrmIndexAdviser::Register();
    }
    void cleanupTestCase() { qxsubFinalize(); }

    void typedStatementStandsAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        // Each schema holds one table: after "a." the list shows it, and
        // the name typed on is not put in twice.
        QTest::newRow("quoted schema, quoted table") << "SELECT * FROM \"a.b\".c x, a.\"b.c\" y";
        QTest::newRow("aliases of both") << "SELECT * FROM \"a.b\".c x, a.\"b.c\" y WHERE x.k=1 AND y.v=2";
    }
    void typedStatementStandsAsTyped()
    {
        QFETCH(QString, typed);
        QX_REQUIRE_SERVER();
        const QString db = qxtest::createDatabase(QStringLiteral("adviserassist"));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA \"a.b\"; CREATE TABLE \"a.b\".c (k int);"
                                          "CREATE SCHEMA a; CREATE TABLE a.\"b.c\" (v int)"));
        TfrmMain main;
        TfrmIndexAdviser *w = openAdviser(main, db);
        QVERIFY(w);
        bool listed = false;
        for (const QChar c : typed) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            listed = listed || w->txtSQL->CodeAssist();
        }
        QCOMPARE(w->txtSQL->text(), typed);
        QVERIFY(listed);
        QVERIFY(!w->txtSQL->CodeAssist());
    }

    // Inside a literal or a comment a point is text: no list opens and the
    // statement stands as typed, while a name in code is still completed.
    void literalsAndCommentsStandAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("literal") << "SELECT * FROM a.\"b.c\" y WHERE v::text <> 'a. b'";
        QTest::newRow("dollar body") << "SELECT * FROM a.\"b.c\" y WHERE v::text <> $$a. b$$";
        QTest::newRow("line comment") << "SELECT * FROM a.\"b.c\" y -- a. b";
        QTest::newRow("block comment") << "SELECT * FROM a.\"b.c\" y /* a. /* a. */ a. b */";
    }
    void literalsAndCommentsStandAsTyped()
    {
        QFETCH(QString, typed);
        QX_REQUIRE_SERVER();
        const QString db = qxtest::createDatabase(QStringLiteral("adviserliteral"));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA a; CREATE TABLE a.\"b.c\" (v int); CREATE TABLE a.b (w int)"));
        TfrmMain main;
        TfrmIndexAdviser *w = openAdviser(main, db);
        QVERIFY(w);
        // The list opens after "a." in code only: the first point.
        int opened = 0;
        for (const QChar c : typed) {
            const bool before = w->txtSQL->CodeAssist();
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            opened += !before && w->txtSQL->CodeAssist() ? 1 : 0;
        }
        QCOMPARE(w->txtSQL->text(), typed);
        QCOMPARE(opened, 1);
        QVERIFY(!w->txtSQL->CodeAssist());
    }
};

QX_TEST_MAIN(TestAdviserAssist)
#include "tst_adviserassist.moc"
