#pragma once
// The catalog reads and statements of the data windows: what the grid needs
// to know of the one table a result comes from before it edits rows, and the
// statements of the name table (owner, object name, type and script file of
// every object, kept in a table of the user's).

#include <QString>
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

// --- the name table ----------------------------------------------------------

// One row when a table or view :SCHEMA.:TBLNM exists.
QString nameTableLookupSQL();
// The name table's rows; `table` is its quoted, qualified name.
QString nameTableSelectSQL(const QString &table);
// Makes the name table with its four columns.
QString nameTableCreateSQL(const QString &table);
// Fills it with a row per object of the kinds it lists: of every schema, or
// only of schema :SCHEMA (the statement's only parameter).
QString nameTableFillSQL(const QString &table, bool allSchemas);

} // namespace ddl
