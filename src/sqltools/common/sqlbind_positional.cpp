/*
 * Rewrites $1, $2 and so on as named markers, in passes over one token list: the words are
 * gathered, a stem free of clashes is chosen, then the tokens are copied with the parameters
 * replaced.
 */
#include "sqltools/common/sqlbind.h"

#include "sqltext/sqllex.h"

#include <QSet>

namespace sqlbind {

QString NamePositionalParameters(const QString &sql)
{
    const QVector<pg::SqlTok> toks = pg::sqlTokens(sql);
    QSet<QString> words;
    bool any = false;
    for (const pg::SqlTok &t : toks) {
        if (t.kind == pg::SqlToken::Word)
            words.insert(sql.mid(t.pos, t.len).toLower());
        any = any || t.kind == pg::SqlToken::Param;
    }
    if (!any)
        return sql;
    // A stem none of whose names the statement already uses as a word.
    QString stem = QStringLiteral("p");
    // With $1 and a column p1, "p" and "1" make a known word, so the stem grows to "p_" and the
    // marker becomes ":p_1". The stem is in lower case, like the gathered words.
    auto clashes = [&](const QString &s) {
        for (const pg::SqlTok &t : toks)
            if (t.kind == pg::SqlToken::Param && words.contains(s + sql.mid(t.pos + 1, t.len - 1)))
                return true;
        return false;
    };
    while (clashes(stem))
        stem += QLatin1Char('_');
    QString out;
    out.reserve(sql.size() + 8);
    for (const pg::SqlTok &t : toks) {
        if (t.kind != pg::SqlToken::Param) {
            out += QStringView(sql).mid(t.pos, t.len);
            continue;
        }
        // "[$1:$2]" must not turn into a cast.
        if (out.endsWith(QLatin1Char(':')))
            out += QLatin1Char(' ');
        out += QLatin1Char(':') + stem + sql.mid(t.pos + 1, t.len - 1);
    }
    return out;
}

} // namespace sqlbind
