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
//
// The connection never freezes the window: connecting and every statement
// wait for the server while the window keeps painting, and Esc ends the
// wait (see connect() and Query). A connection found dead is closed and
// marked lost; the lost handler (the session) is told, and later uses fail
// at once with SQLSTATE 08003 instead of waiting on a dead peer.

#include "platform/pg/pgerror.h"
#include "platform/pg/pgrowstore.h"
#include "platform/base/qxerror.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_cancel;

namespace pg {

namespace detail { struct HandleAccess; }

struct ConnDeleter { void operator()(pg_conn *c) const; };

// Thrown instead of a plain Error when the connection was lost and the lost
// handler has already told the user: the standard error display stays silent.
class ConnectionLost : public Error, public qxui::Reported
{
public:
    explicit ConnectionLost(const Error &e) : Error(e) {}
};

// The client library's version number (e.g. 150004).
int libraryVersion();
// The client library file in use (the one the loader opened); empty when
// not known.
QString libraryFile();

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

    // Opens the session without blocking the window: the busy helper keeps
    // painting, Esc abandons the attempt (SQLSTATE 57014), and a server that
    // does not complete the log-on within the connect timeout is given up
    // (08001). TCP keepalives and a user timeout make a dead peer noticed.
    void connect();        // throws pg::Error (SQLSTATE 08001 when the server cannot be reached)
    void disconnect();
    bool connected() const;
    // Whether a statement sent on this connection has not finished yet: a
    // timer served while another statement's wait keeps the window painted
    // must not send one of its own then.
    bool statementRunning() const;

    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    // How long a statement waits for the server to answer a cancel request
    // before the connection is abandoned (a second Esc abandons it at once).
    void setCancelGrace(int ms) { m_cancelGraceMs = ms; }
    int cancelGrace() const { return m_cancelGraceMs; }

    // Lost connections. The handler is called when the loss is found (first
    // true: the open transaction's work is gone) and again when a lost
    // connection is used (first false); it may reconnect. It returns whether
    // it told the user, so the error that follows need not be shown again.
    using LostHandler = std::function<bool(bool first)>;
    void setLostHandler(LostHandler handler) { m_lostHandler = std::move(handler); }
    bool lost() const { return m_lost; }
    // Whether the connection was lost while a COMMIT was on its way: the
    // server may or may not have committed.
    bool lostDuringCommit() const { return m_lostDuringCommit; }
    // Closes the handle, marks the connection lost and tells the handler;
    // returns whether the handler told the user.
    bool noteLost(bool duringCommit = false);
    // noteLost, then throws `e` (as ConnectionLost when the user was told).
    [[noreturn]] void throwLost(const Error &e, bool duringCommit = false);
    // Closes the handle without waiting for the server (a peer that does not
    // answer); the caller then reports the loss with throwLost.
    void abandon();

    int serverVersion() const;     // libpq's number, e.g. 150004; 0 when not connected
    int backendPid() const;

    // Runs SQL text (several statements allowed) and discards any rows.
    void execute(const QString &sql);

    // The result columns of one statement, which is prepared and described
    // but never run (a text that changes data changes nothing). It waits as
    // a statement does (painting, Esc cancels); inside the user's block it
    // runs under a savepoint of its own, so a failure leaves the block
    // usable. Throws the server's error (57014 when Esc stopped it).
    QVector<FieldDef> describe(const QString &sql);

    // Whether the session's plain '...' literals take a backslash as an
    // ordinary character (standard_conforming_strings); true when not
    // connected.
    bool standardConformingStrings() const;

    // The verifier the server would store for `password` as the password of
    // `user`, computed by the client library with `algorithm`
    // ("scram-sha-256", "md5") without a round trip. Throws pg::Error when
    // the library cannot compute it.
    QString encryptPassword(const QString &password, const QString &user, const char *algorithm);

    void startTransaction();
    void commit();
    void rollback();
    // The session's own block, the one a session without auto-commit keeps
    // open whoever began it (the user's text may have): BEGIN, and COMMIT or
    // ROLLBACK of the whole block; every level startTransaction began inside
    // ends with it. A COMMIT of a block the server had aborted rolls it back
    // and throws; a connection lost on the way is reported lost (during a
    // COMMIT, lostDuringCommit tells so).
    void beginBlock();
    void commitBlock();
    void rollbackBlock();
    // rollback() on the way out of a failure that is being reported already:
    // a failure of the rollback itself (the link is gone) is not thrown over it.
    void rollbackAfterFailure() noexcept;
    bool inTransaction() const;    // the server reports an open (or failed) block
    // Whether ending the open block now would drop something: it has
    // written (the server gave it a transaction id) or it failed. False
    // outside a block; true when the server cannot tell.
    bool hasPendingWork();

    void setStatementSavepoints(bool on) { m_statementSavepoints = on; }
    bool statementSavepoints() const { return m_statementSavepoints; }

    // Asks the server to cancel the statement running now; the statement then
    // fails with SQLSTATE 57014 and the session stays usable. The request
    // travels beside the window; the returned state turns to CancelAnswered
    // when the server has taken it, CancelFailed when it could not be sent.
    enum CancelState { CancelPending, CancelAnswered, CancelFailed };
    std::shared_ptr<std::atomic<int>> cancel();

    // Notices and warnings the server sent since the last call.
    QStringList takeNotices();

    void addNotice(const QString &text);

private:
    // The libpq handle never leaves this layer: the layer's own files reach
    // it through detail::HandleAccess (pglibpq.h).
    friend struct detail::HandleAccess;
    pg_conn *handle() const { return m_conn.get(); }
    // Throws when not connected. On a lost connection the lost handler is
    // asked first; when it reconnects the new handle is returned.
    pg_conn *requireHandle();

    QStringList m_params;
    std::unique_ptr<pg_conn, ConnDeleter> m_conn;
    std::shared_ptr<pg_cancel> m_cancel;   // shared with a cancel still on its way
    std::vector<bool> m_levels;    // per started transaction: true = savepoint
    int m_lostLevels = 0;          // transactions started here that a lost connection took away
    int m_connectTimeout = 30;
    int m_cancelGraceMs = 5000;
    bool m_lost = false;
    bool m_lostDuringCommit = false;
    bool m_inLostHandler = false;
    LostHandler m_lostHandler;
    bool m_statementSavepoints = true;
    QStringList m_notices;
};

} // namespace pg
