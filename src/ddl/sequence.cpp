/*
 * Reads sequences from the server into SequenceDef values and turns such values back into CREATE,
 * ALTER and DROP text, with helpers that find the sequences of columns and read or set where a
 * sequence stands. loadSequenceDefs fills the value texts and then derives noMin and noMax from
 * them; the writers go by those flags first and by the texts only when the flags are off. The
 * CREATE and ALTER writers return lists of fragments in which ";" is an element of its own, and
 * sequenceScriptBesideOwner relies on that to take the CREATE list apart. No state is kept between
 * calls, so an ALTER needs both the loaded and the edited value.
 */
#include "ddl/sequence.h"

#include "ddl/ddlscript.h"
#include "platform/pg/pgquery.h"
#include "ddl/ddlquote.h"

namespace ddl {

namespace {

// The limits are decimal text, so they compare directly with the texts a SequenceDef holds. They
// point at string literals and stay valid in any copy.
struct TypeRange {
    const char *min;
    const char *max;
};

// Any type other than integer and smallint, an empty one included, gets the limits of bigint.
TypeRange rangeOf(const QString &dataType)
{
    if (dataType == QLatin1String("integer"))
        return {"-2147483648", "2147483647"};
    if (dataType == QLatin1String("smallint"))
        return {"-32768", "32767"};
    return {"-9223372036854775808", "9223372036854775807"};
}

// Empty text, text that is no number and a number beyond 64 bits count as ascending, because the
// conversion fails: " -5 " is descending, "0" and "" are not.
bool descending(const QString &increment)
{
    bool ok = false;
    const qint64 inc = increment.trimmed().toLongLong(&ok);
    return ok && inc < 0;
}

QString qualified(const SequenceDef &def, sqltext::NameCase nameCase)
{
    return sqltext::quoteCatalogIdent(def.schema, nameCase) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(def.name, nameCase);
}

// The table is written with the sequence's own schema, because the server accepts as owner only a
// table in the same schema. An owner with just one of table and column set counts as none.
QString ownedByClause(const SequenceDef &def, sqltext::NameCase nameCase)
{
    if (!def.owned())
        return QStringLiteral("OWNED BY NONE");
    return QStringLiteral("OWNED BY ") + sqltext::quoteCatalogIdent(def.schema, nameCase) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(def.ownedTable, nameCase) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(def.ownedColumn, nameCase);
}

} // namespace

// Going up, the default minimum is 1 whatever the type; going down, it is the type's lowest value.
// For smallint with increment -1, "-32768" is the default and "1" is not. The comparison is by
// text, so "01" is not taken for the default.
bool isDefaultMin(const QString &dataType, const QString &increment, const QString &minValue)
{
    const QString v = minValue.trimmed();
    if (!descending(increment))
        return v == QLatin1String("1");
    const TypeRange r = rangeOf(dataType);
    if (v == QLatin1String(r.min))
        return true;
    // servers before 10 (bigint sequences only) wrote the minimum one above
    // the type's; for integer and smallint that value is a limit of its own
    const bool isBigint = dataType.isEmpty() || dataType == QLatin1String("bigint");
    return isBigint && v == QLatin1String("-9223372036854775807");
}

// The mirror of isDefaultMin: -1 going down, the type's highest value going up. "2147483647" is
// therefore the default of an ascending integer sequence but a real limit for a bigint one.
bool isDefaultMax(const QString &dataType, const QString &increment, const QString &maxValue)
{
    const QString v = maxValue.trimmed();
    if (descending(increment))
        return v == QLatin1String("-1");
    return v == QLatin1String(rangeOf(dataType).max);
}

// The list loader returns one element for each sequence asked, even for a missing one, so
// constFirst has an element to take.
SequenceDef loadSequenceDef(
    pg::Connection &conn, const QString &schema, const QString &name, sqltext::NameCase nameCase)
{
    return loadSequenceDefs(conn, {ObjectRef{schema, name}}, nameCase).constFirst();
}

// A blank text leaves its clause out, which lets the server choose its default. Keep the name
// fragment first and the first ";" after the last clause: sequenceScriptBesideOwner cuts the list
// at these places.
QStringList sequenceCreateSQL(const SequenceDef &def, const QString &prefix, sqltext::NameCase nameCase)
{
    QStringList s;
    s << QStringLiteral("CREATE SEQUENCE ") + prefix + sqltext::quoteCatalogIdent(def.name, nameCase);
    // Servers before 10 do not know AS. A value loaded from one keeps the type bigint, so the
    // clause is not written for it.
    if (!def.dataType.isEmpty() && def.dataType != QLatin1String("bigint"))
        s << QStringLiteral("AS ") + def.dataType;
    if (!def.increment.trimmed().isEmpty())
        s << QStringLiteral("INCREMENT ") + def.increment.trimmed();
    if (!def.start.trimmed().isEmpty())
        s << QStringLiteral("START ") + def.start.trimmed();
    // The flag is tested before the text because a loaded sequence has its maximum filled in even
    // when that is the default.
    if (def.noMax)
        s << QStringLiteral("NO MAXVALUE");
    else if (!def.maxValue.trimmed().isEmpty())
        s << QStringLiteral("MAXVALUE ") + def.maxValue.trimmed();
    if (def.noMin)
        s << QStringLiteral("NO MINVALUE");
    else if (!def.minValue.trimmed().isEmpty())
        s << QStringLiteral("MINVALUE ") + def.minValue.trimmed();
    s << (def.cycle ? QStringLiteral("CYCLE ") : QStringLiteral("NO CYCLE "));
    if (!def.cache.trimmed().isEmpty())
        s << QStringLiteral("CACHE ") + def.cache.trimmed();
    s << ownedByClause(def, nameCase);
    s << QStringLiteral(";");
    // START alone would make a copy begin anew. With true as third argument, setval marks the
    // value as handed out: at 42 with increment 1, the copy's next value is 43.
    if (def.isCalled) {
        bool ok = false;
        const qint64 v = def.lastValue.trimmed().toLongLong(&ok);
        // The number is written from the parsed value and not from the text, so a blank or
        // malformed last value gives no setval at all.
        if (ok)
            s << QStringLiteral("SELECT pg_catalog.setval(%1, %2, true)")
                     .arg(QuoteLiteral(prefix + sqltext::quoteCatalogIdent(def.name, nameCase)), QString::number(v))
              << QStringLiteral(";");
    }
    return s;
}

QStringList sequenceScriptBesideOwner(const SequenceDef &def, const QString &prefix, sqltext::NameCase nameCase)
{
    // Clearing the owner in a copy makes the CREATE list end in OWNED BY NONE, which the loop
    // below drops. Left in, it would take away the owner if the table's script had run first.
    SequenceDef free = def;
    free.ownedTable.clear();
    free.ownedColumn.clear();
    const QStringList create = sequenceCreateSQL(free, prefix, nameCase);
    // create: "CREATE SEQUENCE name", the clauses, "OWNED BY NONE", ";", then
    // the setval statement of a used sequence.
    const int end = int(create.indexOf(QStringLiteral(";")));
    // The search compares whole elements, so a ";" inside a quoted name is not taken for the end
    // of the statement.
    if (create.isEmpty() || end < 0)
        return create;
    const QString name = prefix + sqltext::quoteCatalogIdent(def.name, nameCase);
    QStringList s;
    s << QStringLiteral("CREATE SEQUENCE IF NOT EXISTS ") + name;
    if (!def.dataType.isEmpty() && def.dataType != QLatin1String("bigint"))
        s << QStringLiteral("AS ") + def.dataType;
    s << QStringLiteral(";") << QStringLiteral("ALTER SEQUENCE ") + name;
    // Starts after the CREATE fragment and stops before ";". An AS clause is repeated here on
    // purpose: if the table's script already made the sequence as bigint, the CREATE above does
    // nothing and only this ALTER can set the type.
    for (int i = 1; i < end; ++i)
        if (!create.at(i).startsWith(QLatin1String("OWNED BY")))
            s << create.at(i);
    // Changing START does not move a sequence that exists. One made bare stands at 1, so MINVALUE
    // 100 START 100 would be refused without RESTART, which puts it at the new start within the
    // same statement.
    s << QStringLiteral("RESTART") << QStringLiteral(";");
    // What follows the first ";" is the setval of a used sequence with its own ";", or nothing. It
    // has to come after RESTART, which would otherwise undo it.
    s << create.mid(end + 1);
    return s;
}

// `b` is the sequence before the edit, `a` after it. The statement names it by the schema and name
// in `a`, so it must already bear them when the statement runs. Values are compared as texts, and
// a blanked increment or limit adds no clause.
QStringList sequenceAlterSQL(const SequenceDef &b, const SequenceDef &a, sqltext::NameCase nameCase)
{
    QStringList clauses;
    if (a.increment != b.increment && !a.increment.trimmed().isEmpty())
        clauses << QStringLiteral("INCREMENT ") + a.increment.trimmed();
    // A change of direction moves the limits the boxes stand for: "no
    // maximum" is the type's maximum going up but -1 going down, so the
    // clauses are written again even though the boxes did not change.
    const bool flip = descending(a.increment) != descending(b.increment);
    // When both sides have the default, only a change of direction counts and the texts are
    // ignored: going from increment 1 to -1 writes both NO MAXVALUE and NO MINVALUE.
    const bool maxChanged = a.noMax ? (!b.noMax || flip) : a.maxValue != b.maxValue;
    const bool minChanged = a.noMin ? (!b.noMin || flip) : a.minValue != b.minValue;
    if (a.noMax) {
        if (maxChanged)
            clauses << QStringLiteral("NO MAXVALUE");
    } else if (maxChanged && !a.maxValue.trimmed().isEmpty()) {
        clauses << QStringLiteral("MAXVALUE ") + a.maxValue.trimmed();
    }
    if (a.noMin) {
        if (minChanged)
            clauses << QStringLiteral("NO MINVALUE");
    } else if (minChanged && !a.minValue.trimmed().isEmpty()) {
        clauses << QStringLiteral("MINVALUE ") + a.minValue.trimmed();
    }
    // The server keeps the start and the value it stands at inside the
    // limits: new limits that leave them outside move them to the nearest
    // limit, or the ALTER is refused.
    {
        // From here `lo` and `hi` are the limits as they will be after the ALTER, with defaults
        // worked out from the new type and direction. A smallint going down without limits of its
        // own gets -32768 and -1. A limit that does not parse switches its check off.
        const TypeRange r = rangeOf(a.dataType);
        const bool down = descending(a.increment);
        bool okMin = false, okMax = false;
        const qint64 lo = (a.noMin ? QString::fromLatin1(down ? r.min : "1") : a.minValue.trimmed()).toLongLong(&okMin);
        const qint64 hi = (a.noMax ? QString::fromLatin1(down ? "-1" : r.max) : a.maxValue.trimmed()).toLongLong(&okMax);
        bool okS = false;
        const qint64 start = a.start.trimmed().toLongLong(&okS);
        // Only a limit that changed can push the start out, and at most one START is written. With
        // the start at 1 and the minimum raised to 10, this gives START 10.
        if (okS && minChanged && okMin && start < lo)
            clauses << QStringLiteral("START ") + QString::number(lo);
        else if (okS && maxChanged && okMax && start > hi)
            clauses << QStringLiteral("START ") + QString::number(hi);
        bool okL = false;
        // The position comes from `b`, since it is where the sequence stands on the server.
        // Standing at 250 with the maximum lowered to 100, it gets RESTART 100, and the next
        // nextval gives 100 itself.
        const qint64 last = b.lastValue.trimmed().toLongLong(&okL);
        if (okL && minChanged && okMin && last < lo)
            clauses << QStringLiteral("RESTART ") + QString::number(lo);
        else if (okL && maxChanged && okMax && last > hi)
            clauses << QStringLiteral("RESTART ") + QString::number(hi);
    }
    if (a.cycle != b.cycle)
        clauses << (a.cycle ? QStringLiteral("CYCLE ") : QStringLiteral("NO CYCLE "));
    // Leaving CACHE out of an ALTER keeps the old setting, so a blanked entry has to be written as
    // 1, the server's default.
    if (a.cache != b.cache)
        clauses << (a.cache.trimmed().isEmpty() ? QStringLiteral("CACHE 1") : QStringLiteral("CACHE ") + a.cache.trimmed());
    // OWNED BY NONE is written only if there was an owner to remove; a new or different table or
    // column writes the full clause.
    if (!a.owned()) {
        if (b.owned())
            clauses << QStringLiteral("OWNED BY NONE");
    } else if (!b.owned() || a.ownedTable != b.ownedTable || a.ownedColumn != b.ownedColumn) {
        clauses << ownedByClause(a, nameCase);
    }
    if (clauses.isEmpty())
        return {};
    QStringList s;
    s << QStringLiteral("ALTER SEQUENCE ") + qualified(a, nameCase) << clauses << QStringLiteral(";");
    return s;
}

// Neither CASCADE nor IF EXISTS is asked for, so the server refuses the drop while a column
// default still uses the sequence.
QStringList sequenceDropSQL(const SequenceDef &def, sqltext::NameCase nameCase)
{
    return {sequenceDropStatement(qualified(def, nameCase)), QStringLiteral(";")};
}

QString sequenceDropStatement(const QString &sequence, bool cascade, bool ifExists)
{
    return dropStatement("SEQUENCE", sequence, cascade, ifExists);
}

// The answer is a single row with two columns for each sequence: number i has its SELECT right at
// 2i and its USAGE right at 2i+1. A name that does not resolve fails the cast and with it the
// whole statement.
QVector<SequenceRead> sequenceReads(pg::Connection &conn, const QStringList &sequences)
{
    QVector<SequenceRead> out;
    if (sequences.isEmpty())
        return out;
    QStringList rights;
    for (const QString &seq : sequences)
        rights << QStringLiteral("pg_catalog.has_sequence_privilege(CAST(%1 AS regclass), 'SELECT'), "
                                 "pg_catalog.has_sequence_privilege(CAST(%1 AS regclass), 'USAGE')")
                      .arg(QuoteLiteral(seq));
    pg::Query q(&conn);
    // The names stand in the text as literals, so a colon in one must not be read as the start of
    // a parameter.
    q.setParamCreation(false);
    q.setSQL(QStringLiteral("SELECT ") + rights.join(QStringLiteral(", ")));
    q.open();
    // SELECT is tested first because it allows the fuller read; a role holding both rights gets
    // Whole.
    for (int i = 0; i < sequences.size(); ++i)
        out << (q.fields(2 * i).asBoolean()       ? SequenceRead::Whole
                : q.fields(2 * i + 1).asBoolean() ? SequenceRead::Shown
                                                  : SequenceRead::None);
    return out;
}

// `sequence` is used both as an identifier and as a literal cast to regclass, so it must come
// quoted as in a statement. The values go into one arg call, which does not look for place markers
// inside what it has inserted, so a "%2" in a label stays as it is.
QString sequencePositionSQL(const QString &label, const QString &sequence, SequenceRead read)
{
    switch (read) {
    // Comparing with the start also catches a sequence that was moved but not used: with start 1,
    // after setval to 50 with false, the row is 50 and false.
    case SequenceRead::Whole:
        return QStringLiteral("SELECT CAST(%1 AS text) AS col, s.last_value, s.is_called FROM %2 s "
                              "WHERE s.is_called OR s.last_value <> (SELECT p.seqstart FROM pg_catalog.pg_sequence p "
                              "WHERE p.seqrelid = CAST(%3 AS regclass))")
            .arg(QuoteLiteral(label), sequence, QuoteLiteral(sequence));
    // The view gives null until a value has been handed out, so is_called can be a constant true,
    // and a sequence moved but unused gives no row here. The view has no oid, hence the joins by
    // name to reach the one asked.
    case SequenceRead::Shown:
        return QStringLiteral("SELECT CAST(%1 AS text) AS col, s.last_value, true AS is_called "
                              "FROM pg_catalog.pg_sequences s "
                              "JOIN pg_catalog.pg_class c ON c.relname = s.sequencename "
                              "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace AND n.nspname = s.schemaname "
                              "WHERE c.oid = CAST(%2 AS regclass) AND s.last_value IS NOT NULL")
            .arg(QuoteLiteral(label), QuoteLiteral(sequence));
    case SequenceRead::None:
        break;
    }
    return QString();
}

void setSequenceValue(
    pg::Connection &conn, const QString &schema, const QString &name, const QString &value, sqltext::NameCase nameCase)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT pg_catalog.setval(CAST(:SEQ AS regclass), CAST(:VAL AS bigint))"));
    // The bound text is parsed as an identifier by the cast to regclass, which folds unquoted
    // letters to lower case. Quoting is therefore needed even though the name is a parameter.
    q.paramByName(QStringLiteral("SEQ"))
        .setAsString(sqltext::quoteCatalogIdent(schema, nameCase) + QLatin1Char('.')
            + sqltext::quoteCatalogIdent(name, nameCase));
    q.paramByName(QStringLiteral("VAL")).setAsString(value.trimmed());
    q.open();
}

// The kind of the dependency tells the two cases apart: 'i' for an identity column, 'a' for an
// owned sequence. A sequence without either gives no row.
QVector<ColumnSequence> loadColumnSequences(pg::Connection &conn, const QStringList &schemas)
{
    QVector<ColumnSequence> out;
    forEachRowInSchemas(conn,
                        QStringLiteral("SELECT n.nspname, c.relname, d.deptype = 'i', t.relname, "
                                       "quote_ident(n.nspname) || '.' || quote_ident(c.relname) FROM pg_class c "
                                       "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                       "JOIN pg_depend d ON d.classid = 'pg_class'::regclass AND d.objid = c.oid "
                                       " AND d.refclassid = 'pg_class'::regclass AND d.deptype IN ('i', 'a') "
                                       "JOIN pg_class t ON t.oid = d.refobjid "
                                       "WHERE c.relkind = 'S' AND n.nspname = ANY (CAST(:SCHEMAS AS text[]))"),
                        schemas, [&](const pg::Query &q) {
                            // The braces fill ColumnSequence in member order, so the SELECT list,
                            // these field numbers and the struct have to change together.
                            out.push_back({q.fields(0).asString(), q.fields(1).asString(), q.fields(2).asBoolean(),
                                           q.fields(3).asString(), q.fields(4).asString()});
                        });
    return out;
}

// The result is sized and named before anything is read, so a missing sequence keeps its place
// with found false. One asked twice has two positions, and each is filled.
QVector<SequenceDef> loadSequenceDefs(
    pg::Connection &conn, const QVector<ObjectRef> &sequences, sqltext::NameCase nameCase)
{
    QVector<SequenceDef> out(sequences.size());
    for (int i = 0; i < sequences.size(); ++i) {
        out[i].schema = sequences.at(i).schema;
        out[i].name = sequences.at(i).name;
    }
    if (sequences.isEmpty())
        return out;
    const bool catalogValues = conn.serverVersion() >= 100000;
    // Both statements below carry the position in their first column, counted from 1: ordinal 3 is
    // out[2]. The pointer stays valid because `out` is not resized while rows are read.
    auto at = [&](const pg::Query &q) -> SequenceDef * {
        const qint64 i = q.fields(0).asLargeInt() - 1;
        return i >= 0 && i < out.size() ? &out[int(i)] : nullptr;
    };

    // Each asked sequence with the column that owns it (OWNED BY, not an
    // identity column's) and, from 10 on, its values from pg_sequences; the
    // rows carry the position the sequence was asked at.
    pg::Query q(&conn);
    // The first marker adds fields 5 to 13. The second stands directly after the join condition on
    // pg_class because its text continues that condition with AND before adding a join of its own.
    // The left join keeps sequences that have no owner.
    q.setSQL(QStringLiteral(
                 "SELECT o.ord, n.nspname, c.relname, ow.relname, ow.attname%1 "
                 "FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:NAMES AS text[])) WITH ORDINALITY AS o(nsp, rel, ord) "
                 "JOIN pg_namespace n ON n.nspname = o.nsp "
                 "JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.rel AND c.relkind = 'S' %2"
                 "LEFT JOIN LATERAL (SELECT t.relname, a.attname FROM pg_depend d "
                 " JOIN pg_class t ON t.oid = d.refobjid "
                 " JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid "
                 " WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid "
                 " AND d.refclassid = 'pg_class'::regclass AND d.refobjsubid > 0 AND d.deptype = 'a' "
                 " LIMIT 1) ow ON true "
                 "ORDER BY o.ord")
                 .arg(catalogValues
                          ? QStringLiteral(", CAST(s.seqtypid AS regtype)::text, s.seqstart::text, s.seqmin::text, "
                                           "s.seqmax::text, s.seqincrement::text, s.seqcycle, s.seqcache::text, "
                                           "coalesce(s.last_value, s.seqstart)::text, s.last_value IS NOT NULL")
                          : QString(),
                      // The sequence relation no longer holds its settings:
                      // pg_sequence does, found by the sequence's oid (the
                      // pg_sequences view, joined by name, would read every
                      // sequence of the database). The last value as that
                      // view gives it: only where it may be read.
                      catalogValues ? QStringLiteral("AND NOT pg_is_other_temp_schema(n.oid) "
                                                     "CROSS JOIN LATERAL (SELECT sq.*, CASE WHEN has_sequence_privilege(c.oid, 'SELECT,USAGE') "
                                                     "  THEN pg_sequence_last_value(c.oid) END AS last_value "
                                                     "  FROM pg_sequence sq WHERE sq.seqrelid = c.oid) s ")
                                    : QString()));
    // Both arrays come from the same list, because unnest pairs them by position into schema and
    // name.
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(sequences));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(sequences));
    q.open();
    // before 10: the sequences found, to be read from their own relations
    QStringList reads;
    for (q.first(); !q.eof(); q.next()) {
        SequenceDef *def = at(q);
        if (!def)
            continue;
        def->ownedTable = q.fields(3).asString();
        def->ownedColumn = q.fields(4).asString();
        // Before 10 the settings are columns of the sequence relation itself, and a relation name
        // cannot be a parameter. Each sequence gets its own SELECT, with its position written in
        // as a constant.
        if (!catalogValues) {
            reads << QStringLiteral("SELECT %1, start_value::text, min_value::text, max_value::text, "
                                    "increment_by::text, is_cycled, cache_value::text, last_value::text, is_called "
                                    "FROM %2.%3")
                         .arg(q.fields(0).asString(), sqltext::quoteCatalogIdent(q.fields(1).asString(), nameCase),
                             sqltext::quoteCatalogIdent(q.fields(2).asString(), nameCase));
            continue;
        }
        def->found = true;
        def->dataType = q.fields(5).asString();
        def->start = q.fields(6).asString();
        def->minValue = q.fields(7).asString();
        def->maxValue = q.fields(8).asString();
        def->increment = q.fields(9).asString();
        def->cycle = q.fields(10).asBoolean();
        def->cache = q.fields(11).asString();
        // Where the role may not read the last value, it is null as for an unused sequence, so the
        // sequence loads as standing at its start and not called.
        def->lastValue = q.fields(12).asString();
        def->isCalled = q.fields(13).asBoolean();
    }
    if (!reads.isEmpty()) {
        // one statement over all of them; the names are the catalog's own,
        // quoted, and nothing in them is taken for a parameter
        pg::Query r(&conn);
        r.setParamCreation(false);
        // UNION ALL promises no order of rows; the position in each row puts it in its place. No
        // type is read, so dataType stays bigint.
        r.setSQL(reads.join(QStringLiteral(" UNION ALL ")));
        r.open();
        for (r.first(); !r.eof(); r.next()) {
            SequenceDef *def = at(r);
            if (!def)
                continue;
            def->found = true;
            def->start = r.fields(1).asString();
            def->minValue = r.fields(2).asString();
            def->maxValue = r.fields(3).asString();
            def->increment = r.fields(4).asString();
            def->cycle = r.fields(5).asBoolean();
            def->cache = r.fields(6).asString();
            def->isCalled = r.fields(8).asBoolean();
            // An unused sequence reports its start here, as the coalesce does for servers from 10
            // on.
            def->lastValue = def->isCalled ? r.fields(7).asString() : def->start;
        }
    }
    for (SequenceDef &def : out) {
        // The first statement sets the owner before the values are known. It is cleared here so
        // that a sequence whose values were not read carries no owner.
        if (!def.found) {
            def.ownedTable.clear();
            def.ownedColumn.clear();
            continue;
        }
        // This has to follow all reading, as it needs the type, increment and limits together. An
        // integer sequence with increment 1, minimum 1 and maximum 2147483647 gets both flags.
        def.noMin = isDefaultMin(def.dataType, def.increment, def.minValue);
        def.noMax = isDefaultMax(def.dataType, def.increment, def.maxValue);
    }
    return out;
}

} // namespace ddl
