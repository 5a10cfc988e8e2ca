#pragma once
// What the data-access layer's own files share over libpq: the connection's
// handle, waiting on its socket, owning a result and handing out the columns
// of the rows kept from it. Nothing outside this layer includes it (its own
// tests aside).

#include "platform/base/qxwords.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/pg/pgrowstore.h"

#include <QByteArray>
#include <libpq-fe.h>

#include <exception>
#include <memory>

#ifdef _WIN32
#include <winsock2.h>
#define qx_poll WSAPoll
#else
#include <poll.h>
#define qx_poll poll
#endif

namespace pg::detail {

struct HandleAccess {
    static PGconn *handle(const Connection &c) { return c.handle(); }
    static PGconn *require(Connection &c) { return c.requireHandle(); }
};

struct ResultDeleter { void operator()(PGresult *r) const { PQclear(r); } };
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// The error of a connection found broken: the server's when it sent one
// before the break, else the client library's, which answers as a lost
// connection (libpq's own result for a broken link carries no SQLSTATE).
inline Error brokenError(PGconn *c, const PGresult *error)
{
    const QString text = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    if (error && PQresultErrorField(error, PG_DIAG_SQLSTATE))
        return Error::fromResult(error, text);
    const QString message = text.isEmpty() && error ? QString::fromUtf8(PQresultErrorMessage(error)).trimmed() : text;
    return Error(message, QStringLiteral("08006"));
}

// A connection found broken is reported lost.
inline void throwIfBroken(Connection *conn, PGconn *c, const PGresult *error)
{
    if (PQstatus(c) != CONNECTION_BAD)
        return;
    conn->throwLost(brokenError(c, error));
}

// What ended a run that came to its end, in this order: the caller's own
// exception, the server's error, the client library's complaint.
inline void throwOutcome(PGconn *c, const std::exception_ptr &thrown, const PGresult *error,
                         const QString &clientError)
{
    if (thrown)
        std::rethrow_exception(thrown);
    if (error)
        throw Error::fromResult(error, QString::fromUtf8(PQerrorMessage(c)));
    if (!clientError.isEmpty())
        throw Error(clientError, QStringLiteral("08006"));
}

// The columns of a result as the row store keeps them.
inline QVector<FieldDef> fieldDefsOf(const PGresult *res)
{
    const int n = PQnfields(res);
    QVector<FieldDef> defs(n);
    for (int i = 0; i < n; ++i) {
        FieldDef &d = defs[i];
        d.name = QString::fromUtf8(PQfname(res, i));
        d.typeOid = PQftype(res, i);
        d.typeMod = PQfmod(res, i);
        d.kind = fieldKindOf(d.typeOid);
        d.tableOid = PQftable(res, i);
        d.tableColumn = PQftablecol(res, i);
    }
    return defs;
}

// The column `index` of row `pos` of `rows`, as a query hands it out;
// pg::Error when there is no such column.
inline Field columnOf(const RowStore &rows, qint64 pos, int index)
{
    if (index < 0 || index >= rows.fieldCount())
        throw Error(QString::fromUtf8(qxwords::ColumnOutOfRange).arg(index).arg(rows.fieldCount()));
    return Field(&rows, pos, index);
}

// The column of that name (without regard to case); pg::Error when missing.
inline Field columnNamed(const RowStore &rows, qint64 pos, const QString &name)
{
    const int i = rows.fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("フィールド '%1' が見つかりません。").arg(name));
    return Field(&rows, pos, i);
}

// The session's standard_conforming_strings as the server reported it
// (whether a backslash in a plain '...' literal is an ordinary character);
// true without a connection.
inline bool standardConformingStrings(const PGconn *conn)
{
    const char *v = conn ? PQparameterStatus(conn, "standard_conforming_strings") : nullptr;
    return !v || qstrcmp(v, "off") != 0;
}

} // namespace pg::detail
