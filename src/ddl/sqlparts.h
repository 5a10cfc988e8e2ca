#pragma once
// Small scanners over SQL text as the server writes it back
// (pg_get_indexdef, pg_get_triggerdef, pg_get_ruledef): they find keywords
// and parentheses outside quoted names, literals and nested parentheses, so
// that a name or a literal holding "WHERE" or ")" is never taken for syntax.

#include <QString>
#include <QStringList>

namespace ddl {

// Position of `word` (matched case-insensitively, at a word boundary) at
// parenthesis depth 0 and outside quotes, from `from` on; -1 when absent.
int findTopLevel(const QString &text, const QString &word, int from = 0);
// Position of the parenthesis that closes the one at `open`; -1 when none.
int matchParen(const QString &text, int open);
// The pieces of `text` between commas at depth 0 outside quotes, trimmed.
QStringList splitTopLevel(const QString &text, QChar sep = QLatin1Char(','));
// True when the whole trimmed text is one parenthesised expression:
// "(a > 0)" is, "(a > 0) AND (b > 0)" is not.
bool isWholeParenthesised(const QString &text);
// "(" + text + ")" unless the text already is one parenthesised expression.
QString parenthesise(const QString &text);

} // namespace ddl
