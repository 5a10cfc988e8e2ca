/*
 * Both functions walk the tokens of pg::sqlTokens, which together cover the whole text, and look
 * for line ends only in Space tokens, copying every other token unchanged.
 */
#include "sqltext/sqllines.h"

#include "sqltext/sqllex.h"

QStringList SqlTextLines(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QStringView all(text);
    for (const pg::SqlTok &t : pg::sqlTokens(all)) {
        const QStringView piece = all.mid(t.pos, t.len);
        if (t.kind != pg::SqlToken::Space) {
            out += piece;
            continue;
        }
        // blanks: a CR LF or a lone CR is a line end
        for (int i = 0; i < piece.size(); ++i) {
            // The CR of a CR LF is dropped and its LF copied on the next turn, so "a\r\nb\rc"
            // becomes "a\nb\nc".
            if (piece.at(i) != QLatin1Char('\r'))
                out += piece.at(i);
            else if (i + 1 >= piece.size() || piece.at(i + 1) != QLatin1Char('\n'))
                out += QLatin1Char('\n');
        }
    }
    // This also splits at an LF copied from inside a literal or comment.
    return out.split(QLatin1Char('\n'));
}

QStringList SqlCodeLines(const QString &text)
{
    QStringList out;
    QString line;
    const QStringView all(text);
    for (const pg::SqlTok &t : pg::sqlTokens(all)) {
        const QStringView piece = all.mid(t.pos, t.len);
        if (t.kind != pg::SqlToken::Space) {
            line += piece;
            continue;
        }
        for (int i = 0; i < piece.size(); ++i) {
            const QChar c = piece.at(i);
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                line += c;
                continue;
            }
            // Skipping the LF makes the pair end one line, not two.
            if (c == QLatin1Char('\r') && i + 1 < piece.size() && piece.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out << line;
            line.clear();
        }
    }
    // Text after the last line end is still in `line`; empty text gives one empty line.
    out << line;
    return out;
}
