// Functions in the object list: the argument types a row shows (a type of
// the session's schema bare unless pg_catalog has its name, any other
// outside pg_catalog with its schema), overloads of one name in the order
// of their argument types on every refill, and work-space entries of
// overloads titled with their own argument types. Nodes are shown as their
// click shows them, rows clicked, and commands given from the object menu
// by its keys, as the user does.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fproject.h"
#include "shell/objectops/objectops.h"
#include "core/qxsub.h"
#include "core/options/qxreg.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace {

const char *const kFixture = R"SQL(
SET client_min_messages TO warning;
CREATE SCHEMA other;
CREATE TYPE public."表型" AS (a int);
CREATE TYPE other."MyT" AS (b int);
CREATE TYPE public.text AS (c int);
CREATE FUNCTION public.fa(int[], other."MyT", public."表型", pg_catalog.text[], int) RETURNS int
  LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION public.fb(public.text, pg_catalog.text, public.text[], public."表型"[]) RETURNS int
  LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION other.fc(other."MyT"[], public.text, OUT r other."MyT")
  LANGUAGE sql AS 'SELECT NULL::other."MyT"';
CREATE FUNCTION public.f(public.text) RETURNS int LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION public.f(pg_catalog.text) RETURNS int LANGUAGE sql AS 'SELECT 2';
)SQL";

// The column of the list whose caption is `caption`; -1 when none.
int columnCaptioned(TqxListView *list, const QString &caption)
{
    for (int c = 0; c < list->model()->columnCount(); ++c)
        if (list->model()->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

// The list's rows as "name(arguments)" in the order the list shows them.
QStringList shownFunctions(TqxListView *list)
{
    const int args = columnCaptioned(list, QStringLiteral("引数"));
    QStringList r;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        r << list->model()->index(i, 0).data().toString() + QLatin1Char('(')
                 + list->model()->index(i, args).data().toString() + QLatin1Char(')');
    return r;
}

} // namespace

class TestObjectListFunctions : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;

    TfrmObject *logon(const QString &schema)
    {
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, schema, p.user, p.password);
        s->show();
        return s;
    }

    // The list's row that shows `function` ("name(arguments)").
    static QModelIndex rowShowing(TfrmObject *s, const QString &function)
    {
        const QStringList shown = shownFunctions(s->lstObject);
        const int at = shown.indexOf(function);
        if (at < 0)
            qWarning("no row shows %s among %s", qPrintable(function), qPrintable(shown.join(QLatin1Char(' '))));
        return at < 0 ? QModelIndex() : s->lstObject->model()->index(at, 0);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        db = qxtest::createDatabase(QStringLiteral("objfuncs"));
        qxtest::execOn(db, QString::fromUtf8(kFixture));
        QVERIFY(qxtest::setObjectTree(db));
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    void cleanupTestCase()
    {
        main.reset();
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
    }
    void init()
    {
        qxOption.UpdateToCommit = true;
        qxOption.TreeSort = 0;
        qxOption.TreeData = true;
        qxOption.ShowLevel1 = true;
    }

    // The argument column of each function, for a session of the schema
    // public and one of the schema other, in the function list and in the
    // list of every kind of the function's schema.
    void argumentTypesAsShown_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QStringList>("node");
        QTest::addColumn<QString>("shown");
        const struct {
            const char *session;
            const char *schema;
            const char *shown;
        } cases[] = {
            {"public", "public", "fa(_int4,other.MyT,表型,_text,int4)"},
            {"public", "public", "fb(public.text,text,public._text,_表型)"},
            {"public", "other", "fc(other._MyT,public.text,other.MyT)"},
            {"other", "public", "fa(_int4,MyT,public.表型,_text,int4)"},
            {"other", "public", "fb(public.text,text,public._text,public._表型)"},
            {"other", "other", "fc(_MyT,public.text,MyT)"},
        };
        for (const auto &c : cases) {
            const QString shown = QString::fromUtf8(c.shown);
            const QString schema = QString::fromLatin1(c.schema);
            QTest::newRow(qPrintable(QStringLiteral("%1: %2 FUNCTION").arg(QLatin1String(c.session), shown)))
                << QString::fromLatin1(c.session) << QStringList{schema, QStringLiteral("FUNCTION")} << shown;
            QTest::newRow(qPrintable(QStringLiteral("%1: %2 every kind").arg(QLatin1String(c.session), shown)))
                << QString::fromLatin1(c.session) << QStringList{schema} << shown;
        }
    }
    void argumentTypesAsShown()
    {
        QFETCH(QString, session);
        QFETCH(QStringList, node);
        QFETCH(QString, shown);
        TfrmObject *s = logon(session);
        qxtest::showNode(s, node);
        const QStringList functions = shownFunctions(s->lstObject);
        qxtest::closeSession(s);
        QVERIFY2(functions.contains(shown), qPrintable(functions.join(QLatin1Char(' '))));
    }

    // Overloads stand in the order of their argument types, and keep it
    // when one of them is replaced (which moves it in the catalog).
    void overloadsKeepTheirOrder()
    {
        qxtest::execOn(db, "CREATE SCHEMA ov;"
                           "CREATE FUNCTION ov.h(text) RETURNS int LANGUAGE sql AS 'SELECT 1';"
                           "CREATE FUNCTION ov.h(int) RETURNS int LANGUAGE sql AS 'SELECT 1';"
                           "CREATE FUNCTION ov.h(int, int) RETURNS int LANGUAGE sql AS 'SELECT 1';"
                           "CREATE FUNCTION ov.h(date) RETURNS int LANGUAGE sql AS 'SELECT 1';");
        const QStringList order = {"h(date)", "h(int4)", "h(int4,int4)", "h(text)"};
        TfrmObject *s = logon(QStringLiteral("public"));
        for (const char *replaced : {"h(int)", "h(date)", "h(text)"}) {
            qxtest::showNode(s, {QStringLiteral("ov"), QStringLiteral("FUNCTION")});
            QCOMPARE(shownFunctions(s->lstObject), order);
            qxtest::showNode(s, {QStringLiteral("ov")});
            QCOMPARE(shownFunctions(s->lstObject), order);
            qxtest::execOn(db, QStringLiteral("CREATE OR REPLACE FUNCTION ov.%1 RETURNS int LANGUAGE sql AS 'SELECT 2'")
                                   .arg(QLatin1String(replaced)));
        }
        qxtest::closeSession(s);
    }

    // ワークスペースに追加 on f(public.text) and f(text) from the object
    // menu: each entry is titled with its own argument types, whichever
    // layout the list has.
    void workSpaceTitlesOfOverloads_data()
    {
        QTest::addColumn<QStringList>("node");
        QTest::addColumn<bool>("treeData");
        QTest::newRow("schema node, detailed") << QStringList{"public"} << true;
        QTest::newRow("schema node, short") << QStringList{"public"} << false;
        QTest::newRow("FUNCTION node, detailed") << QStringList{"public", "FUNCTION"} << true;
        QTest::newRow("FUNCTION node, short") << QStringList{"public", "FUNCTION"} << false;
    }
    void workSpaceTitlesOfOverloads()
    {
        QFETCH(QStringList, node);
        QFETCH(bool, treeData);
        qxOption.TreeData = treeData;
        WorkSpaceList.clear();
        SaveWorkSpace();
        TfrmObject *s = logon(QStringLiteral("public"));
        qxtest::showNode(s, node);
        const QModelIndex own = rowShowing(s, QStringLiteral("f(public.text)"));
        const QModelIndex twin = rowShowing(s, QStringLiteral("f(text)"));
        QVERIFY(own.isValid() && twin.isValid());
        QVERIFY(qxtest::clickCell(s->lstObject, own));
        QVERIFY(qxtest::clickCell(s->lstObject, twin, Qt::ControlModifier));
        QCOMPARE(s->lstObject->SelCount(), 2);
        // the object menu by the menu key, its entry by its letter
        QWidget *vp = s->lstObject->viewport();
        const QPoint pos = qxtest::shownCell(s->lstObject, twin).center();
        QContextMenuEvent ev(QContextMenuEvent::Keyboard, pos, vp->mapToGlobal(pos));
        QApplication::sendEvent(vp, &ev);
        QTRY_VERIFY(s->mnuObject->isVisible());
        QTest::keyClick(s->mnuObject, Qt::Key_W);
        TqxListView *strip = main->lstWorkSpace;
        QTRY_COMPARE(strip->ItemCount(), 2);
        QStringList titles;
        for (int i = 0; i < strip->ItemCount(); ++i)
            titles << strip->Item(i)->Caption();
        titles.sort();
        QCOMPARE(titles, (QStringList{QStringLiteral("f(public.text) (public)"), QStringLiteral("f(text) (public)")}));
        qxtest::closeSession(s);
    }
};

QX_TEST_MAIN(TestObjectListFunctions)
#include "tst_objectlistfunctions.moc"
