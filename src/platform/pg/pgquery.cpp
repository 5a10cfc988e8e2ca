#include "platform/pg/pgquery.h"

#include "platform/base/qxwords.h"
#include "platform/pg/pgcancelwatch.h"
#include "platform/pg/pgwait.h"
#include "platform/pg/pgwaithooks.h"
#include "sqltext/sqllex.h"

#include "platform/pg/pglibpq.h"

#include <QElapsedTimer>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <vector>

namespace pg {

namespace {

using detail::ResultPtr;

const char kStmtSavepoint[] = "qx_stmt_sp";

// Time between two looks at the window (painting, Esc) while rows arrive.
constexpr qint64 kYieldMs = 40;
// A batch of rows is handed over before its row count is reached when its
// values come to this many bytes.
constexpr qint64 kBatchBytes = 4 << 20;

Error connectionError(PGconn *c)
{
    return Error(QString::fromUtf8(PQerrorMessage(c)).trimmed(), QStringLiteral("08006"));
}

Error rolledBackError()
{
    return Error(QStringLiteral("トランザクションはエラーにより中断されていたため、コミットされずにロールバックされました。"),
                 QStringLiteral("40000"));
}

// Command tags after which the statement's own savepoint may be gone or no
// longer the innermost one: the text ended or opened the block, or worked
// on savepoints of the user.
bool touchesSavepoints(const QStringList &tags)
{
    for (const QString &t : tags)
        if (t == QLatin1String("BEGIN") || t == QLatin1String("START TRANSACTION") || t == QLatin1String("COMMIT")
            || t == QLatin1String("ROLLBACK") || t == QLatin1String("SAVEPOINT") || t == QLatin1String("RELEASE")
            || t.startsWith(QLatin1String("PREPARE TRANSACTION")) || t.endsWith(QLatin1String(" PREPARED")))
            return true;
    return false;
}

// When the block the session is in after a text was begun by that text (the
// text was sent outside a block, or one of its statements that ran, the
// first `completed` of them, ended the block it was sent in): the statements
// that open that block again as the text opened it (its BEGIN or START
// TRANSACTION with their characteristics), after a ROLLBACK. Empty when
// the block is the one the text was sent in.
QByteArray reopenBlockBegunInText(PGconn *c, PGTransactionStatusType before, const QString &text, int completed)
{
    bool ended = before == PQTRANS_IDLE;
    QString begin;
    const QVector<SqlStatement> statements = splitSqlStatements(text, detail::standardConformingStrings(c));
    for (int i = 0; i < completed && i < statements.size(); ++i) {
        const QString stmt = text.mid(statements[i].pos, statements[i].len);
        if (!isTransactionControl(stmt))
            continue;
        const QString first = firstKeyword(stmt);
        if (first == QLatin1String("BEGIN") || first == QLatin1String("START")) {
            // Inside an open block BEGIN does nothing: the first one counts.
            if (begin.isEmpty())
                begin = stmt;
        } else {
            ended = true;
            begin.clear();   // a chained block: opened again with the defaults
        }
    }
    if (!ended)
        return QByteArray();
    return "ROLLBACK; " + (begin.isEmpty() ? QByteArray("BEGIN") : begin.toUtf8());
}

// Drives one sent statement to its end, filling the store. While it waits
// the window keeps painting; Esc (or the query's cancel flag) asks the
// server to cancel; when the statement's end has not come within the
// connection's grace time, or Esc comes again, the connection is abandoned.
class Fetcher
{
public:
    Fetcher(PGconn *c, Connection *conn, RowStore &store, bool keepRows, bool &cancelFlag,
            const std::function<void(qint64)> &onRows, qint64 batchRows = 0,
            const std::function<void()> *onBatch = nullptr)
        : m_c(c), m_conn(conn), m_store(store), m_keepRows(keepRows), m_cancelFlag(cancelFlag),
          m_onRows(onRows), m_batchRows(batchRows), m_onBatch(onBatch), m_cancel(conn)
    {
        m_timer.start();
    }

    bool returnedRows = false;
    qint64 rowsAffected = -1;
    QString commandTag;
    QStringList tags;          // the tag of every statement that completed, in order
    ResultPtr error;
    QString clientError;
    bool abandoned = false;    // the connection was given up: the handle is gone

    // Once the status bar showed the statement's progress or its cancel,
    // the statement's end is told there too; so is the end of every reading
    // a window shows as it arrives (a grid), also one that brought no row,
    // which would otherwise leave the count of an earlier reading there.
    void tellEnd(LoopEnd how) const
    {
        if (m_statusShown || m_cancel.sent() || (m_keepRows && m_onRows))
            wait::setLoopEnd(how, m_handed + m_store.rowCount(), m_timer.elapsed());
    }

    void run()
    {
        for (;;) {
            waitReady();
            if (abandoned)
                return;
            PGresult *raw = PQgetResult(m_c);
            if (!raw)
                break;
            ResultPtr res(raw);
            switch (PQresultStatus(raw)) {
            case PGRES_SINGLE_TUPLE:
                takeRow(raw);
                break;
            case PGRES_TUPLES_OK:
                if (!m_haveSet)
                    describe(raw);
                if (m_onBatch && !m_setClosed && m_store.rowCount() > 0)
                    handBatch();
                // Later result sets of a multi-statement text are not kept.
                m_setClosed = true;
                returnedRows = true;
                noteCompleted(raw);
                break;
            case PGRES_COMMAND_OK:
                // a described statement's columns come with its COMMAND_OK
                if (!m_haveSet && PQnfields(raw) > 0)
                    describe(raw);
                noteCompleted(raw);
                break;
            case PGRES_EMPTY_QUERY:
                if (!error && clientError.isEmpty())
                    clientError = QString::fromUtf8(qxwords::EmptyCommandText);
                break;
            case PGRES_COPY_IN:
                PQputCopyEnd(m_c, "COPY from the client is not supported here");
                break;
            case PGRES_COPY_OUT:
                skipCopyData();
                if (abandoned)
                    return;
                break;
            default:
                if (!error)
                    error = std::move(res);
                break;
            }
            if (PQstatus(m_c) == CONNECTION_BAD) {
                if (!error && clientError.isEmpty())
                    clientError = QString::fromUtf8(PQerrorMessage(m_c)).trimmed();
                break;
            }
        }
        if (!abandoned && PQstatus(m_c) != CONNECTION_BAD) {
            awaitCancel();
            if (!error && clientError.isEmpty())
                m_cancel.outrun();
        }
    }

    // After an exception thrown from a callback: stop the statement and
    // read what is left so the connection can take the next one.
    void drain()
    {
        if (abandoned)
            return;
        if (!m_cancel.sent())
            m_cancel.send(false);
        for (;;) {
            waitReady();
            if (abandoned)
                return;
            PGresult *r = PQgetResult(m_c);
            if (!r)
                break;
            PQclear(r);
            if (PQstatus(m_c) == CONNECTION_BAD)
                return;
        }
        awaitCancel();
    }

    // The statement can end before its cancel request reaches the server
    // (the rows were all sent already); the request, still on its way,
    // would then stop the session's next statement.
    void awaitCancel()
    {
        if (!m_cancel.sent())
            return;
        // The window keeps painting meanwhile; input stays swallowed.
        if (!m_busy)
            m_busy.emplace();
        m_cancel.awaitAnswer();
    }

private:
    void noteCompleted(const PGresult *res)
    {
        commandTag = QString::fromUtf8(PQcmdStatus(const_cast<PGresult *>(res)));
        tags << commandTag;
        rowsAffected = QByteArray(PQcmdTuples(const_cast<PGresult *>(res))).toLongLong();
    }

    // The rows of a COPY ... TO STDOUT are read and let go as they come,
    // with the same waiting as any result: painting, Esc cancels (the
    // server then ends the copy with an error).
    void skipCopyData()
    {
        for (;;) {
            char *buf = nullptr;
            const int n = PQgetCopyData(m_c, &buf, 1);
            if (n > 0) {
                PQfreemem(buf);
                if ((++m_rowTick & 0xff) == 0)
                    maybeYield();
                if (abandoned)
                    return;
                continue;
            }
            if (n < 0)
                return;   // the copy is over (or failed); PQgetResult tells
            if (!waitReadable())
                return;
            if (abandoned)
                return;
        }
    }

    // Waits until more input came in and was consumed, looking at the window
    // meanwhile; false when the connection cannot be read.
    bool waitReadable()
    {
        pollfd pfd;
        pfd.fd = PQsocket(m_c);
        pfd.events = POLLIN;
        pfd.revents = 0;
        if (pfd.fd < 0)
            return false;
        if (qx_poll(&pfd, 1, 20) > 0 && (pfd.revents & POLLIN))
            m_cancel.noteInput();
        if (!PQconsumeInput(m_c))
            return false;
        maybeYield();
        return true;
    }

    void waitReady()
    {
        while (PQisBusy(m_c)) {
            if (!waitReadable())
                return;   // PQgetResult reports the broken connection
            if (abandoned)
                return;
        }
    }

    void describe(const PGresult *res)
    {
        m_haveSet = true;
        const int n = PQnfields(res);
        m_store.setFields(detail::fieldDefsOf(res));
        m_values.assign(size_t(n), nullptr);
        m_lengths.assign(size_t(n), 0);
    }

    void takeRow(const PGresult *res)
    {
        if (m_setClosed)
            return;
        if (!m_haveSet)
            describe(res);
        if (m_keepRows) {
            const int n = int(m_values.size());
            // Only an empty value can be NULL: ask for that alone.
            for (int i = 0; i < n; ++i) {
                const int len = PQgetlength(res, 0, i);
                m_batchBytes += len;
                m_lengths[size_t(i)] = len;
                m_values[size_t(i)] = len == 0 && PQgetisnull(res, 0, i) ? nullptr : PQgetvalue(res, 0, i);
            }
            m_store.appendRow(m_values.data(), m_lengths.data());
            if (m_onBatch && (m_store.rowCount() >= m_batchRows || m_batchBytes >= kBatchBytes))
                handBatch();
            if (!m_toldFirst) {
                m_toldFirst = true;
                if (m_onRows) {
                    m_onRows(m_store.rowCount());
                    // The window shows the first rows now, not at the next
                    // look at it.
                    maybeYield(true);
                    return;
                }
            }
        }
        if ((++m_rowTick & 0xff) == 0)
            maybeYield();
    }

    // The rows held so far go to the batch callback and are let go.
    void handBatch()
    {
        m_handed += m_store.rowCount();
        (*m_onBatch)();
        m_store.clearRows();
        m_batchBytes = 0;
    }

    void maybeYield(bool now = false)
    {
        if (!now && m_timer.elapsed() - m_lastYield < kYieldMs)
            return;
        if (!m_busy)
            m_busy.emplace();   // swallows input, notes Esc, shows the wait cursor
        if (m_keepRows && m_onRows && m_store.rowCount() > 0)
            m_onRows(m_store.rowCount());
        if (m_keepRows && !m_cancel.sent()) {
            wait::setProgress(m_handed + m_store.rowCount());
            m_statusShown = true;
        }
        const bool escape = wait::escapePressed();
        // a stop asked by a window cancels as a first Esc would, and no more
        const bool stop = wait::takeStop();
        if (!m_cancel.sent()) {
            if (escape || stop || m_cancelFlag)
                m_cancel.send(escape);
        } else if (escape || m_cancel.timedOut()) {
            // The statement's end did not come (or the user will not wait):
            // nothing more can be read from this connection.
            wait::clearEscape();
            abandoned = true;
            m_conn->abandon();
        }
        m_lastYield = m_timer.elapsed();
    }

    PGconn *m_c;
    Connection *m_conn;
    RowStore &m_store;
    bool m_keepRows;
    bool &m_cancelFlag;
    const std::function<void(qint64)> &m_onRows;
    qint64 m_batchRows;
    const std::function<void()> *m_onBatch;
    qint64 m_handed = 0;   // rows given to the batch callback and let go
    qint64 m_batchBytes = 0;   // the value bytes of the rows held for the next batch
    std::vector<const char *> m_values;
    std::vector<int> m_lengths;
    bool m_haveSet = false;
    bool m_setClosed = false;
    bool m_toldFirst = false;
    bool m_statusShown = false;
    unsigned m_rowTick = 0;
    QElapsedTimer m_timer;
    detail::CancelWatch m_cancel;
    qint64 m_lastYield = 0;
    std::optional<wait::Busy> m_busy;
};

// A connection that went bad while the statement ran (or was abandoned)
// is reported lost, with the server's last word when it sent one.
void checkLost(Connection *conn, PGconn *c, const Fetcher &f, const QString &sql)
{
    const bool commit = endsBlockByCommit(sql);
    if (f.abandoned)
        conn->throwLost(detail::abandonedError(), commit);
    if (PQstatus(c) != CONNECTION_BAD)
        return;
    conn->throwLost(detail::brokenError(c, f.error.get()), commit);
}

// The outcome of a statement that completed on a live connection.
void checkOutcome(PGconn *c, const Fetcher &f, PGTransactionStatusType before, const QString &sql)
{
    if (f.error)
        throw Error::fromResult(f.error.get(), QString::fromUtf8(PQerrorMessage(c)));
    if (!f.clientError.isEmpty())
        throw Error(f.clientError, QStringLiteral("42601"));
    // COMMIT on a block the server has already aborted rolls it back and
    // says so only by its tag: that is a failed commit, not a done one.
    if (before == PQTRANS_INERROR && endsBlockByCommit(sql) && f.tags.value(0) == QLatin1String("ROLLBACK"))
        throw rolledBackError();
}

// Sends a text without parameters; a connection that cannot take it is lost.
void sendText(Connection *conn, PGconn *c, const QByteArray &text)
{
    if (!PQsendQuery(c, text.constData())) {
        const Error e = connectionError(c);
        if (PQstatus(c) == CONNECTION_BAD)
            conn->throwLost(e);
        throw e;
    }
}

} // namespace

namespace detail {

Error abandonedError()
{
    return Error(QStringLiteral("キャンセルした文の終わりがサーバーから届かないため、データベースとの接続を切断しました。"),
                 QStringLiteral("08006"));
}

QString runControl(Connection *conn, const QByteArray &sql)
{
    PGconn *c = HandleAccess::require(*conn);
    const PGTransactionStatusType before = PQtransactionStatus(c);
    sendText(conn, c, sql);
    RowStore store;
    bool cancelFlag = false;
    const std::function<void(qint64)> noRows;
    Fetcher f(c, conn, store, false, cancelFlag, noRows);
    f.run();
    checkLost(conn, c, f, QString::fromUtf8(sql));
    checkOutcome(c, f, before, QString::fromUtf8(sql));
    return f.commandTag;
}

void runQuiet(Connection *conn, const QByteArray &sql)
{
    try {
        runControl(conn, sql);
    } catch (const ConnectionLost &) {
        throw;
    } catch (const Error &) {
        if (conn->lost())
            throw;
    }
}

} // namespace detail

// ---- Connection::describe ----

QVector<FieldDef> Connection::describe(const QString &sql)
{
    PGconn *c = requireHandle();
    const PGTransactionStatusType before = PQtransactionStatus(c);
    if (before == PQTRANS_INERROR)
        throw Error(QStringLiteral("トランザクションはエラーにより中断されています。"), QStringLiteral("25P02"));
    const bool wrap = before == PQTRANS_INTRANS;
    const QByteArray savepoint(kStmtSavepoint);
    if (wrap)
        detail::runControl(this, "SAVEPOINT " + savepoint);
    const QByteArray text = sql.toUtf8();
    RowStore store;
    bool cancelFlag = false;
    const std::function<void(qint64)> noRows;
    // One step: sent, waited for, its outcome checked; the block's
    // savepoint taken back when it failed.
    const auto step = [&](bool sent) {
        if (!sent) {
            const Error e = connectionError(c);
            if (PQstatus(c) == CONNECTION_BAD)
                throwLost(e);
            if (wrap)
                detail::runQuiet(this, "ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint);
            throw e;
        }
        Fetcher f(c, this, store, false, cancelFlag, noRows);
        f.run();
        checkLost(this, c, f, QString());
        if (f.error || !f.clientError.isEmpty()) {
            if (wrap)
                detail::runQuiet(this, "ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint);
            checkOutcome(c, f, before, QString());
        }
    };
    step(PQsendPrepare(c, "", text.constData(), 0, nullptr));
    step(PQsendDescribePrepared(c, ""));
    if (wrap)
        detail::runQuiet(this, "RELEASE SAVEPOINT " + savepoint);
    return store.fields();
}

// ---- Field ----

void Field::checkColumn() const
{
    if (m_store && m_col >= m_store->fieldCount())
        throw Error(QString::fromUtf8(qxwords::ColumnOutOfRange).arg(m_col).arg(m_store->fieldCount()));
}

const char *Field::raw(int *len) const
{
    checkColumn();
    if (!valid() || m_row < 0 || m_row >= m_store->rowCount()) {
        *len = 0;
        return nullptr;
    }
    return m_store->data(m_row, m_col, len);
}

QString Field::fieldName() const
{
    checkColumn();
    return valid() ? m_store->fields()[m_col].name : QString();
}

FieldKind Field::kind() const
{
    checkColumn();
    return valid() ? m_store->fields()[m_col].kind : FieldKind::Unknown;
}

unsigned Field::typeOid() const
{
    checkColumn();
    return valid() ? m_store->fields()[m_col].typeOid : 0;
}

bool Field::isNull() const
{
    int len;
    return raw(&len) == nullptr;
}

QString Field::asString() const
{
    int len;
    const char *p = raw(&len);
    return p ? QString::fromUtf8(p, len) : QString();
}

qint64 Field::asLargeInt() const
{
    int len;
    const char *p = raw(&len);
    if (!p)
        return 0;
    const QByteArray b = QByteArray::fromRawData(p, len);
    bool ok;
    const qint64 v = b.toLongLong(&ok);
    if (ok)
        return v;
    const double d = b.toDouble(&ok);
    return ok ? qint64(d) : 0;
}

int Field::asInteger() const
{
    return int(asLargeInt());
}

quint32 Field::asOid() const
{
    int len;
    const char *p = raw(&len);
    if (!p)
        return 0;
    bool ok;
    const uint v = QByteArray::fromRawData(p, len).toUInt(&ok);
    return ok ? v : 0;
}

double Field::asFloat() const
{
    int len;
    const char *p = raw(&len);
    return p ? QByteArray::fromRawData(p, len).toDouble() : 0.0;
}

bool Field::asBoolean() const
{
    int len;
    const char *p = raw(&len);
    if (!p || len == 0)
        return false;
    return p[0] == 't' || p[0] == 'T' || p[0] == '1' || p[0] == 'y' || p[0] == 'Y';
}

QDateTime Field::asDateTime() const
{
    const QString s = asString().trimmed();
    if (s.isEmpty())
        return QDateTime();
    // ISO forms: "2024-01-02", "2024-01-02 03:04:05[.ffffff][+09[:30]]", "03:04:05".
    const int sp = s.indexOf(QLatin1Char(' '));
    QString datePart = sp < 0 ? s : s.left(sp);
    QString timePart = sp < 0 ? QString() : s.mid(sp + 1);
    if (sp < 0 && s.contains(QLatin1Char(':'))) {
        timePart = s;
        datePart = QStringLiteral("1899-12-30");
    }
    bool bc = false;
    if (timePart.endsWith(QLatin1String(" BC"))) {
        bc = true;
        timePart.chop(3);
    }
    const QDate date = QDate::fromString(datePart, Qt::ISODate);
    if (!date.isValid() || bc)
        return QDateTime();
    if (timePart.isEmpty())
        return QDateTime(date, QTime(0, 0));
    int tzAt = -1;
    for (int i = 1; i < timePart.size(); ++i)
        if (timePart[i] == QLatin1Char('+') || timePart[i] == QLatin1Char('-'))
            tzAt = i;
    QString clock = tzAt < 0 ? timePart : timePart.left(tzAt);
    const QTime t = QTime::fromString(clock.left(12), clock.size() > 8 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    QTime time = t.isValid() ? t : QTime::fromString(clock.left(8), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        return QDateTime();
    if (tzAt < 0)
        return QDateTime(date, time);
    const QString tz = timePart.mid(tzAt);
    const int sign = tz[0] == QLatin1Char('-') ? -1 : 1;
    const QStringList parts = tz.mid(1).split(QLatin1Char(':'));
    int secs = parts.value(0).toInt() * 3600 + parts.value(1).toInt() * 60 + parts.value(2).toInt();
    QDateTime dt(date, time, QTimeZone(sign * secs));
    return dt.toLocalTime();
}

QByteArray Field::asBytes() const
{
    int len;
    const char *p = raw(&len);
    if (!p)
        return QByteArray();
    if (kind() == FieldKind::Blob) {
        size_t outLen = 0;
        const QByteArray z(p, len);   // needs a terminating zero
        unsigned char *out = PQunescapeBytea(reinterpret_cast<const unsigned char *>(z.constData()), &outLen);
        if (!out)
            return QByteArray();
        QByteArray r(reinterpret_cast<const char *>(out), int(outLen));
        PQfreemem(out);
        return r;
    }
    return QByteArray(p, len);
}

QVariant Field::value() const
{
    if (isNull())
        return QVariant();
    switch (kind()) {
    case FieldKind::Integer: return asInteger();
    case FieldKind::LargeInt: return asLargeInt();
    case FieldKind::Float: return asFloat();
    case FieldKind::Boolean: return asBoolean();
    case FieldKind::Date:
    case FieldKind::DateTime: return asDateTime();
    case FieldKind::Blob: return asBytes();
    default: return asString();
    }
}

// ---- Query ----

Query::Query(Connection *connection) : m_conn(connection) {}

Query::~Query() = default;

void Query::setConnection(Connection *c)
{
    close();
    m_conn = c;
}

void Query::setSQL(const QString &sql)
{
    close();
    m_sql = sql;
    rebuildParams();
}

void Query::setSQL(const QStringList &lines)
{
    // LF: a literal that spans lines reaches the server as it was written
    setSQL(lines.join(QLatin1Char('\n')));
}

void Query::setParamCreation(bool on)
{
    m_paramCreation = on;
    rebuildParams();
}

void Query::rebuildParams()
{
    if (!m_paramCreation) {
        m_parsed = ParsedSql{m_sql, {}, {}};
        m_params.clear();
        return;
    }
    m_parsed = translateNamedParams(m_sql);
    QVector<Param> params;
    for (const QString &name : std::as_const(m_parsed.names)) {
        Param p;
        p.name = name;
        for (const Param &old : std::as_const(m_params))
            if (old.name.compare(name, Qt::CaseInsensitive) == 0) {
                p.value = old.value;
                p.typeOid = old.typeOid;
            }
        params.append(p);
    }
    m_params = params;
}

Param &Query::param(int index)
{
    if (index < 0 || index >= m_params.size())
        throw Error(QStringLiteral("パラメータ %1 がありません。").arg(index + 1));
    return m_params[index];
}

Param &Query::paramByName(const QString &name)
{
    for (Param &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw Error(QStringLiteral("パラメータ '%1' がありません。").arg(name));
}

void Query::clearParams()
{
    for (Param &p : m_params)
        p.value.reset();
}

void Query::close()
{
    m_active = false;
    m_store.clear();
    m_pos = 0;
}

void Query::open()
{
    run(true);
}

void Query::openInBatches(qint64 batchRows, const std::function<void()> &batch)
{
    const std::function<void()> each = [&] {
        // the query stands on the batch's first row while it is read
        m_active = true;
        m_pos = 0;
        batch();
        m_active = false;
        m_pos = 0;
    };
    run(true, std::max<qint64>(batchRows, 1), &each);
}

void Query::execSQL()
{
    run(false);
}

void Query::run(bool keepRows, qint64 batchRows, const std::function<void()> *batch)
{
    close();
    m_returnedRows = false;
    m_rowsAffected = -1;
    m_commandTag.clear();
    m_commandTags.clear();
    m_cancelRequested = false;
    if (!m_conn)
        throw Error(QString::fromUtf8(qxwords::NoConnectionSet), QStringLiteral("08003"));
    PGconn *c = detail::HandleAccess::require(*m_conn);
    if (m_sql.trimmed().isEmpty())
        throw Error::emptyStatement();
    if (m_singleStatement) {
        const int statements = int(splitSqlStatements(m_parsed.text, detail::standardConformingStrings(c)).size());
        if (statements > 1)
            throw Error::severalStatements(statements);
    }

    // Inside the user's block the statement runs under a savepoint of its
    // own, unless it cannot run in a subtransaction at all (transaction
    // control, SET TRANSACTION): those go out as typed.
    const PGTransactionStatusType before = PQtransactionStatus(c);
    const bool wrap = m_conn->statementSavepoints() && before == PQTRANS_INTRANS
        && !needsNoSubtransaction(m_sql);
    const QByteArray savepoint(kStmtSavepoint);
    if (wrap)
        detail::runControl(m_conn, "SAVEPOINT " + savepoint);

    const QByteArray text = m_parsed.text.toUtf8();
    int sent;
    if (m_params.isEmpty() && !m_singleStatement) {
        sent = PQsendQuery(c, text.constData());
    } else {
        std::vector<QByteArray> hold;
        std::vector<const char *> values;
        std::vector<Oid> types;
        bool typed = false;
        hold.reserve(size_t(m_params.size()));
        for (const Param &p : std::as_const(m_params)) {
            types.push_back(Oid(p.typeOid));
            typed = typed || p.typeOid != 0;
            if (p.value) {
                hold.push_back(*p.value);
                values.push_back(hold.back().constData());
            } else {
                values.push_back(nullptr);
            }
        }
        sent = PQsendQueryParams(c, text.constData(), int(values.size()), typed ? types.data() : nullptr,
                                 values.data(),
                                 nullptr, nullptr, 0);
    }
    if (!sent) {
        const Error e = connectionError(c);
        if (PQstatus(c) == CONNECTION_BAD)
            m_conn->throwLost(e);
        if (wrap && PQtransactionStatus(c) != PQTRANS_IDLE)
            detail::runQuiet(m_conn, "ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint);
        throw e;
    }
    PQsetSingleRowMode(c);

    Fetcher f(c, m_conn, m_store, keepRows, m_cancelRequested, onRowsArrived, batchRows, batch);
    try {
        f.run();
    } catch (...) {
        // A callback failed: stop the statement, keep the session usable and
        // pass the callback's own error on.
        f.tellEnd(LoopEnd::Failed);
        m_store.clear();
        f.drain();
        if (f.abandoned || PQstatus(c) == CONNECTION_BAD)
            m_conn->noteLost(endsBlockByCommit(m_sql));
        else if (wrap && PQtransactionStatus(c) != PQTRANS_IDLE && !touchesSavepoints(f.tags))
            detail::runQuiet(m_conn, "ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint);
        throw;
    }
    if (f.abandoned || PQstatus(c) == CONNECTION_BAD) {
        f.tellEnd(f.abandoned ? LoopEnd::Cancelled : LoopEnd::Failed);
        m_store.clear();
        checkLost(m_conn, c, f, m_sql);
    }

    const bool failed = f.error || !f.clientError.isEmpty();
    const QByteArray reopen = m_conn->statementSavepoints() && PQtransactionStatus(c) == PQTRANS_INERROR
        ? reopenBlockBegunInText(c, before, m_parsed.text, int(f.tags.size()))
        : QByteArray();
    if (!reopen.isEmpty()) {
        // The text began the block it then failed in (COMMIT; BEGIN; ...):
        // the statement's savepoint, if any, went with the block it was sent
        // in. A savepoint at the start of the new block would take it back
        // to that start; rolling the block back and opening it again as the
        // text opened it is the same, and leaves it usable.
        detail::runQuiet(m_conn, reopen);
    } else if (wrap) {
        // The savepoint is ended only while it is certain to be the innermost
        // one: a text that ended the block (and perhaps opened another), or
        // worked on the user's savepoints, has taken it away or put others
        // above it; releasing it then would fail and abort the block, or end
        // the user's savepoints. Left in place it is harmless and goes with
        // the block.
        const PGTransactionStatusType st = PQtransactionStatus(c);
        if (st == PQTRANS_INERROR)
            detail::runQuiet(m_conn, "ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint);
        else if (st == PQTRANS_INTRANS && !touchesSavepoints(f.tags))
            detail::runQuiet(m_conn, failed ? "ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint
                                            : "RELEASE SAVEPOINT " + savepoint);
    }
    try {
        checkOutcome(c, f, before, m_sql);
    } catch (Error &e) {
        f.tellEnd(e.isCancel() ? LoopEnd::Cancelled : LoopEnd::Failed);
        m_store.clear();
        // the server counts in the text it was sent ($n); the user wrote :NAME
        e.setPosition(originalPosition(m_parsed, e.position()));
        throw;
    } catch (...) {
        f.tellEnd(LoopEnd::Failed);
        m_store.clear();
        throw;
    }
    f.tellEnd(LoopEnd::Done);
    m_returnedRows = f.returnedRows;
    m_rowsAffected = f.rowsAffected;
    m_commandTag = f.commandTag;
    m_commandTags = f.tags;
    if (keepRows) {
        m_active = true;
        m_pos = 0;
    } else {
        m_store.clear();
    }
}

Field Query::fields(int index) const
{
    return detail::columnOf(m_store, m_pos, index);
}

Field Query::fieldByName(const QString &name) const
{
    return detail::columnNamed(m_store, m_pos, name);
}

Field Query::findField(const QString &name) const
{
    return Field(&m_store, m_pos, m_store.fieldIndex(name));
}

} // namespace pg
