/*
 * Finds which characters of an SQL text are code, and on that basis renames names, changes letter
 * case and reads CREATE headers. The mask is a second string with the same positions as the text:
 * renameMask fills it, replaceInCode searches it and edits both strings together, and
 * convertCodeCase walks the two side by side. Header reading takes another path: createHeaders
 * works on lexer tokens and hands out positions, which renameInCreateText uses for a single splice
 * into the text those positions came from.
 */
#include "sqltext/sqlrename.h"

#include "sqltext/sqllex.h"

#include <algorithm>

namespace sqltext {

// ---- names in code ------------------------------------------------------------------------

namespace {

// Covers `from` up to but not including `to`. Overwriting in place, not removing, keeps index i
// the same character in text and mask.
void maskRange(QString &mask, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (mask.at(i) != QLatin1Char('\n'))
            mask[i] = kNotCode;
}

// Masks the literals and comments of text[from, to) in `mask`, read as a
// text of its own.
void maskPart(QString &mask, QStringView text, int from, int to, bool routineBodies, bool scs)
{
    // The lexer sees the part alone, so its token positions count from the part's start and need
    // `from` added before they index `mask` or `text`.
    const QStringView part = text.mid(from, to - from);
    // the statement's first words, while only words have come; whether the
    // last token in code was the word AS
    QStringList head;
    bool headOpen = true;
    bool afterAs = false;
    for (const pg::SqlTok &t : pg::sqlTokens(part, scs)) {
        const int at = from + t.pos;
        switch (t.kind) {
        case pg::SqlToken::Space:
            continue;
        case pg::SqlToken::LineComment:
        case pg::SqlToken::BlockComment:
            maskRange(mask, at, at + t.len);
            continue;
        case pg::SqlToken::String:
            maskRange(mask, at, at + t.len);
            break;
        // For CREATE OR REPLACE FUNCTION f(a int) the head is CREATE, OR, REPLACE, FUNCTION, F,
        // closed by the parenthesis. The size tests come first because a short head has no element
        // 3.
        case pg::SqlToken::DollarString: {
            const bool routine = head.size() >= 2 && head.at(0) == QLatin1String("CREATE")
                && (head.at(1) == QLatin1String("FUNCTION") || head.at(1) == QLatin1String("PROCEDURE")
                    || (head.size() >= 4 && head.at(1) == QLatin1String("OR") && head.at(2) == QLatin1String("REPLACE")
                        && (head.at(3) == QLatin1String("FUNCTION") || head.at(3) == QLatin1String("PROCEDURE"))));
            // Such a string is plain data, for instance one in a SELECT or in a DO statement, and
            // is masked whole like a quoted literal.
            if (!(routineBodies && routine && afterAs)) {
                maskRange(mask, at, at + t.len);
                break;
            }
            const int bodyFrom = at + int(t.tag.size());
            const int bodyTo = from + t.bodyEnd();
            // The two tags are masked here and the body between them is left to the nested call.
            // With $$x$$ at 10, the body runs from 12 to 13, and 10-12 and 13-15 are masked.
            maskRange(mask, at, bodyFrom);
            maskRange(mask, bodyTo, at + t.len);
            // Passing false stops the nesting at one level: a dollar-quoted string inside the body
            // is a literal of the routine and gets masked.
            maskPart(mask, text, bodyFrom, bodyTo, false, scs);
            break;
        }
        // The next statement is judged by its own first words, so a CREATE FUNCTION before the
        // semicolon cannot open a later string as a body.
        case pg::SqlToken::Semicolon:
            head.clear();
            headOpen = true;
            afterAs = false;
            continue;
        default:
            break;
        }
        const bool word = t.kind == pg::SqlToken::Word;
        const QString upper = word ? part.mid(t.pos, t.len).toString().toUpper() : QString();
        // The first token that is not a word closes the head for the rest of the statement. Later
        // words such as RETURNS or LANGUAGE then no longer add to it.
        if (headOpen && word)
            head << upper;
        else
            headOpen = false;
        // A quoted name "AS" has another token kind and does not count. Strings reach this line
        // too and reset the flag, so a second string after AS is not taken for the body.
        afterAs = word && upper == QLatin1String("AS");
    }
}

} // namespace

QString renameMask(QStringView text, bool routineBodies, bool standardConformingStrings)
{
    // Starts as a full copy, so whatever maskPart does not overwrite, quoted names included, reads
    // as code.
    QString mask = text.toString();
    maskPart(mask, text, 0, int(text.size()), routineBodies, standardConformingStrings);
    return mask;
}

QString convertCodeCase(QStringView text, int from, int to, const std::function<QString(const QString &)> &convert,
                        bool standardConformingStrings)
{
    from = std::clamp(from, 0, int(text.size()));
    // The upper bound is clamped against the already clamped `from`, so a reversed range becomes
    // an empty one and gives an empty result.
    to = std::clamp(to, from, int(text.size()));
    const QString mask = renameMask(text, true, standardConformingStrings);
    QString out, run;
    bool quoted = false;   // inside a quoted name: the mask leaves those as code
    // Starts at 0 and not at `from`, because the quote state has to be known there: in "Ab" c with
    // `from` 2, the b is already inside a quoted name and keeps its case.
    for (int i = 0; i < to; ++i) {
        const QChar c = text.at(i);
        const bool code = mask.at(i) != kNotCode;
        // A doubled quote inside a name flips the flag twice, so "a""b" stays quoted up to its
        // real end.
        if (code && c == QLatin1Char('"'))
            quoted = !quoted;
        if (i < from)
            continue;
        if (code && !quoted && c != QLatin1Char('"')) {
            run += c;
            continue;
        }
        // The pending run has to go out before this character to keep the order. Upper-casing a
        // 'b' c converts "a ", copies 'b' unchanged, then converts " c".
        if (!run.isEmpty()) {
            out += convert(run);
            run.clear();
        }
        out += c;
    }
    if (!run.isEmpty())
        out += convert(run);
    return out;
}

int replaceInCode(QString &text, QString &mask, const QString &from, const QString &to, int start)
{
    // The loop relies on at least one character: front() and back() need one, and an empty string
    // would be found at every position.
    if (from.isEmpty())
        return 0;
    int count = 0;
    int at = start;
    // The search runs in the mask, where masked characters are kNotCode and cannot match. Both
    // strings must have equal length on entry.
    while ((at = mask.indexOf(from, at)) >= 0) {
        const int end = at + int(from.size());
        // With `from` tab, the tab in tab1 is cut at its end; those in mytab, s.tab and "s"tab are
        // cut at their start.
        const bool cutEnd = end < text.size() && pg::sqlIdentCont(from.back()) && pg::sqlIdentCont(text.at(end));
        const bool cutStart = at > 0 && pg::sqlIdentCont(from.front())
            && (pg::sqlIdentCont(text.at(at - 1)) || text.at(at - 1) == QLatin1Char('.')
                || text.at(at - 1) == QLatin1Char('"'));
        if (cutEnd || cutStart) {
            at = end;
            continue;
        }
        // Both strings get the same edit, so positions still agree when `to` is longer or shorter
        // than `from`.
        text.replace(at, from.size(), to);
        mask.replace(at, from.size(), to);
        // Going on after the inserted text keeps a `to` that contains `from`, such as t becoming
        // s.t, from being matched again.
        at += int(to.size());
        ++count;
    }
    return count;
}

// ---- the header of a text that creates an object ------------------------------------------

QVector<CreateHeader> createHeaders(const QString &text)
{
    // the tokens that carry meaning: blanks and comments stand between them
    QVector<pg::SqlTok> toks;
    for (const pg::SqlTok &t : pg::sqlTokens(text))
        if (t.kind != pg::SqlToken::Space && t.kind != pg::SqlToken::LineComment
            && t.kind != pg::SqlToken::BlockComment)
            toks << t;
    // Past the last token this gives an empty string, which is in neither word list, so the
    // look-ahead below needs no bounds checks. A quoted "VIEW" gives an empty string too and is
    // not read as a keyword.
    const auto word = [&](int i) {
        return i < toks.size() && toks.at(i).kind == pg::SqlToken::Word
            ? text.mid(toks.at(i).pos, toks.at(i).len).toUpper()
            : QString();
    };
    const auto isDot = [&](int i) {
        return i < toks.size() && toks.at(i).kind == pg::SqlToken::Operator
            && QStringView(text).mid(toks.at(i).pos, toks.at(i).len) == QLatin1String(".");
    };
    // a name the server reads (a word, a closed quoted name, U&"..." too)
    const auto nameAt = [&](int i) {
        if (i >= toks.size()
            || (toks.at(i).kind != pg::SqlToken::Word && toks.at(i).kind != pg::SqlToken::QuotedName))
            return QString();
        return nameAsRead(text, toks.at(i));
    };
    static const QStringList modifiers{QStringLiteral("OR"),        QStringLiteral("REPLACE"),
                                       QStringLiteral("TEMP"),      QStringLiteral("TEMPORARY"),
                                       QStringLiteral("RECURSIVE"), QStringLiteral("MATERIALIZED"),
                                       QStringLiteral("UNLOGGED")};
    static const QStringList kinds{QStringLiteral("VIEW"),      QStringLiteral("FUNCTION"),
                                   QStringLiteral("PROCEDURE"), QStringLiteral("AGGREGATE"),
                                   QStringLiteral("TYPE"),      QStringLiteral("TABLE"),
                                   QStringLiteral("SEQUENCE"),  QStringLiteral("RULE"),
                                   QStringLiteral("TRIGGER")};
    QVector<CreateHeader> out;
    bool statementStart = true;
    for (int i = 0; i < toks.size(); ++i) {
        // Taken before the flag is set for the next token. A routine body is one string token, so
        // semicolons inside it do not start a statement here.
        const bool start = statementStart;
        statementStart = toks.at(i).kind == pg::SqlToken::Semicolon;
        if (!start || word(i) != QLatin1String("CREATE"))
            continue;
        CreateHeader h;
        int k = i + 1;
        for (; modifiers.contains(word(k)); ++k) {
            h.orReplace = h.orReplace || word(k) == QLatin1String("REPLACE");
            h.temporary = h.temporary || word(k).startsWith(QLatin1String("TEMP"));
        }
        // Other kinds, such as CREATE INDEX, give no header. The outer loop goes on from the next
        // token and waits for a semicolon.
        if (!kinds.contains(word(k)))
            continue;
        h.kind = word(k++);
        // The three words are skipped together or not at all, so an object named if is still read
        // as a name.
        if (word(k) == QLatin1String("IF") && word(k + 1) == QLatin1String("NOT") && word(k + 2) == QLatin1String("EXISTS"))
            k += 3;
        const QString first = nameAt(k);
        if (first.isEmpty())
            continue;
        if (isDot(k + 1)) {
            h.schemaPos = toks.at(k).pos;
            h.schemaLen = toks.at(k).len;
            h.names.schema = first;
            const pg::SqlTok &dot = toks.at(k + 1);
            // In CREATE VIEW s. AS SELECT 1 the dot is at 13 and `blankAfterDot` becomes 14. The
            // name read next is then the word AS, which is why this position is kept as well.
            if (dot.end() >= text.size() || text.at(dot.end()).isSpace())
                h.blankAfterDot = dot.end();
            // a name, or the empty one a window writes as ""
            const bool emptyQuoted = k + 2 < toks.size() && toks.at(k + 2).kind == pg::SqlToken::QuotedName
                && QStringView(text).mid(toks.at(k + 2).pos, toks.at(k + 2).len) == QLatin1String("\"\"");
            // For "" nameAt gives an empty string, the same as for no name, so the pair of quotes
            // is tested by its spelling. `namePos` then points at it while the name stays empty.
            if (!nameAt(k + 2).isEmpty() || emptyQuoted) {
                h.namePos = toks.at(k + 2).pos;
                h.nameLen = toks.at(k + 2).len;
                h.names.name = nameAt(k + 2);
            } else if (h.blankAfterDot < 0) {
                continue;
            }
        } else {
            h.namePos = toks.at(k).pos;
            h.nameLen = toks.at(k).len;
            h.names.name = first;
        }
        out << h;
    }
    return out;
}

namespace {

QVector<QualifiedName> namedByCreate(const QString &text, const QStringList &kinds, bool orReplaceOnly)
{
    // `kinds` must be in capitals, as `h.kind` is. Duplicates are kept, in text order.
    QVector<QualifiedName> named;
    for (const CreateHeader &h : createHeaders(text))
        if ((h.orReplace || !orReplaceOnly) && !h.temporary && kinds.contains(h.kind))
            named << h.names;
    return named;
}

} // namespace

QVector<QualifiedName> namedForReplace(const QString &text, const QStringList &kinds)
{
    return namedByCreate(text, kinds, true);
}

QVector<QualifiedName> namedByCreate(const QString &text, const QStringList &kinds)
{
    return namedByCreate(text, kinds, false);
}

QString renameInCreateText(const QString &text, const QualifiedName &before, const QualifiedName &after,
                           NameCase nameCase)
{
    // The schema goes first: when both parts differ, the schema alone is changed.
    const bool schemaPart = before.schema != after.schema;
    if (!schemaPart && before.name == after.name)
        return text;
    const QVector<CreateHeader> headers = createHeaders(text);
    if (headers.isEmpty())
        return text;
    // The first header found, even if statements without one stand before it.
    const CreateHeader &h = headers.constFirst();
    const auto replaced = [&](int at, int length, const QString &with) {
        return text.left(at) + with + text.mid(at + length);
    };
    if (schemaPart) {
        const QString schema = quoteCatalogIdent(after.schema, nameCase);
        if (h.schemaPos >= 0)
            return h.names.schema == before.schema ? replaced(h.schemaPos, h.schemaLen, schema) : text;
        // an unqualified header gets the schema only where the window wrote none
        if (before.schema.isEmpty() && !before.name.isEmpty() && h.names.name == before.name)
            return replaced(h.namePos, 0, schema + QLatin1Char('.'));
        return text;
    }
    const QString name = quoteCatalogIdent(after.name, nameCase);
    if (h.namePos >= 0 && h.names.name == before.name)
        return replaced(h.namePos, h.nameLen, name);
    // Reached when the dot is followed by a blank and what was read as the name is not the old
    // one. With the numbers above, v goes in at 14 and gives CREATE VIEW s.v AS SELECT 1.
    if (before.name.isEmpty() && h.blankAfterDot >= 0)
        return replaced(h.blankAfterDot, 0, name);
    return text;
}

} // namespace sqltext
