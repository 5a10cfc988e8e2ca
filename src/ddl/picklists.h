#pragma once
// Names and small facts the definition windows read while the user fills
// them in: their pick lists and the defaults they show, read from the
// catalog as stored (never trimmed), names bound as parameters.

#include "ddl/objectref.h"
#include "platform/base/objectkind.h"
#include "sqltext/sqlquote.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

// Every table and partitioned table outside the server's own schemas, as
// "schema.name" quoted in the name case given, by schema and name.
QStringList qualifiedTableTexts(pg::Connection &conn, sqltext::NameCase nameCase);
// "TABLE" for a table (partitioned, foreign and TOAST tables too), "VIEW"
// for a view, empty for anything else or nothing of that name: what a
// trigger is made on.
QString triggerRelationKind(pg::Connection &conn, const ObjectRef &relation);
// The functions of a schema that return trigger, by name.
QStringList triggerFunctionNames(pg::Connection &conn, const QString &schema);
// The columns of a table's primary key, in column order.
QStringList primaryKeyColumnNames(pg::Connection &conn, const ObjectRef &table);
// The live columns of a relation with their type texts (format_type), in
// column order: of an index for Index, otherwise of a table, view,
// materialized, partitioned or foreign table.
QVector<QPair<QString, QString>> columnTypes(pg::Connection &conn, ObjectKind::Code code, const ObjectRef &relation);
// Every role, by name.
QStringList roleNames(pg::Connection &conn);
// The tablespace of the connected database; empty when none is read.
QString databaseTablespace(pg::Connection &conn);

} // namespace ddl
