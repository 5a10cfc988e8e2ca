/*
 * Builds the SQL text sent for a user's query by locating its real code first and then cutting or
 * appending text around it. SqlCodeMask is the base: it blanks literals, quoted names and comments
 * but keeps the length, so an index found in the mask is valid in the original text. Searches for
 * a closing semicolon or a top-level clause run on that mask, while edits are made on the user's
 * own text. BuildOpenSQL strips the semicolon before it appends or wraps, since a clause after it
 * would fall outside the statement.
 */
#include "rdata_sql.h"

#include "grid/qxdbgrid_model.h"
#include "pgparams.h"

#include <QRegularExpression>

namespace qxdata {

namespace {

// PostgreSQL accepts non-ASCII characters in unquoted names, so everything from 0x80 up counts as
// a letter.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}
bool isIdentChar(QChar c)
{
    return isIdentStart(c) || c.isDigit() || c == QLatin1Char('$');
}

} // namespace

QString SqlCodeMask(const QString &sql)
{
    QString out = sql;
    const int n = sql.size();
    // Line breaks survive, so the mask keeps the line structure. The bound on n matters because a
    // backslash as the last character moves the caller's index one past the end.
    auto blank = [&](int from, int to) {   // [from, to)
        for (int k = from; k < to && k < n; ++k)
            if (out[k] != QLatin1Char('\n') && out[k] != QLatin1Char('\r'))
                out[k] = QLatin1Char(' ');
    };
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            int j = i;
            while (j < n && sql[j] != QLatin1Char('\n'))
                ++j;
            blank(i, j);
            i = j;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // Block comments nest.
            int depth = 0, j = i;
            while (j < n) {
                if (sql[j] == QLatin1Char('/') && j + 1 < n && sql[j + 1] == QLatin1Char('*')) {
                    ++depth;
                    j += 2;
                } else if (sql[j] == QLatin1Char('*') && j + 1 < n && sql[j + 1] == QLatin1Char('/')) {
                    j += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++j;
                }
            }
            blank(i, j);
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // E'...' takes backslash escapes; '' and "" are the quote itself.
            const bool escapes = c == QLatin1Char('\'') && i > 0
                && (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e'))
                && (i < 2 || !isIdentChar(sql[i - 2]));
            // An unterminated quote runs to the end of the text, so the whole rest is blanked.
            int j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == QLatin1Char('\\')) {
                    j += 2;
                    continue;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            blank(i, j);
            i = j;
        } else if (c == QLatin1Char('$') && (i == 0 || !isIdentChar(sql[i - 1]))
                   && (next == QLatin1Char('$') || (!next.isNull() && isIdentStart(next)))) {
            // $tag$ ... $tag$; "$1" is a parameter, not a quote.
            int j = i + 1;
            // isIdentChar accepts "$" too, so the tag's closing "$" needs its own test. For "$$"
            // the loop stops at once and the tag is empty.
            while (j < n && sql[j] != QLatin1Char('$') && isIdentChar(sql[j]))
                ++j;
            if (j < n && sql[j] == QLatin1Char('$')) {
                const QString tag = sql.mid(i, j - i + 1);
                // The search starts behind the opening tag so that it cannot match itself. It is
                // case-sensitive: $a$ is not closed by $A$.
                const int end = sql.indexOf(tag, j + 1);
                const int stop = end < 0 ? n : end + tag.size();
                blank(i, stop);
                i = stop;
            } else {
                i = j;
            }
        } else if (isIdentStart(c)) {
            // Taking the whole name at once keeps a "$" inside it, as in a$b$c, from being read as
            // the start of a dollar quote.
            while (i < n && isIdentChar(sql[i]))
                ++i;
        } else {
            ++i;
        }
    }
    return out;
}

QString RemoveEndingSemicolon(const QString &sql)
{
    const QString mask = SqlCodeMask(sql);
    // Trailing comments are blanks in the mask, so "SELECT 1; -- x" still finds its semicolon at
    // index 8.
    int i = mask.size() - 1;
    while (i >= 0 && mask[i].isSpace())
        --i;
    if (i < 0 || mask[i] != QLatin1Char(';'))
        return sql;
    // What followed the ";" was blanks and comments: a comment may stay, but
    // on its own line it is harmless only when the text goes on on a new line,
    // which the callers take care of.
    return sql.left(i) + sql.mid(i + 1);
}

namespace {

// The text of the code at parenthesis depth 0 (deeper code blanked).
QString topLevel(const QString &mask)
{
    QString out = mask;
    int depth = 0;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == QLatin1Char('(')) {
            ++depth;
            out[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char(')')) {
            // A stray ")" must not push the depth below zero, or the next "(" would only bring it
            // back to 0 and its content would count as top level.
            if (depth > 0)
                --depth;
            out[i] = QLatin1Char(' ');
        } else if (depth > 0) {
            out[i] = QLatin1Char(' ');
        }
    }
    return out;
}

// Without the break, a line comment ending the query would swallow whatever is appended next.
QString withLineEnd(const QString &text)
{
    if (text.endsWith(QLatin1Char('\n')))
        return text;
    return text + QStringLiteral("\r\n");
}

} // namespace

bool HasTopLevelOrderOrLimit(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("\\b(ORDER\\s+BY|LIMIT|OFFSET|FETCH|FOR\\s+(UPDATE|SHARE|NO\\s+KEY|KEY))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // A LIMIT inside a subquery is blanked by topLevel and does not count. A comment between ORDER
    // and BY is only blanks here, so the pair still matches.
    return re.match(topLevel(SqlCodeMask(sql))).hasMatch();
}

bool IsSortableQuery(const QString &sql)
{
    const QString mask = SqlCodeMask(sql).trimmed();
    if (mask.startsWith(QLatin1Char('(')))
        return true;
    const QString kw = pg::firstKeyword(sql);
    return kw == QLatin1String("SELECT") || kw == QLatin1String("WITH") || kw == QLatin1String("VALUES")
        || kw == QLatin1String("TABLE");
}

// With sort "2", desc and limit "100", "SELECT a, b FROM t LIMIT 5;" becomes SELECT * FROM (SELECT
// a, b FROM t LIMIT 5) AS t ORDER BY 2 DESC LIMIT 100, apart from line breaks. At most the 5 inner
// rows are sorted.
QString BuildOpenSQL(const QString &sql, const QString &sort, bool desc, const QString &limit)
{
    if ((sort.isEmpty() && limit.isEmpty()) || !IsSortableQuery(sql))
        return sql;
    QString text = RemoveEndingSemicolon(sql);
    // A query with its own order or limit keeps them inside; the sort and the
    // limit act on its result.
    if (HasTopLevelOrderOrLimit(text))
        text = QStringLiteral("SELECT * FROM (\r\n") + withLineEnd(text) + QStringLiteral(") AS t\r\n");
    else
        text = withLineEnd(text);
    if (!sort.isEmpty())
        text += QStringLiteral(" ORDER BY ") + sort + (desc ? QStringLiteral(" DESC") : QString())
            + QStringLiteral("\r\n");
    if (!limit.isEmpty())
        text += QStringLiteral("LIMIT ") + limit + QStringLiteral("\r\n");
    return text;
}

// A LIMIT in the query stays inside the subquery, so the aggregate covers only the rows it lets
// through. func goes in unquoted and must be a plain function name.
QString AggregateSQL(const QString &func, const QString &fieldName, const QString &sql)
{
    // The subquery needs its alias on servers before 16; the line break keeps
    // a closing line comment of the query from swallowing the parenthesis.
    return QStringLiteral("SELECT ") + func + QLatin1Char('(') + QuoteExactIdent(fieldName)
        + QStringLiteral(") FROM (") + withLineEnd(RemoveEndingSemicolon(sql).trimmed())
        + QStringLiteral(") AS t");
}

} // namespace qxdata
