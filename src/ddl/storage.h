#pragma once
// Storage settings of a table (and the tablespace of an index or a
// constraint's index): persistence, tablespace, parent tables and the
// autovacuum storage parameters of the table and of its TOAST table, read
// from the catalogs and written as CREATE clauses or ALTER statements.
//
// Storage parameters keep the text the server stores ("2.5" stays 2.5, "on"
// stays on), so nothing is rounded or lost on the way back.
//
// Names are quoted in the `nameCase` each function is given (a loader's
// too: the parents it reads are kept quoted).

#include "ddl/objectref.h"
#include "sqltext/sqlquote.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

// The autovacuum parameters in the order they are read, shown and written.
// The option name is the server's (lower case); DDL writes the upper-case
// keyword, with "TOAST." in front for the TOAST table.
struct VacuumParam {
    const char *option;   // "autovacuum_vacuum_threshold"
    const char *keyword;  // "AUTOVACUUM_VACUUM_THRESHOLD"
    bool isBool;
    bool isReal;
};
const QVector<VacuumParam> &vacuumParams();

// Whether a stored boolean option text means true ("on", "true", "yes", "1",
// any case and any unambiguous prefix the server accepts).
bool reloptionIsTrue(const QString &value);

using RelOptions = QMap<QString, QString>;   // option name -> stored text

// What a new temporary table does with itself at the end of each
// transaction. The catalog does not keep it: a loaded table has None.
enum class OnCommit {
    None,           // no clause (the server keeps the rows)
    DeleteRows,     // ON COMMIT DELETE ROWS
    PreserveRows,   // ON COMMIT PRESERVE ROWS
    Drop,           // ON COMMIT DROP
};

struct StorageDef {
    bool found = false;
    quint32 oid = 0;
    QChar relkind = QLatin1Char('r');
    QChar persistence = QLatin1Char('p');    // p permanent, u unlogged, t temporary
    bool hasToast = false;
    QString tablespace;                      // empty: the database default
    QStringList parents;                     // "schema"."name", in inheritance order
    RelOptions options;                      // of the table
    RelOptions toastOptions;                 // of its TOAST table (names without "toast.")
    OnCommit onCommit = OnCommit::None;      // a new temporary table's
    bool withOids = false;                   // rows carry OIDs (WITH OIDS; servers before 12)

    // The autovacuum options only.
    RelOptions vacuumOptions() const;
    RelOptions toastVacuumOptions() const;
};

// Reads the storage of a relation by its oid (indexes too: only tablespace
// and options). Parents are read by the child's oid; a partition lists no
// parents (it is attached, not inherited). Not found: found is false.
StorageDef loadStorageDef(pg::Connection &conn, quint32 oid, sqltext::NameCase nameCase);
// The same for many relations in a fixed number of statements, in the order
// asked (found false for an oid that is no relation).
QVector<StorageDef> loadStorageDefs(pg::Connection &conn, const QVector<quint32> &oids, sqltext::NameCase nameCase);
// The oid of schema.name among relations; 0 when there is none.
quint32 relationOid(pg::Connection &conn, const QString &schema, const QString &name);

// A stored number written with an exponent ("1e-3") as plain decimals
// ("0.001"), for entry fields that take digits and a point only; any other
// text as it is.
QString plainNumberText(const QString &value);

struct CreateClauseParts {
    bool inherits = true;     // INHERITS (...) from def.parents
    bool with = true;         // WITH (...) of the storage options (OIDS always)
    bool tablespace = true;   // TABLESPACE ...
};
// The clauses after the column list of CREATE TABLE, one clause per line
// (WITH blocks over several lines): INHERITS, WITH (OIDS first where the
// rows carry them), TABLESPACE, and ON COMMIT for a new temporary table.
QStringList createClauses(const StorageDef &def, sqltext::NameCase nameCase, const CreateClauseParts &parts = {});
// "INHERITS (a, b)" of the parents as given (quoted already); empty for none.
QString inheritsClause(const QStringList &parents);
// "ON COMMIT ..." of the choice; empty for None.
QString onCommitClause(OnCommit onCommit);

// ALTER TABLE ... SET (...) for options that are new or changed and
// ALTER TABLE ... RESET (...) for options that are gone, each followed by a
// ";" line. `table` is the quoted, qualified table name.
QStringList alterVacuumStatements(const QString &table, const StorageDef &before, const StorageDef &after);

// One row of the parent list as the user edited it: `tag` is the position
// (1-based) of the loaded parent the row showed, 0 for a row the user added.
struct ParentRow {
    int tag = 0;
    QString text;
    bool changed = false;
};
// INHERIT / NO INHERIT statements: added rows first, then replaced parents
// (every NO INHERIT before the INHERITs), then parents whose row is gone or
// empty. `loaded` holds the parents as loaded, quoted.
QStringList alterParentStatements(const QString &table, const QVector<ParentRow> &rows,
                                  const QStringList &loaded);

// ALTER TABLE ... SET TABLESPACE (empty when unchanged; "pg_default" when the
// new tablespace is empty). Both names are taken whole, blanks included.
QStringList alterTablespaceStatements(const QString &table, const QString &before, const QString &after,
    sqltext::NameCase nameCase, const QString &kind = QStringLiteral("TABLE"));

} // namespace ddl
