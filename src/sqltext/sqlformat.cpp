#include "sqltext/sqlformat.h"

#include "sqltext/sqlkeywords.h"

#include <QStringList>

namespace {

enum class Mode { None, Select, Insert, Update, Delete };

// Clause numbers shared with the statement reader.
enum {
    clNone = 0,
    clSelect = 1,
    clSet = 2,
    clInsertCols = 3,
    clValues = 4,
    clTables = 5,
    clConditions = 6,
    clGroupBy = 7,
    clHaving = 8,
    clOrderBy = 9
};

bool isDelimiter(QChar c)
{
    switch (c.unicode()) {
    case '\t': case '\n': case '\r': case ' ': case '"': case '\'': case '(': case ')':
    case '*': case ',': case '-': case '/': case ';': case '<': case '=': case '>':
        return true;
    default:
        return false;
    }
}

// Characters the scan adds to a word: two words written without a
// delimiter between them would be read as one the next time.
bool isWordChar(QChar c)
{
    return !isDelimiter(c);
}

bool isWhite(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
        || c == QLatin1Char('\t');
}

bool eqNoCase(QStringView a, QLatin1String b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Characters of a name or a keyword as the server reads them.
bool isIdentChar(QChar c)
{
    const ushort u = c.unicode();
    return u >= 0x80 || u == '_' || u == '$' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z')
        || (u >= 'a' && u <= 'z');
}

bool isIdentStart(QChar c)
{
    const ushort u = c.unicode();
    return u >= 0x80 || u == '_' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Characters an operator is made of.
bool isOperatorChar(QChar c)
{
    switch (c.unicode()) {
    case '+': case '-': case '*': case '/': case '<': case '>': case '=': case '~': case '!':
    case '@': case '#': case '%': case '^': case '&': case '|': case '`': case '?':
        return true;
    default:
        return false;
    }
}

// Where the operator that begins at `p` ends: a run of operator characters,
// cut before a comment start inside it.
int operatorEnd(const QString &s, int p)
{
    int e = p;
    while (e < s.size() && isOperatorChar(s.at(e))) {
        if (e > p && e + 1 < s.size()
            && ((s.at(e) == QLatin1Char('-') && s.at(e + 1) == QLatin1Char('-'))
                || (s.at(e) == QLatin1Char('/') && s.at(e + 1) == QLatin1Char('*'))))
            break;
        ++e;
    }
    return e;
}

// An operator the layout rules would take apart or space out: the rules glue
// a delimiter to a "-", "/", "<" or ">" before it and treat the other
// operator characters as parts of words, so such an operator must pass as
// one word ("@>", "~*", "=>", "-|-").
bool operatorNeedsGlue(QStringView op)
{
    if (op.size() < 2)
        return false;
    for (int i = 0; i < op.size(); ++i) {
        const QChar c = op.at(i);
        if (!isDelimiter(c))
            return true;
        if (i + 1 < op.size() && c != QLatin1Char('-') && c != QLatin1Char('/')
            && c != QLatin1Char('<') && c != QLatin1Char('>'))
            return true;
    }
    return false;
}

// Whether `s` ends in an operator the scan takes as a word ("=>", "@>"):
// a word written right behind it would be read as part of it.
bool endsInGluedOperator(const QString &s)
{
    qsizetype b = s.size();
    while (b > 0 && isOperatorChar(s.at(b - 1)))
        --b;
    return operatorNeedsGlue(QStringView(s).mid(b));
}

// Whether a "$" at `p` goes on with the token before it, the text from
// `from` on being read (`from` is where a token is known to begin). A "$"
// continues a name ("a1$b$" is one name); after a number or a parameter it
// does not ("0$a$x$a$" is 0 and a dollar quote, "$1$a$x$a$" $1 and one). The
// server takes a number followed by name characters as one token it refuses
// ("1e5$a$", "0x1F$a$", "1_000$a$", "0abc$a$": trailing junk), so a letter
// or "_" anywhere in the run of name characters before the "$" means it
// stands inside a token that goes on through it.
bool dollarContinuesToken(const QString &s, int p, int from)
{
    for (int i = p - 1; i >= qMax(from, 0) && isIdentChar(s.at(i)); --i)
        if (isIdentStart(s.at(i)))
            return true;
    return false;
}

// The tag of a dollar quote beginning at `p` ("$$", "$body$"), or an empty
// view when none begins there; `from` as for dollarContinuesToken. A "$"
// inside a name or before a digit ($1) begins none.
QStringView dollarTagAt(const QString &s, int p, int from)
{
    if (p >= s.size() || s.at(p) != QLatin1Char('$'))
        return {};
    int e = p + 1;
    if (e < s.size() && isIdentStart(s.at(e))) {
        ++e;
        while (e < s.size() && isIdentChar(s.at(e)) && s.at(e) != QLatin1Char('$'))
            ++e;
    }
    if (e < s.size() && s.at(e) == QLatin1Char('$') && !dollarContinuesToken(s, p, from))
        return QStringView(s).mid(p, e + 1 - p);
    return {};
}

int quotedEnd(const QString &s, int p, bool backslash);

// Where the quoted text that begins at `p` (a quote or a dollar quote) ends,
// just behind its closing quote; the end of the text when it is not closed.
// A doubled quote stays inside; `backslash` (an E'...' string) also keeps an
// escaped character inside. 'a' and 'b' on the next line are one string to
// the server (laid out on one line they would be an error), so a string
// takes the strings that continue it, with the blanks and "--" comments
// between them: the server joins two strings when only blanks and such
// comments stand between them and a line ends among them ('a' -- c, then 'b'
// on the next line, is 'ab'; a block comment between them joins nothing).
// The server ends a line at a CR as at an LF, so a lone CR continues a
// string too. A continuing string is read the way the first one is.
int literalEnd(const QString &s, int p, bool backslash)
{
    const QChar q = s.at(p);
    if (q == QLatin1Char('$')) {
        const QStringView tag = dollarTagAt(s, p, p);
        const int close = s.indexOf(tag, p + tag.size());
        return close < 0 ? s.size() : close + tag.size();
    }
    int e = quotedEnd(s, p, backslash);
    while (q == QLatin1Char('\'') && e < s.size()) {
        int n = e;
        bool lineEnd = false;
        while (n < s.size()) {
            const QChar c = s.at(n);
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                lineEnd = true;
                ++n;
            } else if (isWhite(c) || c == QLatin1Char('\f') || c == QLatin1Char('\v')) {
                // the server's blanks, form feed and vertical tab included
                ++n;
            } else if (c == QLatin1Char('-') && n + 1 < s.size() && s.at(n + 1) == QLatin1Char('-')) {
                while (n < s.size() && s.at(n) != QLatin1Char('\n') && s.at(n) != QLatin1Char('\r'))
                    ++n;
            } else {
                break;
            }
        }
        if (!lineEnd || n >= s.size() || s.at(n) != QLatin1Char('\''))
            break;
        e = quotedEnd(s, n, backslash);
    }
    return e;
}

// One quoted text without continuation.
int quotedEnd(const QString &s, int p, bool backslash)
{
    const QChar q = s.at(p);
    int i = p + 1;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (backslash && c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (c == q) {
            if (i + 1 < s.size() && s.at(i + 1) == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

// The tokens before `e` as the server reads them, from a character no name
// or number holds (not before `from`, where a token is known to begin): where
// the token that runs over `e` begins (`e` itself when one begins there), and
// in `mantissaEnd` where the digits of that token end when it is a number
// (-1 otherwise). Name characters right behind a number or a parameter make
// one token with it that the server refuses.
int tokenStartAt(const QString &s, int e, int from, int *mantissaEnd = nullptr)
{
    from = qMax(from, 0);
    const auto digit = [&](int k) { return k < s.size() && s.at(k).unicode() >= '0' && s.at(k).unicode() <= '9'; };
    int k = e;
    while (k > from && (isIdentChar(s.at(k - 1)) || s.at(k - 1) == QLatin1Char('.') || s.at(k - 1) == QLatin1Char('+')
                        || s.at(k - 1) == QLatin1Char('-')))
        --k;
    int start = k;
    int digitsEnd = -1;
    while (k <= e) {
        start = k;
        digitsEnd = -1;
        const QChar c = s.at(k);
        if (digit(k) || (c == QLatin1Char('.') && digit(k + 1))) {
            while (digit(k))
                ++k;
            if (k < s.size() && s.at(k) == QLatin1Char('.') && !(k + 1 < s.size() && s.at(k + 1) == QLatin1Char('.'))) {
                ++k;
                while (digit(k))
                    ++k;
            }
            digitsEnd = k;
            if (k + 2 < s.size() && (s.at(k) == QLatin1Char('e') || s.at(k) == QLatin1Char('E'))
                && (s.at(k + 1) == QLatin1Char('+') || s.at(k + 1) == QLatin1Char('-')) && digit(k + 2)) {
                k += 2;
                while (digit(k))
                    ++k;
            }
            if (k < s.size() && isIdentStart(s.at(k)))
                while (k < s.size() && isIdentChar(s.at(k)))
                    ++k;
        } else if (c == QLatin1Char('$') && digit(k + 1)) {
            ++k;
            while (digit(k))
                ++k;
            if (k < s.size() && isIdentStart(s.at(k)))
                while (k < s.size() && isIdentChar(s.at(k)))
                    ++k;
        } else if (isIdentStart(c)) {
            while (k < s.size() && isIdentChar(s.at(k)))
                ++k;
        } else {
            ++k;
        }
    }
    if (mantissaEnd)
        *mantissaEnd = digitsEnd;
    return start;
}

// Whether the quote at `p` opens a string with backslash escapes (E'...'):
// an E right before it that begins a token, not one that goes on with a name
// or with a number or parameter: "xe'a'", "1e'a'", "1.e'a'" and "$1e'a'"
// hold no E'...' string; "$e'a'", "1$e'a'", "a.e'a'" and "1e+5.e'a'" do.
// `from` as for dollarContinuesToken.
bool escapeQuoteAt(const QString &s, int p, int from)
{
    const int e = p - 1;
    if (e < qMax(from, 0) || (s.at(e) != QLatin1Char('E') && s.at(e) != QLatin1Char('e')))
        return false;
    return tokenStartAt(s, e, from) == e;
}

// Whether the "-" at `p` is the sign of a number's exponent (1e-5, 1.5E-3),
// which the layout must not take apart.
bool exponentSignAt(const QString &s, int p, int from)
{
    if (p < 1 || p + 1 >= s.size() || s.at(p) != QLatin1Char('-') || s.at(p + 1).unicode() < '0'
        || s.at(p + 1).unicode() > '9' || (s.at(p - 1) != QLatin1Char('e') && s.at(p - 1) != QLatin1Char('E')))
        return false;
    int mantissaEnd = -1;
    return tokenStartAt(s, p - 1, from, &mantissaEnd) < p - 1 && mantissaEnd == p - 1;
}

// Where the block comment that begins at `p` ends, just behind its "*/";
// comments nest. -1 when it is not closed.
int blockCommentEnd(const QString &s, int p)
{
    int depth = 0;
    int i = p;
    while (i + 1 < s.size()) {
        if (s.at(i) == QLatin1Char('/') && s.at(i + 1) == QLatin1Char('*')) {
            ++depth;
            i += 2;
        } else if (s.at(i) == QLatin1Char('*') && s.at(i + 1) == QLatin1Char('/')) {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return -1;
}

// Tabs become blanks outside quoted text, which keeps its tabs.
void blankTabs(QString &s)
{
    int i = 0;
    bool lineComment = false;
    int blockDepth = 0;
    int lastEnd = -1; // where the last quoted text ended
    while (i < s.size()) {
        const QChar c = s.at(i);
        const QChar n = i + 1 < s.size() ? s.at(i + 1) : QChar();
        if (c == QLatin1Char('\t')) {
            s[i] = QLatin1Char(' ');
        } else if (lineComment) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                lineComment = false;
        } else if (blockDepth > 0) {
            if (c == QLatin1Char('/') && n == QLatin1Char('*')) {
                ++blockDepth;
                ++i;
            } else if (c == QLatin1Char('*') && n == QLatin1Char('/')) {
                --blockDepth;
                ++i;
            }
        } else if (c == QLatin1Char('-') && n == QLatin1Char('-')) {
            lineComment = true;
            ++i;
        } else if (c == QLatin1Char('/') && n == QLatin1Char('*')) {
            blockDepth = 1;
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')
                   || !dollarTagAt(s, i, qMax(lastEnd, 0)).isEmpty()) {
            i = literalEnd(s, i, c == QLatin1Char('\'') && escapeQuoteAt(s, i, qMax(lastEnd, 0)));
            lastEnd = i;
            continue;
        }
        ++i;
    }
}

class Formatter
{
public:
    Formatter(const QString &text, const TqxFormatOptions &o, const QSet<QString> &kw)
        : in(text), opt(o), keywords(kw)
    {
        blankTabs(in);
        out.reserve(text.size() + text.size() / 2);
    }

    QString run();

private:
    // --- output --------------------------------------------------------------
    void write(const QString &s)
    {
        if (s.isEmpty())
            return;
        keepApart(s.front());
        out += s;
        lineStart = false;
        if (inLineC)
            lineCommentOpen = true;
    }
    void write(QChar c)
    {
        keepApart(c);
        out += c;
        lineStart = false;
        if (inLineC)
            lineCommentOpen = true;
    }
    // Whatever the layout rules drop or join, two tokens never run into one
    // ("a" "b" -> "ab", "-" "-" -> a comment) and nothing that follows a line
    // comment on the same line is swallowed by it.
    void keepApart(QChar next)
    {
        // Comment text (from the second character of its opening on) is
        // copied as it stands.
        if (out.isEmpty())
            return;
        if (lineCommentOpen && !inLineC) {
            lineBreak();
            writeIndent();
            return;
        }
        if (inLiteral())
            return;
        const QChar last = out.back();
        if ((isWordChar(last) && isWordChar(next)) || (endsInGluedOperator(out) && isWordChar(next))
            || (last == QLatin1Char('-') && next == QLatin1Char('-'))
            || (last == QLatin1Char('/') && next == QLatin1Char('*')))
            out += QLatin1Char(' ');
    }
    // One blank, unless the output ends in one.
    void blank()
    {
        if (!outEndsWith(QLatin1Char(' ')))
            write(QLatin1Char(' '));
    }
    void lineBreak()
    {
        endLine();
        out += opt.LineBreak;
        lineStart = true;
        indented = false;
        lineCommentOpen = false;
    }
    // Outside comments a line ends in one blank at most, and a line of
    // blanks only is empty: the leading blanks of an input line are skipped
    // and more than one blank before its end is not copied, so a formatted
    // text formats to itself.
    void endLine()
    {
        if (inLiteral() || lineCommentOpen)
            return;
        qsizetype n = 0;
        while (n < out.size() && out.at(out.size() - 1 - n) == QLatin1Char(' '))
            ++n;
        if (n == out.size() || out.at(out.size() - 1 - n) == QLatin1Char('\n'))
            out.chop(n);
        else if (n > 1)
            out.chop(n - 1);
    }
    void writeIndent()
    {
        out += QString(qMax(0, blockIndent), QLatin1Char(' '));
        indented = true;
    }
    void newLine() // a line break and the block indent
    {
        lineBreak();
        writeIndent();
    }
    // A line break unless at a line start; there an indent already written
    // goes, so that the line gets the indent of what begins it.
    void startLine()
    {
        if (!lineStart) {
            lineBreak();
        } else if (indented) {
            while (outEndsWith(QLatin1Char(' ')))
                out.chop(1);
            indented = false;
        }
    }
    void newLineIfNeeded()
    {
        if (!lineStart)
            lineBreak();
        if (!indented)
            writeIndent();
    }
    // A new line under the current item (of clause `cl` when given); with
    // `commentLine`, for a comment that follows on a line of its own, where
    // the comma comes first (in the place of the comma when commas end their
    // lines).
    void continuationLine(bool commentLine = false, int cl = -1)
    {
        lineBreak();
        writeIndent();
        if (commentLine && opt.CommaPos == 0)
            out += QLatin1Char(' ');
        out += ContinuationIndent(cl < 0 ? clause : cl);
        lineStart = false;
        indented = false;
    }
    // The comma between two items of a list: on one line with `sameLine`,
    // else at the end of the line or at the start of the next as the
    // options say, the comment after it kept beside it.
    void listComma(int p, bool sameLine)
    {
        if (sameLine) {
            write(QLatin1String(", "));
        } else if (opt.CommaPos == 1) {
            write(QLatin1Char(','));
            listCommaEnd = int(out.size());
            if (!CopyTrailingComment(p + 1) && !NextIsComment(p + 1))
                continuationLine();
        } else {
            continuationLine();
            write(QLatin1Char(','));
            listCommaEnd = int(out.size());
            CopyTrailingComment(p + 1);
        }
    }
    // Pending is code (with at most the first character of a comment that
    // begins behind it): it is written as code also where it is flushed
    // because a comment begins, so a line comment still open on the output
    // line gets its line break first and does not take the code in.
    void FlushPending()
    {
        const bool lineC = inLineC, blockC = inBlockC;
        inLineC = inBlockC = false;
        write(pending);
        inLineC = lineC;
        inBlockC = blockC;
        pending.clear();
    }
    // Appends a word or a delimiter to pending, after a blank when `blank`
    // says so or when the two would otherwise run into one token; `start` is
    // where the piece stands in the input.
    void pend(const QString &piece, bool blank, int start)
    {
        if (piece.isEmpty())
            return;
        if (!pending.isEmpty() && (blank || runTogether(pending.back(), piece.front(), start)))
            pending += QLatin1Char(' ');
        pending += piece;
    }
    void pend(QChar c, bool blank, int start) { pend(QString(c), blank, start); }
    // A delimiter of the item being collected in pending: blanks and a
    // lone ";" go, brackets join the item as they are, anything else with
    // a blank before it unless pending ends in one of `noBlankAfter`.
    void pendDelimiter(QChar d, int p, const char *noBlankAfter)
    {
        if (isWhite(d) || (d == QLatin1Char(';') && loneSemicolon(p)))
            return;
        if (d == QLatin1Char('(') || d == QLatin1Char(')')) {
            pending += d;
            return;
        }
        pend(d, !pendingEndsWithAny(noBlankAfter), p);
    }
    bool runTogether(QChar last, QChar next, int start) const
    {
        if (isWordChar(next) && (isWordChar(last) || endsInGluedOperator(pending)))
            return true;
        if ((last == QLatin1Char('-') && next == QLatin1Char('-'))
            || (last == QLatin1Char('/') && next == QLatin1Char('*')))
            return true;
        // Operator characters join only where they stood together.
        return isOperatorChar(last) && isOperatorChar(next)
            && !(start > 0 && start != commentEndAt && isOperatorChar(in.at(start - 1)));
    }
    bool outEndsWith(QChar c) const { return !out.isEmpty() && out.back() == c; }
    bool pendingEndsWithAny(const char *set) const
    {
        if (pending.isEmpty())
            return false;
        const QChar last = pending.back();
        for (const char *p = set; *p; ++p)
            if (last == QLatin1Char(*p))
                return true;
        return false;
    }

    // --- case ------------------------------------------------------------------
    // Only the letters A to Z change: the server folds only those in names,
    // so "Zoë" upper-cased to "ZOË" would name something else.
    static QString caseBy(const QString &w, int how)
    {
        if (how != 0 && how != 1)
            return w;
        QString r = w;
        for (QChar &c : r) {
            const ushort u = c.unicode();
            if (how == 0 && u >= 'a' && u <= 'z')
                c = QChar(u - 32);
            else if (how == 1 && u >= 'A' && u <= 'Z')
                c = QChar(u + 32);
        }
        return r;
    }
    QString CaseKeyword(const QString &w) const { return caseBy(w, opt.ReserveTrans); }
    QString CaseWord(const QString &w) const
    {
        if (inLiteral() || wordQuoted)
            return w;
        if (keywords.contains(w.toUpper()))
            return CaseKeyword(w);
        return caseBy(w, opt.ItemTrans);
    }

    // --- columns -----------------------------------------------------------------
    QString KeywordColumn(const QString &text) const
    {
        QString s = text;
        if (s.size() <= 6) {
            const QString pad(6 - s.size(), QLatin1Char(' '));
            s = opt.ReservePos == 0 ? pad + s : s + pad;
        }
        const bool blanks = s.trimmed().isEmpty();
        if (clause == clGroupBy || clause == clOrderBy) {
            if (opt.ReservePos == 0)
                s = QLatin1Char(' ') + text;
            else if (blanks)
                s = QLatin1Char(' ') + s;
        }
        if (!s.trimmed().isEmpty())
            s += QLatin1Char(' ');
        return s;
    }
    QString ContinuationIndent(int cl) const
    {
        const bool wide = cl == clInsertCols || cl == clValues || cl == clGroupBy
            || cl == clOrderBy;
        // KeywordColumn works on the current clause; compute for `cl`.
        QString s(wide ? 7 : 6, QLatin1Char(' '));
        if ((cl == clGroupBy || cl == clOrderBy) && opt.ReservePos == 0)
            s = QLatin1Char(' ') + s;
        else if ((cl == clGroupBy || cl == clOrderBy) && opt.ReservePos == 1)
            s = QLatin1Char(' ') + s;
        if (opt.CommaPos == 1 || ((cl == clConditions || cl == clHaving) && opt.AndPos == 1))
            s += QLatin1Char(' ');
        if ((cl == clGroupBy || cl == clOrderBy) && opt.ReservePos == 0)
            s += QLatin1Char(' ');
        return s;
    }

    // --- look-ahead ------------------------------------------------------------------
    int skipWhite(int p) const
    {
        while (p < in.size() && isWhite(in.at(p)))
            ++p;
        return p;
    }
    // The word the scan reads next: up to the next delimiter, as the
    // keyword rules see it when it comes ("outer>" is OUTER then ">").
    QStringView wordAt(int p) const
    {
        p = skipWhite(p);
        int e = p;
        while (e < in.size() && !isDelimiter(in.at(e)))
            ++e;
        // Quoted text or an operator of several characters right behind it
        // belongs to the word: the view then holds more than any keyword.
        // (A comment right behind it is no operator: "FROM--+".)
        const QStringView rest = QStringView(in).mid(e);
        if (e > p && e < in.size()
            && (in.at(e) == QLatin1Char('\'') || in.at(e) == QLatin1Char('"')
                || (isOperatorChar(in.at(e)) && !rest.startsWith(QLatin1String("--"))
                    && !rest.startsWith(QLatin1String("/*"))
                    && operatorNeedsGlue(QStringView(in).mid(e, operatorEnd(in, e) - e)))))
            ++e;
        return QStringView(in).mid(p, e - p);
    }
    // Whether LEFT, RIGHT, INNER or OUTER ending at `p` begins a join: a
    // "(" or an operator after it makes it a function's name ("left(a, 1)")
    // or an operand ("outer - outer"), which stays where it stands.
    bool JoinWordAt(int p) const
    {
        for (;;) {
            p = skipWhite(p);
            if (p + 1 < in.size() && in.at(p) == QLatin1Char('-') && in.at(p + 1) == QLatin1Char('-')) {
                while (p < in.size() && in.at(p) != QLatin1Char('\r') && in.at(p) != QLatin1Char('\n'))
                    ++p;
                continue;
            }
            if (p + 1 < in.size() && in.at(p) == QLatin1Char('/') && in.at(p + 1) == QLatin1Char('*')) {
                const int e = blockCommentEnd(in, p);
                if (e < 0)
                    return true;
                p = e;
                continue;
            }
            break;
        }
        return p >= in.size() || (in.at(p) != QLatin1Char('(') && !isOperatorChar(in.at(p)));
    }
    static bool IsJoinWord(QStringView u)
    {
        return eqNoCase(u, QLatin1String("LEFT")) || eqNoCase(u, QLatin1String("RIGHT"))
            || eqNoCase(u, QLatin1String("INNER")) || eqNoCase(u, QLatin1String("OUTER"));
    }
    bool NextIsClauseKeyword(int p)
    {
        const QStringView t = wordAt(p);
        static const char *const words[] = {"SELECT", "FROM", "WHERE", "GROUP", "ORDER",
                                            "HAVING", "RIGHT", "LEFT", "INNER", "OUTER",
                                            "JOIN", "INSERT", "VALUES", "UPDATE", "SET",
                                            "DELETE", "UNION", "FOR"};
        bool hit = false;
        for (const char *w : words)
            if (eqNoCase(t, QLatin1String(w))) {
                hit = true;
                break;
            }
        if (hit && IsJoinWord(t) && !JoinWordAt(skipWhite(p) + int(t.size())))
            hit = false;
        if (!hit && opt.AndPos == 0 && opt.ItemReturn == 0
            && (eqNoCase(t, QLatin1String("AND")) || eqNoCase(t, QLatin1String("OR"))))
            hit = true;
        if (!hit && clause == clInsertCols && t.isEmpty() && skipWhite(p) < in.size()
            && in.at(skipWhite(p)) == QLatin1Char('('))
            hit = true;
        if (hit)
            joinOpen = false;
        // The ON of an open join starts its own line as well (and leaves the
        // join open for it).
        else if (joinOpen && eqNoCase(t, QLatin1String("ON")))
            hit = true;
        return hit;
    }
    // The next word (";" skipped) as the scan will read it.
    bool NextWordIs(int p, const char *word) const
    {
        p = skipWhite(p);
        while (p < in.size() && in.at(p) == QLatin1Char(';'))
            p = skipWhite(p + 1);
        return eqNoCase(wordAt(p), QLatin1String(word));
    }
    // The next word right after blanks: a ";" between ends the statement,
    // so ORDER; BY is no ORDER BY.
    bool WordFollows(int p, const char *word) const
    {
        return eqNoCase(wordAt(skipWhite(p)), QLatin1String(word));
    }
    bool NextIsComment(int p) const
    {
        p = skipWhite(p);
        return p + 1 < in.size()
            && ((in.at(p) == QLatin1Char('-') && in.at(p + 1) == QLatin1Char('-'))
                || (in.at(p) == QLatin1Char('/') && in.at(p + 1) == QLatin1Char('*')));
    }
    bool RestOfLineBlank(int p) const
    {
        while (p < in.size() && in.at(p) == QLatin1Char(' '))
            ++p;
        return p >= in.size() || in.at(p) == QLatin1Char('\r') || in.at(p) == QLatin1Char('\n');
    }
    bool NextIsComma(int p) const
    {
        p = skipWhite(p);
        return p < in.size() && in.at(p) == QLatin1Char(',');
    }
    bool NextIsPlainItem(int p) { return !NextIsClauseKeyword(p) && !NextIsComma(p); }

    // A blank with only blanks between it and the line end before it.
    bool leadingBlank(int p) const
    {
        while (p > 0 && in.at(p - 1) == QLatin1Char(' '))
            --p;
        return p > 0 && (in.at(p - 1) == QLatin1Char('\n') || in.at(p - 1) == QLatin1Char('\r'));
    }

    // A ";" with a line feed before it and a carriage return or the end after it.
    bool loneSemicolon(int p) const
    {
        return in.at(p) == QLatin1Char(';') && p > 0 && in.at(p - 1) == QLatin1Char('\n')
            && (p + 1 >= in.size() || in.at(p + 1) == QLatin1Char('\r')
                || in.at(p + 1) == QLatin1Char('\n'));
    }

    bool CopyTrailingComment(int p, const QString &keyword = QString());

    // --- rules ------------------------------------------------------------------------
    bool inLiteral() const { return inBlockC || inLineC; }
    bool blockKeyword(const QString &w, int p);
    bool clauseKeyword(const QString &w, int p);
    void listRule(const QString &w, int p);
    void setRule(const QString &w, int p);
    void conditionRule(const QString &w, int p);
    void proceduralRule(const QString &w, int p);
    void literalRule(const QString &w, int p);
    void handle(const QString &w, int p);

    QString in;
    const TqxFormatOptions &opt;
    const QSet<QString> &keywords;
    QString out;
    QString pending;
    Mode mode = Mode::None;
    int clause = clNone;
    int wordClause = clNone;   // the clause before the current word (an AND switches it)
    int blockIndent = 0;
    bool lineStart = true, indented = false;
    bool inBlockC = false, inLineC = false;
    int blockDepth = 0;           // nested block comments
    bool lineCommentOpen = false; // the output line ends in a line comment
    bool commentLineStart = false; // a block comment's line has just begun
    bool wordQuoted = false;      // the word holds quoted text, copied as it stands
    bool intoFollows = false;     // the INTO of an INSERT INTO is still to come
    bool byFollows = false;       // the BY of a GROUP BY or ORDER BY is still to come
    int literalEndAt = -1;        // where the last quoted text of the scan ended
    int commentEndAt = -1;        // where the last block comment ended
    int keywordEnd = -1;          // where the output's last AND or OR on a line of its own ends
    int listCommaEnd = -1;        // where the output's last comma between list items ends (a
                                  // comment written right behind it gets no blank)
    bool inParen = false, inListParen = false;
    bool joinOpen = false, afterBetween = false;
    bool inDeclare = false, inException = false, noWhenYet = false, firstBlock = true;
    bool forHeader = false, whileHeader = false, cursorDecl = false;
    bool afterEnd = false;
    // A clause keyword written in its column outside a statement the
    // layout knows (CREATE INDEX ... WHERE): the blanks after it in the
    // input are the column's own.
    bool blanksAfterKeyword = false;
    int resumeAt = -1; // a rule consumed input up to here
    int blockOpenedAt = -1;
    int flushCrAt = -1; // the CR added behind the text to flush its last word
    QChar delim;       // the delimiter being handled (a rule may blank it)
};

// Copies a comment that follows on the same line and re-creates the line
// break after it. Returns whether it wrote a line break.
bool Formatter::CopyTrailingComment(int p, const QString &keyword)
{
    int q = p;
    while (q < in.size() && in.at(q) == QLatin1Char(' '))
        ++q;
    if (q + 1 >= in.size())
        return false;
    const bool line = in.at(q) == QLatin1Char('-') && in.at(q + 1) == QLatin1Char('-');
    const bool block = in.at(q) == QLatin1Char('/') && in.at(q + 1) == QLatin1Char('*');
    if (!line && !block)
        return false;
    int e;
    if (line) {
        e = q;
        while (e < in.size() && in.at(e) != QLatin1Char('\r') && in.at(e) != QLatin1Char('\n'))
            ++e;
    } else {
        e = blockCommentEnd(in, q);
        // An unclosed comment runs to the end: nothing may be moved after it.
        if (e < 0)
            return false;
    }
    if (!pending.isEmpty())
        FlushPending();
    // Behind a line comment still open on the output line, or behind an AND
    // or OR that begins an empty condition, the comment gets a line of its
    // own under the item, where the next pass puts it (beside the keyword,
    // the next pass would move it before that keyword).
    // A comment put before the keyword stands in the clause before it, where
    // the next pass reads it (behind ORDER BY --, an AND-- gives a comment
    // under the ORDER BY's items, not under the conditions).
    const bool bareKeyword = !keyword.isEmpty() && keywordEnd >= 0 && keywordEnd <= out.size()
        && QStringView(out).mid(keywordEnd).trimmed().isEmpty();
    if (lineCommentOpen || bareKeyword)
        continuationLine(true, keyword.isEmpty() ? clause : wordClause);
    else if (!out.isEmpty() && !outEndsWith(QLatin1Char(' ')) && out.size() != listCommaEnd
        && !outEndsWith(QLatin1Char('(')) && !lineStart)
        write(QLatin1Char(' '));
    write(in.mid(q, e - q));
    lineCommentOpen = line;
    // The comment is consumed: the scan goes on behind it.
    resumeAt = e;
    commentEndAt = e;
    const bool endsLine = line || RestOfLineBlank(e);
    if (!endsLine)
        return false;
    // The next line begins behind the line end (CR LF, LF or a lone CR).
    int after = e;
    while (after < in.size() && in.at(after) == QLatin1Char(' '))
        ++after;
    if (after < in.size() && in.at(after) == QLatin1Char('\r'))
        ++after;
    if (after < in.size() && in.at(after) == QLatin1Char('\n'))
        ++after;
    if (after < in.size()) {
        if (NextIsClauseKeyword(after))
            return false;
        if (opt.CommaPos == 0 && opt.ItemReturn == 0 && NextIsComma(after))
            return false;
    }
    // The line break written stands for the input's line end: the scan goes
    // on behind it (handled again, it would add an empty line pass by pass).
    resumeAt = after;
    lineBreak();
    writeIndent();
    if (!keyword.isEmpty()) {
        out += KeywordColumn(keyword);
        keywordEnd = int(out.size());
    } else {
        if (opt.CommaPos == 0)
            out += QLatin1Char(' ');
        out += ContinuationIndent(clause);
    }
    lineStart = false;
    indented = false;
    // A comment that begins the next line stays on a line of its own: beside
    // the keyword, the next pass would move it before the keyword as well.
    if (!keyword.isEmpty() && NextIsComment(after))
        continuationLine(true);
    return true;
}

// Block keywords of procedural text (mode none, outside comments and
// literals). Returns whether the word was written.
bool Formatter::blockKeyword(const QString &w, int p)
{
    const QString u = w.toUpper();
    const bool wasAfterEnd = afterEnd;
    afterEnd = false;
    if (u == QLatin1String("CREATE")) {
        startLine();
        blockIndent = 0;
        inDeclare = inException = noWhenYet = forHeader = whileHeader = cursorDecl = false;
        firstBlock = true;
        return false;
    }
    if (u == QLatin1String("DECLARE")) {
        inDeclare = true;
        startLine();
        if (!firstBlock) {
            writeIndent();
            blockIndent += opt.Indent;
        }
        write(CaseKeyword(w));
        if (!RestOfLineBlank(p))
            newLine();
        return true;
    }
    if (u == QLatin1String("BEGIN") || (u == QLatin1String("IS") && blockIndent == 0)) {
        if (u == QLatin1String("IS") && cursorDecl) {
            cursorDecl = false;
            if (lineStart && !indented)
                writeIndent();
            return false;
        }
        startLine();
        if (firstBlock) {
            blockIndent = 0;
            if (u == QLatin1String("BEGIN"))
                firstBlock = false;
        } else if (inDeclare) {
            blockIndent = qMax(0, blockIndent - opt.Indent);
        }
        writeIndent();
        inDeclare = false;
        write(CaseKeyword(w));
        if (!RestOfLineBlank(p))
            lineBreak();
        blockIndent += opt.Indent;
        return true;
    }
    if (u == QLatin1String("EXCEPTION")) {
        inException = noWhenYet = true;
        startLine();
        blockIndent = qMax(0, blockIndent - opt.Indent);
        if (!indented)
            writeIndent();
        write(CaseKeyword(w));
        if (!RestOfLineBlank(p))
            lineBreak();
        blockIndent += opt.Indent;
        return true;
    }
    if (u == QLatin1String("END")) {
        startLine();
        blockIndent = qMax(0, blockIndent - opt.Indent);
        if (inException && !noWhenYet && !NextWordIs(p, "IF") && !NextWordIs(p, "LOOP")) {
            blockIndent = qMax(0, blockIndent - opt.Indent);
            inException = false;
        }
        writeIndent();
        write(CaseKeyword(w));
        afterEnd = true;
        return true;
    }
    if ((u == QLatin1String("IF") || u == QLatin1String("LOOP")) && wasAfterEnd) {
        write(CaseKeyword(w));
        int q = p;
        while (q < in.size() && in.at(q) == QLatin1Char(' '))
            ++q;
        bool semicolon = false;
        if (q < in.size() && in.at(q) == QLatin1Char(';')) {
            write(QLatin1Char(';'));
            in[q] = QLatin1Char(' ');
            if (q == p)
                delim = QLatin1Char(' ');
            semicolon = true;
        }
        if (!RestOfLineBlank(p)) {
            // The line ends after "END IF; " as it does where the input
            // ended the line there, so formatting the result again keeps it.
            if (semicolon)
                write(QLatin1Char(' '));
            lineBreak();
        }
        return true;
    }
    if (u == QLatin1String("IF") || u == QLatin1String("LOOP")) {
        if (u == QLatin1String("LOOP") && (forHeader || whileHeader)) {
            forHeader = whileHeader = false;
            if (lineStart && !indented)
                writeIndent();
        } else {
            startLine();
            writeIndent();
        }
        write(CaseKeyword(w));
        if (u == QLatin1String("LOOP")) {
            blockIndent += opt.Indent;
            if (!RestOfLineBlank(p))
                newLine();
        }
        return true;
    }
    if (u == QLatin1String("ELSE") || u == QLatin1String("ELSIF")) {
        startLine();
        blockIndent = qMax(0, blockIndent - opt.Indent);
        if (!indented)
            writeIndent();
        write(CaseKeyword(w));
        if (u == QLatin1String("ELSE")) {
            if (!RestOfLineBlank(p))
                lineBreak();
            blockIndent += opt.Indent;
        }
        return true;
    }
    if (u == QLatin1String("FOR")) {
        forHeader = true;
        return false;
    }
    if (u == QLatin1String("WHILE")) {
        whileHeader = true;
        return false;
    }
    if (u == QLatin1String("THEN")) {
        if (lineStart && !indented)
            writeIndent();
        write(CaseKeyword(w));
        blockIndent += opt.Indent;
        if (!RestOfLineBlank(p))
            lineBreak();
        return true;
    }
    if (u == QLatin1String("CURSOR")) {
        cursorDecl = true;
        return false;
    }
    if (u == QLatin1String("WHEN") && inException) {
        if (noWhenYet)
            noWhenYet = false;
        else
            blockIndent = qMax(0, blockIndent - opt.Indent);
        return false;
    }
    return false;
}

// Clause keywords; returns whether the word was consumed.
bool Formatter::clauseKeyword(const QString &w, int p)
{
    const QString u = w.toUpper();
    const bool sel = mode == Mode::Select;
    auto keyword = [&](int newClause, const QString &text, int line) {
        // line: 0 none, 1 new line, 2 new line if needed
        FlushPending();
        clause = newClause;
        if (line == 1)
            newLine();
        else if (line == 2)
            newLineIfNeeded();
        write(KeywordColumn(text));
    };
    if (u == QLatin1String("SELECT")) {
        FlushPending();
        clause = clSelect;
        mode = Mode::Select;
        inParen = false;
        if (!lineStart && !out.isEmpty())
            lineBreak();
        if (!indented && !out.isEmpty())
            writeIndent();
        write(KeywordColumn(CaseKeyword(w)));
        return true;
    }
    if (u == QLatin1String("FROM") && (sel || mode == Mode::Delete)) {
        keyword(clTables, CaseKeyword(w), 1);
        return true;
    }
    if (u == QLatin1String("WHERE")) {
        FlushPending();
        afterBetween = false;
        // Outside a statement the layout knows the line the WHERE stands on
        // may already be a new one (the text formatted before).
        const bool outside = mode == Mode::None;
        keyword(clConditions, CaseKeyword(w), outside ? 2 : 1);
        blanksAfterKeyword = outside;
        return true;
    }
    if (u == QLatin1String("AND")) {
        clause = clConditions;
        return false;
    }
    if (u == QLatin1String("OR") && (sel || mode == Mode::Update || mode == Mode::Delete)) {
        clause = clConditions;
        return false;
    }
    // GROUP and ORDER are written with their BY, and that BY (only that one:
    // not the BY of a later PARTITION BY) is dropped where it stands. Without
    // a BY after it (WITHIN GROUP (...)) the word is no clause keyword.
    if (u == QLatin1String("GROUP") && sel && WordFollows(p, "BY")) {
        keyword(clGroupBy, CaseKeyword(w) + QLatin1Char(' ') + CaseKeyword(QStringLiteral("BY")), 1);
        byFollows = true;
        return true;
    }
    if (u == QLatin1String("ORDER") && sel && WordFollows(p, "BY")) {
        keyword(clOrderBy, CaseKeyword(w) + QLatin1Char(' ') + CaseKeyword(QStringLiteral("BY")), 1);
        byFollows = true;
        return true;
    }
    if (u == QLatin1String("BY") && (sel || mode == Mode::Update)) {
        if ((clause == clGroupBy || clause == clOrderBy) && byFollows) {
            byFollows = false;
            return true;
        }
        return false;
    }
    if (u == QLatin1String("HAVING") && sel) {
        keyword(clHaving, CaseKeyword(w), 1);
        return true;
    }
    if (sel && IsJoinWord(u) && JoinWordAt(p)) {
        FlushPending();
        if (joinOpen) {
            if (!outEndsWith(QLatin1Char(' ')) && !outEndsWith(QLatin1Char('(')))
                write(QLatin1Char(' '));
            write(CaseKeyword(w));
        } else {
            newLine();
            write(KeywordColumn(CaseKeyword(w)));
        }
        joinOpen = true;
        return true;
    }
    if (sel && u == QLatin1String("JOIN")) {
        FlushPending();
        if (joinOpen) {
            // (No blank after "(": one there would end the join on the
            // next pass.)
            if (!outEndsWith(QLatin1Char(' ')) && !outEndsWith(QLatin1Char('(')))
                write(QLatin1Char(' '));
            write(CaseKeyword(w));
            write(QLatin1Char(' '));
        } else {
            newLine();
            write(KeywordColumn(CaseKeyword(w)));
        }
        joinOpen = false;
        return true;
    }
    if (u == QLatin1String("ON") && joinOpen) {
        keyword(clConditions, CaseKeyword(w), 1);
        return true;
    }
    if (u == QLatin1String("INSERT") && eqNoCase(wordAt(p), QLatin1String("INTO"))) {
        FlushPending();
        clause = clInsertCols;
        mode = Mode::Insert;
        inListParen = false;
        if (!lineStart)
            lineBreak();
        if (!indented)
            writeIndent();
        write(KeywordColumn(CaseKeyword(w) + QLatin1Char(' ') + CaseKeyword(QStringLiteral("INTO"))));
        intoFollows = true;
        return true;
    }
    // Only the INTO of INSERT INTO is written with the INSERT; any other
    // (RETURNING ... INTO of a procedure) belongs to the statement.
    if (u == QLatin1String("INTO") && mode == Mode::Insert && intoFollows) {
        intoFollows = false;
        return true;
    }
    if (u == QLatin1String("VALUES") && mode == Mode::Insert) {
        inListParen = false;
        keyword(clValues, CaseKeyword(w), 2);
        return true;
    }
    if (u == QLatin1String("UPDATE") && !QStringView(out).trimmed().endsWith(QLatin1String("FOR"), Qt::CaseInsensitive)) {
        mode = Mode::Update;
        keyword(clTables, CaseKeyword(w), 2);
        return true;
    }
    if (u == QLatin1String("SET") && mode == Mode::Update) {
        FlushPending();
        keyword(clSet, CaseKeyword(w), 2);
        return true;
    }
    if (u == QLatin1String("DELETE")) {
        mode = Mode::Delete;
        keyword(clTables, CaseKeyword(w), 2);
        return true;
    }
    // At the start of the text or of a line a UNION opens no empty line:
    // formatting again would add one more each time.
    if (u == QLatin1String("UNION")) {
        mode = Mode::Select;
        keyword(clSelect, CaseKeyword(w), 2);
        return true;
    }
    if (u == QLatin1String("FOR") && (sel || mode == Mode::Update)) {
        keyword(clause, CaseKeyword(w), 2);
        return true;
    }
    return false;
}

// Lists: select list, INSERT columns, VALUES, tables, GROUP BY, ORDER BY.
void Formatter::listRule(const QString &w, int p)
{
    if (!w.isEmpty()) {
        if (outEndsWith(QLatin1Char(')')))
            write(QLatin1Char(' '));
        write(CaseWord(w));
    }
    const QChar d = delim;
    const bool listClause = clause == clInsertCols || clause == clValues;
    if (d == QLatin1Char(',')) {
        const bool nested = listClause ? inParen : (inParen || inListParen);
        listComma(p, nested || opt.ItemReturn == 1);
        return;
    }
    if (d == QLatin1Char('(')) {
        if (clause == clInsertCols && !inListParen) {
            lineBreak();
            writeIndent();
            out += KeywordColumn(QString(7, QLatin1Char(' ')));
        }
        write(d);
        return;
    }
    if (d == QLatin1Char(')')) {
        if (clause == clInsertCols && !inParen) {
            // The list ends its line also where the input's line ends
            // after it: a line feed in a list is a blank, never a break.
            CopyTrailingComment(p + 1);
            write(d);
            lineBreak();
        } else {
            write(d);
        }
        return;
    }
    if (d == QLatin1Char(' ')) {
        // (The leading blanks of an input line: its line feed has been
        // handled as a blank or as nothing.)
        if (outEndsWith(QLatin1Char(' ')) || outEndsWith(QLatin1Char(',')) || leadingBlank(p) || lineStart)
            return;
        // "(" then a clause keyword on a line of its own ("FILTER (",
        // " WHERE ..."): the keyword's line break follows the bracket.
        if (outEndsWith(QLatin1Char('(')) && NextIsClauseKeyword(skipWhite(p)))
            return;
        if (NextIsPlainItem(p + 1) || inParen)
            write(QLatin1Char(' '));
        return;
    }
    if (d == QLatin1Char('\n')) {
        if (NextIsComment(p + 1) && !lineStart) {
            continuationLine(true);
            return;
        }
        // (The next line may begin with blanks before its clause keyword:
        // the keyword's own line break follows, so no blank goes before it.)
        if (outEndsWith(QLatin1Char(' ')) || outEndsWith(QLatin1Char(',')) || NextIsComma(p + 1)
            || NextIsClauseKeyword(skipWhite(p + 1)) || lineStart)
            return;
        write(QLatin1Char(' '));
        return;
    }
    if (d == QLatin1Char('\r'))
        return;
    // (The "*" of a "/*" never gets here: the comment is copied whole or
    // its text goes through the comment rules, so a "*" after the "/" that
    // closed a comment is an operator and stays.)
    if (d == QLatin1Char('*')) {
        write(d);
        return;
    }
    if (d == QLatin1Char(';') && loneSemicolon(p))
        return;
    if (CopyTrailingComment(p) || resumeAt >= 0)
        return;
    write(d);
}

// The SET list: each assignment is collected in pending.
void Formatter::setRule(const QString &w, int p)
{
    if (!w.isEmpty())
        pend(CaseWord(w), !pendingEndsWithAny(" (-/<>"), p - w.size());
    const QChar d = delim;
    if (d == QLatin1Char(',')) {
        FlushPending();
        const bool saved = inParen;
        inParen = false;
        Q_UNUSED(saved)
        listComma(p, opt.ItemReturn == 1);
        return;
    }
    pendDelimiter(d, p, " (-/<>");
}

// Conditions of WHERE, ON and HAVING: pending collects one condition.
void Formatter::conditionRule(const QString &w, int p)
{
    const QString u = w.toUpper();
    if (!w.isEmpty()) {
        const bool andOr = u == QLatin1String("AND") || u == QLatin1String("OR");
        if (u == QLatin1String("BETWEEN")) {
            afterBetween = true;
            pend(CaseWord(w), !pendingEndsWithAny("()"), p - w.size());
        } else if (andOr && afterBetween) {
            afterBetween = false;
            pend(CaseWord(w), !pendingEndsWithAny("();") && !inParen, p - w.size());
        } else if (andOr) {
            FlushPending();
            const QString kw = CaseKeyword(w);
            if (inParen) {
                if (!outEndsWith(QLatin1Char(' ')) && !outEndsWith(QLatin1Char('(')))
                    write(QLatin1Char(' '));
                write(kw + QLatin1Char(' '));
            } else if (opt.ItemReturn == 1) {
                blank();
                write(kw + QLatin1Char(' '));
            } else if (opt.AndPos == 1) {
                // The next condition goes on a line of its own also where
                // the input's line ends after the word (as formatted text
                // does): the line feed of a condition writes nothing.
                blank();
                write(kw);
                if (!NextIsComment(p))
                    continuationLine();
            } else {
                if (!CopyTrailingComment(p, kw)) {
                    newLine();
                    write(KeywordColumn(kw));
                    keywordEnd = int(out.size());
                }
            }
        } else {
            pend(CaseWord(w), !pendingEndsWithAny("()"), p - w.size());
        }
    }
    if (resumeAt >= 0)
        return;
    const QChar d = delim;
    if (d == QLatin1Char('\n')) {
        // A comment on the next line stays on a line of its own, also behind
        // an AND or OR that ends its line (moved up beside it, the next pass
        // would put it before the AND).
        if (NextIsComment(p + 1) && (!pending.isEmpty() || !lineStart)) {
            FlushPending();
            continuationLine(true);
        }
        return;
    }
    pendDelimiter(d, p, afterBetween ? " (-/<>" : " !(-/<>");
}

// Text outside any statement: copied with its line breaks, re-indented.
void Formatter::proceduralRule(const QString &w, int p)
{
    Q_UNUSED(p)
    const QChar d = delim;
    if (!w.isEmpty() || d != QLatin1Char(' '))
        blanksAfterKeyword = false;
    else if (blanksAfterKeyword && !inLiteral())
        return;
    if (!w.isEmpty()) {
        if (lineStart && !indented)
            writeIndent();
        write(inLiteral() ? w : CaseWord(w));
    }
    // (A lone CR inside a comment is part of its text, the text's own last
    // character too: an unclosed comment may end in one.)
    if (d == QLatin1Char('\r')) {
        if (inLiteral() && (p + 1 < in.size() ? in.at(p + 1) != QLatin1Char('\n') : p != flushCrAt))
            write(d);
        return;
    }
    if (d == QLatin1Char('\n')) {
        lineBreak();
        return;
    }
    if (d == QLatin1Char(' ')) {
        if (lineStart && !inLiteral())
            return; // leading blanks of the input line
        if (!inLiteral() && outEndsWith(QLatin1Char(' ')) && RestOfLineBlank(p))
            return; // one blank at most ends a line
        if (indented && out.endsWith(QString(blockIndent, QLatin1Char(' '))) && w.isEmpty()
            && (out.size() == blockIndent || out.at(out.size() - blockIndent - 1) == QLatin1Char('\n'))
            && !inLiteral())
            return; // no blank right after the block indent
        write(d);
        return;
    }
    if (lineStart && !indented && !(d == QLatin1Char(';') && loneSemicolon(p)))
        writeIndent();
    write(d);
}

// Inside comments and literals while a statement is being laid out.
void Formatter::literalRule(const QString &w, int p)
{
    const QChar d = delim;
    // A line of a block comment gets the indent of the statement in place
    // of its own leading blanks (kept, they would add up pass by pass).
    if (commentLineStart && w.isEmpty() && d == QLatin1Char(' '))
        return;
    commentLineStart = false;
    FlushPending();
    write(w);
    if (d == QLatin1Char('\r')) {
        if (p + 1 < in.size() && in.at(p + 1) == QLatin1Char('\n'))
            return;
        write(d);
        return;
    }
    if (d == QLatin1Char('\n')) {
        if (inLineC) {
            inLineC = false;
            if (!NextIsClauseKeyword(p + 1)) {
                continuationLine(true);
            }
        } else {
            continuationLine();
            commentLineStart = inBlockC;
        }
        return;
    }
    write(d);
}

void Formatter::handle(const QString &w, int p)
{
    delim = in.at(p);
    // In code and at the end of a line comment a lone CR ends a line as LF
    // does (the server reads it so): what stands on either side must not
    // run together. (A CR at the very end is the one added to flush the
    // last word, or ends nothing.)
    if (delim == QLatin1Char('\r') && (!inLiteral() || inLineC) && p + 1 < in.size()
        && in.at(p + 1) != QLatin1Char('\n'))
        delim = QLatin1Char('\n');
    bool consumed = false;
    if (!inLiteral() && !w.isEmpty()) {
        if (mode == Mode::None) {
            consumed = blockKeyword(w, p);
            // What a block keyword wrote ends the keyword column of a
            // clause keyword before it.
            if (consumed)
                blanksAfterKeyword = false;
        } else
            afterEnd = false;
        wordClause = clause;
        if (!consumed)
            consumed = clauseKeyword(w, p);
    }
    const QString word = consumed ? QString() : w;

    // Where a literal or comment begins, the opening delimiter still goes
    // through the clause rules; inside one, everything is copied.
    if (inLiteral()) {
        if (mode == Mode::None)
            proceduralRule(word, p);
        else
            literalRule(word, p);
    } else if (mode == Mode::None) {
        proceduralRule(word, p);
    } else {
        switch (clause) {
        case clSet: setRule(word, p); break;
        case clConditions:
        case clHaving: conditionRule(word, p); break;
        default: listRule(word, p); break;
        }
    }
    if (resumeAt >= 0)
        return;

    // Literal states. Quotes count only outside comments and the other kind
    // of quote, so an apostrophe in a comment does not swallow the statement.
    const QChar d = delim;
    const QChar next = p + 1 < in.size() ? in.at(p + 1) : QChar();
    const QChar prev = p > 0 ? in.at(p - 1) : QChar();
    // A line comment ended by CR LF ends at the LF, as one ended by LF
    // does: the rules for the line end after a comment see it the same way
    // in a text and in the text formatted.
    if (inLineC) {
        if (d == QLatin1Char('\n') || (d == QLatin1Char('\r') && next != QLatin1Char('\n')))
            inLineC = false;
        return;
    }
    // Block comments nest, as the server reads them.
    if (inBlockC) {
        if (d == QLatin1Char('/') && prev == QLatin1Char('*') && blockOpenedAt < p - 2) {
            if (--blockDepth == 0) {
                inBlockC = false;
                commentEndAt = p + 1;
            }
            blockOpenedAt = -1;
        } else if (d == QLatin1Char('/') && next == QLatin1Char('*')) {
            ++blockDepth;
            blockOpenedAt = p;
        }
        return;
    }
    // Quoted text never gets here: the scan takes it into the word whole.
    if (d == QLatin1Char('-') && next == QLatin1Char('-')) {
        inLineC = true;
        return;
    }
    // A "/*" right after an operator "*" ("*/* c */") opens a comment as
    // well: the server reads it so.
    if (d == QLatin1Char('/') && next == QLatin1Char('*')) {
        inBlockC = true;
        blockDepth = 1;
        blockOpenedAt = p;
        return;
    }
    if (d == QLatin1Char('(')) {
        if ((clause == clInsertCols || clause == clValues) && !inListParen && mode != Mode::None)
            inListParen = true;
        else
            inParen = true;
        return;
    }
    if (d == QLatin1Char(')')) {
        inParen = false;
        return;
    }
    // Statement end.
    if (d == QLatin1Char(';') && mode != Mode::None) {
        FlushPending();
        if (loneSemicolon(p)) {
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            if (!out.endsWith(QLatin1Char('\n')))
                lineBreak();
            write(QLatin1Char(';'));
        }
        lineStart = false;
        indented = false;
        cursorDecl = false;
        mode = Mode::None;
        clause = clNone;
    }
}

QString Formatter::run()
{
    QString word;
    int p = 0;
    while (p < in.size()) {
        const QChar c = in.at(p);
        if (!inBlockC && !inLineC) {
            // Quoted text (with the prefix of E'', B'', X'', U&'' before it)
            // and operators that the layout rules would take apart become
            // part of the word, so they reach the output as they stand.
            int e = -1;
            // What ends a quoted text ends a name too: $a$x$a$$b$y$b$ and
            // $$x$$E'y' are two quoted texts each.
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || !dollarTagAt(in, p, qMax(literalEndAt, 0)).isEmpty()) {
                const bool backslash = c == QLatin1Char('\'') && escapeQuoteAt(in, p, qMax(literalEndAt, 0));
                e = literalEnd(in, p, backslash);
                wordQuoted = true;
                literalEndAt = e;
            } else if (isOperatorChar(c) && (p == 0 || p == commentEndAt || !isOperatorChar(in.at(p - 1)))
                       && !QStringView(in).mid(p).startsWith(QLatin1String("--"))
                       && !QStringView(in).mid(p).startsWith(QLatin1String("/*"))) {
                const int oe = operatorEnd(in, p);
                if (operatorNeedsGlue(QStringView(in).mid(p, oe - p)))
                    e = oe;
            }
            if (e >= 0) {
                word += in.mid(p, e - p);
                p = e;
                if (p == in.size()) {
                    flushCrAt = int(in.size());
                    in += QLatin1Char('\r');
                }
                continue;
            }
        }
        // The sign of an exponent stays in its number.
        if (c == QLatin1Char('-') && !inBlockC && !inLineC && exponentSignAt(in, p, qMax(literalEndAt, 0))) {
            word += c;
            ++p;
            continue;
        }
        // ":=" (a named argument, an assignment) is one token.
        if (c == QLatin1Char('=') && word.endsWith(QLatin1Char(':')) && !inBlockC && !inLineC) {
            word += c;
            ++p;
            if (p == in.size()) {
                flushCrAt = int(in.size());
                in += QLatin1Char('\r');
            }
            continue;
        }
        if (!isDelimiter(c)) {
            word += c;
            ++p;
            if (p == in.size()) {
                // Flush the last word as if a line end followed it.
                flushCrAt = int(in.size());
                in += QLatin1Char('\r');
            }
            continue;
        }
        handle(word, p);
        word.clear();
        wordQuoted = false;
        if (resumeAt >= 0) {
            p = resumeAt;
            resumeAt = -1;
        } else {
            ++p;
        }
    }
    FlushPending();
    // The line end added to flush the last word is not part of the text.
    return out;
}

} // namespace

QString FormatSQL(const QString &text, const TqxFormatOptions &options,
                  const QSet<QString> &keywords)
{
    Formatter f(text, options, keywords);
    return f.run();
}

QString FormatSQL(const QString &text, const TqxFormatOptions &options)
{
    return FormatSQL(text, options, BuiltInKeywords());
}
