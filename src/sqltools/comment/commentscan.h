#pragma once
// Finds the lines of a routine's source that hold or lie inside an SQL
// comment: "--" to the end of the line, "/* ... */" (nesting as the server
// reads it), with the quotes of literals and quoted names followed so that
// comment marks inside them do not count. Each source is scanned on its own:
// nothing carries over from one routine to the next.

#include <QString>
#include <QVector>

namespace comments {

// The scanner's state at the start of a line.
enum State { Code = 0, Block = 1, Line = 2, Literal = 3, QuotedName = 4 };

struct CommentLine {
    int number = 0;     // 1-based
    QString text;       // without its line end
    int startState = Code;
    int depth = 0;      // block-comment depth at the start of the line
};

QVector<CommentLine> commentLines(const QString &source);

// The parts of one line that are comment, as (start, length) pairs, for a
// line that begins in `startState` with `depth` open block comments.
QVector<QPair<int, int>> commentSpans(const QString &line, int startState, int depth);

} // namespace comments
