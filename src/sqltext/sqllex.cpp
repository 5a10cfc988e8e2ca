#include "sqltext/sqllex.h"

namespace pg {

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}

bool isOpChar(QChar c)
{
    switch (c.unicode()) {
    case '~': case '!': case '@': case '#': case '^': case '&': case '|': case '`': case '?':
    case '+': case '-': case '*': case '/': case '%': case '<': case '>': case '=':
        return true;
    default:
        return false;
    }
}

} // namespace

bool sqlIdentStart(QChar c)
{
    return isAsciiLetter(c) || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool sqlTagCont(QChar c)
{
    return sqlIdentStart(c) || isDigit(c);
}

bool sqlIdentCont(QChar c)
{
    return sqlTagCont(c) || c == QLatin1Char('$');
}

int SqlTok::bodyEnd() const
{
    switch (kind) {
    case SqlToken::String:
    case SqlToken::QuotedName:
        return closed ? end() - 1 : end();
    case SqlToken::DollarString:
        return closed ? end() - int(tag.size()) : end();
    default:
        return end();
    }
}

SqlLexer::SqlLexer(QStringView text, bool standardConformingStrings, int from)
    : m_text(text), m_scs(standardConformingStrings), m_pos(qBound(0, from, int(text.size())))
{
}

bool SqlLexer::next(SqlTok &tok)
{
    const QStringView s = m_text;
    const int n = int(s.size());
    int i = m_pos;
    if (i >= n)
        return false;
    auto at = [&](int k) { return k < n ? s[k] : QChar(); };
    tok = SqlTok();
    tok.pos = i;

    // A quoted run from `open` (the opening quote); `quote` doubled stays
    // inside when `doubling`, a backslash escapes the next character when `bs`.
    auto quoted = [&](SqlToken kind, int open, QChar quote, bool bs, bool doubling = true) {
        tok.kind = kind;
        tok.backslashes = bs;
        tok.bodyPos = open + 1;
        int j = open + 1;
        tok.closed = false;
        while (j < n) {
            const QChar c = s[j];
            if (bs && c == QLatin1Char('\\')) {
                j += 2;
                continue;
            }
            if (c == quote) {
                if (doubling && at(j + 1) == quote) {
                    j += 2;
                    continue;
                }
                ++j;
                tok.closed = true;
                break;
            }
            ++j;
        }
        return qMin(j, n);
    };

    const QChar c = s[i];
    const QChar c1 = at(i + 1);
    int end = i + 1;
    // Name characters right behind a number or a parameter make one token
    // with it that the server refuses ("1e'a'", "$1x'b'"): the letter is no
    // prefix of a literal there.
    const bool prefixed = !(m_lastEnd == i && (m_last == SqlToken::Number || m_last == SqlToken::Param));
    if (isSpace(c)) {
        tok.kind = SqlToken::Space;
        while (end < n && isSpace(s[end]))
            ++end;
    } else if (c == QLatin1Char('-') && c1 == QLatin1Char('-')) {
        tok.kind = SqlToken::LineComment;
        end = i + 2;
        while (end < n && s[end] != QLatin1Char('\n') && s[end] != QLatin1Char('\r'))
            ++end;
    } else if (c == QLatin1Char('/') && c1 == QLatin1Char('*')) {
        tok.kind = SqlToken::BlockComment;
        int depth = 1;
        end = i + 2;
        while (end < n && depth > 0) {
            if (s[end] == QLatin1Char('/') && at(end + 1) == QLatin1Char('*')) {
                ++depth;
                end += 2;
            } else if (s[end] == QLatin1Char('*') && at(end + 1) == QLatin1Char('/')) {
                --depth;
                end += 2;
            } else {
                ++end;
            }
        }
        end = qMin(end, n);
        tok.closed = depth == 0;
    } else if (c == QLatin1Char('\'') && m_open != Open::None && m_openLineEnd) {
        // a string continuing the one before: read as that one is
        end = quoted(SqlToken::String, i, c, m_openBackslashes, m_open == Open::Quoted);
        tok.continues = true;
    } else if (c == QLatin1Char('\'')) {
        end = quoted(SqlToken::String, i, c, !m_scs);
    } else if (prefixed && (c == QLatin1Char('E') || c == QLatin1Char('e')) && c1 == QLatin1Char('\'')) {
        end = quoted(SqlToken::String, i + 1, c1, true);
    } else if (prefixed && (c == QLatin1Char('N') || c == QLatin1Char('n')) && c1 == QLatin1Char('\'')) {
        end = quoted(SqlToken::String, i + 1, c1, !m_scs);
    } else if (prefixed && (c == QLatin1Char('B') || c == QLatin1Char('b') || c == QLatin1Char('X') || c == QLatin1Char('x'))
               && c1 == QLatin1Char('\'')) {
        // a bit string ends at its first quote: B'01''10' is two literals
        end = quoted(SqlToken::String, i + 1, c1, false, false);
    } else if (prefixed && (c == QLatin1Char('U') || c == QLatin1Char('u')) && c1 == QLatin1Char('&')
               && (at(i + 2) == QLatin1Char('\'') || at(i + 2) == QLatin1Char('"'))) {
        const QChar q = at(i + 2);
        end = quoted(q == QLatin1Char('"') ? SqlToken::QuotedName : SqlToken::String, i + 2, q, false);
    } else if (c == QLatin1Char('"')) {
        end = quoted(SqlToken::QuotedName, i, c, false);
    } else if (sqlIdentStart(c)) {
        tok.kind = SqlToken::Word;
        while (end < n && sqlIdentCont(s[end]))
            ++end;
    } else if (c == QLatin1Char('$')) {
        int j = i + 1;
        if (j < n && isDigit(s[j])) {
            tok.kind = SqlToken::Param;
            while (j < n && isDigit(s[j]))
                ++j;
            end = j;
        } else {
            if (j < n && sqlIdentStart(s[j]))
                while (j < n && sqlTagCont(s[j]))
                    ++j;
            if (j < n && s[j] == QLatin1Char('$')) {
                tok.kind = SqlToken::DollarString;
                tok.tag = s.mid(i, j - i + 1).toString();
                tok.bodyPos = j + 1;
                const qsizetype close = s.indexOf(QStringView(tok.tag), j + 1);
                tok.closed = close >= 0;
                end = close >= 0 ? int(close) + int(tok.tag.size()) : n;
            } else {
                // A lone "$" (or "$name" without its closing "$"): the
                // server refuses it; it stays a character of its own.
                tok.kind = SqlToken::Operator;
            }
        }
    } else if (isDigit(c) || (c == QLatin1Char('.') && isDigit(c1))) {
        tok.kind = SqlToken::Number;
        int j = i;
        while (j < n && isDigit(s[j]))
            ++j;
        // "1..2" is a number and "..", as in a PL/pgSQL range.
        if (j < n && s[j] == QLatin1Char('.') && at(j + 1) != QLatin1Char('.')) {
            ++j;
            while (j < n && isDigit(s[j]))
                ++j;
        }
        if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
            int k = j + 1;
            const bool sign = k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'));
            if (sign)
                ++k;
            if (k < n && isDigit(s[k])) {
                while (k < n && isDigit(s[k]))
                    ++k;
                // The server refuses "1e5$a$" as one token: 1 followed by
                // the name e5$a$. Read as the number and the name, the "$"
                // goes on with the name and begins no dollar quote.
                if (sign || k >= n || !sqlIdentCont(s[k]))
                    j = k;
            }
        }
        end = j;
    } else if (c == QLatin1Char(';')) {
        tok.kind = SqlToken::Semicolon;
    } else if (c == QLatin1Char('(')) {
        tok.kind = SqlToken::OpenParen;
    } else if (c == QLatin1Char(')')) {
        tok.kind = SqlToken::CloseParen;
    } else if (c == QLatin1Char(':') && c1 == QLatin1Char(':')) {
        tok.kind = SqlToken::Cast;
        end = i + 2;
    } else if (isOpChar(c)) {
        tok.kind = SqlToken::Operator;
        // An operator stops where a comment begins.
        while (end < n && isOpChar(s[end])
               && !((s[end] == QLatin1Char('-') && at(end + 1) == QLatin1Char('-'))
                    || (s[end] == QLatin1Char('/') && at(end + 1) == QLatin1Char('*'))))
            ++end;
    } else {
        tok.kind = SqlToken::Operator;   // , . [ ] : and anything else, one at a time
    }
    tok.len = end - i;
    m_pos = end;
    m_last = tok.kind;
    m_lastEnd = end;
    if (tok.kind == SqlToken::String) {
        // B'...' and X'...' end at their first quote, and so do the strings
        // that continue them
        const QChar p0 = s[tok.pos].toUpper();
        const bool bits = tok.continues ? m_open == Open::Bits : (p0 == QLatin1Char('B') || p0 == QLatin1Char('X'));
        m_open = bits ? Open::Bits : Open::Quoted;
        m_openBackslashes = tok.backslashes;
        m_openLineEnd = false;
    } else if (tok.kind == SqlToken::Space) {
        for (int k = tok.pos; k < end && !m_openLineEnd; ++k)
            m_openLineEnd = s[k] == QLatin1Char('\n') || s[k] == QLatin1Char('\r');
    } else if (tok.kind != SqlToken::LineComment) {
        m_open = Open::None;
    }
    return true;
}

QVector<SqlTok> sqlTokens(QStringView text, bool standardConformingStrings)
{
    QVector<SqlTok> out;
    SqlLexer lex(text, standardConformingStrings);
    SqlTok t;
    while (lex.next(t))
        out.append(t);
    return out;
}

// Whether a token of the kind is text rather than code: a comment, or
// something in quotes.
static bool isNotCode(SqlToken kind)
{
    switch (kind) {
    case SqlToken::LineComment:
    case SqlToken::BlockComment:
    case SqlToken::QuotedName:
    case SqlToken::String:
    case SqlToken::DollarString:
        return true;
    default:
        return false;
    }
}

SqlToken sqlTokenAt(QStringView text, int pos, bool standardConformingStrings)
{
    SqlLexer lex(text, standardConformingStrings);
    SqlTok t;
    while (lex.next(t) && t.pos < pos) {
        if (pos < t.end() || (pos == t.end() && (!t.closed || t.kind == SqlToken::LineComment)))
            return isNotCode(t.kind) ? t.kind : SqlToken::Space;
    }
    return SqlToken::Space;
}

// The server folds only ASCII letters of a key word: "usıng" is no USING,
// though its upper case reads so.
static bool isAsciiWord(QStringView word)
{
    for (QChar c : word)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool sqlHasTopLevel(QStringView text, const QSet<QString> &words, const QSet<QString> &operators)
{
    int depth = 0;
    for (const SqlTok &t : sqlTokens(text)) {
        if (t.kind == SqlToken::OpenParen)
            ++depth;
        else if (t.kind == SqlToken::CloseParen)
            --depth;
        else if (depth == 0 && t.kind == SqlToken::Word && isAsciiWord(text.mid(t.pos, t.len))
                 && words.contains(text.mid(t.pos, t.len).toString().toUpper()))
            return true;
        else if (depth == 0 && t.kind == SqlToken::Operator && operators.contains(text.mid(t.pos, t.len).toString()))
            return true;
    }
    return false;
}

QVector<SqlStatement> splitSqlStatements(QStringView text, bool standardConformingStrings)
{
    QVector<SqlStatement> out;
    SqlLexer lex(text, standardConformingStrings);
    SqlTok t;
    int start = -1;   // first code token of the current statement
    int last = -1;    // end of its last token
    // The server reads a statement whole, so a ";" ends one only where its
    // grammar allows: not inside parentheses (a rule's list of actions) nor
    // inside the BEGIN ATOMIC ... END body of a function or procedure,
    // where CASE ... END nests.
    int parens = 0;
    int body = 0;
    int words = 0;           // key words and names read of the statement so far
    QString head;            // its first words, upper-cased, each followed by a blank
    bool routine = false;    // CREATE [OR REPLACE] FUNCTION / PROCEDURE
    bool afterBegin = false; // the last code token was BEGIN of a routine
    const auto is = [&](const char *word) {
        return text.mid(t.pos, t.len).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    while (lex.next(t)) {
        if (t.kind == SqlToken::Space || t.kind == SqlToken::LineComment || t.kind == SqlToken::BlockComment) {
            if (start >= 0)
                last = t.end();
            continue;
        }
        if (t.kind == SqlToken::Semicolon && parens == 0 && body == 0) {
            if (start >= 0)
                out.append({start, last - start, true});
            start = -1;
            parens = body = words = 0;
            head.clear();
            routine = afterBegin = false;
            continue;
        }
        if (start < 0)
            start = t.pos;
        last = t.end();
        const bool begin = afterBegin;
        afterBegin = false;
        if (t.kind == SqlToken::OpenParen) {
            ++parens;
        } else if (t.kind == SqlToken::CloseParen) {
            if (parens > 0)
                --parens;
        } else if (t.kind == SqlToken::Word) {
            if (words < 4) {
                head += text.mid(t.pos, t.len).toString().toUpper() + QLatin1Char(' ');
                routine = routine || head == QLatin1String("CREATE FUNCTION ") || head == QLatin1String("CREATE PROCEDURE ")
                    || head == QLatin1String("CREATE OR REPLACE FUNCTION ")
                    || head == QLatin1String("CREATE OR REPLACE PROCEDURE ");
            }
            ++words;
            if (body > 0) {
                if (is("CASE"))
                    ++body;
                else if (is("END"))
                    --body;
            } else if (routine && parens == 0) {
                if (begin && is("ATOMIC"))
                    body = 1;
                else
                    afterBegin = is("BEGIN");
            }
        }
    }
    if (start >= 0)
        out.append({start, last - start, false});
    return out;
}

QString sqlCodeMask(QStringView text, bool standardConformingStrings)
{
    QString out = text.toString();
    SqlLexer lex(text, standardConformingStrings);
    SqlTok t;
    while (lex.next(t)) {
        if (!isNotCode(t.kind))
            continue;
        for (int k = t.pos; k < t.end(); ++k)
            if (out[k] != QLatin1Char('\n') && out[k] != QLatin1Char('\r'))
                out[k] = QLatin1Char(' ');
    }
    return out;
}

} // namespace pg
