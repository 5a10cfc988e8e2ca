/*
 * Finds the string literals that follow the word PASSWORD in SQL text, works out their values
 * where it can, and can splice other text over them. findPasswordLiterals walks the lexer's
 * tokens, keeps the code tokens of the current statement to recognise role statements, and calls
 * readLiteral for each hit. readLiteral sets the span first and then picks a decoder by the
 * literal's form, so a literal whose value can't be read is still reported.
 * replacePasswordLiterals depends on the hits being in text order and not overlapping.
 */
#include "ddl/passwordliteral.h"

#include "sqltext/sqllex.h"
#include "sqltext/texthelp.h"

#include <QStringDecoder>

namespace ddl {

namespace {

bool isCode(const pg::SqlTok &t)
{
    return t.kind != pg::SqlToken::Space && t.kind != pg::SqlToken::LineComment
        && t.kind != pg::SqlToken::BlockComment;
}

// Only unquoted words match, so a quoted name "password" is not taken for the key word.
bool wordIs(QStringView text, const pg::SqlTok &t, const char *word)
{
    return t.kind == pg::SqlToken::Word
        && text.mid(t.pos, t.len).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Reads up to `max` digits of base `base` at `at`; -1 when there is none.
qint64 digits(QStringView s, int &at, int max, int base)
{
    // Starts at -1 so that no digits at all differs from a value of 0.
    qint64 v = -1;
    for (int n = 0; n < max && at < s.size(); ++n) {
        const int d = sqltext::hexDigitValue(s.at(at));
        // A digit outside the base ends the number without being consumed: "18" in base 8 gives 1
        // and leaves `at` on the 8.
        if (d < 0 || d >= base)
            break;
        v = (v < 0 ? 0 : v) * base + d;
        ++at;
    }
    return v;
}

void appendCodePoint(QByteArray &out, char32_t cp)
{
    out += QString::fromUcs4(&cp, 1).toUtf8();
}

// The value of '...' (quotes doubled) or E'...' (backslash escapes, as the
// server reads them: bytes by octal or hex escapes, code points by \u and
// \U; the bytes must make valid UTF-8).
bool decodeEscaped(QStringView body, bool backslashes, QString &value)
{
    // Collected as bytes and decoded only at the end, because one character may be spread over
    // several escapes: \xC3\xA9 is a single é.
    QByteArray bytes;
    for (int i = 0; i < body.size();) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('\'')) {
            // a doubled quote inside the body
            bytes += '\'';
            // Skips both quotes of the pair. With backslashes on, a quote written as \' is
            // consumed by the escape branch and never arrives here.
            i += 2;
            continue;
        }
        if (!backslashes || c != QLatin1Char('\\')) {
            // The halves of a surrogate pair must be converted together, as neither is a character
            // alone.
            int len = c.isHighSurrogate() && i + 1 < body.size() ? 2 : 1;
            bytes += body.mid(i, len).toUtf8();
            i += len;
            continue;
        }
        // A backslash with nothing after it has no value.
        if (++i >= body.size())
            return false;
        const QChar e = body.at(i);
        switch (e.unicode()) {
        case 'b': bytes += '\b'; ++i; break;
        case 'f': bytes += '\f'; ++i; break;
        case 'n': bytes += '\n'; ++i; break;
        case 'r': bytes += '\r'; ++i; break;
        case 't': bytes += '\t'; ++i; break;
        case 'x': {
            int at = i + 1;
            // Takes one or two digits: \x41B is the byte 0x41 followed by the letter B.
            const qint64 v = digits(body, at, 2, 16);
            if (v < 0) {
                bytes += 'x';   // "\x" without digits is the letter
                ++i;
            } else {
                bytes += char(v);
                i = at;
            }
            break;
        }
        case 'u':
        case 'U': {
            int at = i + 1;
            const int want = e == QLatin1Char('u') ? 4 : 8;
            const qint64 v = digits(body, at, want, 16);
            // `at - i - 1` is the number of digits read, which must be exactly 4 or 8. Zero,
            // surrogate halves and values above the Unicode range are refused.
            if (at - i - 1 != want || v <= 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
                return false;
            appendCodePoint(bytes, char32_t(v));
            i = at;
            break;
        }
        default:
            // Up to three octal digits, cut to the low byte: \101 is 65, the letter A, and \777 is
            // 511, which becomes 255.
            if (sqltext::hexDigitValue(e) >= 0 && sqltext::hexDigitValue(e) < 8) {
                int at = i;
                bytes += char(digits(body, at, 3, 8) & 0xFF);
                i = at;
            } else {
                const int len = e.isHighSurrogate() && i + 1 < body.size() ? 2 : 1;
                bytes += body.mid(i, len).toUtf8();
                i += len;
            }
        }
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call. `value` is filled even when the result is false, so callers must look at
    // the result first.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    value = utf8.decode(bytes);
    return !utf8.hasError() && !bytes.contains('\0');
}

// The value of U&'...' with the default escape character.
bool decodeUnicode(QStringView body, QString &value)
{
    // Cleared because the loop appends. After a false result it may hold the part read so far.
    value.clear();
    for (int i = 0; i < body.size();) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('\'')) {
            value += c;
            i += 2;
            continue;
        }
        if (c != QLatin1Char('\\')) {
            value += c;
            ++i;
            continue;
        }
        if (i + 1 < body.size() && body.at(i + 1) == QLatin1Char('\\')) {
            value += c;
            i += 2;
            continue;
        }
        // Two forms: a backslash with four hex digits, or \+ with six. For \+01F600, `at` starts
        // two past the backslash and ends eight past it, giving U+1F600.
        const bool plus = i + 1 < body.size() && body.at(i + 1) == QLatin1Char('+');
        int at = i + (plus ? 2 : 1);
        const int want = plus ? 6 : 4;
        const qint64 v = digits(body, at, want, 16);
        if (at - i - (plus ? 2 : 1) != want || v <= 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return false;
        const char32_t cp = char32_t(v);
        value += QString::fromUcs4(&cp, 1);
        i = at;
    }
    return true;
}

// The token at `at` must be a String or DollarString. `decoded` is set only by the branches that
// read a value, so each early return leaves it false with the span in place.
void readLiteral(QStringView text, const QVector<pg::SqlTok> &toks, int at, PasswordLiteral &lit)
{
    const pg::SqlTok &t = toks.at(at);
    lit.pos = t.pos;
    lit.len = t.len;
    // A string literal continues in the next one when only blanks holding a
    // line break stand between them; such a value is not guessed at.
    int last = at;
    for (int j = at + 1; j < toks.size(); ++j) {
        const pg::SqlTok &n = toks.at(j);
        if (n.kind == pg::SqlToken::Space)
            continue;
        if (n.kind == pg::SqlToken::String && t.kind == pg::SqlToken::String) {
            last = j;
            continue;
        }
        break;
    }
    if (last != at) {
        // The span covers all the parts, so a replacement leaves none behind: 'ab' at 10 and 'cd'
        // at 15 give an end of 19 and a length of 9.
        lit.len = toks.at(last).end() - lit.pos;
        return;
    }
    if (!t.closed)
        return;
    const QStringView body = text.mid(t.bodyPos, t.bodyEnd() - t.bodyPos);
    // Nothing is an escape between dollar tags, so the body is the value.
    if (t.kind == pg::SqlToken::DollarString) {
        lit.value = body.toString();
        lit.decoded = true;
        return;
    }
    // The text before the opening quote: U&'x' has its body 3 after the start, which leaves the 2
    // characters U&. A plain literal leaves nothing.
    const QString prefix = text.mid(t.pos, t.bodyPos - t.pos - 1).toString().toUpper();
    if (prefix == QLatin1String("U&")) {
        // an escape character of the literal's own: not read
        for (int j = at + 1; j < toks.size(); ++j)
            if (isCode(toks.at(j))) {
                if (wordIs(text, toks.at(j), "UESCAPE"))
                    return;
                break;
            }
        lit.decoded = decodeUnicode(body, lit.value);
        return;
    }
    // The token says whether backslashes escape, so a plain literal can be read either way under
    // the same empty prefix.
    if (prefix.isEmpty() || prefix == QLatin1String("N") || prefix == QLatin1String("E"))
        lit.decoded = decodeEscaped(body, t.backslashes, lit.value);
    // B'...' and X'...' are bit strings: no text
}

// Unquoted names are folded to lower case and quoted ones keep theirs, so Bob gives bob and "Bob"
// gives Bob. Words such as current_user name no fixed role and give an empty string.
QString roleName(QStringView text, const pg::SqlTok &t)
{
    if (t.kind == pg::SqlToken::Word) {
        const QString w = text.mid(t.pos, t.len).toString();
        for (const char *reserved : {"current_user", "session_user", "current_role", "all"})
            if (w.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
                return QString();
        return w.toLower();
    }
    // A body starting right after the first character means a bare quote, which keeps out names
    // with a prefix such as U&"...".
    if (t.kind == pg::SqlToken::QuotedName && t.closed && t.bodyPos == t.pos + 1)
        return text.mid(t.bodyPos, t.bodyEnd() - t.bodyPos).toString().replace(QStringLiteral("\"\""),
                                                                                QStringLiteral("\""));
    return QString();
}

} // namespace

QVector<PasswordLiteral> findPasswordLiterals(QStringView text, bool standardConformingStrings)
{
    QVector<PasswordLiteral> out;
    const QVector<pg::SqlTok> toks = pg::sqlTokens(text, standardConformingStrings);
    // the code tokens of the statement so far
    QVector<int> code;
    for (int i = 0; i < toks.size(); ++i) {
        const pg::SqlTok &t = toks.at(i);
        if (!isCode(t))
            continue;
        if (t.kind == pg::SqlToken::Semicolon) {
            code.clear();
            continue;
        }
        // Holds token indexes without blanks and comments, so the first three entries are the
        // verb, the object kind and the name, however the statement is laid out.
        code << i;
        if (!wordIs(text, t, "PASSWORD"))
            continue;
        // Finds the next code token. PASSWORD NULL, for instance, has no string there and yields
        // no entry.
        int lit = i + 1;
        while (lit < toks.size() && !isCode(toks.at(lit)))
            ++lit;
        if (lit >= toks.size()
            || (toks.at(lit).kind != pg::SqlToken::String && toks.at(lit).kind != pg::SqlToken::DollarString))
            continue;
        PasswordLiteral p;
        readLiteral(text, toks, lit, p);
        if (code.size() >= 3 && (wordIs(text, toks.at(code.at(0)), "CREATE") || wordIs(text, toks.at(code.at(0)), "ALTER"))) {
            const pg::SqlTok &kind = toks.at(code.at(1));
            // CREATE USER MAPPING also starts with USER but sets options. Its password is still
            // reported, only not as a role's.
            const bool user = wordIs(text, kind, "USER") && !wordIs(text, toks.at(code.at(2)), "MAPPING");
            if (user || wordIs(text, kind, "ROLE") || wordIs(text, kind, "GROUP")) {
                p.roleStatement = true;
                p.role = roleName(text, toks.at(code.at(2)));
            }
        }
        out << p;
        // the literal's tokens are no key words
        while (i + 1 < toks.size() && toks.at(i + 1).pos < p.end())
            ++i;
    }
    return out;
}

bool isPasswordVerifier(const QString &value)
{
    if (value.startsWith(QLatin1String("SCRAM-SHA-256$")))
        return true;
    // The md5 form is the three letters and 32 hex digits, 35 characters in all.
    if (value.size() != 35 || !value.startsWith(QLatin1String("md5")))
        return false;
    for (int i = 3; i < value.size(); ++i)
        if (sqltext::hexDigitValue(value.at(i)) < 0)
            return false;
    return true;
}

// `replacement` goes in verbatim over the literal and its quotes, so it must bring its own quotes
// if the result is to stay valid SQL.
QString replacePasswordLiterals(const QString &text, const QString &replacement,
                                bool (*which)(const PasswordLiteral &), bool standardConformingStrings)
{
    QString out;
    int from = 0;
    for (const PasswordLiteral &p : findPasswordLiterals(text, standardConformingStrings)) {
        // `from` stays where it is for a refused literal, so the next copy carries it over
        // unchanged.
        if (which && !which(p))
            continue;
        out += QStringView(text).mid(from, p.pos - from);
        out += replacement;
        from = p.end();
    }
    // Copies what follows the last replaced literal, or the whole text when none was replaced.
    out += QStringView(text).mid(from);
    return out;
}

} // namespace ddl
