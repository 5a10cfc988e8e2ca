/*
 * Rewrites named parameters as numbered ones, maps the server's error positions back to the text
 * as written, and classifies statements by their leading keywords. The translation records an edit
 * for each replacement, and the position mapping walks those edits in text order to undo the
 * change in length. The classifiers all read through leadingKeywords, which stops at the first
 * token that is no word, so they judge a text by its first statement alone.
 */
#include "platform/pg/pgparams.h"

#include "sqltext/sqllex.h"

#include <QHash>

namespace pg {

ParsedSql translateNamedParams(const QString &sql)
{
    // The shared lexer tells code from literals, quoted names, dollar bodies
    // and comments; a ":" token directly followed by a name is a parameter
    // ("::" is a cast token of its own).
    ParsedSql out;
    QHash<QString, int> numbers;
    out.text.reserve(sql.size());
    const QVector<SqlTok> toks = sqlTokens(sql);
    for (int t = 0; t < toks.size(); ++t) {
        const SqlTok &tok = toks.at(t);
        if (tok.kind == SqlToken::Operator && tok.len == 1 && sql.at(tok.pos) == QLatin1Char(':')
            && t + 1 < toks.size() && toks.at(t + 1).kind == SqlToken::Word && toks.at(t + 1).pos == tok.end()) {
            const SqlTok &word = toks.at(t + 1);
            const QString name = sql.mid(word.pos, word.len);
            const QString key = name.toUpper();
            // 0 means a name not seen yet, since numbers start at 1. The list keeps the spelling
            // of the first appearance; the upper-case key makes :ab and :AB share $1.
            int num = numbers.value(key, 0);
            if (num == 0) {
                out.names << name;
                num = int(out.names.size());
                numbers.insert(key, num);
            }
            const QString placeholder = QLatin1Char('$') + QString::number(num);
            // Recorded before the placeholder is appended, while the size of the output is still
            // the index where "$n" will start.
            out.edits.append({int(out.text.size()), int(placeholder.size()), tok.pos, word.end() - tok.pos});
            out.text += placeholder;
            // The name was consumed together with its colon; without this step it would be copied
            // after the placeholder.
            ++t;
            continue;
        }
        out.text += QStringView(sql).mid(tok.pos, tok.len);
    }
    return out;
}

// For "SELECT :ab, :AB" the server gets "SELECT $1, $1". Its position 10, the comma, is index 9:
// past the first edit, which adds a shift of 3 - 2 = 1, so the result is 9 + 1 + 1 = 11. Position
// 12 falls on the second "$1" and gives 13, the colon of :AB.
int originalPosition(const ParsedSql &parsed, int serverPosition)
{
    if (serverPosition <= 0)
        return 0;
    // From characters to a QString index: a character outside the BMP takes
    // two UTF-16 units.
    const QString &t = parsed.text;
    int index = 0;
    // A position beyond the text stops at its end, so the index never runs past it.
    for (int chars = 1; chars < serverPosition && index < t.size(); ++chars)
        index += (t.at(index).isHighSurrogate() && index + 1 < t.size()) ? 2 : 1;
    int shift = 0;
    for (const ParsedSql::Edit &e : parsed.edits) {
        if (index < e.textPos)
            break;
        if (index < e.textPos + e.textLen)
            return e.sqlPos + 1;
        shift += e.sqlLen - e.textLen;
    }
    return index + shift + 1;
}

QStringList leadingKeywords(const QString &sql, int count)
{
    QStringList out;
    SqlLexer lex(sql);
    SqlTok tok;
    while (out.size() < count && lex.next(tok)) {
        // Opening parentheses are skipped only before the first word: "(SELECT 1)" gives SELECT,
        // while "VALUES (1)" ends at the parenthesis with VALUES alone.
        if (tok.kind == SqlToken::Space || tok.kind == SqlToken::LineComment
            || tok.kind == SqlToken::BlockComment || (out.isEmpty() && tok.kind == SqlToken::OpenParen))
            continue;
        if (tok.kind != SqlToken::Word)
            break;   // not a keyword: the words so far are all there is
        out << sql.mid(tok.pos, tok.len).toUpper();
    }
    return out;
}

QString firstKeyword(const QString &sql)
{
    // Without a leading keyword this is an empty string, which matches none of the words it is
    // compared with.
    return leadingKeywords(sql, 1).value(0);
}

bool looksLikeQuery(const QString &sql)
{
    static const QStringList kw = {QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                   QStringLiteral("VALUES"), QStringLiteral("TABLE"),
                                   QStringLiteral("SHOW"), QStringLiteral("EXPLAIN"),
                                   QStringLiteral("FETCH")};
    return kw.contains(firstKeyword(sql));
}

bool isTransactionControl(const QString &sql)
{
    const QStringList kw = leadingKeywords(sql, 3);
    const QString k0 = kw.value(0), k1 = kw.value(1), k2 = kw.value(2);
    if (k0 == QLatin1String("BEGIN") || k0 == QLatin1String("START") || k0 == QLatin1String("COMMIT")
        || k0 == QLatin1String("END") || k0 == QLatin1String("ABORT"))
        return true;
    if (k0 == QLatin1String("ROLLBACK")) {
        // ROLLBACK [WORK | TRANSACTION] TO [SAVEPOINT] works inside the block.
        const bool noise = k1 == QLatin1String("WORK") || k1 == QLatin1String("TRANSACTION");
        // "ROLLBACK TO a" and "ROLLBACK WORK TO a" both find TO here and give false; a plain
        // ROLLBACK compares an empty word and gives true, as does ROLLBACK PREPARED.
        return (noise ? k2 : k1) != QLatin1String("TO");
    }
    // PREPARE name AS ... is an ordinary statement; PREPARE TRANSACTION ends the block.
    return k0 == QLatin1String("PREPARE") && k1 == QLatin1String("TRANSACTION");
}

bool needsNoSubtransaction(const QString &sql)
{
    if (isTransactionControl(sql))
        return true;
    const QStringList kw = leadingKeywords(sql, 3);
    if (kw.value(0) != QLatin1String("SET"))
        return false;
    QString k1 = kw.value(1);
    if (k1 == QLatin1String("TRANSACTION"))
        return true;
    if (k1 == QLatin1String("SESSION") && kw.value(2) == QLatin1String("CHARACTERISTICS"))
        return true;
    // The settings behind SET TRANSACTION refuse a subtransaction just the same.
    if (k1 == QLatin1String("SESSION") || k1 == QLatin1String("LOCAL"))
        k1 = kw.value(2);
    // "SET LOCAL transaction_read_only = on" is caught here because the scope word has been
    // stepped over.
    return k1 == QLatin1String("TRANSACTION_ISOLATION") || k1 == QLatin1String("TRANSACTION_READ_ONLY")
        || k1 == QLatin1String("TRANSACTION_DEFERRABLE");
}

bool endsBlockByCommit(const QString &sql)
{
    const QStringList kw = leadingKeywords(sql, 2);
    const QString k0 = kw.value(0), k1 = kw.value(1);
    // COMMIT PREPARED finishes a transaction prepared earlier, not the block the session is in.
    if (k0 == QLatin1String("COMMIT") || k0 == QLatin1String("END"))
        return k1 != QLatin1String("PREPARED");
    return k0 == QLatin1String("PREPARE") && k1 == QLatin1String("TRANSACTION");
}

} // namespace pg
