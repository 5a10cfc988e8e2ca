#pragma once
// A connection to a PostgreSQL-protocol server. Its identity is a list of
// named parameters (Server, Database, MetaDefSchema, Port, User_Name,
// Password, ApplicationName, CharacterSet); connect() opens the session with
// them. The libpq handles are owned here and freed on disconnect.
//
// Transactions follow one rule so that no window ever ends the user's own
// pending work: startTransaction() sends BEGIN when the session is idle and a
// SAVEPOINT when it is already inside a block; commit() and rollback() end
// what the matching start began (COMMIT / ROLLBACK, or RELEASE / ROLLBACK TO).
// While the session is inside a block, every statement a Query sends runs
// under a savepoint of its own (statementSavepoints), so one failed statement
// does not leave the block aborted.

#include "pgerror.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct pg_conn;
struct pg_cancel;

namespace pg {

struct ConnDeleter { void operator()(pg_conn *c) const; };
struct CancelDeleter { void operator()(pg_cancel *c) const; };

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The parameter list, as name=value lines. setParam replaces a line of
    // that name (compared without regard to case) or appends one.
    void setParam(const QString &name, const QString &value);
    QString param(const QString &name) const;
    QStringList params() const { return m_params; }
    void setParams(const QStringList &lines) { m_params = lines; }

    void connect();        // throws pg::Error (SQLSTATE 08001 when the server cannot be reached)
    void disconnect();
    bool connected() const;
    pg_conn *handle() const { return m_conn.get(); }

    int serverVersion() const;     // libpq's number, e.g. 150004; 0 when not connected
    int backendPid() const;

    // Runs SQL text (several statements allowed) and discards any rows.
    void execute(const QString &sql);

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;    // the server reports an open (or failed) block
    int transactionLevel() const { return int(m_levels.size()); }

    void setStatementSavepoints(bool on) { m_statementSavepoints = on; }
    bool statementSavepoints() const { return m_statementSavepoints; }

    // Asks the server to cancel the statement running now; the statement then
    // fails with SQLSTATE 57014 and the session stays usable.
    void cancel();

    // Notices and warnings the server sent since the last call.
    QStringList takeNotices();

    // Throws when not connected (used by Query).
    pg_conn *requireHandle() const;
    void addNotice(const QString &text);

private:
    QStringList m_params;
    std::unique_ptr<pg_conn, ConnDeleter> m_conn;
    std::unique_ptr<pg_cancel, CancelDeleter> m_cancel;
    std::vector<bool> m_levels;    // per started transaction: true = savepoint
    bool m_statementSavepoints = true;
    QStringList m_notices;
};

} // namespace pg
