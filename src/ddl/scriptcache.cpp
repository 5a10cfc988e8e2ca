/*
 * Reads the definitions and access lists of many objects in bulk and answers lookups from memory.
 * load sorts the asked objects by kind, runs one loader per kind that has any, and files the
 * results in hashes; the const lookups build the same keys and return a pointer into a hash, or
 * nullptr. Since load adds to the hashes, it has to run before the lookups whose answers depend on
 * it.
 */
#include "ddl/scriptcache.h"
#include "platform/base/objectkind.h"

namespace ddl {

QString ScriptCache::key(const QString &schema, const QString &name)
{
    // The separator keeps the parts apart: schema "a" with name "bc" and schema "ab" with name "c"
    // would otherwise share the key "abc".
    return schema + QLatin1Char('\x01') + name;
}

QString ScriptCache::key(const QString &schema, const QString &table, const QString &name)
{
    return schema + QLatin1Char('\x01') + table + QLatin1Char('\x01') + name;
}

QString ScriptCache::aclKey(ObjectKind::Code objType, const QString &schema, const QString &name)
{
    // views share the tables' privileges
    return QString::number(objType == ObjectKind::View ? int(ObjectKind::Table) : objType) + QLatin1Char('\x01') + key(schema, name);
}

namespace {

// The pointer leads into the hash itself, so it must not be kept across a later load, which may
// move or replace the entries.
template <typename Def>
const Def *held(const QHash<QString, Def> &defs, const QString &key)
{
    const auto it = defs.constFind(key);
    return it == defs.constEnd() ? nullptr : &*it;
}

// Reads the asked objects of one kind and keeps those found under their key.
template <typename Def, typename Refs, typename Loader, typename Key>
void keep(QHash<QString, Def> &into, const Refs &refs, Loader load, Key keyOf)
{
    // Without this an unused kind would still cost a statement.
    if (refs.isEmpty())
        return;
    // The key comes from the definition read, not from the request, and a second read of the same
    // object replaces the first.
    for (const Def &d : load(refs))
        if (d.found)
            into.insert(keyOf(d), d);
}

} // namespace

void ScriptCache::load(pg::Connection &conn, const QVector<ScriptObject> &objects, sqltext::NameCase nameCase,
                       bool tableIndexes)
{
    QVector<ObjectRef> tables, views, sequences, indexes, functions, types;
    QVector<TableObjectRef> constraints, triggers, rules;
    for (const ScriptObject &o : objects) {
        // Constraints, triggers and rules are asked for together with their table; the other kinds
        // use o.ref alone.
        const TableObjectRef keyed{o.ref.schema, o.table, o.ref.name};
        switch (o.code) {
        case ObjectKind::Table: tables << o.ref; break;
        case ObjectKind::View: views << o.ref; break;
        case ObjectKind::Sequence: sequences << o.ref; break;
        case ObjectKind::Index: indexes << o.ref; break;
        case ObjectKind::Constraint: constraints << keyed; break;
        case ObjectKind::Trigger: triggers << keyed; break;
        case ObjectKind::Rule: rules << keyed; break;
        case ObjectKind::Function: functions << o.ref; break;
        case ObjectKind::Type: types << o.ref; break;
        default: break;
        }
    }
    const auto byName = [](const auto &d) { return key(d.schema, d.name); };
    const auto byTable = [](const auto &d) { return key(d.schema, d.table, d.name); };
    // Tables are read before indexes because the block below takes index definitions out of
    // m_tables.
    keep(
        m_tables, tables, [&](const auto &r) { return loadTableDefs(conn, r, nameCase, false, tableIndexes); }, byName);
    keep(m_views, views, [&](const auto &r) { return loadViewDefs(conn, r); }, byName);
    keep(
        m_sequences, sequences, [&](const auto &r) { return loadSequenceDefs(conn, r, nameCase); }, byName);
    // An index that no constraint stands behind comes with its table's
    // definition (when read with it), by the same reader: an asked one is
    // taken from there rather than read once more.
    if (tableIndexes && !indexes.isEmpty() && !m_tables.isEmpty()) {
        // The pointers lead into m_tables, which stays unchanged until this block ends; what is
        // kept is a copy in m_indexes.
        QHash<QString, const IndexDef *> withTables;
        for (const TableDef &t : std::as_const(m_tables))
            for (const TableIndex &ix : t.indexes)
                if (ix.def.found)
                    withTables.insert(key(ix.def.schema, ix.def.name), &ix.def);
        QVector<ObjectRef> unread;
        // Splits the asked indexes: with i1 and i2 asked and i1 already read with its table, i1 is
        // copied and only i2 stays in the list. If all were copied, the list ends up empty and
        // keep runs no statement.
        for (const ObjectRef &r : std::as_const(indexes)) {
            const QString k = key(r.schema, r.name);
            if (const IndexDef *held = withTables.value(k))
                m_indexes.insert(k, *held);
            else
                unread << r;
        }
        indexes = unread;
    }
    keep(m_indexes, indexes, [&](const auto &r) { return loadIndexDefs(conn, r); }, byName);
    keep(
        m_constraints, constraints, [&](const auto &r) { return loadConstraintDefs(conn, r, nameCase); }, byTable);
    keep(m_triggers, triggers, [&](const auto &r) { return loadTriggerDefs(conn, r); }, byTable);
    keep(m_rules, rules, [&](const auto &r) { return loadRuleDefs(conn, r); }, byTable);
    keep(m_types, types, [&](const auto &r) { return loadTypeDefs(conn, r); }, byName);
    // Every overload of a function name is read: a row names its function by oid.
    if (!functions.isEmpty())
        for (const FunctionDef &f : loadFunctionDefsByName(conn, functions))
            m_functions.insert(f.oid, f);
    // The access lists of tables, views and sequences, in one statement.
    const QVector<ObjectRef> relations = tables + views + sequences;
    if (!relations.isEmpty()) {
        // Codes run parallel to relations, which lists tables, views, then sequences: two tables,
        // one view and one sequence give three Table codes and one Sequence code. Views are asked
        // for as tables, in line with aclKey.
        QVector<ObjectKind::Code> codes(tables.size() + views.size(), ObjectKind::Table);
        codes.insert(codes.size(), sequences.size(), ObjectKind::Sequence);
        const QVector<ObjectAcl> acls = loadObjectAcls(conn, codes, relations);
        // Lists are matched to relations by position, so the loop stops at the shorter of the two;
        // a relation without a list found gets no entry and acl returns nullptr.
        for (int i = 0; i < relations.size() && i < acls.size(); ++i)
            if (acls.at(i).found)
                m_acls.insert(aclKey(codes.at(i), relations.at(i).schema, relations.at(i).name), acls.at(i));
    }
}

const FunctionDef *ScriptCache::function(quint32 oid) const
{
    const auto it = m_functions.constFind(oid);
    return it == m_functions.constEnd() ? nullptr : &*it;
}

const TypeDef *ScriptCache::type(const QString &schema, const QString &name) const
{
    return held(m_types, key(schema, name));
}

const TableDef *ScriptCache::table(const QString &schema, const QString &name) const
{
    return held(m_tables, key(schema, name));
}

const ViewDef *ScriptCache::view(const QString &schema, const QString &name) const
{
    return held(m_views, key(schema, name));
}

const SequenceDef *ScriptCache::sequence(const QString &schema, const QString &name) const
{
    return held(m_sequences, key(schema, name));
}

const IndexDef *ScriptCache::index(const QString &schema, const QString &name) const
{
    return held(m_indexes, key(schema, name));
}

const ConstraintDef *ScriptCache::constraint(const QString &schema, const QString &table, const QString &name) const
{
    return held(m_constraints, key(schema, table, name));
}

const TriggerDef *ScriptCache::trigger(const QString &schema, const QString &table, const QString &name) const
{
    return held(m_triggers, key(schema, table, name));
}

const RuleDef *ScriptCache::rule(const QString &schema, const QString &table, const QString &name) const
{
    return held(m_rules, key(schema, table, name));
}

const ObjectAcl *ScriptCache::acl(ObjectKind::Code objType, const QString &schema, const QString &name) const
{
    // A view's list is found under its table key, so callers may pass either code for it.
    return held(m_acls, aclKey(objType, schema, name));
}

} // namespace ddl
