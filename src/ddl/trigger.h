#pragma once
// A trigger read into a plain value and the DDL that makes and drops it.
//
// Timing, events, level and the UPDATE OF columns come from the trigger's
// type bits and the catalog, never from searching the CREATE text (a
// trigger named log_after_insert is no AFTER INSERT trigger); the WHEN
// condition is the one parenthesised clause the server writes back; the
// arguments are split at their NUL bytes and each written as a literal.
//
// Names are quoted in the `nameCase` each function is given.

#include "ddl/objectref.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>

namespace pg { class Connection; }

namespace ddl {

enum class TriggerTiming { Before, After, InsteadOf };

struct TriggerDef {
    bool found = false;
    quint32 oid = 0;
    QString schema;            // of the relation
    QString table;
    QChar relkind = QLatin1Char('r');
    QString name;
    TriggerTiming timing = TriggerTiming::Before;
    bool onInsert = false;
    bool onUpdate = false;
    bool onDelete = false;
    bool onTruncate = false;
    QStringList updateColumns; // UPDATE OF, as stored
    bool row = false;
    QString when;              // the condition, without WHEN
    bool constraint = false;
    QString refSchema;         // FROM of a constraint trigger
    QString refTable;
    bool deferrable = false;
    bool initiallyDeferred = false;
    QString oldTable;          // REFERENCING OLD TABLE AS
    QString newTable;          // REFERENCING NEW TABLE AS
    QString funcSchema;
    QString funcName;
    QStringList args;
    QChar enabled = QLatin1Char('O');   // O, D, R, A as in pg_trigger.tgenabled
    QString comment;           // COMMENT ON the trigger; empty for none
};

// The type bits of pg_trigger.tgtype.
void applyTriggerType(TriggerDef &def, int tgtype);
// The arguments held in tgargs (each ended by a NUL byte).
QStringList splitTriggerArgs(const QByteArray &tgargs, int count);
// The WHEN condition of pg_get_triggerdef's text, without its parentheses.
QString triggerWhen(const QString &triggerdef);

// The argument box: literals and words separated by commas; a quoted
// literal stands for its text ('it''s' is it's), anything else as typed.
QStringList parseTriggerArgs(const QString &text);
// The arguments as the box shows them: each a quoted literal, ", " between.
QString formatTriggerArgs(const QStringList &args);
// Upper case outside quoted names and literals, as the window's edit boxes
// want their text; what is quoted keeps its case, and only the letters a to
// z are raised (the server folds no other letter of a name back).
QString upperOutsideQuotes(const QString &text);

// Reads trigger `name` on schema.table (tables, partitioned and foreign
// tables, views); found false when it is missing or is one the server made
// for itself.
TriggerDef loadTriggerDef(pg::Connection &conn, const QString &schema, const QString &table, const QString &name);
// The same for many triggers in one statement, in the order asked (found
// false for one that is missing or the server's own).
QVector<TriggerDef> loadTriggerDefs(pg::Connection &conn, const QVector<TableObjectRef> &triggers);

struct TriggerScriptOptions {
    QString tablePrefix;       // quoted schema and "." before the relation, or empty
    bool serverHasInstead = true;   // 9.1 and later: INSTEAD OF, constraint triggers
};

QStringList createTriggerSQL(const TriggerDef &def, const TriggerScriptOptions &opts, sqltext::NameCase nameCase);
// "DROP TRIGGER name ON schema.table" (one line, no ";").
QString dropTriggerSQL(const TriggerDef &def, sqltext::NameCase nameCase, bool cascade = false);

} // namespace ddl
