#pragma once
// A table constraint (primary key, unique, foreign key, check, exclusion)
// read into a plain value, and the ALTER TABLE statements that add and drop
// it. What the server keeps beyond the columns (MATCH, the referential
// actions, DEFERRABLE / INITIALLY DEFERRED, NOT VALID, NO INHERIT, INCLUDE
// columns, every exclusion element with its operator class, order and
// operator) is read and written back, so a constraint that is replaced is
// the same constraint.
//
// Names are quoted in the `nameCase` each function is given.

#include "ddl/objectref.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

struct ExcludeElement {
    QString column;       // a table column (as stored), or empty
    QString expression;   // an expression element (SQL text), when no column
    QString opclass;      // operator class (qualified when outside pg_catalog)
    QString order;        // "ASC", "DESC" or empty (the default)
    QString nulls;        // "FIRST", "LAST" or empty (the default)
    QString op;           // the exclusion operator
    // The element as it goes into EXCLUDE, the column quoted in `nameCase`.
    QString sql(sqltext::NameCase nameCase) const;
};

struct ConstraintDef {
    bool found = false;
    quint32 oid = 0;
    QString schema;             // of the table (and the constraint)
    QString table;
    QString name;
    QChar kind = QLatin1Char('p');   // p, u, f, c, x as in pg_constraint.contype
    // primary key and unique
    QStringList columns;
    QStringList include;
    // check
    QString check;
    bool noInherit = false;
    // foreign key
    QString refSchema;
    QString refTable;
    QString refIndex;           // the referenced table's index (fills the key grid)
    QStringList fkColumns;
    QStringList refColumns;
    QChar onUpdate = QLatin1Char('a');
    QChar onDelete = QLatin1Char('a');
    QChar match = QLatin1Char('s');  // s simple, f full, p partial
    // exclusion
    QString method = QStringLiteral("gist");
    QVector<ExcludeElement> elements;
    QString predicate;
    // every kind
    bool deferrable = false;
    bool initiallyDeferred = false;
    bool notValid = false;
    QString tablespace;         // of the constraint's index (empty: default)
    QString comment;            // COMMENT ON the constraint; empty for none
};

struct ConstraintScriptOptions {
    QString tablePrefix;        // quoted schema and "." before the table, or empty
    bool usingIndex = false;    // write USING INDEX TABLESPACE for p, u and x
};

// The referential action of a catalog code ("a" -> "NO ACTION", ...).
QString referentialAction(QChar code);

// Reads constraint `name` of schema.table; found false when it is missing.
ConstraintDef loadConstraintDef(
    pg::Connection &conn, const QString &schema, const QString &table, const QString &name, sqltext::NameCase nameCase);
// The same for many constraints in a fixed number of statements, in the order
// asked (found false for one that is missing).
QVector<ConstraintDef> loadConstraintDefs(
    pg::Connection &conn, const QVector<TableObjectRef> &constraints, sqltext::NameCase nameCase);
// The primary key, unique and exclusion constraints of the schemas, by
// schema and name (the index behind such a constraint has its name), in one
// statement.
QVector<ObjectRef> loadKeyConstraintNames(pg::Connection &conn, const QStringList &schemas);
// The key columns of an index (in key order), e.g. a referenced unique index.
QStringList indexKeyColumns(pg::Connection &conn, const QString &schema, const QString &index);

QStringList createConstraintSQL(
    const ConstraintDef &def, const ConstraintScriptOptions &opts, sqltext::NameCase nameCase);
QStringList dropConstraintSQL(const ConstraintDef &def, sqltext::NameCase nameCase);
// ALTER TABLE <owner> DROP CONSTRAINT <name>, or ALTER DOMAIN for a domain's
// constraint: `owner` as the statement names it (quoted, qualified or not).
QString constraintDropStatement(
    const QString &owner, const QString &name, sqltext::NameCase nameCase, bool domain = false);

} // namespace ddl
