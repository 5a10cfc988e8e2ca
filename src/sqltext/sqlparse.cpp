#include "sqltext/sqlparse.h"

#include "sqltext/sqlquote.h"

#include <QSet>

namespace {

bool isWhite(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
        || c == QLatin1Char('\n');
}

// Trims exactly blank, tab, carriage return and line feed at both ends.
QString trimWhite(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && isWhite(s.at(b)))
        ++b;
    while (e > b && isWhite(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

bool isWordChar(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 0x80)
        return true;
    return c == QLatin1Char('#') || c == QLatin1Char('$') || c == QLatin1Char('_')
        || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isOperatorChar(QChar c)
{
    return c == QLatin1Char('!') || c == QLatin1Char('<') || c == QLatin1Char('=')
        || c == QLatin1Char('>');
}

} // namespace

// ---------------------------------------------------------------------------
// TqxParseList

EListError::EListError(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")"), m_index(index)
{
}

void TqxParseList::SetCapacity(int value)
{
    if (value < FCount)
        value = FCount;
    FList.resize(size_t(value));
    FCapacity = value;
}

void TqxParseList::Grow()
{
    int delta;
    if (FCapacity > 64)
        delta = FCapacity / 4;
    else if (FCapacity < 9)
        delta = 4;
    else
        delta = 16;
    SetCapacity(FCapacity + delta);
}

void TqxParseList::Check(int index) const
{
    if (index < 0 || index >= FCount)
        throw EListError(index);
}

int TqxParseList::Add(const QString &objectName, const QString &alias)
{
    Insert(FCount, objectName, alias);
    return FCount - 1;
}

void TqxParseList::Insert(int index, const QString &objectName, const QString &alias)
{
    if (index < 0 || index > FCount)
        throw EListError(index);
    if (FCount == FCapacity)
        Grow();
    for (int i = FCount; i > index; --i)
        FList[size_t(i)] = std::move(FList[size_t(i - 1)]);
    FList[size_t(index)] = TqxParseItem{objectName, alias};
    ++FCount;
}

void TqxParseList::Delete(int index)
{
    Check(index);
    for (int i = index; i < FCount - 1; ++i)
        FList[size_t(i)] = std::move(FList[size_t(i + 1)]);
    --FCount;
    FList[size_t(FCount)] = TqxParseItem{};
}

void TqxParseList::Clear()
{
    if (FCount == 0 && FCapacity == 0)
        return;
    FList.clear();
    FList.shrink_to_fit();
    FCount = 0;
    FCapacity = 0;
}

int TqxParseList::IndexOf(const QString &objectName, const QString &alias) const
{
    for (int i = 0; i < FCount; ++i) {
        const TqxParseItem &it = FList[size_t(i)];
        if (it.FObjectName == objectName && it.FAlias == alias)
            return i;
    }
    return -1;
}

QString TqxParseList::GetObjectName(int index) const
{
    Check(index);
    return FList[size_t(index)].FObjectName;
}

QString TqxParseList::GetAlias(int index) const
{
    Check(index);
    return FList[size_t(index)].FAlias;
}

void TqxParseList::SetObjectName(int index, const QString &value)
{
    Check(index);
    FList[size_t(index)].FObjectName = value;
}

void TqxParseList::SetAlias(int index, const QString &value)
{
    Check(index);
    FList[size_t(index)].FAlias = value;
}

// ---------------------------------------------------------------------------
// StripSQLComment

namespace {

bool isRemLine(const QString &line)
{
    const QString t = trimWhite(line).toUpper();
    if (t.isEmpty() || t == QLatin1String("REM") || t == QLatin1String("REMARK"))
        return true;
    for (const QLatin1String head : {QLatin1String("REMARK"), QLatin1String("REM")}) {
        if (t.size() > head.size() && t.startsWith(head) && isWhite(t.at(head.size())))
            return true;
    }
    return false;
}

void dropRemEnds(QStringList &lines)
{
    while (!lines.isEmpty() && isRemLine(lines.first()))
        lines.removeFirst();
    while (!lines.isEmpty() && isRemLine(lines.last()))
        lines.removeLast();
}

} // namespace

void StripSQLComment(QStringList &lines, bool cut)
{
    dropRemEnds(lines);

    // One pass over each line, writing what stays: a closed block comment is
    // left out as it is met, and what stood before it then meets what
    // follows it ("-/* */-" is a "--" comment, "/* */*" opens another).
    bool inDouble = false, inSingle = false, inBlock = false;
    for (int li = 0; li < lines.size(); ++li) {
        const QString line = trimWhite(lines.at(li));
        const int size = int(line.size());
        QString out;
        out.reserve(size);
        bool stop = false;
        int i = 0;
        while (i < size) {
            const QChar c = line.at(i);
            const QChar n = i + 1 < size ? line.at(i + 1) : QChar();
            if (inBlock) {
                if (c == QLatin1Char('*') && n == QLatin1Char('/')) {
                    inBlock = false;
                    i += 2;
                    if (!out.isEmpty() && i < size) {
                        const QChar before = out.back(), after = line.at(i);
                        if (before == QLatin1Char('-') && after == QLatin1Char('-')) {
                            out.chop(1);
                            break;
                        }
                        if (before == QLatin1Char('/') && after == QLatin1Char('*')) {
                            out.chop(1);
                            inBlock = true;
                            ++i;
                        }
                    }
                    continue;
                }
                ++i;
                continue;
            }
            if (c == QLatin1Char('"') && !inSingle) {
                inDouble = !inDouble;
            } else if (c == QLatin1Char('\'') && !inDouble) {
                inSingle = !inSingle;
            } else if (!inDouble && !inSingle && c == QLatin1Char('-') && n == QLatin1Char('-')) {
                break;
            } else if (!inDouble && !inSingle && c == QLatin1Char('/') && n == QLatin1Char('*')) {
                inBlock = true;
                i += 2;
                continue;
            } else if (cut && !inDouble && !inSingle && c == QLatin1Char(';')) {
                while (lines.size() > li + 1)
                    lines.removeLast();
                stop = true;
                break;
            }
            out += c;
            ++i;
        }
        lines[li] = out;
        if (stop)
            break;
    }
    // A line that was only a comment, or becomes a REM line without it, is
    // dropped at the ends as well.
    dropRemEnds(lines);
}

// ---------------------------------------------------------------------------
// ParseSQL

namespace {

enum class Clause { Select, Set, InsertColumns, Values, Tables, Condition, GroupBy, Having, OrderBy };
enum class Quote { None, Single, Double };

// Whether a single quote at `p` opens a string with backslash escapes
// (E'...'): a lone E stands before it. The text begins at `from`.
bool escapeStringAt(const QString &s, int p, int from = 0)
{
    if (p < from + 1 || (s.at(p - 1) != QLatin1Char('E') && s.at(p - 1) != QLatin1Char('e')))
        return false;
    return p < from + 2 || !isWordChar(s.at(p - 2));
}

// Where the prefix of a quoted text at `p` begins (E'', B'', X'', N'' and
// U&'' or U&""), or `p` itself when there is none. The text begins at `from`.
int quotePrefixStart(const QString &s, int p, int from)
{
    auto lone = [&](int at) { return at == from || !isWordChar(s.at(at - 1)); };
    if (p >= from + 1 && s.at(p) == QLatin1Char('\'')
        && QStringLiteral("EeBbXxNn").contains(s.at(p - 1)) && lone(p - 1))
        return p - 1;
    if (p >= from + 2 && s.at(p - 1) == QLatin1Char('&')
        && (s.at(p - 2) == QLatin1Char('U') || s.at(p - 2) == QLatin1Char('u')) && lone(p - 2))
        return p - 2;
    return p;
}

// For every "(" of the text outside quotes, the position of its ")"; -1
// for one that is never closed (and for every other position).
std::vector<int> matchParentheses(const QString &s)
{
    std::vector<int> match(size_t(s.size()), -1);
    std::vector<int> open;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const bool backslash = c == QLatin1Char('\'') && escapeStringAt(s, i);
            ++i;
            while (i < s.size()) {
                if (backslash && s.at(i) == QLatin1Char('\\')) {
                    i += 2;
                    continue;
                }
                if (s.at(i) == c) {
                    if (i + 1 < s.size() && s.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
        } else if (c == QLatin1Char('(')) {
            open.push_back(i);
        } else if (c == QLatin1Char(')') && !open.empty()) {
            match[size_t(open.back())] = i;
            open.pop_back();
        }
        ++i;
    }
    return match;
}

// The word that follows `p` after white space, upper-cased; the text ends
// at `to`.
QString wordAfter(const QString &s, int p, int to)
{
    while (p < to && isWhite(s.at(p)))
        ++p;
    int e = p;
    while (e < to && isWordChar(s.at(e)))
        ++e;
    return s.mid(p, e - p).toUpper();
}

bool startsStatement(const QString &word)
{
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH")
        || word == QLatin1String("INSERT") || word == QLatin1String("UPDATE")
        || word == QLatin1String("DELETE") || word == QLatin1String("VALUES");
}

// A table item that is no table: a subquery or a function call in FROM.
bool derivedTable(const QString &name)
{
    bool quoted = false;
    for (const QChar c : name) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('(') && !quoted)
            return true;
    }
    return false;
}

// Statements in parentheses are read to this depth; deeper ones are text
// of the statement around them (no real statement nests so deep, and the
// reading of a text must not run out of stack or take longer per level).
constexpr int MaxNesting = 32;

// What the lists are filled from: the whole text, where each parenthesis
// closes, and the lists.
struct ParseTarget {
    const QString &s;
    const std::vector<int> &match;   // matchParentheses of the whole text
    TqxParseList *columns, *tables, *orderBy;
    QStringList *where, *groupBy, *having;
};

TqxSQLType parseRange(const ParseTarget &target, int from, int to, const QString &errorText,
                      QString *viewName, int level);

class Parser
{
public:
    // Reads the statement in [from, to) of the text; `level` is how deep in
    // parentheses it stands.
    Parser(const ParseTarget &target, int from, int to, const QString &errorText, QString *viewName,
           int level)
        : target(target), s(target.s), from(from), to(to), columns(target.columns),
          tables(target.tables), orderBy(target.orderBy), where(target.where),
          groupBy(target.groupBy), having(target.having), errorText(errorText),
          strict(!errorText.isEmpty()), viewName(viewName), match(target.match), level(level)
    {
    }

    // Where the text goes on as a statement of its own once this one is
    // read (-1: nowhere); `kindFromNext`: that statement's kind is the
    // kind of the whole (the statement after a WITH list).
    struct Next {
        int at = -1;
        bool kindFromNext = false;
    };
    TqxSQLType run(Next &next);

private:
    [[noreturn]] void fail() { throw ESQLParseError(errorText); }
    QString text(int from, int to) const // [from, to)
    {
        if (to <= from)
            return QString();
        return s.mid(from, to - from);
    }
    // [a, b) without blanks at either end, copied once.
    QString trimmedText(int a, int b) const
    {
        while (a < b && isWhite(s.at(a)))
            ++a;
        while (b > a && isWhite(s.at(b - 1)))
            --b;
        return text(a, b);
    }
    bool blankText(int a, int b) const
    {
        for (; a < b; ++a)
            if (!isWhite(s.at(a)))
                return false;
        return true;
    }
    void flush(int end);
    void addItem(TqxParseList *list, const QString &name, const QString &alias, bool tableList);
    void endItem(int cur, bool forClosing);
    void moveAll(int p) { itemStart = tokStart = eqPos = p; }
    // Where keywords, commas and operators act: at depth 0 and, in tolerant
    // mode, inside parentheses that are never closed (an unfinished call
    // while the user types), but not inside a closed group such as
    // OVER (ORDER BY ...) or extract(year FROM d).
    bool atTop() const { return depth == 0 || (!strict && closedDepth == 0); }
    bool parseWith(TqxSQLType &kind, Next &next);
    TqxSQLType parseNested(int from, int to);

    const ParseTarget &target;
    const QString &s;
    const int from, to;
    TqxParseList *columns, *tables, *orderBy;
    QStringList *where, *groupBy, *having;
    const QString &errorText;
    const bool strict;
    QString *viewName;

    TqxSQLType kind = sqltNone;
    Clause clause = Clause::Select;
    Quote quote = Quote::None;
    int depth = 0;
    bool leftRight = false, inner = false, outer = false, join = false;
    int itemStart = 0, tokStart = 0, eqPos = 0;
    bool backslashQuote = false; // the open quote is an E'...' string
    QStringList values;
    QString view;
    const std::vector<int> &match;   // matchParentheses of the text
    const int level;
    std::vector<bool> openClosed;    // per open parenthesis: is it closed later
    int closedDepth = 0;             // open parentheses that are closed later
};

// Tolerant mode: a statement in parentheses (subquery, CTE body) is read on
// its own into the same lists; what it raises is dropped.
TqxSQLType Parser::parseNested(int nestedFrom, int nestedTo)
{
    if (level + 1 > MaxNesting)
        return sqltNone;
    try {
        return parseRange(target, nestedFrom, nestedTo, QString(), nullptr, level + 1);
    } catch (const ESQLParseError &) {
        return sqltNone;
    }
}

// Tolerant mode: WITH name [(columns)] AS [[NOT] MATERIALIZED] (body), ...
// followed by the main statement. Each body is read, and `next` set to where
// the main statement begins (the kind of the whole is its kind); a body
// still being typed is the last that is read, and its kind is `kind`. Returns false (nothing read) when
// the text does not begin with WITH.
bool Parser::parseWith(TqxSQLType &kindOut, Next &next)
{
    int p = from;
    auto skip = [&] {
        while (p < to && isWhite(s.at(p)))
            ++p;
    };
    auto word = [&] {
        skip();
        const int b = p;
        if (p < to && s.at(p) == QLatin1Char('"')) {
            ++p;
            while (p < to && !(s.at(p) == QLatin1Char('"')
                                     && !(p + 1 < to && s.at(p + 1) == QLatin1Char('"'))))
                p += s.at(p) == QLatin1Char('"') ? 2 : 1;
            ++p;
            return s.mid(b, p - b);
        }
        while (p < to && isWordChar(s.at(p)))
            ++p;
        return s.mid(b, p - b).toUpper();
    };
    if (word() != QLatin1String("WITH"))
        return false;
    const int afterWith = p;
    if (word() != QLatin1String("RECURSIVE"))
        p = afterWith;
    for (;;) {
        if (word().isEmpty())
            return false;
        skip();
        if (p < to && s.at(p) == QLatin1Char('(')) {
            const int close = match[size_t(p)];
            if (close < 0)
                return false;
            p = close + 1;
        }
        if (word() != QLatin1String("AS"))
            return false;
        int q = p;
        QString w = word();
        if (w == QLatin1String("NOT"))
            w = word();
        if (w != QLatin1String("MATERIALIZED"))
            p = q;
        skip();
        if (p >= to || s.at(p) != QLatin1Char('('))
            return false;
        const int close = match[size_t(p)];
        if (close < 0) { // the body is still being typed
            kindOut = parseNested(p + 1, to);
            return true;
        }
        parseNested(p + 1, close);
        p = close + 1;
        skip();
        if (p < to && s.at(p) == QLatin1Char(',')) {
            ++p;
            continue;
        }
        break;
    }
    // The main statement is read next, as a statement of its own.
    next.at = p;
    next.kindFromNext = true;
    kindOut = sqltNone;
    return true;
}

void Parser::flush(int end)
{
    QStringList *target = clause == Clause::Condition ? where
        : clause == Clause::Having                    ? having
                                                      : nullptr;
    if (!target)
        return;
    const QString t = trimmedText(tokStart, end);
    if (!t.isEmpty())
        target->append(t);
}

void Parser::addItem(TqxParseList *list, const QString &name0, const QString &alias0,
                     bool tableList)
{
    QString name = name0, alias = alias0;
    if (tableList && alias.isEmpty()) {
        // the first blank outside a quoted name ends the table's name
        int blank = -1;
        bool quoted = false;
        for (int k = 0; k < name.size() && blank < 0; ++k) {
            if (name.at(k) == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && name.at(k) == QLatin1Char(' '))
                blank = k;
        }
        if (blank >= 0) {
            alias = trimWhite(name.mid(blank + 1));
            name = trimWhite(name.left(blank));
        }
    }
    if (name.isEmpty() && alias.isEmpty())
        return;
    if (name.isEmpty()) {
        name = alias;
        alias.clear();
    }
    // While the user types, a subquery or a function in FROM gives no table
    // to look up.
    if (tableList && !strict && derivedTable(name))
        return;
    if (list)
        list->Add(name, alias);
}

// Ends the current item at `cur` by the clause, as a separator or a clause
// keyword does.
void Parser::endItem(int cur, bool forClosing)
{
    switch (clause) {
    case Clause::Select:
    case Clause::Tables:
    case Clause::OrderBy: {
        if (tokStart == itemStart)
            tokStart = cur;
        const QString name = trimmedText(itemStart, tokStart);
        const QString alias = trimmedText(tokStart, cur);
        TqxParseList *list = clause == Clause::Select ? columns
            : clause == Clause::Tables                ? tables
                                                      : orderBy;
        addItem(list, name, alias, clause == Clause::Tables);
        break;
    }
    case Clause::Set: {
        const QString name = trimmedText(itemStart, eqPos);
        const QString value = trimmedText(eqPos + 1, cur);
        addItem(columns, name, value, false);
        break;
    }
    case Clause::InsertColumns:
        if (!forClosing) {
            const QString t = trimmedText(itemStart, cur);
            if (columns)
                columns->Add(t, QString());
        }
        break;
    case Clause::Values:
        if (!forClosing)
            values.append(trimmedText(itemStart, cur));
        break;
    case Clause::GroupBy: {
        const QString t = trimmedText(itemStart, cur);
        if (!t.isEmpty() && groupBy)
            groupBy->append(t);
        break;
    }
    case Clause::Condition:
    case Clause::Having:
        flush(cur);
        break;
    }
}

TqxSQLType Parser::run(Next &next)
{
    if (viewName)
        viewName->clear();
    if (!strict) {
        TqxSQLType withKind = sqltNone;
        if (parseWith(withKind, next))
            return withKind;
    }

    // The statement kind: the first position where one of the texts begins.
    static const QLatin1String heads[] = {QLatin1String("SELECT"), QLatin1String("INSERT"),
                                          QLatin1String("UPDATE"), QLatin1String("DELETE"),
                                          QLatin1String("CREATE VIEW")};
    int start = -1;
    for (int p = from; p < to && start < 0; ++p) {
        for (int k = 0; k < 5; ++k) {
            if (QStringView(s).mid(p, to - p).startsWith(heads[k], Qt::CaseInsensitive)) {
                switch (k) {
                case 0: kind = sqltSelect; clause = Clause::Select; start = p + 6; break;
                case 1: kind = sqltInsert; clause = Clause::Tables; start = p + 6; break;
                case 2: kind = sqltUpdate; clause = Clause::Tables; start = p + 6; break;
                case 3: kind = sqltDelete; clause = Clause::Tables; start = p + 6; break;
                default: kind = sqltCreateView; clause = Clause::Tables; start = p + 12; break;
                }
                break;
            }
        }
    }
    if (kind == sqltNone)
        return sqltNone;

    moveAll(start);
    const int len = to;
    int stopAt = -1; // tolerant mode: where a nested statement begins
    int scanEnd = len;
    bool viewFound = false;

    int i = start;
    while (i < len) {
        const QChar c = s.at(i);
        if (quote == Quote::None && isWhite(c) && atTop()) {
            if (clause == Clause::Condition || clause == Clause::Having) {
                flush(i);
                tokStart = i;
            }
            while (i < len && isWhite(s.at(i)))
                ++i;
            const int w = i;
            while (i < len && isWordChar(s.at(i)))
                ++i;
            const QString word = s.mid(w, i - w).toUpper();
            const int after = i; // the character directly after the word
            bool keyword = true;
            if (word == QLatin1String("FROM")) {
                if (clause == Clause::Select)
                    endItem(w, false);
                clause = Clause::Tables;
            } else if (clause == Clause::Tables
                       && (word == QLatin1String("LEFT") || word == QLatin1String("RIGHT"))) {
                endItem(w, false);
                leftRight = true;
            } else if (clause == Clause::Tables && word == QLatin1String("INNER")) {
                if (!leftRight)
                    endItem(w, false);
                inner = true;
            } else if (clause == Clause::Tables && word == QLatin1String("OUTER")) {
                if (!leftRight)
                    endItem(w, false);
                outer = true;
            } else if (clause == Clause::Tables && word == QLatin1String("JOIN")) {
                if (!leftRight && !inner && !outer)
                    endItem(w, false);
                join = true;
            } else if (word == QLatin1String("ON") && join && clause == Clause::Tables) {
                endItem(w, false);
                clause = Clause::Condition;
                leftRight = inner = outer = join = false;
            } else if (word == QLatin1String("WHERE") || word == QLatin1String("GROUP")
                       || word == QLatin1String("ORDER") || word == QLatin1String("HAVING")) {
                const bool isHaving = word == QLatin1String("HAVING");
                if (clause == Clause::Select || (isHaving && clause == Clause::OrderBy))
                    fail();
                endItem(w, false);
                clause = isHaving                          ? Clause::Having
                    : word.at(0) == QLatin1Char('W')       ? Clause::Condition
                    : word.at(0) == QLatin1Char('G')       ? Clause::GroupBy
                                                           : Clause::OrderBy;
            } else if (word == QLatin1String("SET") && kind == sqltUpdate) {
                if (clause == Clause::Tables)
                    endItem(w, false);
                clause = Clause::Set;
            } else if (word == QLatin1String("INTO") || word == QLatin1String("BY")) {
                // consumed
            } else if (word == QLatin1String("VALUES") && kind == sqltInsert) {
                if (clause == Clause::Tables)
                    endItem(w, false);
                clause = Clause::Values;
            } else if (word == QLatin1String("AS") && kind == sqltCreateView) {
                // Only the first AS names the view; a table alias written with
                // AS later on must not replace it.
                if (clause == Clause::Tables && !viewFound) {
                    QString name = trimmedText(itemStart, w);
                    const int paren = name.indexOf(QLatin1Char('('));
                    if (paren >= 0)
                        name = trimWhite(name.left(paren));
                    view = name;
                    viewFound = !name.isEmpty();
                    if (viewName)
                        *viewName = view;
                }
            } else if (word == QLatin1String("SELECT") && kind == sqltCreateView && viewFound) {
                clause = Clause::Select;
            } else if (word == QLatin1String("UNION") || word == QLatin1String("FOR")) {
                fail();
            } else if (word == QLatin1String("SELECT") || word == QLatin1String("INSERT")
                       || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE")) {
                if (!strict) {
                    stopAt = scanEnd = w;
                    break;
                }
            } else {
                keyword = false;
                if (w < len && s.at(w) == QLatin1Char(';') && w > from
                    && (s.at(w - 1) == QLatin1Char('\n') || s.at(w - 1) == QLatin1Char(' '))
                    && w + 1 < len
                    && (s.at(w + 1) == QLatin1Char('\r') || s.at(w + 1) == QLatin1Char(' '))) {
                    if (strict) {
                        scanEnd = w;
                        break;
                    }
                } else {
                    tokStart = w;
                }
                i = w; // the word is scanned as ordinary text
            }
            if (keyword)
                moveAll(after + 1);
            continue;
        }

        // Inside quotes a doubled quote ('O''Brien') and, in an E'...'
        // string, a character after a backslash are text.
        if (quote != Quote::None) {
            const QChar q = quote == Quote::Single ? QLatin1Char('\'') : QLatin1Char('"');
            if (backslashQuote && c == QLatin1Char('\\')) {
                i += 2;
                continue;
            }
            if (c == q && i + 1 < len && s.at(i + 1) == q) {
                i += 2;
                continue;
            }
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const Quote q = c == QLatin1Char('\'') ? Quote::Single : Quote::Double;
            const bool plainText = q == Quote::Double && kind == sqltCreateView && !viewFound;
            if (!plainText) {
                // A string is a token of its own; a quoted name is part of
                // the dotted name it stands in ("a.b".c, x."Col").
                if (quote == Quote::None) {
                    quote = q;
                    backslashQuote = q == Quote::Single && escapeStringAt(s, i, from);
                    if (depth == 0 && q == Quote::Single) {
                        // E'', B'', X'', N'' and U&'' belong to their string.
                        const int prefix = quotePrefixStart(s, i, from);
                        if (prefix >= tokStart) {
                            flush(prefix);
                            tokStart = prefix;
                        }
                    }
                } else if (quote == q) {
                    quote = Quote::None;
                    if (depth == 0 && q == Quote::Single) {
                        flush(i + 1);
                        tokStart = i + 1;
                    }
                }
            }
            ++i;
            continue;
        }
        if (quote != Quote::None) {
            ++i;
            continue;
        }

        if (c == QLatin1Char('(')) {
            if (depth == 0) {
                if (clause == Clause::Tables && kind == sqltInsert) {
                    endItem(i, false);
                    clause = Clause::InsertColumns;
                    moveAll(i + 1);
                } else if (clause == Clause::Values) {
                    values.clear();
                    moveAll(i + 1);
                }
            }
            if (depth == 0) {
                flush(i);
                tokStart = i;
            }
            ++depth;
            const bool closed = match[size_t(i)] >= 0;
            openClosed.push_back(closed);
            if (closed)
                ++closedDepth;
            if (!strict && startsStatement(wordAfter(s, i + 1, len))) {
                // A subquery: read on its own; here it is text up to its ")".
                if (!closed) {
                    parseNested(i + 1, len);
                    i = len;
                    continue;
                }
                parseNested(i + 1, match[size_t(i)]);
                i = match[size_t(i)];
                continue;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            --depth;
            if (depth < 0)
                fail();
            if (!openClosed.empty()) {
                if (openClosed.back())
                    --closedDepth;
                openClosed.pop_back();
            }
            if (depth == 0) {
                if (clause == Clause::Condition || clause == Clause::Having) {
                    flush(i + 1);
                } else if (clause == Clause::InsertColumns) {
                    endItem(i, false);
                    clause = Clause::Values;
                    moveAll(i + 1);
                } else if (clause == Clause::Values) {
                    endItem(i, false);
                    moveAll(i + 1);
                }
                tokStart = i + 1;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char(',')) {
            const bool listDepth =
                depth == 1 && (clause == Clause::InsertColumns || clause == Clause::Values);
            if (depth == 0 || listDepth || (!strict && closedDepth == 0)) {
                if (clause == Clause::Condition || clause == Clause::Having)
                    fail();
                endItem(i, false);
                moveAll(i + 1);
            }
            ++i;
            continue;
        }
        if (isOperatorChar(c) && atTop()) {
            if (clause == Clause::Condition) {
                flush(i);
                int e = i;
                while (e < len && isOperatorChar(s.at(e)))
                    ++e;
                if (where)
                    where->append(s.mid(i, e - i));
                tokStart = e;
                i = e;
                continue;
            }
            if (c == QLatin1Char('=') && eqPos == itemStart)
                eqPos = i;
            ++i;
            continue;
        }
        ++i;
    }

    // Closing steps.
    const int end = scanEnd;
    if (!blankText(itemStart, end))
        endItem(end, true);
    if (quote != Quote::None)
        fail();
    if (strict && depth > 0)
        fail();
    if (kind == sqltInsert && columns) {
        if (columns->Count() > 0) {
            if (values.size() != columns->Count())
                fail();
            for (int k = 0; k < values.size(); ++k)
                columns->SetAlias(k, values.at(k));
        } else {
            for (const QString &v : qAsConst(values))
                columns->Add(QString(), v);
        }
    }
    if (stopAt >= 0)
        next.at = stopAt;   // read next, as a statement of its own
    return kind;
}

// Reads [from, to) and the statements that follow in it one after the
// other (a loop, not a call per statement, so a long run of them neither
// deepens the stack nor copies the rest of the text each time).
TqxSQLType parseRange(const ParseTarget &target, int from, int to, const QString &errorText,
                      QString *viewName, int level)
{
    TqxSQLType result = sqltNone;
    bool haveResult = false;
    for (;;) {
        Parser p(target, from, to, errorText, viewName, level);
        Parser::Next next;
        const TqxSQLType kind = p.run(next);
        if (!haveResult && !next.kindFromNext) {
            result = kind;
            haveResult = true;
        }
        if (next.at < 0)
            return haveResult ? result : kind;
        if (next.kindFromNext)
            viewName = nullptr;   // the statement after a WITH list names no view
        from = next.at;
    }
}

} // namespace

TqxSQLType ParseSQL(const QString &sql, TqxParseList *columns, TqxParseList *tables,
                    TqxParseList *orderBy, QStringList *where, QStringList *groupBy,
                    QStringList *having, const QString &errorText, QString *viewName)
{
    const std::vector<int> match = matchParentheses(sql);
    const ParseTarget target{sql, match, columns, tables, orderBy, where, groupBy, having};
    return parseRange(target, 0, int(sql.size()), errorText, viewName, 0);
}

// ---------------------------------------------------------------------------
// SchemaQualifiers

namespace {

bool isName(const pg::SqlTok &t)
{
    return t.kind == pg::SqlToken::Word || t.kind == pg::SqlToken::QuotedName;
}

bool isChar(const QString &sql, const pg::SqlTok &t, QChar c)
{
    return t.kind == pg::SqlToken::Operator && t.len == 1 && sql.at(t.pos) == c;
}

// Words that end a FROM item instead of naming it.
bool endsFromItem(const QString &upper)
{
    static const QStringList words = {
        QStringLiteral("ON"),        QStringLiteral("JOIN"),      QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("FULL"),      QStringLiteral("INNER"),
        QStringLiteral("CROSS"),     QStringLiteral("NATURAL"),   QStringLiteral("USING"),
        QStringLiteral("WHERE"),     QStringLiteral("GROUP"),     QStringLiteral("HAVING"),
        QStringLiteral("WINDOW"),    QStringLiteral("ORDER"),     QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"),    QStringLiteral("FETCH"),     QStringLiteral("FOR"),
        QStringLiteral("UNION"),     QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
        QStringLiteral("TABLESAMPLE"), QStringLiteral("WITH"),    QStringLiteral("SET"),
        QStringLiteral("VALUES"),    QStringLiteral("SELECT"),    QStringLiteral("RETURNING"),
        QStringLiteral("DEFAULT"),   QStringLiteral("OVERRIDING"), QStringLiteral("DO"),
        QStringLiteral("WHEN"),      QStringLiteral("THEN"),      QStringLiteral("ELSE"),
        QStringLiteral("END"),       QStringLiteral("AND"),       QStringLiteral("OR"),
        QStringLiteral("NOT"),       QStringLiteral("IS"),        QStringLiteral("IN"),
    };
    return words.contains(upper);
}

// Where a dotted name stands.
enum class NameSpot { Head, From, Expression };

struct Level {
    NameSpot spot = NameSpot::Head;
    bool expectItem = false;   // a FROM item comes next
    bool query = false;        // a query (or an insert, update or delete) began here
    bool afterItem = false;    // a FROM item ended: its alias may follow
    bool sawAs = false;
    QString itemName;          // the item's own name, standing for it without an alias
    bool itemParen = false;    // this level is a FROM item in brackets
    bool itemCall = false;     // this level is the argument list of a function in FROM
    bool usingItems = false;   // a DELETE or MERGE: its first USING brings in FROM items
};

struct Chain {
    int first;       // code-token index of the first part
    bool qualifies;  // the first part is a schema, whatever the aliases
};

// What the server writes before a "." in a statement that creates a routine,
// a trigger or a rule, and which is never a schema: in a routine body written
// in SQL (BEGIN ATOMIC ... END, or RETURN), a parameter under the routine's
// own name ("f.p"); in a trigger's WHEN condition and in a rule's condition
// and action, a column of the row before or after the change ("new.a",
// "old.*"). Kept across the ";" that end the statements of such a body or
// of a rule's action in brackets.
struct Writer {
    QString routine;          // the routine's name, folded; empty: none
    QSet<QString> parameters; // its parameters' names, folded
    bool rows = false;        // new. and old. name the rows from here on
    bool atomic = false;      // a BEGIN ATOMIC body goes on after this statement
    int ruleBrackets = 0;     // brackets of a rule's action still open
};

} // namespace

QVector<pg::SqlTok> SchemaQualifiers(const QString &sql)
{
    QVector<pg::SqlTok> out;
    QVector<pg::SqlTok> code;
    for (const pg::SqlTok &t : pg::sqlTokens(sql))
        if (t.kind != pg::SqlToken::Space && t.kind != pg::SqlToken::LineComment
            && t.kind != pg::SqlToken::BlockComment)
            code << t;

    // The routine a statement creates: its name (the last part of the
    // dotted name before the bracket) and its parameters' names; the mode
    // word before a name is passed over, and a parameter written as its
    // type alone has none.
    const auto readRoutine = [&](int k, Writer &w) {
        for (; k < code.size() && isName(code.at(k)); k += 2) {
            w.routine = sqltext::nameAsRead(sql, code.at(k));
            if (!(k + 1 < code.size() && isChar(sql, code.at(k + 1), QLatin1Char('.'))))
                break;
        }
        if (++k >= code.size() || code.at(k).kind != pg::SqlToken::OpenParen)
            return;
        bool argStart = true;
        int depth = 0;
        for (++k; k < code.size() && code.at(k).kind != pg::SqlToken::Semicolon; ++k) {
            const pg::SqlTok &t = code.at(k);
            if (t.kind == pg::SqlToken::OpenParen) {
                ++depth;
            } else if (t.kind == pg::SqlToken::CloseParen) {
                if (depth-- == 0)
                    return;
            } else if (depth == 0 && isChar(sql, t, QLatin1Char(','))) {
                argStart = true;
                continue;
            } else if (argStart && t.kind == pg::SqlToken::Word) {
                const QString word = sql.mid(t.pos, t.len).toUpper();
                if (word == QLatin1String("IN") || word == QLatin1String("OUT") || word == QLatin1String("INOUT")
                    || word == QLatin1String("VARIADIC"))
                    continue;
            }
            if (argStart && isName(t) && k + 1 < code.size() && isName(code.at(k + 1)))
                w.parameters.insert(sqltext::nameAsRead(sql, t));
            argStart = false;
        }
    };

    Writer writer;
    int i = 0;
    while (i < code.size()) {
        // one statement: its dotted names, and the names its FROM items
        // bring in (an alias, or a table's own name)
        QVector<Chain> chains;
        QSet<QString> tableNames;
        QVector<Level> levels(1);
        int statementStart = i;
        const auto upperAt = [&](int k) {
            return k >= 0 && k < code.size() && code.at(k).kind == pg::SqlToken::Word
                       ? sql.mid(code.at(k).pos, code.at(k).len).toUpper()
                       : QString();
        };
        const auto endItem = [&](Level &l) {
            if (!l.itemName.isEmpty())
                tableNames.insert(l.itemName);
            l.afterItem = l.sawAs = false;
            l.itemName.clear();
        };
        // what creates the routine, trigger or rule this statement belongs to
        enum class Creates { Other, Routine, Trigger, Rule } creates = Creates::Other;
        if (writer.atomic && upperAt(i) == QLatin1String("END")) {
            writer = Writer();   // the body's END
        } else if (writer.atomic || writer.ruleBrackets > 0) {
            // a further statement of a body or of a rule's action
        } else {
            writer = Writer();
            int k = i;
            if (upperAt(k) == QLatin1String("CREATE")) {
                ++k;
                if (upperAt(k) == QLatin1String("OR") && upperAt(k + 1) == QLatin1String("REPLACE"))
                    k += 2;
                if (upperAt(k) == QLatin1String("CONSTRAINT"))
                    ++k;
                const QString what = upperAt(k);
                if (what == QLatin1String("FUNCTION") || what == QLatin1String("PROCEDURE")) {
                    creates = Creates::Routine;
                    readRoutine(k + 1, writer);
                } else if (what == QLatin1String("TRIGGER")) {
                    creates = Creates::Trigger;
                } else if (what == QLatin1String("RULE")) {
                    creates = Creates::Rule;
                }
            }
        }
        for (; i < code.size() && code.at(i).kind != pg::SqlToken::Semicolon; ++i) {
            const pg::SqlTok &t = code.at(i);
            Level &l = levels.last();
            const QString upper = upperAt(i);

            if (levels.size() == 1) {
                if ((creates == Creates::Trigger && upper == QLatin1String("WHEN"))
                    || (creates == Creates::Rule && (upper == QLatin1String("WHERE") || upper == QLatin1String("DO"))))
                    writer.rows = true;
                if (creates == Creates::Routine && upper == QLatin1String("ATOMIC")
                    && upperAt(i - 1) == QLatin1String("BEGIN") && upperAt(i + 1) != QLatin1String("END"))
                    writer.atomic = true;
                if (t.kind == pg::SqlToken::CloseParen && writer.ruleBrackets > 0 && --writer.ruleBrackets == 0)
                    writer.rows = false;   // the rule's action in brackets ends here
            }

            if (l.afterItem) {
                if (upper == QLatin1String("AS") && !l.sawAs) {
                    l.sawAs = true;
                    continue;
                }
                if ((t.kind == pg::SqlToken::QuotedName || (t.kind == pg::SqlToken::Word && !endsFromItem(upper)))
                    && !(i + 1 < code.size() && isChar(sql, code.at(i + 1), QLatin1Char('.')))) {
                    l.itemName = sqltext::nameAsRead(sql, t);
                    endItem(l);
                    continue;
                }
                endItem(l);
            }

            if (t.kind == pg::SqlToken::OpenParen) {
                Level inner;
                if (l.expectItem) {
                    inner.spot = NameSpot::From;
                    inner.expectItem = true;
                    inner.itemParen = true;
                    inner.query = true;   // a join group, or a subquery
                    l.expectItem = false;
                } else {
                    inner.spot = l.spot == NameSpot::Head ? NameSpot::Head : NameSpot::Expression;
                }
                levels << inner;
                continue;
            }
            if (t.kind == pg::SqlToken::CloseParen) {
                if (levels.size() > 1) {
                    const Level closed = levels.takeLast();
                    if (closed.afterItem && !closed.itemName.isEmpty())
                        tableNames.insert(closed.itemName);
                    if (closed.itemParen || closed.itemCall)
                        levels.last().afterItem = true;
                }
                continue;
            }
            if (isChar(sql, t, QLatin1Char(','))) {
                if (l.spot == NameSpot::From)
                    l.expectItem = true;
                continue;
            }
            if (t.kind == pg::SqlToken::Word) {
                if (l.expectItem && endsFromItem(upper))
                    l.expectItem = false;
                // where a query (or an insert, update or delete) begins
                const QString before = upperAt(i - 1);
                const pg::SqlToken prevKind = i > statementStart ? code.at(i - 1).kind : pg::SqlToken::Space;
                // (the first statement of a routine body written as
                // "BEGIN ATOMIC ... END" follows its ATOMIC; the others
                // follow a ";" and begin a statement of their own here)
                const bool leads = i == statementStart || prevKind == pg::SqlToken::OpenParen
                                   || prevKind == pg::SqlToken::CloseParen || before == QLatin1String("AS")
                                   || before == QLatin1String("DO") || before == QLatin1String("INSTEAD")
                                   || before == QLatin1String("ALSO") || before == QLatin1String("UNION")
                                   || before == QLatin1String("INTERSECT") || before == QLatin1String("EXCEPT")
                                   || before == QLatin1String("ALL")
                                   || (before == QLatin1String("ATOMIC") && upperAt(i - 2) == QLatin1String("BEGIN"));
                if (leads && (upper == QLatin1String("SELECT") || upper == QLatin1String("DELETE"))) {
                    l.query = true;
                    l.spot = NameSpot::Expression;
                    l.expectItem = false;
                    l.usingItems = upper == QLatin1String("DELETE");
                    continue;
                }
                if (leads && (upper == QLatin1String("UPDATE") || upper == QLatin1String("INSERT")
                              || upper == QLatin1String("MERGE"))) {
                    l.query = true;
                    l.spot = NameSpot::From;
                    l.expectItem = true;
                    l.usingItems = upper == QLatin1String("MERGE");
                    continue;
                }
                // "DELETE FROM t k USING u x", "MERGE INTO t k USING u x":
                // more tables (a later USING is a join's column list)
                if (l.usingItems && upper == QLatin1String("USING")) {
                    l.usingItems = false;
                    l.spot = NameSpot::From;
                    l.expectItem = true;
                    continue;
                }
                // a FROM of a query, not of REVOKE, COPY or extract()
                if (l.query && (upper == QLatin1String("FROM") || upper == QLatin1String("JOIN"))) {
                    l.spot = NameSpot::From;
                    l.expectItem = true;
                    continue;
                }
                if (l.query
                    && (upper == QLatin1String("WHERE") || upper == QLatin1String("GROUP")
                        || upper == QLatin1String("HAVING") || upper == QLatin1String("ORDER")
                        || upper == QLatin1String("WINDOW") || upper == QLatin1String("RETURNING")
                        || upper == QLatin1String("VALUES")
                        || ((upper == QLatin1String("SET") || upper == QLatin1String("ON")) && l.spot == NameSpot::From))) {
                    l.spot = NameSpot::Expression;
                    continue;
                }
                if (l.expectItem && (upper == QLatin1String("ONLY") || upper == QLatin1String("LATERAL")
                                     || upper == QLatin1String("INTO")))
                    continue;
            }
            if (!isName(t))
                continue;

            // a dotted name: its parts, and what follows it
            int parts = 1;
            int last = i;
            bool operatorTail = false;   // "s.+": an operator under its schema
            bool star = false;           // "a.*"
            while (last + 1 < code.size() && isChar(sql, code.at(last + 1), QLatin1Char('.'))) {
                ++parts;
                if (last + 2 < code.size() && isName(code.at(last + 2))) {
                    last += 2;
                    continue;
                }
                if (last + 2 < code.size() && isChar(sql, code.at(last + 2), QLatin1Char('*')))
                    star = true;
                else
                    operatorTail = true;
                last = qMin(last + 2, int(code.size()) - 1);
                break;
            }
            const bool call = last + 1 < code.size() && code.at(last + 1).kind == pg::SqlToken::OpenParen;
            if (l.expectItem) {
                // a FROM item: a table or a function, under its schema
                if (parts > 1)
                    chains << Chain{i, true};
                l.expectItem = false;
                l.itemName = star || operatorTail ? QString() : sqltext::nameAsRead(sql, code.at(last));
                if (call) {
                    Level args;
                    args.spot = NameSpot::Expression;
                    args.itemCall = true;
                    i = last + 1;
                    levels << args;
                    continue;
                }
                l.afterItem = true;
                i = last;
                continue;
            }
            if (parts > 1) {
                const pg::SqlToken prev = i > 0 ? code.at(i - 1).kind : pg::SqlToken::Space;
                const QString prevWord = upperAt(i - 1);
                // a type, a collation or an operator is under its schema
                const bool typed = prev == pg::SqlToken::Cast || prevWord == QLatin1String("AS")
                                   || prevWord == QLatin1String("COLLATE");
                if (parts == 2 && !call && !typed && !operatorTail) {
                    const QString head = sqltext::nameAsRead(sql, code.at(i));
                    const bool row = writer.rows && (head == QLatin1String("new") || head == QLatin1String("old"));
                    const bool parameter = !star && !writer.routine.isEmpty() && head == writer.routine
                                           && writer.parameters.contains(sqltext::nameAsRead(sql, code.at(last)));
                    if (row || parameter) {
                        i = last;
                        continue;
                    }
                }
                const bool column = l.spot == NameSpot::Expression && parts == 2 && !call && !typed && !operatorTail;
                chains << Chain{i, !column};
            }
            i = last;
        }
        if (levels.last().afterItem)
            endItem(levels.last());
        if (creates == Creates::Rule && writer.rows && levels.size() > 1)
            writer.ruleBrackets = int(levels.size()) - 1;   // "DO ( a; b; )"
        else if (creates == Creates::Routine && !writer.atomic)
            writer = Writer();   // a body given by RETURN ends with its statement
        for (const Chain &c : std::as_const(chains))
            if (c.qualifies || !tableNames.contains(sqltext::nameAsRead(sql, code.at(c.first))))
                out << code.at(c.first);
        ++i;   // the ";"
    }
    return out;
}

// ---------------------------------------------------------------------------
// TableNamesAsRead

QStringList TableNamesAsRead(const QString &objectName)
{
    QVector<pg::SqlTok> code;
    for (const pg::SqlTok &t : pg::sqlTokens(objectName))
        if (t.kind != pg::SqlToken::Space && t.kind != pg::SqlToken::LineComment
            && t.kind != pg::SqlToken::BlockComment)
            code << t;
    // Key words, not names: any case of their ASCII letters (a name that
    // reads so is written in quotes).
    const auto isWord = [&](const pg::SqlTok &t, const char *word) {
        return t.kind == pg::SqlToken::Word
            && QStringView(objectName).mid(t.pos, t.len).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    int first = 0, last = int(code.size()) - 1;
    if (last >= first && code.at(last).kind == pg::SqlToken::Semicolon)
        --last;
    if (last > first && isWord(code.at(last), "AS"))
        --last;
    if (last > first && isWord(code.at(first), "ONLY"))
        ++first;
    if (last < first)
        return {};
    const int from = code.at(first).pos;
    return sqltext::namesAsRead(objectName.mid(from, code.at(last).end() - from));
}
