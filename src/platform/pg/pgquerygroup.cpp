#include "platform/pg/pgquerygroup.h"

#include "platform/base/qxwords.h"
#include "platform/pg/pgbatch.h"
#include "platform/pg/pgparams.h"
#include "platform/pg/pgwait.h"

#include "platform/pg/pglibpq.h"

namespace pg {

namespace {

const char kSavepoint[] = "qx_group_sp";

} // namespace

Field GroupQuery::fields(int index) const
{
    return detail::columnOf(m_rows, m_pos, index);
}

Field GroupQuery::fieldByName(const QString &name) const
{
    return detail::columnNamed(m_rows, m_pos, name);
}

void GroupQuery::close()
{
    m_active = false;
    m_rows.clear();
    m_pos = 0;
}

void openTogether(Connection *conn, const QVector<GroupQuery *> &queries, int *failed)
{
    if (failed)
        *failed = -1;
    for (GroupQuery *q : queries)
        q->close();
    if (queries.isEmpty())
        return;
    if (!conn)
        throw Error(QString::fromUtf8(qxwords::NoConnectionSet), QStringLiteral("08003"));
    PGconn *c = detail::HandleAccess::require(*conn);

    // Inside the user's block the group is one statement as a Query sees
    // it: a savepoint before, released after, taken back on a failure. All
    // three travel with the queries.
    const bool wrap = conn->statementSavepoints() && PQtransactionStatus(c) == PQTRANS_INTRANS;
    const int first = wrap ? 1 : 0;
    QStringList texts;
    QVector<BatchItem> items;
    if (wrap) {
        texts << QStringLiteral("SAVEPOINT ") + QLatin1String(kSavepoint);
        items << BatchItem{0, {}, nullptr};
    }
    for (GroupQuery *q : queries) {
        if (q->sql().trimmed().isEmpty())
            throw Error::emptyStatement();
        BatchItem item{int(texts.size()), {}, &q->m_rows};
        for (int i = 0; i < q->m_statement.paramCount(); ++i)
            item.params << q->m_statement.param(i).value;
        texts << q->sql();
        items << item;
    }
    if (wrap) {
        texts << QStringLiteral("RELEASE SAVEPOINT ") + QLatin1String(kSavepoint);
        items << BatchItem{int(texts.size()) - 1, {}, nullptr};
    }

    int failedItem = -1;
    try {
        runBatch(conn, texts, items, nullptr, &failedItem);
    } catch (Error &e) {
        for (GroupQuery *q : queries)
            q->close();
        const int at = failedItem - first;
        const bool inGroup = failedItem >= 0 && at >= 0 && at < queries.size();
        if (failed)
            *failed = inGroup ? at : -1;
        if (inGroup)
            e.setPosition(originalPosition(translateNamedParams(queries.at(at)->sql()), e.position()));
        if (wrap && !conn->lost() && PQtransactionStatus(c) == PQTRANS_INERROR)
            detail::runQuiet(conn, QByteArray("ROLLBACK TO SAVEPOINT ") + kSavepoint + "; RELEASE SAVEPOINT " + kSavepoint);
        throw;
    }
    for (GroupQuery *q : queries)
        q->m_active = true;
}

} // namespace pg
