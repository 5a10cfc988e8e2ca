// Objects whose OIDs lie above 2^31-1: a cluster of this test's own has its
// OID counter set to 3,000,000,000 before its first start, so every object
// the test makes there has such an OID. The object list opens, scripts and
// copies them, the comparison pairs them, the privilege window reads and
// revokes each overload's privileges, the references follow them and a
// table's data page posts into it, each reaching the right object by its OID.

#include "qxtest.h"
#include "qxclick.h"

#include "editors/ddlrun/objopsrun.h"
#include "datatools/compare/compare.h"
#include "data/frame/rdata.h"
#include "data/grid/qxdbgrid_model.h"
#include "ddl/depends.h"
#include "editors/grant/fgrant.h"
#include "platform/base/objectkind.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"
#include "objlisttest.h"
#include "editors/objwindows.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "platform/text/qxtextfile.h"
#include "sqltools/source/fsource.h"
#include "editors/table/ftable.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

namespace {

// run() puts a tool's name straight after this text, so it has to end in a slash. With an absolute
// path, the tools that make the cluster and the server they start come from one installation,
// whatever PATH says.
const char *const kPgBin = "/usr/lib/postgresql/15/bin/";
// No TCP port is opened. The number only becomes part of the socket file's name, so another server
// on the same number does not collide with this one.
const QString kPort = QStringLiteral("5432");   // the socket lives in the cluster's own folder

// The two functions share a name, so only the argument types or the OID tell them apart. The
// literal 'x' stands once in the whole text: initTestCase replaces it to make the second database,
// and another 'x' here would change that object too. The schema holds four relations (t, its key's
// index, v and s), a number initTestCase checks.
const char *const kFixture = R"SQL(
    CREATE SCHEMA big;
    CREATE SCHEMA dst;
    CREATE TABLE big.t (id int PRIMARY KEY, v text);
    CREATE VIEW big.v AS SELECT id, v FROM big.t;
    CREATE SEQUENCE big.s START 5;
    CREATE FUNCTION big.f(a int) RETURNS int LANGUAGE sql AS $$SELECT a + 1$$;
    CREATE FUNCTION big.f(a text) RETURNS text LANGUAGE sql AS $$SELECT a || 'x'$$;
)SQL";

// A throwaway cluster in a folder of its own, reached over its socket only.
// As root it runs as the postgres user, as the suite's own server does.
class Cluster
{
public:
    // Also covers a run that ends before cleanupTestCase. stop() clears its own state, so a second
    // call finds nothing to do.
    ~Cluster() { stop(); }

    QString folder() const { return m_dir ? m_dir->path() : QString(); }

    // Creates the cluster with its next OID at `nextOid` and starts it;
    // returns what failed, empty when it runs.
    QString start(quint32 nextOid)
    {
        // The folder holds the server's socket as well as its data. Linux limits a socket path to
        // about 107 bytes, so a much deeper folder would keep the server from starting.
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qx_largeoid_XXXXXX"));
        if (!m_dir->isValid())
            return QStringLiteral("no temporary folder");
        // initdb and the server refuse to run as root, and QTemporaryDir makes a folder that only
        // its owner may enter. Without the change of owner the postgres user could not create the
        // data folder in it.
        if (::getuid() == 0) {
            const passwd *pw = ::getpwnam("postgres");
            if (!pw || ::chown(m_dir->path().toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0)
                return QStringLiteral("cannot hand the folder to postgres");
        }
        const QString data = m_dir->path() + QStringLiteral("/data");
        // connect() sends no password, which works because of trust authentication. The
        // superuser's name given here has to match the one connect() uses.
        QString err = run("initdb", {"-D", data, "-U", "postgres", "--auth=trust", "-E", "UTF8", "--locale=C.UTF-8",
                                     "--no-sync"});
        // Each step runs only if the one before it returned no error text. pg_resetwal needs a
        // data folder that exists and a server that is not running, so it can stand only between
        // initdb and the start. What initdb made keeps its low OIDs; only later objects count on
        // from nextOid.
        if (err.isEmpty())
            err = run("pg_resetwal", {"-o", QString::number(nextOid), "-D", data});
        // With -w, pg_ctl returns once the server takes connections, or fails after 60 seconds, so
        // callers may connect at once. pg_ctl hands the -o text to a shell, which turns the two
        // quotes into an empty listen_addresses: no TCP at all. fsync may be off because the data
        // is thrown away.
        if (err.isEmpty())
            err = run("pg_ctl", {"-D", data, "-w", "-t", "60", "-l", m_dir->path() + "/server.log", "-o",
                                 "-p " + kPort + " -k " + m_dir->path() + " -c listen_addresses='' -c fsync=off",
                                 "start"});
        m_started = err.isEmpty();
        return err;
    }

    void stop()
    {
        // An immediate stop ends open connections and skips the final checkpoint, which is enough
        // for data about to be deleted. It has to come before m_dir is reset: the command needs
        // the path, and resetting removes the folder under the server.
        if (m_started)
            run("pg_ctl", {"-D", m_dir->path() + "/data", "-m", "immediate", "-w", "stop"});
        m_started = false;
        m_dir.reset();
    }

    void connect(pg::Connection &c, const QString &db) const
    {
        // The folder stands where a host name would. libpq takes a host that begins with a slash
        // as the directory of a Unix socket.
        c.setParam(QStringLiteral("Server"), folder());
        c.setParam(QStringLiteral("Port"), kPort);
        c.setParam(QStringLiteral("Database"), db);
        c.setParam(QStringLiteral("User_Name"), QStringLiteral("postgres"));
        c.connect();
    }

    void exec(const QString &db, const QString &sql) const
    {
        // A new connection for each call keeps these statements out of the transaction and
        // settings of the session under test.
        pg::Connection c;
        connect(c, db);
        c.execute(sql);
    }

    QString value(const QString &db, const QString &sql) const
    {
        // Because it reads over its own connection, the result shows only what the program has
        // committed. A query without rows gives an empty string, the same as an empty value does.
        pg::Connection c;
        connect(c, db);
        pg::Query q(&c);
        // The queries passed here contain :: casts and ':' literals, and none of those colons
        // marks a parameter.
        q.setParamCreation(false);
        q.setSQL(sql);
        q.open();
        return q.eof() ? QString() : q.fields(0).asString();
    }

private:
    // Returns an empty string on success, otherwise the tool's name and its output, with stderr
    // merged in. As root the command line becomes "runuser -u postgres -- program args"; the "--"
    // keeps runuser from reading the tool's options as its own.
    QString run(const char *tool, const QStringList &args)
    {
        QProcess p;
        QStringList all = args;
        QString program = QString::fromLatin1(kPgBin) + QLatin1String(tool);
        if (::getuid() == 0) {
            all = QStringList{"-u", "postgres", "--", program} + args;
            program = QStringLiteral("runuser");
        }
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, all);
        // A program that cannot be started fails here too, since waitForFinished then returns
        // false. The two minutes are longer than the 60 seconds pg_ctl allows itself, so pg_ctl
        // can report its own timeout first.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QLatin1String(tool) + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_started = false;
};

// Accepts a dialog as it was offered: the proposed name and the ticks come back unchanged. A paste
// answered this way keeps the original names, which works because it goes into a different schema.
qxui::DialogAnswer ok(const qxui::DialogRequest &q)
{
    qxui::DialogAnswer a;
    a.button = QMessageBox::Ok;
    a.value = q.value;
    a.checkStates = q.checkStates;
    return a;
}

} // namespace

using namespace objlisttest;

class TestLargeOid : public QObject
{
    Q_OBJECT

    Cluster cluster;
    // Declared after the cluster, so it is destroyed before it, and the windows go while their
    // server still runs.
    std::unique_ptr<TfrmMain> main;
    // Kept as decimal text and compared with QString::number of the program's values. An OID
    // squeezed through a signed 32-bit integer shows up at once: 3000000000 would read
    // -1294967296.
    QString fInt, fText;   // the two overloads' OIDs in database one

    TfrmObject *logon(const QString &db)
    {
        auto *s = new TfrmObject(main.get(), cluster.folder(), kPort, db, QStringLiteral("public"),
                                 QStringLiteral("postgres"), QString());
        s->show();
        return s;
    }
    QString functionText(const QString &db, const QString &signature)
    {
        // The cast picks the overload by its argument types. The server raises an error if there
        // is none, so a missing copy cannot pass as an empty body.
        return cluster.value(db, "SELECT pg_get_functiondef('" + signature + "'::regprocedure)");
    }

private slots:
    void initTestCase()
    {
        qxsubInitialize();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        RegisterViewSeqSchemaWindows();
        TfrmTable::Register();
        TfrmSource::Register();
        const QString err = cluster.start(3000000000u);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // PostgreSQL refuses CREATE DATABASE inside a transaction block, and several statements
        // sent as one string count as one, so each database gets its own call.
        cluster.exec("postgres", "CREATE DATABASE one");
        cluster.exec("postgres", "CREATE DATABASE two");
        cluster.exec("one", kFixture);
        // the second database differs in the text overload's body only
        cluster.exec("two", QString::fromUtf8(kFixture).replace(QStringLiteral("'x'"), QStringLiteral("'y'")));
        for (const char *db : {"one", "two"}) {
            // every object of the fixture, and the database itself, lies above 2^31-1
            const QString low = cluster.value(
                db, "SELECT count(*) FROM (SELECT c.oid::bigint AS o FROM pg_class c JOIN pg_namespace n "
                    "ON n.oid = c.relnamespace WHERE n.nspname = 'big' UNION ALL SELECT p.oid::bigint FROM pg_proc p "
                    "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'big' UNION ALL "
                    "SELECT oid::bigint FROM pg_database WHERE datname = current_database()) x "
                    "WHERE o <= 2147483647");
            QCOMPARE(low, QStringLiteral("0"));
            // The count of low OIDs would also be 0 if the fixture had made nothing, so this
            // second count proves that the relations are there.
            QCOMPARE(cluster.value(db, "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                       "WHERE n.nspname = 'big' AND c.oid::bigint > 2147483647"),
                     QStringLiteral("4"));   // t, its key's index, v, s
        }
        // A regprocedure prints as a signature; going through oid to bigint gives the plain
        // number. These numbers hold for database one only, as the second database has OIDs of its
        // own.
        fInt = cluster.value("one", "SELECT 'big.f(int)'::regprocedure::oid::bigint");
        fText = cluster.value("one", "SELECT 'big.f(text)'::regprocedure::oid::bigint");
        QVERIFY(fInt.toLongLong() > 2147483647 && fText.toLongLong() > 2147483647);
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase()
    {
        // The main window owns the sessions, so it goes first; stopping the server before it would
        // leave them with dead connections.
        main.reset();
        cluster.stop();
    }
    void init()
    {
        // The options are global to the program, so each test starts from the same values whatever
        // the last one changed. Committing at once matters here: the checks read over other
        // connections.
        qxOption.UpdateToCommit = true;
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxOption.Encoding = 2;   // UTF-8 files
        ScriptOption = TScriptOption();
    }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // Both overloads open from the list, each in its own window on its own
    // OID with its own body.
    void openFunctionsFromTheList()
    {
        TfrmObject *s = logon("one");
        select(s, {"big", "FUNCTION"});
        // selectEvery adds to the selection, so it is emptied first. It is used for "f" because
        // the name alone fits two rows.
        s->lstObject->clearSelection();
        selectEvery(s, "f");
        QCOMPARE(s->lstObject->SelCount(), 2);
        QStringList failures;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            failures << q.text;
            return qxui::DialogAnswer{};
        });
        s->actOpenSourceExecute();
        QCOMPARE(failures, QStringList());
        QMap<QString, QString> bodies;   // OID -> window text
        for (TfrmSource *w : main->findChildren<TfrmSource *>())
            bodies.insert(QString::number(w->L_intOID), w->txtSource->text());
        // Two windows on one OID would collapse into a single key and fail here. QMap sorts its
        // keys as text, which matches creation order: both numbers have ten digits and the integer
        // overload was made first.
        QCOMPARE(bodies.keys(), (QStringList{fInt, fText}));
        QVERIFY2(bodies.value(fInt).contains("a + 1"), qPrintable(bodies.value(fInt)));
        QVERIFY2(bodies.value(fText).contains("a || 'x'"), qPrintable(bodies.value(fText)));
        for (TfrmSource *w : main->findChildren<TfrmSource *>())
            w->CloseWindow();
        // Runs the pending deleteLater calls now, so that no source window closed above is left
        // when its session closes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeSession(s);
    }

    // The script output of every kind, into one file: each object once, both
    // overloads with their own bodies.
    void scriptOutput()
    {
        QTemporaryDir tmp;
        const QString file = tmp.path() + "/all.sql";
        TfrmObject *s = logon("one");
        select(s, {"big"});
        selectRows(s, {"t", "v", "s"});
        selectEvery(s, "f");
        QCOMPARE(s->lstObject->SelCount(), 5);
        QStringList messages;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            // The option dialog is filled in and confirmed inside the responder. Its result is
            // read after the click, because the click is what sets it.
            if (q.kind == qxui::DialogKind::Custom) {
                auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
                o->chkOneScript->setChecked(true);
                o->txtDir->setText(file);
                o->btnOk->click();
                qxui::DialogAnswer a;
                a.result = o->result();
                return a;
            }
            messages << q.text;
            return ok(q);
        });
        trigger(s, s->actScript);
        QCOMPARE(messages, QStringList{"スクリプトが出力されました。"});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = qxtext::decode(f.readAll(), qxtext::Encoding::UTF8);
        // Exactly one match is required. If one overload were written twice in place of the other,
        // one body would be counted twice and the other not at all.
        for (const char *piece : {"CREATE TABLE \"big\".\"t\"", "VIEW \"big\".\"v\"", "CREATE SEQUENCE \"big\".\"s\"",
                                  "(a integer)", "(a text)", "SELECT a + 1", "SELECT a || 'x'"})
            QVERIFY2(text.count(QString::fromUtf8(piece)) == 1, qPrintable(QString::fromUtf8(piece) + "\n" + text));
        closeSession(s);
    }

    // Copy and paste into another schema: both overloads arrive, each with
    // its own body, beside the table, the view and the sequence.
    void copyAndPaste()
    {
        TfrmObject *s = logon("one");
        select(s, {"big"});
        selectRows(s, {"t", "v", "s"});
        selectEvery(s, "f");
        trigger(s, s->actCopy);
        select(s, {"dst"});
        QStringList messages;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            if (q.kind == qxui::DialogKind::Message)
                messages << q.text;
            return ok(q);
        });
        trigger(s, s->actPaste);
        QVERIFY2(functionText("one", "dst.f(int)").contains("SELECT a + 1"), qPrintable(messages.join('\n')));
        QVERIFY(functionText("one", "dst.f(text)").contains("SELECT a || 'x'"));
        QCOMPARE(cluster.value("one", "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                      "WHERE n.nspname = 'dst' AND c.relname IN ('t', 'v', 's')"),
                 QStringLiteral("3"));
        closeSession(s);
        // Puts the empty target schema back, so the database is again as the fixture left it.
        cluster.exec("one", "DROP SCHEMA dst CASCADE; CREATE SCHEMA dst");
    }

    // The comparison pairs the overloads by their definitions and finds the
    // one whose body differs, naming each side's OID.
    void compareTwoDatabases()
    {
        pg::Connection c1, c2;
        cluster.connect(c1, "one");
        cluster.connect(c2, "two");
        compare::Request req;
        // The request holds pointers to the two connections, so both have to outlive the
        // comparison.
        req.side1 = {&c1, QStringLiteral("big"), QStringLiteral("big")};
        req.side2 = {&c2, QStringLiteral("big"), QStringLiteral("big")};
        req.options = TScriptOption();
        // Starts as true, so the check after the call also proves that Compare set it.
        bool stopped = true;
        const QVector<compare::CompRow> rows = compare::Compare(req, [] { return false; }, {}, &stopped);
        QVERIFY(!stopped);
        const QString fText2 = cluster.value("two", "SELECT 'big.f(text)'::regprocedure::oid::bigint");
        const QString fInt2 = cluster.value("two", "SELECT 'big.f(int)'::regprocedure::oid::bigint");
        QStringList functions, others;
        for (const compare::CompRow &row : rows) {
            const QString line = QString::number(row.oid1) + "/" + QString::number(row.oid2) + " "
                                 + compare::VerdictText(row.verdict);
            if (row.kind == QLatin1String("FUNCTION"))
                functions << line;
            else if (row.verdict != compare::Verdict::Equal)
                others << row.kind + " " + row.name + " " + line;
        }
        // Both lists are sorted because the order of the rows is not part of the test. Each line
        // joins both OIDs and the verdict, so overloads paired crosswise would fail even with the
        // right verdicts.
        functions.sort();
        QStringList expected{fInt + "/" + fInt2 + " " + compare::VerdictText(compare::Verdict::Equal),
                             fText + "/" + fText2 + " " + compare::VerdictText(compare::Verdict::Different)};
        expected.sort();
        QCOMPARE(functions, expected);
        QCOMPARE(others, QStringList());   // the table, view and sequence are alike
    }

    // The privilege window over both overloads reads each one's list by its
    // OID: PUBLIC holds EXECUTE on the integer one only. Revoking that row
    // takes it from that overload and leaves the other and the owner alone.
    void privilegesOfEachOverload()
    {
        cluster.exec("one", "REVOKE EXECUTE ON FUNCTION big.f(text) FROM PUBLIC");
        // Lists who may execute each overload. A function whose privileges were never changed has
        // a null proacl, so acldefault fills in the built-in ones; grantee 0 is PUBLIC. Before the
        // revoke the integer overload gives "public" and "postgres" and the text one "postgres"
        // alone; afterwards each gives "postgres" only.
        const QString acl = "SELECT string_agg(p.oid::bigint || ':' || CASE WHEN a.grantee = 0 THEN 'public' "
                            "ELSE pg_get_userbyid(a.grantee) END, ',' ORDER BY p.oid, a.grantee) "
                            "FROM pg_proc p, aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) a "
                            "WHERE p.oid IN ('big.f(int)'::regprocedure, 'big.f(text)'::regprocedure)";
        TfrmObject *s = logon("one");
        select(s, {"big", "FUNCTION"});
        s->lstObject->clearSelection();
        selectEvery(s, "f");
        trigger(s, s->actGrant);
        auto *w = main->FindWindow<TfrmGrant>(s, TWindowObject(), false);
        QVERIFY(w);
        QStringList oids;
        for (const bulkgrant::Item &item : w->Items())
            oids << QString::number(item.oid);
        oids.sort();
        QCOMPARE(oids, (QStringList{fInt, fText}));
        QList<TqxListItem *> publicRows;
        int ownerRows = 0;
        for (int i = 0; i < w->lstGrant->ItemCount(); ++i) {
            TqxListItem *row = w->lstGrant->Item(i);
            if (row->SubItem(0) != QLatin1String("EXECUTE"))
                continue;
            if (row->Caption() == QLatin1String("public"))
                publicRows << row;
            else if (row->Caption() == QLatin1String("postgres"))
                ++ownerRows;
        }
        // One owner row per overload, but a single public row, since the text overload lost its
        // own above. The row picked for the revoke therefore belongs to the integer overload.
        QCOMPARE(ownerRows, 2);
        QCOMPARE(publicRows.size(), 1);

        w->lstGrant->clearSelection();
        publicRows.first()->setSelected(true);
        QStringList asked;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            a.checkStates = q.checkStates;
            return a;
        });
        w->popRevoke->trigger();
        QCOMPARE(asked, (QStringList{"オブジェクト権限を取り消しますか？", "権限を取り消しました。"}));
        QCOMPARE(cluster.value("one", acl), fInt + ":postgres," + fText + ":postgres");
        w->close();
        closeSession(s);
        // Gives both overloads back the access that functions have by default.
        cluster.exec("one", "GRANT EXECUTE ON FUNCTION big.f(int), big.f(text) TO PUBLIC");
    }

    // The references of a table and of the view over it are followed by
    // their OIDs, the view's through its select rule.
    void referencesFollowLargeOids()
    {
        pg::Connection c;
        cluster.connect(c, "one");
        auto names = [](const ddl::DepNode &n) {
            QStringList out;
            for (const ddl::DepNode &child : n.children)
                out << QString::number(child.object.type) + " " + child.object.schema + "." + child.object.name;
            out.sort();
            return out;
        };
        const QSet<ObjectKind::Code> kinds{ObjectKind::Table, ObjectKind::Index, ObjectKind::View, ObjectKind::Sequence};
        ddl::DepObject t{ObjectKind::Table, "big", "t", {}, {}, 0};
        // The object is built with OID 0, and the lookup by name fills it in before the tree is
        // asked for.
        t.oid = ddl::findObjectOid(c, t.type, t.schema, t.name, {});
        QCOMPARE(QString::number(t.oid), cluster.value("one", "SELECT 'big.t'::regclass::oid::bigint"));
        // With true the tree holds what depends on the object, with false, as for the view below,
        // what the object itself needs. The comparison is exact, so the key's index must not
        // appear although indexes are among the kinds asked for.
        QCOMPARE(names(ddl::buildDependencyTree(c, t, true, 1, kinds)),
                 QStringList{QString::number(ObjectKind::View) + " big.v"});
        ddl::DepObject v{ObjectKind::View, "big", "v", {}, {}, 0};
        v.oid = ddl::findObjectOid(c, v.type, v.schema, v.name, {});
        QVERIFY(v.oid > 2147483647u);
        QCOMPARE(names(ddl::buildDependencyTree(c, v, false, 1, kinds)),
                 QStringList{QString::number(ObjectKind::Table) + " big.t"});
    }

    // The table's data page finds its table and key by the table's OID: a
    // value typed into a cell is posted when the user steps to the next
    // record, into that row only.
    void dataPagePostsIntoTheTable()
    {
        cluster.exec("one", "INSERT INTO big.t VALUES (1, 'a'), (2, 'b')");
        main->show();
        // Typed keys go to the widget with the focus, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        TfrmObject *s = logon("one");
        auto *w = static_cast<TfrmTable *>(s->OpenObject(ObjectKind::Table, "big", "t", omData, false, 0, 0, QString()));
        QVERIFY(w);
        TfraData *f = w->fraData;
        QTRY_VERIFY(f->Active() && f->Model()->CanModify());
        QAbstractItemView *grid = f->GridType() ? static_cast<QAbstractItemView *>(f->grdData1) : f->grdData2;
        // One grid shows a record as a row, the other as a column. Column v of the first record is
        // therefore row 0, column 1 in the first and row 1, column 0 in the second, and the key
        // for the next record is Down or Right to match.
        const QModelIndex cell = f->GridType() ? grid->model()->index(0, 1) : grid->model()->index(1, 0);
        QCOMPARE(cell.data().toString(), QStringLiteral("a"));
        QVERIFY(qxtest::clickCell(grid, cell));
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit *e = f->GridType() ? f->grdData1->CellEditor() : f->grdData2->CellEditor();
        QVERIFY(e);
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("typed"));
        // Sent to whatever has the focus, which is the open cell editor, as a user's key would be.
        // Leaving the record is what posts the value.
        QTest::keyClick(QApplication::focusWidget(), f->GridType() ? Qt::Key_Down : Qt::Key_Right);
        // Id and value are joined, so "1typed,2b" shows both that the first row was written and
        // that the second was left alone.
        QCOMPARE(cluster.value("one", "SELECT string_agg(id || v, ',' ORDER BY id) FROM big.t"),
                 QStringLiteral("1typed,2b"));
        w->SetModified(false);
        w->close();
        closeSession(s);
        cluster.exec("one", "DELETE FROM big.t");
    }
};

QX_TEST_MAIN(TestLargeOid)
#include "tst_largeoid.moc"
