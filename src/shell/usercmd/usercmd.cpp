#include "shell/usercmd/usercmd.h"

#include "platform/base/qxwords.h"
#include "shell/usercmd/qxdoc.h"
#include "core/options/qxsub_globals.h"
#include "platform/ui/qxexcept.h"
#include "core/sql/qxsub_text.h"
#include "core/sql/qxsub_sqllex.h"
#include "sqltext/sqlquote.h"
#include "ddl/function.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <QSet>

#include <algorithm>
#include <cctype>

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

MenuEntry ReadMenuEntry(const QString &name)
{
    MenuEntry e;
    QDomElement body;
    if (qxdoc::Read(FilePath(name), Element, &body, nullptr, nullptr, 0.0) != qxdoc::ReadStatus::Ok)
        return e;
    e.Seq = qxdoc::IntAttr(body, QStringLiteral("SEQ"), 0);
    e.ShortCut = qxdoc::IntAttr(body, QStringLiteral("SHORTCUT"), 0);
    return e;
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

// Whether a text (its variables blanked out) reads as the same tokens
// under either standard_conforming_strings. A literal ended by "\'" at
// the end of the text spans the same characters either way, but only one
// reading closes it.
bool readsTheSameEitherWay(QStringView skel)
{
    const QVector<pg::SqlTok> on = pg::sqlTokens(skel, true), off = pg::sqlTokens(skel, false);
    if (on.size() != off.size())
        return false;
    for (int i = 0; i < on.size(); ++i)
        if (on.at(i).kind != off.at(i).kind || on.at(i).pos != off.at(i).pos || on.at(i).len != off.at(i).len
            || on.at(i).closed != off.at(i).closed)
            return false;
    return true;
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

// A function's argument list as the catalog holds its types: each type's
// schema and name quoted whole, so the list names those types and no others,
// and each argument that is not an input one after the key word of its
// mode. The list shows every argument, result ones included; without their
// modes the server would read the result types as input ones and find
// another overload, or none.
QString typeList(const ArgumentTypes &argumentTypes)
{
    if (!argumentTypes)
        throw qxui::Error(QStringLiteral("関数の引数の型を読めないため、引数の並びを SQL 文に埋め込めません。"));
    static const QStringList modes{QStringLiteral("OUT"), QStringLiteral("INOUT"), QStringLiteral("VARIADIC")};
    ddl::RoutineArgumentTypes read;
    read.found = true;
    for (const ArgumentType &t : argumentTypes()) {
        if (!t.mode.isEmpty() && !modes.contains(t.mode))
            throw qxui::Error(QStringLiteral("関数の引数の種類 (%1) を読めないため、引数の並びを SQL 文に埋め込めません。")
                                  .arg(t.mode));
        read.types << ddl::ObjectRef{t.schema, t.name};
        read.modes << t.mode;
    }
    return ddl::routineArgumentList(read, sqltext::NameCase::Quoted);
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
    // `body`: the text is a routine's body, already taken out of its quoting.
    Placer(const QString &sql, const QVector<Var> &vars, bool scs, const ArgumentTypes &argumentTypes,
           bool body = false)
        : m_sql(sql), m_vars(vars), m_scs(scs), m_argumentTypes(argumentTypes), m_body(body)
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
        code(0, int(m_sql.size()), m_body, top);
        for (const bool scs : {m_scs, !m_scs}) {
            check(0, int(m_out.size()), top, scs);
            for (const Body &b : qAsConst(m_bodies))
                check(b.from, b.to, b.tokens, scs);
        }
        return m_out;
    }
    // Per character of the result: the statement's character it copies, or
    // -1 for text the program wrote (values, quoting, blanks).
    const QVector<int> &sources() const { return m_src; }

private:
    // A token the result must hold, in the result's positions.
    struct Expected {
        pg::SqlToken kind;
        int pos, len;
        bool closed;
        bool continues;   // a String that continues the one before it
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
    const ArgumentTypes &m_argumentTypes;
    bool m_body;
    QString m_skel;
    QVector<int> m_varAt;
    QString m_out;
    QVector<int> m_src;
    QVector<Body> m_bodies;
    QVector<Placed> m_placed;
    int m_current = -1;       // the variable being placed (for the message)

    QString firstRaw() const { return m_current >= 0 ? m_vars.at(m_current).raw : QString(); }

    // Text the program writes (no character of the statement's own).
    void same(QStringView text)
    {
        m_out += text;
        m_src.insert(m_src.size(), text.size(), -1);
    }
    // The statement's own text [from, from + len), each character
    // remembering where it came from.
    void copy(int from, int len)
    {
        m_out += QStringView(m_sql).mid(from, len);
        for (int k = from; k < from + len; ++k)
            m_src.append(k);
    }
    void value(const QString &text)
    {
        m_placed.append({int(m_out.size()), m_current});
        same(text);
    }
    // The tokens of the result from `from` on, read on their own, are
    // expected as they are (text the program wrote itself).
    void expectOwn(int from, QVector<Expected> &exp) const
    {
        for (const pg::SqlTok &t : pg::sqlTokens(QStringView(m_out).mid(from), m_scs))
            exp.append({t.kind, from + t.pos, t.len, t.closed, t.continues});
    }

    // The result [from, to), read on its own under `scs`, must be `exp`.
    void check(int from, int to, const QVector<Expected> &exp, bool scs) const
    {
        const QVector<pg::SqlTok> toks = pg::sqlTokens(QStringView(m_out).mid(from, to - from), scs);
        for (int i = 0; i < toks.size() || i < exp.size(); ++i) {
            if (i < toks.size() && i < exp.size()) {
                const pg::SqlTok &t = toks.at(i);
                const Expected &e = exp.at(i);
                if (t.kind == e.kind && from + t.pos == e.pos && t.len == e.len && t.closed == e.closed
                    && t.continues == e.continues)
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
        // A body is read again at each call, under the caller's setting: it
        // must read one way only, as the statement itself must.
        if (inBody && !readsTheSameEitherWay(skel)) {
            const int at = firstVar(from, to);
            m_current = at >= 0 ? m_varAt.at(at) : -1;
            cannotPlace(firstRaw());
        }
        QVector<pg::SqlTok> toks = pg::sqlTokens(skel, m_scs);
        for (pg::SqlTok &t : toks) {
            t.pos += from;
            t.bodyPos += from;
        }
        const QVector<int> bodyKind = routineBodies(toks);
        // Strings continued across line ends are one literal to the server,
        // read the way its first piece is: per String token, that first
        // piece, and whether the literal has more than one piece.
        QVector<int> head(toks.size(), -1);
        QVector<bool> pieces(toks.size(), false);
        for (int i = 0, last = -1; i < toks.size(); ++i) {
            if (toks.at(i).kind != pg::SqlToken::String)
                continue;
            head[i] = toks.at(i).continues && last >= 0 ? head.at(last) : i;
            if (head.at(i) != i)
                pieces[i] = pieces[head.at(i)] = true;
            last = i;
        }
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
                copy(tok.pos, tok.len);
                exp.append({tok.kind, at, tok.len, tok.closed, tok.continues});
                ++t;
                continue;
            }
            switch (tok.kind) {
            case pg::SqlToken::DollarString:
                if (bodyKind.at(t) == 1 && !inBody) {
                    // A body whose language reads like SQL: its own literals,
                    // names and comments take the values.
                    copy(tok.pos, int(tok.tag.size()));
                    Body b;
                    b.from = int(m_out.size());
                    code(tok.bodyPos, tok.bodyEnd(), true, b.tokens);
                    b.to = int(m_out.size());
                    m_bodies.append(b);
                    copy(tok.bodyEnd(), tok.end() - tok.bodyEnd());
                } else if (bodyKind.at(t) == 0 && !inBody) {
                    // A dollar-quoted constant: only its tag ends it.
                    inside(tok, [](const QString &raw) { return raw; });
                } else {
                    m_current = m_varAt.at(firstVar(tok.pos, tok.end()));
                    cannotPlace(firstRaw());
                }
                exp.append({tok.kind, at, int(m_out.size()) - at, tok.closed, tok.continues});
                break;
            case pg::SqlToken::String: {
                if (bodyKind.at(t) != 0) {
                    quotedBody(toks, t, bodyKind.at(t) == 1, exp);
                    break;
                }
                const int prefix = tok.bodyPos - tok.pos;   // 1 '...', 2 E'...', 3 U&'...'
                const bool bs = tok.backslashes;
                const pg::SqlTok &first = toks.at(head.at(t));
                const int firstPrefix = first.bodyPos - first.pos;
                // A plain '...' that takes a value with a backslash is
                // written as E'...', which reads the same under either
                // standard_conforming_strings: a routine's body is read
                // again under the caller's setting, and a statement may
                // change the setting itself before it gets there.
                const bool toEscape = prefix == 1 && !pieces.at(t) && backslashValue(tok);
                // A U&'...' literal's escape character is chosen by the
                // UESCAPE after it, for the pieces that continue it too; an
                // escape of the statement written just before a value would
                // take the value's first characters in (E'\x4&3' with
                // "1abc" makes "A").
                m_current = m_varAt.at(firstVar(tok.pos, tok.end()));
                if (prefix == 3 || firstPrefix == 3 || (bs && escapeReachesValue(tok)))
                    cannotPlace(firstRaw());
                // In a literal continued across line ends, only the first
                // piece can be made E'...' (an E before a later piece ends
                // the literal there), and it would make every piece read
                // escapes, the statement's own backslashes in the others
                // included. A value with a backslash goes into such a
                // literal only when it is an escape literal already.
                const bool firstEscapes = firstPrefix == 2
                    && m_sql.at(first.pos).toUpper() == QLatin1Char('E');
                if (pieces.at(t) && !firstEscapes && backslashValue(tok))
                    cannotPlace(firstRaw());
                int start = at;
                if (toEscape) {
                    if (!m_out.isEmpty() && pg::sqlIdentCont(m_out.back())) {
                        same(u" ");
                        exp.append({pg::SqlToken::Space, at, 1, true, false});
                        ++start;
                    }
                    same(u"E");
                }
                inside(tok, [&](const QString &raw) {
                    QString r = raw;
                    if (bs || toEscape)
                        r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
                    return r.replace(QLatin1Char('\''), QStringLiteral("''"));
                }, toEscape && !bs);
                exp.append({tok.kind, start, int(m_out.size()) - start, tok.closed, tok.continues});
                break;
            }
            case pg::SqlToken::QuotedName: {
                if (tok.bodyPos - tok.pos == 3) {
                    // U&"...": its escape character too is chosen by a UESCAPE after it
                    m_current = m_varAt.at(firstVar(tok.pos, tok.end()));
                    cannotPlace(firstRaw());
                }
                inside(tok, [&](const QString &raw) {
                    return QString(raw).replace(QLatin1Char('"'), QStringLiteral("\"\""));
                });
                exp.append({tok.kind, at, int(m_out.size()) - at, tok.closed, tok.continues});
                break;
            }
            case pg::SqlToken::LineComment:
                inside(tok, [](const QString &raw) {
                    return QString(raw).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                });
                exp.append({tok.kind, at, int(m_out.size()) - at, tok.closed, tok.continues});
                break;
            case pg::SqlToken::BlockComment:
                inside(tok, [](const QString &raw) {
                    QString r = raw;
                    while (r.contains(QStringLiteral("*/")) || r.contains(QStringLiteral("/*")))
                        r.replace(QStringLiteral("*/"), QStringLiteral("* /")).replace(QStringLiteral("/*"), QStringLiteral("/ *"));
                    return r;
                });
                exp.append({tok.kind, at, int(m_out.size()) - at, tok.closed, tok.continues});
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

    // A routine's body written as a quoted literal ('...' or E'...'): the
    // server takes the literal's text, its quoting undone, and reads that
    // as code. So the text is taken out of its quoting here too, the values
    // are placed in it by its own tokens (as in a dollar-quoted body), and
    // the result is quoted again: the statement's own characters as they
    // were written, what the program wrote with the literal's escapes. A
    // literal that the two settings of standard_conforming_strings read
    // differently, one continued by another literal, one written with
    // escapes that make bytes (\123, \x41) and one whose escape takes in a
    // variable are refused.
    void quotedBody(const QVector<pg::SqlTok> &toks, int t, bool sqlLike, QVector<Expected> &exp)
    {
        const pg::SqlTok &tok = toks.at(t);
        m_current = m_varAt.at(firstVar(tok.pos, tok.end()));
        const int prefix = tok.bodyPos - tok.pos;
        const bool escape = prefix == 2 && (m_sql.at(tok.pos) == QLatin1Char('E') || m_sql.at(tok.pos) == QLatin1Char('e'));
        if (!sqlLike || !tok.closed || (prefix != 1 && !escape))
            cannotPlace(firstRaw());
        if (!escape && QStringView(m_sql).mid(tok.pos, tok.len).contains(QLatin1Char('\\')))
            cannotPlace(firstRaw());
        for (const int step : {-1, 1}) {
            int k = t + step;
            while (k >= 0 && k < toks.size()
                   && (toks.at(k).kind == pg::SqlToken::Space || toks.at(k).kind == pg::SqlToken::LineComment))
                k += step;
            if (k >= 0 && k < toks.size() && toks.at(k).kind == pg::SqlToken::String)
                cannotPlace(firstRaw());
        }
        // The body and, per character, the statement's text it was written as.
        QString body;
        QVector<QPair<int, int>> written;   // [from, to) in m_sql
        QVector<Var> vars;
        if (!unquote(tok.bodyPos, tok.bodyEnd(), escape, &body, &written, &vars))
            cannotPlace(firstRaw());
        Placer inner(body, vars, m_scs, m_argumentTypes, true);
        const QString placed = inner.run();
        const QVector<int> &from = inner.sources();
        const bool toEscape = !escape && placed.contains(QLatin1Char('\\'));
        int start = int(m_out.size());
        if (toEscape && !m_out.isEmpty() && pg::sqlIdentCont(m_out.back())) {
            same(u" ");
            exp.append({pg::SqlToken::Space, start, 1, true, false});
            ++start;
        }
        m_placed.append({start, m_current});
        if (toEscape)
            same(u"E");
        copy(tok.pos, prefix);
        int lastWritten = -1;
        for (int i = 0; i < placed.size(); ++i) {
            const int d = from.at(i);
            if (d >= 0) {
                // a character of the body as the statement wrote it (an
                // escape makes one or two characters: written once)
                if (written.at(d).first != lastWritten)
                    copy(written.at(d).first, written.at(d).second - written.at(d).first);
                lastWritten = written.at(d).first;
                continue;
            }
            lastWritten = -1;
            const QChar c = placed.at(i);
            if (c == QLatin1Char('\''))
                same(u"''");
            else if (c == QLatin1Char('\\'))
                same(u"\\\\");
            else
                same(QStringView(&c, 1));
        }
        copy(tok.bodyEnd(), tok.end() - tok.bodyEnd());
        const int end = int(m_out.size());
        // What the server will take out of the literal must be the body
        // just placed, under either setting.
        const int open = toEscape ? start + 2 : start + prefix;
        QString back;
        if (!unquoteText(QStringView(m_out).mid(open, end - 1 - open), escape || toEscape, &back) || back != placed)
            refuseAt(start);
        exp.append({pg::SqlToken::String, start, end - start, true, false});
    }

    // The inside of a literal of the statement [from, to) with its quoting
    // undone ('' one quote; with `escapes` the backslash escapes of E'...'),
    // the statement's characters each character came from, and the
    // variables at their places in it. False when it cannot be undone so:
    // an escape that takes in a variable, or one that makes a byte.
    bool unquote(int from, int to, bool escapes, QString *out, QVector<QPair<int, int>> *written,
                 QVector<Var> *vars) const
    {
        int k = from;
        while (k < to) {
            const int vi = m_varAt.at(k);
            if (vi >= 0) {
                Var v = m_vars.at(vi);
                v.pos = int(out->size());
                vars->append(v);
                for (int e = k; e < k + m_vars.at(vi).len; ++e) {
                    out->append(m_sql.at(e));
                    written->append({e, e + 1});
                }
                k += m_vars.at(vi).len;
                continue;
            }
            int next = k;
            QString one;
            if (!unquoteOne(QStringView(m_sql).left(to), k, escapes, &one, &next))
                return false;
            for (int e = k; e < next; ++e)
                if (m_varAt.at(e) >= 0)
                    return false;
            for (const QChar c : qAsConst(one)) {
                out->append(c);
                written->append({k, next});
            }
            k = next;
        }
        return true;
    }
    static bool unquoteText(QStringView text, bool escapes, QString *out)
    {
        int k = 0;
        while (k < text.size()) {
            int next = k;
            if (!unquoteOne(text, k, escapes, out, &next))
                return false;
            k = next;
        }
        return true;
    }
    // One character (or escape) of a literal's inside at `k`: what it
    // stands for is appended to `out`, `next` set after it.
    static bool unquoteOne(QStringView text, int k, bool escapes, QString *out, int *next)
    {
        const QChar c = text.at(k);
        if (c == QLatin1Char('\'')) {
            if (k + 1 >= text.size() || text.at(k + 1) != QLatin1Char('\''))
                return false;
            out->append(c);
            *next = k + 2;
            return true;
        }
        if (c != QLatin1Char('\\') || !escapes) {
            out->append(c);
            *next = k + 1;
            return true;
        }
        if (k + 1 >= text.size())
            return false;
        const QChar e = text.at(k + 1);
        const char simple[][2] = {{'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}};
        for (const auto &s : simple)
            if (e == QLatin1Char(s[0])) {
                out->append(QLatin1Char(s[1]));
                *next = k + 2;
                return true;
            }
        if (e == QLatin1Char('u') || e == QLatin1Char('U')) {
            const int digits = e == QLatin1Char('u') ? 4 : 8;
            if (k + 2 + digits > text.size())
                return false;
            bool ok = false;
            const uint code = text.mid(k + 2, digits).toString().toUInt(&ok, 16);
            for (const QChar h : text.mid(k + 2, digits))
                if (h.unicode() > 0x7f || !isxdigit(h.unicode()))
                    ok = false;
            // a surrogate half or a NUL is the server's error
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            const char32_t c32 = code;
            out->append(QString::fromUcs4(&c32, 1));
            *next = k + 2 + digits;
            return true;
        }
        if ((e >= QLatin1Char('0') && e <= QLatin1Char('7')) || e == QLatin1Char('x'))
            return false;   // a byte: it may be half a character
        out->append(e);
        *next = k + 2;
        return true;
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
    // Whether an escape of the statement, in a literal that reads them, ends
    // at a value or could go on into it: a backslash just before it, or an
    // octal, \x, \u or \U escape with fewer digits than it may take.
    bool escapeReachesValue(const pg::SqlTok &tok) const
    {
        const int end = tok.bodyEnd();
        auto valueAt = [&](int k) { return k < end && m_varAt.at(k) >= 0; };
        int k = tok.bodyPos;
        while (k < end) {
            if (valueAt(k) || m_sql.at(k) != QLatin1Char('\\')) {
                ++k;
                continue;
            }
            if (valueAt(k + 1))
                return true;
            if (k + 1 >= end)
                break;
            const QChar e = m_sql.at(k + 1);
            const bool octal = e >= QLatin1Char('0') && e <= QLatin1Char('7');
            const int most = octal ? 3 : e == QLatin1Char('x') ? 2 : e == QLatin1Char('u') ? 4 : e == QLatin1Char('U') ? 8 : 0;
            if (!most) {
                k += 2;
                continue;
            }
            int j = octal ? k + 1 : k + 2, n = 0;
            auto digit = [&](QChar c) {
                return octal ? c >= QLatin1Char('0') && c <= QLatin1Char('7')
                             : c.unicode() < 0x80 && isxdigit(c.unicode());
            };
            while (n < most && j + n < end && !valueAt(j + n) && digit(m_sql.at(j + n)))
                ++n;
            if (n < most && valueAt(j + n))
                return true;
            k = qMax(j + n, k + 2);
        }
        return false;
    }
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
                    copy(k, stop - k);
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
            ident += tok.kind == pg::SqlToken::Word ? sqltext::nameAsRead(m_sql, tok) : m_sql.mid(tok.pos, tok.len);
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
                value(typeList(m_argumentTypes));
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

    // Per token: 1 the body of a DO block or of a function or procedure in
    // SQL or PL/pgSQL (read as code), 2 the body of one in another language
    // (no value may go in), 0 anything else. Bodies are the dollar-quoted
    // strings of such a statement, and its quoted literals that the server
    // takes as the body: DO's literal, and the literals after AS of CREATE
    // FUNCTION / PROCEDURE. The statement may begin anywhere in its piece
    // between semicolons: inside a body, "BEGIN DO '...'" or "THEN CREATE
    // FUNCTION" run one.
    QVector<int> routineBodies(const QVector<pg::SqlTok> &toks) const
    {
        QVector<int> kinds(toks.size(), 0);
        auto word = [&](int k) {
            const pg::SqlTok &tok = toks.at(k);
            return tok.kind == pg::SqlToken::Word ? m_skel.mid(tok.pos, tok.len).toUpper() : QString();
        };
        int start = 0;
        for (int t = 0; t <= toks.size(); ++t) {
            if (t < toks.size() && toks.at(t).kind != pg::SqlToken::Semicolon)
                continue;
            // One statement: toks[start, t), its tokens other than blanks
            // and comments in `sig`.
            QVector<int> sig;
            for (int k = start; k < t; ++k)
                if (!isBlankOrComment(toks.at(k)))
                    sig << k;
            int routine = -1;   // index into sig of DO or CREATE
            bool isDo = false;
            for (int i = 0; i < sig.size() && routine < 0; ++i) {
                const QString w = word(sig.at(i));
                if (w == QLatin1String("DO")) {
                    const pg::SqlToken next = i + 1 < sig.size() ? toks.at(sig.at(i + 1)).kind : pg::SqlToken::Space;
                    if (i == 0 || next == pg::SqlToken::String || next == pg::SqlToken::DollarString
                        || word(sig.value(i + 1, sig.at(i))) == QLatin1String("LANGUAGE")) {
                        routine = i;
                        isDo = true;
                    }
                } else if (w == QLatin1String("CREATE")) {
                    for (int j = i + 1; j < sig.size() && j <= i + 3; ++j)
                        if (word(sig.at(j)) == QLatin1String("FUNCTION") || word(sig.at(j)) == QLatin1String("PROCEDURE"))
                            routine = i;
                }
            }
            if (routine >= 0) {
                QString language;
                bool languageWritten = false;
                int languageToken = -1;
                for (int i = 0; i < sig.size(); ++i) {
                    if (word(sig.at(i)) != QLatin1String("LANGUAGE"))
                        continue;
                    languageWritten = true;
                    language.clear();
                    if (i + 1 < sig.size()) {
                        const pg::SqlTok &l = toks.at(sig.at(i + 1));
                        languageToken = sig.at(i + 1);
                        if (holdsVar(l.pos, l.end()))
                            continue;
                        if (l.kind == pg::SqlToken::Word)
                            language = m_skel.mid(l.pos, l.len).toLower();
                        else if (l.kind == pg::SqlToken::String && l.bodyPos - l.pos == 1)
                            language = m_skel.mid(l.bodyPos, l.bodyEnd() - l.bodyPos).toLower();
                        else if (l.kind == pg::SqlToken::QuotedName && l.bodyPos - l.pos == 1)
                            language = m_skel.mid(l.bodyPos, l.bodyEnd() - l.bodyPos);
                    }
                }
                if (isDo && !languageWritten)
                    language = QStringLiteral("plpgsql");
                const int kind = language == QLatin1String("plpgsql") || language == QLatin1String("sql") ? 1 : 2;
                for (int k = start; k < t; ++k)
                    if (toks.at(k).kind == pg::SqlToken::DollarString)
                        kinds[k] = kind;
                int depth = 0;
                for (int i = routine + 1; i < sig.size(); ++i) {
                    const pg::SqlTok &tok = toks.at(sig.at(i));
                    if (tok.kind == pg::SqlToken::OpenParen)
                        ++depth;
                    else if (tok.kind == pg::SqlToken::CloseParen)
                        --depth;
                    if (tok.kind != pg::SqlToken::String || depth != 0 || sig.at(i) == languageToken)
                        continue;
                    const int prev = sig.at(i - 1);
                    const bool afterComma = toks.at(prev).kind == pg::SqlToken::Operator && toks.at(prev).len == 1
                        && m_skel.at(toks.at(prev).pos) == QLatin1Char(',') && i >= 2 && kinds.at(sig.at(i - 2)) != 0;
                    if (isDo || word(prev) == QLatin1String("AS") || afterComma)
                        kinds[sig.at(i)] = kind;
                }
            }
            start = t + 1;
        }
        // A string continued on the next line is part of the literal it
        // continues: of the body, when that is one.
        for (int k = 0, last = -1; k < toks.size(); ++k) {
            if (toks.at(k).kind != pg::SqlToken::String)
                continue;
            if (toks.at(k).continues && last >= 0)
                kinds[k] = kinds.at(last);
            last = k;
        }
        return kinds;
    }
};

} // namespace

QString SubstituteVariables(const QString &sql, const QString &caption, const QStringList &subItems,
                            const QSet<int> &nameSubItems, std::optional<bool> standardConformingStrings,
                            const QSet<int> &typeListSubItems, const ArgumentTypes &argumentTypes)
{
    const QVector<Var> vars = findVariables(sql, caption, subItems, nameSubItems, typeListSubItems);
    if (vars.isEmpty())
        return sql;
    // The statement goes to the server as a C string: a NUL would end it
    // where the value stands, cutting off the rest of the statement.
    for (const Var &v : vars)
        if (v.raw.contains(QChar(0)))
            throw qxui::Error(QStringLiteral("置換する値に NUL 文字が含まれているため、SQL 文に埋め込めません。\r\n")
                              + QString(v.raw).replace(QChar(0), QStringLiteral("\\0")));
    const bool scs = standardConformingStrings.value_or(true);
    // The statement must read the same under either standard_conforming_strings:
    // a statement can switch it itself, so even a known setting does not
    // tell how the server reads what comes after the switch.
    QString skel = sql;
    for (const Var &v : vars)
        for (int k = v.pos; k < v.pos + v.len; ++k)
            skel[k] = QChar(0);
    if (!readsTheSameEitherWay(skel))
        cannotPlace(vars.first().raw);
    const QVector<pg::SqlTok> on = pg::sqlTokens(skel, true);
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
    // the argument types are read once, and only when a statement needs them
    std::optional<QVector<ArgumentType>> types;
    ArgumentTypes once;
    if (argumentTypes)
        once = [&] {
            if (!types)
                types = argumentTypes();
            return *types;
        };
    return Placer(sql, vars, scs, once).run();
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
