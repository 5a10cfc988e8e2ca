#include "ddlscript.h"

namespace ddl {

namespace {

// Lexical state carried from one line of a statement to the next.
struct LexState {
    enum Kind { Code, Single, Double, Block, Dollar } kind = Code;
    int blockDepth = 0;   // nested /* */ comments
    QString dollarTag;    // "$tag$" while inside a dollar-quoted body
};

bool isTagChar(QChar c, bool first)
{
    if (c == QLatin1Char('_') || c.isLetter() || c.unicode() >= 0x80)
        return true;
    return !first && c.isDigit();
}

// Walks one line and leaves the state as it stands after the line (a line
// break ends a "--" comment).
void scanLine(const QString &line, LexState &st)
{
    const int n = line.size();
    int i = 0;
    while (i < n) {
        const QChar c = line.at(i);
        switch (st.kind) {
        case LexState::Code:
            if (c == QLatin1Char('\'')) {
                st.kind = LexState::Single;
            } else if (c == QLatin1Char('"')) {
                st.kind = LexState::Double;
            } else if (c == QLatin1Char('-') && i + 1 < n && line.at(i + 1) == QLatin1Char('-')) {
                return; // rest of the line is a comment
            } else if (c == QLatin1Char('/') && i + 1 < n && line.at(i + 1) == QLatin1Char('*')) {
                st.kind = LexState::Block;
                st.blockDepth = 1;
                ++i;
            } else if (c == QLatin1Char('$')) {
                // $$ or $tag$; a $ after an identifier character is part of a name ($1, a$b)
                const bool afterWord = i > 0 && isTagChar(line.at(i - 1), false);
                if (!afterWord) {
                    int j = i + 1;
                    while (j < n && isTagChar(line.at(j), j == i + 1))
                        ++j;
                    if (j < n && line.at(j) == QLatin1Char('$')) {
                        st.kind = LexState::Dollar;
                        st.dollarTag = line.mid(i, j - i + 1);
                        i = j;
                    }
                }
            }
            break;
        case LexState::Single:
            // '' inside a literal is an escaped quote; E'\'' is handled by
            // treating a backslash-quote as escaped only when the literal
            // began with E, which the simple scan cannot know: a doubled
            // quote covers the standard form, which is what the writers emit.
            if (c == QLatin1Char('\'')) {
                if (i + 1 < n && line.at(i + 1) == QLatin1Char('\''))
                    ++i;
                else
                    st.kind = LexState::Code;
            }
            break;
        case LexState::Double:
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && line.at(i + 1) == QLatin1Char('"'))
                    ++i;
                else
                    st.kind = LexState::Code;
            }
            break;
        case LexState::Block:
            if (c == QLatin1Char('*') && i + 1 < n && line.at(i + 1) == QLatin1Char('/')) {
                ++i;
                if (--st.blockDepth == 0)
                    st.kind = LexState::Code;
            } else if (c == QLatin1Char('/') && i + 1 < n && line.at(i + 1) == QLatin1Char('*')) {
                ++i;
                ++st.blockDepth;
            }
            break;
        case LexState::Dollar:
            if (c == QLatin1Char('$') && line.mid(i, st.dollarTag.size()) == st.dollarTag) {
                i += st.dollarTag.size() - 1;
                st.kind = LexState::Code;
                st.dollarTag.clear();
            }
            break;
        }
        ++i;
    }
}

} // namespace

void addStatement(QStringList &script, const QString &statement)
{
    script << statement.split(QLatin1Char('\n')).replaceInStrings(QStringLiteral("\r"), QString());
    script << QStringLiteral(";");
}

void addStatement(QStringList &script, const QStringList &lines)
{
    script << lines << QStringLiteral(";");
}

QString takeStatement(QStringList &script)
{
    QStringList lines;
    LexState st;
    while (!script.isEmpty()) {
        const QString line = script.takeFirst();
        if (line == QLatin1String(";") && st.kind == LexState::Code)
            break;
        lines << line;
        scanLine(line, st);
    }
    if (lines.isEmpty())
        return QString();
    // LF between the lines: a literal or a body that spans lines reaches the
    // server with the line breaks it had (CR LF belongs to files only)
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QStringList splitScript(QStringList script)
{
    QStringList out;
    while (!script.isEmpty()) {
        const QString s = takeStatement(script);
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

} // namespace ddl
