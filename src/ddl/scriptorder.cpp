/*
 * Puts a set of database objects into an order in which a script can create them. scriptOrder has
 * readDependencies turn the server's dependency records into edges between list positions, has
 * orderByDependencies sort the positions, and may then move what checks or acts on rows to the
 * end. Objects are known throughout by their index in the caller's list: it goes out as ord in the
 * SQL and comes back in the edges, members and flags. The rest finds parts that a parent object
 * brings along and writes CREATE EXTENSION.
 */
#include "ddl/scriptorder.h"

#include "ddl/objectref.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "ddl/ddlquote.h"
#include "platform/base/objectkind.h"

#include <QHash>
#include <QSet>

#include <queue>

namespace ddl {

namespace {

// The catalog rows of the chosen objects, as "sel(ord, cls, oid)" (ord:
// the position in the list), from the parameters bindChosen sets: a WITH
// clause that the caller's statement follows.
QString chosenRows()
{
    const auto code = [](ObjectKind::Code k) { return QString::number(k); };
    // unnest walks the six arrays in step, so element i of each describes object i. Each branch
    // looks up one catalog: relations and types by schema and name, functions by oid because
    // overloads share a name, and triggers, constraints and rules through their table. An object
    // the catalogs do not hold gives no row and therefore gets no edges.
    return QStringLiteral(
        "WITH o AS (SELECT * FROM unnest(CAST(:ORDS AS int[]), CAST(:CODES AS int[]), CAST(:SCHEMAS AS text[]), "
        "  CAST(:TABLES AS text[]), CAST(:NAMES AS text[]), CAST(:OIDS AS oid[])) AS o(ord, code, nsp, tbl, nam, foid)), "
        "sel(ord, cls, oid) AS ("
        " SELECT o.ord, 'pg_class'::regclass, c.oid FROM o JOIN pg_namespace n ON n.nspname = o.nsp "
        "  JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.nam WHERE o.code IN (%1, %2, %3, %4, %5) "
        " UNION ALL SELECT o.ord, 'pg_proc'::regclass, p.oid FROM o JOIN pg_proc p ON p.oid = o.foid WHERE o.code = %6 "
        " UNION ALL SELECT o.ord, 'pg_type'::regclass, t.oid FROM o JOIN pg_namespace n ON n.nspname = o.nsp "
        "  JOIN pg_type t ON t.typnamespace = n.oid AND t.typname = o.nam WHERE o.code = %7 "
        " UNION ALL SELECT o.ord, 'pg_trigger'::regclass, g.oid FROM o JOIN pg_namespace n ON n.nspname = o.nsp "
        "  JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.tbl "
        "  JOIN pg_trigger g ON g.tgrelid = c.oid AND g.tgname = o.nam WHERE o.code = %8 "
        " UNION ALL SELECT o.ord, 'pg_constraint'::regclass, k.oid FROM o JOIN pg_namespace n ON n.nspname = o.nsp "
        "  JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.tbl "
        "  JOIN pg_constraint k ON k.conrelid = c.oid AND k.conname = o.nam WHERE o.code = %9 "
        " UNION ALL SELECT o.ord, 'pg_rewrite'::regclass, r.oid FROM o JOIN pg_namespace n ON n.nspname = o.nsp "
        "  JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.tbl "
        "  JOIN pg_rewrite r ON r.ev_class = c.oid AND r.rulename = o.nam WHERE o.code = %10) ")
        .arg(code(ObjectKind::Table), code(ObjectKind::Index), code(ObjectKind::View), code(ObjectKind::Sequence),
             code(ObjectKind::MaterializedView), code(ObjectKind::Function), code(ObjectKind::Type),
             code(ObjectKind::Trigger), code(ObjectKind::Constraint))
        .arg(code(ObjectKind::Rule));
}

// All six arrays need the same length, so an object without a table or oid still adds its element.
// For three objects ORDS is "{0,1,2}"; numbers can be joined as they are, while names go through
// textArrayLiteral for quoting.
void bindChosen(pg::Query &q, const QVector<OrderObject> &objects)
{
    QStringList ords, codes, schemas, tables, names;
    QVector<quint32> oids;
    for (int i = 0; i < objects.size(); ++i) {
        const OrderObject &o = objects.at(i);
        ords << QString::number(i);
        codes << QString::number(o.code);
        schemas << o.schema;
        tables << o.table;
        names << o.name;
        oids << o.oid;
    }
    q.paramByName(QStringLiteral("ORDS")).setAsString(QLatin1Char('{') + ords.join(QLatin1Char(',')) + QLatin1Char('}'));
    q.paramByName(QStringLiteral("CODES")).setAsString(QLatin1Char('{') + codes.join(QLatin1Char(',')) + QLatin1Char('}'));
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(textArrayLiteral(schemas));
    q.paramByName(QStringLiteral("TABLES")).setAsString(textArrayLiteral(tables));
    q.paramByName(QStringLiteral("NAMES")).setAsString(textArrayLiteral(names));
    q.paramByName(QStringLiteral("OIDS")).setAsString(oidArrayLiteral(oids));
}

} // namespace

// Plain pairs become edges without a foreign key, so none of them can be given up first when a
// cycle has to be broken.
QVector<int> orderByDependencies(int count, const QVector<QPair<int, int>> &edges)
{
    QVector<DependencyEdge> all;
    all.reserve(edges.size());
    for (const auto &e : edges)
        all.push_back({e.first, e.second, QString()});
    return orderByDependencies(count, all);
}

// A topological sort that returns each position from 0 to count - 1 exactly once, cycles or not.
// Among positions free to go the lowest comes first, so the caller's order changes only where an
// edge demands it: count 3 with the single edge 2 before 0 gives 1, 2, 0.
QVector<int> orderByDependencies(int count, const QVector<DependencyEdge> &edges)
{
    QVector<QVector<QPair<int, bool>>> next(count);   // (after, held by a foreign key only)
    QVector<int> waiting(count, 0);
    QVector<int> waitingHard(count, 0);   // edges no foreign key can give up
    QHash<QPair<int, int>, bool> seen;   // edge -> soft
    for (const DependencyEdge &e : edges) {
        // Edges dropped here hold nothing back: a base type's shell is enough for its I/O
        // functions, an object cannot wait for itself, and a position outside the list would index
        // past the vectors.
        if (e.shell || e.before == e.after || e.before < 0 || e.after < 0 || e.before >= count || e.after >= count)
            continue;
        const QPair<int, int> key(e.before, e.after);
        const bool soft = !e.foreignKey.isEmpty();
        // Each pair counts once. It stays soft only while every edge for it names a foreign key:
        // soft then hard turns hard, and hard then soft stays hard, so the order of the edges does
        // not matter.
        auto it = seen.find(key);
        if (it == seen.end()) {
            seen.insert(key, soft);
        } else if (it.value() && !soft) {
            it.value() = false;   // the same pair held by something harder
        }
    }
    // The hash hands out its pairs in no fixed order; the result is still the same each time,
    // because the queue below and the cycle search both choose by position.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        next[it.key().first].push_back({it.key().second, it.value()});
        ++waiting[it.key().second];
        if (!it.value())
            ++waitingHard[it.key().second];
    }
    // std::greater turns the queue round, so top() is the lowest free position.
    std::priority_queue<int, std::vector<int>, std::greater<int>> free;
    for (int i = 0; i < count; ++i)
        if (waiting.at(i) == 0)
            free.push(i);
    QVector<int> out;
    QVector<bool> placed(count, false);
    out.reserve(count);
    while (out.size() < count) {
        // Nothing is free though positions remain, so they wait on a cycle, either as part of it
        // or behind it.
        if (free.empty()) {
            // a cycle: the first position that waits for foreign keys only
            // goes next (its keys are added later), else the first of all
            int pick = -1;
            // Two tables that reference each other give soft edges both ways: waiting is 1 and 1,
            // waitingHard 0 and 0. Position 0 is picked, which then frees 1.
            for (int i = 0; i < count && pick < 0; ++i)
                if (!placed.at(i) && waitingHard.at(i) == 0)
                    pick = i;
            // Only reached when every remaining position has a hard edge open. The loop condition
            // guarantees that one is unplaced, so pick is valid afterwards.
            for (int i = 0; i < count && pick < 0; ++i)
                if (!placed.at(i))
                    pick = i;
            waiting[pick] = 0;
            free.push(pick);
        }
        const int i = free.top();
        free.pop();
        if (placed.at(i))
            continue;
        placed[i] = true;
        out << i;
        // Placing i settles its outgoing edges: a hard one lowers both counters, a soft one only
        // waiting.
        for (const auto &n : next.at(i)) {
            // A position picked to break a cycle still has edges coming in from later ones; its
            // counters no longer matter and it must not be queued again.
            if (placed.at(n.first))
                continue;
            if (!n.second)
                --waitingHard[n.first];
            if (--waiting[n.first] == 0)
                free.push(n.first);
        }
    }
    return out;
}

namespace {

// The edges between the objects and, when `members` is given, which of them
// belong to an extension: one statement, so the objects' catalog rows are
// found once for both.
void readDependencies(pg::Connection &conn, const QVector<OrderObject> &objects, QVector<DependencyEdge> *edges,
                      QVector<ExtensionMember> *members, QVector<bool> *rowChecks = nullptr)
{
    // Extensions came with PostgreSQL 9.1; on an older server the query would name a missing
    // catalog, so the caller's list is left as it was.
    if (members && conn.serverVersion() < 90100)
        members = nullptr;
    // An edge needs two objects, but a single one can still belong to an extension.
    if (objects.isEmpty() || (objects.size() < 2 && !members))
        return;
    // The pg_policy catalog exists from PostgreSQL 9.5 on.
    const bool policies = conn.serverVersion() >= 90500;
    // The chosen objects by their catalog rows, then what belongs to each:
    // a relation's row type, columns' defaults, constraints, triggers,
    // rules (a view's select rule among them), policies and indexes; a
    // type's array type and the relation of a composite, a domain's checks.
    // Only the dependency records of these rows are read.
    pg::Query q(&conn);
    // In pg_depend the object (a) needs the referenced one (b), so b's position is returned first,
    // as the one to create earlier: a view at 0 reading a table at 1 gives 1, 0 through the view's
    // select rule. Three kinds of row share the eight columns, told apart by the first: 'd' a
    // dependency, 'e' an extension member, 'r' a constraint that rows could break. Records within
    // one object are dropped by a.ord <> b.ord. The arg call fills the markers of this literal
    // only; chosenRows has already filled its own.
    q.setSQL(chosenRows() + QStringLiteral(
        ", rel AS (SELECT ord, oid FROM sel WHERE cls = 'pg_class'::regclass), "
        "typ AS (SELECT s.ord, t.oid, t.typarray, t.typrelid FROM sel s JOIN pg_type t ON t.oid = s.oid "
        "  WHERE s.cls = 'pg_type'::regclass "
        // a relation's row type, found through the relation's own row
        " UNION ALL SELECT r.ord, t.oid, t.typarray, 0 FROM rel r JOIN pg_class c ON c.oid = r.oid "
        "  JOIN pg_type t ON t.oid = c.reltype), "
        "mem(ord, cls, oid) AS ("
        " SELECT ord, cls, oid FROM sel "
        " UNION ALL SELECT ord, 'pg_type'::regclass, oid FROM typ "
        " UNION ALL SELECT ord, 'pg_type'::regclass, typarray FROM typ WHERE typarray <> 0 "
        " UNION ALL SELECT ord, 'pg_class'::regclass, typrelid FROM typ WHERE typrelid <> 0 "
        // a domain's checks (a row type has none)
        " UNION ALL SELECT s.ord, 'pg_constraint'::regclass, k.oid FROM sel s JOIN pg_constraint k ON k.contypid = s.oid "
        "  WHERE s.cls = 'pg_type'::regclass "
        " UNION ALL SELECT r.ord, 'pg_constraint'::regclass, k.oid FROM rel r JOIN pg_constraint k ON k.conrelid = r.oid "
        " UNION ALL SELECT r.ord, 'pg_trigger'::regclass, g.oid FROM rel r JOIN pg_trigger g ON g.tgrelid = r.oid "
        " UNION ALL SELECT r.ord, 'pg_rewrite'::regclass, w.oid FROM rel r JOIN pg_rewrite w ON w.ev_class = r.oid "
        " UNION ALL SELECT r.ord, 'pg_attrdef'::regclass, a.oid FROM rel r JOIN pg_attrdef a ON a.adrelid = r.oid "
        " UNION ALL SELECT r.ord, 'pg_class'::regclass, i.indexrelid FROM rel r JOIN pg_index i ON i.indrelid = r.oid "
        "%1) "
        // Normal and automatic dependencies order creation. A sequence
        // belonging to a column goes before the table (the column's
        // default uses it); the I/O functions of a base type need only its
        // shell.
        "SELECT DISTINCT 'd'::text, b.ord, a.ord, "
        " CASE WHEN d.classid = 'pg_constraint'::regclass THEN "
        "  (SELECT k.conname FROM pg_constraint k WHERE k.oid = d.objid AND k.contype = 'f') END, "
        " d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass AND d.refobjsubid <> 0 "
        "  AND EXISTS (SELECT 1 FROM pg_class s WHERE s.oid = d.objid AND s.relkind = 'S'), "
        " d.classid = 'pg_proc'::regclass AND d.refclassid = 'pg_type'::regclass "
        "  AND EXISTS (SELECT 1 FROM pg_depend r WHERE r.classid = 'pg_type'::regclass AND r.objid = d.refobjid "
        "   AND r.refclassid = 'pg_proc'::regclass AND r.refobjid = d.objid), "
        " NULL::text, NULL::text "
        "FROM mem a JOIN pg_depend d ON d.classid = a.cls AND d.objid = a.oid "
        "JOIN mem b ON b.cls = d.refclassid AND b.oid = d.refobjid "
        "WHERE d.deptype IN ('n', 'a') AND a.ord <> b.ord "
        "%2%3"
        "ORDER BY 1, 2, 3, 4, 5, 6")
                 .arg(policies ? QStringLiteral(" UNION ALL SELECT r.ord, 'pg_policy'::regclass, p.oid FROM rel r "
                                                "JOIN pg_policy p ON p.polrelid = r.oid")
                               : QString(),
                      // the extension each object belongs to
                      members ? QStringLiteral(
                                    "UNION ALL SELECT DISTINCT 'e', s.ord, 0, e.extname::text, false, false, "
                                    " en.nspname::text, e.extversion FROM sel s "
                                    "JOIN pg_depend d ON d.classid = s.cls AND d.objid = s.oid AND d.deptype = 'e' "
                                    "JOIN pg_extension e ON d.refclassid = 'pg_extension'::regclass AND e.oid = d.refobjid "
                                    "JOIN pg_namespace en ON en.oid = e.extnamespace ")
                              : QString(),
                      // the chosen constraints that rows could break
                      rowChecks ? QStringLiteral(
                                      "UNION ALL SELECT 'r', s.ord, 0, NULL, false, false, NULL, NULL FROM sel s "
                                      "JOIN pg_constraint k ON k.oid = s.oid WHERE s.cls = 'pg_constraint'::regclass "
                                      "AND (k.contype = 'f' OR NOT k.convalidated) ")
                                : QString()));
    bindChosen(q, objects);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // Rows marked 'r' come only when rowChecks was given, and 'e' rows only when members was,
        // so neither pointer is null where it is used.
        if (q.fields(0).asString() == QLatin1String("r")) {
            (*rowChecks)[q.fields(1).asInteger()] = true;
            continue;
        }
        if (q.fields(0).asString() == QLatin1String("e")) {
            members->push_back({q.fields(1).asInteger(), q.fields(3).asString(), q.fields(6).asString(), q.fields(7).asString()});
            continue;
        }
        if (!edges)
            continue;
        // A sequence owned by a column is recorded as needing its table, and that edge is turned
        // round: table 0 and sequence 1 arrive as 0, 1 and are stored as 1 before 0. Left as it
        // was, it would form a cycle with the default that calls the sequence. The foreign key's
        // name is kept only where the later object is a table, whose script can leave the key for
        // afterwards; a constraint chosen on its own really has to wait for the referenced table,
        // so its edge stays hard.
        const int before = q.fields(1).asInteger();
        const int after = q.fields(2).asInteger();
        // a base type's own I/O function: the function goes first
        if (q.fields(5).asBoolean())
            edges->push_back({before, after, QString(), true});
        else if (q.fields(4).asBoolean())
            edges->push_back({after, before, QString()});
        else
            edges->push_back({before, after, objects.at(after).code == ObjectKind::Table ? q.fields(3).asString() : QString()});
    }
}

} // namespace

// The result includes the edges marked shell, which orderByDependencies skips. Fewer than two
// objects give an empty list without a query.
QVector<DependencyEdge> dependencyEdges(pg::Connection &conn, const QVector<OrderObject> &objects)
{
    QVector<DependencyEdge> edges;
    readDependencies(conn, objects, &edges, nullptr);
    return edges;
}

QVector<ChildPart> partsMadeByParents(pg::Connection &conn, const QStringList &schemas)
{
    QVector<ChildPart> out;
    // Each row is code, schema, table and name. Indexes attached to a parent index have an empty
    // table, as their names are unique within the schema; constraints count when they are not
    // locally defined, that is, only inherited. Cloned triggers can be told by tgparentid, a
    // column that servers before version 13 lack, hence the separate branch.
    forEachRowInSchemas(
        conn,
        QStringLiteral("SELECT %1, n.nspname, '', c.relname FROM pg_inherits h "
                       "JOIN pg_class c ON c.oid = h.inhrelid AND c.relkind IN ('i', 'I') "
                       "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ANY (CAST(:SCHEMAS AS text[])) "
                       "UNION ALL SELECT %2, n.nspname, c.relname, k.conname FROM pg_constraint k "
                       "JOIN pg_class c ON c.oid = k.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE NOT k.conislocal AND n.nspname = ANY (CAST(:SCHEMAS AS text[]))%3")
            .arg(QString::number(ObjectKind::Index), QString::number(ObjectKind::Constraint),
                 conn.serverVersion() >= 130000
                     ? QStringLiteral(" UNION ALL SELECT %1, n.nspname, c.relname, t.tgname FROM pg_trigger t "
                                      "JOIN pg_class c ON c.oid = t.tgrelid "
                                      "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                      "WHERE t.tgparentid <> 0 AND n.nspname = ANY (CAST(:SCHEMAS AS text[]))")
                           .arg(ObjectKind::Trigger)
                     : QString()),
        schemas, [&](const pg::Query &q) {
            out.push_back({ObjectKind::fromNumber(q.fields(0).asInteger(), ObjectKind::Unknown), q.fields(1).asString(), q.fields(2).asString(), q.fields(3).asString()});
        });
    return out;
}

// Triggers and rules could fire on rows being loaded, and a foreign key could refuse rows whose
// referenced rows are not in yet. The flag counts for constraints only; a validated check or a
// primary key gives false.
bool checksOrActsOnRows(ObjectKind::Code code, bool foreignOrNotValid)
{
    return code == ObjectKind::Trigger || code == ObjectKind::Rule
        || (code == ObjectKind::Constraint && foreignOrNotValid);
}

// Splits the order in two and keeps the relative order within each part: 2, 0, 1 with position 0
// marked gives 2, 1, 0. A position beyond the end of lastSection counts as unmarked.
QVector<int> orderInSections(const QVector<int> &order, const QVector<bool> &lastSection)
{
    QVector<int> out, last;
    out.reserve(order.size());
    for (int i : order)
        (lastSection.value(i) ? last : out) << i;
    return out << last;
}

// The three pointers are optional outputs. edges is replaced, members is appended to, and
// lastSection is resized and filled; passing none for lastSection also means that the plain
// dependency order is returned.
QVector<int> scriptOrder(pg::Connection &conn, const QVector<OrderObject> &objects, QVector<DependencyEdge> *edges,
                         QVector<ExtensionMember> *members, QVector<bool> *lastSection)
{
    QVector<DependencyEdge> found;
    // Needs one flag per object when asked for, because readDependencies writes to it by position.
    QVector<bool> rowChecks(lastSection ? objects.size() : 0, false);
    readDependencies(conn, objects, &found, members, lastSection ? &rowChecks : nullptr);
    // The caller gets the edges as read, soft ones included, and can see from them which foreign
    // keys point to a table placed later.
    if (edges)
        *edges = found;
    const QVector<int> order = orderByDependencies(int(objects.size()), found);
    if (!lastSection)
        return order;
    lastSection->resize(objects.size());
    // Every element is written, so what the caller's vector held before does not matter.
    for (int i = 0; i < objects.size(); ++i)
        (*lastSection)[i] = checksOrActsOnRows(objects.at(i).code, rowChecks.at(i));
    return orderInSections(order, *lastSection);
}

} // namespace ddl

namespace ddl {

// The version is written as a string literal because one such as 1.3 is not a plain identifier.
// Schema and version are those of the installed extension, as readDependencies put them into the
// member.
QStringList extensionCreateSQL(const ExtensionMember &e, sqltext::NameCase nameCase)
{
    return {QStringLiteral("CREATE EXTENSION ") + sqltext::quoteCatalogIdent(e.extension, nameCase)
            + QStringLiteral(" SCHEMA ") + sqltext::quoteCatalogIdent(e.schema, nameCase) + QStringLiteral(" VERSION ")
            + QuoteLiteral(e.version),
        QStringLiteral(";")};
}

} // namespace ddl
