#pragma once
// Routine bodies read as the code they are.

#include "sqltext/sqllex.h"

namespace pg {

// The body of a routine written in SQL or PL/pgSQL, which the server reads
// as code in its turn: the inside of the literal after AS of a CREATE [OR
// REPLACE] FUNCTION or PROCEDURE, or the code literal of a DO, when the
// language named before or after it is plpgsql or sql (a DO without one is
// plpgsql). A body of any other language, of none named, a C routine's file
// and symbol, a body in U&'...' or one continued by a second string stays
// text.
struct SqlRoutineBody {
    SqlTok literal;     // the literal that holds the body
    QString code;       // its inside as the server reads it: '' (and, where
                        // backslashes escape, \' \\ \n and the like) undone
    QVector<int> at;    // where each character of `code`, and its end, stands in the text
};

// The routine bodies of a script (not those inside them), in the order of
// the text.
QVector<SqlRoutineBody> sqlRoutineBodies(QStringView text, bool standardConformingStrings = true);

// What a character put at `pos` would be part of, as sqlTokenAt tells, but
// with the bodies of routines written in SQL or PL/pgSQL read as the code
// they are: inside one, the literals, quoted names and comments of the body
// (and the bodies of routines made inside it) are what the place is told to
// stand in, and anywhere else in it is code (SqlToken::Space).
SqlToken sqlCodeTokenAt(QStringView text, int pos, bool standardConformingStrings = true);

// The code that the place `pos` of the text stands in: the body of the
// innermost routine holding it (see sqlRoutineBodies), its quotes undone,
// or the whole text; `*at` is the place within that code.
QString sqlCodeAround(QStringView text, int pos, int *at, bool standardConformingStrings = true);

} // namespace pg
