#include "pgconnection.h"

#include "pgquery.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <vector>

namespace pg {

void ConnDeleter::operator()(pg_conn *c) const { PQfinish(c); }
void CancelDeleter::operator()(pg_cancel *c) const { PQfreeCancel(c); }

namespace {

struct ResultDeleter { void operator()(PGresult *r) const { PQclear(r); } };
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

void noticeReceiver(void *arg, const PGresult *res)
{
    auto *self = static_cast<Connection *>(arg);
    const char *msg = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
    const char *sev = PQresultErrorField(res, PG_DIAG_SEVERITY);
    QString text = msg ? QString::fromUtf8(msg) : QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    if (sev)
        text = QString::fromUtf8(sev) + QLatin1String(":  ") + text;
    self->addNotice(text);
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    disconnect();
}

void Connection::setParam(const QString &name, const QString &value)
{
    const QString prefix = name + QLatin1Char('=');
    for (QString &line : m_params) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    }
    m_params << prefix + value;
}

QString Connection::param(const QString &name) const
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &line : m_params)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return QString();
}

void Connection::connect()
{
    disconnect();
    // Parameter names of the session mapped to the client library's keywords.
    // The session always talks UTF-8 with the server: the program's text is
    // Unicode, and the server converts to and from the database's encoding.
    const struct { const char *ours; const char *libpq; } map[] = {
        {"Server", "host"}, {"Port", "port"}, {"Database", "dbname"},
        {"User_Name", "user"}, {"Password", "password"},
        {"ApplicationName", "application_name"},
    };
    std::vector<QByteArray> store;
    std::vector<const char *> keys, values;
    for (const auto &m : map) {
        const QString v = param(QLatin1String(m.ours));
        if (v.isEmpty())
            continue;
        store.push_back(v.toUtf8());
        keys.push_back(m.libpq);
        values.push_back(store.back().constData());
    }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back("connect_timeout");
    values.push_back("30");
    keys.push_back(nullptr);
    values.push_back(nullptr);

    std::unique_ptr<pg_conn, ConnDeleter> conn(PQconnectdbParams(keys.data(), values.data(), 0));
    if (!conn)
        throw Error(QStringLiteral("out of memory"), QStringLiteral("08001"));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw Error(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed(), QStringLiteral("08001"));
    PQsetNoticeReceiver(conn.get(), noticeReceiver, this);
    m_cancel.reset(PQgetCancel(conn.get()));
    m_conn = std::move(conn);
    m_levels.clear();
}

void Connection::disconnect()
{
    m_cancel.reset();
    m_conn.reset();
    m_levels.clear();
}

bool Connection::connected() const
{
    return m_conn && PQstatus(m_conn.get()) == CONNECTION_OK;
}

pg_conn *Connection::requireHandle() const
{
    if (!m_conn)
        throw Error(QStringLiteral("データベースに接続されていません。"), QStringLiteral("08003"));
    return m_conn.get();
}

int Connection::serverVersion() const
{
    return m_conn ? PQserverVersion(m_conn.get()) : 0;
}

int Connection::backendPid() const
{
    return m_conn ? PQbackendPID(m_conn.get()) : 0;
}

void Connection::execute(const QString &sql)
{
    Query q(this);
    q.setParamCreation(false);
    q.setSQL(sql);
    q.execSQL();
}

namespace {

void runControl(Connection *c, const char *sql)
{
    ResultPtr res(PQexec(c->requireHandle(), sql));
    const ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw Error::fromResult(res.get(), QString::fromUtf8(PQerrorMessage(c->handle())));
}

QByteArray savepointName(size_t level)
{
    return "qx_tx_" + QByteArray::number(qulonglong(level));
}

} // namespace

bool Connection::inTransaction() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType st = PQtransactionStatus(m_conn.get());
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
}

void Connection::startTransaction()
{
    if (inTransaction()) {
        runControl(this, "SAVEPOINT " + savepointName(m_levels.size()));
        m_levels.push_back(true);
    } else {
        runControl(this, "BEGIN");
        m_levels.clear();
        m_levels.push_back(false);
    }
}

void Connection::commit()
{
    if (m_levels.empty()) {
        // Nothing started here: end the session's block, if any.
        if (inTransaction())
            runControl(this, "COMMIT");
        return;
    }
    const bool savepoint = m_levels.back();
    m_levels.pop_back();
    if (savepoint) {
        if (inTransaction())
            runControl(this, "RELEASE SAVEPOINT " + savepointName(m_levels.size()));
    } else {
        m_levels.clear();
        runControl(this, "COMMIT");
    }
}

void Connection::rollback()
{
    if (m_levels.empty()) {
        if (inTransaction())
            runControl(this, "ROLLBACK");
        return;
    }
    const bool savepoint = m_levels.back();
    m_levels.pop_back();
    if (savepoint) {
        if (inTransaction()) {
            const QByteArray name = savepointName(m_levels.size());
            runControl(this, "ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
        }
    } else {
        m_levels.clear();
        runControl(this, "ROLLBACK");
    }
}

void Connection::cancel()
{
    if (!m_cancel)
        return;
    char err[256];
    PQcancel(m_cancel.get(), err, sizeof err);
}

QStringList Connection::takeNotices()
{
    QStringList out;
    out.swap(m_notices);
    return out;
}

void Connection::addNotice(const QString &text)
{
    if (m_notices.size() < 10000)
        m_notices << text;
}

} // namespace pg
