/*
 * Scans SQL text once from the left, skipping quoted stretches and counting parentheses, while a
 * small callback decides where to stop. The keyword search, the parenthesis matcher and the
 * splitter share that scan, and the whole-expression test builds on the matcher. No state outlives
 * a call.
 */
#include "ddl/sqlparts.h"

namespace ddl {

namespace {
// Walks the text and calls `visit(pos, depth)` for every character outside
// quotes; returns early when `visit` returns true.
template <typename F>
int walk(const QString &text, int from, F visit)
{
    // The scan starts at 0 even when from is larger, because the depth and the quoting at from
    // depend on the text before it.
    int depth = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // a doubled quote inside stays inside
            int j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j;
            continue;
        }
        // The depth changes only after the visit, so an opening parenthesis is seen at the outer
        // depth and its closing one at the inner depth.
        if (i >= from && visit(i, depth))
            return i;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
    }
    return -1;
}

bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
} // namespace

int findTopLevel(const QString &text, const QString &word, int from)
{
    return walk(text, from, [&](int i, int depth) {
        if (depth != 0 || text.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // A side is checked only where the word itself has a word character there, so WHERE is not
        // found inside nowhere.
        if (i > 0 && wordChar(text.at(i - 1)) && wordChar(word.front()))
            return false;
        const int e = i + word.size();
        return !(e < text.size() && wordChar(text.at(e)) && wordChar(word.back()));
    });
}

int matchParen(const QString &text, int open)
{
    if (open < 0 || open >= text.size() || text.at(open) != QLatin1Char('('))
        return -1;
    int base = -1;
    return walk(text, open, [&](int i, int depth) {
        if (i == open) {
            base = depth;
            return false;
        }
        // In f(a(b)) with open 1, base is 0; the parenthesis at 5 is seen at depth 2 and passed
        // over, the one at 6 at depth 1 and returned.
        return text.at(i) == QLatin1Char(')') && depth == base + 1;
    });
}

QStringList splitTopLevel(const QString &text, QChar sep)
{
    QStringList out;
    int start = 0;
    walk(text, 0, [&](int i, int depth) {
        if (depth == 0 && text.at(i) == sep) {
            out << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
        return false;
    });
    const QString last = text.mid(start).trimmed();
    // A trailing separator leaves an empty last piece, while blank text gives an empty list.
    if (!last.isEmpty() || !out.isEmpty())
        out << last;
    return out;
}

bool isWholeParenthesised(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('(')))
        return false;
    return matchParen(t, 0) == t.size() - 1;
}

QString parenthesise(const QString &text)
{
    const QString t = text.trimmed();
    return isWholeParenthesised(t) ? t : QLatin1Char('(') + t + QLatin1Char(')');
}

} // namespace ddl
