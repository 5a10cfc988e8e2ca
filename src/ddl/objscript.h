#pragma once
// The script of one object as the script output writes it, from definitions
// read ahead into a ScriptCache, with the script options given as a value:
// the comparison of two databases writes both sides through here.

#include "ddl/objectref.h"
#include "ddl/table.h"
#include "platform/base/objectkind.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>

namespace ddl {

class ScriptCache;

struct ObjectScriptOptions {
    int owner = 0;            // schema before names: 0 always, 1 not for ownSchema, 2 never
    QString ownSchema;        // the session's schema
    bool storage = true;      // WITH / TABLESPACE clauses
    bool viewColumns = true;  // a view's column list
    bool privileges = true;   // what the access lists of routines and types need beyond GRANT
    int serverVersion = 0;
    sqltext::NameCase nameCase = sqltext::NameCase::Quoted; // the case names are quoted in
};

// The quoted schema and "." before an object's name, or nothing.
QString objectSchemaPrefix(const QString &schema, const ObjectScriptOptions &options);

// What the table window's controls give back for a table as loaded, before
// the user changes anything: a default written as NULL is no default,
// defaults lose surrounding blanks, the key is written from its columns.
// Everything else (names, storage) is kept as read, so a script written
// without the window is the window's own.
TableDef uneditedTableDef(const TableDef &loaded, sqltext::NameCase nameCase);

// The script lines of one object (type codes 45, 46, 47, 52, 55, 57, 58,
// 127) from `cache`: `oid` names a routine, `table` the table of a trigger or
// rule. False when the cache does not hold the object.
bool objectScriptLines(const ScriptCache &cache, ObjectKind::Code code, const QString &schema, const QString &name,
                       const QString &table, quint32 oid, const ObjectScriptOptions &options, QStringList *lines);

// The statements that add a table's constraint `key` after its CREATE
// TABLE (a foreign key after the table it references, a NOT VALID one after
// the rows), with the constraint's comment; `table` is the table's name as
// the script writes it (its schema prefix included).
QStringList foreignKeyLaterSQL(const TableDef &def, const QString &key, const QString &table,
                               sqltext::NameCase nameCase);

// The shell of a base type, made ahead of the first of its input and output
// functions; `type` is its name as the script writes it.
QStringList shellTypeSQL(const QString &type);

} // namespace ddl
