// The object list against a real server: the tree in both orders and
// display modes, the list of every kind in both layouts, the all-kinds list,
// the find box and its history, opening rows with the right arguments,
// Esc in the middle of a run, and the work-space entries.
#include "qxtestpeer.h"

#include "shell/objectlist/fobject_list.h"
#include "shell/objectlist/fobject_sql.h"
#include "ddl/function.h"
#include "ddl/objectlist.h"
#include "shell/objectlist/fobject_workspace.h"
#include "shell/objectlist/fproject.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QListWidget>
#include <QToolButton>

namespace {

// One request to open an object, kept with its arguments so that tests can check what the list
// passed on.
struct OpenCall {
    int type;
    QString schema, name;
    // The open mode, or -1 when the request came through ListExecProc, which has no mode.
    int mode, top;
    quint32 oid;
    QString table;
};

// A session window reduced to what the object list needs: a real
// connection to the test database, and the opened objects recorded where the
// window registry would open them.
class Session : public QWidget, public TObjectListPart
{
public:
    // Connects before the controls are built and the list is set up, because the tree is read from
    // the server. The tree exists when the constructor returns, so tests must set qxOption and the
    // stored tree settings first.
    explicit Session(const QString &database, const QString &schema = QStringLiteral("public"))
    {
        const qxtest::ServerParams s = qxtest::server();
        conn.setParam(QStringLiteral("Server"), s.host);
        conn.setParam(QStringLiteral("Port"), s.port);
        conn.setParam(QStringLiteral("User_Name"), s.user);
        conn.setParam(QStringLiteral("Password"), s.password);
        conn.setParam(QStringLiteral("Database"), database);
        conn.setParam(QStringLiteral("MetaDefSchema"), schema);
        conn.connect();
        CreateObjectListControls(this);
        InitObjectList();
    }

    // The interface is const but hands out a connection that runs statements, hence the cast on
    // the session's own member.
    pg::Connection *ListConnection() const override { return const_cast<pg::Connection *>(&conn); }
    void ListSchemaInfo(QStringList &schemas) override
    {
        pg::Query q(&conn);
        // Each session has its own numbered temporary schema, and these are folded into one entry:
        // pg_temp_3 and pg_temp_7 both become pg_temp, and DISTINCT leaves one. The backslashes
        // make the underscores literal, since a bare "_" in LIKE matches any character.
        q.setSQL(QStringLiteral("SELECT DISTINCT CASE WHEN nspname LIKE 'pg\\_temp\\_%' THEN 'pg_temp' "
                                "WHEN nspname LIKE 'pg\\_toast\\_temp\\_%' THEN 'pg_toast_temp' ELSE nspname END "
                                "FROM pg_namespace ORDER BY 1"));
        q.open();
        schemas.clear();
        for (qint64 i = 0; i < q.recordCount(); ++i) {
            q.setRecNo(i);
            schemas << q.fields(0).asString();
        }
    }
    // A fixed number above any real server version, so checks made through this method take the
    // branch for new servers whatever the test runs on.
    int ListDBVer() const override { return 999999; }
    QString ListDBName() const override { return conn.param(QStringLiteral("Database")); }
    // Work-space entries are tied to their session by this text, so a second session on the same
    // database, user and server gets the same entries.
    QString ListSessionCaption() const override
    {
        return conn.param(QStringLiteral("User_Name")) + QStringLiteral(" @ ") + ListDBName() + QStringLiteral("/")
               + conn.param(QStringLiteral("Server")) + QStringLiteral(":") + conn.param(QStringLiteral("Port"));
    }
    void ListOpenObject(ObjectKind::Code ObjectType, const QString &Schema, const QString &ObjectName, int OpenMode, bool,
                        int DefTopRecord, quint32 p_intOID, const QString &p_strTblNm) override
    {
        // Recorded before the hook runs, so onOpen already sees the current object in the count.
        opened.append({ObjectType, Schema, ObjectName, OpenMode, DefTopRecord, p_intOID, p_strTblNm});
        if (onOpen)
            onOpen();
    }
    void ListExecProc(const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType, quint32 Oid) override
    {
        opened.append({ObjectType, Schema, ObjectName, -1, 0, Oid, QString()});
    }

    // Selects the node at `path` (texts from the database node down) and
    // refills the list as a selection of the user does.
    void select(const QStringList &path) { qxtest::showNode(this, path); }
    // First row with this caption, or null. The image code is the object's kind and tells apart
    // rows that share a name; -1 accepts any kind.
    TqxListItem *row(const QString &caption, int image = -1) const
    {
        for (int i = 0; i < lstObject->ItemCount(); ++i)
            if (lstObject->Item(i)->Caption() == caption && (image < 0 || lstObject->Item(i)->ImageIndex() == image))
                return lstObject->Item(i);
        return nullptr;
    }
    // Flattens the tree, parents before children. A line is one dash per level, the node's text,
    // "#" and its image code: "--TABLE#45" is a TABLE node two levels below the database.
    QStringList treeTexts() const
    {
        QStringList r;
        // Held in a std::function because the lambda calls itself, which it can do only through a
        // variable with a name.
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *n, int depth) {
            r << QString(depth, QLatin1Char('-')) + n->text(0) + QLatin1Char('#')
                     + QString::number(objlist::NodeImage(static_cast<TqxTreeNode *>(n)));
            for (int i = 0; i < n->childCount(); ++i)
                walk(n->child(i), depth + 1);
        };
        walk(lstTree->topLevelItem(0), 0);
        return r;
    }

    pg::Connection conn;
    QList<OpenCall> opened;
    // Runs after each recorded opening; it lets a test act in the middle of a run.
    std::function<void()> onOpen;
};

// Objects of the listed kinds, with names chosen to upset quoting and pattern matching. Several
// tests compare complete lists, such as the tables that match "t%" or the kinds found in public,
// so an object added here can change what they expect.
const char *FixtureSQL = R"SQL(
CREATE SCHEMA other;
CREATE TYPE other.mood AS ENUM ('ok', 'bad');
CREATE TYPE public.pair AS (a int, b text);
CREATE TABLE public.t1 (id int PRIMARY KEY, v text CHECK (v <> ''));
COMMENT ON TABLE public.t1 IS 'first table';
CREATE INDEX t1_v ON public.t1 (v);
CREATE TABLE public."MixedCase" (id int);
CREATE TABLE public."quo""ted" (id int);
CREATE TABLE public."顧客" (id int);
CREATE TABLE public.parted (id int, d date) PARTITION BY RANGE (d);
CREATE TABLE other.o1 (id int);
CREATE VIEW public.v1 AS SELECT id FROM public.t1;
CREATE FUNCTION public.f_out(a int, b other.mood, OUT c text) RETURNS text LANGUAGE sql AS 'SELECT ''x''';
CREATE FUNCTION public.f_none() RETURNS int LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION public.trg() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END';
CREATE TRIGGER t1_trg BEFORE INSERT OR UPDATE ON public.t1 FOR EACH ROW EXECUTE FUNCTION public.trg();
CREATE SEQUENCE public.s1 START 5 INCREMENT 3 MINVALUE 2 MAXVALUE 900 CACHE 4 CYCLE;
CREATE RULE r1 AS ON DELETE TO public.v1 DO INSTEAD NOTHING;
-- Timing and events come from what the trigger is, not from its name or WHEN text.
CREATE TRIGGER log_after_insert BEFORE UPDATE ON public.t1 FOR EACH ROW
  WHEN (OLD.v IS DISTINCT FROM 'AFTER INSERT OR DELETE') EXECUTE FUNCTION public.trg();
CREATE TRIGGER v1_before_update INSTEAD OF INSERT OR DELETE ON public.v1 FOR EACH ROW EXECUTE FUNCTION public.trg();
CREATE FOREIGN DATA WRAPPER dummy_fdw;
CREATE SERVER dummy_srv FOREIGN DATA WRAPPER dummy_fdw;
CREATE FOREIGN TABLE public.ft (id int) SERVER dummy_srv;
CREATE TRIGGER ft_trg BEFORE INSERT ON public.ft FOR EACH ROW EXECUTE FUNCTION public.trg();
CREATE MATERIALIZED VIEW public.mv1 AS SELECT id FROM public.t1;
-- Server-made objects: the triggers behind a foreign key, the view's _RETURN rule.
CREATE TABLE public.t2 (id int REFERENCES public.t1 (id));
-- Schemas whose names hold LIKE wildcards and the escape character.
CREATE SCHEMA a_b;    CREATE TABLE a_b.in_a_b (id int);
CREATE SCHEMA axb;    CREATE TABLE axb.in_axb (id int);
CREATE SCHEMA "pct%"; CREATE TABLE "pct%".in_pct (id int);
CREATE SCHEMA pctx;   CREATE TABLE pctx.in_pctx (id int);
CREATE SCHEMA "back\slash"; CREATE TABLE "back\slash".in_back (id int);
CREATE TABLE public.x_y (id int);
CREATE TABLE public.xzy (id int);
COMMENT ON TABLE public.x_y IS E'line one\nline two\r\nline three';
-- RETURNS TABLE columns are results, like OUT arguments.
CREATE FUNCTION public.f_tab(a int, b other.mood) RETURNS TABLE (x int, y text)
  LANGUAGE sql AS 'SELECT 1, ''y''';
)SQL";

} // namespace

// Runs the object list against a real server, with Session in the place of the session window.
// Most tests set options, build a Session, select a tree node and read the rows that come back;
// commands are then checked by the openings Session records. The fixture database is made once and
// shared, so a test that adds to it uses names or schemas of its own, or removes what it made.
// Options are global and are reset before each test and data row.
class TestObjectList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void tree_data();
    void tree();
    void kindLists_data();
    void kindLists();
    void allKinds_data();
    void allKinds();
    void sizesBeyondTwoGigabytes();
    void databaseNameWithQuote();
    void catalogNameThatLooksQuoted();
    void findPatternAndHistory();
    void levelOptionsLeaveListEmpty();
    void displaySchemaDialog();
    void openPassesRowArguments();
    void crossOpensReferencePages();
    void escapeStopsOpening();
    void workSpace();
    void schemaOfANodeIsExact_data();
    void schemaOfANodeIsExact();
    void temporarySchemasStayAPattern();
    void findTextIsLiteralWithoutPercent();
    void serverMadeObjectsAreNotListed_data();
    void serverMadeObjectsAreNotListed();
    void clonedPartitionTriggersAreNotListed();
    void functionListDropsTheFunction_data();
    void functionListDropsTheFunction();
    void treeMenuEntries_data();
    void treeMenuEntries();
    void commandsWithoutTheirWork();
    void displayBoxReachable();
    void treeOrderSwitchRefillsList();
    void treeChoiceWaitsForARunningStatement();

private:
    // Name of the shared database as createDatabase returned it; the tests use this and not the
    // short name they asked for.
    QString m_db;
};

void TestObjectList::initTestCase()
{
    QX_REQUIRE_SERVER();
    qxsubInitialize();
    m_db = qxtest::createDatabase(QStringLiteral("objlist"));
    qxtest::execOn(m_db, QString::fromUtf8(FixtureSQL));
    // Kinds newer than the catalog clauses: listed as their nearest kind.
    // An index and a row trigger of a partitioned table are new in
    // PostgreSQL 11.
    qxtest::execOn(m_db, qxtest::since(110000, qxtest::forServer(QStringLiteral(
        "CREATE INDEX parted_d ON public.parted (d);"
        "CREATE TRIGGER parted_trg AFTER INSERT ON public.parted FOR EACH ROW EXECUTE FUNCTION public.trg();")),
        QStringLiteral("SELECT 1")));
}

void TestObjectList::init()
{
    // Tests change these global options freely; fresh defaults keep one row's choice of layout or
    // order from leaking into the next.
    qxOption = TqxOption();
    qxOption.TempDir = qxtest::homeDir() + QStringLiteral("/tmp/");
}

// Tree: both orders, the three display modes, kind options, system schemas.
void TestObjectList::tree_data()
{
    // 0 puts the schemas on the first level with the kinds below them, 1 the other way round.
    QTest::addColumn<int>("order");
    // 0 shows every schema, 1 only the session's own, 2 the ones configured for this database.
    QTest::addColumn<int>("disp");
    QTest::addColumn<QStringList>("configured");
    QTest::addColumn<bool>("kindsOff");
    QTest::addColumn<QStringList>("mustHave");
    QTest::addColumn<QStringList>("mustNotHave");
    // Text of the node selected after building: "DB" stands for the database node, empty for no
    // selection at all.
    QTest::addColumn<QString>("selected");

    // The session's schema has image 126 and the other schemas 4, so "-public#126" also checks
    // that the session's schema is marked.
    QTest::newRow("schema-first, all") << 0 << 0 << QStringList()  << false
        << QStringList{"-other#4", "--TABLE#45", "-public#126", "--RULE#127", "-pg_toast#4", "--INDEX#46"}
        << QStringList{"--VIEW#47 under pg_toast"} << "public";
    QTest::newRow("schema-first, session only") << 0 << 1 << QStringList() << false
        << QStringList{"-public#126", "--SEQUENCE#58"} << QStringList{"-other#4", "-pg_toast#4"} << "public";
    // The session's schema is not among the configured ones, so there is no node for it and
    // nothing is selected.
    QTest::newRow("schema-first, configured without session schema") << 0 << 2 << QStringList{"other"} << false
        << QStringList{"-other#4"} << QStringList{"-public#126"} << "";
    QTest::newRow("schema-first, configured empty shows all") << 0 << 2 << QStringList() << false
        << QStringList{"-other#4", "-public#126"} << QStringList() << "public";
    // Without kinds the schemas stay in the tree with nothing below them.
    QTest::newRow("schema-first, kinds off") << 0 << 0 << QStringList() << true
        << QStringList{"-public#126"} << QStringList{"--TABLE#45"} << "public";
    QTest::newRow("kind-first, all") << 1 << 0 << QStringList() << false
        << QStringList{"-TABLE#45", "--pg_toast#4", "--public#126", "-INDEX#46", "-RULE#127"}
        << QStringList() << "DB";
    QTest::newRow("kind-first, session only") << 1 << 1 << QStringList() << false
        << QStringList{"-VIEW#47", "--public#126"} << QStringList{"--other#4"} << "DB";
    // Here the kinds are the first level and the schemas hang below them, so switching the kinds
    // off leaves the database node alone.
    QTest::newRow("kind-first, kinds off") << 1 << 0 << QStringList() << true
        << QStringList() << QStringList{"-TABLE#45", "--public#126"} << "DB";
}

void TestObjectList::tree()
{
    QFETCH(int, order);
    QFETCH(int, disp);
    QFETCH(QStringList, configured);
    QFETCH(bool, kindsOff);
    QFETCH(QStringList, mustHave);
    QFETCH(QStringList, mustNotHave);
    QFETCH(QString, selected);

    qxOption.TreeSort = order;
    if (kindsOff)
        qxOption.ShowTable = qxOption.ShowIndex = qxOption.ShowView = qxOption.ShowFunc = qxOption.ShowType
            = qxOption.ShowTrigger = qxOption.ShowSeq = qxOption.ShowConst = qxOption.ShowRule = false;
    // The display mode and the configured schemas are stored per database, one schema to a line
    // with a break after the last. A Session reads them when it is built, so they have to be
    // written first.
    QVERIFY(qxtest::setObjectTree(m_db, disp, configured.isEmpty() ? QString() : configured.join("\r\n") + "\r\n"));
    Session s(m_db);
    QCOMPARE(s.Disp, disp);
    QCOMPARE(s.cmbTree->currentIndex(), disp);
    const QStringList texts = s.treeTexts();
    QCOMPARE(texts.first(), m_db + "#1");
    for (const QString &t : mustHave)
        QVERIFY2(texts.contains(t), qPrintable(t + " missing in " + texts.join(' ')));
    for (const QString &t : mustNotHave)
        QVERIFY2(!texts.contains(t), qPrintable(t));
    if (kindsOff && order == 1)
        QCOMPARE(texts.size(), 1);

    // pg_toast has TABLE and INDEX only.
    if (order == 0 && disp == 0 && !kindsOff) {
        // With every schema shown, pg_toast stands beside the others but must have just two
        // children.
        TqxTreeNode *toast = s.lstTree->Node(0)->FindName("pg_toast", false);
        QVERIFY(toast);
        QCOMPARE(toast->Count(), 2);
    }
    TqxTreeNode *sel = s.lstTree->Selected();
    if (selected.isEmpty())
        QVERIFY(!sel);
    else if (selected == "DB")
        QCOMPARE(objlist::NodeLevel(sel), 0);
    else
        QCOMPARE(sel->Text(), selected);
    // Building the tree again does not fill the list (only the window's
    // start lists the node it comes up on).
    s.lstObject->ClearItems();
    s.ShowTree();
    QCOMPARE(s.lstObject->ItemCount(), 0);
}

// Every kind, in the detailed and the short layout.
void TestObjectList::kindLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<QString>("caption");
    // Subitem numbers, not places on screen. They can lie past the visible columns: 12 is read
    // from a list of 7 columns, because rows also carry data that the commands need. The values
    // below pair with them one to one.
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("columns");

    using P = QList<int>;
    QTest::newRow("table detailed") << "TABLE" << true << "t1" << P{0, 1, 5, 6, 10}
        << QStringList{"public", "TABLE", "○", "○", "first table"} << 12;
    QTest::newRow("partitioned table") << "TABLE" << true << "parted" << P{0, 1} << QStringList{"public", "TABLE"} << 12;
    QTest::newRow("table short") << "TABLE" << false << "顧客" << P{0, 1} << QStringList{"public", "TABLE"} << 5;
    QTest::newRow("index detailed") << "INDEX" << true << "t1_v" << P{1, 5, 6} << QStringList{"INDEX", "t1", "public"} << 10;
    QTest::newRow("view detailed") << "VIEW" << true << "v1" << P{0, 1} << QStringList{"public", "VIEW"} << 6;
    // The arguments include the type of the OUT argument c, and the result type has its own
    // subitem. other.mood keeps its schema because the session's schema is public.
    QTest::newRow("function detailed") << "FUNCTION" << true << "f_out" << P{1, 3, 4}
        << QStringList{"FUNCTION", "int4,other.mood,text", "text"} << 8;
    QTest::newRow("function short") << "FUNCTION" << false << "f_out" << P{2, 3}
        << QStringList{"int4,other.mood,text", "text"} << 7;
    // No arguments must give an empty text.
    QTest::newRow("function without arguments") << "FUNCTION" << false << "f_none" << P{2, 12}
        << QStringList{"", ""} << 7;
    // "c" is the catalog's letter for a composite type, which pair is.
    QTest::newRow("type detailed") << "TYPE" << true << "pair" << P{1, 3, 13} << QStringList{"TYPE", "c", "c"} << 7;
    QTest::newRow("trigger detailed") << "TRIGGER" << true << "t1_trg" << P{3, 4, 5, 6, 7, 8, 11}
        << QStringList{"t1", "public", "BEFORE", "INSERT, UPDATE", "public", "trg", "t1"} << 12;
    QTest::newRow("trigger short") << "TRIGGER" << false << "t1_trg" << P{2, 11} << QStringList{"t1", "t1"} << 6;
    // The values follow the fixture: minimum 2, maximum 900, step 3, cycling, cache 4.
    QTest::newRow("sequence detailed") << "SEQUENCE" << true << "s1" << P{3, 4, 5, 6, 7, 8}
        << QStringList{"", "2", "900", "3", "YES", "4"} << 12;
    // The fixture does not name its constraints. The server names them after the table and column,
    // which gives t1_pkey and t1_v_check.
    QTest::newRow("constraint detailed") << "CONSTRAINT" << true << "t1_pkey" << P{3, 4, 11}
        << QStringList{"P", "t1", "t1"} << 9;
    QTest::newRow("constraint short") << "CONSTRAINT" << false << "t1_v_check" << P{2, 3, 11}
        << QStringList{"C", "t1", "t1"} << 7;
    QTest::newRow("rule detailed") << "RULE" << true << "r1" << P{3, 5, 6, 7, 11}
        << QStringList{"v1", "DELETE", "INSTEAD", "Origin", "v1"} << 11;
    QTest::newRow("trigger timing from its type, not its name") << "TRIGGER" << true << "log_after_insert"
        << P{5, 6} << QStringList{"BEFORE", "UPDATE"} << 12;
    QTest::newRow("instead-of trigger") << "TRIGGER" << true << "v1_before_update" << P{3, 5, 6}
        << QStringList{"v1", "INSTEAD", "INSERT, DELETE"} << 12;
    // The stored comment has a "\n" and a "\r\n". Each break becomes a single blank, so the pair
    // must not leave two.
    QTest::newRow("comment on one line") << "TABLE" << true << "x_y" << P{10}
        << QStringList{"line one line two line three"} << 12;
    QTest::newRow("comment on one line, short") << "TABLE" << false << "x_y" << P{3}
        << QStringList{"line one line two line three"} << 5;
    // A partitioned index has a catalog kind of its own, yet it is listed as INDEX, as the
    // partitioned table above is listed as TABLE.
    QTest::newRow("partitioned index") << "INDEX" << true << "parted_d" << P{1, 5} << QStringList{"INDEX", "parted"}
        << 10;
    QTest::newRow("trigger on a partitioned table") << "TRIGGER" << true << "parted_trg" << P{3, 5, 6}
        << QStringList{"parted", "AFTER", "INSERT"} << 12;
    QTest::newRow("trigger on a foreign table") << "TRIGGER" << false << "ft_trg" << P{0, 11}
        << QStringList{"public", "ft"} << 6;
    QTest::newRow("materialized view") << "VIEW" << true << "mv1" << P{0, 1} << QStringList{"public", "VIEW"} << 6;
    // The two result columns follow the two inputs: a and b give int4 and other.mood, x and y give
    // int4 and text.
    QTest::newRow("function returning a table") << "FUNCTION" << true << "f_tab" << P{3}
        << QStringList{"int4,other.mood,int4,text"} << 8;
}

void TestObjectList::kindLists()
{
    QFETCH(QString, kind);
    QFETCH(bool, detailed);
    QFETCH(QString, caption);
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, values);
    QFETCH(int, columns);
    // Matches parted_d and parted_trg, which the fixture creates only from version 11 on. The
    // table parted itself has no underscore after its name and is tested on every server.
    if (caption.startsWith(QLatin1String("parted_")))
        QX_SKIP_BEFORE(110000, "an index or row trigger of a partitioned table");

    qxOption.TreeData = detailed;
    Session s(m_db);
    s.select({"public", kind});
    QCOMPARE(s.g_TreeDispState, kind);
    // The detailed layout is named after the kind; the short one is the same "SOURCE" layout that
    // the list of all kinds uses.
    QCOMPARE(s.FViewType, detailed ? kind : QStringLiteral("SOURCE"));
    QCOMPARE(s.lstObject->ColumnCount(), columns);
    TqxListItem *r = s.row(caption);
    QVERIFY2(r, qPrintable(caption));
    // A row's image is its kind's code, which other tests use to pick rows by kind.
    QCOMPARE(r->ImageIndex(), GetObjectTypeCode(kind));
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(r->SubItem(positions.at(i)), values.at(i));
    // Every row must belong to the schema of the selected node, not just the one looked up above.
    for (int i = 0; i < s.lstObject->ItemCount(); ++i)
        QCOMPARE(s.lstObject->Item(i)->SubItem(0), QStringLiteral("public"));
    // every column says what it holds: no two share a caption (the
    // constraint lists name their second kind column "制約種別")
    QStringList captions;
    for (int c = 0; c < s.lstObject->ColumnCount(); ++c)
        captions << s.lstObject->Column(c).Caption;
    // A set keeps equal captions once, so it is smaller than the list if two columns share one.
    QCOMPARE(QSet<QString>(captions.begin(), captions.end()).size(), captions.size());
    if (kind == QLatin1String("CONSTRAINT"))
        QCOMPARE(captions.at(detailed ? 4 : 3), QStringLiteral("制約種別"));
}

void TestObjectList::allKinds_data()
{
    QTest::addColumn<bool>("treeData");
    QTest::newRow("TreeData off") << false;
    QTest::newRow("TreeData on") << true;
}

void TestObjectList::allKinds()
{
    QFETCH(bool, treeData);
    qxOption.TreeData = treeData;
    Session s(m_db);
    s.select({"public"});
    // A schema node stands for all kinds, which the list state writes as "%".
    QCOMPARE(s.g_TreeDispState, QStringLiteral("%"));
    QCOMPARE(s.FViewType, QStringLiteral("SOURCE"));
    QCOMPARE(s.lstObject->ColumnCount(), treeData ? 9 : 8);
    // Collects the kinds that occur. Comparing the whole set catches a kind that is missing as
    // well as one that should not be there.
    QSet<int> images;
    for (int i = 0; i < s.lstObject->ItemCount(); ++i)
        images << s.lstObject->Item(i)->ImageIndex();
    QCOMPARE(images, (QSet<int>{45, 46, 47, 52, 55, 57, 58, 66, 127}));

    // The place of the argument list depends on the list state and the layout, so it is asked for
    // and not written as a number.
    const int args = objlist::FunctionArgumentsSubItem(s.g_TreeDispState, treeData);
    TqxListItem *f = s.row("f_out");
    QVERIFY(f);
    QCOMPARE(f->SubItem(args), QStringLiteral("int4,other.mood,text"));
    // Subitem 8 holds the OID of a function or type, by which an overload can be told from its
    // namesakes.
    QVERIFY(f->SubItem(8).toInt() > 0);
    TqxListItem *trg = s.row("t1_trg");
    QCOMPARE(trg->SubItem(11), QStringLiteral("t1"));
    TqxListItem *type = s.row("pair", 55);
    QCOMPARE(type->SubItem(13), QStringLiteral("c"));
    QVERIFY(type->SubItem(8).toInt() > 0);
    // The partitioned table appears under the ordinary table's code here too.
    QVERIFY(s.row("parted", 45));

    // The other schema's enum through the kind-first tree with everything.
    s.select({});
    QVERIFY(s.row("mood", 55));
    QCOMPARE(s.row("mood", 55)->SubItem(0), QStringLiteral("other"));
}

// The size column is computed in 64 bits: a relation of 2 GiB and more.
void TestObjectList::sizesBeyondTwoGigabytes()
{
    // At the default page size of 8 KB, 300000 pages are 2,400,000 KB. In bytes that is
    // 2,457,600,000, more than the 2,147,483,647 a signed 32-bit number can hold. The catalog
    // figure is set directly, so no such table has to exist.
    qxtest::execOn(m_db, "UPDATE pg_class SET relpages = 300000 WHERE relname = 't1'");
    qxOption.TreeData = true;
    Session s(m_db);
    s.select({"public", "TABLE"});
    // The size is padded on the left to a fixed width.
    QCOMPARE(s.row("t1")->SubItem(4), QStringLiteral("   2,400,000"));
    qxtest::execOn(m_db, "UPDATE pg_class SET relpages = 0 WHERE relname = 't1'");
}

void TestObjectList::databaseNameWithQuote()
{
    // The database name holds a single quote, which would end a text constant early in a list
    // query that used the name unescaped.
    const QString db = qxtest::createDatabase(QStringLiteral("o'q"));
    qxtest::execOn(db, "CREATE TABLE x (id int); CREATE INDEX x_i ON x (id)");
    qxOption.TreeData = true;
    Session s(db);
    s.select({"public", "TABLE"});
    // Neither table nor index names a tablespace, so the database's own default has to be looked
    // up, which is where the name matters.
    QCOMPARE(s.row("x")->SubItem(3), QStringLiteral("pg_default"));
    s.select({"public", "INDEX"});
    QCOMPARE(s.row("x_i")->SubItem(3), QStringLiteral("pg_default"));
}

// A table literally named "t" (with the quotes) next to the table t: the
// rows show the two overloads apart, and the argument list read by each
// row's oid names that function's own type.
void TestObjectList::catalogNameThatLooksQuoted()
{
    // Uses a database of its own, so the odd table names do not appear in the lists of the shared
    // one.
    const QString db = qxtest::createDatabase(QStringLiteral("objq"));
    // Doubled quotes inside a quoted identifier stand for one quote, so the second table's name is
    // the three characters "t" with its quotes. Each overload returns a word telling which one
    // ran.
    qxtest::execOn(db, R"SQL(
CREATE TABLE t (a int);
CREATE TABLE """t""" (b text);
CREATE FUNCTION pick(x t) RETURNS text LANGUAGE sql AS 'SELECT ''plain''';
CREATE FUNCTION pick(x """t""") RETURNS text LANGUAGE sql AS 'SELECT ''quoted''';
)SQL");
    Session s(db);
    s.select({"public", "FUNCTION"});
    QStringList shown, args;
    // Where the argument list stands depends on the state the selection has just set, so this
    // comes after it.
    const int argSub = objlist::FunctionArgumentsSubItem(s.g_TreeDispState, qxOption.TreeData);
    for (int i = 0; i < s.lstObject->ItemCount(); ++i)
        if (s.lstObject->Item(i)->Caption() == QLatin1String("pick")) {
            // Takes the arguments twice for each overload: as the row shows them, and as read from
            // the server by the row's OID.
            shown << s.lstObject->Item(i)->SubItem(argSub);
            args << ddl::routineIdentity(s.conn, s.lstObject->Item(i)->SubItem(8).toUInt(),
                                         sqltext::NameCase::Quoted).arguments;
        }
    // The order of two rows with the same name is not fixed, so both lists are sorted; a quote
    // sorts before the letter t.
    shown.sort();
    args.sort();
    // (types of the session's schema, which pg_catalog has none of, bare)
    QCOMPARE(shown, (QStringList{R"("""t""")", R"(t)"}));
    QCOMPARE(args, (QStringList{R"("public"."""t""")", R"("public"."t")"}));
    // sequence values of servers before 10 are read from the sequence itself
    QVERIFY(ddl::sequenceValuesSQL("public", R"("s")", 90600, sqltext::NameCase::Quoted)
                .endsWith(R"( FROM "public"."""s""")"));
    // each list names the type of its own overload
    pg::Query q(&s.conn);
    // The cast of NULL to the named type makes the server choose the overload, and its answer
    // shows whether the argument text names the right table.
    for (const QString &a : args) {
        // The statement holds the colons of a cast and quoted names, so it goes out without
        // looking for parameters in it.
        q.setParamCreation(false);
        q.setSQL(QStringLiteral("SELECT pick(NULL::%1)").arg(a));
        q.open();
        // Three quotes in a row occur only in the text of the table whose name holds quotes.
        QCOMPARE(q.fields(0).asString(), a.contains(QLatin1String("\"\"\"")) ? QStringLiteral("quoted")
                                                                             : QStringLiteral("plain"));
    }
}

void TestObjectList::findPatternAndHistory()
{
    Session s(m_db);
    // Captions in sorted order, so the checks do not depend on how the list is ordered.
    const auto names = [&] {
        QStringList r;
        for (int i = 0; i < s.lstObject->ItemCount(); ++i)
            r << s.lstObject->Item(i)->Caption();
        r.sort();
        return r;
    };
    // With the default options the text is looked for anywhere in the name, so "ixed" finds
    // MixedCase.
    s.cmbFind->setEditText("ixed");
    s.select({"public", "TABLE"});
    QCOMPARE(names(), QStringList{"MixedCase"});
    s.cmbFind->setEditText("ixed"); // the server compares case-sensitively
    // With this off the text has to match the whole name, and no table is called "ixed".
    qxOption.FindAuto = false;
    s.select({"public", "TABLE"});
    QCOMPARE(names(), QStringList());
    // The user's own "%" still works with FindAuto off: names that begin with t match, while
    // parted does not.
    s.cmbFind->setEditText("t%");
    s.select({"public", "TABLE"});
    QCOMPARE(names(), (QStringList{"t1", "t2"}));
    // A double quote in the text is matched as an ordinary character of the name.
    s.cmbFind->setEditText("quo\"ted");
    s.select({"public", "TABLE"});
    QCOMPARE(names(), QStringList{"quo\"ted"});
    // A grep refill ignores the box.
    s.ShowObject(true);
    QVERIFY(names().size() >= 5);

    // History: the same text twice keeps one entry at the top; 20 kept.
    QCOMPARE(s.cmbFind->itemText(0), QStringLiteral("quo\"ted"));
    // The history holds quo"ted, t% and ixed at this point. Searching for ixed again moves it to
    // the top, so the count stays three. The number supposes an empty history at the start, so a
    // search in a test that runs earlier would change it.
    s.cmbFind->setEditText("ixed");
    s.select({"public", "TABLE"});
    QCOMPARE(s.cmbFind->count(), 3);
    QCOMPARE(s.cmbFind->itemText(0), QStringLiteral("ixed"));
    // Twenty-five new texts push out all earlier entries and the first five of their own: n24 down
    // to n5 remain.
    for (int i = 0; i < 25; ++i) {
        s.cmbFind->setEditText(QStringLiteral("n%1").arg(i));
        s.ShowObject(false);
    }
    QStringList stored;
    // Read from the settings while the session is still open: the history is stored with each
    // search, not on closing.
    LoadWhereList("%", "%", stored);
    QCOMPARE(stored.size(), 20);
    QCOMPARE(stored.first(), QStringLiteral("n24"));
    Session again(m_db);
    QCOMPARE(again.cmbFind->count(), 20);
    QCOMPARE(again.cmbFind->itemText(0), QStringLiteral("n24"));
}

void TestObjectList::levelOptionsLeaveListEmpty()
{
    // The two options decide whether the database node and a schema node list their objects.
    qxOption.ShowLevel0 = false;
    qxOption.ShowLevel1 = false;
    Session s(m_db);
    s.select({});
    // Not even columns are set up, which tells a switched-off level from one that was listed and
    // found empty.
    QCOMPARE(s.lstObject->ColumnCount(), 0);
    s.select({"public"});
    QCOMPARE(s.lstObject->ColumnCount(), 0);
    // The option is looked at on each selection, so the same session follows it.
    qxOption.ShowLevel0 = true;
    s.select({});
    QVERIFY(s.row("o1"));
}

void TestObjectList::displaySchemaDialog()
{
    Session s(m_db);
    // Nothing ticked: warned, the dialog stays; then "other" ticked and OK.
    int warnings = 0;
    // Answers two kinds of request. For the schema dialog it presses OK with nothing ticked, which
    // raises a warning and comes back into this same responder; that inner call counts it and
    // returns. The outer call then ticks "other" and presses OK again.
    qxui::ScopedResponder r([&](const qxui::DialogRequest &req) {
        qxui::DialogAnswer a;
        if (req.kind == qxui::DialogKind::Custom) {
            auto *dlg = static_cast<TfrmProject *>(req.dialog);
            dlg->btnOkClick();
            for (int i = 0; i < dlg->chkUserList->count(); ++i)
                if (dlg->chkUserList->item(i)->text() == "other")
                    dlg->chkUserList->item(i)->setCheckState(Qt::Checked);
            dlg->btnOkClick();
            // Passes on the result the dialog gave itself, so the caller acts as if the user had
            // closed it.
            a.result = dlg->result();
        } else {
            ++warnings;
            a.button = QMessageBox::Ok;
        }
        return a;
    });
    s.cmbTree->setCurrentIndex(2);
    // The handler is called directly after the box has been set, as a choice by the user would do.
    s.cmbTreeChange(2);
    QCOMPARE(warnings, 1);
    QCOMPARE(s.Disp, 2);
    // The ticked schemas are in the settings as soon as the dialog is accepted.
    QCOMPARE(objlist::LoadConfiguredSchemas(m_db), QStringList{"other"});
    // The database node lists the configured schemas only.
    s.select({});
    for (int i = 0; i < s.lstObject->ItemCount(); ++i)
        QCOMPARE(s.lstObject->Item(i)->SubItem(0), QStringLiteral("other"));
    QVERIFY(s.lstObject->ItemCount() > 0);
    // Closing the list stores the display mode, which is read back below.
    s.CloseObjectList();
    TqxRegistry reg;
    QVERIFY(reg.OpenKeyReadOnly(objlist::ObjectTreeKey(m_db)));
    QCOMPARE(reg.GetInteger("Disp", -1), 2);
    reg.WriteString("Schema", QString());
    reg.WriteInteger("Disp", 0);
    reg.CloseKey();
}

void TestObjectList::openPassesRowArguments()
{
    Session s(m_db);
    s.select({"public"});
    s.lstObject->clearSelection();
    // The names contain capitals, a quote and Japanese letters. They must reach the opener as the
    // catalog has them, without added quotes.
    for (const char *name : {"MixedCase", "quo\"ted", "顧客", "f_out", "t1_trg"})
        s.row(QString::fromUtf8(name))->setSelected(true);
    s.actOpenDefineExecute();
    QCOMPARE(s.opened.size(), 5);
    // A row that was opened loses its selection.
    QCOMPARE(s.lstObject->SelCount(), 0);
    // Collected by name, so the order of opening does not matter.
    QMap<QString, OpenCall> byName;
    for (const OpenCall &c : s.opened)
        byName[c.name] = c;
    for (const char *name : {"MixedCase", "quo\"ted", "顧客"}) {
        const OpenCall c = byName.value(QString::fromUtf8(name));
        QCOMPARE(c.type, 45);
        QCOMPARE(c.schema, QStringLiteral("public"));
        QCOMPARE(c.oid, 0u);
        QCOMPARE(c.mode, int(omDefine));
    }
    // A function is passed with its OID, because overloads share a name. A trigger is passed with
    // its table, because its name is unique only within the table. Tables need neither, hence the
    // 0 above.
    QVERIFY(byName["f_out"].oid > 0);
    QCOMPARE(byName["f_out"].type, 52);
    QCOMPARE(byName["t1_trg"].table, QStringLiteral("t1"));
    QCOMPARE(byName["t1_trg"].oid, 0u);

    // Counted data open: ticked with 0 keeps the default and opens with 0.
    s.opened.clear();
    s.row("t1")->setSelected(true);
    qxui::ScopedResponder r([](const qxui::DialogRequest &) {
        qxui::DialogAnswer a;
        a.button = QMessageBox::Ok;
        a.value = "0";
        a.checkStates = {true};
        return a;
    });
    s.actOpenDataTopExecute();
    // The default count stays at 1000 although the box was ticked: 0 is used for this one opening
    // and is not stored.
    QCOMPARE(qxOption.DefTopRecord, 1000);
    QCOMPARE(s.opened.size(), 1);
    QCOMPARE(s.opened.first().top, 0);
    QCOMPARE(s.opened.first().mode, int(omData));
}

// 相関 - クロスリファレンス opens each selected object of a kind with a
// reference page on that page (the function by its OID, the trigger with
// its table); an index has none and opens nothing.
void TestObjectList::crossOpensReferencePages()
{
    Session s(m_db);
    s.select({"public"});
    s.lstObject->clearSelection();
    // Working out which entries are enabled is done here, so it is called again after each change
    // of the selection.
    s.mnuObjectClick();
    QVERIFY(!s.actCross->isEnabled());
    for (const char *name : {"v1", "t1_v", "f_out", "t1_trg", "s1"})
        s.row(QString::fromUtf8(name))->setSelected(true);
    s.row("t1", 45)->setSelected(true);
    s.mnuObjectClick();
    // One selected object with a reference page is enough; the index t1_v in the selection does
    // not switch the entry off.
    QVERIFY(s.actCross->isEnabled());
    s.actCross->trigger();
    // The index loses its selection too, although it opens nothing.
    QCOMPARE(s.lstObject->SelCount(), 0);
    QMap<QString, OpenCall> byName;
    for (const OpenCall &c : s.opened) {
        QCOMPARE(c.mode, int(omCross));
        byName[c.name] = c;
    }
    // QMap gives its keys sorted, so this is the complete set of opened objects; t1_v is not in
    // it.
    QCOMPARE(byName.keys(), (QStringList{"f_out", "s1", "t1", "t1_trg", "v1"}));
    QCOMPARE(byName["t1"].type, 45);
    QCOMPARE(byName["v1"].type, 47);
    QCOMPARE(byName["s1"].type, 58);
    QCOMPARE(byName["f_out"].type, 52);
    QVERIFY(byName["f_out"].oid > 0);
    QCOMPARE(byName["t1_trg"].table, QStringLiteral("t1"));
}

void TestObjectList::escapeStopsOpening()
{
    Session s(m_db);
    s.select({"public", "TABLE"});
    // The loop below takes the first five rows by number, so there must be that many.
    QVERIFY(s.lstObject->ItemCount() >= 5);
    s.lstObject->clearSelection();
    for (int i = 0; i < 5; ++i)
        s.lstObject->Item(i)->setSelected(true);
    // The Escape is noted while the second object is being opened. The run has to see it before
    // the third, which gives two opened and three left.
    s.onOpen = [&] {
        if (s.opened.size() == 2)
            qxui::noteEscape();
    };
    // the stop is told: what was opened and what was not
    QStringList told;
    qxui::ScopedResponder r([&](const qxui::DialogRequest &req) {
        told << req.text;
        qxui::DialogAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    });
    s.actOpenExecute();
    QCOMPARE(told, QStringList{QStringLiteral("処理を中断しました。\n開いたオブジェクト: 2 件\n"
                                              "開かなかったオブジェクト: 3 件\nエラー: 0 件")});
    QCOMPARE(s.opened.size(), 2);
    // What was not opened stays selected, so the user can go on from there. Row 0 was opened and
    // row 4 was not.
    QCOMPARE(s.lstObject->SelCount(), 3);
    QVERIFY(!s.lstObject->Item(0)->Selected());
    QVERIFY(s.lstObject->Item(4)->Selected());
}

void TestObjectList::workSpace()
{
    // The list is global and also stored, so it is emptied in both places before counting.
    WorkSpaceList.clear();
    SaveWorkSpace();
    // Lives outside the block below, since it has to outlast the first session.
    TqxListView strip;
    strip.setMultiSelect(true);
    objlist::SetupWorkSpaceColumns(&strip);
    QString caption;
    {
        Session s(m_db);
        // Kept for later: after the session is gone, the entries are still looked up by its
        // caption.
        caption = s.ListSessionCaption();
        s.select({"public", "FUNCTION"});
        s.lstObject->clearSelection();
        s.row("f_out")->setSelected(true);
        s.actAddWorkSpaceExecute();
        s.actAddWorkSpaceExecute(); // the same entry once
        s.select({"public", "TABLE"});
        s.row("t1")->setSelected(true);
        // The return value counts the entries newly added, here t1; the function is already in the
        // list from before.
        QCOMPARE(objlist::AddWorkSpaceEntries(&s), 1);
        QCOMPARE(WorkSpaceList.size(), 2);
    }
    // A restart reads them back from the store.
    WorkSpaceList.clear();
    objlist::FillWorkSpaceList(&strip, {caption});
    QCOMPARE(strip.ItemCount(), 2);
    // A function's entry shows its arguments to tell overloads apart; a table's shows just name
    // and schema.
    QCOMPARE(strip.Item(0)->Caption(), QStringLiteral("f_out(int4,other.mood,text) (public)"));
    QCOMPARE(strip.Item(1)->Caption(), QStringLiteral("t1 (public)"));
    // The session closed: hidden, still stored.
    objlist::FillWorkSpaceList(&strip, {});
    QCOMPARE(strip.ItemCount(), 0);
    QCOMPARE(WorkSpaceList.size(), 2);

    // A function created again under a new OID opens every function of its
    // name, with one warning.
    Session s(m_db);
    objlist::FillWorkSpaceList(&strip, {caption});
    // Dropping and creating gives the same signature under a new OID, so the OID stored in the
    // entry no longer finds anything.
    qxtest::execOn(m_db, "DROP FUNCTION public.f_out(int, other.mood);"
                         "CREATE FUNCTION public.f_out(a int, b other.mood, OUT c text) RETURNS text LANGUAGE sql AS 'SELECT ''y''';");
    strip.selectAll();
    int warnings = 0;
    qxui::ScopedResponder r([&](const qxui::DialogRequest &) {
        ++warnings;
        qxui::DialogAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    });
    // Filled by the opening callback: the OID for a function (kind 52), 0 for anything else.
    QList<quint32> oids;
    // The first callback turns an entry's caption into its open session, or null if there is none;
    // the second receives each object to open.
    objlist::OpenWorkSpaceRows(
        &strip, [&](const QString &c) -> TObjectListPart * { return c == caption ? &s : nullptr; },
        [&](TObjectListPart *, int type, const QString &, const QString &, quint32 oid, const QString &) {
            oids << (type == 52 ? oid : 0u);
        },
        false);
    // One opening for the single function called f_out and one for t1. The stale OID costs a
    // warning but not the opening.
    QCOMPARE(oids.size(), 2);
    QCOMPARE(warnings, 1);

    // Rename and delete.
    objlist::RenameWorkSpaceRow(strip.Item(1), "mine");
    strip.clearSelection();
    strip.Item(0)->setSelected(true);
    objlist::DeleteWorkSpaceRows(&strip);
    LoadWorkSpace();
    QCOMPARE(WorkSpaceList.size(), 1);
    QCOMPARE(WorkSpaceList.first().Title, QStringLiteral("mine"));
}

// A schema node lists the objects of exactly that schema, whatever
// wildcards or escape characters its name holds.
void TestObjectList::schemaOfANodeIsExact_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QStringList>("tables");
    // As a LIKE pattern "a_b" would also match axb, so a name taken for a pattern would list
    // in_axb as well. The other rows do the same for "%" and the backslash.
    QTest::newRow("underscore") << "a_b" << QStringList{"in_a_b"};
    QTest::newRow("letter in the underscore's place") << "axb" << QStringList{"in_axb"};
    QTest::newRow("percent") << "pct%" << QStringList{"in_pct"};
    QTest::newRow("percent's prefix") << "pctx" << QStringList{"in_pctx"};
    // The schema is back\slash; the doubled backslash belongs to the C++ text. In LIKE a single
    // one would escape the letter after it.
    QTest::newRow("backslash") << "back\\slash" << QStringList{"in_back"};
}

void TestObjectList::schemaOfANodeIsExact()
{
    QFETCH(QString, schema);
    QFETCH(QStringList, tables);
    const auto names = [](Session &s) {
        QStringList r;
        for (int i = 0; i < s.lstObject->ItemCount(); ++i)
            r << s.lstObject->Item(i)->Caption();
        return r;
    };
    // Both tree orders and both layouts are tried with a new Session each time, because the tree
    // is built from the options when the Session starts.
    for (const int order : {0, 1}) {
        qxOption.TreeSort = order;
        for (const bool treeData : {false, true}) {
            qxOption.TreeData = treeData;
            Session s(m_db);
            // The path follows the order of the levels: schema then kind, or kind then schema.
            s.select(order == 0 ? QStringList{schema, "TABLE"} : QStringList{"TABLE", schema});
            QCOMPARE(names(s), tables);
            // The schema node itself: every kind of that schema.
            if (order == 0) {
                // A node for the whole schema exists as a first level only in this order. Each of
                // these schemas holds one plain table, so the list of all kinds is the same single
                // row.
                s.select({schema});
                QCOMPARE(names(s), tables);
            }
        }
    }
}

// "pg_temp" stands for the temporary schema of every session.
void TestObjectList::temporarySchemasStayAPattern()
{
    Session s(m_db);
    // The table is made on the session's own connection, because a temporary table can be seen
    // only by the connection that made it. The tree is read again since the schema may have come
    // into being just now.
    pg::Query q(&s.conn);
    q.setSQL(QStringLiteral("CREATE TEMP TABLE my_temp (id int)"));
    q.execSQL();
    s.ShowTree();
    s.select({"pg_temp", "TABLE"});
    QVERIFY(s.row("my_temp"));
    // The row shows the real schema with its number. Only the first eight characters are compared,
    // since the number differs from run to run.
    QCOMPARE(s.row("my_temp")->SubItem(0).left(8), QStringLiteral("pg_temp_"));
}

// A find text without "%" is a name: its "_" is no wildcard.
void TestObjectList::findTextIsLiteralWithoutPercent()
{
    Session s(m_db);
    const auto names = [&] {
        QStringList r;
        for (int i = 0; i < s.lstObject->ItemCount(); ++i)
            r << s.lstObject->Item(i)->Caption();
        r.sort();
        return r;
    };
    // As a pattern "x_y" would also match xzy, which is in the fixture for this reason. The check
    // runs with FindAuto on and then off.
    s.cmbFind->setEditText("x_y");
    s.select({"public", "TABLE"});
    QCOMPARE(names(), QStringList{"x_y"});
    qxOption.FindAuto = false;
    s.cmbFind->setEditText("x_y");
    s.select({"public", "TABLE"});
    QCOMPARE(names(), QStringList{"x_y"});
    // With "%" the text is the user's own pattern, "_" included.
    s.cmbFind->setEditText("x_y%");
    s.select({"public", "TABLE"});
    QCOMPARE(names(), (QStringList{"x_y", "xzy"}));
}

// The triggers behind foreign keys and a view's _RETURN rule are the
// server's, not the user's: no list offers them.
void TestObjectList::serverMadeObjectsAreNotListed_data()
{
    QTest::addColumn<bool>("treeData");
    QTest::addColumn<QStringList>("path");
    // An object of the same kind that the user made. It must be listed, or an empty list would
    // pass the test.
    QTest::addColumn<QString>("own");
    QTest::newRow("triggers, detailed") << true << QStringList{"public", "TRIGGER"} << "t1_trg";
    QTest::newRow("triggers, short") << false << QStringList{"public", "TRIGGER"} << "t1_trg";
    QTest::newRow("rules, detailed") << true << QStringList{"public", "RULE"} << "r1";
    QTest::newRow("rules, short") << false << QStringList{"public", "RULE"} << "r1";
    QTest::newRow("all kinds") << false << QStringList{"public"} << "t1_trg";
}

void TestObjectList::serverMadeObjectsAreNotListed()
{
    QFETCH(bool, treeData);
    QFETCH(QStringList, path);
    QFETCH(QString, own);
    qxOption.TreeData = treeData;
    Session s(m_db);
    {
        // The fixture does have them.
        pg::Query q(&s.conn);
        // Makes sure there is something to hide: the foreign key of t2 puts internal triggers on
        // t1, and each view has one _RETURN rule.
        q.setSQL(QStringLiteral("SELECT (SELECT count(*) FROM pg_trigger WHERE tgisinternal "
                                "AND tgrelid = 'public.t1'::regclass), "
                                "(SELECT count(*) FROM pg_rewrite WHERE rulename = '_RETURN' "
                                "AND ev_class = 'public.v1'::regclass)"));
        q.open();
        QVERIFY(q.fields(0).asInteger() > 0);
        QCOMPARE(q.fields(1).asInteger(), 1);
    }
    s.select(path);
    QVERIFY(s.row(own));
    for (int i = 0; i < s.lstObject->ItemCount(); ++i) {
        const QString c = s.lstObject->Item(i)->Caption();
        // The server gives the triggers behind a foreign key names with this beginning.
        QVERIFY2(!c.startsWith(QLatin1String("RI_ConstraintTrigger")), qPrintable(c));
        QVERIFY2(c != QLatin1String("_RETURN"), qPrintable(c));
    }
}

// A row trigger of a partitioned table is cloned onto each partition by the
// server: the clone can be neither dropped nor written on its own, so only
// the parent's trigger and the partition's own ones are listed.
void TestObjectList::clonedPartitionTriggersAreNotListed()
{
    QX_SKIP_BEFORE(110000, "a row trigger of a partitioned table");
    // Uses a schema of its own, so the tables listed for public stay as other tests expect, and is
    // written so that it can run again on the same database. Making the partition is what clones
    // parted_trg onto it.
    qxtest::execOn(m_db, "CREATE SCHEMA IF NOT EXISTS parts;"
                         "CREATE TABLE IF NOT EXISTS parts.parted_2026 PARTITION OF public.parted "
                         "  FOR VALUES FROM ('2026-01-01') TO ('2027-01-01');"
                         "DROP TRIGGER IF EXISTS own_trg ON parts.parted_2026;"
                         "CREATE TRIGGER own_trg BEFORE INSERT ON parts.parted_2026 "
                         "  FOR EACH ROW EXECUTE FUNCTION public.trg();");
    Session s(m_db);
    s.select({"parts", "TRIGGER"});
    QStringList names;
    for (int i = 0; i < s.lstObject->ItemCount(); ++i)
        names << s.lstObject->Item(i)->Caption();
    // Compared in full, so a clone of parted_trg would show up as a second name.
    QCOMPARE(names, QStringList{"own_trg"});
    s.select({"public", "TRIGGER"});
    QVERIFY(s.row("parted_trg"));
}

// The argument list read by a row's oid is what DROP FUNCTION takes: the
// server finds the function by it.
void TestObjectList::functionListDropsTheFunction_data()
{
    QTest::addColumn<QString>("create");
    // Each row creates the same function name, which works because the test drops it again before
    // the next row.
    QTest::newRow("returns table") << "CREATE FUNCTION public.g_tab(a int, b other.mood) RETURNS TABLE (x int, "
                                      "y other.mood) LANGUAGE sql AS 'SELECT 1, b'";
    QTest::newRow("out and in-out") << "CREATE FUNCTION public.g_tab(a int, INOUT b other.mood, OUT c text) "
                                       "LANGUAGE sql AS 'SELECT b, ''c'''";
    QTest::newRow("variadic") << "CREATE FUNCTION public.g_tab(a int, VARIADIC b text[]) RETURNS SETOF text "
                                 "LANGUAGE sql AS 'SELECT unnest(b)'";
}

void TestObjectList::functionListDropsTheFunction()
{
    QFETCH(QString, create);
    qxtest::execOn(m_db, create);
    Session s(m_db);
    s.select({"public", "FUNCTION"});
    TqxListItem *f = s.row("g_tab");
    QVERIFY(f);
    // The text shown in the list would not do here, since it adds the result columns: for the
    // first row it would name four arguments, and the server knows no such function.
    const QString args = ddl::routineIdentity(s.conn, f->SubItem(8).toUInt(), qxNameCase()).arguments;
    pg::Query drop(&s.conn);
    // The argument text has to reach the server unchanged, so no parameters are looked for in it.
    drop.setParamCreation(false);
    drop.setSQL(QStringLiteral("DROP FUNCTION public.g_tab(") + args + QLatin1Char(')'));
    drop.execSQL();
    pg::Query left(&s.conn);
    left.setSQL(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'g_tab'"));
    left.open();
    // Nothing of that name is left, so the list found this very function.
    QCOMPARE(left.fields(0).asInteger(), 0);
}

// The tree's pop-up: its entries in order, each shown for the nodes it
// belongs to; the tool commands are not built yet and stay disabled.
void TestObjectList::treeMenuEntries_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("shown");
    // An empty path is the database node itself.
    QTest::newRow("database") << QStringList()
        << QStringList{"actUser", "actStorage", "actSession", "actLock", "actDatabase", "actPerform", "actDBExport"};
    QTest::newRow("schema") << QStringList{"public"} << QStringList{"actLogon", "mnuTB1", "actNew", "actDBExport"};
    QTest::newRow("kind") << QStringList{"public", "TABLE"} << QStringList{"actNew"};
}

void TestObjectList::treeMenuEntries()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, shown);
    Session s(m_db);
    s.select(path);
    // Called without opening the menu; it sets which entries are visible for the selected node.
    s.popTreePopup();
    QStringList all, visible;
    for (QAction *a : s.popTree->actions()) {
        // Takes hidden entries too, so the full order is checked for every node. mnuTB1 is the
        // separator and is left out of the enabled check below.
        all << a->objectName();
        if (a->isVisible())
            visible << a->objectName();
    }
    QCOMPARE(all, (QStringList{"actLogon", "mnuTB1", "actNew", "actUser", "actStorage", "actSession", "actLock",
                               "actDatabase", "actPerform", "actDBExport"}));
    QCOMPARE(visible, shown);
    // actNew has its work already and is checked on its own below.
    for (QAction *a : s.popTree->actions())
        if (a->objectName() != "actNew" && !a->isSeparator())
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    if (shown.contains("actNew")) {
        // New creates an object of the node's kind (a schema for a schema node).
        QCOMPARE(s.actNew->data().toInt(), objlist::NodeImage(s.lstTree->Selected()));
        QVERIFY(s.actNew->isEnabled());
    }
}

// Commands whose work is not there yet are disabled, and their keys do
// nothing: F2 leaves the caption alone. A registered command enables its
// entry and its key.
void TestObjectList::commandsWithoutTheirWork()
{
    Session s(m_db);
    s.resize(900, 600);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    s.select({"public", "TABLE"});
    s.lstObject->clearSelection();
    s.row("t1")->setSelected(true);
    // Selecting a row does not make it the current one, and the F2 key works on the current one,
    // so both are set.
    s.lstObject->setCurrentIndex(s.lstObject->model()->index(s.row("t1")->Index(), 0));
    s.mnuObjectClick();
    for (const char *name : {"actDelete", "actRename", "actScript", "actCopy", "actPaste", "actPrint", "actGrant",
                             "actGrep", "actExport", "actLoad", "actMatrix", "actAnalyze"})
        QVERIFY2(!s.findChild<QAction *>(name)->isEnabled(), name);
    QVERIFY(s.actOpenDefine->isEnabled());
    QVERIFY(s.actAddWorkSpace->isEnabled());

    QTest::keyClick(s.lstObject, Qt::Key_F2);
    // Neither an open editor nor a changed caption may result from the key.
    QVERIFY(!s.lstObject->IsEditing());
    QCOMPARE(s.row("t1")->Caption(), QStringLiteral("t1"));

    int deleted = 0;
    // Commands are registered for all object lists at once and not for one session. The handler is
    // told which list called it.
    TObjectListPart::RegisterCommand("actDelete", [&](TObjectListPart *part) {
        QCOMPARE(part, static_cast<TObjectListPart *>(&s));
        ++deleted;
    });
    // The entries are worked out again here; registering alone does not switch an entry on.
    s.mnuObjectClick();
    QVERIFY(s.actDelete->isEnabled());
    QTest::keyClick(s.lstObject, Qt::Key_Delete);
    // Taken out again while the variables the handler refers to still exist, so that no later test
    // finds it.
    TObjectListPart::RegisterCommand("actDelete", nullptr);
    QCOMPARE(deleted, 1);
    s.mnuObjectClick();
    QVERIFY(!s.actDelete->isEnabled());
}

// At the tree's designed width the display box is on screen: the tool
// panel wraps instead of hiding it behind an overflow button.
void TestObjectList::displayBoxReachable()
{
    Session s(m_db);
    s.resize(900, 600);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    // The two widths add up to the window's 900, with the tree at its designed 259.
    s.spl1->setSizes({259, 641});
    // Lets the new widths reach the layouts before positions are read.
    QCoreApplication::processEvents();
    for (QWidget *w : std::initializer_list<QWidget *>{s.cmbTree, s.lblOwner, s.btnTree1, s.btnTree2, s.btnLevel0,
                                                       s.btnLevel1}) {
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        // The widgets lie in different parents, so each rectangle is translated to the tree panel
        // before the test that it fits inside.
        const QRect r(w->mapTo(s.pnlTree, QPoint(0, 0)), w->size());
        QVERIFY2(s.pnlTree->rect().contains(r), qPrintable(w->objectName()));
    }
    // The tree starts below the panel.
    QVERIFY(s.lstTree->geometry().top() >= s.pnlTool->geometry().bottom());
    // Narrower still: everything stays on screen, in more rows.
    s.spl1->setSizes({120, 780});
    QCoreApplication::processEvents();
    const QRect r(s.cmbTree->mapTo(s.pnlTree, QPoint(0, 0)), s.cmbTree->size());
    QVERIFY(s.cmbTree->isVisible());
    // The box starts no higher than the height of a button, so it has moved down to a later row.
    QVERIFY(r.top() >= s.btnTree1->height());
    QVERIFY(s.lstTree->geometry().top() >= s.pnlTool->geometry().bottom());
}

// Switching the tree order selects another node: the list and the status
// count follow it.
void TestObjectList::treeOrderSwitchRefillsList()
{
    QString status;
    // Catches the status text in a local variable. The sink is removed at the end of the test,
    // since it refers to that variable.
    qxui::setStatusSink([&](const QString &t) { status = t; });
    Session s(m_db);
    s.select({"public", "TABLE"});
    // o1 belongs to the schema other, so it tells a list of public from a list of everything.
    QVERIFY(!s.row("o1"));
    // The kind-first order comes up on the database node, which lists all schemas, and so o1
    // appears.
    s.btnTree2->click();
    QCOMPARE(objlist::NodeLevel(s.lstTree->Selected()), 0);
    QVERIFY(s.row("o1"));
    QCOMPARE(status, QString::number(s.lstObject->ItemCount()) + QStringLiteral("個のオブジェクトがあります。"));
    // Back in schema-first order the session's schema is selected: t1 is listed and o1 is not.
    s.btnTree1->click();
    QCOMPARE(s.lstTree->Selected()->Text(), QStringLiteral("public"));
    QVERIFY(!s.row("o1"));
    QVERIFY(s.row("t1"));
    QCOMPARE(status, QString::number(s.lstObject->ItemCount()) + QStringLiteral("個のオブジェクトがあります。"));
    qxui::setStatusSink(nullptr);
}

// A node clicked just before a window runs a statement on the session: the
// list's refill comes due while that statement is waited for (the wait keeps
// timers served), and waits for its end instead of sending a statement of
// its own on the busy connection.
void TestObjectList::treeChoiceWaitsForARunningStatement()
{
    Session s(m_db);
    s.resize(600, 400);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    s.spl1->setSizes({250, 350});
    s.select({"public", "TABLE"});
    QVERIFY(!s.row("o1"));
    // Looks for the schema node by its text, to click it with the mouse instead of using select(),
    // which refills the list itself.
    TqxTreeNode *root = s.lstTree->Node(0);
    TqxTreeNode *other = nullptr;
    for (int i = 0; root && i < root->Count(); ++i)
        if (root->Child(i)->Text() == QLatin1String("other"))
            other = root->Child(i);
    QVERIFY(other);
    // Records the boxes that come up and answers them with Return. At the end there must be none,
    // so a refill that failed on the busy connection would show.
    qxtest::DialogKeys boxes({}, qxtest::DialogKeys::key(Qt::Key_Return));
    QVERIFY(qxtest::clickItem(s.lstTree, other));
    {
        pg::Query q(&s.conn);
        // Sleeps 0.4 seconds on the server, long enough for the refill asked for by the click to
        // come due during the wait.
        q.setSQL(QStringLiteral("SELECT 7 FROM pg_sleep(0.4)"));
        q.open();
        // The statement still gets its own answer, so the refill did not come between.
        QCOMPARE(q.fields(0).asInteger(), 7);
    }
    // The refill comes after the statement, in a later turn of the event loop, so it is waited
    // for.
    QTRY_VERIFY(s.row("o1"));
    QVERIFY(!s.row("t1"));
    QCOMPARE(boxes.texts, QStringList());
}

QX_TEST_MAIN(TestObjectList)
#include "tst_objectlist.moc"
