/*
 * Reads storage settings of relations from the PostgreSQL catalogs and turns them into clauses for
 * CREATE TABLE or into ALTER statements. Loading goes through queueStorageDefs(), which adds one
 * statement to a read group and fills a map keyed by oid when the group runs; loadStorageDefs()
 * and loadStorageDef() wrap it for callers without a group of their own. The writers need no
 * connection: they compare or format values already loaded and return script lines. Options travel
 * as stored text, and vacuumParams() decides which of them are autovacuum's and in what order
 * those are written.
 */
#include "ddl/storage.h"

#include "ddl/ddlscript.h"
#include "platform/pg/pgquery.h"
#include "platform/pg/pgquerygroup.h"
#include "ddl/ddlquote.h"
#include "ddl/readgroup.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace ddl {

// The order of the rows matters: collect() walks this table, not the option map, so the script
// lists the parameters in this order. The option column must stay lower case, because it is looked
// up as a key among names the loader has lowered.
const QVector<VacuumParam> &vacuumParams()
{
    static const QVector<VacuumParam> params = {
        {"autovacuum_enabled", "AUTOVACUUM_ENABLED", true, false},
        {"autovacuum_vacuum_threshold", "AUTOVACUUM_VACUUM_THRESHOLD", false, false},
        {"autovacuum_analyze_threshold", "AUTOVACUUM_ANALYZE_THRESHOLD", false, false},
        {"autovacuum_vacuum_scale_factor", "AUTOVACUUM_VACUUM_SCALE_FACTOR", false, true},
        {"autovacuum_analyze_scale_factor", "AUTOVACUUM_ANALYZE_SCALE_FACTOR", false, true},
        {"autovacuum_vacuum_cost_delay", "AUTOVACUUM_VACUUM_COST_DELAY", false, true},
        {"autovacuum_vacuum_cost_limit", "AUTOVACUUM_VACUUM_COST_LIMIT", false, false},
        {"autovacuum_freeze_min_age", "AUTOVACUUM_FREEZE_MIN_AGE", false, false},
        {"autovacuum_freeze_max_age", "AUTOVACUUM_FREEZE_MAX_AGE", false, false},
        {"autovacuum_freeze_table_age", "AUTOVACUUM_FREEZE_TABLE_AGE", false, false},
    };
    return params;
}

bool reloptionIsTrue(const QString &value)
{
    const QString v = value.trimmed().toLower();
    // Must come before the prefix test below: every string starts with the empty string, so an
    // empty value would count as true.
    if (v.isEmpty())
        return false;
    // "on" needs its own test, being no prefix of "true" or "yes". A lone "o" matches nothing here
    // and is false, while "t" and "ye" are true.
    if (v == QLatin1String("1") || v == QLatin1String("on"))
        return true;
    // the server takes any prefix of "true" and "yes"
    return QStringLiteral("true").startsWith(v) || QStringLiteral("yes").startsWith(v);
}

// Picks by exact key, so the result holds only names listed in vacuumParams();
// alterVacuumStatements() therefore never sees a change of fillfactor and the like.
static RelOptions onlyVacuum(const RelOptions &all)
{
    RelOptions out;
    for (const VacuumParam &p : vacuumParams()) {
        const QString k = QLatin1String(p.option);
        if (all.contains(k))
            out.insert(k, all.value(k));
    }
    return out;
}

RelOptions StorageDef::vacuumOptions() const { return onlyVacuum(options); }
RelOptions StorageDef::toastVacuumOptions() const { return onlyVacuum(toastOptions); }

// Names are compared exactly as the catalog holds them, so they must come unquoted. The relation
// kind is not tested: an index or a view of that name is found too.
quint32 relationOid(pg::Connection &conn, const QString &schema, const QString &name)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE n.nspname = :SCHEMA AND c.relname = :NAME"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    return q.eof() ? 0 : q.fields(0).asOid();
}

StorageDef loadStorageDef(pg::Connection &conn, quint32 oid, sqltext::NameCase nameCase)
{
    return loadStorageDefs(conn, {oid}, nameCase).value(0);
}

QVector<StorageDef> loadStorageDefs(pg::Connection &conn, const QVector<quint32> &oids, sqltext::NameCase nameCase)
{
    QVector<StorageDef> out(oids.size());
    if (oids.isEmpty())
        return out;
    ReadGroup group(conn);
    // Filled through its address while the group runs, so it has to live until run() has returned.
    QHash<quint32, StorageDef> byOid;
    queueStorageDefs(group, QStringLiteral("CAST(:OIDS AS oid[])"), &byOid, nameCase)
        .paramByName(QStringLiteral("OIDS"))
        .setAsString(oidArrayLiteral(oids));
    group.run();
    // Looked up per requested oid, which keeps the order asked and serves an oid given twice. An
    // oid without a row gets a default StorageDef, whose found is false.
    for (int i = 0; i < oids.size(); ++i)
        out[i] = byOid.value(oids.at(i));
    return out;
}

// `relations` is an SQL expression yielding an oid array, put into the statement as text. Any
// parameter it names is for the caller to bind on the returned query before the group runs; `into`
// must outlive that run, and is empty of these rows until then.
pg::GroupQuery &queueStorageDefs(
    ReadGroup &group, const QString &relations, QHash<quint32, StorageDef> *into, sqltext::NameCase nameCase)
{
    // One statement: a row per relation ('c'), per option of the relation
    // ('r') and of its TOAST table ('t'), and per parent ('p', in
    // inheritance order). The relations are worked out once, and each
    // branch finds its rows through the catalogs' oid indexes.
    pg::GroupQuery &q = group.add(QStringLiteral(
        "WITH asked AS (SELECT %1 AS oids) "
        "SELECT c.oid, 'c'::text, c.relkind::text, c.relpersistence::text, (c.reltoastrelid <> 0)::text, "
        "COALESCE((SELECT s.spcname FROM pg_tablespace s WHERE s.oid = c.reltablespace), ''), "
        "c.relispartition::text, 0, %2 "
        "FROM pg_class c WHERE c.oid = ANY (CAST((SELECT oids FROM asked) AS oid[])) "
        "UNION ALL "
        "SELECT c.oid, 'r', o.option_name, o.option_value, NULL, NULL, NULL, 0, NULL "
        "FROM pg_class c, pg_options_to_table(c.reloptions) o WHERE c.oid = ANY (CAST((SELECT oids FROM asked) AS oid[])) "
        "UNION ALL "
        "SELECT c.oid, 't', o.option_name, o.option_value, NULL, NULL, NULL, 0, NULL "
        "FROM pg_class c JOIN pg_class t ON t.oid = c.reltoastrelid, pg_options_to_table(t.reloptions) o "
        "WHERE c.oid = ANY (CAST((SELECT oids FROM asked) AS oid[])) "
        "UNION ALL "
        "SELECT i.inhrelid, 'p', n.nspname, c.relname, NULL, NULL, NULL, i.inhseqno, NULL FROM pg_inherits i "
        "JOIN pg_class c ON c.oid = i.inhparent JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE i.inhrelid = ANY (CAST((SELECT oids FROM asked) AS oid[])) "
        "ORDER BY 1, 8")
            .arg(relations,
                 // rows with OIDs: only before 12, which took them away
                 group.connection().serverVersion() < 120000 ? QStringLiteral("c.relhasoids::text")
                                                              : QStringLiteral("'false'")));
    group.then([&q, into, nameCase] {
        // a partition is attached, not inherited: it lists no parents
        QSet<quint32> partitions;
        for (q.first(); !q.eof(); q.next()) {
            const quint32 oid = q.fields(0).asOid();
            // Creates the entry on whichever row comes first. The sort is by oid and then by
            // sequence number, and the 'c', 'r' and 't' rows all carry 0, so an option row may
            // arrive before the relation's own row.
            StorageDef &def = (*into)[oid];
            const QString tag = q.fields(1).asString();
            if (tag == QLatin1String("c")) {
                def.found = true;
                def.oid = oid;
                def.relkind = q.fields(2).asString().front();
                def.persistence = q.fields(3).asString().front();
                def.hasToast = q.fields(4).asString() == QLatin1String("true");
                def.tablespace = q.fields(5).asString();
                if (q.fields(6).asString() == QLatin1String("true"))
                    partitions.insert(oid);
                def.withOids = q.fields(8).asString() == QLatin1String("true");
            } else if (tag == QLatin1String("p")) {
                // Kept already quoted and qualified, so that the clause and ALTER writers can
                // insert the text unchanged and compare parents as plain strings.
                def.parents << sqltext::quoteCatalogIdent(q.fields(2).asString(), nameCase) + QLatin1Char('.')
                        + sqltext::quoteCatalogIdent(q.fields(3).asString(), nameCase);
            } else {
                RelOptions &target = tag == QLatin1String("t") ? def.toastOptions : def.options;
                // Lowered to match the keys of vacuumParams(), which are looked up
                // case-sensitively.
                target.insert(q.fields(2).asString().toLower(), q.fields(3).asString());
            }
        }
        // Done after the loop, so the result does not depend on whether the parent rows came
        // before or after the row that marks the partition.
        for (const quint32 oid : partitions)
            (*into)[oid].parents.clear();
    });
    return q;
}

// The same value written two ways ("1e-3" and "0.001"; "off" and "false"
// for a boolean option) is no change.
static bool sameOptionValue(const QString &key, const QString &a, const QString &b)
{
    const QString x = a.trimmed(), y = b.trimmed();
    if (x == y)
        return true;
    // Booleans are settled before the numeric comparison, as "on" and "true" would both fail to
    // parse as numbers and be reported as a change.
    for (const VacuumParam &p : vacuumParams())
        if (p.isBool && key == QLatin1String(p.option))
            return reloptionIsTrue(x) == reloptionIsTrue(y);
    bool okX = false, okY = false;
    const double dx = x.toDouble(&okX), dy = y.toDouble(&okY);
    // Both texts must be numbers: "0.20" and "0.2" are the same, but two differing texts of which
    // one does not parse count as a change.
    return okX && okY && dx == dy;
}

QString plainNumberText(const QString &value)
{
    const QString t = value.trimmed();
    // Text without an exponent is returned untouched, so it never goes through a double and cannot
    // pick up rounding.
    if (!t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return value;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return value;
    QString out = QString::number(v, 'f', 15);
    // Zeros are cut only while a point is left. "1e-3" becomes "0.001000000000000" and then
    // "0.001"; "2e3" becomes "2000.000000000000000", is cut to "2000." and then "2000", where the
    // loop stops and the zeros of the whole number stay.
    while (out.contains(QLatin1Char('.')) && (out.endsWith(QLatin1Char('0')) || out.endsWith(QLatin1Char('.'))))
        out.chop(1);
    return out;
}

// Booleans come out as TRUE or FALSE whichever spelling was stored; other values are written as
// bare text, without quotes, unlike those of collectOthers().
static QString itemValue(const VacuumParam &p, const QString &value)
{
    if (p.isBool)
        return reloptionIsTrue(value) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value.trimmed();
}

// Appends one line per parameter present, such as "    TOAST.AUTOVACUUM_ENABLED = FALSE,". Each
// ends with a comma so that several calls can fill one list; the caller then runs dropLastComma()
// once. With `namesOnly` the value is left out, as RESET takes names alone.
static void collect(QStringList &out, const RelOptions &opts, const QString &prefix, bool namesOnly)
{
    for (const VacuumParam &p : vacuumParams()) {
        const QString k = QLatin1String(p.option);
        if (!opts.contains(k))
            continue;
        QString line = QStringLiteral("    ") + prefix + QLatin1String(p.keyword);
        if (!namesOnly)
            line += QStringLiteral(" = ") + itemValue(p, opts.value(k));
        out << line + QLatin1Char(',');
    }
}

// Cuts one character without looking at it, so it is right only for a list whose last line still
// has its comma: call it once, after the last addition.
static void dropLastComma(QStringList &items)
{
    if (!items.isEmpty())
        items.last().chop(1);
}

// The options that are not autovacuum's (fillfactor, toast_tuple_target,
// parallel_workers, ...): written as the server keeps them, the value as a
// literal, so that a table made from the script stores the same.
static void collectOthers(QStringList &out, const RelOptions &opts, const QString &prefix, sqltext::NameCase nameCase)
{
    // A name of this form is written as it is, whatever `nameCase` asks for; others go through the
    // quoting.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    const RelOptions vacuum = onlyVacuum(opts);
    for (auto it = opts.begin(); it != opts.end(); ++it) {
        // collect() writes these; without the skip createClauses() would list them twice in the
        // same WITH block.
        if (vacuum.contains(it.key()))
            continue;
        const QString name =
            plain.match(it.key()).hasMatch() ? it.key() : sqltext::quoteCatalogIdent(it.key(), nameCase);
        out << QStringLiteral("    ") + prefix + name + QStringLiteral(" = ") + QuoteLiteral(it.value()) + QLatin1Char(',');
    }
}

QString inheritsClause(const QStringList &parents)
{
    if (parents.isEmpty())
        return QString();
    return QStringLiteral("INHERITS (") + parents.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString onCommitClause(OnCommit onCommit)
{
    switch (onCommit) {
    case OnCommit::None: return QString();
    case OnCommit::DeleteRows: return QStringLiteral("ON COMMIT DELETE ROWS");
    case OnCommit::PreserveRows: return QStringLiteral("ON COMMIT PRESERVE ROWS");
    case OnCommit::Drop: return QStringLiteral("ON COMMIT DROP");
    }
    // Reached only by a value outside the enumerators, which is treated like None.
    return QString();
}

// The clauses are appended in the order PostgreSQL's grammar wants them, with ON COMMIT ahead of
// TABLESPACE; moving a block changes the script's validity, not just its looks.
QStringList createClauses(const StorageDef &def, sqltext::NameCase nameCase, const CreateClauseParts &parts)
{
    QStringList out;
    if (parts.inherits && !def.parents.isEmpty())
        out << inheritsClause(def.parents);
    // OIDS is what the table's rows are, written with or without the
    // storage options
    QStringList items;
    if (def.withOids)
        items << QStringLiteral("    OIDS = TRUE,");
    if (parts.with) {
        collectOthers(items, def.options, QString(), nameCase);
        collectOthers(items, def.toastOptions, QStringLiteral("TOAST."), nameCase);
        collect(items, def.vacuumOptions(), QString(), false);
        collect(items, def.toastVacuumOptions(), QStringLiteral("TOAST."), false);
    }
    // One cut for the whole block, since OIDS, table and TOAST lines share the list. With only
    // OIDS set the result is "WITH (", "    OIDS = TRUE", ")".
    dropLastComma(items);
    if (!items.isEmpty())
        out << QStringLiteral("WITH (") << items << QStringLiteral(")");
    // The server accepts ON COMMIT for temporary tables only, so the choice is ignored for other
    // persistences.
    if (def.persistence == QLatin1Char('t') && def.onCommit != OnCommit::None)
        out << onCommitClause(def.onCommit);
    if (parts.tablespace && !def.tablespace.isEmpty())
        out << QStringLiteral("TABLESPACE ") + sqltext::quoteCatalogIdent(def.tablespace, nameCase);
    return out;
}

// With vacuum threshold "50" and enabled "on" before, and enabled "true" and cost limit "200"
// after, the output is a SET of the cost limit and a RESET of the threshold; enabled is left out
// because both spellings mean the same. Table and TOAST changes share one statement of each kind.
QStringList alterVacuumStatements(const QString &table, const StorageDef &before, const StorageDef &after)
{
    const RelOptions ob = before.vacuumOptions(), ot = before.toastVacuumOptions();
    const RelOptions nb = after.vacuumOptions(), nt = after.toastVacuumOptions();
    auto changed = [](const RelOptions &o, const RelOptions &n) {
        RelOptions out;
        for (auto it = n.begin(); it != n.end(); ++it)
            if (!o.contains(it.key()) || !sameOptionValue(it.key(), o.value(it.key()), it.value()))
                out.insert(it.key(), it.value());
        return out;
    };
    // The values copied here are never written, as collect() is asked for names only.
    auto gone = [](const RelOptions &o, const RelOptions &n) {
        RelOptions out;
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!n.contains(it.key()))
                out.insert(it.key(), it.value());
        return out;
    };
    QStringList out;
    QStringList set;
    collect(set, changed(ob, nb), QString(), false);
    collect(set, changed(ot, nt), QStringLiteral("TOAST."), false);
    if (!set.isEmpty()) {
        dropLastComma(set);
        out << QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" SET (") << set << QStringLiteral(")")
            << QStringLiteral(";");
    }
    QStringList reset;
    collect(reset, gone(ob, nb), QString(), true);
    collect(reset, gone(ot, nt), QStringLiteral("TOAST."), true);
    if (!reset.isEmpty()) {
        dropLastComma(reset);
        out << QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" RESET (") << reset << QStringLiteral(")")
            << QStringLiteral(";");
    }
    return out;
}

// Each statement takes two list entries, its text and a ";" line. A row whose text is blank counts
// as no row at all.
QStringList alterParentStatements(const QString &table, const QVector<ParentRow> &rows, const QStringList &loaded)
{
    const QString head = QStringLiteral("ALTER TABLE ") + table;
    QStringList out, noInherit, inherit;
    for (const ParentRow &r : rows)
        if (r.tag == 0 && !r.text.trimmed().isEmpty())
            out << head + QStringLiteral(" INHERIT ") + r.text.trimmed() << QStringLiteral(";");
    for (const ParentRow &r : rows) {
        // Only an edited row showing a loaded parent passes; a tag beyond the loaded list is
        // skipped, which keeps the index below in range. alterSQL() marks only added rows as
        // changed, so its edits arrive as additions and removals and never reach the replacement
        // below.
        if (r.tag <= 0 || !r.changed || r.text.trimmed().isEmpty() || r.tag > loaded.size())
            continue;
        const QString old = loaded.at(r.tag - 1);
        if (r.text.trimmed() == old)
            continue;
        noInherit << head + QStringLiteral(" NO INHERIT ") + old << QStringLiteral(";");
        inherit << head + QStringLiteral(" INHERIT ") + r.text.trimmed() << QStringLiteral(";");
    }
    // All removals go ahead of the new links so that parents can trade places: with a and b loaded
    // and the rows edited to b and a, an INHERIT b issued while b is still a parent would be
    // refused by the server.
    out << noInherit << inherit;
    for (int i = 0; i < loaded.size(); ++i) {
        bool kept = false;
        // A replaced row still counts as kept, since its NO INHERIT was written above; otherwise
        // the old parent would be removed twice.
        for (const ParentRow &r : rows)
            if (r.tag == i + 1 && !r.text.trimmed().isEmpty())
                kept = true;
        if (!kept)
            out << head + QStringLiteral(" NO INHERIT ") + loaded.at(i) << QStringLiteral(";");
    }
    return out;
}

QStringList alterTablespaceStatements(
    const QString &table, const QString &before, const QString &after, sqltext::NameCase nameCase, const QString &kind)
{
    // names as the catalog holds them: " ts " and "ts" are two tablespaces
    if (before == after)
        return {};
    // SET TABLESPACE needs a name, and an empty one stands for the default: going from "fast" to
    // empty ends in "SET TABLESPACE pg_default".
    const QString target =
        after.isEmpty() ? QStringLiteral("pg_default") : sqltext::quoteCatalogIdent(after, nameCase);
    // `kind` is the object word after ALTER, so passing INDEX makes the same statement for an
    // index.
    return {QStringLiteral("ALTER ") + kind + QLatin1Char(' ') + table + QStringLiteral(" SET TABLESPACE ") + target,
            QStringLiteral(";")};
}

} // namespace ddl
