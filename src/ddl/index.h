#pragma once
// An index as the catalog holds it, read into a plain value, and the DDL
// that makes it, changes it and drops it.
//
// Every key element keeps what the server wrote for it beyond the column
// (collation, operator class, sort order, NULLS placement), so an index that
// is made again is the index it was: access method, INCLUDE columns, the
// partial-index predicate and storage parameters included.
//
// Names are quoted in the `nameCase` each function is given.

#include "ddl/objectref.h"
#include "sqltext/sqlquote.h"
#include "ddl/storage.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

struct IndexKey {
    QString column;    // a table column (as stored); empty for an expression
    QString text;      // column: what follows the name ("jsonb_path_ops DESC");
                       // expression: the whole element as SQL ("lower(b) DESC")
    bool operator==(const IndexKey &o) const { return column == o.column && text == o.text; }
    bool operator!=(const IndexKey &o) const { return !(*this == o); }
    // The element as it goes into CREATE INDEX, the column quoted in `nameCase`.
    QString sql(sqltext::NameCase nameCase) const;
};

struct IndexDef {
    bool found = false;
    quint32 oid = 0;
    QString schema;          // of the index and of its table
    QString name;
    QString table;
    QChar tableKind = QLatin1Char('r');   // the table's relkind ('t': a TOAST table)
    QString method = QStringLiteral("btree");
    bool unique = false;
    bool nullsNotDistinct = false;
    bool expression = false; // some key is an expression (shown as text)
    QVector<IndexKey> keys;
    QStringList include;     // INCLUDE columns, as stored
    QString predicate;       // partial index: the WHERE condition
    QString tablespace;      // empty: the database default
    RelOptions options;      // storage parameters as stored
    QString comment;         // COMMENT ON the object; empty for none
    bool clustered = false;  // the table is clustered on it (CLUSTER ON)
    QString definition;      // pg_get_indexdef's text, as the server writes it
    QString columnList;      // "a, lower(b)": its columns and expressions, INCLUDE columns too
};

struct IndexScriptOptions {
    QString tablePrefix;     // quoted schema and "." before the table, or empty
    bool tablespace = true;  // write TABLESPACE when one is set
};

// Reads schema.name (an index or a partitioned index); found false when the
// catalog has none.
IndexDef loadIndexDef(pg::Connection &conn, const QString &schema, const QString &name);
// The same for many indexes in a fixed number of statements, in the order
// asked (found false for a name that is no index).
QVector<IndexDef> loadIndexDefs(pg::Connection &conn, const QVector<ObjectRef> &indexes);
// One index on a table, as a list of a table's indexes shows it.
struct TableIndexItem {
    QString schema;
    QString name;
    bool unique = false;
    bool expression = false;   // some key is an expression
    QString indexdef;          // pg_get_indexdef's text
    QStringList indexColumns;  // an expression index: the index's own columns, in order
};
// The indexes on the table (or partitioned table) schema.table in name
// order, in one statement; false when the catalog holds no such table.
bool loadTableIndexItems(pg::Connection &conn, const QString &schema, const QString &table,
                         QVector<TableIndexItem> &items);
// The index access methods of the server, in name order.
QStringList indexMethods(pg::Connection &conn);

// Splits the key list of pg_get_indexdef's text into its elements.
QStringList indexDefElements(const QString &indexdef);

QStringList createIndexSQL(const IndexDef &def, const IndexScriptOptions &opts, sqltext::NameCase nameCase);
QStringList dropIndexSQL(const IndexDef &def, sqltext::NameCase nameCase);
// DROP INDEX [IF EXISTS] <index> [CASCADE]: `index` as the statement names it.
QString indexDropStatement(const QString &index, bool cascade = false, bool ifExists = false);
// True when new differs from old in something ALTER INDEX cannot change.
bool indexNeedsRecreate(const IndexDef &oldDef, const IndexDef &newDef);
// ALTER INDEX statements for a rename, a new tablespace and changed storage
// parameters; empty when nothing of that changed.
QStringList alterIndexSQL(const IndexDef &oldDef, const IndexDef &newDef, sqltext::NameCase nameCase);

} // namespace ddl
