#pragma once
// The statements of the object list's row commands and of the small
// commands the definition windows run on one object: drop, rename and
// rebuild of one object by its kind, the paste's checks and row copy, the
// sequence's current and next value, the role switch around a revoke.
// Every name is quoted in the name case given; names read from the catalog
// are bound as parameters.

#include "ddl/function.h"
#include "ddl/objectref.h"
#include "ddl/table.h"
#include "platform/base/objectkind.h"
#include "sqltext/sqlquote.h"

#include <QChar>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

// What the catalog says of one object beyond its name: the relation's
// relkind for tables and views ('r', 'p', 'f', 'v', 'm', ...), the routine
// itself (a routine is known by its oid alone: its schema, name, kind and
// argument types as the catalog holds them for that oid), and for a
// constraint of a domain its domain and the domain's schema. domains counts
// the domains of the schema holding a constraint of that name (more than
// one: it is not known which one is meant).
struct ObjectForm {
    QChar relkind;
    RoutineArgumentTypes routine;
    QString domainSchema;
    QString domain;
    int domains = 0;
};

// Reads the form of one object: relkind for Table and View, the routine of
// a Function by its oid, and the domain for a Constraint given without a
// table (ref.table empty). Other kinds read nothing.
ObjectForm readObjectForm(pg::Connection &conn, ObjectKind::Code code, const TableObjectRef &ref, quint32 oid = 0);

// The DROP statement of one object: ref.table is the table of a trigger,
// rule or table constraint; a routine is the one form.routine holds, named
// by its own schema, name and argument types (ref is not read for it).
// CASCADE goes with tables, routines and types when asked. Empty for a kind
// that is not dropped this way, and for a routine form.routine did not find.
QString objectDropSQL(ObjectKind::Code code, const TableObjectRef &ref, const ObjectForm &form, bool cascade,
                      sqltext::NameCase nameCase);
// The statement that renames one object to newName (the name itself, not
// quoted); empty for a kind that is not renamed this way, and for a routine
// form.routine did not find.
QString objectRenameSQL(ObjectKind::Code code, const TableObjectRef &ref, const ObjectForm &form,
                        const QString &newName, sqltext::NameCase nameCase);
// REINDEX of one index.
QString reindexSQL(const ObjectRef &index, sqltext::NameCase nameCase);

// ---- paste ----------------------------------------------------------------------------------

// Whether `ref.name` is taken for a new object of the kind: a relation of
// that name in ref.schema (Table, View and Sequence share one name space),
// a trigger or rule of that name on ref.table of ref.schema. False for the
// other kinds.
bool objectNameTaken(pg::Connection &conn, ObjectKind::Code code, const TableObjectRef &ref);
// The first line of an object made under `target` when the script's own
// first line names no object: "CREATE RULE name AS " for a rule, otherwise
// "CREATE " kindName " schema.name".
QString pasteHeadSQL(ObjectKind::Code code, const QString &kindName, const ObjectRef &target,
                     sqltext::NameCase nameCase);
// The name and the server's definition of each index of a table, by name.
QVector<QPair<QString, QString>> tableIndexDefinitions(pg::Connection &conn, const ObjectRef &table);
// The statements (each followed by a ";" line) that copy the own rows of
// `from` (not its children's or partitions') into its copy `to`: the columns named, generated ones left out,
// an identity that always makes its own value given the original's with
// OVERRIDING SYSTEM VALUE, then each identity sequence of the copy set to
// where the original's stands when the script runs (and each serial's
// sequence, where the copy has one of its own). With `positions`, those
// settings go there instead, for a script that adds what the rows could
// break in between. The rows are read whole (wholeRowsStatements: `conn`
// is the session that runs the statements), so a table whose policies
// hide rows from the role is refused rather than copied in part.
QStringList copyRowsSQL(pg::Connection &conn, const ObjectRef &from, const ObjectRef &to,
                        sqltext::NameCase nameCase, QStringList *positions = nullptr);
// The names of the sequences a copy of `table` made as `copy` makes of its
// own for the columns whose default draws on the sequence they own (a
// serial's): each named as the server names a serial's sequence, with the
// number it adds where a relation of copy.schema has the name already
// (pairs of the column's name and the sequence's, for tableCopyDef).
QVector<QPair<QString, QString>> copySequenceNames(pg::Connection &conn, const TableDef &table, const ObjectRef &copy);

// ---- the header of a text that creates an object ------------------------------------------

// The objects the text's CREATE OR REPLACE statements of one of `kinds`
// name (sqltext::namedForReplace), a temporary one left out, each by its
// schema (an unqualified one in the schema the session makes objects in, as
// its search path says now) and name.
QVector<ObjectRef> namedForReplace(pg::Connection &conn, const QString &text, const QStringList &kinds);
// The same for every CREATE statement of one of `kinds`, with OR REPLACE or
// without (sqltext::namedByCreate).
QVector<ObjectRef> namedByCreate(pg::Connection &conn, const QString &text, const QStringList &kinds);

// ---- views ----------------------------------------------------------------------------------

// The text a new view's editor starts with, the names as the user typed
// them (a name already in double quotes is kept as it is).
QString newViewText(const ObjectRef &view, sqltext::NameCase nameCase);

// ---- sequences ------------------------------------------------------------------------------

// currval of a sequence in this session; throws when the session has not
// advanced it. Empty when no row came.
QString sequenceCurrentValue(pg::Connection &conn, const ObjectRef &sequence, sqltext::NameCase nameCase);
// Advances a sequence by one (nextval).
void advanceSequence(pg::Connection &conn, const ObjectRef &sequence, sqltext::NameCase nameCase);
// The setval statement as the preview shows setSequenceValue's work.
QString sequenceValueText(const ObjectRef &sequence, const QString &value, sqltext::NameCase nameCase);

// ---- privileges -----------------------------------------------------------------------------

// A plain REVOKE of one privilege from a grantee ("public" for PUBLIC),
// with CASCADE when asked, without a ";" line.
QString revokeSQL(const QString &keyword, const QString &objectText, const QString &grantee, bool cascade,
                  sqltext::NameCase nameCase);

} // namespace ddl
