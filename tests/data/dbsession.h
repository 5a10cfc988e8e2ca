#pragma once
// Sessions of the data tests on the test server: a connection to a test
// database, and one value read over a connection of its own (what another
// session sees).

#include "qxtest.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

#include <memory>

namespace datatest {

inline std::unique_ptr<pg::Connection> connectTo(const QString &db)
{
    auto c = std::make_unique<pg::Connection>();
    const auto s = qxtest::server();
    c->setParam("Server", s.host);
    c->setParam("Port", s.port);
    c->setParam("Database", db);
    c->setParam("User_Name", s.user);
    c->setParam("Password", s.password);
    c->connect();
    return c;
}

// The first value of `sql`: "<no row>" without a row, "<null>" for NULL.
inline QString otherSessionValue(const QString &db, const QString &sql)
{
    auto c = connectTo(db);
    pg::Query q(c.get());
    q.setSQL(sql);
    q.open();
    return q.eof() ? QStringLiteral("<no row>") : q.fields(0).isNull() ? QStringLiteral("<null>") : q.fields(0).asString();
}

} // namespace datatest
