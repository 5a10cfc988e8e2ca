/*
 * Rebuilds script text token by token, changing line breaks only in the space between tokens.
 */
#include "qxsub_script.h"

#include "qxsub_optrec.h"
#include "qxsub_sqllex.h"

QString ScriptFileText(const QStringList &lines)
{
    return ScriptFileText(lines, ScriptOption.NullLine);
}

QString ScriptFileText(const QStringList &lines, bool dropEmpty)
{
    // Joined before lexing because a literal or comment may span several lines.
    const QString text = lines.join(QLatin1Char('\n'));
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    bool lineEmpty = true;   // nothing written on the current line yet
    pg::SqlLexer lex(text);
    pg::SqlTok tok;
    while (lex.next(tok)) {
        const QStringView part = QStringView(text).mid(tok.pos, tok.len);
        if (tok.kind != pg::SqlToken::Space) {
            // a token's own line breaks are part of its text
            out += part;
            lineEmpty = false;
            continue;
        }
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar c = part.at(i);
            // A blank counts as content, so a line holding only blanks is not dropped.
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                out += c;
                lineEmpty = false;
                continue;
            }
            // CR LF counts as one break; otherwise it would add an empty line.
            if (c == QLatin1Char('\r') && i + 1 < part.size() && part.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (!(dropEmpty && lineEmpty))
                out += QLatin1String("\r\n");
            lineEmpty = true;
        }
    }
    // Ends an unfinished last line: "a", "", "b" with dropEmpty gives a CR LF b CR LF.
    if (!lineEmpty)
        out += QLatin1String("\r\n");
    return out;
}
