#include "ddl/data.h"
#include "ddl/objecttype.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

#include <QSet>
#include <QStringList>

namespace ddl {

// --- the table behind an editable result -------------------------------------

EditableTable loadEditableTable(pg::Connection &conn, quint32 table)
{
    EditableTable out;
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT n.nspname, c.relname, c.relkind IN ('r', 'p') FROM pg_catalog.pg_class c "
                            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = CAST(:oid AS oid)"));
    q.paramByName(QStringLiteral("oid")).setAsOid(table);
    q.open();
    if (q.eof())
        return out;
    out.found = true;
    out.schema = q.fields(0).asString();
    out.name = q.fields(1).asString();
    out.plainTable = q.fields(2).asBoolean();

    // Column names, and the columns the server fills itself.
    const int version = conn.serverVersion();
    q.setSQL(QStringLiteral("SELECT a.attnum, a.attname, %1 AS generated, %2 AS identity_always "
                            "FROM pg_catalog.pg_attribute a "
                            "WHERE a.attrelid = CAST(:oid AS oid) AND a.attnum > 0 AND NOT a.attisdropped")
                 .arg(version >= 120000 ? QStringLiteral("a.attgenerated <> ''") : QStringLiteral("false"),
                      version >= 100000 ? QStringLiteral("a.attidentity = 'a'") : QStringLiteral("false")));
    q.paramByName(QStringLiteral("oid")).setAsOid(table);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        EditableColumn c;
        c.attnum = q.fields(0).asInteger();
        c.name = q.fields(1).asString();
        c.generated = q.fields(2).asBoolean();
        c.identityAlways = q.fields(3).asBoolean();
        out.columns << c;
    }

    q.setSQL(QStringLiteral("SELECT CAST(unnest(i.indkey) AS int) FROM pg_catalog.pg_index i "
                            "WHERE i.indrelid = CAST(:oid AS oid) AND i.indisprimary"));
    q.paramByName(QStringLiteral("oid")).setAsOid(table);
    q.open();
    for (q.first(); !q.eof(); q.next())
        out.primaryKey << q.fields(0).asInteger();
    return out;
}

// --- the write-back of a posted record -----------------------------------------

namespace {

QString ident(const RowTarget &t, const QString &name)
{
    return sqltext::quoteCatalogIdent(name, t.nameCase);
}

QString tableText(const RowTarget &t)
{
    return ident(t, t.schema) + QLatin1Char('.') + ident(t, t.table);
}

// A column compared with its old value exactly: by the text the server sent
// the value as (the type's own output), quoted so that NULL stays apart from
// every text, byte for byte under the "C" collation. The column's own
// equality is not enough: a nondeterministic collation or citext ignores
// case, bpchar ignores trailing blanks, and numeric calls 1.0 and 1.00 equal.
QString exactCond(const QString &col, const QString &param)
{
    return QStringLiteral("format('%L', ") + col + QStringLiteral(") = format('%L', CAST(") + param
        + QStringLiteral(" AS text)) COLLATE \"C\"");
}

QString addParam(QVector<pg::Value> &params, const pg::Value &v)
{
    params.append(v);
    return QStringLiteral(":p%1").arg(params.size());
}

// The result columns an UPDATE from oldValues to newValues writes (each
// table column once).
QVector<int> writtenColumns(const RowTarget &t, const QVector<pg::Value> &oldValues,
                            const QVector<pg::Value> &newValues)
{
    QVector<int> cols;
    QSet<QString> seen;
    for (int c = 0; c < t.columns.size(); ++c) {
        if (newValues.value(c) == oldValues.value(c) || seen.contains(t.columns[c]))
            continue;
        seen.insert(t.columns[c]);
        cols.append(c);
    }
    return cols;
}

// Every result column (a DELETE checks them all).
QVector<int> allColumns(const RowTarget &t)
{
    QVector<int> cols;
    for (int c = 0; c < t.columns.size(); ++c)
        cols.append(c);
    return cols;
}

// The condition that finds the record as it was read: its primary key when
// the result holds it (compared by the key's own equality, so its index
// serves, and exactly), and the old values of the columns being written (a
// DELETE writes them all); without a key, every column's old value.
QString matchCondition(const RowTarget &t, const QVector<pg::Value> &oldValues, const QVector<int> &written,
                       QVector<pg::Value> &params)
{
    QStringList conds;
    QSet<QString> seen;
    auto exact = [&](int c) {
        if (seen.contains(t.columns[c]))
            return;
        seen.insert(t.columns[c]);
        conds << exactCond(ident(t, t.columns[c]), addParam(params, oldValues.value(c)));
    };
    if (!t.keyColumns.isEmpty()) {
        for (int c : t.keyColumns)
            conds << ident(t, t.columns[c]) + QStringLiteral(" = ") + addParam(params, oldValues.value(c));
        for (int c : t.keyColumns)
            exact(c);
        for (int c : written)
            exact(c);
    } else {
        for (int c = 0; c < t.columns.size(); ++c)
            exact(c);
    }
    return conds.join(QLatin1String(" AND "));
}

// The WHERE clause of an UPDATE or DELETE: without a key, one of several rows
// the same in every column is taken by its row address.
QString whereClause(const RowTarget &t, const QString &cond)
{
    if (t.keyColumns.isEmpty() && t.pickOneOfEqual)
        return QStringLiteral("(tableoid, ctid) = (SELECT tableoid, ctid FROM %1 WHERE %2 LIMIT 1)")
            .arg(tableText(t), cond);
    return cond;
}

QString returningList(const RowTarget &t)
{
    QStringList cols;
    for (const QString &c : t.columns)
        cols << ident(t, c);
    return cols.join(QLatin1String(", "));
}

} // namespace

RowStatement rowUpdateSQL(const RowTarget &t, const QVector<pg::Value> &oldValues,
                          const QVector<pg::Value> &newValues)
{
    RowStatement st;
    const QVector<int> written = writtenColumns(t, oldValues, newValues);
    if (written.isEmpty())
        return st;
    QStringList sets;
    for (int c : written)
        sets << ident(t, t.columns[c]) + QStringLiteral(" = ") + addParam(st.params, newValues.value(c));
    const QString cond = matchCondition(t, oldValues, written, st.params);
    st.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
                 .arg(tableText(t), sets.join(QLatin1String(", ")), whereClause(t, cond), returningList(t));
    return st;
}

RowStatement rowDeleteSQL(const RowTarget &t, const QVector<pg::Value> &oldValues)
{
    RowStatement st;
    // a row another session changed since it was read is not deleted
    const QString cond = matchCondition(t, oldValues, allColumns(t), st.params);
    st.sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(tableText(t), whereClause(t, cond));
    return st;
}

RowStatement rowStillThereSQL(const RowTarget &t, const QVector<pg::Value> &oldValues,
                              const QVector<pg::Value> &newValues)
{
    RowStatement st;
    const QVector<int> written = newValues.isEmpty() ? allColumns(t) : writtenColumns(t, oldValues, newValues);
    const QString cond = matchCondition(t, oldValues, written, st.params);
    st.sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(tableText(t), cond);
    return st;
}

RowStatement rowReadByKeySQL(const RowTarget &t, const QVector<pg::Value> &oldValues)
{
    RowStatement st;
    if (t.keyColumns.isEmpty())
        return st;
    const QString cond = matchCondition(t, oldValues, {}, st.params);
    st.sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(returningList(t), tableText(t), cond);
    return st;
}

RowStatement rowInsertSQL(const RowTarget &t, const QVector<pg::Value> &values, const QVector<bool> &assigned)
{
    RowStatement st;
    QStringList cols, vals;
    QSet<QString> seen;
    for (int c = 0; c < t.columns.size(); ++c) {
        if (!assigned.value(c) || seen.contains(t.columns[c]) || t.serverFilled.value(c))
            continue;
        seen.insert(t.columns[c]);
        cols << ident(t, t.columns[c]);
        vals << addParam(st.params, values.value(c));
    }
    // Columns nothing was typed into get their defaults (serial, identity,
    // DEFAULT clauses); RETURNING brings them into the grid.
    if (cols.isEmpty())
        st.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(tableText(t), returningList(t));
    else
        st.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                     .arg(tableText(t), cols.join(QLatin1String(", ")), vals.join(QLatin1String(", ")),
                          returningList(t));
    return st;
}

// --- the name table ----------------------------------------------------------

namespace {

// The column list every name table has, in this order.
const char *const kColumns = " SELECT owner,       object_name,       object_type,       script_name";

// One kind of object the initial data lists: its code (for the catalog
// clauses), its type name, and the schema and name expressions.
struct InitKind {
    ObjectKind::Code code;
    const char *type;
    const char *schema;
    const char *name;
};

// Triggers take their schema from their table's namespace, which the
// trigger clauses join for every kind of table.
const InitKind kInitKinds[] = {
    {ObjectKind::Table, "TABLE", "TblNsp.nspname", "TblInf.relname"},
    {ObjectKind::Index, "INDEX", "N.nspname", "C.relname"},
    {ObjectKind::View, "VIEW", "TblNsp.nspname", "TblInf.relname"},
    {ObjectKind::Function, "FUNCTION", "Nms.nspname", "Prc.proname"},
    {ObjectKind::Type, "TYPE", "N.nspname", "T.typname"},
    {ObjectKind::Trigger, "TRIGGER", "Nms.nspname", "TrgInf.tgname"},
    {ObjectKind::Sequence, "SEQUENCE", "N.nspname", "C.relname"},
    {ObjectKind::Constraint, "CONSTRAINT", "ConNsp.nspname", "ConInf.conname"},
    {ObjectKind::Rule, "RULE", "ns.nspname", "r.rulename"},
};

} // namespace

QString nameTableLookupSQL()
{
    // A table or a view of that name: the names are values, never SQL.
    QString sql;
    const struct {
        ObjectKind::Code code;
        const char *kind;
    } kinds[2] = {{ObjectKind::Table, "TABLE"}, {ObjectKind::View, "VIEW"}};
    for (const auto &k : kinds) {
        const auto [from, where] = objectClauses(k.code);
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL");
        sql += QStringLiteral(" SELECT '%1',       TblNsp.nspname,       TblInf.relname").arg(QLatin1String(k.kind))
            + from + where
            + (where.isEmpty() ? QStringLiteral(" WHERE   TblNsp.nspname    =   :SCHEMA")
                               : QStringLiteral(" AND     TblNsp.nspname    =   :SCHEMA"))
            + QStringLiteral(" AND     TblInf.relname    =   :TBLNM");
    }
    return sql;
}

QString nameTableSelectSQL(const QString &table)
{
    return QLatin1String(kColumns) + QStringLiteral(" FROM ") + table;
}

QString nameTableOfSchemasSQL(const QString &table)
{
    return nameTableSelectSQL(table) + QStringLiteral(" WHERE owner = ANY (CAST(:SCHEMAS AS text[]))");
}

QString nameTableCreateSQL(const QString &table)
{
    return QStringLiteral("CREATE TABLE ") + table
        + QStringLiteral("(  owner       VARCHAR(255),  object_name VARCHAR(255),"
                         "  object_type VARCHAR(255),  script_name VARCHAR(255))");
}

QString nameTableFillSQL(const QString &table, bool allSchemas)
{
    // One row per object; the typed schema is a value of the statement.
    QStringList selects;
    for (const InitKind &k : kInitKinds) {
        const auto [from, where] = objectClauses(k.code);
        QString s = QStringLiteral(" SELECT %1, %2, '%3', %2 || '.SQL'")
                        .arg(QLatin1String(k.schema), QLatin1String(k.name), QLatin1String(k.type))
            + from + where;
        if (!allSchemas)
            s += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND   ")) + QLatin1String(k.schema)
                + QStringLiteral(" = :SCHEMA");
        selects << s;
    }
    return QStringLiteral(" INSERT INTO ") + table + QStringLiteral(" (owner, object_name, object_type, script_name)")
        + selects.join(QStringLiteral(" UNION ALL"));
}

QString filteredSelectSQL(const QStringList &fields, const QString &schema, const QString &name,
                          const QVector<ColumnFilter> &filters, const QString &freeCondition,
                          const QVector<SortColumn> &order, sqltext::NameCase nameCase)
{
    const auto full = [](const QString &n) { return sqltext::quoteCatalogIdent(n, sqltext::NameCase::Quoted); };
    QStringList shown;
    for (const QString &f : fields)
        shown << full(f);
    QString sql = QStringLiteral("SELECT ") + (shown.isEmpty() ? QStringLiteral("*") : shown.join(QStringLiteral(", ")))
                + QStringLiteral(" FROM ") + full(schema) + QLatin1Char('.') + full(name);
    QStringList conds;
    for (const ColumnFilter &f : filters) {
        const QString col = sqltext::quoteCatalogIdent(f.column, nameCase);
        if (!f.eq.isEmpty())
            conds << col + QStringLiteral(" = ") + f.eq;
        if (!f.ne.isEmpty())
            conds << col + QStringLiteral(" <> ") + f.ne;
        if (!f.like.isEmpty())
            conds << col + QStringLiteral(" LIKE ") + f.like;
        if (!f.from.isEmpty() && !f.to.isEmpty()) {
            conds << col + QStringLiteral(" BETWEEN ") + f.from + QStringLiteral(" AND ") + f.to;
        } else {
            if (!f.from.isEmpty())
                conds << col + QStringLiteral(" >= ") + f.from;
            if (!f.to.isEmpty())
                conds << col + QStringLiteral(" <= ") + f.to;
        }
    }
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    if (!freeCondition.trimmed().isEmpty())
        sql += (conds.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + freeCondition;
    if (!order.isEmpty()) {
        QStringList keys;
        for (const SortColumn &k : order)
            keys << sqltext::quoteCatalogIdent(k.column, nameCase) + (k.descending ? QStringLiteral(" DESC") : QString());
        sql += QStringLiteral(" ORDER BY ") + keys.join(QLatin1Char(','));
    }
    return sql;
}

} // namespace ddl
