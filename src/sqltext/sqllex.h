#pragma once
// The one SQL lexer of the program. Every place that has to know where a
// statement, a comment, a literal, a quoted name or a dollar-quoted body
// begins and ends asks it, so they all read a text the way the server does:
//
//   - blanks are space, tab, CR, LF, form feed and vertical tab; a "--"
//     comment ends at the first CR or LF;
//   - block comments nest;
//   - '...' doubles its quote; with standard_conforming_strings off it also
//     takes backslash escapes, as E'...' always does; U&'...' doubles its
//     quote and knows no backslash; B'...' and X'...' end at their first
//     quote (B'01''10' is two literals) and know no backslash;
//   - two string literals are one when only blanks and "--" comments stand
//     between them and a line ends among them ('a' -- x, then 'b' on the
//     next line, is 'ab'; a block comment between them joins nothing): the
//     second is a String token of its own marked `continues`, read the way
//     the first is (with its backslash escapes, or ending at its first quote
//     after a bit string);
//   - "..." and U&"..." double their quote;
//   - a dollar quote is "$$" or "$tag$" where the tag begins with a letter,
//     "_" or any non-ASCII character and goes on with those and digits; it
//     only begins where a token begins ("a$b$" is one name, "$1" a parameter);
//     the body ends at the first copy of the same tag;
//   - names begin with a letter, "_" or any non-ASCII character and go on
//     with those, digits and "$";
//   - a number or a parameter followed at once by name characters is
//     refused by the server as one token; it is read as the number and a
//     name, so a "$" in it begins no quote ("1e5$a$" is 1 and the name e5$a$)
//     and a letter in it prefixes no literal ("1e'a'" holds no E'...').
//
// Positions and lengths are QString indexes. Whether a plain '...' literal
// takes backslash escapes (standard_conforming_strings off) is passed in; the
// session's setting is pg::Connection::standardConformingStrings().

#include <QSet>
#include <QString>
#include <QStringView>
#include <QVector>

namespace pg {

enum class SqlToken {
    Space,
    LineComment,
    BlockComment,
    Word,          // a key word or a plain name
    QuotedName,    // "..." or U&"..."
    String,        // '...', E'...', N'...', U&'...', B'...', X'...'
    DollarString,  // $tag$ ... $tag$
    Number,
    Param,         // $1
    Semicolon,
    OpenParen,
    CloseParen,
    Cast,          // ::
    Operator,      // a run of operator characters, or one other character
};

struct SqlTok {
    SqlToken kind = SqlToken::Space;
    int pos = 0;
    int len = 0;
    // False when the text ends inside the token (a literal, quoted name,
    // block comment or dollar body that is never closed).
    bool closed = true;
    // String: whether a backslash escapes the next character inside it.
    bool backslashes = false;
    // String: it continues the string before it (only blanks and line
    // comments, a line end among them, stand between them), so the server
    // reads the two as one literal.
    bool continues = false;
    // String and QuotedName: where the inside begins (after the prefix and
    // the opening quote). DollarString: the tag ("$$", "$x$").
    int bodyPos = 0;
    QString tag;

    int end() const { return pos + len; }
    // The inside of a quoted token, without its quotes (or tags).
    int bodyEnd() const;
};

class SqlLexer
{
public:
    // Reads `text` from `from`, which must be where a token begins (0, or the
    // end of an earlier token). A string that continues one before `from` is
    // read as a string of its own.
    explicit SqlLexer(QStringView text, bool standardConformingStrings = true, int from = 0);
    // The next token; false at the end of the text.
    bool next(SqlTok &tok);
    int position() const { return m_pos; }

private:
    QStringView m_text;
    bool m_scs;
    int m_pos;
    // The last string, while only blanks and line comments follow it: how
    // a string continuing it is read.
    enum class Open { None, Quoted, Bits };
    Open m_open = Open::None;
    bool m_openBackslashes = false;
    bool m_openLineEnd = false;   // a line end since it
    SqlToken m_last = SqlToken::Space;   // the token before, and where it ends
    int m_lastEnd = -1;
};

// Every token of the text, blanks and comments included.
QVector<SqlTok> sqlTokens(QStringView text, bool standardConformingStrings = true);

// What a character put at `pos` of the text (0 to its size: the place
// before the character at `pos`) would be part of: the kind of the literal,
// quoted name, dollar body or comment it would stand inside, or
// SqlToken::Space where it would be code. A place inside such a token's
// opening or closing quotes counts as inside; the end of a "--" comment and
// the end of the text inside a token never closed count too.
SqlToken sqlTokenAt(QStringView text, int pos, bool standardConformingStrings = true);

// Whether the text has, outside parentheses, one of the key words (given
// in upper case; ASCII letters of the text compared without case) or
// operators given.
bool sqlHasTopLevel(QStringView text, const QSet<QString> &words, const QSet<QString> &operators = {});

// Whether the character may begin (or continue) a name or a dollar tag.
bool sqlIdentStart(QChar c);
bool sqlIdentCont(QChar c);   // digits and "$" too
bool sqlTagCont(QChar c);     // digits, no "$"

struct SqlStatement {
    int pos = 0;   // the first character of the statement (after leading blanks and comments)
    int len = 0;   // up to, not including, its ";" (trailing blanks and comments included)
    bool terminated = false;   // followed by a ";" of its own
};

// The statements of a script, split where the server ends them: at every
// ";" that stands in code, outside parentheses and outside the BEGIN ATOMIC
// ... END body of a CREATE [OR REPLACE] FUNCTION or PROCEDURE. Statements
// that are only blanks and comments are left out.
QVector<SqlStatement> splitSqlStatements(QStringView text, bool standardConformingStrings = true);

// The text with every character that is not code (comments, and literals,
// quoted names and dollar bodies with their quotes) replaced by a blank,
// line breaks kept; the same length as `text`.
QString sqlCodeMask(QStringView text, bool standardConformingStrings = true);

} // namespace pg
