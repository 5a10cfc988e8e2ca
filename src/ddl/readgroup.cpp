/*
 * Queues queries and follow-up steps, then opens the queries in one go and runs the steps; the
 * free functions supply SQL fragments for such queries. A caller adds a query, binds its
 * parameters through the returned reference, and queues a step that reads its rows. The queries
 * live only until run returns, so a step has to copy out what it needs.
 */
#include "ddl/readgroup.h"

#include "platform/pg/pgquerygroup.h"

namespace ddl {

ReadGroup::ReadGroup(pg::Connection &conn) : m_conn(conn) {}

ReadGroup::~ReadGroup() = default;

pg::GroupQuery &ReadGroup::add(const QString &sql)
{
    // Held by pointer, so the reference handed out stays valid while later adds grow the vector.
    m_queries.push_back(std::make_unique<pg::GroupQuery>(sql));
    return *m_queries.back();
}

void ReadGroup::then(std::function<void()> step)
{
    m_steps.push_back(std::move(step));
}

void ReadGroup::run()
{
    // Taken out first: a step may fill the group again for the next run.
    const std::vector<std::unique_ptr<pg::GroupQuery>> queries = std::move(m_queries);
    const std::vector<std::function<void()>> steps = std::move(m_steps);
    m_queries.clear();
    m_steps.clear();
    QVector<pg::GroupQuery *> open;
    for (const auto &q : queries)
        open << q.get();
    pg::openTogether(&m_conn, open);
    for (const auto &step : steps)
        step();
}

void bindNames(pg::GroupQuery &q, const QVector<ObjectRef> &refs)
{
    // Both arrays are built from the same list, because unnest pairs schema and name by position.
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(refs));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(refs));
}

QString namedRelationsFrom(const QString &kinds)
{
    return QStringLiteral("unnest(CAST(:SCHEMAS AS text[]), CAST(:NAMES AS text[])) WITH ORDINALITY AS o(nsp, rel, ord) "
                          "JOIN pg_namespace n ON n.nspname = o.nsp "
                          "JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.rel AND c.relkind IN (")
         + kinds + QStringLiteral(") ");
}

QString namedRelationOids(const QString &kinds)
{
    return QStringLiteral("ARRAY(SELECT c.oid FROM ") + namedRelationsFrom(kinds) + QLatin1Char(')');
}

QString commentOf(const QString &oid, const char *catalog, const QString &subid)
{
    return QStringLiteral("(SELECT cmt.description FROM pg_catalog.pg_description cmt WHERE cmt.objoid = %1 "
                          "AND cmt.classoid = 'pg_catalog.%2'::pg_catalog.regclass AND cmt.objsubid = %3)")
        .arg(oid, QLatin1String(catalog), subid);
}

} // namespace ddl
