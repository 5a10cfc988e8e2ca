#include "ddl/userquery.h"

#include "platform/pg/pgparams.h"
#include "sqltext/sqllex.h"

#include <QRegularExpression>
#include <QStringList>

namespace ddl {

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
            if (depth > 0)
                --depth;
            out[i] = QLatin1Char(' ');
        } else if (depth > 0) {
            out[i] = QLatin1Char(' ');
        }
    }
    return out;
}

QString withLineEnd(const QString &text)
{
    if (text.endsWith(QLatin1Char('\n')))
        return text;
    return text + QStringLiteral("\r\n");
}

// "SELECT <what> FROM (<query>) AS t". The subquery needs its alias on
// servers before 16; the line break keeps a closing line comment of the
// query from swallowing the parenthesis.
QString overQuery(const QString &what, const QString &sql)
{
    return QStringLiteral("SELECT ") + what + QStringLiteral(" FROM (")
        + withLineEnd(removeEndingSemicolon(sql).trimmed()) + QStringLiteral(") AS t");
}

} // namespace

QString removeEndingSemicolon(const QString &sql)
{
    // Every ";" after the statement's last code goes ("SELECT 1;;" holds an
    // empty statement the server skips); comments between them stay.
    const QVector<pg::SqlTok> toks = pg::sqlTokens(sql);
    int t = toks.size() - 1;
    QVector<int> drop;
    for (; t >= 0; --t) {
        const pg::SqlToken k = toks.at(t).kind;
        if (k == pg::SqlToken::Semicolon)
            drop.prepend(toks.at(t).pos);
        else if (k != pg::SqlToken::Space && k != pg::SqlToken::LineComment && k != pg::SqlToken::BlockComment)
            break;
    }
    if (drop.isEmpty())
        return sql;
    QString out = sql;
    for (int k = drop.size() - 1; k >= 0; --k)
        out.remove(drop.at(k), 1);
    return out;
}

bool hasTopLevelOrderOrLimit(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("\\b(ORDER\\s+BY|LIMIT|OFFSET|FETCH|FOR\\s+(UPDATE|SHARE|NO\\s+KEY|KEY))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(topLevel(pg::sqlCodeMask(sql))).hasMatch();
}

bool isDataModifyingQuery(const QString &sql)
{
    // A data-modifying statement stands first in a parenthesis (a WITH
    // member) or, as the main statement of a WITH, right after the ")" of
    // its last member. "FOR UPDATE" follows FOR (or KEY), never a ")".
    static const QStringList verbs = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                      QStringLiteral("DELETE"), QStringLiteral("MERGE")};
    const QVector<pg::SqlTok> toks = pg::sqlTokens(sql);
    pg::SqlToken prev = pg::SqlToken::Space;
    int depth = 0;
    bool first = true;
    for (const pg::SqlTok &t : toks) {
        if (t.kind == pg::SqlToken::Space || t.kind == pg::SqlToken::LineComment
            || t.kind == pg::SqlToken::BlockComment)
            continue;
        if (t.kind == pg::SqlToken::Word && verbs.contains(sql.mid(t.pos, t.len).toUpper())
            && (first || prev == pg::SqlToken::OpenParen || (depth == 0 && prev == pg::SqlToken::CloseParen)))
            return true;
        // SELECT ... INTO creates a table and fills it (INTO is reserved, so
        // as a bare word it is never a name).
        if (t.kind == pg::SqlToken::Word && sql.mid(t.pos, t.len).compare(QLatin1String("INTO"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.kind == pg::SqlToken::OpenParen)
            ++depth;
        else if (t.kind == pg::SqlToken::CloseParen && depth > 0)
            --depth;
        prev = t.kind;
        first = false;
    }
    return false;
}

bool isSortableQuery(const QString &sql)
{
    if (isDataModifyingQuery(sql))
        return false;
    const QString mask = pg::sqlCodeMask(sql).trimmed();
    if (mask.startsWith(QLatin1Char('(')))
        return true;
    const QString kw = pg::firstKeyword(sql);
    return kw == QLatin1String("SELECT") || kw == QLatin1String("WITH") || kw == QLatin1String("VALUES")
        || kw == QLatin1String("TABLE");
}

QString orderedQuerySQL(const QString &sql, const QString &sort, bool desc, const QString &limit)
{
    if ((sort.isEmpty() && limit.isEmpty()) || !isSortableQuery(sql))
        return sql;
    QString text = removeEndingSemicolon(sql);
    // A query with its own order or limit keeps them inside; the sort and the
    // limit act on its result.
    if (hasTopLevelOrderOrLimit(text))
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

QString aggregateOverQuerySQL(const QString &func, const QString &column, const QString &sql,
                              sqltext::NameCase nameCase)
{
    return overQuery(func + QLatin1Char('(') + sqltext::quoteCatalogIdent(column, nameCase) + QLatin1Char(')'), sql);
}

QString countOverQuerySQL(const QString &sql)
{
    return overQuery(QStringLiteral("count(*)"), sql);
}

QString explainSQL(Explain kind, const QString &statement)
{
    switch (kind) {
    case Explain::Text:
        return QStringLiteral("EXPLAIN (FORMAT TEXT) ") + statement;
    case Explain::VerboseJson:
        return QStringLiteral("EXPLAIN (VERBOSE, FORMAT JSON) ") + statement;
    case Explain::Analyze:
        break;
    }
    return QStringLiteral("EXPLAIN ANALYZE ") + statement;
}

} // namespace ddl
