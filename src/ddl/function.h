#pragma once
// A stored routine (function, procedure, window function or aggregate) as
// the source window and the script output write it: the server's own
// CREATE text for a function or procedure, the catalog parts of an
// aggregate (the server has no CREATE text for those), the comment, the
// owner and what the access list needs beyond GRANT statements.
//
// Names are quoted in the `nameCase` each function is given.

#include "ddl/acl.h"
#include "ddl/objectref.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

struct AggregateParts {
    QChar kind = QLatin1Char('n');   // n normal, o ordered-set, h hypothetical-set
    QString transFn;                 // function names as regproc prints them
    QString transType;               // format_type
    int transSpace = 0;
    QString finalFn;
    bool finalExtra = false;
    QChar finalModify = QLatin1Char('r');   // r READ_ONLY, s SHAREABLE, w READ_WRITE
    QString combineFn;
    QString serialFn;
    QString deserialFn;
    QString initVal;
    bool hasInitVal = false;
    QString mTransFn;
    QString mInvTransFn;
    QString mTransType;
    int mTransSpace = 0;
    QString mFinalFn;
    bool mFinalExtra = false;
    QChar mFinalModify = QLatin1Char('r');
    QString mInitVal;
    bool hasMInitVal = false;
    QString sortOp;                  // OPERATOR(schema.op); empty without one
};

struct FunctionDef {
    bool found = false;
    quint32 oid = 0;   // 0: not read from the catalog
    QString schema;
    QString name;
    QChar kind = QLatin1Char('f');  // f function, p procedure, a aggregate, w window function
    QString headName;               // schema and name as the server's CREATE text writes them
    QString definition;             // pg_get_functiondef (not for aggregates)
    QString arguments;              // pg_get_function_arguments
    QString identityArguments;      // pg_get_function_identity_arguments
    QString parallel;               // proparallel: s, r, u
    QString comment;
    QString owner;
    QString currentUser;
    bool aclDefault = true;         // no explicit access list
    bool publicExecute = true;      // PUBLIC holds EXECUTE
    AggregateParts aggregate;
    bool madeByType = false;        // a range's constructor: its type makes it
};

// The word of the routine's kind in CREATE, DROP, COMMENT and GRANT:
// FUNCTION, PROCEDURE or AGGREGATE.
QString routineKeyword(const FunctionDef &def);
// The routine as COMMENT, DROP and ALTER address it: prefix + quoted name and
// the identity arguments in brackets ("(*)" for an aggregate of no arguments).
QString routineSignature(const FunctionDef &def, const QString &prefix, sqltext::NameCase nameCase);

// The type names of every argument of a routine (OUT ones included), in
// order, joined by "," ("" for none): the SQL expression over the pg_proc
// row named `procAlias`, for statements that list routines.
QString functionArgTypesExpr(const QString &procAlias);
// SQL expression: what tells a function's overloads apart when two schemas
// or databases are compared, every argument's type (OUT ones included) as
// itself: built-in types by name, the function's own schema's types by name
// marked as such, others with their schema.
QString functionArgKeyExpr(const QString &procAlias);
// The same with the schema before every type outside pg_catalog
// ("int4,s.t"), so that overloads whose types share a name read apart.
QString functionQualifiedArgTypesExpr(const QString &procAlias);
// The routine's kind letter ('f', 'a', 'w', 'p') over the pg_proc row `p`,
// on a server of `serverVersion`.
QString routineKindExpr(int serverVersion);
// The name of the routine in pg_proc oid column `column` ("" for none),
// with its schema where the search path does not find it.
QString regprocTextExpr(const QString &column);

// The type of every argument of a routine (OUT ones included, as
// functionArgTypesExpr lists them), in order, by its schema and name as the
// catalog holds them, and the key word each argument that is not an input
// one is written with in the routine's signature (`modes`, one per type:
// "" for an input argument, "OUT" for a result one, a column of RETURNS
// TABLE included, "INOUT", "VARIADIC"). Written so, the list names exactly
// this routine: the server leaves the result arguments out of a function's
// signature, and takes them in for a procedure's. `found` is false for a
// routine that is gone; `missing` is the position of the first argument
// whose type is gone (-1: none), `missingOid` that type's OID.
// `schema`, `name` and `kind` (as routineKindExpr gives it) are the
// routine's own.
struct RoutineArgumentTypes {
    bool found = false;
    QString schema;
    QString name;
    QChar kind;
    QVector<ObjectRef> types;
    QStringList modes;
    // per type: one outside pg_catalog whose name pg_catalog has too (a bare
    // name would read as pg_catalog's)
    QVector<bool> catalogHasName;
    int missing = -1;
    quint32 missingOid = 0;
    // A routine a statement can name: there, with every argument type there.
    bool known() const { return found && missing < 0; }
};
RoutineArgumentTypes routineArgumentTypes(pg::Connection &conn, quint32 oid);

// The argument list that names a routine in DROP, ALTER, COMMENT and GRANT
// whatever the search path: every argument of `types` with its mode word and
// its type's schema and name, each quoted in `nameCase`, joined by ",".
// A type of pg_catalog is written with its schema too: a type of the same
// name in a schema before it on the path would take its place otherwise.
QString routineArgumentList(const RoutineArgumentTypes &types, sqltext::NameCase nameCase);

// A routine known by its oid, as a statement names it: its own schema, name
// and kind, and routineArgumentList of its arguments. `found` is false for a
// routine that is gone, or one whose argument type is gone.
struct RoutineIdentity {
    bool found = false;
    QString schema;
    QString name;
    QChar kind = QLatin1Char('f');
    QString arguments;
};
// From the argument types read for it, or read now by its oid.
RoutineIdentity routineIdentity(const RoutineArgumentTypes &read, sqltext::NameCase nameCase);
RoutineIdentity routineIdentity(pg::Connection &conn, quint32 oid, sqltext::NameCase nameCase);
// The routine as the statement writers below take it (routineKeyword,
// routineSignature, functionDropSQL): named by its identity alone.
FunctionDef identityDef(const RoutineIdentity &identity);

// The routines that a text's CREATE [OR REPLACE] FUNCTION, PROCEDURE and
// AGGREGATE statements name (an unqualified name in the schema the session
// makes objects in), each with the version of its catalog row: read before
// the text runs, so that routinesRewritten tells afterwards which of them
// the run replaced and routinesMade which routines of those names it made.
struct RoutineVersions {
    QVector<ObjectRef> names;   // the schema and name of each CREATE
    QVector<quint32> oids;      // the routines of those names that exist
    QStringList versions;
};
RoutineVersions routinesNamedBy(pg::Connection &conn, const QString &text);
// Those of `before` other than `own` whose catalog row has been written
// since (inside the transaction that ran the text), as the server names them.
QStringList routinesRewritten(pg::Connection &conn, const RoutineVersions &before, quint32 own);
// The routines of the names in `before` that did not exist then (made by
// the text, inside the transaction that ran it), as the server names them.
QStringList routinesMade(pg::Connection &conn, const RoutineVersions &before);

// Reads routines by oid, in the order asked (found false for a missing one).
QVector<FunctionDef> loadFunctionDefs(pg::Connection &conn, const QVector<quint32> &oids);
FunctionDef loadFunctionDef(pg::Connection &conn, quint32 oid);
// Reads every routine of the given schema and name pairs (all overloads),
// for reading a script output's selection ahead.
QVector<FunctionDef> loadFunctionDefsByName(pg::Connection &conn, const QVector<ObjectRef> &names);

struct RoutineScriptOptions {
    QString prefix;            // "" or the quoted schema and "."
    bool privileges = false;   // the revokes of PUBLIC's default EXECUTE a GRANT list cannot express
};

// The CREATE statement (the server's text for a function or procedure, with
// the header's schema replaced by the prefix; CREATE AGGREGATE built from
// the catalog for an aggregate), COMMENT ON when there is a comment, and with
// privileges the REVOKE of PUBLIC's EXECUTE when the access list left it out.
// Every statement is followed by a ";" line.
QStringList functionCreateSQL(const FunctionDef &def, const RoutineScriptOptions &options, sqltext::NameCase nameCase);
// The CREATE statement alone, as lines. `orReplace`: an aggregate's as
// CREATE OR REPLACE AGGREGATE (servers 12 and later), so that compiling it
// again keeps what depends on it.
QStringList functionCreateLines(
    const FunctionDef &def, const QString &prefix, sqltext::NameCase nameCase, bool orReplace = false);
// DROP FUNCTION / PROCEDURE / AGGREGATE with the identity arguments.
QString functionDropSQL(const FunctionDef &def, bool cascade, sqltext::NameCase nameCase);

// What a routine dropped and made again from a text (an aggregate on a
// server without CREATE OR REPLACE AGGREGATE) would lose, given back to the
// one made (`made`, named by its identity): the comment it had (`comment`,
// when the text gave the new one none), its owner and its access list as
// `acl` read them before the DROP; a new routine belongs to whoever ran the
// text and lets PUBLIC execute it. Each statement is followed by a ";" line.
QStringList routineKeepSQL(
    const QString &comment, const ObjectAcl &acl, const RoutineIdentity &made, sqltext::NameCase nameCase);

} // namespace ddl
