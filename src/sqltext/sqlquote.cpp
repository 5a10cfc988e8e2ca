#include "sqltext/sqlquote.h"

#include "sqltext/sqllex.h"
#include "sqltext/texthelp.h"

#include <QSet>
#include <QStringList>

namespace sqltext {

namespace {

// Delphi-style trim: every character up to and including the blank.
QString trimLow(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// Whether a name can stand in SQL without quotes as it is: letters (any
// script), digits, "_" and "$", not beginning with a digit or "$".
bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty())
        return true;
    if (name.at(0).isDigit() || name.at(0) == QLatin1Char('$'))
        return false;
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('$')
            && !c.isSurrogate())
            return false;
    return true;
}

QString enclose(const QString &name)
{
    QString r = name;
    r.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

// The quoting rule. With `acceptQuoted` a name that is already one whole
// double-quoted identifier comes back as it is (text the user typed in
// quotes); without it such a name is a name like any other and is enclosed
// again.
QString quote(const QString &name, NameCase nameCase, bool acceptQuoted)
{
    const QString trimmed = trimLow(name);
    // A name that begins with a double quote is taken as already quoted only
    // when it is one whole quoted identifier; anything else that begins with
    // one (a quote inside, text after the closing quote) is quoted like any
    // other name, so that no name can end the identifier early.
    const bool preQuoted =
        acceptQuoted && trimmed.startsWith(QLatin1Char('"')) && isQuotedIdentifier(trimmed);
    if (!preQuoted
        && (trimmed != name.toLower() || name.contains(QLatin1Char('-')) || nameCase == NameCase::Quoted
            || !isPlainIdentifier(name) || isKeywordName(name)))
        return enclose(name);
    static const QString special = QStringLiteral("()\uFF08\uFF09 @=") + kBlankMark;
    for (QChar c : name)
        if (special.contains(c))
            return enclose(name);
    return name;
}

const QStringList &intervalTypes()
{
    static const QStringList t = {QStringLiteral("interval"), QStringLiteral("interval[]")};
    return t;
}

const QStringList &numericTypes()
{
    static const QStringList t = {QStringLiteral("numeric"), QStringLiteral("numeric[]")};
    return t;
}

// Types whose modifier is the length or precision itself (no header of 4).
const QStringList &plainModTypes()
{
    static const QStringList t = {
        QStringLiteral("bit"), QStringLiteral("bit[]"), QStringLiteral("bit varying"),
        QStringLiteral("bit varying[]"), QStringLiteral("time with time zone"),
        QStringLiteral("time with time zone[]"), QStringLiteral("time without time zone"),
        QStringLiteral("time without time zone[]"), QStringLiteral("timestamp with time zone"),
        QStringLiteral("timestamp with time zone[]"), QStringLiteral("timestamp without time zone"),
        QStringLiteral("timestamp without time zone[]")};
    return t;
}

} // namespace

bool isQuotedIdentifier(const QString &s)
{
    if (s.size() < 2 || !s.startsWith(QLatin1Char('"')) || !s.endsWith(QLatin1Char('"')))
        return false;
    for (int i = 1; i < s.size() - 1; ++i) {
        if (s.at(i) != QLatin1Char('"'))
            continue;
        if (i + 1 < s.size() - 1 && s.at(i + 1) == QLatin1Char('"'))
            ++i;
        else
            return false;
    }
    return true;
}

// The server's key words that cannot stand as a bare name everywhere:
// reserved ones, those allowed only as function or type names, and those
// allowed only as column names. A name that is one of them is always quoted,
// whatever the upper-case names option says ("DROP TABLE user.t" would
// name the current user).
bool isKeywordName(const QString &name)
{
    static const QSet<QString> words = [] {
        const char *const list[] = {
            // reserved
            "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "both", "case", "cast",
            "check", "collate", "column", "constraint", "create", "current_catalog", "current_date", "current_role",
            "current_time", "current_timestamp", "current_user", "default", "deferrable", "desc", "distinct", "do",
            "else", "end", "except", "false", "fetch", "for", "foreign", "from", "grant", "group", "having", "in",
            "initially", "intersect", "into", "lateral", "leading", "limit", "localtime", "localtimestamp", "not",
            "null", "offset", "on", "only", "or", "order", "placing", "primary", "references", "returning",
            "select", "session_user", "some", "symmetric", "system_user", "table", "then", "to", "trailing", "true",
            "union", "unique", "user", "using", "variadic", "when", "where", "window", "with",
            // function or type names only
            "authorization", "binary", "collation", "concurrently", "cross", "current_schema", "freeze", "full",
            "ilike", "inner", "is", "isnull", "join", "left", "like", "natural", "notnull", "outer", "overlaps",
            "right", "similar", "tablesample", "verbose",
            // column names only
            "between", "bigint", "bit", "boolean", "char", "character", "coalesce", "dec", "decimal", "exists",
            "extract", "float", "greatest", "grouping", "inout", "int", "integer", "interval", "json_array",
            "json_arrayagg", "json_object", "json_objectagg", "least", "national", "nchar", "none", "normalize",
            "nullif", "numeric", "out", "overlay", "position", "precision", "real", "row", "setof", "smallint",
            "substring", "time", "timestamp", "treat", "trim", "values", "varchar", "xmlattributes", "xmlconcat",
            "xmlelement", "xmlexists", "xmlforest", "xmlnamespaces", "xmlparse", "xmlpi", "xmlroot",
            "xmlserialize", "xmltable"};
        QSet<QString> s;
        for (const char *w : list)
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(name.toLower());
}

QString quoteIdent(const QString &name, NameCase nameCase)
{
    return quote(name, nameCase, true);
}

QString quoteCatalogIdent(const QString &name, NameCase nameCase)
{
    return quote(name, nameCase, false);
}

QString quoteLiteral(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    // A backslash would be an escape character in a plain literal when the
    // server runs without standard_conforming_strings; in an escape string
    // literal it is one on every server, so it is doubled there.
    if (r.contains(QLatin1Char('\\'))) {
        r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        return QStringLiteral("E'") + r + QLatin1Char('\'');
    }
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString unquoteIdent(const QString &s)
{
    if (!s.startsWith(QLatin1Char('"')))
        return s;
    QString r;
    for (int i = 1; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('"')) {
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('"')) {
                r += QLatin1Char('"');
                ++i;
                continue;
            }
            break;
        }
        r += s.at(i);
    }
    return r;
}

QString nameAsRead(const QString &word)
{
    if (word.startsWith(QLatin1Char('"')))
        return unquoteIdent(word);
    QString out = word;
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

namespace {

bool isHexDigit(QChar c)
{
    return hexDigitValue(c) >= 0;
}

// The escape character a UESCAPE clause right after FROM names (blanks and
// comments between them allowed), or the backslash without one; a null
// QChar for a clause the server refuses.
QChar unicodeEscape(QStringView text, int from)
{
    QVector<pg::SqlTok> code;
    pg::SqlLexer lexer(text, true, from);
    for (pg::SqlTok t; code.size() < 2 && lexer.next(t);)
        if (t.kind != pg::SqlToken::Space && t.kind != pg::SqlToken::LineComment && t.kind != pg::SqlToken::BlockComment)
            code << t;
    if (code.isEmpty() || code.at(0).kind != pg::SqlToken::Word
        || text.mid(code.at(0).pos, code.at(0).len).compare(QLatin1String("uescape"), Qt::CaseInsensitive) != 0)
        return QLatin1Char('\\');
    if (code.size() < 2 || code.at(1).kind != pg::SqlToken::String || !code.at(1).closed || code.at(1).len != 3
        || text.at(code.at(1).pos) != QLatin1Char('\''))
        return QChar();
    const QChar c = text.at(code.at(1).pos + 1);
    if (isHexDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('\'')
        || c == QLatin1Char('"') || c.isSpace())
        return QChar();
    return c;
}

// The body of a U&"..." name with its escapes undone; empty when one is bad.
QString unicodeName(QStringView body, QChar escape)
{
    QList<uint> points;
    const auto hex = [&](int at, int digits, uint *value) {
        if (at + digits > body.size())
            return false;
        *value = 0;
        for (int i = 0; i < digits; ++i) {
            const QChar d = body.at(at + i);
            const int v = hexDigitValue(d);
            if (v < 0)
                return false;
            *value = *value * 16 + uint(v);
        }
        return true;
    };
    uint high = 0;   // a first half of a surrogate pair waiting for its second
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('"')) {
            points << '"';   // doubled inside the quotes
            ++i;
            continue;
        }
        if (c != escape) {
            if (high)
                return QString();
            points << c.unicode();
            continue;
        }
        if (i + 1 < body.size() && body.at(i + 1) == escape) {
            if (high)
                return QString();
            points << escape.unicode();
            ++i;
            continue;
        }
        uint code = 0;
        if (i + 1 < body.size() && body.at(i + 1) == QLatin1Char('+')) {
            if (!hex(i + 2, 6, &code))
                return QString();
            i += 7;
        } else {
            if (!hex(i + 1, 4, &code))
                return QString();
            i += 4;
        }
        if (code == 0 || code > 0x10FFFF)
            return QString();
        if (high) {
            if (code < 0xDC00 || code > 0xDFFF)
                return QString();
            points << (0x10000 + ((high - 0xD800) << 10) + (code - 0xDC00));
            high = 0;
        } else if (code >= 0xD800 && code <= 0xDBFF) {
            high = code;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return QString();
        } else {
            points << code;
        }
    }
    if (high)
        return QString();
    QString out;
    for (uint p : points)
        out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&p), 1);
    return out;
}

} // namespace

QString nameAsRead(QStringView text, const pg::SqlTok &t)
{
    if (t.kind == pg::SqlToken::Word)
        return nameAsRead(text.mid(t.pos, t.len).toString());
    if (t.kind != pg::SqlToken::QuotedName || !t.closed || t.bodyEnd() <= t.bodyPos)
        return QString();
    if (t.bodyPos - t.pos == 1)
        return nameAsRead(text.mid(t.pos, t.len).toString());
    const QChar escape = unicodeEscape(text, t.end());
    return escape.isNull() ? QString() : unicodeName(text.mid(t.bodyPos, t.bodyEnd() - t.bodyPos), escape);
}

QStringList namesAsRead(const QString &text)
{
    QStringList names;
    bool wantName = true;
    for (const pg::SqlTok &t : pg::sqlTokens(text)) {
        if (t.kind == pg::SqlToken::Space || t.kind == pg::SqlToken::LineComment || t.kind == pg::SqlToken::BlockComment)
            continue;
        const QString w = text.mid(t.pos, t.len);
        if (wantName) {
            // a quoted name closed, not empty and without a Unicode prefix
            const bool quoted = t.kind == pg::SqlToken::QuotedName && t.closed && w.startsWith(QLatin1Char('"'))
                && w.size() > 2;
            if (t.kind != pg::SqlToken::Word && !quoted)
                return {};
            names << nameAsRead(w);
            wantName = false;
        } else if (t.kind == pg::SqlToken::Operator && w == QLatin1String(".")) {
            wantName = true;
        } else {
            return {};
        }
    }
    if (wantName)
        return {};
    return names;
}

// The qualifier of an interval range mask, and whether the mask/precision pair
// is one the catalog writes. `withPrecision` tells whether " (p)" follows.
bool intervalQualifier(int typMod, QString *qualifier, bool *withPrecision)
{
    const int mask = typMod >> 16;
    const int prec = typMod & 0xFFFF;
    const bool precOk = prec >= 0 && prec <= 6;
    *withPrecision = false;
    switch (mask) {
    case 2: *qualifier = QStringLiteral(" MONTH"); break;
    case 4: *qualifier = QStringLiteral(" YEAR"); break;
    case 6: *qualifier = QStringLiteral(" YEAR TO MONTH"); break;
    case 8: *qualifier = QStringLiteral(" DAY"); break;
    case 1024: *qualifier = QStringLiteral(" HOUR"); break;
    case 1032: *qualifier = QStringLiteral(" DAY TO HOUR"); break;
    case 2048: *qualifier = QStringLiteral(" MINUTE"); break;
    case 3072: *qualifier = QStringLiteral(" HOUR TO MINUTE"); break;
    case 3080: *qualifier = QStringLiteral(" DAY TO MINUTE"); break;
    case 4096: *qualifier = QStringLiteral(" SECOND"); break;
    case 6144: *qualifier = QStringLiteral(" MINUTE TO SECOND"); break;
    case 7168: *qualifier = QStringLiteral(" HOUR TO SECOND"); break;
    case 7176: *qualifier = QStringLiteral(" DAY TO SECOND"); break;
    case 32767:
        // All fields: no qualifier, only a precision.
        qualifier->clear();
        *withPrecision = true;
        return precOk;
    default:
        return false;
    }
    const bool seconds = mask == 4096 || mask == 6144 || mask == 7168 || mask == 7176;
    if (!seconds)
        return prec == 65535;
    *withPrecision = precOk;
    return precOk || prec == 65535;
}

QString typeArraySuffix(const QString &typeName)
{
    return typeName.endsWith(QLatin1String("[]")) ? QStringLiteral("[]") : QString();
}

QString typeBaseName(const QString &typeName)
{
    return typeName.endsWith(QLatin1String("[]")) ? typeName.chopped(2) : typeName;
}

QString intervalTypeText(const QString &typeName, int typMod)
{
    QString r = typeBaseName(typeName);
    QString qualifier;
    bool withPrecision = false;
    if (intervalQualifier(typMod, &qualifier, &withPrecision))
        r += qualifier;
    return r + typeArraySuffix(typeName);
}

QString typeModText(const QString &typeName, int typMod)
{
    if (typMod == -1)
        return QString();
    if (intervalTypes().contains(typeName)) {
        QString qualifier;
        bool withPrecision = false;
        if (intervalQualifier(typMod, &qualifier, &withPrecision) && withPrecision)
            return QString::number(typMod & 0xFFFF);
        return QString();
    }
    if (numericTypes().contains(typeName)) {
        const int prec = numericPrecision(typMod);
        const int scale = numericScale(typMod);
        if (prec == 0)
            return QString();
        if (scale != 0)
            return QString::number(prec) + QLatin1Char(',') + QString::number(scale);
        return QString::number(prec);
    }
    if (plainModTypes().contains(typeName))
        return QString::number(typMod);
    return QString::number(typMod - 4);
}

} // namespace sqltext
