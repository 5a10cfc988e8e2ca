#pragma once
// Errors of the data-access layer. A server error carries the fields the
// server sent (SQLSTATE, severity, message, detail, hint, the 1-based
// character position of a syntax error, and the schema, table, column and
// constraint involved); a client-side failure (no connection, lost
// connection, bad use) carries the client library's message and a SQLSTATE
// of class 08 or the layer's own.

#include <QString>

#include <stdexcept>

struct pg_result;

namespace pg {

class Error : public std::runtime_error
{
public:
    Error(const QString &message, const QString &sqlState = QString());

    // Builds the error from a failed result (fields the server sent).
    static Error fromResult(const pg_result *res, const QString &fallbackMessage);

    QString sqlState() const { return m_sqlState; }
    QString severity() const { return m_severity; }
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }
    QString hint() const { return m_hint; }
    // 1-based position of the error in the statement text; 0 when none.
    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }
    QString schemaName() const { return m_schema; }
    QString tableName() const { return m_table; }
    QString columnName() const { return m_column; }
    QString constraintName() const { return m_constraint; }

    // The text shown to the user: message, then detail and hint lines.
    QString fullText() const;

    // The questions callers ask of an error, so that no caller compares
    // SQLSTATE codes of its own.
    // The statement was cancelled (Esc, or a statement timeout).
    bool isCancel() const { return m_sqlState == QLatin1String("57014"); }
    // The connection is gone or could not be made (class 08): the session has
    // to log on again before anything else can run.
    bool isConnectionLost() const { return m_sqlState.startsWith(QLatin1String("08")); }
    // The open block has failed: nothing but ROLLBACK runs until it ends.
    bool isInFailedTransaction() const { return m_sqlState == QLatin1String("25P02"); }
    bool isSyntaxError() const { return m_sqlState == QLatin1String("42601"); }
    bool isUniqueViolation() const { return m_sqlState == QLatin1String("23505"); }

    // A statement of no text, refused before anything is sent.
    static Error emptyStatement();
    // A text of several statements refused where only one may go (see
    // Query::setSingleStatement): nothing was sent.
    bool isSeveralStatements() const { return m_severalStatements; }
    static Error severalStatements(int count);

private:
    QString m_sqlState, m_severity, m_message, m_detail, m_hint;
    QString m_schema, m_table, m_column, m_constraint;
    int m_position = 0;
    bool m_severalStatements = false;
};

} // namespace pg
