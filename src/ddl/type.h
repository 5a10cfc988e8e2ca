#pragma once
// A user-defined type (composite, enum, range, base or shell; a multirange
// is read so it can be shown, but its range makes it) as the source window
// and the script output rebuild it as CREATE TYPE from the catalogs.
//
// Names are quoted in the `nameCase` each function is given.

#include "ddl/objectref.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

struct TypeAttribute {
    QString name;
    QString type;        // format_type with the modifier
    QString collation;   // qualified, quoted; empty for the type's own
    QString comment;
};

struct BaseTypeParts {
    QString input, output, receive, send, typmodIn, typmodOut, analyze;   // regproc texts, "" for none
    int length = -1;          // -1 variable, -2 C string
    bool byValue = false;
    QChar align = QLatin1Char('i');
    QChar storage = QLatin1Char('p');
    QString category;
    bool preferred = false;
    QString defaultValue;
    bool hasDefault = false;
    QString element;          // format_type of typelem, "" for none
    QString delimiter = QStringLiteral(",");
    bool collatable = false;
};

struct RangeParts {
    QString subtype;          // format_type
    QString opclass;          // qualified, quoted; empty when the subtype's default
    QString collation;        // qualified, quoted; empty for none or the subtype's own
    QString canonical;        // regproc texts
    QString subtypeDiff;
    QString multirange;       // qualified, quoted multirange type name (14 and later)
};

struct DomainCheck {
    QString name;
    QString definition;     // pg_get_constraintdef: CHECK (...), with NOT VALID when not validated
    bool validated = true;
    QString comment;
};

struct DomainParts {
    QString baseType;       // format_type with the modifier
    QString collation;      // qualified, quoted; empty for the base type's own
    QString defaultExpr;    // empty: none
    bool notNull = false;
    QVector<DomainCheck> checks;   // by name
};

struct TypeDef {
    bool found = false;
    quint32 oid = 0;   // 0: not read from the catalog
    QString schema;
    QString name;
    QChar kind = QLatin1Char('c');   // typtype: c, e, r, b, p, m, d
    QString comment;
    QString owner;
    QString currentUser;
    bool aclDefault = true;
    bool publicUsage = true;
    QVector<TypeAttribute> attributes;   // composite
    QStringList labels;                  // enum, in sort order
    RangeParts range;
    BaseTypeParts base;
    DomainParts domain;
    QString rangeOfMultirange;           // for a multirange: its range, qualified
};

// Reads types by schema and name, in the order asked (found false for a
// missing one or for a type of a kind not edited here: arrays, the row
// types of tables).
QVector<TypeDef> loadTypeDefs(pg::Connection &conn, const QVector<ObjectRef> &types);
TypeDef loadTypeDef(pg::Connection &conn, const QString &schema, const QString &name);

// Whether schema.name is a shell type (made by CREATE TYPE name alone, not
// yet defined): it takes no privileges.
bool isShellType(pg::Connection &conn, const QString &schema, const QString &name);

struct TypeScriptOptions {
    QString prefix;            // "" or the quoted schema and "."
    bool privileges = false;   // the owner and the revoke of PUBLIC's default USAGE
};

// CREATE TYPE (one clause a line, then ";"), COMMENT ON TYPE and COMMENT ON
// COLUMN for the attributes' comments (a domain: CREATE DOMAIN with its
// collation, default, NOT NULL and checks, a check not validated added
// after it, and its checks' comments); with privileges ALTER TYPE OWNER TO
// for another owner and the REVOKE of PUBLIC's USAGE when the access list
// left it out. A multirange gives a comment line only: its range makes it.
QStringList typeCreateSQL(const TypeDef &def, const TypeScriptOptions &options, sqltext::NameCase nameCase);
// COMMENT ON TYPE (or DOMAIN) of the type itself; empty without a comment.
QStringList typeCommentSQL(const TypeDef &def, const QString &prefix, sqltext::NameCase nameCase);
// ALTER TYPE OWNER TO for another owner than the reading role and the REVOKE
// of PUBLIC's USAGE when the access list left it out: what a type made
// again by its own role needs to stand as it stood.
QStringList typeOwnerSQL(const TypeDef &def, const QString &prefix, sqltext::NameCase nameCase);
// What a type made again from a text (its DROP, then the text's CREATE)
// needs to stand as `before` stood, `before` being the type as the server
// held it just before the DROP and `after` the type the text made, read in
// the same transaction: the comment of the type, of each attribute and of
// each domain check that `after` has under the same name, where the text
// gave none of its own; then the owner and PUBLIC's usage (typeOwnerSQL).
QStringList typeKeepSQL(const TypeDef &before, const TypeDef &after, const QString &prefix, sqltext::NameCase nameCase);
// The CREATE TYPE statement alone, as lines (no ";").
QStringList typeCreateLines(const TypeDef &def, const QString &prefix, sqltext::NameCase nameCase);
QString typeDropSQL(const TypeDef &def, bool cascade, sqltext::NameCase nameCase);

} // namespace ddl
