/*
 * Reads indexes from the PostgreSQL catalog into IndexDef values and turns such values back into
 * CREATE, ALTER and DROP statements. The loaders by name end in queueIndexDefs, which only queues
 * statements and callbacks on a ReadGroup; the result map is filled when the caller runs that
 * group. The callbacks share one Read object and build on each other: index rows first, then
 * columns, then storage settings. The SQL writers do no reading and work from the values alone. To
 * turn one definition into another, indexNeedsRecreate tells whether the index must be made again,
 * and alterIndexSQL covers name, tablespace and storage parameters.
 */
#include "ddl/index.h"

#include "ddl/ddlscript.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/pg/pgquerygroup.h"
#include "ddl/ddlquote.h"
#include "ddl/readgroup.h"
#include "ddl/sqlparts.h"

#include <memory>

namespace ddl {

QString IndexKey::sql(sqltext::NameCase nameCase) const
{
    // An expression is already complete SQL and goes out untouched. For a column only the name is
    // quoted here, and text follows after a space: column b with text "DESC" gives b DESC.
    if (column.isEmpty())
        return text;
    const QString q = sqltext::quoteCatalogIdent(column, nameCase);
    return text.isEmpty() ? q : q + QLatin1Char(' ') + text;
}

QStringList indexDefElements(const QString &indexdef)
{
    // The search for the bracket starts at USING, so the first one found opens the key list.
    // Stopping at its matching bracket leaves out INCLUDE, WITH and WHERE. From "... USING btree
    // (a, lower(b) DESC) WHERE (a > 0)" come "a" and "lower(b) DESC".
    const int using_ = findTopLevel(indexdef, QStringLiteral("USING"));
    if (using_ < 0)
        return {};
    const int open = indexdef.indexOf(QLatin1Char('('), using_);
    const int close = matchParen(indexdef, open);
    if (close < 0)
        return {};
    return splitTopLevel(indexdef.mid(open + 1, close - open - 1));
}

QStringList indexMethods(pg::Connection &conn)
{
    pg::Query q(&conn);
    // pg_am holds table access methods too since server 12; amtype 'i' keeps those of indexes.
    q.setSQL(QStringLiteral("SELECT amname FROM pg_am WHERE amtype = 'i' ORDER BY amname"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

bool loadTableIndexItems(pg::Connection &conn, const QString &schema, const QString &table,
                         QVector<TableIndexItem> &items)
{
    items.clear();
    // One row per index, or per column of an expression index; a table
    // without indexes gives one row with no index.
    pg::Query q(&conn);
    q.setSQL(QStringLiteral(
        "SELECT n.nspname, c.relname, i.indisunique, i.indexprs IS NOT NULL, pg_get_indexdef(i.indexrelid), "
        "ia.attname "
        "FROM pg_class t JOIN pg_namespace tn ON tn.oid = t.relnamespace "
        "LEFT JOIN pg_index i ON i.indrelid = t.oid "
        "LEFT JOIN pg_class c ON c.oid = i.indexrelid AND c.relkind IN ('i', 'I') "
        "LEFT JOIN pg_namespace n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_attribute ia ON ia.attrelid = c.oid AND i.indexprs IS NOT NULL AND ia.attnum > 0 "
        "AND NOT ia.attisdropped "
        "WHERE t.relkind IN ('r', 'p') AND tn.nspname = :SCHEMA AND t.relname = :TBLNAME "
        "ORDER BY c.relname, ia.attnum"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("TBLNAME")).setAsString(table);
    q.open();
    // The outer joins give an existing table at least one row, so no row at all means there is no
    // such table. A table without indexes returns true with items empty.
    if (q.eof())
        return false;
    for (; !q.eof(); q.next()) {
        if (q.fields(1).isNull())
            continue;
        const QString name = q.fields(1).asString();
        // The rows of one index are adjacent because the query sorts by relname, so comparing with
        // the last item is enough to group them. The name alone identifies the index, as all
        // indexes of a table live in the table's schema.
        if (items.isEmpty() || items.constLast().name != name) {
            TableIndexItem item;
            item.schema = q.fields(0).asString();
            item.name = name;
            item.unique = q.fields(2).asBoolean();
            item.expression = q.fields(3).asBoolean();
            item.indexdef = q.fields(4).asString();
            items << item;
        }
        // The join to pg_attribute matches only for an expression index; for others this field is
        // null and indexColumns stays empty.
        if (!q.fields(5).isNull())
            items.last().indexColumns << q.fields(5).asString();
    }
    return true;
}

IndexDef loadIndexDef(pg::Connection &conn, const QString &schema, const QString &name)
{
    // Taking the first element is sound because loadIndexDefs returns one entry per name asked,
    // found or not.
    return loadIndexDefs(conn, {ObjectRef{schema, name}}).constFirst();
}

QVector<IndexDef> loadIndexDefs(pg::Connection &conn, const QVector<ObjectRef> &indexes)
{
    const int n = indexes.size();
    QVector<IndexDef> out(n);
    for (int i = 0; i < n; ++i) {
        // Schema and name are set before reading, so an entry that is not found still says which
        // index was asked for. They are also the key for the lookup in `found` at the end.
        out[i].schema = indexes.at(i).schema;
        out[i].name = indexes.at(i).name;
    }
    if (indexes.isEmpty())
        return out;
    const QString kinds = QStringLiteral("'i', 'I'");
    ReadGroup group(conn);
    IndexDefsByName found;
    // A short list has its name lookup embedded in every statement, which saves a round trip. A
    // longer one is resolved to oids in a run of its own, and the statements then take the oid
    // array.
    if (indexes.size() <= kFoundByNameAtOnce) {
        queueIndexDefs(group, namedRelationOids(kinds), [&](pg::GroupQuery &q) { bindNames(q, indexes); }, &found);
    } else {
        // looked up once first
        pg::GroupQuery &lookup = group.add(QStringLiteral("SELECT c.oid FROM %1").arg(namedRelationsFrom(kinds)));
        bindNames(lookup, indexes);
        QVector<quint32> oids;
        group.then([&] {
            for (lookup.first(); !lookup.eof(); lookup.next())
                oids << lookup.fields(0).asOid();
        });
        // The oids are filled by the callback above, so the group must run before the list is
        // looked at. The same group is then used again for the definitions.
        group.run();
        if (oids.isEmpty())
            return out;
        const QString list = oidArrayLiteral(oids);
        queueIndexDefs(group, QStringLiteral("CAST(:OIDS AS oid[])"),
                       [&](pg::GroupQuery &q) { q.paramByName(QStringLiteral("OIDS")).setAsString(list); }, &found);
    }
    group.run();
    // a name asked twice is filled twice
    for (IndexDef &def : out) {
        const auto it = found.constFind({def.schema, def.name});
        if (it != found.constEnd())
            def = *it;
    }
    return out;
}

// `indexes` is an SQL expression placed inside ANY (...), and `bind` sets its parameters on each
// statement that contains it. `bind` is called before this function returns, so it may capture the
// caller's locals by reference. `into`, and `storage` when given, are used later by the callbacks
// and must live until the group has run.
void queueIndexDefs(ReadGroup &group, const QString &indexes, const std::function<void(pg::GroupQuery &)> &bind,
                    IndexDefsByName *into, const QHash<quint32, StorageDef> *storage)
{
    // INCLUDE columns came with server 11, so before that every index column is a key and indnatts
    // is the key count. NULLS NOT DISTINCT came with server 15; older servers get a constant
    // false, which keeps the field positions the same.
    const int ver = group.connection().serverVersion();
    // The three statements take the indexes from the same expression, so
    // they go out together; rows are put in place through the index's oid.
    pg::GroupQuery &q = group.add(QStringLiteral(
                 "SELECT c.oid, n.nspname, c.relname, t.relname, t.relkind::text, am.amname, i.indisunique, "
                 "pg_get_indexdef(c.oid), %1, COALESCE(pg_get_expr(i.indpred, i.indrelid), ''), i.indexprs IS NOT NULL, %2, "
                 "COALESCE(%4, ''), i.indisclustered "
                 "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                 "JOIN pg_index i ON i.indexrelid = c.oid JOIN pg_class t ON t.oid = i.indrelid "
                 "JOIN pg_am am ON am.oid = c.relam "
                 "WHERE c.oid = ANY (%3) ORDER BY c.oid")
                 .arg(ver >= 110000 ? QStringLiteral("i.indnkeyatts") : QStringLiteral("i.indnatts"),
                      ver >= 150000 ? QStringLiteral("i.indnullsnotdistinct") : QStringLiteral("false"), indexes,
                      commentOf(QStringLiteral("c.oid"), "pg_class")));
    bind(q);
    // Every column of the indexes, key columns first, then INCLUDE: the
    // index's own column list unnested, each column found by its key
    // (attrelid, attnum); an expression column (attnum 0) has no name, the
    // server writes out its expression alone.
    pg::GroupQuery &k = group.add(QStringLiteral(
        "SELECT i.indexrelid, s.attnum, COALESCE(a.attname, ''), COALESCE(quote_ident(a.attname), ''), s.k, "
        "CASE WHEN s.attnum = 0 THEN pg_get_indexdef(i.indexrelid, CAST(s.k AS int), false) END "
        "FROM pg_index i CROSS JOIN LATERAL unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS s(attnum, k) "
        "LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = s.attnum AND s.attnum <> 0 "
        "WHERE i.indexrelid = ANY (%1) ORDER BY i.indexrelid, s.k").arg(indexes));
    bind(k);
    struct Read {
        QHash<quint32, IndexDef> defs;
        QHash<quint32, QStringList> elements;   // the key elements of pg_get_indexdef's text
        QHash<quint32, int> keyCounts;
        QHash<quint32, StorageDef> storage;
    };
    // The callbacks run after this function has returned, so what they share lives on the heap and
    // each of them holds a reference to it. That also keeps the pointer to read->storage valid for
    // the last callback.
    auto read = std::make_shared<Read>();
    if (!storage) {
        // an index inherits from nothing: no parent's name is quoted
        bind(queueStorageDefs(group, indexes, &read->storage, sqltext::NameCase::Quoted));
        storage = &read->storage;
    }

    group.then([&q, read] {
        for (q.first(); !q.eof(); q.next()) {
            const quint32 oid = q.fields(0).asOid();
            IndexDef &def = read->defs[oid];
            def.found = true;
            def.oid = oid;
            def.schema = q.fields(1).asString();
            def.name = q.fields(2).asString();
            def.table = q.fields(3).asString();
            def.tableKind = q.fields(4).asString().front();
            def.method = q.fields(5).asString();
            def.unique = q.fields(6).asBoolean();
            def.predicate = q.fields(9).asString();
            def.expression = q.fields(10).asBoolean();
            def.nullsNotDistinct = q.fields(11).asBoolean();
            def.comment = q.fields(12).asString();
            def.clustered = q.fields(13).asBoolean();
            def.definition = q.fields(7).asString();
            // The elements and the key count are put aside for the next callback, which matches
            // them by position with the column rows.
            read->elements.insert(oid, indexDefElements(def.definition));
            read->keyCounts.insert(oid, q.fields(8).asInteger());
        }
    });
    group.then([&k, read] {
        for (k.first(); !k.eof(); k.next()) {
            const quint32 oid = k.fields(0).asOid();
            const auto it = read->defs.find(oid);
            // Both statements find the indexes on their own; a column row whose index gave no row
            // in the first is dropped rather than starting an empty definition.
            if (it == read->defs.end())
                continue;
            IndexDef &def = *it;
            // WITH ORDINALITY counts from 1, the element list from 0.
            const int pos = k.fields(4).asInteger() - 1;
            const QString column = k.fields(2).asString();
            const QString written = k.fields(3).asString();
            if (!def.columnList.isEmpty())
                def.columnList += QStringLiteral(", ");
            def.columnList += k.fields(1).asInteger() != 0 ? written : k.fields(5).asString();
            // Positions past the key count are INCLUDE columns. For (a, b) INCLUDE (c) the count
            // is 2: a and b have positions 0 and 1 and become keys, c has position 2 and goes to
            // include.
            if (pos >= read->keyCounts.value(oid)) {
                def.include << column;
                continue;
            }
            const QString element = read->elements.value(oid).value(pos);
            IndexKey key;
            // The comparison uses the name as quote_ident writes it, since the server's text has
            // it in that form, while the key stores the bare name. The character after it must be
            // a space or the end, so "b DESC" matches b and leaves "DESC", but "bc" does not match
            // b. An element that does not match is kept whole as text, so nothing of it is lost.
            if (k.fields(1).asInteger() != 0 && element.startsWith(written)
                && (element.size() == written.size() || element.at(written.size()) == QLatin1Char(' '))) {
                key.column = column;
                key.text = element.mid(written.size()).trimmed();
            } else {
                key.text = element;
            }
            def.keys << key;
        }
    });
    group.then([read, into, storage] {
        for (IndexDef &def : read->defs) {
            // An oid without a storage entry yields a default StorageDef. The result is keyed by
            // the catalog's schema and name, the pair loadIndexDefs looks up.
            const StorageDef s = storage->value(def.oid);
            def.tablespace = s.tablespace;
            def.options = s.options;
            into->insert({def.schema, def.name}, def);
        }
    });
}

QString qualified(const QString &schema, const QString &name, sqltext::NameCase nameCase)
{
    return sqltext::quoteCatalogIdent(schema, nameCase) + QLatin1Char('.') + sqltext::quoteCatalogIdent(name, nameCase);
}

static QString optionItems(const RelOptions &options)
{
    QStringList items;
    // Each value is written as a string literal whatever its type, for example fillfactor = '70';
    // the server converts it.
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        items << it.key() + QStringLiteral(" = ") + QuoteLiteral(it.value());
    return items.join(QStringLiteral(", "));
}

// Builds one clause per line in the order the CREATE INDEX grammar demands: INCLUDE, NULLS NOT
// DISTINCT, WITH, TABLESPACE, WHERE. Moving a clause makes the statement invalid. The comment and
// the cluster mark follow as statements of their own, since CREATE INDEX has no clause for them.
QStringList createIndexSQL(const IndexDef &def, const IndexScriptOptions &opts, sqltext::NameCase nameCase)
{
    QStringList s;
    // without a name (an index of a copied table) the server names it
    s << QStringLiteral("CREATE ") + (def.unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX")
            + (def.name.isEmpty() ? QString() : QLatin1Char(' ') + sqltext::quoteCatalogIdent(def.name, nameCase));
    s << QStringLiteral("ON ") + opts.tablePrefix + sqltext::quoteCatalogIdent(def.table, nameCase);
    // The access method is quoted with NameCase::Lower whatever `nameCase` the caller chose for
    // the other names.
    s << QStringLiteral("USING ")
            + (def.method.isEmpty() ? QStringLiteral("btree")
                                    : sqltext::quoteCatalogIdent(def.method, sqltext::NameCase::Lower));
    QStringList keys;
    for (const IndexKey &k : def.keys)
        keys << k.sql(nameCase);
    s << QLatin1Char('(') + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!def.include.isEmpty()) {
        QStringList inc;
        for (const QString &c : def.include)
            inc << sqltext::quoteCatalogIdent(c, nameCase);
        s << QStringLiteral("INCLUDE (") + inc.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (def.nullsNotDistinct)
        s << QStringLiteral("NULLS NOT DISTINCT");
    if (!def.options.isEmpty())
        s << QStringLiteral("WITH (") + optionItems(def.options) + QLatin1Char(')');
    if (opts.tablespace && !def.tablespace.isEmpty())
        s << QStringLiteral("TABLESPACE ") + sqltext::quoteCatalogIdent(def.tablespace, nameCase);
    // A predicate of nothing but blanks counts as none, so no bare WHERE is written.
    if (!def.predicate.trimmed().isEmpty())
        s << QStringLiteral("WHERE ") + def.predicate.trimmed();
    s << QStringLiteral(";");
    // the comment is part of the index: a DROP + CREATE must not lose it
    if (!def.comment.isEmpty() && !def.name.isEmpty())
        addStatement(s,
            QStringLiteral("COMMENT ON INDEX ") + opts.tablePrefix + sqltext::quoteCatalogIdent(def.name, nameCase)
                + QStringLiteral(" IS ") + QuoteLiteral(def.comment));
    // The mark belongs to the table but names the index, so it can only come after the CREATE, and
    // not at all for an index the server is left to name.
    if (def.clustered && !def.name.isEmpty())
        addStatement(s,
            QStringLiteral("ALTER TABLE ") + opts.tablePrefix + sqltext::quoteCatalogIdent(def.table, nameCase)
                + QStringLiteral(" CLUSTER ON ") + sqltext::quoteCatalogIdent(def.name, nameCase));
    return s;
}

QStringList dropIndexSQL(const IndexDef &def, sqltext::NameCase nameCase)
{
    return {indexDropStatement(qualified(def.schema, def.name, nameCase)), QStringLiteral(";")};
}

QString indexDropStatement(const QString &index, bool cascade, bool ifExists)
{
    return dropStatement("INDEX", index, cascade, ifExists);
}

bool indexNeedsRecreate(const IndexDef &o, const IndexDef &n)
{
    // Key order counts: (a, b) against (b, a) is a difference. Name, tablespace and storage
    // parameters are left out because alterIndexSQL handles them in place. The predicate is
    // compared trimmed, as createIndexSQL writes it.
    return o.schema != n.schema || o.table != n.table || o.method != n.method || o.unique != n.unique
        || o.nullsNotDistinct != n.nullsNotDistinct || o.keys != n.keys || o.include != n.include
        || o.predicate.trimmed() != n.predicate.trimmed();
}

// Handles only what can change in place; differences that indexNeedsRecreate reports are not
// written here, so callers have to ask that first.
QStringList alterIndexSQL(const IndexDef &o, const IndexDef &n, sqltext::NameCase nameCase)
{
    QStringList s;
    QString name = qualified(o.schema, o.name, nameCase);
    // The rename goes first, and `name` is then switched, because the later statements run when
    // the old name no longer exists. Renaming s.i to j makes them address s.j.
    if (o.name != n.name) {
        addStatement(s,
            QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" RENAME TO ")
                + sqltext::quoteCatalogIdent(n.name, nameCase));
        name = qualified(o.schema, n.name, nameCase);
    }
    if (o.tablespace != n.tablespace)
        addStatement(s,
            QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" SET TABLESPACE ")
                + sqltext::quoteCatalogIdent(
                    n.tablespace.isEmpty() ? QStringLiteral("pg_default") : n.tablespace, nameCase));
    RelOptions changed;
    QStringList gone;
    // The contains test is needed because value() returns an empty string for an absent key, so a
    // newly added parameter with an empty value would look unchanged.
    for (auto it = n.options.cbegin(); it != n.options.cend(); ++it)
        if (o.options.value(it.key()) != it.value() || !o.options.contains(it.key()))
            changed.insert(it.key(), it.value());
    // Parameters that are gone need RESET, as SET can only give a value. From fillfactor=70,
    // deduplicate_items=off to fillfactor=80 this yields SET (fillfactor = '80') and RESET
    // (deduplicate_items).
    for (auto it = o.options.cbegin(); it != o.options.cend(); ++it)
        if (!n.options.contains(it.key()))
            gone << it.key();
    if (!changed.isEmpty())
        addStatement(s, QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" SET (") + optionItems(changed)
                            + QLatin1Char(')'));
    if (!gone.isEmpty())
        addStatement(s, QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" RESET (")
                            + gone.join(QStringLiteral(", ")) + QLatin1Char(')'));
    return s;
}

} // namespace ddl
