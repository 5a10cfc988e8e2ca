#include "ddl/ddlscript.h"

#include "sqltext/sqllex.h"
#include "ddl/ddlquote.h"

namespace ddl {

namespace {

// Whether the lines of a statement read so far end in code, by the shared
// lexer: a ";" line inside a literal, a quoted name, a block comment or a
// dollar-quoted body belongs to the statement. Lines are joined with a line
// break (which ends a "--" comment); only the part from the last token on is
// read again when more lines have come.
class StatementScan
{
public:
    bool endsInCode(const QStringList &lines)
    {
        for (; m_taken < lines.size(); ++m_taken) {
            m_text += lines.at(m_taken);
            m_text += QLatin1Char('\n');
        }
        pg::SqlLexer lex(m_text, true, m_resume);
        pg::SqlTok tok;
        bool open = false;
        while (lex.next(tok)) {
            m_resume = tok.pos;
            open = !tok.closed;
        }
        return !open;
    }

private:
    QString m_text;
    int m_taken = 0;
    int m_resume = 0;
};

} // namespace

void addStatement(QStringList &script, const QString &statement)
{
    if (!statement.contains(QLatin1Char('\r'))) {
        script << statement.split(QLatin1Char('\n')) << QStringLiteral(";");
        return;
    }
    // The statement's own line ends become LF; a CR inside a literal, a
    // quoted name, a comment or a body is part of the object and stays.
    QString text;
    text.reserve(statement.size());
    pg::SqlLexer lex(statement);
    pg::SqlTok tok;
    while (lex.next(tok)) {
        const QStringView part = QStringView(statement).mid(tok.pos, tok.len);
        if (tok.kind == pg::SqlToken::Space)
            for (qsizetype i = 0; i < part.size(); ++i) {
                if (part.at(i) != QLatin1Char('\r'))
                    text += part.at(i);
                else if (i + 1 == part.size() || part.at(i + 1) != QLatin1Char('\n'))
                    text += QLatin1Char('\n');   // a line end of its own
            }
        else
            text += part;
    }
    script << text.split(QLatin1Char('\n')) << QStringLiteral(";");
}

void addStatement(QStringList &script, const QStringList &lines)
{
    script << lines << QStringLiteral(";");
}

void addLiteralStatement(QStringList &script, const QString &head, const QString &text)
{
    // A CR of the head's own is a line end to be made LF: the whole
    // statement goes the general way.
    if (head.contains(QLatin1Char('\r'))) {
        addStatement(script, head + QuoteLiteral(text));
        return;
    }
    // As QuoteLiteral quotes: a quote doubled; with a backslash anywhere,
    // an escape string literal with every backslash doubled. Neither
    // changes the line breaks, so the literal's lines are the text's.
    const bool escape = text.contains(QLatin1Char('\\'));
    QStringList headLines = head.split(QLatin1Char('\n'));
    QString line = headLines.takeLast() + (escape ? QStringLiteral("E'") : QStringLiteral("'"));
    script << headLines;
    const QStringView all(text);
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = all.indexOf(QLatin1Char('\n'), from);
        const QStringView part = all.mid(from, (end < 0 ? all.size() : end) - from);
        line.reserve(line.size() + part.size() + 1);
        qsizetype run = 0;   // the start of the characters not yet copied
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar c = part.at(i);
            if (c == QLatin1Char('\'') || (escape && c == QLatin1Char('\\'))) {
                line += part.mid(run, i + 1 - run);
                line += c;
                run = i + 1;
            }
        }
        line += part.mid(run);
        if (end < 0) {
            line += QLatin1Char('\'');
            script << line << QStringLiteral(";");
            return;
        }
        script << line;
        line = QString();
        from = end + 1;
    }
}

QString takeStatement(QStringList &script)
{
    QStringList lines;
    StatementScan scan;
    while (!script.isEmpty()) {
        const QString line = script.takeFirst();
        if (line == QLatin1String(";") && scan.endsInCode(lines))
            break;
        lines << line;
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
