#pragma once
// Catalog reads of the object list and of the session that owns it: the list
// of one object kind in its detailed or short layout, the list of every kind
// at once, a sequence's values, and the session's lookups (server version,
// backend, schema tree, role and tablespace names, data types, an object's
// names, a function's OID, a script's file name from a name table).
//
// The builders only make text; the object list and its session run it. Schema
// and name filters come in as finished conditions (built by
// objectListSchemaCondition and objectListFindPattern) so that every value
// that came from the user or from the catalog reaches the server quoted.

#include "ddl/objectref.h"
#include "platform/base/objectkind.h"
#include "sqltext/sqlquote.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

namespace pg { class Connection; }

namespace ddl {

// ---- the object list ------------------------------------------------------

// The schema condition of a refill: "= '<schema>'" for one schema; for
// every schema (no schema given) "IS NOT NULL", or "IN ('a','b',...)" for
// the configured list (disp 2, list not empty). "pg_temp" and
// "pg_toast_temp" stand for every schema with that prefix (a LIKE pattern);
// any other name is that schema alone, "%" and "_" in it included.
QString objectListSchemaCondition(const std::optional<QString> &schema, int disp, const QStringList &configured);

// The LIKE pattern of a find text: "%" for no text. A text with "%" is used
// as typed; any other text is taken literally ("_" and "\" escaped) and,
// with findAuto, wrapped in "%...%". The text is trimmed.
QString objectListFindPattern(const QString &findText, bool findAuto);

// `text` with the LIKE wildcards "_", "%" and the escape "\" escaped.
QString likeEscape(const QString &text);

// The statement of one kind (table, index, view, function, type, trigger,
// sequence, constraint or rule; empty for any other). detailed: the detailed
// layout (otherwise the short one). The detailed table and index statements
// carry the parameter :DBNAME (the session's database name). serverVersion
// is the server's version number.
QString objectListSQL(ObjectKind::Code kind, bool detailed, const QString &schemaCondition,
                      const QString &findPattern, int serverVersion);

// Every kind in one statement, the rows of each kind after those of the kind
// before: table, index, view, function, type, trigger, rule, sequence,
// constraint, then the argument type rows. Sixteen columns a row.
QString objectListAllKindsSQL(const QString &schemaCondition, const QString &findPattern, int serverVersion);

// Whether objectListSQL(kind, detailed, ...) needs :DBNAME bound.
bool objectListNeedsDBName(ObjectKind::Code kind, bool detailed);

// The first field of the rows that carry a type of the listed functions'
// arguments rather than an object: field 1 its name, 2 its schema, 3 its
// OID, 5 "t" when the type is not pg_catalog's and pg_catalog has a type of
// the same name. They come with every list that holds functions (the
// function lists and the list of every kind), one row per type that an
// argument names. The function rows of a list come in the order of their
// names, schemas and argument types.
extern const QLatin1String ObjectListArgumentTypeRow;

// The statement that reads the six values of one sequence (last value,
// minimum, maximum, increment, "YES"/"NO" cycle, cache). Servers from 10 on
// keep these in the catalog rather than in the sequence relation; there the
// statement takes :SCHEMA and :NAME, before 10 the names are quoted into the
// text (in `nameCase`) and it takes none.
QString sequenceValuesSQL(const QString &schema, const QString &name, int serverVersion,
                          sqltext::NameCase nameCase);
bool sequenceValuesSQLHasParams(int serverVersion);

// ---- copied objects ------------------------------------------------------------

// The OID of an object the object list copies (a table, view, sequence,
// function, type, trigger or rule) in conn's database: the one ref names
// (ref.table: a trigger's or rule's table); with `oid` given, that object
// when ref still names it. 0 when there is none.
quint32 copiedObjectOid(pg::Connection &conn, ObjectKind::Code kind, const TableObjectRef &ref, quint32 oid = 0);

// ---- the session's lookups ------------------------------------------------

// One row, one column: the server's version text.
QString serverVersionSQL();
// One row, one column: the process id of the session's backend.
QString backendPidSQL();
// One row, one column: the schema the search path leads to.
QString currentSchemaSQL();
// The login roles' names, in name order.
QString loginRoleNamesSQL();
// The tablespaces' names, in name order.
QString tablespaceNamesSQL();
// The schemas' names without the system schemas (those whose names begin
// with "pg_"), pg_catalog kept; in name order.
QString userSchemaNamesSQL();
// The schemas of the object list's tree (every session's temporary schema
// one "pg_temp" and one "pg_toast_temp" node) in name order, with `more`
// columns (a select list text starting with ",") after the name.
QString schemaTreeSQL(const QString &more = QString());
// The schema tree with the version text as its second column; with
// setSchemaPath also a third column, not null when the schema :SCHEMA
// exists under exactly that name, which the statement then makes the search
// path (the server quotes the name as SET would store it).
QString logonSchemaTreeSQL(bool setSchemaPath);
// The names of the tables (or views, or functions) of the schema :SCHEMA,
// in name order; empty for any other kind.
QString objectNamesSQL(ObjectKind::Code kind);
// The type names the data type pick lists offer (one column).
QString dataTypeListSQL();
// OID, schema and name of the functions named :FNCNM in the schema :OWNER;
// mode 0 also asks for the OID :OID, mode 1 any overload (in the order of
// their argument types); empty for any other mode.
QString functionOidSQL(int mode);
// The script file name a name table holds for the object :OWNER /
// :OBJECT_NAME / :OBJECT_TYPE; `quotedTable` is the table's name as it goes
// into SQL (quoted, with its schema where one was given).
QString scriptNameSQL(const QString &quotedTable);

} // namespace ddl
