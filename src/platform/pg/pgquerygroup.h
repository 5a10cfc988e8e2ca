#pragma once
// Queries that do not depend on each other's answers, opened together: where
// libpq has pipeline mode they go out at once and their answers are read as
// they come, so the group costs one round trip instead of one per query
// (without it they run one after the other). The wait is a Query's: the
// window keeps painting, Esc cancels the statement running on the server,
// and a server that does not answer the cancel is given up.

#include "platform/pg/pgquery.h"

#include <QString>
#include <QVector>

namespace pg {

// One query of a group: a single statement with ":NAME" parameters, set as
// a Query's, and, once the group has run, its rows, walked as a Query's.
class GroupQuery
{
public:
    explicit GroupQuery(const QString &sql) { m_statement.setSQL(sql); }
    GroupQuery(const GroupQuery &) = delete;
    GroupQuery &operator=(const GroupQuery &) = delete;

    QString sql() const { return m_statement.sql(); }
    Param &paramByName(const QString &name) { return m_statement.paramByName(name); }   // throws pg::Error when missing

    bool active() const { return m_active; }
    bool eof() const { return !m_active || m_pos >= m_rows.rowCount(); }
    void first() { m_pos = 0; }
    void next() { if (m_pos < m_rows.rowCount()) ++m_pos; }
    qint64 recordCount() const { return m_active ? m_rows.rowCount() : 0; }
    // The column `index` of the current row; pg::Error when there is no such
    // column (also while the query holds no rows).
    Field fields(int index) const;
    Field fieldByName(const QString &name) const;   // throws pg::Error when missing

private:
    friend void openTogether(Connection *conn, const QVector<GroupQuery *> &queries, int *failed);
    void close();

    Query m_statement;   // the text and its parameters; never run itself
    RowStore m_rows;
    qint64 m_pos = 0;
    bool m_active = false;
};

// Opens `queries` on `conn`. Afterwards each holds its rows. Inside the
// user's block the group runs under a savepoint of its own, so a failure
// leaves the block as it was before. A failure ends the group: the server
// skips the queries after the failed one, no query of the group holds rows,
// and the server's error is thrown (its position counted in the failed
// query's text as written); `failed` (when given) is then the index of the
// query it belongs to, or -1 when it belongs to none.
void openTogether(Connection *conn, const QVector<GroupQuery *> &queries, int *failed = nullptr);

} // namespace pg
