/*
 * Loads the names of a database's types into two sets, and decides from them whether a typed text
 * is a column type. The text passes through two stages: tokenize splits it into words, quoted
 * names, numbers and marks, then TypeReader walks those tokens with one shared position. The types
 * SQL has its own spelling for are matched by word, and other names are looked up in the sets. A
 * text is accepted only when the walk ends on its last token. The check itself sends nothing to
 * the server, so its answer is as current as the sets it is given.
 */
#include "ddl/typednames.h"

#include "ddl/openwith.h"

#include <QVector>

namespace ddl {

// Each type goes into the qualified set, but only a visible one into the unqualified set. A type
// hidden by one of the same name earlier in the search path is therefore found only with its
// schema.
KnownTypes knownTypes(pg::Connection &conn)
{
    pg::Query q(&conn);
    openWith(q, QStringLiteral("SELECT Nms.nspname, Typ.typname, pg_type_is_visible(Typ.oid) "
                               "FROM pg_type AS Typ JOIN pg_namespace AS Nms ON Nms.oid = Typ.typnamespace"));
    KnownTypes k;
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.fields(1).asString();
        // The key is unquoted, as in public.mood; genericType builds its lookup in the same form.
        k.qualified.insert(q.fields(0).asString() + QLatin1Char('.') + name);
        if (q.fields(2).asBoolean())
            k.unqualified.insert(name);
    }
    // Set after the loop, so a finished read that found nothing still differs from a default
    // KnownTypes.
    k.read = true;
    return k;
}

namespace {

// The kind keeps int and "int" apart after the quotes are gone: only a Word can match a spelling
// of the grammar, while a Quoted token can only be a stored name.
struct Token {
    enum Kind { Word, Quoted, Number, Punct } kind;
    QString text;   // a word folded to lower case; a quoted name without its quotes
};

// Code units from 0x80 up count as letters, which also keeps both halves of a surrogate pair
// inside one word.
bool identStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

// Digits and "$" may continue a word but not begin one, so float8 is one word and never "float"
// followed by 8.
bool identPart(QChar c)
{
    return identStart(c) || c.isDigit() || c == QLatin1Char('$');
}

// The text as the server's scanner splits it; false where it holds
// something no type name is written with.
bool tokenize(const QString &s, QVector<Token> &out)
{
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (identStart(c)) {
            int j = i + 1;
            while (j < n && identPart(s.at(j)))
                ++j;
            QString w = s.mid(i, j - i);
            // only A-Z fold, as the server folds a bare name
            for (QChar &ch : w)
                if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
                    ch = QChar(ch.unicode() + 32);
            out.push_back({Token::Word, w});
            i = j;
        } else if (c == QLatin1Char('"')) {
            // A doubled quote stands for one quote inside the name: "a""b" gives a"b. Case and
            // blanks are kept as written.
            QString name;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    return false;   // not closed
                if (s.at(j) == QLatin1Char('"')) {
                    if (j + 1 < n && s.at(j + 1) == QLatin1Char('"')) {
                        name += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += s.at(j++);
            }
            // The server takes no zero-length quoted name, so "" refuses the whole text.
            if (name.isEmpty())
                return false;
            out.push_back({Token::Quoted, name});
            i = j + 1;
        } else if (c.isDigit()) {
            int j = i + 1;
            while (j < n && s.at(j).isDigit())
                ++j;
            out.push_back({Token::Number, s.mid(i, j - i)});
            i = j;
        } else if (QStringLiteral(".()[],-+").contains(c)) {
            out.push_back({Token::Punct, QString(c)});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// Reads a type off the tokens, a grammar rule at a time; each step either
// moves on or leaves the position where it was.
class TypeReader
{
public:
    // Both arguments are kept by reference and must outlive the reader.
    TypeReader(const QVector<Token> &t, const KnownTypes &k) : toks(t), known(k) {}

    // Tokens left over mean refusal. For int[3][] the name takes one token and the bounds the
    // other five, so the position reaches 6 of 6; for "int foo" it stops at 1 of 2.
    bool whole()
    {
        if (!simpleType())
            return false;
        arrayBounds();
        return at == toks.size();
    }

private:
    const QVector<Token> &toks;
    const KnownTypes &known;
    int at = 0;

    // Moves on only when it matches, so chains of || can try one word after another. The text was
    // folded by tokenize, so w has to be lower case.
    bool word(const char *w)
    {
        if (at < toks.size() && toks.at(at).kind == Token::Word && toks.at(at).text == QLatin1String(w)) {
            ++at;
            return true;
        }
        return false;
    }
    bool number()
    {
        if (at < toks.size() && toks.at(at).kind == Token::Number) {
            ++at;
            return true;
        }
        return false;
    }
    bool punct(char p)
    {
        if (at < toks.size() && toks.at(at).kind == Token::Punct && toks.at(at).text == QLatin1Char(p)) {
            ++at;
            return true;
        }
        return false;
    }
    bool name(QString &out)
    {
        if (at < toks.size() && (toks.at(at).kind == Token::Word || toks.at(at).kind == Token::Quoted)) {
            out = toks.at(at++).text;
            return true;
        }
        return false;
    }
    // "(" digits ")", where one is written
    bool optNumberInParens()
    {
        // True also when no parenthesis follows, so it doesn't tell that a number was read.
        // varchar(10) uses up the parentheses; varchar(x) goes back to the "(" and fails.
        const int keep = at;
        if (!punct('('))
            return true;
        if (number() && punct(')'))
            return true;
        at = keep;
        return false;
    }
    // "(" a list of values ")", where one is written: numbers and names,
    // signed, separated by commas
    bool optModifiers()
    {
        const int keep = at;
        if (!punct('('))
            return true;
        for (;;) {
            // The sign is optional and belongs to the value after it, as in numeric(5,-2). An
            // empty "()" fails, because ")" is no value.
            if (!punct('-'))
                punct('+');
            if (at < toks.size() && toks.at(at).kind != Token::Punct) {
                ++at;
            } else {
                at = keep;
                return false;
            }
            if (punct(')'))
                return true;
            if (!punct(',')) {
                at = keep;
                return false;
            }
        }
    }
    void optVarying() { word("varying"); }
    bool optTimeZone()
    {
        const int keep = at;
        if (!word("with") && !word("without"))
            return true;
        if (word("time") && word("zone"))
            return true;
        at = keep;
        return false;
    }
    // SECOND, or SECOND(n)
    bool second() { return word("second") && optNumberInParens(); }
    void optIntervalFields()
    {
        // When TO is followed by a field that can't end the range, the position returns to before
        // the first field. "day to second(3)" is read whole, while "day to year" leaves all three
        // words unread.
        const int keep = at;
        if (word("year")) {
            if (word("to") && !word("month"))
                at = keep;
        } else if (word("month")) {
            return;
        } else if (word("day")) {
            if (word("to") && !(word("hour") || word("minute") || second()))
                at = keep;
        } else if (word("hour")) {
            if (word("to") && !(word("minute") || second()))
                at = keep;
        } else if (word("minute")) {
            if (word("to") && !second())
                at = keep;
        } else {
            second();
        }
        // a field left unread ends the reading; whole() then refuses it
    }
    void arrayBounds()
    {
        if (word("array")) {
            // Taken after ARRAY, so a bad bound leaves "[" unread and whole() refuses the text.
            // This form has at most one bound; the bracket form below repeats.
            const int keep = at;
            if (punct('[') && !(number() && punct(']')))
                at = keep;
            return;
        }
        for (;;) {
            const int keep = at;
            if (!punct('['))
                return;
            number();
            if (!punct(']')) {
                at = keep;
                return;
            }
        }
    }

    bool simpleType()
    {
        if (at >= toks.size())
            return false;
        if (toks.at(at).kind == Token::Word) {
            const QString w = toks.at(at).text;
            // the types the grammar spells itself; these words never name a
            // type through the catalog while bare
            if (w == QLatin1String("int") || w == QLatin1String("integer") || w == QLatin1String("smallint")
                || w == QLatin1String("bigint") || w == QLatin1String("real") || w == QLatin1String("boolean")) {
                ++at;
                return true;
            }
            if (word("float"))
                return optNumberInParens();
            if (word("double"))
                return word("precision");
            if (word("decimal") || word("dec") || word("numeric"))
                return optModifiers();
            if (word("bit")) {
                optVarying();
                return optModifiers();
            }
            if (word("character") || word("char") || word("nchar")) {
                optVarying();
                return optNumberInParens();
            }
            if (word("varchar"))
                return optNumberInParens();
            if (word("national")) {
                if (!word("character") && !word("char"))
                    return false;
                optVarying();
                return optNumberInParens();
            }
            // The precision stands before the zone: timestamp(3) with time zone is read, but in
            // "timestamp with time zone(3)" the parenthesis is left over.
            if (word("timestamp") || word("time"))
                return optNumberInParens() && optTimeZone();
            if (word("interval")) {
                // An interval takes either a precision here or fields, so "interval(3) day" leaves
                // "day" unread.
                if (at < toks.size() && toks.at(at).kind == Token::Punct && toks.at(at).text == QLatin1String("("))
                    return optNumberInParens();
                optIntervalFields();
                return true;
            }
        }
        return genericType();
    }

    bool genericType()
    {
        QString first;
        if (!name(first))
            return false;
        QString second;
        // name() has just moved past the token, so its kind is found one place back. The kind
        // matters for the serial names, which count only when bare.
        const bool bare = toks.at(at - 1).kind == Token::Word;
        if (punct('.')) {
            if (!name(second))
                return false;
            // Modifiers are read before the lookup so that the position is past them when
            // arrayBounds() goes on.
            if (!optModifiers())
                return false;
            return known.qualified.contains(first + QLatin1Char('.') + second);
        }
        if (!optModifiers())
            return false;
        // the serial names are read by a column definition, not the catalog
        static const QSet<QString> serials = {QStringLiteral("smallserial"), QStringLiteral("serial2"),
                                              QStringLiteral("serial"),      QStringLiteral("serial4"),
                                              QStringLiteral("bigserial"),   QStringLiteral("serial8")};
        return known.unqualified.contains(first) || (bare && serials.contains(first));
    }
};

} // namespace

// Blank text gives no tokens and is refused. With empty sets the grammar's own spellings and the
// bare serial names are still accepted, but names that need the catalog are not.
bool readsAsColumnType(const QString &typed, const KnownTypes &known)
{
    QVector<Token> toks;
    if (!tokenize(typed, toks) || toks.isEmpty())
        return false;
    return TypeReader(toks, known).whole();
}

} // namespace ddl
