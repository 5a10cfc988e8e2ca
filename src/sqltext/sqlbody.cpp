/*
 * Finds the text of SQL and PL/pgSQL routine bodies held in string literals and maps places in the
 * script to places in that text. A script is split into statements, each statement's code tokens
 * are searched for a body literal, and the literal is unwrapped into code plus a table of source
 * positions. The lookups by position go through that table and then treat the code as a script in
 * turn, so a body nested in a body is reached by recursion. The same standard_conforming_strings
 * setting goes down through every depth.
 */
#include "sqltext/sqlbody.h"
#include "sqltext/texthelp.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Routine bodies

namespace pg {

namespace {

// The inside of a '...' literal as the server reads it, with where each of
// its characters begins in the text.
void undoQuotes(QStringView text, const SqlTok &t, QString &code, QVector<int> &at)
{
    const int end = t.bodyEnd();
    int i = t.bodyPos;
    // Adds exactly one position for each UTF-16 unit of code, so the two stay parallel. For 'a''b'
    // starting at 0 the code is a'b and the positions are 1, 2, 4 and, from the append after the
    // loop, 5.
    const auto put = [&](QChar c, int from) {
        code += c;
        at.append(from);
    };
    while (i < end) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') && i + 1 < end && text[i + 1] == QLatin1Char('\'')) {
            put(c, i);
            i += 2;
        } else if (t.backslashes && c == QLatin1Char('\\') && i + 1 < end) {
            const QChar e = text[i + 1];
            int j = i + 2;
            switch (e.unicode()) {
            case 'b': put(QChar(8), i); break;
            case 'f': put(QChar(12), i); break;
            case 'n': put(QChar(10), i); break;
            case 'r': put(QChar(13), i); break;
            case 't': put(QChar(9), i); break;
            case 'x': case 'u': case 'U': {
                // These are upper limits: reading stops at the first character that is no hex
                // digit or at the end of the body. Eight digits still fit the 32-bit value. A
                // value of 0x10000 or more goes in as one replacement character, because a
                // surrogate pair would need two entries in the position table.
                const int digits = e == QLatin1Char('x') ? 2 : e == QLatin1Char('u') ? 4 : 8;
                uint v = 0;
                int k = 0;
                while (k < digits && j < end && sqltext::hexDigitValue(text[j]) >= 0) {
                    v = v * 16 + uint(sqltext::hexDigitValue(text[j++]));
                    ++k;
                }
                if (k == 0)
                    put(e, i);   // "\x" alone stands for x
                else
                    put(v < 0x10000 ? QChar(char16_t(v)) : QChar(QChar::ReplacementCharacter), i);
                break;
            }
            default:
                // Up to three octal digits, the first already in e: \101 gives 65, "A". Three
                // digits can exceed a byte, so the value is cut to its low eight bits: \777 is 511
                // and becomes 255.
                if (e.unicode() >= '0' && e.unicode() <= '7') {
                    uint v = uint(e.unicode() - '0');
                    for (int k = 0; k < 2 && j < end && text[j].unicode() >= '0' && text[j].unicode() <= '7'; ++k)
                        v = v * 8 + uint(text[j++].unicode() - '0');
                    put(QChar(char16_t(v & 0xff)), i);
                } else {
                    put(e, i);
                }
            }
            i = j;
        } else {
            put(c, i);
            ++i;
        }
    }
    // The extra entry stands for the end of the body. It keeps the table from being empty even for
    // '' and lets a cursor just before the closing quote count as inside.
    at.append(end);
}

// A quoted name such as "do" is another token kind and never matches a key word.
bool isWordToken(QStringView text, const SqlTok &t, const char *word)
{
    return t.kind == SqlToken::Word && text.mid(t.pos, t.len).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The language a LANGUAGE clause names: a bare word as the server folds it
// (ASCII letters), a quoted name or a string as written.
QString languageName(QStringView text, const SqlTok &t)
{
    if (t.kind == SqlToken::Word) {
        QString s = text.mid(t.pos, t.len).toString();
        for (QChar &c : s)
            if (c.unicode() >= 'A' && c.unicode() <= 'Z')
                c = QChar(char16_t(c.unicode() + 32));
        return s;
    }
    // An empty result means the name could not be read plainly; isCodeLanguage then refuses it, so
    // the literal is not taken for code.
    if ((t.kind == SqlToken::QuotedName || t.kind == SqlToken::String) && t.closed && !t.backslashes
        && text[t.pos] != QLatin1Char('U') && text[t.pos] != QLatin1Char('u')) {
        const QChar q = t.kind == SqlToken::QuotedName ? QLatin1Char('"') : QLatin1Char('\'');
        return text.mid(t.bodyPos, t.bodyEnd() - t.bodyPos).toString().replace(QString(2, q), QString(q));
    }
    return QString();
}

// The comparison is exact because languageName has already folded bare words: LANGUAGE SQL
// matches, LANGUAGE "SQL" does not.
bool isCodeLanguage(const QString &language)
{
    return language == QLatin1String("plpgsql") || language == QLatin1String("sql");
}

// The code tokens (no blanks, no comments) from `from` to `to`.
QVector<SqlTok> codeTokens(QStringView text, int from, int to, bool scs)
{
    QVector<SqlTok> out;
    // The lexer gets the whole text and only starts at the given place, so token positions count
    // from the start of the text. That start must not lie inside a literal or comment.
    SqlLexer lex(text, scs, from);
    SqlTok t;
    while (lex.next(t) && t.pos < to)
        if (t.kind != SqlToken::Space && t.kind != SqlToken::LineComment && t.kind != SqlToken::BlockComment)
            out.append(t);
    return out;
}

// The literal of a routine body among a statement's code tokens, -1 when
// the statement makes no routine written in SQL or PL/pgSQL.
int routineBodyToken(QStringView text, const QVector<SqlTok> &toks)
{
    const auto word = [&](int i, const char *w) { return i < toks.size() && isWordToken(text, toks[i], w); };
    const auto literal = [&](int i) {
        return i < toks.size() && (toks[i].kind == SqlToken::String || toks[i].kind == SqlToken::DollarString);
    };
    // The first routine found decides the result; words before it are passed over. DO counts only
    // before LANGUAGE or a literal, which leaves out ON CONFLICT DO NOTHING and DO UPDATE.
    for (int i = 0; i < toks.size(); ++i) {
        int k = -1;   // the first token after the words that begin the routine
        bool isDo = false;
        if (word(i, "CREATE")) {
            int j = i + 1;
            if (word(j, "OR") && word(j + 1, "REPLACE"))
                j += 2;
            if (word(j, "FUNCTION") || word(j, "PROCEDURE"))
                k = j + 1;
        } else if (word(i, "DO") && (word(i + 1, "LANGUAGE") || literal(i + 1))) {
            k = i + 1;
            isDo = true;
        }
        if (k < 0)
            continue;
        // DO without a LANGUAGE clause means PL/pgSQL. A routine that names no language keeps the
        // empty string and gives -1.
        QString language = isDo ? QStringLiteral("plpgsql") : QString();
        int body = -1;
        // Tokens inside parentheses are skipped, so a parameter default such as DEFAULT 'x' or a
        // parameter called language is not taken for a clause.
        int depth = 0;
        for (int j = k; j < toks.size(); ++j) {
            const SqlTok &t = toks[j];
            if (t.kind == SqlToken::OpenParen) {
                ++depth;
            } else if (t.kind == SqlToken::CloseParen) {
                if (depth > 0)
                    --depth;
            } else if (depth > 0) {
                continue;
            } else if (word(j, "LANGUAGE") && j + 1 < toks.size()) {
                // The name is stepped over as well; otherwise the string in DO LANGUAGE 'plpgsql'
                // $$...$$ would be taken for the body.
                language = languageName(text, toks[j + 1]);
                ++j;
            } else if (body < 0 && ((isDo && literal(j)) || (!isDo && word(j, "AS") && literal(j + 1)))) {
                body = isDo ? j : j + 1;
                j = body;
                // A second string after the body (a C routine's symbol), or
                // one continuing it, makes it no body of code.
                const bool more = j + 1 < toks.size()
                                  && ((toks[j + 1].kind == SqlToken::Operator && text[toks[j + 1].pos] == QLatin1Char(','))
                                      || toks[j + 1].continues);
                // Literals beginning with U, B or X are refused, since undoQuotes does not decode
                // those forms. An E prefix passes, its escapes being undone there.
                const QChar p0 = text[toks[body].pos].toUpper();
                if (more || p0 == QLatin1Char('U') || p0 == QLatin1Char('B') || p0 == QLatin1Char('X'))
                    return -1;
            }
        }
        // Judged only after the whole scan, because LANGUAGE may stand before or after the body.
        return body >= 0 && isCodeLanguage(language) ? body : -1;
    }
    return -1;
}

// The innermost routine body around `pos`: its code and the place in it;
// false when `pos` stands in none.
bool innerBody(QStringView text, int pos, bool scs, QString &code, int &at)
{
    for (const SqlRoutineBody &b : sqlRoutineBodies(text, scs)) {
        // Both ends count as inside, the last entry being the end of the body.
        if (pos < b.at.first() || pos > b.at.last())
            continue;
        code = b.code;
        // Takes the first entry not below pos, so a place in the middle of an escape moves on to
        // the next character. With positions 1, 2, 4, 5, place 3 gives index 2. The index can
        // equal the length of the code.
        at = int(std::lower_bound(b.at.begin(), b.at.end(), pos) - b.at.begin());
        // The nested search reads code through a view, so its result needs a string of its own
        // until the call returns. The recursion ends because each body is shorter than the text
        // holding its quotes.
        QString inner;
        int innerAt = 0;
        if (innerBody(code, at, scs, inner, innerAt)) {
            code = inner;
            at = innerAt;
        }
        return true;
    }
    return false;
}

} // namespace

// Gives at most one body for each statement, and only those at this level; nested ones are found
// by calling it again on a body's code.
QVector<SqlRoutineBody> sqlRoutineBodies(QStringView text, bool standardConformingStrings)
{
    QVector<SqlRoutineBody> out;
    for (const SqlStatement &s : splitSqlStatements(text, standardConformingStrings)) {
        const QVector<SqlTok> toks = codeTokens(text, s.pos, s.pos + s.len, standardConformingStrings);
        const int k = routineBodyToken(text, toks);
        if (k < 0)
            continue;
        SqlRoutineBody b;
        b.literal = toks[k];
        if (b.literal.kind == SqlToken::DollarString) {
            b.code = text.mid(b.literal.bodyPos, b.literal.bodyEnd() - b.literal.bodyPos).toString();
            // Dollar-quoted text has no escapes, so the table is a plain shift with the end added:
            // $$ab$$ at 0 gives 2, 3, 4.
            for (int i = b.literal.bodyPos; i <= b.literal.bodyEnd(); ++i)
                b.at.append(i);
        } else {
            undoQuotes(text, b.literal, b.code, b.at);
        }
        out.append(b);
    }
    return out;
}

// Inside a body the token is that of the body's code, not the string literal that encloses it.
SqlToken sqlCodeTokenAt(QStringView text, int pos, bool standardConformingStrings)
{
    QString code;
    int at = 0;
    if (innerBody(text, pos, standardConformingStrings, code, at))
        return sqlTokenAt(code, at, standardConformingStrings);
    return sqlTokenAt(text, pos, standardConformingStrings);
}

// The place written to at, which must not be null, counts in the returned string and not in the
// text passed in, unless pos is in no body.
QString sqlCodeAround(QStringView text, int pos, int *at, bool standardConformingStrings)
{
    QString code;
    int inner = 0;
    if (innerBody(text, pos, standardConformingStrings, code, inner)) {
        *at = inner;
        return code;
    }
    *at = pos;
    return text.toString();
}

} // namespace pg
