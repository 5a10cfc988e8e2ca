#pragma once
// The catalog reads and statements of the data tools: the test data
// generator's reading of a table, its scratch table, the loader's column
// and table lists, the backup window's schema and table lists.

#include "ddl/objectref.h"
#include "platform/base/objectkind.h"
#include "sqltext/sqlquote.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace pg { class Connection; }

namespace ddl {

// --- test data generator -----------------------------------------------------

// One live column of a table, as the generator fills it.
struct GenColumn {
    QString name;
    QString typeName;     // format_type without the modifier ("numeric")
    QString typeText;     // with it ("numeric(10,2)")
    bool notNull = false;
    QString defaultExpr;  // the default's text, empty without one
    bool serverValue = false;   // an identity or generated column: the server makes the value
    bool generated = false;     // a generated column: it takes no value at all
};
// The live columns of schema.table, in column order.
QVector<GenColumn> loadGenColumns(pg::Connection &conn, const ObjectRef &table);

// A primary key, unique or foreign key constraint of a table.
struct GenKeyConstraint {
    QString name;
    QChar kind;                 // 'p', 'u' or 'f'
    QStringList columns;        // in key order
    QString parentSchema;       // a foreign key's referenced table
    QString parentTable;
    QStringList parentColumns;  // in key order
};
// The key constraints of schema.table, in name order.
QVector<GenKeyConstraint> loadGenKeyConstraints(pg::Connection &conn, const ObjectRef &table);

// A temporary table of `scratch`'s name shaped like `target` (defaults,
// constraints, indexes and, from 10 on, identity); names in `nameCase`.
QString scratchTableSQL(const QString &scratch, const ObjectRef &target, int serverVersion,
                        sqltext::NameCase nameCase);
// The temporary table's qualified name, as the statements on it name it.
QString scratchTableName(const QString &scratch, sqltext::NameCase nameCase);
// Drops it again when it is there.
QString dropScratchTableSQL(const QString &scratch, sqltext::NameCase nameCase);

// --- test data generator: the statements of a run ---------------------------

// schema.table as the generator's statements name it, each part quoted in
// full.
QString genTableName(const ObjectRef &table);
// A link table: the table alone without a schema.
QString genLinkTableName(const QString &schema, const QString &table);

// One column a row statement writes: its name, and the expression written
// into the statement, or none for the next positional parameter ($1, $2 ...
// in the order of the columns that take one).
struct GenColumnValue {
    QString column;
    std::optional<QString> expression;
};
// INSERT INTO target(columns) VALUES (...); `target` as genTableName or
// scratchTableName write it.
QString genInsertSQL(const QString &target, const QVector<GenColumnValue> &values);
// COPY target(columns) FROM STDIN.
QString genCopySQL(const QString &target, const QStringList &columns);
// UPDATE target SET column = value, ... WHERE key = $k AND ...: the keys'
// parameters follow the values', in key order.
QString genUpdateSQL(const QString &target, const QVector<GenColumnValue> &values, const QStringList &keys);
// Tries a fixed value as one expression of the column's type:
// SELECT (value)::typeText (no cast with an empty type text).
QString genFixedValueCheckSQL(const QString &value, const QString &typeText);
// The columns of a link table, as many as ask for them: SELECT c1, c2 FROM
// table; `table` as genLinkTableName writes it.
QString genLinkSelectSQL(const QString &table, const QStringList &columns);
// Every row of a table (the parent rows, the rows a test shows).
QString genAllRowsSQL(const QString &table);
// The key columns of the rows an update run rewrites; `condition` (the
// user's WHERE text, kept as typed) on a line of its own when there is one.
QString genKeyRowsSQL(const QString &table, const QStringList &keys, const QString &condition);
// Copies at most `limit` rows of `target` into the scratch table, identity
// values as they are.
QString genScratchFillSQL(const QString &scratch, const QString &target, int limit, int serverVersion);
// Tries the scratch table's rows on `target` itself (the caller rolls it
// back): the columns given, identity values as they are.
QString genTryScratchRowsSQL(const QString &target, const QString &scratch, const QStringList &columns,
                             int serverVersion);

// --- loader ------------------------------------------------------------------

// The live columns of the table or partitioned table :SCHEMA.:TABLE with
// their type names, in column order: attname, typname.
QString loaderColumnsSQL();
// Every table: schemaname, tablename, in that order.
QString allTablesSQL();

// --- loader: COPY statements ----------------------------------------------------
//
// The data goes through the client's connection (TO STDOUT, FROM STDIN):
// the files are the user's own, read and written by the program, so no path
// ever goes into a statement. Names go in as quoted identifiers and every
// option text as a literal, whatever they hold. Each statement is a list of
// lines ending in a line ";".

enum CopyFormat { CopyText = 0, CopyCSV = 1, CopyBinary = 2 };

struct CopyOptions {
    int Format = CopyText;
    QString Encoding;
    QString Delimiter;
    QString Null;
    bool Oids = false;
    bool Header = false;
    QString Quote;
    QString Escape;
    bool ForceQuote = false;        // unload: FORCE QUOTE *
    bool ForceNotNull = false;      // load: FORCE NOT NULL over NotNullColumns
    QStringList NotNullColumns;
};

// The option lines in statement order; a blank text leaves its option out.
// `dbVer` is the session's version number (ENCODING from 9.1);
// `serverVersion` the server's (no OIDS from 12, where tables have none).
// `query`: an unload of a query, which has no OIDs.
QStringList copyOptionLines(const CopyOptions &o, bool unload, bool query, int dbVer, int serverVersion);

// COPY "schema"."table"[(columns)] TO STDOUT + options.
QStringList copyTableToStatement(const ObjectRef &table, const QStringList &columns, const QStringList &options);
// COPY (SELECT * FROM "schema"."table") TO STDOUT + options (the chosen
// columns in place of "*"): the rows of a partitioned table, which COPY
// reads only through a query; what arrives is what the table form would
// write of a table with those rows.
QStringList copySelectToStatement(const ObjectRef &table, const QStringList &columns, const QStringList &options);
// COPY (query) TO STDOUT + options.
QStringList copyQueryToStatement(const QStringList &query, const QStringList &options);
// COPY "schema"."table"[(columns)] FROM STDIN + options.
QStringList copyTableFromStatement(const ObjectRef &table, const QStringList &columns, const QStringList &options);

// The lines of a typed query as they go inside "COPY (" ... ")": its final
// statement terminator taken out, if it has one (the last ";" that stands in
// code, with only blanks and comments after it; a ";" inside a literal or a
// comment is the query's own), and blank lines at the end left out.
QStringList copyQueryLines(const QString &text, bool standardConformingStrings);

// --- backup ------------------------------------------------------------------

// The schemas and tables a backup is offered for: the server's own pg_*
// schemas left out, pg_catalog kept; in name order (nspname; schemaname,
// tablename).
QString backupSchemasSQL();
QString backupTablesSQL();

// --- object comparison -------------------------------------------------------

// One kind the comparison lists: its code, the word its rows carry
// (ObjTyp) and its place in the order of the list (OrdNo).
struct CompareKind {
    ObjectKind::Code code;
    QString word;
    int order = 0;
};
// The objects of the kinds, of schema :SCHEMA or (with `allSchemas`) of
// every schema of the user's, one row each: ObjTyp, ObjNm, SchNm, OrdNo,
// Param (a function's argument types, a type's typtype), Rtn, OIDNo, TblNm;
// by order, name and schema. Domains are listed with the types.
QString compareObjectListSQL(const QVector<CompareKind> &kinds, bool allSchemas);

// The privileges of routines (by oid) and types (by schema and name), each
// as its grant lines ("grantee PRIVILEGE[ WITH GRANT OPTION]", PUBLIC for
// everyone) sorted and joined by line breaks; an object whose access list
// was never set counts with its owner's implied privileges.
struct ComparisonAcls {
    QHash<quint32, QString> routines;
    QHash<QString, QString> types;   // schema \x01 name
};
ComparisonAcls loadComparisonAcls(pg::Connection &conn, const QVector<quint32> &routines,
                                  const QVector<ObjectRef> &types);

} // namespace ddl
