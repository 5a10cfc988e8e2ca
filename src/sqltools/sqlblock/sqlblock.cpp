/*
 * Cuts a text into statement blocks by collecting lines until a lone ";" that the SQL lexer places
 * outside any open literal, comment or dollar body. SplitSQLBlocks drives the same reader that
 * line-by-line callers use: when addLine returns true, takeBlock must follow to hand over the
 * lines and reset the reader. Remark lines are ignored for the lexer's check but stay in the block
 * handed out.
 */
#include "sqltools/sqlblock/sqlblock.h"

#include "core/sql/qxsub_sqllex.h"

namespace {

bool isTrimChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QString trimRemark(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && isTrimChar(s.at(b)))
        ++b;
    while (e > b && isTrimChar(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// Whether the lines, once their remark ends are dropped, end outside any
// literal, block comment or dollar body.
bool endsInCode(QStringList lines, bool scs)
{
    // Works on a by-value copy, so the block keeps its remarks. Without this, a leading "REM
    // don't" would open a literal and hide the next ";" line.
    TrimRemarkLines(lines);
    if (lines.isEmpty())
        return true;
    const QString text = lines.join(QLatin1Char('\n'));
    pg::SqlLexer lex(text, scs);
    pg::SqlTok tok, last;
    bool any = false;
    while (lex.next(tok)) {
        last = tok;
        any = true;
    }
    // An unclosed literal or comment runs to the end of the text, so looking at the last token is
    // enough.
    return !any || last.closed;
}

} // namespace

bool IsBlockEndLine(const QString &line)
{
    int b = 0, e = line.size();
    while (b < e && line.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && line.at(e - 1).unicode() <= 0x20)
        --e;
    return e - b == 1 && line.at(b) == QLatin1Char(';');
}

bool IsRemarkLine(const QString &line)
{
    const QString t = trimRemark(line).toUpper();
    if (t.isEmpty())
        return true;
    auto word = [&](const QString &w) {
        // The word must end there: "REMOVE" is no remark, and "REMARK" fails the REM test, hence
        // its own call.
        return t.startsWith(w) && (t.size() == w.size() || isTrimChar(t.at(w.size())));
    };
    return word(QStringLiteral("REM")) || word(QStringLiteral("REMARK"));
}

void TrimRemarkLines(QStringList &lines)
{
    while (!lines.isEmpty() && IsRemarkLine(lines.first()))
        lines.removeFirst();
    while (!lines.isEmpty() && IsRemarkLine(lines.last()))
        lines.removeLast();
}

bool TSQLBlockReader::addLine(int index, const QString &line)
{
    if (IsBlockEndLine(line) && endsInCode(m_lines, m_scs))
        return true;
    if (m_first < 0)
        m_first = index;
    m_lines << line;
    return false;
}

TSQLBlock TSQLBlockReader::takeBlock(int endLine)
{
    TSQLBlock b;
    // An empty block has no first line and takes endLine for both.
    b.firstLine = m_first < 0 ? endLine : m_first;
    b.endLine = endLine;
    b.lines = m_lines;
    m_first = -1;
    m_lines.clear();
    return b;
}

QVector<TSQLBlock> SplitSQLBlocks(const QStringList &lines, bool standardConformingStrings)
{
    QVector<TSQLBlock> out;
    TSQLBlockReader reader(standardConformingStrings);
    for (int i = 0; i < lines.size(); ++i) {
        if (reader.addLine(i, lines.at(i))) {
            TSQLBlock b = reader.takeBlock(i);
            b.cut = true;
            out << b;
        }
    }
    // The rest is added even when empty: "select 1", ";" gives a cut block 0 to 1 and an empty
    // uncut one at 1.
    out << reader.takeBlock(lines.isEmpty() ? 0 : lines.size() - 1);
    return out;
}
