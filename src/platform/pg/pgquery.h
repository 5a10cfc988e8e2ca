#pragma once
// A statement on a Connection and, after open(), its rows.
//
// With parameter creation on (the default), ":NAME" in the text is a
// parameter (see pgparams.h) and the statement goes out with its values as
// parameters; with it off the text goes out unchanged and may hold several
// statements. Rows arrive in single-row mode into the query's own RowStore:
// while they arrive the windows keep being painted, onRowsArrived tells a
// grid that more rows are there, and Esc (or cancel()) cancels the statement
// on the server (pg::Error with SQLSTATE 57014). When the server does not
// take the cancel request within the connection's grace time, or Esc comes
// again, the connection is abandoned and the statement fails with SQLSTATE
// 08006 (the connection is then lost, see pgconnection.h). A query owns its
// rows; they stay valid until the query is closed or run again.
//
// Inside the user's block a statement runs under a savepoint of its own
// (see pgconnection.h), except the statements that cannot run in a
// subtransaction. COMMIT of a block the server has already aborted fails
// (SQLSTATE 40000): the server rolled it back.

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgparams.h"
#include "platform/pg/pgrowstore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace pg {

struct Param {
    QString name;
    Value value;   // nullopt: NULL
    // The parameter's server type; 0 leaves it to the server to infer.
    unsigned typeOid = 0;
    void setAsString(const QString &s) { value = s.toUtf8(); }
    void setAsInteger(qint64 v) { value = QByteArray::number(v); }
    // An OID goes out as the text of the unsigned value (the server reads
    // it as oid; values above 2^31-1 are ordinary OIDs).
    void setAsOid(quint32 v) { value = QByteArray::number(v); }
    void setNull() { value.reset(); }
    bool isNull() const { return !value.has_value(); }
};

// One column of the current row (or of any row, by position).
class Field
{
public:
    Field() = default;
    Field(const RowStore *store, qint64 row, int col) : m_store(store), m_row(row), m_col(col) {}

    // False for the Field findField gives for a missing name, whose values
    // read as NULL. A Field past the last column raises pg::Error instead.
    bool valid() const { return m_store && m_col >= 0 && m_col < m_store->fieldCount(); }
    QString fieldName() const;
    FieldKind kind() const;
    unsigned typeOid() const;

    bool isNull() const;
    QString asString() const;            // "" for NULL
    int asInteger() const;               // 0 for NULL or a text that is no number
    qint64 asLargeInt() const;
    quint32 asOid() const;               // an oid column read whole; 0 for NULL or a text that is no OID
    double asFloat() const;
    bool asBoolean() const;              // "t"/"true"/"1"
    QDateTime asDateTime() const;        // invalid for NULL; time stamps with zone in local time
    QByteArray asBytes() const;          // bytea decoded; other kinds: the text bytes
    QVariant value() const;              // by kind; null QVariant for NULL

private:
    void checkColumn() const;
    const char *raw(int *len) const;
    const RowStore *m_store = nullptr;
    qint64 m_row = -1;
    int m_col = -1;
};

class Query
{
public:
    explicit Query(Connection *connection = nullptr);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setConnection(Connection *c);
    Connection *connection() const { return m_conn; }

    // The statement. Setting it closes the query and, with parameter
    // creation on, rebuilds the parameter list (values of names that stay
    // are kept).
    void setSQL(const QString &sql);
    void setSQL(const QStringList &lines);   // lines joined with LF
    QString sql() const { return m_sql; }
    void setParamCreation(bool on);
    bool paramCreation() const { return m_paramCreation; }
    // One statement only: the text goes out through the extended protocol,
    // where the server takes exactly one statement and refuses a second, and
    // a text that the lexer reads as several is refused before anything is
    // sent (pg::Error, isSeveralStatements). For every statement the program
    // writes around the user's text (EXPLAIN, a count, a sort), so that text
    // never runs as a statement of its own. Kept when the text changes.
    void setSingleStatement(bool on) { m_singleStatement = on; }

    int paramCount() const { return m_params.size(); }
    Param &param(int index);
    Param &paramByName(const QString &name);   // throws pg::Error when missing
    void clearParams();

    // Runs the statement and keeps its rows (open) or only its outcome (execSQL).
    void open();
    // Runs a query and hands its rows over a batch at a time as they arrive
    // (`batchRows` rows, fewer when they fill a few MB): `batch` is called
    // with the query on the batch's first row (first/eof/next/fields walk
    // the batch), and the rows are let go when it returns, so a result of
    // any size is never held whole. An exception from `batch` stops the
    // statement and is passed on. Afterwards the query is open on no rows.
    void openInBatches(qint64 batchRows, const std::function<void()> &batch);
    void execSQL();
    void close();
    bool active() const { return m_active; }

    // Whether the statement text asks for rows (by its first keyword).
    bool isQueryCommand() const { return looksLikeQuery(m_sql); }
    bool returnedRows() const { return m_returnedRows; }
    qint64 rowsAffected() const { return m_rowsAffected; }
    QString commandTag() const { return m_commandTag; }
    // The tag of every statement of the text that completed, in order ("CREATE
    // TABLE", "INSERT 0 2", ...): a text of several statements has several.
    QStringList commandTags() const { return m_commandTags; }

    // Cursor over the rows.
    bool eof() const { return !m_active || m_pos >= m_store.rowCount(); }
    void first() { m_pos = 0; }
    void next() { if (m_pos < m_store.rowCount()) ++m_pos; }
    void prior() { if (m_pos > 0) --m_pos; }
    void last() { m_pos = m_store.rowCount() > 0 ? m_store.rowCount() - 1 : 0; }
    void setRecNo(qint64 pos) { m_pos = pos; }
    qint64 recordCount() const { return m_store.rowCount(); }

    int fieldCount() const { return m_store.fieldCount(); }
    // The column `index` of the current row; pg::Error when there is no such
    // column (also while no result is open).
    Field fields(int index) const;
    Field fieldByName(const QString &name) const;   // throws pg::Error when missing
    Field findField(const QString &name) const;     // invalid Field when missing

    RowStore &rows() { return m_store; }
    const RowStore &rows() const { return m_store; }

    // Called with the row count when the first row has arrived and then now
    // and again while more arrive.
    std::function<void(qint64)> onRowsArrived;
    // Cancels the running statement at the next chance (like Esc).
    void cancel() { m_cancelRequested = true; }

private:
    void run(bool keepRows, qint64 batchRows = 0, const std::function<void()> *batch = nullptr);
    void rebuildParams();

    Connection *m_conn = nullptr;
    QString m_sql;
    bool m_paramCreation = true;
    bool m_singleStatement = false;
    ParsedSql m_parsed;
    QVector<Param> m_params;
    RowStore m_store;
    bool m_active = false;
    bool m_returnedRows = false;
    bool m_cancelRequested = false;
    qint64 m_pos = 0;
    qint64 m_rowsAffected = -1;
    QString m_commandTag;
    QStringList m_commandTags;
};

} // namespace pg
