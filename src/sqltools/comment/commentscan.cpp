/*
 * Walks source text character by character through a small state machine, so that comment marks
 * count only outside literals and quoted names. commentLines carries the state and block depth
 * from one line into the next and stores the values each reported line began with. commentSpans
 * takes such a pair back and rescans that one line on its own to find where its comments lie.
 */
#include "sqltools/comment/commentscan.h"

#include <QStringList>

namespace comments {

namespace {

// Scans one line from `state`/`depth`; returns whether a comment was met
// and, when asked, the comment spans.
bool scanLine(const QString &s, int &state, int &depth, QVector<QPair<int, int>> *spans)
{
    bool found = false;
    // A line that begins inside a block comment is comment from column 0.
    int spanStart = state == Block ? 0 : -1;
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        const QChar d = i + 1 < n ? s.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('\'')) {
                state = Literal;
            } else if (c == QLatin1Char('"')) {
                state = QuotedName;
            } else if (c == QLatin1Char('-') && d == QLatin1Char('-')) {
                state = Line;
                found = true;
                if (spans)
                    spans->push_back({i, n - i});
                // Ends the loop; the state stays Line until the caller turns it back to Code.
                i = n;
            } else if (c == QLatin1Char('/') && d == QLatin1Char('*')) {
                state = Block;
                depth = 1;
                found = true;
                spanStart = i;
                ++i;
            }
            break;
        case Block:
            found = true;
            if (c == QLatin1Char('/') && d == QLatin1Char('*')) {
                ++depth;
                ++i;
            } else if (c == QLatin1Char('*') && d == QLatin1Char('/')) {
                ++i;
                if (--depth == 0) {
                    state = Code;
                    if (spans)
                        spans->push_back({spanStart, i + 1 - spanStart});
                    spanStart = -1;
                }
            }
            break;
        case Literal:
            // A doubled quote leaves the literal and enters it again at once.
            if (c == QLatin1Char('\''))
                state = Code;
            break;
        case QuotedName:
            if (c == QLatin1Char('"'))
                state = Code;
            break;
        default:
            break;
        }
    }
    // Also catches an empty line within a block comment, where the loop never runs.
    if (state == Block) {
        found = true;
        if (spans && spanStart >= 0)
            spans->push_back({spanStart, n - spanStart});
    }
    return found;
}

} // namespace

QVector<CommentLine> commentLines(const QString &source)
{
    QVector<CommentLine> out;
    QString text = source;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    int state = Code;
    int depth = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // A final newline leaves an empty piece after the split, which is no line of the source.
        if (i == lines.size() - 1 && lines.at(i).isEmpty())
            break;
        if (state == Line)
            state = Code;
        // Kept before the scan, which overwrites both.
        const int start = state;
        const int startDepth = depth;
        if (scanLine(lines.at(i), state, depth, nullptr))
            out.push_back({i + 1, lines.at(i), start, startDepth});
    }
    return out;
}

QVector<QPair<int, int>> commentSpans(const QString &line, int startState, int depth)
{
    QVector<QPair<int, int>> spans;
    int state = startState == Line ? Code : startState;
    scanLine(line, state, depth, &spans);
    return spans;
}

} // namespace comments
