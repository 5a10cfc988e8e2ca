#include "pgquery.h"

#include "qxbusy.h"

#include <libpq-fe.h>

#include <QElapsedTimer>
#include <QTimeZone>

#include <optional>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#define qx_poll WSAPoll
#else
#include <poll.h>
#define qx_poll poll
#endif

namespace pg {

namespace {

struct ResultDeleter { void operator()(PGresult *r) const { PQclear(r); } };
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

const char kStmtSavepoint[] = "qx_stmt_sp";

// Time between two looks at the window (painting, Esc) while rows arrive.
constexpr qint64 kYieldMs = 40;

Error connectionError(PGconn *c)
{
    return Error(QString::fromUtf8(PQerrorMessage(c)).trimmed(), QStringLiteral("08006"));
}

void runQuiet(PGconn *c, const char *sql)
{
    PQclear(PQexec(c, sql));
}

// Drives one sent statement to its end, filling the store.
class Fetcher
{
public:
    Fetcher(PGconn *c, Connection *conn, RowStore &store, bool keepRows, bool &cancelFlag,
            const std::function<void(qint64)> &onRows)
        : m_c(c), m_conn(conn), m_store(store), m_keepRows(keepRows), m_cancelFlag(cancelFlag),
          m_onRows(onRows)
    {
        m_timer.start();
    }

    bool returnedRows = false;
    qint64 rowsAffected = -1;
    QString commandTag;
    ResultPtr error;
    QString clientError;

    void run()
    {
        for (;;) {
            waitReady();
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
                // Later result sets of a multi-statement text are not kept.
                m_setClosed = true;
                returnedRows = true;
                commandTag = QString::fromUtf8(PQcmdStatus(raw));
                rowsAffected = QByteArray(PQcmdTuples(raw)).toLongLong();
                break;
            case PGRES_COMMAND_OK:
                commandTag = QString::fromUtf8(PQcmdStatus(raw));
                rowsAffected = QByteArray(PQcmdTuples(raw)).toLongLong();
                break;
            case PGRES_EMPTY_QUERY:
                if (!error && clientError.isEmpty())
                    clientError = QStringLiteral("コマンドテキストが空です。");
                break;
            case PGRES_COPY_IN:
                PQputCopyEnd(m_c, "COPY from the client is not supported here");
                break;
            case PGRES_COPY_OUT: {
                char *buf = nullptr;
                while (PQgetCopyData(m_c, &buf, 0) > 0)
                    PQfreemem(buf);
                break;
            }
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
    }

    // After an exception thrown from a callback: stop the statement and
    // read what is left so the connection can take the next one.
    void abandon()
    {
        m_conn->cancel();
        while (PGresult *r = PQgetResult(m_c))
            PQclear(r);
    }

private:
    void waitReady()
    {
        while (PQisBusy(m_c)) {
            pollfd pfd;
            pfd.fd = PQsocket(m_c);
            pfd.events = POLLIN;
            pfd.revents = 0;
            if (pfd.fd < 0)
                return;
            qx_poll(&pfd, 1, 20);
            if (!PQconsumeInput(m_c))
                return;   // PQgetResult reports the broken connection
            maybeYield();
        }
    }

    void describe(const PGresult *res)
    {
        m_haveSet = true;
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
        m_store.setFields(std::move(defs));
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
                m_lengths[size_t(i)] = len;
                m_values[size_t(i)] = len == 0 && PQgetisnull(res, 0, i) ? nullptr : PQgetvalue(res, 0, i);
            }
            m_store.appendRow(m_values.data(), m_lengths.data());
            if (!m_toldFirst) {
                m_toldFirst = true;
                if (m_onRows)
                    m_onRows(m_store.rowCount());
            }
        }
        if ((++m_rowTick & 0xff) == 0)
            maybeYield();
    }

    void maybeYield()
    {
        if (m_timer.elapsed() - m_lastYield < kYieldMs)
            return;
        if (!m_busy)
            m_busy.emplace();   // swallows input, notes Esc, shows the wait cursor
        if (m_keepRows && m_onRows && m_store.rowCount() > 0)
            m_onRows(m_store.rowCount());
        if (m_keepRows)
            qxui::setProgress(m_store.rowCount());
        if (!m_cancelSent && (qxui::escapePressed() || m_cancelFlag)) {
            m_cancelSent = true;
            m_conn->cancel();
        }
        m_lastYield = m_timer.elapsed();
    }

    PGconn *m_c;
    Connection *m_conn;
    RowStore &m_store;
    bool m_keepRows;
    bool &m_cancelFlag;
    const std::function<void(qint64)> &m_onRows;
    std::vector<const char *> m_values;
    std::vector<int> m_lengths;
    bool m_haveSet = false;
    bool m_setClosed = false;
    bool m_toldFirst = false;
    bool m_cancelSent = false;
    unsigned m_rowTick = 0;
    QElapsedTimer m_timer;
    qint64 m_lastYield = 0;
    std::optional<qxui::BusyScope> m_busy;
};

} // namespace

// ---- Field ----

const char *Field::raw(int *len) const
{
    if (!valid() || m_row < 0 || m_row >= m_store->rowCount()) {
        *len = 0;
        return nullptr;
    }
    return m_store->data(m_row, m_col, len);
}

QString Field::fieldName() const
{
    return valid() ? m_store->fields()[m_col].name : QString();
}

FieldKind Field::kind() const
{
    return valid() ? m_store->fields()[m_col].kind : FieldKind::Unknown;
}

unsigned Field::typeOid() const
{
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
    setSQL(lines.join(QLatin1String("\r\n")));
}

void Query::setParamCreation(bool on)
{
    m_paramCreation = on;
    rebuildParams();
}

void Query::rebuildParams()
{
    if (!m_paramCreation) {
        m_parsed = ParsedSql{m_sql, {}};
        m_params.clear();
        return;
    }
    m_parsed = translateNamedParams(m_sql);
    QVector<Param> params;
    for (const QString &name : std::as_const(m_parsed.names)) {
        Param p;
        p.name = name;
        for (const Param &old : std::as_const(m_params))
            if (old.name.compare(name, Qt::CaseInsensitive) == 0)
                p.value = old.value;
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

void Query::execSQL()
{
    run(false);
}

void Query::run(bool keepRows)
{
    close();
    m_returnedRows = false;
    m_rowsAffected = -1;
    m_commandTag.clear();
    m_cancelRequested = false;
    if (!m_conn)
        throw Error(QStringLiteral("接続が設定されていません。"), QStringLiteral("08003"));
    PGconn *c = m_conn->requireHandle();
    if (m_sql.trimmed().isEmpty())
        throw Error(QStringLiteral("コマンドテキストが空です。"), QStringLiteral("42601"));

    const bool wrap = m_conn->statementSavepoints() && PQtransactionStatus(c) == PQTRANS_INTRANS
        && !isTransactionControl(m_sql);
    if (wrap) {
        ResultPtr sp(PQexec(c, QByteArray("SAVEPOINT ") + kStmtSavepoint));
        if (PQresultStatus(sp.get()) != PGRES_COMMAND_OK)
            throw Error::fromResult(sp.get(), QString::fromUtf8(PQerrorMessage(c)));
    }

    const QByteArray text = m_parsed.text.toUtf8();
    int sent;
    if (m_params.isEmpty()) {
        sent = PQsendQuery(c, text.constData());
    } else {
        std::vector<QByteArray> hold;
        std::vector<const char *> values;
        hold.reserve(size_t(m_params.size()));
        for (const Param &p : std::as_const(m_params)) {
            if (p.value) {
                hold.push_back(*p.value);
                values.push_back(hold.back().constData());
            } else {
                values.push_back(nullptr);
            }
        }
        sent = PQsendQueryParams(c, text.constData(), int(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    }
    if (!sent) {
        const Error e = connectionError(c);
        if (wrap && PQtransactionStatus(c) != PQTRANS_IDLE)
            runQuiet(c, "ROLLBACK TO SAVEPOINT qx_stmt_sp; RELEASE SAVEPOINT qx_stmt_sp");
        throw e;
    }
    PQsetSingleRowMode(c);

    Fetcher f(c, m_conn, m_store, keepRows, m_cancelRequested, onRowsArrived);
    try {
        f.run();
    } catch (...) {
        f.abandon();
        if (wrap && PQtransactionStatus(c) != PQTRANS_IDLE)
            runQuiet(c, "ROLLBACK TO SAVEPOINT qx_stmt_sp; RELEASE SAVEPOINT qx_stmt_sp");
        m_store.clear();
        throw;
    }

    const bool failed = f.error || !f.clientError.isEmpty();
    if (wrap) {
        // The statement may itself have ended the block (a COMMIT inside a
        // multi-statement text): then there is no savepoint left to end.
        const PGTransactionStatusType st = PQtransactionStatus(c);
        if (st == PQTRANS_INERROR || (failed && st == PQTRANS_INTRANS))
            runQuiet(c, "ROLLBACK TO SAVEPOINT qx_stmt_sp; RELEASE SAVEPOINT qx_stmt_sp");
        else if (st == PQTRANS_INTRANS)
            runQuiet(c, "RELEASE SAVEPOINT qx_stmt_sp");
    }
    if (f.error) {
        m_store.clear();
        throw Error::fromResult(f.error.get(), QString::fromUtf8(PQerrorMessage(c)));
    }
    if (!f.clientError.isEmpty()) {
        m_store.clear();
        throw Error(f.clientError, PQstatus(c) == CONNECTION_BAD ? QStringLiteral("08006") : QStringLiteral("42601"));
    }
    m_returnedRows = f.returnedRows;
    m_rowsAffected = f.rowsAffected;
    m_commandTag = f.commandTag;
    if (keepRows) {
        m_active = true;
        m_pos = 0;
    } else {
        m_store.clear();
    }
}

Field Query::fieldByName(const QString &name) const
{
    const int i = m_store.fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("フィールド '%1' が見つかりません。").arg(name));
    return Field(&m_store, m_pos, i);
}

Field Query::findField(const QString &name) const
{
    return Field(&m_store, m_pos, m_store.fieldIndex(name));
}

} // namespace pg
