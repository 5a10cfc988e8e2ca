#pragma once
// What the test-data generator reads of the catalog: the columns of a table
// or view with their types, lengths, NOT NULL flags and defaults, and its
// keys (primary key, unique constraint, a single-column foreign key and the
// parent it references).

#include "datatools/datagen/datagen.h"

struct TDataGenTable {
    TColParamsList Columns;
    TDataGenKeys Keys;
    // The parent of a single-column foreign key (empty without one).
    QString ParentSchema;
    QString ParentTable;
};

// Reads the columns and keys; dropped columns are skipped, identity and
// generated columns are marked as the server's.
TDataGenTable LoadDataGenTable(pg::Connection *connection, const QString &schema, const QString &table);
// The column names of a table in column order (empty when there is none).
QStringList LoadColumnNames(pg::Connection *connection, const QString &schema, const QString &table);
// Whether the database's encoding is a Shift-JIS variant.
bool DatabaseIsSJIS(pg::Connection *connection);
