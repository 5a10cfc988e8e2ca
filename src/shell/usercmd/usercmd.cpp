#include "shell/usercmd/usercmd.h"

#include "platform/base/qxwords.h"
#include "shell/usercmd/qxdoc.h"
#include "core/options/qxsub_globals.h"
#include "platform/ui/qxexcept.h"
#include "core/sql/qxsub_text.h"
#include "core/sql/qxsub_sqllex.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <QSet>

#include <algorithm>

namespace usercmd {

namespace {
const QString Element = QStringLiteral("USERCMD");
} // namespace

QString Folder()
{
    return SharedDataDir + QStringLiteral("USERCMD/");
}

QStringList FileNames()
{
    // Matched without regard to case, as the folder would be on Windows.
    QStringList names;
    const QFileInfoList files =
        QDir(Folder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &fi : files)
        if (fi.suffix().compare(QLatin1String("cmd"), Qt::CaseInsensitive) == 0 && !fi.completeBaseName().isEmpty())
            names << fi.completeBaseName();
    return names;
}

QString FilePath(const QString &name)
{
    // A file of the name in another case is the same command (the names of
    // the menus came from the folder as it is).
    QDir dir(Folder());
    const QString exact = name + QStringLiteral(".cmd");
    if (!QFileInfo::exists(dir.filePath(exact))) {
        for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (f.compare(exact, Qt::CaseInsensitive) == 0)
                return dir.filePath(f);
    }
    return dir.filePath(exact);
}

QString CleanName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            continue;
        out += c;
    }
    out = out.trimmed();
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out.trimmed();
}

int ReadSeq(const QString &name)
{
    QDomElement body;
    if (qxdoc::Read(FilePath(name), Element, &body) != qxdoc::ReadStatus::Ok)
        return 0;
    return qxdoc::IntAttr(body, QStringLiteral("SEQ"), 0);
}

void SortCommands(QList<QPair<QString, int>> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const QPair<QString, int> &a, const QPair<QString, int> &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (int i = 0; i < items.size() - 1; ++i)
        for (int j = i + 1; j < items.size(); ++j)
            if (items.at(j).second < items.at(i).second)
                items.swapItemsAt(i, j);
}

bool ReadCommand(const QString &name, TUserCommand &cmd, QString *error)
{
    QDomElement body;
    if (qxdoc::Read(FilePath(name), Element, &body, nullptr, error) != qxdoc::ReadStatus::Ok)
        return false;
    TUserCommand c;
    c.Name = name;
    if (!body.isNull()) {
        bool ok1 = false, ok2 = false, ok3 = false;
        c.Dialog = qxdoc::BoolAttr(body, QStringLiteral("DIALOG"), &ok1);
        c.SQLWindow = qxdoc::BoolAttr(body, QStringLiteral("SQLWINDOW"), &ok2);
        c.Error = qxdoc::BoolAttr(body, QStringLiteral("ERROR"), &ok3);
        if (!ok1 || !ok2 || !ok3)
            return false;
        c.Seq = qxdoc::IntAttr(body, QStringLiteral("SEQ"), 0);
        c.ShortCut = qxdoc::IntAttr(body, QStringLiteral("SHORTCUT"), 0);
        c.SQL = qxdoc::TextAttr(body, QStringLiteral("SQL"));
    }
    cmd = c;
    return true;
}

bool WriteCommand(const TUserCommand &cmd)
{
    if (!QDir().mkpath(Folder()))
        return false;
    QDomElement body;
    QDomDocument doc = qxdoc::Create(Element, &body);
    body.setAttribute(QStringLiteral("SEQ"), cmd.Seq);
    qxdoc::SetTextAttr(body, QStringLiteral("NAME"), cmd.Name);
    body.setAttribute(QStringLiteral("SHORTCUT"), cmd.ShortCut);
    body.setAttribute(QStringLiteral("DIALOG"), cmd.Dialog ? 1 : 0);
    body.setAttribute(QStringLiteral("SQLWINDOW"), cmd.SQLWindow ? 1 : 0);
    body.setAttribute(QStringLiteral("ERROR"), cmd.Error ? 1 : 0);
    qxdoc::SetTextAttr(body, QStringLiteral("SQL"), cmd.SQL);
    return qxdoc::Write(doc, Folder() + cmd.Name + QStringLiteral(".cmd"));
}

namespace {

enum class VarKind { Name, Kind, Value, TypeList };

struct Var {
    int pos = 0, len = 0;   // in the statement as written
    QString raw;
    VarKind kind = VarKind::Value;
};

[[noreturn]] void cannotPlace(const QString &raw)
{
    throw qxui::Error(QStringLiteral("置換する値を SQL 文に埋め込めません。\r\n") + raw);
}

bool isBlankOrComment(const pg::SqlTok &t)
{
    return t.kind == pg::SqlToken::Space || t.kind == pg::SqlToken::LineComment
        || t.kind == pg::SqlToken::BlockComment;
}

// The variables of the statement, in one pass: a value that was put in is
// never looked at again, and the longest variable wins ("&10" before "&1").
QVector<Var> findVariables(const QString &sql, const QString &caption, const QStringList &subItems,
                           const QSet<int> &nameSubItems, const QSet<int> &typeListSubItems)
{
    auto numbered = [&](const QString &digits, Var &v) {
        if (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            return false;
        bool ok = false;
        const int n = digits.toInt(&ok);
        // "&n" exists for n = 0 and for 1 .. sub-item count - 1.
        if (!ok || n < 0 || (n > 0 && n > subItems.size() - 1))
            return false;
        if (n == 0) {
            v.raw = caption;
            v.kind = VarKind::Name;
        } else {
            v.raw = subItems.at(n - 1);
            v.kind = n == 2                               ? VarKind::Kind
                : n == 1 || nameSubItems.contains(n - 1)     ? VarKind::Name
                : typeListSubItems.contains(n - 1)           ? VarKind::TypeList
                                                             : VarKind::Value;
        }
        return true;
    };
    QVector<Var> vars;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        if (sql.at(i) != QLatin1Char('&'))
            continue;
        const QStringView rest = QStringView(sql).mid(i + 1);
        Var v;
        v.pos = i;
        const struct {
            const char *word;
            int index; // -1 the caption
            VarKind kind;
        } words[] = {{"NAME", -1, VarKind::Name}, {"OWNER", 0, VarKind::Name}, {"TYPE", 1, VarKind::Kind}};
        for (const auto &w : words) {
            const QLatin1String word(w.word);
            if (rest.startsWith(word, Qt::CaseInsensitive)) {
                v.raw = w.index < 0 ? caption : subItems.value(w.index);
                v.kind = w.kind;
                v.len = 1 + int(word.size());
                break;
            }
        }
        if (!v.len) {
            int k = 0;
            while (k < rest.size() && rest.at(k) >= QLatin1Char('0') && rest.at(k) <= QLatin1Char('9'))
                ++k;
            for (int len = k; len >= 1 && !v.len; --len)
                if (numbered(rest.left(len).toString(), v))
                    v.len = 1 + len;
        }
        if (v.len) {
            vars.append(v);
            i += v.len - 1;
        }
    }
    return vars;
}

// The argument list of a function row ("int4,public.money2"): each type
// name, and its schema where one is shown, as a quoted identifier, so the
// list can only name types. A list that cannot be read back into names one
// way only (an empty name, a name with more than one ".") is refused.
QString typeList(const QString &raw)
{
    if (raw.isEmpty())
        return raw;
    QStringList out;
    for (const QString &item : raw.split(QLatin1Char(','))) {
        const QStringList parts = item.split(QLatin1Char('.'));
        if (parts.size() > 2)
            cannotPlace(raw);
        QStringList quoted;
        for (const QString &part : parts) {
            if (part.isEmpty())
                cannotPlace(raw);
            quoted << sqltext::quoteCatalogIdent(part, sqltext::NameCase::Quoted);
        }
        out << quoted.join(QLatin1Char('.'));
    }
    return out.join(QLatin1Char(','));
}

// Puts the values into the statement. The statement is read once by the
// shared lexer with every variable blanked out (a character no quoting or
// comment reacts to); that decides where each variable stands: in code, in
// a literal, a quoted name, a comment, a dollar-quoted constant or a
// routine's body. Each value is placed for where it stands, and the tokens
// the result must read as are noted on the way: those of the statement,
// with each value inside its own token. The result is read again, under
// either standard_conforming_strings (a statement may switch it itself),
// and must read as exactly those tokens, an empty value included.
class Placer
{
public:
    Placer(const QString &sql, const QVector<Var> &vars, bool scs) : m_sql(sql), m_vars(vars), m_scs(scs)
    {
        m_skel = sql;
        for (const Var &v : vars)
            for (int k = v.pos; k < v.pos + v.len; ++k)
                m_skel[k] = QChar(0);
        m_varAt.fill(-1, sql.size());
        for (int i = 0; i < vars.size(); ++i)
            for (int k = vars.at(i).pos; k < vars.at(i).pos + vars.at(i).len; ++k)
                m_varAt[k] = i;
    }

    QString run()
    {
        QVector<Expected> top;
        code(0, m_sql.size(), false, top);
        for (const bool scs : {m_scs, !m_scs}) {
            check(0, int(m_out.size()), top, scs);
            for (const Body &b : qAsConst(m_bodies))
                check(b.from, b.to, b.tokens, scs);
        }
        return m_out;
    }

private:
    // A token the result must hold, in the result's positions.
    struct Expected {
        pg::SqlToken kind;
        int pos, len;
        bool closed;
    };
    // A dollar body read as code: its tokens, read on their own.
    struct Body {
        int from, to;
        QVector<Expected> tokens;
    };
    // Where a value went in the result (for the message).
    struct Placed {
        int from, var;
    };

    const QString &m_sql;
    const QVector<Var> &m_vars;
    bool m_scs;
    QString m_skel;
    QVector<int> m_varAt;
    QString m_out;
    QVector<Body> m_bodies;
    QVector<Placed> m_placed;
    int m_current = -1;       // the variable being placed (for the message)

    QString firstRaw() const { return m_current >= 0 ? m_vars.at(m_current).raw : QString(); }

    void same(QStringView text) { m_out += text; }
    void value(const QString &text)
    {
        m_placed.append({int(m_out.size()), m_current});
        m_out += text;
    }
    // The tokens of the result from `from` on, read on their own, are
    // expected as they are (text the program wrote itself).
    void expectOwn(int from, QVector<Expected> &exp) const
    {
        for (const pg::SqlTok &t : pg::sqlTokens(QStringView(m_out).mid(from), m_scs))
            exp.append({t.kind, from + t.pos, t.len, t.closed});
    }

    // The result [from, to), read on its own under `scs`, must be `exp`.
    void check(int from, int to, const QVector<Expected> &exp, bool scs) const
    {
        const QVector<pg::SqlTok> toks = pg::sqlTokens(QStringView(m_out).mid(from, to - from), scs);
        for (int i = 0; i < toks.size() || i < exp.size(); ++i) {
            if (i < toks.size() && i < exp.size()) {
                const pg::SqlTok &t = toks.at(i);
                const Expected &e = exp.at(i);
                if (t.kind == e.kind && from + t.pos == e.pos && t.len == e.len && t.closed == e.closed)
                    continue;
            }
            const int at = i < toks.size() ? from + toks.at(i).pos : i < exp.size() ? exp.at(i).pos : to;
            refuseAt(at);
        }
    }
    // Names the value that went in last before `at` (or the first).
    [[noreturn]] void refuseAt(int at) const
    {
        int var = m_placed.isEmpty() ? 0 : m_placed.first().var;
        for (const Placed &p : m_placed)
            if (p.from <= at)
                var = p.var;
        cannotPlace(var >= 0 && var < m_vars.size() ? m_vars.at(var).raw : QString());
    }

    // [from, to) of the statement, read as SQL code of its own (the whole
    // statement, or a dollar body of SQL or PL/pgSQL).
    void code(int from, int to, bool inBody, QVector<Expected> &exp)
    {
        const QStringView skel = QStringView(m_skel).mid(from, to - from);
        QVector<pg::SqlTok> toks = pg::sqlTokens(skel, m_scs);
        for (pg::SqlTok &t : toks) {
            t.pos += from;
            t.bodyPos += from;
        }
        const QVector<int> bodyKind = inBody ? QVector<int>(toks.size(), 0) : dollarBodies(toks);
        int t = 0;
        while (t < toks.size()) {
            const pg::SqlTok &tok = toks.at(t);
            if (isVarChar(tok) || (tok.kind == pg::SqlToken::Word && t + 1 < toks.size()
                                   && isVarChar(toks.at(t + 1)) && toks.at(t + 1).pos == tok.end())) {
                t = codeGroup(toks, t, exp);
                continue;
            }
            const int at = int(m_out.size());
            if (!holdsVar(tok.pos, tok.end())) {
                same(QStringView(m_sql).mid(tok.pos, tok.len));
                exp.append({tok.kind, at, tok.len, tok.closed});
                ++t;
                continue;
            }
            switch (tok.kind) {
            case pg::SqlToken::DollarString:
                if (bodyKind.at(t) == 1) {
                    // A body whose language reads like SQL: its own literals,
                    // names and comments take the values.
                    same(tok.tag);
                    Body b;
                    b.from = int(m_out.size());
                    code(tok.bodyPos, tok.bodyEnd(), true, b.tokens);
                    b.to = int(m_out.size());
                    m_bodies.append(b);
                    same(QStringView(m_sql).mid(tok.bodyEnd(), tok.end() - tok.bodyEnd()));
                } else if (bodyKind.at(t) == 0 && !inBody) {
                    // A dollar-quoted constant: only its tag ends it.
                    inside(tok, [](const QString &raw) { return raw; });
                } else {
                    m_current = m_varAt.at(firstVar(tok.pos, tok.end()));
                    cannotPlace(firstRaw());
                }
                exp.append({tok.kind, at, int(m_out.size()) - at, tok.closed});
                break;
            case pg::SqlToken::String: {
                const int prefix = tok.bodyPos - tok.pos;   // 1 '...', 2 E'...', 3 U&'...'
                const bool bs = tok.backslashes;
                // A plain '...' that takes a value with a backslash is
                // written as E'...', which reads the same under either
                // standard_conforming_strings: a routine's body is read
                // again under the caller's setting, and a statement may
                // change the setting itself before it gets there.
                const bool toEscape = prefix == 1 && backslashValue(tok);
                int start = at;
                if (toEscape) {
                    if (!m_out.isEmpty() && pg::sqlIdentCont(m_out.back())) {
                        same(u" ");
                        exp.append({pg::SqlToken::Space, at, 1, true});
                        ++start;
                    }
                    same(u"E");
                }
                inside(tok, [&](const QString &raw) {
                    if (prefix == 3 && raw.contains(QLatin1Char('\\')))
                        cannotPlace(raw);   // the Unicode escape character
                    QString r = raw;
                    if (bs || toEscape)
                        r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
                    return r.replace(QLatin1Char('\''), QStringLiteral("''"));
                }, toEscape && !bs);
                exp.append({tok.kind, start, int(m_out.size()) - start, tok.closed});
                break;
            }
            case pg::SqlToken::QuotedName: {
                const bool unicode = tok.bodyPos - tok.pos == 3;
                inside(tok, [&](const QString &raw) {
                    if (unicode && raw.contains(QLatin1Char('\\')))
                        cannotPlace(raw);
                    return QString(raw).replace(QLatin1Char('"'), QStringLiteral("\"\""));
                });
                exp.append({tok.kind, at, int(m_out.size()) - at, tok.closed});
                break;
            }
            case pg::SqlToken::LineComment:
                inside(tok, [](const QString &raw) {
                    return QString(raw).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                });
                exp.append({tok.kind, at, int(m_out.size()) - at, tok.closed});
                break;
            case pg::SqlToken::BlockComment:
                inside(tok, [](const QString &raw) {
                    QString r = raw;
                    while (r.contains(QStringLiteral("*/")) || r.contains(QStringLiteral("/*")))
                        r.replace(QStringLiteral("*/"), QStringLiteral("* /")).replace(QStringLiteral("/*"), QStringLiteral("/ *"));
                    return r;
                });
                exp.append({tok.kind, at, int(m_out.size()) - at, tok.closed});
                break;
            default:
                // Nothing else holds a variable (a variable in code is a
                // token of its own).
                m_current = m_varAt.at(firstVar(tok.pos, tok.end()));
                cannotPlace(firstRaw());
            }
            ++t;
        }
    }

    bool isVarChar(const pg::SqlTok &t) const
    {
        return t.kind == pg::SqlToken::Operator && t.len == 1 && m_varAt.at(t.pos) >= 0;
    }
    int firstVar(int from, int to) const
    {
        for (int k = from; k < to; ++k)
            if (m_varAt.at(k) >= 0)
                return k;
        return -1;
    }
    bool holdsVar(int from, int to) const { return firstVar(from, to) >= 0; }
    // Whether a value going into the token holds a backslash.
    bool backslashValue(const pg::SqlTok &tok) const
    {
        for (int k = tok.pos; k < tok.end(); ++k)
            if (m_varAt.at(k) >= 0 && m_vars.at(m_varAt.at(k)).raw.contains(QLatin1Char('\\')))
                return true;
        return false;
    }

    // The inside of a literal, quoted name, comment or constant: the
    // statement's text as it is (its backslashes doubled when
    // `doubleBackslashes`), each value through `place`. A value next to a
    // "*" or "/" of a block comment keeps a blank between them.
    template <typename F>
    void inside(const pg::SqlTok &tok, F place, bool doubleBackslashes = false)
    {
        int k = tok.pos;
        const int end = tok.end();
        while (k < end) {
            const int vi = m_varAt.at(k);
            if (vi < 0) {
                const int stop = [&] {
                    int s = k;
                    while (s < end && m_varAt.at(s) < 0)
                        ++s;
                    return s;
                }();
                if (doubleBackslashes)
                    same(m_sql.mid(k, stop - k).replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
                else
                    same(QStringView(m_sql).mid(k, stop - k));
                k = stop;
                continue;
            }
            m_current = vi;
            const Var &v = m_vars.at(vi);
            QString placed = place(v.raw);
            if (tok.kind == pg::SqlToken::BlockComment) {
                auto slashOrStar = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('*'); };
                if (!placed.isEmpty() && !m_out.isEmpty() && slashOrStar(placed.front()) && slashOrStar(m_out.back()))
                    placed.prepend(QLatin1Char(' '));
                const int next = v.pos + v.len;
                if (!placed.isEmpty() && next < end && slashOrStar(placed.back()) && slashOrStar(m_sql.at(next)))
                    placed.append(QLatin1Char(' '));
            }
            value(placed);
            k = v.pos + v.len;
        }
    }

    // A variable in code, with the words it is written against: alone, a
    // name becomes a quoted identifier, the kind its key word, an argument
    // list a list of quoted type names and another value a string literal;
    // joined to other words or variables
    // ("&NAME_bak", "old_&1") the whole becomes one quoted identifier, the
    // written part folded to lower case as the server folds an unquoted name.
    int codeGroup(const QVector<pg::SqlTok> &toks, int t, QVector<Expected> &exp)
    {
        const int at = int(m_out.size());
        QString ident;
        int vars = 0, words = 0;
        int lastVar = -1;
        int end = toks.at(t).pos;
        while (t < toks.size() && toks.at(t).pos == end) {
            const pg::SqlTok &tok = toks.at(t);
            if (isVarChar(tok)) {
                const int vi = m_varAt.at(tok.pos);
                const Var &v = m_vars.at(vi);
                ident += v.raw;
                lastVar = vi;
                ++vars;
                end = v.pos + v.len;
                while (t < toks.size() && toks.at(t).pos < end)
                    ++t;
                continue;
            }
            const bool digits = tok.kind == pg::SqlToken::Number && vars > 0
                && std::all_of(m_sql.begin() + tok.pos, m_sql.begin() + tok.end(), [](QChar c) { return c.isDigit(); });
            if (tok.kind != pg::SqlToken::Word && !digits)
                break;
            if (vars == 0 && words > 0)
                break;
            QString w = m_sql.mid(tok.pos, tok.len);
            for (QChar &c : w)
                if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                    c = c.toLower();
            ident += w;
            ++words;
            end = tok.end();
            ++t;
        }
        m_current = lastVar;
        if (vars == 1 && words == 0) {
            const Var &v = m_vars.at(lastVar);
            if (v.kind == VarKind::Kind) {
                static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z ]*$"));
                if (word.match(v.raw).hasMatch()) {
                    value(v.raw);
                    // a whole token: what follows at once ("$q$", "$1")
                    // must not join the key word
                    if (end < m_sql.size() && pg::sqlIdentCont(m_sql.at(end)))
                        same(u" ");
                    expectOwn(at, exp);
                    return t;
                }
            }
            if (v.kind == VarKind::TypeList) {
                value(typeList(v.raw));
                expectOwn(at, exp);
                return t;
            }
            if (v.kind != VarKind::Name) {
                value(QuoteLiteral(v.raw));
                expectOwn(at, exp);
                return t;
            }
        }
        value(sqltext::quoteCatalogIdent(ident, sqltext::NameCase::Quoted));
        expectOwn(at, exp);
        return t;
    }

    // Per token: 1 a dollar string that is the body of a DO block or a
    // function in SQL or PL/pgSQL (read as code), 2 one of another language
    // (no value may go in), 0 any other dollar string (a constant).
    QVector<int> dollarBodies(const QVector<pg::SqlTok> &toks) const
    {
        QVector<int> kinds(toks.size(), 0);
        int start = 0;
        for (int t = 0; t <= toks.size(); ++t) {
            if (t < toks.size() && toks.at(t).kind != pg::SqlToken::Semicolon)
                continue;
            // One statement: toks[start, t).
            QStringList words;
            QString language;
            bool languageWritten = false;
            for (int k = start; k < t; ++k) {
                const pg::SqlTok &tok = toks.at(k);
                if (tok.kind != pg::SqlToken::Word)
                    continue;
                const QString w = m_skel.mid(tok.pos, tok.len).toUpper();
                if (words.size() < 4)
                    words << w;
                if (w == QLatin1String("LANGUAGE")) {
                    int m = k + 1;
                    while (m < t && isBlankOrComment(toks.at(m)))
                        ++m;
                    languageWritten = true;
                    language.clear();
                    if (m < t && !holdsVar(toks.at(m).pos, toks.at(m).end())) {
                        const pg::SqlTok &l = toks.at(m);
                        if (l.kind == pg::SqlToken::Word)
                            language = m_skel.mid(l.pos, l.len).toLower();
                        else if (l.kind == pg::SqlToken::String && l.bodyPos - l.pos == 1)
                            language = m_skel.mid(l.bodyPos, l.bodyEnd() - l.bodyPos).toLower();
                        else if (l.kind == pg::SqlToken::QuotedName && l.bodyPos - l.pos == 1)
                            language = m_skel.mid(l.bodyPos, l.bodyEnd() - l.bodyPos);
                    }
                }
            }
            const bool isDo = words.value(0) == QLatin1String("DO");
            bool routine = isDo;
            if (words.value(0) == QLatin1String("CREATE"))
                for (const QString &w : words.mid(1))
                    if (w == QLatin1String("FUNCTION") || w == QLatin1String("PROCEDURE"))
                        routine = true;
            if (routine) {
                if (isDo && !languageWritten)
                    language = QStringLiteral("plpgsql");
                const bool sqlLike = language == QLatin1String("plpgsql") || language == QLatin1String("sql");
                for (int k = start; k < t; ++k)
                    if (toks.at(k).kind == pg::SqlToken::DollarString)
                        kinds[k] = sqlLike ? 1 : 2;
            }
            start = t + 1;
        }
        return kinds;
    }
};

} // namespace

QString SubstituteVariables(const QString &sql, const QString &caption, const QStringList &subItems,
                            const QSet<int> &nameSubItems, std::optional<bool> standardConformingStrings,
                            const QSet<int> &typeListSubItems)
{
    const QVector<Var> vars = findVariables(sql, caption, subItems, nameSubItems, typeListSubItems);
    if (vars.isEmpty())
        return sql;
    const bool scs = standardConformingStrings.value_or(true);
    // The statement must read the same under either standard_conforming_strings:
    // a statement can switch it itself, so even a known setting does not
    // tell how the server reads what comes after the switch.
    QString skel = sql;
    for (const Var &v : vars)
        for (int k = v.pos; k < v.pos + v.len; ++k)
            skel[k] = QChar(0);
    const QVector<pg::SqlTok> on = pg::sqlTokens(skel, true), off = pg::sqlTokens(skel, false);
    bool same = on.size() == off.size();
    for (int i = 0; same && i < on.size(); ++i)
        same = on.at(i).kind == off.at(i).kind && on.at(i).pos == off.at(i).pos && on.at(i).len == off.at(i).len;
    if (!same)
        cannotPlace(vars.first().raw);
    if (!standardConformingStrings) {
        // Not knowing the server's setting, a backslash cannot go into a
        // plain literal: the literal's own backslashes mean one thing or
        // the other.
        for (const pg::SqlTok &t : on)
            if (t.kind == pg::SqlToken::String && !t.backslashes && t.bodyPos - t.pos <= 2)
                for (const Var &v : vars)
                    if (v.pos >= t.pos && v.pos < t.end() && v.raw.contains(QLatin1Char('\\')))
                        cannotPlace(v.raw);
    }
    return Placer(sql, vars, scs).run();
}

QSet<int> NameSubItems(const QStringList &columnCaptions)
{
    static const QStringList names = {
        QString::fromUtf8(qxwords::Schema), QString::fromUtf8(qxwords::TableName), QString::fromUtf8(qxwords::TableSchema),
        QString::fromUtf8(qxwords::FunctionSchemaHalfWidth), QString::fromUtf8(qxwords::UsedFunction), QString::fromUtf8(qxwords::Tablespace),
        QString::fromUtf8(qxwords::Creator)};
    QSet<int> out{0};
    for (int c = 1; c < columnCaptions.size(); ++c)
        if (names.contains(columnCaptions.at(c)))
            out.insert(c - 1);
    return out;
}

QSet<int> TypeListSubItems(const QStringList &columnCaptions)
{
    QSet<int> out;
    for (int c = 1; c < columnCaptions.size(); ++c)
        if (columnCaptions.at(c) == QString::fromUtf8(qxwords::Arguments))
            out.insert(c - 1);
    return out;
}

namespace {

struct KeyPair {
    int vk;
    int key;
};
const KeyPair keyPairs[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},     {0x0D, Qt::Key_Return}, {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},  {0x22, Qt::Key_PageDown}, {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},    {0x26, Qt::Key_Up},     {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},  {0x2E, Qt::Key_Delete}, {0xBA, Qt::Key_Colon},
    {0xBB, Qt::Key_Semicolon}, {0xBC, Qt::Key_Comma},   {0xBD, Qt::Key_Minus},  {0xBE, Qt::Key_Period},
    {0xBF, Qt::Key_Slash},     {0xC0, Qt::Key_At},      {0xDB, Qt::Key_BracketLeft},
    {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_AsciiCircum},
};

int vkToKey(int vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    for (const KeyPair &p : keyPairs)
        if (p.vk == vk)
            return p.key;
    return 0;
}

int keyToVk(int key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    if (key == Qt::Key_Enter)
        return 0x0D;
    for (const KeyPair &p : keyPairs)
        if (p.key == key)
            return p.vk;
    return 0;
}

} // namespace

QKeySequence ShortCutToKey(int code)
{
    const int key = vkToKey(code & 0xFF);
    if (!key)
        return QKeySequence();
    int mods = 0;
    if (code & 0x2000)
        mods |= Qt::SHIFT;
    if (code & 0x4000)
        mods |= Qt::CTRL;
    if (code & 0x8000)
        mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

int KeyToShortCut(const QKeySequence &seq)
{
    if (seq.isEmpty())
        return 0;
    const QKeyCombination kc = seq[0];
    const int vk = keyToVk(kc.key());
    if (!vk)
        return 0;
    int code = vk;
    const Qt::KeyboardModifiers m = kc.keyboardModifiers();
    if (m & Qt::ShiftModifier)
        code |= 0x2000;
    if (m & Qt::ControlModifier)
        code |= 0x4000;
    if (m & Qt::AltModifier)
        code |= 0x8000;
    return code;
}

} // namespace usercmd
