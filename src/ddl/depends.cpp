/*
 * Builds the tree of what a database object references, or of what references it, from the
 * PostgreSQL catalogs. buildDependencyTree puts the given root in a node and lets Builder go down
 * depth first: each step runs the statement of levelSQL for one oid, turns its kind words into
 * codes with kindCode, and expands the objects it keeps. Both directions share this path and
 * differ only in the pg_depend side read and in how a view is looked up. Expansion starts from an
 * oid, which findObjectOid can supply from names for kinds other than functions.
 */
#include "ddl/depends.h"

#include "ddl/function.h"

#include "platform/pg/pgquery.h"
#include "platform/base/objectkind.h"

namespace ddl {

// The names go in as they stand, without quoting. Triggers and rules are named within their table,
// so theirs comes between: public.orders.trg, against public.f(integer) for a function.
QString makeNodeText(ObjectKind::Code type, const QString &schema, const QString &name, const QString &table,
                     const QString &args)
{
    switch (type) {
    case ObjectKind::Function:
        return schema + QLatin1Char('.') + name + QLatin1Char('(') + args + QLatin1Char(')');
    case ObjectKind::Trigger:
    case ObjectKind::Rule:
        return schema + QLatin1Char('.') + table + QLatin1Char('.') + name;
    default:
        return schema + QLatin1Char('.') + name;
    }
}

quint32 findObjectOid(pg::Connection &conn, ObjectKind::Code type, const QString &schema, const QString &name,
                      const QString &table)
{
    // Functions can be overloaded, so schema and name do not settle on one oid. As build does not
    // expand a node with oid 0, a function root needs its oid from elsewhere.
    if (type == ObjectKind::Function)
        return 0;
    pg::Query q(&conn);
    switch (type) {
    case ObjectKind::Type:
        q.setSQL(QStringLiteral("SELECT x.oid FROM pg_type x JOIN pg_namespace ns ON ns.oid = x.typnamespace "
                                "WHERE ns.nspname = :SCHEMA AND x.typname = :NAME"));
        break;
    case ObjectKind::Trigger:
        q.setSQL(QStringLiteral("SELECT x.oid FROM pg_trigger x JOIN pg_class c ON c.oid = x.tgrelid "
                                "JOIN pg_namespace ns ON ns.oid = c.relnamespace "
                                "WHERE ns.nspname = :SCHEMA AND c.relname = :TABLE AND x.tgname = :NAME"));
        // Bound only in the trigger and rule branches, because their statements alone have a
        // :TABLE; SCHEMA and NAME occur in all four and are bound after the switch.
        q.paramByName(QStringLiteral("TABLE")).setAsString(table);
        break;
    case ObjectKind::Rule:
        q.setSQL(QStringLiteral("SELECT re.oid FROM pg_rewrite re JOIN pg_class c ON re.ev_class = c.oid "
                                "JOIN pg_namespace ns ON c.relnamespace = ns.oid "
                                "WHERE ns.nspname = :SCHEMA AND c.relname = :TABLE AND re.rulename = :NAME"));
        q.paramByName(QStringLiteral("TABLE")).setAsString(table);
        break;
    default:
        // Tables, views, indexes and sequences share one set of names per schema in pg_class, so
        // this finds at most one row without a test of relkind.
        q.setSQL(QStringLiteral("SELECT c.oid FROM pg_class c JOIN pg_namespace ns ON ns.oid = c.relnamespace "
                                "WHERE ns.nspname = :SCHEMA AND c.relname = :NAME"));
    }
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    return q.eof() ? 0 : q.fields(0).asOid();
}

namespace {

// One level: the objects `oid` references (or that reference it, with the
// links of its column defaults), each resolved to a shown kind. A column
// default stands for its table and a view's select rule for the view.
QString levelSQL(bool referrers)
{
    // The second condition takes in the table's column defaults, which have pg_depend rows of
    // their own: a sequence used in a default hangs on the pg_attrdef entry, not on the table's
    // oid.
    const QString dep = referrers
        ? QStringLiteral("SELECT DISTINCT c.relname AS cat, d.objid AS oid FROM pg_depend d "
                         "LEFT JOIN pg_class c ON c.oid = d.classid "
                         "WHERE d.refobjid = :OID OR d.refobjid IN (SELECT a.oid FROM pg_attrdef a WHERE a.adrelid = :OID)")
        : QStringLiteral("SELECT DISTINCT c.relname AS cat, d.refobjid AS oid FROM pg_depend d "
                         "LEFT JOIN pg_class c ON c.oid = d.refclassid "
                         "WHERE d.objid = :OID OR d.objid IN (SELECT a.oid FROM pg_attrdef a WHERE a.adrelid = :OID)");
    // The empty word for any other relkind becomes ObjectKind::None in kindCode, and build then
    // drops the row.
    const QString relKind = QStringLiteral(
        "CASE %1 WHEN 'r' THEN 'TABLE' WHEN 'p' THEN 'TABLE' WHEN 'f' THEN 'TABLE' "
        "WHEN 'i' THEN 'INDEX' WHEN 'I' THEN 'INDEX' WHEN 'S' THEN 'SEQUENCE' "
        "WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'VIEW' WHEN 'c' THEN 'TYPE' ELSE '' END");
    const QString args = functionQualifiedArgTypesExpr(QStringLiteral("x"));
    // Each branch joins one catalog, so a dependency recorded in any other one falls out. UNION
    // ALL keeps repeats: a table with two defaults calling the same function comes back twice, and
    // build removes the second. The column order is what build reads by index, with kind at 1 and
    // args at 6.
    return QStringLiteral(
               "WITH dep AS (%1) "
               "SELECT dep.cat, %2 AS kind, x.oid AS oid, n.nspname, x.relname, ''::pg_catalog.text AS tbl, ''::pg_catalog.text AS args "
               "FROM dep JOIN pg_class x ON dep.cat = 'pg_class' AND x.oid = dep.oid "
               "JOIN pg_namespace n ON n.oid = x.relnamespace WHERE x.relkind <> 't' "
               "UNION ALL "
               "SELECT dep.cat, %3, c.oid, n.nspname, c.relname, '', '' "
               "FROM dep JOIN pg_attrdef x ON dep.cat = 'pg_attrdef' AND x.oid = dep.oid "
               "JOIN pg_class c ON c.oid = x.adrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
               "WHERE c.relkind <> 't' "
               "UNION ALL "
               "SELECT dep.cat, 'FUNCTION', x.oid, n.nspname, x.proname, '', %4 "
               "FROM dep JOIN pg_proc x ON dep.cat = 'pg_proc' AND x.oid = dep.oid "
               "JOIN pg_namespace n ON n.oid = x.pronamespace "
               "UNION ALL "
               "SELECT dep.cat, 'TRIGGER', x.oid, n.nspname, x.tgname, c.relname, '' "
               "FROM dep JOIN pg_trigger x ON dep.cat = 'pg_trigger' AND x.oid = dep.oid "
               "JOIN pg_class c ON c.oid = x.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
               "WHERE NOT x.tgisinternal "
               "UNION ALL "
               "SELECT dep.cat, 'TYPE', x.oid, n.nspname, x.typname, '', '' "
               "FROM dep JOIN pg_type x ON dep.cat = 'pg_type' AND x.oid = dep.oid "
               "JOIN pg_namespace n ON n.oid = x.typnamespace LEFT JOIN pg_class c ON c.oid = x.typrelid "
               "WHERE (c.relkind = 'c' OR x.typtype IN ('e', 'r', 'p') "
               "OR (x.typtype = 'b' AND x.typcategory NOT IN ('A','B','C','D','E','G','I','N','P','R','S','T','V','X'))) "
               "UNION ALL "
               "SELECT dep.cat, CASE WHEN x.rulename = '_RETURN' THEN 'VIEW' ELSE 'RULE' END, "
               "CASE WHEN x.rulename = '_RETURN' THEN c.oid ELSE x.oid END, n.nspname, "
               "CASE WHEN x.rulename = '_RETURN' THEN c.relname ELSE x.rulename END, "
               "CASE WHEN x.rulename = '_RETURN' THEN '' ELSE c.relname END, '' "
               "FROM dep JOIN pg_rewrite x ON dep.cat = 'pg_rewrite' AND x.oid = dep.oid "
               "JOIN pg_class c ON c.oid = x.ev_class JOIN pg_namespace n ON n.oid = c.relnamespace "
               "ORDER BY 1, 4, 5, 6")
        .arg(dep, relKind.arg(QStringLiteral("x.relkind")), relKind.arg(QStringLiteral("c.relkind")), args);
}

ObjectKind::Code kindCode(const QString &kind)
{
    // The keys must match the kind words written in levelSQL; a word missing here makes its rows
    // disappear from the tree.
    static const QHash<QString, ObjectKind::Code> codes = {
        {QStringLiteral("TABLE"), ObjectKind::Table},
        {QStringLiteral("INDEX"), ObjectKind::Index},
        {QStringLiteral("VIEW"), ObjectKind::View},
        {QStringLiteral("FUNCTION"), ObjectKind::Function},
        {QStringLiteral("TYPE"), ObjectKind::Type},
        {QStringLiteral("TRIGGER"), ObjectKind::Trigger},
        {QStringLiteral("SEQUENCE"), ObjectKind::Sequence}, {QStringLiteral("RULE"), ObjectKind::Rule},
    };
    return codes.value(kind, ObjectKind::None);
}

// State of one walk. The reference members must outlive it, and conn has to stay declared ahead of
// the two queries that are initialised from it.
struct Builder {
    pg::Connection &conn;
    bool referrers;
    int maxLevel;
    const QSet<ObjectKind::Code> &shown;
    const std::function<bool()> &stop;
    pg::Query level{&conn};
    pg::Query viewRule{&conn};
    // The nodes from the root down to the one being expanded, as kind and oid.
    QVector<QPair<ObjectKind::Code, quint32>> path = {};
    bool stopped = false;

    void build(DepNode &node, int depth)
    {
        // Once stopped is set, the calls still to come return here, so the tree keeps what was
        // found and the remaining siblings are added without children.
        if (stopped || node.object.oid == 0)
            return;
        if (stop && stop()) {
            stopped = true;
            return;
        }
        quint32 oid = node.object.oid;
        if (node.object.type == ObjectKind::View && !referrers) {
            // a view references through its select rule
            viewRule.setSQL(QStringLiteral("SELECT r.oid FROM pg_rewrite r WHERE r.rulename = '_RETURN' AND r.ev_class = :OID"));
            viewRule.paramByName(QStringLiteral("OID")).setAsOid(oid);
            viewRule.open();
            if (!viewRule.eof())
                oid = viewRule.fields(0).asOid();
        }
        level.setSQL(levelSQL(referrers));
        level.paramByName(QStringLiteral("OID")).setAsOid(oid);
        level.open();
        QVector<DepObject> found;
        for (level.first(); !level.eof(); level.next()) {
            DepObject o;
            o.type = kindCode(level.fields(1).asString());
            o.oid = level.fields(2).asOid();
            o.schema = level.fields(3).asString();
            o.name = level.fields(4).asString();
            o.table = level.fields(5).asString();
            o.args = level.fields(6).asString();
            // A kind that is not shown is dropped before recursion, so whatever could be reached
            // only through it is missing too.
            if (o.type == ObjectKind::None || o.name.isEmpty() || o.schema.isEmpty() || !shown.contains(o.type))
                continue;
            // the object itself (its column defaults, its own select rule)
            if (o.name == node.object.name && o.schema == node.object.schema)
                continue;
            bool dup = false;
            for (const DepObject &f : found)
                if (f.type == o.type && f.oid == o.oid)
                    dup = true;
            if (!dup)
                found << o;
        }
        // All rows are in `found` by now. The recursion below reuses this same query object, so
        // reading rows while descending would lose the current level's result.
        level.close();
        // Pushed with the node's own oid, not the select rule's, since children are compared by
        // the oid they are listed with. The early returns lie above, so each push meets its
        // removeLast.
        path << qMakePair(node.object.type, node.object.oid);
        for (const DepObject &o : found) {
            DepNode child;
            child.object = o;
            // Ends cycles: with A referencing B and B referencing A, the inner A is listed but not
            // expanded. Only the current path counts, so an object reached through two branches is
            // expanded under both.
            const bool onPath = path.contains(qMakePair(o.type, o.oid));
            // With maxLevel 2 the root (depth 0) and its children (depth 1) are expanded, and the
            // grandchildren stay leaves.
            if (depth + 1 < maxLevel && !onPath)
                build(child, depth + 1);
            node.children << child;
        }
        path.removeLast();
    }
};

} // namespace

DepNode buildDependencyTree(pg::Connection &conn, const DepObject &root, bool referrers, int maxLevel,
                            const QSet<ObjectKind::Code> &shown, const std::function<bool()> &stop)
{
    DepNode node;
    node.object = root;
    // A maxLevel of zero or less still gives the root's direct children.
    Builder b{conn, referrers, qMax(1, maxLevel), shown, stop};
    b.build(node, 0);
    return node;
}

} // namespace ddl
