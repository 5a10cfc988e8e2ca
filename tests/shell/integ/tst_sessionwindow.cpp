// The session window as the object list of a real connection: the tree
// shows the database's schemas, selecting a kind lists its objects, and the
// window leaves the main window's session list when it closes.
#include "qxtest.h"

#include "fmain.h"
#include "fobject.h"
#include "qxcomctrls.h"
#include "qxsub.h"

#include <QComboBox>
#include <QTreeWidgetItem>

class TestSessionWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qxsubInitialize(); }
    void cleanupTestCase() { qxsubFinalize(); }
    void treeAndListOfARealSession();
};

namespace {

QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

} // namespace

void TestSessionWindow::treeAndListOfARealSession()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sesswin"));
    qxtest::execOn(db, QStringLiteral("CREATE SCHEMA sales; CREATE TABLE sales.orders (id int PRIMARY KEY);"
                                      "CREATE TABLE public.t1 (id int)"));
    const qxtest::ServerParams s = qxtest::server();

    TfrmMain main;
    auto *form = new TfrmObject(&main, s.host, s.port, db, QStringLiteral("sales"), s.user, s.password);
    QCOMPARE(main.cmbDBName->count(), 1);
    QCOMPARE(form->ListDBName(), db);
    QVERIFY(form->ListDBVer() > 0);

    QTreeWidgetItem *root = form->lstTree->topLevelItem(0);
    QVERIFY(root);
    QTreeWidgetItem *sales = childNamed(root, QStringLiteral("sales"));
    QVERIFY(sales);
    QVERIFY(childNamed(root, QStringLiteral("public")));
    // The log-on schema is the session's schema.
    QCOMPARE(objlist::NodeImage(static_cast<TqxTreeNode *>(sales)), int(objlist::ImageSessionSchema));

    QTreeWidgetItem *tables = childNamed(sales, QStringLiteral("TABLE"));
    QVERIFY(tables);
    {
        const QSignalBlocker block(form->lstTree);
        form->lstTree->setCurrentItem(tables);
    }
    form->ShowObject(false);
    QStringList captions;
    for (int i = 0; i < form->lstObject->ItemCount(); ++i)
        captions << form->lstObject->Item(i)->Caption();
    QCOMPARE(captions, QStringList{QStringLiteral("orders")});

    QVERIFY(form->close());
    QCOMPARE(main.cmbDBName->count(), 0);
}

QX_TEST_MAIN(TestSessionWindow)
#include "tst_sessionwindow.moc"
