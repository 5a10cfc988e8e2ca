#pragma once
// The session of the catalog tests: a connection to their test database,
// statements run as written (no parameters taken from the text) and one
// value read back.

#include "qxtest.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

namespace ddltest {

// Connects `conn` to database `db` as the test server's user, or as `user`
// with `password`.
inline void connectTo(pg::Connection &conn, const QString &db, const QString &user = QString(),
                      const QString &password = QString())
{
    const qxtest::ServerParams p = qxtest::server();
    conn.setParam(QStringLiteral("Server"), p.host);
    conn.setParam(QStringLiteral("Port"), p.port);
    conn.setParam(QStringLiteral("Database"), db);
    conn.setParam(QStringLiteral("User_Name"), user.isEmpty() ? p.user : user);
    conn.setParam(QStringLiteral("Password"), user.isEmpty() ? p.password : password);
    conn.connect();
}

// Runs `sql`; a failure is printed and thrown on.
inline void exec(pg::Connection &conn, const QString &sql)
{
    pg::Query q(&conn);
    q.setParamCreation(false);
    q.setSQL(qxtest::forServer(sql));
    try {
        q.execSQL();
    } catch (const pg::Error &e) {
        qWarning("%s", qPrintable(e.message()));
        throw;
    }
}

// The first value of `sql`, "<none>" without a row.
inline QString value(pg::Connection &conn, const QString &sql)
{
    pg::Query q(&conn);
    q.setParamCreation(false);
    q.setSQL(sql);
    q.open();
    return q.eof() ? QStringLiteral("<none>") : q.fields(0).asString();
}

} // namespace ddltest
