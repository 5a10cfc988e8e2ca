#pragma once
// A table's definition as the catalogs hold it, the statements that create,
// alter and drop it, and the script that re-creates it when ALTER TABLE
// cannot make a change (a column moved or inserted between others).
//
// Changing a live table is done by ALTER wherever the server can. A
// re-creation runs as one script inside the caller's transaction: the rows
// are copied aside and back by column, serial and identity sequences keep
// their values, and everything that hangs on the table (indexes, triggers,
// rules, policies, privileges, views over it, foreign keys from other tables)
// is made again by the same script. What the script cannot make again is
// listed in `blockers`; the caller refuses the re-creation then, so nothing
// is ever dropped by CASCADE behind the user's back.
//
// Names are quoted in the `nameCase` each function is given (a loader's
// too: the parents and the objects it describes are kept quoted).

#include "ddl/acl.h"
#include "ddl/index.h"
#include "ddl/objectref.h"
#include "sqltext/sqlquote.h"
#include "ddl/storage.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QDateTime;
namespace pg { class Connection; }

namespace ddl {

struct TableColumn {
    int attnum = 0;           // 0: a column added in the editor
    QString name;
    QString typeName;         // format_type without modifier ("character varying", "integer[]")
    QString length;           // "10", "10,2" (precision,scale); empty without modifier
    QString typeText;         // the type as written in DDL ("character varying(10)")
    bool notNull = false;
    QString defaultExpr;      // SQL text; empty: none
    QChar identity;           // 'a' ALWAYS, 'd' BY DEFAULT, null: not an identity column
    QString generated;        // expression of a generated column
    bool generatedVirtual = false; // computed when read (VIRTUAL, from 18), not stored
    QString collation;        // qualified, quoted; empty: the type's own
    QString comment;
    QString ownedSequence;    // quoted schema.name of a sequence owned by the column (serial)
    QString sequenceType;     // its type ("integer" for serial)
    QString sequenceOptions;  // its options that differ from the defaults ("INCREMENT BY 10")
    // the sequence is the table's own new one (a copy's): made plainly, so
    // that one of its name standing already fails the script, never serves
    bool sequenceNew = false;
    QString identitySequence; // quoted schema.name of an identity column's sequence
    // The column's own sequence (the identity's, or the serial's it owns)
    // as the catalog names it (in the table's schema) and its access list:
    // where the table's script makes the sequence, its name and privileges
    // are the table's to write. aclDefault: relacl NULL; otherwise the
    // items, as `acl` holds a column's.
    QString sequenceName;
    bool sequenceAclDefault = true;
    QStringList sequenceAcl;
    QStringList acl;          // column privileges, aclitem texts
    QString identityOptions;  // sequence options of an identity column that differ from the defaults
    bool local = true;        // declared by the table itself (not only inherited)
    int statistics = -1;      // SET STATISTICS; -1: the default
    QString storage;          // SET STORAGE keyword where it differs from the type's ("MAIN")
    QString compression;      // SET COMPRESSION method ("lz4"); empty: the default
    QStringList options;      // attribute options as stored ("n_distinct=100")
    // Where the server keeps NOT NULL as a constraint (from 18): its name,
    // whether it was checked against the rows (NOT VALID: added after them),
    // NO INHERIT, and its comment. A column made NOT NULL without a name
    // gets the server's "<table>_<column>_not_null".
    QString notNullName;
    bool notNullValidated = true;
    bool notNullNoInherit = false;
    QString notNullComment;
    // The column's NOT NULL constraint comes from a parent only (from 18):
    // the table's script leaves it to the parent, so it stays the parent's
    // constraint under its name rather than becoming one of the table's own.
    bool notNullInherited = false;
};

struct TableConstraint {
    QString name;
    QChar type;               // p u f c x
    QString definition;       // pg_get_constraintdef
    QString indexTablespace;  // p u x: the tablespace of the index behind it
    QString comment;
    bool validated = true;    // false: NOT VALID (added after the table, so it stays unchecked)
    bool selfReference = false; // f: a foreign key that references its own table
};

struct TableIndex {
    QString schema;
    QString name;
    bool unique = false;
    QString columns;          // "a, lower(b)"
    QString definition;       // pg_get_indexdef
    QString tablespace;
    QString comment;
    // The index as its own loader reads it: the table's script writes it
    // with the index writer, so the index reads the same in the table's
    // script and in its own. Not found: only the text above is known.
    IndexDef def;
};

struct TableTrigger {
    QString name;
    QString definition;       // pg_get_triggerdef
    bool enabled = true;
    // when it fires: 'O' enabled (the default), 'D' disabled, 'R' only in
    // replica sessions, 'A' always
    QChar firing = QLatin1Char('O');
    QString comment;
};

// Something outside the table that would go with a DROP TABLE.
struct DependentView {
    QString schema;
    QString name;
    QString definition;       // the SELECT (pg_get_viewdef)
    QStringList options;      // reloptions ("check_option=local")
    QString owner;
    QString comment;
    bool aclDefault = true;
    QStringList acl;
    // column privileges: the column's name and its items (as in `acl`)
    QVector<QPair<QString, QStringList>> columnAcl;
    // what else the view carries, as statements made by the server's own
    // quoting: column comments, column defaults, its triggers (INSTEAD OF)
    // and their comments, its rules (a protective DO INSTEAD NOTHING among
    // them) and their comments
    QStringList extras;
};
struct IncomingForeignKey {
    QString schema;           // of the referencing table
    QString table;
    QString name;
    QString definition;
};

struct TableDef {
    bool found = false;
    quint32 oid = 0;
    QString schema;
    QString name;
    QChar relkind = QLatin1Char('r');
    QString owner;
    QString currentUser;      // who loaded it (an owner that differs is set again)
    QString comment;
    QString partitionKey;     // "RANGE (a)" of a partitioned table
    QString partitionOf;      // a partition: its parent, quoted and qualified
    QString partitionBound;   // and its bound ("FOR VALUES FROM (1) TO (10)", "DEFAULT")
    bool partitionColumnOrder = false;   // its columns stand in another order than its parent's (attached)
    QString ofType;           // a typed table: its type as written
    QChar replicaIdentity = QLatin1Char('d');   // d default, n nothing, f full, i index
    QString replicaIndex;     // i: the index's name
    QString clusterIndex;     // the index the table is clustered on; empty: none
    bool rowSecurity = false;
    bool forceRowSecurity = false;
    bool aclDefault = true;   // relacl NULL
    QStringList acl;
    QVector<TableColumn> columns;
    QVector<TableConstraint> constraints;   // sorted by name, the primary key first
    QVector<TableIndex> indexes;            // those not behind a constraint
    QVector<TableTrigger> triggers;         // not the server's own
    QStringList rules;                      // CREATE RULE texts (not a view's select rule)
    QStringList disabledRules;              // names of the rules that are disabled
    QStringList replicaRules;               // names of the rules that fire only in replica sessions
    QStringList alwaysRules;                // names of the rules that fire always
    QStringList policies;                   // CREATE POLICY texts
    QStringList policyComments;             // COMMENT ON POLICY statements
    StorageDef storage;
    // What depends on the table from outside (for a re-creation).
    QVector<DependentView> views;           // in creation order
    QVector<IncomingForeignKey> incomingKeys;
    QStringList blockers;                   // described objects no script here re-creates
    // Roles whose grants (on the table, its columns or the views over it)
    // cannot be given again in their own name by the role that loaded the
    // table: it may not SET ROLE to them, or they may no longer use the
    // schema. A re-creation gives those grants in the owner's name.
    QStringList lostGrantors;

    int columnIndex(const QString &name) const;
    int columnByAttnum(int attnum) const;
    const TableConstraint *primaryKey() const;
    // The names of the primary key's columns, in key order.
    QStringList keyColumns() const;
};

// Reads a table (plain, partitioned, foreign, or TOAST) by schema and name;
// found is false when there is none. Dependents are read too.
TableDef loadTableDef(pg::Connection &conn, const QString &schema, const QString &name, sqltext::NameCase nameCase);
// Reads many tables at once, in the order asked (found false for a missing
// one); what depends on them from outside only with `dependents`. Without
// `indexes` the indexes that no constraint stands behind are left out (the
// list and their definitions), for a caller that writes none of them.
QVector<TableDef> loadTableDefs(pg::Connection &conn, const QVector<ObjectRef> &tables, sqltext::NameCase nameCase,
                                bool dependents = false, bool indexes = true);

// The name the server gives a column's NOT NULL constraint made without
// one ("<table>_<column>_not_null"); empty where that name is too long for
// the server to use as it is (it shortens it then).
QString defaultNotNullName(const QString &table, const QString &column);

// The NOT NULL constraints of `def`'s columns that were not checked against
// the rows (NOT VALID), as constraints added after the table like the
// others not validated ("NOT NULL <column> NOT VALID").
QVector<TableConstraint> notValidNotNulls(const TableDef &def, sqltext::NameCase nameCase);

// The type of a column as the server writes it: "type(length)",
// "element(length)[]" for an array, "timestamp(6) with time zone" for the
// time types, "interval hour to second(3)"; the type alone without a length.
QString composeType(const QString &typeName, const QString &length);

struct TableScriptOptions {
    bool schemaPrefix = true;   // schema.table, or the table name alone
    bool storage = true;        // WITH / TABLESPACE clauses
    bool primaryKeyName = true; // CONSTRAINT name on the key (a new key gets PK_<table>)
    bool indexes = true;        // CREATE INDEX of the indexes not behind constraints
    bool triggers = true;       // triggers and rules
    bool policies = true;       // row security and policies
    bool replicaIdentity = true; // REPLICA IDENTITY where it is not the default
    bool privileges = true;     // owner and GRANT statements
    bool ownedSequences = true; // CREATE SEQUENCE for serial columns, OWNED BY after
    QStringList sequencesMadeAhead; // owned sequences (quoted as read) another script makes first
    // What rows could break: every foreign key (whatever it references)
    // and the constraints not validated (NOT VALID, added after the table).
    // false: all of them left out, for afterRowsSQL once the rows are in.
    bool afterRows = true;
};

// The primary key of `loaded` written from `columns` (names as they are,
// in key order): the loaded key's name, index tablespace and comment, or
// PK_<table> for a new key. With the loaded key's own columns, what its
// definition has after them (INCLUDE, WITH, DEFERRABLE) is kept.
TableConstraint primaryKeyFor(
    const TableDef &loaded, const QStringList &columns, const QString &table, sqltext::NameCase nameCase);

// The table as a copy under newSchema.newName: no privileges; its checks
// and foreign keys as they are (one that references the table itself
// references the copy); the constraints an index stands behind named
// PK_<name>, UK_<name><n> and EX_<name><n> unless the indexes go with the
// copy; the indexes, made on the copy, only with `withIndexes`. With the
// indexes, each index and index-backed constraint takes the name
// `indexNames` pairs with its own (old, new); one not named there is named
// by the server. A column whose default draws on the sequence it owns (a
// serial) gets a new sequence of the copy's own, stepping as the
// original's, named as `sequenceNames` pairs it with the column's name
// (column, sequence), else as serialSequenceName names it; its NOT NULL
// stays as it is. What `def` names outside itself it names as read: read
// it with only the system schema on the search path, so those names carry
// their schemas.
TableDef tableCopyDef(const TableDef &def, const QString &newSchema, const QString &newName, bool withIndexes,
    sqltext::NameCase nameCase, const QVector<QPair<QString, QString>> &indexNames = {},
    const QVector<QPair<QString, QString>> &sequenceNames = {});
// The name the server gives the sequence of a serial column of `table`:
// "<table>_<column>_seq" within 63 bytes (the longer name shortened first),
// with `pass` after "seq" from the first pass on, as where the name was taken.
QString serialSequenceName(const QString &table, const QString &column, int pass = 0);
// An index definition as the server writes it ("CREATE [UNIQUE] INDEX name
// ON [ONLY] schema.table ...") made on newSchema.newName, without a name
// ("CREATE INDEX ON ..."); the text as given when it is not of that form.
QString indexCopyDefinition(
    const QString &definition, const QString &newSchema, const QString &newName, sqltext::NameCase nameCase);

// The qualified name as the statements write it.
QString tableText(const TableDef &def, sqltext::NameCase nameCase, bool schemaPrefix = true);

// The access list of the sequence of `def`'s column `c` that the table's
// script makes and that has no script of its own, so its privileges are
// written with the table's: an identity's, and a serial's owned sequence
// unless another script makes it first (`madeAhead`, quoted as read, as
// TableScriptOptions::sequencesMadeAhead). The sequence is its table's
// owner's (an owned one has its table's owner). found is false where there
// is nothing to write: a list at the server's defaults, or no sequence the
// table's script makes (a partition's or a typed table's identity).
ObjectAcl madeSequenceAcl(const TableDef &def, const TableColumn &c, const QStringList &madeAhead = {});
// How the table's privileges name that sequence ("SEQUENCE schema.name"):
// in the table's schema (an owned sequence stands in its table's too), as
// `schemaPrefix` names it ("schema." or nothing).
QString madeSequenceText(const TableColumn &c, const QString &schemaPrefix, sqltext::NameCase nameCase);

// A table with its rows is written in three steps: createSQL with
// options.afterRows false (what the rows cannot break: the table, its columns
// and the checked constraints but foreign keys), then the rows (dataScript,
// which sets the sequences after them), then afterRowsSQL (every foreign key
// and every constraint not validated). Every writer of a table with its
// rows (each script output mode, paste, re-creation) uses these three.
//
// CREATE TABLE with its constraints and storage clauses, then the comments,
// then (as the options say) indexes, triggers, rules, policies, owner and
// privileges. Every statement ends with a ";" line.
QStringList createSQL(const TableDef &def, sqltext::NameCase nameCase, const TableScriptOptions &options = {});
// What follows a table's rows: its foreign keys (the rows may reference
// one another, or rows of a table whose rows come later) and the
// constraints of `def` that were not validated (NOT VALID; NOT NULL ones
// too, from 18), which were never checked against the rows; each added to
// the table with its comment.
QStringList afterRowsSQL(const TableDef &def, sqltext::NameCase nameCase, const TableScriptOptions &options = {});
// ALTER statements turning `before` into `after`, matched by attnum; empty
// when nothing changed. Only valid when needsRecreate is false.
QStringList alterSQL(const TableDef &before, const TableDef &after, sqltext::NameCase nameCase);
QStringList dropSQL(const TableDef &def, sqltext::NameCase nameCase, bool cascade = false);
// DROP TABLE [IF EXISTS] <table> [CASCADE]: `table` as the statement names it
// (quoted, qualified or not).
QString tableDropStatement(const QString &table, bool cascade = false, bool ifExists = false);
// DROP FOREIGN TABLE [IF EXISTS] <table> [CASCADE], likewise.
QString foreignTableDropStatement(const QString &table, bool cascade = false, bool ifExists = false);
// True when ALTER TABLE cannot reach `after`: an existing column moved or a
// new column placed before an existing one, or the persistence changed.
bool needsRecreate(const TableDef &before, const TableDef &after);

// A window's edit applied to the table as the server holds it now, for a
// re-creation, which works from the server's state and never from what a
// window loaded earlier. `edited` is the window's edit of `shown` (the
// definition it loaded and shows); the result is `live` with the columns
// (order, names, types, NOT NULL, defaults, comments), the primary key, the
// comment and the storage as edited, and everything else (the other
// constraints, indexes, triggers, rules, policies, grants, owner, and each
// column's grants, statistics, storage and collation) as `live` has it.
// What the window shows that the server no longer holds as shown is named
// in `differences` ("COLUMN "a"", "PRIMARY KEY", "COMMENT", "STORAGE",
// "TABLE" for a table gone or made anew); the edit was made on a picture
// that is out of date then, and must not be applied.
TableDef rebaseTableEdit(const TableDef &shown, const TableDef &edited, const TableDef &live, QStringList *differences,
    sqltext::NameCase nameCase);

struct RecreateOptions {
    bool keepData = true;       // copy the rows aside and back
    QString backupName;         // the name of the copy (same schema)
    // The user's own text that makes the table (a compile of the source
    // page) in place of `after`'s CREATE: the rows are then only copied
    // aside (their columns may be gone), identity sequence values are set
    // again on the columns of the same name the text makes, and what hung
    // on the table is made again as it was.
    QStringList sourceText;
};
// The script that replaces `before` with `after`: copy, dependents dropped,
// DROP TABLE (never CASCADE), CREATE, rows back by column, sequence values,
// then everything that hung on the table made again. No COMMIT inside: the
// caller runs it in one transaction.
QStringList recreateSQL(
    const TableDef &before, const TableDef &after, const RecreateOptions &options, sqltext::NameCase nameCase);
// The user-readable list of what a re-creation drops and makes again.
QStringList recreateDependents(const TableDef &before, sqltext::NameCase nameCase);

// The name of the copy kept during a re-creation: the first 19 characters of
// the table name, "_" and the time as MMddhhmmss.
QString backupTableName(const QString &table, const QDateTime &now);

// INSERT statements of the table's own rows (not its children's or
// partitions'), for `targetTable` (quoted, qualified or not): NULL as NULL, every other value as a quoted literal of
// the server's own text (ISO dates, 24-hour times; empty text stays ''),
// bytea as a hex literal; generated columns as DEFAULT, identity columns
// kept with OVERRIDING SYSTEM VALUE. Lines are broken after a value once a
// line passes 70 characters. The rows are read as they come and the
// statements handed to `write` a batch at a time (whole statements, each
// ended by its ";" line), so a table of any size is never held whole. An
// exception from `write` stops the reading and is passed on; a failure of
// the reading part-way comes after some batches have been written. After
// the rows, the last batch sets the sequences of the target's serial and
// identity columns to where the table's stand.
// The rows are read with row security off: a table whose policies hide rows
// from the role logged on is refused (the server's error is thrown), never
// written in part. A sequence position is read as any role that may use the
// sequence can; the sequences this role may not read (nor use) are added to
// `unreadSequences` (as the table's definition names them) and get no
// statement.
void dataScript(pg::Connection &conn, const TableDef &def, const QString &targetTable, sqltext::NameCase nameCase,
    const std::function<void(const QStringList &)> &write, QStringList *unreadSequences = nullptr);

// Where the rows of a table go when they have files of their own (the
// folder ends with a separator): mode 1, a file per table named as the
// table's own script (`scriptFile`, e.g. "<table>.SQL"), in
// "<schema>/DATA/" or, with the object list ordered object -> schema, in
// "DATA/<schema>/"; mode 2, one file for all, "<schema>/_DATA.SQL" or
// "TABLE/_DATA.SQL" with subDir, "_DATA.SQL" without. Names are cleaned so
// the file stays in the folder.
QString dataScriptPath(const QString &folder, int insertMode, bool subDir, bool schemaFirst,
                       const QString &schema, const QString &scriptFile);

} // namespace ddl
