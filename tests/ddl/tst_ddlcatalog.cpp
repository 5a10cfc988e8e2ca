/*
 * Runs the catalog readers and statement writers against a PostgreSQL server and compares what the
 * server then holds with what was asked for. initTestCase() creates a database, the schemas s, "
 * sp " and sp, and three roles; the tests work on one shared connection and leave their objects in
 * place. Order matters in one spot: aclApplyBody() changes the table s.t that aclReadBody()
 * creates. Most slots wrap a body method and turn an exception into a failure. cleanupTestCase()
 * removes the roles, which would outlive the database.
 */
#include "qxtest.h"
#include "catalogsession.h"

#include "ddl/acl.h"
#include "ddl/depends.h"
#include "ddl/function.h"
#include "ddl/index.h"
#include "ddl/lookup.h"
#include "ddl/objscript.h"
#include "ddl/scriptcache.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgerror.h"
#include "platform/pg/pgquery.h"
#include "core/qxsub.h"
#include "ddl/storage.h"

#include <QRandomGenerator>

// Catalog readers and writers on the real server: privileges, storage
// parameters and dependency trees.
class TestDdlCatalog : public QObject
{
    Q_OBJECT

    QString db;
    QString sfx; // role names are global to the cluster
    pg::Connection conn;

    QString role(const char *base) const { return QString::fromLatin1(base) + sfx; }

    // Callers count on an exception when the server refuses a statement;
    // grantOptionWithoutCascadeBody() catches it as pg::Error.
    void exec(const QString &sql) { ddltest::exec(conn, sql); }

    // The grant table of s.t for the roles given, loaded from the server.
    ddl::GrantTable grants(ObjectKind::Code kind, const QString &name, const QStringList &roles, quint32 oid = 0)
    {
        // The rows follow the order of roles and must be in place before applyAcl() runs, so that
        // each role asked about has a row to receive its states.
        ddl::GrantTable t;
        t.objType = kind;
        t.privileges = ddl::privilegesOf(kind);
        for (const QString &r : roles) {
            ddl::GrantRow row;
            row.name = r;
            t.rows << row;
        }
        // A name does not tell overloaded functions apart, so for a function the caller passes an
        // empty name and the oid. For tables the oid stays 0 and the name in schema s decides.
        ddl::applyAcl(t, ddl::loadObjectAcl(conn, kind, QStringLiteral("s"), name, oid));
        return t;
    }
    QString cells(const ddl::GrantTable &t, const QString &role)
    {
        // One field per privilege, in the column order of privilegesOf(): "*" is granted, "G"
        // granted with grant option, empty not granted. For a table "|||G|||" means SELECT, column
        // 3, with grant option. "?" marks a role without a row, which would otherwise look like a
        // role without privileges.
        const int i = t.indexOf(role);
        return i < 0 ? QStringLiteral("?") : t.rows.at(i).current.join(QLatin1Char('|'));
    }

    // The test bodies; the slots report an exception as a failure.
    void aclReadBody()
    {
        const QString me = qxtest::server().user;
        // The SET ROLE makes alice the recorded grantor of bob's privilege, and she needs USAGE on
        // the schema to reach the table at all. RESET ROLE must follow, because the later
        // statements and tests use the same connection.
        exec(QStringLiteral("CREATE TABLE s.t(a int); CREATE TABLE s.nul(a int); CREATE TABLE s.emp(a int);"
                            "REVOKE ALL ON s.emp FROM %1; GRANT USAGE ON SCHEMA s TO %2;"
                            "GRANT SELECT ON s.t TO %2 WITH GRANT OPTION; GRANT UPDATE ON s.t TO PUBLIC;"
                            "SET ROLE %2; GRANT SELECT ON s.t TO %3; RESET ROLE;"
                            "CREATE FUNCTION s.f(int) RETURNS int LANGUAGE sql AS 'SELECT 1'")
                 .arg(me, role("alice"), role("bob")));
        const QStringList roles{me, role("alice"), role("bob"), QStringLiteral("public")};
        const ddl::GrantTable t = grants(ObjectKind::Table, QStringLiteral("t"), roles);
        QCOMPARE(cells(t, me), QStringLiteral("*|*|*|*|*|*|*"));
        QCOMPARE(cells(t, role("alice")), QStringLiteral("|||G|||"));
        QCOMPARE(cells(t, role("bob")), QStringLiteral("|||*|||"));   // granted by alice, not the owner
        QCOMPARE(cells(t, QStringLiteral("public")), QStringLiteral("||||||*"));
        bool bobByAlice = false;
        // The cells do not show who granted a privilege; the entries do. The grantor matters
        // because a privilege has to be revoked in the name of the role that gave it.
        for (const ddl::AclEntry &e : t.entries)
            if (e.grantee == role("bob") && e.grantor == role("alice"))
                bobByAlice = true;
        QVERIFY(bobByAlice);

        // NULL list: the owner's defaults; empty list: nothing at all
        QCOMPARE(cells(grants(ObjectKind::Table, QStringLiteral("nul"), roles), me), QStringLiteral("*|*|*|*|*|*|*"));
        // REVOKE ALL leaves an empty list in the catalog, which is not the same as NULL: the
        // owner's defaults must not be filled in here.
        const ddl::GrantTable e = grants(ObjectKind::Table, QStringLiteral("emp"), roles);
        QCOMPARE(cells(e, me), QStringLiteral("||||||"));
        // Row 0 is the owner, the first of roles.
        QVERIFY(!e.rows.at(0).marked);

        // a function's NULL list: owner and public may execute
        pg::Query q(&conn);
        // The cast to regprocedure picks the overload by its argument types and fails if there is
        // none, so the oid read here is that of s.f(int).
        q.setSQL(QStringLiteral("SELECT 's.f(int)'::regprocedure::oid"));
        q.open();
        const ddl::GrantTable f = grants(ObjectKind::Function, QString(), roles, q.fields(0).asLargeInt());
        // A function has the one privilege EXECUTE, so the cell text has no bars.
        QCOMPARE(cells(f, me), QStringLiteral("*"));
        QCOMPARE(cells(f, QStringLiteral("public")), QStringLiteral("*"));
    }

    void aclApplyBody()
    {
        // Starts from the privileges aclReadBody() left on s.t: alice has SELECT with grant
        // option, bob has SELECT from her, and public has UPDATE.
        const QString me = qxtest::server().user;
        const QStringList roles{me, role("alice"), role("bob"), role("carl"), QStringLiteral("public")};
        ddl::GrantTable t = grants(ObjectKind::Table, QStringLiteral("t"), roles);
        // Changes the wished state alone; working out the statements is left to grantStatements().
        // The role must be one of roles, since indexOf() gives a negative index for an unknown
        // one.
        auto set = [&](const QString &r, int col, const char *state) { t.rows[t.indexOf(r)].current[col] = QString::fromLatin1(state); };
        set(role("bob"), 3, "");         // granted by alice: revoked as alice
        set(role("alice"), 3, "*");      // grant option only (she passed it on)
        set(QStringLiteral("public"), 6, "");
        set(role("carl"), 1, "G");       // INSERT with grant option
        set(QStringLiteral("public"), 0, "G"); // DELETE to public: no grant option
        // Bob's SELECT rests on alice's grant option. The server will not take that option away
        // without CASCADE while his grant exists, so running the script also tests the order of
        // the two revokes.
        QStringList script = ddl::grantStatements(t,
            ddl::grantObjectText(
                ObjectKind::Table, QStringLiteral("s"), QStringLiteral("t"), sqltext::NameCase::Quoted),
            sqltext::NameCase::Quoted);
        // Drops the items that consist of a semicolon and nothing else; the join below puts the
        // separators back.
        script.removeAll(QStringLiteral(";"));
        // In one transaction, so a statement that fails leaves the privileges as they were and not
        // half changed.
        exec(QStringLiteral("BEGIN; ") + script.join(QStringLiteral("; ")) + QStringLiteral("; COMMIT"));

        // Read again from the server, because t holds the wishes and would agree with itself.
        const ddl::GrantTable after = grants(ObjectKind::Table, QStringLiteral("t"), roles);
        QCOMPARE(cells(after, role("alice")), QStringLiteral("|||*|||"));
        QCOMPARE(cells(after, role("bob")), QStringLiteral("||||||"));
        QCOMPARE(cells(after, role("carl")), QStringLiteral("|G|||||"));
        // Grant option on DELETE was asked for, but PostgreSQL gives PUBLIC no grant options, so a
        // plain grant has to come out. The UPDATE in the last column is gone.
        QCOMPARE(cells(after, QStringLiteral("public")), QStringLiteral("*||||||"));
        QCOMPARE(cells(after, me), QStringLiteral("*|*|*|*|*|*|*"));
    }

    // Only alice's grant option is taken away, but she passed the privilege
    // on to carl: without CASCADE ticked the server refuses, and carl keeps
    // what he was given.
    void grantOptionWithoutCascadeBody()
    {
        const QString me = qxtest::server().user;
        // Builds the chain owner, alice, carl: his SELECT depends on her grant option. Unlike in
        // aclApplyBody(), the dependent privilege is not being revoked along with it.
        exec(QStringLiteral("CREATE TABLE s.go(a int); GRANT USAGE ON SCHEMA s TO %1;"
                            "GRANT SELECT ON s.go TO %1 WITH GRANT OPTION;"
                            "SET ROLE %1; GRANT SELECT ON s.go TO %2; RESET ROLE")
                 .arg(role("alice"), role("carl")));
        const QStringList roles{me, role("alice"), role("carl")};
        ddl::GrantTable t = grants(ObjectKind::Table, QStringLiteral("go"), roles);
        // From "G" to "*": alice keeps SELECT and loses the right to pass it on.
        t.rows[t.indexOf(role("alice"))].current[3] = QStringLiteral("*");
        QStringList script = ddl::grantStatements(t,
            ddl::grantObjectText(
                ObjectKind::Table, QStringLiteral("s"), QStringLiteral("go"), sqltext::NameCase::Quoted),
            sqltext::NameCase::Quoted);
        script.removeAll(QStringLiteral(";"));
        bool refused = false;
        try {
            exec(QStringLiteral("BEGIN; ") + script.join(QStringLiteral("; ")) + QStringLiteral("; COMMIT"));
        } catch (const pg::Error &) {
            refused = true;
            // After an error the server refuses further commands until the open transaction ends,
            // and the checks below use this same connection.
            exec(QStringLiteral("ROLLBACK"));
        }
        // On failure the script is printed, which shows whether a CASCADE slipped in.
        QVERIFY2(refused, qPrintable(script.join(QStringLiteral("; "))));
        const ddl::GrantTable after = grants(ObjectKind::Table, QStringLiteral("go"), roles);
        // Both cells must be as before the attempt; the "G" shows that alice did not lose her
        // option either.
        QCOMPARE(cells(after, role("alice")), QStringLiteral("|||G|||"));
        QCOMPARE(cells(after, role("carl")), QStringLiteral("|||*|||"));
    }

    void storageRoundTripBody()
    {
        // The text column makes the server keep a TOAST table, which is where the toast. options
        // are stored. s.c names p2 before p1, the reverse of both creation and name order, so the
        // check of the parents at the end can tell inheritance order from those.
        exec(QStringLiteral("CREATE TABLE s.st(a int, b text) WITH (autovacuum_vacuum_scale_factor = 2.5, "
                            "autovacuum_enabled = on, fillfactor = 70, toast.autovacuum_vacuum_threshold = 100);"
                            "CREATE TABLE s.p1(a int); CREATE TABLE s.p2(b int); CREATE TABLE s.c() INHERITS (s.p2, s.p1)"));
        const quint32 oid = ddl::relationOid(conn, QStringLiteral("s"), QStringLiteral("st"));
        const ddl::StorageDef before = ddl::loadStorageDef(conn, oid, sqltext::NameCase::Quoted);
        QVERIFY(before.found);
        QCOMPARE(before.options.value("autovacuum_vacuum_scale_factor"), QStringLiteral("2.5"));
        // The server stores an option's value as it was written, here "on", so its truth is tested
        // and not its spelling.
        QVERIFY(ddl::reloptionIsTrue(before.options.value("autovacuum_enabled")));
        QCOMPARE(before.toastOptions.value("autovacuum_vacuum_threshold"), QStringLiteral("100"));

        // A changed, an added and a removed option in one go. The removed one has to turn into a
        // RESET on the TOAST options, since leaving it unmentioned would keep it at 100.
        ddl::StorageDef after = before;
        after.options["autovacuum_enabled"] = QStringLiteral("false");   // autovacuum switched off
        after.options["autovacuum_analyze_threshold"] = QStringLiteral("50");
        after.toastOptions.remove("autovacuum_vacuum_threshold");
        QStringList script = ddl::alterVacuumStatements(QStringLiteral("s.st"), before, after);
        script.removeAll(QStringLiteral(";"));
        // With the separators dropped, a semicolon goes in just where a closing parenthesis is
        // followed by a new ALTER: ")" and "ALTER" on the next line become ");" and "ALTER".
        // Putting one after each item would cut a statement that spans several items.
        exec(script.join(QLatin1Char('\n')).replace(QStringLiteral(")\nALTER"), QStringLiteral(");\nALTER")));

        const ddl::StorageDef read = ddl::loadStorageDef(conn, oid, sqltext::NameCase::Quoted);
        QCOMPARE(read.options.value("autovacuum_enabled"), QStringLiteral("false"));
        QCOMPARE(read.options.value("autovacuum_analyze_threshold"), QStringLiteral("50"));
        // Not touched by the edit, so the ALTER statements must have left it in place.
        QCOMPARE(read.options.value("autovacuum_vacuum_scale_factor"), QStringLiteral("2.5"));
        QCOMPARE(read.options.value("fillfactor"), QStringLiteral("70"));   // untouched
        QVERIFY(!read.toastOptions.contains("autovacuum_vacuum_threshold"));

        // the CREATE clauses of what was read make an equal table
        exec(QStringLiteral("CREATE TABLE s.st2(a int, b text) ")
            + ddl::createClauses(read, sqltext::NameCase::Quoted).join(QLatin1Char('\n')));
        // Loaded by the new table's own oid, so the values compared are those the server took from
        // the generated clauses.
        const ddl::StorageDef copy = ddl::loadStorageDef(
            conn, ddl::relationOid(conn, QStringLiteral("s"), QStringLiteral("st2")), sqltext::NameCase::Quoted);
        QCOMPARE(copy.vacuumOptions().value("autovacuum_vacuum_scale_factor"), QStringLiteral("2.5"));
        QCOMPARE(copy.vacuumOptions().value("autovacuum_enabled"), QStringLiteral("false"));

        // parents by the child's oid, in inheritance order
        const ddl::StorageDef c = ddl::loadStorageDef(
            conn, ddl::relationOid(conn, QStringLiteral("s"), QStringLiteral("c")), sqltext::NameCase::Quoted);
        QCOMPARE(c.parents, (QStringList{"\"s\".\"p2\"", "\"s\".\"p1\""}));
    }

    void dependencyTreesBody()
    {
        // The serial column brings a sequence that the table uses and also owns, so it turns up in
        // both directions of the tree. dv2 reads from dv, not from the table, and so gives the
        // deeper level. The overloaded s.ov differs in its arguments alone.
        exec(qxtest::forServer(QStringLiteral(
            "CREATE TABLE s.dt(id serial PRIMARY KEY, v text);"
            "CREATE INDEX dt_v ON s.dt(v);"
            "CREATE VIEW s.dv AS SELECT id FROM s.dt;"
            "CREATE FUNCTION s.trg() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TRIGGER tr BEFORE INSERT ON s.dt FOR EACH ROW EXECUTE FUNCTION s.trg();"
            "CREATE FUNCTION s.ov(int) RETURNS int LANGUAGE sql AS 'SELECT 1';"
            "CREATE FUNCTION s.ov(int, text) RETURNS int LANGUAGE sql AS 'SELECT 2';"
            "CREATE VIEW s.dv2 AS SELECT s.ov(id) AS x FROM s.dv;"
            "SELECT 1")));
        // a cycle: table -> default function -> view -> table (a function's
        // body the server keeps dependencies of, BEGIN ATOMIC, is new in 14)
        exec(qxtest::since(140000, QStringLiteral(
            "CREATE TABLE s.cy(id int);"
            "CREATE VIEW s.cyv AS SELECT id FROM s.cy;"
            "CREATE FUNCTION s.cyf() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT count(*)::int FROM s.cyv; END;"
            "ALTER TABLE s.cy ALTER COLUMN id SET DEFAULT s.cyf()"), QStringLiteral("SELECT 1")));
        // The kinds a tree may show; objects of a kind outside the set do not become nodes.
        const QSet<ObjectKind::Code> all{ObjectKind::Table, ObjectKind::Index, ObjectKind::View, ObjectKind::Function,
                                         ObjectKind::Type, ObjectKind::Trigger, ObjectKind::Sequence, ObjectKind::Rule};
        // Texts of the direct children only, sorted so that the order in which the catalog returns
        // them does not matter.
        auto texts = [](const ddl::DepNode &n) {
            QStringList out;
            for (const ddl::DepNode &c : n.children)
                out << ddl::makeNodeText(c.object.type, c.object.schema, c.object.name, c.object.table, c.object.args);
            out.sort();
            return out;
        };
        ddl::DepObject root;
        root.type = ObjectKind::Table;
        root.schema = QStringLiteral("s");
        root.name = QStringLiteral("dt");
        root.oid = ddl::findObjectOid(conn, ObjectKind::Table, root.schema, root.name, QString());
        // An oid of 0 would stand for no object, and the trees below would start from nothing.
        QVERIFY(root.oid > 0);

        // what the table references: the sequence of its serial column (not itself)
        const ddl::DepNode refs = ddl::buildDependencyTree(conn, root, false, 1, all);
        // The flag chooses the direction: false for what the root uses, true for what uses the
        // root. The number after it is the depth.
        QCOMPARE(texts(refs), QStringList{"s.dt_id_seq"});
        // what references it: its sequence, index, trigger and the view (the
        // primary key's index belongs to the constraint, not listed here)
        const ddl::DepNode by1 = ddl::buildDependencyTree(conn, root, true, 1, all);
        // Sorted by character, the dot in s.dt.tr comes before the underscore in s.dt_id_seq. A
        // trigger's text carries the name of its table.
        QCOMPARE(texts(by1), (QStringList{"s.dt.tr", "s.dt_id_seq", "s.dt_v", "s.dv"}));
        // A depth of 1 ends at the direct children, so none of them may have been followed
        // further, not even dv with its dependent view.
        for (const ddl::DepNode &c : by1.children)
            QVERIFY(c.children.isEmpty());
        // three levels: the view over the view
        const ddl::DepNode by3 = ddl::buildDependencyTree(conn, root, true, 3, all);
        // Points into by3, so it is valid only as long as that tree lives.
        const ddl::DepNode *dv = nullptr;
        for (const ddl::DepNode &c : by3.children)
            if (c.object.name == QLatin1String("dv"))
                dv = &c;
        QVERIFY(dv);
        QCOMPARE(texts(*dv), QStringList{"s.dv2"});
        // the kind filter: without triggers there is no trigger node
        QSet<ObjectKind::Code> noTrig = all;
        noTrig.remove(ObjectKind::Trigger);
        QCOMPARE(texts(ddl::buildDependencyTree(conn, root, true, 1, noTrig)),
                 (QStringList{"s.dt_id_seq", "s.dt_v", "s.dv"}));

        // the cycle ends: cy -> cyf -> cyv -> cy (listed, not followed)
        QX_SKIP_BEFORE(140000, "a function body whose dependencies the server keeps (BEGIN ATOMIC)");
        // Type and schema are taken over from root; name and oid must both be replaced, since the
        // copy still carries the oid of s.dt.
        ddl::DepObject cy = root;
        cy.name = QStringLiteral("cy");
        cy.oid = ddl::findObjectOid(conn, ObjectKind::Table, "s", "cy", QString());
        // A depth of 50 is far beyond the three objects of the cycle, so the end must come from
        // noticing the repeated object and not from the depth limit.
        const ddl::DepNode cyc = ddl::buildDependencyTree(conn, cy, false, 50, all);
        QCOMPARE(texts(cyc), QStringList{"s.cyf()"});
        QCOMPARE(texts(cyc.children.at(0)), QStringList{"s.cyv"});
        QCOMPARE(texts(cyc.children.at(0).children.at(0)), QStringList{"s.cy"});
        // The second s.cy is a leaf; had it been followed, s.cyf() would appear again below it.
        QVERIFY(cyc.children.at(0).children.at(0).children.at(0).children.isEmpty());
    }

    // Many access lists read in one statement give, object by object, what
    // the single reader gives; names that need escaping inside an array value
    // find their object, and a missing one stays not found.
    void aclBulkBody()
    {
        // The schema is b\"{k}: a backslash, a quote and braces.
        exec(QStringLiteral(R"(CREATE SCHEMA "b\""{k}";
            CREATE TABLE "b\""{k}"."a""b"(x int); CREATE TABLE "b\""{k}"."c\d"(x int);
            CREATE TABLE "b\""{k}"."e,f"(x int); CREATE TABLE "b\""{k}"."日本 表"(x int);
            CREATE VIEW "b\""{k}"."{v}" AS SELECT 1 AS x; CREATE SEQUENCE "b\""{k}"."NULL";
            GRANT SELECT ON "b\""{k}"."a""b" TO %1 WITH GRANT OPTION;
            REVOKE ALL ON "b\""{k}"."e,f" FROM PUBLIC, CURRENT_USER;
            GRANT UPDATE ON "b\""{k}"."{v}" TO PUBLIC; GRANT USAGE ON SEQUENCE "b\""{k}"."NULL" TO %1)")
                 .arg(role("carl")));
        // The name as the catalog stores it, b\"{k}; the SQL above had to double its quote.
        const QString sch = QStringLiteral(R"(b\"{k})");
        // The positions count in the checks below: 2 does not exist, 3 lost its privileges, 5 is a
        // view asked for as a table, and 6 repeats 0.
        const QVector<ddl::ObjectRef> relations{{sch, QStringLiteral("a\"b")}, {sch, QStringLiteral("c\\d")},
                                                {sch, QStringLiteral("missing")}, {sch, QStringLiteral("e,f")},
                                                {sch, QStringLiteral("日本 表")}, {sch, QStringLiteral("{v}")},
                                                {sch, QStringLiteral("a\"b")}};
        // An unquoted NULL in an array literal is a null element and not a name, so this sequence
        // is found only if its name is quoted there.
        const QVector<ddl::ObjectRef> sequences{{sch, QStringLiteral("NULL")}, {sch, QStringLiteral("a\"b")}};
        for (const auto &[kind, refs] : {std::pair{ObjectKind::Table, relations}, std::pair{ObjectKind::Sequence, sequences}}) {
            const QVector<ddl::ObjectAcl> bulk = ddl::loadObjectAcls(conn, kind, refs);
            // Results are matched by position, so a missing object still has to occupy its place.
            QCOMPARE(bulk.size(), refs.size());
            for (int i = 0; i < refs.size(); ++i) {
                const ddl::ObjectAcl one = ddl::loadObjectAcl(conn, kind, refs.at(i).schema, refs.at(i).name);
                const QString what = QString::number(kind) + QLatin1Char(' ') + refs.at(i).name;
                QVERIFY2(bulk.at(i).found == one.found, qPrintable(what));
                QVERIFY2(bulk.at(i).owner == one.owner && bulk.at(i).isDefault == one.isDefault, qPrintable(what));
                // The sizes must agree before the loop below indexes both lists with the same k.
                QVERIFY2(bulk.at(i).entries.size() == one.entries.size(), qPrintable(what));
                for (int k = 0; k < one.entries.size(); ++k) {
                    const ddl::AclEntry &a = bulk.at(i).entries.at(k), &b = one.entries.at(k);
                    QVERIFY2(a.grantee == b.grantee && a.grantor == b.grantor && a.keyword == b.keyword
                                 && a.grantable == b.grantable,
                             qPrintable(what));
                }
            }
            // 45 is the table kind, the number blankEdgedNames_data() uses for it; the other pass
            // of the loop asks for sequences.
            if (kind == 45) {
                QVERIFY(bulk.at(0).found && bulk.at(1).found && bulk.at(4).found && bulk.at(5).found);
                QVERIFY(!bulk.at(2).found);
                // The three conditions tell an emptied list from an absent object (not found) and
                // from a NULL list (default).
                QVERIFY(bulk.at(3).found && !bulk.at(3).isDefault && bulk.at(3).entries.isEmpty());
                bool carl = false;
                // Looks at the repeated name in position 6: an object asked for twice must be
                // answered in both places.
                for (const ddl::AclEntry &e : bulk.at(6).entries)
                    carl = carl || (e.grantee == role("carl") && e.keyword == QLatin1String("SELECT") && e.grantable);
                QVERIFY(carl);
            } else {
                QVERIFY(bulk.at(0).found && !bulk.at(1).found);   // a table is not a sequence
            }
        }
        // Relations and sequences asked side by side in one statement: each
        // found by its own kind only (the table a"b asked as a sequence is
        // not found, nor anything asked as a function), each list as the
        // single reader gives it.
        const QVector<ddl::ObjectRef> mixed = relations + sequences + QVector<ddl::ObjectRef>{{sch, QStringLiteral("a\"b")}};
        // Runs parallel to mixed: seven table entries, then two sequences, then one function, ten
        // in all.
        QVector<ObjectKind::Code> kinds(relations.size(), ObjectKind::Table);
        kinds.insert(kinds.size(), sequences.size(), ObjectKind::Sequence);
        kinds << ObjectKind::Function;
        const QVector<ddl::ObjectAcl> together = ddl::loadObjectAcls(conn, kinds, mixed);
        QCOMPARE(together.size(), mixed.size());
        for (int i = 0; i < mixed.size(); ++i) {
            // For the function entry the expected result is a default ObjectAcl, that is, not
            // found; the other entries are compared with the single reader.
            const ddl::ObjectAcl one = kinds.at(i) == 52 ? ddl::ObjectAcl()
                                                         : ddl::loadObjectAcl(conn, kinds.at(i), sch, mixed.at(i).name);
            const QString what = QString::number(kinds.at(i)) + QLatin1Char(' ') + mixed.at(i).name;
            QVERIFY2(together.at(i).found == one.found && together.at(i).owner == one.owner
                         && together.at(i).isDefault == one.isDefault && together.at(i).entries.size() == one.entries.size(),
                     qPrintable(what));
            for (int k = 0; k < one.entries.size(); ++k)
                QVERIFY2(together.at(i).entries.at(k).grantee == one.entries.at(k).grantee
                             && together.at(i).entries.at(k).keyword == one.entries.at(k).keyword
                             && together.at(i).entries.at(k).grantable == one.entries.at(k).grantable,
                         qPrintable(what));
        }
        // Position 7 is the sequence "NULL", position 8 the table a"b asked for as a sequence, and
        // the last one the same name asked for as a function.
        QVERIFY(together.at(relations.size()).found && !together.at(relations.size() + 1).found && !together.last().found);
    }

    void lookupReadersBody()
    {
        exec(QStringLiteral("CREATE TABLE s.lk (a int PRIMARY KEY, b text, c int);"
                            "CREATE INDEX lk_part ON s.lk (c) WHERE c > 0; CREATE INDEX lk_expr ON s.lk (lower(b), c);"
                            "CREATE INDEX lk_hash ON s.lk USING hash (b); CREATE INDEX lk_brin ON s.lk USING brin (c);"
                            "CREATE FUNCTION s.fa(a int, OUT b text, VARIADIC c int[]) LANGUAGE sql AS 'SELECT 1::text';"
                            "CREATE FUNCTION s.fn() RETURNS int LANGUAGE sql AS 'SELECT 1'"));
        // columns: of a table only, or of any relation; names as stored
        QCOMPARE(ddl::tableColumnNames(conn, QStringLiteral(" sp "), QStringLiteral(" t ")), (QStringList{"id", "v"}));
        // " v " is a view, so the reader for tables returns nothing, while the one for relations
        // below finds its column.
        QCOMPARE(ddl::tableColumnNames(conn, QStringLiteral(" sp "), QStringLiteral(" v ")), QStringList());
        QCOMPARE(ddl::relationColumnNames(conn, QStringLiteral(" sp "), QStringLiteral(" v ")), QStringList{"id"});
        // The schema sp without blanks exists too but has no such view; a reader that trimmed or
        // ignored blanks would go astray here.
        QCOMPARE(ddl::relationColumnNames(conn, QStringLiteral("sp"), QStringLiteral(" v ")), QStringList());

        // which tables are partitioned, in the order asked: not a plain
        // table, a partition, a name in another schema or one not there
        exec(QStringLiteral("CREATE TABLE s.\"Pt t\" (k int) PARTITION BY LIST (k);"
                            "CREATE TABLE s.pt_one PARTITION OF s.\"Pt t\" FOR VALUES IN (1);"));
        // One answer per pair, in the order asked: "Pt t" is true at positions 1 and 5. The
        // partition pt_one is false, because it is not itself divided.
        QCOMPARE(ddl::partitionedTables(conn, {{"s", "lk"}, {"s", "Pt t"}, {"s", "pt_one"}, {" sp ", "Pt t"},
                                               {"s", "missing"}, {"s", "Pt t"}}),
                 (QVector<bool>{false, true, false, false, false, true}));
        QCOMPARE(ddl::partitionedTables(conn, {}), QVector<bool>());

        // a table's indexes in name order; an expression index with its own columns
        QVector<ddl::TableIndexItem> items;
        QVERIFY(ddl::loadTableIndexItems(conn, QStringLiteral("s"), QStringLiteral("lk"), items));
        QStringList got;
        // Flattens an item to schema|name|u|x|columns, so that one string comparison covers the
        // flags as well: s|lk_pkey|u|| is unique, with no expression.
        for (const ddl::TableIndexItem &i : items)
            got << QStringList{i.schema, i.name, i.unique ? "u" : "", i.expression ? "x" : "", i.indexColumns.join(',')}
                       .join('|');
        // Columns are listed for the expression index alone; there the expression appears under
        // the name lower. The others leave the field empty.
        QCOMPARE(got, (QStringList{"s|lk_brin|||", "s|lk_expr||x|lower,c", "s|lk_hash|||", "s|lk_part|||",
                                   "s|lk_pkey|u||"}));
        // Position 3 is lk_part. The server writes the predicate back with parentheses of its own,
        // although it was created without them.
        QVERIFY(items.at(3).indexdef.endsWith(QStringLiteral("WHERE (c > 0)")));
        // items still holds the five entries from before; the count of 2 shows that the reader
        // replaces the list and does not append to it.
        QVERIFY(ddl::loadTableIndexItems(conn, QStringLiteral(" sp "), QStringLiteral(" t "), items));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).name, QStringLiteral(" i "));
        QVERIFY(!ddl::loadTableIndexItems(conn, QStringLiteral(" sp "), QStringLiteral(" v "), items));
        // When the reader returns false the list must be empty too, so no index of the previous
        // table is left in it.
        QVERIFY(items.isEmpty());

        // a foreign key's index: btree or hash, not partial
        QCOMPARE(ddl::referenceableIndexNames(conn, QStringLiteral("s"), QStringLiteral("lk")),
                 (QStringList{"lk_expr", "lk_hash", "lk_pkey"}));
        // Operator classes belong to an access method: int4_ops serves btree and hash, so it must
        // not show up for brin.
        QVERIFY(ddl::operatorClassNames(conn, QStringLiteral("brin")).contains(QStringLiteral("int4_minmax_ops")));
        QVERIFY(!ddl::operatorClassNames(conn, QStringLiteral("brin")).contains(QStringLiteral("int4_ops")));
        const QStringList ops = ddl::operatorNames(conn);
        // The catalog has an = for many pairs of types; the pick list must offer the name once.
        QCOMPARE(ops.count(QStringLiteral("=")), 1);

        // every argument's type, OUT ones included, in order
        const auto oidOf = [&](const QString &sig) {
            // regprocedure finds a routine by its input arguments, so the signature passed for
            // s.fa leaves out the OUT text argument.
            pg::Query q(&conn);
            q.setSQL(QStringLiteral("SELECT CAST(CAST(:SIG AS regprocedure) AS oid)"));
            q.paramByName(QStringLiteral("SIG")).setAsString(sig);
            q.open();
            return q.fields(0).asOid();
        };
        // and the list that names the routine whatever the search path:
        // every type with its schema, each argument with its mode word
        const ddl::RoutineIdentity faId =
            ddl::routineIdentity(conn, oidOf(QStringLiteral("s.fa(int, int[])")), sqltext::NameCase::Quoted);
        QVERIFY(faId.found);
        QCOMPARE(faId.schema, QStringLiteral("s"));
        QCOMPARE(faId.name, QStringLiteral("fa"));
        QCOMPARE(faId.kind, QLatin1Char('f'));
        // Unlike the lookup signature, this list includes the OUT argument. An input argument has
        // no mode word, and int[] goes by the name of its array type, _int4.
        QCOMPARE(faId.arguments,
                 QStringLiteral(R"("pg_catalog"."int4",OUT "pg_catalog"."text",VARIADIC "pg_catalog"."_int4")"));
        QCOMPARE(ddl::routineIdentity(conn, oidOf(QStringLiteral("s.fn()")), sqltext::NameCase::Lower).arguments,
                 QString());
        // An empty argument list is a valid answer for s.fn(); found is what separates it from the
        // unknown oid in the next check.
        QVERIFY(ddl::routineIdentity(conn, oidOf(QStringLiteral("s.fn()")), sqltext::NameCase::Lower).found);
        QVERIFY(!ddl::routineIdentity(conn, 1, sqltext::NameCase::Lower).found);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("ddlcat"));
        // A number from 0 to 999999, as in alice_4711, makes it unlikely that two runs on one
        // cluster create the same role name.
        sfx = QStringLiteral("_%1").arg(QRandomGenerator::global()->bounded(1000000));
        ddltest::connectTo(conn, db);
        exec(QStringLiteral("CREATE SCHEMA s; CREATE ROLE %1; CREATE ROLE %2; CREATE ROLE %3")
                 .arg(role("alice"), role("bob"), role("carl")));
        // names with blanks at either end, and their look-alikes without
        exec(qxtest::forServer(QStringLiteral(
            "CREATE SCHEMA \" sp \"; CREATE SCHEMA sp;"
            "CREATE TABLE \" sp \".\" t \" (id int PRIMARY KEY, v text); CREATE TABLE sp.t (other int);"
            "CREATE VIEW \" sp \".\" v \" AS SELECT id FROM \" sp \".\" t \";"
            "CREATE SEQUENCE \" sp \".\" q \"; CREATE INDEX \" i \" ON \" sp \".\" t \" (v);"
            "CREATE TYPE \" sp \".\" e \" AS ENUM ('a');"
            "CREATE FUNCTION \" sp \".tf() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END';"
            "CREATE TRIGGER \" g \" BEFORE INSERT ON \" sp \".\" t \" FOR EACH ROW EXECUTE FUNCTION \" sp \".tf();")));
    }
    void cleanupTestCase()
    {
        // Closed first, so that a transaction a failed test left open holds no locks while the
        // cleanup runs on another connection.
        conn.disconnect();
        // DROP OWNED has to come first, since a role that still holds privileges cannot be
        // dropped. It acts on the current database only, so it must run in db.
        qxtest::execOn(db, QStringLiteral("DROP OWNED BY %1, %2, %3; DROP ROLE %1; DROP ROLE %2; DROP ROLE %3")
                               .arg(role("alice"), role("bob"), role("carl")));
    }

    // Columns: DELETE INSERT REFERENCES SELECT TRIGGER TRUNCATE UPDATE.
    void aclRead()
    {
        // The check macros leave just the function they stand in, so a failed check ends the body
        // and the slot returns normally. An exception would otherwise leave the slot and end the
        // whole run.
        try { aclReadBody(); } catch (const std::exception &e) { QFAIL(e.what()); }
    }

    // The statements for a set of changes, run on the server, give the ACL
    // that was asked for.
    void aclApply()
    {
        try { aclApplyBody(); } catch (const std::exception &e) { QFAIL(e.what()); }
    }

    void grantOptionWithoutCascade()
    {
        try { grantOptionWithoutCascadeBody(); } catch (const std::exception &e) { QFAIL(e.what()); }
    }

    // Read, change one parameter, apply, read back.
    void storageRoundTrip()
    {
        try { storageRoundTripBody(); } catch (const std::exception &e) { QFAIL(e.what()); }
    }

    // The pick lists and small readers the windows share.
    void lookupReaders()
    {
        try { lookupReadersBody(); } catch (const std::exception &e) { QFAIL(e.what()); }
    }

    void aclBulk()
    {
        try { aclBulkBody(); } catch (const std::exception &e) { QFAIL(e.what()); }
    }

    // The script of one object (as the comparison writes both sides)
    // finds an object whose names begin or end with blanks: the names are
    // looked up as they stand, never trimmed.
    void blankEdgedNames_data()
    {
        // The kind is given as a number and turned into a code in the test. expected is a fragment
        // that must occur somewhere in the script, not the full text, and table is filled for the
        // trigger alone, whose name is unique only within its table.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        QTest::newRow("table") << 45 << QStringLiteral(" t ") << QString() << QStringLiteral("CREATE TABLE \" sp \".\" t \"");
        QTest::newRow("view") << 47 << QStringLiteral(" v ") << QString() << QStringLiteral("VIEW \" sp \".\" v \"");
        QTest::newRow("sequence") << 58 << QStringLiteral(" q ") << QString() << QStringLiteral("CREATE SEQUENCE \" sp \".\" q \"");
        QTest::newRow("index") << 46 << QStringLiteral(" i ") << QString() << QStringLiteral("INDEX \" i \"");
        QTest::newRow("type") << 55 << QStringLiteral(" e ") << QString() << QStringLiteral("CREATE TYPE \" sp \".\" e \"");
        QTest::newRow("trigger") << 57 << QStringLiteral(" g ") << QStringLiteral(" t ") << QStringLiteral("TRIGGER \" g \"");
    }
    void blankEdgedNames()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QString, expected);
        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(code);
        // fromNumber() may give no kind for a number; the check must come before the uses of *kind
        // below.
        QVERIFY(kind);
        try {
            // The cache is filled with just this one object, and the script is then written from
            // it. So the trimmed names at the end must find nothing, even for " t ", which has the
            // look-alike sp.t on the server.
            ddl::ScriptCache cache;
            cache.load(
                conn, {ddl::ScriptObject{*kind, {QStringLiteral(" sp "), name}, table}}, sqltext::NameCase::Quoted);
            QStringList lines;
            QVERIFY(ddl::objectScriptLines(cache, *kind, QStringLiteral(" sp "), name, table, -1, {}, &lines));
            QVERIFY2(lines.join(QLatin1Char('\n')).contains(expected), qPrintable(lines.join(QLatin1Char('\n'))));
            // the trimmed look-alike is another object (or none)
            QVERIFY(!ddl::objectScriptLines(cache, *kind, QStringLiteral("sp"), name.trimmed(), table.trimmed(), -1, {}, &lines));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    void dependencyTrees()
    {
        try { dependencyTreesBody(); } catch (const std::exception &e) { QFAIL(e.what()); }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for its
// Q_OBJECT code to be compiled.
QX_TEST_MAIN(TestDdlCatalog)
#include "tst_ddlcatalog.moc"
