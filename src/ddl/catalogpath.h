#pragma once
// Reading definitions whose text the server writes (a view's query, a
// default, a check): the server leaves out the schema of every name its
// session's search path finds, so the same view reads "FROM t" in a session
// of its own schema and "FROM s.t" elsewhere. While a SystemSearchPath
// lives, the connection's search path holds only the system schema, so
// every such name carries its schema; the session's own path is set back
// when it ends, however the reading ends. Given a schema, the path holds
// that schema too, so only its own names go without theirs (two schemas
// whose objects name their own schema then read alike).

#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>

namespace pg { class Connection; }

namespace ddl {

// The session's whole search path as it is set now.
QString searchPath(pg::Connection &conn);
// The statement that makes `schema` (a name as the catalog holds it) the
// session's search path, the name quoted in `nameCase`.
QString setSearchPathSQL(const QString &schema, sqltext::NameCase nameCase);
// Sets the session's search path back to `path` (as searchPath read it).
void restoreSearchPath(pg::Connection &conn, const QString &path);

class SystemSearchPath
{
public:
    explicit SystemSearchPath(pg::Connection &conn, const QString &schema = QString());
    ~SystemSearchPath();
    SystemSearchPath(const SystemSearchPath &) = delete;
    SystemSearchPath &operator=(const SystemSearchPath &) = delete;

private:
    pg::Connection &m_conn;
    QString m_path;
};

// Rows read whole, as the server holds them, whoever is logged on: while a
// WholeRowsRead lives the session reads with row security off, so a table
// whose policies would hide rows from this role is refused ("query would be
// affected by row-level security policy") instead of read in part. The
// setting lives in a transaction of its own (a savepoint inside the user's
// block), which is rolled back when the reading ends, however it ends: the
// session's own settings and block are as they were. Only reading is meant
// to happen inside it.
class WholeRowsRead
{
public:
    explicit WholeRowsRead(pg::Connection &conn);
    ~WholeRowsRead();
    WholeRowsRead(const WholeRowsRead &) = delete;
    WholeRowsRead &operator=(const WholeRowsRead &) = delete;

private:
    pg::Connection &m_conn;
};

// The same whole reading for rows a script copies on the server (INSERT …
// SELECT): `statements` (each ended by its ";" line) with row security off
// before them, in the script's own transaction, and set back after them to
// what the session has now (read here), so the rest of the user's block
// reads as before.
QStringList wholeRowsStatements(pg::Connection &conn, const QStringList &statements);

} // namespace ddl
