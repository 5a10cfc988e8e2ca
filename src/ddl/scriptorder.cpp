#include "scriptorder.h"

#include "objectref.h"
#include "pgquery.h"

#include <QHash>
#include <QSet>

#include <queue>

namespace ddl {

namespace {

const QChar sep(1);

// The key the statement below gives an object: a kind letter, the schema,
// the table of a part, the name; functions by oid.
QString keyOf(const OrderObject &o)
{
    switch (o.code) {
    case 45: case 46: case 47: case 58: case 61:
        return QLatin1Char('c') + o.schema + sep + o.name;
    case 52:
        return o.oid > 0 ? QStringLiteral("f") + QString::number(o.oid) : QString();
    case 55:
        return QLatin1Char('y') + o.schema + sep + o.name;
    case 57:
        return QLatin1Char('t') + o.schema + sep + o.table + sep + o.name;
    case 66:
        return QLatin1Char('k') + o.schema + sep + o.table + sep + o.name;
    case 127:
        return QLatin1Char('r') + o.schema + sep + o.table + sep + o.name;
    default:
        return QString();
    }
}

} // namespace

QVector<int> orderByDependencies(int count, const QVector<QPair<int, int>> &edges)
{
    QVector<QVector<int>> next(count);
    QVector<int> waiting(count, 0);
    QSet<QPair<int, int>> seen;
    for (const auto &e : edges) {
        if (e.first == e.second || e.first < 0 || e.second < 0 || e.first >= count || e.second >= count
            || seen.contains(e))
            continue;
        seen.insert(e);
        next[e.first] << e.second;
        ++waiting[e.second];
    }
    std::priority_queue<int, std::vector<int>, std::greater<int>> free;
    for (int i = 0; i < count; ++i)
        if (waiting.at(i) == 0)
            free.push(i);
    QVector<int> out;
    QVector<bool> placed(count, false);
    out.reserve(count);
    while (out.size() < count) {
        if (free.empty()) {
            // a cycle: the smallest position not yet placed goes next
            for (int i = 0; i < count; ++i)
                if (!placed.at(i)) {
                    waiting[i] = 0;
                    free.push(i);
                    break;
                }
        }
        const int i = free.top();
        free.pop();
        if (placed.at(i))
            continue;
        placed[i] = true;
        out << i;
        for (int n : next.at(i))
            if (!placed.at(n) && --waiting[n] == 0)
                free.push(n);
    }
    return out;
}

QVector<QPair<int, int>> dependencyEdges(pg::Connection &conn, const QVector<OrderObject> &objects)
{
    QVector<QPair<int, int>> edges;
    QHash<QString, int> at;
    QStringList keys;
    for (int i = 0; i < objects.size(); ++i) {
        const QString k = keyOf(objects.at(i));
        if (!k.isEmpty() && !at.contains(k)) {
            at.insert(k, i);
            keys << k;
        }
    }
    if (keys.size() < 2)
        return edges;
    // Every object that can take part, with its own key and the key of the
    // table it is a part of. A view is its select rule; a row type, its
    // relation (a composite type made by CREATE TYPE is a type row); an
    // array type, its element type.
    static const QString objectKeys = QStringLiteral(
        "WITH k(cls, oid, fine, parent) AS ("
        " SELECT 'pg_class'::regclass, c.oid, CASE WHEN c.relkind = 'c' THEN 'y' ELSE 'c' END || n.nspname || chr(1) || c.relname, "
        "  (SELECT 'c' || tn.nspname || chr(1) || t.relname FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid "
        "   JOIN pg_namespace tn ON tn.oid = t.relnamespace WHERE i.indexrelid = c.oid) "
        " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        " UNION ALL SELECT 'pg_constraint'::regclass, o.oid, "
        "  CASE WHEN o.conrelid <> 0 THEN 'k' || n.nspname || chr(1) || t.relname || chr(1) || o.conname "
        "  ELSE 'y' || n.nspname || chr(1) || ty.typname END, "
        "  CASE WHEN o.conrelid <> 0 THEN 'c' || n.nspname || chr(1) || t.relname END "
        " FROM pg_constraint o JOIN pg_namespace n ON n.oid = o.connamespace "
        " LEFT JOIN pg_class t ON t.oid = o.conrelid LEFT JOIN pg_type ty ON ty.oid = o.contypid "
        " UNION ALL SELECT 'pg_trigger'::regclass, g.oid, 't' || n.nspname || chr(1) || t.relname || chr(1) || g.tgname, "
        "  'c' || n.nspname || chr(1) || t.relname "
        " FROM pg_trigger g JOIN pg_class t ON t.oid = g.tgrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
        " UNION ALL SELECT 'pg_rewrite'::regclass, r.oid, "
        "  CASE WHEN r.rulename = '_RETURN' THEN 'c' || n.nspname || chr(1) || t.relname "
        "  ELSE 'r' || n.nspname || chr(1) || t.relname || chr(1) || r.rulename END, "
        "  'c' || n.nspname || chr(1) || t.relname "
        " FROM pg_rewrite r JOIN pg_class t ON t.oid = r.ev_class JOIN pg_namespace n ON n.oid = t.relnamespace "
        " UNION ALL SELECT 'pg_attrdef'::regclass, a.oid, 'c' || n.nspname || chr(1) || t.relname, NULL "
        " FROM pg_attrdef a JOIN pg_class t ON t.oid = a.adrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
        " UNION ALL SELECT 'pg_policy'::regclass, p.oid, 'c' || n.nspname || chr(1) || t.relname, NULL "
        " FROM pg_policy p JOIN pg_class t ON t.oid = p.polrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
        " UNION ALL SELECT 'pg_proc'::regclass, p.oid, 'f' || p.oid::text, NULL FROM pg_proc p "
        " UNION ALL SELECT 'pg_type'::regclass, ty.oid, "
        "  COALESCE((SELECT 'c' || rn.nspname || chr(1) || r.relname FROM pg_class r "
        "   JOIN pg_namespace rn ON rn.oid = r.relnamespace WHERE r.oid = e.typrelid AND r.relkind <> 'c'), "
        "  'y' || n.nspname || chr(1) || e.typname), NULL "
        " FROM pg_type ty LEFT JOIN pg_type el ON el.typarray = ty.oid "
        " CROSS JOIN LATERAL (SELECT COALESCE(el.typrelid, ty.typrelid) AS typrelid, "
        "  COALESCE(el.typname, ty.typname) AS typname, COALESCE(el.typnamespace, ty.typnamespace) AS typnamespace) e "
        " JOIN pg_namespace n ON n.oid = e.typnamespace"
        ") ");
    // Normal and automatic dependencies order creation; a sequence's
    // belonging to its column does not (the column's default depends on
    // the sequence, and the sequence goes first).
    pg::Query q(&conn);
    q.setSQL(objectKeys + QStringLiteral(
        "SELECT DISTINCT a.fine, a.parent, b.fine, b.parent FROM pg_depend d "
        "JOIN k a ON a.cls = d.classid AND a.oid = d.objid "
        "JOIN k b ON b.cls = d.refclassid AND b.oid = d.refobjid "
        "WHERE d.deptype IN ('n', 'a') "
        "AND (a.fine = ANY (CAST(:KEYS AS text[])) OR a.parent = ANY (CAST(:KEYS AS text[]))) "
        "AND (b.fine = ANY (CAST(:KEYS AS text[])) OR b.parent = ANY (CAST(:KEYS AS text[]))) "
        "AND NOT (d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass "
        "  AND EXISTS (SELECT 1 FROM pg_class s WHERE s.oid = d.objid AND s.relkind = 'S'))"));
    q.paramByName(QStringLiteral("KEYS")).setAsString(textArrayLiteral(keys));
    q.open();
    // A part counts for itself and for its table (a constraint row may be
    // written with its table, and must then wait for what it refers to).
    const auto rowsOf = [&](int fine, int parent) {
        QVector<int> rows;
        for (int f : {fine, parent}) {
            const int row = at.value(q.fields(f).asString(), -1);
            if (row >= 0 && !rows.contains(row))
                rows << row;
        }
        return rows;
    };
    for (q.first(); !q.eof(); q.next()) {
        const QVector<int> after = rowsOf(0, 1);
        const QVector<int> before = rowsOf(2, 3);
        for (int a : after)
            for (int b : before)
                if (a != b)
                    edges.push_back({b, a});
    }
    return edges;
}

QVector<int> scriptOrder(pg::Connection &conn, const QVector<OrderObject> &objects)
{
    return orderByDependencies(int(objects.size()), dependencyEdges(conn, objects));
}

} // namespace ddl
