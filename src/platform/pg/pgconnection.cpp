#include "platform/pg/pgconnection.h"

#include "platform/base/qxwords.h"
#include "platform/pg/pgquery.h"
#include "platform/pg/pgresolve.h"
#include "sqltext/sqllex.h"
#include "platform/pg/pgwait.h"
#include "platform/pg/pgwaithooks.h"

#include "platform/pg/pglibpq.h"
#include "platform/lazy/lazyfiles.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <thread>
#include <vector>

#if defined(Q_OS_MACOS)
#include <dlfcn.h>
#endif

#ifndef _WIN32
#include <sys/socket.h>
#endif

namespace pg {

void ConnDeleter::operator()(pg_conn *c) const { PQfinish(c); }

namespace {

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

int libraryVersion()
{
    return PQlibVersion();
}

QString libraryFile()
{
#if defined(Q_OS_MACOS)
    Dl_info info;
    const char *file = dladdr(reinterpret_cast<void *>(&PQlibVersion), &info) ? info.dli_fname : nullptr;
#elif defined(Q_OS_UNIX)
    // libpq is opened on first use: its functions here are the program's
    // own, the file is the one the loader opened.
    const char *file = qxLibpqFile();
#else
    const char *file = nullptr;
#endif
    return file ? QString::fromLocal8Bit(file) : QString();
}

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
    // A lost connection stays lost until the new one is there; what the
    // lost one took away (levels started here) stays known across it.
    m_cancel.reset();
    m_conn.reset();
    m_levels.clear();
    // The log-on runs step by step; between the steps the window is painted
    // and Esc is looked for.
    wait::Busy busy;
    wait::clearEscape();
    QElapsedTimer clock;
    clock.start();
    const auto stopWhenAsked = [&] {
        if (wait::escapePressed()) {
            wait::clearEscape();
            throw Error(QStringLiteral("データベースへの接続を中止しました。"), QStringLiteral("57014"));
        }
        if (m_connectTimeout > 0 && clock.elapsed() >= qint64(m_connectTimeout) * 1000)
            throw Error(QStringLiteral("サーバー %1:%2 が %3 秒以内に応答しなかったため、接続を中止しました。")
                            .arg(param(QStringLiteral("Server")), param(QStringLiteral("Port")))
                            .arg(m_connectTimeout),
                        QStringLiteral("08001"));
    };

    // Parameter names of the session mapped to the client library's keywords.
    // The session always talks UTF-8 with the server: the program's text is
    // Unicode, and the server converts to and from the database's encoding.
    const struct { const char *ours; const char *libpq; } map[] = {
        {"Server", "host"}, {"Port", "port"}, {"Database", "dbname"},
        {"User_Name", "user"}, {"Password", "password"},
        {"ApplicationName", "application_name"},
    };
    std::vector<QByteArray> store;
    store.reserve(std::size(map) + 1);
    std::vector<const char *> keys, values;
    const auto add = [&](const char *key, const QString &value) {
        if (value.isEmpty())
            return;
        store.push_back(value.toUtf8());
        keys.push_back(key);
        values.push_back(store.back().constData());
    };
    // Host names are looked up here, beside the window, not by the client
    // library on the window's thread.
    QString host = param(QStringLiteral("Server"));
    QString port = param(QStringLiteral("Port"));
    if (host.isEmpty() && qEnvironmentVariableIsEmpty("PGHOSTADDR"))
        host = qEnvironmentVariable("PGHOST");
    if (port.isEmpty())
        port = qEnvironmentVariable("PGPORT");
    const detail::ResolvedHosts resolved = detail::resolveHosts(host, port, stopWhenAsked);
    for (const auto &m : map) {
        if (qstrcmp(m.ours, "Server") == 0) {
            add("host", resolved.hosts);
            add("hostaddr", resolved.hostaddrs);
        } else if (qstrcmp(m.ours, "Port") == 0) {
            add("port", resolved.ports);
        } else {
            add(m.libpq, param(QLatin1String(m.ours)));
        }
    }
    // A peer that dies or a network that drops the session is noticed by the
    // system within about a minute instead of never: keepalive probes on an
    // idle connection, and a limit on data left unacknowledged.
    const struct { const char *key, *value; } fixed[] = {
        {"client_encoding", "UTF8"}, {"keepalives", "1"}, {"keepalives_idle", "30"},
        {"keepalives_interval", "10"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "60000"},
    };
    for (const auto &f : fixed) {
        keys.push_back(f.key);
        values.push_back(f.value);
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);

    std::unique_ptr<pg_conn, ConnDeleter> conn(PQconnectStartParams(keys.data(), values.data(), 0));
    if (!conn)
        throw Error(QStringLiteral("out of memory"), QStringLiteral("08001"));

    PostgresPollingStatusType st = PQstatus(conn.get()) == CONNECTION_BAD ? PGRES_POLLING_FAILED
                                                                          : PGRES_POLLING_WRITING;
    while (st != PGRES_POLLING_OK) {
        if (st == PGRES_POLLING_FAILED)
            throw Error(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed(), QStringLiteral("08001"));
        pollfd pfd;
        pfd.fd = PQsocket(conn.get());
        pfd.events = st == PGRES_POLLING_READING ? POLLIN : POLLOUT;
        pfd.revents = 0;
        if (pfd.fd < 0)
            throw Error(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed(), QStringLiteral("08001"));
        if (qx_poll(&pfd, 1, 20) > 0) {
            st = PQconnectPoll(conn.get());
            continue;
        }
        stopWhenAsked();
    }
    PQsetNoticeReceiver(conn.get(), noticeReceiver, this);
    m_cancel.reset(PQgetCancel(conn.get()), PQfreeCancel);
    m_conn = std::move(conn);
    m_lost = false;
    // Servers before 12 send a float with 15 digits (real with 6) unless
    // asked for more: rounded, a value no longer reads back as itself, and a
    // row found by its values (a grid's write-back on a table without a key)
    // may be another row. Every session gets every digit, as later servers
    // send by default; every reader (grid, copy, script, workbook, unload)
    // works on a session made here.
    if (PQserverVersion(m_conn.get()) < 120000) {
        try {
            execute(QStringLiteral("SET extra_float_digits = 3"));
        } catch (const Error &e) {
            // Esc or a link gone during the log-on ends it; a server that
            // does not know the setting keeps its own digits
            if (e.isCancel() || e.isConnectionLost() || !connected()) {
                disconnect();
                throw;
            }
        }
    }
}

void Connection::disconnect()
{
    m_cancel.reset();
    m_conn.reset();
    m_levels.clear();
    m_lostLevels = 0;
    m_lost = false;
}

void Connection::abandon()
{
    // PQfinish sends its good-bye without waiting for an answer; a peer
    // that no longer reads cannot hold it up. The socket is reset rather
    // than closed in order, so that what the stalled network has not yet
    // carried (a COMMIT, say) is dropped instead of arriving later.
    if (m_conn && PQsocket(m_conn.get()) >= 0) {
        linger l;
        l.l_onoff = 1;
        l.l_linger = 0;
        ::setsockopt(PQsocket(m_conn.get()), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&l), sizeof l);
    }
    m_cancel.reset();
    m_conn.reset();
    // the wait's "press Esc again" no longer means anything
    wait::setStatusText(QString());
}

bool Connection::noteLost(bool duringCommit)
{
    const bool first = !m_lost;
    if (first)
        m_lostDuringCommit = duringCommit;
    m_cancel.reset();
    m_conn.reset();
    m_lostLevels += int(m_levels.size());
    m_levels.clear();
    m_lost = true;
    if (!m_lostHandler || m_inLostHandler)
        return false;
    m_inLostHandler = true;
    bool told = false;
    try {
        told = m_lostHandler(first);
    } catch (...) {
        m_inLostHandler = false;
        throw;
    }
    m_inLostHandler = false;
    return told;
}

void Connection::throwLost(const Error &e, bool duringCommit)
{
    if (noteLost(duringCommit))
        throw ConnectionLost(e);
    throw e;
}

bool Connection::connected() const
{
    return m_conn && PQstatus(m_conn.get()) == CONNECTION_OK;
}

pg_conn *Connection::requireHandle()
{
    if (m_lost && m_lostHandler && !m_inLostHandler) {
        // Used again after the loss: the handler may log on again.
        m_inLostHandler = true;
        bool told = false;
        try {
            told = m_lostHandler(false);
        } catch (...) {
            m_inLostHandler = false;
            throw;
        }
        m_inLostHandler = false;
        if (!m_lost && m_conn)
            return m_conn.get();
        const Error e(QStringLiteral("データベースとの接続が失われています。"), QStringLiteral("08003"));
        if (told)
            throw ConnectionLost(e);
        throw e;
    }
    if (m_lost)
        throw Error(QStringLiteral("データベースとの接続が失われています。"), QStringLiteral("08003"));
    if (!m_conn)
        throw Error(QString::fromUtf8(qxwords::NotConnected), QStringLiteral("08003"));
    return m_conn.get();
}

int Connection::serverVersion() const
{
    return m_conn ? PQserverVersion(m_conn.get()) : 0;
}

bool Connection::statementRunning() const
{
    return m_conn && PQtransactionStatus(m_conn.get()) == PQTRANS_ACTIVE;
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

QByteArray savepointName(size_t level)
{
    return "qx_tx_" + QByteArray::number(qulonglong(level));
}

} // namespace

bool Connection::standardConformingStrings() const
{
    return detail::standardConformingStrings(m_conn.get());
}

QString Connection::encryptPassword(const QString &password, const QString &user, const char *algorithm)
{
    PGconn *c = requireHandle();
    const QByteArray pw = password.toUtf8();
    const QByteArray name = user.toUtf8();
    char *v = PQencryptPasswordConn(c, pw.constData(), name.constData(), algorithm);
    if (!v)
        throw Error(QString::fromUtf8(PQerrorMessage(c)).trimmed());
    const QString out = QString::fromUtf8(v);
    PQfreemem(v);
    return out;
}

bool Connection::inTransaction() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType st = PQtransactionStatus(m_conn.get());
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
}

bool Connection::hasPendingWork()
{
    if (!m_conn || !inTransaction())
        return false;
    if (PQtransactionStatus(m_conn.get()) == PQTRANS_INERROR)
        return true;
    const int version = serverVersion();
    if (version < 100000)
        return true;
    try {
        Query q(this);
        q.setParamCreation(false);
        q.setSQL(version >= 130000 ? QStringLiteral("SELECT pg_current_xact_id_if_assigned() IS NOT NULL")
                                   : QStringLiteral("SELECT txid_current_if_assigned() IS NOT NULL"));
        q.open();
        return q.fields(0).asBoolean();
    } catch (const Error &) {
        // Could not tell: count the block as holding work while it is there.
        return connected() && inTransaction();
    }
}

void Connection::startTransaction()
{
    requireHandle();
    if (inTransaction()) {
        detail::runControl(this, "SAVEPOINT " + savepointName(m_levels.size()));
        m_levels.push_back(true);
    } else {
        detail::runControl(this, "BEGIN");
        m_levels.clear();
        m_levels.push_back(false);
    }
}

void Connection::commit()
{
    if (m_levels.empty() && m_lostLevels > 0) {
        // What was started here went with the lost connection: committing
        // now would end some other block, and nothing of ours is left.
        --m_lostLevels;
        throw Error(QStringLiteral("接続が失われたため、トランザクションはコミットされずに失われました。"),
                    QStringLiteral("08006"));
    }
    requireHandle();
    if (m_levels.empty()) {
        // Nothing started here: end the session's block, if any.
        if (inTransaction())
            detail::runControl(this, "COMMIT");
        return;
    }
    const bool savepoint = m_levels.back();
    m_levels.pop_back();
    if (savepoint) {
        if (inTransaction())
            detail::runControl(this, "RELEASE SAVEPOINT " + savepointName(m_levels.size()));
    } else {
        m_levels.clear();
        detail::runControl(this, "COMMIT");
    }
}

void Connection::rollback()
{
    if (m_levels.empty() && m_lostLevels > 0) {
        // Already gone with the lost connection: that is a rollback.
        --m_lostLevels;
        return;
    }
    requireHandle();
    if (m_levels.empty()) {
        if (inTransaction())
            detail::runControl(this, "ROLLBACK");
        return;
    }
    const bool savepoint = m_levels.back();
    m_levels.pop_back();
    if (savepoint) {
        if (inTransaction()) {
            const QByteArray name = savepointName(m_levels.size());
            detail::runControl(this, "ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
        }
    } else {
        m_levels.clear();
        detail::runControl(this, "ROLLBACK");
    }
}

void Connection::beginBlock()
{
    detail::runControl(this, "BEGIN");
}

void Connection::commitBlock()
{
    m_levels.clear();
    detail::runControl(this, "COMMIT");
}

void Connection::rollbackBlock()
{
    m_levels.clear();
    detail::runControl(this, "ROLLBACK");
}

void Connection::rollbackAfterFailure() noexcept
{
    try {
        rollback();
    } catch (...) {
    }
}

std::shared_ptr<std::atomic<int>> Connection::cancel()
{
    auto state = std::make_shared<std::atomic<int>>(CancelFailed);
    if (!m_cancel)
        return state;
    *state = CancelPending;
    // The cancel request opens a connection of its own and waits for the
    // server to close it; over a network that has stopped that wait never
    // ends, so it runs beside the window, which keeps the request alive.
    std::shared_ptr<pg_cancel> request = m_cancel;
    std::thread([request, state] {
        char err[256];
        *state = PQcancel(request.get(), err, sizeof err) ? CancelAnswered : CancelFailed;
    }).detach();
    return state;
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
