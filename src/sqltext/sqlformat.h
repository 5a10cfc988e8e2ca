#pragma once
// The SQL formatter: rewrites SQL text in the house layout (clause keywords
// in a six-character column, one list item and one condition per line,
// commas and AND/OR at the start or the end of the line, case of keywords and
// names) and re-indents procedural blocks. It keeps no state between calls
// and raises no errors.

#include <QSet>
#include <QString>

struct TqxFormatOptions {
    int Indent = 4;       // blanks per block level
    int ItemReturn = 0;   // 0: one item and one condition per line; 1: on one line
    int ReservePos = 0;   // 0: clause keywords right-aligned; 1: left-aligned
    int CommaPos = 0;     // 0: comma at the start of the line; 1: at the end
    int AndPos = 0;       // 0: AND/OR at the start of the line; 1: at the end
    int ReserveTrans = 0; // keyword case: 0 upper, 1 lower, 2 unchanged
    int ItemTrans = 2;    // case of other words: 0 upper, 1 lower, 2 unchanged
    // The line break the layout writes: CR LF by default; an editor whose
    // text reaches the server with LF asks for that, so a formatted text
    // holds one kind of line break. Breaks inside literals and comments
    // stay as they are.
    QString LineBreak = QStringLiteral("\r\n");
};

// (The program's FORMAT settings as options, and formatting with them:
// qxsub_optrec.h.)

// Formats with the given options and the built-in keyword list (a preview
// of options not stored yet).
QString FormatSQL(const QString &text, const TqxFormatOptions &options);

// Formats with the given options; `keywords` (upper case) tells keywords from
// names.
QString FormatSQL(const QString &text, const TqxFormatOptions &options,
                  const QSet<QString> &keywords);
