#include "ddl/catalogpath.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

namespace ddl {

namespace {

// Row security off for the rest of the transaction: a table whose policies
// would hide rows from the role is refused rather than read in part.
const char *const kRowSecurityOff = "SET LOCAL row_security = off";

} // namespace

QString searchPath(pg::Connection &conn)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT current_setting('search_path')"));
    q.open();
    return q.eof() ? QString() : q.fields(0).asString();
}

QString setSearchPathSQL(const QString &schema, sqltext::NameCase nameCase)
{
    return QStringLiteral("set search_path to ") + sqltext::quoteCatalogIdent(schema, nameCase);
}

void restoreSearchPath(pg::Connection &conn, const QString &path)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT set_config('search_path', :PATH, false)"));
    q.paramByName(QStringLiteral("PATH")).setAsString(path);
    q.open();
}

SystemSearchPath::SystemSearchPath(pg::Connection &conn, const QString &schema) : m_conn(conn)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT current_setting('search_path'), set_config('search_path', 'pg_catalog' "
                            "|| CASE WHEN CAST(:SCHEMA AS pg_catalog.text) = '' THEN '' ELSE ', ' || quote_ident(:SCHEMA) END, false)"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.open();
    m_path = q.fields(0).asString();
    q.close();
}

SystemSearchPath::~SystemSearchPath()
{
    try {
        restoreSearchPath(m_conn, m_path);
    } catch (...) {
        // only a lost connection (reported by the reading itself) keeps the
        // path just read from being set again
    }
}

WholeRowsRead::WholeRowsRead(pg::Connection &conn) : m_conn(conn)
{
    m_conn.startTransaction();
    try {
        pg::Query q(&conn);
        q.setParamCreation(false);
        q.setSQL(QLatin1String(kRowSecurityOff));
        q.execSQL();
    } catch (...) {
        m_conn.rollbackAfterFailure();
        throw;
    }
}

WholeRowsRead::~WholeRowsRead()
{
    // (a failure here is the link gone, which the reading reports)
    m_conn.rollbackAfterFailure();
}

QStringList wholeRowsStatements(pg::Connection &conn, const QStringList &statements)
{
    pg::Query q(&conn);
    q.setParamCreation(false);
    q.setSQL(QStringLiteral("SELECT pg_catalog.current_setting('row_security')"));
    q.open();
    const QString security = q.eof() ? QStringLiteral("on") : q.fields(0).asString();
    q.close();
    return QStringList{QLatin1String(kRowSecurityOff), QStringLiteral(";")} + statements
        + QStringList{QStringLiteral("SELECT pg_catalog.set_config('row_security', %1, true)")
                          .arg(sqltext::quoteLiteral(security)),
                      QStringLiteral(";")};
}

} // namespace ddl
