/*
 * Builds the SQL for generating test data, loading and unloading with COPY, listing what to back
 * up and comparing schemas. The load functions run catalog queries on a connection and return
 * structs; the other public functions only return text or lines for the caller to execute, and no
 * state is kept between calls. Catalog statements use named parameters such as :SCHEMA, while the
 * generator's inserts and updates number theirs $1, $2 in binding order. For COPY, the option
 * lines are made first and handed to a statement builder, and a typed query is trimmed before it
 * is wrapped. Clauses and catalog columns that older servers lack are chosen by server version.
 */
#include "ddl/datatools.h"

#include "sqltext/sqllines.h"
#include "ddl/function.h"
#include "ddl/objecttype.h"
#include "ddl/table.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "sqltext/sqllex.h"


namespace ddl {

namespace {

// Takes apart the newline-joined name lists that string_agg returns below. Skipping empty parts
// makes an empty text an empty list instead of a list with one empty name.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// --- test data generator -----------------------------------------------------

QVector<GenColumn> loadGenColumns(pg::Connection &conn, const ObjectRef &table)
{
    // attidentity exists from release 10 and attgenerated from 12. Naming a missing column would
    // make the whole query fail, so an older server gets the constant false in its place.
    const int ver = conn.serverVersion();
    const QString identity = ver >= 100000 ? QStringLiteral("a.attidentity <> ''") : QStringLiteral("false");
    const QString generated = ver >= 120000 ? QStringLiteral("a.attgenerated <> ''") : QStringLiteral("false");
    pg::Query q(&conn);
    // format_type with a NULL modifier gives the bare type and with atttypmod the full one, such
    // as numeric against numeric(10,2). The LEFT JOIN keeps columns without a default. The server
    // stores a generated column's expression in pg_attrdef too, so the default read here may be a
    // generation expression; the last flag tells the two apart.
    q.setSQL(QStringLiteral("SELECT a.attname, format_type(a.atttypid, NULL), format_type(a.atttypid, a.atttypmod), "
                            "a.attnotnull, pg_get_expr(d.adbin, d.adrelid), (%1) OR (%2), %2 "
                            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                            "WHERE n.nspname = :SCHEMA AND c.relname = :TBLNAME AND a.attnum > 0 "
                            "AND NOT a.attisdropped ORDER BY a.attnum")
                 .arg(identity, generated));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(table.schema);
    q.paramByName(QStringLiteral("TBLNAME")).setAsString(table.name);
    q.open();
    QVector<GenColumn> out;
    // There is no first() call: the loop relies on open() leaving the query on its first row.
    for (; !q.eof(); q.next()) {
        GenColumn c;
        c.name = q.fields(0).asString();
        c.typeName = q.fields(1).asString();
        c.typeText = q.fields(2).asString();
        c.notNull = q.fields(3).asBoolean();
        c.defaultExpr = q.fields(4).asString();
        // True for both identity forms, ALWAYS and BY DEFAULT, and for generated columns. The
        // narrower flag below it is true for generated columns alone.
        c.serverValue = q.fields(5).asBoolean();
        c.generated = q.fields(6).asBoolean();
        out << c;
    }
    return out;
}

QVector<GenKeyConstraint> loadGenKeyConstraints(pg::Connection &conn, const ObjectRef &table)
{
    pg::Query q(&conn);
    // WITH ORDINALITY keeps the key's own column order, so the two lists pair up by position:
    // FOREIGN KEY (b, a) REFERENCES p (y, x) gives b, a and y, x. Ordering by attnum instead would
    // break that pairing. Primary and unique keys have no parent table, and the LEFT JOINs keep
    // their rows with the parent fields NULL.
    q.setSQL(QStringLiteral(
        "SELECT co.conname, co.contype, "
        "(SELECT string_agg(a.attname, E'\\n' ORDER BY k.i) FROM unnest(co.conkey) WITH ORDINALITY k(n, i) "
        " JOIN pg_attribute a ON a.attrelid = co.conrelid AND a.attnum = k.n), "
        "pn.nspname, pc.relname, "
        "(SELECT string_agg(a.attname, E'\\n' ORDER BY k.i) FROM unnest(co.confkey) WITH ORDINALITY k(n, i) "
        " JOIN pg_attribute a ON a.attrelid = co.confrelid AND a.attnum = k.n) "
        "FROM pg_constraint co JOIN pg_class c ON c.oid = co.conrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_class pc ON pc.oid = co.confrelid LEFT JOIN pg_namespace pn ON pn.oid = pc.relnamespace "
        "WHERE n.nspname = :SCHEMA AND c.relname = :TBLNAME AND co.contype IN ('p', 'u', 'f') "
        "ORDER BY co.conname"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(table.schema);
    q.paramByName(QStringLiteral("TBLNAME")).setAsString(table.name);
    q.open();
    QVector<GenKeyConstraint> out;
    for (; !q.eof(); q.next()) {
        GenKeyConstraint k;
        k.name = q.fields(0).asString();
        const QString kind = q.fields(1).asString();
        // at(0) needs a non-empty string, so an empty kind becomes a null QChar. The query lets
        // through p (primary), u (unique) and f (foreign).
        k.kind = kind.isEmpty() ? QChar() : kind.at(0);
        k.columns = lines(q.fields(2).asString());
        k.parentSchema = q.fields(3).asString();
        k.parentTable = q.fields(4).asString();
        k.parentColumns = lines(q.fields(5).asString());
        out << k;
    }
    return out;
}

// LIKE never copies foreign keys, so rows in the scratch table are not checked against parent
// tables. Generated columns become ordinary ones because INCLUDING GENERATED is not asked for,
// which lets genScratchFillSQL copy them with SELECT *. A copied serial default still calls
// nextval on the target's own sequence.
QString scratchTableSQL(const QString &scratch, const ObjectRef &target, int serverVersion, sqltext::NameCase nameCase)
{
    return QStringLiteral("CREATE TEMP TABLE ") + sqltext::quoteCatalogIdent(scratch, nameCase) + QStringLiteral(" (LIKE ")
        + sqltext::quoteCatalogIdent(target.schema, nameCase) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(target.name, nameCase)
        + QStringLiteral(" INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING INDEXES")
        + (serverVersion >= 100000 ? QStringLiteral(" INCLUDING IDENTITY)") : QStringLiteral(")"));
}

// The pg_temp prefix ties the name to this session's temporary table even when a permanent table
// has the same name. CREATE TEMP TABLE above needs no prefix, since TEMP already picks the schema.
// Both must be given the same nameCase, or they may name different tables.
QString scratchTableName(const QString &scratch, sqltext::NameCase nameCase)
{
    return QStringLiteral("pg_temp.") + sqltext::quoteCatalogIdent(scratch, nameCase);
}

// Dropping through the pg_temp name keeps a permanent table of the same name out of reach.
QString dropScratchTableSQL(const QString &scratch, sqltext::NameCase nameCase)
{
    return tableDropStatement(scratchTableName(scratch, nameCase), false, true);
}

// --- test data generator: the statements of a run ---------------------------

namespace {

QString genIdent(const QString &name)
{
    return sqltext::quoteCatalogIdent(name, sqltext::NameCase::Quoted);
}

QStringList genIdents(const QStringList &names)
{
    QStringList out;
    out.reserve(names.size());
    for (const QString &n : names)
        out << genIdent(n);
    return out;
}

// From 10 on an identity column takes the value given only when told so.
QString overridingSystemValue(int serverVersion)
{
    return serverVersion >= 100000 ? QStringLiteral(" OVERRIDING SYSTEM VALUE") : QString();
}

} // namespace

QString genTableName(const ObjectRef &table)
{
    return genIdent(table.schema) + QLatin1Char('.') + genIdent(table.name);
}

QString genLinkTableName(const QString &schema, const QString &table)
{
    // Without a schema the name stays unqualified, and the server resolves it by the session's
    // search_path.
    if (schema.isEmpty())
        return genIdent(table);
    return genTableName({schema, table});
}

// Only values without an expression take a parameter number. With a = now() as an expression and b
// and c as plain values, the text ends in VALUES (now(), $1, $2), so the caller binds just b and
// c, in list order. Expressions go in as raw SQL, and at least one value is needed for a valid
// statement.
QString genInsertSQL(const QString &target, const QVector<GenColumnValue> &values)
{
    QStringList names, exprs;
    int n = 0;
    for (const GenColumnValue &v : values) {
        names << genIdent(v.column);
        exprs << (v.expression ? *v.expression : QStringLiteral("$%1").arg(++n));
    }
    // The three texts go into one arg() call, which replaces in a single pass. With chained calls,
    // a %2 inside an expression would be taken for a marker.
    return QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
        .arg(target, names.join(QStringLiteral(", ")), exprs.join(QStringLiteral(", ")));
}

QString genCopySQL(const QString &target, const QStringList &columns)
{
    return QStringLiteral("COPY %1(%2) FROM STDIN").arg(target, genIdents(columns).join(QStringLiteral(", ")));
}

// The numbering runs on from SET into WHERE: for a as a plain value, b as an expression and keys
// id and k, a is $1, id is $2 and k is $3. The caller binds the plain values first and then the
// keys. At least one key is needed, and a NULL key value matches no row because the comparison is
// a plain equals sign.
QString genUpdateSQL(const QString &target, const QVector<GenColumnValue> &values, const QStringList &keys)
{
    QStringList sets;
    int n = 0;
    for (const GenColumnValue &v : values)
        sets << genIdent(v.column) + QStringLiteral(" = ") + (v.expression ? *v.expression : QStringLiteral("$%1").arg(++n));
    QStringList where;
    for (const QString &k : keys)
        where << genIdent(k) + QStringLiteral(" = $%1").arg(++n);
    return QStringLiteral("UPDATE %1 SET %2\nWHERE %3")
        .arg(target, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
}

// The parentheses make the cast cover the whole expression: 1 + 2 with type text becomes (1 +
// 2)::text, where a bare 1 + 2::text would cast only the 2. An empty type leaves the expression's
// own type.
QString genFixedValueCheckSQL(const QString &value, const QString &typeText)
{
    return QStringLiteral("SELECT (") + value + QLatin1Char(')')
        + (typeText.isEmpty() ? QString() : QStringLiteral("::") + typeText);
}

// The table arrives already quoted, as genLinkTableName returns it, while the columns are raw
// names quoted here. Quoting the table again would turn its quotes into part of the name.
QString genLinkSelectSQL(const QString &table, const QStringList &columns)
{
    return QStringLiteral("SELECT ") + genIdents(columns).join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table;
}

QString genAllRowsSQL(const QString &table)
{
    return QStringLiteral("SELECT * FROM ") + table;
}

// The condition is SQL without the WHERE keyword and is copied as it stands. An empty one reads
// the keys of every row.
QString genKeyRowsSQL(const QString &table, const QStringList &keys, const QString &condition)
{
    QString text = QStringLiteral("SELECT ") + genIdents(keys).join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table;
    if (!condition.isEmpty())
        text += QStringLiteral("\nWHERE ") + condition;
    return text;
}

// With no column list, SELECT * pairs columns by position, which holds because scratchTableSQL
// copies the target's columns in order. The overriding clause is needed as the copy keeps ALWAYS
// identity columns, which otherwise refuse given values. Without ORDER BY, the server chooses
// which rows fall within the limit.
QString genScratchFillSQL(const QString &scratch, const QString &target, int limit, int serverVersion)
{
    return QStringLiteral("INSERT INTO ") + scratch + overridingSystemValue(serverVersion)
        + QStringLiteral(" SELECT * FROM ") + target + QStringLiteral(" LIMIT ") + QString::number(limit);
}

// The same list on both sides puts each value in the column of the same name. Generated columns
// must be left out of it, since the server accepts no values for them. The insert goes into the
// target itself, so its foreign keys and triggers, which the scratch table lacks, take part.
QString genTryScratchRowsSQL(const QString &target, const QString &scratch, const QStringList &columns,
                             int serverVersion)
{
    const QString list = genIdents(columns).join(QStringLiteral(", "));
    return QStringLiteral("INSERT INTO ") + target + QLatin1Char('(') + list + QLatin1Char(')')
        + overridingSystemValue(serverVersion) + QStringLiteral(" SELECT ") + list + QStringLiteral(" FROM ") + scratch;
}

// --- loader ------------------------------------------------------------------

QString loaderColumnsSQL()
{
    // The WHERE tests on N and A discard rows where those joins found nothing, so a table without
    // columns returns no rows. typname is the catalog's short name, such as int4, where
    // loadGenColumns reads integer through format_type.
    return QStringLiteral("SELECT A.attname, T.typname "
                          "FROM pg_class C LEFT JOIN pg_namespace N ON C.relnamespace = N.oid "
                          "LEFT JOIN pg_attribute A   ON C.oid = A.attrelid "
                          "LEFT JOIN pg_type T        ON A.atttypid = T.oid "
                          "WHERE  C.relkind IN ('r', 'p') "
                          "AND    N.nspname = :SCHEMA "
                          "AND    C.relname = :TABLE "
                          "AND    A.attnum > 0 "
                          "AND    A.attisdropped = False "
                          "ORDER BY A.attnum");
}

QString allTablesSQL()
{
    // Includes the tables of the server's own schemas, unlike backupTablesSQL, which filters most
    // of them out.
    return QStringLiteral("SELECT schemaname, tablename FROM pg_tables ORDER BY 1,2");
}

// --- loader: COPY statements ----------------------------------------------------

namespace {

// Whether an option's text is left out: empty or only blanks and line breaks.
bool blankText(const QString &s)
{
    for (const QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

QString copyTableName(const ObjectRef &table)
{
    return sqltext::quoteCatalogIdent(table.schema, sqltext::NameCase::Quoted) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(table.name, sqltext::NameCase::Quoted);
}

QString copyColumnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << sqltext::quoteCatalogIdent(c, sqltext::NameCase::Quoted);
    return quoted.join(QLatin1Char(','));
}

// Gives one list entry per line: the head, the direction, each option, then a semicolon. Columns a
// and b of s.t give COPY "s"."t"("a","b"), TO STDOUT, CSV and the semicolon. An empty column list
// leaves out the parentheses, and the server then takes the table's columns in their own order.
QStringList copyTableStatement(const ObjectRef &table, const QStringList &columns, const QString &direction,
                               const QStringList &options)
{
    QString head = QStringLiteral("COPY ") + copyTableName(table);
    if (!columns.isEmpty())
        head += QLatin1Char('(') + copyColumnList(columns) + QLatin1Char(')');
    QStringList lines{head, direction};
    lines << options << QStringLiteral(";");
    return lines;
}

} // namespace

// Returns the options in the unparenthesized COPY syntax, one per line, ready for the statement
// builders below. Text format gets no line because it is the server's default. OIDS is left out
// for an unloaded query, which has no row OIDs, and when serverVersion is 0.
QStringList copyOptionLines(const CopyOptions &o, bool unload, bool query, int dbVer, int serverVersion)
{
    QStringList lines;
    if (o.Format == CopyCSV)
        lines << QStringLiteral("CSV");
    else if (o.Format == CopyBinary)
        lines << QStringLiteral("BINARY");
    if (dbVer >= 90100 && !o.Encoding.isEmpty())
        lines << QStringLiteral("ENCODING ") + sqltext::quoteLiteral(o.Encoding);
    // Binary format has no delimiter and the server refuses one. When the line is left out, the
    // server's default applies: a tab in text format, a comma in CSV.
    if (!blankText(o.Delimiter) && o.Format != CopyBinary)
        lines << QStringLiteral("DELIMITER ") + sqltext::quoteLiteral(o.Delimiter);
    if (!blankText(o.Null))
        lines << QStringLiteral("NULL ") + sqltext::quoteLiteral(o.Null);
    // Tables have had no OIDs since release 12, which refuses the option.
    if (o.Oids && !(unload && query) && serverVersion > 0 && serverVersion < 120000)
        lines << QStringLiteral("OIDS");
    // The server accepts these options only in CSV mode. FORCE QUOTE belongs to COPY TO and FORCE
    // NOT NULL to COPY FROM, so each depends on the direction, and the latter also needs at least
    // one column to be valid.
    if (o.Format == CopyCSV) {
        if (o.Header)
            lines << QStringLiteral("HEADER");
        if (!blankText(o.Quote))
            lines << QStringLiteral("QUOTE ") + sqltext::quoteLiteral(o.Quote);
        if (!blankText(o.Escape))
            lines << QStringLiteral("ESCAPE ") + sqltext::quoteLiteral(o.Escape);
        if (unload && o.ForceQuote)
            lines << QStringLiteral("FORCE QUOTE *");
        if (!unload && o.ForceNotNull && !o.NotNullColumns.isEmpty())
            lines << QStringLiteral("FORCE NOT NULL ") + copyColumnList(o.NotNullColumns);
    }
    return lines;
}

QStringList copyTableToStatement(const ObjectRef &table, const QStringList &columns, const QStringList &options)
{
    return copyTableStatement(table, columns, QStringLiteral("TO STDOUT"), options);
}

// COPY from a query reads whatever SELECT can read, such as a view, which COPY with a table name
// refuses on the way out. An empty column list selects everything.
QStringList copySelectToStatement(const ObjectRef &table, const QStringList &columns, const QStringList &options)
{
    const QString list = columns.isEmpty() ? QStringLiteral("*") : copyColumnList(columns);
    return copyQueryToStatement({QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + copyTableName(table)},
                                options);
}

// The closing parenthesis must stay on a line of its own: copyQueryLines keeps trailing comments,
// and after a query ending in a -- comment a parenthesis on the same line would be commented out.
QStringList copyQueryToStatement(const QStringList &query, const QStringList &options)
{
    QStringList lines{QStringLiteral("COPY (")};
    lines << query << QStringLiteral(")") << QStringLiteral("TO STDOUT");
    lines << options << QStringLiteral(";");
    return lines;
}

QStringList copyTableFromStatement(const ObjectRef &table, const QStringList &columns, const QStringList &options)
{
    return copyTableStatement(table, columns, QStringLiteral("FROM STDIN"), options);
}

// Prepares a typed query for the parentheses of COPY, where a closing semicolon would be a syntax
// error. The flag tells the lexer whether a backslash escapes inside plain quotes, which decides
// where a string ends and so whether a semicolon is a token or part of the text.
QStringList copyQueryLines(const QString &text, bool standardConformingStrings)
{
    QString query = text;
    const QVector<pg::SqlTok> tokens = pg::sqlTokens(query, standardConformingStrings);
    // Walks back over blanks and comments to the last real token and removes it if it is a
    // semicolon: "SELECT 1; -- done" becomes "SELECT 1 -- done". A query that ends in anything
    // else is left as it is.
    for (auto it = tokens.crbegin(); it != tokens.crend(); ++it) {
        if (it->kind == pg::SqlToken::Space || it->kind == pg::SqlToken::LineComment
            || it->kind == pg::SqlToken::BlockComment)
            continue;
        // Token positions refer to the text as it was lexed. They stay valid here because the loop
        // ends right after this one removal.
        if (it->kind == pg::SqlToken::Semicolon)
            query.remove(it->pos, it->len);
        break;
    }
    QStringList lines = SqlTextLines(query);
    // Drops the blank lines left at the end, so a text of nothing but blanks gives an empty list.
    while (!lines.isEmpty() && blankText(lines.last()))
        lines.removeLast();
    return lines;
}

// --- backup ------------------------------------------------------------------

// "_" stands for any character in LIKE: escaped, so that a schema of the
// user's named "pgdata" is not taken for one of the server's own.
QString backupSchemasSQL()
{
    // Leaves out schemas such as pg_toast and pg_temp_1 but lets pg_catalog back in.
    // information_schema does not begin with pg_, so it is listed too.
    return QStringLiteral(
        "SELECT nspname FROM pg_namespace WHERE (NOT(nspname LIKE 'pg\\_%') OR nspname = 'pg_catalog') ORDER BY 1");
}

QString backupTablesSQL()
{
    // Uses the same schema filter as backupSchemasSQL. Change the two together, or tables will be
    // listed under schemas the other list lacks.
    return QStringLiteral("SELECT schemaname, tablename FROM   pg_tables "
                          "WHERE (NOT(schemaname LIKE 'pg\\_%') OR schemaname = 'pg_catalog') "
                          "ORDER BY schemaname, tablename");
}

// --- object comparison -------------------------------------------------------

namespace {

// The select list of one kind: kind, name, schema, order, argument type
// names, return type, oid, table; and the column its schema is filtered by.
struct KindSelect {
    QString columns;
    // Its alias, such as TblNsp or Nms, must be one that the FROM clause of objectClauses defines
    // for the same kind, or the query fails.
    QString schemaColumn;
};

KindSelect kindSelect(const CompareKind &kind)
{
    const QString none = QStringLiteral("''");
    // Gives every kind the same nine columns with the same types, as UNION ALL requires. Kinds
    // without a value for a column pass the empty literal.
    auto cols = [&kind, &none](const QString &name, const QString &schema, const QString &param, const QString &rtn,
                               const QString &oid, const QString &table, const QString &argKey = QString()) {
        // Each arg() call fills the lowest markers still left: the first takes %1 to %3, the order
        // number %4, and the last %5 to %9. The oid is cast to bigint because it is unsigned and
        // can exceed the range of int.
        return QStringLiteral("SELECT CAST('%1' AS text) AS ObjTyp, CAST(%2 AS text) AS ObjNm, CAST(%3 AS text) AS SchNm, "
                              "%4 AS OrdNo, CAST(%5 AS text) AS Param, CAST(%6 AS text) AS Rtn, CAST(%7 AS bigint) AS OIDNo, "
                              "CAST(%8 AS text) AS TblNm, CAST(%9 AS text) AS ArgKey")
            .arg(kind.word, name, schema)
            .arg(kind.order)
            .arg(param, rtn, oid, table, argKey.isEmpty() ? none : argKey);
    };
    switch (kind.code) {
    case ObjectKind::Table:
    case ObjectKind::View:
        // The oid is -1 for every kind except functions, the only ones whose oid is read here.
        return {cols(QStringLiteral("TblInf.relname"), QStringLiteral("TblNsp.nspname"), none, none, QStringLiteral("-1"), none),
                QStringLiteral("TblNsp.nspname")};
    case ObjectKind::Index:
    case ObjectKind::Sequence:
        return {cols(QStringLiteral("C.relname"), QStringLiteral("N.nspname"), none, none, QStringLiteral("-1"), none),
                QStringLiteral("N.nspname")};
    case ObjectKind::Function:
        // every argument's type (OUT ones included) by name, in order
        return {cols(QStringLiteral("Prc.proname"), QStringLiteral("Nms.nspname"),
                     functionArgTypesExpr(QStringLiteral("Prc")),
                     QStringLiteral("COALESCE(Typ.typname, '')"), QStringLiteral("Prc.oid"), none,
                     functionArgKeyExpr(QStringLiteral("Prc"))),
                QStringLiteral("Nms.nspname")};
    case ObjectKind::Type:
        // the kind of type (typtype) rides along: a domain is written by
        // its own writer
        return {cols(QStringLiteral("T.typname"), QStringLiteral("N.nspname"), QStringLiteral("T.typtype"), none,
                     QStringLiteral("-1"), none),
                QStringLiteral("N.nspname")};
    case ObjectKind::Trigger:
        // the trigger's table (plain, partitioned, foreign) or view
        return {cols(QStringLiteral("TrgInf.tgname"), QStringLiteral("Nms.nspname"), none, none, QStringLiteral("-1"),
                     QStringLiteral("TblInf.relname")),
                QStringLiteral("Nms.nspname")};
    case ObjectKind::Rule:
        return {cols(QStringLiteral("r.rulename"), QStringLiteral("ns.nspname"), none, none, QStringLiteral("-1"),
                     QStringLiteral("c.relname")),
                QStringLiteral("ns.nspname")};
    default:
        // Other kinds, constraints among them, get empty strings, which do not make a valid
        // SELECT. Callers must pass only the kinds handled above.
        return {};
    }
}

} // namespace

QString compareObjectListSQL(const QVector<CompareKind> &kinds, bool allSchemas)
{
    QStringList selects;
    for (const CompareKind &kind : kinds) {
        const KindSelect k = kindSelect(kind);
        // For types, the leading WHERE is cut off with mid(5) and the rest wrapped: WHERE x
        // becomes WHERE ((x) OR T.typtype = 'd'). The outer parentheses matter because AND binds
        // tighter than OR: without them the schema filter added below would apply only to the
        // domains, and other types would come from every schema.
        auto [from, where] = objectClauses(kind.code);
        // domains are compared with the other types
        if (kind.code == ObjectKind::Type && where.trimmed().startsWith(QLatin1String("WHERE")))
            where = QStringLiteral("WHERE ((") + where.trimmed().mid(5) + QStringLiteral(") OR T.typtype = 'd')");
        QString sql = k.columns + QLatin1Char(' ') + from + QLatin1Char(' ') + where;
        // Some kinds may have no condition of their own, and the schema filter then has to open
        // the WHERE clause itself.
        const QString joiner = where.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND   ");
        if (allSchemas)
            // every schema of the user's: not the system's own
            sql += QLatin1Char('\n') + joiner + k.schemaColumn + QStringLiteral(" <> 'information_schema' AND ")
                + k.schemaColumn + QStringLiteral(" NOT LIKE 'pg\\_%'");
        else
            sql += QLatin1Char('\n') + joiner + k.schemaColumn + QStringLiteral(" = :SCHEMA");
        selects << sql;
    }
    // The positions stand for the order number, the name and the schema, and they sort the whole
    // union, not its last SELECT. At least one kind is needed, since an empty list leaves a bare
    // ORDER BY.
    return selects.join(QStringLiteral("\nUNION ALL\n")) + QStringLiteral("\nORDER BY 4, 2, 3");
}

// Reads privileges as text that can be compared directly. Routines are keyed by oid, since
// overloads share a name, and types by schema and name. An object the catalog does not have gets
// no entry, while one with no privileges gets an empty text.
ComparisonAcls loadComparisonAcls(pg::Connection &conn, const QVector<quint32> &routines,
                                  const QVector<ObjectRef> &types)
{
    ComparisonAcls out;
    // Gives one line per privilege, such as "alice USAGE WITH GRANT OPTION"; grantee 0 means
    // PUBLIC. A NULL ACL stands for the built-in defaults, so acldefault spells them out and an
    // untouched object compares equal to one with the same rights granted explicitly. Sorting the
    // lines removes differences in grant order. The markers take the ACL column, the object type
    // letter and the owner.
    const QString entries = QStringLiteral(
        "COALESCE((SELECT string_agg(g.line, E'\\n' ORDER BY g.line) FROM (SELECT CASE WHEN a.grantee = 0 "
        "THEN 'PUBLIC' ELSE pg_get_userbyid(a.grantee) END || ' ' || a.privilege_type || CASE WHEN a.is_grantable "
        "THEN ' WITH GRANT OPTION' ELSE '' END AS line FROM aclexplode(COALESCE(%1, acldefault('%2', %3))) AS a) AS g), '')");
    pg::Query q(&conn);
    if (!routines.isEmpty()) {
        q.setSQL(QStringLiteral("SELECT p.oid, ") + entries.arg(QStringLiteral("p.proacl"), QStringLiteral("f"), QStringLiteral("p.proowner"))
                 + QStringLiteral(" FROM pg_proc AS p WHERE p.oid = ANY (CAST(:OIDS AS oid[]))"));
        q.paramByName(QStringLiteral("OIDS")).setAsString(oidArrayLiteral(routines));
        q.open();
        for (; !q.eof(); q.next())
            out.routines.insert(q.fields(0).asOid(), q.fields(1).asString());
        q.close();
    }
    if (!types.isEmpty()) {
        // unnest with two arrays pairs them element by element, so asking for s1.a and s2.b does
        // not also bring s1.b. Both arrays must therefore list the types in the same order, which
        // is why both are built from the same vector.
        q.setSQL(QStringLiteral("SELECT n.nspname, t.typname, ")
                 + entries.arg(QStringLiteral("t.typacl"), QStringLiteral("T"), QStringLiteral("t.typowner"))
                 + QStringLiteral(" FROM pg_type AS t JOIN pg_namespace AS n ON n.oid = t.typnamespace "
                                  "JOIN unnest(CAST(:SCHEMAS AS text[]), CAST(:NAMES AS text[])) AS r(s, n) "
                                  "ON r.s = n.nspname AND r.n = t.typname"));
        q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(types));
        q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(types));
        q.open();
        // The \x01 between schema and name keeps pairs such as a, bc and ab, c from sharing a key.
        // Code that looks up a type must join the two in the same way.
        for (; !q.eof(); q.next())
            out.types.insert(q.fields(0).asString() + QLatin1Char('\x01') + q.fields(1).asString(), q.fields(2).asString());
        q.close();
    }
    return out;
}

} // namespace ddl
