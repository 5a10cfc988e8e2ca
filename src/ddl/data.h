#pragma once
// The catalog reads and statements of the data windows: what the grid needs
// to know of the one table a result comes from before it edits rows, the
// statements that write a posted record back, and the statements of the
// name table (owner, object name, type and script file of every object,
// kept in a table of the user's).

#include "platform/pg/pgrowstore.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

// --- the table behind an editable result -------------------------------------

struct EditableColumn {
    int attnum = 0;
    QString name;
    bool generated = false;        // a generated column (the server computes it)
    bool identityAlways = false;   // GENERATED ALWAYS AS IDENTITY
};

struct EditableTable {
    bool found = false;
    QString schema;
    QString name;
    bool plainTable = false;       // a table or partitioned table (not a view, foreign table, ...)
    QVector<EditableColumn> columns;   // the live columns
    QVector<int> primaryKey;       // column numbers in key order; empty without a key
};
// The relation of oid `table`: found is false when there is none.
EditableTable loadEditableTable(pg::Connection &conn, quint32 table);

// --- the write-back of a posted record -----------------------------------------
//
// One statement per post, every value bound as a parameter (:p1, :p2, ... in
// `params` order). The record is found by its primary key when the result
// holds it, otherwise by the old values of all its columns; an UPDATE also
// matches the old values of the columns it writes, so a change another
// session made meanwhile is found, never overwritten. Old values match
// exactly, to the byte, by the text the server sent them as: a
// case-insensitive collation, citext, the trailing blanks of a bpchar or
// numeric's 1.0 = 1.00 never make two different rows equal.

struct RowTarget {
    QString schema;                 // the table, as the catalog spells it
    QString table;
    QVector<QString> columns;       // per result column: its column name in the table
    QVector<int> keyColumns;        // result columns of the primary key (empty: compare all)
    QVector<bool> serverFilled;     // per result column: generated or identity ALWAYS
    // Without a key, rows the same in every column of the table cannot be
    // told apart and are interchangeable: when the result holds every column
    // of a plain table, one of them is taken (by its physical row address).
    bool pickOneOfEqual = false;
    sqltext::NameCase nameCase = sqltext::NameCase::Quoted;
};

struct RowStatement {
    QString sql;                    // empty when there is nothing to write
    QVector<pg::Value> params;
};

// The UPDATE from oldValues to newValues (the columns that changed, each
// table column once), returning the row's columns in result order.
RowStatement rowUpdateSQL(const RowTarget &target, const QVector<pg::Value> &oldValues,
                          const QVector<pg::Value> &newValues);
// The DELETE of the record as it was read (every column must still match).
RowStatement rowDeleteSQL(const RowTarget &target, const QVector<pg::Value> &oldValues);
// The INSERT of the columns `assigned` (the others get their defaults),
// returning the row's columns in result order.
RowStatement rowInsertSQL(const RowTarget &target, const QVector<pg::Value> &values, const QVector<bool> &assigned);
// "SELECT 1 ... LIMIT 1" over the rows the UPDATE (newValues given) or the
// DELETE (newValues empty) built from the same values would match: whether
// the record is still there as it was read.
RowStatement rowStillThereSQL(const RowTarget &target, const QVector<pg::Value> &oldValues,
                              const QVector<pg::Value> &newValues);
// The record's row as the table holds it now, found by its primary key
// alone (the result's columns, in result order). Empty without a key.
RowStatement rowReadByKeySQL(const RowTarget &target, const QVector<pg::Value> &oldValues);

// --- the name table ----------------------------------------------------------

// One row when a table or view :SCHEMA.:TBLNM exists.
QString nameTableLookupSQL();
// The name table's rows; `table` is its quoted, qualified name.
QString nameTableSelectSQL(const QString &table);
// Its rows of the schemas in :SCHEMAS (a text[] literal).
QString nameTableOfSchemasSQL(const QString &table);
// Makes the name table with its four columns.
QString nameTableCreateSQL(const QString &table);
// Fills it with a row per object of the kinds it lists: of every schema, or
// only of schema :SCHEMA (the statement's only parameter).
QString nameTableFillSQL(const QString &table, bool allSchemas);

// --- the where panel's query ------------------------------------------------

// One column's conditions as the user typed them into the where grid: each
// filled cell is an SQL expression of the user's, put beside the column as
// it stands (= <eq>, <> <ne>, BETWEEN <from> AND <to> or >= / <=, LIKE <like>).
struct ColumnFilter {
    QString column;                // as the catalog spells it
    QString eq, ne, from, to, like;
};
// A sort key: the column and whether it sorts descending.
struct SortColumn {
    QString column;
    bool descending = false;
};
// SELECT <fields, or *> FROM "schema"."name" with the filters ANDed, then the
// user's free condition (ANDed, as typed) and the sort order. The fields and
// the relation are quoted in full; the filters' and sort's columns in
// `nameCase`.
QString filteredSelectSQL(const QStringList &fields, const QString &schema, const QString &name,
                          const QVector<ColumnFilter> &filters, const QString &freeCondition,
                          const QVector<SortColumn> &order, sqltext::NameCase nameCase);

} // namespace ddl
