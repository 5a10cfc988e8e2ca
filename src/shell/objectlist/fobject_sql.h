#pragma once
// Catalog queries of the object list: the list of one object kind in its
// detailed or short layout and the list of every kind at once. Lists that
// hold functions also return, in the same statement, the types their
// arguments name (ArgumentTypeRow), which turn argument type OIDs into names.
//
// The builders only make text; the object list window runs it on its
// session. Schema and name filters come in as finished conditions (built by
// ObjectSchemaCondition and ObjectFindPattern) so that every value that came
// from the user or from the catalog reaches the server quoted.

#include <QString>
#include <QStringList>

namespace objlist {

// The nine kinds the object list shows, in the order of their codes.
const QStringList &ObjectKindNames();

// The schema condition of a refill: "= '<schema>'" for a schema node,
// "LIKE '%'" for every schema, "IN ('a','b',...)" for the configured list
// (schemaText "%", disp 2, list not empty). "pg_temp" and "pg_toast_temp"
// stand for every schema with that prefix (a LIKE pattern).
QString ObjectSchemaCondition(const QString &schemaText, int disp, const QStringList &configured);

// The LIKE pattern of a find text: "%" for no text. A text with "%" is used
// as typed; any other text is taken literally ("_" and "\" escaped) and,
// with findAuto, wrapped in "%...%". The text is trimmed.
QString ObjectFindPattern(const QString &findText, bool findAuto);

// `text` with the LIKE wildcards "_", "%" and the escape "\" escaped.
QString LikeEscape(const QString &text);

// The statement of one kind (a name of ObjectKindNames). detailed: the
// detailed layout (otherwise the short one). The detailed TABLE and INDEX
// statements carry the parameter :DBNAME (the session's database name).
// dbVer is the session's server version number.
QString ObjectKindSQL(const QString &kind, bool detailed, const QString &schemaCondition,
                      const QString &findPattern, int dbVer);

// Every kind in one UNION ALL, one statement a line, in the order TABLE,
// INDEX, VIEW, FUNCTION, TYPE, TRIGGER, RULE, SEQUENCE, CONSTRAINT, then the
// argument type rows.
QString ObjectAllKindsSQL(const QString &schemaCondition, const QString &findPattern, int dbVer);

// Whether ObjectKindSQL(kind, detailed, ...) needs :DBNAME bound.
bool ObjectSQLNeedsDBName(const QString &kind, bool detailed);

// The first field of the rows that carry a type of the listed functions'
// arguments rather than an object: field 1 its name, 2 its schema, 3 its
// OID. They come with every list that holds functions (the FUNCTION lists
// and the list of every kind), one row per type that an argument names.
extern const QLatin1String ArgumentTypeRow;

// The statement that reads the six values of one sequence (last value,
// minimum, maximum, increment, "YES"/"NO" cycle, cache). Servers from 10 on
// keep these in the catalog rather than in the sequence relation; there the
// statement takes :SCHEMA and :NAME, before 10 the names are quoted into the
// text and it takes none.
QString SequenceValuesSQL(const QString &schema, const QString &name, int serverVersionNum);
bool SequenceValuesSQLHasParams(int serverVersionNum);

} // namespace objlist
