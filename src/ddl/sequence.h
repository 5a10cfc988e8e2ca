#pragma once
// A sequence as its definition window edits it: the values read from
// pg_sequences (64-bit throughout), the column that owns it, and the CREATE,
// ALTER and DROP statements built from two such values.
//
// The values are kept as the texts the window shows, because an empty entry
// means "not given" (the server's default) and must not turn into 0.
//
// Names are quoted in the `nameCase` each function is given.

#include "ddl/objectref.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

struct SequenceDef {
    bool found = false;
    QString schema;
    QString name;
    QString dataType = QStringLiteral("bigint");   // bigint, integer or smallint
    QString start = QStringLiteral("1");
    QString lastValue = QStringLiteral("1");       // the last value handed out, else the start
    bool isCalled = false;                          // nextval has handed out lastValue
    QString increment = QStringLiteral("1");
    QString minValue = QStringLiteral("1");
    QString maxValue = QStringLiteral("9223372036854775807");
    bool noMin = true;                              // the default minimum for the direction
    bool noMax = true;                              // the default maximum for the direction
    bool cycle = false;
    QString cache = QStringLiteral("1");
    QString ownedTable;                             // both empty: owned by no column
    QString ownedColumn;

    bool owned() const { return !ownedTable.isEmpty() && !ownedColumn.isEmpty(); }
};

// Whether min / max are what NO MINVALUE / NO MAXVALUE give for the data
// type and the direction of the increment.
bool isDefaultMin(const QString &dataType, const QString &increment, const QString &minValue);
bool isDefaultMax(const QString &dataType, const QString &increment, const QString &maxValue);

// Reads a sequence by schema and name; found is false when there is none.
SequenceDef loadSequenceDef(
    pg::Connection &conn, const QString &schema, const QString &name, sqltext::NameCase nameCase);
// Reads many sequences at once (one statement whatever their number; before
// 10 a second one reads the values from the sequences themselves), in the
// order asked (found false for a missing one); loadSequenceDef is its
// one-sequence case.
QVector<SequenceDef> loadSequenceDefs(
    pg::Connection &conn, const QVector<ObjectRef> &sequences, sqltext::NameCase nameCase);

// A sequence a column depends on, in the schemas asked: an identity
// column's (its table's CREATE TABLE makes it) or one a column owns (a
// serial's, OWNED BY). `table` is the owning table, in the sequence's schema;
// `quotedName` the sequence's name as the server quotes it, schema included.
struct ColumnSequence {
    QString schema;
    QString name;
    bool identity = false;
    QString table;
    QString quotedName;
};
// One statement for all the schemas.
QVector<ColumnSequence> loadColumnSequences(pg::Connection &conn, const QStringList &schemas);

// CREATE SEQUENCE, one clause per line, then ";". `prefix` is the schema
// prefix of the name ("" or the quoted schema and "."). START is the start
// value; a sequence that has handed out values gets a setval statement after
// it, so that a copy goes on where the original stands.
QStringList sequenceCreateSQL(const SequenceDef &def, const QString &prefix, sqltext::NameCase nameCase);
// The script of a sequence that goes into one file with the script of the
// table owning it, in either order: the table's script makes the sequence
// (bare, IF NOT EXISTS) for its column default and gives it its owner; this
// one makes it if it is not there yet and then sets every value with ALTER
// SEQUENCE (RESTART at the start, then the setval of a used one). No OWNED BY.
QStringList sequenceScriptBesideOwner(const SequenceDef &def, const QString &prefix, sqltext::NameCase nameCase);
// ALTER SEQUENCE with a clause for each value that differs, then ";"; empty
// when nothing differs. The last value is not among them: it is set with
// setval by the caller (see setSequenceValue).
QStringList sequenceAlterSQL(const SequenceDef &before, const SequenceDef &after, sqltext::NameCase nameCase);
QStringList sequenceDropSQL(const SequenceDef &def, sqltext::NameCase nameCase);
// DROP SEQUENCE [IF EXISTS] <sequence> [CASCADE]: `sequence` as the statement
// names it.
QString sequenceDropStatement(const QString &sequence, bool cascade = false, bool ifExists = false);

// Where a sequence stands, read one way for every writer that carries it
// (a table's rows, a paste, a re-creation). How far the role logged on may
// read it: its own row (SELECT), only what pg_sequences shows (USAGE: where
// it stands once used), or not at all.
enum class SequenceRead { Whole, Shown, None };
// The read of each sequence (named as a statement writes it, quoted and
// qualified) for the role logged on, in one statement.
QVector<SequenceRead> sequenceReads(pg::Connection &conn, const QStringList &sequences);
// A SELECT of at most one row (col, last_value, is_called), `label` in col,
// telling where `sequence` stands as `read` may see it: no row while it
// stands at its start unused (Whole) or was never used (Shown). Empty for
// None. Run now, or inside a script to read it when the script runs.
QString sequencePositionSQL(const QString &label, const QString &sequence, SequenceRead read);

// Sets the last value (the next nextval gives value + increment), the
// sequence named by a bound parameter.
void setSequenceValue(
    pg::Connection &conn, const QString &schema, const QString &name, const QString &value, sqltext::NameCase nameCase);

} // namespace ddl
