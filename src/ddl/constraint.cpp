/*
 * Reads table constraints from the PostgreSQL catalogs into ConstraintDef values and turns such
 * values back into ALTER TABLE text. The batch loader does the reading: a first query fills the
 * scalar fields and sorts the rows found into foreign keys and index-backed kinds, then at most
 * two more queries append the column lists, matched back by position. The script builder needs
 * those lists complete and in key order, because it writes them as they stand. Scripts are string
 * lists holding one clause per item, with the closing semicolon as an item of its own. Catalog
 * names stay unquoted in the value and are quoted on output, except operator classes and exclusion
 * operators, which are stored ready to write.
 */
#include "ddl/constraint.h"

#include "ddl/ddlscript.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "ddl/ddlquote.h"
#include "ddl/sqlparts.h"
#include "ddl/storage.h"
#include "ddl/readgroup.h"
#include "sqltext/sqllines.h"

namespace ddl {

namespace {
QString quotedList(const QStringList &names, sqltext::NameCase nameCase)
{
    QStringList q;
    for (const QString &n : names)
        q << sqltext::quoteCatalogIdent(n, nameCase);
    return q.join(QStringLiteral(", "));
}

// Only the schema is quoted here, so `name` must arrive already quoted. A pg_catalog name stays
// bare because the server searches that schema implicitly.
QString qualifiedIfNeeded(const QString &schema, const QString &name, sqltext::NameCase nameCase)
{
    if (schema.isEmpty() || schema == QLatin1String("pg_catalog"))
        return name;
    return sqltext::quoteCatalogIdent(schema, nameCase) + QLatin1Char('.') + name;
}
} // namespace

// The parts follow the order the EXCLUDE grammar demands: column or expression, operator class,
// sort order, nulls placement, then WITH and the operator.
QString ExcludeElement::sql(sqltext::NameCase nameCase) const
{
    // A column takes precedence over an expression. The expression is written as it stands, so it
    // must already carry any parentheses it needs.
    QString s = column.isEmpty() ? expression.trimmed() : sqltext::quoteCatalogIdent(column, nameCase);
    if (!opclass.trimmed().isEmpty())
        s += QLatin1Char(' ') + opclass.trimmed();
    const bool desc = order.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    if (desc)
        s += QStringLiteral(" DESC");
    // Ascending order puts nulls last by default and descending puts them first. So DESC with LAST
    // gives " DESC NULLS LAST", while DESC with FIRST gives just " DESC" and an empty order with
    // LAST adds nothing.
    const QString n = nulls.trimmed().toUpper();
    // only what differs from the order's own NULLS placement
    if (n == QLatin1String("FIRST") && !desc)
        s += QStringLiteral(" NULLS FIRST");
    else if (n == QLatin1String("LAST") && desc)
        s += QStringLiteral(" NULLS LAST");
    if (!op.trimmed().isEmpty())
        s += QStringLiteral(" WITH ") + op.trimmed();
    return s;
}

QString referentialAction(QChar code)
{
    switch (code.toLatin1()) {
    case 'r':
        return QStringLiteral("RESTRICT");
    case 'c':
        return QStringLiteral("CASCADE");
    case 'n':
        return QStringLiteral("SET NULL");
    case 'd':
        return QStringLiteral("SET DEFAULT");
    // Takes 'a' as well as a blank or unknown code, so the result is always a keyword that can
    // follow ON UPDATE or ON DELETE.
    default:
        return QStringLiteral("NO ACTION");
    }
}

QVector<ObjectRef> loadKeyConstraintNames(pg::Connection &conn, const QStringList &schemas)
{
    QVector<ObjectRef> out;
    forEachRowInSchemas(conn,
                        QStringLiteral("SELECT n.nspname, c.conname FROM pg_constraint c "
                                       "JOIN pg_namespace n ON n.oid = c.connamespace "
                                       "WHERE c.contype IN ('p', 'u', 'x') "
                                       "AND n.nspname = ANY (CAST(:SCHEMAS AS text[]))"),
                        schemas, [&](const pg::Query &q) { out.push_back({q.fields(0).asString(), q.fields(1).asString()}); });
    return out;
}

// The attribute join is an inner one, so a key that is an expression (attnum 0 in indkey) yields
// no row, and the list can be shorter than the index's key. An unknown index gives an empty list.
QStringList indexKeyColumns(pg::Connection &conn, const QString &schema, const QString &index)
{
    pg::Query q(&conn);
    // indkey counts from 0 while the series counts from 1, hence s.k - 1. From server 11 on an
    // index can carry INCLUDE columns, which indnatts counts too, so indnkeyatts is the bound
    // there; older servers lack that column.
    q.setSQL(QStringLiteral(
                 "SELECT a.attname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                 "JOIN pg_index i ON i.indexrelid = c.oid "
                 "CROSS JOIN LATERAL generate_series(1, %1) AS s(k) "
                 "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[s.k - 1] "
                 "WHERE n.nspname = :SCHEMA AND c.relname = :NAME ORDER BY s.k")
                 .arg(conn.serverVersion() >= 110000 ? QStringLiteral("i.indnkeyatts")
                                                     : QStringLiteral("i.indnatts")));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("NAME")).setAsString(index);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

ConstraintDef loadConstraintDef(
    pg::Connection &conn, const QString &schema, const QString &table, const QString &name, sqltext::NameCase nameCase)
{
    // Taking the first item is sound even for a missing constraint, because the batch loader
    // returns one entry for each one asked.
    return loadConstraintDefs(conn, {TableObjectRef{schema, table, name}}, nameCase).constFirst();
}

QVector<ConstraintDef> loadConstraintDefs(
    pg::Connection &conn, const QVector<TableObjectRef> &constraints, sqltext::NameCase nameCase)
{
    const int n = constraints.size();
    // Sized once and never resized afterwards, so positions in `out` stay valid through all the
    // queries. The names are filled in up front, so an entry that is not found still says what was
    // asked.
    QVector<ConstraintDef> out(n);
    for (int i = 0; i < n; ++i) {
        out[i].schema = constraints.at(i).schema;
        out[i].table = constraints.at(i).table;
        out[i].name = constraints.at(i).name;
    }
    if (constraints.isEmpty())
        return out;
    const int ver = conn.serverVersion();
    const QString nkeys = ver >= 110000 ? QStringLiteral("i.indnkeyatts") : QStringLiteral("i.indnatts");
    // The asked names unnested with their position: each row says which
    // asked constraint it fills (one asked twice is filled twice).
    pg::Query q(&conn);
    // The inner joins drop a constraint whose schema, table or name is missing, which leaves its
    // entry at found false. The left joins keep kinds with no referenced table or index, such as a
    // check, and COALESCE turns their gaps into empty strings.
    q.setSQL(QStringLiteral(
        "SELECT o.ord, co.oid, co.contype::text, COALESCE(pg_get_expr(co.conbin, co.conrelid), ''), "
        "COALESCE(fn.nspname, ''), COALESCE(ft.relname, ''), COALESCE(ci.relname, ''), "
        "co.confupdtype::text, co.confdeltype::text, co.confmatchtype::text, "
        "co.condeferrable, co.condeferred, co.convalidated, co.connoinherit, "
        "co.conindid, COALESCE(ts.spcname, ''), COALESCE(am.amname, ''), "
        "COALESCE(pg_get_expr(i.indpred, i.indrelid), ''), "
        "COALESCE(%1, '') "
        "FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:TABLES AS text[]), CAST(:NAMES AS text[])) "
        "WITH ORDINALITY AS o(nsp, rel, con, ord) "
        "JOIN pg_namespace n ON n.nspname = o.nsp "
        "JOIN pg_class t ON t.relnamespace = n.oid AND t.relname = o.rel "
        "JOIN pg_constraint co ON co.conrelid = t.oid AND co.conname = o.con "
        "LEFT JOIN pg_class ft ON ft.oid = co.confrelid "
        "LEFT JOIN pg_namespace fn ON fn.oid = ft.relnamespace "
        "LEFT JOIN pg_class ci ON ci.oid = co.conindid "
        "LEFT JOIN pg_index i ON i.indexrelid = co.conindid "
        "LEFT JOIN pg_am am ON am.oid = ci.relam "
        "LEFT JOIN pg_tablespace ts ON ts.oid = ci.reltablespace "
        "ORDER BY o.ord").arg(commentOf(QStringLiteral("co.oid"), "pg_constraint")));
    // The three arrays are unnested side by side, so they must be built from the same list in the
    // same order: the nth schema, table and name form one constraint.
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(constraints));
    q.paramByName(QStringLiteral("TABLES")).setAsString(tableArrayLiteral(constraints));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(constraints));
    q.open();
    // the found foreign keys (their place in `out`), and the found keys
    // with an index (their place and the index's oid)
    QVector<int> foreignAt, indexedAt;
    QVector<quint32> foreignOids, indexOids;
    for (q.first(); !q.eof(); q.next()) {
        // Ordinality counts from 1 and the vector from 0, so ord 1 fills out[0].
        const qint64 pos = q.fields(0).asLargeInt() - 1;
        if (pos < 0 || pos >= n)
            continue;
        ConstraintDef &def = out[int(pos)];
        def.found = true;
        def.oid = q.fields(1).asOid();
        def.kind = q.fields(2).asString().front();
        def.check = q.fields(3).asString();
        def.refSchema = q.fields(4).asString();
        def.refTable = q.fields(5).asString();
        // The referential codes are blank for anything but a foreign key. An empty text is turned
        // into a blank as well, so front() is never called on an empty string.
        auto code = [&](int i) {
            const QString s = q.fields(i).asString();
            return s.isEmpty() ? QLatin1Char(' ') : s.front();
        };
        def.onUpdate = code(7);
        def.onDelete = code(8);
        def.match = code(9);
        def.deferrable = q.fields(10).asBoolean();
        def.initiallyDeferred = q.fields(11).asBoolean();
        // The catalog stores the opposite sense: convalidated is true for a constraint that has
        // been checked.
        def.notValid = !q.fields(12).asBoolean();
        def.noInherit = q.fields(13).asBoolean();
        def.comment = q.fields(18).asString();
        // For a foreign key conindid is the index on the referenced table, so its name goes to
        // refIndex and its tablespace, method and predicate are not taken over as the constraint's
        // own.
        if (def.kind == QLatin1Char('f')) {
            def.refIndex = q.fields(6).asString();
            // The position and the oid are appended together, so the same subscript in both lists
            // means the same constraint; the follow-up query relies on that.
            foreignAt << int(pos);
            foreignOids << def.oid;
        } else if (def.kind == QLatin1Char('p') || def.kind == QLatin1Char('u') || def.kind == QLatin1Char('x')) {
            def.tablespace = q.fields(15).asString();
            def.method = q.fields(16).asString();
            def.predicate = q.fields(17).asString();
            indexedAt << int(pos);
            indexOids << q.fields(14).asOid();
        }
    }
    // Turns a follow-up query's ordinality into a position in `out`, or -1 when out of range. With
    // foreignAt holding 0 and 3, a row with ord 2 gives f = 1 and so belongs to out[3].
    auto place = [](const pg::Query &r, const QVector<int> &at) {
        const qint64 f = r.fields(0).asLargeInt() - 1;
        return f >= 0 && f < at.size() ? at.at(int(f)) : -1;
    };

    if (!foreignAt.isEmpty()) {
        pg::Query k(&conn);
        // conkey and confkey are parallel arrays, so one subscript picks a referencing column and
        // its partner. Ordering by that subscript keeps the pairs in the order of the constraint's
        // definition.
        k.setSQL(QStringLiteral(
            "SELECT o.ord, a.attname, fa.attname "
            "FROM unnest(CAST(:OIDS AS oid[])) WITH ORDINALITY AS o(oid, ord) "
            "JOIN pg_constraint co ON co.oid = o.oid "
            "CROSS JOIN LATERAL generate_subscripts(co.conkey, 1) AS s(i) "
            "JOIN pg_attribute a ON a.attrelid = co.conrelid AND a.attnum = co.conkey[s.i] "
            "JOIN pg_attribute fa ON fa.attrelid = co.confrelid AND fa.attnum = co.confkey[s.i] "
            "ORDER BY o.ord, s.i"));
        k.paramByName(QStringLiteral("OIDS")).setAsString(oidArrayLiteral(foreignOids));
        k.open();
        for (k.first(); !k.eof(); k.next()) {
            const int pos = place(k, foreignAt);
            if (pos < 0)
                continue;
            // Both lists grow by one per row, which keeps fkColumns[i] paired with refColumns[i].
            out[pos].fkColumns << k.fields(1).asString();
            out[pos].refColumns << k.fields(2).asString();
        }
    }
    if (indexedAt.isEmpty())
        return out;

    // the index's elements in key order; for an exclusion constraint with
    // its operator class, order and exclusion operator each
    QVector<quint32> constraintOids;
    // Built in the order of indexedAt, and so of indexOids too, since the next query unnests both
    // arrays together.
    for (int pos : indexedAt)
        constraintOids << out.at(pos).oid;
    pg::Query k(&conn);
    // The index vectors indkey, indclass and indoption count from 0, but the array conexclop
    // counts from 1, so only the latter takes s.k unchanged. The series runs over indnatts to
    // bring in INCLUDE columns too, and the third output column says how many of them are keys. An
    // expression element comes back with an empty column name.
    k.setSQL(QStringLiteral(
                 "SELECT o.ord, s.k, %1, COALESCE(a.attname, ''), pg_get_indexdef(i.indexrelid, s.k::int, false), "
                 "COALESCE(oc.opcname, ''), COALESCE(ocn.nspname, ''), i.indoption[s.k - 1]::int, "
                 "COALESCE(op.oprname, ''), COALESCE(opn.nspname, '') "
                 "FROM unnest(CAST(:IDXS AS oid[]), CAST(:CONOIDS AS oid[])) WITH ORDINALITY AS o(idx, con, ord) "
                 "JOIN pg_index i ON i.indexrelid = o.idx "
                 "CROSS JOIN LATERAL generate_series(1, i.indnatts) AS s(k) "
                 "LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[s.k - 1] "
                 "AND i.indkey[s.k - 1] <> 0 "
                 "LEFT JOIN pg_opclass oc ON oc.oid = i.indclass[s.k - 1] "
                 "LEFT JOIN pg_namespace ocn ON ocn.oid = oc.opcnamespace "
                 "LEFT JOIN pg_constraint co ON co.oid = o.con "
                 "LEFT JOIN pg_operator op ON op.oid = co.conexclop[s.k] "
                 "LEFT JOIN pg_namespace opn ON opn.oid = op.oprnamespace "
                 "ORDER BY o.ord, s.k")
                 .arg(nkeys));
    k.paramByName(QStringLiteral("IDXS")).setAsString(oidArrayLiteral(indexOids));
    k.paramByName(QStringLiteral("CONOIDS")).setAsString(oidArrayLiteral(constraintOids));
    k.open();
    for (k.first(); !k.eof(); k.next()) {
        const int at = place(k, indexedAt);
        if (at < 0)
            continue;
        ConstraintDef &def = out[at];
        const int pos = k.fields(1).asInteger();
        // With two key columns and one included column, positions 1 and 2 are keys and position 3
        // goes to `include`.
        const bool key = pos <= k.fields(2).asInteger();
        const QString column = k.fields(3).asString();
        if (!key) {
            def.include << column;
            continue;
        }
        if (def.kind != QLatin1Char('x')) {
            def.columns << column;
            continue;
        }
        ExcludeElement e;
        e.column = column;
        // The text of pg_get_indexdef is kept only for an expression; a column is stored by name
        // so that it can be quoted on output.
        if (column.isEmpty())
            e.expression = k.fields(4).asString();
        // The class name is quoted first, since the helper prefixes the schema to it without
        // quoting it.
        e.opclass = qualifiedIfNeeded(k.fields(6).asString(),
            sqltext::quoteCatalogIdent(k.fields(5).asString(), sqltext::NameCase::Lower), nameCase);
        // Bit 1 marks descending and bit 2 nulls first. Option 0 becomes ASC and LAST, which sql()
        // writes as nothing; option 3 becomes DESC and FIRST, written as DESC alone; option 1 is
        // written as DESC NULLS LAST.
        const int option = k.fields(7).asInteger();
        const bool desc = option & 1, nullsFirst = option & 2;
        e.order = desc ? QStringLiteral("DESC") : QStringLiteral("ASC");
        e.nulls = nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST");
        const QString op = k.fields(8).asString();
        const QString opSchema = k.fields(9).asString();
        // An operator outside pg_catalog can only be schema-qualified through the
        // OPERATOR(schema.op) form. The operator symbol itself is not an identifier and must not
        // be quoted.
        e.op = opSchema.isEmpty() || opSchema == QLatin1String("pg_catalog") ? op
                                                                             : QStringLiteral("OPERATOR(")
                + sqltext::quoteCatalogIdent(opSchema, nameCase) + QLatin1Char('.') + op + QLatin1Char(')');
        def.elements << e;
    }
    return out;
}

// Each kind adds its own clause after the ADD CONSTRAINT line, followed by the index and WHERE
// clauses, the trailing attributes, the semicolon and an optional COMMENT statement. The table is
// qualified by opts.tablePrefix alone; def.schema is not used here.
QStringList createConstraintSQL(
    const ConstraintDef &def, const ConstraintScriptOptions &opts, sqltext::NameCase nameCase)
{
    QStringList s;
    s << QStringLiteral("ALTER TABLE ") + opts.tablePrefix + sqltext::quoteCatalogIdent(def.table, nameCase)
            + QStringLiteral(" ADD CONSTRAINT ") + sqltext::quoteCatalogIdent(def.name, nameCase);
    const QString include = def.include.isEmpty()
        ? QString()
        : QStringLiteral(" INCLUDE (") + quotedList(def.include, nameCase) + QLatin1Char(')');
    switch (def.kind.toLatin1()) {
    case 'p':
        s << QStringLiteral("PRIMARY KEY (") + quotedList(def.columns, nameCase) + QLatin1Char(')') + include;
        break;
    case 'u': s << QStringLiteral("UNIQUE (") + quotedList(def.columns, nameCase) + QLatin1Char(')') + include; break;
    case 'c': {
        // on one line: the line ends in code become blanks, a literal keeps
        // its own
        const QString text = SqlCodeLines(def.check).join(QLatin1Char(' '));
        s << QStringLiteral("CHECK ") + parenthesise(text) + (def.noInherit ? QStringLiteral(" NO INHERIT") : QString());
        break;
    }
    case 'f': {
        QString line = QStringLiteral("FOREIGN KEY (") + quotedList(def.fkColumns, nameCase)
            + QStringLiteral(") REFERENCES ") + sqltext::quoteCatalogIdent(def.refSchema, nameCase) + QLatin1Char('.')
            + sqltext::quoteCatalogIdent(def.refTable, nameCase) + QLatin1Char('(')
            + quotedList(def.refColumns, nameCase) + QLatin1Char(')');
        // MATCH SIMPLE is the server's default, so 's' writes nothing.
        if (def.match == QLatin1Char('f'))
            line += QStringLiteral(" MATCH FULL");
        else if (def.match == QLatin1Char('p'))
            line += QStringLiteral(" MATCH PARTIAL");
        // Both actions are always spelled out, NO ACTION included.
        line += QStringLiteral(" ON UPDATE ") + referentialAction(def.onUpdate);
        line += QStringLiteral(" ON DELETE ") + referentialAction(def.onDelete);
        s << line;
        break;
    }
    case 'x': {
        QStringList items;
        // An element with neither column nor expression is skipped, as it would leave an empty
        // item between the commas.
        for (const ExcludeElement &e : def.elements)
            if (!e.column.isEmpty() || !e.expression.trimmed().isEmpty())
                items << e.sql(nameCase);
        // the method's name as the catalog holds it, quoted only where it must be
        s << QStringLiteral("EXCLUDE USING ") + sqltext::quoteCatalogIdent(def.method, sqltext::NameCase::Lower)
                 + QStringLiteral(" (")
                 + items.join(QStringLiteral(", ")) + QLatin1Char(')') + include;
        break;
    }
    default:
        break;
    }
    const bool indexed = def.kind == QLatin1Char('p') || def.kind == QLatin1Char('u') || def.kind == QLatin1Char('x');
    // An empty tablespace means the database default, so nothing is written for it even when the
    // option is on.
    if (indexed && opts.usingIndex && !def.tablespace.isEmpty())
        s << QStringLiteral("USING INDEX")
          << QStringLiteral("TABLESPACE ") + sqltext::quoteCatalogIdent(def.tablespace, nameCase);
    // The grammar wants WHERE after USING INDEX TABLESPACE, so this must stay below that step.
    if (def.kind == QLatin1Char('x') && !def.predicate.trimmed().isEmpty())
        s << QStringLiteral("WHERE ") + parenthesise(def.predicate);
    QString tail;
    if (def.deferrable)
        tail += QStringLiteral(" DEFERRABLE");
    // INITIALLY DEFERRED is written only together with DEFERRABLE, as the server refuses it on a
    // constraint declared not deferrable.
    if (def.deferrable && def.initiallyDeferred)
        tail += QStringLiteral(" INITIALLY DEFERRED");
    // Only foreign keys and checks get NOT VALID; a constraint backed by an index cannot be added
    // that way.
    if (def.notValid && (def.kind == QLatin1Char('f') || def.kind == QLatin1Char('c')))
        tail += QStringLiteral(" NOT VALID");
    // The attributes join whichever clause came last, be it the key, the tablespace or the WHERE
    // line. This has to happen before the semicolon is appended, or they would land after it.
    s.last() += tail;
    s << QStringLiteral(";");
    if (!def.comment.isEmpty())
        addStatement(s,
            QStringLiteral("COMMENT ON CONSTRAINT ") + sqltext::quoteCatalogIdent(def.name, nameCase)
                + QStringLiteral(" ON ") + opts.tablePrefix + sqltext::quoteCatalogIdent(def.table, nameCase)
                + QStringLiteral(" IS ") + QuoteLiteral(def.comment));
    return s;
}

// Unlike the create script, this qualifies the table from def.schema, so that field must be
// filled.
QStringList dropConstraintSQL(const ConstraintDef &def, sqltext::NameCase nameCase)
{
    return {constraintDropStatement(sqltext::quoteCatalogIdent(def.schema, nameCase) + QLatin1Char('.')
                                        + sqltext::quoteCatalogIdent(def.table, nameCase),
                def.name, nameCase),
        QStringLiteral(";")};
}

// `owner` goes in verbatim and must already be quoted, while `name` is quoted here. The statement
// comes back without a semicolon, which the caller adds.
QString constraintDropStatement(const QString &owner, const QString &name, sqltext::NameCase nameCase, bool domain)
{
    return (domain ? QStringLiteral("ALTER DOMAIN ") : QStringLiteral("ALTER TABLE ")) + owner
        + QStringLiteral(" DROP CONSTRAINT ") + sqltext::quoteCatalogIdent(name, nameCase);
}

} // namespace ddl
