#include "ddl/catalogpath.h"

#include "platform/pg/pgquery.h"

namespace ddl {

SystemSearchPath::SystemSearchPath(pg::Connection &conn, const QString &schema) : m_conn(conn)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT current_setting('search_path'), set_config('search_path', 'pg_catalog' "
                            "|| CASE WHEN CAST(:SCHEMA AS text) = '' THEN '' ELSE ', ' || quote_ident(:SCHEMA) END, false)"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.open();
    m_path = q.fields(0).asString();
    q.close();
}

SystemSearchPath::~SystemSearchPath()
{
    try {
        pg::Query q(&m_conn);
        q.setSQL(QStringLiteral("SELECT set_config('search_path', :PATH, false)"));
        q.paramByName(QStringLiteral("PATH")).setAsString(m_path);
        q.open();
        q.close();
    } catch (...) {
        // only a lost connection (reported by the reading itself) keeps the
        // path just read from being set again
    }
}

} // namespace ddl
