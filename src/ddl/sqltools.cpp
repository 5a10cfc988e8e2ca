/*
 * Reads the PostgreSQL catalogs for the SQL tools and builds the statement text they run or hand
 * to the user. A read opens a local pg::Query on the caller's connection, binds the names it looks
 * for as parameters and copies the rows into plain structs, while the text builders need no
 * connection. Some results feed later calls: StatView steers reading and resetting statistics, a
 * composite argument's relid goes to compositeAttributes, and builderRelation's oid goes to
 * builderColumns. Names taken from SQL text pass through one shared lookup, relationNamed, for
 * both the picker and the index adviser.
 */
#include "ddl/sqltools.h"

#include "ddl/function.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

namespace ddl {

namespace {

// The extension's schema need not be on the search path, so the view is named with it. Without the
// extension there is no schema to name, so StatView::installed() must hold before a statement is
// built on this.
QString qualifiedStatView(const StatView &view)
{
    return sqltext::quoteCatalogIdent(view.schema, sqltext::NameCase::Quoted) + QStringLiteral(".pg_stat_statements");
}

// The relkinds of the tables and views asked for, as an IN list.
QString relkindList(bool tables, bool views)
{
    // The letters are pg_class.relkind codes: r plain, p partitioned and f foreign table, v view
    // and m materialized view. With both flags false the result is empty, and IN () is a syntax
    // error, so callers taking the flags from outside return before using it.
    QStringList kinds;
    if (tables)
        kinds << QStringLiteral("'r'") << QStringLiteral("'p'") << QStringLiteral("'f'");
    if (views)
        kinds << QStringLiteral("'v'") << QStringLiteral("'m'");
    return kinds.join(QStringLiteral(", "));
}

} // namespace

// ---- statement statistics ---------------------------------------------------

StatView findStatView(pg::Connection &conn)
{
    StatView v;
    pg::Query q(&conn);
    // No row means the extension is not installed in this database; the schema then stays empty
    // and both flags stay false.
    q.setSQL(QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace"
                            " WHERE e.extname = 'pg_stat_statements'"));
    q.open();
    if (q.eof())
        return v;
    v.schema = q.fields(0).asString();
    q.close();
    // The view's own columns decide which time expression is used, not the server version, since
    // an extension can stay at an older version after a server upgrade. System columns have
    // negative numbers, and dropped ones keep their pg_attribute row, so both are filtered out.
    q.setSQL(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
                            " JOIN pg_namespace n ON n.oid = c.relnamespace"
                            " WHERE n.nspname = :schema AND c.relname = 'pg_stat_statements'"
                            " AND a.attnum > 0 AND NOT a.attisdropped"));
    q.paramByName(QStringLiteral("schema")).setAsString(v.schema);
    q.open();
    QStringList columns;
    for (; !q.eof(); q.next())
        columns << q.fields(0).asString();
    q.close();
    // Both columns must be there, because readStatements adds them together.
    v.execAndPlanTime = columns.contains(QStringLiteral("total_exec_time"))
                        && columns.contains(QStringLiteral("total_plan_time"));
    q.setSQL(QStringLiteral("SELECT max(p.pronargs) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
                            " WHERE n.nspname = :schema AND p.proname = 'pg_stat_statements_reset'"));
    q.paramByName(QStringLiteral("schema")).setAsString(v.schema);
    q.open();
    // max() covers a function that exists in several overloads. Three is the number of arguments
    // resetStatements passes in its per-database form.
    v.resetPerDatabase = !q.eof() && q.fields(0).asInteger() >= 3;
    return v;
}

// The joins are outer, but the test on d.datname still drops rows whose database is gone. A role
// name does the same to rows without a role, so those appear only when exactRole is empty.
QVector<StatRow> readStatements(pg::Connection &conn, const StatView &view, const QString &database,
                                const QString &exactRole)
{
    // The view keeps milliseconds; the list shows seconds.
    const QString time = view.execAndPlanTime ? QStringLiteral("(s.total_exec_time + s.total_plan_time)")
                                              : QStringLiteral("s.total_time");
    // Both texts go in through one arg() call, which replaces the markers in a single pass.
    // Chained calls would search the inserted text again, and a schema name holding something like
    // %2 would then be damaged.
    QString sql = QStringLiteral("SELECT coalesce(r.rolname, '') AS rolname, d.datname, s.calls, %1 / 1000.0 AS seconds,"
                                 " s.rows, s.query FROM %2 s"
                                 " LEFT OUTER JOIN pg_roles r ON r.oid = s.userid"
                                 " LEFT OUTER JOIN pg_database d ON d.oid = s.dbid"
                                 " WHERE d.datname = :datname")
                      .arg(time, qualifiedStatView(view));
    // The condition and the binding of :rolname further down depend on the same test and must
    // change together, or a placeholder and its value no longer pair up.
    if (!exactRole.isEmpty())
        sql += QStringLiteral(" AND r.rolname = :rolname");
    pg::Query q(&conn);
    q.setSQL(sql);
    q.paramByName(QStringLiteral("datname")).setAsString(database);
    if (!exactRole.isEmpty())
        q.paramByName(QStringLiteral("rolname")).setAsString(exactRole);
    q.open();
    QVector<StatRow> out;
    out.reserve(int(q.recordCount()));
    for (; !q.eof(); q.next()) {
        StatRow r;
        r.rolname = q.fields(0).asString();
        r.datname = q.fields(1).asString();
        r.calls = q.fields(2).asString();
        // Six fixed decimals keep the column uniform: 1500 ms arrives as 1.5 and becomes 1.500000.
        // The call and row counts are 64-bit on the server and are carried as text, so they need
        // no narrowing.
        r.seconds = QString::number(q.fields(3).asFloat(), 'f', 6);
        r.rows = q.fields(4).asString();
        r.query = q.fields(5).asString();
        out << r;
    }
    return out;
}

void resetStatements(pg::Connection &conn, const StatView &view, const QString &database)
{
    pg::Query q(&conn);
    const QString fn = sqltext::quoteCatalogIdent(view.schema, sqltext::NameCase::Quoted)
                       + QStringLiteral(".pg_stat_statements_reset");
    // Zero for the user and for the query means any, so this clears everything recorded for the
    // one database. If the name matches no database, the SELECT has no row and the function is not
    // called.
    if (view.resetPerDatabase) {
        q.setSQL(QStringLiteral("SELECT %1(0, d.oid, 0) FROM pg_database d WHERE d.datname = :datname").arg(fn));
        q.paramByName(QStringLiteral("datname")).setAsString(database);
    } else {
        q.setSQL(QStringLiteral("SELECT %1()").arg(fn));
    }
    // The reset is a side effect of the SELECT, so opening the query does the work and no result
    // is read.
    q.open();
}

QStringList userNames(pg::Connection &conn)
{
    pg::Query q(&conn);
    // pg_user shows only roles that may log in, so group roles do not appear.
    q.setSQL(QStringLiteral("SELECT usename FROM pg_user ORDER BY usename"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

QString currentSchema(pg::Connection &conn)
{
    pg::Query q(&conn);
    // This is the first schema on the search path that exists, which may differ from the first one
    // written in search_path.
    q.setSQL(QStringLiteral("SELECT current_schema()"));
    q.open();
    return q.eof() ? QString() : q.fields(0).asString();
}

// ---- the column picker ------------------------------------------------------

QVector<PickRelation> pickRelations(pg::Connection &conn, const QString &schema, bool tables, bool views)
{
    QVector<PickRelation> out;
    // An empty kind list would make the IN condition below invalid SQL.
    if (!tables && !views)
        return out;
    pg::Query q(&conn);
    // The arguments fill the markers by number: %1 the kinds, %2 the partition filter, %3 and %4
    // the View and Table codes. The CASE thus sends back the program's own code for each relation.
    // The filter is left out before version 10, where relispartition does not exist and naming it
    // would fail the query.
    q.setSQL(QStringLiteral("SELECT c.relname, CASE WHEN c.relkind IN ('v', 'm') THEN %3 ELSE %4 END FROM pg_class c "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE n.nspname = :SCHEMA AND c.relkind IN (%1)%2")
                 .arg(relkindList(tables, views),
                      // a partition is reached through its partitioned table
                      conn.serverVersion() >= 100000 ? QStringLiteral(" AND NOT c.relispartition") : QString(),
                      QString::number(ObjectKind::View), QString::number(ObjectKind::Table)));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << PickRelation{q.fields(0).asString(),
                            q.fields(1).asInteger() == ObjectKind::View ? ObjectKind::View : ObjectKind::Table};
    return out;
}

namespace {

// The answer of relationNamed, with the schema and name as the catalog holds them. The other
// fields mean something only when found is true.
struct RelationNamed {
    bool found = false;
    quint32 oid = 0;
    QString schema;
    QString name;
};

// The relation of the kinds given a name written as SQL stands for, as the
// server reads it: every part quoted whole, so it is taken as the part it
// is; to_regclass finds an unqualified one on the session's search path.
RelationNamed relationNamed(pg::Connection &conn, const QStringList &names, const QString &kinds, bool partitions)
{
    RelationNamed out;
    QStringList quoted;
    for (const QString &n : names) {
        // PostgreSQL has neither empty identifiers nor names holding a zero character, so such a
        // part can match nothing and the server is not asked.
        if (n.isEmpty() || n.contains(QChar(0)))
            return out;
        quoted << sqltext::quoteCatalogIdent(n, sqltext::NameCase::Quoted);
    }
    pg::Query q(&conn);
    // to_regclass gives NULL for an unknown name, which no oid equals, so the result is simply
    // empty. The kinds are tested after the name is resolved: if a sequence earlier on the search
    // path has the name, the answer is not found, even when a table of that name exists in a later
    // schema.
    q.setSQL(QStringLiteral("SELECT c.oid, n.nspname, c.relname FROM pg_class c "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE c.oid = to_regclass(:NAME) AND c.relkind IN (%1)%2")
                 .arg(kinds, !partitions && conn.serverVersion() >= 100000
                                 ? QStringLiteral(" AND NOT c.relispartition")
                                 : QString()));
    q.paramByName(QStringLiteral("NAME")).setAsString(quoted.join(QLatin1Char('.')));
    q.open();
    q.first();
    if (q.eof())
        return out;
    out.found = true;
    // An OID is unsigned 32-bit, so a value such as 3000000000 does not fit a signed int; it is
    // read as 64-bit and then narrowed.
    out.oid = quint32(q.fields(0).asLargeInt());
    out.schema = q.fields(1).asString();
    out.name = q.fields(2).asString();
    return out;
}

} // namespace

PickNamed pickRelationNamed(pg::Connection &conn, const QStringList &names)
{
    // The picker accepts a relation with an optional schema, so a name with a database part is
    // turned away here and not looked up.
    if (names.isEmpty() || names.size() > 2)
        return {};
    // a partition is reached through its partitioned table
    const RelationNamed r = relationNamed(conn, names, relkindList(true, true), false);
    return {r.found, r.schema, r.name};
}

QStringList pickKeyColumns(pg::Connection &conn, const QString &schema, const QString &table)
{
    pg::Query k(&conn);
    // conkey holds the column numbers of the constraint, and the join turns them into names. The
    // query sets no order, so take the result as the set of key columns, not as their order in the
    // key. A relation without a primary key gives an empty list.
    k.setSQL(QStringLiteral("SELECT a.attname FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY (k.conkey) "
                            "WHERE k.contype = 'p' AND n.nspname = :SCHEMA AND c.relname = :TBLNAME"));
    k.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    k.paramByName(QStringLiteral("TBLNAME")).setAsString(table);
    k.open();
    QStringList keys;
    for (k.first(); !k.eof(); k.next())
        keys << k.fields(0).asString();
    return keys;
}

QVector<PickColumn> pickColumns(pg::Connection &conn, const QString &schema, const QString &table)
{
    pg::Query q(&conn);
    // The type comes without its modifier and atttypmod beside it: varchar(20) gives character
    // varying and 24, the length plus 4. Comments are joined on classoid as well, because OIDs are
    // unique only within one catalog, and the outer join keeps columns that have no comment.
    q.setSQL(QStringLiteral("SELECT a.attname, format_type(a.atttypid, NULL), a.atttypmod, d.description "
                            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                            "LEFT JOIN pg_description d ON d.objoid = c.oid AND d.classoid = 'pg_class'::regclass "
                            " AND d.objsubid = a.attnum "
                            "WHERE c.relkind IN ('r', 'p', 'f', 'v', 'm') AND n.nspname = :SCHEMA "
                            "AND c.relname = :TBLNAME ORDER BY a.attnum"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("TBLNAME")).setAsString(table);
    q.open();
    QVector<PickColumn> out;
    for (q.first(); !q.eof(); q.next())
        out << PickColumn{q.fields(0).asString(), q.fields(1).asString(), q.fields(2).asInteger(),
                          q.fields(3).asString()};
    return out;
}

// Columns a and b from s.t give SELECT a,b FROM s.t. The names are inserted as they are, and from
// needs at least one entry for the text to be a complete statement.
QString pickerSelectText(const QStringList &columns, const QStringList &from)
{
    return QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("*") : columns.join(QLatin1Char(',')))
        + QStringLiteral(" FROM ") + from.join(QLatin1Char(','));
}

// Columns a and b give INSERT INTO t (a,b) VALUES(); without columns the list and its parentheses
// are left out.
QString pickerInsertText(const QString &table, const QStringList &columns)
{
    return QStringLiteral("INSERT INTO ") + table
        + (columns.isEmpty() ? QString() : QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QLatin1Char(')'))
        + QStringLiteral(" VALUES()");
}

// Each column gets its own line with the value left open: a and b give a= and b= on two lines
// after SET, parted by a comma. The line ends are CR LF.
QString pickerUpdateText(const QString &table, const QStringList &columns)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral("= ");
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET\r\n") + sets.join(QStringLiteral(",\r\n"));
}

// ---- the routine runner -----------------------------------------------------

RoutineHeader routineHeader(pg::Connection &conn, quint32 oid)
{
    pg::Query q(&conn);
    // For an array result the type shown is that of its elements, so integer[] is reported as
    // integer with returnsArray set. proallargtypes is NULL when a routine has only input
    // arguments, hence the fallback to proargtypes. For f(a int, OUT b int) the first holds two
    // types and the second one, and the count is 2. array_length of an empty or missing array is
    // NULL, which becomes 0.
    q.setSQL(QStringLiteral("SELECT %1, p.prorettype, CASE WHEN rt.typcategory = 'A' THEN format_type(rt.typelem, NULL) "
                            "ELSE format_type(p.prorettype, NULL) END, rt.typcategory = 'A', "
                            "coalesce(array_length(p.proargnames, 1), 0), "
                            "coalesce(array_length(p.proallargtypes, 1), array_length(CAST(p.proargtypes AS oid[]), 1), 0) "
                            "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                            "LEFT JOIN pg_type rt ON rt.oid = p.prorettype "
                            "WHERE p.oid = CAST(:OID AS oid)")
                 .arg(routineKindExpr(conn.serverVersion())));
    q.paramByName(QStringLiteral("OID")).setAsOid(oid);
    q.open();
    RoutineHeader h;
    if (q.eof())
        return h;
    h.found = true;
    const QString k = q.fields(0).asString();
    // An empty kind is treated as a plain function, and it must be caught before at(0), which
    // needs at least one character.
    h.kind = k.isEmpty() ? QLatin1Char('f') : k.at(0);
    h.resultType = q.fields(2).asString();
    h.returnsArray = q.fields(3).asBoolean();
    h.nameCount = q.fields(4).asInteger();
    h.typeCount = q.fields(5).asInteger();
    return h;
}

QVector<RoutineArgument> routineArguments(pg::Connection &conn, quint32 oid)
{
    pg::Query a(&conn);
    // WITH ORDINALITY numbers the types from 1, which lines them up with proargnames and
    // proargmodes, both subscripted from 1. Those two arrays are NULL when no argument is named or
    // when all are plain inputs; the name then becomes empty and the mode i. The cast to oid[]
    // gives both branches of coalesce the same type.
    a.setSQL(QStringLiteral(
        "SELECT a.ord, coalesce(p.proargnames[a.ord], ''), coalesce(p.proargmodes[a.ord]::text, 'i'), "
        "format_type(a.typ, NULL), t.typcategory = 'A', "
        "CASE WHEN t.typcategory = 'A' THEN format_type(t.typelem, NULL) ELSE format_type(a.typ, NULL) END, "
        "t.typtype = 'c', t.typrelid, t.typtype = 'p' "
        "FROM pg_proc p, unnest(coalesce(p.proallargtypes, CAST(p.proargtypes AS oid[]))) WITH ORDINALITY a(typ, ord) "
        "JOIN pg_type t ON t.oid = a.typ WHERE p.oid = CAST(:OID AS oid) ORDER BY a.ord"));
    a.paramByName(QStringLiteral("OID")).setAsOid(oid);
    a.open();
    QVector<RoutineArgument> out;
    // The fields follow the member order of RoutineArgument, not that of the SELECT: the element
    // type, field 5, comes before the array flag, field 4. An integer[] argument gives cast
    // integer[], shown integer and array true.
    for (a.first(); !a.eof(); a.next())
        out.push_back({a.fields(1).asString(), a.fields(2).asString(), a.fields(3).asString(), a.fields(5).asString(),
                       a.fields(4).asBoolean(), a.fields(6).asBoolean(), a.fields(7).asOid(), a.fields(8).asBoolean()});
    return out;
}

// relid is the OID of the type's row in pg_class, as RoutineArgument::relid carries it, not the
// OID of the type itself. The cast keeps the modifier, as in numeric(10,2), while shown leaves it
// out.
QVector<CompositeAttribute> compositeAttributes(pg::Connection &conn, quint32 relid)
{
    pg::Query c(&conn);
    c.setSQL(QStringLiteral("SELECT at.attname, format_type(at.atttypid, at.atttypmod), t.typcategory = 'A', "
                            "CASE WHEN t.typcategory = 'A' THEN format_type(t.typelem, NULL) "
                            "ELSE format_type(at.atttypid, NULL) END "
                            "FROM pg_attribute at JOIN pg_type t ON t.oid = at.atttypid "
                            "WHERE at.attrelid = CAST(:REL AS oid) AND at.attnum > 0 AND NOT at.attisdropped "
                            "ORDER BY at.attnum"));
    c.paramByName(QStringLiteral("REL")).setAsOid(relid);
    c.open();
    QVector<CompositeAttribute> out;
    for (c.first(); !c.eof(); c.next())
        out.push_back({c.fields(0).asString(), c.fields(1).asString(), c.fields(2).asBoolean(), c.fields(3).asString()});
    return out;
}

// Only the routine's names are quoted here. The entries of args go into the text unchanged, so
// each must already be a complete SQL expression, in the order the routine expects.
QString routineCallSQL(const ObjectRef &routine, const QStringList &args, bool procedure, bool returnsArray,
                       sqltext::NameCase nameCase)
{
    // A name that looks quoted is still the name itself, and an unqualified
    // call could reach a routine of the same name in pg_catalog or earlier on
    // the path.
    const QString call = sqltext::quoteCatalogIdent(routine.schema, nameCase) + QLatin1Char('.')
                         + sqltext::quoteCatalogIdent(routine.name, nameCase) + QLatin1Char('(')
                         + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    // This is tested first, so returnsArray has no effect for a procedure.
    if (procedure)
        return QStringLiteral("CALL ") + call;
    // A function in FROM that returns a single value yields one column named after its alias, so r
    // is the array itself. array_to_string leaves out NULL elements, so the output can have fewer
    // lines than the array has elements.
    if (returnsArray)
        return QStringLiteral("SELECT array_to_string(r, chr(10))\n  FROM ") + call + QStringLiteral(" AS r");
    return QStringLiteral("SELECT * \n  FROM ") + call;
}

QString typeNameOf(pg::Connection &conn, const QString &typeText)
{
    pg::Query t(&conn);
    // to_regtype gives NULL for an unknown type and format_type passes the NULL on. An alias comes
    // back under its standard name, int4 as integer.
    t.setSQL(QStringLiteral("SELECT format_type(to_regtype(:T), NULL)"));
    t.paramByName(QStringLiteral("T")).setAsString(typeText);
    t.open();
    return t.eof() ? QString() : t.fields(0).asString();
}

// ---- the query builder ------------------------------------------------------

BuilderRelation builderRelation(pg::Connection &conn, const QString &schema, const QString &name)
{
    // The catalog itself, not the information schema: that one leaves out
    // materialized views, and the key columns of tables someone else owns.
    // Partitioned tables, views, materialized views and foreign tables all
    // have their columns here.
    pg::Query rel(&conn);
    // has_any_column_privilege is true as soon as one of the listed privileges is held on at least
    // one column. The readable flag can therefore be true for a user who may only insert.
    // Partitions are not filtered out here.
    rel.setSQL(QStringLiteral(
        "SELECT c.oid, has_any_column_privilege(c.oid, 'SELECT, INSERT, UPDATE, REFERENCES') "
        "AS readable FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
        "c.relnamespace WHERE n.nspname = :SCHEMANM AND c.relname = :NAME "
        "AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 't')"));
    rel.paramByName(QStringLiteral("SCHEMANM")).setAsString(schema);
    rel.paramByName(QStringLiteral("NAME")).setAsString(name);
    rel.open();
    BuilderRelation r;
    if (rel.eof())
        return r;
    // A relation the user has no privilege on is still found; only readable tells the two cases
    // apart.
    r.found = true;
    r.oid = rel.fieldByName(QStringLiteral("oid")).asString();
    r.readable = rel.fieldByName(QStringLiteral("readable")).asBoolean();
    return r;
}

// oid is the text builderRelation returned, turned back into an oid by the CAST. The primary key
// is tested with EXISTS and not with a join, so each column stays one row and a relation without a
// key still lists its columns, with the flag false.
QVector<BuilderColumn> builderColumns(pg::Connection &conn, const QString &oid)
{
    pg::Query cols(&conn);
    cols.setSQL(QStringLiteral(
        "SELECT a.attname, EXISTS (SELECT 1 FROM pg_catalog.pg_index i WHERE i.indrelid = "
        "a.attrelid AND i.indisprimary AND a.attnum = ANY (i.indkey)) AS pk FROM "
        "pg_catalog.pg_attribute a WHERE a.attrelid = CAST(:OID AS oid) AND a.attnum > 0 AND NOT "
        "a.attisdropped ORDER BY a.attnum"));
    cols.paramByName(QStringLiteral("OID")).setAsString(oid);
    cols.open();
    QVector<BuilderColumn> out;
    for (; !cols.eof(); cols.next())
        out << BuilderColumn{cols.fields(0).asString(), cols.fields(1).asBoolean()};
    return out;
}

// Unlike pickRelations, this query does not filter out partitions and sorts by name.
QVector<ListedRelation> listedRelations(pg::Connection &conn, const QString &schema, bool tables, bool views)
{
    QVector<ListedRelation> out;
    if (!tables && !views)
        return out;
    pg::Query q(&conn);
    q.setSQL(QStringLiteral(
                 "SELECT Cls.relname, CASE WHEN Cls.relkind IN ('r', 'p', 'f') THEN 'TABLE' "
                 "WHEN Cls.relkind IN ('v', 'm') THEN 'VIEW' END AS ObjType FROM pg_class AS Cls "
                 "LEFT JOIN pg_namespace AS Nms ON Cls.relnamespace = Nms.oid WHERE Cls.relkind IN (%1) "
                 "AND Nms.nspname = :OWNER ORDER BY Cls.relname")
                 .arg(relkindList(tables, views)));
    q.paramByName(QStringLiteral("OWNER")).setAsString(schema);
    q.open();
    for (; !q.eof(); q.next())
        out << ListedRelation{q.fields(0).asString(), q.fields(1).asString() == QLatin1String("VIEW")};
    return out;
}

// ---- the comment check ------------------------------------------------------

QStringList functionSources(pg::Connection &conn, const QVector<quint32> &oids)
{
    pg::Query q(&conn);
    // pg_get_functiondef raises an error for an aggregate, so the CASE keeps it from being called
    // on one. Version 11 replaced proisagg with prokind, and naming the column the server lacks
    // would fail the query.
    q.setSQL(QStringLiteral("SELECT p.oid, CASE WHEN %1 THEN NULL ELSE pg_get_functiondef(p.oid) END "
                            "FROM pg_proc p WHERE p.oid = CAST(:OID AS oid)")
                 .arg(conn.serverVersion() >= 110000 ? QStringLiteral("p.prokind = 'a'")
                                                     : QStringLiteral("p.proisagg")));
    QStringList out;
    // Exactly one entry is added per OID, an empty one included, so the result at an index belongs
    // to the OID at that index. The same query object serves all of them and is closed before the
    // next value is bound.
    for (const quint32 oid : oids) {
        q.paramByName(QStringLiteral("OID")).setAsOid(oid);
        q.open();
        out << (q.eof() ? QString() : q.fields(1).asString());
        q.close();
    }
    return out;
}

// ---- the index adviser ------------------------------------------------------

AdvisedTable advisedTable(pg::Connection &conn, const QStringList &names)
{
    // database, schema and table at most
    if (names.isEmpty() || names.size() > 3)
        return {};
    // Partitions are let through here because a statement may name one directly. A view or a
    // foreign table of that name counts as not found.
    const RelationNamed r = relationNamed(conn, names, QStringLiteral("'r', 'p'"), true);
    return {r.found, r.oid, r.schema, r.name};
}

// Only the index name is quoted here; tableText and columns are inserted as given and must already
// be valid SQL. With table s.t and columns a, b the line ends in ON s.t(a, b).
QString indexReportLine(const QString &indexName, const QString &tableText, const QString &columns,
                        sqltext::NameCase nameCase)
{
    return QStringLiteral("CREATE INDEX ") + sqltext::quoteCatalogIdent(indexName, nameCase) + QStringLiteral(" ON ")
           + tableText + QLatin1Char('(') + columns + QLatin1Char(')');
}

// ---- the source window ------------------------------------------------------

QStringList sourceTemplateLines(ObjectKind::Code kind, const QString &schema, const QString &name,
                                sqltext::NameCase nameCase)
{
    const QString target =
        sqltext::quoteCatalogIdent(schema, nameCase) + QLatin1Char('.') + sqltext::quoteCatalogIdent(name, nameCase);
    // Only the PL/pgSQL form is live text; the SQL, internal and C forms stay behind -- until the
    // user picks one. The argument list and the return type are placeholders, so the text needs
    // completing before it can run. An empty string stands for a blank line.
    if (kind == ObjectKind::Function)
        return {QStringLiteral("CREATE FUNCTION ") + target + QStringLiteral("() /* (引数, 引数...) */"),
                QStringLiteral("RETURNS -- 戻り値のデータ型"),
                QStringLiteral("-- 手続き言語の指定が【PL/pgSQL】の場合"),
                QStringLiteral("AS $$"),
                QStringLiteral("BEGIN"),
                QStringLiteral("  NULL;"),
                QStringLiteral("END ;"),
                QStringLiteral("$$ LANGUAGE plpgsql;"),
                QString(),
                QStringLiteral("-- 手続き言語の指定が【SQL】の場合"),
                QStringLiteral("--AS '"),
                QStringLiteral("--  NULL;"),
                QStringLiteral("--' LANGUAGE SQL;"),
                QString(),
                QStringLiteral("-- 手続き言語の指定が【internal】の場合"),
                QStringLiteral("--AS ''"),
                QStringLiteral("--LANGUAGE internal STRICT;"),
                QString(),
                QStringLiteral("-- 手続き言語の指定が【C】の場合"),
                QStringLiteral("--AS '', ''"),
                QStringLiteral("--LANGUAGE C STRICT;"),
                QString()};
    // Every kind other than Function ends up here. The composite, enum, range, base and shell
    // forms follow one another as live text under one CREATE TYPE, with only their headings
    // commented, so the user keeps one form and deletes the rest. Square brackets mark optional
    // parts, as in the PostgreSQL syntax summaries, and are not SQL to be run.
    return {QStringLiteral("CREATE TYPE ") + target,
            QStringLiteral("-- 複合型の場合"),
            QStringLiteral("AS ("),
            QStringLiteral("    [ attribute_name data_type [ COLLATE collation ] [, ... ] ]"),
            QStringLiteral(")"),
            QStringLiteral("-- 列挙型の場合"),
            QStringLiteral("AS ENUM ("),
            QStringLiteral("    [ 'label' [, ... ] ]"),
            QStringLiteral(")"),
            QStringLiteral("-- 範囲型の場合(Ver9.2から使用可)"),
            QStringLiteral("AS RANGE ("),
            QStringLiteral("    SUBTYPE = subtype"),
            QStringLiteral("    [ , SUBTYPE_OPCLASS = subtype_operator_class ]"),
            QStringLiteral("    [ , COLLATION = collation ]"),
            QStringLiteral("    [ , CANONICAL = canonical_function ]"),
            QStringLiteral("    [ , SUBTYPE_DIFF = subtype_diff_function ]"),
            QStringLiteral(")"),
            QStringLiteral("-- 基本型の場合"),
            QStringLiteral("("),
            QStringLiteral("    INPUT = input_function,"),
            QStringLiteral("    OUTPUT = output_function"),
            QStringLiteral("    [ , RECEIVE = receive_function ]"),
            QStringLiteral("    [ , SEND = send_function ]"),
            QStringLiteral("    [ , TYPMOD_IN = type_modifier_input_function ]"),
            QStringLiteral("    [ , TYPMOD_OUT = type_modifier_output_function ]"),
            QStringLiteral("    [ , ANALYZE = analyze_function ]"),
            QStringLiteral("    [ , INTERNALLENGTH = { internallength | VARIABLE } ]"),
            QStringLiteral("    [ , PASSEDBYVALUE ]"),
            QStringLiteral("    [ , ALIGNMENT = alignment ]"),
            QStringLiteral("    [ , STORAGE = storage ]"),
            QStringLiteral("    [ , LIKE = like_type ]"),
            QStringLiteral("    [ , CATEGORY = category ]"),
            QStringLiteral("    [ , PREFERRED = preferred ]"),
            QStringLiteral("    [ , DEFAULT = default ]"),
            QStringLiteral("    [ , ELEMENT = element ]"),
            QStringLiteral("    [ , DELIMITER = delimiter ]"),
            QStringLiteral("    [ , COLLATABLE = collatable ]"),
            QStringLiteral(")"),
            QStringLiteral("-- シェル型の場合"),
            QStringLiteral("CREATE TYPE name")};
}

} // namespace ddl
