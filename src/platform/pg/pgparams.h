#pragma once
// Named parameters in SQL text. ":NAME" outside string literals, quoted
// identifiers, dollar-quoted bodies and comments becomes "$n"; "::" (a cast)
// is left alone; the same name (compared without regard to case) always gets
// the same number, so it is bound once.

#include <QString>
#include <QStringList>

namespace pg {

struct ParsedSql {
    QString text;        // the SQL with $1, $2, ... in place of the names
    QStringList names;   // parameter names in order of first appearance ($1 = names[0])
};

ParsedSql translateNamedParams(const QString &sql);

// The first keyword of the statement (comments and blanks skipped), upper case.
QString firstKeyword(const QString &sql);

// Whether the statement returns rows by its first keyword (SELECT, WITH,
// VALUES, TABLE, SHOW, EXPLAIN, FETCH).
bool looksLikeQuery(const QString &sql);

// Whether the statement begins or ends a transaction or works on savepoints.
bool isTransactionControl(const QString &sql);

} // namespace pg
