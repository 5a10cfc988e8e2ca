/*
 * Reads functions, procedures and aggregates from pg_proc and writes the SQL that creates, drops
 * or re-grants them. Both loaders use the select list of routineSelect and pass each row to
 * readRow, which takes the columns strictly by position, so those two must change together. The
 * writers then work from the filled FunctionDef without asking the server again. A second path
 * reads only a routine's identity by oid, enough to address it in a statement. A third notes which
 * routines a script names before it runs, and afterwards tells which were replaced and which are
 * new.
 */
#include "ddl/function.h"

#include "ddl/ddlscript.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "ddl/catalogpath.h"
#include "ddl/ddlquote.h"
#include "ddl/objectops.h"

namespace ddl {

// proallargtypes is NULL when a routine has only input arguments, hence the fallback to
// proargtypes. Arguments integer and app.mood read as "int4,app.mood"; no arguments give an empty
// string, not NULL, so the result can be concatenated. procAlias must be the alias of pg_proc in
// the surrounding statement.
QString functionQualifiedArgTypesExpr(const QString &procAlias)
{
    return QStringLiteral("COALESCE((SELECT string_agg(CASE WHEN argnsp.nspname = 'pg_catalog' THEN argtyp.typname "
                          "ELSE argnsp.nspname || '.' || argtyp.typname END, ',' ORDER BY argno.ord) "
                          "FROM unnest(COALESCE(%1.proallargtypes, CAST(%1.proargtypes AS pg_catalog.oid[]))) "
                          "WITH ORDINALITY argno(typ, ord) JOIN pg_type argtyp ON argtyp.oid = argno.typ "
                          "JOIN pg_namespace argnsp ON argnsp.oid = argtyp.typnamespace), '')")
        .arg(procAlias);
}

// Type names stand here without a schema, so two overloads taking a.mood and b.mood give the same
// text. Use functionQualifiedArgTypesExpr or functionArgKeyExpr where they must differ.
QString functionArgTypesExpr(const QString &procAlias)
{
    // aliases of their own: the expression stands inside other statements
    return QStringLiteral("COALESCE((SELECT string_agg(argtyp.typname, ',' ORDER BY argno.ord) "
                          "FROM unnest(COALESCE(%1.proallargtypes, CAST(%1.proargtypes AS pg_catalog.oid[]))) "
                          "WITH ORDINALITY argno(typ, ord) JOIN pg_type argtyp ON argtyp.oid = argno.typ), '')")
        .arg(procAlias);
}

// For a function in app taking integer, app.mood and ext.cube the key is "int4", chr(3), chr(1)
// "mood", chr(3), "ext", chr(2), "cube". The same function in schema test taking test.mood has an
// equal key.
QString functionArgKeyExpr(const QString &procAlias)
{
    // a built-in type by its name, a type of the function's own schema by
    // its name marked as the schema's own (so that the function pairs with
    // its counterpart in another schema), any other type with its schema;
    // parts and arguments kept apart by characters no name holds
    return QStringLiteral("COALESCE((SELECT string_agg(CASE WHEN argnsp.nspname = 'pg_catalog' THEN CAST(argtyp.typname AS pg_catalog.text) "
                          "WHEN argtyp.typnamespace = %1.pronamespace THEN chr(1) || CAST(argtyp.typname AS pg_catalog.text) "
                          "ELSE CAST(argnsp.nspname AS pg_catalog.text) || chr(2) || CAST(argtyp.typname AS pg_catalog.text) END, chr(3) "
                          "ORDER BY argno.ord) "
                          "FROM unnest(COALESCE(%1.proallargtypes, CAST(%1.proargtypes AS pg_catalog.oid[]))) "
                          "WITH ORDINALITY argno(typ, ord) JOIN pg_type argtyp ON argtyp.oid = argno.typ "
                          "JOIN pg_namespace argnsp ON argnsp.oid = argtyp.typnamespace), '')")
        .arg(procAlias);
}

// The type joins are LEFT joins, so an argument whose type row no longer exists still yields a row
// and can be reported instead of silently shortening the list. The last column tells whether a
// type outside pg_catalog shares its name with one inside it. Columns of a RETURNS TABLE clause
// (mode t) are given as OUT.
RoutineArgumentTypes routineArgumentTypes(pg::Connection &conn, quint32 oid)
{
    pg::Query q(&conn);
    // one row for a routine without arguments (ord NULL), none for one that is gone
    q.setSQL(QStringLiteral(
        "SELECT a.ord, a.typ, t.oid IS NOT NULL, n.nspname, t.typname, "
        "CASE p.proargmodes[a.ord] WHEN 'o' THEN 'OUT' WHEN 't' THEN 'OUT' WHEN 'b' THEN 'INOUT' "
        "WHEN 'v' THEN 'VARIADIC' ELSE '' END, pn.nspname, p.proname, %1, "
        "n.nspname <> 'pg_catalog' AND EXISTS (SELECT 1 FROM pg_type c JOIN pg_namespace cn ON cn.oid = c.typnamespace "
        "WHERE cn.nspname = 'pg_catalog' AND c.typname = t.typname) FROM pg_proc p "
        "JOIN pg_namespace pn ON pn.oid = p.pronamespace "
        "LEFT JOIN LATERAL unnest(COALESCE(p.proallargtypes, CAST(p.proargtypes AS pg_catalog.oid[]))) "
        "WITH ORDINALITY a(typ, ord) ON true "
        "LEFT JOIN pg_type t ON t.oid = a.typ LEFT JOIN pg_namespace n ON n.oid = t.typnamespace "
        "WHERE p.oid = CAST(:OID AS pg_catalog.oid) ORDER BY a.ord")
                 .arg(routineKindExpr(conn.serverVersion())));
    q.paramByName(QStringLiteral("OID")).setAsOid(oid);
    q.open();
    RoutineArgumentTypes out;
    for (q.first(); !q.eof(); q.next()) {
        // Schema, name and kind repeat on each row, so the first row is enough. It also marks the
        // routine as found when it has no arguments.
        if (!out.found) {
            out.found = true;
            out.schema = q.fields(6).asString();
            out.name = q.fields(7).asString();
            const QString kind = q.fields(8).asString();
            out.kind = kind.isEmpty() ? QLatin1Char('f') : kind.at(0);
        }
        // The single row of a routine without arguments: its identity is taken, but there is
        // nothing to append.
        if (q.fields(0).isNull())
            continue;
        // Only the first missing type is kept. The index is taken before the push below, so it is
        // the argument's position from 0: with int4 first and a lost type second, missing becomes
        // 1.
        if (!q.fields(2).asBoolean() && out.missing < 0) {
            out.missing = int(out.types.size());
            out.missingOid = q.fields(1).asOid();
        }
        // The three lists grow together, also for a missing type, so one index addresses the same
        // argument in types, modes and catalogHasName.
        out.types.push_back({q.fields(3).asString(), q.fields(4).asString()});
        out.modes.push_back(q.fields(5).asString());
        out.catalogHasName.push_back(q.fields(9).asBoolean());
    }
    q.close();
    return out;
}

// Each type is written with its schema, pg_catalog included, so the text does not depend on the
// search path. Quoting aside, an OUT integer and an app.mood give "OUT pg_catalog.int4,app.mood".
// An argument with an empty mode gets no mode word.
QString routineArgumentList(const RoutineArgumentTypes &types, sqltext::NameCase nameCase)
{
    QStringList out;
    for (int i = 0; i < types.types.size(); ++i) {
        const QString &mode = types.modes.value(i);
        out << (mode.isEmpty() ? QString() : mode + QLatin1Char(' '))
                + sqltext::quoteCatalogIdent(types.types.at(i).schema, nameCase) + QLatin1Char('.')
                + sqltext::quoteCatalogIdent(types.types.at(i).name, nameCase);
    }
    return out.join(QLatin1Char(','));
}

RoutineIdentity routineIdentity(const RoutineArgumentTypes &read, sqltext::NameCase nameCase)
{
    RoutineIdentity out;
    // An identity left at its defaults has found false; callers must check that before building a
    // statement from it.
    if (!read.known())
        return out;
    out.found = true;
    out.schema = read.schema;
    out.name = read.name;
    out.kind = read.kind;
    out.arguments = routineArgumentList(read, nameCase);
    return out;
}

RoutineIdentity routineIdentity(pg::Connection &conn, quint32 oid, sqltext::NameCase nameCase)
{
    // Oid 0 stands for no routine, so the server is not asked.
    if (oid == 0)
        return RoutineIdentity();
    return routineIdentity(routineArgumentTypes(conn, oid), nameCase);
}

// Fills just the fields that routineKeyword and routineSignature read, so that they serve an
// identity too. The rest stays at its defaults, which makes the result unfit for
// functionCreateLines.
FunctionDef identityDef(const RoutineIdentity &identity)
{
    FunctionDef d;
    d.found = identity.found;
    d.schema = identity.schema;
    d.name = identity.name;
    d.kind = identity.kind;
    d.identityArguments = identity.arguments;
    return d;
}

// Call this before the text is run. It records the oid and xmin of each routine that already bears
// a name the text creates, overloads included. Replacing a routine keeps its oid but writes a new
// row version with another xmin, which is what routinesRewritten looks for; routinesMade looks for
// oids not recorded here.
RoutineVersions routinesNamedBy(pg::Connection &conn, const QString &text)
{
    const QVector<ObjectRef> named = namedByCreate(
        conn, text, {QStringLiteral("FUNCTION"), QStringLiteral("PROCEDURE"), QStringLiteral("AGGREGATE")});
    RoutineVersions out;
    // The names are kept even when no such routine exists yet, because routinesMade searches by
    // them.
    out.names = named;
    if (named.isEmpty())
        return out;
    // read whatever the session's search path makes of a bare type name
    const SystemSearchPath path(conn);
    pg::Query q(&conn);
    q.setSQL(QStringLiteral(
        "SELECT p.oid, CAST(p.xmin AS pg_catalog.text) "
        "FROM unnest(CAST(:SCHEMAS AS pg_catalog.text[]), CAST(:NAMES AS pg_catalog.text[])) AS o(nsp, pro) "
        "JOIN pg_namespace n ON n.nspname = o.nsp "
        "JOIN pg_proc p ON p.pronamespace = n.oid AND p.proname = o.pro ORDER BY p.oid"));
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(named));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(named));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // oids and versions are parallel lists: the version at an index belongs to the oid at the
        // same index.
        out.oids << q.fields(0).asOid();
        out.versions << q.fields(1).asString();
    }
    return out;
}

// Lists the recorded routines whose xmin has changed since, leaving out `own`, the one the caller
// meant to change. A routine dropped in the meantime has no row in the join and is not listed.
QStringList routinesRewritten(pg::Connection &conn, const RoutineVersions &before, quint32 own)
{
    QStringList out;
    if (before.oids.isEmpty())
        return out;
    // Must be a named variable: it lives until the function returns and so covers the query below,
    // while an unnamed temporary would end with this statement.
    const SystemSearchPath path(conn);
    pg::Query q(&conn);
    // named as the object list names it, whatever the search path
    q.setSQL(QStringLiteral("SELECT o.id, CAST(p.xmin AS pg_catalog.text), n.nspname || '.' || p.proname || '(' || %1 || ')' "
                            "FROM unnest(CAST(:OIDS AS pg_catalog.oid[])) AS o(id) JOIN pg_proc p ON p.oid = o.id "
                            "JOIN pg_namespace n ON n.oid = p.pronamespace ORDER BY o.id")
                 .arg(functionQualifiedArgTypesExpr(QStringLiteral("p"))));
    q.paramByName(QStringLiteral("OIDS")).setAsString(oidArrayLiteral(before.oids));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const quint32 oid = q.fields(0).asOid();
        const int at = int(before.oids.indexOf(oid));
        // Any update of the pg_proc row changes xmin, so a new owner or new privileges count here
        // just as a replaced body does.
        if (oid != own && at >= 0 && before.versions.value(at) != q.fields(1).asString())
            out << q.fields(2).asString();
    }
    return out;
}

// Looks up the recorded names again and keeps the routines whose oid was not there before. A
// comparison <> ALL with an empty array is true, so where nothing bore those names earlier, each
// routine found now counts as new. One that was dropped and created again has a new oid and is
// listed here, not by routinesRewritten.
QStringList routinesMade(pg::Connection &conn, const RoutineVersions &before)
{
    QStringList out;
    if (before.names.isEmpty())
        return out;
    const SystemSearchPath path(conn);
    pg::Query q(&conn);
    // named as the object list names it, whatever the search path
    q.setSQL(QStringLiteral("SELECT n.nspname || '.' || p.proname || '(' || %1 || ')' "
                            "FROM unnest(CAST(:SCHEMAS AS pg_catalog.text[]), CAST(:NAMES AS pg_catalog.text[])) AS o(nsp, pro) "
                            "JOIN pg_namespace n ON n.nspname = o.nsp "
                            "JOIN pg_proc p ON p.pronamespace = n.oid AND p.proname = o.pro "
                            "WHERE p.oid <> ALL (CAST(:OIDS AS pg_catalog.oid[])) ORDER BY p.oid")
                 .arg(functionQualifiedArgTypesExpr(QStringLiteral("p"))));
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(before.names));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(before.names));
    q.paramByName(QStringLiteral("OIDS")).setAsString(oidArrayLiteral(before.oids));
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (!out.contains(q.fields(0).asString()))
            out << q.fields(0).asString();
    return out;
}

namespace {

// The select list and joins shared by both loaders; the first column is the
// position asked, the rest are read by readRow.
QString routineSelect(int ver)
{
    // Server versions are compared as numbers: 90400 is 9.4, 90600 is 9.6, 110000 is 11. A column
    // the connected server lacks is replaced by a constant, so the number and order of columns
    // stay the same for readRow.
    const QString kind = routineKindExpr(ver);
    const QString parallel = ver >= 90600 ? QStringLiteral("p.proparallel::pg_catalog.text") : QStringLiteral("'u'");
    const auto fn = regprocTextExpr;
    const bool v94 = ver >= 90400, v96 = ver >= 90600, v11 = ver >= 110000;
    QStringList agg;
    // This order is the order in which readRow fills AggregateParts. An entry added, dropped or
    // moved here shifts each later field unless readRow follows.
    agg << (v94 ? QStringLiteral("a.aggkind::pg_catalog.text") : QStringLiteral("'n'")) << fn(QStringLiteral("a.aggtransfn"))
        << QStringLiteral("format_type(a.aggtranstype, NULL)")
        << (v94 ? QStringLiteral("a.aggtransspace") : QStringLiteral("0")) << fn(QStringLiteral("a.aggfinalfn"))
        << (v94 ? QStringLiteral("a.aggfinalextra") : QStringLiteral("false"))
        << (v11 ? QStringLiteral("a.aggfinalmodify::pg_catalog.text") : QStringLiteral("''"))
        << (v96 ? fn(QStringLiteral("a.aggcombinefn")) : QStringLiteral("''"))
        << (v96 ? fn(QStringLiteral("a.aggserialfn")) : QStringLiteral("''"))
        << (v96 ? fn(QStringLiteral("a.aggdeserialfn")) : QStringLiteral("''"))
        << QStringLiteral("a.agginitval") << (v94 ? fn(QStringLiteral("a.aggmtransfn")) : QStringLiteral("''"))
        << (v94 ? fn(QStringLiteral("a.aggminvtransfn")) : QStringLiteral("''"))
        << (v94 ? QStringLiteral("CASE WHEN a.aggmtranstype = 0 THEN '' ELSE format_type(a.aggmtranstype, NULL) END")
                : QStringLiteral("''"))
        << (v94 ? QStringLiteral("a.aggmtransspace") : QStringLiteral("0"))
        << (v94 ? fn(QStringLiteral("a.aggmfinalfn")) : QStringLiteral("''"))
        << (v94 ? QStringLiteral("a.aggmfinalextra") : QStringLiteral("false"))
        << (v11 ? QStringLiteral("a.aggmfinalmodify::pg_catalog.text") : QStringLiteral("''"))
        << (v94 ? QStringLiteral("a.aggminitval") : QStringLiteral("NULL::pg_catalog.text"))
        << QStringLiteral("CASE WHEN a.aggsortop = 0 THEN '' ELSE 'OPERATOR(' || quote_ident(opn.nspname) || '.' "
                          "|| op.oprname || ')' END");
    // pg_get_functiondef raises an error for an aggregate, so the CASE keeps it from being called
    // on one. Grantee 0 in an ACL is PUBLIC, and a NULL ACL means the built-in default, under
    // which PUBLIC may execute. The internal dependency on a type marks routines the server made
    // along with it, such as the constructors of a range type. arg() applies to this first literal
    // only; the %1 after FROM stays open for the caller's row source.
    return QStringLiteral("SELECT o.ord, p.oid, n.nspname, p.proname, %1, "
                          "quote_ident(n.nspname) || '.' || quote_ident(p.proname), "
                          "CASE WHEN %1 = 'a' THEN NULL ELSE pg_get_functiondef(p.oid) END, "
                          "pg_get_function_arguments(p.oid), pg_get_function_identity_arguments(p.oid), %2, "
                          "d.description, pg_get_userbyid(p.proowner), current_user, p.proacl IS NULL, "
                          "p.proacl IS NULL OR EXISTS (SELECT 1 FROM aclexplode(p.proacl) x WHERE x.grantee = 0), "
                          "EXISTS (SELECT 1 FROM pg_depend dt WHERE dt.classid = 'pg_proc'::pg_catalog.regclass "
                          "AND dt.objid = p.oid AND dt.refclassid = 'pg_type'::pg_catalog.regclass AND dt.deptype = 'i'), ")
               .arg(kind, parallel)
        + agg.join(QStringLiteral(", "))
        + QStringLiteral(" FROM %1 JOIN pg_namespace n ON n.oid = p.pronamespace "
                         "LEFT JOIN pg_description d ON d.objoid = p.oid AND d.classoid = 'pg_proc'::pg_catalog.regclass "
                         " AND d.objsubid = 0 "
                         "LEFT JOIN pg_aggregate a ON a.aggfnoid = p.oid "
                         "LEFT JOIN pg_operator op ON op.oid = a.aggsortop "
                         "LEFT JOIN pg_namespace opn ON opn.oid = op.oprnamespace ");
}

QChar firstChar(const QString &s, QChar fallback)
{
    return s.isEmpty() ? fallback : s.at(0);
}

void readRow(const pg::Query &q, FunctionDef &def)
{
    // Column 0 is the position asked, which the loader uses itself. Each call of next() moves on
    // by one column, so the order of the statements below is part of the contract with
    // routineSelect.
    int c = 1;
    auto next = [&] { return q.fields(c++); };
    def.found = true;
    def.oid = next().asOid();
    def.schema = next().asString();
    def.name = next().asString();
    def.kind = firstChar(next().asString(), QLatin1Char('f'));
    def.headName = next().asString();
    def.definition = next().asString();
    def.arguments = next().asString();
    def.identityArguments = next().asString();
    def.parallel = next().asString();
    def.comment = next().asString();
    def.owner = next().asString();
    def.currentUser = next().asString();
    def.aclDefault = next().asBoolean();
    def.publicExecute = next().asBoolean();
    def.madeByType = next().asBoolean();
    AggregateParts &a = def.aggregate;
    a.kind = firstChar(next().asString(), QLatin1Char('n'));
    a.transFn = next().asString();
    a.transType = next().asString();
    a.transSpace = next().asInteger();
    a.finalFn = next().asString();
    a.finalExtra = next().asBoolean();
    // The server's default is READ_ONLY for a normal aggregate and READ_WRITE for ordered-set and
    // hypothetical ones. Before version 11 the query gives empty text, which becomes this default,
    // and aggregateLines then writes no clause. a.kind must therefore be read first.
    const QChar defaultModify = a.kind == QLatin1Char('n') ? QLatin1Char('r') : QLatin1Char('w');
    a.finalModify = firstChar(next().asString(), defaultModify);
    a.combineFn = next().asString();
    a.serialFn = next().asString();
    a.deserialFn = next().asString();
    {
        // NULL means no initial value, while an empty string is a real one, so the two are kept
        // apart by a flag.
        const pg::Field f = next();
        a.hasInitVal = !f.isNull();
        a.initVal = f.asString();
    }
    a.mTransFn = next().asString();
    a.mInvTransFn = next().asString();
    a.mTransType = next().asString();
    a.mTransSpace = next().asInteger();
    a.mFinalFn = next().asString();
    a.mFinalExtra = next().asBoolean();
    a.mFinalModify = firstChar(next().asString(), defaultModify);
    {
        const pg::Field f = next();
        a.hasMInitVal = !f.isNull();
        a.mInitVal = f.asString();
    }
    a.sortOp = next().asString();
}

QString modifyWord(QChar c)
{
    switch (c.unicode()) {
    case 's': return QStringLiteral("SHAREABLE");
    case 'w': return QStringLiteral("READ_WRITE");
    default: return QStringLiteral("READ_ONLY");
    }
}

QStringList aggregateLines(const FunctionDef &def, const QString &prefix, bool orReplace, sqltext::NameCase nameCase)
{
    const AggregateParts &a = def.aggregate;
    // An aggregate without arguments is declared with a star, as in cnt(*).
    const QString args = def.arguments.isEmpty() ? QStringLiteral("*") : def.arguments;
    QStringList opts;
    opts << QStringLiteral("SFUNC = ") + a.transFn << QStringLiteral("STYPE = ") + a.transType;
    if (a.transSpace != 0)
        opts << QStringLiteral("SSPACE = ") + QString::number(a.transSpace);
    if (!a.finalFn.isEmpty())
        opts << QStringLiteral("FINALFUNC = ") + a.finalFn;
    if (a.finalExtra)
        opts << QStringLiteral("FINALFUNC_EXTRA");
    // Must be the same rule as in readRow. Should the two differ, a FINALFUNC_MODIFY clause would
    // appear for aggregates that never set one.
    const QChar defaultModify = a.kind == QLatin1Char('n') ? QLatin1Char('r') : QLatin1Char('w');
    if (a.finalModify != defaultModify)
        opts << QStringLiteral("FINALFUNC_MODIFY = ") + modifyWord(a.finalModify);
    if (!a.combineFn.isEmpty())
        opts << QStringLiteral("COMBINEFUNC = ") + a.combineFn;
    if (!a.serialFn.isEmpty())
        opts << QStringLiteral("SERIALFUNC = ") + a.serialFn;
    if (!a.deserialFn.isEmpty())
        opts << QStringLiteral("DESERIALFUNC = ") + a.deserialFn;
    if (a.hasInitVal)
        opts << QStringLiteral("INITCOND = ") + QuoteLiteral(a.initVal);
    // The moving-aggregate options belong together: without MSFUNC the server accepts none of the
    // others, so they are all written under this one test.
    if (!a.mTransFn.isEmpty()) {
        opts << QStringLiteral("MSFUNC = ") + a.mTransFn << QStringLiteral("MINVFUNC = ") + a.mInvTransFn
             << QStringLiteral("MSTYPE = ") + a.mTransType;
        if (a.mTransSpace != 0)
            opts << QStringLiteral("MSSPACE = ") + QString::number(a.mTransSpace);
        if (!a.mFinalFn.isEmpty())
            opts << QStringLiteral("MFINALFUNC = ") + a.mFinalFn;
        if (a.mFinalExtra)
            opts << QStringLiteral("MFINALFUNC_EXTRA");
        if (a.mFinalModify != defaultModify)
            opts << QStringLiteral("MFINALFUNC_MODIFY = ") + modifyWord(a.mFinalModify);
        if (a.hasMInitVal)
            opts << QStringLiteral("MINITCOND = ") + QuoteLiteral(a.mInitVal);
    }
    if (!a.sortOp.isEmpty())
        opts << QStringLiteral("SORTOP = ") + a.sortOp;
    // Unsafe is the default and gets no line.
    if (def.parallel == QLatin1String("s"))
        opts << QStringLiteral("PARALLEL = SAFE");
    else if (def.parallel == QLatin1String("r"))
        opts << QStringLiteral("PARALLEL = RESTRICTED");
    if (a.kind == QLatin1Char('h'))
        opts << QStringLiteral("HYPOTHETICAL");
    QStringList out;
    out << (orReplace ? QStringLiteral("CREATE OR REPLACE AGGREGATE ") : QStringLiteral("CREATE AGGREGATE ")) + prefix
            + sqltext::quoteCatalogIdent(def.name, nameCase) + QLatin1Char('(') + args + QStringLiteral(") (");
    // The comma leads the line: the first option is indented by four spaces, the next ones start
    // with "  , ", so no line needs to know whether another follows.
    for (int i = 0; i < opts.size(); ++i)
        out << (i == 0 ? QStringLiteral("    ") : QStringLiteral("  , ")) + opts.at(i);
    out << QStringLiteral(")");
    return out;
}

} // namespace

// Version 11 replaced the flags proisagg and proiswindow by prokind and brought procedures, so the
// older branch has no 'p' to give. The text refers to pg_proc as p, an alias the surrounding query
// must use.
QString routineKindExpr(int serverVersion)
{
    return serverVersion >= 110000
        ? QStringLiteral("p.prokind::pg_catalog.text")
        : QStringLiteral("CASE WHEN p.proisagg THEN 'a' WHEN p.proiswindow THEN 'w' ELSE 'f' END");
}

// The empty text for 0 lets aggregateLines leave out an option with a plain isEmpty test.
QString regprocTextExpr(const QString &column)
{
    // regproc prints a function's name with its schema when the schema is
    // not on the search path; 0 prints "-".
    return QStringLiteral("CASE WHEN %1 = 0 THEN '' ELSE %1::pg_catalog.regproc::pg_catalog.text END").arg(column);
}

QString routineKeyword(const FunctionDef &def)
{
    if (def.kind == QLatin1Char('p'))
        return QStringLiteral("PROCEDURE");
    if (def.kind == QLatin1Char('a'))
        return QStringLiteral("AGGREGATE");
    // Window functions (kind w) are addressed as FUNCTION as well.
    return QStringLiteral("FUNCTION");
}

QString routineSignature(const FunctionDef &def, const QString &prefix, sqltext::NameCase nameCase)
{
    // The identity arguments leave out default values, which COMMENT and DROP do not accept in a
    // signature.
    QString args = def.identityArguments;
    if (def.kind == QLatin1Char('a') && args.isEmpty())
        args = QStringLiteral("*");
    return prefix + sqltext::quoteCatalogIdent(def.name, nameCase) + QLatin1Char('(') + args + QLatin1Char(')');
}

// The result has one entry for each oid, in the order asked. An oid without a routine keeps its
// number and found false, so callers can pair input and output by index.
QVector<FunctionDef> loadFunctionDefs(pg::Connection &conn, const QVector<quint32> &oids)
{
    QVector<FunctionDef> out(oids.size());
    for (int i = 0; i < oids.size(); ++i)
        out[i].oid = oids.at(i);
    if (oids.isEmpty())
        return out;
    pg::Query q(&conn);
    q.setSQL(routineSelect(conn.serverVersion())
                 .arg(QStringLiteral("unnest(CAST(:OIDS AS pg_catalog.oid[])) WITH ORDINALITY AS o(id, ord) "
                                     "JOIN pg_proc p ON p.oid = o.id"))
             + QStringLiteral("ORDER BY o.ord"));
    q.paramByName(QStringLiteral("OIDS")).setAsString(oidArrayLiteral(oids));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // The ordinality starts at 1: the row for the third oid has ord 3 and fills out[2].
        const qint64 i = q.fields(0).asLargeInt() - 1;
        if (i >= 0 && i < out.size())
            readRow(q, out[int(i)]);
    }
    q.close();
    return out;
}

FunctionDef loadFunctionDef(pg::Connection &conn, quint32 oid)
{
    // One oid in gives one entry out even when the routine is gone, so constFirst has an element
    // to return.
    return loadFunctionDefs(conn, {oid}).constFirst();
}

// Unlike the loader by oid, this does not pair with its input: a name with three overloads adds
// three entries, and an unknown name adds none. Entries follow the order of the names, then the
// oid.
QVector<FunctionDef> loadFunctionDefsByName(pg::Connection &conn, const QVector<ObjectRef> &names)
{
    QVector<FunctionDef> out;
    if (names.isEmpty())
        return out;
    pg::Query q(&conn);
    // The namespace is joined as pn here because routineSelect joins it once more as n.
    q.setSQL(routineSelect(conn.serverVersion())
                 .arg(QStringLiteral("unnest(CAST(:SCHEMAS AS pg_catalog.text[]), CAST(:NAMES AS pg_catalog.text[])) WITH ORDINALITY "
                                     "AS o(nsp, pro, ord) JOIN pg_proc p ON p.proname = o.pro "
                                     "JOIN pg_namespace pn ON pn.oid = p.pronamespace AND pn.nspname = o.nsp"))
             + QStringLiteral("ORDER BY o.ord, p.oid"));
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(names));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(names));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        FunctionDef def;
        readRow(q, def);
        out << def;
    }
    q.close();
    return out;
}

QStringList functionCreateLines(
    const FunctionDef &def, const QString &prefix, sqltext::NameCase nameCase, bool orReplace)
{
    // orReplace matters to aggregates only: the text of pg_get_functiondef already begins with
    // CREATE OR REPLACE.
    if (def.kind == QLatin1Char('a'))
        return aggregateLines(def, prefix, orReplace, nameCase);
    QString text = def.definition;
    // The server's text ends with a line break after the body; the
    // statement's ";" line follows it. Inside the body nothing is touched.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only the header names the routine: "CREATE OR REPLACE FUNCTION s.f(".
    if (!lines.isEmpty()) {
        // headName is the quoted schema and name as the server prints them, and the opening
        // bracket ends the match at the full name. With an empty prefix "CREATE OR REPLACE
        // FUNCTION app.f(a integer)" becomes "CREATE OR REPLACE FUNCTION f(a integer)", quoting
        // aside. A line without the name stays as it is.
        QString &head = lines.first();
        const int at = head.indexOf(def.headName + QLatin1Char('('));
        if (at >= 0)
            head.replace(at, def.headName.size(), prefix + sqltext::quoteCatalogIdent(def.name, nameCase));
    }
    return lines;
}

QStringList functionCreateSQL(const FunctionDef &def, const RoutineScriptOptions &options, sqltext::NameCase nameCase)
{
    QStringList s;
    // Such a routine appears when its type is created, so the script gets a remark in place of a
    // statement.
    if (def.madeByType)
        return {QStringLiteral("-- ") + options.prefix + sqltext::quoteCatalogIdent(def.name, nameCase)
            + QStringLiteral(" はその型とともに作成されます。")};
    addStatement(s, functionCreateLines(def, options.prefix, nameCase));
    const QString object = routineKeyword(def) + QLatin1Char(' ') + routineSignature(def, options.prefix, nameCase);
    if (!def.comment.isEmpty())
        addStatement(s, QStringLiteral("COMMENT ON ") + object + QStringLiteral(" IS ") + QuoteLiteral(def.comment));
    // A new routine can be executed by PUBLIC by default. The REVOKE is written only when the
    // source has its own ACL and PUBLIC is not in it; grants to other roles are not written here.
    if (options.privileges && !def.aclDefault && !def.publicExecute)
        addStatement(s,
            QStringLiteral("REVOKE ALL ON ")
                + (def.kind == QLatin1Char('p') ? QStringLiteral("PROCEDURE ") : QStringLiteral("FUNCTION "))
                + routineSignature(def, options.prefix, nameCase) + QStringLiteral(" FROM PUBLIC"));
    return s;
}

// Takes the schema from the definition, not from a prefix, and returns the statement without a
// closing semicolon.
QString functionDropSQL(const FunctionDef &def, bool cascade, sqltext::NameCase nameCase)
{
    return QStringLiteral("DROP ") + routineKeyword(def) + QLatin1Char(' ')
        + routineSignature(def, sqltext::quoteCatalogIdent(def.schema, nameCase) + QLatin1Char('.'), nameCase)
        + (cascade ? QStringLiteral(" CASCADE") : QString());
}

// Gives the comment, privileges and owner of an earlier routine to the one described by `made`.
// The statements address it by the identity arguments in `made`, so that must be a found identity
// read after the routine was created.
QStringList routineKeepSQL(
    const QString &comment, const ObjectAcl &acl, const RoutineIdentity &made, sqltext::NameCase nameCase)
{
    QStringList s;
    const FunctionDef def = identityDef(made);
    if (!comment.isEmpty())
        addStatement(s, QStringLiteral("COMMENT ON ") + routineKeyword(def) + QLatin1Char(' ')
                            + routineSignature(def, sqltext::quoteCatalogIdent(made.schema, nameCase) + QLatin1Char('.'), nameCase)
                            + QStringLiteral(" IS ") + QuoteLiteral(comment));
    // GRANT and ALTER ... OWNER TO address an aggregate as a FUNCTION
    const QString object = grantObjectText(ObjectKind::Function, made.schema, made.name, nameCase, made.arguments, made.kind);
    // A copy, because the entries may be cleared below while the caller's list must stay whole.
    ObjectAcl keep = acl;
    if (keep.isDefault) {
        // the defaults the new one has already: only the owner to give back
        keep.entries.clear();
    } else {
        // the list is given whole, from nothing PUBLIC was given by default
        addStatement(s, QStringLiteral("REVOKE ALL ON ") + object + QStringLiteral(" FROM PUBLIC"));
    }
    s << aclScript(ObjectKind::Function, object, keep, nameCase);
    return s;
}

} // namespace ddl
