/*
 * Turns the loader's choices into the text of COPY statements, as lists of lines for the caller to
 * join. OptionLines renders the options first, and its result is passed to a statement builder,
 * which puts those lines between the direction and the closing semicolon. There are two layouts:
 * tableStatement for a table named directly, in both directions, and UnloadQueryStatement for a
 * query in parentheses. A typed query goes through QueryLines beforehand. Nothing here talks to
 * the server or keeps state.
 */
#include "datatools/loader/copysql.h"

#include "sqltext/sqllex.h"
#include "core/sql/qxsub_text.h"

#include <QRegularExpression>

namespace loader {

namespace {

QString tableName(const QString &schema, const QString &table)
{
    // Both parts are quoted separately, so a dot inside a name stays part of that name.
    return sqltext::quoteCatalogIdent(schema, sqltext::NameCase::Quoted) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(table, sqltext::NameCase::Quoted);
}

QString columnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << sqltext::quoteCatalogIdent(c, sqltext::NameCase::Quoted);
    return quoted.join(QLatin1Char(','));
}

} // namespace

QStringList OptionLines(const TCopyOptions &o, bool unload, bool query, int dbVer, int serverVersion)
{
    QStringList lines;
    if (o.Format == cfCSV)
        lines << QStringLiteral("CSV");
    else if (o.Format == cfBinary)
        lines << QStringLiteral("BINARY");
    if (dbVer >= 90100 && !o.Encoding.isEmpty())
        lines << QStringLiteral("ENCODING ") + QuoteLiteral(o.Encoding);
    // A field left blank writes no option, so the server's default for the format applies; binary
    // takes no delimiter at all.
    if (!TrimSpace(o.Delimiter).isEmpty() && o.Format != cfBinary)
        lines << QStringLiteral("DELIMITER ") + QuoteLiteral(o.Delimiter);
    if (!TrimSpace(o.Null).isEmpty())
        lines << QStringLiteral("NULL ") + QuoteLiteral(o.Null);
    // Tables have had no OIDs since release 12, which refuses the option.
    if (o.Oids && !(unload && query) && serverVersion > 0 && serverVersion < 120000)
        lines << QStringLiteral("OIDS");
    // Values left over in the CSV fields are ignored for the other formats.
    if (o.Format == cfCSV) {
        if (o.Header)
            lines << QStringLiteral("HEADER");
        if (!TrimSpace(o.Quote).isEmpty())
            lines << QStringLiteral("QUOTE ") + QuoteLiteral(o.Quote);
        if (!TrimSpace(o.Escape).isEmpty())
            lines << QStringLiteral("ESCAPE ") + QuoteLiteral(o.Escape);
        if (unload && o.ForceQuote)
            lines << QStringLiteral("FORCE QUOTE *");
        if (!unload && o.ForceNotNull && !o.NotNullColumns.isEmpty())
            lines << QStringLiteral("FORCE NOT NULL ") + columnList(o.NotNullColumns);
    }
    return lines;
}

QString CompleteFolder(const QString &folder, bool linuxServer, int dbVer)
{
    QString d = folder;
    const QChar last = d.isEmpty() ? QChar() : d.at(d.size() - 1);
    if (linuxServer) {
        if (last != QLatin1Char('/'))
            d = TrimSpace(d) + QLatin1Char('/');
    } else if (dbVer >= 90100) {
        if (last != QLatin1Char('\\') && last != QLatin1Char('/'))
            d = TrimSpace(d) + QLatin1Char('\\');
    } else if (last != QLatin1Char('\\') && last != QLatin1Char('/')) {
        d = TrimSpace(d) + QLatin1Char('\\');
    }
    if (dbVer < 90100)
        d.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return d;
}

QString UnloadFileName(const QString &folder, const QString &schema, const QString &table)
{
    return folder + RemoveFileNameChars(schema + QLatin1Char('.') + table + QStringLiteral(".dat"));
}

namespace {

QStringList tableStatement(const QString &schema, const QString &table, const QStringList &columns,
                           const QString &direction, const QStringList &options)
{
    QString head = QStringLiteral("COPY ") + tableName(schema, table);
    // Without columns no parentheses are written, and COPY then takes the table's columns in their
    // own order.
    if (!columns.isEmpty())
        head += QLatin1Char('(') + columnList(columns) + QLatin1Char(')');
    QStringList lines{head, direction};
    lines << options << QStringLiteral(";");
    return lines;
}

} // namespace

QStringList UnloadStatement(const QString &schema, const QString &table, const QStringList &columns,
                            const QStringList &options)
{
    return tableStatement(schema, table, columns, QStringLiteral("TO STDOUT"), options);
}

QStringList UnloadSelectStatement(const QString &schema, const QString &table, const QStringList &columns,
                                  const QStringList &options)
{
    const QString list = columns.isEmpty() ? QStringLiteral("*") : columnList(columns);
    // The options must come from OptionLines with query set, which leaves out OIDS.
    return UnloadQueryStatement({QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + tableName(schema, table)},
                                options);
}

QStringList UnloadQueryStatement(const QStringList &query, const QStringList &options)
{
    // The closing parenthesis gets a line of its own, so a line comment ending the query cannot
    // swallow it.
    QStringList lines{QStringLiteral("COPY (")};
    lines << query << QStringLiteral(")") << QStringLiteral("TO STDOUT");
    lines << options << QStringLiteral(";");
    return lines;
}

QStringList LoadStatement(const QString &schema, const QString &table, const QStringList &columns,
                          const QStringList &options)
{
    return tableStatement(schema, table, columns, QStringLiteral("FROM STDIN"), options);
}

QStringList QueryLines(const QString &text, bool standardConformingStrings)
{
    QString query = text;
    const QVector<pg::SqlTok> tokens = pg::sqlTokens(query, standardConformingStrings);
    // Walks back from the end to the last token that is code. For SELECT 1; -- x that is the
    // semicolon, which leaves SELECT 1 -- x; a second semicolon before it would stay.
    for (auto it = tokens.crbegin(); it != tokens.crend(); ++it) {
        if (it->kind == pg::SqlToken::Space || it->kind == pg::SqlToken::LineComment
            || it->kind == pg::SqlToken::BlockComment)
            continue;
        if (it->kind == pg::SqlToken::Semicolon)
            query.remove(it->pos, it->len);
        break;
    }
    // The pair \r\n is tried first so that it counts as one break rather than two.
    QStringList lines = query.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!lines.isEmpty() && TrimSpace(lines.last()).isEmpty())
        lines.removeLast();
    return lines;
}

bool IsSingleByte(const QString &s)
{
    return s.size() == 1 && s.toLocal8Bit().size() == 1;
}

} // namespace loader
