#pragma once
// Named parameters in SQL text. ":NAME" outside string literals, quoted
// identifiers, dollar-quoted bodies and comments becomes "$n"; "::" (a cast)
// is left alone; the same name (compared without regard to case) always gets
// the same number, so it is bound once.

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg {

struct ParsedSql {
    QString text;        // the SQL with $1, $2, ... in place of the names
    QStringList names;   // parameter names in order of first appearance ($1 = names[0])
    // Each ":NAME" replaced by "$n": where it stands in `text` and in the SQL
    // as written (QString indexes and lengths), in text order.
    struct Edit {
        int textPos, textLen, sqlPos, sqlLen;
    };
    QVector<Edit> edits;
};

ParsedSql translateNamedParams(const QString &sql);

// The 1-based position in the SQL as written (in QString characters) of the
// 1-based character position the server reported for the text it was sent
// (parsed.text; the server counts characters, not UTF-16 units). A position
// inside a "$n" maps to its ":NAME". 0 stays 0 (no position).
int originalPosition(const ParsedSql &parsed, int serverPosition);

// The first keyword of the statement (comments and blanks skipped), upper case.
QString firstKeyword(const QString &sql);

// Whether the statement returns rows by its first keyword (SELECT, WITH,
// VALUES, TABLE, SHOW, EXPLAIN, FETCH).
bool looksLikeQuery(const QString &sql);

// Whether the statement begins or ends a transaction or works on savepoints.
bool isTransactionControl(const QString &sql);

} // namespace pg
