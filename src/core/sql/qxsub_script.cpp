#include "core/sql/qxsub_script.h"

#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_sqllex.h"
#include "ddl/scripthead.h"

#include "platform/text/qxtextfile.h"

#include <QDir>
#include <QFileDevice>
#include <QIODevice>

QString ScriptFileText(const QStringList &lines)
{
    return ScriptFileText(lines, ScriptOption.NullLine);
}

QString ScriptFileText(const QStringList &lines, bool dropEmpty)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 1;
    QString out;
    out.reserve(size + size / 16 + 2);
    ScriptFilePieces(lines, dropEmpty, [&out](QStringView part) { out += part; });
    return out;
}

namespace {

// The characters that can end a token left open at a line's end: a line
// without one cannot close it, so the token is not read again for it.
bool mayClose(const pg::SqlTok &open, const QString &line)
{
    switch (open.kind) {
    case pg::SqlToken::String: return line.contains(QLatin1Char('\''));
    case pg::SqlToken::QuotedName: return line.contains(QLatin1Char('"'));
    case pg::SqlToken::DollarString: return line.contains(open.tag);
    case pg::SqlToken::BlockComment: return line.contains(QLatin1String("*/"));
    default: return true;
    }
}

} // namespace

void ScriptFilePieces(const QStringList &lines, bool dropEmpty, const std::function<void(QStringView)> &piece)
{
    // The lines are read as if joined with LF, one line at a time: every
    // token that ends before a line's end goes out at once; a literal, a
    // quoted name, a comment or a body that goes on past it is held (from
    // its beginning) until it is closed or the lines end.
    bool lineEmpty = true;   // nothing written on the current line yet
    const auto space = [&](QStringView part) {
        qsizetype from = 0;   // the start of the run of characters not yet given out
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar c = part.at(i);
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                lineEmpty = false;
                continue;
            }
            if (i > from)
                piece(part.mid(from, i - from));
            if (c == QLatin1Char('\r') && i + 1 < part.size() && part.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (!(dropEmpty && lineEmpty))
                piece(u"\r\n");
            lineEmpty = true;
            from = i + 1;
        }
        if (part.size() > from)
            piece(part.mid(from));
    };
    // A literal, a quoted name or a body left open goes out as it is read
    // (its text is written as it stands); only its opening is kept, to read
    // the line that closes it from there. A comment (they nest) is kept
    // whole until it closes.
    QString held;   // what is read again with the next line, each line followed by LF but the last
    qsizetype given = 0;   // the start of `held` already given out (an open token's opening)
    pg::SqlTok open;   // the token left open
    bool holding = false;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const bool last = at + 1 == lines.size();
        const QString &line = lines.at(at);
        QStringView text;
        if (holding) {
            if (!last && !mayClose(open, line)) {
                // the whole line is inside the open token
                if (open.kind == pg::SqlToken::BlockComment) {
                    held += line;
                    held += QLatin1Char('\n');
                } else {
                    piece(line);
                    piece(u"\n");
                }
                continue;
            }
            held += line;
            if (!last)
                held += QLatin1Char('\n');
            text = held;
        } else if (last) {
            text = line;
        } else {
            held = line;
            held += QLatin1Char('\n');
            text = held;
        }
        // `text` ends with the LF after its line (but for the last line), so
        // every token but the last one ends where it would in the whole.
        pg::SqlLexer lex(text);
        pg::SqlTok tok;
        holding = false;
        while (lex.next(tok)) {
            if (!tok.closed && !last) {
                open = tok;
                holding = true;
                break;
            }
            QStringView part = text.mid(tok.pos, tok.len);
            if (tok.pos == 0)
                part = part.mid(given);
            if (tok.kind == pg::SqlToken::Space) {
                space(part);
            } else {
                // a token's own line breaks are part of its text
                piece(part);
                lineEmpty = false;
            }
        }
        if (!holding) {
            held.clear();
            given = 0;
            continue;
        }
        const QStringView sofar = text.mid(open.pos);
        const qsizetype before = open.pos == 0 ? given : 0;
        if (open.kind == pg::SqlToken::BlockComment) {
            held = sofar.toString();
            given = before;
        } else {
            piece(sofar.mid(before));
            lineEmpty = false;
            const QString opening = open.kind == pg::SqlToken::DollarString
                ? open.tag
                : text.mid(open.pos, open.bodyPos - open.pos).toString();
            held = opening;
            given = opening.size();
        }
    }
    if (!lineEmpty)
        piece(u"\r\n");
}

void WriteScriptFileText(const QStringList &lines, QIODevice *device, qxtext::Encoding encoding)
{
    WriteScriptFileText(lines, ScriptOption.NullLine, device, encoding);
}

void WriteScriptFileText(const QStringList &lines, bool dropEmpty, QIODevice *device, qxtext::Encoding encoding)
{
    // UTF-7 carries a state from one character to the next: its text is
    // encoded in one piece, as before.
    const qsizetype flushAt = encoding == qxtext::Encoding::UTF7 ? -1 : 32 * 1024;
    QString buffer;
    const auto flush = [&](bool end) {
        qsizetype n = buffer.size();
        // A pair of surrogates is encoded together.
        if (!end && n > 0 && buffer.at(n - 1).isHighSurrogate())
            --n;
        if (n == 0)
            return;
        // a write refused in part stops the script, the file named for the user
        const auto *file = qobject_cast<const QFileDevice *>(device);
        qxtext::writeAll(device, qxtext::encode(n == buffer.size() ? buffer : buffer.left(n), encoding),
                         file ? QDir::toNativeSeparators(file->fileName()) : QString());
        buffer.remove(0, n);
    };
    ScriptFilePieces(lines, dropEmpty, [&](QStringView part) {
        buffer += part;
        if (flushAt >= 0 && buffer.size() >= flushAt)
            flush(false);
    });
    flush(true);
}

void BeginScriptFile(QIODevice *device, qxtext::Encoding encoding)
{
    if (device->size() != 0)
        return;
    // an empty line after it, as between statements, unless those go
    QString head = ddl::scriptFileHeadSQL() + QStringLiteral(";\r\n");
    if (!ScriptOption.NullLine)
        head += QStringLiteral("\r\n");
    const auto *file = qobject_cast<const QFileDevice *>(device);
    qxtext::writeAll(device, qxtext::encode(head, encoding), file ? QDir::toNativeSeparators(file->fileName()) : QString());
}
