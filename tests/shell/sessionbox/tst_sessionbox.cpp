// The session box of the tool windows: the box lists the main window's
// sessions, choosing one with the keyboard moves the window and its queries
// to that session, the box follows sessions that open and close, and the
// window closes with its own session only.
#include "qxtest.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/forms/qxforms.h"
#include "shell/forms/qxsessionform.h"
#include "core/qxsub.h"

#include "platform/pg/pgquery.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The tags of the probe windows that were closed, as the session box closes
// them; a window merely destroyed with its session's window is not.
QStringList g_closed;

// A tool window with one query, the way every session-box window holds
// them.
class ProbeForm : public TqxSessionForm
{
public:
    explicit ProbeForm(TfrmObject *owner) : TqxSessionForm(owner, QStringLiteral("テスト"))
    {
        setObjectName(QStringLiteral("frmProbe"));
        auto *lay = new QVBoxLayout(this);
        lay->addWidget(pnlName);
        BindQuery(&qry);
        FormCreated();
        FillDBNames();
        SelectSession(owner);
    }
    // What the window's query reaches.
    QString database()
    {
        qry.setSQL(QStringLiteral("SELECT current_database()"));
        qry.open();
        const QString db = qry.fields(0).asString();
        qry.close();
        return db;
    }
    void SessionChanged(TfrmObject *old) override { switches << qMakePair(old, OwnerForm()); }
    void closeEvent(QCloseEvent *e) override
    {
        TqxSessionForm::closeEvent(e);
        if (e->isAccepted())
            g_closed << tag;
    }

    QString tag;

    pg::Query qry;
    QList<QPair<TfrmObject *, TfrmObject *>> switches;
};

TfrmObject *openSession(TfrmMain &main, const QString &db)
{
    const qxtest::ServerParams s = qxtest::server();
    return new TfrmObject(&main, s.host, s.port, db, QStringLiteral("public"), s.user, s.password);
}

void closeSession(TfrmObject *session)
{
    QVERIFY(qobject_cast<QMdiSubWindow *>(session->parentWidget())->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList entries(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class TestSessionBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qxsubInitialize();
        InstallFormSessionHooks();
    }
    void cleanupTestCase() { qxsubFinalize(); }
    void shortCaption_data();
    void shortCaption();
    void switchingAndClosingSessions();
    void sameCaptionSessionsStayApart();
};

void TestSessionBox::shortCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("12 characters stay") << QStringLiteral("abcdefghijkl") << QStringLiteral("abcdefghijkl");
    QTest::newRow("13 become 10 and an ellipsis") << QStringLiteral("abcdefghijklm") << QStringLiteral("abcdefghij…");
    QTest::newRow("empty") << QString() << QString();
}

void TestSessionBox::shortCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QCOMPARE(TqxSessionForm::ShortCaption(caption), shown);
}

// Two sessions on two databases: the box lists both with the window's own
// selected; Down in the box moves the window (caption, task button, query)
// to the other; a third session opening only adds an entry; closing a
// session the window does not work on leaves it open, closing its own
// closes it.
void TestSessionBox::switchingAndClosingSessions()
{
    QX_REQUIRE_SERVER();
    const QString dbA = qxtest::createDatabase(QStringLiteral("sboxa"));
    const QString dbB = qxtest::createDatabase(QStringLiteral("sboxb"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmObject *a = openSession(main, dbA);
    TfrmObject *b = openSession(main, dbB);

    QPointer<ProbeForm> w = new ProbeForm(a);
    QCOMPARE(w->OwnerForm(), a);
    QCOMPARE(entries(w->cmbDBName), QStringList({a->SessionCaption(), b->SessionCaption()}));
    QCOMPARE(w->cmbDBName->currentText(), a->SessionCaption());
    QCOMPARE(w->windowTitle(), QStringLiteral("テスト - ") + a->SessionCaption());
    QCOMPARE(w->TaskCaption(), a->SessionCaption().left(10) + QStringLiteral("…"));
    QCOMPARE(w->database(), dbA);
    QCOMPARE(w->switches.size(), 1);

    QTest::keyClick(w->cmbDBName, Qt::Key_Down);
    QCOMPARE(w->OwnerForm(), b);
    QCOMPARE(w->switches.last(), qMakePair(a, b));
    QCOMPARE(w->windowTitle(), QStringLiteral("テスト - ") + b->SessionCaption());
    QCOMPARE(w->database(), dbB);
    QCOMPARE(w->L_strDBNmBfr, TqxSessionForm::SessionPlace(b));
    QCOMPARE(w->L_strDBNmBfr.value(2), dbB);
    // One window per session and kind: found under its new session only.
    QCOMPARE(TqxSessionForm::FindOpen<ProbeForm>(QStringLiteral("テスト"), b), w.data());
    QCOMPARE(TqxSessionForm::FindOpen<ProbeForm>(QStringLiteral("テスト"), a), nullptr);

    // Another session opening refills the box; the window keeps its own.
    TfrmObject *c = openSession(main, dbA);
    QVERIFY(w);
    QCOMPARE(w->cmbDBName->count(), 3);
    QCOMPARE(w->cmbDBName->currentIndex(), 1);
    QCOMPARE(w->OwnerForm(), b);

    closeSession(a);
    QVERIFY(w);
    QCOMPARE(entries(w->cmbDBName), QStringList({b->SessionCaption(), c->SessionCaption()}));
    QCOMPARE(w->cmbDBName->currentText(), b->SessionCaption());
    QCOMPARE(w->database(), dbB);

    g_closed.clear();
    w->tag = QStringLiteral("W");
    closeSession(b);
    QVERIFY(!w);
    QCOMPARE(g_closed, QStringList{QStringLiteral("W")});
    closeSession(c);
}

// Two sessions with the same caption (same user, database, server, port):
// the window stays with the one it works on and closes with that one.
void TestSessionBox::sameCaptionSessionsStayApart()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sboxsame"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmObject *a = openSession(main, db);
    TfrmObject *b = openSession(main, db);
    QCOMPARE(a->SessionCaption(), b->SessionCaption());

    g_closed.clear();
    QPointer<ProbeForm> onA = new ProbeForm(a);
    onA->tag = QStringLiteral("A");
    QPointer<ProbeForm> onB = new ProbeForm(b);
    onB->tag = QStringLiteral("B");
    QCOMPARE(onA->cmbDBName->currentIndex(), 0);
    QCOMPARE(onB->cmbDBName->currentIndex(), 1);
    // the open window of a session is the one working on it, brought to
    // the front with its session, whatever the newest window of that title
    for (const auto &[session, window] : {std::pair<TfrmObject *, ProbeForm *>{a, onA}, {b, onB}, {a, onA}}) {
        QCOMPARE(TqxSessionForm::FindOpen<ProbeForm>(QStringLiteral("テスト"), session), window);
        QCOMPARE(main.mdiMain->activeSubWindow()->widget(), window);
        QCOMPARE(main.CurrentForm(), session);
    }
    closeSession(b);
    QVERIFY(!onB);
    QCOMPARE(g_closed, QStringList{QStringLiteral("B")});
    QVERIFY(onA);
    QCOMPARE(onA->OwnerForm(), a);
    QCOMPARE(onA->cmbDBName->currentIndex(), 0);
    closeSession(a);
    QVERIFY(!onA);
    QCOMPARE(g_closed, QStringList({QStringLiteral("B"), QStringLiteral("A")}));
}

QX_TEST_MAIN(TestSessionBox)
#include "tst_sessionbox.moc"
