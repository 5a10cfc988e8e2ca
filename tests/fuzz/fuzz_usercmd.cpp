// User-command variables: the input is a statement, then (after NUL
// characters) the object name, the schema, the kind and further values; the
// values are tried as they are and, when they hold U+0001, once more with a
// NUL in its place.
//
// Each substitution is refused (qxui::Error) or has the statement's shape,
// read here on its own terms: the statement's tokens with each variable
// replaced by the tokens its place asks for (a name one quoted name, the
// kind its key words, another value one literal holding the value, the
// argument list names for the types given, after their modes), a value inside a literal, quoted
// name or dollar-quoted constant found there as data, and the body of a DO
// block or of a function in SQL or PL/pgSQL, dollar-quoted or a quoted
// literal, taken out of its quoting and read the same way at its own depth.
// Every other token comes out as it was written, under either
// standard_conforming_strings. A value that holds a NUL is always refused.
#include "fuzz_common.h"

#include "platform/ui/qxexcept.h"
#include "shell/usercmd/usercmd.h"
#include "sqltext/sqllex.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

using pg::SqlTok;
using pg::SqlToken;

enum class Kind { Name, Key, Value, TypeList };
struct Var {
    int pos = 0, len = 0;
    QString raw;
    Kind kind = Kind::Value;
};

// The arguments the fuzzer's reader gives: names that a list's text would
// make ambiguous, and a result argument written with its mode.
const QVector<usercmd::ArgumentType> argTypes = {{"", "s.x", "a,b\""}, {"OUT", "pg_catalog", "int4"}};

// The variables as the user documentation gives them: &NAME, &OWNER, &TYPE,
// &0, and &n for n from 1 to the sub-item count - 1, the longest first, in
// one pass. Sub-items 0 and 3 hold names, 4 the argument list.
QVector<Var> variables(const QString &sql, const QString &caption, const QStringList &sub)
{
    QVector<Var> out;
    for (int i = 0; i < sql.size(); ++i) {
        if (sql.at(i) != QLatin1Char('&'))
            continue;
        const QStringView rest = QStringView(sql).mid(i + 1);
        Var v;
        v.pos = i;
        if (rest.startsWith(QLatin1String("NAME"), Qt::CaseInsensitive)) {
            v = {i, 5, caption, Kind::Name};
        } else if (rest.startsWith(QLatin1String("OWNER"), Qt::CaseInsensitive)) {
            v = {i, 6, sub.value(0), Kind::Name};
        } else if (rest.startsWith(QLatin1String("TYPE"), Qt::CaseInsensitive)) {
            v = {i, 5, sub.value(1), Kind::Key};
        } else {
            int digits = 0;
            while (digits < rest.size() && rest.at(digits).isDigit() && rest.at(digits).unicode() < 0x80)
                ++digits;
            for (int len = digits; len >= 1 && !v.len; --len) {
                const QString d = rest.left(len).toString();
                if (len > 1 && d.startsWith(QLatin1Char('0')))
                    continue;
                bool ok = false;
                const int n = d.toInt(&ok);
                if (!ok)
                    continue;
                if (n == 0)
                    v = {i, 1 + len, caption, Kind::Name};
                else if (n <= sub.size() - 1)
                    v = {i, 1 + len, sub.at(n - 1),
                         n == 2                 ? Kind::Key
                         : n == 1 || n - 1 == 3 ? Kind::Name
                         : n - 1 == 4           ? Kind::TypeList
                                                : Kind::Value};
            }
        }
        if (v.len) {
            out.append(v);
            i += v.len - 1;
        }
    }
    return out;
}

// A text with variables: each variable's characters are NUL in `skel` and
// name the variable in `varAt` (-1 elsewhere).
struct Text {
    QString skel;
    QVector<int> varAt;
    void add(const QString &t)
    {
        skel += t;
        varAt.insert(varAt.size(), t.size(), -1);
    }
    void addVar(int var, int len)
    {
        skel += QString(len, QChar(0));
        varAt.insert(varAt.size(), len, var);
    }
    int firstVar(int from, int to) const
    {
        for (int k = from; k < to; ++k)
            if (varAt.at(k) >= 0)
                return k;
        return -1;
    }
};

QVector<SqlTok> tokens(QStringView text, bool scs)
{
    QVector<SqlTok> out;
    for (const SqlTok &t : pg::sqlTokens(text, scs))
        if (t.kind != SqlToken::Space)
            out.append(t);
    return out;
}

// The inside of a literal as the server reads it, in bytes; false for a
// lone quote. An escape the server refuses (\u without its digits, a
// backslash at the end) is kept as written: the statement and the result are
// read by the same rule, so a value is still told from an escape before it.
bool unquote(QStringView in, bool escapes, QByteArray &out)
{
    for (int k = 0; k < in.size();) {
        const QChar c = in.at(k);
        if (c == QLatin1Char('\'')) {
            if (k + 1 >= in.size() || in.at(k + 1) != QLatin1Char('\''))
                return false;
            out += '\'';
            k += 2;
            continue;
        }
        if (c != QLatin1Char('\\') || !escapes) {
            int n = 1;
            if (c.isHighSurrogate() && k + 1 < in.size())
                n = 2;
            out += in.mid(k, n).toUtf8();
            k += n;
            continue;
        }
        if (k + 1 >= in.size()) {
            out += '\\';
            ++k;
            continue;
        }
        const char e = in.at(k + 1).unicode() < 0x80 ? char(in.at(k + 1).unicode()) : 0;
        auto hex = [&](int from, int most, int least, uint &value) {
            int n = 0;
            value = 0;
            while (n < most && from + n < in.size() && in.at(from + n).unicode() < 0x80
                   && isxdigit(in.at(from + n).unicode())) {
                value = value * 16 + uint(QString(in.at(from + n)).toUInt(nullptr, 16));
                ++n;
            }
            return n >= least ? n : -1;
        };
        uint value = 0;
        if (e >= '0' && e <= '7') {
            int n = 0;
            while (n < 3 && k + 1 + n < in.size() && in.at(k + 1 + n) >= QLatin1Char('0')
                   && in.at(k + 1 + n) <= QLatin1Char('7')) {
                value = value * 8 + uint(in.at(k + 1 + n).unicode() - '0');
                ++n;
            }
            out += char(value & 0xFF);
            k += 1 + n;
        } else if (e == 'x') {
            const int n = hex(k + 2, 2, 1, value);
            if (n < 0) {
                out += 'x';
                k += 2;
            } else {
                out += char(value);
                k += 2 + n;
            }
        } else if (e == 'u' || e == 'U') {
            const int want = e == 'u' ? 4 : 8;
            if (hex(k + 2, want, want, value) < 0 || value == 0 || value > 0x10FFFF
                || (value >= 0xD800 && value <= 0xDFFF)) {
                out += '\\';
                ++k;
                continue;
            }
            const char32_t c32 = value;
            out += QString::fromUcs4(&c32, 1).toUtf8();
            k += 2 + want;
        } else {
            const char *simple = "b\bf\fn\nr\rt\t";
            const char *hit = e ? strchr(simple, e) : nullptr;
            if (hit && (hit - simple) % 2 == 0)
                out += hit[1];
            else
                out += in.mid(k + 1, 1).toUtf8();
            k += 2;
        }
    }
    return true;
}

// Whether a String token reads backslash escapes; 0 no, 1 yes, -1 it is a
// kind whose inside is not looked into (B'', X'', U&'').
int escapesOf(QStringView text, const SqlTok &t)
{
    const int prefix = t.bodyPos - t.pos;
    const QChar p = text.at(t.pos).toUpper();
    if (prefix == 1)
        return t.backslashes ? 1 : 0;
    if (prefix == 2 && p == QLatin1Char('E'))
        return 1;
    if (prefix == 2 && p == QLatin1Char('N'))
        return t.backslashes ? 1 : 0;
    return -1;
}

class Shape
{
public:
    Shape(const QVector<Var> &vars) : m_vars(vars) {}

    // Whether `result` has the shape of `cmd` under `scs`; `body` when both
    // are a routine's body. `data`: the values must also be found as data in
    // the literals they went into (under the setting the server reads the
    // statement with; under the other only the tokens must be the same).
    bool check(const Text &cmd, const QString &result, bool scs, bool body, bool data) const
    {
        const QVector<SqlTok> ct = tokens(cmd.skel, scs), rt = tokens(result, scs);
        const QVector<int> bodies = routineBodies(cmd, ct);
        int j = 0;
        auto next = [&]() -> const SqlTok * { return j < rt.size() ? &rt.at(j++) : nullptr; };
        auto rtext = [&](const SqlTok &t) { return QStringView(result).mid(t.pos, t.len); };
        for (int i = 0; i < ct.size(); ++i) {
            const SqlTok &c = ct.at(i);
            // a word written against a variable makes one name with it
            if (isVarChar(cmd, c) || (c.kind == SqlToken::Word && i + 1 < ct.size() && isVarChar(cmd, ct.at(i + 1))
                                       && ct.at(i + 1).pos == c.end())) {
                i = group(cmd, ct, i, rt, j, result, scs) - 1;
                if (i < -1)
                    return false;
                continue;
            }
            if (cmd.firstVar(c.pos, c.end()) < 0) {
                const SqlTok *r = next();
                if (!r || r->kind != c.kind || rtext(*r) != QStringView(cmd.skel).mid(c.pos, c.len)
                    || r->closed != c.closed || r->continues != c.continues)
                    return false;
                continue;
            }
            const SqlTok *r = next();
            // a string that continued another still does, and one that did
            // not still does not (an E before it would end the literal)
            if (!r || r->kind != c.kind || r->closed != c.closed || r->continues != c.continues)
                return false;
            switch (c.kind) {
            case SqlToken::String: {
                const int esc = escapesOf(cmd.skel, c);
                if (bodies.at(i) == 2)
                    return false;
                if (bodies.at(i) == 1) {
                    Text inner;
                    if (esc < 0 || !inside(cmd, c, esc == 1, &inner))
                        return false;
                    QByteArray got;
                    const int resc = escapesOf(result, *r);
                    if (resc < 0 || !unquote(QStringView(result).mid(r->bodyPos, r->bodyEnd() - r->bodyPos), resc == 1, got))
                        return false;
                    for (const bool s : {scs, !scs})
                        if (!check(inner, QString::fromUtf8(got), s, true, data && s == scs))
                            return false;
                    break;
                }
                if (esc < 0 || !data)
                    break;
                QByteArray want, got;
                if (!literal(cmd, c, esc == 1, &want))
                    return false;
                const int resc = escapesOf(result, *r);
                if (resc < 0 || !unquote(QStringView(result).mid(r->bodyPos, r->bodyEnd() - r->bodyPos), resc == 1, got)
                    || got != want)
                    return false;
                break;
            }
            case SqlToken::QuotedName:
                if (c.bodyPos - c.pos == 1) {
                    QString want, written;
                    for (int k = c.bodyPos; k <= c.bodyEnd(); ++k) {
                        if (k < c.bodyEnd() && cmd.varAt.at(k) < 0) {
                            written += cmd.skel.at(k);
                            continue;
                        }
                        want += written.replace(QStringLiteral("\"\""), QStringLiteral("\""));
                        written.clear();
                        if (k < c.bodyEnd() && (k == c.bodyPos || cmd.varAt.at(k - 1) != cmd.varAt.at(k)))
                            want += m_vars.at(cmd.varAt.at(k)).raw;
                    }
                    QString got = rtext(*r).mid(1, r->bodyEnd() - r->bodyPos).toString();
                    if (got.replace(QStringLiteral("\"\""), QStringLiteral("\"")) != want)
                        return false;
                }
                break;
            case SqlToken::DollarString: {
                if (body || bodies.at(i) == 2 || r->tag != c.tag)
                    return false;
                Text inner;
                for (int k = c.bodyPos; k < c.bodyEnd(); ++k)
                    if (cmd.varAt.at(k) < 0)
                        inner.add(cmd.skel.at(k));
                    else if (k == c.bodyPos || cmd.varAt.at(k - 1) != cmd.varAt.at(k))
                        inner.addVar(cmd.varAt.at(k), lengthOf(cmd, k));
                const QString got = rtext(*r).mid(r->bodyPos - r->pos, r->bodyEnd() - r->bodyPos).toString();
                if (bodies.at(i) == 1) {
                    for (const bool s : {scs, !scs})
                        if (!check(inner, got, s, true, data && s == scs))
                            return false;
                } else if (got != filled(inner)) {
                    return false;
                }
                break;
            }
            case SqlToken::LineComment:
            case SqlToken::BlockComment:
                break;
            default:
                return false;
            }
        }
        return j == rt.size();
    }

private:
    const QVector<Var> &m_vars;

    static bool isVarChar(const Text &t, const SqlTok &tok)
    {
        return tok.kind == SqlToken::Operator && tok.len == 1 && t.varAt.at(tok.pos) >= 0;
    }
    static int lengthOf(const Text &t, int k)
    {
        int n = 0;
        while (k + n < t.varAt.size() && t.varAt.at(k + n) == t.varAt.at(k))
            ++n;
        return n;
    }
    QString filled(const Text &t) const
    {
        QString out;
        for (int k = 0; k < t.skel.size(); ++k)
            if (t.varAt.at(k) < 0)
                out += t.skel.at(k);
            else if (k == 0 || t.varAt.at(k - 1) != t.varAt.at(k))
                out += m_vars.at(t.varAt.at(k)).raw;
        return out;
    }

    // The bytes a literal of the statement holds with the values in it.
    bool literal(const Text &cmd, const SqlTok &c, bool escapes, QByteArray *out) const
    {
        int k = c.bodyPos;
        while (k < c.bodyEnd()) {
            if (cmd.varAt.at(k) >= 0) {
                *out += m_vars.at(cmd.varAt.at(k)).raw.toUtf8();
                k += lengthOf(cmd, k);
                continue;
            }
            int e = k;
            while (e < c.bodyEnd() && cmd.varAt.at(e) < 0)
                ++e;
            if (!unquote(QStringView(cmd.skel).mid(k, e - k), escapes, *out))
                return false;
            k = e;
        }
        return true;
    }
    // A quoted body of the statement taken out of its quoting, variables kept.
    bool inside(const Text &cmd, const SqlTok &c, bool escapes, Text *out) const
    {
        int k = c.bodyPos;
        while (k < c.bodyEnd()) {
            if (cmd.varAt.at(k) >= 0) {
                const int n = lengthOf(cmd, k);
                out->addVar(cmd.varAt.at(k), n);
                k += n;
                continue;
            }
            int e = k;
            while (e < c.bodyEnd() && cmd.varAt.at(e) < 0)
                ++e;
            QByteArray bytes;
            if (!unquote(QStringView(cmd.skel).mid(k, e - k), escapes, bytes))
                return false;
            out->add(QString::fromUtf8(bytes));
            k = e;
        }
        return true;
    }

    // A variable in code with the words written against it; the result's
    // tokens from `j` must be what its place asks for. The next statement
    // token, or -2 on a mismatch.
    int group(const Text &cmd, const QVector<SqlTok> &ct, int i, const QVector<SqlTok> &rt, int &j,
              const QString &result, bool scs) const
    {
        int vars = 0, words = 0, last = -1, end = ct.at(i).pos;
        while (i < ct.size() && ct.at(i).pos == end) {
            const SqlTok &t = ct.at(i);
            if (isVarChar(cmd, t)) {
                last = cmd.varAt.at(t.pos);
                ++vars;
                end = t.pos + lengthOf(cmd, t.pos);
                while (i < ct.size() && ct.at(i).pos < end)
                    ++i;
                continue;
            }
            const bool digits = t.kind == SqlToken::Number && vars > 0
                && std::all_of(cmd.skel.begin() + t.pos, cmd.skel.begin() + t.end(), [](QChar ch) { return ch.isDigit(); });
            if ((t.kind != SqlToken::Word && !digits) || (vars == 0 && words > 0))
                break;
            ++words;
            end = t.end();
            ++i;
        }
        QVector<SqlTok> want;   // kinds and texts, from a text written here
        QString wantText;
        const Var *v = vars == 1 && words == 0 ? &m_vars.at(last) : nullptr;
        static const QRegularExpression keyWord(QStringLiteral("^[A-Za-z][A-Za-z ]*$"));
        if (v && v->kind == Kind::Key && keyWord.match(v->raw).hasMatch()) {
            wantText = v->raw;
        } else if (v && v->kind == Kind::TypeList) {
            // Read as the server reads an argument list, not written again
            // the way the command writes it: per argument, after a comma,
            // the key word of its mode when it has one, then the type's
            // schema, a point and its name, each a name the server takes
            // back to exactly the catalog's text.
            auto take = [&]() -> const SqlTok * { return j < rt.size() ? &rt.at(j++) : nullptr; };
            auto text = [&](const SqlTok *t) { return QStringView(result).mid(t->pos, t->len); };
            auto names = [&](const SqlTok *t, const QString &name) {
                if (!t || !t->closed)
                    return false;
                if (t->kind == SqlToken::Word)   // folded to lower case
                    return text(t).toString().toLower() == name;
                if (t->kind != SqlToken::QuotedName || t->bodyPos - t->pos != 1)
                    return false;
                return QStringView(result).mid(t->bodyPos, t->bodyEnd() - t->bodyPos).toString().replace(
                           QStringLiteral("\"\""), QStringLiteral("\"")) == name;
            };
            for (int a = 0; a < argTypes.size(); ++a) {
                const SqlTok *t = nullptr;
                if (a > 0 && (!(t = take()) || t->kind != SqlToken::Operator || text(t) != QLatin1String(",")))
                    return -2;
                const QString &mode = argTypes.at(a).mode;
                if (!mode.isEmpty()
                    && (!(t = take()) || t->kind != SqlToken::Word || text(t).compare(mode, Qt::CaseInsensitive) != 0))
                    return -2;
                if (!names(take(), argTypes.at(a).schema))
                    return -2;
                if (!(t = take()) || t->kind != SqlToken::Operator || text(t) != QLatin1String("."))
                    return -2;
                if (!names(take(), argTypes.at(a).name))
                    return -2;
            }
            return i;
        }
        if (!wantText.isNull()) {
            for (const SqlTok &w : tokens(wantText, scs)) {
                if (j >= rt.size() || rt.at(j).kind != w.kind
                    || QStringView(result).mid(rt.at(j).pos, rt.at(j).len) != QStringView(wantText).mid(w.pos, w.len))
                    return -2;
                ++j;
            }
            return i;
        }
        if (j >= rt.size())
            return -2;
        const SqlTok &r = rt.at(j++);
        if (v && v->kind != Kind::Name) {
            QByteArray got;
            const int esc = r.kind == SqlToken::String ? escapesOf(result, r) : -1;
            if (esc < 0 || !r.closed || !unquote(QStringView(result).mid(r.bodyPos, r.bodyEnd() - r.bodyPos), esc == 1, got)
                || got != v->raw.toUtf8())
                return -2;
            return i;
        }
        if (r.kind != SqlToken::QuotedName || !r.closed || r.bodyPos - r.pos != 1)
            return -2;
        if (v && QStringView(result).mid(r.bodyPos, r.bodyEnd() - r.bodyPos).toString().replace(
                     QStringLiteral("\"\""), QStringLiteral("\"")) != v->raw)
            return -2;
        return i;
    }

    // Per statement token: 1 the body of a DO block or a routine in SQL or
    // PL/pgSQL, 2 one in another language, 0 anything else.
    static QVector<int> routineBodies(const Text &cmd, const QVector<SqlTok> &ct)
    {
        QVector<int> kinds(ct.size(), 0);
        auto word = [&](int k) {
            return k >= 0 && k < ct.size() && ct.at(k).kind == SqlToken::Word
                ? cmd.skel.mid(ct.at(k).pos, ct.at(k).len).toUpper()
                : QString();
        };
        int start = 0;
        for (int t = 0; t <= ct.size(); ++t) {
            if (t < ct.size() && ct.at(t).kind != SqlToken::Semicolon)
                continue;
            QVector<int> sig;
            for (int k = start; k < t; ++k)
                if (ct.at(k).kind != SqlToken::LineComment && ct.at(k).kind != SqlToken::BlockComment)
                    sig << k;
            int routine = -1;
            bool isDo = false;
            for (int i = 0; i < sig.size() && routine < 0; ++i) {
                const QString w = word(sig.at(i));
                const SqlToken nk = i + 1 < sig.size() ? ct.at(sig.at(i + 1)).kind : SqlToken::Space;
                if (w == QLatin1String("DO") && (i == 0 || nk == SqlToken::String || nk == SqlToken::DollarString
                                                 || (i + 1 < sig.size() && word(sig.at(i + 1)) == QLatin1String("LANGUAGE")))) {
                    routine = i;
                    isDo = true;
                }
                if (w == QLatin1String("CREATE"))
                    for (int k = i + 1; k < sig.size() && k <= i + 3; ++k)
                        if (word(sig.at(k)) == QLatin1String("FUNCTION") || word(sig.at(k)) == QLatin1String("PROCEDURE"))
                            routine = i;
            }
            if (routine >= 0) {
                QString language = isDo ? QStringLiteral("plpgsql") : QString();
                int languageToken = -1;
                for (int i = 0; i + 1 < sig.size(); ++i) {
                    if (word(sig.at(i)) != QLatin1String("LANGUAGE"))
                        continue;
                    const SqlTok &l = ct.at(sig.at(i + 1));
                    languageToken = sig.at(i + 1);
                    language.clear();
                    if (cmd.firstVar(l.pos, l.end()) >= 0)
                        continue;
                    if (l.kind == SqlToken::Word)
                        language = cmd.skel.mid(l.pos, l.len).toLower();
                    else if ((l.kind == SqlToken::String || l.kind == SqlToken::QuotedName) && l.bodyPos - l.pos == 1)
                        language = cmd.skel.mid(l.bodyPos, l.bodyEnd() - l.bodyPos);
                    if (l.kind == SqlToken::String)
                        language = language.toLower();
                }
                const int kind = language == QLatin1String("plpgsql") || language == QLatin1String("sql") ? 1 : 2;
                for (int k = start; k < t; ++k)
                    if (ct.at(k).kind == SqlToken::DollarString)
                        kinds[k] = kind;
                int depth = 0;
                for (int i = routine + 1; i < sig.size(); ++i) {
                    const SqlTok &tok = ct.at(sig.at(i));
                    depth += tok.kind == SqlToken::OpenParen ? 1 : tok.kind == SqlToken::CloseParen ? -1 : 0;
                    if (tok.kind != SqlToken::String || depth != 0 || sig.at(i) == languageToken)
                        continue;
                    const SqlTok &prev = ct.at(sig.at(i - 1));
                    const bool comma = prev.kind == SqlToken::Operator && cmd.skel.mid(prev.pos, prev.len) == QLatin1String(",")
                        && i >= 2 && kinds.at(sig.at(i - 2)) != 0;
                    if (isDo || word(sig.at(i - 1)) == QLatin1String("AS") || comma)
                        kinds[sig.at(i)] = kind;
                }
            }
            start = t + 1;
        }
        // a string continued on the next line is part of the literal before
        // it: of the body, when that is one
        for (int k = 0, last = -1; k < ct.size(); ++k) {
            if (ct.at(k).kind != SqlToken::String)
                continue;
            if (ct.at(k).continues && last >= 0)
                kinds[k] = kinds.at(last);
            last = k;
        }
        return kinds;
    }
};

void one(const QString &sql, const QString &caption, const QStringList &subItems)
{
    const QVector<Var> vars = variables(sql, caption, subItems);
    bool nul = false;
    Text cmd;
    int k = 0;
    for (int v = 0; v < vars.size(); ++v) {
        cmd.add(sql.mid(k, vars.at(v).pos - k));
        cmd.addVar(v, vars.at(v).len);
        k = vars.at(v).pos + vars.at(v).len;
        nul = nul || vars.at(v).raw.contains(QChar(0));
    }
    cmd.add(sql.mid(k));
    const usercmd::ArgumentTypes reader = [] { return argTypes; };
    const Shape shape(vars);
    for (const int scs : {-1, 0, 1}) {
        const std::optional<bool> setting = scs < 0 ? std::nullopt : std::optional<bool>(scs == 1);
        QString result;
        try {
            result = usercmd::SubstituteVariables(sql, caption, subItems, {0, 3}, setting, {4}, reader);
        } catch (const qxui::Error &) {
            continue;
        }
        FUZZ_CHECK(!nul);
        if (vars.isEmpty()) {
            FUZZ_CHECK(result == sql);
            continue;
        }
        // the values are data under the session's setting (on when not known)
        const bool read = setting.value_or(true);
        for (const bool s : {read, !read})
            FUZZ_CHECK(shape.check(cmd, result, s, false, s == read));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList p = fuzz::parts(fuzz::text(data, size));
    if (p.size() < 2)
        return 0;
    const QString sql = p.at(0);
    one(sql, p.at(1), p.mid(2));
    QStringList withNul = p.mid(1);
    for (QString &s : withNul)
        s.replace(QChar(1), QChar(0));
    if (withNul != p.mid(1))
        one(sql, withNul.first(), withNul.mid(1));
    return 0;
}
