#pragma once
// Passwords inside SQL text, found the way the server reads the text: the
// literal that follows the word PASSWORD where that word stands in code
// (ALTER ROLE … PASSWORD '…', CREATE USER … ENCRYPTED PASSWORD E'…',
// OPTIONS (password $$…$$)), whatever kind of literal it is ('…', E'…',
// U&'…', a dollar quote) and with blanks and comments between. A literal
// continued on the next line ('a'⏎'b') is part of the same password.
// The word inside a literal, a comment or a quoted name is not code and
// finds nothing.

#include <QString>
#include <QStringView>
#include <QVector>

// Where each password literal of `text` stands: its first character and its
// length (quotes and prefix included), in text order.
struct TPasswordLiteral {
    int pos = 0;
    int len = 0;
};
QVector<TPasswordLiteral> FindPasswordLiterals(QStringView text, bool standardConformingStrings = true);

// `text` with every password literal replaced by '********'.
QString MaskPasswordLiterals(const QString &text, bool standardConformingStrings = true);
