/*
 * Turns libpq results and client-side refusals into the layer's exceptions. A failed result is
 * read field by field into an Error, whose runtime_error base is then renewed so that what()
 * agrees with the full text. The refusals of an empty text and of several statements share
 * SQLSTATE 42601 with the server's syntax errors.
 */
#include "platform/pg/pgerror.h"

#include "platform/base/qxwords.h"

#include <libpq-fe.h>

namespace pg {

namespace {

QString field(const PGresult *res, int code)
{
    // libpq returns null for a field the server did not send; it becomes an empty string, so a
    // missing position converts to 0.
    const char *v = PQresultErrorField(res, code);
    return v ? QString::fromUtf8(v) : QString();
}

} // namespace

Error::Error(const QString &message, const QString &sqlState)
    : std::runtime_error(message.toStdString()), m_sqlState(sqlState), m_message(message)
{
}

Error Error::severalStatements(int count)
{
    Error e(QStringLiteral("この SQL には %1 個の文があります。ほかの文で囲んで送れるのは 1 つの文だけのため、何も実行していません。")
                .arg(count),
            QStringLiteral("42601"));
    // SQLSTATE 42601 makes isSyntaxError() true here as well; only this flag tells the two apart.
    e.m_severalStatements = true;
    return e;
}

Error Error::fromResult(const PGresult *res, const QString &fallbackMessage)
{
    QString msg = res ? field(res, PG_DIAG_MESSAGE_PRIMARY) : QString();
    // The result's full message is the last resort, for when both its primary field and the
    // caller's text are blank.
    if (msg.isEmpty()) {
        msg = fallbackMessage.trimmed();
        if (msg.isEmpty() && res)
            msg = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    }
    QString state = res ? field(res, PG_DIAG_SQLSTATE) : QString();
    Error e(msg, state);
    if (res) {
        // The untranslated severity does not vary with the server's language; the localized one
        // steps in where it is not sent.
        e.m_severity = field(res, PG_DIAG_SEVERITY_NONLOCALIZED);
        if (e.m_severity.isEmpty())
            e.m_severity = field(res, PG_DIAG_SEVERITY);
        e.m_detail = field(res, PG_DIAG_MESSAGE_DETAIL);
        e.m_hint = field(res, PG_DIAG_MESSAGE_HINT);
        e.m_position = field(res, PG_DIAG_STATEMENT_POSITION).toInt();
        e.m_schema = field(res, PG_DIAG_SCHEMA_NAME);
        e.m_table = field(res, PG_DIAG_TABLE_NAME);
        e.m_column = field(res, PG_DIAG_COLUMN_NAME);
        e.m_constraint = field(res, PG_DIAG_CONSTRAINT_NAME);
    }
    // what() holds the full text so that the standard error display shows
    // detail and hint as well.
    static_cast<std::runtime_error &>(e) = std::runtime_error(e.fullText().toStdString());
    return e;
}

QString Error::fullText() const
{
    QString t = m_message;
    if (!m_detail.isEmpty())
        t += QLatin1Char('\n') + m_detail;
    if (!m_hint.isEmpty())
        t += QLatin1Char('\n') + m_hint;
    return t;
}

Error Error::emptyStatement()
{
    return Error(QString::fromUtf8(qxwords::EmptyCommandText), QStringLiteral("42601"));
}

} // namespace pg
