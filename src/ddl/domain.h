#pragma once
// A domain as CREATE DOMAIN rebuilds it from the catalogs: its base type
// with the modifier, an explicit collation, the default, NOT NULL, each
// CHECK by its name, and the comment.

#include "objectref.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

struct DomainCheck {
    QString name;
    QString definition;   // pg_get_constraintdef: "CHECK (...)" [NOT VALID]
};

struct DomainDef {
    bool found = false;
    QString schema;
    QString name;
    QString baseType;      // format_type with the modifier
    QString collation;     // qualified, quoted; empty when the base type's own
    QString defaultValue;  // the expression; empty for none
    bool notNull = false;
    QVector<DomainCheck> checks;   // by name
    QString comment;
};

// Reads domains by schema and name, in the order asked (found false for a
// missing one or a type that is no domain).
QVector<DomainDef> loadDomainDefs(pg::Connection &conn, const QVector<ObjectRef> &domains);

// CREATE DOMAIN (one clause a line, then ";") and COMMENT ON DOMAIN.
// `prefix` is "" or the quoted schema and ".".
QStringList domainCreateSQL(const DomainDef &def, const QString &prefix);

} // namespace ddl
