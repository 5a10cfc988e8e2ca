#pragma once
// Identifiers and literals as they go into the SQL the program writes, and
// the display texts of catalog type modifiers. Pure functions of their
// arguments: the name case is always passed in, never read from the
// program's options, so the DDL writers and their tests see every input.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace pg { struct SqlTok; }

namespace sqltext {

// How names that need no quotes are written.
enum class NameCase {
    Quoted,   // every name in double quotes, kept in its case
    Lower,    // a plain lower-case name stands bare; any other is quoted
};

// Stands in for a blank inside names while a name list is split; a name
// holding it is always quoted.
constexpr QChar kBlankMark(0xF8F3);

// The identifier as it goes into SQL. With NameCase::Quoted every name that
// is not already one whole double-quoted identifier is enclosed in double
// quotes; with NameCase::Lower only names that are not all lower case, that
// are not plain identifiers, that are key words of the server, or that hold
// one of - ( ) （ ） blank @ = or the blank mark.
QString quoteIdent(const QString &name, NameCase nameCase);
// A name read from the catalog: the same rule, except that a name that
// happens to look quoted is never taken as already quoted.
QString quoteCatalogIdent(const QString &name, NameCase nameCase);
// S in single quotes, inner single quotes doubled. A text holding a
// backslash becomes an escape string (E'...') with the backslashes doubled,
// so that it means the same whatever standard_conforming_strings is.
QString quoteLiteral(const QString &s);
// The text of the double-quoted identifier S begins with (doubled quotes
// undone, anything after the closing quote dropped); any other S unchanged.
QString unquoteIdent(const QString &s);
// Whether S is exactly one double-quoted identifier.
bool isQuotedIdentifier(const QString &s);
// The name a word of SQL stands for, as the server reads it: a quoted
// name exactly as written inside its quotes, any other with the ASCII
// letters A to Z folded to lower case (the server folds no other letter).
QString nameAsRead(const QString &word);
// The name one token of TEXT stands for, as the server reads it: a plain
// word as nameAsRead reads it; a closed quoted name as written inside its
// quotes; a closed U&"..." name with its escapes undone (a backslash, or the
// character a UESCAPE '.' right after the token names, before four hex
// digits, "+" and six, or doubled). Empty for any other token and for a
// name the server refuses (an empty one, a bad escape).
QString nameAsRead(QStringView text, const pg::SqlTok &token);
// The names a text written as SQL stands for, as the server reads them:
// one name, or names joined by "." (blanks and comments around them
// allowed), each read as nameAsRead reads it. Empty when the text is
// anything else (an expression, a literal, an unclosed or empty quoted
// name, one in U&"..." form).
QStringList namesAsRead(const QString &text);
// Whether NAME is a key word that cannot stand as a bare name everywhere.
bool isKeywordName(const QString &name);

// --- type modifier texts ---------------------------------------------------

// The type name with " YEAR TO MONTH" and the like from an interval's type
// modifier ("[]" kept at the end).
QString intervalTypeText(const QString &typeName, int typMod);
// The length, precision or "precision,scale" text of a type modifier; empty
// for -1 and where the modifier carries none.
QString typeModText(const QString &typeName, int typMod);

// The parts the texts above are made of, for the callers that build longer
// type texts: the qualifier of an interval range mask (false when the
// mask/precision pair is not one the catalog writes; `withPrecision` tells
// whether " (p)" follows), a numeric modifier's precision and scale, and a
// type name without / with only its "[]".
bool intervalQualifier(int typMod, QString *qualifier, bool *withPrecision);
inline int numericPrecision(int typMod) { return typMod / 65536; }
inline int numericScale(int typMod) { return (typMod - 4) % 65536; }
QString typeBaseName(const QString &typeName);
QString typeArraySuffix(const QString &typeName);

} // namespace sqltext
