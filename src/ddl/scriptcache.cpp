#include "scriptcache.h"

namespace ddl {

QString ScriptCache::key(const QString &schema, const QString &name)
{
    return schema + QLatin1Char('\x01') + name;
}

void ScriptCache::load(pg::Connection &conn, const QVector<QPair<int, ObjectRef>> &objects)
{
    QVector<ObjectRef> tables, views, sequences;
    for (const auto &o : objects) {
        switch (o.first) {
        case 45:
            tables << o.second;
            break;
        case 47:
            views << o.second;
            break;
        case 58:
            sequences << o.second;
            break;
        default:
            break;
        }
    }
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
    m_acls.clear();
}

} // namespace ddl
