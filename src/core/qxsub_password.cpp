/*
 * Finds password literals by walking the lexer's tokens, so that quoting and comments are judged
 * by the lexer and not by text search. FindPasswordLiterals records positions, and
 * MaskPasswordLiterals uses them to overwrite the text.
 */
#include "qxsub_password.h"

#include "qxsub_sqllex.h"

namespace {

bool isLiteral(const pg::SqlTok &t)
{
    return t.kind == pg::SqlToken::String || t.kind == pg::SqlToken::DollarString;
}

bool isBlankOrComment(const pg::SqlTok &t)
{
    return t.kind == pg::SqlToken::Space || t.kind == pg::SqlToken::LineComment
        || t.kind == pg::SqlToken::BlockComment;
}

} // namespace

QVector<TPasswordLiteral> FindPasswordLiterals(QStringView text, bool standardConformingStrings)
{
    const QVector<pg::SqlTok> tokens = pg::sqlTokens(text, standardConformingStrings);
    QVector<TPasswordLiteral> found;
    for (int i = 0; i < tokens.size(); ++i) {
        const pg::SqlTok &word = tokens.at(i);
        if (word.kind != pg::SqlToken::Word
            || text.mid(word.pos, word.len).compare(QLatin1String("password"), Qt::CaseInsensitive) != 0)
            continue;
        int j = i + 1;
        while (j < tokens.size() && isBlankOrComment(tokens.at(j)))
            ++j;
        // PASSWORD NULL, for example, records nothing, and the scan goes on with the token after
        // the word.
        if (j >= tokens.size() || !isLiteral(tokens.at(j)))
            continue;
        found.push_back({tokens.at(j).pos, tokens.at(j).len});
        // '…' followed by blanks holding a line end and another '…' is one
        // literal to the server: the rest belongs to the password too.
        if (tokens.at(j).kind != pg::SqlToken::String)
            continue;
        // Each round looks for one more piece. A line comment counts as a line end because it runs
        // up to one; a block comment ends the search, although it is allowed between PASSWORD and
        // the first literal.
        for (;;) {
            int k = j + 1;
            bool lineEnd = false;
            while (k < tokens.size()
                   && (tokens.at(k).kind == pg::SqlToken::Space || tokens.at(k).kind == pg::SqlToken::LineComment)) {
                const QStringView gap = text.mid(tokens.at(k).pos, tokens.at(k).len);
                lineEnd = lineEnd || gap.contains(QLatin1Char('\n')) || gap.contains(QLatin1Char('\r'))
                    || tokens.at(k).kind == pg::SqlToken::LineComment;
                ++k;
            }
            // A continuation must open with a plain quote, so a piece such as E'…' is not taken.
            if (!lineEnd || k >= tokens.size() || tokens.at(k).kind != pg::SqlToken::String
                || text.at(tokens.at(k).pos) != QLatin1Char('\''))
                break;
            found.push_back({tokens.at(k).pos, tokens.at(k).len});
            j = k;
        }
        i = j;
    }
    return found;
}

QString MaskPasswordLiterals(const QString &text, bool standardConformingStrings)
{
    const QVector<TPasswordLiteral> found = FindPasswordLiterals(text, standardConformingStrings);
    QString out = text;
    // Works from the last literal to the first, because the mask is 10 characters long whatever it
    // replaces: masking a 5-character literal first would shift the later positions by 5.
    // Continued pieces are masked one by one.
    for (auto it = found.crbegin(); it != found.crend(); ++it)
        out.replace(it->pos, it->len, QStringLiteral("'********'"));
    return out;
}
