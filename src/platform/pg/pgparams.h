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
// Up to `count` leading keywords, upper case; stops at the first word that
// is not a plain keyword (a quoted name, a number, punctuation).
QStringList leadingKeywords(const QString &sql, int count);

// Whether the statement returns rows by its first keyword (SELECT, WITH,
// VALUES, TABLE, SHOW, EXPLAIN, FETCH).
bool looksLikeQuery(const QString &sql);

// Whether the statement begins or ends the transaction block: BEGIN, START,
// COMMIT, END, ROLLBACK, ABORT, PREPARE TRANSACTION, COMMIT / ROLLBACK
// PREPARED. SAVEPOINT, RELEASE, ROLLBACK TO and PREPARE name are not: they
// work inside the block like any other statement.
bool isTransactionControl(const QString &sql);

// Whether the statement cannot run inside a subtransaction: transaction
// control, SET TRANSACTION, SET SESSION CHARACTERISTICS and the settings
// behind them.
bool needsNoSubtransaction(const QString &sql);

// Whether the statement ends the block the way COMMIT does (COMMIT, END,
// PREPARE TRANSACTION): on a block the server has already aborted it rolls
// back instead and answers with the tag ROLLBACK.
bool endsBlockByCommit(const QString &sql);

} // namespace pg
