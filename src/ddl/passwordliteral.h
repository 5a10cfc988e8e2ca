#pragma once
// The password literals of a script: every literal that follows the key
// word PASSWORD (blanks and comments may stand between them), in any form
// the server reads as a string ('...', E'...', N'...', U&'...', B'...',
// X'...', $tag$...$tag$, and a literal continued on the next line), found
// with the program's SQL lexer so that a literal is read the way the server
// reads it. Masking them for display and turning them into verifiers both
// start here.

#include <QString>
#include <QStringView>
#include <QVector>

namespace ddl {

struct PasswordLiteral {
    int pos = 0;   // the literal (with its quotes and any continuation) in the text
    int len = 0;
    int end() const { return pos + len; }
    // The statement is CREATE / ALTER of a role (USER, ROLE, GROUP): the
    // literal is a role's password, not, say, an option value.
    bool roleStatement = false;
    // The role the statement names, as the server folds it; empty when the
    // name is no plain or quoted name (CURRENT_USER and the like).
    QString role;
    // Whether `value` holds the literal's value. False for a literal that
    // is never closed, a bit string, a continued literal, a Unicode literal
    // with an escape character of its own, or an escape that names no
    // character: the program does not guess such a value.
    bool decoded = false;
    QString value;
};

// The password literals of `text` in text order. With
// standardConformingStrings off, a backslash in '...' escapes as in E'...'.
QVector<PasswordLiteral> findPasswordLiterals(QStringView text, bool standardConformingStrings = true);

// The value is what the server stores for a password already (a SCRAM or
// MD5 verifier), not a password.
bool isPasswordVerifier(const QString &value);

// `text` with every password literal replaced by `replacement` for the
// literals `which` accepts (all when `which` is null).
QString replacePasswordLiterals(const QString &text, const QString &replacement,
                                bool (*which)(const PasswordLiteral &) = nullptr,
                                bool standardConformingStrings = true);

} // namespace ddl
