#include "scriptcache.h"

namespace ddl {

QString ScriptCache::key(const QString &schema, const QString &name)
{
    return schema + QLatin1Char('\x01') + name;
}

QString ScriptCache::key(const QString &schema, const QString &table, const QString &name)
{
    return schema + QLatin1Char('\x01') + table + QLatin1Char('\x01') + name;
}

namespace {
template <typename Def>
const Def *held(const QHash<QString, Def> &defs, const QString &key)
{
    const auto it = defs.constFind(key);
    return it == defs.constEnd() ? nullptr : &*it;
}
} // namespace

void ScriptCache::load(pg::Connection &conn, const QVector<ScriptObject> &objects)
{
    QVector<ObjectRef> tables, views, sequences, indexes;
    QVector<TableObjectRef> constraints, triggers, rules;
    for (const ScriptObject &o : objects) {
        const TableObjectRef keyed{o.ref.schema, o.table, o.ref.name};
        switch (o.code) {
        case 45:
            tables << o.ref;
            break;
        case 47:
            views << o.ref;
            break;
        case 58:
            sequences << o.ref;
            break;
        case 46:
            indexes << o.ref;
            break;
        case 66:
            constraints << keyed;
            break;
        case 57:
            triggers << keyed;
            break;
        case 127:
            rules << keyed;
            break;
        default:
            break;
        }
    }
    if (!indexes.isEmpty())
        for (const IndexDef &d : loadIndexDefs(conn, indexes))
            if (d.found)
                m_indexes.insert(key(d.schema, d.name), d);
    if (!constraints.isEmpty())
        for (const ConstraintDef &d : loadConstraintDefs(conn, constraints))
            if (d.found)
                m_constraints.insert(key(d.schema, d.table, d.name), d);
    if (!triggers.isEmpty())
        for (const TriggerDef &d : loadTriggerDefs(conn, triggers))
            if (d.found)
                m_triggers.insert(key(d.schema, d.table, d.name), d);
    if (!rules.isEmpty())
        for (const RuleDef &d : loadRuleDefs(conn, rules))
            if (d.found)
                m_rules.insert(key(d.schema, d.table, d.name), d);
    if (!tables.isEmpty())
        for (const TableDef &d : loadTableDefs(conn, tables))
            if (d.found)
                m_tables.insert(key(d.schema, d.name), d);
    if (!views.isEmpty())
        for (const ViewDef &d : loadViewDefs(conn, views))
            if (d.found)
                m_views.insert(key(d.schema, d.name), d);
    if (!sequences.isEmpty())
        for (const SequenceDef &d : loadSequenceDefs(conn, sequences))
            if (d.found)
                m_sequences.insert(key(d.schema, d.name), d);
    QVector<ObjectRef> relations = tables + views;
    for (int code : {45, 58}) {
        const QVector<ObjectRef> &refs = code == 45 ? relations : sequences;
        if (refs.isEmpty())
            continue;
        const QVector<ObjectAcl> acls = loadObjectAcls(conn, code, refs);
        for (int i = 0; i < refs.size() && i < acls.size(); ++i)
            if (acls.at(i).found)
                m_acls.insert(QString::number(code) + QLatin1Char('\x01') + key(refs.at(i).schema, refs.at(i).name),
                              acls.at(i));
    }
}

const TableDef *ScriptCache::table(const QString &schema, const QString &name) const
{
    const auto it = m_tables.constFind(key(schema, name));
    return it == m_tables.constEnd() ? nullptr : &*it;
}

const ViewDef *ScriptCache::view(const QString &schema, const QString &name) const
{
    const auto it = m_views.constFind(key(schema, name));
    return it == m_views.constEnd() ? nullptr : &*it;
}

const SequenceDef *ScriptCache::sequence(const QString &schema, const QString &name) const
{
    const auto it = m_sequences.constFind(key(schema, name));
    return it == m_sequences.constEnd() ? nullptr : &*it;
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

const ObjectAcl *ScriptCache::acl(int objType, const QString &schema, const QString &name) const
{
    const int code = objType == 47 ? 45 : objType;
    const auto it = m_acls.constFind(QString::number(code) + QLatin1Char('\x01') + key(schema, name));
    return it == m_acls.constEnd() ? nullptr : &*it;
}

void ScriptCache::clear()
{
    m_tables.clear();
    m_views.clear();
    m_sequences.clear();
    m_indexes.clear();
    m_constraints.clear();
    m_triggers.clear();
    m_rules.clear();
    m_acls.clear();
}

} // namespace ddl
